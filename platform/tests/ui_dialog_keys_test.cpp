// The keys of dialogs across a child dialog (DS_CONTROL) and a
// WS_EX_CONTROLPARENT overlay: Tab order, a keybd_event Tab from a
// subclassed button, arrows in groups, the default button following the
// focus, Enter, Esc, mnemonics and F1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winuser.h"
#include "ui_dialog_test_util.h"

namespace {

using uidlg_test::CompileDialog;

// Probe styles: the low word is the WM_GETDLGCODE answer.
const char kMain[] =
    "DIALOGEX 300 0, 0, 200, 120\n"
    "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n"
    "  CONTROL \"&Name\", 10, \"ZvDlgProbe\", 0x0100, 2, 2, 30, 8\n"
    "  CONTROL \"\", 11, \"ZvDlgProbe\", WS_TABSTOP | 0x0088, 40, 2, 60, 12\n"
    "  CONTROL \"r1\", 13, \"ZvDlgProbe\", WS_TABSTOP | WS_GROUP | 0x2040, 2, 20, 30, 8\n"
    "  CONTROL \"r2\", 14, \"ZvDlgProbe\", 0x2040, 2, 30, 30, 8\n"
    "  CONTROL \"r3\", 15, \"ZvDlgProbe\", 0x2040, 2, 40, 30, 8\n"
    "  CONTROL \"OK\", 1, \"ZvDlgProbe\", WS_TABSTOP | WS_GROUP | 0x2010, 100, 100, 40, 14\n"
    "  CONTROL \"Cancel\", 2, \"ZvDlgProbe\", WS_TABSTOP | 0x2020, 150, 100, 40, 14\n"
    "  CONTROL \"&Go\", 3, \"ZvDlgProbe\", WS_TABSTOP | 0x2020, 150, 80, 40, 14\n"
    "END\n";
// Placed at y 60 inside the main dialog. The two tab stops 21 and 22 extend the walk, while 23
// lacks WS_TABSTOP and must be skipped. The ids don't collide with those of the main dialog or the
// overlay, which Find relies on.
const char kChild[] =
    "DIALOGEX 301 0, 60, 100, 30\n"
    "STYLE DS_SETFONT | DS_CONTROL | WS_CHILD | WS_VISIBLE\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n"
    "  CONTROL \"c1\", 21, \"ZvDlgProbe\", WS_TABSTOP, 2, 2, 30, 8\n"
    "  CONTROL \"c2\", 22, \"ZvDlgProbe\", WS_TABSTOP, 2, 12, 30, 8\n"
    "  CONTROL \"c3\", 23, \"ZvDlgProbe\", 0, 2, 22, 30, 8\n"
    "END\n";

// Filled by KeysProc for both dialogs and compared as a whole at the end of a test, so a missing,
// extra or reordered event fails. SetUp empties it.
std::vector<std::string> g_events;

// Serves the main dialog and the child dialog alike, so a branch that cares which one is asking
// has to look at the styles of h.
INT_PTR KeysProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // The sender's handle is in lParam. A command that arrives without one gets ":null"
      // appended, so an expected "command:2" also demands that Esc delivers the Cancel button's
      // handle.
      g_events.push_back("command:" + std::to_string(LOWORD(w)) + (l ? "" : ":null"));
      return TRUE;
    case WM_HELP: {
      const auto* hi = reinterpret_cast<const HELPINFO*>(l);
      // Returning FALSE leaves the message to the default dialog handling, which hands it to the
      // parent. Recording it here too would log F1 on control 21 twice.
      if (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) return FALSE;  // the child dialog passes it on
      g_events.push_back("help:" + std::to_string(hi->iCtrlId) + ":" + std::to_string(hi->cbSize) + ":" +
                         std::to_string(hi->iContextType) +
                         (reinterpret_cast<HWND>(hi->hItemHandle) == GetFocus() ? ":focus" : ""));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The procedure the button had before subclassing. SubclassedButton forwards everything to it
// except WM_USER + 30, so the button keeps its normal dialog behaviour.
WNDPROC g_buttonProc = nullptr;
LRESULT SubclassedButton(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 30) {
    // The key is injected from inside a window procedure, while the pump is still dispatching the
    // message that triggered it. The same pump run must then pick up the Tab.
    keybd_event(VK_TAB, 0, 0, 0);
    keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
    return 0;
  }
  return CallWindowProcW(g_buttonProc, h, m, w, l);
}

// Modifiers go down before the key and come up after it, in reverse order, so none stays held for
// the next call. The tests pump the dialog afterwards, and only then check the effect.
void Press(BYTE vk, bool shift = false, bool alt = false) {
  if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
  if (alt) keybd_event(VK_MENU, 0, 0, 0);
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  if (alt) keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
  if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
}

class UiDialogKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    uidlg_test::RegisterProbe();
    g_events.clear();
    main_ = CompileDialog(kMain, 300);
    child_ = CompileDialog(kChild, 301);
    dlg = CreateDialogIndirectParamSizedW(nullptr, main_.data(), main_.size(), nullptr, KeysProc, 0);
    ASSERT_NE(dlg, nullptr);
    // The child dialog is created before the overlay. Siblings are walked in creation order here,
    // which puts 21 and 22 ahead of 31 and 32.
    kid = CreateDialogIndirectParamSizedW(nullptr, child_.data(), child_.size(), dlg, KeysProc, 0);
    ASSERT_NE(kid, nullptr);
    // This is a plain probe window and not a dialog, so only WS_EX_CONTROLPARENT makes the dialog
    // keys descend into it.
    overlay = CreateWindowExW(WS_EX_CONTROLPARENT, u"ZvDlgProbe", u"overlay", WS_CHILD | WS_VISIBLE, 200, 10, 100,
                              60, dlg, nullptr, nullptr, nullptr);
    ASSERT_NE(overlay, nullptr);
    // For a child window the menu argument carries the control id, which GetDlgItem later looks
    // up.
    for (int id : {31, 32})
      ASSERT_NE(CreateWindowExW(0, u"ZvDlgProbe", u"o", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, id, 20, 10, overlay,
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr),
                nullptr);
    SetActiveWindow(dlg);
    // A TRUE lParam means that wParam is the handle of the control to focus. Each test therefore
    // starts on 11, with the messages of the setup already pumped.
    SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 11)), TRUE);
    uidlg_test::PumpDialog(dlg);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, so dlg may still be null. Destroying
    // it takes the child dialog and the overlay along.
    if (dlg) DestroyWindow(dlg);
    uidlg_test::PumpDialog(nullptr);
  }
  int Focus() { return GetDlgCtrlID(GetFocus()); }
  // The probe keeps its WM_GETDLGCODE answer in the low style word, so this shows whether a button
  // currently counts as default: 0x2010 if it does, 0x2020 if not.
  LONG_PTR Code(int id) { return GetWindowLongPtrW(Find(id), GWL_STYLE) & 0xFFFF; }
  // GetDlgItem sees direct children only, so the three containers are asked in turn. An id found
  // in none of them gives null.
  HWND Find(int id) {
    if (HWND h = GetDlgItem(dlg, id)) return h;
    if (HWND h = GetDlgItem(kid, id)) return h;
    return GetDlgItem(overlay, id);
  }
  std::vector<uint8_t> main_, child_;
  HWND dlg = nullptr, kid = nullptr, overlay = nullptr;
};

