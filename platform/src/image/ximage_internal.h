// Helpers shared by the picture object's files.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ximage.h"

namespace zv::image {

// The stored depth for a requested one: 1, 4, 8 or 24.
int StoredBpp(DWORD bpp);
// ITU-R BT.601 luma, rounded.
uint8_t Luma(uint8_t r, uint8_t g, uint8_t b);
// s over d with coverage a (0 to 255), rounded: (s a + d (255 - a)) / 255.
inline uint8_t Blend(uint8_t s, uint8_t d, uint8_t a) {
  return static_cast<uint8_t>((s * a + d * (255 - a) + 127) / 255);
}

// The pixels as 4 bytes each (B, G, R, alpha; 255 without an alpha plane),
// bottom row first, no padding. False when that would pass the block limit.
bool ToBgra(const CxImage& image, std::vector<uint8_t>* out);
// A 24-bit image (with an alpha plane when withAlpha) from such pixels.
bool FromBgra(const std::vector<uint8_t>& bgra, DWORD width, DWORD height, bool withAlpha, CxImage* out);

}  // namespace zv::image
