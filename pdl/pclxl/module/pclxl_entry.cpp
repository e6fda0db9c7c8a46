// The exports of the PCL XL PDL module: the entry point, the class factory
// and the module commands that install, remove and describe its "PDL%d"
// record.
#include <new>

#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "pdl/pclxl/pclxl_control_set.h"
#include "pdl/pclxl/pclxl_dlg.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "platform/debug.h"
#include "platform/loader.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

// InstallModule and RunZVModuleCmd hand this same record to the shared PDL helpers, and GetClass
// answers to the two class names in it, so a renamed class has to change in one place only.
constexpr PdlModuleIdentity kPclXlModule{static_cast<WORD>(CPDLInit::kPdlIdPclXl),
                                         kModuleKindPclXl,
                                         kPclXlClassName,
                                         kPclXlControlSetClassName,
                                         kPclXlFilePattern,
                                         "JtPdlXL"};

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*pReserved*/) {
  // Later notifications leave the stored handle alone; the install and command exports read it
  // long after attach.
  if (dwReason == DLL_PROCESS_ATTACH) g_hInstance = hInstance;
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  try {
    if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
    if (EqualsAsciiNoCase(pszClassName, kPclXlClassName)) {
      CPdlPclXL* pPdl = new (std::nothrow) CPdlPclXL();
      // The cast to the interface must come before the conversion to void*. The caller gets an
      // untyped pointer and can only treat it as that interface, whose address may differ from
      // that of the whole object.
      return pPdl ? static_cast<CApiPDL*>(pPdl) : nullptr;
    }
    if (EqualsAsciiNoCase(pszClassName, kPclXlControlSetClassName)) {
      CMainControlSet* pSet = new (std::nothrow) CMainControlSet();
      return pSet ? static_cast<CApiCtrlSetCollection*>(pSet) : nullptr;
    }
    if (EqualsAsciiNoCase(pszClassName, "PDLDLG")) {
      PCLXLDLG* pDlg = new (std::nothrow) PCLXLDLG();
      return pDlg ? static_cast<CApiPDLDlg*>(pDlg) : nullptr;
    }
    return nullptr;
  } catch (...) {
    // The nothrow new covers only a failed allocation. A constructor that throws ends up here, and
    // the caller sees null, as it does for an unknown name or a refused version.
    OutputDebugStringA("PdlXL.dll Caught any exception!");
  }
  return nullptr;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  return InstallPdlModule(pMgr, g_hInstance, kPclXlModule);
}

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  return RunPdlModuleCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hInstance, kPclXlModule);
}
