// Pixel sources and line readers: any device-independent bitmap the drawing
// objects hand out (1, 4, 8, 16, 24 or 32 bits per pixel, colour table or
// bit fields) or one solid colour, read a row at a time as 24-bit colour
// values (blue in bits 0-7, green 8-15, red 16-23). Rows and columns wrap,
// so brush patterns tile; pattern readers can enlarge by 2 or 4.
#pragma once

#include <memory>

#include "platform/types.h"
#include "platform/wingdi.h"

// Bit-field compression: each channel's mask and how far its masked value
// moves (positive: left) so that its highest bit lands on bit 23, 15 or 7.
struct BitFieldConverter {
  DWORD masks[3];  // red, green, blue
  INT shifts[3];
};

struct PixelSource;

// What a fetch function gets for one row.
struct RowContext {
  const BYTE* pRow;
  const BITMAPINFOHEADER* pHeader;
  const BYTE* pColors;  // colour table (RGB quads) or the three masks
  const BitFieldConverter* pConverter;
  const PixelSource* pSource;
};

using PixelFetch = DWORD (*)(const RowContext& ctx, LONG x);

struct PixelSource {
  const BITMAPINFOHEADER* pHeader = nullptr;  // null for a solid source
  const BYTE* pColors = nullptr;
  const BYTE* pBits = nullptr;
  BitFieldConverter converter{};
  PixelFetch fetch = nullptr;  // null: reads as the solid colour
  DWORD solid = 0;
};

// Prepares a source for one bitmap. False (and the source cleared) without
// header or bits, for a compression other than 0 and 3 (bit fields), and
// for a bitmap without pixels (width below 1 or height 0). An unsupported
// bit count reads as the solid colour.
bool InitFromBitmap(PixelSource* pSource, const BITMAPINFOHEADER* pHeader, const void* pColors, const void* pBits);
// A source that reads as one colour everywhere.
bool InitSolid(PixelSource* pSource, DWORD dwColor);

// Bytes of a row of the bitmap (rows padded to 4 bytes), in 64 bits.
ULONGLONG DibRowBytes(LONG lWidth, WORD wBitCount);
// The first byte of row (row mod |height|), bottom-up or top-down as the
// header says.
const BYTE* RowAddress(const PixelSource* pSource, LONG lRow);
// The first byte of row of a destination bitmap; with bWrap the row is taken
// modulo |height| first. Null for a row outside the bitmap (without wrap).
BYTE* DestRowAddress(const BITMAPINFOHEADER* pHeader, void* pBits, LONG lRow, bool bWrap);

// Entry index of a colour table of RGB quads as a colour value.
inline DWORD TableColor(const BYTE* pColors, unsigned index) {
  const BYTE* q = pColors + 4 * index;
  return q[0] | (static_cast<DWORD>(q[1]) << 8) | (static_cast<DWORD>(q[2]) << 16);
}

// A COLORREF (red in the low byte) as a colour value (red in bits 16-23).
inline DWORD ColorOfColorRef(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// The grey value of a colour value: (2 x blue + 9 x green + 5 x red) >> 4.
inline BYTE GreyOf(DWORD c) {
  return static_cast<BYTE>((2 * (c & 0xFF) + 9 * ((c >> 8) & 0xFF) + 5 * ((c >> 16) & 0xFF)) >> 4);
}

// a mod n in 0 .. n - 1 and a div k toward minus infinity, for negative a.
inline LONG WrapMod(LONGLONG a, LONG n) {
  const LONGLONG r = a % n;
  return static_cast<LONG>(r < 0 ? r + n : r);
}
inline LONGLONG FloorDiv(LONGLONG a, LONG k) {
  const LONGLONG q = a / k;
  return (a % k != 0 && ((a < 0) != (k < 0))) ? q - 1 : q;
}

// Reads one row of a source.
class CDIBReaderReadLineCtx {
 public:
  CDIBReaderReadLineCtx() = default;
  CDIBReaderReadLineCtx(const CDIBReaderReadLineCtx&) = delete;
  CDIBReaderReadLineCtx& operator=(const CDIBReaderReadLineCtx&) = delete;
  virtual ~CDIBReaderReadLineCtx() = default;
  // The colour of pixel x (wrapped into the row).
  virtual DWORD ReadPixel(LONG x) = 0;

  // Attaches the reader to a row of the source; false when a row cache
  // cannot be had (the reader must not be used then).
  virtual bool Attach(const PixelSource* pSource, LONG lRow);
  LONG Row() const { return m_lRow; }
  LONG Width() const { return m_lWidth; }

 protected:
  DWORD Fetch(LONG x) const {
    return m_pSource && m_pSource->fetch ? m_pSource->fetch(m_ctx, x) : (m_pSource ? m_pSource->solid : 0);
  }

  LONG m_lRow = 0;
  LONG m_lWidth = 0;
  const PixelSource* m_pSource = nullptr;
  RowContext m_ctx{};
};

// Fetches pixel x mod width on demand.
class CDIBReaderReadLineCtxStd : public CDIBReaderReadLineCtx {
 public:
  DWORD ReadPixel(LONG x) override { return Fetch(WrapMod(x, m_lWidth)); }
};

// Fetches the whole row once into a cache.
class CDIBReaderReadLineCtxEnlarge : public CDIBReaderReadLineCtx {
 public:
  bool Attach(const PixelSource* pSource, LONG lRow) override;
  DWORD ReadPixel(LONG x) override { return m_cache[WrapMod(x, m_lWidth)]; }

 protected:
  std::unique_ptr<DWORD[]> m_cache;
};

// Each source pixel covers two positions.
class CDIBReaderReadLineCtxEnlarge2 : public CDIBReaderReadLineCtxEnlarge {
 public:
  DWORD ReadPixel(LONG x) override { return m_cache[WrapMod(FloorDiv(x, 2), m_lWidth)]; }
};

// Each source pixel covers four positions.
class CDIBReaderReadLineCtxEnlarge4 : public CDIBReaderReadLineCtxEnlarge {
 public:
  DWORD ReadPixel(LONG x) override { return m_cache[WrapMod(FloorDiv(x, 4), m_lWidth)]; }
};

// A reader for a brush pattern row by the pattern scale: 1 plain, 2 doubled,
// any other value four times. Null when it cannot be had.
std::unique_ptr<CDIBReaderReadLineCtx> NewPatternReader(WORD wPatternScale, const PixelSource* pSource, LONG lRow);
// A plain or cached reader of a source row; null when it cannot be had.
std::unique_ptr<CDIBReaderReadLineCtx> NewLineReader(bool bCached, const PixelSource* pSource, LONG lRow);

inline BYTE ReadGrey(CDIBReaderReadLineCtx* pReader, LONG x) { return GreyOf(pReader->ReadPixel(x)); }
