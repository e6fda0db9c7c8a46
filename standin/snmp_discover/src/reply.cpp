// Addresses of requests and answers as text (see snmp_discover/reply.h).
#include "snmp_discover/reply.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace vqdiscover {
namespace {

// Checks a caller's address text and turns an answered value into text. ParseHostAddress strips
// the optional prefix, splits host from port and fills a local result, which reaches the caller
// only once every part has passed. ReplyToText empties the output first, so each early return
// leaves an empty string, then builds the full text and cuts it to the buffer in one place at the
// end.
constexpr std::string_view kPortNamePrefix = "IP_";
constexpr size_t kMaxHostName = 253;
constexpr size_t kMaxLabel = 63;

bool IsHostNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Counts the current label's characters and restarts at each dot, so "a..b" fails on an empty
// label. A single trailing dot passes, since no character follows it to be checked.
bool IsHostName(std::string_view text) {
  if (text.empty() || text.size() > kMaxHostName) return false;
  size_t label = 0;
  for (char c : text) {
    if (!IsHostNameChar(c)) return false;
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (++label > kMaxLabel) {
      return false;
    }
  }
  return text.front() != '-' && text.front() != '.';
}

// Five digits at most keep the value to 99999, so it can't overflow before the range check.
// Leading zeros count as digits: "00161" gives 161, "000161" is refused. The port is written only
// on success.
bool ParsePort(std::string_view text, uint16_t* port) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

void Put(std::string& text, std::string_view piece) { text.append(piece); }

}  // namespace

bool ParseHostAddress(const char* text, HostAddress* out) {
  if (!text || !out) return false;
  // The scan stops at 1024 bytes, and text that reaches this bound without a terminator is refused
  // rather than cut.
  std::string_view input(text, strnlen(text, 1024));
  if (input.size() >= 1024) return false;
  if (input.substr(0, kPortNamePrefix.size()) == kPortNamePrefix) input.remove_prefix(kPortNamePrefix.size());
  HostAddress result;
  std::string_view rest;
  if (!input.empty() && input.front() == '[') {
    const size_t close = input.find(']');
    if (close == std::string_view::npos) return false;
    const std::string address(input.substr(1, close - 1));
    in6_addr bytes{};
    if (address.empty() || inet_pton(AF_INET6, address.c_str(), &bytes) != 1) return false;
    result.host = address;
    result.bIPv6 = true;
    rest = input.substr(close + 1);
  } else {
    const size_t colon = input.find(':');
    const std::string_view host = input.substr(0, colon);
    if (!IsHostName(host)) return false;
    result.host = std::string(host);
    // The rest keeps its colon. A bare "fe80::1" splits into host "fe80" and rest "::1", and
    // ParsePort then refuses ":1".
    rest = colon == std::string_view::npos ? std::string_view() : input.substr(colon);
  }
  if (!rest.empty()) {
    if (rest.front() != ':' || !ParsePort(rest.substr(1), &result.port)) return false;
  }
  *out = std::move(result);
  return true;
}

size_t ReplyToText(const ReplyValue& value, char* out, size_t outSize) {
  if (!out || outSize == 0) return 0;
  out[0] = '\0';
  // Null data is accepted with length 0, which lets an empty string through.
  if (!value.data && value.length != 0) return 0;
  std::string text;
  switch (value.type) {
    case kAsnInteger: {
      if (value.length != sizeof(long)) return 0;
      long n;
      std::memcpy(&n, value.data, sizeof(n));
      text = std::to_string(n);
      break;
    }
    case kAsnCounter:
    case kAsnGauge:
    case kAsnTimeTicks:
    case kAsnUInteger: {
      if (value.length != sizeof(unsigned long)) return 0;
      unsigned long n;
      std::memcpy(&n, value.data, sizeof(n));
      // The kinds are 32-bit on the wire.
      text = std::to_string(n & 0xFFFFFFFFul);
      break;
    }
    case kAsnCounter64: {
      if (value.length != 2 * sizeof(unsigned long)) return 0;
      unsigned long halves[2];
      std::memcpy(halves, value.data, sizeof(halves));
      // Each half contributes its low 32 bits, even where unsigned long is wider: high 1 and low 5
      // give 4294967301.
      const unsigned long long n = (static_cast<unsigned long long>(halves[0] & 0xFFFFFFFFul) << 32) |
                                   (halves[1] & 0xFFFFFFFFul);
      text = std::to_string(n);
      break;
    }
    case kAsnOctetString:
    case kAsnOpaque:
      text.assign(static_cast<const char*>(value.data), value.length);
      break;
    case kAsnObjectId: {
      if (value.length % sizeof(unsigned long) != 0) return 0;
      const size_t n = value.length / sizeof(unsigned long);
      // Stops once the text fills the buffer, because later arcs would be cut off anyway.
      for (size_t i = 0; i < n && text.size() < outSize; ++i) {
        unsigned long arc;
        // Copying the bytes avoids relying on the data being aligned for unsigned long.
        std::memcpy(&arc, static_cast<const char*>(value.data) + i * sizeof(arc), sizeof(arc));
        Put(text, ".");
        Put(text, std::to_string(arc));
      }
      break;
    }
    case kAsnIpAddress: {
      if (value.length != 4) return 0;
      const auto* b = static_cast<const unsigned char*>(value.data);
      text = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
             std::to_string(b[3]);
      break;
    }
    default:
      return 0;
  }
  // One byte is kept for the terminator; with outSize 4, "12345" becomes "123" and 3 is returned.
  const size_t n = std::min(text.size(), outSize - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return n;
}

}  // namespace vqdiscover
