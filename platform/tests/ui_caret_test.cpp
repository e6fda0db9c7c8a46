// Carets: shown, hidden (counted), moved, blinking on the manual clock, kept
// right through a repaint, and the edit control's caret, all read from the
// window's surface as a snapshot sees it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui/present/present_port.h"

namespace {

LRESULT WhiteProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class UiCaret : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = WhiteProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(5 + 1));  // COLOR_WINDOW: white
      wc.lpszClassName = u"ZvCaretHost";
      ASSERT_NE(RegisterClassExW(&wc), 0);
      registered = true;
    }
    wnd_ = CreateWindowExW(0, u"ZvCaretHost", nullptr, WS_POPUP | WS_VISIBLE, 20, 20, 120, 60, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(wnd_, nullptr);
    UpdateWindow(wnd_);
    zv::ui::PumpUntilIdle();
  }
  void TearDown() override {
    DestroyCaret();
    DestroyWindow(wnd_);
    SetCaretBlinkTime(530);
    zv::ui::PumpUntilIdle();
  }
  // The surface's pixel at a point of the window (0x00RRGGBB).
  uint32_t Pixel(HWND top, int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(zv::wm::SurfacePixels(top, &px, &w, &h));
    if (x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
    return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu;
  }
  bool On() { return Pixel(wnd_, 11, 8) == 0x000000u; }
  zv::clock::ScopedManualClock clock_;
  HWND wnd_ = nullptr;
};

constexpr uint32_t kWhite = 0xFFFFFFu;

TEST_F(UiCaret, ShowHideMoveAndBlink) {
  ASSERT_TRUE(CreateCaret(wnd_, nullptr, 2, 10));
  ASSERT_TRUE(SetCaretPos(10, 5));
  EXPECT_FALSE(On());  // made hidden
  ASSERT_TRUE(ShowCaret(wnd_));
  EXPECT_TRUE(On());
  EXPECT_EQ(Pixel(wnd_, 12, 8), kWhite);  // two pixels wide
  EXPECT_EQ(Pixel(wnd_, 11, 15), kWhite);  // ten high (5..14)
  POINT p{};
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 5);

  // Blinks every 530 ms.
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  struct Step {
    uint64_t ms;
    bool on;
  };
  const Step steps[] = {{520, true}, {20, false}, {530, true}, {530, false}, {530, true}};
  for (const Step& s : steps) {
    zv::ui::AdvanceClock(s.ms);
    EXPECT_EQ(On(), s.on) << "after " << s.ms;
  }

  // Hiding counts.
  ASSERT_TRUE(HideCaret(wnd_));
  ASSERT_TRUE(HideCaret(nullptr));
  EXPECT_FALSE(On());
  ASSERT_TRUE(ShowCaret(wnd_));
  zv::ui::AdvanceClock(600);
  EXPECT_FALSE(On());
  ASSERT_TRUE(ShowCaret(wnd_));
  EXPECT_TRUE(On());
  EXPECT_FALSE(ShowCaret(wnd_));  // not hidden: nothing to show

  // A repaint of the window leaves the caret on (and not inverted twice).
  InvalidateRect(wnd_, nullptr, TRUE);
  UpdateWindow(wnd_);
  EXPECT_TRUE(On());
  zv::ui::AdvanceClock(530);
  EXPECT_FALSE(On());
  InvalidateRect(wnd_, nullptr, TRUE);
  UpdateWindow(wnd_);
  EXPECT_FALSE(On());

  // Moving shows it at once at the new place and takes it off the old one.
  ASSERT_TRUE(SetCaretPos(40, 20));
  EXPECT_EQ(Pixel(wnd_, 41, 22), 0x000000u);
  EXPECT_EQ(Pixel(wnd_, 11, 8), kWhite);

  // Another blink time.
  ASSERT_TRUE(SetCaretBlinkTime(100));
  zv::ui::AdvanceClock(100);
  EXPECT_EQ(Pixel(wnd_, 41, 22), kWhite);

  ASSERT_TRUE(DestroyCaret());
  EXPECT_EQ(Pixel(wnd_, 41, 22), kWhite);
  EXPECT_FALSE(GetCaretPos(&p));
  EXPECT_FALSE(DestroyCaret());
}

TEST_F(UiCaret, GoesWithItsWindowAndNeedsOne) {
  EXPECT_FALSE(CreateCaret(nullptr, nullptr, 1, 1));
  EXPECT_FALSE(ShowCaret(wnd_));
  HWND other = CreateWindowExW(0, u"ZvCaretHost", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(CreateCaret(other, nullptr, 1, 5));
  EXPECT_FALSE(ShowCaret(wnd_));  // the caret is another window's
  DestroyWindow(other);
  POINT p;
  EXPECT_FALSE(GetCaretPos(&p));
}

TEST_F(UiCaret, TheEditControlsCaretBlinks) {
  HWND edit = CreateWindowExW(0, u"Edit", u"abc", WS_CHILD | WS_VISIBLE, 10, 10, 90, 24, wnd_, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 3, 3);  // after the text, on the background
  zv::ui::PumpUntilIdle();
  POINT p{};
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_GT(p.x, 0);
  // The caret column in the top-level surface.
  POINT at{p.x, p.y + 3};
  MapWindowPoints(edit, wnd_, &at, 1);
  EXPECT_EQ(Pixel(wnd_, at.x, at.y), 0x000000u);
  zv::ui::AdvanceClock(530);
  EXPECT_EQ(Pixel(wnd_, at.x, at.y), kWhite);
  zv::ui::AdvanceClock(530);
  EXPECT_EQ(Pixel(wnd_, at.x, at.y), 0x000000u);
  // A selection hides it; losing the focus destroys it.
  SendMessageW(edit, EM_SETSEL, 0, 3);
  zv::ui::PumpUntilIdle();
  SetFocus(wnd_);
  zv::ui::PumpUntilIdle();
  EXPECT_FALSE(GetCaretPos(&p));
}

}  // namespace
