#include "framework/modeldata/reg_read.h"

bool RegReadValueA(HKEY hRoot, const char* pszSubKey, const char* pszValue, BYTE* pData, DWORD* pcbData) {
  if (!pcbData) return false;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(hRoot, pszSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  const LONG rc = RegQueryValueExA(hKey, pszValue, nullptr, nullptr, pData, pcbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}
