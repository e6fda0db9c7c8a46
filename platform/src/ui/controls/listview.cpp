// The ListView class. Items keep their texts (or LPSTR_TEXTCALLBACK, asked
// of the parent through LVN_GETDISPINFO each time unless the parent sets
// LVIF_DI_SETITEM), images, lParams, states and sub-item texts. Views:
// report (a Header child for the columns, one row per item), icon, small
// icon and list (cells on a grid). Vertical scrolling keeps an origin in
// pixels; a report view whose rows do not all fit shows a vertical scroll
// bar (unless LVS_NOSCROLL).
//
// State changes go through LVN_ITEMCHANGING (a non-zero answer refuses)
// and LVN_ITEMCHANGED. Mouse: a press selects (Ctrl toggles, Shift extends
// from the selection mark) and focuses; the release sends NM_CLICK; moving
// four pixels with the button down sends LVN_BEGINDRAG instead; a press on a
// check box toggles it; a second click on the focused, selected item's label
// starts label editing after the double-click time. Keys first go to the
// parent as LVN_KEYDOWN, then arrows, Home, End, Page Up and Down move the
// focus (Shift extends, Ctrl moves the focus alone), space toggles check
// boxes (Ctrl+space the selection) and F2 edits the label.
//
// An owner-drawn report view (LVS_OWNERDRAWFIXED) asks its parent for the
// row height once (WM_MEASUREITEM, again after WM_SETFONT and a style
// change) and leaves each row's drawing to the parent (WM_DRAWITEM with the
// whole row's rectangle, ODA_DRAWENTIRE, the selected and focus states).
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/commctrl_listview.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_scrollbar.h"
#include "ui/controls/controls.h"
#include "ui/controls/item_view.h"
#include "ui/controls/look.h"

namespace zv::controls {

namespace {

// ButtonUp sets this timer after a click on the label of an item that was already focused and
// selected, and WM_TIMER then opens the edit. ButtonDown kills it, so the second press of a double
// click cancels the edit. WM_TIMER kills it too, because a window timer repeats until it is
// killed.
constexpr UINT_PTR kEditTimer = 0x4C56;  // "LV"
// InsertItem answers -1 once the list holds this many items, which keeps indexes and the sums made
// from them within an int.
constexpr int kMaxItems = 100000000;
// The owner-draw control type of a list view.
constexpr UINT kOdtListView = 102;

// One text of an item. While callback is set, text is empty and TextOf asks the parent; an answer
// marked LVIF_DI_SETITEM fills text and clears callback, and later reads stay in the control.
struct Cell {
  std::u16string text;
  bool callback = false;
  // SetItem stores this for sub-items and GetItem hands it back; the item's own image is
  // Item::image, not label.image.
  int image = I_IMAGENONE;
};

// A row with everything that moves along with it in a sort. Selection, focus, overlay and state
// image index are bits of state, so they follow the item without further work, whereas indexes
// kept in ListView (mark, insertMark, editItem and so on) have to be adjusted by hand.
struct Item {
  Cell label;
  int image = 0;
  LPARAM lParam = 0;
  UINT state = 0;
  int indent = 0;
  // Grown on demand by CellOf, so it may be shorter than the number of columns; a sub-item past
  // its end reads as empty text.
  std::vector<Cell> subs;  // sub-items 1..n at [0..n-1]
};

// A column shows the sub-item named by sub, which need not equal the column's position. Columns
// and header items share their positions, and cx must agree with the header: SyncHeaderItem pushes
// it there, and HDN_ITEMCHANGED brings it back when the header's width changes.
struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  std::u16string text;
  int sub = 0;
  int image = 0;
};

// This file indexes s.images by the LVSIL_ values; the assert stops the build if LVSIL_STATE and
// kStateImageList ever part.
static_assert(LVSIL_STATE == kStateImageList);
// A list view's state image 0 shows state index 1.
constexpr StateImageBase kStates = StateImageBase::kFirstIsOne;

// Check boxes (LVS_EX_CHECKBOXES) make their own state images.
struct ListView : ItemView {
  // Indexes into this vector are what the parent sees as item numbers. The parent can insert or
  // delete inside a notification, so references and iterators into it must not be used across one;
  // code here goes back to the index and tests Valid again.
  std::vector<Item> items;
  std::vector<Column> columns;
  HWND header = nullptr;
  // The item whose label is being edited, -1 for none. ListEditHost::Mark sets and clears it, and
  // Shifted moves it when an earlier item is deleted.
  int editItem = -1;
  DWORD ex = 0;
  UINT callbackMask = 0;
  COLORREF textBk = CLR_DEFAULT;
  // InsertItem, Shifted and Sort keep it on the same item. LVM_SETSELECTIONMARK stores its value
  // as given, so users of the mark test it with Valid first.
  int mark = -1;  // selection mark (anchor of Shift selection)
  // How far the content is scrolled down, not below 0. ItemBox subtracts it from each item's y. In
  // a report view with a scroll bar it is held to a multiple of the row height: with 17 pixel
  // rows, an origin of 34 puts row 2 right under the header.
  int originY = 0;
  // Showing or hiding the bar changes the client area, which sends WM_SIZE, which ends in
  // UpdateVScroll again through ListViewProc. The flag cuts that recursion.
  bool scrollGuard = false;  // UpdateVScroll runs once at a time
  // Width of a column in the list view, set by LVM_SETCOLUMNWIDTH; 0 stands for the default that
  // CellSize works out.
  int listColumnWidth = 0;
  SIZE iconSpacing{0, 0};  // LVM_SETICONSPACING (0: the default cell)
  int insertMark = -1;
  bool insertAfter = false;
  int hot = -1;
  COLORREF insertColour = CLR_DEFAULT;
  // The item of the press under way.
  int pressItem = -1;
  // Set when a press lands on an item that is already selected. Deselecting the others waits for
  // ButtonUp, because a drag that starts here must still carry the whole selection.
  bool pressDeferredSelect = false;
  // The owner's row height of an owner-drawn report view (0: not asked).
  int ownerRowH = 0;
};

// The state pointer lives in the window's extra bytes at offset 0. A null means the window has no
// state, and ListViewMessage then leaves the message to DefWindowProcW.
ListView* Get(HWND h) { return reinterpret_cast<ListView*>(GetWindowLongPtrW(h, 0)); }
// Read from the window each time rather than cached, so a parent that changes the style directly
// is seen at once.
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }
// The view is a number inside the style, not a set of flags, and LVS_ICON is 0. Compare the masked
// value with ==; testing a single bit would mix up views.
UINT View(HWND h) { return Style(h) & LVS_TYPEMASK; }
int Count(const ListView& s) { return static_cast<int>(s.items.size()); }
// Whether the control still has this state: a parent may end the control
// inside any notification, its state going with it.
bool Alive(HWND h, const ListView& s) { return Get(h) == &s; }
bool Valid(const ListView& s, int i) { return i >= 0 && i < Count(s); }
// LVS_OWNERDRAWFIXED counts in report view alone; in the other views the items are drawn here as
// usual.
bool OwnerDrawn(HWND h) { return View(h) == LVS_REPORT && (Style(h) & LVS_OWNERDRAWFIXED); }

// --- Notifications -------------------------------------------------------

LRESULT Notify(HWND h, NMHDR* hdr, UINT code) { return NotifyParent(h, hdr, code); }

// Fields a notification does not use stay 0. The result is the parent's answer, which matters for
// two codes: non-zero refuses an LVN_ITEMCHANGING, and non-zero to LVN_DELETEALLITEMS spares the
// per-item LVN_DELETEITEM. The parent may have changed the list or ended the control by the time
// this returns.
LRESULT NotifyListView(HWND h, UINT code, int item, int sub, UINT uNew, UINT uOld, UINT changed, LPARAM lParam,
                       POINT pt = {0, 0}) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uNewState = uNew;
  nm.uOldState = uOld;
  nm.uChanged = changed;
  nm.ptAction = pt;
  nm.lParam = lParam;
  return Notify(h, &nm.hdr, code);
}

// GetKeyState gives a negative value while a key is down, since the high bit of its SHORT is set.
UINT KeyFlags() {
  UINT f = 0;
  if (GetKeyState(VK_CONTROL) < 0) f |= LVKF_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) f |= LVKF_SHIFT;
  if (GetKeyState(VK_MENU) < 0) f |= LVKF_ALT;
  return f;
}

// item may be -1, for a click on empty ground; lParam then stays 0. The state is fetched again
// from the window because earlier notifications may have ended it.
LRESULT NotifyActivate(HWND h, UINT code, int item, int sub, POINT pt) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = pt;
  nm.uKeyFlags = KeyFlags();
  if (ListView* s = Get(h); s && Valid(*s, item)) nm.lParam = s->items[item].lParam;
  return Notify(h, &nm.hdr, code);
}

using ListDispInfo = DispInfo<NMLVDISPINFOW, NMLVDISPINFOA, LVIF_TEXT>;

LRESULT NotifyDispInfo(HWND h, ListView& s, UINT wcode, UINT acode, LVITEMW& item, std::u16string* textOut) {
  return ListDispInfo::Notify(h, s, wcode, acode, item, textOut);
}

// --- Texts and images ------------------------------------------------------

Cell* CellOf(ListView& s, int i, int sub) {
  // Negative sub-item numbers and unknown items give null; an unknown positive sub-item is created
  // instead. The pointer holds until subs or the items next change.
  if (!Valid(s, i) || sub < 0) return nullptr;
  Item& it = s.items[i];
  if (sub == 0) return &it.label;
  // Sub-item n lives at subs[n-1], so the vector needs n entries. Asking for sub-item 3 of an item
  // with one stored text grows subs from 1 to 3 and leaves sub-item 2 as an empty cell.
  if (static_cast<size_t>(sub) > it.subs.size()) it.subs.resize(static_cast<size_t>(sub));
  return &it.subs[static_cast<size_t>(sub - 1)];
}

// The text shown for an item or sub-item, asking the parent for callbacks.
std::u16string TextOf(HWND h, ListView& s, int i, int sub) {
  if (!Valid(s, i) || sub < 0) return {};
  Item& it = s.items[i];
  // Reading does not grow subs, unlike CellOf, so painting a table with many empty cells allocates
  // nothing for them.
  if (sub > 0 && static_cast<size_t>(sub) > it.subs.size()) return {};
  Cell& c = sub == 0 ? it.label : it.subs[static_cast<size_t>(sub - 1)];
  if (!c.callback) return c.text;
  // From the question on, it and c may dangle, since the parent can change the list before it
  // answers. That is why the cell is looked up afresh below, and why callers test Valid before
  // they touch the item again.
  LVITEMW di{};
  di.mask = LVIF_TEXT;
  di.iItem = i;
  di.iSubItem = sub;
  di.lParam = it.lParam;
  const std::u16string got = ListDispInfo::AskText(h, s, LVN_GETDISPINFOW, LVN_GETDISPINFOA, di);
  // The item may be gone if the parent deleted it while answering.
  if (Cell* again = CellOf(s, i, sub); again && (di.mask & LVIF_DI_SETITEM)) {
    again->text = got;
    again->callback = false;
  }
  // The answer is used for this call even when it was not stored; without LVIF_DI_SETITEM the next
  // call asks again.
  return got;
}

// Works as TextOf does, for the item's own image: a stored number is returned at once,
// I_IMAGECALLBACK asks the parent, and LVIF_DI_SETITEM keeps the answer. The caller must test
// Valid again afterwards.
int ImageOf(HWND h, ListView& s, int i) {
  if (!Valid(s, i)) return I_IMAGENONE;
  if (s.items[i].image != I_IMAGECALLBACK) return s.items[i].image;
  LVITEMW di{};
  di.mask = LVIF_IMAGE;
  di.iItem = i;
  di.lParam = s.items[i].lParam;
  NotifyDispInfo(h, s, LVN_GETDISPINFOW, LVN_GETDISPINFOA, di, nullptr);
  if (Valid(s, i) && (di.mask & LVIF_DI_SETITEM)) s.items[i].image = di.iImage;
  return di.iImage;
}

// Each path returns a value, so callers dereference the result without a test. wide tells the real
// encoding of p: the ANSI messages pass their 8-bit string through the LPWSTR field of a wide
// record, and the cast here undoes that.
std::optional<std::u16string> TextIn(LPWSTR p, bool wide, bool* callback) {
  *callback = false;
  if (!p) return std::u16string();
  // The callback marker is a special pointer value, not an address, and must be recognised before
  // anything reads through p. The ANSI marker has the same value, so one comparison serves both
  // encodings.
  if (p == LPSTR_TEXTCALLBACKW) {
    *callback = true;
    return std::u16string();
  }
  return wide ? zv::U16(reinterpret_cast<const char16_t*>(p)) : FromAnsi(reinterpret_cast<const char*>(p));
}

// --- Geometry ---------------------------------------------------------------

struct Metrics {
  int rowH = 17;
  int textH = 13;
  SIZE small{0, 0};
  SIZE large{0, 0};
  SIZE state{0, 0};
  int headerH = 0;
  RECT client{};
};

// Takes all sizes fresh, as font, images, style and client area can change between messages; don't
// keep a Metrics across one. A row fits the tallest of text, small image and state image: with 13
// pixel text, 16 pixel images and no state images that is max(16, 17, 1) = 17.
Metrics Measure(HWND h, const ListView& s) {
  Metrics m;
  m.textH = TextHeight(h, s);
  m.small = ImageSize(s.images[LVSIL_SMALL]);
  m.large = ImageSize(s.images[LVSIL_NORMAL]);
  m.state = ImageSize(StateImages(s));
  m.rowH = std::max({m.textH + 3, static_cast<int>(m.small.cy) + 1, static_cast<int>(m.state.cy) + 1});
  // The owner's height replaces the computed one only while the view is still owner-drawn;
  // ownerRowH is 0 until the parent has been asked.
  if (s.ownerRowH > 0 && OwnerDrawn(h)) m.rowH = s.ownerRowH;
  GetClientRect(h, &m.client);
  // A hidden header takes no room: with LVS_NOCOLUMNHEADER the rows start at the top of the client
  // area. IsWindowVisible looks at the parent windows as well as the header itself.
  if (s.header && View(h) == LVS_REPORT && IsWindowVisible(s.header)) {
    RECT hr{};
    GetWindowRect(s.header, &hr);
    m.headerH = hr.bottom - hr.top;
  }
  return m;
}

