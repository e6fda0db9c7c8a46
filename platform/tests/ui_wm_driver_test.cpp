// The test driver core: finding windows, acting through the input port,
// reading back, the tree dump, pumping, the clock and the message spy.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/ui_test.h"
#include "ui_wm_test_util.h"

namespace {

// A small typing field: takes the focus when clicked, adds WM_CHAR to its text.
LRESULT FieldProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_LBUTTONDOWN:
      SetFocus(h);
      return 0;
    case WM_CHAR: {
      WCHAR text[256];
      // At most 254 characters come back, so n + 1 is at most 255 and the terminator fits. A
      // backspace gets no special treatment: it is appended as U+0008.
      int n = GetWindowTextW(h, text, 255);
      text[n] = static_cast<WCHAR>(w);
      text[n + 1] = 0;
      SetWindowTextW(h, text);
      return 0;
    }
    case WM_TIMER:
      SetWindowTextW(h, u"tick");
      // w is the timer id; killing it here makes the timer fire once.
      KillTimer(h, w);
      return 0;
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

class WmDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // A class name can be registered once per process, while SetUp runs for each test, so the
    // static keeps the first result.
    static bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = FieldProc;
      wc.hInstance = uiwm_test::TestInstance();
      wc.lpszClassName = u"ZvField";
      return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    top_ = CreateWindowExW(0, u"ZvField", u"Driver test", WS_POPUP | WS_VISIBLE, 200, 100, 300, 200, nullptr,
                           nullptr, uiwm_test::TestInstance(), nullptr);
    field_ = CreateWindowExW(0, u"ZvField", u"", WS_CHILD | WS_VISIBLE, 10, 20, 100, 24, top_,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(1001)), uiwm_test::TestInstance(),
                             nullptr);
    // Created without WS_VISIBLE, which is why Dump marks it as hidden.
    other_ = CreateWindowExW(0, u"ZvField", u"Other", WS_CHILD, 10, 60, 100, 24, top_,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(1002)), uiwm_test::TestInstance(),
                             nullptr);
    zv::ui::PumpUntilIdle();
  }
  void TearDown() override {
    // The children field_ and other_ are destroyed along with their parent.
    DestroyWindow(top_);
    zv::ui::PumpUntilIdle();
  }
  HWND top_ = nullptr, field_ = nullptr, other_ = nullptr;
};

TEST_F(WmDriver, FindsClicksTypesAndReads) {
  EXPECT_EQ(zv::ui::FindByCaption(u"Driver test"), top_);
  EXPECT_EQ(zv::ui::FindById(top_, 1001), field_);
  EXPECT_EQ(zv::ui::FindByText(top_, u"Other"), other_);
  // The lower-case name matches ZvField, and the first child is returned although other_ has the
  // same class.
  EXPECT_EQ(zv::ui::FindByClass(u"zvfield", top_), field_);
  EXPECT_EQ(zv::ui::FindByCaption(u"Other"), nullptr) << "a child, and hidden";

  zv::ui::Click(field_);
  EXPECT_EQ(zv::ui::Focus(), field_);
  zv::ui::Type(u"Hi there, #1!");
  EXPECT_EQ(zv::ui::Text(field_), u"Hi there, #1!");
  zv::ui::Press(VK_BACK);
  EXPECT_EQ(zv::ui::Text(field_).back(), u'\b');

  RECT r = zv::ui::WindowRect(field_);
  // The parent at 200, 100 plus the child's offset 10, 20 gives 210, 120 on the screen; Dump
  // prints children relative to their parent instead.
  EXPECT_EQ(r.left, 210);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(zv::ui::Dump(top_),
            "ZvField \"Driver test\" id=0 (200,100,500,300)\n"
            "  ZvField \"Hi there, #1!\b\" id=1001 (10,20,110,44) focus\n"
            "  ZvField \"Other\" id=1002 (10,60,110,84) hidden\n");
  std::vector<HWND> shown = zv::ui::ShownTopLevelWindows();
  (void)shown;
}

TEST_F(WmDriver, SpiesDoubleClicksAndTheClock) {
  // Installed before SetTimer, so that the 250 ms are counted by AdvanceClock and not by real
  // waiting.
  zv::clock::ScopedManualClock clock;
  zv::ui::MessageSpy spy(field_);
  zv::ui::DoubleClick(field_, {5, 5});
  std::vector<UINT> seen = spy.TakeNumbers();
  std::vector<UINT> clicks;
  for (UINT m : seen)
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_LBUTTONUP) clicks.push_back(m);
  // The second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN because the class has
  // CS_DBLCLKS.
  EXPECT_EQ(clicks, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  SetTimer(field_, 1, 250, nullptr);
  zv::ui::AdvanceClock(240);
  EXPECT_NE(zv::ui::Text(field_), u"tick");
  // 240 + 10 reaches the timer's 250 exactly; at 240 it must not have fired yet.
  zv::ui::AdvanceClock(10);
  EXPECT_EQ(zv::ui::Text(field_), u"tick");
  bool sawTimer = false;
  for (UINT m : spy.TakeNumbers()) sawTimer = sawTimer || m == WM_TIMER;
  EXPECT_TRUE(sawTimer);
}

}  // namespace
