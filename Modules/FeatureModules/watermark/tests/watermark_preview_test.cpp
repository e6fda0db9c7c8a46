// The Watermark tab's preview: the grid and sheet turn of each pages-per-
// sheet count, the reading order of the page numbers, the fitting of a paper
// into the box, and a drawn preview with a text watermark.
#include "watermark/watermark_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <unistd.h>
#include <set>

#include "framework/pdmain.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "platform/strings.h"
#include "platform/ximage.h"
#include "platform/ui_snapshot.h"

namespace {

using wmpreview::GridFor;
using wmpreview::PageNumberOf;

// With 2, 6, 8 or 12 pages the sheet lies across the document's own direction: six portrait pages
// go 3 by 2 on a landscape sheet. The square grids keep the direction. Counts without a grid, here
// 3 and 7, fall back to a single page.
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

// Several codes share a path. 0 and 12 run along the rows from the left, 1 and 10 from the right;
// 2 and 4 run down the columns from the left, 3 and 7 up the columns from the right. So order 3
// puts page 1 bottom right and page 2 above it.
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
  // k % 3 is the column and k / 3 the row, so k = 4 is cell (1,1). PageNumberOf counts from 0,
  // hence the + 1: for order 3 that cell holds page 3.
  for (const auto& c : cases)
    for (INT k = 0; k < 6; ++k)
      EXPECT_EQ(PageNumberOf(c.wOrder, k % 3, k / 3, 3, 2) + 1, c.n[k]) << "order " << c.wOrder << " cell " << k;
}

TEST(WatermarkPreview, APaperFitsTheBoxKeepingItsProportions) {
  // A4 portrait (2100 x 2970) in a box 100 wide, 200 high: the width fills.
  wmpreview::FittedSize f = wmpreview::FitSize(100, 200, true, 2100, 2970);
  // At full width the height is 100 * 2970 / 2100 = 141.43, which still fits under 200.
  EXPECT_DOUBLE_EQ(f.dWidth, 100);
  EXPECT_NEAR(f.dHeight, 141.43, 0.01);
  // Landscape in the same box: the sheet is wider than high.
  f = wmpreview::FitSize(100, 200, false, 2100, 2970);
  // The sides change places: 100 * 2100 / 2970 = 70.71.
  EXPECT_DOUBLE_EQ(f.dWidth, 100);
  EXPECT_NEAR(f.dHeight, 70.71, 0.01);
  // A wide box: the height fills.
  f = wmpreview::FitSize(400, 100, true, 2100, 2970);
  // Filling the width of 400 would need a height of 565, so the height of 100 sets the scale.
  EXPECT_DOUBLE_EQ(f.dHeight, 100);
  EXPECT_NEAR(f.dWidth, 70.71, 0.01);
  // No size: the box.
  f = wmpreview::FitSize(40, 30, true, 0, 2970);
  // One missing side is enough: the width is 0 while the height is given.
  EXPECT_DOUBLE_EQ(f.dWidth, 40);
  EXPECT_DOUBLE_EQ(f.dHeight, 30);
}

