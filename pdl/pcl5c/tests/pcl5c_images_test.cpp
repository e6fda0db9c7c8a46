// Colour images of the colour PCL5 emitter through the bit-block entries
// and the test print job with the real renderer: every image the decoder
// rebuilds equals its source converted as the image formats say (indexed
// 1, 4, 8 bits with their palette; 16, 24 and 32 bits as RGB), scaled by
// nearest neighbour where the emitter scales.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/obj_bitmap.h"
#include "pcl5_draw_rig.h"
#include "pcl5_test_bitmap.h"

namespace {

using pcl5draw::Inked;
using pcl5test::MemoryBitmap;

constexpr DWORD kSrcCopy = 0x00CC0020;
constexpr DWORD kBitFields = 3;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A source bitmap with a pattern of values; pixel (x, y) from the top.
struct Source {
  MemoryBitmap bmp;
  INT bits;
  bool rgbx = false;  // 32 bits: red in the low byte (bit-field masks)
  bool r565 = false;
  Source(LONG w, LONG h, WORD b) : bmp(w, h, b), bits(b) {
    for (int i = 0; i < 256; ++i)
      bmp.colors[i] = RGBQUAD{static_cast<BYTE>(i * 7), static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i), 0};
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) Set(x, y, static_cast<DWORD>(x * 37 + y * 11 + x * y));
  }
  void Set(LONG x, LONG y, DWORD v) {
    BYTE* row = bmp.Row(y);
    switch (bits) {
      case 1: {
        const BYTE m = static_cast<BYTE>(0x80 >> (x % 8));
        row[x / 8] = static_cast<BYTE>((v & 1) ? (row[x / 8] | m) : (row[x / 8] & ~m));
        break;
      }
      case 4: {
        BYTE& b = row[x / 2];
        b = (x % 2) ? static_cast<BYTE>((b & 0xF0) | (v & 0xF)) : static_cast<BYTE>((b & 0x0F) | ((v & 0xF) << 4));
        break;
      }
      default:
        for (int k = 0; k < bits / 8; ++k) row[x * (bits / 8) + k] = static_cast<BYTE>(v >> (3 * k) ^ (v * (k + 1)));
        break;
    }
  }
  // Pixel (x, y) as the printer receives it: an index, or R, G, B.
  std::vector<BYTE> Out(LONG x, LONG y) const {
    const BYTE* row = const_cast<MemoryBitmap&>(bmp).Row(y);
    switch (bits) {
      case 1: return {static_cast<BYTE>((row[x / 8] >> (7 - x % 8)) & 1)};
      case 4: return {static_cast<BYTE>((x % 2) ? (row[x / 2] & 0xF) : (row[x / 2] >> 4))};
      case 8: return {row[x]};
      case 16: {
        const DWORD v = row[x * 2] | (row[x * 2 + 1] << 8);
        if (r565) return {Five(v >> 11), Six((v >> 5) & 63), Five(v & 31)};
        return {Five((v >> 10) & 31), Five((v >> 5) & 31), Five(v & 31)};
      }
      case 24: return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
      default:
        if (rgbx) return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
        return {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
    }
  }
  static BYTE Five(DWORD v) { return static_cast<BYTE>(v * 255 / 31); }
  static BYTE Six(DWORD v) { return static_cast<BYTE>(v * 255 / 63); }
  // The rows of the part (x0, y0, w, h) of the destination of size
  // dw x dh (negative: mirrored), packed as the raster carries them.
  std::string Expected(LONG sx, LONG sy, LONG sw, LONG sh, LONG dw, LONG dh, LONG x0, LONG y0, LONG w, LONG h) const {
    const LONG W = dw < 0 ? -dw : dw, H = dh < 0 ? -dh : dh;
    std::string out;
    const int outBits = bits <= 8 ? bits : 24;
    for (LONG j = 0; j < h; ++j) {
      std::string row(static_cast<size_t>((w * outBits + 7) / 8), '\0');
      LONG Y = y0 + j;
      if (dh < 0) Y = H - 1 - Y;
      const LONG srcY = sy + static_cast<LONG>(static_cast<long long>(Y) * sh / H);
      for (LONG i = 0; i < w; ++i) {
        LONG X = x0 + i;
        if (dw < 0) X = W - 1 - X;
        const LONG srcX = sx + static_cast<LONG>(static_cast<long long>(X) * sw / W);
        const std::vector<BYTE> v = Out(srcX, srcY);
        if (outBits == 24) {
          std::memcpy(&row[static_cast<size_t>(i) * 3], v.data(), 3);
        } else if (outBits == 8) {
          row[static_cast<size_t>(i)] = static_cast<char>(v[0]);
        } else if (outBits == 4) {
          row[static_cast<size_t>(i / 2)] = static_cast<char>(row[static_cast<size_t>(i / 2)] | ((i % 2) ? v[0] : (v[0] << 4)));
        } else if (v[0]) {
          row[static_cast<size_t>(i / 8)] = static_cast<char>(row[static_cast<size_t>(i / 8)] | (0x80 >> (i % 8)));
        }
      }
      out += row;
    }
    return out;
  }
};

