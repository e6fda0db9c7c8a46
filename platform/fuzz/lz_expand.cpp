// The LZ expander over arbitrary bytes: an expanded file is compressed
// again and expands back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/lzexpand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> out;
  if (!zv::lz::ExpandSzdd(data, size, &out, 1u << 20)) return 0;
  if (out.size() > (1u << 20)) __builtin_trap();
  if (out.size() > 4096) return 0;  // the compressor's search is quadratic
  const std::vector<BYTE> again = zv::lz::CompressSzdd(out.data(), out.size(), 'x');
  std::vector<BYTE> back;
  if (!zv::lz::ExpandSzdd(again.data(), again.size(), &back) || back != out) __builtin_trap();
  return 0;
}
