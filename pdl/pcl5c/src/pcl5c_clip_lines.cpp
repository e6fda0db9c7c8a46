// Drawing state that only the colour PCL5 emitter has: clip regions as one
// HP-GL/2 input window, the fill pattern type of a solid-colour pattern, and
// the limit of a rectangle to the page.
#include <algorithm>
#include <limits>

#include "framework/byte_fields.h"
#include "framework/drawing_objects_api.h"
#include "framework/modeldata/record.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

// A value narrowed to 16 bits, saturated rather than wrapped.
INT Sat16(LONG v) { return std::clamp<LONG>(v, std::numeric_limits<SHORT>::min(), std::numeric_limits<SHORT>::max()); }

const PDMAIN* MainOf(CApiPrinterData* pData) {
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(p);
}

}  // namespace

// --- clip windows -------------------------------------------------------------

INT CPdlPcl5C::SendClipRegionGL2(CApiObjRegion* pRegion) {
  CPcl5cPrinter& w = *m_pPrinter;
  if (!pRegion) return w.ResetInputWindow();
  if (pRegion->IsRectangle()) {
    RECT* pRect = pRegion->GetRectangle();
    if (!pRect) return 0;
    ClipRectToPage(pRect);
    w.SetInputWindow(Sat16(pRect->left), Sat16(pRect->top), Sat16(pRect->right), Sat16(pRect->bottom));
    return 1;
  }
  w.SetInputWindow(0, 0, 32767, 32767);
  return 1;
}

// A solid-colour pattern is filled as the current user pattern.
BYTE CPdlPcl5C::RectFillPatternType() {
  if (m_nPatternKind == kPatternUser && m_bSolidPattern) {
    m_pPrinter->SelectFillPattern(4);
    return 0;
  }
  return CPdlPcl5::RectFillPatternType();
}

// --- the printable page ----------------------------------------------------------

INT CPdlPcl5C::ClipRectToPage(RECT* pRect) {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const PDMAIN* pMain = MainOf(pData);
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  const ModelDataRecord* pSize = pData ? pData->GetDestMediaSize() : nullptr;
  if (!pRect || !pMain || !pDm || !pSize || pSize->dwLength < 44) return 0;
  INT dpi = static_cast<SHORT>(pDm->dmPrintQuality);
  if (dpi <= 0) dpi = 600;
  auto pixels = [&](size_t at) { return static_cast<WORD>(zv::ReadAt<WORD>(pSize, at) * dpi / 600); };
  const WORD w1 = pixels(32), h1 = pixels(34), w2 = pixels(40), h2 = pixels(42);
  const SHORT orientation = pDm->dmOrientation;
  const WORD pages = pMain->Nup.wPagesPerSheet;
  bool bPair2 = false;
  if (orientation == 2 && pages == 1 && pMain->bNo1200Dpi == 0) {
    bPair2 = true;
  } else if (pages > 1) {
    const PageTransform* pTransform = m_pPrintJob->GetPageTransform();
    const bool bTurned = pTransform && (pTransform->dwFlags & (1u << 2));
    const bool bN = (pMain->Nup.dwFlags & (1u << 3)) != 0;
    const bool bBookletMode1 = (pMain->Booklet.wFlags & 1u) && ((pMain->Booklet.wFlags >> 14) & 3u) == 1;
    if (!bBookletMode1 && ((orientation == 2 && bTurned == bN) || (orientation == 1 && bTurned != bN))) bPair2 = true;
  }
  const LONG W = bPair2 ? w2 : w1, H = bPair2 ? h2 : h1;
  pRect->top = std::min(pRect->top, H);
  pRect->bottom = std::min(pRect->bottom, H);
  pRect->right = std::min(pRect->right, W);
  pRect->left = std::min(pRect->left, W);
  for (LONG* p : {&pRect->left, &pRect->right, &pRect->top, &pRect->bottom}) *p = std::max<LONG>(*p, 0);
  return 1;
}
