// The records of a path object's data, read within the bytes it holds:
// each a 32-bit flag word, a 32-bit point count and that many points of two
// 32-bit signed values, the next record after the last point.
#pragma once

#include <cstddef>
#include <cstring>

#include "pdl/pcl5/pcl5_writer.h"
#include "platform/types.h"

namespace pcl5 {

inline constexpr DWORD kPathFigureStart = 0x10;
inline constexpr DWORD kPathBezier = 0x04;
inline constexpr DWORD kPathEllipse = 0x08;
inline constexpr DWORD kPathClose = 0x80;
inline constexpr DWORD kPathLast = 0x100;
inline constexpr DWORD kPathArc = 0x2000;
inline constexpr DWORD kPathChord = 0x4000;
inline constexpr DWORD kPathPie = 0x8000;

struct PathRecord {
  DWORD dwFlags = 0;
  DWORD dwCount = 0;
  const BYTE* pPoints = nullptr;  // dwCount points, unaligned
  // The record ends the path: its flag says so, or no record follows in
  // the bytes held.
  bool bLast = false;

  Point At(DWORD i) const {
    Point p;
    std::memcpy(&p.x, pPoints + static_cast<size_t>(i) * 8, 4);
    std::memcpy(&p.y, pPoints + static_cast<size_t>(i) * 8 + 4, 4);
    return p;
  }
};

// Walks the records of cbData bytes; a record whose points pass the end is
// not read.
class PathReader {
 public:
  PathReader(const BYTE* pData, size_t cbData) : m_p(pData), m_cb(pData ? cbData : 0) {}
  // The next record; false when none is left (or the last one was read).
  bool Next(PathRecord* pRec) {
    if (m_bDone || !Fits(m_at)) return false;
    std::memcpy(&pRec->dwFlags, m_p + m_at, 4);
    std::memcpy(&pRec->dwCount, m_p + m_at + 4, 4);
    pRec->pPoints = m_p + m_at + 8;
    m_at += 8 + static_cast<size_t>(pRec->dwCount) * 8;
    pRec->bLast = (pRec->dwFlags & kPathLast) != 0 || !Fits(m_at);
    m_bDone = pRec->bLast;
    return true;
  }

 private:
  // A whole record starts at the offset.
  bool Fits(size_t at) const {
    if (at > m_cb || m_cb - at < 8) return false;
    DWORD n;
    std::memcpy(&n, m_p + at + 4, 4);
    return static_cast<size_t>(n) <= (m_cb - at - 8) / 8;
  }
  const BYTE* m_p;
  size_t m_cb;
  size_t m_at = 0;
  bool m_bDone = false;
};

}  // namespace pcl5
