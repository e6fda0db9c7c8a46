// The address-text parsers (RtlIpv4StringToAddressW, RtlIpv6StringToAddressW,
// inet_addr) with arbitrary UTF-16 text: the first byte picks strict or
// loose IPv4 parsing, the rest is the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/ip_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool strict = (data[0] & 1) != 0;
  std::u16string text((size - 1) / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data + 1, text.size() * 2);
  std::array<BYTE, 4> v4{};
  size_t used = SIZE_MAX;
  const bool ok4 = zv::iptext::ParseIpv4Prefix(text, strict, &v4, &used);
  if (used > text.size()) __builtin_trap();
  // What was taken parses again to the same address, alone.
  if (ok4) {
    std::array<BYTE, 4> again{};
    size_t used2 = 0;
    if (!zv::iptext::ParseIpv4Prefix(std::u16string_view(text).substr(0, used), strict, &again, &used2) ||
        used2 != used || again != v4)
      __builtin_trap();
  }
  std::array<BYTE, 16> v6{};
  used = SIZE_MAX;
  (void)zv::iptext::ParseIpv6Prefix(text, &v6, &used);
  if (used > text.size()) __builtin_trap();
  return 0;
}
