// Reading the PostScript part of a job file back, for tests and the hosts:
// the part from "%!PS-Adobe-3.0" to "%%EOF", the binary-mode quoting undone,
// and the decoders of the image data the PostScript-compatible emitter
// writes (run-length, ASCII85, hexadecimal), written from their definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pstest {

// The PostScript part of a job stream: from "%!PS-Adobe-3.0" up to and
// including the line "%%EOF" (its line end too, when there is one). Empty
// when the stream has no "%!PS-Adobe-3.0"; the rest of the stream when it
// has no "%%EOF" after it.
std::string ExtractPostScript(const std::string& job);

// Undoes the binary quoting of the tagged binary protocol: 0x01 followed by
// a byte b stands for b XOR 0x40. nullopt when 0x01 ends the data.
std::optional<std::string> UnquoteBinary(const std::string& quoted);

// PostScript RunLengthDecode: a length byte n; 0..127 copy n + 1 bytes,
// 129..255 repeat the next byte 257 - n times, 128 ends the data. nullopt
// when the data ends before 128 or a run passes its end. *pcbUsed, when
// given, receives the bytes read up to and including the 128.
std::optional<std::vector<uint8_t>> DecodeRunLength(const uint8_t* p, size_t n, size_t* pcbUsed = nullptr);

// PostScript ASCII85Decode up to "~>": groups of five characters '!'..'u',
// 'z' for four zero bytes, a final group of k + 1 characters for k bytes;
// white space is skipped. nullopt for any other character, a 'z' inside a
// group, a final group of one character, a group above 2^32 - 1 or no "~>".
std::optional<std::vector<uint8_t>> DecodeAscii85(const std::string& text, size_t* pcbUsed = nullptr);

// Hexadecimal up to '>': pairs of digits (either case), white space
// skipped, an odd last digit followed by 0. nullopt for any other
// character or no '>'.
std::optional<std::vector<uint8_t>> DecodeHex(const std::string& text, size_t* pcbUsed = nullptr);

}  // namespace pstest
