// The halftone screens and the background pattern engine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "background/halftone.h"
#include "background/opbackground.h"
#include "builder/package.h"
#include "builder_test_support.h"

namespace {

using namespace background;
using buildertest::Bit;
using buildertest::Stride;

TEST(HalftoneScreens, MatricesHaveTheirDotStructure) {
  struct Screen {
    const uint8_t* m;
    int side;
    int each;  // occurrences of each value, about
  } screens[] = {{ScreenMatrix112(), 112, 49}, {ScreenMatrix180(), 180, 127}};
  for (const Screen& s : screens) {
    std::vector<int> counts(256, 0);
    for (int i = 0; i < s.side * s.side; ++i) ++counts[s.m[i]];
    for (int v = 0; v < 256; ++v) EXPECT_NEAR(counts[v], s.each, s.each / 4 + 2) << s.side << " value " << v;
  }
  // Dot centres hold the lowest thresholds: (7, 0) and (0, 7) on the coarse
  // screen, (0, 0), (6, 0) and (3, 3) on the fine; the corners between four
  // dots the highest.
  EXPECT_LE(ScreenMatrix112()[7], 3);
  EXPECT_LE(ScreenMatrix112()[7 * 112 + 0], 3);
  EXPECT_LE(ScreenMatrix112()[7 * 112 + 14], 3);
  EXPECT_GT(ScreenMatrix112()[0], 200);
  EXPECT_GT(ScreenMatrix112()[7 * 112 + 7], 200);
  EXPECT_LE(ScreenMatrix180()[0], 8);
  EXPECT_LE(ScreenMatrix180()[6], 8);
  EXPECT_LE(ScreenMatrix180()[3 * 180 + 3], 8);
  EXPECT_GT(ScreenMatrix180()[3], 200);
}

// The facts given for the two tables: every value 0-255 present, 49 zeros
// in the coarse one and 128 in the fine one, the start of row 0 of each,
// and no repetition short of the full size (the thresholds differ from dot
// to dot).
TEST(HalftoneScreens, TablesHoldTheirGivenValues) {
  struct Screen {
    const uint8_t* m;
    int side;
    int zeros;
    std::vector<int> row0;
    int dotPitch;  // across and down
  } screens[] = {
      {ScreenMatrix112(), 112, 49, {253, 249, 221, 179, 68, 27, 11, 2, 3, 32, 74, 184}, 14},
      {ScreenMatrix180(), 180, 128, {1, 30, 210, 253, 224, 51, 8, 37, 203, 246, 217, 55}, 6},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.side);
    std::vector<int> counts(256, 0);
    for (int i = 0; i < s.side * s.side; ++i) ++counts[s.m[i]];
    EXPECT_EQ(counts[0], s.zeros);
    for (int v = 0; v < 256; ++v) EXPECT_GT(counts[v], 0) << "value " << v;
    EXPECT_EQ(std::vector<int>(s.m, s.m + 12), s.row0);
    // Shifted by any whole number of dots short of the table, it differs.
    for (int k = s.dotPitch; k < s.side; k += s.dotPitch) {
      if (s.side % k != 0) continue;
      bool sameAcross = true, sameDown = true;
      for (int y = 0; y < s.side && (sameAcross || sameDown); ++y)
        for (int x = 0; x < s.side; ++x) {
          sameAcross = sameAcross && s.m[y * s.side + x] == s.m[y * s.side + (x + k) % s.side];
          sameDown = sameDown && s.m[y * s.side + x] == s.m[((y + k) % s.side) * s.side + x];
        }
      EXPECT_FALSE(sameAcross) << "repeats every " << k << " across";
      EXPECT_FALSE(sameDown) << "repeats every " << k << " down";
    }
  }
}

