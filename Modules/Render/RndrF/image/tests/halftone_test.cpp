// Halftoning of grey bands and scaled one-bit conversion.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rndr_image/fast_paths.h"
#include "rndr_image/halftone.h"
#include "rndr_image/image_utils.h"
#include "test_objects.h"

using namespace rndr;
using rndrtest::TestBitmap;

namespace {

// The 16 x 16 threshold matrix as published for this renderer.
const int kM16[16][16] = {
    {145, 185, 177, 137, 107,  67,  75, 115, 147, 187, 179, 139, 105,  65,  73, 113},
    {193, 241, 233, 161,  59,  11,  19,  91, 195, 243, 235, 163,  57,   9,  17,  89},
    {201, 249, 225, 169,  51,   3,  27,  83, 203, 251, 227, 171,  49,   1,  25,  81},
    {153, 217, 209, 129,  99,  35,  43, 123, 155, 219, 211, 131,  97,  33,  41, 121},
    {108,  68,  76, 116, 148, 188, 180, 140, 110,  70,  78, 118, 150, 190, 182, 142},
    { 60,  12,  20,  92, 196, 244, 236, 164,  62,  14,  22,  94, 198, 246, 238, 166},
    { 52,   4,  28,  84, 204, 252, 228, 172,  54,   6,  30,  86, 206, 254, 230, 174},
    {100,  36,  44, 124, 156, 220, 212, 132, 102,  38,  46, 126, 158, 222, 214, 134},
    {146, 186, 178, 138, 104,  64,  72, 112, 144, 184, 176, 136, 106,  66,  74, 114},
    {194, 242, 234, 162,  56,   8,  16,  88, 192, 240, 232, 160,  58,  10,  18,  90},
    {202, 250, 226, 170,  48,   0,  24,  80, 200, 248, 224, 168,  50,   2,  26,  82},
    {154, 218, 210, 130,  96,  32,  40, 120, 152, 216, 208, 128,  98,  34,  42, 122},
    {111,  71,  79, 119, 151, 191, 183, 143, 109,  69,  77, 117, 149, 189, 181, 141},
    { 63,  15,  23,  95, 199, 247, 239, 167,  61,  13,  21,  93, 197, 245, 237, 165},
    { 55,   7,  31,  87, 207, 254, 231, 175,  53,   5,  29,  85, 205, 253, 229, 173},
    {103,  39,  47, 127, 159, 223, 215, 135, 101,  37,  45, 125, 157, 221, 213, 133},
};
// Pixels are stored with the leftmost one in the highest bit of its byte, so x = 9 reads bit 6 of
// row[1].
bool Bit(const BYTE* row, long long x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// An 8 bpp source filled with one grey and a 1 bpp destination, both with rows padded to
// RowStride. The destination starts as 0xEE and has 8 spare bytes behind the last row, so a write
// into the padding or past the end changes a known value.
struct Band {
  int width, height;
  std::vector<BYTE> src, dst;
  Band(int w, int h, BYTE fill) : width(w), height(h) {
    src.assign(static_cast<size_t>(RowStride(w, 8)) * h, fill);
    dst.assign(static_cast<size_t>(RowStride(w, 1)) * h + 8, 0xEE);
  }
  size_t SrcStride() const { return static_cast<size_t>(RowStride(width, 8)); }
  size_t DstStride() const { return static_cast<size_t>(RowStride(width, 1)); }
  const BYTE* DstRow(int j) const { return dst.data() + DstStride() * j; }
};

// The fast-path switch set by SetFastPaths outlives a single test, and many tests here finish with
// it off or may leave early through an ASSERT. TearDown turns it back on so that no test inherits
// the setting of the one before.
class FastPaths : public testing::Test {
 protected:
  void TearDown() override { SetFastPaths(true); }
};

using HalftoneImageTest = FastPaths;

// No matrix is loaded here, so HalftoneImage has to fall back on its built-in one, which is
// compared with kM16 indexed as [y][x].
TEST_F(HalftoneImageTest, DefaultMatrixCases) {
  for (bool fast : {true, false}) {
    SetFastPaths(fast);
    SCOPED_TRACE(fast ? "fast" : "plain");
    struct Case {
      const char* name;
      BYTE grey;
      int contrast, brightness;
    } cases[] = {{"white", 255, 0, 0}, {"black", 0, 0, 0}, {"mid grey", 128, 0, 0}, {"brightened", 10, 0, 100},
                 {"contrast", 100, 50, 0}, {"darkened", 250, 0, -100}, {"flat", 200, -100, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      HalftoneMatrix m;
      // 37 x 33 is two full 16 x 16 tiles and a remainder each way, so the repeat of the matrix
      // and a cut-off tile are both exercised. The width also ends inside a byte.
      Band band(37, 33, c.grey);
      ASSERT_TRUE(m.HalftoneImage(band.src.data(), band.dst.data(), band.width, band.height, c.contrast, c.brightness));
      // The expected bits take the toned grey from the library's own table, so this test covers
      // the thresholding only. The table's values are checked by ToneTableForms.
      BYTE table[256];
      BuildToneTable(c.contrast, c.brightness, table);
      int set = 0;
      for (int y = 0; y < band.height; ++y)
        for (int x = 0; x < band.width; ++x) {
          // The comparison is strict: grey 0 does not beat threshold 0 and leaves every dot clear,
          // while 255 beats the highest threshold, 254, and sets them all.
          const bool want = table[c.grey] > kM16[y % 16][x % 16];
          ASSERT_EQ(Bit(band.DstRow(y), x), want) << x << "," << y;
          // Only the first full tile is counted. The matrix holds 0 to 253 once and 254 twice, so
          // grey 128 beats exactly the 128 thresholds from 0 to 127.
          if (y < 16 && x < 16) set += want;
        }
      if (c.grey == 255) { EXPECT_EQ(set, 256); }
      if (c.grey == 0) { EXPECT_EQ(set, 0); }
      if (c.grey == 128) { EXPECT_EQ(set, 128); }
      // Whole bytes are written; bits after the last pixel are 0, the row's
      // padding bytes are left alone.
      for (int y = 0; y < band.height; ++y) {
        // 37 pixels fill four bytes and five bits of the fifth, which leaves the three low bits,
        // mask 0x07, without a pixel. Byte 5 is the first padding byte.
        EXPECT_EQ(band.DstRow(y)[4] & 0x07, 0);
        EXPECT_EQ(band.DstRow(y)[5], 0xEE);
      }
    }
  }
}

TEST_F(HalftoneImageTest, ToneTableForms) {
  BYTE table[256];
  BuildToneTable(0, 0, table);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(table[v], v);
  // Full brightness adds 128 in the table but 127 in ApplyPixelTone, so the two are not
  // interchangeable: a value of 100 becomes 228 through the table and 227 through the function.
  // Both stop at 255.
  BuildToneTable(0, 100, table);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(table[v], std::min(v + 128, 255)) << v;
    EXPECT_EQ(ApplyPixelTone(static_cast<BYTE>(v), 0, 100), std::min(v + 127, 255)) << v;
  }
  BuildToneTable(100, 0, table);  // factor 2
  EXPECT_EQ(table[128], 128);
  // Contrast spreads values around 128, and the fraction is cut off: 100 lies 28 below, doubled
  // gives -56, and 72.5 becomes 72.
  EXPECT_EQ(table[100], 72);  // -28 x 2 + 128.5
  EXPECT_EQ(ApplyPixelTone(100, 100, 0), 72);
  // Both ends leave the byte range and are clamped rather than wrapped: 0 works out at -127.5 and
  // 255 at 382.5.
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 255);
  // Out-of-range settings act as the nearest valid ones.
  BYTE clamped[256];
  BuildToneTable(100000, -100000, table);
  BuildToneTable(100, -100, clamped);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(table[v], clamped[v]);
}

// Ten white pixels need one full byte and the two top bits of the next, hence 0xFF and 0xC0. The
// third byte is padding and keeps its fill.
TEST_F(HalftoneImageTest, WidthTenWritesTwoBytes) {
  HalftoneMatrix m;
  Band band(10, 3, 255);
  ASSERT_TRUE(m.HalftoneImage(band.src.data(), band.dst.data(), 10, 3, 0, 0));
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(band.DstRow(y)[0], 0xFF);
    EXPECT_EQ(band.DstRow(y)[1], 0xC0);
    EXPECT_EQ(band.DstRow(y)[2], 0xEE);
  }
}

