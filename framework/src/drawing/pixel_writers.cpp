// Pixel writers of the scaled-bitmap copies.
#include "framework/drawing/pixel_writers.h"

#include <cstring>

namespace {

// Copies a single pixel from a stored bitmap row to a bit position in an output row, with one
// writer per colour depth and GetPixelWriter to choose it. Each writer returns the number of bits
// it wrote, which is the step to the next pixel's dwBitPos. The caller keeps the column, row and
// bit position inside both buffers.
const BYTE* RowOf(const BYTE* pSrcBits, INT nStoredRow, DWORD dwStride) {
  return pSrcBits + static_cast<ptrdiff_t>(nStoredRow) * static_cast<ptrdiff_t>(dwStride);
}

DWORD CopyBytes(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos,
                DWORD dwBytes) {
  const BYTE* p = RowOf(pSrcBits, nStoredRow, dwStride) + static_cast<ptrdiff_t>(nSrcX) * dwBytes;
  // The division drops the low three bits, so from 8 bits per pixel up dwBitPos must be a multiple
  // of 8.
  std::memcpy(pOutRow + dwBitPos / 8, p, dwBytes);
  return dwBytes * 8;
}

}  // namespace

DWORD WritePixel1(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos) {
  const BYTE b = RowOf(pSrcBits, nStoredRow, dwStride)[nSrcX / 8];
  // The leftmost pixel is the top bit: column 10 is read from byte 1 with mask 0x20.
  const bool set = (b & (0x80 >> (nSrcX % 8))) != 0;
  const BYTE mask = static_cast<BYTE>(0x80 >> (dwBitPos % 8));
  BYTE& out = pOutRow[dwBitPos / 8];
  // The bit is set or cleared explicitly and its seven neighbours are kept, so the output row
  // needs no clearing first.
  out = set ? static_cast<BYTE>(out | mask) : static_cast<BYTE>(out & ~mask);
  return 1;
}

DWORD WritePixel4(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos) {
  const BYTE b = RowOf(pSrcBits, nStoredRow, dwStride)[nSrcX / 2];
  const BYTE nibble = (nSrcX % 2) ? static_cast<BYTE>(b & 0x0F) : static_cast<BYTE>(b >> 4);
  BYTE& out = pOutRow[dwBitPos / 8];
  // An even pixel goes to the high half of the byte and an odd one to the low half; the other half
  // is kept.
  if (dwBitPos % 8 == 4)
    out = static_cast<BYTE>((out & 0xF0) | nibble);
  else
    out = static_cast<BYTE>((out & 0x0F) | (nibble << 4));
  return 4;
}

DWORD WritePixel8(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos) {
  return CopyBytes(pSrcBits, nSrcX, nStoredRow, dwStride, pOutRow, dwBitPos, 1);
}

DWORD WritePixel16(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos) {
  return CopyBytes(pSrcBits, nSrcX, nStoredRow, dwStride, pOutRow, dwBitPos, 2);
}

DWORD WritePixel24(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos) {
  return CopyBytes(pSrcBits, nSrcX, nStoredRow, dwStride, pOutRow, dwBitPos, 3);
}

DWORD WritePixel32(const BYTE* pSrcBits, INT nSrcX, INT nStoredRow, DWORD dwStride, BYTE* pOutRow, DWORD dwBitPos) {
  return CopyBytes(pSrcBits, nSrcX, nStoredRow, dwStride, pOutRow, dwBitPos, 4);
}

PixelWriter GetPixelWriter(DWORD dwBitCount) {
  switch (dwBitCount) {
    case 1: return WritePixel1;
    case 4: return WritePixel4;
    case 8: return WritePixel8;
    case 16: return WritePixel16;
    case 24: return WritePixel24;
    case 32: return WritePixel32;
    // An unsupported depth gives null, which the caller must test before the call.
    default: return nullptr;
  }
}
