// Unlocks with the ID-tracking password on a virtual X server, as a person
// does them: `zvhost properties "Morvade PCL XL Printer" --document --tab
// Plug-ins --dialog unlock` shows the password prompt over the security
// page; a click into its field, the password typed with xdotool and a click
// on OK leave the page's controls enabled. On the demo printer's Profile
// page, the application list's lock icon opens the same prompt, and the
// right password makes the list editable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_run.h"
#include "host_x11.h"
#include "platform/strings.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "id_tracking_lock_support.h"

namespace {

using hosttest::Host;
using hostx::CentreOf;
using hostx::ClickAt;
using hostx::FindXWindowHolding;
using hostx::HostOnThread;
using hostx::WaitFor;
using hostx::Xdo;

constexpr char kPrinter[] = "Morvade PCL XL Printer";
constexpr INT kPasswordField = 1061, kDefinitions = 1091;

class ZvHostIdTrackingUnlockOnX : public hostx::PropertiesOnX {};

TEST_F(ZvHostIdTrackingUnlockOnX, ThePasswordTypedIntoThePromptUnlocksThePage) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const hosttest::Result added = Host({"add-module", kPrinter, ZV_TEST_MODULE_DIR "/VQSP84RE.DLL"});
  ASSERT_EQ(added.code, 0) << added.out << added.err;
  ASSERT_TRUE(hosttest::LockSecurityPage(kPrinter, "tr4ck"));
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Plug-ins", "--dialog", "unlock"});

  // The prompt: a window of its own over the security page's dialog.
  HWND prompt = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (command.ended) return true;
    prompt = FindXWindowHolding(kPasswordField);
    return prompt && GetWindow(prompt, GW_OWNER) && IsWindowVisible(prompt);
  }));
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  HWND host = FindXWindowHolding(kDefinitions);
  ASSERT_NE(host, nullptr);
  HWND definitions = zv::ui::FindById(host, kDefinitions);
  ASSERT_NE(definitions, nullptr);
  EXPECT_FALSE(IsWindowEnabled(definitions)) << "locked";

  HWND field = GetDlgItem(prompt, kPasswordField);
  ASSERT_TRUE(ClickAt(CentreOf(field)));
  ASSERT_TRUE(Xdo({"type", "--delay", "1", "tr4ck"}));
  ASSERT_TRUE(WaitFor([&] { return zv::ui::Text(field).size() == 5; })) << "five characters typed";
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(prompt, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended || !IsWindow(prompt); })) << "OK did not end the prompt";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(definitions) != FALSE; })) << "the page stayed locked";
  // Leaving the scope cancels the dialog and the sheet.
}

TEST_F(ZvHostIdTrackingUnlockOnX, TheApplicationListsLockIconAsksForThePassword) {
  constexpr char kDemo[] = "Morvade Demo Printer";
  constexpr INT kApplicationsButton = 5103, kBindings = 1068, kAdd = 106, kLockIcon = 5204;
  ASSERT_EQ(Host({"demo"}).code, 0);
  // The list lock (+16 bit 17) with its icon allowed (bit 20).
  ASSERT_TRUE(hosttest::LockWithIdTrackingPassword(kDemo, "tr4ck", (1u << 17) | (1u << 20), true));
  HostOnThread command({"properties", kDemo, "--document", "--tab", "Profile"});
  HWND page = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (command.ended) return true;
    page = FindXWindowHolding(kApplicationsButton);
    return page && GetWindow(page, GW_OWNER) && IsWindowVisible(page);
  }));
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(page, kApplicationsButton))));
  HWND list = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    list = FindXWindowHolding(kBindings);
    return list && IsWindowVisible(list) && GetDlgItem(list, kLockIcon) && IsWindowVisible(GetDlgItem(list, kLockIcon));
  })) << "the list shows no lock icon";
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(list, kLockIcon))));
  HWND prompt = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    prompt = FindXWindowHolding(kPasswordField);
    return prompt && IsWindowVisible(prompt);
  })) << "the lock icon opened no prompt";
  HWND field = GetDlgItem(prompt, kPasswordField);
  ASSERT_TRUE(ClickAt(CentreOf(field)));
  ASSERT_TRUE(Xdo({"type", "--delay", "1", "tr4ck"}));
  ASSERT_TRUE(WaitFor([&] { return zv::ui::Text(field).size() == 5; })) << "five characters typed";
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(prompt, IDOK))));
  EXPECT_TRUE(WaitFor([&] { return !GetDlgItem(list, kLockIcon) && IsWindowEnabled(GetDlgItem(list, kAdd)); }))
      << "the list stayed locked";
  // Leaving the scope cancels the list, the page and the sheet.
}

}  // namespace
