// Brushes as PCL patterns, driven directly on the colour emitter over a
// test job at 600 dpi with the real renderer, and read back by our PCL 5
// decoder: the patterns it rebuilds and the selection commands it lists.
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_pen.h"
#include "pcl5_doc_fixture.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "rndrf/rndr.h"

namespace {

using pcl5test::Show;

// A 1-bit DIB brush of the size: black where ink(x, y) (y counted from the
// top row), else white.
struct DibBrush {
  CObjBrush brush{nullptr};
  DibBrush(LONG w, LONG h, const std::function<bool(LONG, LONG)>& ink, WORD bits = 1) {
    BITMAPINFOHEADER* p = brush.CreatePatternDIB(w, h, bits, 1, DIB_RGB_COLORS);
    EXPECT_NE(p, nullptr);
    if (!p) return;
    auto* colors = static_cast<RGBQUAD*>(brush.GetPatternColorTable());
    if (bits == 1 && colors) {
      colors[0] = RGBQUAD{0, 0, 0, 0};
      colors[1] = RGBQUAD{255, 255, 255, 0};
    }
    auto* out = static_cast<BYTE*>(brush.GetPatternBits());
    const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    for (LONG y = 0; y < h; ++y) {
      BYTE* row = out + static_cast<size_t>(h - 1 - y) * stride;  // bottom-up
      for (LONG x = 0; x < w; ++x) {
        if (bits == 1) {
          if (!ink(x, y)) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
        } else if (bits == 24) {
          const BYTE v = ink(x, y) ? 0 : 255;
          std::memset(row + 3 * x, v, 3);
        }
      }
    }
    *brush.GetLogBrush() = LOGBRUSH{6, 0, reinterpret_cast<ULONG_PTR>(p)};
  }
};

int InkedBits(const std::string& data) {
  int n = 0;
  for (unsigned char c : data) n += static_cast<int>(std::bitset<8>(c).count());
  return n;
}

bool PatternBit(const pcl5dec::Pattern& p, int x, int y) {
  const unsigned char b = static_cast<unsigned char>(p.data[static_cast<size_t>(y) * p.rowBytes + x / 8]);
  return (b >> (7 - x % 8)) & 1;
}

class Pcl5cBrush : public pcl5doc::DocFixture<CPdlPcl5C> {
 public:
  CRndrF render;
  void SetUp() override {
    DocFixture::SetUp();
    job.pRender = &render;
    render.SetPrintJob(&job);
    Bind();
    pdl.m_wPatternCounter = 101;
  }
  // What the emitter wrote, decoded strictly.
  pcl5dec::Result Decoded() {
    pdl.Printer().FlushTerminator();
    pdl.Printer().FlushBuffer();
    pcl5dec::Result r = pcl5dec::Decode("\x1B" "E" + job.output);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule << "\n" << Show(job.output.substr(0, 200));
    return r;
  }
  void Select(CApiObjBrush& b, BYTE cross = 0) { EXPECT_EQ(pdl.SelectBrush(&b, cross), 0); }
};

CObjBrush* Solid(CObjBrush& b, COLORREF c) {
  *b.GetLogBrush() = LOGBRUSH{0, c, 0};
  return &b;
}

}  // namespace

