// The device-font hooks. Until their recording is built
// they refuse every call (FALSE or the hook's "not supported" answer,
// nothing recorded), so that the graphics engine simplifies the call.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include "framework/debug.h"
#include "render/printer.h"

PVOID CNtKernel::DrvQueryFontTree(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryFontTree()");
  return nullptr;
}

LONG CNtKernel::DrvQueryFontData(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryFontData()");
  return -1;  // FD_ERROR
}

ULONG CNtKernel::DrvGetGlyphMode(DHPDEV, FONTOBJ*) {
  ZV_TRACE_SCOPE("CNtKernel::DrvGetGlyphMode()");
  return 0;
}

ULONG CNtKernel::DrvFontManagement(SURFOBJ*, FONTOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) {
  ZV_TRACE_SCOPE("CNtKernel::DrvFontManagement()");
  return 0;
}

IFIMETRICS* CNtKernel::DrvQueryFont(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryFont()");
  return nullptr;
}

BOOL CNtKernel::DrvQueryAdvanceWidths(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryAdvanceWidths()");
  return FALSE;
}
