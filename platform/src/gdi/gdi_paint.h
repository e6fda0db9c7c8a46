// Filling and stroking into the bitmap of a memory DC.
#pragma once

#include "gdi/gdi_internal.h"

namespace zv::gdi {

// A DC with a bitmap that has bits: a memory DC, or a window DC drawing on
// its window's surface (not a printer DC).
bool PaintsIntoBitmap(const DcObject& dc);
// Fills the rectangle (right and bottom edges outside) with a solid brush;
// a null brush paints nothing and succeeds, other brushes fail.
BOOL PaintFillRect(DcObject& dc, const RECT& rc, const BrushDesc& brush);
// Uses up the DC's closed path: fills it with the DC's solid brush in the
// DC's fill mode and strokes it with the pen (any width, round joins and
// ends; styles other than PS_NULL are drawn solid). FALSE without a closed
// path.
BOOL PaintPath(DcObject& dc, bool fill, bool stroke);

}  // namespace zv::gdi
