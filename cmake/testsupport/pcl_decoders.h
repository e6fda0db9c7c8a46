// Decoders of the PCL raster compression methods, written from the methods'
// definitions, for tests that check what an encoder wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pcltest {

// Method 1, run-length: pairs of (repeat count, byte), the byte written
// count + 1 times. nullopt for an odd length.
std::optional<std::vector<uint8_t>> DecodeRunLength(const uint8_t* p, size_t n);

// Method 2, TIFF PackBits: a control byte c; 0..127 copies c + 1 literal
// bytes, 129..255 repeats the next byte 257 - c times, 128 is a no-op.
// nullopt when a literal or repeat runs past the end of the data.
std::optional<std::vector<uint8_t>> DecodePackBits(const uint8_t* p, size_t n);

// Method 3, delta row: the seed row with the commands' replacements applied.
// A command byte holds the replaced byte count - 1 in bits 5 to 7 and an
// offset in bits 0 to 4; an offset of 31 is followed by bytes that add to it
// while they are 255. The offset counts the unchanged bytes after the
// previous replacement. Replacements past the row's end are dropped.
// nullopt when a command is cut short.
std::optional<std::vector<uint8_t>> DecodeDeltaRow(const uint8_t* p, size_t n, const std::vector<uint8_t>& seed);

}  // namespace pcltest
