// The renderer's built-in dither tables.
#pragma once

#include "platform/types.h"

namespace rndr {

extern const BYTE kM16[16][16];
extern const BYTE kM24[24][16];
extern const BYTE kToneCurve[256];

}  // namespace rndr
