// Tracking menus: popup windows of the class "#32768", the modal loop of
// TrackPopupMenu and of the menu bar, keys and the mouse inside it.
#include <algorithm>
#include <mutex>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/wingdi_print.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_metrics.h"
#include "ui/menu/menu_internal.h"
#include "ui/wm/wm_internal.h"

namespace zv::menu {
namespace {

// Shows popup menus and runs the modal loop behind them and behind the menu bar. Track keeps a
// Tracker on its stack and publishes it in t_tracker, where the input filter, the popups' window
// procedure and the query calls find it. The tracker holds a stack of levels: the bar or first
// popup at the bottom, then one submenu per level. Input changes the selection, opens or closes
// levels from the top, or sets done. Track then leaves its loop, closes what is open and returns
// the command. References into levels can go stale when a popup is opened.
int Px(int v) { return MulDiv(v, zv::screen::Dpi(), 96); }

bool Grayed(const Item& it) { return (it.state & MFS_GRAYED) != 0; }
bool Separator(const Item& it) { return (it.type & MFT_SEPARATOR) != 0; }

// rects[i] belongs to items[i]. The items are a copy made when the level opens, so a menu changed
// while shown does not shift them.
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;  // null: the menu bar
  int sel = -1;
  std::vector<Item> items;
  std::vector<RECT> rects;  // a popup's: client coordinates; the bar's: window coordinates
  RECT screen{};            // the popup window
  int position = 0;         // the item of the level below that opened it
};

struct Tracker {
  TrackRequest req;
  bool notify = true;
  std::vector<Level> levels;
  // A right-to-left menu (a mirrored owner's, or TPM_LAYOUTRTL): popups
  // drawn mirrored, submenus opening leftwards, the arrow keys swapped.
  bool rtl = false;
  bool done = false;
  // Tells a chosen item with id 0 from a cancelled menu.
  bool chosen = false;
  UINT cmd = 0;
  // Makes Filter and Track discard the character that follows the ending key.
  bool endedByKey = false;
};

// Points at a local of Track, so it is null whenever no loop runs on this thread.
thread_local Tracker* t_tracker = nullptr;

constexpr LPCWSTR kPopupClass = u"#32768";

// --- Layout and painting of popups -----------------------------------------

struct Texts {
  std::u16string label, accel;
};

// A text of &Close, a tab and Alt+F4 gives those two parts. Without a tab accel is empty.
Texts Split(const std::u16string& t) {
  const size_t tab = t.find(u'\t');
  if (tab == std::u16string::npos) return {t, {}};
  return {t.substr(0, tab), t.substr(tab + 1)};
}

HFONT MenuFont() { return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

SIZE Extent(HDC dc, const std::u16string& s) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Lays the items out in one column; answers the window's size.
SIZE LayoutPopup(Level& l) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  const int border = Px(3);
  const int itemH = std::max(Px(20), Extent(dc, u"Ag").cy + Px(6));
  int labelW = 0, accelW = 0;
  for (const Item& it : l.items) {
    if (Separator(it)) continue;
    Texts t = Split(it.text);
    labelW = std::max(labelW, static_cast<int>(Extent(dc, t.label).cx));
    if (!t.accel.empty()) accelW = std::max(accelW, static_cast<int>(Extent(dc, t.accel).cx));
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The left 24 hold the check mark, the right 24 the submenu arrow. At 96 DPI a label 60 wide
  // with a shortcut of 40 gives 6 + 24 + 60 + 64 + 24 = 178.
  const int width = border * 2 + Px(24) + labelW + (accelW ? Px(24) + accelW : 0) + Px(24);
  // Two items 20 high around a separator of 8 give a window 3 + 20 + 8 + 20 + 3 = 54 high.
  int y = border;
  l.rects.clear();
  for (const Item& it : l.items) {
    const int h = Separator(it) ? Px(8) : itemH;
    l.rects.push_back(RECT{border, y, width - border, y + h});
    y += h;
  }
  return SIZE{std::max(width, Px(40)), y + border};
}

void Fill(HDC dc, const RECT& r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A right-to-left popup is drawn as through a mirrored DC: each x of an
// item mirrored inside the item, its texts reading left to right.
struct Mirror {
  bool on;
  const RECT& r;
  // Maps a single pixel, hence the 1: in an item from 3 to 103, x 13 becomes 92.
  int X(int x) const { return on ? r.left + r.right - 1 - x : x; }
  // Maps a pair of edges whose right one is exclusive, and swaps them to keep a below b: in the
  // same item 6 to 13 becomes 93 to 100.
  void Span(int* a, int* b) const {
    if (!on) return;
    const int l = r.left + r.right - *b, rr = r.left + r.right - *a;
    *a = l;
    *b = rr;
  }
};

void PaintPopup(HDC dc, const Level& l, const RECT& client, bool rtl) {
  Fill(dc, client, COLOR_MENU);
  RECT edge = client;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  HGDIOBJ oldFont = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < l.items.size() && i < l.rects.size(); ++i) {
    const Item& it = l.items[i];
    const RECT& r = l.rects[i];
    if (Separator(it)) {
      // A dark line over a light one looks like a groove; a separator from 23 to 31 gets them at
      // 26 and 27.
      const int y = (r.top + r.bottom) / 2 - 1;
      Line(dc, r.left + Px(1), y, r.right - Px(1), y, GetSysColor(COLOR_3DSHADOW));
      Line(dc, r.left + Px(1), y + 1, r.right - Px(1), y + 1, GetSysColor(COLOR_3DHILIGHT));
      continue;
    }
    const bool selected = static_cast<int>(i) == l.sel;
    if (selected) Fill(dc, r, COLOR_HIGHLIGHT);
    const COLORREF text = Grayed(it) ? GetSysColor(COLOR_GRAYTEXT)
                                     : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    SetTextColor(dc, text);
    const Mirror m{rtl, r};
    if (it.state & MFS_CHECKED) {
      const int cx = r.left + Px(10), cy = (r.top + r.bottom) / 2;
      if (it.type & MFT_RADIOCHECK) {
        HBRUSH b = CreateSolidBrush(text);
        HGDIOBJ ob = SelectObject(dc, b);
        HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
        int left = cx - Px(3), right = cx + Px(4);
        m.Span(&left, &right);
        Ellipse(dc, left, cy - Px(3), right, cy + Px(4));
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(b);
      } else {
        // Each pass draws the tick one pixel lower, which makes it Px(2) thick.
        for (int d = 0; d < Px(2); ++d) {
          Line(dc, m.X(cx - Px(3)), cy - 1 + d, m.X(cx - Px(1)), cy + Px(2) - 1 + d, text);
          Line(dc, m.X(cx - Px(1)), cy + Px(2) - 1 + d, m.X(cx + Px(4)), cy - Px(3) - 1 + d, text);
        }
      }
    }
    Texts t = Split(it.text);
    // Label and shortcut share this rectangle and are aligned to its opposite ends; LayoutPopup
    // left room for both.
    RECT tr{r.left + Px(24), r.top, r.right - Px(24), r.bottom};
    m.Span(&tr.left, &tr.right);
    const UINT start = rtl ? DT_RIGHT : DT_LEFT, end = rtl ? DT_LEFT : DT_RIGHT;
    DrawTextW(dc, t.label.c_str(), static_cast<int>(t.label.size()), &tr, DT_SINGLELINE | DT_VCENTER | start);
    if (!t.accel.empty())
      DrawTextW(dc, t.accel.c_str(), static_cast<int>(t.accel.size()), &tr,
                DT_SINGLELINE | DT_VCENTER | end | DT_NOPREFIX);
    if (it.sub) {
      const int ax = r.right - Px(12), ay = (r.top + r.bottom) / 2;
      POINT tri[3] = {{m.X(ax), ay - Px(4)}, {m.X(ax + Px(4)), ay}, {m.X(ax), ay + Px(4)}};
      HBRUSH b = CreateSolidBrush(text);
      HPEN p = CreatePen(PS_SOLID, 1, text);
      HGDIOBJ ob = SelectObject(dc, b);
      HGDIOBJ op = SelectObject(dc, p);
      Polygon(dc, tri, 3);
      SelectObject(dc, op);
      SelectObject(dc, ob);
      DeleteObject(b);
      DeleteObject(p);
    }
  }
  SelectObject(dc, oldFont);
}

// The pointer holds only until levels changes. A popup being closed is no longer found, as
// CloseAbove removes its level before destroying the window.
const Level* LevelOf(HWND h) {
  if (!t_tracker) return nullptr;
  for (const Level& l : t_tracker->levels)
    if (l.wnd == h) return &l;
  return nullptr;
}

LRESULT PopupProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PAINTSTRUCT ps;
      HDC dc = msg == WM_PAINT ? BeginPaint(h, &ps) : reinterpret_cast<HDC>(w);
      if (dc) {
        RECT rc;
        GetClientRect(h, &rc);
        if (const Level* lv = LevelOf(h)) PaintPopup(dc, *lv, rc, t_tracker->rtl);
      }
      // Runs even if no level was found; the pair validates the window, or WM_PAINT would keep
      // coming.
      if (msg == WM_PAINT) EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // PaintPopup fills the whole client area, so erasing first would only flicker.
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTCLIENT;
    default:
      return DefWindowProcW(h, msg, w, l);
  }
}

void RegisterPopupClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = PopupProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    zv::wm::RegisterSystemClass(wc);
  });
}

// --- The tracker -------------------------------------------------------------

void Notify(Tracker& tr, UINT msg, WPARAM w, LPARAM l) {
  // Sent, not posted: the owner has finished with the message before the menu goes on.
  if (tr.notify) SendMessageW(tr.req.owner, msg, w, l);
}

void Repaint(Tracker& tr, Level& l) {
  if (l.wnd) {
    InvalidateRect(l.wnd, nullptr, FALSE);
    UpdateWindow(l.wnd);
  } else if (HDC dc = zv::wm::WindowDcFor(tr.req.owner, false)) {
    // The bar has no window of its own, so it is painted at once into the owner's window DC.
    PaintBar(tr.req.owner, dc, l.sel);
    ReleaseDC(tr.req.owner, dc);
  }
}

void Select(Tracker& tr, size_t li, int index, bool mouse) {
  Level& l = tr.levels[li];
  // Mouse moves within one item stop here, without repainting or another WM_MENUSELECT.
  if (l.sel == index) return;
  l.sel = index;
  Repaint(tr, l);
  if (index < 0 || static_cast<size_t>(index) >= l.items.size()) return;
  const Item& it = l.items[static_cast<size_t>(index)];
  UINT flags = (it.type & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR)) |
               (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) | MF_HILITE;
  if (it.sub) flags |= MF_POPUP;
  if (mouse) flags |= MF_MOUSESELECT;
  if (tr.req.systemMenu) flags |= MF_SYSMENU;
  // An item with a submenu is named by its position, others by their id.
  const UINT id = it.sub ? static_cast<UINT>(index) : it.id;
  Notify(tr, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(l.menu));
}

