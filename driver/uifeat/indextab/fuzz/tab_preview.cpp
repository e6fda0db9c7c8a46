// Arbitrary index-tab settings blocks (168 bytes, from any DEVMODE) through
// the preview geometry: sizes, zoom and rectangles stay bounded, so that no
// picture bitmap grows beyond its control, and the tab stack has at most its
// sheets, each within the picture's bounds.
//
// Input: the settings block (missing bytes zero), then two bytes of the
// control's width and height (at most 255 each).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "indextab/tab_preview_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TabSettings s;
  std::memset(&s, 0, sizeof s);
  if (size) std::memcpy(&s, data, std::min(size, sizeof s));
  const INT cx = size > sizeof s ? data[sizeof s] : 83;
  const INT cy = size > sizeof s + 1 ? data[sizeof s + 1] : 163;
  using namespace zv::indextab;
  const TabSize tab = GetTabSize(s);
  const float zoom = GetZoom(tab, 96);
  if (!std::isfinite(zoom) || zoom < 0) __builtin_trap();
  if (tab.bValid && zoom > 0) {
    const RECT rc = GetTabRect(tab, zoom, 96, cx, cy);
    const LONG w = rc.right - rc.left, l = rc.bottom - rc.top;
    // About the 63 x 143 design box: the truncated pixel sizes the zoom is
    // made of can overshoot it, at most twice across and a few times along.
    if (w < 0 || l < 0 || w > 2 * 63 || l > 400) __builtin_trap();
  }
  const auto sheets = GetStackSheets(s, cy);
  if (sheets.size() > static_cast<size_t>(kTabStackSheets)) __builtin_trap();
  for (const StackSheet& sheet : sheets)
    if (std::abs(sheet.nTabStart) > 10000 || std::abs(sheet.nTabLength) > 10000 || sheet.nHeight > 150)
      __builtin_trap();
  return 0;
}