std::string Rows(const pcl5dec::Raster& r) { return std::string(r.rows.begin(), r.rows.end()); }

class Pcl5cImages : public pcl5draw::DrawFixture {
 public:
  MemoryBitmap page{8, 8, 1};
  std::string Blt(CApiObjBitmap* src, LONG x, LONG y, LONG w, LONG h, CApiObjRegion* clip = nullptr, POINT sp = {0, 0}) {
    return CopyBlt(&page, src, x, y, w, h, clip, nullptr, sp);
  }
  std::string Stretch(CApiObjBitmap* src, LONG sx, LONG sy, LONG sw, LONG sh, LONG x, LONG y, LONG w, LONG h,
                      CApiObjRegion* clip = nullptr) {
    StretchBltEvent e{};
    e.pTarget = &page;
    e.pSource = src;
    e.pClip = clip;
    e.lSrcLeft = sx;
    e.lSrcTop = sy;
    e.lSrcWidth = sw;
    e.lSrcHeight = sh;
    e.lDstLeft = x;
    e.lDstTop = y;
    e.lDstWidth = w;
    e.lDstHeight = h;
    e.dwForeRop = kSrcCopy;
    e.dwBackRop = kSrcCopy;
    CApiPDL* api = &pdl;
    return Step([&] { api->EmitStretchBlt(1, &e, 0); });
  }
};

TEST_F(Pcl5cImages, EveryDepthOneToOneRebuildsToItsSource) {
  struct Case {
    const char* name;
    WORD bits;
    bool r565, rgbx;
    int encoding;
  } cases[] = {
      {"1 bit, indexed", 1, false, false, 1},   {"4 bits, indexed", 4, false, false, 1},
      {"8 bits, indexed", 8, false, false, 1},  {"16 bits 5-5-5", 16, false, false, 3},
      {"16 bits 5-6-5", 16, true, false, 3},    {"24 bits", 24, false, false, 3},
      {"32 bits BGRx", 32, false, false, 3},    {"32 bits RGBx", 32, false, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Open();
    Source s(37, 9, c.bits);
    s.r565 = c.r565;
    s.rgbx = c.rgbx;
    if (c.r565 || c.rgbx) {
      s.bmp.header.biCompression = kBitFields;
      auto* masks = reinterpret_cast<DWORD*>(s.bmp.colors);
      if (c.r565) {
        masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
      } else {
        masks[0] = 0x000000FF, masks[1] = 0x0000FF00, masks[2] = 0x00FF0000;
      }
    }
    const std::string out = Blt(&s.bmp, 40, 30, 37, 9);
    EXPECT_TRUE(Has(out, "ESC*b5M")) << "adaptive compression always\n" << out;
    EXPECT_TRUE(Has(out, "ESC*r1A")) << out;
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(rasters[0].encoding, c.encoding);
    EXPECT_EQ(rasters[0].width, 37);
    EXPECT_EQ(rasters[0].height, 9);
    EXPECT_EQ(Rows(rasters[0]), s.Expected(0, 0, 37, 9, 37, 9, 0, 0, 37, 9));
    if (c.encoding == 1) {
      // The palette in force at the image: the source's colour table.
      const size_t n = size_t{1} << c.bits;
      ASSERT_GE(rasters[0].palette.size(), 3 * n);
      for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(rasters[0].palette[3 * i], s.bmp.colors[i].rgbRed) << i;
        EXPECT_EQ(rasters[0].palette[3 * i + 1], s.bmp.colors[i].rgbGreen) << i;
        EXPECT_EQ(rasters[0].palette[3 * i + 2], s.bmp.colors[i].rgbBlue) << i;
      }
    }
  }
}

