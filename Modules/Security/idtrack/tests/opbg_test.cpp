// The background and halftone engine the embedder carries: its seven entry
// functions against a pixel model of each operation, and against the same
// engine driven through the background library's own functions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "background/halftone.h"
#include "background/opbackground.h"
#include "idtrack/opbg.h"

namespace {

using namespace idtrack;

constexpr int32_t kNoBits = static_cast<int32_t>(0xFFFF0001u);
constexpr int32_t kBadRect = static_cast<int32_t>(0xFFFF0002u);
constexpr int32_t kBadScreen = static_cast<int32_t>(0xFFFF0003u);

int64_t RowBytes(int64_t width) { return (width + 31) / 32 * 4; }

// A 1-bit picture, rows bottom-up as the engine stores them; (x, y) counts
// from the top-left corner.
struct Picture {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> bytes;
  Picture(int width, int height, uint8_t fill = 0)
      : w(width), h(height), bytes(static_cast<size_t>(RowBytes(width) * height), fill) {}
  size_t Index(int x, int y) const { return static_cast<size_t>(RowBytes(w) * (h - 1 - y) + x / 8); }
  bool Get(int x, int y) const { return (bytes[Index(x, y)] & (0x80 >> (x % 8))) != 0; }
  void Set(int x, int y, bool on) {
    uint8_t& b = bytes[Index(x, y)];
    b = static_cast<uint8_t>(on ? (b | (0x80 >> (x % 8))) : (b & ~(0x80 >> (x % 8))));
  }
};

// Some fixed scatter of bits.
void Scatter(Picture& p, unsigned seed) {
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.Set(x, y, ((x * 7 + y * 13 + seed) * 2654435761u >> 13) % 3 == 0);
}

int Effective(int t) { return t == 0 ? 8 : t; }

const uint8_t* Table(int screen) {
  return screen == 0 ? background::ScreenMatrix112() : background::ScreenMatrix180();
}
int Side(int screen) { return screen == 0 ? 112 : 180; }

// The fill's value of pixel (x, y) of a w x h box after the inversion: 1
// where the threshold exceeds the level. Memory row k takes table row
// (k - h) mod H.
bool FillBit(int screen, int level, int h, int x, int y) {
  const int side = Side(screen);
  const int k = h - 1 - y;
  const int row = ((k - h) % side + side) % side;
  const int t = Effective(Table(screen)[row * side + x % side]);
  return !(t >= 1 && t <= level);
}

// Starts every test without an engine.
class Opbg : public ::testing::Test {
 protected:
  void SetUp() override { OpbgFinish(); }
  void TearDown() override { OpbgFinish(); }
};

TEST_F(Opbg, EveryOperationNeedsASuccessfulInit) {
  Picture target(64, 8, 0x5A);
  const std::vector<uint8_t> before = target.bytes;
  Picture pattern(8, 8, 0xFF);
  const std::vector<PatternItem> items{{pattern.bytes.data(), 8, 8, {{0, 0}}}};
  const TileSpec tile{pattern.bytes.data(), 8, 8, 2, 2};
  const OpbgRect good{0, 0, 63, 7};
  const OpbgRect empty{10, 0, 9, 7};
  struct Case {
    const char* what;
    uint8_t* bits;
    const OpbgRect* rect;
    int32_t init;  // 1 = no init at all
  } cases[] = {
      {"no init", nullptr, nullptr, 1},
      {"bits missing", nullptr, &good, kNoBits},
      {"rectangle missing", target.bytes.data(), nullptr, kBadRect},
      {"rectangle empty", target.bytes.data(), &empty, kBadRect},
      {"rectangle empty and bits missing", nullptr, &empty, kBadRect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t want = c.init == 1 ? kNoBits : c.init;
    if (c.init != 1) {
      EXPECT_EQ(OpbgInit(c.bits, c.rect), c.init);
    }
    EXPECT_EQ(OpbgFillHalftone(100, 0), want);
    EXPECT_EQ(OpbgDrawHalftonedPatterns(items, 100, 1), want);
    EXPECT_EQ(OpbgDrawPatterns(items), want);
    EXPECT_EQ(OpbgTilePattern(tile), want);
    EXPECT_EQ(OpbgTilePattern(TileSpec{}), want);
    EXPECT_EQ(OpbgFinish(), want);
    EXPECT_EQ(target.bytes, before);
    // Finish released the engine: the next call finds none.
    EXPECT_EQ(OpbgFillHalftone(0, 0), kNoBits);
  }
  // A good set-up after a failed one works, and a second one replaces the target.
  Picture other(64, 8, 0x00);
  EXPECT_EQ(OpbgInit(nullptr, &good), kNoBits);
  EXPECT_EQ(OpbgInit(target.bytes.data(), &good), 0);
  EXPECT_EQ(OpbgInit(other.bytes.data(), &good), 0);
  EXPECT_EQ(OpbgFillHalftone(0, 0), 0);
  EXPECT_EQ(target.bytes, before);
  EXPECT_EQ(other.bytes, std::vector<uint8_t>(other.bytes.size(), 0xFF));
  // A rectangle whose width does not fit 32 bits is refused.
  const OpbgRect huge{INT32_MIN, 0, INT32_MAX, 7};
  EXPECT_EQ(OpbgInit(target.bytes.data(), &huge), kBadRect);
  EXPECT_EQ(OpbgFillHalftone(0, 0), kBadRect);
}

TEST_F(Opbg, FillHalftoneLevelsAndScreens) {
  struct Case {
    int level;
    int screen;
  } cases[] = {{-3, 0}, {0, 0}, {7, 0}, {8, 0}, {128, 0}, {255, 0}, {300, 1}, {0, 1}, {8, 1}, {77, 1}, {255, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " screen " << c.screen);
    Picture target(200, 130, 0x33);
    const OpbgRect rect{0, 0, 199, 129};
    ASSERT_EQ(OpbgInit(target.bytes.data(), &rect), 0);
    ASSERT_EQ(OpbgFillHalftone(c.level, c.screen), 0);
    const int level = c.level < 0 ? 0 : (c.level > 255 ? 255 : c.level);
    int wrong = 0;
    for (int y = 0; y < target.h; ++y)
      for (int x = 0; x < target.w; ++x) wrong += target.Get(x, y) != FillBit(c.screen, level, target.h, x, y);
    EXPECT_EQ(wrong, 0);
    if (level == 0) {
      EXPECT_EQ(target.bytes, std::vector<uint8_t>(target.bytes.size(), 0xFF));
    }
    if (level == 255) {
      for (int y = 0; y < target.h; ++y)
        for (int x = 0; x < target.w; ++x) ASSERT_FALSE(target.Get(x, y));
    }
    EXPECT_EQ(OpbgFinish(), 0);
  }
  // A stored 0 counts as 8: on (threshold above the level) at 7, off at 8.
  const uint8_t* t = background::ScreenMatrix112();
  int zero = 0;
  while (t[zero] != 0) ++zero;
  const int zx = zero % 112;
  const int zrow = zero / 112;
  for (int level : {7, 8}) {
    Picture target(128, 112);
    const OpbgRect rect{0, 0, 127, 111};
    ASSERT_EQ(OpbgInit(target.bytes.data(), &rect), 0);
    ASSERT_EQ(OpbgFillHalftone(level, 0), 0);
    // With 112 rows, memory row k takes table row k.
    EXPECT_EQ(target.Get(zx, 111 - zrow), level == 7);
    OpbgFinish();
  }
  // Screen 2 leaves the target as it was.
  Picture target(64, 4, 0x5A);
  const OpbgRect rect{0, 0, 63, 3};
  ASSERT_EQ(OpbgInit(target.bytes.data(), &rect), 0);
  EXPECT_EQ(OpbgFillHalftone(10, 2), kBadScreen);
  EXPECT_EQ(target.bytes, std::vector<uint8_t>(target.bytes.size(), 0x5A));
  EXPECT_EQ(OpbgFinish(), 0);
}

// The pixel model of a placement of a w x h pattern at (px, py).
template <typename F>
void ModelPlacement(Picture& target, int px, int py, int w, int h, F pixel) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int x = px + i;
      const int y = py + j;
      if (x < 0 || y < 0 || x >= target.w || y >= target.h) continue;
      pixel(x, y, i, j);
    }
}

