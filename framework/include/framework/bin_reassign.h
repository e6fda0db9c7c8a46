// The rule of the printer-data value "BinReassign": one 4-byte entry per
// paper source (u16 source position, u16 the bin id the source answers to),
// no bin id given to two sources. Shared by the settings object and the
// Device tab's reassignment dialog.
#pragma once

#include <cstring>

#include "platform/types.h"

inline constexpr char kBinReassignValueName[] = "BinReassign";
// The setup record's option-flag bit (+8) of a stored reassignment.
inline constexpr DWORD kBinReassignFlag = 1u << 8;

// Whether the n entries at pEntries give no bin id twice.
inline bool BinReassignIdsUnique(const BYTE* pEntries, INT n) {
  for (INT i = 0; i < n; ++i) {
    WORD a;
    std::memcpy(&a, pEntries + 4 * i + 2, sizeof(a));
    for (INT k = i + 1; k < n; ++k) {
      WORD b;
      std::memcpy(&b, pEntries + 4 * k + 2, sizeof(b));
      if (a == b) return false;
    }
  }
  return true;
}
