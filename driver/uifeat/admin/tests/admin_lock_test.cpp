// The administrator dialog's lock settings page over a real printer: the
// locks shown by model, the command sequences of the check boxes with the
// ID-tracking password dialogs, and what OK and Cancel leave in the setup
// record and the printer values; and the small utilities the pages use.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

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
#include "framework/policy_mgr_api.h"
#include "uifeat/tab_rules.h"
#include "vtable_slots.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

// Bits of sAdminFlags3. The record keeps these two locks twice: the duplex lock also as
// kAdminFlagDuplexLock and the Job-tab lock as bit 16, both in sAdminFlags.
constexpr DWORD kWordJobTab = 1u << 5, kWordDuplex = 1u << 2;

class AdminLockTest : public admintest::AdminHostTest {
 protected:
  // Leaves only the Administrator and lock pages, so the lock page is index 1, and gives the model
  // the features that the tested locks depend on. The base class goes first because the lines
  // after it need pd_.
  void SetUp() override {
    AdminHostTest::SetUp();
    SetBit(206, 23, false);
    SetBit(202, 0, false);
    SetBit(190, 12, false);
    SetBit(190, 0, true);  // colour
    SetBit(190, 8, true);  // duplex unit
    SetBit(190, 6, true);  // the Job-tab lock
    SetColourClass(1);     // LeanPrint offered in monochrome
    SetBit(202, 22, false);  // whatever the PDL
    setup_ = pd_->GetPrinterSetup();
    // The mask covers bits 7, 14 to 19 and 23, the lock bits that the cases compare. Other flags
    // in the record are left alone.
    setup_->sAdminFlags.dwFlags &= ~0x8FC080u;
    // Clears bits 0 to 6 and bit 8 of the second flag word.
    setup_->sAdminFlags3.dwFlags &= ~0x17Fu;
  }
  // The class is a four-bit field at bits 26 to 29 of the double word at byte 194, so class 5 adds
  // 0x14000000. memcpy is used because 194 is not a multiple of four. A class above 15 would spill
  // into the bits beyond the field.
  void SetColourClass(DWORD colourClass) {
    BYTE* h = reinterpret_cast<BYTE*>(pd_->GetModelHeader());
    DWORD w194 = 0;
    std::memcpy(&w194, h + 194, 4);
    w194 = (w194 & ~(0xFu << 26)) | (colourClass << 26);
    std::memcpy(h + 194, &w194, 4);
  }
  // Stores the full 32-byte field that WriteStoredPassword fills, not the plain text. The
  // assertions leave only this helper when they fail, and the calling test goes on.
  void StorePassword(const char* name, const char* text) {
    BYTE stored[32] = {};
    ASSERT_TRUE(WriteStoredPassword(stored, 32, text));
    ASSERT_TRUE(pd_->SetPrinterRegData(name, REG_SZ, stored, sizeof stored));
  }
  // Asks for a usable password. A value of 32 zero bytes exists but does not count here, so this
  // can be false where Exists is true.
  bool Stored(const char* name) { return tabrules::HasStoredPassword(pd_, name); }
  // Only asks for the size. Either a successful call or a reported size proves that the value is
  // there.
  bool Exists(const char* name) {
    DWORD cb = 0;
    return pd_->GetPrinterRegData(name, nullptr, &cb) || cb > 0;
  }
  static void ClickTab(HWND tab, int index) {
    RECT rc{};
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
    zv::ui::Click(tab, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  // The password confirmation answered with the text (OK), or cancelled.
  static ModalScript::Step Answer(const char16_t* text) {
    // The step keeps the pointer, not a copy, so the text has to outlive the script, as string
    // literals do.
    return [text](HWND h) {
      if (!text) {
        zv::ui::Click(GetDlgItem(h, IDCANCEL));
        return;
      }
      SetDlgItemTextW(h, 1061, text);
      zv::ui::Click(GetDlgItem(h, IDOK));
    };
  }
  // Runs the dialog on the lock page: the step, then OK or Cancel.
  void Run(const std::function<void(HWND page)>& step, bool ok, std::vector<ModalScript::Step> nested = {}) {
    // The step runs inside the administrator dialog, and any password dialog it opens runs nested
    // within that step. The answers are therefore queued behind it and used in the order in which
    // the dialogs appear.
    CAdminDlg2 dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      ClickTab(dlg.GetTab(), 1);
      step(dlg.GetPage(1));
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    for (auto& s : nested) script.Then(s);
    dlg.DoModal(nullptr, &main_, &collection_);
    // A remaining step means that an expected password dialog never opened.
    EXPECT_EQ(script.Pending(), 0u);
  }
  PDMAIN main_{};
  static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  PRINTER_SETUP* setup_ = nullptr;
};

// Cancel comes first, then OK, each from cleared bits. The box is checked either way, but the two
// flag words may change only on OK, and then both together.
TEST_F(AdminLockTest, TheDuplexLockReachesTheRecordOnOkOnly) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    setup_->sAdminFlags.dwFlags &= ~kAdminFlagDuplexLock;
    setup_->sAdminFlags3.dwFlags &= ~kWordDuplex;
    bool boxChecked = false;
    Run([&](HWND page) {
      zv::ui::Click(GetDlgItem(page, 5131));
      boxChecked = Checked(page, 5131);
      if (ok) Snapshot(GetParent(page), "admin-lock-page");
    }, ok);
    EXPECT_TRUE(boxChecked);
    EXPECT_EQ((setup_->sAdminFlags.dwFlags & kAdminFlagDuplexLock) != 0, ok);
    EXPECT_EQ((setup_->sAdminFlags3.dwFlags & kWordDuplex) != 0, ok);
  }
}

