// The print-time prompts of the start of a document: the PDF and XPS save
// to file (proposed names, the Save dialog loop, the output folder, the
// per-user state values) and the management code and login at print time
// (lookups by the Windows user, refusals, the recent lists, the one-time
// values, the calibration export).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/job_entry_lists.h"
#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/user_id_list.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/hooks.h"
#include "platform/threads.h"
#include "platform/winuser.h"
#include "platform/identity.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "ui/entry_points.h"
#include "ui/print_option.h"

namespace {

using zv::settings::ScopedSetting;
using zv::ui::CPrintOption;

// ---- Proposed file name --------------------------------------------------------

TEST(SaveToFile, TheProposedNameComesFromTheDocumentName) {
  struct Case {
    const char16_t* doc;
    bool whole;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"Microsoft Word - Report.docx", false, u"Report.pdf"},
      {u"Microsoft PowerPoint - Slides.pptx", false, u"Slides.pdf"},
      {u"Microsoft Excel - Book1", false, u".pdf"},
      {u"Microsoft Excel - Book1", true, u"Microsoft Excel - Book1.pdf"},
      {u"a/b:c*d", false, u"a_b_c_d.pdf"},
      {u"q?\"<>|\\x", false, u"q______x.pdf"},
      {u"notes", false, u"notes.pdf"},
      {u".profile", false, u".pdf"},
      {u"v1.2.txt", false, u"v1.2.pdf"},
      {nullptr, false, u".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc ? std::string(c.doc, c.doc + std::char_traits<char16_t>::length(c.doc)) : "null");
    EXPECT_EQ(CPrintOption::ProposedFileName(c.doc, u".pdf", c.whole, 260), c.expected);
  }
  const std::u16string longName(300, u'n');
  const std::u16string proposed = CPrintOption::ProposedFileName(longName.c_str(), u".pdf", false, 260);
  EXPECT_EQ(proposed.size(), 259u);
  EXPECT_EQ(proposed.substr(255), u".pdf");
  EXPECT_EQ(CPrintOption::ProposedFileName(u"x.docx", u".xps", false, 260), u"x.xps");
}

// A spooler printer bound to a printer-data object whose setup record the
// test sets.
class PrintTimeTest : public ::testing::Test {
 protected:
  static constexpr char16_t kName[] = u"Prompt Printer";
  void SetUp() override {
    Bind(u"LPT1:");
    // The Save dialog's answers name files in an existing folder.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\zvsave", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  }
  void TearDown() override {
    zv::msgbox::Clear();
    zv::ui::ClearCommonDialogScripts();
    pd_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(kName));
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel");
  }
  void Bind(const char16_t* port) {
    pd_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(kName));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Prompt Driver", u"VQUC84RE.DLL", u"LIB.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kName, u"Prompt Driver", port));
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, kName, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd_->UseSetup();
  }
  PRINTER_SETUP& Rec() { return pd_->setup; }
  // A per-user value of the printer's "Software\Morvade Quel\<name>" key.
  static std::vector<BYTE> UserValue(const char16_t* pszName) {
    std::vector<BYTE> data(1024);
    DWORD cb = static_cast<DWORD>(data.size());
    HKEY hKey = nullptr;
    const std::u16string key = std::u16string(u"Software\\Morvade Quel\\") + kName;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return {};
    DWORD type = 0;
    const LONG rc = RegQueryValueExW(hKey, pszName, nullptr, &type, data.data(), &cb);
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS) return {};
    data.resize(cb);
    return data;
  }
  static std::vector<BYTE> Utf16(const std::u16string& s) {
    return std::vector<BYTE>(reinterpret_cast<const BYTE*>(s.data()), reinterpret_cast<const BYTE*>(s.data() + s.size()));
  }
  void PdfToFile() {
    Rec().bPdlId = 7;
    Rec().wPdfSaveToFile = 1;
  }
  int SavePdf(const char16_t* pszDoc, const char16_t* pszOutput = nullptr) {
    DOCINFOW doc{sizeof(DOCINFOW), pszDoc, pszOutput, nullptr, 0};
    CPrintOption option;
    return option.OnPDFSaveToFile(pd_.get(), &doc);
  }
  static void MakeFile(const char16_t* path) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }

  std::unique_ptr<mdtest::CTestPrinterData> pd_;
};