TEST_F(Pcl5cImages, FramingScalingAndPalettes) {
  Open();
  Source s24(100, 50, 24);
  const std::string one = Blt(&s24.bmp, 0, 0, 100, 50);
  for (const char* part : {"ESC*v6W", "ESC*r100S", "ESC*r50T", "ESC*r1A", "ESC*b5M", "ESC*rC"})
    EXPECT_TRUE(Has(one, part)) << part << "\n" << one;
  // Drawn at 200 x 100 at 600 dpi: the printer scales to 240 x 120 decipoints.
  const std::string scaled = Stretch(&s24.bmp, 0, 0, 100, 50, 0, 0, 200, 100);
  for (const char* part : {"ESC*t240H", "ESC*t120V", "ESC*r3A"}) EXPECT_TRUE(Has(scaled, part)) << part << "\n" << scaled;
  // An 8-bit image with 16 colours used: palette control 6, the palette and
  // 16 entries.
  Source s8(16, 4, 8);
  s8.bmp.header.biClrUsed = 16;
  for (LONG x = 0; x < 16; ++x)
    for (LONG y = 0; y < 4; ++y) s8.bmp.Row(y)[x] = static_cast<BYTE>(x);
  const std::string indexed = Blt(&s8.bmp, 0, 200, 16, 4);
  EXPECT_TRUE(Has(indexed, "ESC&p6C")) << indexed;
  EXPECT_TRUE(Has(indexed, "ESC*v15I")) << indexed;
  EXPECT_FALSE(Has(indexed, "ESC*v16I")) << indexed;
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 3u);
  EXPECT_EQ(Rows(rasters[0]), s24.Expected(0, 0, 100, 50, 100, 50, 0, 0, 100, 50));
  EXPECT_EQ(Rows(rasters[1]), s24.Expected(0, 0, 100, 50, 100, 50, 0, 0, 100, 50)) << "the printer scales";
  EXPECT_TRUE(rasters[1].scaled);
  EXPECT_EQ(Rows(rasters[2]), s8.Expected(0, 0, 16, 4, 16, 4, 0, 0, 16, 4));
}

