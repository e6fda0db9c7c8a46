// The exports of VQ5E84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, run
// through the printer's real module manager on a printer of the demo model.
#include <algorithm>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "pcl5_module_entry_fixture.h"
#include "platform/debug.h"
#include "platform/strings.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade 5E-1 DN", u"Pcl5e Laser", u"VQ5E84RE.DLL", ZV_MODULE_DIR,
                                            "PDL",              ZV_TEST_MODEL_DIR "/ZV-C4535.xml"};

constexpr pcl5test::Pcl5ModuleIds kIds{
    "CPdlPcl5e", "cpdlpcl5e", "CPDLPCL5E", "CPdl5EControlSet", "cpdl5econtrolset", "CPdlPcl5C", "VQ5E84RE.DLL", "VQ5E60_%s.dll",
    kModuleKindPcl5e, 1214u, kModuleKindPcl5c, 0x302u, 2};

class Pcl5eModuleEntryTest : public pcl5test::Pcl5ModuleEntryTest {
 protected:
  Pcl5eModuleEntryTest() : Pcl5ModuleEntryTest(kSetup, kIds) {}
};

TEST_F(Pcl5eModuleEntryTest, GetClassByNameAndInterfaceVersion) { ExpectGetClassByNameAndInterfaceVersion(); }

TEST_F(Pcl5eModuleEntryTest, GetClassMakesTheSettingsDialog) { ExpectGetClassMakesTheSettingsDialog(); }

TEST_F(Pcl5eModuleEntryTest, ControlSetCollectionSetsTheOptionWordOfItsRecord) {
  ExpectControlSetSetsTheOptionWordOfItsRecord();
}

TEST_F(Pcl5eModuleEntryTest, InstallQueryAndRemove) { ExpectInstallQueryAndRemove(); }

TEST_F(Pcl5eModuleEntryTest, InstallReusesItsNumberOrTakesTheFirstFree) {
  ExpectInstallReusesItsNumberOrTakesTheFirstFree();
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

TEST_F(Pcl5eModuleEntryTest, RemovalRenumbersTheRecordsBehind) { ExpectRemovalRenumbersTheRecordsBehind(); }

TEST_F(Pcl5eModuleEntryTest, OlderManagerStoresThePattern) { ExpectOlderManagerStoresThePattern(); }

}  // namespace
