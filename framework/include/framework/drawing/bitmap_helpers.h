// Helpers for 1-bit-per-pixel glyph images and big-endian font fields.
// Bits run most significant first.
#pragma once

#include <cstddef>

#include "platform/types.h"

DWORD ByteSwap32(DWORD v);
// Width and height times the factor, truncated; a 0 becomes 1. A factor of
// exactly 1 leaves the size as it is.
SIZEL ScaleSize(SIZEL size, FLOAT fFactor);
// (width x bits + 7) / 8 bytes, rounded up to a multiple of the alignment
// (an alignment of 0 counts as 1).
DWORD CalcAlignedRowBytes(DWORD dwWidth, DWORD dwBits, DWORD dwAlign);
DWORD CalcAlignedImageSize(DWORD dwWidth, DWORD dwHeight, DWORD dwBits, DWORD dwAlign);
// Nearest-row, nearest-bit scaling; returns destination row bytes times the
// destination height (nothing written without a destination).
DWORD Scale1bppBitmap(const BYTE* pSrc, DWORD dwSrcAlign, DWORD dwSrcWidth, DWORD dwSrcHeight, BYTE* pDst,
                      DWORD dwDstAlign, DWORD dwDstWidth, DWORD dwDstHeight);
// A quarter turn: positive direction moves (x, y) to row W - 1 - x, column
// y; negative to row x, column H - 1 - y; 0 writes nothing. Returns
// W x ((H + 7) / 8), the destination's size.
DWORD Rotate1bppBitmap(const BYTE* pSrc, DWORD dwWidth, DWORD dwHeight, BYTE* pDst, INT nDirection);
