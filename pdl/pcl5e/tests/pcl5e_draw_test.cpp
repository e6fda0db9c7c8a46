// The drawing entries of the monochrome PCL5 emitter through the test print
// job with the real renderer, judged on the decoder's listing, rebuilt
// rasters and page bitmaps. Every stream holds no colour command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/draw_events.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "pcl5_draw_fixture.h"
#include "pcl5_mask_render.h"
#include "pcl5_mono_forms.h"
#include "pcl5_test_bitmap.h"
#include "pcl5e_colour_check.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

using pcl5draw::BoxPath;
using pcl5draw::Inked;
using pcl5draw::Solid;
using pcl5mask::CMaskRender;
using pcl5mask::Inside;
using pcl5mask::Runs;
using pcl5test::MemoryBitmap;

constexpr DWORD kSrcCopy = 0x00CC0020;
constexpr DWORD kPatCopy = 0x00F00021;
constexpr DWORD kDstOnly = 0x00AA0029;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
size_t Count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

// A 1-bit source, black then white: ink(x, y) black.
struct MonoSource {
  MemoryBitmap bmp;
  std::function<bool(LONG, LONG)> ink;
  MonoSource(LONG w, LONG h, std::function<bool(LONG, LONG)> f) : bmp(w, h, 1), ink(std::move(f)) {
    bmp.colors[0] = RGBQUAD{0, 0, 0, 0};
    bmp.colors[1] = RGBQUAD{255, 255, 255, 0};
    bmp.header.biClrUsed = 2;
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x)
        if (!ink(x, y)) bmp.Row(y)[x / 8] = static_cast<BYTE>(bmp.Row(y)[x / 8] | (0x80 >> (x % 8)));
  }
  // Ink rows of the part (x0, y0, w, h), (w + 7) / 8 bytes a row.
  std::string Expected(LONG x0, LONG y0, LONG w, LONG h) const {
    std::string out;
    for (LONG y = y0; y < y0 + h; ++y) {
      std::string row(static_cast<size_t>((w + 7) / 8), '\0');
      for (LONG x = 0; x < w; ++x)
        if (ink(x0 + x, y))
          row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
      out += row;
    }
    return out;
  }
};

bool Checker(LONG x, LONG y) { return ((x / 3) + (y / 2)) % 2 == 0; }
std::string Rows(const pcl5dec::Raster& r) { return std::string(r.rows.begin(), r.rows.end()); }

class Pcl5eDraw : public pcl5draw::DrawFixtureOf<CPdlPcl5e> {
 public:
  MemoryBitmap page{8, 8, 1};
  // Whatever a test or a case of its table drew: no colour command.
  void ExpectNoColour() {
    const pcl5dec::Result r = pcl5dec::Decode(job.output, pcl5dec::Mode::kLenient);
    EXPECT_EQ(pcl5etest::ColourCommands(r), "");
  }
  void TearDown() override {
    ExpectNoColour();
    pcl5draw::DrawFixtureOf<CPdlPcl5e>::TearDown();
  }
  void CDocJobReset() {
    ExpectNoColour();
    pcl5draw::DrawFixtureOf<CPdlPcl5e>::CDocJobReset();
  }
  BitBltEvent Bb(CApiObjBitmap* s, CApiObjBrush* b, DWORD rop, LONG w = 16, LONG h = 4, POINT sp = {0, 0}) {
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
  }
  std::string Blt(BitBltEvent e) {
    CApiPDL* api = &pdl;
    return Step([&] { api->EmitBitBlt(1, &e); });
  }
};

