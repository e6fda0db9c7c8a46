// The spooler's printer and driver events: first-install checks, the silent
// auto-configuration of device options, removal of a printer's data, the
// installer program of the print service and the printer upgrade.
#include <cstring>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/module_mgr.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/identity.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/sysinfo.h"
#include "platform/threads.h"
#include "platform/tlhelp32.h"
#include "platform/version.h"
#include "platform/winddiui.h"
#include "ui/convert_devmode.h"
#include "ui/entry_points.h"
#include "ui/first_install.h"
#include "ui/printer_events.h"
#include "ui/process_state.h"

namespace zv::ui {
namespace {

constexpr DWORD kPrinterEventUpdate = 8;              // PRINTER_EVENT_CONFIGURATION_UPDATE
constexpr DWORD kSilentOnUpdateBit = 1u << 17;        // setup +8
constexpr LONGLONG kDefaultInterval = 200000000;      // 20 s in 100-ns units
constexpr DWORD kInstallerWaitMs = 30000;
constexpr char16_t kInstallerFile[] = u"XnrInst.exe";
constexpr char16_t kInstallerProcess[] = u"XNRInst.exe";

// The call's printer-data object, deleted with any handle it opened.
struct EventPrinterData {
  CPrinterData* pd = NewCallPrinterData();
  ~EventPrinterData() {
    if (!pd) return;
    pd->CloseLocalPrinter();
    delete pd;
  }
  EventPrinterData() = default;
  EventPrinterData(const EventPrinterData&) = delete;
  EventPrinterData& operator=(const EventPrinterData&) = delete;
};

bool Bind(CPrinterData* pd, LPCWSTR pszPrinterName, bool bAccess, bool bPermission) {
  return pd->Setup(nullptr, pszPrinterName, CPrinterData::kPlatformX64, bAccess, bPermission, nullptr, false);
}

std::string NameForLog(CPrinterData* pd) {
  CHAR szName[260] = {};
  LPCWSTR pszFull = pd->GetFullPrinterName();
  if (pszFull) pd->CopyStringToMultiByte(szName, pszFull, true);
  szName[259] = 0;
  return szName;
}

bool ModelAutoConfigures(CPrinterData* pd) {
  return ModelHeaderWords(pd->GetModelHeader()).Has(model_header::kAutoConfigTool);
}

// One silent auto-configuration of the printer's device options.
void RunSilentAutoConfig(CPrinterData* pd, bool bForce, bool bLocalSystem, bool bDefaultUser, const char* pszFailLine) {
  CJSACT* pJsact = new (std::nothrow) CJSACT(pd);
  if (!pJsact) return;
  if (pJsact->Init()) {
    if (pJsact->SilentAutoConfig(bForce, bLocalSystem)) {
      pJsact->SaveData(true);
      pd->LoadCustomMediaNames(true, bDefaultUser);
      pd->ResetPrintTicketCache();
    } else {
      DebugPrint(pszFailLine, NameForLog(pd).c_str());
    }
  }
  delete pJsact;
}

bool IsWin7OrLater() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) return false;
  return v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 1);
}

// The registry form of the printer's name, for the per-user keys.
std::u16string RegistryName(CPrinterData* pd) {
  LPCWSTR pszFull = pd->GetFullPrinterName();
  std::vector<WCHAR> name(pszFull ? zv::StrLen(pszFull) + 1 : 1, 0);
  if (pszFull) std::memcpy(name.data(), pszFull, name.size() * sizeof(WCHAR));
  LPWSTR pszReg = pd->ConvertPrinterNameToRegPrinterName(name.data());
  return pszReg ? std::u16string(pszReg) : std::u16string();
}

bool ReadDword(HKEY hKey, LPCWSTR pszName, DWORD* pValue) {
  DWORD type = 0, cb = sizeof(DWORD);
  return RegQueryValueExW(hKey, pszName, nullptr, &type, reinterpret_cast<LPBYTE>(pValue), &cb) == ERROR_SUCCESS &&
         cb == sizeof(DWORD);
}

