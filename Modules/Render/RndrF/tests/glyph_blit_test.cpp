// Transfers of 1-bit images (glyphs) onto grey and colour pages: the
// short path that takes them eight or sixteen pixels a step must leave the
// same bytes as the general per-pixel loop, at odd widths, every bit offset,
// wrapped source columns and rows, clipped edges and both ROPs text uses.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render_scene_support.h"
#include "rndr_image/fast_paths.h"
#include "rndrf/rndr.h"

namespace {

using namespace rtest;

// A glyph-like image: all-clear and all-set bytes beside random ones, so
// that both whole-byte cases and single bits are met.
void FillGlyphLike(CApiObjBitmap* b, std::mt19937& rng) {
  const BITMAPINFOHEADER* h = b->GetBitmapInfo();
  const size_t n = StrideOf(h->biWidth, h->biBitCount) * AbsL(h->biHeight);
  auto* p = static_cast<BYTE*>(b->GetBits());
  for (size_t i = 0; i < n; ++i) {
    const unsigned kind = rng() % 4;
    p[i] = kind == 0 ? 0x00 : kind == 1 ? 0xFF : static_cast<BYTE>(rng());
  }
}

struct Case {
  LONG glyphWidth, glyphHeight;
  LONG srcX, srcY;  // source offset (negative: wrapped)
  BYTE rop;
  bool glyphTable;  // black and white table, else a random one
};

enum class Clip { None, Rect, Bands };

std::string Describe(const Case& c, WORD bpp, Clip clip, LONG left, LONG top) {
  return "glyph " + std::to_string(c.glyphWidth) + "x" + std::to_string(c.glyphHeight) + " src " +
         std::to_string(c.srcX) + "," + std::to_string(c.srcY) + " rop " + std::to_string(c.rop) + " bpp " +
         std::to_string(bpp) + " clip " + std::to_string(static_cast<int>(clip)) + " at " + std::to_string(left) +
         "," + std::to_string(top);
}

TEST(GlyphBlit, ShortPathMatchesTheGeneralLoop) {
  static const Case kCases[] = {
      {1, 1, 0, 0, 0xE2, true},    {7, 5, 0, 0, 0xE2, true},   {8, 9, 0, 0, 0xCC, true},
      {9, 4, 3, 0, 0xE2, true},    {17, 6, 5, 1, 0xCC, true},  {33, 11, 7, 2, 0xE2, false},
      {40, 13, 1, 0, 0xCC, false}, {32, 8, 0, 0, 0xE2, true},  {64, 3, 9, 0, 0xE2, true},
      {13, 7, -5, -3, 0xE2, true}, {11, 5, -9, 4, 0xCC, true}, {25, 9, 6, 0, 0xB8, false},
      // Whole bytes at every bit offset, and last pixels taken from one or
      // two source bytes.
      {60, 4, 3, 0, 0xE2, true},   {23, 5, 11, 1, 0xCC, false}, {45, 3, 6, 0, 0xE2, true},
      {19, 4, -13, 0, 0xE2, true}, {50, 2, 1, 0, 0xB8, false},
      // Sixteen pixels a step: exactly one, one and a remainder at each
      // bit offset, several, and wrapped columns.
      {16, 3, 0, 0, 0xE2, true},   {31, 4, 5, 0, 0xE2, true},  {47, 3, 7, 1, 0xCC, true},
      {48, 3, 2, 0, 0xB8, false},  {66, 5, 3, 0, 0xE2, false}, {37, 4, -21, 0, 0xE2, true},
      {33, 3, 1, 0, 0xCC, false},
  };
  std::mt19937 rng(4711);
  int changed = 0, draws = 0;
  for (const Case& c : kCases)
    for (WORD bpp : {WORD(8), WORD(24)})
      for (Clip clip : {Clip::None, Clip::Rect, Clip::Bands})
        for (int place = 0; place < 3; ++place) {
          // Inside, over the left and top edges, over the right and bottom.
          auto dst = MakeBitmap(71, place == 1 ? 19 : -19, bpp);
          FillRandom(dst.get(), rng);
          auto glyph = MakeBitmap(c.glyphWidth, -c.glyphHeight, 1);
          FillGlyphLike(glyph.get(), rng);
          if (c.glyphTable) {
            glyph->GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
            glyph->GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
          } else {
            for (int i = 0; i < 2; ++i)
              glyph->GetColorTable()[i] = RGBQUAD{BYTE(rng()), BYTE(rng()), BYTE(rng()), 0};
          }
          auto brush = SolidBrush(rng() & 0xFFFFFF);
          CObjRegion region;
          std::vector<RECT> rects;
          if (clip == Clip::Rect) {
            rects = {RECT{5, 3, 61, 15}};
            region.SetRects(&rects[0], 0, nullptr);
          } else if (clip == Clip::Bands) {
            rects = {RECT{2, 0, 9, 4}, RECT{20, 4, 47, 9}, RECT{0, 9, 71, 12}, RECT{33, 12, 34, 19}};
            RECT bounds{0, 0, 71, 19};
            region.SetRects(&bounds, static_cast<DWORD>(rects.size()), rects.data());
          }
          BitBltEvent e{};
          e.pTarget = dst.get();
          e.pSource = glyph.get();
          e.pBrush = brush.get();
          e.pClip = clip == Clip::None ? nullptr : &region;
          e.lDstLeft = place == 0 ? 3 : place == 1 ? -5 : 71 - c.glyphWidth + 4;
          e.lDstTop = place == 0 ? 2 : place == 1 ? -3 : 19 - c.glyphHeight + 2;
          e.lDstWidth = c.glyphWidth + (c.srcX < 0 ? 6 : 0);  // wider than the glyph: columns wrap
          e.lDstHeight = c.glyphHeight + (c.srcY < 0 ? 4 : 0);
          e.ptSource = POINT{c.srcX, c.srcY};
          e.dwForeRop = e.dwBackRop = (DWORD(c.rop) << 16) | 0x20;
          const std::vector<BYTE> before = Snapshot(dst.get());
          const std::string what = Describe(c, bpp, clip, e.lDstLeft, e.lDstTop);

          CRndrF r;
          rndr::SetFastPaths(false);
          ASSERT_TRUE(r.RenderBitBlt(&e, 0)) << what;
          const std::vector<BYTE> plain = Snapshot(dst.get());
          std::memcpy(dst->GetBits(), before.data(), before.size());
          rndr::SetFastPaths(true);
          ASSERT_TRUE(r.RenderBitBlt(&e, 0)) << what;
          const std::vector<BYTE> fast = Snapshot(dst.get());
          ASSERT_EQ(fast, plain) << what;
          ++draws;
          if (plain != before) ++changed;
        }
  // Most transfers must have drawn something (some are clipped away).
  EXPECT_GT(changed, draws / 2);
}

// A glyph image of the text renderer's own kind, transparent onto grey: set
// bits take the brush's grey, clear bits leave the page alone.
TEST(GlyphBlit, TransparentGlyphOntoGrey) {
  BYTE bits[2 * 4] = {0xA5, 0x80, 0, 0, 0x00, 0x40, 0, 0};  // 10 pixels wide, 2 rows
  CGlyphBitmap glyph(10, 2, bits);
  auto dst = MakeBitmap(12, -2, 8);
  std::memset(dst->GetBits(), 0x77, Snapshot(dst.get()).size());
  auto brush = SolidBrush(RGB(0, 0, 0));
  BitBltEvent e{};
  e.pTarget = dst.get();
  e.pSource = &glyph;
  e.pBrush = brush.get();
  e.lDstLeft = 1;
  e.lDstWidth = 10;
  e.lDstHeight = 2;
  e.dwForeRop = e.dwBackRop = 0x00E20746;
  CRndrF r;
  ASSERT_TRUE(r.RenderBitBlt(&e, 0));
  const std::string kRow0 = ".#.#..#.##..";  // 0xA5 0x80 from x = 1
  const std::string kRow1 = "..........#.";  // bit 9 of row 1 at x = 10
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 12; ++x) {
      const BYTE want = (y == 0 ? kRow0 : kRow1)[static_cast<size_t>(x)] == '#' ? 0x00 : 0x77;
      EXPECT_EQ(RowOf(dst.get(), y)[x], want) << x << "," << y;
    }
}

}  // namespace
