// The install step of a new printer: the driver's printer-interface library
// sets up its printer data as the spooler reaches it; then the printer's
// language and its default DEVMODE.
#include "install_step.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <set>
#include <system_error>
#include <vector>

#include "framework/devmode_check.h"
#include "framework/dll_cache.h"
#include "framework/model_header_words.h"
#include "framework/module_mgr_impl.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"
#include "host_text.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/testpoint.h"

#include "commands.h"

namespace zvhost {
namespace {

// The driver's module files, by the names the driver package gives them.
constexpr const char* kDriverModules[] = {
    "VQUU84RE.DLL",  // the printer-interface library: the driver's configuration file
    "VQUC84RE.DLL",  // the rendering core: the driver file, and the job-time dialog templates ("VQUC60_%s.dll")
    "VQFS84RE.DLL",  // the user-interface feature library: the main control sets
    "VQPS84RE.DLL", "VQXL84RE.DLL", "VQ5C84RE.DLL", "VQ5E84RE.DLL",  // the PDL modules
    "VQRF84RE.DLL",                                                  // the render module
    "VQWM84RE.DLL", "VQPO84RE.DLL", "VQPF84RE.DLL", "VQSP84RE.DLL",  // the feature modules
    "vqDiscover.dll",                                                // the SNMP library
    "VQRc60_ENU.dll",  // the user-interface resource module: templates, texts, pictures
    "VQPLSWIP.DLL",  // the IPv6 address library, loaded by full path from the driver folder
    "VQPLSW02.DLL", "VQPLSW01.DLL",  // the security watermark builder and its fallback name
    "VQPLID01.DLL",                  // the ID-tracking embedder
    "VQPOPUPMGR.exe",                // the popup manager, started at the document start
    "VQIEDIT.dll",                   // the watermark image editor (the driver loads it as VQIEDIT.DLL)
    "jact2.exe",     // the auto-configuration tool
    "VQPC84RE.DLL",  // the print-policy module of the print-management product
    "VQCO84RE.DLL", "VQCR84RE.DLL",  // the colour plug-ins, installed with add-module
    "VQ3D84RE.DLL",                  // the 3-D device view ("VQ3D60_%s.dll" when "RX3D_DLL" is 1)
    "XnrInst.exe",                   // the print-service installer, started on the driver events
};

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

// The printer's PRINTER_INFO_2. Another install of the same printer may
// store a default DEVMODE (or other values) between the size asked for and
// the read, so a read that no longer fits is sized and made again. pszPoint
// names the moment between the two for tests (or none).
bool ReadPrinterInfo2(CPrinterData& pd, std::vector<BYTE>* pInfo, const char* pszPoint = nullptr) {
  constexpr int kAttempts = 100;
  for (int i = 0; i < kAttempts; ++i) {
    DWORD cb = 0;
    pd.GetPrinterInfo(2, nullptr, 0, &cb);
    if (cb < sizeof(PRINTER_INFO_2W)) return false;
    if (pszPoint) zv::testpoint::Reach(pszPoint);
    try {
      pInfo->assign(cb, 0);
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    DWORD cbNeeded = 0;
    if (pd.GetPrinterInfo(2, pInfo->data(), cb, &cbNeeded)) return true;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  }
  return false;
}

// Makes a DEVMODE the printer's default through SetPrinter level 2.
bool StoreDefaultDevMode(CPrinterData& pd, DEVMODEW* pDevMode) {
  std::vector<BYTE> info;
  if (!ReadPrinterInfo2(pd, &info, "install-devmode-info-read")) return false;
  reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = pDevMode;
  return pd.SetPrinterInfoOwnHandle(2, info.data(), 0);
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

std::vector<std::filesystem::path> DeviceFontFiles() {
  std::filesystem::path dir = ZV_DEFAULT_DEVFONT_DIR;
  if (std::optional<std::string> set = zv::settings::Get("DeviceFontDir"); set && !set->empty()) dir = *set;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string ext = e.path().extension().string();
    if ((ext == ".fdf" || ext == ".FDF") && e.is_regular_file(ec)) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

constexpr DWORD kSetupRasterMode = 0x1;  // setup record +48 bit 0

// The language ids of the demo printers.
constexpr int kPdlIdPclXl = 0;
constexpr int kPdlIdPcl5c = 1;
constexpr int kPdlIdPcl5e = 2;
constexpr int kPdlIdPostScript = 3;
struct DemoPrinter {
  const char* pszName;
  int nPdlId;
};
constexpr DemoPrinter kDemoPrinters[] = {
    {kDemoPrinterPostScript, kPdlIdPostScript},
    {kDemoPrinterPclXl, kPdlIdPclXl},
    {kDemoPrinterPcl5c, kPdlIdPcl5c},
    {kDemoPrinterPcl5e, kPdlIdPcl5e},
    {kDemoPrinterRaster, kPdlIdPclXl},
};

// The language asked for, else the demo printer's.
int ChosenPdlId(const std::string& printerName, int nPdlId) {
  return nPdlId >= 0 ? nPdlId : DemoPrinterPdlId(printerName);
}

constexpr DWORD kSetupColourLockedToMono = 1u << 7;  // setup record +16

// A printer set up for the monochrome language (PCL5e) prints black only,
// whatever colour its model offers: its colour is locked to black and
// white as an administrator locks it, so the sheets show monochrome chosen
// and its default prints as it will come out. False when the record
// cannot be saved.
bool LockColourForMonochromeLanguage(CPrinterData& pd, int nPdlId) {
  if (nPdlId != kPdlIdPcl5e) return true;
  PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  if (!pSetup) return false;
  if (pSetup->sAdminFlags.dwFlags & kSetupColourLockedToMono) return true;
  pSetup->sAdminFlags.dwFlags |= kSetupColourLockedToMono;
  return pd.SavePrinterSetup();
}

// The value the install writes last: a printer without it was not completely
// installed, and the next install completes it.
constexpr char16_t kInstallCompleteValue[] = u"InstallCompleted";
// Whether a universal-driver printer is bound to its model (2) or waits for
// the printer selection (0).
constexpr char kDriverOffValue[] = "UniversalDriverOFF";

// The names of a printer's data values.
std::set<std::u16string> DataValueNames(const std::u16string& printer) {
  std::set<std::u16string> names;
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return names;
  std::vector<PrinterValue> values;
  EnumPrinterValues(h, &values);
  ClosePrinter(h);
  for (PrinterValue& v : values) names.insert(std::move(v.name));
  return names;
}

// Writes a DWORD printer-data value; the Windows code of a failure.
DWORD SetDataValue(const std::u16string& printer, const char16_t* pszValue, DWORD dwValue) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(printer.c_str(), &h, &full)) return GetLastError();
  const DWORD rc = SetPrinterDataW(h, pszValue, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
  ClosePrinter(h);
  return rc;
}

// Whether the printer stores a default DEVMODE of its own (the spooler
// answers a printer without one with its driver's default) that carries the
// driver's main private block.
bool HasStoredDriverDevMode(const std::u16string& printer) {
  const std::u16string path = std::u16string(zv::spooler::kPrintersKey) + u"\\" + printer;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD cb = 0, type = 0;
  std::vector<BYTE> data;
  if (RegQueryValueExW(hKey, u"Default DevMode", nullptr, &type, nullptr, &cb) == ERROR_SUCCESS && cb) {
    data.assign(cb, 0);
    if (RegQueryValueExW(hKey, u"Default DevMode", nullptr, &type, data.data(), &cb) != ERROR_SUCCESS) data.clear();
  }
  RegCloseKey(hKey);
  DWORD cbDevMode = 0;
  if (data.empty() || !IsDevModeWithinBuffer(data.data(), data.size(), DevModeCharSet::kWide, &cbDevMode))
    return false;
  return FindMainBlock(reinterpret_cast<DEVMODEW*>(data.data())) != nullptr;
}

// Whether the printer's driver is the universal driver (its name says so).
bool HasUniversalDriver(CPrinterData& pd) {
  const LPCWSTR pszDriver = pd.GetDriverName();
  return pszDriver && std::u16string(pszDriver).find(u"Universal") != std::u16string::npos;
}

// The model a universal-driver printer is bound to: its stored model name,
// else the name of its driver's model file without the extension.
std::string BoundModelName(CPrinterData& pd) {
  CHAR szModel[MAX_PATH] = {};
  pd.GetUniversalModelName(szModel);
  szModel[MAX_PATH - 1] = '\0';
  if (szModel[0]) return szModel;
  DWORD cb = 0;
  GetPrinterDriverW(pd.GetPrinterHandle(), nullptr, 2, nullptr, 0, &cb);
  std::vector<BYTE> buffer(cb);
  if (cb == 0 || !GetPrinterDriverW(pd.GetPrinterHandle(), nullptr, 2, buffer.data(), cb, &cb)) return {};
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (!pInfo->pDataFile) return {};
  std::string file = zv::Utf16ToUtf8(pInfo->pDataFile);
  if (const size_t slash = file.find_last_of("\\/"); slash != std::string::npos) file.erase(0, slash + 1);
  if (const size_t dot = file.rfind('.'); dot != std::string::npos) file.erase(dot);
  return file;
}

// The printer's port (empty when its information cannot be read).
std::string PrinterPort(CPrinterData& pd) {
  DWORD cb = 0;
  pd.GetPrinterInfo(2, nullptr, 0, &cb);
  std::vector<BYTE> buffer(cb);
  if (cb == 0 || !pd.GetPrinterInfo(2, buffer.data(), cb, &cb)) return {};
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return pInfo->pPortName ? zv::Utf16ToUtf8(pInfo->pPortName) : std::string();
}

}  // namespace

bool BindUniversalPrinter(const std::string& printerName, bool unbound, std::ostream& out, std::ostream& err) {
  const std::u16string name = zv::Utf8ToUtf16(printerName);
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    err << "zvhost: cannot bind the printer data of " << ShownName(printerName) << ".\n";
    return false;
  }
  if (!HasUniversalDriver(pd)) return true;
  // A printer whose binding was decided (by this step, by an unbound add or
  // by the printer selection) keeps it.
  DWORD dwOff = 0, cb = sizeof dwOff;
  if (pd.GetPrinterRegData(kDriverOffValue, &dwOff, &cb)) return true;
  auto failed = [&](const char* pszValue) {
    err << "zvhost: cannot write " << pszValue << " of " << ShownName(printerName) << ": "
        << Explain(GetLastError()) << "\n";
    return false;
  };
  if (unbound) {
    const DWORD dwZero = 0;
    if (!pd.SetPrinterRegData(kDriverOffValue, REG_DWORD, &dwZero, sizeof dwZero)) return failed(kDriverOffValue);
    out << "The printer " << ShownName(printerName)
        << " is not bound to a device: its property sheets open the printer selection first.\n";
    return true;
  }
  const std::string model = BoundModelName(pd);
  const std::string port = PrinterPort(pd);
  if (!pd.SetLastKnownPrinterName(model.c_str())) return failed("UniversalLastKnownPrinterName");
  if (!pd.SetLastKnownPrinterPort(port.c_str())) return failed("UniversalLastKnownPrinterPort");
  if (!pd.SetDeviceConfigOnce(1)) return failed("UniversalDeviceConfigOnce");
  // Written last: it marks the binding as decided.
  const DWORD dwBound = 2;
  if (!pd.SetPrinterRegData(kDriverOffValue, REG_DWORD, &dwBound, sizeof dwBound)) return failed(kDriverOffValue);
  out << "Bound " << ShownName(printerName) << " to its model " << ShownName(model) << " on " << ShownName(port)
      << ".\n";
  return true;
}

std::filesystem::path DeviceViewDataDirectory() {
  if (std::optional<std::string> dir = zv::settings::Get("View3DDataDir"); dir && !dir->empty()) return *dir;
  return ZV_VIEW3D_DATA_DIR;
}

std::string DeviceViewModelFileName(DWORD dwClass, DWORD dwFamily) {
  if (dwClass == 0 || dwFamily == 0 || dwClass > 9 || dwFamily > 99) return {};
  const std::string family = (dwFamily < 10 ? "0" : "") + std::to_string(dwFamily);
  return "VQ3" + std::to_string(dwClass) + family + "10.dat";
}

bool InstallDeviceViewFiles(CPrinterData& pd, const std::string& printerName, std::ostream& out, std::ostream& err) {
  if (!pd.GetModelHeader()) pd.LoadModelData();
  const ModelHeaderWords words(pd.GetModelHeader());
  const DWORD dwClass = words.DeviceClass(), dwFamily = words.Family();
  const std::string file = DeviceViewModelFileName(dwClass, dwFamily);
  if (file.empty()) {
    out << "The model of " << ShownName(printerName) << " names device class " << dwClass << ", model family "
        << dwFamily << ": it has no 3-D device picture, and no device-view files are installed.\n";
    return true;
  }
  const LPCWSTR pszFolder = pd.GetDriverDirectory();
  if (!pszFolder || !*pszFolder) {
    err << "zvhost: the driver folder of " << ShownName(printerName) << " is not known.\n";
    return false;
  }
  const std::filesystem::path folder = zv::fs::ToHostPath(pszFolder);
  const std::filesystem::path data = DeviceViewDataDirectory();
  // The model's own file when the data has one, else the demo device's.
  std::error_code own;
  const std::string source = std::filesystem::is_regular_file(data / file, own) ? file : kDeviceViewModelSource;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{source, file},
                                 std::pair<std::string, std::string>{kDeviceViewMarkerFile, kDeviceViewMarkerFile}}) {
    std::error_code ec;
    std::filesystem::copy_file(data / from, folder / to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      err << "zvhost: the 3-D device view's file " << ShownName((data / from).string()) << " cannot be copied to "
          << ShownName((folder / to).string()) << ": " << ec.message() << "\n";
      return false;
    }
  }
  out << "Installed the 3-D device view's files of device class " << dwClass << ", model family " << dwFamily
      << " (" << file << ", " << kDeviceViewMarkerFile << ") for " << ShownName(printerName) << ".\n";
  return true;
}

