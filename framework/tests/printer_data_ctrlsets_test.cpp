// Loading the control-set collections of a printer's active modules: the
// order of loading, the calls each collection receives, the install passes
// for a printer without module records and the bounded rounds of upgrades
// for one whose records or private data are out of date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/dll_cache.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "test_state_dir.h"

namespace {

namespace stdfs = std::filesystem;

constexpr char16_t kDriver[] = u"Morvade CS-1 DN";
constexpr char16_t kPrinter[] = u"Loading Laser";
constexpr char16_t kServer[] = u"cssrv";
constexpr char16_t kShared[] = u"Shared Loading Laser";
constexpr char16_t kConnection[] = u"\\\\cssrv\\Shared Loading Laser";
constexpr ULONGLONG kVersion = 0x0004000200000028ull;
constexpr char kModeEnv[] = "ZV_CTRLSETS_TEST_MODE";

ModuleRecord Record(const char* pszFile, DWORD dwFlags, const char* pszClass = "CTestControlSets") {
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  std::strncpy(record.szModuleFile, pszFile, sizeof(record.szModuleFile) - 1);
  std::strncpy(record.szFilePattern, pszFile, sizeof(record.szFilePattern) - 1);
  std::strncpy(record.szControlSetClass, pszClass, sizeof(record.szControlSetClass) - 1);
  record.dwFlags = dwFlags;
  record.ullFileVersion = kVersion;
  return record;
}

// A printer-data object whose upgrade steps are counted and scripted.
class CLoadingPrinterData : public mdtest::CTestPrinterData {
 public:
  ULONGLONG fileVersion = kVersion;
  bool upgradeResult = true;
  std::function<void()> onUpgrade;
  std::function<void()> onInstall;
  int upgrades = 0;
  int defaultSaves = 0;
  int recordReads = 0;
  std::string steps;  // the install-pass steps, one letter each

  bool UpgradePrinter(bool bForce) override {
    EXPECT_FALSE(bForce);
    ++upgrades;
    if (onUpgrade) onUpgrade();
    return upgradeResult;
  }
  bool InstallStdModules() override {
    steps += 'I';
    if (onInstall) onInstall();
    return true;
  }
  bool UpgradeSecurityPkg() override {
    steps += 'S';
    return true;
  }
  bool UpgradeWatermark() override {
    steps += 'W';
    return true;
  }
  bool VerifyPrinterSetup() override {
    steps += 'V';
    return true;
  }
  bool UpgradeDefaultDevMode() override {
    steps += 'D';
    return true;
  }
  ULONGLONG GetFileVersionMSLS(LPCSTR) override { return fileVersion; }
  bool ProfileSaveDefaultDevMode(INT nMode) override {
    EXPECT_EQ(nMode, 0);
    ++defaultSaves;
    return true;
  }
  bool GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) override {
    ++recordReads;
    return CTestPrinterData::GetModuleRegistryEntry(pszValueName, pRecord);
  }
};

// The events that a test module's collections wrote, read through the
// library the DLL cache holds.
std::string EventsOf(const char* pszFile) {
  const std::string path = zv::Utf16ToUtf8(zv::spooler::DriverDirectory()) + "\\" + pszFile;
  HMODULE hModule = DLM_LoadLibrary(path.c_str());
  if (!hModule) return "not loadable";
  auto pfn = reinterpret_cast<const char* (*)()>(GetProcAddress(hModule, "ZvModTestEvents"));
  return pfn ? pfn() : "no events";
}

void ClearEvents() {
  for (const char* file : {"VQTM84RE.DLL", "VQTO84RE.DLL", "VQTN84RE.DLL"}) {
    const std::string path = zv::Utf16ToUtf8(zv::spooler::DriverDirectory()) + "\\" + file;
    if (HMODULE hModule = DLM_LoadLibrary(path.c_str()))
      if (auto pfn = reinterpret_cast<void (*)()>(GetProcAddress(hModule, "ZvModTestClearEvents"))) pfn();
  }
}

std::string Mode() {
  const char* p = std::getenv(kModeEnv);
  return p ? p : "";
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
}

size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; }));
}

class PrinterControlSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DLM_Initialize();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"CS1.XML", u"VQUU84RE.DLL",
                                              {u"VQTM84RE.DLL", u"VQTO84RE.DLL", u"VQTN84RE.DLL"}));
    const stdfs::path dir = ZV_FW_MODMODULE_DIR;
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(
        kDriver, {dir / "VQTM84RE.DLL", dir / "VQTO84RE.DLL", dir / "VQTN84RE.DLL", ZV_FW_UIRESMODULE_PATH}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    ASSERT_TRUE(zv::spooler::AddConnection(kServer, kShared, kDriver));
    ClearEvents();
  }
  void TearDown() override {
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinter(std::u16string_view(kConnection));
    zv::spooler::DeletePrinterDriver(kDriver);
    DeleteFileW((zv::spooler::DriverDirectory() + u"\\VqSw84RE.DLL").c_str());
    DLM_Dispose();
  }
  static void Bind(CLoadingPrinterData& pd, const char16_t* printer = kPrinter) {
    ASSERT_TRUE(pd.Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
    mdtest::ModelImage image;
    image.AddHeader();
    pd.UseImage(image);
  }
  // The records of a connection are the server's: written straight into
  // the connection's printer data.
  static void Put(const char16_t* printer, const char* name, const ModuleRecord& record) {
    if (printer == kConnection) {
      const std::u16string key = std::u16string(zv::spooler::kPrintersKey) + u"\\,,cssrv,Shared Loading Laser" +
                                 u"\\PrinterDriverData";
      HKEY hKey = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                                nullptr),
                ERROR_SUCCESS);
      const std::u16string value = zv::Utf8ToUtf16(name);
      EXPECT_EQ(RegSetValueExW(hKey, value.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&record),
                               sizeof(record)),
                ERROR_SUCCESS);
      RegCloseKey(hKey);
      return;
    }
    CModuleMgr mgr(printer);
    ASSERT_TRUE(mgr.SetModuleRegistryEntry(name, &record)) << name;
  }
  static void Put(const char* name, const ModuleRecord& record) { Put(kPrinter, name, record); }
};

}  // namespace

TEST_F(PrinterControlSetsTest, ActiveModulesLoadInRecordOrderAndLearnTheirPlace) {
  const DWORD A = kModuleFlagActive;
  Put("FeatureSet1", Record("VQTM84RE.DLL", A));
  Put("FeatureSet2", Record("VQTO84RE.DLL", 0));
  Put("FeatureSet3", Record("VQTO84RE.DLL", A));
  Put("PDL1", Record("VQTN84RE.DLL", 0));
  Put("PDL2", Record("VQTN84RE.DLL", A));
  Put("Render1", Record("VQTM84RE.DLL", A));

  CLoadingPrinterData pd;
  Bind(pd);
  ASSERT_TRUE(pd.LoadControlSets());
  EXPECT_TRUE(pd.GetState() & CPrinterData::kStateControlSetsLoaded);
  ASSERT_EQ(pd.GetControlSetCount(), 4u);
  const INT expected[] = {1, 3, 2, 1};  // FeatureSet1, FeatureSet3, PDL2, Render1
  for (DWORD i = 0; i < 4; ++i) {
    EXPECT_EQ(pd.GetControlSetAt(i)->GetModuleIndex(), expected[i]) << i;
    EXPECT_EQ(pd.GetControlSetAt(i)->GetPrinterData(), &pd) << i;
  }
  // Each collection learns the printer data before its place.
  EXPECT_EQ(EventsOf("VQTM84RE.DLL"), "new printer index=1 new printer index=1");
  EXPECT_EQ(EventsOf("VQTO84RE.DLL"), "new printer index=3");
  EXPECT_EQ(EventsOf("VQTN84RE.DLL"), "new printer index=2");
  EXPECT_EQ(pd.upgrades, 0);
  EXPECT_EQ(pd.steps, "");

  // Loaded once: a second call reads no record.
  pd.recordReads = 0;
  EXPECT_TRUE(pd.LoadControlSets());
  EXPECT_EQ(pd.recordReads, 0);
  EXPECT_EQ(pd.GetControlSetCount(), 4u);

  pd.ReleaseControlSets();
  EXPECT_EQ(pd.GetControlSetCount(), 0u);
  EXPECT_FALSE(pd.GetState() & CPrinterData::kStateControlSetsLoaded);
  EXPECT_EQ(EventsOf("VQTO84RE.DLL"), "new printer index=3 delete");
  EXPECT_TRUE(pd.LoadControlSets());
  EXPECT_EQ(pd.GetControlSetCount(), 4u);
}

