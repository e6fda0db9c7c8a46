// Message boxes as dialog windows: the buttons of each style with their
// ids, the icon and text, mirroring, a WH_CBT hook that renames button 1
// and the caption when the box becomes active, and msgbox.h's record and
// script.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/hooks.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "ui_dialog_test_util.h"

namespace {

struct Seen {
  std::u16string cls;
  std::vector<int> ids;
  std::vector<std::u16string> texts;
  DWORD ex = 0;
  DWORD textStyle = 0;
  bool ownerDisabled = false;
  HWND box = nullptr;
  int creates = 0;
};
Seen g_seen;
HHOOK g_hook = nullptr;
HWND g_owner = nullptr;
bool g_rename = false;

LRESULT BoxHook(int code, WPARAM w, LPARAM l) {
  HWND h = reinterpret_cast<HWND>(w);
  if (code == HCBT_CREATEWND) {
    auto* cw = reinterpret_cast<CBT_CREATEWNDW*>(l);
    if (!(cw->lpcs->style & WS_CHILD)) ++g_seen.creates;
  }
  if (code == HCBT_ACTIVATE && h != g_owner) {
    char16_t cls[32] = {};
    GetClassNameW(h, cls, 32);
    g_seen.cls = cls;
    g_seen.box = h;
    g_seen.ex = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
    g_seen.ownerDisabled = g_owner && !IsWindowEnabled(g_owner);
    g_seen.ids.clear();
    g_seen.texts.clear();
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      g_seen.ids.push_back(GetDlgCtrlID(c));
      char16_t t[64] = {};
      GetWindowTextW(c, t, 64);
      g_seen.texts.push_back(t);
    }
    if (HWND text = GetDlgItem(h, 0xFFFF)) g_seen.textStyle = static_cast<DWORD>(GetWindowLongPtrW(text, GWL_STYLE));
    if (g_rename) {
      if (HWND button = GetDlgItem(h, 1)) SetWindowTextW(button, u"Print");
      SetWindowTextW(h, u"Renamed");
    }
  }
  return CallNextHookEx(g_hook, code, w, l);
}