TEST(HalftoneScreens, TileLevelsAndDensities) {
  // Level L sets about L/256 of the pixels on both screens.
  for (int screen = 0; screen < 2; ++screen) {
    const int side = screen ? 180 : 112;
    const uint8_t* m = screen ? ScreenMatrix180() : ScreenMatrix112();
    for (int level : {0, 8, 64, 128, 240, 255}) {
      ASSERT_EQ(SetupHalftone(HalftoneRequest{m, side, side, level}), 0);
      int set = 0;
      for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) set += HalftoneTileBit(r, c) ? 1 : 0;
      const double want = level == 255 ? 1.0 : level / 256.0;
      EXPECT_NEAR(set / static_cast<double>(side * side), want, 0.02) << side << " level " << level;
    }
  }
  // A threshold of 0 is off for levels 1 to 7 and on from 8.
  uint8_t zero[4] = {0, 0, 0, 0};
  SetupHalftone(HalftoneRequest{zero, 2, 2, 7});
  EXPECT_FALSE(HalftoneTileBit(0, 0));
  SetupHalftone(HalftoneRequest{zero, 2, 2, 8});
  EXPECT_TRUE(HalftoneTileBit(0, 0));
  ReleaseHalftone();
  uint8_t dest[4] = {1, 2, 3, 4};
  EXPECT_EQ(ApplyHalftone(HalftoneTarget{8, 1, nullptr, dest}), -1);
  EXPECT_EQ(dest[0], 1);
}

// Every tile pixel follows its threshold (1 to the level, 0 counting as 8),
// and a screen row from any phase and of any width is the tile row read
// from that column on, wrapping at the screen's width, with nothing set
// past the row's width.
TEST(HalftoneScreens, RowsFollowTheTileFromAnyPhase) {
  uint8_t small[5 * 3];
  for (int i = 0; i < 15; ++i) small[i] = static_cast<uint8_t>(i * 37 % 256);
  small[4] = 0;
  struct Screen {
    const uint8_t* m;
    int w, h;
  } screens[] = {{ScreenMatrix112(), 112, 112}, {ScreenMatrix180(), 180, 180}, {small, 5, 3}};
  for (const Screen& sc : screens) {
    for (int level : {1, 8, 100, 255}) {
      ASSERT_EQ(SetupHalftone(HalftoneRequest{sc.m, sc.w, sc.h, level}), 0);
      for (int r = 0; r < sc.h; ++r)
        for (int c = 0; c < sc.w; ++c) {
          const int t = sc.m[r * sc.w + c] == 0 ? 8 : sc.m[r * sc.w + c];
          ASSERT_EQ(HalftoneTileBit(r, c), t >= 1 && t <= level) << sc.w << " level " << level << " " << r << "," << c;
        }
      // The screen of the tile's width, and one narrower than the tile.
      for (int screenWidth : {sc.w, sc.w - 1}) {
        CHalftoneScreen screen(static_cast<uint32_t>(screenWidth), static_cast<uint32_t>(sc.h));
        for (int phase : {0, 1, 31, 32, 33, screenWidth - 1}) {
          for (int width : {1, 31, 32, 33, 100, 257}) {
            for (int row : {0, sc.h - 1}) {
              screen.SetPhase(phase, row);
              std::vector<uint32_t> words(static_cast<size_t>((width + 31) / 32) + 1, 0xA5A5A5A5u);
              screen.FillRow(width, words.data());
              for (int x = 0; x < static_cast<int>(words.size() - 1) * 32; ++x) {
                const bool got = (words[static_cast<size_t>(x / 32)] >> (31 - x % 32)) & 1u;
                const int phaseCol = ((phase % screenWidth) + screenWidth) % screenWidth;
                const bool want = x < width && HalftoneTileBit(row, (phaseCol + x) % screenWidth);
                ASSERT_EQ(got, want) << sc.w << " screen " << screenWidth << " level " << level << " phase " << phase
                                     << " width " << width << " row " << row << " x " << x;
              }
              EXPECT_EQ(words.back(), 0xA5A5A5A5u);  // nothing written past the row
            }
          }
        }
      }
    }
  }
  ReleaseHalftone();
}

// Each screen's tile of every level follows its thresholds however often
// and in whatever order the levels come.
TEST(HalftoneScreens, TilesOfEveryLevelComeBackTheSame) {
  for (int screen = 0; screen < 2; ++screen) {
    const int side = screen ? 180 : 112;
    const uint8_t* m = screen ? ScreenMatrix180() : ScreenMatrix112();
    for (int pass = 0; pass < 3; ++pass) {
      for (int i = 0; i < 256; ++i) {
        const int level = pass == 1 ? 255 - i : pass == 2 ? (i * 7) % 256 : i;
        ASSERT_EQ(SetupHalftone(HalftoneRequest{m, side, side, level}), 0);
        for (int r = 0; r < side; ++r)
          for (int c = 0; c < side; ++c) {
            const int t = m[r * side + c] == 0 ? 8 : m[r * side + c];
            ASSERT_EQ(HalftoneTileBit(r, c), t <= level) << side << " level " << level << " " << r << "," << c;
          }
      }
    }
  }
  ReleaseHalftone();
}

