// The ComboBox class: a table of messages and answers, the notification
// order by mouse and by keys, the drop-down list as a captured top-level
// popup closed by a click outside, the edit of a drop-down combo box,
// owner-draw structures, ANSI and Unicode texts, and goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/commctrl_comboboxex.h"
#include "ui_dialog_test_util.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/present/present_port.h"
#include "ui_wm_test_util.h"

namespace {

// Filled by ParentProc in the order the notifications arrive. Tests clear it between acts, so each
// comparison covers the exact sequence since the last clear, extra notes included.
std::vector<std::string> g_notes;
// Copies, so the fields can be read after the message has returned. The hDC in a copy is only good
// for drawing while WM_DRAWITEM is being handled.
std::vector<DRAWITEMSTRUCT> g_draws;
// Each entry is copied before ParentProc writes its answer, so it shows the structure as the
// control sent it.
std::vector<MEASUREITEMSTRUCT> g_measures;
// The parent destroys the combo box on this notification (0: never).
int g_destroyOn = 0;

// Turns a code into text so that a failed comparison prints readable sequences. A code without a
// case becomes "?", which still takes a place in the log and makes an exact comparison fail.
const char* Name(int code) {
  switch (code) {
    case CBN_SELCHANGE: return "SELCHANGE";
    case CBN_DBLCLK: return "DBLCLK";
    case CBN_SETFOCUS: return "SETFOCUS";
    case CBN_KILLFOCUS: return "KILLFOCUS";
    case CBN_EDITCHANGE: return "EDITCHANGE";
    case CBN_EDITUPDATE: return "EDITUPDATE";
    case CBN_DROPDOWN: return "DROPDOWN";
    case CBN_CLOSEUP: return "CLOSEUP";
    case CBN_SELENDOK: return "SELENDOK";
    case CBN_SELENDCANCEL: return "SELENDCANCEL";
    default: return "?";
  }
}

// Plays the parent for the fixture's controls: it logs what they send, answers owner-draw requests
// with fixed sizes and colours, and can destroy the sender in the middle of a notification.
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND: {
      // The cast to short keeps the sign of a negative notification code, which HIWORD alone would
      // turn into a large positive number.
      const int code = static_cast<short>(HIWORD(w));
      // The trigger is reset before DestroyWindow because the destruction can send further
      // notifications back into this procedure, which would then destroy the same window twice.
      // The reset also tells a test that the awaited code really arrived.
      if (g_destroyOn != 0 && code == g_destroyOn && IsWindow(reinterpret_cast<HWND>(l))) {
        g_destroyOn = 0;
        DestroyWindow(reinterpret_cast<HWND>(l));
      }
      // The focus notes are checked apart.
      if (code != CBN_SETFOCUS && code != CBN_KILLFOCUS) g_notes.push_back(Name(code));
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      g_measures.push_back(*mis);
      // An itemID of -1 asks for the field, other values for the list's items. The two heights
      // differ (18 and 16) so that a test can tell which answer was used where.
      mis->itemHeight = mis->itemID == static_cast<UINT>(-1) ? 18 : 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      g_draws.push_back(*d);
      const COLORREF colours[] = {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200)};
      // itemID is unsigned, so the -1 of an empty field becomes a huge number, fails the "< 3"
      // test and gets white instead of reading outside the array.
      HBRUSH b = CreateSolidBrush(d->itemID < 3 ? colours[d->itemID] : RGB(255, 255, 255));
      RECT r = d->rcItem;
      FillRect(d->hDC, &r, b);
      DeleteObject(b);
      // The highlight is inset by 4 pixels on each side, so a selected item still shows its own
      // colour as a frame. The system brush is shared and must not be deleted, unlike the brush
      // above.
      if (d->itemState & ODS_SELECTED) {
        RECT in{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
        FillRect(d->hDC, &in, GetSysColorBrush(COLOR_HIGHLIGHT));
      }
      return TRUE;
    }
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

// Gives each test a fresh parent window, a font and empty logs. The combo boxes are children of
// the parent, so destroying it in TearDown ends those a test left behind.
class UiControlsComboBox : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static makes the registration happen once per process; later tests reuse the stored
    // result, since registering the same class name again would fail.
    static bool registered = uiwm_test::RegisterPlainClass(u"ZvComboParent", ParentProc);
    ASSERT_TRUE(registered);
    g_notes.clear();
    g_draws.clear();
    g_measures.clear();
    g_destroyOn = 0;
    parent = uiwm_test::MakePopup(u"ZvComboParent", 20, 20, 320, 200);
    ASSERT_NE(parent, nullptr);
    // The parent is made active so that keyboard focus can go to its children.
    SetActiveWindow(parent);
    // The negative height asks for a character height of 11 pixels, independent of the dpi, which
    // keeps field and item heights the same from test to test.
    font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
  }
  // The order matters: the windows using the font go first, the messages left over are then
  // handled, and only after that is the font deleted.
  void TearDown() override {
    if (parent) DestroyWindow(parent);
    zv::ui::PumpUntilIdle();
    DeleteObject(font);
  }
  // For the drop-down styles cy is the height with the list open, not that of the visible field;
  // for CBS_SIMPLE it is the window's real height. The id travels in the menu parameter, as for
  // any child window.
  HWND Combo(DWORD style, int x = 10, int y = 10, int cx = 120, int cy = 100, int id = 9) {
    HWND c = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(c, nullptr);
    if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
  }
  // Adds in the given order and ignores the answers. With CBS_SORT the resulting indexes would
  // follow the sort order instead.
  static void Add(HWND c, std::initializer_list<const char16_t*> items) {
    for (const char16_t* s : items) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  // Gives the list's handle whether the list is open or closed, or null if the window is not
  // accepted as a combo box. A ComboBoxEx has to be asked for its inner combo box first.
  static HWND ListOf(HWND c) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(c, &info) ? info.hwndList : nullptr;
  }
  // The point is in the list's client coordinates, as zv::ui::Click and Hover are given it. An
  // item scrolled out of view has its rectangle outside the client area, so the item should be
  // visible.
  static POINT ItemCentre(HWND list, int i) {
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // CB_GETLBTEXT takes no buffer size, so an item read through this helper must have at most 63
  // characters and the terminator.
  static std::u16string Text(HWND c, int i) {
    char16_t buf[64] = {};
    SendMessageW(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  HWND parent = nullptr;
  HFONT font = nullptr;
};

using Notes = std::vector<std::string>;

TEST_F(UiControlsComboBox, MessagesAndAnswers) {
  HWND c = Combo(CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 10, 10, 120, 100);
  // Message parameters carry string pointers as LPARAM; the literals live for the whole program,
  // so the table may hold their addresses.
  const auto S = [](const char16_t* s) { return reinterpret_cast<LPARAM>(s); };
  struct Case {
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT expect;
  };
  // The rows share one combo box and depend on their order. Sorting ignores case: "Letter", then
  // "A4" at 0, then "legal" at 1 give A4, legal, Letter. Inserting at -1 appends "B5" at 3 without
  // sorting. Inserting at 7 fails, as only three items exist. Deleting item 0 answers the
  // remaining count, 3, and leaves legal, Letter, B5.
  const Case cases[] = {
      {CB_GETCOUNT, 0, 0, 0},
      {CB_GETCURSEL, 0, 0, CB_ERR},
      {CB_ADDSTRING, 0, S(u"Letter"), 0},
      {CB_ADDSTRING, 0, S(u"A4"), 0},
      {CB_ADDSTRING, 0, S(u"legal"), 1},
      {CB_INSERTSTRING, 7, S(u"x"), CB_ERR},
      {CB_INSERTSTRING, static_cast<WPARAM>(-1), S(u"B5"), 3},
      {CB_GETLBTEXTLEN, 2, 0, 6},
      {CB_GETLBTEXTLEN, 4, 0, CB_ERR},
      {CB_GETLBTEXT, 4, S(u""), CB_ERR},
      {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), S(u"LEGAL"), 1},
      {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), S(u"leg"), CB_ERR},
      {CB_FINDSTRING, static_cast<WPARAM>(-1), S(u"le"), 1},
      {CB_SETCURSEL, 9, 0, CB_ERR},
      {CB_SETCURSEL, 2, 0, 2},
      {CB_GETCURSEL, 0, 0, 2},
      {CB_SELECTSTRING, static_cast<WPARAM>(-1), S(u"b"), 3},
      {CB_GETCURSEL, 0, 0, 3},
      {CB_SETITEMDATA, 1, 0x55, TRUE},
      {CB_GETITEMDATA, 1, 0, 0x55},
      {CB_GETITEMDATA, 8, 0, CB_ERR},
      {CB_DELETESTRING, 8, 0, CB_ERR},
      {CB_DELETESTRING, 0, 0, 3},
      {CB_GETDROPPEDSTATE, 0, 0, FALSE},
      {CB_GETDROPPEDWIDTH, 0, 0, 120},  // the combo box's width at least
      {CB_SETDROPPEDWIDTH, 80, 0, 120},
      {CB_SETDROPPEDWIDTH, 200, 0, 200},
      {CB_GETDROPPEDWIDTH, 0, 0, 200},
      {CB_SETDROPPEDWIDTH, static_cast<WPARAM>(-5), 0, CB_ERR},
      {CB_LIMITTEXT, 10, 0, CB_ERR},  // no edit
      {CB_SETITEMHEIGHT, 0, 300, CB_ERR},
  };
  for (const Case& k : cases)
    EXPECT_EQ(SendMessageW(c, k.msg, k.w, k.l), k.expect) << std::hex << "msg 0x" << k.msg;
  // None of these notified.
  EXPECT_TRUE(g_notes.empty());
  // The text is the selected item's; setting a text selects its item.
  char16_t buf[16] = {};
  // CB_SELECTSTRING chose "B5" at index 3. Deleting the item before it must not lose the
  // selection, so the text is still those two characters.
  EXPECT_EQ(GetWindowTextW(c, buf, 16), 2);
  EXPECT_EQ(std::u16string(buf), u"B5");
  EXPECT_TRUE(SetWindowTextW(c, u"legal"));
  // "legal" moved from index 1 to 0 when "A4" was deleted.
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 0);
  // A drop-down list has no free text, so a text that matches no item is refused.
  EXPECT_EQ(SendMessageW(c, WM_SETTEXT, 0, S(u"none")), CB_ERR);
  // The window is as high as its field; the rest of the height is the list's.
  RECT wr{}, dr{};
  GetWindowRect(c, &wr);
  // Index -1 asks for the height of the field; an index from 0 up asks for the list's items.
  const int field = static_cast<int>(SendMessageW(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  EXPECT_EQ(wr.bottom - wr.top, field + 6);
  ASSERT_TRUE(SendMessageW(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr)));
  EXPECT_EQ(dr.top, wr.top);
  // The dropped rectangle covers field and list together: 100 is the height given at creation, 200
  // the width set by CB_SETDROPPEDWIDTH, although the combo box itself is 120 wide.
  EXPECT_EQ(dr.bottom - dr.top, 100);
  EXPECT_EQ(dr.right - dr.left, 200);
  // A move with a taller size sets the dropped height, not the field's.
  MoveWindow(c, 10, 10, 140, 150, TRUE);
  GetWindowRect(c, &wr);
  EXPECT_EQ(wr.bottom - wr.top, field + 6);
  SendMessageW(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
  EXPECT_EQ(dr.bottom - dr.top, 150);
  // GetComboBoxInfo: the button at the right, the list, no edit.
  COMBOBOXINFO info{};
    info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(c, &info));
  EXPECT_EQ(SendMessageW(c, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
  // The button's right edge lies 2 pixels inside the new width of 140, so the rectangle has
  // followed the move.
  EXPECT_EQ(info.rcButton.right, 140 - 2);
  EXPECT_EQ(info.rcButton.right - info.rcButton.left, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_LE(info.rcItem.right, info.rcButton.left);
  // Without an edit, the combo box itself stands in as the item window.
  EXPECT_EQ(info.hwndItem, c);
  EXPECT_EQ(info.hwndCombo, c);
  EXPECT_NE(info.hwndList, nullptr);
  EXPECT_EQ(info.stateButton, 0u);
  // The size field must match the structure exactly, and 60 does not. It is set right again before
  // the next call, so that the wrong window is the only reason left for that one to fail.
  info.cbSize = 60;
  EXPECT_FALSE(GetComboBoxInfo(c, &info));
  info.cbSize = sizeof info;
  EXPECT_FALSE(GetComboBoxInfo(parent, &info));
}

TEST_F(UiControlsComboBox, MouseOrderAndTheDroppedList) {
  HWND c = Combo(CBS_DROPDOWNLIST | WS_VSCROLL);
  Add(c, {u"one", u"two", u"three", u"four"});
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  // Selecting by message is silent; notifications are for what the user does.
  EXPECT_TRUE(g_notes.empty());
  HWND list = ListOf(c);
  ASSERT_NE(list, nullptr);
  // The list window exists from the start and is merely hidden while closed.
  EXPECT_FALSE(IsWindowVisible(list));
  zv::ui::Click(c);
  EXPECT_EQ(g_notes, (Notes{"DROPDOWN"}));
  EXPECT_EQ(zv::ui::Focus(), c);
  EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  // A top-level popup of its own, below the combo box, with the capture.
  EXPECT_TRUE(IsWindowVisible(list));
  // Being its own root means the list is not clipped by the parent. The capture is what lets it
  // hear of clicks outside itself, which the cancel below relies on.
  EXPECT_EQ(GetAncestor(list, GA_ROOT), list);
  EXPECT_EQ(GetCapture(), list);
  const std::vector<HWND> shown = zv::ui::ShownTopLevelWindows();
  EXPECT_NE(std::find(shown.begin(), shown.end(), list), shown.end());
  RECT cr{}, lr{};
  GetWindowRect(c, &cr);
  GetWindowRect(list, &lr);
  // The list hangs directly under the field with no gap, left edges aligned.
  EXPECT_EQ(lr.top, cr.bottom);
  EXPECT_EQ(lr.left, cr.left);
  COMBOBOXINFO info{};
    info.cbSize = sizeof info;
  GetComboBoxInfo(c, &info);
  // The button reports itself pressed for as long as the list is open, not just while the mouse
  // button is down.
  EXPECT_EQ(info.stateButton, static_cast<DWORD>(STATE_SYSTEM_PRESSED));
  // A click on an item: SELENDOK, CLOSEUP, then SELCHANGE.
  g_notes.clear();
  zv::ui::Click(list, ItemCentre(list, 2));
  EXPECT_EQ(g_notes, (Notes{"SELENDOK", "CLOSEUP", "SELCHANGE"}));
  // The release of the capture is part of closing; if it were kept, the hidden list would go on
  // receiving the mouse.
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(GetCapture(), nullptr);
  // Hovering highlights without choosing; a click outside cancels and keeps
  // the selection.
  zv::ui::Click(c);
  g_notes.clear();
  zv::ui::Hover(list, ItemCentre(list, 3));
  // Hovering moves the list's own selection to 3. The combo box's selection is a separate state
  // and is still 2 after the cancel, so the two must not be treated as one.
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
  // The point is right of and below both the field, which ends at x = 130, and the open list, so
  // it hits only the parent.
  zv::ui::Click(parent, POINT{300, 180});
  EXPECT_EQ(g_notes, (Notes{"SELENDCANCEL", "CLOSEUP"}));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  // A click on the combo box while open closes it.
  zv::ui::Click(c);
  g_notes.clear();
  zv::ui::Click(c);
  // No DROPDOWN follows: the click that closes the list must not also be taken by the field as a
  // new click to open it.
  EXPECT_EQ(g_notes, (Notes{"SELENDCANCEL", "CLOSEUP"}));
  // CB_SHOWDROPDOWN opens and closes too.
  g_notes.clear();
  EXPECT_TRUE(SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0));
  EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
  // Closing by message counts as a cancel, the same as a click outside.
  EXPECT_EQ(g_notes, (Notes{"DROPDOWN", "SELENDCANCEL", "CLOSEUP"}));
}

// The scroll bar lies in the list's non-client area, and a press there comes while the list holds
// the capture. It must scroll the list rather than count as a click outside.
TEST_F(UiControlsComboBox, DroppedListScrollsByItsBarAndClosesWhenTheMouseIsTaken) {
  HWND c = Combo(CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 120, 70);
  // Twelve items cannot fit in a total height of 70, so the list needs its bar.
  for (int i = 0; i < 12; ++i) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
  HWND list = zv::ui::OpenDropDown(c);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);
  // Drops the DROPDOWN of the opening, so that the scrolling can be checked to send nothing.
  g_notes.clear();
  // The bar's down arrow, at the list's bottom right.
  RECT lr{};
  GetWindowRect(list, &lr);
  // Six pixels in from the bottom right corner, in screen coordinates, as the raw input calls
  // below take them.
  const POINT p{lr.right - 6, lr.bottom - 6};
  zv::wm::InputPointerMove(p);
  zv::wm::InputButton(zv::wm::Button::kLeft, true, p);
  // The press is handled before the release is sent, so the arrow acts on a real press and
  // release.
  zv::ui::PumpUntilIdle();
  zv::wm::InputButton(zv::wm::Button::kLeft, false, p);
  zv::ui::PumpUntilIdle();
  // One press on the arrow moves the list by one item, from top index 0 to 1.
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(GetCapture(), list);
  EXPECT_TRUE(g_notes.empty());
  // Another window taking the mouse closes the list.
  SetCapture(parent);
  // No pumping is needed here: the loss of the capture is reported while SetCapture runs, and the
  // list closes within it.
  EXPECT_EQ(g_notes, (Notes{"SELENDCANCEL", "CLOSEUP"}));
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  // The parent took the capture above; it is given back so that it does not swallow later mouse
  // input.
  ReleaseCapture();
}

TEST_F(UiControlsComboBox, KeyOrder) {
  HWND c = Combo(CBS_DROPDOWNLIST | WS_VSCROLL);
  Add(c, {u"one", u"two", u"three", u"four"});
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  SetFocus(c);
  // One key press with the notes it must cause, and the selection and list state after it. Each
  // step starts from the state the one before it left.
  struct Step {
    BYTE vk;
    unsigned mods;
    Notes notes;
    int sel;
    bool dropped;
  };
  // Starting at item 1, the closed box goes 2, 1, 3, 0 and then stays at 0 without a note. With
  // the list open, an arrow changes the selection at once, so Enter only confirms it. F4 closes
  // with SELENDOK, whereas a mouse click on the field cancels.
  const Step steps[] = {
      {VK_DOWN, zv::ui::kNone, {"SELCHANGE"}, 2, false},  // closed: arrows change the selection
      {VK_UP, zv::ui::kNone, {"SELCHANGE"}, 1, false},
      {VK_END, zv::ui::kNone, {"SELCHANGE"}, 3, false},
      {VK_HOME, zv::ui::kNone, {"SELCHANGE"}, 0, false},
      {VK_UP, zv::ui::kNone, {}, 0, false},  // nothing above the first
      {VK_F4, zv::ui::kNone, {"DROPDOWN"}, 0, true},
      {VK_DOWN, zv::ui::kNone, {"SELCHANGE"}, 1, true},
      {VK_RETURN, zv::ui::kNone, {"SELENDOK", "CLOSEUP"}, 1, false},
      {VK_DOWN, zv::ui::kAlt, {"DROPDOWN"}, 1, true},
      {VK_ESCAPE, zv::ui::kNone, {"SELENDCANCEL", "CLOSEUP"}, 1, false},
      {VK_UP, zv::ui::kAlt, {"DROPDOWN"}, 1, true},
      {VK_F4, zv::ui::kNone, {"SELENDOK", "CLOSEUP"}, 1, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.vk) + " " + std::to_string(s.mods));
    g_notes.clear();
    zv::ui::Press(s.vk, s.mods);
    EXPECT_EQ(g_notes, s.notes);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), s.sel);
    // Any nonzero answer counts as dropped.
    EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0) != 0, s.dropped);
  }
  // Typing picks an item by its start.
  g_notes.clear();
  zv::ui::Type(u"th");
  // The selection was at "two". Two characters give just one SELCHANGE, so only one of them moved
  // the selection.
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(g_notes, (Notes{"SELCHANGE"}));  // "th" stays on "three"
}

