// The document settings as an application's print dialog opens them
// (`zvhost properties --application`): the pages offer their Default
// buttons, which a user-default sheet hides; the Default button asks (OK or Cancel) before
// it restores; OK returns the settings and leaves the printer's default as it
// was; the sheet keeps its Apply button in the row of OK and Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "headless_state_folder.h"
#include "host_run.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr const char* kPrinter = "Morvade Demo Printer";

class ZvHostApplicationSheet : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    const Result demo = Host({"demo"});
    ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
  }
  void TearDown() override {
    zv::msgbox::Clear();
    HeadlessStateFolder::TearDown();
  }
  Result Sheet(const std::string& flag, const std::string& actions) {
    const std::filesystem::path file = folder_ / "actions.txt";
    std::ofstream(file) << actions;
    return Host({"properties", kPrinter, flag, "--tab", "Imaging", "--actions", file.string()});
  }
};

TEST_F(ZvHostApplicationSheet, TheImagingDefaultButtonAsksAndRestoresTheModelsDefault) {
  // Black Text ticked, then Default: the answer decides.
  const std::string actions = "check 1523 1\nprint 5123\nclick 5123\nprint 1523\nprint 5123\nok\n";
  const struct {
    int answer;
    bool restored;
  } cases[] = {{IDOK, true}, {IDCANCEL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({c.answer});
    const Result r = Sheet("--application", actions);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::PendingAnswers(), 0u);
    // Default offered once a setting differs from the model's default.
    const size_t first = r.out.find("5123 text=Default check=0 enabled=1\n");
    ASSERT_NE(first, std::string::npos) << r.out;
    const std::string after = r.out.substr(first + 1);
    if (c.restored) {
      EXPECT_NE(after.find("1523 text=Black &Text check=0"), std::string::npos) << r.out;
      EXPECT_NE(after.find("5123 text=Default check=0 enabled=0"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(after.find("1523 text=Black &Text check=1"), std::string::npos) << r.out;
    }
    EXPECT_NE(r.out.find("the printer's default is unchanged"), std::string::npos) << r.out;
  }
  // Neither OK changed the printer's default.
  EXPECT_EQ(Host({"settings", kPrinter, "get", "text-as-black"}).out, "text-as-black = 0\n");
}

TEST_F(ZvHostApplicationSheet, AUserDefaultSheetOffersNoDefaultButton) {
  // The printers folder's sheet hides the button: a click on it does
  // nothing, no question is asked and the setting stays.
  zv::msgbox::Clear();
  const Result r = Sheet("--document", "check 1523 1\nclick 5123\nprint 1523\ncancel\n");
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  EXPECT_NE(r.out.find("1523 text=Black &Text check=1"), std::string::npos) << r.out;
}

}  // namespace
