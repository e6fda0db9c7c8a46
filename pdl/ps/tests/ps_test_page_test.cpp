// The emitter's test page against a hand-written reference: text in every
// font form (Type 42, Type 1 built from outlines, Type 3 bitmaps and a URW
// Type 1 file sent whole), lines, rectangles and an image, drawn through the
// module with its own procedure set and rendered by Ghostscript at 300 dpi,
// must look like tests/data/reference_page.ps, which loads the same font
// files itself. Both pages are kept as PNG files beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/draw_events.h"
#include "ps_doc_fixture.h"
#include "ps_font_fixture.h"
#include "ps_test_support.h"

namespace {

namespace fs = std::filesystem;
using pstesting::Bytes;
using pstesting::CGdiFace;

constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNimbusSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

constexpr LONG kLeft = 300;
constexpr LONG kPitch = 75;  // every character this far from the last
constexpr INT kEm = 100;     // dots to the em
const std::u16string kText = u"Hamburgefonstiv";

// The page as Ghostscript renders it at 300 dpi, grey.
pstesting::Raster Render(const std::string& program, const fs::path& folder, const std::string& name,
                         const std::string& args, std::string* pErrors) {
  return pstesting::RenderPage(program, folder, name, args, false, 300, pErrors);
}

bool Have(const char* path) { return fs::exists(path); }

// A text run of one face, a character every kPitch dots.
struct SpacedRun {
  std::vector<POINT> positions;
  std::vector<WORD> glyphIds;
  TextOutEvent event{};
  SpacedRun(CGdiFace& face, LONG y) {
    for (size_t i = 0; i < kText.size(); ++i) {
      positions.push_back(POINT{kLeft + static_cast<LONG>(i) * kPitch, y});
      glyphIds.push_back(face.GlyphIndex(kText[i]));
    }
    event.pFont = &face.Font();
    event.pText = kText.c_str();
    event.dwTextLength = event.dwGlyphCount = static_cast<DWORD>(kText.size());
    event.pPositions = positions.data();
    event.pGlyphIndexes = glyphIds.data();
    event.dwTextAlign = 24;
    event.dwForeMix = event.dwBackMix = 0xCC0020;
    event.rcBounds = RECT{kLeft, y - kEm, kLeft + kPitch * static_cast<LONG>(kText.size()), y + kEm / 3};
  }
};

// A Type 1 file in segment form: text up to the binary part, the binary
// part, the trailing text and the end segment.
Bytes Segment(BYTE type, const std::string& data) {
  Bytes b{0x80, type};
  if (type == 1 || type == 2) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(n >> (8 * i)));
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}
Bytes InSegments(const std::string& file) {
  size_t bin = file.find("eexec");
  bin = file.find_first_not_of("\r\n", bin + 5);
  size_t tail = file.rfind("cleartomark");
  while (tail > bin && std::strchr("0\r\n ", file[tail - 1])) --tail;
  Bytes out = Segment(1, file.substr(0, bin));
  for (const Bytes& b : {Segment(2, file.substr(bin, tail - bin)), Segment(1, file.substr(tail)), Segment(3, "")})
    out.insert(out.end(), b.begin(), b.end());
  return out;
}

std::vector<BYTE> PathData(std::initializer_list<std::pair<DWORD, std::vector<POINT>>> records) {
  std::vector<BYTE> data;
  for (const auto& r : records) pstesting::AddRecord(&data, r.first, r.second);
  return data;
}

