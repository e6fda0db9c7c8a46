// The model header's bits the graphics settings and halftone dialogs read,
// by name (the flag words of model_header.h).
#pragma once

#include "framework/model_header.h"

namespace zv::uifeat::graphics {

inline constexpr ModelHeaderFlag kFixedImageOptimisation{198, 3};  // image optimisation fixed on, not offered
inline constexpr ModelHeaderFlag kReducedImageOptions{206, 31};    // no optimisation row, no halftone button
inline constexpr ModelHeaderFlag kCieRejection{210, 11};          // CIE-based colour can be rejected
inline constexpr ModelHeaderFlag kImageCompression{214, 4};       // image compression is a setting
inline constexpr ModelHeaderFlag kCmykProcessing{214, 5};         // the CMYK processing mode is a setting
inline constexpr ModelHeaderFlag kBarcodeWidthAdjust{214, 17};    // barcode width adjustment offered
inline constexpr ModelHeaderFlag kOwnHalftoneScreens{214, 28};    // the device accepts screens of the job's own
inline constexpr ModelHeaderFlag kMoirePrevention{218, 0};        // moire prevention offered

// Bits 16-19 of the flag word at +202: the device's PostScript language level.
inline constexpr ModelHeaderFlag kPostScriptLevelLowBit{202, 16};
inline DWORD PostScriptLevel(const ModelHeader& header) {
  DWORD level = 0;
  for (unsigned i = 0; i < 4; ++i)
    if (header.Has(ModelHeaderFlag{kPostScriptLevelLowBit.offset, kPostScriptLevelLowBit.bit + i})) level |= 1u << i;
  return level;
}

}  // namespace zv::uifeat::graphics
