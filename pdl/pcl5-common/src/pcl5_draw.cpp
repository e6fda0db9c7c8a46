// The drawing entries both PCL5 emitters share: pattern and rectangle
// fills, HP-GL/2 lines and paths, scan lines, and paths the printer cannot
// clip drawn through the renderer (the transfers are pcl5_transfer.cpp).
// Each module brings its own brush and pen selection,
// the order of the mix and the fill, the HP-GL/2 pen colour and the window
// of a line's clip region (DrawingHooks in pdl_pcl5.h).
//
// Every entry clears the blank-text mark first (where the module keeps one). The per-drawing PCL state
// (pixel placement, transparency, logical operation, pattern) goes through
// the writer, which drops values that did not change.
#include <cstdio>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "pdl/pcl5/pcl5_draw_common.h"
#include "pdl/pcl5/pdl_pcl5.h"

using namespace pcl5draw;

namespace {

// The input window of a path call: the clip's bounds, or none.
void SendPathWindow(CPcl5Writer& w, CApiObjRegion* pClip, const RECT& rcBounds) {
  if (pClip)
    w.SetInputWindow(Low16(rcBounds.left), Low16(rcBounds.top), Low16(rcBounds.right), Low16(rcBounds.bottom));
  else
    w.ResetInputWindow();
}

}  // namespace

INT CPdlPcl5::PathRoute(CApiObjRegion* pClip, CApiObjPath* pPath, const RECT& rcBounds) {
  RECT bounds = rcBounds;
  const INT c = m_pRender ? m_pRender->ClassifyClip(pClip, &bounds) : 0;
  if (c < 0) return -1;
  return c > 1 || (m_pRender && m_pRender->NeedsRenderFallback(pClip, pPath)) ? 1 : 0;
}

void CPdlPcl5::FillPathPolygon(CApiObjPath* pPath, bool bBrush, DWORD dwFillOptions) {
  FillPathHpgl(pPath, 0, bBrush ? 1 : 0);
  SelectHpglFillType(static_cast<INT>(dwFillOptions));
  SelectHpglPenColor();
  Writer().FillPolygon((dwFillOptions & kWindingFill) ? 1 : 0);
}

INT CPdlPcl5::EmitPatBlt(INT, PatBltEvent* pEvent) {
  const EntryName name(m_pszClassName, "EmitPatBlt");
  CTraceScope trace(name.sz);
  ClearBlankText();
  if (!pEvent || !pEvent->pTarget || !m_pRender) return 0;
  CPcl5Writer& w = Writer();
  if (PlacesBeforePatBltBounds()) w.SetPixelPlacement(0);
  RECT rc = pEvent->rcBounds;
  if (pEvent->pClip && pEvent->pClip->GetBounds(&rc) == 0) return 0;
  m_pRender->BuildClipRects(pEvent->pClip, pEvent->pTarget);
  if (!PlacesBeforePatBltBounds()) w.SetPixelPlacement(0);
  if (MixesBeforePatBltBrush()) SetRop2(pEvent->dwForeMix);
  SelectDrawingBrush(pEvent->pBrush, 0);
  SetPatternIdFromBrush();
  if (!MixesBeforePatBltBrush()) SetRop2(pEvent->dwForeMix);
  FillRectClipped(rc, pEvent->pClip);
  m_pRender->FreeClipRects();
  return 0;
}

