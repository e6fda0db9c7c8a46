// Arithmetic helpers of the Windows memory and math interfaces.
#pragma once

#include "platform/types.h"

// nNumber x nNumerator / nDenominator with a 64-bit intermediate product,
// rounded to the nearest integer, halves away from zero (MulDiv(5, 1, 2) is
// 3, MulDiv(-5, 1, 2) is -3). A denominator of 0 gives 0 (the driver's
// device computations rely on that; Windows answers -1 there). A result
// outside the 32-bit range gives -1, as on Windows.
INT MulDiv(INT nNumber, INT nNumerator, INT nDenominator);
