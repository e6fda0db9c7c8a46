// Menu bars in the non-client area, system menus, and the calls that open
// them from DefWindowProc.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/wingdi_print.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_metrics.h"
#include "ui/menu/menu_internal.h"
#include "ui/wm/wm_internal.h"

namespace zv::menu {

// Measures, paints and opens the menu bar of a top-level window, and keeps a system menu per
// window that is built on first request. The layout in window coordinates feeds painting, mouse
// hits and item rectangles alike, so they agree on where an item is. A key or a click becomes a
// TrackRequest for Track, and the command it answers is posted to the window. The bar's handle
// sits in the window record under the window manager's lock, the system menus in a map with a
// mutex of its own.
int BarSelection(HWND h);
bool PopupRect(HMENU menu, UINT item, RECT* out);

namespace {

// Scales a length given for 96 DPI: at 144 DPI Px(14) is 21.
int Px(int v) { return MulDiv(v, zv::screen::Dpi(), 96); }

HFONT BarFont() { return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The window's menu (top-level windows keep it where children keep their id).
HMENU MenuOf(HWND h, DWORD* style = nullptr, DWORD* ex = nullptr) {
  zv::wm::State& s = zv::wm::S();
  std::lock_guard<std::mutex> lock(s.mu);
  zv::wm::Window* w = zv::wm::LiveLocked(h);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  if (style) *style = w->style;
  if (ex) *ex = w->exStyle;
  return reinterpret_cast<HMENU>(w->id);
}

struct SystemMenus {
  std::mutex mu;
  std::map<HWND, HMENU> menus;
};
SystemMenus& Sys() {
  // Made on first use and never freed, so it still exists while static objects are destroyed at
  // exit.
  static SystemMenus* s = new SystemMenus;
  return *s;
}

}  // namespace

HMENU SystemMenuIfAny(HWND h) {
  std::lock_guard<std::mutex> lock(Sys().mu);
  auto it = Sys().menus.find(h);
  return it == Sys().menus.end() ? nullptr : it->second;
}

void WindowGone(HWND h, HMENU bar) {
  HMENU sys = nullptr;
  {
    // Only the map is changed under the lock; the menu is destroyed after it is released.
    std::lock_guard<std::mutex> lock(Sys().mu);
    auto it = Sys().menus.find(h);
    if (it != Sys().menus.end()) {
      sys = it->second;
      Sys().menus.erase(it);
    }
  }
  if (sys) DestroyMenu(sys);
  // The program may have destroyed its bar already, hence the check.
  if (bar && IsMenu(bar)) DestroyMenu(bar);
}

int BarHeight(HWND h) {
  HMENU m = MenuOf(h);
  return m && IsMenu(m) ? GetSystemMetrics(SM_CYMENU) : 0;
}

// All items go on one row, however wide they are. False means there is no valid menu, and the
// outputs are then left untouched. In a mirrored window with a bar from 4 to 204, an item laid out
// at 4 to 48 ends up at 160 to 204.
bool BarLayout(HWND h, RECT* bar, std::vector<RECT>* items) {
  DWORD style = 0, ex = 0;
  HMENU m = MenuOf(h, &style, &ex);
  bool ok = false;
  std::vector<Item> list = m ? Items(m, &ok) : std::vector<Item>{};
  if (!ok) return false;
  RECT wr;
  GetWindowRect(h, &wr);
  // The bar sits directly under the caption, so the styles for scroll bars and sunken edges are
  // dropped before asking for the insets.
  const RECT nc = zv::wm::NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), ex & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  *bar = RECT{nc.left, nc.top, (wr.right - wr.left) - nc.right, nc.top + GetSystemMetrics(SM_CYMENU)};
  items->clear();
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, BarFont());
  int x = bar->left;
  for (const Item& it : list) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, it.text.c_str(), static_cast<int>(it.text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    // A text 30 wide gives an item 44 wide at 96 DPI, with 7 on each side once centred.
    const int w = (it.type & MFT_SEPARATOR) ? Px(6) : r.right + Px(14);
    items->push_back(RECT{x, bar->top, x + w, bar->bottom});
    x += w;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // A right-to-left window's items run from the bar's right end leftwards.
  if (ex & WS_EX_LAYOUTRTL)
    for (RECT& r : *items) r = RECT{bar->left + bar->right - r.right, r.top, bar->left + bar->right - r.left, r.bottom};
  return true;
}

void PaintBar(HWND h, HDC dc, int selected) {
  // -2 asks the running menu loop for the selection; -1 highlights nothing.
  if (selected == -2) selected = BarSelection(h);
  RECT bar;
  std::vector<RECT> rects;
  if (!BarLayout(h, &bar, &rects)) return;
  std::vector<Item> list = Items(MenuOf(h));
  FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
  HGDIOBJ old = SelectObject(dc, BarFont());
  SetBkMode(dc, TRANSPARENT);
  // The items were read again after the layout and may have changed since, so both sizes bound the
  // loop.
  for (size_t i = 0; i < list.size() && i < rects.size(); ++i) {
    const Item& it = list[i];
    if (it.type & MFT_SEPARATOR) continue;
    RECT r = rects[i];
    const bool sel = static_cast<int>(i) == selected;
    if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, (it.state & MFS_GRAYED) ? GetSysColor(COLOR_GRAYTEXT)
                                              : GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawTextW(dc, it.text.c_str(), static_cast<int>(it.text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, old);
}

namespace {

void RunBar(HWND h, TrackRequest r) {
  bool chosen = false;
  const UINT cmd = Track(r, &chosen);
  // Posted, so the window handles it after the menu loop is over. chosen is tested because 0 is
  // also what a cancelled menu returns.
  if (chosen) PostMessageW(h, r.systemMenu ? WM_SYSCOMMAND : WM_COMMAND, r.systemMenu ? cmd : MAKEWPARAM(cmd, 0), 0);
}

void RunSystemMenu(HWND h) {
  HMENU sys = GetSystemMenu(h, FALSE);
  if (!sys) return;
  RECT wr;
  GetWindowRect(h, &wr);
  TrackRequest r;
  r.owner = h;
  r.popup = sys;
  r.systemMenu = true;
  r.at = POINT{wr.left + Px(4), wr.top + zv::wm::CaptionHeight(0)};
  RunBar(h, r);
}

}  // namespace

void TrackBarByKey(HWND h, WCHAR key) {
  DWORD style = 0;
  HMENU m = MenuOf(h, &style);
  // Comes before the bar check, as a window without a bar can still have a system menu.
  if (key == u' ') {
    if (style & WS_SYSMENU) RunSystemMenu(h);
    return;
  }
  if (!m || !IsMenu(m)) {
    if (key) MessageBeep(0);
    return;
  }
  TrackRequest r;
  r.owner = h;
  r.bar = true;
  if (!key) {
    // Alt alone highlights the first item and leaves its popup closed.
    r.barItem = 0;
  } else {
    std::vector<Item> list = Items(m);
    char16_t c = key;
    // Mnemonic answers in lower case, so F has to become f to match &File.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    for (size_t i = 0; i < list.size(); ++i)
      if (Mnemonic(list[i].text) == c) {
        r.barItem = static_cast<int>(i);
        break;
      }
    if (r.barItem < 0) {
      MessageBeep(0);
      return;
    }
    r.openBarItem = true;
  }
  RunBar(h, r);
}

void TrackBarByMouse(HWND h, POINT screen) {
  RECT bar, wr;
  std::vector<RECT> rects;
  if (!BarLayout(h, &bar, &rects)) return;
  GetWindowRect(h, &wr);
  POINT q{screen.x - wr.left, screen.y - wr.top};
  TrackRequest r;
  r.owner = h;
  r.bar = true;
  for (size_t i = 0; i < rects.size(); ++i)
    if (zv::menu::Inside(rects[i], q)) r.barItem = static_cast<int>(i);
  if (r.barItem < 0) return;
  r.openBarItem = true;
  RunBar(h, r);
}

}  // namespace zv::menu

using namespace zv::menu;

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
  {
    zv::wm::State& s = zv::wm::S();
    std::lock_guard<std::mutex> lock(s.mu);
    zv::wm::Window* w = zv::wm::LiveLocked(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->style & WS_CHILD) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  // IsMenu runs with the window lock released, so the window is looked up again below: it may have
  // gone meanwhile.
  if (hMenu && !IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  {
    zv::wm::State& s = zv::wm::S();
    std::lock_guard<std::mutex> lock(s.mu);
    zv::wm::Window* w = zv::wm::LiveLocked(hWnd);
    if (!w) return FALSE;
    w->id = reinterpret_cast<UINT_PTR>(hMenu);
  }
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetMenu(HWND hWnd) { return MenuOf(hWnd); }

BOOL DrawMenuBar(HWND hWnd) {
  if (!MenuOf(hWnd)) return FALSE;
  // Unmirrored: the bar's layout puts a mirrored window's items from the
  // right itself, and their texts read left to right.
  HDC dc = zv::wm::WindowDcFor(hWnd, false);
  if (!dc) return FALSE;
  PaintBar(hWnd, dc, -2);
  ReleaseDC(hWnd, dc);
  return TRUE;
}

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HMENU old = nullptr;
  {
    std::lock_guard<std::mutex> lock(Sys().mu);
    auto it = Sys().menus.find(hWnd);
    if (it != Sys().menus.end()) {
      // A stored handle that has died falls through and is replaced by a new menu.
      if (!bRevert && IsMenu(it->second)) return it->second;
      old = it->second;
      Sys().menus.erase(it);
    }
  }
  if (old) DestroyMenu(old);
  // Reverting only drops the menu; the next call without bRevert builds the default one.
  if (bRevert) return nullptr;
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, SC_RESTORE, u"&Restore");
  AppendMenuW(m, MF_STRING, SC_MOVE, u"&Move");
  AppendMenuW(m, MF_STRING, SC_SIZE, u"&Size");
  AppendMenuW(m, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
  AppendMenuW(m, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
  AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(m, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
  std::lock_guard<std::mutex> lock(Sys().mu);
  Sys().menus[hWnd] = m;
  return m;
}

BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem) {
  if (!lprcItem) return FALSE;
  // uItem is a position. Open popups are asked first, then the window's bar; both answer in screen
  // coordinates.
  if (PopupRect(hMenu, uItem, lprcItem)) return TRUE;
  if (hWnd && MenuOf(hWnd) == hMenu) {
    RECT bar, wr;
    std::vector<RECT> rects;
    if (!BarLayout(hWnd, &bar, &rects) || uItem >= rects.size()) return FALSE;
    GetWindowRect(hWnd, &wr);
    *lprcItem = rects[uItem];
    zv::menu::Shift(lprcItem, wr.left, wr.top);
    return TRUE;
  }
  return FALSE;
}
