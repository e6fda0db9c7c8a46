// The stand-in windows of other programs (platform/window.h): the window
// manager answers for them after its own windows.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace zv::window::foreign {

// The title of a stand-in window; false when the handle is none of them.
bool Title(HWND hWnd, std::u16string* title);
// The stand-in active window, or null.
HWND Active();
// The stand-in parent of the stand-in active window, or null.
HWND ParentOf(HWND hWnd);
// The stand-in top-level windows in order.
std::vector<HWND> TopLevel();

}  // namespace zv::window::foreign
