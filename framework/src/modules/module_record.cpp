// The record operations of the module manager (module_record.h).
#include "framework/module_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "framework/debug.h"
#include "framework/module_exports.h"
#include "platform/registry.h"

namespace {

const char* const kStems[] = {kModuleStemFeatureSet, kModuleStemPdl, kModuleStemRender};

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsAsciiI(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// A text field of a record as text: at most 31 characters, whether or not
// the stored field has its terminator.
std::string_view FieldText(const char (&field)[32]) {
  return std::string_view(field, strnlen(field, kModuleRecordTextChars));
}

void SetField(char (&field)[32], std::string_view text) {
  std::memset(field, 0, sizeof(field));
  std::memcpy(field, text.data(), std::min(text.size(), kModuleRecordTextChars));
}

// Every text field ends within its 32 bytes from here on.
void TerminateFields(ModuleRecord* pRecord) {
  for (char* field : {pRecord->szModuleFile, pRecord->szFeatureSetClass, pRecord->szFilePattern,
                      pRecord->szControlSetClass}) {
    const size_t len = strnlen(field, kModuleRecordTextChars);
    std::memset(field + len, 0, 32 - len);
  }
}

// A module file named by a record, for a path in the driver folder: a bare
// file name (no folder step, no stream mark, not only dots and blanks).
bool IsBareFileName(std::string_view name) {
  if (name.empty()) return false;
  bool onlyDots = true;
  for (char c : name) {
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '.' && c != ' ') onlyDots = false;
  }
  return !onlyDots;
}

// Private-data ids of the older records, by module file.
struct OldModuleId {
  const char* pszPattern;
  WORD wPrivateDataId;
  bool bClearStandard;
};
const OldModuleId kOldModuleIds[] = {
    {"VQFs60_%s.dll", 1, false},     {"VQWM60_%s.dll", 20000, false}, {"VQPF60_%s.dll", 40000, false},
    {"VQSW60_%s.dll", 60000, true},  {"VQSP60_%s.dll", 60003, true},  {"VQPE60_%s.dll", 10000, false},
    {"VQLT60_%s.dll", 1, false},     {"VQPO60_%s.dll", 50000, false},
};

constexpr char kFirstFeatureSet[] = "FeatureSet1";

}  // namespace

bool FormatModuleValueName(LPSTR pszName, size_t cchName, LPCSTR pszStem, DWORD n) {
  if (!pszName || cchName == 0 || !pszStem) return false;
  const int written = std::snprintf(pszName, cchName, "%s%u", pszStem, static_cast<unsigned>(n));
  return written > 0 && static_cast<size_t>(written) < cchName;
}

// ---- One record --------------------------------------------------------------

bool CModuleRecords::GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) {
  ZV_TRACE_SCOPE("CModuleMgr::GetModuleRegistryEntry");
  if (!pszValueName || !pRecord) return false;
  std::memset(pRecord, 0, sizeof(*pRecord));
  DWORD cb = kModuleRecordSize;
  if (!m_host.GetPrinterRegData(pszValueName, pRecord, &cb) || cb == 0 || cb > kModuleRecordSize) {
    std::memset(pRecord, 0, sizeof(*pRecord));
    return false;
  }
  TerminateFields(pRecord);

  // The stored names become the installed files' names.
  for (char(*field)[32] : {&pRecord->szFilePattern, &pRecord->szModuleFile}) {
    char szPattern[32] = {};
    std::memcpy(szPattern, *field, sizeof(szPattern));
    char szResolved[32] = {};
    if (m_host.GetDLLNameFromEnvRegistry(szPattern, szResolved, sizeof(szResolved))) {
      szResolved[sizeof(szResolved) - 1] = '\0';
      SetField(*field, szResolved);
    }
  }

  // Every renderer record names the built-in render classes.
  const std::string_view pattern = FieldText(pRecord->szFilePattern);
  if (pattern.size() >= 4 && EqualsAsciiI(pattern.substr(0, 4), kRendererFilePrefix)) {
    if (!EqualsAsciiI(FieldText(pRecord->szFeatureSetClass), kRendererFeatureSetClass))
      SetField(pRecord->szFeatureSetClass, kRendererFeatureSetClass);
    if (!EqualsAsciiI(FieldText(pRecord->szControlSetClass), kRendererControlSetClass))
      SetField(pRecord->szControlSetClass, kRendererControlSetClass);
  }
  return true;
}

bool CModuleRecords::SetModuleRegistryEntry(LPCSTR pszValueName, const ModuleRecord* pRecord) {
  ZV_TRACE_SCOPE("CModuleMgr::SetModuleRegistryEntry");
  char szFile[32] = "blank!!!";
  if (pRecord) {
    const std::string_view file = FieldText(pRecord->szModuleFile);
    std::memset(szFile, 0, sizeof(szFile));
    std::memcpy(szFile, file.data(), file.size());
  }
  DebugPrint(" szEntryName - %s, szCoreFileName - %s\n", pszValueName ? pszValueName : "blank", szFile);
  if (!pszValueName || !pRecord) return false;
  if (!m_host.SetPrinterRegData(pszValueName, REG_BINARY, pRecord, kModuleRecordSize)) {
    DebugPrint("CModuleMgr::SetModuleRegistryEntry(): Registry Entry %s not set\n", pszValueName);
    return false;
  }
  return true;
}

