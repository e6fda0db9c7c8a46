// DeviceCapabilitiesW: the spooler hands the question to the driver's
// configuration file, loaded from the driver folder for the call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"

namespace {

// Registers a printer whose driver names a test library as its configuration file, then asks
// DeviceCapabilitiesW about it and checks the result, the output text and the last error. SetUp
// puts the library in the driver folder, AddPrinter ties the printer to whichever file a test
// names, and the printer is deleted afterwards so that its name can be added again with another
// file.
constexpr char16_t kPrinter[] = u"Caps Stand-in";
constexpr char16_t kDriver[] = u"Morvade Caps Stand-in";

class DeviceCapabilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy is made once and then reused, as copy_file without options fails when the target
    // exists.
    const std::filesystem::path target = zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\ZvTestDrv.DLL");
    if (!std::filesystem::exists(target)) std::filesystem::copy_file(ZV_DRVLIB_PATH, target);
  }
  void TearDown() override { zv::spooler::DeletePrinter(std::u16string_view(kPrinter)); }
  // The printer on a driver whose configuration file is the one given.
  void AddPrinter(const char16_t* configFile) {
    // The driver name stays the same between calls, so this registers it again with the new
    // configuration file before the printer is added.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"ZvTestDrv.DLL", u"DATA.XML", configFile, {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  }
};

TEST_F(DeviceCapabilitiesTest, TheConfigurationFileAnswersWithTheCallersValues) {
  AddPrinter(u"ZvTestDrv.DLL");
  // The library answers with the index plus 1100, so 33 gives 1133, and 2 and 16 below give 1102
  // and 1116.
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, 33, nullptr, nullptr), 1133) << "index + 100, with a handle";
  WCHAR out[64] = {};
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, u"LPT1:", 2, out, nullptr), 1102);
  // The text is the printer name, then the orientation from the DEVMODE, or "-" when none was
  // passed.
  EXPECT_EQ(std::u16string(out), u"Caps Stand-in;-");
  // The driver gets a copy of the caller's DEVMODE: its change stays there.
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmOrientation = 2;
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, 16, out, &dm), 1116);
  EXPECT_EQ(std::u16string(out), u"Caps Stand-in;2");
  EXPECT_EQ(dm.dmOrientation, 2);
  EXPECT_EQ(zv::loader::RefCount(GetModuleHandleW(u"ZvTestDrv.DLL")), 0) << "unloaded after the call";
}

TEST_F(DeviceCapabilitiesTest, NoAnswerWithoutAConfigurationFileThatOffersOne) {
  struct Case {
    const char* name;
    const char16_t* printer;  // null: kPrinter
    const char16_t* configFile;
    bool devmodeBroken;
    DWORD error;
  };
  const Case cases[] = {
      {"no such printer", u"Nobody's Printer", u"ZvTestDrv.DLL", false, ERROR_INVALID_PRINTER_NAME},
      {"the configuration file is missing", nullptr, u"NOSUCH.DLL", false, ERROR_MOD_NOT_FOUND},
      {"a configuration file without the export", nullptr, u"ZvTestLib.DLL", false, ERROR_NOT_SUPPORTED},
      {"a DEVMODE that is none", nullptr, u"ZvTestDrv.DLL", true, ERROR_INVALID_PARAMETER},
  };
  // The library has to be present in the driver folder, or the case without the export would end
  // in ERROR_MOD_NOT_FOUND like the one before it.
  const std::filesystem::path lib = zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\ZvTestLib.DLL");
  if (!std::filesystem::exists(lib)) std::filesystem::copy_file(ZV_TESTLIB_PATH, lib);
  for (const Case& c : cases) {
    AddPrinter(c.configFile);
    DEVMODEW dm{};
    dm.dmSize = 12;  // shorter than the public part up to dmFields
    // Clears the code left by the previous case, so the one checked below comes from this call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(DeviceCapabilitiesW(c.printer ? c.printer : kPrinter, nullptr, 1, nullptr,
                                  c.devmodeBroken ? &dm : nullptr),
              -1)
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    // The next case adds the same printer name on a different configuration file.
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
}

}  // namespace
