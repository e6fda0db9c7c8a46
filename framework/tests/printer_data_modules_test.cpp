// The printer-data object's module side: which modules are installed, the
// control-set collection of one module, the printer's PDL, the PDL settings
// a DEVMODE carries back into the setup record, the sweep of blocks whose
// module is gone, and the OEM string tables.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/dll_cache.h"
#include "framework/modeldata/record.h"
#include "framework/module_record.h"
#include "framework/plugin_api.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"

namespace {

namespace stdfs = std::filesystem;
using zv::settings::ScopedSetting;

constexpr char16_t kDriver[] = u"Morvade MD-1 DN";
constexpr char16_t kPrinter[] = u"Module Laser";
constexpr ULONGLONG kTestModuleVersion = 0x0004000200000028ull;  // VQTM84RE.DLL

// The record starts zeroed and the copies stop one byte short, so a long name still ends in a
// terminator. File name and pattern get the same text, which lets a test pass a pattern such as
// VQTM60_%s.dll.
ModuleRecord Record(const char* pszFile, DWORD dwFlags, WORD wPrivateId = 0, WORD wPrivateSubId = 0) {
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  std::strncpy(record.szModuleFile, pszFile, sizeof(record.szModuleFile) - 1);
  std::strncpy(record.szFilePattern, pszFile, sizeof(record.szFilePattern) - 1);
  std::strcpy(record.szControlSetClass, "CTestControlSets");
  record.dwFlags = dwFlags;
  // Records that name another file carry this version too.
  record.ullFileVersion = kTestModuleVersion;
  record.wPrivateDataId = wPrivateId;
  record.wPrivateDataSubId = wPrivateSubId;
  return record;
}

// Record names count from 1: Name("PDL", 1) is PDL1.
std::string Name(const char* pszStem, int n) { return pszStem + std::to_string(n); }

// The fixture puts real module files into the driver folder, while module records are left to the
// tests. A test binds a CPrinterData with Bind, adds records with Put and, where a model matters,
// supplies one with UseModel. Files and records are separate on purpose: several tests depend on
// one being there without the other.
class PrinterModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DLM_Initialize();
    // MD1.XML is named as the data file but is not among the files installed below, so an object
    // has no model until UseModel gives it one.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(
        kDriver, u"VQUC84RE.DLL", u"MD1.XML", u"VQUU84RE.DLL",
        {u"VQTM84RE.DLL", u"VQTO84RE.DLL", u"VQTN84RE.DLL", u"VQRc60_ENU.dll", u"VQEM60_ENU.dll"}));
    const stdfs::path dir = ZV_FW_MODMODULE_DIR;
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {dir / "VQTM84RE.DLL", dir / "VQTO84RE.DLL",
                                                          dir / "VQTN84RE.DLL", ZV_FW_UIRESMODULE_PATH,
                                                          ZV_FW_OEMRESMODULE_PATH}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  }
  void TearDown() override {
    // Teardown runs against the order of SetUp: first the printer, then its driver, and the
    // library cache last.
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinterDriver(kDriver);
    // Other tests of this program must not find the OEM module.
    DeleteFileW((zv::spooler::DriverDirectory() + u"\\VQEM60_ENU.dll").c_str());
    DLM_Dispose();
  }
  static void Bind(CPrinterData& pd) {
    // The ASSERT ends only this helper, so a test carries on with an unbound object after a
    // failure here.
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  static void Put(CPrinterData& pd, const std::string& name, const ModuleRecord& record) {
    ASSERT_TRUE(pd.SetModuleRegistryEntry(name.c_str(), &record)) << name;
  }
  // A model whose header lists the PDLs; bDefaultWins sets the flag that
  // makes the model's default PDL win.
  static void UseModel(CPrinterData& pd, const std::vector<WORD>& pdls, bool bDefaultWins = false,
                       WORD wDefault = 0, DWORD dwWord190 = 0, DWORD dwWord210 = 0) {
    mdtest::ModelImage image;
    // The PDL list lies behind the fixed part of the header, so the record grows by two bytes for
    // each entry.
    const size_t at = image.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE + 2 * static_cast<DWORD>(pdls.size()));
    image.Put<WORD>(at + 174, static_cast<WORD>(pdls.size()));
    // For the list {0, 3} the count at 174 is 2, and the ids stand at 438 and 440.
    for (size_t i = 0; i < pdls.size(); ++i) image.Put<WORD>(at + 438 + 2 * i, pdls[i]);
    // Bit 21 only says that the default wins; which PDL that is stands in the word at 256.
    image.Put<DWORD>(at + 206, bDefaultWins ? (1u << 21) : 0);
    image.Put<WORD>(at + 256, wDefault);
    image.Put<DWORD>(at + 190, dwWord190);
    image.Put<DWORD>(at + 210, dwWord210);
    ASSERT_TRUE(pd.SetModelDataForTest(image.Bytes().data(), image.Size()));
  }
};

}  // namespace

