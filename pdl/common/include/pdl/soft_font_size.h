#pragma once
// The em height of a downloaded TrueType font.
//
// A font whose transform only scales keeps its design size in the font
// description (its height is the em square in font units, and the point size
// follows from that); the transform carries the scale to the device. A soft
// font downloaded to the printer is scaled by the printer, so it is selected
// at the em height the text really has on the page.
#include <cmath>

#include "framework/drawing/obj_font.h"
#include "framework/drawing_objects_api.h"

namespace pdl {

// The em height in device units of a scale-only font, 0 when the font's
// transform is not scale-only (or gives no height).
inline double ScaleOnlyEmHeight(const FontDescription& d) {
  if (!(d.dwFlags & kFontXformScales) || (d.dwFlags & (kFontXformGeneral | kFontXformOther))) return 0.0;
  const double sy = std::sqrt(static_cast<double>(d.xform.eM21) * d.xform.eM21 +
                              static_cast<double>(d.xform.eM22) * d.xform.eM22);
  const double em = sy * d.lUnitsPerEm;
  if (!std::isfinite(em) || em <= 0.0) return 0.0;
  // The scale is a float: a height of 100 dots may come back as 99.9999.
  const double near = std::floor(em + 0.5);
  return std::fabs(em - near) < 1e-3 ? near : em;
}

// The point size a soft font of the text is selected with at the given
// resolution: the em height of a scale-only font, else the description's
// point size.
inline double SoftFontPointSize(const FontDescription& d, long lDpi) {
  const double em = ScaleOnlyEmHeight(d);
  if (em > 0.0 && lDpi > 0) return em * 72.0 / static_cast<double>(lDpi);
  return d.fPointSize;
}

}  // namespace pdl
