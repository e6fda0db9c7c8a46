// `zvhost properties PRINTER --document --tab Publishing --dialog index-tab`
// (and tab-text, custom-tab-media): the Publishing page's index-tab dialogs
// open over the page as the page opens them, with tab printing turned on
// first, and write their pictures. A tab added in the index-tab settings
// dialog, then OK on it and on the sheet, is the printer's. The demo model has no index-tab printing: the routes
// are refused there and the tests use the demo model with index-tab
// dividers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_state_folder.h"
#include "host_run.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade Demo Printer";

class ZvHostPublishingDialogs : public zvtest::HeadlessStateFolder {
 protected:
  std::string Actions(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder_ / (name + ".txt");
    std::ofstream(file) << text;
    return file.string();
  }
  // The demo printer on the demo model with index-tab dividers.
  void DemoWithIndexTabs() {
    std::ifstream in(ZV_SOURCE_DIR "/framework/tests/data/models/ZV-C4535.xml", std::ios::binary);
    std::string model((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string anchor = "<Booklet>Yes</Booklet>";
    const size_t at = model.find(anchor);
    ASSERT_NE(at, std::string::npos);
    model.insert(at + anchor.size(), "\n    <Index_tab_dividers>Yes</Index_tab_dividers>");
    const std::filesystem::path file = folder_ / "ZV-C4535.xml";
    std::ofstream(file, std::ios::binary) << model;
    const Result r = Host({"demo", "--model", file.string()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }
  std::string IndexTabs() {
    const Result r = Host({"settings", kPrinter, "get", "index-tabs"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    return r.out;
  }
};

TEST_F(ZvHostPublishingDialogs, TheDemoModelHasNoIndexTabsAndTheRoutesNeedThePublishingPage) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  for (const char* dialog : {"index-tab", "tab-text", "custom-tab-media"}) {
    Result r = Host({"properties", kPrinter, "--document", "--tab", "Publishing", "--dialog", dialog});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(std::string("--dialog ") + dialog + " refused: the printer's model has no index-tab printing"),
              std::string::npos)
        << r.err;
    r = Host({"properties", kPrinter, "--document", "--tab", "Layout", "--dialog", dialog});
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("--document --tab Publishing"), std::string::npos) << r.err;
    r = Host({"properties", kPrinter, "--tab", "Publishing", "--dialog", dialog});
    EXPECT_EQ(r.code, 2) << r.out << r.err;
  }
}

// Each dialog opens and is pictured; Cancel in it and on the sheet keeps the
// printer's tabs as they were.
TEST_F(ZvHostPublishingDialogs, EachDialogOpensOverThePublishingPage) {
  DemoWithIndexTabs();
  const std::string before = IndexTabs();
  const std::filesystem::path png = folder_ / "png";
  for (const std::string dialog : {"index-tab", "tab-text", "custom-tab-media"}) {
    const Result r = Host({"properties", kPrinter, "--document", "--tab", "Publishing", "--dialog", dialog, "--png",
                           png.string(), "--actions", Actions(dialog, "cancel\ncancel\n")});
    EXPECT_EQ(r.code, 3) << dialog << "\n" << r.out << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(png / ("dialog-" + dialog + ".png"))) << dialog << "\n" << r.out;
  }
  EXPECT_EQ(IndexTabs(), before);
}

// A text tab on page 5 with the text "Intro", OK in the dialog and on the
// sheet: the printer's tab list holds it, and the dialog opened again shows
// it as its first row.
TEST_F(ZvHostPublishingDialogs, ATabAddedInTheIndexTabDialogIsThePrintersAfterOk) {
  DemoWithIndexTabs();
  Result r = Host({"properties", kPrinter, "--document", "--tab", "Publishing", "--dialog", "index-tab", "--actions",
                   Actions("add", "click 61113\ntype 61104 5\ntype 61126 Intro\nok\nok\n")});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"properties", kPrinter, "--document", "--tab", "Publishing", "--dialog", "index-tab", "--actions",
            Actions("again", "print 61104\nprint 61126\ncancel\ncancel\n")});
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("61104 text=5 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("61126 text=Intro "), std::string::npos) << r.out;
}

}  // namespace
