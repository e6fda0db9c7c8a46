// Pixel sources and line readers over hand-made bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rndrf/pixel_reader.h"

namespace {

// Keeps a header, a colour table and pixel bytes together as one in-memory bitmap for the tests.
// The constructor sizes the bits from the stride and the absolute height, so a negative (top-down)
// height works, and all bytes start at zero. The 1024-byte table has room for 256 entries at any
// depth; for BI_BITFIELDS its first bytes carry the channel masks instead.
struct Dib {
  BITMAPINFOHEADER h{};
  std::vector<BYTE> colors;
  std::vector<BYTE> bits;

  Dib(LONG w, LONG height, WORD bpp, DWORD compression = BI_RGB) {
    h.biSize = sizeof(h);
    h.biWidth = w;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bpp;
    h.biCompression = compression;
    colors.assign(256 * 4, 0);
    bits.assign(static_cast<size_t>(DibStride(w, bpp) * static_cast<ULONGLONG>(height < 0 ? -height : height)), 0);
  }
  void SetColor(int i, BYTE r, BYTE g, BYTE b) {
    // Table entries are stored blue, green, red; the fourth byte stays 0.
    colors[4 * i] = b;
    colors[4 * i + 1] = g;
    colors[4 * i + 2] = r;
  }
  // Top-down row y of a bottom-up bitmap.
  BYTE* Row(LONG y) {
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // With two rows, top row 0 is stored second when the height is 2 and first when it is -2.
    const LONG stored = h.biHeight > 0 ? height - 1 - y : y;
    return bits.data() + DibStride(h.biWidth, h.biBitCount) * stored;
  }
  // The source refers to this object's own memory, as the RowAddress checks below show, so the Dib
  // has to outlive it.
  bool Init(PixelSource* s) { return InitFromBitmap(s, &h, colors.data(), bits.data()); }
};

// An 8 x 8 one-bit pattern whose pixel x of every row is white only at x = 5.
Dib Column5Pattern() {
  Dib d(8, 8, 1);
  d.SetColor(0, 0, 0, 0);
  d.SetColor(1, 255, 255, 255);
  // The leftmost pixel is the highest bit, so x = 5 is 0x80 >> 5 = 0x04. Eight pixels fill only
  // the first byte of the four-byte row.
  for (LONG y = 0; y < 8; ++y) d.Row(y)[0] = 0x80 >> 5;
  return d;
}

TEST(PixelReader, WorkedExamples) {
  Dib pattern = Column5Pattern();
  PixelSource src;
  ASSERT_TRUE(pattern.Init(&src));
  CDIBReaderReadLineCtxStd std1;
  ASSERT_TRUE(std1.Attach(&src, 2));
  EXPECT_EQ(std1.ReadPixel(13), 0xFFFFFFu);  // 13 mod 8 = 5
  EXPECT_EQ(std1.ReadPixel(-3), 0xFFFFFFu);  // -3 mod 8 = 5
  EXPECT_EQ(std1.ReadPixel(4), 0u);

  // Enlarged by 4: an 8 x 8 pattern covers 32 pixels; x = 0 .. 3 are pixel 0,
  // x = 20 .. 23 pixel 5, and x = -12 .. -9 pixel 5 of the tile to the left.
  auto four = NewPatternReader(4, &src, 0);
  ASSERT_TRUE(four);
  for (LONG x = 0; x < 4; ++x) EXPECT_EQ(four->ReadPixel(x), 0u) << x;
  for (LONG x = 20; x < 24; ++x) EXPECT_EQ(four->ReadPixel(x), 0xFFFFFFu) << x;
  for (LONG x = -12; x < -8; ++x) EXPECT_EQ(four->ReadPixel(x), 0xFFFFFFu) << x;
  // Division has to round down: -13 div 4 = -4, and -4 mod 8 = 4, a black pixel. Rounding toward
  // zero would give -3 and read white pixel 5.
  EXPECT_EQ(four->ReadPixel(-13), 0u);
  auto two = NewPatternReader(2, &src, 0);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->ReadPixel(10), 0xFFFFFFu);
  EXPECT_EQ(two->ReadPixel(11), 0xFFFFFFu);
  EXPECT_EQ(two->ReadPixel(12), 0u);
  EXPECT_EQ(two->ReadPixel(-6), 0xFFFFFFu);  // -6 div 2 = -3, mod 8 = 5

  // The pixel bytes are little-endian. Channels narrower than 8 bits move to the top of their byte
  // with zeros below, so a full 5-bit field reads 0xF8 and a full 6-bit field 0xFC.
  struct Case {
    const char* name;
    WORD bpp;
    DWORD compression;
    std::vector<DWORD> masks;
    std::vector<BYTE> pixel;
    DWORD expected;
  } cases[] = {
      {"16-bit 5-6-5 fields", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xFF, 0xFF}, 0xF8FCF8},
      {"16-bit 5-5-5 fields", 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, {0x1F, 0x00}, 0x0000F8},
      {"16-bit plain 5-5-5", 16, BI_RGB, {}, {0xFF, 0x7F}, 0xF8F8F8},
      {"16-bit plain red", 16, BI_RGB, {}, {0x00, 0x7C}, 0xF80000},
      {"24-bit", 24, BI_RGB, {}, {1, 2, 3}, 0x030201},
      {"32-bit plain", 32, BI_RGB, {}, {10, 20, 30, 40}, 0x1E140A},
      {"32-bit fields red low", 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}, {10, 20, 30, 40}, 0x0A141E},
      {"32-bit wide green spills", 32, BI_BITFIELDS, {0, 0xFFF0, 0}, {0xF0, 0xFF, 0, 0}, 0xFFF0},
      {"2-bit reads black", 2, BI_RGB, {}, {0xFF}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib d(3, 1, c.bpp, c.compression);
    // The masks go where the colour table would start, four bytes each, in the order red, green,
    // blue.
    for (size_t i = 0; i < c.masks.size(); ++i) std::memcpy(d.colors.data() + 4 * i, &c.masks[i], 4);
    const size_t bytes = c.bpp / 8 ? c.bpp / 8 : 1;
    std::memcpy(d.bits.data() + bytes, c.pixel.data(), c.pixel.size());  // pixel 1
    PixelSource s;
    ASSERT_TRUE(d.Init(&s));
    CDIBReaderReadLineCtxStd r;
    r.Attach(&s, 0);
    EXPECT_EQ(r.ReadPixel(c.bpp == 2 ? 0 : 1), c.expected);
  }
}

