// `zvhost properties`: the demo printer's sheets without a display (no module
// offers pages yet), the names of the page pictures, and the command's errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host_run.h"
#include "own_state_folder.h"
#include "properties_command.h"

using hosttest::Host;
using hosttest::Result;

namespace {

class ZvHostProperties : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    if (const char* d = std::getenv("DISPLAY")) display_ = d;
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    if (display_) setenv("DISPLAY", display_->c_str(), 1);
    OwnStateFolder::TearDown();
  }
  std::optional<std::string> display_;
};

TEST_F(ZvHostProperties, BothSheetsOfTheDemoPrinterAndTheErrors) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"properties", "Morvade Demo Printer"},
        std::vector<std::string>{"properties", "Morvade Demo Printer", "--document"}}) {
    const Result r = Host(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("the printer's modules offer no page for this sheet"), std::string::npos) << r.out;
  }
  EXPECT_EQ(Host({"properties"}).code, 2);
  EXPECT_EQ(Host({"properties", "Morvade Demo Printer", "--bogus"}).code, 2);
  EXPECT_EQ(Host({"properties", "Morvade Demo Printer", "--tab"}).code, 2);
  const Result unknown = Host({"properties", "No Such Printer", "--document"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("No Such Printer"), std::string::npos) << unknown.err;
  EXPECT_NE(Host({"--help"}).out.find("properties <printer> [--document] [--png <dir>] [--tab <name>]"),
            std::string::npos);
}

TEST(ZvHostPropertiesNames, PagePicturesKeepLettersDigitsDashAndUnderscore) {
  EXPECT_EQ(zvhost::PagePictureName(2, u"Quick Print"), "page-02-Quick_Print.png");
  EXPECT_EQ(zvhost::PagePictureName(1, u"Basic"), "page-01-Basic.png");
  EXPECT_EQ(zvhost::PagePictureName(12, u"a-b_c/d.e\u00e9"), "page-12-a-b_c_d_e_.png");
}

}  // namespace
