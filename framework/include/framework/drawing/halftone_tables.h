// The halftone tables that the brush's solid patterns and the render
// module's one-bit conversions share.
#pragma once

#include "platform/types.h"

// The 16 x 16 threshold matrix: values 0 to 254, 254 twice and 255 never,
// so that white always prints white. kHalftoneThresholds16[r][c] is row r,
// column c.
extern const BYTE kHalftoneThresholds16[16][16];

// The tone curve applied to a grey level before it meets the matrix: it
// lightens the mid-tones (128 becomes 176), keeps 0 and 255 and never falls.
extern const BYTE kHalftoneToneCurve[256];
