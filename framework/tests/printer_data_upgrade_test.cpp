// Bringing a printer up to a newly installed driver: module records cleared
// and registered again, modules that users added kept with their state, the
// setup record converted, the stored watermark and security-package lists
// rewritten once and the stored default DEVMODEs converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/module_mgr_impl.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_upgrade_test_support.h"

namespace {

using uptest::ReadAt;
using uptest::Block;
using uptest::BuildDevMode;
using uptest::PrinterStore;
using uptest::WriteAt;

constexpr char16_t kDriver[] = u"Morvade UP-1 DN";
constexpr char16_t kPrinter[] = u"Upgrade Laser";
// The first three names end in the driver code 9UPG, which takes the place of an older code such
// as 4345 in a stored name. The plug-in has no such ending and keeps its name.
constexpr const char16_t* kModules[] = {u"VQFS9UPG.DLL", u"VQXL9UPG.DLL", u"VQWM9UPG.DLL", u"ZvUpPlug.DLL"};

// A printer-data object with a minimal model, a fixed default PDL and
// stand-ins for the default DEVMODE and its conversion.
class CUpgradePrinterData : public CPrinterData {
 public:
  // The block is filled with 0x11, while stored DEVMODEs in the tests use 0x22, so their contents
  // differ.
  std::vector<BYTE> defaultDevMode = BuildDevMode({{kBlockIdMain, 0, kPrivateBlockVersion, kMainBlockSize, 0x11}});
  bool bConversionFails = false;
  // Counts attempts, failed ones included, so 0 proves that conversion was not even tried.
  int nConversions = 0;

  // The image is a single header record, enough to count as model data. Call it after Setup, as
  // Bind does; without it no default setup record can be made.
  void UseModel() {
    std::vector<BYTE> image(MD_MODEL_HEADER_SIZE, 0);
    const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(image.data(), &header, sizeof(header));
    ASSERT_TRUE(SetModelDataForTest(image.data(), static_cast<DWORD>(image.size())));
  }
  // Module 5 and language 0 match no registered module, so finding them in a saved setup record
  // shows that the default was used.
  DWORD GetDefaultPDL(LPBYTE pbModuleNumber) override {
    if (pbModuleNumber) *pbModuleNumber = 5;
    return 0;
  }
  DEVMODEW* CreateDefaultDevMode() override {
    // The default is installed once. A current DEVMODE that already has the right size is kept, so
    // repeated calls do not undo changes made to it.
    if (GetDevModeSizeW() != kDevModeWSize) SetCurrentDevModeWForTest(defaultDevMode.data(), defaultDevMode.size());
    return GetDevModeW();
  }
  // The stand-in converts by taking the stored public part and marking
  // pdMain of the copy.
  DWORD ConvertStoredDevMode(const DEVMODEW* pStored, DWORD, DEVMODEW* pTarget, LPDWORD pcbTarget) override {
    ++nConversions;
    if (bConversionFails || *pcbTarget != kDevModeWSize) return ERROR_INVALID_PARAMETER;
    // The copy ends before dmDriverVersion, so the version and size fields that follow keep the
    // target's current values.
    std::memcpy(pTarget, pStored, offsetof(DEVMODEW, dmDriverVersion));
    // 0x5C marks a byte in the private part that a stored DEVMODE would not have there, and the
    // tests look for it to tell a converted DEVMODE from an untouched one.
    WriteAt<BYTE>(pTarget, kDevModeWPublicSize + 4653, 0x5C);
    return ERROR_SUCCESS;
  }
};

// The record starts zeroed and the copies stop one byte short, so both names are terminated. The
// file pattern is the same as the file name here.
ModuleRecord Record(const char* pszFile, DWORD dwKind, DWORD dwFlags, ULONGLONG ullVersion) {
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  std::strncpy(record.szModuleFile, pszFile, sizeof(record.szModuleFile) - 1);
  std::strncpy(record.szFilePattern, pszFile, sizeof(record.szFilePattern) - 1);
  record.dwKind = dwKind;
  record.dwFlags = dwFlags;
  record.ullFileVersion = ullVersion;
  return record;
}

// Sets up a printer whose driver has real module files, so versions are read from files and not
// made up. A test stores records of version older_ or current_, binds an object and runs one
// upgrade step, then reads the printer data back. Table tests call TearDown and SetUp themselves
// for a fresh printer per row, so both must bear being repeated.
class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::u16string> dependents(std::begin(kModules), std::end(kModules));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"UP1.XML", u"VQUU84RE.DLL", dependents));
    std::vector<std::filesystem::path> files;
    for (const char16_t* pszModule : kModules)
      files.push_back(std::filesystem::path(ZV_FW_UPGRADEMODULE_DIR) / zv::Utf16ToUtf8(pszModule));
    // The files must be in the driver folder before the version is read from one of them below.
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, files));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    CModuleMgr mgr(kPrinter);
    current_ = mgr.GetFileVersion((zv::spooler::DriverDirectory() + u"\\VQFS9UPG.DLL").c_str());
    // Besides showing that the version was read, this protects the next line: 0 - 1 would wrap to
    // the largest version and make every "older" record the newest.
    ASSERT_NE(current_, 0u);
    older_ = current_ - 1;
  }
  void TearDown() override {
    // A test may end with the right withdrawn, so it is given back before the printer is deleted.
    zv::spooler::SetAdministrator(true);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }

  // A cb below the full size stores just the front of the record, which is how the 144-byte layout
  // is made.
  static void PutRecord(const char* pszName, const ModuleRecord& record, DWORD cb = kModuleRecordSize) {
    PrinterStore store(kPrinter);
    store.Put(pszName, REG_BINARY, &record, cb);
  }
  // A record as the module manager reads it; dwSize 0 when it is missing.
  static ModuleRecord GetRecord(const char* pszName) {
    CModuleMgr mgr(kPrinter);
    ModuleRecord record{};
    if (!mgr.GetModuleRegistryEntry(pszName, &record)) std::memset(&record, 0, sizeof(record));
    return record;
  }
  // Setup comes first and the model after it. Tests that need an object without model data call
  // Setup directly instead.
  static void Bind(CUpgradePrinterData& pd) {
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseModel();
  }

  ULONGLONG current_ = 0;
  ULONGLONG older_ = 0;
};

