// The ListBox class: single, multiple (LBS_MULTIPLESEL) and extended
// (LBS_EXTENDEDSEL) selection, sorted lists, owner-drawn items of a fixed or
// variable height (WM_MEASUREITEM, WM_DRAWITEM, WM_COMPAREITEM for sorted
// lists without strings), item data, a vertical scroll bar kept in step
// with the items and a horizontal one for the horizontal extent, keys
// (arrows, Home/End, PgUp/PgDn, Shift and Ctrl in extended lists, typing
// the start of an item) and the mouse; multi-column lists (LBS_MULTICOLUMN,
// LB_SETCOLUMNWIDTH) laid out in columns that scroll across. The same
// procedure serves the "ComboLBox" class, the list of a combo box.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/controls.h"
#include "ui/controls/lists.h"
#include "ui/controls/look.h"
#include "ui/wm/wm_internal.h"

namespace zv::controls {
namespace {

// Typed characters closer together than this search on from the ones before.
constexpr uint64_t kTypeAheadMs = 1000;
constexpr int kTextMargin = 2;

// An item's text is a piece of its list's text store.
struct Item {
  // An offset and not a pointer, so that the item stays valid when the store grows and its buffer
  // moves. PackTexts rewrites it.
  uint32_t at = 0;   // where its text starts in the store
  uint32_t len = 0;  // its length
  // In a list without strings this is the item itself, the value passed with LB_ADDSTRING.
  // LB_SETITEMDATA replaces it.
  ULONG_PTR data = 0;
  // Used by multiple and extended lists; a single-selection list keeps its choice in ListBox::sel.
  bool selected = false;
  int height = 0;  // variable-height lists
};

// The state of one list window, made at WM_NCCREATE and deleted at WM_NCDESTROY, with its pointer
// kept in the window's extra bytes. In sel, caret and anchor -1 stands for none.
struct ListBox {
  std::vector<Item> items;
  // The items' texts one after the other, and how much of it belongs to
  // items deleted since it was last packed; kept when emptied, so that
  // filling a list again allocates nothing per item.
  std::u16string texts;
  // Counted in char16_t units, like Item::len. An item's length has to be added here whenever the
  // item goes but its text stays in the store.
  size_t deadText = 0;
  int sel = -1;     // single selection
  int caret = -1;   // the focus item
  int anchor = -1;  // extended selection's fixed end
  // An item index, whereas hpos counts pixels. Whatever shrinks the list or enlarges the window
  // has to clamp it to MaxTop again.
  int top = 0;
  // The height of every row in a fixed-height list. In a variable-height list it is the height
  // proposed to the owner for a new item.
  int itemHeight = 0;
  int extent = 0;  // horizontal extent
  int columnWidth = 0;  // LB_SETCOLUMNWIDTH of a multi-column list (0: the default)
  int hpos = 0;
  HFONT font = nullptr;
  bool focus = false;
  bool tracking = false;  // the left button went down on the list
  // Set while UpdateScroll runs. A bar that appears or goes can resize the client area, and the
  // WM_SIZE that follows calls UpdateScroll again.
  bool scrollGuard = false;
  bool vbar = false;  // made with WS_VSCROLL / WS_HSCROLL: the bars come
  bool hbar = false;  // and go with what there is to scroll
  HWND combo = nullptr;  // a combo box's list
  bool popup = false;    // a drop-down combo box's list
  // While this is set, losing the mouse capture does not close the dropped list. SB_ENDSCROLL
  // clears it.
  bool scrolling = false;  // the dropped list's own scroll bar is pressed
  std::u16string typed;
  uint64_t typedAt = 0;
};

// The view points into the store, so it is good only until the store is next appended to, packed
// or cleared. The test is needed because substr throws when the start lies past the end.
std::u16string_view TextOf(const ListBox& lb, const Item& it) {
  if (it.at > lb.texts.size()) return {};  // emptied while the item was being made
  return std::u16string_view(lb.texts).substr(it.at, it.len);
}

// Null before WM_NCCREATE and after WM_NCDESTROY. ButtonDown and WM_KEYDOWN call it again after
// sending messages, to learn whether the list still exists.
ListBox* Get(HWND h) { return reinterpret_cast<ListBox*>(GetWindowLongPtrW(h, 0)); }
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }
bool OwnerDraw(DWORD s) { return (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS holds plain values. For such a list the LPARAM of
// LB_ADDSTRING or LB_FINDSTRING is data and must not be read as a pointer.
bool HasStrings(DWORD s) { return !OwnerDraw(s) || (s & LBS_HASSTRINGS); }
bool Multi(DWORD s) { return (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
int Count(const ListBox& lb) { return static_cast<int>(lb.items.size()); }

// Owner-draw messages and notifications go to the parent, for a combo
// box's list to the combo box's parent under the combo box's id.
HWND Owner(HWND h, const ListBox& lb) { return lb.combo ? GetParent(lb.combo) : GetParent(h); }
UINT OwnerId(HWND h, const ListBox& lb) { return static_cast<UINT>(GetDlgCtrlID(lb.combo ? lb.combo : h)); }
UINT CtlType(const ListBox& lb) { return lb.combo ? ODT_COMBOBOX : ODT_LISTBOX; }

// The message is sent and not posted, so the receiver runs before this returns and may change or
// end the list. Each caller therefore makes it the last thing it does with the list.
void Notify(HWND h, const ListBox& lb, int code) {
  if (lb.combo) {
    // The combo box hears every change of its list.
    SendMessageW(lb.combo, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), static_cast<WORD>(code)), reinterpret_cast<LPARAM>(h));
    return;
  }
  // Running out of memory is reported even to a parent that did not ask for notifications with
  // LBS_NOTIFY.
  if (!(Style(h) & LBS_NOTIFY) && code != LBN_ERRSPACE) return;
  if (HWND parent = GetParent(h))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), static_cast<WORD>(code)), reinterpret_cast<LPARAM>(h));
}

// Case folding for comparisons: Latin, Greek and Cyrillic capitals.
char16_t Fold(char16_t c) {
  // The small letters lie 32 codes above the capitals: 0x41 becomes 0x61 and 0x410 becomes 0x430.
  // 0xD7 is the multiplication sign in the middle of the Latin-1 capitals, and 0x3A2 is no letter.
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return static_cast<char16_t>(c + 32);
  // These Cyrillic capitals have their small letters 80 codes on, so 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Latin Extended-A pairs: even capitals before odd small letters, but
    // 0x139..0x148 and 0x179..0x17E pair odd capitals with even ones.
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // A capital and its small letter are neighbours here: the even 0x100 gives 0x101, and in the
    // odd ranges 0x139 gives 0x13A. A small letter fails the test and falls through unchanged.
    if (oddCapitals ? (c & 1) : !(c & 1)) return static_cast<char16_t>(c + 1);
  }
  return c;
}

// Orders by folded character codes, not by the rules of a language, and puts a text before its own
// extensions: "ab" comes before "ABC". Sorting and exact searches share it, so both ignore case.
int CompareText(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// An empty prefix matches every text, so a search for an empty string stops at the first item it
// looks at.
bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Fold(text[i]) != Fold(prefix[i])) return false;
  return true;
}

using zv::look::FontHeight;

