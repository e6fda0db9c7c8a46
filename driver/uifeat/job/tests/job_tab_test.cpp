// The Job tab: each control's change gives, after OK, the bytes its
// accessor gives; values set through the accessors show on the controls;
// the Job-tab lock disables the page; the job ID, login password and
// accounting code stay out of debug output and the job ID is stored
// enciphered.
#include <gtest/gtest.h>

#include <cstddef>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/password_cipher.h"
#include "job_test_support.h"
#include "modal_script.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/state.h"
#include "platform/winuser_combobox.h"
#include "platform/msgbox.h"
#include "uifeat/admin_client_dlg.h"
#include "uifeat/private_print_dlg.h"

namespace {

using jobtest::JobHost;
using jobtest::TypeInto;

#pragma pack(push, 1)
struct StorageRecord {
  INT nMode;
  BYTE bAsk;
  BYTE bReserved;
  char16_t szId[33];
};
#pragma pack(pop)

StorageRecord Storage(INT nMode, BYTE bAsk, const std::u16string& id) {
  StorageRecord r{};
  r.nMode = nMode;
  r.bAsk = bAsk;
  std::memcpy(r.szId, id.data(), 2 * std::min<size_t>(id.size(), 32));
  return r;
}

// The login record of the specific-login mode: name, its terminator, one
// byte, password. (The fixture model's login limits let only user names of
// up to three characters through.)
std::vector<char> LoginRecord(const std::string& user, const std::string& password) {
  std::vector<char> r(user.size() + password.size() + 4, 0);
  std::memcpy(r.data(), user.data(), user.size());
  std::memcpy(r.data() + user.size() + 2, password.data(), password.size());
  return r;
}

class JobTabTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(jobtest::InstallDriver()); }

  void SetUp() override { host_ = std::make_unique<JobHost>(); }
  void TearDown() override {
    sheet_.reset();
    host_.reset();
  }

  // The sheet's Job tab, shown and activated.
  CControlSetJob2* ShowTab() {
    const INT n = host_->sets.GetCount(kSheetDocument);
    CControlSetJob2* tab = nullptr;
    for (INT i = 0; i < n && !tab; ++i) {
      CApiControlSet* set = host_->sets.GetControlSet(i, kSheetDocument);
      if (set && set->GetTabId() == kTabIdJob) tab = static_cast<CControlSetJob2*>(set);
    }
    EXPECT_NE(tab, nullptr);
    if (!tab) return nullptr;
    if (!sheet_) sheet_ = std::make_unique<tabtest::TestSheet>(&host_->manager, 520, 500);
    EXPECT_TRUE(sheet_->SetActive(tab));
    return tab;
  }
  HWND Item(CControlSetJob2* tab, INT id) { return GetDlgItem(tab->GetPageWindow(), id); }
  bool Choose(CControlSetJob2* tab, INT id, const std::u16string& text) {
    return zv::ui::SelectListItem(Item(tab, id), text);
  }
  std::u16string Chosen(CControlSetJob2* tab, INT id) {
    const std::vector<int> sel = zv::ui::ListSelection(Item(tab, id));
    const std::vector<std::u16string> items = zv::ui::ListItems(Item(tab, id));
    return sel.empty() ? u"" : items[static_cast<size_t>(sel[0])];
  }

  std::unique_ptr<JobHost> host_;
  std::unique_ptr<tabtest::TestSheet> sheet_;
};

TEST_F(JobTabTest, IsTheDocumentSheetsTabOfItsIdsAndTitle) {
  const MainTabEntry* e = FindMainTab(kTabIdJob);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->pfnCreate, nullptr);
  EXPECT_EQ(e->dwSheets, static_cast<DWORD>(kSheetDocument));
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetTabId(), 6005u);
  EXPECT_EQ(tab->GetPrivateDataId(), 60005u);
  WCHAR title[32] = {};
  ASSERT_GT(host_->pd.GetString(6005, title, 32, nullptr, 0), 0);
  EXPECT_EQ(std::u16string(title), u"Job");
  EXPECT_FALSE(tab->IsChanged());
}

// One control change and the accessor calls that should give its bytes.
struct RoundTrip {
  const char* name;
  std::function<void(JobTabTest*, CControlSetJob2*)> change;
  std::function<bool(CDriverControl&)> accessors;
};

