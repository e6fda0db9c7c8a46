// Arbitrary bytes as path data: walk, spans, GDI path and region,
// transforms.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "framework/drawing/obj_path.h"
#include "platform/wingdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  DWORD options = 0;
  std::memcpy(&options, data, 4);
  CObjPath path;
  if (!path.SetData(static_cast<DWORD>(size - 4), 0, options & 0x203, data + 4, true)) return 0;
  path.SetFillMode((options >> 16) & 1 ? 1 : 2);
  for (LONG y : {-1, 0, 1, 7, 100}) path.GetSpans(y);
  path.SetBandOffset(static_cast<LONG>(options >> 8));
  path.Scale(0.37f);
  path.Turn(static_cast<INT>(options & 3));
  path.Offset(-1000, 1000);
  path.GetSpans(3);
  if (CObjPath* clone = path.Clone()) {
    clone->GetSpans(0);
    delete clone;
  }
  HDC hdc = CreateCompatibleDC(nullptr);
  if (path.BuildGdiPath(hdc)) {
    if (HRGN hrgn = PathToRegion(hdc)) DeleteObject(hrgn);
  }
  DeleteDC(hdc);
  return 0;
}
