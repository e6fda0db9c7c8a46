// What the login, box, status and colour line writers share: reading
// per-user and printer values within a bound, the PJL value rules for texts
// from outside, and the quoted-value form of a line. Private to pdl_common.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace pdlticket {

// True when the text holds a byte from 1 to 31.
inline bool HasControlByte(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 1 && c <= 31) return true;
  return false;
}

// A backslash before every double quote and backslash.
inline std::string EscapePjl(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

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
