// Drawing into 8-bit grey and 24-bit colour bitmaps: bit-block transfers
// with ROP3 and masked ROP4 codes, pattern and rectangle fills, path fills
// and stretching. Every operation clips to the destination bitmap and to the
// event's clip region.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/debug.h"
#include "framework/page_rows.h"
#include "platform/settings.h"
#include "rndrf/pixel_reader.h"
#include "rndrf/rndr.h"
#include "rndr_image/fast_paths.h"
#include "rndr_image/image_utils.h"

namespace {

constexpr DWORD kRopSrcAnd = 0x008800C6;
constexpr DWORD kRopPatCopy = 0x00F00021;
constexpr WORD kCodeSrcCopy = 0xCCCC;
constexpr WORD kCodePatCopy = 0xF0F0;
constexpr WORD kCodeE2 = 0xE2E2;
// Eight grey pixels are taken as one 64-bit word, the first in the lowest
// byte.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

LONG Clamp32(LONGLONG v) {
  return static_cast<LONG>(std::clamp<LONGLONG>(v, -0x7FFFFFFFLL - 1, 0x7FFFFFFFLL));
}

// Horizontal pixel ranges [a, b) of one row.
using Spans = std::vector<std::pair<LONG, LONG>>;

// The state of one transfer.
struct BlitContext {
  CApiObjBitmap* pDest = nullptr;
  CApiPageRows* pRows = nullptr;  // the destination's row marks, when it keeps them
  BITMAPINFOHEADER* pHeader = nullptr;
  void* pBits = nullptr;
  bool b24 = false;
  PixelSource source, mask, pattern;
  bool bSource = false, bMask = false, bPattern = false;
  POINT brushOrigin{0, 0};
  rndr::RopTable rop;
  bool bNeedsSource = false, bNeedsPattern = false, bMaskUsed = false;
  CApiObjRegion* pClip = nullptr;  // kept for row spans (not a rectangle)
  LONG left = 0, top = 0, right = 0, bottom = 0;
};

// A bitmap's row count, whichever way its rows run.
LONGLONG RowCount(const BITMAPINFOHEADER* h) {
  return h->biHeight < 0 ? -static_cast<LONGLONG>(h->biHeight) : h->biHeight;
}

bool IsDrawableDest(CApiObjBitmap* pDest) {
  if (!pDest) return false;
  const BITMAPINFOHEADER* h = pDest->GetBitmapInfo();
  return h && (h->biBitCount == 8 || h->biBitCount == 24) && h->biWidth > 0 && h->biHeight != 0 &&
         h->biHeight != LONG(0x80000000);
}

bool InitOperand(PixelSource* pSource, CApiObjBitmap* pBitmap) {
  return pBitmap && InitFromBitmap(pSource, pBitmap->GetBitmapInfo(), pBitmap->GetColorTable(), pBitmap->GetBits());
}

// Source, brush, destination bits and ROP code; false when the destination
// has no bits.
bool Prepare(BlitContext& c, CApiObjBitmap* pDest, CApiObjBitmap* pSource, CApiObjBitmap* pMask,
             CApiObjBrush* pBrush, DWORD dwForeRop, DWORD dwBackRop, DWORD dwFlags) {
  c.pDest = pDest;
  c.pHeader = pDest->GetBitmapInfo();
  c.b24 = c.pHeader->biBitCount == 24;
  c.bSource = InitOperand(&c.source, pSource);
  if (pBrush) {
    pBrush->GetOrigin(&c.brushOrigin);
    if (pBrush->IsSolid()) {
      const LOGBRUSH* pLog = pBrush->GetLogBrush();
      c.bPattern = pLog && InitSolid(&c.pattern, ColorOfColorRef(pLog->lbColor));
    } else {
      if (pBrush->IsHatched()) pBrush->CreateDIBHatchBrush(8, 8, false, 1, 1);
      // A pattern of palette indexes (2-byte colour entries) has no colours
      // to read; it counts as absent.
      const BITMAPINFOHEADER* pPattern = pBrush->GetPatternDIB();
      const LOGBRUSH* pLog = pBrush->GetLogBrush();
      const bool bPaletteIndexes = pPattern && pPattern->biBitCount <= 8 && pLog && pLog->lbColor != DIB_RGB_COLORS;
      if (pPattern && !bPaletteIndexes)
        c.bPattern = InitFromBitmap(&c.pattern, pPattern, pBrush->GetPatternColorTable(), pBrush->GetPatternBits());
    }
  }
  // The rows written are marked once the box is known (MarkBox). The
  // destination is asked once whether it keeps row marks: every glyph of a
  // page comes this way.
  c.pRows = PageRowsOf(pDest);
  auto bits = [&]() -> void* { return c.pRows ? c.pRows->GetUnmarkedBits() : pDest->GetBits(); };
  c.pBits = bits();
  if (!c.pBits) {
    pDest->CreateDIB(nullptr);
    c.pBits = bits();
  }
  if (dwFlags & 1) dwForeRop = dwBackRop = kRopSrcAnd;
  const WORD fg = static_cast<WORD>((dwForeRop >> 16) & 0xFF);
  const WORD bg = static_cast<WORD>((dwBackRop >> 16) & 0xFF);
  WORD code;
  if (pMask) {
    c.bMask = InitOperand(&c.mask, pMask);
    code = static_cast<WORD>(fg | (bg << 8));
  } else {
    code = static_cast<WORD>(fg | (fg << 8));
  }
  c.rop.SetRop(code);
  c.bNeedsPattern = ((code & 0xF0F0) >> 4) != (code & 0x0F0F);
  c.bNeedsSource = ((code & 0xCCCC) >> 2) != (code & 0x3333);
  c.bMaskUsed = (code & 0xFF) != (code >> 8);
  return c.pBits != nullptr;
}

// The destination's rows of the box are about to be written.
void MarkBox(const BlitContext& c) {
  if (c.pRows) c.pRows->MarkRows(c.top, c.bottom);
}

// The clip region as a rectangle cut into the box, or kept for spans.
void ApplyClip(BlitContext& c, CApiObjRegion* pClip) {
  if (!pClip) return;
  if (pClip->IsRectangle()) {
    const RECT* r = pClip->GetRectangle();
    if (!r) {
      c.right = c.left;
      return;
    }
    c.left = std::max(c.left, r->left);
    c.top = std::max(c.top, r->top);
    c.right = std::min(c.right, r->right);
    c.bottom = std::min(c.bottom, r->bottom);
  } else {
    c.pClip = pClip;
  }
}

void AddSpan(Spans& out, LONGLONG a, LONGLONG b, LONG lo, LONG hi) {
  a = std::max<LONGLONG>(a, lo);
  b = std::min<LONGLONG>(b, hi);
  if (a < b) out.emplace_back(static_cast<LONG>(a), static_cast<LONG>(b));
}

// The spans of row y within [lo, hi): clip spans, path spans, their
// intersections, or the whole range.
void RowSpans(Spans& out, CApiObjRegion* pClip, CApiObjPath* pPath, LONG y, LONG lo, LONG hi) {
  out.clear();
  if (pClip && pPath) {
    for (SpanEntry* s = pClip->GetSpans(y); s; s = s->next) {
      if (s->length <= 0) continue;
      for (SpanEntry* t = pPath->GetSpans(y); t; t = t->next) {
        if (t->length <= 0) continue;
        AddSpan(out, std::max<LONGLONG>(s->x, t->x),
                std::min<LONGLONG>(static_cast<LONGLONG>(s->x) + s->length, static_cast<LONGLONG>(t->x) + t->length),
                lo, hi);
      }
    }
  } else if (pClip || pPath) {
    for (SpanEntry* s = pClip ? pClip->GetSpans(y) : pPath->GetSpans(y); s; s = s->next)
      if (s->length > 0) AddSpan(out, s->x, static_cast<LONGLONG>(s->x) + s->length, lo, hi);
  } else if (lo < hi) {
    out.emplace_back(lo, hi);
  }
}

// One destination pixel from its operands by the loaded code.
struct PixelOp {
  const rndr::RopTable& rop;
  bool b24;
  bool bShort;

