// Records the render module defines and its callers fill: the clip
// rectangles of its clip-rectangle list and the request of its halftoning
// of 8-bit grey bands.
#pragma once

#include <cstddef>

#include "platform/types.h"

// One clip rectangle; right and bottom are exclusive.
struct ClipRect {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
static_assert(sizeof(ClipRect) == 16 && offsetof(ClipRect, bottom) == 12);

// A band of 8-bit grey rows to turn into 1-bit rows. Source rows are the
// width rounded up to a multiple of 4 bytes, destination rows
// ((width + 31) / 32) x 4 bytes; source row j becomes destination row j.
struct HalftoneRequest {
  const BYTE* pSource;
  BYTE* pDest;
  INT nSrcBitCount;  // 8 (not read)
  INT nDstBitCount;  // 1 (not read)
  INT nWidth;        // pixels per row
  INT nHeight;       // rows
  INT nContrast;     // -100 to 100
  INT nBrightness;   // -100 to 100
};
static_assert(sizeof(HalftoneRequest) == 40 && offsetof(HalftoneRequest, nWidth) == 24 &&
              offsetof(HalftoneRequest, nBrightness) == 36);

// One strip of the page surface for HalftonePageStrips: the strip's rows of
// drawing lTop to lBottom (exclusive), stored from halftone.pSource on in
// the page's row order, of which the first halftone.nHeight stored rows are
// halftoned as HalftoneImages does.
// pfnHalftoned, when set, is called on the thread that halftoned the strip
// once its rows were halftoned (and, erasing, filled), while the strip's
// bits are still in that thread's cache: nStrip is the strip's place in the
// call. It may read the strip's destination bits and nothing the other
// strips write; false fails the call with the thread's last error as its
// cause.
struct PageStripRequest {
  HalftoneRequest halftone;
  LONG lTop;
  LONG lBottom;
  BOOL (*pfnHalftoned)(void* pContext, size_t nStrip) = nullptr;
  void* pContext = nullptr;
};
