// Addresses of requests: any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "snmp_discover/reply.h"

// An accepted address must never carry port 0, whatever the input bytes; the trap turns a breach
// into a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vqdiscover::HostAddress target;
  if (vqdiscover::ParseHostAddress(text.c_str(), &target) && target.port == 0) __builtin_trap();
  return 0;
}