TEST_F(PrinterControlSetsTest, TheOlderSecurityWatermarkModuleIsNeverLoaded) {
  // A loadable library under the old module's name, in any letter case.
  stdfs::copy_file(stdfs::path(ZV_FW_MODMODULE_DIR) / "VQTM84RE.DLL",
                   zv::fs::ToHostPath(zv::spooler::DriverDirectory()) / "VqSw84RE.DLL",
                   stdfs::copy_options::overwrite_existing);
  Put("FeatureSet1", Record("VqSw84RE.DLL", kModuleFlagActive));
  Put("FeatureSet2", Record("VQTM84RE.DLL", kModuleFlagActive));
  CLoadingPrinterData pd;
  Bind(pd);
  ASSERT_TRUE(pd.LoadControlSets());
  ASSERT_EQ(pd.GetControlSetCount(), 1u);
  EXPECT_EQ(pd.GetControlSetAt(0)->GetModuleIndex(), 2);
  EXPECT_EQ(pd.upgrades, 0);
}

TEST_F(PrinterControlSetsTest, APrinterWithoutModuleRecordsIsInstalledAFewTimesAtMost) {
  struct Case {
    const char* what;
    int recordOnPass;  // the install pass that writes "FeatureSet1"; 0 never
    std::string steps;
    DWORD collections;
  };
  const Case cases[] = {
      {"installation never writes the record", 0, "ISWVDISWVDISWVDISWVDISWVDISWVD", 1},
      {"the first pass writes it", 1, "ISWVD", 2},
  };
  for (const Case& c : cases) {
    CModuleMgr mgr(kPrinter);
    mgr.DeleteModuleRegistryEntry(kModuleStemFeatureSet, 1);
    Put("PDL1", Record("VQTN84RE.DLL", kModuleFlagActive));
    CLoadingPrinterData pd;
    Bind(pd);
    int pass = 0;
    pd.onInstall = [&] {
      if (++pass == c.recordOnPass) Put("FeatureSet1", Record("VQTM84RE.DLL", kModuleFlagActive));
    };
    EXPECT_TRUE(pd.LoadControlSets()) << c.what;
    EXPECT_EQ(pd.steps, c.steps) << c.what;
    EXPECT_EQ(pd.GetControlSetCount(), c.collections) << c.what;
  }
}

TEST_F(PrinterControlSetsTest, ARequestInstallsAPrinterWithoutModuleRecordsOnce) {
  const std::string kSixRounds = "ISWVDISWVDISWVDISWVDISWVDISWVD";
  CModuleMgr mgr(kPrinter);
  mgr.DeleteModuleRegistryEntry(kModuleStemFeatureSet, 1);
  Put("PDL1", Record("VQTN84RE.DLL", kModuleFlagActive));
  CLoadingPrinterData pd;
  Bind(pd);
  auto loadAndRelease = [&pd] {
    const bool loaded = pd.LoadControlSets();
    const DWORD count = pd.GetControlSetCount();
    pd.ReleaseControlSets();
    return loaded ? count : 0xFFFFFFFFu;
  };
  {
    CPrinterData::CRequestScope request(&pd);
    EXPECT_EQ(loadAndRelease(), 1u);
    EXPECT_EQ(pd.steps, kSixRounds);
    {
      // Later loads of the request, nested or not, load the collections
      // without installing again.
      CPrinterData::CRequestScope step(&pd);
      EXPECT_EQ(loadAndRelease(), 1u);
    }
    EXPECT_EQ(loadAndRelease(), 1u);
    EXPECT_EQ(pd.steps, kSixRounds);
    // A first record written meanwhile is loaded.
    Put("FeatureSet1", Record("VQTM84RE.DLL", kModuleFlagActive));
    EXPECT_EQ(loadAndRelease(), 2u);
    EXPECT_EQ(pd.steps, kSixRounds);
    mgr.DeleteModuleRegistryEntry(kModuleStemFeatureSet, 1);
  }
  // The next request installs again, and so does every load outside a
  // request.
  pd.steps.clear();
  {
    CPrinterData::CRequestScope request(&pd);
    EXPECT_EQ(loadAndRelease(), 1u);
  }
  EXPECT_EQ(pd.steps, kSixRounds);
  pd.steps.clear();
  EXPECT_EQ(loadAndRelease(), 1u);
  EXPECT_EQ(loadAndRelease(), 1u);
  EXPECT_EQ(pd.steps, kSixRounds + kSixRounds);
}

