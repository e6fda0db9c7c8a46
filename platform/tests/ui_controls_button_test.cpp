// The Button class: WM_GETDLGCODE answers, check states of each kind, the
// automatic radio group, mouse and space-bar clicks with their notification
// order, BM_SETSTATE and BM_SETSTYLE, owner draw, Enter on a dialog of real
// buttons, and a golden picture of the look in each state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/ui_snapshot.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/present/present_port.h"
#include "ui_dialog_test_util.h"
#include "ui_wm_test_util.h"

namespace {

// What the parent was told, in order. The tests clear it just before the step they check, since
// making windows and moving the focus can add entries too.
std::vector<std::string> g_notes;

// A parent that logs WM_COMMAND notifications and WM_DRAWITEM.
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) {
    // The low word is the control's id and the high word the notification code, so "11:0" is a
    // click (BN_CLICKED) on button 11.
    g_notes.push_back(std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
    return 0;
  }
  if (m == WM_DRAWITEM) {
    // The record is valid only during the message, so its values are copied into the text at once.
    // The last number is the ODS_SELECTED bit alone, 1 while the button is pushed.
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    g_notes.push_back("draw:" + std::to_string(d->CtlType) + ":" + std::to_string(d->CtlID) + ":" +
                      std::to_string(d->itemState & ODS_SELECTED));
    return TRUE;
  }
  return DefWindowProcW(h, m, w, l);
}

class UiControlsButton : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so the class is registered once per process and later tests reuse the answer.
    static bool registered = uiwm_test::RegisterPlainClass(u"ZvButtonParent", ParentProc);
    ASSERT_TRUE(registered);
    g_notes.clear();
    parent = uiwm_test::MakePopup(u"ZvButtonParent", 0, 0, 320, 200);
    ASSERT_NE(parent, nullptr);
  }
  // Destroys the buttons along with the parent. A test that has already done so sets parent to
  // null.
  void TearDown() override { DestroyWindow(parent); }
  // For a child window the menu argument of CreateWindowExW carries the control's id, which is
  // what WM_COMMAND later reports.
  HWND Make(DWORD style, int id, const char16_t* text = u"Text", int x = 0, int y = 0, int cx = 80, int cy = 24) {
    HWND b = CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(b, nullptr);
    return b;
  }
  HWND parent = nullptr;
};

// The dialog manager tells default buttons, radio buttons and mere labels apart by these codes, so
// a wrong one would upset Enter and the arrow keys. A group box answers as a static and never as a
// button.
TEST_F(UiControlsButton, DialogCodesFollowTheKind) {
  const struct {
    DWORD style;
    LRESULT code;
  } cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON}, {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_CHECKBOX, DLGC_BUTTON},                          {BS_AUTO3STATE, DLGC_BUTTON},
      {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},    {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_GROUPBOX, DLGC_STATIC},                          {BS_OWNERDRAW, DLGC_BUTTON},
  };
  for (const auto& c : cases) {
    HWND b = Make(c.style, 10);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), c.code) << c.style;
    DestroyWindow(b);
  }
}

