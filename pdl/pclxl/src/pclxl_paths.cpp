// Cursor, path construction and clip operators of CPclXLPrinter, with the
// tracked current point and the clip cache, and the path operators in 32-bit
// device coordinates.
#include <algorithm>
#include <bit>
#include <climits>

#include "framework/debug.h"
#include "pdl/pclxl/pclxl_printer.h"

using namespace pclxl;

// LinePath hands its array of SHORT coordinates to WriteEmbeddedData as raw memory, with no byte
// swapping, so the low byte of each one must come first.
static_assert(std::endian::native == std::endian::little, "points go to the job as they lie in memory");

namespace {

void Trace(const char* pszName) {
  // A null name means no trace; Rectangle and SetClipIntersect rely on this through the helpers
  // they share with traced operators.
  if (pszName) CTraceScope scope(pszName);
}

// LineRelPath takes runs shorter than this.
constexpr WORD kMaxRelativePoints = 95;

// NumberOfPoints is 16-bit.
constexpr size_t kMaxLinePoints = 65535;

// A long polyline is clipped this many points at a time, so that its
// clipped form is never held whole.
constexpr size_t kClipBlock = 4096;

SHORT Clamp16(INT v) { return static_cast<SHORT>(std::clamp(v, kMin16, kMax16)); }

}  // namespace

INT CPclXLPrinter::SetCursor(SHORT x, SHORT y) {
  // The return comes before Rewind, so asking for the tracked position again leaves the job
  // untouched.
  if (m_nCurX == x && m_nCurY == y) return 1;
  Rewind();
  AttrSInt16XY(kAttrPoint, x, y);
  WriteOperator(kSetCursor);
  m_nCurX = x;
  m_nCurY = y;
  return 1;
}

INT CPclXLPrinter::SetCursor32(INT x, INT y) {
  // The arguments here are full INTs and can equal kUnknownPosition, the marker left by NewPath
  // and others. Without the last two tests such a call would match the marker and write no cursor.
  if (m_nCurX == x && m_nCurY == y && x != kUnknownPosition && y != kUnknownPosition) return 1;
  Rewind();
  AttrUInt32XY(kAttrPoint, static_cast<DWORD>(x), static_cast<DWORD>(y));
  WriteOperator(kSetCursor);
  m_nCurX = x;
  m_nCurY = y;
  return 1;
}

INT CPclXLPrinter::NewPath() {
  Trace("CPclXLPrinter::NewPath");
  Rewind();
  WriteOperator(kNewPath);
  // With the position forgotten, the next SetCursor is written even for the same coordinates, and
  // LinePath cannot use its relative form until a point is known again.
  m_nCurX = m_nCurY = kUnknownPosition;
  return 1;
}

INT CPclXLPrinter::PaintPath() {
  Trace("CPclXLPrinter::PaintPath");
  Rewind();
  WriteOperator(kPaintPath);
  return 1;
}

INT CPclXLPrinter::CloseSubPath() {
  Rewind();
  WriteOperator(kCloseSubPath);
  m_nCurX = m_nCurY = kUnknownPosition;
  return 1;
}

// The tracked point becomes the top left corner, so a SetCursor to that corner straight afterwards
// writes nothing.
INT CPclXLPrinter::BoxPath(BYTE bOp, SHORT left, SHORT top, SHORT right, SHORT bottom, const char* pszTrace) {
  Trace(pszTrace);
  Rewind();
  AttrSInt16Box(kAttrBoundingBox, left, top, right, bottom);
  WriteOperator(bOp);
  m_nCurX = left;
  m_nCurY = top;
  return 1;
}

INT CPclXLPrinter::RectanglePath(SHORT left, SHORT top, SHORT right, SHORT bottom) {
  return BoxPath(kRectanglePath, left, top, right, bottom, "CPclXLPrinter::RectanglePath");
}

INT CPclXLPrinter::EllipsePath(SHORT left, SHORT top, SHORT right, SHORT bottom) {
  return BoxPath(kEllipsePath, left, top, right, bottom, "CPclXLPrinter::EllipsePath");
}

