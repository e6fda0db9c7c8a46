// The transfer and pattern-fill entries of the monochrome PCL5 emitter:
// every transfer a 1-bit raster image or a PCL rectangle fill; a
// transfer's mask is not looked at. Lines, rectangles and paths are the
// shared entries (pcl5_draw.cpp) with the monochrome pattern selection.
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
  const INT r = e.pSource ? SendTransferSource(pEvent) : FillTransferDestination(e);
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}

INT CPdlPcl5e::SendBitBltImage(BitBltEvent* pEvent) {
  const BitBltEvent& e = *pEvent;
  // Brightness and contrast need the renderer's conversion, unless the
  // printer setup sends every source as it is.
  if (InGdiMode() || (m_nBrightness == 0 && m_nContrast == 0 && IsPlainMono(e.pSource)))
    return SendImage(e.pSource, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                     e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop, true);
  return BitBltMonoConverted(pEvent);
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

