// The exports of VQ5E84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, run
// through the printer's real module manager on a printer of the demo model.
#include "pcl5_module_entry_fixture.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade 5E-1 DN", u"Pcl5e Laser", u"VQ5E84RE.DLL", ZV_MODULE_DIR,
                                            "PDL",              ZV_TEST_MODEL_DIR "/ZV-C4535.xml"};

constexpr pcl5test::Pcl5ModuleIds kIds{
    "CPdlPcl5e", "cpdlpcl5e", "CPDLPCL5E", "CPdl5EControlSet", "CPdlPcl5C", "VQ5E84RE.DLL", "VQ5E60_%s.dll",
    kModuleKindPcl5e, 1214u, kModuleKindPcl5c, 0x302u, 2};

class Pcl5eModuleEntryTest : public pcl5test::Pcl5ModuleEntryTest {
 protected:
  Pcl5eModuleEntryTest() : Pcl5ModuleEntryTest(kSetup, kIds) {}
};

TEST_F(Pcl5eModuleEntryTest, GetClassByNameAndInterfaceVersion) { ExpectGetClassByNameAndInterfaceVersion(); }

TEST_F(Pcl5eModuleEntryTest, InstallQueryAndRemove) { ExpectInstallQueryAndRemove(); }

TEST_F(Pcl5eModuleEntryTest, InstallReusesItsNumberOrTakesTheFirstFree) {
  ExpectInstallReusesItsNumberOrTakesTheFirstFree();
}

TEST_F(Pcl5eModuleEntryTest, RemovalRenumbersTheRecordsBehind) { ExpectRemovalRenumbersTheRecordsBehind(); }

TEST_F(Pcl5eModuleEntryTest, OlderManagerStoresThePattern) { ExpectOlderManagerStoresThePattern(); }

}  // namespace
