// The toolbar with its picture buttons and the status bar, in a main window
// of the test's own that records the commands the buttons send.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "during_modal.h"
#include "editor_fixture.h"
#include "imageedit/toolbar.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"

namespace {

// Puts the toolbar and the status bar into a plain main window and checks placement, commands,
// mouse capture and painted pixels. MainProc notes button commands and left presses that reach the
// main window in these two lists, which BarsTest clears before each test. Pixels from bitmaps and
// from the screen are brought to the same 0x00RRGGBB form by PixelOf and Rgb, so they can be
// compared directly. Each test destroys its main window at the end, and the bar's windows go with
// it.
std::vector<int> g_commands;
std::vector<POINT> g_presses;

LRESULT MainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    // The low word of wParam is the control's id; the notification code in the high word is
    // dropped.
    g_commands.push_back(LOWORD(wp));
    return 0;
  }
  if (msg == WM_LBUTTONDOWN) {
    // The coordinates are signed 16-bit values. The cast to short keeps a point left of or above
    // the client area negative: 0xFFFF becomes -1, not 65535.
    g_presses.push_back(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

HWND MakeMain(int width, int height) {
  // The static initialiser registers the class on the first call only, since registering the same
  // name twice fails.
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    // A class brush may be a system colour index plus one, cast to a brush handle; nothing has to
    // be created or freed for it.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = u"ImageEditBarsTest";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  HWND main = CreateWindowExW(0, u"ImageEditBarsTest", u"Toolbar test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                              width, height, nullptr, nullptr, nullptr, nullptr);
  return main;
}

// 0x00RRGGBB of the bitmap's pixel.
uint32_t PixelOf(HBITMAP bitmap, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF c = GetPixel(dc, x, y);
  // The bitmap is taken out of the DC before the DC is deleted, which leaves it free to be
  // selected elsewhere, as a bitmap can be in only one DC at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

// A COLORREF keeps red in its lowest byte, so the outer bytes change places: RGB(0x12, 0x34, 0x56)
// is 0x00563412 and comes out as 0x123456.
uint32_t Rgb(COLORREF c) { return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c); }

class BarsTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    g_commands.clear();
    g_presses.clear();
  }
  MieEditContext context_;
  int32_t result_ = 0;
};

TEST_F(BarsTest, ToolbarButtonsSitSideBySideAndSendTheirCommands) {
  HWND main = MakeMain(800, 400);
  RECT client{};
  GetClientRect(main, &client);
  context_.ResultOut = ResultLink{&result_};
  CCPEToolBar bar;
  ASSERT_TRUE(bar.Create(RECT{0, 0, client.right, 32}, main, &context_));
  ASSERT_EQ(bar.Buttons.size(), 10u);
  EXPECT_EQ(result_, 0);
  // The ids from left to right; the position in this list is also the index in bar.Buttons.
  const int commands[] = {2790, 2786, 2787, 2789, 2815, 2817, 2816, 2819, 2818, 2833};
  for (int k = 0; k < 10; ++k) {
    const CCPEToolBarBtn& b = *bar.Buttons[k];
    EXPECT_EQ(b.CommandId, commands[k]);
    EXPECT_EQ(GetDlgCtrlID(b.Window), commands[k]);
    RECT r{};
    GetWindowRect(b.Window, &r);
    // Passing the rectangle as two points converts both corners from screen to toolbar coordinates
    // in one call.
    MapWindowPoints(nullptr, bar.Window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 4 + 32 * k) << k;
    EXPECT_EQ(r.right, 36 + 32 * k) << k;
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 32);
  }
  // The fourth button: x 100 to 132, Print.
  CCPEToolBarBtn* print = bar.Buttons[3].get();
  EXPECT_EQ(bar.Button(2789), print);
  zv::ui::Click(print->Window, POINT{16, 16});
  EXPECT_EQ(g_commands, std::vector<int>{2789});
  EXPECT_EQ(print->State, CCPEToolBarBtn::kNormal);

  // A disabled button receives no clicks and shows its disabled picture.
  print->Enabled = 0;
  EnableWindow(print->Window, FALSE);
  InvalidateRect(print->Window, nullptr, FALSE);
  UpdateWindow(print->Window);
  zv::ui::Click(print->Window, POINT{16, 16});
  EXPECT_EQ(g_commands.size(), 1u);

  EXPECT_TRUE(imageedit_test::SaveSnapshot(main, "toolbar_print_disabled"));
  EXPECT_TRUE(zv::ui::LayoutFaults(main).empty());
  DestroyWindow(main);
}

