// The colour record of the colour plug-ins: the custom colour adjustments
// the user builds in the plug-in's dialog and the rendering core applies
// while it prints. The record is stored in printer data (and in per-user
// keys) under kColorAdjustValueName, or kRedStampColorValueName for the
// red-stamp build; readers outside this system share the layout.
//
// Every number is a little-endian 32-bit signed integer. Arrays of
// kColorAdjustSlots hold one value per adjustment a (0 None, 1-3 Custom 1 to
// Custom 3) and colour slot i (0-9), at element a * 10 + i; only slots below
// the adjustment's colour count are meaningful.
#pragma once

#include <cstddef>

#include "platform/types.h"

inline constexpr int kColorAdjustSets = 4;          // None, Custom 1 to Custom 3
inline constexpr int kColorAdjustColorsPerSet = 10;
inline constexpr int kColorAdjustSlots = kColorAdjustSets * kColorAdjustColorsPerSet;
inline constexpr size_t kColorAdjustDescriptionChars = 31;  // 30 characters and a terminator
inline constexpr DWORD kColorAdjustDataSize = 1728;

inline constexpr char16_t kColorAdjustValueName[] = u"ZVColorData2";
inline constexpr char16_t kRedStampColorValueName[] = u"RedStampColorData";

// Adjustment kinds: which two of hue, lightness and saturation are varied.
inline constexpr INT kColorKindHueLightness = 1;
inline constexpr INT kColorKindHueSaturation = 2;
inline constexpr INT kColorKindLightnessSaturation = 3;

#pragma pack(push, 1)
struct ColorAdjustData {
  INT nSelected;       // selected adjustment, 0-3
  INT nSavedDefault;   // adjustment last saved from the printer's default settings
  INT anTargetRed[kColorAdjustSlots];
  INT anTargetGreen[kColorAdjustSlots];
  INT anTargetBlue[kColorAdjustSlots];
  INT anReplaceRed[kColorAdjustSlots];
  INT anReplaceGreen[kColorAdjustSlots];
  INT anReplaceBlue[kColorAdjustSlots];
  INT anStep1[kColorAdjustSlots];  // -5 to 5: the row of the colour table
  INT anStep2[kColorAdjustSlots];  // -5 to 5: the column of the colour table
  INT anCount[kColorAdjustSets];   // colours per adjustment, 0-10
  INT anKind[kColorAdjustSlots];   // kColorKind...
  INT anProfile[kColorAdjustSets]; // printer profile index, 0-6
  WCHAR aszDescription[kColorAdjustSets][kColorAdjustDescriptionChars];
};
#pragma pack(pop)

static_assert(sizeof(ColorAdjustData) == kColorAdjustDataSize);
static_assert(offsetof(ColorAdjustData, nSelected) == 0);
static_assert(offsetof(ColorAdjustData, nSavedDefault) == 4);
static_assert(offsetof(ColorAdjustData, anTargetRed) == 8);
static_assert(offsetof(ColorAdjustData, anTargetGreen) == 168);
static_assert(offsetof(ColorAdjustData, anTargetBlue) == 328);
static_assert(offsetof(ColorAdjustData, anReplaceRed) == 488);
static_assert(offsetof(ColorAdjustData, anReplaceGreen) == 648);
static_assert(offsetof(ColorAdjustData, anReplaceBlue) == 808);
static_assert(offsetof(ColorAdjustData, anStep1) == 968);
static_assert(offsetof(ColorAdjustData, anStep2) == 1128);
static_assert(offsetof(ColorAdjustData, anCount) == 1288);
static_assert(offsetof(ColorAdjustData, anKind) == 1304);
static_assert(offsetof(ColorAdjustData, anProfile) == 1464);
static_assert(offsetof(ColorAdjustData, aszDescription) == 1480);

// The element of adjustment a, colour slot i.
constexpr size_t ColorAdjustSlot(int a, int i) { return static_cast<size_t>(a) * kColorAdjustColorsPerSet + i; }
