// The reader on what another PCL XL writer produces: Ghostscript's pxlmono
// and pxlcolor devices print a small PostScript document made here, and the
// lenient reader reads each stream to its end without a framing error,
// naming the operators it knows. Its pages of lines, frames, fills and
// curves, drawn by the page drawing, match Ghostscript's own rendering of
// the same document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace {

constexpr char kDocument[] = R"(%!PS
/Helvetica findfont 24 scalefont setfont
72 700 moveto (Hello PCL XL) show
newpath 100 100 moveto 300 400 lineto 250 120 lineto closepath 2 setlinewidth stroke
0.5 setgray 200 200 100 50 rectfill
[6 3] 0 setdash newpath 50 50 moveto 500 60 lineto stroke
showpage
1 0 0 setrgbcolor
newpath 300 300 80 0 360 arc fill
0 0 1 setrgbcolor 72 600 moveto (Second page) show
showpage
/Times-Roman findfont 12 scalefont setfont
72 72 moveto (Third) show
showpage
)";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GhostscriptStreams : public testing::TestWithParam<const char*> {};

TEST_P(GhostscriptStreams, ReadToTheEnd) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zv_pclxl_gs_" + std::string(GetParam()) + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "doc.ps") << kDocument;
  }
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + std::string(GetParam()) +
                              " -sOutputFile=" + (dir / "out.pxl").string() + " " + (dir / "doc.ps").string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string stream = ReadFile(dir / "out.pxl");
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(stream.empty());

  const pxldec::Result r = pxldec::Decode(stream, pxldec::Mode::kLenient);
  ASSERT_TRUE(r.ok) << "at " << r.error.offset << ": " << r.error.rule;
  EXPECT_EQ(r.jobs, 1);
  EXPECT_EQ(pxldec::Pages(r).size(), 3u);
  const std::string listing = pxldec::Listing(r);
  for (const char* known : {"\nBeginSession ", "\nOpenDataSource ", "\nBeginPage ", "\nEndPage", "\nCloseDataSource\n",
                            "\nEndSession\n", "\nNewPath\n", "\nPaintPath\n", "\nSetBrushSource ", "\nSetPenWidth "})
    EXPECT_NE(listing.find(known), std::string::npos) << known;
  EXPECT_NE(listing.find("Measure=eInch"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Devices, GhostscriptStreams, testing::Values("pxlmono", "pxlcolor"));

constexpr char kDrawing[] = R"(%!PS
<< /PageSize [288 288] >> setpagedevice
newpath 20 20 moveto 260 20 lineto stroke
6 setlinewidth newpath 30 60 moveto 250 200 lineto stroke
2 setlinewidth 40 100 120 80 rectstroke
0.5 setgray newpath 160 100 moveto 260 100 lineto 210 180 lineto closepath fill
0 setgray newpath 200 240 40 0 360 arc fill
showpage
)";

// A PGM file's pixels (binary, 8 bits; comment lines in the header), or
// nothing.
std::vector<uint8_t> ReadPgm(const std::filesystem::path& path, int& w, int& h) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic;
  auto skipComments = [&] {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string line;
      std::getline(in, line);
      in >> std::ws;
    }
  };
  skipComments();
  in >> w;
  skipComments();
  in >> h;
  skipComments();
  in >> max;
  in.get();
  if (!in || magic != "P5" || max != 255 || w <= 0 || h <= 0) return {};
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return in ? pixels : std::vector<uint8_t>();
}

// Ghostscript writes the drawing as PCL XL (pxlmono: lines with end points
// and with embedded points, a pen-framed rectangle, a filled triangle, a
// disc of Bezier curves) and renders it as a 600-dpi grey picture; the
// page drawing of the stream gives the same picture, but for the edges of
// the marks: no more than 1% of the pixels differ in black and white, and
// each mark's box is as dark in both, within a tenth (Ghostscript's own
// rendering widens strokes by about a pixel: an eighth of the 8-pixel rule).
TEST(GhostscriptPictures, PathsFramesAndCurvesAsGhostscriptDrawsThem) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zv_pclxl_gs_paths_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "doc.ps") << kDrawing;
  for (const char* device : {"pxlmono", "pgmraw"}) {
    const std::string out = (dir / (std::string(device) + ".out")).string();
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -sDEVICE=" + std::string(device) +
                                " -sOutputFile=" + out + " " + (dir / "doc.ps").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::string stream = ReadFile(dir / "pxlmono.out");
  int w = 0, h = 0;
  const std::vector<uint8_t> want = ReadPgm(dir / "pgmraw.out", w, h);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(w, 2400);
  ASSERT_EQ(h, 2400);
  const pxldec::Result r = pxldec::Decode(stream, pxldec::Mode::kLenient);
  ASSERT_TRUE(r.ok) << r.error.rule;
  const pxldec::PageImage got = pxldec::DrawPage(r, stream, 1, w, h);
  size_t differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differ += (got.At(x, y) < 128) != (want[static_cast<size_t>(y) * w + x] < 128);
  EXPECT_LT(differ, static_cast<size_t>(w) * h / 100) << differ;
  // The marks' boxes in pixels (PostScript points times 600 / 72, y down).
  struct Box {
    const char* mark;
    int x0, y0, x1, y1;
    double tolerance;
  } boxes[] = {{"thin rule", 150, 2210, 2190, 2260, 0.15}, {"wide line", 230, 700, 2110, 1930, 0.1},
               {"frame", 310, 880, 1360, 1590, 0.1},       {"triangle", 1320, 890, 2180, 1580, 0.1},
               {"disc", 1320, 100, 2020, 720, 0.1}};
  for (const Box& b : boxes) {
    double sumGot = 0, sumWant = 0;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) {
        sumGot += 255 - got.At(x, y);
        sumWant += 255 - want[static_cast<size_t>(y) * w + x];
      }
    EXPECT_GT(sumWant, 0) << b.mark;
    EXPECT_NEAR(sumGot / sumWant, 1.0, b.tolerance) << b.mark;
  }
}

}  // namespace
