// Window views: child windows of a caller's window drawn with the renderer
// and shown on the window's surface, their creation limits and window
// text, their options on an x64 machine, the timer's ticks (turn and tour)
// on the test clock, paint and size messages, and the picture compared with
// the bitmap view's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "platform/clock.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "view3d_library.h"

namespace view3dtest {
namespace {

LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class WindowView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Lib().bound, 23);
    path_ = InstallDemo();
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = HostProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1));
      wc.lpszClassName = u"ZvView3DHost";
      ASSERT_NE(RegisterClassExW(&wc), 0);
      registered = true;
    }
    host_ = CreateWindowExW(0, u"ZvView3DHost", u"Device", WS_POPUP | WS_VISIBLE, 0, 0, 460, 240, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    zv::ui::PumpUntilIdle();
  }
  void TearDown() override {
    DestroyWindow(host_);
    zv::ui::PumpUntilIdle();
  }
  HWND Create(int x = 10, int y = 10, int w = 200, int h = 200) {
    return Lib().Create(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), host_, x, y, w, h, SW_SHOW, 1);
  }
  // The hosts' calls for a picture, on the view.
  void Picture(HWND view, DWORD options) {
    ASSERT_EQ(Lib().SetDataPath(view, path_.c_str()), 1);
    Lib().SetColor(view, 1, 0x00C19762);
    Lib().SetColor(view, 2, 0x00B4E119);
    ASSERT_EQ(Lib().SetPicture(view, 1, 5, options, 0), 1);
  }
  // What the host window shows of the rectangle, 0x00RRGGBB, rows top first.
  std::vector<uint32_t> Shown(int x0, int y0, int w, int h) {
    std::vector<uint32_t> px;
    int sw = 0, sh = 0;
    EXPECT_TRUE(zv::ui::SnapshotPixels(host_, false, &px, &sw, &sh));
    std::vector<uint32_t> out;
    for (int y = y0; y < y0 + h && y < sh; ++y)
      for (int x = x0; x < x0 + w && x < sw; ++x)
        out.push_back(px[static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)] & 0xFFFFFFu);
    return out;
  }
  void KeepHost(const std::string& name) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(host_, false, &px, &w, &h));
    zv::ui::SurfaceView view{w, h, w * 4, reinterpret_cast<const uint8_t*>(px.data())};
    std::string error;
    EXPECT_TRUE(zv::ui::WriteSnapshotPng(zv::ui::DefaultSnapshotPaths().outputDir / "view3d" / (name + ".png"), view,
                                         &error))
        << error;
  }
  static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance = 0) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a[i] >> s) & 0xFF) - static_cast<int>((b[i] >> s) & 0xFF)) > tolerance) {
          ++n;
          break;
        }
    return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  }
  std::string path_;
  HWND host_ = nullptr;
};

TEST_F(WindowView, ShowsTheDeviceAsTheBitmapViewDrawsIt) {
  HWND view = Create();
  ASSERT_NE(view, nullptr);
  Picture(view, 0x03);  // instant mode on x64: drawn at once
  zv::ui::PumpUntilIdle();
  // A second view beside it, highlighting the trays.
  HWND lit = Create(240, 10, 200, 200);
  ASSERT_NE(lit, nullptr);
  Picture(lit, 0x03);
  Lib().SetHighlight(lit, 0, 0x10);
  zv::ui::PumpUntilIdle();
  KeepHost("window_two_views");

  // The bitmap view of the same picture and size.
  Lib().CreateBmp(1);
  ASSERT_EQ(Lib().SetDataPath(nullptr, path_.c_str()), 1);
  ASSERT_EQ(Lib().SetPicture(nullptr, 1, 5, 0x03, 0), 1);
  Lib().SetColor(nullptr, 1, 0x00C19762);
  Lib().SetColor(nullptr, 2, 0x00B4E119);
  const view3dtest::Picture p = Fetch(200, 200);
  ASSERT_EQ(p.width, 200);
  std::vector<uint32_t> drawn;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) drawn.push_back(p.At(x, y));
  const std::vector<uint32_t> shown = Shown(10, 10, 200, 200);
  EXPECT_LT(Differing(shown, drawn, 2), 200);  // the same renderer, the same scene
  EXPECT_GT(Differing(Shown(240, 10, 200, 200), drawn, 2), 500);  // the highlighted one differs
  // Nothing of the views spills onto the host around them.
  for (uint32_t c : Shown(0, 0, 460, 10)) ASSERT_EQ(c, 0xF0F0F0u);
  for (uint32_t c : Shown(0, 215, 460, 25)) ASSERT_EQ(c, 0xF0F0F0u);
  DestroyWindow(view);
  DestroyWindow(lit);
}

