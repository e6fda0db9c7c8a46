// The client settings dialog over the stand-in resource module and a real
// printer-data object: its template by the setup record, the e-mail part,
// help and labels (the frame); the management code and the user login with
// their stores (the main parts); the print-management panel of the
// stand-in policy module.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "debug_switch_support.h"
#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/protected_password.h"
#include "framework/setup_password_field.h"
#include "framework/vqpm_policy.h"
#include "modal_script.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "policy_stand_in_module.h"
#include "uifeat/admin_client_dlg.h"
#include "vtable_slots.h"

namespace {

using zvtest::ModalScript;

// Used both in the driver's file list and for loading the policy module; the panel test checks
// that the dialog hands on this same name.
constexpr char16_t kModule[] = u"VQPC60_ZV.DLL";

// The parts a setup record can ask for.
enum Part : unsigned { kJA = 1, kUL = 2, kPM = 4, kEM = 8 };

// A test sets the record with Ask and SetupLogin, opens the dialog with Run, and then reads the
// results from the two stores, the message boxes and the policy object. The model's bits and words
// are set between these steps where the model matters.
class ClientAdminTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    // A fatal failure in the base's SetUp only returns from that function, so it has to be asked
    // for before going on.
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
    // Either this bit or bit 0 of 202 turns job accounting on, as the template test shows, so this
    // one is cleared to leave the other in charge.
    SetBit(190, 12, false);
    SetBit(206, 23, true);
    // Off, the model takes codes of 4 or 7 digits; on, the code-length test gets 1 to 8 digits
    // accepted.
    SetBit(198, 15, false);
    // Words 258 and 298 at zero give the 16-character login. TheThreeLoginKindsCheckWhatIsTyped
    // sets 258 to 1 for 64 characters and 298 to 40 for long IDs.
    SetWord(258, 0);
    SetWord(298, 0);
    SetWord(312, 0);
    // The dialog writes to the printer data or to the user's store, depending on thisClient, so
    // both are emptied before a test starts.
    for (const char* name : {"ZvJobAccountClient", "ZvUseJobAccountClient", "ZvUserLoginIDClient",
                             "ZvUserLoginPassClient", "ZvUseUserLoginClient", "ZvJobEmailClient"}) {
      pd_->DeletePrinterRegData(name);
      pd_->DeleteUserReg(name);
    }
  }
  void TearDown() override {
    // The handle is still null when SetUp stopped early.
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    AdminHostTest::TearDown();
  }
  PRINTER_SETUP* Record() { return pd_->GetPrinterSetup(); }
  pdtest::CPolicyMgrStandIn& Policy() { return state_->policy; }

  // Sets the record for just the parts named, switching off those of an earlier call. The language
  // override and the login pair are not touched, so tests that change them must set them
  // themselves.
  void Ask(unsigned parts, const char* code = "1234567") {
    PRINTER_SETUP* s = Record();
    // The whole word is replaced, so a bit a test has added, such as bit 4 in the template test,
    // is gone after the next call.
    s->sAdminFlags.dwFlags = (parts & kJA) ? (1u << 2) : 0;
    s->sAdminFlags.bFixedCode = (parts & kJA) ? 1 : 0;
    s->sAdminFlags.bCodeList = 0;
    // Clearing first keeps a shorter code from ending in the digits of a longer one, as "1234"
    // written over "1234567" would.
    std::memset(s->sAdminFlags.szManageCode, 0, sizeof(s->sAdminFlags.szManageCode));
    std::memcpy(s->sAdminFlags.szManageCode, code, std::strlen(code));
    s->sAdminFlags2.bUserLogin = (parts & kUL) ? 1 : 0;
    s->sAdminFlags2.bUserIDList = 0;
    s->sAdminFlags2.bPrompt = 0;
    s->bInstallVqpm = (parts & kPM) ? 1 : 0;
    s->bVqpm = (parts & kPM) ? 1 : 0;
    // Tests that need another value set it after this call, since each call brings it back to 0.
    s->dwPolicyManagerAuthentication = 0;
    s->bJobEmail = (parts & kEM) ? 1 : 0;
    s->bJobEmailOption = (parts & kEM) ? 1 : 0;
    // Written even without kEM; the two flags above decide whether the dialog has the address.
    zv::StrCopy(s->wszJobEmail, 129, u"team@example.test");
  }
  // Fills the pair of the 16-character login, the password in its stored form. The other kinds
  // read sAdminFlags3, which tests fill directly.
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
      // The edit step may have closed the dialog itself, and then there is nothing left to press.
      if (!IsWindow(h)) return;
      if (bOk) {
        zv::ui::Click(GetDlgItem(h, IDOK));
        zv::ui::PumpUntilIdle();
      }
      // Taken before Cancel, so it shows what OK did. With bOk false it merely says that the
      // dialog is open.
      if (pStayedOpen) *pStayedOpen = IsWindow(h) && IsWindowVisible(h);
      // Without this the modal loop would go on after a refused OK and DoModal would not return.
      if (IsWindow(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    // 1 means OK was accepted. A refused OK ends through Cancel and gives 0, so tests read the
    // result together with *pStayedOpen.
    const INT_PTR rc = dlg.DoModal(nullptr, nullptr, &collection_);
    // A script step left over would mean that no dialog opened and the edit step's checks never
    // ran.
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  // Replaces the edit's text as typed.
  static void TypeInto(HWND h, INT id, const std::u16string& text) {
    HWND edit = GetDlgItem(h, id);
    // Key presses carry no window and go to the focus, so the edit must have it first.
    SetFocus(edit);
    // 0 and -1 select the whole text, and the Delete key then removes it. Empty text therefore
    // just clears the edit, and real key input lets the dialog's checks of typed characters run.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    zv::ui::Press(VK_DELETE);
    zv::ui::Type(text);
    zv::ui::PumpUntilIdle();
  }
  static bool Enabled(HWND h, INT id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
  static bool Shown(HWND h, INT id) { return IsWindowVisible(GetDlgItem(h, id)) != FALSE; }

  // Asks for the size, then reads. A missing value and an empty one both give an empty vector, so
  // tests for a removed value use empty().
  std::vector<BYTE> UserValue(const char* name) {
    DWORD cb = 0;
    if (!pd_->GetUserReg(name, nullptr, &cb) || cb == 0) return {};
    std::vector<BYTE> v(cb);
    if (!pd_->GetUserReg(name, v.data(), &cb)) return {};
    v.resize(cb);
    return v;
  }
  std::vector<BYTE> PrinterValue(const char* name) {
    // One read into a large buffer, then cut to the size reported, so tests can compare the exact
    // length stored.
    std::vector<BYTE> v(4096);
    DWORD cb = static_cast<DWORD>(v.size());
    if (!pd_->GetPrinterRegData(name, v.data(), &cb)) return {};
    v.resize(cb);
    return v;
  }
  static std::string AsText(const std::vector<BYTE>& v) {
    // The length is bounded by the vector, since a stored value need not end in a zero.
    return std::string(reinterpret_cast<const char*>(v.data()), strnlen(reinterpret_cast<const char*>(v.data()), v.size()));
  }
  static bool HoldsBytes(const std::vector<BYTE>& v, const std::string& text) {
    return std::search(v.begin(), v.end(), text.begin(), text.end()) != v.end();
  }
  std::vector<std::u16string> ShownTexts() {
    // Text and caption are joined in one string, so a single comparison covers both, in the order
    // the boxes appeared.
    std::vector<std::u16string> out;
    for (const auto& r : zv::msgbox::Shown()) out.push_back(r.text + u" | " + r.caption);
    return out;
  }

  HMODULE module_ = nullptr;
  pdtest::PolicyStandInModuleState* state_ = nullptr;
};

// ---- The frame ----------------------------------------------------------------------------------

// The two slots of the base: the deleting destructor and LoadResString.
TEST(ClientAdminSlots, DestructorAndLoadResString) {
  // Where the C++ ABI gives a virtual destructor two table entries, 0 and 1, the method declared
  // after it is entry 2.
  EXPECT_EQ((ZV_SLOT_OF(CAdminClientDlg, LoadResString)).entry, 2u);
  // Deleting through the base pointer reaches the derived destructor only through the virtual
  // table.
  BaseDlg* pDlg = new CAdminClientDlg(true);
  delete pDlg;
}

// Each row sets the parts, a language and the policy value, and expects a template and the panel's
// vertical offset. With kPM and kEM, policy 0 gives template 5259 and offset 105, while policy 2
// gives 5257 and offset 0.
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
    // Ask does not reset the language, so every row writes it, also the rows without one;
    // otherwise 0x0401 from one row would reach the next.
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
  // One Init serves all the checks below: SelectTemplate goes by the record and the model as they
  // are at each call, so the same object answers 0 and later 11192.
  list.Init(nullptr, nullptr, &collection_);
  EXPECT_EQ(list.SelectTemplate(), 0);
  // Asking again undoes the change made before, so each check below has one cause for its answer.
  Ask(kJA);
  Record()->sAdminFlags.dwFlags |= 1u << 4;
  EXPECT_EQ(list.SelectTemplate(), 0);
  Ask(kJA);
  SetBit(202, 0, false);
  EXPECT_EQ(list.SelectTemplate(), 0);
  // Bit 0 of 202 is still off here, so this bit alone brings job accounting back.
  SetBit(190, 12, true);
  EXPECT_EQ(list.SelectTemplate(), 11192);
  // No part: the dialog is not shown.
  Ask(0);
  CAdminClientDlg none;
  // Without a template DoModal returns at once with -1, so no script is needed to close anything.
  EXPECT_EQ(none.DoModal(nullptr, nullptr, &collection_), -1);
}

TEST_F(ClientAdminTest, TheEmailPartLoadsChecksAndStoresThePerUserAddress) {
  Ask(kJA | kEM);
  // A stored address that differs enables both restore buttons.
  const char stored[129] = "me@example.test";
  // The whole 129-byte field is stored, as the dialog itself does when it saves.
  ASSERT_TRUE(pd_->SetUserReg("ZvJobEmailClient", stored, REG_BINARY, sizeof(stored)));
  bool bStayed = false;
  std::u16string shown;
  bool bRestore = false;
  // The edit step presses OK twice on bad addresses and leaves a good one; the OK that Run presses
  // is the one that closes the dialog.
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
        // The space makes this address invalid, which brings a different message from the empty
        // one: 8600 instead of 8595.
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
  // Exactly two boxes prove that the last OK brought none.
  ASSERT_EQ(ShownTexts().size(), 2u);
  EXPECT_EQ(ShownTexts()[0], Text(8595) + u" | " + Text(8599));
  EXPECT_EQ(ShownTexts()[1], Text(8600) + u" | " + Text(8599));
  const std::vector<BYTE> value = UserValue("ZvJobEmailClient");
  // The value has the field's full width, not the text's length.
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
  // Unlike the code and the login, an address equal to the setup's is written and not removed.
  EXPECT_EQ(AsText(UserValue("ZvJobEmailClient")), "team@example.test");
}

// Opens the same parts twice, in normal and in job-tab mode, and compares the window positions.
// The first run ends with Cancel, the second with OK, so the empty store at the end also covers an
// accepted job-tab dialog.
TEST_F(ClientAdminTest, JobTabModeHidesTheEmailGroupAndMovesTheButtonsUp) {
  Ask(kJA | kEM);
  RECT okNormal{}, okJob{}, dlgNormal{}, dlgJob{}, frame{}, restoreJob{};
  Run(
      [&](HWND h) {
        // The positions are copied while the dialog lives, as its windows are gone when Run
        // returns.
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
  // The distance OK moved up; the dialog must shrink by the same amount, or a gap or a cut-off
  // button row would remain.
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
  // The same control can have several topics: 5128 gives 1338 in normal mode and 61385 in job-tab
  // mode, and 5266 gives 312 beside the login but 5156 with the address alone.
  for (const Row& r : rows) {
    Ask(r.parts);
    DWORD topic = 0;
    CAdminClientDlg dlg(r.bJobTab);
    ModalScript script;
    script.Then([&](HWND h) {
      // Asked while the dialog is open, on the object itself, which is why Run is not used here.
      topic = dlg.HelpTopicFor(r.nCtrl);
      if (r.parts == kEM) admintest::Snapshot(h, "client-email");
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
  // Under 0x0411 the bracketed mnemonic goes as a whole: "Code (&C):" becomes "Code :", with the
  // space kept. Under 0x0409 a leading mark is dropped and "(&C)" stays, while text whose first
  // mark is doubled is left alone.
  for (const Strip& s : strips) {
    // Bind gives a new printer-data object, so the record must be filled after it.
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
  // Bound again after the driver was registered without the module, so the dialog works with the
  // new file list.
  pd_ = Bind("0x0409");
  Ask(kPM);
  // Starts as true, so the check below fails if the edit step never ran.
  bool bStayed = true;
  EXPECT_EQ(Run(nullptr, false, &bStayed), 1);
  EXPECT_FALSE(bStayed);
  // The policy module is still loaded by the fixture, so a zero shows that the dialog did not ask
  // it for a panel.
  EXPECT_EQ(state_->objectsMade, 0);
  // Job-tab mode with the e-mail address alone: nothing to check either.
  Ask(kEM);
  bStayed = true;
  EXPECT_EQ(Run(nullptr, true, &bStayed), 1);
  EXPECT_FALSE(bStayed);
  EXPECT_TRUE(UserValue("ZvJobEmailClient").empty());
}


// ---- The management code ------------------------------------------------------------------------

TEST_F(ClientAdminTest, TheCodeLengthsOfTheModelPassOrWarn) {
  // The 4- and 7-digit model refuses 5 digits and an empty code with 974. The 8-digit model takes
  // "1" as well as "12345678" and refuses the empty code with 988.
  struct Row {
    bool b8Digits;
    std::u16string typed;
    UINT uWarning;  // 0: OK closes
  } const rows[] = {
      {false, u"1234", 0}, {false, u"7654321", 0}, {false, u"12345", 974}, {false, u"", 974},
      {true, u"12345678", 0}, {true, u"1", 0},      {true, u"", 988},
  };
  for (const Row& r : rows) {
    // The boxes add up over the rows, and the checks below count those of one row.
    zv::msgbox::Clear();
    SetBit(198, 15, r.b8Digits);
    Ask(kJA);
    bool bStayed = true;
    const INT_PTR rc = Run([&](HWND h) { TypeInto(h, CAdminClientDlg::kCodeEdit, r.typed); }, false, &bStayed);
    EXPECT_EQ(rc, r.uWarning ? 0 : 1) << r.b8Digits << " " << zv::Utf16ToUtf8(r.typed);
    EXPECT_EQ(bStayed, r.uWarning != 0);
    if (r.uWarning) {
      ASSERT_EQ(ShownTexts().size(), 1u);
      EXPECT_EQ(ShownTexts()[0], Text(r.uWarning) + u" | " + Text(975));
    } else {
      EXPECT_TRUE(ShownTexts().empty());
      // None of the accepted codes equals the setup's 1234567, which would be removed instead of
      // stored.
      EXPECT_EQ(AsText(PrinterValue("ZvJobAccountClient")), r.typed == u"7654321" || r.typed == u"1234" ||
                                                                      r.typed == u"12345678" || r.typed == u"1"
                                                                  ? zv::Utf16ToUtf8(r.typed)
                                                                  : "");
    }
  }
}

// The letter is typed behind the third digit of "123456". The edit becomes empty while the dialog
// still holds the setup's code, so the restore button stays disabled.
TEST_F(ClientAdminTest, ALetterTypedIntoTheCodeEmptiesTheEditAndKeepsTheCode) {
  for (bool b8Digits : {false, true}) {
    SetBit(198, 15, b8Digits);
    Ask(kJA, "123456");
    std::u16string after;
    std::string code;
    bool bRestore = true;
    // Built here instead of in Run, because GetManageCode is asked on the dialog object while it
    // is open.
    CAdminClientDlg dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      HWND edit = GetDlgItem(h, CAdminClientDlg::kCodeEdit);
      SetFocus(edit);
      SendMessageW(edit, EM_SETSEL, 3, 3);
      zv::ui::Type(u"x");
      zv::ui::PumpUntilIdle();
      after = zv::ui::Text(edit);
      code = dlg.GetManageCode();
      bRestore = Enabled(h, CAdminClientDlg::kRestore);
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
    EXPECT_EQ(after, u"") << b8Digits;
    EXPECT_EQ(code, "123456") << b8Digits;
    EXPECT_FALSE(bRestore) << b8Digits;
  }
}

// Goes through the local store, then the user's. In both, saving the setup's own code removes the
// override and its flag instead of storing a copy.
TEST_F(ClientAdminTest, TheCodeIsKeptLocallyOrPerUserAndRemovedWhenItIsTheSetupCode) {
  const DWORD dwOne = 1;
  // A local printer: the printer data; the setup's own code removes the
  // override and the flag.
  Ask(kJA);
  const char old[16] = "4321";
  // Placed in the printer data by hand, so the first run has an override to show and to remove.
  ASSERT_TRUE(pd_->SetPrinterRegData("ZvJobAccountClient", REG_BINARY, old, sizeof(old)));
  ASSERT_TRUE(pd_->SetPrinterRegData("ZvUseJobAccountClient", REG_DWORD, &dwOne, sizeof(dwOne)));
  std::u16string shown;
  bool bRestore = false;
  // Restore puts the setup's code into the edit, and the OK from Run then finds it equal and
  // deletes both values.
  EXPECT_EQ(Run([&](HWND h) {
              shown = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kCodeEdit));
              bRestore = Enabled(h, CAdminClientDlg::kRestore);
              zv::ui::Click(GetDlgItem(h, CAdminClientDlg::kRestore));
              zv::ui::PumpUntilIdle();
            }),
            1);
  EXPECT_EQ(shown, u"4321");
  EXPECT_TRUE(bRestore);
  EXPECT_TRUE(PrinterValue("ZvJobAccountClient").empty());
  EXPECT_TRUE(PrinterValue("ZvUseJobAccountClient").empty());
  EXPECT_EQ(Run([&](HWND h) { TypeInto(h, CAdminClientDlg::kCodeEdit, u"7777777"); }), 1);
  // Seven digits are stored in the full field of 16 bytes.
  EXPECT_EQ(PrinterValue("ZvJobAccountClient").size(), 16u);
  EXPECT_EQ(AsText(PrinterValue("ZvJobAccountClient")), "7777777");
  EXPECT_TRUE(UserValue("ZvJobAccountClient").empty());
  EXPECT_TRUE(UserValue("ZvUseJobAccountClient").empty());

  // A client of a shared printer: the user's store, with the flag.
  pd_->thisClient = 1;
  EXPECT_EQ(Run([&](HWND h) {
              shown = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kCodeEdit));
              TypeInto(h, CAdminClientDlg::kCodeEdit, u"1111");
            }),
            1);
  EXPECT_EQ(shown, u"1234567") << "the printer's override is not the user's";
  EXPECT_EQ(AsText(UserValue("ZvJobAccountClient")), "1111");
  const std::vector<BYTE> flag = UserValue("ZvUseJobAccountClient");
  ASSERT_EQ(flag.size(), 4u);
  // A DWORD of 1 starts with the byte 1 in little-endian order.
  EXPECT_EQ(flag[0], 1);
  EXPECT_EQ(Run([&](HWND h) { TypeInto(h, CAdminClientDlg::kCodeEdit, u"1234567"); }), 1);
  EXPECT_TRUE(UserValue("ZvJobAccountClient").empty());
  EXPECT_TRUE(UserValue("ZvUseJobAccountClient").empty());
  // A stored empty code is the setup's.
  const char empty[16] = {};
  // The value exists but holds only zeros, which must not show as an empty code.
  ASSERT_TRUE(pd_->SetUserReg("ZvJobAccountClient", empty, REG_BINARY, sizeof(empty)));
  Run([&](HWND h) { shown = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kCodeEdit)); }, false, nullptr, false);
  EXPECT_EQ(shown, u"1234567");
}

// ---- The user login ---------------------------------------------------------------------------------

TEST_F(ClientAdminTest, TheLoginIsKeptWithItsPasswordOnlyInStoredForm) {
  Ask(kUL);
  SetupLogin("1111", "2222");
  // Local: the printer data, the password as its 129-byte stored block.
  std::u16string id, password;
  bool bRestore = true;
  EXPECT_EQ(Run([&](HWND h) {
              id = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kLoginEdit));
              password = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kPasswordEdit));
              bRestore = Enabled(h, CAdminClientDlg::kRestore);
              admintest::Snapshot(h, "client-login");
              TypeInto(h, CAdminClientDlg::kLoginEdit, u"3333");
              TypeInto(h, CAdminClientDlg::kPasswordEdit, u"4444");
              EXPECT_TRUE(Enabled(h, CAdminClientDlg::kRestore));
            }),
            1);
  EXPECT_EQ(id, u"1111");
  EXPECT_EQ(password, u"2222");
  EXPECT_FALSE(bRestore);
  std::vector<BYTE> storedId = PrinterValue("ZvUserLoginIDClient");
  // The full 33-byte field is stored, although "3333" fills four bytes of it.
  EXPECT_EQ(storedId.size(), 33u);
  EXPECT_EQ(AsText(storedId), "3333");
  std::vector<BYTE> storedPassword = PrinterValue("ZvUserLoginPassClient");
  ASSERT_EQ(storedPassword.size(), 129u);
  EXPECT_FALSE(HoldsBytes(storedPassword, "4444"));
  EXPECT_TRUE(IsStoredForm(storedPassword.data(), 129));
  EXPECT_EQ(CAdminClientDlg::StoredLoginPassword(storedPassword.data(), 129), "4444");
  // The flag belongs to the user's store; a local override works without it.
  EXPECT_TRUE(PrinterValue("ZvUseUserLoginClient").empty());
  // Opened again it shows the override; the setup pair removes it.
  EXPECT_EQ(Run([&](HWND h) {
              id = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kLoginEdit));
              password = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kPasswordEdit));
              TypeInto(h, CAdminClientDlg::kLoginEdit, u"1111");
              TypeInto(h, CAdminClientDlg::kPasswordEdit, u"2222");
            }),
            1);
  EXPECT_EQ(id, u"3333");
  EXPECT_EQ(password, u"4444");
  EXPECT_TRUE(PrinterValue("ZvUserLoginIDClient").empty());
  EXPECT_TRUE(PrinterValue("ZvUserLoginPassClient").empty());

  // A client: the user's store, the password sealed, and the flag.
  pd_->thisClient = 1;
  EXPECT_EQ(Run([&](HWND h) {
              TypeInto(h, CAdminClientDlg::kLoginEdit, u"5555");
              TypeInto(h, CAdminClientDlg::kPasswordEdit, u"6666");
            }),
            1);
  EXPECT_EQ(AsText(UserValue("ZvUserLoginIDClient")), "5555");
  storedPassword = UserValue("ZvUserLoginPassClient");
  ASSERT_FALSE(storedPassword.empty());
  EXPECT_FALSE(HoldsBytes(storedPassword, "6666"));
  // Sealed, not the bare stored block: the value does not start with the
  // block "6666" gives. (Asking whether its first bytes read as some stored
  // block would fail by chance: random bytes do about once in 400.)
  std::vector<BYTE> bare(129);
  // The cipher state starts from zeros and is used for this block alone.
  Rc4State rc4{};
  ASSERT_EQ(EncryptStoredPassword(&rc4, bare.data(), "6666", 129), 129);
  EXPECT_FALSE(storedPassword.size() >= bare.size() &&
               std::memcmp(storedPassword.data(), bare.data(), bare.size()) == 0)
      << "sealed, not the bare stored block";
  // The stored value has its own length, which is passed in; 129 is the width of the block inside
  // it.
  EXPECT_EQ(ReadProtectedPassword(storedPassword.data(), static_cast<DWORD>(storedPassword.size()), 129), "6666");
  const std::vector<BYTE> flag = UserValue("ZvUseUserLoginClient");
  ASSERT_EQ(flag.size(), 4u);
  EXPECT_EQ(flag[0], 1);
  // A stored empty ID loads the setup pair.
  const char empty[33] = {};
  // The password 6666 remains stored, so getting 2222 shows that an empty ID sets aside the whole
  // stored pair and not just the ID.
  ASSERT_TRUE(pd_->SetUserReg("ZvUserLoginIDClient", empty, REG_BINARY, sizeof(empty)));
  Run([&](HWND h) {
    id = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kLoginEdit));
    password = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kPasswordEdit));
  }, false, nullptr, false);
  EXPECT_EQ(id, u"1111");
  EXPECT_EQ(password, u"2222");
}

