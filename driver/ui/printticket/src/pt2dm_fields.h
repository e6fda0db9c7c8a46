// Field access of the PrintTicket readers: pdMain fields by their offset in
// PDMAIN, read and written only where the block's dwSize holds them.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "framework/byte_fields.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"

namespace pt2dm {

// The offset is in bytes and carries no type, so T has to match the field: a DWORD read at
// kMainDuplexFlags (64) would take in the duplex mode at 66 as well.
template <typename T>
T MainGet(const PrivateBlockHeader* pMain, size_t offset) {
  return zv::BlockField<T>(pMain, offset);
}

// Returns false and writes nothing when the block is null or does not hold the whole field.
template <typename T>
bool MainSet(PrivateBlockHeader* pMain, size_t offset, T value) {
  // The offset is compared first so that the unsigned subtraction cannot wrap. With dwSize 1031, a
  // WORD at 1030 has one byte left and is refused.
  if (!pMain || offset > pMain->dwSize || sizeof(T) > pMain->dwSize - offset) return false;
  std::memcpy(reinterpret_cast<BYTE*>(pMain) + offset, &value, sizeof(T));
  return true;
}

// Sets or clears the mask's bits of the field and keeps the others.
template <typename T>
bool MainSetBits(PrivateBlockHeader* pMain, size_t offset, T mask, bool on) {
  // Reads, changes and writes back the field; the result is that of MainSet, so false means the
  // bits were not stored.
  const T value = MainGet<T>(pMain, offset);
  return MainSet<T>(pMain, offset, static_cast<T>(on ? (value | mask) : (value & static_cast<T>(~mask))));
}

// The offsets come from the structure itself; the numbers beside them are enforced by the
// assertions below.
inline constexpr size_t kMainFlags = offsetof(PDMAIN, dwFlags);                         // +16
inline constexpr size_t kMainDuplexFlags = offsetof(PDMAIN, Duplex.wFlags);             // +64
inline constexpr size_t kMainDuplexMode = offsetof(PDMAIN, Duplex.wDuplex);             // +66
inline constexpr size_t kMainCustomWidth = offsetof(PDMAIN, CustomPaper.dwWidth);       // +272
inline constexpr size_t kMainCustomLength = offsetof(PDMAIN, CustomPaper.dwLength);     // +276
inline constexpr size_t kMainCustomNumber = offsetof(PDMAIN, CustomPaper.wListPosition);  // +280
inline constexpr size_t kMainCustomUnit = offsetof(PDMAIN, CustomPaper.dwUnit);         // +284
inline constexpr size_t kMainPaperSizeIdx = offsetof(PDMAIN, Paper.wPaperSizeIdx);      // +372
inline constexpr size_t kMainDestPaperSizeIdx = offsetof(PDMAIN, Paper.wDestPaperSizeIdx);  // +376
inline constexpr size_t kMainPrintSize = offsetof(PDMAIN, dwPrintSize);                 // +380
inline constexpr size_t kMainScalePercent = offsetof(PDMAIN, Scale.wScalePercent);      // +386
inline constexpr size_t kMainPagesPerSheet = offsetof(PDMAIN, Nup.wPagesPerSheet);      // +500
inline constexpr size_t kMainNupSpacing = offsetof(PDMAIN, Nup.wSpacing);               // +502
inline constexpr size_t kMainNupFlags = offsetof(PDMAIN, Nup.dwFlags);                  // +504
inline constexpr size_t kMainNupOrder = offsetof(PDMAIN, Nup.wOrder);                   // +508
inline constexpr size_t kMainFullBleed = offsetof(PDMAIN, wFullBleed);                  // +1030
inline constexpr size_t kMainPolicyFlags = offsetof(PDMAIN, Vqpm.dwPolicyFlags);        // +1816
inline constexpr size_t kMainPolicyNup = offsetof(PDMAIN, Vqpm.bNup);                   // +1822
// The farthest field of this list: a block whose dwSize is 4634 or less does not hold it, and
// MainSet then returns false.
inline constexpr size_t kMainCustomSizesPerUser = offsetof(PDMAIN, bCustomSizesPerUser);  // +4634

// These stop the build when a change to PDMAIN moves any of the fields above. Insert new members
// only where the offsets stay the same.
static_assert(kMainFlags == 16 && kMainDuplexFlags == 64 && kMainDuplexMode == 66);
static_assert(kMainCustomWidth == 272 && kMainCustomLength == 276 && kMainCustomNumber == 280 &&
              kMainCustomUnit == 284);
static_assert(kMainPaperSizeIdx == 372 && kMainDestPaperSizeIdx == 376 && kMainPrintSize == 380 &&
              kMainScalePercent == 386);
static_assert(kMainPagesPerSheet == 500 && kMainNupSpacing == 502 && kMainNupFlags == 504 && kMainNupOrder == 508);
static_assert(kMainFullBleed == 1030 && kMainPolicyFlags == 1816 && kMainPolicyNup == 1822 &&
              kMainCustomSizesPerUser == 4634);

}  // namespace pt2dm