// Holds the structures a preview works from, set up as one A4 portrait page with a red DRAFT at 45
// degrees. Previews take pointers to them and drawing can write back into def_, so a later preview
// in the same test starts from what an earlier one stored.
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
    // sizeof(text) counts the terminator as well, six characters in all.
    std::memcpy(def_.szText, text, sizeof(text));
    std::strcpy(def_.szFontName, "Arial");
    def_.crColor = RGB(255, 0, 0);
    def_.dwSize = 72;
    def_.nAngle = 45;
    def_.dwValue324 = 1;
    // With this flag the text counts as placed by hand and turns about its centre; a test that
    // wants the start point kept clears it.
    def_.bFlag320 = 1;
    // The placement of the last drawing outlives the preview objects. Without this reset the first
    // drawing of a test could be taken for a turn from the previous test's angle, and the offsets
    // would be rewritten.
    wmpreview::ResetPreviewPlacement();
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
    // The old object goes back because a bitmap can be selected into just one DC at a time, and it
    // cannot be deleted while it is selected.
    SelectObject(hdc_, hOld);
    return n;
  }
  // The last drawing as a picture in snapshots/watermark/ of the build folder.
  void Save(CDrawPreview& p, const char* name) {
    if (!p.GetBitmap()) return;
    std::vector<uint32_t> pixels(static_cast<size_t>(kW) * kH);
    HGDIOBJ hOld = SelectObject(hdc_, p.GetBitmap());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const COLORREF c = GetPixel(hdc_, x, y);
        // Swaps red and blue: a COLORREF has red in the low byte, the snapshot wants it third.
        // Pure red, 0x0000FF, becomes 0xFF0000.
        pixels[static_cast<size_t>(y) * kW + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      }
    SelectObject(hdc_, hOld);
    // The view points into the pixel vector, which has to stay alive until the picture is written.
    // A row takes 200 * 4 = 800 bytes.
    const zv::ui::SurfaceView view{kW, kH, kW * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
    std::string error;
    EXPECT_TRUE(zv::ui::WriteSnapshotPng(std::filesystem::path(ZV_SNAPSHOT_DIR) / (std::string(name) + ".png"), view,
                                         &error))
        << error;
  }
  // The rows (y) of the bitmap that hold a pixel matching pred.
  template <typename Pred>
  std::set<int> RowsWith(CDrawPreview& p, Pred pred) {
    std::set<int> rows;
    p.Draw(hdc_, hdcScreen_, kW, kH);
    if (!p.GetBitmap()) return rows;
    HGDIOBJ hOld = SelectObject(hdc_, p.GetBitmap());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (pred(GetPixel(hdc_, x, y))) {
          rows.insert(y);
          // One match settles the row, so the rest of it is not read.
          break;
        }
    SelectObject(hdc_, hOld);
    return rows;
  }
  // Bands of consecutive rows.
  static int Bands(const std::set<int>& rows) {
    int n = 0, prev = -10;
    for (int y : rows) {
      if (y != prev + 1) ++n;
      prev = y;
    }
    return n;
  }
  // Accepts red slightly blended with the paper but not half and half: RGB(255, 128, 128) fails on
  // green and blue.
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
  // The definition is there, but the last constructor argument is false, so no text may appear.
  EXPECT_EQ(DrawAndCount(off, Reddish), 0);
  EXPECT_GT(DrawAndCount(off, White), 2000);
  EXPECT_EQ(off.GetCells().size(), 1u);
  // The sheet: A4 portrait in the box (200 - 41) x (160 - 50).
  const RECT& s = off.GetSheetRect();
  EXPECT_EQ(s.bottom - s.top, 110);
  // 110 * 2100 / 2970 = 77.8, which comes to 77 or 78 in whole pixels.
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
  // dwValue304 is a percentage of the page width. c refers to a cell inside the preview named on,
  // so that object has to live until here.
  EXPECT_NEAR(moved.GetAnchor().x - on.GetAnchor().x, c.nPageWidth / 2, 1);
  // An image watermark is not drawn as text.
  def_.bImage = 1;
  CDrawPreview image(nullptr, &main_, nullptr, &devmode_, &def_, true);
  EXPECT_EQ(DrawAndCount(image, Reddish), 0);
}

