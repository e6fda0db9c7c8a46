// Image services: clip test, pixel copies, colour layouts, pixel extraction,
// quarter turns and raster operations.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rndr_image/image_utils.h"
#include "test_objects.h"

using namespace rndr;
using rndrtest::TestBitmap;
using rndrtest::TestRegion;

namespace {

// A null result does not mean that the image is fully visible. It is also returned when the region
// offers no single rectangle to clip to, and the caller can't tell the two cases apart from the
// result.
TEST(ShouldClipImage, SingleRectangleAndOtherClips) {
  const RECT clip{10, 10, 100, 100};
  // The clip's right and bottom edges count as inside: an image at 10 with width 91 ends on pixel
  // 100 and is not clipped, while width 92 is. Empty and negative sizes are never clipped, even at
  // (0, 0) outside the rectangle.
  struct Case {
    const char* name;
    int x, y, w, h;
    bool clipped;
  } cases[] = {
      {"inside to the last pixel", 10, 10, 91, 91, false},
      {"one column too wide", 10, 10, 92, 91, true},
      {"one row too tall", 10, 10, 91, 92, true},
      {"left of the clip", 9, 10, 91, 91, true},
      {"above the clip", 10, 9, 10, 10, true},
      {"empty image inside", 50, 50, 0, 0, false},
      {"negative width", 0, 0, -1, 5, false},
      {"negative height", 0, 0, 5, -1, false},
  };
  TestRegion rect = TestRegion::Rectangle(clip);
  TestRegion list1 = TestRegion::List({clip});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT* r = ShouldClipImage(c.x, c.y, c.w, c.h, &rect);
    EXPECT_EQ(r != nullptr, c.clipped);
    // The pointer is the region's own rectangle and not a copy, so the caller must not free it,
    // and it is good only as long as the region is.
    if (r) { EXPECT_EQ(r, rect.GetRectangle()); }
    // A list holding exactly one rectangle is treated like a plain rectangle.
    RECT* r2 = ShouldClipImage(c.x, c.y, c.w, c.h, &list1);
    EXPECT_EQ(r2 != nullptr, c.clipped);
    if (r2) { EXPECT_EQ(r2->right, 100); }
  }
  TestRegion two = TestRegion::List({clip, RECT{200, 200, 300, 300}});
  TestRegion path = TestRegion::Path(clip);
  TestRegion none = TestRegion::List({});
  // Two rectangles, a path, an empty list and no region at all yield null, although the image
  // reaches far beyond the clip.
  EXPECT_EQ(ShouldClipImage(0, 0, 500, 500, &two), nullptr);
  EXPECT_EQ(ShouldClipImage(0, 0, 500, 500, &path), nullptr);
  EXPECT_EQ(ShouldClipImage(0, 0, 500, 500, &none), nullptr);
  EXPECT_EQ(ShouldClipImage(0, 0, 500, 500, nullptr), nullptr);
}

// The value of pixel (x, y top-down) in the test images, per depth.
unsigned PixelValue(int x, int y, int bits) {
  const unsigned v = static_cast<unsigned>(x * 7 + y * 13 + 1);
  return bits >= 32 ? v * 0x01010101u : v & ((1u << bits) - 1);
}

// Writes the pattern bottom-up, with y = 0 in the last stored row. The 1 and 4 bpp branches only
// OR bits in, so the bitmap must be all zero beforehand.
void Fill(TestBitmap& bm, int w, int h, int bits) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* row = bm.Row(h - 1 - y);
      const unsigned v = PixelValue(x, y, bits);
      if (bits == 1) {
        if (v) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else if (bits == 4) {
        // The even pixel of a pair sits in the high half of the byte.
        row[x / 2] |= static_cast<BYTE>(x % 2 ? v : v << 4);
      } else {
        for (int b = 0; b < bits / 8; ++b) row[x * bits / 8 + b] = static_cast<BYTE>(v >> (8 * b));
      }
    }
}

