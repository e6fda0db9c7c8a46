/*
 * Each decoder walks its input once, keeps no state between calls and returns nullopt for
 * truncated data instead of a partial result; empty input is valid.
 */
#include "pcl_decoders.h"

namespace pcltest {

std::optional<std::vector<uint8_t>> DecodeRunLength(const uint8_t* p, size_t n) {
  if (n % 2) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; i += 2) out.insert(out.end(), static_cast<size_t>(p[i]) + 1, p[i + 1]);
  return out;
}

std::optional<std::vector<uint8_t>> DecodePackBits(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < n) {
    const uint8_t c = p[i++];
    if (c < 128) {
      const size_t count = static_cast<size_t>(c) + 1;
      // i never exceeds n here, so the subtraction cannot wrap.
      if (n - i < count) return std::nullopt;
      out.insert(out.end(), p + i, p + i + count);
      i += count;
    } else if (c > 128) {
      if (i >= n) return std::nullopt;
      // For example, control byte 254 gives 257 - 254 = 3 copies.
      out.insert(out.end(), 257 - static_cast<size_t>(c), p[i++]);
    }
  }
  return out;
}

std::optional<std::vector<uint8_t>> DecodeDeltaRow(const uint8_t* p, size_t n, const std::vector<uint8_t>& seed) {
  std::vector<uint8_t> row = seed;
  size_t pos = 0;
  size_t i = 0;
  while (i < n) {
    const uint8_t cmd = p[i++];
    const size_t count = (cmd >> 5) + 1;
    size_t offset = cmd & 0x1F;
    if (offset == 31) {
      uint8_t extra;
      // An offset of exactly 31 still needs a 0 byte; 31, 255, 2 adds up to 288.
      do {
        if (i >= n) return std::nullopt;
        extra = p[i++];
        offset += extra;
      } while (extra == 255);
    }
    pos += offset;
    if (n - i < count) return std::nullopt;
    // Dropped bytes still advance pos, and i below, keeping later commands aligned.
    for (size_t k = 0; k < count; ++k, ++pos)
      if (pos < row.size()) row[pos] = p[i + k];
    i += count;
  }
  return row;
}

}  // namespace pcltest