TEST_F(PrinterControlSetsTest, ARequestWhoseInstallationWritesTheRecordKeepsInstallingLaterLoads) {
  // Only an installation that ran every round without a record is not run
  // again: one that got the record, removed again later in the request,
  // installs the next time as without a request.
  CModuleMgr mgr(kPrinter);
  mgr.DeleteModuleRegistryEntry(kModuleStemFeatureSet, 1);
  CLoadingPrinterData pd;
  Bind(pd);
  pd.onInstall = [&] { Put("FeatureSet1", Record("VQTM84RE.DLL", kModuleFlagActive)); };
  CPrinterData::CRequestScope request(&pd);
  ASSERT_TRUE(pd.LoadControlSets());
  pd.ReleaseControlSets();
  mgr.DeleteModuleRegistryEntry(kModuleStemFeatureSet, 1);
  ASSERT_TRUE(pd.LoadControlSets());
  pd.ReleaseControlSets();
  EXPECT_EQ(pd.steps, "ISWVDISWVD");
}

namespace {

// A first feature-set record that is out of date, and what the rounds of
// upgrades make of it.
struct StaleCase {
  const char* what;
  bool client = false;
  DWORD recordSize = kModuleRecordSize;
  WORD devModeVersion = 0;  // 0: no current DEVMODE; else pdMain's version
  ULONGLONG storedVersion = kVersion;
  ULONGLONG fileVersion = kVersion;
  BYTE setupPdl = 0;  // 0: no setup record loaded
  int fixOnUpgrade = 0;  // the upgrade that makes the record current; 0 never
  bool upgradeResult = true;
  bool loaded;
  int upgrades;
  DWORD sleptMs = 0;
  bool forced = false;
  int defaultSaves = 0;
  bool savePending = false;
};

}  // namespace

TEST_F(PrinterControlSetsTest, AnOutOfDatePrinterIsUpgradedInBoundedRounds) {
  constexpr ULONGLONG kOld = 0x0001000000000000ull;  // below the version floor
  const StaleCase cases[] = {
      {.what = "a short record that stays short", .recordSize = 120, .loaded = false, .upgrades = 6,
       .forced = true, .savePending = true},
      {.what = "a short record mended by the first upgrade", .recordSize = 120, .fixOnUpgrade = 1, .loaded = true,
       .upgrades = 1, .savePending = true},
      {.what = "a client waits for the server, then upgrades once", .client = true, .recordSize = 120,
       .loaded = false, .upgrades = 1, .sleptMs = 1000, .forced = true, .savePending = true},
      {.what = "older private data is given up on after four rounds", .devModeVersion = 300,
       .fileVersion = kVersion + 1, .loaded = true, .upgrades = 4, .forced = true, .defaultSaves = 4},
      {.what = "current private data needs no upgrade", .devModeVersion = 346, .fileVersion = kVersion + 1,
       .loaded = true, .upgrades = 0},
      {.what = "a file older than its record forces the load", .devModeVersion = 300,
       .storedVersion = kVersion + 1, .fileVersion = kVersion, .setupPdl = 3, .loaded = true, .upgrades = 0,
       .forced = true},
      {.what = "a file below the floor is not trusted", .devModeVersion = 300, .storedVersion = kVersion,
       .fileVersion = kOld, .setupPdl = 3, .loaded = true, .upgrades = 4, .forced = true, .defaultSaves = 4},
      {.what = "an XPS printer has no floor", .devModeVersion = 300, .storedVersion = kVersion, .fileVersion = kOld,
       .setupPdl = 11, .loaded = true, .upgrades = 0, .forced = true},
      {.what = "a failed upgrade", .recordSize = 120, .upgradeResult = false, .loaded = false, .upgrades = 1},
  };
  for (const StaleCase& c : cases) {
    const char16_t* printer = c.client ? kConnection : kPrinter;
    ModuleRecord stale = Record("VQTM84RE.DLL", kModuleFlagActive);
    stale.dwSize = c.recordSize;
    stale.ullFileVersion = c.storedVersion;
    Put(printer, "FeatureSet1", stale);

    zv::clock::ScopedManualClock clock;
    CLoadingPrinterData pd;
    Bind(pd, printer);
    if (c.devModeVersion) {
      std::vector<BYTE> devmode = mdtest::MakeDevMode();
      std::memcpy(devmode.data() + kDevModeWPublicSize + 8, &c.devModeVersion, sizeof(WORD));
      pd.UseDevMode(devmode);
    }
    if (c.setupPdl) {
      PRINTER_SETUP* pSetup = pd.CPrinterData::GetPrinterSetup();
      ASSERT_NE(pSetup, nullptr) << c.what;
      pSetup->bPdlId = c.setupPdl;
    }
    pd.fileVersion = c.fileVersion;
    pd.upgradeResult = c.upgradeResult;
    pd.onUpgrade = [&] {
      if (pd.upgrades == c.fixOnUpgrade) Put(printer, "FeatureSet1", Record("VQTM84RE.DLL", kModuleFlagActive));
    };
    EXPECT_EQ(pd.LoadControlSets(), c.loaded) << c.what;
    EXPECT_EQ(pd.upgrades, c.upgrades) << c.what;
    EXPECT_EQ(zv::clock::SleptMilliseconds(), c.sleptMs) << c.what;
    EXPECT_EQ(pd.IsForceContinue(), c.forced) << c.what;
    EXPECT_EQ(pd.defaultSaves, c.defaultSaves) << c.what;
    EXPECT_EQ(pd.IsDefaultSavePending(), c.savePending) << c.what;
    EXPECT_EQ(pd.GetControlSetCount(), c.loaded ? 1u : 0u) << c.what;
  }
}

