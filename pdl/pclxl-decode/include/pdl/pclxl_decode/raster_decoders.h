// Decoders of the PCL raster compression methods, written from the methods'
// definitions, for tests that check what an encoder wrote and for the PCL XL
// reader, which rebuilds images and raster patterns with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pxldec {

// Method 1, run-length: pairs of (repeat count, byte), the byte written
// count + 1 times. nullopt for an odd length.
std::optional<std::vector<uint8_t>> DecodeRunLength(const uint8_t* p, size_t n);

// Method 2, TIFF PackBits: a control byte c; 0..127 copies c + 1 literal
// bytes, 129..255 repeats the next byte 257 - c times, 128 is a no-op.
// nullopt when a literal or repeat runs past the end of the data, or when
// the output would exceed limit bytes.
std::optional<std::vector<uint8_t>> DecodePackBits(const uint8_t* p, size_t n, size_t limit = SIZE_MAX);

// Method 3, delta row: the seed row with the commands' replacements applied.
// A command byte holds the replaced byte count - 1 in bits 5 to 7 and an
// offset in bits 0 to 4; an offset of 31 is followed by bytes that add to it
// while they are 255. The offset counts the unchanged bytes after the
// previous replacement. Replacements past the row's end are dropped.
// nullopt when a command is cut short.
std::optional<std::vector<uint8_t>> DecodeDeltaRow(const uint8_t* p, size_t n, const std::vector<uint8_t>& seed);

// The rows of one PCL XL ReadImage or ReadRastPattern block in compression
// mode 0 (none), 1 (run length: one PackBits stream over the block's rows)
// or 3 (delta row: per row a 2-byte length, low byte first, and that many
// bytes of delta-row code against the seed row). Each row is rowBytes long
// (the padded row of the protocol); the result holds rows x rowBytes bytes.
// For mode 3 the seed row (rowBytes long, zeros before an image's first
// block) is updated to the block's last row. Mode 2 (JPEG) is not a row
// code: see DecodeJpeg. On failure the reason is stored in *why.
std::optional<std::vector<uint8_t>> DecodeBlock(int mode, const uint8_t* p, size_t n, size_t rowBytes, size_t rows,
                                                std::vector<uint8_t>& seed, std::string* why = nullptr);

// A JPEG stream decoded with libjpeg: width, height, components (1 or 3)
// and the rows first line first, width x components bytes each. nullopt
// (with the reason in *why) when libjpeg refuses the data or the image
// would be larger than limit bytes.
struct JpegImage {
  size_t width = 0;
  size_t height = 0;
  int components = 0;
  std::vector<uint8_t> pixels;
};
std::optional<JpegImage> DecodeJpeg(const uint8_t* p, size_t n, size_t limit = SIZE_MAX, std::string* why = nullptr);

}  // namespace pxldec
