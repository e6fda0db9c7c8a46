// The drawing, text, escape and device-font hooks. Until their recording is
// built they refuse every call (FALSE or the hook's "not supported" answer,
// nothing recorded), so that the graphics engine simplifies the call.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include "framework/debug.h"
#include "render/printer.h"

BOOL CNtKernel::DrvTextOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
  ZV_TRACE_SCOPE("CNtKernel::DrvTextOut()");
  return FALSE;
}

ULONG CNtKernel::DrvEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) {
  ZV_TRACE_SCOPE("CNtKernel::DrvEscape()");
  return 0;
}

ULONG CNtKernel::DrvDrawEscape(SURFOBJ*, ULONG, CLIPOBJ*, RECTL*, ULONG, PVOID) {
  ZV_TRACE_SCOPE("CNtKernel::DrvDrawEscape()");
  return 0;
}

BOOL CNtKernel::DrvBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                          POINTL*, ROP4) {
  ZV_TRACE_SCOPE("CNtKernel::DrvBitBlt()");
  return FALSE;
}

BOOL CNtKernel::DrvStretchBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                              RECTL*, POINTL*, ULONG) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStretchBlt()");
  return FALSE;
}

BOOL CNtKernel::DrvStretchBltROP(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                                 RECTL*, RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStretchBltROP()");
  return FALSE;
}

BOOL CNtKernel::DrvCopyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) {
  ZV_TRACE_SCOPE("CNtKernel::DrvCopyBits()");
  return FALSE;
}

BOOL CNtKernel::DrvPaint(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) {
  ZV_TRACE_SCOPE("CNtKernel::DrvPaint()");
  return FALSE;
}

BOOL CNtKernel::DrvStrokePath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStrokePath()");
  return FALSE;
}

BOOL CNtKernel::DrvFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
  ZV_TRACE_SCOPE("CNtKernel::DrvFillPath()");
  return FALSE;
}

BOOL CNtKernel::DrvStrokeAndFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*,
                                     POINTL*, MIX, FLONG) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStrokeAndFillPath()");
  return FALSE;
}

BOOL CNtKernel::DrvLineTo(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX) {
  ZV_TRACE_SCOPE("CNtKernel::DrvLineTo()");
  return FALSE;
}

BOOL CNtKernel::DrvQueryDeviceSupport(SURFOBJ*, XLATEOBJ*, XFORMOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryDeviceSupport()");
  return FALSE;
}

PVOID CNtKernel::DrvQueryFontTree(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryFontTree()");
  return nullptr;
}

LONG CNtKernel::DrvQueryFontData(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) {
  ZV_TRACE_SCOPE("CNtKernel::DrvQueryFontData()");
  return -1;  // FD_ERROR
}

BOOL CNtKernel::DrvRealizeBrush(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
  ZV_TRACE_SCOPE("CNtKernel::DrvRealizeBrush()");
  return FALSE;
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
