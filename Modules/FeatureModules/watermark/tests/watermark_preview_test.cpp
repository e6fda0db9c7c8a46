// The Watermark tab's preview: the grid and sheet turn of each pages-per-
// sheet count, the reading order of the page numbers, the fitting of a paper
// into the box, and a drawn preview with a text watermark.
#include "watermark/watermark_preview.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/pdmain.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"

namespace {

using wmpreview::GridFor;
using wmpreview::PageNumberOf;

TEST(WatermarkPreview, PagesPerSheetGiveTheGridAndTheSheetsTurn) {
  const struct {
    WORD wPages;
    bool bPortrait;
    INT c, r;
    bool bLandscape;
  } cases[] = {{1, true, 1, 1, false},  {1, false, 1, 1, true},  {2, true, 2, 1, true},   {2, false, 1, 2, false},
               {3, true, 1, 1, false},  {4, true, 2, 2, false},  {4, false, 2, 2, true},  {6, true, 3, 2, true},
               {6, false, 2, 3, false}, {8, true, 4, 2, true},   {9, false, 3, 3, true},  {12, true, 4, 3, true},
               {12, false, 3, 4, false}, {16, true, 4, 4, false}, {25, false, 5, 5, true}, {7, false, 1, 1, true}};
  for (const auto& c : cases) {
    const wmpreview::SheetGrid g = GridFor(c.wPages, c.bPortrait);
    EXPECT_EQ(g.nColumns, c.c) << c.wPages << " " << c.bPortrait;
    EXPECT_EQ(g.nRows, c.r) << c.wPages << " " << c.bPortrait;
    EXPECT_EQ(g.bLandscapeSheet, c.bLandscape) << c.wPages << " " << c.bPortrait;
  }
}

TEST(WatermarkPreview, PageOrderGivesTheReadingOrder) {
  // Six pages on a portrait document: 3 columns, 2 rows. Each row of the
  // table is the page numbers (1-based) of cells (0,0) (1,0) (2,0) (0,1) (1,1) (2,1).
  const struct {
    WORD wOrder;
    INT n[6];
  } cases[] = {{0, {1, 2, 3, 4, 5, 6}},  {12, {1, 2, 3, 4, 5, 6}}, {1, {3, 2, 1, 6, 5, 4}},
               {10, {3, 2, 1, 6, 5, 4}}, {2, {1, 3, 5, 2, 4, 6}},  {4, {1, 3, 5, 2, 4, 6}},
               {3, {6, 4, 2, 5, 3, 1}},  {7, {6, 4, 2, 5, 3, 1}},  {5, {5, 3, 1, 6, 4, 2}},
               {6, {2, 4, 6, 1, 3, 5}},  {9, {4, 5, 6, 1, 2, 3}},  {11, {6, 5, 4, 3, 2, 1}}};
  for (const auto& c : cases)
    for (INT k = 0; k < 6; ++k)
      EXPECT_EQ(PageNumberOf(c.wOrder, k % 3, k / 3, 3, 2) + 1, c.n[k]) << "order " << c.wOrder << " cell " << k;
}

TEST(WatermarkPreview, APaperFitsTheBoxKeepingItsProportions) {
  // A4 portrait (2100 x 2970) in a box 100 wide, 200 high: the width fills.
  wmpreview::FittedSize f = wmpreview::FitSize(100, 200, true, 2100, 2970);
  EXPECT_DOUBLE_EQ(f.dWidth, 100);
  EXPECT_NEAR(f.dHeight, 141.43, 0.01);
  // Landscape in the same box: the sheet is wider than high.
  f = wmpreview::FitSize(100, 200, false, 2100, 2970);
  EXPECT_DOUBLE_EQ(f.dWidth, 100);
  EXPECT_NEAR(f.dHeight, 70.71, 0.01);
  // A wide box: the height fills.
  f = wmpreview::FitSize(400, 100, true, 2100, 2970);
  EXPECT_DOUBLE_EQ(f.dHeight, 100);
  EXPECT_NEAR(f.dWidth, 70.71, 0.01);
  // No size: the box.
  f = wmpreview::FitSize(40, 30, true, 0, 2970);
  EXPECT_DOUBLE_EQ(f.dWidth, 40);
  EXPECT_DOUBLE_EQ(f.dHeight, 30);
}

class DrawnPreview : public testing::Test {
 protected:
  void SetUp() override {
    std::memset(&main_, 0, sizeof(main_));
    main_.Nup.wPagesPerSheet = 1;
    main_.Scale.wScalePercent = 100;
    main_.wFitScale = 100;
    std::memset(&devmode_, 0, sizeof(devmode_));
    devmode_.dmOrientation = 1;
    devmode_.dmPrintQuality = 600;
    std::memset(&def_, 0, sizeof(def_));
    const char16_t text[] = u"DRAFT";
    std::memcpy(def_.szText, text, sizeof(text));
    std::strcpy(def_.szFontName, "Arial");
    def_.crColor = RGB(255, 0, 0);
    def_.dwSize = 72;
    def_.nAngle = 45;
    hdcScreen_ = GetDC(nullptr);
    hdc_ = CreateCompatibleDC(hdcScreen_);
  }
  void TearDown() override {
    DeleteDC(hdc_);
    ReleaseDC(nullptr, hdcScreen_);
  }
  // Draws the preview and counts the pixels that match pred.
  template <typename Pred>
  int DrawAndCount(CDrawPreview& p, Pred pred) {
    p.Draw(hdc_, hdcScreen_, kW, kH);
    if (!p.GetBitmap()) return -1;
    HGDIOBJ hOld = SelectObject(hdc_, p.GetBitmap());
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += pred(GetPixel(hdc_, x, y)) ? 1 : 0;
    SelectObject(hdc_, hOld);
    return n;
  }
  static bool Reddish(COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) < 120 && GetBValue(c) < 120; }
  static bool White(COLORREF c) { return c == RGB(255, 255, 255); }
  static constexpr int kW = 200, kH = 160;
  PDMAIN main_;
  DEVMODEW devmode_;
  WatermarkRecord def_;
  HDC hdcScreen_ = nullptr;
  HDC hdc_ = nullptr;
};

