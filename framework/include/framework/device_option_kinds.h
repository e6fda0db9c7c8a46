// The setup record's device-option flag (+8) that an installed device option
// of a kind sets: duplex unit bit 0, hard disk bit 1, RAM disk bit 2, the
// kind-20 unit bit 7; 0 for kinds without a flag.
#pragma once

#include "platform/types.h"

namespace zv {

inline constexpr DWORD DeviceOptionKindFlag(DWORD dwKind) {
  switch (dwKind) {
    case 5:
      return 1u << 0;
    case 3:
    case 6:
      return 1u << 1;
    case 4:
      return 1u << 2;
    case 20:
      return 1u << 7;
    default:
      return 0;
  }
}

}  // namespace zv