// A 3 x 2 matrix divides neither the byte width nor the band's size, so its phase shifts from byte
// to byte. With grey 120 the even rows read 110110... (10 and 100 are beaten, 200 is not) and the
// odd rows 100100...
TEST_F(HalftoneImageTest, OwnMatrixRepeatsAcrossAndDown) {
  for (bool fast : {true, false}) {
    SetFastPaths(fast);
    HalftoneMatrix m;
    const BYTE thresholds[] = {10, 100, 200, 50, 150, 250};
    ASSERT_TRUE(m.SetDitherMatrix(thresholds, 3, 2));
    // Ten columns are just enough to read eight neighbouring thresholds from any of the three
    // phases: a start at column 2 ends at column 9.
    EXPECT_EQ(m.PaddedWidth(), 10);
    // Entries are held inverted, as 255 minus the threshold, and the row repeats across the
    // padding. Entry(1, 0) and Entry(1, 3) are both 255 - 50 = 205.
    for (int c = 0; c < 10; ++c) EXPECT_EQ(m.Entry(1, c), 255 - thresholds[3 + c % 3]);
    Band band(29, 5, 120);
    ASSERT_TRUE(m.HalftoneImage(band.src.data(), band.dst.data(), 29, 5, 0, 0));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 29; ++x) ASSERT_EQ(Bit(band.DstRow(y), x), 120 > thresholds[(y % 2) * 3 + x % 3]);
  }
}

