// A module of a driver package for the printer upgrade tests. Its build
// sets what it is (ZV_UP_...): the stem and kind of its record, the record's
// flags, whether it answers as a standard module and whether it is a plug-in
// of the plug-in interface. Like a real module it replaces the record of its
// own kind, or adds one at the first free number, and names itself through
// the manager: a driver module by its pattern, a plug-in by its own file.
#include <cstdio>
#include <cstring>

#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "platform/loader.h"
#include "platform/strings.h"

namespace {

constexpr DWORD kSignature = 0x4A744D4Du;  // 'JtMM'

bool HasSignature(const CApiModuleMgr* pMgr) {
  DWORD words[2] = {};
  std::memcpy(words, reinterpret_cast<const BYTE*>(pMgr) + sizeof(void*), sizeof(words));
  return words[0] == kSignature && words[1] == 1;
}

void OwnPath(WCHAR* pszPath) {
  HMODULE hSelf = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnPath), &hSelf);
  GetModuleFileNameW(hSelf, pszPath, MAX_PATH);
}

// The module's own file name, narrow.
void OwnFileName(char* pszName, size_t cch) {
  WCHAR szPath[MAX_PATH] = {};
  OwnPath(szPath);
  const std::u16string path(szPath);
  const size_t slash = path.find_last_of(u"\\/");
  const std::string name = zv::Utf16ToUtf8(slash == std::u16string::npos ? path : path.substr(slash + 1));
  std::snprintf(pszName, cch, "%s", name.c_str());
}

// The number of this module's record in its stem, 0 when it has none; and
// the first free number.
DWORD FindOwnRecord(CApiModuleMgr* pMgr, ModuleRecord* pRecord, DWORD* pdwFree) {
  for (DWORD n = 1;; ++n) {
    char szName[kModuleValueNameSize] = {};
    std::snprintf(szName, sizeof(szName), "%s%u", ZV_UP_STEM, n);
    ModuleRecord record{};
    if (!pMgr->GetModuleRegistryEntry(szName, &record)) {
      if (pdwFree) *pdwFree = n;
      return 0;
    }
    if (record.dwKind == ZV_UP_KIND) {
      if (pRecord) *pRecord = record;
      return n;
    }
  }
}

DWORD Install(CApiModuleMgr* pMgr) {
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  char szOwn[32] = {};
  OwnFileName(szOwn, sizeof(szOwn));
  if (ZV_UP_PLUGIN) {
    std::snprintf(record.szModuleFile, sizeof(record.szModuleFile), "%s", szOwn);
    std::snprintf(record.szFilePattern, sizeof(record.szFilePattern), "%s", szOwn);
  } else {
    char szPattern[32] = {};
    std::snprintf(szPattern, sizeof(szPattern), "%.4s60_%%s.dll", szOwn);
    const char* pszFile = HasSignature(pMgr) ? pMgr->GetModNameA(szPattern) : szPattern;
    std::snprintf(record.szModuleFile, sizeof(record.szModuleFile), "%s", pszFile);
    std::snprintf(record.szFilePattern, sizeof(record.szFilePattern), "%s", pszFile);
  }
  std::snprintf(record.szFeatureSetClass, sizeof(record.szFeatureSetClass), "%s", ZV_UP_FS_CLASS);
  std::snprintf(record.szControlSetClass, sizeof(record.szControlSetClass), "%s", ZV_UP_CS_CLASS);
  record.dwKind = ZV_UP_KIND;
  record.dwFlags = ZV_UP_FLAGS;
  WCHAR szPath[MAX_PATH] = {};
  OwnPath(szPath);
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  record.wPrivateDataId = ZV_UP_PRIVATE_ID;
  record.wPrivateDataSubId = ZV_UP_PRIVATE_SUB;

  DWORD dwFree = 0;
  DWORD n = FindOwnRecord(pMgr, nullptr, &dwFree);
  if (n == 0) n = dwFree;
  char szName[kModuleValueNameSize] = {};
  std::snprintf(szName, sizeof(szName), "%s%u", ZV_UP_STEM, n);
  return pMgr->SetModuleRegistryEntry(szName, &record) ? kModuleStatusOk : kModuleStatusFailed;
}

}  // namespace

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD, LPVOID pData) {
  if (!pMgr) return kModuleStatusFailed;
  ModuleRecord record{};
  const DWORD n = FindOwnRecord(pMgr, &record, nullptr);
  switch (dwCommand) {
    case kModuleCmdInstall:
      return Install(pMgr);
    case kModuleCmdRemove:
      if (n == 0) return kModuleStatusNoRecord;
      return pMgr->DeleteModuleRegistryEntry(ZV_UP_STEM, n) ? kModuleStatusOk : kModuleStatusFailed;
    case kModuleCmdQuery: {
      auto* pAttr = static_cast<ModuleAttributes*>(pData);
      if (!pAttr) return kModuleStatusFailed;
      std::memset(pAttr, 0, sizeof(*pAttr));
      OwnPath(pAttr->szModulePath);
      pAttr->bStandard = ZV_UP_STANDARD;
      pAttr->ullFileVersion = pMgr->GetFileVersion(pAttr->szModulePath);
      pAttr->dwState = n == 0                                   ? kModuleStateNotInstalled
                       : (record.dwFlags & kModuleFlagActive) ? kModuleStateActive
                                                               : kModuleStateInactive;
      pAttr->ullRecordVersion = n == 0 ? 0 : record.ullFileVersion;
      return kModuleStatusOk;
    }
    default:
      return kModuleStatusUnknownCommand;
  }
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr) { return pMgr ? Install(pMgr) : kModuleStatusFailed; }

ZV_EXPORT void* GetClass(LPCSTR, DWORD) { return nullptr; }

#if ZV_UP_PLUGIN
ZV_EXPORT DWORD GetZvpSDKVersion() { return 124; }
#endif
