// The SNMP library's two pieces of outside-input handling, kept free of the
// SNMP engine so that tests and fuzz targets reach them directly: the address
// a caller names, and the value a device answers turned into text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vqdiscover {

// The address of a request. Accepted, after an optional leading "IP_" (the
// prefix of a standard TCP/IP port name):
//   a host name (letters, digits, '-' and '.'; labels of 1 to 63 characters),
//   an IPv4 address in dotted form,
//   an IPv6 address in brackets ("[fe80::1]"),
// each optionally followed by ":" and a port number 1-65535 (default 161).
// Anything else (another transport such as "tcp:" or "unix:", a path, white
// space, a bare IPv6 address) is refused.
struct HostAddress {
  std::string host;       // without brackets
  bool bIPv6 = false;     // the bracketed form
  uint16_t port = 161;
};
bool ParseHostAddress(const char* text, HostAddress* out);

// Value kinds of SNMP answers (ASN.1 tags as they travel).
enum : uint8_t {
  kAsnInteger = 0x02,
  kAsnOctetString = 0x04,
  kAsnNull = 0x05,
  kAsnObjectId = 0x06,
  kAsnIpAddress = 0x40,
  kAsnCounter = 0x41,
  kAsnGauge = 0x42,
  kAsnTimeTicks = 0x43,
  kAsnOpaque = 0x44,
  kAsnCounter64 = 0x46,
  kAsnUInteger = 0x47,
  kNoSuchObject = 0x80,
  kNoSuchInstance = 0x81,
  kEndOfMibView = 0x82,
};

// One answered value as the SNMP engine holds it: integers as a `long`
// (unsigned kinds as `unsigned long`), 64-bit counters as two `unsigned long`
// (high, low), object ids as an array of `unsigned long`, addresses as their
// four bytes, strings as their bytes.
struct ReplyValue {
  uint8_t type = 0;
  const void* data = nullptr;
  size_t length = 0;
};

// Writes the value as text into `out` of `outSize` bytes, cut to
// outSize - 1 bytes and terminated: numbers in decimal, strings as their
// bytes, object ids dotted with a leading dot, addresses dotted. A kind
// without a value (null, no such object or instance, end of view), an
// unknown kind or a length that does not fit the kind leaves it empty.
// Returns the bytes written (without the terminator). Nothing is written
// when out is null or outSize is 0.
size_t ReplyToText(const ReplyValue& value, char* out, size_t outSize);

}  // namespace vqdiscover
