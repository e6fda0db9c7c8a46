// Arbitrary bytes as an accelerator table: at most one entry per 8 bytes,
// none with the end flag left in.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ui/dialog/template_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
  if (size) std::memcpy(block.get(), data, size);
  std::vector<zv::ui::Accelerator> table;
  if (!zv::ui::ReadAcceleratorTable(block.get(), size, &table)) {
    if (!table.empty()) std::abort();
    return 0;
  }
  if (table.empty() || table.size() * 8 > size) std::abort();
  for (const zv::ui::Accelerator& a : table)
    if (a.fVirt & 0x80) std::abort();
  return 0;
}