// The kinds are switched by the words 258 and 298 between runs, and each has its own fields in the
// record. Messages are cleared before the second kind, so the later count covers the last two.
TEST_F(ClientAdminTest, TheThreeLoginKindsCheckWhatIsTyped) {
  // 16 characters: digits only; an empty ID is refused on OK.
  Ask(kUL);
  SetupLogin("1111", "2222");
  std::u16string id;
  bool bStayed = false;
  Run([&](HWND h) {
    // The letter is dropped and the digits before it stay, unlike the code's edit, which a letter
    // empties.
    TypeInto(h, CAdminClientDlg::kLoginEdit, u"12a");
    id = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kLoginEdit));
    TypeInto(h, CAdminClientDlg::kLoginEdit, u"");
  }, false, &bStayed);
  EXPECT_EQ(id, u"12");
  EXPECT_TRUE(bStayed);
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_EQ(ShownTexts()[0], Text(3419) + u" | " + Text(3402));

  // 64 characters: a password with a three-byte character shows the
  // balloon and gets its previous text back.
  zv::msgbox::Clear();
  SetWord(258, 1);
  PRINTER_SETUP* s = Record();
  // Five bytes take in the terminating zero, which ends the name whatever the field held before.
  std::memcpy(s->sAdminFlags3.szUserIDExt3, "mary", 5);
  ASSERT_TRUE(WriteStoredPassword(s->sAdminFlags3.szPasswordExt3, kSetupLoginPasswordExtWidth, "pw"));
  zv::controls::Balloon balloon;
  bool bBalloon = false;
  std::u16string password, label;
  INT nLimit = 0;
  Run([&](HWND h) {
    label = zv::ui::Text(GetDlgItem(h, 1903));
    HWND edit = GetDlgItem(h, CAdminClientDlg::kPasswordEdit);
    SetFocus(edit);
    // Puts the caret behind "pw", so the new character would be added and not replace anything.
    SendMessageW(edit, EM_SETSEL, 2, 2);
    // This character takes three bytes in UTF-8 (E2 82 AC), one more than the password check
    // allows.
    zv::ui::Type(u"\u20AC");
    zv::ui::PumpUntilIdle();
    // Read while the dialog is open, since the balloon belongs to the edit.
    bBalloon = zv::controls::ShownBalloon(edit, &balloon);
    password = zv::ui::Text(edit);
    admintest::Snapshot(h, "client-login-64-balloon");
  }, false, nullptr, false);
  EXPECT_EQ(label, Text(3442));
  ASSERT_TRUE(bBalloon);
  EXPECT_EQ(balloon.title, Text(3478));
  EXPECT_EQ(balloon.text, Text(3479));
  EXPECT_EQ(balloon.icon, TTI_ERROR);
  EXPECT_EQ(password, u"pw");

  // Long IDs: the user-name check; an empty name is refused with 3449.
  SetWord(298, 40);
  // The address has 17 characters, and the 18th byte is its zero.
  std::memcpy(s->sAdminFlags3.szUserIDExt4, "mary@example.test", 18);
  Run([&](HWND h) { TypeInto(h, CAdminClientDlg::kLoginEdit, u""); }, false, &bStayed);
  EXPECT_TRUE(bStayed);
  // One box for the refused empty name: the balloon of the run before is not a message box.
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_EQ(ShownTexts()[0], Text(3449) + u" | " + Text(3432));
  pd_->thisClient = 1;
  {
    CAdminClientDlg dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      // The limit is asked on the open dialog object and must be the 40 put into word 298.
      nLimit = dlg.GetMaxLoginName();
      id = zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kLoginEdit));
      TypeInto(h, CAdminClientDlg::kLoginEdit, u"anne@example.test");
      zv::ui::Click(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 1);
  }
  EXPECT_EQ(nLimit, 40);
  EXPECT_EQ(id, u"mary@example.test");
  const std::vector<BYTE> stored = UserValue("ZvUserLoginIDClient");
  // 81 bytes here against 33 for the 16-character login: the width of the stored ID depends on the
  // kind.
  EXPECT_EQ(stored.size(), 81u);
  EXPECT_EQ(AsText(stored), "anne@example.test");
  // Only the name was typed. The password comes from the setup and is stored with it, so the
  // user's pair is complete.
  EXPECT_EQ(ReadProtectedPassword(UserValue("ZvUserLoginPassClient").data(),
                                  static_cast<DWORD>(UserValue("ZvUserLoginPassClient").size()), 129),
            "pw");
}