// Each side of a matrix must be 1 to 256 and the data pointer must not be null. A refusal leaves
// the object as it was, whether that is unloaded or holding an earlier matrix.
TEST_F(HalftoneImageTest, RefusedMatrices) {
  HalftoneMatrix m;
  // 514 bytes cover even the refused 257 x 2 and 2 x 257 sizes, so the refusals concern the
  // dimensions and not a short buffer.
  const std::vector<BYTE> big(257 * 2, 7);
  EXPECT_FALSE(m.SetDitherMatrix(big.data(), 0, 2));
  EXPECT_FALSE(m.SetDitherMatrix(big.data(), 2, 0));
  EXPECT_FALSE(m.SetDitherMatrix(big.data(), 257, 2));
  EXPECT_FALSE(m.SetDitherMatrix(big.data(), 2, 257));
  EXPECT_FALSE(m.SetDitherMatrix(big.data(), -1, 2));
  EXPECT_FALSE(m.SetDitherMatrix(nullptr, 2, 2));
  EXPECT_FALSE(m.IsLoaded());
  ASSERT_TRUE(m.SetDitherMatrix(big.data(), 256, 2));
  EXPECT_FALSE(m.SetDitherMatrix(big.data(), 0, 2));
  EXPECT_EQ(m.Width(), 256);  // a refused matrix keeps the loaded one
  Band band(8, 1, 0);
  EXPECT_FALSE(m.HalftoneImage(nullptr, band.dst.data(), 8, 1, 0, 0));
}

TEST_F(HalftoneImageTest, FastPathGivesThePlainBytes) {
  // std::mt19937 gives the same sequence for a given seed on every standard library, so the trial
  // number in a failure message points at a case that can be run again.
  std::mt19937 rng(99);
  for (int trial = 0; trial < 300; ++trial) {
    const int w = 1 + static_cast<int>(rng() % 90), h = 1 + static_cast<int>(rng() % 20);
    const int mw = 1 + static_cast<int>(rng() % 20), mh = 1 + static_cast<int>(rng() % 20);
    std::vector<BYTE> thresholds(static_cast<size_t>(mw) * mh);
    for (BYTE& t : thresholds) t = static_cast<BYTE>(rng());
    // No byte value exceeds a threshold of 255, so this dot stays clear even on white. Random
    // thresholds would seldom hit that edge, so some trials force it.
    if (trial % 5 == 0) thresholds[0] = 255;
    // The remainder is made signed before 100 is taken off, since in unsigned arithmetic the lower
    // half of the range would wrap. The result runs from -100 to 100.
    const int contrast = static_cast<int>(rng() % 201) - 100, brightness = static_cast<int>(rng() % 201) - 100;
    Band a(w, h, 0), b(w, h, 0);
    for (BYTE& s : a.src) s = static_cast<BYTE>(rng());
    b.src = a.src;
    HalftoneMatrix m;
    // Every third trial leaves the object unloaded and so compares the two paths on the built-in
    // matrix.
    const bool own = trial % 3 != 0;
    if (own) { ASSERT_TRUE(m.SetDitherMatrix(thresholds.data(), mw, mh)); }
    SetFastPaths(true);
    ASSERT_TRUE(m.HalftoneImage(a.src.data(), a.dst.data(), w, h, contrast, brightness));
    SetFastPaths(false);
    ASSERT_TRUE(m.HalftoneImage(b.src.data(), b.dst.data(), w, h, contrast, brightness));
    // The whole buffers are compared, padding and spare bytes included, so the two paths must also
    // agree on which bytes they leave untouched.
    ASSERT_EQ(a.dst, b.dst) << trial;
  }
}