TEST_F(WindowView, AtMostSevenViewsAndTheTextOfTheNext) {
  std::vector<HWND> views;
  for (int i = 0; i < 7; ++i) {
    views.push_back(Create(i * 20, 0, 20, 20));
    ASSERT_NE(views.back(), nullptr) << i;
  }
  char text[64] = {};
  GetWindowTextA(views[3], text, sizeof text);
  EXPECT_STREQ(text, "VQ3D60_%s.dll_3");
  EXPECT_EQ(Create(), nullptr);  // the eighth
  DestroyWindow(views[2]);
  HWND again = Create(0, 30, 20, 20);
  ASSERT_NE(again, nullptr);
  GetWindowTextA(again, text, sizeof text);
  EXPECT_STREQ(text, "VQ3D60_%s.dll_6");
  // Refused arguments.
  EXPECT_EQ(Lib().Create(nullptr, host_, 0, 0, 10, 10, SW_SHOW, 1), nullptr);
  EXPECT_EQ(Lib().Create(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), nullptr, 0, 0, 10, 10, SW_SHOW, 1),
            nullptr);
  for (HWND v : views)
    if (v != views[2]) DestroyWindow(v);
  DestroyWindow(again);
  // A pixel-format type that is neither 1 nor 2: no view, the code as last
  // error, nothing left in the table.
  for (int i = 0; i < 7; ++i) {
    SetLastError(0);
    EXPECT_EQ(Lib().Create(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), host_, 0, 0, 10, 10, SW_SHOW, 3),
              nullptr);
    EXPECT_EQ(GetLastError(), 1u);
  }
  HWND last = Create();
  EXPECT_NE(last, nullptr);
  DestroyWindow(last);
}

TEST_F(WindowView, TicksDoNothingUntilAnimationIsSetAndTurnRedrawsEachTick) {
  zv::clock::ScopedManualClock clock;
  HWND view = Create();
  ASSERT_NE(view, nullptr);
  Picture(view, 0x03);
  zv::ui::PumpUntilIdle();
  const std::vector<uint32_t> still = Shown(10, 10, 200, 200);
  // Options 0x12 on x64: a timer started by the turn option would move the
  // camera, but with 0x02 (instant) set the timer does not start.
  Lib().SetOption(view, 0x13);
  zv::ui::AdvanceClock(1000);
  EXPECT_EQ(Differing(Shown(10, 10, 200, 200), still), 0);
  // Turning: every tick turns the device by 3 degrees.
  Lib().SetOption(view, 0x01 | 0x20);
  zv::ui::AdvanceClock(100);
  const std::vector<uint32_t> first = Shown(10, 10, 200, 200);
  zv::ui::AdvanceClock(100);
  const std::vector<uint32_t> second = Shown(10, 10, 200, 200);
  EXPECT_GT(Differing(first, second), 50);
  zv::ui::AdvanceClock(100);
  EXPECT_GT(Differing(second, Shown(10, 10, 200, 200)), 50);
  KeepHost("window_turning");
  // Disabled, a tick does nothing.
  EnableWindow(view, FALSE);
  const std::vector<uint32_t> held = Shown(10, 10, 200, 200);
  zv::ui::AdvanceClock(300);
  EXPECT_EQ(Differing(held, Shown(10, 10, 200, 200)), 0);
  DestroyWindow(view);
}

TEST_F(WindowView, AnAlertMovesTheCameraOverTicks) {
  zv::clock::ScopedManualClock clock;
  HWND view = Create();
  ASSERT_NE(view, nullptr);
  Picture(view, 0x03);
  Lib().SetOption(view, 0x01 | 0x10);  // animate, redraw while moving
  zv::ui::AdvanceClock(500);
  const std::vector<uint32_t> before = Shown(10, 10, 200, 200);
  EXPECT_EQ(Lib().SetAlert(view, 40034), 1);
  EXPECT_EQ(Lib().GetTroubleTipID(view), 501u);
  zv::ui::AdvanceClock(100);
  const std::vector<uint32_t> early = Shown(10, 10, 200, 200);
  zv::ui::AdvanceClock(6000);
  const std::vector<uint32_t> settled = Shown(10, 10, 200, 200);
  zv::ui::AdvanceClock(500);
  EXPECT_GT(Differing(before, early), 0);
  EXPECT_GT(Differing(early, settled), 100);
  EXPECT_EQ(Differing(settled, Shown(10, 10, 200, 200)), 0);  // at rest: nothing more to draw
  KeepHost("window_cover_alert");
  DestroyWindow(view);
}

