// The image editor of the tests: VQIEProcess measures every drawing file as
// a fixed 40 x 20 picture (or as the size a file beginning "ZVTESTMIE w h"
// names) and draws it as a black left half, counting its calls. Built
// without ZV_TEST_EDITOR_ENTRY it has no command entry.
#include <cstdio>
#include <cstring>

#include "framework/image_editor_api.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/types.h"
#include "platform/wingdi_raster.h"

ZV_EXPORT BOOL DllMain(HINSTANCE /*hInstance*/, DWORD /*dwReason*/, LPVOID /*pReserved*/) { return TRUE; }

#ifdef ZV_TEST_EDITOR_ENTRY
namespace {
int g_nMeasures = 0;
int g_nDraws = 0;

// The size a test drawing file names, else 40 x 20.
void MeasureFile(const char* path, int32_t* pWidth, int32_t* pHeight) {
  *pWidth = 40;
  *pHeight = 20;
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  char text[64] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(h, text, sizeof text - 1, &read, nullptr);
  CloseHandle(h);
  int w = 0, hgt = 0;
  if (ok && std::sscanf(text, "ZVTESTMIE %d %d", &w, &hgt) == 2) {
    *pWidth = w;
    *pHeight = hgt;
  }
}
}  // namespace

extern "C" ZV_EXPORT int VQIEProcess(MieCommandBlock* block) {
  if (!block) return 0;
  block->Result = kMieResultOk;
  if (block->Command == kMieCommandMeasure && !block->TargetDC) {
    ++g_nMeasures;
    MeasureFile(block->FilePath, &block->Width, &block->Height);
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