// The counterpart of Fill for a packed output buffer. Here row counts stored rows, so the caller
// has to work out which image line it holds.
unsigned ReadOut(const std::vector<BYTE>& out, size_t stride, int row, int i, int bits) {
  const BYTE* p = out.data() + stride * row;
  if (bits == 1) return (p[i / 8] >> (7 - i % 8)) & 1;
  if (bits == 4) return i % 2 ? p[i / 2] & 0xF : p[i / 2] >> 4;
  unsigned v = 0;
  for (int b = 0; b < bits / 8; ++b) v |= static_cast<unsigned>(p[i * bits / 8 + b]) << (8 * b);
  return v;
}

TEST(CopyImageRect, EveryDepthAndDirection) {
  const int W = 13, H = 7;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    TestBitmap bm(W, H, static_cast<WORD>(bits));
    Fill(bm, W, H, bits);
    struct Rect {
      int x, y, w, h;
    } rects[] = {{0, 0, W, H}, {3, 2, 5, 4}, {12, 6, 1, 1}, {1, 0, 11, 7}};
    for (const Rect& r : rects)
      for (int dx : {1, -1})
        for (int dy : {1, -1}) {
          SCOPED_TRACE(testing::Message() << bits << " bpp rect " << r.x << "," << r.y << " " << r.w << "x" << r.h
                                          << " dir " << dx << "," << dy);
          const size_t stride = static_cast<size_t>(RowStride(r.w, bits));
          // The output rows are padded for the width of the rectangle, not of the bitmap. Eight
          // extra bytes behind them reveal a write past the end.
          std::vector<BYTE> out(stride * r.h + 8, 0xA5);
          ASSERT_TRUE(CopyImageRect(r.x, r.y, r.w, r.h, dx, dy, &bm, out.data()));
          for (int j = 0; j < r.h; ++j) {
            const int y = dy < 0 ? r.y + j : r.y + r.h - 1 - j;
            for (int i = 0; i < r.w; ++i) {
              const int x = dx < 0 ? r.x + r.w - 1 - i : r.x + i;
              ASSERT_EQ(ReadOut(out, stride, j, i, bits), PixelValue(x, y, bits)) << "row " << j << " pixel " << i;
            }
            // Bits after the last pixel of a row keep their value.
            const size_t used = (static_cast<size_t>(r.w) * bits + 7) / 8;
            for (size_t b = used; b < stride; ++b) EXPECT_EQ(out[stride * j + b], 0xA5);
            if ((r.w * bits) % 8) {
              // Five pixels at 1 bpp use one byte and leave its three low bits, mask 0x07, which
              // must still show the 0xA5 fill. The copy has to merge its last byte instead of
              // storing it whole.
              const BYTE tailMask = static_cast<BYTE>(0xFF >> ((r.w * bits) % 8));
              EXPECT_EQ(out[stride * j + used - 1] & tailMask, 0xA5 & tailMask);
            }
          }
          for (size_t b = stride * r.h; b < out.size(); ++b) EXPECT_EQ(out[b], 0xA5);
        }
  }
}

TEST(CopyImageRect, RefusesWhatItCannotCopy) {
  TestBitmap bm(10, 5, 8);
  std::vector<BYTE> out(1024);
  // A rectangle that is not wholly inside the bitmap is refused, not cut down. For the huge width,
  // x + w does not fit in an int, so a bounds check that simply adds them could let it through.
  struct Case {
    const char* name;
    int x, y, w, h;
  } cases[] = {{"right edge", 1, 0, 10, 5}, {"bottom edge", 0, 1, 10, 5}, {"negative x", -1, 0, 2, 2},
               {"negative y", 0, -1, 2, 2}, {"negative width", 0, 0, -2, 2}, {"huge width", 5, 0, 0x7FFFFFFF, 1}};
  for (const Case& c : cases) EXPECT_FALSE(CopyImageRect(c.x, c.y, c.w, c.h, 1, 1, &bm, out.data())) << c.name;
  // A depth of 2 bits is not supported, and a null bitmap is refused in the same way.
  TestBitmap odd(4, 4, 2);
  EXPECT_FALSE(CopyImageRect(0, 0, 1, 1, 1, 1, &odd, out.data()));
  EXPECT_FALSE(CopyImageRect(0, 0, 1, 1, 1, 1, nullptr, out.data()));
}

