// Windows of the process's desktop. This system shows no windows of its own:
// the active window and its parent are a stand-in whose titles a host or a
// test sets. With nothing set there is no active window.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// The active window, or null.
HWND GetActiveWindow();
// The parent of a window, or null (the parent itself has none).
HWND GetParent(HWND hWnd);
// Copies the window's title, cut to nMaxCount - 1 characters and always
// terminated; returns the characters copied (0 for no window, an empty title
// or no room).
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
// The length of the window's title (0 for no window).
int GetWindowTextLengthW(HWND hWnd);

// The top-level windows: a list of titles that a host or a test sets. Calls
// lpEnumFunc for each in order until it returns FALSE; TRUE when every
// window was visited.
using WNDENUMPROC = BOOL (*)(HWND hWnd, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// The title in the ANSI code page, cut to nMaxCount - 1 bytes and always
// terminated; returns the bytes copied.
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);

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