// A model that lists only PDL id 3, and a setup record of the test's own.
static void UseModelListingPdl3(CLoadingPrinterData& pd) {
  mdtest::ModelImage image;
  const size_t at = image.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE + 2);
  image.Put<WORD>(at + 174, 1);
  image.Put<WORD>(at + 438, 3);
  pd.UseImage(image);
  pd.UseSetup();
}

// After an upgrade a setup record without a PDL module gets the default PDL.
TEST_F(PrinterControlSetsTest, AnUpgradeGivesTheSetupRecordItsPdl) {
  ModuleRecord stale = Record("VQTM84RE.DLL", kModuleFlagActive);
  stale.dwSize = 120;
  Put("FeatureSet1", stale);
  Put("PDL1", Record("VQTN84RE.DLL", kModuleFlagActive | 1));
  Put("PDL2", Record("VQTO84RE.DLL", kModuleFlagActive | 3));
  CLoadingPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  UseModelListingPdl3(pd);
  pd.setup.bPdlModuleNo = 0;
  pd.setup.bPdlId = 0;
  pd.onUpgrade = [&] { Put("FeatureSet1", Record("VQTM84RE.DLL", kModuleFlagActive)); };
  ASSERT_TRUE(pd.LoadControlSets());
  EXPECT_EQ(pd.setup.bPdlModuleNo, 2);
  EXPECT_EQ(pd.setup.bPdlId, 3);
}

// The same choice on its own: a record that names a PDL record keeps it.
TEST_F(PrinterControlSetsTest, TheDefaultPdlIsChosenOnlyWhenTheRecordNamesNone) {
  Put("PDL1", Record("VQTN84RE.DLL", kModuleFlagActive | 1));
  Put("PDL2", Record("VQTO84RE.DLL", kModuleFlagActive | 3));
  CLoadingPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  UseModelListingPdl3(pd);
  pd.setup.bPdlModuleNo = 1;
  pd.setup.bPdlId = 1;
  EXPECT_TRUE(pd.ChooseDefaultPdlIfNone());
  EXPECT_EQ(pd.setup.bPdlModuleNo, 1);
  EXPECT_EQ(pd.setup.bPdlId, 1);
  pd.setup.bPdlModuleNo = 0;
  pd.setup.bPdlId = 11;
  EXPECT_TRUE(pd.ChooseDefaultPdlIfNone());
  EXPECT_EQ(pd.setup.bPdlModuleNo, 2);
  EXPECT_EQ(pd.setup.bPdlId, 3);
}

