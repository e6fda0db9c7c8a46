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

HMODULE ModuleLibraryLoader::Load(const std::string& path) {
  if (HMODULE hModule = LoadLibraryA(path.c_str())) return hModule;
  std::u16string wide(path.size(), u'\0');
  for (size_t i = 0; i < path.size(); ++i) wide[i] = static_cast<unsigned char>(path[i]);
  return LoadLibraryW(wide.c_str());
}

PFN_GETCLASS ModuleLibraryLoader::FindGetClass(HMODULE hModule) {
  return reinterpret_cast<PFN_GETCLASS>(GetProcAddress(hModule, kExportGetClass));
}

void ModuleLibraryLoader::Free(HMODULE hModule) { FreeLibrary(hModule); }

PFN_GETCLASS LoadRecordedModuleLibrary(ModuleLibraryLoader& loader, const std::string& folder, const std::string& file,
                                       HMODULE* phLibrary) {
  if (phLibrary) *phLibrary = nullptr;
  if (!IsPlainModuleFileName(file.c_str())) {
    DebugPrint("LoadRecordedModuleLibrary(): %s is no plain file name, not loaded\n", file.c_str());
    return nullptr;
  }
  HMODULE hModule = loader.Load(folder + file);
  if (!hModule) return nullptr;
  PFN_GETCLASS pfnGetClass = loader.FindGetClass(hModule);
  if (!pfnGetClass) {
    DebugPrint("LoadRecordedModuleLibrary(): %s has no GetClass\n", file.c_str());
    loader.Free(hModule);
    return nullptr;
  }
  if (phLibrary) *phLibrary = hModule;
  return pfnGetClass;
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
