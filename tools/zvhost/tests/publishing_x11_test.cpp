// `zvhost properties "Morvade Demo Printer" --document --tab Publishing` in
// an X window on a virtual X server: xdotool clicks the cover picture, the
// page's cover check box then shows covers on (as the test driver finds
// after the same click), and OK stores covers, which the settings interface
// then reads; Cancel stores nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "host_run.h"
#include "host_x11.h"
#include "platform/prsht.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using namespace hostx;

const char kPrinter[] = "Morvade Demo Printer";
constexpr int kCoverCheck = 1255;   // covers on
constexpr int kCoverButton = 5291;  // the cover picture

std::string Covers() {
  const Result r = Host({"settings", kPrinter, "get", "covers"});
  const std::string key = "covers = ";
  const size_t at = r.out.find(key);
  return r.code == 0 && at != std::string::npos ? r.out.substr(at + key.size(), 1) : "?";
}

class ZvHostPublishingPageOnX : public PropertiesOnX {};

TEST_F(ZvHostPublishingPageOnX, ClickingTheCoverPictureTurnsCoversOn) {
  struct Case {
    const char* name;
    int button;
    const char* after;
  } cases[] = {{"Cancel", IDCANCEL, "0"}, {"OK", IDOK, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path state = folder_ / c.name;
    std::filesystem::create_directories(state);
    Use(state);
    ASSERT_EQ(Host({"demo"}).code, 0);
    ASSERT_EQ(Covers(), "0") << "the demo printer prints no covers";
    const std::filesystem::path pictures = state / "pictures";
    HostOnThread command({"properties", kPrinter, "--document", "--tab", "Publishing", "--png", pictures.string()});
    std::atomic<bool>& ended = command.ended;
    const Result& result = command.result;

    HWND sheet = nullptr, picture = nullptr;
    ASSERT_TRUE(WaitForPageControl(command, pictures / "page-06-Publishing.png", kCoverButton, &sheet, &picture,
                                   [](HWND h) { return IsWindowEnabled(h) != FALSE; }))
        << "the sheet never showed the Publishing page";
    ASSERT_FALSE(ended) << result.out << result.err;
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    HWND box = page ? zv::ui::FindById(page, kCoverCheck) : nullptr;
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(ClickAt(CentreOf(picture)));
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 300))
        << "the click on the picture did not turn covers on";
    HWND button = GetDlgItem(sheet, c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickAt(CentreOf(button)));
    ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << c.name << " did not end the sheet";
    EXPECT_EQ(result.code, c.button == IDOK ? 0 : 3) << result.out << result.err;
    EXPECT_EQ(Covers(), c.after) << result.out << result.err;
  }
}

}  // namespace
