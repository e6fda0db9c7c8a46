/*
 * Lays stored bytes over a default record and then repairs the fields, so the selected adjustment
 * and the counts can be used as array bounds. ColorAdjustDataFromBytes keeps that order, which
 * leaves defaults in the fields a short value does not reach. Two separate mappings translate
 * between profile positions and driver codes.
 */
#include "colortuner/color_record.h"

#include <algorithm>
#include <cstring>

namespace zv::colortuner {

namespace {

constexpr char16_t kDefaultDescription[] = u"Enter description here...";

// A value out of range becomes the fallback, not the nearest bound: a selection of 7 becomes 0,
// whereas a count of 12 becomes 10. The fallback may itself lie outside the range, as 0 does for
// the kinds.
void Clamp(INT* p, INT lo, INT hi, INT fallback) {
  INT v = 0;
  std::memcpy(&v, p, sizeof(v));
  if (v < lo || v > hi) v = fallback;
  std::memcpy(p, &v, sizeof(v));
}

}  // namespace

ColorAdjustData DefaultColorAdjustData() {
  ColorAdjustData data{};
  for (auto& description : data.aszDescription) {
    static_assert(sizeof(kDefaultDescription) / sizeof(char16_t) <= kColorAdjustDescriptionChars);
    std::memcpy(description, kDefaultDescription, sizeof(kDefaultDescription));
  }
  return data;
}

void NormaliseColorAdjustData(ColorAdjustData* pData) {
  Clamp(&pData->nSelected, 0, kColorAdjustSets - 1, 0);
  Clamp(&pData->nSavedDefault, 0, kColorAdjustSets - 1, 0);
  for (int a = 0; a < kColorAdjustSets; ++a) {
    INT count = 0;
    std::memcpy(&count, &pData->anCount[a], sizeof(count));
    count = std::clamp<INT>(count, 0, kColorAdjustColorsPerSet);
    std::memcpy(&pData->anCount[a], &count, sizeof(count));
  }
  for (int i = 0; i < kColorAdjustSlots; ++i) {
    Clamp(&pData->anKind[i], kColorKindHueLightness, kColorKindLightnessSaturation, 0);
  }
  // The profile index is checked against the dialog's list when it is shown.
  for (auto& description : pData->aszDescription) description[kColorAdjustDescriptionChars - 1] = 0;
}

ColorAdjustData ColorAdjustDataFromBytes(const void* pData, size_t cbData) {
  ColorAdjustData data = DefaultColorAdjustData();
  if (pData) std::memcpy(&data, pData, std::min<size_t>(cbData, sizeof(data)));
  NormaliseColorAdjustData(&data);
  return data;
}

int ProfileToReproduction(int profile) {
  static constexpr int kCodes[] = {0, 1, 2, 3, 10, 11, 12};
  if (profile < 0 || profile > 6) return 0;
  return kCodes[profile];
}

// Undoes ProfileToReproduction for 1 to 6: profile 4 gives code 10, and 10 gives 4 back. Profile
// 10 has no such return, as that function gives 0 above 6.
int ReproductionToProfile(int code, bool bRedStamp) {
  switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 10: return 4;
    case 11: return 5;
    case 12: return 6;
    case 15: return bRedStamp ? 10 : 0;
    default: return 0;
  }
}

}  // namespace zv::colortuner
