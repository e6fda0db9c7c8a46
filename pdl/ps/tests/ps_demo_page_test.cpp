// The demo page (the drawing list zvgdi draws: lines, a filled, a stroked
// and a stroked-and-filled path, a hatched fill, a clipped image and a
// stretched one, a paragraph of text) printed as a whole document by the emitter, with its page
// setup and procedure set, portrait, landscape and turned by 180 degrees,
// must look like tests/data/demo_page.ps, which draws the same list with
// plain operators in the page geometry of each variant. Both pages are kept
// as PNG files beside the test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/drawing/obj_region.h"
#include "framework/pdmain.h"
#include "ps_doc_fixture.h"
#include "ps_font_fixture.h"
#include "ps_test_support.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<CObjPath> MakePath(std::initializer_list<std::pair<DWORD, std::vector<POINT>>> records) {
  std::vector<BYTE> data;
  for (const auto& r : records) pstesting::AddRecord(&data, r.first, r.second);
  auto path = std::make_unique<CObjPath>();
  path->SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), true);
  return path;
}

// The closed figure through the points.
std::unique_ptr<CObjPath> Figure(std::vector<POINT> points) {
  const POINT first = points.front();
  points.erase(points.begin());
  return MakePath({{kPathBeginsWithMove, {first}}, {kPathClosed | kPathLast, points}});
}

// The demo page's colour gradient, 64 x 64: blue across, green down, red
// 0xC0; rows stored bottom up.
void Gradient(pstesting::CTestBitmap* pImage) {
  for (LONG y = 0; y < 64; ++y)
    for (LONG x = 0; x < 64; ++x) {
      BYTE* p = pImage->Row(63 - y) + 3 * x;
      p[0] = static_cast<BYTE>(x * 255 / 64);
      p[1] = static_cast<BYTE>(y * 255 / 64);
      p[2] = 0xC0;
    }
}

// The demo page's drawing list on a printable area of cx x cy dots, in the
// calls the print job hands the emitter.
void DrawDemoPage(CPdlTpdl& pdl, CApiPrintJob* pJob, LONG cx, LONG cy) {
  const LONG m = std::min(cx, cy) / 20;
  // Five hairlines across the page.
  CObjPen black;
  black.SetStyle(0, 0);
  black.SetWidth(1);
  black.SetColor(0x000000, nullptr);
  for (LONG i = 0; i < 5; ++i) {
    const LONG y = m + i * m / 2;
    const std::unique_ptr<CObjPath> line = MakePath({{kPathBeginsWithMove | kPathLast, {{m, y}, {cx - m, y}}}});
    StrokePathEvent s{};
    s.pPath = line.get();
    s.pPen = &black;
    s.rcBounds = {m, y, cx - m, y + 1};
    s.dwForeMix = 13;
    pdl.EmitStrokePath(1, &s);
  }
  // A filled triangle.
  CObjBrush blue(pJob);
  blue.GetLogBrush()->lbStyle = 0;
  blue.GetLogBrush()->lbColor = 0xC06020;
  const std::unique_ptr<CObjPath> triangle = Figure({{m, 5 * m}, {5 * m, 5 * m}, {3 * m, 8 * m}});
  FillPathEvent f{};
  f.pBrush = &blue;
  f.pPath = triangle.get();
  f.rcBounds = {m, 5 * m, 5 * m, 8 * m};
  f.dwForeMix = f.dwBackMix = 13;
  f.dwFillOptions = 1;  // alternate
  pdl.EmitFillPath(1, &f);
  // A rectangle stroked with a dashed geometric pen, flat ends, mitred.
  CObjPen dashed;
  dashed.SetStyle(0x10000u | 1u | 0x200u | 0x2000u, 0);
  dashed.SetWidth(static_cast<DWORD>(m / 10 + 1));
  dashed.SetColor(0x0000C0, nullptr);
  const std::unique_ptr<CObjPath> box = Figure({{6 * m, 5 * m}, {10 * m, 5 * m}, {10 * m, 8 * m}, {6 * m, 8 * m}});
  StrokePathEvent s{};
  s.pPath = box.get();
  s.pPen = &dashed;
  s.rcBounds = {6 * m, 5 * m, 10 * m, 8 * m};
  s.fMiterLimit = 10;
  s.dwForeMix = 13;
  pdl.EmitStrokePath(1, &s);
  // A triangle filled and stroked at once, with the same brush and pen.
  const std::unique_ptr<CObjPath> second = Figure({{11 * m, 5 * m}, {15 * m, 5 * m}, {13 * m, 8 * m}});
  StrokeAndFillPathEvent sf{};
  sf.pFillBrush = &blue;
  sf.pPen = &dashed;
  sf.pPath = second.get();
  sf.rcBounds = {11 * m, 5 * m, 15 * m, 8 * m};
  sf.fMiterLimit = 10;
  sf.dwForeMix = sf.dwBackMix = 13;
  sf.dwFillOptions = 1;
  pdl.EmitStrokeAndFillPath(1, &sf);
  // A rectangle hatched with green diagonal crosses, transparent between.
  CObjBrush hatch(pJob);
  hatch.GetLogBrush()->lbStyle = 2;
  hatch.GetLogBrush()->lbColor = 0x008000;
  hatch.GetLogBrush()->lbHatch = 5;
  hatch.SetBackColor(0xFFFFFF);
  RECT area{m, 9 * m, 7 * m, 12 * m};
  FillRectEvent fr{};
  fr.pBrush = &hatch;
  fr.pRects = &area;
  fr.dwRectCount = 1;
  fr.rcBounds = area;
  pdl.EmitFillRect(1, &fr);
  // The gradient at its size, clipped to its top left 48 x 48, then
  // stretched to 4m x 3m.
  pstesting::CTestBitmap image(64, 64, 24);
  Gradient(&image);
  CObjRegion clip;
  RECT rc{8 * m, 9 * m, 8 * m + 48, 9 * m + 48};
  clip.SetRects(&rc, 0, nullptr);
  StretchBltEvent b{};
  b.pSource = &image;
  b.pClip = &clip;
  b.lSrcWidth = b.lSrcHeight = 64;
  b.lDstLeft = 8 * m, b.lDstTop = 9 * m, b.lDstWidth = b.lDstHeight = 64;
  b.dwForeRop = 0xCC0020;
  pdl.EmitStretchBlt(1, &b, 0);
  b.pClip = nullptr;
  b.lDstLeft = 11 * m, b.lDstTop = 9 * m, b.lDstWidth = 4 * m, b.lDstHeight = 3 * m;
  pdl.EmitStretchBlt(1, &b, 0);
}

