// Arbitrary text as an SDDL security descriptor: the conversion either
// refuses it or gives a descriptor that maps to a file mode or is refused as
// unmappable, and the block is freed with LocalFree.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "platform/security.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes as text, each byte one character (SDDL is ASCII).
  std::u16string text(data, data + size);
  PSECURITY_DESCRIPTOR sd = nullptr;
  ULONG length = 0;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &sd, &length)) {
    if (!sd || length == 0) std::abort();
    std::optional<zv::security::Mapping> m = zv::security::MapDescriptor(sd);
    if (m && (zv::security::FileMode(*m) & ~0666u) != 0) std::abort();
    LocalFree(sd);
  } else if (sd) {
    std::abort();
  }
  return 0;
}