// ---- Installed modules ------------------------------------------------------------------

TEST_F(PrinterModulesTest, InstalledMeansRecordedAndPresentWhateverTheLetterCase) {
  // Being installed takes two things, a module record and a file in the driver folder. The records
  // below cover both, only one of them, and an inactive record; VQTO84RE.DLL is the file that has
  // no record.
  CPrinterData pd;
  Bind(pd);
  Put(pd, "FeatureSet1", Record("VQTM60_%s.dll", kModuleFlagActive));  // resolved to VQTM84RE.DLL
  Put(pd, "FeatureSet2", Record("VQXX84RE.DLL", kModuleFlagActive));   // recorded, no file
  Put(pd, "PDL1", Record("VQTN84RE.DLL", 0));                          // inactive still counts
  struct Case {
    const char* name;
    bool installed;
  };
  const Case cases[] = {
      {"VQTM84RE.DLL", true}, {"vqtm84re.dll", true}, {"VqTn84Re.DlL", true},
      {"VQXX84RE.DLL", false},  // no file in the driver folder
      {"VQTO84RE.DLL", false},  // a file without a record
      {"VQTM84RE.DLLX", false},
  };
  for (const Case& c : cases) {
    // The narrow and the wide form must agree on each name, so both run over the same table.
    EXPECT_EQ(pd.IsModuleInstalled(c.name), c.installed) << c.name;
    const std::u16string wide = zv::Utf8ToUtf16(c.name);
    EXPECT_EQ(pd.IsModuleInstalledW(wide.c_str()), c.installed) << c.name;
  }
  EXPECT_FALSE(pd.IsModuleInstalled(nullptr));
  EXPECT_FALSE(pd.IsModuleInstalledW(nullptr));
}

