// The index-tab pictures drawn: the tab sheet of media type 2 (a 35 x 143
// pixel tab at 96 dpi, standing out right of its sheet on a light grey
// ground) in its four turns, and the tab stack's sheets with their greys.
#include <gtest/gtest.h>

#include <vector>

#include "framework/pdmain.h"
#include "framework/tab_print.h"
#include "platform/devmode.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "uifeat/tab_preview.h"

namespace {

constexpr int W = 83, H = 163;

class TabPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZvTabPreviewTest";
    RegisterClassExW(&wc);
    owner_ = CreateWindowExW(0, u"ZvTabPreviewTest", u"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(owner_, nullptr);
    for (INT id : {CDrawDynamicPreview::kCustomMediaSheet, CDrawDynamicPreview::kCustomMediaStack})
      ASSERT_NE(CreateWindowExW(0, u"ZvTabPreviewTest", u"", WS_CHILD, 10, 10, W, H, owner_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr),
                nullptr);
    main_.assign(sizeof(PDMAIN), 0);
    dm_.dmSize = sizeof(dm_);
    dm_.dmOrientation = 1;
  }
  void TearDown() override {
    if (owner_) DestroyWindow(owner_);
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(main_.data()); }
  // The picture of control id as grey levels (-1 where not grey).
  std::vector<int> Picture(INT id, const TabSettings& s) {
    CDrawDynamicPreview preview(owner_, Main(), nullptr, &dm_);
    HDC hdc = GetDC(owner_);
    preview.Draw(hdc, id, nullptr, &s);
    ReleaseDC(owner_, hdc);
    std::vector<int> out;
    if (!preview.GetPicture()) return out;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, preview.GetPicture());
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const COLORREF c = GetPixel(mem, x, y);
        out.push_back(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) ? GetRValue(c) : -1);
      }
    SelectObject(mem, old);
    DeleteDC(mem);
    return out;
  }
  static int At(const std::vector<int>& p, int x, int y) { return p[static_cast<size_t>(y) * W + x]; }
  HWND owner_ = nullptr;
  std::vector<BYTE> main_;
  DEVMODEW dm_{};
};

// Type 2 at 96 dpi: the tab is 35 x 143 pixels centred, (24, 10)-(59, 153).
// Upright its inside is white right of the sheet's edge; turned 180 degrees
// it lies on the left; a quarter turn puts the sheet below or above it.
TEST_F(TabPreviewTest, TheTabSheetTurnsWithOrientationRotationAndFeedEdge) {
  TabSettings s{};
  s.nStock = 2;
  struct Case {
    const char* name;
    short orientation;
    DWORD flags;
    WORD feed;
    int x, y;  // a point inside the turned tab
    int xOut, yOut;  // a point of the grey ground the turn leaves grey
  } cases[] = {
      {"portrait", 1, 0, 0, 50, 80, 70, 80},
      {"portrait, rotated", 1, 4, 0, 32, 80, 12, 80},
      {"portrait, feed edge 1", 1, 0, 0x201, 32, 80, 12, 80},
      // A quarter turn stretches the 83 x 163 picture onto itself: the tab
      // spans y 47 to 116, the sheet below it (counter-clockwise) or above.
      {"landscape", 2, 0, 0, 41, 80, 41, 10},
      {"landscape, rotated", 2, 4, 0, 41, 80, 41, 155},
      {"landscape, feed edge 0", 2, 0, 0x200, 41, 80, 41, 155},
  };
  if (GetDeviceCaps(GetDC(owner_), LOGPIXELSY) != 96) GTEST_SKIP() << "the cases are of a 96-dpi screen";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm_.dmOrientation = c.orientation;
    Main()->dwFlags = c.flags;
    Main()->wFeedingEdge = c.feed;
    const std::vector<int> p = Picture(CDrawDynamicPreview::kCustomMediaSheet, s);
    ASSERT_EQ(p.size(), static_cast<size_t>(W * H));
    EXPECT_EQ(At(p, c.x, c.y), 255);
    EXPECT_EQ(At(p, c.xOut, c.yOut), 245);
  }
}

TEST_F(TabPreviewTest, TheStackOfFiveAndTheEmptyPictures) {
  TabSettings s{};
  s.nStock = 1;
  s.sPositions = 5;
  s.sBase = 1;
  s.fFirstOffset = 10;
  s.fGap = 2;
  s.fLastOffset = 10;
  s.fDepth = 12.7f;
  std::vector<int> p = Picture(CDrawDynamicPreview::kCustomMediaStack, s);
  ASSERT_EQ(p.size(), static_cast<size_t>(W * H));
  const int y5 = (H - 139 - 8) / 2;
  // Back to front: the strip each sheet shows above the next, greys 191 to 255.
  for (int k = 5; k >= 2; --k) EXPECT_EQ(At(p, 30, y5 + 2 * (5 - k) + 1), 255 - (k - 1) * 16) << k;
  EXPECT_EQ(At(p, 30, y5 + 8 + 60), 255);
  // Fewer than one tab per set, another media type: white.
  for (auto change : {+[](TabSettings& t) { t.sPositions = 0; }, +[](TabSettings& t) { t.nStock = 9; }}) {
    TabSettings t = s;
    change(t);
    const INT id = t.nStock == 9 ? CDrawDynamicPreview::kCustomMediaSheet : CDrawDynamicPreview::kCustomMediaStack;
    p = Picture(id, t);
    ASSERT_EQ(p.size(), static_cast<size_t>(W * H));
    for (int v : p) ASSERT_EQ(v, 255);
  }
}

}  // namespace
