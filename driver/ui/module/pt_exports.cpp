// The exports of the library's COM server (the class object of the
// PrintTicket provider, and whether the library may be unloaded) and the
// page adjustments of the XPS document converter.
#include "platform/loader.h"
#include "pdev_adjustment.h"
#include "pt_provider.h"

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return pt::GetClassObject(rclsid, riid, ppv);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return pt::CanUnloadNow(); }

// The printable area and resolution the XPS document converter asks for.
ZV_EXPORT HRESULT MxdcGetPDEVAdjustment(HANDLE hPrinter, DWORD cbDevMode, DEVMODEW* pDevMode, DWORD dwUnused,
                                        PVOID pUnused, DWORD dwNonZero, PrintPropertiesCollection* pProperties) {
  return pt::GetPdevAdjustment(hPrinter, cbDevMode, pDevMode, dwUnused, pUnused, dwNonZero, pProperties);
}