TEST_F(PrinterModulesTest, FileExistsInFolderJoinsWithOneBackslash) {
  // The object is not bound to a printer: this check needs only the two paths.
  CPrinterData pd;
  const std::u16string dir = zv::spooler::DriverDirectory();  // no trailing backslash
  const std::u16string withSlash = dir + u"\\";
  // With a null folder the file argument is taken as a full path.
  const std::u16string full = withSlash + u"VQTM84RE.DLL";
  struct Case {
    const char16_t* file;
    const char16_t* folder;
    bool exists;
  };
  const Case cases[] = {
      {u"VQTM84RE.DLL", dir.c_str(), true},
      {u"vqtm84re.dll", withSlash.c_str(), true},
      {full.c_str(), nullptr, true},
      {u"NOTHERE.DLL", dir.c_str(), false},
      {nullptr, dir.c_str(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pd.FileExistsInFolder(c.file, c.folder), c.exists) << (c.file ? zv::Utf16ToUtf8(c.file) : "null");
}

// ---- The PDL of the printer ---------------------------------------------------------------

TEST_F(PrinterModulesTest, FindPdlModuleNumberTakesTheFirstActiveRecordBeforeAGap) {
  CPrinterData pd;
  Bind(pd);
  // An inactive record is passed over but does not end the search, as a missing number does.
  Put(pd, "PDL1", Record("VQTN84RE.DLL", 3));                      // inactive
  Put(pd, "PDL2", Record("VQTN84RE.DLL", kModuleFlagActive | 3));
  Put(pd, "PDL3", Record("VQTN84RE.DLL", kModuleFlagActive | 0));
  Put(pd, "PDL5", Record("VQTN84RE.DLL", kModuleFlagActive | 1));  // behind the gap
  // The result is the number in the record's name, not the PDL index: index 3 is found in PDL2.
  EXPECT_EQ(pd.FindPdlModuleNumber(3), 2u);
  EXPECT_EQ(pd.FindPdlModuleNumber(0), 3u);
  // PDL5 has index 1, but the search stops at the missing PDL4. The 0 means that nothing was
  // found, which is clear because numbering starts at 1.
  EXPECT_EQ(pd.FindPdlModuleNumber(1), 0u);
  // The low byte of 0x103 is 3, which PDL2 would match. The argument is compared whole, so nothing
  // is found.
  EXPECT_EQ(pd.FindPdlModuleNumber(0x103), 0u);  // only the low byte of the flags is the index
}

TEST_F(PrinterModulesTest, DefaultPdlFollowsTheModelsPreference) {
  struct Case {
    const char* what;
    std::vector<WORD> modelPdls;
    bool defaultWins;
    WORD modelDefault;
    std::vector<DWORD> records;  // flags of PDL1, PDL2, ...
    DWORD pdl;
    // The number is written only when an active record matches a PDL the model lists. Otherwise
    // the caller's byte keeps its value.
    BYTE number;  // 0xEE: not written
  };
  const DWORD A = kModuleFlagActive;
  // In the first case the model lists 0 before 3, so PDL2 with index 0 beats PDL1 with index 3.
  // With the default flag set to 3, PDL1 wins. If no active record is listed by the model, the
  // first active one gives the PDL (2 in the fourth case), and with no active record at all the
  // result is 11.
  const Case cases[] = {
      {"the model's order, not the records'", {0, 3}, false, 0, {A | 3, A | 0}, 0, 2},
      {"the model's default wins", {0, 3}, true, 3, {A | 3, A | 0}, 3, 1},
      {"only inactive records", {0, 3}, false, 0, {3, 0}, 11, 0xEE},
      {"active records the model does not list", {7}, false, 0, {A | 2, A | 1}, 2, 0xEE},
      {"no records", {0, 3}, false, 0, {}, 11, 0xEE},
      {"an inactive first record", {1}, false, 0, {0, A | 1}, 1, 2},
  };
  for (const Case& c : cases) {
    CPrinterData pd;
    Bind(pd);
    UseModel(pd, c.modelPdls, c.defaultWins, c.modelDefault);
    for (size_t i = 0; i < c.records.size(); ++i)
      Put(pd, Name("PDL", static_cast<int>(i + 1)), Record("VQTN84RE.DLL", c.records[i]));
    // The marker is a value no case expects as a record number, so an untouched byte can be told
    // from a written one.
    BYTE number = 0xEE;
    EXPECT_EQ(pd.GetDefaultPDL(&number), c.pdl) << c.what;
    EXPECT_EQ(number, c.number) << c.what;
    // The number is optional: a null pointer gives the same PDL.
    EXPECT_EQ(pd.GetDefaultPDL(nullptr), c.pdl) << c.what;
    // The records belong to the printer and would be seen by the next case's object. Deleting from
    // the highest number down opens no gap below the numbers still to be deleted.
    for (size_t n = c.records.size(); n > 0; --n)
      pd.GetModuleMgr()->DeleteModuleRegistryEntry(kModuleStemPdl, static_cast<DWORD>(n));
  }
}

TEST_F(PrinterModulesTest, DefaultPdlWithoutAModelIsXps) {
  CPrinterData pd;
  Bind(pd);  // the driver's model file does not exist
  // An active record does not help here. With a model that does not list it, the same record would
  // give 3; without a model the answer is 11 and the number is left alone.
  Put(pd, "PDL1", Record("VQTN84RE.DLL", kModuleFlagActive | 3));
  BYTE number = 0xEE;
  EXPECT_EQ(pd.GetDefaultPDL(&number), 11u);
  EXPECT_EQ(number, 0xEE);
}

// ---- The control-set collection of one module --------------------------------------------------

namespace {

// Tells FakeGetClass and the plug-in it makes how to behave. The defaults describe a module that
// has its own collection and no plug-in.
struct GetClassScript {
  bool plugIn = false;
  DWORD sdkVersion = kPlugInSdkVersion;
  bool privateData = false;
  bool knowsClass = true;
  bool throws = false;
};
// A module's class function is a plain function pointer with no context argument, so its script
// and the counters have to be globals. The test resets them for each case.
GetClassScript g_script;
int g_plugInsReleased = 0;
int g_collectionsMade = 0;

// Stands in for a module's plug-in descriptor. The receiver must give it back through the routine
// from GetFreeRoutine, because that is where the release is counted.
class CFakePlugIn : public CApiPlugInModule_110 {
 public:
  CFakePlugIn() = default;
  ~CFakePlugIn() override = default;
  DWORD GetSDKVersion() override { return g_script.sdkVersion; }
  PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return &Free; }
  INT GetString(DWORD, LPVOID) override { return 0; }
  HBITMAP GetBitmap() override { return nullptr; }
  void ShowSettings(PlugInSettingsBlock*, DWORD_PTR, DWORD_PTR) override {}
  bool GetPrivateDataId(PlugInPrivateDataId* pId) override {
    // A false return leaves pId unwritten and is what marks a plug-in without private data.
    if (!g_script.privateData) return false;
    *pId = {7, 32};
    return true;
  }
  HBITMAP GetPicture() override { return nullptr; }

 private:
  static void Free(CApiPlugInModule_110* p) {
    // Only releases through this routine are counted, so a plain delete by the receiver would show
    // up as a missing release.
    ++g_plugInsReleased;
    delete static_cast<CFakePlugIn*>(p);
  }
};

// The methods are fixed answers. What the test uses is the count of objects made and the type,
// which tells this collection from the wrapper.
class CFakeCollection : public CApiCtrlSetCollection {
 public:
  CFakeCollection() { ++g_collectionsMade; }
  void SetModuleIndex(INT) override {}
  INT GetModuleIndex() override { return 0; }
  INT GetCount(DWORD) override { return 0; }
  void SetUIManager(CApiUIManager*) override {}
  CApiControlSet* GetControlSet(INT, DWORD) override { return nullptr; }
  CApiUIManager* GetUIManager() override { return nullptr; }
  bool SetPrinterData(CApiPrinterData*) override { return true; }
  CApiPrinterData* GetPrinterData() override { return nullptr; }
  bool CheckPrivateData(CApiPrinterData*) override { return true; }
  void VerifyPrivateData(DWORD) override {}
  bool OnUIManagerReady(CApiPrinterData*) override { return true; }
  void DevModeChanged(CApiPrinterData*) override {}
  void PrivateDataChanged(DWORD) override {}
  void InvalidateDevMode() override {}
  void OnSheetDestroy() override {}
  void NotifyControlSets(DWORD) override {}
  bool ConvertPrivateData(CApiPrinterData*, DEVMODEW*, DEVMODEW*) override { return true; }
  void AfterDevModeChanged() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }
};

void* FakeGetClass(LPCSTR pszClassName, DWORD dwVersion) {
  // The version is checked before the script, so a caller asking for another interface version
  // gets null even where the script says to throw.
  if (dwVersion != kModuleInterfaceVersion) return nullptr;
  if (g_script.throws) throw std::runtime_error("module failure");
  // A void pointer carries no type, so the object is converted to its interface before it is
  // returned. The receiver can then cast back to that same interface and get the right address.
  if (std::strcmp(pszClassName, kPlugInModuleClass) == 0)
    return g_script.plugIn ? static_cast<CApiPlugInModule_110*>(new CFakePlugIn) : nullptr;
  if (g_script.knowsClass && std::strcmp(pszClassName, "CFakeControlSets") == 0)
    return static_cast<CApiCtrlSetCollection*>(new CFakeCollection);
  return nullptr;
}

}  // namespace

