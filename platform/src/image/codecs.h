// The picture decoders and encoders behind CxImage and the snapshot writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wingdi.h"

namespace zv::image {

// A decoded picture: bottom-up DIB rows at 1, 4, 8 (with a palette) or 24
// bits per pixel, rows padded to 32 bits, and an optional alpha plane
// (width x height bytes, bottom row first).
struct Decoded {
  uint32_t width = 0;
  uint32_t height = 0;
  int bpp = 24;
  std::vector<RGBQUAD> palette;
  std::vector<uint8_t> bits;
  std::vector<uint8_t> alpha;
  long transIndex = -1;
  LONG xPelsPerMeter = 0;
  LONG yPelsPerMeter = 0;
  std::string error;
};

// Whether a picture of width x height pixels at bytesPerPixel bytes (a
// decoder's largest buffer) stays within the GlobalAlloc block limit; both
// sides must be 1 to 0x7FFFFFFF.
bool SizeAllowed(uint64_t width, uint64_t height, uint64_t bytesPerPixel);
// Bytes of a bottom-up DIB of that size, or 0 when it would overflow.
uint64_t DibBytes(uint64_t width, uint64_t height, unsigned bpp);

// The format of a picture by its first bytes (0 when none is known).
DWORD DetectFormat(const uint8_t* data, size_t size);

bool DecodeBmp(const uint8_t* data, size_t size, Decoded* out);
bool DecodePng(const uint8_t* data, size_t size, Decoded* out);
bool DecodeJpeg(const uint8_t* data, size_t size, Decoded* out);
bool DecodeGif(const uint8_t* data, size_t size, Decoded* out);

// Rows of 8-bit pixels handed to the PNG writer.
enum class RowLayout {
  kBgr,   // 3 bytes a pixel, written as RGB
  kBgra,  // 4 bytes, written as RGBA
  kBgrx,  // 4 bytes, the fourth ignored, written as RGB
};
struct PngOptions {
  int zlibLevel = 6;
  int filters = -1;  // libpng filter flags; -1: libpng's own choice
  LONG xPelsPerMeter = 0;
  LONG yPelsPerMeter = 0;
};
// Row r (top to bottom) starts at first + r x stride (stride may be
// negative for bottom-up pixels). Appends the file to out.
bool EncodePng(uint32_t width, uint32_t height, const uint8_t* first, ptrdiff_t stride, RowLayout layout,
               const PngOptions& options, std::vector<uint8_t>* out, std::string* error);

// 24-bit BGR rows (or 8-bit grey when gray) as JPEG at quality 1 to 100.
bool EncodeJpeg(uint32_t width, uint32_t height, const uint8_t* first, ptrdiff_t stride, bool gray, int quality,
                LONG xPelsPerMeter, LONG yPelsPerMeter, std::vector<uint8_t>* out, std::string* error);

}  // namespace zv::image