TEST_F(Pcl5eDraw, BitBltRefusalsAndForms) {
  Open();
  MonoSource src(16, 4, Checker);
  MemoryBitmap noBits(16, 4, 1);
  noBits.bNoBits = true;
  CObjBrush black(nullptr);
  Solid(black, 0);
  struct Case {
    const char* name;
    BitBltEvent e;
    bool raster, fill, nothing;
  };
  const Case cases[] = {
      {"ROP3 0xAA writes nothing", Bb(&src.bmp, nullptr, kDstOnly), false, false, true},
      {"negative source y writes nothing", Bb(&src.bmp, nullptr, kSrcCopy, 16, 4, {0, -1}), false, false, true},
      {"zero height writes nothing", Bb(&src.bmp, nullptr, kSrcCopy, 16, 0), false, false, true},
      {"a source without bits writes nothing", Bb(&noBits, nullptr, kSrcCopy), false, false, true},
      {"PATCOPY without brush: only the pixel placement", Bb(nullptr, nullptr, kPatCopy), false, false, false},
      {"no source, a brush: a rectangle fill", Bb(nullptr, &black, kPatCopy), false, true, false},
      {"a source: a raster image", Bb(&src.bmp, nullptr, kSrcCopy), true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = Blt(c.e);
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
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 1u);
  EXPECT_EQ(Rows(rasters[0]), src.Expected(0, 0, 16, 4));
}

// The mask is not looked at: a masked transfer draws its source (or its
// fill) whatever its two raster codes say.
TEST_F(Pcl5eDraw, MaskedTransfersDrawAsUnmasked) {
  Open();
  MonoSource src(16, 4, Checker);
  MemoryBitmap mask(16, 4, 1, 0x00);
  CObjBrush black(nullptr);
  Solid(black, 0);
  for (DWORD back : {kSrcCopy, 0x00AA0F29u}) {
    SCOPED_TRACE(back);
    BitBltEvent e = Bb(&src.bmp, nullptr, kSrcCopy);
    e.pMask = &mask;
    e.dwBackRop = back;
    const std::string out = Blt(e);
    EXPECT_TRUE(Has(out, "ESC*r1A")) << out;
    BitBltEvent f = Bb(nullptr, &black, kPatCopy);
    f.pMask = &mask;
    f.dwBackRop = back;
    EXPECT_TRUE(Has(Blt(f), "fill rectangle"));
  }
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 2u);
  for (const pcl5dec::Raster& r : rasters) EXPECT_EQ(Rows(r), src.Expected(0, 0, 16, 4)) << "the source, not the mask";
}