// LoadControlSet can return the module's own collection, a wrapper around its plug-in, or null. A
// plug-in that is not wrapped must be released during the call.
TEST(PrinterLoadControlSetTest, PlugInsAreWrappedOrReleased) {
  enum class Result { kNone, kOwnCollection, kWrapper };
  struct Case {
    const char* what;
    GetClassScript script;
    Result result;
    int releasedAtOnce;
  };
  // Level 124 is still usable and 125 is not. A plug-in that is too new ends in null, while one
  // without private data is released and the module's own collection is used instead.
  const Case cases[] = {
      {"a module's own collection", {}, Result::kOwnCollection, 0},
      {"a class the module does not know", {.knowsClass = false}, Result::kNone, 0},
      {"a plug-in with private data", {.plugIn = true, .privateData = true}, Result::kWrapper, 0},
      {"a plug-in of the highest usable level", {.plugIn = true, .sdkVersion = 124, .privateData = true},
       Result::kWrapper, 0},
      {"a plug-in of a newer level", {.plugIn = true, .sdkVersion = 125, .privateData = true}, Result::kNone, 1},
      {"a plug-in without private data", {.plugIn = true}, Result::kOwnCollection, 1},
      {"a module that throws", {.throws = true}, Result::kNone, 0},
  };
  for (const Case& c : cases) {
    g_script = c.script;
    g_plugInsReleased = 0;
    g_collectionsMade = 0;
    CPrinterData pd;
    CApiCtrlSetCollection* p = nullptr;
    // The exception thrown by the module must stay inside the call and turn into a null result.
    EXPECT_NO_THROW(p = pd.LoadControlSet(&FakeGetClass, "CFakeControlSets")) << c.what;
    // Counted before the delete below, so this covers only releases made during the call.
    EXPECT_EQ(g_plugInsReleased, c.releasedAtOnce) << c.what;
    switch (c.result) {
      case Result::kNone:
        EXPECT_EQ(p, nullptr) << c.what;
        break;
      case Result::kOwnCollection:
        // The cast gives null both for a null result and for a wrapper, so this one check rules
        // out both.
        EXPECT_NE(dynamic_cast<CFakeCollection*>(p), nullptr) << c.what;
        break;
      case Result::kWrapper:
        ASSERT_NE(p, nullptr) << c.what;
        // When a plug-in is wrapped, the module is not asked for a collection of its own.
        EXPECT_EQ(g_collectionsMade, 0) << c.what;
        break;
    }
    // The collection belongs to the caller. Deleting null does nothing, so the cases without a
    // result need no branch.
    delete p;
    // The wrapper gives the descriptor back when it goes.
    if (c.result == Result::kWrapper) {
      EXPECT_EQ(g_plugInsReleased, 1) << c.what;
    }
  }
  CPrinterData pd;
  EXPECT_EQ(pd.LoadControlSet(nullptr, "CFakeControlSets"), nullptr);
}

