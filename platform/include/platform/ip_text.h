// Address texts: the parsers behind inet_addr and the system library's
// RtlIpv4StringToAddressW / RtlIpv6StringToAddressW.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/types.h"

namespace zv::iptext {

// An IPv4 text. Strict: exactly four decimal parts of 0 to 255. Otherwise
// one to four parts, each decimal, octal (leading 0) or hexadecimal (0x),
// the last part filling the bytes left. Parsing stops at the first
// character that cannot continue the address; *pUsed is the count of
// characters taken (also on failure: where it stopped). True when the
// characters taken form an address; what follows is not looked at.
bool ParseIpv4Prefix(std::u16string_view text, bool strict, std::array<BYTE, 4>* pAddr, size_t* pUsed);

// An IPv6 text: up to eight groups of one to four hexadecimal digits, at most
// one "::", an IPv4 dotted tail in the last two groups. Same prefix rule as
// above.
bool ParseIpv6Prefix(std::u16string_view text, std::array<BYTE, 16>* pAddr, size_t* pUsed);

}  // namespace zv::iptext
