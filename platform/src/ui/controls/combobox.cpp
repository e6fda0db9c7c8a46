// The ComboBox class: simple (an edit above a list always shown), drop-down
// (an edit, id 1001, and a button that drops the list) and drop-down list
// (a selection field instead of the edit) combo boxes, owner-drawn ones
// included. The items live in a list box of the class "ComboLBox": a child
// of a simple combo box, else a top-level popup with its own surface,
// shown below the combo box and given the mouse capture while it is open;
// a click outside it closes it.
//
// CB_SETCURSEL notifies nothing. A click on an item of the open list sends
// CBN_SELENDOK, CBN_CLOSEUP then CBN_SELCHANGE; a click outside (or Esc)
// CBN_SELENDCANCEL and CBN_CLOSEUP; opening sends CBN_DROPDOWN first. Keys:
// F4 and Alt+Down or Alt+Up open and close the list; the arrows, PgUp/PgDn
// and Home/End change the selection with CBN_SELCHANGE, open or closed.
#include <algorithm>
#include <string>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/controls.h"
#include "ui/controls/lists.h"
#include "ui/controls/look.h"
#include "ui/wm/wm_internal.h"

namespace zv::controls {
namespace {

// Width in pixels of the sunken edge; the button and the field are laid out this far inside the
// window.
constexpr int kEdge = 2;
// comboboxex.cpp finds the edit with GetDlgItem and the literal 1001, so changing this value means
// changing it there too.
constexpr UINT kEditId = 1001;
constexpr UINT kListId = 1000;

// The state of one combo box, its pointer kept in the window's extra bytes at offset 0. It is
// allocated in WM_NCCREATE and deleted in WM_NCDESTROY, so a reference to it dangles once a
// notification handler has destroyed the window.
struct Combo {
  HWND list = nullptr;
  HWND edit = nullptr;
  // The edit's own window procedure, to which EditSubclass hands on what it does not take itself;
  // null until Create has subclassed the edit.
  WNDPROC editProc = nullptr;
  int fieldItemHeight = 0;  // the selection field's item height
  // Counts the list's frame as well as its rows. It comes from the height given at creation or
  // from a later resize taller than the field.
  int droppedHeight = 0;    // the list's height when dropped
  // A minimum: the list is shown at the wider of this and the combo box, so 0 means as wide as the
  // combo box.
  int droppedWidth = 0;
  // Set by Drop and cleared by CloseUp before its first notice, so a nested close from a handler
  // returns at once.
  bool dropped = false;
  bool focus = false;
  bool quiet = false;  // the edit's text is being set by the combo box
  // Cancelling the list goes back to this value; -1 stands for no selection. An LBN_SELCHANGE from
  // the open list updates it too, so a cancel returns to the selection last shown, which may
  // differ from the one at opening.
  int committed = -1;  // the selection the combo box shows
  HFONT font = nullptr;
  DWORD listBars = 0;  // WS_VSCROLL and WS_HSCROLL the combo box was made with
};

Combo* Get(HWND h) { return reinterpret_cast<Combo*>(GetWindowLongPtrW(h, 0)); }
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }
// The kind sits in the low two bits; a style that leaves them at 0 is treated as a simple combo
// box.
UINT Type(DWORD style) { return (style & 3u) ? (style & 3u) : CBS_SIMPLE; }
bool OwnerDraw(DWORD s) { return (s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// Owner-drawn items without CBS_HASSTRINGS are the application's own values, so their text must
// not be fetched or shown.
bool HasStrings(DWORD s) { return !OwnerDraw(s) || (s & CBS_HASSTRINGS); }

// The message is sent, not posted: the parent's handler runs before this returns and may destroy
// the combo box. Callers that go on using the state must check the window again first.
void Notify(HWND h, int code) {
  if (HWND parent = GetParent(h))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), static_cast<WORD>(code)), reinterpret_cast<LPARAM>(h));
}

using zv::look::FontHeight;

// The combo box's window height without its list.
int FieldWindowHeight(const Combo& c) { return c.fieldItemHeight + 2 * kEdge + 2; }

RECT ClientOf(HWND h) {
  RECT rc{};
  GetClientRect(h, &rc);
  return rc;
}

// The parts of a combo box laid out from its style and client rectangle:
// the drop button (empty for a simple combo box) and the field beside it.
struct Parts {
  RECT client{};
  RECT button{};
  RECT field{};
};

