// Character attributes of a text run derived from its font: the character
// size, the angle and the slant of simulated italics.
#include <algorithm>
#include <cmath>

#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/soft_font_size.h"

namespace {

constexpr DWORD kSimulatedItalic = 1u << 10;
constexpr FLOAT kItalicShear = 0.3162f;

WCHAR FirstCode(const TextOutEvent* pEvent) {
  return (pEvent->pText && pEvent->dwTextLength) ? pEvent->pText[0] : 0;
}

bool IsFullWidth(WCHAR c) { return c > 0xFF && c < 0xFF66; }

const FontDescription* FontOf(const TextOutEvent* pEvent) {
  return pEvent->pFont ? pEvent->pFont->GetFontInfo() : nullptr;
}

}  // namespace

WORD CPdlPclXL::GetCharSize(const FontDescription* pFont) {
  CApiPrinterData* pData = m_pJob ? m_pJob->GetPrinterData() : nullptr;
  const DEVMODEW* pdm = pData ? pData->GetDevModeW() : nullptr;
  if (!pFont || !pdm) return 0;
  // A scale-only font keeps its design size; the printer scales the font to
  // the text's em height on the page.
  if (const double em = pdl::ScaleOnlyEmHeight(*pFont); em > 0.0)
    return static_cast<WORD>(std::min(em, 65535.0));
  const FLOAT v = pFont->fPointSize * static_cast<FLOAT>(pdm->dmYResolution) / 72.0f;
  if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0f) return 0;
  return static_cast<WORD>(static_cast<INT>(v));
}

FLOAT CPdlPclXL::GetCharAngle(TextOutEvent* pEvent, bool bVertical) {
  const FontDescription* pFont = pEvent ? FontOf(pEvent) : nullptr;
  if (!pFont) return 0.0f;
  INT nAngle = pFont->lEscapement / 10;
  if (bVertical && IsFullWidth(FirstCode(pEvent))) nAngle += 90;
  return static_cast<FLOAT>(nAngle);
}

FLOAT CPdlPclXL::GetCharShearX(TextOutEvent* pEvent, bool bVertical) {
  const FontDescription* pFont = pEvent ? FontOf(pEvent) : nullptr;
  if (!pFont || !(pFont->dwFlags & kSimulatedItalic)) return 0.0f;
  if (bVertical && GetCharAngle(pEvent, bVertical) == 0.0f && FirstCode(pEvent) > 0xFF) return 0.0f;
  return kItalicShear;
}