namespace {

// The step itself. The driver's printer-interface library does the
// first-install setup (standard modules, setup record, the driver's factory
// default) as the spooler reaches it: through the install check of its
// DEVMODE conversion when the printer's driver default is asked for. Then
// the printer's language is chosen, the factory default made again with it
// and the default DEVMODE stored. Each part finds what an earlier,
// interrupted run left and adds only what is missing.
bool RunInstallStep(const std::string& printerName, const std::u16string& name, bool completing, int nPdlId,
                    bool unbound, std::ostream& out, std::ostream& err) {
  // The driver code run here keeps the module libraries of its control sets
  // in the DLL cache, as it does inside the driver: without the cache the
  // default DEVMODE would be built without them (no paper geometry).
  DLM_Initialize();
  const std::set<std::u16string> before = DataValueNames(name);
  std::vector<BYTE> driverDefault;
  if (!zv::spooler::GetDriverDefaultDevMode(name, &driverDefault)) {
    err << "zvhost: the driver of " << ShownName(printerName)
        << " has no printer-interface library that loads (its configuration file in the driver folder);"
        << " its printer data cannot be set up.\n";
    return false;
  }
  zv::testpoint::Reach("install-setup-saved");
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    err << "zvhost: cannot bind the printer data of " << ShownName(printerName) << ".\n";
    return false;
  }
  pd.MigrateEncodeKey();  // an older record's clear key moves into its own value
  // The modules the library registered.
  pd.LoadInstalledModuleList();
  // The record was saved before any PDL module was registered: it names the
  // model's default language now, or the one asked for.
  pd.ChooseDefaultPdlIfNone();
  nPdlId = ChosenPdlId(printerName, nPdlId);
  if (nPdlId >= 0) pd.ChoosePdl(static_cast<WORD>(nPdlId));
  if (!LockColourForMonochromeLanguage(pd, nPdlId)) {
    err << "zvhost: the setup record of " << ShownName(printerName) << " cannot be saved: "
        << Explain(GetLastError()) << "\n";
    return false;
  }
  zv::testpoint::Reach("install-modules-registered");
  DWORD dwModules = 0;
  if (CModuleMgr* pMgr = pd.GetModuleMgr()) pMgr->Records().GetInstalledModuleList(nullptr, &dwModules);
  out << "Set up the printer data of " << ShownName(printerName) << ": setup record saved, " << dwModules
      << (dwModules == 1 ? " module registered" : " modules registered") << ".\n";
  if (!InstallDeviceViewFiles(pd, printerName, out, err)) return false;

