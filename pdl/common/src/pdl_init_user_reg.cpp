// Per-user registry values of the job's printer, under HKCU
// "SOFTWARE\Morvade Quel\<printer>", and the removal of the "PrinterName"
// hand-off value.
#include <string>

#include "framework/debug.h"
#include "job_settings.h"
#include "pdl/pdl_init.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kRootKey[] = u"SOFTWARE\\Morvade Quel";
constexpr char16_t kHandOffValue[] = u"PrinterName";

std::u16string ProcessPath() {
  WCHAR sz[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, sz, MAX_PATH);
  sz[MAX_PATH - 1] = u'\0';
  return sz;
}

bool IsProcess(const std::u16string& path, std::u16string_view image) {
  return zv::FindI(path, image) != std::u16string::npos;
}

// The print bridge and the print isolation host reach the user's values
// through the user's own hive.
bool IsBridgeProcess(const std::u16string& path) {
  return IsProcess(path, u"printisolationhost.exe") || IsProcess(path, u"splwow64.exe");
}

// Opens a key under HKCU; when that fails, logs the process path and, in the
// bridge processes, opens it under the current user's hive (64-bit view).
HKEY OpenUserKey(const std::u16string& path, REGSAM sam, bool bHiveFallback, const char16_t* pszLogLine) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, sam, &hKey) == ERROR_SUCCESS) return hKey;
  if (!bHiveFallback) return nullptr;
  const std::u16string process = ProcessPath();
  DebugPrintW(pszLogLine, process.c_str());
  if (!IsBridgeProcess(process)) return nullptr;
  HKEY hHive = nullptr;
  if (RegOpenCurrentUser(sam | KEY_WOW64_64KEY, &hHive) != ERROR_SUCCESS) return nullptr;
  hKey = nullptr;
  const LONG rc = RegOpenKeyExW(hHive, path.c_str(), 0, sam | KEY_WOW64_64KEY, &hKey);
  RegCloseKey(hHive);
  return rc == ERROR_SUCCESS ? hKey : nullptr;
}

// The "PrinterName" hand-off value (at most 520 bytes) as the narrow name the
// per-user key is built from: the low byte of each character. Empty when
// the value is missing.
std::string ReadHandOffName(HKEY hKey) {
  WCHAR sz[261] = {};
  DWORD cb = 520;
  DWORD type = 0;
  if (RegQueryValueExW(hKey, kHandOffValue, nullptr, &type, reinterpret_cast<LPBYTE>(sz), &cb) != ERROR_SUCCESS)
    return {};
  sz[260] = u'\0';
  std::string narrow;
  for (const WCHAR* p = sz; *p; ++p) narrow.push_back(static_cast<char>(*p & 0xFF));
  return narrow;
}

// "SOFTWARE\Morvade Quel\<name>" with the narrow name in its registry form
// and every backslash made a comma; empty for an empty name.
std::u16string PrinterKeyPathOfNarrow(CApiPrinterData* pData, const std::string& narrow) {
  if (narrow.empty() || narrow.size() >= MAX_PATH) return {};
  char sz[MAX_PATH] = {};
  narrow.copy(sz, MAX_PATH - 1);
  if (pData) pData->ConvertPrinterNameToRegPrinterNameA(sz);
  sz[MAX_PATH - 1] = '\0';
  for (char* p = sz; *p; ++p)
    if (*p == '\\') *p = ',';
  return std::u16string(kRootKey) + u"\\" + zv::MultiByteToU16(CP_ACP, sz);
}

// The same for a wide printer name, narrowed through the ANSI code page.
std::u16string PrinterKeyPath(CApiPrinterData* pData, const std::u16string& printerName) {
  if (printerName.empty()) return {};
  return PrinterKeyPathOfNarrow(pData, zv::U16ToMultiByte(CP_ACP, printerName));
}

std::u16string WidenName(LPCSTR psz) { return psz ? zv::MultiByteToU16(CP_ACP, psz) : std::u16string(); }

std::u16string NameOrEmpty(LPCWSTR psz) { return psz ? std::u16string(psz) : std::u16string(); }

// The base's widening of a narrow text: through the device-text code page,
// byte by byte when there is none.
std::u16string WidenWithCodePage(DWORD dwCodePage, LPCSTR psz) {
  if (!psz) return {};
  if (dwCodePage != 0) return zv::MultiByteToU16(dwCodePage, psz);
  std::u16string wide;
  for (const char* p = psz; *p; ++p) wide.push_back(static_cast<unsigned char>(*p));
  return wide;
}

