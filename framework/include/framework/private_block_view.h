// A private block of a DEVMODE as far as its owner may read and repair it:
// the block's bytes up to its own size and never past the private area.
// Every field access goes through Has, so a block that claims more than it
// holds, or sits at the end of the area, is read and written only within
// its room.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/private_block.h"
#include "platform/types.h"

struct PrivateBlockView {
  BYTE* p;
  DWORD cb;  // the room: the block's size, within the private area

  bool Has(size_t offset, size_t width) const { return offset + width <= cb; }
  template <typename T>
  bool Get(size_t offset, T* pValue) const {
    if (!Has(offset, sizeof(T))) return false;
    std::memcpy(pValue, p + offset, sizeof(T));
    return true;
  }
  template <typename T>
  void Put(size_t offset, T value) const {
    if (Has(offset, sizeof(T))) std::memcpy(p + offset, &value, sizeof(T));
  }
  // A signed 32-bit field that must not be negative becomes 0; true when
  // it was repaired.
  bool ClampNegative(size_t offset) const {
    INT v = 0;
    if (!Get(offset, &v) || v >= 0) return false;
    Put<INT>(offset, 0);
    return true;
  }
  // A signed 32-bit field outside 0 to nMax becomes 0; true when it was
  // repaired.
  bool ClampRange(size_t offset, INT nMax) const {
    INT v = 0;
    if (!Get(offset, &v) || (v >= 0 && v <= nMax)) return false;
    Put<INT>(offset, 0);
    return true;
  }
  // Whether a text field of cch characters of cbChar bytes lies within the
  // room and holds a terminator.
  bool IsTerminated(size_t offset, size_t cch, size_t cbChar) const {
    if (!Has(offset, cch * cbChar)) return false;
    for (size_t i = 0; i < cch; ++i) {
      bool bZero = true;
      for (size_t b = 0; b < cbChar; ++b) bZero = bZero && p[offset + i * cbChar + b] == 0;
      if (bZero) return true;
    }
    return false;
  }
};

// The view of a block of pDevMode whose room is at most cbBlock bytes.
inline PrivateBlockView ViewPrivateBlock(DEVMODEW* pDevMode, PrivateBlockHeader* pBlock, DWORD cbBlock) {
  return PrivateBlockView{reinterpret_cast<BYTE*>(pBlock),
                          std::min(cbBlock, BytesLeftInPrivateArea(pDevMode, pBlock))};
}

// The private-area sizes of the driver's DEVMODE layouts: none, 2048, 9216
// and the current one.
inline bool IsKnownPrivateAreaSize(WORD cbExtra) {
  return cbExtra == 0 || cbExtra == 2048 || cbExtra == 9216 || cbExtra == kPrivateAreaSize;
}

// The area a block of a version needs: versions from 324 on the 9216-byte
// layout, older ones the 2048-byte one. True when a non-empty area of
// cbExtra bytes is too small for the version.
inline bool IsPrivateAreaTooSmallFor(WORD wVersion, WORD cbExtra) {
  return cbExtra != 0 && cbExtra < (wVersion < 324 ? 2048 : 9216);
}