// Adaptive compression where the model's bits ask for it, except on a
// series-16 model with bit 18 of the word at byte 210 set.
TEST_F(Pcl5eDraw, TheSeries16RuleForAdaptiveCompression) {
  struct Case {
    const char* name;
    DWORD adaptive, series, word210;
    bool bAdaptive;
  };
  const Case cases[] = {
      {"no adaptive bits", 0, 0, 0, false},
      {"adaptive bits", 1, 0, 0, true},
      {"series 16, bit 18 clear", 1, 16, 0, true},
      {"series 16, bit 18 set", 1, 16, 1u << 18, false},
      {"series 3, bit 18 set", 2, 3, 1u << 18, true},
      {"a bit above bit 14 is not the series: still 16", 1, 16 | 256, 1u << 18, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Model<DWORD>(206, c.adaptive);
    Model<DWORD>(202, c.series << 7);
    Model<DWORD>(210, c.word210);
    Open();
    MonoSource src(16, 4, Checker);
    const std::string out = Blt(Bb(&src.bmp, nullptr, kSrcCopy));
    EXPECT_EQ(Has(out, "ESC*b5M"), c.bAdaptive) << out;
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(Rows(rasters[0]), src.Expected(0, 0, 16, 4));
  }
}

// Brightness or contrast other than 0 sends a 1-bit source through the
// renderer's conversion; the GDI-mode bit sends it as it is.
TEST_F(Pcl5eDraw, BrightnessConvertsUnlessGdiMode) {
  struct Case {
    const char* name;
    INT brightness;
    bool gdiMode;
    bool bConverted;
  };
  const Case cases[] = {
      {"plain", 0, false, false},
      {"brightness 100", 100, false, true},
      {"brightness 100 in GDI mode", 100, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    if (c.gdiMode) S().dwRasterFlags |= 1u << 0;
    Open();
    pdl.SetBrightnessContrast(c.brightness, 0);
    MonoSource src(16, 4, Checker);
    Blt(Bb(&src.bmp, nullptr, kSrcCopy));
    const auto rasters = Rasters();
    ASSERT_EQ(rasters.size(), 1u);
    // Full brightness turns every pixel white in the conversion.
    EXPECT_EQ(Rows(rasters[0]) != src.Expected(0, 0, 16, 4), c.bConverted);
  }
}

// A full-bleed stretch cut by a rectangle that starts left of the page is
// sent from column 0; the part inside the rectangle only.
TEST_F(Pcl5eDraw, StretchUnderABoundClip) {
  M().wFullBleed = 1;
  Open();
  MonoSource src(40, 12, Checker);
  CObjRegion clip;
  const RECT box{-20, 100, 20, 106};
  clip.SetRects(&box, 0, nullptr);
  StretchBltEvent e{};
  e.pTarget = &page;
  e.pSource = &src.bmp;
  e.pClip = &clip;
  e.lSrcWidth = 40;
  e.lSrcHeight = 12;
  e.lDstLeft = -10;
  e.lDstTop = 100;
  e.lDstWidth = 40;
  e.lDstHeight = 12;
  e.dwForeRop = kSrcCopy;
  CApiPDL* api = &pdl;
  const std::string out = Step([&] { api->EmitStretchBlt(1, &e, 0); });
  EXPECT_TRUE(Has(out, "ESC*r1A")) << out;
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 1u);
  EXPECT_EQ(rasters[0].width, 20);
  EXPECT_EQ(rasters[0].height, 6);
  EXPECT_EQ(Rows(rasters[0]), src.Expected(10, 0, 20, 6));
  // Zero source sizes draw nothing.
  e.lSrcWidth = 0;
  EXPECT_EQ(Step([&] { api->EmitStretchBlt(1, &e, 0); }), "");
}

// The bound clip ends its raster twice; an image placed right where the
// writer would have put the cursor after two raster heights still gets its
// position written, and prints there.
TEST_F(Pcl5eDraw, AnImageAfterTheBoundClipKeepsItsPlace) {
  Open();
  MonoSource src(16, 12, [](LONG, LONG) { return true; });
  CObjRegion clip;
  const RECT box{100, 100, 108, 106};
  clip.SetRects(&box, 0, nullptr);
  BitBltEvent e = Bb(&src.bmp, nullptr, kSrcCopy, 16, 12);
  e.pClip = &clip;
  Blt(e);
  // Six rows sent: the printer's cursor is at 106. The next image at 112.
  e.pClip = nullptr;
  e.lDstTop = 112;
  e.lDstHeight = 4;
  Blt(e);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_FALSE(Inked(pages[0], 101, 107)) << "between the two images";
  EXPECT_TRUE(Inked(pages[0], 101, 113)) << "the second image";
}

TEST_F(Pcl5eDraw, LinesTakeOnlyTheirRectanglesWindows) {
  Open();
  CApiPDL* api = &pdl;
  CObjBrush black(nullptr);
  Solid(black, 0);
  CObjPen dash;
  dash.SetStyle(1, 0);
  pdl.SetLineStyle(&dash);
  LineToEvent line{};
  line.pTarget = &page;
  line.pBrush = &black;
  line.dwMix = 13;
  line.ptStart = {20, 50};
  line.ptEnd = {400, 50};
  CObjRegion clip;
  const RECT box{10, 20, 110, 220};
  clip.SetRects(&box, 0, nullptr);
  line.pClip = &clip;
  const std::string out = Step([&] { api->EmitLineTo(1, &line); });
  EXPECT_TRUE(Has(out, "LT\n")) << out;
  EXPECT_EQ(Count(out, "IW"), 1u) << out;
  EXPECT_TRUE(Has(out, "IW9,19,110,220")) << out;
  // A complex region: no window for the region as a whole.
  const RECT parts[2] = {{10, 20, 50, 60}, {60, 20, 110, 60}};
  const RECT bounds{10, 20, 110, 60};
  CObjRegion two;
  two.SetRects(&bounds, 2, parts);
  line.pClip = &two;
  const std::string out2 = Step([&] { api->EmitLineTo(1, &line); });
  EXPECT_FALSE(Has(out2, "IW0,0,32767,32767")) << out2;
  EXPECT_EQ(Count(out2, "IW"), 2u) << out2;
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 30, 50));
  EXPECT_FALSE(Inked(pages[0], 200, 50)) << "outside the clip";
}