TEST(PixelReader, FourBitNibblesAndRowOrder) {
  for (LONG height : {2, -2}) {
    SCOPED_TRACE(height);
    Dib d(3, height, 4);
    // Red is the index times 16, so a nibble n reads back as n << 20 and each expected colour
    // names its nibble.
    for (int i = 0; i < 16; ++i) d.SetColor(i, static_cast<BYTE>(i * 16), 0, 0);
    // The high nibble is the left pixel: 0x12 gives index 1 at x = 0 and index 2 at x = 1.
    d.Row(0)[0] = 0x12;  // pixels 0 and 1 of the top row
    d.Row(0)[1] = 0x30;
    d.Row(1)[0] = 0xF0;
    PixelSource s;
    ASSERT_TRUE(d.Init(&s));
    CDIBReaderReadLineCtxStd top, bottom, wrapped;
    top.Attach(&s, 0);
    bottom.Attach(&s, 1);
    wrapped.Attach(&s, -1);  // rows wrap: -1 is the bottom row
    EXPECT_EQ(top.ReadPixel(0), 0x100000u);
    EXPECT_EQ(top.ReadPixel(1), 0x200000u);
    EXPECT_EQ(top.ReadPixel(2), 0x300000u);
    EXPECT_EQ(bottom.ReadPixel(0), 0xF00000u);
    // The column wraps as well: 3 mod 3 = 0, the pixel holding 0xF.
    EXPECT_EQ(wrapped.ReadPixel(3), 0xF00000u);
    EXPECT_EQ(RowAddress(&s, 0), d.Row(0));
    EXPECT_EQ(RowAddress(&s, 5), d.Row(1));
    EXPECT_EQ(DestRowAddress(&d.h, d.bits.data(), 1, false), d.Row(1));
    // Destination rows wrap only when the last argument is true. Row 2 of two is otherwise refused
    // with null; with wrapping it becomes row 0.
    EXPECT_EQ(DestRowAddress(&d.h, d.bits.data(), 2, false), nullptr);
    EXPECT_EQ(DestRowAddress(&d.h, d.bits.data(), 2, true), d.Row(0));
  }
}

TEST(PixelReader, SolidGreyAndRefusals) {
  PixelSource s;
  ASSERT_TRUE(InitSolid(&s, 0x123456));
  CDIBReaderReadLineCtxStd r;
  r.Attach(&s, 7);
  EXPECT_EQ(r.Width(), 0x7FFFFFFF);
  // The extreme columns check that wrapping by the huge width neither overflows nor changes the
  // colour.
  for (LONG x : {0, 1, -1, 0x7FFFFFFE, -0x7FFFFFFF}) EXPECT_EQ(r.ReadPixel(x), 0x123456u) << x;
  CDIBReaderReadLineCtxEnlarge e;
  ASSERT_TRUE(e.Attach(&s, 0));
  EXPECT_EQ(e.Width(), 1);
  EXPECT_EQ(e.ReadPixel(123456789), 0x123456u);

  EXPECT_EQ(GreyOf(0xFFFFFF), 255);
  // The weights are 5, 9 and 2 sixteenths for red, green and blue, rounded down: 9 * 255 / 16 =
  // 143.4 gives 143.
  EXPECT_EQ(GreyOf(0x00FF00), 143);
  EXPECT_EQ(GreyOf(0xFF0000), 79);
  EXPECT_EQ(GreyOf(0x0000FF), 31);

  Dib rle(4, 4, 8, BI_RLE8);
  EXPECT_FALSE(rle.Init(&s));
  Dib plain(4, 4, 8);
  EXPECT_FALSE(InitFromBitmap(&s, &plain.h, plain.colors.data(), nullptr));
  EXPECT_FALSE(InitFromBitmap(&s, nullptr, plain.colors.data(), plain.bits.data()));
  Dib empty(4, 4, 8);
  // The width is cleared after the bits were allocated, so the zero width is the only reason left
  // to refuse.
  empty.h.biWidth = 0;
  EXPECT_FALSE(empty.Init(&s));
  // A palette bitmap without colour table reads as the solid colour: black
  // for a fresh source.
  Dib noTable(4, 1, 8);
  noTable.bits[0] = 7;
  // The source s was given 0x123456 above, so a new one is needed to see the default colour.
  PixelSource fresh;
  ASSERT_TRUE(InitFromBitmap(&fresh, &noTable.h, nullptr, noTable.bits.data()));
  CDIBReaderReadLineCtxStd q;
  q.Attach(&fresh, 0);
  EXPECT_EQ(q.ReadPixel(0), 0u);
}

}  // namespace