// Painting, hit testing, placing the edit and GetComboBoxInfo share this layout, so they agree on
// where things are. With a client width of 120, a scroll bar width of 17 and an item height of 18,
// the button is 101 to 118 across and the field 2 to 101, both 2 to 22 down. In a simple combo box
// the field runs on to 118.
Parts PartsOf(HWND h, const Combo& c, DWORD style) {
  Parts p;
  p.client = ClientOf(h);
  const RECT& rc = p.client;
  const int bottom = std::min<int>(rc.bottom, FieldWindowHeight(c));
  const bool simple = Type(style) == CBS_SIMPLE;
  // The lower limit keeps the button from starting left of the edge in a narrow window: at a width
  // of 15 the sum gives -4 and the button starts at 2.
  if (!simple)
    p.button = RECT{std::max<LONG>(rc.left + kEdge, rc.right - kEdge - GetSystemMetrics(SM_CXVSCROLL)), kEdge,
                    rc.right - kEdge, bottom - kEdge};
  const int right = simple ? rc.right - kEdge : p.button.left;
  p.field = RECT{kEdge, kEdge, std::max(kEdge, right), bottom - kEdge};
  return p;
}

RECT ButtonRect(HWND h, const Combo& c) { return PartsOf(h, c, Style(h)).button; }
RECT FieldRect(HWND h, const Combo& c) { return PartsOf(h, c, Style(h)).field; }

