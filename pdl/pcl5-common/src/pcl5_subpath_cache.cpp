// The last-subpath cache of the HP-GL/2 path output.
#include "pdl/pcl5/pcl5_path_records.h"
#include "pdl/pcl5/pdl_pcl5.h"

// Remembers one subpath and tells whether new path data is that subpath alone, with equal flags,
// count and points and no record after it.
bool CPdlPcl5::IsSameAsLastSubpath(const BYTE* pData, size_t cbData) const {
  if (m_nLastSubpathCount == 0) return false;
  pcl5::PathReader reader(pData, cbData);
  pcl5::PathRecord rec;
  if (!reader.Next(&rec)) return false;
  if (rec.dwFlags != m_LastSubpath.dwFlags || rec.dwCount != m_LastSubpath.dwCount) return false;
  for (DWORD i = 0; i < rec.dwCount; ++i) {
    const pcl5::Point p = rec.At(i);
    if (p.x != m_LastSubpath.aPoints[i].x || p.y != m_LastSubpath.aPoints[i].y) return false;
  }
  return rec.bLast;
}

bool CPdlPcl5::RememberLastSubpath(const BYTE* pData, size_t cbData) {
  pcl5::PathReader reader(pData, cbData);
  pcl5::PathRecord rec;
  if (!reader.Next(&rec) || rec.dwCount > kMaxSubpathPoints) {
    m_nLastSubpathCount = 0;
    return false;
  }
  m_LastSubpath.dwFlags = rec.dwFlags;
  m_LastSubpath.dwCount = rec.dwCount;
  for (DWORD i = 0; i < rec.dwCount; ++i) m_LastSubpath.aPoints[i] = rec.At(i);
  // The points are kept even when more records follow, but the count of 0 makes the next
  // comparison fail.
  m_nLastSubpathCount = rec.bLast ? 1 : 0;
  return rec.bLast;
}