LONGLONG LocalNow() {
  SYSTEMTIME st{};
  GetSystemTime(&st);
  FILETIME utc{}, local{};
  if (!SystemTimeToFileTime(&st, &utc) || !FileTimeToLocalFileTime(&utc, &local)) return 0;
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(local.dwHighDateTime) << 32) | local.dwLowDateTime);
}

// Step 6 of the configuration update: true when the run may go ahead (the
// time is stored then).
bool ThrottlePasses(const std::u16string& regName) {
  const LONGLONG now = LocalNow();
  const std::u16string timerPath = std::u16string(u"Software\\Morvade Quel\\JACTimer\\") + regName;
  LONGLONG last = 0;
  HKEY hTimer = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, timerPath.c_str(), 0, KEY_READ, &hTimer) == ERROR_SUCCESS) {
    DWORD high = 0, low = 0;
    if (ReadDword(hTimer, u"TimeH", &high)) {
      last = static_cast<LONGLONG>(static_cast<ULONGLONG>(high) << 32);
      if (ReadDword(hTimer, u"TimeL", &low)) last += low;
    }
    RegCloseKey(hTimer);
  }
  LONGLONG interval = kDefaultInterval;
  HKEY hRoot = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\JACTimer", 0, KEY_READ, &hRoot) == ERROR_SUCCESS) {
    DWORD value = 0;
    if (ReadDword(hRoot, u"ZvInterval", &value)) interval = value;
    RegCloseKey(hRoot);
  }
  if (!(now < last || now - last > interval)) return false;
  HKEY hWrite = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, timerPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hWrite, nullptr) ==
      ERROR_SUCCESS) {
    const DWORD high = static_cast<DWORD>(static_cast<ULONGLONG>(now) >> 32);
    const DWORD low = static_cast<DWORD>(static_cast<ULONGLONG>(now) & 0xFFFFFFFFu);
    RegSetValueExW(hWrite, u"TimeH", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&high), sizeof high);
    RegSetValueExW(hWrite, u"TimeL", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&low), sizeof low);
    RegCloseKey(hWrite);
  }
  return true;
}

// Step 5: whether an earlier device query named the model.
bool DeviceNamedItsModel(const std::u16string& regName) {
  const std::u16string path = std::u16string(u"Software\\Morvade Quel\\BIDI Support\\") + regName;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  BYTE data[260] = {};
  DWORD type = 0, cb = sizeof data;
  const bool read = RegQueryValueExW(hKey, u"ModelName", nullptr, &type, data, &cb) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  return read && cb >= sizeof(WCHAR) && reinterpret_cast<const WCHAR*>(data)[0] != 0;
}

BOOL ConfigurationUpdate(CPrinterData* pd, LPWSTR pPrinterName) {
  if (!Bind(pd, pPrinterName, true, true)) return FALSE;
  EnsureDriverInstalled(pd);
  if (pd->IsThisClient()) return TRUE;
  DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_CONFIGURATION_UPDATE - Not client\n");
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (!pSetup || !(pSetup->dwOptionFlags & kSilentOnUpdateBit)) return TRUE;
  const std::u16string regName = RegistryName(pd);
  const bool throttled = ModelAutoConfigures(pd) ? DeviceNamedItsModel(regName) : true;
  if (!throttled || ThrottlePasses(regName)) {
    DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_CONFIGURATION_UPDATE - Do silent auto configuration\n");
    RunSilentAutoConfig(pd, false, false, false,
                        "DrvPrinterEvent(): PRINTER_EVENT_CONFIGURATION_UPDATE - Silent AutoConfig FAILED - %s\n");
  }
  DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_CONFIGURATION_UPDATE - END - %s\n", NameForLog(pd).c_str());
  return TRUE;
}

BOOL Initialize(CPrinterData* pd, LPWSTR pPrinterName, LPARAM lParam) {
  bool impersonating = false;
  if (lParam != 0 && IsWin7OrLater())
    impersonating = SetThreadToken(nullptr, reinterpret_cast<HANDLE>(lParam)) != FALSE;
  const bool bound = Bind(pd, pPrinterName, true, true);
  if (bound) {
    EnsureDriverInstalled(pd);
    if (ModelAutoConfigures(pd) && !pd->IsThisClient())
      RunSilentAutoConfig(pd, true, true, true,
                          "DrvPrinterEvent(): PRINTER_EVENT_INITIALIZE -  AutoConfig FAILED - %s\n");
  }
  if (impersonating && !RevertToSelf()) return FALSE;
  return bound ? TRUE : FALSE;
}