struct Placements {
  const char* what;
  std::vector<PatternPosition> positions;
};

const Placements kPlacements[] = {
    {"aligned", {{8, 3}}},
    {"x = -5", {{-5, 2}}},
    {"shifted, three with one shift", {{3, 0}, {19, 9}, {43, 4}}},
    {"mixed shifts and repeats", {{5, 1}, {6, 1}, {5, 12}, {-3, 0}, {13, 7}, {6, 14}}},
    {"outside", {{64, 0}, {-20, 0}, {0, 20}, {0, -11}, {1000, 1000}}},
    {"top and bottom cut", {{10, -4}, {30, 16}}},
    {"right edge cut", {{58, 5}}},
};

TEST_F(Opbg, DrawPatternsOrsThePatternAtEachPosition) {
  Picture pattern(19, 11);
  Scatter(pattern, 5);
  for (const Placements& c : kPlacements) {
    SCOPED_TRACE(c.what);
    Picture target(64, 20);
    Scatter(target, 9);
    Picture model = target;
    const OpbgRect rect{0, 0, 63, 19};
    ASSERT_EQ(OpbgInit(target.bytes.data(), &rect), 0);
    const std::vector<uint8_t> patternBefore = pattern.bytes;
    EXPECT_EQ(OpbgDrawPatterns({{pattern.bytes.data(), pattern.w, pattern.h, c.positions}}), 0);
    EXPECT_EQ(pattern.bytes, patternBefore);
    for (const PatternPosition& p : c.positions)
      ModelPlacement(model, p.x, p.y, pattern.w, pattern.h, [&](int x, int y, int i, int j) {
        if (pattern.Get(i, j)) model.Set(x, y, true);
      });
    EXPECT_EQ(target.bytes, model.bytes);
    // The same positions one item each (no shifted copy kept between them).
    Picture single(64, 20);
    Scatter(single, 9);
    ASSERT_EQ(OpbgInit(single.bytes.data(), &rect), 0);
    std::vector<PatternItem> items;
    for (const PatternPosition& p : c.positions) items.push_back({pattern.bytes.data(), pattern.w, pattern.h, {p}});
    EXPECT_EQ(OpbgDrawPatterns(items), 0);
    EXPECT_EQ(single.bytes, model.bytes);
    OpbgFinish();
  }
}

