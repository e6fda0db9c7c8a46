// Pixel readers, raw copiers, the grey transfer, palettes and the
// colour-page tests of the PCL XL emitter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "xl_image_fixture.h"

namespace xltest {
namespace {

using Reader = CPdlPclXL::PixelReader;

// Readers against the conversion rules, over a 5 x 3 rectangle of a 7 x 4
// bitmap of every depth (so rows are padded and the rectangle starts inside).
TEST(PclXlPixels, ReadersConvertEveryDepth) {
  struct Case {
    const char* name;
    WORD bits;
    Reader grey, rgb;
    int layout;
  };
  const Case cases[] = {
      {"1", 1, CPdlPclXL::GetGray1, CPdlPclXL::GetRGB1, 0},
      {"4", 4, CPdlPclXL::GetGray4, CPdlPclXL::GetRGB4, 0},
      {"8", 8, CPdlPclXL::GetGray8, CPdlPclXL::GetRGB8, 0},
      {"555", 16, CPdlPclXL::GetGray16Rgb555, CPdlPclXL::GetRGB16Rgb555, 1},
      {"565", 16, CPdlPclXL::GetGray16Rgb565, CPdlPclXL::GetRGB16Rgb565, 2},
      {"24", 24, CPdlPclXL::GetGray24, CPdlPclXL::GetRGB24, 0},
      {"32 rgb888", 32, CPdlPclXL::GetGray32Rgb888, CPdlPclXL::GetRGB32Rgb888, 3},
      {"32 bgr888", 32, CPdlPclXL::GetGray32Bgr888, CPdlPclXL::GetRGB32Bgr888, 4},
  };
  for (const Case& c : cases) {
    CMemBitmap bm(7, 4, c.bits);
    bm.Fill(c.bits);
    for (int i = 0; i < 256; ++i) bm.colors[i] = RGBQUAD{BYTE(i * 7), BYTE(255 - i), BYTE(i * 3), 0};
    const int x0 = 1, y0 = 1, w = 5, h = 3;  // from the top
    const INT firstRow = 4 - 1 - y0;
    std::vector<BYTE> grey(64, 0xEE), rgb(64, 0xEE), packed(64, 0xEE);
    const ptrdiff_t stride = static_cast<ptrdiff_t>(bm.Stride());
    EXPECT_EQ(c.grey(bm.data.data(), x0, firstRow, x0 + w, firstRow - h, w, stride, grey.data(), bm.colors, false),
              24u)
        << c.name;
    EXPECT_EQ(c.rgb(bm.data.data(), x0, firstRow, x0 + w, firstRow - h, w, stride, rgb.data(), bm.colors, true), 48u)
        << c.name;
    EXPECT_EQ(c.rgb(bm.data.data(), x0, firstRow, x0 + w, firstRow - h, w, stride, packed.data(), bm.colors, false),
              45u)
        << c.name;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int r = 0, g = 0, b = 0;
        PixelRgb(bm, x0 + x, y0 + y, &r, &g, &b, c.layout);
        EXPECT_EQ(grey[y * 8 + x], Grey(r, g, b)) << c.name << " " << x << "," << y;
        EXPECT_EQ(rgb[y * 16 + 3 * x], r) << c.name;
        EXPECT_EQ(rgb[y * 16 + 3 * x + 1], g) << c.name;
        EXPECT_EQ(rgb[y * 16 + 3 * x + 2], b) << c.name;
        EXPECT_EQ(packed[y * 15 + 3 * x + 2], b) << c.name;
      }
      // Grey rows of width 5 take 3 zero bytes, RGB rows one.
      EXPECT_EQ(std::string(grey.begin() + y * 8 + 5, grey.begin() + y * 8 + 8), std::string(3, '\0')) << c.name;
      EXPECT_EQ(rgb[y * 16 + 15], 0) << c.name;
    }
  }
}

