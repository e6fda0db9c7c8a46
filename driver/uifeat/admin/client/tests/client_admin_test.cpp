// The client settings dialog over the stand-in resource module and a real
// printer-data object: its template by the setup record, the e-mail part,
// help and labels (the frame); the management code and the user login with
// their stores (the main parts); the print-management panel of the
// stand-in policy module.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/protected_password.h"
#include "framework/setup_password_field.h"
#include "modal_script.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "policy_stand_in_module.h"
#include "uifeat/admin_client_dlg.h"

namespace {

using zvtest::ModalScript;

constexpr char16_t kModule[] = u"VQPC60_ZV.DLL";

// The parts a setup record can ask for.
enum Part : unsigned { kJA = 1, kUL = 2, kPM = 4, kEM = 8 };

class ClientAdminTest : public admintest::AdminHostTest {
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
    pd_->thisClient = 0;
    // A model with job accounting and user login, 16-character IDs, codes
    // of 7 or 4 digits.
    SetBit(202, 0, true);
    SetBit(190, 12, false);
    SetBit(206, 23, true);
    SetBit(198, 15, false);
    SetWord(258, 0);
    SetWord(298, 0);
    SetWord(312, 0);
    for (const char* name : {"ZvJobAccountClient", "ZvUseJobAccountClient", "ZvUserLoginIDClient",
                             "ZvUserLoginPassClient", "ZvUseUserLoginClient", "ZvJobEmailClient"}) {
      pd_->DeletePrinterRegData(name);
      pd_->DeleteUserReg(name);
    }
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    AdminHostTest::TearDown();
  }
  PRINTER_SETUP* Record() { return pd_->GetPrinterSetup(); }
  pdtest::CPolicyMgrStandIn& Policy() { return state_->policy; }

  void Ask(unsigned parts, const char* code = "1234567") {
    PRINTER_SETUP* s = Record();
    s->sAdminFlags.dwFlags = (parts & kJA) ? (1u << 2) : 0;
    s->sAdminFlags.bFixedCode = (parts & kJA) ? 1 : 0;
    s->sAdminFlags.bCodeList = 0;
    std::memset(s->sAdminFlags.szManageCode, 0, sizeof(s->sAdminFlags.szManageCode));
    std::memcpy(s->sAdminFlags.szManageCode, code, std::strlen(code));
    s->sAdminFlags2.bUserLogin = (parts & kUL) ? 1 : 0;
    s->sAdminFlags2.bUserIDList = 0;
    s->sAdminFlags2.bPrompt = 0;
    s->bInstallVqpm = (parts & kPM) ? 1 : 0;
    s->bVqpm = (parts & kPM) ? 1 : 0;
    s->dwPolicyManagerAuthentication = 0;
    s->bJobEmail = (parts & kEM) ? 1 : 0;
    s->bJobEmailOption = (parts & kEM) ? 1 : 0;
    zv::StrCopy(s->wszJobEmail, 129, u"team@example.test");
  }
  void SetupLogin(const char* id, const char* password) {
    PRINTER_SETUP* s = Record();
    std::memset(s->sAdminFlags2.szUserID, 0, sizeof(s->sAdminFlags2.szUserID));
    std::memcpy(s->sAdminFlags2.szUserID, id, std::strlen(id));
    ASSERT_TRUE(WriteStoredPassword(s->sAdminFlags2.szPassword, kSetupLoginPasswordWidth, password));
  }

