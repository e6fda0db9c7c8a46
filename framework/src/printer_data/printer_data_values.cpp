// CPrinterData: printer-data values, per-user values and registry access.
//
// Per-printer values are the spooler's printer data of the printer, read and
// written through the spooler alone: a write the spooler refuses fails (it
// is never made behind the spooler's back in the registry). From Windows
// Vista on they are written through a handle with full access, and a client
// of a shared printer does not write them at all.
//
// Per-user values live under the current user's key
// "SOFTWARE\Morvade Quel\<printer>", the printer being the registry form of
// the full printer name (or, second, of the connection name) with every
// backslash turned into a comma.
//
// Value names are single-byte texts, widened through the ANSI code page; a
// null name is the key's default value. Only names and result codes are
// logged, never value data.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "framework/debug.h"
#include "framework/print_bridge.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kPerUserRoot[] = u"SOFTWARE\\Morvade Quel\\";
constexpr char16_t kPrintersKey[] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr char16_t kDriverDataKey[] = u"PrinterDriverData";
constexpr size_t kMaxSubKeyName = 256;
constexpr char kSetupValue[] = "Setup";
constexpr char kDefaultDevModeMark[] = "Default DevMode";

// The byte offset of dmSize in a wide DEVMODE, and where the version of the
// first private block lies behind the public part.
constexpr size_t kDmSizeOffset = 68;
constexpr size_t kBlockVersionOffset = 8;
constexpr size_t kSetupVersionOffset = offsetof(PRINTER_SETUP, dwVersion);

// A single-byte value name in wide form: empty for a null name; false when
// it is longer than a value name may be.
bool WidenValueName(LPCSTR pszName, std::u16string* pOut) {
  pOut->clear();
  if (!pszName) return true;
  *pOut = zv::MultiByteToU16(CP_ACP, pszName);
  return pOut->size() <= MAX_PATH;
}

std::u16string Widen(LPCSTR psz) { return psz ? zv::MultiByteToU16(CP_ACP, psz) : std::u16string(); }

bool ContainsI(std::string_view hay, std::string_view needle) {
  return zv::FindI(zv::MultiByteToU16(CP_ACP, hay), zv::MultiByteToU16(CP_ACP, needle)) != std::u16string::npos;
}

template <typename T>
bool ReadAt(const BYTE* p, size_t cb, size_t offset, T* pValue) {
  if (!p || offset > cb || sizeof(T) > cb - offset) return false;
  std::memcpy(pValue, p + offset, sizeof(T));
  return true;
}

// The version of the first private block of a wide DEVMODE in its stored
// form: the u16 8 bytes behind its public part.
bool DevModeBlockVersion(const BYTE* p, size_t cb, WORD* pVersion) {
  WORD dmSize = 0;
  return ReadAt(p, cb, kDmSizeOffset, &dmSize) && ReadAt(p, cb, size_t{dmSize} + kBlockVersionOffset, pVersion);
}

// This process's program path, traced for pszCaller.
std::u16string TracedProgramPath(const char* pszCaller, const std::u16string& program) {
  if (IsDebug()) DebugPrintW(u"CPrinterData::%s() - wszModuleName: %s\n", Widen(pszCaller).c_str(), program.c_str());
  return program;
}

// Opens a per-user key under the current user; with bHive, in the print
// bridge processes, also through the user's own hive.
HKEY OpenUserKey(const std::u16string& path, REGSAM sam, bool bHive, const char* pszCaller) {
  if (path.empty()) return nullptr;
  if (!bHive) {
    HKEY hKey = nullptr;
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, sam, &hKey) == ERROR_SUCCESS ? hKey : nullptr;
  }
  return OpenPerUserKey(path.c_str(), sam,
                        [pszCaller](const std::u16string& program) { TracedProgramPath(pszCaller, program); });
}