// The left edge of a column is the sum of the widths before it. col may equal the number of
// columns and then gives the right edge of the last one: for widths 100, 60 and 40, column 2
// starts at 160 and column 3 gives 200, which is what RowWidth uses.
int ColumnLeft(const ListView& s, int col) {
  int x = 0;
  for (int k = 0; k < col && k < static_cast<int>(s.columns.size()); ++k) x += s.columns[k].cx;
  return x;
}
int RowWidth(const ListView& s) { return ColumnLeft(s, static_cast<int>(s.columns.size())); }

// Grid cells of the icon, small-icon and list views.
SIZE CellSize(HWND h, const ListView& s, const Metrics& m) {
  switch (View(h)) {
    case LVS_ICON: {
      // The default cell holds the image, two lines of text and some air. A 32 by 32 image with 13
      // pixel text gives max(76, 52) = 76 wide and 32 + 26 + 10 = 68 high. LVM_SETICONSPACING
      // overrides width and height independently.
      const SIZE def{std::max(76, static_cast<int>(m.large.cx) + 20), m.large.cy + 2 * m.textH + 10};
      return SIZE{s.iconSpacing.cx > 0 ? s.iconSpacing.cx : def.cx, s.iconSpacing.cy > 0 ? s.iconSpacing.cy : def.cy};
    }
    case LVS_LIST:
      return SIZE{s.listColumnWidth > 0 ? s.listColumnWidth : m.state.cx + m.small.cx + 100, m.rowH};
    default: return SIZE{m.state.cx + m.small.cx + 104, m.rowH};
  }
}

// The item's cell in client coordinates (report: its row).
RECT ItemBox(HWND h, const ListView& s, const Metrics& m, int i) {
  if (View(h) == LVS_REPORT) {
    // With a 20 pixel header, 17 pixel rows and an origin of 34, item 3 starts at 20 + 51 - 34 =
    // 37. An item scrolled away gets a box above the header or below the client area, which
    // callers use to tell that it is out of view.
    const int y = m.headerH + i * m.rowH - s.originY;
    return RECT{0, y, RowWidth(s), y + m.rowH};
  }
  const SIZE cell = CellSize(h, s, m);
  const int width = std::max(1, static_cast<int>(m.client.right));
  const int height = std::max(1, static_cast<int>(m.client.bottom));
  int col, row;
  if (View(h) == LVS_LIST) {
    // The list view fills columns from top to bottom. A client 100 pixels high with 17 pixel rows
    // takes 5 items per column, so item 7 lands in column 1, row 2. At least one per column is
    // assumed, or a very low window would divide by zero.
    const int perCol = std::max(1, height / static_cast<int>(cell.cy));
    col = i / perCol;
    row = i % perCol;
  } else {
    // The icon views fill rows from left to right: 300 pixels with 76 pixel cells take 3 items, so
    // item 7 lands in column 1, row 2. PerRow repeats this arithmetic for the arrow keys, and the
    // two must stay alike.
    const int perRow = std::max(1, width / static_cast<int>(cell.cx));
    col = i % perRow;
    row = i / perRow;
  }
  const int x = col * cell.cx, y = row * cell.cy - s.originY;
  return RECT{x, y, x + cell.cx, y + cell.cy};
}

// The rectangles of one item in client coordinates, shared by painting, hit tests, label editing,
// drag images and LVM_GETITEMRECT, so that what is drawn and what is clicked agree. bounds is the
// whole row in a report view, the cell in an icon view, and ends at the label in the other two.
struct Parts {
  RECT state{};  // empty when no state image
  RECT icon{};
  RECT label{};
  RECT bounds{};
};

// i must be valid on entry. Outside the report view, measureLabel needs the text and so may ask
// the parent for it, after which the item may be gone; callers test Valid again. With false the
// parent is not asked and the label takes the full width available.
Parts PartsOf(HWND h, ListView& s, const Metrics& m, int i, bool measureLabel = true) {
  Parts p;
  const RECT box = ItemBox(h, s, m, i);
  p.bounds = box;
  const UINT view = View(h);
  const bool hasState = StateImages(s) && (s.items[i].state & LVIS_STATEIMAGEMASK);
  if (view == LVS_ICON) {
    const int cx = (box.left + box.right) / 2;
    p.icon = RECT{cx - m.large.cx / 2, box.top + 2, cx - m.large.cx / 2 + m.large.cx, box.top + 2 + m.large.cy};
    if (hasState)
      p.state = RECT{p.icon.left - m.state.cx, p.icon.bottom - m.state.cy, p.icon.left, p.icon.bottom};
    int w = measureLabel ? TextWidth(h, s, TextOf(h, s, i, 0)) + 4 : box.right - box.left;
    // A label wider than its cell wraps onto a second line, as icon views
    // show them.
    const bool wraps = w > box.right - box.left;
    w = std::min(w, static_cast<int>(box.right - box.left));
    // One line is textH + 2 high and two lines are 2 * textH + 2. PaintItem tells by this height
    // whether to wrap. In a 76 pixel cell a 100 pixel label is cut to 76 and gets the second line.
    p.label = RECT{cx - w / 2, p.icon.bottom + 2, cx - w / 2 + w, p.icon.bottom + 4 + m.textH * (wraps ? 2 : 1)};
    return p;
  }
  int x = box.left + 2;
  // Indent is counted in small image widths; without small images each step is still one pixel.
  if (view == LVS_REPORT) x += s.items[i].indent * std::max(static_cast<int>(m.small.cx), 1);
  // In a report view each row keeps room for a state image as soon as the list has any, so labels
  // line up down the column. A row without a state index gets the room but an empty rectangle, and
  // clicks there do not count as a check box.
  if (hasState || (view == LVS_REPORT && StateImages(s))) {
    p.state = RECT{x, box.top + (m.rowH - m.state.cy) / 2, x + m.state.cx, box.top + (m.rowH - m.state.cy) / 2 + m.state.cy};
    x += m.state.cx;
    if (!hasState) p.state = RECT{};
  }
  p.icon = RECT{x, box.top, x + m.small.cx, box.bottom};
  x += m.small.cx;
  // In a report view the label ends with column 0; elsewhere it ends with its text or its cell,
  // whichever comes first.
  int right = view == LVS_REPORT ? (s.columns.empty() ? box.right : box.left + s.columns[0].cx) : box.right;
  if (view != LVS_REPORT && measureLabel) right = std::min(static_cast<int>(right), x + TextWidth(h, s, TextOf(h, s, i, 0)) + 6);
  // A column narrower than its images would put the right edge left of x; the max makes the label
  // empty instead of inside out.
  p.label = RECT{x, box.top, std::max(x, right), box.bottom};
  if (view != LVS_REPORT) p.bounds.right = p.label.right;
  return p;
}

// --- State changes --------------------------------------------------------

// Changes the state bits of mask; false when refused or nothing changed.
bool SetState(HWND h, ListView& s, int i, UINT state, UINT mask) {
  if (!Valid(s, i)) return false;
  const UINT old = s.items[i].state;
  // Bits outside mask keep their old value. With focused and selected set (3), mask LVIS_SELECTED
  // (2) and state 0, next is 1: still focused, no longer selected.
  const UINT next = (old & ~mask) | (state & mask);
  // Setting what is already set sends nothing, so the range and selection helpers can call this
  // for each item without flooding the parent.
  if (next == old) return false;
  // Copied now because both notifications need it and the item may vanish in the first one.
  const LPARAM lp = s.items[i].lParam;
  if (NotifyListView(h, LVN_ITEMCHANGING, i, 0, next, old, LVIF_STATE, lp)) return false;
  // The order matters: Alive compares addresses only and may be asked about a state that is gone,
  // while Valid reads from it.
  if (!Alive(h, s) || !Valid(s, i)) return false;
  s.items[i].state = next;
  // Done before LVN_ITEMCHANGED, since the control may not outlive that notification. Callers
  // likewise must ask Alive before they use s again, even when this returned true.
  InvalidateRect(h, nullptr, TRUE);
  NotifyListView(h, LVN_ITEMCHANGED, i, 0, next, old, LVIF_STATE, lp);
  return true;
}

// The focus is a state bit of the items rather than an index of its own, so finding it walks the
// list and takes the first item that has it.
int FocusedItem(const ListView& s) {
  for (int i = 0; i < Count(s); ++i)
    if (s.items[i].state & LVIS_FOCUSED) return i;
  return -1;
}

// These change states one by one, each with its notifications; after each
// the control may be gone, and they stop.
void SetFocusItem(HWND h, ListView& s, int i) {
  // i may be -1, which just takes the focus away. The old item loses its focus before the new one
  // gets it, so the parent hears of the changes in that order.
  const int old = FocusedItem(s);
  if (old == i) return;
  if (old >= 0) SetState(h, s, old, 0, LVIS_FOCUSED);
  if (!Alive(h, s)) return;
  if (i >= 0) SetState(h, s, i, LVIS_FOCUSED, LVIS_FOCUSED);
}

// keep -1 deselects everything. The count is read again in each round, as the parent may delete
// items in a notification.
void DeselectAllBut(HWND h, ListView& s, int keep) {
  for (int i = 0; i < Count(s); ++i) {
    if (i != keep && (s.items[i].state & LVIS_SELECTED)) SetState(h, s, i, 0, LVIS_SELECTED);
    if (!Alive(h, s)) return;
  }
}

