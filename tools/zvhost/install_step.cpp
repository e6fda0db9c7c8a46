// The install step of a new printer, as the spooler's printer-interface
// entry would run it: setup record, standard modules, default DEVMODE.
#include "install_step.h"

#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "framework/module_mgr_impl.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"

#include "commands.h"

namespace zvhost {
namespace {

// The driver's module files, by the names the driver package gives them.
constexpr const char* kDriverModules[] = {
    "VQFS84RE.DLL",  // the user-interface feature library: the main control sets
    "VQPS84RE.DLL", "VQXL84RE.DLL", "VQ5C84RE.DLL", "VQ5E84RE.DLL",  // the PDL modules
    "VQRF84RE.DLL",                                                  // the render module
    "VQWM84RE.DLL", "VQPO84RE.DLL", "VQPF84RE.DLL", "VQSP84RE.DLL",  // the feature modules
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Whether the printer's driver is installed.
bool HasDriver(const std::u16string& printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return false;
  DWORD cb = 0;
  GetPrinterDriverW(h, nullptr, 1, nullptr, 0, &cb);
  const bool bInstalled = GetLastError() != ERROR_UNKNOWN_PRINTER_DRIVER && cb > 0;
  ClosePrinter(h);
  return bInstalled;
}

// Makes a DEVMODE the printer's default through SetPrinter level 2.
bool StoreDefaultDevMode(CPrinterData& pd, DEVMODEW* pDevMode) {
  DWORD cb = 0;
  pd.GetPrinterInfo(2, nullptr, 0, &cb);
  if (cb < sizeof(PRINTER_INFO_2W)) return false;
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cb]());
  if (!info || !pd.GetPrinterInfo(2, info.get(), cb, &cb)) return false;
  reinterpret_cast<PRINTER_INFO_2W*>(info.get())->pDevMode = pDevMode;
  return pd.SetPrinterInfoOwnHandle(2, info.get(), 0);
}

}  // namespace

std::filesystem::path ModuleDirectory() {
  if (std::optional<std::string> dir = zv::settings::Get("ModuleDir"); dir && !dir->empty()) return *dir;
  return ZV_DEFAULT_MODULE_DIR;
}

std::vector<std::filesystem::path> DriverModuleFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = ModuleDirectory();
  for (const char* pszName : kDriverModules) {
    std::error_code ec;
    const std::filesystem::path file = dir / pszName;
    if (std::filesystem::is_regular_file(file, ec)) files.push_back(file);
  }
  return files;
}

namespace {

// The step itself, on an object that lives for the step.
bool RunInstallStep(const std::string& printerName, const std::u16string& name, std::ostream& out,
                    std::ostream& err) {
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    err << "zvhost: cannot bind the printer data of " << Quoted(printerName) << ".\n";
    return false;
  }
  // The default record is made and saved when the printer has none yet.
  if (!pd.GetPrinterSetup() || !pd.SavePrinterSetup()) {
    err << "zvhost: the printer setup record of " << Quoted(printerName) << " cannot be saved.\n";
    return false;
  }
  pd.MigrateEncodeKey();  // an older record's clear key moves into its own value
  pd.InstallStdModules();
  DWORD dwModules = 0;
  if (CModuleMgr* pMgr = pd.GetModuleMgr()) pMgr->Records().GetInstalledModuleList(nullptr, &dwModules);
  out << "Set up the printer data of " << Quoted(printerName) << ": setup record saved, " << dwModules
      << (dwModules == 1 ? " module registered" : " modules registered") << ".\n";

  DEVMODEW* pDevMode = pd.CreateDefaultDevMode();
  if (!pDevMode) {
    out << "No default DEVMODE could be built for " << Quoted(printerName)
        << " (the driver's modules are not all installed); the spooler keeps none.\n";
    return true;
  }
  const DWORD cbDevMode = pd.GetDevModeSizeW();
  if (!StoreDefaultDevMode(pd, pDevMode)) {
    err << "zvhost: the default DEVMODE of " << Quoted(printerName)
        << " cannot be stored: " << Explain(GetLastError()) << "\n";
    return false;
  }
  pd.ProfileSaveDefaultDevMode(0);
  out << "Stored the default DEVMODE of " << Quoted(printerName) << " (" << cbDevMode << " bytes).\n";
  return true;
}

}  // namespace

bool InstallPrinterData(const std::string& printerName, std::ostream& out, std::ostream& err) {
  const std::u16string name = zv::Utf8ToUtf16(printerName);
  if (!HasDriver(name)) {
    out << "The driver of " << Quoted(printerName)
        << " is not installed; its printer data is set up when the printer is added with an installed driver"
        << " ('zvhost demo' installs one).\n";
    return true;
  }
  return RunInstallStep(printerName, name, out, err);
}

}  // namespace zvhost