// The pointer over a button gives it the capture; a press made after the
// pointer left, reaching the button before that move did, is no click of
// the button: the capture goes and the press reaches the window under it.
TEST_F(BarsTest, APressAwayFromTheHotButtonIsNoClickOfIt) {
  HWND main = MakeMain(800, 400);
  CCPEToolBar bar;
  ASSERT_TRUE(bar.Create(RECT{0, 0, 400, 32}, main, &context_));
  CCPEToolBarBtn& rectangle = *bar.Buttons[6];
  zv::ui::Hover(rectangle.Window, POINT{16, 16});
  ASSERT_EQ(GetCapture(), rectangle.Window);
  ASSERT_EQ(rectangle.State, CCPEToolBarBtn::kHot);

  // 200 pixels below the button's corner: main's client (4 + 32 * 6 + 10, 200).
  SendMessageW(rectangle.Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 200));
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(g_commands.empty());
  EXPECT_NE(GetCapture(), rectangle.Window);
  EXPECT_EQ(rectangle.State, CCPEToolBarBtn::kNormal);
  ASSERT_EQ(g_presses.size(), 1u);
  const POINT press = g_presses[0];
  // Button 6 starts at 4 + 192 = 196, so x = 10 in the button is 206 in the main window; y is
  // unchanged because the bar lies at the top.
  EXPECT_EQ(press.x, 4 + 32 * 6 + 10);
  EXPECT_EQ(press.y, 200);

  // A press inside still clicks it.
  zv::ui::Click(rectangle.Window, POINT{16, 16});
  EXPECT_EQ(g_commands, std::vector<int>{rectangle.CommandId});
  DestroyWindow(main);
}

TEST_F(BarsTest, ButtonPaintsThePictureThroughTheMask) {
  HWND main = MakeMain(600, 200);
  CCPEToolBar bar;
  ASSERT_TRUE(bar.Create(RECT{0, 0, 400, 32}, main, &context_));
  CCPEToolBarBtn& b = *bar.Buttons[1];
  UpdateWindow(b.Window);
  HDC dc = GetDC(b.Window);
  const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
  int picturePixels = 0, facePixels = 0;
  // The outermost pixel on each side is left out, since the raised edge of a hot button is drawn
  // there.
  for (int y = 1; y < 31; ++y) {
    for (int x = 1; x < 31; ++x) {
      const uint32_t shown = Rgb(GetPixel(dc, x, y));
      // A black mask pixel lets the picture through, any other shows the button face. The two
      // counts at the end make sure that both cases really occurred.
      if (PixelOf(b.Mask, x, y) == 0) {
        EXPECT_EQ(shown, PixelOf(b.Picture, x, y)) << x << "," << y;
        ++picturePixels;
      } else {
        EXPECT_EQ(shown, face) << x << "," << y;
        ++facePixels;
      }
    }
  }
  EXPECT_GT(picturePixels, 50);
  EXPECT_GT(facePixels, 50);
  ReleaseDC(b.Window, dc);
  DestroyWindow(main);
}

TEST_F(BarsTest, RightToLeftMirrorsTheStripsAsAWhole) {
  HWND main = MakeMain(600, 200);
  context_.RightToLeft = true;
  CCPEToolBar bar;
  ASSERT_TRUE(bar.Create(RECT{0, 0, 400, 32}, main, &context_));
  HBITMAP strip = CCPEResLib::LoadBitmap(CCPEToolBar::kStripNormal);  // as loaded
  ASSERT_NE(strip, nullptr);
  // Button 0 shows the mirror image of the slice at x = 288.
  int differ = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Ten slices of 32 make the strip 320 wide. Mirrored as a whole, its last slice, from 288,
      // comes first and runs backwards: x = 0 shows strip column 319. Mirroring slice by slice
      // would show the slice from 0 here.
      EXPECT_EQ(PixelOf(bar.Buttons[0]->Picture, x, y), PixelOf(strip, 288 + 31 - x, y)) << x << "," << y;
      if (PixelOf(strip, 288 + 31 - x, y) != PixelOf(strip, 288 + x, y)) ++differ;
    }
  }
  EXPECT_GT(differ, 0);  // the slice is not its own mirror image
  DeleteObject(strip);
  DestroyWindow(main);
}

