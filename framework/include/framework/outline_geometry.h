// Geometry and list helpers of the outline drawers (the index-tab renderer
// and the plug-in feature-set wrapper): a homogeneous point, a 3 x 3 matrix,
// the rounding of transformed coordinates to device pixels, and a list of
// byte runs joined into one buffer.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"
#include "platform/wingdi.h"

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

// The points and point types of the path drawn in hdc by draw() inside a
// path bracket, with a transparent background and curves flattened to line
// segments. False when the bracket or the reading fails.
template <typename Draw>
bool FlattenedPathOf(HDC hdc, Draw draw, std::vector<POINT>* pPoints, std::vector<BYTE>* pTypes) {
  pPoints->clear();
  pTypes->clear();
  if (!BeginPath(hdc)) return false;
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  draw();
  SetBkMode(hdc, oldMode);
  if (!EndPath(hdc)) return false;
  FlattenPath(hdc);
  const int n = GetPath(hdc, nullptr, nullptr, 0);
  if (n <= 0) return false;
  pPoints->resize(static_cast<size_t>(n));
  pTypes->resize(static_cast<size_t>(n));
  return GetPath(hdc, pPoints->data(), pTypes->data(), n) == n;
}

// The character set of a face: the one reported for the first font (or, with
// bLastExactName, the last font whose name equals the face exactly) that
// enumerating the face on a memory DC finds; DEFAULT_CHARSET when none.
BYTE LookUpFaceCharSet(const CHAR* pszFace, bool bLastExactName);

// Appends one polygon record per closed figure of n points (a figure ends at
// a point whose type has PT_CLOSEFIGURE): the 32-bit kind 176, plus 0x100
// when the figure ends at the last point, the 32-bit point count and the
// points as two 32-bit values each. Points after the last closed figure are
// dropped. False when memory fails.
bool AppendFigureRecords(const POINT* pPoints, const BYTE* pTypes, size_t n, CChunkList* pChunks);
