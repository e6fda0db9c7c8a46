// The driver's own DeviceCapabilities index, answered by the
// printer-interface library and asked by the profile store.
#pragma once

#include "platform/types.h"

// The output-bin numbers, one WORD each.
inline constexpr WORD kDcZvOutBins = 1001;