// The paths both modules draw alike are the shared entries' tests
// (pdl/pcl5-common/tests); here the monochrome fill of a grey brush.
TEST_F(Pcl5eDraw, PathsFillGreyAsAGreyTile) {
  Open();
  CApiPDL* api = &pdl;
  CObjBrush grey(nullptr);
  Solid(grey, 0x808080);
  CObjPen blackPen;
  blackPen.SetStyle(0, 3);
  BoxPath both(800, 500, 900, 600);
  StrokeAndFillPathEvent sf{};
  sf.pTarget = &page;
  sf.pFillBrush = &grey;
  sf.pPath = &both.path;
  sf.pPen = &blackPen;
  sf.dwForeMix = 13;
  sf.dwBackMix = 13;
  sf.dwFillOptions = 1;
  const std::string out = Step([&] { api->EmitStrokeAndFillPath(1, &sf); });
  EXPECT_TRUE(Has(out, "FP1\n")) << out;
  EXPECT_TRUE(Has(out, "FT22")) << "grey as a grey tile: " << out;
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 800, 550)) << "the stroked edge";
  EXPECT_FALSE(Inked(pages[0], 750, 550));
}

// Rectangle fills: a user pattern fills with pattern type 4; pattern fills
// paint the clip's rectangles (the fill-rectangle and scan-line entries are
// the shared entries' tests, pdl/pcl5-common/tests).
TEST_F(Pcl5eDraw, RectangleFillsAndPatternFills) {
  Open();
  CApiPDL* api = &pdl;
  pdl.m_nPatternKind = kPatternUser;
  pdl.m_nPatternNo = 102;
  const std::string user = Step([&] { pdl.FillRectClipped(RECT{10, 10, 19, 19}, nullptr); });
  EXPECT_TRUE(Has(user, "ESC*c4P")) << user;
  CObjBrush black(nullptr);
  Solid(black, 0);
  PatBltEvent e{};
  e.pTarget = &page;
  e.pBrush = &black;
  e.rcBounds = RECT{100, 100, 149, 119};
  e.dwForeMix = 13;
  const std::string plain = Step([&] { api->EmitPatBlt(1, &e); });
  EXPECT_TRUE(Has(plain, "ESC*c50A")) << plain;
  EXPECT_TRUE(Has(plain, "ESC*c20B")) << plain;
  EXPECT_TRUE(Has(plain, "ESC*l240O")) << plain;
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 120, 110));
  EXPECT_FALSE(Inked(pages[0], 151, 110));
}

