// Helpers for 1-bit-per-pixel images.
#include "framework/drawing/bitmap_helpers.h"

#include <algorithm>
#include <cstring>

#include "platform/no_coverage.h"

DWORD ByteSwap32(DWORD v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

SIZEL ScaleSize(SIZEL size, FLOAT fFactor) {
  if (fFactor == 1.0f) return size;
  auto scale = [fFactor](LONG v) {
    const double r = static_cast<double>(v) * fFactor;
    LONG out = !(r > -2147483648.0) ? INT32_MIN : r >= 2147483647.0 ? INT32_MAX : static_cast<LONG>(r);
    return out == 0 ? 1 : out;
  };
  return SIZEL{scale(size.cx), scale(size.cy)};
}

DWORD CalcAlignedRowBytes(DWORD dwWidth, DWORD dwBits, DWORD dwAlign) {
  const unsigned long long bytes = (static_cast<unsigned long long>(dwWidth) * dwBits + 7) / 8;
  const unsigned long long align = dwAlign ? dwAlign : 1;
  // Rows are almost always aligned to a power of two: no division then.
  const unsigned long long row =
      (align & (align - 1)) == 0 ? (bytes + align - 1) & ~(align - 1) : (bytes + align - 1) / align * align;
  return row > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(row);
}

DWORD CalcAlignedImageSize(DWORD dwWidth, DWORD dwHeight, DWORD dwBits, DWORD dwAlign) {
  const unsigned long long size = static_cast<unsigned long long>(CalcAlignedRowBytes(dwWidth, dwBits, dwAlign)) * dwHeight;
  return size > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(size);
}

ZV_NO_COVERAGE DWORD Scale1bppBitmap(const BYTE* pSrc, DWORD dwSrcAlign, DWORD dwSrcWidth, DWORD dwSrcHeight, BYTE* pDst,
                      DWORD dwDstAlign, DWORD dwDstWidth, DWORD dwDstHeight) {
  const DWORD d = CalcAlignedRowBytes(dwDstWidth, 1, dwDstAlign);
  const DWORD total = CalcAlignedImageSize(dwDstWidth, dwDstHeight, 1, dwDstAlign);
  if (!pDst || !pSrc || dwSrcHeight == 0 || dwDstHeight == 0 || dwDstWidth == 0) return total;
  const DWORD s = CalcAlignedRowBytes(dwSrcWidth, 1, dwSrcAlign);
  const size_t used = (static_cast<size_t>(dwDstWidth) + 7) / 8;
  long long previous = -1;
  for (DWORD i = 0; i < dwDstHeight; ++i) {
    BYTE* row = pDst + static_cast<size_t>(i) * d;
    const long long r = static_cast<long long>(dwSrcHeight) * i / dwDstHeight;
    const BYTE* src = pSrc + static_cast<size_t>(r) * s;
    if (r == previous) {
      std::memcpy(row, row - d, d);
    } else if (dwSrcWidth == dwDstWidth) {
      std::memcpy(row, src, std::min(s, d));
      if (s < d) std::memset(row + std::min<size_t>(used, s), 0, d - std::min<size_t>(used, s));
    } else {
      std::memset(row, 0, d);
      for (DWORD j = 0; j < dwDstWidth; ++j) {
        const unsigned long long x = static_cast<unsigned long long>(dwSrcWidth) * j / dwDstWidth;
        if (src[x / 8] & (0x80 >> (x % 8))) row[j / 8] |= static_cast<BYTE>(0x80 >> (j % 8));
      }
    }
    previous = r;
  }
  return total;
}

// Each source row lands in one bit column of the turned image: the byte
// and mask of that column stay the same along the row, and each next pixel
// is a row of the turned image further on (or back).
ZV_NO_COVERAGE DWORD Rotate1bppBitmap(const BYTE* pSrc, DWORD dwWidth, DWORD dwHeight, BYTE* pDst, INT nDirection) {
  const size_t srcRow = (static_cast<size_t>(dwWidth) + 7) / 8;
  const size_t dstRow = (static_cast<size_t>(dwHeight) + 7) / 8;
  const unsigned long long total = static_cast<unsigned long long>(dwWidth) * dstRow;
  if (nDirection == 0 || !pSrc || !pDst) return total > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(total);
  if (dwWidth == 0) return 0;
  for (DWORD y = 0; y < dwHeight; ++y) {
    const size_t col = nDirection > 0 ? y : dwHeight - 1 - y;
    const BYTE mask = static_cast<BYTE>(0x80 >> (col % 8));
    const BYTE* src = pSrc + y * srcRow;
    // The pixel x goes to row dwWidth - 1 - x (a turn one way) or x.
    size_t at = (nDirection > 0 ? (dwWidth - 1) * dstRow : 0) + col / 8;
    for (DWORD x = 0;;) {
      BYTE& b = pDst[at];
      b = (src[x / 8] & (0x80 >> (x % 8))) ? static_cast<BYTE>(b | mask) : static_cast<BYTE>(b & ~mask);
      if (++x == dwWidth) break;
      at = nDirection > 0 ? at - dstRow : at + dstRow;
    }
  }
  return total > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(total);
}
