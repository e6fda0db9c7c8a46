// The status line of an HTTP answer, as the client reads it.
#pragma once

#include <string_view>

namespace zv::net {

// "HTTP/<digit>.<digit> <three digits>[ <reason>]" with its CR LF or LF:
// the code (100 to 999) in *pCode. False for any other line.
bool ReadStatusLine(std::string_view line, long* pCode);

// A header block ends with this line (CR LF or a lone LF).
inline bool IsEndOfHeaders(std::string_view line) { return line == "\r\n" || line == "\n"; }

}  // namespace zv::net
