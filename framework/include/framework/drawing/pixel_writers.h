// Pixel writers of the scaled-bitmap copies: each copies one pixel's bits
// unchanged from a stored source row to a bit position of an output row.
// 1-bit pixels set or clear one bit (most significant bit first), 4-bit
// pixels replace one nibble (high nibble first), deeper pixels write 1 to 4
// whole bytes at bit position / 8. Every writer returns the bits it wrote.
#pragma once

#include <cstddef>

#include "platform/types.h"

// (source bits, source x, stored row, row stride, output row, output bit
// position) -> bits written.
using PixelWriter = DWORD (*)(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow,
                              DWORD dwBitPos);

// The writer for 1, 4, 8, 16, 24 or 32 bits per pixel; null for any other.
PixelWriter GetPixelWriter(DWORD dwBitCount);

DWORD WritePixel1(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos);
DWORD WritePixel4(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos);
DWORD WritePixel8(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos);
DWORD WritePixel16(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos);
DWORD WritePixel24(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos);
DWORD WritePixel32(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos);
