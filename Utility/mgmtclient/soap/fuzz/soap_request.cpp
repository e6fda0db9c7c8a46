// The server's reading of a request body with arbitrary bytes: whatever it
// reads is built again and read back to the same items.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "policy_soap/driver_access.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  policy_soap::Items items;
  if (!policy_soap::ReadRequest(in, &items)) return 0;
  if (items.size() > policy_soap::kMaxItems) __builtin_trap();
  policy_soap::Items escaped;
  for (const auto& [k, v] : items) escaped.emplace_back(policy_soap::EscapeText(k), policy_soap::EscapeText(v));
  policy_soap::Items again;
  if (!policy_soap::ReadRequest(policy_soap::BuildRequest(escaped), &again) || again != items) __builtin_trap();
  return 0;
}
