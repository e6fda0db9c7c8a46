// Exports of vqpjl64.dll: the module entry and the monitor's table.
#include "monitor.h"
#include "platform/loader.h"

ZV_EXPORT BOOL DllEntryPoint(HINSTANCE hInstance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    MonitorProcessAttach(hInstance);
    DisableThreadLibraryCalls(hInstance);
  } else if (reason == DLL_PROCESS_DETACH) {
    MonitorProcessDetach();
  }
  return TRUE;
}

ZV_EXPORT LPMONITOR2 InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  (void)pMonitorInit;
  (void)phMonitor;
  PJLMonInitialize(kMonitorKeyPath);
  return const_cast<LPMONITOR2>(MonitorTable());
}

