// Modal and modeless dialogs: the BOOL rules of dialog procedures, the
// modal loop (owner disabled, nesting, EndDialog, WM_QUIT), failures, and
// the dialog item functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui_dialog_test_util.h"

namespace {

using uidlg_test::CompileDialog;

// The label has no WS_TABSTOP, so control 11 is the first tab stop although it comes second; the
// focus and WM_INITDIALOG checks rest on this. A probe answers WM_GETDLGCODE with the low word of
// its style. DS_SETFONT is what makes WM_SETFONT reach the dialog procedure.
const char kThree[] =
    "DIALOGEX 200 0, 0, 120, 60\n"
    "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE\n"
    "CAPTION \"Three\"\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n"
    "  CONTROL \"label\", 10, \"ZvDlgProbe\", 0x0100, 2, 2, 30, 8\n"
    "  CONTROL \"first\", 11, \"ZvDlgProbe\", WS_TABSTOP, 2, 12, 30, 8\n"
    "  CONTROL \"second\", 12, \"ZvDlgProbe\", WS_TABSTOP, 2, 22, 30, 8\n"
    "END\n";

// Inputs a test sets for TestProc, and what the procedure notes for the test to check. Each test
// keeps one on its stack and points g_state at it while its dialogs exist.
struct ProcState {
  std::vector<std::string> log;
  LRESULT initAnswer = TRUE;
  HWND focusInInit = nullptr;  // given focus by the procedure itself
  HWND owner = nullptr;
  // Starts true, so a modal loop that never reaches the check fails the test instead of passing
  // it.
  bool ownerEnabledInLoop = true;
  int nestDepth = 0;
  std::vector<uint8_t> inner;
  INT_PTR innerResult = 0;
  bool quitInLoop = false;
};
// TestProc dereferences this on each message without a null check, so set it before creating a
// dialog and clear it after the last dialog is destroyed.
ProcState* g_state = nullptr;

INT_PTR TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ProcState& s = *g_state;
  switch (m) {
    case WM_SETFONT:
      s.log.push_back("SETFONT");
      return FALSE;
    case WM_INITDIALOG:
      s.log.push_back("INITDIALOG:" + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(w))) + ":" +
                      std::to_string(l));
      if (s.focusInInit) SetFocus(GetDlgItem(h, 12));
      // Posted, not sent, so that it is handled once a message loop runs, after this procedure has
      // returned its answer. It carries the creation parameter on, which tells the outer and inner
      // dialogs apart.
      PostMessageW(h, WM_USER + 10, 0, l);
      return s.initAnswer;
    case WM_USER + 10:
      // Inside the modal loop.
      if (s.owner) s.ownerEnabledInLoop = IsWindowEnabled(s.owner) != 0;
      if (s.nestDepth > 0) {
        // Counted down before the inner dialog opens, because that dialog runs this same procedure
        // on the same state and would otherwise open another one in turn. The inner run also
        // writes ownerEnabledInLoop again, so the value left is the one seen with both dialogs
        // open.
        --s.nestDepth;
        s.innerResult = DialogBoxIndirectParamSizedW(nullptr, s.inner.data(), s.inner.size(), h, TestProc, 2);
        s.log.push_back("inner:" + std::to_string(s.innerResult));
      }
      if (s.quitInLoop) {
        // Returns without EndDialog, so that WM_QUIT is what ends the loop.
        PostQuitMessage(42);
        return TRUE;
      }
      // The outer dialog is created with 0 and ends with 77; the inner one gets 2 and ends with
      // 79.
      EndDialog(h, 77 + l);
      EndDialog(h, 99);  // a second call changes nothing
      return TRUE;
    case WM_USER + 20:
      // TRUE means handled, and the sender then gets the value stored in DWLP_MSGRESULT. The next
      // case stores the same value but returns FALSE, so the sender must get 0 and not 1234.
      SetWindowLongPtrW(h, DWLP_MSGRESULT, 1234);
      return TRUE;
    case WM_USER + 21:
      SetWindowLongPtrW(h, DWLP_MSGRESULT, 1234);
      return FALSE;  // not handled: the default answer
    // For the colour messages the procedure's return value is itself the answer, with no detour
    // through DWLP_MSGRESULT.
    case WM_CTLCOLORDLG:
      return 0x5150;  // answered directly
    default:
      return FALSE;
  }
}