TEST_F(WindowView, AMinimisedSizeChangesNothingAndAPaintWhileDisabledDrawsNothing) {
  HWND view = Create();
  ASSERT_NE(view, nullptr);
  Picture(view, 0x03);
  zv::ui::PumpUntilIdle();
  const std::vector<uint32_t> shown = Shown(10, 10, 200, 200);
  SendMessageW(view, WM_SIZE, 0, MAKELPARAM(0, 0));
  SendMessageW(view, WM_SIZE, 0, MAKELPARAM(120, 0));
  EXPECT_EQ(Differing(shown, Shown(10, 10, 200, 200)), 0);
  // Disabled: the paint validates the window and draws nothing.
  Lib().SetColor(view, 1, 0x000000FF);  // a red background, not drawn yet
  EnableWindow(view, FALSE);
  InvalidateRect(view, nullptr, FALSE);
  zv::ui::PumpUntilIdle();
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(view, &update, FALSE));
  EXPECT_EQ(Differing(shown, Shown(10, 10, 200, 200)), 0);
  EnableWindow(view, TRUE);
  InvalidateRect(view, nullptr, FALSE);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(Shown(10, 10, 1, 1)[0], 0xFF0000u);
  DestroyWindow(view);
}

TEST_F(WindowView, AFailedPictureLeavesOnlyTheBackground) {
  HWND view = Create();
  ASSERT_NE(view, nullptr);
  Picture(view, 0x03);
  EXPECT_EQ(Lib().SetPicture(view, 1, 6, 0, 0), 0);  // no such model file
  InvalidateRect(view, nullptr, FALSE);
  zv::ui::PumpUntilIdle();
  for (uint32_t c : Shown(10, 10, 200, 200)) ASSERT_EQ(c, 0x6297C1u);
  DestroyWindow(view);
}


TEST_F(WindowView, TheTourVisitsItsFourViewpointsAMinuteApart) {
  zv::clock::ScopedManualClock clock;
  zv::clock::SetTicks(0);
  HWND view = Create();
  ASSERT_NE(view, nullptr);
  Picture(view, 0x03);
  Lib().SetOption(view, 0x01 | 0x40);  // animate, tour
  // The bitmap view draws the same device from each viewpoint of the tour.
  Lib().CreateBmp(1);
  ASSERT_EQ(Lib().SetDataPath(nullptr, path_.c_str()), 1);
  ASSERT_EQ(Lib().SetPicture(nullptr, 1, 5, 0x03, 0), 1);
  Lib().SetColor(nullptr, 1, 0x00C19762);
  const float base = 0.6f + 0.64f * 1.4f;  // the layout's distance for the body and two trays
  const float tour[5][2] = {{30, -30}, {45, -15}, {30, 30}, {0, 15}, {30, -30}};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    if (k) zv::ui::AdvanceClock(60000);
    zv::ui::AdvanceClock(6000);  // time to get there at 3 degrees a tick
    Lib().SetCamera(nullptr, base, tour[k][0], tour[k][1]);
    const view3dtest::Picture p = Fetch(200, 200);
    std::vector<uint32_t> drawn;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) drawn.push_back(p.At(x, y));
    EXPECT_LT(Differing(Shown(10, 10, 200, 200), drawn, 8), 400);
    if (k == 2) KeepHost("window_tour_third_viewpoint");
  }
  DestroyWindow(view);
}

TEST_F(WindowView, TwoViewsTurnInOneProcess) {
  zv::clock::ScopedManualClock clock;
  HWND left = Create(10, 10, 200, 200);
  HWND right = Create(240, 10, 200, 200);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  Picture(left, 0x03);
  Picture(right, 0x0F);
  Lib().SetOption(left, 0x21);
  Lib().SetOption(right, 0x21);
  std::vector<uint32_t> a = Shown(10, 10, 200, 200), b = Shown(240, 10, 200, 200);
  for (int tick = 0; tick < 5; ++tick) {
    zv::ui::AdvanceClock(100);
    const std::vector<uint32_t> a2 = Shown(10, 10, 200, 200), b2 = Shown(240, 10, 200, 200);
    EXPECT_GT(Differing(a, a2), 50) << tick;
    EXPECT_GT(Differing(b, b2), 50) << tick;
    a = a2;
    b = b2;
  }
  KeepHost("window_two_turning");
  DestroyWindow(left);
  DestroyWindow(right);
}

}  // namespace
}  // namespace view3dtest
