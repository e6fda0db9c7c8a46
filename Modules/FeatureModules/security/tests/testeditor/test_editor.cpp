// The image editor of the tests: VQIEProcess measures every drawing file as
// a fixed 40 x 20 picture and draws it as a black left half, counting its
// calls. Built without ZV_TEST_EDITOR_ENTRY it has no command entry.
#include <cstring>

#include "framework/image_editor_api.h"
#include "platform/loader.h"
#include "platform/types.h"
#include "platform/wingdi_raster.h"

ZV_EXPORT BOOL DllMain(HINSTANCE /*hInstance*/, DWORD /*dwReason*/, LPVOID /*pReserved*/) { return TRUE; }

#ifdef ZV_TEST_EDITOR_ENTRY
namespace {
int g_nMeasures = 0;
int g_nDraws = 0;
}  // namespace

extern "C" ZV_EXPORT int VQIEProcess(MieCommandBlock* block) {
  if (!block) return 0;
  block->Result = kMieResultOk;
  if (block->Command == kMieCommandMeasure && !block->TargetDC) {
    ++g_nMeasures;
    block->Width = 40;
    block->Height = 20;
    return 1;
  }
  if (block->Command == kMieCommandDraw && block->TargetDC) {
    ++g_nDraws;
    PatBlt(block->TargetDC, 0, 0, block->Width / 2, block->Height, BLACKNESS);
    return 1;
  }
  block->Result = kMieResultFileError;
  return 0;
}

// Measures and draws since the library was loaded.
extern "C" ZV_EXPORT void ZvTestEditorCalls(int* pMeasures, int* pDraws) {
  *pMeasures = g_nMeasures;
  *pDraws = g_nDraws;
}
#endif