// Layout 0 stands for masks that fit no known layout. With BI_RGB the mask values are ignored, as
// {1, 2, 3} still gives 3, but the pointer itself must not be null.
TEST(RgbLayouts, MasksDecide) {
  struct Case {
    bool sixteen;
    DWORD compression;
    DWORD masks[3];
    int layout;
  } cases[] = {
      {true, BI_RGB, {0, 0, 0}, 1},
      {true, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, 1},
      {true, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 2},
      {true, BI_BITFIELDS, {0x001F, 0x07E0, 0xF800}, 0},
      {false, BI_RGB, {1, 2, 3}, 3},
      {false, BI_BITFIELDS, {0xFF0000, 0x00FF00, 0x0000FF}, 3},
      {false, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}, 4},
      {false, BI_BITFIELDS, {0xFF000000, 0x00FF00, 0x0000FF}, 0},
  };
  for (const Case& c : cases) {
    const int got = c.sixteen ? GetRgb16Layout(c.compression, c.masks) : GetRgb32Layout(c.compression, c.masks);
    EXPECT_EQ(got, c.layout) << c.sixteen << " " << c.masks[0];
  }
  EXPECT_EQ(GetRgb16Layout(BI_RGB, nullptr), 0);
  EXPECT_EQ(GetRgb32Layout(BI_RGB, nullptr), 0);
}

