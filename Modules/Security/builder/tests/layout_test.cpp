// The cell layout, the page grid and the cell mask composition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "builder/package.h"
#include "builder_test_support.h"

namespace {

using namespace builder;

TEST(CellLayout, TilesFitTheBlockWithMargins) {
  EXPECT_DOUBLE_EQ(FitEvenTiles(252, 1000), 1512);  // 3 -> 4, margin 4 -> 6
  EXPECT_DOUBLE_EQ(FitEvenTiles(252, 1200), 1512);  // 4 -> 6 without a margin test
  EXPECT_DOUBLE_EQ(FitEvenTiles(252, 504), 1008);   // 2 -> 4
  EXPECT_DOUBLE_EQ(FitEvenTiles(252, 10), 504);     // 0 -> 2
  EXPECT_DOUBLE_EQ(FitEvenTiles(252, 300), 504);    // 1 -> 2, margin 102
  EXPECT_DOUBLE_EQ(FitTiles(252, 300), 504);        // 2, margin 102
  EXPECT_DOUBLE_EQ(FitTiles(252, 400), 756);        // 2, margin 52 -> 3
  EXPECT_DOUBLE_EQ(FitTiles(280, 300), 560);        // guard tiles
  EXPECT_DOUBLE_EQ(std::fmod(FitEvenTiles(224, 777), 448), 0);
}

TEST(PageGrid, StaggeredCellsCoverTheArea) {
  struct Area {
    const char* name;
    int32_t right, bottom;  // points, from 0
  } areas[] = {{"Letter", 600, 780}, {"A4", 583, 829}};
  for (const Area& a : areas) {
    std::vector<IntPoint> cells;
    BuildPageGrid(cells, 504, 252, 0, a.right, 0, a.bottom, false);
    const int32_t Hp = static_cast<int32_t>((a.bottom + 1) * 600.0 / 72);
    const int32_t Wp = static_cast<int32_t>((a.right + 1) * 600.0 / 72);
    const IntPoint centre{Wp / 2 - 252, static_cast<int32_t>(Hp / 2 + 126)};
    ASSERT_FALSE(cells.empty()) << a.name;
    EXPECT_EQ(cells[0], centre) << a.name;
    EXPECT_EQ(cells[1], (IntPoint{centre.x - 252, centre.y - 252})) << a.name;
    // Every pixel of the page lies in some cell (the anchor is the lower-left corner, y down).
    for (int y = 0; y < Hp; y += 97) {
      for (int x = 0; x < Wp; x += 89) {
        const bool covered = std::any_of(cells.begin(), cells.end(), [&](const IntPoint& c) {
          return x >= c.x && x < c.x + 504 && y <= c.y && y > c.y - 252;
        });
        ASSERT_TRUE(covered) << a.name << " " << x << "," << y;
      }
    }
    // No cell twice.
    std::set<std::pair<int, int>> unique;
    for (const IntPoint& c : cells) unique.insert({c.x, c.y});
    EXPECT_EQ(unique.size(), cells.size()) << a.name;
    // The nudge moves every anchor 4 right and 1 up.
    std::vector<IntPoint> nudged;
    BuildPageGrid(nudged, 504, 252, 0, a.right, 0, a.bottom, true);
    ASSERT_EQ(nudged.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(nudged[i].x, cells[i].x + 4);
      EXPECT_EQ(nudged[i].y, cells[i].y - 1);
    }
  }
}

TEST(CellLayout, TextAndImageBlocksGiveTheirCells) {
  BuilderState state;
  SecurityPackageParams p = buildertest::TextBlock(u"COPY", 40);
  ASSERT_TRUE(LayoutCellChecked(state, p, false));
  EXPECT_EQ(std::fmod(state.cellWidth, 504), 0);
  EXPECT_EQ(std::fmod(state.cellHeight, 252), 0);
  EXPECT_GE(state.cellWidth - state.blockWidth, 2 * 83.33);
  EXPECT_FALSE(state.cells.empty());
  // The design tile is a record of its own.
  EXPECT_EQ(std::count_if(state.glyphs.records.begin(), state.glyphs.records.end(),
                          [](const GlyphRecord& r) { return r.type == kGlyphDesignTile; }),
            1);
  // Guard pattern: 224 x 280 tiles.
  p.nKind = kSecurityPackageWatermarkGuard;
  ASSERT_TRUE(LayoutCellChecked(state, p, false));
  EXPECT_EQ(std::fmod(state.cellWidth, 448), 0);
  EXPECT_EQ(std::fmod(state.cellHeight, 280), 0);
  // An image of 100 x 50.
  std::vector<uint8_t> image(16 * 50, 0xFF);
  SecurityPackageParams q = buildertest::TextBlock(u"", 40);
  q.wm.bImage = 1;
  q.wm.pImageBits = image.data();
  q.wm.cbImageBits = static_cast<DWORD>(image.size());
  q.wm.nImageWidth = 100;
  q.wm.nImageHeight = 50;
  ASSERT_TRUE(LayoutCellChecked(state, q, false));
  EXPECT_DOUBLE_EQ(state.cellWidth, 504);
  EXPECT_DOUBLE_EQ(state.cellHeight, 252);
  EXPECT_DOUBLE_EQ(state.blockWidth, 100);
  // An empty block keeps the sizes and makes no cells.
  SecurityPackageParams e = buildertest::TextBlock(u"", 40);
  EXPECT_FALSE(LayoutCellChecked(state, e, false));
  EXPECT_DOUBLE_EQ(state.cellWidth, 504);
  EXPECT_TRUE(state.cells.empty());
}

TEST(CellMask, LevelsFromTheBlock) {
  struct Case {
    DWORD pattern, shading, contrast, swap;
    int l1, l2;
  } cases[] = {{5, 1, 5, 0, 15, 18}, {0, 0, 4, 0, 10, 10}, {30, 1, 10, 0, 79, 94}, {30, 1, 10, 1, 94, 79},
               {10, 0, 10, 0, 25, 41}};
  for (const Case& c : cases) {
    SecurityPackageParams p = buildertest::TextBlock(u"A");
    p.wm.nDeviceContrast = c.pattern;
    p.wm.nShading = c.shading;
    p.wm.nContrast = c.contrast;
    p.wm.bNoOutline = c.swap;
    const Levels l = PatternSteps(p);
    EXPECT_EQ(LevelOf(l.background), c.l1) << c.pattern << " " << c.contrast;
    EXPECT_EQ(LevelOf(l.text), c.l2) << c.pattern << " " << c.contrast;
  }
  EXPECT_EQ(LevelOf(10), 25);  // single-precision 2.55: one less than the exact value
}

// The share of set bits of a region of the cell (rows from the top of memory).
double Density(const std::vector<uint8_t>& cell, int stride, int x0, int y0, int x1, int y1) {
  int set = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) set += buildertest::Bit(cell.data() + static_cast<size_t>(stride) * y, x);
  return all ? static_cast<double>(set) / all : 0;
}

