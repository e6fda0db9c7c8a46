// The background design catalogue (design numbers 0 to 20, in design units
// of 1/72 inch on a 30.24-unit tile), their drawing onto a memory DC and the
// design tile raster read back at one bit per pixel.
#pragma once

#include <cstdint>

#include "builder/glyphs.h"
#include "builder/outline.h"
#include "platform/wingdi.h"

namespace builder {

inline constexpr int kDesignTileSide = 252;
inline constexpr int kGuardTileWidth = 224;
inline constexpr int kGuardTileHeight = 280;
inline constexpr size_t kGuardImageBytes = 28 * 280;

// A new path the caller owns; ids outside 0 to 20 give design 1 (Wave).
COutlinePath* BuildDesignPath(int32_t id, double penWidth);

struct DrawRequest {
  HDC hdc;
  double scale;
  COutlinePath* path;  // owned by the drawing, destroyed at its end
  int32_t penWidth;
};

BITMAPINFOHEADER InitTileBitmapInfo(BITMAPINFOHEADER& header, int left, int top, int right, int bottom);
void DrawDesignStroked(DrawRequest request);
void DrawDesignFilled(DrawRequest request);

// The stored 224 x 280 guard picture, 28 bytes a row, bottom-up.
const uint8_t* GuardPatternImage();

void RenderDesignTile(int32_t design, uint16_t code, const char* face, GlyphList& list, int32_t penWidth,
                      double scale, bool guard);

}  // namespace builder
