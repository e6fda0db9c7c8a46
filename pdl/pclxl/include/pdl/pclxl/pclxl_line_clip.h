// The 16-bit line clipper of the PCL XL writer: PCL XL path coordinates are
// 16-bit, device coordinates 32-bit. A polyline is reduced to the signed
// 16-bit square: parts inside are kept, segments that cross its border are
// cut there, and parts outside are replaced by the corners of the square
// they pass, so that fills keep their winding.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace pclxl {

inline constexpr INT kMin16 = -32768;
inline constexpr INT kMax16 = 32767;

// A 32-bit point.
struct LongPoint {
  INT x = 0;
  INT y = 0;
  bool operator==(const LongPoint&) const = default;
};

// 16-bit points as x, y pairs laid one after the other (the form LinePath
// sends).
using Point16List = std::vector<SHORT>;

// An integer rectangle with an outcode line clipper.
class CClipRect {
 public:
  INT left;
  INT top;
  INT right;
  INT bottom;

  // 1 left of it, 2 right, 4 above, 8 below, OR-ed.
  INT GetOutCode(const LongPoint& p) const;
  // Where the segment p-q meets the line x = edge (y = edge), when that
  // point lies within the rectangle's other range.
  bool IntersectVertical(const LongPoint& p, const LongPoint& q, INT edge, LongPoint* pOut) const;
  bool IntersectHorizontal(const LongPoint& p, const LongPoint& q, INT edge, LongPoint* pOut) const;
  // Moves *pPoint (an end of p-q with outcode nCode) onto the first edge of
  // the code (left, right, top, bottom) that the segment meets inside the
  // rectangle: 1, or 0 when none.
  INT ClipEndPoint(INT nCode, const LongPoint& p, const LongPoint& q, LongPoint* pPoint) const;
  // 0 both inside, -1 rejected (wholly outside), 1 clipped (p and q moved).
  INT ClipLine(LongPoint* p, LongPoint* q) const;
};

// The signed 16-bit square; constant for the life of the process.
inline constexpr CClipRect kClip16{kMin16, kMin16, kMax16, kMax16};

// A crossing of a segment with a line of the 16-bit square beyond one of
// its corners.
struct BorderCrossing {
  INT x;
  INT y;
  INT nCorner;  // bit 0: the x = 32767 side; bit 1: the y = 32767 side
  double dDistance2;  // squared distance from the segment's start
};

// Whether the segment's x range (y range) holds the line x = X (y = Y), and
// the other coordinate there.
bool IntersectAtX(const LongPoint& s, const LongPoint& e, INT x, double* pY);
bool IntersectAtY(const LongPoint& s, const LongPoint& e, INT y, double* pX);

// Appends unless equal to the list's last point.
void AppendPoint16(Point16List& list, SHORT x, SHORT y);
// The same after clamping to the 16-bit range.
LongPoint ClampPoint16(const LongPoint& p);
void AppendClampedPoint16(Point16List& list, const LongPoint& p);
// Appends the corners of the square that the segment passes outside it,
// nearest first.
void AddBorderCorners(Point16List& list, const LongPoint& start, const LongPoint& end);

// Clips the segments of a polyline of count points and appends the result
// to list (at most 8 points per segment). Returns the points appended.
size_t ClipLineSegmentsInto(Point16List& list, size_t count, const LongPoint* pPoints);
// The clipped polyline in a new list; empty for no points.
Point16List ClipLineSegments(size_t count, const LongPoint* pPoints);

}  // namespace pclxl
