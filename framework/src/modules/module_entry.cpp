// Entry-point helpers shared by the module libraries.
#include "framework/module_entry.h"

#include <cstdio>
#include <cstring>

#include "framework/debug.h"
#include "framework/module_mgr.h"
#include "framework/module_mgr_impl.h"
#include "framework/user_plugin_installer.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

bool CheckModuleInterfaceVersion(DWORD dwVersion) {
  if (dwVersion == kModuleInterfaceVersion) return true;
  char szText[128] = {};
  std::snprintf(szText, sizeof(szText), "Driver Version:\t%.2f\nModule Version:\t%.2f",
                static_cast<double>(dwVersion) / 100.0, static_cast<double>(kModuleInterfaceVersion) / 100.0);
  MessageBoxA(nullptr, szText, "Driver version mismatch!", MB_ICONERROR);
  return false;
}

bool EqualsAsciiNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    char ca = *a;
    char cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

bool ModuleMgrResolvesNames(const CApiModuleMgr* pMgr) {
  if (!pMgr) return false;
  DWORD words[2] = {};
  std::memcpy(words, reinterpret_cast<const BYTE*>(pMgr) + sizeof(void*), sizeof(words));
  return words[0] == kModuleMgrSignature && words[1] >= kModuleMgrVersion;
}

void GetOwnModulePath(CApiModuleMgr& mgr, HINSTANCE hInstance, WCHAR* pszPath) {
  pszPath[0] = 0;
  if (mgr.IsWin9xPlatform()) {
    char szPath[MAX_PATH] = {};
    GetModuleFileNameA(hInstance, szPath, MAX_PATH);
    szPath[MAX_PATH - 1] = '\0';
    mgr.CopyString(pszPath, szPath, true);
  } else {
    GetModuleFileNameW(hInstance, pszPath, MAX_PATH);
  }
  pszPath[MAX_PATH - 1] = 0;
}

void CopyRecordField(char (&field)[32], const char* pszText) {
  std::strncpy(field, pszText ? pszText : "", sizeof(field) - 1);
  field[sizeof(field) - 1] = '\0';
}

const char* ResolveRecordFileName(CApiModuleMgr& mgr, const char* pszPattern) {
  const char* pszFile = ModuleMgrResolvesNames(&mgr) ? mgr.GetModNameA(pszPattern) : nullptr;
  if (!pszFile) DebugPrint(" Using old dll!!!  regEntry.szCoreFileName = %s\n", pszPattern);
  return pszFile;
}

bool SetRecordFileFields(CApiModuleMgr& mgr, ModuleRecord* pRecord, const char* pszPattern) {
  const char* pszFile = ResolveRecordFileName(mgr, pszPattern);
  CopyRecordField(pRecord->szModuleFile, pszFile ? pszFile : pszPattern);
  CopyRecordField(pRecord->szFilePattern, pszFile ? pszFile : pszPattern);
  return pszFile != nullptr;
}

DWORD FindModuleRecordOfKind(CApiModuleMgr& mgr, LPCSTR pszStem, DWORD dwKind, DWORD dwFirst, ModuleRecord* pRecord,
                             DWORD* pnFree) {
  char szName[kModuleValueNameSize] = {};
  for (DWORD n = dwFirst;; ++n) {
    ModuleRecord record{};
    if (!FormatModuleValueName(szName, sizeof(szName), pszStem, n) || !mgr.GetModuleRegistryEntry(szName, &record)) {
      if (pnFree) *pnFree = n;
      return 0;
    }
    if (record.dwKind == dwKind) {
      if (pRecord) *pRecord = record;
      if (pnFree) *pnFree = 0;
      return n;
    }
  }
}

DWORD FindFeatureSetOfKind(CApiModuleMgr& mgr, DWORD dwKind, DWORD dwFirst, ModuleRecord* pRecord, DWORD* pnFree) {
  return FindModuleRecordOfKind(mgr, kModuleStemFeatureSet, dwKind, dwFirst, pRecord, pnFree);
}

