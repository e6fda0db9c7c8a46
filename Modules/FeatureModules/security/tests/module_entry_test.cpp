// The exports of VQSP84RE.DLL, loaded from the driver folder as the driver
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

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};
constexpr DWORD kOwnKind = 1238;

class SecurityModuleEntryTest : public zvtest::ModuleLibraryTest {
 protected:
  SecurityModuleEntryTest() : ModuleLibraryTest(kSetup) {}

  // The four definition values, each holding a few bytes.
  void FillDefinitionValues() {
    const BYTE bytes[4] = {1, 2, 3, 4};
    for (const char* name : kValues) ASSERT_TRUE(mgr_->SetPrinterRegData(name, REG_BINARY, bytes, sizeof(bytes)));
  }
  // The size each of the four values has now (-1: missing).
  std::vector<long> DefinitionValueSizes() {
    std::vector<long> sizes;
    for (const char* name : kValues) {
      BYTE buffer[16] = {};
      DWORD cb = sizeof(buffer);
      sizes.push_back(mgr_->GetPrinterRegData(name, buffer, &cb) ? static_cast<long>(cb) : -1);
    }
    return sizes;
  }

  static constexpr const char* kValues[] = {"JtSecurityPkgSWMData", "JtSecurityPkgSWMCount",
                                            "JtSecurityPkgIDTData", "JtSecurityPkgIDTCount"};
};

TEST_F(SecurityModuleEntryTest, GetClassNamesAliasesAndVersion) {
  struct Case {
    const char* name;
    DWORD version;
    bool object;
    const char16_t* box;
    bool descriptor;  // the object is the plug-in descriptor
  };
  const Case cases[] = {
      {"CApiPlugInModule", 14, true, nullptr, true},
      {"capiplugInmodule", 14, true, nullptr, true},
      {"CPlugInModuleV3(SecurityPkg)", 14, true, nullptr, true},
      {"CPLUGINMODULEV3(SECURITYPKG)", 14, true, nullptr, true},
      {"CPlugInModuleV3", 14, false, nullptr, false},
      {"CApiPlugInModule", 13, false, u"Driver Version:\t0.13\nModule Version:\t0.14", false},
      {"CSecurityPkg", 13, false, u"Driver Version:\t0.13\nModule Version:\t0.14", false},
      {"CWatermark", 14, false, nullptr, false},
      {nullptr, 14, false, nullptr, false},
  };
  EXPECT_NE(GetProcAddress(module_, "DllMain"), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + std::to_string(c.version));
    zv::msgbox::Clear();
    void* pObject = getClass_(c.name, c.version);
    EXPECT_EQ(pObject != nullptr, c.object);
    if (pObject && c.descriptor) {
      auto* pModule = static_cast<CApiPlugInModule_110*>(pObject);
      char name[64] = {};
      EXPECT_EQ(pModule->GetString(kPlugInStringName, name), 12);
      EXPECT_STREQ(name, "SecurityPkg");
      PFN_PLUGIN_FREE_MODULE pfnFree = pModule->GetFreeRoutine();
      ASSERT_NE(pfnFree, nullptr);
      pfnFree(pModule);
    }
    zvtest::ExpectVersionBox(c.box);
  }
}

TEST_F(SecurityModuleEntryTest, InstallWritesTheRecordFromFeatureSet2On) {
  ExpectInstallNumbers(
      {
          {"after the interface library's record", {1}, 2},
          {"after two records", {1, 1231}, 3},
          {"over the module's own record at 3", {1, 1231, kOwnKind}, 3},
          {"a record of the kind at 1 is not reused", {kOwnKind, 1231}, 3},
          {"between others", {1, kOwnKind, 1231, 1237}, 2},
      },
      kOwnKind, [this](const ModuleRecord& record) {
        EXPECT_EQ(record.dwSize, kModuleRecordSize);
        EXPECT_STREQ(record.szModuleFile, "VQSP84RE.DLL");
        EXPECT_STREQ(record.szFilePattern, "VQSP84RE.DLL");
        EXPECT_STREQ(record.szFeatureSetClass, "CSecurityPkg");
        EXPECT_STREQ(record.szControlSetClass, "CCtrlSetColnSecurityPkg");
        EXPECT_EQ(record.dwFlags, 0x100u) << "active, not a standard module";
        EXPECT_EQ(record.dwReserved1, 0u);
        EXPECT_EQ(record.ullFileVersion, mgr_->GetFileVersion(ModulePath().c_str()));
        EXPECT_NE(record.ullFileVersion, 0u);
        EXPECT_EQ(record.wPrivateDataId, 60003);
        EXPECT_EQ(record.wPrivateDataSubId, 0);
        EXPECT_EQ(record.dwReserved2, 0u);
      });
}