TEST(ExtractPixels, ShiftsAndKeepsToCapacity) {
  const BYTE row[] = {0xB5, 0x3C, 0xE7, 0x19, 0x80};
  // The copy works on whole source bytes, so room in the output lets it write beyond the last
  // pixel. Pixels 3 to 10 at 1 bpp fill one byte, 0xA9, yet with capacity 2 the rest of the second
  // source byte follows as 0xE0.
  struct Case {
    const char* name;
    BYTE bits;
    int first, last, capacity;
    std::vector<BYTE> expected;  // then guard bytes 0xEE
  } cases[] = {
      {"1 bpp, capacity 1", 1, 3, 10, 1, {static_cast<BYTE>((0xB5 << 3 | 0x3C >> 5) & 0xFF)}},
      {"1 bpp, capacity 2", 1, 3, 10, 2, {static_cast<BYTE>((0xB5 << 3 | 0x3C >> 5) & 0xFF), static_cast<BYTE>(0x3C << 3)}},
      {"4 bpp, capacity 2", 4, 1, 4, 2, {0x53, 0xCE}},
      {"4 bpp, capacity 3", 4, 1, 4, 3, {0x53, 0xCE, 0x70}},
      {"aligned 1 bpp", 1, 8, 20, 2, {0x3C, 0xE7}},
      {"aligned 1 bpp, more room", 1, 8, 20, 8, {0x3C, 0xE7}},
      {"aligned 4 bpp cut to capacity", 4, 2, 9, 1, {0x3C}},
      {"8 bpp is a plain copy", 8, 1, 2, 4, {0x3C, 0xE7}},
      {"8 bpp, odd first is still aligned", 8, 3, 3, 4, {0x19}},
      {"2 bpp misaligned writes nothing", 2, 1, 3, 4, {}},
      {"last before first", 1, 5, 4, 4, {}},
      {"capacity 0", 1, 3, 10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> out(16, 0xEE);
    // The result is 0 in every case, including those that write nothing, so it can't be used to
    // tell whether pixels were copied.
    EXPECT_EQ(ExtractPixels(c.bits, c.first, c.last, row, out.data(), c.capacity), 0);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out[i], c.expected[i]) << i;
    for (size_t i = c.expected.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << i;
  }
}

TEST(ExtractPixels, NeverWritesPastCapacity) {
  std::mt19937 rng(5);
  // The loop limit keeps the last pixel out of the final byte of this row, so even a shift that
  // fetches one byte ahead stays inside the buffer.
  std::vector<BYTE> row(64);
  for (BYTE& b : row) b = static_cast<BYTE>(rng());
  for (BYTE bits : {1, 4, 8})
    for (int first = 0; first < 40; ++first)
      for (int last = first; last < first + 60 && last * bits < 64 * 8 - 8; last += 3)
        for (int cap = 1; cap < 12; ++cap) {
          std::vector<BYTE> out(static_cast<size_t>(cap) + 4, 0xEE);
          ExtractPixels(bits, first, last, row.data(), out.data(), cap);
          for (size_t i = static_cast<size_t>(cap); i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE);
          // The bytes written hold the pixels from bit 0 on.
          const int pixels = std::min(last - first + 1, cap * 8 / bits);
          // Only pixels that were both asked for and have room are compared: a capacity of 3 bytes
          // at 4 bpp holds six, however many were requested.
          for (int k = 0; k < pixels; ++k) {
            // Source and output are compared by bit position from the start of each buffer,
            // highest bit first, which lets one check serve all three depths.
            const long long sbit = static_cast<long long>(first + k) * bits;
            const long long dbit = static_cast<long long>(k) * bits;
            for (int b = 0; b < bits; ++b) {
              const int sv = (row[(sbit + b) / 8] >> (7 - (sbit + b) % 8)) & 1;
              const int dv = (out[(dbit + b) / 8] >> (7 - (dbit + b) % 8)) & 1;
              ASSERT_EQ(sv, dv) << int(bits) << " " << first << " " << last << " " << cap << " " << k;
            }
          }
        }
}

TEST(RotateImage90, WorkedExampleAndRoundTrips) {
  // 3 x 2 at 8 bpp: stored row 0 = 1 2 3, row 1 = 4 5 6 (stride 4).
  const BYTE src[] = {1, 2, 3, 0, 4, 5, 6, 0};
  BYTE turned[3 * 4] = {};
  int w = 3, h = 2;
  // Width and height are passed by pointer and swapped by the call, so the way back below starts
  // from 2 x 3 without setting them again.
  ASSERT_EQ(RotateImage90(src, &w, &h, 8, turned, 2), 1);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 3);
  // Source (r, c) goes to row c, column H - 1 - r.
  const BYTE expected[] = {4, 1, 0, 0, 5, 2, 0, 0, 6, 3, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(turned[i], expected[i]) << i;
  BYTE back[8] = {};
  // Orientation 1 is the opposite turn to orientation 2, so it restores the picture and its size.
  // The loop below compares pixels only, not the padding byte of each row.
  ASSERT_EQ(RotateImage90(turned, &w, &h, 8, back, 1), 1);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(back[r * 4 + c], src[r * 4 + c]);
  EXPECT_EQ(RotateImage90(src, &w, &h, 8, nullptr, 2), 0);

  // Every depth: each pixel lands where the orientation says.
  std::mt19937 rng(3);
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (int orientation : {1, 2}) {
      const int W = 11, H = 5;
      const size_t S = static_cast<size_t>(RowStride(W, bits)), D = static_cast<size_t>(RowStride(H, bits));
      std::vector<BYTE> in(S * H);
      for (BYTE& b : in) b = static_cast<BYTE>(rng());
      std::vector<BYTE> out(D * W, 0);
      int ww = W, hh = H;
      ASSERT_EQ(RotateImage90(in.data(), &ww, &hh, bits, out.data(), orientation), 1);
      for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
          // With W = 11 and H = 5, source pixel (0, 0) goes to row 0, column 4 in orientation 2
          // and to row 10, column 0 in orientation 1.
          const int orow = orientation == 2 ? c : W - 1 - c;
          const int ocol = orientation == 2 ? H - 1 - r : r;
          ASSERT_EQ(ReadOut(out, D, orow, ocol, bits), ReadOut(in, S, r, c, bits)) << bits << " " << r << "," << c;
        }
    }
}