// Asks for the length first and makes room for the terminator. LB_ERR is negative, so a bad index
// gives an empty string; the final resize cuts the text to what was really copied and drops the
// terminator.
std::u16string ItemText(HWND list, int i) {
  const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return {};
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  const LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

// LB_ERR is -1, so a list without a selection gives -1.
int CurSel(const Combo& c) { return static_cast<int>(SendMessageW(c.list, LB_GETCURSEL, 0, 0)); }

// Shows the selection in the edit or the field.
void ShowSelection(HWND h, Combo& c) {
  c.committed = CurSel(c);
  if (c.edit) {
    // Setting the text makes the edit send EN_UPDATE and EN_CHANGE before SetWindowTextW returns.
    // The flag stops WM_COMMAND from reporting them to the parent as typing by the user.
    c.quiet = true;
    const std::u16string text = c.committed >= 0 && HasStrings(Style(h)) ? ItemText(c.list, c.committed) : u"";
    SetWindowTextW(c.edit, text.c_str());
    // Selects the whole text, so that the next typed character replaces it.
    SendMessageW(c.edit, EM_SETSEL, 0, -1);
    c.quiet = false;
  }
  // The field is enough, and without erasing, as Paint fills its own background.
  RECT f = FieldRect(h, c);
  InvalidateRect(h, &f, FALSE);
}

// Places the child windows after the size, the font or the field's item height has changed. The
// edit lies one pixel inside the field; the list of a simple combo box gets what is left below it,
// for example 76 of a client height of 100 when the field part takes 24, and nothing when the
// window is shorter than that.
void Layout(HWND h, Combo& c) {
  const Parts parts = PartsOf(h, c, Style(h));
  const RECT& rc = parts.client;
  const RECT& f = parts.field;
  if (c.edit) MoveWindow(c.edit, f.left + 1, f.top + 1, std::max<LONG>(0, f.right - f.left - 2),
                         std::max<LONG>(0, f.bottom - f.top - 2), TRUE);
  if (Type(Style(h)) == CBS_SIMPLE && c.list) {
    const int top = FieldWindowHeight(c);
    MoveWindow(c.list, 0, top, rc.right, std::max<LONG>(0, rc.bottom - top), TRUE);
  }
}

void Drop(HWND h, Combo& c) {
  // Opening an open list again would send a second CBN_DROPDOWN and overwrite the selection to
  // return to.
  if (c.dropped || Type(Style(h)) == CBS_SIMPLE || !IsWindowEnabled(h)) return;
  // Sent before the items are counted, so a parent that fills the list in its handler gets a list
  // sized for the new items.
  Notify(h, CBN_DROPDOWN);
  if (!IsWindow(h)) return;
  RECT wr{};
  GetWindowRect(h, &wr);
  const int width = std::max<int>(c.droppedWidth, wr.right - wr.left);
  const int count = static_cast<int>(SendMessageW(c.list, LB_GETCOUNT, 0, 0));
  const int itemHeight = std::max(1, static_cast<int>(SendMessageW(c.list, LB_GETITEMHEIGHT, 0, 0)));
  // Whole items, at most the dropped height, at least one, inside the
  // list's frame (wider than a pixel a side at higher dpi).
  RECT frame{0, 0, 0, 0};
  // Adjusting an empty rectangle yields the size of the frame alone; the scroll bar bits are
  // masked out so that they cannot count towards it.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(c.list, GWL_STYLE)) & ~DWORD(WS_VSCROLL | WS_HSCROLL),
                     FALSE, static_cast<DWORD>(GetWindowLongPtrW(c.list, GWL_EXSTYLE)));
  const int frameHeight = static_cast<int>(frame.bottom - frame.top);
  // With a dropped height of 100, a frame of 2 and items 16 high, the room is 98 and holds 6 rows.
  // Twenty items then give a height of 98, three give 50, and an empty list still shows one row,
  // 18 high. The room is no less than one item, so a small dropped height does not hide the list
  // altogether.
  const int room = std::max(itemHeight, c.droppedHeight - frameHeight);
  const int rows = std::clamp(count, 1, std::max(1, room / itemHeight));
  const int height = rows * itemHeight + frameHeight;
  c.dropped = true;
  // Remembers what CloseUp has to restore if the list is cancelled.
  c.committed = CurSel(c);
  // A popup is placed in screen coordinates, which GetWindowRect supplied. It must not be
  // activated: that would take the focus from the combo box or its edit, and losing the focus
  // closes the list.
  SetWindowPos(c.list, HWND_TOPMOST, wr.left, wr.bottom, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // From the first item, scrolled as far as the selection needs.
  SendMessageW(c.list, LB_SETTOPINDEX, 0, 0);
  if (c.committed >= 0) SendMessageW(c.list, LB_SETCARETINDEX, static_cast<WPARAM>(c.committed), FALSE);
  // With the capture the list also receives clicks outside its own window, which is how it learns
  // that it should close.
  SetCapture(c.list);
  // The whole window is repainted because the button now looks pressed and the field loses its
  // highlight.
  InvalidateRect(h, nullptr, FALSE);
}

// Ends the open state: ok keeps the list's selection, otherwise the committed one is put back. The
// edit's text is left to the callers.
void CloseUp(HWND h, Combo& c, bool ok) {
  if (!c.dropped) return;
  c.dropped = false;
  // Checked first, so that a capture which has meanwhile passed to another window is not taken
  // from it.
  if (GetCapture() == c.list) ReleaseCapture();
  // Restored before the notices go out, so a handler that asks for CB_GETCURSEL sees the final
  // selection. A committed value of -1 clears the selection.
  if (!ok && CurSel(c) != c.committed) SendMessageW(c.list, LB_SETCURSEL, static_cast<WPARAM>(c.committed), 0);
  Notify(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  // If the handler destroyed the combo box, c is already freed and must not be read for the list's
  // handle.
  if (!IsWindow(h)) return;
  ShowWindow(c.list, SW_HIDE);
  Notify(h, CBN_CLOSEUP);
  if (IsWindow(h)) InvalidateRect(h, nullptr, FALSE);
}

// Draws the field of a drop-down list, the one kind without an edit to show the selection.
// Owner-drawn ones leave the content to the parent through WM_DRAWITEM; the others get the item's
// text here.
void PaintField(HWND h, HDC dc, Combo& c, DWORD style, RECT f, bool enabled) {
  const int sel = CurSel(c);
  // While the list is open it shows the highlight itself, so the field is highlighted only when
  // focused and closed.
  const bool hot = c.focus && !c.dropped;
  if (OwnerDraw(style)) {
    FillRect(dc, &f, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    // With no selection this becomes UINT(-1). The parent is still asked to draw, so it has to
    // check the index before using it.
    dis.itemID = static_cast<UINT>(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (hot ? ODS_SELECTED | ODS_FOCUS : 0u) | (enabled ? 0u : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = RECT{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
    dis.itemData = sel >= 0 ? static_cast<ULONG_PTR>(SendMessageW(c.list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
    if (HWND parent = GetParent(h)) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  HBRUSH brush = nullptr;
  if (HWND parent = GetParent(h))
    brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                                  reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  FillRect(dc, &f, brush ? brush : GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  RECT item{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
  if (hot) FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
  if (sel >= 0) {
    const std::u16string text = ItemText(c.list, sel);
    HGDIOBJ old = SelectObject(dc, zv::look::FontOr(c.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT tr = item;
    tr.left += 1;
    DrawLineText(dc, text.c_str(), static_cast<int>(text.size()), tr, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    // The device context is borrowed from the caller, so its former font goes back in.
    SelectObject(dc, old);
  }
  if (hot) DrawFocusRect(dc, &item);
}

// Fills the whole field part itself, because WM_ERASEBKGND erases nothing. An edit or a list is a
// window of its own and paints itself.
void Paint(HWND h, HDC dc, Combo& c) {
  const DWORD style = Style(h);
  const Parts parts = PartsOf(h, c, style);
  const RECT& rc = parts.client;
  const bool enabled = IsWindowEnabled(h) != FALSE;
  RECT frame{0, 0, rc.right, std::min<int>(rc.bottom, FieldWindowHeight(c))};
  if (Type(style) == CBS_SIMPLE) frame.bottom = FieldWindowHeight(c);
  FillRect(dc, &frame, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  if (Type(style) == CBS_DROPDOWNLIST) PaintField(h, dc, c, style, parts.field, enabled);
  if (Type(style) != CBS_SIMPLE) PaintArrowButton(dc, parts.button, 1, c.dropped, !enabled);
}

// The list moves its selection and answers with LBN_SELCHANGE; WM_COMMAND then updates the field
// and notifies the parent, so callers need do neither.
void SendKeyToList(Combo& c, WPARAM vk) { SendMessageW(c.list, WM_KEYDOWN, vk, 0); }

// Keys the combo box takes (from itself or its edit); true when taken.
bool Key(HWND h, Combo& c, UINT msg, WPARAM vk) {
  const UINT type = Type(Style(h));
  // Keys pressed with Alt arrive as WM_SYSKEYDOWN. Here just the two arrows are taken; leaving the
  // rest alone keeps combinations such as Alt+F4 working.
  if (msg == WM_SYSKEYDOWN) {
    if (vk != VK_DOWN && vk != VK_UP) return false;
    if (c.dropped)
      CloseUp(h, c, true);
    else
      Drop(h, c);
    return true;
  }
  if (msg != WM_KEYDOWN) return false;
  switch (vk) {
    case VK_F4:
      if (type == CBS_SIMPLE) return false;
      if (c.dropped)
        CloseUp(h, c, true);
      else
        Drop(h, c);
      return true;
    case VK_RETURN:
      // With the list closed, Enter and Esc are not taken, so they keep their ordinary effect.
      if (!c.dropped) return false;
      CloseUp(h, c, true);
      return true;
    case VK_ESCAPE:
      if (!c.dropped) return false;
      CloseUp(h, c, false);
      return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      // Taken even when there is an edit, so these keys move through the items and not through the
      // text.
      SendKeyToList(c, vk);
      return true;
    case VK_HOME:
    case VK_END:
      if (c.edit && !c.dropped) return false;  // the edit's own keys
      SendKeyToList(c, vk);
      return true;
    default:
      return false;
  }
}

// Runs in front of the edit's own procedure and lets Key see the keys first. After Key has taken
// one it returns without touching c, since a notice sent on the way may have ended the control.
LRESULT EditSubclass(HWND e, UINT m, WPARAM w, LPARAM l) {
  HWND h = GetParent(e);
  Combo* c = h ? Get(h) : nullptr;
  if (!c || !c->editProc) return DefWindowProcW(e, m, w, l);
  if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN) && Key(h, *c, m, w)) return 0;
  // While the list is open the edit claims every key, otherwise a dialog would use Enter and Esc
  // for its default and cancel buttons before they could close the list.
  if (m == WM_GETDLGCODE && c->dropped) return CallWindowProcW(c->editProc, e, m, w, l) | DLGC_WANTALLKEYS;
  if (m == WM_CHAR && c->dropped && (w == u'\r' || w == 0x1B)) return 0;
  return CallWindowProcW(c->editProc, e, m, w, l);
}

// Follows WM_GETTEXT: the size counts the terminator and the result does not. With room for 4 and
// the item "Hello" it copies "Hel", ends it with a null and returns 3. A zero or negative size or
// a null buffer copies nothing.
LRESULT GetText(HWND h, Combo& c, WPARAM size, LPARAM buffer) {
  if (c.edit) return SendMessageW(c.edit, WM_GETTEXT, size, buffer);
  const auto count = static_cast<intptr_t>(size);
  if (count <= 0 || !buffer) return 0;
  const int sel = CurSel(c);
  const std::u16string text = sel >= 0 && HasStrings(Style(h)) ? ItemText(c.list, sel) : u"";
  const size_t n = std::min(text.size(), static_cast<size_t>(count) - 1);
  auto* out = reinterpret_cast<char16_t*>(buffer);
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(n), out);
  out[n] = u'\0';
  return static_cast<LRESULT>(n);
}

// Builds the list, then the edit, then shrinks the window to its field. The order matters: the
// field's height must be known before the dropped height can be worked out, and Layout needs both
// children. Returning -1 makes the window's creation fail.
LRESULT Create(HWND h, Combo& c, const CREATESTRUCTW* cs) {
  const DWORD style = cs->style;
  const UINT type = Type(style);
  c.fieldItemHeight = FontHeight(c.font) + 2;
  if (OwnerDraw(style)) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    // An item number of -1 asks the parent for the height of the selection field instead of that
    // of an item in the list.
    mis.itemID = static_cast<UINT>(-1);
    mis.itemHeight = static_cast<UINT>(c.fieldItemHeight);
    if (HWND parent = GetParent(h)) SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    c.fieldItemHeight = std::clamp(static_cast<int>(mis.itemHeight), 1, 255);
  }
  // LBS_NOINTEGRALHEIGHT keeps the list at the height it is given; Drop already works out whole
  // rows.
  DWORD ls = c.listBars | LBS_COMBOBOX | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  // The two owner-draw bits have the same values for combo boxes and list boxes and can be copied
  // over; the other styles differ and are translated one by one.
  ls |= style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
  if (style & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
  if (style & CBS_SORT) ls |= LBS_SORT;
  if (style & CBS_DISABLENOSCROLL) ls |= LBS_DISABLENOSCROLL;
  ComboListParams params{h};
  if (type == CBS_SIMPLE) {
    c.list = CreateWindowExW(WS_EX_CLIENTEDGE, u"ComboLBox", u"", ls | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, h,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(kListId)), cs->hInstance, &params);
  } else {
    // The creation height covers the field and the dropped list together: 200 with a field part of
    // 24 leaves 176 for the list.
    c.droppedHeight = std::max(0, cs->cy - FieldWindowHeight(c));
    c.list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"ComboLBox", u"", ls | WS_POPUP | WS_BORDER, 0, 0,
                             0, 0, h, nullptr, cs->hInstance, &params);
  }
  if (!c.list) return -1;
  if (type != CBS_DROPDOWNLIST) {
    DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT;
    if (style & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
    if (style & CBS_UPPERCASE) es |= ES_UPPERCASE;
    if (style & CBS_LOWERCASE) es |= ES_LOWERCASE;
    // A window created disabled gets no WM_ENABLE, so the edit must start out disabled as well.
    if (style & WS_DISABLED) es |= WS_DISABLED;
    c.edit = CreateWindowExW(0, u"Edit", u"", es, 0, 0, 0, 0, h,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEditId)), cs->hInstance, nullptr);
    if (!c.edit) return -1;
    c.editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(c.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditSubclass)));
  }
  // This height equals the field's, so WM_WINDOWPOSCHANGING lets it pass and leaves the dropped
  // height as it is.
  if (type != CBS_SIMPLE)
    SetWindowPos(h, nullptr, 0, 0, cs->cx, FieldWindowHeight(c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout(h, c);
  return 0;
}

// The right and bottom borders lie outside, so an empty rectangle contains no point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

LRESULT ComboProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Combo* cp = Get(h);
  if (m == WM_NCCREATE) {
    // The scroll bar styles are the list's: the combo box itself has none.
    auto* fresh = new Combo;
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
    if (cs) fresh->listBars = cs->style & (WS_VSCROLL | WS_HSCROLL);
    SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(fresh));
    SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL));
    return DefWindowProcW(h, m, w, l);
  }
  // The last message a window gets. The slot is cleared after the delete, so that Get returns null
  // from here on.
  if (m == WM_NCDESTROY) {
    delete cp;
    SetWindowLongPtrW(h, 0, 0);
    return DefWindowProcW(h, m, w, l);
  }
  if (!cp) return DefWindowProcW(h, m, w, l);
  Combo& c = *cp;
  const DWORD style = Style(h);
  const UINT type = Type(style);
  switch (m) {
    // Handled ahead of the check for a list below, as it is this message that creates the list.
    case WM_CREATE:
      return Create(h, c, reinterpret_cast<const CREATESTRUCTW*>(l));
    case WM_DESTROY:
      // A child list is destroyed together with its parent; the popup is not a child and is
      // destroyed here.
      if (c.list && type != CBS_SIMPLE) DestroyWindow(c.list);
      c.list = nullptr;
      return 0;
    default:
      break;
  }
  // Before WM_CREATE has made the list and after WM_DESTROY has dropped it, messages get default
  // handling. The cases below rely on the list being there.
  if (!c.list) return DefWindowProcW(h, m, w, l);
  switch (m) {
    // LB_ERR and LB_ERRSPACE have the same values as CB_ERR and CB_ERRSPACE, so the list's results
    // can be returned unchanged.
    case CB_ADDSTRING: return SendMessageW(c.list, LB_ADDSTRING, w, l);
    case CB_INSERTSTRING: return SendMessageW(c.list, LB_INSERTSTRING, w, l);
    case CB_DELETESTRING: {
      const LRESULT r = SendMessageW(c.list, LB_DELETESTRING, w, l);
      if (r != LB_ERR) {
        // Removing an item can shift or clear the list's selection, so the committed index is read
        // afresh.
        c.committed = CurSel(c);
        InvalidateRect(h, nullptr, FALSE);
      }
      return r;
    }
    case CB_RESETCONTENT:
      SendMessageW(c.list, LB_RESETCONTENT, 0, 0);
      ShowSelection(h, c);
      return CB_OKAY;
    case CB_GETCOUNT: return SendMessageW(c.list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return SendMessageW(c.list, LB_GETCURSEL, 0, 0);
    case CB_GETLBTEXT: return SendMessageW(c.list, LB_GETTEXT, w, l);
    case CB_GETLBTEXTLEN: return SendMessageW(c.list, LB_GETTEXTLEN, w, l);
    case CB_FINDSTRING: return SendMessageW(c.list, LB_FINDSTRING, w, l);
    case CB_FINDSTRINGEXACT: return SendMessageW(c.list, LB_FINDSTRINGEXACT, w, l);
    case CB_GETITEMDATA: return SendMessageW(c.list, LB_GETITEMDATA, w, l);
    case CB_SETITEMDATA: return SendMessageW(c.list, LB_SETITEMDATA, w, l);
    case CB_GETTOPINDEX: return SendMessageW(c.list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return SendMessageW(c.list, LB_SETTOPINDEX, w, 0) == LB_ERR ? CB_ERR : CB_OKAY;
    case CB_GETHORIZONTALEXTENT: return SendMessageW(c.list, LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETHORIZONTALEXTENT: return SendMessageW(c.list, LB_SETHORIZONTALEXTENT, w, 0);
    case CB_SETCURSEL: {
      const LRESULT r = SendMessageW(c.list, LB_SETCURSEL, w, 0);
      // Done whatever the result: an index of -1 clears the selection yet returns LB_ERR, and the
      // field must then be emptied.
      ShowSelection(h, c);
      return r;
    }
    case CB_SELECTSTRING: {
      const LRESULT r = SendMessageW(c.list, LB_SELECTSTRING, w, l);
      if (r != LB_ERR) ShowSelection(h, c);
      return r;
    }
    case CB_SHOWDROPDOWN:
      if (w)
        Drop(h, c);
      else
        CloseUp(h, c, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c.dropped ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH: {
      const int width = static_cast<int>(static_cast<intptr_t>(w));
      if (width < 0 || width > 32767) return CB_ERR;
      c.droppedWidth = width;
      RECT wr{};
      GetWindowRect(h, &wr);
      return std::max<int>(c.droppedWidth, wr.right - wr.left);
    }
    case CB_GETDROPPEDWIDTH: {
      RECT wr{};
      GetWindowRect(h, &wr);
      return std::max<int>(c.droppedWidth, wr.right - wr.left);
    }
    // Describes the control as if it were open, computed rather than measured: a field part of 24
    // and a dropped height of 176 give a rectangle 200 high. ComboExProc uses this when it resizes
    // its combo box.
    case CB_GETDROPPEDCONTROLRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r) return CB_ERR;
      GetWindowRect(h, r);
      if (type != CBS_SIMPLE) {
        r->right = r->left + std::max<int>(c.droppedWidth, r->right - r->left);
        r->bottom = r->top + FieldWindowHeight(c) + c.droppedHeight;
      }
      return TRUE;
    }
    case CB_SETITEMHEIGHT: {
      const int height = static_cast<int>(l);
      if (height <= 0 || height > 255) return CB_ERR;
      // An index of -1 means the selection field, whose height also sets the window's height
      // unless the combo box is simple; other indexes go to the list.
      if (static_cast<int>(w) == -1) {
        c.fieldItemHeight = height;
        if (type != CBS_SIMPLE) {
          RECT wr{};
          GetWindowRect(h, &wr);
          SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, FieldWindowHeight(c),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Layout(h, c);
        InvalidateRect(h, nullptr, FALSE);
        return CB_OKAY;
      }
      return SendMessageW(c.list, LB_SETITEMHEIGHT, w, height);
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(w) == -1) return c.fieldItemHeight;
      return SendMessageW(c.list, LB_GETITEMHEIGHT, w, 0);
    case CB_LIMITTEXT:
      if (!c.edit) return CB_ERR;
      SendMessageW(c.edit, EM_LIMITTEXT, w, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!c.edit) return CB_ERR;
      return SendMessageW(c.edit, EM_GETSEL, w, l);
    case CB_SETEDITSEL:
      if (!c.edit) return CB_ERR;
      // The halves are widened as signed values, so 0xFFFF becomes -1, which EM_SETSEL takes as
      // the end of the text, and not 65535.
      SendMessageW(c.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(l))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(l))));
      return TRUE;
    case CB_GETCOMBOBOXINFO:
      return GetComboBoxInfo(h, reinterpret_cast<PCOMBOBOXINFO>(l));
    case WM_SETTEXT: {
      if (c.edit) return SendMessageW(c.edit, WM_SETTEXT, w, l);
      // A drop-down list has no free text: setting it selects the item that matches exactly, with
      // the search starting before the first item, and fails when there is none.
      const LRESULT i = l ? SendMessageW(c.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), l) : LB_ERR;
      if (i == LB_ERR) return CB_ERR;
      SendMessageW(c.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      ShowSelection(h, c);
      return TRUE;
    }
    case WM_GETTEXT:
      return GetText(h, c, w, l);
    case WM_GETTEXTLENGTH: {
      if (c.edit) return SendMessageW(c.edit, WM_GETTEXTLENGTH, 0, 0);
      const int sel = CurSel(c);
      return sel >= 0 && HasStrings(style) ? SendMessageW(c.list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0) : 0;
    }
    case WM_SETFONT:
      c.font = reinterpret_cast<HFONT>(w);
      // An owner-drawn field keeps the height its parent chose or set; otherwise the height
      // follows the font.
      if (!OwnerDraw(style)) c.fieldItemHeight = FontHeight(c.font) + 2;
      if (c.edit) SendMessageW(c.edit, WM_SETFONT, w, l);
      SendMessageW(c.list, WM_SETFONT, w, l);
      if (type != CBS_SIMPLE) {
        RECT wr{};
        GetWindowRect(h, &wr);
        SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, FieldWindowHeight(c),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      Layout(h, c);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(c.font);
    case WM_WINDOWPOSCHANGING: {
      // A drop-down combo box keeps its field's height: a taller size is
      // the height of the field and the dropped list together.
      auto* wp = reinterpret_cast<WINDOWPOS*>(l);
      // With a field part of 24, a requested height of 200 stores a dropped height of 176 and
      // leaves the window at 24. A request of 10 also ends at 24 but keeps the old dropped height.
      if (wp && type != CBS_SIMPLE && !(wp->flags & SWP_NOSIZE) && wp->cy != FieldWindowHeight(c)) {
        if (wp->cy > FieldWindowHeight(c)) c.droppedHeight = wp->cy - FieldWindowHeight(c);
        wp->cy = FieldWindowHeight(c);
      }
      return 0;
    }
    case WM_SIZE:
      Layout(h, c);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (c.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      // The focus belongs in the edit. Its EN_SETFOCUS then sets the flag and notifies the parent,
      // so doing that here too would send CBN_SETFOCUS twice.
      if (c.edit) {
        SetFocus(c.edit);
        return 0;
      }
      c.focus = true;
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (c.edit) return 0;
      CloseUp(h, c, false);
      if (Get(h) != &c) return 0;  // its notices may have ended the control
      c.focus = false;
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, CBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (Key(h, c, m, w)) return 0;
      return m == WM_SYSKEYDOWN ? DefWindowProcW(h, m, w, l) : 0;
    case WM_CHAR:
      if (!c.edit && w >= 0x20) SendMessageW(c.list, WM_CHAR, w, l);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      SetFocus(h);
      if (Get(h) != &c) return 0;  // CBN_SETFOCUS may have ended the control
      // A drop-down list opens and closes on a click anywhere in it, a drop-down one just on its
      // button, since the rest is for the edit.
      if (type == CBS_DROPDOWNLIST || (type == CBS_DROPDOWN && Inside(ButtonRect(h, c), p))) {
        if (c.dropped)
          CloseUp(h, c, false);
        else
          Drop(h, c);
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (!c.dropped) {
        // One message moves one item whatever the distance turned: 120 and 240 both count as a
        // single step up.
        SendKeyToList(c, GET_WHEEL_DELTA_WPARAM(w) > 0 ? VK_UP : VK_DOWN);
        return 0;
      }
      return SendMessageW(c.list, m, w, l);
    case WM_COMMAND: {
      const HWND from = reinterpret_cast<HWND>(l);
      const int code = HIWORD(w);
      if (from == c.list) {
        if (code == LBN_SELCHANGE) {
          // The field is brought up to date before the parent hears of the change, so its handler
          // reads the new text.
          ShowSelection(h, c);
          Notify(h, CBN_SELCHANGE);
        } else if (code == LBN_DBLCLK) {
          Notify(h, CBN_DBLCLK);
        } else if (code == LBN_ERRSPACE) {
          Notify(h, CBN_ERRSPACE);
        }
        return 0;
      }
      // Commands from menus and accelerators carry a null handle, which would match the missing
      // edit of a drop-down list without the second test.
      if (from == c.edit && c.edit) {
        switch (code) {
          case EN_CHANGE:
            if (!c.quiet) Notify(h, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            if (!c.quiet) Notify(h, CBN_EDITUPDATE);
            break;
          case EN_SETFOCUS:
            c.focus = true;
            Notify(h, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS:
            CloseUp(h, c, false);
            if (Get(h) != &c) return 0;
            c.focus = false;
            Notify(h, CBN_KILLFOCUS);
            break;
          default:
            break;
        }
        return 0;
      }
      return 0;
    }
    // The parent chooses the colours of the list and the edit as well, so their requests are
    // passed up with the child's handle still in them.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      if (HWND parent = GetParent(h)) return SendMessageW(parent, m, w, l);
      return DefWindowProcW(h, m, w, l);
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_COMPAREITEM:
      if (HWND parent = GetParent(h)) return SendMessageW(parent, m, w, l);
      return 0;
    case WM_ENABLE:
      if (c.edit) EnableWindow(c.edit, w != 0);
      // A disabled combo box refuses to open, so one that is open must not stay so either.
      if (!w) CloseUp(h, c, false);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, c); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

}  // namespace

// Called for the open list with its outcome. The chosen item is selected before CloseUp, so a
// CBN_SELENDOK handler already reads the new index, while the edit still holds the old text until
// ShowSelection runs. The index is not used for a cancel, and an event arriving after the list has
// closed does nothing.
void OnComboListEvent(HWND combo, ComboListEvent event, int index) {
  Combo* c = IsWindow(combo) ? Get(combo) : nullptr;
  if (!c || !c->dropped) return;
  if (event == ComboListEvent::kCancelled) {
    CloseUp(combo, *c, false);
    return;
  }
  SendMessageW(c->list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  CloseUp(combo, *c, true);
  if (!IsWindow(combo)) return;
  ShowSelection(combo, *c);
  Notify(combo, CBN_SELCHANGE);
}

// Tells whether string messages to this window carry real text; for owner-drawn items without
// strings the same parameter is an application value that must not be read as a pointer.
bool ComboCarriesStrings(HWND h) { return HasStrings(Style(h)); }

void RegisterComboBox() {
  RegisterControlClass(u"ComboBox", ComboProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, IDC_ARROW);
  using zv::wm::TextKind;
  for (UINT msg : {CB_ADDSTRING, CB_INSERTSTRING, CB_FINDSTRING, CB_FINDSTRINGEXACT, CB_SELECTSTRING})
    zv::wm::RegisterTextMessage(msg, TextKind::kInString, 0, ComboCarriesStrings);
  zv::wm::RegisterTextMessage(CB_GETLBTEXT, TextKind::kIndexedOutString, CB_GETLBTEXTLEN, ComboCarriesStrings);
  zv::wm::RegisterTextMessage(CB_GETLBTEXTLEN, TextKind::kIndexedLength, CB_GETLBTEXT, ComboCarriesStrings);
}

}  // namespace zv::controls

using namespace zv::controls;

BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi) {
  if (!pcbi || pcbi->cbSize != sizeof(COMBOBOXINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char16_t name[16] = {};
  Combo* c = nullptr;
  // The class is checked before Get, because the extra bytes of another kind of window do not hold
  // a Combo. A longer class name is cut to 15 characters and still fails to match.
  if (IsWindow(hwndCombo) && GetClassNameW(hwndCombo, name, 16) && std::u16string(name) == u"ComboBox")
    c = Get(hwndCombo);
  if (!c) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const DWORD style = Style(hwndCombo);
  pcbi->rcItem = FieldRect(hwndCombo, *c);
  if (c->edit) {
    RECT e{};
    GetWindowRect(c->edit, &e);
    // GetWindowRect answers in screen coordinates, but the caller expects the combo box's client
    // coordinates.
    MapWindowPoints(nullptr, hwndCombo, reinterpret_cast<POINT*>(&e), 2);
    pcbi->rcItem = e;
  } else {
    // The same one-pixel inset as the item rectangle that PaintField uses.
    pcbi->rcItem.left += 1;
    pcbi->rcItem.top += 1;
    pcbi->rcItem.right -= 1;
    pcbi->rcItem.bottom -= 1;
  }
  pcbi->rcButton = ButtonRect(hwndCombo, *c);
  pcbi->stateButton = Type(style) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE : c->dropped ? STATE_SYSTEM_PRESSED : 0u;
  pcbi->hwndCombo = hwndCombo;
  pcbi->hwndItem = c->edit ? c->edit : hwndCombo;
  pcbi->hwndList = c->list;
  return TRUE;
}