// keep is the index of the last level to stay: 0 leaves the bar or first popup, -1 closes
// everything.
void CloseAbove(Tracker& tr, int keep) {
  while (static_cast<int>(tr.levels.size()) > keep + 1) {
    // Taken off the stack first, so whatever runs during DestroyWindow or the notice sees the
    // level as gone.
    Level l = std::move(tr.levels.back());
    tr.levels.pop_back();
    if (!l.wnd) continue;
    DestroyWindow(l.wnd);
    Notify(tr, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(l.menu),
           tr.req.systemMenu ? MAKELPARAM(0, MF_SYSMENU) : 0);
  }
}

void OpenPopup(Tracker& tr, HMENU menu, POINT at, UINT align, int position, const RECT* parentItem) {
  // Comes before the items are copied, so the owner can still fill or change the menu in its
  // handler.
  Notify(tr, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
         MAKELPARAM(position, tr.req.systemMenu ? 1 : 0));
  Level l;
  l.menu = menu;
  l.position = position;
  l.items = Items(menu);
  const SIZE sz = LayoutPopup(l);
  int x = at.x, y = at.y;
  if (align & TPM_CENTERALIGN)
    x -= sz.cx / 2;
  else if (align & TPM_RIGHTALIGN)
    x -= sz.cx;
  if (align & TPM_VCENTERALIGN)
    y -= sz.cy / 2;
  else if (align & TPM_BOTTOMALIGN)
    y -= sz.cy;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (!parentItem && tr.req.haveExclude) {
    // Kept off the rectangle TrackPopupMenuEx was given: beside it
    // (TPM_VERTICAL: below or above it).
    const RECT& ex = tr.req.exclude;
    const bool overlaps = x < ex.right && x + sz.cx > ex.left && y < ex.bottom && y + sz.cy > ex.top;
    if (overlaps && (align & TPM_VERTICAL))
      y = ex.bottom + sz.cy <= sh ? ex.bottom : ex.top - sz.cy;
    else if (overlaps)
      x = ex.right + sz.cx <= sw ? ex.right : ex.left - sz.cx;
  }
  // A submenu with no room on its side opens on the other side of its item.
  if (x + sz.cx > sw) x = parentItem ? parentItem->left - sz.cx : sw - sz.cx;
  // A leftward submenu 100 wide from an item at 30 to 180 would start at -70, so it moves to 180.
  if (x < 0 && parentItem && tr.rtl) x = parentItem->right;
  if (y + sz.cy > sh) y = sh - sz.cy;
  // Clamped last, so the top left corner of a menu larger than the screen stays visible.
  x = std::max(x, 0);
  y = std::max(y, 0);
  RegisterPopupClass();
  l.screen = RECT{x, y, x + sz.cx, y + sz.cy};
  tr.levels.push_back(std::move(l));
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupClass, nullptr, WS_POPUP | WS_CLIPSIBLINGS, x, y,
                           sz.cx, sz.cy, tr.req.owner, nullptr, nullptr, nullptr);
  // PopupProc finds its level by this handle, so it is set before the window is shown and first
  // painted.
  tr.levels.back().wnd = w;
  if (w) {
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(w);
  }
}