INT CPdlPcl5::EmitLineTo(INT, LineToEvent* pEvent) {
  const EntryName name(m_pszClassName, "EmitLineTo");
  CTraceScope trace(name.sz);
  ClearBlankText();
  if (!pEvent) return 0;
  CPcl5Writer& w = Writer();
  w.SetPixelPlacement(1);
  if (MixesBeforeHpglBrush()) SetHpglRop2(pEvent->dwMix);
  SelectDrawingBrush(pEvent->pBrush, 0);
  if (!MixesBeforeHpglBrush()) SetHpglRop2(pEvent->dwMix);
  SelectHpglScreenedVectors();
  SetLineWidth(1);
  const LOGBRUSH* pLog = pEvent->pBrush ? pEvent->pBrush->GetLogBrush() : nullptr;
  if (!pEvent->pBrush || (pLog && pLog->lbStyle == kStyleSolid && pLog->lbColor == 0))
    w.SetLineType(kSolidLineType, 0, 0);
  SetLineAttributes(kLineToCap, kLineToJoin, kLineToMiter);
  SendLineClipWindow(pEvent->pClip);
  SelectHpglPenColor();
  if (m_pRender) m_pRender->BuildClipRects(pEvent->pClip, pEvent->pTarget);
  // The record's own two points when it carries no list.
  std::vector<pcl5::Point> points;
  if (pEvent->pPoints) {
    for (DWORD i = 0; i < pEvent->dwPointCount && i < 0x10000; ++i)
      points.push_back({pEvent->pPoints[i].x, pEvent->pPoints[i].y});
  } else {
    points = {{pEvent->ptStart.x, pEvent->ptStart.y}, {pEvent->ptEnd.x, pEvent->ptEnd.y}};
  }
  DrawPolylineClipped(points.data(), static_cast<INT>(points.size()), pEvent->pClip);
  if (m_pRender) m_pRender->FreeClipRects();
  return 0;
}

INT CPdlPcl5::EmitFillRect(INT, FillRectEvent* pEvent) {
  const EntryName name(m_pszClassName, "EmitFillRect");
  CTraceScope trace(name.sz);
  ClearBlankText();
  if (!pEvent) return 0;
  CPcl5Writer& w = Writer();
  w.SetPixelPlacement(0);
  SelectDrawingBrush(pEvent->pBrush, 0);
  w.SetSourceTransparency(1);
  w.SetPatternTransparency(1);
  w.SetLogicalOperation(kRopFillRect);
  SetPatternIdFromBrush();
  if (m_pRender) m_pRender->BuildClipRects(pEvent->pClip, pEvent->pTarget);
  if (pEvent->pRects)
    for (DWORD i = 0; i < pEvent->dwRectCount; ++i) FillRectClipped(pEvent->pRects[i], pEvent->pClip);
  if (m_pRender) m_pRender->FreeClipRects();
  return 0;
}

INT CPdlPcl5::EmitFillPath(INT, FillPathEvent* pEvent) {
  const EntryName name(m_pszClassName, "EmitFillPath");
  CTraceScope trace(name.sz);
  ClearBlankText();
  if (!pEvent) return 0;
  FillPathEvent& e = *pEvent;
  const BYTE bCopyMix = IsCopyMixFill(e.pBrush, e.dwForeMix, e.dwBackMix) ? 1 : 0;
  const INT route = PathRoute(e.pClip, e.pPath, e.rcBounds);
  if (route < 0) return 0;
  CPcl5Writer& w = Writer();
  if (route > 0)
    return DrawByRender(m_pRender, w, e.pClip, e.pTarget, [&] { return FillPathByRender(pEvent); });
  w.SetPixelPlacement(1);
  if (MixesBeforeHpglBrush()) SetHpglRop2(e.dwForeMix);
  SelectDrawingBrush(e.pBrush, bCopyMix);
  if (!MixesBeforeHpglBrush()) SetHpglRop2(e.dwForeMix);
  SendPathWindow(w, e.pClip, e.rcBounds);
  FillPathPolygon(e.pPath, e.pBrush != nullptr, e.dwFillOptions);
  return 0;
}

