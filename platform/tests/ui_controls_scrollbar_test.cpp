// Scroll bars: the scroll information of ScrollBar controls and of window
// bars (page and position clamping, hiding a bar with nothing to scroll),
// the SB_ codes a press on each part sends, the repeat on the clock, the
// thumb's drag, the control's keys, and goldens of bars in their states.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/present/present_port.h"
#include "ui_wm_test_util.h"

namespace {

std::vector<std::string> g_scrolls;

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_HSCROLL || m == WM_VSCROLL) {
    g_scrolls.push_back(std::string(m == WM_HSCROLL ? "H" : "V") + std::to_string(LOWORD(w)) +
                        (LOWORD(w) == SB_THUMBTRACK || LOWORD(w) == SB_THUMBPOSITION ? "@" + std::to_string(HIWORD(w))
                                                                                        : "") +
                        (l ? "c" : "w"));
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

class UiControlsScrollBar : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = uiwm_test::RegisterPlainClass(u"ZvScrollParent", ParentProc);
    ASSERT_TRUE(registered);
    g_scrolls.clear();
    parent = uiwm_test::MakePopup(u"ZvScrollParent", 0, 0, 240, 160);
    ASSERT_NE(parent, nullptr);
  }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
    zv::ui::PumpUntilIdle();
  }
  HWND Bar(DWORD style, int x, int y, int cx, int cy) {
    HWND s = CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(7)), nullptr, nullptr);
    EXPECT_NE(s, nullptr);
    return s;
  }
  static POINT Screen(HWND h, POINT p) {
    ClientToScreen(h, &p);
    return p;
  }
  HWND parent = nullptr;
};

TEST_F(UiControlsScrollBar, ScrollInfoClampsPageAndPosition) {
  HWND ctl = Bar(SBS_VERT, 0, 0, 17, 100);
  struct Case {
    UINT mask;
    int min, max;
    UINT page;
    int pos;
    // expected after the call
    int eMin, eMax;
    UINT ePage;
    int ePos;
  };
  const Case cases[] = {
      {SIF_RANGE | SIF_POS, 0, 100, 0, 50, 0, 100, 0, 50},
      {SIF_PAGE, 0, 0, 10, 0, 0, 100, 10, 50},
      {SIF_POS, 0, 0, 0, 200, 0, 100, 10, 91},          // the last page's start: max - page + 1
      {SIF_POS, 0, 0, 0, -5, 0, 100, 10, 0},
      {SIF_PAGE, 0, 0, 500, 0, 0, 100, 101, 0},         // the page is at most the range's length
      {SIF_RANGE | SIF_PAGE | SIF_POS, 10, 5, 1, 7, 10, 10, 1, 10},  // a reversed range is empty
  };
  for (HWND target : {ctl, parent}) {
    const int bar = target == ctl ? SB_CTL : SB_VERT;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.mask) + " " + std::to_string(c.pos) + (target == ctl ? " control" : " window"));
      SCROLLINFO si{sizeof si, c.mask, c.min, c.max, c.page, c.pos, 0};
      EXPECT_EQ(SetScrollInfo(target, bar, &si, FALSE), c.ePos);
      SCROLLINFO got{sizeof got, SIF_ALL, -1, -1, 99, -1, -1};
      ASSERT_TRUE(GetScrollInfo(target, bar, &got));
      EXPECT_EQ(got.nMin, c.eMin);
      EXPECT_EQ(got.nMax, c.eMax);
      EXPECT_EQ(got.nPage, c.ePage);
      EXPECT_EQ(got.nPos, c.ePos);
      EXPECT_EQ(got.nTrackPos, c.ePos);
    }
  }
  // The older calls on the same state.
  EXPECT_TRUE(SetScrollRange(ctl, SB_CTL, 0, 40, FALSE));
  EXPECT_EQ(SetScrollPos(ctl, SB_CTL, 30, FALSE), 10);
  EXPECT_EQ(GetScrollPos(ctl, SB_CTL), 30);
  int lo = -1, hi = -1;
  EXPECT_TRUE(GetScrollRange(ctl, SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 40);
  // A wrong size or mask is refused.
  SCROLLINFO bad{sizeof bad + 4, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(ctl, SB_CTL, &bad));
  bad.cbSize = sizeof bad;
  bad.fMask = 0;
  EXPECT_FALSE(GetScrollInfo(ctl, SB_CTL, &bad));
}