TEST(PclXlPixels, ChannelExpansionAndWeights) {
  CMemBitmap bw(8, 1, 1);
  bw.colors[1] = RGBQUAD{255, 255, 255, 0};
  bw.Row(0)[0] = 0x0F;
  BYTE out[8];
  CPdlPclXL::GetGray1(bw.data.data(), 0, 0, 8, -1, 8, 4, out, bw.colors, false);
  EXPECT_EQ(std::vector<BYTE>(out, out + 8), (std::vector<BYTE>{0, 0, 0, 0, 255, 255, 255, 255}));

  CMemBitmap w16(2, 1, 16);
  const WORD px[2] = {0x7FFF, 0x07E0};  // 5-5-5 white; 5-6-5 green 63
  std::memcpy(w16.Row(0), px, 4);
  BYTE rgb[8];
  CPdlPclXL::GetRGB16Rgb555(w16.data.data(), 0, 0, 1, -1, 1, 4, rgb, nullptr, false);
  EXPECT_EQ(std::vector<BYTE>(rgb, rgb + 3), (std::vector<BYTE>{255, 255, 255}));
  CPdlPclXL::GetRGB16Rgb565(w16.data.data(), 1, 0, 2, -1, 1, 4, rgb, nullptr, false);
  EXPECT_EQ(std::vector<BYTE>(rgb, rgb + 3), (std::vector<BYTE>{0, 255, 0}));

  // Pure red is grey 79 before any transfer.
  CMemBitmap red(1, 1, 24);
  red.Row(0)[2] = 255;
  BYTE g[4];
  CPdlPclXL::GetGray24(red.data.data(), 0, 0, 1, -1, 1, 4, g, nullptr, false);
  EXPECT_EQ(g[0], 79);
}

TEST(PclXlPixels, GreyTransfer) {
  struct Case {
    INT contrast, brightness, in, out;
  };
  const Case cases[] = {
      {0, 0, 37, 37},     {100, 0, 64, 0},      {100, 0, 192, 255}, {-100, 0, 0, 64},
      {-100, 0, 255, 191}, {0, -100, 255, 127}, {0, 100, 0, 127},   {50, 20, 128, 153},
  };
  CPdlPclXL pdl;
  for (const Case& c : cases) {
    pdl.m_nGrayContrast = c.contrast;
    pdl.m_nGrayBrightness = c.brightness;
    EXPECT_EQ(pdl.TransferGrayBrightContrast(c.in), c.out) << c.contrast << " " << c.brightness << " " << c.in;
  }
}

TEST(PclXlPixels, RawCopiers) {
  CMemBitmap bm(16, 1, 4);
  bm.Row(0)[0] = 0xAB;
  BYTE out[4] = {0x11, 0x11, 0, 0};
  EXPECT_EQ(CPdlPclXL::GetDrct(4)(bm.data.data(), 1, 0, 8, out, 0), 4);  // low nibble B into the high one
  EXPECT_EQ(out[0], 0xB1);
  EXPECT_EQ(CPdlPclXL::GetDrct(4)(bm.data.data(), 0, 0, 8, out, 4), 4);
  EXPECT_EQ(out[0], 0xBA);
  CMemBitmap one(8, 1, 1);
  one.Row(0)[0] = 0x40;
  BYTE bits = 0xFF;
  EXPECT_EQ(CPdlPclXL::GetDrct(1)(one.data.data(), 0, 0, 4, &bits, 3), 1);  // a clear bit clears
  EXPECT_EQ(bits, 0xEF);
  EXPECT_EQ(CPdlPclXL::GetDrct(1)(one.data.data(), 1, 0, 4, &bits, 3), 1);
  EXPECT_EQ(bits, 0xFF);
  EXPECT_EQ(CPdlPclXL::GetDrct(24)(bm.data.data(), 0, 0, 8, out, 8), 24);
  EXPECT_EQ(CPdlPclXL::GetDrct(2), nullptr);
}

TEST(PclXlPixels, CutImageLeftSide) {
  const BYTE src[3] = {0xA5, 0x3C, 0xF0};
  BYTE dst[3] = {0xEE, 0xEE, 0xEE};
  // Column 3, 10 pixels: span 2, byte count 2.
  CPdlPclXL::CutImageLeftSide(3, 2, 2, src, dst);
  EXPECT_EQ(dst[0], static_cast<BYTE>((0xA5 << 3) | (0x3C >> 5)));
  EXPECT_EQ(dst[1], static_cast<BYTE>(0x3C << 3));
  // Column 5, 6 pixels: span 2, byte count 1: only the first byte.
  BYTE d2[2] = {0xEE, 0xEE};
  CPdlPclXL::CutImageLeftSide(5, 2, 1, src, d2);
  EXPECT_EQ(d2[0], static_cast<BYTE>((0xA5 << 5) | (0x3C >> 3)));
  EXPECT_EQ(d2[1], 0xEE);
  // Column 8: whole bytes.
  CPdlPclXL::CutImageLeftSide(8, 2, 2, src, d2);
  EXPECT_EQ(d2[0], 0x3C);
  EXPECT_EQ(d2[1], 0xF0);
}

