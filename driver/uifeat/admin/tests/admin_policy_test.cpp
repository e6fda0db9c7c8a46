// The administrator settings dialog with the print-management product's
// policy module among the driver's files: the module's page, the values it
// is handed when the dialog opens, its refusal of OK and the settings taken
// back at close.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "framework/printer_setup.h"
#include "framework/setup_password_field.h"
#include "modal_script.h"
#include "platform/commctrl_tab.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "policy_stand_in_module.h"
#include "uifeat/admin_dlg2.h"

namespace {

using zvtest::ModalScript;

constexpr char16_t kModule[] = u"VQPC60_ZV.DLL";

int Index(const std::vector<std::string>& calls, const std::string& call) {
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == call) return static_cast<int>(i);
  return -1;
}

class AdminPolicyTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(uitest::kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                              {u"VQRc60_ENU.dll", std::u16string(kModule)}));
    module_ = pdtest::LoadPolicyStandIn(ZV_FW_POLICY_STANDIN_PATH, kModule, &state_);
    ASSERT_NE(module_, nullptr);
    ASSERT_NE(state_, nullptr);
    pd_ = Bind("0x0409");
    // Neither user login nor job accounting: the policy page is tab 2.
    SetBit(206, 23, false);
    SetBit(202, 0, false);
    SetBit(190, 12, false);
    SetWord(258, 1);
    SetWord(298, 0);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    AdminHostTest::TearDown();
  }
  PRINTER_SETUP* Record() { return pd_->GetPrinterSetup(); }
  pdtest::CPolicyMgrStandIn& Policy() { return state_->policy; }
  // Opens the dialog, runs `edit`, then presses OK (and Cancel when OK left
  // the dialog open); *pTabs is the number of tabs.
  INT_PTR Run(const std::function<void(HWND)>& edit, int* pTabs = nullptr, bool* pStayedOpen = nullptr) {
    CAdminDlg2 dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      if (pTabs) *pTabs = static_cast<int>(SendMessageW(GetDlgItem(h, CAdminDlg2::kTabControl), TCM_GETITEMCOUNT, 0, 0));
      if (edit) edit(h);
      zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      if (pStayedOpen) *pStayedOpen = IsWindowVisible(h) != FALSE;
      if (IsWindowVisible(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    const INT_PTR rc = dlg.DoModal(nullptr, nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  void StoreSettings() {
    PRINTER_SETUP* s = Record();
    s->bInstallVqpm = 1;
    s->bVqpm = 1;
    zv::StrCopy(s->wszVqpmUserName, 322, u"Alice");
    ASSERT_TRUE(WriteVqpmPasswordField(s->abVqpmPassword, u"Secret1"));
    zv::StrCopy(s->wServername, 261, u"pm.example.test");
    zv::StrCopy(s->wPort, 17, u"9094");
    s->dwPolicyManagerAuthentication = 2;
    s->bAutoDetectSiteServer = 1;
  }
  // The module answers the values as the record holds them.
  void AnswerUnchanged() {
    auto& p = Policy();
    p.byteAnswers = {{1, 1}, {14, 0}, {31, 0}, {33, 1}, {34, 0}};
    p.dwordAnswers = {{15, 0}, {17, 2}};
    p.texts = {{2, u"Alice"}, {4, u"Secret1"}, {6, u"pm.example.test"}, {7, u"9094"}, {11, u"Alice"},
               {12, u"Secret1"}, {20, u"Print Management"}};
  }
  HMODULE module_ = nullptr;
  pdtest::PolicyStandInModuleState* state_ = nullptr;
};

TEST_F(AdminPolicyTest, TheModuleGetsTheStoredSettingsAndItsPage) {
  StoreSettings();
  AnswerUnchanged();
  int tabs = 0;
  std::u16string tabText;
  HWND attached = nullptr, page = nullptr;
  Run(
      [&](HWND h) {
        HWND tab = GetDlgItem(h, CAdminDlg2::kTabControl);
        WCHAR text[100] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 100;
        SendMessageW(tab, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item));
        tabText = text;
        ASSERT_TRUE(zv::ui::ClickTab(tab, 2));
        attached = Policy().attachedTo;
        page = attached;
        EXPECT_TRUE(page && IsWindowVisible(page));
        admintest::Snapshot(h, "admin-policy-page");
      },
      &tabs);
  EXPECT_EQ(tabs, 3);
  EXPECT_EQ(tabText, u"Print Management");
  EXPECT_NE(attached, nullptr);
  EXPECT_EQ(state_->classArgument, kModule);
  EXPECT_EQ(state_->objectsMade, 1);
  EXPECT_EQ(state_->objectsDestroyed, 1);
  const auto& p = Policy();
  // The order the module sees: model flag, tab text, the starting values,
  // then the limits and the attachment.
  const std::vector<std::string> order = {"SetValue 32", "GetString 20", "SetValue 21", "SetValue 8", "SetValue 1",
                                          "SetValue 2",  "SetValue 4",   "SetValue 6",  "SetValue 7", "SetValue 14",
                                          "SetValue 15", "SetValue 17",  "SetValue 31", "SetValue 33", "SetValue 30",
                                          "SetValue 34", "SetValue 22",  "Attach",      "Validate"};
  int last = -1;
  for (const std::string& call : order) {
    const int at = Index(p.calls, call);
    EXPECT_GT(at, last) << call;
    last = at;
  }
  EXPECT_EQ(p.setTexts.at(2), u"Alice");
  EXPECT_EQ(p.setTexts.at(4), u"Secret1");  // deciphered
  EXPECT_EQ(p.setTexts.at(6), u"pm.example.test");
  EXPECT_EQ(p.setTexts.at(7), u"9094");
  const std::u16string path = p.setTexts.at(8);
  EXPECT_EQ(path.rfind(u"HKEY_CURRENT_USER\\SOFTWARE\\Morvade Quel\\", 0), 0u);
  EXPECT_EQ(path.substr(path.size() - 14), u"\\PolicyManager");
  EXPECT_EQ(p.setBytes.at(1), 1);
  EXPECT_EQ(p.setBytes.at(33), 1);
  // The long login format: names up to 64, passwords up to 64.
  EXPECT_EQ(p.validatedLimits.wNameLimit, 64);
  EXPECT_EQ(p.validatedLimits.wPasswordLimit, 64);
  // Nothing changed: no Commit; with the login in force and value 33 set,
  // the site server is detected.
  EXPECT_FALSE(p.Called("Commit"));
  DWORD dw = 0, cb = sizeof(dw);
  ASSERT_TRUE(pd_->GetPrinterRegData("IsAutoDetectSiteServer", &dw, &cb));
  EXPECT_EQ(dw, 1u);
  EXPECT_EQ(ReadVqpmPasswordField(Record()->abVqpmPassword), u"Secret1");
}

TEST_F(AdminPolicyTest, ChangedSettingsAreStoredAndTheAccountCommitted) {
  StoreSettings();
  AnswerUnchanged();
  auto& p = Policy();
  p.texts[2] = u"Bob";
  p.texts[4] = u"Other2";
  p.texts[6] = u"pm2.example.test";
  p.dwordAnswers[15] = 7;
  p.byteAnswers[1] = 0;  // the policy login switched off
  Run(nullptr);
  const PRINTER_SETUP* s = Record();
  EXPECT_EQ(s->bVqpm, 0);
  EXPECT_EQ(std::u16string(s->wszVqpmUserName), u"Bob");
  EXPECT_EQ(ReadVqpmPasswordField(s->abVqpmPassword), u"Other2");
  // The password is kept in its stored form, never in clear.
  const std::u16string clear = u"Other2";
  EXPECT_NE(std::memcmp(s->abVqpmPassword, clear.data(), clear.size() * 2), 0);
  EXPECT_EQ(std::u16string(s->wServername), u"pm2.example.test");
  EXPECT_EQ(s->dwPolicyNotifyRefuse, 7u);
  EXPECT_TRUE(p.Called("Commit"));
  // The policy login is off: no validation, and no site-server detection.
  EXPECT_FALSE(p.Called("Validate"));
  DWORD dw = 1, cb = sizeof(dw);
  ASSERT_TRUE(pd_->GetPrinterRegData("IsAutoDetectSiteServer", &dw, &cb));
  EXPECT_EQ(dw, 0u);
}

TEST_F(AdminPolicyTest, ARefusedValidationKeepsTheDialogOpenAndCancelKeepsTheRecord) {
  StoreSettings();
  AnswerUnchanged();
  Policy().validateAnswer = 0;
  Policy().texts[2] = u"Bob";
  bool stayedOpen = false;
  EXPECT_EQ(Run(nullptr, nullptr, &stayedOpen), 0);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(Policy().Called("Validate"));
  EXPECT_EQ(std::u16string(Record()->wszVqpmUserName), u"Alice");
  EXPECT_FALSE(Policy().Called("Commit"));
  EXPECT_EQ(state_->objectsDestroyed, 1);
}

TEST_F(AdminPolicyTest, WithoutTheInstalledByteTheModuleIsNotLoaded) {
  StoreSettings();
  Record()->bInstallVqpm = 0;
  int tabs = 0;
  EXPECT_EQ(Run(nullptr, &tabs), 1);
  EXPECT_EQ(tabs, 2);
  EXPECT_EQ(state_->objectsMade, 0);
  EXPECT_TRUE(Policy().calls.empty());
}

TEST_F(AdminPolicyTest, ThePolicyLoginSwitchesJobAccountingAndUserLoginOff) {
  SetBit(206, 23, true);
  SetBit(190, 12, true);
  StoreSettings();
  Record()->sAdminFlags2.bUserLogin = 1;
  Record()->sAdminFlags.dwFlags |= 1u << 2;
  AnswerUnchanged();
  Policy().texts[11] = u"Carol";  // the module keeps another account
  int tabs = 0;
  EXPECT_EQ(Run([](HWND h) { ASSERT_TRUE(zv::ui::ClickTab(GetDlgItem(h, CAdminDlg2::kTabControl), 4)); }, &tabs), 1);
  EXPECT_EQ(tabs, 5);
  EXPECT_EQ(Record()->sAdminFlags2.bUserLogin, 0);
  EXPECT_EQ(Record()->sAdminFlags.dwFlags & (1u << 2), 0u);
  EXPECT_NE(Record()->sAdminFlags.dwFlags & (1u << 6), 0u);  // colour page count
  // User login switched off under the policy login: the account changed.
  EXPECT_TRUE(Policy().Called("Commit"));
}

}  // namespace

namespace {

// Without a stored user name the long login format hands the module the
// domain part of the logged-on user's name with its backslash; a local
// account has no domain part.
TEST_F(AdminPolicyTest, AnEmptyUserNameGivesTheDomainPart) {
  struct Case {
    const char* domain;
    std::u16string expected;
  } cases[] = {{"corp.example.test", u"corp.example.test\\"}, {"", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.domain);
    zv::settings::ScopedSetting domain("DomainName", c.domain);
    *state_ = pdtest::PolicyStandInModuleState{};
    StoreSettings();
    Record()->wszVqpmUserName[0] = 0;
    Policy().validateAnswer = 0;  // OK stays refused; Cancel stores nothing
    Run(nullptr);
    ASSERT_EQ(Policy().setTexts.count(2), 1u);
    EXPECT_EQ(Policy().setTexts.at(2), c.expected);
  }
}

}  // namespace

namespace {

// Print management installed but no module among the driver's files: the
// dialog has its two pages and OK closes without any policy step.
TEST_F(AdminPolicyTest, WithoutTheModuleFileTheDialogHasNoPolicyPage) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(uitest::kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                            {u"VQRc60_ENU.dll"}));
  pd_ = Bind("0x0409");
  SetBit(206, 23, false);
  SetBit(202, 0, false);
  SetBit(190, 12, false);
  StoreSettings();
  const std::vector<BYTE> before(reinterpret_cast<const BYTE*>(Record()),
                                 reinterpret_cast<const BYTE*>(Record()) + sizeof(PRINTER_SETUP));
  int tabs = 0;
  EXPECT_EQ(Run(nullptr, &tabs), 1);
  EXPECT_EQ(tabs, 2);
  EXPECT_EQ(state_->objectsMade, 0);
  EXPECT_TRUE(Policy().calls.empty());
  // The policy fields stay as they were.
  EXPECT_EQ(std::memcmp(Record()->wszVqpmUserName, before.data() + offsetof(PRINTER_SETUP, wszVqpmUserName),
                        sizeof(Record()->wszVqpmUserName)),
            0);
  EXPECT_EQ(Record()->bVqpm, 1);
}

}  // namespace
