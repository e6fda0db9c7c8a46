// The colour record loader over any stored bytes: the record that comes out
// is in range, and every colour of its selected adjustment can be looked up
// in the variation grid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "colortuner/color_record.h"
#include "colortuner/color_variation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ColorAdjustData d = zv::colortuner::ColorAdjustDataFromBytes(data, size);
  const INT a = d.nSelected;
  if (a < 0 || a >= kColorAdjustSets) std::abort();
  const INT count = d.anCount[a];
  if (count < 0 || count > kColorAdjustColorsPerSet) std::abort();
  for (const auto& description : d.aszDescription)
    if (description[kColorAdjustDescriptionChars - 1] != 0) std::abort();
  for (INT i = 0; i < count; ++i) {
    const size_t s = ColorAdjustSlot(a, i);
    const INT kind = d.anKind[s];
    if (kind < 0 || kind > 3) std::abort();
    const zv::colortuner::Rgb target{d.anTargetRed[s], d.anTargetGreen[s], d.anTargetBlue[s]};
    const int column = static_cast<int>(static_cast<unsigned>(d.anStep2[s]) % 11u);
    const int row = static_cast<int>(static_cast<unsigned>(d.anStep1[s]) % 11u);
    const zv::colortuner::Variation v = zv::colortuner::ComputeVariation(target, kind, column, row);
    if (!v.invalid && (v.color.red < 0 || v.color.red > 255 || v.color.green < 0 || v.color.green > 255 ||
                       v.color.blue < 0 || v.color.blue > 255))
      std::abort();
  }
  return 0;
}
