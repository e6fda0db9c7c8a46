// Arbitrary bytes as a font file: the table directory (plain file or
// collection, face 0 and 1), the vertical substitutes of its 'GSUB' and the
// pairs of its 'kern'. Every table found must lie inside the image. A small
// 'GSUB' can name a million glyphs through shared coverage tables; the walks
// here take a budget of 4096 entries (the library's is 2^20, for real fonts
// of a few thousand): each input stays quick, and running out of budget is
// still reached.
#include <cstdint>
#include <cstdlib>

#include "fonts/font_service.h"

namespace {
constexpr size_t kBudget = 4096;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int face : {0, 1}) {
    zv::fonts::TableDirectory dir(data, size, face);
    for (uint32_t tag : {zv::fonts::Tag("GSUB"), zv::fonts::Tag("kern"), zv::fonts::Tag("head")}) {
      const zv::fonts::TableSpan t = dir.Find(tag);
      if (t && (t.data < data || t.data + t.size > data + size)) std::abort();
    }
    zv::fonts::VerticalSubstitutes(dir.Find(zv::fonts::Tag("GSUB")), kBudget);
    zv::fonts::KernPairs(dir.Find(zv::fonts::Tag("kern")));
  }
  // The whole input as the tables themselves.
  zv::fonts::VerticalSubstitutes({data, size}, kBudget);
  zv::fonts::KernPairs({data, size});
  return 0;
}
