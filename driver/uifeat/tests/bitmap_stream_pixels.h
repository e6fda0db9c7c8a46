// The pixels of a device picture's bitmap stream, for the tests of the
// pages that show it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "uifeat/panel_3d.h"

namespace uifeattest {

// The pixels of a 24- or 32-bit bitmap stream as 0xRRGGBB in the stream's
// row order; empty when the stream does not pass the pages' check.
inline std::vector<uint32_t> StreamPixels(const BYTE* p, size_t cb) {
  zv::uifeat::BitmapStreamView v;
  if (!zv::uifeat::CheckBitmapStream(p, cb, 4096, 4096, &v)) return {};
  const int bytes = v.header.biBitCount / 8;
  const size_t stride = ((static_cast<size_t>(v.lWidth) * v.header.biBitCount + 31) / 32) * 4;
  std::vector<uint32_t> out;
  for (LONG y = 0; y < v.lHeight; ++y)
    for (LONG x = 0; x < v.lWidth; ++x) {
      const BYTE* px = v.pBits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bytes;
      out.push_back((static_cast<uint32_t>(px[2]) << 16) | (static_cast<uint32_t>(px[1]) << 8) | px[0]);
    }
  return out;
}

}  // namespace uifeattest