// Opens the submenu of the selected item of a level.
bool OpenSub(Tracker& tr, size_t li, bool selectFirst) {
  Level& l = tr.levels[li];
  if (l.sel < 0 || static_cast<size_t>(l.sel) >= l.items.size()) return false;
  // A copy, since opening the popup may move the levels in memory.
  const Item it = l.items[static_cast<size_t>(l.sel)];
  if (!it.sub || Grayed(it) || !IsMenu(it.sub)) return false;
  CloseAbove(tr, static_cast<int>(li));
  RECT item = l.rects[static_cast<size_t>(l.sel)];
  POINT at;
  RECT parentItem;
  // Next to a popup's item, the submenu starts Px(3) higher: that is the border above its first
  // item, so the two rows line up.
  if (l.wnd) {
    parentItem = RECT{l.screen.left + item.left, l.screen.top + item.top, l.screen.left + item.right,
                      l.screen.top + item.bottom};
    // A right-to-left submenu opens to the left of its item.
    at = POINT{tr.rtl ? parentItem.left : parentItem.right, parentItem.top - Px(3)};
  } else {
    RECT wr;
    GetWindowRect(tr.req.owner, &wr);
    parentItem = RECT{wr.left + item.left, wr.top + item.top, wr.left + item.right, wr.top + item.bottom};
    // Under a right-to-left window's bar item the popup ends at its right.
    at = POINT{tr.rtl ? parentItem.right : parentItem.left, parentItem.bottom};
  }
  // Read now because l may dangle once OpenPopup has added a level.
  const int position = l.sel;
  // Under the bar no parent rectangle is passed: at the screen's edge such a popup is pushed back
  // in, where a nested one flips to its item's other side.
  OpenPopup(tr, it.sub, at, tr.rtl ? TPM_RIGHTALIGN : 0, position, l.wnd ? &parentItem : nullptr);
  if (selectFirst) {
    Level& sub = tr.levels.back();
    for (size_t i = 0; i < sub.items.size(); ++i)
      if (!Separator(sub.items[i])) {
        Select(tr, tr.levels.size() - 1, static_cast<int>(i), false);
        break;
      }
  }
  return true;
}

