// The administrator settings in an X window on a virtual X server: the
// Device page's administrator button opens them, xdotool picks the Locks tab
// and checks the duplex lock box, OK and OK save it, and the settings
// interface then reads the duplex lock from the saved setup record. The
// user-login page is switched on and set to a login typed at print time the
// same way, and the Device page's user button opens the user settings,
// where a typed user name is kept; the user-ID list dialog takes an entry
// typed in its edit dialog; the lock settings of the one-page dialog take a
// clicked duplex lock. Each window shows on X the picture the snapshots
// draw of it (kept in the admin snapshots).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host_run.h"
#include "host_x11.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tab.h"
#include "platform/prsht.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using namespace hostx;

const char kPrinter[] = "Morvade Demo Printer";
constexpr int kAdminButton = 1417, kTabs = 1015, kDuplexLock = 5131;

class ZvHostAdminOnX : public PropertiesOnX {
 protected:
  // The Device page of the command, its button of this id clicked, and the
  // X window that then shows the control `inDialog`.
  HWND OpenFromDevicePage(HostOnThread& command, const std::filesystem::path& pictures, int button, int inDialog,
                          HWND* pSheet) {
    HWND control = nullptr;
    if (!WaitForPageControl(command, pictures / "page-01-Device.png", button, pSheet, &control,
                            [](HWND h) { return IsWindowEnabled(h) != FALSE; }) ||
        command.ended) {
      ADD_FAILURE() << "the Device page never showed its button " << button << ": " << command.result.out
                    << command.result.err;
      return nullptr;
    }
    if (!ClickAt(CentreOf(control))) return nullptr;
    HWND dlg = nullptr;
    if (!WaitFor([&] { return (dlg = FindXWindowHolding(inDialog)) != nullptr && dlg != *pSheet && IsWindowVisible(dlg); })) {
      ADD_FAILURE() << "the button " << button << " opened no window with the control " << inDialog;
      return nullptr;
    }
    return dlg;
  }
  // A click on the tab of this index of the administrator settings.
  static bool ClickTab(HWND dlg, int index) {
    HWND tabs = zv::ui::FindById(dlg, kTabs);
    RECT item{};
    if (!tabs || !SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
      return false;
    const RECT client = zv::ui::ClientRect(tabs);
    return ClickAt(POINT{client.left + (item.left + item.right) / 2, client.top + (item.top + item.bottom) / 2});
  }
  // OK of the dialog, then of the sheet; the command's answer.
  static void CloseBothWithOk(HostOnThread& command, HWND dlg, HWND sheet) {
    ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dlg, IDOK))));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dlg); })) << "OK did not close the dialog";
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(sheet) != FALSE; })) << "the sheet did not come back";
    ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDOK))));
    ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "OK did not end the sheet";
    EXPECT_EQ(command.result.code, 0) << command.result.out << command.result.err;
  }
};

TEST_F(ZvHostAdminOnX, TheDuplexLockBoxOfTheLocksPageIsSaved) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--tab", "Device", "--png", pictures.string()});
  HWND sheet = nullptr, button = nullptr;
  ASSERT_TRUE(WaitForPageControl(command, pictures / "page-01-Device.png", kAdminButton, &sheet, &button,
                                 [](HWND h) { return IsWindowEnabled(h) != FALSE; }))
      << "the Device page never showed its administrator button";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_TRUE(ClickAt(CentreOf(button)));
  HWND dlg = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dlg = FindXWindowHolding(kTabs)) != nullptr && IsWindowVisible(dlg); }))
      << "the administrator settings did not open";
  HWND tabs = zv::ui::FindById(dlg, kTabs);
  ASSERT_NE(tabs, nullptr);
  RECT item{};
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)));
  const RECT client = zv::ui::ClientRect(tabs);
  ASSERT_TRUE(ClickAt(POINT{client.left + (item.left + item.right) / 2, client.top + (item.top + item.bottom) / 2}));
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = zv::ui::FindById(dlg, kDuplexLock)) != nullptr && IsWindowVisible(box); }))
      << "the Locks tab did not show its page";
  ASSERT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ASSERT_TRUE(ClickAt(CentreOf(box)));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000))
      << "the click did not check the box";
  ExpectXWindowShowsItsSnapshot(dlg, "admin", "admin-locks-duplex-x");
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dlg, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dlg); })) << "OK did not close the administrator settings";
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "OK did not end the sheet";
  EXPECT_EQ(command.result.code, 0) << command.result.out << command.result.err;
  EXPECT_EQ(Host({"settings", kPrinter, "get", "gui-lock"}).out, "gui-lock = 8\n");
}

