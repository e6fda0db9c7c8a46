#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/hooks.h"
#include "platform/settings.h"
#include "platform/threads.h"
#include "platform/winuser.h"

namespace {

class MsgBoxTest : public testing::Test {
 protected:
  void SetUp() override { zv::msgbox::Clear(); }
  void TearDown() override { zv::msgbox::Clear(); }
};

TEST_F(MsgBoxTest, CallsAreRecordedAndAnsweredFromTheScript) {
  zv::msgbox::ScriptAnswers({IDNO, IDCANCEL});
  HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(MessageBoxW(owner, u"Delete the profile?", u"Profiles", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Retry?", u"Job", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u);
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK | MB_TOPMOST), IDOK) << "empty script: default button";

  std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].owner, owner);
  EXPECT_EQ(shown[0].text, u"Delete the profile?");
  EXPECT_EQ(shown[0].caption, u"Profiles");
  EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(shown[0].answer, IDNO);
  EXPECT_EQ(shown[2].text, u"");
  EXPECT_EQ(shown[2].caption, u"Error") << "a null caption shows as \"Error\"";

  zv::msgbox::ScriptAnswers({IDYES});
  zv::msgbox::Clear();
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u);
}

TEST_F(MsgBoxTest, ObserverSeesEachBoxAsItIsShown) {
  std::vector<std::string> seen;
  zv::msgbox::SetObserver([&](const zv::msgbox::Record& r) {
    seen.push_back(std::string(r.caption.begin(), r.caption.end()) + "=" + std::to_string(r.answer));
    const std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().caption, r.caption) << "recorded before the observer is called";
  });
  zv::msgbox::ScriptAnswers({IDCANCEL});
  EXPECT_EQ(MessageBoxW(nullptr, u"First", u"One", MB_OKCANCEL), IDCANCEL);
  zv::msgbox::Clear();
  EXPECT_EQ(MessageBoxA(nullptr, "Second", "Two", MB_OK), IDOK);
  zv::msgbox::SetObserver({});
  EXPECT_EQ(MessageBoxW(nullptr, u"Third", u"Three", MB_OK), IDOK);
  EXPECT_EQ(seen, (std::vector<std::string>{"One=2", "Two=1"}));
}

TEST_F(MsgBoxTest, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", c.type), c.answer) << std::hex << c.type;
}

TEST_F(MsgBoxTest, NarrowTextUsesTheAnsiCodePage) {
  zv::settings::ScopedSetting acp("AnsiCodePage", "1252");
  EXPECT_EQ(MessageBoxA(nullptr, "Caf\xe9", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text, u"Caf\u00e9");
  EXPECT_EQ(zv::msgbox::Shown()[0].caption, u"Info");
}

}  // namespace

namespace {

// A box scripted to stay open waits until a button is pressed from another
// thread; it answers with that button, and a hook that renamed the button
// shows in the record.
TEST_F(MsgBoxTest, ABoxScriptedToStayOpenWaitsForItsButton) {
  zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
  std::atomic<HWND> box{nullptr};
  static std::atomic<HWND>* s_box;
  s_box = &box;
  static HHOOK s_hook;
  s_hook = SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        if (code == HCBT_ACTIVATE) s_box->store(reinterpret_cast<HWND>(w));
        return CallNextHookEx(s_hook, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(s_hook, nullptr);
  std::thread presser([&] {
    while (!box.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Still open after its loop has run for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(zv::msgbox::Shown().empty());
    PostMessageW(box.load(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Working", u"Wait", MB_OKCANCEL), IDCANCEL);
  presser.join();
  UnhookWindowsHookEx(s_hook);
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].answer, IDCANCEL);
  EXPECT_EQ(shown[0].text, u"Working");
}

}  // namespace
