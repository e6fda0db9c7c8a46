// The drawing entries of the colour PCL5 emitter: each drawing call of a
// page becomes a PCL raster image, a PCL rectangle fill, HP-GL/2 vectors,
// or goes through the renderer when PCL cannot express it.
//
// Every entry clears the blank-text mark first. The per-drawing PCL state
// (pixel placement, transparency, logical operation, pattern) goes through
// the writer, which drops values that did not change.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "pdl/pcl5/pcl5_draw_common.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

using namespace pcl5draw;

namespace {

constexpr DWORD kMaskRopBits = 0xF00;
constexpr DWORD kMaskPassRop = 252u << 16;

}  // namespace

INT CPdlPcl5C::EmitBitBlt(INT nPhase, BitBltEvent* pEvent) {
  CTraceScope trace("CPdlPcl5C::EmitBitBlt()");
  m_bOnlyBlankText = false;
  if (m_nColorClass == 1) return EmitBitBltMono(nPhase, pEvent);
  if (!pEvent) return 0;
  BitBltEvent& e = *pEvent;
  if (Rop3(e.dwForeRop) == kRopDestination || e.ptSource.x < 0 || e.ptSource.y < 0) return 0;
  // A destination without area draws nothing (the image senders divide by
  // its size).
  if (e.lDstWidth == 0 || e.lDstHeight == 0) return 0;
  if (e.pSource && !e.pSource->GetBits()) {
    DebugPrint("%s", kDibFailed);
    return 0;
  }
  CPcl5cPrinter& w = Printer();
  w.SetPixelPlacement(0);
  if (!e.pBrush && UsesPattern(e.dwForeRop)) return 0;
  if (e.dwFlags & kTransparentSource) w.SetSourceTransparency(0);
  if (m_pRender) m_pRender->BuildClipRects(e.pClip, e.pTarget);
  INT r = 0;
  if (e.pMask && ((e.dwForeRop ^ e.dwBackRop) & kMaskRopBits)) {
    ImageCall call{e.pMask, e.pTarget, e.ptMask.x, e.ptMask.y, e.lDstWidth, e.lDstHeight, e.lDstLeft,
                   e.lDstTop,   e.lDstWidth, e.lDstHeight, true, e.pClip, kMaskPassRop};
    r = SendImage(call);
  } else {
    SelectHpglBrush(e.pBrush, 0);
    if (!e.pSource) {
      const RECT rc{e.lDstLeft, e.lDstTop, EdgeOf(e.lDstLeft, e.lDstWidth),
                    EdgeOf(e.lDstTop, e.lDstHeight)};
      SetRop3(e.dwForeRop);
      SetPatternIdFromBrush();
      r = FillRectClipped(rc, e.pClip);
    } else {
      SetPatternIdFromBrush();
      SelectPatternType();
      RECT* pRect = m_pRender ? m_pRender->ShouldClipImage(e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight, e.pClip)
                              : nullptr;
      if (pRect) {
        SetRop3(e.dwForeRop);
        r = BitBltClip(pEvent, pRect);
      } else {
        ImageCall call{e.pSource, e.pTarget, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft,
                       e.lDstTop,   e.lDstWidth,  e.lDstHeight, false, e.pClip, e.dwForeRop};
        r = SendImage(call);
      }
    }
  }
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}

INT CPdlPcl5C::EmitStretchBlt(INT nPhase, StretchBltEvent* pEvent, INT nIgnored) {
  CTraceScope trace("CPdlPcl5C::EmitStretchBlt()");
  m_bOnlyBlankText = false;
  if (!pEvent || pEvent->lDstWidth == 0 || pEvent->lDstHeight == 0) return 0;
  if (m_nColorClass == 1) return EmitStretchBltMono(nPhase, pEvent, nIgnored);
  StretchBltEvent& e = *pEvent;
  if (e.lSrcLeft < 0 || e.lSrcTop < 0 || e.lSrcWidth < 0 || e.lSrcHeight < 0) return 0;
  // No source area: nothing to scale (the senders divide by it).
  if (e.lSrcWidth == 0 || e.lSrcHeight == 0) return 0;
  if (e.pSource && !e.pSource->GetBits()) {
    DebugPrint("%s", kDibFailed);
    return 0;
  }
  CPcl5cPrinter& w = Printer();
  w.SetPixelPlacement(0);
  if (m_pRender) m_pRender->BuildClipRects(e.pClip, e.pTarget);
  if (e.dwFlags & kTransparentSource) w.SetSourceTransparency(0);
  INT r = 0;
  if (e.pMask && ((e.dwForeRop ^ e.dwBackRop) & kMaskRopBits)) {
    ImageCall call{e.pMask, e.pTarget, e.ptMask.x, e.ptMask.y, e.lSrcWidth, e.lSrcHeight, e.lDstLeft,
                   e.lDstTop,   e.lDstWidth, e.lDstHeight, true, e.pClip, kMaskPassRop};
    r = SendImage(call);
  } else {
    SelectHpglBrush(e.pBrush, 0);
    SetPatternIdFromBrush();
    SelectPatternType();
    RECT* pRect = m_pRender ? m_pRender->ShouldClipImage(e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight, e.pClip)
                            : nullptr;
    if (e.pSource) {
      const BITMAPINFOHEADER* h = e.pSource->GetBitmapInfo();
      DebugPrint("CPdlPcl5C::EmitStretchBlt() - Src Image biBitCount: %d\n", h ? h->biBitCount : 0);
    }
    if (pRect) {
      SetRop3(e.dwForeRop);
      r = StretchBltClip(pEvent, pRect);
    } else {
      ImageCall call{e.pSource, e.pTarget, e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstLeft,
                     e.lDstTop,   e.lDstWidth, e.lDstHeight, false, e.pClip, e.dwForeRop};
      r = SendImage(call);
    }
  }
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}