DWORD RemoveModuleRecordOfKind(CApiModuleMgr& mgr, LPCSTR pszStem, DWORD dwKind, const char* pszModuleName) {
  const DWORD n = FindModuleRecordOfKind(mgr, pszStem, dwKind, 1, nullptr, nullptr);
  if (n == 0) return kModuleStatusNoRecord;
  // A record that stays is not reported as removed.
  if (!mgr.DeleteModuleRegistryEntry(pszStem, n)) {
    DebugPrint("%s, RunZVModuleCmd(): DeleteModuleRegistryEntry() failed!\n", pszModuleName);
    return kModuleStatusNotWritten;
  }
  return kModuleStatusOk;
}

DWORD DescribeModuleOfKind(CApiModuleMgr& mgr, HINSTANCE hInstance, LPCSTR pszStem, DWORD dwKind,
                           ModuleAttributes* pAttr, DWORD dwFirst, BYTE bStandard) {
  std::memset(pAttr, 0, sizeof(*pAttr));
  pAttr->dwState = kModuleStateNotInstalled;
  pAttr->bStandard = bStandard;
  GetOwnModulePath(mgr, hInstance, pAttr->szModulePath);
  pAttr->ullFileVersion = mgr.GetFileVersion(pAttr->szModulePath);
  ModuleRecord record{};
  if (FindModuleRecordOfKind(mgr, pszStem, dwKind, dwFirst, &record, nullptr) != 0) {
    pAttr->dwState = (record.dwFlags & kModuleFlagActive) ? kModuleStateActive : kModuleStateInactive;
    pAttr->ullRecordVersion = record.ullFileVersion;
  }
  return kModuleStatusOk;
}

DWORD RunModuleRecordCommand(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData,
                             PFN_MODULE_INSTALL pfnInstall, HINSTANCE hInstance, LPCSTR pszStem, DWORD dwKind,
                             const char* pszModuleName) {
  switch (dwCommand) {
    case kModuleCmdInstall:
      return pfnInstall(pMgr, static_cast<INT>(dwFlag));
    case kModuleCmdRemove:
      return pMgr ? RemoveModuleRecordOfKind(*pMgr, pszStem, dwKind, pszModuleName) : kModuleStatusFailed;
    case kModuleCmdQuery:
      if (!pMgr || !pData) return kModuleStatusFailed;
      return DescribeModuleOfKind(*pMgr, hInstance, pszStem, dwKind, static_cast<ModuleAttributes*>(pData));
    default:
      return kModuleStatusUnknownCommand;
  }
}

DWORD InstallPdlModule(CApiModuleMgr* pMgr, HINSTANCE hInstance, const PdlModuleIdentity& module) {
  if (!pMgr) return kModuleStatusFailed;
  if (!pMgr->IsPlugInSupported()) return kModuleStatusPlugInsOff;
  if (!pMgr->IsPdlSupported(module.wPdlId)) return kModuleStatusPdlNotSupported;
  // The module's own record is overwritten, else the first free number taken.
  DWORD nFree = 0;
  DWORD n = FindModuleRecordOfKind(*pMgr, kModuleStemPdl, module.dwKind, 1, nullptr, &nFree);
  if (n == 0) n = nFree;

  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  record.dwKind = module.dwKind;
  record.dwFlags = static_cast<DWORD>(module.wPdlId & 0xFF) | kModuleFlagActive | kModuleFlagStandard;
  WCHAR szPath[MAX_PATH] = {};
  GetOwnModulePath(*pMgr, hInstance, szPath);
  if (module.bTraceInstall)
    DebugPrint("InstallModule() szFileName = %s\n", zv::Utf16ToUtf8(szPath).c_str());
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  CopyRecordField(record.szFeatureSetClass, module.pszFeatureSetClass);
  CopyRecordField(record.szControlSetClass, module.pszControlSetClass);
  if (module.bTraceInstall) DebugPrint("InstallModule() regEntry.szCoreFileName = %s\n", record.szModuleFile);
  const char* pszFile = ResolveRecordFileName(*pMgr, module.pszFilePattern);
  const char* pszFileField = pszFile ? pszFile : module.pszFilePattern;
  const bool bFits = std::strlen(pszFileField) < sizeof(record.szModuleFile);
  CopyRecordField(record.szModuleFile, pszFileField);
  CopyRecordField(record.szFilePattern, pszFileField);

  char szName[kModuleValueNameSize] = {};
  if (!bFits || !FormatModuleValueName(szName, sizeof(szName), kModuleStemPdl, n) ||
      !pMgr->SetModuleRegistryEntry(szName, &record)) {
    DebugPrint("%s, InstallModule(): SetModuleRegistryEntry() failed!\n", module.pszModuleName);
    return kModuleStatusNotWritten;
  }
  return kModuleStatusOk;
}

