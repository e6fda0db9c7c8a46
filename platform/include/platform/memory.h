// Local memory handles (the allocator behind buffers that system calls hand
// out, such as FormatMessageW's and security descriptors).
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
