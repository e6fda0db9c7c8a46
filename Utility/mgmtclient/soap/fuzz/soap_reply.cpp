// The policy module's reading of a reply body with arbitrary bytes: a reply
// it reads is built again and read back to the same items.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "policy_soap/driver_access.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  policy_soap::Items items;
  if (!policy_soap::ReadReply(in, &items)) return 0;
  if (items.size() > policy_soap::kMaxItems) __builtin_trap();
  for (const auto& [k, v] : items)
    if (k.size() > policy_soap::kMaxTextBytes || v.size() > policy_soap::kMaxTextBytes) __builtin_trap();
  policy_soap::Items again;
  if (!policy_soap::ReadReply(policy_soap::BuildReply(items), &again) || again != items) __builtin_trap();
  return 0;
}