TEST_F(JobTabTest, EachControlAfterOkGivesTheBytesOfItsAccessor) {
  auto type = [](INT id, std::u16string text) {
    return [id, text](JobTabTest* t, CControlSetJob2* tab) { TypeInto(t->Item(tab, id), text); };
  };
  auto choose = [](INT id, std::u16string text) {
    return [id, text](JobTabTest* t, CControlSetJob2* tab) { ASSERT_TRUE(t->Choose(tab, id, text)) << "choice"; };
  };
  auto click = [](INT id) { return [id](JobTabTest* t, CControlSetJob2* tab) { zv::ui::Click(t->Item(tab, id)); }; };
  auto all = [](std::vector<std::function<void(JobTabTest*, CControlSetJob2*)>> steps) {
    return [steps](JobTabTest* t, CControlSetJob2* tab) {
      for (const auto& s : steps) s(t, tab);
    };
  };
  const RoundTrip cases[] = {
      {"storage mode 5", choose(kJobStorageMode, u"Storage mode 5"),
       [](CDriverControl& dc) {
         StorageRecord r = Storage(5, 0, u"");
         return dc.SetJobStorage(&r) != FALSE;
       }},
      {"storage off", all({choose(kJobStorageMode, u"Storage mode 1"), choose(kJobStorageMode, u"Off")}),
       [](CDriverControl& dc) {
         StorageRecord r = Storage(4, 0, u"");
         return dc.SetJobStorage(&r) != FALSE;
       }},
      {"storage mode 2 with an ID", all({choose(kJobStorageMode, u"Storage mode 2"), type(kJobStorageId, u"4711")}),
       [](CDriverControl& dc) {
         StorageRecord r = Storage(2, 0, u"4711");
         return dc.SetJobStorage(&r) != FALSE;
       }},
      {"storage mode 3 asking", all({choose(kJobStorageMode, u"Storage mode 3"), click(kJobStorageAsk)}),
       [](CDriverControl& dc) {
         StorageRecord r = Storage(3, 1, u"");
         return dc.SetJobStorage(&r) != FALSE;
       }},
      {"custom job name", all({click(kJobCustomName), type(kJobNameText, u"Quarterly report")}),
       [](CDriverControl& dc) {
         char name[] = "Quarterly report";
         return dc.SetJobnameSetting(2) && dc.SetJobnameCustomString(name);
       }},
      {"login asked", choose(kJobLoginMode, u"Ask when printing"),
       [](CDriverControl& dc) { return dc.SetUserLogin(2, nullptr) != FALSE; }},
      {"login from the list", choose(kJobLoginMode, u"From the user list"),
       [](CDriverControl& dc) { return dc.SetUserLogin(4, nullptr) != FALSE; }},
      {"specific login",
       all({choose(kJobLoginMode, u"Specific user"), type(kJobLoginUser, u"ann"), type(kJobLoginPassword, u"pw1")}),
       [](CDriverControl& dc) {
         std::vector<char> r = LoginRecord("ann", "pw1");
         return dc.SetUserLogin(1, r.data()) != FALSE;
       }},
      {"fixed accounting code", all({choose(kJobAccountMode, u"Fixed code"), type(kJobAccountCode, u"1234")}),
       [](CDriverControl& dc) {
         char code[] = "1234";
         return dc.SetJobAccounting(1, code) != FALSE;
       }},
      {"accounting from the code list", choose(kJobAccountMode, u"From the code list"),
       [](CDriverControl& dc) { return dc.SetJobAccounting(3, nullptr) != FALSE; }},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    const JobHost::State before = host_->Save();
    CControlSetJob2* tab = ShowTab();
    ASSERT_NE(tab, nullptr);
    c.change(this, tab);
    EXPECT_TRUE(tab->IsChanged());
    ASSERT_TRUE(sheet_->Apply(tab));
    EXPECT_FALSE(tab->IsChanged());
    const JobHost::State byPage = host_->Save();
    const std::vector<BYTE> idByPage = host_->PrinterValue(u"JobId");

    host_->Restore(before);
    {
      std::unique_ptr<CDriverControl> dc = host_->Settings();
      ASSERT_NE(dc, nullptr);
      ASSERT_TRUE(c.accessors(*dc)) << dc->GetLastCallName() << " " << dc->GetLastErrorCode();
    }
    const JobHost::State byAccessor = host_->Save();
    EXPECT_NE(byAccessor.devMode == before.devMode && byAccessor.setup == before.setup, true)
        << "the accessor changed nothing";
    EXPECT_TRUE(byPage.devMode == byAccessor.devMode) << "DEVMODE";
    // Saved by OK, the page's record carries its save stamp.
    JobHost::State stamped = byAccessor;
    const size_t stamp = offsetof(PRINTER_SETUP, dwSaveDate);
    std::memcpy(stamped.setup.data() + stamp, byPage.setup.data() + stamp, 8);
    EXPECT_TRUE(byPage.setup == stamped.setup) << "setup record";
    EXPECT_EQ(idByPage, host_->PrinterValue(u"JobId"));
    host_->Restore(before);
  }
}

