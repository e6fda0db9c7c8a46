// Text helpers both statement readers of the resource compiler share:
// upper-casing of ASCII letters, UTF-8 and UTF-16 encoding and decoding,
// and hex digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::rescomp {

// The text with a-z turned to A-Z; other bytes stay as they are.
std::string Upper(std::string_view s);
std::u16string Upper(std::u16string_view s);

// Appends the code point as UTF-8 or UTF-16.
void AppendUtf8(std::string* out, uint32_t cp);
void AppendUtf16(std::u16string* out, uint32_t cp);

// Decodes one UTF-8 character at s[*pos] and steps *pos past it; invalid
// bytes become U+FFFD.
uint32_t NextUtf8(std::string_view s, size_t* pos);

// The value of a hex digit, or -1.
int HexValue(char c);

// Reads a quoted text from line[*pos], just past its opening quote, to and
// past its closing quote, as UTF-8 bytes and as UTF-16. Escapes: \\ \" \n
// \r \t \0, \xhh (one byte) and \uhhhh (a UTF-16 unit, UTF-8 in the bytes).
// False with the message in *error on a text that does not end or a bad
// escape.
bool ReadQuotedText(std::string_view line, size_t* pos, std::string* bytes, std::u16string* wide,
                    std::string* error);

}  // namespace zv::rescomp
