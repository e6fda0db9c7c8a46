// A 64-bit intermediate result brought back into the 32-bit range of a
// device coordinate.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/types.h"

inline LONG Clamp32(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