TEST_F(BarsTest, HoverRaisesTheButtonAndLeavingReleasesIt) {
  HWND main = MakeMain(600, 200);
  CCPEToolBar bar;
  ASSERT_TRUE(bar.Create(RECT{0, 0, 400, 32}, main, &context_));
  CCPEToolBarBtn& b = *bar.Buttons[0];
  const uint32_t light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
  const uint32_t shadow = Rgb(GetSysColor(COLOR_BTNSHADOW));
  UpdateWindow(b.Window);
  auto at = [&b](int x, int y) {
    HDC dc = GetDC(b.Window);
    const uint32_t c = Rgb(GetPixel(dc, x, y));
    ReleaseDC(b.Window, dc);
    return c;
  };
  EXPECT_NE(at(0, 15), light);

  zv::ui::Hover(b.Window, POINT{10, 10});
  EXPECT_EQ(b.State, CCPEToolBarBtn::kHot);
  EXPECT_EQ(GetCapture(), b.Window);
  EXPECT_EQ(at(0, 15), light);    // highlight left and top
  EXPECT_EQ(at(31, 15), shadow);  // shadow right and bottom
  EXPECT_TRUE(imageedit_test::SaveSnapshot(main, "toolbar_hover_new"));

  // The right edge still counts as inside; one pixel beyond does not.
  zv::ui::Hover(b.Window, POINT{32, 10});
  EXPECT_EQ(b.State, CCPEToolBarBtn::kHot);
  // The button still learns of a pointer outside its window because it holds the capture; this
  // move is what makes it let go.
  zv::ui::Hover(b.Window, POINT{33, 10});
  EXPECT_EQ(b.State, CCPEToolBarBtn::kNormal);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_NE(at(0, 15), light);
  DestroyWindow(main);
}

TEST_F(BarsTest, StatusBarKeepsItsFieldAtTheRight) {
  HWND main = MakeMain(900, 300);
  CCPEStatusBar bar;
  const int high = GetSystemMetrics(SM_CYCAPTION);
  ASSERT_TRUE(bar.Create(RECT{0, 200, 800, 200 + high}, main));
  HWND field = GetDlgItem(bar.Window, CCPEStatusBar::kTextId);
  ASSERT_NE(field, nullptr);
  auto fieldRect = [&] {
    RECT r{};
    GetWindowRect(field, &r);
    MapWindowPoints(nullptr, bar.Window, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT r = fieldRect();
  // The field is 300 wide and ends 2 pixels before the bar's right edge: 800 - 2 = 798 and 798 -
  // 300 = 498. At a width of 600 the same sums give 598 and 298.
  EXPECT_EQ(r.left, 498);
  EXPECT_EQ(r.right, 798);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, high);
  ASSERT_TRUE(bar.SetText("X: 120  Y: 45"));
  EXPECT_EQ(zv::ui::Text(field), u"X: 120  Y: 45");
  EXPECT_NE(bar.Font, nullptr);

  // A narrower bar places the field again.
  MoveWindow(bar.Window, 0, 200, 600, high, TRUE);
  r = fieldRect();
  EXPECT_EQ(r.left, 298);
  EXPECT_EQ(r.right, 598);

  MoveWindow(bar.Window, 0, 200, 800, high, TRUE);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(imageedit_test::SaveSnapshot(main, "status_bar_800"));

  // Without its text field the bar shows nothing.
  DestroyWindow(field);
  EXPECT_FALSE(bar.SetText("lost"));
  DestroyWindow(main);
}

}  // namespace