TEST_F(PrintTimeTest, SaveToFileRunsOnlyForItsPdlAndWhenTheJobIsNotAFileOfItsOwn) {
  struct Case {
    const char* name;
    BYTE pdl;
    const char16_t* port;
    const char16_t* output;
    bool dialog;  // the Save dialog was shown (its scripted answer taken)
    BYTE state;   // "ZvPDFFileState", 0xFF: not written
  };
  const Case cases[] = {
      {"XPS printer", 11, u"LPT1:", nullptr, false, 0xFF},
      {"plain job", 7, u"LPT1:", nullptr, true, 0},
      {"application's own file", 7, u"LPT1:", u"C:\\out\\x.prn", false, 1},
      {"network name Ne01:", 7, u"LPT1:", u"Ne01:", true, 0},
      {"output is the port", 7, u"LPT1:", u"LPT1:", true, 0},
      {"file port", 7, u"FILE:", nullptr, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bind(c.port);
    PdfToFile();
    Rec().bPdlId = c.pdl;
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel");
    zv::ui::ClearCommonDialogScripts();
    // A dialog that is shown takes the second answer; the first one tells.
    zv::ui::ScriptFileDialogs({{true, u"C:\\zvsave\\chosen.pdf"}, {false, u""}});
    EXPECT_EQ(SavePdf(u"Report", c.output), 1);
    const std::vector<BYTE> file = UserValue(u"ZvPDFFile");
    EXPECT_EQ(!file.empty(), c.dialog);
    if (c.dialog) {
      EXPECT_EQ(file, Utf16(u"C:\\zvsave\\chosen.pdf")) << "UTF-16 without terminator";
    }
    const std::vector<BYTE> state = UserValue(u"ZvPDFFileState");
    if (c.state == 0xFF) {
      EXPECT_TRUE(state.empty());
    } else {
      EXPECT_EQ(state, std::vector<BYTE>{c.state});
    }
  }
}

TEST_F(PrintTimeTest, TheSaveDialogAsksAgainUntilAFreeFileIsChosenOrTheUserCancels) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\zvsave", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  MakeFile(u"C:\\zvsave\\exists.pdf");
  PdfToFile();
  // Exists, not replaced: the dialog again; then cancelled: the document too.
  zv::ui::ScriptFileDialogs({{true, u"C:\\zvsave\\exists.pdf"}, {false, u""}});
  zv::msgbox::ScriptAnswers({IDCANCEL});
  EXPECT_EQ(SavePdf(u"Microsoft Word - Report.docx"), 2);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].type & MB_TYPEMASK, MB_OKCANCEL);
  EXPECT_TRUE(UserValue(u"ZvPDFFile").empty());
  zv::msgbox::Clear();

  // Exists and replaced: stored.
  zv::ui::ScriptFileDialogs({{true, u"C:\\zvsave\\exists.pdf"}});
  zv::msgbox::ScriptAnswers({IDOK});
  EXPECT_EQ(SavePdf(u"Report"), 1);
  EXPECT_EQ(UserValue(u"ZvPDFFile"), Utf16(u"C:\\zvsave\\exists.pdf"));
  zv::msgbox::Clear();

  // Exists and in use: told so, and asked again.
  HANDLE hBusy = CreateFileW(u"C:\\zvsave\\exists.pdf", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hBusy, INVALID_HANDLE_VALUE);
  zv::ui::ScriptFileDialogs({{true, u"C:\\zvsave\\exists.pdf"}, {true, u"C:\\zvsave\\other.pdf"}});
  zv::msgbox::ScriptAnswers({IDOK, IDOK});
  EXPECT_EQ(SavePdf(u"Report"), 1);
  CloseHandle(hBusy);
  ASSERT_EQ(zv::msgbox::Shown().size(), 2u) << "replace?, then in use";
  EXPECT_EQ(zv::msgbox::Shown()[1].type & MB_TYPEMASK, MB_OK);
  EXPECT_EQ(UserValue(u"ZvPDFFile"), Utf16(u"C:\\zvsave\\other.pdf"));
}