TEST(PclXlPixels, Palettes) {
  RGBQUAD table[256];
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i / 2), BYTE(255 - i), 0};
  struct Case {
    const char* name;
    BYTE space;
    INT count, bits;
    bool order;
    size_t size;
    size_t used;  // entries from the table
  };
  const Case cases[] = {
      {"8-bit count 0", 2, 0, 8, false, 768, 256}, {"8-bit count 256", 2, 256, 8, false, 768, 256},
      {"4-bit count 3", 2, 3, 4, false, 48, 3},    {"order flag", 2, 2, 1, true, 6, 2},
      {"grey 4-bit", 1, 16, 4, false, 16, 16},
  };
  for (const Case& c : cases) {
    ImageRig rig(true, c.space);
    rig.pdl.m_nGrayContrast = 100;
    rig.pdl.SendColorSpacePalette(c.space, table, c.count, c.bits, c.order);
    const pxldec::Result r = rig.Close();
    std::string palette;
    for (const auto& it : r.items)
      if (it.op == pclxl::kSetColorSpace) palette = it.Find(pclxl::kAttrPaletteData)->bytes;
    ASSERT_EQ(palette.size(), c.size) << c.name;
    const size_t per = c.space == 1 ? 1 : 3;
    for (size_t i = 0; i < palette.size() / per; ++i) {
      const RGBQUAD q = table[i];
      for (size_t k = 0; k < per; ++k) {
        BYTE want = 0;
        if (i < c.used) {
          if (per == 1) {
            CPdlPclXL t;
            t.m_nGrayContrast = 100;
            want = t.TransferGrayBrightContrast(Grey(q.rgbRed, q.rgbGreen, q.rgbBlue));
          } else {
            const BYTE rgb[3] = {q.rgbRed, q.rgbGreen, q.rgbBlue};
            const BYTE bgr[3] = {q.rgbBlue, q.rgbGreen, q.rgbRed};
            want = c.order ? bgr[k] : rgb[k];
          }
        }
        EXPECT_EQ(static_cast<BYTE>(palette[i * per + k]), want) << c.name << " entry " << i;
      }
    }
  }
}

TEST(PclXlPixels, ColourPageTests) {
  const BYTE greyRows[6] = {5, 5, 5, 200, 200, 200};
  const BYTE colourRows[6] = {5, 5, 5, 200, 201, 200};
  EXPECT_FALSE(CPdlPclXL::IsColorBitmapDirect(greyRows, 2, 1, 6));
  EXPECT_TRUE(CPdlPclXL::IsColorBitmapDirect(colourRows, 2, 1, 6));
  RGBQUAD table[2] = {{9, 9, 9, 0}, {0, 0, 255, 0}};
  const BYTE bits[4] = {0x00, 0, 0, 0};
  EXPECT_FALSE(CPdlPclXL::IsColorBitmapIndexed(bits, 8, 1, 4, 1, table));
  const BYTE one[4] = {0x01, 0, 0, 0};
  EXPECT_TRUE(CPdlPclXL::IsColorBitmapIndexed(one, 8, 1, 4, 1, table));
  EXPECT_FALSE(CPdlPclXL::IsColorBitmapIndexed(one, 8, 1, 4, 24, table));

  // Through an image: a grey picture in colour output leaves the page
  // monochrome, one coloured pixel marks it.
  for (bool bColour : {false, true}) {
    ImageRig rig;
    rig.pdl.m_bCountColorPages = 1;
    CMemBitmap bm(4, 3, 24);
    for (BYTE& b : bm.data) b = 0x40;
    if (bColour) bm.TopRow(2)[3 * 3 + 1] = 0x41;
    rig.pdl.SendImage(&bm, 0, 0, 4, 3, 10, 10, 4, 3);
    EXPECT_EQ(rig.pdl.IsColorPage(), bColour);
    rig.Close();
  }
}