class UiDialogMsgBox : public ::testing::Test {
 protected:
  void SetUp() override {
    uidlg_test::RegisterProbe();
    zv::msgbox::Clear();
    g_seen = Seen{};
    g_rename = false;
    g_owner = CreateWindowExW(0, u"ZvDlgProbe", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    g_hook = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
  }
  void TearDown() override {
    zv::ui::PretendPersonAnswers(false);
    UnhookWindowsHookEx(g_hook);
    DestroyWindow(g_owner);
    g_owner = nullptr;
    zv::msgbox::Clear();
  }
};

TEST_F(UiDialogMsgBox, EachStyleShowsItsButtonsWithTheirIds) {
  struct Case {
    UINT type;
    std::vector<int> ids;  // icon, text, buttons
    int answer;
  };
  const Case cases[] = {
      {MB_OK, {0xFFFF, IDOK}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {0xFFFF, IDOK, IDCANCEL}, IDCANCEL},
      {MB_YESNOCANCEL | MB_ICONQUESTION, {20, 0xFFFF, IDYES, IDNO, IDCANCEL}, IDYES},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {0xFFFF, IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
      {MB_YESNO | MB_ICONERROR, {20, 0xFFFF, IDYES, IDNO}, IDYES},
      {MB_RETRYCANCEL | MB_HELP, {0xFFFF, IDRETRY, IDCANCEL, IDHELP}, IDRETRY},
      {MB_CANCELTRYCONTINUE, {0xFFFF, IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    g_seen = Seen{};
    EXPECT_EQ(MessageBoxW(g_owner, u"Body", u"Title", c.type), c.answer);
    EXPECT_EQ(g_seen.cls, u"#32770");
    EXPECT_EQ(g_seen.ids, c.ids);
    EXPECT_TRUE(g_seen.ownerDisabled);
    EXPECT_EQ(g_seen.creates, 1);
    EXPECT_FALSE(IsWindow(g_seen.box));
    EXPECT_TRUE(IsWindowEnabled(g_owner));
  }
  ASSERT_EQ(zv::msgbox::Shown().size(), std::size(cases));
}

TEST_F(UiDialogMsgBox, AHookRenamesButtonOneAndTheRecordShowsTheFinalTexts) {
  g_rename = true;
  zv::msgbox::ScriptAnswers({IDCANCEL});
  EXPECT_EQ(MessageBoxW(g_owner, u"Print now?", u"Question", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(g_seen.texts.size(), 3u);
  EXPECT_EQ(g_seen.texts[0], u"Print now?");
  EXPECT_EQ(g_seen.texts[1], u"OK");  // as it was before the hook renamed it
  std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Renamed");
  EXPECT_EQ(shown[0].text, u"Print now?");
  EXPECT_EQ(shown[0].answer, IDCANCEL);
  EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u);
}

TEST_F(UiDialogMsgBox, RightToLeftBoxesAreMirrored) {
  MessageBoxW(g_owner, u"x", u"y", MB_OK | MB_RTLREADING | MB_RIGHT);
  EXPECT_TRUE(g_seen.ex & WS_EX_LAYOUTRTL);
  EXPECT_EQ(g_seen.textStyle & 0x3u, 0x2u);  // SS_RIGHT
  MessageBoxW(g_owner, u"x", u"y", MB_OK);
  EXPECT_FALSE(g_seen.ex & WS_EX_LAYOUTRTL);
  EXPECT_EQ(g_seen.textStyle & 0x3u, 0u);
}

// With a person answering, a box without a scripted answer waits for them:
// their button, Esc or the close answer it as Windows does (OK for a box of
// OK alone; a Yes/No box stays), and a box something else ended answers
// what it ended with. A scripted answer still ends it at once.
TEST_F(UiDialogMsgBox, ABoxShownToAPersonWaitsForTheirAnswer) {
  auto press = [](HWND box, BYTE vk) {
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    uidlg_test::PumpDialog(box);
  };
  struct Case {
    const char* what;
    UINT type;
    std::vector<int> script;
    std::function<void(HWND box)> act;  // null: the box must not wait
    int answer;
  };
  const Case cases[] = {
      {"No clicked", MB_YESNO | MB_ICONQUESTION, {}, [](HWND b) { zv::ui::Click(GetDlgItem(b, IDNO)); }, IDNO},
      {"Esc on OK alone", MB_OK, {}, [&](HWND b) { press(b, VK_ESCAPE); }, IDOK},
      {"Esc with Cancel", MB_OKCANCEL, {}, [&](HWND b) { press(b, VK_ESCAPE); }, IDCANCEL},
      {"Enter on the default button", MB_YESNOCANCEL | MB_DEFBUTTON2, {}, [&](HWND b) { press(b, VK_RETURN); }, IDNO},
      {"Esc and close leave Yes/No open", MB_YESNO, {},
       [&](HWND b) {
         press(b, VK_ESCAPE);
         SendMessageW(b, WM_CLOSE, 0, 0);
         uidlg_test::PumpDialog(b);
         EXPECT_TRUE(IsWindowVisible(b));
         zv::ui::Click(GetDlgItem(b, IDYES));
       },
       IDYES},
      {"ended from outside", MB_RETRYCANCEL, {}, [](HWND b) { EndDialog(b, IDRETRY); }, IDRETRY},
      {"the loop's quit", MB_OKCANCEL, {}, [](HWND) { PostQuitMessage(5); }, 0},
      {"scripted", MB_YESNO, {IDNO}, nullptr, IDNO},
  };
  zv::ui::PretendPersonAnswers(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers(c.script);
    bool waited = false;
    zv::ui::InLoop loop;
    loop.Then([&] {
      HWND box = zv::ui::FindByCaption(u"Asked");
      zv::ui::PumpUntilIdle();
      waited = box && IsWindowVisible(box);
      if (waited && c.act) c.act(box);
      // A box the act left open (or one that should not have waited) ends
      // here with an answer no row expects, unless the loop is to quit.
      MSG quit{};
      const bool quitting = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
      if (box && IsWindowVisible(box) && !quitting) EndDialog(box, -1);
    });
    EXPECT_EQ(MessageBoxW(g_owner, u"Print now?", u"Asked", c.type), c.answer);
    EXPECT_EQ(waited, c.act != nullptr);
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].answer, c.answer);
    EXPECT_TRUE(IsWindowEnabled(g_owner));
    MSG quit{};
    EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0, c.answer == 0) << "the quit goes on";
  }
}

}  // namespace