TEST_F(UiDialogKeys, TabWalksTheTabStopsIntoChildDialogsAndOverlays) {
  ASSERT_EQ(Focus(), 11);
  // Radio 14 and 15 and the label are no tab stops, c3 neither.
  const int forward[] = {13, 1, 2, 3, 21, 22, 31, 32, 11, 13};
  // The walk leaves 3 for 21 in the child dialog, goes from 22 to 31 in the overlay, and wraps
  // from 32 to 11. The extra step to 13 shows that the second round goes like the first.
  for (int want : forward) {
    Press(VK_TAB);
    uidlg_test::PumpDialog(dlg);
    EXPECT_EQ(Focus(), want);
  }
  // Starts from 13, where the forward walk ended. The step from 11 to 32 is the wrap in the other
  // direction.
  const int back[] = {11, 32, 31, 22};
  for (int want : back) {
    Press(VK_TAB, true);
    uidlg_test::PumpDialog(dlg);
    EXPECT_EQ(Focus(), want);
  }
  // GetNextDlgTabItem agrees, and a disabled or hidden control is passed.
  EnableWindow(Find(22), FALSE);
  // With 22 disabled and 31 hidden, 21 and 32 become neighbours, one in the child dialog and one
  // in the overlay.
  ShowWindow(Find(31), SW_HIDE);
  EXPECT_EQ(GetNextDlgTabItem(dlg, Find(21), FALSE), Find(32));
  EXPECT_EQ(GetNextDlgTabItem(dlg, Find(32), TRUE), Find(21));
  // Without a starting control the search gives the first tab stop going forward and the last one
  // going back.
  EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, FALSE), Find(11));
  EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, TRUE), Find(32));
  // An overlay disabled or hidden is passed over with its controls.
  EnableWindow(Find(22), TRUE);
  ShowWindow(Find(31), SW_SHOWNA);
  // Confirms that 31 can be reached again. Otherwise the checks below could pass because of the
  // earlier hiding and not because of the overlay's state.
  ASSERT_EQ(GetNextDlgTabItem(dlg, Find(22), FALSE), Find(31));
  // Disabling the overlay leaves the enabled state of 31 and 32 as it was, so the search has to
  // test the container as well as the controls.
  EnableWindow(overlay, FALSE);
  EXPECT_EQ(GetNextDlgTabItem(dlg, Find(22), FALSE), Find(11));
  EXPECT_EQ(GetNextDlgTabItem(dlg, Find(11), TRUE), Find(22));
  EnableWindow(overlay, TRUE);
  ShowWindow(overlay, SW_HIDE);
  EXPECT_EQ(GetNextDlgTabItem(dlg, Find(22), FALSE), Find(11));
  ShowWindow(overlay, SW_SHOWNA);
  // The edit-like control has its text selected when tabbed to.
  uidlg_test::ProbeLog().clear();
  // The log is emptied just before, so its first entry must come from this focus change.
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Find(11)), TRUE);
  ASSERT_FALSE(uidlg_test::ProbeLog().empty());
  EXPECT_EQ(uidlg_test::ProbeLog().front(), "11:SETSEL");
}

