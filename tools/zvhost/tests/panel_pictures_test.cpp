// `zvhost properties PRINTER --document --png DIR` writes the preview
// panel's pictures beside the pages: DIR/panel-layout.png and
// panel-image.png for the demo printer (a universal driver shows no device
// picture). The layout picture follows the saved settings: a booklet draws
// its fold and page numbers, unlike the plain sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "headless_state_folder.h"
#include "host_run.h"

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

}  // namespace
