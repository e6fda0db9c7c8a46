#include "pdl/pcl5c/pcl5c_pixels.h"

#include <algorithm>
#include <cstring>

namespace pcl5c {

namespace {

const BYTE* RowAt(const BYTE* pBase, INT nRow, INT nStride) {
  return pBase + static_cast<ptrdiff_t>(nRow) * nStride;
}

void Copy1(const BYTE* s, INT c, BYTE* d, INT j) {
  const BYTE mask = static_cast<BYTE>(0x80 >> (j % 8));
  if (s[c / 8] & (0x80 >> (c % 8))) d[j / 8] |= mask;
  else d[j / 8] &= static_cast<BYTE>(~mask);
}
void Copy4(const BYTE* s, INT c, BYTE* d, INT j) {
  const BYTE v = (c % 2) ? (s[c / 2] & 0x0F) : (s[c / 2] >> 4);
  BYTE& b = d[j / 2];
  b = (j % 2) ? static_cast<BYTE>((b & 0xF0) | v) : static_cast<BYTE>((b & 0x0F) | (v << 4));
}
template <size_t N>
void CopyN(const BYTE* s, INT c, BYTE* d, INT j) {
  std::memcpy(d + static_cast<size_t>(j) * N, s + static_cast<size_t>(c) * N, N);
}

BYTE Scale5(DWORD v) { return static_cast<BYTE>(v * 255 / 31); }
BYTE Scale6(DWORD v) { return static_cast<BYTE>(v * 255 / 63); }

bool Grey(DWORD entry) {
  const BYTE r = (entry >> 16) & 0xFF, g = (entry >> 8) & 0xFF, b = entry & 0xFF;
  return r == g && g == b;
}

}  // namespace

CopyPixelFn RowScalerFor(INT nDepth) {
  switch (nDepth) {
    case 1: return Copy1;
    case 4: return Copy4;
    case 8: return CopyN<1>;
    case 16: return CopyN<2>;
    case 24: return CopyN<3>;
    case 32: return CopyN<4>;
    default: return nullptr;
  }
}

INT ScaleBitmapImage(const BYTE* pSrc, BYTE* pDst, INT sx, INT sy, INT sw, INT sh, INT dw, INT dh, INT nSrcStride,
                     INT nDstStride, INT nDepth, INT nRows) {
  const CopyPixelFn copy = RowScalerFor(nDepth);
  // Nothing to scale from or to: every step below divides by these.
  if (!copy || !pSrc || !pDst || sw <= 0 || sh <= 0 || dw == 0 || dh == 0) return 0;
  if (sx < 0 || sy < 0 || sh > nRows || sy > nRows - sh) return 0;
  double colStart = sx, colStep;
  if (dw >= 0) {
    colStep = static_cast<double>(sw) / dw;
  } else {
    dw = -dw;
    colStart = static_cast<double>(sx) + sw - 1;
    colStep = -(static_cast<double>(sw) / dw);
  }
  const INT colMax = sx + sw - 1;
  double rowPos;
  double rowStep;
  const bool bFlip = dh < 0;
  if (!bFlip) {
    rowPos = static_cast<double>(nRows) - sy - sh;
    rowStep = static_cast<double>(sh) / dh;
  } else {
    dh = -dh;
    rowPos = static_cast<double>(nRows) - 1;
    rowStep = -(static_cast<double>(sh) / dh);
  }
  INT prev = -1;
  for (INT i = 0; i < dh; ++i, rowPos += rowStep) {
    INT r = static_cast<INT>(rowPos);
    if (!bFlip) r = std::min(r, nRows - 1 - sy);
    else r = std::max(r, nRows - sh);
    BYTE* pOut = pDst + static_cast<ptrdiff_t>(i) * nDstStride;
    if (i > 0 && r == prev) {
      std::memcpy(pOut, pOut - nDstStride, static_cast<size_t>(nDstStride));
      continue;
    }
    prev = r;
    const BYTE* pIn = RowAt(pSrc, r, nSrcStride);
    double col = colStart;
    for (INT j = 0; j < dw; ++j, col += colStep) copy(pIn, std::min(static_cast<INT>(col), colMax), pOut, j);
  }
  return 0;
}

DWORD ReadPixelIndex1(const BYTE* pBase, INT x, INT nRow, INT nStride) {
  return (RowAt(pBase, nRow, nStride)[x / 8] >> (7 - x % 8)) & 1u;
}
DWORD ReadPixelIndex4(const BYTE* pBase, INT x, INT nRow, INT nStride) {
  const BYTE b = RowAt(pBase, nRow, nStride)[x / 2];
  return (x % 2) ? (b & 0x0Fu) : (b >> 4);
}
DWORD ReadPixelIndex8(const BYTE* pBase, INT x, INT nRow, INT nStride) { return RowAt(pBase, nRow, nStride)[x]; }

#define ZV_PCL5C_ROW_CONVERTER(name, body)                                                                  \
  INT name(const BYTE* pBase, INT nFirst, INT nLast, INT nRow, INT nStride, const DWORD* pPalette, BYTE* pOut) { \
    (void)pPalette;                                                                                         \
    const BYTE* row = RowAt(pBase, nRow, nStride);                                                          \
    INT n = 0;                                                                                              \
    for (INT x = nFirst; x <= nLast; ++x, n += 3) {                                                         \
      BYTE* o = pOut + n;                                                                                   \
      body                                                                                                  \
    }                                                                                                       \
    return n;                                                                                               \
  }

ZV_PCL5C_ROW_CONVERTER(ConvertRow555ToRgb, {
  const DWORD v = static_cast<DWORD>(row[x * 2]) | (static_cast<DWORD>(row[x * 2 + 1]) << 8);
  o[0] = Scale5((v >> 10) & 31);
  o[1] = Scale5((v >> 5) & 31);
  o[2] = Scale5(v & 31);
})
ZV_PCL5C_ROW_CONVERTER(ConvertRow565ToRgb, {
  const DWORD v = static_cast<DWORD>(row[x * 2]) | (static_cast<DWORD>(row[x * 2 + 1]) << 8);
  o[0] = Scale5(v >> 11);
  o[1] = Scale6((v >> 5) & 63);
  o[2] = Scale5(v & 31);
})
ZV_PCL5C_ROW_CONVERTER(ConvertRowBgr24ToRgb, {
  o[0] = row[x * 3 + 2];
  o[1] = row[x * 3 + 1];
  o[2] = row[x * 3];
})
ZV_PCL5C_ROW_CONVERTER(ConvertRowRgbx32ToRgb, {
  o[0] = row[x * 4];
  o[1] = row[x * 4 + 1];
  o[2] = row[x * 4 + 2];
})
ZV_PCL5C_ROW_CONVERTER(ConvertRowBgrx32ToRgb, {
  o[0] = row[x * 4 + 2];
  o[1] = row[x * 4 + 1];
  o[2] = row[x * 4];
})
ZV_PCL5C_ROW_CONVERTER(ConvertRowIndex4ToRgb, {
  const DWORD e = pPalette[(x % 2) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4)];
  o[0] = static_cast<BYTE>(e >> 16);
  o[1] = static_cast<BYTE>(e >> 8);
  o[2] = static_cast<BYTE>(e);
})

#undef ZV_PCL5C_ROW_CONVERTER

bool IsRgbRowColored(const BYTE* pRow, INT nFirst, INT nLast) {
  for (INT i = 0; i <= nLast - nFirst; ++i) {
    const BYTE* p = pRow + static_cast<size_t>(i) * 3;
    if (p[0] != p[1] || p[1] != p[2]) return true;
  }
  return false;
}

bool IsIndexedRowColored(const BYTE* pRow, INT nLast, INT nDepth, const DWORD* pPalette) {
  if (nDepth != 1 && nDepth != 4 && nDepth != 8) return false;
  for (INT i = 0; i <= nLast; ++i) {
    DWORD index;
    if (nDepth == 1) index = (pRow[i / 8] >> (7 - i % 8)) & 1u;
    else if (nDepth == 4) index = (i % 2) ? (pRow[i / 2] & 0x0Fu) : (pRow[i / 2] >> 4);
    else index = pRow[i];
    if (!Grey(pPalette[index])) return true;
  }
  return false;
}

}  // namespace pcl5c