// Solid brushes: the white tile, black as shading,
// grey tiles from the shared threshold table.
TEST_F(Pcl5cBrush, SolidBrushes) {
  struct Case {
    const char* name;
    COLORREF color;
    INT brightness;
    BYTE kind;
    DWORD number;
    int size;     // of the tile, 0 none downloaded
    int inked;    // bits of ink in the tile
  };
  const std::vector<Case> cases = {
      {"white: an 8 x 8 tile of paper", 0xFFFFFF, 0, 2, 0xFFFE, 8, 0},
      {"black: shading 100, nothing downloaded", 0x000000, 0, 1, 100, 0, 0},
      // Thresholds 0-12 of the table lie at or below level 12.
      {"black lifted by brightness 10: a grey tile of level 12", 0x000000, 10, 2, 0xFEFF, 16, 256 - 13},
      // Thresholds 129-254 (254 twice) lie above 128.
      {"mid grey 128", 0x808080, 0, 2, 0xFF7F, 16, 127},
      {"grey of a colour: (5 R + 9 G + 2 B) >> 4 of red 255 is 79", 0x0000FF, 0, 2, 0xFEFF + 79, 16, 256 - 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    SetUp();
    pdl.m_nBrightness = c.brightness;
    CObjBrush b(nullptr);
    Select(*Solid(b, c.color));
    EXPECT_EQ(pdl.m_nPatternKind, c.kind);
    EXPECT_EQ(pdl.m_nPatternNo, c.number);
    const pcl5dec::Result r = Decoded();
    if (!c.size) {
      EXPECT_TRUE(r.patterns.empty());
      continue;
    }
    ASSERT_EQ(r.patterns.size(), 1u);
    const pcl5dec::Pattern& p = r.patterns[0];
    EXPECT_EQ(p.format, 20);
    EXPECT_EQ(p.width, c.size);
    EXPECT_EQ(p.height, c.size);
    EXPECT_EQ(p.xResolution, 600);
    EXPECT_EQ(InkedBits(p.data), c.inked);
  }
}

// The first row of the mid-grey tile: columns 0-15 read thresholds
// M[14][0], M[15][0], M[0][0] ... M[13][0] (x phase 2): ink where 128 is
// below 145, 193, 201, 153, 146, 194, 202 and 154.
TEST_F(Pcl5cBrush, GreyTileRowsFollowTheMatrix) {
  BYTE tile[32];
  CPdlPcl5C::FillGrayTile(128, tile);
  EXPECT_EQ(tile[0], static_cast<BYTE>(~0x3C));
  EXPECT_EQ(tile[1], static_cast<BYTE>(~0x3C));
  CPdlPcl5C::DitherGrayTile(0, 0, 0, tile);  // level 0 passes only threshold 0, M[10][5]
  for (int i = 0; i < 32; ++i) EXPECT_EQ(tile[i], i == 11 ? 0x20 : 0) << i;  // row 5, column 10
}

TEST_F(Pcl5cBrush, HatchBrushes) {
  // Copy-pen path fill: the printer's cross-hatch, transparent or not.
  CObjBrush h0(nullptr);
  *h0.GetLogBrush() = LOGBRUSH{2, 0, 0};
  Select(h0, 1);
  EXPECT_EQ(pdl.m_nPatternKind, 3);
  pdl.SelectHpglFillType(0);
  pdl.SelectHpglScreenedVectors();
  pdl.Printer().EndHpglCommand();
  pcl5dec::Result r = Decoded();
  std::string listing = pcl5dec::Listing(r);
  EXPECT_NE(listing.find("TR1"), std::string::npos) << listing;
  EXPECT_NE(listing.find("FT21,1"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SV21,1"), std::string::npos) << listing;
  EXPECT_TRUE(r.patterns.empty());

  // Styles 2 and 3 are cross-hatches 4 and 3 for the rectangle fill.
  for (const auto& [style, pcl] : std::vector<std::pair<ULONG_PTR, std::string>>{{2, "4"}, {3, "3"}, {4, "5"}}) {
    job.Take();
    CObjBrush h(nullptr);
    *h.GetLogBrush() = LOGBRUSH{2, 0, style};
    Select(h, 1);
    pdl.SetPatternIdFromBrush();
    pdl.SelectPatternType();
    pdl.Printer().FlushTerminator();
    EXPECT_EQ(Show(job.Take()), Show("\x1B%1A\x1B*c" + pcl + "G\x1B*v3T").substr(style == 2 ? 0 : 8));
  }

  // Elsewhere: an 8 x scale bitmap numbered 0xC000 + style, defined at
  // factor 1 (scale 4 at 600 dpi: 32 x 32, 128 bytes).
  CDocJobReset();
  SetUp();
  CObjBrush bitmap(nullptr);
  *bitmap.GetLogBrush() = LOGBRUSH{2, 0, 0};
  bitmap.SetBackColor(0xFFFFFF);
  bitmap.SetRgbColors(true);
  Select(bitmap);
  EXPECT_EQ(pdl.m_nPatternKind, 2);
  EXPECT_EQ(pdl.m_nPatternNo, 0xC000u);
  r = Decoded();
  ASSERT_EQ(r.patterns.size(), 1u);
  const pcl5dec::Pattern& p = r.patterns[0];
  EXPECT_EQ(p.width, 32);
  EXPECT_EQ(p.height, 32);
  EXPECT_EQ(p.data.size(), 128u);
  // Horizontal lines: every row all ink or all paper, both present.
  int full = 0, empty = 0;
  for (int y = 0; y < 32; ++y) {
    const int n = InkedBits(p.data.substr(static_cast<size_t>(y) * 4, 4));
    if (n == 32) ++full;
    else if (n == 0) ++empty;
  }
  EXPECT_GT(full, 0);
  EXPECT_GT(empty, 0);
  EXPECT_EQ(full + empty, 32);
}

// DIB brushes at 600 dpi with pattern scaling 0 (factor 4): scale 4.
TEST_F(Pcl5cBrush, DibBrushesScale) {
  struct Case {
    const char* name;
    LONG w, h;
    WORD bits;
    WORD dpi;
    int width;  // of the pattern defined, 0 none
  };
  const std::vector<Case> cases = {
      {"8 x 8 enlarged by replication to 32 x 32", 8, 8, 1, 600, 32},
      {"16 x 16 halftoned straight at 64 x 64", 16, 16, 1, 600, 64},
      {"24-bit 8 x 8 replicated in its own pixels", 8, 8, 24, 600, 32},
      {"1200 dpi: defined at 600", 8, 8, 1, 1200, 32},
      {"300 dpi: scale 2", 8, 8, 1, 300, 16},
      {"no resolution: defined at 600", 8, 8, 1, 0, 32},
      {"256 x 256 would pass the count at scale 4: scale 2", 256, 256, 1, 600, 512},
      {"800 x 800 fits no scale: not defined", 800, 800, 1, 600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Dm()->dmPrintQuality = static_cast<SHORT>(c.dpi);
    job.pRender = &render;
    render.SetPrintJob(&job);
    Bind();
    pdl.m_wPatternCounter = 101;
    // A black top row and a black left column: orientation shows.
    DibBrush b(c.w, c.h, [](LONG x, LONG y) { return y == 0 || x == 0; }, c.bits);
    CObjBrush before(nullptr);
    Select(*Solid(before, 0x000000));
    Select(b.brush);
    const pcl5dec::Result r = Decoded();
    if (!c.width) {
      EXPECT_TRUE(r.patterns.empty());
      EXPECT_EQ(pdl.m_nPatternKind, 1) << "the pattern before stays current";
      EXPECT_EQ(pdl.m_nPatternNo, 100u);
      continue;
    }
    EXPECT_EQ(pdl.m_nPatternNo, 102u);
    ASSERT_EQ(r.patterns.size(), 1u);
    const pcl5dec::Pattern& p = r.patterns[0];
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.width);
    EXPECT_EQ(p.xResolution, c.dpi > 600 || c.dpi == 0 ? 600 : c.dpi);
    EXPECT_EQ(p.data.size(), static_cast<size_t>(c.width) * c.width / 8);
    // (At 1200 dpi the renderer halftones with its own 24 x 16 matrix.)
    if (c.dpi == 1200) continue;
    const int scale = c.width / c.w;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        ASSERT_EQ(PatternBit(p, x, y), y < scale || x < scale) << x << "," << y;
  }
}

// Numbers 102 to 0xFEFF, then 101 (the 65179th), then 102 again.
TEST_F(Pcl5cBrush, CounterWraps) {
  DibBrush b(8, 8, [](LONG, LONG) { return false; });
  PatternInfo info;
  WORD last = 0, first = 0;
  for (int i = 1; i <= 65179; ++i) {
    ASSERT_EQ(pdl.BrushToPattern(&b.brush, &info, 0), 0);
    if (i == 1) first = info.wNumber;
    last = info.wNumber;
  }
  EXPECT_EQ(first, 102);
  EXPECT_EQ(last, 101);
  pdl.BrushToPattern(&b.brush, &info, 0);
  EXPECT_EQ(info.wNumber, 102);
}

TEST_F(Pcl5cBrush, RefusedBrushesChangeNothing) {
  CObjBrush black(nullptr);
  Select(*Solid(black, 0));
  CObjBrush other(nullptr);
  *other.GetLogBrush() = LOGBRUSH{1, 0, 0};  // hollow
  Select(other);
  CObjBrush badHatch(nullptr);
  *badHatch.GetLogBrush() = LOGBRUSH{2, 0, 9};
  Select(badHatch);
  CObjBrush foreign(nullptr);
  BITMAPINFOHEADER loose{};
  *foreign.GetLogBrush() = LOGBRUSH{6, 0, reinterpret_cast<ULONG_PTR>(&loose)};  // not the brush's own
  Select(foreign);
  EXPECT_EQ(pdl.SelectBrush(nullptr, 0), 0);
  EXPECT_EQ(pdl.m_nPatternKind, 1);
  EXPECT_EQ(pdl.m_nPatternNo, 100u);
}

TEST_F(Pcl5cBrush, AdjustGrayLevel) {
  EXPECT_EQ(pdl.AdjustGrayLevel(77), 77);
  pdl.m_nContrast = 20;  // factor 0.01 + 0.15 + 1 = 1.16
  EXPECT_NEAR(pdl.AdjustGrayLevel(228), 244, 1);
  EXPECT_NEAR(pdl.AdjustGrayLevel(28), 12, 1);
  EXPECT_EQ(pdl.AdjustGrayLevel(255), 255);
  pdl.m_nContrast = 0;
  pdl.m_nBrightness = -100;
  EXPECT_EQ(pdl.AdjustGrayLevel(100), 0);
  pdl.m_nContrast = 0x7FFFFFFF;
  pdl.m_nBrightness = 0;
  EXPECT_EQ(pdl.AdjustGrayLevel(200), 255);
  EXPECT_EQ(pdl.AdjustGrayLevel(50), 0);
}

// On the page: the shading of a solid black brush fills a rectangle black,
// the mid grey tile at the tile's share of ink, the printer's cross-hatch
// with thin lines and the white tile not at all.
TEST_F(Pcl5cBrush, FillsOnThePage) {
  pdl.EmitStartDoc(1);
  pdl.EmitStartPage(1, pcl5doc::Page(1));
  CPcl5cPrinter& w = pdl.Printer();
  CObjBrush grey(nullptr);
  Select(*Solid(grey, 0x808080));
  w.SetCursorPosition(0, 0);
  w.SetRectWidth(320);
  w.SetRectHeight(320);
  pdl.SetPatternIdFromBrush();
  w.FillRectangle(4);
  CObjBrush black(nullptr);
  Select(*Solid(black, 0));
  w.SetCursorPosition(640, 0);
  pdl.SetPatternIdFromBrush();
  w.FillRectangle(2);
  // A horizontal hatch as the printer's cross-hatch 1, and a white tile.
  CObjBrush hatch(nullptr);
  *hatch.GetLogBrush() = LOGBRUSH{2, 0, 0};
  Select(hatch, 1);
  w.SetCursorPosition(0, 640);
  pdl.SetPatternIdFromBrush();
  w.FillRectangle(3);
  CObjBrush white(nullptr);
  Select(*Solid(white, 0xFFFFFF));
  w.SetCursorPosition(640, 640);
  pdl.SetPatternIdFromBrush();
  w.FillRectangle(4);
  pdl.EmitEndPage(1, 0);
  pdl.EmitEndDoc(1);
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  // The drawing surface pixel for pixel: the picture frame's view.
  pcl5dec::RenderOptions frameView;
  frameView.view = pcl5dec::RenderOptions::View::kFrame;
  ASSERT_TRUE(pcl5dec::RenderPages(r, job.output, &pages, &why, frameView)) << why;
  ASSERT_EQ(pages.size(), 1u);
  const pcl5dec::PageBitmap& page = pages[0];
  auto share = [&](long x0, long y0) {
    long ink = 0;
    for (long y = y0; y < y0 + 320; ++y)
      for (long x = x0; x < x0 + 320; ++x) ink += page.Pixel(x, y)[0] < 128;
    return static_cast<double>(ink) / (320.0 * 320.0);
  };
  EXPECT_NEAR(share(0, 0), 127.0 / 256.0, 0.01);
  EXPECT_NEAR(share(640, 0), 1.0, 0.001);
  const double hatched = share(0, 640);
  EXPECT_GT(hatched, 0.01);
  EXPECT_LT(hatched, 0.5);  // thin lines
  EXPECT_EQ(share(640, 640), 0.0);  // paper white
}

// The page start marks a single simplex page as holding only blank text;
// two pages a sheet, duplex or the page entry's flag bit 2 keep the flag
// as it was. Colour detection does not count a colour set while it holds.
TEST_F(Pcl5cBrush, BlankTextFlagOfThePageStart) {
  struct Case {
    const char* name;
    WORD pagesPerSheet;
    WORD duplexFlags;
    DWORD entryFlags;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"one page a sheet, simplex", 1, 0, 0, true},
      {"two pages a sheet", 2, 0, 0, false},
      {"duplex", 1, 1, 0, false},
      {"page entry flag bit 2", 1, 0, 1u << 2, false},
      {"page entry flag bit 1 alone", 1, 0, 1u << 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    M().Nup.wPagesPerSheet = c.pagesPerSheet;
    M().Duplex.wFlags = c.duplexFlags;
    job.pRender = &render;
    render.SetPrintJob(&job);
    Bind();
    pdl.EmitStartDoc(1);
    pdl.m_bOnlyBlankText = false;
    pdl.EmitStartPage(1, pcl5doc::Page(1, c.entryFlags));
    EXPECT_EQ(pdl.m_bOnlyBlankText, c.expected);
  }
  // While it holds, a colour does not make the page a colour page.
  CDocJobReset();
  job.pRender = &render;
  render.SetPrintJob(&job);
  Bind();
  pdl.m_bDetectColor = true;
  pdl.m_bOnlyBlankText = true;
  pdl.SetForegroundColor(0x0000FF);
  EXPECT_FALSE(pdl.m_bColorPage);
  pdl.SetForegroundColor(0x808080);
  pdl.m_bOnlyBlankText = false;
  pdl.SetForegroundColor(0x808080);
  EXPECT_FALSE(pdl.m_bColorPage) << "grey is no colour";
  pdl.SetForegroundColor(0x0000FF);
  EXPECT_TRUE(pdl.m_bColorPage);
  pdl.Printer().FlushTerminator();
  EXPECT_TRUE(pcl5doc::Contains(job.output, "\x1B*v255a0b0c1i1s")) << Show(job.output);
}

namespace {

// A pen whose colour is exact or that strokes with a brush of the job.
class CTestPen : public CObjPen {
 public:
  bool exact = false;
  COLORREF color = 0;
  CApiObjBrush* brush = nullptr;
  bool HasExactColor() override { return exact; }
  COLORREF GetColor() override { return color; }
  CApiObjBrush* FindPenBrush() override { return brush; }
};

}  // namespace

TEST_F(Pcl5cBrush, PathBrushOfAPen) {
  CTestPen pen;
  pen.exact = true;
  pen.color = 0x808080;
  pdl.SelectPathBrush(&pen);
  EXPECT_EQ(pdl.m_nPatternKind, 2);
  EXPECT_EQ(pdl.m_nPatternNo, 0xFF7Fu);
  pdl.SelectHpglScreenedVectors();
  // A pen stroking with its hatch brush: never the printer cross-hatch.
  CObjBrush hatch(nullptr);
  *hatch.GetLogBrush() = LOGBRUSH{2, 0, 3};
  hatch.SetBackColor(0xFFFFFF);
  hatch.SetRgbColors(true);
  pen.exact = false;
  pen.brush = &hatch;
  pdl.SelectPathBrush(&pen);
  EXPECT_EQ(pdl.m_nPatternKind, 2);
  EXPECT_EQ(pdl.m_nPatternNo, 0xC003u);
  pdl.SelectHpglScreenedVectors();
  // No brush: the pattern before stays.
  pen.brush = nullptr;
  pdl.SelectPathBrush(&pen);
  EXPECT_EQ(pdl.m_nPatternNo, 0xC003u);
  pdl.Printer().EndHpglCommand();
  const pcl5dec::Result r = Decoded();
  EXPECT_EQ(r.patterns.size(), 2u);
  const std::string listing = pcl5dec::Listing(r);
  // SV 22 with the download ids the cache gave the two patterns.
  EXPECT_NE(listing.find("SV22,"), std::string::npos) << listing;
}