// Selects i alone and focuses it.
void SelectOnly(HWND h, ListView& s, int i) {
  // The others are deselected first, so a single-selection parent is told of the loss before the
  // gain. The mark is set last, making i the anchor for a later Shift selection.
  DeselectAllBut(h, s, i);
  if (!Alive(h, s)) return;
  const int old = FocusedItem(s);
  if (old >= 0 && old != i) SetState(h, s, old, 0, LVIS_FOCUSED);
  if (!Alive(h, s)) return;
  // Selection and focus change in one step, so the parent gets one LVN_ITEMCHANGING and one
  // LVN_ITEMCHANGED for i, not two of each, and can refuse both together.
  SetState(h, s, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (!Alive(h, s)) return;
  s.mark = i;
}

// The ends may come in either order: from the mark at 5 to item 2 selects 2 to 5. keepOthers
// leaves items outside the range as they are, for Ctrl with Shift; otherwise they are deselected.
// Items that already have the right state cause no notification.
void SelectRange(HWND h, ListView& s, int from, int to, bool keepOthers) {
  const int lo = std::min(from, to), hi = std::max(from, to);
  for (int i = 0; i < Count(s); ++i) {
    const bool in = i >= lo && i <= hi;
    if (in)
      SetState(h, s, i, LVIS_SELECTED, LVIS_SELECTED);
    else if (!keepOthers && (s.items[i].state & LVIS_SELECTED))
      SetState(h, s, i, 0, LVIS_SELECTED);
    if (!Alive(h, s)) return;
  }
}

bool Checkable(const ListView& s) { return (s.ex & LVS_EX_CHECKBOXES) != 0; }

// A check is the state image index in the item's state, so it goes through SetState like any state
// change: the parent can refuse it, and learns of it through LVN_ITEMCHANGED.
void ToggleCheck(HWND h, ListView& s, int i) {
  if (!Valid(s, i)) return;
  SetState(h, s, i, ToggledCheck(s.items[i].state), LVIS_STATEIMAGEMASK);
}

// --- Scrolling ------------------------------------------------------------

void EnsureVisible(HWND h, ListView& s, int i, bool partialOk) {
  if (!Valid(s, i)) return;
  const Metrics m = Measure(h, s);
  const RECT box = ItemBox(h, s, m, i);
  const int top = View(h) == LVS_REPORT ? m.headerH : 0;
  const int bottom = m.client.bottom;
  int shift = 0;
  // An item above the view comes down to its top. One below comes up just far enough, but not past
  // its own top: in a view from 0 to 100, an item from 90 to 130 shifts by 30, and one from 90 to
  // 250 by 90, not 150. partialOk leaves an item alone when its top already shows.
  if (box.top < top)
    shift = box.top - top;
  else if (box.bottom > bottom && !(partialOk && box.top < bottom))
    shift = std::min(box.bottom - bottom, box.top - top);
  if (View(h) == LVS_LIST) shift = 0;  // columns scroll sideways; all fit here
  if (shift) {
    s.originY = std::max(0, s.originY + shift);
    // A report view rests on whole rows. Rounding up matters when scrolling down: with 17 pixel
    // rows an origin of 20 becomes 34, where rounding down to 17 would leave the wanted row cut
    // off. When scrolling up the origin is already a multiple.
    if (View(h) == LVS_REPORT) s.originY = (s.originY + m.rowH - 1) / m.rowH * m.rowH;
    InvalidateRect(h, nullptr, TRUE);
  }
}

// Rows of a report view that fit below its header.
int RowsShown(const Metrics& m) { return std::max(1, (m.client.bottom - m.headerH) / std::max(1, m.rowH)); }

// A report view shows its vertical scroll bar while its rows do not all
// fit (whole rows), hides it when they do, and keeps the origin within the
// rows.
void UpdateVScroll(HWND h, ListView& s) {
  if (s.scrollGuard) return;
  const bool report = View(h) == LVS_REPORT && !(Style(h) & LVS_NOSCROLL);
  const bool had = (Style(h) & WS_VSCROLL) != 0;
  // A view that has no bar and needs none is left alone. One that still shows a bar from its time
  // as a report view goes on, so that the bar is removed.
  if (!report && !had) return;
  s.scrollGuard = true;
  Metrics m = Measure(h, s);
  bool need = report && Count(s) > RowsShown(m);
  // The bar changes the client area, so sizes and need are taken again after it was switched.
  if (need != had) {
    ShowScrollBar(h, SB_VERT, need ? TRUE : FALSE);
    m = Measure(h, s);
    if (report) need = Count(s) > RowsShown(m);
  }
  const int rows = RowsShown(m);
  // After deletions the origin may lie past the end: with 30 rows, 10 shown and the top at row 25,
  // lastTop is 20 and the top moves back to 20. When all rows fit, the top is 0.
  const int lastTop = std::max(0, Count(s) - rows);
  const int top = std::clamp(s.originY / std::max(1, m.rowH), 0, need ? lastTop : 0);
  if (report && top * m.rowH != s.originY) {
    s.originY = top * m.rowH;
    InvalidateRect(h, nullptr, TRUE);
  }
  if (need) {
    // A scroll bar stops at its maximum less the page plus one. For 30 rows with 10 shown that is
    // 29 - 10 + 1 = 20, the same as lastTop, so the thumb reaches its end exactly with the last
    // row.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, Count(s) - 1, static_cast<UINT>(rows), top, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  s.scrollGuard = false;
}

// WM_VSCROLL of a report view: whole rows.
void ScrollRows(HWND h, ListView& s, int code, int thumb) {
  // Moves the origin only; ListViewProc calls UpdateVScroll after WM_VSCROLL, and that moves the
  // thumb.
  if (View(h) != LVS_REPORT) return;
  const Metrics m = Measure(h, s);
  const int rows = RowsShown(m);
  int top = s.originY / std::max(1, m.rowH);
  switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= rows; break;
    case SB_PAGEDOWN: top += rows; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: top = thumb; break;
    case SB_TOP: top = 0; break;
    // Past the end on purpose, as the clamp below turns it into the last possible top row.
    case SB_BOTTOM: top = Count(s); break;
    default: return;
  }
  top = std::clamp(top, 0, std::max(0, Count(s) - rows));
  if (top * m.rowH == s.originY) return;
  s.originY = top * m.rowH;
  InvalidateRect(h, nullptr, TRUE);
}

// --- Hit tests ------------------------------------------------------------

int HitTest(HWND h, ListView& s, LVHITTESTINFO& ht, bool sub) {
  // Fills ht and returns the item, or -1. With sub set, a hit in any column counts and iSubItem is
  // filled; ButtonDown and ButtonUp ask this way, so a click in a later column still finds its
  // row.
  const Metrics m = Measure(h, s);
  ht.flags = 0;
  ht.iItem = -1;
  ht.iSubItem = 0;
  const POINT p = ht.pt;
  // A point outside can get two flags at once, such as above and to the left. Any of them ends the
  // test without an item.
  if (p.y < 0) ht.flags |= LVHT_ABOVE;
  if (p.y >= m.client.bottom) ht.flags |= LVHT_BELOW;
  if (p.x < 0) ht.flags |= LVHT_TOLEFT;
  if (p.x >= m.client.right) ht.flags |= LVHT_TORIGHT;
  if (ht.flags) return -1;
  if (View(h) == LVS_REPORT) {
    if (p.y < m.headerH) {
      ht.flags = LVHT_NOWHERE;
      return -1;
    }
    // The reverse of ItemBox. With a 20 pixel header, 17 pixel rows and an origin of 34, y = 60
    // gives (60 - 20 + 34) / 17 = 4. y is at or below the header here, so the division does not
    // see a negative number.
    const int i = (p.y - m.headerH + s.originY) / m.rowH;
    if (!Valid(s, i) || p.x >= RowWidth(s)) {
      ht.flags = LVHT_NOWHERE;
      return -1;
    }
    int col = 0;
    // A column of width 0 cannot match, as its left and right edges are the same.
    for (int k = 0; k < static_cast<int>(s.columns.size()); ++k)
      if (p.x >= ColumnLeft(s, k) && p.x < ColumnLeft(s, k + 1)) col = k;
    const Parts parts = PartsOf(h, s, m, i, false);
    if (col == 0 || s.columns.empty()) {
      if (In(parts.state, p))
        ht.flags = LVHT_ONITEMSTATEICON;
      else if (In(parts.icon, p))
        ht.flags = LVHT_ONITEMICON;
      else if (p.x >= parts.label.left)
        ht.flags = LVHT_ONITEMLABEL;
      else
        ht.flags = (s.ex & LVS_EX_FULLROWSELECT) ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
    } else {
      // Without full-row selection, later columns belong to the item only for a sub-item test; a
      // plain LVM_HITTEST there finds nothing.
      ht.flags = (sub || (s.ex & LVS_EX_FULLROWSELECT)) ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
    }
    if (ht.flags == LVHT_NOWHERE) return -1;
    ht.iItem = i;
    // Reports the sub-item the column shows, not the column's position; the two differ when
    // LVCF_SUBITEM was used.
    ht.iSubItem = sub ? s.columns.empty() ? 0 : s.columns[col].sub : 0;
    return i;
  }
  // In the other views a point must lie on the state image, icon or label. Empty ground inside a
  // cell is no hit, so a press there clears the selection.
  for (int i = 0; i < Count(s); ++i) {
    const RECT box = ItemBox(h, s, m, i);
    if (!In(box, p)) continue;
    const Parts parts = PartsOf(h, s, m, i);
    if (!Valid(s, i)) break;  // the parent changed the list while asked for the text
    if (In(parts.state, p))
      ht.flags = LVHT_ONITEMSTATEICON;
    else if (In(parts.icon, p))
      ht.flags = LVHT_ONITEMICON;
    else if (In(parts.label, p))
      ht.flags = LVHT_ONITEMLABEL;
    else
      continue;
    ht.iItem = i;
    return i;
  }
  ht.flags = LVHT_NOWHERE;
  return -1;
}

// --- Painting ---------------------------------------------------------------

LRESULT CustomDraw(HWND h, NMLVCUSTOMDRAW& cd, DWORD stage, HDC dc, RECT rc, int item, int sub, UINT itemState,
                   LPARAM lp) {
  // The control as a whole is passed as item -1 and reported as 0, since the field is unsigned;
  // the stage tells the two apart. Colours in cd are set by the caller beforehand and read back
  // after, which is how the parent changes them.
  FillCustomDraw(cd.nmcd, stage, dc, rc, static_cast<DWORD_PTR>(item < 0 ? 0 : item), itemState, lp);
  cd.iSubItem = sub;
  return Notify(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
}

// A cell's text on one line; a text wider than its cell ends in "...".
void DrawText1(HDC dc, const std::u16string& t, RECT r, int fmt) {
  // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter. Left is the
  // default when neither other alignment matches.
  UINT f = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) f |= DT_RIGHT;
  if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) f |= DT_CENTER;
  if (r.right > r.left) DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, f);
}

// The owner's row height of an owner-drawn report view: what the parent
// answers to WM_MEASUREITEM, starting from the text's row height.
void AskRowHeight(HWND h, ListView& s) {
  // Cleared first, so the sizes come from the text while the parent is being asked, and stay so
  // when the view is not owner-drawn.
  s.ownerRowH = 0;
  if (!OwnerDrawn(h)) return;
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = kOdtListView;
  mis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
  mis.itemHeight = static_cast<UINT>(TextHeight(h, s) + 3);
  RECT rc{};
  GetClientRect(h, &rc);
  mis.itemWidth = static_cast<UINT>(rc.right);
  const UINT asked = mis.itemHeight;
  if (HWND parent = GetParent(h)) SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  if (Get(h) != &s) return;
  // A zero answer falls back to the height that was offered. The lower bound keeps later divisions
  // by the row height valid: an answer of 0 with 13 pixel text gives 16, and 400 becomes 255.
  s.ownerRowH = std::clamp(static_cast<int>(mis.itemHeight > 0 ? mis.itemHeight : asked), 1, 255);
}

// An owner-drawn row: the parent draws it whole.
void OwnerDrawItem(HWND h, ListView& s, const Metrics& m, HDC dc, int i) {
  // This reference is read only before WM_DRAWITEM goes out; the parent may change the list while
  // it draws.
  const Item& it = s.items[i];
  DRAWITEMSTRUCT dis{};
  dis.CtlType = kOdtListView;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
  dis.itemID = static_cast<UINT>(i);
  dis.itemAction = ODA_DRAWENTIRE;
  // The selected state is passed on even without the keyboard focus, while the focus state is
  // given only when the control has it. How an unfocused selection looks is up to the parent.
  dis.itemState = ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0u) |
                  ((it.state & LVIS_FOCUSED) && s.focused ? ODS_FOCUS : 0u) |
                  (IsWindowEnabled(h) ? 0u : ODS_DISABLED);
  dis.hwndItem = h;
  dis.hDC = dc;
  dis.rcItem = ItemBox(h, s, m, i);
  dis.itemData = static_cast<ULONG_PTR>(it.lParam);
  if (HWND parent = GetParent(h)) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Draws one item in a fixed order: item prepaint, column 0 with images and label, the other
// columns, the focus rectangle, item postpaint. itemFlags is the parent's answer to CDDS_PREPAINT.
// Each question to the parent can change the list, so Valid is tested after each before the item
// is used again. Paint has selected the font and restores it, so returning early is fine.
void PaintItem(HWND h, ListView& s, const Metrics& m, HDC dc, int i, DWORD itemFlags, NMLVCUSTOMDRAW& cd) {
  if (OwnerDrawn(h)) {
    OwnerDrawItem(h, s, m, dc, i);
    return;
  }
  const Parts p = PartsOf(h, s, m, i);
  const UINT view = View(h);
  // Copies: the parent's answers below may change the list.
  const struct {
    UINT state;
    LPARAM lParam;
  } it{s.items[i].state, s.items[i].lParam};
  // Without the keyboard focus a selection is drawn only with LVS_SHOWSELALWAYS, and then in the
  // button colours instead of the highlight.
  const bool selected = (it.state & LVIS_SELECTED) && (s.focused || (Style(h) & LVS_SHOWSELALWAYS));
  const bool full = view == LVS_REPORT && (s.ex & LVS_EX_FULLROWSELECT);
  COLORREF fg = selected ? GetSysColor(s.focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT) : Colour(s.text, COLOR_WINDOWTEXT);
  COLORREF bgc = selected ? GetSysColor(s.focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : Colour(s.textBk, COLOR_WINDOW);
  cd.clrText = fg;
  cd.clrTextBk = bgc;
  UINT cdis = 0;
  // The parent is told the item's real selection, even when it is not drawn as selected.
  if (it.state & LVIS_SELECTED) cdis |= CDIS_SELECTED;
  if ((it.state & LVIS_FOCUSED) && s.focused) cdis |= CDIS_FOCUS;
  LRESULT r = CDRF_DODEFAULT;
  if (itemFlags & CDRF_NOTIFYITEMDRAW) {
    r = CustomDraw(h, cd, CDDS_ITEMPREPAINT, dc, p.bounds, i, 0, cdis, it.lParam);
    if (r & CDRF_SKIPDEFAULT) return;
    if (!Valid(s, i)) return;
    // The parent may have replaced the colours in cd; these now hold for the label and, with
    // full-row selection, as the starting colours of the row.
    fg = cd.clrText;
    bgc = cd.clrTextBk;
  }
  // The item's answer asks for each sub-item (column 0 too) in report view;
  // a sub-item answered CDRF_SKIPDEFAULT is the parent's to draw.
  const bool notifySub = view == LVS_REPORT && (r & CDRF_NOTIFYSUBITEMDRAW);
  // Offers the cell's colours to the parent and takes back its changes. On CDRF_SKIPDEFAULT the
  // caller's colours stay as they were, since nothing is drawn here with them.
  auto subPrePaint = [&](int col, RECT cell, COLORREF* text, COLORREF* back) {
    cd.clrText = *text;
    cd.clrTextBk = *back;
    const LRESULT rs = CustomDraw(h, cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM, dc, cell, i,
                                  s.columns.empty() ? 0 : s.columns[col].sub, cdis, it.lParam);
    if (!(rs & CDRF_SKIPDEFAULT)) {
      *text = cd.clrText;
      *back = cd.clrTextBk;
    }
    return rs;
  };
  // Sent also for a cell the parent drew itself, provided its prepaint answer asked for it.
  auto subPostPaint = [&](int col, RECT cell, LRESULT rs) {
    if (rs & CDRF_NOTIFYPOSTPAINT)
      CustomDraw(h, cd, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM, dc, cell, i, s.columns.empty() ? 0 : s.columns[col].sub,
                 cdis, it.lParam);
  };
  const RECT cell0{p.bounds.left, p.bounds.top, s.columns.empty() ? p.bounds.right : p.bounds.left + s.columns[0].cx,
                   p.bounds.bottom};
  LRESULT r0 = CDRF_DODEFAULT;
  if (notifySub) {
    r0 = subPrePaint(0, cell0, &fg, &bgc);
    if (!Valid(s, i)) return;
  }
  // The area of selection and focus: the label, or from the label to the end of the row with
  // full-row selection, so state image and icon keep the plain background. The last pixel row is
  // left free when grid lines are drawn there.
  RECT sel = p.label;
  if (full) sel = RECT{p.label.left, p.bounds.top, p.bounds.right, p.bounds.bottom};
  if (view == LVS_REPORT && (s.ex & LVS_EX_GRIDLINES)) sel.bottom -= 1;
  std::u16string label;
  if (!(r0 & CDRF_SKIPDEFAULT)) {
    HIMAGELIST icons = view == LVS_ICON ? s.images[LVSIL_NORMAL] : s.images[LVSIL_SMALL];
    HIMAGELIST states = StateImages(s);
    const int image = ImageOf(h, s, i);
    if (!Valid(s, i)) return;
    const UINT overlay = it.state & LVIS_OVERLAYMASK;
    DrawStateImage(dc, states, it.state, p.state.left, p.state.top, kStates);
    if (icons && image >= 0) {
      const SIZE is = ImageSize(icons);
      // Row views centre the icon in the row height; the icon view puts it at the top, above its
      // label.
      const int y = view == LVS_ICON ? p.icon.top : p.icon.top + (p.icon.bottom - p.icon.top - is.cy) / 2;
      ImageList_Draw(icons, image, dc, p.icon.left, y,
                     ILD_TRANSPARENT | overlay | (selected && s.focused ? ILD_BLEND50 : 0u));
    }
    // The label (column 0), or the whole row with full-row selection.
    label = TextOf(h, s, i, 0);
    if (!Valid(s, i)) return;
    // The background is filled only where it differs from what Paint laid down already, so an
    // ordinary item draws just its text. Without full-row selection the fill ends 4 pixels after
    // the text and not at the column's edge.
    if (selected || bgc != Colour(s.bk, COLOR_WINDOW)) {
      RECT fillR = sel;
      if (!full && view == LVS_REPORT)
        fillR.right = std::min(static_cast<int>(sel.right), static_cast<int>(sel.left) + TextWidth(h, s, label) + 4);
      FillSolid(dc, fillR, bgc);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fg);
    RECT tr{p.label.left + 2, p.label.top, p.label.right - 2, p.label.bottom};
    // Two-line labels are told by their height from PartsOf: with 13 pixel text one line is 15
    // high and two are 28, and the test is for more than 15. The last branch strips the
    // justification bits, so column 0 of a report view is left-aligned whatever its format says.
    if (view == LVS_ICON && tr.bottom - tr.top > m.textH + 2 && tr.right > tr.left)
      DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &tr,
                DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
    else if (view == LVS_ICON)
      DrawText1(dc, label, tr, LVCFMT_CENTER);
    else
      DrawText1(dc, label, tr, s.columns.empty() ? LVCFMT_LEFT : s.columns[0].fmt & ~LVCFMT_JUSTIFYMASK);
  }
  if (notifySub) subPostPaint(0, cell0, r0);
  if (view == LVS_REPORT) {
    for (int col = 1; col < static_cast<int>(s.columns.size()) && Valid(s, i); ++col) {
      const int left = ColumnLeft(s, col);
      const RECT cell{left, p.bounds.top, left + s.columns[col].cx, p.bounds.bottom};
      // With full-row selection a cell starts from column 0's colours, including what the parent
      // answered for it; otherwise from the control's own. They are set anew for each column, so
      // the parent's answer for one later cell does not leak into the next.
      COLORREF cfg = full ? fg : Colour(s.text, COLOR_WINDOWTEXT);
      COLORREF cbg = full ? bgc : Colour(s.textBk, COLOR_WINDOW);
      LRESULT rs = CDRF_DODEFAULT;
      if (notifySub) {
        rs = subPrePaint(col, cell, &cfg, &cbg);
        if (!Valid(s, i)) return;
      }
      if (!(rs & CDRF_SKIPDEFAULT)) {
        if (!full && cbg != Colour(s.textBk, COLOR_WINDOW)) FillSolid(dc, cell, cbg);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, cfg);
        // Looked up by the column's sub-item number, which lets the columns show sub-items in any
        // order.
        const std::u16string t = TextOf(h, s, i, s.columns[col].sub);
        if (!Valid(s, i)) return;
        // Six pixels on each side keep texts of neighbouring columns apart; SetColumnWidth adds
        // the matching 12 when it fits a column to its text.
        DrawText1(dc, t, RECT{cell.left + 6, cell.top, cell.right - 6, cell.bottom}, s.columns[col].fmt);
      }
      if (notifySub) subPostPaint(col, cell, rs);
    }
    if (!Valid(s, i)) return;
  }
  if ((it.state & LVIS_FOCUSED) && s.focused && !(r0 & CDRF_SKIPDEFAULT)) {
    RECT f = sel;
    if (!full && view == LVS_REPORT)
      f.right = std::min(static_cast<int>(sel.right), static_cast<int>(sel.left) + TextWidth(h, s, label) + 4);
    DrawItemFocus(dc, f);
  }
  if (r & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, cd, CDDS_ITEMPOSTPAINT, dc, p.bounds, i, 0, cdis, it.lParam);
}