// An index outside a variable-height list gets the list's default height. LB_GETITEMRECT relies on
// this when it asks for item 0 of an empty list.
int ItemHeight(const ListBox& lb, int i, DWORD style) {
  if ((style & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < Count(lb)) return lb.items[static_cast<size_t>(i)].height;
  return lb.itemHeight;
}

int ClientHeight(HWND h) {
  RECT rc{};
  GetClientRect(h, &rc);
  return rc.bottom - rc.top;
}

// A multi-column list (LBS_MULTICOLUMN, rows of one height) fills its
// columns top down, one after the other from the left; its top index is
// the first item of the first column shown, and it scrolls by columns.
constexpr UINT kSetColumnWidth = 0x0195;  // LB_SETCOLUMNWIDTH
constexpr int kDefaultColumnWidth = 120;
// Variable heights switch columns off, because the column arithmetic divides by one common row
// height.
bool MultiColumn(DWORD style) { return (style & LBS_MULTICOLUMN) && !(style & LBS_OWNERDRAWVARIABLE); }
int RowsPerColumn(HWND h, const ListBox& lb) {
  // At least 1 even in a tiny window, since callers divide by the result. A client height of 100
  // with rows of 16 gives 6; the partial seventh row is not used.
  return std::max(1, lb.itemHeight > 0 ? ClientHeight(h) / lb.itemHeight : 1);
}
int ColumnWidthOf(const ListBox& lb) { return lb.columnWidth > 0 ? lb.columnWidth : kDefaultColumnWidth; }
int ColumnCount(HWND h, const ListBox& lb) {
  const int rows = RowsPerColumn(h, lb);
  // Rounds up so that a partly filled last column counts: 13 items in rows of 6 give (13 + 5) / 6
  // = 3 columns.
  return (Count(lb) + rows - 1) / rows;
}
int VisibleColumns(HWND h, const ListBox& lb) {
  RECT rc{};
  GetClientRect(h, &rc);
  // Counts whole columns: a width of 300 with columns of 120 gives 2. The minimum of 1 keeps
  // paging and scrolling moving when one column is wider than the window.
  return std::max(1, static_cast<int>(rc.right) / ColumnWidthOf(lb));
}

// Items wholly visible from the top index (at least one).
int PageCount(HWND h, const ListBox& lb) {
  const DWORD style = Style(h);
  const int ch = ClientHeight(h);
  if (!(style & LBS_OWNERDRAWVARIABLE)) return std::max(1, lb.itemHeight > 0 ? ch / lb.itemHeight : 1);
  // With variable heights the answer depends on the top item. Heights of 20, 30 and 40 in a client
  // height of 60 give 2, as the third item would end at 90.
  int y = 0, n = 0;
  for (int i = lb.top; i < Count(lb); ++i) {
    y += ItemHeight(lb, i, style);
    if (y > ch) break;
    ++n;
  }
  return std::max(1, n);
}

// The largest top index that still fills the window.
int MaxTop(HWND h, const ListBox& lb) {
  const DWORD style = Style(h);
  const int ch = ClientHeight(h);
  // Whole columns turned back into an item index: 5 columns with 2 visible and 6 rows each give 3
  // * 6 = 18.
  if (MultiColumn(style)) return std::max(0, ColumnCount(h, lb) - VisibleColumns(h, lb)) * RowsPerColumn(h, lb);
  if (!(style & LBS_OWNERDRAWVARIABLE)) {
    const int page = std::max(1, lb.itemHeight > 0 ? ch / lb.itemHeight : 1);
    return std::max(0, Count(lb) - page);
  }
  // Walks up from the end while the items still fit. Heights of 20, 30 and 40 in a client height
  // of 75 take the last two (70) and stop at index 1.
  int y = 0, i = Count(lb);
  while (i > 0 && y + ItemHeight(lb, i - 1, style) <= ch) y += ItemHeight(lb, --i, style);
  // When even the last item is taller than the window the walk takes nothing and i equals the
  // count, so it is brought back to the last item. An empty list gives 0.
  return std::min(i, std::max(0, Count(lb) - 1));
}

// Gives client coordinates for items scrolled out of view too, which then lie outside the client
// area. Nothing is clipped here.
RECT ItemRect(HWND h, const ListBox& lb, int i) {
  RECT rc{};
  GetClientRect(h, &rc);
  const DWORD style = Style(h);
  if (MultiColumn(style)) {
    const int rows = RowsPerColumn(h, lb), cx = ColumnWidthOf(lb);
    // The column is counted from the first one shown, so items to the left of it get a negative
    // one. With 6 rows and top 12, item 15 is in column 0, row 3, and item 5 in column -1, row 5.
    const int col = i / rows - lb.top / rows, row = i % rows;
    return RECT{col * cx, row * lb.itemHeight, (col + 1) * cx, (row + 1) * lb.itemHeight};
  }
  int y = 0;
  if (style & LBS_OWNERDRAWVARIABLE) {
    // Below the top item the heights in between are added up; above it they are subtracted, giving
    // a negative y.
    if (i >= lb.top)
      for (int k = lb.top; k < i; ++k) y += ItemHeight(lb, k, style);
    else
      for (int k = i; k < lb.top; ++k) y -= ItemHeight(lb, k, style);
  } else {
    y = (i - lb.top) * lb.itemHeight;
  }
  // A row covers at least the client width, or the horizontal extent if that is larger, and moves
  // left by hpos. Extent 500, client width 200 and hpos 50 give a row from -50 to 450.
  const int width = std::max<int>(rc.right, lb.extent);
  return RECT{-lb.hpos, y, width - lb.hpos, y + ItemHeight(lb, i, style)};
}

// The item at a client point (the nearest when outside); -1 for an empty list.
int ItemAt(HWND h, const ListBox& lb, POINT p, bool* outside) {
  RECT rc{};
  GetClientRect(h, &rc);
  *outside = p.x < rc.left || p.x >= rc.right || p.y < rc.top || p.y >= rc.bottom;
  if (lb.items.empty()) return -1;
  const DWORD style = Style(h);
  if (MultiColumn(style)) {
    const int rows = RowsPerColumn(h, lb);
    // A point left of the window counts as the first column shown. One to the right gives a later
    // column, so a drag past the edge reaches items not yet visible.
    const int col = lb.top / rows + std::max(0, static_cast<int>(p.x)) / ColumnWidthOf(lb);
    const int row = std::clamp(static_cast<int>(p.y) / std::max(1, lb.itemHeight), 0, rows - 1);
    const int i = col * rows + row;
    // The last column may be partly empty; a point in its free cells gives the last item but
    // counts as outside.
    if (i >= Count(lb)) {
      *outside = true;
      return Count(lb) - 1;
    }
    return i;
  }
  // Above the window the answer is the item just before the top one, so each move of a drag up
  // there lets MouseMove scroll the list back by one item.
  if (p.y < 0) return std::max(0, lb.top - 1);
  int y = 0;
  // The walk does not stop at the bottom of the window, so a point below it finds the item that
  // would be there if the window were taller.
  for (int i = lb.top; i < Count(lb); ++i) {
    y += ItemHeight(lb, i, style);
    if (p.y < y) return i;
  }
  *outside = true;
  return Count(lb) - 1;
}

void UpdateScroll(HWND h, ListBox& lb) {
  if (lb.scrollGuard) return;
  lb.scrollGuard = true;
  const DWORD style = Style(h);
  // With LBS_DISABLENOSCROLL a bar without use stays in place, disabled, instead of disappearing.
  const UINT keep = (style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0u;
  if (lb.vbar && MultiColumn(style)) {
    // A multi-column list scrolls across only.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, 0, 0, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  } else if (lb.vbar) {
    // The highest position a scroll bar reaches is nMax - nPage + 1, which agrees with MaxTop for
    // rows of one height: 20 items with a page of 6 give 19 - 6 + 1 = 14.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, std::max(0, Count(lb) - 1),
                  static_cast<UINT>(PageCount(h, lb)), lb.top, 0};
    // PageCount gives at least 1 even without items, so the page is set to 0 by hand.
    if (lb.items.empty()) si.nPage = 0;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  if (lb.hbar && MultiColumn(style)) {
    // Columns: the position is the first column shown.
    const int rows = RowsPerColumn(h, lb);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, std::max(0, ColumnCount(h, lb) - 1),
                  static_cast<UINT>(VisibleColumns(h, lb)), lb.top / rows, 0};
    // When all columns fit, the range shrinks to nothing and the bar goes, unless the list was
    // asked to keep it.
    if (ColumnCount(h, lb) <= VisibleColumns(h, lb) && !keep) si.nMax = 0;
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
  } else if (lb.hbar) {
    RECT rc{};
    GetClientRect(h, &rc);
    // This bar works in pixels: the range is the extent, the page is the client width and the
    // position is hpos.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, std::max(0, lb.extent - 1),
                  static_cast<UINT>(std::max<LONG>(rc.right, 0)), lb.hpos, 0};
    if (lb.extent <= 0) si.nMax = 0;
    if (lb.extent <= rc.right && !keep) si.nMax = 0;
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
  }
  lb.scrollGuard = false;
}

