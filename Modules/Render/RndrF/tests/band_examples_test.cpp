// The band renderer's worked cases: refusals, palette sources on grey and
// colour bands, partly visible rectangles, enlarged hatch patterns, mixes,
// path fills and stretches.
#include <gtest/gtest.h>

#include "platform/settings.h"
#include "render_scene_support.h"
#include "rndrf/rndr.h"

namespace {

using namespace rtest;

// The Windows SRCCOPY and PATCOPY codes. The first needs a source and the second a brush, which
// the test of missing operands relies on.
constexpr DWORD kSrcCopy = 0x00CC0020;
constexpr DWORD kPatCopy = 0x00F00021;

// Source and brush stay null until a test sets them. Both raster codes are the same, so foreground
// and background are treated alike.
BitBltEvent Blt(CApiObjBitmap* dst, LONG x, LONG y, LONG w, LONG h, DWORD rop) {
  BitBltEvent e{};
  e.pTarget = dst;
  e.lDstLeft = x;
  e.lDstTop = y;
  e.lDstWidth = w;
  e.lDstHeight = h;
  e.dwForeRop = e.dwBackRop = rop;
  return e;
}

// The checks below count on untouched pixels reading 255.
std::unique_ptr<CObjBitmap> WhiteBitmap(LONG w, LONG h, WORD bpp) { return MakeBitmap(w, h, bpp); }

// Source and brush would both cover the whole bitmap, so a write by any of the five calls would
// show in the single comparison at the end.
TEST(BandExamples, OneBitDestinationIsNeverWritten) {
  auto dst = WhiteBitmap(16, 4, 1);
  auto src = WhiteBitmap(16, 4, 24);
  auto brush = SolidBrush(0);
  const std::vector<BYTE> before = Snapshot(dst.get());
  CRndrF r;
  BitBltEvent b = Blt(dst.get(), 0, 0, 16, 4, kSrcCopy);
  b.pSource = src.get();
  EXPECT_FALSE(r.RenderBitBlt(&b, 0));
  PatBltEvent p{dst.get(), nullptr, brush.get(), RECT{0, 0, 16, 4}, 13, 13};
  EXPECT_FALSE(r.RenderPatBlt(&p));
  StretchBltEvent s{};
  s.pSource = src.get();
  s.pTarget = dst.get();
  s.lSrcWidth = 16;
  s.lSrcHeight = 4;
  s.lDstWidth = 16;
  s.lDstHeight = 4;
  s.dwForeRop = s.dwBackRop = kSrcCopy;
  EXPECT_FALSE(r.RenderStretchBlt(&s, 0));
  RECT rc{0, 0, 16, 4};
  FillRectEvent f{dst.get(), brush.get(), nullptr, rc, &rc, 1, 0};
  // Unlike the other four calls, a rectangle fill reports success here although it writes nothing.
  EXPECT_TRUE(r.RenderFillRect(&f));
  CObjPath path;
  std::vector<BYTE> data = PolygonPath({{{0, 0}, {16, 0}, {16, 4}, {0, 4}}});
  path.SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), true);
  FillPathEvent fp{dst.get(), brush.get(), nullptr, &path, rc, 13, 13, 0x200, 0};
  EXPECT_FALSE(r.RenderFillPath(&fp));
  EXPECT_EQ(Snapshot(dst.get()), before);
}