// The installer program's path in the system's driver folder.
std::u16string InstallerPath() {
  WCHAR szSystem[260] = {};
  if (!GetSystemDirectoryW(szSystem, 260)) szSystem[0] = 0;
  std::u16string path = std::u16string(szSystem) + u"\\spool\\drivers\\x64\\3\\" + kInstallerFile;
  if (path.size() > 259) path.resize(259);
  return path;
}

// Starts the program without waiting for it; the outcome goes to the debug
// output only.
void StartInstaller(LPCWSTR pszApplication, std::u16string commandLine) {
  if (commandLine.size() > 259) commandLine.resize(259);
  std::vector<WCHAR> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(pszApplication, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    DebugPrintW(u"DrvDriverEvent() - CreateProcess - XnrMntSvc.exe - SUCCESS...\n");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    DebugPrintW(u"DrvDriverEvent() - CreateProcess - XnrMntSvc.exe - ERROR! - %d\n", static_cast<int>(GetLastError()));
  }
}

// Ends every running installer; false when one does not end in time.
bool EndRunningInstallers() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return true;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool ok = true;
  for (BOOL more = Process32FirstW(snap, &entry); more && ok; more = Process32NextW(snap, &entry)) {
    if (zv::StrCmpI(entry.szExeFile, kInstallerProcess) != 0) continue;
    HANDLE hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID);
    if (!hProcess) continue;
    TerminateProcess(hProcess, 9);
    if (WaitForSingleObject(hProcess, kInstallerWaitMs) != WAIT_OBJECT_0) ok = false;
    CloseHandle(hProcess);
  }
  CloseHandle(snap);
  return ok;
}

// The server a printer's installer is started for (PRINTER_INFO_2).
std::u16string ServerNameOf(CPrinterData* pd) {
  DWORD cb = 0;
  pd->GetPrinterInfo(2, nullptr, 0, &cb);
  if (cb < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<BYTE> buffer(cb);
  if (!pd->GetPrinterInfo(2, buffer.data(), cb, &cb)) return {};
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  DebugPrintW(u"pInfo2W->pServerName = %s\n", pInfo->pServerName ? pInfo->pServerName : u"");
  std::u16string server = pInfo->pServerName ? pInfo->pServerName : u"";
  const std::u16string printer = pInfo->pPrinterName ? pInfo->pPrinterName : u"";
  if (printer.find(u"\\\\CSR|") != std::u16string::npos || printer.find(u"\\\\SSR|") != std::u16string::npos)
    server = server.size() > 6 ? server.substr(6) : std::u16string();
  return server;
}

}  // namespace

void LaunchInstaller(LPCWSTR pszCommandWord) {
  std::u16string word = pszCommandWord ? pszCommandWord : u"";
  if (word.size() > 31) word.resize(31);
  const std::u16string path = InstallerPath();
  DebugPrintW(u"path = %s\n", path.c_str());
  DebugPrintW(u"param = %s\n", word.c_str());
  const std::u16string line = path + u" " + word;
  DebugPrintW(u"param = %s\n", line.c_str());
  StartInstaller(path.c_str(), line);
}

void RemoveParsedDataFile(CPrinterData* pd) {
  ZV_TRACE_SCOPE("NtUI.cpp::RemoveParsedDataFile()");
  DWORD cb = 0;
  pd->GetDriverInfo(3, nullptr, 0, &cb);
  if (cb == 0) {
    DebugPrint(" *** NtUI.cpp::RemoveParsedDataFile(): Error! failed, error# %d\n", static_cast<int>(GetLastError()));
    return;
  }
  std::vector<BYTE> buffer(cb);
  if (cb < sizeof(DRIVER_INFO_3W) || !pd->GetDriverInfo(3, buffer.data(), cb, &cb)) return;
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  std::u16string file = pInfo->pDataFile ? pInfo->pDataFile : u"";
  if (file.size() > 259) file.resize(259);
  const size_t slash = file.rfind(u'\\');
  if (slash != std::u16string::npos) file = file.substr(slash + 1);
  const size_t dot = file.find(u'.');
  if (dot != std::u16string::npos) file.resize(dot);
  file += u".bin";
  WCHAR szFolder[260] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, reinterpret_cast<HANDLE>(-1), 0,
                       szFolder) != S_OK)
    return;
  const std::u16string path = std::u16string(szFolder) + u"\\Morvade\\" + file;
  DebugPrintW(u"NtUI.cpp::RemoveParsedDataFile - %s \n", file.c_str());
  DeleteFileW(path.c_str());
}