// ---- Block 1001 back into the setup record -------------------------------------------------------

namespace {

// Both stamps put the largest unit in the highest bits, so a greater number is a later time.
// Seconds start at bit 8, which is why one second is 1 << 8.
constexpr DWORD kDate = (2024u << 16) | (5u << 8) | 17u;
constexpr DWORD kTime = (10u << 24) | (30u << 16) | (15u << 8);
constexpr DWORD kOneSecond = 1u << 8;

// The defaults make a block that is taken: a listed PDL, the full size and a save time one second
// after the record's. A case changes just what it is about, naming its fields in the order
// declared here, as designated initializers require.
struct PdlBlockSpec {
  BYTE moduleNo = 2;
  BYTE pdl = 3;
  WORD id = kBlockIdPdlSetting;
  DWORD size = kPdlSettingBlockSize;
  DWORD date = kDate;
  DWORD time = kTime + kOneSecond;
  WORD word104 = 0x0004;
  DWORD word72 = 0;
};

std::vector<BYTE> PdlBlock(const PdlBlockSpec& s) {
  // The buffer has the full size whatever s.size says, so a case with size 716 changes only the
  // size stated in the header.
  std::vector<BYTE> bytes(kPdlSettingBlockSize, 0);
  PdlSettingBlock block{};
  block.header = {kPrivateBlockSignature, s.id, 0, kPrivateBlockVersion, 0, s.size};
  // The fill bytes 0x48 and 0x44 mark two ranges, so the test can find them again at offsets of
  // the setup record.
  std::memset(block.abSetup48, 0x48, sizeof(block.abSetup48));
  // The first two bytes of this range are the module number and the PDL id, which arrive in the
  // record as bPdlModuleNo and bPdlId.
  block.abSetup192[0] = s.moduleNo;
  block.abSetup192[1] = s.pdl;
  std::memcpy(block.abSetup8, &s.word72, sizeof(s.word72));
  block.wSetup232 = s.word104;
  std::memset(block.abSetup4456, 0x44, sizeof(block.abSetup4456));
  block.dwSaveDate = s.date;
  block.dwSaveTime = s.time;
  std::memcpy(bytes.data(), &block, sizeof(block));
  return bytes;
}

}  // namespace