  // The factory default again, now in the printer's language.
  {
    CPrinterData profile;
    if (profile.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false))
      profile.ProfileSaveDefaultDevMode(0);
  }
  zv::testpoint::Reach("install-profile-saved");

  if (HasStoredDriverDevMode(name)) {
    out << "Kept the default DEVMODE " << ShownName(printerName) << " has.\n";
  } else {
    if (!zv::spooler::GetDriverDefaultDevMode(name, &driverDefault) ||
        !FindMainBlock(reinterpret_cast<DEVMODEW*>(driverDefault.data()))) {
      out << "No default DEVMODE could be built for " << ShownName(printerName)
          << " (the driver's modules are not all installed); the spooler keeps none and the install stays"
          << " incomplete.\n";
      return true;
    }
    // Colour locked to black and white: the default prints in black, as
    // the printer data reads a stored default back.
    const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    if (pSetup && (pSetup->sAdminFlags.dwFlags & kSetupColourLockedToMono)) {
      PDMAIN* pMain = FindMainBlock(reinterpret_cast<DEVMODEW*>(driverDefault.data()));
      SetColorMode(*pMain, 2);
      pMain->dwFlags &= ~(1u << 30);
    }
    if (!StoreDefaultDevMode(pd, reinterpret_cast<DEVMODEW*>(driverDefault.data()))) {
      err << "zvhost: the default DEVMODE of " << ShownName(printerName)
          << " cannot be stored: " << Explain(GetLastError()) << "\n";
      return false;
    }
    out << "Stored the default DEVMODE of " << ShownName(printerName) << " (" << driverDefault.size()
        << " bytes).\n";
  }
  zv::testpoint::Reach("install-devmode-stored");

  if (!BindUniversalPrinter(printerName, unbound, out, err)) return false;
  zv::testpoint::Reach("install-bound");
  const DWORD dwDone = 1;
  if (DWORD rc = SetDataValue(name, kInstallCompleteValue, dwDone); rc != ERROR_SUCCESS) {
    err << "zvhost: the install of " << ShownName(printerName)
        << " cannot be marked complete: " << Explain(rc) << "\n";
    return false;
  }
  const std::set<std::u16string> after = DataValueNames(name);
  std::string added;
  for (const std::u16string& value : after) {
    if (before.count(value) || value == kInstallCompleteValue) continue;
    added += (added.empty() ? "" : ", ") + ShownName(zv::Utf16ToUtf8(value));
  }
  if (completing) {
    out << "Completed the install of " << ShownName(printerName) << ": "
        << (added.empty() ? std::string("no printer data value was missing") : "added " + added) << ".\n";
  }
  return true;
}

}  // namespace