bool RemoveAllRegistryData(CPrinterData* pd) {
  ZV_TRACE_SCOPE("RemoveAllRegistryData()");
  InstallLockHold hold;
  HANDLE hPrinter = pd->GetPrinterHandle();
  if (!hPrinter) {
    DebugPrint("hPrinter == NULL\n");
    return false;
  }
  // All value names first: deleting while listing would move the indexes.
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR szName[512] = {};
    DWORD cchName = 0, type = 0, cbData = 0;
    BYTE data[1] = {};
    const DWORD result = EnumPrinterDataW(hPrinter, index, szName, 512, &cchName, &type, data, 0, &cbData);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) {
      DebugPrint("dwResult != ERROR_SUCCESS2!  dwError = %d\n", static_cast<int>(result));
      return false;
    }
    names.emplace_back(szName);
  }
  if (!names.empty()) DebugPrintW(u"pszValueName = %s\n", names.front().c_str());
  for (const std::u16string& name : names) {
    DebugPrintW(u"pszPos = %s\n", name.c_str());
    const DWORD result = DeletePrinterDataW(hPrinter, const_cast<LPWSTR>(name.c_str()));
    if (result != ERROR_SUCCESS)
      DebugPrint("RemoveAllRegistryData(): Error# %d - Could not delete the printer entry\n", static_cast<int>(result));
  }
  CHAR szName[260] = {};
  LPCWSTR pszFull = pd->GetFullPrinterName();
  pd->CopyStringAW(szName, 260, pszFull ? pszFull : u"", true);
  szName[259] = 0;
  for (CHAR* p = szName; *p; ++p)
    if (*p == '\\') *p = ',';
  pd->DeleteKey(HKEY_CURRENT_USER, (std::string("SOFTWARE\\Morvade Quel\\") + szName).c_str());
  WCHAR szWide[260] = {};
  pd->CopyStringWA(szWide, 260, szName, true);
  szWide[259] = 0;
  LPCWSTR pszDriver = pd->GetDriverName();
  if (pszDriver && zv::StrCmp(szWide, pszDriver) == 0)
    pd->DeleteKey(HKEY_CURRENT_USER, (std::string("SOFTWARE\\Morvade Quel\\BIDI Support\\") + szName).c_str());
  return true;
}

BOOL PrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD /*Flags*/, LPARAM lParam) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvPrinterEvent()", ": nDriverEvent = %d", DriverEvent);
  EventPrinterData call;
  CPrinterData* pd = call.pd;
  if (!pd) return FALSE;
  switch (static_cast<DWORD>(DriverEvent)) {
    case PRINTER_EVENT_CONFIGURATION_CHANGE:
      DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_CONFIGURATION_CHANGE\n");
      return TRUE;
    case PRINTER_EVENT_ADD_CONNECTION:
      DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_ADD_CONNECTION\n");
      if (!Bind(pd, pPrinterName, false, true)) return FALSE;
      EnsureDriverInstalled(pd);
      if (pd->IsThisClient()) LaunchInstaller(u"ADDXNSERVICE");
      return TRUE;
    case PRINTER_EVENT_DELETE_CONNECTION:
      DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_DELETE_CONNECTION\n");
      if (!Bind(pd, pPrinterName, false, false)) return FALSE;
      RemoveAllRegistryData(pd);
      return TRUE;
    case PRINTER_EVENT_INITIALIZE:
      DebugPrintW(u"DrvPrinterEvent(): PRINTER_EVENT_INITIALIZE printername = %s\n",
                  pPrinterName ? pPrinterName : u"");
      return Initialize(pd, pPrinterName, lParam);
    case PRINTER_EVENT_DELETE:
      DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_DELETE\n");
      if (!Bind(pd, pPrinterName, true, false)) return FALSE;
      RemoveAllRegistryData(pd);
      RemoveParsedDataFile(pd);
      return TRUE;
    case PRINTER_EVENT_CACHE_REFRESH:
      DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_CACHE_REFRESH\n");
      if (!Bind(pd, pPrinterName, true, true)) return FALSE;
      EnsureDriverInstalled(pd);
      EmptyThreadPrinterCache();
      return TRUE;
    case PRINTER_EVENT_CACHE_DELETE:
      DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_CACHE_DELETE\n");
      if (!Bind(pd, pPrinterName, false, false)) return FALSE;
      RemoveAllRegistryData(pd);
      return TRUE;
    case PRINTER_EVENT_ATTRIBUTES_CHANGED:
      DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_ATTRIBUTES_CHANGED\n");
      return TRUE;
    case kPrinterEventUpdate:
      DebugPrint("DrvPrinterEvent(): PRINTER_EVENT_CONFIGURATION_UPDATE\n");
      return ConfigurationUpdate(pd, pPrinterName);
    default: return TRUE;
  }
}