TEST_F(JobTabTest, ValuesSetThroughTheAccessorsShowOnTheControls) {
  {
    std::unique_ptr<CDriverControl> dc = host_->Settings();
    ASSERT_NE(dc, nullptr);
    StorageRecord r = Storage(2, 0, u"0815");
    ASSERT_TRUE(dc->SetJobStorage(&r));
    char name[] = "Minutes";
    ASSERT_TRUE(dc->SetJobnameSetting(2) && dc->SetJobnameCustomString(name));
    std::vector<char> login = LoginRecord("bob", "secret");
    ASSERT_TRUE(dc->SetUserLogin(1, login.data()));
    char code[] = "5678";
    ASSERT_TRUE(dc->SetJobAccounting(1, code));
  }
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(Chosen(tab, kJobStorageMode), u"Storage mode 2");
  EXPECT_EQ(zv::ui::Text(Item(tab, kJobStorageId)), u"0815");
  EXPECT_EQ(IsDlgButtonChecked(tab->GetPageWindow(), kJobStorageAsk), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(tab->GetPageWindow(), kJobCustomName), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(zv::ui::Text(Item(tab, kJobNameText)), u"Minutes");
  EXPECT_EQ(Chosen(tab, kJobLoginMode), u"Specific user");
  EXPECT_EQ(zv::ui::Text(Item(tab, kJobLoginUser)), u"bob");
  // A stored password is never put back on the page.
  EXPECT_EQ(zv::ui::Text(Item(tab, kJobLoginPassword)), u"");
  EXPECT_EQ(Chosen(tab, kJobAccountMode), u"Fixed code");
  EXPECT_EQ(zv::ui::Text(Item(tab, kJobAccountCode)), u"5678");
  // The secrets' edits hide what they hold.
  for (INT id : {kJobStorageId, kJobLoginPassword, kJobAccountCode})
    EXPECT_TRUE(GetWindowLongW(Item(tab, id), GWL_STYLE) & ES_PASSWORD) << id;
  EXPECT_FALSE(tab->IsChanged());
  jobtest::Snapshot(sheet_->Page(), "job-page");
}

TEST_F(JobTabTest, TheJobTabLockDisablesEveryControl) {
  const INT controls[] = {kJobStorageMode, kJobStorageId,  kJobStorageAsk,    kJobCustomName, kJobNameText,
                          kJobLoginMode,   kJobLoginUser,  kJobLoginPassword, kJobAccountMode, kJobAccountCode};
  struct Row {
    DWORD dwSetupBits, dwLockBits;
    bool bLocked;
  } rows[] = {
      {1u << 16, 1u << 5, true},   // both bits of the group
      {1u << 16, 0, false},        // one bit only
      {0, 1u << 5, false},
      {1u << 7, 1u << 0, false},   // another group
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dwSetupBits);
    host_->pd.setup.sAdminFlags.dwFlags = r.dwSetupBits;
    host_->pd.setup.sAdminFlags3.dwFlags = r.dwLockBits;
    CControlSetJob2* tab = ShowTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->IsPageLocked(), r.bLocked);
    EXPECT_EQ(IsWindowEnabled(Item(tab, kJobStorageMode)) != FALSE, !r.bLocked);
    if (r.bLocked) {
      for (INT id : controls) EXPECT_FALSE(IsWindowEnabled(Item(tab, id))) << id;
    }
    sheet_->KillActive(tab);
  }
}