INT CPclXLPrinter::Rectangle(SHORT left, SHORT top, SHORT right, SHORT bottom) {
  return BoxPath(kRectangle, left, top, right, bottom, nullptr);
}

// The arc, chord and pie operators take the same attributes in the same order and differ only in
// bOp.
INT CPclXLPrinter::ArcKind(BYTE bOp, SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT sx, SHORT sy, SHORT ex,
                           SHORT ey) {
  Rewind();
  AttrSInt16Box(kAttrBoundingBox, left, top, right, bottom);
  AttrSInt16XY(kAttrStartPoint, sx, sy);
  AttrSInt16XY(kAttrEndPoint, ex, ey);
  WriteOperator(bOp);
  m_nCurX = ex;
  m_nCurY = ey;
  return 1;
}

INT CPclXLPrinter::ArcPath(SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT sx, SHORT sy, SHORT ex, SHORT ey) {
  return ArcKind(kArcPath, left, top, right, bottom, sx, sy, ex, ey);
}

INT CPclXLPrinter::ChordPath(SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT sx, SHORT sy, SHORT ex,
                             SHORT ey) {
  return ArcKind(kChordPath, left, top, right, bottom, sx, sy, ex, ey);
}

INT CPclXLPrinter::PiePath(SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT sx, SHORT sy, SHORT ex, SHORT ey) {
  return ArcKind(kPiePath, left, top, right, bottom, sx, sy, ex, ey);
}

INT CPclXLPrinter::BezierPath(SHORT x1, SHORT y1, SHORT x2, SHORT y2, SHORT ex, SHORT ey) {
  Rewind();
  AttrSInt16XY(kAttrControlPoint1, x1, y1);
  AttrSInt16XY(kAttrControlPoint2, x2, y2);
  AttrSInt16XY(kAttrEndPoint, ex, ey);
  WriteOperator(kBezierPath);
  m_nCurX = ex;
  m_nCurY = ey;
  return 1;
}

// Picks the shorter of two encodings for the whole run: two bytes a point as relative steps, or
// four as absolute coordinates. Ten points take 20 bytes or 40.
INT CPclXLPrinter::LinePath(WORD wCount, const SHORT* pPoints) {
  // A null array becomes an empty run; the operator still goes out with a count of 0, and the
  // tracked point stays as it was.
  if (!pPoints) wCount = 0;
  // The relative form: signed-byte steps from the known current point.
  BYTE abDeltas[2 * kMaxRelativePoints];
  bool bRelative = wCount > 0 && wCount <= kMaxRelativePoints && m_nCurX != kUnknownPosition &&
                   m_nCurY != kUnknownPosition;
  INT px = m_nCurX;
  INT py = m_nCurY;
  for (WORD i = 0; bRelative && i < wCount; ++i) {
    INT dx = pPoints[2 * i] - px;
    const INT dy = pPoints[2 * i + 1] - py;
    // One step outside the signed byte range turns the whole run absolute. From (100, 100), a
    // point at (110, 95) fits as (10, -5), but a next point at (110, 295) needs dy = 200 and ends
    // the attempt.
    if (dx < -128 || dx > 127 || dy < -128 || dy > 127) {
      bRelative = false;
      break;
    }
    px = pPoints[2 * i];
    py = pPoints[2 * i + 1];
    // A point equal to the one before is sent as the step (1, 0) instead of (0, 0). The absolute
    // form sends such points unchanged.
    if (dx == 0 && dy == 0) dx = 1;
    abDeltas[2 * i] = static_cast<BYTE>(static_cast<signed char>(dx));
    abDeltas[2 * i + 1] = static_cast<BYTE>(static_cast<signed char>(dy));
  }
  // Nothing is written until the form is settled, since the count, point type, operator and data
  // must all agree on it.
  Rewind();
  AttrUInt16(kAttrNumberOfPoints, wCount);
  AttrUByte(kAttrPointType, bRelative ? 1 : 3);
  PutByte(bRelative ? kLineRelPath : kLinePath);
  if (bRelative) WriteEmbeddedData(2u * wCount, abDeltas);
  else WriteEmbeddedData(4u * wCount, pPoints);
  if (wCount) {
    m_nCurX = pPoints[2 * (wCount - 1)];
    m_nCurY = pPoints[2 * (wCount - 1) + 1];
  }
  return 1;
}

