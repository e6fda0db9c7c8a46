// Pixel conversion of the PCL XL emitter: the readers that turn source rows
// of any depth into grey or RGB rows, the raw pixel copiers of the clipped
// scaler, the grey transfer, palettes and the colour-page tests.
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/debug.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

// Zero bytes that pad a row of n bytes to a multiple of 4.
inline BYTE* Pad(BYTE* p, size_t n) {
  const size_t pad = (4 - (n & 3)) & 3;
  for (size_t i = 0; i < pad; ++i) *p++ = 0;
  return p;
}

inline const BYTE* RowAt(const BYTE* pBits, INT nRow, ptrdiff_t nStride) {
  return pBits + static_cast<ptrdiff_t>(nRow) * nStride;
}

// 5-bit and 6-bit channels expanded to 8 bits.
inline BYTE Expand5(unsigned c) { return static_cast<BYTE>(c * 255u / 31u); }
inline BYTE Expand6(unsigned c) { return static_cast<BYTE>(c * 255u / 63u); }

struct Rgb {
  BYTE r, g, b;
};

// The pixel at column x of a row, as red, green, blue, per source layout.
struct Src1 {
  static unsigned Index(const BYTE* row, INT x) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }
};
struct Src4 {
  static unsigned Index(const BYTE* row, INT x) { return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4); }
};
struct Src8 {
  static unsigned Index(const BYTE* row, INT x) { return row[x]; }
};
struct Src555 {
  static Rgb Pixel(const BYTE* row, INT x) {
    const unsigned v = row[2 * x] | (static_cast<unsigned>(row[2 * x + 1]) << 8);
    return {Expand5((v >> 10) & 31u), Expand5((v >> 5) & 31u), Expand5(v & 31u)};
  }
};
struct Src565 {
  static Rgb Pixel(const BYTE* row, INT x) {
    const unsigned v = row[2 * x] | (static_cast<unsigned>(row[2 * x + 1]) << 8);
    return {Expand5((v >> 11) & 31u), Expand6((v >> 5) & 63u), Expand5(v & 31u)};
  }
};
struct Src24 {
  static Rgb Pixel(const BYTE* row, INT x) { return {row[3 * x + 2], row[3 * x + 1], row[3 * x]}; }
};
struct Src32Rgb {
  static Rgb Pixel(const BYTE* row, INT x) { return {row[4 * x + 2], row[4 * x + 1], row[4 * x]}; }
};
struct Src32Bgr {
  static Rgb Pixel(const BYTE* row, INT x) { return {row[4 * x], row[4 * x + 1], row[4 * x + 2]}; }
};