  // Opens the dialog, runs `edit`, presses OK (and Cancel when OK left it
  // open); *pStayedOpen tells whether OK was refused.
  INT_PTR Run(const std::function<void(HWND)>& edit, bool bJobTab = false, bool* pStayedOpen = nullptr,
              bool bOk = true) {
    CAdminClientDlg dlg(bJobTab);
    ModalScript script;
    script.Then([&](HWND h) {
      if (edit) edit(h);
      if (!IsWindow(h)) return;
      if (bOk) {
        zv::ui::Click(GetDlgItem(h, IDOK));
        zv::ui::PumpUntilIdle();
      }
      if (pStayedOpen) *pStayedOpen = IsWindow(h) && IsWindowVisible(h);
      if (IsWindow(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    const INT_PTR rc = dlg.DoModal(nullptr, nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  // Replaces the edit's text as typed.
  static void TypeInto(HWND h, INT id, const std::u16string& text) {
    HWND edit = GetDlgItem(h, id);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    zv::ui::Press(VK_DELETE);
    zv::ui::Type(text);
    zv::ui::PumpUntilIdle();
  }
  static bool Enabled(HWND h, INT id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
  static bool Shown(HWND h, INT id) { return IsWindowVisible(GetDlgItem(h, id)) != FALSE; }

  std::vector<BYTE> UserValue(const char* name) {
    DWORD cb = 0;
    if (!pd_->GetUserReg(name, nullptr, &cb) || cb == 0) return {};
    std::vector<BYTE> v(cb);
    if (!pd_->GetUserReg(name, v.data(), &cb)) return {};
    v.resize(cb);
    return v;
  }
  std::vector<BYTE> PrinterValue(const char* name) {
    DWORD cb = 0;
    if (!pd_->GetPrinterRegData(name, nullptr, &cb) || cb == 0) return {};
    std::vector<BYTE> v(cb);
    if (!pd_->GetPrinterRegData(name, v.data(), &cb)) return {};
    v.resize(cb);
    return v;
  }
  static std::string AsText(const std::vector<BYTE>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), strnlen(reinterpret_cast<const char*>(v.data()), v.size()));
  }
  static bool HoldsBytes(const std::vector<BYTE>& v, const std::string& text) {
    return std::search(v.begin(), v.end(), text.begin(), text.end()) != v.end();
  }
  std::vector<std::u16string> ShownTexts() {
    std::vector<std::u16string> out;
    for (const auto& r : zv::msgbox::Shown()) out.push_back(r.text + u" | " + r.caption);
    return out;
  }

  HMODULE module_ = nullptr;
  pdtest::PolicyStandInModuleState* state_ = nullptr;
};

// ---- The frame ----------------------------------------------------------------------------------

TEST_F(ClientAdminTest, TheTemplateAndThePanelOffsetFollowTheSetupRecord) {
  struct Row {
    unsigned parts;
    WORD wLanguage;  // the setup record's language override (0: none)
    DWORD dwPolicy;  // +4172
    WORD wTemplate;
    LONG nOffset;
  } const rows[] = {
      {kJA, 0, 0, 11192, 0},           {kJA, 0x0401, 0, 11193, 0},     {kJA | kPM, 0, 0, 11210, 115},
      {kJA | kUL | kEM, 0, 0, 11192, 0}, {kUL, 0, 0, 11198, 0},       {kUL | kPM, 0x040D, 0, 11213, 135},
      {kPM | kEM, 0, 0, 5259, 105},    {kPM, 0, 0, 2604, 0},           {kPM | kEM, 0, 2, 5257, 0},
      {kEM, 0x040D, 0, 5258, 0},       {kPM, 0, 2, 0, 0},              {0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    Ask(r.parts);
    Record()->bUserSetChange = r.wLanguage ? 1 : 0;
    Record()->dwUserLangID = r.wLanguage;
    Record()->dwPolicyManagerAuthentication = r.dwPolicy;
    CAdminClientDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    EXPECT_EQ(dlg.SelectTemplate(), r.wTemplate) << r.parts << " " << r.wLanguage;
    EXPECT_EQ(dlg.GetPanelOffset(), r.nOffset) << r.parts;
  }
  // A code list (+21) or the job-accounting bit 4 is no client code; a
  // model without job accounting neither.
  Ask(kJA);
  Record()->sAdminFlags.bCodeList = 1;
  CAdminClientDlg list;
  list.Init(nullptr, nullptr, &collection_);
  EXPECT_EQ(list.SelectTemplate(), 0);
  Ask(kJA);
  Record()->sAdminFlags.dwFlags |= 1u << 4;
  EXPECT_EQ(list.SelectTemplate(), 0);
  Ask(kJA);
  SetBit(202, 0, false);
  EXPECT_EQ(list.SelectTemplate(), 0);
  SetBit(190, 12, true);
  EXPECT_EQ(list.SelectTemplate(), 11192);
  // No part: the dialog is not shown.
  Ask(0);
  CAdminClientDlg none;
  EXPECT_EQ(none.DoModal(nullptr, nullptr, &collection_), -1);
}

TEST_F(ClientAdminTest, TheEmailPartLoadsChecksAndStoresThePerUserAddress) {
  Ask(kJA | kEM);
  // A stored address that differs enables both restore buttons.
  const char stored[129] = "me@example.test";
  ASSERT_TRUE(pd_->SetUserReg("ZvJobEmailClient", stored, REG_BINARY, sizeof(stored)));
  bool bStayed = false;
  std::u16string shown;
  bool bRestore = false;
  INT_PTR rc = Run(
      [&](HWND h) {
        shown = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kEmailEdit));
        bRestore = Enabled(h, CAdminClientDlg::kRestore);
        admintest::Snapshot(h, "client-accounting-email");
        // Emptied, OK refuses with 8595.
        TypeInto(h, CAdminClientDlg::kEmailEdit, u"");
        zv::ui::Click(GetDlgItem(h, IDOK));
        zv::ui::PumpUntilIdle();
        EXPECT_TRUE(IsWindowVisible(h));
        TypeInto(h, CAdminClientDlg::kEmailEdit, u"a b@example.test");
        zv::ui::Click(GetDlgItem(h, IDOK));
        zv::ui::PumpUntilIdle();
        EXPECT_TRUE(IsWindowVisible(h));
        TypeInto(h, CAdminClientDlg::kEmailEdit, u"new@example.test");
      },
      false, &bStayed);
  EXPECT_EQ(rc, 1);
  EXPECT_FALSE(bStayed);
  EXPECT_EQ(shown, u"me@example.test");
  EXPECT_TRUE(bRestore);
  ASSERT_EQ(ShownTexts().size(), 2u);
  EXPECT_EQ(ShownTexts()[0], Text(8595) + u" | " + Text(8599));
  EXPECT_EQ(ShownTexts()[1], Text(8600) + u" | " + Text(8599));
  const std::vector<BYTE> value = UserValue("ZvJobEmailClient");
  EXPECT_EQ(value.size(), 129u);
  EXPECT_EQ(AsText(value), "new@example.test");

  // An address equal to the setup record's leaves the buttons to the code:
  // equal, both disabled; restore brings the setup address back.
  ASSERT_TRUE(pd_->DeleteUserReg("ZvJobEmailClient"));
  rc = Run([&](HWND h) {
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kEmailEdit)), u"team@example.test");
    EXPECT_FALSE(Enabled(h, CAdminClientDlg::kRestore));
    TypeInto(h, CAdminClientDlg::kEmailEdit, u"x@example.test");
    EXPECT_TRUE(Enabled(h, CAdminClientDlg::kRestore));
    zv::ui::Click(GetDlgItem(h, CAdminClientDlg::kRestore));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kEmailEdit)), u"team@example.test");
    EXPECT_FALSE(Enabled(h, CAdminClientDlg::kRestore));
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(AsText(UserValue("ZvJobEmailClient")), "team@example.test");
}