TEST_F(PrintTimeTest, TheOutputFolderIsMadeLevelByLevelOrTheReservedFileOfThePortIsTaken) {
  // Into the folder without asking: it is made, nothing is asked.
  PdfToFile();
  Rec().dwPdfSaveOptions = 0x10000;
  const std::u16string folder = u"C:\\zvpdfout\\level\\";
  std::copy(folder.begin(), folder.end(), Rec().wszPdfFolder);
  RemoveDirectoryW(u"C:\\zvpdfout\\level");
  RemoveDirectoryW(u"C:\\zvpdfout");
  zv::ui::ScriptFileDialogs({{false, u""}});
  EXPECT_EQ(SavePdf(u"Report"), 1);
  EXPECT_NE(GetFileAttributesW(u"C:\\zvpdfout\\level"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Rec().wPdfSaveToFile & 1, 1);
  EXPECT_TRUE(zv::msgbox::Shown().empty());

  // The port already prints into the folder's reserved file.
  Bind(u"d:PDF\\zvpdf.pdf");
  PdfToFile();
  Rec().dwPdfSaveOptions = 0x10000;
  const std::u16string d = u"D:\\pdf\\";
  std::copy(d.begin(), d.end(), Rec().wszPdfFolder);
  EXPECT_EQ(SavePdf(u"Report"), 1);
  EXPECT_EQ(Rec().wPdfSaveToFile & 1, 0) << "the save-to-file bit is cleared";
}

TEST_F(PrintTimeTest, SetRegistryDataWritesUnderTheCurrentUserAndMakesTheKey) {
  CPrintOption option;
  const BYTE b = 5;
  EXPECT_TRUE(option.SetRegistryData(u"Software\\Morvade Quel\\Prompt Printer\\Deep", u"ZvValue", REG_BINARY, &b, 1));
  HKEY hKey = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\Prompt Printer\\Deep", 0, KEY_READ, &hKey),
            ERROR_SUCCESS);
  BYTE got = 0;
  DWORD cb = 1;
  EXPECT_EQ(RegQueryValueExW(hKey, u"ZvValue", nullptr, nullptr, &got, &cb), ERROR_SUCCESS);
  RegCloseKey(hKey);
  EXPECT_EQ(got, 5);
  EXPECT_FALSE(option.SetRegistryData(nullptr, u"ZvValue", REG_BINARY, &b, 1));
}

// ---- Management code and user login --------------------------------------------

// Presses Cancel on every dialog that comes up on this thread and counts
// them.
int g_dialogsCancelled = 0;
LRESULT CancelDialogs(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode == HCBT_ACTIVATE) {
    HWND h = reinterpret_cast<HWND>(wParam);
    WCHAR sz[16] = {};
    GetClassNameW(h, sz, 16);
    if (std::u16string(sz) == u"#32770") {
      ++g_dialogsCancelled;
      PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    }
  }
  return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

class ManageCodeTest : public PrintTimeTest {
 protected:
  void TearDown() override {
    if (hook_) UnhookWindowsHookEx(hook_);
    PrintTimeTest::TearDown();
  }
  HHOOK hook_ = nullptr;
  void SetUp() override {
    PrintTimeTest::SetUp();
    g_dialogsCancelled = 0;
    hook_ = SetWindowsHookExW(WH_CBT, &CancelDialogs, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook_, nullptr);
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    image.Put<DWORD>(h + 206, 0x800000);  // the model supports user login
    pd_->UseImage(image);
  }
  // The managed user-ID list with one entry for the Windows user.
  void ManagedLogin(const char* pszWindowsUser, const char* pszId, const char* pszPassword) {
    CUserIDList list;
    UserIDEntry entry{};
    std::snprintf(entry.szUserID, sizeof entry.szUserID, "%s", pszId);
    std::snprintf(reinterpret_cast<char*>(entry.szPassword), sizeof entry.szPassword, "%s", pszPassword);
    std::snprintf(entry.szUserName, sizeof entry.szUserName, "%s", pszWindowsUser);
    ASSERT_TRUE(list.AddEntry(&entry));
    ASSERT_TRUE(list.SaveList(pd_.get(), pd_->GetPrinterHandle()));
  }
  void LoginByWindowsUser() {
    Rec().sAdminFlags2.bUserLogin = 1;
    Rec().sAdminFlags2.bUserIDList = 1;
    Rec().sAdminFlags2.bPrompt = 0;
  }
};