  void Write(BYTE* pd, DWORD s, DWORD p, DWORD m) const {
    const WORD code = rop.Code();
    if (!b24) {
      if (bShort && code == kCodeSrcCopy) {
        *pd = GreyOf(s);
        return;
      }
      if (bShort && code == kCodeE2) {
        const BYTE sg = GreyOf(s);
        *pd = static_cast<BYTE>((*pd & ~sg) | (GreyOf(p) & sg));
        return;
      }
      *pd = rop.ApplyRop4(*pd, GreyOf(s), GreyOf(p), GreyOf(m));
      return;
    }
    if (bShort && code == kCodeSrcCopy) {
      pd[0] = static_cast<BYTE>(s);
      pd[1] = static_cast<BYTE>(s >> 8);
      pd[2] = static_cast<BYTE>(s >> 16);
      return;
    }
    if (bShort && code == kCodePatCopy) {
      pd[0] = static_cast<BYTE>(p);
      pd[1] = static_cast<BYTE>(p >> 8);
      pd[2] = static_cast<BYTE>(p >> 16);
      return;
    }
    for (int i = 0; i < 3; ++i) {
      const BYTE sb = static_cast<BYTE>(s >> (8 * i));
      const BYTE pb = static_cast<BYTE>(p >> (8 * i));
      if (bShort && code == kCodeE2)
        pd[i] = static_cast<BYTE>((pd[i] & ~sb) | (pb & sb));
      else if (bShort && (code & 0xFF) == (code >> 8))
        pd[i] = rop.ApplyRop3(pd[i], sb, pb);
      else
        pd[i] = rop.ApplyRop4(pd[i], sb, pb, static_cast<BYTE>(m >> (8 * i)));
    }
  }
};

// A transfer from a 1-bit source with a colour table through a ROP3 code
// with a solid or no pattern (glyph images, mostly): every destination byte
// becomes (d & keep) | (~d & set) for the source bit's pair, precomputed once
// by the pixel operation itself, so the result stays that of the general
// loop. Rows of the source are read a byte at a time; all-zero bytes are
// skipped when a clear bit leaves the destination as it is, and all-set
// bytes filled when a set bit gives one value whatever the destination.
class OneBitBlit {
 public:
  // False when the transfer does not fit: the general loop draws it then.
  bool Init(const BlitContext& c, const PixelOp& op, const BitBltEvent& r) {
    if (c.bMaskUsed || !c.bNeedsSource || !c.source.pHeader || c.source.pHeader->biBitCount != 1 ||
        !c.source.pColors || !c.source.fetch)
      return false;
    if (c.bNeedsPattern && c.pattern.pHeader) return false;  // a pattern bitmap
    // Source columns must come out of the addition without clamping.
    const LONGLONG first = static_cast<LONGLONG>(c.left) - r.lDstLeft + r.ptSource.x;
    const LONGLONG last = static_cast<LONGLONG>(c.right) - 1 - r.lDstLeft + r.ptSource.x;
    if (first < -0x7FFFFFFFLL - 1 || last > 0x7FFFFFFFLL) return false;
    m_bpp = c.b24 ? 3 : 1;
    m_rowBytes = static_cast<size_t>(c.pHeader->biWidth) * static_cast<size_t>(m_bpp);
    m_width = c.source.pHeader->biWidth;
    m_origin = static_cast<LONGLONG>(r.ptSource.x) - r.lDstLeft;
    const DWORD p = c.bNeedsPattern ? c.pattern.solid : 0;
    for (unsigned bit = 0; bit < 2; ++bit) {
      const DWORD s = TableColor(c.source.pColors, bit);
      BYTE ones[3] = {0xFF, 0xFF, 0xFF}, zeros[3] = {0, 0, 0};
      op.Write(ones, s, p, 0);
      op.Write(zeros, s, p, 0);
      for (int i = 0; i < 3; ++i) {
        m_keep[bit][i] = ones[i];
        m_set[bit][i] = zeros[i];
      }
    }
    m_bSkipClear = true;
    for (int i = 0; i < m_bpp; ++i) m_bSkipClear = m_bSkipClear && m_keep[0][i] == 0xFF && m_set[0][i] == 0;
    for (unsigned bit = 0; bit < 2; ++bit) {
      m_keep8[bit] = 0x0101010101010101ULL * m_keep[bit][0];
      m_set8[bit] = 0x0101010101010101ULL * m_set[bit][0];
    }
    // A set bit whose result does not depend on the destination.
    m_bFillSet = true;
    for (int i = 0; i < m_bpp; ++i) m_bFillSet = m_bFillSet && m_keep[1][i] == m_set[1][i];
#if defined(__SSE2__)
    m_keep16[0] = _mm_set1_epi64x(static_cast<long long>(m_keep8[0]));
    m_keep16[1] = _mm_set1_epi64x(static_cast<long long>(m_keep8[1]));
    m_set16[0] = _mm_set1_epi64x(static_cast<long long>(m_set8[0]));
    m_set16[1] = _mm_set1_epi64x(static_cast<long long>(m_set8[1]));
    m_bPaint = m_bSkipClear && m_bFillSet;
#endif
    return true;
  }

#if defined(__SSE2__)
  // Readies GlyphRow for the rows of a box [left, right) without clip
  // spans; false where it does not fit: colour, columns that wrap, a box
  // wider than 56 pixels or too near the row's end for its last sixteen, or
  // a clear bit that changes the destination (the bits past the box are
  // clear and must leave their pixels as they are).
  bool InitGlyphRows(const BlitContext& c, LONG left, LONG right) {
    if (!kLittleEndian || m_bpp != 1 || !m_bSkipClear) return false;
    const LONG n = right - left;
    const LONGLONG first = m_origin + left;
    if (n <= 0 || n > 56 || first < 0 || first + n > m_width) return false;
    m_glyphSteps = (n + 15) / 16;
    if (static_cast<LONGLONG>(left) + 16LL * m_glyphSteps > c.pHeader->biWidth) return false;
    m_glyphLeft = static_cast<size_t>(left);
    m_glyphSourceByte = static_cast<size_t>(first >> 3);
    m_glyphShift = static_cast<unsigned>(first & 7);
    m_glyphBits = ~0ULL << (64 - n);
    const LONGLONG rows = RowCount(c.source.pHeader);
    m_pSourceEnd = c.source.pBits + static_cast<size_t>(rows) *
                                        DibRowBytes(c.source.pHeader->biWidth, c.source.pHeader->biBitCount);
    return true;
  }

