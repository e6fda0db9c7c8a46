// The reader judged by Ghostscript: its ljet4 and cljet5c devices print a
// small PostScript document made here; the lenient reader reads each
// stream to its end, and its page bitmaps match Ghostscript's own rendering
// of the document (pngmono, png16m) at the same resolution.
//
// Alignment: Ghostscript's PCL streams place the page by the printer's
// logical page and offset registration. The picture-frame view applies
// neither, the paper view both (and the top margin); each page is compared
// after moving the reader's bitmap by the offset that lines up the two
// inked boxes, the best within two dots of it (measured at 300 dpi, frame
// view: 0, 0 for ljet4; 50, 50 for cljet5c, its margin; paper view: 0, -15
// and 50, 35, the devices' printable areas against the printer's top
// offset registration of 36 decipoints they send). In the paper view the
// bitmap is the whole paper and the offset stays within a fifth of an inch.
// Tolerance: at most 1 % of the pixels inked in either bitmap differ, and
// as many channels by more than 8 where both are inked. Measured: ljet4
// 0 of 77206 and 0 of 233643 pixels; cljet5c 631 of 126551 (0.50 %) and
// 1013 of 490198 (0.21 %), one-dot steps along slanted edges where
// Ghostscript's colour printer device and png16m round apart; no channel
// off.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace {

constexpr char kDocument[] = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 24 scalefont setfont
72 700 moveto (Hello PCL) show
newpath 100 100 moveto 300 400 lineto 250 120 lineto closepath 2 setlinewidth stroke
0.5 setgray 200 200 100 50 rectfill
showpage
1 0 0 setrgbcolor newpath 300 300 80 0 360 arc fill
0 0 1 setrgbcolor 100 500 200 40 rectfill
showpage
)";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Image {
  long width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool Inked(long x, long y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return p[0] != 255 || p[1] != 255 || p[2] != 255;
  }
};

bool ReadPng(const std::filesystem::path& file, Image* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.string().c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = image.width;
  out->height = image.height;
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

// The box of the inked pixels: left, top, right, bottom (exclusive).
std::array<long, 4> InkedBox(const Image& im) {
  std::array<long, 4> box{im.width, im.height, 0, 0};
  for (long y = 0; y < im.height; ++y)
    for (long x = 0; x < im.width; ++x)
      if (im.Inked(x, y)) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
  return box;
}

class GhostscriptPeers : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(GhostscriptPeers, ReadToTheEndAndMatchItsRendering) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
  const std::string device = GetParam().first, pngDevice = GetParam().second;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zv_pcl5_gs_" + device + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "doc.ps") << kDocument;
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -r300 -dGraphicsAlphaBits=1 -dTextAlphaBits=1 ";
  const std::string print = gs + "-sDEVICE=" + device + " -sOutputFile=" + (dir / "out.pcl").string() + " " + (dir / "doc.ps").string();
  ASSERT_EQ(std::system(print.c_str()), 0) << print;
  const std::string render =
      gs + "-sDEVICE=" + pngDevice + " -sOutputFile=" + (dir / "page%d.png").string() + " " + (dir / "doc.ps").string();
  ASSERT_EQ(std::system(render.c_str()), 0) << render;
  const std::string stream = ReadFile(dir / "out.pcl");
  ASSERT_FALSE(stream.empty());

  const pcl5dec::Result r = pcl5dec::Decode(stream, pcl5dec::Mode::kLenient);
  ASSERT_TRUE(r.ok) << "at " << r.error.offset << ": " << r.error.rule;
  ASSERT_EQ(r.pages.size(), 2u) << pcl5dec::PageListing(r);
  EXPECT_FALSE(r.rasters.empty());

  for (const auto view : {pcl5dec::RenderOptions::View::kFrame, pcl5dec::RenderOptions::View::kPaper}) {
  const bool paper = view == pcl5dec::RenderOptions::View::kPaper;
  SCOPED_TRACE(paper ? "the paper" : "the picture frame");
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  pcl5dec::RenderOptions options;
  options.view = view;
  options.resolution = 300;
  ASSERT_TRUE(pcl5dec::RenderPages(r, stream, &pages, &why, options)) << why;
  ASSERT_EQ(pages.size(), 2u);
  for (size_t n = 0; n < pages.size(); ++n) {
    SCOPED_TRACE("page " + std::to_string(n + 1));
    Image theirs;
    ASSERT_TRUE(ReadPng(dir / ("page" + std::to_string(n + 1) + ".png"), &theirs));
    Image ours{pages[n].width, pages[n].height, pages[n].rgb};
    const auto a = InkedBox(ours), b = InkedBox(theirs);
    ASSERT_LT(a[0], a[2]);
    ASSERT_LT(b[0], b[2]);
    // The inked boxes give the offset to a pixel or two; the best of the
    // offsets around it is taken.
    auto compare = [&](long dx, long dy, long* inked, long* differ, long* colourOff) {
      *inked = *differ = *colourOff = 0;
      for (long y = std::max(0L, b[1] - 4); y < std::min(theirs.height, b[3] + 4); ++y)
        for (long x = std::max(0L, b[0] - 4); x < std::min(theirs.width, b[2] + 4); ++x) {
          const long ox = x - dx, oy = y - dy;
          const bool in = ox >= 0 && oy >= 0 && ox < ours.width && oy < ours.height;
          const bool mine = in && ours.Inked(ox, oy), gsInk = theirs.Inked(x, y);
          *inked += (mine || gsInk) ? 1 : 0;
          if (mine != gsInk) {
            ++*differ;
          } else if (mine) {
            const uint8_t* p = &ours.rgb[(static_cast<size_t>(oy) * ours.width + ox) * 3];
            const uint8_t* q = &theirs.rgb[(static_cast<size_t>(y) * theirs.width + x) * 3];
            for (int c = 0; c < 3; ++c) *colourOff += std::abs(p[c] - q[c]) > 8 ? 1 : 0;
          }
        }
    };
    long dx = b[0] - a[0], dy = b[1] - a[1], inked = 0, differ = -1, colourOff = 0;
    const long x0 = dx, y0 = dy;
    for (long ddy = -2; ddy <= 2; ++ddy)
      for (long ddx = -2; ddx <= 2; ++ddx) {
        long i = 0, d = 0, c = 0;
        compare(x0 + ddx, y0 + ddy, &i, &d, &c);
        if (differ < 0 || d < differ) dx = x0 + ddx, dy = y0 + ddy, inked = i, differ = d, colourOff = c;
      }
    EXPECT_LE(std::labs(dx), 150);
    EXPECT_LE(std::labs(dy), 150);
    if (paper) {
      // The paper view is the whole Letter page, placed by the logical
      // page, the top margin and the offset registration the stream sends.
      EXPECT_EQ(ours.width, theirs.width);
      EXPECT_EQ(ours.height, theirs.height);
      EXPECT_LE(std::labs(dx), 60);
      EXPECT_LE(std::labs(dy), 60);
    }
    ASSERT_GT(inked, 1000);
    EXPECT_LE(differ, inked / 100) << differ << " of " << inked << " inked pixels differ; offset " << dx << ", " << dy;
    EXPECT_LE(colourOff, inked / 100) << colourOff << " channels differ by more than 8";
  }
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Devices, GhostscriptPeers,
                         testing::Values(std::make_pair("ljet4", "pngmono"), std::make_pair("cljet5c", "png16m")),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