// The demo page's paragraph: three lines of Liberation Sans, 2m/5 dots to
// the em, one text call a line, a character every m/5 dots (the reference
// places them the same way).
constexpr const char* kParagraph[] = {"This paragraph is set in Liberation Sans: each of its lines",
                                      "is one text call, which the driver records as text together",
                                      "with the TrueType font and the glyphs it uses on the page."};
bool DrawParagraph(CPdlTpdl& pdl, CTestPrintJob* pJob, LONG cx, LONG cy) {
  const LONG m = std::min(cx, cy) / 20;
  pstesting::CGdiFace sans(u"Liberation Sans", m * 2 / 5, 31);
  if (!sans.Ok()) return false;
  LONG y = 13 * m;
  for (const char* line : kParagraph) {
    const std::u16string text(line, line + std::strlen(line));
    sans.Register(pJob, text);
    std::vector<POINT> positions;
    std::vector<WORD> glyphs;
    for (size_t i = 0; i < text.size(); ++i) {
      positions.push_back(POINT{m + static_cast<LONG>(i) * (m / 5), y});
      glyphs.push_back(sans.GlyphIndex(text[i]));
    }
    TextOutEvent t{};
    t.pFont = &sans.Font();
    t.pText = text.c_str();
    t.dwTextLength = t.dwGlyphCount = static_cast<DWORD>(text.size());
    t.pPositions = positions.data();
    t.pGlyphIndexes = glyphs.data();
    t.dwTextAlign = 24;
    t.dwForeMix = t.dwBackMix = 0xCC0020;
    t.rcBounds = RECT{m, y - m / 2, m + static_cast<LONG>(text.size()) * (m / 5), y + m / 5};
    pdl.EmitTextOut(1, &t);
    y += m / 2;
  }
  return true;
}

// The document job with the real render object and the work bitmaps of a
// stretch, which the drawing calls need.
class PsDemoPageTest : public pstest::PsDocTest {
 protected:
  PsDemoPageTest() {
    render.SetPrintJob(&job);
    job.pRender = &render;
    job.makeBitmap = [] { return new pstesting::CTestBitmap(1, 1, 24); };
  }
  CRndrF render;
};

