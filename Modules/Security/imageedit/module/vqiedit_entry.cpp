// The watermark image editor library (VQIEDIT.dll): its process-attach entry
// records the library's own module, the fallback resource module and the
// instance of the editor's window classes; the four entries with C linkage.
#include "imageedit/command_entry.h"
#include "imageedit/res_lib.h"
#include "platform/loader.h"

ZV_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) CCPEResLib::SetOwnModule(instance);
  return TRUE;
}

ZV_EXPORT int VQIEProcess(MieCommandBlock* block) { return mie::ProcessCommand(block); }
ZV_EXPORT int CPE_DoEdit(MieEditParams* params) { return mie::DoEdit(params); }
ZV_EXPORT int CPE_DrawFile(MieEditParams* params) { return mie::DrawFile(params); }
ZV_EXPORT int CPE_CreateDefaultTemplate(MieEditParams* params, const char* templateList, const char* outputFolder) {
  return mie::CreateDefaultTemplate(params, templateList, outputFolder);
}
