// CPrinterData: settings sets. A set is a named copy of the driver's own
// printer-data values (names beginning with "Jt") and a default DEVMODE,
// kept in the printer's driver data below a root key the caller passes:
//
//   prefixed form  values "_<set>_<value>" and "_<set>_Default DevMode"
//                  directly in PrinterDriverData;
//   sub-key form   a sub-key <set> of PrinterDriverData holding the values
//                  under their own names and "Default DevMode".
//
// A set can be written as a text file (ExportSettingsToFile). Values are
// read into buffers of the size the enumeration reports; one that changes
// while it is read is asked for again.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

constexpr char16_t kPrintersKey[] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr char16_t kDriverDataKey[] = u"\\PrinterDriverData";
constexpr char16_t kDefaultDevMode[] = u"Default DevMode";
constexpr char kDefaultDevModeA[] = "Default DevMode";
constexpr std::u16string_view kOwnPrefix = u"Jt";
constexpr char kExportMark[] = "ZVDriver";
constexpr DWORD kMaxValueName = MAX_PATH;  // characters, terminator excluded
constexpr int kReadAttempts = 4;

// One value of an enumeration.
struct EnumeratedValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
  bool bRead = false;  // type and data were read
};

// The value at an index. ERROR_SUCCESS with the value (its data possibly
// unread), ERROR_MORE_DATA for a value whose name is too long to be taken
// (skipped), any other result ends the enumeration.
LONG EnumValue(HKEY hKey, DWORD dwIndex, EnumeratedValue* pOut) {
  *pOut = EnumeratedValue{};
  WCHAR szName[kMaxValueName + 1] = {};
  DWORD cchName = kMaxValueName + 1;
  DWORD type = 0;
  DWORD cbData = 0;
  LONG rc = RegEnumValueW(hKey, dwIndex, szName, &cchName, nullptr, &type, nullptr, &cbData);
  if (rc != ERROR_SUCCESS) return rc;
  pOut->name.assign(szName, cchName);
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    pOut->data.assign(cbData, 0);
    DWORD cb = cbData;
    cchName = kMaxValueName + 1;
    rc = RegEnumValueW(hKey, dwIndex, szName, &cchName, nullptr, &type, cbData ? pOut->data.data() : nullptr, &cb);
    if (rc == ERROR_MORE_DATA && cb > cbData) {
      cbData = cb;  // the value grew since it was measured
      continue;
    }
    if (rc != ERROR_SUCCESS || cb > cbData) break;
    pOut->data.resize(cb);
    pOut->type = type;
    pOut->bRead = true;
    break;
  }
  return ERROR_SUCCESS;
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// The single-byte form of a value name; false when it does not convert
// exactly (such a name cannot be given to the single-byte helpers).
bool NarrowName(const std::u16string& name, std::string* pOut) {
  bool bDefault = false;
  *pOut = zv::U16ToMultiByte(CP_ACP, name, &bDefault);
  return !bDefault && zv::MultiByteToU16(CP_ACP, *pOut) == name;
}

// A set name the operations accept: not empty, no key separator, and its
// prefixed value names ("_<set>_Default DevMode" the longest one kept) fit
// a value name.
bool IsUsableSetName(LPCSTR pszSetName, std::u16string* pWide) {
  if (!pszSetName || !*pszSetName) return false;
  *pWide = zv::MultiByteToU16(CP_ACP, pszSetName);
  if (pWide->empty() || pWide->find(u'\\') != std::u16string::npos) return false;
  return pWide->size() + 2 + std::char_traits<char16_t>::length(kDefaultDevMode) <= kMaxValueName;
}

std::u16string SetPrefix(const std::u16string& set) { return u"_" + set + u"_"; }