INT CPdlPcl5C::EmitPatBlt(INT, PatBltEvent* pEvent) {
  CTraceScope trace("CPdlPcl5C::EmitPatBlt()");
  m_bOnlyBlankText = false;
  if (!pEvent || !pEvent->pTarget || !m_pRender) return 0;
  Printer().SetPixelPlacement(0);
  RECT rc = pEvent->rcBounds;
  if (pEvent->pClip && pEvent->pClip->GetBounds(&rc) == 0) return 0;
  m_pRender->BuildClipRects(pEvent->pClip, pEvent->pTarget);
  SelectHpglBrush(pEvent->pBrush, 0);
  SetPatternIdFromBrush();
  SetRop2(pEvent->dwForeMix);
  FillRectClipped(rc, pEvent->pClip);
  m_pRender->FreeClipRects();
  return 0;
}

INT CPdlPcl5C::EmitLineTo(INT, LineToEvent* pEvent) {
  CTraceScope trace("CPdlPcl5C::EmitLineTo()");
  m_bOnlyBlankText = false;
  if (!pEvent) return 0;
  CPcl5cPrinter& w = Printer();
  w.SetPixelPlacement(1);
  SetHpglRop2(pEvent->dwMix);
  SelectHpglBrush(pEvent->pBrush, 0);
  SelectHpglScreenedVectors();
  SetLineWidth(1);
  const LOGBRUSH* pLog = pEvent->pBrush ? pEvent->pBrush->GetLogBrush() : nullptr;
  if (!pEvent->pBrush || (pLog && pLog->lbStyle == kStyleSolid && pLog->lbColor == 0))
    w.SetLineType(kSolidLineType, 0, 0);
  SetLineAttributes(kLineToCap, kLineToJoin, kLineToMiter);
  SendClipRegionGL2(pEvent->pClip);
  SetHpglSolidPenColor();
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

INT CPdlPcl5C::EmitFillRect(INT, FillRectEvent* pEvent) {
  CTraceScope trace("CPdlPcl5C::EmitFillRect()");
  m_bOnlyBlankText = false;
  if (!pEvent) return 0;
  CPcl5cPrinter& w = Printer();
  w.SetPixelPlacement(0);
  SelectHpglBrush(pEvent->pBrush, 0);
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

// The input window of a path call: the clip's bounds, or none.
static void SendPathWindow(CPcl5cPrinter& w, CApiObjRegion* pClip, const RECT& rcBounds) {
  if (pClip)
    w.SetInputWindow(Low16(rcBounds.left), Low16(rcBounds.top), Low16(rcBounds.right), Low16(rcBounds.bottom));
  else
    w.ResetInputWindow();
}

INT CPdlPcl5C::EmitFillPath(INT, FillPathEvent* pEvent) {
  CTraceScope trace("CPdlPcl5C::EmitFillPath()");
  m_bOnlyBlankText = false;
  if (!pEvent) return 0;
  FillPathEvent& e = *pEvent;
  const BYTE bCopyMix = IsCopyMixFill(e.pBrush, e.dwForeMix, e.dwBackMix) ? 1 : 0;
  RECT bounds = e.rcBounds;
  const INT c = m_pRender ? m_pRender->ClassifyClip(e.pClip, &bounds) : 0;
  if (c < 0) return 0;
  CPcl5cPrinter& w = Printer();
  if (c > 1 || (m_pRender && m_pRender->NeedsRenderFallback(e.pClip, e.pPath))) {
    return DrawByRender(m_pRender, w, e.pClip, e.pTarget, [&] { return FillPathByRender(pEvent); });
  }
  w.SetPixelPlacement(1);
  SetHpglRop2(e.dwForeMix);
  SelectHpglBrush(e.pBrush, bCopyMix);
  SendPathWindow(w, e.pClip, e.rcBounds);
  FillPathHpgl(e.pPath, 0, e.pBrush ? 1 : 0);
  SelectHpglFillType(static_cast<INT>(e.dwFillOptions));
  SetHpglSolidPenColor();
  w.FillPolygon((e.dwFillOptions & kWindingFill) ? 1 : 0);
  return 0;
}

INT CPdlPcl5C::EmitStrokePath(INT, StrokePathEvent* pEvent) {
  CTraceScope trace("CPdlPcl5C::EmitStrokePath()");
  m_bOnlyBlankText = false;
  if (!pEvent || !pEvent->pPen) return 0;
  StrokePathEvent& e = *pEvent;
  CApiObjPen* pPen = e.pPen;
  const DWORD dwStyle = pPen->GetStyle();
  if ((dwStyle & 0xFFFF) == kNullPenStyle) return 0;
  if (pPen->GetColor() == kWhite && pPen->GetWidth() == 0) return 0;
  RECT bounds = e.rcBounds;
  const INT c = m_pRender ? m_pRender->ClassifyClip(e.pClip, &bounds) : 0;
  if (c < 0) return 0;
  CPcl5cPrinter& w = Printer();
  if (c > 1 || (m_pRender && m_pRender->NeedsRenderFallback(e.pClip, e.pPath))) {
    return DrawByRender(m_pRender, w, e.pClip, e.pTarget, [&] { return StrokePathByRender(pEvent); });
  }
  w.SetPixelPlacement(1);
  SetHpglRop2(e.dwForeMix);
  SelectHpglPen(pPen);
  SelectHpglScreenedVectors();
  SetLineAttributes(dwStyle, dwStyle, e.fMiterLimit);
  SetLineWidth(pPen->GetWidth());
  SendPathWindow(w, e.pClip, e.rcBounds);
  SetLineStyle(pPen);
  SetHpglSolidPenColor();
  StrokePathHpgl(e.pPath, 1, 0);
  return 0;
}

INT CPdlPcl5C::EmitStrokeAndFillPath(INT, StrokeAndFillPathEvent* pEvent) {
  CTraceScope trace("CPdlPcl5C::EmitStrokeAndFillPath()");
  m_bOnlyBlankText = false;
  if (!pEvent) return 0;
  StrokeAndFillPathEvent& e = *pEvent;
  const BYTE bCopyMix = IsCopyMixFill(e.pFillBrush, e.dwForeMix, e.dwBackMix) ? 1 : 0;
  RECT bounds = e.rcBounds;
  const INT c = m_pRender ? m_pRender->ClassifyClip(e.pClip, &bounds) : 0;
  if (c < 0) return 0;
  CPcl5cPrinter& w = Printer();
  if (c > 1 || (m_pRender && m_pRender->NeedsRenderFallback(e.pClip, e.pPath))) {
    return DrawByRender(m_pRender, w, e.pClip, e.pTarget, [&] { return StrokeAndFillPathByRender(pEvent); });
  }
  w.SetPixelPlacement(1);
  SetHpglRop2(e.dwForeMix);
  SendPathWindow(w, e.pClip, e.rcBounds);
  SelectHpglBrush(e.pFillBrush, bCopyMix);
  FillPathHpgl(e.pPath, 0, e.pFillBrush ? 1 : 0);
  SelectHpglFillType(static_cast<INT>(e.dwFillOptions));
  SetHpglSolidPenColor();
  w.FillPolygon((e.dwFillOptions & kWindingFill) ? 1 : 0);
  // The record should always carry a pen; without one the fill is all.
  if (!e.pPen) return 0;
  const DWORD dwStyle = e.pPen->GetStyle();
  SelectHpglPen(e.pPen);
  SetLineWidth(e.pPen->GetWidth());
  SetLineAttributes(dwStyle, dwStyle, e.fMiterLimit);
  SetLineStyle(e.pPen);
  SelectHpglScreenedVectors();
  SetHpglSolidPenColor();
  StrokePathHpgl(e.pPath, 1, 0);
  return 0;
}

INT CPdlPcl5C::EmitScanLines(INT, ScanLinesEvent* pEvent) {
  CTraceScope trace("CPdlPcl5C::EmitScanLines()");
  m_bOnlyBlankText = false;
  if (!pEvent) return 0;
  if (m_pRender) m_pRender->BuildClipRects(pEvent->pClip, pEvent->pTarget);
  Printer().SetPixelPlacement(1);
  SetRop2(pEvent->dwForeMix);
  SelectHpglBrush(pEvent->pBrush, 0);
  SetPatternIdFromBrush();
  SendScanLineRects(pEvent->pPath, pEvent->pClip);
  if (m_pRender) m_pRender->FreeClipRects();
  return 0;
}
