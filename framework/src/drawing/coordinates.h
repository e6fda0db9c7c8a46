// Coordinate arithmetic of the drawing objects: results that leave 32 bits
// are clamped, never wrapped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/types.h"

namespace zv::drawing {

inline LONG Clamp32(int64_t v) {
  return static_cast<LONG>(std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// A single-precision value truncated towards zero, clamped (NaN gives the
// lowest value).
inline LONG TruncateClamped(float v) {
  if (!(v > -2147483648.0f)) return std::numeric_limits<LONG>::min();
  if (v >= 2147483648.0f) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(v);
}

// truncate(v x factor + 0.5), computed in single precision.
inline LONG ScaleCoordinate(LONG v, FLOAT fFactor) {
  return TruncateClamped(static_cast<float>(v) * fFactor + 0.5f);
}

}  // namespace zv::drawing