  // One row of the box InitGlyphRows took: the row's source bits (at most
  // 56 after the first bit's offset) in one word, then sixteen pixels a
  // step. A source row too near the end of the image for a whole word is
  // left to Span.
  // The word GlyphRow draws a row from (a source row too near the end of
  // the image for a whole word read as far as it goes: the box's bits lie
  // inside the row).
  ULONGLONG GlyphWord(const BYTE* pSource) const {
    const BYTE* ps = pSource + m_glyphSourceByte;
    ULONGLONG v = 0;
    const std::ptrdiff_t avail = m_pSourceEnd - ps;
    if (avail >= 8)
      std::memcpy(&v, ps, 8);
    else if (avail > 0)
      std::memcpy(&v, ps, static_cast<size_t>(avail));
    return (__builtin_bswap64(v) << m_glyphShift) & m_glyphBits;
  }
  // Whether a glyph row only paints: a clear bit keeps the destination and a
  // set bit gives one value (text in a solid colour); the value.
  bool Paints() const { return m_bPaint; }
  BYTE SetValue() const { return m_set[1][0]; }
  int GlyphSteps() const { return m_glyphSteps; }
  size_t GlyphLeft() const { return m_glyphLeft; }

  [[gnu::always_inline]] void GlyphRow(BYTE* pRow, const BYTE* pSource, LONG left, LONG right) const {
    const BYTE* ps = pSource + m_glyphSourceByte;
    if (m_pSourceEnd - ps < 8) return Span(pRow, pSource, left, right);
    ULONGLONG v;
    std::memcpy(&v, ps, 8);
    v = (__builtin_bswap64(v) << m_glyphShift) & m_glyphBits;
    BYTE* pd = pRow + m_glyphLeft;
    for (int i = 0; i < m_glyphSteps; ++i, pd += 16, v <<= 16)
      if (const unsigned w = static_cast<unsigned>(v >> 48)) Put16Grey(pd, w);
  }
#endif

  // Pixels [a, b) of a destination row from source row pSource. Kept
  // inline: a glyph row is a few steps, and a call a row would cost as much.
  [[gnu::always_inline]] void Span(BYTE* pRow, const BYTE* pSource, LONG a, LONG b) const {
    // Mostly the span starts inside the source row: no division then.
    const LONGLONG first = m_origin + a;
    LONG sx = first >= 0 && first < m_width ? static_cast<LONG>(first) : WrapMod(first, m_width);
    BYTE* pd = pRow + static_cast<size_t>(a) * m_bpp;
    LONG x = a;
    while (x < b) {
      // A run up to the end of the span or of the source row.
      const LONG n = static_cast<LONG>(std::min<LONGLONG>(static_cast<LONGLONG>(b) - x, m_width - sx));
      const BYTE* ps = pSource + (sx >> 3);
      unsigned shift = 7 - static_cast<unsigned>(sx & 7);
      unsigned v = *ps;
      if (kLittleEndian && m_bpp == 1) {
        // Grey spans go eight pixels a word; the loop below takes colour
        // and big-endian hosts.
        SpanGrey(pd, ps, shift, n, pRow + m_rowBytes);
        pd += n;
        x += n;
        sx = 0;
        continue;
      }
      for (LONG j = 0; j < n;) {
        if (shift == 7 && m_bSkipClear && n - j >= 8 && v == 0) {
          j += 8;
          pd += 8 * static_cast<size_t>(m_bpp);
          v = (j < n) ? *++ps : 0;
          continue;
        }
        if (shift == 7 && m_bFillSet && n - j >= 8 && v == 0xFF) {
          for (int k = 0; k < 8; ++k, pd += m_bpp)
            for (int i = 0; i < m_bpp; ++i) pd[i] = m_set[1][i];
          j += 8;
          v = (j < n) ? *++ps : 0;
          continue;
        }
        const unsigned bit = (v >> shift) & 1;
        if (m_bpp == 1) {
          *pd = static_cast<BYTE>((*pd & m_keep[bit][0]) | (~*pd & m_set[bit][0]));
        } else {
          for (int i = 0; i < 3; ++i) pd[i] = static_cast<BYTE>((pd[i] & m_keep[bit][i]) | (~pd[i] & m_set[bit][i]));
        }
        pd += m_bpp;
        ++j;
        if (shift == 0) {
          shift = 7;
          if (j < n) v = *++ps;
        } else {
          --shift;
        }
      }
      x += n;
      sx = 0;
    }
  }

