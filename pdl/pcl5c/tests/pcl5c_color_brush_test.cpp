// Colour brushes and patterns of the colour PCL5 emitter in a colour job:
// the selection through the HP-GL/2 brush and pen dispatchers, read back by
// the decoder. Each pattern rebuilds to its DIB scaled to the resolution
// (the scale from at most 600 dpi times the pattern scale, 4 by default).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_pen.h"
#include "pcl5_draw_rig.h"

namespace {

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A DIB-pattern brush of the size and depth; value(x, y) (y from the top)
// gives the pixel: an index, or 0xRRGGBB for 24 bits.
struct DibBrush {
  CObjBrush brush{nullptr};
  LONG w, h;
  WORD bits;
  DibBrush(LONG w_, LONG h_, WORD b, const std::function<DWORD(LONG, LONG)>& value) : w(w_), h(h_), bits(b) {
    BITMAPINFOHEADER* p = brush.CreatePatternDIB(w, h, bits, 1, DIB_RGB_COLORS);
    EXPECT_NE(p, nullptr);
    if (!p) return;
    auto* colors = static_cast<RGBQUAD*>(brush.GetPatternColorTable());
    if (bits <= 8 && colors)
      for (int i = 0; i < (1 << bits); ++i)
        colors[i] = RGBQUAD{static_cast<BYTE>(i * 9), static_cast<BYTE>(i * 5), static_cast<BYTE>(255 - i), 0};
    auto* out = static_cast<BYTE*>(brush.GetPatternBits());
    const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    for (LONG y = 0; y < h; ++y) {
      BYTE* row = out + static_cast<size_t>(h - 1 - y) * stride;
      for (LONG x = 0; x < w; ++x) {
        const DWORD v = value(x, y);
        if (bits == 1) {
          if (v & 1) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
        } else if (bits == 8) {
          row[x] = static_cast<BYTE>(v);
        } else if (bits == 24) {
          row[x * 3] = static_cast<BYTE>(v), row[x * 3 + 1] = static_cast<BYTE>(v >> 8),
          row[x * 3 + 2] = static_cast<BYTE>(v >> 16);
        }
      }
    }
    *brush.GetLogBrush() = LOGBRUSH{6, 0, reinterpret_cast<ULONG_PTR>(p)};
  }
};

// A pen of an exact palette colour, without a brush of its own.
class CTestPen : public CObjPen {
 public:
  bool HasExactColor() override { return true; }
  COLORREF GetColor() override { return 0x00FF00; }
  CApiObjBrush* FindPenBrush() override { return nullptr; }
};

class Pcl5cColorBrush : public pcl5draw::DrawFixture {
 public:
  const pcl5dec::Pattern* LastPattern(pcl5dec::Result* r) {
    *r = pcl5dec::Decode(job.output);
    EXPECT_TRUE(r->ok) << r->error.rule;
    return r->patterns.empty() ? nullptr : &r->patterns.back();
  }
};

TEST_F(Pcl5cColorBrush, SolidsAndHatches) {
  Open();
  CObjBrush red(nullptr);
  *red.GetLogBrush() = LOGBRUSH{0, 0x0000FF, 0};
  const std::string solid = Step([&] { pdl.SelectHpglBrush(&red, 0); });
  // Direct RGB configuration, the all-set 8 x 8 pattern at 600 dpi, red as
  // the foreground colour.
  EXPECT_TRUE(Has(solid, "ESC*v6W")) << solid;
  EXPECT_TRUE(Has(solid, "ESC*v255A")) << solid;
  EXPECT_TRUE(Has(solid, "ESC*v1S")) << solid;
  pcl5dec::Result r;
  const pcl5dec::Pattern* p = LastPattern(&r);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->format, 0);
  EXPECT_EQ(p->width, 8);
  EXPECT_EQ(p->data, std::string(8, '\xFF'));
  EXPECT_EQ(pdl.m_nPatternKind, 2);
  EXPECT_EQ(pdl.m_nPatternNo, 102u);
  EXPECT_TRUE(pdl.m_bSolidPattern);
  // Again: an equal pattern, not downloaded again.
  pdl.SelectHpglBrush(&red, 0);
  LastPattern(&r);
  EXPECT_EQ(r.patterns.size(), 1u);

  // A hatch of a copy-pen fill: the printer's cross-hatch in the brush colour.
  CObjBrush hatch(nullptr);
  *hatch.GetLogBrush() = LOGBRUSH{2, 0x00FF00, 3};
  const std::string cross = Step([&] { pdl.SelectHpglBrush(&hatch, 1); });
  EXPECT_EQ(pdl.m_nPatternKind, 3);
  EXPECT_EQ(pdl.m_nPatternNo, 3u);
  EXPECT_TRUE(Has(cross, "ESC*v255B")) << cross;
  EXPECT_FALSE(Has(cross, "user-defined pattern")) << cross;
  // Otherwise drawn as a 32 x 32 1-bit bitmap (pattern scale 4), indexed.
  CObjBrush hatch2(nullptr);
  *hatch2.GetLogBrush() = LOGBRUSH{2, 0x00FF00, 3};
  hatch2.SetBackColor(0xFFFFFF);
  Step([&] { pdl.SelectHpglBrush(&hatch2, 0); });
  EXPECT_EQ(pdl.m_nPatternKind, 2);
  EXPECT_EQ(pdl.m_nPatternNo, 0xC003u);
  p = LastPattern(&r);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->format, 21);
  EXPECT_EQ(p->bits, 1);
  EXPECT_EQ(p->width, 32);
  EXPECT_EQ(p->height, 32);
  // A pen of a palette colour: the solid pattern in its colour.
  CTestPen pen;
  const std::string penSel = Step([&] { pdl.SelectHpglPen(&pen); });
  EXPECT_TRUE(pdl.m_bSolidPattern);
  EXPECT_TRUE(Has(penSel, "ESC*v255B")) << penSel;
}