// The per-user read; bHiveFallback adds the bridge processes' own-hive try.
bool ReadPerUserValue(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData, CApiPrintJob* pJob, bool bHiveFallback) {
  CApiPrinterData* pPrinter = pdl_detail::PrinterDataOf(pJob);
  if (!pPrinter) return false;
  HKEY hRoot = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRootKey, 0, KEY_READ, &hRoot) != ERROR_SUCCESS) return false;

  const std::u16string fullName = NameOrEmpty(pPrinter->GetFullPrinterName());
  const std::u16string connectionName = NameOrEmpty(pPrinter->GetConnectionName());
  // In the print bridge the application's printer is handed over by name;
  // without that value the printer's own name serves.
  std::string handOff;
  if (IsProcess(ProcessPath(), u"splwow64.exe")) handOff = ReadHandOffName(hRoot);
  RegCloseKey(hRoot);

  constexpr char16_t kLog[] = u"CPDLInit::GetJobAccountID - wszModuleName: %s\n";
  const bool bOtherName = fullName != connectionName;
  auto openConnectionKey = [&]() {
    return OpenUserKey(PrinterKeyPath(pPrinter, connectionName), KEY_READ, bHiveFallback, kLog);
  };
  HKEY hKey = OpenUserKey(handOff.empty() ? PrinterKeyPath(pPrinter, fullName) : PrinterKeyPathOfNarrow(pPrinter, handOff),
                          KEY_READ, bHiveFallback, kLog);
  if (!hKey && bOtherName) hKey = openConnectionKey();
  if (!hKey) return false;

  const std::u16string valueName = WidenName(pszValueName);
  const DWORD cbGiven = pcbData ? *pcbData : 0;
  LONG rc = RegQueryValueExW(hKey, valueName.c_str(), nullptr, nullptr, static_cast<LPBYTE>(pData), pcbData);
  if (rc != ERROR_SUCCESS && bOtherName) {
    RegCloseKey(hKey);
    hKey = openConnectionKey();
    if (!hKey) return false;
    if (pcbData) *pcbData = cbGiven;
    rc = RegQueryValueExW(hKey, valueName.c_str(), nullptr, nullptr, static_cast<LPBYTE>(pData), pcbData);
  }
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

}  // namespace

bool CPDLInit::GetJobAccountID(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData, CApiPrintJob* pJob) {
  return ReadPerUserValue(pszValueName, pData, pcbData, pJob, true);
}

bool CPDLInit::GetUserReg(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData, CApiPrintJob* pJob) {
  return ReadPerUserValue(pszValueName, pData, pcbData, pJob, false);
}

bool CPDLInit::DeleteUserReg(LPCSTR pszValueName, CApiPrintJob* pJob) {
  if (!pszValueName) return false;
  DebugPrint("Enter CPrinterData::DeleteUserReg\n");
  constexpr char16_t kLog[] = u"CPDLInit::DeleteUserReg() - wszModuleName: %s\n";
  HKEY hRoot = OpenUserKey(kRootKey, KEY_READ, true, kLog);
  if (!hRoot) return false;
  // The printer comes from the hand-off value only, in every process.
  const std::string name = ReadHandOffName(hRoot);
  RegCloseKey(hRoot);
  if (name.empty()) return false;

  LONG rc = ERROR_FILE_NOT_FOUND;
  const std::u16string path = PrinterKeyPathOfNarrow(pdl_detail::PrinterDataOf(pJob), name);
  if (HKEY hKey = path.empty() ? nullptr : OpenUserKey(path, KEY_ALL_ACCESS, true, kLog)) {
    rc = RegDeleteValueW(hKey, WidenWithCodePage(m_dwCodePage, pszValueName).c_str());
    RegCloseKey(hKey);
  }
  DebugPrint("Out CPrinterData::DeleteUserReg\n");
  return rc == ERROR_SUCCESS;
}

bool CPDLInit::DeleteRegValue(LPCSTR pszKeyPath, LPCSTR pszValueName) {
  if (!pszKeyPath || !pszValueName) return false;
  // The key path is widened byte by byte, whatever the device-text code page.
  const std::u16string path = WidenWithCodePage(0, pszKeyPath);
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS &&
      RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &hKey, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG rc = RegDeleteValueW(hKey, WidenWithCodePage(m_dwCodePage, pszValueName).c_str());
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}