// Indexed sources: the colour table turned into a per-index lookup first
// (entries beyond 2^bits are never read).
template <typename S, int kBits>
size_t ReadIndexed(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nColLimit, INT nRowLimit, INT nWidth,
                   ptrdiff_t nStride, BYTE* pOut, const RGBQUAD* pColors, bool bGray, bool bPad) {
  constexpr unsigned kEntries = 1u << kBits;
  Rgb lut[kEntries];
  BYTE grey[kEntries];
  for (unsigned i = 0; i < kEntries; ++i) {
    const RGBQUAD q = pColors ? pColors[i] : RGBQUAD{};
    lut[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue};
    grey[i] = CPdlPclXL::GrayOf(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  BYTE* p = pOut;
  for (INT r = nFirstRow; r > nRowLimit; --r) {
    const BYTE* row = RowAt(pBits, r, nStride);
    if (bGray) {
      for (INT x = nFirstCol; x < nColLimit; ++x) *p++ = grey[S::Index(row, x)];
      p = Pad(p, static_cast<size_t>(nWidth));
    } else {
      for (INT x = nFirstCol; x < nColLimit; ++x) {
        const Rgb c = lut[S::Index(row, x)];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p += 3;
      }
      if (bPad) p = Pad(p, 3 * static_cast<size_t>(nWidth));
    }
  }
  return static_cast<size_t>(p - pOut);
}

template <typename S>
size_t ReadDirect(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nColLimit, INT nRowLimit, INT nWidth,
                  ptrdiff_t nStride, BYTE* pOut, bool bGray, bool bPad) {
  BYTE* p = pOut;
  for (INT r = nFirstRow; r > nRowLimit; --r) {
    const BYTE* row = RowAt(pBits, r, nStride);
    if (bGray) {
      for (INT x = nFirstCol; x < nColLimit; ++x) {
        const Rgb c = S::Pixel(row, x);
        *p++ = CPdlPclXL::GrayOf(c.r, c.g, c.b);
      }
      p = Pad(p, static_cast<size_t>(nWidth));
    } else {
      for (INT x = nFirstCol; x < nColLimit; ++x) {
        const Rgb c = S::Pixel(row, x);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p += 3;
      }
      if (bPad) p = Pad(p, 3 * static_cast<size_t>(nWidth));
    }
  }
  return static_cast<size_t>(p - pOut);
}

// The 24-bit readers carry most full-page images (every colour raster
// band): plain loops the compiler can keep in registers.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

inline uint32_t Load32(const BYTE* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint64_t Load64(const BYTE* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store32(BYTE* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline void Store64(BYTE* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Four pixels blue, green, red in, red, green, blue out (three words).
inline void Swap4(const BYTE* s, BYTE* d) {
  // in:  b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3
  // out: r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3
  const uint32_t w0 = Load32(s), w1 = Load32(s + 4), w2 = Load32(s + 8);
  Store32(d, ((w0 >> 16) & 0xFFu) | (w0 & 0xFF00u) | ((w0 & 0xFFu) << 16) | (((w1 >> 8) & 0xFFu) << 24));
  Store32(d + 4, (w1 & 0xFFu) | ((w0 >> 24) << 8) | ((w2 & 0xFFu) << 16) | (w1 & 0xFF000000u));
  Store32(d + 8, ((w1 >> 16) & 0xFFu) | ((w2 >> 24) << 8) | (w2 & 0xFF0000u) | (((w2 >> 8) & 0xFFu) << 24));
}

// Whether any of the eight pixels held in three little-endian words has
// channels that differ. Each byte is compared with the next one; the masks
// keep the comparisons within a pixel (byte k against k + 1 where k mod 3 is
// 0 or 1).
inline bool ChunkHasColour(uint64_t a, uint64_t b, uint64_t c) {
  return (((a ^ ((a >> 8) | (b << 56))) & 0xFFFF00FFFF00FFFFull) |
          ((b ^ ((b >> 8) | (c << 56))) & 0xFF00FFFF00FFFF00ull) | ((c ^ (c >> 8)) & 0x00FFFF00FFFF00FFull)) != 0;
}

#if defined(__SSE2__)
// Whether all sixteen pixels held in three 16-byte vectors are grey: each
// byte compared with the next one, the comparisons kept within a pixel
// (byte k against k + 1 where k mod 3 is 0 or 1). White, which most of a
// page is, is told first by an AND of the vectors.
inline bool ChunkIsGrey(__m128i a, __m128i b, __m128i c) {
  const __m128i all = _mm_and_si128(_mm_and_si128(a, b), c);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi8(-1))) == 0xFFFF) return true;
  const __m128i a1 = _mm_or_si128(_mm_srli_si128(a, 1), _mm_slli_si128(b, 15));
  const __m128i b1 = _mm_or_si128(_mm_srli_si128(b, 1), _mm_slli_si128(c, 15));
  const __m128i c1 = _mm_srli_si128(c, 1);
  const uint64_t same = static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, a1)))) |
                        static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, b1)))) << 16 |
                        static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, c1)))) << 32;
  constexpr uint64_t kWithinPixel = 0x6DB6DB6DB6DBull;  // bits k < 48 with k mod 3 of 0 or 1
  return (same & kWithinPixel) == kWithinPixel;
}
#endif

// n pixels blue, green, red in, red, green, blue out; true when any of them
// has channels that differ. A white or grey pixel reads the same in either
// byte order, so a chunk without colour (most of a text page) is copied as
// it is, and only chunks with colour are swapped: sixteen pixels (three
// vectors) at a time with SSE2, then eight (three 64-bit words) at a time on
// little-endian hosts, the rest one at a time.
inline bool SwapRedBlue(const BYTE* s, BYTE* d, INT n) {
  INT i = 0;
  bool bColour = false;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16, s += 48, d += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    if (ChunkIsGrey(a, b, c)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), b);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), c);
    } else {
      for (INT k = 0; k < 48; k += 12) Swap4(s + k, d + k);
      bColour = true;
    }
  }
