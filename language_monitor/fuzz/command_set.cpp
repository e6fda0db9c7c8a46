// Arbitrary device ids: the command-set search stays inside the id and its
// answer lies inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "monitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) size = 1024;
  std::vector<char> id(data, data + size);
  id.push_back(0);
  size_t len = std::strlen(id.data());
  char* found = FindCommandSet(id.data());
  if (found && (found < id.data() || found > id.data() + len)) std::abort();
  return 0;
}
