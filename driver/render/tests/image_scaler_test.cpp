// The image scaler: the box filter against the bins its steps define, the
// cut of the source rectangle, and large stretches reaching the feature sets
// and the PDL module shrunk, each in a bitmap of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "render/image_scaler.h"
#include "render/page_buffer.h"
#include "replay_test_support.h"

namespace {

using namespace zv::scaler;
using replaytest::Bytes;
using Lines = std::vector<std::string>;

constexpr BYTE kPad = 0xEE;  // padding bytes of a source: never read as pixels

struct Px {
  BYTE b, g, r;
  bool operator==(const Px& o) const { return b == o.b && g == o.g && r == o.r; }
};

// An image of w x h pixels made by pixel(x, y) (x across, y the stored row),
// padding bytes set to pad.
template <class F>
Bytes MakeImage(uint32_t w, uint32_t h, F pixel, BYTE pad = kPad) {
  const size_t stride = static_cast<size_t>(Stride24(w));
  Bytes b(stride * h, pad);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const Px p = pixel(x, y);
      BYTE* o = &b[y * stride + x * 3];
      o[0] = p.b;
      o[1] = p.g;
      o[2] = p.r;
    }
  return b;
}

Px At(const Bytes& img, uint32_t w, uint32_t x, uint32_t y) {
  const BYTE* p = &img[y * static_cast<size_t>(Stride24(w)) + x * 3];
  return Px{p[0], p[1], p[2]};
}

// The truncated mean of the listed source pixels.
Px MeanOf(const Bytes& img, uint32_t w, std::initializer_list<std::pair<uint32_t, uint32_t>> pts) {
  unsigned s[3] = {};
  for (auto [x, y] : pts) {
    const Px p = At(img, w, x, y);
    s[0] += p.b;
    s[1] += p.g;
    s[2] += p.r;
  }
  const unsigned n = static_cast<unsigned>(pts.size());
  return Px{static_cast<BYTE>(s[0] / n), static_cast<BYTE>(s[1] / n), static_cast<BYTE>(s[2] / n)};
}

Bytes Shrink(const Bytes& src, uint32_t ws, uint32_t hs, uint32_t wd, uint32_t hd, int* pResult = nullptr) {
  Bytes dst(static_cast<size_t>(Stride24(wd)) * hd, 0);
  const int r = ScaleDown24(SourceImage{src.data(), ws, hs}, DestImage{dst.data(), wd, hd}, 24);
  if (pResult) *pResult = r;
  return dst;
}

Px Distinct(uint32_t x, uint32_t y) {
  return Px{static_cast<BYTE>(10 * x + y), static_cast<BYTE>(100 + 7 * x), static_cast<BYTE>(200 - 9 * y)};
}

// ---- the Part's cases ---------------------------------------------------

