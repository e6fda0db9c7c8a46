// The drawing entries of the colour PCL5 emitter through the test print job
// with the real renderer, judged on the decoder's listing and page bitmaps.
// Expected values from the entries' refusals and command orders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "pcl5_draw_rig.h"
#include "pcl5_test_bitmap.h"

namespace {

using pcl5draw::BoxPath;
using pcl5draw::Inked;
using pcl5draw::Solid;
using pcl5test::MemoryBitmap;

constexpr DWORD kSrcCopy = 0x00CC0020;
constexpr DWORD kPatCopy = 0x00F00021;
constexpr DWORD kDstOnly = 0x00AA0029;

class Pcl5cDrawEntries : public pcl5draw::DrawFixture {
 public:
  MemoryBitmap page{8, 8, 1};
};

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST_F(Pcl5cDrawEntries, BitBltRefusalsAndForms) {
  Open();
  MemoryBitmap src(4, 4, 24, 0x80);
  CObjBrush red(nullptr);
  Solid(red, 0x0000FF);
  struct Case {
    const char* name;
    BitBltEvent e;
    bool raster;      // a raster image is sent
    bool fill;        // a rectangle fill is sent
    bool nothing;     // nothing at all is written
  };
  auto bb = [&](CApiObjBitmap* s, CApiObjBrush* b, DWORD rop, LONG w = 4, LONG h = 4, POINT sp = {0, 0}) {
    BitBltEvent e{};
    e.pTarget = &page;
    e.pSource = s;
    e.pBrush = b;
    e.lDstLeft = 100;
    e.lDstTop = 100;
    e.lDstWidth = w;
    e.lDstHeight = h;
    e.ptSource = sp;
    e.dwForeRop = rop;
    e.dwBackRop = rop;
    return e;
  };
  const Case cases[] = {
      {"ROP3 0xAA writes nothing", bb(&src, nullptr, kDstOnly), false, false, true},
      {"negative source x writes nothing", bb(&src, nullptr, kSrcCopy, 4, 4, {-1, 0}), false, false, true},
      {"zero width writes nothing", bb(&src, nullptr, kSrcCopy, 0, 4), false, false, true},
      {"PATCOPY without brush: only the pixel placement", bb(nullptr, nullptr, kPatCopy), false, false, false},
      {"no source, a brush: a rectangle fill", bb(nullptr, &red, kPatCopy), false, true, false},
      {"a source: a raster image", bb(&src, nullptr, kSrcCopy), true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitBltEvent e = c.e;
    CApiPDL* api = &pdl;
    const std::string out = Step([&] { api->EmitBitBlt(1, &e); });
    if (c.nothing) {
      EXPECT_EQ(out, "");
      continue;
    }
    EXPECT_EQ(Has(out, "ESC*r1A"), c.raster) << out;
    EXPECT_EQ(Has(out, "fill rectangle"), c.fill) << out;
    if (!c.raster && !c.fill) {
      EXPECT_EQ(out, "ESC*l0R pixel placement\n");
    }
  }
  // The fill of a transfer without source: width by height pixels.
  BitBltEvent e = bb(nullptr, &red, kPatCopy, 30, 20);
  CApiPDL* api = &pdl;
  const std::string fill = Step([&] { api->EmitBitBlt(1, &e); });
  EXPECT_TRUE(Has(fill, "ESC*c30A")) << fill;
  EXPECT_TRUE(Has(fill, "ESC*c20B")) << fill;
}

TEST_F(Pcl5cDrawEntries, MaskedTransfersBothWays) {
  Open();
  MemoryBitmap src(8, 8, 24, 0x40), mask(8, 8, 1, 0xFF);
  CApiPDL* api = &pdl;
  BitBltEvent e{};
  e.pTarget = &page;
  e.pSource = &src;
  e.pMask = &mask;
  e.lDstLeft = 10;
  e.lDstTop = 10;
  e.lDstWidth = 8;
  e.lDstHeight = 8;
  // Codes that agree in bits 8-11: the ordinary source path.
  e.dwForeRop = kSrcCopy;
  e.dwBackRop = kDstOnly;
  const std::string same = Step([&] { api->EmitBitBlt(1, &e); });
  EXPECT_TRUE(Has(same, "ESC*r1A")) << same;
  EXPECT_TRUE(Has(same, "ESC*l204O")) << same;
  // Codes that differ there: only the mask, which a colour job sends only
  // under a clip; unclipped, nothing is drawn.
  e.dwBackRop = 0x00AA0F29;
  const std::string masked = Step([&] { api->EmitBitBlt(1, &e); });
  EXPECT_FALSE(Has(masked, "ESC*r1A")) << masked;
  // Under a cutting clip the mask goes as a 1-bit indexed image, white then
  // black, with ROP3 252.
  CObjRegion clip;
  const RECT box{202, 202, 206, 206};
  e.lDstLeft = 200;
  e.lDstTop = 200;
  clip.SetRects(&box, 0, nullptr);
  e.pClip = &clip;
  const std::string clipped = Step([&] { api->EmitBitBlt(1, &e); });
  EXPECT_TRUE(Has(clipped, "ESC*l252O")) << clipped;
  EXPECT_TRUE(Has(clipped, "ESC*r1A")) << clipped;
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  ASSERT_TRUE(r.ok);
  ASSERT_FALSE(r.rasters.empty());
  EXPECT_EQ(r.rasters.back().width, 4);
  EXPECT_EQ(r.rasters.back().height, 4);
  // White then black.
  ASSERT_GE(r.rasters.back().palette.size(), 6u);
  EXPECT_EQ(r.rasters.back().palette[0], 255);
  EXPECT_EQ(r.rasters.back().palette[3], 0);
  // The clipped part of the mask, one bit an index: every pixel set.
  const pcl5dec::Raster& m = r.rasters.back();
  ASSERT_EQ(m.rows.size(), 4u * m.rowBytes);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m.rows[i * m.rowBytes] & 0xF0, 0xF0);
}

TEST_F(Pcl5cDrawEntries, LinesAndPathsAsHpgl) {
  Open();
  CApiPDL* api = &pdl;
  CObjBrush black(nullptr), grey(nullptr);
  Solid(black, 0);
  Solid(grey, 0x808080);
  // A dashed pen first, so that the solid line type has to come again.
  CObjPen dash;
  dash.SetStyle(1, 0);
  pdl.SetLineStyle(&dash);
  LineToEvent line{};
  line.pTarget = &page;
  line.pBrush = &black;
  line.dwMix = 13;
  line.ptStart = {100, 100};
  line.ptEnd = {400, 100};
  const std::string solid = Step([&] { api->EmitLineTo(1, &line); });
  EXPECT_TRUE(Has(solid, "ESC*l1R")) << solid;
  EXPECT_TRUE(Has(solid, "LT\n")) << solid;
  EXPECT_TRUE(Has(solid, "PW0.042333,1")) << solid;
  // Butt ends, mitre joins and limit 5 are the set-up's own: no LA.
  EXPECT_FALSE(Has(solid, "LA")) << solid;
  // A dashed pen sets another line type; a grey line keeps it.
  pdl.SetLineStyle(&dash);
  line.pBrush = &grey;
  const std::string greyLine = Step([&] { api->EmitLineTo(1, &line); });
  EXPECT_FALSE(Has(greyLine, "LT\n")) << greyLine;

  BoxPath box(500, 500, 700, 600);
  // The fill rule's FP0 and FP1 and the pens that stroke nothing are the
  // shared entries' (pdl/pcl5-common/tests); the filled box for the page.
  FillPathEvent fill{};
  fill.pTarget = &page;
  fill.pBrush = &black;
  fill.pPath = &box.path;
  fill.dwForeMix = 13;
  fill.dwBackMix = 13;
  EXPECT_TRUE(Has(Step([&] { api->EmitFillPath(1, &fill); }), "FP0\n"));
  CObjPen blackPen;
  blackPen.SetStyle(0, 3);
  StrokePathEvent s{};
  s.pTarget = &page;
  s.pPath = &box.path;
  s.pPen = &blackPen;
  s.dwForeMix = 13;
  s.fMiterLimit = 10;
  const std::string stroke = Step([&] { api->EmitStrokePath(1, &s); });
  EXPECT_TRUE(Has(stroke, "PE")) << stroke;
  StrokeAndFillPathEvent sf{};
  sf.pTarget = &page;
  sf.pFillBrush = &grey;
  sf.pPath = &box.path;
  sf.pPen = &blackPen;
  sf.dwForeMix = 13;
  sf.dwBackMix = 13;
  sf.dwFillOptions = 1;
  const std::string both = Step([&] { api->EmitStrokeAndFillPath(1, &sf); });
  EXPECT_TRUE(Has(both, "FP1\n")) << both;
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 250, 100)) << "the line";
  EXPECT_TRUE(Inked(pages[0], 600, 550)) << "the filled box";
  EXPECT_FALSE(Inked(pages[0], 800, 550));
}

