// Helpers shared by the emitter's drawing and image sources.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/types.h"

class CApiPrintJob;
class CPdlTpdl;

#define TRACE_SCOPE_PS(name) ZV_TRACE_SCOPE(name)

namespace ps_detail {

// Bytes to the job after the operator writer's pending line.
void WriteRaw(CPdlTpdl* pOwner, const void* p, size_t n);

// The job's main settings block, or null when it is missing or short.
const BYTE* PdMain(CApiPrintJob* pJob);

template <typename T>
T Read(const BYTE* p, size_t offset) {
  T v{};
  if (p) std::memcpy(&v, p + offset, sizeof(T));
  return v;
}

}  // namespace ps_detail
