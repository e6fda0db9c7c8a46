// A plug-in library as plug-in makers build them: a module descriptor whose
// private data the tests set, and a "RunZVModuleCmd" that passes every
// module command to the plug-in installer of the manager it is handed.
#include <atomic>
#include <cstring>

#include "framework/module_mgr.h"
#include "framework/plugin_api.h"
#include "framework/user_plugin_installer.h"
#include "platform/loader.h"

namespace {

constexpr DWORD kPlugInId = 4711;
constexpr WORD kPrivateDataId = 42;

std::atomic<DWORD> g_sdkVersion{kPlugInSdkVersion};
std::atomic<WORD> g_privateSize{100};
std::atomic<bool> g_hasPrivateData{true};
std::atomic<int> g_liveObjects{0};

class CSdkPlugInModule : public CApiPlugInModule_110 {
 public:
  CSdkPlugInModule() { ++g_liveObjects; }
  ~CSdkPlugInModule() override { --g_liveObjects; }

  DWORD GetSDKVersion() override { return g_sdkVersion; }
  PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return &Free; }
  INT GetString(DWORD, LPVOID) override { return 0; }
  HBITMAP GetBitmap() override { return nullptr; }
  void ShowSettings(PlugInSettingsBlock*, DWORD_PTR, DWORD_PTR) override {}
  bool GetPrivateDataId(PlugInPrivateDataId* pId) override {
    if (!g_hasPrivateData || !pId) return false;
    pId->wId = kPrivateDataId;
    pId->wSize = g_privateSize;
    return true;
  }
  HBITMAP GetPicture() override { return nullptr; }

 private:
  static void Free(CApiPlugInModule_110* pObject) { delete static_cast<CSdkPlugInModule*>(pObject); }
};

HMODULE Self() {
  HMODULE hSelf = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Self), &hSelf);
  return hSelf;
}

}  // namespace

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD) {
  if (pszClassName && std::strcmp(pszClassName, kPlugInModuleClass) == 0)
    return static_cast<CApiPlugInModule_110*>(new CSdkPlugInModule);
  return nullptr;
}

ZV_EXPORT DWORD GetZvpSDKVersion() { return g_sdkVersion; }

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  if (!pMgr) return kModuleStatusFailed;
  CApiUserPlugInInstaller_110* pInstaller = pMgr->GetUserPlugInInstaller(kUserPlugInInstallerKind);
  if (!pInstaller) return kModuleStatusNotUsable;
  const PlugInInstallDescriptor desc{kPrivateDataId, 0, kPlugInId};
  return pInstaller->RunPlugInCommand(dwCommand, pMgr, &desc, Self(), dwFlag, &pData);
}

// ---- Controls and counters of the tests ---------------------------------------

ZV_EXPORT void ZvSdkTestConfigure(DWORD dwSdkVersion, WORD wPrivateSize, BOOL bHasPrivateData) {
  g_sdkVersion = dwSdkVersion;
  g_privateSize = wPrivateSize;
  g_hasPrivateData = bHasPrivateData != FALSE;
}
ZV_EXPORT int ZvSdkTestLiveObjects() { return g_liveObjects; }
