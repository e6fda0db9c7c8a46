// `zvhost properties --document --tab Layout --dialog NAME --actions FILE` on
// the demo printer: the booklet, gutter and custom paper-size dialogs open
// where the sheet offers their buttons, write their pictures, and what
// their actions set and OK is in the printer's default DEVMODE afterwards
// (read through the settings interface and from the stored pdMain); Cancel
// in the dialog leaves it as it was even when the sheet is then closed with
// OK.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/settings/driver_control.h"
#include "host_run.h"
#include "own_state_folder.h"
#include "platform/spooler.h"
#include "spooler_defaults.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

// The booklet word's sheets per set (bits 4-11) and imposition (bits 14-15).
int CountOf(WORD w) { return (w >> 4) & 0xFF; }
int ImpositionOf(WORD w) { return (w >> 14) & 3; }

class ZvHostLayoutDialogs : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    if (const char* d = std::getenv("DISPLAY")) display_ = d;
    unsetenv("DISPLAY");
    // A folder of each test and process: the test program's shards run at once.
    dir_ = std::filesystem::temp_directory_path() /
           ("zv-layout-dialogs-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const hosttest::Result demo = Host({"demo"});
    ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    if (display_) setenv("DISPLAY", display_->c_str(), 1);
    OwnStateFolder::TearDown();
  }
  std::string Actions(const std::string& name, const std::string& text) {
    const std::filesystem::path file = dir_ / (name + ".txt");
    std::ofstream(file) << text;
    return file.string();
  }
  Result Dialog(const std::string& dialog, const std::vector<std::string>& more) {
    std::vector<std::string> args{"properties", kPrinter, "--document", "--tab", "Layout", "--dialog", dialog};
    args.insert(args.end(), more.begin(), more.end());
    return Host(args);
  }
  std::string Get(const std::string& setting) { return Host({"settings", kPrinter, "get", setting}).out; }
  void Set(const std::string& setting, const std::string& value) {
    const Result r = Host({"settings", kPrinter, "set", setting, value, "save"});
    ASSERT_EQ(r.code, 0) << setting << " " << value << ": " << r.err;
  }
  std::optional<std::string> display_;
  std::filesystem::path dir_;
};