// Follows the password and its copy as well as the locks. IDTPassword is removed at opening if no
// lock is in force, and a Cancel deletes it or restores it from IDTPasswordCopy depending on
// whether the Job-tab lock was in force at opening.
TEST_F(AdminLockTest, CommandSequences) {
  struct Case {
    const char* what;
    // The first goes into sAdminFlags and the second into sAdminFlags3.
    DWORD flags, word;       // locks in force at opening
    const char* password;    // "IDTPassword" stored at opening
    std::function<void(HWND)> steps;
    // One answer for each password dialog the steps open, in order. One too many fails the pending
    // check in Run.
    std::vector<ModalScript::Step> dialogs;
    bool ok;
    DWORD flagsAfter;        // the lock bits of +16 afterwards
    // The first means a usable password, the second only that the registry value exists.
    bool passwordAfter, copyAfter;
  };
  constexpr DWORD kDuplex = kAdminFlagDuplexLock, kJobTab = 1u << 16, kLean = 1u << 19, kSecurity = 1u << 18,
                  k23 = 1u << 23;
  const Case cases[] = {
      {"no lock: opening removes the password, Cancel keeps it removed", 0, 0, "pw12", [](HWND) {}, {}, false, 0,
       false, true},
      {"the only lock off with the password kept: refused", kDuplex, kWordDuplex, "pw12",
       [](HWND page) { zv::ui::Click(GetDlgItem(page, 5131)); }, {Answer(u"wrong")}, true, kDuplex, true, true},
      {"the only lock off with the right password: allowed, the copy goes", kDuplex, kWordDuplex, "pw12",
       [](HWND page) { zv::ui::Click(GetDlgItem(page, 5131)); }, {Answer(u"pw12")}, true, 0, false, false},
      {"Cancel with locks in force but not the Job tab deletes the password", kDuplex, kWordDuplex, "pw12",
       [](HWND) {}, {}, false, kDuplex, false, true},
      {"OK with the Job-tab lock keeps the copy", kJobTab, kWordJobTab, "pw12", [](HWND) {}, {}, true, kJobTab, true,
       true},
      {"Job-tab lock removed in the dialog: Cancel restores the password from the copy", kJobTab, kWordJobTab, "pw12",
       [](HWND page) { zv::ui::Click(GetDlgItem(page, 5136)); }, {Answer(u"pw12")}, false, kJobTab, true, true},
      {"the Job tab on without a password: the set dialog, cancelled, leaves it off", 0, 0, nullptr,
       [](HWND page) { zv::ui::Click(GetDlgItem(page, 5134)); }, {Answer(nullptr)}, true, 0, false, false},
      {"LeanPrint and output locks exclude the security lock", kSecurity, 0, nullptr,
       [](HWND page) { zv::ui::Click(GetDlgItem(page, 5130)); }, {}, true, kLean, false, false},
      {"the security lock excludes LeanPrint and output", kLean | k23, 0, nullptr,
       [](HWND page) { SendMessageW(page, WM_COMMAND, MAKEWPARAM(5135, BN_CLICKED), 0); }, {}, true, kSecurity,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zv::msgbox::Clear();
    setup_->sAdminFlags.dwFlags = (setup_->sAdminFlags.dwFlags & ~0x8FC080u) | c.flags;
    setup_->sAdminFlags3.dwFlags = (setup_->sAdminFlags3.dwFlags & ~0x17Fu) | c.word;
    // Both values are deleted first, so a case without a password starts with neither and nothing
    // carries over from the case before.
    pd_->DeletePrinterRegData("IDTPassword");
    pd_->DeletePrinterRegData("IDTPasswordCopy");
    if (c.password) {
      StorePassword("IDTPassword", c.password);
      StorePassword("IDTPasswordCopy", c.password);
    }
    // The colour mode lets the LeanPrint lock be offered.
    main_.Color.wColorMode = 2;
    Run(c.steps, c.ok, c.dialogs);
    EXPECT_EQ(setup_->sAdminFlags.dwFlags & 0x8FC080u, c.flagsAfter);
    EXPECT_EQ(Stored("IDTPassword"), c.passwordAfter);
    EXPECT_EQ(Exists("IDTPasswordCopy"), c.copyAfter);
    // The record's password field never holds clear text.
    EXPECT_EQ(std::memcmp(setup_->abGuiLockPassword, "pw12", 4) != 0, true);
  }
}

// The lock is in force although the model has no duplex unit. OK must take it out of the record,
// and the row below must move into the place of the hidden one.
TEST_F(AdminLockTest, WithoutADuplexUnitTheLockGoesAndTheRowsMoveUp) {
  SetBit(190, 8, false);
  setup_->sAdminFlags.dwFlags |= kAdminFlagDuplexLock;
  StorePassword("IDTPassword", "pw12");
  RECT nupBefore{}, duplexBefore{};
  {
    // The rows where the template has them (duplex unit present).
    SetBit(190, 8, true);
    Run([&](HWND page) {
      GetWindowRect(GetDlgItem(page, 5131), &duplexBefore);
      GetWindowRect(GetDlgItem(page, 5132), &nupBefore);
    }, false);
    SetBit(190, 8, false);
    // Set again, so that the second run starts with the lock whatever the first one left in the
    // record.
    setup_->sAdminFlags.dwFlags |= kAdminFlagDuplexLock;
  }
  bool hidden = false;
  RECT nupAfter{};
  Run([&](HWND page) {
    hidden = !IsWindowVisible(GetDlgItem(page, 5131));
    GetWindowRect(GetDlgItem(page, 5132), &nupAfter);
    Snapshot(GetParent(page), "admin-lock-page-no-duplex");
  }, true);
  EXPECT_TRUE(hidden);
  // Control 5132 now has the top edge that 5131 had while the duplex unit was present.
  EXPECT_EQ(nupAfter.top, duplexBefore.top);
  EXPECT_EQ(setup_->sAdminFlags.dwFlags & kAdminFlagDuplexLock, 0u);
}

// ---- Utilities ---------------------------------------------------------------------------

TEST_F(AdminLockTest, ColourBitsByClassAndMode) {
  struct Case {
    DWORD colourClass;
    WORD mode, before, after;
  };
  // In the second row 0x0068 has bits 3, 5 and 6, which go, and bit 4 comes in, giving 0x0010.
  // Class 2 in mode 2 drops bits 3 to 5 and sets bit 6. In the fifth row bits 6 and 7 go while bit
  // 0 stays.
  const Case cases[] = {
      {5, 2, 0x0008, 0x0050},  // class 5 monochrome: bits 4 and 6
      {5, 0, 0x0068, 0x0010},
      {2, 2, 0x0038, 0x0040},
      {1, 2, 0x0080, 0x0040},
      {1, 1, 0x00C1, 0x0001},
      {1, 3, 0x00C1, 0x00C1},  // another mode: unchanged
  };
  for (const Case& c : cases) {
    // Makes one number of both inputs: 502 is class 5 in mode 2.
    SCOPED_TRACE(c.colourClass * 100 + c.mode);
    SetColourClass(c.colourClass);
    CAdminDlg2 dlg;
    // Gives the dialog its printer without opening a window, which is all these methods need.
    dlg.Init(nullptr, nullptr, &collection_);
    PDMAIN main{};
    main.Color.wColorMode = c.mode;
    main.Color.wFlags = c.before;
    dlg.AdjustColorBitsForMode(&main);
    EXPECT_EQ(main.Color.wFlags, c.after);
  }
}

TEST_F(AdminLockTest, StoredPasswordsAndCharacterTests) {
  CAdminDlg2 dlg;
  dlg.Init(nullptr, nullptr, &collection_);
  const BYTE zero[32] = {};
  ASSERT_TRUE(pd_->SetPrinterRegData("IDTPassword", REG_SZ, zero, sizeof zero));
  EXPECT_FALSE(dlg.HasStoredPassword("IDTPassword"));  // all zero: none
  StorePassword("IDTPassword", "pw12");
  EXPECT_TRUE(dlg.HasStoredPassword("IDTPassword"));
  // The administrator password is a value of its own, so the IDTPassword stored above must not
  // make HasAdminPassword true.
  pd_->DeletePrinterRegData("Password");
  EXPECT_FALSE(dlg.HasAdminPassword());
  StorePassword("Password", "admin1");
  EXPECT_TRUE(dlg.HasAdminPassword());

  BYTE seen = 0;
  // The accented letter is C3 A9, a two-byte sequence. The next text starts with E3, the lead byte
  // of a three-byte one, which gives false and sets the flag.
  EXPECT_TRUE(CAdminDlg2::IsUtf8UpToTwoBytes("Letters and \xc3\xa9", &seen));
  EXPECT_EQ(seen, 0);
  EXPECT_FALSE(CAdminDlg2::IsUtf8UpToTwoBytes("ab\xe3\x82\xa2", &seen));
  EXPECT_EQ(seen, 1);
  // A lead byte at the end never walks past the terminator.
  seen = 0;
  EXPECT_TRUE(CAdminDlg2::IsUtf8UpToTwoBytes("a\xc3", &seen));
  // Word 312 decides first: with 16 Japanese text is accepted, and with 0 even plain abc is
  // refused.
  SetWord(312, 16);
  // The literal is split before 12 because a hex escape takes in every hex digit that follows, so
  // the last byte and the digits would run together.
  EXPECT_TRUE(dlg.IsJapaneseOrAsciiText("\xe3\x82\xa2\xe3\x82\xa4" "12"));  // Katakana and digits
  EXPECT_EQ(dlg.m_bJapaneseSeen, 1);
  EXPECT_FALSE(dlg.IsJapaneseOrAsciiText("caf\xc3\xa9"));
  SetWord(312, 0);
  EXPECT_FALSE(dlg.IsJapaneseOrAsciiText("abc"));

  // The Job-tab lock by model.
  SetBit(190, 6, false);
  // With W190.6 off and W190.7 on, W198.25 decides whether the lock is offered.
  SetBit(190, 7, true);
  SetBit(198, 25, false);
  EXPECT_FALSE(dlg.IsLock5134Available());
  SetBit(198, 25, true);
  EXPECT_TRUE(dlg.IsLock5134Available());
}

// Slot N is entry N + 1 (the destructor takes two entries).
TEST(PolicyMgrSlots, TheNamedSlots) {
  // These numbers are the interface's binary layout. Adding, removing or reordering a virtual
  // method shifts the entries after it, and a caller built for the old order would reach the wrong
  // method.
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, Attach)).entry, 2u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, AttachAt)).entry, 3u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, Reserved3)).entry, 4u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, SetReadOnly)).entry, 5u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, GetString)).entry, 6u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, SetValue)).entry, 7u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, Validate)).entry, 8u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, Commit)).entry, 9u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, Login)).entry, 10u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, GetValue)).entry, 11u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, Close)).entry, 12u);
  EXPECT_EQ((ZV_SLOT_OF(CApiPolicyMgr, LoginServer)).entry, 13u);
}

