// Bit-block transfers of the colour module's monochrome jobs: 1-bit raster
// images (pcl5_mono_image.cpp) of the source or of the mask alone.
#include <algorithm>
#include <cstdint>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/model_header_words.h"
#include "framework/pdl_module_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

constexpr BYTE Rop3(DWORD dwRop) { return static_cast<BYTE>(dwRop >> 16); }
constexpr bool UsesPattern(DWORD dwRop) { return ((Rop3(dwRop) >> 4) & 0xF) != (Rop3(dwRop) & 0xF); }
constexpr BYTE kRopDestination = 0xAA;
constexpr DWORD kTransparentSource = 1;
constexpr const char kDibFailed[] = " *** CreateDIBSection() failed!\n";

}  // namespace

const char* CPdlPcl5C::MonoImageTrace(MonoImageOp op) const {
  switch (op) {
    case MonoImageOp::kImage: return "CPdlPcl5C::SendImageMono()";
    case MonoImageOp::kNoClip: return "CPdlPcl5C::SendImageMonoNoClip()";
    case MonoImageOp::kRectClip: return "CPdlPcl5C::SendImageMonoRectClip()";
    case MonoImageOp::kScanClip: return "CPdlPcl5C::SendImageMonoScanClip()";
    case MonoImageOp::kMaskClip: return "CPdlPcl5C::SendImageMonoMaskClip()";
    case MonoImageOp::kBlock: return "CPdlPcl5C::SendImageMonoBlock()";
    case MonoImageOp::kBoundClip: return "CPdlPcl5C::SendImageBoundClip()";
  }
  return nullptr;
}

// Whether a bit-block source goes out as it is: a colour model in GDI mode
// has even a black-and-white source converted by the renderer (with the
// job's brightness and contrast).
bool CPdlPcl5C::SendsBitBltSourceDirect() {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const ModelHeaderWords h(pData ? pData->GetModelHeader() : nullptr);
  return !(h.IsColorDevice() && InGdiMode());
}

// 16- and 32-bit sources are never sent through the bound clip.
static bool TakesBoundClip(CApiObjBitmap* pSource) {
  const BITMAPINFOHEADER* h = pSource ? pSource->GetBitmapInfo() : nullptr;
  return h && h->biBitCount != 16 && h->biBitCount != 32;
}

INT CPdlPcl5C::StretchBltClipMono(StretchBltEvent* pEvent, RECT* pRect) {
  CTraceScope trace("CPdlPcl5C::StretchBltClipMono()");
  if (!pEvent) return 1;
  const StretchBltEvent& e = *pEvent;
  return SendImageBoundClip(e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstLeft, e.lDstTop, e.lDstWidth,
                            e.lDstHeight, e.pSource, pRect, e.dwForeRop, true);
}

INT CPdlPcl5C::BitBltClipMono(BitBltEvent* pEvent, RECT* pRect) {
  CTraceScope trace("CPdlPcl5C::BitBltClipMono()");
  if (!pEvent) return 1;
  const BitBltEvent& e = *pEvent;
  return SendImageBoundClip(e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                            e.lDstWidth, e.lDstHeight, e.pSource, pRect, e.dwForeRop, SendsBitBltSourceDirect());
}

INT CPdlPcl5C::EmitBitBltMono(INT, BitBltEvent* pEvent) {
  CTraceScope trace("CPdlPcl5C::EmitBitBltMono()");
  m_bOnlyBlankText = false;
  if (!pEvent) return 0;
  BitBltEvent& e = *pEvent;
  if (Rop3(e.dwForeRop) == kRopDestination || e.ptSource.x < 0 || e.ptSource.y < 0) return 0;
  if (e.lDstWidth <= 0 || e.lDstHeight <= 0) return 0;
  CPcl5cPrinter& w = Printer();
  w.SetPixelPlacement(0);
  if (e.pBrush) SelectHpglBrush(e.pBrush, 0);
  else if (UsesPattern(e.dwForeRop)) return 0;
  if (m_pRender) m_pRender->BuildClipRects(e.pClip, e.pTarget);
  if (e.dwFlags & kTransparentSource) w.SetSourceTransparency(0);
  INT r = 0;
  if (e.pMask) {
    SetPatternIdFromBrush();
    SelectPatternType();
    r = SendImageMono(e.pMask, e.ptMask.x, e.ptMask.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop, e.lDstWidth,
                      e.lDstHeight, e.pClip, e.dwForeRop);
  } else if (!e.pSource) {
    r = FillTransferDestination(e);
  } else {
    SetPatternIdFromBrush();
    SelectPatternType();
    RECT* pClipRect = m_pRender && TakesBoundClip(e.pSource)
                          ? m_pRender->ShouldClipImage(e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight, e.pClip)
                          : nullptr;
    if (pClipRect) {
      // The clip's own rectangle stays as it is for the calls after this.
      RECT rc = *pClipRect;
      SetRop3(e.dwForeRop);
      r = BitBltClipMono(pEvent, &rc);
    } else if (SendsBitBltSourceDirect() && IsPlainMono(e.pSource)) {
      r = SendImageMono(e.pSource, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                        e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop);
    } else {
      r = BitBltMonoConverted(pEvent);
    }
  }
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}