TEST_F(Pcl5cColorBrush, DibPatternsRebuild) {
  struct Case {
    const char* name;
    LONG w, h;
    WORD bits;
    std::function<DWORD(LONG, LONG)> value;
    WORD quality;
    int format, encodingBits;
    int width, height;  // the pattern sent
    size_t paletteEntries;  // colour entries sent (indexed)
  };
  auto few = [](LONG x, LONG y) -> DWORD { return ((x / 2 + y) % 3) * 0x405060; };
  auto many = [](LONG x, LONG y) -> DWORD { return static_cast<DWORD>(x * 4 | (y * 4) << 8 | ((x + y) & 255) << 16); };
  const std::vector<Case> cases = {
      {"1-bit 8 x 8: 32 x 32 indexed, 1 bit", 8, 8, 1, [](LONG x, LONG y) -> DWORD { return (x + y) % 2; }, 600, 21, 1,
       32, 32, 2},
      {"8-bit 4 x 4: indexed, 8 bits", 4, 4, 8, [](LONG x, LONG y) -> DWORD { return static_cast<DWORD>(x + 4 * y); },
       600, 21, 8, 16, 16, 16},
      {"24-bit 8 x 8 of three colours: index image", 8, 8, 24, few, 600, 21, 8, 32, 32, 3},
      {"24-bit 64 x 64 of three colours: defined at 3 times, not 4 (the count would wrap)", 64, 64, 24, few, 600, 21, 8,
       192, 192, 3},
      {"24-bit 64 x 64 of thousands of colours: direct, at 2 times", 64, 64, 24, many, 600, 20, 8, 128, 128, 0},
      {"24-bit 32 x 32 at 300 dpi: direct (12288 bytes estimated)", 32, 32, 24, many, 300, 20, 8, 64, 64, 0},
      {"1200 dpi: sized as at 600", 8, 8, 1, [](LONG x, LONG) -> DWORD { return x % 2; }, 1200, 21, 1, 32, 32, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Dm()->dmPrintQuality = static_cast<SHORT>(c.quality);
    image.Put<WORD>(qualityAt + 14, c.quality);
    image.Put<WORD>(qualityAt + 16, c.quality);
    Open();
    DibBrush b(c.w, c.h, c.bits, c.value);
    const std::string out = Step([&] { pdl.SelectHpglBrush(&b.brush, 0); });
    pcl5dec::Result r;
    const pcl5dec::Pattern* p = LastPattern(&r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->format, c.format);
    EXPECT_EQ(p->bits, c.encodingBits);
    EXPECT_EQ(p->width, c.width);
    EXPECT_EQ(p->height, c.height);
    EXPECT_EQ(p->xResolution, c.quality);
    EXPECT_EQ(pdl.m_nPatternKind, 2);
    // Rebuilt: each pattern pixel is the DIB pixel it scales from.
    const int f = c.width / c.w;
    bool same = true;
    std::vector<DWORD> firstSeen;
    for (int y = 0; y < c.height && same; ++y)
      for (int x = 0; x < c.width && same; ++x) {
        const DWORD v = c.value(x / f, y / f);
        const size_t row = static_cast<size_t>(y) * p->rowBytes;
        if (c.format == 20) {
          const auto* px = reinterpret_cast<const unsigned char*>(p->data.data() + row + static_cast<size_t>(x) * 3);
          same = px[0] == ((v >> 16) & 255) && px[1] == ((v >> 8) & 255) && px[2] == (v & 255);
        } else if (c.encodingBits == 1) {
          same = ((static_cast<unsigned char>(p->data[row + static_cast<size_t>(x / 8)]) >> (7 - x % 8)) & 1) == (v & 1);
        } else if (c.bits == 8) {
          same = static_cast<unsigned char>(p->data[row + static_cast<size_t>(x)]) == v;
        } else {
          // An index image: equal colours, equal indices, in order of first use.
          const unsigned char k = static_cast<unsigned char>(p->data[row + static_cast<size_t>(x)]);
          if (k == firstSeen.size()) firstSeen.push_back(v);
          same = k < firstSeen.size() && firstSeen[k] == v;
        }
        if (!same) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    if (c.paletteEntries) {
      // The colour entries after the last palette control.
      size_t last = 0, entries = 0;
      for (size_t i = 0; i < r.items.size(); ++i)
        if (r.items[i].group == "&p" && r.items[i].terminator == 'C') last = i;
      for (size_t i = last; i < r.items.size(); ++i)
        if (r.items[i].group == "*v" && r.items[i].terminator == 'I') ++entries;
      EXPECT_EQ(entries, c.paletteEntries) << out;
    }
  }
}

}  // namespace
