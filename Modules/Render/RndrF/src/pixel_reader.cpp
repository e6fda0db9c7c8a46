// Pixel sources and line readers.
#include "rndrf/pixel_reader.h"

#include <cstring>
#include <new>

namespace {

// Width given to a reader with no bitmap behind it: the largest LONG, since a plain colour has no
// last pixel.
constexpr LONG kSolidWidth = 0x7FFFFFFF;

// The leftmost pixel is the top bit of its byte: x = 10 reads byte 1, bit 5.
DWORD Fetch1(const RowContext& c, LONG x) {
  return TableColor(c.pColors, (c.pRow[x >> 3] >> (7 - (x & 7))) & 1);
}
DWORD Fetch4(const RowContext& c, LONG x) {
  const BYTE b = c.pRow[x >> 1];
  return TableColor(c.pColors, (x & 1) ? (b & 0x0F) : (b >> 4));
}
DWORD Fetch8(const RowContext& c, LONG x) { return TableColor(c.pColors, c.pRow[x]); }
// Each 5-bit channel moves to the top of its byte and the low three bits stay 0, so white, 0x7FFF,
// becomes 0xF8F8F8 and not 0xFFFFFF.
DWORD Fetch555(const RowContext& c, LONG x) {
  const DWORD v = c.pRow[2 * x] | (static_cast<DWORD>(c.pRow[2 * x + 1]) << 8);
  return ((v & 0x1F) << 3) | ((v & 0x3E0) << 6) | ((v & 0x7C00) << 9);
}
DWORD Fetch24(const RowContext& c, LONG x) {
  const BYTE* q = c.pRow + 3 * static_cast<size_t>(x);
  return q[0] | (static_cast<DWORD>(q[1]) << 8) | (static_cast<DWORD>(q[2]) << 16);
}
DWORD Fetch32(const RowContext& c, LONG x) {
  const BYTE* q = c.pRow + 4 * static_cast<size_t>(x);
  return q[0] | (static_cast<DWORD>(q[1]) << 8) | (static_cast<DWORD>(q[2]) << 16);
}
// A negative shift means the field lies above its target byte and has to move right. Fields
// narrower than 8 bits leave zeros below them.
DWORD ApplyBitFields(const BitFieldConverter& f, DWORD v) {
  DWORD out = 0;
  for (int i = 0; i < 3; ++i) {
    const DWORD m = v & f.masks[i];
    const INT s = f.shifts[i];
    out |= s >= 0 ? (m << s) : (m >> -s);
  }
  return out;
}
DWORD Fetch16Fields(const RowContext& c, LONG x) {
  return ApplyBitFields(*c.pConverter, c.pRow[2 * x] | (static_cast<DWORD>(c.pRow[2 * x + 1]) << 8));
}
DWORD Fetch32Fields(const RowContext& c, LONG x) {
  DWORD v;
  std::memcpy(&v, c.pRow + 4 * static_cast<size_t>(x), 4);
  return ApplyBitFields(*c.pConverter, v);
}

// A zero mask gives 0, the same as mask 1. That does no harm in ApplyBitFields, where a zero mask
// leaves nothing to shift.
INT HighestBit(DWORD m) {
  INT h = 0;
  for (INT i = 31; i >= 0; --i) {
    if (m & (1u << i)) {
      h = i;
      break;
    }
  }
  return h;
}

}  // namespace

// Prepares a source that RowAddress and the readers then use. Header, colours and bits are kept as
// bare pointers, so they must outlive the source. True means the header was accepted; a palette
// depth without a colour table, or an unlisted depth, leaves fetch at its default.
bool InitFromBitmap(PixelSource* pSource, const BITMAPINFOHEADER* pHeader, const void* pColors, const void* pBits) {
  // The solid colour survives the reset. After a refusal pHeader is null, so the readers treat the
  // source as a plain one of this colour.
  const DWORD solid = pSource->solid;
  *pSource = PixelSource{};
  pSource->solid = solid;
  if (!pHeader || !pBits) return false;
  if (pHeader->biCompression != BI_RGB && pHeader->biCompression != BI_BITFIELDS) return false;
  // The most negative height has no positive LONG counterpart, and height 0 would make the modulo
  // in RowAddress divide by zero.
  if (pHeader->biWidth < 1 || pHeader->biHeight == 0 || pHeader->biHeight == LONG(0x80000000)) return false;
  pSource->pHeader = pHeader;
  pSource->pColors = static_cast<const BYTE*>(pColors);
  pSource->pBits = static_cast<const BYTE*>(pBits);
  const bool bFields = pHeader->biCompression == BI_BITFIELDS && pColors;
  if (bFields) {
    // Top bit of red, green and blue in the result, in mask order. With masks 0xF800, 0x7E0 and
    // 0x1F the shifts are 23 - 15 = 8, 15 - 10 = 5 and 7 - 4 = 3.
    static constexpr INT kTargets[3] = {23, 15, 7};
    std::memcpy(pSource->converter.masks, pColors, sizeof(pSource->converter.masks));
    for (int i = 0; i < 3; ++i) pSource->converter.shifts[i] = kTargets[i] - HighestBit(pSource->converter.masks[i]);
  }
  const bool bTable = pColors != nullptr;
  switch (pHeader->biBitCount) {
    case 1:
      if (bTable) pSource->fetch = Fetch1;
      break;
    case 4:
      if (bTable) pSource->fetch = Fetch4;
      break;
    case 8:
      if (bTable) pSource->fetch = Fetch8;
      break;
    case 16:
      pSource->fetch = bFields ? Fetch16Fields : Fetch555;
      break;
    case 24:
      pSource->fetch = Fetch24;
      break;
    case 32:
      pSource->fetch = bFields ? Fetch32Fields : Fetch32;
      break;
    default:
      break;
  }
  return true;
}

