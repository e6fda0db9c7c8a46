// The text of an IPv6 address as the driver libraries show it: eight groups
// in lower-case hexadecimal without leading zeros; the first stretch of two
// or more zero groups after the first group is written "::" unless it runs
// to the last group.
#pragma once

#include <string>

#include "platform/types.h"

namespace idtrack {

// At most 39 characters.
std::string Ipv6Text(const BYTE (&abAddress)[16]);

}  // namespace idtrack