// Leaving the accounting page checks the fixed account ID as OK does.
TEST_F(AdminLockTest, LeavingTheAccountingPageChecksTheAccountId) {
  SetBit(190, 12, true);
  SetBit(198, 15, false);
  setup_->sAdminFlags.dwFlags |= 1u << 2;
  setup_->sAdminFlags.bFixedCode = 1;
  std::memcpy(setup_->sAdminFlags.szManageCode, "7654321", 8);
  struct Case {
    const char* typed;
    UINT message;
    // 2 means that the switch was refused and the accounting page stayed selected. 0 means that
    // the click on the first tab went through.
    int tabAfter;
  };
  for (const Case& c : {Case{"12345", 974, 2}, Case{"1234", 0, 0}}) {
    SCOPED_TRACE(c.typed);
    zv::msgbox::Clear();
    CAdminDlg2 dlg;
    int tabAfter = -1;
    ModalScript script;
    script.Then([&](HWND h) {
      ClickTab(dlg.GetTab(), 2);
      SetDlgItemTextA(dlg.GetPage(2), 1419, c.typed);
      ClickTab(dlg.GetTab(), 0);
      // Read before Cancel, while the tab control still exists.
      tabAfter = static_cast<int>(SendMessageW(dlg.GetTab(), TCM_GETCURSEL, 0, 0));
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    dlg.DoModal(nullptr, &main_, &collection_);
    EXPECT_EQ(tabAfter, c.tabAfter);
    // One box for the refused ID shows that Cancel does not run the check a second time. The
    // assertion also protects the access to the first entry below.
    ASSERT_EQ(zv::msgbox::Shown().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(c.message));
    }
  }
}

}  // namespace
