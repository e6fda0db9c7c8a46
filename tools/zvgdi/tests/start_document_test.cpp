// The start of a document (DOCUMENTEVENT_STARTDOC) on a real printer device
// context of the demo printer, its escapes answered by the rendering core:
// the prompt steps each in one hold of the document-event lock, a cancelled
// prompt cancelling with ERROR_PRINT_CANCELLED and clearing the DC's policy
// block, the Word rule, the code remembered for a private-print job, the
// plug-ins' start hook; and the answers file of `zvgdi print --answers`.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "answers.h"
#include "commands.h"
#include "dc_devmode_support.h"
#include "framework/escape_blocks.h"
#include "framework/job_entry_lists.h"
#include "framework/module_record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "gdi_host.h"
#include "install_step.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/process.h"
#include "platform/state.h"
#include "platform/threads.h"
#include <algorithm>
#include <fstream>
#include "platform/strings.h"
#include "platform/winddiui.h"
#include "platform/wingdi_print.h"
#include "ui/document_events.h"
#include "ui/private_escapes.h"
#include "ui/process_state.h"
#include "ui/start_document.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;
using zvgditest::DcDevMode;
using zvgdi::AnswerStep;
using zv::settings::ScopedSetting;

TEST(AnswersFile, TheReaderTakesEveryStepAndNamesTheLineItRefuses) {
  struct Case {
    const char* text;
    bool ok;
    const char* error;  // the start of the reason
    size_t steps;
  };
  // Comment lines and blank lines yield no step, so the first row's five lines count as 3. CR LF
  // line ends and a last line without a line end are accepted too. 65536 is one past the largest
  // 16-bit value, which is why that click is refused.
  const Case cases[] = {
      {"# accounting\n\ndialog 105\ntype 1003 -\nclick 1\n", true, "", 3},
      {"type 1008 bob smith\r\ncheck 1010 1\nselect 1001 3\nmessage yes\nsave C:\\out\\a b.pdf\nsave cancel\n", true,
       "", 6},
      {"   # indented comment\n\t\nclick 2", true, "", 1},
      {"select 1008 0\nadd 1008 2\nescape\n", true, "", 3},
      {"add 1008\n", false, "line 1: add needs an item number", 0},
      {"escape 2\n", false, "line 1: unexpected text", 0},
      {"dialog\n", false, "line 1: dialog needs a number", 0},
      {"click 1\nclick 65536\n", false, "line 2: click needs a number", 0},
      {"check 1010 2\n", false, "line 1: check needs 0 or 1", 0},
      {"message maybe\n", false, "line 1: message needs ok", 0},
      {"save\n", false, "line 1: save needs a file or cancel", 0},
      {"png /tmp/prompt a.png\nclick 1\n", true, "", 2},
      {"png  \n", false, "line 1: png needs a file", 0},
      {"click 1 2\n", false, "line 1: unexpected text", 0},
      {"press 1\n", false, "line 1: unknown step \"press\"", 0},
      {"type 1003 \xff\xfe\n", false, "line 1: type needs UTF-8", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<AnswerStep> steps;
    std::string error;
    EXPECT_EQ(zvgdi::ParseAnswers(c.text, &steps, &error), c.ok);
    // rfind with position 0 matches at the very start or not at all, so this is a prefix test: the
    // table holds the line number and the beginning of the reason, and the rest of the wording may
    // change freely.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(steps.size(), c.steps);
  }
  std::vector<AnswerStep> steps;
  std::string error;
  // This has to be an ASSERT, because the lines below index steps[0] to steps[3]. They check what
  // a step carries: a blank inside the text is kept, "-" sets fromStdin and leaves the text empty,
  // "no" becomes IDNO, and a cancelled save is a kSave step without a file name.
  ASSERT_TRUE(zvgdi::ParseAnswers("type 1008 bob smith\ntype 1009 -\nmessage no\nsave cancel\n", &steps, &error));
  EXPECT_EQ(steps[0].text, "bob smith");
  EXPECT_EQ(steps[0].line, 1);
  EXPECT_TRUE(steps[1].fromStdin);
  EXPECT_TRUE(steps[1].text.empty());
  EXPECT_EQ(steps[2].value, IDNO);
  EXPECT_EQ(steps[3].kind, AnswerStep::Kind::kSave);
  EXPECT_TRUE(steps[3].text.empty());
  // A line longer than the reader takes.
  EXPECT_FALSE(zvgdi::ParseAnswers("type 1 " + std::string(zvgdi::kMaxAnswerLine, 'a'), &steps, &error));
  // The seven characters of "type 1 " stand before kMaxAnswerLine letters, so the line is seven
  // over that count.
  EXPECT_EQ(error.rfind("line 1: the line is longer", 0), 0u);
}

// Fixture for the start of a document on the PCL XL demo printer. The suite installs the demo
// printers and attaches the UI library once; each test then opens the printer, takes a copy of its
// default DEVMODE and records the lock's traffic. A test usually changes a copy of devmode_, makes
// the DC with Create, adjusts the object from Printer and calls StartDoc. PluginHook derives from
// it and so gets a suite setup and teardown of its own.
class StartDocument : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
    ASSERT_EQ(zvgdi::Run({"fonts", "--printer", zvhost::kDemoPrinterPclXl}, out, err), 0) << err.str();
    // The library's process state (its locks) as at its load.
    ASSERT_TRUE(zv::ui::LibraryMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
  }
  // Pairs with the attach in SetUpTestSuite. The library's state lives across the tests of a
  // suite, which is why SetUp resets the event values one by one.
  static void TearDownTestSuite() { zv::ui::LibraryMain(nullptr, DLL_PROCESS_DETACH, nullptr); }
  void SetUp() override {
    name_ = zv::Utf8ToUtf16(zvhost::kDemoPrinterPclXl);
    ASSERT_TRUE(OpenPrinterW(name_.c_str(), &hPrinter_, nullptr));
    devmode_ = zv::engine::PrinterDefaultDevMode(hPrinter_);
    // The tests write PDMAIN fields by offset behind the public DEVMODEW, so the buffer must have
    // room for both.
    ASSERT_GT(devmode_.size(), sizeof(DEVMODEW) + sizeof(PDMAIN));
    // A refusal left over from an earlier test would make the next StartDoc return -1 without
    // running any step.
    zv::ui::EventValues().bRefuseNextStart = false;
    zv::ui::EventValues().bSetupCopied = false;
    // The observer holds a pointer to this fixture object, so TearDown has to remove it before the
    // object goes. It notes true on entering the lock and false on leaving it.
    zv::ui::LockObserver() = [this](bool bEnter) { locks_.push_back(bEnter); };
  }
  // The order matters: stored values are deleted while hPrinter_ is still open, as Printer looks
  // the object up by that handle. The thread's cache is dropped before the handle is closed, and
  // with it the setup changes that tests made in memory.
  void TearDown() override {
    zv::ui::LockObserver() = {};
    zv::ui::EventValues().bRefuseNextStart = false;
    // The values a test stored go however it ended (a failed assertion
    // returns from its body early).
    if (hPrinter_ && (!printerValues_.empty() || !userValues_.empty())) {
      if (CPrinterData* pd = Printer()) {
        for (const std::string& name : printerValues_) pd->DeletePrinterRegData(name.c_str());
        for (const std::string& name : userValues_) pd->DeleteUserReg(name.c_str());
      }
    }
    if (hdc_) DeleteDC(hdc_);
    zv::ui::DestroyThreadPrinterCache();
    if (hPrinter_) ClosePrinter(hPrinter_);
  }
  // hdc_ holds one DC, and TearDown deletes just that one. A test that needs a second DC has to
  // delete the first before it calls Create again.
  HDC Create(const Bytes& devmode) {
    hdc_ = CreateDCW(u"WINSPOOL", name_.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    return hdc_;
  }
  // The thread's printer-data object STARTDOC works with.
  CPrinterData* Printer() { return zv::ui::GetPrinterClass(hPrinter_, nullptr, true, true); }
  // Sends the event straight to the library's handler instead of going through StartDocW. The
  // tests read the result as 1 when the document goes on and -1 when it is cancelled or refused.
  // The session has no steps, so a test whose setup asks for something gets the cancel path.
  INT StartDoc(LPCWSTR pszDocName) {
    DOCINFOW doc{sizeof(DOCINFOW), pszDocName, nullptr, nullptr, 0};
    // The event's input is the address of a DOCINFOW pointer, not the structure itself, hence the
    // size of a pointer in the call below.
    const DOCINFOW* pDoc = &doc;
    // Prompts that come up with no step answering them are cancelled.
    std::istringstream in;
    std::ostringstream err;
    zvgdi::AnswerSession answers({}, in, err, false);
    // Cleared so that an ERROR_PRINT_CANCELLED read afterwards must come from this start.
    SetLastError(ERROR_SUCCESS);
    return zv::ui::HandleDocumentEvent(hPrinter_, hdc_, DOCUMENTEVENT_STARTDOC, sizeof(pDoc), &pDoc, 0, nullptr);
  }
  // Stores a user name in the DC's policy block through the driver's escape. The name is copied
  // without its terminator, two bytes a character; the zeroed block supplies the end, so the name
  // must be shorter than wszUserName.
  static void SetPolicyUser(HDC hdc, const std::u16string& user) {
    VqpmEscapeBlock block{};
    std::memcpy(block.header.tag, "JESC", 4);
    block.header.dwCode = ZV_VQPM_SET_ESC;
    std::memcpy(block.wszUserName, user.data(), user.size() * 2);
    block.dwPolicyFlags = 0x1;
    ASSERT_EQ(ExtEscape(hdc, static_cast<int>(ZV_VQPM_SET_ESC), sizeof block, reinterpret_cast<LPCSTR>(&block), 0,
                        nullptr),
              1);
  }
  // Reads the name back with the matching get escape. One block serves as input and output: just
  // its header is passed in, and the answer overwrites the whole block. The result is empty when
  // the DC holds no name.
  static std::u16string PolicyUser(HDC hdc) {
    VqpmEscapeBlock block{};
    std::memcpy(block.header.tag, "JESC", 4);
    block.header.dwCode = ZV_VQPM_GET_ESC;
    EXPECT_EQ(ExtEscape(hdc, static_cast<int>(ZV_VQPM_GET_ESC), sizeof(EscapeBlockHeader),
                        reinterpret_cast<LPCSTR>(&block), sizeof block, reinterpret_cast<LPSTR>(&block)),
              1);
    return std::u16string(block.wszUserName, std::char_traits<char16_t>::length(block.wszUserName));
  }
  // Job accounting asking for the code (job-time dialog), in memory only.
  void AskForTheCode() {
    // The setup belongs to the thread's cached object, so the change lasts until the bits are
    // taken back or the cache is destroyed; nothing is written to the printer's stored settings.
    // Call it before StartDoc, whose session then cancels the prompt.
    PRINTER_SETUP* pSetup = Printer()->GetPrinterSetup();
    ASSERT_NE(pSetup, nullptr);
    pSetup->sAdminFlags.dwFlags |= 0x4 | 0x10;
    pSetup->sAdminFlags.bFixedCode = 0;
    pSetup->sAdminFlags.bCodeList = 0;
  }

  std::u16string name_;
  // Names of stored values, not the values themselves. Tests fill these before the first store, so
  // that TearDown also cleans up after an assertion that ends the test halfway.
  std::vector<std::string> printerValues_, userValues_;  // deleted at the end
  HANDLE hPrinter_ = nullptr;
  Bytes devmode_;
  HDC hdc_ = nullptr;
  std::vector<bool> locks_;
};

TEST_F(StartDocument, WithNothingToAskTheDocumentGoesOnAndEachPromptStepLeavesTheLockOnce) {
  ASSERT_NE(Create(devmode_), nullptr) << GetLastError();
  EXPECT_EQ(StartDoc(u"report"), 1);
  // The policy step and the save-to-file step (PDF and XPS share one hold).
  EXPECT_EQ(locks_, (std::vector<bool>{true, false, true, false}));
}

TEST_F(StartDocument, ACancelledPromptCancelsTheDocumentAndClearsThePolicyBlockOfTheDc) {
  ASSERT_NE(Create(devmode_), nullptr) << GetLastError();
  SetPolicyUser(hdc_, u"alice");
  // Proves that the name is really in the DC before the start; without this the empty name
  // expected after the cancel would say nothing.
  ASSERT_EQ(PolicyUser(hdc_), u"alice");
  AskForTheCode();
  EXPECT_EQ(StartDoc(u"report"), -1);
  // Read directly after the start, since the escape call in PolicyUser may change the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(PolicyUser(hdc_), u"");
  // The policy step's one hold, left before the cancel; no later step ran.
  EXPECT_EQ(locks_, (std::vector<bool>{true, false}));
}

// The first row meets all three conditions: Windows 7 (6.1), splwow64.exe as the host process and
// a Word title. Each other row changes one of them and expects no refusal. In every row the first
// start is cancelled at its prompt, because the refusal is set by a cancel.
TEST_F(StartDocument, TheWordRuleRefusesTheNextStartOnlyForWordInTheBridgeBeforeWindows8) {
  struct Case {
    const char* os;
    const char* image;
    const char16_t* doc;
    bool refused;
  };
  const Case cases[] = {
      {"6.1.7600", "C:\\Windows\\splwow64.exe", u"Microsoft Word - Report.docx", true},
      {"6.2.9200", "C:\\Windows\\splwow64.exe", u"Microsoft Word - Report.docx", false},
      {"6.1.7600", "C:\\Program Files\\Office\\WINWORD.EXE", u"Microsoft Word - Report.docx", false},
      {"6.1.7600", "C:\\Windows\\splwow64.exe", u"Notes", false},
  };
  ASSERT_NE(Create(devmode_), nullptr) << GetLastError();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os + std::string(" ") + c.image);
    ScopedSetting os("OsVersion", c.os);
    ScopedSetting image(zv::loader::kHostImageSetting, c.image);
    AskForTheCode();
    EXPECT_EQ(StartDoc(c.doc), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_EQ(zv::ui::EventValues().bRefuseNextStart, c.refused);
    // The next start: refused at once, without a prompt; the one after runs.
    PRINTER_SETUP* pSetup = Printer()->GetPrinterSetup();
    // Takes back the bits AskForTheCode set. With nothing left to ask, a second start that fails
    // can only have been refused by the remembered flag.
    pSetup->sAdminFlags.dwFlags &= ~(0x4u | 0x10u);
    // Emptied so that the check below sees the second start alone: a refused start must not even
    // enter the lock.
    locks_.clear();
    EXPECT_EQ(StartDoc(c.doc), c.refused ? -1 : 1);
    if (c.refused) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
      EXPECT_TRUE(locks_.empty());
      // The refusal is used up by one start. For the first row the results run -1 (cancelled), -1
      // (refused), 1; for the other rows -1, 1.
      EXPECT_EQ(StartDoc(c.doc), 1);
    }
    EXPECT_FALSE(zv::ui::EventValues().bRefuseNextStart);
  }
}

