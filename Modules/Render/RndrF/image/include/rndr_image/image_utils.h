// Stateless image services of the renderer: clip test, pixel copies, colour
// layouts, raster-row compressors, pixel extraction, quarter turns and the
// raster-operation table. Images follow the device-independent bitmap
// conventions: rows padded to 4 bytes, stored bottom-up, 1-bit pixels most
// significant bit first, 4-bit pixels high nibble first.
#pragma once

#include <cstddef>

#include "framework/drawing_objects_api.h"
#include "platform/types.h"

namespace rndr {

// Bytes of one stored row of nWidth pixels at nBitCount bits, padded to 4
// bytes (64-bit so that no product overflows).
inline long long RowStride(long long nWidth, long long nBitCount) { return (nWidth * nBitCount + 31) / 32 * 4; }

// The single clip rectangle the image (x, y, width, height) leaves, or null
// when it lies inside it or the clip is not a single rectangle.
RECT* ShouldClipImage(INT x, INT y, INT nWidth, INT nHeight, CApiObjRegion* pClip);

// Copies width x height pixels at (x, y), top-down coordinates of the
// bitmap, into rows padded to the stride of width pixels. A negative x
// direction mirrors each row; a negative y direction writes the rows top-down
// (else bottom-up as stored). False for an unsupported depth, a missing
// bitmap, or a rectangle that leaves the bitmap.
bool CopyImageRect(INT x, INT y, INT nWidth, INT nHeight, INT nDirX, INT nDirY, CApiObjBitmap* pBitmap, BYTE* pOut);

// 1 (5-5-5), 2 (5-6-5) or 0 (not supported).
INT GetRgb16Layout(DWORD dwCompression, const DWORD* pMasks);
// 3 (blue, green, red), 4 (red, green, blue) or 0 (not supported).
INT GetRgb32Layout(DWORD dwCompression, const DWORD* pMasks);

// Raster-row compressors: the bytes written (0 for a length below 1).
INT CompressRunLength(const BYTE* pIn, INT nLength, BYTE* pOut);
INT CompressPackBits(const BYTE* pIn, INT nLength, BYTE* pOut);
// The row first, the seed row second; 0 when they are equal.
INT CompressDeltaRow(const BYTE* pRow, const BYTE* pSeed, INT nLength, BYTE* pOut);
// The most each compressor writes for nLength input bytes.
inline long long RunLengthWorstCase(long long n) { return n < 1 ? 0 : 2 * n; }
inline long long PackBitsWorstCase(long long n) { return n < 1 ? 0 : (4 * n + 2) / 3; }
inline long long DeltaRowWorstCase(long long n) { return n < 1 ? 0 : 9 * n / 8 + 1; }

// Moves pixels first to last of a packed 1- or 4-bit row so that pixel first
// starts at bit 0 of pOut[0]; writes no byte at or past nCapacity. Returns 0.
INT ExtractPixels(BYTE bBitCount, INT nFirst, INT nLast, const BYTE* pRow, BYTE* pOut, INT nCapacity);

// A quarter turn of W x H pixels into W rows of H pixels; orientation 2
// turns a bottom-up picture counter-clockwise, any other clockwise. Width
// and height are exchanged on return. 0 for a null or negative argument.
INT RotateImage90(const BYTE* pIn, INT* pWidth, INT* pHeight, INT nBitCount, BYTE* pOut, INT nOrientation);

// The process-wide table of two-operand byte functions: entry
// (f << 16 | s << 8 | d) holds the byte whose bit n is bit (2 s_n + d_n) of
// the 4-bit function f. Built once, on first use, by whichever thread comes
// first.
const BYTE* RopByteTable();

// Raster-operation evaluation for one blit, a byte (eight 1-bit pixels) at a
// time. The code is a ROP4: low byte the foreground ROP3 (mask bit 1), high
// byte the background ROP3 (mask bit 0).
class RopTable {
 public:
  RopTable() = default;
  void SetRop(WORD wCode);
  WORD Code() const { return m_wCode; }
  BYTE ApplyRop3(BYTE d, BYTE s, BYTE p) const {
    const BYTE hi = m_pTable[m_dwFgHigh + (s << 8) + d];
    const BYTE lo = m_pTable[m_dwFgLow + (s << 8) + d];
    return static_cast<BYTE>((p & hi) | (~p & lo));
  }
  BYTE ApplyRop4(BYTE d, BYTE s, BYTE p, BYTE m) const {
    const BYTE fg = ApplyRop3(d, s, p);
    const BYTE hi = m_pTable[m_dwBgHigh + (s << 8) + d];
    const BYTE lo = m_pTable[m_dwBgLow + (s << 8) + d];
    const BYTE bg = static_cast<BYTE>((p & hi) | (~p & lo));
    return static_cast<BYTE>((m & fg) | (~m & bg));
  }

 private:
  WORD m_wCode = 0;
  DWORD m_dwFgHigh = 0;
  DWORD m_dwFgLow = 0;
  DWORD m_dwBgHigh = 0;
  DWORD m_dwBgLow = 0;
  const BYTE* m_pTable = RopByteTable();
};

}  // namespace rndr