DWORD EnumPrinterValues(HANDLE h, std::vector<PrinterValue>* values) {
  std::vector<WCHAR> name(256);
  std::vector<BYTE> data(4096);
  for (DWORD index = 0;; ++index) {
    DWORD cbName = 0, type = 0, cbData = 0;
    DWORD rc = EnumPrinterDataW(h, index, name.data(), static_cast<DWORD>(name.size() * sizeof(WCHAR)), &cbName,
                                &type, data.data(), static_cast<DWORD>(data.size()), &cbData);
    if (rc == ERROR_MORE_DATA) {
      name.resize(std::max<size_t>(name.size(), cbName / sizeof(WCHAR) + 1));
      data.resize(std::max<size_t>(data.size(), cbData));
      rc = EnumPrinterDataW(h, index, name.data(), static_cast<DWORD>(name.size() * sizeof(WCHAR)), &cbName, &type,
                            data.data(), static_cast<DWORD>(data.size()), &cbData);
    }
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    PrinterValue v;
    v.name.assign(name.data(), zv::StrLenN(reinterpret_cast<const char16_t*>(name.data()), name.size()));
    v.type = type;
    v.data.assign(data.begin(), data.begin() + std::min<size_t>(cbData, data.size()));
    values->push_back(std::move(v));
  }
}