TEST_F(Pcl5cImages, ClipsMirrorsAndCrops) {
  struct Case {
    const char* name;
    std::function<std::string(Pcl5cImages&, Source&)> draw;
    // Each raster: x0, y0, w, h of the destination part it carries.
    std::vector<std::array<LONG, 4>> parts;
    LONG dw, dh;  // destination size of the source's 100 x 100
  };
  const std::vector<Case> cases = {
      {"one clip rectangle (10, 10, 20, 20)",
       [](Pcl5cImages& t, Source& s) {
         CObjRegion clip;
         const RECT box{10, 10, 20, 20};
         clip.SetRects(&box, 0, nullptr);
         return t.Stretch(&s.bmp, 0, 0, 100, 100, 0, 0, 100, 100, &clip);
       },
       {{10, 10, 10, 10}}, 100, 100},
      {"shrunk to a half under a cutting clip: scaled here",
       [](Pcl5cImages& t, Source& s) {
         CObjRegion clip;
         const RECT box{10, 5, 40, 30};
         clip.SetRects(&box, 0, nullptr);
         return t.Stretch(&s.bmp, 0, 0, 100, 100, 0, 0, 50, 50, &clip);
       },
       {{10, 5, 30, 25}}, 50, 50},
      {"mirrored in x",
       [](Pcl5cImages& t, Source& s) { return t.Stretch(&s.bmp, 0, 0, 100, 100, 100, 0, -100, 100); },
       {{0, 0, 100, 100}}, -100, 100},
      {"upside down",
       [](Pcl5cImages& t, Source& s) { return t.Stretch(&s.bmp, 0, 0, 100, 100, 0, 100, 100, -100); },
       {{0, 0, 100, 100}}, 100, -100},
      {"left of the page: the part on it",
       [](Pcl5cImages& t, Source& s) { return t.Blt(&s.bmp, -30, 5, 100, 100); },
       {{30, 0, 70, 100}}, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Open();
    Source s(100, 100, 24);
    c.draw(*this, s);
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), c.parts.size());
    for (size_t i = 0; i < c.parts.size(); ++i) {
      const auto& p = c.parts[i];
      EXPECT_EQ(rasters[i].width, p[2]);
      EXPECT_EQ(rasters[i].height, p[3]);
      EXPECT_EQ(Rows(rasters[i]), s.Expected(0, 0, 100, 100, c.dw, c.dh, p[0], p[1], p[2], p[3]));
    }
  }
}