#endif
  if (kLittleEndian) {
    for (; i + 8 <= n; i += 8, s += 24, d += 24) {
      const uint64_t a = Load64(s), b = Load64(s + 8), c = Load64(s + 16);
      if ((a & b & c) != ~uint64_t{0} && ChunkHasColour(a, b, c)) {
        Swap4(s, d);
        Swap4(s + 12, d + 12);
        bColour = true;
      } else {
        Store64(d, a);
        Store64(d + 8, b);
        Store64(d + 16, c);
      }
    }
  }
  for (; i < n; ++i, s += 3, d += 3) {
    bColour = bColour || s[0] != s[1] || s[1] != s[2];
    d[0] = s[2];
    d[1] = s[1];
    d[2] = s[0];
  }
  return bColour;
}

template <bool kWords>
size_t Read24(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nColLimit, INT nRowLimit, INT nWidth,
              ptrdiff_t nStride, BYTE* pOut, bool bGray, bool bPad, bool* pbColour = nullptr) {
  BYTE* p = pOut;
  const INT n = nColLimit - nFirstCol;
  bool bColour = false;
  for (INT r = nFirstRow; r > nRowLimit; --r) {
    const BYTE* s = RowAt(pBits, r, nStride) + 3 * static_cast<ptrdiff_t>(nFirstCol);
    if (bGray) {
      for (INT i = 0; i < n; ++i, s += 3) p[i] = static_cast<BYTE>((5u * s[2] + 9u * s[1] + 2u * s[0]) >> 4);
      p = Pad(p + (n > 0 ? n : 0), static_cast<size_t>(nWidth));
    } else {
      if (kWords) {
        if (SwapRedBlue(s, p, n)) bColour = true;
      } else {
        for (INT i = 0; i < n; ++i, s += 3) {
          p[3 * i] = s[2];
          p[3 * i + 1] = s[1];
          p[3 * i + 2] = s[0];
        }
      }
      p += 3 * static_cast<ptrdiff_t>(n > 0 ? n : 0);
      if (bPad) p = Pad(p, 3 * static_cast<size_t>(nWidth));
    }
  }
  if (pbColour) *pbColour = bColour;
  return static_cast<size_t>(p - pOut);
}

// Whether any of n pixels (three bytes each) has channels that differ:
// eight pixels at a time on little-endian hosts.
inline bool AnyColour(const BYTE* p, INT n) {
  INT x = 0;
  if (kLittleEndian) {
    for (; x + 8 <= n; x += 8, p += 24)
      if (ChunkHasColour(Load64(p), Load64(p + 8), Load64(p + 16))) return true;
  }
  for (; x < n; ++x, p += 3)
    if (p[0] != p[1] || p[1] != p[2]) return true;
  return false;
}

template <int kBytes>
INT CopyBytes(const BYTE* pBits, INT nCol, INT nRow, ptrdiff_t nStride, BYTE* pOut, size_t nBitOffset) {
  std::memcpy(pOut + nBitOffset / 8, RowAt(pBits, nRow, nStride) + static_cast<ptrdiff_t>(nCol) * kBytes, kBytes);
  return 8 * kBytes;
}

INT CopyBit(const BYTE* pBits, INT nCol, INT nRow, ptrdiff_t nStride, BYTE* pOut, size_t nBitOffset) {
  const BYTE bit = static_cast<BYTE>((RowAt(pBits, nRow, nStride)[nCol >> 3] >> (7 - (nCol & 7))) & 1u);
  const BYTE mask = static_cast<BYTE>(0x80u >> (nBitOffset & 7));
  BYTE& out = pOut[nBitOffset / 8];
  out = bit ? static_cast<BYTE>(out | mask) : static_cast<BYTE>(out & ~mask);
  return 1;
}

INT CopyNibble(const BYTE* pBits, INT nCol, INT nRow, ptrdiff_t nStride, BYTE* pOut, size_t nBitOffset) {
  const BYTE src = RowAt(pBits, nRow, nStride)[nCol >> 1];
  const BYTE v = (nCol & 1) ? (src & 0x0F) : static_cast<BYTE>(src >> 4);
  BYTE& out = pOut[nBitOffset / 8];
  out = (nBitOffset % 8 == 0) ? static_cast<BYTE>((out & 0x0F) | (v << 4)) : static_cast<BYTE>((out & 0xF0) | v);
  return 4;
}

}  // namespace

