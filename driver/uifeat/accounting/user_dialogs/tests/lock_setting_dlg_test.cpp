// The lock settings dialog over a real printer: the locks shown and dropped
// by model, the password gate on the last lock, the LeanPrint/Security
// exclusion, the carried lock-word bit, and what OK and Cancel leave.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/registry.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/lock_setting_dlg.h"
#include "uifeat/tab_rules.h"
#include "vtable_slots.h"

namespace {

using zvtest::ModalScript;

// Masks for sAdminFlags. The same lock sits at a different bit in sAdminFlags3, so the two sets
// can't be swapped: duplex is bit 14 (0x4000) here but bit 2 (0x4) in the kWord set.
constexpr DWORD kFlagColor = 1u << 7, kFlagLean = 1u << 19, kFlagDuplex = 1u << 14, kFlagProfile = 1u << 17,
                kFlagSecurity = 1u << 18;
// Masks for sAdminFlags3. kWordCarried has no partner among the kFlag masks.
constexpr DWORD kWordColor = 1u << 0, kWordDuplex = 1u << 2, kWordProfile = 1u << 4, kWordCarried = 1u << 7;

class LockSettingDlgTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    SetBit(190, 0, true);   // colour
    SetBit(190, 8, true);   // duplex unit
    SetBit(198, 22, false);
    setup_ = pd_->GetPrinterSetup();
    // 0xFC080 covers bit 7 and bits 14 to 19, so each kFlag mask above starts clear and a test
    // sets just the locks it needs.
    setup_->sAdminFlags.dwFlags &= ~0xFC080u;
    setup_->sAdminFlags3.dwFlags &= ~0xFFu;
    setup_->bPdlId = 0;
  }
  // A failed ASSERT here returns from this helper only; the calling test still runs on, without
  // its password.
  void StorePassword(const char* text) {
    BYTE stored[32] = {};
    ASSERT_TRUE(WriteStoredPassword(stored, 32, text));
    ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_SZ, stored, sizeof stored));
  }
  bool Stored() { return tabrules::HasStoredPassword(pd_, "IDTPassword"); }
  // Steps are queued before DoModal because it doesn't return until the dialog ends. The first
  // step drives the lock dialog; those in nested serve dialogs opened by a click inside it, so
  // that click returns only after the nested one has closed.
  INT_PTR Run(const std::function<void(HWND)>& step, bool ok, std::vector<ModalScript::Step> nested = {}) {
    LockSettingDlg dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      step(h);
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    for (auto& s : nested) script.Then(s);
    const INT_PTR rc = dlg.DoModal(nullptr, nullptr, &collection_);
    // A step left over means that an expected dialog never opened, for example a password prompt
    // that was skipped.
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  static bool Checked(HWND h, int id) { return IsDlgButtonChecked(h, id) == BST_CHECKED; }
  PRINTER_SETUP* setup_ = nullptr;
};

TEST(LockSettingDlgSlots, DestructorAndLoadResString) {
  EXPECT_EQ((ZV_SLOT_OF(LockSettingDlg, LoadResString)).entry, 2u);
}

TEST_F(LockSettingDlgTest, OpeningWithoutLocksRemovesThePassword) {
  StorePassword("1234");
  // Both start as the opposite of the expected result, so a step that never runs can't pass.
  bool checked = true, enabled = true;
  Run([&](HWND h) {
    checked = Checked(h, 5136);
    enabled = IsWindowEnabled(GetDlgItem(h, 5136)) != FALSE;
  }, false);
  EXPECT_FALSE(checked);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(Stored());
}

TEST_F(LockSettingDlgTest, OkWritesBothBitsAndCarriesBitSeven) {
  // The profile lock is set in sAdminFlags alone. Its bit in the other word must come from OK,
  // although the row is hidden and never clicked.
  setup_->sAdminFlags.dwFlags |= kFlagProfile;
  setup_->sAdminFlags3.dwFlags |= kWordCarried;
  bool profileShown = true;
  const INT_PTR rc = Run([&](HWND h) {
    profileShown = IsWindowVisible(GetDlgItem(h, 5133)) != FALSE;
    zv::ui::Click(GetDlgItem(h, 5131));
    zv::ui::Click(GetDlgItem(h, 5129));
    admintest::Snapshot(h, "lock-settings");
  }, true);
  EXPECT_EQ(rc, 1);
  EXPECT_FALSE(profileShown) << "the profile row never shows";
  const DWORD f = setup_->sAdminFlags.dwFlags, w = setup_->sAdminFlags3.dwFlags;
  EXPECT_EQ(f & (kFlagDuplex | kFlagColor | kFlagProfile), kFlagDuplex | kFlagColor | kFlagProfile);
  // Expected bits are 0x4 | 0x1 | 0x10 | 0x80 = 0x95; only 0x80 was there before the dialog ran.
  EXPECT_EQ(w & (kWordDuplex | kWordColor | kWordProfile | kWordCarried),
            kWordDuplex | kWordColor | kWordProfile | kWordCarried);
}

