// Geometry and list helpers of the outline drawers (the index-tab renderer
// and the plug-in feature-set wrapper): a homogeneous point, a 3 x 3 matrix,
// the rounding of transformed coordinates to device pixels, and a list of
// byte runs joined into one buffer.
#pragma once

#include <cstddef>

#include "platform/types.h"

// A homogeneous point (x, y, w).
struct CVector3 {
  double x = 0;
  double y = 0;
  double w = 1;
};

// A 3 x 3 matrix of doubles, row-major, acting on column vectors.
class CMatrix3 {
 public:
  CMatrix3() { SetIdentity(); }
  // Diagonal (s, s, 1), zero elsewhere.
  void SetScale(double s);
  void SetIdentity() { SetScale(1); }
  // The identity with [0][0] = cos a, [0][1] = -sin a, [1][0] = sin a,
  // [1][1] = cos a (a in radians).
  void SetRotation(double a);
  // The identity with [0][2] = tx, [1][2] = ty.
  void SetTranslation(double tx, double ty);
  // This matrix M becomes other x M.
  void Multiply(const CMatrix3& other);
  // M x v.
  CVector3 Transform(const CVector3& v) const;
  double At(int row, int col) const { return m_m[row][col]; }

 private:
  double m_m[3][3];
};

// floor(x), or floor(x) + 1 when the thousandths of x (truncated) are above
// 500: 2.5 gives 2, 2.501 gives 3, and a negative value its floor. Values
// outside 32 bits (and NaN, as 0) are clamped before they become
// coordinates.
LONG RoundCoordinate(double x);

// A singly linked list of owned byte runs.
class CChunkList {
 public:
  CChunkList() = default;
  ~CChunkList() { Free(); }
  CChunkList(const CChunkList&) = delete;
  CChunkList& operator=(const CChunkList&) = delete;

  // A copy of the run at the tail; false for a null run with a length, or
  // when memory fails (the list then unchanged).
  bool Append(const void* pData, DWORD cbData);
  // The bytes of every run, in order, into pDest when it holds them all;
  // answers the total size (0 copied when pDest is too small or null).
  size_t CopyTo(void* pDest, size_t cbDest) const;
  size_t TotalSize() const { return m_cbTotal; }
  size_t Count() const { return m_nCount; }
  void Free();

 private:
  struct Node {
    DWORD cbSize;
    BYTE* pData;
    Node* pNext;
  };
  Node* m_pHead = nullptr;
  Node* m_pTail = nullptr;
  size_t m_cbTotal = 0;
  size_t m_nCount = 0;
};
