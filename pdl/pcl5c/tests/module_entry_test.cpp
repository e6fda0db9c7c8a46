// The exports of VQ5C84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, run
// through the printer's real module manager on a printer of the demo model.
#include "pcl5_module_entry_fixture.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade 5C-1 DN", u"Pcl5c Laser", u"VQ5C84RE.DLL", ZV_MODULE_DIR,
                                            "PDL",              ZV_TEST_MODEL_DIR "/ZV-C4535.xml"};

constexpr pcl5test::Pcl5ModuleIds kIds{
    "CPdlPcl5C", "cpdlpcl5c", "CPDLPCL5C", "CPdl5CControlSet", "cpdl5ccontrolset", "CPdlPcl5e", "VQ5C84RE.DLL", "VQ5C60_%s.dll",
    kModuleKindPcl5c, 1213u, kModuleKindPcl5e, 0x301u, 1};

class Pcl5cModuleEntryTest : public pcl5test::Pcl5ModuleEntryTest {
 protected:
  Pcl5cModuleEntryTest() : Pcl5ModuleEntryTest(kSetup, kIds) {}
};

TEST_F(Pcl5cModuleEntryTest, GetClassByNameAndInterfaceVersion) { ExpectGetClassByNameAndInterfaceVersion(); }

TEST_F(Pcl5cModuleEntryTest, GetClassMakesTheSettingsDialog) { ExpectGetClassMakesTheSettingsDialog(); }

TEST_F(Pcl5cModuleEntryTest, ControlSetCollectionSetsTheOptionWordOfItsRecord) {
  ExpectControlSetSetsTheOptionWordOfItsRecord();
}

TEST_F(Pcl5cModuleEntryTest, InstallQueryAndRemove) { ExpectInstallQueryAndRemove(); }

TEST_F(Pcl5cModuleEntryTest, InstallReusesItsNumberOrTakesTheFirstFree) {
  ExpectInstallReusesItsNumberOrTakesTheFirstFree();
}

TEST_F(Pcl5cModuleEntryTest, RemovalRenumbersTheRecordsBehind) { ExpectRemovalRenumbersTheRecordsBehind(); }

TEST_F(Pcl5cModuleEntryTest, OlderManagerStoresThePattern) { ExpectOlderManagerStoresThePattern(); }

}  // namespace
