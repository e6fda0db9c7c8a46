// The renderer's own dither table; the 16 x 16 matrix and the tone curve
// are the framework's (framework/drawing/halftone_tables.h).
#pragma once

#include "platform/types.h"

namespace rndr {

extern const BYTE kM24[24][16];

}  // namespace rndr
