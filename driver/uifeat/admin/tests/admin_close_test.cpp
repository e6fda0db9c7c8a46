// The administrator settings dialog at close: it opens on the stored
// values, the pages' members are edited, and OK (or Cancel) is read back
// from the setup record, the main private block and the printer values.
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
#include "framework/ui_manager_api.h"
#include "modal_script.h"
#include "printer_data_model_test_support.h"
#include "platform/commctrl_tab.h"
#include "platform/registry.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"

namespace {

using zvtest::ModalScript;

// Bits of sAdminFlags.dwFlags. The tests write some other bits of that word as literals: bits 8
// and 9 together hold a two-bit number for the tab options, read as (dwFlags >> 8) & 3.
constexpr DWORD kAccounting = 1u << 2, kPanelMessage = 1u << 3, kNoId = 1u << 4, kColorCount = 1u << 6;
// kAccountingOnNow marks a change, not a state: an OK that turns accounting on sets it, and an OK
// that finds accounting already on leaves it clear.
constexpr DWORD kValidate = 1u << 24, kHideLowerPane = 1u << 25, kAccountingOnNow = 1u << 26;
// Same bit position as kPanelMessage, so a test must pair each constant with its own word: this
// one with dwOptions1316, the others with sAdminFlags.dwFlags.
constexpr DWORD kUserLoginOnNow = 1u << 3;  // of the word at +1316

// Fixture for one full open, edit and close of the dialog. SetModel and any seeding of Record()
// come before Run, because the pages take their starting values when the dialog opens; the results
// are read from the same record afterwards.
class AdminCloseTest : public admintest::AdminHostTest {
 protected:
  // Hands out the live record, not a copy. A test that compares before and after has to copy the
  // bytes itself.
  PRINTER_SETUP* Record() { return pd_->GetPrinterSetup(); }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd_->GetMainPrivateData()); }
  // User login (W206.23), the accounting page without (W202.0) or with the
  // account-ID check (W190.12); the short login format.
  void SetModel(bool userLogin, bool page202, bool check190) {
    SetBit(206, 23, userLogin);
    SetBit(202, 0, page202);
    SetBit(190, 12, check190);
    SetWord(258, 0);
    SetWord(298, 0);
  }
  // Opens the dialog, runs `edit` on it, then presses OK or Cancel.
  INT_PTR Run(CAdminDlg2& dlg, const std::function<void(HWND, CAdminDlg2&)>& edit, bool ok) {
    // DoModal blocks until the dialog closes, so the edit and the button press are queued as a
    // script step that runs while the dialog is up. An edit can therefore reach live page windows
    // as well as the dialog's members.
    ModalScript script;
    script.Then([&](HWND h) {
      if (edit) edit(h, dlg);
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
      zv::ui::PumpUntilIdle();
      // If OK did not close the dialog, Cancel does. The test then fails on the return code
      // instead of hanging in DoModal.
      if (IsWindowVisible(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    const INT_PTR rc = dlg.DoModal(nullptr, nullptr, &collection_);
    // A step still pending would mean the edit never ran, and the checks after it would be judging
    // an untouched dialog.
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  // Searches the raw bytes of the whole record. The string is built with an explicit length, so
  // zero bytes inside the record do not end the search. Only single-byte text can be found this
  // way, not UTF-16.
  bool RecordHolds(const char* text) {
    const BYTE* p = reinterpret_cast<const BYTE*>(Record());
    const std::string bytes(reinterpret_cast<const char*>(p), sizeof(PRINTER_SETUP));
    return bytes.find(text) != std::string::npos;
  }
  // The record as the dialog finds it: the printer's settings loaded (which
  // marks the record as loaded).
  PRINTER_SETUP* LoadedRecord() {
    // Called for its side effect; the result is not needed.
    pd_->GetDevModeW();
    return Record();
  }
  // The first offset at which the record differs from `before` (-1: none).
  long FirstChange(const std::vector<BYTE>& before) {
    // Compares before.size() bytes, so `before` must be a copy of the record or of a leading part
    // of it.
    const BYTE* p = reinterpret_cast<const BYTE*>(Record());
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] != p[i]) return static_cast<long>(i);
    return -1;
  }
  bool ReadValue(const char* name, DWORD* value) {
    DWORD cb = sizeof(*value);
    // True only if the value exists and is exactly four bytes long; a missing value and one of
    // another size both give false.
    return pd_->GetPrinterRegData(name, value, &cb) && cb == sizeof(*value);
  }
};

// Each table row seeds the record, edits the open dialog, closes it and checks the record. A null
// `stored` leaves the record as Bind provides it.
TEST_F(AdminCloseTest, OkStoresWhatThePagesEditedAndCancelRepairsOnly) {
  struct Case {
    const char* what;
    bool userLogin, page202, check190;
    std::function<void(PRINTER_SETUP*)> stored;
    std::function<void(HWND, CAdminDlg2&)> edit;
    bool ok;
    std::function<void(const PRINTER_SETUP&)> expect;
  };
  // Control 1419 is the account ID box. The accounting page has index 2 here; on a model with user
  // login that page takes index 2 and accounting moves to 3, as in the row that switches both on.
  auto typeId = [](CAdminDlg2& d, const char* id) { SetDlgItemTextA(d.GetPage(2), 1419, id); };
  const Case cases[] = {
      {"job accounting switched on with a fixed ID", false, false, true, nullptr,
       [&](HWND, CAdminDlg2& d) {
         d.m_bAccounting = 1, d.m_bAcctFixedID = 1;
         // Slot 0 holds the fixed ID and the listed codes start at slot 1. The length 5 includes
         // the terminating zero.
         std::memcpy(d.m_szAcctID[0], "1234", 5);
         typeId(d, "1234");
       },
       true,
       [](const PRINTER_SETUP& s) {
         EXPECT_EQ(s.sAdminFlags.dwFlags & (kAccounting | kAccountingOnNow), kAccounting | kAccountingOnNow);
         EXPECT_EQ(s.sAdminFlags.bFixedCode, 1);
         EXPECT_STREQ(s.sAdminFlags.szManageCode, "1234");
         EXPECT_EQ(s.dwOptions1316 & kUserLoginOnNow, 0u);
       }},
      {"already on: no switched-on mark; the list's ID when it starts with a digit", false, false, true,
       [](PRINTER_SETUP* s) { s->sAdminFlags.dwFlags |= kAccounting | kAccountingOnNow; },
       [](HWND, CAdminDlg2& d) {
         // (The page opened the stored record, on without a mode, as
         // prompting for the code.)
         d.m_bAccounting = 1, d.m_bAcctFixedID = 0, d.m_bAcctIDList = 1, d.m_bAcctNoID = 0, d.m_nManageCodes = 2;
         // With two codes in slots 1 and 2, the first one, "555", is expected as the stored code.
         std::memcpy(d.m_szAcctID[1], "555", 4);
         std::memcpy(d.m_szAcctID[2], "777", 4);
       },
       true,
       [](const PRINTER_SETUP& s) {
         // The row seeds both bits, so this also shows that OK removes an old switched-on mark.
         EXPECT_EQ(s.sAdminFlags.dwFlags & (kAccounting | kAccountingOnNow), kAccounting);
         EXPECT_EQ(s.sAdminFlags.bCodeList, 1);
         EXPECT_STREQ(s.sAdminFlags.szManageCode, "555");
       }},
      {"no stored code: the empty ID, the no-ID and validate bits", false, false, true, nullptr,
       [](HWND, CAdminDlg2& d) {
         d.m_bAccounting = 1, d.m_bAcctNoID = 1, d.m_bAcctValidateUserName = 1;
         // A code is present in the list, yet the stored code must stay empty because the no-ID
         // choice is on.
         std::memcpy(d.m_szAcctID[1], "555", 4);
       },
       true,
       [](const PRINTER_SETUP& s) {
         EXPECT_EQ(s.sAdminFlags.dwFlags & (kNoId | kValidate), kNoId | kValidate);
         EXPECT_STREQ(s.sAdminFlags.szManageCode, "");
       }},
      {"user login switched on with a default login", true, false, false, nullptr,
       [](HWND, CAdminDlg2& d) {
         d.m_bUserLogin = 1;
         // The short login format takes digits only.
         SetDlgItemTextW(d.GetPage(2), 1508, u"4711");
         SetDlgItemTextW(d.GetPage(2), 1061, u"4242");
       },
       true,
       [](const PRINTER_SETUP& s) {
         EXPECT_EQ(s.sAdminFlags2.bUserLogin, 1);
         EXPECT_NE(s.dwOptions1316 & kUserLoginOnNow, 0u);
         EXPECT_EQ(s.sAdminFlags.dwFlags & kAccountingOnNow, 0u);
         EXPECT_STREQ(s.sAdminFlags2.szUserID, "4711");
         // The password must be in its encoded form in the record and still decode to what was
         // typed.
         EXPECT_TRUE(IsStoredForm(s.sAdminFlags2.szPassword, kSetupLoginPasswordWidth));
         EXPECT_EQ(ReadStoredPassword(s.sAdminFlags2.szPassword, kSetupLoginPasswordWidth), "4242");
       }},
      {"both switched on: the accounting mark, stored later, wins", true, false, true, nullptr,
       [&](HWND, CAdminDlg2& d) {
         d.m_bUserLogin = 1, d.m_bLoginUseIDList = 1;
         d.m_bAccounting = 1, d.m_bAcctFixedID = 1;
         std::memcpy(d.m_szAcctID[0], "7654321", 8);
         SetDlgItemTextA(d.GetPage(3), 1419, "7654321");
       },
       true,
       [](const PRINTER_SETUP& s) {
         EXPECT_EQ(s.sAdminFlags2.bUserLogin, 1);
         EXPECT_EQ(s.sAdminFlags2.bUserIDList, 1);
         // Both features are stored as on, but just one switched-on mark survives: accounting's is
         // set and the login's is cleared.
         EXPECT_NE(s.sAdminFlags.dwFlags & kAccountingOnNow, 0u);
         EXPECT_EQ(s.dwOptions1316 & kUserLoginOnNow, 0u);
       }},
      {"a model without job accounting ends it", false, false, false,
       [](PRINTER_SETUP* s) {
         // Seeds accounting settings that this model does not offer. OK must clear them although
         // the edit touches only the front-panel message.
         s->sAdminFlags.dwFlags |= kAccounting | kNoId | kValidate;
         s->sAdminFlags.bFixedCode = 1, s->sAdminFlags.bCodeList = 1;
       },
       [](HWND, CAdminDlg2& d) { d.m_bFrontPanelMessage = 1, d.m_wFrontPanelMessageMode = 2; }, true,
       [](const PRINTER_SETUP& s) {
         EXPECT_EQ(s.sAdminFlags.dwFlags & (kAccounting | kNoId | kValidate), 0u);
         EXPECT_EQ(s.sAdminFlags.bFixedCode, 0);
         EXPECT_EQ(s.sAdminFlags.bCodeList, 0);
         EXPECT_NE(s.sAdminFlags.dwFlags & kPanelMessage, 0u);
         EXPECT_EQ(s.wPanelMessageSource, 2);
       }},
      {"the account-ID check's model clears the front-panel message", false, false, true,
       [](PRINTER_SETUP* s) { s->sAdminFlags.dwFlags |= kPanelMessage; },
       [](HWND, CAdminDlg2& d) { d.m_bFrontPanelMessage = 1; }, true,
       [](const PRINTER_SETUP& s) { EXPECT_EQ(s.sAdminFlags.dwFlags & kPanelMessage, 0u); }},
      {"the accounting page's model keeps the front-panel message", false, true, false, nullptr,
       [](HWND, CAdminDlg2& d) { d.m_bFrontPanelMessage = 1, d.m_wFrontPanelMessageMode = 1; }, true,
       [](const PRINTER_SETUP& s) {
         EXPECT_NE(s.sAdminFlags.dwFlags & kPanelMessage, 0u);
         EXPECT_EQ(s.wPanelMessageSource, 1);
       }},
      {"switches, tab options and e-mail", false, false, false, nullptr,
       [](HWND, CAdminDlg2& d) {
         d.m_bColorPageCount = 1, d.m_bQPTab = 1, d.m_bQPTabOnly = 1, d.m_bQPDefault = 1;
         d.m_bAssociateProfile = 1, d.m_bQPFlag = 1, d.m_bSendAppName = 1, d.m_bHideFactoryDefaultProfile = 1;
         d.m_bJobEmail = 1, d.m_bJobEmailMode1 = 1, d.m_bJobEmailMode2 = 0, d.m_bJobEmailOption = 1;
         std::u16string a = u"ops@example.org", b = u"long.address@example.org";
         // u16string::copy writes no terminating zero, so the comparisons below depend on the
         // member buffers being zero behind the copied text.
         a.copy(d.m_szJobEmailAddress, a.size());
         b.copy(d.m_szJobEmailAddressLong, b.size());
       },
       true,
       [](const PRINTER_SETUP& s) {
         const DWORD f = s.sAdminFlags.dwFlags;
         EXPECT_NE(f & kColorCount, 0u);
         // The tab and tab-only switches together give 2; the tab switch alone gives 1, as the
         // later tests expect.
         EXPECT_EQ((f >> 8) & 3u, 2u);
         EXPECT_EQ(f & ((1u << 10) | (1u << 11) | (1u << 13) | (1u << 21)),
                   (1u << 10) | (1u << 11) | (1u << 13) | (1u << 21));
         EXPECT_EQ(s.dwProfileFlags & 1u, 1u);
         EXPECT_EQ(s.bJobEmail, 1);
         EXPECT_EQ(s.bJobEmailOption, 1);
         EXPECT_EQ(s.bJobEmailPrompt, 0);
         EXPECT_EQ(s.bJobHold, 1);
         EXPECT_EQ(std::u16string(s.wszJobEmail), u"ops@example.org");
         EXPECT_EQ(std::u16string(s.wszJobEmailExt), u"long.address@example.org");
       }},
      {"Cancel: code-list accounting without codes is switched off", false, false, true,
       [](PRINTER_SETUP* s) {
         // Code-list mode without any codes is the state that Cancel repairs. The seed also sets
         // the fixed-code flag, which must be cleared along with it.
         s->sAdminFlags.dwFlags |= kAccounting | kNoId | kValidate;
         s->sAdminFlags.bCodeList = 1, s->sAdminFlags.bFixedCode = 1;
       },
       [](HWND, CAdminDlg2& d) { d.m_bColorPageCount = 1; }, false,
       [](const PRINTER_SETUP& s) {
         // Including kColorCount shows that the repair is stored while the edit made before Cancel
         // is dropped.
         EXPECT_EQ(s.sAdminFlags.dwFlags & (kAccounting | kNoId | kValidate | kColorCount), 0u);
         EXPECT_EQ(s.sAdminFlags.bCodeList, 0);
         EXPECT_EQ(s.sAdminFlags.bFixedCode, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Record() reads through pd_, so the rebinding has to come before the seeding, or the values
    // would go to the previous case's record.
    pd_ = Bind("0x0409");
    SetModel(c.userLogin, c.page202, c.check190);
    if (c.stored) c.stored(Record());
    CAdminDlg2 dlg;
    EXPECT_EQ(Run(dlg, c.edit, c.ok), c.ok ? 1 : 0);
    c.expect(*Record());
    EXPECT_FALSE(RecordHolds("Secret42"));
  }
}

TEST_F(AdminCloseTest, CancelWritesNothingElse) {
  SetModel(true, false, true);
  PRINTER_SETUP* s = LoadedRecord();
  s->sAdminFlags.dwFlags |= kAccounting;
  // Fixed-code accounting without the code list gives the repair on Cancel nothing to do, so the
  // record must stay identical.
  s->sAdminFlags.bFixedCode = 1;
  // Copied after the seeding, so that any difference found later comes from the dialog.
  const std::vector<BYTE> before(reinterpret_cast<BYTE*>(s), reinterpret_cast<BYTE*>(s) + sizeof(*s));
  CAdminDlg2 dlg;
  EXPECT_EQ(Run(dlg,
                [](HWND, CAdminDlg2& d) {
                  d.m_bAccounting = 0, d.m_bUserLogin = 1, d.m_bColorPageCount = 1, d.m_bHideLowerPane = 1;
                },
                false),
            0);
  EXPECT_EQ(FirstChange(before), -1);
  DWORD v = 0;
  // The lower-pane switch also has a printer value; Cancel must not create it.
  EXPECT_FALSE(ReadValue("ZvHideLowerPanel", &v));
}

TEST_F(AdminCloseTest, OkWithoutEditsKeepsTheStoredSetup) {
  // Every field the dialog stores starts from the record: an OK without
  // edits gives the record back byte for byte (the default password too).
  // The profile options are left out: without the profile module the
  // options page clears them.
  SetModel(true, false, true);
  // Loading before the copy is taken keeps the load itself from showing up as a difference.
  PRINTER_SETUP* s = LoadedRecord();
  // User login on (the login page then keeps job accounting off) with a
  // default login of the short format's digits.
  s->sAdminFlags.dwFlags |= kColorCount | (1u << 8) | (1u << 10) | (1u << 21);
  // The fixed code is stored while kAccounting is off; OK must keep it even so.
  s->sAdminFlags.bFixedCode = 1;
  std::memcpy(s->sAdminFlags.szManageCode, "4321", 5);
  s->sAdminFlags2.bUserLogin = 1;
  std::memcpy(s->sAdminFlags2.szUserID, "2552", 5);
  // The byte comparison below is stricter than decoding: the encoded password must come back
  // unchanged, not just as the same text.
  ASSERT_TRUE(WriteStoredPassword(s->sAdminFlags2.szPassword, kSetupLoginPasswordWidth, "90210"));
  s->bJobEmail = 1;
  std::u16string mail = u"bob@example.org";
  mail.copy(s->wszJobEmail, mail.size());
  const std::vector<BYTE> before(reinterpret_cast<BYTE*>(s), reinterpret_cast<BYTE*>(s) + sizeof(*s));
  CAdminDlg2 dlg;
  std::u16string shownName;
  EXPECT_EQ(Run(dlg,
                [&](HWND h, CAdminDlg2& d) {
                  WCHAR text[40] = {};
                  // Read while the dialog is open, since the control is gone once Run returns.
                  GetDlgItemTextW(d.GetPage(2), 1508, text, 40);
                  shownName = text;
                  // The user-login and accounting pages on the stored values.
                  for (int tab : {2, 3}) {
                    HWND hTab = d.GetTab();
                    RECT rc{};
                    SendMessageW(hTab, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&rc));
                    // Clicks the middle of the tab's rectangle, which is in the tab control's
                    // client coordinates. TCM_SETCURSEL would move the selection without sending
                    // the change notifications.
                    zv::ui::Click(hTab, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
                    zv::ui::PumpUntilIdle();
                    admintest::Snapshot(h, tab == 2 ? "admin-user-login-stored" : "admin-accounting-stored");
                  }
                },
                true),
            1);
  EXPECT_EQ(shownName, u"2552");
  EXPECT_EQ(FirstChange(before), -1);
  EXPECT_FALSE(RecordHolds("90210"));
}

TEST_F(AdminCloseTest, PrinterValuesAreWrittenOnlyWhereTheyExist) {
  SetModel(false, false, false);
  DWORD v = 0;
  // The first half depends on this value being absent.
  ASSERT_FALSE(ReadValue("ZvTabOptions", &v));
  CAdminDlg2 first;
  EXPECT_EQ(Run(first, [](HWND, CAdminDlg2& d) { d.m_bQPTab = 1, d.m_bHideLowerPane = 1; }, true), 1);
  // "ZvTabOptions" stays missing, "ZvHideLowerPanel" is made.
  EXPECT_FALSE(ReadValue("ZvTabOptions", &v));
  EXPECT_FALSE(ReadValue("ZvQPDefault", &v));
  ASSERT_TRUE(ReadValue("ZvHideLowerPanel", &v));
  EXPECT_EQ(v, 1u);
  // The record takes the tab option even though no printer value was written for it.
  EXPECT_EQ((Record()->sAdminFlags.dwFlags >> 8) & 3u, 1u);
  EXPECT_NE(Record()->sAdminFlags.dwFlags & kHideLowerPane, 0u);

  const DWORD zero = 0;
  // Creates the values so that the second OK has something to update.
  ASSERT_TRUE(pd_->SetPrinterRegData("ZvTabOptions", REG_DWORD, &zero, 4));
  ASSERT_TRUE(pd_->SetPrinterRegData("ZvQPDefault", REG_DWORD, &zero, 4));
  CAdminDlg2 second;
  // "ZvTabOptions" (0) wins over the record's bits: the tab is switched on again.
  EXPECT_EQ(Run(second, [](HWND, CAdminDlg2& d) { d.m_bQPTab = 1, d.m_bQPTabOnly = 1, d.m_bQPDefault = 1, d.m_bHideLowerPane = 0; },
                true),
            1);
  ASSERT_TRUE(ReadValue("ZvTabOptions", &v));
  // Tab and tab-only together store 2, the same coding as bits 8 and 9 of the record.
  EXPECT_EQ(v, 2u);
  ASSERT_TRUE(ReadValue("ZvQPDefault", &v));
  EXPECT_EQ(v, 1u);
  ASSERT_TRUE(ReadValue("ZvHideLowerPanel", &v));
  EXPECT_EQ(v, 0u);
}

TEST_F(AdminCloseTest, TheStoredLocksAreAppliedToTheMainBlock) {
  SetModel(false, false, false);
  const std::vector<BYTE> devMode = mdtest::MakeDevMode();
  ASSERT_TRUE(pd_->SetCurrentDevModeWForTest(devMode.data(), devMode.size()));
  // Fetched after the DEVMODE is set, and kept across the dialog to read the results.
  PDMAIN* main = Main();
  ASSERT_NE(main, nullptr);
  main->Color.wColorMode = 1;
  // Sets bits 1 and 3, so the low four bits start at 10 and must end at 1.
  main->Color.dwColorCorrection = 1u << 3 | 1u << 1;
  main->Color.dwMonitorSimulation = 1;
  main->Nup.wPagesPerSheet = 4;
  // The locks are set only in the record. With no edit made, the changes to the main block come
  // from opening the dialog and pressing OK.
  Record()->sAdminFlags.dwFlags |= kAdminFlagColorLock | kAdminFlagNupLock;
  CAdminDlg2 dlg;
  EXPECT_EQ(Run(dlg, nullptr, true), 1);
  // The masks limit the checks to the bits of interest: mode 1 becomes 2 and the simulation bit is
  // cleared, while pages per sheet goes from 4 to 2 as a whole value.
  EXPECT_EQ(main->Color.wColorMode & 7u, 2u);
  EXPECT_EQ(main->Color.dwColorCorrection & 0xFu, 1u);
  EXPECT_EQ(main->Color.dwMonitorSimulation & 1u, 0u);
  EXPECT_EQ(main->Nup.wPagesPerSheet, 2);
}

TEST_F(AdminCloseTest, ANarrowTextSheetStillStoresTabOptionsAndEmail) {
  // Sheet kind 3 leaves out only the colour copy from the default settings.
  SetModel(false, false, false);
  uiManager_.nPlatform = kUIPlatformAnsi;
  CAdminDlg2 dlg;
  EXPECT_EQ(Run(dlg, [](HWND, CAdminDlg2& d) { d.m_bQPTab = 1, d.m_bJobEmail = 1, d.m_bSendAppName = 1; }, true), 1);
  EXPECT_EQ((Record()->sAdminFlags.dwFlags >> 8) & 3u, 1u);
  EXPECT_NE(Record()->sAdminFlags.dwFlags & (1u << 21), 0u);
  EXPECT_EQ(Record()->bJobEmail, 1);
}

TEST_F(AdminCloseTest, ResetAcctIDModeFollowsTheCodeList) {
  struct Case {
    const char* what;
    int codes;
    bool eightDigits, noId;
    BYTE fixed, idList;
    bool fixedChecked, noIdChecked, listEnabled;
  };
  // `fixed` and `idList` are the expected members, the last three the expected controls. The two
  // can differ: with 8 digits and no codes the fixed button is checked while m_bAcctFixedID stays
  // 0.
  const Case cases[] = {
      {"codes: the list choices are offered", 2, false, false, 0, 1, false, false, true},
      {"no codes: back to the fixed ID", 0, false, true, 1, 0, true, false, false},
      {"no codes, 8 digits, no ID kept", 0, true, true, 0, 0, false, true, false},
      {"no codes, 8 digits, fixed", 0, true, false, 0, 0, true, false, false},
  };
  SetModel(false, false, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAdminDlg2 dlg;
    bool fixedChecked = false, noIdChecked = false, listEnabled = false, editEnabled = false;
    // 9 is neither expected value, so a script step that never ran cannot pass the checks.
    BYTE fixed = 9, idList = 9;
    EXPECT_EQ(Run(dlg,
                  [&](HWND h, CAdminDlg2& d) {
                    d.m_nManageCodes = c.codes, d.m_bAcct8Digits = c.eightDigits, d.m_bAcctNoID = c.noId;
                    d.m_bAcctIDList = 1, d.m_bAcctFixedID = 0;
                    // Sends command 1768 straight to the dialog. SendMessageW returns after it has
                    // been handled, so the controls can be read at once.
                    SendMessageW(h, WM_COMMAND, MAKEWPARAM(1768, BN_CLICKED), 0);
                    HWND page = d.GetPage(2);
                    fixedChecked = SendMessageW(GetDlgItem(page, 1743), BM_GETCHECK, 0, 0) == BST_CHECKED;
                    noIdChecked = SendMessageW(GetDlgItem(page, 1769), BM_GETCHECK, 0, 0) == BST_CHECKED;
                    listEnabled = IsWindowEnabled(GetDlgItem(page, 1767)) != 0;
                    editEnabled = IsWindowEnabled(GetDlgItem(page, 1419)) != 0;
                    fixed = d.m_bAcctFixedID, idList = d.m_bAcctIDList;
                  },
                  false),
              0);
    EXPECT_EQ(fixed, c.fixed);
    EXPECT_EQ(idList, c.idList);
    // The button states and the edit box are compared only without codes, so the two checked
    // columns of the first row have no effect.
    if (c.codes == 0) {
      EXPECT_EQ(fixedChecked, c.fixedChecked);
      EXPECT_EQ(noIdChecked, c.noIdChecked);
      EXPECT_TRUE(editEnabled);
    }
    EXPECT_EQ(listEnabled, c.listEnabled);
  }
}

}  // namespace
