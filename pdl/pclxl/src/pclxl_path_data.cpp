// Path data to PCL XL path operators: lines, Beziers, ellipses and arcs in
// 32-bit device coordinates through the writer's long-coordinate
// operations, and the test for paths of horizontal and vertical lines only.
//
// Path data comes from outside the module; every walk stays within the
// bytes it was given. A record whose points run past them, or data that
// ends before the record with the end flag, ends the path unfinished.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "pdl/pclxl/pdl_pclxl.h"

using pclxl::LongPoint;

namespace {

void Trace(const char* pszName) { CTraceScope scope(pszName); }

constexpr size_t kRecordHeader = 8;
constexpr size_t kPointSize = 8;

SHORT Clamp16(INT v) { return static_cast<SHORT>(std::clamp(v, pclxl::kMin16, pclxl::kMax16)); }

// Walks the records of path data. Next() gives the next record whose
// points lie within the data; false at the end of the data or at a record
// that runs past it.
class CPathRecords {
 public:
  CPathRecords(const BYTE* pData, SIZE_T cbData) : m_pData(pData), m_cbData(pData ? cbData : 0) {}

  bool Next(DWORD* pdwFlags, std::vector<LongPoint>* pPoints) {
    if (m_cbData - m_offset < kRecordHeader) return false;
    DWORD header[2];
    std::memcpy(header, m_pData + m_offset, sizeof(header));
    const size_t room = (m_cbData - m_offset - kRecordHeader) / kPointSize;
    if (header[1] > room) return false;
    *pdwFlags = header[0];
    pPoints->resize(header[1]);
    if (header[1]) std::memcpy(pPoints->data(), m_pData + m_offset + kRecordHeader, header[1] * kPointSize);
    m_offset += kRecordHeader + header[1] * kPointSize;
    return true;
  }

 private:
  const BYTE* m_pData;
  SIZE_T m_cbData;
  size_t m_offset = 0;
};

bool SharesAxis(const LongPoint& a, const LongPoint& b) { return a.x == b.x || a.y == b.y; }

}  // namespace

static_assert(sizeof(LongPoint) == kPointSize, "path points are copied as they lie in the data");

INT CPdlPclXL::SendPath(const BYTE* pData, SIZE_T cbData) {
  Trace("CPdlPclXL::SendPath");
  if (!pData || cbData == 0) {
    Trace("CPdlPclXL::SendPath-faslse");
    return 0;
  }
  CPclXLPrinter& w = *m_pWriter;
  CPathRecords records(pData, cbData);
  DWORD dwFlags = 0;
  std::vector<LongPoint> points;
  while (records.Next(&dwFlags, &points)) {
    const size_t count = points.size();
    // A record without points draws nothing; its close and end flags hold.
    if (count > 0) {
      size_t first = 0;
      if (dwFlags & FLAG_PATH_BEGINSUBPATH) {
        Trace("CPdlPclXL::SendPath-FLAG_PATH_BEGINSUBPATH");
        w.MoveToL(points[0].x, points[0].y);
        first = 1;
      } else {
        Trace("CPdlPclXL::SendPath-else FLAG_PATH_BEGINSUBPATH");
      }
      const size_t n = count - first;
      if (dwFlags & FLAG_PATH_BEZIERS) {
        Trace("CPdlPclXL::SendPath-FLAG_PATH_BEZIERS");
        if (n % 3 == 0) {
          for (size_t i = first; i < count; i += 3)
            w.BezierPathL(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                          points[i + 2].y);
        }
      } else if (dwFlags & FLAG_PATH_ELLIPSE) {
        Trace("CPdlPclXL::SendPath-FLAG_PATH_ELLIPSE");
        if (count != 2) return 0;
        w.EllipsePath(Clamp16(points[0].x), Clamp16(points[0].y), Clamp16(points[1].x), Clamp16(points[1].y));
      } else if (dwFlags & (FLAG_PATH_PIE | FLAG_PATH_ARC | FLAG_PATH_CHORD)) {
        Trace("CPdlPclXL::SendPath-FLAG_PATH_PIE");
        if (count != 5) return 0;
        static_assert(sizeof(POINTL) == sizeof(LongPoint));
        POINTL arc[5];
        for (size_t i = 0; i < 5; ++i) arc[i] = {points[i].x, points[i].y};
        SendArcRecord(dwFlags, arc);
      } else {
        Trace("CPdlPclXL::SendPath-Lines");
        if (n > 0) w.LinePathL(n, points.data() + first);
      }
    }
    if (dwFlags & FLAG_PATH_CLOSEFIGURE) {
      Trace("CPdlPclXL::FLAG_PATH_CLOSEFIGURE");
      w.CloseSubPathL();
    }
    if (dwFlags & FLAG_PATH_END_FIGURE) {
      Trace("CPdlPclXL::FLAG_PATH_END_FIGURE");
      return 1;
    }
  }
  // The data ended before the last record: the path is not finished.
  return 0;
}

