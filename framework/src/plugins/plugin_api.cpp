// Version rules and release of plug-in objects (plugin_api.h).
#include "framework/plugin_api.h"

#include <cstring>

#include "framework/debug.h"
#include "platform/loader.h"

bool IsPlugInSdkVersionUsable(DWORD dwVersion) { return dwVersion <= kPlugInSdkVersionMax; }

bool IsPlugInLibraryAccepted(HMODULE hModule) {
  if (!hModule) return false;
  auto pfnVersion = reinterpret_cast<PFN_GETZVPSDKVERSION>(GetProcAddress(hModule, kExportGetPlugInSdkVersion));
  return pfnVersion && IsPlugInSdkVersionUsable(pfnVersion());
}

void ReleasePlugInModule(CApiPlugInModule_110* pObject) {
  if (!pObject) return;
  PFN_PLUGIN_FREE_MODULE pfnFree = pObject->GetFreeRoutine();
  if (!pfnFree) {
    DebugPrint("ReleasePlugInModule(): the plug-in gives no free routine - object left\n");
    return;
  }
  pfnFree(pObject);
}

void ReleasePlugInFeatureSet(CApiPlugInFeatureSet_110* pObject) {
  if (!pObject) return;
  PFN_PLUGIN_FREE_FEATURESET pfnFree = pObject->GetFreeRoutine();
  if (!pfnFree) {
    DebugPrint("ReleasePlugInFeatureSet(): the plug-in gives no free routine - object left\n");
    return;
  }
  pfnFree(pObject);
}

bool IsPlainModuleFileName(const char* pszFile) {
  if (!pszFile || !*pszFile || std::strcmp(pszFile, ".") == 0 || std::strcmp(pszFile, "..") == 0) return false;
  return std::strpbrk(pszFile, "/\\:") == nullptr;
}

CApiPlugInModule_110* CreatePlugInModule(PFN_GETCLASS pfnGetClass) {
  if (!pfnGetClass) return nullptr;
  auto* pObject = static_cast<CApiPlugInModule_110*>(pfnGetClass(kPlugInModuleClass, kModuleInterfaceVersion));
  if (pObject && !IsPlugInSdkVersionUsable(pObject->GetSDKVersion())) {
    ReleasePlugInModule(pObject);
    return nullptr;
  }
  return pObject;
}

CApiPlugInFeatureSet_110* CreatePlugInFeatureSet(PFN_GETCLASS pfnGetClass) {
  if (!pfnGetClass) return nullptr;
  auto* pObject =
      static_cast<CApiPlugInFeatureSet_110*>(pfnGetClass(kPlugInFeatureSetClass, kModuleInterfaceVersion));
  // An unusable feature set takes no part in the job; it is given back
  // rather than left behind.
  if (pObject && !IsPlugInSdkVersionUsable(pObject->GetSDKVersion())) {
    ReleasePlugInFeatureSet(pObject);
    return nullptr;
  }
  return pObject;
}

CApiPlugInFeatureSet_111* GetPlugInFeatureSet111(CApiPlugInFeatureSet_110* pObject) {
  if (!pObject || pObject->GetSDKVersion() < kPlugInSdkLevel111) return nullptr;
  return static_cast<CApiPlugInFeatureSet_111*>(pObject);
}
