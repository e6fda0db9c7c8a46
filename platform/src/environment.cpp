// Process environment variables.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/strings.h"
#include "platform/sysinfo.h"

namespace {
constexpr DWORD kErrorEnvVarNotFound = 203;  // ERROR_ENVVAR_NOT_FOUND
}

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name = zv::Utf16ToUtf8(lpName);
  const char* pszValue = std::getenv(name.c_str());
  if (!pszValue) {
    SetLastError(kErrorEnvVarNotFound);
    return 0;
  }
  std::u16string value = zv::Utf8ToUtf16(pszValue);
  if (!lpBuffer || nSize <= value.size()) return static_cast<DWORD>(value.size() + 1);
  std::memcpy(lpBuffer, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(value.size());
}