INT CPdlPclXL::SendSubPath(CApiObjPath* pPath) {
  Trace("CPdlPclXL::SendSubPath()");
  const BYTE* pData = nullptr;
  SIZE_T cbData = 0;
  if (pPath) {
    pPath->PathDataToNonFixed();
    pData = pPath->GetPathData();
    cbData = pPath->GetDataSize();
  }
  if (!pData) {
    Trace("CPdlPclXL::SendSubPath()-false");
    return 0;
  }
  return SendPath(pData, cbData);
}

INT CPdlPclXL::SendLinePath(const POINTL* pPoints, DWORD dwCount) {
  if (!pPoints || dwCount == 0) return 0;
  CPclXLPrinter& w = *m_pWriter;
  w.MoveToL(pPoints[0].x, pPoints[0].y);
  if (dwCount > 1) {
    std::vector<LongPoint> rest(dwCount - 1);
    for (DWORD i = 1; i < dwCount; ++i) rest[i - 1] = {pPoints[i].x, pPoints[i].y};
    w.LinePathL(rest.size(), rest.data());
  }
  return 0;
}

bool CPdlPclXL::IsHorzVertLineOnly(CApiObjPath* pPath) {
  Trace("CPdlPclXL::IsHorzVertLineOnly()");
  if (!pPath) return false;
  return IsHorzVertLineOnly(pPath->GetPathData(), pPath->GetDataSize());
}

bool CPdlPclXL::IsHorzVertLineOnly(const BYTE* pData, SIZE_T cbData) {
  if (!pData) return false;
  CPathRecords records(pData, cbData);
  DWORD dwFlags = 0;
  std::vector<LongPoint> points;
  LongPoint current{0, 0};
  LongPoint start{0, 0};
  while (records.Next(&dwFlags, &points)) {
    if (dwFlags & (FLAG_PATH_BEZIERS | FLAG_PATH_ELLIPSE | FLAG_PATH_ARC | FLAG_PATH_CHORD | FLAG_PATH_PIE))
      return false;
    if (!points.empty()) {
      if (dwFlags & FLAG_PATH_BEGINSUBPATH) {
        current = start = points[0];
      } else {
        if (!SharesAxis(points[0], current)) return false;
        current = points[0];
      }
      for (size_t i = 1; i < points.size(); ++i) {
        if (!SharesAxis(points[i], current)) return false;
        current = points[i];
      }
    }
    if ((dwFlags & FLAG_PATH_CLOSEFIGURE) && !SharesAxis(current, start)) return false;
    if (dwFlags & FLAG_PATH_END_FIGURE) return true;
  }
  return false;
}

bool CPdlPclXL::IsHorzVertLineOnly(const POINTL* pPoints, DWORD dwCount) {
  for (DWORD i = 1; pPoints && i < dwCount; ++i)
    if (pPoints[i].x != pPoints[i - 1].x && pPoints[i].y != pPoints[i - 1].y) return false;
  return true;
}
