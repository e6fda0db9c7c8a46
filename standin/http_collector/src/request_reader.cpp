/*
 * Turns the bytes gathered so far from a connection into one request, and a finished request into
 * a JSON log line. ReadRequest keeps no state between calls: it parses from the first byte each
 * time, so a caller adds bytes to its buffer and calls again while the result is kIncomplete. The
 * head is checked in full before the body is waited for, and the outputs are written only on
 * kComplete.
 */
#include "http_collector/request_reader.h"

#include <cstdio>

namespace http_collector {
namespace {

bool IsTokenChar(char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

ReadResult ReadRequest(std::string_view data, HttpRequest* out, size_t* consumed) {
  const size_t headEnd = data.find("\r\n\r\n");
  // Exactly 65536 bytes without a blank line still count as incomplete; one more is refused, so an
  // endless head cannot grow the caller's buffer for ever.
  if (headEnd == std::string_view::npos) return data.size() > kMaxHeaderBytes ? ReadResult::kBad : ReadResult::kIncomplete;
  if (headEnd + 4 > kMaxHeaderBytes) return ReadResult::kBad;
  HttpRequest req;
  std::string_view head = data.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  // Request line: METHOD SP TARGET SP HTTP/1.x
  const size_t sp1 = line.find(' ');
  // A missing first space carries npos into sp2, so one test covers both. For "GET /a HTTP/1.1"
  // sp1 is 3 and sp2 is 6, which gives a target of 2 bytes from index 4.
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return ReadResult::kBad;
  std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                   version = line.substr(sp2 + 1);
  if (!IsToken(method) || target.empty() || (version != "HTTP/1.1" && version != "HTTP/1.0")) return ReadResult::kBad;
  for (char c : target)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return ReadResult::kBad;
  req.method = method;
  req.target = target;
  req.version = version;
  bool bLength = false;
  size_t length = 0;
  size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string_view::npos) end = head.size();
    std::string_view h = head.substr(pos, end - pos);
    // After the last line this lies past head.size(), which ends the loop.
    pos = end + 2;
    const size_t colon = h.find(':');
    // A folded line starts with a blank, so the text before its colon is no token and it is
    // refused here, as is "Name :".
    if (colon == std::string_view::npos || !IsToken(h.substr(0, colon))) return ReadResult::kBad;
    std::string_view name = h.substr(0, colon), value = Trim(h.substr(colon + 1));
    for (char c : value)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return ReadResult::kBad;
    if (EqualsNoCase(name, "Transfer-Encoding")) return ReadResult::kBad;
    if (EqualsNoCase(name, "Content-Length")) {
      // Nine digits at most keep std::stoul from overflowing; a second length is refused even when
      // it is equal.
      if (bLength || value.empty() || value.size() > 9) return ReadResult::kBad;
      for (char c : value)
        if (c < '0' || c > '9') return ReadResult::kBad;
      length = static_cast<size_t>(std::stoul(std::string(value)));
      bLength = true;
    }
    req.headers.emplace_back(std::string(name), std::string(value));
  }
  if (length > kMaxBodyBytes) return ReadResult::kBad;
  const size_t bodyStart = headEnd + 4;
  // The blank line was found, so bodyStart is at most data.size() and the subtraction cannot wrap.
  if (data.size() - bodyStart < length) return ReadResult::kIncomplete;
  req.body = data.substr(bodyStart, length);
  *out = std::move(req);
  *consumed = bodyStart + length;
  return ReadResult::kComplete;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    // Unsigned, or a byte such as 0xE9 could be sign-extended and overrun the four hex digits that
    // buf has room for.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  out += '"';
}

// ParseLogLine matches this key order and spacing literally, so both must change together.
std::string ToJsonLine(const HttpRequest& request) {
  std::string out = "{\"method\":";
  AppendJsonString(out, request.method);
  out += ",\"path\":";
  AppendJsonString(out, request.target);
  out += ",\"version\":";
  AppendJsonString(out, request.version);
  out += ",\"headers\":[";
  for (size_t i = 0; i < request.headers.size(); ++i) {
    if (i) out += ',';
    out += '[';
    AppendJsonString(out, request.headers[i].first);
    out += ',';
    AppendJsonString(out, request.headers[i].second);
    out += ']';
  }
  out += "],\"body\":";
  AppendJsonString(out, request.body);
  out += '}';
  return out;
}

}  // namespace http_collector