// Callers may pass any index, also a negative one or one past the end, and leave the limits to
// this. An unchanged top returns before the bars are updated, so a caller that changed something
// else has to call UpdateScroll itself.
void SetTop(HWND h, ListBox& lb, int top) {
  top = std::clamp(top, 0, MaxTop(h, lb));
  // The top must begin a column: with 6 rows, 15 becomes 12. Rounding down after the clamp cannot
  // pass MaxTop.
  if (MultiColumn(Style(h))) top -= top % RowsPerColumn(h, lb);
  if (top == lb.top) return;
  lb.top = top;
  UpdateScroll(h, lb);
  InvalidateRect(h, nullptr, TRUE);
}

void EnsureVisible(HWND h, ListBox& lb, int i) {
  if (i < 0 || i >= Count(lb)) return;
  if (MultiColumn(Style(h))) {
    const int rows = RowsPerColumn(h, lb), visible = VisibleColumns(h, lb);
    const int col = i / rows, first = lb.top / rows;
    // Scrolls by as few columns as will do. With 2 columns visible from column 0, showing column 3
    // makes column 2 the first one.
    if (col < first) SetTop(h, lb, col * rows);
    else if (col >= first + visible) SetTop(h, lb, (col - visible + 1) * rows);
    return;
  }
  if (i < lb.top) {
    SetTop(h, lb, i);
    return;
  }
  const DWORD style = Style(h);
  const int ch = ClientHeight(h);
  int top = lb.top;
  // The distance from the top of item t to the bottom of item i. The loop below raises the top
  // until this fits: with rows of 20, a client height of 60 and i = 4, it tries 100, 80 and 60 and
  // stops at top 2. An item taller than the window ends up as the top item.
  auto bottom = [&](int t) {
    int y = 0;
    for (int k = t; k <= i; ++k) y += ItemHeight(lb, k, style);
    return y;
  };
  while (top < i && bottom(top) > ch) ++top;
  SetTop(h, lb, top);
}

// An index of -1 or past the end does nothing, so callers can pass the old selection or caret
// without checking whether there was one.
void Invalidate(HWND h, const ListBox& lb, int i) {
  if (i < 0 || i >= Count(lb)) return;
  RECT r = ItemRect(h, lb, i);
  InvalidateRect(h, &r, TRUE);
}

// Asks the owner for a height. With an item the answer goes to that item; with null it becomes the
// height of all rows of a fixed-height list.
void Measure(HWND h, ListBox& lb, int index, Item* item) {
  const DWORD style = Style(h);
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = CtlType(lb);
  mis.CtlID = OwnerId(h, lb);
  mis.itemID = static_cast<UINT>(index);
  // Filled in before the message is sent, so an owner that leaves the structure alone keeps the
  // present height.
  mis.itemHeight = static_cast<UINT>(lb.itemHeight);
  mis.itemData = item ? item->data : 0;
  (void)style;
  RECT rc{};
  GetClientRect(h, &rc);
  mis.itemWidth = static_cast<UINT>(rc.right);
  if (HWND owner = Owner(h, lb)) SendMessageW(owner, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // Zero would break the layout, which divides by the row height, so it becomes 1. 300 becomes
  // 255, the same limit that LB_SETITEMHEIGHT has.
  const int height = std::clamp(static_cast<int>(mis.itemHeight), 1, 255);
  if (item)
    item->height = height;
  else
    lb.itemHeight = height;
}

// Negative, zero or positive as a goes before, with or after b. Lists without strings leave the
// decision to the owner through WM_COMPAREITEM; an item not yet in the list has the index -1.
int Compare(HWND h, const ListBox& lb, const Item& a, int ia, const Item& b, int ib) {
  const DWORD style = Style(h);
  if (HasStrings(style)) return CompareText(TextOf(lb, a), TextOf(lb, b));
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = CtlType(lb);
  cis.CtlID = OwnerId(h, lb);
  cis.hwndItem = lb.combo ? lb.combo : h;
  cis.itemID1 = static_cast<UINT>(ia);
  cis.itemData1 = a.data;
  cis.itemID2 = static_cast<UINT>(ib);
  cis.itemData2 = b.data;
  cis.dwLocaleId = 0x0409;
  HWND owner = Owner(h, lb);
  // Without an owner all items count as equal, and a sorted insertion then puts the new one at the
  // end.
  return owner ? static_cast<int>(SendMessageW(owner, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis))) : 0;
}

// A new item of the message's string (put in the store) or data.
Item FromParam(ListBox& lb, DWORD style, LPARAM l) {
  Item it;
  if (HasStrings(style)) {
    const auto* s = reinterpret_cast<const char16_t*>(l);
    // A null pointer gives an item with an empty text, not an error.
    if (s) {
      const size_t n = zv::StrLenN(s, zv::wm::kMaxText);
      // Item keeps 32-bit offsets. A store that would outgrow them is treated like exhausted
      // memory, which Insert turns into LB_ERRSPACE.
      if (lb.texts.size() + n > UINT32_MAX) throw std::bad_alloc();
      it.at = static_cast<uint32_t>(lb.texts.size());
      it.len = static_cast<uint32_t>(n);
      lb.texts.append(s, n);
    }
  } else {
    it.data = static_cast<ULONG_PTR>(l);
  }
  return it;
}

// Drops the texts of deleted items from the store once they are most of it.
void PackTexts(ListBox& lb) {
  // Packs once at least 1024 units are dead and they make up at least half of the store. In a
  // store of 3000 units, 1400 dead ones stay and 1500 are dropped, so the copying is spread over
  // many deletions.
  if (lb.deadText < 1024 || lb.deadText * 2 < lb.texts.size()) return;
  std::u16string packed;
  packed.reserve(lb.texts.size() - lb.deadText);
  for (Item& it : lb.items) {
    // The new place is noted first but stored in the item only after the copy, because TextOf
    // still has to read the text from its old place.
    const uint32_t at = static_cast<uint32_t>(packed.size());
    packed.append(TextOf(lb, it));
    it.at = at;
  }
  lb.texts.swap(packed);
  lb.deadText = 0;
}

