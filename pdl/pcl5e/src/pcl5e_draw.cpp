// The drawing entries of the monochrome PCL5 emitter: every transfer a
// 1-bit raster image or a PCL rectangle fill, lines and paths in HP-GL/2,
// paths the printer cannot clip through the renderer's mask. Brushes and
// pens go straight to the monochrome pattern selection; a transfer's mask
// is not looked at.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "pdl/pcl5/pcl5_draw_common.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

using namespace pcl5draw;

namespace {

constexpr WORD kFullBleedBit = 1;

// The input window of a path call: the clip's bounds, or none.
void SendPathWindow(CPcl5ePrinter& w, CApiObjRegion* pClip, const RECT& rcBounds) {
  if (pClip)
    w.SetInputWindow(Low16(rcBounds.left), Low16(rcBounds.top), Low16(rcBounds.right), Low16(rcBounds.bottom));
  else
    w.ResetInputWindow();
}

const PDMAIN* MainOf(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(p);
}

}  // namespace

INT CPdlPcl5e::EmitBitBlt(INT, BitBltEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::EmitBitBlt()");
  if (!pEvent) return 0;
  BitBltEvent& e = *pEvent;
  if (Rop3(e.dwForeRop) == kRopDestination || e.ptSource.x < 0 || e.ptSource.y < 0) return 0;
  if (e.pSource && !e.pSource->GetBits()) {
    DebugPrint("%s", kDibFailed);
    return 0;
  }
  // A destination without area draws nothing (the senders divide by it).
  if (e.lDstWidth <= 0 || e.lDstHeight <= 0) return 0;
  CPcl5ePrinter& w = Printer();
  w.SetPixelPlacement(0);
  if (e.pBrush) SelectBrush(e.pBrush, 0);
  else if (UsesPattern(e.dwForeRop)) return 0;
  if (m_pRender) m_pRender->BuildClipRects(e.pClip, e.pTarget);
  if (e.dwFlags & kTransparentSource) w.SetSourceTransparency(0);
  INT r = 0;
  if (!e.pSource) {
    const RECT rc{e.lDstLeft, e.lDstTop, EdgeOf(e.lDstLeft, e.lDstWidth), EdgeOf(e.lDstTop, e.lDstHeight)};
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
      // Brightness and contrast need the renderer's conversion, unless the
      // printer setup sends every source as it is.
      if (InGdiMode() || (m_nBrightness == 0 && m_nContrast == 0 && IsPlainMono(e.pSource)))
        r = SendImage(e.pSource, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                      e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop, true);
      else
        r = BitBltMonoConverted(pEvent);
    }
  }
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}

INT CPdlPcl5e::EmitStretchBlt(INT, StretchBltEvent* pEvent, INT) {
  CTraceScope trace("CPdlPcl5e::EmitStretchBlt()");
  if (!pEvent) return 0;
  StretchBltEvent& e = *pEvent;
  if (e.lSrcLeft < 0 || e.lSrcTop < 0 || e.lSrcWidth < 0 || e.lSrcHeight < 0) return 0;
  if (e.lDstWidth == 0 || e.lDstHeight == 0) return 0;
  // No source area: nothing to scale (the senders divide by it).
  if (e.lSrcWidth == 0 || e.lSrcHeight == 0) return 0;
  if (e.pSource && !e.pSource->GetBits()) {
    DebugPrint("%s", kDibFailed);
    return 0;
  }
  CPcl5ePrinter& w = Printer();
  w.SetPixelPlacement(0);
  SelectBrush(e.pBrush, 0);
  SetPatternIdFromBrush();
  SelectPatternType();
  if (e.dwFlags & kTransparentSource) w.SetSourceTransparency(0);
  if (m_pRender) m_pRender->BuildClipRects(e.pClip, e.pTarget);
  INT r = 0;
  if (e.pSource) {
    RECT* pRect = m_pRender ? m_pRender->ShouldClipImage(e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight, e.pClip)
                            : nullptr;
    const PDMAIN* pMain = MainOf(m_pPrintJob);
    if (pRect && pMain && (pMain->wFullBleed & kFullBleedBit)) {
      // A full-bleed page starts at the sheet's edge.
      pRect->left = std::max<LONG>(pRect->left, 0);
      pRect->top = std::max<LONG>(pRect->top, 0);
    }
    if (pRect) {
      SetRop3(e.dwForeRop);
      r = StretchBltClip(pEvent, pRect);
    } else if (m_nBrightness == 0 && m_nContrast == 0 && e.lSrcWidth == e.lDstWidth &&
               e.lSrcHeight == e.lDstHeight && IsPlainMono(e.pSource)) {
      r = SendImage(e.pSource, e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstLeft, e.lDstTop, e.lDstWidth,
                    e.lDstHeight, e.pClip, e.dwForeRop, true);
    } else {
      r = StretchBltMonoConverted(pEvent);
    }
  }
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}