// Fills the background, offers the whole control to the parent, then draws items, grid lines and
// insert mark on top of each other in that order.
void Paint(HWND h, HDC dc, ListView& s) {
  const Metrics m = Measure(h, s);
  FillSolid(dc, m.client, Colour(s.bk, COLOR_WINDOW));
  NMLVCUSTOMDRAW cd{};
  const LRESULT pre = CustomDraw(h, cd, CDDS_PREPAINT, dc, m.client, -1, 0, 0, 0);
  // Returns before the font is selected, so there is nothing to restore on this path.
  if (pre & CDRF_SKIPDEFAULT) return;
  HGDIOBJ oldFont = SelectObject(dc, zv::look::FontOr(s.font));
  const UINT view = View(h);
  int first = 0, last = Count(s) - 1;
  if (view == LVS_REPORT) {
    // Limits a long report to the rows in view: with a 100 pixel client, a 20 pixel header, 17
    // pixel rows and an origin of 34, rows 2 to 6 are visited. The loop also compares with the
    // current count, as the parent may delete items during custom drawing.
    first = std::max(0, s.originY / m.rowH);
    last = std::min(last, (s.originY + m.client.bottom - m.headerH) / m.rowH);
  }
  for (int i = first; i <= last && i < Count(s); ++i) {
    const RECT box = ItemBox(h, s, m, i);
    if (box.bottom <= 0 || box.top >= m.client.bottom || box.left >= m.client.right) continue;
    PaintItem(h, s, m, dc, i, static_cast<DWORD>(pre), cd);
  }
  if (view == LVS_REPORT && (s.ex & LVS_EX_GRIDLINES)) {
    HBRUSH grid = GetSysColorBrush(COLOR_BTNFACE);
    // Starts on the last pixel of the first visible row: a 20 pixel header and 17 pixel rows at a
    // whole-row origin give 36, and that row covers 20 to 36. Lines go on below the last item to
    // the end of the client area.
    for (int y = m.headerH - s.originY % m.rowH + m.rowH - 1; y < m.client.bottom; y += m.rowH) {
      RECT line{0, y, m.client.right, y + 1};
      FillRect(dc, &line, grid);
    }
    for (int col = 0; col < static_cast<int>(s.columns.size()); ++col) {
      const int x = ColumnLeft(s, col + 1) - 1;
      RECT line{x, m.headerH, x + 1, m.client.bottom};
      FillRect(dc, &line, grid);
    }
  }
  // A two pixel line: horizontal between rows in the report and list views, vertical between cells
  // in the icon views. An index that no longer fits an item draws nothing.
  if (Valid(s, s.insertMark)) {
    const RECT box = ItemBox(h, s, m, s.insertMark);
    RECT line;
    if (view == LVS_REPORT || view == LVS_LIST) {
      const int y = s.insertAfter ? box.bottom - 1 : box.top;
      line = RECT{box.left, y - 1, std::max(box.right, m.client.right), y + 1};
    } else {
      const int x = s.insertAfter ? box.right - 1 : box.left;
      line = RECT{x - 1, box.top, x + 1, box.bottom};
    }
    FillSolid(dc, line, Colour(s.insertColour, COLOR_WINDOWTEXT));
  }
  SelectObject(dc, oldFont);
  if (pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, cd, CDDS_POSTPAINT, dc, m.client, -1, 0, 0, 0);
}

// --- Header and layout -------------------------------------------------------

