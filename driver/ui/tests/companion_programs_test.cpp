// The programs a document start runs beside the job: which port suits the
// status monitor, the command lines of the status monitor, the popup
// manager and the print preview, and the programs really started (the
// recorder installed under their names), each start's record (application,
// command line, flags, integrity level) and the recorder's log line. The
// tests wait on each started process, never on a clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "job_dialog_fixture.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/tokens.h"
#include "platform/version.h"
#include "ui/companion_programs.h"

namespace {

using jobdlg_test::JobDialogTest;
using jobdlg_test::JobPrinterData;

constexpr char16_t kSharedFiles[] = u"SOFTWARE\\Morvade Quel\\Shared Files";

struct HeaderWords {
  DWORD h190 = 0, h194 = 0, h206 = 0, h214 = 0;
  WORD wModelNumber = 0, wThreeDColour = 0, wStatusMonitor = 0, wStatusMonitorTimeOut = 0;
};

mdtest::ModelImage MakeImage(const HeaderWords& m) {
  mdtest::ModelImage image;
  const size_t h = image.AddHeader();
  mdtest::PutFlagWords(image, h, m);
  image.Put<WORD>(h + 250, m.wModelNumber);
  image.Put<WORD>(h + 278, m.wThreeDColour);
  image.Put<WORD>(h + 282, m.wStatusMonitor);
  image.Put<WORD>(h + 304, m.wStatusMonitorTimeOut);
  return image;
}

// A printer-data object whose printer name the test chooses.
class NamedPrinterData : public JobPrinterData {
 public:
  std::u16string name;
  LPCWSTR GetPrinterName() override { return name.empty() ? JobPrinterData::GetPrinterName() : name.c_str(); }
};

class CompanionTest : public JobDialogTest {
 protected:
  void SetUp() override {
    JobDialogTest::SetUp();
    for (const char16_t* p : {u"VQSTMVM.exe", u"VQPOPUPMGR.exe", u"VQPRPVW.exe"}) jobdlg_test::RemoveFromDriverFolder(p);
    std::filesystem::remove(Log());
    zv::process::ClearStartRecords();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
  }
  void TearDown() override {
    for (const char16_t* p : {u"VQSTMVM.exe", u"VQPOPUPMGR.exe", u"VQPRPVW.exe"}) jobdlg_test::RemoveFromDriverFolder(p);
    for (const std::u16string& port : ports_) zv::spooler::DeletePort(port);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    zv::settings::Set(zv::version::kSetting, "");
    JobDialogTest::TearDown();
  }
  static std::filesystem::path Log() { return zv::state::Folder() / "started-programs.log"; }
  std::u16string Folder() { return pd.GetDriverDirectory(); }