void End(Tracker& tr) { tr.done = true; }

void Choose(Tracker& tr, const Item& it) {
  tr.cmd = it.id;
  tr.chosen = true;
  tr.done = true;
}

void MoveSelection(Tracker& tr, size_t li, int step) {
  Level& l = tr.levels[li];
  const int n = static_cast<int>(l.items.size());
  if (n == 0) return;
  int i = l.sel;
  // At most one round, so a menu of separators alone changes nothing.
  for (int k = 0; k < n; ++k) {
    // Wraps at both ends: with 4 items, up from 0 gives (0 - 1 + 4) % 4 = 3. With no selection it
    // starts at the first or last item.
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (!Separator(l.items[static_cast<size_t>(i)])) {
      Select(tr, li, i, false);
      return;
    }
  }
}

bool HaveBar(const Tracker& tr) { return !tr.levels.empty() && !tr.levels[0].wnd; }

void MoveBar(Tracker& tr, int step) {
  // Noted before closing, so that an open popup follows the selection along the bar.
  const bool open = tr.levels.size() > 1;
  CloseAbove(tr, 0);
  MoveSelection(tr, 0, step);
  if (open) OpenSub(tr, 0, true);
}

void ActivateItem(Tracker& tr, size_t li, bool byKey) {
  Level& l = tr.levels[li];
  if (l.sel < 0 || static_cast<size_t>(l.sel) >= l.items.size()) return;
  const Item it = l.items[static_cast<size_t>(l.sel)];
  if (Separator(it)) return;
  if (it.sub) {
    OpenSub(tr, li, byKey);
    return;
  }
  if (Grayed(it)) {
    // Enter or a mnemonic on a grayed item closes the menu; a click leaves it open.
    if (byKey) End(tr);
    return;
  }
  Choose(tr, it);
}

void OnKey(Tracker& tr, UINT vk) {
  // Right to left, the left arrow goes on (the next bar item, into a
  // submenu) and the right arrow back.
  if (tr.rtl && (vk == VK_LEFT || vk == VK_RIGHT)) vk = vk == VK_LEFT ? VK_RIGHT : VK_LEFT;
  const size_t li = tr.levels.size() - 1;
  Level& top = tr.levels[li];
  const bool topIsBar = !top.wnd;
  switch (vk) {
    case VK_ESCAPE:
      if (tr.levels.size() == 1)
        End(tr);
      else
        CloseAbove(tr, static_cast<int>(li) - 1);
      break;
    case VK_UP:
    case VK_DOWN:
      if (topIsBar) {
        if (vk == VK_DOWN) OpenSub(tr, li, true);
      } else {
        MoveSelection(tr, li, vk == VK_DOWN ? 1 : -1);
      }
      break;
    case VK_LEFT:
      // In a nested popup this closes it. In the popup right under the bar it moves along the bar,
      // and a lone popup ignores it.
      if (!topIsBar && li >= 1 && tr.levels[li - 1].wnd)
        CloseAbove(tr, static_cast<int>(li) - 1);
      else if (HaveBar(tr))
        MoveBar(tr, -1);
      break;
    case VK_RIGHT:
      // In a popup a usable submenu comes first; any other item passes the key on to the bar, if
      // there is one.
      if (!topIsBar && top.sel >= 0 && top.items[static_cast<size_t>(top.sel)].sub &&
          !Grayed(top.items[static_cast<size_t>(top.sel)]))
        OpenSub(tr, li, true);
      else if (HaveBar(tr))
        MoveBar(tr, 1);
      break;
    case VK_RETURN:
      if (top.sel < 0) {
        if (!topIsBar) End(tr);
      } else {
        ActivateItem(tr, li, true);
      }
      break;
    case VK_MENU:
    case VK_F10:
      End(tr);
      break;
    default:
      break;
  }
  if (tr.done) tr.endedByKey = true;
}