TEST(BandExamples, OneBitSourceGivesPaletteColoursOrTheirGrey) {
  auto src = MakeBitmap(8, 1, 1);
  src->GetColorTable()[0] = RGBQUAD{0x30, 0x20, 0x10, 0};  // blue, green, red
  src->GetColorTable()[1] = RGBQUAD{0xC0, 0xB0, 0xA0, 0};
  // 0xA0 is 1010 0000 and the leftmost pixel is the top bit, so pixel 1 keeps colour 0.
  RowOf(src.get(), 0)[0] = 0xA0;  // pixels 0 and 2 take colour 1
  for (WORD bpp : {24, 8}) {
    SCOPED_TRACE(bpp);
    auto dst = WhiteBitmap(8, 1, bpp);
    CRndrF r;
    BitBltEvent e = Blt(dst.get(), 0, 0, 8, 1, kSrcCopy);
    e.pSource = src.get();
    ASSERT_TRUE(r.RenderBitBlt(&e, 0));
    const BYTE* row = RowOf(dst.get(), 0);
    // A 24-bit pixel is stored blue, green, red: bytes 0 to 2 are pixel 0 in colour 1, bytes 3 to
    // 5 are pixel 1 in colour 0.
    if (bpp == 24) {
      EXPECT_EQ(row[0], 0xC0);
      EXPECT_EQ(row[2], 0xA0);
      EXPECT_EQ(row[3], 0x30);
      EXPECT_EQ(row[5], 0x10);
    } else {
      // Grey weighs blue, green and red by 2, 9 and 5 sixteenths: (384 + 1584 + 800) / 16 = 173
      // for pixel 0 and 464 / 16 = 29 for pixel 1.
      EXPECT_EQ(row[0], (2 * 0xC0 + 9 * 0xB0 + 5 * 0xA0) / 16);
      EXPECT_EQ(row[1], (2 * 0x30 + 9 * 0x20 + 5 * 0x10) / 16);
    }
  }
  // Black and white give 0 and 255 on a grey band.
  src->GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
  src->GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
  auto grey = MakeBitmap(8, 1, 8);
  // The filler is neither 0 nor 255, so a pixel left undrawn fails both checks.
  std::memset(grey->GetBits(), 0x55, 4);
  CRndrF r;
  BitBltEvent e = Blt(grey.get(), 0, 0, 8, 1, kSrcCopy);
  e.pSource = src.get();
  ASSERT_TRUE(r.RenderBitBlt(&e, 0));
  EXPECT_EQ(RowOf(grey.get(), 0)[0], 255);
  EXPECT_EQ(RowOf(grey.get(), 0)[1], 0);
}

TEST(BandExamples, PartlyVisibleRectangleAndMissingOperands) {
  auto dst = WhiteBitmap(10, 6, 8);
  auto brush = SolidBrush(0);  // black
  CRndrF r;
  // The rectangle covers x from -3 to 2 and y from -2 to 2, which leaves 3 x 3 pixels inside the
  // bitmap.
  BitBltEvent e = Blt(dst.get(), -3, -2, 6, 5, kPatCopy);
  e.pBrush = brush.get();
  ASSERT_TRUE(r.RenderBitBlt(&e, 0));
  for (LONG y = 0; y < 6; ++y)
    for (LONG x = 0; x < 10; ++x) EXPECT_EQ(RowOf(dst.get(), y)[x], (x < 3 && y < 3) ? 0 : 255) << x << "," << y;

  // A transfer that needs the source (or the pattern) draws nothing without it.
  const std::vector<BYTE> before = Snapshot(dst.get());
  BitBltEvent noSource = Blt(dst.get(), 0, 0, 10, 6, kSrcCopy);
  // A missing operand still counts as success; only the unchanged pixels show that nothing was
  // drawn.
  EXPECT_TRUE(r.RenderBitBlt(&noSource, 0));
  BitBltEvent noBrush = Blt(dst.get(), 0, 0, 10, 6, kPatCopy);
  EXPECT_TRUE(r.RenderBitBlt(&noBrush, 0));
  EXPECT_EQ(Snapshot(dst.get()), before);
  // A destination rectangle wholly below the band writes nothing.
  BitBltEvent below = Blt(dst.get(), 0, 6, 10, 100, kPatCopy);
  // The brush is supplied so that only the position, starting at row 6 of a bitmap 6 rows high,
  // can keep the fill from drawing.
  below.pBrush = brush.get();
  EXPECT_TRUE(r.RenderBitBlt(&below, 0));
  EXPECT_EQ(Snapshot(dst.get()), before);
}

