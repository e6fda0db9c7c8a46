#include "framework/outline_geometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

void CMatrix3::SetScale(double s) {
  for (auto& row : m_m)
    for (double& v : row) v = 0;
  m_m[0][0] = s;
  m_m[1][1] = s;
  m_m[2][2] = 1;
}

void CMatrix3::SetRotation(double a) {
  SetIdentity();
  m_m[0][0] = std::cos(a);
  m_m[0][1] = -std::sin(a);
  m_m[1][0] = std::sin(a);
  m_m[1][1] = std::cos(a);
}

void CMatrix3::SetTranslation(double tx, double ty) {
  SetIdentity();
  m_m[0][2] = tx;
  m_m[1][2] = ty;
}

void CMatrix3::Multiply(const CMatrix3& other) {
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += other.m_m[i][k] * m_m[k][j];
      r[i][j] = s;
    }
  // Row by row: a memcpy of the whole array through its decayed row
  // pointer is seen by the optimiser as an overflow of the first row.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m_m[i][j] = r[i][j];
}

CVector3 CMatrix3::Transform(const CVector3& v) const {
  CVector3 r;
  r.x = m_m[0][0] * v.x + m_m[0][1] * v.y + m_m[0][2] * v.w;
  r.y = m_m[1][0] * v.x + m_m[1][1] * v.y + m_m[1][2] * v.w;
  r.w = m_m[2][0] * v.x + m_m[2][1] * v.y + m_m[2][2] * v.w;
  return r;
}

namespace {

// floor(y) as an integer for |y| below 2^62: the conversion truncates
// exactly, so one step down where it went up gives the floor. Cheaper than
// the library's floor, which is a call on this target.
int64_t FloorToInt64(double y) {
  const int64_t t = static_cast<int64_t>(y);
  return static_cast<double>(t) > y ? t - 1 : t;
}

}  // namespace

LONG RoundCoordinate(double x) {
  constexpr double kMin = std::numeric_limits<LONG>::min();
  constexpr double kMax = std::numeric_limits<LONG>::max();
  if (std::isnan(x)) return 0;
  if (x <= kMin) return std::numeric_limits<LONG>::min();
  if (x >= kMax) return std::numeric_limits<LONG>::max();
  // Both values below are within 32 bits times 1000 here.
  const double f = static_cast<double>(FloorToInt64(x));
  // The thousandths, truncated; the remainder takes the dividend's sign, so
  // a negative value never rounds up.
  const int64_t t = FloorToInt64(x * 1000);
  const double r = (t % 1000) < 501 ? f : f + 1;
  return r >= kMax ? std::numeric_limits<LONG>::max() : static_cast<LONG>(r);
}

bool CChunkList::Append(const void* pData, DWORD cbData) {
  if (!pData && cbData) return false;
  Node* pNode = new (std::nothrow) Node{cbData, nullptr, nullptr};
  if (!pNode) return false;
  if (cbData) {
    pNode->pData = new (std::nothrow) BYTE[cbData];
    if (!pNode->pData) {
      delete pNode;
      return false;
    }
    std::memcpy(pNode->pData, pData, cbData);
  }
  if (m_pTail)
    m_pTail->pNext = pNode;
  else
    m_pHead = pNode;
  m_pTail = pNode;
  m_cbTotal += cbData;
  ++m_nCount;
  return true;
}

size_t CChunkList::CopyTo(void* pDest, size_t cbDest) const {
  if (!pDest || cbDest < m_cbTotal) return m_cbTotal;
  BYTE* p = static_cast<BYTE*>(pDest);
  for (const Node* pNode = m_pHead; pNode; pNode = pNode->pNext) {
    if (pNode->cbSize) std::memcpy(p, pNode->pData, pNode->cbSize);
    p += pNode->cbSize;
  }
  return m_cbTotal;
}

void CChunkList::Free() {
  for (Node* pNode = m_pHead; pNode;) {
    Node* pNext = pNode->pNext;
    delete[] pNode->pData;
    delete pNode;
    pNode = pNext;
  }
  m_pHead = m_pTail = nullptr;
  m_cbTotal = 0;
  m_nCount = 0;
}

namespace {

struct FaceProbe {
  const CHAR* pszFace;
  bool bLastExactName;
  BYTE charset = DEFAULT_CHARSET;
};

int ProbeFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM lParam) {
  auto* p = reinterpret_cast<FaceProbe*>(lParam);
  if (!p->bLastExactName) {
    p->charset = lf->lfCharSet;
    return 0;
  }
  if (std::strncmp(lf->lfFaceName, p->pszFace, LF_FACESIZE) == 0) p->charset = lf->lfCharSet;
  return 1;
}

}  // namespace

BYTE LookUpFaceCharSet(const CHAR* pszFace, bool bLastExactName) {
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) return DEFAULT_CHARSET;
  FaceProbe probe{pszFace, bLastExactName};
  EnumFontsA(hdc, pszFace, ProbeFace, reinterpret_cast<LPARAM>(&probe));
  DeleteDC(hdc);
  return probe.charset;
}

bool AppendFigureRecords(const POINT* pPoints, const BYTE* pTypes, size_t n, CChunkList* pChunks) {
  constexpr DWORD kFigureKind = 0xB0;
  constexpr DWORD kLastFigure = 0x100;
  // Each figure's record is made whole and appended as one run.
  std::vector<int32_t> record;
  size_t first = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!(pTypes[i] & PT_CLOSEFIGURE)) continue;
    const size_t count = i - first + 1;
    if (count > (0xFFFFFFFFu - 8) / 8) return false;
    try {
      record.resize(2 + 2 * count);
    } catch (const std::bad_alloc&) {
      return false;
    }
    record[0] = static_cast<int32_t>(kFigureKind | (i == n - 1 ? kLastFigure : 0));
    record[1] = static_cast<int32_t>(count);
    for (size_t j = 0; j < count; ++j) {
      record[2 + 2 * j] = pPoints[first + j].x;
      record[3 + 2 * j] = pPoints[first + j].y;
    }
    if (!pChunks->Append(record.data(), static_cast<DWORD>(record.size() * sizeof(int32_t)))) return false;
    first = i + 1;
  }
  return true;
}
