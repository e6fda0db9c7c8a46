// Eight 3-byte pixels (24 bytes) split into three vectors of 16-bit lanes:
// the first, second and third byte of each pixel.
#pragma once

#include <emmintrin.h>
#include <tmmintrin.h>

#include "platform/types.h"

namespace rndr {

// Gathers every third byte from two loads with byte shuffles and joins the halves with OR. The CPU
// must support SSSE3, which the caller has to establish before calling.
__attribute__((target("ssse3"))) inline void SplitPixels3x8(const BYTE* p, __m128i& first, __m128i& second,
                                                             __m128i& third) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Loads only 8 bytes, so nothing beyond p + 23 is read.
  const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
  // Index -1 yields zero, which widens each value to 16 bits and leaves the other half's lanes
  // free. Bytes 2 and 5 of hi are p[18] and p[21].
  first = _mm_or_si128(_mm_shuffle_epi8(lo, _mm_setr_epi8(0, -1, 3, -1, 6, -1, 9, -1, 12, -1, 15, -1, -1, -1, -1, -1)),
                       _mm_shuffle_epi8(hi, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, -1, 5, -1)));
  second = _mm_or_si128(_mm_shuffle_epi8(lo, _mm_setr_epi8(1, -1, 4, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1, -1)),
                        _mm_shuffle_epi8(hi, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, 3, -1, 6, -1)));
  third = _mm_or_si128(_mm_shuffle_epi8(lo, _mm_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1)),
                       _mm_shuffle_epi8(hi, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, -1, 4, -1, 7, -1)));
}

}  // namespace rndr
