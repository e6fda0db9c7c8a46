// The clip of the settings dialogs' preview pictures (index tabs,
// watermarks, security marks): one rectangle, or none.
#pragma once

#include "platform/types.h"

namespace zv::ui {

// Selects the rectangle (device units of hdc) as the DC's clip region, or
// removes the clip region when pRect is null. False when the region cannot
// be made or selected.
bool SetClipRect(HDC hdc, const RECT* pRect);

}  // namespace zv::ui