// Creates a per-user key: under the current user, or in the print bridge
// processes under the user's own hive.
HKEY CreateUserKey(const std::u16string& path, const char* pszCaller) {
  if (path.empty()) return nullptr;
  HKEY hRoot = HKEY_CURRENT_USER;
  HKEY hHive = nullptr;
  REGSAM sam = KEY_ALL_ACCESS;
  if (IsPrintBridgeProcess(TracedProgramPath(pszCaller, ProcessProgramPath())) &&
      RegOpenCurrentUser(KEY_ALL_ACCESS | KEY_WOW64_64KEY, &hHive) == ERROR_SUCCESS) {
    hRoot = hHive;
    sam |= KEY_WOW64_64KEY;
  }
  HKEY hKey = nullptr;
  LONG rc = RegCreateKeyExW(hRoot, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &hKey, nullptr);
  if (hHive) RegCloseKey(hHive);
  return rc == ERROR_SUCCESS ? hKey : nullptr;
}

}  // namespace

// ---- Printer names in registry paths ---------------------------------------------

std::u16string CPrinterData::RegPrinterName(LPCWSTR pszPrinterName) {
  if (!pszPrinterName || !pszPrinterName[0] || zv::StrLen(pszPrinterName) >= MAX_PATH) return {};
  WCHAR szName[MAX_PATH] = {};
  zv::StrCopy(szName, MAX_PATH, pszPrinterName);
  ConvertPrinterNameToRegPrinterName(szName);
  return szName;
}

std::u16string CPrinterData::PerUserKeyPath(LPCWSTR pszPrinterName) {
  std::u16string name = RegPrinterName(pszPrinterName);
  if (name.empty()) return {};
  for (char16_t& c : name)
    if (c == u'\\') c = u',';
  return kPerUserRoot + name;
}

// ---- Printer data through the spooler --------------------------------------------

bool CPrinterData::EnsurePrinterHandle() {
  if (HasValidPrinterHandle()) return true;
  bool bOpened = OpenLocalPrinter();
  m_dwState = bOpened ? (m_dwState | kStateOwnPrinterHandle) : (m_dwState & ~kStateOwnPrinterHandle);
  return bOpened;
}

bool CPrinterData::GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  ZV_TRACE_SCOPE("CPrinterData::GetPrinterRegData()", " - %s", pszValueName ? pszValueName : "");
  DebugPrint("  szValueName = %s\n", pszValueName ? pszValueName : "");
  if (!EnsurePrinterHandle()) return false;
  std::u16string name;
  if (!WidenValueName(pszValueName, &name)) return false;
  DWORD type = 0;
  DWORD cbNeeded = 0;
  DWORD rc = GetPrinterDataW(m_hPrinter, name.c_str(), &type, static_cast<LPBYTE>(pData), pcbData ? *pcbData : 0,
                             &cbNeeded);
  if (pcbData) *pcbData = cbNeeded;
  return rc == ERROR_SUCCESS;
}

bool CPrinterData::SetPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData) {
  ZV_TRACE_SCOPE("CPrinterData::SetPrinterRegData()", " - %s", pszValueName ? pszValueName : "");
  DebugPrint("szValueName = %s\n", pszValueName ? pszValueName : "");
  if (!EnsurePrinterHandle()) return false;
  std::u16string name;
  if (!WidenValueName(pszValueName, &name)) return false;

  HANDLE hWrite = nullptr;
  DWORD dwResult = ERROR_INVALID_HANDLE;
  if (!IsWinVistaOrLater())
    hWrite = m_hPrinter;
  else if (!IsThisClient())  // a client of a shared printer leaves its data to the server
    hWrite = GetOwnHandle();

  if (hWrite && pData) {
    // Never replace a stored record or default DEVMODE of a newer layout.
    const BYTE* pNew = static_cast<const BYTE*>(pData);
    const bool bSetup = pszValueName && zv::EqualsI(name, u"Setup");
    const bool bDevMode = pszValueName && ContainsI(pszValueName, kDefaultDevModeMark);
    if (bSetup || bDevMode) {
      DWORD cbStored = 0;
      GetPrinterRegData(pszValueName, nullptr, &cbStored);
      std::unique_ptr<BYTE[]> stored(cbStored ? new (std::nothrow) BYTE[cbStored]() : nullptr);
      if (stored && GetPrinterRegData(pszValueName, stored.get(), &cbStored)) {
        if (bSetup) {
          DWORD dwOld = 0, dwNew = 0;
          if (ReadAt(stored.get(), cbStored, kSetupVersionOffset, &dwOld) &&
              ReadAt(pNew, cbData, kSetupVersionOffset, &dwNew) && dwOld > dwNew) {
            DebugPrint("CPrinterData::SetPrinterRegData() - stored %s is newer (%u > %u), kept\n", kSetupValue, dwOld,
                       dwNew);
            return true;
          }
        } else {
          WORD wOld = 0, wNew = 0;
          if (DevModeBlockVersion(stored.get(), cbStored, &wOld) && DevModeBlockVersion(pNew, cbData, &wNew) &&
              wOld > wNew) {
            DebugPrint("CPrinterData::SetPrinterRegData() - stored DEVMODE is newer (%u > %u), kept\n", wOld, wNew);
            return true;
          }
        }
      }
    }
  }

  if (hWrite) dwResult = SetPrinterDataW(hWrite, name.c_str(), dwType, static_cast<const BYTE*>(pData), cbData);
  if (dwResult == ERROR_ACCESS_DENIED)
    DebugPrint("CPrinterData::SetPrinterRegData() - dwResult == ERROR_ACCESS_DENIED\n");
  DebugPrint("CPrinterData::SetPrinterRegData() - dwResult - %d\n", static_cast<int>(dwResult));
  if (dwResult != ERROR_SUCCESS) {
    DebugPrint("CPrinterData::SetPrinterRegData(): Error# %d - Could not set the registery data!\n",
               static_cast<int>(dwResult));
    m_bNoRegistryAccess = true;
    return false;
  }
  return true;
}