void OnChar(Tracker& tr, char16_t c) {
  if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  const size_t li = tr.levels.size() - 1;
  Level& top = tr.levels[li];
  std::vector<int> matches;
  for (size_t i = 0; i < top.items.size(); ++i)
    if (!Separator(top.items[i]) && Mnemonic(top.items[i].text) == c) matches.push_back(static_cast<int>(i));
  if (matches.empty()) {
    // Enter and Escape arrive here as characters after OnKey has dealt with the key itself, so
    // they make no sound.
    if (c != u'\r' && c != 0x1B) MessageBeep(0);
    return;
  }
  if (matches.size() > 1) {
    // Shared mnemonics cycle without activating: with matches 1 and 4, a selection of 1 goes to 4,
    // and 4 goes back to 1. The search needs matches in ascending order, as the loop above builds
    // them.
    auto next = std::upper_bound(matches.begin(), matches.end(), top.sel);
    Select(tr, li, next == matches.end() ? matches.front() : *next, false);
    return;
  }
  Select(tr, li, matches.front(), false);
  ActivateItem(tr, li, true);
  if (tr.done) tr.endedByKey = true;
}

// The level and item under a screen point (item -1: inside the level, on
// no item).
bool Hit(Tracker& tr, POINT p, size_t* li, int* index) {
  // From the top down, as a submenu may overlap the levels below it.
  for (size_t k = tr.levels.size(); k-- > 0;) {
    Level& l = tr.levels[k];
    RECT origin{};
    if (l.wnd) {
      if (!zv::menu::Inside(l.screen, p)) continue;
      origin = l.screen;
    } else {
      RECT bar;
      std::vector<RECT> items;
      GetWindowRect(tr.req.owner, &origin);
      if (!BarLayout(tr.req.owner, &bar, &items)) continue;
      zv::menu::Shift(&bar, origin.left, origin.top);
      if (!zv::menu::Inside(bar, p)) continue;
    }
    *li = k;
    *index = -1;
    POINT q{p.x - origin.left, p.y - origin.top};
    for (size_t i = 0; i < l.rects.size(); ++i)
      if (zv::menu::Inside(l.rects[i], q)) *index = static_cast<int>(i);
    return true;
  }
  return false;
}