BOOL DriverEvent(DWORD dwDriverEvent, DWORD /*dwLevel*/, LPBYTE /*pDriverInfo*/, LPARAM /*lParam*/) {
  ZV_TRACE_SCOPE("DrvDriverEvent()", "dwDriverEvent = %d", static_cast<int>(dwDriverEvent));
  if (dwDriverEvent == DRIVER_EVENT_INITIALIZE)
    LaunchInstaller(u"ADDXNSERVICE");
  else if (dwDriverEvent == DRIVER_EVENT_DELETE)
    LaunchInstaller(u"REMOVEXNSERVICE");
  return TRUE;
}

namespace {

class UpgradeLockHold {
 public:
  UpgradeLockHold() { EnterCriticalSection(&State().upgradeLock); }
  ~UpgradeLockHold() { LeaveCriticalSection(&State().upgradeLock); }
  UpgradeLockHold(const UpgradeLockHold&) = delete;
  UpgradeLockHold& operator=(const UpgradeLockHold&) = delete;
};

BOOL UpgradeBoundPrinter(CPrinterData* pd) {
  pd->RemoveBitmap_31();
  UpgradeLockHold hold;
  if (!pd->UpgradePrinter(false)) {
    DebugPrint(" *** DrvUpgradePrinter() - UpgradePrinter() failed! \n");
    return FALSE;
  }
  pd->JtUpgradePrinterSetup();
  pd->ProfileSaveDefaultDevMode(0);
  if (!pd->GetModuleMgr()) return FALSE;
  WriteUserModeDriverValue(pd);
  const std::u16string server = ServerNameOf(pd);
  DebugPrintW(u"wszServerName = %s\n", server.c_str());
  if (!EndRunningInstallers()) return FALSE;
  const std::u16string path = InstallerPath();
  DebugPrintW(u"path = %s\n", path.c_str());
  DebugPrintW(u"param = %s\n", u"");
  const std::u16string line = path + u" -r " + server;
  DebugPrintW(u"param = %s\n", line.c_str());
  StartInstaller(nullptr, line);
  RemoveParsedDataFile(pd);
  return TRUE;
}

}  // namespace

BOOL UpgradePrinter(DWORD /*dwLevel*/, LPBYTE pDriverUpgradeInfo) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvUpgradePrinter");
  EventPrinterData call;
  CPrinterData* pd = call.pd;
  if (!pd) return FALSE;
  if (!pDriverUpgradeInfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The printer name opens both levels of the information.
  LPWSTR pszPrinter = reinterpret_cast<DRIVER_UPGRADE_INFO_1*>(pDriverUpgradeInfo)->pPrinterName;
  if (!Bind(pd, pszPrinter, true, true)) {
    DebugPrint("DrvUpgradePrinter(): Error - Could not open the printer!\n");
    return FALSE;
  }
  try {
    return UpgradeBoundPrinter(pd);
  } catch (...) {
    DebugPrint(" *** DrvUpgradePrinter() - Caught an exception! \n");
    return FALSE;
  }
}

}  // namespace zv::ui
