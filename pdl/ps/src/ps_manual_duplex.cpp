// The manual-duplex instruction page of the PostScript-compatible emitter:
// drawn by the job-ticket base into a bitmap of the job and sent as an image.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/print_job_api.h"
#include "pdl/ps/pdl_tpdl.h"
#include "ps_internal.h"

INT CPdlTpdl::EmitManualDuplexPage() {
  if (!m_pJob) return 1;
  CApiObjBitmap* pBitmap = m_pJob->CreateBitmapObject(0);
  if (!pBitmap) return 1;
  if (DrawManualDuplexInstructionPage(m_pJob, pBitmap)) {
    const BITMAPINFOHEADER* h = pBitmap->GetBitmapInfo();
    BitBltEvent e{};
    e.pSource = pBitmap;
    e.lDstWidth = h->biWidth;
    e.lDstHeight = static_cast<LONG>(std::min<LONGLONG>(ps_detail::AbsRows(h->biHeight), INT32_MAX));
    e.dwForeRop = 0x00CC0020;  // source copy
    e.dwBackRop = 0x00CC0020;
    EmitBitBlt(0, &e);
  } else {
    DebugPrint("CPdlTpdl::EmitManualDuplexPage(): the instruction page could not be drawn\n");
  }
  delete pBitmap;
  return 1;
}
