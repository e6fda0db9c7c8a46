// The exports of the colour plug-in: the entry point, the class factory, its
// SDK level and the module commands, which the host's plug-in installer
// runs for it.
#include <cstring>

#include "colortuner/build.h"
#include "colortuner/feature_set.h"
#include "colortuner/plugin_module.h"
#include "framework/module_mgr.h"
#include "framework/plugin_api.h"
#include "framework/user_plugin_installer.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {

namespace build = zv::ZV_COLOR_NS;

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

// Ignores case for ASCII letters only. The lengths are matched first, so the loop can index both
// strings by n; a null name matches nothing.
bool IsClass(LPCSTR pszName, const char* pszClass) {
  if (!pszName) return false;
  const size_t n = std::strlen(pszClass);
  if (std::strlen(pszName) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(pszName[i]) != lower(pszClass[i])) return false;
  }
  return true;
}

// Each object is cast to its interface type before it becomes a void*, because a void* keeps no
// type and the receiver must get the address of the interface itself. An unknown name gives null.
void* MakeObject(LPCSTR pszClassName) {
  if (IsClass(pszClassName, kPlugInFeatureSetClass))
    return static_cast<CApiPlugInFeatureSet_110*>(build::CZVPlugIn1FS::Create());
  if (IsClass(pszClassName, kPlugInModuleClass))
    return static_cast<CApiPlugInModule_110*>(new build::ZV_COLOR_DESCRIPTOR(g_hInstance));
  return nullptr;
}

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*pReserved*/) {
  // Kept because MakeObject and RunZVModuleCmd both pass the instance on.
  if (dwReason == DLL_PROCESS_ATTACH) g_hInstance = hInstance;
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD /*dwInterfaceVersion*/) {
  try {
    return MakeObject(pszClassName);
  } catch (...) {
    // Exceptions end here, since one must not cross the exported call into the host. The caller
    // gets null, as for an unknown class.
    MessageBoxW(nullptr, u"ZVPlugIn1", u"Caught any exception!", MB_ICONERROR);
  }
  return nullptr;
}

ZV_EXPORT DWORD GetZvpSDKVersion() { return kPlugInSdkVersion; }

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  if (!pMgr) return kModuleStatusFailed;
  CApiUserPlugInInstaller_110* pInstaller = pMgr->GetUserPlugInInstaller(kUserPlugInInstallerKind);
  if (!pInstaller) return kModuleStatusFailed;
  // The descriptor and the address of pData belong to this stack frame, so they are valid only
  // while RunPlugInCommand runs.
  const PlugInInstallDescriptor desc{build::kPrivateDataSubId, 0, build::kModuleKind};
  return pInstaller->RunPlugInCommand(dwCommand, pMgr, &desc, g_hInstance, dwFlag, &pData);
}
