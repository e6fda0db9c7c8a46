// The exports of the library's COM server: the class object of the
// PrintTicket provider, and whether the library may be unloaded.
#include "platform/loader.h"
#include "pt_provider.h"

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return pt::GetClassObject(rclsid, riid, ppv);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return pt::CanUnloadNow(); }
