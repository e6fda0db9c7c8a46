// The monochrome PCL5 emitter's part of the transfers (the sequence is the
// shared one, pcl5_transfer.cpp): every source a 1-bit raster image, sent
// as it is or converted by the renderer; a transfer's mask is not looked
// at. Lines, rectangles and paths are the shared entries (pcl5_draw.cpp)
// with the monochrome pattern selection.
#include <algorithm>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

constexpr WORD kFullBleedBit = 1;

const PDMAIN* MainOf(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pJob ? pJob->GetPrinterData() : nullptr;
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(p);
}

}  // namespace

INT CPdlPcl5e::SendBitBltImage(BitBltEvent* pEvent) {
  const BitBltEvent& e = *pEvent;
  // Brightness and contrast need the renderer's conversion, unless the
  // printer setup sends every source as it is.
  if (InGdiMode() || (m_nBrightness == 0 && m_nContrast == 0 && IsPlainMono(e.pSource)))
    return SendImage(e.pSource, e.ptSource.x, e.ptSource.y, e.lDstWidth, e.lDstHeight, e.lDstLeft, e.lDstTop,
                     e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop, true);
  return BitBltMonoConverted(pEvent);
}

INT CPdlPcl5e::SendStretchBltImage(StretchBltEvent* pEvent) {
  const StretchBltEvent& e = *pEvent;
  if (!e.pSource) return 0;
  if (m_nBrightness == 0 && m_nContrast == 0 && e.lSrcWidth == e.lDstWidth && e.lSrcHeight == e.lDstHeight &&
      IsPlainMono(e.pSource))
    return SendImage(e.pSource, e.lSrcLeft, e.lSrcTop, e.lSrcWidth, e.lSrcHeight, e.lDstLeft, e.lDstTop,
                     e.lDstWidth, e.lDstHeight, e.pClip, e.dwForeRop, true);
  return StretchBltMonoConverted(pEvent);
}

INT CPdlPcl5e::StretchBltClip(StretchBltEvent* pEvent, RECT* pRect) {
  CTraceScope trace("CPdlPcl5e::StretchBltClip()");
  const PDMAIN* pMain = MainOf(m_pPrintJob);
  if (pRect && pMain && (pMain->wFullBleed & kFullBleedBit)) {
    // A full-bleed page starts at the sheet's edge.
    pRect->left = std::max<LONG>(pRect->left, 0);
    pRect->top = std::max<LONG>(pRect->top, 0);
  }
  return SendImageClip(pEvent, pRect);
}
