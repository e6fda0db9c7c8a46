/*
 * Checks how a brush turns its log brush, colours and target bitmap into a GDI handle or a 1-bit
 * pattern. Target supplies the palette that decides between a plain colour and a dither, and Row
 * turns pattern memory back into text that can be compared with the case tables. In the solid and
 * hatch tests the settings come first and GetHandle then realises the brush, so pattern and colour
 * table are read after it. The remaining tests call the pattern builders directly and pin
 * refusals, reuse of an existing pattern, band offsets and copying.
 */
#include "framework/drawing/obj_brush.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing/obj_bitmap.h"

namespace {

// A palette target of the given depth whose table holds only the given colours.
struct Target {
  // biClrUsed is cut to the number of colours given, so a lookup limited by it sees just these
  // entries. An empty list sets it to 0, which the hatch test does with a 24-bit target.
  Target(WORD bits, std::vector<RGBQUAD> colors) {
    bmp.ResetFormat(64, 64, bits, 1);
    bmp.GetBitmapInfo()->biClrUsed = static_cast<DWORD>(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) bmp.GetColorTable()[i] = colors[i];
  }
  CObjBitmap bmp;
};

const RGBQUAD kBlackQ{0, 0, 0, 0};
// RGBQUAD stores blue, green, red, so the third byte is red. This entry is the match for COLORREF
// 0x0000FF, which keeps red in its low byte.
const RGBQUAD kRedQ{0, 0, 0xFF, 0};

// Row y of a 1-bit pattern as a string of '1' and '0'.
std::string Row(CObjBrush& brush, LONG y) {
  const BITMAPINFOHEADER* h = brush.GetPatternDIB();
  const auto* bits = static_cast<const BYTE*>(brush.GetPatternBits());
  // DIB rows are padded to 4 bytes: a width of 8 at 1 bit gives (8 + 31) / 32 * 4 = 4, so row 1
  // starts at byte 4 and not at byte 1.
  const size_t stride = ((static_cast<size_t>(h->biWidth) * h->biBitCount + 31) / 32) * 4;
  std::string out;
  // The leftmost pixel is the highest bit: x = 9 tests 0x40 of the row's second byte. Rows are
  // counted in memory order, without regard to the sign of biHeight.
  for (LONG x = 0; x < h->biWidth; ++x) out += (bits[y * stride + x / 8] & (0x80 >> (x % 8))) ? '1' : '0';
  return out;
}

TEST(ObjBrush, SolidColoursOnPaletteTargets) {
  struct Case {
    const char* name;
    COLORREF color;
    WORD targetBits;
    bool exact;
    int ones;  // set pixels of the 8 x 8 dither, -1 when not dithered
  };
  // The palette holds black and red alone, so white is not exact and dithers to a pattern with all
  // 64 pixels set, while mid grey sets half of them. The 24-bit row gets the same two entries and
  // must ignore them.
  const std::vector<Case> cases = {
      {"white without white in the palette", 0xFFFFFF, 1, false, 64},
      {"black is in the palette", 0x000000, 1, true, -1},
      {"red is in the palette", 0x0000FF, 8, true, -1},
      {"mid grey dithers", 0x808080, 1, false, 32},
      {"true-colour target is exact", 0x808080, 24, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target target(c.targetBits, {kBlackQ, kRedQ});
    CObjBrush brush(nullptr);
    brush.SetTarget(&target.bmp);
    brush.GetLogBrush()->lbColor = c.color;
    // Asked before GetHandle, so the answer has to come from the colour and the target, not from a
    // realised brush.
    EXPECT_EQ(brush.HasExactColor(), c.exact);
    ASSERT_NE(brush.GetHandle(), nullptr);
    EXPECT_TRUE(brush.IsRealized());
    if (c.ones < 0) {
      EXPECT_EQ(brush.GetPatternDIB(), nullptr);
      continue;
    }
    // Dithering rewrites the log brush: it was set up with a colour and now describes a packed
    // DIB.
    EXPECT_EQ(brush.GetLogBrush()->lbStyle, BS_DIBPATTERNPT);
    int ones = 0;
    for (LONG y = 0; y < 8; ++y)
      for (char ch : Row(brush, y)) ones += ch == '1';
    EXPECT_EQ(ones, c.ones);
  }
  // Mid grey g = 128: a pixel is set where the threshold is at most 128.
  Target target(1, {kBlackQ, kRedQ});
  CObjBrush grey(nullptr);
  grey.SetTarget(&target.bmp);
  grey.GetLogBrush()->lbColor = 0x808080;
  ASSERT_NE(grey.GetHandle(), nullptr);
  // From the left the thresholds are 164, 73, 1, 8, 31, 206, 249, 255. Just the four from 73 to 31
  // are at most 128, which sets columns 1 to 4.
  EXPECT_EQ(Row(grey, 0), "01111000");  // thresholds 255 249 206 31 8 1 73 164 read right to left
  CObjBrush noTarget(nullptr);
  EXPECT_EQ(noTarget.GetHandle(), nullptr);
}

TEST(ObjBrush, Hatches) {
  struct Case {
    const char* name;
    LONG size;
    ULONG_PTR style;
    // Clear bits are the hatch lines and set bits the background, so "00000000" is a row covered
    // by a line.
    std::vector<std::pair<LONG, std::string>> rows;
  };
  // Lines get thicker with the size and wrap at the tile's edge. In the 16-pixel forward diagonal,
  // row 1 has columns 14 and 15 clear, and row 0 has column 15 and, wrapped round, column 0.
  const std::vector<Case> cases = {
      {"horizontal 8", 8, 0, {{3, "11111111"}, {4, "00000000"}, {5, "11111111"}}},
      {"vertical 8", 8, 1, {{0, "11110111"}, {7, "11110111"}}},
      {"forward diagonal 8", 8, 2, {{0, "11111110"}, {7, "01111111"}}},
      {"backward diagonal 8", 8, 3, {{0, "01111111"}, {1, "10111111"}}},
      {"cross 8", 8, 4, {{4, "00000000"}, {2, "11110111"}}},
      {"diagonal cross 8", 8, 5, {{0, "01111110"}}},
      {"horizontal 16", 16, 0, {{6, std::string(16, '1')}, {7, std::string(16, '0')}, {9, std::string(16, '0')},
                                {10, std::string(16, '1')}}},
      {"forward diagonal 16", 16, 2, {{0, "0111111111111110"}, {1, "1111111111111100"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target target(24, {});
    CObjBrush brush(nullptr);
    brush.SetTarget(&target.bmp);
    *brush.GetLogBrush() = LOGBRUSH{BS_HATCHED, 0x0000FF, c.style};
    brush.SetBackColor(0x00FF00);
    brush.SetRgbColors(true);
    brush.SetPatternSize(c.size, c.size);
    ASSERT_NE(brush.GetHandle(), nullptr);
    EXPECT_TRUE(brush.IsHatchPattern());
    // The hatch style is also kept in a bit field of the flags; masking and shifting must give
    // back the number from the log brush.
    EXPECT_EQ((brush.GetFlags() & kBrushHatchStyleMask) >> kBrushHatchStyleShift, c.style);
    const auto* table = static_cast<const RGBQUAD*>(brush.GetPatternColorTable());
    EXPECT_EQ(table[0].rgbRed, 0xFF);  // the lines take the brush colour
    EXPECT_EQ(table[1].rgbGreen, 0xFF);
    for (const auto& [y, row] : c.rows) EXPECT_EQ(Row(brush, y), row) << "row " << y;
  }
}

TEST(ObjBrush, RefusalsLeaveTheBrushAsItWas) {
  CObjBrush solid(nullptr);
  // A brush whose style was never set to BS_HATCHED is refused.
  EXPECT_FALSE(solid.CreateDIBHatchBrush(8, 8, false, 1, 1));
  // Hatch styles run from 0 to 5, so 6 is the first one out of range; the refusal must not leave a
  // pattern behind.
  CObjBrush style6(nullptr);
  *style6.GetLogBrush() = LOGBRUSH{BS_HATCHED, 0, 6};
  EXPECT_FALSE(style6.CreateDIBHatchBrush(8, 8, false, 1, 1));
  EXPECT_EQ(style6.GetPatternDIB(), nullptr);
  CObjBrush hatched(nullptr);
  *hatched.GetLogBrush() = LOGBRUSH{BS_HATCHED, 0, 0};
  EXPECT_TRUE(hatched.CreateDIBHatchBrush(8, 8, false, 1, 1));
  EXPECT_FALSE(hatched.CreateDIBHatchBrush(8, 8, false, 1, 1));  // realised already
  CObjBrush shortDib(nullptr);
  *shortDib.GetLogBrush() = LOGBRUSH{BS_HATCHED, 0, 1};
  EXPECT_TRUE(shortDib.CreateDIBHatchBrush(16, 2, false, 1, 1));  // draws only the two rows it has

  CObjBrush tooLarge(nullptr);
  // One pixel wider than the 16 x 16 pattern that SolidPatternThresholds builds.
  EXPECT_FALSE(tooLarge.CreateSolidPattern(17, 16, 1, 1, DIB_RGB_COLORS));
  EXPECT_EQ(tooLarge.GetPatternDIB(), nullptr);
  EXPECT_FALSE(tooLarge.CreateSolidPattern(-4, 4, 1, 1, DIB_RGB_COLORS));
  // The byte size of such an image does not fit in 32 bits. It has to be refused rather than
  // wrapped to a small allocation.
  EXPECT_EQ(tooLarge.CreatePatternDIB(0x7FFFFFFF, 0x7FFFFFFF, 32, 1, DIB_RGB_COLORS), nullptr);

  CObjBrush pattern(nullptr);
  BITMAPINFOHEADER* first = pattern.CreatePatternDIB(8, 8, 1, 1, DIB_RGB_COLORS);
  ASSERT_NE(first, nullptr);
  // A brush keeps its first pattern: the second call returns the same block and ignores the new
  // size and depth, so callers must not assume the format they asked for.
  EXPECT_EQ(pattern.CreatePatternDIB(32, 2, 8, 1, DIB_RGB_COLORS), first);
  EXPECT_EQ(first->biWidth, 8);
  EXPECT_EQ(first->biClrUsed, 2u);
  // The bits follow the header and the colour table directly: 40 bytes plus 2 entries of 4.
  EXPECT_EQ(static_cast<BYTE*>(pattern.GetPatternBits()) - reinterpret_cast<BYTE*>(first), 48);
  pattern.SetKey(0x123456);  // a colour: nothing to scale
  pattern.ScaleAndHalftonePatt(2, 2, 1, 1);
  EXPECT_FALSE(pattern.IsScaledPattern());
  EXPECT_EQ(pattern.GetPatternDIB(), first);
}

TEST(ObjBrush, SolidPatternThresholds) {
  struct Case {
    const char* name;
    COLORREF color, back;
    LONG w, h;
    // Entry 0 equals the back colour in all four cases. Entry 1 need not be the brush colour: grey
    // on black expects white there.
    DWORD entry0, entry1;
    std::vector<std::pair<LONG, std::string>> rows;
  };
  // Grey 128 reads level 176 from the tone curve.
  const std::vector<Case> cases = {
      {"white on black", 0xFFFFFF, 0, 4, 2, 0, 0xFFFFFF, {{0, "1111"}, {1, "1111"}}},
      {"black on white", 0, 0xFFFFFF, 4, 2, 0xFFFFFF, 0, {{0, "0000"}}},
      {"grey 16 x 16", 0x808080, 0x808080, 16, 16, 0x808080, 0x808080,
       {{0, "1001111110011111"}, {10, "0001111100011111"}}},
      {"grey 3 x 2 reads the flat list", 0x808080, 0, 3, 2, 0, 0xFFFFFF, {{0, "100"}, {1, "111"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjBrush brush(nullptr);
    brush.GetLogBrush()->lbColor = c.color;
    brush.SetBackColor(c.back);
    // No target is set here; the pattern is built from the two colours alone, and building it
    // already counts as realising the brush.
    ASSERT_TRUE(brush.CreateSolidPattern(c.w, c.h, 1, 1, DIB_RGB_COLORS));
    EXPECT_TRUE(brush.IsRealized());
    // Whole entries are compared as DWORDs. The expected colours have equal red, green and blue,
    // so the differing byte orders of COLORREF and RGBQUAD do not matter.
    const auto* table = static_cast<const DWORD*>(brush.GetPatternColorTable());
    EXPECT_EQ(table[0], c.entry0);
    EXPECT_EQ(table[1], c.entry1);
    for (const auto& [y, row] : c.rows) EXPECT_EQ(Row(brush, y), row) << "row " << y;
  }
}

TEST(ObjBrush, OriginBandOffsetAndCopy) {
  CObjBrush brush(nullptr);
  brush.SetOrigin(3, 10);
  brush.SetBandOffset(100);
  // A new band offset replaces the last one: y becomes 10 + 250 = 260, not 360.
  brush.SetBandOffset(250);
  POINT p{};
  brush.GetOrigin(&p);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 260);

  Target target(1, {kBlackQ, kRedQ});
  CObjBrush src(nullptr);
  src.SetTarget(&target.bmp);
  src.SetKey(0x1000005);
  src.SetForeColor(7);
  src.SetBackColor(9);
  ASSERT_NE(src.CreatePatternDIB(8, 8, 1, 1, DIB_RGB_COLORS), nullptr);
  CObjBrush copy(nullptr);
  // Set beforehand to show that CopyFrom drops a cached exact-colour answer, checked below through
  // kBrushExactCached.
  copy.SetExactColor(true);
  copy.CopyFrom(&src);
  EXPECT_EQ(copy.GetKey(), 0x1000005u);
  EXPECT_EQ(copy.GetTarget(), &target.bmp);
  EXPECT_EQ(copy.GetBackColor(), 9u);
  // The fore colour 7 is not carried over, unlike the key, the target and the back colour.
  EXPECT_EQ(copy.GetForeColor(), 0u);
  EXPECT_TRUE(copy.GetFlags() & kBrushCopied);
  EXPECT_FALSE(copy.GetFlags() & kBrushExactCached);
  EXPECT_NE(copy.GetPatternDIB(), src.GetPatternDIB());  // each brush frees its own
  ASSERT_NE(copy.GetPatternDIB(), nullptr);
  // lbHatch must point at the copy's own DIB; the source's pointer would dangle once the source
  // frees its pattern.
  EXPECT_EQ(copy.GetLogBrush()->lbHatch, reinterpret_cast<ULONG_PTR>(copy.GetPatternDIB()));
  COLORREF* refs = src.GetPatternColorRefs();
  ASSERT_NE(refs, nullptr);
  copy.Reset();
  EXPECT_EQ(copy.GetPatternDIB(), nullptr);
  EXPECT_EQ(copy.GetFlags(), 0u);
}

}  // namespace
