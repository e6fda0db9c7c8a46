// A manual-duplex job with its instruction page: the page opens the job as
// a page of its own holding one image, and Ghostscript renders it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/pdmain.h"
#include "platform/fs.h"
#include "ps_doc_fixture.h"
#include "rndrf/rndr.h"

namespace {

size_t CountOf(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// A raw grey map of Ghostscript's.
struct GreyMap {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  bool Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic;
    // Comment lines may follow the magic number.
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 16, '\n');
    if (!(in >> w >> h >> maxval) || magic != "P5" || maxval != 255) return false;
    in.get();
    px.resize(static_cast<size_t>(w) * h);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size())));
  }
  int Dark(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) n += px[static_cast<size_t>(y) * w + x] < 128;
    return n;
  }
};

// A4 at 150 dots per inch, a monochrome page surface, the real render
// object, and the UI texts of the page.
class PsManualDuplexTest : public pstest::PsDocTest {
 protected:
  void SetUp() override {
    job.data.paper = {1240, 1754};
    job.data.printable = {1190, 1704};
    job.data.offset = {25, 25};
    pstest::Model m;
    m.wResolution = 150;
    render.SetPrintJob(&job);
    job.pRender = &render;
    surface.AttachJob(&job, kBitmapIdPageSurface);
    surface.ResetFormat(1240, 1754, 1, 1);
    surface.GetBitmapInfo()->biClrUsed = 2;
    RGBQUAD* colors = surface.GetColorTable();
    colors[0] = {0, 0, 0, 0};
    colors[1] = {255, 255, 255, 0};
    job.pPageSurface = &surface;
    job.makeBitmap = [this] {
      auto* p = new CObjBitmap();
      p->AttachJob(&job, 0);
      return p;
    };
    job.data.strings[2200] = u"Manual Duplex Printing";
    job.data.strings[2201] = u"Turn the stack over";
    job.data.strings[2208] = u"Do not add or take away any sheet.";
    job.data.strings[2202] = u"1. Take the printed pages.";
    Load(m);
  }

  std::string Print(WORD wDuplexFlags) {
    Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), wDuplexFlags);
    job.Take();
    PrintDocument(2);
    return job.Take();
  }

  CRndrF render;
  CObjBitmap surface;
};

TEST_F(PsManualDuplexTest, TheJobOpensWithTheInstructionPageImage) {
  const std::string out = Print(0x6);  // manual duplex with its instruction page
  const std::string ps = pstest::PostScriptPart(out);
  ASSERT_FALSE(ps.empty()) << out;
  // Three pages: the instruction page first, before the document's own.
  EXPECT_EQ(CountOf(ps, "%%Page: "), 3u) << ps.substr(0, 4000);
  const size_t first = ps.find("%%Page: ");
  const size_t second = ps.find("%%Page: ", first + 1);
  ASSERT_NE(second, std::string::npos);
  const std::string page1 = ps.substr(first, second - first);
  // The page image at the page origin, at its own size.
  EXPECT_NE(page1.find("0 0 T 1240 1754 S\n"), std::string::npos) << page1.substr(0, 2000);
  EXPECT_GT(page1.size(), 10000u);
  EXPECT_EQ(CountOf(ps, "%%BeginPageSetup"), 3u);

  // Without the instruction-page flag, or without manual duplex, no such page.
  for (WORD flags : {0x2, 0x4}) {
    SetUp();
    const std::string plain = pstest::PostScriptPart(Print(flags));
    EXPECT_EQ(CountOf(plain, "%%Page: "), 2u) << flags;
  }
}

TEST_F(PsManualDuplexTest, GhostscriptRendersTheInstructionPage) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const std::string ps = pstest::PostScriptPart(Print(0x6));
  ASSERT_FALSE(ps.empty());
  const std::filesystem::path dir = zv::fs::Root() / "gs_manual_duplex";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const pstesting::GsResult r = pstesting::RunGhostscript(
      ps, "-sDEVICE=pgmraw -r50 -sOutputFile='" + (dir / "page%d.pgm").string() + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  GreyMap page1, page3;
  ASSERT_TRUE(page1.Read(dir / "page1.pgm"));
  // Kept beside the test program for review.
  std::error_code ec;
  std::filesystem::copy_file(dir / "page1.pgm", std::filesystem::current_path() / "manual_duplex_page1.pgm",
                             std::filesystem::copy_options::overwrite_existing, ec);
  EXPECT_TRUE(page3.Read(dir / "page3.pgm"));  // the document's pages follow
  ASSERT_GT(page1.w, 300);
  // At 50 dpi the frame inch is 1240 / 8.5 / 150 * 50 = 48.6 pixels across
  // and 1754 / 11 / 150 * 50 = 53.2 down; the image starts at the printable
  // offset (25 / 3 pixels).
  const double in = 1240.0 / 8.5 / 3.0, down = 1754.0 / 11.0 / 3.0;
  const int off = 8;
  auto row = [&](double inches) { return off + static_cast<int>(inches * down); };
  auto col = [&](double inches) { return off + static_cast<int>(inches * in); };
  // The rule: a dark band across the page at 1.5 in.
  EXPECT_GT(page1.Dark(col(1.0), row(1.52), col(7.0), row(1.62)), static_cast<int>(0.9 * 6 * in * 2));
  // The title above it, white margins beside it.
  EXPECT_GT(page1.Dark(col(1.5), row(1.0), col(7.0), row(1.45)), 20);
  EXPECT_EQ(page1.Dark(0, row(1.52), col(0.5), row(1.62)), 0);
  // The shaft of the first (downward) arrow, white beside it.
  EXPECT_GT(page1.Dark(col(4.15), row(4.1), col(4.35), row(4.6)), 20);
  EXPECT_EQ(page1.Dark(col(3.6), row(4.1), col(3.85), row(4.6)), 0);
  // The lower box outline.
  EXPECT_GT(page1.Dark(col(1.0), row(7.97), col(7.0), row(8.03)), static_cast<int>(6 * in));
}

}  // namespace