TEST_F(ClientAdminTest, StoredValuesAreReadWithinTheirFields) {
  // Any bytes: the text ends within its field, stops at its first zero.
  EXPECT_EQ(CAdminClientDlg::StoredText("12345678901234567890", 20, 16), "123456789012345");
  // The literal is split because "\034" would be read as one octal character instead of a zero
  // followed by "34".
  EXPECT_EQ(CAdminClientDlg::StoredText("12\0" "34", 5, 16), "12");
  EXPECT_EQ(CAdminClientDlg::StoredText(nullptr, 0, 16), "");
  // The password: zeros are the empty password, a clear older value is
  // read as it is, a stored block deciphered.
  const BYTE zeros[129] = {};
  EXPECT_EQ(CAdminClientDlg::StoredLoginPassword(zeros, sizeof(zeros)), "");
  // The length 4 includes the zero behind "old".
  EXPECT_EQ(CAdminClientDlg::StoredLoginPassword("old", 4), "old");
  BYTE block[129] = {};
  ASSERT_TRUE(WriteStoredPassword(block, 129, "secret"));
  EXPECT_EQ(CAdminClientDlg::StoredLoginPassword(block, sizeof(block)), "secret");
  const std::string longer(300, 'a');
  // 300 characters without a zero are cut to 128, the 129-byte field less its terminator.
  EXPECT_EQ(CAdminClientDlg::StoredLoginPassword(longer.data(), static_cast<DWORD>(longer.size())).size(), 128u);
}