TEST_F(LockSettingDlgTest, TheLastLockGoesOnlyWithThePassword) {
  setup_->sAdminFlags.dwFlags |= kFlagDuplex;
  setup_->sAdminFlags3.dwFlags |= kWordDuplex;
  StorePassword("1234");
  // Unchecking the only lock asks for the password; Cancel keeps the lock.
  bool still = false;
  Run([&](HWND h) {
    EXPECT_TRUE(Checked(h, 5136));
    zv::ui::Click(GetDlgItem(h, 5131));
    // Read after the nested prompt has closed, so this shows the box as the prompt's outcome left
    // it.
    still = Checked(h, 5131);
  }, true, {[](HWND h) { zv::ui::Click(GetDlgItem(h, IDCANCEL)); }});
  EXPECT_TRUE(still);
  EXPECT_TRUE(Stored());
  EXPECT_NE(setup_->sAdminFlags.dwFlags & kFlagDuplex, 0u);
  // The right password removes it, and the lock goes.
  Run([&](HWND h) {
    zv::ui::Click(GetDlgItem(h, 5131));
    still = Checked(h, 5131);
  }, true, {[](HWND h) {
    SetDlgItemTextW(h, 1061, u"1234");
    zv::ui::Click(GetDlgItem(h, IDOK));
  }});
  EXPECT_FALSE(still);
  EXPECT_FALSE(Stored());
  EXPECT_EQ(setup_->sAdminFlags.dwFlags & kFlagDuplex, 0u);
  EXPECT_EQ(setup_->sAdminFlags3.dwFlags & kWordDuplex, 0u);
}

TEST_F(LockSettingDlgTest, BitSevenAloneCountsAsALock) {
  setup_->sAdminFlags.dwFlags |= kFlagDuplex;
  setup_->sAdminFlags3.dwFlags |= kWordDuplex | kWordCarried;
  StorePassword("1234");
  bool still = true;
  // No nested step is queued: the same click that prompts in the test above must go through
  // without one here.
  Run([&](HWND h) {
    zv::ui::Click(GetDlgItem(h, 5131));
    still = Checked(h, 5131);
  }, true);
  EXPECT_FALSE(still) << "no password asked: the carried bit still locks";
  EXPECT_TRUE(Stored());
}

TEST_F(LockSettingDlgTest, LeanPrintAndSecurityExcludeEachOther) {
  SetBit(190, 0, false);  // monochrome: LeanPrint offered
  setup_->sAdminFlags.dwFlags |= kFlagSecurity;
  bool security = true, lean = false;
  Run([&](HWND h) {
    // The command goes straight to the dialog, so the boxes read next show what its handler did
    // rather than a button's own toggle.
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(5130, BN_CLICKED), 0);
    lean = Checked(h, 5130);
    security = Checked(h, 5135);
  }, true);
  EXPECT_TRUE(lean);
  EXPECT_FALSE(security);
  EXPECT_EQ(setup_->sAdminFlags.dwFlags & (kFlagLean | kFlagSecurity), kFlagLean);
}

TEST_F(LockSettingDlgTest, AMonochromeModelDropsTheColourLockEvenOnCancel) {
  SetBit(190, 0, false);
  setup_->sAdminFlags.dwFlags |= kFlagColor | kFlagDuplex;
  bool shown = true;
  // The run ends with Cancel, yet the colour flag must be gone and duplex kept, so this change to
  // the setup doesn't depend on OK.
  Run([&](HWND h) { shown = IsWindowVisible(GetDlgItem(h, 5129)) != FALSE; }, false);
  EXPECT_FALSE(shown);
  EXPECT_EQ(setup_->sAdminFlags.dwFlags & kFlagColor, 0u);
  EXPECT_NE(setup_->sAdminFlags.dwFlags & kFlagDuplex, 0u);
}

TEST_F(LockSettingDlgTest, CancelRemovesAPasswordSetWhileNoLockWasStored) {
  // Kept as the dialog does it: a password set while no lock is stored
  // goes again with Cancel.
  Run([&](HWND h) {
    // The lock has to come first: with no lock set, box 5136 is disabled and couldn't open the
    // password dialog.
    zv::ui::Click(GetDlgItem(h, 5131));
    zv::ui::Click(GetDlgItem(h, 5136));
    EXPECT_TRUE(Checked(h, 5136));
  }, false, {[](HWND h) {
    SetDlgItemTextW(h, 1250, u"5678");
    SetDlgItemTextW(h, 1061, u"5678");
    zv::ui::Click(GetDlgItem(h, IDOK));
  }});
  EXPECT_FALSE(Stored());
  EXPECT_EQ(setup_->sAdminFlags.dwFlags & kFlagDuplex, 0u);
}

}  // namespace
