// Image scaling and pixel conversion of the colour PCL5 emitter: the
// nearest-neighbour positions, mirroring, row repeats, every depth's pixel
// copy, the zero sizes, the row converters and the colour tests.
#include <gtest/gtest.h>

#include <vector>

#include "pdl/pcl5c/pcl5c_pixels.h"

namespace {

using namespace pcl5c;

// Sizes are signed: a negative dw or dh mirrors that axis, and a fractional position takes the
// pixel below it. Enlarging 2 to 4, positions 0, 0.5, 1 and 1.5 read pixels 0, 0, 1 and 1;
// mirrored, the last position, -0.5, still yields pixel 0 and not a byte before the row.
TEST(Pcl5cPixels, ScalingPositionsAndMirroring) {
  struct Case {
    const char* name;
    std::vector<BYTE> src;  // stored rows, bottom first
    // sy counts from the top of the image while rows are stored bottom first, so the stored row
    // count is needed to find it: with rows 2 and stride 4, image row 0 starts at byte 4.
    INT depth, sx, sy, sw, sh, dw, dh, srcStride, dstStride, rows;
    std::vector<BYTE> expected;  // the destination, 0xEE where untouched
  } cases[] = {
      // 2 to 4 columns: positions 0, 0.5, 1, 1.5.
      {"enlarge 2 to 4", {0xA0, 0xB0, 0, 0}, 8, 0, 0, 2, 1, 4, 1, 4, 4, 1, {0xA0, 0xA0, 0xB0, 0xB0}},
      // Mirrored: positions 1, 0.5, 0, -0.5.
      {"mirrored 2 to 4", {0xA0, 0xB0, 0, 0}, 8, 0, 0, 2, 1, -4, 1, 4, 4, 1, {0xB0, 0xA0, 0xA0, 0xA0}},
      // One row to three: the first destination row copied whole, padding included.
      {"one row to three", {0x11, 0x22, 0, 0}, 8, 0, 0, 2, 1, 2, 3, 4, 4, 1,
       {0x11, 0x22, 0xEE, 0xEE, 0x11, 0x22, 0xEE, 0xEE, 0x11, 0x22, 0xEE, 0xEE}},
      // Image row 0 is the top, the last stored row.
      {"top row of two", {1, 0, 0, 0, 2, 0, 0, 0}, 8, 0, 0, 1, 1, 1, 1, 4, 4, 2, {2, 0xEE, 0xEE, 0xEE}},
      {"block turned upside down", {1, 0, 0, 0, 2, 0, 0, 0}, 8, 0, 0, 1, 2, 1, -2, 4, 4, 2,
       {2, 0xEE, 0xEE, 0xEE, 1, 0xEE, 0xEE, 0xEE}},
      {"a column block", {1, 2, 3, 4}, 8, 2, 0, 2, 1, 2, 1, 4, 4, 1, {3, 4, 0xEE, 0xEE}},
      // 1 bit: pixels 0 and 1 are 1 and 0; other bits stay.
      {"1 bit 2 to 4", {0x80, 0, 0, 0}, 1, 0, 0, 2, 1, 4, 1, 4, 4, 1, {0xCE, 0xEE, 0xEE, 0xEE}},
      {"4 bit mirrored", {0x12, 0, 0, 0}, 4, 0, 0, 2, 1, -2, 1, 4, 4, 1, {0x21, 0xEE, 0xEE, 0xEE}},
      {"16 bit", {1, 2, 3, 4}, 16, 0, 0, 2, 1, -2, 1, 4, 4, 1, {3, 4, 1, 2}},
      {"24 bit", {1, 2, 3, 4, 5, 6, 0, 0}, 24, 0, 0, 2, 1, -2, 1, 8, 8, 1, {4, 5, 6, 1, 2, 3, 0xEE, 0xEE}},
      {"32 bit", {1, 2, 3, 4, 5, 6, 7, 8}, 32, 1, 0, 1, 1, 1, 1, 8, 4, 1, {5, 6, 7, 8}},
      // Nothing for a zero size or a depth without a row scaler.
      {"no destination width", {1, 2, 3, 4}, 8, 0, 0, 2, 1, 0, 1, 4, 4, 1, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"no destination height", {1, 2, 3, 4}, 8, 0, 0, 2, 1, 2, 0, 4, 4, 1, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"no source width", {1, 2, 3, 4}, 8, 0, 0, 0, 1, 2, 1, 4, 4, 1, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"no source height", {1, 2, 3, 4}, 8, 0, 0, 2, 0, 2, 1, 4, 4, 1, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"block beyond the stored rows", {1, 2, 3, 4}, 8, 0, 1, 1, 1, 1, 1, 4, 4, 1, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"depth 2", {1, 2, 3, 4}, 2, 0, 0, 2, 1, 2, 1, 4, 4, 1, {0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0xEE fill makes untouched bytes visible, row padding included. In the 1-bit case the
    // four pixels 1, 1, 0, 0 replace only the high nibble, so 0xEE becomes 0xCE.
    std::vector<BYTE> dst(c.expected.size(), 0xEE);
    // The result is 0 for the cases that draw nothing too, so only the buffer tells them apart.
    EXPECT_EQ(ScaleBitmapImage(c.src.data(), dst.data(), c.sx, c.sy, c.sw, c.sh, c.dw, c.dh, c.srcStride,
                               c.dstStride, c.depth, c.rows),
              0);
    EXPECT_EQ(dst, c.expected);
  }
}

// The last pixel of a range is inclusive for the converters and the colour tests alike.
TEST(Pcl5cPixels, ReadersConvertersAndColourTests) {
  const BYTE b1[] = {0x40};
  // The leftmost pixel is the highest bit, so 0x40 sets pixel 1.
  EXPECT_EQ(ReadPixelIndex1(b1, 1, 0, 4), 1u);
  EXPECT_EQ(ReadPixelIndex1(b1, 0, 0, 4), 0u);
  const BYTE b4[] = {0, 0, 0, 0, 0x12};
  // Row 1 at stride 4 starts at byte 4: the readers count rows in memory order, without the flip
  // of the scaler. The high nibble is the left pixel.
  EXPECT_EQ(ReadPixelIndex4(b4, 0, 1, 4), 1u);
  EXPECT_EQ(ReadPixelIndex4(b4, 1, 1, 4), 2u);
  EXPECT_EQ(ReadPixelIndex8(b4, 0, 1, 4), 0x12u);

  // Entries hold red in bits 16 to 23 and blue in the low byte: 0x102030 comes out as 0x10, 0x20,
  // 0x30.
  const DWORD palette[3] = {0x000000, 0x102030, 0x405060};
  struct Case {
    const char* name;
    RowToRgbFn fn;
    std::vector<BYTE> row;
    INT last;
    std::vector<BYTE> rgb;
  } cases[] = {
      {"555 white and blue", ConvertRow555ToRgb, {0xFF, 0x7F, 0x1F, 0x00}, 1, {255, 255, 255, 0, 0, 255}},
      {"565 green", ConvertRow565ToRgb, {0xE0, 0x07}, 0, {0, 255, 0}},
      {"BGR 24", ConvertRowBgr24ToRgb, {1, 2, 3}, 0, {3, 2, 1}},
      {"RGBx 32", ConvertRowRgbx32ToRgb, {1, 2, 3, 9}, 0, {1, 2, 3}},
      {"BGRx 32", ConvertRowBgrx32ToRgb, {1, 2, 3, 9}, 0, {3, 2, 1}},
      {"index 4 of 0x12: entries 1 and 2", ConvertRowIndex4ToRgb, {0x12}, 1, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One spare pixel of three bytes: a converter that runs one pixel past the last overwrites the
    // final 0xEE.
    std::vector<BYTE> out(c.rgb.size() + 3, 0xEE);
    // The return value is the number of bytes written, three a pixel: last 1 gives 6.
    EXPECT_EQ(c.fn(c.row.data(), 0, c.last, 0, 0, palette, out.data()), static_cast<INT>(c.rgb.size()));
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + static_cast<long>(c.rgb.size())), c.rgb);
    EXPECT_EQ(out.back(), 0xEE);
  }

  // Pixels 0 and 1 have equal components; pixel 2, (1, 2, 1), does not, so the answer changes once
  // the range reaches it.
  const BYTE greys[] = {5, 5, 5, 9, 9, 9, 1, 2, 1};
  EXPECT_FALSE(IsRgbRowColored(greys, 0, 1));
  EXPECT_TRUE(IsRgbRowColored(greys, 0, 2));
  const DWORD mixed[2] = {0x777777, 0x770077};
  const BYTE packed1[] = {0x80};  // pixel 0 index 1
  EXPECT_TRUE(IsIndexedRowColored(packed1, 0, 1, mixed));
  const DWORD greyPalette[2] = {0x000000, 0x808080};
  // Pixel 0 uses entry 1 and the other seven entry 0, so both greys are looked up.
  EXPECT_FALSE(IsIndexedRowColored(packed1, 7, 1, greyPalette));
  const BYTE packed8[] = {0, 0, 1};
  // The coloured entry is used by pixel 2 alone, just outside this range.
  EXPECT_FALSE(IsIndexedRowColored(packed8, 1, 8, mixed));
  EXPECT_TRUE(IsIndexedRowColored(packed8, 2, 8, mixed));
  EXPECT_FALSE(IsIndexedRowColored(packed8, 2, 2, mixed)) << "no other depth";
}

}  // namespace
