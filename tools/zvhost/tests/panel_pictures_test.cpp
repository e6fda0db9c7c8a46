// `zvhost properties PRINTER --document --png DIR` writes the preview
// panel's pictures beside the pages: DIR/panel-layout.png and
// panel-image.png for the demo printer (a universal driver shows no device
// picture). The layout picture follows the saved settings: a booklet draws
// its fold and page numbers, duplex its binding strip and turned corner, a
// poster its tiles, each unlike the plain sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "headless_state_folder.h"
#include "host_run.h"
#include "platform/ui_snapshot.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

class ZvHostPanelPictures : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    ASSERT_EQ(Host({"demo"}).code, 0);
  }
  // The runs of coloured pixels along a line just below the top of what the
  // picture draws in colour right of the PDL picture (x 60 on): none for
  // the grey sheet, one per tile column for a poster's sample (its sky).
  static int ColouredRunsAcross(const std::filesystem::path& file) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!zv::ui::ReadSnapshotPng(file, &px, &w, &h)) return -1;
    auto coloured = [&](int x, int y) {
      const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
      return hi - lo > 40;
    };
    int top = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 60; x < w; ++x)
        if (coloured(x, y)) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
    if (top < 0) return 0;
    const int y = std::min(top + 3, bottom);
    int runs = 0;
    for (int x = 60; x < w; ++x)
      if (coloured(x, y) && (x == 60 || !coloured(x - 1, y))) ++runs;
    return runs;
  }
  std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(ZvHostPanelPictures, TheLayoutPictureShowsTheSavedBooklet) {
  const std::filesystem::path plain = folder_ / "plain", booklet = folder_ / "booklet";
  Result r = Host({"properties", kPrinter, "--document", "--tab", "Layout", "--png", plain.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  for (const char* name : {"panel-layout.png", "panel-image.png"})
    EXPECT_TRUE(std::filesystem::is_regular_file(plain / name)) << name << "\n" << r.out;
  EXPECT_FALSE(std::filesystem::exists(plain / "panel-device.png")) << "a universal driver shows no device";
  ASSERT_EQ(Host({"settings", kPrinter, "set", "booklet", "1", "save"}).code, 0);
  r = Host({"properties", kPrinter, "--document", "--tab", "Layout", "--png", booklet.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_TRUE(std::filesystem::is_regular_file(booklet / "panel-layout.png")) << r.out;
  EXPECT_NE(Bytes(booklet / "panel-layout.png"), Bytes(plain / "panel-layout.png"));
  EXPECT_EQ(Bytes(booklet / "panel-image.png"), Bytes(plain / "panel-image.png"));
}

// Long- and short-edge duplex, then a poster, each chosen on its page and
// kept by the sheet's OK: each layout picture differs from the plain one
// and from the others (the poster in its 2 x 2 tiles); turned off again,
// the plain sheet is back; the colour sample stays.
TEST_F(ZvHostPanelPictures, TheLayoutPictureShowsTheSavedDuplexAndPoster) {
  int n = 0;
  auto choose = [&](const char* tab, const char* actions) {
    const std::filesystem::path file = folder_ / ("actions-" + std::to_string(++n) + ".txt");
    {
      std::ofstream f(file);
      f << actions;
    }
    const Result r = Host({"properties", kPrinter, "--document", "--tab", tab, "--actions", file.string()});
    EXPECT_EQ(r.code, 0) << actions << r.out << r.err;
    EXPECT_NE(r.out.find("saved as its default"), std::string::npos) << actions << r.out;
  };
  auto picture = [&](const char* name) {
    const std::filesystem::path dir = folder_ / name;
    const Result r = Host({"properties", kPrinter, "--document", "--tab", "Layout", "--png", dir.string()});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "panel-layout.png")) << name << "\n" << r.out;
    return std::pair{Bytes(dir / "panel-layout.png"), Bytes(dir / "panel-image.png")};
  };
  const auto plain = picture("plain");
  choose("Basic", "check 1340 1\nok\n");  // two-sided, long edge
  const auto longEdge = picture("duplex-long");
  choose("Basic", "click 1703\nok\n");  // short edge
  const auto shortEdge = picture("duplex-short");
  choose("Basic", "check 1340 0\nok\n");
  EXPECT_TRUE(picture("one-sided").first == plain.first);
  choose("Layout", "check 21507 1\nok\n");  // poster, the first size (2 x 2)
  const auto poster = picture("poster");
  EXPECT_TRUE(longEdge.first != plain.first) << "long edge";
  EXPECT_TRUE(shortEdge.first != plain.first) << "short edge";
  EXPECT_TRUE(shortEdge.first != longEdge.first) << "short and long edge";
  EXPECT_TRUE(poster.first != plain.first) << "poster";
  EXPECT_TRUE(poster.first != longEdge.first) << "poster and duplex";
  for (const auto* p : {&longEdge, &shortEdge, &poster}) EXPECT_TRUE(p->second == plain.second);
  // The poster's first size is 2 x 2: two columns of tiles, not one picture.
  EXPECT_EQ(ColouredRunsAcross(folder_ / "plain" / "panel-layout.png"), 0);
  EXPECT_EQ(ColouredRunsAcross(folder_ / "poster" / "panel-layout.png"), 2);
}

}  // namespace