TEST_F(ManageCodeTest, TheModeTablesDecideWhetherAnythingIsAsked) {
  struct Case {
    const char* name;
    DWORD adminFlags;
    BYTE fixed, list, login, userIds, prompt;
    int result;
  };
  // A mode that asks shows the job-time dialog (cancelled here, or ended as
  // Cancel when it cannot be shown); one that asks nothing answers 0.
  const Case cases[] = {
      {"everything off", 0, 0, 0, 0, 0, 0, 0},
      {"fixed code", 0x4, 1, 0, 0, 0, 0, 0},
      {"prompt for the code", 0x4 | 0x10, 0, 0, 0, 0, 0, 2},
      {"code list", 0x4, 0, 1, 0, 0, 0, 2},
      {"fixed login", 0, 0, 0, 1, 0, 0, 0},
      {"login prompt", 0, 0, 0, 1, 0, 1, 2},
      {"login list with prompt", 0, 0, 0, 1, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PRINTER_SETUP& s = Rec();
    s.sAdminFlags.dwFlags = c.adminFlags;
    s.sAdminFlags.bFixedCode = c.fixed;
    s.sAdminFlags.bCodeList = c.list;
    s.sAdminFlags2.bUserLogin = c.login;
    s.sAdminFlags2.bUserIDList = c.userIds;
    s.sAdminFlags2.bPrompt = c.prompt;
    CPrintOption option;
    EXPECT_EQ(option.OnManageCodeDlg(pd_.get(), nullptr), c.result);
  }
  CPrintOption option;
  EXPECT_EQ(option.OnManageCodeDlg(nullptr, nullptr), 2) << "no printer data";
}

TEST_F(ManageCodeTest, TheLoginOfTheWindowsUserIsTakenRecordedAndItsOneTimeValuesCleared) {
  ScopedSetting user(zv::identity::kUserSetting, "carol");
  ManagedLogin("carol", "c.login", "pw42");
  LoginByWindowsUser();
  {
    CUserLoginList old;
    ASSERT_TRUE(old.AddTail(u"older", u"x"));
    ASSERT_TRUE(pd_->SaveUserLoginList(&old));
  }
  const DWORD dwOne = 1;
  ASSERT_TRUE(pd_->SetUserReg("ZvUseUserLoginClient", &dwOne, REG_DWORD, 4));
  CPrintOption option;
  EXPECT_EQ(option.OnManageCodeDlg(pd_.get(), nullptr), 0);
  EXPECT_STREQ(Rec().sAdminFlags2.szUserID, "c.login");
  // The password is in the field's stored form, never in clear.
  EXPECT_EQ(std::memcmp(Rec().sAdminFlags2.szPassword, "pw42", 4) == 0, false);
  EXPECT_EQ(ReadStoredPassword(Rec().sAdminFlags2.szPassword, sizeof Rec().sAdminFlags2.szPassword), "pw42");
  // No job is queued: the recent list restarts with this login.
  CUserLoginList list;
  ASSERT_TRUE(pd_->LoadUserLoginList(&list));
  ASSERT_EQ(list.GetCount(), 1);
  WCHAR szUser[64] = {};
  ASSERT_TRUE(list.GetFirstEntry(szUser, 64, nullptr, 0));
  EXPECT_EQ(std::u16string(szUser), u"c.login");
  DWORD cb = 4;
  DWORD v = 0;
  EXPECT_FALSE(pd_->GetUserReg("ZvUseUserLoginClient", &v, &cb)) << "the one-time value is gone";
}

// On a model of long logins the password goes into the extended field in
// the stored form of that field's width, which every reader of the field
// takes (the job's login lines, the settings).
TEST_F(ManageCodeTest, TheLongLoginOfTheWindowsUserIsStoredInTheWidthItsReadersTake) {
  mdtest::ModelImage image;
  const size_t h = image.AddHeader();
  image.Put<DWORD>(h + 206, 0x800000);
  image.Put<WORD>(h + 258, 1);  // long login IDs and passwords
  pd_->UseImage(image);
  ScopedSetting user(zv::identity::kUserSetting, "carol");
  ManagedLogin("carol", "c.login", "pw42");
  LoginByWindowsUser();
  CPrintOption option;
  EXPECT_EQ(option.OnManageCodeDlg(pd_.get(), nullptr), 0);
  const ADMIN_FLAGS3& a3 = Rec().sAdminFlags3;
  EXPECT_STREQ(a3.szUserIDExt3, "c.login");
  EXPECT_EQ(ReadStoredPassword(a3.szPasswordExt3, kSetupLoginPasswordExtWidth), "pw42");
  const BYTE* pEnd = a3.szPasswordExt3 + sizeof a3.szPasswordExt3;
  EXPECT_TRUE(std::all_of(a3.szPasswordExt3 + kSetupLoginPasswordExtWidth, pEnd, [](BYTE b) { return b == 0; }));
}

TEST_F(ManageCodeTest, AMissingLoginIsRefusedWithoutTheRightToAdministerThePrinter) {
  ScopedSetting user(zv::identity::kUserSetting, "dave");
  ManagedLogin("carol", "c.login", "pw42");
  LoginByWindowsUser();
  // No write permission: the refusal box, the job cancelled.
  ASSERT_TRUE(pd_->Setup(nullptr, kName, CPrinterData::kPlatformX64, true, false, nullptr, false));
  CPrintOption option;
  EXPECT_EQ(option.OnManageCodeDlg(pd_.get(), nullptr), 2);
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].type & MB_TYPEMASK, MB_OK);
  EXPECT_EQ(zv::msgbox::Shown()[0].owner, nullptr);
  zv::msgbox::Clear();
  // With it: no refusal; the job-time dialog is to ask instead (it cannot
  // be shown here: Cancel).
  ASSERT_TRUE(pd_->Setup(nullptr, kName, CPrinterData::kPlatformX64, true, true, nullptr, false));
  CPrintOption again;
  EXPECT_EQ(again.OnManageCodeDlg(pd_.get(), nullptr), 2);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

