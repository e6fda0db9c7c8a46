// The reader's HP-GL/2 drawing judged by hp2xx: the HP-GL/2 of a few
// decoded pages (plotter units, no scaling, no IR and the default picture
// frame, which hp2xx does not know) goes to hp2xx with its true-size and
// coordinate-range options (-t, the letter page 0..8636 x 0..11176 plotter
// units) at 300 dpi; its strokes, polygons and circles must cover the
// reader's pixels and the other way round.
//
// Tolerance: a pixel counts as covered when the other bitmap has ink
// within 2 dots of it (pen ends, pen widths and the circles' chords are
// drawn apart by a dot or so); at least 99 % of each side's inked pixels
// are covered. Measured: 100 % on every page within 2 dots (within 1 dot
// 97.9 % to 100 %), after an offset of 0 to 4 dots that lines up the
// inked boxes' centres.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pcl5_streams.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace {

using pcl5test::S;

struct Bits {
  long width = 0, height = 0;
  std::vector<uint8_t> ink;
  bool At(long x, long y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<size_t>(y * width + x)]; }
};

bool ReadPbm(const std::filesystem::path& file, Bits* out) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  in >> magic >> out->width >> out->height;
  if (magic != "P4" || out->width <= 0 || out->height <= 0) return false;
  in.get();
  const size_t rowBytes = static_cast<size_t>((out->width + 7) / 8);
  std::vector<char> rows(rowBytes * static_cast<size_t>(out->height));
  if (!in.read(rows.data(), static_cast<std::streamsize>(rows.size()))) return false;
  out->ink.assign(static_cast<size_t>(out->width * out->height), 0);
  for (long y = 0; y < out->height; ++y)
    for (long x = 0; x < out->width; ++x)
      out->ink[static_cast<size_t>(y * out->width + x)] = (rows[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
  return true;
}

std::array<long, 4> Box(const Bits& b) {
  std::array<long, 4> box{b.width, b.height, 0, 0};
  for (long y = 0; y < b.height; ++y)
    for (long x = 0; x < b.width; ++x)
      if (b.At(x, y)) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
  return box;
}

// The share of a's inked pixels with ink in b within r dots, b moved by dx, dy.
double Covered(const Bits& a, const Bits& b, long dx, long dy, long r) {
  long inked = 0, covered = 0;
  for (long y = 0; y < a.height; ++y)
    for (long x = 0; x < a.width; ++x) {
      if (!a.At(x, y)) continue;
      ++inked;
      bool hit = false;
      for (long yy = -r; yy <= r && !hit; ++yy)
        for (long xx = -r; xx <= r && !hit; ++xx) hit = b.At(x + xx + dx, y + yy + dy);
      covered += hit ? 1 : 0;
    }
  return inked ? static_cast<double>(covered) / static_cast<double>(inked) : 1.0;
}

class Hp2xxPeer : public testing::TestWithParam<const char*> {};

TEST_P(Hp2xxPeer, StrokesPolygonsAndCirclesCoverEachOther) {
  if (std::system("hp2xx --version > /dev/null 2>&1 < /dev/null") != 0 && std::system("which hp2xx > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "hp2xx is not installed";
  const std::string body = GetParam();
  const std::string stream = S("~E~&l2A~&u300D~%1B") + body + S("~%1A\f");
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  std::vector<pcl5dec::PageBitmap> pages;
  std::string why;
  pcl5dec::RenderOptions options;
  options.view = pcl5dec::RenderOptions::View::kFrame;
  options.resolution = 300;
  ASSERT_TRUE(pcl5dec::RenderPages(r, stream, &pages, &why, options)) << why;
  ASSERT_EQ(pages.size(), 1u);
  // The HP-GL/2 of the decoded page: from the first command to the switch back.
  size_t from = 0, to = 0;
  for (const pcl5dec::Item& it : r.items) {
    if (it.kind == pcl5dec::Item::Kind::kHpgl && from == 0) from = it.offset;
    if (it.kind == pcl5dec::Item::Kind::kEscape && it.group == "%" && it.terminator == 'A') to = it.offset;
  }
  ASSERT_LT(from, to);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zv_pcl5_hp2xx_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "page.hpgl", std::ios::binary) << stream.substr(from, to - from);
  const std::string command = "hp2xx -q -m pbm -t -d 300 -x 0 -X 8636 -y 0 -Y 11176 -f " + (dir / "page.pbm").string() + " " +
                              (dir / "page.hpgl").string() + " < /dev/null > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Bits theirs;
  ASSERT_TRUE(ReadPbm(dir / "page.pbm", &theirs));
  std::filesystem::remove_all(dir);

  Bits ours;
  ours.width = pages[0].width;
  ours.height = pages[0].height;
  ours.ink.resize(static_cast<size_t>(ours.width * ours.height));
  for (long y = 0; y < ours.height; ++y)
    for (long x = 0; x < ours.width; ++x) ours.ink[static_cast<size_t>(y * ours.width + x)] = pages[0].Pixel(x, y)[0] != 255;
  const auto a = Box(ours), b = Box(theirs);
  ASSERT_LT(a[0], a[2]);
  ASSERT_LT(b[0], b[2]);
  // hp2xx's page is its coordinate range with a few dots of its own
  // margin: the boxes' centres line the two up.
  const long dx = (b[0] + b[2] - a[0] - a[2]) / 2, dy = (b[1] + b[3] - a[1] - a[3]) / 2;
  EXPECT_LE(std::labs(dx), 20);
  EXPECT_LE(std::labs(dy), 20);
  const double oursCovered = Covered(ours, theirs, dx, dy, 2);
  const double theirsCovered = Covered(theirs, ours, -dx, -dy, 2);
  EXPECT_GE(oursCovered, 0.99) << "offset " << dx << ", " << dy;
  EXPECT_GE(theirsCovered, 0.99) << "offset " << dx << ", " << dy;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Hp2xxPeer,
    testing::Values("IN;SP1;PW0.5;PA1000,1000;PD3000,1000,3000,3000,1000,1000;PU;",
                    "IN;SP1;PW0.35;PA5000,5000;CI800;PA2000,8000;CI300;",
                    "IN;SP1;PA2000,6000;PM0;PD3000,6000,2500,7000;PM2;FP;PU;PA4000,2000;PM0;PD6000,2000,6000,4000,4000,4000;PM2;FP;",
                    "IN;SP1;PW0.7;PA1000,9000;PR2000,0,0,-1000,-2000,1000;PU;PA6000,9000;PD7000,10000,8000,9000;"));

}  // namespace