// A destination that can get no memory for its bits (the allocation limit
// refuses them) takes no transfer or stretch: the call fails, so the loss is
// not passed off as drawn. An empty destination rectangle still draws
// nothing and succeeds.
TEST(BandExamples, ADestinationWithoutMemoryFailsTheCall) {
  std::unique_ptr<CObjBitmap> dst, src;
  {
    const zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, "4096");
    dst = MakeBitmap(100, 100, 24);  // 30000 bytes
    // With 12-byte rows this takes 120 bytes and stays under the limit that refuses the
    // destination.
    src = MakeBitmap(10, 10, 8);
  }
  // Both conditions are checked first, so that the refusals below can only be put down to the
  // destination.
  ASSERT_EQ(dst->GetBits(), nullptr);
  ASSERT_NE(src->GetBits(), nullptr);
  auto brush = SolidBrush(0);
  CRndrF r;
  // The first limit ended with its block. It is set again so that the destination cannot obtain
  // its bits during the drawing calls.
  const zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, "4096");
  BitBltEvent fill = Blt(dst.get(), 0, 0, 50, 50, kPatCopy);
  fill.pBrush = brush.get();
  EXPECT_FALSE(r.RenderBitBlt(&fill, 0));
  BitBltEvent copy = Blt(dst.get(), 5, 5, 10, 10, kSrcCopy);
  copy.pSource = src.get();
  EXPECT_FALSE(r.RenderBitBlt(&copy, 0));
  StretchBltEvent s{};
  s.pSource = src.get();
  s.pTarget = dst.get();
  s.lSrcWidth = s.lSrcHeight = 10;
  s.lDstWidth = s.lDstHeight = 40;
  s.dwForeRop = s.dwBackRop = kSrcCopy;
  EXPECT_FALSE(r.RenderStretchBlt(&s, 0));
  EXPECT_EQ(dst->GetBits(), nullptr);
  // Starts at (200, 200), outside the 100 x 100 destination, so no pixel is due and the missing
  // bits do not matter.
  BitBltEvent outside = Blt(dst.get(), 200, 200, 10, 10, kPatCopy);
  outside.pBrush = brush.get();
  EXPECT_TRUE(r.RenderBitBlt(&outside, 0));
}

TEST(BandExamples, HatchRepeatsEvery32PixelsAtPatternScale4) {
  auto dst = WhiteBitmap(100, 100, 8);
  CObjBrush hatch(nullptr);
  *hatch.GetLogBrush() = LOGBRUSH{BS_HATCHED, 0x000000, 2 /* forward diagonal */};
  hatch.SetBackColor(0xFFFFFF);
  // Neither coordinate is a multiple of 4, so a renderer that ignored the origin would fail the
  // block check at the end.
  hatch.SetOrigin(5, 3);
  CRndrF r;
  // A renderer without a job has scale 4, which turns the 8-pixel hatch into a period of 32.
  ASSERT_EQ(r.PatternScale(), 4);
  PatBltEvent e{dst.get(), nullptr, &hatch, RECT{0, 0, 100, 100}, 13, 13};
  ASSERT_TRUE(r.RenderPatBlt(&e));
  auto px = [&](LONG x, LONG y) { return RowOf(dst.get(), y)[x]; };
  int black = 0;
  // Stops at 68 because the comparison looks 32 pixels ahead and the bitmap ends at 100.
  for (LONG y = 0; y < 68; ++y)
    for (LONG x = 0; x < 68; ++x) {
      ASSERT_EQ(px(x, y), px(x + 32, y)) << x << "," << y;
      ASSERT_EQ(px(x, y), px(x, y + 32)) << x << "," << y;
      black += px(x, y) == 0;
    }
  // A band of one colour would pass the repeat checks, so both hatch and background must be
  // present.
  EXPECT_GT(black, 0);
  EXPECT_LT(black, 68 * 68);
  // Each pattern pixel covers 4 x 4 device pixels, the blocks starting at
  // the brush origin (5, 3).
  for (LONG by = 3; by + 4 <= 100; by += 4)
    for (LONG bx = 5; bx + 4 <= 100; bx += 4)
      for (LONG d = 1; d < 16; ++d) ASSERT_EQ(px(bx + d % 4, by + d / 4), px(bx, by)) << bx << "," << by;
}