// Text-like bands (white rows, white margins, dark stretches anywhere, with
// the white runs ending at every column) give the plain path's bits.
TEST_F(HalftoneImageTest, WhiteStretchesMatchThePlainPath) {
  std::mt19937 rng(4711);
  for (int trial = 0; trial < 400; ++trial) {
    // Up to 25 chunks of 16 pixels: white stretches of four chunks and more.
    const int w = 1 + static_cast<int>(rng() % 400), h = 1 + static_cast<int>(rng() % 40);
    // Contrast is neutral in every fourth trial and brightness in every third, so both are neutral
    // together in every twelfth, where white stays exactly 255.
    const int contrast = trial % 4 ? static_cast<int>(rng() % 201) - 100 : 0;
    const int brightness = trial % 3 ? static_cast<int>(rng() % 201) - 100 : 0;
    Band a(w, h, 255), b(w, h, 255);
    for (int y = 0; y < h; ++y) {
      if (rng() % 3 == 0) continue;  // a white row
      BYTE* row = a.src.data() + a.SrcStride() * y;
      // The end lies between from and w inclusive. An empty stretch is therefore possible, as is
      // one that reaches the last pixel and leaves no white margin on the right.
      const int from = static_cast<int>(rng() % w), to = from + static_cast<int>(rng() % (w - from + 1));
      // About half of the stretch is pure black and the rest is random, so solid runs and grey
      // values mix within one group of pixels.
      for (int x = from; x < to; ++x) row[x] = static_cast<BYTE>(rng() % 2 ? rng() : 0);
    }
    b.src = a.src;
    HalftoneMatrix m;
    if (trial % 2) {
      const int mw = 1 + static_cast<int>(rng() % 20), mh = 1 + static_cast<int>(rng() % 20);
      std::vector<BYTE> thresholds(static_cast<size_t>(mw) * mh);
      for (BYTE& t : thresholds) t = static_cast<BYTE>(rng());
      ASSERT_TRUE(m.SetDitherMatrix(thresholds.data(), mw, mh));
    }
    SetFastPaths(true);
    ASSERT_TRUE(m.HalftoneImage(a.src.data(), a.dst.data(), w, h, contrast, brightness));
    SetFastPaths(false);
    ASSERT_TRUE(m.HalftoneImage(b.src.data(), b.dst.data(), w, h, contrast, brightness));
    ASSERT_EQ(a.dst, b.dst) << trial;
  }
}

// One matrix halftoning band after band, as a page's strips are: the width,
// the row count, the tones and the matrix change between bands, and every
// band still gets the plain path's bits.
TEST_F(HalftoneImageTest, SuccessiveBandsMatchThePlainPath) {
  std::mt19937 rng(31337);
  // The object lives across all trials, so anything it keeps from one band is still there for the
  // next. A kept result that no longer fits the width, the tones or the matrix would show up as a
  // difference from the plain path.
  HalftoneMatrix reused;
  for (int trial = 0; trial < 300; ++trial) {
    const int w = 1 + static_cast<int>(rng() % 120), h = 1 + static_cast<int>(rng() % 40);
    // Tones change only in some trials, so neighbouring bands often share the same settings and
    // can reuse what was kept, while the other trials force a change.
    const int contrast = trial % 5 == 0 ? static_cast<int>(rng() % 201) - 100 : 0;
    const int brightness = trial % 7 == 0 ? static_cast<int>(rng() % 201) - 100 : 0;
    // The first replacement comes at trial 5, so trials 0 to 4 run on the built-in matrix. Later
    // ones swap one loaded matrix for another of a different size.
    if (trial % 11 == 5) {
      const int mw = 1 + static_cast<int>(rng() % 20), mh = 1 + static_cast<int>(rng() % 20);
      // This vector is gone before HalftoneImage runs, so SetDitherMatrix has to copy the
      // thresholds; keeping the pointer would leave it dangling.
      std::vector<BYTE> thresholds;
      thresholds.resize(static_cast<size_t>(mw) * mh);
      for (BYTE& t : thresholds) t = static_cast<BYTE>(rng());
      ASSERT_TRUE(reused.SetDitherMatrix(thresholds.data(), mw, mh));
    }
    Band a(w, h, 255), b(w, h, 255);
    for (BYTE& v : a.src)
      if (rng() % 3 == 0) v = static_cast<BYTE>(rng());
    b.src = a.src;
    SetFastPaths(true);
    ASSERT_TRUE(reused.HalftoneImage(a.src.data(), a.dst.data(), w, h, contrast, brightness));
    SetFastPaths(false);  // the plain path keeps no lines
    ASSERT_TRUE(reused.HalftoneImage(b.src.data(), b.dst.data(), w, h, contrast, brightness));
    ASSERT_EQ(a.dst, b.dst) << trial;
  }
}

// ---- Scaled conversion ---------------------------------------------------------

struct Dest {
  int width, rows;
  // The constructor sizes bits from stride. Members are initialised in declaration order, so
  // stride has to stay declared before bits.
  size_t stride;
  std::vector<BYTE> bits;
  Dest(int w, int h, BYTE fill = 0xEE)
      : width(w), rows(h), stride(static_cast<size_t>(RowStride(w, 1))), bits(stride * h, fill) {}
  bool At(int x, int yTopDown) const { return Bit(bits.data() + stride * (rows - 1 - yTopDown), x); }
};