TEST_F(UiDialogKeys, AKeybdEventTabFromASubclassedButtonMovesTheFocus) {
  HWND cancel = Find(2);
  g_buttonProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(cancel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassedButton)));
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(cancel), TRUE);
  ASSERT_EQ(Focus(), 2);
  // Posted and not sent, so the Tab is produced while PumpDialog is running and not before it
  // starts.
  PostMessageW(cancel, WM_USER + 30, 0, 0);
  uidlg_test::PumpDialog(dlg);
  EXPECT_EQ(Focus(), 3);
}

TEST_F(UiDialogKeys, ArrowsMoveInsideTheGroupAndClickRadios) {
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Find(13)), TRUE);
  // Cleared after the focus has reached 13, so only clicks caused by the arrows are counted.
  uidlg_test::ProbeLog().clear();
  const struct {
    BYTE vk;
    int want;
  } steps[] = {{VK_DOWN, 14}, {VK_RIGHT, 15}, {VK_DOWN, 13}, {VK_UP, 15}, {VK_LEFT, 14}};
  // The group runs from 13 up to the next WS_GROUP control, which is 1. Down on 15 therefore wraps
  // to 13 and Up on 13 wraps to 15. Controls 14 and 15 are reached although they are no tab stops.
  for (const auto& s : steps) {
    Press(s.vk);
    uidlg_test::PumpDialog(dlg);
    EXPECT_EQ(Focus(), s.want);
  }
  std::vector<std::string> clicks;
  for (const std::string& e : uidlg_test::ProbeLog())
    if (e.find("CLICK") != std::string::npos) clicks.push_back(e);
  EXPECT_EQ(clicks, (std::vector<std::string>{"14:CLICK", "15:CLICK", "13:CLICK", "15:CLICK", "14:CLICK"}));
  // The group that begins at 1 also holds 2 and 3. The next check goes backwards from the first
  // control of its group and must wrap to the last.
  EXPECT_EQ(GetNextDlgGroupItem(dlg, Find(1), FALSE), Find(2));
  EXPECT_EQ(GetNextDlgGroupItem(dlg, Find(13), TRUE), Find(15));
}

