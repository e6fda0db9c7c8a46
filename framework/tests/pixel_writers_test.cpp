// Pixel writers of the scaled-bitmap copies.
#include "framework/drawing/pixel_writers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PixelWriters, CopyOnePixelToABitPosition) {
  // Two stored rows of 8 bytes; the pixel is read from row 1.
  std::vector<BYTE> src(16, 0);
  const BYTE row1[8] = {0x5A, 0xC3, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  std::copy(row1, row1 + 8, src.begin() + 8);
  struct Case {
    DWORD bits;
    INT x;
    DWORD bitPos;
    BYTE fill;
    std::vector<BYTE> out;
  } cases[] = {
      {1, 1, 0, 0x00, {0x80, 0x00, 0x00, 0x00, 0x00}},  // 0x5A bit 6 is set
      {1, 2, 9, 0xFF, {0xFF, 0xBF, 0xFF, 0xFF, 0xFF}},  // 0x5A bit 5 is clear
      {4, 1, 4, 0x00, {0x0A, 0x00, 0x00, 0x00, 0x00}},  // low nibble of 0x5A
      {4, 2, 0, 0xFF, {0xCF, 0xFF, 0xFF, 0xFF, 0xFF}},  // high nibble of 0xC3
      {8, 2, 8, 0x00, {0x00, 0x11, 0x00, 0x00, 0x00}},
      {16, 1, 16, 0x00, {0x00, 0x00, 0x11, 0x22, 0x00}},
      {24, 1, 0, 0x00, {0x22, 0x33, 0x44, 0x00, 0x00}},
      {32, 1, 8, 0x00, {0x00, 0x33, 0x44, 0x55, 0x66}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, x " << c.x);
    std::vector<BYTE> out(5, c.fill);
    const PixelWriter write = GetPixelWriter(c.bits);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write(src.data(), c.x, 1, 8, out.data(), c.bitPos), c.bits);
    EXPECT_EQ(out, c.out);
  }
  EXPECT_EQ(GetPixelWriter(2), nullptr);
  EXPECT_EQ(GetPixelWriter(0), nullptr);
}

}  // namespace
