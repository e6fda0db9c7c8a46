// The binding editor's list of well-known applications (default_app_list.h).
#include "profile/default_app_list.h"

#include <cstdio>
#include <cstring>

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

// Counted in characters without the terminator, so a stored entry may take 520 characters, or 1040
// bytes, before LoadDefaultAppList passes over it.
constexpr size_t kMaxEntryChars = 519;
constexpr size_t kMaxFieldChars = 259;
constexpr char kExcludedEntry[] = "<AppName>MS Office Outlook</AppName><AppExe>OUTLOOK.exe</AppExe>";

struct DefaultEntry {
  const char16_t* name;
  const char16_t* exe;
};
constexpr DefaultEntry kDefaults[] = {
    {u"MS Office Word", u"WINWORD.exe"},     {u"MS Office Excel", u"EXCEL.exe"},
    {u"MS Office PowerPoint", u"POWERPNT.exe"}, {u"Internet Explorer", u"iexplore.exe"},
    {u"Adobe Reader", u"AcroRd32.exe"},      {u"Notepad", u"notepad.exe"},
};

std::string Narrow(const std::u16string& text, UINT nCodePage) {
  if (text.empty()) return {};
  // This first call measures. The length is passed explicitly, so no terminator is counted into
  // the size of the result.
  const int n = WideCharToMultiByte(nCodePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(nCodePage, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::u16string Widen(const std::string& text, UINT nCodePage) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(nCodePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(nCodePage, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Takes what lies between the first opening mark and the first closing mark after it; adjoining
// marks give an empty text and still count as found. pOut is written on success alone.
bool Between(const std::u16string& text, const std::u16string& open, const std::u16string& close,
             std::u16string* pOut) {
  const size_t a = text.find(open);
  if (a == std::u16string::npos) return false;
  const size_t b = text.find(close, a + open.size());
  if (b == std::u16string::npos) return false;
  *pOut = text.substr(a + open.size(), b - a - open.size());
  return true;
}

}  // namespace

std::u16string DefaultAppListKey(LPCWSTR pszPrinterName, UINT nCodePage) {
  std::string name = Narrow(pszPrinterName ? std::u16string(pszPrinterName) : std::u16string(), nCodePage);
  // A backslash would split the name into further registry key levels, so "\\srv\prn" becomes
  // ",,srv,prn". A null printer name leaves this part of the path empty.
  for (char& c : name)
    if (c == '\\') c = ',';
  return Widen("SOFTWARE\\Morvade Quel\\" + name + "\\ABPAppList", nCodePage);
}

// Three digits with leading zeros: entry 7 is stored as "007_ABP_APP". LoadDefaultAppList reads
// and writes its entries under these names, counting from 1.
std::u16string DefaultAppValueName(INT nEntry) {
  char sz[32];
  std::snprintf(sz, sizeof(sz), "%03d_ABP_APP", nEntry);
  std::u16string out;
  for (const char* p = sz; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  return out;
}

std::u16string FormatAppRecord(const std::u16string& name, const std::u16string& exe) {
  return u"<AppName>" + name + u"</AppName><AppExe>" + exe + u"</AppExe>";
}

// Parses into a local record, so *pApp keeps its old content when a mark is missing, a field is
// empty or a field is longer than 259 characters.
bool ParseAppRecord(const std::u16string& text, DefaultApp* pApp) {
  if (!pApp || text.size() > kMaxEntryChars) return false;
  DefaultApp app;
  if (!Between(text, u"<AppName>", u"</AppName>", &app.name) || !Between(text, u"<AppExe>", u"</AppExe>", &app.exe))
    return false;
  if (app.name.empty() || app.exe.empty() || app.name.size() > kMaxFieldChars || app.exe.size() > kMaxFieldChars)
    return false;
  *pApp = std::move(app);
  return true;
}

bool IsExcludedAppRecord(const std::u16string& text, UINT nCodePage) {
  const std::string narrow = Narrow(text, nCodePage);
  // A prefix comparison, byte for byte: text after the record does not matter, while a difference
  // in case does.
  return narrow.compare(0, std::strlen(kExcludedEntry), kExcludedEntry) == 0;
}

// An existing key is final: its readable entries are returned even when there are none, so a list
// that was emptied does not get the defaults back. When the key cannot be opened, the defaults are
// returned and, if the key can be created, written for the next call. *pbCreated becomes true on
// that last path alone.
std::vector<DefaultApp> LoadDefaultAppList(LPCWSTR pszPrinterName, UINT nCodePage, bool* pbCreated) {
  if (pbCreated) *pbCreated = false;
  std::vector<DefaultApp> apps;
  const std::u16string key = DefaultAppListKey(pszPrinterName, nCodePage);
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
    DWORD dwTotal = 0, cb = sizeof(dwTotal), dwType = 0;
    if (RegQueryValueExW(h, u"Total", nullptr, &dwType, reinterpret_cast<BYTE*>(&dwTotal), &cb) != ERROR_SUCCESS ||
        cb != sizeof(dwTotal))
      dwTotal = 0;
    // A missing or wrongly sized total counts as 0 and reads nothing. A gap in the numbering is
    // skipped and does not end the list.
    for (INT n = 1; n <= static_cast<INT>(dwTotal) && n <= kMaxDefaultApps; ++n) {
      const std::u16string value = DefaultAppValueName(n);
      DWORD cbText = 0;
      if (RegQueryValueExW(h, value.c_str(), nullptr, &dwType, nullptr, &cbText) != ERROR_SUCCESS || cbText == 0)
        continue;
      // Longer than an entry can be: skipped without reading it.
      if (cbText > (kMaxEntryChars + 1) * sizeof(char16_t)) continue;
      // One character more than the value needs and filled with zeros, so a value stored without a
      // terminator still ends inside the buffer.
      std::u16string text(cbText / sizeof(char16_t) + 1, u'\0');
      if (RegQueryValueExW(h, value.c_str(), nullptr, &dwType, reinterpret_cast<BYTE*>(text.data()), &cbText) !=
          ERROR_SUCCESS)
        continue;
      text.resize(std::char_traits<char16_t>::length(text.c_str()));
      if (IsExcludedAppRecord(text, nCodePage)) continue;
      DefaultApp app;
      if (ParseAppRecord(text, &app)) apps.push_back(std::move(app));
      else DebugPrint("LoadDefaultAppList - entry %d is skipped\n", n);
    }
    RegCloseKey(h);
    return apps;
  }
  // Failing to create the key is no error for the caller: h stays null, nothing is written, and
  // the defaults are still returned.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    h = nullptr;
  DWORD dwCount = 0;
  for (const DefaultEntry& e : kDefaults) {
    ++dwCount;
    const std::u16string text = FormatAppRecord(e.name, e.exe);
    if (h)
      RegSetValueExW(h, DefaultAppValueName(static_cast<INT>(dwCount)).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    apps.push_back({e.name, e.exe});
  }
  if (h) {
    // The count last, once every entry is there.
    RegSetValueExW(h, u"Total", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwCount), sizeof(dwCount));
    RegCloseKey(h);
    if (pbCreated) *pbCreated = true;
  }
  return apps;
}