TEST_F(Opbg, DrawHalftonedPatternsReplaceUnderThePattern) {
  Picture pattern(21, 9);
  Scatter(pattern, 2);
  for (int screen : {0, 1, 2}) {
    for (int level : {0, 8, 90, 255}) {
      for (const Placements& c : kPlacements) {
        SCOPED_TRACE(testing::Message() << c.what << " screen " << screen << " level " << level);
        Picture target(64, 20);
        Scatter(target, 4);
        Picture model = target;
        const OpbgRect rect{0, 0, 63, 19};
        ASSERT_EQ(OpbgInit(target.bytes.data(), &rect), 0);
        EXPECT_EQ(OpbgDrawHalftonedPatterns({{pattern.bytes.data(), pattern.w, pattern.h, c.positions}}, level, screen),
                  0);
        const int s = screen == 0 ? 0 : 1;
        for (const PatternPosition& p : c.positions)
          ModelPlacement(model, p.x, p.y, pattern.w, pattern.h, [&](int x, int y, int i, int j) {
            if (pattern.Get(i, j)) model.Set(x, y, FillBit(s, level, pattern.h, i, j));
          });
        EXPECT_EQ(target.bytes, model.bytes);
        OpbgFinish();
      }
    }
  }
}

TEST_F(Opbg, TilePatternClearsUnderEveryPeriod) {
  Picture pattern(7, 5);
  Scatter(pattern, 3);
  struct Case {
    int width;
    int height;
    int gapX;
    int gapY;
  } cases[] = {{96, 40, 3, 3}, {96, 43, 3, 3}, {70, 37, 0, 0}, {64, 9, 12, 5}, {64, 3, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " gaps " << c.gapX << ", " << c.gapY);
    Picture target(c.width, c.height, 0xFF);
    Scatter(target, 1);
    Picture model = target;
    const OpbgRect rect{0, 0, c.width - 1, c.height - 1};
    ASSERT_EQ(OpbgInit(target.bytes.data(), &rect), 0);
    EXPECT_EQ(OpbgTilePattern({pattern.bytes.data(), pattern.w, pattern.h, c.gapX, c.gapY}), 0);
    const int P = pattern.w + c.gapX;
    const int Q = pattern.h + c.gapY;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int i = x % P;
        const int j = y % Q;
        if (i < pattern.w && j < pattern.h && pattern.Get(i, j)) model.Set(x, y, false);
      }
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) ASSERT_EQ(target.Get(x, y), model.Get(x, y)) << x << ", " << y;
    // A spec without bits does nothing.
    const std::vector<uint8_t> after = target.bytes;
    EXPECT_EQ(OpbgTilePattern(TileSpec{nullptr, 7, 5, 1, 1}), 0);
    EXPECT_EQ(target.bytes, after);
    OpbgFinish();
  }
}

