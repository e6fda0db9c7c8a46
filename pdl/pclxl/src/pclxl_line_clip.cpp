// The 16-bit line clipper: an outcode clipper on the signed 16-bit square,
// and the corners that stand in for the parts of a polyline outside it.
#include "pdl/pclxl/pclxl_line_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/debug.h"

namespace pclxl {

namespace {

// Differences of 32-bit coordinates can need 33 bits.
double Diff(INT a, INT b) { return static_cast<double>(static_cast<int64_t>(a) - static_cast<int64_t>(b)); }

// floor(v + 0.5) of a value the caller has bounded to 32 bits.
INT RoundHalfUp(double v) { return static_cast<INT>(std::floor(v + 0.5)); }

// The two bounds may come in either order, because a segment can run towards smaller or larger
// coordinates.
bool InClosedRange(INT v, INT a, INT b) { return a <= b ? (a <= v && v <= b) : (b <= v && v <= a); }

// Indexed by nCorner in AddBorderCorners: bit 0 of the index picks the larger x and bit 1 the
// larger y, so 2 is the corner with the smallest x and the largest y.
constexpr LongPoint kCorners[4] = {{kMin16, kMin16}, {kMax16, kMin16}, {kMin16, kMax16}, {kMax16, kMax16}};

}  // namespace

// The edges themselves count as inside, so 0 means the point lies in the rectangle. A point both
// left of it and above it gets 1 | 4 = 5.
INT CClipRect::GetOutCode(const LongPoint& p) const {
  INT code = 0;
  if (p.x < left) code |= 1;
  else if (p.x > right) code |= 2;
  if (p.y < top) code |= 4;
  else if (p.y > bottom) code |= 8;
  return code;
}

// Solves the line through p and q for y at the given x. It does not test that the edge lies
// between p and q; ClipLine ensures that by passing only edges that one end is beyond and the
// other is not.
bool CClipRect::IntersectVertical(const LongPoint& p, const LongPoint& q, INT edge, LongPoint* pOut) const {
  if (q.x == p.x) return false;
  const double y = Diff(q.y, p.y) * Diff(edge, p.x) / Diff(q.x, p.x) + p.y;
  // The test comes before rounding and also bounds the value for RoundHalfUp. As top and bottom
  // are whole numbers, rounding cannot carry an accepted y past them.
  if (!(top <= y && y <= bottom)) return false;
  *pOut = {edge, RoundHalfUp(y)};
  return true;
}

bool CClipRect::IntersectHorizontal(const LongPoint& p, const LongPoint& q, INT edge, LongPoint* pOut) const {
  if (q.y == p.y) return false;
  const double x = Diff(q.x, p.x) * Diff(edge, p.y) / Diff(q.y, p.y) + p.x;
  if (!(left <= x && x <= right)) return false;
  *pOut = {RoundHalfUp(x), edge};
  return true;
}

// Tries the edges that p or q is beyond, as told by nCode. With code 5 the left edge is tried
// first, and the top edge gets its turn if the left crossing falls outside top to bottom. pPoint
// may point to p or q itself, so each crossing is built in a local and stored only on success.
INT CClipRect::ClipEndPoint(INT nCode, const LongPoint& p, const LongPoint& q, LongPoint* pPoint) const {
  LongPoint at;
  if ((nCode & 1) && IntersectVertical(p, q, left, &at)) {
    *pPoint = at;
    return 1;
  }
  if ((nCode & 2) && IntersectVertical(p, q, right, &at)) {
    *pPoint = at;
    return 1;
  }
  if ((nCode & 4) && IntersectHorizontal(p, q, top, &at)) {
    *pPoint = at;
    return 1;
  }
  if ((nCode & 8) && IntersectHorizontal(p, q, bottom, &at)) {
    *pPoint = at;
    return 1;
  }
  return 0;
}

// Returns 0 if both ends are inside, 1 if the line was cut to the rectangle and -1 if no part was
// found inside. On -1 the first end may already have been moved, so callers must keep their own
// copy of the ends.
INT CClipRect::ClipLine(LongPoint* p, LongPoint* q) const {
  const INT c1 = GetOutCode(*p);
  const INT c2 = GetOutCode(*q);
  if (c1 == 0 && c2 == 0) return 0;
  // A shared bit puts both ends beyond the same edge, so the line cannot reach the rectangle:
  // codes 1 and 5 share bit 0.
  if (c1 & c2) return -1;
  if (c1 && !ClipEndPoint(c1, *p, *q, p)) return -1;
  // The first end has already been moved here, so the second cut follows the line from the rounded
  // crossing.
  if (c2 && !ClipEndPoint(c2, *p, *q, q)) return -1;
  return 1;
}

// A vertical segment gives false even when it lies on x, since it has no single crossing; *pY is
// then left alone. The ends of the segment count as crossings.
bool IntersectAtX(const LongPoint& s, const LongPoint& e, INT x, double* pY) {
  if (e.x == s.x || !InClosedRange(x, s.x, e.x)) return false;
  *pY = s.y + Diff(x, s.x) * Diff(e.y, s.y) / Diff(e.x, s.x);
  return true;
}

bool IntersectAtY(const LongPoint& s, const LongPoint& e, INT y, double* pX) {
  if (e.y == s.y || !InClosedRange(y, s.y, e.y)) return false;
  *pX = s.x + Diff(y, s.y) * Diff(e.x, s.x) / Diff(e.y, s.y);
  return true;
}

// The list holds x and y in turn. Comparing with its last pair drops a repeated point even when
// the two come from different segments or calls.
void AppendPoint16(Point16List& list, SHORT x, SHORT y) {
  const size_t n = list.size();
  if (n >= 2 && list[n - 2] == x && list[n - 1] == y) return;
  list.push_back(x);
  list.push_back(y);
}

LongPoint ClampPoint16(const LongPoint& p) {
  return {std::clamp(p.x, kMin16, kMax16), std::clamp(p.y, kMin16, kMax16)};
}

void AppendClampedPoint16(Point16List& list, const LongPoint& p) {
  const LongPoint c = ClampPoint16(p);
  AppendPoint16(list, static_cast<SHORT>(c.x), static_cast<SHORT>(c.y));
}

// Finds the corners an outside stretch passes around. From (-70000, 0) to (0, -70000) the line
// meets x = -32768 at y = -37232 and y = -32768 at x = -37232; both lie beyond corner 0, so that
// corner is added once.
void AddBorderCorners(Point16List& list, const LongPoint& start, const LongPoint& end) {
  if (start == end) return;
  // Eight entries suffice: each of the eight tests below adds at most one.
  BorderCrossing records[8];
  size_t n = 0;
  auto add = [&](double x, double y, INT nCorner) {
    // The crossing lies on the segment, so both values fit 32 bits.
    const INT ix = static_cast<INT>(std::trunc(x));
    const INT iy = static_cast<INT>(std::trunc(y));
    const double dx = Diff(ix, start.x);
    const double dy = Diff(iy, start.y);
    // The squared distance from the start orders the crossings just as the distance would, without
    // a square root.
    records[n++] = {ix, iy, nCorner, dx * dx + dy * dy};
  };
  double v = 0;
  // Crossings beyond each corner, in the order that settles ties.
  if (IntersectAtX(start, end, kMin16, &v) && v <= kMin16) add(kMin16, v, 0);
  if (IntersectAtY(start, end, kMin16, &v) && v <= kMin16) add(v, kMin16, 0);
  if (IntersectAtX(start, end, kMax16, &v) && v <= kMin16) add(kMax16, v, 1);
  if (IntersectAtY(start, end, kMin16, &v) && v >= kMax16) add(v, kMin16, 1);
  if (IntersectAtX(start, end, kMin16, &v) && v >= kMax16) add(kMin16, v, 2);
  if (IntersectAtY(start, end, kMax16, &v) && v <= kMin16) add(v, kMax16, 2);
  if (IntersectAtX(start, end, kMax16, &v) && v >= kMax16) add(kMax16, v, 3);
  if (IntersectAtY(start, end, kMax16, &v) && v >= kMax16) add(v, kMax16, 3);
  // Sorting by distance puts the corners in the order the segment passes them; the sort must be
  // stable to keep the order of the tests for equal distances.
  std::stable_sort(records, records + n,
                   [](const BorderCrossing& a, const BorderCrossing& b) { return a.dDistance2 < b.dDistance2; });
  for (size_t i = 0; i < n; ++i) {
    // Only neighbours are compared, which is enough for the two crossings that one corner can
    // yield side by side.
    if (i > 0 && records[i].nCorner == records[i - 1].nCorner) continue;
    const LongPoint& c = kCorners[records[i].nCorner];
    AppendPoint16(list, static_cast<SHORT>(c.x), static_cast<SHORT>(c.y));
  }
}

// Appends to what the list already holds and returns the number of points added, not of SHORT
// values.
size_t ClipLineSegmentsInto(Point16List& list, size_t count, const LongPoint* pPoints) {
  const size_t before = list.size();
  if (!pPoints) return 0;
  // A polyline wholly inside the square keeps its points: each segment adds
  // its two ends, and the start of one is the end of the one before.
  if (count >= 2 && std::all_of(pPoints, pPoints + count, [](const LongPoint& p) { return kClip16.GetOutCode(p) == 0; })) {
    for (size_t i = 0; i < count; ++i)
      AppendPoint16(list, static_cast<SHORT>(pPoints[i].x), static_cast<SHORT>(pPoints[i].y));
    return (list.size() - before) / 2;
  }
  // Written as i + 1 < count so that a count of 0 does not wrap around; a single point outside the
  // square adds nothing.
  for (size_t i = 0; i + 1 < count; ++i) {
    const LongPoint& start = pPoints[i];
    const LongPoint& end = pPoints[i + 1];
    LongPoint a = start;
    LongPoint b = end;
    switch (kClip16.ClipLine(&a, &b)) {
      case 0:
        AppendClampedPoint16(list, start);
        AppendClampedPoint16(list, end);
        break;
      case 1:
        // The outside stretch before the entry point comes first, then the visible part, then the
        // stretch after the exit. If an end was inside, ClipLine left it unchanged and
        // AddBorderCorners returns at once for equal points.
        AddBorderCorners(list, start, a);
        AppendClampedPoint16(list, a);
        AppendClampedPoint16(list, b);
        AddBorderCorners(list, b, end);
        break;
      default:
        // Uses the original ends, as ClipLine may have moved a before it gave up.
        AddBorderCorners(list, start, end);
        break;
    }
  }
  return (list.size() - before) / 2;
}

Point16List ClipLineSegments(size_t count, const LongPoint* pPoints) {
  DebugPrint("ClipLineSegments\n");
  Point16List list;
  if (count == 0 || !pPoints) return list;
  // The cap of 65536 points limits only the memory taken in advance; the list can still grow past
  // it.
  list.reserve(std::min<size_t>(count, 1u << 16) * 2);
  ClipLineSegmentsInto(list, count, pPoints);
  return list;
}

}  // namespace pclxl