// ---- The print-management panel --------------------------------------------------------------------

TEST_F(ClientAdminTest, ThePanelGetsItsValuesAndIsEmbeddedAtTheOffset) {
  Ask(kJA | kPM | kEM);
  PRINTER_SETUP* s = Record();
  zv::StrCopy(s->wszVqpmUserName, 322, u"Alice");
  ASSERT_TRUE(WriteVqpmPasswordField(s->abVqpmPassword, u"Secret1"));
  zv::StrCopy(s->wServername, 261, u"pm.example.test");
  zv::StrCopy(s->wPort, 17, u"9094");
  s->dwPolicyManagerAuthentication = 3;
  // A reference, so assigning a fresh object below clears the calls and texts of the run before in
  // the object the dialog uses.
  auto& p = Policy();
  // With 0 the panel refuses; OK leaves the dialog open, and Run has to cancel it.
  p.validateAnswer = 0;
  bool bStayed = false;
  bool bPanelShown = false;
  INT_PTR rc = Run(
      [&](HWND h) {
        bPanelShown = p.panel && IsWindowVisible(p.panel);
        admintest::Snapshot(h, "client-accounting-panel");
      },
      false, &bStayed);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(bStayed) << "the panel refused OK";
  EXPECT_TRUE(bPanelShown);
  EXPECT_EQ(state_->classArgument, kModule);
  EXPECT_EQ(state_->objectsMade, 1);
  EXPECT_EQ(state_->objectsDestroyed, 1);
  EXPECT_EQ(p.embeddedAt.x, 0);
  // 115 is the offset the template test expects for kJA with kPM.
  EXPECT_EQ(p.embeddedAt.y, 115);
  const std::vector<std::string> order = {"SetValue 21", "SetValue 8",  "SetValue 22", "SetValue 2", "SetValue 3",
                                          "SetValue 4",  "SetValue 5",  "SetValue 6",  "SetValue 7", "SetValue 30",
                                          "SetValue 17", "AttachAt",    "SetReadOnly 0", "Validate"};
  std::vector<std::string> seen;
  // Repeated Validate calls are counted once, so the order does not depend on how often the panel
  // is asked. Any other extra call would still show.
  for (const std::string& c : p.calls)
    if (c != "Validate" || seen.empty() || seen.back() != "Validate") seen.push_back(c);
  // Must come before the comparison, which builds a range of order.size() elements from the start
  // of seen.
  ASSERT_GE(seen.size(), order.size());
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + static_cast<long>(order.size())), order);
  // The name goes into values 2 and 3 and the password into 4 and 5, so each is checked twice.
  EXPECT_EQ(p.setTexts[2], u"Alice");
  EXPECT_EQ(p.setTexts[3], u"Alice");
  EXPECT_EQ(p.setTexts[4], u"Secret1");
  EXPECT_EQ(p.setTexts[5], u"Secret1");
  EXPECT_EQ(p.setTexts[6], u"pm.example.test");
  EXPECT_EQ(p.setTexts[7], u"9094");
  EXPECT_NE(p.setTexts[8].find(u"\\PolicyManager"), std::u16string::npos);
  EXPECT_EQ(p.setBytes[21], 0x09);
  EXPECT_EQ(p.setDwords[17], 3u);
  EXPECT_EQ(p.setLimits.wNameLimit, 16);
  EXPECT_EQ(p.setLimits.wPasswordLimit, 16);
  EXPECT_EQ(p.validatedLimits.wNameLimit, 16);
  // Cancel saves nothing: no end values.
  EXPECT_FALSE(p.Called("SetValue 9"));
  EXPECT_FALSE(p.Called("Commit"));

  // Accepted, then the e-mail check; at the end the account goes back.
  p = pdtest::CPolicyMgrStandIn{};
  // 2 and 4 are the panel's name and password, 11 and 12 those already registered. Both pairs
  // agree here, so nothing is committed.
  p.texts = {{2, u"Alice"}, {4, u"Secret1"}, {11, u"Alice"}, {12, u"Secret1"}};
  EXPECT_EQ(Run(nullptr), 1);
  EXPECT_FALSE(p.Called("Commit")) << "the registered account did not change";
  EXPECT_EQ(p.setTexts[9], u"Alice");
  EXPECT_EQ(p.setTexts[10], u"Secret1");
  p = pdtest::CPolicyMgrStandIn{};
  // The name is the same but the password is not (Secret2 against Secret1), and that alone leads
  // to a commit.
  p.texts = {{2, u"Alice"}, {4, u"Secret2"}, {11, u"Alice"}, {12, u"Secret1"}};
  EXPECT_EQ(Run(nullptr), 1);
  EXPECT_TRUE(p.Called("Commit"));
  p = pdtest::CPolicyMgrStandIn{};
  p.texts = {{2, u"Bob"}, {4, u"Secret1"}};
  // When value 11 gets no answer there is no account to compare with: nothing is committed, and 12
  // is not asked for.
  p.unansweredTexts = {11};
  EXPECT_EQ(Run(nullptr), 1);
  EXPECT_FALSE(p.Called("Commit")) << "no registered account";
  EXPECT_FALSE(p.Called("GetString 12"));
}

