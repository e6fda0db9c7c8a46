// The exports of the watermark module: the entry point, the class factory
// and the module commands that install, remove and describe its record.
#include <new>

#include "framework/debug.h"
#include "framework/module_entry.h"
#include "framework/module_exports.h"
#include "framework/module_record.h"
#include "framework/plugin_module_v3.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "watermark/control_set_watermark.h"
#include "watermark/render_watermark.h"
#include "watermark/watermark_module.h"

namespace {

// The module instance, kept from process attach on.
HINSTANCE g_hInstance = nullptr;

// Both InstallModule and RunZVModuleCmd pass this one identity, so the record that is installed
// and the record the commands work on cannot drift apart. Change a value here and both follow.
constexpr FeatureModuleIdentity kIdentity{kModuleKindWatermark,    kBlockIdWatermark,
                                          kWatermarkBlockSize,     kWatermarkClass,
                                          kWatermarkCollectionClass, kWatermarkModuleFilePattern,
                                          "JtWMark"};

// Either the full class name or its alias matches, and the case of ASCII letters does not count.
bool IsClass(LPCSTR pszName, const char* pszClass, const char* pszAlias) {
  return EqualsAsciiNoCase(pszName, pszClass) || EqualsAsciiNoCase(pszName, pszAlias);
}

// The result leaves as void*, which loses the type, so each object is first cast to the interface
// its caller will use. Without that cast the address could be wrong wherever the interface is not
// the first base. An unknown name or a failed allocation ends in nullptr.
void* MakeObject(LPCSTR pszClassName) {
  if (IsClass(pszClassName, kWatermarkClass, kWatermarkClassAlias)) {
    if (auto* p = new (std::nothrow) CWatermark()) return static_cast<CApiCommonFeatureSet*>(p);
  }
  if (IsClass(pszClassName, kWatermarkCollectionClass, kWatermarkCollectionClassAlias)) {
    if (auto* p = new (std::nothrow) CControlSetWatermark(g_hInstance)) return static_cast<CApiCtrlSetCollection*>(p);
  }
  if (IsClass(pszClassName, kWatermarkPlugInClass, kWatermarkPlugInClassAlias)) {
    if (auto* p = new (std::nothrow) CPlugInModuleV3(g_hInstance, kWatermarkPlugInName, kWatermarkPlugInTitleId,
                                                     kWatermarkPlugInTipId, kWatermarkPlugInPictureId))
      return static_cast<CApiPlugInModule_110*>(p);
  }
  return nullptr;
}

}  // namespace

// The handle has to be stored at process attach because MakeObject, InstallModule and
// RunZVModuleCmd all read it later.
ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*pReserved*/) {
  if (dwReason == DLL_PROCESS_ATTACH) g_hInstance = hInstance;
  return TRUE;
}

// The version is checked before anything is created. The catch keeps C++ exceptions from crossing
// the exported boundary, and the caller then sees the same nullptr as for a refused version.
ZV_EXPORT void* GetClass(LPCSTR pszClassName, DWORD dwInterfaceVersion) {
  try {
    if (!CheckModuleInterfaceVersion(dwInterfaceVersion)) return nullptr;
    return MakeObject(pszClassName);
  } catch (...) {
    DebugPrint("JtWMark.dll Caught any exception!");
  }
  return nullptr;
}

ZV_EXPORT DWORD InstallModule(CApiModuleMgr* pMgr, INT /*nUnused*/) {
  return InstallFeatureModule(pMgr, g_hInstance, kIdentity);
}

ZV_EXPORT DWORD RunZVModuleCmd(DWORD dwCommand, CApiModuleMgr* pMgr, DWORD dwFlag, LPVOID pData) {
  return RunFeatureModuleCommand(dwCommand, pMgr, dwFlag, pData, InstallModule, g_hInstance, kIdentity);
}