// ---- Module records ------------------------------------------------------------------

TEST_F(UpgradeTest, RoundsFromTheStartingRecords) {
  // The version of FeatureSet1 decides whether the round registers the records again. Without the
  // right to change the printer an ordinary call answers true and does nothing; a forced one
  // answers false and leaves the upgrade pending.
  struct Row {
    const char* what;
    bool bOlderFeatureSet;
    DWORD cbStored;  // stored length of the feature-set record; 0: no records
    bool bAdmin;
    bool bForce;
    bool bResult;
    bool bPending;
    bool bUpgraded;  // records registered again
  } rows[] = {
      {"records as new as the driver", false, 160, true, false, true, false, false},
      {"older records", true, 160, true, false, true, false, true},
      {"older records of the shorter layout", true, 144, true, false, true, false, false},
      {"no records", false, 0, true, false, true, false, false},
      {"a process that may not change the printer", true, 160, false, false, true, false, false},
      {"forced where the records cannot be cleared", true, 160, false, true, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The first row repeats what the fixture has just done, which is harmless and keeps the rows
    // alike.
    TearDown();
    SetUp();
    if (row.cbStored) {
      ModuleRecord fs = Record("VQFS9UPG.DLL", kModuleKindUiFeatures, kModuleFlagActive | kModuleFlagStandard,
                               row.bOlderFeatureSet ? older_ : current_);
      // The size field has to agree with the stored length, since the shorter layout is given by
      // both.
      fs.dwSize = row.cbStored;
      PutRecord("FeatureSet1", fs, row.cbStored);
      // This record is older in every row that stores any, so its version afterwards shows whether
      // registration ran: current_ if it did, older_ if not.
      PutRecord("PDL1", Record("VQXL9UPG.DLL", kModuleKindPclXl, kModuleFlagActive | kModuleFlagStandard, older_));
    }
    // The right is withdrawn after the records have been written and given back before they are
    // read.
    zv::spooler::SetAdministrator(row.bAdmin);
    {
      CUpgradePrinterData pd;
      Bind(pd);
      EXPECT_EQ(pd.UpgradePrinter(row.bForce), row.bResult);
      EXPECT_EQ(pd.IsUpgradePending(), row.bPending);
    }
    zv::spooler::SetAdministrator(true);
    PrinterStore store(kPrinter);
    EXPECT_EQ(store.Has("ZvPluginSupport"), row.bUpgraded);
    if (!row.cbStored) continue;
    const ModuleRecord pdl = GetRecord("PDL1");
    EXPECT_EQ(pdl.ullFileVersion, row.bUpgraded ? current_ : older_);
    const ModuleRecord fs = GetRecord("FeatureSet1");
    EXPECT_STREQ(fs.szModuleFile, "VQFS9UPG.DLL");
    // In the other rows the version follows from what the row stored, so it is left unchecked here
    // and PDL1 serves as the witness.
    if (row.bUpgraded) {
      EXPECT_EQ(fs.ullFileVersion, current_);
    }
    // A record of the shorter layout is brought to the full one in place.
    EXPECT_EQ(store.Get("FeatureSet1").size(), row.cbStored == 144 && row.bAdmin ? 160u : row.cbStored);
  }
}

TEST_F(UpgradeTest, ModulesThatUsersAddedComeBackWithTheirState) {
  // This older standard record is what starts the upgrade; the records that follow are the ones it
  // has to carry over.
  PutRecord("FeatureSet1", Record("VQFS9UPG.DLL", kModuleKindUiFeatures, kModuleFlagActive | kModuleFlagStandard, older_));
  // A deactivated optional module under the file name of an older driver,
  // and an active plug-in.
  PutRecord("FeatureSet2", Record("VQWM4345.DLL", kModuleKindWatermark, 0, older_));
  // Kind 7001 and the flags must come back as stored, with only the version brought up to date.
  PutRecord("FeatureSet3", Record("ZvUpPlug.DLL", 7001, kModuleFlagActive, older_));
  // A record that names a file outside the driver folder: the plug-in is
  // there too, but no file outside the driver folder is loaded.
  const std::filesystem::path outside =
      zv::fs::ToHostPath(zv::spooler::DriverDirectory()).parent_path() / "Outside.DLL";
  // The file really exists outside the driver folder. Its record therefore disappears because of
  // where it points, not because the file could not be found.
  std::filesystem::copy_file(std::filesystem::path(ZV_FW_UPGRADEMODULE_DIR) / "ZvUpPlug.DLL", outside,
                             std::filesystem::copy_options::overwrite_existing);
  PutRecord("FeatureSet4", Record("..\\Outside.DLL", 7001, kModuleFlagActive, older_));
  PutRecord("PDL1", Record("VQXL9UPG.DLL", kModuleKindPclXl, kModuleFlagActive | kModuleFlagStandard, older_));

  CUpgradePrinterData pd;
  Bind(pd);
  ASSERT_TRUE(pd.UpgradePrinter(false));
  EXPECT_STREQ(pd.GetDriverCode(), "9UPG");

  // FeatureSet2 shows two things at once: VQWM4345.DLL becomes VQWM9UPG.DLL, and flags 0 stay 0,
  // so a module that was switched off does not come back active.
  struct Expected {
    const char* name;
    const char* file;
    DWORD kind;
    DWORD flags;
  } expected[] = {
      {"FeatureSet1", "VQFS9UPG.DLL", kModuleKindUiFeatures, kModuleFlagActive | kModuleFlagStandard},
      {"FeatureSet2", "VQWM9UPG.DLL", kModuleKindWatermark, 0},
      {"FeatureSet3", "ZvUpPlug.DLL", 7001, kModuleFlagActive},
      {"PDL1", "VQXL9UPG.DLL", kModuleKindPclXl, kModuleFlagActive | kModuleFlagStandard},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const ModuleRecord record = GetRecord(e.name);
    EXPECT_STREQ(record.szModuleFile, e.file);
    EXPECT_EQ(record.dwKind, e.kind);
    EXPECT_EQ(record.dwFlags, e.flags);
    EXPECT_EQ(record.ullFileVersion, current_);
  }
  // The outside file's record is gone and no later one has moved into its place. Likewise one
  // stored language module gives one record, not a second under PDL2.
  EXPECT_EQ(GetRecord("FeatureSet4").dwSize, 0u);
  EXPECT_EQ(GetRecord("PDL2").dwSize, 0u);
  std::filesystem::remove(outside);
}

// ---- The setup record ---------------------------------------------------------------

// A stored setup record with a marker in a field that the conversion keeps.
std::vector<BYTE> OldSetup(DWORD dwSize, DWORD dwVersion, BYTE bPdlId) {
  // The buffer has the full layout whatever dwSize says; a caller that wants a shorter record cuts
  // it afterwards.
  std::vector<BYTE> bytes(kPrinterSetupSize, 0);
  WriteAt<DWORD>(bytes.data(), offsetof(PRINTER_SETUP, dwSize), dwSize);
  WriteAt<DWORD>(bytes.data(), offsetof(PRINTER_SETUP, dwVersion), dwVersion);
  WriteAt<DWORD>(bytes.data(), offsetof(PRINTER_SETUP, dwInstalledMemory), 768);
  bytes[offsetof(PRINTER_SETUP, bPdlId)] = bPdlId;
  // 9 belongs to no registered module, so a converted record must show another number, found anew
  // from the language id.
  bytes[offsetof(PRINTER_SETUP, bPdlModuleNo)] = 9;
  return bytes;
}

TEST_F(UpgradeTest, SetupRecordIsConvertedOrReplaced) {
  // bKept follows the 768 in dwInstalledMemory: a converted record keeps it, a record replaced by
  // the default has 0.
  struct Row {
    const char* what;
    bool bStored;
    DWORD dwSize;
    DWORD dwVersion;
    BYTE bPdlId;
    bool bKept;  // the old record's data survives
    BYTE bModuleNo;
    BYTE bPdlIdAfter;
  } rows[] = {
      {"no stored record", false, 0, 0, 0, false, 5, 0},
      {"an older record", true, kPrinterSetupSize, 300, 3, true, 2, 3},
      {"a shorter older record", true, 4200, 290, 0, true, 1, 0},
      {"an older record whose language has no active module", true, kPrinterSetupSize, 300, 1, true, 5, 0},
      {"a record of version 262", true, kPrinterSetupSize, 262, 3, false, 5, 0},
      {"a record larger than the current layout", true, 7000, 300, 3, false, 5, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    // With these two active modules, language id 0 leads to module 1 and id 3 to module 2. Id 1
    // has no module, so the default of module 5 and language 0 is taken while the rest of the old
    // record is kept.
    PutRecord("PDL1", Record("VQXL9UPG.DLL", kModuleKindPclXl, kModuleFlagActive, current_));
    ModuleRecord tpdl = Record("VQPS9UPG.DLL", kModuleKindTpdl, kModuleFlagActive | 3, current_);
    PutRecord("PDL2", tpdl);
    PrinterStore store(kPrinter);
    if (row.bStored) {
      std::vector<BYTE> old = OldSetup(row.dwSize, row.dwVersion, row.bPdlId);
      // The 4200-byte record is stored at that length. The one that claims 7000 is stored at the
      // current size, so it is the size field inside the record that makes it too large.
      old.resize(row.dwSize < kPrinterSetupSize ? row.dwSize : kPrinterSetupSize);
      store.PutBytes("Setup", old);
    }
    CUpgradePrinterData pd;
    Bind(pd);
    // True covers both outcomes, conversion and replacement by the default; the fields below tell
    // which one happened.
    EXPECT_TRUE(pd.JtUpgradePrinterSetup());
    const std::vector<BYTE> saved = store.Get("Setup");
    ASSERT_EQ(saved.size(), kPrinterSetupSize);
    const auto* pSaved = reinterpret_cast<const PRINTER_SETUP*>(saved.data());
    EXPECT_EQ(pSaved->dwSize, kPrinterSetupSize);
    EXPECT_EQ(pSaved->dwVersion, kPrinterSetupVersion);
    EXPECT_EQ(pSaved->dwInstalledMemory, row.bKept ? 768u : 0u);
    EXPECT_EQ(pSaved->bPdlModuleNo, row.bModuleNo);
    EXPECT_EQ(pSaved->bPdlId, row.bPdlIdAfter);
  }
}

// A record of a newer layout is not this driver's to convert; neither is one
// that cannot be replaced by a default (no model data).
TEST_F(UpgradeTest, SetupRecordThatCannotBeConvertedStaysAsItIs) {
  PrinterStore store(kPrinter);
  // One version above the current one is enough. The call answers false and the stored bytes must
  // stay identical, so a newer driver still finds its own record.
  const std::vector<BYTE> newer = OldSetup(kPrinterSetupSize, kPrinterSetupVersion + 1, 3);
  store.PutBytes("Setup", newer);
  {
    CUpgradePrinterData pd;
    Bind(pd);
    EXPECT_FALSE(pd.JtUpgradePrinterSetup());
    EXPECT_EQ(store.Get("Setup"), newer);
  }
  // The printer's model file is missing: the older record is used as read.
  std::vector<BYTE> older = OldSetup(kPrinterSetupSize, 300, 3);
  WriteAt<DWORD>(older.data(), offsetof(PRINTER_SETUP, sAdminFlags.dwFlags), kAdminFlagIdtChecked);
  store.PutBytes("Setup", older);
  CUpgradePrinterData pd;
  // UseModel is left out on purpose. Without model data no default can be made, so nothing may be
  // written over the older record.
  ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  EXPECT_EQ(pSetup->dwVersion, 300u);
  EXPECT_EQ(pSetup->dwInstalledMemory, 768u);
  // The record is usable in memory with version 300, while the stored copy stays unconverted and
  // can still be upgraded later.
  EXPECT_EQ(store.Get("Setup"), older);
}

// The driver code of the first module record picks the reader of older
// setup records: the family "4345" kept a wide text at +492 and the data
// that follows it 520 bytes further on.
TEST_F(UpgradeTest, DriverCodeChoosesTheReaderOfOlderSetupRecords) {
  const std::u16string text = u"C:\\Out";
  struct Row {
    const char* file;
    bool bOlderLayout;
  } rows[] = {{"VQZZ4345.DLL", true}, {"VQZZ84RE.DLL", false}};
  // The rows store the same bytes and differ only in the module file name, so any difference in
  // the result comes from the driver code.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    TearDown();
    SetUp();
    // A record newer than the driver: the upgrade stops after it has taken
    // the driver code.
    PutRecord("FeatureSet1", Record(row.file, kModuleKindUiFeatures, kModuleFlagActive | kModuleFlagStandard,
                                    current_ + 1));
    std::vector<BYTE> old = OldSetup(kPrinterSetupSize, 300, 0);
    std::memcpy(&old[492], text.c_str(), (text.size() + 1) * sizeof(char16_t));
    // 1012 is 492 + 520, where the older layout has the data that the current one keeps at 492.
    WriteAt<DWORD>(old.data(), 1012, 0x5A5A);
    PrinterStore store(kPrinter);
    store.PutBytes("Setup", old);

    CUpgradePrinterData pd;
    Bind(pd);
    // This has to run before the setup conversion, since it takes the driver code from the first
    // record. It answers true although the newer record stops it.
    ASSERT_TRUE(pd.UpgradePrinter(false));
    ASSERT_TRUE(pd.JtUpgradePrinterSetup());
    const std::vector<BYTE> saved = store.Get("Setup");
    ASSERT_EQ(saved.size(), kPrinterSetupSize);
    // With the older layout the text moves from 492 to 1396 and 0x5A5A from 1012 to 492. The other
    // reader leaves both where they were, so neither comparison holds.
    const std::u16string moved(reinterpret_cast<const char16_t*>(&saved[1396]));
    EXPECT_EQ(moved == text, row.bOlderLayout);
    EXPECT_EQ(ReadAt<DWORD>(saved.data(), 492) == 0x5A5A, row.bOlderLayout);
  }
}

// ---- Stored lists ----------------------------------------------------------------------

// A list of n definitions of cb bytes whose name numbers (at nameOffset) are
// given; the others are user definitions (0).
std::vector<BYTE> Definitions(DWORD n, DWORD cb, DWORD nameOffset, std::vector<std::pair<DWORD, DWORD>> names) {
  std::vector<BYTE> bytes(static_cast<size_t>(n) * cb, 0);
  // Numbers the definitions from 1 in a byte of their own, so a list that was shifted or put in
  // another order would not compare equal.
  for (DWORD i = 0; i < n; ++i) bytes[i * cb + 4] = static_cast<BYTE>(i + 1);
  for (auto [index, number] : names) WriteAt<DWORD>(bytes.data(), index * cb + nameOffset, number);
  return bytes;
}

TEST_F(UpgradeTest, StoredListsAreRewrittenOnceThroughFullAccess) {
  // A watermark list is rewritten when its first definition is built in and its fourth is a
  // user's; for security packages it is the first and the sixth. Shorter lists lack the deciding
  // entry and stay as they are.
  struct Row {
    const char* what;
    bool bWatermark;  // else the security-package list
    DWORD dwStored;   // definitions stored
    DWORD dwCount;    // the count value
    std::vector<std::pair<DWORD, DWORD>> names;
    bool bAdmin;
    bool bRewritten;
  } rows[] = {
      {"watermarks: built-in first, user fourth", true, 5, 5, {{0, 1910}, {1, 1911}, {2, 1912}}, true, true},
      {"watermarks: the count decides the length", true, 5, 3, {{0, 1910}}, true, true},
      {"watermarks: never more than was read", true, 5, 9, {{0, 1910}}, true, true},
      {"watermarks: fourth also built in", true, 5, 5, {{0, 1910}, {3, 1910}}, true, false},
      {"watermarks: three definitions", true, 3, 3, {{0, 1910}}, true, false},
      {"watermarks: first a user definition", true, 5, 5, {}, true, false},
      {"watermarks: no right to change the printer", true, 5, 5, {{0, 1910}}, false, false},
      {"security packages: built-in first, user sixth", false, 6, 6, {{0, 8016}, {4, 8016}}, true, true},
      {"security packages: sixth also built in", false, 6, 6, {{0, 8016}, {5, 8016}}, true, false},
      {"security packages: five definitions", false, 5, 5, {{0, 8016}}, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    const char* pszData = row.bWatermark ? "JtWMarkData" : "JtSecurityPkgSWMData";
    const char* pszCount = row.bWatermark ? "JtWMarkCount" : "JtSecurityPkgSWMCount";
    const char* pszDone = row.bWatermark ? "JtPredefWMarkReverse" : "JtPredefSecPkgSWMReverse";
    // The definition size and the name offset below go together for each kind of list; a mismatch
    // would put the name numbers in the wrong definitions.
    const DWORD cb = row.bWatermark ? 948 : 1532;
    const std::vector<BYTE> list = Definitions(row.dwStored, cb, row.bWatermark ? 160 : 80, row.names);
    {
      PrinterStore store(kPrinter);
      store.PutBytes(pszData, list);
      store.PutDword(pszCount, row.dwCount);
    }
    zv::spooler::SetAdministrator(row.bAdmin);
    CUpgradePrinterData pd;
    Bind(pd);
    EXPECT_EQ(row.bWatermark ? pd.UpgradeWatermark() : pd.UpgradeSecurityPkg(), row.bRewritten);
    zv::spooler::SetAdministrator(true);
    PrinterStore store(kPrinter);
    const std::vector<BYTE> done = store.Get(pszDone);
    // The done value is a DWORD of 1 and must appear with a rewrite and not without one, since it
    // keeps later runs away from the list.
    EXPECT_EQ(done.size() == 4 && ReadAt<DWORD>(done.data(), 0) == 1, row.bRewritten);
    const std::vector<BYTE> after = store.Get(pszData);
    // The count decides, but not beyond the stored data: 3 * 948 = 2844 bytes are kept of 4740,
    // while a count of 9 would ask for 8532 and gets the 4740 there are.
    const size_t cbExpected = row.bRewritten ? std::min<size_t>(size_t{row.dwCount} * cb, list.size()) : list.size();
    ASSERT_EQ(after.size(), cbExpected);
    // The result is the front of the old list byte for byte, so the rewrite may shorten it but
    // does not reorder it.
    EXPECT_TRUE(std::equal(after.begin(), after.end(), list.begin()));
  }
}

TEST_F(UpgradeTest, RewrittenListIsNotTouchedAgain) {
  PrinterStore store(kPrinter);
  store.PutBytes("JtWMarkData", Definitions(5, 948, 160, {{0, 1910}}));
  store.PutDword("JtWMarkCount", 5);
  {
    CUpgradePrinterData pd;
    Bind(pd);
    ASSERT_TRUE(pd.UpgradeWatermark());
  }
  // A second run would cut the list to the new count.
  store.PutDword("JtWMarkCount", 2);
  // A new object has no memory of the first run, so its true answer must come from the stored done
  // value.
  CUpgradePrinterData pd;
  Bind(pd);
  EXPECT_TRUE(pd.UpgradeWatermark());
  // Had the list been rewritten again, the count of 2 would have left 1896 of these 4740 bytes.
  EXPECT_EQ(store.Get("JtWMarkData").size(), 5u * 948u);
}

// ---- Stored default DEVMODEs -----------------------------------------------------------

TEST_F(UpgradeTest, StoredDefaultDevModesAreConvertedWhenOlder) {
  // Version 300 with 4000 bytes is older than the current main block. Inside a DEVMODE of the
  // current size it is this block, not the total length, that calls for conversion.
  const Block mainOlder{kBlockIdMain, 0, 300, 4000, 0x22};
  const Block mainCurrent{kBlockIdMain, 0, kPrivateBlockVersion, kMainBlockSize, 0x22};
  const std::vector<BYTE> none;
  // Without a main block there is no version to compare, so a DEVMODE of the current size is left
  // alone. The global and the user's default are judged separately, and a failed conversion makes
  // the whole call answer false.
  struct Row {
    const char* what;
    std::vector<BYTE> global;  // empty: none stored
    std::vector<BYTE> user;
    bool bConversionFails;
    bool bResult;
    bool bGlobalConverted;
    bool bUserConverted;
  } rows[] = {
      {"nothing stored", none, none, false, true, false, false},
      {"a global default with 9216 private bytes", BuildDevMode({mainOlder}, 9216), none, false, true, true, false},
      {"a global default of the current layout", BuildDevMode({mainCurrent}), none, false, true, false, false},
      {"a global default of the current size with an older pdMain", BuildDevMode({mainOlder}), none, false, true,
       true, false},
      {"a global default of the current size without pdMain", BuildDevMode({{kBlockIdTabPrint, 0, 346, 64, 1}}),
       none, false, true, false, false},
      {"a user's default with an older pdMain", none, BuildDevMode({mainOlder}), false, true, false, true},
      {"both older", BuildDevMode({mainOlder}, 9216), BuildDevMode({mainOlder}, 9216), false, true, true, true},
      {"a conversion that fails", BuildDevMode({mainOlder}, 9216), none, true, false, false, false},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    {
      PrinterStore store(kPrinter);
      if (!row.global.empty()) store.SetGlobalDevMode(row.global);
      if (!row.user.empty()) store.SetUserDevMode(row.user);
    }
    CUpgradePrinterData pd;
    pd.bConversionFails = row.bConversionFails;
    Bind(pd);
    EXPECT_EQ(pd.UpgradeDefaultDevMode(), row.bResult);

    PrinterStore store(kPrinter);
    const std::vector<BYTE> global = store.GlobalDevMode();
    const std::vector<BYTE> user = store.UserDevMode();
    // Both defaults go through the same checks. Where none was stored and none converted, there is
    // nothing to compare.
    for (auto [pStored, pAfter, bConverted] :
         {std::tuple{&row.global, &global, row.bGlobalConverted}, {&row.user, &user, row.bUserConverted}}) {
      if (bConverted) {
        ASSERT_EQ(pAfter->size(), kDevModeWSize);
        EXPECT_EQ((*pAfter)[kDevModeWPublicSize + 4653], 0x5C);
      } else if (!pStored->empty()) {
        // Covers the failing row too: a conversion that does not succeed must leave the stored
        // bytes as they were.
        EXPECT_EQ(*pAfter, *pStored);
      }
    }
  }
}

TEST_F(UpgradeTest, ClientChangesNoStoredData) {
  PrinterStore store(kPrinter);
  // Both the DEVMODE and the watermark list are ones that a process with the right would change,
  // so their staying the same is due to the missing right alone.
  std::vector<BYTE> older = BuildDevMode({{kBlockIdMain, 0, 300, 4000, 0x22}}, 9216);
  store.SetGlobalDevMode(older);
  store.PutBytes("JtWMarkData", Definitions(5, 948, 160, {{0, 1910}}));
  store.PutDword("JtWMarkCount", 5);
  // Without the right to change the printer the process counts as a client.
  zv::spooler::SetAdministrator(false);
  CUpgradePrinterData pd;
  Bind(pd);
  // The two steps report a client differently: the DEVMODE step has nothing to do and answers
  // true, the watermark step answers false because its list is not rewritten.
  EXPECT_TRUE(pd.UpgradeDefaultDevMode());
  EXPECT_FALSE(pd.UpgradeWatermark());
  EXPECT_EQ(pd.nConversions, 0);
  zv::spooler::SetAdministrator(true);
  EXPECT_EQ(store.GlobalDevMode(), older);
  // No done value is left behind, so the list does not pass for rewritten in a later run that has
  // the right.
  EXPECT_FALSE(store.Has("JtPredefWMarkReverse"));
}

}  // namespace
