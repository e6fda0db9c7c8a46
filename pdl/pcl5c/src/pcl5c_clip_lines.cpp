// Drawing state that only the colour PCL5 emitter has: clip regions as one
// HP-GL/2 input window (cut to the printable page) and the fill pattern
// type of a solid-colour pattern.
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