TEST_F(UiControlsButton, ClicksStepTheCheckStateOfEachKind) {
  const struct {
    DWORD style;
    // BS_AUTO3STATE goes from unchecked to checked, to indeterminate and back: 1, 2, 0. The kinds
    // without "AUTO" stay at 0, because there the parent is expected to set the state.
    std::vector<LRESULT> states;  // after each of three clicks
  } cases[] = {
      {BS_AUTOCHECKBOX, {1, 0, 1}}, {BS_AUTO3STATE, {1, 2, 0}}, {BS_CHECKBOX, {0, 0, 0}},
      {BS_3STATE, {0, 0, 0}},       {BS_PUSHBUTTON, {0, 0, 0}}, {BS_AUTORADIOBUTTON, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    HWND b = Make(c.style, 11);
    g_notes.clear();
    std::vector<LRESULT> seen;
    for (int i = 0; i < 3; ++i) {
      SendMessageW(b, BM_CLICK, 0, 0);
      seen.push_back(SendMessageW(b, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(seen, c.states) << c.style;
    // The parent hears of each click once, also when the state did not change, as with a radio
    // button that is checked already.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"11:0", "11:0", "11:0"})) << c.style;
    DestroyWindow(b);
  }
  // BM_SETCHECK: three states only for three-state boxes.
  HWND two = Make(BS_AUTOCHECKBOX, 12), three = Make(BS_3STATE, 13);
  SendMessageW(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  SendMessageW(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  // A two-state box turns the third state into a plain check.
  EXPECT_EQ(SendMessageW(two, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  // A disabled button ignores BM_CLICK.
  EnableWindow(two, FALSE);
  g_notes.clear();
  SendMessageW(two, BM_CLICK, 0, 0);
  EXPECT_TRUE(g_notes.empty());
}

// WS_GROUP opens a group, which runs to the next control that has the style. r1, r2 and r3 form
// one group, and other begins the next.
TEST_F(UiControlsButton, AutomaticRadioButtonsUncheckTheirGroupAndCarryTheTabStop) {
  HWND r1 = Make(BS_AUTORADIOBUTTON | WS_GROUP, 21), r2 = Make(BS_AUTORADIOBUTTON, 22),
       r3 = Make(BS_AUTORADIOBUTTON, 23), other = Make(BS_AUTORADIOBUTTON | WS_GROUP, 24);
  SendMessageW(other, BM_CLICK, 0, 0);
  SendMessageW(r1, BM_CLICK, 0, 0);
  SendMessageW(r3, BM_CLICK, 0, 0);
  const HWND all[] = {r1, r2, r3, other};
  // r3 was clicked after r1 and took the check from it. other keeps its own, because a click does
  // not reach beyond the group.
  const LRESULT want[] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(SendMessageW(all[i], BM_GETCHECK, 0, 0), want[i]) << i;
    // The tab stop goes with the check, so the Tab key enters a group at its chosen button.
    EXPECT_EQ((GetWindowLongPtrW(all[i], GWL_STYLE) & WS_TABSTOP) != 0, want[i] == 1) << i;
  }
}

TEST_F(UiControlsButton, TheMouseAndTheSpaceBarClickWhenReleasedInside) {
  // Without BS_NOTIFY the button would not report the focus changes expected at the end. The
  // second button lacks the style, so its own focus changes add nothing to the log.
  HWND b = Make(BS_PUSHBUTTON | BS_NOTIFY, 31);
  HWND other = Make(BS_PUSHBUTTON, 32, u"o", 100);
  // The focus starts elsewhere, so that the mouse press has to fetch it.
  SetFocus(other);
  g_notes.clear();
  SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(GetFocus(), b);
  // The capture lets the button follow the mouse outside its edges until the release.
  EXPECT_EQ(GetCapture(), b);
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
  // 200 lies beyond the button's width of 80. The pushed look goes, the focus stays, and moving
  // back in brings the pushed look back.
  SendMessageW(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), BST_FOCUS);
  SendMessageW(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));
  SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
  EXPECT_EQ(GetCapture(), nullptr);
  // Pressed, dragged out and released outside: no click.
  SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // The x coordinate is negative and travels as a 16-bit word, so the button has to read it as
  // signed; read as unsigned, -3 would be 65533.
  SendMessageW(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3, 5));
  SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(-3, 5));
  // The space bar.
  SendMessageW(b, WM_KEYDOWN, VK_SPACE, 0);
  // The space bar pushes the button on key down and clicks on key up, as the mouse does.
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  SendMessageW(b, WM_KEYUP, VK_SPACE, 0);
  SetFocus(other);
  // Code 6 is the focus gained at the first press and 7 the focus lost at the end. Between them
  // stand two clicks, one by the mouse and one by the space bar; the press released outside left
  // none.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"31:6", "31:0", "31:0", "31:7"}));
}

TEST_F(UiControlsButton, StateStyleAndOwnerDraw) {
  HWND b = Make(BS_PUSHBUTTON, 41);
  // Changes only the pushed look; it is not a click.
  SendMessageW(b, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  SendMessageW(b, BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  // Turns the button into another kind while it lives. Both the dialog code and the type bits of
  // the window style must follow.
  SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongPtrW(b, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);

  HWND od = Make(BS_OWNERDRAW, 42);
  g_notes.clear();
  // Makes the owner-drawn button paint once in its resting state, so that the next entry can come
  // only from BM_SETSTATE.
  UpdateWindow(parent);
  SendMessageW(od, BM_SETSTATE, TRUE, 0);
  // Type 4 is a button and 42 its id. The second entry is there without another UpdateWindow: a
  // state change asks the owner to draw at once.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"draw:4:42:0", "draw:4:42:1"}));
}

// Logs the command and leaves the dialog open, so that the test can go on looking at it.
INT_PTR EndingProc(HWND h, UINT m, WPARAM w, LPARAM) {
  // TRUE lets the dialog manager give the focus to the first control that takes it, here the check
  // box.
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND) {
    g_notes.push_back("cmd:" + std::to_string(LOWORD(w)));
    return TRUE;
  }
  (void)h;
  return FALSE;
}

TEST_F(UiControlsButton, TheDefaultLookFollowsTheFocusInADialog) {
  std::vector<uint8_t> t = uidlg_test::CompileDialog(
      "DIALOGEX 400 0, 0, 160, 40\nSTYLE DS_SETFONT | WS_POPUP | WS_VISIBLE\nFONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
      "BEGIN\n"
      "  AUTOCHECKBOX \"&Check\", 5, 4, 4, 60, 10\n"
      "  DEFPUSHBUTTON \"OK\", 1, 4, 20, 40, 14\n"
      "  PUSHBUTTON \"&More\", 3, 50, 20, 40, 14\n"
      "END\n",
      400);
  HWND dlg = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), nullptr, EndingProc, 0);
  ASSERT_NE(dlg, nullptr) << GetLastError();
  HWND ok = GetDlgItem(dlg, 1), more = GetDlgItem(dlg, 3);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 5));
  // TRUE says that wParam is a window handle and not a direction. Unlike SetFocus, the message
  // also moves the default look.
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(more), TRUE);
  EXPECT_EQ(GetWindowLongPtrW(more, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongPtrW(ok, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  // A check box can't be the default button, so the look returns to OK, the dialog's own default.
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 5)), TRUE);
  EXPECT_EQ(GetWindowLongPtrW(ok, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongPtrW(more, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  // Alt+C clicks the check box; Enter goes to the default button.
  g_notes.clear();
  // The keys are only queued here; PumpDialog delivers them below, in this order.
  keybd_event(VK_MENU, 0, 0, 0);
  keybd_event('C', 0, 0, 0);
  keybd_event('C', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_RETURN, 0, 0, 0);
  keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
  uidlg_test::PumpDialog(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 5), 1u);
  // "cmd:5" is the check box reached by Alt+C. Enter did not click it although it now has the
  // focus, but went to OK, which is "cmd:1".
  EXPECT_EQ(g_notes, (std::vector<std::string>{"cmd:5", "cmd:1"}));
  DestroyWindow(dlg);
}

TEST_F(UiControlsButton, TheLookOfEachState) {
  // The picture has its own size, so the fixture's parent gives way to one of 300 by 132.
  DestroyWindow(parent);
  parent = uiwm_test::MakePopup(u"ZvButtonParent", 0, 0, 300, 132);
  HFONT font = CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  struct Item {
    DWORD style;
    const char16_t* text;
    int x, y;
    UINT check;
    bool pushed, disabled;
  };
  const Item items[] = {
      {BS_PUSHBUTTON, u"Push", 4, 4, 0, false, false},         {BS_DEFPUSHBUTTON, u"Default", 78, 4, 0, false, false},
      {BS_PUSHBUTTON, u"Pushed", 152, 4, 0, true, false},      {BS_PUSHBUTTON, u"Off", 226, 4, 0, false, true},
      {BS_AUTOCHECKBOX, u"Check", 4, 34, 0, false, false},      {BS_AUTOCHECKBOX, u"Checked", 78, 34, 1, false, false},
      {BS_AUTO3STATE, u"Mixed", 152, 34, 2, false, false},      {BS_AUTOCHECKBOX, u"Off", 226, 34, 1, false, true},
      {BS_AUTORADIOBUTTON, u"Radio", 4, 60, 0, false, false},  {BS_RADIOBUTTON, u"Chosen", 78, 60, 1, false, false},
      {BS_AUTOCHECKBOX | BS_LEFTTEXT, u"Left", 152, 60, 1, false, false},
      {BS_GROUPBOX, u"&Group", 4, 86, 0, false, false},
  };
  for (const Item& it : items) {
    HWND b = CreateWindowExW(0, u"Button", it.text, WS_CHILD | WS_VISIBLE | it.style, it.x, it.y,
                             it.style == BS_GROUPBOX ? 290 : 70, it.style == BS_GROUPBOX ? 42 : 24, parent, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The value is the check state itself: 1 is checked, and 2 the indeterminate state of the
    // "Mixed" box.
    if (it.check) SendMessageW(b, BM_SETCHECK, it.check, 0);
    if (it.pushed) SendMessageW(b, BM_SETSTATE, TRUE, 0);
    if (it.disabled) EnableWindow(b, FALSE);
  }
  // The pixels are read from the surface, so pending paints have to be done first.
  UpdateWindow(parent);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(parent, &px, &w, &h));
  // The view only points into px, which therefore must live until the comparison is over. A row is
  // w pixels of 4 bytes.
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("controls_button", "states", view);
  EXPECT_TRUE(r.ok()) << r.message;
  DestroyWindow(parent);
  // Keeps TearDown from destroying the window a second time.
  parent = nullptr;
  // Deleted last, after the buttons that were told to use it.
  DeleteObject(font);
}

}  // namespace

