// Arbitrary 16-byte addresses through the IPv6 text: the text must be at
// most 39 characters and read back (inet_pton) as the same address.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "idtrack/ipv6_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BYTE address[16] = {};
  if (size) std::memcpy(address, data, size < 16 ? size : 16);
  const std::string text = idtrack::Ipv6Text(address);
  if (text.size() > 39) std::abort();
  unsigned char back[16] = {};
  if (inet_pton(AF_INET6, text.c_str(), back) != 1) std::abort();
  if (std::memcmp(back, address, 16) != 0) std::abort();
  return 0;
}