// An index of -1 appends. With sorted set the index is worked out here and the one passed in is
// not used. Returns the new item's index, LB_ERR or LB_ERRSPACE.
LRESULT Insert(HWND h, ListBox& lb, int index, LPARAM l, bool sorted) {
  const DWORD style = Style(h);
  if (index < -1 || index > Count(lb)) return LB_ERR;
  try {
    // The text goes into the store before the position is known, because Compare reads both texts
    // from there.
    Item it = FromParam(lb, style, l);
    if (sorted) {
      // Finds the place after the last item that is not greater, so equal items stay in the order
      // they were added. "Bear" put into apple, bear, cat meets bear (equal, lo = 2), then cat
      // (greater, hi = 2) and goes in at 2.
      int lo = 0, hi = Count(lb);
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Compare(h, lb, lb.items[static_cast<size_t>(mid)], mid, it, -1) <= 0)
          lo = mid + 1;
        else
          hi = mid;
      }
      index = lo;
    } else if (index == -1) {
      index = Count(lb);
    }
    // The owner is asked before the item is in the list, but with its data and the index it is
    // about to have.
    if (style & LBS_OWNERDRAWVARIABLE) {
      it.height = lb.itemHeight;
      Measure(h, lb, index, &it);
    }
    try {
      lb.items.insert(lb.items.begin() + index, it);
    } catch (const std::bad_alloc&) {
      // The text is already in the store but no item will own it, so it counts as dead. The
      // rethrow takes this failure to the same report as the others.
      lb.deadText += it.len;
      throw;
    }
  } catch (const std::bad_alloc&) {
    Notify(h, lb, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  // An index at or after the insertion point moves up with its item: with selection 3, inserting
  // at 3 makes it 4. The value -1 is never reached, because index is at least 0 here.
  if (lb.sel >= index) ++lb.sel;
  if (lb.caret >= index) ++lb.caret;
  if (lb.anchor >= index) ++lb.anchor;
  UpdateScroll(h, lb);
  InvalidateRect(h, nullptr, TRUE);
  return index;
}

LRESULT Delete(HWND h, ListBox& lb, int index) {
  if (index < 0 || index >= Count(lb)) return LB_ERR;
  // Has to come before the erase, while the item's length can still be read.
  lb.deadText += lb.items[static_cast<size_t>(index)].len;
  lb.items.erase(lb.items.begin() + index);
  PackTexts(lb);
  // Selection and anchor follow their item: they are lost when it is deleted and move down by one
  // when an earlier one goes.
  auto fix = [&](int& v) {
    if (v == index)
      v = -1;
    else if (v > index)
      --v;
  };
  fix(lb.sel);
  // The caret is not dropped like the selection. When its item goes it keeps its index and so
  // lands on the next item; past the end it steps back. With three items, deleting 2 moves it to
  // 1, and deleting the sole item leaves -1.
  if (lb.caret > index || (lb.caret == index && lb.caret >= Count(lb))) --lb.caret;
  fix(lb.anchor);
  lb.top = std::clamp(lb.top, 0, MaxTop(h, lb));
  UpdateScroll(h, lb);
  InvalidateRect(h, nullptr, TRUE);
  return Count(lb);
}

void Reset(HWND h, ListBox& lb) {
  lb.items.clear();
  lb.texts.clear();
  lb.deadText = 0;
  // The horizontal extent, hpos, column width and row height belong to the list and not to its
  // items, so they stay as they are.
  lb.sel = lb.caret = lb.anchor = -1;
  lb.top = 0;
  UpdateScroll(h, lb);
  InvalidateRect(h, nullptr, TRUE);
}

bool IsSelected(HWND h, const ListBox& lb, int i) {
  if (i < 0 || i >= Count(lb)) return false;
  return Multi(Style(h)) ? lb.items[static_cast<size_t>(i)].selected : lb.sel == i;
}

// Selects one item alone (single: the selection; multi: only it).
bool SelectOnly(HWND h, ListBox& lb, int i) {
  bool changed = false;
  if (Multi(Style(h))) {
    for (int k = 0; k < Count(lb); ++k) {
      const bool want = k == i;
      if (lb.items[static_cast<size_t>(k)].selected != want) {
        lb.items[static_cast<size_t>(k)].selected = want;
        Invalidate(h, lb, k);
        changed = true;
      }
    }
  } else if (lb.sel != i) {
    Invalidate(h, lb, lb.sel);
    lb.sel = i;
    Invalidate(h, lb, i);
    changed = true;
  }
  return changed;
}

void SetCaret(HWND h, ListBox& lb, int i) {
  if (lb.caret == i) return;
  Invalidate(h, lb, lb.caret);
  lb.caret = i;
  Invalidate(h, lb, i);
}

// Takes the ends in either order and includes both. With only set, everything outside the range is
// deselected; without it those items keep their state, which is how Ctrl adds a range to a
// selection.
bool SelectRange(HWND h, ListBox& lb, int from, int to, bool only) {
  if (from > to) std::swap(from, to);
  bool changed = false;
  for (int k = 0; k < Count(lb); ++k) {
    const bool in = k >= from && k <= to;
    bool& s = lb.items[static_cast<size_t>(k)].selected;
    if (in && !s) {
      s = true;
      changed = true;
      Invalidate(h, lb, k);
    } else if (!in && only && s) {
      s = false;
      changed = true;
      Invalidate(h, lb, k);
    }
  }
  return changed;
}

LRESULT Find(HWND h, const ListBox& lb, int start, LPARAM l, bool exact) {
  const int n = Count(lb);
  if (n == 0) return LB_ERR;
  const DWORD style = Style(h);
  std::u16string_view key;
  if (HasStrings(style)) {
    const auto* s = reinterpret_cast<const char16_t*>(l);
    if (!s) return LB_ERR;
    key = std::u16string_view(s, zv::StrLenN(s, zv::wm::kMaxText));
  }
  // A start outside the list means before the first item, so the search begins at item 0.
  if (start < -1 || start >= n) start = -1;
  for (int k = 1; k <= n; ++k) {
    // Begins after start and wraps round, looking at start itself last: four items and start 2
    // give 3, 0, 1, 2. Every item is looked at once.
    const int i = (start + k) % n;
    const Item& it = lb.items[static_cast<size_t>(i)];
    const bool hit = HasStrings(style) ? (exact ? CompareText(TextOf(lb, it), key) == 0 : StartsWith(TextOf(lb, it), key))
                                       : it.data == static_cast<ULONG_PTR>(l);
    if (hit) return i;
  }
  return LB_ERR;
}

// --- Painting ---------------------------------------------------------------

void PaintItem(HWND h, HDC dc, const ListBox& lb, int i, const RECT& rc, DWORD style, bool enabled) {
  const Item& it = lb.items[static_cast<size_t>(i)];
  const bool selected = !(style & LBS_NOSEL) && IsSelected(h, lb, i);
  // A single-selection list whose caret was not set yet shows the focus on its selected item.
  const bool focusItem = lb.focus && i == (Multi(style) ? lb.caret : (lb.caret >= 0 ? lb.caret : lb.sel));
  // The owner draws the whole item, highlight and focus included, from the state bits; nothing is
  // added after it returns.
  if (OwnerDraw(style)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = CtlType(lb);
    dis.CtlID = OwnerId(h, lb);
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0u) | (focusItem ? ODS_FOCUS : 0u) | (enabled ? 0u : ODS_DISABLED);
    dis.hwndItem = lb.combo ? lb.combo : h;
    dis.hDC = dc;
    dis.rcItem = rc;
    dis.itemData = it.data;
    if (HWND owner = Owner(h, lb)) SendMessageW(owner, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  // Other items need no fill, because Paint has already covered the client area with the list's
  // brush.
  if (selected) FillRect(dc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT tr = rc;
  tr.left += kTextMargin;
  const std::u16string_view text = TextOf(lb, it);
  DrawLineText(dc, text.data(), static_cast<int>(text.size()), tr,
               DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  if (focusItem) DrawFocusRect(dc, &rc);
}

void Paint(HWND h, HDC dc, ListBox& lb) {
  RECT rc{};
  GetClientRect(h, &rc);
  const DWORD style = Style(h);
  // The list of a combo box looks disabled when the combo box is, whatever its own state.
  const bool enabled = IsWindowEnabled(lb.combo ? lb.combo : h) != FALSE;
  HWND owner = Owner(h, lb);
  // The owner may choose the background brush, and may set colours in the device context. Without
  // an answer the window colour is used.
  HBRUSH brush = owner ? reinterpret_cast<HBRUSH>(SendMessageW(owner, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(h)))
                       : nullptr;
  if (!brush) brush = GetSysColorBrush(COLOR_WINDOW);
  FillRect(dc, &rc, brush);
  // Selected before the items are drawn, so that owners drawing their own items find the list's
  // font in the device context as well. The old font goes back at the end.
  HGDIOBJ old = SelectObject(dc, zv::look::FontOr(lb.font));
  const bool columns = MultiColumn(style);
  for (int i = lb.top; i < Count(lb); ++i) {
    RECT ir = ItemRect(h, lb, i);
    // Items run down in a plain list, so the first one below the window ends the loop. In columns
    // they run across, and the first column beyond the right edge does.
    if (columns ? ir.left >= rc.right : ir.top >= rc.bottom) break;
    PaintItem(h, dc, lb, i, ir, style, enabled);
  }
  // An empty list with the focus shows the focus on its first line.
  if (lb.items.empty() && lb.focus && !OwnerDraw(style) && !lb.combo) {
    RECT fr{0, 0, rc.right, lb.itemHeight};
    DrawFocusRect(dc, &fr);
  }
  SelectObject(dc, old);
}

// --- Keys and mouse ----------------------------------------------------------

void ChangeBy(HWND h, ListBox& lb, int target, unsigned mods) {
  const DWORD style = Style(h);
  const int n = Count(lb);
  if (n == 0) return;
  target = std::clamp(target, 0, n - 1);
  bool changed = false;
  if (style & LBS_EXTENDEDSEL) {
    if (mods & zv::look::kPushed) {  // Shift: from the anchor
      // The anchor stays put while Shift is held. With anchor 2, going to 5 selects 2 to 5, and
      // going back to 3 leaves 2 to 3. With Ctrl as well, items outside the range keep their
      // state.
      if (lb.anchor < 0) lb.anchor = lb.caret >= 0 ? lb.caret : 0;
      changed = SelectRange(h, lb, lb.anchor, target, !(mods & zv::look::kFocus));
    } else if (!(mods & zv::look::kFocus)) {  // no Ctrl: the item alone
      changed = SelectOnly(h, lb, target);
      lb.anchor = target;
    }
    // Ctrl without Shift reaches this with the selection untouched, so just the caret moves and
    // Space can then toggle its item.
    SetCaret(h, lb, target);
  } else if (style & LBS_MULTIPLESEL) {
    SetCaret(h, lb, target);
  } else {
    changed = SelectOnly(h, lb, target);
    SetCaret(h, lb, target);
  }
  EnsureVisible(h, lb, target);
  if (changed || !(style & LBS_MULTIPLESEL)) {
    // Sent last, after caret and scroll position are settled, and just when the selection really
    // changed.
    if (changed) Notify(h, lb, LBN_SELCHANGE);
  }
}

int Current(HWND h, const ListBox& lb) {
  if (Multi(Style(h))) return lb.caret;
  return lb.caret >= 0 ? lb.caret : lb.sel;
}

void KeyDown(HWND h, ListBox& lb, WPARAM vk) {
  const DWORD style = Style(h);
  const int n = Count(lb);
  if (n == 0) return;
  const int cur = Current(h, lb);
  const int page = PageCount(h, lb);
  unsigned mods = 0;
  if (GetKeyState(VK_SHIFT) < 0) mods |= zv::look::kPushed;
  if (GetKeyState(VK_CONTROL) < 0) mods |= zv::look::kFocus;
  int target;
  // Left and right go a column in a multi-column list.
  const int across = MultiColumn(style) ? RowsPerColumn(h, lb) : 1;
  switch (vk) {
    case VK_UP: target = cur < 0 ? 0 : cur - 1; break;
    case VK_LEFT: target = cur < 0 ? 0 : cur - across; break;
    case VK_DOWN: target = cur < 0 ? 0 : cur + 1; break;
    case VK_RIGHT: target = cur < 0 ? 0 : cur + across; break;
    // One item of the old page stays in view: a page of 6 moves by 5. The minimum of 1 keeps the
    // key working in a window that shows a single item.
    case VK_PRIOR: target = cur < 0 ? 0 : cur - std::max(1, page - 1); break;
    case VK_NEXT: target = cur < 0 ? 0 : cur + std::max(1, page - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE: {
      if (!Multi(style) || cur < 0) return;
      // A multiple list toggles the caret's item, as does an extended one with Ctrl; otherwise an
      // extended list selects that item alone. Either way it becomes the anchor for a later Shift.
      if ((style & LBS_MULTIPLESEL) || (mods & zv::look::kFocus)) {
        Item& it = lb.items[static_cast<size_t>(cur)];
        it.selected = !it.selected;
        lb.anchor = cur;
      } else {
        SelectOnly(h, lb, cur);
        lb.anchor = cur;
      }
      Invalidate(h, lb, cur);
      Notify(h, lb, LBN_SELCHANGE);
      return;
    }
    default:
      return;
  }
  ChangeBy(h, lb, target, mods);
}

void Char(HWND h, ListBox& lb, char16_t c) {
  // Codes below 0x20 are control characters such as Backspace, Enter and Escape, and do not take
  // part in the search.
  if (c < 0x20 || !HasStrings(Style(h)) || lb.items.empty()) return;
  const uint64_t now = zv::clock::NowTicks();
  const bool fresh = lb.typed.empty() || now - lb.typedAt > kTypeAheadMs;
  if (fresh) lb.typed.clear();
  // Set anew with each character, so the limit applies to the pause between two characters and not
  // to the whole word.
  lb.typedAt = now;
  lb.typed.push_back(c);
  // A first character searches after the current item, later ones from it.
  const int cur = Current(h, lb);
  // Find looks at start last, so a new search moves on to the next match, while cur - 1 makes a
  // longer prefix try the current item first. With the caret on "bear" after typing b, an e keeps
  // it there.
  const int start = fresh ? cur : cur - 1;
  std::u16string key = lb.typed;
  LRESULT i = Find(h, lb, start, reinterpret_cast<LPARAM>(key.c_str()), false);
  if (i == LB_ERR) return;
  ChangeBy(h, lb, static_cast<int>(i), 0);
}

void ButtonDown(HWND h, ListBox& lb, WPARAM keys, POINT p, bool dbl) {
  const DWORD style = Style(h);
  // A dropped list holds the mouse capture, so presses outside it arrive here too, in client
  // coordinates. One outside the window closes the list.
  if (lb.popup) {
    RECT wr, cr;
    GetWindowRect(h, &wr);
    POINT s = p;
    ClientToScreen(h, &s);
    GetClientRect(h, &cr);
    const bool inClient = p.x >= 0 && p.y >= 0 && p.x < cr.right && p.y < cr.bottom;
    const bool inWindow = s.x >= wr.left && s.x < wr.right && s.y >= wr.top && s.y < wr.bottom;
    if (!inWindow) {
      OnComboListEvent(lb.combo, ComboListEvent::kCancelled, -1);
      return;
    }
    if (!inClient) {
      // The list's own scroll bar.
      const LRESULT hit = SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
      if (hit == HTVSCROLL || hit == HTHSCROLL) {
        // Set before the call, because the scroll bar may take the capture while it is pressed,
        // and WM_CAPTURECHANGED would otherwise close the list.
        lb.scrolling = true;
        DefWindowProcW(h, WM_NCLBUTTONDOWN, hit, MAKELPARAM(s.x, s.y));
      }
      return;
    }
  } else {
    SetFocus(lb.combo ? lb.combo : h);
    if (Get(h) != &lb) return;  // LBN_SETFOCUS may have ended the control
  }
  bool outside = false;
  const int i = ItemAt(h, lb, p, &outside);
  if (i < 0) return;
  lb.tracking = true;
  // Keeps moves and the release coming while the pointer is outside a list that is not dropped
  // down.
  if (!lb.popup) SetCapture(h);
  // A list with LBS_NOSEL still tracks the button, but neither selection nor caret moves.
  if (style & LBS_NOSEL) return;
  if (style & LBS_EXTENDEDSEL) {
    // Shift selects from the anchor and leaves it in place, Ctrl toggles one item, and a plain
    // click selects one alone; the last two move the anchor. The change is shown at once, but
    // LBN_SELCHANGE waits for ButtonUp.
    if (keys & MK_SHIFT) {
      if (lb.anchor < 0) lb.anchor = i;
      SelectRange(h, lb, lb.anchor, i, !(keys & MK_CONTROL));
    } else if (keys & MK_CONTROL) {
      Item& it = lb.items[static_cast<size_t>(i)];
      it.selected = !it.selected;
      lb.anchor = i;
      Invalidate(h, lb, i);
    } else {
      SelectOnly(h, lb, i);
      lb.anchor = i;
    }
  } else if (style & LBS_MULTIPLESEL) {
    Item& it = lb.items[static_cast<size_t>(i)];
    it.selected = !it.selected;
    Invalidate(h, lb, i);
  } else {
    SelectOnly(h, lb, i);
  }
  SetCaret(h, lb, i);
  if (dbl) Notify(h, lb, LBN_DBLCLK);
}

void MouseMove(HWND h, ListBox& lb, POINT p) {
  const DWORD style = Style(h);
  bool outside = false;
  if (lb.popup) {
    // The dropped list follows the pointer.
    const int i = ItemAt(h, lb, p, &outside);
    // The selection moves without a notification. It counts as chosen when the button is released
    // over an item.
    if (!outside && i >= 0 && i != lb.sel) {
      SelectOnly(h, lb, i);
      SetCaret(h, lb, i);
    }
    return;
  }
  // In a multiple list each click toggles one item, so dragging does not select.
  if (!lb.tracking || (style & (LBS_MULTIPLESEL | LBS_NOSEL))) return;
  const int i = ItemAt(h, lb, p, &outside);
  if (i < 0) return;
  // ItemAt gives items beyond the edges during a drag, and bringing them into view is what scrolls
  // the list.
  EnsureVisible(h, lb, i);
  if (style & LBS_EXTENDEDSEL) {
    if (lb.anchor < 0) lb.anchor = i;
    SelectRange(h, lb, lb.anchor, i, true);
  } else {
    SelectOnly(h, lb, i);
  }
  SetCaret(h, lb, i);
}

void ButtonUp(HWND h, ListBox& lb, POINT p) {
  if (lb.popup) {
    bool outside = false;
    const int i = ItemAt(h, lb, p, &outside);
    lb.tracking = false;
    // A release outside the items leaves the dropped list open.
    if (!outside && i >= 0) OnComboListEvent(lb.combo, ComboListEvent::kChosen, i);
    return;
  }
  if (!lb.tracking) return;
  // Cleared before the capture is released, as ReleaseCapture sends WM_CAPTURECHANGED to this same
  // window.
  lb.tracking = false;
  if (GetCapture() == h) ReleaseCapture();
  // Sent on each tracked release, even when the click selected the item that was selected before.
  if (!(Style(h) & LBS_NOSEL)) Notify(h, lb, LBN_SELCHANGE);
}

void Scroll(HWND h, ListBox& lb, bool vertical, int code, int thumb) {
  if (vertical) {
    const int page = PageCount(h, lb);
    int top = lb.top;
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= page; break;
      case SB_PAGEDOWN: top += page; break;
      case SB_THUMBTRACK: case SB_THUMBPOSITION: top = thumb; break;
      case SB_TOP: top = 0; break;
      // Past the end on purpose; SetTop brings it back to the last full page.
      case SB_BOTTOM: top = Count(lb); break;
      case SB_ENDSCROLL:
        lb.scrolling = false;
        // Pressing the scroll bar took the capture from the dropped list. It takes it back to
        // notice clicks elsewhere, unless it has been hidden meanwhile.
        if (lb.popup && IsWindowVisible(h)) SetCapture(h);
        return;
      default: return;
    }
    SetTop(h, lb, top);
    return;
  }
  if (MultiColumn(Style(h))) {
    const int rows = RowsPerColumn(h, lb), page = VisibleColumns(h, lb) * rows;
    int top = lb.top;
    switch (code) {
      case SB_LINELEFT: top -= rows; break;
      case SB_LINERIGHT: top += rows; break;
      case SB_PAGELEFT: top -= page; break;
      case SB_PAGERIGHT: top += page; break;
      // UpdateScroll gives this bar its position in columns, so the thumb is turned back into an
      // item index: column 3 with 6 rows is item 18.
      case SB_THUMBTRACK: case SB_THUMBPOSITION: top = thumb * rows; break;
      case SB_LEFT: top = 0; break;
      case SB_RIGHT: top = Count(lb); break;
      case SB_ENDSCROLL:
        lb.scrolling = false;
        return;
      default: return;
    }
    SetTop(h, lb, top);
    return;
  }
  RECT rc{};
  GetClientRect(h, &rc);
  int pos = lb.hpos;
  const int line = std::max(1, lb.itemHeight);
  switch (code) {
    case SB_LINELEFT: pos -= line; break;
    case SB_LINERIGHT: pos += line; break;
    case SB_PAGELEFT: pos -= rc.right; break;
    case SB_PAGERIGHT: pos += rc.right; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: pos = thumb; break;
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = lb.extent; break;
    case SB_ENDSCROLL:
      lb.scrolling = false;
      if (lb.popup && IsWindowVisible(h)) SetCapture(h);
      return;
    default: return;
  }
  // The right edge of the extent stops at the right edge of the window: extent 500 and width 200
  // allow at most 300, and a narrower extent allows 0.
  pos = std::clamp(pos, 0, std::max(0, lb.extent - static_cast<int>(rc.right)));
  if (pos == lb.hpos) return;
  lb.hpos = pos;
  UpdateScroll(h, lb);
  InvalidateRect(h, nullptr, TRUE);
}

// The low word is the index and the high word is 1 for a point outside the items. An empty list
// answers index 0, outside.
LRESULT ItemFromPoint(HWND h, const ListBox& lb, LPARAM l) {
  bool outside = false;
  const int i = ItemAt(h, lb, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, &outside);
  if (i < 0) return MAKELONG(0, 1);
  return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
}

LRESULT ListBoxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ListBox* lb = Get(h);
  if (m == WM_NCCREATE) {
    auto* fresh = new ListBox;
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
    if (cs) {
      fresh->vbar = (cs->style & WS_VSCROLL) != 0;
      fresh->hbar = (cs->style & WS_HSCROLL) != 0;
    }
    // The list of a combo box gets its combo box through the creation parameters. It is a
    // drop-down list when it was not made as a child window.
    if (cs && (cs->style & LBS_COMBOBOX) && cs->lpCreateParams)
    {
      fresh->combo = static_cast<const ComboListParams*>(cs->lpCreateParams)->combo;
      fresh->popup = !(cs->style & WS_CHILD);
    }
    SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(fresh));
    return DefWindowProcW(h, m, w, l);
  }
  if (m == WM_NCDESTROY) {
    delete lb;
    // Messages that still arrive after this find no state and go to the default procedure.
    SetWindowLongPtrW(h, 0, 0);
    return DefWindowProcW(h, m, w, l);
  }
  if (!lb) return DefWindowProcW(h, m, w, l);
  ListBox& b = *lb;
  const DWORD style = Style(h);
  switch (m) {
    case WM_CREATE: {
      b.itemHeight = FontHeight(b.font);
      if (OwnerDraw(style)) {
        // Rows of a fixed height are measured once, here. With variable heights Insert asks for
        // each item.
        if (style & LBS_OWNERDRAWFIXED) Measure(h, b, 0, nullptr);
      }
      // Without LBS_NOINTEGRALHEIGHT the list shows whole items only: its
      // height loses what is left below the last whole one.
      if (!(style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) && !b.combo && b.itemHeight > 0) {
        // With a client height of 100 and rows of 16, 4 pixels are left over, and the window is
        // made 4 shorter.
        const int ch = ClientHeight(h), rest = ch % b.itemHeight;
        if (ch > b.itemHeight && rest) {
          RECT wr{};
          GetWindowRect(h, &wr);
          SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - rest,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      UpdateScroll(h, b);
      return 0;
    }
    case LB_ADDSTRING:
      return Insert(h, b, -1, l, (style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      // The caller's position counts here, even in a list with LBS_SORT.
      return Insert(h, b, static_cast<int>(w), l, false);
    case LB_DELETESTRING:
      return Delete(h, b, static_cast<int>(w));
    case LB_RESETCONTENT:
      Reset(h, b);
      return LB_OKAY;
    case LB_GETCOUNT:
      return Count(b);
    case LB_GETTEXT: {
      const int i = static_cast<int>(w);
      if (i < 0 || i >= Count(b)) return LB_ERR;
      const Item& it = b.items[static_cast<size_t>(i)];
      if (!HasStrings(style)) {
        // Without strings the buffer receives the item's value, and the length reported is the
        // size of that value.
        if (l) *reinterpret_cast<ULONG_PTR*>(l) = it.data;
        return sizeof(ULONG_PTR);
      }
      if (!l) return LB_ERR;
      auto* out = reinterpret_cast<char16_t*>(l);
      const std::u16string_view text = TextOf(b, it);
      // The message carries no buffer size, so the caller must provide room for LB_GETTEXTLEN
      // characters and the terminating zero.
      std::copy(text.begin(), text.end(), out);
      out[text.size()] = u'\0';
      return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN: {
      const int i = static_cast<int>(w);
      if (i < 0 || i >= Count(b)) return LB_ERR;
      return HasStrings(style) ? static_cast<LRESULT>(b.items[static_cast<size_t>(i)].len)
                               : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_SETCURSEL: {
      if (Multi(style)) return LB_ERR;
      const int i = static_cast<int>(w);
      // An index outside the list clears the selection but leaves the caret. An index of -1 goes
      // on below, clears both and also returns LB_ERR. Neither sends LBN_SELCHANGE, which is kept
      // for the user's changes.
      if (i < -1 || i >= Count(b)) {
        SelectOnly(h, b, -1);
        return LB_ERR;
      }
      SelectOnly(h, b, i);
      SetCaret(h, b, i);
      EnsureVisible(h, b, i);
      return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
      if (Multi(style)) return b.caret;
      return b.sel;
    case LB_SETSEL: {
      if (!Multi(style)) return LB_ERR;
      // Here the index is in l and the new state in w. An index of -1 applies to all items and
      // leaves caret and anchor alone.
      const int i = static_cast<int>(l);
      if (i < -1 || i >= Count(b)) return LB_ERR;
      for (int k = 0; k < Count(b); ++k) {
        if (i != -1 && k != i) continue;
        if (b.items[static_cast<size_t>(k)].selected != (w != 0)) {
          b.items[static_cast<size_t>(k)].selected = w != 0;
          Invalidate(h, b, k);
        }
      }
      if (i >= 0) {
        SetCaret(h, b, i);
        b.anchor = i;
      }
      return LB_OKAY;
    }
    case LB_GETSEL: {
      const int i = static_cast<int>(w);
      if (i < 0 || i >= Count(b)) return LB_ERR;
      return IsSelected(h, b, i) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!Multi(style)) return LB_ERR;
      return std::count_if(b.items.begin(), b.items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!Multi(style)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(l);
      const int cap = static_cast<int>(w);
      if (!out && cap > 0) return LB_ERR;
      int n = 0;
      for (int k = 0; k < Count(b) && n < cap; ++k)
        if (b.items[static_cast<size_t>(k)].selected) out[n++] = k;
      return n;
    }
    case LB_SELITEMRANGE: {
      if (!Multi(style)) return LB_ERR;
      // The ends may come in either order, and the loop stops at the last item if the range goes
      // further.
      const int from = LOWORD(l), to = HIWORD(l);
      for (int k = std::min(from, to); k <= std::max(from, to) && k < Count(b); ++k) {
        b.items[static_cast<size_t>(k)].selected = w != 0;
        Invalidate(h, b, k);
      }
      return LB_OKAY;
    }
    case LB_SETITEMDATA: {
      const int i = static_cast<int>(w);
      if (i < 0 || i >= Count(b)) return LB_ERR;
      b.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(l);
      return TRUE;
    }
    case LB_GETITEMDATA: {
      const int i = static_cast<int>(w);
      if (i < 0 || i >= Count(b)) return LB_ERR;
      return static_cast<LRESULT>(b.items[static_cast<size_t>(i)].data);
    }
    case LB_FINDSTRING:
      return Find(h, b, static_cast<int>(w), l, false);
    case LB_FINDSTRINGEXACT:
      return Find(h, b, static_cast<int>(w), l, true);
    case LB_SELECTSTRING: {
      if (Multi(style)) return LB_ERR;
      const LRESULT i = Find(h, b, static_cast<int>(w), l, false);
      if (i == LB_ERR) return LB_ERR;
      SelectOnly(h, b, static_cast<int>(i));
      SetCaret(h, b, static_cast<int>(i));
      EnsureVisible(h, b, static_cast<int>(i));
      return i;
    }
    case LB_SETTOPINDEX: {
      const int i = static_cast<int>(w);
      // Index 0 is accepted in an empty list, where it is the top index already.
      if (i < 0 || (i >= Count(b) && !(i == 0 && b.items.empty()))) return LB_ERR;
      SetTop(h, b, i);
      return LB_OKAY;
    }
    case LB_GETTOPINDEX:
      return b.top;
    case LB_GETITEMRECT: {
      const int i = static_cast<int>(w);
      if (!l || i < 0 || (i >= Count(b) && !(i == 0 && b.items.empty()))) return LB_ERR;
      *reinterpret_cast<RECT*>(l) = ItemRect(h, b, i);
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT:
      return ItemFromPoint(h, b, l);
    case LB_SETITEMHEIGHT: {
      const int height = LOWORD(l);
      if (height <= 0 || height > 255) return LB_ERR;
      if (style & LBS_OWNERDRAWVARIABLE) {
        const int i = static_cast<int>(w);
        if (i < 0 || i >= Count(b)) return LB_ERR;
        b.items[static_cast<size_t>(i)].height = height;
      } else {
        b.itemHeight = height;
      }
      // Taller or lower rows change how many fit, so the old top may now be past the last useful
      // one.
      b.top = std::clamp(b.top, 0, MaxTop(h, b));
      UpdateScroll(h, b);
      InvalidateRect(h, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT: {
      if (style & LBS_OWNERDRAWVARIABLE) {
        const int i = static_cast<int>(w);
        if (b.items.empty() && i == 0) return b.itemHeight;
        if (i < 0 || i >= Count(b)) return LB_ERR;
        return b.items[static_cast<size_t>(i)].height;
      }
      return b.itemHeight;
    }
    case LB_SETHORIZONTALEXTENT:
      b.extent = std::max(0, static_cast<int>(w));
      b.hpos = std::min(b.hpos, std::max(0, b.extent - 1));
      UpdateScroll(h, b);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return b.extent;
    case kSetColumnWidth:
      b.columnWidth = std::max(0, static_cast<int>(w));
      // The new width changes the number of visible columns, so the same top is clamped again.
      // SetTop does nothing further when it stays the same, hence the calls that follow.
      SetTop(h, b, b.top);
      UpdateScroll(h, b);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case LB_SETCARETINDEX: {
      const int i = static_cast<int>(w);
      if (i < 0 || i >= Count(b)) return LB_ERR;
      SetCaret(h, b, i);
      if (!LOWORD(l)) EnsureVisible(h, b, i);
      return LB_OKAY;
    }
    case LB_GETCARETINDEX:
      return Multi(style) ? b.caret : (b.caret >= 0 ? b.caret : b.sel);
    case LB_SETANCHORINDEX: {
      const int i = static_cast<int>(w);
      if (i < 0 || i >= Count(b)) return LB_ERR;
      b.anchor = i;
      return LB_OKAY;
    }
    case LB_GETANCHORINDEX:
      return b.anchor;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      b.font = reinterpret_cast<HFONT>(w);
      // Owner-drawn lists keep the height their owner gave.
      if (!OwnerDraw(style)) b.itemHeight = FontHeight(b.font);
      UpdateScroll(h, b);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(b.font);
    case WM_SETFOCUS:
      b.focus = true;
      // Gives the arrow keys and the focus rectangle a starting point in a list whose selection
      // has no caret yet.
      if (b.caret < 0 && !Multi(style)) b.caret = b.sel;
      Invalidate(h, b, Current(h, b));
      // An empty list has no current item to redraw, but its first line shows or loses the focus
      // rectangle.
      if (b.items.empty()) InvalidateRect(h, nullptr, TRUE);
      Notify(h, b, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b.focus = false;
      Invalidate(h, b, Current(h, b));
      if (b.items.empty()) InvalidateRect(h, nullptr, TRUE);
      Notify(h, b, LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      // The parent sees the key first. An answer of -2 means it did everything itself, 0 or more
      // is the item to go to, and -1 leaves the key to KeyDown.
      if ((style & LBS_WANTKEYBOARDINPUT) && !b.combo) {
        HWND parent = GetParent(h);
        const LRESULT r = parent ? SendMessageW(parent, WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(w), Current(h, b)),
                                                reinterpret_cast<LPARAM>(h))
                                 : -1;
        if (r == -2 || Get(h) != lb) return 0;  // the parent may have ended the control
        if (r >= 0) {
          ChangeBy(h, b, static_cast<int>(r), 0);
          return 0;
        }
      }
      KeyDown(h, b, w);
      return 0;
    case WM_CHAR:
      Char(h, b, static_cast<char16_t>(w));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ButtonDown(h, b, w, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, m == WM_LBUTTONDBLCLK && !b.popup);
      return 0;
    case WM_MOUSEMOVE:
      // The window's scroll bar gets the message first; what it handles must not move the
      // selection as well.
      if (LRESULT r = 0; zv::wm::WindowScrollBarMessage(h, m, w, l, &r)) return r;
      MouseMove(h, b, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return 0;
    case WM_LBUTTONUP:
      if (LRESULT r = 0; zv::wm::WindowScrollBarMessage(h, m, w, l, &r)) return r;
      ButtonUp(h, b, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return 0;
    case WM_CAPTURECHANGED:
      if (LRESULT r = 0; zv::wm::WindowScrollBarMessage(h, m, w, l, &r)) return r;
      if (!b.popup) {
        // A drag cut short this way ends without LBN_SELCHANGE, since ButtonUp acts only while
        // tracking is set.
        b.tracking = false;
      } else if (!b.scrolling && reinterpret_cast<HWND>(l) != h) {
        // Another window took the mouse: the dropped list closes.
        OnComboListEvent(b.combo, ComboListEvent::kCancelled, -1);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      // Keeps the window that was active before the list dropped down active when the list is
      // clicked.
      if (b.popup) return MA_NOACTIVATE;
      return DefWindowProcW(h, m, w, l);
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA;
      // Turning the wheel forward gives a positive count and scrolls up, three items a notch.
      if (notches) SetTop(h, b, b.top - 3 * notches);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      Scroll(h, b, m == WM_VSCROLL, LOWORD(w), static_cast<short>(HIWORD(w)));
      return 0;
    case WM_SIZE:
      // A taller window lowers the last useful top: 20 items with a page of 6 allow 14, with a
      // page of 10 only 10.
      b.top = std::clamp(b.top, 0, MaxTop(h, b));
      UpdateScroll(h, b);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_NCPAINT: {
      // The default painting comes first so that the frame is drawn over it. The window's device
      // context starts at the window's corner, so the frame begins at 0, 0.
      DefWindowProcW(h, m, w, l);
      // The dropped list's one-pixel frame.
      if (b.popup && (style & WS_BORDER)) {
        if (HDC dc = GetWindowDC(h)) {
          RECT wr{};
          GetWindowRect(h, &wr);
          RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
          FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
          ReleaseDC(h, dc);
        }
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing it first would just make the list
      // flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, b); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

}  // namespace

// Tells the text message code whether a given list's messages carry strings. Without it the plain
// values of an owner-drawn list would be taken for text pointers.
bool ListCarriesStrings(HWND h) { return HasStrings(Style(h)); }

void RegisterListBox() {
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and LBN_DBLCLK would not be sent.
  RegisterControlClass(u"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, IDC_ARROW);
  RegisterControlClass(u"ComboLBox", ListBoxProc, CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS, IDC_ARROW);
  using zv::wm::TextKind;
  for (UINT msg : {LB_ADDSTRING, LB_INSERTSTRING, LB_FINDSTRING, LB_FINDSTRINGEXACT, LB_SELECTSTRING})
    zv::wm::RegisterTextMessage(msg, TextKind::kInString, 0, ListCarriesStrings);
  zv::wm::RegisterTextMessage(LB_GETTEXT, TextKind::kIndexedOutString, LB_GETTEXTLEN, ListCarriesStrings);
  zv::wm::RegisterTextMessage(LB_GETTEXTLEN, TextKind::kIndexedLength, LB_GETTEXT, ListCarriesStrings);
}

}  // namespace zv::controls