TEST_F(JobTabTest, PrinterWideSettingsAreDisabledForAUserWhoMayNotChangeThem) {
  const INT printerWide[] = {kJobLoginMode, kJobLoginUser, kJobLoginPassword, kJobAccountMode, kJobAccountCode};
  for (bool bDenied : {false, true}) {
    SCOPED_TRACE(bDenied);
    if (bDenied) zv::spooler::DenyPrinterData(jobtest::kPrinter, true);
    CControlSetJob2* tab = ShowTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->ArePrinterWideSettingsLocked(), bDenied);
    EXPECT_FALSE(tab->IsPageLocked());
    EXPECT_EQ(IsWindowEnabled(Item(tab, kJobLoginMode)) != FALSE, !bDenied);
    EXPECT_EQ(IsWindowEnabled(Item(tab, kJobAccountMode)) != FALSE, !bDenied);
    if (bDenied) {
      for (INT id : printerWide) EXPECT_FALSE(IsWindowEnabled(Item(tab, id))) << id;
    }
    // The document settings stay the user's.
    EXPECT_TRUE(IsWindowEnabled(Item(tab, kJobStorageMode)));
    ASSERT_TRUE(Choose(tab, kJobStorageMode, u"Storage mode 6"));
    EXPECT_TRUE(sheet_->Apply(tab));
    EXPECT_EQ(host_->pd.Main()->dwJobRetention & 0xFFFFF, 6u);
    sheet_->KillActive(tab);
  }
  zv::spooler::ClearDenials();
}

constexpr char kDebugChildEnv[] = "ZV_JOB_TAB_DEBUG_CHILD";

// Debug output is on only in a child process started with the debug switch.
TEST(JobTabDebug, SecretsStayOutOfTheDebugOutputOfAChildWithDebugOn) {
  if (std::getenv(kDebugChildEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kDebugChildEnv, "JobTabTest.SecretsStayOut*"), 0);
}

TEST_F(JobTabTest, SecretsStayOutOfDebugOutputAndTheJobIdIsStoredEnciphered) {
  const bool bDebugOn = std::getenv(kDebugChildEnv) != nullptr;
  zv::debug::ScopedCapture capture;
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(Choose(tab, kJobStorageMode, u"Storage mode 2"));
  TypeInto(Item(tab, kJobStorageId), u"Zq7SecretId");
  ASSERT_TRUE(Choose(tab, kJobAccountMode, u"Fixed code"));
  TypeInto(Item(tab, kJobAccountCode), u"97531864");
  ASSERT_TRUE(sheet_->Apply(tab));
  // Reading them back for the page goes the same way.
  sheet_->KillActive(tab);
  ASSERT_TRUE(sheet_->SetActive(tab));
  // A login the accessor refuses (a name too long for the model) is noted
  // by the call's name and code only.
  ASSERT_TRUE(Choose(tab, kJobLoginMode, u"Specific user"));
  TypeInto(Item(tab, kJobLoginUser), u"carolyn");
  TypeInto(Item(tab, kJobLoginPassword), u"Pw9Hidden");
  EXPECT_FALSE(sheet_->Apply(tab));
  bool bRefusalNoted = false;
  for (const std::string& line : zv::debug::TakeCaptured()) {
    bRefusalNoted = bRefusalNoted || line.find("SetUserLogin refused") != std::string::npos;
    EXPECT_EQ(line.find("Zq7SecretId"), std::string::npos) << line;
    EXPECT_EQ(line.find("Pw9Hidden"), std::string::npos) << line;
    EXPECT_EQ(line.find("97531864"), std::string::npos) << line;
    EXPECT_EQ(line.find("carolyn"), std::string::npos) << line;
  }
  EXPECT_EQ(bRefusalNoted, bDebugOn);

  const std::vector<BYTE> stored = host_->PrinterValue(u"JobId");
  ASSERT_FALSE(stored.empty());
  const std::string clear = "Zq7SecretId";
  EXPECT_EQ(std::search(stored.begin(), stored.end(), clear.begin(), clear.end()), stored.end());
  EXPECT_EQ(ReadStoredPassword(stored.data(), static_cast<int>(stored.size())), clear);
  EXPECT_EQ(host_->PrinterValue(u"JobJSId"), stored);
  // The code is in the setup record as the accessor keeps it; no password
  // reached the record.
  const BYTE* setup = reinterpret_cast<const BYTE*>(&host_->pd.setup);
  const std::string pw = "Pw9Hidden";
  EXPECT_EQ(std::search(setup, setup + sizeof(host_->pd.setup), pw.begin(), pw.end()),
            setup + sizeof(host_->pd.setup));
}

