// Bit-block transfers of the colour module's monochrome jobs: the bound
// clip and the sources that go out as they are; the images are the shared
// 1-bit ones (pcl5_mono_image.cpp).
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

// A monochrome job never sends a 16- or 32-bit source through the bound
// clip; a colour job looks at every transfer for it.
bool CPdlPcl5C::ClipsTransferBounds(CApiObjBitmap* pSource) {
  if (m_nColorClass != 1) return true;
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
