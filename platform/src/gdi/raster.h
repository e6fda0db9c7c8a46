// The raster core shared by user-mode GDI and the graphics-engine stand-in:
// regions as bands of rectangles, curve flattening and the scan conversion of
// polygons into regions.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace zv::raster {

// A region in its canonical form: rectangles sorted top to bottom, then left
// to right, grouped in bands of equal top and bottom that do not overlap;
// the rectangles of a band neither overlap nor touch, and two touching bands
// never have the same rectangles. Equal areas therefore have equal lists.
class Region {
 public:
  Region() = default;
  // The union of the rectangles; empty and reversed ones add nothing.
  static Region FromRects(const RECTL* rects, size_t count);
  static Region FromRect(const RECTL& rc) { return FromRects(&rc, 1); }

  const std::vector<RECTL>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  RECTL Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  // False (and no change) when a coordinate would leave 32 bits.
  bool Offset(int64_t dx, int64_t dy);
  bool Contains(int32_t x, int32_t y) const;
  // The region without the rectangle (an empty or reversed one takes nothing).
  Region Without(const RECTL& cut) const;
  bool operator==(const Region& other) const;

 private:
  friend class RegionBuilder;
  std::vector<RECTL> rects_;
};

// Builds a region from bands of spans given top to bottom; touching bands
// with the same spans become one.
class RegionBuilder {
 public:
  struct Span {
    int32_t left;
    int32_t right;  // exclusive
  };
  // The spans of rows top to bottom - 1, sorted and not touching.
  void AddBand(int32_t top, int32_t bottom, const std::vector<Span>& spans);
  Region Finish();

 private:
  Region region_;
  size_t bandStart_ = 0;  // first rectangle of the last band
  bool haveBand_ = false;
};

struct PointD {
  double x;
  double y;
};

// Appends the points of a cubic Bézier curve from p0 to p3 (p0 itself
// excluded, p3 included) such that no point of the curve lies farther than
// `tolerance` from the lines between them.
void FlattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, double tolerance, std::vector<PointD>* out);

// The points of an elliptic arc in the box (left, top, right, bottom),
// counter-clockwise as seen on a y-down device, from the radial through
// (xs, ys) to the radial through (xe, ye); the whole ellipse when both radials
// coincide. The first point is the start of the arc.
void FlattenArc(double left, double top, double right, double bottom, double xs, double ys, double xe, double ye,
                double tolerance, std::vector<PointD>* out);

// The most rows a scan conversion takes on.
inline constexpr int64_t kMaxScanRows = int64_t{1} << 22;

// Fill modes of ScanPolygons.
inline constexpr int kAlternate = 1;
inline constexpr int kWinding = 2;

// The region covered by closed polygons: a pixel (x, y) belongs to it when
// its centre (x + 0.5, y + 0.5) lies inside by the fill mode; edges on the
// left and top are inside, on the right and bottom outside. False when the
// polygons span more than kMaxScanRows rows or a coordinate is not finite.
bool ScanPolygons(const std::vector<std::vector<PointD>>& polygons, int fillMode, Region* out);

}  // namespace zv::raster
