// `zvhost pdl-settings`: the demo printers' PDL settings dialogs written as
// pictures and cancelled (the setup record is not saved), and the command's
// errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host_run.h"
#include "headless_state_folder.h"
#include "platform/ui_snapshot.h"

using hosttest::Host;
using hosttest::Result;

namespace {

class ZvHostPdlSettings : public zvtest::HeadlessStateFolder {};

TEST_F(ZvHostPdlSettings, DemoPrintersDialogsAsPicturesAndErrors) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zv-pdl-settings-test";
  std::filesystem::create_directories(folder);
  for (const char* printer : {"Morvade Demo Printer", "Morvade PCL XL Printer"}) {
    SCOPED_TRACE(printer);
    const std::filesystem::path file = folder / (std::string(printer) + ".png");
    // A failed ASSERT further down leaves the test before remove_all, so a picture of an earlier
    // run can still lie here; without this removal it could pass for a newly written one.
    std::filesystem::remove(file);
    const Result r = Host({"pdl-settings", printer, "--headless", "--png", file.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("picture is in " + file.string()), std::string::npos) << r.out;
    // Comparing with npos demands that the words are absent, while the check before it demands
    // that the picture's path is present.
    EXPECT_EQ(r.out.find("is saved"), std::string::npos) << r.out;  // cancelled
    std::vector<uint8_t> bgra;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(zv::ui::ReadSnapshotPng(file, &bgra, &w, &h, &error)) << error;
    // Only lower bounds, so the dialogs may differ in size: 101 x 51 passes, 100 x 50 does not.
    EXPECT_GT(w, 100);
    EXPECT_GT(h, 50);
  }
  std::filesystem::remove_all(folder);
  // Code 2 answers a malformed command line, here a missing printer name and then an unknown
  // option; a well-formed one naming an unknown printer gives 1.
  EXPECT_EQ(Host({"pdl-settings"}).code, 2);
  EXPECT_EQ(Host({"pdl-settings", "Morvade Demo Printer", "--bogus"}).code, 2);
  const Result unknown = Host({"pdl-settings", "No Such Printer", "--headless"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("cannot be opened"), std::string::npos) << unknown.err;
}

}  // namespace