// ---- What the loader writes about records that give no collection ---------------

TEST(PrinterControlSetsLog, RecordsWithoutACollectionAreSkippedWithTheirLines) {
  if (!Mode().empty()) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kModeEnv, "PrinterControlSetsLogChild.*", "log"), 0);
}

class PrinterControlSetsLogChild : public PrinterControlSetsTest {
 protected:
  void SetUp() override {
    if (Mode() != "log") GTEST_SKIP() << "runs in a child process";
    PrinterControlSetsTest::SetUp();
  }
};

TEST_F(PrinterControlSetsLogChild, EachKindOfRecordWritesItsOwnLine) {
  const DWORD A = kModuleFlagActive;
  Put("FeatureSet1", Record("VQTM84RE.DLL", A));
  Put("FeatureSet2", Record("VQTO84RE.DLL", A, "CNoSuchClass"));  // silently skipped
  Put("FeatureSet3", Record("VQZZ84RE.DLL", A));                  // no such file
  Put("PDL1", Record("VQTN84RE.DLL", A, "CNoSuchClass"));
  Put("PDL2", Record("VQRc60_ENU.dll", A));  // a library without GetClass
  Put("Render1", Record("VQTO84RE.DLL", A, "CNoSuchClass"));
  Put("Render2", Record("VQRc60_ENU.dll", A));
  CLoadingPrinterData pd;
  Bind(pd);
  zv::debug::ScopedCapture capture;
  ASSERT_TRUE(pd.LoadControlSets());
  const auto lines = capture.Take();
  EXPECT_EQ(pd.GetControlSetCount(), 1u);
  EXPECT_EQ(CountContaining(lines, "Could not instantiate a class! - CNoSuchClass"), 2u);
  EXPECT_EQ(CountContaining(lines, "LoadLibraryA returned NULL. Trying LoadLibraryW..."), 1u);
  EXPECT_TRUE(AnyContains(lines, " *** CUIManager::LoadControlSets(): Could not get GetClass() address!"));
  EXPECT_EQ(CountContaining(lines, "CUIManager::LoadControlSets(): Could not get GetClass() address!"), 2u);
  EXPECT_TRUE(AnyContains(lines, "Loading FeatureSet3..."));
}

TEST_F(PrinterControlSetsLogChild, AnEndlessUpgradeIsStopped) {
  ModuleRecord stale = Record("VQTM84RE.DLL", kModuleFlagActive);
  stale.dwSize = 120;
  Put(kConnection, "FeatureSet1", stale);
  zv::clock::ScopedManualClock clock;
  CLoadingPrinterData pd;
  Bind(pd, kConnection);
  zv::debug::ScopedCapture capture;
  EXPECT_FALSE(pd.LoadControlSets());
  const auto lines = capture.Take();
  for (int r = 1; r <= 5; ++r)
    EXPECT_TRUE(AnyContains(lines, "CPrinterData::LoadControlSets() - retry = " + std::to_string(r) + "!")) << r;
  EXPECT_TRUE(AnyContains(lines, "CPrinterData::LoadControlSets() - Forcing to continue.."));
  EXPECT_TRUE(AnyContains(lines, " *** AVOID INFINITE LOOP!!!!"));
}

namespace {

// Only the installation of standard modules is stood in for: the setup
// check it is followed by is the object's own.
class CInstallCountingPrinterData : public mdtest::CTestPrinterData {
 public:
  int installs = 0;
  bool InstallStdModules() override {
    ++installs;
    return true;
  }
};

}  // namespace

TEST_F(PrinterControlSetsTest, TheSetupCheckDuringALoadDoesNotLoadAgain) {
  CModuleMgr mgr(kPrinter);
  mgr.DeleteModuleRegistryEntry(kModuleStemFeatureSet, 1);
  CInstallCountingPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  mdtest::ModelImage image;
  image.AddHeader();
  pd.UseImage(image);
  ASSERT_NE(pd.GetPrinterSetup(), nullptr);
  // Without a first record every round installs and checks the setup, which
  // asks for the collections while they are being loaded: six install
  // passes (rounds 0 to 5) and no more, none of them from a nested load.
  pd.LoadControlSets();
  EXPECT_EQ(pd.installs, 6);
}
