// The image services' fast paths give the same bytes as the plain ones; the
// plain paths stay selectable at run time, for comparison and diagnosis.
// The environment variable ZV_RNDR_PLAIN (any value but "0") starts the
// process on the plain paths.
#pragma once

namespace rndr {

bool FastPathsEnabled();
void SetFastPaths(bool bEnabled);

// The widest instructions the JPEG encoder's fast path may use, so that its
// narrower paths can be tested on processors that have the wider ones; the
// processor's own features bound it as well. Read at the start of each
// encoding call.
enum VectorLimit : int {
  kVectorSse2 = 0,   // nothing past SSE2
  kVectorSsse3 = 1,  // up to SSSE3
  kVectorSse41 = 2,  // up to SSE4.1
  kVectorAvx2 = 3,   // AVX2 without its bit instructions
  kVectorAll = 4,    // everything the processor has (the default)
};
int GetVectorLimit();
void SetVectorLimit(int nLimit);

}  // namespace rndr
