// Reading a fuzz input field by field: a field past the input's end reads as
// zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace uifeatfuzz {

template <typename T>
T Take(const uint8_t*& p, size_t& n) {
  T v{};
  const size_t k = n < sizeof(T) ? n : sizeof(T);
  if (k == 0) return v;
  std::memcpy(&v, p, k);
  p += k;
  n -= k;
  return v;
}

// The next cb bytes (fewer at the input's end).
inline std::vector<uint8_t> TakeBytes(const uint8_t*& p, size_t& n, size_t cb) {
  const size_t k = n < cb ? n : cb;
  std::vector<uint8_t> v(p, p + k);
  p += k;
  n -= k;
  return v;
}

}  // namespace uifeatfuzz