TEST_F(UiControlsComboBox, DropDownHasAnEditThatNotifies) {
  HWND c = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL);
  Add(c, {u"Alpha", u"Beta"});
  // The edit is an ordinary child window with the id 1001, so a program can reach it with
  // GetDlgItem as well as through GetComboBoxInfo.
  HWND edit = GetDlgItem(c, 1001);
  ASSERT_NE(edit, nullptr);
  char16_t cls[16] = {};
  GetClassNameW(edit, cls, 16);
  EXPECT_EQ(std::u16string(cls), u"Edit");
  COMBOBOXINFO info{};
    info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(c, &info));
  EXPECT_EQ(info.hwndItem, edit);
  // CB_SETCURSEL fills the edit and notifies nothing.
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  // The text lives in the edit; asking the combo box for its text must give the same string.
  EXPECT_EQ(zv::ui::Text(edit), u"Beta");
  EXPECT_EQ(zv::ui::Text(c), u"Beta");
  EXPECT_TRUE(g_notes.empty());
  // Typing: EDITUPDATE then EDITCHANGE for each character.
  SetFocus(c);
  // The combo box passes the focus on to its edit, so code that compares the focus with the combo
  // box's own handle will not match for this style.
  EXPECT_EQ(zv::ui::Focus(), edit);
  // Selects the whole "Beta" so that the first typed character replaces it; otherwise the typed
  // text would be added to it.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  zv::ui::Type(u"Ga");
  EXPECT_EQ(zv::ui::Text(c), u"Ga");
  EXPECT_EQ(g_notes, (Notes{"EDITUPDATE", "EDITCHANGE", "EDITUPDATE", "EDITCHANGE"}));
  SendMessageW(c, CB_LIMITTEXT, 3, 0);
  // The limit is handed to the edit. A drop-down list, having none, answers CB_ERR instead.
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
  // F4 in the edit drops the list; a click on an item fills the edit.
  g_notes.clear();
  zv::ui::Press(VK_F4);
  EXPECT_EQ(g_notes, (Notes{"DROPDOWN"}));
  HWND list = ListOf(c);
  zv::ui::Click(list, ItemCentre(list, 0));
  // The log was not cleared after F4, so this is the complete sequence from opening to choosing.
  EXPECT_EQ(g_notes, (Notes{"DROPDOWN", "SELENDOK", "CLOSEUP", "SELCHANGE"}));
  EXPECT_EQ(zv::ui::Text(edit), u"Alpha");
  // The button drops it by the mouse; the edit part does not.
  g_notes.clear();
  // The rectangle was read at the start of the test and still holds, because the combo box has
  // neither moved nor changed size.
  RECT b = info.rcButton;
  zv::ui::Click(c, POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
  EXPECT_EQ(g_notes, (Notes{"DROPDOWN"}));
  // Closes the list from the button click; the clear after it drops the cancel notes, so that the
  // log shows only what the click on the edit causes.
  zv::ui::Click(parent, POINT{300, 180});
  g_notes.clear();
  zv::ui::Click(edit);
  EXPECT_TRUE(g_notes.empty());
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(UiControlsComboBox, SimpleComboBoxShowsItsList) {
  HWND c = Combo(CBS_SIMPLE, 10, 10, 120, 120);
  Add(c, {u"red", u"green", u"blue"});
  HWND list = ListOf(c);
  ASSERT_NE(list, nullptr);
  // Here the list is a plain child inside the combo box, not a popup, and is always shown.
  EXPECT_EQ(GetParent(list), c);
  EXPECT_TRUE(IsWindowVisible(list));
  RECT wr{};
  GetWindowRect(c, &wr);
  // For this style nothing is hidden, so the window keeps the full height it was created with.
  EXPECT_EQ(wr.bottom - wr.top, 120);
  zv::ui::Click(list, ItemCentre(list, 1));
  // With nothing to open or close, a click sends SELCHANGE without SELENDOK or CLOSEUP.
  EXPECT_EQ(g_notes, (Notes{"SELCHANGE"}));
  EXPECT_EQ(zv::ui::Text(c), u"green");
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  g_notes.clear();
  zv::ui::DoubleClick(list, ItemCentre(list, 2));
  // The first click selects item 2. The second click sends DBLCLK and then another SELCHANGE, even
  // though item 2 is selected already.
  EXPECT_EQ(g_notes, (Notes{"SELCHANGE", "DBLCLK", "SELCHANGE"}));
  EXPECT_EQ(zv::ui::Text(c), u"blue");
}

TEST_F(UiControlsComboBox, OwnerDrawStructures) {
  HWND c = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 10, 10, 120, 100, 21);
  // Both questions come during creation, before an item exists, and setting the font afterwards
  // does not repeat them. CBS_OWNERDRAWFIXED needs just one height for all list items.
  ASSERT_EQ(g_measures.size(), 2u);
  EXPECT_EQ(g_measures[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(g_measures[0].CtlID, 21u);
  EXPECT_EQ(g_measures[0].itemID, static_cast<UINT>(-1));  // the field first
  EXPECT_EQ(g_measures[1].itemID, 0u);                     // then the list's items
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 18);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0), 16);
  // Without CBS_HASSTRINGS an owner-drawn combo box stores the LPARAM itself as the item's data.
  // The numbers are therefore never read as string pointers.
  for (LPARAM d : {10, 11, 12}) SendMessageW(c, CB_ADDSTRING, 0, d);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 2, 0), 12);
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  g_draws.clear();
  UpdateWindow(parent);
  // Painting the closed control asks for the field only, with the data of the selected item: item
  // 1 carries 11.
  ASSERT_EQ(g_draws.size(), 1u);
  EXPECT_EQ(g_draws[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(g_draws[0].itemID, 1u);
  EXPECT_EQ(g_draws[0].itemState & ODS_COMBOBOXEDIT, static_cast<UINT>(ODS_COMBOBOXEDIT));
  EXPECT_EQ(g_draws[0].hwndItem, c);
  EXPECT_EQ(g_draws[0].itemData, 11u);
  g_draws.clear();
  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  zv::ui::PumpUntilIdle();
  // Opening may repaint the field too. Those draws carry ODS_COMBOBOXEDIT and are removed, so the
  // count below is that of the three list items alone.
  g_draws.erase(std::remove_if(g_draws.begin(), g_draws.end(),
                               [](const DRAWITEMSTRUCT& d) { return (d.itemState & ODS_COMBOBOXEDIT) != 0; }),
                g_draws.end());
  ASSERT_EQ(g_draws.size(), 3u);
  for (const DRAWITEMSTRUCT& d : g_draws) {
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(d.CtlID, 21u);
    EXPECT_EQ(d.itemState & ODS_COMBOBOXEDIT, 0u);
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 16);
  }
  // The list draws from the top down, so entry 1 is item 1, the one selected before opening.
  EXPECT_EQ(g_draws[1].itemState & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
  SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
}

// The procedure that AnsiSubclass replaced; it is set when the subclass is installed and needed to
// pass messages on.
WNDPROC g_comboProc = nullptr;
std::string g_ansiSeen;
// Records the bytes an ANSI window procedure gets for an added string. The text is copied at once,
// since the pointer is only good during the call. The saved value may be a handle rather than a
// function address, so it has to go through CallWindowProcA.
LRESULT AnsiSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == CB_ADDSTRING && l) g_ansiSeen = reinterpret_cast<const char*>(l);
  return CallWindowProcA(g_comboProc, h, m, w, l);
}