TEST(PrinterOverwriteSetupPdlTest, ALaterValidBlockGivesItsPdlChoice) {
  struct Case {
    const char* what;
    PdlBlockSpec block;
    const char* process;
    bool taken;
    WORD recordWord232;  // after the call
  };
  // The date decides before the time: a block from a day earlier is refused although its time is
  // five seconds later. Where the last column is 0, the call itself cleared the bit, since record
  // and block both hold 0x0004. That happens for PDL 3 in an ordinary program, but not for PDL 1
  // or for a process in the printer folders.
  const Case cases[] = {
      {"a block saved a second later", {}, "C:\\Apps\\writer.exe", true, 0x0000},
      {"the same save stamp", {.time = kTime}, "C:\\Apps\\writer.exe", false, 0x0004},
      {"an earlier date", {.date = kDate - 1, .time = kTime + 5 * kOneSecond}, "C:\\Apps\\writer.exe", false,
       0x0004},
      {"no module number", {.moduleNo = 0}, "C:\\Apps\\writer.exe", false, 0x0004},
      {"a PDL id the record does not take", {.pdl = 5}, "C:\\Apps\\writer.exe", false, 0x0004},
      {"another block id", {.id = 1002}, "C:\\Apps\\writer.exe", false, 0x0004},
      {"an older, smaller block", {.size = 716}, "C:\\Apps\\writer.exe", false, 0x0004},
      {"TPDL from the printer folders keeps the bit", {}, "C:\\Windows\\System32\\printui.exe", true, 0x0004},
      {"a PDL other than TPDL keeps the bit", {.pdl = 1}, "C:\\Apps\\writer.exe", true, 0x0004},
  };
  for (const Case& c : cases) {
    // The process path is part of the decision, so it is set for one case and goes back when the
    // case ends.
    ScopedSetting host(zv::loader::kHostImageSetting, c.process);
    mdtest::CTestPrinterData pd;
    pd.UseSetup();
    pd.setup.bPdlId = 0;
    pd.setup.wTpdlOptions = 0x0004;
    // The record starts with all ones and the block's word is zero, so cleared bits show what was
    // copied. The expected 0xF823FFFF has zeros at bits 18 to 20 and 22 to 26; bit 21 and the
    // others keep the record's value.
    pd.setup.dwOptionFlags = 0xFFFFFFFFu;
    pd.setup.dwSaveDate = kDate;
    pd.setup.dwSaveTime = kTime;
    const std::vector<BYTE> block = PdlBlock(c.block);
    EXPECT_EQ(pd.OverwritePrinterSetupPDL(reinterpret_cast<const PrivateBlockHeader*>(block.data())), c.taken)
        << c.what;
    EXPECT_EQ(pd.setup.wTpdlOptions, c.recordWord232) << c.what;
    if (c.taken) {
      EXPECT_EQ(pd.setup.bPdlModuleNo, c.block.moduleNo) << c.what;
      EXPECT_EQ(pd.setup.bPdlId, c.block.pdl) << c.what;
      // The record takes over the block's stamp as well. The same block offered again would then
      // be no later than the record and would be refused.
      EXPECT_EQ(pd.setup.dwSaveTime, c.block.time) << c.what;
      // The raw offsets 48 and 4983 check that the two marked ranges landed at their places in the
      // record.
      EXPECT_EQ(reinterpret_cast<const BYTE*>(&pd.setup)[48], 0x48) << c.what;
      EXPECT_EQ(reinterpret_cast<const BYTE*>(&pd.setup)[4983], 0x44) << c.what;
      // Only the listed option bits come from the block.
      EXPECT_EQ(pd.setup.dwOptionFlags, 0xF823FFFFu) << c.what;
    } else {
      // A refused block must leave the record as it was, not partly filled.
      EXPECT_EQ(pd.setup.bPdlId, 0) << c.what;
      EXPECT_EQ(pd.setup.dwOptionFlags, 0xFFFFFFFFu) << c.what;
    }
  }
}

TEST(PrinterOverwriteSetupPdlTest, WithoutABlockTheCurrentDevModesIsTaken) {
  mdtest::CTestPrinterData pd;
  pd.UseSetup();
  pd.setup.dwSaveDate = kDate;
  pd.setup.dwSaveTime = kTime;
  EXPECT_FALSE(pd.OverwritePrinterSetupPDL(nullptr));  // no DEVMODE

  std::vector<BYTE> devmode = mdtest::MakeDevMode();
  const std::vector<BYTE> block = PdlBlock({.pdl = 7});
  // The block goes directly behind the main block in the private area, where the next header of
  // the chain is expected. The bytes are complete before UseDevMode hands them over.
  std::memcpy(devmode.data() + kDevModeWPublicSize + kMainBlockSize, block.data(), block.size());
  pd.UseDevMode(devmode);
  EXPECT_TRUE(pd.OverwritePrinterSetupPDL(nullptr));
  // PDL id 7 is accepted, unlike the 5 refused in the test above.
  EXPECT_EQ(pd.setup.bPdlId, 7);
}