TEST(ScaleDown24, FourByFourToTwoByTwoAveragesEachTwoByTwoBlock) {
  const Bytes src = MakeImage(4, 4, Distinct);
  int r = -2;
  const Bytes dst = Shrink(src, 4, 4, 2, 2, &r);
  ASSERT_EQ(r, 0);
  EXPECT_EQ(At(dst, 2, 0, 0), MeanOf(src, 4, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(At(dst, 2, 1, 0), MeanOf(src, 4, {{2, 0}, {3, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(At(dst, 2, 0, 1), MeanOf(src, 4, {{0, 2}, {1, 2}, {0, 3}, {1, 3}}));
  EXPECT_EQ(At(dst, 2, 1, 1), MeanOf(src, 4, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
}

TEST(ScaleDown24, ThreeByThreeToTwoByTwoCountsTheMiddleColumnAndRowInBoth) {
  const Bytes src = MakeImage(3, 3, Distinct);
  int r = -2;
  const Bytes dst = Shrink(src, 3, 3, 2, 2, &r);
  ASSERT_EQ(r, 0);
  EXPECT_EQ(At(dst, 2, 0, 0), MeanOf(src, 3, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(At(dst, 2, 1, 0), MeanOf(src, 3, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
  EXPECT_EQ(At(dst, 2, 0, 1), MeanOf(src, 3, {{0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  EXPECT_EQ(At(dst, 2, 1, 1), MeanOf(src, 3, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
}

// Rows padded by 1, 2 and 3 bytes on both sides: the source's padding is
// never read as a pixel, the destination's stays zero.
TEST(ScaleDown24, RowPaddingIsSkippedOnBothSides) {
  struct Case {
    uint32_t ws, hs, wd, hd;
  };
  const Case cases[] = {
      {5, 3, 1, 1},  // source rows 15 + 1, destination 3 + 1
      {6, 3, 2, 2},  // 18 + 2, 6 + 2
      {7, 3, 3, 2},  // 21 + 3, 9 + 3
      {7, 5, 5, 4},  // 21 + 3, 15 + 1
      {9, 4, 6, 3},  // 27 + 1, 18 + 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ws) + "x" + std::to_string(c.hs) + " to " + std::to_string(c.wd) + "x" +
                 std::to_string(c.hd));
    const Bytes src = MakeImage(c.ws, c.hs, [](uint32_t, uint32_t) { return Px{1, 2, 3}; });
    int r = -2;
    const Bytes dst = Shrink(src, c.ws, c.hs, c.wd, c.hd, &r);
    ASSERT_EQ(r, 0);
    const size_t stride = static_cast<size_t>(Stride24(c.wd));
    for (uint32_t y = 0; y < c.hd; ++y) {
      for (uint32_t x = 0; x < c.wd; ++x) EXPECT_EQ(At(dst, c.wd, x, y), (Px{1, 2, 3})) << x << "," << y;
      for (size_t i = c.wd * 3; i < stride; ++i) EXPECT_EQ(dst[y * stride + i], 0) << "padding of row " << y;
    }
  }
  // Columns told apart across a padded row: 6 x 4 to 2 x 2 takes blocks of
  // three columns and two rows.
  const Bytes src = MakeImage(6, 4, Distinct);
  const Bytes dst = Shrink(src, 6, 4, 2, 2);
  EXPECT_EQ(At(dst, 2, 1, 1), MeanOf(src, 6, {{3, 2}, {4, 2}, {5, 2}, {3, 3}, {4, 3}, {5, 3}}));
  EXPECT_EQ(At(dst, 2, 0, 1), MeanOf(src, 6, {{0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}}));
}

TEST(ScaleDown24, RefusesWhatItDoesNotShrink) {
  struct Case {
    const char* name;
    uint32_t ws, hs, wd, hd;
    int bpp;
  };
  const Case cases[] = {
      {"same width", 4, 4, 4, 2, 24}, {"same height", 4, 4, 2, 4, 24}, {"larger", 4, 4, 8, 8, 24},
      {"32 bits", 4, 4, 2, 2, 32},    {"8 bits", 4, 4, 2, 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes src = MakeImage(c.ws, c.hs, Distinct);
    Bytes dst(static_cast<size_t>(Stride24(c.wd)) * c.hd, 0x5A);
    EXPECT_EQ(ScaleDown24(SourceImage{src.data(), c.ws, c.hs}, DestImage{dst.data(), c.wd, c.hd}, c.bpp), -1);
    EXPECT_EQ(dst, Bytes(dst.size(), 0x5A));
  }
}

// A source of 17.3 million white pixels shrunk to one: the sums pass 32 bits.
TEST(ScaleDown24, LargeSumsDoNotWrap) {
  const uint32_t ws = 7200, hs = 2400;
  const Bytes src(static_cast<size_t>(Stride24(ws)) * hs, 0xFF);
  int r = -2;
  const Bytes dst = Shrink(src, ws, hs, 1, 1, &r);
  ASSERT_EQ(r, 0);
  EXPECT_EQ(At(dst, 1, 0, 0), (Px{255, 255, 255}));
}

// ---- random sizes against the bins of the Part, in floating point ------

// Each source column (row) covers [i x step, (i + 1) x step) of 7200 parts a
// destination pixel and counts in every destination pixel it meets; parts
// past the last destination pixel are dropped. A destination column that
// meets no source column takes its left neighbour's value, a row that meets
// no source row repeats the row above.
Bytes Reference(const Bytes& src, uint32_t ws, uint32_t hs, uint32_t wd, uint32_t hd) {
  const double ex = std::floor((double(wd) * 7200.0 + std::floor(ws / 2.0)) / ws);
  const double ey = std::floor((double(hd) * 7200.0 + std::floor(hs / 2.0)) / hs);
  auto meets = [](uint32_t i, double step, uint32_t d) {
    const double lo = std::floor(i * step / 7200.0);
    const double hi = std::max(lo, std::ceil((i + 1) * step / 7200.0) - 1.0);
    return d >= lo && d <= hi;
  };
  Bytes dst(static_cast<size_t>(Stride24(wd)) * hd, 0);
  const size_t strideD = static_cast<size_t>(Stride24(wd));
  for (uint32_t dy = 0; dy < hd; ++dy) {
    bool anyRow = false;
    for (uint32_t sy = 0; sy < hs; ++sy) anyRow = anyRow || meets(sy, ey, dy);
    if (!anyRow) {
      std::memcpy(&dst[dy * strideD], &dst[(dy - 1) * strideD], wd * 3);
      continue;
    }
    for (uint32_t dx = 0; dx < wd; ++dx) {
      double s[3] = {}, n = 0;
      for (uint32_t sy = 0; sy < hs; ++sy) {
        if (!meets(sy, ey, dy)) continue;
        for (uint32_t sx = 0; sx < ws; ++sx) {
          if (!meets(sx, ex, dx)) continue;
          const Px p = At(src, ws, sx, sy);
          s[0] += p.b;
          s[1] += p.g;
          s[2] += p.r;
          n += 1;
        }
      }
      BYTE* o = &dst[dy * strideD + dx * 3];
      if (n == 0) {
        std::memcpy(o, o - 3, 3);
        continue;
      }
      for (int c = 0; c < 3; ++c) o[c] = static_cast<BYTE>(std::floor(s[c] / n));
    }
  }
  return dst;
}

TEST(ScaleDown24, RandomSizesMatchTheBinsOfTheSteps) {
  std::mt19937 rng(20260);
  auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
  for (int i = 0; i < 340; ++i) {
    // Mostly small images, some wide ones; past 14400 pixels the rounded
    // steps can leave the last columns (rows) without a pixel, or carry
    // pixels past them.
    const bool wide = i % 10 == 0, huge = i >= 300;
    uint32_t ws = wide ? pick(200, 1500) : pick(2, 60);
    uint32_t hs = wide ? pick(2, 6) : pick(2, 60);
    uint32_t wd = pick(1, ws - 1), hd = pick(1, hs - 1);
    if (huge) {
      const bool across = i % 2 == 0;
      const uint32_t big = pick(14401, 26000), small = pick(2, 4);
      ws = across ? big : small;
      hs = across ? small : big;
      wd = across ? pick(2, 12) : pick(1, small - 1);
      hd = across ? pick(1, small - 1) : pick(2, 12);
    }
    SCOPED_TRACE(std::to_string(ws) + "x" + std::to_string(hs) + " to " + std::to_string(wd) + "x" +
                 std::to_string(hd));
    const Bytes src = MakeImage(ws, hs, [&](uint32_t, uint32_t) {
      return Px{static_cast<BYTE>(pick(0, 255)), static_cast<BYTE>(pick(0, 255)), static_cast<BYTE>(pick(0, 255))};
    });
    int r = -2;
    const Bytes got = Shrink(src, ws, hs, wd, hd, &r);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(got, Reference(src, ws, hs, wd, hd));
  }
}

// ---- the cut of the source rectangle -----------------------------------

TEST(CropStretchSource, CutsTheRectangleInTheBitmapsStorageOrder) {
  // 8 x 6 pixels; pixel (x, stored row y) is Distinct(x, y).
  const Bytes bits = MakeImage(8, 6, Distinct);
  auto crop = [&](LONG height, LONG l, LONG t, LONG w, LONG h, size_t cb = 0) {
    return CropStretchSource(CropInput{bits.data(), cb ? cb : bits.size(), 8, height, l, t, w, h});
  };
  // The whole bitmap at the origin (or from further up-left) is not cut.
  for (const CropResult& whole : {crop(6, 0, 0, 8, 6), crop(-6, 0, 0, 8, 6), crop(6, -2, -3, 10, 9)}) {
    EXPECT_TRUE(whole.bValid);
    EXPECT_FALSE(whole.bCut);
    EXPECT_EQ(whole.dwWidth, 8u);
    EXPECT_EQ(whole.dwHeight, 6u);
  }
  // Bottom-up: rectangle rows 1 to 3 (top-down) are stored rows 4, 3 and 2;
  // the part's first stored row is the rectangle's bottom row.
  const CropResult up = crop(6, 2, 1, 3, 3);
  ASSERT_TRUE(up.bCut);
  ASSERT_EQ(up.image.size(), Stride24(3) * 3);
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(At(up.image, 3, x, i), Distinct(2 + x, 2 + i)) << x << "," << i;
  // Top-down: the rows as they are stored, from the rectangle's top.
  const CropResult down = crop(-6, 2, 1, 3, 3);
  ASSERT_TRUE(down.bCut);
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(At(down.image, 3, x, i), Distinct(2 + x, 1 + i)) << x << "," << i;
  // Partly outside: only the part inside is read.
  const CropResult edge = crop(-6, 6, 4, 5, 5);
  ASSERT_TRUE(edge.bCut);
  EXPECT_EQ(edge.dwWidth, 2u);
  EXPECT_EQ(edge.dwHeight, 2u);
  EXPECT_EQ(At(edge.image, 2, 1, 1), Distinct(7, 5));
  // Nothing inside, or bits shorter than the bitmap: nothing to shrink.
  EXPECT_FALSE(crop(6, 8, 0, 4, 4).bValid);
  EXPECT_FALSE(crop(6, -5, 0, 5, 4).bValid);
  EXPECT_FALSE(crop(6, 0, 0, 4, 4, bits.size() - 1).bValid);
}

// ---- stretches of the replay -------------------------------------------

using replaytest::BitmapBits;
using replaytest::BitmapHeader;
using replaytest::Rl;
using replaytest::Stream;
using replaytest::StretchBlt;

// The replay's job with the library's main feature set (vector output)
// before the tests' "Draw" feature set, on a started page: stretches reach
// the tests' PDL module, which records the source each one brings.
class ScalerReplayTest : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    if (HasFatalFailure()) return;
    CopyModuleOnce(jobtest::kUiFeatureFile);
    Put("FeatureSet1", Record(jobtest::kUiFeatureFile, "CMainFeatureSet", kModuleFlagStandard));
    Put("FeatureSet2", Record(jobtest::kFsFile, "CTestDrawFS"));
    Put("PDL1", Record(jobtest::kPdlFile, "CTestPdl", jobtest::kPdlId));
    Put("Render1", Record(jobtest::kPdlFile, "CTestRender"));
    pd.GetPrinterSetup()->dwRasterFlags = 0;  // vector output: drawing goes to the PDL module
    job = MakeJob().release();
    ASSERT_TRUE(driver.RegisterJob(job));
    job->DevModeChanged();
    job->JobStartDoc(0);
    job->JobStartPage(1);
    log.clear();
  }
  // The "src=... srcrect=... dst=..." part of the Draw feature set's phase-1
  // stretches.
  Lines DrawSources() const {
    Lines out;
    for (const std::string& c : Calls("Draw.StretchBlt(1,")) {
      const size_t at = c.find("src=");
      const size_t end = c.find(" ht=");
      out.push_back(c.substr(at, end - at));
    }
    return out;
  }
  Lines PdlSources() const {
    Lines out;
    for (const std::string& c : Calls("PdlData.EmitStretchBlt(1,")) out.push_back(c.substr(25, c.size() - 26));
    return out;
  }
  // A w x h bitmap of the id in the given format, its bits made by
  // Distinct(x, stored row y) at 24 bits, or all 0x33 at other depths.
  Bytes Bitmap(LONG w, LONG h, DWORD format, int bpp, DWORD id = 41) {
    const size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
    Bytes bits(stride * static_cast<size_t>(h < 0 ? -h : h), 0x33);
    if (bpp == 24) bits = MakeImage(static_cast<uint32_t>(w), static_cast<uint32_t>(h < 0 ? -h : h), Distinct, 0);
    const Bytes colors = bpp <= 8 ? Bytes(size_t{4} << bpp, 0x10) : Bytes{};
    return Stream({BitmapHeader(id, w, h, format, 0, colors), BitmapBits(id, bits)});
  }
};

std::string Hex(const Bytes& b, size_t n) {
  std::string out;
  char cell[3];
  for (size_t i = 0; i < n && i < b.size(); ++i) {
    std::snprintf(cell, sizeof cell, "%02X", b[i]);
    out += cell;
  }
  return out;
}

TEST_F(ScalerReplayTest, StretchesReachTheFeatureSetsShrunkOrAsTheyWere) {
  struct Case {
    const char* name;
    LONG w, h;
    DWORD format;
    int bpp;
    RECTL src, dst;
    std::string expected;  // what Draw receives
  };
  const Case cases[] = {
      {"24 bits into a smaller destination", 8, 8, kBitmapFormat24Bpp, 24, Rl(0, 0, 8, 8), Rl(10, 10, 14, 12),
       "src=4x2@24 srcrect=0,0,4,2 dst=10,10,4,2"},
      {"a part of the bitmap", 8, 8, kBitmapFormat24Bpp, 24, Rl(2, 2, 6, 6), Rl(0, 0, 2, 2),
       "src=2x2@24 srcrect=0,0,2,2 dst=0,0,2,2"},
      {"a rectangle reaching past the bitmap", 8, 8, kBitmapFormat24Bpp, 24, Rl(4, 4, 12, 12), Rl(0, 0, 2, 2),
       "src=2x2@24 srcrect=0,0,2,2 dst=0,0,2,2"},
      {"the same width", 8, 8, kBitmapFormat24Bpp, 24, Rl(0, 0, 8, 8), Rl(0, 0, 8, 4),
       "src=8x8@24 srcrect=0,0,8,8 dst=0,0,8,4"},
      {"the same height", 8, 8, kBitmapFormat24Bpp, 24, Rl(0, 0, 8, 8), Rl(0, 0, 4, 8),
       "src=8x8@24 srcrect=0,0,8,8 dst=0,0,4,8"},
      {"8 bits", 8, 8, kBitmapFormat8Bpp, 8, Rl(0, 0, 8, 8), Rl(0, 0, 4, 4), "src=8x8@8 srcrect=0,0,8,8 dst=0,0,4,4"},
      {"32 bits", 8, 8, kBitmapFormat32Bpp, 32, Rl(0, 0, 8, 8), Rl(0, 0, 4, 4),
       "src=8x8@32 srcrect=0,0,8,8 dst=0,0,4,4"},
  };
  DWORD id = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Feed(Bitmap(c.w, c.h, c.format, c.bpp, ++id)));
    log.clear();
    ASSERT_TRUE(Feed(StretchBlt(c.dst, id, c.src, c.dst)));
    EXPECT_EQ(DrawSources(), Lines{c.expected});
  }
}

// The capture sends a bitmap once a page and later records use its id: the
// first stretch reaches the PDL module shrunk, the second one (the same
// bitmap, whole, into a larger destination) the bitmap as it was.
TEST_F(ScalerReplayTest, TheSameBitmapTwiceOnAPageReachesThePdlModuleOnceShrunkAndOnceWhole) {
  ASSERT_TRUE(Feed(Bitmap(4, 4, kBitmapFormat24Bpp, 24)));
  log.clear();
  ASSERT_TRUE(Feed(Stream({StretchBlt(Rl(0, 0, 2, 2), 41, Rl(0, 0, 4, 4), Rl(0, 0, 2, 2)),
                           StretchBlt(Rl(0, 0, 8, 8), 41, Rl(0, 0, 4, 4), Rl(0, 0, 8, 8))})));
  const Bytes whole = MakeImage(4, 4, Distinct, 0);
  Bytes shrunk = MakeImage(2, 2, [&](uint32_t x, uint32_t y) {
    return MeanOf(whole, 4, {{2 * x, 2 * y}, {2 * x + 1, 2 * y}, {2 * x, 2 * y + 1}, {2 * x + 1, 2 * y + 1}});
  }, 0);
  EXPECT_EQ(PdlSources(), (Lines{"src=2x2@24 srcrect=0,0,2,2 dst=2,2 bits=" + Hex(shrunk, 12),
                                 "src=4x4@24 srcrect=0,0,4,4 dst=8,8 bits=" + Hex(whole, 12)}));
  // The replayed bitmap itself is unchanged.
  CObjBitmap* pBitmap = job->FindBitmap(41);
  ASSERT_NE(pBitmap, nullptr);
  EXPECT_EQ(pBitmap->GetBitmapInfo()->biWidth, 4);
  EXPECT_EQ(std::memcmp(pBitmap->GetBits(), whole.data(), whole.size()), 0);
}

// Buffered for the page, the shrunk image is kept with the page's objects:
// every band replays it, and the end of the page frees it.
TEST_F(ScalerReplayTest, ABufferedStretchKeepsItsShrunkImageToTheEndOfThePage) {
  job->StartPageBuffer();
  job->SetOverrideSurface(job->GetPageSurface());
  ASSERT_NE(job->GetPageBuffer(), nullptr);
  ASSERT_TRUE(Feed(Bitmap(4, 4, kBitmapFormat24Bpp, 24)));
  const size_t pooled = job->DrawingObjects().PooledCount();
  ASSERT_TRUE(Feed(StretchBlt(Rl(0, 0, 2, 2), 41, Rl(0, 0, 4, 4), Rl(0, 0, 2, 2))));
  EXPECT_EQ(job->DrawingObjects().PooledCount(), pooled + 1);
  const Bytes whole = MakeImage(4, 4, Distinct, 0);
  const Bytes shrunk = Shrink(whole, 4, 4, 2, 2);
  for (int band = 0; band < 2; ++band) {
    SCOPED_TRACE(band);
    log.clear();
    job->ReplayPageBuffer(0, 511, 0, kPageRecordAllKinds);
    EXPECT_EQ(PdlSources(), (Lines{"src=2x2@24 srcrect=0,0,2,2 dst=2,2 bits=" + Hex(shrunk, 12)}));
  }
  job->JobEndPage(0);
  EXPECT_EQ(job->DrawingObjects().PooledCount(), 0u);
}

}  // namespace
