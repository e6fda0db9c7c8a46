// Marks a function that runs once a pixel, a row, a character or a look-up
// and whose branches say nothing of what its caller did: the fuzz builds
// (clang) leave it without coverage tracing, which would cost many times the
// work itself (every comparison of such a loop is a call there). The address
// and undefined-behaviour checks stay.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__clang__)
#define ZV_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define ZV_NO_COVERAGE
#endif

namespace zv {

// Whether two UTF-16 texts hold the same units, eight bytes at a time.
ZV_NO_COVERAGE inline bool SameUnits(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  const char16_t* p = a.data();
  const char16_t* q = b.data();
  size_t n = a.size();
  for (; n >= 4; n -= 4, p += 4, q += 4) {
    uint64_t x, y;
    std::memcpy(&x, p, sizeof x);
    std::memcpy(&y, q, sizeof y);
    if (x != y) return false;
  }
  for (; n > 0; --n, ++p, ++q)
    if (*p != *q) return false;
  return true;
}

}  // namespace zv