// ---- The sweep of orphan blocks --------------------------------------------------------------------

namespace {

// The sub id counts as part of the identity: {60001, 7} and {60001, 9} are different blocks. The
// comparison lets whole chains be compared at once.
struct BlockId {
  WORD id;
  WORD sub;
  bool operator==(const BlockId&) const = default;
};

std::vector<BYTE> DevModeWith(const std::vector<BlockId>& blocks) {
  std::vector<BYTE> bytes(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  DWORD offset = kDevModeWPublicSize;
  for (const BlockId& b : blocks) {
    // Ids without a fixed size get 48 bytes. Blocks lie end to end, so the size in one header
    // gives the place of the next.
    DWORD size = GetFixedPrivateBlockSize(b.id);
    if (size == 0) size = 48;
    const PrivateBlockHeader header{kPrivateBlockSignature, b.id, b.sub, kPrivateBlockVersion, 0, size};
    std::memcpy(bytes.data() + offset, &header, sizeof(header));
    offset += size;
  }
  return bytes;
}

// Reads the chain back from the object's current DEVMODE, and an object without one gives an empty
// list. It also checks that nothing is left behind the last block.
std::vector<BlockId> BlocksOf(CPrinterData& pd) {
  std::vector<BlockId> ids;
  DEVMODEW* pDevMode = pd.GetDevModeW();
  if (!pDevMode) return ids;
  const BYTE* pArea = GetPrivateArea(pDevMode);
  DWORD offset = 0;
  // A header is read only when it fits whole into the private area, and the first unsound one ends
  // the chain.
  while (offset + kPrivateBlockHeaderSize <= pDevMode->dmDriverExtra) {
    PrivateBlockHeader h;
    // Copied out because a block can start at an offset that does not suit the struct's alignment.
    std::memcpy(&h, pArea + offset, sizeof(h));
    if (!IsPrivateBlockHeaderSound(&h)) break;
    ids.push_back({h.wMainID, h.wSubID});
    offset += h.dwSize;
  }
  // The freed tail is zero.
  for (DWORD i = offset; i < pDevMode->dmDriverExtra; ++i)
    if (pArea[i] != 0) {
      // One failure is enough; without the break, each leftover byte would report its own.
      ADD_FAILURE() << "non-zero byte behind the chain at " << i;
      break;
    }
  return ids;
}

}  // namespace

TEST_F(PrinterModulesTest, OrphanSweepKeepsTheBlocksOfInstalledModules) {
  const std::vector<BlockId> chain = {{1, 0},     {20000, 0}, {1001, 0}, {40000, 0},
                                      {60001, 7}, {60004, 0}, {60001, 9}};
  struct Case {
    const char* what;
    std::vector<ModuleRecord> records;
    std::vector<BlockId> left;
  };
  const DWORD A = kModuleFlagActive;
  std::vector<ModuleRecord> many;
  // The forty records claim ids 100 to 139, and the last is then changed to 40000. That block is
  // claimed by the last record alone, so a sweep that looked at fewer records would drop it.
  for (WORD i = 0; i < 40; ++i) many.push_back(Record("VQTM84RE.DLL", A, static_cast<WORD>(100 + i)));
  many.back().wPrivateDataId = 40000;  // the fortieth module's block
  // Blocks 1001 and 60004 stay although no record claims them. In the first case 20000 and {60001,
  // 7} go, the latter because only sub id 9 is recorded, while the inactive record still keeps
  // 40000. With no records at all the sweep leaves the chain whole instead of emptying it.
  const Case cases[] = {
      {"blocks whose module is gone go",
       {Record("VQTM84RE.DLL", A, 1), Record("VQTO84RE.DLL", 0, 40000), Record("VQTN84RE.DLL", A, 60001, 9)},
       {{1, 0}, {1001, 0}, {40000, 0}, {60004, 0}, {60001, 9}}},
      {"no records: nothing is removed", {}, chain},
      {"every record counts, however many", many, {{1001, 0}, {40000, 0}, {60004, 0}}},
  };
  for (const Case& c : cases) {
    CPrinterData pd;
    Bind(pd);
    for (size_t i = 0; i < c.records.size(); ++i)
      Put(pd, Name("FeatureSet", static_cast<int>(i + 1)), c.records[i]);
    const std::vector<BYTE> devmode = DevModeWith(chain);
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size()));
    pd.SetVerifyingForTest(true);
    // The sweep reports success even when it removes nothing; whether the DEVMODE changed is told
    // by IsDevModeModified.
    EXPECT_TRUE(pd.RemoveOrphanPrivateBlocks()) << c.what;
    pd.SetVerifyingForTest(false);
    EXPECT_EQ(BlocksOf(pd), c.left) << c.what;
    // The modified mark follows the chain: it is set when a block went and stays clear when the
    // chain is whole.
    EXPECT_EQ(pd.IsDevModeModified(), c.left != chain) << c.what;
    for (size_t n = c.records.size(); n > 0; --n)
      pd.GetModuleMgr()->DeleteModuleRegistryEntry(kModuleStemFeatureSet, static_cast<DWORD>(n));
  }
}