TEST_F(Pcl5cDrawEntries, RedSolidIsTheAllSetPatternDownloadedOnce) {
  Open();
  CApiPDL* api = &pdl;
  CObjBrush red(nullptr);
  Solid(red, 0x0000FF);
  RECT rc{100, 100, 199, 149};
  FillRectEvent f{};
  f.pTarget = &page;
  f.pBrush = &red;
  f.pRects = &rc;
  f.dwRectCount = 1;
  const std::string first = Step([&] { api->EmitFillRect(1, &f); });
  EXPECT_EQ(pdl.m_nPatternNo, 102u) << "the first counter-numbered pattern";
  EXPECT_EQ(pdl.m_nPatternKind, 2);
  EXPECT_TRUE(pdl.m_bSolidPattern);
  EXPECT_TRUE(Has(first, "ESC*v255A")) << first;
  const std::string second = Step([&] { api->EmitFillRect(1, &f); });
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.patterns.size(), 1u) << "the second equal pattern is not downloaded";
  EXPECT_EQ(r.patterns[0].width, 8);
  EXPECT_EQ(r.patterns[0].height, 8);
  EXPECT_EQ(r.patterns[0].data, std::string(8, '\xFF'));
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const uint8_t* px = pages[0].Pixel(150, 120);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 0);
}

}  // namespace

