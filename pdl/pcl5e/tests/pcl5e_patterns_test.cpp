// The monochrome module's current fill: the PCL pattern number and type,
// the HP-GL/2 fill type and screened vectors for each kind, as the decoder
// lists them; no stream holds a colour command.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "framework/drawing/obj_brush.h"
#include "pcl5_doc_fixture.h"
#include "pcl5e_colour_check.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5e/pdl_pcl5e.h"
#include "rndrf/rndr.h"

namespace {

class Pcl5ePatterns : public pcl5doc::DocFixture<CPdlPcl5e> {
 public:
  void Open() {
    Bind();
    pdl.SetPrintJob(&job);
    pdl.EmitStartDoc(1);
    pdl.EmitStartPage(1, pcl5doc::Page(1));
    Flush();
  }
  void Flush() {
    CPcl5ePrinter& w = pdl.Printer();
    if (w.InHpglMode()) w.EndHpglCommand();
    w.FlushTerminator();
    w.FlushBuffer();
  }
  // A user pattern's number stands for the id its definition was given
  // (the first definition of the job: 1).
  void DefineUserPattern(BYTE kind, WORD number) {
    if (kind != 2) return;
    static const BYTE kBits[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
    pdl.Printer().SetPatternNumber(number);
    ASSERT_EQ(pdl.Printer().DownloadUserPattern(8, 8, 600, 600, 8, kBits), 1);
    // A shading made current after it: the user pattern is selected again.
    pdl.Printer().SetPatternNumber(20);
    pdl.Printer().SelectFillPattern(2);
    Flush();
  }
  // The decoder's lines of what the step wrote.
  template <class F>
  std::string Step(F draw) {
    Flush();
    const size_t from = job.output.size();
    draw();
    Flush();
    const size_t to = job.output.size();
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    std::istringstream all(pcl5dec::Listing(r));
    std::string line, out;
    for (size_t i = 0; i < r.items.size() && std::getline(all, line); ++i)
      if (r.items[i].offset >= from && r.items[i].offset < to) out += line + "\n";
    return out;
  }
};

using pcl5etest::ColourCommands;

TEST(Pcl5eColourCommands, TheCheckFindsThem) {
  const std::string streams[] = {std::string("\x1B*v1S"), std::string("\x1B*v6W\0\3\0\10\10\10", 11),
                                 std::string("\x1B%1BPC1,255,0,0;NP2;")};
  for (const std::string& stream : streams) {
    const pcl5dec::Result r = pcl5dec::Decode(stream, pcl5dec::Mode::kLenient);
    EXPECT_NE(ColourCommands(r), "") << pcl5dec::Listing(r);
  }
}

// Each kind of fill: what the pattern selection (number and type), a path
// fill and a stroke write. A user pattern's path fill makes no PCL pattern
// current; a hatch style beyond the six is handed on as the pattern number
// but fills and strokes with cross-hatch 0.
TEST_F(Pcl5ePatterns, SelectionFillAndStrokeByKind) {
  struct Case {
    const char* name;
    BYTE kind;
    WORD number;
    INT fillOptions;
    const char* selection;  // SetPatternIdFromBrush then SelectPatternType
    const char* fill;       // SelectHpglFillType alone
    const char* stroke;     // SelectHpglScreenedVectors alone
  } cases[] = {
      {"no pattern yet", 0, 0, 0, "", "FT1,0\n", ""},
      {"shading 30%", 1, 30, 0, "ESC*c30G pattern id\nESC*v2T pattern type\n", "FT10,30\n", "SV1,30\n"},
      {"user pattern", 2, 101, 0, "ESC*c1G pattern id\nESC*v4T pattern type\n", "FT22,1\n", "SV22,1\n"},
      {"hatch style 2 (cross)", 3, 2, 0, "ESC*c4G pattern id\nESC*v3T pattern type\n", "TR1\nFT21,4\n", "SV21,4\n"},
      {"hatch style 0, transparent", 3, 0, 0x800, "ESC*c1G pattern id\nESC*v3T pattern type\n", "TR0\nFT21,1\n",
       "SV21,1\n"},
      {"hatch style 6", 3, 6, 0, "ESC*c6G pattern id\nESC*v3T pattern type\n", "TR1\nFT21,0\n", "SV21,0\n"},
  };
  auto strip = [](std::string s) {
    // Mode changes between PCL and HP-GL/2 are the writer's business.
    for (const char* m : {"ESC%1A enter PCL\n", "ESC%1B enter HP-GL/2\n", "ESC%0A enter PCL\n"}) {
      for (size_t at; (at = s.find(m)) != std::string::npos;) s.erase(at, std::strlen(m));
    }
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Open();
    DefineUserPattern(c.kind, c.number);
    pdl.m_nPatternKind = c.kind;
    pdl.m_nPatternNo = c.number;
    EXPECT_EQ(strip(Step([&] {
                pdl.SetPatternIdFromBrush();
                pdl.SelectPatternType();
              })),
              c.selection);
    // A fresh page for the fill: nothing of the selection is cached.
    CDocJobReset();
    Open();
    DefineUserPattern(c.kind, c.number);
    pdl.m_nPatternKind = c.kind;
    pdl.m_nPatternNo = c.number;
    EXPECT_EQ(strip(Step([&] { pdl.SelectHpglFillType(c.fillOptions); })), c.fill);
    EXPECT_EQ(strip(Step([&] { pdl.SelectHpglScreenedVectors(); })), c.stroke);
    Flush();
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    EXPECT_EQ(ColourCommands(r), "");
  }
}

// Brushes become patterns through the monochrome path at 600 dpi with
// pattern scaling 0 (factor 4): on a model of series 3 a bitmap pattern
// keeps the bitmap's own size (halftoned straight, the sizes matching); on
// any other model it is enlarged as in the colour module. A hatch drawn as
// a bitmap and the grey tiles are the same on every model.
TEST_F(Pcl5ePatterns, BrushesAsPatternsBySeries) {
  enum Brush { kDib8, kHatchBitmap, kGrey, kBlack };
  struct Case {
    const char* name;
    Brush brush;
    bool series3;
    BYTE kind;
    int size;  // of the pattern defined, 0 none
  } cases[] = {
      {"8 x 8 DIB, series 3", kDib8, true, 2, 8},
      {"8 x 8 DIB, series 0", kDib8, false, 2, 32},
      {"hatch as a bitmap, series 3", kHatchBitmap, true, 2, 32},
      {"hatch as a bitmap, series 0", kHatchBitmap, false, 2, 32},
      {"grey, series 3", kGrey, true, 2, 16},
      {"black, series 3", kBlack, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Dm()->dmPrintQuality = 600;
    if (c.series3) {
      ModelBit(194, 0);
      ModelBit(194, 1);
    }
    CRndrF render;
    job.pRender = &render;
    render.SetPrintJob(&job);
    Open();
    pdl.m_wPatternCounter = 101;
    CObjBrush b(nullptr);
    // The DIB: 8 x 8, 1 bit, a black top row and left column.
    if (c.brush == kDib8) {
      BITMAPINFOHEADER* pDib = b.CreatePatternDIB(8, 8, 1, 1, DIB_RGB_COLORS);
      ASSERT_NE(pDib, nullptr);
      auto* colors = static_cast<RGBQUAD*>(b.GetPatternColorTable());
      colors[0] = RGBQUAD{0, 0, 0, 0};
      colors[1] = RGBQUAD{255, 255, 255, 0};
      auto* bits = static_cast<BYTE*>(b.GetPatternBits());
      for (LONG y = 0; y < 8; ++y) bits[(7 - y) * 4] = y == 0 ? 0x00 : 0x7F;  // bottom-up
      *b.GetLogBrush() = LOGBRUSH{6, 0, reinterpret_cast<ULONG_PTR>(pDib)};
    } else if (c.brush == kHatchBitmap) {
      *b.GetLogBrush() = LOGBRUSH{2, 0, 0};
      b.SetBackColor(0xFFFFFF);
      b.SetRgbColors(true);
    } else {
      *b.GetLogBrush() = LOGBRUSH{0, c.brush == kGrey ? 0x808080u : 0u, 0};
    }
    Step([&] { EXPECT_EQ(pdl.SelectBrush(&b, 0), 0); });
    EXPECT_EQ(pdl.m_nPatternKind, c.kind);
    Flush();
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    EXPECT_EQ(ColourCommands(r), "");
    if (!c.size) {
      EXPECT_TRUE(r.patterns.empty());
      EXPECT_EQ(pdl.m_nPatternNo, 100u) << "black is the 100% shading";
      continue;
    }
    ASSERT_EQ(r.patterns.size(), 1u);
    const pcl5dec::Pattern& p = r.patterns[0];
    EXPECT_EQ(p.width, c.size);
    EXPECT_EQ(p.height, c.size);
    EXPECT_EQ(p.xResolution, 600);
    EXPECT_EQ(p.yResolution, 600);
    EXPECT_EQ(p.bits, 1);
    EXPECT_EQ(p.data.size(), static_cast<size_t>(c.size) * c.size / 8);
    if (c.brush != kDib8) continue;
    // The top row and the left column (scale pixels wide) in ink.
    const int scale = c.size / 8;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const unsigned char byte = static_cast<unsigned char>(p.data[static_cast<size_t>(y) * p.rowBytes + x / 8]);
        ASSERT_EQ((byte >> (7 - x % 8)) & 1, (y < scale || x < scale) ? 1 : 0) << x << "," << y;
      }
  }
}

}  // namespace