// An image reaching past one page edge with the binding-edge shift on has
// the source pixels before the edge dropped, and the printer scales the rest
// from the edge; past both edges, with poster printing or without the
// shift, it is scaled here and cut at the page's edges.
TEST_F(Pcl5cImages, OffThePageAtTheBindingEdge) {
  struct Case {
    const char* name;
    bool bindingEdge, poster;
    LONG x, y, dw;  // destination of the 100 x 100 source, dw x 200 pixels
    LONG width, height;  // of the raster
    int startMode;
    std::array<LONG, 4> window;  // source x, y, width, height the raster holds 1:1
  };
  const Case cases[] = {
      {"left of the page", true, false, -60, 5, 200, 70, 100, 3, {30, 0, 70, 100}},
      {"above the page", true, false, 5, -60, 200, 100, 70, 3, {0, 30, 100, 70}},
      {"mirrored, left of the page", true, false, 140, 5, -200, 70, 100, 3, {0, 0, 70, 100}},
      {"left of and above the page: cut here", true, false, -60, -60, 200, 140, 140, 1, {}},
      {"poster printing: cut here", true, true, -60, 5, 200, 140, 200, 1, {}},
      {"no binding-edge shift: cut here", false, false, -60, 5, 200, 140, 200, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    if (c.bindingEdge) M().wFeedingEdge = 0x200;
    if (c.poster) M().dwFlags = 1u << 28;
    Open();
    Source s(100, 100, 24);
    Stretch(&s.bmp, 0, 0, 100, 100, c.x, c.y, c.dw, 200);
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(rasters[0].width, c.width);
    EXPECT_EQ(rasters[0].height, c.height);
    EXPECT_EQ(rasters[0].startMode, c.startMode);
    if (c.startMode != 3) continue;
    // 200 pixels at 600 dpi are 240 decipoints; the part on the page.
    const LONG visible = c.x < 0 || c.dw < 0 ? 140 : 200;
    EXPECT_EQ(rasters[0].destWidth, (c.y < 0 ? 200 : visible) * 720 / 600);
    const auto& w = c.window;
    EXPECT_EQ(Rows(rasters[0]), s.Expected(w[0], w[1], w[2], w[3], c.dw < 0 ? -w[2] : w[2], w[3], 0, 0, w[2], w[3]));
  }
}

// A 4-bit source under a clip of several rectangles goes direct: each
// index's colour as R, G, B (a row image a row of each part); without a clip
// it stays indexed. A palette of fewer than 16 entries gives black for the
// indexes past it (nothing past it is read).
TEST_F(Pcl5cImages, FourBitSourceUnderAClipGoesDirect) {
  struct Case {
    const char* name;
    bool bClip;
    DWORD dwUsed;  // colours the source holds, 0: all 16
  };
  const Case cases[] = {
      {"no clip: indexed", false, 0},
      {"two rectangles: direct", true, 0},
      {"two rectangles, 5 colours: direct, black past them", true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Open();
    Source s(40, 30, 4);
    s.bmp.header.biClrUsed = c.dwUsed;
    CObjRegion clip;
    const RECT parts[2] = {{10, 10, 20, 12}, {25, 15, 31, 16}};
    const RECT bounds{10, 10, 31, 16};
    clip.SetRects(&bounds, 2, parts);
    Blt(&s.bmp, 0, 0, 40, 30, c.bClip ? &clip : nullptr);
    const auto rasters = Rasters();
    if (!c.bClip) {
      ASSERT_EQ(rasters.size(), 1u);
      EXPECT_EQ(rasters[0].encoding, 1);
      EXPECT_EQ(rasters[0].bitsPerPixel, 4);
      EXPECT_EQ(Rows(rasters[0]), s.Expected(0, 0, 40, 30, 40, 30, 0, 0, 40, 30));
      continue;
    }
    // Rows 10 and 11 of the first part, row 15 of the second.
    const std::array<LONG, 3> x0s{10, 10, 25}, ys{10, 11, 15}, widths{10, 10, 6};
    ASSERT_EQ(rasters.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const pcl5dec::Raster& r = rasters[i];
      EXPECT_EQ(r.encoding, 3);
      EXPECT_EQ(r.bitsPerPixel, 24);
      ASSERT_EQ(r.width, widths[i]);
      std::string expected;
      for (LONG x = x0s[i]; x < x0s[i] + widths[i]; ++x) {
        const BYTE index = s.Out(x, ys[i])[0];
        const bool held = c.dwUsed == 0 || index < c.dwUsed;
        const RGBQUAD q = held ? s.bmp.colors[index] : RGBQUAD{0, 0, 0, 0};
        expected += static_cast<char>(q.rgbRed);
        expected += static_cast<char>(q.rgbGreen);
        expected += static_cast<char>(q.rgbBlue);
      }
      EXPECT_EQ(Rows(r), expected) << i;
    }
  }
}

TEST_F(Pcl5cImages, EnlargementUnderABoundClipIsEnlargedByThePrinter) {
  Open();
  Source s(100, 100, 24);
  CObjRegion clip;
  const RECT box{50, 40, 150, 90};
  clip.SetRects(&box, 0, nullptr);
  // Twice the size: the visible 100 x 50 destination pixels are source
  // columns 25-74 and rows 20-44, scaled by the printer to 120 x 60
  // decipoints.
  const std::string out = Stretch(&s.bmp, 0, 0, 100, 100, 0, 0, 200, 200, &clip);
  for (const char* part : {"ESC*p50X", "ESC*p40Y", "ESC*r50S", "ESC*r25T", "ESC*t120H", "ESC*t60V", "ESC*r3A"})
    EXPECT_TRUE(Has(out, part)) << part << "\n" << out;
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 1u);
  EXPECT_EQ(Rows(rasters[0]), s.Expected(25, 20, 50, 25, 50, 25, 0, 0, 50, 25));
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 100, 60)) << "drawn inside the clip";
  EXPECT_FALSE(Inked(pages[0], 45, 60));
  EXPECT_FALSE(Inked(pages[0], 155, 60));
}

