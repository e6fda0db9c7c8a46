// One-bit conversion: halftoning of grey bands and scaled conversion of
// images with ordered dithering.
#include "rndr_image/halftone.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/drawing/halftone_tables.h"
#include "halftone_tables.h"
#include "simd_rgb.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "rndr_image/fast_paths.h"
#include "rndr_image/image_utils.h"

namespace rndr {
namespace {

// Brings the remainder into 0..m-1 for negative a too: Mod(-3, 16) is 13. Dither coordinates may
// be negative and index the threshold tables through this.
inline long long Mod(long long a, long long m) {
  const long long r = a % m;
  return r < 0 ? r + m : r;
}

inline INT ClampTone(INT v) { return std::clamp(v, -100, 100); }

// Expects c already limited to -100..100. There the factor rises from 0.5 through 1 at c = 0 to 2,
// so it stays positive and a table built with it never falls.
inline float ContrastFactor(INT c) {
  const float fc = static_cast<float>(c);
  return 0.000025f * (fc * fc) + 0.0075f * fc + 1.0f;
}

inline float BrightnessOffset(INT b) { return static_cast<float>(b) * 0.005f * 255.0f; }

// Limits to 0..255 first so that the truncation never leaves the range.
inline BYTE LimitTruncate(float v) {
  // Written as a negated test so that a NaN also ends up as 0 instead of reaching the cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<BYTE>(v);
}

// _mm_movemask_epi8 puts the first pixel into the lowest bit, while a line of one-bit pixels keeps
// it in the highest. This table turns each mask byte around: 0x01 becomes 0x80.
BYTE g_bitReverse[256];
const bool g_bitReverseReady = [] {
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = 0;
    for (unsigned b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
    g_bitReverse[i] = static_cast<BYTE>(r);
  }
  return true;
}();

}  // namespace

// Applies contrast around 128 and brightness in one step and rounds once. ApplyPixelTone truncates
// after each step, so the two are not interchangeable: with contrast 0 and brightness 2, value 10
// gives 13 here (10 + 2.55 + 0.5) and 12 there.
void BuildToneTable(INT nContrast, INT nBrightness, BYTE table[256]) {
  const float factor = ContrastFactor(ClampTone(nContrast));
  const float offset = BrightnessOffset(ClampTone(nBrightness));
  for (int v = 0; v < 256; ++v) table[v] = LimitTruncate(static_cast<float>(v - 128) * factor + 128.0f + offset + 0.5f);
}

// Contrast comes first and its result is already limited to a byte before brightness is added, so
// what contrast cuts off at 0 or 255 is not recovered. A setting of 0 skips its step.
BYTE ApplyPixelTone(BYTE v, INT nContrast, INT nBrightness) {
  nContrast = ClampTone(nContrast);
  nBrightness = ClampTone(nBrightness);
  BYTE t = v;
  if (nContrast != 0) t = LimitTruncate(static_cast<float>(t - 128) * ContrastFactor(nContrast) + 128.0f);
  if (nBrightness != 0) t = LimitTruncate(static_cast<float>(t) + BrightnessOffset(nBrightness));
  return t;
}

bool HalftoneMatrix::SetDitherMatrix(const BYTE* pThresholds, INT nWidth, INT nHeight) {
  if (pThresholds == nullptr || nWidth < 1 || nHeight < 1 || nWidth > kMaxDitherSide || nHeight > kMaxDitherSide)
    return false;
  // The old matrix goes before the new one is allocated: a failure further down leaves no entries,
  // while rejected arguments above leave the old matrix in place.
  m_pEntries.reset();
  // PrepareFast compares only width, row count and tone table, not the matrix, so lines made from
  // the old matrix have to be invalidated here.
  m_fast.nWidth = m_fast.nRows = -1;
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  // HalftonePlain reads eight entries from any column below the width. With width 12 it can start
  // at column 11 and reach 18, which the 7 repeated columns cover. A width divisible by 8 is only
  // entered at multiples of 8 and needs none.
  m_nPadded = nWidth % 8 ? nWidth + 7 : nWidth;
  m_pEntries.reset(new (std::nothrow) BYTE[static_cast<size_t>(m_nHeight) * m_nPadded]);
  if (!m_pEntries) return false;
  // Stores 255 - threshold so that "tone + entry >= 256" means "tone > threshold". For threshold
  // 100 the entry is 155: tone 101 reaches 256 and sets the bit, tone 100 stops at 255.
  for (INT r = 0; r < m_nHeight; ++r)
    for (INT c = 0; c < m_nPadded; ++c)
      m_pEntries[static_cast<size_t>(r) * m_nPadded + c] =
          static_cast<BYTE>(255 - pThresholds[static_cast<size_t>(r) * nWidth + (c % nWidth)]);
  return true;
}

namespace {

// The reference path: one table lookup and one addition per pixel. FastRows has to give the same
// bits. Matrix rows count from the first row passed in, so a caller that splits an image must
// start at a multiple of the matrix height.
void HalftonePlain(const HalftoneMatrix& m, const BYTE table[256], const BYTE* pSrc, BYTE* pDst, INT nWidth,
                   INT nHeight) {
  const size_t srcStride = static_cast<size_t>(RowStride(nWidth, 8));
  const size_t dstStride = static_cast<size_t>(RowStride(nWidth, 1));
  for (INT j = 0; j < nHeight; ++j) {
    const BYTE* s = pSrc + j * srcStride;
    BYTE* d = pDst + j * dstStride;
    const INT mrow = j % m.Height();
    INT c = 0;
    INT x = 0;
    for (; x + 8 <= nWidth; x += 8) {
      unsigned out = 0;
      for (int t = 0; t < 8; ++t)
        if (table[s[x + t]] + m.Entry(mrow, c + t) >= 256) out |= 0x80u >> t;
      *d++ = static_cast<BYTE>(out);
      // Matrix columns run on across byte borders: width 12 gives the starts 0, 8, 4, 0. Entry
      // never needs a wrap inside the eight pixels because of the padded columns.
      c = (c + 8) % m.Width();
    }
    // The last, partial byte is written whole, with its unused low bits 0.
    if (x < nWidth) {
      unsigned out = 0;
      for (int t = 0; x + t < nWidth; ++t)
        if (table[s[x + t]] + m.Entry(mrow, c + t) >= 256) out |= 0x80u >> t;
      *d = static_cast<BYTE>(out);
    }
  }
}

// The same bits: with a never-falling tone table, table[v] > t exactly when
// v >= k(t), the least such v (256 when there is none). Each matrix row
// becomes a line of k values as wide as the band, compared 16 pixels at a
// time.
bool PrepareFast(const HalftoneMatrix& m, HalftoneMatrix::FastLines& fast, const BYTE table[256], INT nWidth,
                 INT nHeight) {
  // An image lower than the matrix meets only the first matrix rows, so no more lines than that
  // are built.
  const INT rows = std::min(nHeight, m.Height());
  const size_t lineBytes = static_cast<size_t>(nWidth) + 16;
  const INT chunks = nWidth / 16;
  if (fast.nWidth != nWidth || fast.nRows != rows || std::memcmp(fast.table, table, 256) != 0) {
    // The key is cleared before anything is rebuilt and set again only at the end. If an
    // allocation fails in between, the next call cannot take half-made lines for valid ones.
    fast.nWidth = fast.nRows = -1;
    BYTE kOf[256];
    BYTE neverOf[256];
    // With an unchanged tone table, t = 100 gives k = 101. For t = 255 no value passes, k ends at
    // 256 and does not fit a byte, so 255 is stored and neverOf keeps even v = 255 from setting
    // the bit.
    for (int t = 0; t < 256; ++t) {
      int k = 0;
      while (k < 256 && table[k] <= t) ++k;
      kOf[t] = static_cast<BYTE>(k > 255 ? 255 : k);
      neverOf[t] = k > 255 ? 0xFF : 0x00;
    }
    // Each matrix row takes two lines side by side: first the k values, then the never marks,
    // lineBytes further on. FastRows relies on the same layout.
    fast.pLines.reset(new (std::nothrow) BYTE[2 * lineBytes * static_cast<size_t>(rows)]);
    // White (255) gives a bit wherever the matrix line has one at all: the
    // bits of a white stretch are copied from the line's white bits.
    fast.pWhite.reset(new (std::nothrow) BYTE[2 * static_cast<size_t>(chunks) * rows + 1]);
    if (!fast.pLines || !fast.pWhite) return false;
    for (INT r = 0; r < rows; ++r) {
      BYTE* k = fast.pLines.get() + 2 * lineBytes * r;
      BYTE* never = k + lineBytes;
      for (INT x = 0, c = 0; x < nWidth; ++x) {
        // Undoes the inversion made in SetDitherMatrix to get the threshold itself back.
        const BYTE t = static_cast<BYTE>(255 - m.Entry(r, c));
        k[x] = kOf[t];
        never[x] = neverOf[t];
        if (++c == m.Width()) c = 0;
      }
      // Two bytes per 16-pixel chunk, in output bit order, so that FastRows can copy them
      // directly. The pixels after the last whole chunk have no white bits here and are compared
      // one by one.
      BYTE* w = fast.pWhite.get() + 2 * static_cast<size_t>(chunks) * r;
      for (INT c = 0; c < 2 * chunks; ++c) {
        unsigned out = 0;
        for (int t = 0; t < 8; ++t)
          if (!never[8 * c + t]) out |= 0x80u >> t;
        w[c] = static_cast<BYTE>(out);
      }
    }
    std::memcpy(fast.table, table, 256);
    fast.nWidth = nWidth;
    fast.nRows = rows;
  }
  return true;
}

// Rows of a band through the lines PrepareFast made (only read here, so
// parts of a band may run side by side).
void FastRows(const HalftoneMatrix& m, const HalftoneMatrix::FastLines& fast, const BYTE* pSrc, BYTE* pDst,
              INT nWidth, INT nHeight) {
  const size_t lineBytes = static_cast<size_t>(nWidth) + 16;
  const INT chunks = nWidth / 16;
  const BYTE* lines = fast.pLines.get();
  const BYTE* whiteBits = fast.pWhite.get();
  const size_t srcStride = static_cast<size_t>(RowStride(nWidth, 8));
  const size_t dstStride = static_cast<size_t>(RowStride(nWidth, 1));
  // Only the 16-pixel chunks between a row's first and last non-white ones
  // are compared.
  const __m128i white = _mm_set1_epi8(static_cast<char>(0xFF));
  auto isWhite = [&white](const BYTE* p) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), white)) == 0xFFFF;
  };
  // Four chunks at once while they are all white (white rows, margins).
  auto isWhite4 = [&white](const BYTE* p) {
    const __m128i* q = reinterpret_cast<const __m128i*>(p);
    // The AND of four bytes is 0xFF only when all four are, so one compare answers for 64 pixels.
    const __m128i all = _mm_and_si128(_mm_and_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                      _mm_and_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(all, white)) == 0xFFFF;
  };
  for (INT j = 0; j < nHeight; ++j) {
    const BYTE* s = pSrc + j * srcStride;
    BYTE* d = pDst + j * dstStride;
    const BYTE* k = lines + 2 * lineBytes * (j % m.Height());
    const BYTE* never = k + lineBytes;
    const BYTE* w = whiteBits + 2 * static_cast<size_t>(chunks) * (j % m.Height());
    // Narrows the row from both sides, in steps of four chunks and then single ones. In an
    // all-white row first reaches chunks, last stays there, and the compare loop below does not
    // run.
    INT first = 0;
    while (first + 4 <= chunks && isWhite4(s + 16 * first)) first += 4;
    while (first < chunks && isWhite(s + 16 * first)) ++first;
    INT last = chunks;
    while (last - 4 >= first && isWhite4(s + 16 * (last - 4))) last -= 4;
    while (last > first && isWhite(s + 16 * (last - 1))) --last;
    // Both white margins are copied from the prepared bits. The bytes between them are left to the
    // loop, which starts at chunk first.
    std::memcpy(d, w, 2 * static_cast<size_t>(first));
    std::memcpy(d + 2 * last, w + 2 * last, 2 * static_cast<size_t>(chunks - last));
    d += 2 * first;
    INT x = 16 * first;
    for (; x < 16 * last; x += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      // White takes every threshold: a white chunk between drawing (the
      // gaps of a line of text) is the row's white bits.
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, white)) == 0xFFFF) {
        std::memcpy(d, w + x / 8, 2);
        d += 2;
        continue;
      }
      const __m128i kv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + x));
      const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(never + x));
      // SSE2 has no unsigned "greater or equal" for bytes: max(v, k) == v says the same. The
      // andnot then clears the pixels whose threshold no value passes.
      const __m128i ge = _mm_andnot_si128(nv, _mm_cmpeq_epi8(_mm_max_epu8(v, kv), v));
      const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(ge));
      *d++ = g_bitReverse[bits & 0xFF];
      *d++ = g_bitReverse[bits >> 8];
    }
    // Steps over the right margin copied above, so that d stands at the byte of pixel 16 * chunks
    // again.
    d += 2 * (chunks - last);
    x = 16 * chunks;
    // Up to 15 remaining pixels, at most two bytes, with the same test as above done singly.
    // Unused bits of the last byte become 0.
    for (; x < nWidth; x += 8) {
      unsigned out = 0;
      for (int t = 0; t < 8 && x + t < nWidth; ++t)
        if (!never[x + t] && s[x + t] >= k[x + t]) out |= 0x80u >> t;
      *d++ = static_cast<BYTE>(out);
    }
  }
}

}  // namespace