TEST_F(DrawnPreview, SixPagesOnALandscapeSheetCarryTheirNumbers) {
  main_.Nup.wPagesPerSheet = 6;
  // Order 3 climbs the columns from the right, which makes the page numbers of the corner cells
  // easy to tell apart. wPageNumber counts from 0.
  main_.Nup.wOrder = 3;
  // Without a watermark the definition may be null.
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, nullptr, false);
  EXPECT_GT(DrawAndCount(p, White), 1000);
  const RECT& s = p.GetSheetRect();
  // The document is portrait, but six pages turn the sheet to landscape.
  EXPECT_GT(s.right - s.left, s.bottom - s.top);
  ASSERT_EQ(p.GetCells().size(), 6u);
  EXPECT_EQ(p.GetCells()[2].wPageNumber, 1u);  // top right: page 2
  EXPECT_EQ(p.GetCells()[5].wPageNumber, 0u);  // bottom right: page 1
  // The badges' red digits.
  EXPECT_GT(DrawAndCount(p, [](COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 80; }),
            6);
}

// 72 points at 96 dots an inch are 96 pixels; the scale 0.1 gives 9.6 and so -10, and a scaling of
// 200 gives 19.2 and so -19. The minimum of 3 applies before Finnish takes five sixths, which is
// why that row ends at -2. Both the bare primary language 0x0B and the full 0x040B count as
// Finnish. A negative height asks GDI for the character height, not the cell height.
TEST(WatermarkPreview, FontHeightNeverUnderThreePixelsAndFiveSixthsForFinnish) {
  const struct {
    double dScaling, dScale;
    DWORD dwPoints;
    WORD wLanguage;
    LONG lHeight;
  } cases[] = {{100, 1.0, 72, 9, -96},  {100, 0.1, 72, 9, -10},   {200, 0.1, 72, 9, -19},
               {100, 0.01, 72, 9, -3},  {100, 0.02, 72, 9, -3},   {100, 0.0, 72, 9, -3},
               {100, 0.1, 72, 0x0B, -8}, {100, 0.1, 72, 0x040B, -8}, {100, 0.01, 72, 0x0B, -2}};
  for (const auto& c : cases)
    EXPECT_EQ(wmpreview::WatermarkFontHeight(c.dScaling, c.dScale, c.dwPoints, 96, c.wLanguage), c.lHeight)
        << c.dScaling << " " << c.dScale << " " << c.wLanguage;
}

// With bDecides false the shift stays positive whatever the edge: 0x0201 turns it only in the row
// where the flag is true. Both bytes of the edge count. 0x0201 is negative but 0x0200 is not, and
// with the same low byte 0x1604 is negative while 0x2604 is positive.
TEST(WatermarkPreview, TheFeedEdgeTurnsTheMarginShiftOnlyWhenTheModelLetsIt) {
  const struct {
    bool bDecides;
    WORD wEdge;
    bool bPositive;
  } cases[] = {{false, 0x0201, true},  {true, 0x0001, true},  {true, 0x0201, false}, {true, 0x0203, false},
               {true, 0x0200, true},   {true, 0x0202, true},  {true, 0x0204, true},  {true, 0x1604, false},
               {true, 0x3604, false},  {true, 0x2604, true},  {true, 0x4A04, false}, {true, 0x4604, true},
               {true, 0xCA04, false},  {true, 0x0A04, true},  {true, 0x0205, true}};
  for (const auto& c : cases)
    EXPECT_EQ(wmpreview::ShiftIsPositive(c.bDecides, c.wEdge), c.bPositive) << std::hex << c.wEdge;
}

// The ranges include their lower end and leave out the upper one: 135 and 315 are near horizontal,
// 45 and 225 are not. 360 counts like 0.
TEST(WatermarkPreview, NearHorizontalAngles) {
  for (double a : {0.0, 44.9, 135.0, 224.9, 315.0, 360.0}) EXPECT_TRUE(wmpreview::IsNearHorizontal(a)) << a;
  for (double a : {45.0, 90.0, 134.9, 225.0, 270.0, 314.9}) EXPECT_FALSE(wmpreview::IsNearHorizontal(a)) << a;
}