TEST_F(PrinterModulesTest, OrphanSweepBringsAnOlderDevModeToTheCurrentSize) {
  CPrinterData pd;
  Bind(pd);
  Put(pd, "FeatureSet1", Record("VQTM84RE.DLL", kModuleFlagActive, 1));
  std::vector<BYTE> devmode = DevModeWith({{1, 0}, {20000, 0}});
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmDriverExtra = 9216;
  // The buffer is cut to the stated extra size, so the size handed over and dmDriverExtra agree.
  // pDevMode is not used after this, as a resize may move the bytes.
  devmode.resize(kDevModeWPublicSize + 9216);
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size()));
  pd.SetVerifyingForTest(true);
  EXPECT_TRUE(pd.RemoveOrphanPrivateBlocks());
  EXPECT_EQ(pd.GetDevModeSizeW(), kDevModeWSize);
  // BlocksOf checks up to the new dmDriverExtra, so this also shows that the space gained is zero.
  EXPECT_EQ(BlocksOf(pd), (std::vector<BlockId>{{1, 0}}));
}

// ---- OEM string tables ------------------------------------------------------------------------------

TEST_F(PrinterModulesTest, OemStringsComeFirstWhenTheModelAsksForThem) {
  // The two bits sit in different header words: the OEM bit in the one at 190, the LeanPrint bit
  // in the one at 210.
  constexpr DWORD kOemBit = 1u << 27;
  constexpr DWORD kLeanPrintBit = 1u << 15;
  struct Case {
    const char* what;
    const char* user;
    DWORD word190;
    DWORD word210;
    bool oemModule;
    UINT id;
    const char16_t* text;
  };
  // An OEM text in English comes before a main text in the user's own language: with 0x040c the
  // answer is "OEM Hello" when the model asks for OEM strings and "Bonjour é" when it does not.
  // Number 1003 falls through to the main table. The case without the module stands last because
  // it deletes the file, which only SetUp brings back.
  const Case cases[] = {
      {"the model asks for OEM strings", "0x0409", kOemBit, 0, true, 1001, u"OEM Hello"},
      {"no OEM section of the UI language: English", "0x040c", kOemBit, 0, true, 1001, u"OEM Hello"},
      {"a number only the main table has", "0x0409", kOemBit, 0, true, 1003, u"Version 60999 of 1001"},
      {"LeanPrint models read 21 as 50", "0x0409", kOemBit, kLeanPrintBit, true, 21, u"OEM LeanPrint"},
      {"the model does not ask", "0x040c", 0, 0, true, 1001, u"Bonjour é"},
      {"no OEM module installed", "0x0409", kOemBit, 0, false, 1001, u"Hello"},
  };
  for (const Case& c : cases) {
    // A fresh load for each case: the cache keeps a library by its name.
    DLM_UnloadAllDlls();
    // The unload has to come first, since Windows does not delete a library that is still loaded.
    if (!c.oemModule) DeleteFileW((zv::spooler::DriverDirectory() + u"\\VQEM60_ENU.dll").c_str());
    ScopedSetting user("UserLanguage", c.user);
    CPrinterData pd;
    Bind(pd);
    // The PDL list is empty because only the two flag words of the header matter here.
    UseModel(pd, {}, false, 0, c.word190, c.word210);
    WCHAR buffer[128] = {};
    pd.GetString(c.id, buffer, 128, nullptr, 0);
    EXPECT_EQ(std::u16string(buffer), c.text) << c.what;
  }
}
