// `zvhost properties --document --tab Plug-ins` on the demo printer: the
// page has one button per installed plug-in module (the watermark module),
// and `--dialog plug-in NAME` opens the module's page in the plug-in
// dialog; OK and Cancel in it go back to the sheet, which saves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/private_block.h"
#include "framework/settings/driver_control.h"
#include "host_run.h"
#include "own_state_folder.h"
#include "spooler_defaults.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

// The watermark block's selection (+20, 0 none) in the saved DEVMODE; -1
// without the block.
long long WatermarkSelection() {
  std::vector<BYTE> devmode = hosttest::SpoolerDefaultDevMode(kPrinter);
  if (devmode.size() < sizeof(DEVMODEW)) return -1;
  const PrivateBlockHeader* p = FindDevModeBlock(reinterpret_cast<DEVMODEW*>(devmode.data()), kBlockIdWatermark, 0);
  if (!p || p->dwSize < 24) return -1;
  DWORD v = 0;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(p) + 20, 4);
  return v;
}

class ZvHostPlugInsPage : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    if (const char* d = std::getenv("DISPLAY")) display_ = d;
    unsetenv("DISPLAY");
    dir_ = std::filesystem::temp_directory_path() /
           ("zv-plugins-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(Host({"demo"}).code, 0);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
    OwnStateFolder::TearDown();
  }
  std::string Actions(const std::string& name, const std::string& text) {
    const std::filesystem::path file = dir_ / (name + ".txt");
    std::ofstream(file) << text;
    return file.string();
  }
  Result PlugIn(const std::string& name, const std::vector<std::string>& more) {
    std::vector<std::string> args{"properties", kPrinter, "--document", "--tab", "Plug-ins", "--dialog", "plug-in", name};
    args.insert(args.end(), more.begin(), more.end());
    return Host(args);
  }
  std::filesystem::path dir_;
  std::string display_;
};

TEST_F(ZvHostPlugInsPage, TheWatermarkButtonOpensItsPageInThePlugInDialog) {
  Result r = Host({"properties", kPrinter, "--document", "--tab", "Plug-ins", "--png", dir_.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "page-08-Plug-ins.png")) << r.out;

  // A module that is not installed has no button.
  r = PlugIn("ColorTuner", {});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("has no button of the module \"ColorTuner\""), std::string::npos) << r.err;
  // --dialog plug-in needs the Plug-ins page and a name.
  EXPECT_EQ(Host({"properties", kPrinter, "--document", "--tab", "Layout", "--dialog", "plug-in", "Watermark"}).code, 2);
  EXPECT_EQ(Host({"properties", kPrinter, "--document", "--tab", "Plug-ins", "--dialog", "plug-in"}).code, 2);

  // Headless without actions: the dialog's picture, nothing saved.
  r = PlugIn("Watermark", {"--png", dir_.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "dialog-plug-in.png")) << r.out;
  ASSERT_EQ(WatermarkSelection(), 0);

  // OK in the dialog and on the sheet without a change: the sheet saves and
  // the block keeps no watermark; Cancel in the dialog likewise.
  r = PlugIn("Watermark", {"--actions", Actions("cancel", "print 1006\ncancel\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1006 text=(No watermark)"), std::string::npos) << r.out;
  EXPECT_EQ(WatermarkSelection(), 0);
  r = PlugIn("Watermark", {"--actions", Actions("ok", "ok\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("saved as its default"), std::string::npos) << r.out;
  EXPECT_EQ(WatermarkSelection(), 0);
}

// --tab Watermark: the sheet shows the watermark module as a plug-in, so
// the route goes through the Plug-ins page's button: the page's picture is
// page-NN-Watermark.png (NN the Plug-ins page's position) and nothing else
// of the sheet; the actions run on the page, and a predefined watermark
// chosen there reaches the printer's default settings. --tab Poster is the
// Layout page, whose poster controls the sheet shows for the poster
// module's left-out page.
TEST_F(ZvHostPlugInsPage, TheWatermarkAndPosterTabsTakeTheRoutesTheSheetOffers) {
  Result r = Host({"properties", kPrinter, "--tab", "Watermark"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--tab Watermark is a page of the printing preferences: it needs --document"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Host({"properties", kPrinter, "--document", "--tab", "Watermark", "--dialog", "poster"}).code, 2);
  EXPECT_EQ(Host({"properties", kPrinter, "--tab", "Poster"}).code, 2);
  EXPECT_EQ(Host({"properties", kPrinter, "--document", "--tab", "Poster", "--dialog", "booklet"}).code, 2);

  r = Host({"properties", kPrinter, "--document", "--tab", "Watermark", "--png", dir_.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> pictures;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().filename().string().rfind("panel-", 0) != 0) pictures.push_back(e.path().filename().string());
  ASSERT_EQ(pictures.size(), 1u) << r.out;
  EXPECT_EQ(pictures[0], "page-08-Watermark.png");
  EXPECT_EQ(WatermarkSelection(), 0);

  r = Host({"properties", kPrinter, "--document", "--tab", "Watermark", "--actions",
            Actions("copy", "select 1006 1\nprint 1006\nok\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1006 text=Copy"), std::string::npos) << r.out;
  EXPECT_EQ(WatermarkSelection(), 1);

  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  r = Host({"properties", kPrinter, "--document", "--tab", "Poster", "--png", dir_.string(), "--actions",
            Actions("poster", "print 21507\nprint 1339\ncancel\n")});
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_NE(r.out.find("21507 text=Poster check=0 enabled=1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1339 text=Poster Settings... check=0 enabled=0"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "page-03-Layout.png")) << r.out;
}

}  // namespace