// The fall-backs with the test renderer: the fill's mask is as large as its
// bounds (10 x 20 for (10, 10, 20, 30)); the stroke-and-fill's second pass
// starts from black.
TEST_F(Pcl5eDraw, FallbacksSendTheirMasksAsRuns) {
  Open();
  CMaskRender mask;
  mask.SetPrintJob(&job);
  job.pRender = &mask;
  pdl.SetPrintJob(&job);
  CApiPDL* api = &pdl;
  MemoryBitmap target{64, 64, 1};
  CObjBrush black(nullptr);
  Solid(black, 0);
  CObjRegion clip;
  const RECT whole{0, 0, 2000, 2000};
  clip.SetRects(&whole, 0, nullptr);
  BoxPath box(10, 10, 20, 30);
  mask.maskW = 64, mask.maskH = 64;
  FillPathEvent fill{&target, &black, &clip, &box.path, RECT{10, 10, 20, 30}, 13, 13, 0, 0};
  const std::string out = Step([&] { api->EmitFillPath(1, &fill); });
  // Each run a one-row fill; the last row is row 29, the last column 19.
  const std::vector<std::string> runs = Runs(10, 20, 10, 10, Inside);
  EXPECT_EQ(Count(out, "fill rectangle"), runs.size()) << out;
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  for (INT y = 0; y < 24; ++y)
    for (INT x = 0; x < 24; ++x) {
      const bool in = x >= 10 && x < 20 && y >= 10 && y < 30 && Inside(x - 10, y - 10);
      ASSERT_EQ(Inked(pages[0], x, y), in) << x << "," << y;
    }
}

// A mask row whose clip starts right of the mask's left edge is realigned
// (by the renderer) before its runs: the runs are those of the clipped part.
TEST_F(Pcl5eDraw, FallbackRunsUnderAClipRightOfTheMask) {
  Open();
  CMaskRender mask;
  mask.SetPrintJob(&job);
  job.pRender = &mask;
  pdl.SetPrintJob(&job);
  CApiPDL* api = &pdl;
  MemoryBitmap target{64, 64, 1};
  CObjBrush black(nullptr);
  Solid(black, 0);
  CObjRegion clip;
  const RECT right{15, 0, 2000, 2000};
  clip.SetRects(&right, 0, nullptr);
  BoxPath box(10, 10, 20, 30);
  mask.maskW = 64, mask.maskH = 64;
  FillPathEvent fill{&target, &black, &clip, &box.path, RECT{10, 10, 20, 30}, 13, 13, 0, 0};
  Step([&] { api->EmitFillPath(1, &fill); });
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  for (INT y = 0; y < 34; ++y)
    for (INT x = 0; x < 24; ++x) {
      const bool in = x >= 15 && x < 20 && y >= 10 && y < 30 && Inside(x - 10, y - 10);
      ASSERT_EQ(Inked(pages[0], x, y), in) << x << "," << y;
    }
}

// A manual-duplex job opens with the instruction page, sent through the
// bit-block entry as a 1-bit raster image of the drawn page.
TEST_F(Pcl5eDraw, ManualDuplexInstructionPageIsAnImage) {
  M().Duplex.wFlags = 0x7;
  M().Duplex.wDuplex = 2;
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
  // Inked somewhere (its text), mostly paper; a PCL 1 bit is ink.
  size_t ink = 0;
  for (uint8_t b : page.rows) ink += b != 0x00;
  EXPECT_GT(ink, 0u);
  EXPECT_LT(ink, page.rows.size() / 2);
  EXPECT_EQ(job.nBitmapsFreed, job.nBitmapsMade);
}

TEST_F(Pcl5eDraw, StrokeAndFillSecondPassFromBlack) {
  Open();
  // A renderer that leaves the mask as it is and says it drew.
  class CBlankRender : public CMaskRender {
   public:
    bool RenderStrokeAndFillPath(StrokeAndFillPathEvent*) override { return true; }
  } blank;
  blank.SetPrintJob(&job);
  job.pRender = &blank;
  job.bGivesPens = true;
  pdl.SetPrintJob(&job);
  CApiPDL* api = &pdl;
  MemoryBitmap target{64, 64, 1};
  CObjBrush black(nullptr);
  Solid(black, 0);
  CObjPen pen;
  pen.SetStyle(0, 0);
  pen.SetWidth(3);
  BoxPath box(10, 10, 20, 30);
  StrokeAndFillPathEvent both{&target, &black, nullptr, &box.path, &pen, RECT{10, 10, 20, 30}, 10.0f, 13, 13, 0};
  const std::string out = Step([&] { api->EmitStrokeAndFillPath(1, &both); });
  EXPECT_FALSE(Has(out, "fill rectangle")) << out;
}