TEST_F(DrawnPreview, ANewAngleTurnsTheTextAboutItsStartAndRewritesTheOffsets) {
  def_.bFlag320 = 0;  // the start point stays
  def_.nAngle = 30;
  def_.dwValue304 = 10;
  CDrawPreview first(nullptr, &main_, nullptr, &devmode_, &def_, true);
  DrawAndCount(first, Reddish);
  // SetUp cleared the remembered placement, so there is no earlier angle to turn from.
  EXPECT_EQ(static_cast<INT>(def_.dwValue304), 10) << "the first drawing takes the offsets as they are";
  const POINT start = first.GetAnchor();
  def_.nAngle = 60;
  // A new object sees the turn from 30 to 60 degrees because the last placement is kept outside
  // the previews. To hold the start point still, the drawing has to store new offsets in def_.
  CDrawPreview turned(nullptr, &main_, nullptr, &devmode_, &def_, true);
  DrawAndCount(turned, Reddish);
  Save(turned, "preview-text-rotated");
  EXPECT_NE(static_cast<INT>(def_.dwValue304), 10) << "the offsets follow the turn";
  // The offsets are stored as whole per cent, so the start point can come back a pixel or two
  // away.
  EXPECT_NEAR(turned.GetAnchor().x, start.x, 2);
  EXPECT_NEAR(turned.GetAnchor().y, start.y, 2);

  // Placed by hand: the text turns about its centre, the offsets stay.
  def_.bFlag320 = 1;
  def_.dwValue304 = 10;
  def_.dwValue308 = 0;
  // Forgets the drawing at 60 degrees. Otherwise this one, with its new offsets, would be compared
  // with it.
  wmpreview::ResetPreviewPlacement();
  CDrawPreview manual(nullptr, &main_, nullptr, &devmode_, &def_, true);
  DrawAndCount(manual, Reddish);
  const POINT centre = manual.GetAnchor();
  def_.nAngle = 90;
  CDrawPreview manualTurned(nullptr, &main_, nullptr, &devmode_, &def_, true);
  DrawAndCount(manualTurned, Reddish);
  EXPECT_EQ(static_cast<INT>(def_.dwValue304), 10);
  EXPECT_EQ(static_cast<INT>(def_.dwValue308), 0);
  // Exact equality, since the centre comes from the offsets alone and they did not change.
  EXPECT_EQ(manualTurned.GetAnchor().x, centre.x);
  EXPECT_EQ(manualTurned.GetAnchor().y, centre.y);
}

// The text lies flat and small so that blank rows part the copies. The number of red bands is then
// the number of copies.
TEST_F(DrawnPreview, RepeatsSpreadOverThePageAndStoreTheirSpacing) {
  def_.nAngle = 0;
  def_.dwSize = 24;
  def_.dwValue324 = 4;
  def_.dwValue336 = 1;  // recompute the spacing
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, &def_, true);
  const std::set<int> rows = RowsWith(p, Reddish);
  Save(p, "preview-text-repeats");
  EXPECT_EQ(Bands(rows), 4) << "four copies, two above and two below the centre";
  // The drawing clears the request once it has stored the spacing in dwLength, so later previews
  // use the stored value.
  EXPECT_EQ(def_.dwValue336, 0u);
  EXPECT_GT(def_.dwLength, 0u) << "the spacing in millimetres";
  // The spacing kept: the same four copies again.
  CDrawPreview again(nullptr, &main_, nullptr, &devmode_, &def_, true);
  EXPECT_EQ(Bands(RowsWith(again, Reddish)), 4);
  // No spacing: one copy.
  def_.dwLength = 0;
  // dwValue324 still asks for four copies. As the request flag is now 0, the zero spacing is taken
  // as it is and not worked out again.
  CDrawPreview one(nullptr, &main_, nullptr, &devmode_, &def_, true);
  EXPECT_EQ(Bands(RowsWith(one, Reddish)), 1);
}