TEST_F(StartDocument, APrivatePrintCodeWithoutPromptIsRememberedAndTheListRestartsWithAnEmptyQueue) {
  // Retention mode 3 (private print) in the DC's settings; the device
  // handles private print (setup option bit 2); no prompt bit, whatever
  // the printer's own settings hold.
  Bytes devmode = devmode_;
  auto* pdm = reinterpret_cast<DEVMODEW*>(devmode.data());
  // Gives 0x100003, with the mode in the low bits.
  const DWORD dwRetention = (1u << 20) | 3u;
  // The driver's private part begins dmSize bytes into the buffer, so offsets into PDMAIN count
  // from there. memcpy avoids relying on the alignment of that address.
  std::memcpy(devmode.data() + pdm->dmSize + offsetof(PDMAIN, dwJobRetention), &dwRetention, 4);
  WORD wAsk = 0;
  std::memcpy(&wAsk, devmode.data() + pdm->dmSize + offsetof(PDMAIN, wAskJobId), 2);
  // With this bit left set the start could prompt, and StartDoc's empty session would cancel it
  // instead of letting the code be remembered.
  wAsk = static_cast<WORD>(wAsk & ~1u);
  std::memcpy(devmode.data() + pdm->dmSize + offsetof(PDMAIN, wAskJobId), &wAsk, 2);
  ASSERT_NE(Create(devmode), nullptr) << GetLastError();
  CPrinterData* pd = Printer();
  // Brings the DC's DEVMODE into the thread's printer-data object, so it has to follow Create.
  // Without it the object would not have the retention mode written above.
  ASSERT_EQ(zv::ui::ExchangeDevMode(hdc_, *pd, false), 1);
  pd->GetPrinterSetup()->dwOptionFlags |= 0x4;
  printerValues_ = {"JobId"};
  userValues_ = {"PrivatePrintList", "PrivatePrintListLength"};
  // Five bytes: the four digits and the terminating null.
  ASSERT_TRUE(pd->SetPrinterRegData("JobId", REG_BINARY, "1234", 5));
  {
    CPrivatePrintList old;
    // An old entry with a different code makes the restart visible. If the list were merely
    // extended, the count below would be 2.
    ASSERT_TRUE(old.AddTail("9999", 0));
    ASSERT_TRUE(pd->SavePrivatePrintList(&old));
  }
  EXPECT_EQ(StartDoc(u"report"), 1);
  CPrivatePrintList list;
  ASSERT_TRUE(pd->LoadPrivatePrintList(&list));
  ASSERT_EQ(list.GetCount(), 1);
  char szCode[40] = {};
  // Starts at a value other than the expected 0, so the check at the end shows that the list wrote
  // it.
  BYTE bFlag = 0xFF;
  // The short or the long form, as the model's code kind says.
  ASSERT_TRUE(list.GetFirstEntry(szCode, sizeof szCode, &bFlag));
  if (!szCode[0]) {
    ASSERT_TRUE(list.GetFirstLongEntry(szCode, sizeof szCode, &bFlag));
  }
  EXPECT_STREQ(szCode, "1234");
  EXPECT_EQ(bFlag, 0);
}