// The 24-bit reader copies chunks without colour as they are and swaps the
// others: rows of white, grey and coloured pixels (a text page in colour),
// against the plain reader and the plain colour test, with a single coloured
// channel at every position of the row and every column offset.
TEST(PclXlPixels, WhiteAndGreyChunksReadAsThePlainLoop) {
  constexpr INT kWidth = 29;
  const ptrdiff_t stride = ((kWidth + 3) * 24 + 31) / 32 * 4;
  std::vector<BYTE> page(static_cast<size_t>(stride), 0xFF);
  // Pixels 9 to 12 grey levels, 20 a black one: glyph edges on white.
  for (INT x = 9; x <= 12; ++x) std::memset(&page[3 * static_cast<size_t>(x)], 40 * (x - 8), 3);
  std::memset(&page[60], 0, 3);
  auto check = [&](const std::vector<BYTE>& bits, const char* what, size_t k) {
    for (INT first = 0; first < 3; ++first) {
      const INT width = kWidth - first;
      for (bool pad : {false, true}) {
        std::vector<BYTE> fast(static_cast<size_t>(stride) + 8, 0xAA), plain = fast;
        bool bColour = !bits.empty();
        const size_t nFast = CPdlPclXL::GetRGB24Tested(bits.data(), first, 0, first + width, -1, width, stride,
                                                       fast.data(), pad, &bColour);
        const size_t nPlain = CPdlPclXL::GetRGB24Plain(bits.data(), first, 0, first + width, -1, width, stride,
                                                       plain.data(), nullptr, pad);
        ASSERT_EQ(nFast, nPlain) << what << " " << k << " first " << first;
        ASSERT_EQ(fast, plain) << what << " " << k << " first " << first;
        std::vector<BYTE> same(static_cast<size_t>(stride) + 8, 0xAA);
        CPdlPclXL::GetRGB24(bits.data(), first, 0, first + width, -1, width, stride, same.data(), nullptr, pad);
        ASSERT_EQ(same, plain) << what << " " << k << " first " << first;
        ASSERT_EQ(bColour, CPdlPclXL::IsColorBitmapDirectPlain(plain.data(), width, 1, nPlain))
            << what << " " << k << " first " << first;
      }
    }
  };
  check(page, "grey page", 0);
  for (size_t k = 0; k < 3 * static_cast<size_t>(kWidth); ++k) {
    std::vector<BYTE> bits = page;
    bits[k] ^= 0x01;
    check(bits, "coloured byte", k);
  }
}

// The word-at-a-time 24-bit reader and colour test against their plain
// loops: every width up to a few words, column offsets that put the words at
// every alignment, and one differing channel at every position.
TEST(PclXlPixels, WordLoopsMatchThePlainLoops) {
  constexpr INT kMaxWidth = 37;
  const ptrdiff_t stride = ((kMaxWidth + 3) * 24 + 31) / 32 * 4;
  std::vector<BYTE> bits(static_cast<size_t>(stride) * 2);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i * 37 + 11);
  for (INT first = 0; first < 3; ++first) {
    for (INT width = 1; width <= kMaxWidth; ++width) {
      for (bool pad : {false, true}) {
        std::vector<BYTE> fast(static_cast<size_t>(stride) * 2 + 8, 0xAA), plain = fast;
        const size_t nFast = CPdlPclXL::GetRGB24(bits.data(), first, 1, first + width, -1, width, stride,
                                                 fast.data(), nullptr, pad);
        const size_t nPlain = CPdlPclXL::GetRGB24Plain(bits.data(), first, 1, first + width, -1, width, stride,
                                                       plain.data(), nullptr, pad);
        ASSERT_EQ(nFast, nPlain) << "first " << first << " width " << width;
        ASSERT_EQ(fast, plain) << "first " << first << " width " << width;
        // Red, green, blue out of a blue, green, red source.
        ASSERT_EQ(fast[0], bits[static_cast<size_t>(stride + 3 * first + 2)]);
        ASSERT_EQ(fast[2], bits[static_cast<size_t>(stride + 3 * first)]);
      }
    }
  }
  for (INT width = 1; width <= kMaxWidth; ++width) {
    const size_t cbRow = 3 * static_cast<size_t>(width) + 5;
    std::vector<BYTE> rows(2 * cbRow, 0x80);
    EXPECT_FALSE(CPdlPclXL::IsColorBitmapDirect(rows.data(), width, 2, cbRow)) << width;
    // Grey pixels of different levels side by side are still grey.
    for (INT x = 0; x < width; ++x) std::memset(&rows[cbRow + 3 * static_cast<size_t>(x)], x * 7, 3);
    EXPECT_FALSE(CPdlPclXL::IsColorBitmapDirect(rows.data(), width, 2, cbRow)) << width;
    // A colour byte in the padding is not a pixel.
    rows[cbRow - 1] = 1;
    EXPECT_FALSE(CPdlPclXL::IsColorBitmapDirect(rows.data(), width, 2, cbRow)) << width;
    for (size_t k = 0; k < 2 * cbRow; ++k) {
      std::vector<BYTE> changed = rows;
      changed[k] ^= 0x01;
      const bool plain = CPdlPclXL::IsColorBitmapDirectPlain(changed.data(), width, 2, cbRow);
      ASSERT_EQ(CPdlPclXL::IsColorBitmapDirect(changed.data(), width, 2, cbRow), plain)
          << "width " << width << " byte " << k;
      ASSERT_EQ(plain, k % cbRow < 3 * static_cast<size_t>(width)) << "width " << width << " byte " << k;
    }
  }
}

}  // namespace
}  // namespace xltest
