#include "framework/drawing/bitmap_helpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BitmapHelpers, SizesAndSwaps) {
  EXPECT_EQ(ByteSwap32(0x00010000u), 0x00000100u);
  EXPECT_EQ(ByteSwap32(0x12345678u), 0x78563412u);
  struct Case {
    DWORD width, bits, align, rowBytes;
  };
  for (const Case& c : std::vector<Case>{{1, 1, 1, 1},   {9, 1, 4, 4},   {33, 1, 4, 8},   {3, 24, 4, 12},
                                         {0, 1, 4, 0},   {5, 1, 0, 1},   {17, 8, 16, 32}, {10, 8, 3, 12},
                                         {10, 8, 6, 12}, {7, 8, 7, 7},   {0xFFFFFFFFu, 32, 4, 0}})
    EXPECT_EQ(CalcAlignedRowBytes(c.width, c.bits, c.align), c.rowBytes) << c.width << " x " << c.bits;
  EXPECT_EQ(CalcAlignedImageSize(9, 3, 1, 4), 12u);
  EXPECT_EQ(CalcAlignedImageSize(0xFFFFFFFFu, 0xFFFFFFFFu, 32, 4), 0u);  // too large: 0, not a wrapped size
  const SIZEL s = ScaleSize(SIZEL{10, 3}, 0.2f);
  EXPECT_EQ(s.cx, 2);
  EXPECT_EQ(s.cy, 1);  // 0.6 truncates to 0, raised to 1
  EXPECT_EQ(ScaleSize(SIZEL{0, 7}, 1.0f).cx, 0);
}

TEST(BitmapHelpers, ScaleAndRotate) {
  // 3 x 2 source, one byte per row: row 0 = 101, row 1 = 011.
  const BYTE src[] = {0xA0, 0x60};
  std::vector<BYTE> dst(CalcAlignedImageSize(6, 4, 1, 1));
  EXPECT_EQ(Scale1bppBitmap(src, 1, 3, 2, nullptr, 1, 6, 4), 4u);
  EXPECT_EQ(Scale1bppBitmap(src, 1, 3, 2, dst.data(), 1, 6, 4), 4u);
  EXPECT_EQ(dst, (std::vector<BYTE>{0xCC, 0xCC, 0x3C, 0x3C}));  // 110011, 001111
  std::vector<BYTE> same(4, 0xFF);
  Scale1bppBitmap(src, 1, 3, 2, same.data(), 2, 3, 2);
  EXPECT_EQ(same, (std::vector<BYTE>{0xA0, 0x00, 0x60, 0x00}));  // padding cleared

  std::vector<BYTE> turned(3, 0);
  EXPECT_EQ(Rotate1bppBitmap(src, 3, 2, turned.data(), 1), 3u);
  // (x, y) to row 2 - x, column y: row 0 = x 2 = (1, 1), row 1 = x 1 = (0, 1), row 2 = x 0 = (1, 0).
  EXPECT_EQ(turned, (std::vector<BYTE>{0xC0, 0x40, 0x80}));
  std::vector<BYTE> back(3, 0);
  Rotate1bppBitmap(src, 3, 2, back.data(), -1);
  // (x, y) to row x, column 1 - y: row 0 = (0 of y1, 1 of y0) = 01, row 1 = 10, row 2 = 11.
  EXPECT_EQ(back, (std::vector<BYTE>{0x40, 0x80, 0xC0}));
  std::vector<BYTE> untouched(3, 0x5A);
  Rotate1bppBitmap(src, 3, 2, untouched.data(), 0);
  EXPECT_EQ(untouched, std::vector<BYTE>(3, 0x5A));
}

// Turning bitmaps of many sizes each way: the pixel (x, y) of a w x h
// image becomes the pixel (y, w - 1 - x) of the h x w image turned one way
// and (h - 1 - y, x) of the one turned the other way, each target pixel is
// set or cleared whatever the target held, and the bits past a target
// row's width keep what they held.
TEST(BitmapHelpers, RotateMovesEveryPixelAndOnlyThePixels) {
  const DWORD sizes[][2] = {{1, 1}, {8, 8}, {9, 7}, {16, 3}, {3, 17}, {33, 40}, {70, 9}};
  for (const auto& wh : sizes) {
    const DWORD w = wh[0], h = wh[1];
    const size_t srcRow = (w + 7) / 8, dstRow = (h + 7) / 8;
    std::vector<BYTE> src(srcRow * h);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<BYTE>(i * 37 + 11);
    auto srcPixel = [&](DWORD x, DWORD y) { return (src[y * srcRow + x / 8] >> (7 - x % 8)) & 1; };
    for (const INT dir : {1, -1}) {
      for (const BYTE fill : {BYTE{0x00}, BYTE{0xFF}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " dir " << dir << " fill " << int(fill));
        std::vector<BYTE> dst(dstRow * w, fill);
        EXPECT_EQ(Rotate1bppBitmap(src.data(), w, h, dst.data(), dir), dst.size());
        for (DWORD row = 0; row < w; ++row) {
          for (DWORD col = 0; col < dstRow * 8; ++col) {
            const int got = (dst[row * dstRow + col / 8] >> (7 - col % 8)) & 1;
            int want = fill & 1;  // past the row's width
            if (col < h) want = dir > 0 ? srcPixel(w - 1 - row, col) : srcPixel(row, h - 1 - col);
            ASSERT_EQ(got, want) << "row " << row << " col " << col;
          }
        }
      }
    }
  }
}

// Scaling to and from widths of whole bytes and more: each target pixel
// (j, i) is the source pixel (source width * j / target width, source
// height * i / target height), and the bits past a target row's width are
// clear.
TEST(BitmapHelpers, ScaleTakesTheNearestSourcePixelOfEveryTargetPixel) {
  struct Case {
    DWORD srcW, srcH, dstW, dstH, srcAlign, dstAlign;
  } cases[] = {
      {13, 5, 29, 7, 1, 4}, {40, 9, 17, 3, 4, 1}, {64, 2, 8, 2, 2, 2}, {9, 3, 16, 6, 1, 1}, {100, 4, 250, 9, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH);
    const DWORD s = CalcAlignedRowBytes(c.srcW, 1, c.srcAlign), d = CalcAlignedRowBytes(c.dstW, 1, c.dstAlign);
    std::vector<BYTE> src(static_cast<size_t>(s) * c.srcH);
    for (size_t k = 0; k < src.size(); ++k) src[k] = static_cast<BYTE>(k * 37 + (k >> 2) * 11 + 5);
    std::vector<BYTE> dst(CalcAlignedImageSize(c.dstW, c.dstH, 1, c.dstAlign), 0xFF);
    ASSERT_EQ(Scale1bppBitmap(src.data(), c.srcAlign, c.srcW, c.srcH, dst.data(), c.dstAlign, c.dstW, c.dstH),
              dst.size());
    for (DWORD i = 0; i < c.dstH; ++i)
      for (DWORD j = 0; j < d * 8; ++j) {
        const bool got = (dst[i * d + j / 8] >> (7 - j % 8)) & 1;
        bool want = false;
        if (j < c.dstW) {
          const DWORD x = c.srcW * j / c.dstW, y = c.srcH * i / c.dstH;
          want = (src[y * s + x / 8] >> (7 - x % 8)) & 1;
        }
        ASSERT_EQ(got, want) << "pixel " << j << ", " << i;
      }
  }
}

}  // namespace