 private:
  // n grey pixels from the source bits starting at bit `shift` (7: the
  // highest) of *ps, sixteen and then eight at a time at any bit offset:
  // the eight bits are taken from the two source bytes they lie in, both
  // inside the row since the n pixels are. The last pixels (fewer than
  // eight) take the same masks in one word where the destination row holds
  // eight more bytes, else on just their bytes.
  void SpanGrey(BYTE* pd, const BYTE* ps, unsigned shift, LONG n, const BYTE* pRowEnd) const {
    LONG j = 0;
#if defined(__SSE2__)
    if (n >= 16) {
      const LONG whole = Span16Grey(pd, ps, shift, n);
      j = whole;
      pd += whole;
      ps += whole >> 3;
    }
#endif
    for (; n - j >= 8; j += 8, pd += 8, ++ps) {
      const unsigned b = shift == 7 ? ps[0] : (((unsigned{ps[0]} << 8) | ps[1]) >> (shift + 1)) & 0xFF;
      if (b == 0 && m_bSkipClear) continue;
      PutGrey(pd, b, 8);
    }
    const LONG k = n - j;
    if (k <= 0) return;
    // The k bits lie in ps[0] alone when it still holds that many.
    const unsigned w = static_cast<LONG>(shift) + 1 >= k ? unsigned{ps[0]} << 8 : (unsigned{ps[0]} << 8) | ps[1];
    const unsigned b = (w >> (shift + 1)) & 0xFF & (0xFF00u >> k);
    if (b == 0 && m_bSkipClear) return;
    if (pRowEnd - pd >= 8) {
      PutGreyWord(pd, b, static_cast<size_t>(k));
    } else {
      PutGrey(pd, b, static_cast<size_t>(k));
    }
  }

  // The last k (below eight) pixels of a span whose row goes on for eight
  // bytes from pd: one word is read and written, the bytes past the k
  // pixels given keep-all masks, so they are written back as they were.
  void PutGreyWord(BYTE* pd, unsigned b, size_t k) const {
    const ULONGLONG sel = ByteMasks()[b];
    const ULONGLONG own = (1ULL << (8 * k)) - 1;
    const ULONGLONG keep = ((sel & m_keep8[1]) | (~sel & m_keep8[0]) | ~own);
    const ULONGLONG set = ((sel & m_set8[1]) | (~sel & m_set8[0])) & own;
    ULONGLONG d;
    std::memcpy(&d, pd, 8);
    d = (d & keep) | (~d & set);
    std::memcpy(pd, &d, 8);
  }

#if defined(__SSE2__)
  // The whole sixteens of n grey pixels (n at least 16), sixteen a step:
  // the sixteen bits come from the two or three source bytes they lie in
  // (all inside the row, as the pixels are), each eight picks its byte
  // masks from the table, and one 16-byte load and store takes the
  // destination. Answers the pixels done.
  LONG Span16Grey(BYTE* pd, const BYTE* ps, unsigned shift, LONG n) const {
    LONG j = 0;
    for (; n - j >= 16; j += 16, pd += 16, ps += 2) {
      const unsigned w = shift == 7
                             ? (unsigned{ps[0]} << 8) | ps[1]
                             : (((unsigned{ps[0]} << 16) | (unsigned{ps[1]} << 8) | ps[2]) >> (shift + 1)) & 0xFFFF;
      if (w == 0 && m_bSkipClear) continue;
      Put16Grey(pd, w);
    }
    return j;
  }

  // Sixteen grey pixels from sixteen source bits (the highest, the first
  // pixel).
  [[gnu::always_inline]] void Put16Grey(BYTE* pd, unsigned w) const {
    auto* pv = reinterpret_cast<__m128i*>(pd);
    if (w == 0xFFFF && m_bFillSet) {
      _mm_storeu_si128(pv, m_set16[1]);
      return;
    }
    const ULONGLONG* masks = ByteMasks();
    const __m128i sel = _mm_set_epi64x(static_cast<long long>(masks[w & 0xFF]), static_cast<long long>(masks[w >> 8]));
    const __m128i d = _mm_loadu_si128(pv);
    // Text: a clear bit keeps the destination and a set bit gives one
    // value, so each pixel is either kept or that value.
    if (m_bPaint) {
      _mm_storeu_si128(pv, _mm_or_si128(_mm_andnot_si128(sel, d), _mm_and_si128(sel, m_set16[1])));
      return;
    }
    const __m128i keep = _mm_or_si128(_mm_and_si128(sel, m_keep16[1]), _mm_andnot_si128(sel, m_keep16[0]));
    const __m128i set = _mm_or_si128(_mm_and_si128(sel, m_set16[1]), _mm_andnot_si128(sel, m_set16[0]));
    _mm_storeu_si128(pv, _mm_or_si128(_mm_and_si128(d, keep), _mm_andnot_si128(d, set)));
  }
#endif

  // Up to eight grey pixels from one source byte (its bits from the highest,
  // the first pixel): each bit picks its pair of masks for its pixel's byte.
  void PutGrey(BYTE* pd, unsigned b, size_t k) const {
    const ULONGLONG sel = ByteMasks()[b];
    const ULONGLONG keep = (sel & m_keep8[1]) | (~sel & m_keep8[0]);
    const ULONGLONG set = (sel & m_set8[1]) | (~sel & m_set8[0]);
    ULONGLONG d = 0;
    std::memcpy(&d, pd, k);
    d = (d & keep) | (~d & set);
    std::memcpy(pd, &d, k);
  }

 public:
  // For each source byte, 0xFF in the byte of each set bit (the first pixel
  // in the lowest byte).
  static const ULONGLONG* ByteMasks() {
    static const auto kMasks = [] {
      std::array<ULONGLONG, 256> t{};
      for (unsigned v = 0; v < 256; ++v)
        for (unsigned i = 0; i < 8; ++i)
          if (v & (0x80u >> i)) t[v] |= 0xFFULL << (8 * i);
      return t;
    }();
    return kMasks.data();
  }

