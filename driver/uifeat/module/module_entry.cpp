// The exports through which the other deliverables reach the user-interface
// feature library: the entry point, the class factory and the module
// commands that install, remove and describe the library's record.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/dll_cache.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/private_block.h"
#include "framework/user_plugin_installer.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "uifeat/main_control_sets.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

constexpr char kFilePattern[] = "VQFs60_%s.dll";
constexpr char kMainFeatureSetClass[] = "CMainFeatureSet";
constexpr char kMainControlSetsClass[] = "CMainControlSets";
constexpr char kAboutDlgClass[] = "CAboutDlg";
constexpr char16_t kSharedFilesKey[] = u"SOFTWARE\\Morvade Quel\\Shared Files";
constexpr char16_t kInstallPathValue[] = u"Install Path";

bool EqualsAsciiI(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a;
    char cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

// A manager that resolves file names: signature 'JtMM' and version 1 or
// later right after its table of operations.
bool ResolvesNames(const CApiModuleMgr* pMgr) {
  DWORD words[2] = {};
  std::memcpy(words, reinterpret_cast<const BYTE*>(pMgr) + sizeof(void*), sizeof(words));
  return words[0] == kModuleMgrSignature && words[1] >= kModuleMgrVersion;
}

// This library's own file, MAX_PATH units.
void OwnPath(CApiModuleMgr& mgr, WCHAR* pszPath) {
  pszPath[0] = 0;
  if (mgr.IsWin9xPlatform()) {
    char szPath[MAX_PATH] = {};
    GetModuleFileNameA(g_hInstance, szPath, MAX_PATH);
    mgr.CopyString(pszPath, szPath, true);
  } else {
    GetModuleFileNameW(g_hInstance, pszPath, MAX_PATH);
  }
}

void CopyField(char (&field)[32], const char* pszText) {
  std::strncpy(field, pszText ? pszText : "", sizeof(field) - 1);
  field[sizeof(field) - 1] = '\0';
}

// Records where the driver's shared files are: the folder this library was
// installed in. Failures are not reported.
void WriteInstallPath(const WCHAR* pszOwnPath) {
  std::u16string folder(pszOwnPath);
  const size_t slash = folder.find_last_of(u'\\');
  if (slash == std::u16string::npos) return;
  folder.resize(slash + 1);
  HKEY hKey = nullptr;
  WCHAR szClass[1] = {};
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, szClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(hKey, kInstallPathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(hKey);
}

DWORD RemoveRecord(CApiModuleMgr& mgr) {
  const DWORD n = FindFeatureSetOfKind(mgr, kModuleKindUiFeatures, 1, nullptr, nullptr);
  if (n == 0) return kModuleStatusNoRecord;
  // A record that stays is not reported as removed.
  if (!mgr.DeleteModuleRegistryEntry(kModuleStemFeatureSet, n)) {
    DebugPrint("VQFS84RE, RunZVModuleCmd(): DeleteModuleRegistryEntry() failed!\n");
    return kModuleStatusNotWritten;
  }
  return kModuleStatusOk;
}

DWORD Describe(CApiModuleMgr& mgr, ModuleAttributes* pAttr) {
  std::memset(pAttr, 0, sizeof(*pAttr));
  pAttr->dwState = kModuleStateNotInstalled;
  pAttr->bStandard = 1;
  OwnPath(mgr, pAttr->szModulePath);
  pAttr->ullFileVersion = mgr.GetFileVersion(pAttr->szModulePath);
  ModuleRecord record{};
  if (FindFeatureSetOfKind(mgr, kModuleKindUiFeatures, 1, &record, nullptr) != 0) {
    pAttr->dwState = (record.dwFlags & kModuleFlagActive) ? kModuleStateActive : kModuleStateInactive;
    pAttr->ullRecordVersion = record.ullFileVersion;
  }
  return kModuleStatusOk;
}

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    g_hInstance = hInstance;
    DLM_Initialize();
    DebugPrint(pReserved ? "VQFS84RE.dll: ******************* PROCESS_ATTACH--static\n"
                         : "VQFS84RE.dll: ******************* PROCESS_ATTACH--dynamic\n");
  } else if (dwReason == DLL_PROCESS_DETACH) {
    DebugPrint(pReserved ? "VQFS84RE.dll: ******************** PROCESS_DETACH--process termination\n"
                         : "VQFS84RE.dll: ******************** PROCESS_DETACH--FreeLibrary\n");
    DLM_Dispose();
  }
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  if (dwInterfaceVersion != kModuleInterfaceVersion) {
    char szText[128] = {};
    std::snprintf(szText, sizeof(szText), "Driver Version:\t%.2f\nModule Version:\t%.2f",
                  static_cast<double>(dwInterfaceVersion) / 100.0,
                  static_cast<double>(kModuleInterfaceVersion) / 100.0);
    MessageBoxA(nullptr, szText, "Driver version mismatch!", MB_ICONERROR);
    return nullptr;
  }
  if (!pszClassName) return nullptr;
  try {
    if (EqualsAsciiI(pszClassName, kMainControlSetsClass))
      return static_cast<CApiCtrlSetCollection*>(new (std::nothrow) CMainControlSets(g_hInstance));
    if (EqualsAsciiI(pszClassName, kMainFeatureSetClass) || EqualsAsciiI(pszClassName, kAboutDlgClass)) {
      DebugPrint("VQFS84RE.dll GetClass(): %s is not available in this build\n", pszClassName);
      return nullptr;
    }
  } catch (...) {
    OutputDebugStringA("VQFS84RE.dll Caught any exception!");
  }
  return nullptr;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  if (!pMgr) return kModuleStatusFailed;
  if (!pMgr->IsPlugInSupported()) {
    DebugPrint("InstallModule() - error MMGRERROR_BADZVVERSION()\n");
    return kModuleStatusPlugInsOff;
  }
  DWORD nFree = 0;
  DWORD n = FindFeatureSetOfKind(*pMgr, kModuleKindUiFeatures, 1, nullptr, &nFree);
  if (n == 0) n = nFree;

  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  WCHAR szPath[MAX_PATH] = {};
  OwnPath(*pMgr, szPath);
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  if (ResolvesNames(pMgr)) {
    const char* pszFile = pMgr->GetModNameA(kFilePattern);
    CopyField(record.szModuleFile, pszFile);
    CopyField(record.szFilePattern, pszFile);
  } else {
    DebugPrint(" Using old dll!!!  regEntry.szCoreFileName = %s\n", kFilePattern);
    CopyField(record.szModuleFile, kFilePattern);
    CopyField(record.szFilePattern, kFilePattern);
  }
  CopyField(record.szFeatureSetClass, kMainFeatureSetClass);
  CopyField(record.szControlSetClass, kMainControlSetsClass);
  record.dwKind = kModuleKindUiFeatures;
  record.dwFlags = kModuleFlagActive | kModuleFlagStandard;
  record.wPrivateDataId = kBlockIdMain;

  char szName[kModuleValueNameSize] = {};
  if (!FormatModuleValueName(szName, sizeof(szName), kModuleStemFeatureSet, n) ||
      !pMgr->SetModuleRegistryEntry(szName, &record)) {
    DebugPrint("VQFS84RE, InstallModule(): SetModuleRegistryEntry() failed!\n");
    return kModuleStatusNotWritten;
  }
  WriteInstallPath(szPath);
  return kModuleStatusOk;
}

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  switch (dwCommand) {
    case kModuleCmdInstall:
      return InstallModule(pMgr, static_cast<INT>(dwFlag));
    case kModuleCmdRemove:
      return pMgr ? RemoveRecord(*pMgr) : kModuleStatusFailed;
    case kModuleCmdQuery:
      if (!pMgr || !pData) return kModuleStatusFailed;
      return Describe(*pMgr, static_cast<ModuleAttributes*>(pData));
    case kModuleCmdPrivateSize:
      if (pData) *static_cast<DWORD*>(pData) = kMainBlockSize;
      return kModuleStatusOk;
    default:
      return kModuleStatusUnknownCommand;
  }
}
