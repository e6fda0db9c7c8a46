// The model header's bits the graphics settings and halftone dialogs read,
// by name (the flag words of model_header.h).
#pragma once

#include "framework/model_header.h"

namespace zv::uifeat::graphics {

using model_header::kFixedImageOptimisation;
using model_header::kReducedImageOptions;
using model_header::kCieRejection;
using model_header::kImageCompression;
using model_header::kCmykProcessing;
using model_header::kBarcodeWidthAdjust;
using model_header::kOwnHalftoneScreens;
using model_header::kMoirePrevention;

// Bits 16-19 of the flag word at +202: the device's PostScript language level.
using model_header::kPostScriptLevelLowBit;
inline DWORD PostScriptLevel(const ModelHeader& header) {
  DWORD level = 0;
  for (unsigned i = 0; i < 4; ++i)
    if (header.Has(ModelHeaderFlag{kPostScriptLevelLowBit.offset, kPostScriptLevelLowBit.bit + i})) level |= 1u << i;
  return level;
}

}  // namespace zv::uifeat::graphics
