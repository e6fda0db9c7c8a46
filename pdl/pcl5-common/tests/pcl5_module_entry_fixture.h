// The checks both PCL5 modules' exports pass, loaded from the driver folder
// as the driver loads them: the class factory, InstallModule and the module
// commands, run through the printer's real module manager. Each module's
// test gives its library and the names and numbers that are its own.
#pragma once

#include <gtest/gtest.h>

#include "framework/pdl_module_api.h"
#include "module_library_test_support.h"

namespace pcl5test {

// What tells one PCL5 module from the other.
struct Pcl5ModuleIds {
  const char* featureSetClass;  // as registered, e.g. "CPdlPcl5C"
  const char* lowerClass;       // the same name in small letters
  const char* upperClass;       // and in capitals
  const char* controlSetClass;
  const char* otherClass;  // the other PCL5 module's feature set class
  const char* moduleFile;
  const char* olderPattern;  // the file pattern an older manager stores
  DWORD kind;                // the module kind's constant
  DWORD kindNumber;          // the same kind as its number in the record
  DWORD otherKind;           // the other PCL5 module's kind
  DWORD flags;               // the record's flags after an install
  DWORD offFlag;             // the bit that switches the module off
};

class Pcl5ModuleEntryTest : public zvtest::ModuleLibraryTest {
 protected:
  Pcl5ModuleEntryTest(const zvtest::ModuleLibrarySetup& setup, const Pcl5ModuleIds& ids)
      : ModuleLibraryTest(setup), ids_(ids) {}

  void ExpectGetClassByNameAndInterfaceVersion() {
    ExpectGetClass<CApiPDL>(
        {
            {ids_.featureSetClass, 14, true, nullptr},
            {ids_.lowerClass, 14, true, nullptr},
            {ids_.upperClass, 14, true, nullptr},
            {ids_.controlSetClass, 14, false, nullptr},
            {"PDLDLG", 14, false, nullptr},
            {ids_.otherClass, 14, false, nullptr},
            {"CPdlPcl5", 14, false, nullptr},
            {"", 14, false, nullptr},
            {nullptr, 14, false, nullptr},
            {ids_.featureSetClass, 13, false, u"Driver Version:\t0.13\nModule Version:\t0.14"},
        },
        [](CApiPDL* pPdl) {
          pPdl->SetPdlIndex(3);
          EXPECT_EQ(pPdl->GetPdlIndex(), 3);
          EXPECT_FALSE(pPdl->CapabilityA());
          EXPECT_FALSE(pPdl->CapabilityB());
          EXPECT_TRUE(pPdl->EnterDeviceSpaceD());
          EXPECT_FALSE(pPdl->IsColorPage());
          pPdl->SetPrintJob(nullptr);
          EXPECT_EQ(pPdl->EmitDownloadTpdlFont(1, nullptr), 0);
          EXPECT_EQ(pPdl->EmitTextOut(1, nullptr), 0);
        });
  }

  void ExpectInstallQueryAndRemove() {
    ClearRecords();
    const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
    ModuleAttributes attr{};
    ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
    EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
    EXPECT_EQ(attr.ullRecordVersion, 0u);
    EXPECT_EQ(std::u16string(attr.szModulePath), ModulePath());

    ASSERT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
    ModuleRecord record{};
    ASSERT_TRUE(Stored(1, &record));
    EXPECT_EQ(record.dwSize, 160u);
    EXPECT_STREQ(record.szModuleFile, ids_.moduleFile);
    EXPECT_STREQ(record.szFilePattern, ids_.moduleFile);
    EXPECT_STREQ(record.szFeatureSetClass, ids_.featureSetClass);
    EXPECT_STREQ(record.szControlSetClass, ids_.controlSetClass);
    EXPECT_EQ(record.dwKind, ids_.kindNumber);
    EXPECT_EQ(record.dwFlags, ids_.flags);
    EXPECT_EQ(record.ullFileVersion, version);

    ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
    EXPECT_EQ(attr.dwState, kModuleStateActive);
    record.dwFlags = kModuleFlagStandard | ids_.offFlag;  // switched off
    record.ullFileVersion = 0x0001000200030004ull;
    Write(1, record);
    ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
    EXPECT_EQ(attr.dwState, kModuleStateInactive);
    EXPECT_EQ(attr.ullRecordVersion, 0x0001000200030004ull);
    EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 0xFFFFu);

    EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusOk);
    EXPECT_FALSE(Record(1, &record));
    EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
    for (DWORD cmd : {603u, 605u, 0u})
      EXPECT_EQ(command_(cmd, &*mgr_, 0, nullptr), kModuleStatusUnknownCommand) << cmd;
  }

  void ExpectInstallReusesItsNumberOrTakesTheFirstFree() {
    const DWORD flags = ids_.flags;
    ExpectInstallNumbers(
        {
            {"no records", {}, 1},
            {"after two records of other kinds", {kModuleKindPclXl, kModuleKindTpdl}, 3},
            {"over its own record between others", {kModuleKindPclXl, ids_.kind, ids_.otherKind}, 2},
        },
        ids_.kind, [flags](const ModuleRecord& r) { EXPECT_EQ(r.dwFlags, flags); });
  }

  // Its record PDL2 of PDL1 to PDL4: removing it closes the gap, the two
  // records behind it move down.
  void ExpectRemovalRenumbersTheRecordsBehind() {
    ClearRecords();
    Write(1, zvtest::OtherRecord(kModuleKindPclXl, 1));
    Write(2, zvtest::OtherRecord(ids_.kind, 2));
    Write(3, zvtest::OtherRecord(ids_.otherKind, 3));
    Write(4, zvtest::OtherRecord(kModuleKindTpdl, 4));
    ASSERT_EQ(command_(kModuleCmdRemove, &*mgr_, 0, nullptr), kModuleStatusOk);
    ModuleRecord record{};
    ASSERT_TRUE(Record(1, &record));
    EXPECT_EQ(record.dwKind, kModuleKindPclXl);
    ASSERT_TRUE(Record(2, &record));
    EXPECT_EQ(record.dwKind, ids_.otherKind);
    ASSERT_TRUE(Record(3, &record));
    EXPECT_EQ(record.dwKind, kModuleKindTpdl);
    EXPECT_FALSE(Record(4, &record));
  }

  void ExpectOlderManagerStoresThePattern() {
    ClearRecords();
    ASSERT_NO_FATAL_FAILURE(ModuleLibraryTest::ExpectOlderManagerStoresThePattern(ids_.olderPattern));
    SetPlugInsOn(false);
    EXPECT_EQ(install_(&*mgr_, 0), 1u);
  }

 private:
  Pcl5ModuleIds ids_;
};

}  // namespace pcl5test
