// The exports of the poster module: the entry point, the class factory and
// the module commands that install, remove and describe its record.
#include <new>

#include "framework/debug.h"
#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_record.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "poster/control_set_poster.h"
#include "poster/poster.h"
#include "poster/poster_module.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

// InstallModule and RunZVModuleCmd both use this one record, so the two exports describe the same
// block id, block size and class names. The class names are also the ones MakeObject answers to.
constexpr FeatureModuleIdentity kIdentity{kModuleKindPoster,      kBlockIdPoster,           kPosterBlockSize,
                                          kPosterClass,           kPosterCollectionClass,   kPosterModuleFilePattern,
                                          "JtPoster"};

// The object leaves as void*, so each branch first casts to the interface base; the receiver has
// to cast back to that same base, or the address may be wrong. Names match without regard to case,
// and null means an unknown name or no memory.
void* MakeObject(LPCSTR pszClassName) {
  if (EqualsAsciiNoCase(pszClassName, kPosterClass)) {
    if (auto* p = new (std::nothrow) CPoster()) return static_cast<CApiCommonFeatureSet*>(p);
    return nullptr;
  }
  if (EqualsAsciiNoCase(pszClassName, kPosterCollectionClass)) {
    if (auto* p = new (std::nothrow) CControlSetPoster(g_hInstance)) return static_cast<CApiCtrlSetCollection*>(p);
  }
  return nullptr;
}

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*pReserved*/) {
  if (dwReason == DLL_PROCESS_ATTACH) g_hInstance = hInstance;
  return TRUE;
}

ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  // Only the allocation is nothrow; a constructor may still throw. The catch keeps exceptions from
  // crossing the exported function and turns them into null.
  try {
    if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
    return MakeObject(pszClassName);
  } catch (...) {
    DebugPrint("JtPoster.dll Caught any exception!");
  }
  return nullptr;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  return InstallFeatureModule(pMgr, g_hInstance, kIdentity);
}

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  return RunFeatureModuleCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hInstance, kIdentity);
}
