// The menu store shared by the menu functions, the menu bar and the
// tracking loop.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/winuser.h"

namespace zv::menu {

struct Item {
  UINT type = MFT_STRING;  // MFT_
  UINT state = 0;          // MFS_
  UINT id = 0;
  HMENU sub = nullptr;
  std::u16string text;
  HBITMAP bitmap = nullptr;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;
  ULONG_PTR data = 0;
};

inline bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
inline void Shift(RECT* r, int dx, int dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

// A menu from a template of `size` bytes (null when the template is bad).
HMENU LoadMenuSized(const void* data, size_t size);

// A copy of a menu's items, taken under the store's lock.
std::vector<Item> Items(HMENU menu, bool* ok = nullptr);

// The submenu (searched from `root` down) holding the item with a command,
// with the item's position and state.
bool FindCommand(HMENU root, UINT id, HMENU* owner, int* position, UINT* state);

// The character after the single '&' of a text (lower case), or 0.
char16_t Mnemonic(const std::u16string& text);

// --- Menu bars (menu_bar.cpp) ------------------------------------------------

// The height of a window's menu bar (0 without one).
int BarHeight(HWND h);
// The bar and its items in window coordinates.
bool BarLayout(HWND h, RECT* bar, std::vector<RECT>* items);
// Paints the bar into a window DC; `selected` highlights an item.
void PaintBar(HWND h, HDC windowDc, int selected);
// DefWindowProc's SC_KEYMENU (key: the character, 0 for the Alt key alone)
// and SC_MOUSEMENU (a screen point).
void TrackBarByKey(HWND h, WCHAR key);
void TrackBarByMouse(HWND h, POINT screen);

// A top-level window went away: its menu bar and system menu are destroyed.
void WindowGone(HWND h, HMENU bar);

// --- Tracking (menu_track.cpp) ----------------------------------------------

// Runs a menu loop on `owner`: a popup at a screen point, or the menu bar.
struct TrackRequest {
  HWND owner = nullptr;
  HMENU popup = nullptr;  // the popup to show (TrackPopupMenu) ...
  POINT at{};
  UINT flags = 0;
  RECT exclude{};
  bool haveExclude = false;
  bool bar = false;  // ... or the owner's menu bar
  int barItem = -1;  // the bar item to start on
  bool openBarItem = false;
  bool systemMenu = false;
};
// The chosen command (0: none).
UINT Track(const TrackRequest& request, bool* chosen);

}  // namespace zv::menu
