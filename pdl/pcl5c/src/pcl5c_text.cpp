// The colour module's text: the shared text output with the colour brush
// selection, the point size as the divisor of the scale ratio, the page's
// blank-text flag, and soft fonts only by substitution.
#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

INT CPdlPcl5C::EmitTextOut(INT nPhase, TextOutEvent* pText) {
  ZV_TRACE_SCOPE("CPdlPcl5c::EmitTextOut()");
  return CPdlPcl5::EmitTextOut(nPhase, pText);
}

void CPdlPcl5C::SelectTextBrush(CApiObjBrush* pBrush) {
  SelectHpglBrush(pBrush, 0);
  SetPatternIdFromBrush();
  SelectPatternType();
}

FLOAT CPdlPcl5C::TextScaleDivisor(const FontDescription* d) { return SelectedPointSize(d); }