INT CPdlPcl5e::EmitPatBlt(INT, PatBltEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::EmitPatBlt()");
  if (!pEvent || !pEvent->pTarget || !m_pRender) return 0;
  RECT rc = pEvent->rcBounds;
  if (pEvent->pClip && pEvent->pClip->GetBounds(&rc) == 0) return 0;
  m_pRender->BuildClipRects(pEvent->pClip, pEvent->pTarget);
  Printer().SetPixelPlacement(0);
  SetRop2(pEvent->dwForeMix);
  SelectBrush(pEvent->pBrush, 0);
  SetPatternIdFromBrush();
  FillRectClipped(rc, pEvent->pClip);
  m_pRender->FreeClipRects();
  return 0;
}

INT CPdlPcl5e::EmitLineTo(INT, LineToEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::EmitLineTo()");
  if (!pEvent) return 0;
  CPcl5ePrinter& w = Printer();
  w.SetPixelPlacement(1);
  SelectBrush(pEvent->pBrush, 0);
  SetHpglRop2(pEvent->dwMix);
  SelectHpglScreenedVectors();
  SetLineWidth(1);
  const LOGBRUSH* pLog = pEvent->pBrush ? pEvent->pBrush->GetLogBrush() : nullptr;
  if (!pEvent->pBrush || (pLog && pLog->lbStyle == kStyleSolid && pLog->lbColor == 0))
    w.SetLineType(kSolidLineType, 0, 0);
  SetLineAttributes(kLineToCap, kLineToJoin, kLineToMiter);
  if (m_pRender) m_pRender->BuildClipRects(pEvent->pClip, pEvent->pTarget);
  // The record's own two points when it carries no list.
  std::vector<pcl5::Point> points;
  if (pEvent->pPoints) {
    for (DWORD i = 0; i < pEvent->dwPointCount && i < 0x10000; ++i)
      points.push_back({pEvent->pPoints[i].x, pEvent->pPoints[i].y});
  } else {
    points = {{pEvent->ptStart.x, pEvent->ptStart.y}, {pEvent->ptEnd.x, pEvent->ptEnd.y}};
  }
  // No window for the region as a whole: each clip rectangle its own.
  DrawPolylineClipped(points.data(), static_cast<INT>(points.size()), pEvent->pClip);
  if (m_pRender) m_pRender->FreeClipRects();
  return 0;
}