namespace {

// BS_MULTILINE: a check box's text too wide for one line wraps between its
// words, from the top with BS_TOP, the mark beside the first line; without
// the style it stays on one line in the middle.
TEST_F(UiControlsButton, MultiLineCheckBoxesWrapTheirText) {
  HFONT font = CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  // The two boxes have the same text, size and font and differ only in style, so what inkRows
  // finds for one can be set against the other.
  HWND wrapped = Make(BS_AUTOCHECKBOX | BS_MULTILINE | BS_TOP, 1, u"Skip Printing Blank Pages", 0, 0, 90, 40);
  HWND single = Make(BS_AUTOCHECKBOX, 2, u"Skip Printing Blank Pages", 100, 0, 90, 40);
  for (HWND b : {wrapped, single}) SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  UpdateWindow(parent);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(parent, &px, &w, &h));
  // The bottom right pixel of the first box, (89, 39), is taken as background. The mask drops the
  // top byte, which is no part of the colour.
  const uint32_t face = px[static_cast<size_t>(39) * w + 89] & 0xFFFFFF;
  // The rows of the control (x from left to left + 90) holding text ink.
  auto inkRows = [&](int left) {
    std::vector<int> rows;
    for (int y = 0; y < 40; ++y)
      for (int x = left + 17; x < left + 90; ++x)
        if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != face) {
          // One differing pixel is enough, and the break keeps a row from being listed twice.
          rows.push_back(y);
          break;
        }
    return rows;
  };
  const std::vector<int> two = inkRows(0), one = inkRows(100);
  ASSERT_FALSE(two.empty());
  ASSERT_FALSE(one.empty());
  TEXTMETRICW tm{};
  HDC dc = GetDC(wrapped);
  // The metrics describe the font selected in the DC, so the test's font has to be selected before
  // they are read.
  HGDIOBJ old = SelectObject(dc, font);
  GetTextMetricsW(dc, &tm);
  // The font must be out of the DC before it is deleted at the end.
  SelectObject(dc, old);
  ReleaseDC(wrapped, dc);
  EXPECT_LT(two.front(), tm.tmHeight);                       // from the top
  EXPECT_GE(two.back(), tm.tmHeight);                        // a second line
  EXPECT_LT(one.back() - one.front(), tm.tmHeight);          // one line only
  // Half the height is 20. With a line of 13 pixels, for example, the first ink has to lie below
  // row 7, while the wrapped text may start at the very top.
  EXPECT_GT(one.front(), 40 / 2 - tm.tmHeight);              // in the middle
  DeleteObject(font);
}

}  // namespace

