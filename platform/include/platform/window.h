// Windows of the process's desktop. Besides the windows this process makes
// (platform/winuser.h), the desktop shows stand-ins for the windows of other
// programs: the active window and its parent, and a list of top-level
// windows, whose titles a host or a test sets. EnumWindows lists them after
// this process's own windows; GetWindowText, GetWindowThreadProcessId,
// GetParent and GetActiveWindow answer for them; messages to them are
// dropped. With nothing set there is no stand-in active window.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/winuser.h"

namespace zv::window {

// Replaces the list of top-level window titles (empty: no windows).
void SetTopLevelWindowTitles(const std::vector<std::u16string>& titles);

// Makes an active window with the title; with a parent title the active
// window gets a parent window with that title.
void SetActiveWindowTitles(const std::u16string& title);
void SetActiveWindowTitles(const std::u16string& title, const std::u16string& parentTitle);

// No active window any more.
void ClearActiveWindow();

}  // namespace zv::window
