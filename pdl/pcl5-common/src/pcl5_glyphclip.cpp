// Glyph run clipping: the printer does not clip device-font text, so the
// glyphs whose cell centre falls outside the run's clip rectangle are left
// out before the run is written. The limit of a rectangle to the page.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5/pdl_pcl5.h"
#include "pdl/soft_font_size.h"
#include "platform/devmode.h"

namespace {

// The block is treated as PDMAIN only if its recorded size covers the whole structure; a shorter
// or absent one gives null.
const PDMAIN* MainOf(CApiPrinterData* pData) {
  const PrivateBlockHeader* p = pData ? pData->GetMainPrivateData() : nullptr;
  if (!p || p->dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<const PDMAIN*>(p);
}

}  // namespace

// Prefers a plain rectangular clip and falls back to the run's bounds. Returns 0 only when the
// bounds are used and the page size is unknown.
INT CPdlPcl5::GetTextClipRect(TextOutEvent* e, RECT* pOut) {
  CApiObjRegion* pClip = e->pClip;
  if (pClip && pClip->IsRectangle() && !(pClip->IsPath() && pClip->GetPathRegionData())) {
    RECT* pRect = pClip->GetRectangle();
    if (pRect) {
      // Limits the region's own rectangle in place. The result is not checked: with an unknown
      // page size the rectangle is used as it is.
      ClipRectToPage(pRect);
      *pOut = *pRect;
      return 1;
    }
  }
  if (!ClipRectToPage(&e->rcBounds)) return 0;
  *pOut = e->rcBounds;
  return 1;
}

// Drops glyphs by the centre of their cell and sends the others in one call, with their original
// positions.
INT CPdlPcl5::ClipGlyphRun(TextOutEvent* e) {
  CPcl5Writer& w = Writer();
  // Codes and positions are read only up to the run's counts.
  const DWORD count = std::min<DWORD>({e->pText ? e->dwTextLength : 0, e->pPositions ? e->dwGlyphCount : 0, 0xFFFF});
  if (count == 0) return 0;
  RECT rc{};
  // With no rectangle to test against, the run is sent whole.
  if (!GetTextClipRect(e, &rc)) {
    std::vector<pcl5::Point> points(count);
    for (DWORD i = 0; i < count; ++i) points[i] = {e->pPositions[i].x, e->pPositions[i].y};
    std::vector<WORD> codes(e->pText, e->pText + count);
    w.SetCursorPosition(points[0].x, points[0].y);
    w.SendTextChars(static_cast<WORD>(count), codes.data(), points.data());
    return 0;
  }
  const FontDescription* d = e->pFont->GetFontInfo();
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  const FLOAT yRes = pDm ? static_cast<FLOAT>(pDm->dmYResolution) : 0.0f;
  // The cell height on the page: a scale-only font's em height, not that of
  // its design size.
  const double em = pdl::ScaleOnlyEmHeight(*d);
  // Otherwise points become pixels: 12 points at 600 dpi give 100.
  const FLOAT h = em > 0.0 ? static_cast<FLOAT>(std::trunc(em)) : std::trunc(d->fPointSize * yRes / 72.0f);
  const FLOAT c = static_cast<FLOAT>(d->lWidth);
  // Tenths of a degree to radians: 900 gives about 1.5708. The angle is negated below because y
  // grows downward on the page.
  const FLOAT a = d->lEscapement == 0 ? 0.0f : static_cast<FLOAT>(d->lEscapement) * 3.14159265f / 1800.0f;
  const FLOAT ca = std::cos(-a), sa = std::sin(-a);
  std::vector<pcl5::Point> points;
  std::vector<WORD> codes;
  for (DWORD i = 0; i < count; ++i) {
    const LONG x = e->pPositions[i].x, y = e->pPositions[i].y;
    // Half the width along the baseline and half the height above it. For x = 100, y = 200, width
    // 60 and height 100 the centre is (130, 150) unrotated and (50, 170) at 90 degrees.
    const double cx = std::trunc(static_cast<FLOAT>(x) + (c / 2) * ca + (h / 2) * sa);
    const double cy = std::trunc(static_cast<FLOAT>(y) + (c / 2) * sa - (h / 2) * ca);
    // One pixel of tolerance absorbs the truncation at the edges. A glyph that starts left of the
    // page is dropped wherever its centre lies.
    if (x < 0 || cx < rc.left - 1.0 || cx > rc.right + 1.0 || cy < rc.top - 1.0 || cy > rc.bottom + 1.0) continue;
    points.push_back({x, y});
    codes.push_back(e->pText[i]);
  }
  if (points.empty()) return 0;
  // The cursor goes to the first glyph kept, which need not be the first of the run.
  w.SetCursorPosition(points[0].x, points[0].y);
  w.SendTextChars(static_cast<WORD>(points.size()), codes.data(), points.data());
  return 0;
}

// --- the printable page ----------------------------------------------------------

INT CPdlPcl5::ClipRectToPage(RECT* pRect) {
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const PDMAIN* pMain = MainOf(pData);
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  const ModelDataRecord* pSize = pData ? pData->GetDestMediaSize() : nullptr;
  // The last word read below is at offset 42, so the record must hold at least 44 bytes.
  if (!pRect || !pMain || !pDm || !pSize || pSize->dwLength < 44) return 0;
  // Negative qualities are the draft-to-high presets, not resolutions, so 600 is used for them and
  // for 0.
  INT dpi = static_cast<SHORT>(pDm->dmPrintQuality);
  if (dpi <= 0) dpi = 600;
  // The stored sizes are in 600 dpi units: 4960 at 300 dpi becomes 2480.
  auto pixels = [&](size_t at) { return static_cast<WORD>(zv::ReadAt<WORD>(pSize, at) * dpi / 600); };
  const WORD w1 = pixels(32), h1 = pixels(34), w2 = pixels(40), h2 = pixels(42);
  const SHORT orientation = pDm->dmOrientation;
  const WORD pages = pMain->Nup.wPagesPerSheet;
  // Chooses which of the two stored width and height pairs limits the rectangle.
  bool bPair2 = false;
  if (orientation == 2 && pages == 1 && pMain->bNo1200Dpi == 0) {
    bPair2 = true;
  } else if (pages > 1) {
    const PageTransform* pTransform = m_pPrintJob->GetPageTransform();
    const bool bTurned = pTransform && (pTransform->dwFlags & (1u << 2));
    const bool bN = (pMain->Nup.dwFlags & (1u << 3)) != 0;
    const bool bBookletMode1 = (pMain->Booklet.wFlags & 1u) && ((pMain->Booklet.wFlags >> 14) & 3u) == 1;
    // With several pages per sheet the second pair applies when landscape has both turn flags
    // equal or portrait has them different; booklet mode 1 keeps the first pair.
    if (!bBookletMode1 && ((orientation == 2 && bTurned == bN) || (orientation == 1 && bTurned != bN))) bPair2 = true;
  }
  const LONG W = bPair2 ? w2 : w1, H = bPair2 ? h2 : h1;
  pRect->top = std::min(pRect->top, H);
  pRect->bottom = std::min(pRect->bottom, H);
  pRect->right = std::min(pRect->right, W);
  pRect->left = std::min(pRect->left, W);
  // Raising to 0 comes after the upper limits. Left -20 and right 7000 on a page 4960 wide become
  // 0 and 4960; a rectangle wholly off the page collapses onto its edge, and the result is still
  // 1.
  for (LONG* p : {&pRect->left, &pRect->right, &pRect->top, &pRect->bottom}) *p = std::max<LONG>(*p, 0);
  return 1;
}