INT CPclXLPrinter::SetClipRectangle(BYTE bRegion, SHORT left, SHORT top, SHORT right, SHORT bottom) {
  Trace("CPclXLPrinter::SetClipRectangle");
  const INT rect[4] = {left, top, right, bottom};
  // Only a rectangle clip can match the cache; after a page or path clip m_nClipKind is 0 or 2,
  // and the operator is written again.
  if (m_nClipKind == 1 && m_bClipRegion == bRegion && m_anClipRect[0] == rect[0] && m_anClipRect[1] == rect[1] &&
      m_anClipRect[2] == rect[2] && m_anClipRect[3] == rect[3])
    return 1;
  m_nClipKind = 1;
  m_bClipRegion = bRegion;
  for (int i = 0; i < 4; ++i) m_anClipRect[i] = rect[i];
  Rewind();
  AttrUByte(kAttrClipRegion, bRegion);
  AttrSInt16Box(kAttrBoundingBox, left, top, right, bottom);
  WriteOperator(kSetClipRectangle);
  m_nCurX = m_nCurY = kUnknownPosition;
  return 1;
}

// Unlike the rectangle and page clips, this is written on every call, even with an unchanged
// nClipId. The id is kept for TestComplicatedClip.
INT CPclXLPrinter::PathClip(BYTE bOp, INT nClipId, BYTE bRegion, const char* pszTrace) {
  Trace(pszTrace);
  m_nClipKind = 2;
  m_bClipRegion = bRegion;
  m_nClipId = nClipId;
  Rewind();
  AttrUByte(kAttrClipRegion, bRegion);
  WriteOperator(bOp);
  m_nCurX = m_nCurY = kUnknownPosition;
  return 1;
}

INT CPclXLPrinter::SetClipReplace(INT nClipId, BYTE bRegion) {
  return PathClip(kSetClipReplace, nClipId, bRegion, "CPclXLPrinter::SetClipReplace");
}

INT CPclXLPrinter::SetClipIntersect(INT nClipId, BYTE bRegion) {
  return PathClip(kSetClipIntersect, nClipId, bRegion, nullptr);
}

INT CPclXLPrinter::SetClipToPage() {
  if (m_nClipKind == 0) {
    Trace("CPclXLPrinter::SetClipToPage-CheckAndSet");
    return 1;
  }
  Trace("CPclXLPrinter::SetClipToPage");
  m_nClipKind = 0;
  Rewind();
  WriteOperator(kSetClipToPage);
  m_nCurX = m_nCurY = kUnknownPosition;
  return 1;
}

INT CPclXLPrinter::IsComplicatedClip() {
  Trace("CPclXLPrinter::IsComplicatedClip");
  return m_nClipKind == 2 ? 1 : 0;
}

INT CPclXLPrinter::TestComplicatedClip(INT nClipId) {
  Trace("CPclXLPrinter::TestComplicatedClip");
  // The answer is 2 for a match and 1 otherwise, never 0; a negative id never matches.
  return m_nClipKind == 2 && nClipId >= 0 && nClipId == m_nClipId ? 2 : 1;
}

// The printer gets the clamped point while the long position keeps the true one: x = 40000 is sent
// as kMax16, yet LinePathL clips the next line from 40000 and so keeps its slope. The start is
// also kept for CloseSubPathL.
INT CPclXLPrinter::MoveToL(INT x, INT y) {
  SetCursor(Clamp16(x), Clamp16(y));
  m_nSubPathX = m_nLongCurX = x;
  m_nSubPathY = m_nLongCurY = y;
  return 1;
}

