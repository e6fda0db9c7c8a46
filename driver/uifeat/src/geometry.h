// Small geometry helpers of the main feature set: 64-bit intermediate
// results brought back into the 32-bit range of a device coordinate, bitmap
// row counts and the plain rectangle intersection.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/types.h"

inline LONG Clamp32(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The rows of a bitmap height; a top-down bitmap gives its height negative.
inline LONGLONG AbsRows(LONG lHeight) { return lHeight < 0 ? -static_cast<LONGLONG>(lHeight) : lHeight; }

// The plain intersection; all zero when the two do not meet.
inline void PlainIntersect(RECT* pOut, const RECT& a, const RECT& b) {
  const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  *pOut = (r.left < r.right && r.top < r.bottom) ? r : RECT{0, 0, 0, 0};
}
