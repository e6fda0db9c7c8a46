// The exports of the PostScript-compatible PDL module: the entry point, the
// class factory and the module commands that install, remove and describe
// its "PDL%d" record.
#include <new>

#include "framework/debug.h"
#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/user_plugin_installer.h"
#include "pdl/ps/pdl_tpdl.h"
#include "pdl/ps/print_window.h"
#include "pdl/ps/tpdl_control_set.h"
#include "pdl/ps/tpdl_dlg.h"
#include "platform/debug.h"
#include "platform/loader.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

constexpr PdlModuleIdentity kTpdlModule{3,
                                       kModuleKindTpdl,
                                       kTpdlClassName,
                                       kTpdlControlSetClassName,
                                       kTpdlFilePattern,
                                       "JtPdlTPDL"};

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
  switch (dwReason) {
    case DLL_PROCESS_ATTACH:
      g_hInstance = hInstance;
      DebugPrint(pReserved ? "JtPdlPs DllMain(): ************** DLL_PROCESS_ATTACH--static\n"
                           : "JtPdlPs DllMain(): ************** DLL_PROCESS_ATTACH--dynamic\n");
      break;
    case DLL_PROCESS_DETACH:
      DebugPrint(pReserved ? "JtPdlPs DllMain(): **************** DLL_PROCESS_DETACH--Process termination\n"
                           : "JtPdlPs DllMain(): **************** DLL_PROCESS_DETACH--FreeLibrary\n");
      break;
    default:
      break;
  }
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  try {
    if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
    if (EqualsAsciiNoCase(pszClassName, kTpdlClassName)) {
      CPdlTpdl* pPdl = new (std::nothrow) CPdlTpdl(g_hInstance);
      return pPdl ? static_cast<CApiPDL*>(pPdl) : nullptr;
    }
    if (EqualsAsciiNoCase(pszClassName, kTpdlControlSetClassName)) {
      CPdlTpdlControlSet* pSet = new (std::nothrow) CPdlTpdlControlSet();
      return pSet ? static_cast<CApiCtrlSetCollection*>(pSet) : nullptr;
    }
    if (EqualsAsciiNoCase(pszClassName, "PDLDLG")) {
      TPDLDLG* pDlg = new (std::nothrow) TPDLDLG();
      return pDlg ? static_cast<CApiPDLDlg*>(pDlg) : nullptr;
    }
    return nullptr;
  } catch (...) {
    OutputDebugStringA("PdlTpdl.dll Caught any exception!");
  }
  return nullptr;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  return InstallPdlModule(pMgr, g_hInstance, kTpdlModule);
}

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  return RunPdlModuleCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hInstance, kTpdlModule);
}

// The screen-print window's procedure, exported under its own symbol
// (kExportPrintWindowProcedure).
__attribute__((visibility("default"))) LRESULT CPrintWindow::WndProcedure(HWND hWnd, UINT uMsg, WPARAM wParam,
                                                                          LPARAM lParam) {
  return Dispatch(hWnd, uMsg, wParam, lParam);
}
