// The administrator dialog's options page over a real printer: the Quick
// Print group from "ZvTabOptions", the PDL rule of the application name,
// the profile options without the profile module, and the administrator
// password switch.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "admin/tests/admin_test_support.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/commctrl_tab.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

class AdminOptionsTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    SetBit(206, 23, false);
    SetBit(202, 0, false);
    SetBit(190, 12, false);
    setup_ = pd_->GetPrinterSetup();
  }
  void Run(const std::function<void(HWND frame, HWND page)>& step, bool ok = false) {
    CAdminDlg2 dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      step(h, dlg.GetPage(0));
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    dlg.DoModal(nullptr, &main_, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
  }
  static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
  PRINTER_SETUP* setup_ = nullptr;
  PDMAIN main_{};
};

TEST_F(AdminOptionsTest, TheQuickPrintGroupFollowsZvTabOptions) {
  const DWORD two = 2;
  ASSERT_TRUE(pd_->SetPrinterRegData("ZvTabOptions", REG_DWORD, &two, 4));
  bool tab = false, only = false, first = false, firstEnabled = true, associateShown = true;
  Run([&](HWND h, HWND page) {
    tab = Checked(page, 5107), only = Checked(page, 5109), first = Checked(page, 5108);
    firstEnabled = Enabled(page, 5108);
    associateShown = IsWindowVisible(GetDlgItem(page, 1013)) != FALSE;
    Snapshot(h, "admin-options-page");
  });
  EXPECT_TRUE(tab);
  EXPECT_TRUE(only);
  EXPECT_TRUE(first);
  EXPECT_FALSE(firstEnabled);
  EXPECT_FALSE(associateShown);  // no profile module
  pd_->DeletePrinterRegData("ZvTabOptions");
}

TEST_F(AdminOptionsTest, PdlClass7SendsNoApplicationName) {
  setup_->sAdminFlags.dwFlags |= 1u << 21;
  setup_->bPdlId = 7;
  bool checked = true, enabled = true;
  Run([&](HWND, HWND page) { checked = Checked(page, 1515), enabled = Enabled(page, 1515); });
  EXPECT_FALSE(checked);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(setup_->sAdminFlags.dwFlags & (1u << 21), 0u);
  setup_->bPdlId = 0;
}

TEST_F(AdminOptionsTest, RemovingTheAdministratorPassword) {
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    BYTE stored[32] = {};
    ASSERT_TRUE(WriteStoredPassword(stored, 32, "admin1"));
    ASSERT_TRUE(pd_->SetPrinterRegData("Password", REG_SZ, stored, 32));
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({answer});
    bool before = false, after = true;
    Run([&](HWND, HWND page) {
      before = Checked(page, 1010);
      zv::ui::Click(GetDlgItem(page, 1010));
      after = Checked(page, 1010);
    });
    EXPECT_TRUE(before);
    EXPECT_EQ(after, answer == IDCANCEL);
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(992));
    CAdminDlg2 probe;
    probe.Init(nullptr, nullptr, &collection_);
    EXPECT_EQ(probe.HasAdminPassword(), answer == IDCANCEL);
  }
}

// Leaving the options page checks the stored e-mail address.
TEST_F(AdminOptionsTest, LeavingThePageChecksTheEmailAddress) {
  SetBit(214, 18, true);
  setup_->bJobEmail = 1;
  setup_->bJobEmailOption = 1;  // the stored-address mode
  setup_->bJobEmailPrompt = 0;
  struct Case {
    const char16_t* address;
    UINT message;
  };
  for (const Case& c : {Case{u"", 8595}, Case{u"bob smith@example.org", 8600}, Case{u"bob@example.org", 0}}) {
    zv::msgbox::Clear();
    CAdminDlg2 dlg;
    int tabAfter = -1;
    ModalScript script;
    script.Then([&](HWND h) {
      SetDlgItemTextW(dlg.GetPage(0), 5262, c.address);
      RECT rc{};
      SendMessageW(dlg.GetTab(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
      zv::ui::Click(dlg.GetTab(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
      tabAfter = static_cast<int>(SendMessageW(dlg.GetTab(), TCM_GETCURSEL, 0, 0));
      if (c.message == 8600) Snapshot(h, "admin-options-email");
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    dlg.DoModal(nullptr, &main_, &collection_);
    EXPECT_EQ(tabAfter, c.message ? 0 : 1);
    ASSERT_EQ(zv::msgbox::Shown().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(c.message));
    }
  }
  setup_->bJobEmail = 0;
}

}  // namespace
