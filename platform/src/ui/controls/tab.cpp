// The tab control: items with text, image index, state and data; a strip of
// tabs laid out from the current style (horizontal or TCS_VERTICAL, one or
// several rows, fixed width, owner drawn) over a display area. Selecting by
// mouse, arrow keys or TCM_SETCURFOCUS asks the parent first
// (TCN_SELCHANGING; TRUE keeps the tab) and then tells it (TCN_SELCHANGE);
// TCM_SETCURSEL tells nobody.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commctrl_tab.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/bars.h"
#include "ui/controls/controls.h"
#include "ui/controls/look.h"

namespace zv::controls {

namespace {

using zv::bars::Style;

// Holds what the caller set (text, image, param, state) beside what Measure and Layout derive from
// it. The derived fields can be stale between messages, so code that reads rc runs Layout first.
struct Item {
  std::u16string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
  // In client coordinates once Layout has finished; during its first pass it only carries the
  // tab's length and depth.
  RECT rc{};
  int textWidth = -1;  // the text's width in Tab::measuredFor (-1: not measured)
  int row = 0;         // the row Layout put the item in, and where it starts along the strip
  int start = 0;
};

// One tab control's whole state. sel and focusItem are indexes into items or -1, and Insert, the
// delete messages and the selecting code must keep both in step with the vector.
struct Tab {
  std::vector<Item> items;
  int sel = -1;
  // Moves together with sel except under TCS_BUTTONS, where arrow keys and TCM_SETCURFOCUS move it
  // alone.
  int focusItem = -1;
  int cx = 0, cy = 0;        // TCM_SETITEMSIZE (0: from the text)
  int padX = 6, padY = 3;    // TCM_SETPADDING
  // At least 1, even with no items, because Layout divides by it.
  int rows = 1;
  int header = 0;            // the strip's depth: height, or width when vertical
  HIMAGELIST images = nullptr;
  HFONT font = nullptr;
  bool focused = false;
  // Set when the left button goes down on a tab and cleared on release, so NM_CLICK is sent only
  // for a press that began on a tab.
  bool pressed = false;
  // The font the kept text sizes were measured in (by its description, as
  // handles are reused), and its line height.
  LOGFONTW measuredFor{};
  // False until a font's description could be read in full; while false, every Measure call
  // measures all texts again.
  bool measured = false;
  int textHeight = 0;
};

// Handlers call this again after anything that runs the parent's code, since the window and its
// Tab may be gone by then.
Tab* Get(HWND h) { return ControlData<Tab>(h); }

constexpr int kMargin = 2;  // between the control's edge and the first tab

// The line height and every item's text width in the control's font,
// measured again only for a font of another description or a new text.
void Measure(Tab& t) {
  LOGFONTW lf{};
  // GetObjectW returns the number of bytes it wrote, so anything but the full size means lf can't
  // serve as a key for the kept sizes.
  const bool known = GetObjectW(zv::look::FontOr(t.font), sizeof(lf), &lf) == static_cast<int>(sizeof(lf));
  if (!known || !t.measured || std::memcmp(&lf, &t.measuredFor, sizeof(lf)) != 0) {
    static const std::u16string kNone;
    t.textHeight = zv::bars::TextSize(t.font, kNone).cy;
    // Marks all widths stale; the loop at the end then measures them in the new font. Without a
    // font change that loop only touches items whose text was just set.
    for (Item& it : t.items) it.textWidth = -1;
    t.measuredFor = lf;
    t.measured = known;
  }
  for (Item& it : t.items)
    if (it.textWidth < 0) it.textWidth = zv::bars::TextSize(t.font, it.text).cx;
}

// Places every item from the current style and size.
void Layout(HWND h, Tab& t) {
  const DWORD style = Style(h);
  // The style is read afresh on every call, so a style change needs no other bookkeeping than a
  // repaint.
  const bool vertical = (style & TCS_VERTICAL) != 0;
  // A vertical strip wraps into further columns even without TCS_MULTILINE.
  const bool multi = vertical || (style & TCS_MULTILINE);
  const bool fixed = (style & (TCS_FIXEDWIDTH | TCS_OWNERDRAWFIXED)) != 0;
  RECT client{};
  GetClientRect(h, &client);
  // Must come before the widths and the line height are used below; both are only valid after it.
  Measure(t);
  const int textH = t.textHeight;
  // Along: the tab's length in the strip's direction; across: its depth.
  const int across = t.cy ? t.cy : textH + 2 * t.padY;
  // The widest text plus padding becomes the common length of fixed-width tabs when
  // TCM_SETITEMSIZE gave none.
  int widest = 0;
  for (const Item& it : t.items) widest = std::max<int>(widest, it.textWidth + 2 * t.padX);
  const int limit = (vertical ? client.bottom : client.right) - kMargin;
  int pos = kMargin, row = 0;
  for (size_t i = 0; i < t.items.size(); ++i) {
    const int along = fixed ? (t.cx ? t.cx : widest) : t.items[i].textWidth + 2 * t.padX;
    // The test on pos keeps a tab longer than the strip in the row it starts, instead of leaving
    // an empty row before it. With a client width of 200 the limit is 198: tabs of 80 start at 2
    // and 82, and the third, which would end at 242, opens row 1 at 2.
    if (multi && pos > kMargin && pos + along > limit) {
      ++row;
      pos = kMargin;
    }
    t.items[i].row = row;
    t.items[i].start = pos;
    // Only a carrier for the two lengths: the second pass needs the final row count and the
    // selected row before it can give real positions.
    t.items[i].rc = RECT{0, 0, along, across};
    pos += along;
  }
  t.rows = t.items.empty() ? 1 : row + 1;
  // The row of the selected tab lies next to the display area.
  const int selRow = t.sel >= 0 && t.sel < static_cast<int>(t.items.size()) ? t.items[static_cast<size_t>(t.sel)].row
                                                                            : t.rows - 1;
  for (size_t i = 0; i < t.items.size(); ++i) {
    // Rotates the rows so that the selected one gets the greatest depth, rows - 1. With three rows
    // and row 0 selected, rows 0, 1, 2 become 2, 0, 1. Adding twice the row count keeps the left
    // operand of % from going negative.
    const int visual = (t.items[i].row - selRow - 1 + 2 * t.rows) % t.rows;
    // Distance from the control's outer edge to the near side of the row: with tabs 20 deep, the
    // third visual row starts at 2 + 2 * 20 = 42.
    const int depth = kMargin + visual * across;
    RECT& r = t.items[i].rc;
    // Has to be read before r, which refers to the same rectangle, is overwritten.
    const int along = r.right;
    if (vertical) {
      const bool right = (style & TCS_RIGHT) != 0;
      const int x = right ? client.right - depth - across : depth;
      r = RECT{x, t.items[i].start, x + across, t.items[i].start + along};
    } else {
      const bool bottom = (style & TCS_BOTTOM) != 0;
      const int y = bottom ? client.bottom - depth - across : depth;
      r = RECT{t.items[i].start, y, t.items[i].start + along, y + across};
    }
  }
  // Counts the margin and all rows, so three rows of 20 give 62; Adjust and Paint take the display
  // area from this.
  t.header = kMargin + t.rows * across;
}

// The display area of a window rectangle (larger = false) or the reverse.
void Adjust(HWND h, Tab& t, bool larger, RECT* r) {
  // Brings the strip's depth up to date, since items, font or style may have changed since the
  // last paint.
  Layout(h, t);
  const DWORD style = Style(h);
  const int head = t.items.empty() ? 0 : t.header;
  int l = 4, tp = 4, rt = 4, b = 4;
  // TCS_VERTICAL has to be tested first: TCS_RIGHT and TCS_BOTTOM share one bit, and only the
  // vertical style tells which is meant. Paint and Layout branch in the same order.
  if (style & TCS_VERTICAL) {
    if (style & TCS_RIGHT)
      rt = head + 2;
    else
      l = head + 2;
  } else if (style & TCS_BOTTOM) {
    b = head + 2;
  } else {
    tp = head + 2;
  }
  // One sign serves both directions. With a header of 22 on top, {0, 0, 200, 100} shrinks to {4,
  // 24, 196, 96}, and larger turns that back into the first rectangle.
  const int s = larger ? -1 : 1;
  r->left += s * l;
  r->top += s * tp;
  r->right -= s * rt;
  r->bottom -= s * b;
}

// Takes a point in client coordinates and returns the first tab containing it, or -1. It lays out
// first, so the answer fits the current items even if nothing was painted since they changed.
int HitTest(HWND h, Tab& t, POINT p) {
  Layout(h, t);
  for (size_t i = 0; i < t.items.size(); ++i)
    if (zv::bars::Inside(t.items[i].rc, p)) return static_cast<int>(i);
  return -1;
}

// Selects `index` asking the parent first; false when refused or unchanged.
bool Choose(HWND h, Tab& t, int index) {
  // Choosing the tab that is already selected ends here, so the parent gets neither notification
  // for it.
  if (index < 0 || index >= static_cast<int>(t.items.size()) || index == t.sel) return false;
  if (zv::bars::Notify(h, TCN_SELCHANGING, nullptr)) return false;
  // The parent may have changed the items while it was asked.
  Tab* now = Get(h);
  // The pointer is compared before t is used: if the parent destroyed the control, t no longer
  // refers to a live object. The index is checked again because items may have been deleted.
  if (now != &t || index >= static_cast<int>(t.items.size())) return false;
  // Set before TCN_SELCHANGE goes out, so a parent that answers it with TCM_GETCURSEL reads the
  // new tab.
  t.sel = index;
  t.focusItem = index;
  InvalidateRect(h, nullptr, TRUE);
  // Nothing of t is touched after this call, as the parent may destroy the control while handling
  // it.
  zv::bars::Notify(h, TCN_SELCHANGE, nullptr);
  return true;
}

void Paint(HWND h, HDC dc, Tab& t) {
  Layout(h, t);
  const DWORD style = Style(h);
  RECT client{};
  GetClientRect(h, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // The display area is what the strip leaves of the client area; with no items there is no strip
  // and the panel fills the control.
  RECT panel = client;
  if (!t.items.empty()) {
    if (style & TCS_VERTICAL) {
      if (style & TCS_RIGHT)
        panel.right -= t.header;
      else
        panel.left += t.header;
    } else if (style & TCS_BOTTOM) {
      panel.bottom -= t.header;
    } else {
      panel.top += t.header;
    }
  }
  RECT edge = panel;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  HWND parent = GetParent(h);
  // The selected tab last: it stands out over its neighbours and the panel.
  // The order is fixed before the first is drawn: the selection then, and
  // as many tabs as there were then.
  const size_t count = t.items.size();
  const bool haveSel = t.sel >= 0 && t.sel < static_cast<int>(count);
  const size_t selected0 = haveSel ? static_cast<size_t>(t.sel) : count;
  const size_t steps = count;
  for (size_t step = 0; step < steps; ++step) {
    // The unselected tabs in their order, then the selected one.
    size_t i = step;
    // Moves the selected index to the end and closes the gap it leaves. With four tabs and tab 1
    // selected, steps 0 to 3 draw tabs 0, 2, 3, 1.
    if (haveSel) i = step + 1 == steps ? selected0 : (step >= selected0 ? step + 1 : step);
    // An owner's WM_DRAWITEM may have changed the items.
    if (Get(h) != &t || i >= t.items.size()) break;
    const bool selected = static_cast<int>(i) == t.sel;
    RECT r = t.items[i].rc;
    // Two pixels on each side make the selected tab overlap its neighbours and the panel's edge;
    // the fill below then wipes the edge under it, so tab and panel join.
    if (selected) zv::bars::Inflate(&r, 2, 2);
    if (style & TCS_OWNERDRAWFIXED) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_TAB;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      // Both flags can be set together; focus is reported only while the control itself has the
      // keyboard focus.
      dis.itemState = (selected ? ODS_SELECTED : 0u) | (t.focused && static_cast<int>(i) == t.focusItem ? ODS_FOCUS : 0u);
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = static_cast<ULONG_PTR>(t.items[i].param);
      // The parent's code runs here, so t must not be used again until the check at the top of the
      // loop; the continue goes straight there.
      if (parent) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // The side facing the display area is left without an edge: the bottom for a strip on top, and
    // the matching side for the other three placements.
    UINT sides = BF_LEFT | BF_TOP | BF_RIGHT;
    if (style & TCS_VERTICAL)
      sides = (style & TCS_RIGHT) ? (BF_TOP | BF_RIGHT | BF_BOTTOM) : (BF_LEFT | BF_TOP | BF_BOTTOM);
    else if (style & TCS_BOTTOM)
      sides = BF_LEFT | BF_BOTTOM | BF_RIGHT;
    RECT e = r;
    DrawEdge(dc, &e, EDGE_RAISED, sides);
    HGDIOBJ old = SelectObject(dc, zv::look::FontOr(t.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT tr = r;
    DrawLineText(dc, t.items[i].text.c_str(), static_cast<int>(t.items[i].text.size()), tr,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The caller's dc gets its former font back, so the control's font isn't left selected in it.
    SelectObject(dc, old);
    if (t.focused && static_cast<int>(i) == t.focusItem) {
      RECT f = r;
      zv::bars::Inflate(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  }
}

// Fills just the fields named in out->mask. For text the caller supplies the buffer and its size
// in cchTextMax, and CharT picks the narrow or wide copy. A bad index returns FALSE with out
// untouched.
template <class ItemT, class CharT>
BOOL GetItem(Tab& t, int index, ItemT* out) {
  if (!out || index < 0 || index >= static_cast<int>(t.items.size())) return FALSE;
  const Item& it = t.items[static_cast<size_t>(index)];
  if (out->mask & TCIF_TEXT) zv::bars::CopyOut(it.text, reinterpret_cast<CharT*>(out->pszText), out->cchTextMax);
  if (out->mask & TCIF_IMAGE) out->iImage = it.image;
  if (out->mask & TCIF_PARAM) out->lParam = it.param;
  if (out->mask & TCIF_STATE) out->dwState = it.state & out->dwStateMask;
  return TRUE;
}

// Changes only the fields named in the mask, so TCM_SETITEM can alter one property and keep the
// rest. Insert runs it on a fresh Item, whose defaults stand for whatever the mask leaves out.
template <class ItemT>
void SetFields(Item& it, const ItemT& in, bool ansi) {
  // Makes the next Measure take the new text's width; without it the tab would keep the old
  // length.
  if (in.mask & TCIF_TEXT) it.textWidth = -1;
  if (in.mask & TCIF_TEXT)
    it.text = ansi ? zv::bars::FromAnsi(reinterpret_cast<const char*>(in.pszText))
                   : zv::bars::FromWide(reinterpret_cast<const char16_t*>(in.pszText));
  if (in.mask & TCIF_IMAGE) it.image = in.iImage;
  if (in.mask & TCIF_PARAM) it.param = in.lParam;
  // Bits outside dwStateMask survive. With state 5, mask 3 and new value 2 the result is 4 | 2 =
  // 6.
  if (in.mask & TCIF_STATE) it.state = (it.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

template <class ItemT>
LRESULT Insert(HWND h, Tab& t, WPARAM w, const ItemT* in, bool ansi) {
  if (!in) return -1;
  Item it;
  SetFields(it, *in, ansi);
  int index = static_cast<int>(w);
  if (index < 0) return -1;
  // An index past the end appends, and the return value tells the caller where the item really
  // went.
  index = std::min<int>(index, static_cast<int>(t.items.size()));
  t.items.insert(t.items.begin() + index, it);
  // The same tab stays selected although its index grows: inserting at 1 while 1 is selected makes
  // the selection 2.
  if (t.sel >= index) ++t.sel;
  if (t.focusItem >= index) ++t.focusItem;
  // With nothing selected, item 0 becomes selected without a notification. This covers the first
  // insert, and also an insert after the selected tab was deleted.
  if (t.sel < 0) t.sel = t.focusItem = 0;
  InvalidateRect(h, nullptr, TRUE);
  return index;
}

template <class ItemT>
LRESULT Set(HWND h, Tab& t, WPARAM w, const ItemT* in, bool ansi) {
  const int index = static_cast<int>(w);
  if (!in || index < 0 || index >= static_cast<int>(t.items.size())) return FALSE;
  SetFields(t.items[static_cast<size_t>(index)], *in, ansi);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT TabProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  LRESULT life = 0;
  if (ControlDataLife<Tab>(h, m, w, l, &life)) return life;
  Tab* t = Get(h);
  if (!t) return DefWindowProcW(h, m, w, l);
  // Valid only until the parent's code runs; the key handler counts again after its notification.
  const int count = static_cast<int>(t->items.size());
  switch (m) {
    case TCM_GETITEMCOUNT:
      return count;
    case TCM_INSERTITEMW:
      return Insert(h, *t, w, reinterpret_cast<const TCITEMW*>(l), false);
    case TCM_INSERTITEMA:
      return Insert(h, *t, w, reinterpret_cast<const TCITEMA*>(l), true);
    case TCM_SETITEMW:
      return Set(h, *t, w, reinterpret_cast<const TCITEMW*>(l), false);
    case TCM_SETITEMA:
      return Set(h, *t, w, reinterpret_cast<const TCITEMA*>(l), true);
    case TCM_GETITEMW:
      return GetItem<TCITEMW, char16_t>(*t, static_cast<int>(w), reinterpret_cast<TCITEMW*>(l));
    case TCM_GETITEMA:
      return GetItem<TCITEMA, char>(*t, static_cast<int>(w), reinterpret_cast<TCITEMA*>(l));
    case TCM_DELETEITEM: {
      const int index = static_cast<int>(w);
      if (index < 0 || index >= count) return FALSE;
      t->items.erase(t->items.begin() + index);
      // Deleting the selected tab leaves no selection rather than passing it to a neighbour, and
      // the parent isn't told. Later indexes slide down: with tab 3 selected, deleting tab 1 makes
      // it 2.
      if (t->sel == index)
        t->sel = -1;
      else if (t->sel > index)
        --t->sel;
      if (t->focusItem == index)
        t->focusItem = -1;
      else if (t->focusItem > index)
        --t->focusItem;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      t->items.clear();
      t->sel = t->focusItem = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
      return t->sel;
    case TCM_SETCURSEL: {
      const int index = static_cast<int>(w);
      if (index < 0 || index >= count) return -1;
      // The return value is the earlier selection, so -1 can mean either a bad index or that
      // nothing was selected.
      const int old = t->sel;
      t->sel = t->focusItem = index;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return t->focusItem;
    case TCM_SETCURFOCUS: {
      const int index = static_cast<int>(w);
      if (index < 0 || index >= count) return 0;
      // Button-style tabs separate focus from selection, so only the focus moves; otherwise the
      // move is a selection and the parent may refuse it.
      if (Style(h) & TCS_BUTTONS) {
        t->focusItem = index;
        InvalidateRect(h, nullptr, TRUE);
      } else {
        Choose(h, *t, index);
      }
      return 0;
    }
    case TCM_GETITEMRECT: {
      const int index = static_cast<int>(w);
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r || index < 0 || index >= count) return FALSE;
      Layout(h, *t);
      *r = t->items[static_cast<size_t>(index)].rc;
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(l);
      if (!info) return -1;
      const int index = HitTest(h, *t, info->pt);
      info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return index;
    }
    case TCM_ADJUSTRECT:
      if (l) Adjust(h, *t, w != 0, reinterpret_cast<RECT*>(l));
      return 0;
    case TCM_SETITEMSIZE: {
      // The old size is returned as the tabs really had it, which for sizes taken from the text is
      // known only after a layout.
      Layout(h, *t);
      int oldCx = t->cx, oldCy = t->cy;
      if (!t->items.empty()) {
        const RECT& r = t->items[0].rc;
        const bool vertical = (Style(h) & TCS_VERTICAL) != 0;
        oldCx = vertical ? r.bottom - r.top : r.right - r.left;
        oldCy = vertical ? r.right - r.left : r.bottom - r.top;
      }
      // The cast to short keeps the sign, so a negative half becomes 0 below, which means a size
      // taken from the text.
      t->cx = static_cast<short>(LOWORD(l));
      t->cy = static_cast<short>(HIWORD(l));
      if (t->cx < 0) t->cx = 0;
      if (t->cy < 0) t->cy = 0;
      InvalidateRect(h, nullptr, TRUE);
      return MAKELONG(oldCx, oldCy);
    }
    case TCM_SETPADDING:
      t->padX = std::max<int>(0, static_cast<short>(LOWORD(l)));
      t->padY = std::max<int>(0, static_cast<short>(HIWORD(l)));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TCM_GETROWCOUNT:
      Layout(h, *t);
      return t->rows;
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = t->images;
      t->images = reinterpret_cast<HIMAGELIST>(l);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(t->images);
    case WM_SETFONT:
      // The kept widths need no reset here: Measure compares font descriptions on the next layout
      // and notices the change.
      t->font = reinterpret_cast<HFONT>(w);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_STYLECHANGED:
    case WM_SIZE:
      InvalidateRect(h, nullptr, TRUE);
      return DefWindowProcW(h, m, w, l);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focused = m == WM_SETFOCUS;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN: {
      NMTCKEYDOWN kd{};
      kd.wVKey = static_cast<WORD>(w);
      kd.flags = static_cast<UINT>(HIWORD(l));
      zv::bars::Notify(h, TCN_KEYDOWN, &kd.hdr);
      t = Get(h);
      if (!t || t->items.empty()) return 0;
      // Without a focused tab the keys count from tab 0, so the right arrow goes to tab 1. Moves
      // stop at both ends, where Choose finds the index unchanged and sends nothing.
      int to = t->focusItem < 0 ? 0 : t->focusItem;
      const int n = static_cast<int>(t->items.size());
      switch (w) {
        case VK_LEFT:
        case VK_UP:
          to = std::max(0, to - 1);
          break;
        case VK_RIGHT:
        case VK_DOWN:
          to = std::min(n - 1, to + 1);
          break;
        case VK_HOME:
          to = 0;
          break;
        case VK_END:
          to = n - 1;
          break;
        default:
          return 0;
      }
      if (Style(h) & TCS_BUTTONS) {
        t->focusItem = to;
        InvalidateRect(h, nullptr, FALSE);
      } else {
        Choose(h, *t, to);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      const int index = HitTest(h, *t, p);
      if (index < 0) return 0;
      // Recorded before SetFocus, which runs other message handlers and may end the life of t; t
      // is fetched again afterwards, and Choose checks the index against the items then present.
      t->pressed = true;
      if ((Style(h) & TCS_FOCUSONBUTTONDOWN) && !(Style(h) & TCS_FOCUSNEVER)) SetFocus(h);
      t = Get(h);
      if (t) Choose(h, *t, index);
      return 0;
    }
    case WM_LBUTTONUP:
      if (t->pressed) {
        // Cleared before the notification, because t may be gone when it returns.
        t->pressed = false;
        zv::bars::Notify(h, NM_CLICK, nullptr);
      }
      return 0;
    case WM_RBUTTONUP:
      zv::bars::Notify(h, NM_RCLICK, nullptr);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased: Paint fills the whole client area itself, and a separate
      // erase would flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *t); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

// Registered at the library's start, as the other control classes are.
const bool kRegistered = RegisterBarClass(WC_TABCONTROLW, TabProc);

}  // namespace

}  // namespace zv::controls
