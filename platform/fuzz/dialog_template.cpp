// Arbitrary bytes as a dialog template (either form). A template that reads
// must hold no more than its bytes can: each item takes at least 24 of them,
// its creation data no more than the template's size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/dialog/template_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the bytes given, on a 32-bit boundary as resources are.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
  if (size) std::memcpy(block.get(), data, size);
  zv::ui::DialogTemplate t;
  if (!zv::ui::ReadDialogTemplate(block.get(), size, &t)) return 0;
  if (t.items.size() * 24 > size + 3) std::abort();
  if (t.cx < 0 || t.cy < 0) std::abort();
  if (t.hasFont && (t.font.points < 1 || t.font.points > zv::ui::kMaxFontPoints ||
                    t.font.weight > zv::ui::kMaxFontWeight))
    std::abort();
  for (const zv::ui::DialogItem& item : t.items)
    if (item.creationData.size() > size || item.cx < 0 || item.cy < 0) std::abort();
  return 0;
}