TEST_F(ClientAdminTest, TheLoginPartMirrorsWhatIsTypedIntoThePanel) {
  Ask(kUL | kPM);
  SetupLogin("1111", "2222");
  auto& p = Policy();
  // The panel would refuse if it were asked, so a dialog that closes proves that the login part
  // left it out.
  p.validateAnswer = 0;
  bool bStayed = true;
  EXPECT_EQ(Run(
                [&](HWND h) {
                  TypeInto(h, CAdminClientDlg::kLoginEdit, u"3333");
                  TypeInto(h, CAdminClientDlg::kPasswordEdit, u"4444");
                  admintest::Snapshot(h, "client-login-panel");
                },
                false, &bStayed),
            1);
  EXPECT_FALSE(bStayed) << "the login part does not ask the panel";
  EXPECT_FALSE(p.Called("Validate"));
  EXPECT_EQ(p.embeddedAt.y, 135);
  ASSERT_FALSE(p.readOnly.empty());
  // The last state counts, as the panel may be told more than once.
  EXPECT_EQ(p.readOnly.back(), 1);
  EXPECT_EQ(p.setTexts[2], u"3333");
  EXPECT_EQ(p.setTexts[4], u"4444");
}

// In a domain the panel's empty name starts as the domain and a backslash for the 64-character and
// the long IDs. The 16-character login gets no prefix.
TEST_F(ClientAdminTest, ThePanelAloneAndTheDomainPrefix) {
  zv::settings::ScopedSetting domain("DomainName", "corp.example.test");
  zv::settings::ScopedSetting user("User", "anne");
  struct Row {
    WORD wForm, wLong;
    std::u16string name;
  } const rows[] = {{1, 0, u"corp.example.test\\"}, {0, 32, u"corp.example.test\\"}, {0, 0, u""}};
  for (const Row& r : rows) {
    SetWord(258, r.wForm);
    SetWord(298, r.wLong);
    Ask(kPM);
    auto& p = Policy();
    p = pdtest::CPolicyMgrStandIn{};
    p.validateAnswer = 0;
    bool bStayed = false;
    Run(nullptr, false, &bStayed);
    EXPECT_TRUE(bStayed);
    EXPECT_EQ(p.embeddedAt.y, 0);
    EXPECT_EQ(p.setTexts[2], r.name) << r.wForm << " " << r.wLong;
    EXPECT_EQ(p.setTexts[3], r.name);
    ASSERT_FALSE(p.readOnly.empty());
    // Without a login part beside it the panel can be edited; the mirroring test expects 1 here.
    EXPECT_EQ(p.readOnly.back(), 0);
    // In a domain: 0; the end's name is the prefix again when the panel's
    // is empty.
    EXPECT_EQ(p.setBytes[30], 0);
    // The fresh object has no texts, so the panel's name is empty at the end and the prefix is
    // handed over in its place.
    p = pdtest::CPolicyMgrStandIn{};
    EXPECT_EQ(Run(nullptr), 1);
    EXPECT_EQ(p.setTexts[9], r.name);
  }
  // Outside a domain value 30 is 1.
  zv::settings::ScopedSetting noDomain("DomainName", "");
  Ask(kPM);
  Policy() = pdtest::CPolicyMgrStandIn{};
  bool bShown = false;
  Run([&](HWND h) {
    bShown = true;
    admintest::Snapshot(h, "client-panel");
  });
  // Guards the checks that follow: they would mean little if no dialog had opened.
  EXPECT_TRUE(bShown);
  EXPECT_EQ(Policy().setBytes[30], 1);
  // With the e-mail address above it, at the offset of a normal screen.
  Ask(kPM | kEM);
  Policy() = pdtest::CPolicyMgrStandIn{};
  EXPECT_EQ(Run([&](HWND h) {
              EXPECT_EQ(zv::ui::Text(GetDlgItem(h, CAdminClientDlg::kRestoreEmail)), Text(5903));
              admintest::Snapshot(h, "client-panel-email");
            }),
            1);
  EXPECT_EQ(Policy().embeddedAt.y, 105);
  // OK stores the setup's address although nothing was typed.
  EXPECT_EQ(AsText(UserValue("ZvJobEmailClient")), "team@example.test");
}

