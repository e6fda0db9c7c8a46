// The drawing entries both PCL5 emitters share, on each of them: lines,
// rectangle fills, scan lines, HP-GL/2 paths and transfers through the test
// print job with the real renderer, judged on the decoder's listing and page
// bitmaps.
// What only one module does stays in that module's tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "pcl5_draw_fixture.h"
#include "pcl5_test_bitmap.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

using pcl5draw::BoxPath;
using pcl5draw::Inked;
using pcl5draw::Solid;
using pcl5test::MemoryBitmap;

template <typename Emitter>
class Pcl5DrawEntries : public pcl5draw::DrawFixtureOf<Emitter> {
 public:
  MemoryBitmap page{8, 8, 1};
};

using Emitters = testing::Types<CPdlPcl5C, CPdlPcl5e>;
class EmitterNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, CPdlPcl5C> ? "Pcl5c" : "Pcl5e";
  }
};
TYPED_TEST_SUITE(Pcl5DrawEntries, Emitters, EmitterNames);

// A pen of a given colour and width.
class CTestPen : public CObjPen {
 public:
  COLORREF color = 0;
  DWORD width = 0;
  COLORREF GetColor() override { return color; }
  DWORD GetWidth() override { return width; }
};

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A solid black line after a dashed pen: the solid line type again, the
// line in HP-GL/2's pixel placement.
TYPED_TEST(Pcl5DrawEntries, ASolidLineAfterADashedPen) {
  this->Open();
  CApiPDL* api = &this->pdl;
  CObjBrush black(nullptr);
  Solid(black, 0);
  CObjPen dash;
  dash.SetStyle(1, 0);
  this->pdl.SetLineStyle(&dash);
  LineToEvent line{};
  line.pTarget = &this->page;
  line.pBrush = &black;
  line.dwMix = 13;
  line.ptStart = {100, 100};
  line.ptEnd = {400, 100};
  const std::string solid = this->Step([&] { api->EmitLineTo(1, &line); });
  EXPECT_TRUE(Has(solid, "ESC*l1R")) << solid;
  EXPECT_TRUE(Has(solid, "LT\n")) << solid;
  const auto pages = this->Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 250, 100)) << "the line";
  EXPECT_FALSE(Inked(pages[0], 250, 140));
}

// Paths as HP-GL/2: the fill rule chooses FP0 or FP1; a null pen and a
// white pen of width 0 stroke nothing; a stroke ends with PE; a stroke and
// fill fills its box and strokes its edge.
TYPED_TEST(Pcl5DrawEntries, PathsAsHpgl) {
  this->Open();
  CApiPDL* api = &this->pdl;
  CObjBrush black(nullptr), grey(nullptr);
  Solid(black, 0);
  Solid(grey, 0x808080);
  BoxPath box(500, 500, 700, 600);
  for (DWORD options : {0u, 1u}) {
    SCOPED_TRACE(options);
    FillPathEvent fill{};
    fill.pTarget = &this->page;
    fill.pBrush = &black;
    fill.pPath = &box.path;
    fill.dwForeMix = 13;
    fill.dwBackMix = 13;
    fill.dwFillOptions = options;
    const std::string out = this->Step([&] { api->EmitFillPath(1, &fill); });
    EXPECT_TRUE(Has(out, options ? "FP1\n" : "FP0\n")) << out;
  }
  CObjPen nullPen, blackPen;
  CTestPen whiteThin;
  nullPen.SetStyle(5, 0);
  whiteThin.SetStyle(0, 0);
  whiteThin.color = 0xFFFFFF;
  blackPen.SetStyle(0, 3);
  for (CObjPen* p : {static_cast<CObjPen*>(&nullPen), static_cast<CObjPen*>(&whiteThin)}) {
    StrokePathEvent s{};
    s.pTarget = &this->page;
    s.pPath = &box.path;
    s.pPen = p;
    s.dwForeMix = 13;
    EXPECT_EQ(this->Step([&] { api->EmitStrokePath(1, &s); }), "");
  }
  BoxPath line(100, 1000, 400, 1010);
  StrokePathEvent s{};
  s.pTarget = &this->page;
  s.pPath = &line.path;
  s.pPen = &blackPen;
  s.dwForeMix = 13;
  s.fMiterLimit = 10;
  EXPECT_TRUE(Has(this->Step([&] { api->EmitStrokePath(1, &s); }), "PE"));
  BoxPath both(800, 500, 900, 600);
  StrokeAndFillPathEvent sf{};
  sf.pTarget = &this->page;
  sf.pFillBrush = &grey;
  sf.pPath = &both.path;
  sf.pPen = &blackPen;
  sf.dwForeMix = 13;
  sf.dwBackMix = 13;
  sf.dwFillOptions = 1;
  const std::string out = this->Step([&] { api->EmitStrokeAndFillPath(1, &sf); });
  EXPECT_TRUE(Has(out, "FP1\n")) << out;
  EXPECT_TRUE(Has(out, "PE")) << out;
  const auto pages = this->Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 600, 550)) << "the filled box";
  EXPECT_TRUE(Inked(pages[0], 250, 1000)) << "the stroke";
  EXPECT_TRUE(Inked(pages[0], 800, 550)) << "the stroked edge";
  EXPECT_FALSE(Inked(pages[0], 750, 550));
}