TEST_F(ZvHostLayoutDialogs, TheBookletDialogOpensWithBookletOnAndStoresItsChoices) {
  // Booklet off: the booklet settings button is disabled.
  Result r = Dialog("booklet", {});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("booklet settings button (1016) of the Layout page is disabled"), std::string::npos) << r.err;

  Set("booklet", "1");
  // The word as the sheet's OK alone stores it (the page completes it).
  r = Host({"properties", kPrinter, "--document", "--tab", "Layout", "--actions", Actions("sheet", "ok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::optional<PDMAIN> before = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(before);
  ASSERT_EQ(CountOf(before->Booklet.wFlags), 0);
  ASSERT_NE(ImpositionOf(before->Booklet.wFlags), 1);

  // Headless without actions: the picture, then the dialog and the sheet are
  // cancelled and nothing is saved.
  r = Dialog("booklet", {"--png", dir_.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "dialog-booklet.png")) << r.out;
  EXPECT_EQ(r.out.find("saved as its default"), std::string::npos) << r.out;

  // Cancel in the dialog, OK on the sheet: the booklet word stays.
  r = Dialog("booklet", {"--actions", Actions("cancel", "select 1517 3\nclick 5247\ncancel\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("saved as its default"), std::string::npos) << r.out;
  std::optional<PDMAIN> after = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Booklet.wFlags, before->Booklet.wFlags);

  // Three sheets per set, imposition 1 and OK: both are in the stored word,
  // the booklet itself stays on.
  r = Dialog("booklet", {"--actions", Actions("ok", "select 1517 3\nclick 5247\nprint 1517\nok\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1517 text=3 "), std::string::npos) << r.out;
  after = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(after);
  EXPECT_EQ(CountOf(after->Booklet.wFlags), 3);
  EXPECT_EQ(ImpositionOf(after->Booklet.wFlags), 1);
  EXPECT_EQ(Get("booklet"), "booklet = 1\n");
}

// The gutter dialog in the user's unit: a first gutter typed as 10 mm is
// stored as 0.1969 inches beyond the smallest gutter of 5 mm (the stored
// doubles are inches above that base, 0 being the smallest gutter); in
// inches the typed value is clamped to the largest, one inch (0.8 above
// the 0.2-inch base). Long-edge duplex in portrait leaves only the first
// gutter to set: the second is disabled and saved as 0.
TEST_F(ZvHostLayoutDialogs, TheGutterDialogStoresTheWidthsInItsUnit) {
  struct Case {
    const char* what;
    const char* units;
    const char* duplex;
    const char* actions;
    const char* printed;  // in the output ("" nothing)
    const char* gutter;   // `get gutter` afterwards
  };
  const Case cases[] = {
      {"millimetres, first gutter 10 mm", "2", "1", "type 1876 10\ntype 1509 15\nok\nok\n", "",
       "gutter = 0.1969,0.3937,1\n"},
      {"inches, 10 clamped to one inch", "0", "1", "type 1876 10\nprint 1876\nok\nok\n", "1876 text=1.00 ",
       "gutter = 0.8000,0.0000,1\n"},
      {"long-edge duplex: the second is disabled", "2", "2", "type 1876 10\nprint 1509\nok\nok\n",
       "1509 text=5.0 check=0 enabled=0", "gutter = 0.1969,0.0000,1\n"},
      {"the gutter switch off", "2", "1", "click 1825\nok\nok\n", "", "gutter = 0.0000,0.0000,0\n"},
      {"Cancel keeps the stored gutter", "2", "1", "type 1876 10\ncancel\nok\n", "", "gutter = 0.0000,0.0000,1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set("gutter", "0,0,1");
    Set("units", c.units);
    Set("duplex", c.duplex);
    const Result r = Dialog("gutter", {"--actions", Actions("gutter", c.actions), "--png", dir_.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "dialog-gutter.png")) << r.out;
    EXPECT_NE(r.out.find("saved as its default"), std::string::npos) << r.out;
    if (*c.printed) {
      EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
    }
    EXPECT_EQ(Get("gutter"), c.gutter);
  }
  // A stored width read back by the dialog: the smallest gutter plus the
  // stored inches, so 0.1969 shows as 10 mm and 0.25 as 0.45 inch.
  struct Shown {
    const char* units;
    const char* stored;
    const char* printed;
  };
  const Shown shown[] = {
      {"2", "0.1969,0,1", "1876 text=10.0 "},
      {"0", "0.25,0,1", "1876 text=0.45 "},
      {"2", "0,0.8031,1", "1509 text=25.4 "},
  };
  for (const Shown& c : shown) {
    SCOPED_TRACE(c.stored);
    Set("units", c.units);
    Set("gutter", c.stored);
    const Result r = Dialog("gutter", {"--actions", Actions("shown", "print 1876\nprint 1509\ncancel\ncancel\n")});
    ASSERT_EQ(r.code, 3) << r.err;  // the sheet's Cancel
    EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
  }
  // The booklet disables the gutter button.
  Set("booklet", "1");
  const Result r = Dialog("gutter", {});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("gutter button (1693) of the Layout page is disabled"), std::string::npos) << r.err;
}

// The custom paper-size dialog works on the sheet's own settings: the entry
// OK selects is the DEVMODE's paper (code 541 for the first custom entry)
// and pdMain carries its echo (size, unit, saved-list bit, name, the list
// position and a document size index beyond the model's sizes). Cancel
// after a Save leaves the paper and the echo as they were.
TEST_F(ZvHostLayoutDialogs, TheCustomPaperDialogSelectsItsEntryInTheStoredDevMode) {
  Set("units", "2");
  const std::string before = Get("paper");
  const std::optional<PDMAIN> start = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(start);
  const std::string make = "click 1016\ntype 1061 250\ntype 1509 180\nclick 1341\n";
  Result r = Dialog("custom-paper", {"--actions", Actions("cancel", make + "cancel\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("saved as its default"), std::string::npos) << r.out;
  EXPECT_EQ(Get("paper"), before);
  EXPECT_EQ(Get("custom-sizes"), "custom-sizes = 0\n");
  std::optional<PDMAIN> after = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Paper.wPaperSizeIdx, start->Paper.wPaperSizeIdx);
  EXPECT_EQ(after->CustomPaper.dwWidth, start->CustomPaper.dwWidth);
  EXPECT_EQ(after->CustomPaper.dwUnit, start->CustomPaper.dwUnit);

  // The dialog is the Basic page's command; the Layout page is shown again
  // for the actions after it (its check box 1338, not the Basic page's).
  r = Dialog("custom-paper", {"--actions", Actions("ok", make + "ok\nprint 1338\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1338 text=Pages per Sheet (N-up) "), std::string::npos) << r.out;
  EXPECT_EQ(Get("custom-sizes"), "custom-sizes = 1\n\"Custom_01\" 1800 x 2500 0.1mm *\n");
  EXPECT_EQ(Get("paper"), "paper = 541\n");
  after = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->CustomPaper.dwWidth, 1800u);
  EXPECT_EQ(after->CustomPaper.dwLength, 2500u);
  EXPECT_EQ(after->CustomPaper.dwUnit & 0xFu, 2u);
  EXPECT_NE(after->CustomPaper.dwUnit & (1u << 4), 0u);
  EXPECT_STREQ(after->CustomPaper.szName, "Custom_01");
  // The document size index is that of the first custom entry: the
  // settings interface reads it as paper 541 (above).
  EXPECT_NE(after->Paper.wPaperSizeIdx, start->Paper.wPaperSizeIdx);
}

// Without --dialog, a click action on a button that opens a modal dialog
// hands the following actions to that dialog: the Layout page's gutter
// button (10 mm typed) and the Basic page's custom paper-size button.
TEST_F(ZvHostLayoutDialogs, ActionsGoOnInTheDialogTheirClickOpened) {
  Set("units", "2");
  Result r = Host({"properties", kPrinter, "--document", "--tab", "Layout", "--actions",
                   Actions("gutter", "click 1693\ntype 1876 10\nprint 1876\nok\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1876 text=10 check=0 enabled=1"), std::string::npos) << r.out;
  EXPECT_EQ(Get("gutter"), "gutter = 0.1969,0.0000,1\n");
  r = Host({"properties", kPrinter, "--document", "--tab", "Basic", "--actions",
            Actions("custom", "click 5430\nclick 1016\ntype 1061 250\ntype 1509 180\nclick 1341\nok\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get("custom-sizes"), "custom-sizes = 1\n\"Custom_01\" 1800 x 2500 0.1mm *\n");
  EXPECT_EQ(Get("paper"), "paper = 541\n");
}

}  // namespace
