// The trackbar control: range, position, page and line sizes, ticks and
// thumb length through the messages; keys, channel clicks and thumb drags
// with the WM_HSCROLL / WM_VSCROLL codes they send, in order; and the looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commctrl_trackbar.h"
#include "platform/ui_test.h"
#include "ui_bars_test_util.h"

namespace {

using uibars_test::Take;

// Each test starts with its own 300 by 200 parent. Destroying it takes the trackbars made under it
// along, so the tests keep no handles to clean up. A test that destroys the parent itself must
// leave the pointer null or give it a new window.
class UiControlsTrackbar : public ::testing::Test {
 protected:
  void SetUp() override { parent = uibars_test::MakeParent(300, 200); }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
  }
  HWND Make(DWORD style, int cx = 220, int cy = 32) {
    return uibars_test::MakeChild(parent, TRACKBAR_CLASSW, style, 10, 10, cx, cy, 70);
  }
  HWND parent = nullptr;
};

TEST_F(UiControlsTrackbar, TheMessagesAndTheirAnswers) {
  HWND tb = Make(TBS_AUTOTICKS);
  // One trackbar goes through all the steps, so a step builds on the ones before it. The range -10
  // to 40 of the third step is what turns 55 into 40 and -50 into -10, and raising the minimum to
  // 0 then lifts the position from -10 to 0.
  const struct {
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT result;
    UINT get;
    LRESULT got;
  } steps[] = {
      {TBM_GETRANGEMIN, 0, 0, 0, TBM_GETRANGEMAX, 100},   // the default range
      {TBM_GETPAGESIZE, 0, 0, 20, TBM_GETLINESIZE, 1},    // the default sizes
      {TBM_SETRANGE, TRUE, MAKELONG(-10, 40), 0, TBM_GETRANGEMIN, -10},
      {TBM_SETPOS, TRUE, 55, 0, TBM_GETPOS, 40},          // clamped
      {TBM_SETPOS, TRUE, -50, 0, TBM_GETPOS, -10},
      {TBM_SETRANGEMAX, TRUE, 200, 0, TBM_GETRANGEMAX, 200},
      {TBM_SETRANGEMIN, TRUE, 0, 0, TBM_GETPOS, 0},       // the position follows the range
      {TBM_SETPAGESIZE, 0, 50, 20, TBM_GETPAGESIZE, 50},  // the old size back
      {TBM_SETLINESIZE, 0, 5, 1, TBM_GETLINESIZE, 5},
      {TBM_SETTICFREQ, 50, 0, 0, TBM_GETNUMTICS, 5},      // 0, 50, 100, 150, 200
      {TBM_SETTHUMBLENGTH, 14, 0, 0, TBM_GETTHUMBLENGTH, 14},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(SendMessageW(tb, s.msg, s.w, s.l), s.result) << s.msg;
    EXPECT_EQ(SendMessageW(tb, s.get, 0, 0), s.got) << s.msg;
  }
  // TBM_SETPOS tells the parent nothing.
  EXPECT_TRUE(Take().empty());
  // The table has left the range at 0 to 200, so 100 is the middle. The tolerance of 1 absorbs the
  // halves lost in the integer divisions.
  RECT channel{}, thumb{};
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  SendMessageW(tb, TBM_SETPOS, TRUE, 100);
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The thumb of the middle value stands over the channel's middle.
  EXPECT_NEAR((thumb.left + thumb.right) / 2, (channel.left + channel.right) / 2, 1);
  // The length set by the last step is measured across the track, so on a horizontal trackbar it
  // is the thumb's height.
  EXPECT_EQ(thumb.bottom - thumb.top, 14);
  EXPECT_EQ(SendMessageW(tb, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(UiControlsTrackbar, KeysClicksAndDragsTellTheParent) {
  HWND tb = Make(0);
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELONG(0, 100));
  SendMessageW(tb, TBM_SETPOS, FALSE, 50);
  SetFocus(tb);
  Take();
  // Positions carry from key to key with a line of 1 and a page of 20: 49 + 20 is 69, and back to
  // 49. The second VK_RIGHT stands at the maximum, where the position stays 100 but the codes are
  // still sent.
  const struct {
    BYTE vk;
    int pos;
    int code;
  } keys[] = {{VK_RIGHT, 51, TB_LINEDOWN}, {VK_LEFT, 50, TB_LINEUP},  {VK_UP, 49, TB_LINEUP},
              {VK_NEXT, 69, TB_PAGEDOWN},  {VK_PRIOR, 49, TB_PAGEUP}, {VK_END, 100, TB_BOTTOM},
              {VK_RIGHT, 100, TB_LINEDOWN}, {VK_HOME, 0, TB_TOP}};
  for (const auto& k : keys) {
    zv::ui::Press(k.vk);
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), k.pos) << int(k.vk);
    EXPECT_EQ(Take(), (std::vector<std::string>{"h:" + std::to_string(k.code) + ":0", "h:8:0"})) << int(k.vk);
  }
  // A click on the channel beyond the thumb: a page toward it.
  RECT channel{};
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int y = (channel.top + channel.bottom) / 2;
  // VK_HOME left the thumb at 0, so a click near the right end moves it one page, to 20, and not
  // to the point clicked.
  zv::ui::Click(tb, POINT{channel.right - 5, y});
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(Take(), (std::vector<std::string>{"h:3:0", "h:8:0"}));
  // Dragging the thumb to the channel's far end: tracks, then the position.
  RECT thumb{};
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  // The target lies 40 pixels past the channel, so reaching exactly 100 also shows that the drag
  // is clamped.
  zv::ui::Drag(tb, from, POINT{channel.right + 40, from.y}, 2);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 100);
  std::vector<std::string> seen = Take();
  // The fatal check guards the index size() - 2 below and demands at least one tracking code
  // before the two closing ones.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.back(), "h:8:0");
  EXPECT_EQ(seen[seen.size() - 2], "h:4:100");
  for (size_t i = 0; i + 2 < seen.size(); ++i) EXPECT_EQ(seen[i].substr(0, 4), "h:5:") << seen[i];
  // A vertical trackbar sends WM_VSCROLL.
  HWND vert = uibars_test::MakeChild(parent, TRACKBAR_CLASSW, TBS_VERT, 250, 10, 32, 150, 71);
  SetFocus(vert);
  Take();
  zv::ui::Press(VK_DOWN);
  EXPECT_EQ(Take(), (std::vector<std::string>{"v:1:0", "v:8:0"}));
}