// The print-management product's own module (VQPC84RE.DLL) as the panel:
// it shows the account it is handed, refuses an empty user name, is
// read-only beside the login part, and registers the account typed.
TEST_F(ClientAdminTest, TheProductsModuleShowsChecksAndRegistersTheAccount) {
  const std::u16string product = u"VQPC84RE.DLL";
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(uitest::kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL",
                                            {u"VQRc60_ENU.dll", product}));
  // Copies the built module into the driver's folder under the name registered above, before the
  // printer is bound again.
  mdtest::WriteFile(mdtest::DriverFolder() + product, mdtest::ReadHostFile(ZV_MODULE_DIR "/VQPC84RE.DLL"));
  pd_ = Bind("0x0409");
  pd_->thisClient = 0;
  std::u16string key = PolicyRegistryPath(pd_);
  const std::u16string root = u"HKEY_CURRENT_USER\\";
  ASSERT_EQ(key.compare(0, root.size(), root), 0) << zv::Utf16ToUtf8(key);
  // The registry calls take the root as a handle, so its name is cut from the front of the path.
  key.erase(0, root.size());
  // An account left by an earlier run would change what the module shows and registers.
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  const auto registered = [&] {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return std::u16string();
    WCHAR text[100] = {};
    // One character is held back, so the zeroed array ends the text even when the stored value has
    // no zero of its own.
    DWORD cb = sizeof(text) - sizeof(WCHAR);
    const bool ok = RegQueryValueExW(h, u"ZvVqpmIDInput_Temp", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &cb) ==
                    ERROR_SUCCESS;
    RegCloseKey(h);
    return ok ? std::u16string(text) : std::u16string();
  };

  Ask(kPM);
  PRINTER_SETUP* s = Record();
  zv::StrCopy(s->wszVqpmUserName, 322, u"Alice");
  ASSERT_TRUE(WriteVqpmPasswordField(s->abVqpmPassword, u"Secret1"));
  std::u16string shown;
  bool readOnly = true, stayedEmpty = false;
  size_t messages = 0;
  bool bStayed = true;
  EXPECT_EQ(Run(
                [&](HWND h) {
                  shown = zv::ui::Text(GetDlgItem(h, 2004));
                  readOnly = (GetWindowLongW(GetDlgItem(h, 2004), GWL_STYLE) & ES_READONLY) != 0;
                  admintest::Snapshot(h, "client-product-panel");
                  // The count taken below is then that of the refused OK alone.
                  zv::msgbox::Clear();
                  SetDlgItemTextW(h, 2004, u"");
                  // This OK meets the empty name and must be refused. The name is then set to Bob,
                  // and the OK pressed by Run closes the dialog.
                  zv::ui::Click(GetDlgItem(h, IDOK));
                  zv::ui::PumpUntilIdle();
                  stayedEmpty = IsWindow(h) && IsWindowVisible(h);
                  messages = zv::msgbox::Shown().size();
                  SetDlgItemTextW(h, 2004, u"Bob");
                },
                false, &bStayed),
            1);
  EXPECT_EQ(shown, u"Alice");
  EXPECT_FALSE(readOnly);
  EXPECT_TRUE(stayedEmpty) << "an empty user name is refused";
  EXPECT_EQ(messages, 1u);
  EXPECT_FALSE(bStayed);
  EXPECT_EQ(registered(), u"Bob") << "the changed account is registered";

  // Beside the login part the panel is read-only and OK does not ask it.
  Ask(kUL | kPM);
  SetupLogin("5555", "pw");
  // Set to the opposite of what is expected, so the check proves that the step ran.
  readOnly = false;
  zv::msgbox::Clear();
  EXPECT_EQ(Run([&](HWND h) {
              // The setup's ID is already 5555; typing it anew is what carries it into the panel,
              // in place of Alice from the record.
              TypeInto(h, CAdminClientDlg::kLoginEdit, u"5555");
              readOnly = (GetWindowLongW(GetDlgItem(h, 2004), GWL_STYLE) & ES_READONLY) != 0;
              shown = zv::ui::Text(GetDlgItem(h, 2004));
              admintest::Snapshot(h, "client-product-panel-login");
            }),
            1);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(shown, u"5555") << "the typed login ID is mirrored into the panel";
  // Leaves no registered account behind for other tests or a later run.
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// ---- Secrets ------------------------------------------------------------------------------------------