// Raster operations checked bit by bit against the truth tables.
int RopBit(int code, int p, int s, int d) { return (code >> (4 * p + 2 * s + d)) & 1; }

TEST(RopTable, MatchesTruthTablesBitByBit) {
  RopTable t;
  t.SetRop(0xCCCC);
  EXPECT_EQ(t.ApplyRop3(0x12, 0x34, 0x56), 0x34);
  t.SetRop(0xF0F0);
  EXPECT_EQ(t.ApplyRop3(0x12, 0x34, 0x56), 0x56);
  t.SetRop(0x6666);
  EXPECT_EQ(t.ApplyRop3(0x12, 0x34, 0x56), 0x12 ^ 0x34);
  // The low byte of the code applies where the mask is 1 and the high byte where it is 0. Here the
  // source is taken in the upper half and the destination kept in the lower: 0x30 | 0x0F = 0x3F.
  t.SetRop(0xAACC);
  EXPECT_EQ(t.ApplyRop4(0x0F, 0x33, 0x00, 0xF0), (0x33 & 0xF0) | (0x0F & 0x0F));

  std::mt19937 rng(11);
  for (int code = 0; code < 256; ++code) {
    // The same operation goes into both bytes, so the check of ApplyRop3 does not depend on which
    // of them it reads.
    t.SetRop(static_cast<WORD>(code | (code << 8)));
    for (int k = 0; k < 64; ++k) {
      const BYTE d = static_cast<BYTE>(rng()), s = static_cast<BYTE>(rng()), p = static_cast<BYTE>(rng());
      BYTE want = 0;
      for (int n = 0; n < 8; ++n)
        want |= static_cast<BYTE>(RopBit(code, (p >> n) & 1, (s >> n) & 1, (d >> n) & 1) << n);
      ASSERT_EQ(t.ApplyRop3(d, s, p), want) << code;
    }
  }
  for (int k = 0; k < 4096; ++k) {
    const WORD code = static_cast<WORD>(rng());
    t.SetRop(code);
    const BYTE d = static_cast<BYTE>(rng()), s = static_cast<BYTE>(rng()), p = static_cast<BYTE>(rng()),
               m = static_cast<BYTE>(rng());
    BYTE want = 0;
    for (int n = 0; n < 8; ++n) {
      const int rop = ((m >> n) & 1) ? (code & 0xFF) : (code >> 8);
      want |= static_cast<BYTE>(RopBit(rop, (p >> n) & 1, (s >> n) & 1, (d >> n) & 1) << n);
    }
    ASSERT_EQ(t.ApplyRop4(d, s, p, m), want) << code;
  }
}

// Every entry of the shared byte-function table: bit n of entry (f, s, d) is
// bit (2 s_n + d_n) of f.
TEST(RopTable, EveryByteFunctionEntry) {
  const BYTE* table = RopByteTable();
  ASSERT_NE(table, nullptr);
  for (unsigned f = 0; f < 16; ++f)
    for (unsigned s = 0; s < 256; ++s)
      for (unsigned d = 0; d < 256; ++d) {
        unsigned want = 0;
        for (unsigned n = 0; n < 8; ++n) want |= ((f >> (2 * ((s >> n) & 1) + ((d >> n) & 1))) & 1) << n;
        ASSERT_EQ(table[(f << 16) | (s << 8) | d], want) << f << " " << s << " " << d;
      }
}

}  // namespace