TEST_F(Pcl5cImages, SeveralClipRectanglesAsRowImages) {
  Open();
  Source s(40, 10, 8);
  CObjRegion clip;
  const RECT parts[2] = {{-5, 0, 10, 3}, {20, 5, 30, 7}};
  const RECT bounds{-5, 0, 30, 7};
  clip.SetRects(&bounds, 2, parts);
  Blt(&s.bmp, 0, 0, 40, 10, &clip);
  const auto rasters = Rasters();
  // Three rows of the first part (from column 0), two of the second.
  ASSERT_EQ(rasters.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Rows(rasters[i]), s.Expected(0, 0, 40, 10, 40, 10, 0, i, 10, 1));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Rows(rasters[3 + i]), s.Expected(0, 0, 40, 10, 40, 10, 20, 5 + i, 10, 1));
}

// A 24-bit image enlarged four times under two rectangles: each source row
// under a rectangle goes out once, its columns under it, for the printer to
// enlarge to the rows it covers there; the page shows each block in its
// source pixel's colour inside the rectangles and nothing outside them.
TEST_F(Pcl5cImages, EnlargedColourImageUnderSeveralRectanglesSendsSourceRows) {
  Open();
  Source s(10, 10, 24);
  CObjRegion clip;
  const RECT parts[2] = {{100, 100, 120, 110}, {125, 120, 140, 140}};
  const RECT bounds{100, 100, 140, 140};
  clip.SetRects(&bounds, 2, parts);
  const std::string out = Stretch(&s.bmp, 0, 0, 10, 10, 100, 100, 40, 40, &clip);
  const auto rasters = Rasters();
  // Source rows 0-2 under the first rectangle (columns 0-4), rows 5-9
  // under the second (columns 6-9).
  struct Segment {
    LONG row, c0, n;
  };
  const Segment expected[] = {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}, {5, 6, 4}, {6, 6, 4},
                              {7, 6, 4}, {8, 6, 4}, {9, 6, 4}};
  ASSERT_EQ(rasters.size(), std::size(expected)) << out;
  for (size_t i = 0; i < rasters.size(); ++i) {
    const Segment& e = expected[i];
    EXPECT_TRUE(rasters[i].scaled) << i;
    EXPECT_EQ(rasters[i].width, e.n) << i;
    EXPECT_EQ(rasters[i].height, 1) << i;
    EXPECT_EQ(Rows(rasters[i]), s.Expected(e.c0, e.row, e.n, 1, e.n, 1, 0, 0, e.n, 1)) << i;
  }
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const pcl5dec::PageBitmap& page = pages[0];
  // The middle of each enlarged source pixel inside a rectangle.
  for (const RECT& R : parts)
    for (LONG y = R.top + 2; y < R.bottom; y += 4)
      for (LONG x = R.left + 2; x < R.right; x += 4) {
        const std::vector<BYTE> want = s.Out((x - 100) / 4, (y - 100) / 4);
        const uint8_t* got = page.Pixel(x, y);
        EXPECT_EQ((std::vector<BYTE>{got[0], got[1], got[2]}), want) << x << ", " << y;
      }
  for (const POINT p : {POINT{122, 105}, POINT{130, 112}, POINT{102, 115}, POINT{141, 130}})
    EXPECT_FALSE(Inked(page, p.x, p.y)) << p.x << ", " << p.y;
}

TEST_F(Pcl5cImages, SourcePastTheBitmapAndZeroSizes) {
  Open();
  Source s(20, 20, 24);
  // Zero sizes draw nothing.
  EXPECT_EQ(Stretch(&s.bmp, 0, 0, 0, 20, 0, 0, 20, 20), "");
  EXPECT_EQ(Stretch(&s.bmp, 0, 0, 20, 20, 0, 0, 0, 20), "");
  // A window from (10, 5) of 30 x 30 on a 20 x 20 bitmap: only the 10 x 15
  // inside it, where it would have landed.
  Blt(&s.bmp, 100, 100, 30, 30, nullptr, {10, 5});
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 1u);
  EXPECT_EQ(rasters[0].width, 10);
  EXPECT_EQ(rasters[0].height, 15);
  EXPECT_EQ(Rows(rasters[0]), s.Expected(10, 5, 10, 15, 10, 15, 0, 0, 10, 15));
  // A header claiming more rows than the bits hold draws nothing.
  Source lying(20, 20, 24);
  lying.bmp.header.biHeight = 4000;
  EXPECT_EQ(Blt(&lying.bmp, 0, 0, 20, 20), "");
  EXPECT_EQ(Rasters().size(), 1u);
}

