// The monochrome pattern of a brush: the kinds of the current pattern, the
// pattern numbers above the shading levels, and a pattern being described
// and defined. Shared by both PCL5 modules.
#pragma once

#include "platform/types.h"
#include "platform/wingdi.h"

// Kinds of the emitter's current pattern.
enum PatternKind : BYTE {
  kPatternNone = 0,
  kPatternShading = 1,      // number: shading level in percent
  kPatternUser = 2,         // number: a pattern of the pattern cache
  kPatternCrossHatch = 3,   // number: the GDI hatch style
  kPatternSolidColor = 4,   // the colour path's, made user-defined before use
};

// Pattern numbers above the shading levels.
inline constexpr WORD kPatternBlack = 100;
inline constexpr WORD kFirstCounterPattern = 102;
inline constexpr WORD kHatchBitmapPattern = 0xC000;  // + hatch style
inline constexpr WORD kGrayTilePattern = 0xFEFF;     // + grey level

// One pattern being described and defined.
struct PatternInfo {
  BYTE bKind = kPatternNone;
  WORD wNumber = 0;
  INT nDataLength = 0;
  BYTE* pData = nullptr;                    // owned by RealizePattern while it defines the pattern
  const BITMAPINFOHEADER* pSource = nullptr;  // packed DIB of a bitmap pattern (the brush's)
  WORD wGrayLevel = 256;                    // 0-255 for a grey tile, 256 none
  WORD wWidth = 0;
  WORD wHeight = 0;
};
