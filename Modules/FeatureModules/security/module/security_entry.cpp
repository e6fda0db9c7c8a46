// The exports of the security module: the entry point, the class factory
// and the module commands that install, remove and describe its record.
#include <new>
#include <string>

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
#include "security/security_pkg.h"
#include "security/security_tab.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

// Not a standard module: the record has no standard flag and the query
// answers a standard byte of 0.
constexpr FeatureModuleIdentity kIdentity{kModuleKindSecurityPackage, kBlockIdSecurityPackage,
                                          kSecurityPackageBlockSize,  kSecurityPkgClass,
                                          kSecurityCollectionClass,   kSecurityModuleFilePattern,
                                          "VQPLSWmk",                 false};

bool IsClass(LPCSTR pszName, const char* pszClass, const char* pszAlias) {
  return EqualsAsciiNoCase(pszName, pszClass) || EqualsAsciiNoCase(pszName, pszAlias);
}

void* MakeObject(LPCSTR pszClassName) {
  if (IsClass(pszClassName, kSecurityPkgClass, kSecurityPkgClassAlias)) {
    if (auto* p = new (std::nothrow) CSecurityPkg()) return static_cast<CApiCommonFeatureSet*>(p);
  }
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

// The security page's properties dialogs, which no control of its
// templates opens, for hosts that open one over the page (zvhost
// properties --dialog): "watermark" edits the chosen security watermark
// and "idtracking" the chosen ID-tracking definition through the page's
// own handlers, which file what the dialog accepts. hWindow is the page or
// a window it lies in. -1: no security page there; 0: an unknown name or
// no definition of that kind chosen; 1: the dialog ran.
ZV_EXPORT INT OpenSecurityDialog(HWND hWindow, LPCSTR pszName) {
  ApiCtrlSetSecurityPkg* pTab = ApiCtrlSetSecurityPkg::FromPageWindow(hWindow);
  if (!pTab) return -1;
  if (!pszName || !pTab->GetCurrentDefinition()) return 0;
  const std::string name = pszName;
  if (name == "watermark" && pTab->GetSecurityType() == 1) {
    pTab->EditWatermark(nullptr, nullptr);
    return 1;
  }
  if (name == "idtracking" && pTab->GetSecurityType() == 2) {
    pTab->EditIDTracking(nullptr, nullptr);
    return 1;
  }
  return 0;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  return InstallFeatureModule(pMgr, g_hInstance, kIdentity);
}

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  const DWORD dwStatus =
      RunFeatureModuleCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hInstance, kIdentity);
  if (dwCommand == kModuleCmdRemove && dwStatus == kModuleStatusOk) {
    // The definition lists go with the module; what these writes answer
    // changes nothing of the removal.
    for (const char* pszValue :
         {kSecurityValueSWMData, kSecurityValueSWMCount, kSecurityValueIDTData, kSecurityValueIDTCount})
      pMgr->SetPrinterRegData(pszValue, REG_BINARY, nullptr, 0);
  }
  return dwStatus;
}