TEST(UiDialogModal, InitDialogsAnswerDecidesTheFirstFocus) {
  uidlg_test::RegisterProbe();
  std::vector<uint8_t> t = CompileDialog(kThree, 200);
  struct Case {
    LRESULT answer;
    bool procFocus;
    int focusId;
  };
  // TRUE lets the dialog manager focus the first tab stop, 11, even when the procedure has already
  // focused 12, as the third case shows. FALSE leaves the procedure's own choice of 12 alone.
  for (const Case& c : {Case{TRUE, false, 11}, Case{FALSE, true, 12}, Case{TRUE, true, 11}}) {
    ProcState s;
    s.initAnswer = c.answer;
    // Used as a flag: the procedure tests it for null and then focuses control 12, so the value 1
    // is never treated as a window.
    s.focusInInit = c.procFocus ? reinterpret_cast<HWND>(1) : nullptr;
    g_state = &s;
    HWND h = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), nullptr, TestProc, 5);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusId) << c.answer << c.procFocus;
    // The font comes before WM_INITDIALOG, which names the first tab stop
    // and carries the creation parameter.
    ASSERT_GE(s.log.size(), 2u);
    EXPECT_EQ(s.log[0], "SETFONT");
    EXPECT_EQ(s.log[1], "INITDIALOG:11:5");
    EXPECT_TRUE(IsWindowVisible(h));
    DestroyWindow(h);
    // Empties the queue while g_state still points at s, so nothing posted for this dialog is left
    // for the next case.
    uidlg_test::PumpDialog(nullptr);
  }
  g_state = nullptr;
}

TEST(UiDialogModal, AnswersFollowTheBoolRules) {
  uidlg_test::RegisterProbe();
  std::vector<uint8_t> t = CompileDialog(kThree, 200);
  ProcState s;
  g_state = &s;
  HWND h = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), nullptr, TestProc, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SendMessageW(h, WM_USER + 20, 0, 0), 1234);
  EXPECT_EQ(SendMessageW(h, WM_USER + 21, 0, 0), 0);
  EXPECT_EQ(SendMessageW(h, WM_CTLCOLORDLG, 0, reinterpret_cast<LPARAM>(h)), 0x5150);
  EXPECT_EQ(GetWindowLongPtrW(h, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&TestProc));
  // The dialog's font answers WM_GETFONT.
  EXPECT_NE(SendMessageW(h, WM_GETFONT, 0, 0), 0);
  DestroyWindow(h);
  uidlg_test::PumpDialog(nullptr);
  g_state = nullptr;
}

TEST(UiDialogModal, ModalLoopsDisableTheOwnerNestAndEnd) {
  uidlg_test::RegisterProbe();
  std::vector<uint8_t> t = CompileDialog(kThree, 200);
  HWND owner = CreateWindowExW(0, u"ZvDlgProbe", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"ZvDlgProbe", u"child", WS_CHILD | WS_VISIBLE, 0, 0, 30, 20, owner, nullptr,
                               nullptr, nullptr);
  ProcState s;
  s.owner = owner;
  s.nestDepth = 1;
  // The procedure opens the inner dialog itself, so the state holds its own copy of the template.
  s.inner = t;
  g_state = &s;
  // A child as the parent: the owner is its top-level window.
  INT_PTR r = DialogBoxIndirectParamSizedW(nullptr, t.data(), t.size(), child, TestProc, 0);
  EXPECT_EQ(r, 77);
  EXPECT_EQ(s.innerResult, 79);  // the inner dialog got lParam 2 in its post
  EXPECT_FALSE(s.ownerEnabledInLoop);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The child is not counted, since EnumThreadWindows lists top-level windows; a count of 1
  // therefore means both dialogs are gone.
  EXPECT_EQ(uidlg_test::ThreadWindowCount(), 1);  // only the owner is left
  // EndDialog on a window that is gone fails.
  EXPECT_FALSE(EndDialog(reinterpret_cast<HWND>(0x12345), 1));
  DestroyWindow(owner);
  g_state = nullptr;
}

