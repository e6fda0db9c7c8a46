// Reading the PostScript part of a job file back, for tests, the hosts and
// the printer simulator: the part from "%!PS-Adobe-3.0" to "%%EOF", the
// binary-mode quoting undone as a printer undoes it,
// and the decoders of the image data the PostScript-compatible emitter
// writes (run-length, ASCII85, hexadecimal), written from their definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pstest {

// The PostScript part of a job stream: from "%!PS-Adobe-3.0" up to the
// universal exit (ESC "%-12345X") that ends it, or the end of the stream;
// when a line "%%EOF" stands in that part, it ends after the last such line
// (its line end too, when there is one), so that a "%%EOF" inside a comment
// or a title does not cut it. Empty when the stream has no
// "%!PS-Adobe-3.0". The bytes are taken as they stand: see
// ReadPostScriptPart for the part as a printer reads it.
std::string ExtractPostScript(const std::string& job);

// Undoes the binary quoting of the tagged binary protocol: 0x01 followed by
// a byte b stands for b XOR 0x40. nullopt when 0x01 ends the data.
std::optional<std::string> UnquoteBinary(const std::string& quoted);

// A PostScript section (the bytes after the "@PJL ENTER LANGUAGE" line up
// to the universal exit that ends it) as a printer hands it to its
// interpreter. A section whose first bytes, after blank lines, are the
// switch to the tagged binary protocol (0x01 'M') is read in that protocol:
// the switch is dropped, 0x01 b stands for b XOR 0x40, and an unquoted 0x04
// ends the job (what follows it is not the program's). Any other section is
// handed on as it is. nullopt when the section ends inside a quoted byte.
std::optional<std::string> InterpretSection(std::string_view section);

// The same reading of a section fed in pieces of any size, as they arrive.
class SectionReader {
 public:
  // Appends to *out what the interpreter gets of the next bytes.
  void Feed(std::string_view bytes, std::string* out);
  // The section ended: appends what is still held to *out; false when it
  // ended inside a quoted byte.
  bool Finish(std::string* out);

 private:
  enum class State { kStart, kSwitch, kPlain, kBinary, kQuoted, kEnded } state_ = State::kStart;
};

// The PostScript section of a job stream: the bytes after its first
// "@PJL ENTER LANGUAGE=POSTSCRIPT" line (the name in any case, blanks
// around "=" allowed) up to the universal exit after it or the end of the
// stream; a stream without that line is taken as a bare PostScript file,
// its section running from its start to its first universal exit.
std::string_view PostScriptSection(std::string_view job);

// The PostScript part of a job stream as a printer reads it: the section
// interpreted as above, then from its "%!PS-Adobe-3.0" up to the last
// "%%EOF" line (see ExtractPostScript).
struct PostScriptPart {
  enum class Status {
    kOk,
    kNoPart,       // the program has no "%!PS-Adobe-3.0"
    kCutQuoting,   // the section ends inside a quoted byte
  } status = Status::kNoPart;
  std::string text;  // the part (kOk only)
};
PostScriptPart ReadPostScriptPart(std::string_view job);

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
