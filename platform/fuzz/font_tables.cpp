// Arbitrary bytes as a font file: the table directory (plain file or
// collection, face 0 and 1), the vertical substitutes of its 'GSUB' and the
// pairs of its 'kern'. Every table found must lie inside the image.
#include <cstdint>
#include <cstdlib>

#include "fonts/font_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int face : {0, 1}) {
    zv::fonts::TableDirectory dir(data, size, face);
    for (uint32_t tag : {zv::fonts::Tag("GSUB"), zv::fonts::Tag("kern"), zv::fonts::Tag("head")}) {
      const zv::fonts::TableSpan t = dir.Find(tag);
      if (t && (t.data < data || t.data + t.size > data + size)) std::abort();
    }
    zv::fonts::VerticalSubstitutes(dir.Find(zv::fonts::Tag("GSUB")));
    zv::fonts::KernPairs(dir.Find(zv::fonts::Tag("kern")));
  }
  // The whole input as the tables themselves.
  zv::fonts::VerticalSubstitutes({data, size});
  zv::fonts::KernPairs({data, size});
  return 0;
}