TEST_F(UiControlsScrollBar, WindowBarHidesWithNothingToScrollUnlessKept) {
  HWND w = CreateWindowExW(0, u"ZvScrollParent", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 80, parent,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  const int cx = GetSystemMetrics(SM_CXVSCROLL);
  auto clientWidth = [&] {
    RECT rc{};
    GetClientRect(w, &rc);
    return rc.right;
  };
  EXPECT_EQ(clientWidth(), 100 - cx);
  int lo = -1, hi = -1;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 100);  // a window's bars start at 0 to 100
  // The image window's way: range only, then 0..0 hides the bar.
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(clientWidth(), 100);
  si.nMax = 300;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(clientWidth(), 100 - cx);
  // A page as long as the range: nothing to scroll; kept (disabled) with
  // SIF_DISABLENOSCROLL.
  si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  si.nPage = 301;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
  si.fMask = SIF_PAGE;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
  // ShowScrollBar shows and hides by hand.
  EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, TRUE));
  EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL | WS_HSCROLL);
  RECT rc{};
  GetClientRect(w, &rc);
  EXPECT_EQ(rc.bottom, 80 - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_TRUE(ShowScrollBar(w, SB_HORZ, FALSE));
  EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL);
  // Hit tests find the bar.
  POINT p = Screen(w, POINT{100 - cx / 2, 10});
  EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTVSCROLL);
}

TEST_F(UiControlsScrollBar, PressesSendTheirCodesAndRepeatOnTheClock) {
  zv::clock::ScopedManualClock clock;
  HWND ctl = Bar(SBS_VERT, 10, 0, 17, 120);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(ctl, SB_CTL, &si, TRUE);
  zv::ui::PumpUntilIdle();
  // Arrows and page areas (the thumb is at the top, 17..27 of 120).
  struct Case {
    int y;
    const char* code;
  };
  const Case cases[] = {{5, "V0c"}, {114, "V1c"}, {80, "V3c"}};
  for (const Case& c : cases) {
    g_scrolls.clear();
    zv::ui::Click(ctl, POINT{8, c.y});
    EXPECT_EQ(g_scrolls, (std::vector<std::string>{c.code, "V8c"})) << c.y;
  }
  SetScrollPos(ctl, SB_CTL, 50, TRUE);
  g_scrolls.clear();
  zv::ui::Click(ctl, POINT{8, 5});
  EXPECT_EQ(g_scrolls, (std::vector<std::string>{"V0c", "V8c"}));
  // Held down: the code again after the first delay, then every repeat.
  g_scrolls.clear();
  const POINT down = Screen(ctl, POINT{8, 114});
  zv::wm::InputPointerMove(down);
  zv::wm::InputButton(zv::wm::Button::kLeft, true, down);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(g_scrolls, (std::vector<std::string>{"V1c"}));
  zv::ui::AdvanceClock(399, 1);
  EXPECT_EQ(g_scrolls.size(), 1u);
  zv::ui::AdvanceClock(1 + 50 * 3, 1);
  EXPECT_EQ(g_scrolls.size(), 5u);
  zv::wm::InputButton(zv::wm::Button::kLeft, false, down);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(g_scrolls.back(), "V8c");
  zv::ui::AdvanceClock(500, 10);
  EXPECT_EQ(g_scrolls.size(), 6u);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UiControlsScrollBar, ThumbDragTracksThenSetsThePosition) {
  HWND ctl = Bar(SBS_HORZ, 0, 100, 217, 17);
  // Track 17..200 (183 px), page 10 of 100: thumb 18 px, 165 px of travel
  // for positions 0..90.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(ctl, SB_CTL, &si, TRUE);
  zv::ui::PumpUntilIdle();
  g_scrolls.clear();
  zv::ui::Drag(ctl, POINT{20, 8}, POINT{20 + 165, 8}, 2);
  ASSERT_GE(g_scrolls.size(), 3u);
  EXPECT_EQ(g_scrolls[g_scrolls.size() - 3], "H5@90c");
  EXPECT_EQ(g_scrolls[g_scrolls.size() - 2], "H4@90c");
  EXPECT_EQ(g_scrolls.back(), "H8c");
  // The track position is the drag's; the position is the caller's to set.
  EXPECT_EQ(GetScrollPos(ctl, SB_CTL), 0);
}