bool CPrinterData::SetPrinterReg(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData, HANDLE hPrinter) {
  ZV_TRACE_SCOPE("CPrinterData::SetPrinterReg()");
  DebugPrint("szValueName = %s\n", pszValueName ? pszValueName : "");
  if (!hPrinter) return false;
  std::u16string name;
  if (!WidenValueName(pszValueName, &name)) return false;
  return SetPrinterDataW(hPrinter, name.c_str(), dwType, static_cast<const BYTE*>(pData), cbData) == ERROR_SUCCESS;
}

bool CPrinterData::SetPrinterRegDataEx(LPCWSTR pszKeyName, LPCSTR pszValueName, DWORD dwType, LPCVOID pData,
                                       DWORD cbData) {
  if (!EnsurePrinterHandle()) return false;
  std::u16string name;
  if (!pszKeyName || !WidenValueName(pszValueName, &name)) return false;
  DWORD rc = SetPrinterDataExW(m_hPrinter, pszKeyName, name.c_str(), dwType, static_cast<const BYTE*>(pData), cbData);
  if (rc != ERROR_SUCCESS) {
    DebugPrint("CPrinterData::SetPrinterRegData(): Error# %d - Could not set the registery data!\n",
               static_cast<int>(rc));
    return false;
  }
  return true;
}

// ---- The printer's driver data in the registry ----------------------------------