// Mixes 1 to 16 are the Windows binary raster operations; 0 and 17 lie just outside and are
// refused. The flag drawn is the expected return value: mix 11 leaves the destination alone and
// still succeeds. Inverting the brush gives 0x37 for mix 4, and inverting the destination gives
// 0xA5 for mix 6.
TEST(BandExamples, PatBltMixes) {
  struct Case {
    DWORD mix;
    bool drawn;
    BYTE expected;  // from a destination of 0x5A and a brush of grey 0xC8
  } cases[] = {
      {13, true, 0xC8},  {1, true, 0x00},          {16, true, 0xFF},        {6, true, 0xA5},
      {11, true, 0x5A},  {7, true, 0xC8 ^ 0x5A},   {9, true, 0xC8 & 0x5A},  {15, true, 0xC8 | 0x5A},
      {4, true, 0x37},   {0, false, 0x5A},         {17, false, 0x5A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mix);
    auto dst = MakeBitmap(4, 2, 8);
    std::memset(dst->GetBits(), 0x5A, 8);
    // With three equal channels the grey is 0xC8 whatever the weights.
    auto brush = SolidBrush(0xC8C8C8);
    CRndrF r;
    PatBltEvent e{dst.get(), nullptr, brush.get(), RECT{0, 0, 4, 2}, c.mix, c.mix};
    EXPECT_EQ(r.RenderPatBlt(&e), c.drawn);
    // Looks at the last pixel of the second row, so a fill that stops early is noticed.
    EXPECT_EQ(RowOf(dst.get(), 1)[3], c.expected);
  }
  // On a colour band the brush colour lands with red in the third byte.
  auto dst = WhiteBitmap(2, 1, 24);
  // A Windows colour value has red in its lowest byte, whereas the bitmap stores blue first.
  auto red = SolidBrush(0x0000FF);
  CRndrF r;
  PatBltEvent e{dst.get(), nullptr, red.get(), RECT{0, 0, 2, 1}, 13, 13};
  ASSERT_TRUE(r.RenderPatBlt(&e));
  EXPECT_EQ(RowOf(dst.get(), 0)[0], 0);
  EXPECT_EQ(RowOf(dst.get(), 0)[2], 255);
}

TEST(BandExamples, FillRectFillsEveryRectangle) {
  auto dst = WhiteBitmap(10, 4, 8);
  auto brush = SolidBrush(0);
  RECT rects[] = {{0, 0, 2, 1}, {5, 2, 7, 4}};
  FillRectEvent e{dst.get(), brush.get(), nullptr, RECT{0, 0, 10, 4}, rects, 2, 0};
  CRndrF r;
  ASSERT_TRUE(r.RenderFillRect(&e));
  int black = 0;
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 10; ++x) black += RowOf(dst.get(), y)[x] == 0;
  // Right and bottom edges are exclusive: 2 x 1 pixels plus 2 x 2.
  EXPECT_EQ(black, 2 + 4);
  // The last pixel of the second rectangle, which ends before x = 7 and y = 4.
  EXPECT_EQ(RowOf(dst.get(), 3)[6], 0);
}

TEST(BandExamples, FillPathMixesAndFillModes) {
  CRndrF r;
  auto dst = WhiteBitmap(20, 20, 8);
  CObjPath square;
  std::vector<BYTE> one = PolygonPath({{{2, 2}, {8, 2}, {8, 8}, {2, 8}}});
  square.SetData(static_cast<DWORD>(one.size()), 0, 0, one.data(), true);
  // Mix 13 takes its colour from the brush, so the call is refused without one.
  FillPathEvent bad{dst.get(), nullptr, nullptr, &square, RECT{0, 0, 20, 20}, 13, 13, 0x200, 0};
  EXPECT_FALSE(r.RenderFillPath(&bad));
  // Mix 1 needs no brush, so it is the missing target that causes this refusal. The next event
  // differs only in having one, and succeeds.
  FillPathEvent none{nullptr, nullptr, nullptr, &square, RECT{0, 0, 20, 20}, 1, 1, 0x200, 0};
  EXPECT_FALSE(r.RenderFillPath(&none));
  FillPathEvent black{dst.get(), nullptr, nullptr, &square, RECT{0, 0, 20, 20}, 1, 1, 0x200, 0};
  ASSERT_TRUE(r.RenderFillPath(&black));
  int count = 0;
  for (LONG y = 0; y < 20; ++y)
    for (LONG x = 0; x < 20; ++x) count += RowOf(dst.get(), y)[x] == 0;
  // The square is 6 x 6 between its corners. The bounds allow up to 7 x 7 and so leave open
  // whether border pixels are filled.
  EXPECT_GT(count, 25);
  EXPECT_LE(count, 49);
  EXPECT_EQ(RowOf(dst.get(), 5)[5], 0);
  EXPECT_EQ(RowOf(dst.get(), 12)[12], 255);

  // Two overlapping squares drawn the same way round.
  std::vector<BYTE> two = PolygonPath({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}});
  // Bit 0 of the options chooses the fill rule. The overlap is enclosed twice in the same
  // direction: it stays white when crossings are counted as even or odd, and is filled when any
  // nonzero winding counts.
  for (DWORD options : {0x200u, 0x201u}) {
    SCOPED_TRACE(options);
    auto page = WhiteBitmap(20, 20, 24);
    CObjPath path;
    path.SetData(static_cast<DWORD>(two.size()), 0, 0, two.data(), true);
    auto brush = SolidBrush(0);
    FillPathEvent e{page.get(), brush.get(), nullptr, &path, RECT{0, 0, 20, 20}, 13, 13, options, 0};
    ASSERT_TRUE(r.RenderFillPath(&e));
    EXPECT_EQ(RowOf(page.get(), 2)[3 * 2], 0);    // only in the first
    EXPECT_EQ(RowOf(page.get(), 12)[3 * 12], 0);  // only in the second
    EXPECT_EQ(RowOf(page.get(), 7)[3 * 7], options & 1 ? 0 : 255);  // the overlap
  }
}