// Rectangle fills through the logical operation 252 and scan lines, each
// four-point figure a rectangle; both paint their rectangles only.
TYPED_TEST(Pcl5DrawEntries, RectangleFillsAndScanLines) {
  this->Open();
  CApiPDL* api = &this->pdl;
  CObjBrush black(nullptr);
  Solid(black, 0);
  RECT rc{300, 100, 349, 129};
  FillRectEvent f{};
  f.pTarget = &this->page;
  f.pBrush = &black;
  f.pRects = &rc;
  f.dwRectCount = 1;
  const std::string fill = this->Step([&] { api->EmitFillRect(1, &f); });
  EXPECT_TRUE(Has(fill, "ESC*l252O")) << fill;
  EXPECT_TRUE(Has(fill, "ESC*c50A")) << fill;
  BoxPath scan(500, 100, 540, 109);
  ScanLinesEvent sl{};
  sl.pTarget = &this->page;
  sl.pBrush = &black;
  sl.pPath = &scan.path;
  sl.dwForeMix = 13;
  const std::string lines = this->Step([&] { api->EmitScanLines(1, &sl); });
  EXPECT_TRUE(Has(lines, "ESC*c41A")) << lines;
  const auto pages = this->Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 320, 120));
  EXPECT_FALSE(Inked(pages[0], 360, 120));
  EXPECT_TRUE(Inked(pages[0], 520, 105));
  EXPECT_FALSE(Inked(pages[0], 560, 105));
}

// A 1-bit source with a black-then-white colour table, every pixel black
// (palette index 0).
class BlackSource : public MemoryBitmap {
 public:
  BlackSource(LONG w, LONG h) : MemoryBitmap(w, h, 1, 0x00) {
    colors[0] = RGBQUAD{0, 0, 0, 0};
    colors[1] = RGBQUAD{255, 255, 255, 0};
    header.biClrUsed = 2;
  }
};

constexpr DWORD kSrcCopy = 0x00CC0020;
constexpr DWORD kPatCopy = 0x00F00021;
constexpr DWORD kDstOnly = 0x00AA0029;

// Transfers that cannot draw write nothing: the destination ROP, a source
// point before the source, a destination or source without area, a stretch
// window before the source, a source whose bits are missing.
TYPED_TEST(Pcl5DrawEntries, TransfersThatCannotDrawWriteNothing) {
  this->Open();
  CApiPDL* api = &this->pdl;
  BlackSource src(8, 8);
  BlackSource noBits(8, 8);
  noBits.bNoBits = true;
  struct Blt {
    const char* name;
    DWORD rop;
    POINT from;
    LONG w, h;
    MemoryBitmap* source;
  };
  for (const Blt& c : {Blt{"destination ROP", kDstOnly, {0, 0}, 8, 8, &src},
                       Blt{"source x before the source", kSrcCopy, {-1, 0}, 8, 8, &src},
                       Blt{"source y before the source", kSrcCopy, {0, -1}, 8, 8, &src},
                       Blt{"no width", kSrcCopy, {0, 0}, 0, 8, &src}, Blt{"no height", kSrcCopy, {0, 0}, 8, 0, &src},
                       Blt{"source without bits", kSrcCopy, {0, 0}, 8, 8, &noBits}}) {
    SCOPED_TRACE(c.name);
    BitBltEvent e{};
    e.pTarget = &this->page;
    e.pSource = c.source;
    e.ptSource = c.from;
    e.lDstLeft = 100;
    e.lDstTop = 100;
    e.lDstWidth = c.w;
    e.lDstHeight = c.h;
    e.dwForeRop = e.dwBackRop = c.rop;
    EXPECT_EQ(this->Step([&] { api->EmitBitBlt(1, &e); }), "");
  }
  struct Stretch {
    const char* name;
    LONG sx, sy, sw, sh, dw, dh;
    MemoryBitmap* source;
  };
  for (const Stretch& c : {Stretch{"window left of the source", -1, 0, 8, 8, 16, 16, &src},
                           Stretch{"window above the source", 0, -1, 8, 8, 16, 16, &src},
                           Stretch{"no source width", 0, 0, 0, 8, 16, 16, &src},
                           Stretch{"negative source height", 0, 0, 8, -8, 16, 16, &src},
                           Stretch{"no destination width", 0, 0, 8, 8, 0, 16, &src},
                           Stretch{"source without bits", 0, 0, 8, 8, 16, 16, &noBits}}) {
    SCOPED_TRACE(c.name);
    StretchBltEvent e{};
    e.pTarget = &this->page;
    e.pSource = c.source;
    e.lSrcLeft = c.sx;
    e.lSrcTop = c.sy;
    e.lSrcWidth = c.sw;
    e.lSrcHeight = c.sh;
    e.lDstLeft = 100;
    e.lDstTop = 100;
    e.lDstWidth = c.dw;
    e.lDstHeight = c.dh;
    e.dwForeRop = e.dwBackRop = kSrcCopy;
    EXPECT_EQ(this->Step([&] { api->EmitStretchBlt(1, &e, 0); }), "");
  }
}

