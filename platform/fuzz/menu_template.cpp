// Arbitrary bytes as a menu template (standard or extended): the reader
// returns a tree no deeper than its limit, or fails.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ui/dialog/template_reader.h"

namespace {

int Depth(const std::vector<zv::ui::MenuItem>& items) {
  int deepest = 0;
  for (const zv::ui::MenuItem& m : items) {
    if (!m.popup && !m.children.empty()) std::abort();
    int d = Depth(m.children);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
  if (size) std::memcpy(block.get(), data, size);
  zv::ui::MenuTemplate m;
  if (!zv::ui::ReadMenuTemplate(block.get(), size, &m)) return 0;
  if (m.items.empty() || Depth(m.items) > zv::ui::kMaxMenuDepth + 1) std::abort();
  return 0;
}