// Same course as the private-print test, with a box number in place of a code: the job's settings
// go into the DC, then into the object, and the start stores box 12. The list is seeded with box
// 3, so a count of 1 with box 12 in it means the old entry was dropped and the job's own was
// added.
TEST_F(StartDocument, ABoxJobWithoutPromptStoresItsBoxInTheUserBoxList) {
  // Retention mode 10 (user box) with box mode 1 and box 12 in the job.
  Bytes devmode = devmode_;
  auto* pdm = reinterpret_cast<DEVMODEW*>(devmode.data());
  BYTE* pMain = devmode.data() + pdm->dmSize;
  const DWORD dwRetention = (1u << 20) | 10u;
  const WORD wMode = 1, wBox = 12;
  std::memcpy(pMain + offsetof(PDMAIN, dwJobRetention), &dwRetention, 4);
  std::memcpy(pMain + offsetof(PDMAIN, UserBox.wUserBoxMode), &wMode, 2);
  std::memcpy(pMain + offsetof(PDMAIN, UserBox.wBoxNumber), &wBox, 2);
  ASSERT_NE(Create(devmode), nullptr) << GetLastError();
  CPrinterData* pd = Printer();
  // The object's own DEVMODE is the job's (as CREATEDCPRE leaves it).
  ASSERT_EQ(zv::ui::ExchangeDevMode(hdc_, *pd, false), 1);
  userValues_ = {"UserBoxList", "UserBoxListLength"};
  {
    CUserBoxList old;
    ASSERT_TRUE(old.AddTail(3, "", 1));
    ASSERT_TRUE(pd->SaveUserBoxList(&old));
  }
  EXPECT_EQ(StartDoc(u"report"), 1);
  CUserBoxList list;
  ASSERT_TRUE(pd->LoadUserBoxList(&list));
  ASSERT_EQ(list.GetCount(), 1) << "no job queued: the list restarts";
  WORD wGot = 0;
  BYTE bFlag = 0;
  ASSERT_TRUE(list.GetFirstEntry(&wGot, nullptr, 0, &bFlag));
  EXPECT_EQ(wGot, 12);
  EXPECT_EQ(bFlag, 1);
}

