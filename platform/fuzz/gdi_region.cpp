// Arbitrary bytes as region data (ExtCreateRegion and back) or as a list of
// path commands replayed into a DC and made into a region.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/wingdi.h"

namespace {

// The most rows of a path made into a region.
constexpr int64_t kScanRows = 1024;

// Reads the next 32-bit value, or 0 once the input is used up.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  int32_t Int() {
    int32_t v = 0;
    if (pos + 4 <= size) std::memcpy(&v, data + pos, 4);
    pos += 4;
    return v;
  }
  bool More() const { return pos < size; }
};

void Regions(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(data, data + size);
  HRGN hrgn = ExtCreateRegion(nullptr, static_cast<DWORD>(block.size()), reinterpret_cast<RGNDATA*>(block.data()));
  if (!hrgn) return;
  const DWORD need = GetRegionData(hrgn, 0, nullptr);
  std::vector<uint8_t> out(need);
  GetRegionData(hrgn, need, reinterpret_cast<RGNDATA*>(out.data()));
  HRGN again = ExtCreateRegion(nullptr, need, reinterpret_cast<RGNDATA*>(out.data()));
  if (again && !EqualRgn(hrgn, again)) __builtin_trap();
  RECT box;
  GetRgnBox(hrgn, &box);
  OffsetRgn(hrgn, 0x40000000, -0x40000000);
  PtInRegion(hrgn, box.left, box.top);
  if (again) DeleteObject(again);
  DeleteObject(hrgn);
}

void Paths(const uint8_t* data, size_t size) {
  Reader in{data, size};
  HDC hdc = CreateCompatibleDC(nullptr);
  BeginPath(hdc);
  // Small coordinates keep each case quick; the scan converter limits rows.
  const auto c = [&in] { return in.Int() % 100000; };
  for (int n = 0; in.More() && n < 64; ++n) {
    switch (static_cast<uint32_t>(in.Int()) % 5) {
      case 0: MoveToEx(hdc, c(), c(), nullptr); break;
      case 1: {
        POINT pts[3] = {{c(), c()}, {c(), c()}, {c(), c()}};
        PolylineTo(hdc, pts, 3);
        break;
      }
      case 2: {
        POINT pts[3] = {{c(), c()}, {c(), c()}, {c(), c()}};
        PolyBezierTo(hdc, pts, 3);
        break;
      }
      case 3: Arc(hdc, c(), c(), c(), c(), c(), c(), c(), c()); break;
      default: CloseFigure(hdc); break;
    }
  }
  EndPath(hdc);
  std::vector<POINT> points(static_cast<size_t>(std::max(GetPath(hdc, nullptr, nullptr, 0), 0)));
  std::vector<BYTE> types(points.size());
  if (!points.empty()) GetPath(hdc, points.data(), types.data(), static_cast<int>(points.size()));
  SetPolyFillMode(hdc, (size & 1) ? WINDING : ALTERNATE);
  // The region is made only of a path whose rows the scan converter walks
  // quickly: a path of 200,000 rows is valid, but a few a second find nothing.
  // Curve points lie inside the box of their control points.
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (const POINT& p : points) {
    top = std::min<int64_t>(top, p.y);
    bottom = std::max<int64_t>(bottom, p.y);
  }
  if (points.empty() || bottom - top <= kScanRows) {
    if (HRGN hrgn = PathToRegion(hdc)) DeleteObject(hrgn);
  }
  DeleteDC(hdc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    Paths(data + 1, size - 1);
  } else {
    Regions(data + 1, size - 1);
  }
  return 0;
}
