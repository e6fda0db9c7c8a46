// The exports of the render module: the entry point, the class factory and
// the module commands that install, remove and describe its record.
#include <cstring>
#include <new>

#include "framework/debug.h"
#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/user_plugin_installer.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "rndrf/rndr.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

constexpr char kFilePattern[] = "VQRF60_%s.dll";
constexpr WORD kRendererPrivateDataId = 100;

}  // namespace

// The handle must be stored at attach, since InstallModule and RunZVModuleCmd later use it to
// identify this module.
ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*pReserved*/) {
  if (dwReason == DLL_PROCESS_ATTACH) g_hInstance = hInstance;
  return TRUE;
}

// Each successful call makes a new object that the caller takes over. A refused version, an
// unknown name (case is ignored) or an exception gives null.
ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  try {
    if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
    if (!EqualsAsciiNoCase(pszClassName, kRenderClassName)) return nullptr;
    // The cast fixes which base the void pointer addresses: CRndrF has more than one, so the
    // caller must convert it back to CApiRender* and nothing else.
    return static_cast<CApiRender*>(new CRndrF());
  } catch (...) {
    // Exceptions, such as a failed allocation, end here and do not cross the module boundary.
    OutputDebugStringA("RndrF.dll Caught any exception!");
  }
  return nullptr;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  if (!pMgr) return kModuleStatusFailed;
  if (!pMgr->IsPlugInSupported()) return kModuleStatusPlugInsOff;
  DWORD nFree = 0;
  DWORD n = FindModuleRecordOfKind(*pMgr, kModuleStemRender, kModuleKindRenderer, 1, nullptr, &nFree);
  // A record already found keeps its number and is overwritten; the free number serves only when
  // there is none.
  if (n == 0) n = nFree;

  // Starts zeroed, so fields not set below are stored as 0.
  ModuleRecord record{};
  record.dwSize = kModuleRecordSize;
  record.dwKind = kModuleKindRenderer;
  record.dwFlags = kModuleFlagActive | kModuleFlagStandard;
  WCHAR szPath[MAX_PATH] = {};
  GetOwnModulePath(*pMgr, g_hInstance, szPath);
  record.ullFileVersion = pMgr->GetFileVersion(szPath);
  record.wPrivateDataId = kRendererPrivateDataId;
  record.wPrivateDataSubId = 0;
  CopyRecordField(record.szFeatureSetClass, kRendererFeatureSetClass);
  CopyRecordField(record.szControlSetClass, kRendererControlSetClass);
  SetRecordFileFields(*pMgr, &record, kFilePattern);

  char szName[kModuleValueNameSize] = {};
  // The name is formed first, and the registry is not touched if that fails; both failures return
  // the same status.
  if (!FormatModuleValueName(szName, sizeof(szName), kModuleStemRender, n) ||
      !pMgr->SetModuleRegistryEntry(szName, &record)) {
    DebugPrint("JtRndrJtDIB, InstallModule(): SetModuleRegistryEntry() failed!\n");
    return kModuleStatusNotWritten;
  }
  return kModuleStatusOk;
}

// Passes on the same stem and kind that InstallModule searches by, so the commands and the
// installation concern the same record.
ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  return RunModuleRecordCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hInstance, kModuleStemRender,
                                kModuleKindRenderer, "JtRndrJtDIB");
}
