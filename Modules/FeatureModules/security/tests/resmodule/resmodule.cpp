// A resource module for the plug-in descriptor's tests: resources only.
#include "platform/loader.h"
#include "platform/types.h"

ZV_EXPORT BOOL DllMain(HINSTANCE /*hInstance*/, DWORD /*dwReason*/, LPVOID /*pReserved*/) { return TRUE; }
