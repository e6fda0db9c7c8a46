// The progress bar: range, position, step and colours through the messages
// with their answers; stepping past the end starts over; the marquee moves
// on the manual clock only while it is on; and the looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commctrl_progress.h"
#include "platform/ui_test.h"
#include "ui_bars_test_util.h"

namespace {

// Each test drives a progress bar through window messages on a fresh parent window. One walks the
// range, position, step and colour messages and compares both the answer and the resulting
// position. One advances a manual clock to follow the marquee offset, and the last compares a
// picture of four kinds of bar with a stored snapshot. The fixture owns the parent, and destroying
// it takes the child bars along.
class UiControlsProgress : public ::testing::Test {
 protected:
  void SetUp() override { parent = uibars_test::MakeParent(300, 200); }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
  }
  HWND Make(DWORD style, int cx = 200, int cy = 18) {
    return uibars_test::MakeChild(parent, PROGRESS_CLASSW, style, 10, 10, cx, cy, 80);
  }
  HWND parent = nullptr;
};

TEST_F(UiControlsProgress, TheMessagesAndTheirAnswers) {
  HWND pb = Make(0);
  PBRANGE range{};
  EXPECT_EQ(SendMessageW(pb, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range)), 100);
  EXPECT_EQ(range.iLow, 0);
  // The rows build on each other, so their order matters: each starts from the position and range
  // the row before left. With range 10 to 60 and step 20, stepping from 55 reaches 75, which is 15
  // past the end, so the bar lands on 10 + 15 = 25. A delta does not wrap: 25 - 1000 stops at the
  // minimum, -500.
  const struct {
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT result;
    int posAfter;
  } steps[] = {
      {PBM_SETPOS, 40, 0, 0, 40},                           // the old position back
      {PBM_DELTAPOS, 15, 0, 40, 55},
      {PBM_SETPOS, 250, 0, 55, 100},                        // clamped
      {PBM_SETRANGE, 0, MAKELPARAM(10, 60), MAKELONG(0, 100), 60},  // the old range back
      {PBM_SETSTEP, 20, 0, 10, 60},                         // the default step is 10
      {PBM_SETPOS, 35, 0, 60, 35},
      {PBM_STEPIT, 0, 0, 35, 55},
      {PBM_STEPIT, 0, 0, 55, 25},                           // past the end: over again
      {PBM_SETRANGE32, static_cast<WPARAM>(-500), 70000, MAKELONG(10, 60), 25},
      {PBM_DELTAPOS, static_cast<WPARAM>(-1000), 0, 25, -500},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(SendMessageW(pb, s.msg, s.w, s.l), s.result) << s.msg;
    EXPECT_EQ(SendMessageW(pb, PBM_GETPOS, 0, 0), s.posAfter) << s.msg;
  }
  // Neither limit fits the unsigned 16-bit halves that PBM_SETRANGE packs, so these answers show
  // the 32-bit range is kept whole.
  EXPECT_EQ(SendMessageW(pb, PBM_GETRANGE, TRUE, 0), -500);
  EXPECT_EQ(SendMessageW(pb, PBM_GETRANGE, FALSE, 0), 70000);
  // Each colour message answers with the colour it replaces, and CLR_DEFAULT stands for none set.
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(pb, PBM_SETBARCOLOR, 0, RGB(0, 128, 0))), CLR_DEFAULT);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(pb, PBM_SETBARCOLOR, 0, CLR_DEFAULT)), RGB(0, 128, 0));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(pb, PBM_SETBKCOLOR, 0, RGB(1, 2, 3))), CLR_DEFAULT);
  // The marquee needs its style.
  EXPECT_FALSE(SendMessageW(pb, PBM_SETMARQUEE, TRUE, 0));
  EXPECT_EQ(zv::controls::ProgressMarqueeOffset(pb), -1);
}

TEST_F(UiControlsProgress, TheMarqueeMovesOnTheClockWhileItIsOn) {
  // Time now moves only through AdvanceClock, which makes the tick counts below exact.
  zv::clock::ScopedManualClock clock;
  HWND pb = Make(PBS_MARQUEE, 202);
  EXPECT_TRUE(SendMessageW(pb, PBM_SETMARQUEE, TRUE, 50));
  EXPECT_EQ(zv::controls::ProgressMarqueeOffset(pb), 0);
  zv::ui::AdvanceClock(40);
  EXPECT_EQ(zv::controls::ProgressMarqueeOffset(pb), 0);
  // This completes the first 50 ms period; the next 100 ms add two more equal moves, hence three
  // times the first.
  zv::ui::AdvanceClock(10);
  const int first = zv::controls::ProgressMarqueeOffset(pb);
  EXPECT_GT(first, 0);
  zv::ui::AdvanceClock(100);
  EXPECT_EQ(zv::controls::ProgressMarqueeOffset(pb), 3 * first);
  // It comes round again once past the end.
  bool wrapped = false;
  int last = 3 * first;
  // The limit makes a marquee that never wraps fail the test instead of looping forever.
  for (int i = 0; i < 60 && !wrapped; ++i) {
    zv::ui::AdvanceClock(50);
    const int now = zv::controls::ProgressMarqueeOffset(pb);
    wrapped = now < last;
    last = now;
  }
  EXPECT_TRUE(wrapped);
  SendMessageW(pb, PBM_SETMARQUEE, FALSE, 0);
  zv::ui::AdvanceClock(500);
  // Once switched off, the offset reads -1 again, not the place where it stopped.
  EXPECT_EQ(zv::controls::ProgressMarqueeOffset(pb), -1);
}

TEST_F(UiControlsProgress, TheLookOfEachKind) {
  zv::clock::ScopedManualClock clock;
  // The fixture's parent gives way to a smaller one, stored in the same field so that TearDown
  // still finds it if the test ends early.
  DestroyWindow(parent);
  parent = uibars_test::MakeParent(200, 100);
  HWND blocks = uibars_test::MakeChild(parent, PROGRESS_CLASSW, 0, 4, 4, 150, 16, 1);
  SendMessageW(blocks, PBM_SETPOS, 45, 0);
  HWND smooth = uibars_test::MakeChild(parent, PROGRESS_CLASSW, PBS_SMOOTH, 4, 24, 150, 16, 2);
  SendMessageW(smooth, PBM_SETPOS, 70, 0);
  SendMessageW(smooth, PBM_SETBARCOLOR, 0, RGB(0, 160, 0));
  HWND marquee = uibars_test::MakeChild(parent, PROGRESS_CLASSW, PBS_MARQUEE, 4, 44, 150, 16, 3);
  SendMessageW(marquee, PBM_SETMARQUEE, TRUE, 30);
  // Three periods of 30 ms put the marquee at a repeatable place for the snapshot.
  zv::ui::AdvanceClock(90);
  HWND vert = uibars_test::MakeChild(parent, PROGRESS_CLASSW, PBS_VERTICAL, 170, 4, 18, 90, 4);
  SendMessageW(vert, PBM_SETPOS, 60, 0);
  uibars_test::ExpectSnapshot(parent, "controls_progress", "kinds");
  DestroyWindow(parent);
  // Cleared so that TearDown does not destroy the window a second time.
  parent = nullptr;
}

}  // namespace
