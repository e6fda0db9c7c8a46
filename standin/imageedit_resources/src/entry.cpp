// The stand-in resource library of the watermark image editor carries only
// resources; its entry accepts every load.
#include "platform/loader.h"

ZV_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