namespace {

// A group box repainted alone (its text or state changed) draws its frame
// and caption only: the controls inside it stay as they were drawn.
TEST_F(UiControlsButton, AGroupBoxRepaintedAloneLeavesTheControlsInsideIt) {
  // The button is a sibling of the group box, not its child. It merely lies within the frame, so
  // the parent's structure does not keep the group box from painting there.
  HWND group = Make(BS_GROUPBOX, 1, u"Group", 0, 0, 200, 120);
  HWND inside = Make(BS_PUSHBUTTON, 2, u"Inside", 20, 30, 100, 30);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(inside, nullptr);
  UpdateWindow(parent);
  std::vector<uint32_t> before, after;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(parent, &before, &w, &h));
  // Changes the state of the group box alone, so the button gets no reason to paint itself again
  // and repair what was drawn over it.
  EnableWindow(group, FALSE);
  UpdateWindow(group);
  // Nothing may be left to paint; otherwise the second picture would be taken too early and show
  // no change for the wrong reason.
  ASSERT_FALSE(GetUpdateRect(group, nullptr, FALSE));
  ASSERT_TRUE(zv::wm::SurfacePixels(parent, &after, &w, &h));
  int changed = 0;
  // Exactly the button's area: 100 by 30 pixels from (20, 30).
  for (int y = 30; y < 60; ++y)
    for (int x = 20; x < 120; ++x) changed += before[static_cast<size_t>(y) * w + x] != after[static_cast<size_t>(y) * w + x];
  EXPECT_EQ(changed, 0) << "the group box painted over the button inside it";
}

}  // namespace

