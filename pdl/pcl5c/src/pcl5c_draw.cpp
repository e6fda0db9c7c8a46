// The colour PCL5 emitter's part of the transfers (the sequence is the
// shared one, pcl5_transfer.cpp): a colour job's sources and masks become
// PCL colour raster images, a monochrome job's the 1-bit images
// (pcl5c_mono_image.cpp). Lines, rectangles and paths are the shared
// entries (pcl5_draw.cpp) with this module's colour selection.
#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

constexpr DWORD kMaskRopBits = 0xF00;
constexpr DWORD kMaskPassRop = 252u << 16;

void TraceSourceDepth(CApiObjBitmap* pSource) {
  if (!pSource) return;
  const BITMAPINFOHEADER* h = pSource->GetBitmapInfo();
  DebugPrint("CPdlPcl5C::EmitStretchBlt() - Src Image biBitCount: %d\n", h ? h->biBitCount : 0);
}

}  // namespace

// A monochrome job's transfer goes by any mask it has; a colour job's only
// when the two ROPs differ where the mask chooses between them.
bool CPdlPcl5C::TakesTransferMask(CApiObjBitmap* pMask, DWORD dwForeRop, DWORD dwBackRop) {
  if (!pMask) return false;
  return m_nColorClass == 1 || ((dwForeRop ^ dwBackRop) & kMaskRopBits) != 0;
}

INT CPdlPcl5C::SendBitBltMask(BitBltEvent* pEvent) {
  const BitBltEvent& e = *pEvent;
  if (m_nColorClass == 1) {
    SetPatternIdFromBrush();
    SelectPatternType();
    return SendImageMono(e.pMask, e.ptMask.x, e.ptMask.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                         e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop);
  }
  ImageCall call{e.pMask, e.pTarget, e.ptMask.x, e.ptMask.y, e.lDstWidth, e.lDstHeight, e.lDstLeft,
                 e.lDstTop,   e.lDstWidth, e.lDstHeight, true, e.pClip, kMaskPassRop};
  return SendImage(call);
}

INT CPdlPcl5C::SendStretchBltMask(StretchBltEvent* pEvent) {
  const StretchBltEvent& e = *pEvent;
  if (m_nColorClass == 1) return SendStretchedMono(pEvent, e.pMask, e.ptMask, true);
  ImageCall call{e.pMask, e.pTarget, e.ptMask.x, e.ptMask.y, e.lSrcWidth, e.lSrcHeight, e.lDstLeft,
                 e.lDstTop,   e.lDstWidth, e.lDstHeight, true, e.pClip, kMaskPassRop};
  return SendImage(call);
}

INT CPdlPcl5C::SendBitBltImage(BitBltEvent* pEvent) {
  const BitBltEvent& e = *pEvent;
  if (m_nColorClass == 1) {
    if (SendsBitBltSourceDirect() && IsPlainMono(e.pSource))
      return SendImageMono(e.pSource, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                           e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop);
    return BitBltMonoConverted(pEvent);
  }
  ImageCall call{e.pSource, e.pTarget, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft,
                 e.lDstTop,   e.lDstWidth,  e.lDstHeight, false, e.pClip, e.dwForeRop};
  return SendImage(call);
}

INT CPdlPcl5C::SendStretchBltImage(StretchBltEvent* pEvent) {
  const StretchBltEvent& e = *pEvent;
  if (m_nColorClass == 1) {
    if (!e.pSource) return 0;
    const bool bSameSize = e.lSrcWidth == e.lDstWidth && e.lSrcHeight == e.lDstHeight;
    if (bSameSize && IsPlainMono(e.pSource))
      return SendImageMono(e.pSource, e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstLeft, e.lDstTop,
                           e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop);
    return StretchBltMonoConverted(pEvent);
  }
  TraceSourceDepth(e.pSource);
  ImageCall call{e.pSource, e.pTarget, e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstLeft,
                 e.lDstTop,   e.lDstWidth, e.lDstHeight, false, e.pClip, e.dwForeRop};
  return SendImage(call);
}

INT CPdlPcl5C::BitBltClip(BitBltEvent* pEvent, RECT* pRect) {
  if (m_nColorClass == 1) {
    if (!pRect) return 1;
    // The clip's own rectangle stays as it is for the calls after this.
    RECT rc = *pRect;
    return BitBltClipMono(pEvent, &rc);
  }
  if (!pEvent || !pRect) return 1;
  ImageCall call{pEvent->pSource, pEvent->pTarget, pEvent->ptSource.x, pEvent->ptSource.y, pEvent->lDstWidth,
                 pEvent->lDstHeight, pEvent->lDstLeft, pEvent->lDstTop, pEvent->lDstWidth, pEvent->lDstHeight,
                 false, nullptr, pEvent->dwForeRop};
  return SendImageBounded(call, pRect);
}

INT CPdlPcl5C::StretchBltClip(StretchBltEvent* pEvent, RECT* pRect) {
  if (m_nColorClass == 1) {
    if (!pRect) return 1;
    RECT rc = *pRect;
    return StretchBltClipMono(pEvent, &rc);
  }
  if (!pEvent || !pRect) return 1;
  TraceSourceDepth(pEvent->pSource);
  ImageCall call{pEvent->pSource, pEvent->pTarget, pEvent->lSrcLeft, pEvent->lSrcTop, pEvent->lSrcWidth,
                 pEvent->lSrcHeight, pEvent->lDstLeft, pEvent->lDstTop, pEvent->lDstWidth, pEvent->lDstHeight,
                 false, nullptr, pEvent->dwForeRop};
  return SendImageBounded(call, pRect);
}
