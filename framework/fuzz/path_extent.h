// What a path's data asks the scan converters for: the points the path walk
// reads (arc integers as points) and the larger side, in device pixels, of
// the box around them. The fuzz targets scan-convert only paths whose rows
// times points stay modest, or whose size every scan converter refuses at
// once: a path of a million rows or a thousand edges on a thousand rows is a
// valid path, but a few of them a second find nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zv::fuzz {

// Rows times points of a path that is scan-converted.
inline constexpr double kScanBudget = 1 << 15;
// Sides from this on are past every row limit even at a quarter of their
// size, so the converters refuse a path of straight lines this large both
// ways without walking rows (curves are flattened first, into points by the
// thousand).
inline constexpr int64_t kRefusedSide = int64_t{1} << 26;

struct PathSize {
  int64_t side = 0;    // the larger side
  int64_t narrow = 0;  // the smaller side (the rows after a quarter turn, maybe)
  uint64_t points = 0;
  bool curves = false;  // Bézier or arc records
  // The first record does not begin with a move: its line starts at the
  // DC's current position, the origin, which offsets of the points leave
  // where it is.
  bool fromOrigin = false;
  int64_t reach = 0;  // the largest distance of a point from the origin along an axis
};

// Walks the records as the path does ({u32 flags, u32 count, count points},
// ending after the record flagged last or at one that runs past the data).
inline PathSize MeasurePath(const uint8_t* data, size_t size, bool fixedPoint) {
  int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
  PathSize out;
  size_t pos = 0;
  bool first = true;
  while (pos + 8 <= size) {
    uint32_t flags, count;
    std::memcpy(&flags, data + pos, 4);
    std::memcpy(&count, data + pos + 4, 4);
    const uint64_t bytes = uint64_t{count} * 8;
    if (bytes > size - pos - 8) break;
    if (first && count > 0) {
      out.fromOrigin = !(flags & 0x10);
      first = false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      int32_t x, y;
      std::memcpy(&x, data + pos + 8 + size_t{i} * 8, 4);
      std::memcpy(&y, data + pos + 12 + size_t{i} * 8, 4);
      minX = std::min<int64_t>(minX, x);
      maxX = std::max<int64_t>(maxX, x);
      minY = std::min<int64_t>(minY, y);
      maxY = std::max<int64_t>(maxY, y);
    }
    out.points += count;
    if (flags & (0x04 | 0x2000)) out.curves = true;
    if (flags & 0x100) break;
    pos += 8 + static_cast<size_t>(bytes);
  }
  if (minX > maxX) return out;
  const int64_t side = std::max(maxX - minX, maxY - minY);
  const int64_t narrow = std::min(maxX - minX, maxY - minY);
  out.side = fixedPoint ? side / 16 + 1 : side;
  out.narrow = fixedPoint ? narrow / 16 : narrow;
  const int64_t reach = std::max({-minX, maxX, -minY, maxY, int64_t{0}});
  out.reach = fixedPoint ? reach / 16 + 1 : reach;
  return out;
}

// True when the path, scaled by the factor and then moved by offsets whose
// sizes add up to `moved` pixels, may go through the scan converters.
inline bool ScanWorthy(const PathSize& p, double scale = 1.0, int64_t moved = 0) {
  if (p.narrow >= kRefusedSide && !p.curves) return true;
  double side = static_cast<double>(p.side) * scale;
  // A line from the origin reaches the moved points.
  if (p.fromOrigin) side = std::max(side, static_cast<double>(p.reach) * scale + static_cast<double>(moved));
  return (side + 2) * static_cast<double>(p.points + 1) <= kScanBudget;
}

}  // namespace zv::fuzz