TEST_F(UiControlsComboBox, AnsiAndUnicodeTexts) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  // The literal is split because a hex escape takes as many hex digits as follow: "\xDFe" would be
  // read as one escape.
  EXPECT_EQ(SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Gr\xF6\xDF" "e")), 0);
  EXPECT_EQ(Text(c, 0), u"Gr\u00F6\u00DFe");
  SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"\u2122 x"));  // 0x99 in 1252
  // Lengths are counted in the caller's encoding: the trademark sign is a single byte in code page
  // 1252, so the answer is 3.
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 1, 0), 3);
  char a[8] = {};
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(a)), 3);
  EXPECT_STREQ(a, "\x99 x");
  // The search ignores case beyond ASCII as well: the byte D6 is the capital of the stored F6.
  EXPECT_EQ(SendMessageA(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("GR\xD6\xDF" "E")), 0);
  // Setting the procedure through the A function makes this an ANSI window. Text sent with
  // SendMessageW is now converted to bytes before the subclass sees it, and must come back as
  // Unicode when it reaches the original procedure.
  g_comboProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnsiSubclass)));
  SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"\u00C9t\u00E9"));
  EXPECT_EQ(g_ansiSeen, "\xC9t\xE9");
  SendMessageW(c, CB_SETCURSEL, 2, 0);
  char16_t w[8] = {};
  // The item survived both conversions unchanged, so it reads back the same as UTF-16 here and as
  // bytes below.
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(w)), 3);
  EXPECT_EQ(std::u16string(w), u"\u00C9t\u00E9");
  char t[8] = {};
  EXPECT_EQ(GetWindowTextA(c, t, 8), 3);
  EXPECT_STREQ(t, "\xC9t\xE9");
}

