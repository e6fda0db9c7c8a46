// Image data blocks: what each builder hands to the render module's
// encoders, the framing around their codes, and the buffer bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "xl_image_fixture.h"

namespace xltest {
namespace {

std::vector<uint8_t> Row(const std::vector<BYTE>& all, size_t cbRow, size_t i) {
  return std::vector<uint8_t>(all.begin() + static_cast<ptrdiff_t>(i * cbRow),
                              all.begin() + static_cast<ptrdiff_t>((i + 1) * cbRow));
}

// Every row length from 1 to a few hundred bytes, with content no encoder
// can shorten (each byte differs from its neighbours and from the seed):
// the codes stay within BlockCapacity and decode to the rows.
TEST(PclXlImageBlocks, WorstCaseRoundTripsWithinBounds) {
  ImageRig rig;
  std::mt19937 rnd(7);
  for (INT width = 1; width <= 110; ++width) {
    const INT rows = 3;
    CMemBitmap bm(width, rows, 24);
    for (size_t i = 0; i < bm.data.size(); ++i) bm.data[i] = static_cast<BYTE>(i % 2 ? rnd() | 1 : (rnd() & 0xFE));
    const size_t cbRow = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<BYTE> raw(cbRow * rows);
    CPdlPclXL::GetRGB24(bm.data.data(), 0, rows - 1, width, -1, width, static_cast<ptrdiff_t>(bm.Stride()), raw.data(),
                        nullptr, true);
    for (BYTE mode : {BYTE(1), BYTE(3)}) {
      const size_t cap = CPdlPclXL::BlockCapacity(mode, cbRow, rows);
      std::vector<BYTE> out(cap + 64, 0xCD);
      std::vector<BYTE> seed(cbRow, 0);
      const size_t n = rig.pdl.GetReverseBitmapDirectRGB(mode, bm.data.data(), 0, rows - 1, width, rows, cbRow,
                                                          static_cast<ptrdiff_t>(bm.Stride()), out.data(), cap,
                                                          seed.data(), CPdlPclXL::GetRGB24, nullptr);
      ASSERT_GT(n, 0u) << "width " << width << " mode " << int(mode);
      ASSERT_LE(n, cap) << "width " << width << " mode " << int(mode);
      EXPECT_EQ(out[cap], 0xCD);
      if (mode == 1) {
        const auto d = pxldec::DecodePackBits(out.data(), n);
        ASSERT_TRUE(d);
        EXPECT_EQ(*d, std::vector<uint8_t>(raw.begin(), raw.end())) << width;
      } else {
        std::vector<uint8_t> s(cbRow, 0);
        size_t pos = 0;
        for (INT i = 0; i < rows; ++i) {
          const size_t len = out[pos] | (out[pos + 1] << 8);
          const auto d = pxldec::DecodeDeltaRow(out.data() + pos + 2, len, s);
          ASSERT_TRUE(d);
          EXPECT_EQ(*d, Row(raw, cbRow, static_cast<size_t>(i))) << width;
          s = *d;
          pos += len + 2;
        }
        EXPECT_EQ(pos, n);
        EXPECT_EQ(std::vector<uint8_t>(seed.begin(), seed.end()), s) << "the seed keeps the last row";
      }
    }
  }
  // A 4-byte row can take 2 + 9 x 4 / 8 + 1 = 7 bytes in delta row, more
  // than one and a half times its size.
  EXPECT_GE(CPdlPclXL::BlockCapacity(3, 4, 1), 7u);
}

// The grey and indexed builders in run-length mode over rows of 1 to 300
// pixels: literals, and pairs with a single byte between them ("A A B",
// the PackBits worst case of (4n + 2) / 3). The code stays within
// BlockCapacity and decodes to the rows, padding zeroed.
TEST(PclXlImageBlocks, GreyAndIndexedRoundTripsWithinBounds) {
  ImageRig rig;
  std::mt19937 rnd(11);
  RGBQUAD grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  bool bWorstReached = false;
  for (INT width = 1; width <= 300; ++width) {
    for (int kind = 0; kind < 2; ++kind) {
      constexpr INT rows = 3;
      CMemBitmap bm(width, rows, 8);
      for (LONG y = 0; y < rows; ++y) {
        BYTE* row = bm.TopRow(y);
        for (INT x = 0; x < width; ++x) {
          const BYTE a = static_cast<BYTE>(2 * (x / 3) + 3 * y);
          row[x] = kind == 0 ? static_cast<BYTE>(x % 2 ? rnd() | 1 : rnd() & 0xFE) : x % 3 == 2 ? BYTE(a + 1) : a;
        }
      }
      const size_t cbRow = (static_cast<size_t>(width) + 3) & ~size_t{3};
      std::vector<uint8_t> expected;
      for (LONG y = 0; y < rows; ++y) {
        const BYTE* row = bm.TopRow(y);
        expected.insert(expected.end(), row, row + width);
        expected.resize(expected.size() + cbRow - static_cast<size_t>(width), 0);
      }
      const size_t cap = CPdlPclXL::BlockCapacity(1, cbRow, rows);
      for (int builder = 0; builder < 2; ++builder) {
        SCOPED_TRACE(std::to_string(width) + (kind ? " pairs" : " literals") + (builder ? " indexed" : " grey"));
        std::vector<BYTE> out(cap + 64, 0xCD);
        const ptrdiff_t stride = static_cast<ptrdiff_t>(bm.Stride());
        const size_t n =
            builder == 0
                ? rig.pdl.GetReverseBitmapDirect(1, bm.data.data(), 0, rows - 1, width, rows, stride, out.data(), cap,
                                                 CPdlPclXL::GetGray8, grey)
                : rig.pdl.GetReverseBitmapIndexed(1, bm.data.data(), 0, rows - 1, width, rows, stride, out.data(),
                                                  cap, 8, grey);
        ASSERT_GT(n, 0u);
        ASSERT_LE(n, cap);
        EXPECT_EQ(out[cap], 0xCD);
        if (n == cap && n > expected.size()) bWorstReached = true;
        const auto d = pxldec::DecodePackBits(out.data(), n);
        ASSERT_TRUE(d);
        EXPECT_EQ(*d, expected);
      }
    }
  }
  EXPECT_TRUE(bWorstReached) << "no block reached the PackBits worst case";
}

TEST(PclXlImageBlocks, DeltaRowFraming) {
  ImageRig rig;
  CMemBitmap bm(4, 4, 24);  // rows of 12 bytes
  for (LONG y = 0; y < 4; ++y)
    for (int i = 0; i < 12; ++i) bm.TopRow(y)[i] = static_cast<BYTE>(y < 2 ? 0 : 9);
  std::vector<BYTE> seed(12, 0), out(CPdlPclXL::BlockCapacity(3, 12, 2));
  // Rows equal to the seed: two zero length bytes each.
  size_t n = rig.pdl.GetReverseBitmapDirectRGB(3, bm.data.data(), 0, 3, 4, 2, 12, 12, out.data(), out.size(),
                                                seed.data(), CPdlPclXL::GetRGB24, nullptr);
  EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + static_cast<ptrdiff_t>(n)), std::vector<BYTE>(4, 0));
  // The next block's first row is coded against the last row of the block
  // before: only the change to 9s, and the row after it equal.
  n = rig.pdl.GetReverseBitmapDirectRGB(3, bm.data.data(), 0, 1, 4, 2, 12, 12, out.data(), out.size(), seed.data(),
                                        CPdlPclXL::GetRGB24, nullptr);
  const std::vector<uint8_t> zeros(12, 0);
  const size_t len = out[0] | (out[1] << 8);
  const auto d = pxldec::DecodeDeltaRow(out.data() + 2, len, zeros);
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, std::vector<uint8_t>(12, 9));
  EXPECT_EQ(n, 2 + len + 2);
  EXPECT_EQ(out[2 + len], 0);
  EXPECT_EQ(out[3 + len], 0);
}