TEST_F(DrawnPreview, OnePageShowsTheSheetAndTheWatermarkWhenItIsOn) {
  CDrawPreview off(nullptr, &main_, nullptr, &devmode_, &def_, false);
  EXPECT_EQ(DrawAndCount(off, Reddish), 0);
  EXPECT_GT(DrawAndCount(off, White), 2000);
  EXPECT_EQ(off.GetCells().size(), 1u);
  // The sheet: A4 portrait in the box (200 - 41) x (160 - 50).
  const RECT& s = off.GetSheetRect();
  EXPECT_EQ(s.bottom - s.top, 110);
  EXPECT_NEAR(s.right - s.left, 77, 1);

  CDrawPreview on(nullptr, &main_, nullptr, &devmode_, &def_, true);
  const int nRed = DrawAndCount(on, Reddish);
  EXPECT_GT(nRed, 20);
  // The anchor is the page centre without offsets.
  const wmpreview::PageCell& c = on.GetCells()[0];
  EXPECT_NEAR(on.GetAnchor().x, c.nPageLeft + c.nPageWidth / 2, 1);
  EXPECT_NEAR(on.GetAnchor().y, c.nPageTop + c.nPageHeight / 2, 1);
  // An offset of 50 % moves the anchor half a page right.
  def_.dwValue304 = 50;
  CDrawPreview moved(nullptr, &main_, nullptr, &devmode_, &def_, true);
  DrawAndCount(moved, Reddish);
  EXPECT_NEAR(moved.GetAnchor().x - on.GetAnchor().x, c.nPageWidth / 2, 1);
  // An image watermark is not drawn as text.
  def_.bImage = 1;
  CDrawPreview image(nullptr, &main_, nullptr, &devmode_, &def_, true);
  EXPECT_EQ(DrawAndCount(image, Reddish), 0);
}

TEST_F(DrawnPreview, SixPagesOnALandscapeSheetCarryTheirNumbers) {
  main_.Nup.wPagesPerSheet = 6;
  main_.Nup.wOrder = 3;
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, nullptr, false);
  EXPECT_GT(DrawAndCount(p, White), 1000);
  const RECT& s = p.GetSheetRect();
  EXPECT_GT(s.right - s.left, s.bottom - s.top);
  ASSERT_EQ(p.GetCells().size(), 6u);
  EXPECT_EQ(p.GetCells()[2].wPageNumber, 1u);  // top right: page 2
  EXPECT_EQ(p.GetCells()[5].wPageNumber, 0u);  // bottom right: page 1
  // The badges' red digits.
  EXPECT_GT(DrawAndCount(p, [](COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 80; }),
            6);
}

}  // namespace