TEST_F(SecurityModuleEntryTest, InstallThroughCommand601AndItsRefusals) {
  // Without any record the search from 2 finds 2 free: "FeatureSet1" stays
  // the interface library's.
  ClearRecords();
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  ModuleRecord record{};
  EXPECT_FALSE(Record(1, &record));
  ASSERT_TRUE(Record(2, &record));
  EXPECT_EQ(record.dwKind, kOwnKind);

  // An older manager (no signature) gets the pattern itself.
  mgr_->m_dwSignature = 0;
  ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);
  ASSERT_TRUE(Stored(2, &record));
  EXPECT_STREQ(record.szModuleFile, "VQSP60_%s.dll");
  EXPECT_STREQ(record.szFilePattern, "VQSP60_%s.dll");
  mgr_->m_dwSignature = kModuleMgrSignature;

  ClearRecords();
  SetPlugInsOn(false);
  EXPECT_EQ(install_(&*mgr_, 0), 1u);
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), 1u);
  EXPECT_FALSE(Record(2, &record));
}

TEST_F(SecurityModuleEntryTest, RemoveDeletesTheRecordAndEmptiesTheDefinitionLists) {
  struct Case {
    const char* name;
    std::vector<DWORD> kinds;
    DWORD status;
    std::vector<DWORD> kindsAfter;
  };
  const Case cases[] = {
      {"no record of the kind", {1, 1231}, kModuleStatusNoRecord, {1, 1231}},
      {"the later records move down", {1, kOwnKind, 1231, 1237}, kModuleStatusOk, {1, 1231, 1237}},
      {"a record of the kind at 1 is the one removed", {kOwnKind, 1231, kOwnKind}, kModuleStatusOk,
       {1231, kOwnKind}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    for (size_t i = 0; i < c.kinds.size(); ++i) Write(static_cast<DWORD>(i + 1), zvtest::OtherRecord(c.kinds[i]));
    FillDefinitionValues();
    EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), c.status);
    for (size_t i = 0; i < c.kindsAfter.size(); ++i) {
      ModuleRecord record{};
      ASSERT_TRUE(Record(static_cast<DWORD>(i + 1), &record));
      EXPECT_EQ(record.dwKind, c.kindsAfter[i]) << i + 1;
    }
    ModuleRecord record{};
    EXPECT_FALSE(Record(static_cast<DWORD>(c.kindsAfter.size() + 1), &record));
    const long cbAfter = c.status == kModuleStatusOk ? 0 : 4;
    EXPECT_EQ(DefinitionValueSizes(), std::vector<long>(4, cbAfter));
  }
}

TEST_F(SecurityModuleEntryTest, QueryPrivateSizeAndOtherCommands) {
  const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
  struct Case {
    const char* name;
    std::vector<DWORD> kinds;
    DWORD flags;  // flags of the module's record, where kinds holds one
    DWORD state;
    bool recordVersion;
  };
  const Case cases[] = {
      {"not registered", {1, 1231}, 0, 903, false},
      {"registered and active", {1, kOwnKind}, 0x100, 901, true},
      {"registered, not active", {1, 1231, kOwnKind}, 0x200, 902, true},
      {"a record of the kind at 1 only is not found", {kOwnKind}, 0x100, 903, false},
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
    EXPECT_EQ(attr.bStandard, 0) << "not installed with the standard modules";
    EXPECT_EQ(attr.ullFileVersion, version);
    EXPECT_EQ(attr.dwState, c.state);
    EXPECT_EQ(attr.ullRecordVersion, c.recordVersion ? 0x0001000200030004ull : 0u);
  }
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 0xFFFFu);

  DWORD size = 7;
  EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, &size), kModuleStatusOk);
  EXPECT_EQ(size, 204u);
  EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, nullptr), kModuleStatusOk);
  for (DWORD command : {0u, 600u, 603u, 606u}) {
    EXPECT_EQ(command_(command, &*mgr_, 0, &size), kModuleStatusUnknownCommand) << command;
  }
}

}  // namespace