// Compares a top-level window's own surface with the stored image of that name. The function
// returns void because ASSERT_TRUE needs that; a failure there ends only this helper, and the
// calling test goes on.
void Snap(HWND top, const char* name) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(top, &px, &w, &h));
  // The view only points into px, with 4 bytes for each pixel and no padding between rows, so px
  // must live until the comparison is done.
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("controls_combobox", name, view);
  EXPECT_TRUE(r.ok()) << r.message;
}

// Puts each kind of field into one picture: plain, focused, disabled, with an edit, owner-drawn
// and simple. Moving or resizing one of them changes the stored images.
TEST_F(UiControlsComboBox, Golden) {
  HWND closed = Combo(CBS_DROPDOWNLIST, 8, 8, 110, 100, 1);
  Add(closed, {u"Letter", u"Legal", u"A4", u"A5", u"B5", u"Executive", u"Envelope", u"Postcard"});
  SendMessageW(closed, CB_SETCURSEL, 2, 0);
  HWND focused = Combo(CBS_DROPDOWNLIST, 8, 40, 110, 100, 2);
  Add(focused, {u"Portrait", u"Landscape"});
  SendMessageW(focused, CB_SETCURSEL, 1, 0);
  HWND off = Combo(CBS_DROPDOWNLIST | WS_DISABLED, 8, 72, 110, 100, 3);
  Add(off, {u"Tray 1"});
  SendMessageW(off, CB_SETCURSEL, 0, 0);
  HWND edit = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL, 130, 8, 110, 100, 4);
  Add(edit, {u"100", u"200"});
  SendMessageW(edit, CB_SETCURSEL, 0, 0);
  HWND drawn = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 130, 40, 110, 100, 5);
  // The data values are not used for drawing; ParentProc picks the colour by item index, so the
  // selected item 2 fills the field with blue.
  for (LPARAM d : {0, 1, 2}) SendMessageW(drawn, CB_ADDSTRING, 0, d);
  SendMessageW(drawn, CB_SETCURSEL, 2, 0);
  HWND simple = Combo(CBS_SIMPLE, 130, 80, 110, 90, 6);
  Add(simple, {u"Fine", u"Normal", u"Draft"});
  SendMessageW(simple, CB_SETCURSEL, 1, 0);
  // The focus is set after all controls are made, so exactly this field shows the focus look in
  // the first picture.
  SetFocus(focused);
  UpdateWindow(parent);
  zv::ui::PumpUntilIdle();
  Snap(parent, "closed");
  // The open list of the first one, as its own surface, the third item
  // under the pointer.
  SendMessageW(closed, CB_SETDROPPEDWIDTH, 130, 0);
  zv::ui::Click(closed);
  HWND list = ListOf(closed);
  // The pointer is on index 4, "B5", while the selection is index 2, "A4", so the picture shows
  // that the highlight follows the pointer.
  zv::ui::Hover(list, ItemCentre(list, 4));
  zv::ui::PumpUntilIdle();
  // The list is a top-level window with a surface of its own, so the parent's picture shows only
  // the pressed field and the list needs a second one.
  Snap(parent, "open_field");
  Snap(list, "open_list");
  // Closes the list by a click outside, so the test does not end with the mouse captured.
  zv::ui::Click(parent, POINT{300, 190});
}

