#include "framework/outline_geometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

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
  std::memcpy(m_m, r, sizeof(m_m));
}

CVector3 CMatrix3::Transform(const CVector3& v) const {
  CVector3 r;
  r.x = m_m[0][0] * v.x + m_m[0][1] * v.y + m_m[0][2] * v.w;
  r.y = m_m[1][0] * v.x + m_m[1][1] * v.y + m_m[1][2] * v.w;
  r.w = m_m[2][0] * v.x + m_m[2][1] * v.y + m_m[2][2] * v.w;
  return r;
}

LONG RoundCoordinate(double x) {
  constexpr double kMin = std::numeric_limits<LONG>::min();
  constexpr double kMax = std::numeric_limits<LONG>::max();
  if (std::isnan(x)) return 0;
  if (x <= kMin) return std::numeric_limits<LONG>::min();
  if (x >= kMax) return std::numeric_limits<LONG>::max();
  const double f = std::floor(x);
  // The thousandths, truncated; the remainder takes the dividend's sign, so
  // a negative value never rounds up.
  const int64_t t = static_cast<int64_t>(std::floor(x * 1000));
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