TEST_F(UiDialogKeys, EnterEscAndTheDefaultButton) {
  ASSERT_EQ(Focus(), 11);
  EXPECT_EQ(Code(1), 0x2010);
  // The focus is on 11, which is no push button, so Enter goes to the default button 1.
  Press(VK_RETURN);
  uidlg_test::PumpDialog(dlg);
  // The focus on a push button makes it the default one.
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Find(3)), TRUE);
  EXPECT_EQ(Code(3), 0x2010);
  EXPECT_EQ(Code(1), 0x2020);
  Press(VK_RETURN);
  uidlg_test::PumpDialog(dlg);
  // Leaving push buttons gives the look back.
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Find(11)), TRUE);
  EXPECT_EQ(Code(3), 0x2020);
  EXPECT_EQ(Code(1), 0x2010);
  Press(VK_ESCAPE);
  uidlg_test::PumpDialog(dlg);
  // DM_SETDEFID moves the default; a disabled default button ignores Enter.
  SendMessageW(dlg, DM_SETDEFID, 2, 0);
  EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELONG(2, DC_HASDEFID));
  EXPECT_EQ(Code(2), 0x2010);
  EXPECT_EQ(Code(1), 0x2020);
  Press(VK_RETURN);
  uidlg_test::PumpDialog(dlg);
  EnableWindow(Find(2), FALSE);
  // With the focus on 11 again, Enter can only go to the default id 2, which has just been
  // disabled.
  SetFocus(Find(11));
  Press(VK_RETURN);
  uidlg_test::PumpDialog(dlg);
  // Five keys give four entries: Enter on the default 1, Enter on 3, Esc as 2, and Enter after
  // DM_SETDEFID as 2. The last Enter adds nothing.
  EXPECT_EQ(g_events, (std::vector<std::string>{"command:1", "command:3", "command:2", "command:2"}));
}

TEST_F(UiDialogKeys, MnemonicsAndHelp) {
  // Starts away from 11, so that the focus arriving there proves the mnemonic worked.
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Find(2)), TRUE);
  // Alt+N: the label's mnemonic goes to the control after it.
  Press('N', false, true);
  uidlg_test::PumpDialog(dlg);
  EXPECT_EQ(Focus(), 11);
  // A plain G on a button: the button with &Go is clicked.
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Find(1)), TRUE);
  uidlg_test::ProbeLog().clear();
  Press('G');
  uidlg_test::PumpDialog(dlg);
  // The empty check keeps back() from being called on an empty log; the test then fails on the
  // comparison.
  EXPECT_EQ(uidlg_test::ProbeLog().empty() ? "" : uidlg_test::ProbeLog().back(), "3:CLICK");
  // F1 asks for help about the focus control, from the child dialog too.
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Find(13)), TRUE);
  Press(VK_F1);
  uidlg_test::PumpDialog(dlg);
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Find(21)), TRUE);
  Press(VK_F1);
  uidlg_test::PumpDialog(dlg);
  // The click on 3 comes first, and Alt+N adds no command. In the help entries 40 is the size of
  // HELPINFO in a 64-bit build and 1 is HELPINFO_WINDOW. Control 21 appears once, reported by the
  // main dialog.
  EXPECT_EQ(g_events, (std::vector<std::string>{"command:3", "help:13:40:1:focus", "help:21:40:1:focus"}));
}

}  // namespace
