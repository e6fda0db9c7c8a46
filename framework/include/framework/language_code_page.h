// The ANSI code page of each user-interface language, and the languages the
// printer-setup record's language choice may not override. One table for the
// printer data and the dialogs.
#pragma once

#include "platform/types.h"

namespace zv::fw {

// By primary language: 1, 41 -> 1256; 2, 25 -> 1251; 3, 6, 7, 9-12, 16, 19,
// 20, 22, 29 -> 1252; 5, 14, 21, 24 -> 1250; 8 -> 1253; 13 -> 1255;
// 17 -> 932; 18 -> 949; 27 -> 852; 30 -> 874; 31 -> 1254; 39 -> 1257;
// 42 -> 1258; 192 -> 936; 193 -> 950; any other the process ANSI code page.
UINT CodePageOfLanguage(BYTE bLanguage);

// 1, 8, 13, 17, 18, 25, 30, 42, 192 and 193: their UI language stays even
// when the setup record asks for another one (its flag is then cleared).
bool IsFixedUiLanguage(BYTE bLanguage);

}  // namespace zv::fw