TEST_F(UiControlsTrackbar, TheLookOfEachKind) {
  // The picture needs a smaller parent. Storing it in the fixture's pointer keeps TearDown
  // responsible for it if the test stops early.
  DestroyWindow(parent);
  parent = uibars_test::MakeParent(220, 120);
  HWND plain = uibars_test::MakeChild(parent, TRACKBAR_CLASSW, TBS_AUTOTICKS, 4, 4, 160, 32, 1);
  SendMessageW(plain, TBM_SETTICFREQ, 10, 0);
  SendMessageW(plain, TBM_SETPOS, TRUE, 30);
  HWND both = uibars_test::MakeChild(parent, TRACKBAR_CLASSW, TBS_AUTOTICKS | TBS_BOTH, 4, 40, 160, 36, 2);
  SendMessageW(both, TBM_SETTICFREQ, 25, 0);
  SendMessageW(both, TBM_SETPOS, TRUE, 75);
  HWND none = uibars_test::MakeChild(parent, TRACKBAR_CLASSW, TBS_NOTICKS, 4, 80, 160, 32, 3);
  // Exactly one of the four controls has the focus when the picture is taken.
  SetFocus(none);
  HWND vert = uibars_test::MakeChild(parent, TRACKBAR_CLASSW, TBS_VERT | TBS_AUTOTICKS, 176, 4, 36, 110, 4);
  SendMessageW(vert, TBM_SETTICFREQ, 20, 0);
  SendMessageW(vert, TBM_SETPOS, TRUE, 60);
  uibars_test::ExpectSnapshot(parent, "controls_trackbar", "kinds");
  DestroyWindow(parent);
  parent = nullptr;
}

}  // namespace
