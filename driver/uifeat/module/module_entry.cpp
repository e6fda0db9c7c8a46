// The exports through which the other deliverables reach the user-interface
// feature library: the entry point, the class factory, the About box and the
// preview panel of the property sheets, the preview window procedure and the
// module commands that install, remove and describe the library's record.
#include <cstdio>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/dll_cache.h"
#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_mgr_impl.h"
#include "framework/module_record.h"
#include "framework/private_block.h"
#include "framework/ui/password_dlg.h"
#include "framework/user_plugin_installer.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "uifeat/about_dlg.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/main_feature_set.h"
#include "uifeat/imaging_dialogs.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/print_window.h"
#include "uifeat/telemetry_policy_dlg.h"
#include "device/control_set_device.h"
#include "layout/layout_tab.h"
#include "publishing/publishing_tab.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

constexpr char kFilePattern[] = "VQFs60_%s.dll";
constexpr char kMainFeatureSetClass[] = "CMainFeatureSet";
constexpr char kMainControlSetsClass[] = "CMainControlSets";
constexpr char kAboutDlgClass[] = "CAboutDlg";
constexpr char16_t kInstallPathValue[] = u"Install Path";

// Records where the driver's shared files are: the folder this library was
// installed in. Failures are not reported.
void WriteInstallPath(const WCHAR* pszOwnPath) {
  std::u16string folder(pszOwnPath);
  const size_t slash = folder.find_last_of(u'\\');
  if (slash == std::u16string::npos) return;
  folder.resize(slash + 1);
  HKEY hKey = nullptr;
  WCHAR szClass[1] = {};
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, CMainFeatureSet::kSharedFilesKey, 0, szClass, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(hKey, kInstallPathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(hKey);
}

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    g_hInstance = hInstance;
    DLM_Initialize();
    // The pages' lock buttons ask for the ID-tracking password.
    layout::SetIdtPasswordDialog(&CIDTrkPsdConfDlg::Run);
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
  if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
  if (!pszClassName) return nullptr;
  try {
    if (EqualsAsciiNoCase(pszClassName, kMainControlSetsClass))
      return static_cast<CApiCtrlSetCollection*>(new (std::nothrow) CMainControlSets(g_hInstance));
    if (EqualsAsciiNoCase(pszClassName, kMainFeatureSetClass))
      return static_cast<CApiCommonFeatureSet*>(new (std::nothrow) CMainFeatureSet());
    if (EqualsAsciiNoCase(pszClassName, kAboutDlgClass)) return new (std::nothrow) CAboutDlg();
  } catch (...) {
    OutputDebugStringA("VQFS84RE.dll Caught any exception!");
  }
  return nullptr;
}

// The About box of the property sheets, run modally for the sheet's page
// window, pdMain and the collection the caller made with GetClass
// ("CMainControlSets"). Always 0.
ZV_EXPORT INT RunAbout(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner,
                       HINSTANCE /*hModule*/) {
  CAboutDlg* pDlg = new (std::nothrow) CAboutDlg();
  if (!pDlg) return 0;
  pDlg->DoModal(hParent, pMainPrivateData, pOwner);
  delete pDlg;
  return 0;
}

// Shows or hides the preview panel of a property sheet (CPanelDlg::Switch).
// Always 0.
ZV_EXPORT INT SwitchPanel(HWND hSheet, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner,
                          LPVOID /*pReserved*/) {
  return CPanelDlg::Switch(hSheet, static_cast<PDMAIN*>(pMainPrivateData), pOwner);
}

// Opens a dialog of the Imaging page by name ("advanced-colour",
// "colour-adjustment", "custom-quality") over a page of this module's
// sheet, as the page opens it. 1 when the dialog was shown, 0 for an
// unknown name or a window that is no page of this module.
ZV_EXPORT INT OpenImagingDialog(HWND hPage, LPCSTR pszName) {
  return zv::uifeat::OpenImagingDialogOverPage(hPage, pszName) ? 1 : 0;
}