TEST_F(ManageCodeTest, TheCalibrationTwinStoresTheLoginProtectedAndTheExportRefusesNulls) {
  ScopedSetting user(zv::identity::kUserSetting, "carol");
  ManagedLogin("carol", "c.login", "pw42");
  LoginByWindowsUser();
  CHAR szCode[10] = {};
  EXPECT_EQ(zv::ui::ManageCodeDlgForCal(pd_->GetPrinterHandle(), pd_.get(), szCode), 0);
  EXPECT_EQ(UserValue(u"ZvULUserID"), Utf16(u"c.login"));
  const std::vector<BYTE> protectedPassword = UserValue(u"ZvULPassword");
  ASSERT_FALSE(protectedPassword.empty());
  const std::vector<BYTE> clear = Utf16(u"pw42");
  EXPECT_EQ(std::search(protectedPassword.begin(), protectedPassword.end(), clear.begin(), clear.end()),
            protectedPassword.end())
      << "never in clear";
  EXPECT_EQ(zv::ui::ManageCodeDlgForCal(nullptr, pd_.get(), szCode), 0);
  EXPECT_EQ(zv::ui::ManageCodeDlgForCal(pd_->GetPrinterHandle(), nullptr, szCode), 0);
  EXPECT_EQ(zv::ui::ManageCodeDlgForCal(pd_->GetPrinterHandle(), pd_.get(), nullptr), 0);
}

}  // namespace