TEST_F(Pcl5cImages, RowsLongerThanABlockGoOutInStrips) {
  Open();
  // 24 bits: 11000 pixels make 33000 bytes a row.
  Source s(11000, 3, 24);
  Blt(&s.bmp, 0, 0, 11000, 3);
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 2u);
  EXPECT_EQ(rasters[0].width, 10920);
  EXPECT_EQ(rasters[1].width, 80);
  EXPECT_EQ(Rows(rasters[0]), s.Expected(0, 0, 11000, 3, 11000, 3, 0, 0, 10920, 3));
  EXPECT_EQ(Rows(rasters[1]), s.Expected(0, 0, 11000, 3, 11000, 3, 10920, 0, 80, 3));
}

TEST_F(Pcl5cImages, ColourPageDetectionEndToEnd) {
  S().sAdminFlags.dwFlags |= 1u << 6;
  Open();
  Source colour(8, 8, 24), grey(8, 8, 24);
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) {
      BYTE* p = grey.bmp.Row(y) + x * 3;
      p[0] = p[1] = p[2] = static_cast<BYTE>(x * 30);
    }
  Blt(&colour.bmp, 0, 0, 8, 8);
  EXPECT_TRUE(pdl.m_bColorPage);
  pdl.EmitEndPage(1, 0);
  pdl.EmitStartPage(1, pcl5doc::Page(2));
  Blt(&grey.bmp, 0, 0, 8, 8);
  EXPECT_FALSE(pdl.m_bColorPage);
  pdl.EmitEndPage(1, 0);
  pdl.EmitEndDoc(1);
  EXPECT_TRUE(pcl5doc::Contains(job.output, "!R! CMNT Color=1, Mono=1; EXIT;"));
}

}  // namespace

namespace {

// A manual-duplex job opens with the instruction page, sent through the
// bit-block entry as a raster image that rebuilds to the drawn page.
TEST_F(Pcl5cImages, ManualDuplexInstructionPageIsAnImage) {
  M().Duplex.wFlags = 0x7;
  M().Duplex.wDuplex = 2;
  // A 1-bit page surface of the Letter page at 600 dpi, white.
  CObjBitmap surface;
  surface.AttachJob(&job, kBitmapIdPageSurface);
  ASSERT_TRUE(surface.ResetFormat(5100, -6600, 1, 1));
  surface.GetBitmapInfo()->biClrUsed = 2;
  surface.GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
  surface.GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
  job.pPageSurface = &surface;
  image.Put<WORD>(sizeAt + 24, 2159);  // Letter in tenths of a millimetre
  image.Put<WORD>(sizeAt + 26, 2794);
  Open();
  job.pPageSurface = nullptr;
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  ASSERT_TRUE(r.ok) << r.error.rule;
  ASSERT_EQ(r.rasters.size(), 1u);
  const pcl5dec::Raster& page = r.rasters[0];
  EXPECT_GT(page.width, 100);
  EXPECT_GT(page.height, 100);
  // The page is inked somewhere (its text), and mostly paper.
  size_t ink = 0;
  // Index 0 is black: ink where a bit is 0.
  for (uint8_t b : page.rows) ink += b != 0xFF;
  EXPECT_GT(ink, 0u);
  EXPECT_LT(ink, page.rows.size() / 2);
  EXPECT_EQ(job.nBitmapsFreed, job.nBitmapsMade);
}

}  // namespace
