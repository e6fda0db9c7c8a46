// The character set a font face is listed with.
#pragma once

#include "platform/types.h"

// Lists the fonts of the face (a narrow name) on a memory device context:
// the character set of the listed face whose name equals it, else that of
// the last one listed; DEFAULT_CHARSET when nothing is listed or no device
// context can be made.
BYTE GetFaceCharSet(LPCSTR pszFaceName);