TEST_F(PsDemoPageTest, MatchesTheHandWrittenReferences) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const fs::path folder = fs::current_path() / "ps_demo_page";
  fs::create_directories(folder);
  std::ifstream in(fs::path(ZV_PS_TEST_DATA_DIR) / "demo_page.ps", std::ios::binary);
  const std::string reference((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(reference.empty());
  // The reference takes the paragraph's face from its file.
  constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  if (!fs::exists(kLiberationSans)) {
    if (std::getenv("CI")) FAIL() << kLiberationSans << " is required under CI";
    GTEST_SKIP() << kLiberationSans << " is not installed";
  }
  const fs::path fontmap = folder / "reference.map";
  std::ofstream(fontmap) << "/RefLiberationSans (" << kLiberationSans << ") ;\n";

  struct Case {
    const char* name;
    INT orientation;
    bool turn;
    LONG cx, cy;  // the printable area in dots, as the application sees it
  } cases[] = {{"portrait", 1, false, 4761, 6816}, {"landscape", 2, false, 6816, 4761}, {"turned", 1, true, 4761, 6816}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A colour model printing in colour.
    pstest::Model model;
    model.h190 = 1;
    model.addRecords = [](mdtest::ModelImage& image, size_t header) {
      image.Put<BYTE>(header + MD_MODEL_HEADER_SIZE + 2 * MD_MEDIA_SIZE_SIZE + 28, 2);
    };
    Load(model);
    Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), 1);  // the device's own screens, as the demo printer's settings have it
    if (c.turn) Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 2);
    pdl->EmitStartDoc(1);
    PageState(c.orientation);
    pdl->EmitStartPage(1, ((1ull << 8 | 1ull << 9) << 32) | 1);
    // Text goes as Type 42 fonts.
    DevMode().dmTTOption = 257;
    job.registry["SOFTWARE\\Morvade Quel\\Shared Files|DisableOutlineFont"] = std::string("\1\0\0\0", 4);
    DrawDemoPage(*pdl, &job, c.cx, c.cy);
    ASSERT_TRUE(DrawParagraph(*pdl, &job, c.cx, c.cy)) << "Liberation Sans is missing from the font service";
    pdl->EmitEndPage(1, 1);
    pdl->EmitEndDoc(1);
    const std::string ps = pstest::PostScriptPart(job.Take());
    ASSERT_NE(ps.find("%%BeginResource: Macro_Basic"), std::string::npos);
    ASSERT_NE(ps.find("SCR"), std::string::npos) << "colour output";

    const std::string name = c.name;
    std::string errors, refErrors;
    ASSERT_NE(ps.find("FD42"), std::string::npos) << "the paragraph as a Type 42 font";
    const std::string args = "-dFIXEDMEDIA";
    const pstesting::Raster out = pstesting::RenderPage(ps, folder, name, args, true, 100, &errors);
    const pstesting::Raster ref =
        pstesting::RenderPage(reference, folder, name + "_reference",
                              args + " -sVariant=" + name + " -sFONTMAP=" + fontmap.string() +
                                  " --permit-file-read=/usr/share/fonts/",
                              true, 100, &refErrors);
    std::cout << "[ review   ] " << (folder / (name + ".png")).string() << " and "
              << (folder / (name + "_reference.png")).string() << "\n";
    EXPECT_EQ(errors, "");
    ASSERT_EQ(refErrors, "");
    ASSERT_GT(out.w, 0);
    ASSERT_EQ(out.w, ref.w);
    ASSERT_EQ(out.h, ref.h);
    const long pixels = static_cast<long>(out.w) * out.h;
    const long total = pstesting::CountDiffering(out, ref, 0, out.h);
    long ink = 0;  // pixels the reference draws on
    for (int y = 0; y < ref.h; ++y)
      for (int x = 0; x < ref.w; ++x) ink += ref.At(x, y, 0) < 192 || ref.At(x, y, 1) < 192 || ref.At(x, y, 2) < 192;
    std::cout << "[ compare  ] " << name << ": " << total << " of " << pixels
              << " pixels differ by more than 64 levels; the reference draws on " << ink << "\n";
    // About 1% of the page at most, and a small share of what is drawn, so
    // that no element (a dash pattern, a hairline) may go missing.
    EXPECT_LE(total, pixels / 100);
    EXPECT_GT(ink, 20000);
    EXPECT_LE(total, ink / 50);
  }
}

}  // namespace
