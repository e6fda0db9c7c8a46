// Units of paper sizes, and the conversions between them.
//
// Every size field the driver reads has one unit:
//
//   tenths of a millimetre (TenthMm)
//     - media-size record (model data section 3, and the records made for
//       custom paper): paper width +24 and length +26, margins +28/+30
//       (portrait) and +36/+38 (landscape);
//     - per-PDL media record (section 21): margins +16/+18 and +24/+26;
//     - paper-source record (section 5): custom-size limits +32 to +38;
//     - DEVMODE dmPaperWidth and dmPaperLength;
//     - pdMain +22 to +61: copies of the ten words from +24 of the
//       destination and source media-size records (so the margins there are
//       tenths of a millimetre and the printable sizes reference dots);
//     - pdMain customer sizes named "PellanCustom" (+272/+276, +320/+324).
//   dots of the model's reference resolution (RefDots)
//     - printable width and length of a media-size record, +32/+34 portrait
//       and +40/+42 landscape, and of a per-PDL record, +20/+22 and +28/+30;
//       the reference resolution is the model header's +48 (across) and +50
//       (down), 600 when a model leaves it 0.
//   hundredths of an inch (HundredthInch)
//     - model header +230, +232, +234, +236: minimum width, minimum length,
//       maximum width and maximum length of a custom size printed on both
//       sides (the model file's text, in inches, x 100).
//   the unit of a stored custom size (CustomSize)
//     - "JtCPSData" entries: width +32 and length +36 in the unit at +40;
//     - pdMain echo of the chosen entry: +272/+276 with the unit in the low
//       four bits of +284, and +320/+324 with the unit in +332.
//     Unit 0 is thousandths of an inch (the custom-size dialog writes inch
//     entries so); any other unit is tenths of a millimetre (the dialog
//     writes the millimetre unit it was opened with, the settings interface
//     unit 2).
//   device dots: a length at the DEVMODE resolution (dmPrintQuality across,
//     dmYResolution down).
//
// Conversions round through MulDiv (halves away from zero).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/memory.h"
#include "platform/types.h"

namespace paper_units {

inline constexpr LONG kTenthMmPerInch = 254;
inline constexpr LONG kDefaultReferenceDpi = 600;
inline constexpr DWORD kCustomUnitThousandthInch = 0;

// A stored size above the 32-bit signed range counts as the largest size.
inline LONG Clamp(DWORD value) {
  return static_cast<LONG>(std::min<DWORD>(value, static_cast<DWORD>(std::numeric_limits<LONG>::max())));
}

// Tenths of a millimetre at dpi dots per inch.
inline LONG TenthMmToDots(LONG tenthMm, LONG dpi) { return MulDiv(tenthMm, dpi, kTenthMmPerInch); }

// Dots of the reference resolution at dpi dots per inch; a reference
// resolution of 0 is taken as 600.
inline LONG RefDotsToDots(LONG refDots, LONG dpi, LONG refDpi) {
  return MulDiv(refDots, dpi, refDpi ? refDpi : kDefaultReferenceDpi);
}

// Whole millimetres of a length in device dots drawn at scalePercent; 0
// when resolution times scale is 0 or beyond 32 bits.
inline LONG DotsToMm(LONG dots, LONG dpi, LONG scalePercent) {
  const int64_t denominator = static_cast<int64_t>(dpi) * scalePercent;
  if (denominator > std::numeric_limits<INT>::max() || denominator < std::numeric_limits<INT>::min()) return 0;
  return MulDiv(dots, kTenthMmPerInch * 10, static_cast<INT>(denominator));
}

// Whole millimetres of a length in tenths of a millimetre, cut.
inline LONG TenthMmToMm(LONG tenthMm) { return tenthMm / 10; }

inline LONG HundredthInchToTenthMm(LONG hundredthInch) { return MulDiv(hundredthInch, kTenthMmPerInch, 100); }

inline LONG ThousandthInchToTenthMm(LONG thousandthInch) { return MulDiv(thousandthInch, kTenthMmPerInch, 1000); }

// A stored custom size (value and the entry's unit) in tenths of a
// millimetre. Only the low four bits of a pdMain unit word count; callers
// pass them masked or the entry's whole unit.
inline LONG CustomSizeToTenthMm(DWORD value, DWORD unit) {
  const LONG v = Clamp(value);
  return unit == kCustomUnitThousandthInch ? ThousandthInchToTenthMm(v) : v;
}

}  // namespace paper_units
