// `zvhost properties "Morvade PCL XL Printer" --document --tab Security` in
// an X window on a virtual X server, as a person uses it: the security page
// opens in the plug-in dialog over the Plug-ins page; an xdotool click
// opens the definition list, a second picks "Sample", and the OKs of the
// dialog and of the sheet make it the printer's choice, which `zvhost
// security --list` then shows.
#include <gtest/gtest.h>

#include <string>

#include "host_run.h"
#include "host_x11.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_listbox.h"

namespace {

using hosttest::Host;
using hostx::CentreOf;
using hostx::ClickAt;
using hostx::FindXWindowHolding;
using hostx::HostOnThread;
using hostx::WaitFor;

constexpr char kPrinter[] = "Morvade PCL XL Printer";
constexpr INT kDefinitions = 1091;

class ZvHostSecurityPageOnX : public hostx::PropertiesOnX {};

TEST_F(ZvHostSecurityPageOnX, ADefinitionClickedAndOkIsThePrintersChoice) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const hosttest::Result added = Host({"add-module", kPrinter, ZV_TEST_MODULE_DIR "/VQSP84RE.DLL"});
  ASSERT_EQ(added.code, 0) << added.out << added.err;
  HostOnThread command({"properties", kPrinter, "--document", "--tab", "Security"});

  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (command.ended) return true;
    dialog = FindXWindowHolding(kDefinitions);
    return dialog && GetWindow(dialog, GW_OWNER) && IsWindowVisible(dialog);
  })) << "the security page never showed";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  HWND list = zv::ui::FindById(dialog, kDefinitions);
  ASSERT_NE(list, nullptr);
  int sample = -1;
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR text[260] = {};
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    if (std::u16string(text) == u"Sample") sample = static_cast<int>(i);
  }
  ASSERT_GT(sample, 0);
  ASSERT_TRUE(ClickAt(CentreOf(list)));
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != 0; })) << "the list never opened";
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(list, &info));
  const LONG itemHeight = static_cast<LONG>(SendMessageW(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(itemHeight, 0);
  const LONG top = static_cast<LONG>(SendMessageW(info.hwndList, LB_GETTOPINDEX, 0, 0));
  const RECT drop = zv::ui::WindowRect(info.hwndList);
  ASSERT_TRUE(ClickAt(POINT{(drop.left + drop.right) / 2, drop.top + (sample - top) * itemHeight + itemHeight / 2 + 1}));
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, CB_GETCURSEL, 0, 0) == sample; }))
      << "chosen: " << SendMessageW(list, CB_GETCURSEL, 0, 0);

  // The plug-in dialog's OK, then the sheet's (the window the dialog is
  // over).
  HWND sheet = GetAncestor(GetWindow(dialog, GW_OWNER), GA_ROOT);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(GetDlgItem(sheet, IDOK), nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dialog, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended || !IsWindow(dialog); })) << "OK did not close the dialog";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(command.result.code, 0) << command.result.out << command.result.err;
  const hosttest::Result listed = Host({"security", kPrinter, "--list"});
  EXPECT_NE(listed.out.find("chosen watermark 2 \"Sample\" pages all cover 0\n"), std::string::npos) << listed.out;
}

}  // namespace
