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

}  // namespace