TEST_F(ClientAdminTest, JobTabModeHidesTheEmailGroupAndMovesTheButtonsUp) {
  Ask(kJA | kEM);
  RECT okNormal{}, okJob{}, dlgNormal{}, dlgJob{}, frame{}, restoreJob{};
  Run(
      [&](HWND h) {
        okNormal = zv::ui::WindowRect(GetDlgItem(h, IDOK));
        dlgNormal = zv::ui::WindowRect(h);
        frame = zv::ui::WindowRect(GetDlgItem(h, CAdminClientDlg::kEmailFrame));
        EXPECT_TRUE(Shown(h, CAdminClientDlg::kEmailEdit));
      },
      false, nullptr, false);
  Run(
      [&](HWND h) {
        okJob = zv::ui::WindowRect(GetDlgItem(h, IDOK));
        dlgJob = zv::ui::WindowRect(h);
        restoreJob = zv::ui::WindowRect(GetDlgItem(h, CAdminClientDlg::kRestore));
        for (INT id : {CAdminClientDlg::kEmailTitle, CAdminClientDlg::kEmailFrame, CAdminClientDlg::kEmailLabel,
                       CAdminClientDlg::kEmailEdit})
          EXPECT_FALSE(Shown(h, id)) << id;
        admintest::Snapshot(h, "client-accounting-job-tab");
      },
      true);
  // The restore button takes the frame's place; OK and the dialog's
  // height move by the same distance.
  EXPECT_EQ(restoreJob.top, frame.top);
  const LONG dy = okNormal.top - okJob.top;
  EXPECT_GT(dy, 0);
  EXPECT_EQ((dlgNormal.bottom - dlgNormal.top) - (dlgJob.bottom - dlgJob.top), dy);
  // Job-tab mode neither reads nor writes the address.
  EXPECT_TRUE(UserValue("ZvJobEmailClient").empty());
}

