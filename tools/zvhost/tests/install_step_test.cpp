// The install step that adding a printer runs when its driver is installed:
// the printer gets its setup record, its standard module records and a
// default DEVMODE of the driver's current layout.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/pdmain.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"

namespace {

std::string Host(std::vector<std::string> args, int* pCode) {
  std::ostringstream out, err;
  *pCode = zvhost::Run(args, out, err);
  return out.str() + err.str();
}

// The printer's global default DEVMODE (public part and private area), empty
// for none.
std::vector<BYTE> DefaultDevMode(const char16_t* pszPrinter) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(pszPrinter, &h, nullptr)) return {};
  DWORD cb = 0;
  GetPrinterW(h, 8, nullptr, 0, &cb);
  std::vector<BYTE> info(cb);
  std::vector<BYTE> devMode;
  if (cb && GetPrinterW(h, 8, info.data(), cb, &cb)) {
    const DEVMODEW* pDevMode = nullptr;
    std::memcpy(&pDevMode, info.data(), sizeof(pDevMode));
    if (pDevMode) {
      const auto* p = reinterpret_cast<const BYTE*>(pDevMode);
      devMode.assign(p, p + pDevMode->dmSize + pDevMode->dmDriverExtra);
    }
  }
  ClosePrinter(h);
  return devMode;
}

DWORD DefaultDevModeSize(const char16_t* pszPrinter) {
  return static_cast<DWORD>(DefaultDevMode(pszPrinter).size());
}

// The other host tests see the printers and the driver as they were.
class ZvHostInstall : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char16_t* pszPrinter : {u"Bare Laser", u"Second Laser", u"Unbound Laser", u"Morvade Demo Printer",
                                       u"Morvade PCL XL Printer", u"Morvade PCL5c Printer", u"Morvade PCL5e Printer"})
      zv::spooler::DeletePrinter(std::u16string_view(pszPrinter));
    zv::spooler::DeletePrinterDriver(u"Morvade Universal Driver");
  }
};

TEST_F(ZvHostInstall, AddedPrinterGetsItsDriverData) {
  ASSERT_EQ(zv::state::Folder().filename().string().rfind("zvtest.", 0), 0u) << zv::state::Folder();
  int code = 0;
  // Without its driver a printer is added as it is.
  std::string text = Host({"add-printer", "Bare Laser", "--driver", "Morvade XY-1 DN"}, &code);
  EXPECT_EQ(code, 0) << text;
  EXPECT_NE(text.find("is not installed"), std::string::npos) << text;
  EXPECT_EQ(DefaultDevModeSize(u"Bare Laser"), 0u);

  // The demo installs the driver with its modules; a printer added on it is
  // set up by the install step.
  text = Host({"demo"}, &code);
  ASSERT_EQ(code, 0) << text;
  text = Host({"add-printer", "Second Laser"}, &code);
  ASSERT_EQ(code, 0) << text;
  EXPECT_NE(text.find("Set up the printer data of \"Second Laser\""), std::string::npos) << text;
  const std::vector<BYTE> devMode = DefaultDevMode(u"Second Laser");
  ASSERT_EQ(devMode.size(), 10392u) << text;
  // The user-interface feature library wrote its default document settings
  // as the first private block.
  PDMAIN main{};
  std::memcpy(&main, devMode.data() + sizeof(DEVMODEW), sizeof(main));
  EXPECT_EQ(main.header.dwSignature, kPrivateBlockSignature);
  EXPECT_EQ(main.header.wMainID, 1);
  EXPECT_EQ(main.header.wVersion, kPdMainVersion);
  EXPECT_EQ(main.header.dwSize, kPdMainSize);
  EXPECT_EQ(main.wCopies, 1);
  EXPECT_EQ(main.wFitScale, 100);
  EXPECT_EQ(main.dwQualityMode, -1);
  text = Host({"data", "Second Laser"}, &code);
  ASSERT_EQ(code, 0) << text;
  for (const char* pszValue : {"\n  Setup ", "\n  ZvPluginSupport ", "\n  FeatureSet1 ", "\n  ZVP_0000 "})
    EXPECT_NE(text.find(pszValue), std::string::npos) << pszValue << text;
  // The print-service installer lies in the driver folder, where the
  // printer-interface library starts it on its driver events.
  WCHAR system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(
      zv::fs::ToHostPath(std::u16string(system) + u"\\spool\\drivers\\x64\\3\\XnrInst.exe")));
}