// Supplies the strides and defaults so that the tests name only what they vary. Mind the order:
// here the source rectangle comes whole, then the destination, while ConvertImage takes both
// positions first and both sizes after them.
INT Convert(const std::vector<BYTE>& src, int srcBits, int srcW, int srcRows, const DWORD* colors, Dest& d, int sx,
            int sy, int sw, int sh, int dx, int dy, int dw, int dh, int ditherX = 0, int ditherY = 0, DWORD tone = 0,
            int brightness = 0, int contrast = 0, int dpi = 600, DWORD compression = BI_RGB) {
  return ConvertImage(src.data(), d.bits.data(), sx, sy, dx, dy, sw, sh, dw, dh,
                      static_cast<INT>(RowStride(srcW, srcBits)), static_cast<INT>(d.stride), colors, srcBits, ditherX,
                      ditherY, srcRows, d.rows, compression, tone, brightness, contrast, dpi);
}

// The weights add up to 16, so white stays 255 and equal channels keep their value. For 0xC0,
// 0x80, 0x40 the sum is 960 + 1152 + 128 = 2240, which gives 140.
int Grey(int r, int g, int b) { return (5 * r + 9 * g + 2 * b) / 16; }

// One source pixel of each depth stretched over a 16 x 16 tile: the number
// of set bits is the number of thresholds below its grey value.
TEST_F(HalftoneImageTest, GreyOfEveryDepth) {
  const DWORD palette[4] = {0x00102030, 0x00C08040, 0x00FFFFFF, 0x00000000};
  // The 5-5-5 case passes these masks as well, but with BI_RGB they must be ignored. Its pixel
  // 0x294A splits into 10, 10, 10 as 5-5-5 and would give 5, 10, 10 by these masks.
  const DWORD masks565[3] = {0xF800, 0x07E0, 0x001F};
  const DWORD masksRgb[3] = {0x0000FF, 0x00FF00, 0xFF0000};
  struct Case {
    const char* name;
    int bits;
    // Four bytes are one padded row, and multi-byte pixels are stored low byte first: 0x6A, 0x52
    // is 0x526A, which is 10, 19, 10 in 5-6-5.
    std::vector<BYTE> pixel;  // one stored row
    const DWORD* colors;
    DWORD compression;
    int grey;
  } cases[] = {
      {"1 bpp entry 1", 1, {0x80, 0, 0, 0}, palette, BI_RGB, Grey(0xC0, 0x80, 0x40)},
      {"1 bpp entry 0", 1, {0x00, 0, 0, 0}, palette, BI_RGB, Grey(0x10, 0x20, 0x30)},
      {"4 bpp entry 1", 4, {0x10, 0, 0, 0}, palette, BI_RGB, Grey(0xC0, 0x80, 0x40)},
      {"8 bpp entry 2", 8, {0x02, 0, 0, 0}, palette, BI_RGB, 255},
      {"8 bpp without colours", 8, {0x02, 0, 0, 0}, nullptr, BI_RGB, 0},
      {"16 bpp 5-5-5", 16, {0x4A, 0x29, 0, 0}, masks565, BI_RGB, Grey(10 * 255 / 31, 10 * 255 / 31, 10 * 255 / 31)},
      {"16 bpp 5-6-5", 16, {0x6A, 0x52, 0, 0}, masks565, BI_BITFIELDS, Grey(10 * 255 / 31, 19 * 255 / 63, 10 * 255 / 31)},
      {"24 bpp", 24, {0x30, 0x60, 0x90, 0}, nullptr, BI_RGB, Grey(0x90, 0x60, 0x30)},
      {"32 bpp blue first", 32, {0x30, 0x60, 0x90, 0}, palette, BI_RGB, Grey(0x90, 0x60, 0x30)},
      {"32 bpp red first", 32, {0x30, 0x60, 0x90, 0}, masksRgb, BI_BITFIELDS, Grey(0x30, 0x60, 0x90)},
  };
  for (bool fast : {true, false})
    for (const Case& c : cases) {
      SetFastPaths(fast);
      SCOPED_TRACE(c.name);
      Dest d(16, 16);
      ASSERT_EQ(Convert(c.pixel, c.bits, 1, 1, c.colors, d, 0, 0, 1, 1, 0, 0, 16, 16, 0, 0, 0, 0, 0, 600, c.compression), 1);
      int set = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          // ConvertImage reads the matrix with x as the row and y as the column, the transpose of
          // what HalftoneImage does. Swapping the indices here would break the comparison although
          // the number of set dots stayed the same.
          ASSERT_EQ(d.At(x, y), c.grey > kM16[x][y]) << x << "," << y;
          set += d.At(x, y);
        }
      // Up to 254 the number of thresholds below a grey equals the grey itself. 255 also beats the
      // two entries of 254 and sets all 256 dots.
      EXPECT_EQ(set, c.grey == 255 ? 256 : c.grey);
    }
}