TEST(CellMask, TextAndImageCellsAndSnapshots) {
  BuilderState state;
  SecurityPackageParams p = buildertest::TextBlock(u"COPY", 40);
  p.bOverprint = 1;
  p.wm.nDesign = 0;
  p.wm.nContrast = 9;
  ASSERT_TRUE(LayoutCellChecked(state, p, false));
  const int W = static_cast<int>(state.cellWidth), H = static_cast<int>(state.cellHeight);
  const int stride = static_cast<int>(buildertest::Stride(W));
  std::vector<uint8_t> cell(static_cast<size_t>(stride) * H, 0);
  p.pOutput = cell.data();
  p.cbOutput = static_cast<DWORD>(cell.size());
  ComposeCellMask(state, p);
  EXPECT_EQ(p.cbOutput, cell.size());
  // Background: about 1 - 15/256 white; the text, darker, in the middle.
  const double edge = Density(cell, stride, 0, 0, W, 40);
  EXPECT_NEAR(edge, 1 - 15.0 / 256, 0.02);
  const double middle = Density(cell, stride, W / 2 - 20, H / 2 - 20, W / 2 + 20, H / 2 + 20);
  EXPECT_LT(middle, edge);
  EXPECT_FALSE(buildertest::WriteBits("text-cell", cell.data(), W, H, static_cast<size_t>(stride), true).empty());

  // An image cell: 40 x 30 picture (clear bits) bottom-up in a 64-wide block.
  std::vector<uint8_t> image(8 * 30, 0xFF);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x / 10 + y / 10) % 2 == 0) image[8 * y + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
  SecurityPackageParams q = buildertest::TextBlock(u"", 40);
  q.bOverprint = 1;
  q.wm.bImage = 1;
  q.wm.nDesign = 1;
  q.wm.pImageBits = image.data();
  q.wm.cbImageBits = static_cast<DWORD>(image.size());
  q.wm.nImageWidth = 40;
  q.wm.nImageHeight = 30;
  q.wm.nContrast = 40;  // dark, so the snapshot shows the picture
  ASSERT_TRUE(LayoutCellChecked(state, q, false));
  std::vector<uint8_t> icell(buildertest::Stride(504) * 252, 0);
  q.pOutput = icell.data();
  q.cbOutput = static_cast<DWORD>(icell.size());
  ComposeCellMask(state, q);
  EXPECT_EQ(q.nStatus, 0u);
  EXPECT_FALSE(buildertest::WriteBits("image-cell", icell.data(), 504, 252, 64, true).empty());
  // The picture's squares are darker than the squares between them.
  const int ix = (504 - 40) / 2, iy = 252 - 1 - (252 - 30) / 2 - 29;  // memory row of the image's top
  const double dark = Density(icell, 64, ix + 1, iy + 21, ix + 9, iy + 29);    // picture square (0,0) at its bottom
  const double light = Density(icell, 64, ix + 11, iy + 21, ix + 19, iy + 29);
  EXPECT_LT(dark, light);

  // Swapped levels: the background takes the text's level and screen.
  SecurityPackageParams s = p;
  s.wm.bNoOutline = 1;
  state.glyphs.Release();
  ASSERT_TRUE(LayoutCellChecked(state, s, false));
  std::vector<uint8_t> swapped(cell.size(), 0);
  s.pOutput = swapped.data();
  s.cbOutput = static_cast<DWORD>(swapped.size());
  ComposeCellMask(state, s);
  EXPECT_NEAR(Density(swapped, stride, 0, 0, W, 40), 1 - LevelOf(PatternSteps(s).background) / 256.0, 0.02);

  // An image of no size: status 0xFFFF, the buffer as it was.
  SecurityPackageParams z = q;
  z.wm.nImageWidth = 0;
  std::vector<uint8_t> untouched(icell.size(), 0xA5);
  z.pOutput = untouched.data();
  z.cbOutput = static_cast<DWORD>(untouched.size());
  ComposeCellMask(state, z);
  EXPECT_EQ(z.nStatus, 0xFFFFu);
  EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t b) { return b == 0xA5; }));
}