// Adds a start-hook plug-in to the StartDocument fixture. SetUp copies the module into the driver
// folder and switches the hook on in the registry; AddRecord then registers the module with the
// printer, and RemoveRecord takes it out again. TearDown undoes all of it before the base class
// closes the printer.
class PluginHook : public StartDocument {
 protected:
  void SetUp() override {
    StartDocument::SetUp();
    const fs::path built = zvhost::ModuleDirectory() / "ZvStartDocPlugIn.dll";
    ASSERT_TRUE(fs::is_regular_file(built)) << built;
    target_ = zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\ZvStartDocPlugIn.dll");
    fs::copy_file(built, target_, fs::copy_options::overwrite_existing);
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade Quel\\Shared Files", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    const DWORD dwOne = 1;
    ASSERT_EQ(RegSetValueExW(hKey, u"PluginSDKHook", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwOne), 4),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
  }
  void TearDown() override {
    // Comes before hAdmin_ is closed, because the record is deleted through that handle.
    RemoveRecord();
    if (hAdmin_) ClosePrinter(hAdmin_);
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade Quel\\Shared Files", 0, KEY_ALL_ACCESS, &hKey) ==
        ERROR_SUCCESS) {
      RegDeleteValueW(hKey, u"PluginSDKHook");
      RegCloseKey(hKey);
    }
    // The error_code form keeps a failed removal from throwing, so the base class's TearDown still
    // runs.
    std::error_code ec;
    fs::remove(target_, ec);
    StartDocument::TearDown();
  }
  // A plug-in record after the printer's own records.
  void AddRecord(const char* pszFile, DWORD dwFlags) {
    CPrinterData* pd = Printer();
    // Looks for the first free FeatureSet number, so the printer's own records are not
    // overwritten: with FeatureSet1 and FeatureSet2 taken, the record becomes FeatureSet3. slot_
    // keeps the number for RemoveRecord.
    for (slot_ = 1;; ++slot_) {
      char szName[32];
      std::snprintf(szName, sizeof szName, "FeatureSet%d", slot_);
      ModuleRecord existing{};
      if (pd->GetModuleRegistryEntry(szName, &existing)) continue;
      ModuleRecord record{};
      record.dwSize = sizeof(record);
      std::snprintf(record.szModuleFile, sizeof record.szModuleFile, "%s", pszFile);
      std::snprintf(record.szFilePattern, sizeof record.szFilePattern, "%s", pszFile);
      std::snprintf(record.szFeatureSetClass, sizeof record.szFeatureSetClass, "CApiPlugInFeatureSet");
      record.dwFlags = dwFlags;
      // Printer data takes a handle that may administer the printer.
      if (!hAdmin_) {
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name_.c_str(), &hAdmin_, &all));
      }
      ASSERT_EQ(SetPrinterDataW(hAdmin_, zv::Utf8ToUtf16(szName).c_str(), REG_BINARY,
                                reinterpret_cast<const BYTE*>(&record), sizeof(record)),
                static_cast<DWORD>(ERROR_SUCCESS));
      return;
    }
  }
  // A slot_ of 0 means that no record is stored. Resetting it lets the test remove the record
  // after each row and TearDown call this again without harm.
  void RemoveRecord() {
    if (!slot_ || !hAdmin_) return;
    DeletePrinterDataW(hAdmin_, (u"FeatureSet" + zv::Utf8ToUtf16(std::to_string(slot_))).c_str());
    slot_ = 0;
  }
  fs::path target_;
  int slot_ = 0;
  HANDLE hAdmin_ = nullptr;
};

