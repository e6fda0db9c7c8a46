// The bit-block and stretch transfers of both PCL5 emitters: each becomes a
// raster image of the source (colour or 1-bit, the module's own), a raster
// image of its mask, or a PCL rectangle fill of the destination. The
// sequence is the same for every module and colour class; what differs is
// answered by the transfer hooks of pdl_pcl5.h (the brush before or after
// the clip, the mask, mirrored destinations, the source's image and bound
// clip).
//
// Every entry clears the blank-text mark first (where the module keeps
// one). The per-drawing PCL state (pixel placement, transparency, logical
// operation, pattern) goes through the writer, which drops values that did
// not change.
#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/page_rows.h"
#include "framework/pdl_module_api.h"
#include "pdl/pcl5/pcl5_draw_common.h"
#include "pdl/pcl5/pdl_pcl5.h"

using namespace pcl5draw;

INT CPdlPcl5::FillTransferDestination(const BitBltEvent& e) {
  const RECT rc{e.lDstLeft, e.lDstTop, EdgeOf(e.lDstLeft, e.lDstWidth), EdgeOf(e.lDstTop, e.lDstHeight)};
  SetRop3(e.dwForeRop);
  SetPatternIdFromBrush();
  return FillRectClipped(rc, e.pClip);
}

// The one clip rectangle that cuts a transfer's destination (the bound
// clip's), with the ROP set for it; none when the transfer is not cut so.
template <class Event>
RECT* CPdlPcl5::BoundClipRect(const Event& e) {
  RECT* pRect = m_pRender && ClipsTransferBounds(e.pSource)
                    ? m_pRender->ShouldClipImage(e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight, e.pClip)
                    : nullptr;
  if (pRect) SetRop3(e.dwForeRop);
  return pRect;
}

INT CPdlPcl5::SendTransferSource(BitBltEvent* pEvent) {
  SetPatternIdFromBrush();
  SelectPatternType();
  RECT* pRect = BoundClipRect(*pEvent);
  return pRect ? BitBltClip(pEvent, pRect) : SendBitBltImage(pEvent);
}

INT CPdlPcl5::SendStretchSource(StretchBltEvent* pEvent) {
  RECT* pRect = BoundClipRect(*pEvent);
  return pRect ? StretchBltClip(pEvent, pRect) : SendStretchBltImage(pEvent);
}

INT CPdlPcl5::EmitBitBlt(INT, BitBltEvent* pEvent) {
  const EntryName name(m_pszClassName, "EmitBitBlt");
  CTraceScope trace(name.sz);
  ClearBlankText();
  if (!pEvent) return 0;
  BitBltEvent& e = *pEvent;
  if (Rop3(e.dwForeRop) == kRopDestination || e.ptSource.x < 0 || e.ptSource.y < 0) return 0;
  // A destination without area draws nothing (the image senders divide by
  // its size).
  if (e.lDstWidth == 0 || e.lDstHeight == 0) return 0;
  if (!MirrorsBitBlt() && (e.lDstWidth < 0 || e.lDstHeight < 0)) return 0;
  if (RefusesBitBltSourceWithoutBits() && e.pSource && !BitsToRead(e.pSource)) {
    DebugPrint("%s", kDibFailed);
    return 0;
  }
  CPcl5Writer& w = Writer();
  w.SetPixelPlacement(0);
  if (!e.pBrush && UsesPattern(e.dwForeRop)) return 0;
  const bool bBrushFirst = SelectsTransferBrushFirst();
  if (bBrushFirst && e.pBrush) SelectDrawingBrush(e.pBrush, 0);
  if (m_pRender) m_pRender->BuildClipRects(e.pClip, e.pTarget);
  if (e.dwFlags & kTransparentSource) w.SetSourceTransparency(0);
  INT r = 0;
  if (TakesTransferMask(e.pMask, e.dwForeRop, e.dwBackRop)) {
    r = SendBitBltMask(pEvent);
  } else {
    if (!bBrushFirst) SelectDrawingBrush(e.pBrush, 0);
    r = e.pSource ? SendTransferSource(pEvent) : FillTransferDestination(e);
  }
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}

INT CPdlPcl5::EmitStretchBlt(INT, StretchBltEvent* pEvent, INT) {
  const EntryName name(m_pszClassName, "EmitStretchBlt");
  CTraceScope trace(name.sz);
  ClearBlankText();
  if (!pEvent) return 0;
  StretchBltEvent& e = *pEvent;
  if (e.lDstWidth == 0 || e.lDstHeight == 0) return 0;
  // No source area: nothing to scale (the senders divide by it).
  if (e.lSrcLeft < 0 || e.lSrcTop < 0 || e.lSrcWidth <= 0 || e.lSrcHeight <= 0) return 0;
  if (e.pSource && !BitsToRead(e.pSource)) {
    DebugPrint("%s", kDibFailed);
    return 0;
  }
  CPcl5Writer& w = Writer();
  w.SetPixelPlacement(0);
  // The brush's pattern and its type.
  auto selectPattern = [&] {
    SelectDrawingBrush(e.pBrush, 0);
    SetPatternIdFromBrush();
    SelectPatternType();
  };
  const bool bBrushFirst = SelectsTransferBrushFirst();
  if (bBrushFirst) selectPattern();
  if (m_pRender) m_pRender->BuildClipRects(e.pClip, e.pTarget);
  if (e.dwFlags & kTransparentSource) w.SetSourceTransparency(0);
  INT r = 0;
  if (TakesTransferMask(e.pMask, e.dwForeRop, e.dwBackRop)) {
    r = SendStretchBltMask(pEvent);
  } else {
    if (!bBrushFirst) selectPattern();
    r = SendStretchSource(pEvent);
  }
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}