bool CPrinterData::GetLocalPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  ZV_TRACE_SCOPE("CPrinterData::GetLocalPrinterRegData()", " - %s", pszValueName ? pszValueName : "");
  std::u16string printer = RegPrinterName(m_szPrinterName);
  std::u16string name;
  if (printer.empty() || !WidenValueName(pszValueName, &name)) return false;
  std::u16string path = kPrintersKey + printer + u"\\" + kDriverDataKey;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  LONG rc = RegQueryValueExW(hKey, name.c_str(), nullptr, &type, static_cast<LPBYTE>(pData), pcbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool CPrinterData::SetLocalPrinterRegData(LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cbData,
                                          bool bCreate) {
  ZV_TRACE_SCOPE("CPrinterData::SetLocalPrinterRegData()", "- %s", pszValueName ? pszValueName : "");
  std::u16string printer = RegPrinterName(m_szPrinterName);
  std::u16string name;
  if (printer.empty() || !WidenValueName(pszValueName, &name)) return false;
  std::u16string path = kPrintersKey + printer + u"\\" + kDriverDataKey;
  HKEY hKey = nullptr;
  LONG rc = bCreate ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &hKey, nullptr)
                    : RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &hKey);
  if (rc != ERROR_SUCCESS) return false;
  rc = RegSetValueExW(hKey, name.c_str(), 0, dwType, static_cast<const BYTE*>(pData), cbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool CPrinterData::SetPrinterSubKeyValue(HKEY hRoot, LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType,
                                         LPCVOID pData, DWORD cbData, bool bCreate) {
  std::u16string printer = RegPrinterName(m_szFullPrinterName);
  std::u16string subKey = Widen(pszSubKey);
  std::u16string name;
  if (printer.empty() || subKey.size() >= MAX_PATH || !WidenValueName(pszValueName, &name)) return false;
  std::u16string path = kPrintersKey + printer + u"\\" + kDriverDataKey;
  if (!subKey.empty()) path += u"\\" + subKey;
  HKEY hKey = nullptr;
  LONG rc = bCreate ? RegCreateKeyExW(hRoot, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                      nullptr, &hKey, nullptr)
                    : RegOpenKeyExW(hRoot, path.c_str(), 0, KEY_SET_VALUE, &hKey);
  if (rc != ERROR_SUCCESS) return false;
  rc = RegSetValueExW(hKey, name.c_str(), 0, dwType, static_cast<const BYTE*>(pData), cbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool CPrinterData::GetPrinterSubKeyValue(HKEY hRoot, LPCSTR pszSubKey, LPCSTR pszValueName, LPVOID pData,
                                         LPDWORD pcbData) {
  std::u16string printer = RegPrinterName(m_szFullPrinterName);
  std::u16string subKey = Widen(pszSubKey);
  std::u16string name;
  if (printer.empty() || subKey.size() >= MAX_PATH || !WidenValueName(pszValueName, &name)) return false;
  std::u16string path = kPrintersKey + printer + u"\\" + kDriverDataKey;
  if (!subKey.empty()) path += u"\\" + subKey;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hRoot, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  LONG rc = RegQueryValueExW(hKey, name.c_str(), nullptr, &type, static_cast<LPBYTE>(pData), pcbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

// ---- Per-user values ----------------------------------------------------------------

bool CPrinterData::SetUserReg(LPCSTR pszValueName, LPCVOID pData, DWORD dwType, DWORD cbData) {
  ZV_TRACE_SCOPE("CPrinterData::SetUserReg()");
  DebugPrint("CPrinterData::SetUserReg() - %s\n", pszValueName ? pszValueName : "");
  std::u16string name;
  if (!WidenValueName(pszValueName, &name)) return false;
  const std::u16string fullPath = PerUserKeyPath(m_szFullPrinterName);
  const std::u16string connectionPath = PerUserKeyPath(m_szConnectionName);

  HKEY hKey = OpenUserKey(fullPath, KEY_ALL_ACCESS, true, "SetUserReg");
  if (!hKey && !zv::EqualsI(fullPath, connectionPath))
    hKey = OpenUserKey(connectionPath, KEY_ALL_ACCESS, true, "SetUserReg");
  if (!hKey) hKey = CreateUserKey(fullPath.empty() ? connectionPath : fullPath, "SetUserReg");
  if (!hKey) return false;
  LONG rc = RegSetValueExW(hKey, name.c_str(), 0, dwType, static_cast<const BYTE*>(pData), cbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool CPrinterData::SetUserRegW(LPCWSTR pszKeyPath, LPCSTR pszValueName) {
  std::u16string name;
  if (!pszKeyPath || !WidenValueName(pszValueName, &name)) return false;
  std::u16string printer = RegPrinterName(m_szFullPrinterName);
  if (printer.empty()) return false;
  std::replace(printer.begin(), printer.end(), u'\\', u',');
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, pszKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &hKey, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG rc = RegSetValueExW(hKey, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(printer.c_str()),
                                 static_cast<DWORD>((printer.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool CPrinterData::GetUserReg(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) {
  ZV_TRACE_SCOPE("CPrinterData::GetUserReg");
  std::u16string name;
  if (!WidenValueName(pszValueName, &name)) return false;
  const std::u16string fullPath = PerUserKeyPath(m_szFullPrinterName);
  const std::u16string connectionPath = PerUserKeyPath(m_szConnectionName);
  DebugPrint("szSubKey = %s\n", pszValueName ? pszValueName : "");
  DebugPrintW(u"szKey = %s\n", fullPath.c_str());

  // The caller's size is kept for a second try.
  const DWORD cbGiven = pcbData ? *pcbData : 0;
  auto query = [&](HKEY hKey) {
    if (pcbData) *pcbData = cbGiven;
    DWORD type = 0;
    LONG rc = RegQueryValueExW(hKey, name.c_str(), nullptr, &type, static_cast<LPBYTE>(pData), pcbData);
    RegCloseKey(hKey);
    return rc;
  };

  DebugPrintW(u"1 wszTemp = %s\n", fullPath.c_str());
  LONG rc = ERROR_FILE_NOT_FOUND;
  if (HKEY hKey = OpenUserKey(fullPath, KEY_READ, true, "GetUserReg")) {
    rc = query(hKey);
    DebugPrint("1 dwResult = %d\n", static_cast<int>(rc));
    if (rc == ERROR_SUCCESS) return true;
  }
  if (connectionPath.empty() || zv::EqualsI(fullPath, connectionPath)) return false;
  DebugPrintW(u"2 wszTemp = %s\n", connectionPath.c_str());
  if (HKEY hKey = OpenUserKey(connectionPath, KEY_READ, false, "GetUserReg")) {
    rc = query(hKey);
    DebugPrint("2 dwResult = %d\n", static_cast<int>(rc));
  }
  return rc == ERROR_SUCCESS;
}

bool CPrinterData::DeleteUserReg(LPCSTR pszValueName) {
  if (!pszValueName) return false;
  DebugPrint("Enter CPrinterData::DeleteUserReg\n");
  std::u16string name;
  if (!WidenValueName(pszValueName, &name)) return false;
  const std::u16string fullPath = PerUserKeyPath(m_szFullPrinterName);
  const std::u16string connectionPath = PerUserKeyPath(m_szConnectionName);

  HKEY hKey = OpenUserKey(fullPath, KEY_ALL_ACCESS, false, "DeleteUserReg");
  if (!hKey && !zv::EqualsI(fullPath, connectionPath))
    hKey = OpenUserKey(connectionPath, KEY_ALL_ACCESS, true, "DeleteUserReg");
  // Without a key there is no value to delete; no empty key is left behind.
  LONG rc = ERROR_FILE_NOT_FOUND;
  if (hKey) {
    rc = RegDeleteValueW(hKey, name.c_str());
    RegCloseKey(hKey);
  }
  DebugPrint("Out CPrinterData::DeleteUserReg\n");
  return rc == ERROR_SUCCESS;
}

bool CPrinterData::SetPrinterNameValue(LPCSTR pszKeyPath, LPCSTR pszValueName) {
  if (!pszKeyPath) return false;
  std::u16string name;
  if (!WidenValueName(pszValueName, &name)) return false;
  std::u16string printer = RegPrinterName(m_szFullPrinterName[0] ? m_szFullPrinterName : m_szConnectionName);
  if (printer.empty()) return false;
  for (char16_t& c : printer)
    if (c == u'\\') c = u',';
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, Widen(pszKeyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExW(hKey, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(printer.c_str()),
                           static_cast<DWORD>((printer.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

// ---- Key trees ----------------------------------------------------------------------

bool CPrinterData::DeleteKeyW(HKEY hRoot, LPCWSTR pszKeyPath) {
  ZV_TRACE_SCOPE("CPrinterData::DeleteKeyW()");
  if (!pszKeyPath) return false;
  DebugPrintW(u"wszKey = %s\n", pszKeyPath);
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hRoot, pszKeyPath, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return false;
  for (;;) {
    WCHAR szSub[kMaxSubKeyName + 1] = {};
    DWORD cch = kMaxSubKeyName + 1;
    if (RegEnumKeyExW(hKey, 0, szSub, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (!DeleteKeyW(hKey, szSub)) {
      DebugPrintW(u" *** DeleteKey() failed! key = %s\n", szSub);
      break;
    }
  }
  RegCloseKey(hKey);
  return RegDeleteKeyW(hRoot, pszKeyPath) == ERROR_SUCCESS;
}

bool CPrinterData::DeleteKey(HKEY hRoot, LPCSTR pszKeyPath) {
  ZV_TRACE_SCOPE("CPrinterData::DeleteKey()");
  DebugPrint("szKey = %s\n", pszKeyPath ? pszKeyPath : "");
  if (!pszKeyPath) return false;
  return DeleteKeyW(hRoot, Widen(pszKeyPath).c_str());
}

bool CPrinterData::DeletePerUserPrinterKey() {
  if (m_szPrinterName[0] == u'\0') return false;
  std::u16string path = kPrintersKey;
  path += m_szPrinterName;
  return DeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}