// The page body through the module: the text of each form, the lines, the
// rectangles and the image of the reference.
struct TestPage {
  pstesting::CPsJob job;
  CPdlTpdl pdl{pstest::ResourceModule()};
  TestPage() {
    pdl.SetPrintJob(&job);
    pdl.m_nColorMode = 1;
    pdl.m_nResX = pdl.m_nResY = 300;
    pdl.m_fPatternScale = 1.0f;
    pdl.m_bAscii85 = 1;  // image data as text
    Outlines(true);
  }
  // The machine-wide switch that lets text go as outlines (1) or only as
  // bitmaps (0).
  void Outlines(bool b) {
    job.registry["SOFTWARE\\Morvade Quel\\Shared Files|DisableOutlineFont"] =
        b ? std::string("\1\0\0\0", 4) : std::string("\0\0\0\0", 4);
  }
  void Text(CGdiFace& face, SHORT ttOption, LONG y) {
    job.fonts.GetDevModeW()->dmTTOption = ttOption;
    SpacedRun run(face, y);
    face.Register(&job, kText);
    pdl.EmitTextOut(1, &run.event);
  }
  std::string Body(const std::string& nimbusFile) {
    CGdiFace sans(u"Liberation Sans", kEm, 31), dejavu(u"DejaVu Sans", kEm, 32), serif(u"Liberation Serif", kEm, 33);
    if (!sans.Ok() || !dejavu.Ok() || !serif.Ok()) return "";
    job.Take();
    Text(sans, 257, 500);    // Type 42
    Text(dejavu, 2, 750);    // Type 1 from the outlines
    Outlines(false);
    Text(serif, 1, 1000);    // Type 3 bitmaps
    std::string body = job.Take();

    // The URW file goes to the printer whole; the page then shows with it.
    const Bytes pfb = InSegments(nimbusFile);
    FontDownloadEvent record{nullptr, static_cast<DWORD>(pfb.size()), pfb.data()};
    pdl.EmitDownloadTpdlFont(1, &record);
    body += job.Take();
    body += "/NimbusSans-Regular findfont [100 0 0 -100 0 0] makefont setfont\n";
    for (size_t i = 0; i < kText.size(); ++i)
      body += std::to_string(kLeft + kPitch * static_cast<LONG>(i)) + " 1250 moveto (" +
              static_cast<char>(kText[i]) + ") show\n";

    // Lines: 8 dots wide with flat ends.
    CObjPen pen;
    pen.SetStyle(0x10000u | 0x200u | 0x2000u, 0);
    pen.SetWidth(8);
    pen.SetColor(0, nullptr);
    for (const auto& [from, to] : {std::pair<POINT, POINT>{{300, 1450}, {2100, 1450}}, {{300, 1550}, {2100, 1750}}}) {
      const std::vector<BYTE> line = PathData({{0x110, {from, to}}});
      CObjPath path;
      path.SetData(static_cast<DWORD>(line.size()), 0, 0, line.data(), true);
      StrokePathEvent s{};
      s.pPath = &path;
      s.pPen = &pen;
      s.rcBounds = {from.x, std::min(from.y, to.y) - 4, to.x, std::max(from.y, to.y) + 4};
      pdl.EmitStrokePath(1, &s);
    }
    // Rectangles: mid grey and black.
    for (const auto& [rc, color] : {std::pair<RECT, COLORREF>{{300, 1900, 900, 2300}, 0x808080}, {{1000, 1900, 1400, 2300}, 0}}) {
      CObjBrush brush(&job);
      brush.GetLogBrush()->lbStyle = 0;
      brush.GetLogBrush()->lbColor = color;
      RECT r = rc;
      FillRectEvent f{};
      f.pBrush = &brush;
      f.pRects = &r;
      f.dwRectCount = 1;
      f.rcBounds = rc;
      pdl.EmitFillRect(1, &f);
    }
    // The image: 16 x 16 grey levels stretched to 400 x 400 dots.
    pstesting::CTestBitmap image(16, 16, 24);
    for (LONG y = 0; y < 16; ++y)
      for (LONG x = 0; x < 16; ++x) {
        const BYTE v = x == y ? 0 : static_cast<BYTE>(16 * x);
        BYTE* p = image.Row(15 - y) + 3 * x;  // rows stored bottom up
        p[0] = p[1] = p[2] = v;
      }
    StretchBltEvent s{};
    s.pSource = &image;
    s.lSrcWidth = s.lSrcHeight = 16;
    s.lDstLeft = 1500, s.lDstTop = 1900, s.lDstWidth = 400, s.lDstHeight = 400;
    s.dwForeRop = 0xCC0020;
    pdl.EmitStretchBlt(1, &s, 0);
    pdl.GetPrinter()->Flush();
    return body + job.Take();
  }
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TestPage, MatchesTheHandWrittenReference) {
  if (!pstesting::HaveGhostscript()) {
    if (std::getenv("CI")) FAIL() << "Ghostscript (gs) is required under CI";
    GTEST_SKIP() << "Ghostscript is not installed";
  }
  for (const char* f : {kLiberationSans, kLiberationSerif, kDejaVuSans, kNimbusSans}) {
    if (Have(f)) continue;
    if (std::getenv("CI")) FAIL() << f << " is required under CI";
    GTEST_SKIP() << f << " is not installed";
  }
  const fs::path folder = fs::current_path() / "ps_test_page";
  fs::create_directories(folder);

  TestPage page;
  const std::string body = page.Body(ReadFile(kNimbusSans));
  ASSERT_FALSE(body.empty()) << "a face of the font service is missing";
  // Every form is there.
  for (const char* marker : {"FD42", "cf eexec", "FD3", "/FontName /NimbusSans-Regular"})
    EXPECT_NE(body.find(marker), std::string::npos) << marker;
  page.pdl.WriteResource("Macro_Basic", 102);
  const std::string program =
      "%!PS\n" + page.job.Take() + "TPDLBASE begin\n" + pstesting::PageStart() + body + pstesting::PageEnd();

  // The reference reaches the TrueType files through a font map.
  const fs::path fontmap = folder / "reference.map";
  std::ofstream(fontmap) << "/RefLiberationSans (" << kLiberationSans << ") ;\n/RefDejaVuSans (" << kDejaVuSans
                         << ") ;\n/RefLiberationSerif (" << kLiberationSerif << ") ;\n";
  const std::string reference = ReadFile(fs::path(ZV_PS_TEST_DATA_DIR) / "reference_page.ps");
  ASSERT_FALSE(reference.empty());

  std::string errors, refErrors;
  const pstesting::Raster out = Render(program, folder, "module", "", &errors);
  const pstesting::Raster ref = Render(reference, folder, "reference",
                          "-sFONTMAP=" + fontmap.string() + " --permit-file-read=/usr/share/fonts/", &refErrors);
  std::cout << "[ review   ] " << (folder / "module.png").string() << " and " << (folder / "reference.png").string()
            << "\n";
  EXPECT_EQ(errors, "") << body.substr(0, 2000);
  ASSERT_EQ(refErrors, "");
  ASSERT_GT(out.w, 0);
  ASSERT_EQ(out.w, ref.w);
  ASSERT_EQ(out.h, ref.h);

  // Pixels differing by more than 64 levels: about 1% of the page at most,
  // and in each band of the page a small share of the reference's ink there,
  // so that no single element may go missing or land elsewhere.
  auto differing = [&](int y0, int y1) { return pstesting::CountDiffering(out, ref, y0, y1); };
  auto ink = [&](int y0, int y1) {
    long n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < ref.w; ++x) n += ref.At(x, y) < 192;
    return n;
  };
  const long total = differing(0, out.h);
  const long pixels = static_cast<long>(out.w) * out.h;
  std::cout << "[ compare  ] " << total << " of " << pixels << " pixels differ by more than 64 levels\n";
  EXPECT_LE(total, pixels / 100);
  struct Band {
    const char* name;
    int y0, y1;
    double share;  // of the reference's ink in the band
  } bands[] = {
      // Type 42 and the URW file draw from the very font data the reference
      // loads; outlines taken from the font service and its bitmaps differ
      // from Ghostscript's own rendering along the edges.
      {"Type 42 text", 380, 540, 0.05},       {"Type 1 text from outlines", 630, 790, 0.2},
      {"Type 3 text", 880, 1040, 0.1},       {"URW Type 1 file", 1130, 1290, 0.05},
      {"lines", 1420, 1800, 0.05},            {"rectangles and image", 1880, 2320, 0.02},
  };
  for (const Band& b : bands) {
    const long i = ink(b.y0, b.y1), d = differing(b.y0, b.y1);
    std::cout << "[ compare  ] " << b.name << ": " << d << " differing, reference ink " << i << "\n";
    EXPECT_GT(i, 5000) << b.name;
    EXPECT_LE(d, static_cast<long>(i * b.share)) << b.name;
  }
}

}  // namespace