void OnMouse(Tracker& tr, UINT msg, POINT p) {
  size_t li = 0;
  int index = -1;
  const bool hit = Hit(tr, p, &li, &index);
  const bool onBar = hit && !tr.levels[li].wnd;
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (!hit || index < 0) return;
      if (onBar) {
        // Passing over the bar switches popups only while one is open.
        if (tr.levels.size() > 1 && tr.levels[0].sel != index) {
          CloseAbove(tr, 0);
          Select(tr, 0, index, true);
          OpenSub(tr, 0, false);
        }
        return;
      }
      // Coming back to the selected item keeps its submenu open.
      if (tr.levels[li].sel != index) {
        CloseAbove(tr, static_cast<int>(li));
        Select(tr, li, index, true);
        const Item& it = tr.levels[li].items[static_cast<size_t>(index)];
        if (it.sub) OpenSub(tr, li, false);
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
      if (!hit) {
        End(tr);
        return;
      }
      if (onBar && index >= 0) {
        // A press on the bar item whose popup is open closes the menu.
        if (tr.levels.size() > 1 && tr.levels[0].sel == index) {
          End(tr);
          return;
        }
        CloseAbove(tr, 0);
        Select(tr, 0, index, true);
        OpenSub(tr, 0, false);
      }
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP: {
      const bool right = msg == WM_RBUTTONUP || msg == WM_NCRBUTTONUP;
      if (right && !(tr.req.flags & TPM_RIGHTBUTTON)) return;
      // Releasing over the bar does nothing, so letting go after the press that opened a popup
      // leaves it open.
      if (!hit || onBar || index < 0) return;
      // ActivateItem works on the selection, so the item under the pointer has to be selected
      // first.
      Select(tr, li, index, true);
      ActivateItem(tr, li, false);
      return;
    }
    default:
      return;
  }
}

bool IsMouse(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= 0x00A9u);
}

bool Filter(const MSG& m) {
  Tracker* tr = t_tracker;
  if (!tr) return false;
  const UINT msg = m.message;
  if (tr->done) {
    // What is left of the key that ended the menu goes nowhere.
    return tr->endedByKey && (msg == WM_CHAR || msg == WM_SYSCHAR || msg == WM_KEYUP || msg == WM_SYSKEYUP);
  }
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
    OnKey(*tr, static_cast<UINT>(m.wParam));
    return true;
  }
  if (msg == WM_CHAR || msg == WM_SYSCHAR) {
    OnChar(*tr, static_cast<char16_t>(m.wParam));
    return true;
  }
  // Key releases and the like are swallowed too, so the focused window gets no half of a
  // keystroke.
  if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) return true;
  if (IsMouse(msg)) {
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
      if (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL) return true;
      // Client mouse messages carry client coordinates, non-client ones screen coordinates
      // already.
      ClientToScreen(m.hwnd, &p);
    }
    OnMouse(*tr, msg, p);
    return true;
  }
  return false;
}

}  // namespace