DWORD RunPdlModuleCommand(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData,
                          PFN_MODULE_INSTALL pfnInstall, HINSTANCE hInstance, const PdlModuleIdentity& module) {
  if (dwCommand == kModuleCmdQuery && pMgr && !pMgr->IsPdlSupported(module.wPdlId))
    return kModuleStatusPdlNotSupported;
  return RunModuleRecordCommand(dwCommand, pMgr, dwFlag, pData, pfnInstall, hInstance, kModuleStemPdl, module.dwKind,
                                module.pszModuleName);
}

namespace {
// Feature modules look for their record from "FeatureSet2" on:
// "FeatureSet1" is the user-interface feature library's.
constexpr DWORD kFeatureModuleFirstNumber = 2;
}  // namespace

DWORD InstallFeatureModule(CApiModuleMgr* pMgr, HINSTANCE hInstance, const FeatureModuleIdentity& module) {
  if (!pMgr) return kModuleStatusFailed;
  if (!pMgr->IsPlugInSupported()) return kModuleStatusPlugInsOff;
  DWORD nFree = 0;
  DWORD n = FindModuleRecordOfKind(*pMgr, kModuleStemFeatureSet, module.dwKind, kFeatureModuleFirstNumber, nullptr,
                                   &nFree);
  if (n == 0) n = nFree;

  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  SetRecordFileFields(*pMgr, &record, module.pszFilePattern);
  CopyRecordField(record.szFeatureSetClass, module.pszFeatureSetClass);
  CopyRecordField(record.szControlSetClass, module.pszControlSetClass);
  record.dwKind = module.dwKind;
  record.dwFlags = module.bStandard ? kModuleFlagActive | kModuleFlagStandard : kModuleFlagActive;
  WCHAR szPath[MAX_PATH] = {};
  GetOwnModulePath(*pMgr, hInstance, szPath);
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  record.wPrivateDataId = module.wPrivateDataId;

  char szName[kModuleValueNameSize] = {};
  if (!FormatModuleValueName(szName, sizeof(szName), kModuleStemFeatureSet, n) ||
      !pMgr->SetModuleRegistryEntry(szName, &record)) {
    DebugPrint("%s, InstallModule(): SetModuleRegistryEntry() failed!\n", module.pszModuleName);
    return kModuleStatusNotWritten;
  }
  DebugPrint("%s, InstallModule(): SetModuleRegistryEntry() successful!\n", module.pszModuleName);
  return kModuleStatusOk;
}

DWORD RunFeatureModuleCommand(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData,
                              PFN_MODULE_INSTALL pfnInstall, HINSTANCE hInstance,
                              const FeatureModuleIdentity& module) {
  switch (dwCommand) {
    case kModuleCmdInstall:
      return pfnInstall(pMgr, static_cast<INT>(dwFlag));
    case kModuleCmdRemove:
      return pMgr ? RemoveModuleRecordOfKind(*pMgr, kModuleStemFeatureSet, module.dwKind, module.pszModuleName)
                  : kModuleStatusFailed;
    case kModuleCmdQuery:
      if (!pMgr || !pData) return kModuleStatusFailed;
      return DescribeModuleOfKind(*pMgr, hInstance, kModuleStemFeatureSet, module.dwKind,
                                  static_cast<ModuleAttributes*>(pData), kFeatureModuleFirstNumber,
                                  module.bStandard ? 1 : 0);
    case kModuleCmdPrivateSize:
      if (pData) std::memcpy(pData, &module.cbPrivateData, sizeof(module.cbPrivateData));
      return kModuleStatusOk;
    default:
      return kModuleStatusUnknownCommand;
  }
}