TEST_F(UiControlsScrollBar, ControlKeysAndWindowBarClicks) {
  HWND ctl = Bar(SBS_VERT | WS_TABSTOP, 0, 0, 17, 100);
  SetFocus(ctl);
  g_scrolls.clear();
  const BYTE keys[] = {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END};
  for (BYTE k : keys) zv::ui::Press(k);
  EXPECT_EQ(g_scrolls, (std::vector<std::string>{"V1c", "V8c", "V0c", "V8c", "V3c", "V8c", "V2c", "V8c", "V6c", "V8c",
                                                 "V7c", "V8c"}));
  // A window's own bar notifies the window itself with no control.
  HWND w = CreateWindowExW(0, u"ZvScrollParent", u"", WS_CHILD | WS_VISIBLE | WS_HSCROLL, 40, 0, 150, 60, parent,
                           nullptr, nullptr, nullptr);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 200, 50, 0, 0};
  SetScrollInfo(w, SB_HORZ, &si, TRUE);
  zv::ui::PumpUntilIdle();
  g_scrolls.clear();
  RECT wr{};
  GetWindowRect(w, &wr);
  const int y = wr.bottom - 8;
  for (int x : {wr.right - 5, wr.right - 40, wr.left + 5}) {
    const POINT p{x, y};

    zv::wm::InputPointerMove(p);
    zv::wm::InputButton(zv::wm::Button::kLeft, true, p);
    zv::wm::InputButton(zv::wm::Button::kLeft, false, p);
    zv::ui::PumpUntilIdle();
  }
  EXPECT_EQ(g_scrolls, (std::vector<std::string>{"H1w", "H8w", "H3w", "H8w", "H0w", "H8w"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

// The bars of a right-to-left window, top-level or a child of a plain
// window, are the mirror of its left-to-right twin's: the vertical bar at
// the left, the horizontal one starting at the right with its left arrow
// there. Painted pixels, hit tests and what presses and a thumb drag send
// all agree with the twin's turned round.
TEST_F(UiControlsScrollBar, AMirroredWindowsBarsAreItsTwinsTurnedRound) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"ZvScrollWhite";
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  struct Case {
    const char* name;
    bool child;
  };
  for (const Case& c : {Case{"top-level", false}, Case{"child", true}}) {
    struct Twin {
      std::vector<uint32_t> pixels;
      std::vector<LRESULT> hits;
      std::vector<std::vector<std::string>> scrolls;
    } twins[2];
    int width = 0, height = 0;
    for (int rtl = 0; rtl < 2; ++rtl) {
      const DWORD ex = WS_EX_CLIENTEDGE | (rtl ? WS_EX_LAYOUTRTL : 0u);
      const DWORD style = WS_BORDER | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE;
      HWND w = c.child ? CreateWindowExW(ex, u"ZvScrollWhite", u"", WS_CHILD | style, 0, 0, 240, 160, parent, nullptr,
                                         nullptr, nullptr)
                       : CreateWindowExW(ex, u"ZvScrollWhite", u"", WS_POPUP | style, 0, 0, 240, 160, nullptr,
                                         nullptr, nullptr, nullptr);
      ASSERT_NE(w, nullptr) << c.name;
      HWND top = c.child ? parent : w;
      // A page of 20 in 0..99 at the start: the thumb lies next to the
      // left (top) arrow, two pixels in.
      SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 20, 0, 0};
      SetScrollInfo(w, SB_HORZ, &si, TRUE);
      SetScrollInfo(w, SB_VERT, &si, TRUE);
      EnableScrollBar(w, SB_HORZ, ESB_DISABLE_RIGHT);
      RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      zv::ui::PumpUntilIdle();
      Twin& t = twins[rtl];
      ASSERT_TRUE(zv::wm::SurfacePixels(top, &t.pixels, &width, &height)) << c.name;
      RECT wr{};
      GetWindowRect(w, &wr);
      // Points are given as the left-to-right twin's, and turned round for
      // the right-to-left one.
      const auto at = [&](int dx, int dy) {
        return POINT{rtl ? wr.right - 1 - dx : wr.left + dx, wr.top + dy};
      };
      const int arrow = GetSystemMetrics(SM_CXHSCROLL), edge = 1 + GetSystemMetrics(SM_CXEDGE);
      const int hBar = 160 - edge - arrow / 2, vBar = 240 - edge - arrow / 2;
      for (int dy : {hBar, 60})
        for (int dx = 0; dx < 240; ++dx) {
          const POINT p = at(dx, dy);
          t.hits.push_back(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
        }
      // Each arrow, a page area and the thumb of either bar.
      const POINT presses[] = {{edge + 4, hBar},        {240 - edge - arrow - 4, hBar}, {150, hBar},
                               {edge + arrow + 2, hBar}, {vBar, edge + 4},               {vBar, 100}};
      for (const POINT& d : presses) {
        g_scrolls.clear();
        const POINT p = at(d.x, d.y);
        zv::wm::InputPointerMove(p);
        zv::wm::InputButton(zv::wm::Button::kLeft, true, p);
        zv::wm::InputButton(zv::wm::Button::kLeft, false, p);
        zv::ui::PumpUntilIdle();
        t.scrolls.push_back(g_scrolls);
      }
      g_scrolls.clear();
      const POINT from = at(edge + arrow + 2, hBar), to = at(edge + arrow + 62, hBar);
      zv::wm::InputPointerMove(from);
      zv::wm::InputButton(zv::wm::Button::kLeft, true, from);
      zv::ui::PumpUntilIdle();
      zv::wm::InputPointerMove(to);
      zv::wm::InputButton(zv::wm::Button::kLeft, false, to);
      zv::ui::PumpUntilIdle();
      t.scrolls.push_back(g_scrolls);
      EXPECT_EQ(GetCapture(), nullptr);
      DestroyWindow(w);
      zv::ui::PumpUntilIdle();
    }
    size_t differ = 0, asymmetric = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t a = twins[0].pixels[static_cast<size_t>(y) * width + x];
        differ += a != twins[1].pixels[static_cast<size_t>(y) * width + (width - 1 - x)];
        asymmetric += a != twins[0].pixels[static_cast<size_t>(y) * width + (width - 1 - x)];
      }
    EXPECT_EQ(differ, 0u) << c.name;
    EXPECT_GT(asymmetric, 100u) << c.name;
    EXPECT_EQ(twins[1].hits, twins[0].hits) << c.name;
    EXPECT_NE(std::find(twins[0].hits.begin(), twins[0].hits.end(), HTHSCROLL), twins[0].hits.end()) << c.name;
    EXPECT_NE(std::find(twins[0].hits.begin(), twins[0].hits.end(), HTVSCROLL), twins[0].hits.end()) << c.name;
    EXPECT_EQ(twins[1].scrolls, twins[0].scrolls) << c.name;
    // The twin's codes: left arrow, the right one disabled (nothing), page
    // right, a thumb press, the up arrow, page down; the drag tracks.
    const std::vector<std::vector<std::string>> expected = {
        {"H0w", "H8w"}, {}, {"H3w", "H8w"}, {"H4@0w", "H8w"}, {"V0w", "V8w"}, {"V3w", "V8w"}};
    ASSERT_EQ(twins[0].scrolls.size(), expected.size() + 1) << c.name;
    EXPECT_EQ(std::vector<std::vector<std::string>>(twins[0].scrolls.begin(), twins[0].scrolls.end() - 1), expected)
        << c.name;
    ASSERT_GE(twins[0].scrolls.back().size(), 3u) << c.name;
    EXPECT_EQ(twins[0].scrolls.back().front().substr(0, 3), "H5@") << c.name;
    EXPECT_NE(twins[0].scrolls.back().front(), "H5@0w") << c.name;
  }
}

TEST_F(UiControlsScrollBar, Golden) {
  HWND v = Bar(SBS_VERT, 4, 4, 17, 120);
  HWND hz = Bar(SBS_HORZ, 28, 4, 150, 17);
  HWND off = Bar(SBS_HORZ | WS_DISABLED, 28, 26, 150, 17);
  HWND arrows = Bar(SBS_HORZ, 28, 48, 150, 17);
  Bar(SBS_SIZEGRIP, 200, 120, 17, 17);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 20, 40, 0};
  SetScrollInfo(v, SB_CTL, &si, TRUE);
  SetScrollInfo(hz, SB_CTL, &si, TRUE);
  SetScrollInfo(off, SB_CTL, &si, TRUE);
  SetScrollInfo(arrows, SB_CTL, &si, TRUE);
  EnableScrollBar(arrows, SB_CTL, ESB_DISABLE_LEFT);
  HWND w = CreateWindowExW(WS_EX_CLIENTEDGE, u"ZvScrollParent", u"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                           28, 70, 150, 80, parent, nullptr, nullptr, nullptr);
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  SetScrollInfo(w, SB_HORZ, &si, TRUE);
  UpdateWindow(parent);
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> px;
  int width = 0, height = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(parent, &px, &width, &height));
  zv::ui::SurfaceView view{width, height, static_cast<ptrdiff_t>(width) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("controls_scrollbar", "states", view);
  EXPECT_TRUE(r.ok()) << r.message;
}

}  // namespace
