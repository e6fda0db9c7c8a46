// The manual-duplex instruction page of the PCL XL emitter: drawn by the
// job-ticket base into a bitmap of the job and sent as a page of its own.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/print_job_api.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/pclxl/pclxl_printer.h"

INT CPdlPclXL::PrintManualDuplexInstructionPage() {
  ZV_TRACE_SCOPE("CPdlPclXL::PrintManualDuplexInstructionPage()");
  CApiPrintJob* pJob = m_pJob;
  if (!pJob || !m_pWriter) return 1;
  CApiObjBitmap* pBitmap = pJob->CreateBitmapObject(0);
  if (!pBitmap) {
    DebugPrint("CPdlPclXL::PrintManualDuplexInstructionPage(): no bitmap object\n");
    return 1;
  }
  if (!DrawManualDuplexInstructionPage(pJob, pBitmap) || !pBitmap->GetBitmapInfo()) {
    DebugPrint("CPdlPclXL::PrintManualDuplexInstructionPage(): the instruction page could not be drawn\n");
    delete pBitmap;
    return 1;
  }
  // 2. The page's source and size, portrait, simplex, no media type.
  const BYTE bSource = static_cast<BYTE>(GetMediaSource(pJob));
  const WORD wSizeCode = GetDmPaperSize(pJob);
  ComputeCustomSize();
  m_bOrientation = 0;
  if (xl_detail::IsCustomPage(pJob, wSizeCode)) {
    m_pWriter->BeginPageCustomNoType(0, bSource, static_cast<WORD>(m_dwCustomWidth),
                                     static_cast<WORD>(m_dwCustomLength), 2, -1, false);
  } else {
    m_pWriter->BeginPage(0, bSource, static_cast<BYTE>(wSizeCode), nullptr, -1, false, false);
  }
  // 3.
  m_pWriter->SetPageDefaultCTM();
  SendPageOrigin(true);
  m_pWriter->SetClipToPage();
  m_pWriter->SetClipMode(1);
  // 4. The bitmap from the page's corner at its own size, copied.
  const BITMAPINFOHEADER* h = pBitmap->GetBitmapInfo();
  BitBltEvent e{};
  e.pSource = pBitmap;
  e.lDstWidth = h->biWidth;
  e.lDstHeight = static_cast<LONG>(std::min<LONGLONG>(std::llabs(static_cast<LONGLONG>(h->biHeight)), INT32_MAX));
  e.dwForeRop = 0x00CC0020;
  e.dwBackRop = 0x00CC0020;
  EmitBitBlt(0, &e);
  // 5.
  m_pWriter->EndPage(1);
  delete pBitmap;
  return 1;
}