int DemoPrinterPdlId(const std::string& printerName) {
  for (const DemoPrinter& demo : kDemoPrinters) {
    const std::string name = demo.pszName;
    if (name.size() == printerName.size() &&
        std::equal(name.begin(), name.end(), printerName.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return demo.nPdlId;
  }
  return -1;
}

bool HasInstalledDriver(const std::string& printerName) { return HasDriver(zv::Utf8ToUtf16(printerName)); }

bool IsInstallComplete(const std::string& printerName) {
  return DataValueNames(zv::Utf8ToUtf16(printerName)).count(kInstallCompleteValue) > 0;
}

bool ReinstallModules(const std::string& printerName, std::ostream& out, std::ostream& err, int nPdlId) {
  const std::u16string name = zv::Utf8ToUtf16(printerName);
  if (!HasDriver(name)) return true;
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    err << "zvhost: cannot bind the printer data of " << ShownName(printerName) << ".\n";
    return false;
  }
  pd.InstallStdModules();
  pd.ChooseDefaultPdlIfNone();
  nPdlId = ChosenPdlId(printerName, nPdlId);
  if (nPdlId >= 0) pd.ChoosePdl(static_cast<WORD>(nPdlId));
  if (!LockColourForMonochromeLanguage(pd, nPdlId)) {
    err << "zvhost: the setup record of " << ShownName(printerName) << " cannot be saved: "
        << Explain(GetLastError()) << "\n";
    return false;
  }
  DWORD dwModules = 0;
  if (CModuleMgr* pMgr = pd.GetModuleMgr()) pMgr->Records().GetInstalledModuleList(nullptr, &dwModules);
  out << "Installed the modules of " << ShownName(printerName) << " again: " << dwModules
      << (dwModules == 1 ? " module registered" : " modules registered") << ".\n";
  return true;
}

bool SetRasterMode(const std::string& printerName, std::ostream& out, std::ostream& err) {
  const std::u16string name = zv::Utf8ToUtf16(printerName);
  CPrinterData pd;
  PRINTER_SETUP* pSetup = nullptr;
  if (!HasDriver(name)) {
    err << "zvhost: raster mode cannot be set for " << ShownName(printerName) << ": its driver is not installed.\n";
    return false;
  }
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false) ||
      !(pSetup = pd.GetPrinterSetup())) {
    err << "zvhost: the setup record of " << ShownName(printerName) << " cannot be read.\n";
    return false;
  }
  pSetup->dwRasterFlags |= kSetupRasterMode;
  if (!pd.SavePrinterSetup()) {
    err << "zvhost: the setup record of " << ShownName(printerName)
        << " cannot be saved: " << Explain(GetLastError()) << "\n";
    return false;
  }
  out << "Raster mode set in the setup record of " << ShownName(printerName)
      << ": its pages are drawn by the render module.\n";
  return true;
}

