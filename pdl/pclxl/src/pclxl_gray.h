// Grey levels of the paint sources: the weighting of red, green and blue
// and the brightness and contrast transfer of grey output. Private to
// pdl_pclxl.
#pragma once

#include "platform/types.h"

namespace xl_gray {

// (5 R + 9 G + 2 B) / 16.
inline BYTE Weight(BYTE r, BYTE g, BYTE b) {
  return static_cast<BYTE>((5u * r + 9u * g + 2u * b) >> 4);
}

inline BYTE Clamp(FLOAT v) {
  if (v < 0) return 0;
  if (v >= 255) return 255;
  return static_cast<BYTE>(v);
}

// Contrast c and then brightness b (each -100 .. 100; 0 leaves the level).
inline BYTE Transfer(BYTE g, INT c, INT b) {
  if (c != 0) {
    const FLOAT square = 0.000025f * static_cast<FLOAT>(c) * static_cast<FLOAT>(c);
    const FLOAT f = static_cast<FLOAT>(1.0 + 0.0075 * c + static_cast<double>(square));
    g = Clamp((static_cast<FLOAT>(g) - 128.0f) * f + 128.0f);
  }
  if (b != 0) g = Clamp(static_cast<FLOAT>(g) + static_cast<FLOAT>(b) * 0.005f * 255.0f);
  return g;
}

}  // namespace xl_gray
