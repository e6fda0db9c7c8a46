// The print job's smaller services: whether a document may be held on the
// host, registry access for the modules (with the print bridge's look into
// the printing user's hive), the per-user paper-size usage counts and the
// record reassembly buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../src/pdev_internal.h"
#include "framework/buffering_decision.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "user_driver_test_support.h"

namespace {

// A printer-data object of the test printer with its own model header,
// setup record and DEVMODE.
class CJobPrinterData : public mdtest::CTestPrinterData {
 public:
  CJobPrinterData(HANDLE hPrinter, DWORD dw190, DWORD dw198, const std::vector<BYTE>& devmode, bool bModel = true) {
    mdtest::ModelImage image;
    if (bModel) {
      const size_t at = image.AddHeader();
      image.Put<DWORD>(at + 190, dw190);
      image.Put<DWORD>(at + 198, dw198);
    }
    // Three media sizes: codes 9, 1 and 5.
    const WORD codes[] = {9, 1, 5};
    for (WORD i = 0; i < 3; ++i) {
      const size_t rec = image.Add(3, i, sizeof(MDMediaSizeRecord));
      image.Put<WORD>(rec + offsetof(MDMediaSizeRecord, wValueId), codes[i]);
    }
    UseImage(image);
    UseDevMode(devmode);
    UseSetup();
    EXPECT_TRUE(Setup(hPrinter, rtest::kPrinter, kPlatformX64, true, true, nullptr, false));
  }
};

template <typename T>
void PutMain(std::vector<BYTE>& devmode, size_t offset, T value) {
  std::memcpy(devmode.data() + kDevModeWPublicSize + offset, &value, sizeof(T));
}

class JobDataTest : public utest::UserDriverTest {
 protected:
  static PrintJobCreateInfo Info(HANDLE h) {
    PrintJobCreateInfo info{};
    info.hPrinter = h;
    return info;
  }
};

// Whether the document may be held on the host: storage from the device
// options or the model, the PDL class, the job-storage check and carbon
// copies.
TEST_F(JobDataTest, BufferingDecision) {
  struct Case {
    const char* what;
    BYTE bPdlClass;
    DWORD dwOptions;  // setup +8
    DWORD dw190, dw198;
    DWORD dw240, dw252;
    BYTE bCarbon;
    bool bModel;
    bool expected;
  };
  const Case cases[] = {
      {"hard disk", 0, 0x2, 0, 0, 0, 0, 0, true, true},
      {"PostScript never", 3, 0x2, 0x40000, 0, 0, 0, 0, true, false},
      {"class 7 never", 7, 0x4, 0, 0, 0, 0, 0, true, false},
      {"class 11 never", 11, 0x4, 0, 0, 0, 0, 0, true, false},
      {"no storage", 0, 0, 0, 0, 0, 0, 0, true, false},
      {"further storage option", 1, 0x200000, 0, 0, 0, 0, 0, true, true},
      {"model job storage 17", 0, 0, 0x20000, 0, 0, 0, 0, true, true},
      {"model job storage 18", 0, 0, 0x40000, 0, 0, 0, 0, true, true},
      {"model word B storage", 0, 0, 0, 0x40000, 0, 0, 0, true, true},
      {"RAM disk, mode 3, check applies", 0, 0x4, 0, 0, 3, 0x40000000, 0, true, false},
      {"RAM disk, mode 3, check off", 0, 0x4, 0, 0, 3, 0, 0, true, true},
      {"RAM disk, mode 4, check applies", 0, 0x4, 0, 0, 4, 0x40000000, 0, true, true},
      {"switch of word 240 applies", 0, 0x4, 0x200, 0, 0x100000 | 10, 0, 0, true, false},
      {"switch of word 240 ignored without 0x200", 0, 0x4, 0, 0, 0x100000 | 10, 0, 0, true, true},
      {"switch of word 252 ignored with 0x200", 0, 0x4, 0x200, 0, 7, 0x40000000, 0, true, true},
      {"carbon copy on", 0, 0x2, 0, 0, 0, 0, 1, true, false},
      {"carbon copy byte 2", 0, 0x2, 0, 0, 0, 0, 2, true, true},
      {"no model header: the check applies", 0, 0x2, 0, 0, 5, 0, 0, false, false},
      {"no model header, mode 0", 0, 0x2, 0, 0, 0, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
    PutMain<DWORD>(devmode, 240, c.dw240);
    PutMain<DWORD>(devmode, 252, c.dw252);
    PutMain<BYTE>(devmode, 2460, c.bCarbon);
    CJobPrinterData data(hPrinter, c.dw190, c.dw198, devmode, c.bModel);
    data.setup.dwOptionFlags = c.dwOptions;
    data.setup.bPdlId = c.bPdlClass;
    PrintJobCreateInfo info = Info(hPrinter);
    CPrintJob job(&info, 2, &data);
    EXPECT_EQ(job.IsBufferingReq(), c.expected);
  }
  CPrintJob bare(nullptr, 2, nullptr);
  EXPECT_FALSE(bare.IsBufferingReq());

  mdtest::ModelImage image;
  const size_t at = image.AddHeader();
  for (DWORD dw : {0x20000u, 0x40000u, 0x60000u, 0x10000u, 0x80000u}) {
    image.Put<DWORD>(at + 190, dw);
    const std::vector<BYTE> bytes = image.Bytes();
    const auto* pHeader = reinterpret_cast<const ModelDataRecord*>(bytes.data() + at);
    EXPECT_EQ(buffering::ModelNeedsBuffering(pHeader), (dw & 0x60000u) != 0) << std::hex << dw;
  }
  EXPECT_FALSE(buffering::ModelNeedsBuffering(nullptr));
}

// Values under any root with narrow names, sizes in and out; a key is made
// only when asked.
TEST_F(JobDataTest, ReadingAndWritingValues) {
  CPrintJob job(nullptr, 2, nullptr);
  const char kKey[] = "SOFTWARE\\ZvJobDataTest\\Module";
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\ZvJobDataTest");
  const DWORD value = 0x1234;
  EXPECT_FALSE(job.SetRegistryData(HKEY_CURRENT_USER, kKey, "Level", REG_DWORD, &value, sizeof(value), false));
  ASSERT_TRUE(job.SetRegistryData(HKEY_CURRENT_USER, kKey, "Level", REG_DWORD, &value, sizeof(value), true));
  const DWORD other = 7;
  EXPECT_TRUE(job.SetRegistryData(HKEY_CURRENT_USER, kKey, "Other", REG_DWORD, &other, sizeof(other), false));

  DWORD read = 0, cb = sizeof(read);
  ASSERT_TRUE(job.GetRegistryData(HKEY_CURRENT_USER, kKey, "Level", &read, &cb));
  EXPECT_EQ(read, value);
  EXPECT_EQ(cb, sizeof(DWORD));
  WORD small = 0;
  cb = sizeof(small);
  EXPECT_FALSE(job.GetRegistryData(HKEY_CURRENT_USER, kKey, "Level", &small, &cb));
  cb = sizeof(read);
  EXPECT_FALSE(job.GetRegistryData(HKEY_CURRENT_USER, kKey, "Missing", &read, &cb));
  EXPECT_FALSE(job.GetRegistryData(HKEY_CURRENT_USER, "SOFTWARE\\ZvJobDataTest\\None", "Level", &read, &cb));
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\ZvJobDataTest"), ERROR_SUCCESS);
}

// Per-user one-shot values: read and deleted (both operations alike); a
// value too large for the buffer is deleted all the same; in the print
// bridge a key that is not under HKEY_CURRENT_USER is found in the hive of
// the user the thread impersonates, and only there.
TEST_F(JobDataTest, OneShotValuesAndThePrintBridge) {
  CPrintJob job(nullptr, 2, nullptr);
  const char16_t kKey[] = u"SOFTWARE\\Morvade Quel\\Render Laser";
  auto put = [&](HKEY hRoot, const char16_t* pszName, DWORD dwValue) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hRoot, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), 4), ERROR_SUCCESS);
    RegCloseKey(h);
  };
  auto has = [&](HKEY hRoot, const char16_t* pszName) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(hRoot, kKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    const bool b = RegQueryValueExW(h, pszName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(h);
    return b;
  };

  put(HKEY_CURRENT_USER, u"Code", 42);
  put(HKEY_CURRENT_USER, u"Box", 43);
  DWORD read = 0, cb = sizeof(read);
  ASSERT_TRUE(job.GetDeleteRegistryData(kKey, u"Code", &read, &cb));
  EXPECT_EQ(read, 42u);
  EXPECT_FALSE(has(HKEY_CURRENT_USER, u"Code"));
  cb = sizeof(read);
  EXPECT_FALSE(job.GetDeleteRegistryData(kKey, u"Code", &read, &cb));
  cb = sizeof(read);
  ASSERT_TRUE(job.GetDeleteRegistryData2(kKey, u"Box", &read, &cb));
  EXPECT_EQ(read, 43u);
  put(HKEY_CURRENT_USER, u"Large", 44);
  WORD small = 0;
  cb = sizeof(small);
  EXPECT_FALSE(job.GetDeleteRegistryData(kKey, u"Large", &small, &cb));
  EXPECT_FALSE(has(HKEY_CURRENT_USER, u"Large"));
  put(HKEY_CURRENT_USER, u"Gone", 1);
  EXPECT_TRUE(job.DeleteRegistryData(kKey, u"Gone"));
  EXPECT_FALSE(job.DeleteRegistryData(kKey, u"Gone"));

  // The printing user's hive, seen from a process that runs for another.
  const std::string printing = "zv-printing-user";
  const std::u16string hive = zv::Utf8ToUtf16(printing);
  struct Case {
    const char* image;
    bool found;
  };
  const Case cases[] = {
      {"C:\\Windows\\splwow64.exe", true},
      {"C:\\Windows\\System32\\PrintIsolationHost.exe", true},
      {"C:\\Program Files\\Office\\WINWORD.EXE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    zv::settings::ScopedSetting spooler(zv::identity::kUserSetting, "zv-spooler-account");
    zv::settings::ScopedSetting impersonated(zv::identity::kImpersonatedUserSetting, printing);
    zv::settings::ScopedSetting image(zv::loader::kHostImageSetting, c.image);
    HKEY hUser = nullptr;
    ASSERT_EQ(RegOpenCurrentUser(KEY_ALL_ACCESS, &hUser), ERROR_SUCCESS);
    put(hUser, u"Code", 77);
    put(hUser, u"Other", 78);
    read = 0;
    cb = sizeof(read);
    EXPECT_EQ(job.GetDeleteRegistryData(kKey, u"Code", &read, &cb), c.found);
    EXPECT_EQ(read, c.found ? 77u : 0u);
    EXPECT_EQ(has(hUser, u"Code"), !c.found);
    // Deleting alone has no such fallback.
    EXPECT_FALSE(job.DeleteRegistryData(kKey, u"Other"));
    EXPECT_TRUE(has(hUser, u"Other"));
    RegCloseKey(hUser);
  }
  RegDeleteTreeW(HKEY_USERS, (hive + u"\\SOFTWARE\\Morvade Quel").c_str());
  RegDeleteTreeW(HKEY_USERS, u"zv-spooler-account");
  RegDeleteTreeW(HKEY_USERS, hive.c_str());
}

// The usage lists: the first entry of the code gains one; other codes, odd
// lengths and unknown kinds change nothing; the first page counts the paper
// size and the printed size once.
TEST_F(JobDataTest, PaperSizeUsage) {
  auto list = [](std::initializer_list<std::pair<WORD, DWORD>> entries) {
    std::vector<BYTE> bytes;
    for (auto [code, count] : entries) {
      bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&code), reinterpret_cast<const BYTE*>(&code) + 2);
      bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&count), reinterpret_cast<const BYTE*>(&count) + 4);
    }
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> before;
    WORD wCode;
    DWORD dwKind;
    std::vector<BYTE> after;
  };
  std::vector<BYTE> odd = list({{9, 3}, {1, 4}});
  odd.push_back(0);
  const Case cases[] = {
      {"code 9 counted", list({{9, 3}, {1, 4}}), 9, 1, list({{9, 4}, {1, 4}})},
      {"code 1 counted", list({{9, 3}, {1, 4}}), 1, 1, list({{9, 3}, {1, 5}})},
      {"first of two entries", list({{1, 0}, {1, 0}}), 1, 1, list({{1, 1}, {1, 0}})},
      {"code 5 has no entry", list({{9, 3}, {1, 4}}), 5, 1, list({{9, 3}, {1, 4}})},
      {"kind 2 list", list({{9, 3}}), 9, 2, list({{9, 4}})},
      {"count stays at its top", list({{9, 0xFFFFFFFFu}}), 9, 1, list({{9, 0xFFFFFFFFu}})},
      {"13 bytes left alone", odd, 9, 1, odd},
      {"kind 3 has no list", list({{9, 3}}), 9, 3, list({{9, 3}})},
  };
  std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
  CJobPrinterData data(hPrinter, 0, 0, devmode);
  PrintJobCreateInfo info = Info(hPrinter);
  CPrintJob job(&info, 2, &data);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const char* pszName = c.dwKind == 2 ? "PrintSizePreference" : "PageSizePreference";
    const char* pszOther = c.dwKind == 2 ? "PageSizePreference" : "PrintSizePreference";
    data.DeleteUserReg(pszOther);
    ASSERT_TRUE(data.SetUserReg(pszName, c.before.data(), REG_BINARY, static_cast<DWORD>(c.before.size())));
    job.CountPaperSizeUse(c.wCode, c.dwKind);
    std::vector<BYTE> after(64);
    DWORD cb = static_cast<DWORD>(after.size());
    ASSERT_TRUE(data.GetUserReg(pszName, after.data(), &cb));
    after.resize(cb);
    EXPECT_EQ(after, c.after);
    EXPECT_FALSE(data.GetUserReg(pszOther, nullptr, &cb));
  }

  // The first page: paper size 9 (A4 of the DEVMODE) as kind 1; the printed
  // size from the media-size record of the paper index (code 1 at index 1)
  // unless the print size is the paper size.
  struct PageCase {
    const char* what;
    DWORD dw380;
    WORD wIndex;
    DWORD dwPrinted9, dwPrinted1;
  };
  const PageCase pages[] = {
      {"print size = paper size", 0x80000000u, 1, 1, 0},
      {"both scales 100", (100u << 7) | (100u << 19), 1, 1, 0},
      {"scaled to index 1", (50u << 7) | (50u << 19), 1, 0, 1},
      {"index out of range: 541, not counted", 0, 7, 0, 0},
  };
  for (const PageCase& p : pages) {
    SCOPED_TRACE(p.what);
    std::vector<BYTE> dm = rtest::BuildDevMode(600, 600, 1, 0);
    reinterpret_cast<DEVMODEW*>(dm.data())->dmPaperSize = 9;
    PutMain<DWORD>(dm, 380, p.dw380);
    PutMain<WORD>(dm, 376, p.wIndex);
    CJobPrinterData pageData(hPrinter, 0, 0, dm);
    const std::vector<BYTE> zero = list({{9, 0}, {1, 0}});
    ASSERT_TRUE(pageData.SetUserReg("PageSizePreference", zero.data(), REG_BINARY, 12));
    ASSERT_TRUE(pageData.SetUserReg("PrintSizePreference", zero.data(), REG_BINARY, 12));
    CPrintJob pageJob(&info, 2, &pageData);
    pageJob.JobStartDoc(0);
    pageJob.JobStartPage(1);
    pageJob.JobEndPage(0);
    pageJob.JobStartPage(2);  // later pages count nothing
    std::vector<BYTE> kind1(12), kind2(12);
    DWORD cb = 12;
    ASSERT_TRUE(pageData.GetUserReg("PageSizePreference", kind1.data(), &cb));
    cb = 12;
    ASSERT_TRUE(pageData.GetUserReg("PrintSizePreference", kind2.data(), &cb));
    EXPECT_EQ(kind1, list({{9, 1}, {1, 0}}));
    EXPECT_EQ(kind2, list({{9, p.dwPrinted9}, {1, p.dwPrinted1}}));
  }
  data.DeleteUserReg("PageSizePreference");
  data.DeleteUserReg("PrintSizePreference");
}

// The record reassembly buffer grows to the size asked plus 2048 bytes, at
// least 4096, and never shrinks until it is released.
TEST_F(JobDataTest, RecordBufferSizes) {
  CPrintJob job(nullptr, 2, nullptr);
  const std::pair<DWORD, DWORD> steps[] = {{100, 4096}, {5000, 7048}, {3000, 7048}, {7048, 7048}, {7049, 9097}};
  for (auto [cbAsked, cbHeld] : steps) {
    ASSERT_NE(job.GetRecordBuffer(cbAsked), nullptr) << cbAsked;
    EXPECT_EQ(job.HoldCapacity(), cbHeld) << cbAsked;
  }
  job.SetHoldFill(10);
  job.SetPendingType(3);
  job.ReleaseRecordBuffer();
  EXPECT_EQ(job.HoldBuffer(), nullptr);
  EXPECT_EQ(job.HoldCapacity(), 0u);
  EXPECT_EQ(job.HoldFill(), 0u);
  EXPECT_EQ(job.PendingType(), 0u);
}

}  // namespace
