// Local memory handles (the allocator behind buffers that system calls hand
// out, such as FormatMessageW's and security descriptors) and the
// arithmetic helpers of the Windows memory and math interfaces.
#pragma once

#include "platform/types.h"

#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Fixed blocks only: the handle is the block's address. Other flags than
// LMEM_ZEROINIT give ERROR_INVALID_PARAMETER.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Frees a block of LocalAlloc (or of a call that allocates with it); null is
// accepted. Returns null on success.
HLOCAL LocalFree(HLOCAL hMem);

// nNumber x nNumerator / nDenominator with a 64-bit intermediate product,
// rounded to the nearest integer, halves away from zero (MulDiv(5, 1, 2) is
// 3, MulDiv(-5, 1, 2) is -3). A denominator of 0 gives 0 (the driver's
// device computations rely on that; Windows answers -1 there). A result
// outside the 32-bit range gives -1, as on Windows.
INT MulDiv(INT nNumber, INT nNumerator, INT nDenominator);
