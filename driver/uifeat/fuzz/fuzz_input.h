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

// Puts "-detect_leaks=0" before the fuzzer's own arguments. The pages keep
// caches of their own between inputs and fontconfig holds its process-wide
// font records where the leak checker cannot see them, so a page's target
// would report them as leaks of its first input; address and
// undefined-behaviour checks stay on.
inline void WithoutLeakCheck(int* argc, char*** argv) {
  static char noLeakCheck[] = "-detect_leaks=0";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + (args.empty() ? 0 : 1), noLeakCheck);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
}

}  // namespace uifeatfuzz