TEST(HalftoneScreens, ApplyAnchorsAtThePictureCorner) {
  ASSERT_EQ(SetupHalftone(HalftoneRequest{ScreenMatrix112(), 112, 112, 128}), 0);
  // 200 wide: columns 112 ... 199 repeat columns 0 ... 87. Height 100: row 0 takes tile row 12.
  const int w = 200, h = 100;
  std::vector<uint8_t> d(Stride(w) * h);
  ASSERT_EQ(ApplyHalftone(HalftoneTarget{w, h, nullptr, d.data()}), 0);
  for (int x = 0; x < 88; ++x) EXPECT_EQ(Bit(d.data(), 112 + x), Bit(d.data(), x));
  for (int x = 0; x < 112; ++x) {
    EXPECT_EQ(Bit(d.data(), x), HalftoneTileBit(12, x));
    EXPECT_EQ(Bit(d.data() + Stride(w) * (h - 1), x), HalftoneTileBit(111, x));
  }
  ReleaseHalftone();
}

TEST(HalftoneScreens, HalftoneBitmapOfLevelsAndScreens) {
  const int w = 40, h = 10;
  std::vector<uint8_t> mask(Stride(w) * h, 0xFF), d(mask.size(), 0x5A);
  auto pixels = [&](bool want) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(Bit(d.data() + Stride(w) * y, x), want) << x << "," << y;
  };
  EXPECT_EQ(HalftoneBitmap(0, -4, w, h, static_cast<uint32_t>(d.size()), mask.data(), d.data()), 0);
  pixels(true);  // level 0: the mask itself
  EXPECT_EQ(HalftoneBitmap(1, 999, w, h, static_cast<uint32_t>(d.size()), mask.data(), d.data()), 0);
  pixels(false);  // level 255: all clear
  std::fill(d.begin(), d.end(), 0x5A);
  EXPECT_EQ(HalftoneBitmap(3, 10, w, h, static_cast<uint32_t>(d.size()), mask.data(), d.data()), kStatusBadScreen);
  for (uint8_t b : d) EXPECT_EQ(b, 0x5A);
  EXPECT_FALSE(HalftoneTileReady());
}

std::vector<uint8_t> Page(int w, int h, uint8_t fill = 0) { return std::vector<uint8_t>(Stride(w) * h, fill); }

// The page pixel at (x, y), y counted from the page's bottom (memory rows
// run from the largest y down).
bool PagePixel(const std::vector<uint8_t>& page, int w, int h, int x, int y) {
  return Bit(page.data() + Stride(w) * static_cast<size_t>(h - 1 - y), x);
}

TEST(BackgroundEngine, TargetsFillsAndStatuses) {
  COpbackground engine;
  std::vector<uint8_t> page = Page(64, 8);
  const PixelRect bad{0, 0, -1, 5};
  EXPECT_EQ(engine.SetTarget(page.data(), &bad), kStatusBadRect);
  EXPECT_EQ(engine.SetTarget(page.data(), nullptr), kStatusBadRect);
  const PixelRect good{0, 0, 63, 7};
  EXPECT_EQ(engine.SetTarget(nullptr, &good), kStatusNoBuffer);
  ASSERT_EQ(engine.SetTarget(page.data(), &good), 0);
  EXPECT_EQ(engine.FillHalftone(-5, 0), 0);
  for (uint8_t b : page) EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(engine.FillHalftone(300, 1), 0);
  for (uint8_t b : page) EXPECT_EQ(b, 0x00);
  std::fill(page.begin(), page.end(), 0x33);
  EXPECT_EQ(engine.FillHalftone(10, 2), kStatusBadScreen);
  for (uint8_t b : page) EXPECT_EQ(b, 0x33);
  ReleaseHalftone();
}