#define ZV_XL_READER(name, body)                                                                                \
  size_t CPdlPclXL::name(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nColLimit, INT nRowLimit,         \
                         INT nWidth, ptrdiff_t nStride, BYTE* pOut, const RGBQUAD* pColors, bool bPad) {         \
    (void)pColors;                                                                                              \
    (void)bPad;                                                                                                 \
    return body;                                                                                                \
  }

ZV_XL_READER(GetGray1, (ReadIndexed<Src1, 1>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride,
                                             pOut, pColors, true, true)))
ZV_XL_READER(GetGray4, (ReadIndexed<Src4, 4>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride,
                                             pOut, pColors, true, true)))
ZV_XL_READER(GetGray8, (ReadIndexed<Src8, 8>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride,
                                             pOut, pColors, true, true)))
ZV_XL_READER(GetGray16Rgb555,
             (ReadDirect<Src555>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut, true, true)))
ZV_XL_READER(GetGray16Rgb565,
             (ReadDirect<Src565>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut, true, true)))
ZV_XL_READER(GetGray24,
             (Read24<true>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut, true, true)))
ZV_XL_READER(GetGray32Rgb888, (ReadDirect<Src32Rgb>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride,
                                                    pOut, true, true)))
ZV_XL_READER(GetGray32Bgr888, (ReadDirect<Src32Bgr>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride,
                                                    pOut, true, true)))
ZV_XL_READER(GetRGB1, (ReadIndexed<Src1, 1>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut,
                                            pColors, false, bPad)))
ZV_XL_READER(GetRGB4, (ReadIndexed<Src4, 4>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut,
                                            pColors, false, bPad)))
ZV_XL_READER(GetRGB8, (ReadIndexed<Src8, 8>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut,
                                            pColors, false, bPad)))
ZV_XL_READER(GetRGB16Rgb555,
             (ReadDirect<Src555>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut, false, bPad)))
ZV_XL_READER(GetRGB16Rgb565,
             (ReadDirect<Src565>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut, false, bPad)))
ZV_XL_READER(GetRGB24,
             (Read24<true>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut, false, bPad)))
ZV_XL_READER(GetRGB24Plain,
             (Read24<false>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut, false, bPad)))
ZV_XL_READER(GetRGB32Rgb888, (ReadDirect<Src32Rgb>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride,
                                                   pOut, false, bPad)))
ZV_XL_READER(GetRGB32Bgr888, (ReadDirect<Src32Bgr>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride,
                                                   pOut, false, bPad)))
#undef ZV_XL_READER

size_t CPdlPclXL::GetRGB24Tested(const BYTE* pBits, INT nFirstCol, INT nFirstRow, INT nColLimit, INT nRowLimit,
                                 INT nWidth, ptrdiff_t nStride, BYTE* pOut, bool bPad, bool* pbColour) {
  return Read24<true>(pBits, nFirstCol, nFirstRow, nColLimit, nRowLimit, nWidth, nStride, pOut, false, bPad, pbColour);
}

CPdlPclXL::PixelCopier CPdlPclXL::GetDrct(INT nBitCount) {
  switch (nBitCount) {
    case 1: return CopyBit;
    case 4: return CopyNibble;
    case 8: return CopyBytes<1>;
    case 16: return CopyBytes<2>;
    case 24: return CopyBytes<3>;
    case 32: return CopyBytes<4>;
    default: return nullptr;
  }
}

BYTE CPdlPclXL::TransferGrayBrightContrast(INT nGray) {
  DebugPrint("CPdlPclXL::TransferGrayBrightContrast-nGray=%d, m_nGrayContrast=%d", nGray, m_nGrayContrast);
  auto clamp = [](float v) -> INT {
    if (v < 0.0f) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<INT>(v);
  };
  INT g = nGray;
  if (m_nGrayContrast != 0) {
    const float c = static_cast<float>(m_nGrayContrast);
    const float square = 0.000025f * c * c;
    const float f = static_cast<float>(1.0 + 0.0075 * m_nGrayContrast + static_cast<double>(square));
    g = clamp(static_cast<float>(g - 128) * f + 128.0f);
  }
  if (m_nGrayBrightness != 0) g = clamp(static_cast<float>(g) + static_cast<float>(m_nGrayBrightness) * 0.005f * 255.0f);
  return static_cast<BYTE>(g < 0 ? 0 : (g > 255 ? 255 : g));
}