 private:
  BYTE m_keep[2][3] = {}, m_set[2][3] = {};
  ULONGLONG m_keep8[2] = {}, m_set8[2] = {};
  bool m_bSkipClear = false, m_bFillSet = false;
  int m_bpp = 1;
  LONG m_width = 1;
  size_t m_rowBytes = 0;  // the destination row's pixel bytes
#if defined(__SSE2__)
  __m128i m_keep16[2] = {}, m_set16[2] = {};
  bool m_bPaint = false;
  int m_glyphSteps = 0;
  size_t m_glyphLeft = 0, m_glyphSourceByte = 0;
  unsigned m_glyphShift = 0;
  ULONGLONG m_glyphBits = 0;
  const BYTE* m_pSourceEnd = nullptr;
#endif
  LONGLONG m_origin = 0;
};

#if defined(__SSE2__)
// The rows [a, b) of a held glyph: sixteen pixels a step, each pixel the
// glyph's value where its bit is set and kept where it is clear (as the
// glyph rows of OneBitBlit draw them).
void DrawHeldRows(const CRndrF::HeldGlyph& g, const ULONGLONG* pWords, LONG a, LONG b) {
  const __m128i set = _mm_set1_epi8(static_cast<char>(g.bSet));
  const ULONGLONG* masks = OneBitBlit::ByteMasks();
  for (LONG y = a; y < b; ++y) {
    BYTE* pd = g.pFirstRow + static_cast<std::ptrdiff_t>(y - g.lTop) * g.step + g.nLeft;
    ULONGLONG v = pWords[g.nFirstWord + static_cast<size_t>(y - g.lTop)];
    for (int i = 0; i < g.nSteps; ++i, pd += 16, v <<= 16) {
      const unsigned w = static_cast<unsigned>(v >> 48);
      if (!w) continue;
      auto* pv = reinterpret_cast<__m128i*>(pd);
      if (w == 0xFFFF) {
        _mm_storeu_si128(pv, set);
        continue;
      }
      const __m128i sel =
          _mm_set_epi64x(static_cast<long long>(masks[w & 0xFF]), static_cast<long long>(masks[w >> 8]));
      const __m128i d = _mm_loadu_si128(pv);
      _mm_storeu_si128(pv, _mm_or_si128(_mm_andnot_si128(sel, d), _mm_and_si128(sel, set)));
    }
  }
}
#endif

// Glyph rows held at most (8 MB of words) before they are drawn.
constexpr size_t kMostHeldWords = size_t{1} << 20;
// Rows of a band drawn as one part at least.
constexpr LONG kHeldBandRows = 64;


// Operand pixel readers of one row; an operand the code does not need is
// not read.
struct RowReaders {
  std::unique_ptr<CDIBReaderReadLineCtx> source, mask, pattern;
  DWORD Source(LONG x) const { return source ? source->ReadPixel(x) : 0; }
  DWORD Mask(LONG x) const { return mask ? mask->ReadPixel(x) : 0; }
  DWORD Pattern(LONG x) const { return pattern ? pattern->ReadPixel(x) : 0; }
};

// A transfer without source or mask over a rectangle (right and bottom
// exclusive) with two raster-operation words.
BitBltEvent FillOf(CApiObjBitmap* pTarget, CApiObjBrush* pBrush, CApiObjRegion* pClip, const RECT& rc,
                   DWORD dwForeRop, DWORD dwBackRop) {
  BitBltEvent blt{};
  blt.pTarget = pTarget;
  blt.pBrush = pBrush;
  blt.pClip = pClip;
  blt.lDstLeft = rc.left;
  blt.lDstTop = rc.top;
  blt.lDstWidth = Clamp32(static_cast<LONGLONG>(rc.right) - rc.left);
  blt.lDstHeight = Clamp32(static_cast<LONGLONG>(rc.bottom) - rc.top);
  blt.dwForeRop = dwForeRop;
  blt.dwBackRop = dwBackRop;
  return blt;
}

}  // namespace

DWORD MixToRopWord(DWORD dwMix) {
  if (dwMix < 1 || dwMix > 16) return 0;
  const DWORD m = dwMix - 1;
  const DWORD rop3 = ((m << 4) & 0xC0) | ((m << 2) & 0x3C) | (m & 3);
  return rop3 << 16;
}

bool CRndrF::RenderBitBlt(BitBltEvent* pEvent, INT /*nIgnored*/) {
  ZV_TRACE_SCOPE("CRndrF::RenderBitBlt()");
  return BitBltWithPath(pEvent, nullptr);
}

template <class Fill>
bool CRndrF::HoldGlyph(CApiPageRows* pSurface, const HeldGlyph& glyph, const Fill& fill) {
  const size_t nRows = static_cast<size_t>(glyph.lBottom - glyph.lTop);
  if (!pSurface || glyph.lBottom <= glyph.lTop || nRows > kMostHeldWords) return false;
  // Another surface's glyphs, or as many rows as are held at most, are drawn
  // first.
  if ((m_pHeldFor && m_pHeldFor != pSurface) || m_heldWords.size() + nRows > kMostHeldWords) DrawHeld();
  std::lock_guard<std::mutex> lock(m_heldMutex);
  if (!m_pHeldFor) {
    if (!pSurface->SetPendingDrawing(this)) return false;
    m_pHeldFor = pSurface;
  }
  const size_t nFirstWord = m_heldWords.size();
  try {
    m_heldWords.resize(nFirstWord + nRows);
    m_held.push_back(glyph);
  } catch (const std::bad_alloc&) {
    // Drawn now, after the ones held (the caller draws those first).
    m_heldWords.resize(nFirstWord);
    return false;
  }
  m_held.back().nFirstWord = nFirstWord;
  fill(m_heldWords.data() + nFirstWord);
  return true;
}

