// `zvhost properties "Morvade Demo Printer" --document --tab Finishing` in an
// X window on a virtual X server, with the demo printer's finisher
// installed: the X window shows the page picture the command wrote, an
// xdotool click on the staple picture (5215) and the sheet's OK switch
// stapling on, and the printer's default then holds the same staple and
// output-bin words as the same click given to the sheet headless through
// `--actions` on a printer of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "host_run.h"
#include "host_x11.h"
#include "platform/prsht.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "spooler_defaults.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using namespace hostx;

const char kPrinter[] = "Morvade Demo Printer";
constexpr INT kStaplePicture = 5215;
constexpr INT kStapleCheck = 1010;
constexpr WORD kStapleOn = 1u << 9;  // pdMain +430

class ZvHostFinishingPageOnX : public PropertiesOnX {
 protected:
  // The demo printer in a state folder of its own, with its finisher.
  void DemoPrinterIn(const std::filesystem::path& folder) {
    Use(folder);
    ASSERT_EQ(Host({"demo"}).code, 0);
    const Result r = Host({"settings", kPrinter, "set", "installed-options", "3", "save"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // Paper from a cassette (the Basic page's first source after automatic),
    // which the finisher staples from, chosen headless.
    const std::filesystem::path basic = folder / "cassette.actions";
    std::ofstream(basic) << "select 1923 1\nok\n";
    const Result source = WithoutDisplay({"properties", kPrinter, "--document", "--tab", "Basic", "--actions", basic.string()});
    ASSERT_EQ(source.code, 0) << source.out << source.err;
    ASSERT_EQ(Host({"settings", kPrinter, "get", "staple"}).out.rfind("staple = 0", 0), 0u) << "starts unstapled";
  }
  // A sheet run headless: DISPLAY unset for the command, put back after.
  static Result WithoutDisplay(const std::vector<std::string>& args) {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    const Result r = Host(args);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    return r;
  }
  // The picture the command wrote of the Finishing page.
  static std::optional<std::filesystem::path> PagePicture(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("page-", 0) == 0 && name.size() > 14 && name.substr(name.size() - 14) == "-Finishing.png")
        return e.path();
    }
    return std::nullopt;
  }
};

TEST_F(ZvHostFinishingPageOnX, AClickOnTheStaplePictureStaplesAsTheHeadlessClickDoes) {
  // The same click given headless.
  DemoPrinterIn(folder_ / "headless");
  const std::filesystem::path actions = folder_ / "staple.actions";
  {
    std::ofstream out(actions);
    out << "click " << kStaplePicture << "\nok\n";
    ASSERT_TRUE(out.good());
  }
  const Result headless =
      WithoutDisplay({"properties", kPrinter, "--document", "--tab", "Finishing", "--actions", actions.string()});
  ASSERT_EQ(headless.code, 0) << headless.out << headless.err;
  const std::optional<PDMAIN> expected = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(expected.has_value());
  ASSERT_TRUE(expected->Staple.wStaple & kStapleOn) << "the headless click staples";
  const std::string expectedStaple = Host({"settings", kPrinter, "get", "staple"}).out;
  const std::string expectedBin = Host({"settings", kPrinter, "get", "output-bin"}).out;

  // On the X server.
  DemoPrinterIn(folder_ / "x");
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Finishing", "--png", pictures.string()});
  HWND sheet = nullptr, picture = nullptr;
  std::optional<std::filesystem::path> written;
  ASSERT_TRUE(WaitFor([&] {
    if (command.ended) return true;
    written = PagePicture(pictures);
    if (!written) return false;
    sheet = FindXWindowHolding(kStaplePicture);
    HWND page = sheet ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr;
    picture = page ? zv::ui::FindById(page, kStaplePicture) : nullptr;
    return picture && IsWindowVisible(picture);
  })) << "the sheet never showed the Finishing page";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  HWND page = GetParent(picture);
  HWND check = zv::ui::FindById(page, kStapleCheck);
  ASSERT_NE(check, nullptr);
  ASSERT_TRUE(IsWindowEnabled(check)) << "stapling offered with the finisher installed";
  ASSERT_FALSE(IsDlgButtonChecked(page, kStapleCheck));

  // The X window shows what the command pictured.
  ExpectXWindowShows(sheet, *written, "finishing-page-x");

  ASSERT_TRUE(ClickAt(CentreOf(picture)));
  EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(page, kStapleCheck) == BST_CHECKED; }))
      << "the picture's click did not switch stapling on";
  HWND ok = GetDlgItem(sheet, IDOK);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(ok)));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(command.result.code, 0) << command.result.out << command.result.err;

  const std::optional<PDMAIN> shown = hosttest::SpoolerDefaultMain(kPrinter);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Staple.wStaple, expected->Staple.wStaple);
  EXPECT_EQ(shown->wOutputBin, expected->wOutputBin);
  EXPECT_EQ(shown->dwFlags, expected->dwFlags);
  EXPECT_EQ(Host({"settings", kPrinter, "get", "staple"}).out, expectedStaple);
  EXPECT_EQ(Host({"settings", kPrinter, "get", "output-bin"}).out, expectedBin);
}

}  // namespace