TEST_F(ClientAdminTest, HelpTopicsAndLabelsWithoutMnemonic) {
  struct Row {
    unsigned parts;
    bool bJobTab;
    INT nCtrl;
    DWORD dwTopic;
  } const rows[] = {
      {kJA | kEM, false, 5265, 312}, {kJA | kEM, false, 5128, 1338}, {kJA, true, 5128, 61385},
      {kUL, false, 1508, 1900},      {kUL, true, 1508, 61384},       {kUL | kEM, false, 5266, 312},
      {kEM, false, 5266, 5156},
  };
  for (const Row& r : rows) {
    Ask(r.parts);
    DWORD topic = 0;
    CAdminClientDlg dlg(r.bJobTab);
    ModalScript script;
    script.Then([&](HWND h) {
      topic = dlg.HelpTopicFor(r.nCtrl);
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
    EXPECT_EQ(topic, r.dwTopic) << r.parts << " " << r.nCtrl;
  }
  // The job-accounting labels lose their mnemonic.
  Ask(kJA);
  std::u16string label;
  Run([&](HWND h) { label = zv::ui::Text(GetDlgItem(h, 5127)); }, false, nullptr, false);
  EXPECT_EQ(label, u"Job Accounting");

  struct Strip {
    const char* language;
    std::u16string in, out;
  } const strips[] = {
      {"0x0411", u"Code (&C):", u"Code :"}, {"0x0411", u"&Code:", u"Code:"}, {"0x0409", u"&Code (&C)", u"Code (&C)"},
      {"0x0409", u"A && B &C", u"A && B &C"},
  };
  for (const Strip& s : strips) {
    pd_ = Bind(s.language);
    Ask(kJA);
    CAdminClientDlg dlg;
    dlg.Init(nullptr, nullptr, &collection_);
    dlg.SelectTemplate();
    WCHAR text[BaseDlg::kResStringChars] = {};
    zv::StrCopy(text, BaseDlg::kResStringChars, s.in);
    dlg.StripMnemonic(text);
    EXPECT_EQ(std::u16string(text), s.out) << s.language;
  }
}

TEST_F(ClientAdminTest, OkClosesWhereNoCheckApplies) {
  // Print management is on but its module is not in the driver folder: no
  // panel and no main part. OK closes (no check applies) and writes
  // nothing.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(uitest::kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                            {u"VQRc60_ENU.dll"}));
  pd_ = Bind("0x0409");
  Ask(kPM);
  bool bStayed = true;
  EXPECT_EQ(Run(nullptr, false, &bStayed), 1);
  EXPECT_FALSE(bStayed);
  EXPECT_EQ(state_->objectsMade, 0);
  // Job-tab mode with the e-mail address alone: nothing to check either.
  Ask(kEM);
  bStayed = true;
  EXPECT_EQ(Run(nullptr, true, &bStayed), 1);
  EXPECT_FALSE(bStayed);
  EXPECT_TRUE(UserValue("ZvJobEmailClient").empty());
}

}  // namespace