// wValue332 set to 1 puts the text above the page's lines, 0 below them. The text is flat and
// large so that it crosses many lines and the two counts differ clearly.
TEST_F(DrawnPreview, TextOnTopIsDrawnOverTheLines) {
  def_.nAngle = 0;
  def_.dwSize = 60;
  def_.wValue332 = 1;
  CDrawPreview top(nullptr, &main_, nullptr, &devmode_, &def_, true);
  const int nTop = DrawAndCount(top, Reddish);
  def_.wValue332 = 0;
  CDrawPreview under(nullptr, &main_, nullptr, &devmode_, &def_, true);
  EXPECT_GT(nTop, DrawAndCount(under, Reddish)) << "the lines cover some of the text drawn under them";
}

TEST_F(DrawnPreview, ScalingTwoHundredDrawsOnePageFromItsCornerCutAtTheSheet) {
  main_.Scale.wScalePercent = 200;
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, nullptr, false);
  // The grey 0xAFAFAF is the colour of the bars that stand for the page's lines of text, so these
  // rows are the ones the bars occupy.
  const std::set<int> rows = RowsWith(p, [](COLORREF c) { return c == RGB(0xAF, 0xAF, 0xAF); });
  Save(p, "preview-scaled-200");
  const RECT& s = p.GetSheetRect();
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(*rows.rbegin(), s.bottom) << "cut at the sheet";
  // The lowest bar has to end within the last 11 rows above the sheet's bottom edge.
  EXPECT_GT(*rows.rbegin(), s.bottom - 12) << "the enlarged page runs to the sheet's bottom";
  // Bars two pixels high from 151 to 250 %.
  int nRun = 0, nMax = 0, prev = -10;
  // Finds the longest run of consecutive rows, which is the height of the thickest bar. Rows 4, 5,
  // 9 give runs of 1, 2, 1 and so 2.
  for (int y : rows) {
    nRun = y == prev + 1 ? nRun + 1 : 1;
    nMax = std::max(nMax, nRun);
    prev = y;
  }
  EXPECT_EQ(nMax, 2);
}

TEST_F(DrawnPreview, AMarginShiftLeavesTheLeftMarginToItsArrows) {
  main_.Binding.dGutter = 0.5;
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, nullptr, false);
  // The count is not needed, but the shift and the rectangles read below exist only after a
  // drawing.
  DrawAndCount(p, White);
  // The gutter is in inches and the paper in tenths of a millimetre: 0.5 * 254 = 127, and 127 /
  // 2100 is about 0.06 of the page's width.
  EXPECT_DOUBLE_EQ(p.GetShiftX(), 0.5 * 254 / 2100);
  const RECT& s = p.GetSheetRect();
  const RECT& c = p.GetContentRect();
  // The content starts further in than the plain one-pixel border, leaving room on the left for
  // the arrows.
  EXPECT_GT(c.left, s.left + 3);
  EXPECT_EQ(c.top, s.top + 1) << "no vertical shift: one pixel in";
  const int nArrow = DrawAndCount(p, [](COLORREF col) { return col == 0x62579B; });
  Save(p, "preview-margin-shift");
  EXPECT_GT(nArrow, 20);
  // NaN compares false with every number, so a plain check such as "shift equals 0" does not catch
  // it. The preview has to draw as if there were no shift arrows.
  main_.Binding.dGutter = std::numeric_limits<double>::quiet_NaN();
  CDrawPreview bad(nullptr, &main_, nullptr, &devmode_, nullptr, false);
  EXPECT_EQ(DrawAndCount(bad, [](COLORREF col) { return col == 0x62579B; }), 0) << "a shift that is no number";
}