// The code the page writes goes through the accounting accessor into the
// setup record's code field (+22), the one place the byte-compatible
// record keeps it, and OK stores that record as "Setup"; no other
// printer-data value, and no byte of the DEVMODE, holds it.
TEST_F(JobTabTest, TheAccountingCodeIsKeptOnlyInTheSetupRecordsCodeField) {
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(Choose(tab, kJobAccountMode, u"Fixed code"));
  TypeInto(Item(tab, kJobAccountCode), u"86420975");
  ASSERT_TRUE(sheet_->Apply(tab));
  const std::string code = "86420975";
  auto holds = [&](const BYTE* p, size_t n) -> long long {
    const BYTE* at = std::search(p, p + n, code.begin(), code.end());
    return at == p + n ? -1 : at - p;
  };
  const BYTE* setup = reinterpret_cast<const BYTE*>(&host_->pd.setup);
  EXPECT_EQ(holds(setup, sizeof(host_->pd.setup)), 22) << "the accessor's field";
  {
    // The settings interface reads the page's code back.
    std::unique_ptr<CDriverControl> dc = host_->Settings();
    ASSERT_NE(dc, nullptr);
    char read[16] = {};
    ASSERT_TRUE(dc->GetJobAccountingCode(read));
    EXPECT_EQ(std::string(read), code);
  }
  const BYTE* dev = reinterpret_cast<const BYTE*>(host_->pd.Dev());
  EXPECT_EQ(holds(dev, host_->pd.DevSize()), -1) << "the DEVMODE";
  bool bSetupStored = false;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256] = {};
    std::vector<BYTE> data(1 << 16);
    DWORD cbName = 0, type = 0, cbData = 0;
    const DWORD rc = EnumPrinterDataW(host_->pd.hPrinter, i, name, sizeof(name), &cbName, &type, data.data(),
                                      static_cast<DWORD>(data.size()), &cbData);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS)) << i;
    const long long at = holds(data.data(), cbData);
    if (std::u16string(name) == u"Setup") {
      bSetupStored = true;
      EXPECT_EQ(at, 22) << "Setup holds the code in its field";
    } else {
      EXPECT_EQ(at, -1) << zv::Utf16ToUtf8(name);
    }
  }
  // OK stored the printer's setup record: the code outlives the sheet.
  EXPECT_TRUE(bSetupStored);
  EXPECT_EQ(host_->PrinterValue(u"Setup").size() > 22 ? 0 : 1, 0);
}

// A setup record the store refuses fails OK, and the page keeps its change
// for the next OK.
TEST_F(JobTabTest, ASetupRecordThatCannotBeStoredFailsOk) {
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(Choose(tab, kJobAccountMode, u"Fixed code"));
  TypeInto(Item(tab, kJobAccountCode), u"2468");
  zv::state::SetStoreWriteFaultForTests(ERROR_DISK_FULL);
  const bool bApplied = sheet_->Apply(tab);
  zv::state::SetStoreWriteFaultForTests(0);
  EXPECT_FALSE(bApplied);
  EXPECT_TRUE(tab->IsChanged());
  EXPECT_TRUE(host_->PrinterValue(u"Setup").empty());
  ASSERT_TRUE(sheet_->Apply(tab));
  EXPECT_FALSE(tab->IsChanged());
  const std::vector<BYTE> stored = host_->PrinterValue(u"Setup");
  ASSERT_GT(stored.size(), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data()) + 22), "2468");
}

TEST_F(JobTabTest, AJobIdTooLongForItsStoredFieldKeepsThePage) {
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  const JobHost::State before = host_->Save();
  ASSERT_TRUE(Choose(tab, kJobStorageMode, u"Storage mode 2"));
  // 20 characters of two UTF-8 bytes each: 40 bytes for a field of 32.
  TypeInto(Item(tab, kJobStorageId), std::u16string(20, u'\u00e9'));
  EXPECT_FALSE(sheet_->KillActive(tab));
  EXPECT_FALSE(sheet_->Apply(tab));
  EXPECT_TRUE(host_->Save().devMode == before.devMode);
  EXPECT_TRUE(host_->PrinterValue(u"JobId").empty());
}

}  // namespace