// Opens the usage-statistics consent dialog over a page of this module's
// sheet, as the About box's button opens it: with the sheet's pdMain and
// the collection, so its OK stores the answer ("ZvTelemetry" and the
// consent bytes of the sheet's settings). The dialog's answer: 1 OK, 0
// Cancel, -1 when it cannot be made or the window is no page of this
// module.
ZV_EXPORT INT OpenUsageConsentDialog(HWND hPage) {
  CAPIMainControlSet* pSet = CAPIMainControlSet::FromPageWindow(hPage);
  if (!pSet || !pSet->GetMainBlock()) return -1;
  CZVTelemetryPolicy dlg;
  return static_cast<INT>(dlg.DoModal(hPage, pSet->GetMainBlock(), pSet->GetUIManager()));
}

// Opens a dialog of the Device page by name over that page, as the page
// opens it: "punch-unit" for the first installed finisher option that
// carries a punch unit, "user-id-list" for the user-ID list dialog,
// "admin-single" for the one-page administrator dialog. 1 when
// the dialog was shown, 0 when no such option is installed, -1 for an
// unknown name or a window that is not this module's Device page.
ZV_EXPORT INT OpenDeviceDialog(HWND hPage, LPCSTR pszName) {
  if (!hPage || !pszName) return -1;
  const std::string name(pszName);
  if (name != "punch-unit" && name != "user-id-list" && name != "admin-single") return -1;
  auto* pSet = dynamic_cast<CControlSetDevice*>(CAPIMainControlSet::FromPageWindow(hPage));
  if (!pSet) return -1;
  if (name == "user-id-list") {
    pSet->RunUserIDListDialog();
    return 1;
  }
  if (name == "admin-single") {
    pSet->RunSingleAdminDialog();
    return 1;
  }
  return pSet->RunPunchUnitDialogOfInstalled() < 0 ? 0 : 1;
}

// Opens an index-tab dialog of the Publishing page by name over that page,
// as the page opens it ("index-tab", "tab-text", "custom-tab-media"): 1 when
// the dialog was shown, 0 when the model has no index-tab printing, 2 when
// the page's settings keep tab printing off, -1 for an unknown name or a
// window that is not this module's Publishing page.
ZV_EXPORT INT OpenPublishingDialog(HWND hPage, LPCSTR pszName) {
  if (!hPage || !pszName) return -1;
  auto* pSet = dynamic_cast<CControlSetPublishing2*>(CAPIMainControlSet::FromPageWindow(hPage));
  return pSet ? pSet->OpenIndexTabDialog(pszName) : -1;
}

// Exported under its own symbol (kExportPrintWindowProcedure).
__attribute__((visibility("default"))) LRESULT CPrintWindow::WndProcedure(HWND /*hWnd*/, UINT /*uMsg*/,
                                                                          WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  if (!pMgr) return kModuleStatusFailed;
  if (!pMgr->IsPlugInSupported()) {
    DebugPrint("InstallModule() - error MMGRERROR_BADZVVERSION()\n");
    return kModuleStatusPlugInsOff;
  }
  DWORD nFree = 0;
  DWORD n = FindModuleRecordOfKind(*pMgr, kModuleStemFeatureSet, kModuleKindUiFeatures, 1, nullptr, &nFree);
  if (n == 0) n = nFree;

  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  WCHAR szPath[MAX_PATH] = {};
  GetOwnModulePath(*pMgr, g_hInstance, szPath);
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  SetRecordFileFields(*pMgr, &record, kFilePattern);
  CopyRecordField(record.szFeatureSetClass, kMainFeatureSetClass);
  CopyRecordField(record.szControlSetClass, kMainControlSetsClass);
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
  if (dwCommand == kModuleCmdPrivateSize) {
    if (pData) *static_cast<DWORD*>(pData) = kMainBlockSize;
    return kModuleStatusOk;
  }
  return RunModuleRecordCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hInstance, kModuleStemFeatureSet,
                                kModuleKindUiFeatures, "VQFS84RE");
}
