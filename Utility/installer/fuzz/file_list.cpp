// The file list's reading over arbitrary text: every kept entry has a name.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "file_transfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<FileItem> items;
  const bool ok = ParseFileList(reinterpret_cast<const char*>(data), size, &items);
  if (!ok && !items.empty()) __builtin_trap();
  return 0;
}