// A target rectangle away from the origin is tiled over its own rows and
// columns (the strip has the target's row bytes).
TEST_F(Opbg, TilePatternOnARectangleAwayFromTheOrigin) {
  Picture pattern(7, 5);
  Scatter(pattern, 3);
  Picture target(32, 16, 0xFF);
  Picture model = target;
  const OpbgRect rect{64, 5, 95, 20};
  ASSERT_EQ(OpbgInit(target.bytes.data(), &rect), 0);
  EXPECT_EQ(OpbgTilePattern({pattern.bytes.data(), pattern.w, pattern.h, 2, 1}), 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      if (x % 9 < 7 && y % 6 < 5 && pattern.Get(x % 9, y % 6)) model.Set(x, y, false);
  EXPECT_EQ(target.bytes, model.bytes);
  EXPECT_EQ(OpbgFinish(), 0);
}

TEST_F(Opbg, FinishInvertsTheTarget) {
  Picture target(64, 3);
  Scatter(target, 8);
  std::vector<uint8_t> want = target.bytes;
  for (uint8_t& b : want) b = static_cast<uint8_t>(~b);
  const OpbgRect rect{0, 0, 63, 2};
  ASSERT_EQ(OpbgInit(target.bytes.data(), &rect), 0);
  EXPECT_EQ(OpbgFinish(), 0);
  EXPECT_EQ(target.bytes, want);
  EXPECT_EQ(OpbgFinish(), kNoBits);
  EXPECT_EQ(target.bytes, want);
}

TEST_F(Opbg, MakeHalftoneBitmap) {
  Picture mask(45, 30);
  Scatter(mask, 6);
  for (int screen : {0, 1, 2}) {
    for (int level : {0, 8, 130, 255}) {
      SCOPED_TRACE(testing::Message() << "screen " << screen << " level " << level);
      Picture out(45, 30, 0x5A);
      const uint32_t n = static_cast<uint32_t>(out.bytes.size());
      const int32_t status = OpbgMakeHalftoneBitmap(screen, level, out.w, out.h, n, mask.bytes.data(), out.bytes.data());
      if (screen == 2) {
        EXPECT_EQ(status, kBadScreen);
        EXPECT_EQ(out.bytes, std::vector<uint8_t>(out.bytes.size(), 0x5A));
        continue;
      }
      EXPECT_EQ(status, 0);
      for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
          ASSERT_EQ(out.Get(x, y), mask.Get(x, y) && FillBit(screen, level, out.h, x, y)) << x << ", " << y;
      // Only the first byte count bytes are inverted.
      Picture part(45, 30, 0x5A);
      EXPECT_EQ(OpbgMakeHalftoneBitmap(screen, level, part.w, part.h, 8, nullptr, part.bytes.data()), 0);
      // Row bytes are 8: the bottom row (y = 29) is inverted, the one above not.
      for (int x = 0; x < part.w; ++x) {
        ASSERT_EQ(part.Get(x, 29), FillBit(screen, level, part.h, x, 29)) << x;
        ASSERT_EQ(part.Get(x, 28), !FillBit(screen, level, part.h, x, 28)) << x;
      }
    }
  }
}

// The same sequence through the embedder's functions and through the
// background library's gives the same picture and the same answers.
TEST_F(Opbg, SameResultsAsTheLibraryFunctions) {
  Picture pattern(17, 13);
  Scatter(pattern, 11);
  Picture glyph(9, 6);
  Scatter(glyph, 12);
  const std::vector<PatternItem> items{{pattern.bytes.data(), pattern.w, pattern.h, {{-5, 3}, {20, 7}, {36, 60}}},
                                       {nullptr, 5, 5, {{0, 0}}},
                                       {glyph.bytes.data(), glyph.w, glyph.h, {{61, -2}, {90, 44}, {3, 3}, {11, 3}}}};
  const TileSpec tile{glyph.bytes.data(), glyph.w, glyph.h, 4, 3};
  for (int screen : {0, 1, 2}) {
    SCOPED_TRACE(screen);
    const OpbgRect rect{0, 0, 95, 69};
    Picture a(96, 70, 0x11);
    Picture b = a;
    std::vector<int32_t> ra, rb;
    ra.push_back(OpbgInit(a.bytes.data(), &rect));
    ra.push_back(OpbgFillHalftone(60, screen));
    ra.push_back(OpbgDrawHalftonedPatterns(items, 170, screen));
    ra.push_back(OpbgTilePattern(tile));
    ra.push_back(OpbgFinish());
    rb.push_back(background::CreateBackground(b.bytes.data(), rect));
    rb.push_back(background::FillBackground(60, screen));
    rb.push_back(background::ComposeBackground(items, 170, screen));
    rb.push_back(background::TileBackground(tile));
    rb.push_back(background::FinishBackground());
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(a.bytes, b.bytes);
  }
  Picture ha(33, 17), hb(33, 17);
  const uint32_t n = static_cast<uint32_t>(ha.bytes.size());
  EXPECT_EQ(OpbgMakeHalftoneBitmap(1, 99, 33, 17, n, nullptr, ha.bytes.data()),
            background::HalftoneBitmap(1, 99, 33, 17, n, nullptr, hb.bytes.data()));
  EXPECT_EQ(ha.bytes, hb.bytes);
}

TEST(OpbgTables, EveryValueOnBothScreens) {
  for (int screen : {0, 1}) {
    const int side = Side(screen);
    std::vector<int> counts(256, 0);
    for (int i = 0; i < side * side; ++i) ++counts[Table(screen)[i]];
    for (int v = 0; v < 256; ++v) EXPECT_GT(counts[v], 0) << side << " value " << v;
    if (screen == 0) {
      EXPECT_EQ(counts[0], 49);
    }
  }
}

}  // namespace