  // The printer moved to a port of the given description (a new port).
  void OnPort(const std::u16string& port, const std::u16string& description) {
    ASSERT_TRUE(zv::spooler::AddPort(port, u"Morvade Test Monitor", description)) << zv::Utf16ToUtf8(port);
    ports_.push_back(port);
    zv::spooler::DeletePrinter(std::u16string_view(jobdlg_test::kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinter(jobdlg_test::kPrinter, jobdlg_test::kDriver, port));
  }
  // Every process started so far has ended (waited on its handle); the
  // records of the starts.
  std::vector<zv::process::StartRecord> WaitForStarted() {
    const auto records = zv::process::StartRecords();
    for (const auto& r : records) {
      HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, r.processId);
      if (!h) continue;  // already collected: it has ended
      EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
      CloseHandle(h);
    }
    return records;
  }
  std::vector<std::string> LogLines() {
    std::ifstream in(Log());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void Install(const char16_t* name) { ASSERT_TRUE(jobdlg_test::InstallAs("recorder.exe", name)); }

  std::vector<std::u16string> ports_;
};

TEST_F(CompanionTest, ThePortClassDecidesWhichPortDescriptionsSuitTheStatusMonitor) {
  struct Case {
    WORD portClass;
    bool usbOnly;  // model header 206 bit 31
    const char16_t* description;
    bool suits;
  };
  const Case cases[] = {
      {1, false, u"Standard TCP/IP Port", true}, {1, false, u"Virtual printer port for USB", true},
      {1, false, u"WSD Port", true},             {1, false, u"Lorvet Port", true},
      {1, false, u"Internet Port", true},        {1, false, u"Local Port", false},
      {1, false, u"VQprint Port", false},        {1, true, u"VQprint Port", true},
      {1, true, u"USB", true},                   {1, true, u"Standard TCP/IP Port", false},
      {2, false, u"Lorvet Port", true},          {2, false, u"tcp/ip", false},  // case-sensitive
      {3, false, u"USB", false},                 {3, false, u"Internet Port", true},
      {4, false, u"Lorvet Port", false},         {4, false, u"USB", true},
      {0, false, u"Standard TCP/IP Port", false}, {5, false, u"Standard TCP/IP Port", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::u16string port = u"ZVCP" + zv::Utf8ToUtf16(std::to_string(++n)) + u":";
    OnPort(port, c.description);
    JobPrinterData p;
    ASSERT_TRUE(p.Setup(nullptr, jobdlg_test::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    auto image = MakeImage({.h206 = c.usbOnly ? 0x80000000u : 0u, .wStatusMonitor = c.portClass});
    p.UseImage(image);
    EXPECT_EQ(zv::ui::IsStatusMonitorPort(p), c.suits)
        << "class " << c.portClass << " " << zv::Utf16ToUtf8(c.description);
  }
}

TEST_F(CompanionTest, APortMissingFromTheListSuitsAndNoPortNameDoesNot) {
  // The fixture's printer is on "LPT1:" of the "Local Port" monitor: with
  // port class 2 that description is refused.
  auto image = MakeImage({.wStatusMonitor = 2});
  pd.UseImage(image);
  EXPECT_FALSE(zv::ui::IsStatusMonitorPort(pd));
  // A port the enumeration does not list.
  zv::spooler::DeletePrinter(std::u16string_view(jobdlg_test::kPrinter));
  ASSERT_TRUE(zv::spooler::AddPrinter(jobdlg_test::kPrinter, jobdlg_test::kDriver, u"NOSUCHPORT:"));
  JobPrinterData p;
  ASSERT_TRUE(p.Setup(nullptr, jobdlg_test::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  p.UseImage(image);
  EXPECT_TRUE(zv::ui::IsStatusMonitorPort(p));
}

TEST_F(CompanionTest, TheStatusMonitorIsInstalledWhenItsFileIsInTheDriverFolder) {
  EXPECT_FALSE(zv::ui::IsStatusMonitorInstalled(pd));
  Install(u"VQSTMVM.exe");
  EXPECT_TRUE(zv::ui::IsStatusMonitorInstalled(pd));
}

TEST_F(CompanionTest, TheStatusMonitorLineFollowsTheModelHeaderAndTheSwitches) {
  struct Case {
    const char* name;
    HeaderWords m;
    DWORD notify;
    const char16_t* address;
    std::u16string switches;  // after the quoted program
  };
  // Device class 3 (bits 5-8 of 194), family 36 (250), third number 7 (278).
  const DWORD k194 = (3u << 5) | 5u;
  const Case cases[] = {
      {"plain", {.h194 = k194, .wModelNumber = 36, .wThreeDColour = 7}, 0, nullptr, u" /O:-1 /T:300 /M:3367 /P:\"Job Dialog Printer\""},
      {"/O: from the header", {.h190 = 0x08000000, .h194 = k194, .wModelNumber = 36, .wThreeDColour = 7}, 0, nullptr,
       u" /O:5 /T:300 /M:3367 /P:\"Job Dialog Printer\""},
      {"/GDI", {.h194 = k194, .h206 = 0x80000000, .wModelNumber = 36, .wThreeDColour = 7}, 0, nullptr,
       u" /O:-1 /GDI /T:300 /M:3367 /P:\"Job Dialog Printer\""},
      {"print notify with the model's time", {.h194 = k194, .h214 = 0x10000, .wModelNumber = 36, .wThreeDColour = 7, .wStatusMonitorTimeOut = 45}, 1,
       nullptr, u" /O:-1 /T:45 /J: /M:3367 /P:\"Job Dialog Printer\""},
      {"print notify without the header bit", {.h194 = k194, .wModelNumber = 36, .wThreeDColour = 7, .wStatusMonitorTimeOut = 45}, 1, nullptr,
       u" /O:-1 /T:300 /M:3367 /P:\"Job Dialog Printer\""},
      {"header bit without print notify", {.h194 = k194, .h214 = 0x10000, .wModelNumber = 36, .wThreeDColour = 7, .wStatusMonitorTimeOut = 45}, 0,
       nullptr, u" /O:-1 /T:300 /M:3367 /P:\"Job Dialog Printer\""},
      {"an IPv4 address", {.h194 = k194, .wModelNumber = 36, .wThreeDColour = 7}, 0, u"192.0.2.5",
       u" /O:-1 /T:300 /M:3367 /A:192.0.2.5 /P:\"Job Dialog Printer\""},
      {"an IPv6 address", {.h194 = k194, .wModelNumber = 36, .wThreeDColour = 7}, 0, u"fe80::7",
       u" /O:-1 /T:300 /M:3367 /A:fe80::7 /P:\"Job Dialog Printer\""},
      {"a host name is left out", {.h194 = k194, .wModelNumber = 36, .wThreeDColour = 7}, 0, u"printer.example",
       u" /O:-1 /T:300 /M:3367 /P:\"Job Dialog Printer\""},
      {"switches in the address are left out", {.h194 = k194, .wModelNumber = 36, .wThreeDColour = 7}, 0, u"192.0.2.5 /P:other",
       u" /O:-1 /T:300 /M:3367 /P:\"Job Dialog Printer\""},
      {"a bad octet is left out", {.h194 = k194, .wModelNumber = 36, .wThreeDColour = 7}, 0, u"192.0.2.256",
       u" /O:-1 /T:300 /M:3367 /P:\"Job Dialog Printer\""},
  };
  for (const Case& c : cases) {
    auto image = MakeImage(c.m);
    pd.UseImage(image);
    EXPECT_EQ(zv::Utf16ToUtf8(zv::ui::StatusMonitorCommandLine(pd, c.notify, c.address)),
              zv::Utf16ToUtf8(u"\"" + Folder() + u"VQSTMVM.exe\"" + c.switches))
        << c.name;
  }
}

TEST_F(CompanionTest, QuotesInThePrinterNameBecomePercent22AndAnEmptyNameStartsNothing) {
  NamedPrinterData p;
  ASSERT_TRUE(p.Setup(nullptr, jobdlg_test::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  auto image = MakeImage({});
  p.UseImage(image);
  p.name = u"Floor \"2\" Printer";
  const std::u16string line = zv::ui::StatusMonitorCommandLine(p, 0, nullptr);
  EXPECT_NE(line.find(u" /P:\"Floor %222%22 Printer\""), std::u16string::npos) << zv::Utf16ToUtf8(line);
  EXPECT_EQ(line.find(u"\"2\""), std::u16string::npos);
  struct EmptyName : JobPrinterData {
    LPCWSTR GetPrinterName() override { return u""; }
  } empty;
  ASSERT_TRUE(empty.Setup(nullptr, jobdlg_test::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  EXPECT_TRUE(zv::ui::StatusMonitorCommandLine(empty, 0, nullptr).empty());
  EXPECT_TRUE(zv::ui::PopupManagerCommandLine(empty, false).empty());
}

TEST_F(CompanionTest, ReplaceCharWithTextKeepsAtMost259Characters) {
  WCHAR sz[260] = {};
  std::u16string text(250, u'a');
  text += u"\"\"\"\"\"";
  std::memcpy(sz, text.c_str(), (text.size() + 1) * 2);
  zv::ui::ReplaceCharWithText(sz, u'"', u"%22");
  const std::u16string out(sz);
  EXPECT_EQ(out.size(), 259u);
  EXPECT_EQ(out.substr(250), u"%22%22%22");
  WCHAR none[260] = u"no quotes";
  zv::ui::ReplaceCharWithText(none, u'"', u"%22");
  EXPECT_EQ(std::u16string(none), u"no quotes");
}

TEST_F(CompanionTest, CommandLinesAreCutAt511Characters) {
  NamedPrinterData p;
  ASSERT_TRUE(p.Setup(nullptr, jobdlg_test::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  p.name = std::u16string(600, u'P');
  EXPECT_EQ(zv::ui::PopupManagerCommandLine(p, false).size(), 511u);
  EXPECT_EQ(zv::ui::PopupManagerCommandLine(p, true).size(), 511u);
}

TEST_F(CompanionTest, StartedProgramsCarryTheirQuotedPathAndTheSwitches) {
  Install(u"VQSTMVM.exe");
  Install(u"VQPOPUPMGR.exe");
  auto image = MakeImage({.h194 = (2u << 5), .wModelNumber = 36, .wThreeDColour = 1});
  pd.UseImage(image);
  zv::ui::StartStatusMonitor(pd, 0);
  zv::ui::StartPopupManager(pd, true);
  const auto records = WaitForStarted();
  ASSERT_EQ(records.size(), 3u);
  const std::u16string monitor = Folder() + u"VQSTMVM.exe", popup = Folder() + u"VQPOPUPMGR.exe";
  EXPECT_EQ(zv::Utf16ToUtf8(records[0].application), zv::Utf16ToUtf8(monitor));
  EXPECT_EQ(zv::Utf16ToUtf8(records[0].commandLine),
            zv::Utf16ToUtf8(u"\"" + monitor + u"\" /O:-1 /T:300 /M:2361 /P:\"Job Dialog Printer\""));
  EXPECT_EQ(zv::Utf16ToUtf8(records[1].application), zv::Utf16ToUtf8(popup));
  EXPECT_EQ(zv::Utf16ToUtf8(records[1].commandLine),
            zv::Utf16ToUtf8(u"\"" + popup + u"\" /T:600 /P:Job Dialog Printer"));
  EXPECT_EQ(zv::Utf16ToUtf8(records[2].commandLine),
            zv::Utf16ToUtf8(u"\"" + popup + u"\" /P:Job Dialog PrinterModeless"));
  for (const auto& r : records) {
    EXPECT_EQ(r.flags, 0x08000020u);
    EXPECT_EQ(r.integrityRid, SECURITY_MANDATORY_MEDIUM_RID);
  }
  // The programs' own view: their file name and arguments.
  const std::vector<std::string> expected = {
      "VQSTMVM.exe /O:-1 /T:300 /M:2361 \"/P:Job Dialog Printer\"",
      "VQPOPUPMGR.exe /T:600 /P:Job Dialog Printer",
      "VQPOPUPMGR.exe /P:Job Dialog PrinterModeless",
  };
  auto lines = LogLines();
  std::sort(lines.begin(), lines.end());
  auto sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(lines, sorted);
}

TEST_F(CompanionTest, ThePopupManagerAloneStartsOnceAndAMissingProgramIsNoFailure) {
  Install(u"VQPOPUPMGR.exe");
  zv::ui::StartPopupManager(pd, false);
  ASSERT_EQ(WaitForStarted().size(), 1u);
  zv::process::ClearStartRecords();
  jobdlg_test::RemoveFromDriverFolder(u"VQPOPUPMGR.exe");
  zv::ui::StartStatusMonitor(pd, 0);  // not installed: logged, nothing else
  zv::ui::StartPopupManager(pd, true);
  EXPECT_TRUE(WaitForStarted().empty());
}

TEST_F(CompanionTest, ThePrintPreviewStartsAtLowIntegrityUnlessTheValueIsOneOrTwo) {
  Install(u"VQPRPVW.exe");
  WCHAR szSystem[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(szSystem, MAX_PATH), 0u);
  const std::u16string program = std::u16string(szSystem) + u"\\spool\\drivers\\x64\\3\\VQPRPVW.exe";
  struct Case {
    const char* name;
    bool set;
    DWORD type;
    DWORD value;
    bool starts;
  };
  const Case cases[] = {
      {"no value", false, REG_DWORD, 0, true}, {"0", true, REG_DWORD, 0, true}, {"1", true, REG_DWORD, 1, false},
      {"2", true, REG_DWORD, 2, false},        {"3", true, REG_DWORD, 3, true},
  };
  for (const Case& c : cases) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSharedFiles);
    if (c.set) {
      HKEY h = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSharedFiles, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
                ERROR_SUCCESS);
      ASSERT_EQ(RegSetValueExW(h, u"PrintPreview", 0, c.type, reinterpret_cast<const BYTE*>(&c.value), 4),
                ERROR_SUCCESS);
      RegCloseKey(h);
    }
    zv::process::ClearStartRecords();
    std::filesystem::remove(Log());
    EXPECT_EQ(zv::ui::StartPrintPreview(pd), 0) << c.name;
    const auto records = WaitForStarted();
    ASSERT_EQ(records.size(), c.starts ? 1u : 0u) << c.name;
    if (!c.starts) continue;
    EXPECT_EQ(zv::Utf16ToUtf8(records[0].application), zv::Utf16ToUtf8(program)) << c.name;
    EXPECT_EQ(zv::Utf16ToUtf8(records[0].commandLine), zv::Utf16ToUtf8(u"\"" + program + u"\"")) << c.name;
    EXPECT_EQ(records[0].flags, 0x08000020u);
    EXPECT_EQ(records[0].integrityRid, SECURITY_MANDATORY_LOW_RID) << c.name;
    EXPECT_EQ(LogLines(), std::vector<std::string>{"VQPRPVW.exe"}) << c.name;
  }
}

TEST_F(CompanionTest, AMissingPreviewAnswersTheError) {
  EXPECT_EQ(zv::ui::StartPrintPreview(pd), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(WaitForStarted().empty());
}

TEST_F(CompanionTest, ThePlatformClassFollowsTheReportedVersion) {
  zv::settings::Set(zv::version::kSetting, "5.1.2600");
  EXPECT_EQ(zv::ui::GetPlatformClass(), 2);
  zv::settings::Set(zv::version::kSetting, "6.0.6000");
  EXPECT_EQ(zv::ui::GetPlatformClass(), 1);
  zv::settings::Set(zv::version::kSetting, "10.0.19045");
  EXPECT_EQ(zv::ui::GetPlatformClass(), 1);
}

TEST(IpAddressLiteral, OnlyAddressesPass) {
  struct Case {
    const char16_t* text;
    bool ip;
  };
  const Case cases[] = {
      {u"192.0.2.5", true},    {u"0.0.0.0", true},        {u"255.255.255.255", true}, {u"1.2.3", false},
      {u"1.2.3.4.5", false},   {u"1.2.3.256", false},     {u"1..3.4", false},         {u"01234.1.1.1", false},
      {u"fe80::7", true},      {u"::1", true},            {u"2001:db8:0:0:0:0:0:1", true},
      {u"::ffff:192.0.2.5", true}, {u"1:2:3:4:5:6:7", false}, {u"1::2::3", false},     {u"12345::1", false},
      {u":1:2", false},        {u"g::1", false},          {u"", false},               {u"host.example", false},
      {u"192.0.2.5 /X", false}, {u"\"192.0.2.5\"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(zv::ui::IsIpAddressLiteral(c.text), c.ip) << zv::Utf16ToUtf8(c.text);
}

}  // namespace
