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

INT CPdlPcl5C::SendImageMono(CApiObjBitmap* pBitmap, INT sx, INT sy, INT sw, INT sh, INT dx, INT dy, INT dw, INT dh,
                             CApiObjRegion* pClip, DWORD dwRop) {
  CTraceScope trace("CPdlPcl5C::SendImageMono()");
  return SendMonoImage(pBitmap, sx, sy, sw, sh, dx, dy, dw, dh, pClip, dwRop);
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
    const long long right = static_cast<long long>(e.lDstLeft) + e.lDstWidth - 1;
    const long long bottom = static_cast<long long>(e.lDstTop) + e.lDstHeight - 1;
    const RECT rc{e.lDstLeft, e.lDstTop, static_cast<LONG>(std::min<long long>(right, INT32_MAX)),
                  static_cast<LONG>(std::min<long long>(bottom, INT32_MAX))};
    SetRop3(e.dwForeRop);
    SetPatternIdFromBrush();
    r = FillRectClipped(rc, e.pClip);
  } else {
    SetPatternIdFromBrush();
    SelectPatternType();
    // A colour model in GDI mode has even a black-and-white source converted
    // by the renderer (with the job's brightness and contrast).
    CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
    const ModelHeaderWords h(pData ? pData->GetModelHeader() : nullptr);
    const bool bDirect = !(h.IsColorDevice() && InGdiMode());
    if (bDirect) {
      r = SendImageMono(e.pSource, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                        e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop);
    } else {
      r = SendMonoImage(e.pSource, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                        e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop, false);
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
  CApiObjBitmap* pImage = e.pMask ? e.pMask : e.pSource;
  const POINT at = e.pMask ? e.ptMask : POINT{e.lSrcLeft, e.lSrcTop};
  const INT r = SendStretchedMono(pEvent, pImage, at, true);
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