bool HalftoneMatrix::HalftoneImage(const BYTE* pSrc, BYTE* pDst, INT nWidth, INT nHeight, INT nContrast,
                                   INT nBrightness, const PartRunner* pRunner) {
  const Rows image{pSrc, pDst, nHeight};
  return HalftoneImages(&image, 1, nWidth, nContrast, nBrightness, pRunner);
}

bool HalftoneMatrix::HalftoneImages(const Rows* pImages, size_t nImages, INT nWidth, INT nContrast, INT nBrightness,
                                    const PartRunner* pRunner) {
  // Without a matrix of its own the object loads the 16 x 16 default and keeps it for later calls.
  // This and PrepareFast change the object, so calls on one object must not overlap.
  if (!IsLoaded() && !SetDitherMatrix(&kHalftoneThresholds16[0][0], 16, 16)) return false;
  if (!pImages && nImages) return false;
  INT nTallest = 0;
  for (size_t i = 0; i < nImages; ++i) {
    // Each image needs both pointers, even one with no rows. Nothing has been written yet when
    // this fails.
    if (!pImages[i].pSrc || !pImages[i].pDst) return false;
    nTallest = std::max(nTallest, pImages[i].nHeight);
  }
  // An empty width or no rows at all counts as success. Past this point an image with nHeight <= 0
  // simply yields no parts.
  if (nWidth <= 0 || nTallest <= 0) return true;
  BYTE table[256];
  BuildToneTable(nContrast, nBrightness, table);
  // The fast lines cover the matrix rows of the tallest image: every
  // shorter one meets the first of them, as it would alone.
  const bool bFast = FastPathsEnabled() && PrepareFast(*this, m_fast, table, nWidth, nTallest);
  const size_t srcStride = static_cast<size_t>(RowStride(nWidth, 8));
  const size_t dstStride = static_cast<size_t>(RowStride(nWidth, 1));
  // Row j of an image takes matrix row j mod the matrix height: parts start
  // at a multiple of it, so that each part's rows meet the same matrix rows
  // as in one pass; each part lies inside one image. A part reads at least
  // kHalftonePartBytes: smaller ones cost more in hand-over than they save.
  const size_t cbMatrixRows = srcStride * static_cast<size_t>(Height());
  // Rounds up to whole passes through the matrix, with at least one pass per part.
  const INT nPartRows = Height() * static_cast<INT>(std::max<size_t>(1, (kHalftonePartBytes + cbMatrixRows - 1) / cbMatrixRows));
  struct Part {
    size_t image;
    INT j0, n;
  };
  std::vector<Part> parts;
  // The part list is complete before any row is converted, so running out of memory here leaves
  // the destinations untouched.
  try {
    for (size_t i = 0; i < nImages; ++i)
      for (INT j0 = 0; j0 < pImages[i].nHeight; j0 += nPartRows)
        parts.push_back(Part{i, j0, std::min(nPartRows, pImages[i].nHeight - j0)});
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Parts write separate destination rows and only read the matrix, the table and the fast lines,
  // so their order does not matter. It captures locals by reference: a runner has to finish all
  // parts before it returns.
  auto run = [&](size_t k) {
    const Part& p = parts[k];
    const BYTE* pSrc = pImages[p.image].pSrc + static_cast<size_t>(p.j0) * srcStride;
    BYTE* pDst = pImages[p.image].pDst + static_cast<size_t>(p.j0) * dstStride;
    if (bFast)
      FastRows(*this, m_fast, pSrc, pDst, nWidth, p.n);
    else
      HalftonePlain(*this, table, pSrc, pDst, nWidth, p.n);
    return true;
  };
  // Without a usable runner, or with a single part, the work is done on the calling thread. The
  // results of run can be ignored there because it always returns true.
  if (!pRunner || !*pRunner || parts.size() < 2) {
    for (size_t k = 0; k < parts.size(); ++k) run(k);
    return true;
  }
  return (*pRunner)(parts.size(), run);
}

// Converts each image from top to bottom in steps and calls the hook before (false) and after
// (true) each step. Parallel work is split by image, not by step, so the steps of one image stay
// in order, while hooks of different images may overlap if the runner works in parallel.
bool HalftoneMatrix::HalftoneInSteps(const Rows* pImages, const INT* pnRows, size_t nImages, INT nWidth,
                                     INT nContrast, INT nBrightness, const PartRunner* pRunner,
                                     const StepHook& hook) {
  if (!IsLoaded() && !SetDitherMatrix(&kHalftoneThresholds16[0][0], 16, 16)) return false;
  if ((!pImages || !pnRows) && nImages) return false;
  INT nTallest = 0;
  for (size_t i = 0; i < nImages; ++i) {
    // pnRows may exceed the image height but not fall below it; the extra rows are reported to the
    // hook and not converted.
    if (!pImages[i].pSrc || !pImages[i].pDst || pnRows[i] < pImages[i].nHeight) return false;
    nTallest = std::max(nTallest, pImages[i].nHeight);
  }
  // Unlike HalftoneImages, this does not stop when all images are without rows: pnRows may still
  // call for hook steps. That is also why PrepareFast is tied to nTallest > 0 below.
  if (nWidth <= 0 || nImages == 0) return true;
  BYTE table[256];
  BuildToneTable(nContrast, nBrightness, table);
  // Prepared here, before the parts read the lines side by side.
  const bool bFast = nTallest > 0 && FastPathsEnabled() && PrepareFast(*this, m_fast, table, nWidth, nTallest);
  const size_t srcStride = static_cast<size_t>(RowStride(nWidth, 8));
  const size_t dstStride = static_cast<size_t>(RowStride(nWidth, 1));
  // Steps start at a multiple of the matrix height, as the parts of
  // HalftoneImages do.
  const size_t cbMatrixRows = srcStride * static_cast<size_t>(Height());
  // Rounds down to whole matrix passes, but takes at least one, so a step can exceed
  // kHalftoneStepBytes when a single pass already does.
  const INT nStepRows = Height() * static_cast<INT>(std::max<size_t>(1, kHalftoneStepBytes / cbMatrixRows));
  auto run = [&](size_t i) {
    const Rows& image = pImages[i];
    for (INT j0 = 0; j0 < pnRows[i]; j0 += nStepRows) {
      const INT j1 = std::min(pnRows[i], j0 + nStepRows);
      // A false from the hook ends this image at once: before the step its rows stay unconverted,
      // after the step they are already written. Without a runner, the images that follow are not
      // started either.
      if (hook && !hook(i, j0, j1, false)) return false;
      // With steps of 64 rows, pnRows = 150 and a height of 100, the steps 0-64, 64-128 and
      // 128-150 give n = 64, 36 and -28: the last one only calls the hook.
      const INT n = std::min(j1, image.nHeight) - j0;
      if (n > 0) {
        const BYTE* pSrc = image.pSrc + static_cast<size_t>(j0) * srcStride;
        BYTE* pDst = image.pDst + static_cast<size_t>(j0) * dstStride;
        if (bFast)
          FastRows(*this, m_fast, pSrc, pDst, nWidth, n);
        else
          HalftonePlain(*this, table, pSrc, pDst, nWidth, n);
      }
      if (hook && !hook(i, j0, j1, true)) return false;
    }
    return true;
  };
  if (!pRunner || !*pRunner || nImages < 2) {
    for (size_t i = 0; i < nImages; ++i)
      if (!run(i)) return false;
    return true;
  }
  return (*pRunner)(nImages, run);
}

// ---- Scaled conversion ------------------------------------------------------

namespace {

// The weights 5, 9 and 2 add up to 16, so white stays exactly 255 and equal channels keep their
// value. Pure red gives 1275 / 16 = 79.
inline BYTE GreyOf(unsigned r, unsigned g, unsigned b) { return static_cast<BYTE>((5 * r + 9 * g + 2 * b) / 16); }
inline BYTE GreyOfEntry(DWORD e) { return GreyOf((e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF); }

// How the pixels of one source are read.
struct SourceFormat {
  const BYTE* pBits = nullptr;
  long long stride = 0;
  long long rows = 0;
  INT bitCount = 0;
  INT layout = 0;  // 16 and 32 bits: the colour layout
  const DWORD* pColors = nullptr;
  bool readable = false;  // false: the grey buffer is left as it is
  // Columns and rows a sample may take: the source rectangle inside the image.
  long long colLo = 0, colHi = -1, rowLo = 0, rowHi = -1;
};

// Collects how to read the source and which columns and rows may be touched. An unsupported depth
// or an unknown colour layout leaves readable false. A rectangle outside the image leaves an empty
// range, lo > hi, which the callers and SampleRow test before they clamp.
SourceFormat MakeFormat(const BYTE* pBits, long long stride, long long rows, INT bitCount, const DWORD* pColors,
                        DWORD dwCompression, long long srcX, long long srcY, long long w, long long h) {
  SourceFormat f;
  f.pBits = pBits;
  f.stride = stride;
  f.rows = rows;
  f.bitCount = bitCount;
  f.pColors = pColors;
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24: f.readable = true; break;
    case 16:
      f.layout = GetRgb16Layout(dwCompression, pColors);
      f.readable = f.layout != 0;
      break;
    case 32:
      f.layout = GetRgb32Layout(dwCompression, pColors);
      f.readable = f.layout != 0;
      break;
    default: break;
  }
  // The image width is not passed in, so columns are limited by what a stored row holds: a 4-byte
  // stride at 1 bit allows columns 0 to 31.
  const long long imageCols = bitCount > 0 && stride > 0 ? stride * 8 / bitCount : 0;
  f.colLo = std::max<long long>(srcX, 0);
  f.colHi = std::min<long long>(srcX + w - 1, imageCols - 1);
  // Stored rows of the rectangle: R - srcY - h to R - 1 - srcY.
  f.rowLo = std::max<long long>(rows - srcY - h, 0);
  f.rowHi = std::min<long long>(rows - 1 - srcY, rows - 1);
  return f;
}

// Reads one pixel, with row and x already clamped by the caller. Palette depths without a colour
// table read as 0.
BYTE ReadGrey(const SourceFormat& f, const BYTE* row, long long x) {
  switch (f.bitCount) {
    case 1:
      if (f.pColors == nullptr) return 0;
      // The leftmost pixel sits in the highest bit; at 4 bits the even column is likewise the high
      // half of the byte.
      return GreyOfEntry(f.pColors[(row[x / 8] >> (7 - x % 8)) & 1]);
    case 4:
      if (f.pColors == nullptr) return 0;
      return GreyOfEntry(f.pColors[(x % 2) ? row[x / 2] & 0x0F : row[x / 2] >> 4]);
    case 8:
      if (f.pColors == nullptr) return 0;
      return GreyOfEntry(f.pColors[row[x]]);
    case 16: {
      const unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
      // Layout 1 has five bits per channel, the other one six for green. Each channel is stretched
      // so that its largest value becomes 255.
      if (f.layout == 1) return GreyOf(((w >> 10) & 31) * 255 / 31, ((w >> 5) & 31) * 255 / 31, (w & 31) * 255 / 31);
      return GreyOf(((w >> 11) & 31) * 255 / 31, ((w >> 5) & 63) * 255 / 63, (w & 31) * 255 / 31);
    }
    case 24: return GreyOf(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default:  // 32
      if (f.layout == 3) return GreyOf(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
      return GreyOf(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
  }
}

// Greys of n pixels of 24 bits (blue, green, red), eight at a time, with the
// same arithmetic: 5 R + 9 G + 2 B stays below 4096.
__attribute__((target("ssse3"))) long long GreyRow24Ssse3(const BYTE* p, long long n, BYTE* grey) {
  // Needs SSSE3, so it is called only after g_hasSsse3 was checked. It handles whole groups of
  // eight and returns how many pixels are done; the caller converts the up to seven left.
  const __m128i k5 = _mm_set1_epi16(5), k9 = _mm_set1_epi16(9), k2 = _mm_set1_epi16(2);
  long long i = 0;
  for (; i + 8 <= n; i += 8, p += 24) {
    __m128i B, G, R;  // bytes blue, green, red
    SplitPixels3x8(p, B, G, R);
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(R, k5), _mm_mullo_epi16(G, k9)), _mm_mullo_epi16(B, k2));
    // The largest sum is 16 * 255 = 4080, which shifts to 255, so the pack never has to saturate.
    const __m128i g = _mm_srli_epi16(sum, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(grey + i), _mm_packus_epi16(g, g));
  }
  return i;
}

const bool g_hasSsse3 = __builtin_cpu_supports("ssse3");

// 32 fraction bits: 1.0 becomes exactly 1 << 32, which SampleRow compares against. The cast cuts
// towards zero, so -1.0 becomes -4294967295, and a mirrored walk from 9.0 lands just above 8,
// still column 8 after the shift.
inline long long ToFixed(double v) { return static_cast<long long>(v * 4294967296.0 + 0.5); }

inline long long ClampColumn(long long col, long long D, long long clamp, const SourceFormat& f) {
  // A backward step runs towards the left edge, so clamp is the lower limit there; for a forward
  // step it is the upper one.
  if (D < 1) {
    if (col < clamp) col = clamp;
  } else if (col > clamp) {
    col = clamp;
  }
  // std::clamp requires colLo <= colHi, which SampleRow makes sure of before it calls this.
  return std::clamp(col, f.colLo, f.colHi);
}

// Fills grey with n samples of one stored row. X is the 32.32 position of the first sample and D
// the step between samples.
void SampleRow(const SourceFormat& f, long long storedRow, long long X, long long D, long long clamp, long long n,
               BYTE* grey) {
  // Leaves the buffer alone; both callers allocate it zeroed, so such a source reads as grey 0
  // throughout.
  if (!f.readable || f.colHi < f.colLo) return;
  // A source without bits is not an error: it also reads as grey 0.
  if (f.pBits == nullptr) {
    std::memset(grey, 0, static_cast<size_t>(n));
    return;
  }
  const BYTE* row = f.pBits + storedRow * f.stride;
  const long long first = X >> 32;
  // One source column per destination pixel, all inside: read straight on.
  if (FastPathsEnabled() && D == (1LL << 32) && ClampColumn(first, D, clamp, f) == first &&
      ClampColumn(first + n - 1, D, clamp, f) == first + n - 1) {
    if (f.bitCount == 24) {
      const BYTE* p = row + 3 * first;
      const long long done = g_hasSsse3 ? GreyRow24Ssse3(p, n, grey) : 0;
      p += 3 * done;
      for (long long i = done; i < n; ++i, p += 3) grey[i] = GreyOf(p[2], p[1], p[0]);
      return;
    }
    if (f.bitCount == 32) {
      const BYTE* p = row + 4 * first;
      // Byte 1 is green in both layouts; red is at 2 or 0, and blue at the other end, 2 - r.
      const int r = f.layout == 3 ? 2 : 0;
      for (long long i = 0; i < n; ++i, p += 4) grey[i] = GreyOf(p[r], p[1], p[2 - r]);
      return;
    }
  }
  // When enlarging, neighbouring samples often fall on the same column, and its grey is reused.
  // Columns are never negative, so -1 forces the first read.
  long long previous = -1;
  BYTE value = 0;
  for (long long i = 0; i < n; ++i, X += D) {
    const long long col = ClampColumn(X >> 32, D, clamp, f);
    if (col != previous) {
      value = ReadGrey(f, row, col);
      previous = col;
    }
    grey[i] = value;
  }
}

// Thresholds n grey values of top-down line y for destination x = x0 + j
// into bit (bitBase + j) of a line; only bits below lineBits are written.
struct Dither {
  // Both callers fill these members by position, so their order must not change. Init has to run
  // afterwards, before the first Line.
  bool b1200;
  DWORD toneCurve;
  INT brightness, contrast;
  INT ditherX, ditherY;
  BYTE lut[256];  // the tone mapping and the curve in one table

  void Init() {
    for (int v = 0; v < 256; ++v) {
      BYTE t = static_cast<BYTE>(v);
      // Tone comes before the curve, and the curve is left out for b1200. Map repeats the same
      // steps for the plain path; the two must stay equal or the paths give different bits.
      if (brightness != 0 || contrast != 0) t = ApplyPixelTone(t, contrast, brightness);
      if (!b1200 && toneCurve) t = kHalftoneToneCurve[t];
      lut[v] = t;
    }
  }

  BYTE Threshold(long long x, long long y) const {
    // The first index is the column, the second the row. The 1200 table repeats after 24 columns,
    // the default after 16; both repeat after 16 rows.
    if (b1200) return kM24[Mod(x + ditherX, 24)][Mod(y + ditherY, 16)];
    return kHalftoneThresholds16[Mod(x + ditherX, 16)][Mod(y + ditherY, 16)];
  }

  BYTE Map(BYTE v) const {
    if (brightness != 0 || contrast != 0) v = ApplyPixelTone(v, contrast, brightness);
    if (!b1200 && toneCurve) v = kHalftoneToneCurve[v];
    return v;
  }

  // Pixels j in [jLo, jHi) go to bit (bitBase + j) of line; x = x0 + j.
  void Line(const BYTE* grey, long long jLo, long long jHi, long long x0, long long y, BYTE* line,
            long long bitBase) const {
    if (jLo >= jHi) return;
    // The plain path sets or clears each bit on its own and computes every threshold afresh; the
    // code below must give the same line.
    if (!FastPathsEnabled()) {
      for (long long j = jLo; j < jHi; ++j) {
        const long long bit = bitBase + j;
        const BYTE mask = static_cast<BYTE>(0x80 >> (bit % 8));
        if (Map(grey[j]) > Threshold(x0 + j, y))
          line[bit / 8] |= mask;
        else
          line[bit / 8] &= static_cast<BYTE>(~mask);
      }
      return;
    }
    const int period = b1200 ? 24 : 16;
    // The line's thresholds repeated, so that 16 can be read from any phase.
    alignas(16) BYTE thr[24 + 16];
    const long long ym = Mod(y + ditherY, 16);
    // xi stays below the period, at most 23, so a 16-byte load ends at index 39, the last one
    // filled.
    for (int k = 0; k < period + 16; ++k) thr[k] = b1200 ? kM24[k % period][ym] : kHalftoneThresholds16[k % period][ym];
    long long xi = Mod(x0 + jLo + ditherX, period);
    long long bit = bitBase + jLo;
    const long long bitEnd = bitBase + jHi;
    long long j = jLo;
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    while (bit < bitEnd) {
      // Only whole bytes may be stored without a merge, hence the alignment test and at least 16
      // pixels to go. Everything else takes the masked way below.
      if (bit % 8 == 0 && bitEnd - bit >= 16) {
        // Sixteen whole pixels: v > t as a signed compare of v ^ 0x80.
        alignas(16) BYTE mapped[16];
        for (int t = 0; t < 16; ++t) mapped[t] = lut[grey[j + t]];
        const __m128i v = _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(mapped)), flip);
        const __m128i th = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(thr + xi)), flip);
        const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, th)));
        line[bit / 8] = g_bitReverse[bits & 0xFF];
        line[bit / 8 + 1] = g_bitReverse[bits >> 8];
        bit += 16;
        j += 16;
        xi += 16;
        // One subtraction is enough, as 16 never exceeds the period. At period 16 the phase comes
        // back to where it was.
        if (xi >= period) xi -= period;
        continue;
      }
      const int start = static_cast<int>(bit % 8);
      const int count = static_cast<int>(std::min<long long>(8 - start, bitEnd - bit));
      unsigned out = 0;
      for (int t = 0; t < count; ++t, ++j) {
        if (lut[grey[j]] > thr[xi]) out |= 0x80u >> (start + t);
        if (++xi == period) xi = 0;
      }
      // Covers just the bits of this piece: start 2 and count 3 give 0x3F & ~0x07 = 0x38. The
      // other bits of the byte keep what was there.
      const unsigned mask = ((0xFFu >> start) & ~(0xFFu >> (start + count))) & 0xFF;
      BYTE& dst = line[bit / 8];
      dst = static_cast<BYTE>((dst & ~mask) | out);
      bit += count;
    }
  }
};

}  // namespace