bool CModuleRecords::DeleteModuleRegistryEntry(LPCSTR pszStem, DWORD n) {
  // Number 0 is no record: "deleting" it would move record 1 out of reach.
  if (!pszStem || n == 0) return false;
  static const BYTE kEmpty = 0;
  char szName[kModuleValueNameSize] = {};
  if (!FormatModuleValueName(szName, sizeof(szName), pszStem, n)) return false;
  if (!m_host.SetPrinterRegData(szName, REG_BINARY, &kEmpty, 0)) return false;
  m_host.DeletePrinterRegData(szName);

  for (DWORD m = n + 1; m != 0; ++m) {
    char szFrom[kModuleValueNameSize] = {};
    char szTo[kModuleValueNameSize] = {};
    ModuleRecord record;
    if (!FormatModuleValueName(szFrom, sizeof(szFrom), pszStem, m) ||
        !FormatModuleValueName(szTo, sizeof(szTo), pszStem, m - 1) || !GetModuleRegistryEntry(szFrom, &record))
      return true;
    // A record that could not be moved stays where it is rather than being
    // deleted with no copy left.
    if (!SetModuleRegistryEntry(szTo, &record)) return false;
    m_host.SetPrinterRegData(szFrom, REG_BINARY, &kEmpty, 0);
    m_host.DeletePrinterRegData(szFrom);
  }
  return true;
}

// ---- Lists ------------------------------------------------------------------

template <typename Visit>
DWORD CModuleRecords::WalkRecords(LPCSTR pszStem, DWORD dwFirst, Visit visit) {
  DWORD count = 0;
  if (!pszStem) return 0;
  for (DWORD n = dwFirst;; ++n) {
    char szName[kModuleValueNameSize] = {};
    ModuleRecord record;
    if (!FormatModuleValueName(szName, sizeof(szName), pszStem, n) || !GetModuleRegistryEntry(szName, &record))
      break;
    visit(count, record);
    ++count;
    if (n == 0xFFFFFFFFu) break;
  }
  return count;
}

bool CModuleRecords::ListModuleIds(LPCSTR pszStem, DWORD dwFirst, LPDWORD pIds, LPDWORD pdwCount) {
  if (!pdwCount) return false;
  const DWORD room = pIds ? *pdwCount : 0;
  *pdwCount = WalkRecords(pszStem, dwFirst, [&](DWORD i, const ModuleRecord& record) {
    if (i < room) pIds[i] = (static_cast<DWORD>(record.wPrivateDataId) << 16) | record.wPrivateDataSubId;
  });
  return true;
}

bool CModuleRecords::ListModuleRecords(LPCSTR pszStem, DWORD dwFirst, ModuleListEntry* pEntries, LPDWORD pdwCount) {
  if (!pdwCount) return false;
  const DWORD room = pEntries ? *pdwCount : 0;
  *pdwCount = WalkRecords(pszStem, dwFirst, [&](DWORD i, const ModuleRecord& record) {
    if (i >= room) return;
    ModuleListEntry& entry = pEntries[i];
    std::memset(&entry, 0, sizeof(entry));
    const std::string_view file = FieldText(record.szModuleFile);
    for (size_t k = 0; k < file.size(); ++k) entry.szFileName[k] = static_cast<WCHAR>(static_cast<BYTE>(file[k]));
    entry.bNotStandard = (record.dwFlags & kModuleFlagStandard) ? 0 : 1;
    entry.bActive = (record.dwFlags & kModuleFlagActive) ? 1 : 0;
    entry.ullFileVersion = record.ullFileVersion;
  });
  return true;
}

namespace {

// Lists the three stems into one array: counts first, then fills each
// stem's part with the room that is left (the records may change between
// the two walks, so no part is given more than the room).
template <typename T, typename List>
bool ListAllStems(T* pItems, LPDWORD pdwCount, List list) {
  if (!pdwCount) return false;
  const DWORD room = pItems ? *pdwCount : 0;
  DWORD total = 0;
  for (const char* stem : kStems) {
    DWORD count = 0;
    list(stem, nullptr, &count);
    total += count;
  }
  bool filled = false;
  if (pItems && room >= total) {
    DWORD used = 0;
    for (const char* stem : kStems) {
      const DWORD left = room - used;
      DWORD count = left;
      list(stem, left ? pItems + used : nullptr, &count);
      used += std::min(count, left);
    }
    filled = true;
  }
  *pdwCount = total;
  return filled;
}

}  // namespace

bool CModuleRecords::GetModuleIdList(LPDWORD pIds, LPDWORD pdwCount) {
  return ListAllStems(pIds, pdwCount,
                      [this](LPCSTR stem, LPDWORD ids, LPDWORD count) { ListModuleIds(stem, 1, ids, count); });
}

bool CModuleRecords::GetInstalledModuleList(ModuleListEntry* pEntries, LPDWORD pdwCount) {
  return ListAllStems(pEntries, pdwCount, [this](LPCSTR stem, ModuleListEntry* entries, LPDWORD count) {
    ListModuleRecords(stem, 1, entries, count);
  });
}