bool PassThroughPermissions(const std::string& printerName, const bool* on, bool* pOn, std::ostream& err) {
  constexpr DWORD kPassThroughBits = 0x3Eu;  // setup record +92 bits 1 to 5
  const std::u16string name = zv::Utf8ToUtf16(printerName);
  CPrinterData pd;
  PRINTER_SETUP* pSetup = nullptr;
  if (!HasDriver(name) ||
      !pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false) ||
      !(pSetup = pd.GetPrinterSetup())) {
    err << "zvhost: the setup record of " << ShownName(printerName) << " cannot be read.\n";
    return false;
  }
  if (on) {
    pSetup->dwPdlOptionFlags =
        *on ? (pSetup->dwPdlOptionFlags | kPassThroughBits) : (pSetup->dwPdlOptionFlags & ~kPassThroughBits);
    if (!pd.SavePrinterSetup()) {
      err << "zvhost: the setup record of " << ShownName(printerName)
          << " cannot be saved: " << Explain(GetLastError()) << "\n";
      return false;
    }
  }
  *pOn = (pSetup->dwPdlOptionFlags & kPassThroughBits) == kPassThroughBits;
  return true;
}

bool IsRasterMode(const std::string& printerName) {
  const std::u16string name = zv::Utf8ToUtf16(printerName);
  if (!HasDriver(name)) return false;
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) return false;
  const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  return pSetup && (pSetup->dwRasterFlags & kSetupRasterMode) != 0;
}

bool InstallPrinterData(const std::string& printerName, std::ostream& out, std::ostream& err, bool completing,
                        int nPdlId, bool unbound) {
  const std::u16string name = zv::Utf8ToUtf16(printerName);
  if (!HasDriver(name)) {
    out << "The driver of " << ShownName(printerName)
        << " is not installed; its printer data is set up when the printer is added with an installed driver"
        << " ('zvhost demo' installs one).\n";
    return true;
  }
  return RunInstallStep(printerName, name, completing, nPdlId, unbound, out, err);
}

}  // namespace zvhost