namespace {

// The sheet's OK as the UI manager gives it: the page is left and asked
// CanApply, and no OnApply follows. The page's changes are stored then: the
// custom job name in the DEVMODE and the specific login in the setup record.
TEST_F(JobTabTest, TheSheetsOkStoresThePagesChangesWithoutOnApply) {
  const JobHost::State before = host_->Save();
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  zv::ui::Click(Item(tab, kJobCustomName));
  TypeInto(Item(tab, kJobNameText), u"Quarterly report");
  ASSERT_TRUE(Choose(tab, kJobLoginMode, u"Specific user"));
  TypeInto(Item(tab, kJobLoginUser), u"ann");
  TypeInto(Item(tab, kJobLoginPassword), u"pw1");
  ASSERT_TRUE(tab->IsChanged());
  ASSERT_TRUE(tab->DeActivate(0));
  ASSERT_TRUE(tab->CanApply());
  EXPECT_FALSE(tab->IsChanged()) << "stored";
  const JobHost::State byPage = host_->Save();

  host_->Restore(before);
  {
    std::unique_ptr<CDriverControl> dc = host_->Settings();
    ASSERT_NE(dc, nullptr);
    char name[] = "Quarterly report";
    ASSERT_TRUE(dc->SetJobnameSetting(2) && dc->SetJobnameCustomString(name));
    std::vector<char> login = LoginRecord("ann", "pw1");
    ASSERT_TRUE(dc->SetUserLogin(1, login.data()));
  }
  const JobHost::State byAccessor = host_->Save();
  EXPECT_FALSE(byAccessor.devMode == before.devMode);
  EXPECT_TRUE(byPage.devMode == byAccessor.devMode) << "DEVMODE";
  JobHost::State stamped = byAccessor;
  const size_t stamp = offsetof(PRINTER_SETUP, dwSaveDate);
  std::memcpy(stamped.setup.data() + stamp, byPage.setup.data() + stamp, 8);
  EXPECT_TRUE(byPage.setup == stamped.setup) << "setup record";
  // Asked again (Apply, then OK), nothing more is written.
  EXPECT_TRUE(tab->CanApply());
  EXPECT_TRUE(host_->Save().devMode == byPage.devMode);
}

}  // namespace

namespace {

// The PIN button opens the private-print PIN dialog on the sheet's private
// block: outside private print its OK sets only the print-time bit of the
// sheet's block. (Where the PIN is stored is the dialog's own test: this
// fixture's printer data stores no values.)
TEST_F(JobTabTest, ThePinButtonOpensThePinDialogOnTheSheetsBlock) {
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(Choose(tab, kJobStorageMode, u"Storage mode 6"));
  ASSERT_TRUE(sheet_->Apply(tab));
  EXPECT_TRUE(IsWindowEnabled(Item(tab, kJobPinButton)));
  host_->pd.Main()->wAskJobId = 0;
  bool opened = false;
  zvtest::ModalScript script;
  script.Then([&](HWND h) {
    opened = GetDlgItem(h, CPrivatePrintDlg::kPinEdit) != nullptr;
    zv::ui::Click(GetDlgItem(h, CPrivatePrintDlg::kAskCheck));
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  zv::ui::Click(Item(tab, kJobPinButton));
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(opened);
  EXPECT_EQ(host_->pd.Main()->wAskJobId & 1, 1);
  // The page shows the stored values again, and its own changes are none.
  EXPECT_EQ(Chosen(tab, kJobStorageMode), u"Storage mode 6");
  EXPECT_FALSE(tab->IsChanged());
}

// The Job-tab lock disables the button too.
TEST_F(JobTabTest, TheJobTabLockDisablesThePinButton) {
  host_->pd.setup.sAdminFlags.dwFlags = 1u << 16;
  host_->pd.setup.sAdminFlags3.dwFlags = 1u << 5;
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(IsWindowEnabled(Item(tab, kJobPinButton)));
}

// The client button shows where the setup gives this computer a code of
// its own, and opens the client settings (their Job-tab mode is the
// dialog's own test, client_admin_tests).
TEST_F(JobTabTest, TheClientButtonIsHiddenWithoutAClientPart) {
  {
    CControlSetJob2* tab = ShowTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(IsWindowVisible(Item(tab, kJobClientButton)));
  }
}

TEST_F(JobTabTest, TheClientButtonOpensTheClientSettings) {
  BYTE* h = reinterpret_cast<BYTE*>(host_->pd.GetModelHeader());
  ASSERT_NE(h, nullptr);
  h[202] |= 1;
  host_->pd.setup.sAdminFlags.dwFlags = 1u << 2;
  host_->pd.setup.sAdminFlags.bFixedCode = 1;
  host_->pd.setup.bJobEmail = 1;
  host_->pd.setup.bJobEmailOption = 1;
  CControlSetJob2* tab = ShowTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(IsWindowVisible(Item(tab, kJobClientButton)));
  bool opened = false;
  zvtest::ModalScript script;
  script.Then([&](HWND dlg) {
    opened = GetDlgItem(dlg, CAdminClientDlg::kCodeEdit) != nullptr;
    zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
  });
  zv::ui::Click(Item(tab, kJobClientButton));
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(tab->IsChanged());
}

}  // namespace