// The DEVMODE goes in with 1 copy, so 7 afterwards can only come from the plug-in's hook. The
// other rows each change one thing about the first: the standard flag is added, the active flag is
// missing, or the file name carries a folder or a drive. In those the copies stay at 1, while the
// document still starts.
TEST_F(PluginHook, TheStartHookChangesTheDcsDevModeOnlyForAPlainActiveRecordOfTheDriverFolder) {
  struct Case {
    const char* file;
    DWORD flags;
    short copies;  // in the DC's DEVMODE afterwards
  };
  const Case cases[] = {
      {"ZvStartDocPlugIn.dll", kModuleFlagActive, 7},
      {"ZvStartDocPlugIn.dll", kModuleFlagActive | kModuleFlagStandard, 1},
      {"ZvStartDocPlugIn.dll", 0, 1},
      {"..\\3\\ZvStartDocPlugIn.dll", kModuleFlagActive, 1},
      {"C:ZvStartDocPlugIn.dll", kModuleFlagActive, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " flags " + std::to_string(c.flags));
    Bytes devmode = devmode_;
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmCopies = 1;
    ASSERT_NE(Create(devmode), nullptr) << GetLastError();
    AddRecord(c.file, c.flags);
    EXPECT_EQ(StartDoc(u"report"), 1);
    const Bytes got = DcDevMode(hdc_);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(got.data())->dmCopies, c.copies);
    RemoveRecord();
    DeleteDC(hdc_);
    hdc_ = nullptr;
    // Dropping the cached object makes the next row start with a new one, which has not seen this
    // row's record.
    zv::ui::DestroyThreadPrinterCache();
  }
}

