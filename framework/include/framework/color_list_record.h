// The stored colour-adjustment list of a printer and its entries.
//
// Three printer-data values (or the same three in the user's per-printer key):
//   "JtColorListCheck"   u32, non-zero when a list is stored
//   "JtColorListLength"  u32, the number of entries N
//   "JtColorList"        the entries, packed; written as N x 104 bytes
// Older drivers used the names without the "Jt" prefix for the same values.
//
// Readers place entry i at i x stride, stride = list size / N, and use only
// the first 92 bytes of each entry (the link field behind them carries
// nothing). A stride below 92 bytes means the list is unusable: its entries
// would overlap the ones after them or run past the value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/pdmain.h"
#include "platform/types.h"

inline constexpr char kColorListCheckName[] = "JtColorListCheck";
inline constexpr char kColorListLengthName[] = "JtColorListLength";
inline constexpr char kColorListName[] = "JtColorList";
inline constexpr char kLegacyColorListCheckName[] = "ColorListCheck";
inline constexpr char kLegacyColorListLengthName[] = "ColorListLength";
inline constexpr char kLegacyColorListName[] = "ColorList";

#pragma pack(push, 1)
// The 13 values of an adjustment, in the order pdMain keeps them from +560.
struct ColorAdjValues {
  INT nHueRotation;      // degrees, -180..180
  FLOAT fHueShift[6];    // red, yellow, green, cyan, blue, magenta: -10..10
  FLOAT fBrightness;
  FLOAT fContrast;
  FLOAT fSaturation;
  FLOAT fRed;            // cyan to red balance
  FLOAT fGreen;          // magenta to green balance
  FLOAT fBlue;           // yellow to blue balance
};

// One entry of the list; the stored form is this layout.
struct ColorAdjEntry {
  INT nId;            // >= 0; pdMain's custom id selects the entry with this id
  INT nMode;          // 1 RGB balance, 3 hue/lightness/saturation (low 2 bits reach pdMain)
  INT nHue;           // selected hue 0..6 (low 3 bits reach pdMain)
  INT nSample;        // sample picture 0..2
  ColorAdjValues values;
  FLOAT fHuePoints[6];  // hue-strip boundaries
  BYTE abPadding[4];
  BYTE abLink[8];       // carries nothing in the stored form; written as zero
};
#pragma pack(pop)

static_assert(sizeof(ColorAdjValues) == 52);
static_assert(sizeof(ColorAdjEntry) == 104);
static_assert(offsetof(ColorAdjEntry, nMode) == 4);
static_assert(offsetof(ColorAdjEntry, nHue) == 8);
static_assert(offsetof(ColorAdjEntry, nSample) == 12);
static_assert(offsetof(ColorAdjEntry, values) == 16);
static_assert(offsetof(ColorAdjEntry, values.fBlue) == 64);
static_assert(offsetof(ColorAdjEntry, fHuePoints) == 68);
static_assert(offsetof(ColorAdjEntry, abPadding) == 92);
static_assert(offsetof(ColorAdjEntry, abLink) == 96);
static_assert(offsetof(PDMAIN, ColorAdj.nHue) + sizeof(ColorAdjValues) == offsetof(PDMAIN, ColorAdj.nCustomId));

inline constexpr size_t kColorAdjEntrySize = sizeof(ColorAdjEntry);
// Bytes of an entry a reader uses.
inline constexpr size_t kColorAdjEntryUsed = offsetof(ColorAdjEntry, abPadding);

// The stride of a stored list of cbList bytes and dwCount entries; 0 when
// the list is unusable (no bytes, no entries, or entries below 92 bytes).
inline size_t ColorListStride(size_t cbList, DWORD dwCount) {
  if (cbList == 0 || dwCount == 0) return 0;
  const size_t stride = cbList / dwCount;
  return stride >= kColorAdjEntryUsed ? stride : 0;
}

// Entry i of a list whose stride ColorListStride gave: at most one entry's
// bytes are copied, never past the entry's slot; the rest of *pEntry is zero.
inline void ReadColorListEntry(const BYTE* pList, size_t stride, DWORD i, ColorAdjEntry* pEntry) {
  std::memset(pEntry, 0, sizeof(*pEntry));
  std::memcpy(pEntry, pList + static_cast<size_t>(i) * stride, std::min(stride, kColorAdjEntryUsed));
}

// The first entry of the list carrying nId, copied into *pEntry; false when
// the list is unusable or no entry carries the id (*pEntry unchanged then).
inline bool FindColorListEntry(const BYTE* pList, size_t cbList, DWORD dwCount, INT nId, ColorAdjEntry* pEntry) {
  const size_t stride = ColorListStride(cbList, dwCount);
  if (!pList || stride == 0) return false;
  for (DWORD i = 0; i < dwCount; ++i) {
    ColorAdjEntry e;
    ReadColorListEntry(pList, stride, i, &e);
    if (e.nId == nId) {
      *pEntry = e;
      return true;
    }
  }
  return false;
}

// Copies an entry into pdMain: mode and hue into the word at +552 (its
// other bits kept), the sample picture and the 13 values. The selected id
// (+612) is the caller's.
inline void ApplyColorAdjEntry(const ColorAdjEntry& entry, PDMAIN& pd) {
  pd.ColorAdj.dwMode = (pd.ColorAdj.dwMode & ~0x1Fu) | (static_cast<DWORD>(entry.nMode) & 3u) |
                       ((static_cast<DWORD>(entry.nHue) & 7u) << 2);
  pd.ColorAdj.nSample = entry.nSample;
  std::memcpy(&pd.ColorAdj.nHue, &entry.values, sizeof(entry.values));
}