// Sends the clipped points not yet sent, in runs LinePath can count. *pFirst is an index in
// points, not in SHORTs, and *pbLeading stays set until a first point has been examined.
void CPclXLPrinter::SendClippedPoints(Point16List& points, size_t* pFirst, bool* pbLeading, bool bFinal) {
  const size_t n = points.size() / 2;
  size_t first = *pFirst;
  if (*pbLeading) {
    if (n == 0) return;
    *pbLeading = false;
    // A first point where the printer already is starts no segment of its
    // own, unless it is the only point.
    if (points[0] == m_nCurX && points[1] == m_nCurY && (n > 1 || !bFinal)) first = 1;
  }
  while (first < n) {
    const size_t left = n - first;
    // Before the final call only full runs go out: of 70000 waiting points 65535 are sent and 4465
    // stay.
    if (!bFinal && left <= kMaxLinePoints) break;
    const size_t run = std::min(left, kMaxLinePoints);
    LinePath(static_cast<WORD>(run), points.data() + 2 * first);
    first += run;
  }
  if (bFinal) {
    points.clear();
    first = 0;
  } else {
    // The points still held go out with the next ones; the last point sent
    // stays for comparing.
    const size_t drop = first > 0 ? first - 1 : 0;
    // After one full run from index 0, first is 65535, so 65534 points are dropped and first
    // becomes 1, the sent point now being at index 0.
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(2 * drop));
    first -= drop;
  }
  *pFirst = first;
}

INT CPclXLPrinter::LinePathL(size_t count, const LongPoint* pPoints) {
  DebugPrint("CPclXLPrinter::LinePathL  NumberOfPoints = %d\n", static_cast<int>(std::min<size_t>(count, INT_MAX)));
  if (count == 0 || !pPoints) return 1;
  Point16List points;
  points.reserve(2 * std::min<size_t>(count + 2, kMaxLinePoints + 8 * kClipBlock));
  size_t first = 0;
  bool bLeading = true;
  // The first segment runs from the unclamped current point to pPoints[0]; the blocks below add
  // only the segments between the given points.
  const LongPoint start[2] = {{m_nLongCurX, m_nLongCurY}, pPoints[0]};
  ClipLineSegmentsInto(points, 2, start);
  for (size_t i = 0; i < count; i += kClipBlock) {
    // The block's segments, joined to the block before by its last point.
    const size_t begin = i == 0 ? 0 : i - 1;
    // For 10000 points the passes cover indices 0 to 4095, 4095 to 8191 and 8191 to 9999. Without
    // the shared index the segment between two blocks would be lost.
    const size_t end = std::min(count, i + kClipBlock);
    ClipLineSegmentsInto(points, end - begin, pPoints + begin);
    // The extra 1 allows for a leading point that SendClippedPoints may skip: 65537 waiting points
    // still leave 65536, enough for a full run to go out.
    if (points.size() / 2 - first > kMaxLinePoints + 1) SendClippedPoints(points, &first, &bLeading, false);
  }
  SendClippedPoints(points, &first, &bLeading, true);
  // The position comes from the input, not from the clipped list, so it is right even when the
  // last point was clipped away.
  m_nLongCurX = pPoints[count - 1].x;
  m_nLongCurY = pPoints[count - 1].y;
  return 1;
}

INT CPclXLPrinter::BezierPathL(INT x1, INT y1, INT x2, INT y2, INT ex, INT ey) {
  // Each coordinate is clamped by itself, not clipped as lines are; the true end point is kept
  // below for the next operation.
  BezierPath(Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2), Clamp16(ex), Clamp16(ey));
  m_nLongCurX = ex;
  m_nLongCurY = ey;
  return 1;
}

INT CPclXLPrinter::CloseSubPathL() {
  Trace("CPclXLPrinter::CloseSubPathL");
  const LongPoint start{m_nSubPathX, m_nSubPathY};
  // Already at the start: CloseSubPath alone closes the figure (a line of
  // no length would be sent as a one-pixel step past the start).
  if (m_nLongCurX != start.x || m_nLongCurY != start.y) LinePathL(1, &start);
  // This must follow the closing line, which starts from the tracked point that CloseSubPath
  // forgets.
  CloseSubPath();
  // The long position returns to the start of the figure, so a LinePathL without a new MoveToL
  // continues from there.
  m_nLongCurX = start.x;
  m_nLongCurY = start.y;
  return 1;
}
