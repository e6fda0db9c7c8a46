// Glyph run clipping: the printer does not clip device-font text, so the
// glyphs whose cell centre falls outside the run's clip rectangle are left
// out before the run is written.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5c/pdl_pcl5c.h"
#include "platform/devmode.h"

INT CPdlPcl5C::GetTextClipRect(TextOutEvent* e, RECT* pOut) {
  CApiObjRegion* pClip = e->pClip;
  if (pClip && pClip->IsRectangle() && !(pClip->IsPath() && pClip->GetPathRegionData())) {
    RECT* pRect = pClip->GetRectangle();
    if (pRect) {
      ClipRectToPage(pRect);
      *pOut = *pRect;
      return 1;
    }
  }
  if (!ClipRectToPage(&e->rcBounds)) return 0;
  *pOut = e->rcBounds;
  return 1;
}

INT CPdlPcl5C::ClipGlyphRun(TextOutEvent* e) {
  CPcl5cPrinter& w = *m_pPrinter;
  // Codes and positions are read only up to the run's counts.
  const DWORD count = std::min<DWORD>({e->pText ? e->dwTextLength : 0, e->pPositions ? e->dwGlyphCount : 0, 0xFFFF});
  if (count == 0) return 0;
  RECT rc{};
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
  const FLOAT h = std::trunc(d->fPointSize * yRes / 72.0f);
  const FLOAT c = static_cast<FLOAT>(d->lWidth);
  const FLOAT a = d->lEscapement == 0 ? 0.0f : static_cast<FLOAT>(d->lEscapement) * 3.14159265f / 1800.0f;
  const FLOAT ca = std::cos(-a), sa = std::sin(-a);
  std::vector<pcl5::Point> points;
  std::vector<WORD> codes;
  for (DWORD i = 0; i < count; ++i) {
    const LONG x = e->pPositions[i].x, y = e->pPositions[i].y;
    const double cx = std::trunc(static_cast<FLOAT>(x) + (c / 2) * ca + (h / 2) * sa);
    const double cy = std::trunc(static_cast<FLOAT>(y) + (c / 2) * sa - (h / 2) * ca);
    if (x < 0 || cx < rc.left - 1.0 || cx > rc.right + 1.0 || cy < rc.top - 1.0 || cy > rc.bottom + 1.0) continue;
    points.push_back({x, y});
    codes.push_back(e->pText[i]);
  }
  if (points.empty()) return 0;
  w.SetCursorPosition(points[0].x, points[0].y);
  w.SendTextChars(static_cast<WORD>(points.size()), codes.data(), points.data());
  return 0;
}
