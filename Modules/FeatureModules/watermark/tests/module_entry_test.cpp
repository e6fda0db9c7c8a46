// The exports of VQWM84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, with
// the record's placement among the "FeatureSet" records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/plugin_api.h"
#include "module_library_test_support.h"
#include "platform/msgbox.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Watermark Laser", u"VQWM84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};
constexpr DWORD kOwnKind = 1231;

class WatermarkModuleEntryTest : public zvtest::ModuleLibraryTest {
 protected:
  WatermarkModuleEntryTest() : ModuleLibraryTest(kSetup) {}
};

TEST_F(WatermarkModuleEntryTest, GetClassNamesAliasesAndVersion) {
  enum class Made { kNone, kCollection, kDescriptor };
  struct Case {
    const char* name;
    DWORD version;
    Made made;
    const char16_t* box;
  };
  const Case cases[] = {
      {"CControlSetWatermark", 14, Made::kCollection, nullptr},
      {"ccontrolsetwatermark", 14, Made::kCollection, nullptr},
      {"CApiCtrlSetCollection", 14, Made::kCollection, nullptr},
      {"CApiPlugInModule", 14, Made::kDescriptor, nullptr},
      {"CPlugInModuleV3(Watermark)", 14, Made::kDescriptor, nullptr},
      {"cpluginmodulev3(WATERMARK)", 14, Made::kDescriptor, nullptr},
      {"CPlugInModuleV3(SecurityPkg)", 14, Made::kNone, nullptr},
      {"CControlSetPoster", 14, Made::kNone, nullptr},
      {"CWatermark", 13, Made::kNone, u"Driver Version:\t0.13\nModule Version:\t0.14"},
      {"CControlSetWatermark", 15, Made::kNone, u"Driver Version:\t0.15\nModule Version:\t0.14"},
      {nullptr, 14, Made::kNone, nullptr},
  };
  EXPECT_NE(GetProcAddress(module_, "DllMain"), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + std::to_string(c.version));
    zv::msgbox::Clear();
    void* pObject = getClass_(c.name, c.version);
    EXPECT_EQ(pObject != nullptr, c.made != Made::kNone);
    if (pObject && c.made == Made::kCollection) {
      auto* pSet = static_cast<CApiCtrlSetCollection*>(pObject);
      EXPECT_EQ(pSet->GetCount(kSheetDevice), 0);
      EXPECT_EQ(pSet->GetCount(kSheetDocument), 1);
      delete pSet;
    }
    if (pObject && c.made == Made::kDescriptor) {
      auto* pModule = static_cast<CApiPlugInModule_110*>(pObject);
      char name[64] = {};
      EXPECT_EQ(pModule->GetString(kPlugInStringName, name), 10);
      EXPECT_STREQ(name, "Watermark");
      PFN_PLUGIN_FREE_MODULE pfnFree = pModule->GetFreeRoutine();
      ASSERT_NE(pfnFree, nullptr);
      pfnFree(pModule);
    }
    zvtest::ExpectVersionBox(c.box);
  }
}

TEST_F(WatermarkModuleEntryTest, InstallWritesTheRecordAtTheFirstFreeNumberFrom2) {
  ExpectInstallNumbers(
      {
          {"after the interface library's record", {1}, 2},
          {"records 1 to 3 of other kinds", {1, 1237, 1238}, 4},
          {"over the module's own record at 3", {1, 1237, kOwnKind}, 3},
          {"a record of the kind at 1 is not reused", {kOwnKind, 1237}, 3},
      },
      kOwnKind, [this](const ModuleRecord& record) {
        EXPECT_EQ(record.dwSize, kModuleRecordSize);
        EXPECT_STREQ(record.szModuleFile, "VQWM84RE.DLL");
        EXPECT_STREQ(record.szFilePattern, "VQWM84RE.DLL");
        EXPECT_STREQ(record.szFeatureSetClass, "CWatermark");
        EXPECT_STREQ(record.szControlSetClass, "CControlSetWatermark");
        EXPECT_EQ(record.dwFlags, 0x300u) << "active, a standard module";
        EXPECT_EQ(record.dwReserved1, 0u);
        EXPECT_EQ(record.ullFileVersion, mgr_->GetFileVersion(ModulePath().c_str()));
        EXPECT_NE(record.ullFileVersion, 0u);
        EXPECT_EQ(record.wPrivateDataId, 20000);
        EXPECT_EQ(record.wPrivateDataSubId, 0);
        EXPECT_EQ(record.dwReserved2, 0u);
      });
}

