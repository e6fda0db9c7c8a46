// The exports of VQ5E84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, run
// through the printer's real module manager on a printer of the demo model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/pdl_module_api.h"
#include "module_library_test_support.h"
#include "platform/debug.h"
#include "platform/strings.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade 5E-1 DN", u"Pcl5e Laser", u"VQ5E84RE.DLL", ZV_MODULE_DIR,
                                            "PDL",              ZV_TEST_MODEL_DIR "/ZV-C4535.xml"};

class Pcl5eModuleEntryTest : public zvtest::ModuleLibraryTest {
 protected:
  Pcl5eModuleEntryTest() : ModuleLibraryTest(kSetup) {}
};

TEST_F(Pcl5eModuleEntryTest, GetClassByNameAndInterfaceVersion) {
  ExpectGetClass<CApiPDL>(
      {
          {"CPdlPcl5e", 14, true, nullptr},
          {"cpdlpcl5e", 14, true, nullptr},
          {"CPDLPCL5E", 14, true, nullptr},
          {"CPdl5EControlSet", 14, false, nullptr},
          {"PDLDLG", 14, false, nullptr},
          {"CPdlPcl5C", 14, false, nullptr},
          {"CPdlPcl5", 14, false, nullptr},
          {"", 14, false, nullptr},
          {nullptr, 14, false, nullptr},
          {"CPdlPcl5e", 13, false, u"Driver Version:\t0.13\nModule Version:\t0.14"},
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

TEST_F(Pcl5eModuleEntryTest, InstallQueryAndRemove) {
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
  EXPECT_STREQ(record.szModuleFile, "VQ5E84RE.DLL");
  EXPECT_STREQ(record.szFilePattern, "VQ5E84RE.DLL");
  EXPECT_STREQ(record.szFeatureSetClass, "CPdlPcl5e");
  EXPECT_STREQ(record.szControlSetClass, "CPdl5EControlSet");
  EXPECT_EQ(record.dwKind, 1214u);
  EXPECT_EQ(record.dwFlags, 0x302u);
  EXPECT_EQ(record.ullFileVersion, version);

  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateActive);
  record.dwFlags = kModuleFlagStandard | 2;  // switched off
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

TEST_F(Pcl5eModuleEntryTest, InstallReusesItsNumberOrTakesTheFirstFree) {
  ExpectInstallNumbers(
      {
          {"no records", {}, 1},
          {"after two records of other kinds", {kModuleKindPclXl, kModuleKindTpdl}, 3},
          {"over its own record between others", {kModuleKindPclXl, kModuleKindPcl5e, kModuleKindPcl5c}, 2},
      },
      kModuleKindPcl5e, [](const ModuleRecord& r) { EXPECT_EQ(r.dwFlags, 0x302u); });
}

// The install traces the module's path and the record's module file as
// it is once the class names are filled in (the file name comes after).
TEST_F(Pcl5eModuleEntryTest, InstallTracesItsPathAndModuleFile) {
  ClearRecords();
  std::vector<std::string> lines;
  zvtest::SetDebugSwitch(true);
  {
    zv::debug::ScopedCapture capture;
    ASSERT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
    lines = capture.Take();
  }
  zvtest::SetDebugSwitch(false);
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("InstallModule() szFileName = " + zv::Utf16ToUtf8(ModulePath()) + "\n"));
  EXPECT_TRUE(has("InstallModule() regEntry.szCoreFileName = \n"));
}

// Its record PDL2 of PDL1 to PDL4: removing it closes the gap, the two
// records behind it move down.
TEST_F(Pcl5eModuleEntryTest, RemovalRenumbersTheRecordsBehind) {
  ClearRecords();
  Write(1, zvtest::OtherRecord(kModuleKindPclXl, 1));
  Write(2, zvtest::OtherRecord(kModuleKindPcl5e, 2));
  Write(3, zvtest::OtherRecord(kModuleKindPcl5c, 3));
  Write(4, zvtest::OtherRecord(kModuleKindTpdl, 4));
  ASSERT_EQ(command_(kModuleCmdRemove, &*mgr_, 0, nullptr), kModuleStatusOk);
  ModuleRecord record{};
  ASSERT_TRUE(Record(1, &record));
  EXPECT_EQ(record.dwKind, kModuleKindPclXl);
  ASSERT_TRUE(Record(2, &record));
  EXPECT_EQ(record.dwKind, kModuleKindPcl5c);
  ASSERT_TRUE(Record(3, &record));
  EXPECT_EQ(record.dwKind, kModuleKindTpdl);
  EXPECT_FALSE(Record(4, &record));
}

TEST_F(Pcl5eModuleEntryTest, OlderManagerStoresThePattern) {
  ClearRecords();
  ASSERT_NO_FATAL_FAILURE(ExpectOlderManagerStoresThePattern("VQ5E60_%s.dll"));
  SetPlugInsOn(false);
  EXPECT_EQ(install_(&*mgr_, 0), 1u);
}

}  // namespace
