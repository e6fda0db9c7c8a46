// The printer values a profile keeps besides its DEVMODE: copied into the
// profile when it is saved, removed with it (profile_page.h).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/profile_api.h"
#include "framework/vqpm_policy.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "profile/profile_page.h"
#include "profiles/jtprofzvp.h"

namespace {

// Longest value name the walks take, in characters.
constexpr DWORD kValueNameChars = 260;

// The buffer holds 260 characters at two bytes each, and its last byte is kept out of the
// conversion so that the zero fill always ends the string. A text that does not fit or cannot be
// converted gives an empty string, not a cut one.
std::string Narrow(const char16_t* psz) {
  char sz[kValueNameChars * 2 + 1] = {};
  const int n = WideCharToMultiByte(CP_ACP, 0, psz, -1, sz, static_cast<int>(sizeof(sz)) - 1, nullptr, nullptr);
  return n > 0 ? std::string(sz) : std::string();
}

}  // namespace

// Values go into the store under the profile's nProfRegNum, so the profile must already be in the
// list. The source type is dropped: whatever it was, the bytes are stored as REG_BINARY. True
// means the profile was found and the value was handed on.
bool ApiControlSetProfil::WriteProfileValue(HKEY /*hRoot*/, LPCSTR pszProfile, LPCSTR pszValueName, DWORD /*dwType*/,
                                            LPCVOID pData, DWORD cb) {
  JTPROFZVP* pStore = GetProfileStore();
  if (!pStore || !m_pProfileStore || !pszProfile || !pszValueName) return false;
  const ProfileListNode* pNode = m_pProfileStore->FindProfile(pszProfile);
  if (!pNode) return false;
  pStore->SetProfileValue(pszProfile, pNode->nProfRegNum, pszValueName, pData, cb, REG_BINARY);
  return true;
}

// One of three sources is read: a table of names when the printer has a server name and this is
// not a client, the printer's own data, or the user's key. True means the source could be read,
// even if it held nothing that a profile keeps.
bool ApiControlSetProfil::SaveProfilePrinterRegData(HKEY hRoot, LPCSTR pszProfile) {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !pszProfile) return false;
  // The server's name: a connection's values are read one by one by name.
  std::string server;
  std::vector<BYTE> info;
  if (const PRINTER_INFO_2W* pInfo = PrinterInfo2(&info)) {
    if (pInfo->pServerName) server = Narrow(pInfo->pServerName).substr(0, 259);
  }
  if (!server.empty() && !m_bClient) {
    for (const ProfilePrinterValue& entry : ProfilePrinterValueTable) {
      DWORD cb = 0;
      // A call without a buffer only asks for the size; a value still at 0 bytes afterwards is
      // absent or empty and is passed over.
      pd->GetPrinterRegData(entry.szName, nullptr, &cb);
      if (cb == 0) continue;
      std::vector<BYTE> data(cb, 0);
      if (!pd->GetPrinterRegData(entry.szName, data.data(), &cb) || cb == 0) continue;
      const char* pszStored = ProfileSnapshotName(entry.szName);
      if (pszStored && pszProfile[0])
        WriteProfileValue(hRoot, pszProfile, pszStored, entry.dwType, data.data(), std::min<DWORD>(cb, data.size()));
    }
    return true;
  }

  // Every other printer: its values walked in the order they were written,
  // from the printer's own data or, for the per-user store, the user's key.
  auto keep = [&](const char16_t* pszName, DWORD dwType, const BYTE* pData, DWORD cb) {
    // The walks hand over whatever they meet; this is the filter. A value without a stored name in
    // ProfileSnapshotName is not part of a profile and is dropped.
    const std::string name = Narrow(pszName);
    if (const char* pszStored = ProfileSnapshotName(name.c_str()))
      WriteProfileValue(hRoot, pszProfile, pszStored, dwType, pData, cb);
  };
  if (!m_bClient || m_bServerStore) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    PRINTER_DEFAULTSW read{nullptr, nullptr, PRINTER_ACCESS_USE};
    // Administer access is tried first, then plain use access, which lets a user without rights
    // over the printer still save its values.
    if ((!OpenPrinterW(m_wszPrinterName, &h, &admin) || !h) && (!OpenPrinterW(m_wszPrinterName, &h, &read) || !h))
      return false;
    for (DWORD i = 0;; ++i) {
      WCHAR name[kValueNameChars] = {};
      DWORD cbName = 0, dwType = 0, cbData = 0;
      // The name's room is given in bytes here (520), while RegEnumValueW below counts characters
      // (260). With no data buffer, ERROR_MORE_DATA is the normal answer for a value that has
      // data; another error, such as the end of the list, stops the walk.
      DWORD rc = EnumPrinterDataW(h, i, name, sizeof(name), &cbName, &dwType, nullptr, 0, &cbData);
      if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
      std::vector<BYTE> data(cbData, 0);
      rc = EnumPrinterDataW(h, i, name, sizeof(name), &cbName, &dwType, data.data(), cbData, &cbData);
      if (rc != ERROR_SUCCESS) {
        if (rc == ERROR_MORE_DATA) continue;  // a name longer than the walk takes
        break;
      }
      keep(name, dwType, data.data(), cbData);
    }
    ClosePrinter(h);
    return true;
  }
  const std::u16string key = PolicyUserKey(pd, pd->GetFullPrinterName());
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS &&
      RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
    return false;
  for (DWORD i = 0;; ++i) {
    WCHAR name[kValueNameChars] = {};
    DWORD cchName = kValueNameChars, dwType = 0, cbData = 0;
    LONG rc = RegEnumValueW(hKey, i, name, &cchName, nullptr, &dwType, nullptr, &cbData);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
    std::vector<BYTE> data(cbData, 0);
    // The size query replaced cchName with the length of the name, without its terminator. Left
    // like that, the second call would find the name's buffer one character short and the value
    // would be skipped.
    cchName = kValueNameChars;
    rc = RegEnumValueW(hKey, i, name, &cchName, nullptr, &dwType, data.data(), &cbData);
    if (rc != ERROR_SUCCESS) {
      // Only this value is skipped: i still moves on, so those after it are read.
      if (rc == ERROR_MORE_DATA) continue;
      break;
    }
    keep(name, dwType, data.data(), cbData);
  }
  RegCloseKey(hKey);
  return true;
}

// The number that selects the stored data comes from the profile's list node, so this has to run
// before RemoveProfile takes that node away.
bool ApiControlSetProfil::DeleteProfilePrinterRegData(LPCSTR pszProfile) {
  DebugPrint("DeleteProfilePrinterRegData - %s\n", pszProfile ? pszProfile : "");
  JTPROFZVP* pStore = GetProfileStore();
  const ProfileListNode* pNode = (m_pProfileStore && pszProfile) ? m_pProfileStore->FindProfile(pszProfile) : nullptr;
  if (!pNode || !pStore) {
    DebugPrint("Error - Could not find the node.\n");
    return false;
  }
  pStore->DeleteProfileData(pszProfile, pNode->nProfRegNum);
  return true;
}
