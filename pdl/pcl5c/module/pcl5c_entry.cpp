// The exports of the PCL5c PDL module: the entry point, the class factory
// and the module commands that install, remove and describe its "PDL%d"
// record.
#include <new>

#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "pdl/pcl5c/pcl5c_control_set.h"
#include "pdl/pcl5c/pcl5c_dlg.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "platform/debug.h"
#include "platform/loader.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

// One identity for both InstallModule and RunZVModuleCmd, so installing, removing and describing
// work on the same record. Its two class names are the constants GetClass compares against, which
// keeps the advertised names creatable.
constexpr PdlModuleIdentity kPcl5cModule{static_cast<WORD>(CPDLInit::kPdlIdPcl5c),
                                         kModuleKindPcl5c,
                                         kPcl5cClassName,
                                         kPcl5cControlSetClassName,
                                         kPcl5cFilePattern,
                                         "JtPdl5C"};

}  // namespace

// Only process attach stores the handle. Thread notifications and detach leave it untouched, and
// loading is never refused.
ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*pReserved*/) {
  if (dwReason == DLL_PROCESS_ATTACH) g_hInstance = hInstance;
  return TRUE;
}

// Null covers a refused interface version, an unknown name, a failed allocation and an exception
// alike. Names match without regard to case.
ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  try {
    if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
    if (EqualsAsciiNoCase(pszClassName, kPcl5cClassName)) {
      CPdlPcl5C* pPdl = new (std::nothrow) CPdlPcl5C();
      // The cast comes before the conversion to void*, because a base subobject may lie at another
      // address than the whole object. The caller must cast back to exactly this interface type.
      return pPdl ? static_cast<CApiPDL*>(pPdl) : nullptr;
    }
    if (EqualsAsciiNoCase(pszClassName, kPcl5cControlSetClassName)) {
      CPdl5CControlSet* pSet = new (std::nothrow) CPdl5CControlSet();
      return pSet ? static_cast<CApiCtrlSetCollection*>(pSet) : nullptr;
    }
    if (EqualsAsciiNoCase(pszClassName, "PDLDLG")) {
      PCL5CDLG* pDlg = new (std::nothrow) PCL5CDLG();
      return pDlg ? static_cast<CApiPDLDlg*>(pDlg) : nullptr;
    }
    return nullptr;
  } catch (...) {
    // A constructor may still throw despite the nothrow allocation. The exception stops here and
    // the caller gets null.
    OutputDebugStringA("Pdl5c.dll Caught any exception!");
  }
  return nullptr;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  return InstallPdlModule(pMgr, g_hInstance, kPcl5cModule);
}

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  return RunPdlModuleCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hInstance, kPcl5cModule);
}
