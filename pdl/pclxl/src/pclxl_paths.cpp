// Cursor, path construction and clip operators of CPclXLPrinter, with the
// tracked current point and the clip cache.
#include <bit>

#include "framework/debug.h"
#include "pdl/pclxl/pclxl_printer.h"

using namespace pclxl;

static_assert(std::endian::native == std::endian::little, "points go to the job as they lie in memory");

namespace {

void Trace(const char* pszName) {
  if (pszName) CTraceScope scope(pszName);
}

// LineRelPath takes runs shorter than this.
constexpr WORD kMaxRelativePoints = 95;

}  // namespace

INT CPclXLPrinter::SetCursor(SHORT x, SHORT y) {
  if (m_nCurX == x && m_nCurY == y) return 1;
  Rewind();
  AttrSInt16XY(kAttrPoint, x, y);
  WriteOperator(kSetCursor);
  m_nCurX = x;
  m_nCurY = y;
  return 1;
}

INT CPclXLPrinter::SetCursor32(INT x, INT y) {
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

INT CPclXLPrinter::LinePath(WORD wCount, const SHORT* pPoints) {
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
    if (dx < -128 || dx > 127 || dy < -128 || dy > 127) {
      bRelative = false;
      break;
    }
    px = pPoints[2 * i];
    py = pPoints[2 * i + 1];
    if (dx == 0 && dy == 0) dx = 1;
    abDeltas[2 * i] = static_cast<BYTE>(static_cast<signed char>(dx));
    abDeltas[2 * i + 1] = static_cast<BYTE>(static_cast<signed char>(dy));
  }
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
  return m_nClipKind == 2 && nClipId >= 0 && nClipId == m_nClipId ? 2 : 1;
}