TEST(PclXlImageBlocks, BuildersAndTheirLimits) {
  CMemBitmap grey(6, 2, 8);
  for (int i = 0; i < 256; ++i) grey.colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  grey.Fill(3);
  std::vector<BYTE> out(256);
  {
    // Brightness and contrast 0: the reader's bytes unchanged.
    ImageRig rig(true, 1);
    std::vector<BYTE> direct(16);
    CPdlPclXL::GetGray8(grey.data.data(), 0, 1, 6, -1, 6, 8, direct.data(), grey.colors, true);
    const size_t n = rig.pdl.GetReverseBitmapDirect(1, grey.data.data(), 0, 1, 6, 2, 8, out.data(), out.size(),
                                                     CPdlPclXL::GetGray8, grey.colors);
    const auto d = pxldec::DecodePackBits(out.data(), n);
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, std::vector<uint8_t>(direct.begin(), direct.end()));
    // With a contrast the pixels change, the padding does not.
    rig.pdl.m_nGrayContrast = 100;
    const size_t n0 = rig.pdl.GetReverseBitmapDirect(0, grey.data.data(), 0, 1, 6, 2, 8, out.data(), out.size(),
                                                      CPdlPclXL::GetGray8, grey.colors);
    ASSERT_EQ(n0, 16u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], rig.pdl.TransferGrayBrightContrast(direct[i]));
    EXPECT_EQ(out[6], 0);
    EXPECT_EQ(out[7], 0);
    // A buffer below the block's worst case builds nothing.
    EXPECT_EQ(rig.pdl.GetReverseBitmapDirect(1, grey.data.data(), 0, 1, 6, 2, 8, out.data(),
                                             CPdlPclXL::BlockCapacity(1, 8, 2) - 1, CPdlPclXL::GetGray8, grey.colors),
              0u);
  }
  {
    // Without a render module there is no encoder: modes 1 and 3 give 0.
    ImageRig rig(false);
    std::vector<BYTE> seed(20);
    CMemBitmap rgb(6, 2, 24);
    EXPECT_EQ(rig.pdl.GetReverseBitmapDirect(1, grey.data.data(), 0, 1, 6, 2, 8, out.data(), out.size(),
                                             CPdlPclXL::GetGray8, grey.colors),
              0u);
    EXPECT_EQ(rig.pdl.GetReverseBitmapDirectRGB(3, rgb.data.data(), 0, 1, 6, 2, 20, 20, out.data(), out.size(),
                                                seed.data(), CPdlPclXL::GetRGB24, nullptr),
              0u);
    EXPECT_EQ(rig.pdl.GetReverseBitmapIndexed(1, grey.data.data(), 0, 1, 6, 2, 8, out.data(), out.size(), 8,
                                              grey.colors),
              0u);
    EXPECT_EQ(rig.pdl.GetReverseBitmapIndexed(0, grey.data.data(), 0, 1, 6, 2, 8, out.data(), out.size(), 8,
                                              grey.colors),
              16u);
  }
  {
    // 1-bit rows cut at column 3, pad bytes zero.
    ImageRig rig;
    CMemBitmap one(40, 1, 1);
    for (BYTE& b : one.data) b = 0xFF;
    one.Row(0)[0] = 0xE7;
    const size_t n = rig.pdl.GetReverseBitmapIndexed(0, one.data.data(), 3, 0, 10, 1, 8, out.data(), out.size(), 1,
                                                      one.colors);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(out[0], static_cast<BYTE>((0xE7 << 3) | (0xFF >> 5)));
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
  }
}

}  // namespace
}  // namespace xltest
