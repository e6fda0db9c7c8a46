#include "framework/print_bridge.h"

#include <algorithm>

#include "platform/loader.h"
#include "platform/strings.h"

std::u16string ProcessProgramPath() {
  WCHAR szModule[MAX_PATH] = {};
  const DWORD cch = GetModuleFileNameW(nullptr, szModule, MAX_PATH);
  return std::u16string(szModule, std::min<DWORD>(cch, MAX_PATH - 1));
}

bool IsPrintBridgeProcess(std::u16string_view programPath) {
  return zv::FindI(programPath, u"splwow64.exe") != std::u16string_view::npos ||
         zv::FindI(programPath, u"printisolationhost.exe") != std::u16string_view::npos;
}

HKEY OpenPerUserKey(LPCWSTR pszPath, REGSAM sam, const std::function<void(const std::u16string&)>& onMiss) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, pszPath, 0, sam, &hKey) == ERROR_SUCCESS) return hKey;
  const std::u16string program = ProcessProgramPath();
  if (onMiss) onMiss(program);
  if (!IsPrintBridgeProcess(program)) return nullptr;
  HKEY hHive = nullptr;
  if (RegOpenCurrentUser(sam | KEY_WOW64_64KEY, &hHive) != ERROR_SUCCESS) return nullptr;
  hKey = nullptr;
  const LONG rc = RegOpenKeyExW(hHive, pszPath, 0, sam | KEY_WOW64_64KEY, &hKey);
  RegCloseKey(hHive);
  return rc == ERROR_SUCCESS ? hKey : nullptr;
}
