// The reader on what another PCL XL writer produces: Ghostscript's pxlmono
// and pxlcolor devices print a small PostScript document made here, and the
// lenient reader reads each stream to its end without a framing error,
// naming the operators it knows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>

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

}  // namespace