// Scales a source rectangle by nearest-neighbour sampling and dithers it into a one-bit image. A
// negative destination width or height mirrors that axis. The result is 1 on every path, so it
// does not tell whether anything was drawn.
INT ConvertImage(const BYTE* pSrc, BYTE* pDst, INT nSrcX, INT nSrcY, INT nDstX, INT nDstY, INT nSrcWidth,
                 INT nSrcHeight, INT nDstWidth, INT nDstHeight, INT nSrcStride, INT nDstStride, const DWORD* pColors,
                 INT nSrcBitCount, INT nDitherX, INT nDitherY, INT nSrcRows, INT nDstRows, DWORD dwCompression,
                 DWORD dwToneCurve, INT nBrightness, INT nContrast, INT nPrintQuality) {
  if (pDst == nullptr || nDstWidth == 0 || nDstHeight == 0 || nSrcWidth <= 0 || nSrcHeight <= 0 || nSrcRows <= 0 ||
      nSrcStride <= 0 || nDstStride <= 0 || nDstRows <= 0)
    return 1;
  const long long w = nSrcWidth, h = nSrcHeight;
  const long long n = nDstWidth < 0 ? -static_cast<long long>(nDstWidth) : nDstWidth;
  const long long absH = nDstHeight < 0 ? -static_cast<long long>(nDstHeight) : nDstHeight;
  const long long R = nSrcRows;
  const SourceFormat f = MakeFormat(pSrc, nSrcStride, R, nSrcBitCount, pColors, dwCompression, nSrcX, nSrcY, w, h);
  // The rectangle has no stored row inside the image; the row clamp further down needs a range
  // that is not empty.
  if (f.rowHi < f.rowLo) return 1;
  // Zeroed because SampleRow may leave the buffer unfilled.
  std::unique_ptr<BYTE[]> grey(new (std::nothrow) BYTE[static_cast<size_t>(n)]());
  if (!grey) return 1;
  Dither dither{nPrintQuality == kDpi1200, dwToneCurve, nBrightness, nContrast, nDitherX, nDitherY, {}};
  dither.Init();

  double x0, xStep;
  long long xClamp;
  if (nDstWidth >= 0) {
    x0 = nSrcX;
    xStep = static_cast<double>(w) / static_cast<double>(n);
    xClamp = nSrcX + w - 1;
  } else {
    // Mirrored: starts one step before the right edge and walks left. For nSrcX = 0, w = 100 and n
    // = 200 the positions are 99.5, 99.0, 98.5 and so on, columns 99, 99, 98, with 0 as the limit.
    x0 = static_cast<double>(nSrcX) + static_cast<double>(w) - static_cast<double>(w) / static_cast<double>(n);
    xStep = -static_cast<double>(w) / static_cast<double>(n);
    xClamp = nSrcX;
  }
  double y0, yStep;
  long long yClamp;
  if (nDstHeight >= 0) {
    // Starts at the lowest stored row of the rectangle, its bottom line, because the loop below
    // fills the destination from the bottom up. The mirrored case starts at the top line and steps
    // down.
    y0 = static_cast<double>(R - nSrcY - h);
    yStep = static_cast<double>(h) / static_cast<double>(absH);
    yClamp = R - 1 - nSrcY;
  } else {
    y0 = static_cast<double>(R - nSrcY) - static_cast<double>(h) / static_cast<double>(absH);
    yStep = -static_cast<double>(h) / static_cast<double>(absH);
    yClamp = R - h - nSrcY;
  }
  const long long X = ToFixed(x0), DX = ToFixed(xStep);
  long long Y = ToFixed(y0);
  const long long DY = ToFixed(yStep);

  // Destination pixels inside the destination image only.
  const long long dstBits = static_cast<long long>(nDstStride) * 8;
  // Line needs bit positions that are not negative and lie inside the stride. With nDstX = -5 and
  // n = 20 the pixels 5 to 19 go to bits 0 to 14; with nDstX = 20 and a 4-byte stride only pixels
  // 0 to 11 are kept.
  const long long jLo = std::clamp<long long>(-static_cast<long long>(nDstX), 0, n);
  const long long jHi = std::clamp<long long>(dstBits - nDstX, jLo, n);

  long long previousRow = -1;
  for (long long k = 0; k < absH; ++k, Y += DY) {
    const long long y = nDstY + absH - 1 - k;
    long long row = Y >> 32;
    if (DY < 1) {
      if (row < yClamp) row = yClamp;
    } else if (row > yClamp) {
      row = yClamp;
    }
    row = std::clamp(row, f.rowLo, f.rowHi);
    // Several destination lines may share a source row when enlarging; the greys are kept and only
    // the dithering is done again, since thresholds change with y.
    if (row != previousRow) {
      SampleRow(f, row, X, DX, xClamp, n, grey.get());
      previousRow = row;
    }
    // The destination is stored bottom-up as well. Lines outside it are skipped, while Y still
    // advances in the loop header and keeps the later lines in step.
    const long long storedDst = static_cast<long long>(nDstRows) - 1 - y;
    if (storedDst < 0 || storedDst >= nDstRows) continue;
    dither.Line(grey.get(), jLo, jHi, nDstX, y, pDst + storedDst * nDstStride, nDstX);
  }
  return 1;
}