bool InitSolid(PixelSource* pSource, DWORD dwColor) {
  *pSource = PixelSource{};
  pSource->solid = dwColor;
  return true;
}

// Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, rounded up to 256, or
// 32 bytes. A negative width counts as 0.
ULONGLONG DibRowBytes(LONG lWidth, WORD wBitCount) {
  const ULONGLONG bits = static_cast<ULONGLONG>(lWidth < 0 ? 0 : lWidth) * wBitCount;
  return ((bits + 31) & ~ULONGLONG(31)) / 8;
}

namespace {

// Needs 0 <= lRow < height. A positive biHeight means the bottom row is stored first, so row 0 of
// 100 is stored row 99.
const BYTE* RowOf(const BITMAPINFOHEADER* pHeader, const BYTE* pBits, LONG lRow) {
  const ULONGLONG stride = DibRowBytes(pHeader->biWidth, pHeader->biBitCount);
  const LONGLONG height = pHeader->biHeight < 0 ? -static_cast<LONGLONG>(pHeader->biHeight) : pHeader->biHeight;
  const ULONGLONG stored = pHeader->biHeight > 0 ? static_cast<ULONGLONG>(height - 1 - lRow) : lRow;
  return pBits + stride * stored;
}

}  // namespace

// Rows wrap, which makes the bitmap repeat downwards: with height 8, row -1 is row 7 and row 8 is
// row 0.
const BYTE* RowAddress(const PixelSource* pSource, LONG lRow) {
  if (!pSource->pHeader) return nullptr;
  const LONGLONG height =
      pSource->pHeader->biHeight < 0 ? -static_cast<LONGLONG>(pSource->pHeader->biHeight) : pSource->pHeader->biHeight;
  const LONGLONG r = lRow % height;
  return RowOf(pSource->pHeader, pSource->pBits, static_cast<LONG>(r < 0 ? r + height : r));
}

// Without bWrap a row outside the bitmap gives null rather than a neighbouring row, and the caller
// has to test for it.
BYTE* DestRowAddress(const BITMAPINFOHEADER* pHeader, void* pBits, LONG lRow, bool bWrap) {
  if (!pHeader || !pBits || pHeader->biHeight == 0 || pHeader->biHeight == LONG(0x80000000)) return nullptr;
  const LONGLONG height = pHeader->biHeight < 0 ? -static_cast<LONGLONG>(pHeader->biHeight) : pHeader->biHeight;
  LONGLONG r = lRow;
  if (bWrap) {
    r %= height;
    if (r < 0) r += height;
  } else if (r < 0 || r >= height) {
    return nullptr;
  }
  return const_cast<BYTE*>(RowOf(pHeader, static_cast<const BYTE*>(pBits), static_cast<LONG>(r)));
}

bool CDIBReaderReadLineCtx::Attach(const PixelSource* pSource, LONG lRow) {
  m_pSource = pSource;
  m_lRow = lRow;
  m_ctx = RowContext{};
  if (pSource && pSource->pHeader) {
    m_lWidth = pSource->pHeader->biWidth;
    m_ctx.pRow = RowAddress(pSource, lRow);
    m_ctx.pHeader = pSource->pHeader;
    m_ctx.pColors = pSource->pColors;
    // Points into the source itself, so the PixelSource must neither move nor go away while the
    // reader is in use.
    m_ctx.pConverter = &pSource->converter;
    m_ctx.pSource = pSource;
  } else {
    m_lWidth = kSolidWidth;
  }
  return true;
}

bool CDIBReaderReadLineCtxEnlarge::Attach(const PixelSource* pSource, LONG lRow) {
  // Must come first: it sets the width and row context that the cache below is sized and filled
  // from.
  CDIBReaderReadLineCtx::Attach(pSource, lRow);
  if (!pSource || !pSource->pHeader) {
    // Replaces the huge width set by the base, as a single cached cell is enough for one colour.
    m_lWidth = 1;
    m_cache.reset(new (std::nothrow) DWORD[1]);
    if (!m_cache) return false;
    m_cache[0] = pSource ? pSource->solid : 0;
    return true;
  }
  m_cache.reset(new (std::nothrow) DWORD[static_cast<size_t>(m_lWidth)]);
  if (!m_cache) return false;
  for (LONG i = 0; i < m_lWidth; ++i) m_cache[i] = Fetch(i);
  return true;
}

// Scales other than 1 and 2 get the four-times reader. Null means no memory or a failed Attach.
std::unique_ptr<CDIBReaderReadLineCtx> NewPatternReader(WORD wPatternScale, const PixelSource* pSource, LONG lRow) {
  std::unique_ptr<CDIBReaderReadLineCtx> reader;
  if (wPatternScale == 1)
    reader.reset(new (std::nothrow) CDIBReaderReadLineCtxStd);
  else if (wPatternScale == 2)
    reader.reset(new (std::nothrow) CDIBReaderReadLineCtxEnlarge2);
  else
    reader.reset(new (std::nothrow) CDIBReaderReadLineCtxEnlarge4);
  if (reader && !reader->Attach(pSource, lRow)) reader.reset();
  return reader;
}

std::unique_ptr<CDIBReaderReadLineCtx> NewLineReader(bool bCached, const PixelSource* pSource, LONG lRow) {
  std::unique_ptr<CDIBReaderReadLineCtx> reader;
  if (bCached)
    reader.reset(new (std::nothrow) CDIBReaderReadLineCtxEnlarge);
  else
    reader.reset(new (std::nothrow) CDIBReaderReadLineCtxStd);
  if (reader && !reader->Attach(pSource, lRow)) reader.reset();
  return reader;
}