namespace {

// A radio button's mark is the two circles Ellipse draws with the shadow
// pen round the inside colour (the dot a third, pen-less one), a check
// box's and a push button's edges what DrawEdge draws, in whatever DC the
// button paints into by WM_PRINTCLIENT: clipped to a region cutting through
// the mark, a mirrored layout, a bitmap ending inside the mark, a palette
// bitmap, a world transform. Each picture is checked against the one the
// shapes draw: the face by FillRect, then the circles by Ellipse or the
// edge by DrawEdge (and a check box's inside and tick by FillRect).
TEST_F(UiControlsButton, MarksAndEdgesAreWhatTheShapesDrawInAnyBitmapDc) {
  // width, height and bits describe the bitmap; the button itself is 20 by 20 in each case. A
  // bitmap of 9 by 10 therefore ends inside the mark.
  struct Case {
    const char* name;
    DWORD style;
    int width, height, bits;
    bool clipped, mirrored, scaled, checked, disabled;
  };
  const Case cases[] = {
      {"plain", BS_RADIOBUTTON, 24, 24, 32, false, false, false, false, false},
      {"checked", BS_RADIOBUTTON, 24, 24, 32, false, false, false, true, false},
      {"disabled and checked", BS_RADIOBUTTON, 24, 24, 32, false, false, false, true, true},
      {"clipped", BS_RADIOBUTTON, 24, 24, 32, true, false, false, true, false},
      {"mirrored", BS_RADIOBUTTON, 24, 24, 32, false, true, false, true, false},
      {"mirrored and clipped", BS_RADIOBUTTON, 24, 24, 32, true, true, false, false, false},
      {"bitmap ends in the mark", BS_RADIOBUTTON, 9, 10, 32, false, false, false, true, false},
      {"palette bitmap", BS_RADIOBUTTON, 24, 24, 8, false, false, false, true, false},
      {"world transform", BS_RADIOBUTTON, 48, 48, 32, false, false, true, true, false},
      {"check box clipped", BS_CHECKBOX, 24, 24, 32, true, false, false, true, false},
      {"check box mirrored", BS_CHECKBOX, 24, 24, 32, false, true, false, false, false},
      {"check box in a palette bitmap", BS_CHECKBOX, 24, 24, 8, false, false, false, true, false},
      {"check box in a short bitmap", BS_CHECKBOX, 10, 11, 32, false, false, false, false, false},
      {"push button clipped", BS_PUSHBUTTON, 24, 24, 32, true, false, false, false, false},
      {"push button mirrored", BS_PUSHBUTTON, 24, 24, 32, false, true, false, false, false},
      {"push button transformed", BS_PUSHBUTTON, 48, 48, 32, false, false, true, false, false},
  };
  HBRUSH face = CreateSolidBrush(RGB(240, 240, 240));  // what the parent answers WM_CTLCOLORSTATIC with
  HPEN ring = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND b = Make(c.style, 1, u"", 0, 0, 20, 20);
    ASSERT_NE(b, nullptr);
    if (c.checked) SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0);
    if (c.disabled) EnableWindow(b, FALSE);
    // The first is what the button draws, the second what the plain shapes draw.
    std::vector<uint8_t> pictures[2];
    // Both passes set up a new bitmap and DC in the same way, so a difference between the pictures
    // can come only from the drawing.
    for (int pass = 0; pass < 2; ++pass) {
      // BITMAPINFO has room for one colour; the buffer is made for the 256 that the 8-bit cases
      // need.
      std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
      auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
      // The negative height puts the top row first in memory.
      bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.width, -c.height, 1,
                                       static_cast<WORD>(c.bits), BI_RGB, 0, 0, 0, 0, 0};
      // The products wrap at 256: entry 7 has blue 259 - 256 = 3, green 77 and red 7.
      for (int i = 0; i < 256; ++i)  // a palette holding none of the system colours exactly
        bi->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i * 37), static_cast<BYTE>(i * 11), static_cast<BYTE>(i), 0};
      void* bits = nullptr;
      HBITMAP bitmap = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(bitmap, nullptr);
      HDC dc = CreateCompatibleDC(nullptr);
      ASSERT_NE(dc, nullptr);
      HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
      // Rows are padded to 4 bytes. 24 pixels of 8 bits are 192 bits, or 24 bytes; 9 pixels of 32
      // bits take 36.
      const size_t stride = ((static_cast<size_t>(c.width) * c.bits + 31) / 32) * 4;
      // The same start value in both passes, so pixels that neither drawing touches compare equal.
      // It also shows later whether the button drew anything.
      std::fill_n(static_cast<uint8_t*>(bits), stride * c.height, uint8_t{0x5A});
      if (c.mirrored) {
        ASSERT_NE(SetLayout(dc, LAYOUT_RTL), GDI_ERROR);
      }
      if (c.scaled) {
        // SetWorldTransform works only in advanced mode, so this has to come first.
        ASSERT_TRUE(SetGraphicsMode(dc, GM_ADVANCED));
        // Doubles both directions and moves right by 1: the mark's corner (13, 16) lands on (27,
        // 32), and the whole control still fits into 48 by 48.
        const XFORM twice{2, 0, 0, 2, 1, 0};
        ASSERT_TRUE(SetWorldTransform(dc, &twice));
      }
      if (c.clipped) {
        // What is left crosses the mark (at 0, 3 to 13, 16): a band through
        // its left part and one through its lower right.
        HRGN clip = CreateRectRgn(0, 0, 24, 24);
        ASSERT_NE(SelectClipRgn(dc, clip), ERROR);
        // SelectClipRgn took a copy, so the region can go at once.
        DeleteObject(clip);
        // After the three cuts there remain columns 0 to 4 over the full height, and columns 8 to
        // 23 in rows 9 to 13.
        ASSERT_NE(ExcludeClipRect(dc, 5, 0, 24, 9), ERROR);
        ASSERT_NE(ExcludeClipRect(dc, 5, 14, 24, 24), ERROR);
        ASSERT_NE(ExcludeClipRect(dc, 5, 9, 8, 14), ERROR);
      }
      if (pass == 0) {
        SendMessageW(b, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
      } else {
        // The same by the shapes: the face, then the mark or the edge.
        const RECT whole{0, 0, 20, 20}, box{0, 3, 13, 16};
        ASSERT_TRUE(FillRect(dc, &whole, face));
        // A disabled mark is filled with the face colour and ticked in grey, not with the window
        // colours.
        const int inside = c.disabled ? COLOR_BTNFACE : COLOR_WINDOW;
        const int ink = c.disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
        if (c.style == BS_RADIOBUTTON) {
          // The ring pen draws the outline and the brush fills the inside, both in the one Ellipse
          // call.
          HGDIOBJ oldPen = SelectObject(dc, ring);
          HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(inside));
          ASSERT_TRUE(Ellipse(dc, 0, 3, 12, 15));
          if (c.checked) {
            SelectObject(dc, GetSysColorBrush(ink));
            // Without a pen the dot is filled only; an outline would add its own colour around it.
            SelectObject(dc, GetStockObject(NULL_PEN));
            ASSERT_TRUE(Ellipse(dc, 4, 7, 9, 12));
          }
          SelectObject(dc, oldBrush);
          // ring is used again by later cases and deleted at the end, so it must not stay selected
          // in a DC.
          SelectObject(dc, oldPen);
        } else if (c.style == BS_CHECKBOX) {
          // The inside goes first, since the edge is drawn over the border of the same box.
          ASSERT_TRUE(FillRect(dc, &box, GetSysColorBrush(inside)));
          RECT edge = box;
          ASSERT_TRUE(DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT));
          const int tick[7] = {2, 3, 4, 3, 2, 1, 0};  // the top of each column's 3 pixels
          for (int i = 0; c.checked && i < 7; ++i) {
            // Each column is one pixel wide and three high. Column 0 covers x 3 and rows 8 to 10,
            // column 2 is the lowest with rows 10 to 12, and column 6 ends at x 9 with rows 6 to
            // 8.
            const RECT column{3 + i, 6 + tick[i], 4 + i, 9 + tick[i]};
            ASSERT_TRUE(FillRect(dc, &column, GetSysColorBrush(ink)));
          }
        } else {
          RECT edge = whole;
          ASSERT_TRUE(DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT));
        }
      }
      const auto* p = static_cast<const uint8_t*>(bits);
      // The bits belong to the bitmap, so they are copied before it is deleted.
      pictures[pass].assign(p, p + stride * c.height);
      SelectObject(dc, oldBitmap);
      DeleteDC(dc);
      DeleteObject(bitmap);
    }
    // If each byte still has the start value, the button ignored the message; this says so
    // plainly, before the comparison below.
    EXPECT_NE(std::count(pictures[0].begin(), pictures[0].end(), uint8_t{0x5A}),
              static_cast<std::ptrdiff_t>(pictures[0].size()))
        << "the button drew nothing";
    EXPECT_EQ(pictures[0], pictures[1]);
    DestroyWindow(b);
  }
  DeleteObject(ring);
  DeleteObject(face);
}

}  // namespace