// The pixel-at-a-time scaler: every destination row worked out, padding
// bits left as they were; a 4-bit block of 3 pixels made 5 wide takes
// columns 0, 0, 1, 1, 2 (steps of 3 / 5 from 0).
TEST(Pcl5eScaler, ScalesByDepth) {
  struct Case {
    const char* name;
    INT depth, sw, dw, dh;
    std::vector<BYTE> src;       // one stored row (or two)
    std::vector<BYTE> expected;  // the destination rows, stride 4
  };
  const Case cases[] = {
      {"4-bit, 3 to 5", 4, 3, 5, 1, {0x12, 0x30, 0, 0}, {0x11, 0x22, 0x3F, 0xFF}},
      {"1-bit, 3 to 6", 1, 3, 6, 1, {0xA0, 0, 0, 0}, {0xCF, 0xFF, 0xFF, 0xFF}},
      {"1-bit mirrored, 3 to -3", 1, 3, -3, 1, {0xC0, 0, 0, 0}, {0x7F, 0xFF, 0xFF, 0xFF}},
      {"8-bit, 2 to 3", 8, 2, 3, 1, {7, 9, 0, 0}, {7, 7, 9, 0xFF}},
      {"24-bit, 1 to 1", 24, 1, 1, 1, {1, 2, 3, 0}, {1, 2, 3, 0xFF}},
      {"8-bit, one row to two: both rows", 8, 1, 1, 2, {5, 0, 0, 0}, {5, 0xFF, 0xFF, 0xFF, 5, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dst(c.expected.size(), 0xFF);
    EXPECT_EQ(CPdlPcl5e::ScaleBitmapImage(c.src.data(), dst.data(), 0, 0, c.sw, 1, c.dw, c.dh, 4, 4, c.depth, 1), 0);
    EXPECT_EQ(dst, c.expected);
  }
  // A depth outside the table, or a zero size, writes nothing.
  const BYTE src[4] = {1, 2, 3, 4};
  for (INT depth : {2, 0}) {
    BYTE dst[4] = {9, 9, 9, 9};
    CPdlPcl5e::ScaleBitmapImage(src, dst, 0, 0, 1, 1, depth ? 1 : 0, 1, 4, 4, depth ? depth : 8, 1);
    EXPECT_EQ(dst[0], 9);
  }
}

// The opaque rectangle of a text run: the background brush and mix, the
// rectangle fill under the run's clip; nothing without rectangle or brush.
TEST_F(Pcl5eDraw, TextBackgroundFill) {
  Open();
  CObjBrush grey(nullptr);
  Solid(grey, 0x808080);
  RECT opaque{100, 100, 150, 120};
  TextOutEvent t{};
  t.prcOpaque = &opaque;
  t.pBackBrush = &grey;
  t.dwBackMix = 13;
  const std::string out = Step([&] { pdl.ApplyBrushPattern(&t); });
  EXPECT_TRUE(Has(out, "ESC*c50A")) << out;
  EXPECT_TRUE(Has(out, "ESC*c20B")) << out;
  EXPECT_TRUE(Has(out, "fill rectangle")) << out;
  t.pBackBrush = nullptr;
  EXPECT_EQ(Step([&] { pdl.ApplyBrushPattern(&t); }), "");
}

}  // namespace

namespace {

// An arc's start vector in double precision (dx = x2 sx - c'x with each
// value a double), its end vector as the colour module has it: the sweep
// of AA follows. The box and start point are a case where single precision
// gives another start angle (59.665302 against 59.665310 degrees).
TEST_F(Pcl5eDraw, ArcStartVectorInDoublePrecision) {
  Open();
  const INT box[4] = {19932, 15060, 24609, 18429};
  const pcl5::Point p2{27739, 10012}, p3{19932, 18429};
  const DWORD flags = 0x2000 | 0x100, count = 5;
  const INT pts[10] = {box[0], box[1], box[2], box[3], p2.x, p2.y, p3.x, p3.y, 0, 0};
  std::vector<BYTE> data(8 + sizeof pts);
  std::memcpy(&data[0], &flags, 4);
  std::memcpy(&data[4], &count, 4);
  std::memcpy(&data[8], pts, sizeof pts);
  const std::string out = Step([&] { pdl.StrokePathData(data.data(), data.size(), 1, 0); });
  // The box is wider than high: x is scaled by h / w.
  const float w = static_cast<float>(box[2] - box[0]), h = static_cast<float>(box[3] - box[1]);
  const float sx = h / w, sy = 1;
  auto roundHalfAway = [](double v) { return static_cast<INT>(std::trunc(v < 0 ? v - 0.5 : v + 0.5)); };
  const INT cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
  const INT csx = roundHalfAway(static_cast<float>(cx) * sx), csy = roundHalfAway(static_cast<float>(cy) * sy);
  const double dx = static_cast<double>(p2.x) * sx - csx, dy = static_cast<double>(p2.y) * sy - csy;
  const FLOAT aStart = CPdlPcl5::AngleOfVector(dx, dy);
  const FLOAT aStartSingle = CPdlPcl5::AngleOfVector(static_cast<float>(p2.x * sx - csx), static_cast<float>(p2.y * sy - csy));
  ASSERT_NE(aStart, aStartSingle) << "the case tells the two precisions apart";
  const FLOAT aEnd = CPdlPcl5::AngleOfVector(static_cast<float>(p3.x * sx - csx), static_cast<float>(p3.y * sy - csy));
  const FLOAT sweep = -(aStart < aEnd ? aEnd - aStart : aEnd + 360.0f - aStart);
  char expected[64];
  std::snprintf(expected, sizeof expected, "AA%d,%d,%.6f", csx, csy, static_cast<double>(sweep));
  EXPECT_TRUE(Has(out, expected)) << expected << "\n" << out;
}

}  // namespace

namespace {

// A user line type's length in millimetres: the sum of its entries times
// 25.4 / resolution in double precision, then a float. Entries of 40 and
// 12 pixels at 600 dpi are 2.201333 mm (2.201334 with the factor a float).
TEST_F(Pcl5eDraw, UserLineTypeLengthInDoublePrecision) {
  Open();
  CObjPen pen;
  pen.SetStyle(7, 0);
  pen.SetWidth(20);
  FLOAT styles[2] = {40.0f, 12.0f};
  pen.SetStylesFloat(1.0f, styles, 2, true);
  const std::string out = Step([&] { pdl.SetLineStyle(&pen); });
  EXPECT_TRUE(Has(out, "UL1,40,12")) << out;
  EXPECT_TRUE(Has(out, "LT1,2.201333,1")) << out;
}

}  // namespace

namespace {

// Glyph images as 1-bit raster images (no palette, no image data set-up):
// cut to a one-rectangle clip, dropped when wholly outside it.
TEST_F(Pcl5eDraw, LargeGlyphsAsRasters) {
  Open();
  // A 10 x 4 glyph, every row the pixels 3-5 in ink (rows padded to 4
  // bytes).
  std::vector<BYTE> glyph(4 * 4, 0);
  for (int r = 0; r < 4; ++r) glyph[static_cast<size_t>(r) * 4] = 0x1C;
  CObjRegion clip;
  const RECT R{100, 0, 200, 200};
  clip.SetRects(&R, 0, nullptr);
  const RECT box{0, 0, 1000, 1000};
  EXPECT_EQ(Step([&] { pdl.SendLargeBitmapFont(glyph.data(), glyph.size(), 89, 10, 10, 4, &clip, box); }), "");
  const std::string cut = Step([&] { pdl.SendLargeBitmapFont(glyph.data(), glyph.size(), 97, 10, 10, 4, &clip, box); });
  EXPECT_TRUE(Has(cut, "ESC*r7S")) << cut;
  EXPECT_FALSE(Has(cut, "ESC*v")) << cut;
  EXPECT_FALSE(Has(cut, "ESC&p")) << cut;
  // Fewer bits than the rows need: nothing.
  EXPECT_EQ(Step([&] { pdl.SendLargeBitmapFont(glyph.data(), 15, 200, 10, 10, 4, nullptr, box); }), "");
  const auto rasters = Rasters();
  ASSERT_EQ(rasters.size(), 1u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rasters[0].rows[static_cast<size_t>(i) * rasters[0].rowBytes], 0xE0);
}

// A path of n points.
struct PointsPath {
  CObjPath path;
  explicit PointsPath(INT n) {
    std::vector<BYTE> bytes(8 + static_cast<size_t>(n) * 8);
    const DWORD flags = 0x10 | 0x80 | 0x100, count = static_cast<DWORD>(n);
    std::memcpy(&bytes[0], &flags, 4);
    std::memcpy(&bytes[4], &count, 4);
    for (INT i = 0; i < n; ++i) {
      const INT pt[2] = {100 + (i % 7) * 3, 200 + (i % 5) * 4 + i / 50};
      std::memcpy(&bytes[8 + static_cast<size_t>(i) * 8], pt, 8);
    }
    EXPECT_TRUE(path.SetData(static_cast<DWORD>(bytes.size()), 0, 0, bytes.data(), true));
  }
};

// The same outline filled twice: one of 256 points is defined once, one of
// 257 each time.
TEST_F(Pcl5eDraw, SubpathCacheOf256Points) {
  for (INT n : {256, 257}) {
    SCOPED_TRACE(n);
    CDocJobReset();
    Open();
    CApiPDL* api = &pdl;
    CObjBrush black(nullptr);
    Solid(black, 0);
    PointsPath path(n);
    FillPathEvent fill{&page, &black, nullptr, &path.path, RECT{}, 13, 13, 0, 0};
    const std::string first = Step([&] { api->EmitFillPath(1, &fill); });
    const std::string again = Step([&] { api->EmitFillPath(1, &fill); });
    EXPECT_TRUE(Has(first, "PM")) << first;
    EXPECT_EQ(Has(again, "PM"), n == 257) << again;
    EXPECT_TRUE(Has(again, "FP")) << again;
  }
}

}  // namespace

namespace {

// The shared clip forms under this module's names: each opens its own
// scope; a rectangle that the image crosses takes the bound clip, which
// sends the image itself.
constexpr char kTraceEnv[] = "ZV_PCL5E_IMAGE_TRACE_CHILD";

TEST(Pcl5eImageTraces, InAChildProcess) {
  if (std::getenv(kTraceEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kTraceEnv, "Pcl5eImageTracesChild.*"), 0);
}

class Pcl5eImageTracesChild : public Pcl5eDraw {};

TEST_F(Pcl5eImageTracesChild, EachFormUnderItsName) {
  if (!std::getenv(kTraceEnv)) GTEST_SKIP() << "runs in a child process";
  const std::vector<std::vector<std::string>> expected = {
      {"CPdlPcl5e::SendImage()", "CPdlPcl5e::SendImageNoClip()"},
      {"CPdlPcl5e::SendImage()", "CPdlPcl5e::SendImageRectClip()"},
      {"CPdlPcl5e::BitBltClip()", "CPdlPcl5e::SendImageClip()"},
      {"CPdlPcl5e::SendImage()", "CPdlPcl5e::SendImageScanClip()"},
      {"CPdlPcl5e::SendImage()", "CPdlPcl5e::SendImageMaskClip()", "CPdlPcl5e::SendImageBlock()",
       "CPdlPcl5e::SendImageBlock()"},
  };
  pcl5forms::ExpectFormTraces(*this, &page, expected, [this] {
    CDocJobReset();
    Open();
  });
}

}  // namespace
