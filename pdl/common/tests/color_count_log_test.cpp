/*
 * Runs the colour page counter log and the accounting notice of CPDLInit against emulated system
 * services and compares the files and counters they leave. The log tests set a registry switch, a
 * manual clock and a fake job, let CreateColorCountLog write, then read the whole log back byte
 * for byte. The accounting tests load a real module, put its feature set in the job's list and
 * count the notices that arrive. The switch, the log files and the module's counter exist outside
 * the test objects, so the fixtures reset the first two and the tests compare the counter by
 * difference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/feature_set_api.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "pdl/pdl_init.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "test_print_job.h"

namespace {

// A printer whose module records the test lists, with the platform code the
// test sets.
class CModulePrinterData : public mdtest::CTestPrinterData {
 public:
  // Keyed by the value name, such as "FeatureSet2"; a name that is absent here makes the lookup
  // below fail, which is how a test builds a gap in the numbered records.
  std::map<std::string, ModuleRecord> records;
  bool bManager = true;
  // The job's GetPlatform reads this field too, so the printer and the job cannot disagree. The
  // value 3 moves the log to the system folder.
  INT nPlatform = 0;
  std::unique_ptr<CModuleMgr> mgr = std::make_unique<CModuleMgr>("Count log printer");

  CModuleMgr* GetModuleMgr() override { return bManager ? mgr.get() : nullptr; }
  bool GetModuleRegistryEntry(LPCSTR pszName, ModuleRecord* pRecord) override {
    const auto it = records.find(pszName);
    if (it == records.end()) return false;
    *pRecord = it->second;
    return true;
  }
  INT GetPlatform() override { return nPlatform; }
  void Name(const char* pszValue, const char* pszFile) {
    ModuleRecord rec{};
    rec.dwSize = kModuleRecordSize;
    // The record starts zeroed and at most size - 1 bytes are copied, so the file name stays
    // terminated even when it is cut.
    std::strncpy(rec.szModuleFile, pszFile, sizeof rec.szModuleFile - 1);
    records[pszValue] = rec;
  }
};

// The job owns its printer data and its job information, and the base's pJobInfo1 points at the
// member of this same object. A copied job would still point at the first one's record, so pass it
// by reference.
class CLogJob : public CTestPrintJob {
 public:
  CModulePrinterData data;
  WORD wSpare = 1;
  JOB_INFO_1W info{};

  CLogJob() {
    data.UseSetup();
    data.UseDevMode(mdtest::MakeDevMode(9));
    pJobInfo1 = &info;
  }
  CApiPrinterData* GetPrinterData() override { return &data; }
  DWORD GetPlatform() override { return static_cast<DWORD>(data.nPlatform); }
  WORD GetSpareWord() override { return wSpare; }
  void SetCopies(WORD w) {
    // The copy count is written by its byte offset; memcpy needs no alignment and no typed view of
    // the private data.
    std::memcpy(reinterpret_cast<BYTE*>(data.GetMainPrivateData()) + 436, &w, sizeof w);
  }
};

SYSTEMTIME SystemTimeOf(WORD y, WORD mo, WORD d, WORD h = 9, WORD mi = 30) {
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  return st;
}

// 100-ns units since 1601 of a UTC date at noon.
uint64_t FileTimeOf(WORD y, WORD mo, WORD d) {
  const SYSTEMTIME st = SystemTimeOf(y, mo, d, 12, 0);
  FILETIME ft{};
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
  // only in a function returning void.
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// A null pointer deletes the value, which the code under test sees as a missing switch. The result
// of the deletion is not checked, since the value may already be gone, as in TearDown after a case
// that removed it. The raw bytes and size let a caller store any DWORD pattern.
void SetSwitch(const BYTE* pValue, DWORD cb) {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvade Quel\\Shared Files", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  if (pValue)
    ASSERT_EQ(RegSetValueExA(hKey, "IsColorPageCounterLog", 0, REG_DWORD, pValue, cb), ERROR_SUCCESS);
  else
    RegDeleteValueA(hKey, "IsColorPageCounterLog");
  RegCloseKey(hKey);
}

void SetSwitch(DWORD dw) { SetSwitch(reinterpret_cast<const BYTE*>(&dw), sizeof dw); }

// Gives the host path of the log and creates its folder, so a test can write an earlier log there
// before the driver has run. Widening the folder name char by char is right for ASCII paths only.
std::filesystem::path HostLog(bool bPlatform3) {
  char szDir[MAX_PATH] = {};
  GetSystemDirectoryA(szDir, MAX_PATH);
  std::string dir = szDir;
  if (!bPlatform3) dir += "\\spool\\drivers\\w32x86";
  const std::filesystem::path host = zv::fs::ToHostPath(std::u16string(dir.begin(), dir.end()));
  std::filesystem::create_directories(host);
  return host / "VQACNT.log";
}

// Binary mode keeps the CR LF pairs visible to the comparison. A file that does not exist also
// reads as an empty string, so tests that need the difference check exists() as well.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << s;
}

constexpr char kHeader[] = "[Date, Job Name, Color Page Count, Monochrome Page Count]\r\n";

class ColorCountLogTest : public ::testing::Test {
 protected:
  // Logs left by an earlier test are removed first, as the writer appends to what it finds. The
  // local offset of 0 makes the local day equal the UTC day that Today sets.
  void SetUp() override {
    zv::clock::UseManualClock();
    zv::clock::SetLocalOffsetMinutes(0);
    std::filesystem::remove(HostLog(false));
    std::filesystem::remove(HostLog(true));
    SetSwitch(1);
  }
  void TearDown() override {
    SetSwitch(nullptr, 0);
    zv::clock::SetLocalOffsetMinutes(std::nullopt);
    zv::clock::UseRealClock();
  }
  // Today (local = UTC here) for the pruning; the job submitted on the same
  // day at 09:30.
  void Today(WORD y, WORD mo, WORD d) {
    zv::clock::SetSystemTime(FileTimeOf(y, mo, d));
    job.info.Submitted = SystemTimeOf(y, mo, d);
  }
  // The line the job gives, without its leading CR LF.
  std::string Line(const std::string& date, const std::string& name, int color, int mono) {
    char szTime[64] = {};
    const SYSTEMTIME st = job.info.Submitted;
    // The time is formatted with the system locale, as the expected line has to follow the
    // machine's settings. The returned count includes the terminator, so more than 1 means that
    // there is some text.
    EXPECT_GT(GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE, &st, nullptr, szTime, sizeof szTime), 1);
    return date + " " + szTime + ", " + name + ", Color = " + std::to_string(color) +
           ", Mono = " + std::to_string(mono);
  }

  CLogJob job;
  std::u16string document = u"Report";
};

}  // namespace

// 1 March tells the leap rules apart: day 60 in 2023 and 2100, day 61 in 2024 and 2000, so both
// the 100-year and the 400-year rule are covered.
TEST(DayOfYearTest, CommonAndLeapYears) {
  const struct {
    int y, m, d, expected;
  } cases[] = {
      {2023, 1, 1, 1},   {2023, 3, 1, 60},  {2024, 3, 1, 61},  {2000, 3, 1, 61},  {2100, 3, 1, 60},
      {2023, 12, 31, 365}, {2024, 12, 31, 366}, {2024, 2, 29, 60}, {2023, 13, 5, 0}, {2024, 13, 5, 1},
      {2023, 0, 5, 0},   {2024, 0, 5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CPDLInit::DayOfYear(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
}

// Each case gives the file before the job and the file after it. A line is kept up to 30 days:
// 2023/12/31 stays on 2024/01/30, but 2024/02/05 is 31 days old on 2024/03/07 and goes. Everything
// from the first recent line on is kept unread, so "broken" survives after it. The new line brings
// its own leading CR LF except right after a newly written header, hence the empty line when the
// old lines were all cut. Counts are multiplied by the copies: 2 and 5 pages in 3 copies give 6
// and 15.
TEST_F(ColorCountLogTest, LogLinesByCase) {
  const struct {
    const char* what;
    std::string before;  // the file's text before the job; "-" for no file
    WORD y, mo, d;
    WORD wCopies;
    std::u16string document;
    std::string expectedPrefix;  // the file after the job, before the new line
    std::string date;
    std::string name;
    int color, mono;
  } cases[] = {
      {"first job: header, then the line", "-", 2024, 3, 7, 3, u"Report", kHeader, "2024/03/07", "Report", 6, 15},
      {"empty file gets the header", "", 2024, 3, 7, 1, u"Report", kHeader, "2024/03/07", "Report", 2, 5},
      {"all lines old: cut to the header, then an empty line", std::string(kHeader) + "2024/01/02 9:00:00, a, Color = 1, Mono = 1\r\n2024/02/05 9:00:00, b, Color = 1, Mono = 1",
       2024, 3, 7, 1, u"Report", std::string(kHeader) + "\r\n", "2024/03/07", "Report", 2, 5},
      {"31 December survives on 30 January", std::string(kHeader) + "2023/12/31 9:00:00, a, Color = 1, Mono = 1",
       2024, 1, 30, 1, u"Report", std::string(kHeader) + "2023/12/31 9:00:00, a, Color = 1, Mono = 1\r\n", "2024/01/30",
       "Report", 2, 5},
      {"31 December dropped on 31 January (common year)", std::string(kHeader) + "2022/12/31 9:00:00, a, Color = 1, Mono = 1",
       2023, 1, 31, 1, u"Report", std::string(kHeader) + "\r\n", "2023/01/31", "Report", 2, 5},
      {"a malformed line is not recent; lines after a recent one stay",
       std::string(kHeader) + "garbage\r\n2024/03/01 x\r\nbroken",
       2024, 3, 7, 1, u"Report", std::string(kHeader) + "2024/03/01 x\r\nbroken\r\n", "2024/03/07", "Report", 2, 5},
      {"a header line alone without CR LF stays as it is", "only a header", 2024, 3, 7, 1, u"Report",
       "only a header\r\n", "2024/03/07", "Report", 2, 5},
      {"control characters of the name become blanks", "-", 2024, 3, 7, 1, u"a\tb\r\nc\x1B", kHeader, "2024/03/07",
       "a b  c ", 2, 5},
      {"a long name is cut at 80 bytes", "-", 2024, 3, 7, 1, std::u16string(100, u'n'), kHeader, "2024/03/07",
       std::string(80, 'n'), 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path log = HostLog(false);
    std::filesystem::remove(log);
    if (c.before != "-") WriteAll(log, c.before);
    Today(c.y, c.mo, c.d);
    job.SetCopies(c.wCopies);
    // The text is copied to the fixture's string because the job keeps only a pointer, which must
    // stay valid through the call.
    document = c.document;
    job.pszDocumentName = document.data();
    // A new object for each case: CPDLInit remembers that a job of several copies was logged, and
    // a reused one could leave out the line.
    CPDLInit init;
    EXPECT_TRUE(init.CreateColorCountLog(&job, 2, 5));
    EXPECT_EQ(ReadAll(log), c.expectedPrefix + Line(c.date, c.name, c.color, c.mono));
  }
}

TEST_F(ColorCountLogTest, OneLinePerJobOfSeveralCopies) {
  Today(2024, 3, 7);
  job.pszDocumentName = document.data();
  const std::filesystem::path log = HostLog(false);
  CPDLInit init;
  job.SetCopies(2);
  EXPECT_TRUE(init.CreateColorCountLog(&job, 1, 1));
  // The same object is called again for the second copy: it reports success but adds nothing,
  // since the first line already counted both copies.
  EXPECT_TRUE(init.CreateColorCountLog(&job, 1, 1));
  EXPECT_EQ(ReadAll(log), kHeader + Line("2024/03/07", "Report", 2, 2));
  // A job of one copy logs each call (every call is its own job).
  CPDLInit single;
  job.SetCopies(1);
  EXPECT_TRUE(single.CreateColorCountLog(&job, 1, 0));
  EXPECT_TRUE(single.CreateColorCountLog(&job, 0, 1));
  EXPECT_EQ(ReadAll(log), kHeader + Line("2024/03/07", "Report", 2, 2) + "\r\n" + Line("2024/03/07", "Report", 1, 0) +
                              "\r\n" + Line("2024/03/07", "Report", 0, 1));
}

TEST_F(ColorCountLogTest, PlatformThreeUsesTheSystemFolderAndTheJobCopies) {
  Today(2024, 3, 7);
  job.data.nPlatform = 3;
  // The two copy counts differ on purpose. With the job's 4 the pages 1 and 2 become 4 and 8; the
  // 1 in the private data would leave them unchanged.
  job.wSpare = 4;
  job.SetCopies(1);
  job.pszDocumentName = document.data();
  CPDLInit init;
  EXPECT_TRUE(init.CreateColorCountLog(&job, 1, 2));
  EXPECT_EQ(ReadAll(HostLog(true)), kHeader + Line("2024/03/07", "Report", 4, 8));
  EXPECT_FALSE(std::filesystem::exists(HostLog(false)));
}

TEST_F(ColorCountLogTest, SwitchAndSecondOpener) {
  Today(2024, 3, 7);
  job.pszDocumentName = document.data();
  const std::filesystem::path log = HostLog(false);
  const struct {
    const char* what;
    // Only the DWORD 1 switches the log on. The values 2 and 256 show that a nonzero test would
    // not do.
    std::vector<BYTE> value;  // empty: no value
  } off[] = {{"missing", {}}, {"0", {0, 0, 0, 0}}, {"2", {2, 0, 0, 0}}, {"256", {0, 1, 0, 0}}};
  for (const auto& c : off) {
    SCOPED_TRACE(c.what);
    SetSwitch(c.value.empty() ? nullptr : c.value.data(), static_cast<DWORD>(c.value.size()));
    CPDLInit init;
    EXPECT_FALSE(init.IsColorPageCounterLog(&job));
    // A log that is switched off is no failure: the call returns true and does not even create the
    // file.
    EXPECT_TRUE(init.CreateColorCountLog(&job, 1, 1));
    EXPECT_FALSE(std::filesystem::exists(log));
  }
  SetSwitch(1);
  // The log is held open without sharing by another writer: no line, false.
  char szDir[MAX_PATH] = {};
  GetSystemDirectoryA(szDir, MAX_PATH);
  const std::string path = std::string(szDir) + "\\spool\\drivers\\w32x86\\VQACNT.log";
  // Share mode 0 makes a second open fail, and OPEN_ALWAYS creates the file, which is why the log
  // exists and is empty at the end.
  HANDLE hOther = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(hOther, INVALID_HANDLE_VALUE);
  CPDLInit init;
  EXPECT_FALSE(init.CreateColorCountLog(&job, 1, 1));
  CloseHandle(hOther);
  EXPECT_EQ(ReadAll(log), "");
}

namespace {

// The accounting module loaded from the build, its feature set in a job
// list behind the main feature set.
class AccountingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::u16string path = zv::fs::ToWindowsPath(ZV_PDL_TEST_JTACNT_PATH);
    hModule = LoadLibraryW(path.c_str());
    ASSERT_NE(hModule, nullptr);
    auto pfnGetClass = reinterpret_cast<void* (*)(LPCSTR, DWORD)>(GetProcAddress(hModule, "GetClass"));
    pfnNotices = reinterpret_cast<int (*)(CApiPrintJob**)>(GetProcAddress(hModule, "ZvJtAcntNotices"));
    pfnAnswer = reinterpret_cast<void (*)(bool)>(GetProcAddress(hModule, "ZvJtAcntSetAnswer"));
    ASSERT_TRUE(pfnGetClass && pfnNotices && pfnAnswer);
    // The object is created by the module, so its virtual functions and destructor are code inside
    // that library.
    pAccounting.reset(static_cast<CApiCommonFeatureSet*>(pfnGetClass("CJtAcntFS", 0)));
    ASSERT_NE(pAccounting, nullptr);
  }
  void TearDown() override {
    // The feature set must go before the library is unloaded. Left to the member's own destructor,
    // which runs after TearDown, the delete would call into unmapped code.
    pAccounting.reset();
    FreeLibrary(hModule);
  }
  // The end-of-job sequence of an emitter.
  bool EndOfJob(CLogJob& j) {
    CPDLInit init;
    // The && keeps the order: without an installed record the feature sets are not asked at all,
    // even if one in the list would answer.
    return init.IsFeatureSetModuleInstalled(&j, "JtAcnt.dll") && init.NotifyAccountingPlugIn(&j);
  }

  HMODULE hModule = nullptr;
  int (*pfnNotices)(CApiPrintJob**) = nullptr;
  void (*pfnAnswer)(bool) = nullptr;
  std::unique_ptr<CApiCommonFeatureSet> pAccounting;
};

}  // namespace

// The feature set is in the list in every case, so the records and the module manager alone decide
// the result. The walk starts at record 2, stops at the first missing number and needs the exact
// file name, including its case.
TEST_F(AccountingTest, NoticeReachesTheModuleOnlyWhenARecordFromTwoOnNamesIt) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> records;
    bool bManager;
    bool bNotified;
  } cases[] = {
      {"record 2", {{"FeatureSet1", "VQFS84RE.DLL"}, {"FeatureSet2", "JtAcnt.dll"}}, true, true},
      {"record 3", {{"FeatureSet2", "Other.dll"}, {"FeatureSet3", "JtAcnt.dll"}}, true, true},
      {"record 1 is not looked at", {{"FeatureSet1", "JtAcnt.dll"}}, true, false},
      {"the walk ends at a gap", {{"FeatureSet2", "Other.dll"}, {"FeatureSet4", "JtAcnt.dll"}}, true, false},
      {"names compare exactly", {{"FeatureSet2", "jtacnt.dll"}, {"FeatureSet3", "JtAcnt.dll.bak"}}, true, false},
      {"no module manager", {{"FeatureSet2", "JtAcnt.dll"}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLogJob j;
    for (const auto& [name, file] : c.records) j.data.Name(name, file);
    j.data.bManager = c.bManager;
    CPointerArray<CApiCommonFeatureSet*> sets;
    *sets.Add(0) = nullptr;  // the main feature set's place
    *sets.Add(0) = pAccounting.get();
    j.pFeatureSets = &sets;
    // The module's counter runs on while it is loaded, so only the difference to this value tells
    // whether the case sent a notice.
    const int nBefore = pfnNotices(nullptr);
    EXPECT_EQ(EndOfJob(j), c.bNotified);
    CApiPrintJob* pLast = nullptr;
    EXPECT_EQ(pfnNotices(&pLast), nBefore + (c.bNotified ? 1 : 0));
    if (c.bNotified) {
      EXPECT_EQ(pLast, &j);
    }
  }
}

TEST_F(AccountingTest, OnlyTheFirstKindFiveOfALongerListIsAsked) {
  CLogJob j;
  CPDLInit init;
  CPointerArray<CApiCommonFeatureSet*> sets;
  *sets.Add(0) = pAccounting.get();
  j.pFeatureSets = &sets;
  EXPECT_FALSE(init.NotifyAccountingPlugIn(&j));  // a list of one entry
  *sets.Add(0) = pAccounting.get();
  const int nBefore = pfnNotices(nullptr);
  // The module's answer becomes the result, but the notice is delivered either way. Two calls over
  // a list with two equal entries therefore add 2, not 4.
  pfnAnswer(false);
  EXPECT_FALSE(init.NotifyAccountingPlugIn(&j));
  pfnAnswer(true);
  EXPECT_TRUE(init.NotifyAccountingPlugIn(&j));
  EXPECT_EQ(pfnNotices(nullptr), nBefore + 2);
  j.pFeatureSets = nullptr;
  EXPECT_FALSE(init.NotifyAccountingPlugIn(&j));
}