TEST_F(HalftoneImageTest, WhiteAt1200DotsLeavesSixDotsPerTile) {
  // The source is larger than the converted 48 x 32 area and is taken one to one, so no scaling or
  // source edge plays a part in the count.
  const std::vector<BYTE> white(static_cast<size_t>(RowStride(50, 24)) * 40, 0xFF);
  Dest d(48, 32);
  Convert(white, 24, 50, 40, nullptr, d, 0, 0, 48, 32, 0, 0, 48, 32, 0, 0, 0, 0, 0, 1200);
  int clear = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) clear += !d.At(x, y);
  // The area holds four tiles of 24 x 16, which is also the dither offset used below, with six
  // clear dots each: 24 in all.
  EXPECT_EQ(clear, 6 * 4);
  // The curve is not used at 1200 dots per inch, and the tile repeats.
  Dest d2(48, 32);
  Convert(white, 24, 50, 40, nullptr, d2, 0, 0, 48, 32, 0, 0, 48, 32, 24, 16, 1, 0, 0, 1200);
  EXPECT_EQ(d.bits, d2.bits);
}

// The tone curve, which the brush's solid patterns share: a grey level
// stretched over a 16 x 16 tile sets as many bits as the thresholds below
// its printed level, and the matrix holds each of 0 to 253 once, so the
// count is the level. Levels as the curve is published, row by row.
TEST_F(HalftoneImageTest, ToneCurveAtItsPublishedLevels) {
  struct Case {
    int grey, level;
  } cases[] = {{0, 0},     {1, 4},     {15, 26},   {16, 27},   {18, 30},   {22, 34},   {31, 45},   {32, 46},
               {35, 50},   {47, 64},   {48, 65},   {55, 76},   {63, 91},   {64, 93},   {72, 107},  {79, 118},
               {80, 120},  {88, 133},  {95, 142},  {96, 143},  {100, 147}, {111, 158}, {112, 159}, {127, 174},
               {128, 176}, {143, 191}, {144, 192}, {153, 201}, {159, 207}, {160, 208}, {170, 214}, {175, 218},
               {176, 219}, {185, 225}, {191, 228}, {192, 229}, {200, 234}, {207, 236}, {208, 236}, {217, 241},
               {223, 242}, {224, 243}, {231, 245}, {239, 249}, {240, 249}, {249, 253}, {254, 253}};
  // All three channels are equal in each entry, so the grey weighting returns the index itself and
  // only the curve can change the level.
  std::vector<DWORD> colors(256);
  for (int i = 0; i < 256; ++i) colors[i] = static_cast<DWORD>(i * 0x010101);
  for (bool fast : {true, false})
    for (const Case& c : cases) {
      SetFastPaths(fast);
      SCOPED_TRACE(c.grey);
      const std::vector<BYTE> grey(4, static_cast<BYTE>(c.grey));
      Dest plain(16, 16), curved(16, 16);
      Convert(grey, 8, 1, 1, colors.data(), plain, 0, 0, 1, 1, 0, 0, 16, 16);
      // The two zeros after the destination size are the dither offsets, and the 1 selects the
      // curve. Grey 128 then sets 176 dots instead of 128.
      Convert(grey, 8, 1, 1, colors.data(), curved, 0, 0, 1, 1, 0, 0, 16, 16, 0, 0, 1);
      int a = 0, b = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          a += plain.At(x, y);
          b += curved.At(x, y);
        }
      EXPECT_EQ(a, c.grey);
      EXPECT_EQ(b, c.level);
    }
}

