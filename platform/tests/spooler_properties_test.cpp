// DocumentPropertiesW and PrinterProperties call the driver's configuration
// file as the spooler does: the size first, then the merge without callback
// information, or the sheet through compstui with the header as lParamInit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"

namespace {

constexpr char16_t kDriver[] = u"Dialog Test Driver";
constexpr char16_t kBareDriver[] = u"Dialog Bare Driver";
constexpr char16_t kPrinter[] = u"Dialog Printer";
constexpr char16_t kBarePrinter[] = u"Dialog Bare Printer";

using PFN_TAKELOG = const char* (*)();

class SpoolerProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::spooler::SetAdministrator(true);
    const std::filesystem::path lib(ZV_UILIB_PATH);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"DRV.DLL", u"DATA.XML", lib.filename().u16string(), {}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {lib}));
    // This driver names a configuration file that is not there.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kBareDriver, u"DRV.DLL", u"DATA.XML", u"NOUI.DLL", {}));
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinter(std::u16string_view(kBarePrinter));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    ASSERT_TRUE(zv::spooler::AddPrinter(kBarePrinter, kBareDriver, u"LPT1:"));
    // The test holds the module the spooler loads, to read its log.
    m_module = LoadLibraryW((zv::spooler::DriverDirectory() + u"\\" + lib.filename().u16string()).c_str());
    ASSERT_NE(m_module, nullptr);
    m_take = reinterpret_cast<PFN_TAKELOG>(GetProcAddress(m_module, "ZvTestUiTakeLog"));
    ASSERT_NE(m_take, nullptr);
    m_take();
  }
  void TearDown() override {
    if (m_module) FreeLibrary(m_module);
  }
  std::string Log() { return m_take(); }
  static HANDLE Open(const char16_t* name, ACCESS_MASK access) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    EXPECT_TRUE(OpenPrinterW(name, &h, &defaults));
    return h;
  }
  HMODULE m_module = nullptr;
  PFN_TAKELOG m_take = nullptr;
};

TEST_F(SpoolerProperties, TheSizeAndTheMergeGoToTheDriverWithoutCallbackInformation) {
  HANDLE h = Open(kPrinter, PRINTER_ACCESS_USE);
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), 300);
  EXPECT_EQ(Log(), "doc direct Dialog Printer fMode=0x0 in=0 out=0 cbOut=0\n");

  DEVMODEW in{}, out{};
  in.dmCopies = 4;
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(kPrinter), &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(out.dmCopies, 5);
  EXPECT_EQ(Log(),
            "doc direct Dialog Printer fMode=0x0 in=0 out=0 cbOut=0\n"
            "doc direct Dialog Printer fMode=0xa in=1 out=1 cbOut=300\n");
  // The input goes only with DM_IN_BUFFER; a printer named without a handle.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(kPrinter), &out, &in, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(Log(),
            "doc direct Dialog Printer fMode=0x0 in=0 out=0 cbOut=0\n"
            "doc direct Dialog Printer fMode=0x2 in=0 out=1 cbOut=300\n");
  ClosePrinter(h);
}

TEST_F(SpoolerProperties, APromptRunsTheDriversSheetThroughCompstui) {
  HANDLE h = Open(kPrinter, PRINTER_ACCESS_USE);
  DEVMODEW out{};
  // The driver adds no page: the sheet is not shown and counts as cancelled.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, &out, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDCANCEL);
  EXPECT_EQ(Log(),
            "doc direct Dialog Printer fMode=0x0 in=0 out=0 cbOut=0\n"
            "doc reason 0 fMode=0x6 in=0 out=1 cbOut=300 lParam\n"
            "doc reason 2 fMode=0x6 in=0 out=1 cbOut=300\n");
  ClosePrinter(h);
}

TEST_F(SpoolerProperties, PrinterPropertiesRunsTheDeviceSheetWithThePermissionOfTheHandle) {
  struct Case {
    ACCESS_MASK access;
    const char* log;
  } cases[] = {{PRINTER_ACCESS_USE, "dev reason 0 Dialog Printer flags=1\ndev reason 2 Dialog Printer flags=1\n"},
               {PRINTER_ALL_ACCESS, "dev reason 0 Dialog Printer flags=0\ndev reason 2 Dialog Printer flags=0\n"}};
  for (const Case& c : cases) {
    HANDLE h = Open(kPrinter, c.access);
    EXPECT_TRUE(PrinterProperties(nullptr, h));
    EXPECT_EQ(Log(), c.log);
    ClosePrinter(h);
  }
  EXPECT_FALSE(PrinterProperties(nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The form that tells how the sheet was closed: a sheet without pages
  // counts as cancelled; a bad handle fails.
  HANDLE h = Open(kPrinter, PRINTER_ALL_ACCESS);
  EXPECT_EQ(zv::spooler::ShowPrinterProperties(nullptr, h), IDCANCEL);
  EXPECT_EQ(Log(), "dev reason 0 Dialog Printer flags=0\ndev reason 2 Dialog Printer flags=0\n");
  ClosePrinter(h);
  EXPECT_LT(zv::spooler::ShowPrinterProperties(nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolerProperties, ADriverWithoutItsConfigurationFileHasNoDialogs) {
  HANDLE h = Open(kBarePrinter, PRINTER_ACCESS_USE);
  DEVMODEW out{};
  EXPECT_LT(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_LT(DocumentPropertiesW(nullptr, h, nullptr, &out, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), 0);
  EXPECT_FALSE(PrinterProperties(nullptr, h));
  EXPECT_EQ(Log(), "");
  ClosePrinter(h);
}

}  // namespace
