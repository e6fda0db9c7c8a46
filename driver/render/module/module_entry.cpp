// The exports of the rendering core: the graphics engine asks whether this
// is a user-mode driver and enables it; the loader calls DllMain.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include "framework/debug.h"
#include "framework/dll_cache.h"
#include "platform/loader.h"
#include "render/printer.h"

ZV_EXPORT BOOL DllMain(HINSTANCE /*hInstance*/, DWORD dwReason, LPVOID /*pReserved*/) {
  if (dwReason == DLL_PROCESS_ATTACH)
    DLM_Initialize();
  else if (dwReason == DLL_PROCESS_DETACH)
    DLM_Dispose();
  return TRUE;
}

ZV_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  return CNtKernel::DrvQueryDriverInfo(dwMode, pBuffer, cbBuf, pcbNeeded);
}

ZV_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  return CNtKernel::DrvEnableDriver(iEngineVersion, cj, pded);
}

ZV_EXPORT void DrvDisableDriver() { CNtKernel::DrvDisableDriver(); }