TEST_F(WatermarkModuleEntryTest, InstallTwiceKeepsOneRecordAndItsRefusals) {
  ClearRecords();
  Write(1, zvtest::OtherRecord(1));
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  ModuleRecord record{};
  ASSERT_TRUE(Record(2, &record));
  EXPECT_EQ(record.dwKind, kOwnKind);
  EXPECT_FALSE(Record(3, &record));

  // An older manager (no signature) gets the pattern itself.
  mgr_->m_dwSignature = 0;
  ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);
  ASSERT_TRUE(Stored(2, &record));
  EXPECT_STREQ(record.szModuleFile, "VQWM60_%s.dll");
  EXPECT_STREQ(record.szFilePattern, "VQWM60_%s.dll");
  mgr_->m_dwSignature = kModuleMgrSignature;

  ClearRecords();
  SetPlugInsOn(false);
  EXPECT_EQ(install_(&*mgr_, 0), 1u);
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), 1u);
  EXPECT_FALSE(Record(2, &record));
}

TEST_F(WatermarkModuleEntryTest, RemoveDeletesTheFirstRecordOfTheKind) {
  struct Case {
    const char* name;
    std::vector<DWORD> kinds;
    DWORD status;
    std::vector<DWORD> kindsAfter;
  };
  const Case cases[] = {
      {"no record of the kind", {1, 1237}, kModuleStatusNoRecord, {1, 1237}},
      {"record 2 removed, record 3 moves to 2", {1, kOwnKind, 1237}, kModuleStatusOk, {1, 1237}},
      {"a record of the kind at 1 is the one removed", {kOwnKind, 1237, kOwnKind}, kModuleStatusOk,
       {1237, kOwnKind}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    for (size_t i = 0; i < c.kinds.size(); ++i) Write(static_cast<DWORD>(i + 1), zvtest::OtherRecord(c.kinds[i]));
    EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), c.status);
    for (size_t i = 0; i < c.kindsAfter.size(); ++i) {
      ModuleRecord record{};
      ASSERT_TRUE(Record(static_cast<DWORD>(i + 1), &record));
      EXPECT_EQ(record.dwKind, c.kindsAfter[i]) << i + 1;
    }
    ModuleRecord record{};
    EXPECT_FALSE(Record(static_cast<DWORD>(c.kindsAfter.size() + 1), &record));
  }
}

TEST_F(WatermarkModuleEntryTest, QueryPrivateSizeAndOtherCommands) {
  const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
  struct Case {
    const char* name;
    std::vector<DWORD> kinds;
    DWORD flags;  // flags of the module's record, where kinds holds one
    DWORD state;
    bool recordVersion;
  };
  const Case cases[] = {
      {"not installed", {1, 1237}, 0, 903, false},
      {"installed and active", {1, kOwnKind}, 0x300, 901, true},
      {"installed, not active", {1, 1237, kOwnKind}, 0x200, 902, true},
      {"a record of the kind at 1 only is not found", {kOwnKind}, 0x300, 903, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      ModuleRecord record = zvtest::OtherRecord(c.kinds[i], 0x0001000200030004ull);
      if (c.kinds[i] == kOwnKind) record.dwFlags = c.flags;
      Write(static_cast<DWORD>(i + 1), record);
    }
    ModuleAttributes attr;
    std::memset(&attr, 0xCC, sizeof(attr));
    ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
    EXPECT_EQ(std::u16string(attr.szModulePath), ModulePath());
    EXPECT_EQ(attr.bStandard, 1);
    EXPECT_EQ(attr.ullFileVersion, version);
    EXPECT_EQ(attr.dwState, c.state);
    EXPECT_EQ(attr.ullRecordVersion, c.recordVersion ? 0x0001000200030004ull : 0u);
  }
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 0xFFFFu);

  DWORD size = 7;
  EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, &size), kModuleStatusOk);
  EXPECT_EQ(size, 836u);
  EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, nullptr), kModuleStatusOk);
  for (DWORD command : {0u, 600u, 603u, 606u}) {
    EXPECT_EQ(command_(command, &*mgr_, 0, &size), kModuleStatusUnknownCommand) << command;
  }
}

}  // namespace
