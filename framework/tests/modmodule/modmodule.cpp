// A driver module for the module manager tests. It keeps one record,
// "Render1", in the printer data of the manager that calls it, names itself
// through the manager and answers the query and size commands. It also
// counts its commands and remembers the last interface version asked for.
#include <atomic>
#include <cstring>

#include "framework/debug.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "platform/loader.h"

namespace {

constexpr char kRecordName[] = "Render1";
constexpr char kPattern[] = "VQTM60_%s.dll";
constexpr DWORD kPrivateSize = 96;
constexpr DWORD kSignature = 0x4A744D4Du;  // 'JtMM'

std::atomic<int> g_commands{0};
std::atomic<DWORD> g_lastInterfaceVersion{0};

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

DWORD Install(CApiModuleMgr* pMgr) {
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  const char* pszFile = HasSignature(pMgr) ? pMgr->GetModNameA(kPattern) : kPattern;
  std::strncpy(record.szModuleFile, pszFile, sizeof(record.szModuleFile) - 1);
  std::strncpy(record.szFilePattern, kPattern, sizeof(record.szFilePattern) - 1);
  std::strcpy(record.szFeatureSetClass, "CTestF");
  record.dwKind = kModuleKindRenderer;
  record.dwFlags = kModuleFlagActive | kModuleFlagStandard;
  WCHAR szPath[MAX_PATH] = {};
  OwnPath(szPath);
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  return pMgr->SetModuleRegistryEntry(kRecordName, &record) ? kModuleStatusOk : kModuleStatusFailed;
}

}  // namespace

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD, LPVOID pData) {
  ++g_commands;
  if (!pMgr) return kModuleStatusFailed;
  ModuleRecord record{};
  const bool bInstalled = pMgr->GetModuleRegistryEntry(kRecordName, &record);
  switch (dwCommand) {
    case kModuleCmdInstall:
      return Install(pMgr);
    case kModuleCmdRemove:
      if (!bInstalled) return kModuleStatusNoRecord;
      return pMgr->DeleteModuleRegistryEntry(kModuleStemRender, 1) ? kModuleStatusOk : kModuleStatusFailed;
    case kModuleCmdQuery: {
      auto* pAttr = static_cast<ModuleAttributes*>(pData);
      if (!pAttr) return kModuleStatusFailed;
      std::memset(pAttr, 0, sizeof(*pAttr));
      OwnPath(pAttr->szModulePath);
      pAttr->bStandard = 1;
      pAttr->ullFileVersion = pMgr->GetFileVersion(pAttr->szModulePath);
      pAttr->dwState = !bInstalled ? kModuleStateNotInstalled
                       : (record.dwFlags & kModuleFlagActive) ? kModuleStateActive
                                                               : kModuleStateInactive;
      pAttr->ullRecordVersion = bInstalled ? record.ullFileVersion : 0;
      return kModuleStatusOk;
    }
    case kModuleCmdPrivateSize:
      if (!pData) return kModuleStatusFailed;
      *static_cast<DWORD*>(pData) = kPrivateSize;
      return kModuleStatusOk;
    default:
      return kModuleStatusUnknownCommand;
  }
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr) { return pMgr ? Install(pMgr) : kModuleStatusFailed; }

// No render-time class of this module is asked for by the manager; the
// interface version is checked as every module does.
ZV_EXPORT void* GetClass(LPCSTR, DWORD dwInterfaceVersion) {
  g_lastInterfaceVersion = dwInterfaceVersion;
  if (dwInterfaceVersion != kModuleInterfaceVersion) DebugPrint("Driver version mismatch!\n");
  return nullptr;
}

ZV_EXPORT int ZvModTestCommands() { return g_commands; }
ZV_EXPORT DWORD ZvModTestLastInterfaceVersion() { return g_lastInterfaceVersion; }
