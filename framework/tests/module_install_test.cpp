// Loading, installing, removing and querying modules of a driver installed
// for each test, with the test modules copied into the driver folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/module_mgr_impl.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"Morvade MI-1 DN";
constexpr char16_t kPrinter[] = u"Install Laser";

class ModuleInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(
        kDriver, u"VQUC84RE.DLL", u"MI1.XML", u"VQUU84RE.DLL",
        {u"VQTM84RE.DLL", u"VQTO84RE.DLL", u"VQTN84RE.DLL", u"ZvFwPlugIn.DLL", u"MI1.BIN"}));
    const std::filesystem::path dir = ZV_FW_MODMODULE_DIR;
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(
        kDriver, {dir / "VQTM84RE.DLL", dir / "VQTO84RE.DLL", dir / "VQTN84RE.DLL", ZV_FW_TESTMODULE_PATH}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  }
  void TearDown() override {
    zv::spooler::SetAdministrator(true);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
};

TEST_F(ModuleInstallTest, InstallQueryRemoveRoundTrip) {
  CModuleMgr mgr(kPrinter);
  ModuleAttributes attr{};
  ASSERT_EQ(mgr.GetModuleAttr(u"VQTM84RE.DLL", &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
  EXPECT_EQ(attr.ullFileVersion, 0x0004000200000028ull);
  EXPECT_EQ(attr.ullRecordVersion, 0u);

  ASSERT_EQ(mgr.AddModule(u"VQTM84RE.DLL", 1), kModuleStatusOk);
  ModuleRecord record{};
  ASSERT_TRUE(mgr.GetModuleRegistryEntry("Render1", &record));
  EXPECT_STREQ(record.szModuleFile, "VQTM84RE.DLL");  // resolved through the manager
  EXPECT_EQ(record.ullFileVersion, 0x0004000200000028ull);

  ASSERT_EQ(mgr.GetModuleAttr(u"VQTM84RE.DLL", &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateActive);
  EXPECT_EQ(attr.ullRecordVersion, 0x0004000200000028ull);

  DWORD cb = 0;
  ASSERT_TRUE(mgr.GetPrivateDataSize(u"VQTM84RE.DLL", &cb));
  EXPECT_EQ(cb, 96u);

  EXPECT_EQ(mgr.RemoveModule(u"VQTM84RE.DLL", 1), kModuleStatusOk);
  EXPECT_FALSE(mgr.GetModuleRegistryEntry("Render1", &record));
  EXPECT_EQ(mgr.RemoveModule(u"VQTM84RE.DLL", 1), kModuleStatusNoRecord);  // module's own status passed on
}

TEST_F(ModuleInstallTest, UnusableModulesGiveTheirStatus) {
  CModuleMgr mgr(kPrinter);
  const std::u16string folder = zv::spooler::DriverDirectory() + u"\\";
  struct Case {
    std::u16string file;
    DWORD status;
  } cases[] = {
      {u"VQTO84RE.DLL", kModuleStatusNotUsable},    // 2.2.4.36, below the floor
      {u"VQTN84RE.DLL", kModuleStatusNotUsable},    // no version resource
      {u"ZvFwPlugIn.DLL", kModuleStatusNotUsable},  // no RunZVModuleCmd
      {u"VQXX84RE.DLL", kModuleStatusNotUsable},    // not installed
      {u"", kModuleStatusFailed},                   // no name
      {folder + u"VQTO84RE.DLL", kModuleStatusNotUsable},
      {folder + u"VQTM84RE.DLL", kModuleStatusOk},
  };
  for (const Case& c : cases) {
    ModuleAttributes attr{};
    EXPECT_EQ(mgr.GetModuleAttr(c.file.c_str(), &attr), c.status) << std::string(c.file.begin(), c.file.end());
    EXPECT_EQ(mgr.AddModule(c.file.c_str(), 1), c.status) << std::string(c.file.begin(), c.file.end());
  }
  EXPECT_EQ(mgr.AddModule(nullptr, 1), kModuleStatusFailed);
}

TEST_F(ModuleInstallTest, PlugInPrivateSizeComesFromItsObject) {
  CModuleMgr mgr(kPrinter);
  DWORD cb = 7;
  ASSERT_TRUE(mgr.GetPrivateDataSize(u"ZvFwPlugIn.DLL", &cb));
  EXPECT_EQ(cb, 24u + 16u);
  EXPECT_FALSE(mgr.GetPrivateDataSize(u"VQTO84RE.DLL", &cb));
  EXPECT_EQ(cb, 0u);
  EXPECT_FALSE(mgr.GetPrivateDataSize(u"", &cb));
}

// The loadability check reads the driver through the printer, so a printer
// that is gone stops the load before any command runs.
TEST_F(ModuleInstallTest, PrinterThatIsGoneRunsNoCommand) {
  CModuleMgr mgr(kPrinter);
  ASSERT_TRUE(mgr.GetDriverInfo3W());  // cached before the printer goes
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(mgr.GetDriverFolder(folder));
  const std::u16string path = std::u16string(folder) + u"VQTM84RE.DLL";
  zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  EXPECT_EQ(mgr.AddModule(path.c_str(), 1), kModuleStatusNotUsable);
  EXPECT_EQ(mgr.RemoveModule(path.c_str(), 1), kModuleStatusNotUsable);
}

TEST_F(ModuleInstallTest, EnumAndAddInstallsOnlyWhatIsNotInstalled) {
  CModuleMgr mgr(kPrinter);
  ModuleAttributes attr{};
  EXPECT_TRUE(mgr.EnumZVModules(kPrinter, &attr));
  EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
  EXPECT_TRUE(mgr.EnumAndAddZVModules(kPrinter, &attr));
  ModuleRecord record{};
  EXPECT_TRUE(mgr.GetModuleRegistryEntry("Render1", &record));
  EXPECT_FALSE(mgr.EnumZVModules(kPrinter, &attr));
  EXPECT_FALSE(mgr.EnumAndAddZVModules(kPrinter, nullptr));
}

}  // namespace
