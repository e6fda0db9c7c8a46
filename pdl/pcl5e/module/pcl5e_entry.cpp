// The exports of the PCL5e PDL module: the entry point, the class factory
// and the module commands that install, remove and describe its "PDL%d"
// record.
#include <new>

#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "pdl/pcl5e/pcl5e_control_set.h"
#include "pdl/pcl5e/pcl5e_dlg.h"
#include "pdl/pcl5e/pdl_pcl5e.h"
#include "platform/debug.h"
#include "platform/loader.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

// Shared by InstallModule and RunZVModuleCmd, so that installing, removing and describing work
// from the same identity. The class names are the constants GetClass compares with and must stay
// the same on both sides.
constexpr PdlModuleIdentity kPcl5eModule{static_cast<WORD>(CPDLInit::kPdlIdPcl5e),
                                         kModuleKindPcl5e,
                                         kPcl5eClassName,
                                         kPcl5eControlSetClassName,
                                         kPcl5eFilePattern,
                                         "JtPdl5E",
                                         true};

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*pReserved*/) {
  // Stored on process attach only; thread notifications and detach leave it alone. InstallModule
  // and RunZVModuleCmd pass it on.
  if (dwReason == DLL_PROCESS_ATTACH) g_hInstance = hInstance;
  return TRUE;
}

// Creates a new object on each call and keeps no pointer to it. Names match without regard to
// case. A refused interface version, an unknown name and a failed allocation all give null.
ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  try {
    if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
    if (EqualsAsciiNoCase(pszClassName, kPcl5eClassName)) {
      CPdlPcl5e* pPdl = new (std::nothrow) CPdlPcl5e();
      // The cast to the interface comes before the conversion to void*, since a base class may lie
      // at another address than the object. The caller must cast back to exactly this interface
      // type.
      return pPdl ? static_cast<CApiPDL*>(pPdl) : nullptr;
    }
    if (EqualsAsciiNoCase(pszClassName, kPcl5eControlSetClassName)) {
      CPdl5EControlSet* pSet = new (std::nothrow) CPdl5EControlSet();
      return pSet ? static_cast<CApiCtrlSetCollection*>(pSet) : nullptr;
    }
    if (EqualsAsciiNoCase(pszClassName, "PDLDLG")) {
      PCL5EDLG* pDlg = new (std::nothrow) PCL5EDLG();
      return pDlg ? static_cast<CApiPDLDlg*>(pDlg) : nullptr;
    }
    return nullptr;
  } catch (...) {
    // `nothrow` covers only the allocation of the object itself; a constructor can still throw.
    // The exception stops here, does not cross the module boundary, and the caller gets null.
    OutputDebugStringA("Pdl5e.dll Caught any exception!");
  }
  return nullptr;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  return InstallPdlModule(pMgr, g_hInstance, kPcl5eModule);
}

// Hands InstallModule over as a function, so an installation started by a command takes the same
// path as a direct call of the export.
ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  return RunPdlModuleCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hInstance, kPcl5eModule);
}
