// The monochrome module's text: the shared text output with the
// monochrome brush selection, the realised height in dots as the divisor
// of the scale ratio and soft fonts chosen by the TrueType option (glyph
// images go out as plain one-bit rasters, pcl5e_image.cpp).
#include <algorithm>
#include <cmath>

#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/pcl5e/pdl_pcl5e.h"
#include "pdl/soft_font_size.h"
#include "platform/devmode.h"

INT CPdlPcl5e::EmitTextOut(INT nPhase, TextOutEvent* pText) {
  ZV_TRACE_SCOPE("CPdlPcl5e::EmitTextOut()");
  return CPdlPcl5::EmitTextOut(nPhase, pText);
}

void CPdlPcl5e::SelectTextBrush(CApiObjBrush* pBrush) {
  SelectBrush(pBrush, 0);
  SetPatternIdFromBrush();
  SelectPatternType();
}

WORD CPdlPcl5e::GetFontPixelHeight(const FontDescription* d) {
  if (!d) return 0;
  // A scale-only font's height is its design size: its em height on the
  // page is the realised one.
  if (const double em = pdl::ScaleOnlyEmHeight(*d); em > 0.0) return static_cast<WORD>(std::min(em, 65535.0));
  if (d->lHeight != 0) return static_cast<WORD>(d->lHeight & 0xFFFF);
  CApiPrinterData* pData = m_pPrintJob ? m_pPrintJob->GetPrinterData() : nullptr;
  const DEVMODEW* pDm = pData ? pData->GetDevModeW() : nullptr;
  const double dots = static_cast<double>(d->fPointSize) * (pDm ? pDm->dmYResolution : 0) / 72.0;
  // Truncated to a whole number of dots, then taken as 16 bits.
  if (!std::isfinite(dots)) return 0;
  return static_cast<WORD>(static_cast<int>(std::clamp(dots, -2147483648.0, 2147483647.0)) & 0xFFFF);
}
