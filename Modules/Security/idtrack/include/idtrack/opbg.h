// The background and halftone engine as the ID-tracking embedder carries it:
// seven free functions over the process's one background engine and
// halftone screen (the same engine the watermark package builder drives).
// Bitmaps are 1 bit a pixel, most significant bit first, rows padded to 32
// bits, memory row 0 the bottom row. Calls are unlocked: one composition at
// a time per process.
//
// Every operation but OpbgInit and OpbgMakeHalftoneBitmap needs a prior
// successful OpbgInit; without one it answers 0xFFFF0001 (no engine, or the
// last set-up's bits were missing) or 0xFFFF0002 (the last set-up's
// rectangle was missing or empty) and changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "background/halftone.h"
#include "background/opbackground.h"

namespace idtrack {

// Inclusive {left, top, right, bottom}.
using OpbgRect = background::PixelRect;
// Bits, width, height and the positions (x, y) of the pattern's top-left
// corner.
using PatternItem = background::MaskRecord;
using PatternPosition = background::MaskPosition;
// Bits, width, height, horizontal gap, vertical gap.
using TileSpec = background::ImageTileRecord;

int32_t OpbgInit(uint8_t* bits, const OpbgRect* rect);
int32_t OpbgFillHalftone(int level, int screen);
int32_t OpbgDrawHalftonedPatterns(const std::vector<PatternItem>& items, int level, int screen);
int32_t OpbgDrawPatterns(const std::vector<PatternItem>& items);
int32_t OpbgTilePattern(const TileSpec& spec);
int32_t OpbgFinish();
int32_t OpbgMakeHalftoneBitmap(int screen, int level, int width, int height, uint32_t byteCount, const uint8_t* mask,
                               uint8_t* output);

}  // namespace idtrack
