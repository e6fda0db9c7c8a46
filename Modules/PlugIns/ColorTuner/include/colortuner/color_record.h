// Loading the stored colour record: whatever bytes the printer data or a
// per-user key hold become a record every reader can use.
#pragma once

#include <cstddef>

#include "framework/color_adjust_data.h"

namespace zv::colortuner {

// The record of a printer without one: all zeros, every description
// "Enter description here...".
ColorAdjustData DefaultColorAdjustData();

// The stored bytes over a default record: a shorter value fills its start,
// a longer one is cut. Then the fields are brought into range: a selected
// adjustment outside 0-3 reads as 0, a colour count below 0 as 0 and above
// 10 as 10, a kind outside 1-3 as 0, and every description ends within
// its 31 units. The adjustment saved from the default settings (which can
// become the selected one) follows the rule of the selected adjustment.
ColorAdjustData ColorAdjustDataFromBytes(const void* pData, size_t cbData);

// Brings the fields of a record into range as above.
void NormaliseColorAdjustData(ColorAdjustData* pData);

// Printer profile index and the driver's colour-reproduction code.
int ProfileToReproduction(int profile);
// Codes 1, 2, 3, 10, 11 and 12 give 1 to 6; with bRedStamp 15 gives 10;
// every other code 0.
int ReproductionToProfile(int code, bool bRedStamp);

}  // namespace zv::colortuner