TEST_F(StartDocument, TheEngineMakesNoSpoolerJobWhenTheStartIsCancelled) {
  // Through StartDocW of the engine stand-in, with the library the engine
  // loads: the refused start fails with its last error before any job.
  ASSERT_NE(Create(devmode_), nullptr) << GetLastError();
  std::ostringstream out, err;
  // Saved in the printer's settings, unlike the in-memory change of AskForTheCode, because the
  // start here goes through the engine. The DC is then made anew so that it is created under the
  // saved setting.
  ASSERT_EQ(zvhost::Run({"settings", zvhost::kDemoPrinterPclXl, "set", "accounting", "2", "save"}, out, err), 0)
      << err.str();
  DeleteDC(hdc_);
  ASSERT_NE(Create(devmode_), nullptr) << GetLastError();
  DWORD cbNeeded = 0;
  // Called without a buffer to learn the size, so its failure is expected and not checked.
  GetPrinterW(hPrinter_, 2, nullptr, 0, &cbNeeded);
  Bytes info(cbNeeded);
  ASSERT_TRUE(GetPrinterW(hPrinter_, 2, info.data(), cbNeeded, &cbNeeded));
  // Compared with the count after the start rather than with 0, so jobs already in the queue do
  // not matter.
  const DWORD jobsBefore = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->cJobs;
  {
    std::istringstream in;
    std::ostringstream answersErr;
    zvgdi::AnswerSession answers({}, in, answersErr, false);
    DOCINFOW doc{sizeof(DOCINFOW), u"report", nullptr, nullptr, 0};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(StartDocW(hdc_, &doc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  }
  GetPrinterW(hPrinter_, 2, nullptr, 0, &cbNeeded);
  info.assign(cbNeeded, 0);
  ASSERT_TRUE(GetPrinterW(hPrinter_, 2, info.data(), cbNeeded, &cbNeeded));
  EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->cJobs, jobsBefore);
  // The demo printer is shared by the tests of the suite, so the saved setting is put back for
  // those that follow.
  ASSERT_EQ(zvhost::Run({"settings", zvhost::kDemoPrinterPclXl, "set", "accounting", "0", "save"}, out, err), 0)
      << err.str();
}

// A mailbox job asks for its mailboxes at its start: the answer's OK takes
// the first name of the sorted list (stored record 1) into the selection
// the rendering core picks up per user.
TEST_F(StartDocument, AMailboxJobAsksForItsMailboxesAndHandsTheChoiceOver) {
  HMODULE hLib = LoadLibraryW((std::u16string(Printer()->GetDriverDirectory()) + u"VQUU84RE.DLL").c_str());
  ASSERT_NE(hLib, nullptr) << zv::loader::LastLoadError();
  // Two records of 98 bytes, each with a UTF-16 name at its start; the zero fill ends the names.
  // Zeta is stored before Alpha on purpose: the stored order differs from the sorted one, so the
  // result shows which of the two the choice went by.
  std::vector<BYTE> records(2 * 98, 0);
  std::memcpy(records.data(), u"Zeta", 8);
  std::memcpy(records.data() + 98, u"Alpha", 10);
  records[64] = '3';
  records[98 + 64] = '5';
  const DWORD count = 2;
  CPrinterData* pd = Printer();
  printerValues_ = {"JtVMBCount", "JtVMBData"};
  userValues_ = {"ZvVMBEntry", "ZvVMBisSelected"};
  ASSERT_TRUE(pd->SetPrinterRegData("JtVMBCount", REG_DWORD, &count, 4));
  ASSERT_TRUE(pd->SetPrinterRegData("JtVMBData", REG_BINARY, records.data(), static_cast<DWORD>(records.size())));
  // Removes a selection from an earlier run, so that the one read at the end must come from this
  // start.
  pd->DeleteUserReg("ZvVMBEntry");
  Bytes devmode = devmode_;
  BYTE* pMain = devmode.data() + reinterpret_cast<const DEVMODEW*>(devmode.data())->dmSize;
  DWORD flags = 0, retention = 0;
  std::memcpy(&flags, pMain + 16, 4);
  flags |= 1u << 26;
  std::memcpy(pMain + 16, &flags, 4);
  std::memcpy(&retention, pMain + 240, 4);
  // Replaces the low 20 bits with mode 7 and keeps the upper 12 as the default DEVMODE has them.
  retention = (retention & ~0xFFFFFu) | 7u;
  std::memcpy(pMain + 240, &retention, 4);
  ASSERT_NE(Create(devmode), nullptr);

  std::vector<AnswerStep> steps;
  std::string error;
  ASSERT_TRUE(zvgdi::ParseAnswers("click 1\n", &steps, &error)) << error;
  std::istringstream in;
  std::ostringstream err;
  INT rc = 0;
  {
    // The session takes over the parsed steps and ends with this block. StartDoc cannot be used
    // here, as its session has no steps and would cancel the mailbox prompt.
    zvgdi::AnswerSession answers(std::move(steps), in, err, false);
    DOCINFOW doc{sizeof(DOCINFOW), u"mailbox job", nullptr, nullptr, 0};
    const DOCINFOW* pDoc = &doc;
    rc = zv::ui::HandleDocumentEvent(hPrinter_, hdc_, DOCUMENTEVENT_STARTDOC, sizeof(pDoc), &pDoc, 0, nullptr);
  }
  EXPECT_EQ(rc, 1) << err.str();
  BYTE entry[32] = {};
  // Goes in as the size of the buffer and comes back as the size of the stored value.
  DWORD cb = sizeof entry;
  EXPECT_TRUE(Printer()->GetUserReg("ZvVMBEntry", entry, &cb)) << err.str();
  EXPECT_EQ(cb, 32u);
  EXPECT_EQ(entry[0], 0x02) << "Alpha is stored record 1";
  FreeLibrary(hLib);
}

#ifdef ZV_RECORDER_PATH
// The companions of a job: the print-preview byte starts the preview, the
// popup switch the popup manager and the setup's modeless-popup byte its
// second instance; the demo model's port class starts no status monitor.
TEST_F(StartDocument, ThePreviewByteAndThePopupSwitchStartTheirProgramsWithTheirCommandLines) {
  const std::u16string folder = Printer()->GetDriverDirectory();
  const fs::path log = zv::state::Folder() / "started-programs.log";
  // The recorder program is copied under all three names, the status monitor's included. If that
  // one were started as well, the count of starts below would be 4 instead of 3.
  const std::vector<std::u16string> programs = {u"VQSTMVM.exe", u"VQPOPUPMGR.exe", u"VQPRPVW.exe"};
  for (const std::u16string& p : programs) {
    std::error_code ec;
    fs::copy_file(ZV_RECORDER_PATH, zv::fs::ToHostPath(folder + p), fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  fs::remove(log);
  // The log and the start records are both cleared, so that what is read later belongs to this job
  // alone.
  zv::process::ClearStartRecords();
  Bytes devmode = devmode_;
  auto* pMain = reinterpret_cast<PDMAIN*>(devmode.data() + reinterpret_cast<const DEVMODEW*>(devmode.data())->dmSize);
  reinterpret_cast<BYTE*>(pMain)[997] = 1;  // print preview
  WORD w64 = 0;
  std::memcpy(&w64, reinterpret_cast<BYTE*>(pMain) + 64, 2);
  w64 |= 0x2;  // popup trigger
  std::memcpy(reinterpret_cast<BYTE*>(pMain) + 64, &w64, 2);
  ASSERT_NE(Create(devmode), nullptr);
  Printer()->GetPrinterSetup()->bDisplayAccountInfoAfterPrint = 1;
  // The preview is decided on the printer-data object's DEVMODE.
  ASSERT_NE(Printer()->GetMainPrivateData(), nullptr);
  reinterpret_cast<BYTE*>(Printer()->GetMainPrivateData())[997] = 1;
  EXPECT_EQ(StartDoc(u"companions"), 1);
  Printer()->GetPrinterSetup()->bDisplayAccountInfoAfterPrint = 0;
  if (Printer()->GetMainPrivateData()) reinterpret_cast<BYTE*>(Printer()->GetMainPrivateData())[997] = 0;
  const auto records = zv::process::StartRecords();
  // Waits for the started programs to end before their files are deleted and the log is read. A
  // process that can no longer be opened is passed over.
  for (const auto& r : records) {
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, r.processId);
    if (!h) continue;
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    CloseHandle(h);
  }
  for (const std::u16string& p : programs) fs::remove(zv::fs::ToHostPath(folder + p));
  std::string started;
  for (const auto& r : records) started += zv::Utf16ToUtf8(r.commandLine) + "\n";
  ASSERT_EQ(records.size(), 3u) << started;
  EXPECT_EQ(records[0].integrityRid, 0x1000u) << "the preview runs at low integrity";
  EXPECT_NE(records[0].commandLine.find(u"VQPRPVW.exe\""), std::u16string::npos);
  const std::string printer = zvhost::kDemoPrinterPclXl;
  std::vector<std::string> expected = {"VQPRPVW.exe", "VQPOPUPMGR.exe /T:600 /P:" + printer,
                                       "VQPOPUPMGR.exe /P:" + printer + "Modeless"};
  // The recorder logs each argument; the popup manager's printer name is
  // split at its blanks, which joins again with them.
  std::vector<std::string> lines;
  std::ifstream in(log);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The programs run side by side, so the order of their log lines is not fixed; both lists are
  // sorted before they are compared. The order of starting is checked through records[0] instead.
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}
#endif

}  // namespace
