// `zvhost properties "Morvade Demo Printer" --document --tab Job` in an X
// window on a virtual X server: the Job page shows, xdotool checks its
// custom job name box and presses OK, and the settings interface then reads
// the custom job name setting from the saved defaults; Cancel saves nothing.
// The page's client button opens the client settings in a window of their
// own, where a code typed with xdotool is kept; the window shows on X the
// picture the snapshots draw of it.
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
constexpr int kCustomName = 23113;  // the custom job name check box

std::string JobName() {
  const Result r = Host({"settings", kPrinter, "get", "job-name"});
  const std::string key = "job-name = ";
  const size_t at = r.out.find(key);
  return r.code == 0 && at != std::string::npos ? r.out.substr(at + key.size(), 1) : "?";
}

class ZvHostJobPageOnX : public PropertiesOnX {};

TEST_F(ZvHostJobPageOnX, CheckingTheCustomJobNameAndOkSaveIt) {
  struct Case {
    const char* name;
    int button;
    const char* after;
  } cases[] = {{"Cancel", IDCANCEL, "1"}, {"OK", IDOK, "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path state = folder_ / c.name;
    std::filesystem::create_directories(state);
    Use(state);
    ASSERT_EQ(Host({"demo"}).code, 0);
    ASSERT_EQ(JobName(), "1") << "the demo printer names jobs by their application";
    const std::filesystem::path pictures = state / "pictures";
    HostOnThread command({"properties", kPrinter, "--document", "--tab", "Job", "--png", pictures.string()});
    std::atomic<bool>& ended = command.ended;
    const Result& result = command.result;

    HWND sheet = nullptr, box = nullptr;
    ASSERT_TRUE(WaitForPageControl(command, pictures / "page-07-Job.png", kCustomName, &sheet, &box,
                                   [](HWND h) { return IsWindowEnabled(h) != FALSE; }))
        << "the sheet never showed the Job page";
    ASSERT_FALSE(ended) << result.out << result.err;
    ASSERT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(ClickAt(CentreOf(box)));
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 300))
        << "the click did not check the box";
    HWND button = GetDlgItem(sheet, c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickAt(CentreOf(button)));
    ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << c.name << " did not end the sheet";
    // Cancel ends the command with 3, OK with 0.
    EXPECT_EQ(result.code, c.button == IDOK ? 0 : 3) << result.out << result.err;
    EXPECT_EQ(JobName(), c.after) << result.out << result.err;
  }
}

// With job accounting by a fixed code the Job page's client button opens
// the client settings in an X window of their own; the code typed there
// with xdotool and OK keep it as the printer's own code.
TEST_F(ZvHostJobPageOnX, TheClientButtonOpensTheClientSettingsAndKeepsTheTypedCode) {
  constexpr int kClientButton = 23154, kCodeEdit = 5128;
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_EQ(Host({"settings", kPrinter, "set", "accounting", "1", "set", "account-code", "-", "save"}, "1357913\n").code,
            0);
  const std::filesystem::path pictures = folder_ / "client-pictures";
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Job", "--png", pictures.string()});
  HWND sheet = nullptr, button = nullptr;
  ASSERT_TRUE(WaitForPageControl(command, pictures / "page-07-Job.png", kClientButton, &sheet, &button,
                                 [](HWND h) { return IsWindowEnabled(h) != FALSE; }))
      << "the Job page never showed its client button";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(ClickAt(CentreOf(button)));
  HWND dlg = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dlg = FindXWindowHolding(kCodeEdit)) != nullptr && IsWindowVisible(dlg); }))
      << "the client settings did not open";
  HWND edit = GetDlgItem(dlg, kCodeEdit);
  ASSERT_TRUE(ClickAt(CentreOf(edit)));
  ASSERT_TRUE(Xdo({"key", "End"}));
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(Xdo({"key", "BackSpace"}));
  ASSERT_TRUE(Xdo({"type", "2468024"}));
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Text(edit) == u"2468024"; }, 3000)) << "the typing did not reach the edit";
  ExpectXWindowShowsItsSnapshot(dlg, "admin", "client-settings-typed-x");
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dlg, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dlg); })) << "OK did not close the client settings";
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(command.result.code, 0) << command.result.out << command.result.err;
  const Result data = Host({"data", kPrinter});
  EXPECT_NE(data.out.find("ZvJobAccountClient "), std::string::npos) << data.out;
}

}  // namespace