// ---- Lookup, enabling ---------------------------------------------------------

bool CModuleRecords::FindModuleRecordByFile(LPCSTR pszStem, DWORD dwFirst, LPCSTR pszFile, ModuleRecord* pRecord,
                                            LPSTR pszName, size_t cchName) {
  if (!pszStem || !pszFile || !pRecord || !pszName || cchName == 0) return false;
  for (DWORD n = dwFirst;; ++n) {
    if (!FormatModuleValueName(pszName, cchName, pszStem, n) || !GetModuleRegistryEntry(pszName, pRecord))
      return false;
    if (EqualsAsciiI(FieldText(pRecord->szModuleFile), pszFile)) return true;
    if (n == 0xFFFFFFFFu) return false;
  }
}

bool CModuleRecords::IsModuleRecordActive(LPCSTR pszStem, DWORD n) {
  if (!pszStem || n == 0) return false;
  char szName[kModuleValueNameSize] = {};
  ModuleRecord record;
  if (!FormatModuleValueName(szName, sizeof(szName), pszStem, n) || !GetModuleRegistryEntry(szName, &record))
    return false;
  return (record.dwFlags & kModuleFlagActive) != 0;
}

DWORD CModuleRecords::SetModuleEnabled(LPCWSTR pszFile, INT /*nUnused*/, DWORD dwCommand) {
  if (!pszFile) return kModuleStatusFailed;
  // Each UTF-16 unit keeps its low byte.
  char szFile[MAX_PATH] = {};
  for (size_t i = 0; i < MAX_PATH - 1 && pszFile[i]; ++i) szFile[i] = static_cast<char>(pszFile[i] & 0xFF);

  ModuleRecord record;
  char szName[kModuleValueNameSize] = {};
  bool found = false;
  for (const char* stem : kStems) {
    if (FindModuleRecordByFile(stem, 1, szFile, &record, szName, sizeof(szName))) {
      found = true;
      break;
    }
  }
  if (!found) return kModuleStatusNoRecord;

  const bool active = (record.dwFlags & kModuleFlagActive) != 0;
  if (dwCommand == kModuleEnable && !active)
    record.dwFlags |= kModuleFlagActive;
  else if (dwCommand == kModuleDisable && active)
    record.dwFlags &= ~kModuleFlagActive;
  else
    return kModuleStatusFailed;
  return SetModuleRegistryEntry(szName, &record) ? kModuleStatusOk : kModuleStatusFailed;
}

// ---- Upgrade of older records --------------------------------------------------

void CModuleRecords::FixModRegEntry(LPCSTR pszStem) {
  ZV_TRACE_SCOPE("CModuleMgr::FixModRegEntry()");
  if (!pszStem) return;
  WCHAR szFolder[MAX_PATH] = {};
  if (!m_host.GetDriverFolder(szFolder)) return;
  szFolder[MAX_PATH - 1] = u'\0';
  size_t cchFolder = 0;
  while (szFolder[cchFolder]) ++cchFolder;

  for (DWORD n = 1; n != 0; ++n) {
    char szName[kModuleValueNameSize] = {};
    ModuleRecord record;
    if (!FormatModuleValueName(szName, sizeof(szName), pszStem, n) || !GetModuleRegistryEntry(szName, &record))
      return;
    if (record.dwSize >= kModuleRecordSize) continue;

    record.dwSize = kModuleRecordSize;
    record.dwFlags |= kModuleFlagActive | kModuleFlagStandard;

    // The version of the module file in the driver folder.
    const std::string_view file = FieldText(record.szModuleFile);
    record.ullFileVersion = 0;
    if (IsBareFileName(file) && cchFolder + file.size() < MAX_PATH) {
      WCHAR szPath[MAX_PATH] = {};
      std::copy(szFolder, szFolder + cchFolder, szPath);
      for (size_t k = 0; k < file.size(); ++k) szPath[cchFolder + k] = static_cast<WCHAR>(static_cast<BYTE>(file[k]));
      record.ullFileVersion = m_host.GetFileVersion(szPath);
    }

    record.wPrivateDataSubId = 0;
    record.wPrivateDataId = 0;
    for (const OldModuleId& old : kOldModuleIds) {
      LPCSTR pszModule = m_host.GetModNameA(old.pszPattern);
      if (pszModule && EqualsAsciiI(std::string_view(pszModule, strnlen(pszModule, MAX_PATH)), file)) {
        record.wPrivateDataId = old.wPrivateDataId;
        if (old.bClearStandard) record.dwFlags &= ~kModuleFlagStandard;
        break;
      }
    }
    SetModuleRegistryEntry(szName, &record);
  }
}

void CModuleRecords::UpgradeModuleRecords() {
  BYTE stored[kModuleRecordSize] = {};
  DWORD cb = sizeof(stored);
  if (!m_host.GetPrinterRegData(kFirstFeatureSet, stored, &cb) || cb == kModuleRecordSize) return;
  for (const char* stem : kStems) FixModRegEntry(stem);
}