UINT Track(const TrackRequest& request, bool* chosen) {
  *chosen = false;
  if (t_tracker) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return 0;
  }
  Tracker tr;
  tr.req = request;
  tr.notify = !(request.flags & TPM_NONOTIFY);
  tr.rtl = (request.flags & TPM_LAYOUTRTL) || (GetWindowLongPtrW(request.owner, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  // Set before the filter is installed, as Filter reads it; the end of Track undoes the two in
  // reverse.
  t_tracker = &tr;
  zv::wm::SetThreadInputFilter(Filter);
  const HMENU top = request.bar ? GetMenu(request.owner) : request.popup;
  Notify(tr, WM_ENTERMENULOOP, request.bar ? FALSE : TRUE, 0);
  // Sent before the items are read, so the owner can still update the menu.
  Notify(tr, WM_INITMENU, reinterpret_cast<WPARAM>(top), 0);
  if (request.bar) {
    Level bar;
    bar.menu = top;
    bar.items = Items(top);
    RECT r;
    BarLayout(request.owner, &r, &bar.rects);
    tr.levels.push_back(std::move(bar));
    if (request.barItem >= 0) {
      Select(tr, 0, request.barItem, !request.openBarItem);
      if (request.openBarItem) OpenSub(tr, 0, true);
    }
  } else {
    // Right to left, the horizontal alignment is the mirror's: by default
    // the menu ends at the point.
    UINT align = request.flags;
    // Flips the side: no flag becomes TPM_RIGHTALIGN, and TPM_RIGHTALIGN becomes left.
    if (tr.rtl && !(align & TPM_CENTERALIGN)) align ^= TPM_RIGHTALIGN;
    OpenPopup(tr, request.popup, request.at, align, 0, nullptr);
  }
  // Clicks anywhere come to the menu (a click outside dismisses it).
  const HWND captured = tr.levels.empty() || !tr.levels[0].wnd ? request.owner : tr.levels[0].wnd;
  SetCapture(captured);
  bool idleTold = false;
  while (!tr.done && IsWindow(request.owner)) {
    MSG m;
    // Peeked rather than waited for, so that an empty queue can be reported to the owner once
    // before the thread sleeps.
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (tr.notify && !idleTold) {
        idleTold = true;
        HWND shown = tr.levels.empty() ? nullptr : tr.levels.back().wnd;
        SendMessageW(request.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(shown));
        continue;
      }
      WaitMessage();
      idleTold = false;
      continue;
    }
    idleTold = false;
    if (m.message == WM_QUIT) {
      // Put back for the message loop outside, which still has to see it.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The loop can also end by WM_QUIT or a destroyed owner; from here on Filter must not act on
  // input.
  tr.done = true;
  // Another window may have taken the capture meanwhile; then it is left alone.
  if (GetCapture() == captured) ReleaseCapture();
  CloseAbove(tr, -1);
  if (request.bar && IsWindow(request.owner)) {
    // A blank level has no window, so Repaint takes the bar's path and draws it without a
    // highlight.
    Level none;
    none.sel = -1;
    Repaint(tr, none);
  }
  Notify(tr, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  Notify(tr, WM_EXITMENULOOP, request.bar ? FALSE : TRUE, 0);
  zv::wm::SetThreadInputFilter(nullptr);
  t_tracker = nullptr;
  if (tr.endedByKey) {
    MSG m;
    // TranslateMessage may already have queued the character of the ending key, which would reach
    // the focused window.
    while (PeekMessageW(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE) ||
           PeekMessageW(&m, nullptr, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
    }
  }
  *chosen = tr.chosen;
  return tr.cmd;
}

int BarSelection(HWND h) {
  // levels is empty until Track has added the bar, and notices sent before that could cause a
  // repaint.
  if (!t_tracker || !t_tracker->req.bar || t_tracker->req.owner != h || t_tracker->levels.empty()) return -1;
  return t_tracker->levels[0].sel;
}

bool PopupRect(HMENU menu, UINT item, RECT* out) {
  if (!t_tracker) return false;
  for (const Level& l : t_tracker->levels)
    if (l.wnd && l.menu == menu && item < l.rects.size()) {
      *out = l.rects[item];
      zv::menu::Shift(out, l.screen.left, l.screen.top);
      return true;
    }
  return false;
}

}  // namespace zv::menu

using namespace zv::menu;

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm) {
  if (!IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (zv::menu::t_tracker) {
    // One menu loop a thread.
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  TrackRequest r;
  r.owner = hwnd;
  r.popup = hMenu;
  r.at = POINT{x, y};
  r.flags = uFlags;
  // A structure of another size is ignored, and the call goes on without it.
  if (lptpm && lptpm->cbSize == sizeof(TPMPARAMS)) {
    r.exclude = lptpm->rcExclude;
    r.haveExclude = true;
  }
  bool chosen = false;
  const UINT cmd = Track(r, &chosen);
  // The caller gets the id itself, 0 for none, and no WM_COMMAND is posted.
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
  if (chosen && !(uFlags & TPM_NONOTIFY)) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int /*nReserved*/, HWND hWnd, const RECT* /*prcRect*/) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL EndMenu() {
  // The loop ends at its next message.
  zv::menu::Tracker* tr = zv::menu::t_tracker;
  if (!tr) return FALSE;
  tr->done = true;
  // Wakes the loop if it is asleep in WaitMessage, so that it sees done.
  PostMessageW(tr->req.owner, WM_NULL, 0, 0);
  return TRUE;
}