bool CRndrF::BitBltWithPath(BitBltEvent* r, CApiObjPath* pPath) {
  if (!r || !IsDrawableDest(r->pTarget)) return false;
  BlitContext c;
  // The destination's bits are asked for as the writer of the glyphs held
  // for it: they are drawn below, before anything else is, unless this
  // transfer is one more glyph to hold.
  // A page surface read as the source or mask takes its held glyphs first.
  if ((r->pSource && r->pSource->IsPageSurface()) || (r->pMask && r->pMask->IsPageSurface())) DrawHeld();
  m_bOwnAccess.store(true, std::memory_order_release);
  const bool bHasBits =
      Prepare(c, r->pTarget, r->pSource, r->pMask, r->pBrush, r->dwForeRop, r->dwBackRop, r->dwFlags);
  m_bOwnAccess.store(false, std::memory_order_release);
  if ((c.bNeedsPattern && !c.bPattern) || (c.bNeedsSource && !c.bSource)) return true;
  const LONG width = c.pHeader->biWidth;
  const LONG height = c.pHeader->biHeight < 0 ? -c.pHeader->biHeight : c.pHeader->biHeight;
  c.left = std::max<LONG>(r->lDstLeft, 0);
  c.top = std::max<LONG>(r->lDstTop, 0);
  c.right = Clamp32(std::min<LONGLONG>(static_cast<LONGLONG>(r->lDstLeft) + r->lDstWidth, width));
  c.bottom = Clamp32(std::min<LONGLONG>(static_cast<LONGLONG>(r->lDstTop) + r->lDstHeight, height));
  ApplyClip(c, r->pClip);
  if (c.left >= c.right || c.top >= c.bottom) return true;
  // A destination that could get no memory takes nothing: the call fails.
  if (!bHasBits) return false;
  MarkBox(c);

  const int bpp = c.b24 ? 3 : 1;
  const PixelOp op{c.rop, c.b24, rndr::FastPathsEnabled()};
  const LONGLONG x0 = r->lDstLeft;
  Spans spans;
  OneBitBlit oneBit;
  if (op.bShort && oneBit.Init(c, op, *r)) {
    // Rows are stepped through by their strides: the destination rows all
    // lie inside the bitmap, and the source row (taken modulo the source's
    // height) moves on by one a row unless the 32-bit clamp of its number
    // comes into play, where each row is looked up as it comes.
    const LONGLONG firstSource = r->ptSource.y + (static_cast<LONGLONG>(c.top) - r->lDstTop);
    const LONGLONG lastSource = firstSource + (c.bottom - 1 - c.top);
    const bool bStep = firstSource >= -0x7FFFFFFFLL - 1 && lastSource <= 0x7FFFFFFFLL;
    const LONGLONG srcHeight = RowCount(c.source.pHeader);
    const LONGLONG srcStride = static_cast<LONGLONG>(DibRowBytes(c.source.pHeader->biWidth, c.source.pHeader->biBitCount));
    const LONGLONG dstStride = static_cast<LONGLONG>(DibRowBytes(c.pHeader->biWidth, c.pHeader->biBitCount));
    const bool bSourceBottomUp = c.source.pHeader->biHeight > 0;
    BYTE* pFirstRow = DestRowAddress(c.pHeader, c.pBits, c.top, false);
    if (!pFirstRow) return true;
    const LONGLONG dstStep = c.pHeader->biHeight > 0 ? -dstStride : dstStride;
    LONGLONG sourceRow = bStep ? firstSource % srcHeight : 0;
    if (sourceRow < 0) sourceRow += srcHeight;
    // A glyph's rows lie a stride apart, each on a cache line (and a memory
    // page) of its own: the row a few ahead is asked for early.
    constexpr LONG kAhead = 6;
    const size_t leftByte = static_cast<size_t>(c.left) * bpp, rightByte = static_cast<size_t>(c.right) * bpp - 1;
    // Text runs on to the right: the line after the box's last, in each of
    // its rows, is asked for as well, for the next glyph (when the row goes
    // on that far).
    const size_t rowBytes = static_cast<size_t>(c.pHeader->biWidth) * bpp;
    const bool bNextGlyph = rightByte + 64 < rowBytes;
#if defined(__SSE2__)
    // A glyph's rows: each row's bits in one word.
    // Text into the page surface is held and drawn later with the page's
    // other glyphs, band by band side by side: in columns of at most 48
    // pixels, each a glyph box of its own. A glyph that cannot be held whole
    // is drawn at once after the ones held (a part of it held as well
    // paints the same pixels again).
    if (!c.pClip && !pPath && bStep && !c.b24 && oneBit.Paints() && c.pRows && HoldsGlyphs()) {
      constexpr LONG kHeldColumns = 48;
      const size_t nRows = static_cast<size_t>(c.bottom - c.top);
      bool bHeld = true;
      for (LONG a = c.left; bHeld && a < c.right; a += kHeldColumns) {
        const LONG b = static_cast<LONG>(std::min<LONGLONG>(c.right, LONGLONG{a} + kHeldColumns));
        if (!oneBit.InitGlyphRows(c, a, b)) {
          bHeld = false;
          break;
        }
        const HeldGlyph held{pFirstRow, static_cast<std::ptrdiff_t>(dstStep), oneBit.GlyphLeft(), c.top, c.bottom,
                             oneBit.GlyphSteps(), oneBit.SetValue(), 0};
        bHeld = HoldGlyph(c.pRows, held, [&](ULONGLONG* pWords) {
          LONGLONG row = sourceRow;
          for (size_t i = 0; i < nRows; ++i) {
            pWords[i] = oneBit.GlyphWord(c.source.pBits + srcStride * (bSourceBottomUp ? srcHeight - 1 - row : row));
            if (++row == srcHeight) row = 0;
          }
        });
      }
      if (bHeld) return true;
    }
    const bool bGlyphRows = !c.pClip && !pPath && bStep && oneBit.InitGlyphRows(c, c.left, c.right);
#endif
    DrawHeld();
    // The first rows are asked for together, before the first is written.
    for (LONG y = c.top; y < c.bottom && y < c.top + kAhead; ++y) {
      const BYTE* pAhead = pFirstRow + (static_cast<LONGLONG>(y) - c.top) * dstStep;
      __builtin_prefetch(pAhead + leftByte, 1);
      __builtin_prefetch(pAhead + rightByte, 1);
    }
    for (LONG y = c.top; y < c.bottom; ++y) {
      BYTE* pRow = pFirstRow + (static_cast<LONGLONG>(y) - c.top) * dstStep;
      if (y + kAhead < c.bottom) {
        const BYTE* pAhead = pRow + kAhead * dstStep;
        __builtin_prefetch(pAhead + leftByte, 1);
        __builtin_prefetch(pAhead + rightByte, 1);
      }
      if (bNextGlyph) __builtin_prefetch(pRow + rightByte + 64, 1);
      const BYTE* pSource;
      if (bStep) {
        pSource = c.source.pBits + srcStride * (bSourceBottomUp ? srcHeight - 1 - sourceRow : sourceRow);
        if (++sourceRow == srcHeight) sourceRow = 0;
      } else {
        pSource = RowAddress(&c.source, Clamp32(r->ptSource.y + (static_cast<LONGLONG>(y) - r->lDstTop)));
      }
      // Without a clip region or path a row is the one span of the box.
      if (!c.pClip && !pPath) {
#if defined(__SSE2__)
        if (bGlyphRows) {
          oneBit.GlyphRow(pRow, pSource, c.left, c.right);
          continue;
        }
#endif
        oneBit.Span(pRow, pSource, c.left, c.right);
        continue;
      }
      RowSpans(spans, c.pClip, pPath, y, c.left, c.right);
      for (const auto& [a, b] : spans) oneBit.Span(pRow, pSource, a, b);
    }
    return true;
  }
  DrawHeld();
  for (LONG y = c.top; y < c.bottom; ++y) {
    const LONGLONG i = static_cast<LONGLONG>(y) - r->lDstTop;
    BYTE* pRow = DestRowAddress(c.pHeader, c.pBits, y, false);
    if (!pRow) continue;
    RowReaders rd;
    if (c.bNeedsSource && !(rd.source = NewLineReader(false, &c.source, Clamp32(r->ptSource.y + i)))) continue;
    if (c.bMaskUsed && !(rd.mask = NewLineReader(false, &c.mask, Clamp32(r->ptMask.y + i)))) continue;
    if (c.bNeedsPattern &&
        !(rd.pattern = NewPatternReader(m_wPatternScale, &c.pattern,
                                        Clamp32(FloorDiv(static_cast<LONGLONG>(y) - c.brushOrigin.y,
                                                         m_wPatternScale ? m_wPatternScale : 1)))))
      continue;
    RowSpans(spans, c.pClip, pPath, y, c.left, c.right);
    for (const auto& [a, b] : spans) {
      for (LONG x = a; x < b; ++x) {
        const LONGLONG k = x - x0;
        op.Write(pRow + static_cast<size_t>(x) * bpp, rd.Source(Clamp32(k + r->ptSource.x)),
                 rd.Pattern(Clamp32(static_cast<LONGLONG>(x) - c.brushOrigin.x)),
                 rd.Mask(Clamp32(k + r->ptMask.x)));
      }
    }
  }
  return true;
}

