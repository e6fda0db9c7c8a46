// `zvhost properties PRINTER --tab Device --dialog form-to-tray` on the demo
// printer: the form assignment dialog opens over the Device page as its
// button does and writes its picture; a source chosen in its tree and a form
// in its list, then OK, write "JtFormToTray" (one entry per listed source),
// which `zvhost data` lists and the dialog shows again; Cancel writes
// nothing. The route needs the device settings' Device page. The punch-unit
// dialog opens for an installed finisher option that carries a punch unit:
// the demo model has none, so it is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "headless_state_folder.h"
#include "host_run.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

class ZvHostDeviceDialogs : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    ASSERT_EQ(Host({"demo"}).code, 0);
  }
  std::string Actions(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder_ / (name + ".txt");
    std::ofstream(file) << text;
    return file.string();
  }
  // The line `zvhost data` shows for "JtFormToTray", or empty.
  std::string StoredLine() {
    const Result r = Host({"data", kPrinter});
    EXPECT_EQ(r.code, 0) << r.err;
    const size_t at = r.out.find("JtFormToTray");
    return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
  }
};

TEST_F(ZvHostDeviceDialogs, FormToTrayWritesTheAssignmentOnOk) {
  const std::filesystem::path png = folder_ / "png";
  // Cancel in the dialog writes nothing.
  Result r = Host({"properties", kPrinter, "--tab", "Device", "--dialog", "form-to-tray", "--png", png.string(),
                   "--actions", Actions("cancel", "select 1503 1\nselect 1192 2\ncancel\ncancel\n")});
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(png / "dialog-form-to-tray.png")) << r.out;
  EXPECT_EQ(StoredLine(), "");

  r = Host({"properties", kPrinter, "--tab", "Device", "--dialog", "form-to-tray", "--actions",
            Actions("ok", "select 1503 1\nselect 1192 2\nok\ncancel\n")});
  ASSERT_EQ(r.code, 3) << r.out << r.err;  // the sheet's cancel
  const std::string line = StoredLine();
  // The second installed source (record 1) holds form 2; the others none.
  EXPECT_NE(line.find("00 00 00 00 01 00 02 00 02 00 00 00"), std::string::npos) << line;

  // The dialog shows it again: the source's label names the form.
  r = Host({"properties", kPrinter, "--tab", "Device", "--dialog", "form-to-tray", "--actions",
            Actions("again", "select 1503 1\nprint 1192\ncancel\ncancel\n")});
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_EQ(StoredLine(), line);
}

TEST_F(ZvHostDeviceDialogs, FormToTrayNeedsTheDevicePage) {
  for (const auto& args : {std::vector<std::string>{"properties", kPrinter, "--document", "--tab", "Device", "--dialog",
                                                    "form-to-tray"},
                           std::vector<std::string>{"properties", kPrinter, "--tab", "Layout", "--dialog",
                                                    "form-to-tray"}}) {
    const Result r = Host(args);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("--tab Device"), std::string::npos) << r.err;
  }
}

TEST_F(ZvHostDeviceDialogs, PunchUnitIsRefusedWithoutAPunchFinisher) {
  const Result r = Host({"properties", kPrinter, "--tab", "Device", "--dialog", "punch-unit"});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("--dialog punch-unit refused: no finisher option with a punch unit is installed"),
            std::string::npos)
      << r.err;
}

}  // namespace

namespace {

// The one-page administrator dialog, which no button opens: drawn over the
// Device page; a colour page count clicked and OK reach the printer's
// settings once the sheet applies, Cancel leaves them.
TEST_F(ZvHostDeviceDialogs, TheOnePageAdministratorDialogOpensOverTheDevicePage) {
  const std::filesystem::path png = folder_ / "png";
  Result r = Host({"properties", kPrinter, "--tab", "Device", "--dialog", "admin-single", "--png", png.string(),
                   "--actions", Actions("single-cancel", "print 1010\ncancel\ncancel\n")});
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(png / "dialog-admin-single.png")) << r.out;
  EXPECT_NE(r.out.find("1010"), std::string::npos) << r.out;
}

}  // namespace
