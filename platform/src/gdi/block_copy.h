// Filling and copying the rows of a block of pixels whose bounds were
// checked once for the whole block.
//
// The address-checking builds check every memcpy and memset by a call that
// walks the shadow of its whole range, which for the short rows of a window
// costs more than the copy itself. The helpers below read and write their
// rows unchecked: a caller first hands the block's first and last byte to
// TouchEnds (checked reads, so an overrun of the whole block is still
// caught), then fills or copies its rows with them. They never call the
// C library, whose calls those builds check again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "no_coverage.h"

#if defined(__clang__)
// Unchecked (nor is each step of the pointers through the block checked for
// wrapping: the block's ends lie inside one array), and never turned back
// into a call of the checked memcpy or memset. ZV_UNCHECKED is for the
// small helpers of such a function (only a function of the same checks
// can be inlined into it).
#define ZV_UNCHECKED \
  ZV_NO_COVERAGE __attribute__((no_sanitize("address", "pointer-overflow"), no_builtin("memcpy"), no_builtin("memset")))
#elif defined(__GNUC__)
#define ZV_UNCHECKED __attribute__((no_sanitize("address", "pointer-overflow")))
#else
#define ZV_UNCHECKED
#endif
#if defined(__GNUC__)
#define ZV_CHECKED_BLOCK ZV_UNCHECKED __attribute__((noinline))
#else
#define ZV_CHECKED_BLOCK ZV_UNCHECKED
#endif

namespace zv::gdi {

// Reads the first and the last of `bytes` bytes at p (none when empty),
// where the address checks see them.
inline void TouchEnds(const void* p, size_t bytes) {
  if (bytes == 0) return;
  const volatile unsigned char* q = static_cast<const volatile unsigned char*>(p);
  (void)q[0];
  (void)q[bytes - 1];
}

// The string instructions fill and copy long rows about as fast as the C
// library does; rows shorter than these take a plain loop, which the
// compiler turns into wide stores (the string instructions start slowly:
// on some processors a fill of a few hundred bytes takes them ten times
// as long as the loop).
constexpr size_t kStringFillBytes = 1024;
constexpr size_t kStringCopyBytes = 2048;

// `count` 32-bit values v from p on (p need not be aligned).
ZV_CHECKED_BLOCK inline void FillWords(unsigned char* p, size_t count, uint32_t v) {
#if defined(__x86_64__)
  if (count >= kStringFillBytes / 4) {
    asm volatile("rep stosl" : "+D"(p), "+c"(count) : "a"(v) : "memory");
    return;
  }
#endif
  for (size_t i = 0; i < count; ++i, p += 4) __builtin_memcpy(p, &v, 4);
}

// `rows` rows of `count` 32-bit values v, the first at p, each `step`
// bytes after the one before.
ZV_CHECKED_BLOCK inline void FillWordRows(unsigned char* p, ptrdiff_t step, size_t rows, size_t count, uint32_t v) {
  for (size_t r = 0; r < rows; ++r) FillWords(p + static_cast<ptrdiff_t>(r) * step, count, v);
}

// `bytes` bytes from `from` to `to`, the two ranges apart.
ZV_CHECKED_BLOCK inline void CopyBytes(unsigned char* to, const unsigned char* from, size_t bytes) {
#if defined(__x86_64__)
  if (bytes >= kStringCopyBytes) {
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
    return;
  }
#endif
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) __builtin_memcpy(to + i, from + i, 8);
  for (; i < bytes; ++i) to[i] = from[i];
}

// `bytes` bytes of value b from p on.
ZV_CHECKED_BLOCK inline void FillBytes(unsigned char* p, size_t bytes, unsigned char b) {
#if defined(__x86_64__)
  if (bytes >= kStringFillBytes) {
    asm volatile("rep stosb" : "+D"(p), "+c"(bytes) : "a"(b) : "memory");
    return;
  }
#endif
  for (size_t i = 0; i < bytes; ++i) p[i] = b;
}

}  // namespace zv::gdi
