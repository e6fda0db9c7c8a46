// Arbitrary bytes as a region record's data: the first byte picks the form
// (even: rectangles, odd: path), the next 16 bytes are the bounds, the rest
// the rectangles or the path data. Spans, points, transforms, turns, band
// offsets and the GDI region run over it; spans, bounds and the GDI region
// only for regions whose size the scan converters refuse outright or walk
// quickly (path_extent.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <initializer_list>
#include <vector>

#include "framework/drawing/obj_region.h"
#include "path_extent.h"
#include "platform/wingdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  const uint8_t form = data[0];
  RECT bounds;
  std::memcpy(&bounds, data + 1, sizeof(bounds));
  const uint8_t* rest = data + 17;
  const size_t cbRest = size - 17;
  CObjRegion region;
  zv::fuzz::PathSize measured;
  if (form & 1) {
    if (!region.SetPath(static_cast<DWORD>(cbRest), 0, (form & 2) ? 0x200 : 0, rest)) return 0;
    measured = zv::fuzz::MeasurePath(rest, cbRest, (form & 2) != 0);
  } else {
    // The rectangles lie in a buffer of exactly their size.
    const size_t count = cbRest / sizeof(RECT);
    std::vector<RECT> rects(count);
    if (count) std::memcpy(rects.data(), rest, count * sizeof(RECT));
    if (!region.SetRects(&bounds, static_cast<DWORD>(count), count ? rects.data() : nullptr)) return 0;
    rects.push_back(bounds);
    // The rectangles' corners as the points of a path.
    std::vector<uint8_t> corners(8 + rects.size() * 16);
    const uint32_t head[2] = {0, static_cast<uint32_t>(rects.size() * 2)};
    std::memcpy(corners.data(), head, 8);
    std::memcpy(corners.data() + 8, rects.data(), rects.size() * 16);
    measured = zv::fuzz::MeasurePath(corners.data(), corners.size(), false);
    measured.fromOrigin = false;  // rectangles, not a line from the pen
  }
  const bool scan = zv::fuzz::ScanWorthy(measured);
  const LONG lastRow = bounds.bottom == std::numeric_limits<LONG>::min() ? bounds.bottom : bounds.bottom - 1;
  RECT box{};
  if (scan) {
    for (LONG y : {bounds.top, lastRow, 0, 5}) {
      for (const SpanEntry* s = region.GetSpans(y); s; s = s->next) (void)s->length;
      region.IsPointIn(bounds.left, y);
    }
    region.GetBounds(&box);
  }
  region.SetBandOffset(static_cast<LONG>(form) * 1000);
  const float scale = (form & 4) ? 0.25f : 3.5f;
  RegionTransform t{1, scale, 0, 0, bounds.left, bounds.top};
  region.ApplyTransform(&t);
  region.Turn((form & 8) ? 2 : 1);
  // How far the offsets may have moved the points from the origin.
  const auto span = [](LONG v) { return v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v); };
  int64_t moved = span(bounds.left) + span(bounds.top) + int64_t{form} * 1000;
  if (zv::fuzz::ScanWorthy(measured, scale, moved)) {
    region.GetSpans(1);
    region.GetHandle();
  }
  region.SetBandOffset(-7);
  region.Offset(bounds.right, bounds.bottom);
  moved += span(bounds.right) + span(bounds.bottom) + 7;
  if (zv::fuzz::ScanWorthy(measured, scale, moved)) region.GetBounds(&box);
  return 0;
}