// A source copy and a stretch go out as raster images that paint their
// destinations only; a transfer without a source fills its destination
// through the brush's pattern; a transparent source is restored to opaque
// after the transfer.
TYPED_TEST(Pcl5DrawEntries, TransfersPaintTheirDestinations) {
  this->Open();
  CApiPDL* api = &this->pdl;
  BlackSource src(16, 4);
  const std::string copy = this->CopyBlt(&this->page, &src, 100, 100, 16, 4);
  EXPECT_TRUE(Has(copy, "ESC*r")) << copy;

  BlackSource small(4, 4);
  StretchBltEvent st{};
  st.pTarget = &this->page;
  st.pSource = &small;
  st.lSrcWidth = 4;
  st.lSrcHeight = 4;
  st.lDstLeft = 300;
  st.lDstTop = 300;
  st.lDstWidth = 40;
  st.lDstHeight = 40;
  st.dwForeRop = st.dwBackRop = kSrcCopy;
  st.dwFlags = 1;  // transparent source
  const std::string stretched = this->Step([&] { api->EmitStretchBlt(1, &st, 0); });
  EXPECT_TRUE(Has(stretched, "ESC*r")) << stretched;
  const size_t transparent = stretched.find("ESC*v0N");
  ASSERT_NE(transparent, std::string::npos) << stretched;
  EXPECT_NE(stretched.find("ESC*v1N", transparent), std::string::npos) << stretched;

  CObjBrush black(nullptr);
  Solid(black, 0);
  BitBltEvent pat{};
  pat.pTarget = &this->page;
  pat.pBrush = &black;
  pat.lDstLeft = 500;
  pat.lDstTop = 500;
  pat.lDstWidth = 50;
  pat.lDstHeight = 30;
  pat.dwForeRop = pat.dwBackRop = kPatCopy;
  const std::string fill = this->Step([&] { api->EmitBitBlt(1, &pat); });
  EXPECT_TRUE(Has(fill, "ESC*c50A")) << fill;
  EXPECT_TRUE(Has(fill, "ESC*c30B")) << fill;
  EXPECT_FALSE(Has(fill, "ESC*r")) << fill;

  const auto pages = this->Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 100, 100)) << "the copy";
  EXPECT_TRUE(Inked(pages[0], 115, 103)) << "the copy";
  EXPECT_FALSE(Inked(pages[0], 117, 101)) << "right of the copy";
  EXPECT_FALSE(Inked(pages[0], 105, 105)) << "below the copy";
  EXPECT_TRUE(Inked(pages[0], 300, 300)) << "the stretch";
  EXPECT_TRUE(Inked(pages[0], 339, 339)) << "the stretch";
  EXPECT_FALSE(Inked(pages[0], 341, 320)) << "right of the stretch";
  EXPECT_FALSE(Inked(pages[0], 320, 341)) << "below the stretch";
  EXPECT_TRUE(Inked(pages[0], 525, 515)) << "the pattern fill";
  EXPECT_FALSE(Inked(pages[0], 551, 515)) << "right of the pattern fill";
  EXPECT_FALSE(Inked(pages[0], 525, 531)) << "below the pattern fill";
}

}  // namespace
