// Helpers shared by the emitter's drawing and image sources.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/types.h"

class CApiPrintJob;
class CPdlTpdl;

#define TRACE_SCOPE_PS(name) ZV_TRACE_SCOPE(name)

namespace ps_detail {

// The rows of a bitmap whose header gives biHeight (negative for a top-down
// bitmap); the magnitude of the lowest 32-bit value does not fit a LONG, so
// the count is 64-bit.
inline LONGLONG AbsRows(LONG biHeight) { return biHeight < 0 ? -static_cast<LONGLONG>(biHeight) : biHeight; }

// Bytes to the job after the operator writer's pending line.
void WriteRaw(CPdlTpdl* pOwner, const void* p, size_t n);

// The ASCII85 groups of the bytes (a whole group of zeros as "z", a final
// group of k bytes as k + 1 characters), without brackets; the characters
// written.
size_t Ascii85Groups(const BYTE* pIn, size_t n, char* pOut);

// The job's main settings block, or null when it is missing or short.
const BYTE* PdMain(CApiPrintJob* pJob);

template <typename T>
T Read(const BYTE* p, size_t offset) {
  T v{};
  if (p) std::memcpy(&v, p + offset, sizeof(T));
  return v;
}

}  // namespace ps_detail