TEST(BandExamples, StretchEdgeCases) {
  auto src = MakeBitmap(10, 1, 24);
  // Only the first byte of each pixel is set, to 10, 20 and so on up to 100, so a value tells
  // which source pixel it came from.
  for (LONG x = 0; x < 10; ++x) RowOf(src.get(), 0)[3 * x] = static_cast<BYTE>(10 * (x + 1));
  auto stretch = [&](CApiObjBitmap* dst, LONG x, LONG w, LONG srcW) {
    StretchBltEvent e{};
    e.pSource = src.get();
    e.pTarget = dst;
    e.lSrcWidth = srcW;
    e.lSrcHeight = 1;
    e.lDstLeft = x;
    e.lDstWidth = w;
    e.lDstHeight = 1;
    e.dwForeRop = e.dwBackRop = kSrcCopy;
    CRndrF r;
    return r.RenderStretchBlt(&e, 0);
  };
  // Mirrored: the first source pixel lands on the rightmost pixel.
  auto dst = WhiteBitmap(30, 1, 24);
  // A width of -10 from 20 runs leftwards over x = 20 down to 11. The pixels at 10 and 21 must
  // therefore stay white.
  ASSERT_TRUE(stretch(dst.get(), 20, -10, 10));
  EXPECT_EQ(RowOf(dst.get(), 0)[3 * 20], 10);
  EXPECT_EQ(RowOf(dst.get(), 0)[3 * 11], 100);
  EXPECT_EQ(RowOf(dst.get(), 0)[3 * 10], 255);
  EXPECT_EQ(RowOf(dst.get(), 0)[3 * 21], 255);
  // Enlarged three times and slightly: each source pixel repeats.
  auto wide = WhiteBitmap(30, 1, 24);
  ASSERT_TRUE(stretch(wide.get(), 0, 30, 10));
  // Three target pixels share one source pixel: x = 0 to 2 show 10 and x = 27 to 29 show 100.
  for (LONG x = 0; x < 30; ++x) EXPECT_EQ(RowOf(wide.get(), 0)[3 * x], 10 * (x / 3 + 1)) << x;
  auto near = WhiteBitmap(12, 1, 24);
  ASSERT_TRUE(stretch(near.get(), 0, 12, 10));
  // With 10 pixels spread over 12, the last one must still show the last source pixel.
  EXPECT_EQ(RowOf(near.get(), 0)[3 * 11], 100);
  // A source of width 0 draws nothing and is not refused.
  auto none = WhiteBitmap(12, 1, 24);
  const std::vector<BYTE> before = Snapshot(none.get());
  EXPECT_TRUE(stretch(none.get(), 0, 12, 0));
  EXPECT_EQ(Snapshot(none.get()), before);
}

}  // namespace