TEST_F(HalftoneImageTest, ScalingMirroringAndFlipping) {
  // 2 x 2 source: top-left and bottom-right white, the others black.
  const DWORD bw[2] = {0x000000, 0xFFFFFF};
  std::vector<BYTE> src(8, 0);
  src[4] = 0x80;  // stored row 1 = top line: white at x 0
  src[0] = 0x40;  // stored row 0 = bottom line: white at x 1
  // The coordinates count from the top left, unlike the stored rows above, so the white pixels are
  // (0, 0) and (1, 1).
  auto white = [](int sx, int sy) { return sx == sy; };
  for (bool fast : {true, false}) {
    SetFastPaths(fast);
    struct Case {
      const char* name;
      int dw, dh;
    } cases[] = {{"upright", 8, 8}, {"mirrored", -8, 8}, {"flipped", 8, -8}, {"both", -8, -8}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Dest d(8, 8);
      // Pure black and white give the same dots at any threshold, so the offsets 3 and 5 must not
      // show in the result. A negative size keeps the rectangle at 0 to 7 and only reverses the
      // direction of reading.
      Convert(src, 1, 2, 2, bw, d, 0, 0, 2, 2, 0, 0, c.dw, c.dh, 3, 5);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          // Each source pixel covers four destination pixels. Mirrored, x = 0 to 3 come from
          // source column 1 and x = 4 to 7 from column 0.
          const int sx = c.dw < 0 ? 1 - x / 4 : x / 4;
          const int sy = c.dh < 0 ? 1 - y / 4 : y / 4;
          ASSERT_EQ(d.At(x, y), white(sx, sy)) << x << "," << y;
        }
    }
  }
  // The dither phase follows the destination, not the source.
  std::vector<BYTE> ramp(static_cast<size_t>(RowStride(16, 8)) * 16);
  std::vector<DWORD> greys(256);
  for (int i = 0; i < 256; ++i) greys[i] = static_cast<DWORD>(i * 0x010101);
  // A 16-pixel row at 8 bpp needs no padding, so r * 16 + x addresses it directly. Every byte
  // value from 0 to 255 occurs exactly once, which makes a misplaced pixel likely to show.
  for (int r = 0; r < 16; ++r)
    for (int x = 0; x < 16; ++x) ramp[r * 16 + x] = static_cast<BYTE>(x * 16 + r);
  Dest up(16, 16), mirrored(16, 16);
  Convert(ramp, 8, 16, 16, greys.data(), up, 0, 0, 16, 16, 0, 0, 16, 16);
  Convert(ramp, 8, 16, 16, greys.data(), mirrored, 0, 0, 16, 16, 0, 0, -16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int stored = 15 - y;
      EXPECT_EQ(up.At(x, y), ramp[stored * 16 + x] > kM16[x][y]);
      // Only the source column is reversed; the threshold stays at [x][y]. Mirroring finished dots
      // instead would carry the thresholds along and fail here.
      EXPECT_EQ(mirrored.At(x, y), ramp[stored * 16 + 15 - x] > kM16[x][y]);
    }
}

TEST_F(HalftoneImageTest, WritesOnlyInsideTheDestination) {
  const std::vector<BYTE> white(static_cast<size_t>(RowStride(8, 24)) * 8, 0xFF);
  for (bool fast : {true, false}) {
    SetFastPaths(fast);
    // A destination rectangle hanging over every edge: the pixels inside are
    // written, the buffer's neighbours are not.
    std::vector<BYTE> buffer(4 + 4 * 6 + 4, 0x00);
    BYTE* dst = buffer.data() + 4;
    // The destination is 32 pixels by 6 rows, and the rectangle runs from (-5, -3) to (58, 16), so
    // it covers all of it. Every one of the 24 bytes must become 0xFF while the four guard bytes
    // on either side stay 0.
    ConvertImage(white.data(), dst, 0, 0, -5, -3, 8, 8, 64, 20, static_cast<INT>(RowStride(8, 24)), 4, nullptr, 24, 0,
                 0, 8, 6, BI_RGB, 0, 0, 0, 600);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer[i], 0);
    for (size_t i = 4 + 24; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0);
    for (int i = 4; i < 4 + 24; ++i) EXPECT_EQ(buffer[i], 0xFF);
    // A source rectangle reaching past the source reads only the source.
    Dest d(16, 16);
    EXPECT_EQ(Convert(white, 24, 8, 8, nullptr, d, 4, 4, 100, 100, 0, 0, 16, 16), 1);
    EXPECT_EQ(Convert(white, 24, 8, 8, nullptr, d, -50, -50, 1000, 1000, 0, 0, 16, 16), 1);
    // A destination of zero width draws nothing and still counts as success.
    EXPECT_EQ(Convert(white, 24, 8, 8, nullptr, d, 0, 0, 8, 8, 0, 0, 0, 16), 1);
  }
}

