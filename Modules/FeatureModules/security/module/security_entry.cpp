// The exports of the security module: the entry point, the class factory
// and the module commands that install, remove and describe its record.
#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/plugin_module_v3.h"
#include "framework/private_block.h"
#include "framework/user_plugin_installer.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "security/ctrlset_coln_security_pkg.h"
#include "security/security_module.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

// Install and query look for the record from "FeatureSet2" on ("FeatureSet1"
// is the user-interface feature library); removal from "FeatureSet1".
constexpr DWORD kFirstOwnNumber = 2;

bool IsClass(LPCSTR pszName, const char* pszClass, const char* pszAlias) {
  return EqualsAsciiNoCase(pszName, pszClass) || EqualsAsciiNoCase(pszName, pszAlias);
}

void* MakeObject(LPCSTR pszClassName) {
  if (IsClass(pszClassName, kSecurityCollectionClass, kSecurityCollectionClassAlias)) {
    if (auto* p = new (std::nothrow) CCtrlSetColnSecurityPkg(g_hInstance)) return static_cast<CApiCtrlSetCollection*>(p);
  }
  if (IsClass(pszClassName, kSecurityPlugInClass, kSecurityPlugInClassAlias)) {
    if (auto* p = new (std::nothrow) CPlugInModuleV3(g_hInstance, kSecurityPlugInName, kSecurityPlugInTitleId,
                                                     kSecurityPlugInTipId, kSecurityPlugInPictureId))
      return static_cast<CApiPlugInModule_110*>(p);
  }
  return nullptr;
}

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*pReserved*/) {
  if (dwReason == DLL_PROCESS_ATTACH) g_hInstance = hInstance;
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  try {
    if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
    return MakeObject(pszClassName);
  } catch (...) {
    MessageBoxW(nullptr, u"VQSPXXXX.dll", u"Caught any exception!", MB_ICONERROR);
  }
  return nullptr;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  if (!pMgr) return kModuleStatusFailed;
  if (!pMgr->IsPlugInSupported()) return kModuleStatusPlugInsOff;
  DWORD nFree = 0;
  DWORD n = FindModuleRecordOfKind(*pMgr, kModuleStemFeatureSet, kModuleKindSecurityPackage, kFirstOwnNumber,
                                   nullptr, &nFree);
  if (n == 0) n = nFree;

  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  SetRecordFileFields(*pMgr, &record, kSecurityModuleFilePattern);
  CopyRecordField(record.szFeatureSetClass, kSecurityPkgClass);
  CopyRecordField(record.szControlSetClass, kSecurityCollectionClass);
  record.dwKind = kModuleKindSecurityPackage;
  record.dwFlags = kModuleFlagActive;
  WCHAR szPath[MAX_PATH] = {};
  GetOwnModulePath(*pMgr, g_hInstance, szPath);
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  record.wPrivateDataId = kBlockIdSecurityPackage;

  char szName[kModuleValueNameSize] = {};
  if (!FormatModuleValueName(szName, sizeof(szName), kModuleStemFeatureSet, n) ||
      !pMgr->SetModuleRegistryEntry(szName, &record)) {
    DebugPrint("VQPLSWmk, InstallModule(): SetModuleRegistryEntry() failed!\n");
    return kModuleStatusNotWritten;
  }
  DebugPrint("VQPLSWmk, InstallModule(): SetModuleRegistryEntry() successful!\n");
  return kModuleStatusOk;
}

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  switch (dwCommand) {
    case kModuleCmdInstall:
      return InstallModule(pMgr, static_cast<INT>(dwFlag));
    case kModuleCmdRemove: {
      if (!pMgr) return kModuleStatusFailed;
      const DWORD dwStatus =
          RemoveModuleRecordOfKind(*pMgr, kModuleStemFeatureSet, kModuleKindSecurityPackage, "VQPLSWmk");
      if (dwStatus != kModuleStatusOk) return dwStatus;
      // The definition lists go with the module; what these writes answer
      // changes nothing of the removal.
      for (const char* pszValue :
           {kSecurityValueSWMData, kSecurityValueSWMCount, kSecurityValueIDTData, kSecurityValueIDTCount})
        pMgr->SetPrinterRegData(pszValue, REG_BINARY, nullptr, 0);
      return kModuleStatusOk;
    }
    case kModuleCmdQuery:
      if (!pMgr || !pData) return kModuleStatusFailed;
      return DescribeModuleOfKind(*pMgr, g_hInstance, kModuleStemFeatureSet, kModuleKindSecurityPackage,
                                  static_cast<ModuleAttributes*>(pData), kFirstOwnNumber, 0);
    case kModuleCmdPrivateSize:
      if (pData) *static_cast<DWORD*>(pData) = kSecurityPackageBlockSize;
      return kModuleStatusOk;
    default:
      return kModuleStatusUnknownCommand;
  }
}