INT CPdlPclXL::SendColorSpacePalette(BYTE bSpace, const RGBQUAD* pColors, INT nColors, INT nBitCount, bool bOrder) {
  if (!pColors || !m_pWriter) return 0;
  if (nBitCount != 1 && nBitCount != 4 && nBitCount != 8) return 0;
  const INT nEntries = 1 << nBitCount;
  const INT nUsed = (nColors <= 0 || nColors >= nEntries) ? nEntries : nColors;
  const bool bGray = bSpace == 1;
  BYTE abPalette[768] = {};
  for (INT i = 0; i < nUsed; ++i) {
    const RGBQUAD& q = pColors[i];
    if (bGray) {
      abPalette[i] = TransferGrayBrightContrast(GrayOf(q.rgbRed, q.rgbGreen, q.rgbBlue));
    } else if (bOrder) {
      abPalette[3 * i] = q.rgbBlue;  // byte 0
      abPalette[3 * i + 1] = q.rgbGreen;
      abPalette[3 * i + 2] = q.rgbRed;  // byte 2
    } else {
      abPalette[3 * i] = q.rgbRed;
      abPalette[3 * i + 1] = q.rgbGreen;
      abPalette[3 * i + 2] = q.rgbBlue;
    }
  }
  m_pWriter->SetColorSpacePalette(bSpace, static_cast<WORD>(nEntries * (bGray ? 1 : 3)), abPalette);
  return 0;
}

INT CPdlPclXL::SendColorSpace(BYTE bSpace) {
  DebugPrint("CPdlPclXL::SendColorSpace  = %d", bSpace);
  if (m_pWriter) m_pWriter->SetColorSpace(bSpace);
  return 0;
}

bool CPdlPclXL::IsColorBitmapDirect(const BYTE* pRows, INT nWidth, INT nRows, size_t nRowStride) {
  if (!pRows) return false;
  for (INT r = 0; r < nRows; ++r)
    if (AnyColour(pRows + static_cast<size_t>(r) * nRowStride, nWidth)) return true;
  return false;
}

bool CPdlPclXL::IsColorBitmapDirectPlain(const BYTE* pRows, INT nWidth, INT nRows, size_t nRowStride) {
  if (!pRows) return false;
  for (INT r = 0; r < nRows; ++r) {
    const BYTE* p = pRows + static_cast<size_t>(r) * nRowStride;
    for (INT x = 0; x < nWidth; ++x, p += 3)
      if (p[0] != p[1] || p[1] != p[2]) return true;
  }
  return false;
}

bool CPdlPclXL::IsColorBitmapIndexed(const BYTE* pRows, INT nWidth, INT nRows, size_t nRowStride, INT nBitCount,
                                     const RGBQUAD* pColors) {
  if (!pRows || !pColors) return false;
  for (INT r = 0; r < nRows; ++r) {
    const BYTE* row = pRows + static_cast<size_t>(r) * nRowStride;
    for (INT x = 0; x < nWidth; ++x) {
      unsigned i;
      switch (nBitCount) {
        case 1: i = Src1::Index(row, x); break;
        case 4: i = Src4::Index(row, x); break;
        case 8: i = Src8::Index(row, x); break;
        default: return false;
      }
      const RGBQUAD& q = pColors[i];
      if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue) return true;
    }
  }
  return false;
}

void CPdlPclXL::CutImageLeftSide(INT nFirstCol, INT nSpan, INT nByteCount, const BYTE* pSrc, BYTE* pDst) {
  if (nSpan <= 0 || nFirstCol < 0) return;
  const INT s = nFirstCol % 8;
  const INT b = nFirstCol / 8;
  if (s == 0) {
    std::memcpy(pDst, pSrc + b, static_cast<size_t>(nSpan));
    return;
  }
  for (INT i = 0; i + 1 < nSpan; ++i)
    pDst[i] = static_cast<BYTE>((pSrc[b + i] << s) | (pSrc[b + i + 1] >> (8 - s)));
  if (nSpan <= nByteCount) pDst[nSpan - 1] = static_cast<BYTE>(pSrc[b + nSpan - 1] << s);
}