void LayOutHeader(HWND h, ListView& s) {
  // HDM_LAYOUT lets the header work out its own place: it gets the client rectangle and fills wp.
  // The position is applied in each view, but the header is shown only in a report view that wants
  // column headers, and Measure goes by that visibility.
  if (!s.header) return;
  RECT rc{};
  GetClientRect(h, &rc);
  WINDOWPOS wp{};
  HDLAYOUT lay{&rc, &wp};
  SendMessageW(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&lay));
  const bool show = View(h) == LVS_REPORT && !(Style(h) & LVS_NOCOLUMNHEADER);
  SetWindowPos(s.header, nullptr, wp.x, wp.y, wp.cx, wp.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Runs at creation and after each style change, and makes the header once, the first time the
// control is a report view. Columns inserted before then exist only in s.columns, so they are
// copied into the new header here. Leaving the report view hides the header but keeps it.
void MakeHeader(HWND h, ListView& s) {
  if (s.header || View(h) != LVS_REPORT) return;
  DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
  if (!(Style(h) & LVS_NOSORTHEADER)) style |= HDS_BUTTONS;
  s.header = CreateWindowExW(0, WC_HEADERW, u"", style, 0, 0, 0, 0, h, nullptr, nullptr, nullptr);
  if (!s.header) return;
  SendMessageW(s.header, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
  for (size_t k = 0; k < s.columns.size(); ++k) {
    HDITEMW hdi{};
    hdi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    hdi.cxy = s.columns[k].cx;
    hdi.pszText = const_cast<char16_t*>(s.columns[k].text.c_str());
    hdi.fmt = s.columns[k].fmt & LVCFMT_JUSTIFYMASK;
    SendMessageW(s.header, HDM_INSERTITEMW, k, reinterpret_cast<LPARAM>(&hdi));
  }
  LayOutHeader(h, s);
}

// A mask of 0 stands for all bits, so style replaces the whole set; otherwise bits outside the
// mask survive. Returns the old styles.
DWORD SetExStyle(HWND h, ListView& s, DWORD mask, DWORD style) {
  const DWORD old = s.ex;
  if (!mask) mask = 0xFFFFFFFFu;
  s.ex = (s.ex & ~mask) | (style & mask);
  // Turning check boxes on gives every item a box, and turning them off removes the state index
  // again, unless the parent set a state image list of its own that still needs it. The bits are
  // written directly, so the parent gets no LVN_ITEMCHANGED for this.
  if ((s.ex & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) {
    MakeCheckImages(s, kStates);
    for (Item& it : s.items) it.state = WithCheckBox(it.state);
  } else if (!(s.ex & LVS_EX_CHECKBOXES) && (old & LVS_EX_CHECKBOXES) && !s.images[LVSIL_STATE]) {
    for (Item& it : s.items) it.state &= ~LVIS_STATEIMAGEMASK;
  }
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

// --- Items ------------------------------------------------------------------

int SortedPosition(HWND h, ListView& s, const std::u16string& text) {
  // A binary search, which relies on the items being in order already. Equal texts count as
  // smaller, so a new item goes after its equals: inserting "c" into "a", "c", "c" looks at 1,
  // then at 2, and returns 3. Callback labels take part as empty text, since the parent is not
  // asked.
  const bool desc = (Style(h) & LVS_SORTDESCENDING) != 0;
  int lo = 0, hi = Count(s);
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int c = zv::StrCmpI(s.items[mid].label.text, text);
    if (desc ? c >= 0 : c <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Returns the index the item really got, which a sorted list chooses itself, or -1. Sub-item texts
// cannot be given here; they follow through SetItem.
LRESULT InsertItem(HWND h, ListView& s, const LVITEMW* in, bool wide) {
  if (!in || in->iSubItem != 0 || Count(s) >= kMaxItems) return -1;
  Item it;
  if (in->mask & LVIF_TEXT) {
    bool cb = false;
    it.label.text = *TextIn(in->pszText, wide, &cb);
    it.label.callback = cb;
  }
  if (in->mask & LVIF_IMAGE) it.image = in->iImage;
  if (in->mask & LVIF_PARAM) it.lParam = in->lParam;
  if (in->mask & LVIF_INDENT) it.indent = std::clamp(in->iIndent, 0, 64);
  // The focus bit is held back and applied after the insertion, when it can be taken from the
  // other items.
  if (in->mask & LVIF_STATE) it.state = in->state & in->stateMask & ~LVIS_FOCUSED;
  if (Checkable(s)) it.state = WithCheckBox(it.state);
  // An index past the end appends, so callers may pass a very large number; a negative one inserts
  // at the front.
  int at = std::clamp(in->iItem, 0, Count(s));
  if (Style(h) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) at = SortedPosition(h, s, it.label.text);
  const bool focus = (in->mask & LVIF_STATE) && (in->stateMask & in->state & LVIS_FOCUSED);
  s.items.insert(s.items.begin() + at, std::move(it));
  // Indexes at or after the new item move up so they keep meaning the same item: a mark of 3
  // becomes 4 after an insertion at 1. A mark of -1 stays, as at is not negative.
  if (s.mark >= at) ++s.mark;
  if (s.insertMark >= at) ++s.insertMark;
  // Written straight into the states without the changing and changed notifications; the parent
  // hears of the new item through LVN_INSERTITEM alone.
  if (focus) {
    for (Item& other : s.items) other.state &= ~LVIS_FOCUSED;
    s.items[at].state |= LVIS_FOCUSED;
  }
  InvalidateRect(h, nullptr, TRUE);
  // Comes last, because the parent may change the list or end the control in it; only the local
  // index is used afterwards.
  NotifyListView(h, LVN_INSERTITEM, at, 0, 0, 0, 0, 0);
  return at;
}

// Call this after an item was erased. An index of the removed item becomes -1 and later ones move
// down: after removing 2, a mark of 5 is 4 and a mark of 2 is gone. A new ListView field that
// holds an item index needs its own line here.
void Shifted(ListView& s, int removed) {
  if (s.mark == removed) s.mark = -1;
  else if (s.mark > removed) --s.mark;
  if (s.insertMark == removed) s.insertMark = -1;
  else if (s.insertMark > removed) --s.insertMark;
  if (s.editItem == removed) s.editItem = -1;
  else if (s.editItem > removed) --s.editItem;
  if (s.hot == removed) s.hot = -1;
  else if (s.hot > removed) --s.hot;
  if (s.pressItem == removed) s.pressItem = -1;
  else if (s.pressItem > removed) --s.pressItem;
}

// Declared early because deleting an item must first end the editing of its label.
void EndEdit(HWND h, ListView& s, bool accept, bool losingFocus = false);

BOOL DeleteItem(HWND h, ListView& s, int i) {
  if (!Valid(s, i)) return FALSE;
  if (s.editItem == i) EndEdit(h, s, false);
  if (!Valid(s, i)) return FALSE;
  // Sent while the item still exists, so the parent can release what lParam refers to. The index
  // is tested again afterwards, since the parent may have removed items itself.
  NotifyListView(h, LVN_DELETEITEM, i, 0, 0, 0, 0, s.items[i].lParam);
  if (!Valid(s, i)) return FALSE;
  s.items.erase(s.items.begin() + i);
  Shifted(s, i);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

BOOL DeleteAll(HWND h, ListView& s) {
  if (s.editItem >= 0) EndEdit(h, s, false);
  if (s.items.empty()) return TRUE;
  // The parent is asked once for the whole list; a non-zero answer skips the separate
  // LVN_DELETEITEM of each item, which saves a long list many messages.
  const bool quiet = NotifyListView(h, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0) != 0;
  if (!quiet)
    for (int i = 0; i < Count(s); ++i) NotifyListView(h, LVN_DELETEITEM, i, 0, 0, 0, 0, s.items[i].lParam);
  s.items.clear();
  // No old index means anything in an empty list, and the view goes back to the top so that new
  // items are seen.
  s.mark = s.insertMark = s.editItem = s.pressItem = s.hot = -1;
  s.originY = 0;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// LVM_SETITEM: the item's own fields go through LVN_ITEMCHANGING/CHANGED.
BOOL SetItem(HWND h, ListView& s, const LVITEMW* in, bool wide) {
  // The upper bound on sub-items matters because CellOf allocates every cell up to the one asked
  // for.
  if (!in || !Valid(s, in->iItem) || in->iSubItem < 0 || in->iSubItem > 1024) return FALSE;
  const int i = in->iItem;
  // Sub-item texts and images change without LVN_ITEMCHANGING or LVN_ITEMCHANGED. CellOf cannot
  // return null here, as item and sub-item were checked above.
  if (in->iSubItem > 0) {
    if (in->mask & LVIF_TEXT) {
      Cell* c = CellOf(s, i, in->iSubItem);
      bool cb = false;
      c->text = *TextIn(in->pszText, wide, &cb);
      c->callback = cb;
    }
    if (in->mask & LVIF_IMAGE) CellOf(s, i, in->iSubItem)->image = in->iImage;
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  // Text, image, lParam and indent change together under one pair of notifications with uChanged
  // naming the fields. The state is handled after that with its own pair from SetState, so a
  // parent can refuse one and allow the other.
  const UINT other = in->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
  if (other) {
    if (NotifyListView(h, LVN_ITEMCHANGING, i, 0, 0, 0, other, s.items[i].lParam)) return FALSE;
    if (!Alive(h, s) || !Valid(s, i)) return FALSE;
    Item& it = s.items[i];
    if (in->mask & LVIF_TEXT) {
      bool cb = false;
      it.label.text = *TextIn(in->pszText, wide, &cb);
      it.label.callback = cb;
    }
    if (in->mask & LVIF_IMAGE) it.image = in->iImage;
    if (in->mask & LVIF_PARAM) it.lParam = in->lParam;
    if (in->mask & LVIF_INDENT) it.indent = std::clamp(in->iIndent, 0, 64);
    InvalidateRect(h, nullptr, TRUE);
    NotifyListView(h, LVN_ITEMCHANGED, i, 0, 0, 0, other, it.lParam);
    // The change has been made by then, so the answer is TRUE even if the control ended in the
    // notification.
    if (!Alive(h, s)) return TRUE;
  }
  if ((in->mask & LVIF_STATE) && Valid(s, i)) {
    if ((in->stateMask & in->state & LVIS_FOCUSED)) {
      // The previously focused item gives up the focus first; SetState by itself changes one item
      // and does not look at the others.
      const int old = FocusedItem(s);
      if (old >= 0 && old != i) SetState(h, s, old, 0, LVIS_FOCUSED);
      if (!Alive(h, s)) return TRUE;
    }
    SetState(h, s, i, in->state, in->stateMask);
  }
  return TRUE;
}

// Serves both the wide and the ANSI message, whose records have the same layout; wide decides how
// the text is written. Only the fields named in mask are filled.
BOOL GetItem(HWND h, ListView& s, LVITEMW* out, bool wide) {
  if (!out || !Valid(s, out->iItem) || out->iSubItem < 0) return FALSE;
  const int i = out->iItem;
  if (out->mask & LVIF_TEXT) {
    const std::u16string t = TextOf(h, s, i, out->iSubItem);
    // TextOf and ImageOf may have asked the parent, so the index is tested again before the item
    // is read.
    if (!Valid(s, i)) return FALSE;
    // A caller may have left the callback marker in pszText; it is not a buffer and nothing is
    // written through it.
    if (out->pszText && out->pszText != LPSTR_TEXTCALLBACKW) TextOutTo(out->pszText, out->cchTextMax, wide, t);
  }
  if (out->mask & LVIF_IMAGE) {
    if (out->iSubItem == 0)
      out->iImage = ImageOf(h, s, i);
    else if (static_cast<size_t>(out->iSubItem) <= s.items[i].subs.size())
      out->iImage = s.items[i].subs[static_cast<size_t>(out->iSubItem - 1)].image;
    if (!Valid(s, i)) return FALSE;
  }
  if (out->mask & LVIF_PARAM) out->lParam = s.items[i].lParam;
  if (out->mask & LVIF_STATE) out->state = s.items[i].state & out->stateMask;
  if (out->mask & LVIF_INDENT) out->iIndent = s.items[i].indent;
  return TRUE;
}

// --- Columns ----------------------------------------------------------------

template <class COL>
void ColumnIn(Column& c, const COL& in, bool wide) {
  // Copies only the fields named in the mask, so the same code fills a new column over its
  // defaults and changes an existing one in part. A null title leaves the old text.
  if (in.mask & LVCF_FMT) c.fmt = in.fmt;
  if (in.mask & LVCF_WIDTH) c.cx = std::max(0, in.cx);
  if ((in.mask & LVCF_TEXT) && in.pszText)
    c.text = wide ? zv::U16(reinterpret_cast<const char16_t*>(in.pszText)) : FromAnsi(reinterpret_cast<const char*>(in.pszText));
  if (in.mask & LVCF_SUBITEM) c.sub = std::clamp(in.iSubItem, 0, 1024);
  if (in.mask & LVCF_IMAGE) c.image = in.iImage;
}

// Sends column col from s.columns to the header item at the same position, so s.columns must be
// changed first. Without a header, as before the first report view, nothing is sent and MakeHeader
// catches up later.
void SyncHeaderItem(ListView& s, int col, bool insert) {
  if (!s.header) return;
  HDITEMW hdi{};
  hdi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
  hdi.cxy = s.columns[col].cx;
  hdi.pszText = const_cast<char16_t*>(s.columns[col].text.c_str());
  HDITEMW cur{};
  cur.mask = HDI_FORMAT;
  if (!insert) SendMessageW(s.header, HDM_GETITEMW, col, reinterpret_cast<LPARAM>(&cur));
  // Sort marks set on the header stay.
  hdi.fmt = (s.columns[col].fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING | (cur.fmt & (HDF_SORTUP | HDF_SORTDOWN));
  SendMessageW(s.header, insert ? HDM_INSERTITEMW : HDM_SETITEMW, col, reinterpret_cast<LPARAM>(&hdi));
}

template <class COL>
LRESULT InsertColumn(HWND h, ListView& s, int at, const COL* in, bool wide) {
  if (!in || at < 0 || s.columns.size() >= 1024) return -1;
  at = std::min(at, static_cast<int>(s.columns.size()));
  Column c;
  // The default shows the sub-item with the column's own number; it is set before ColumnIn so that
  // LVCF_SUBITEM can override it. An index past the end was moved back to append.
  c.sub = at;
  ColumnIn(c, *in, wide);
  s.columns.insert(s.columns.begin() + at, c);
  SyncHeaderItem(s, at, true);
  InvalidateRect(h, nullptr, TRUE);
  return at;
}

template <class COL>
BOOL SetColumn(HWND h, ListView& s, int col, const COL* in, bool wide) {
  if (!in || col < 0 || col >= static_cast<int>(s.columns.size())) return FALSE;
  ColumnIn(s.columns[col], *in, wide);
  SyncHeaderItem(s, col, false);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

template <class COL>
BOOL GetColumn(ListView& s, int col, COL* out) {
  if (!out || col < 0 || col >= static_cast<int>(s.columns.size())) return FALSE;
  const Column& c = s.columns[col];
  if (out->mask & LVCF_FMT) out->fmt = c.fmt;
  if (out->mask & LVCF_WIDTH) out->cx = c.cx;
  if (out->mask & LVCF_TEXT) {
    // The record type decides the text's encoding: a two-byte character means the wide record,
    // anything else gets the title converted to ANSI. The branch is settled when the template is
    // built, as each cast fits only one type.
    if constexpr (sizeof(*out->pszText) == 2)
      CopyOut(reinterpret_cast<char16_t*>(out->pszText), out->cchTextMax, c.text);
    else
      CopyOut(out->pszText, out->cchTextMax, ToAnsi(c.text));
  }
  if (out->mask & LVCF_SUBITEM) out->iSubItem = c.sub;
  if (out->mask & LVCF_IMAGE) out->iImage = c.image;
  if (out->mask & LVCF_ORDER) out->iOrder = col;
  return TRUE;
}

BOOL SetColumnWidth(HWND h, ListView& s, int col, int cx) {
  // All columns of the list view share one width, so col is not looked at.
  if (View(h) == LVS_LIST) {
    if (cx < 0) return FALSE;
    s.listColumnWidth = cx;
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  if (col < 0 || col >= static_cast<int>(s.columns.size())) return FALSE;
  // The automatic widths are negative values, so they must be recognised before the test for cx <
  // 0 further down.
  if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
    const Metrics m = Measure(h, s);
    int widest = 0;
    // Reads the text of every item, so callback texts are asked of the parent one by one; on a
    // long list this is slow.
    for (int i = 0; i < Count(s); ++i) widest = std::max(widest, TextWidth(h, s, TextOf(h, s, i, s.columns[col].sub)));
    // The 6 pixels that PaintItem leaves on each side of a cell's text. Column 0 needs room for
    // state image and icon as well.
    widest += 12;
    if (col == 0) widest += m.state.cx + m.small.cx;
    if (cx == LVSCW_AUTOSIZE_USEHEADER) {
      widest = std::max(widest, TextWidth(h, s, s.columns[col].text) + 12);
      // With LVSCW_AUTOSIZE_USEHEADER the last column also fills the rest of the view: in a 400
      // pixel client with the column starting at 250 it becomes at least 150 wide.
      if (col + 1 == static_cast<int>(s.columns.size()))
        widest = std::max(widest, static_cast<int>(m.client.right) - ColumnLeft(s, col));
    }
    cx = widest;
  }
  if (cx < 0) return FALSE;
  s.columns[col].cx = cx;
  SyncHeaderItem(s, col, false);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// --- Sorting ----------------------------------------------------------------

// A merge sort over the items' order: the comparison sees the list as it
// was before the sort (indexes for LVM_SORTITEMSEX) and may answer
// inconsistently without harm.
BOOL Sort(HWND h, ListView& s, PFNLVCOMPARE cmp, LPARAM data, bool byIndex) {
  if (!cmp) return FALSE;
  // The edit box refers to its item by index, which the new order would make point elsewhere.
  if (s.editItem >= 0) EndEdit(h, s, false);
  const int n = Count(s);
  std::vector<int> order(static_cast<size_t>(n)), tmp(static_cast<size_t>(n));
  // What the comparison receives is copied up front, the lParam or the original index, so that it
  // does not depend on s.items while the parent's function runs.
  std::vector<LPARAM> keys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    order[i] = i;
    keys[i] = byIndex ? i : s.items[i].lParam;
  }
  // Merges neighbouring runs of doubling length; 5 items take three passes, with widths 1, 2 and
  // 4. The right run wins only when strictly smaller, so equal items keep their order. All writes
  // go by bounded run indexes, so a contradictory comparison gives an odd order but cannot run out
  // of the arrays.
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      const int mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      int a = lo, b = mid, k = lo;
      while (a < mid && b < hi) tmp[k++] = cmp(keys[order[b]], keys[order[a]], data) < 0 ? order[b++] : order[a++];
      while (a < mid) tmp[k++] = order[a++];
      while (b < hi) tmp[k++] = order[b++];
    }
    order.swap(tmp);
  }
  if (Count(s) != n) return FALSE;  // the comparison changed the list
  std::vector<Item> sorted;
  sorted.reserve(static_cast<size_t>(n));
  // Only order was sorted so far. The items are now moved into place, and the selection mark and
  // insert mark follow the items they belonged to.
  int mark = -1, insert = -1;
  for (int k = 0; k < n; ++k) {
    if (order[k] == s.mark) mark = k;
    if (order[k] == s.insertMark) insert = k;
    sorted.push_back(std::move(s.items[order[k]]));
  }
  s.items.swap(sorted);
  s.mark = mark;
  s.insertMark = insert;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// --- Label editing ----------------------------------------------------------

// The list's side of editing item i's label.
class ListEditHost final : public LabelEditHost {
 public:
  // Keeps the index and not a reference to the item, as items can move in memory or vanish while
  // the parent answers.
  ListEditHost(HWND h, ListView& s, int i) : h_(h), s_(s), i_(i) {}
  // The qualified name is needed; inside the class a plain Alive would mean this member.
  bool Alive() override { return zv::controls::Alive(h_, s_); }
  bool HasItem() override { return Valid(s_, i_); }
  void Mark(bool editing) override { s_.editItem = editing ? i_ : -1; }
  // The parent sees the item's index, lParam, state and current text. A non-zero answer to
  // LVN_BEGINLABELEDIT stops the editing.
  LRESULT NotifyBegin(const std::u16string& text) override {
    LVITEMW di{};
    di.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    di.iItem = i_;
    di.pszText = const_cast<char16_t*>(text.c_str());
    di.cchTextMax = static_cast<int>(text.size()) + 1;
    di.lParam = s_.items[i_].lParam;
    di.state = s_.items[i_].state;
    return NotifyDispInfo(h_, s_, LVN_BEGINLABELEDITW, LVN_BEGINLABELEDITA, di, nullptr);
  }
  LRESULT NotifyEnd(std::u16string& text, bool accept) override {
    LVITEMW di{};
    di.mask = LVIF_TEXT | LVIF_PARAM;
    di.iItem = i_;
    // A null text is how the parent learns that the editing was cancelled.
    di.pszText = accept ? reinterpret_cast<LPWSTR>(text.data()) : nullptr;
    di.cchTextMax = static_cast<int>(text.size()) + 1;
    di.lParam = s_.items[i_].lParam;
    return NotifyDispInfo(h_, s_, LVN_ENDLABELEDITW, LVN_ENDLABELEDITA, di, nullptr);
  }
  // A callback label is not overwritten, since its text belongs to the parent, which got the new
  // one in LVN_ENDLABELEDIT. Others go through SetItem, so the parent still gets LVN_ITEMCHANGING
  // and can refuse.
  void Keep(std::u16string& text) override {
    if (!Valid(s_, i_) || s_.items[i_].label.callback) return;
    LVITEMW set{};
    set.mask = LVIF_TEXT;
    set.iItem = i_;
    set.pszText = reinterpret_cast<LPWSTR>(text.data());
    SetItem(h_, s_, &set, true);
  }

 private:
  HWND h_;
  ListView& s_;
  int i_;
};

// The shared edit-box procedure, tied to this control's way of finding its state and of ending an
// edit.
constexpr auto EditSubclass = LabelEditProc<ListView, Get, EndEdit>;

HWND EditLabel(HWND h, ListView& s, int i) {
  // -1 cancels the editing under way.
  if (s.editItem >= 0) EndEdit(h, s, i != -1);
  if (!Alive(h, s) || !Valid(s, i) || !(Style(h) & LVS_EDITLABELS)) return nullptr;
  // Scrolling comes before measuring, or the edit box would be placed where the label used to be.
  EnsureVisible(h, s, i, false);
  // Moving the focus runs foreign code, for instance in the window that loses it, so the state is
  // checked again.
  SetFocus(h);
  if (!Alive(h, s)) return nullptr;
  const Metrics m = Measure(h, s);
  const Parts p = PartsOf(h, s, m, i);
  const std::u16string text = TextOf(h, s, i, 0);
  if (!Alive(h, s) || !Valid(s, i)) return nullptr;
  RECT r = p.label;
  // The icon view gives the edit the full cell width; the others give it at least 16 pixels more
  // than the text, even past the column's edge, so there is room to type.
  if (View(h) == LVS_ICON) r = RECT{p.bounds.left, p.label.top, p.bounds.right, p.label.bottom + 2};
  else r.right = std::max(static_cast<int>(r.right), static_cast<int>(r.left) + TextWidth(h, s, text) + 16);
  ListEditHost host(h, s, i);
  HWND e = StartLabelEdit(h, s, host, r, text, EditSubclass);
  if (!e) return nullptr;
  ShowLabelEdit(e);
  // The edit may have been ended already while it was being shown; the caller then gets null and
  // not a dead handle.
  return IsWindow(e) ? e : nullptr;
}

// The host takes the item from editItem, so that field must still name the edited item when this
// is called.
void EndEdit(HWND h, ListView& s, bool accept, bool losingFocus) {
  ListEditHost host(h, s, s.editItem);
  EndLabelEdit(h, s, host, accept, losingFocus);
}

// --- Drag images --------------------------------------------------------------

HIMAGELIST CreateDragImage(HWND h, ListView& s, int i, POINT* pt) {
  // Draws icon and label of one item into a new image list with a single image, which the caller
  // then owns. pt receives the image's upper left corner in client coordinates, so the drag can
  // start without a jump.
  if (!Valid(s, i)) return nullptr;
  const Metrics m = Measure(h, s);
  const Parts p = PartsOf(h, s, m, i);
  // Grows into the smallest rectangle around icon and label; everything below is drawn relative to
  // its corner.
  RECT r = p.icon;
  const std::u16string label = TextOf(h, s, i, 0);
  if (!Valid(s, i)) return nullptr;
  RECT lab = p.label;
  if (View(h) == LVS_REPORT) lab.right = std::min(static_cast<int>(lab.right), static_cast<int>(lab.left) + TextWidth(h, s, label) + 4);
  r.left = std::min(r.left, lab.left);
  r.top = std::min(r.top, lab.top);
  r.right = std::max(r.right, lab.right);
  r.bottom = std::max(r.bottom, lab.bottom);
  const int w = std::max(1, static_cast<int>(r.right - r.left)), hh = std::max(1, static_cast<int>(r.bottom - r.top));
  HIMAGELIST il = ImageList_Create(w, hh, ILC_COLOR32 | ILC_MASK, 1, 0);
  if (!il) return nullptr;
  HBITMAP bm = CreateDib32(w, hh);
  HDC mem = CreateCompatibleDC(nullptr);
  if (bm && mem) {
    HGDIOBJ old = SelectObject(mem, bm);
    // The background colour that ImageList_AddMasked turns into transparent pixels; a pixel of the
    // icon or text in exactly this colour would become transparent too.
    const COLORREF key = RGB(255, 0, 255);
    FillSolid(mem, RECT{0, 0, w, hh}, key);
    HIMAGELIST icons = View(h) == LVS_ICON ? s.images[LVSIL_NORMAL] : s.images[LVSIL_SMALL];
    const int image = ImageOf(h, s, i);
    if (icons && image >= 0) ImageList_Draw(icons, image, mem, p.icon.left - r.left, p.icon.top - r.top, ILD_TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(mem, zv::look::FontOr(s.font));
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, Colour(s.text, COLOR_WINDOWTEXT));
    DrawText1(mem, label, RECT{lab.left - r.left + 2, lab.top - r.top, lab.right - r.left - 2, lab.bottom - r.top},
              View(h) == LVS_ICON ? LVCFMT_CENTER : LVCFMT_LEFT);
    SelectObject(mem, oldFont);
    // The bitmap must be out of the device context before ImageList_AddMasked, which needs to
    // select it itself.
    SelectObject(mem, old);
    ImageList_AddMasked(il, bm, key);
  }
  if (mem) DeleteDC(mem);
  if (bm) DeleteObject(bm);
  if (pt) *pt = POINT{r.left, r.top};
  return il;
}

// --- Neighbours (keys and LVM_GETNEXTITEM) ---------------------------------

int PerRow(HWND h, const ListView& s) {
  // How far one step sideways (list view) or up and down (icon views) moves the index: the items
  // per column or per row, by the same formula as ItemBox. KeyDown also uses it as the page size
  // outside the report view.
  if (View(h) == LVS_REPORT) return 1;
  const Metrics m = Measure(h, s);
  const SIZE cell = CellSize(h, s, m);
  if (View(h) == LVS_LIST) return std::max(1, static_cast<int>(m.client.bottom) / static_cast<int>(cell.cy));
  return std::max(1, static_cast<int>(m.client.right) / static_cast<int>(cell.cx));
}

// The item next to i in a direction (VK_UP/DOWN/LEFT/RIGHT), i when none.
int Neighbour(HWND h, const ListView& s, int i, UINT dir) {
  // Returns i itself when there is no item that way, which GetNextItem relies on to stop. In a
  // list view with 5 items per column, Left from 7 gives 2 and Right gives 12; in an icon view
  // with 3 per row, Up from 7 gives 4. In a report view Left and Right stay put.
  const int n = Count(s);
  const int step = PerRow(h, s);
  int next = i;
  const bool list = View(h) == LVS_LIST;  // column-major
  switch (dir) {
    case VK_UP: next = list || View(h) == LVS_REPORT ? i - 1 : i - step; break;
    case VK_DOWN: next = list || View(h) == LVS_REPORT ? i + 1 : i + step; break;
    case VK_LEFT: next = View(h) == LVS_REPORT ? i : list ? i - step : i - 1; break;
    case VK_RIGHT: next = View(h) == LVS_REPORT ? i : list ? i + step : i + 1; break;
    default: break;
  }
  return next >= 0 && next < n ? next : i;
}

LRESULT GetNextItem(HWND h, ListView& s, int start, UINT flags) {
  // The LVNI_ state flags have the same values as the LVIS_ bits, so they can be compared with an
  // item's state directly. Several flags must all be set in the item; with none, every item fits.
  const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  auto fits = [&](int i) { return (s.items[i].state & want) == want; };
  const UINT dirs = flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
  if (dirs) {
    if (!Valid(s, start)) return -1;
    const UINT vk = (flags & LVNI_ABOVE) ? VK_UP : (flags & LVNI_BELOW) ? VK_DOWN : (flags & LVNI_TOLEFT) ? VK_LEFT : VK_RIGHT;
    int i = start;
    // Walks on in one direction until an item fits. It ends because each step in a direction moves
    // the index the same way, and at the edge Neighbour returns i unchanged.
    for (;;) {
      const int next = Neighbour(h, s, i, vk);
      if (next == i) return -1;
      i = next;
      if (fits(i)) return i;
    }
  }
  if (flags & LVNI_PREVIOUS) {
    // The start itself is left out. A start past the end begins with the last item.
    for (int i = std::min(start, Count(s)) - 1; i >= 0; --i)
      if (fits(i)) return i;
    return -1;
  }
  // A start of -1 begins with item 0, the usual way to ask for the first match.
  for (int i = std::max(start + 1, 0); i < Count(s); ++i)
    if (fits(i)) return i;
  return -1;
}

// LVM_FINDITEM: after `start` (-1: from the first), by lParam or by text
// (whole, or its start with LVFI_PARTIAL; without case), wrapping round
// with LVFI_WRAP.
LRESULT FindItem(HWND h, ListView& s, int start, UINT flags, const std::u16string& text, LPARAM lParam) {
  const int n = Count(s);
  if (n == 0 || !(flags & (LVFI_PARAM | LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING))) return -1;
  // The search begins after start and wraps round to end with start itself: for 5 items, start 3
  // and LVFI_WRAP the order is 4, 0, 1, 2, 3. A start outside the list begins at 0.
  const int first = start < -1 || start >= n ? 0 : start + 1;
  const int count = (flags & LVFI_WRAP) ? n : n - first;
  for (int k = 0; k < count; ++k) {
    const int i = (first + k) % n;
    // Asking for callback texts may have shortened the list, and the count was taken before the
    // loop.
    if (!Valid(s, i)) return -1;
    if (flags & LVFI_PARAM) {
      if (s.items[i].lParam == lParam) return i;
      continue;
    }
    const std::u16string t = TextOf(h, s, i, 0);
    // A partial match compares only the beginning of the item's text, for LVFI_SUBSTRING as well
    // as LVFI_PARTIAL.
    if (flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) {
      if (t.size() >= text.size() && zv::EqualsI(std::u16string_view(t).substr(0, text.size()), text)) return i;
    } else if (zv::EqualsI(t, text)) {
      return i;
    }
  }
  return -1;
}

// --- Keys and mouse -----------------------------------------------------------

void MoveFocusTo(HWND h, ListView& s, int i) {
  // Ctrl moves the focus and leaves the selection; Shift selects from the mark to i and keeps the
  // mark, so further Shift moves grow or shrink the same range; otherwise i becomes the only
  // selected item. With LVS_SINGLESEL the modifiers have no effect.
  if (!Valid(s, i)) return;
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool single = (Style(h) & LVS_SINGLESEL) != 0;
  if (ctrl && !single) {
    SetFocusItem(h, s, i);
  } else if (shift && !single && Valid(s, s.mark)) {
    SelectRange(h, s, s.mark, i, false);
    if (Alive(h, s)) SetFocusItem(h, s, i);
  } else {
    SelectOnly(h, s, i);
  }
  if (Alive(h, s)) EnsureVisible(h, s, i, false);
}

void KeyDown(HWND h, ListView& s, UINT vk, LPARAM l) {
  NMLVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(vk);
  nm.flags = static_cast<UINT>(HIWORD(l));
  // The parent hears of the key first and may react by changing the list, so count and focus are
  // read only after this. Its answer is not used; the key is handled either way.
  Notify(h, &nm.hdr, LVN_KEYDOWN);
  if (!IsWindow(h) || !Get(h)) return;
  const int n = Count(s);
  if (n == 0) return;
  int focus = FocusedItem(s);
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: MoveFocusTo(h, s, focus < 0 ? 0 : Neighbour(h, s, focus, vk)); break;
    case VK_HOME: MoveFocusTo(h, s, 0); break;
    case VK_END: MoveFocusTo(h, s, n - 1); break;
    case VK_PRIOR:
    case VK_NEXT: {
      const Metrics m = Measure(h, s);
      // A page is one row less than fits, so that one row of the old page stays in sight. With a
      // 200 pixel client, a 20 pixel header and 17 pixel rows it is 10 - 1 = 9.
      const int page = View(h) == LVS_REPORT ? std::max(1, (static_cast<int>(m.client.bottom) - m.headerH) / m.rowH - 1) : PerRow(h, s);
      const int from = focus < 0 ? 0 : focus;
      MoveFocusTo(h, s, std::clamp(vk == VK_NEXT ? from + page : from - page, 0, n - 1));
      break;
    }
    case VK_SPACE:
      if (focus < 0) break;
      if (GetKeyState(VK_CONTROL) < 0 && !(Style(h) & LVS_SINGLESEL)) {
        SetState(h, s, focus, (s.items[focus].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        if (Alive(h, s)) s.mark = focus;
      } else if (Checkable(s)) {
        // Every selected item follows the focused one's new check.
        const UINT next = ToggledCheck(s.items[focus].state);
        // The new check is worked out once from the focused item, so a mixed selection ends up all
        // alike instead of each box flipping. The count is read again in each round, since every
        // change notifies the parent.
        for (int i = 0; i < Count(s); ++i) {
          if (i == focus || (s.items[i].state & LVIS_SELECTED)) SetState(h, s, i, next, LVIS_STATEIMAGEMASK);
          if (!Alive(h, s)) return;
        }
      } else if (!(s.items[focus].state & LVIS_SELECTED)) {
        SelectOnly(h, s, focus);
      }
      break;
    case VK_F2:
      if (focus >= 0) EditLabel(h, s, focus);
      break;
    case VK_RETURN:
      if (focus >= 0) {
        // Enter sends NM_RETURN and then LVN_ITEMACTIVATE for the focused item, provided the
        // control and the item are still there after the first.
        NMHDR hdr{};
        Notify(h, &hdr, NM_RETURN);
        if (IsWindow(h) && Get(h) && Valid(s, focus)) NotifyActivate(h, LVN_ITEMACTIVATE, focus, 0, POINT{0, 0});
      }
      break;
    default: break;
  }
}

void ButtonDown(HWND h, ListView& s, POINT pt, bool right, bool dbl) {
  KillTimer(h, kEditTimer);
  s.press.editOnRelease = false;
  // A press elsewhere in the list keeps the text typed so far. The parent may end the control
  // while it handles that, hence the test.
  if (s.label.edit) EndEdit(h, s, true);
  if (!Alive(h, s)) return;
  // Noted before SetFocus changes it: the click that brings the focus to the list must not start
  // label editing.
  const bool wasFocused = GetFocus() == h;
  if (!wasFocused) SetFocus(h);
  if (!Alive(h, s)) return;
  LVHITTESTINFO ht{};
  ht.pt = pt;
  const int i = HitTest(h, s, ht, true);
  s.pressItem = i;
  BeginPress(s.press, pt, right);
  s.pressDeferredSelect = false;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  const bool single = (Style(h) & LVS_SINGLESEL) != 0;
  if (i < 0) {
    if (!ctrl && !shift) DeselectAllBut(h, s, -1);
  } else if (!right && (ht.flags & LVHT_ONITEMSTATEICON) && Checkable(s)) {
    // The second press of a double click is ignored, or a fast double click would turn the box
    // twice.
    if (!dbl) ToggleCheck(h, s, i);
  } else if (!single && ctrl && !right) {
    SetState(h, s, i, (s.items[i].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    if (Alive(h, s)) SetFocusItem(h, s, i);
    if (Alive(h, s)) s.mark = i;
  } else if (!single && shift && Valid(s, s.mark)) {
    // Ctrl together with Shift adds the range to the selection; Shift alone replaces it. The mark
    // stays, so the next Shift click starts from the same anchor.
    SelectRange(h, s, s.mark, i, ctrl);
    if (Alive(h, s)) SetFocusItem(h, s, i);
  } else if (s.items[i].state & LVIS_SELECTED) {
    // A press on a selected item keeps the others for a drag; the release
    // selects it alone.
    s.press.editOnRelease = !dbl && !right && wasFocused && (s.items[i].state & LVIS_FOCUSED) &&
                      (ht.flags & LVHT_ONITEMLABEL) && (Style(h) & LVS_EDITLABELS);
    s.pressDeferredSelect = true;
    SetFocusItem(h, s, i);
    if (Alive(h, s)) s.mark = i;
  } else {
    SelectOnly(h, s, i);
  }
  if (!Alive(h, s)) return;
  // A double click ends the press here, so its release finds no active press and sends no
  // NM_CLICK. The left button also activates the item.
  if (dbl) {
    s.pressItem = -1;
    s.press.active = false;
    NotifyActivate(h, right ? NM_RDBLCLK : NM_DBLCLK, ht.iItem, ht.iSubItem, pt);
    if (!right && i >= 0 && IsWindow(h) && Get(h)) NotifyActivate(h, LVN_ITEMACTIVATE, i, ht.iSubItem, pt);
    return;
  }
  // Set only now, after all notifications of the press. The capture brings the moves and the
  // release here even when the mouse leaves the window.
  s.press.active = true;
  SetCapture(h);
}

void ButtonUp(HWND h, ListView& s, POINT pt, bool right) {
  // Copied first because ReleaseCapture sends WM_CAPTURECHANGED, whose handler resets the press.
  const bool active = s.press.active, dragged = s.press.dragged, wasRight = s.press.right;
  const int i = s.pressItem;
  s.press.active = false;
  s.pressItem = -1;
  if (GetCapture() == h) ReleaseCapture();
  // A release after a drag, without a press, or of the other button is not a click.
  if (!active || dragged || wasRight != right) return;
  // The selection put off by ButtonDown happens now that no drag came of the press; with Ctrl or
  // Shift down it is left as it is.
  if (s.pressDeferredSelect && Valid(s, i) && !(GetKeyState(VK_CONTROL) < 0) && !(GetKeyState(VK_SHIFT) < 0))
    SelectOnly(h, s, i);
  if (!IsWindow(h) || !Get(h)) return;
  // Tested again because the mouse may have moved and the selection change may have altered the
  // list; NM_CLICK reports what is under the release.
  LVHITTESTINFO ht{};
  ht.pt = pt;
  HitTest(h, s, ht, true);
  const LRESULT r = NotifyActivate(h, right ? NM_RCLICK : NM_CLICK, ht.iItem, ht.iSubItem, pt);
  if (!IsWindow(h) || !Get(h)) return;
  // Waits out the double-click time before the edit opens, and only if press and release hit the
  // same item.
  if (s.press.editOnRelease && ht.iItem == i) SetTimer(h, kEditTimer, GetDoubleClickTime(), nullptr);
  s.press.editOnRelease = false;
  // A non-zero answer to NM_RCLICK means the parent has dealt with the click, and no context menu
  // message follows.
  if (right && !r) SendContextMenu(h, pt);
}

void MouseMove(HWND h, ListView& s, POINT pt, WPARAM keys) {
  if (s.pressItem < 0 || s.press.dragged || !MoveDrags(s.press, pt, keys)) return;
  // Copied before PressDragged, since losing the capture resets pressItem. A press on empty ground
  // has no item and starts no drag.
  const int i = s.pressItem;
  PressDragged(h, s.press);
  if (Valid(s, i))
    NotifyListView(h, s.press.right ? LVN_BEGINRDRAG : LVN_BEGINDRAG, i, 0, 0, 0, 0, s.items[i].lParam, s.press.point);
}

// --- The procedure ----------------------------------------------------------

template <class ITEM>
LVITEMW AsWide(const ITEM* in) {
  // The ANSI and wide item records have the same layout, so the bytes are copied as they are.
  // pszText then still points to an 8-bit string, and the caller must pass wide = false along with
  // the record.
  LVITEMW w{};
  if (in) std::memcpy(&w, in, sizeof(w));
  return w;
}

LRESULT ListViewMessage(HWND h, UINT msg, WPARAM w, LPARAM l);

// Messages after which the rows, the room for them or the origin may have
// changed: the vertical scroll bar follows.
bool MayMoveRows(UINT msg) {
  // A new message that changes the number of rows, their height, the client area or originY
  // belongs in this list, or the scroll bar will lag behind.
  switch (msg) {
    case WM_SIZE: case WM_SETFONT: case WM_STYLECHANGED: case WM_MOUSEWHEEL: case WM_KEYDOWN: case WM_LBUTTONDOWN:
    case WM_VSCROLL: case LVM_INSERTITEMW: case LVM_INSERTITEMA: case LVM_DELETEITEM: case LVM_DELETEALLITEMS:
    case LVM_ENSUREVISIBLE: case LVM_SCROLL: case LVM_SETVIEW: case LVM_SETIMAGELIST: case LVM_SETITEMSTATE:
    case LVM_SETEXTENDEDLISTVIEWSTYLE: case LVM_INSERTCOLUMNW: case LVM_INSERTCOLUMNA:
      return true;
    default:
      return false;
  }
}

LRESULT ListViewProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // The scroll bar is brought up to date after the message, when its effect is known. Window and
  // state are looked up again, as the message may have ended both.
  const LRESULT r = ListViewMessage(h, msg, w, l);
  if (MayMoveRows(msg) && IsWindow(h))
    if (ListView* s = Get(h)) UpdateVScroll(h, *s);
  return r;
}

LRESULT ListViewMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // The image lists must go while Get still finds the state, hence before ControlDataLife. Lists
  // set by the parent are destroyed unless LVS_SHAREIMAGELISTS says that it keeps them; the check
  // box images belong to the control and go in either case.
  if (msg == WM_NCDESTROY) {
    if (ListView* s = Get(h)) {
      if (!(Style(h) & LVS_SHAREIMAGELISTS))
        for (HIMAGELIST il : s->images)
          if (il) ImageList_Destroy(il);
      if (s->checkImages) ImageList_Destroy(s->checkImages);
    }
  }
  if (LRESULT life = 0; ControlDataLife<ListView>(h, msg, w, l, &life)) return life;
  ListView* s = Get(h);
  if (!s) return DefWindowProcW(h, msg, w, l);
  // (LVM_SETUNICODEFORMAT and LVM_GETUNICODEFORMAT are the CCM_ ones.)
  static constexpr ItemViewProcs<ListView> kProcs{Paint, ButtonDown, ButtonUp, MouseMove};
  // The code shared with other item views sees the message first and calls back into this file for
  // painting and the mouse. The switch below gets what it leaves.
  if (LRESULT r = 0; ItemViewMessage(h, *s, kProcs, msg, w, l, &r)) return r;
  switch (msg) {
    case WM_CREATE:
      // The parent's notification format is asked before anything that might notify it, then the
      // header is made, then the owner-drawn row height is asked.
      s->unicode = AskNotifyFormat(h, GetParent(h));
      MakeHeader(h, *s);
      AskRowHeight(h, *s);
      return 0;
    case WM_DESTROY:
      if (s->label.edit) EndEdit(h, *s, false);
      // The parent gets its LVN_DELETEITEM for each remaining item also when the window is
      // destroyed, and can release their data.
      DeleteAll(h, *s);
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      // Notifications from other children are dropped; the header's are handled and passed on.
      if (!hdr || hdr->hwndFrom != s->header) return 0;
      const auto* nh = reinterpret_cast<const NMHEADERW*>(l);
      const UINT code = hdr->code;
      if (code == HDN_ITEMCLICKW || code == HDN_ITEMCLICKA) {
        const int col = nh->iItem;
        if (col >= 0 && col < static_cast<int>(s->columns.size()))
          NotifyListView(h, LVN_COLUMNCLICK, -1, col, 0, 0, 0, 0);
        return IsWindow(h) ? SendMessageW(GetParent(h), WM_NOTIFY, w, l) : 0;
      }
      // Widths changed in the header are taken over here, so rows follow a divider as it is
      // dragged.
      if ((code == HDN_ITEMCHANGEDW || code == HDN_ITEMCHANGEDA) && nh->pitem && (nh->pitem->mask & HDI_WIDTH)) {
        const int col = nh->iItem;
        if (col >= 0 && col < static_cast<int>(s->columns.size())) {
          s->columns[col].cx = nh->pitem->cxy;
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      // The parent sees the header's notifications too.
      return SendMessageW(GetParent(h), WM_NOTIFY, w, l);
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(w);
      if (s->header) SendMessageW(s->header, WM_SETFONT, w, l);
      // Laid out after the header has its new font, as its height may depend on it.
      LayOutHeader(h, *s);
      AskRowHeight(h, *s);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SIZE: LayOutHeader(h, *s); InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_STYLECHANGED:
      if (w == static_cast<WPARAM>(GWL_STYLE)) {
        // A change to report view may need a header that was not made so far; a change away from
        // it hides the header through LayOutHeader.
        MakeHeader(h, *s);
        LayOutHeader(h, *s);
        AskRowHeight(h, *s);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN: KeyDown(h, *s, static_cast<UINT>(w), l); return 0;
    case WM_CAPTURECHANGED:
      s->pressItem = -1;
      s->press.active = false;
      return 0;
    case WM_TIMER:
      if (w == kEditTimer) {
        KillTimer(h, kEditTimer);
        // The focus may have moved while the timer ran, so the item is looked up now, and edited
        // only if it is selected as well.
        const int f = FocusedItem(*s);
        if (f >= 0 && (s->items[f].state & LVIS_SELECTED)) EditLabel(h, *s, f);
        return 0;
      }
      return DefWindowProcW(h, msg, w, l);
    case WM_VSCROLL: ScrollRows(h, *s, LOWORD(w), static_cast<short>(HIWORD(w))); return 0;
    case WM_MOUSEWHEEL: {
      // One notch is 120 units. A delta of -240 gives -2, which moves a report view 6 rows down;
      // smaller deltas than one notch round to 0. UpdateVScroll runs afterwards and brings a
      // report view back within its rows.
      const int notches = static_cast<short>(HIWORD(w)) / 120;
      const Metrics m = Measure(h, *s);
      const int step = View(h) == LVS_REPORT ? 3 * m.rowH : CellSize(h, *s, m).cy;
      s->originY = std::max(0, s->originY - notches * step);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }

    case LVM_GETITEMCOUNT: return Count(*s);
    // Only a hint to reserve memory, capped so that a huge count does not allocate a huge block;
    // the number of items does not change.
    case LVM_SETITEMCOUNT: s->items.reserve(std::min<size_t>(w, 1u << 20)); return TRUE;
    case LVM_INSERTITEMW: return InsertItem(h, *s, reinterpret_cast<const LVITEMW*>(l), true);
    case LVM_INSERTITEMA: {
      if (!l) return -1;
      const LVITEMW it = AsWide(reinterpret_cast<const LVITEMA*>(l));
      return InsertItem(h, *s, &it, false);
    }
    case LVM_SETITEMW: return SetItem(h, *s, reinterpret_cast<const LVITEMW*>(l), true);
    case LVM_SETITEMA: {
      if (!l) return FALSE;
      const LVITEMW it = AsWide(reinterpret_cast<const LVITEMA*>(l));
      return SetItem(h, *s, &it, false);
    }
    case LVM_GETITEMW: return GetItem(h, *s, reinterpret_cast<LVITEMW*>(l), true);
    case LVM_GETITEMA: return GetItem(h, *s, reinterpret_cast<LVITEMW*>(l), false);
    case LVM_SETITEMTEXTW:
    case LVM_SETITEMTEXTA: {
      if (!l) return FALSE;
      // Works on a copy, because mask and item number come from the message and the caller's
      // record must stay as it is.
      LVITEMW it = AsWide(reinterpret_cast<const LVITEMW*>(l));
      it.mask = LVIF_TEXT;
      it.iItem = static_cast<int>(w);
      return SetItem(h, *s, &it, msg == LVM_SETITEMTEXTW);
    }
    case LVM_GETITEMTEXTW:
    case LVM_GETITEMTEXTA: {
      auto* it = reinterpret_cast<LVITEMW*>(l);
      const int i = static_cast<int>(w);
      if (!it || !Valid(*s, i) || it->iSubItem < 0) return 0;
      const std::u16string t = TextOf(h, *s, i, it->iSubItem);
      return TextOutTo(it->pszText, it->cchTextMax, msg == LVM_GETITEMTEXTW, t);
    }
    case LVM_DELETEITEM: return DeleteItem(h, *s, static_cast<int>(w));
    case LVM_DELETEALLITEMS: return DeleteAll(h, *s);
    case LVM_GETNEXTITEM: return GetNextItem(h, *s, static_cast<int>(w), LOWORD(l));
    case LVM_SETITEMSTATE: {
      const auto* it = reinterpret_cast<const LVITEMW*>(l);
      if (!it) return FALSE;
      const int i = static_cast<int>(w);
      UINT mask = it->stateMask, state = it->state;
      // Item -1 means all items. The focus can only belong to one of them, so it is left out of
      // the loop, and a request to clear it is handled on its own after it.
      if (i == -1) {
        for (int k = 0; k < Count(*s); ++k) SetState(h, *s, k, state, mask & ~LVIS_FOCUSED);
        if ((mask & LVIS_FOCUSED) && !(state & LVIS_FOCUSED)) SetFocusItem(h, *s, -1);
        return TRUE;
      }
      if (!Valid(*s, i)) return FALSE;
      if ((mask & state & LVIS_FOCUSED)) {
        const int old = FocusedItem(*s);
        if (old >= 0 && old != i) SetState(h, *s, old, 0, LVIS_FOCUSED);
      }
      SetState(h, *s, i, state, mask);
      if ((mask & state & LVIS_SELECTED)) s->mark = i;
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      const int i = static_cast<int>(w);
      return Valid(*s, i) ? static_cast<LRESULT>(s->items[i].state & static_cast<UINT>(l)) : 0;
    }
    case LVM_SETICONSPACING: {
      // The icon view's cell; -1 (or 0) in a half gives that half's default.
      const SIZE def = [&] {
        // Clears the spacing for a moment so that CellSize gives the default cell, then puts it
        // back. The message returns the spacing that was in force before, with the default filled
        // in where none was set.
        const SIZE saved = s->iconSpacing;
        s->iconSpacing = SIZE{0, 0};
        const SIZE d = View(h) == LVS_ICON ? CellSize(h, *s, Measure(h, *s)) : SIZE{0, 0};
        s->iconSpacing = saved;
        return d;
      }();
      const SIZE old = s->iconSpacing;
      // Sign-extended, so that a half holding 0xFFFF reads as -1 and selects the default instead
      // of a 65535 pixel cell.
      const int cx = static_cast<SHORT>(LOWORD(static_cast<DWORD>(l)));
      const int cy = static_cast<SHORT>(HIWORD(static_cast<DWORD>(l)));
      s->iconSpacing = SIZE{cx > 0 ? cx : 0, cy > 0 ? cy : 0};
      InvalidateRect(h, nullptr, TRUE);
      return MAKELONG(old.cx > 0 ? old.cx : def.cx, old.cy > 0 ? old.cy : def.cy);
    }
    case LVM_GETSELECTEDCOUNT: {
      int n = 0;
      for (const Item& it : s->items) n += (it.state & LVIS_SELECTED) ? 1 : 0;
      return n;
    }
    case LVM_GETSELECTIONMARK: return s->mark;
    case LVM_SETSELECTIONMARK: {
      const int old = s->mark;
      s->mark = static_cast<int>(l);
      return old;
    }
    case LVM_SETCALLBACKMASK: s->callbackMask = static_cast<UINT>(w); return TRUE;
    case LVM_GETCALLBACKMASK: return s->callbackMask;
    case LVM_INSERTCOLUMNW: return InsertColumn(h, *s, static_cast<int>(w), reinterpret_cast<const LVCOLUMNW*>(l), true);
    case LVM_INSERTCOLUMNA: return InsertColumn(h, *s, static_cast<int>(w), reinterpret_cast<const LVCOLUMNA*>(l), false);
    case LVM_SETCOLUMNW: return SetColumn(h, *s, static_cast<int>(w), reinterpret_cast<const LVCOLUMNW*>(l), true);
    case LVM_SETCOLUMNA: return SetColumn(h, *s, static_cast<int>(w), reinterpret_cast<const LVCOLUMNA*>(l), false);
    case LVM_GETCOLUMNW: return GetColumn(*s, static_cast<int>(w), reinterpret_cast<LVCOLUMNW*>(l));
    case LVM_GETCOLUMNA: return GetColumn(*s, static_cast<int>(w), reinterpret_cast<LVCOLUMNA*>(l));
    case LVM_DELETECOLUMN: {
      const int col = static_cast<int>(w);
      if (col < 0 || col >= static_cast<int>(s->columns.size())) return FALSE;
      // The texts of the sub-item stay in the items, and the other columns still show the right
      // ones, since each column names its sub-item itself.
      s->columns.erase(s->columns.begin() + col);
      if (s->header) SendMessageW(s->header, HDM_DELETEITEM, w, 0);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    // The low word is sign-extended so that the negative LVSCW_AUTOSIZE values arrive as such.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(h, *s, static_cast<int>(w), static_cast<short>(LOWORD(l)));
    case LVM_GETCOLUMNWIDTH: {
      if (View(h) == LVS_LIST) return s->listColumnWidth > 0 ? s->listColumnWidth : CellSize(h, *s, Measure(h, *s)).cx;
      const int col = static_cast<int>(w);
      return col >= 0 && col < static_cast<int>(s->columns.size()) ? s->columns[col].cx : 0;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->header);
    case LVM_FINDITEMW:
    case LVM_FINDITEMA: {
      if (!l) return -1;
      // The two records differ only in the string's type.
      const auto* fi = reinterpret_cast<const LVFINDINFOW*>(l);
      std::u16string text;
      if (fi->psz && (fi->flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)))
        text = msg == LVM_FINDITEMW ? zv::U16(reinterpret_cast<const char16_t*>(fi->psz))
                                    : FromAnsi(reinterpret_cast<const char*>(fi->psz));
      return FindItem(h, *s, static_cast<int>(w), fi->flags, text, fi->lParam);
    }
    case LVM_GETSTRINGWIDTHW:
    case LVM_GETSTRINGWIDTHA: {
      if (!l) return 0;
      const std::u16string text = msg == LVM_GETSTRINGWIDTHW ? zv::U16(reinterpret_cast<const char16_t*>(l))
                                                             : FromAnsi(reinterpret_cast<const char*>(l));
      return TextWidth(h, *s, text);
    }
    case LVM_SETHOTITEM: {
      const int old = s->hot;
      // An index without an item clears the hot item.
      s->hot = Valid(*s, static_cast<int>(w)) ? static_cast<int>(w) : -1;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case LVM_GETHOTITEM: return s->hot;
    case LVM_SETIMAGELIST: {
      const int kind = static_cast<int>(w);
      if (kind < 0 || kind > 2) return 0;
      // The old list goes back to the caller and is not destroyed here.
      HIMAGELIST old = s->images[kind];
      s->images[kind] = reinterpret_cast<HIMAGELIST>(l);
      // Without state images the stored indexes mean nothing, so they are cleared, except with
      // check boxes, which bring their own images.
      if (kind == LVSIL_STATE && !s->images[kind] && !Checkable(*s))
        for (Item& it : s->items) it.state &= ~LVIS_STATEIMAGEMASK;
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: {
      const int kind = static_cast<int>(w);
      if (kind < 0 || kind > 2) return 0;
      return reinterpret_cast<LRESULT>(kind == LVSIL_STATE ? StateImages(*s) : s->images[kind]);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return SetExStyle(h, *s, static_cast<DWORD>(w), static_cast<DWORD>(l));
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->ex;
    case LVM_SETBKCOLOR: s->bk = static_cast<COLORREF>(l); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETBKCOLOR: return Colour(s->bk, COLOR_WINDOW);
    case LVM_SETTEXTCOLOR: s->text = static_cast<COLORREF>(l); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return Colour(s->text, COLOR_WINDOWTEXT);
    case LVM_SETTEXTBKCOLOR: s->textBk = static_cast<COLORREF>(l); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTBKCOLOR: return Colour(s->textBk, COLOR_WINDOW);
    case LVM_SORTITEMS: return Sort(h, *s, reinterpret_cast<PFNLVCOMPARE>(l), static_cast<LPARAM>(w), false);
    case LVM_SORTITEMSEX: return Sort(h, *s, reinterpret_cast<PFNLVCOMPARE>(l), static_cast<LPARAM>(w), true);
    case LVM_ENSUREVISIBLE: EnsureVisible(h, *s, static_cast<int>(w), l != 0); return Valid(*s, static_cast<int>(w));
    case LVM_SCROLL: {
      // Vertically only (every column fits); the origin stays within the
      // items: a report view scrolls whole rows, an icon view by pixels
      // down to its last cell.
      const Metrics m = Measure(h, *s);
      const int dy = static_cast<int>(l);
      int origin = std::max(0, s->originY + dy);
      int lastTop = 0;
      if (Count(*s)) {
        // Adding the origin to the last box's bottom gives the height of the whole content,
        // however far it is scrolled. With a content height of 340 and a 100 pixel client, the
        // origin can go up to 240.
        RECT last = ItemBox(h, *s, m, Count(*s) - 1);
        lastTop = std::max(0, static_cast<int>(last.bottom) + s->originY - static_cast<int>(m.client.bottom));
      }
      origin = std::min(origin, lastTop);
      if (View(h) == LVS_REPORT) origin = origin / std::max(1, m.rowH) * std::max(1, m.rowH);
      if (origin != s->originY) {
        s->originY = origin;
        InvalidateRect(h, nullptr, TRUE);
      }
      return TRUE;
    }
    case LVM_GETORIGIN: {
      auto* p = reinterpret_cast<POINT*>(l);
      if (!p) return FALSE;
      p->x = 0;
      p->y = View(h) == LVS_REPORT || View(h) == LVS_LIST ? 0 : s->originY;
      return View(h) == LVS_REPORT || View(h) == LVS_LIST ? FALSE : TRUE;
    }
    case LVM_GETTOPINDEX: {
      if (View(h) != LVS_REPORT && View(h) != LVS_LIST) return 0;
      const Metrics m = Measure(h, *s);
      return Count(*s) ? std::min(s->originY / m.rowH, Count(*s) - 1) : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
      const Metrics m = Measure(h, *s);
      // Counts rows that fit completely; a row cut off at the bottom is left out.
      if (View(h) == LVS_REPORT) return std::max(0, (static_cast<int>(m.client.bottom) - m.headerH) / m.rowH);
      return Count(*s);
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      const int i = static_cast<int>(w);
      if (!r || !Valid(*s, i)) return FALSE;
      const Metrics m = Measure(h, *s);
      const Parts p = PartsOf(h, *s, m, i);
      // r->left carries the wanted part on the way in and is overwritten by the answer.
      switch (r->left) {
        case LVIR_BOUNDS: *r = p.bounds; break;
        case LVIR_ICON: *r = p.icon; break;
        case LVIR_LABEL: *r = p.label; break;
        case LVIR_SELECTBOUNDS:
          *r = (View(h) == LVS_REPORT && (s->ex & LVS_EX_FULLROWSELECT))
                   ? RECT{p.icon.left, p.bounds.top, p.bounds.right, p.bounds.bottom}
                   : RECT{std::min(p.icon.left, p.label.left), std::min(p.icon.top, p.label.top),
                          std::max(p.icon.right, p.label.right), std::max(p.icon.bottom, p.label.bottom)};
          break;
        default: return FALSE;
      }
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      const int i = static_cast<int>(w);
      if (!r || !Valid(*s, i) || View(h) != LVS_REPORT) return FALSE;
      // On the way in, top holds the sub-item and left the wanted part; both are read before the
      // rectangle is overwritten.
      const int sub = r->top, code = r->left;
      if (sub < 0 || (sub > 0 && sub >= static_cast<int>(s->columns.size()))) return FALSE;
      const Metrics m = Measure(h, *s);
      const Parts p = PartsOf(h, *s, m, i, false);
      if (sub == 0) {
        *r = code == LVIR_ICON ? p.icon : code == LVIR_LABEL ? p.label : p.bounds;
        return TRUE;
      }
      const int left = ColumnLeft(*s, sub);
      *r = RECT{left, p.bounds.top, left + s->columns[sub].cx, p.bounds.bottom};
      return TRUE;
    }
    case LVM_GETITEMPOSITION: {
      auto* pt = reinterpret_cast<POINT*>(l);
      const int i = static_cast<int>(w);
      if (!pt || !Valid(*s, i)) return FALSE;
      const RECT box = ItemBox(h, *s, Measure(h, *s), i);
      *pt = POINT{box.left, box.top};
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* ht = reinterpret_cast<LVHITTESTINFO*>(l);
      if (!ht) return -1;
      return HitTest(h, *s, *ht, msg == LVM_SUBITEMHITTEST);
    }
    case LVM_EDITLABELW:
    case LVM_EDITLABELA: return reinterpret_cast<LRESULT>(EditLabel(h, *s, static_cast<int>(w)));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s->label.edit);
    case LVM_CREATEDRAGIMAGE:
      return reinterpret_cast<LRESULT>(CreateDragImage(h, *s, static_cast<int>(w), reinterpret_cast<POINT*>(l)));
    case LVM_SETINSERTMARK: {
      const auto* im = reinterpret_cast<const LVINSERTMARK*>(l);
      if (!im || im->cbSize != sizeof(LVINSERTMARK)) return FALSE;
      // Passing an index without an item, such as -1, removes the mark.
      s->insertMark = Valid(*s, im->iItem) ? im->iItem : -1;
      s->insertAfter = (im->dwFlags & LVIM_AFTER) != 0;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETINSERTMARK: {
      auto* im = reinterpret_cast<LVINSERTMARK*>(l);
      if (!im || im->cbSize != sizeof(LVINSERTMARK)) return FALSE;
      im->iItem = s->insertMark;
      im->dwFlags = s->insertAfter ? LVIM_AFTER : 0;
      return TRUE;
    }
    case LVM_GETINSERTMARKRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r || !Valid(*s, s->insertMark)) return FALSE;
      const RECT box = ItemBox(h, *s, Measure(h, *s), s->insertMark);
      const int y = s->insertAfter ? box.bottom - 1 : box.top;
      *r = RECT{box.left, y - 1, box.right, y + 1};
      return TRUE;
    }
    case LVM_SETINSERTMARKCOLOR: {
      const COLORREF old = Colour(s->insertColour, COLOR_WINDOWTEXT);
      s->insertColour = static_cast<COLORREF>(l);
      return old;
    }
    case LVM_GETINSERTMARKCOLOR: return Colour(s->insertColour, COLOR_WINDOWTEXT);
    case LVM_SETVIEW: {
      // The LV_VIEW_ numbers up to LV_VIEW_LIST equal the LVS_ view types, so w goes straight into
      // the style; higher ones are refused. The style change comes back as WM_STYLECHANGED, which
      // makes or hides the header and redraws.
      if (w > LV_VIEW_LIST) return -1;
      SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>((Style(h) & ~LVS_TYPEMASK) | static_cast<DWORD>(w)));
      return 1;
    }
    case LVM_GETVIEW: return View(h);
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
    case LVM_ARRANGE: InvalidateRect(h, nullptr, TRUE); return TRUE;
    default: return DefWindowProcW(h, msg, w, l);
  }
}

}  // namespace

void RegisterListView() {
  // Without CS_DBLCLKS Windows would send a second plain press instead of the double-click
  // messages that ButtonDown handles through dbl.
  RegisterControlClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS | CS_GLOBALCLASS, IDC_ARROW);
}

}  // namespace zv::controls