// Converts only the piece pPart of the scaled destination. pLines receives its bottom line first,
// and each nLineStep leads to the line above. Mirroring is not offered: sizes must be positive. As
// in ConvertImage, the result is always 1.
INT ConvertBitmap(CApiObjBitmap* pBitmap, INT nSrcX, INT nSrcY, INT nSrcWidth, INT nSrcHeight, INT nDstX, INT nDstY,
                  INT nDstWidth, INT nDstHeight, const RECT* pPart, BYTE* pLines, INT nLineStep, DWORD dwToneCurve,
                  INT nBrightness, INT nContrast, INT nPrintQuality) {
  if (pBitmap == nullptr || pPart == nullptr || pLines == nullptr || nDstWidth <= 0 || nDstHeight <= 0 ||
      nSrcWidth <= 0 || nSrcHeight <= 0)
    return 1;
  const BITMAPINFOHEADER* pHeader = pBitmap->GetBitmapInfo();
  if (pHeader == nullptr || pHeader->biHeight <= 0) return 1;
  const long long R = pHeader->biHeight;
  const long long w = nSrcWidth, h = nSrcHeight, W = nDstWidth, H = nDstHeight;
  const long long partW = static_cast<long long>(pPart->right) - pPart->left;
  const long long partH = static_cast<long long>(pPart->bottom) - pPart->top;
  if (partW <= 0 || partH <= 0) return 1;
  const SourceFormat f =
      MakeFormat(static_cast<const BYTE*>(pBitmap->GetBits()), pBitmap->GetStride(), R, pHeader->biBitCount,
                 reinterpret_cast<const DWORD*>(pBitmap->GetColorTable()), pHeader->biCompression, nSrcX, nSrcY, w, h);
  if (f.rowHi < f.rowLo) return 1;
  std::unique_ptr<BYTE[]> grey(new (std::nothrow) BYTE[static_cast<size_t>(partW)]());
  if (!grey) return 1;
  // With offsets of 0 the thresholds depend only on absolute destination coordinates, so the
  // dither pattern continues across neighbouring parts.
  Dither dither{nPrintQuality == kDpi1200, dwToneCurve, nBrightness, nContrast, 0, 0, {}};
  dither.Init();

  const double xStep = static_cast<double>(w) / static_cast<double>(W);
  // Starts where a conversion of the whole rectangle would stand at the part's left edge. If the
  // part begins left of the rectangle, the position lies before it, but those pixels are cut off
  // by jLo.
  const long long X = ToFixed(static_cast<double>(nSrcX) + static_cast<double>(pPart->left - static_cast<long long>(nDstX)) * xStep);
  const long long DX = ToFixed(xStep);
  const long long xClamp = nSrcX + w - 1;
  const double yStep = static_cast<double>(h) / static_cast<double>(H);
  // Destination lines below the part: nDstY = 0, H = 100 and bottom = 60 give 40, so Y starts 40
  // steps up. It is negative when the part reaches below the rectangle.
  const long long skip = nDstY + H - pPart->bottom;
  long long Y = ToFixed(static_cast<double>(R - nSrcY - h) + static_cast<double>(skip) * yStep);
  const long long DY = ToFixed(yStep);
  const long long yClamp = R - 1 - nSrcY;

  // Only pixels of the destination rectangle are produced.
  const long long jLo = std::clamp<long long>(nDstX - static_cast<long long>(pPart->left), 0, partW);
  const long long jHi = std::clamp<long long>(nDstX + W - pPart->left, jLo, partW);

  long long previousRow = -1;
  BYTE* line = pLines;
  for (long long k = 0; k < partH; ++k, Y += DY, line += nLineStep) {
    const long long y = pPart->bottom - 1 - k;
    // The step is never negative here, so only the upper limit is needed; rowLo catches positions
    // below the rectangle.
    long long row = std::min(Y >> 32, yClamp);
    row = std::clamp(row, f.rowLo, f.rowHi);
    if (row != previousRow) {
      SampleRow(f, row, X, DX, xClamp, partW, grey.get());
      previousRow = row;
    }
    // Lines of the part above or below the rectangle stay as the caller left them; line and Y
    // still move on.
    if (y < nDstY || y >= nDstY + H) continue;
    // Bit 0 of a line is the part's left edge, whereas the thresholds go by the absolute x.
    dither.Line(grey.get(), jLo, jHi, pPart->left, y, line, 0);
  }
  return 1;
}

}  // namespace rndr
