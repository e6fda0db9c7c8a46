// The security page's unlock on a virtual X server, as a person does it:
// `zvhost properties "Morvade PCL XL Printer" --document --tab Plug-ins
// --dialog unlock` shows the password prompt over the security page; a
// click into its field, the password typed with xdotool and a click on OK
// leave the page's controls enabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_run.h"
#include "host_x11.h"
#include "platform/strings.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "security_unlock_support.h"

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

class ZvHostSecurityUnlockOnX : public hostx::PropertiesOnX {};

TEST_F(ZvHostSecurityUnlockOnX, ThePasswordTypedIntoThePromptUnlocksThePage) {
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

}  // namespace