namespace {

std::vector<LRESULT> g_texts;  // what each WM_GETTEXT asked of the window gave
// The window's own procedure, which TextWatch calls on to. One variable is enough because the test
// watches one window at a time.
WNDPROC g_classProc = nullptr;

LRESULT TextWatch(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The original procedure runs first, because its answer, the number of characters copied, is
  // what gets logged.
  const LRESULT r = CallWindowProcW(g_classProc, h, m, w, l);
  if (m == WM_GETTEXT) g_texts.push_back(r);
  return r;
}

// A button and a static paint the text WM_GETTEXT gives, asked of the
// window itself: a short one at once, a long one whole.
TEST_F(UiControlsButton, ButtonsAndStaticsPaintTheTextTheWindowGives) {
  // 300 characters, well past the 255 below which the test expects a single request.
  const std::u16string longText(300, u'i');
  struct Case {
    const char16_t* cls;
    DWORD style;
    const std::u16string text;
  };
  const Case cases[] = {{u"Button", BS_PUSHBUTTON, u"Print"},  {u"Button", BS_AUTOCHECKBOX, longText},
                        {u"Static", SS_LEFT, u"Copies:"},       {u"Static", SS_LEFT, longText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.size() > 20 ? "long " : "short ") + (c.cls[0] == u'B' ? "button" : "static"));
    HWND w = CreateWindowExW(0, c.cls, c.text.c_str(), WS_CHILD | WS_VISIBLE | c.style, 0, 0, 80, 24, parent, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // SetWindowLongPtrW returns the procedure it replaces, and TextWatch needs it for every
    // message it passes on.
    g_classProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TextWatch)));
    ASSERT_NE(g_classProc, nullptr);
    UpdateWindow(parent);
    // Drops the requests of the first paint, so that the log holds only the repaint forced below.
    g_texts.clear();
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    ASSERT_FALSE(g_texts.empty());
    // A long text may be asked for more than once, for instance with a larger buffer. Only the
    // last answer must be the whole length, here 300.
    EXPECT_EQ(g_texts.back(), static_cast<LRESULT>(c.text.size()));
    // A short text has to come with the first request.
    if (c.text.size() < 255) {
      EXPECT_EQ(g_texts.size(), 1u);
    }
    DestroyWindow(w);
  }
}

}  // namespace
