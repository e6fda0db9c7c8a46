// What the engine stand-in's object services share with its font service.
#pragma once

#include <cmath>
#include <memory>

#include "platform/winddi.h"

namespace zv::engine {

// A font object whose glyphs `installed` serves and whose file is the view
// (file, size), which `installed` keeps alive.
std::shared_ptr<FONTOBJ> MakeFontWith(const FontSpec& spec, std::shared_ptr<void> installed, const BYTE* file,
                                      size_t size);
// The glyph service given to MakeFontWith; null for other fonts.
void* InstalledFontOf(FONTOBJ* pfo);

// std::lround of a pen position without the library call, asked for twice a
// glyph: halves away from zero, the same answer for every value (those beyond
// any device are left to the library).
inline LONG RoundPosition(double v) {
  if (!(v > -1e15 && v < 1e15)) return static_cast<LONG>(std::lround(v));
  const long long whole = static_cast<long long>(v);       // toward zero
  const double fraction = v - static_cast<double>(whole);  // exact
  return static_cast<LONG>(whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0));
}

}  // namespace zv::engine