class OpenKey {
 public:
  OpenKey() = default;
  OpenKey(HKEY hRoot, const std::u16string& path, REGSAM access) { Open(hRoot, path, access); }
  ~OpenKey() {
    if (h_) RegCloseKey(h_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  bool Open(HKEY hRoot, const std::u16string& path, REGSAM access) {
    if (RegOpenKeyExW(hRoot, path.c_str(), 0, access, &h_) != ERROR_SUCCESS) h_ = nullptr;
    return h_ != nullptr;
  }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

// Opens the key that holds a set: the driver data itself for the prefixed
// form, else the set's sub-key. False for an unusable name or a missing key.
bool OpenSetKey(const std::u16string& driverData, HKEY hRoot, LPCSTR pszSetName, bool bPrefixed, REGSAM access,
                std::u16string* pSet, OpenKey* pKey) {
  if (driverData.empty() || !IsUsableSetName(pszSetName, pSet)) return false;
  return pKey->Open(hRoot, bPrefixed ? driverData : driverData + u"\\" + *pSet, access);
}

// Calls fn(value) for every value of the key, index by index, while the
// enumeration answers success or more data. fn returns false to stop,
// or sets *pbStay = false when it removed the value (the index then stays).
template <typename Fn>
void ForEachValue(HKEY hKey, Fn fn) {
  for (DWORD i = 0;;) {
    EnumeratedValue v;
    const LONG rc = EnumValue(hKey, i, &v);
    if (rc == ERROR_MORE_DATA) {
      ++i;
      continue;
    }
    if (rc != ERROR_SUCCESS) return;
    bool bStay = true;
    if (!fn(v, &bStay)) return;
    if (bStay) ++i;
  }
}

class ExportFile {
 public:
  explicit ExportFile(const std::u16string& path) {
    h_ = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~ExportFile() { Close(); }
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  bool Write(std::string_view bytes) {
    if (bytes.empty()) return true;
    DWORD done = 0;
    return WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  }
  bool Line(std::string_view text) { return Write(text) && Write("\r\n"); }
  bool Close() {
    if (h_ == INVALID_HANDLE_VALUE) return true;
    const bool bOk = CloseHandle(h_) != FALSE;
    h_ = INVALID_HANDLE_VALUE;
    return bOk;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

const char* TypeLine(DWORD type) {
  switch (type) {
    case REG_SZ:
      return "REG_SZ";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    default:
      return nullptr;
  }
}

std::string HexLine(const std::vector<BYTE>& data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(2 * data.size());
  for (BYTE b : data) {
    s += kDigits[b >> 4];
    s += kDigits[b & 0xF];
  }
  return s;
}

}  // namespace

std::u16string CPrinterData::SettingsDriverDataPath() {
  const std::u16string printer = RegPrinterName(m_szFullPrinterName);
  if (printer.empty()) return {};
  return kPrintersKey + printer + kDriverDataKey;
}

bool CPrinterData::SaveSettingsValues(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) {
  ZV_TRACE_SCOPE("CPrinterData::SaveSettingsValues()");
  // With the flag the caller passes the whole prefix ("_<set>_"), else the
  // sub-key's name.
  std::u16string set;
  OpenKey key;
  if (!OpenSetKey(SettingsDriverDataPath(), hRoot, pszSetName, true, KEY_ALL_ACCESS, &set, &key)) return false;
  const std::string setA = pszSetName;
  // The values are taken first: the prefixed form writes into the key being
  // enumerated.
  std::vector<EnumeratedValue> values;
  ForEachValue(key.get(), [&](const EnumeratedValue& v, bool*) {
    if (v.bRead && StartsWith(v.name, kOwnPrefix)) values.push_back(v);
    return true;
  });
  for (const EnumeratedValue& v : values) {
    std::string name;
    if (!NarrowName(v.name, &name)) continue;
    const DWORD cb = static_cast<DWORD>(v.data.size());
    const BYTE* pData = v.data.empty() ? nullptr : v.data.data();
    bool bOk;
    if (bPrefixed) {
      const std::string prefixed = setA + name;
      bOk = set.size() + v.name.size() <= kMaxValueName &&
            SetPrinterSubKeyValue(hRoot, nullptr, prefixed.c_str(), v.type, pData, cb, false);
    } else {
      bOk = SetPrinterSubKeyValue(hRoot, pszSetName, name.c_str(), v.type, pData, cb, true);
    }
    if (!bOk) DebugPrint("CPrinterData::SaveSettingsValues(): Error - Could not save %s!\n", name.c_str());
  }
  return true;
}

bool CPrinterData::RestoreSettingsValues(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) {
  ZV_TRACE_SCOPE("CPrinterData::RestoreSettingsValues()");
  std::u16string set;
  OpenKey key;
  if (!OpenSetKey(SettingsDriverDataPath(), hRoot, pszSetName, bPrefixed, KEY_ALL_ACCESS, &set, &key)) return false;
  const std::u16string prefix = SetPrefix(set);
  const std::u16string devModeName = prefix + kDefaultDevMode;
  ForEachValue(key.get(), [&](const EnumeratedValue& v, bool*) {
    if (!v.bRead) return true;
    const DWORD cb = static_cast<DWORD>(v.data.size());
    const BYTE* pData = v.data.empty() ? nullptr : v.data.data();
    std::string name;
    if (bPrefixed) {
      // Of the set's prefixed values only its DEVMODE goes back.
      if (StartsWith(v.name, prefix) && v.name == devModeName)
        SetPrinterSubKeyValue(hRoot, nullptr, kDefaultDevModeA, v.type, pData, cb, false);
    } else if (StartsWith(v.name, kOwnPrefix) && NarrowName(v.name, &name)) {
      SetPrinterSubKeyValue(hRoot, nullptr, name.c_str(), v.type, pData, cb, false);
    }
    return true;
  });
  return true;
}

bool CPrinterData::LoadSettingsDevMode(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) {
  ZV_TRACE_SCOPE("CPrinterData::LoadSettingsDevMode()");
  std::u16string set;
  OpenKey key;
  if (!OpenSetKey(SettingsDriverDataPath(), hRoot, pszSetName, bPrefixed, KEY_ALL_ACCESS, &set, &key)) return false;
  const std::u16string name = bPrefixed ? SetPrefix(set) + kDefaultDevMode : std::u16string(kDefaultDevMode);
  DWORD cb = 0;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, &cb) != ERROR_SUCCESS || !cb) return false;
  std::vector<BYTE> stored(cb);
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, stored.data(), &cb) != ERROR_SUCCESS ||
      cb > stored.size())
    return false;
  stored.resize(cb);

  // The stored DEVMODE replaces the current one only when its sizes can be
  // trusted and are those of the current DEVMODE: a copy cut to the current
  // size would leave a header naming bytes that are not there.
  const bool bAnsi = GetPlatform() == 3;
  BYTE* pCurrent = bAnsi ? reinterpret_cast<BYTE*>(GetDevModeA()) : reinterpret_cast<BYTE*>(GetDevModeW());
  const DWORD cbCurrent = bAnsi ? GetDevModeSizeA() : GetDevModeSizeW();
  DWORD cbStored = 0;
  if (!pCurrent || !IsDevModeWithinBuffer(stored.data(), stored.size(),
                                          bAnsi ? DevModeCharSet::kAnsi : DevModeCharSet::kWide, &cbStored))
    return false;
  const size_t sizeAt = bAnsi ? offsetof(DEVMODEA, dmSize) : offsetof(DEVMODEW, dmSize);
  if (cbStored != cbCurrent || std::memcmp(stored.data() + sizeAt, pCurrent + sizeAt, 2 * sizeof(WORD)) != 0) {
    DebugPrint("CPrinterData::LoadSettingsDevMode(): Error - The stored DEVMODE does not fit!\n");
    return false;
  }
  std::memcpy(pCurrent, stored.data(), cbCurrent);
  NotifyPrivateDataChanged();
  return true;
}

bool CPrinterData::DeleteSavedSettings(HKEY hRoot, LPCSTR pszSetName, bool bPrefixed) {
  ZV_TRACE_SCOPE("CPrinterData::DeleteSavedSettings()");
  std::u16string set;
  const std::u16string path = SettingsDriverDataPath();
  if (!bPrefixed)
    return !path.empty() && IsUsableSetName(pszSetName, &set) && DeleteKeyW(hRoot, (path + u"\\" + set).c_str());
  OpenKey key;
  if (!OpenSetKey(path, hRoot, pszSetName, true, KEY_ALL_ACCESS, &set, &key)) return false;
  const std::u16string prefix = SetPrefix(set);
  bool bOk = true;
  ForEachValue(key.get(), [&](const EnumeratedValue& v, bool* pbStay) {
    if (!StartsWith(v.name, prefix)) return true;
    if (RegDeleteValueW(key.get(), v.name.c_str()) == ERROR_SUCCESS) {
      *pbStay = false;
    } else {
      bOk = false;
    }
    return true;
  });
  return bOk;
}

bool CPrinterData::CopyDevModeToProfileData(HKEY hRoot, LPCSTR pszSetName) {
  DebugPrint("CopyDevModeToProfileData\n");
  std::u16string set;
  if (!IsUsableSetName(pszSetName, &set)) return false;
  const std::u16string printer = RegPrinterName(m_szFullPrinterName);
  if (printer.empty()) return false;
  OpenKey key(hRoot, kPrintersKey + printer, KEY_READ);
  if (!key.get()) return false;
  DWORD type = 0;
  DWORD cb = 0;
  if (RegQueryValueExW(key.get(), kDefaultDevMode, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS) return false;
  std::vector<BYTE> data(cb);
  if (RegQueryValueExW(key.get(), kDefaultDevMode, nullptr, &type, cb ? data.data() : nullptr, &cb) !=
          ERROR_SUCCESS ||
      cb > data.size())
    return false;
  return SetPrinterSubKeyValue(hRoot, pszSetName, kDefaultDevModeA, type, cb ? data.data() : nullptr, cb, true);
}

bool CPrinterData::ExportSettingsToFile(HKEY hRoot, LPCSTR pszSetName, DWORD dwNumber, LPCSTR pszText,
                                        LPCSTR pszFileName) {
  ZV_TRACE_SCOPE("CPrinterData::ExportSettingsToFile()");
  std::u16string set;
  if (!IsUsableSetName(pszSetName, &set) || !pszFileName || !*pszFileName) return false;
  const std::u16string fileName = zv::MultiByteToU16(CP_ACP, pszFileName);
  ExportFile file(fileName);
  if (!file.ok()) {
    // The caption names the file the export could not create.
    MessageBoxW(nullptr, u"Error Opening File for Writing", fileName.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!file.Line(kExportMark) || !file.Line(pszSetName) || !file.Line(std::to_string(dwNumber)) ||
      !file.Line(pszText ? pszText : "") || !file.Write("\f"))
    return false;
  OpenKey key;
  if (!OpenSetKey(SettingsDriverDataPath(), hRoot, pszSetName, false, KEY_READ, &set, &key)) return false;
  bool bOk = true;
  bool bEnded = false;
  for (DWORD i = 0; bOk; ++i) {
    EnumeratedValue v;
    const LONG rc = EnumValue(key.get(), i, &v);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) {
      bEnded = rc == ERROR_NO_MORE_ITEMS;
      break;
    }
    bOk = file.Line(zv::U16ToMultiByte(CP_ACP, v.name));
    if (!bOk || !v.bRead) continue;
    if (const char* pszType = TypeLine(v.type)) bOk = file.Line(pszType);
    if (bOk) bOk = file.Line(HexLine(v.data));
  }
  if (!bOk || !bEnded) return false;
  return file.Line("") && file.Close();
}