TEST_F(ZvHostAdminOnX, TheUserLoginPageSwitchedOnAsksAtPrintTime) {
  constexpr int kLoginCheck = 1900, kAtPrint = 1518, kLoginPage = 2;
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_EQ(Host({"settings", kPrinter, "get", "user-login"}).out, "user-login = 0\n");
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--tab", "Device", "--png", pictures.string()});
  HWND sheet = nullptr;
  HWND dlg = OpenFromDevicePage(command, pictures, kAdminButton, kTabs, &sheet);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(ClickTab(dlg, kLoginPage));
  HWND check = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (check = zv::ui::FindById(dlg, kLoginCheck)) != nullptr && IsWindowVisible(check); }))
      << "the user-login tab did not show its page";
  ASSERT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  HWND atPrint = zv::ui::FindById(dlg, kAtPrint);
  ASSERT_NE(atPrint, nullptr);
  EXPECT_FALSE(IsWindowEnabled(atPrint)) << "the login modes are offered while the login is off";
  ASSERT_TRUE(ClickAt(CentreOf(check)));
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(atPrint) != FALSE; }, 3000)) << "the login did not switch on";
  ASSERT_TRUE(ClickAt(CentreOf(atPrint)));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(atPrint, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000))
      << "the click did not choose the login at print time";
  ExpectXWindowShowsItsSnapshot(dlg, "admin", "admin-user-login-at-print-x");
  CloseBothWithOk(command, dlg, sheet);
  EXPECT_EQ(Host({"settings", kPrinter, "get", "user-login"}).out, "user-login = 2\n");
}

TEST_F(ZvHostAdminOnX, TheUserSettingsKeepAUserNameTypedOnX) {
  constexpr int kUserButton = 1339, kNameEdit = 1164;
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--tab", "Device", "--png", pictures.string()});
  HWND sheet = nullptr;
  HWND dlg = OpenFromDevicePage(command, pictures, kUserButton, kNameEdit, &sheet);
  ASSERT_NE(dlg, nullptr);
  HWND edit = GetDlgItem(dlg, kNameEdit);
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(edit)));
  ASSERT_TRUE(Xdo({"key", "End"}));
  ASSERT_TRUE(Xdo({"key", "--repeat", "64", "BackSpace"}));
  ASSERT_TRUE(Xdo({"type", "Alice"}));
  EXPECT_TRUE(WaitFor([&] { return zv::ui::Text(edit) == u"Alice"; }, 3000)) << "the typing did not reach the edit";
  ExpectXWindowShowsItsSnapshot(dlg, "admin", "user-settings-typed-x");
  CloseBothWithOk(command, dlg, sheet);
  EXPECT_EQ(Host({"settings", kPrinter, "get", "user-name"}).out, "user-name = \"Alice\"\n");
}

