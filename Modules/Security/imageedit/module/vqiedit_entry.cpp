// The watermark image editor library (VQIEDIT.dll): its process-attach entry
// records the library's own module, the fallback resource module and the
// instance of the editor's window classes.
#include "imageedit/res_lib.h"
#include "platform/loader.h"

ZV_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) CCPEResLib::SetOwnModule(instance);
  return TRUE;
}