INT CPdlPcl5::EmitStrokePath(INT, StrokePathEvent* pEvent) {
  const EntryName name(m_pszClassName, "EmitStrokePath");
  CTraceScope trace(name.sz);
  ClearBlankText();
  if (!pEvent || !pEvent->pPen) return 0;
  StrokePathEvent& e = *pEvent;
  CApiObjPen* pPen = e.pPen;
  const DWORD dwStyle = pPen->GetStyle();
  if ((dwStyle & 0xFFFF) == kNullPenStyle) return 0;
  if (pPen->GetColor() == kWhite && pPen->GetWidth() == 0) return 0;
  const INT route = PathRoute(e.pClip, e.pPath, e.rcBounds);
  if (route < 0) return 0;
  CPcl5Writer& w = Writer();
  if (route > 0)
    return DrawByRender(m_pRender, w, e.pClip, e.pTarget, [&] { return StrokePathByRender(pEvent); });
  w.SetPixelPlacement(1);
  if (MixesBeforeHpglBrush()) SetHpglRop2(e.dwForeMix);
  SelectDrawingPen(pPen);
  if (!MixesBeforeHpglBrush()) SetHpglRop2(e.dwForeMix);
  SelectHpglScreenedVectors();
  SetLineAttributes(dwStyle, dwStyle, e.fMiterLimit);
  SetLineWidth(pPen->GetWidth());
  SendPathWindow(w, e.pClip, e.rcBounds);
  SetLineStyle(pPen);
  SelectHpglPenColor();
  StrokePathHpgl(e.pPath, 1, 0);
  return 0;
}

INT CPdlPcl5::EmitStrokeAndFillPath(INT, StrokeAndFillPathEvent* pEvent) {
  const EntryName name(m_pszClassName, "EmitStrokeAndFillPath");
  CTraceScope trace(name.sz);
  ClearBlankText();
  if (!pEvent) return 0;
  StrokeAndFillPathEvent& e = *pEvent;
  const BYTE bCopyMix = IsCopyMixFill(e.pFillBrush, e.dwForeMix, e.dwBackMix) ? 1 : 0;
  const INT route = PathRoute(e.pClip, e.pPath, e.rcBounds);
  if (route < 0) return 0;
  CPcl5Writer& w = Writer();
  if (route > 0)
    return DrawByRender(m_pRender, w, e.pClip, e.pTarget, [&] { return StrokeAndFillPathByRender(pEvent); });
  w.SetPixelPlacement(1);
  if (MixesBeforeHpglBrush()) SetHpglRop2(e.dwForeMix);
  SendPathWindow(w, e.pClip, e.rcBounds);
  SelectDrawingBrush(e.pFillBrush, bCopyMix);
  if (!MixesBeforeHpglBrush()) SetHpglRop2(e.dwForeMix);
  FillPathPolygon(e.pPath, e.pFillBrush != nullptr, e.dwFillOptions);
  // The record should always carry a pen; without one the fill is all.
  if (!e.pPen) return 0;
  const DWORD dwStyle = e.pPen->GetStyle();
  SelectDrawingPen(e.pPen);
  SetLineWidth(e.pPen->GetWidth());
  SetLineAttributes(dwStyle, dwStyle, e.fMiterLimit);
  SetLineStyle(e.pPen);
  SelectHpglScreenedVectors();
  SelectHpglPenColor();
  StrokePathHpgl(e.pPath, 1, 0);
  return 0;
}

INT CPdlPcl5::EmitScanLines(INT, ScanLinesEvent* pEvent) {
  const EntryName name(m_pszClassName, "EmitScanLines");
  CTraceScope trace(name.sz);
  ClearBlankText();
  if (!pEvent) return 0;
  if (m_pRender) m_pRender->BuildClipRects(pEvent->pClip, pEvent->pTarget);
  Writer().SetPixelPlacement(1);
  SetRop2(pEvent->dwForeMix);
  SelectDrawingBrush(pEvent->pBrush, 0);
  SetPatternIdFromBrush();
  SendScanLineRects(pEvent->pPath, pEvent->pClip);
  if (m_pRender) m_pRender->FreeClipRects();
  return 0;
}