namespace {

// A pattern fill paints the clip region's bounding box cut to its
// rectangles, or the record's bounds without a clip.
TEST_F(Pcl5cDrawEntries, PatBltPaintsTheClipOrTheBounds) {
  Open();
  CApiPDL* api = &pdl;
  CObjBrush black(nullptr);
  *black.GetLogBrush() = LOGBRUSH{0, 0, 0};
  PatBltEvent e{};
  e.pTarget = &page;
  e.pBrush = &black;
  e.rcBounds = RECT{100, 100, 149, 119};
  e.dwForeMix = 13;
  const std::string plain = Step([&] { api->EmitPatBlt(1, &e); });
  EXPECT_TRUE(Has(plain, "ESC*c50A")) << plain;
  EXPECT_TRUE(Has(plain, "ESC*c20B")) << plain;
  EXPECT_TRUE(Has(plain, "ESC*l240O")) << plain;
  CObjRegion clip;
  const RECT parts[2] = {{300, 300, 310, 305}, {320, 300, 330, 305}};
  const RECT bounds{300, 300, 330, 305};
  clip.SetRects(&bounds, 2, parts);
  e.pClip = &clip;
  Step([&] { api->EmitPatBlt(1, &e); });
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 120, 110));
  EXPECT_FALSE(Inked(pages[0], 151, 110));
  EXPECT_TRUE(Inked(pages[0], 305, 302));
  EXPECT_TRUE(Inked(pages[0], 325, 302));
  EXPECT_FALSE(Inked(pages[0], 315, 302)) << "between the clip's rectangles";
}

}  // namespace