constexpr char kDebugChildEnv[] = "ZV_CLIENT_ADMIN_DEBUG_CHILD";

TEST(ClientAdminDebug, SecretsStayOutOfTheDebugOutputOfAChildWithDebugOn) {
  // The variable marks a child, and without this test a child that also ran this case would start
  // another one.
  if (std::getenv(kDebugChildEnv)) GTEST_SKIP() << "parent process only";
  // The filter picks the fixture's case below, and a failed check there gives a non-zero exit code
  // here.
  EXPECT_EQ(zvtest::RunDebugChild(kDebugChildEnv, "ClientAdminTest.SecretsStayOut*"), 0);
}

// No code, login ID or password in a debug line, with the debug switch on
// (the child above) or off: the lines name the comparison and sizes only.
TEST_F(ClientAdminTest, SecretsStayOutOfDebugOutput) {
  // The same body runs in both processes, and this tells which of the two results to expect at the
  // end.
  const bool bDebugOn = std::getenv(kDebugChildEnv) != nullptr;
  zv::debug::ScopedCapture capture;
  Ask(kJA, "1357913");
  // A code other than the setup's makes the dialog compare and store, which is where lines could
  // be written.
  EXPECT_EQ(Run([&](HWND h) { TypeInto(h, CAdminClientDlg::kCodeEdit, u"8642097"); }), 1);
  Ask(kUL);
  SetupLogin("1111", "2222");
  SetWord(258, 1);
  SetWord(298, 40);
  PRINTER_SETUP* s = Record();
  // 18 characters and the zero.
  std::memcpy(s->sAdminFlags3.szUserIDExt4, "zelda@example.test", 19);
  pd_->thisClient = 1;
  EXPECT_EQ(Run([&](HWND h) {
              TypeInto(h, CAdminClientDlg::kLoginEdit, u"quentin@example.test");
              TypeInto(h, CAdminClientDlg::kPasswordEdit, u"Pw9Hidden");
            }),
            1);
  // Opened again it reads the stored login.
  EXPECT_EQ(Run(nullptr), 1);
  bool bComparisonNoted = false;
  for (const std::string& line : zv::debug::TakeCaptured()) {
    bComparisonNoted = bComparisonNoted || line.find("is not equal to") != std::string::npos;
    for (const char* secret : {"1357913", "8642097", "quentin", "zelda", "Pw9Hidden", "2222"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  // With the switch on, the comparison's line must be there, which proves that the search above
  // had lines to look through. With it off there must be none.
  EXPECT_EQ(bComparisonNoted, bDebugOn);
}

}  // namespace
