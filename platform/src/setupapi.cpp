// The setup source list (platform/setupapi.h) on the registry.
#include "platform/setupapi.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kSetupKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Setup";
constexpr char16_t kSourcesValue[] = u"Installation Sources";

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameText(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The entries of one hive's list; false when the list is there but cannot
// be read (a missing key or value is an empty list).
bool ReadList(HKEY hRoot, std::vector<std::u16string>* pEntries) {
  HKEY hKey = nullptr;
  LONG rc = RegOpenKeyExW(hRoot, kSetupKey, 0, KEY_QUERY_VALUE, &hKey);
  if (rc == ERROR_FILE_NOT_FOUND) return true;
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  DWORD type = 0, cb = 0;
  rc = RegQueryValueExW(hKey, kSourcesValue, nullptr, &type, nullptr, &cb);
  std::vector<BYTE> bytes;
  if (rc == ERROR_SUCCESS && cb > 0) {
    bytes.resize(cb);
    rc = RegQueryValueExW(hKey, kSourcesValue, nullptr, &type, bytes.data(), &cb);
  }
  RegCloseKey(hKey);
  if (rc == ERROR_FILE_NOT_FOUND) return true;
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  if (type != REG_MULTI_SZ) return true;
  // Strings ended by a zero each; the bytes read may lack the last ones.
  const size_t n = std::min<size_t>(cb, bytes.size()) / sizeof(char16_t);
  std::u16string text(n, u'\0');
  std::copy_n(bytes.data(), n * sizeof(char16_t), reinterpret_cast<BYTE*>(text.data()));
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(u'\0', at), text.size());
    if (end == at) break;
    pEntries->push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

bool WriteList(HKEY hRoot, const std::vector<std::u16string>& entries) {
  HKEY hKey = nullptr;
  LONG rc = RegCreateKeyExW(hRoot, kSetupKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr);
  if (rc == ERROR_SUCCESS) {
    std::u16string text;
    for (const std::u16string& e : entries) {
      text += e;
      text += u'\0';
    }
    text += u'\0';
    rc = RegSetValueExW(hKey, kSourcesValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size() * sizeof(char16_t)));
    RegCloseKey(hKey);
  }
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

// "D:\i386" is "D:\"; "\\server\share\amd64\" is "\\server\share\".
std::u16string StripPlatform(std::u16string path) {
  size_t end = path.size();
  while (end > 0 && (path[end - 1] == u'\\' || path[end - 1] == u'/')) --end;
  const size_t sep = path.find_last_of(u"\\/", end == 0 ? 0 : end - 1);
  if (sep == std::u16string::npos) return path;
  const std::u16string last = path.substr(sep + 1, end - sep - 1);
  for (const char16_t* platform : {u"i386", u"amd64", u"ia64", u"x86", u"x64"})
    if (SameText(last, platform)) return path.substr(0, sep + 1);
  return path;
}

}  // namespace

BOOL SetupQuerySourceListW(DWORD Flags, PCWSTR** List, UINT* Count) {
  if (!List || !Count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *List = nullptr;
  *Count = 0;
  const bool bUser = (Flags & SRCLIST_USER) || !(Flags & SRCLIST_SYSTEM);
  const bool bSystem = (Flags & SRCLIST_SYSTEM) || !(Flags & SRCLIST_USER);
  std::vector<std::u16string> entries;
  if (bUser && !ReadList(HKEY_CURRENT_USER, &entries)) return FALSE;
  if (bSystem && !ReadList(HKEY_LOCAL_MACHINE, &entries)) return FALSE;
  if (entries.empty()) return TRUE;
  auto* list = new (std::nothrow) PCWSTR[entries.size()]();
  if (!list) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::u16string e = (Flags & SRCLIST_NOSTRIPPLATFORM) ? entries[i] : StripPlatform(entries[i]);
    auto* copy = new (std::nothrow) WCHAR[e.size() + 1];
    if (!copy) {
      SetupFreeSourceListW(&list, static_cast<UINT>(i));
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    std::copy(e.begin(), e.end(), copy);
    copy[e.size()] = 0;
    list[i] = copy;
  }
  *List = list;
  *Count = static_cast<UINT>(entries.size());
  return TRUE;
}

BOOL SetupFreeSourceListW(PCWSTR** List, UINT Count) {
  if (!List) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (*List) {
    for (UINT i = 0; i < Count; ++i) delete[] (*List)[i];
    delete[] *List;
  }
  *List = nullptr;
  return TRUE;
}

BOOL SetupAddToSourceListW(DWORD Flags, PCWSTR Source) {
  if (!Source || !*Source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Neither list named: as SRCLIST_SYSIFADMIN.
  const bool bAdminChoice = (Flags & SRCLIST_SYSIFADMIN) || !(Flags & (SRCLIST_SYSTEM | SRCLIST_USER));
  const bool bSystem = (Flags & SRCLIST_SYSTEM) || (bAdminChoice && !(Flags & SRCLIST_USER) && zv::spooler::IsAdministrator());
  const HKEY hRoot = bSystem ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  std::vector<std::u16string> entries;
  if (!ReadList(hRoot, &entries)) return FALSE;
  const std::u16string source(Source);
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const std::u16string& e) { return SameText(e, source); }),
                entries.end());
  if (Flags & SRCLIST_APPEND)
    entries.push_back(source);
  else
    entries.insert(entries.begin(), source);
  return WriteList(hRoot, entries) ? TRUE : FALSE;
}