INT CPdlPcl5C::EmitStretchBltMono(INT, StretchBltEvent* pEvent, INT) {
  CTraceScope trace("CPdlPcl5C::EmitStretchBltMono()");
  m_bOnlyBlankText = false;
  if (!pEvent) return 0;
  StretchBltEvent& e = *pEvent;
  if (e.lSrcLeft < 0 || e.lSrcTop < 0 || e.lSrcWidth <= 0 || e.lSrcHeight <= 0) return 0;
  if (e.pSource && !e.pSource->GetBits()) {
    DebugPrint("%s", kDibFailed);
    return 0;
  }
  CPcl5cPrinter& w = Printer();
  w.SetPixelPlacement(0);
  SelectHpglBrush(e.pBrush, 0);
  SetPatternIdFromBrush();
  SelectPatternType();
  if (e.dwFlags & kTransparentSource) w.SetSourceTransparency(0);
  if (m_pRender) m_pRender->BuildClipRects(e.pClip, e.pTarget);
  INT r = 0;
  RECT* pClipRect = !e.pMask && m_pRender && TakesBoundClip(e.pSource)
                        ? m_pRender->ShouldClipImage(e.lDstLeft, e.lDstTop, e.lDstWidth, e.lDstHeight, e.pClip)
                        : nullptr;
  if (pClipRect) {
    RECT rc = *pClipRect;
    SetRop3(e.dwForeRop);
    r = StretchBltClipMono(pEvent, &rc);
  } else if (e.pMask) {
    r = SendStretchedMono(pEvent, e.pMask, e.ptMask, true);
  } else if (e.pSource) {
    const bool bSameSize = e.lSrcWidth == e.lDstWidth && e.lSrcHeight == e.lDstHeight;
    if (bSameSize && IsPlainMono(e.pSource))
      r = SendImageMono(e.pSource, e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstLeft, e.lDstTop,
                        e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop);
    else
      r = StretchBltMonoConverted(pEvent);
  }
  w.SetSourceTransparency(1);
  if (m_pRender) m_pRender->FreeClipRects();
  return r;
}

// --- render fall-backs and glyph images ------------------------------------------

INT CPdlPcl5C::FillPathByRender(FillPathEvent* pEvent) { return FillPathThroughMask(pEvent); }

INT CPdlPcl5C::StrokePathByRender(StrokePathEvent* pEvent) { return StrokePathThroughMask(pEvent); }

INT CPdlPcl5C::StrokeAndFillPathByRender(StrokeAndFillPathEvent* pEvent) {
  return StrokeAndFillPathThroughMask(pEvent);
}

void CPdlPcl5C::BeforeGlyphRaster() {
  if (m_nColorClass == 1) return;
  ConfigureImage(0, 1, 1);
  static const RGBQUAD kWhiteBlack[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
  SendImagePalette(false, kWhiteBlack, 2);
}

INT CPdlPcl5C::SendLargeBitmapFont(const BYTE* pBits, size_t cbBits, INT x, INT y, INT w, INT h,
                                   CApiObjRegion* pRegion, const RECT& rcBox) {
  CTraceScope trace(m_nColorClass == 1 ? "CPdlPcl5C::SendLargeBitmapFontMono()" : "CPdlPcl5C::SendLargeBitmapFont()");
  return SendGlyphRaster(pBits, cbBits, x, y, w, h, pRegion, rcBox);
}