bool CRndrF::RenderPatBlt(PatBltEvent* pEvent) {
  // Without a mask only the foreground mix is used; it must be a ROP2 code.
  if (!pEvent || pEvent->dwForeMix < 1 || pEvent->dwForeMix > 16) return false;
  BitBltEvent blt = FillOf(pEvent->pTarget, pEvent->pBrush, pEvent->pClip, pEvent->rcBounds,
                           MixToRopWord(pEvent->dwForeMix), MixToRopWord(pEvent->dwBackMix));
  return RenderBitBlt(&blt, 0);
}

bool CRndrF::RenderFillRect(FillRectEvent* pEvent) {
  ZV_TRACE_SCOPE("CRndrF::RenderFillRect");
  if (!pEvent || !pEvent->pRects) return true;
  for (DWORD i = 0; i < pEvent->dwRectCount; ++i) {
    BitBltEvent blt =
        FillOf(pEvent->pTarget, pEvent->pBrush, pEvent->pClip, pEvent->pRects[i], kRopPatCopy, kRopPatCopy);
    RenderBitBlt(&blt, 0);
  }
  return true;
}

bool CRndrF::RenderFillPath(FillPathEvent* pEvent) {
  if (!pEvent || !pEvent->pTarget) {
    DebugPrint("CRndrF::RenderFillPath(): pDstBitmap is NULL\n");
    return false;
  }
  auto valid = [&](DWORD mix) {
    return mix >= 1 && mix <= 16 && (pEvent->pBrush || (mix - 1) % 5 == 0);
  };
  if (!valid(pEvent->dwForeMix) || !valid(pEvent->dwBackMix) || !pEvent->pPath) {
    DebugPrint("CRndrF::RenderFillPath(): Invalid parameter(s)\n");
    return false;
  }
  BitBltEvent blt = FillOf(pEvent->pTarget, pEvent->pBrush, pEvent->pClip, pEvent->rcBounds,
                           MixToRopWord(pEvent->dwForeMix), MixToRopWord(pEvent->dwBackMix));
  pEvent->pPath->SetFillMode((pEvent->dwFillOptions & 1) ? 2 : 1);
  return BitBltWithPath(&blt, pEvent->pPath);
}