// A solid mask w x h.
std::vector<uint8_t> Solid(int w, int h) {
  std::vector<uint8_t> m(Stride(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m[Stride(w) * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return m;
}

TEST(BackgroundEngine, MasksLandWhereTheyArePlaced) {
  const int W = 96, H = 40;
  struct Case {
    int x, y;
    int firstColumn;  // of the page that shows the mask
    int lastColumn;
  } cases[] = {{5, 3, 5, 34}, {-3, 3, 0, 26}, {80, 3, 80, 95}, {-40, 3, -1, -1}};
  for (const Case& c : cases) {
    COpbackground engine;
    std::vector<uint8_t> page = Page(W, H);
    const PixelRect rect{0, 0, W - 1, H - 1};
    ASSERT_EQ(engine.SetTarget(page.data(), &rect), 0);
    // Level 0 halftone: the mask's pixels all come out set on a clear page.
    const std::vector<uint8_t> mask = Solid(30, 10);
    MaskRecord m;
    m.bits = mask.data();
    m.width = 30;
    m.height = 10;
    m.positions.push_back(MaskPosition{c.x, c.y});
    EXPECT_EQ(engine.ComposeMasks({m}, 0, 1), 0);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const bool inside = c.firstColumn >= 0 && x >= c.firstColumn && x <= c.lastColumn && y >= c.y && y < c.y + 10;
        ASSERT_EQ(PagePixel(page, W, H, x, y), inside) << c.x << " at " << x << "," << y;
      }
    }
  }
  ReleaseHalftone();
}

TEST(BackgroundEngine, HalftoneIsAnchoredAtTheMask) {
  const int W = 256, H = 64;
  COpbackground engine;
  std::vector<uint8_t> page = Page(W, H);
  const PixelRect rect{0, 0, W - 1, H - 1};
  ASSERT_EQ(engine.SetTarget(page.data(), &rect), 0);
  const std::vector<uint8_t> mask = Solid(40, 20);
  MaskRecord m;
  m.bits = mask.data();
  m.width = 40;
  m.height = 20;
  m.positions = {{3, 2}, {131, 37}};
  EXPECT_EQ(engine.ComposeMasks({m}, 128, 0), 0);
  int set = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      EXPECT_EQ(PagePixel(page, W, H, 3 + x, 2 + y), PagePixel(page, W, H, 131 + x, 37 + y));
      set += PagePixel(page, W, H, 3 + x, 2 + y);
    }
  }
  EXPECT_GT(set, 300);
  EXPECT_LT(set, 500);
  // A mask without bits, and one without positions, change nothing.
  const std::vector<uint8_t> before = page;
  MaskRecord none;
  none.width = 10;
  none.height = 10;
  none.positions = {{0, 0}};
  MaskRecord nowhere = m;
  nowhere.positions.clear();
  EXPECT_EQ(engine.ComposeMasks({none, nowhere}, 0, 0), 0);
  EXPECT_EQ(page, before);
  ReleaseHalftone();
}

TEST(BackgroundEngine, TileImageRepeatsFromTheBottomAndFinishComplements) {
  const int W = 70, H = 23;  // not a multiple of the period
  std::vector<uint8_t> page = Page(W, H, 0xFF);
  ASSERT_EQ(CreateBackground(page.data(), PixelRect{0, 0, W - 1, H - 1}), 0);
  // A 10 x 10 image with its single pixel at (2, 3) counted from the smallest x and y.
  std::vector<uint8_t> image(Stride(10) * 10, 0);
  image[Stride(10) * (9 - 3) + 0] = 0x20;
  ImageTileRecord t;
  t.bits = image.data();
  t.width = 10;
  t.height = 10;
  EXPECT_EQ(TileBackground(t), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(PagePixel(page, W, H, x, y), !((x % 10) == 2 && (y % 10) == 3)) << x << "," << y;
  EXPECT_EQ(TileBackground(ImageTileRecord{}), 0);
  EXPECT_EQ(FinishBackground(), 0);
  EXPECT_FALSE(BackgroundActive());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(PagePixel(page, W, H, x, y), (x % 10) == 2 && (y % 10) == 3);
}

}  // namespace
