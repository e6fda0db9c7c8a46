// Arbitrary bytes made into a menu (the first byte even) or an accelerator
// table (odd): building, walking and destroying them never crashes, and a
// built menu's tree is as deep as the reader allows at most.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/winuser.h"
#include "ui/dialog/template_reader.h"
#include "ui/menu/menu_internal.h"

namespace {

int Walk(HMENU m, int depth) {
  if (depth > zv::ui::kMaxMenuDepth + 1) std::abort();
  const int n = GetMenuItemCount(m);
  if (n < 0) std::abort();
  int deepest = depth;
  for (int i = 0; i < n; ++i) {
    char16_t text[64];
    GetMenuStringW(m, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(m, i)) {
      const int d = Walk(sub, depth + 1);
      if (d > deepest) deepest = d;
    }
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool menu = (data[0] & 1) == 0;
  ++data;
  --size;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
  if (size) std::memcpy(block.get(), data, size);
  if (menu) {
    HMENU m = zv::menu::LoadMenuSized(block.get(), size);
    if (!m) return 0;
    Walk(m, 1);
    if (!DestroyMenu(m) || IsMenu(m)) std::abort();
    return 0;
  }
  const int count = static_cast<int>(size / sizeof(ACCEL));
  std::vector<ACCEL> entries(static_cast<size_t>(count));
  if (count) std::memcpy(entries.data(), block.get(), static_cast<size_t>(count) * sizeof(ACCEL));
  HACCEL t = CreateAcceleratorTableA(entries.data(), count);
  if (!t) {
    if (count > 0 && count <= 32767) std::abort();
    return 0;
  }
  if (CopyAcceleratorTableW(t, nullptr, 0) != count) std::abort();
  std::vector<ACCEL> back(static_cast<size_t>(count));
  if (CopyAcceleratorTableA(t, back.data(), count) != count) std::abort();
  if (!DestroyAcceleratorTable(t)) std::abort();
  return 0;
}