// A printer-data value of a printer; empty when it has none.
std::vector<BYTE> Value(const char16_t* pszPrinter, const char16_t* pszValue) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(pszPrinter, &h, nullptr)) return {};
  DWORD type = 0, cb = 0;
  std::vector<BYTE> data;
  if (GetPrinterDataW(h, pszValue, &type, nullptr, 0, &cb) == ERROR_MORE_DATA && cb) {
    data.assign(cb, 0);
    if (GetPrinterDataW(h, pszValue, &type, data.data(), cb, &cb) != ERROR_SUCCESS) data.clear();
  }
  ClosePrinter(h);
  return data;
}
std::vector<BYTE> Dword(DWORD v) {
  std::vector<BYTE> b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

// A universal-driver printer is bound to its model and its own port when it
// is added (its sheets open at once); --unbound leaves it for the printer
// selection; a demo printer installed before the binding gets it from the
// next demo, and a decided binding is never overwritten.
TEST_F(ZvHostInstall, UniversalPrintersAreBoundUnlessAddedUnbound) {
  int code = 0;
  std::string text = Host({"demo"}, &code);
  ASSERT_EQ(code, 0) << text;
  EXPECT_EQ(Value(u"Morvade Demo Printer", u"UniversalDriverOFF"), Dword(2));
  text = Host({"add-printer", "Second Laser", "--port", "FILE:"}, &code);
  ASSERT_EQ(code, 0) << text;
  EXPECT_NE(text.find("Bound \"Second Laser\""), std::string::npos) << text;
  EXPECT_EQ(Value(u"Second Laser", u"UniversalDriverOFF"), Dword(2));
  EXPECT_EQ(Value(u"Second Laser", u"UniversalDeviceConfigOnce"), Dword(1));
  const std::vector<BYTE> port = Value(u"Second Laser", u"UniversalLastKnownPrinterPort");
  std::u16string portText(port.size() / 2, u'\0');
  if (!port.empty()) std::memcpy(portText.data(), port.data(), portText.size() * 2);
  EXPECT_EQ(portText.c_str(), std::u16string(u"FILE:"));
  EXPECT_FALSE(Value(u"Second Laser", u"UniversalLastKnownPrinterName").empty());

  text = Host({"add-printer", "Unbound Laser", "--unbound"}, &code);
  ASSERT_EQ(code, 0) << text;
  EXPECT_NE(text.find("open the printer selection first"), std::string::npos) << text;
  EXPECT_EQ(Value(u"Unbound Laser", u"UniversalDriverOFF"), Dword(0));
  EXPECT_TRUE(Value(u"Unbound Laser", u"UniversalDeviceConfigOnce").empty());
  EXPECT_TRUE(Value(u"Unbound Laser", u"UniversalLastKnownPrinterPort").empty());

  // A demo printer without the values (installed before them) is bound by
  // the next demo; one the selection bound (1) keeps its value.
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Morvade Demo Printer", &h, &full));
  EXPECT_EQ(DeletePrinterDataW(h, u"UniversalDriverOFF"), static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(h);
  const DWORD dwOne = 1;
  ASSERT_TRUE(OpenPrinterW(u"Morvade PCL XL Printer", &h, &full));
  EXPECT_EQ(SetPrinterDataW(h, u"UniversalDriverOFF", REG_DWORD, reinterpret_cast<const BYTE*>(&dwOne), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(h);
  text = Host({"demo"}, &code);
  ASSERT_EQ(code, 0) << text;
  EXPECT_EQ(Value(u"Morvade Demo Printer", u"UniversalDriverOFF"), Dword(2));
  EXPECT_EQ(Value(u"Morvade PCL XL Printer", u"UniversalDriverOFF"), Dword(1));
  EXPECT_EQ(Value(u"Unbound Laser", u"UniversalDriverOFF"), Dword(0));
}

}  // namespace
