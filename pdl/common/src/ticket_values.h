// What the login, box, status and colour line writers share: reading
// per-user and printer values within a bound, the PJL value rules for texts
// from outside, and the quoted-value form of a line. Private to pdl_common.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "job_settings.h"
#include "platform/types.h"

namespace pdlticket {

using pdl_detail::EscapePjl;
using pdl_detail::HasControlByte;

// A double quote, the text, a double quote and CR LF.
inline std::string QuotedValue(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  out += '"';
  out += text;
  out += "\"\r\n";
  return out;
}

// Text up to the first zero byte.
inline std::string UpToNul(const std::string& bytes) { return std::string(bytes.c_str(), strnlen(bytes.c_str(), bytes.size())); }

// Reads a value of at most cbMax bytes through read(name, buffer, &cb) (the
// per-user and printer-data readers): its bytes, or nothing when it is
// missing, unreadable or longer than cbMax.
template <typename Read>
std::optional<std::string> ReadBounded(Read&& read, const char* pszName, DWORD cbMax) {
  DWORD cb = 0;
  if (!read(pszName, nullptr, &cb)) return std::nullopt;
  if (cb > cbMax) return std::nullopt;
  std::string bytes(cb, '\0');
  DWORD cbRead = cb;
  if (cb && !read(pszName, bytes.data(), &cbRead)) return std::nullopt;
  bytes.resize(cbRead < cb ? cbRead : cb);
  return bytes;
}

}  // namespace pdlticket