bool CRndrF::RenderStretchBlt(StretchBltEvent* r, INT /*nIgnored*/) {
  ZV_TRACE_SCOPE("CRndrF::RenderStretchBlt");
  if (!r || !IsDrawableDest(r->pTarget)) return false;
  if (r->lSrcWidth == 0 || r->lSrcHeight == 0) return true;
  BlitContext c;
  const bool bHasBits = Prepare(c, r->pTarget, r->pSource, r->pMask, r->pBrush, r->dwForeRop, r->dwBackRop, r->dwFlags);
  if ((c.bNeedsPattern && !c.bPattern) || (c.bNeedsSource && !c.bSource)) return true;
  const LONGLONG dstW = r->lDstWidth, dstH = r->lDstHeight;
  if (dstW == 0 || dstH == 0) return true;
  const LONGLONG absW = dstW < 0 ? -dstW : dstW;
  const bool bCached = static_cast<LONGLONG>(static_cast<double>(r->lSrcWidth) * 1.5) < absW;
  const LONG width = c.pHeader->biWidth;
  const LONG height = c.pHeader->biHeight < 0 ? -c.pHeader->biHeight : c.pHeader->biHeight;
  const LONGLONG hx0 = dstW > 0 ? r->lDstLeft : r->lDstLeft + dstW + 1;
  const LONGLONG vy0 = dstH > 0 ? r->lDstTop : r->lDstTop + dstH + 1;
  c.left = Clamp32(std::max<LONGLONG>(hx0, 0));
  c.right = Clamp32(std::min<LONGLONG>(hx0 + absW, width));
  c.top = Clamp32(std::max<LONGLONG>(vy0, 0));
  c.bottom = Clamp32(std::min<LONGLONG>(vy0 + (dstH < 0 ? -dstH : dstH), height));
  ApplyClip(c, r->pClip);
  if (c.left >= c.right || c.top >= c.bottom) return true;
  // A destination that could get no memory takes nothing: the call fails.
  if (!bHasBits) return false;
  MarkBox(c);

  const int bpp = c.b24 ? 3 : 1;
  const PixelOp op{c.rop, c.b24, rndr::FastPathsEnabled()};
  std::unique_ptr<CDIBReaderReadLineCtx> source, mask;
  LONGLONG lastSourceRow = 0, lastMaskRow = 0;
  Spans spans;
  for (LONG y = c.top; y < c.bottom; ++y) {
    const LONGLONG i = static_cast<LONGLONG>(y) - r->lDstTop;  // negative rows for a mirrored height
    BYTE* pRow = DestRowAddress(c.pHeader, c.pBits, y, false);
    if (!pRow) continue;
    if (c.bNeedsSource) {
      const LONGLONG row = i * r->lSrcHeight / dstH + r->lSrcTop;
      if (!source || row != lastSourceRow) {
        source = NewLineReader(bCached, &c.source, Clamp32(row));
        lastSourceRow = row;
      }
      if (!source) continue;
    }
    if (c.bMaskUsed) {
      const LONGLONG row = i * r->lSrcHeight / dstH + r->ptMask.y;
      if (!mask || row != lastMaskRow) {
        mask = NewLineReader(bCached, &c.mask, Clamp32(row));
        lastMaskRow = row;
      }
      if (!mask) continue;
    }
    std::unique_ptr<CDIBReaderReadLineCtx> pattern;
    if (c.bNeedsPattern &&
        !(pattern = NewPatternReader(m_wPatternScale, &c.pattern,
                                     Clamp32(FloorDiv(static_cast<LONGLONG>(y) - c.brushOrigin.y,
                                                      m_wPatternScale ? m_wPatternScale : 1)))))
      continue;
    RowSpans(spans, c.pClip, nullptr, y, c.left, c.right);
    for (const auto& [a, b] : spans) {
      for (LONG x = a; x < b; ++x) {
        const LONGLONG k = dstW > 0 ? x - static_cast<LONGLONG>(r->lDstLeft) : r->lDstLeft - static_cast<LONGLONG>(x);
        const LONGLONG sx = k * r->lSrcWidth / absW;
        op.Write(pRow + static_cast<size_t>(x) * bpp, source ? source->ReadPixel(Clamp32(sx + r->lSrcLeft)) : 0,
                 pattern ? pattern->ReadPixel(Clamp32(k)) : 0, mask ? mask->ReadPixel(Clamp32(sx + r->ptMask.x)) : 0);
      }
    }
  }
  return true;
}

bool CRndrF::RenderStrokeAndFillPath(StrokeAndFillPathEvent* /*pEvent*/) {
  ZV_TRACE_SCOPE("CRndrF::RenderStrokeAndFillPath (Not implemented!)");
  return true;
}

bool CRndrF::RenderScanLines(ScanLinesEvent* /*pEvent*/) {
  ZV_TRACE_SCOPE("CRndrF::RenderScanLines (Not implemented!)");
  return true;
}

// ---- Glyphs held for the page surface ----------------------------------------

CRndrF::~CRndrF() { DrawHeld(); }

bool CRndrF::HoldsGlyphs() {
#if defined(__SSE2__)
  if (m_iHoldsGlyphs < 0)
    m_iHoldsGlyphs = kLittleEndian && CWorkerPool::Threads() > 1 && zv::settings::GetInt("TextHeld", 1) != 0;
  return m_iHoldsGlyphs > 0;
#else
  return false;
#endif
}

void CRndrF::DrawPending() {
  // This object's own ask for the bits (to draw a glyph it may hold).
  if (m_bOwnAccess.load(std::memory_order_acquire)) return;
  DrawHeld();
}

void CRndrF::DrawHeld() {
  std::lock_guard<std::mutex> lock(m_heldMutex);
#if defined(__SSE2__)
  if (!m_held.empty()) {
    LONG lTop = m_held.front().lTop, lBottom = m_held.front().lBottom;
    for (const HeldGlyph& g : m_held) {
      lTop = std::min(lTop, g.lTop);
      lBottom = std::max(lBottom, g.lBottom);
    }
    // Bands of whole rows, each drawn by one part: every glyph row is drawn
    // by the part of its band, after the rows of the glyphs before it.
    const LONGLONG llRows = LONGLONG{lBottom} - lTop;
    const size_t nParts = static_cast<size_t>(std::clamp<LONGLONG>(
        llRows / kHeldBandRows, 1, 4LL * std::max<unsigned>(CWorkerPool::Threads(), 1)));
    const LONGLONG llBand = (llRows + static_cast<LONGLONG>(nParts) - 1) / static_cast<LONGLONG>(nParts);
    auto band = [&](size_t i) {
      const LONG a = static_cast<LONG>(lTop + llBand * static_cast<LONGLONG>(i));
      const LONG b = static_cast<LONG>(std::min<LONGLONG>(lBottom, a + llBand));
      for (const HeldGlyph& g : m_held) {
        const LONG ga = std::max(a, g.lTop), gb = std::min(b, g.lBottom);
        if (ga < gb) DrawHeldRows(g, m_heldWords.data(), ga, gb);
      }
      return true;
    };
    // Parts the workers could not take (a cancelled job) are drawn here: a
    // glyph drawn again paints the same pixels, so the whole list once more
    // gives the same rows.
    if (nParts < 2 || !m_workers.Run(nParts, band))
      for (size_t i = 0; i < nParts; ++i) band(i);
  }
#endif
  m_held.clear();
  m_heldWords.clear();
  if (m_pHeldFor) m_pHeldFor->SetPendingDrawing(nullptr);
  m_pHeldFor = nullptr;
}

#if defined(__SSE2__)
void CRndrF::DrawHeldGlyphRows(const HeldGlyph& glyph, const ULONGLONG* pWords, LONG lTop, LONG lBottom) {
  DrawHeldRows(glyph, pWords, lTop, lBottom);
}
#endif