TEST(CellMask, ImageRowsAreTurnedAndComplemented) {
  // A 20-pixel image: bytes 0 and 1 complemented, byte 2 XOR 0xF0, byte 3 kept;
  // composing at level 0 over a level-0 background shows the copy through the mask.
  BuilderState state;
  std::vector<uint8_t> image = {0x0F, 0xF0, 0x3C, 0x77, 0xFF, 0x00, 0xFF, 0x11};  // two rows, bottom-up
  SecurityPackageParams q = buildertest::TextBlock(u"", 40);
  q.bOverprint = 1;
  q.wm.bImage = 1;
  q.wm.nDesign = 0;
  q.wm.pImageBits = image.data();
  q.wm.cbImageBits = 8;
  q.wm.nImageWidth = 20;
  q.wm.nImageHeight = 2;
  q.wm.nDeviceContrast = 0;
  q.wm.nShading = 0;
  q.wm.nContrast = 100;  // d = 100: full ink under the picture
  ASSERT_TRUE(LayoutCellChecked(state, q, false));
  std::vector<uint8_t> cell(64 * 252, 0);
  q.pOutput = cell.data();
  q.cbOutput = static_cast<DWORD>(cell.size());
  ComposeCellMask(state, q);
  // The image's top row (its last stored row) comes first in memory: row 0 of the image
  // copy is ~{0xFF, 0x00} and 0xFF ^ 0xF0 = 0x0F: pixels 0-7 clear, 8-15 set, 16-19 clear.
  const int x0 = (504 - 20) / 2, y0 = 252 - 1 - ((252 - 2) / 2 + 1);
  int clear = 0;
  for (int x = 0; x < 20; ++x) {
    const bool picture = x >= 8 && x < 16;
    const bool bit = buildertest::Bit(cell.data() + 64 * y0, x0 + x);
    // A picture pixel at full ink is clear; the others show the light background.
    if (picture) {
      EXPECT_FALSE(bit) << x;
    }
    if (!picture && !bit) ++clear;
  }
  EXPECT_LT(clear, 12);  // at most a background dot among them
}

}  // namespace
