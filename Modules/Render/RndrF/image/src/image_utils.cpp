// Stateless image services of the renderer.
#include "rndr_image/image_utils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "framework/debug.h"
#include "framework/drawing/pixel_writers.h"
#include "platform/wingdi.h"
#include "rndr_image/fast_paths.h"

namespace rndr {

// Copies, rotates, realigns and compresses raster data in buffers the callers supply, and picks
// pixel layouts, clip rectangles and raster operations for them. The calls do not depend on one
// another; the one piece of shared state is a table of raster operations, filled on first request.
// The PackBits and delta-row encoders exist in a plain and an eight-bytes-at-a-time form, chosen
// on each call by FastPathsEnabled, and both forms must give the same bytes. Only ExtractPixels is
// told how large its output buffer is, so elsewhere the caller must provide room for the longest
// possible result.
RECT* ShouldClipImage(INT x, INT y, INT nWidth, INT nHeight, CApiObjRegion* pClip) {
  CTraceScope trace("CRndr_Util::ShouldClipImage");
  if (nWidth < 0 || nHeight < 0 || pClip == nullptr) return nullptr;
  RECT* pRect = nullptr;
  DWORD dwCount = 0;
  // A clip that carries path data leaves dwCount at 0, so the answer is null even if it also has
  // rectangles.
  if (!(pClip->IsPath() && pClip->GetPathRegionData() != nullptr)) {
    if (pClip->IsRectangle()) {
      pRect = pClip->GetRectangle();
      dwCount = pRect ? 1 : 0;
    } else if (RGNDATA* pData = pClip->GetRegionData(); pData && pData->rdh.iType == RDH_RECTANGLES) {
      dwCount = pData->rdh.nCount;
      // The rectangles follow the region header, whose own size is rdh.dwSize. The result points
      // into that data and is not a copy.
      pRect = dwCount ? reinterpret_cast<RECT*>(reinterpret_cast<BYTE*>(pData) + pData->rdh.dwSize) : nullptr;
    }
  }
  if (dwCount != 1 || pRect == nullptr) return nullptr;
  // Summed in 64 bits, since x + nWidth can exceed the range of INT.
  const long long right = static_cast<long long>(x) + nWidth - 1;
  const long long bottom = static_cast<long long>(y) + nHeight - 1;
  if (x < pRect->left || y < pRect->top || right > pRect->right || bottom > pRect->bottom) return pRect;
  return nullptr;
}

// Writes the rectangle as packed rows of RowStride(nWidth) bytes. A negative nDirX mirrors each
// row, and nDirY picks the order in which stored rows are read. Bit depths without a pixel writer
// are refused.
bool CopyImageRect(INT x, INT y, INT nWidth, INT nHeight, INT nDirX, INT nDirY, CApiObjBitmap* pBitmap, BYTE* pOut) {
  if (pBitmap == nullptr || pOut == nullptr) return false;
  const BITMAPINFOHEADER* pHeader = pBitmap->GetBitmapInfo();
  const BYTE* pBits = static_cast<const BYTE*>(pBitmap->GetBits());
  if (pHeader == nullptr || pBits == nullptr) return false;
  const DWORD dwBitCount = pHeader->biBitCount;
  const PixelWriter write = GetPixelWriter(dwBitCount);
  if (write == nullptr) return false;
  const long long bmWidth = pHeader->biWidth;
  // Widened before the sign change, because negating the smallest 32-bit value would overflow.
  const long long bmHeight = pHeader->biHeight < 0 ? -static_cast<long long>(pHeader->biHeight) : pHeader->biHeight;
  // The rectangle must lie inside the bitmap.
  if (x < 0 || y < 0 || nWidth < 0 || nHeight < 0 || x + static_cast<long long>(nWidth) > bmWidth ||
      y + static_cast<long long>(nHeight) > bmHeight)
    return false;
  const DWORD dwStride = pBitmap->GetStride();
  // A stride shorter than a full row would make neighbouring rows overlap and let the last one
  // read past the bits.
  if (dwStride < RowStride(bmWidth, dwBitCount)) return false;
  const long long outStride = RowStride(nWidth, dwBitCount);
  const INT xStart = nDirX < 0 ? x + nWidth - 1 : x;
  const INT xStep = nDirX < 0 ? -1 : 1;
  // y counts from the last stored row. With bmHeight 10, y 2 and nHeight 3, a negative nDirY reads
  // stored rows 7, 6, 5 and otherwise 5, 6, 7.
  const long long rowStart = nDirY < 0 ? bmHeight - 1 - y : bmHeight - y - nHeight;
  const INT rowStep = nDirY < 0 ? -1 : 1;
  for (INT j = 0; j < nHeight; ++j) {
    BYTE* pOutRow = pOut + j * outStride;
    const INT row = static_cast<INT>(rowStart + static_cast<long long>(j) * rowStep);
    // The position is in bits and restarts with each output row; the writer's return value moves
    // it on, so pixels smaller than a byte pack together.
    DWORD dwBitPos = 0;
    INT sx = xStart;
    for (INT i = 0; i < nWidth; ++i, sx += xStep) dwBitPos += write(pBits, sx, row, dwStride, pOutRow, dwBitPos);
  }
  return true;
}

// 1 stands for 5-5-5, 2 for 5-6-5 and 0 for a layout not handled. The three masks count only under
// BI_BITFIELDS, yet a null pMasks gives 0 for any compression.
INT GetRgb16Layout(DWORD dwCompression, const DWORD* pMasks) {
  if (pMasks == nullptr) return 0;
  if (dwCompression != BI_BITFIELDS) return 1;
  if (pMasks[0] == 0x7C00 && pMasks[1] == 0x03E0 && pMasks[2] == 0x001F) return 1;
  if (pMasks[0] == 0xF800 && pMasks[1] == 0x07E0 && pMasks[2] == 0x001F) return 2;
  return 0;
}

// 3 means red in bits 16 to 23, which is also the layout without BI_BITFIELDS; 4 means red and
// blue exchanged. The numbers continue those of GetRgb16Layout, so the two results never collide
// except at 0.
INT GetRgb32Layout(DWORD dwCompression, const DWORD* pMasks) {
  if (pMasks == nullptr) return 0;
  if (dwCompression != BI_BITFIELDS) return 3;
  if (pMasks[0] == 0xFF0000 && pMasks[1] == 0x00FF00 && pMasks[2] == 0x0000FF) return 3;
  if (pMasks[0] == 0x0000FF && pMasks[1] == 0x00FF00 && pMasks[2] == 0xFF0000) return 4;
  return 0;
}

// Emits pairs of (repeats after the first, value), so one pair covers up to 256 bytes: 257 times
// 0x41 gives FF 41 00 41. A row without equal neighbours doubles in size.
INT CompressRunLength(const BYTE* pIn, INT nLength, BYTE* pOut) {
  if (nLength < 1 || pIn == nullptr || pOut == nullptr) return 0;
  INT n = 0;
  BYTE current = pIn[0];
  INT repeat = 0;
  for (INT i = 1; i < nLength; ++i) {
    if (pIn[i] == current && repeat < 255) {
      ++repeat;
    } else {
      pOut[n++] = static_cast<BYTE>(repeat);
      pOut[n++] = current;
      current = pIn[i];
      repeat = 0;
    }
  }
  // The loop writes a run only when the next one begins, so the last run is still pending here.
  pOut[n++] = static_cast<BYTE>(repeat);
  pOut[n++] = current;
  return n;
}

namespace {

// memcpy allows any alignment, which the callers need because they load from arbitrary offsets.
inline uint64_t Load64(const BYTE* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Index of the lowest byte of v that is non-zero (v != 0), in memory order
// on a little-endian machine.
inline INT FirstSetByte(uint64_t v) { return static_cast<INT>(__builtin_ctzll(v) >> 3); }

// Bytes of a non-zero word that are zero become 0x80, the others 0 (exact,
// no carries from one byte into the next).
inline uint64_t ZeroBytes(uint64_t v) {
  constexpr uint64_t k7F = 0x7F7F7F7F7F7F7F7Full;
  // Adding 0x7F sets a byte's top bit if its low seven bits are not all zero, and v itself
  // supplies the case 0x80. The largest sum is 0x7F + 0x7F = 0xFE, so nothing carries. A byte of
  // 0x00 ends as 0x7F and inverts to 0x80.
  return ~(((v & k7F) + k7F) | v | k7F);
}

// The length of the run of bytes equal to p[0] from p, at most nMax.
inline INT RunLength(const BYTE* p, INT nMax) {
  // The multiplication copies p[0] into all eight bytes, so 0x41 becomes 0x4141414141414141.
  const uint64_t pattern = 0x0101010101010101ull * p[0];
  INT n = 0;
  while (n + 8 <= nMax) {
    const uint64_t diff = Load64(p + n) ^ pattern;
    if (diff) return n + FirstSetByte(diff);
    n += 8;
  }
  while (n < nMax && p[n] == p[0]) ++n;
  return n;
}

// The first i from `from` below `limit` with p[i] == p[i + 1] (i + 1 < nLength),
// or `limit` when there is none.
inline INT NextPair(const BYTE* p, INT from, INT limit, INT nLength) {
  INT i = from;
  // Words of eight neighbour comparisons, while p[i + 8] is inside.
  while (i + 8 <= limit && i + 9 <= nLength) {
    // Compares p[i..i+7] with p[i+1..i+8], which is why the loop also requires i + 9 <= nLength.
    // For 1, 2, 3, 3 the third byte is marked and the result is i + 2.
    const uint64_t eq = ZeroBytes(Load64(p + i) ^ Load64(p + i + 1));
    if (eq) return i + FirstSetByte(eq);
    i += 8;
  }
  while (i < limit && !(i + 1 < nLength && p[i] == p[i + 1])) ++i;
  return i;
}

// Runs of 2 to 127 become (257 - run, value), literal stretches of 1 to 128 become (count - 1,
// bytes). A run of 2 gives 0xFF and one of 127 gives 0x82; 128 equal bytes therefore end in a
// literal: 82 41 00 41.
INT CompressPackBitsPlain(const BYTE* pIn, INT nLength, BYTE* pOut) {
  INT n = 0;
  INT i = 0;
  while (i < nLength) {
    INT run = 1;
    while (i + run < nLength && run < 127 && pIn[i + run] == pIn[i]) ++run;
    if (run >= 2) {
      pOut[n++] = static_cast<BYTE>(257 - run);
      pOut[n++] = pIn[i];
      i += run;
      continue;
    }
    // Literals up to the next pair of equal bytes, at most 128.
    const INT start = i;
    while (i < nLength && i - start < 128 && !(i + 1 < nLength && pIn[i] == pIn[i + 1])) ++i;
    // At least 1: a run of 1 means the byte at start has no equal successor, so the loop above
    // takes it and the outer loop advances.
    const INT count = i - start;
    pOut[n++] = static_cast<BYTE>(count - 1);
    std::memcpy(pOut + n, pIn + start, static_cast<size_t>(count));
    n += count;
  }
  return n;
}

// The same code, runs and literal stretches found eight bytes at a time.
INT CompressPackBitsFast(const BYTE* pIn, INT nLength, BYTE* pOut) {
  INT n = 0;
  INT i = 0;
  while (i < nLength) {
    // The cap of 127 and the literal limit of 128 below must match the plain encoder, or the two
    // outputs differ.
    const INT run = RunLength(pIn + i, std::min(127, nLength - i));
    if (run >= 2) {
      pOut[n++] = static_cast<BYTE>(257 - run);
      pOut[n++] = pIn[i];
      i += run;
      continue;
    }
    const INT start = i;
    i = NextPair(pIn, i, std::min(nLength, start + 128), nLength);
    const INT count = i - start;
    pOut[n++] = static_cast<BYTE>(count - 1);
    std::memcpy(pOut + n, pIn + start, static_cast<size_t>(count));
    n += count;
  }
  return n;
}

// The end of one changed stretch: the first q from p, at most p + 8 and
// below nLength, where the row equals the seed.
inline INT ChangedUpTo(const BYTE* pRow, const BYTE* pSeed, INT p, INT nLength) {
  INT q = p;
  const INT limit = std::min(nLength, p + 8);
  while (q < limit && pRow[q] != pSeed[q]) ++q;
  return q;
}

// Each command byte holds the count of changed bytes minus 1 in its top three bits and the
// distance from the end of the previous stretch in the low five. One changed byte at offset 40
// gives 1F 09 value, as 31 + 9 = 40.
template <bool kFast>
INT DeltaRow(const BYTE* pRow, const BYTE* pSeed, INT nLength, BYTE* pOut) {
  INT n = 0;
  INT p = 0;
  INT last = 0;
  while (p < nLength) {
    if constexpr (kFast) {
      // Equal stretches skipped eight bytes at a time.
      while (p + 8 <= nLength && Load64(pRow + p) == Load64(pSeed + p)) p += 8;
      // The loop above stopped with a whole word left, so the two words differ and FirstSetByte
      // gets the non-zero value it needs.
      if (p + 8 <= nLength) p += FirstSetByte(Load64(pRow + p) ^ Load64(pSeed + p));
      else
        while (p < nLength && pRow[p] == pSeed[p]) ++p;
      if (p >= nLength) break;
    }
    const INT q = ChangedUpTo(pRow, pSeed, p, nLength);
    // Reached with an unchanged byte only in the plain form; the fast form has already moved p to
    // a changed one.
    if (q == p) {
      ++p;
      continue;
    }
    const INT offset = p - last;
    const BYTE count = static_cast<BYTE>((q - p - 1) << 5);
    if (offset < 31) {
      pOut[n++] = static_cast<BYTE>(count | offset);
    } else {
      pOut[n++] = static_cast<BYTE>(count | 31);
      INT rest = offset - 31;
      while (rest >= 255) {
        pOut[n++] = 255;
        rest -= 255;
      }
      // A byte below 255 ends the distance, so it is written even when 0: offset 286 gives 31,
      // 255, 0.
      pOut[n++] = static_cast<BYTE>(rest);
    }
    std::memcpy(pOut + n, pRow + p, static_cast<size_t>(q - p));
    n += q - p;
    last = q;
    p = q;
  }
  return n;
}

}  // namespace

INT CompressPackBits(const BYTE* pIn, INT nLength, BYTE* pOut) {
  if (nLength < 1 || pIn == nullptr || pOut == nullptr) return 0;
  return FastPathsEnabled() ? CompressPackBitsFast(pIn, nLength, pOut) : CompressPackBitsPlain(pIn, nLength, pOut);
}

// pSeed needs nLength bytes as well. A row equal to its seed encodes to nothing, so the result is
// 0 then too.
INT CompressDeltaRow(const BYTE* pRow, const BYTE* pSeed, INT nLength, BYTE* pOut) {
  if (nLength < 1 || pRow == nullptr || pSeed == nullptr || pOut == nullptr) return 0;
  return FastPathsEnabled() ? DeltaRow<true>(pRow, pSeed, nLength, pOut) : DeltaRow<false>(pRow, pSeed, nLength, pOut);
}

INT ExtractPixels(BYTE bBitCount, INT nFirst, INT nLast, const BYTE* pRow, BYTE* pOut, INT nCapacity) {
  if (pRow == nullptr || pOut == nullptr || nFirst < 0 || nLast < nFirst || nCapacity < 1) return 0;
  const long long firstBit = static_cast<long long>(nFirst) * bBitCount;
  // Non-zero only for depths below 8, when the first pixel starts inside a byte and the data must
  // shift left by o bits.
  const int o = static_cast<int>(firstBit % 8);
  const BYTE* src = pRow + firstBit / 8;
  if (o == 0) {
    const long long bytes = ((static_cast<long long>(nLast) - nFirst + 1) * bBitCount + 7) / 8;
    std::memcpy(pOut, src, static_cast<size_t>(std::min<long long>(bytes, nCapacity)));
    return 0;
  }
  long long n;
  if (bBitCount == 1)
    n = (static_cast<long long>(nLast) + 8) / 8 - nFirst / 8;
  else if (bBitCount == 4)
    n = (static_cast<long long>(nLast) * 4 + 11) / 8 - nFirst / 2;
  else
    return 0;
  // All but the last byte join two source bytes. For 1 bit per pixel and pixels 3 to 12, o is 3
  // and n is 2: the first output byte takes five bits of src[0] and three of src[1].
  const long long whole = std::min<long long>(n - 1, nCapacity);
  for (long long i = 0; i < whole; ++i)
    pOut[i] = static_cast<BYTE>(((src[i] << o) & (0xFF << o)) | ((src[i + 1] >> (8 - o)) & ((1 << o) - 1)));
  // The last byte is shifted alone, so that nothing past the last pixel's byte is read.
  if (nCapacity >= n) pOut[n - 1] = static_cast<BYTE>(src[n - 1] << o);
  return 0;
}

INT RotateImage90(const BYTE* pIn, INT* pWidth, INT* pHeight, INT nBitCount, BYTE* pOut, INT nOrientation) {
  if (pOut == nullptr || pIn == nullptr || pWidth == nullptr || pHeight == nullptr) return 0;
  const long long W = *pWidth;
  const long long H = *pHeight;
  if (W < 0 || H < 0) return 0;
  const long long S = RowStride(W, nBitCount);
  const long long D = RowStride(H, nBitCount);
  // Output row and column of source row r, column c.
  auto place = [&](long long r, long long c, long long& orow, long long& ocol) {
    // Orientation 2 turns the stored rows clockwise, any other value counter-clockwise. With W 3
    // and H 2, source (0, 0) goes to row 0, column 1 or to row 2, column 0.
    if (nOrientation == 2) {
      orow = c;
      ocol = H - 1 - r;
    } else {
      orow = W - 1 - c;
      ocol = r;
    }
  };
  switch (nBitCount) {
    case 1:
      for (long long r = 0; r < H; ++r)
        for (long long c = 0; c < W; ++c) {
          long long orow, ocol;
          place(r, c, orow, ocol);
          const bool set = (pIn[r * S + c / 8] & (0x80 >> (c % 8))) != 0;
          BYTE& out = pOut[orow * D + ocol / 8];
          const BYTE mask = static_cast<BYTE>(0x80 >> (ocol % 8));
          // Sets or clears each pixel's bit, so the buffer needs no clearing first; padding bits
          // keep their old content.
          out = set ? static_cast<BYTE>(out | mask) : static_cast<BYTE>(out & ~mask);
        }
      break;
    case 4:
      // Nibbles are merged with OR below, so the output must start at zero.
      std::memset(pOut, 0, static_cast<size_t>(D * W));
      for (long long r = 0; r < H; ++r)
        for (long long c = 0; c < W; ++c) {
          long long orow, ocol;
          place(r, c, orow, ocol);
          const BYTE b = pIn[r * S + c / 2];
          const BYTE nibble = (c % 2) ? static_cast<BYTE>(b & 0x0F) : static_cast<BYTE>(b >> 4);
          pOut[orow * D + ocol / 2] |= static_cast<BYTE>((ocol % 2) ? nibble : nibble << 4);
        }
      break;
    case 8:
    case 16:
    case 24:
    case 32: {
      const long long bytes = nBitCount / 8;
      for (long long r = 0; r < H; ++r)
        for (long long c = 0; c < W; ++c) {
          long long orow, ocol;
          place(r, c, orow, ocol);
          std::memcpy(pOut + orow * D + ocol * bytes, pIn + r * S + c * bytes, static_cast<size_t>(bytes));
        }
      break;
    }
    default:
      break;
  }
  *pWidth = static_cast<INT>(H);
  *pHeight = static_cast<INT>(W);
  return 1;
}

namespace {

// One megabyte, indexed by (f << 16) | (s << 8) | d.
BYTE g_ropTable[16 * 256 * 256];
std::once_flag g_ropTableOnce;

// Bit n of an entry is bit (2 s_n + d_n) of f: the bits of the four operand
// pairs (0, 0), (0, 1), (1, 0) and (1, 1) that f sets, all eight at once.
// The table is built when a job's renderer first draws: this is its cost.
void BuildRopTable() {
  for (unsigned f = 0; f < 16; ++f)
    for (unsigned s = 0; s < 256; ++s) {
      BYTE* row = g_ropTable + ((f << 16) | (s << 8));
      const unsigned s1 = s, s0 = ~s;
      for (unsigned d = 0; d < 256; ++d) {
        const unsigned d1 = d, d0 = ~d;
        const unsigned v = ((f & 1) ? s0 & d0 : 0) | ((f & 2) ? s0 & d1 : 0) | ((f & 4) ? s1 & d0 : 0) |
                           ((f & 8) ? s1 & d1 : 0);
        // The cast drops the high bits that ~s and ~d set. As examples, f = 8 gives s & d, f = 6
        // gives s ^ d and f = 12 gives s.
        row[d] = static_cast<BYTE>(v);
      }
    }
}

}  // namespace

const BYTE* RopByteTable() {
  // Threads that arrive during the first build wait for it, so none sees a half-filled table.
  std::call_once(g_ropTableOnce, BuildRopTable);
  return g_ropTable;
}

// Splits the code into four 4-bit functions and stores each as its offset in RopByteTable, 65536
// entries apart. 0x12CA gives 0xC and 0xA for the Fg pair and 0x1 and 0x2 for the Bg pair.
void RopTable::SetRop(WORD wCode) {
  m_wCode = wCode;
  m_dwFgHigh = ((wCode >> 4) & 0xF) * 65536u;
  m_dwFgLow = (wCode & 0xF) * 65536u;
  m_dwBgHigh = ((wCode >> 12) & 0xF) * 65536u;
  m_dwBgLow = ((wCode >> 8) & 0xF) * 65536u;
}

}  // namespace rndr
