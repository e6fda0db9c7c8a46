// Arbitrary bytes as path data: walk, spans, GDI path and region,
// transforms. Spans and the GDI region are made only for paths whose size the
// scan converters either refuse outright or walk quickly (path_extent.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "framework/drawing/obj_path.h"
#include "path_extent.h"
#include "platform/wingdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  DWORD options = 0;
  std::memcpy(&options, data, 4);
  CObjPath path;
  if (!path.SetData(static_cast<DWORD>(size - 4), 0, options & 0x203, data + 4, true)) return 0;
  const zv::fuzz::PathSize measured = zv::fuzz::MeasurePath(data + 4, size - 4, (options & 0x200) != 0);
  path.SetFillMode((options >> 16) & 1 ? 1 : 2);
  if (zv::fuzz::ScanWorthy(measured))
    for (LONG y : {-1, 0, 1, 7, 100}) path.GetSpans(y);
  path.PathDataToNonFixed();  // as the spans do: what follows is in pixels
  path.SetBandOffset(static_cast<LONG>(options >> 8));
  path.Scale(0.37f);
  path.Turn(static_cast<INT>(options & 3));
  path.Offset(-1000, 1000);
  const bool scan = zv::fuzz::ScanWorthy(measured, 0.37, 2000);
  if (scan) path.GetSpans(3);
  if (CObjPath* clone = path.Clone()) {
    if (scan) clone->GetSpans(0);
    delete clone;
  }
  HDC hdc = CreateCompatibleDC(nullptr);
  if (path.BuildGdiPath(hdc) && scan) {
    if (HRGN hrgn = PathToRegion(hdc)) DeleteObject(hrgn);
  }
  DeleteDC(hdc);
  return 0;
}