TEST_F(DrawnPreview, ThreePagesASheetShowOnePageWithItsNumberAndNoArrow) {
  // 3 has no grid of its own, so one cell is shown. It still gets a number badge, because the
  // badge depends on the pages asked for and not on the cells drawn.
  main_.Nup.wPagesPerSheet = 3;
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, nullptr, false);
  EXPECT_EQ(DrawAndCount(p, [](COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 80; })
                > 0,
            true);
  EXPECT_EQ(p.GetCells().size(), 1u);
  // 0x301FC7 is the colour of the order arrows. With a single cell there is no next page to point
  // to.
  EXPECT_EQ(DrawAndCount(p, [](COLORREF c) { return c == 0x301FC7; }), 0);
  main_.Nup.wPagesPerSheet = 4;
  CDrawPreview four(nullptr, &main_, nullptr, &devmode_, &def_, true);
  EXPECT_GT(DrawAndCount(four, [](COLORREF c) { return c == 0x301FC7; }), 10) << "order arrows";
  Save(four, "preview-text-4-up");
}

// Adds real picture files to the drawn preview. They live in a folder of their own, named with the
// process id so that test runs side by side do not share files.
class ImagePreview : public DrawnPreview {
 protected:
  void SetUp() override {
    // Must run first: it zeroes def_, which would wipe the image settings made below.
    DrawnPreview::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("zvtest.wmpreview." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    def_.bImage = 1;
    def_.nAngle = 0;
    def_.dwChoiceIndex = 1;  // in colour
    def_.dwValue944 = 100;
    def_.dwValue936 = 100;
  }
  void TearDown() override {
    // Also takes away the pictures saved by UsePicture, whatever their names.
    std::filesystem::remove_all(dir_);
    DrawnPreview::TearDown();
  }
  // Writes a plain red PNG and makes def_ point to it. The resolution matters as well as the
  // pixels, because the picture's natural size follows from both: 60 pixels at 72 dpi are 0.83
  // inch.
  void UsePicture(const char* name, LONG w, LONG h, LONG dpi) {
    CxImage image;
    image.Create(static_cast<DWORD>(w), static_cast<DWORD>(h), 24, CXIMAGE_FORMAT_PNG);
    // RGBQUAD lists blue, green, red, so this is red 220, above the 180 that Reddish asks for.
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) image.SetPixelColor(x, y, RGBQUAD{0, 0, 220, 0});
    // Set before saving, so that the file carries it.
    image.SetXDPI(dpi);
    image.SetYDPI(dpi);
    const std::u16string path = zv::Utf8ToUtf16((dir_ / name).string());
    ASSERT_TRUE(image.Save(path.c_str(), CXIMAGE_FORMAT_PNG));
    // The copy below leaves out the terminator. Clearing the field first supplies it and removes
    // the rest of a longer earlier path.
    std::memset(def_.szImagePath, 0, sizeof(def_.szImagePath));
    std::memcpy(def_.szImagePath, path.c_str(), path.size() * sizeof(WCHAR));
  }
  std::filesystem::path dir_;
};

TEST_F(ImagePreview, AFittedImageFillsThePageAndStoresItsScale) {
  UsePicture("logo.png", 60, 30, 72);
  def_.bFlag940 = 1;
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, &def_, true);
  const int nRed = DrawAndCount(p, Reddish);
  Save(p, "preview-image-fit");
  const wmpreview::PageCell& c = p.GetCells()[0];
  // Fitted: as wide as the page (the picture is wider than the page's shape).
  EXPECT_NEAR(p.GetDrawnImageSize().cx, c.nPageWidth, 2);
  // The picture is twice as wide as high and so covers width * width / 2 pixels. Half of them must
  // be red, which leaves room for the page's lines over it.
  EXPECT_GT(nRed, c.nPageWidth * c.nPageWidth / 2 / 2);
  // With the fit flag set, the drawing replaces the 100 from SetUp with the scale it worked out,
  // from 1 to 1000.
  EXPECT_GE(def_.dwValue936, 1u);
  EXPECT_LE(def_.dwValue936, 1000u);
  EXPECT_FALSE(p.ShowedFallbackPicture());
  // Not fitted at half the scale: a smaller picture.
  def_.bFlag940 = 0;
  // Kept before the next line overwrites the field with half of it.
  const DWORD dwFit = def_.dwValue936;
  def_.dwValue936 = dwFit / 2;
  CDrawPreview half(nullptr, &main_, nullptr, &devmode_, &def_, true);
  // Half the scale is a quarter of the area, so under half the red pixels is a generous bound.
  EXPECT_LT(DrawAndCount(half, Reddish), nRed / 2);
  // Grey when the definition asks for grey.
  def_.dwChoiceIndex = 0;
  CDrawPreview grey(nullptr, &main_, nullptr, &devmode_, &def_, true);
  EXPECT_EQ(DrawAndCount(grey, Reddish), 0);
}

