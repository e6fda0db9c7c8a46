// Helpers shared by the DEVMODE operations of CPrinterData: bounded access to
// fields of a private block, and the model-header facts that the defaults and
// the TrueType-option rule depend on.
#pragma once

#include <cstddef>
#include <cstring>

#include "framework/modeldata/record.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "platform/types.h"

namespace zv::devmode {

// A field of a block, read or written only when it lies within the block's
// own dwSize (older, smaller layouts keep fewer fields).
template <typename T>
bool ReadField(const PrivateBlockHeader* pBlock, size_t offset, T* pValue) {
  if (!pBlock || pBlock->dwSize < offset || pBlock->dwSize - offset < sizeof(T)) return false;
  std::memcpy(pValue, reinterpret_cast<const BYTE*>(pBlock) + offset, sizeof(T));
  return true;
}

template <typename T>
T FieldOr(const PrivateBlockHeader* pBlock, size_t offset, T fallback = T{}) {
  T value = fallback;
  ReadField(pBlock, offset, &value);
  return value;
}

template <typename T>
bool WriteField(PrivateBlockHeader* pBlock, size_t offset, T value) {
  if (!pBlock || pBlock->dwSize < offset || pBlock->dwSize - offset < sizeof(T)) return false;
  std::memcpy(reinterpret_cast<BYTE*>(pBlock) + offset, &value, sizeof(T));
  return true;
}

// Sets or clears bits of a 32-bit field; false when the field is outside.
inline bool UpdateDword(PrivateBlockHeader* pBlock, size_t offset, DWORD dwSet, DWORD dwClear) {
  DWORD dw = 0;
  if (!ReadField(pBlock, offset, &dw)) return false;
  return WriteField(pBlock, offset, (dw & ~dwClear) | dwSet);
}

inline bool UpdateWord(PrivateBlockHeader* pBlock, size_t offset, WORD wSet, WORD wClear) {
  WORD w = 0;
  if (!ReadField(pBlock, offset, &w)) return false;
  return WriteField(pBlock, offset, static_cast<WORD>((w & ~wClear) | wSet));
}

// pdMain flag bits used here.
inline constexpr DWORD kMainFlagDeviceFontsOff = 1u << 18;
inline constexpr DWORD kMainFlagTrueTypeRuleApplied = 1u << 31;
inline constexpr size_t kMainFlags = offsetof(PDMAIN, dwFlags);

// Model-header facts (offsets from the start of the header record).
struct ModelFacts : ModelHeaderWords {
  using ModelHeaderWords::ModelHeaderWords;
  bool IsColor() const { return IsColorDevice(); }
  // Colour models of the newer families, which print with device fonts
  // under the PostScript-compatible language.
  bool PassesFontThreshold() const {
    if (!IsColor()) return false;
    const DWORD c = DeviceClass();
    const DWORD g = Family();
    return (c == 1 && g > 32) || (c == 2 && g > 27) || (c == 3 && g > 29);
  }
};

// DEVMODE codes used by the defaults.
inline constexpr SHORT kTrueTypeBitmap = 1;     // DMTT_BITMAP
inline constexpr SHORT kTrueTypeDownload = 2;   // DMTT_DOWNLOAD
inline constexpr SHORT kTrueTypeSubDevice = 3;  // DMTT_SUBDEV
inline constexpr SHORT kTrueTypeDownloadOutline = 4;

inline bool IsLetterLanguage(WORD wLanguage) { return wLanguage == 1033 || wLanguage == 4105 || wLanguage == 3084; }

}  // namespace zv::devmode