TEST(UiDialogModal, QuitEndsTheLoopAndIsPostedAgain) {
  uidlg_test::RegisterProbe();
  std::vector<uint8_t> t = CompileDialog(kThree, 200);
  HWND owner = CreateWindowExW(0, u"ZvDlgProbe", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  ProcState s;
  s.owner = owner;
  s.quitInLoop = true;
  g_state = &s;
  // A loop ended by WM_QUIT returns 0, not a value given to EndDialog.
  EXPECT_EQ(DialogBoxIndirectParamSizedW(nullptr, t.data(), t.size(), owner, TestProc, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG m{};
  // The quit must still be in the queue with its exit code of 42, so that an outer loop would end
  // too. Removing it here keeps it from ending the loop of a later test.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 42u);
  EXPECT_EQ(uidlg_test::ThreadWindowCount(), 1);
  DestroyWindow(owner);
  g_state = nullptr;
}

TEST(UiDialogModal, BadTemplatesAndUnknownClassesFailTheDialog) {
  uidlg_test::RegisterProbe();
  std::vector<uint8_t> good = CompileDialog(kThree, 200);
  // The first control can be created and the second cannot, so the failure comes when the dialog
  // is already partly built and has to be taken down again.
  std::vector<uint8_t> unknown = CompileDialog(
      "DIALOGEX 201 0, 0, 100, 50\nSTYLE WS_POPUP\nBEGIN\n"
      "  CONTROL \"a\", 11, \"ZvDlgProbe\", 0, 1, 2, 3, 4\n"
      "  CONTROL \"b\", 12, \"ZvNoSuchClass\", 0, 1, 2, 3, 4\n"
      "END\n",
      201);
  HWND owner = CreateWindowExW(0, u"ZvDlgProbe", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  ProcState s;
  g_state = &s;
  struct Case {
    const std::vector<uint8_t>* bytes;
    // Kept apart from the vector so that the good template can be passed with a shorter length:
    // half of it, or 10 bytes, which end inside the fixed header. The bytes beyond are still
    // there, so the length alone must stop the reading.
    size_t size;
    DWORD error;
  };
  const Case cases[] = {
      {&unknown, unknown.size(), ERROR_CANNOT_FIND_WND_CLASS},
      {&good, good.size() / 2, ERROR_INVALID_DATA},
      {&good, 10, ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(DialogBoxIndirectParamSizedW(nullptr, c.bytes->data(), c.size, owner, TestProc, 0), -1);
    EXPECT_EQ(GetLastError(), c.error);
    // Cleared again so that the error left by the modal call cannot satisfy the check on the
    // modeless one. The two report failure differently: -1 and a null window.
    SetLastError(0);
    EXPECT_EQ(CreateDialogIndirectParamSizedW(nullptr, c.bytes->data(), c.size, owner, TestProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    // A failed modal call must not leave its owner disabled, and the count of 1 shows that no
    // half-built dialog remains.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(uidlg_test::ThreadWindowCount(), 1);
  }
  // A resource the module does not have.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(31999), owner, TestProc, 0), -1);
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(31999), owner, TestProc, 0), nullptr);
  DestroyWindow(owner);
  g_state = nullptr;
}

TEST(UiDialogModal, ItemFunctions) {
  uidlg_test::RegisterProbe();
  std::vector<uint8_t> t = CompileDialog(kThree, 200);
  ProcState s;
  g_state = &s;
  HWND h = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), nullptr, TestProc, 0);
  ASSERT_NE(h, nullptr);
  struct IntCase {
    const char16_t* text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  };
  // Rows sit on both sides of each limit: 4294967295 is the largest unsigned value and one more
  // fails; 2147483648 is one too many when signed, while -2147483648 just fits. Blanks around the
  // number are skipped, but a trailing letter, a lone sign, an empty text or a minus sign in an
  // unsigned read fails with 0.
  const IntCase ints[] = {
      {u"42", FALSE, 42, TRUE},          {u"  -17 ", TRUE, static_cast<UINT>(-17), TRUE},
      {u"-17", FALSE, 0, FALSE},         {u"4294967295", FALSE, 4294967295u, TRUE},
      {u"4294967296", FALSE, 0, FALSE},  {u"2147483648", TRUE, 0, FALSE},
      {u"-2147483648", TRUE, 0x80000000u, TRUE}, {u"12a", FALSE, 0, FALSE},
      {u"", FALSE, 0, FALSE},            {u"-", TRUE, 0, FALSE},
  };
  for (const IntCase& c : ints) {
    ASSERT_TRUE(SetDlgItemTextW(h, 11, c.text));
    // Neither TRUE nor FALSE, so a call that leaves the flag unwritten is noticed.
    BOOL ok = 7;
    EXPECT_EQ(GetDlgItemInt(h, 11, &ok, c.isSigned), c.value) << std::string(c.text, c.text + 3);
    EXPECT_EQ(ok, c.ok);
  }
  // The same bits would read as 4294967291 if the signed flag were FALSE.
  ASSERT_TRUE(SetDlgItemInt(h, 12, static_cast<UINT>(-5), TRUE));
  char16_t buf[8];
  EXPECT_EQ(GetDlgItemTextW(h, 12, buf, 8), 2u);
  EXPECT_EQ(std::u16string(buf), u"-5");
  ASSERT_TRUE(SetDlgItemInt(h, 12, 4000000000u, FALSE));
  EXPECT_EQ(GetDlgItemTextW(h, 12, buf, 4), 3u);  // truncated and terminated
  EXPECT_EQ(std::u16string(buf), u"400");
  // No control has id 99. The buffer still holds "400" from the step before, so the next check
  // proves that the failed call empties it.
  EXPECT_EQ(GetDlgItemTextW(h, 99, buf, 8), 0u);
  EXPECT_EQ(buf[0], 0);

  // Clears the checks from 11 to 12 and sets the one on 12. The probe stores the BM_SETCHECK value
  // as it comes, so the states read back are those the dialog functions sent.
  ASSERT_TRUE(CheckRadioButton(h, 11, 12, 12));
  EXPECT_EQ(IsDlgButtonChecked(h, 11), 0u);
  EXPECT_EQ(IsDlgButtonChecked(h, 12), 1u);
  ASSERT_TRUE(CheckDlgButton(h, 11, BST_INDETERMINATE));
  EXPECT_EQ(SendDlgItemMessageW(h, 11, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  EXPECT_FALSE(CheckDlgButton(h, 99, 1));
  DestroyWindow(h);
  uidlg_test::PumpDialog(nullptr);
  g_state = nullptr;
}

std::vector<std::string> g_context;
// Leaves the colour messages unanswered, which the default brush checks need; TestProc would
// answer WM_CTLCOLORDLG itself.
INT_PTR ContextProc(HWND, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_CONTEXTMENU) {
    g_context.push_back("context:" + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(w))));
    return TRUE;
  }
  return FALSE;
}

TEST(UiDialogModal, ColourMessagesAndContextMenusReachTheDialog) {
  uidlg_test::RegisterProbe();
  std::vector<uint8_t> t = CompileDialog(kThree, 200);
  HWND h = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), nullptr, ContextProc, 0);
  ASSERT_NE(h, nullptr);
  // Unanswered colour messages: the window colour for edits, the face
  // colour for the dialog, buttons and statics.
  const struct {
    UINT msg;
    COLORREF colour;
  } cases[] = {{WM_CTLCOLORDLG, RGB(240, 240, 240)},
               {WM_CTLCOLORBTN, RGB(240, 240, 240)},
               {WM_CTLCOLORSTATIC, RGB(240, 240, 240)},
               {WM_CTLCOLOREDIT, RGB(255, 255, 255)}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& c : cases) {
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(h, c.msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(GetDlgItem(h, 11))));
    ASSERT_NE(brush, nullptr) << c.msg;
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(brush, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, c.colour) << c.msg;
  }
  DeleteDC(dc);
  // A right click on a control asks the dialog for its context menu.
  g_context.clear();
  // The probe passes the click to DefWindowProcW, which turns it into WM_CONTEXTMENU and hands
  // that up to the parent. wParam still names the clicked control, hence "context:12".
  SendMessageW(GetDlgItem(h, 12), WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(g_context, (std::vector<std::string>{"context:12"}));
  DestroyWindow(h);
}

}  // namespace
