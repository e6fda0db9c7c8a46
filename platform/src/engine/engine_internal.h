// What the engine stand-in's object services share with its font service.
#pragma once

#include <memory>

#include "platform/winddi.h"

namespace zv::engine {

// A font object whose glyphs `installed` serves and whose file is the view
// (file, size), which `installed` keeps alive.
std::shared_ptr<FONTOBJ> MakeFontWith(const FontSpec& spec, std::shared_ptr<void> installed, const BYTE* file,
                                      size_t size);
// The glyph service given to MakeFontWith; null for other fonts.
void* InstalledFontOf(FONTOBJ* pfo);

}  // namespace zv::engine