INT CPdlPcl5e::EmitFillRect(INT, FillRectEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::EmitFillRect()");
  if (!pEvent) return 0;
  CPcl5ePrinter& w = Printer();
  w.SetPixelPlacement(0);
  SelectBrush(pEvent->pBrush, 0);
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

INT CPdlPcl5e::EmitFillPath(INT, FillPathEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::EmitFillPath()");
  if (!pEvent) return 0;
  FillPathEvent& e = *pEvent;
  const BYTE bCopyMix = IsCopyMixFill(e.pBrush, e.dwForeMix, e.dwBackMix) ? 1 : 0;
  RECT bounds = e.rcBounds;
  const INT c = m_pRender ? m_pRender->ClassifyClip(e.pClip, &bounds) : 0;
  if (c < 0) return 0;
  CPcl5ePrinter& w = Printer();
  if (c > 1 || (m_pRender && m_pRender->NeedsRenderFallback(e.pClip, e.pPath)))
    return DrawByRender(m_pRender, w, e.pClip, e.pTarget, [&] { return FillPathByRender(pEvent); });
  w.SetPixelPlacement(1);
  SelectBrush(e.pBrush, bCopyMix);
  SetHpglRop2(e.dwForeMix);
  SendPathWindow(w, e.pClip, e.rcBounds);
  FillPathHpgl(e.pPath, 0, e.pBrush ? 1 : 0);
  SelectHpglFillType(static_cast<INT>(e.dwFillOptions));
  w.FillPolygon((e.dwFillOptions & kWindingFill) ? 1 : 0);
  return 0;
}

INT CPdlPcl5e::EmitStrokePath(INT, StrokePathEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::EmitStrokePath()");
  if (!pEvent || !pEvent->pPen) return 0;
  StrokePathEvent& e = *pEvent;
  CApiObjPen* pPen = e.pPen;
  const DWORD dwStyle = pPen->GetStyle();
  if ((dwStyle & 0xFFFF) == kNullPenStyle) return 0;
  if (pPen->GetColor() == kWhite && pPen->GetWidth() == 0) return 0;
  RECT bounds = e.rcBounds;
  const INT c = m_pRender ? m_pRender->ClassifyClip(e.pClip, &bounds) : 0;
  if (c < 0) return 0;
  CPcl5ePrinter& w = Printer();
  if (c > 1 || (m_pRender && m_pRender->NeedsRenderFallback(e.pClip, e.pPath)))
    return DrawByRender(m_pRender, w, e.pClip, e.pTarget, [&] { return StrokePathByRender(pEvent); });
  w.SetPixelPlacement(1);
  SelectPathBrush(pPen);
  SetHpglRop2(e.dwForeMix);
  SelectHpglScreenedVectors();
  SetLineAttributes(dwStyle, dwStyle, e.fMiterLimit);
  SetLineWidth(pPen->GetWidth());
  SendPathWindow(w, e.pClip, e.rcBounds);
  SetLineStyle(pPen);
  StrokePathHpgl(e.pPath, 1, 0);
  return 0;
}

INT CPdlPcl5e::EmitStrokeAndFillPath(INT, StrokeAndFillPathEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::EmitStrokeAndFillPath()");
  if (!pEvent) return 0;
  StrokeAndFillPathEvent& e = *pEvent;
  const BYTE bCopyMix = IsCopyMixFill(e.pFillBrush, e.dwForeMix, e.dwBackMix) ? 1 : 0;
  RECT bounds = e.rcBounds;
  const INT c = m_pRender ? m_pRender->ClassifyClip(e.pClip, &bounds) : 0;
  if (c < 0) return 0;
  CPcl5ePrinter& w = Printer();
  if (c > 1 || (m_pRender && m_pRender->NeedsRenderFallback(e.pClip, e.pPath)))
    return DrawByRender(m_pRender, w, e.pClip, e.pTarget, [&] { return StrokeAndFillPathByRender(pEvent); });
  w.SetPixelPlacement(1);
  SendPathWindow(w, e.pClip, e.rcBounds);
  SelectBrush(e.pFillBrush, bCopyMix);
  SetHpglRop2(e.dwForeMix);
  FillPathHpgl(e.pPath, 0, e.pFillBrush ? 1 : 0);
  SelectHpglFillType(static_cast<INT>(e.dwFillOptions));
  w.FillPolygon((e.dwFillOptions & kWindingFill) ? 1 : 0);
  // The record should always carry a pen; without one the fill is all.
  if (!e.pPen) return 0;
  const DWORD dwStyle = e.pPen->GetStyle();
  SelectPathBrush(e.pPen);
  SetLineWidth(e.pPen->GetWidth());
  SetLineAttributes(dwStyle, dwStyle, e.fMiterLimit);
  SetLineStyle(e.pPen);
  SelectHpglScreenedVectors();
  StrokePathHpgl(e.pPath, 1, 0);
  return 0;
}

INT CPdlPcl5e::EmitScanLines(INT, ScanLinesEvent* pEvent) {
  CTraceScope trace("CPdlPcl5e::EmitScanLines()");
  if (!pEvent) return 0;
  if (m_pRender) m_pRender->BuildClipRects(pEvent->pClip, pEvent->pTarget);
  Printer().SetPixelPlacement(1);
  SetRop2(pEvent->dwForeMix);
  SelectBrush(pEvent->pBrush, 0);
  SetPatternIdFromBrush();
  SendScanLineRects(pEvent->pPath, pEvent->pClip);
  if (m_pRender) m_pRender->FreeClipRects();
  return 0;
}