// The user-ID list dialog over the Device page: Add opens the edit dialog,
// where an ID, its password and a Windows user name typed with xdotool and
// OK add a row; the list dialog's OK stores the list.
TEST_F(ZvHostAdminOnX, TheUserIDListTakesAnEntryTypedInItsEditDialog) {
  constexpr int kList = 1910, kAdd = 1914, kIdEdit = 1508, kPasswordEdit = 1061, kUserEdit = 1509;
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--tab", "Device", "--dialog", "user-id-list", "--png", pictures.string()});
  HWND dlg = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (command.ended) return true;
    dlg = FindXWindowHolding(kList);
    return dlg && GetWindow(dlg, GW_OWNER) && IsWindowVisible(dlg);
  }) && !command.ended)
      << "the user-ID list did not open: " << command.result.out << command.result.err;
  HWND list = GetDlgItem(dlg, kList);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dlg, kAdd))));
  HWND edit = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (edit = FindXWindowHolding(kUserEdit)) != nullptr && IsWindowVisible(edit); }))
      << "Add did not open the edit dialog";
  const struct {
    int id;
    const char* text;
  } fields[] = {{kIdEdit, "5555"}, {kPasswordEdit, "pw"}, {kUserEdit, "carl"}};
  for (const auto& f : fields) {
    HWND field = GetDlgItem(edit, f.id);
    ASSERT_NE(field, nullptr) << f.id;
    // The Windows user name follows the typed ID until it is typed itself.
    ASSERT_TRUE(ClickAt(CentreOf(field)));
    ASSERT_TRUE(Xdo({"key", "End"}));
    ASSERT_TRUE(Xdo({"key", "--repeat", "16", "BackSpace"}));
    ASSERT_TRUE(Xdo({"type", f.text}));
    EXPECT_TRUE(WaitFor([&] { return zv::ui::Text(field).size() == std::strlen(f.text); }, 3000))
        << "the typing did not reach " << f.id;
  }
  ExpectXWindowShowsItsSnapshot(edit, "admin", "user-id-edit-typed-x");
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(edit, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(edit); })) << "OK did not close the edit dialog";
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; })) << "no row was added";
  ExpectXWindowShowsItsSnapshot(dlg, "admin", "user-id-list-added-x");
  HWND sheet = GetWindow(dlg, GW_OWNER);
  while (sheet && !PropSheet_GetTabControl(sheet)) sheet = GetParent(sheet) ? GetParent(sheet) : GetWindow(sheet, GW_OWNER);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(dlg, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dlg); })) << "OK did not close the user-ID list";
  // The list is stored by the dialog's OK; the sheet is then cancelled.
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(sheet) != FALSE; })) << "the sheet did not come back";
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDCANCEL))));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "Cancel did not end the sheet";
  EXPECT_EQ(command.result.code, 3) << command.result.out << command.result.err;
  const std::string data = Host({"data", kPrinter}).out;
  const size_t at = data.find("JtManageUserIDListCount");
  ASSERT_NE(at, std::string::npos) << data;
  EXPECT_NE(data.substr(at, data.find('\n', at) - at).find("1 (0x00000001)"), std::string::npos) << data;
}

// The one-page administrator dialog over the Device page: its lock-settings
// button opens the lock settings, where the duplex lock is clicked; OK of
// the three windows saves the lock, which the settings interface reads.
TEST_F(ZvHostAdminOnX, TheLockSettingsOfTheOnePageDialogSaveAClickedDuplexLock) {
  constexpr int kLockSettingsButton = 5137, kPasswordCheck = 5136;
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_EQ(Host({"settings", kPrinter, "get", "gui-lock"}).out, "gui-lock = 0\n");
  const std::filesystem::path pictures = folder_ / "pictures";
  HostOnThread command({"properties", kPrinter, "--tab", "Device", "--dialog", "admin-single", "--png", pictures.string()});
  HWND single = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (command.ended) return true;
    single = FindXWindowHolding(kLockSettingsButton);
    return single && GetWindow(single, GW_OWNER) && IsWindowVisible(single);
  }) && !command.ended)
      << "the one-page administrator dialog did not open: " << command.result.out << command.result.err;
  HWND lockButton = GetDlgItem(single, kLockSettingsButton);
  ASSERT_NE(lockButton, nullptr);
  ASSERT_TRUE(IsWindowVisible(lockButton) && IsWindowEnabled(lockButton));
  ExpectXWindowShowsItsSnapshot(single, "admin", "admin-single-x");
  ASSERT_TRUE(ClickAt(CentreOf(lockButton)));
  HWND locks = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (locks = FindXWindowHolding(kPasswordCheck)) != nullptr && IsWindowVisible(locks); }))
      << "the button opened no lock settings";
  HWND box = GetDlgItem(locks, kDuplexLock);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(IsWindowVisible(box));
  ASSERT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(locks, kPasswordCheck))) << "a password offered while nothing is locked";
  ASSERT_TRUE(ClickAt(CentreOf(box)));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000))
      << "the click did not check the duplex lock";
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(locks, kPasswordCheck)) != FALSE; }, 3000))
      << "a lock set offers no password";
  ExpectXWindowShowsItsSnapshot(locks, "admin", "lock-settings-duplex-x");
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(locks, IDOK))));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(locks); })) << "OK did not close the lock settings";
  HWND sheet = GetWindow(single, GW_OWNER);
  while (sheet && !PropSheet_GetTabControl(sheet)) sheet = GetParent(sheet) ? GetParent(sheet) : GetWindow(sheet, GW_OWNER);
  ASSERT_NE(sheet, nullptr);
  CloseBothWithOk(command, single, sheet);
  EXPECT_EQ(Host({"settings", kPrinter, "get", "gui-lock"}).out, "gui-lock = 8\n");
}

}  // namespace