TEST_F(UiControlsComboBox, ComboBoxExItems) {
  HWND x = CreateWindowExW(0, WC_COMBOBOXEXW, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 160, 120, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(1061)), nullptr, nullptr);
  ASSERT_NE(x, nullptr);
  SendMessageW(x, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The ComboBoxEx is a wrapper around a real combo box. Mouse clicks and GetComboBoxInfo need
  // this inner window, while the item messages go to the wrapper.
  HWND combo = reinterpret_cast<HWND>(SendMessageW(x, CBEM_GETCOMBOCONTROL, 0, 0));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(GetParent(combo), x);
  EXPECT_EQ(SendMessageW(x, CBEM_GETEDITCONTROL, 0, 0), 0);  // a drop-down list has no edit
  // The way the recent-devices page fills it: text, image, selected image
  // and indent 0 at the running index.
  const char16_t* names[] = {u"Model A ZV", u"Model B ZV", u"Other"};
  for (int i = 0; i < 3; ++i) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(names[i]);
    // Image numbers start at 1 and the data at 100, so an answer that merely repeats the index is
    // noticed.
    item.iImage = item.iSelectedImage = i + 1;
    item.lParam = 100 + i;
    EXPECT_EQ(SendMessageW(x, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
  }
  COMBOBOXEXITEMW bad{};
  // Only three items exist, so index 7 leaves a gap and is refused; the count must stay at 3.
  bad.iItem = 7;
  EXPECT_EQ(SendMessageW(x, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&bad)), -1);
  EXPECT_EQ(SendMessageW(x, CB_GETCOUNT, 0, 0), 3);
  char16_t buf[32] = {};
  COMBOBOXEXITEMW got{};
  got.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
  got.iItem = 1;
  got.pszText = buf;
  got.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(x, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(std::u16string(buf), u"Model B ZV");
  EXPECT_EQ(got.iImage, 2);
  EXPECT_EQ(got.lParam, 101);
  got.mask = CBEIF_TEXT;
  // The mask names the text alone. The same structure, still at item 1, is then reused to read the
  // new text back.
  got.pszText = const_cast<LPWSTR>(u"Model B (off)");
  ASSERT_TRUE(SendMessageW(x, CBEM_SETITEMW, 0, reinterpret_cast<LPARAM>(&got)));
  got.pszText = buf;
  // The size includes the terminator, so 6 leaves room for five characters: "Model B (off)" comes
  // back as "Model".
  got.cchTextMax = 6;  // cut to the buffer
  SendMessageW(x, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(std::u16string(buf), u"Model");
  got.iItem = 5;
  EXPECT_FALSE(SendMessageW(x, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&got)));
  // The image list's handle is kept and handed back.
  auto* images = reinterpret_cast<HIMAGELIST>(static_cast<uintptr_t>(0x1230));
  // The handle here is just a number for checking storage. Setting a list answers the one before
  // it, which is 0 as none was set.
  EXPECT_EQ(SendMessageW(x, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)), 0);
  EXPECT_EQ(SendMessageW(x, CBEM_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(images));
  // Select item 0 (no notification), then item 2 by the mouse: the combo
  // box's notifications come as the control's own.
  SendMessageW(x, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(zv::ui::Text(x), u"Model A ZV");
  EXPECT_TRUE(g_notes.empty());
  // The click goes to the inner combo box, yet the notes reach ParentProc, because the wrapper
  // passes its child's notifications on to its own parent.
  zv::ui::Click(combo);
  HWND list = ListOf(combo);
  zv::ui::Click(list, ItemCentre(list, 2));
  EXPECT_EQ(g_notes, (Notes{"DROPDOWN", "SELENDOK", "CLOSEUP", "SELCHANGE"}));
  EXPECT_EQ(SendMessageW(x, CB_GETCURSEL, 0, 0), 2);
  // The item's lParam, 100 + 2, is also what the ordinary combo box message reports.
  EXPECT_EQ(SendMessageW(x, CB_GETITEMDATA, 2, 0), 102);
  // Deleting answers the number of items left; an index past the end gives CB_ERR.
  EXPECT_EQ(SendMessageW(x, CBEM_DELETEITEM, 0, 0), 2);
  EXPECT_EQ(SendMessageW(x, CBEM_DELETEITEM, 5, 0), CB_ERR);
  UpdateWindow(parent);
  zv::ui::PumpUntilIdle();
  Snap(parent, "comboboxex");
  // A drop-down ComboBoxEx has the combo box's edit.
  HWND y = CreateWindowExW(0, WC_COMBOBOXEXW, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 60, 160, 120, parent,
                           nullptr, nullptr, nullptr);
  HWND edit = reinterpret_cast<HWND>(SendMessageW(y, CBEM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  COMBOBOXEXITEMW one{};
  one.mask = CBEIF_TEXT;
  // Index -1 means the edit field instead of an item, so this sets the text without adding to the
  // list.
  one.iItem = -1;
  one.pszText = const_cast<LPWSTR>(u"typed");
  SendMessageW(y, CBEM_SETITEMW, 0, reinterpret_cast<LPARAM>(&one));
  EXPECT_EQ(zv::ui::Text(edit), u"typed");
}

// A ComboBoxEx draws each item's image before its text, in the field and in
// the open list; a WS_VSCROLL given to it goes to its combo box's list, not
// to a bar of its own.
TEST_F(UiControlsComboBox, ComboBoxExDrawsItsImagesAndKeepsNoBarOfItsOwn) {
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
  ASSERT_NE(images, nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(screen, 32, 16);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, strip);
  const COLORREF kFirst = RGB(200, 0, 0), kSecond = RGB(0, 0, 200);
  // Paints a strip of two 16-pixel squares side by side, red for image 0 and blue for image 1.
  for (int i = 0; i < 2; ++i) {
    HBRUSH b = CreateSolidBrush(i ? kSecond : kFirst);
    RECT r{i * 16, 0, i * 16 + 16, 16};
    FillRect(mem, &r, b);
    DeleteObject(b);
  }
  // The strip must be out of the device context before it goes into the image list: a bitmap still
  // selected into one cannot be used freely.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  // The answer is the index of the first image added, 0. The image list copies the pixels, so the
  // strip can be deleted right after.
  ASSERT_EQ(ImageList_Add(images, strip, nullptr), 0);
  DeleteObject(strip);

  HWND x = CreateWindowExW(0, WC_COMBOBOXEXW, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10,
                           160, 120, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(x, nullptr);
  RECT window{}, client{};
  GetWindowRect(x, &window);
  GetClientRect(x, &client);
  // A vertical bar would take its width from the client area, so equal widths show there is none.
  EXPECT_EQ(client.right, window.right - window.left) << "no scroll bar beside the field";
  EXPECT_EQ(GetWindowLongPtrW(x, GWL_STYLE) & WS_VSCROLL, 0);
  SendMessageW(x, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(x, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  const char16_t* names[] = {u"Red", u"Blue"};
  for (int i = 0; i < 2; ++i) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(names[i]);
    item.iImage = item.iSelectedImage = i;
    ASSERT_EQ(SendMessageW(x, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
  }
  SendMessageW(x, CB_SETCURSEL, 1, 0);
  UpdateWindow(parent);
  zv::ui::PumpUntilIdle();
  // The pixels of the window's surface, as COLORREF.
  auto colourAt = [](HWND top, HWND of, POINT p) {
    MapWindowPoints(of, top, &p, 1);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(zv::wm::SurfacePixels(top, &px, &w, &h));
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return COLORREF(0xFFFFFFFF);
    const uint32_t v = px[static_cast<size_t>(p.y) * static_cast<size_t>(w) + static_cast<size_t>(p.x)];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  HWND combo = reinterpret_cast<HWND>(SendMessageW(x, CBEM_GETCOMBOCONTROL, 0, 0));
  ASSERT_NE(combo, nullptr);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  // Ten pixels from the left edge falls inside the 16-pixel image and before the text, and the
  // middle row avoids the image's edges.
  const POINT field{info.rcItem.left + 10, (info.rcItem.top + info.rcItem.bottom) / 2};
  EXPECT_EQ(colourAt(parent, combo, field), kSecond) << "the selected item's image in the field";
  zv::ui::Click(combo);
  HWND list = ListOf(combo);
  ASSERT_NE(list, nullptr);
  zv::ui::PumpUntilIdle();
  RECT first{};
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  EXPECT_EQ(colourAt(list, list, POINT{first.left + 10, (first.top + first.bottom) / 2}), kFirst)
      << "the first item's image in the list";
  // The list is closed and the window destroyed before the image list, so nothing is left that
  // could still draw with it.
  zv::ui::Press(VK_ESCAPE);
  DestroyWindow(x);
  ImageList_Destroy(images);
}

// The open list is as high as its whole items and its frame, whatever the
// frame's width at the screen's dpi: with room for all, every item shows
// and no scroll bar comes up.
TEST_F(UiControlsComboBox, OpenListFitsItsItemsAtEveryDpi) {
  // Each round builds its own font and combo box, because both depend on the dpi set for it. The
  // setting lasts for the scope of the loop body.
  for (int dpi : {96, 120, 144}) {
    SCOPED_TRACE(dpi);
    zv::settings::ScopedSetting screenDpi("ScreenDpi", std::to_string(dpi));
    // Converts 8 points to pixels with rounding: 11 at 96 dpi, 13 at 120 and 16 at 144.
    HFONT f = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                          u"MS Shell Dlg");
    HWND c = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10,
                             150, 60 + 20 * dpi / 12, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(c, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    Add(c, {u"A4", u"A5", u"Letter", u"Legal", u"Executive", u"B5", u"Envelope"});
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = ListOf(c);
    ASSERT_NE(list, nullptr);
    // The item height is asked for rather than assumed, since it follows the font of this round.
    const int itemHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client{};
    GetClientRect(list, &client);
    // The client area excludes the frame. If the frame were taken out of the space for the items,
    // this would come out less than seven full items.
    EXPECT_EQ(client.bottom, 7 * itemHeight) << "whole items, all of them";
    // The combo box was created with WS_VSCROLL, but the bar only appears when the items do not
    // fit.
    EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL, 0) << "no scroll bar";
    SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
    // The window goes before the font it uses.
    DestroyWindow(c);
    DeleteObject(f);
  }
}

TEST_F(UiControlsComboBox, DriverReadsAndChoosesItems) {
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 200, 10, 100, 80,
                              parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(30)), nullptr, nullptr);
  for (int i = 0; i < 30; ++i) {
    // Builds thirty distinct texts: the letter runs through A to Z and the digit counts the
    // rounds, so index 1 is "row B0", 27 is "row B1" and 28 is "row C1".
    const std::u16string t = u"row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                             std::u16string(1, static_cast<char16_t>(u'0' + i / 26));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  EXPECT_EQ(zv::ui::ListItems(list).size(), 30u);
  // The lookup ignores case.
  EXPECT_EQ(zv::ui::FindListItem(list, u"ROW c1"), 28);
  EXPECT_TRUE(zv::ui::SelectListItem(list, 27));  // below the window: scrolled to first
  EXPECT_EQ(zv::ui::ListSelection(list), (std::vector<int>{27}));
  EXPECT_TRUE(zv::ui::SelectListItem(list, u"row B0"));
  EXPECT_EQ(zv::ui::ListSelection(list), (std::vector<int>{1}));
  // Index 30 is one past the last item and must be refused.
  EXPECT_FALSE(zv::ui::SelectListItem(list, 30));
  HWND c = Combo(CBS_DROPDOWNLIST | WS_VSCROLL);
  Add(c, {u"one", u"two", u"three"});
  EXPECT_EQ(zv::ui::ListItems(c), (std::vector<std::u16string>{u"one", u"two", u"three"}));
  EXPECT_TRUE(zv::ui::ListSelection(c).empty());
  // Null stands for a closed list, even though the list window itself exists.
  EXPECT_EQ(zv::ui::DroppedList(c), nullptr);
  HWND open = zv::ui::OpenDropDown(c);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(zv::ui::DroppedList(c), open);
  EXPECT_EQ(zv::ui::ListItems(open).size(), 3u);
  g_notes.clear();
  EXPECT_TRUE(zv::ui::SelectListItem(c, u"Three"));
  // The list was open already, so the choice is made in it and no second DROPDOWN appears. The
  // text "Three" finds "three" regardless of case.
  EXPECT_EQ(g_notes, (Notes{"SELENDOK", "CLOSEUP", "SELCHANGE"}));
  EXPECT_EQ(zv::ui::ListSelection(c), (std::vector<int>{2}));
  EXPECT_EQ(zv::ui::DroppedList(c), nullptr);
  EXPECT_FALSE(zv::ui::SelectListItem(c, u"four"));
  // A ComboBoxEx's items through its combo box.
  HWND x = CreateWindowExW(0, WC_COMBOBOXEXW, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 100, 160, 100, parent,
                           nullptr, nullptr, nullptr);
  for (const char16_t* t : {u"first", u"second"}) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT;
    // Index -1 appends, so the items keep the order of the loop.
    item.iItem = -1;
    item.pszText = const_cast<LPWSTR>(t);
    SendMessageW(x, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(zv::ui::ListItems(x), (std::vector<std::u16string>{u"first", u"second"}));
  EXPECT_TRUE(zv::ui::SelectListItem(x, u"second"));
  EXPECT_EQ(zv::ui::ListSelection(x), (std::vector<int>{1}));
}

// Kept apart from g_notes because the dialog has its own procedure; it mixes combo box notes with
// the dialog's own commands to show their order.
std::vector<std::string> g_dialogLog;
// Logs the commands but never closes the dialog, so the test can still look at it after Enter and
// Esc. Returning TRUE for WM_INITDIALOG leaves the first focus to the dialog manager.
INT_PTR DialogProc(HWND, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND) {
    const int id = LOWORD(w), code = HIWORD(w);
    // The two buttons are recognised by id alone, because Enter and Esc in a dialog arrive as
    // commands with these ids even when no button was clicked.
    if (id == IDOK || id == IDCANCEL)
      g_dialogLog.push_back(id == IDOK ? "IDOK" : "IDCANCEL");
    else if (code != CBN_SETFOCUS && code != CBN_KILLFOCUS)
      g_dialogLog.push_back(Name(code));
    return TRUE;
  }
  return FALSE;
}

// Queues a full key press, with Alt held around it if asked, and then lets the dialog's message
// handling run. Press and release are both queued before anything is handled.
void DialogKey(HWND dlg, BYTE vk, bool alt = false) {
  if (alt) keybd_event(VK_MENU, 0, 0, 0);
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  if (alt) keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
  uidlg_test::PumpDialog(dlg);
}

TEST_F(UiControlsComboBox, InADialogEnterAndEscCloseTheOpenListNotTheDialog) {
  const std::vector<uint8_t> t = uidlg_test::CompileDialog(
      "DIALOGEX 310 0, 0, 160, 80\n"
      "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE\n"
      "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
      "BEGIN\n"
      "  CONTROL \"\", 40, \"ComboBox\", 0x00210003, 4, 4, 100, 60\n"
      "  CONTROL \"OK\", 1, \"Button\", 0x00010001, 100, 60, 40, 14\n"
      "  CONTROL \"Cancel\", 2, \"Button\", 0x00010000, 50, 60, 40, 14\n"
      "END\n",
      310);
  // The dialog is modeless, so the call returns at once and the test feeds it keys itself.
  HWND dlg = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), nullptr, DialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  SetActiveWindow(dlg);
  HWND c = GetDlgItem(dlg, 40);
  Add(c, {u"one", u"two"});
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  SetFocus(c);
  uidlg_test::PumpDialog(dlg);
  g_dialogLog.clear();
  // Opens the list, moves from "one" to "two" and confirms with Enter, which must not reach the
  // dialog's default button.
  DialogKey(dlg, VK_F4);
  EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  DialogKey(dlg, VK_DOWN);
  DialogKey(dlg, VK_RETURN);
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  DialogKey(dlg, VK_DOWN, true);
  DialogKey(dlg, VK_ESCAPE);
  // The whole log is compared, so an IDOK or IDCANCEL from a key the dialog took for itself would
  // show up here.
  EXPECT_EQ(g_dialogLog, (Notes{"DROPDOWN", "SELCHANGE", "SELENDOK", "CLOSEUP", "DROPDOWN", "SELENDCANCEL",
                                "CLOSEUP"}));
  // Closed, the keys are the dialog's again.
  g_dialogLog.clear();
  DialogKey(dlg, VK_RETURN);
  DialogKey(dlg, VK_ESCAPE);
  EXPECT_EQ(g_dialogLog, (Notes{"IDOK", "IDCANCEL"}));
  // This dialog is not a child of the fixture's parent, so TearDown would not destroy it.
  DestroyWindow(dlg);
}

// Each case destroys the combo box from inside one of its own notifications. The control's code
// must then return without using its window or data again, on each path that sends the
// notification.
TEST_F(UiControlsComboBox, AParentMayEndTheComboBoxInsideAnyOfItsNotifications) {
  struct Case {
    const char* name;
    int code;
    DWORD style;
    bool openFirst;  // the list is dropped before the act
    bool clickItem;  // the act clicks item 1 of the list, else the field
    bool focusAway = false;  // the act moves the focus away instead
  };
  const Case cases[] = {
      {"CBN_SETFOCUS of a click", CBN_SETFOCUS, CBS_DROPDOWNLIST, false, false},
      {"CBN_DROPDOWN", CBN_DROPDOWN, CBS_DROPDOWNLIST, false, false},
      {"CBN_SELENDCANCEL of a click closing the list", CBN_SELENDCANCEL, CBS_DROPDOWNLIST, true, false},
      {"CBN_CLOSEUP", CBN_CLOSEUP, CBS_DROPDOWNLIST, true, false},
      {"CBN_SELENDOK of an item's click", CBN_SELENDOK, CBS_DROPDOWNLIST, true, true},
      {"CBN_SELCHANGE of an item's click", CBN_SELCHANGE, CBS_DROPDOWNLIST, true, true},
      {"CBN_SETFOCUS of a drop-down's edit", CBN_SETFOCUS, CBS_DROPDOWN, false, false},
      {"CBN_SELENDCANCEL as the focus leaves", CBN_SELENDCANCEL, CBS_DROPDOWNLIST, true, false, true},
      {"CBN_SELENDCANCEL as a drop-down's edit loses the focus", CBN_SELENDCANCEL, CBS_DROPDOWN, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the focus off any control, so that the click or opening below brings a fresh
    // CBN_SETFOCUS.
    SetFocus(parent);
    HWND cb = Combo(c.style);
    Add(cb, {u"One", u"Two", u"Three"});
    zv::ui::PumpUntilIdle();
    if (c.openFirst) {
      ASSERT_NE(zv::ui::OpenDropDown(cb), nullptr);
    }
    // The handle is fetched now because the combo box can no longer be asked once it is gone.
    HWND list = ListOf(cb);
    // Armed only after the list is open, so the notifications of the preparation cannot set it
    // off.
    g_destroyOn = c.code;
    if (c.focusAway)
      SetFocus(parent);
    else if (c.clickItem)
      zv::ui::Click(list, ItemCentre(list, 1));
    else
      zv::ui::Click(cb, POINT{20, 8});
    zv::ui::PumpUntilIdle();
    // ParentProc resets the value when it sees the code, so anything else means the notification
    // never came.
    EXPECT_EQ(g_destroyOn, 0) << "not sent";
    EXPECT_FALSE(IsWindow(cb));
    // The list is a top-level window, yet it has to go together with its combo box.
    EXPECT_FALSE(IsWindow(list));
    // Disarms a case that failed, so that it cannot destroy a window in the next round.
    g_destroyOn = 0;
  }
}

}  // namespace
