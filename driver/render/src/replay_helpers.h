// Helpers of the drawing-record replay: coordinates through the job's page
// transform, the quarter turn, and a pattern brush copied with its pattern
// turned.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "framework/print_job_api.h"

class CApiObjBrush;
class CApiRender;

namespace zv::replay {

// a + b and hi - lo, clamped to 32 bits (record coordinates may lie
// anywhere).
LONG Sum(int64_t a, int64_t b);
inline LONG Span(LONG lo, LONG hi) { return Sum(hi, -int64_t{lo}); }
inline void MoveBy(LONG& v, int64_t d) { v = Sum(v, d); }

// v rounded half away from zero, clamped to 32 bits.
LONG RoundAway(double v);
// truncate(v x f + 0.5) in single precision, clamped (brush and halftone
// origins).
LONG RoundUp(LONG v, FLOAT f);

// Through the page transform (bit 0: scale then offset; bit 1: offset
// only), with an extra factor: in place.
void TransformPoints(POINT* pPoints, DWORD dwCount, const PageTransform& t, FLOAT fExtra = 1.0f);
// Corner by corner; with bKeepNonEmpty an edge pair that the scale makes
// equal keeps one unit between them, on the side it had.
void TransformRectangles(RECT* pRects, DWORD dwCount, const PageTransform& t, bool bKeepNonEmpty,
                         FLOAT fExtra = 1.0f);

// The quarter turn of the page (orientation 2: landscape).
POINT TurnPoint(POINT p, SHORT sOrientation);
RECT TurnRect(const RECT& r, SHORT sOrientation);

// Copies the source's pattern into the new brush turned a quarter turn
// (direction by the orientation), with width and height exchanged, the
// colour table and the logical-brush values. Without a render module the
// new pattern keeps zero bits. False when the source has no pattern or the
// new one cannot be made.
bool CopyPatternBrushRotated(CApiRender* pRender, SHORT sOrientation, CApiObjBrush* pSource, CApiObjBrush* pNew);
bool CopyPatternBrushRotated(CApiPrintJob* pJob, CApiObjBrush* pSource, CApiObjBrush* pNew);

// The job's page orientation (DEVMODE dmOrientation; 1 without one).
SHORT JobOrientation(CApiPrintJob* pJob);

}  // namespace zv::replay