TEST_F(HalftoneImageTest, ConvertBitmapMatchesConvertImage) {
  std::mt19937 rng(8);
  for (int bits : {1, 4, 8, 24, 32}) {
    const int W = 23, H = 17;
    TestBitmap bm(W, H, static_cast<WORD>(bits));
    for (BYTE& b : bm.Bits()) b = static_cast<BYTE>(rng());
    for (int i = 0; i < 256; ++i)
      bm.SetColor(i, static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), static_cast<BYTE>(rng()));
    const int dw = 41, dh = 29;
    Dest whole(dw, dh, 0);
    // This is the reference picture: the whole destination made in one call with curve, brightness
    // and contrast switched on, so that ConvertBitmap has to pass each of them through.
    ConvertImage(static_cast<const BYTE*>(bm.GetBits()), whole.bits.data(), 2, 3, 0, 0, 19, 13, dw, dh,
                 static_cast<INT>(bm.GetStride()), static_cast<INT>(whole.stride),
                 reinterpret_cast<const DWORD*>(bm.GetColorTable()), bits, 0, 0, H, dh, BI_RGB, 1, 20, 30, 600);
    // Lines of the whole destination, then of a part of it.
    const RECT parts[] = {{0, 0, dw, dh}, {5, 7, 30, 20}};
    for (const RECT& part : parts) {
      const int lineStep = 8;
      const int pw = part.right - part.left, ph = part.bottom - part.top;
      std::vector<BYTE> lines(static_cast<size_t>(lineStep) * ph, 0);
      // The scaling is described by the full destination, while part only selects the lines and
      // pixels wanted. Scaling and dither phase must therefore count from the full rectangle, or
      // the second part would not match. The step of 8 bytes stays the same for the narrower part.
      ConvertBitmap(&bm, 2, 3, 19, 13, 0, 0, dw, dh, &part, lines.data(), lineStep, 1, 20, 30, 600);
      for (int k = 0; k < ph; ++k)
        for (int j = 0; j < pw; ++j)
          ASSERT_EQ(Bit(lines.data() + lineStep * k, j), whole.At(part.left + j, part.bottom - 1 - k))
              << bits << " line " << k << " pixel " << j;
    }
  }
}

TEST_F(HalftoneImageTest, ConvertFastPathGivesThePlainBits) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 400; ++trial) {
    const int bits = std::vector<int>{1, 4, 8, 16, 24, 32}[rng() % 6];
    const int sw = 1 + static_cast<int>(rng() % 40), sh = 1 + static_cast<int>(rng() % 20);
    std::vector<BYTE> src(static_cast<size_t>(RowStride(sw, bits)) * sh);
    for (BYTE& b : src) b = static_cast<BYTE>(rng());
    std::vector<DWORD> colors(256);
    for (DWORD& c : colors) c = static_cast<DWORD>(rng());
    const int dw = (1 + static_cast<int>(rng() % 60)) * (rng() % 4 ? 1 : -1);
    const int dh = (1 + static_cast<int>(rng() % 30)) * (rng() % 4 ? 1 : -1);
    // Every third trial converts the full source at its own size, so unscaled conversion is
    // covered regularly; random sizes would seldom produce it.
    const bool oneToOne = trial % 3 == 0;
    const int rw = oneToOne ? sw : 1 + static_cast<int>(rng() % sw);
    const int rh = oneToOne ? sh : 1 + static_cast<int>(rng() % sh);
    const int dxw = oneToOne ? sw : dw, dyh = oneToOne ? sh : dh;
    const int dstX = static_cast<int>(rng() % 20) - 5, dstY = static_cast<int>(rng() % 20) - 5;
    const int ditherX = static_cast<int>(rng() % 50) - 25, ditherY = static_cast<int>(rng() % 50) - 25;
    const DWORD tone = rng() % 2;
    const int brightness = rng() % 3 ? 0 : static_cast<int>(rng() % 201) - 100;
    const int contrast = rng() % 3 ? 0 : static_cast<int>(rng() % 201) - 100;
    const int dpi = rng() % 3 ? 600 : 1200;
    // The offset leaves room for rw, so the source rectangle stays inside the bitmap. Rectangles
    // that reach outside are the subject of WritesOnlyInsideTheDestination.
    const int srcX = oneToOne ? 0 : static_cast<int>(rng() % (sw - rw + 1));
    const int srcY = oneToOne ? 0 : static_cast<int>(rng() % (sh - rh + 1));
    // Positions run from -5 to 14 and sizes up to 60 x 30, so a 70 x 40 destination is overrun on
    // every side in some trials and the clipping of both paths is compared too.
    Dest a(70, 40), b(70, 40);
    SetFastPaths(true);
    Convert(src, bits, sw, sh, colors.data(), a, srcX, srcY, rw, rh, dstX, dstY, dxw, dyh, ditherX, ditherY, tone,
            brightness, contrast, dpi);
    SetFastPaths(false);
    Convert(src, bits, sw, sh, colors.data(), b, srcX, srcY, rw, rh, dstX, dstY, dxw, dyh, ditherX, ditherY, tone,
            brightness, contrast, dpi);
    ASSERT_EQ(a.bits, b.bits) << trial;
  }
}

}  // namespace
