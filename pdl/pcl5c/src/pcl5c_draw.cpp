// The transfer and pattern-fill entries of the colour PCL5 emitter: each
// becomes a PCL raster image or a PCL rectangle fill, a monochrome job's
// transfers the 1-bit images. Lines, rectangles and paths are the shared
// entries (pcl5_draw.cpp) with this module's colour selection.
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
    r = e.pSource ? SendTransferSource(pEvent) : FillTransferDestination(e);
  }
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}

INT CPdlPcl5C::SendBitBltImage(BitBltEvent* pEvent) {
  const BitBltEvent& e = *pEvent;
  ImageCall call{e.pSource, e.pTarget, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft,
                 e.lDstTop,   e.lDstWidth,  e.lDstHeight, false, e.pClip, e.dwForeRop};
  return SendImage(call);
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