TEST_F(ImagePreview, SixteenPagesTurnedDecodeTheImageOnceAndShowItOnEveryPage) {
  UsePicture("logo.png", 80, 80, 72);
  def_.nAngle = 45;
  def_.bFlag940 = 1;
  main_.Nup.wPagesPerSheet = 16;
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, &def_, true);
  DrawAndCount(p, Reddish);
  Save(p, "preview-image-16-up-turned");
  // Decoding and turning are costly, so one decoded picture has to serve all the cells; the 16
  // draws below show that every page still got it.
  EXPECT_EQ(p.GetImageDecodeCount(), 1);
  ASSERT_EQ(p.GetCells().size(), 16u);
  EXPECT_EQ(p.GetImageDrawCount(), 16);
  // The same on four pages, large enough to see: each page shows red above
  // its number badge (every other row holds a text line).
  main_.Nup.wPagesPerSheet = 4;
  CDrawPreview four(nullptr, &main_, nullptr, &devmode_, &def_, true);
  DrawAndCount(four, Reddish);
  Save(four, "preview-image-4-up-turned");
  EXPECT_EQ(four.GetImageDecodeCount(), 1);
  // The pixels are read here directly, since DrawAndCount has already put the old object back.
  HGDIOBJ hOld = SelectObject(hdc_, four.GetBitmap());
  for (const wmpreview::PageCell& c : four.GetCells()) {
    // Two neighbouring rows are tried, five pixels above the centre: if a text line covers one,
    // the other shows the picture.
    const INT x = c.nPageLeft + c.nPageWidth / 2, y = c.nPageTop + c.nPageHeight / 2 - 5;
    EXPECT_TRUE(Reddish(GetPixel(hdc_, x, y)) || Reddish(GetPixel(hdc_, x, y + 1))) << c.wPageNumber;
  }
  SelectObject(hdc_, hOld);
}

// 1200 by 900 pixels is well over the limit of 300, so the turn has to work from a reduced copy.
TEST_F(ImagePreview, ALargeImageIsTurnedFromACopyOfAtMostThreeHundredPixels) {
  UsePicture("big.png", 1200, 900, 300);
  def_.bFlag940 = 1;
  def_.nAngle = 30;
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, &def_, true);
  EXPECT_GT(DrawAndCount(p, Reddish), 100);
  Save(p, "preview-image-large-turned");
  // Above 0 proves that the reduced copy was made at all; without this the upper bound would hold
  // for a path that never used it.
  EXPECT_GT(p.GetCroppedImageExtent(), 0);
  EXPECT_LE(p.GetCroppedImageExtent(), 300);
}

TEST_F(ImagePreview, AMissingFileWithoutAFallbackPictureDrawsNothing) {
  const std::u16string path = zv::Utf8ToUtf16((dir_ / "missing.png").string());
  // Copied without a terminator, which works because SetUp has zeroed the whole definition.
  std::memcpy(def_.szImagePath, path.c_str(), path.size() * sizeof(WCHAR));
  // An offset other than 0, so that a reset by the fallback would show.
  def_.dwValue304 = 40;
  CDrawPreview p(nullptr, &main_, nullptr, &devmode_, &def_, true);
  EXPECT_EQ(DrawAndCount(p, Reddish), 0);
  EXPECT_EQ(static_cast<INT>(def_.dwValue304), 40) << "the definition is not changed for the fallback";
}

}  // namespace
