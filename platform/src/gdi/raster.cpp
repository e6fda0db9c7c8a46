// The raster core: regions in bands, curve flattening, polygon scan
// conversion.
#include "gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::raster {
namespace {

// Builds regions as lists of half-open rectangles in bands: rectangles of a band share top and
// bottom, run left to right without touching, and bands run downwards. FromRects and ScanPolygons
// both sweep down the rows, collect spans, pass them through MergeSpans and hand them to a
// RegionBuilder, which joins equal neighbouring bands. That single form for each area is what lets
// equality, hit tests and bounds work straight from the list. The curve functions append points of
// the kind ScanPolygons takes as polygon corners.
constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;
constexpr int kComplexRegion = 3;

bool Fits32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

int32_t Clamp32(double v) {
  // Converting a double outside the range of int32_t is undefined, so both ends are caught before
  // the cast.
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// Sorts spans by their left side and joins those that overlap or touch.
void MergeSpans(std::vector<RegionBuilder::Span>* spans) {
  std::sort(spans->begin(), spans->end(),
            [](const RegionBuilder::Span& a, const RegionBuilder::Span& b) { return a.left < b.left; });
  // Counts the spans kept so far. It never passes the span being read, so the list can be
  // rewritten in place.
  size_t out = 0;
  for (const RegionBuilder::Span& s : *spans) {
    if (s.left >= s.right) continue;
    // Touching counts as joined: [0, 5) and [5, 9) become [0, 9). Without this, one area could be
    // stored in two ways and operator== would tell them apart.
    if (out > 0 && s.left <= (*spans)[out - 1].right) {
      (*spans)[out - 1].right = std::max((*spans)[out - 1].right, s.right);
    } else {
      (*spans)[out++] = s;
    }
  }
  spans->resize(out);
}

PointD Mid(PointD a, PointD b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The larger distance of p1 and p2 from the line through a and b, with the
// chord's length taken once for both.
double LargerDistanceFromLine(PointD p1, PointD p2, PointD a, PointD b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  // A chord of no length, as in a curve that returns to its start, has no line to measure from;
  // the distance from that point is used, which also avoids dividing by 0.
  if (len == 0) return std::max(std::hypot(p1.x - a.x, p1.y - a.y), std::hypot(p2.x - a.x, p2.y - a.y));
  return std::max(std::fabs((p1.x - a.x) * dy - (p1.y - a.y) * dx) / len,
                  std::fabs((p2.x - a.x) * dy - (p2.y - a.y) * dx) / len);
}

// Whether the curve is flat enough: the same answer as
// LargerDistanceFromLine(p1, p2, a, b) <= tolerance, mostly without its
// square roots and divisions. The squared distances are compared with a
// margin far above their rounding errors; only a curve within the margin of
// the tolerance (or with values out of the safe range) is measured exactly.
bool FlatEnough(PointD p1, PointD p2, PointD a, PointD b, double tolerance) {
  constexpr double kMargin = 1e-9;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // The cross product is distance times chord length, so c * c is compared with tolerance squared
  // times l2. For a chord of 10 and a control point 0.2 away, c is 2; at tolerance 0.25 that gives
  // 4 against 6.25, which is flat.
  const double c = std::max(std::fabs((p1.x - a.x) * dy - (p1.y - a.y) * dx),
                            std::fabs((p2.x - a.x) * dy - (p2.y - a.y) * dx));
  const double l2 = dx * dx + dy * dy;
  const double lhs = c * c;
  const double rhs = tolerance * tolerance * l2;
  // Keeps the squares away from overflow and underflow. A zero-length chord fails the first test
  // and goes to the exact measure.
  if (l2 > 1e-150 && l2 < 1e150 && lhs < 1e300 && tolerance > 0 && tolerance < 1e50) {
    if (lhs <= rhs * (1 - kMargin)) return true;
    if (lhs >= rhs * (1 + kMargin)) return false;
  }
  return LargerDistanceFromLine(p1, p2, a, b) <= tolerance;
}

// Halves the curve until each piece lies within the tolerance of its chord
// (24 halvings at most), first halves first: the pieces' ends in order.
void FlattenBezierPieces(PointD p0, PointD p1, PointD p2, PointD p3, double tolerance, std::vector<PointD>* out) {
  struct Piece {
    PointD p0, p1, p2, p3;
    int depth;
  };
  constexpr int kMaxDepth = 24;
  // The second halves still to do, the next on top.
  Piece pending[kMaxDepth + 1];
  int n = 0;
  Piece c{p0, p1, p2, p3, 0};
  for (;;) {
    while (c.depth < kMaxDepth && !FlatEnough(c.p1, c.p2, c.p0, c.p3, tolerance)) {
      // Repeated midpoints split the curve at its middle parameter. Points (0,0), (0,4), (4,4),
      // (4,0) give p012 (1,3), p123 (3,3) and m (2,3), the end of the first half and the start of
      // the second.
      const PointD p01 = Mid(c.p0, c.p1), p12 = Mid(c.p1, c.p2), p23 = Mid(c.p2, c.p3);
      const PointD p012 = Mid(p01, p12), p123 = Mid(p12, p23);
      const PointD m = Mid(p012, p123);
      pending[n++] = Piece{m, p123, p23, c.p3, c.depth + 1};
      c = Piece{c.p0, p01, p012, m, c.depth + 1};
    }
    // Only ends are appended, so the curve's own start p0 never reaches out; a caller that needs
    // it must add it first.
    out->push_back(c.p3);
    if (n == 0) return;
    c = pending[--n];
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Regions.

Region Region::FromRects(const RECTL* rects, size_t count) {
  // One rectangle is its own canonical form (most fills and clips are one).
  if (count == 1) {
    Region one;
    if (rects[0].left < rects[0].right && rects[0].top < rects[0].bottom) one.rects_.assign(rects, rects + 1);
    return one;
  }
  std::vector<RECTL> in;
  in.reserve(count);
  for (size_t i = 0; i < count; ++i)
    if (rects[i].left < rects[i].right && rects[i].top < rects[i].bottom) in.push_back(rects[i]);
  // Also covers a count of 0, where rects is never read.
  if (in.empty()) return Region();
  std::vector<int32_t> ys;
  ys.reserve(in.size() * 2);
  for (const RECTL& rc : in) {
    ys.push_back(rc.top);
    ys.push_back(rc.bottom);
  }
  std::sort(ys.begin(), ys.end());
  // Distinct boundaries make every band below at least one row high.
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Ordered by top, so that next only moves forward during the sweep.
  std::sort(in.begin(), in.end(), [](const RECTL& a, const RECTL& b) { return a.top < b.top; });

  RegionBuilder builder;
  std::vector<RECTL> active;
  std::vector<RegionBuilder::Span> spans;
  size_t next = 0;
  // Between two neighbouring boundaries the set of covering rectangles cannot change. {0,0,10,10}
  // with {5,5,15,15} gives boundaries 0, 5, 10, 15 and the spans [0,10), [0,15) and [5,15). A gap
  // between rectangles yields an empty band, which AddBand drops.
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int32_t y0 = ys[i];
    while (next < in.size() && in[next].top <= y0) active.push_back(in[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [y0](const RECTL& rc) { return rc.bottom <= y0; }),
                 active.end());
    spans.clear();
    for (const RECTL& rc : active) spans.push_back({rc.left, rc.right});
    MergeSpans(&spans);
    // Every active rectangle reaches at least the next boundary.
    builder.AddBand(y0, ys[i + 1], spans);
  }
  return builder.Finish();
}

Region Region::Without(const RECTL& cut) const {
  if (cut.left >= cut.right || cut.top >= cut.bottom) return *this;
  // Each rectangle leaves at most four pieces: above and below the cut, and
  // to its left and right within the cut's rows.
  std::vector<RECTL> pieces;
  pieces.reserve(rects_.size() * 4);
  for (const RECTL& rc : rects_) {
    // Edges are half-open, so a rectangle that merely touches the cut is kept whole.
    if (rc.right <= cut.left || rc.left >= cut.right || rc.bottom <= cut.top || rc.top >= cut.bottom) {
      pieces.push_back(rc);
      continue;
    }
    const LONG top = std::max(rc.top, cut.top);
    const LONG bottom = std::min(rc.bottom, cut.bottom);
    // Taking {3,3,6,6} from {0,0,10,10} leaves {0,0,10,3} above, {0,6,10,10} below, {0,3,3,6} left
    // and {6,3,10,6} right. The first two keep the full width and the others only the cut's rows,
    // so no pieces overlap.
    if (rc.top < top) pieces.push_back(RECTL{rc.left, rc.top, rc.right, top});
    if (bottom < rc.bottom) pieces.push_back(RECTL{rc.left, bottom, rc.right, rc.bottom});
    if (rc.left < cut.left) pieces.push_back(RECTL{rc.left, top, cut.left, bottom});
    if (cut.right < rc.right) pieces.push_back(RECTL{cut.right, top, rc.right, bottom});
  }
  // The pieces are not in band order, so the list is rebuilt into the form the other methods rely
  // on.
  return FromRects(pieces.data(), pieces.size());
}

RECTL Region::Bounds() const {
  if (rects_.empty()) return RECTL{0, 0, 0, 0};
  RECTL b = rects_.front();
  for (const RECTL& rc : rects_) {
    b.left = std::min(b.left, rc.left);
    b.right = std::max(b.right, rc.right);
  }
  // Bands run downwards, so the first rectangle holds the top and the last the bottom; only left
  // and right need the scan.
  b.bottom = rects_.back().bottom;
  return b;
}

int Region::Kind() const {
  if (rects_.empty()) return kNullRegion;
  // The results equal the Win32 codes NULLREGION, SIMPLEREGION and COMPLEXREGION.
  return rects_.size() == 1 ? kSimpleRegion : kComplexRegion;
}

bool Region::Offset(int64_t dx, int64_t dy) {
  if (rects_.empty()) return true;
  const RECTL b = Bounds();
  // Checked on the bounds before anything moves, so a false result leaves the region as it was and
  // the casts below lose nothing.
  if (!Fits32(b.left + dx) || !Fits32(b.right + dx) || !Fits32(b.top + dy) || !Fits32(b.bottom + dy)) return false;
  for (RECTL& rc : rects_) {
    rc.left = static_cast<LONG>(rc.left + dx);
    rc.right = static_cast<LONG>(rc.right + dx);
    rc.top = static_cast<LONG>(rc.top + dy);
    rc.bottom = static_cast<LONG>(rc.bottom + dy);
  }
  return true;
}

bool Region::Contains(int32_t x, int32_t y) const {
  for (const RECTL& rc : rects_) {
    // Tops never decrease along the list, so no later rectangle can hold the point.
    if (rc.top > y) break;
    if (y < rc.bottom && x >= rc.left && x < rc.right) return true;
  }
  return false;
}

bool Region::operator==(const Region& other) const {
  // Comparing the lists is enough because equal areas have equal lists; rectangles stored in
  // another order or split would break this.
  if (rects_.size() != other.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const RECTL& a = rects_[i];
    const RECTL& b = other.rects_[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

// Calls must come from top to bottom, with spans sorted and separate as MergeSpans leaves them;
// nothing here reorders them.
void RegionBuilder::AddBand(int32_t top, int32_t bottom, const std::vector<Span>& spans) {
  std::vector<RECTL>& rects = region_.rects_;
  if (spans.empty() || bottom <= top) {
    // Without an open band, the next call starts a new one and does not look at rects[bandStart_].
    haveBand_ = false;
    return;
  }
  // The last band runs from bandStart_ to the end of the list. It grows only if the new one starts
  // where it ends and has the same spans: [2,7) on row 3 and again on row 4 becomes {2,3,7,5}.
  if (haveBand_ && rects[bandStart_].bottom == top && rects.size() - bandStart_ == spans.size()) {
    bool same = true;
    for (size_t i = 0; i < spans.size() && same; ++i)
      same = rects[bandStart_ + i].left == spans[i].left && rects[bandStart_ + i].right == spans[i].right;
    if (same) {
      for (size_t i = bandStart_; i < rects.size(); ++i) rects[i].bottom = bottom;
      return;
    }
  }
  bandStart_ = rects.size();
  haveBand_ = true;
  for (const Span& s : spans) rects.push_back(RECTL{s.left, top, s.right, bottom});
}

Region RegionBuilder::Finish() {
  Region out = std::move(region_);
  // A moved-from region has no promised content, so it is replaced and the builder can start again
  // from empty.
  region_ = Region();
  haveBand_ = false;
  bandStart_ = 0;
  return out;
}

// ---------------------------------------------------------------------------
// Curves.

void FlattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, double tolerance, std::vector<PointD>* out) {
  FlattenBezierPieces(p0, p1, p2, p3, tolerance, out);
}

void FlattenArc(double left, double top, double right, double bottom, double xs, double ys, double xe, double ye,
                double tolerance, std::vector<PointD>* out) {
  constexpr double kTwoPi = 6.283185307179586;
  const double cx = (left + right) / 2;
  const double cy = (top + bottom) / 2;
  const double rx = std::fabs(right - left) / 2;
  const double ry = std::fabs(bottom - top) / 2;
  // Parameter of the ellipse point on each radial: (cx + rx cos t, cy + ry sin t).
  const double t0 = std::atan2(rx * (ys - cy), ry * (xs - cx));
  double t1 = std::atan2(rx * (ye - cy), ry * (xe - cx));
  // Counter-clockwise on a y-down device is a falling parameter.
  if (t1 >= t0) t1 -= kTwoPi;
  // Equal start and end radials were lowered by a full turn above, so they draw the whole ellipse
  // rather than nothing.
  const double sweep = t1 - t0;  // in [-2 pi, 0)
  const double r = std::max(rx, ry);
  // Each segment's sagitta r (1 - cos(step / 2)) stays within the tolerance.
  double step = kTwoPi / 8;
  // Solves the sagitta for the step. Radius 100 and tolerance 0.25 give about 0.141, or 45
  // segments for a full circle. A radius within the tolerance keeps the eighth of a turn, which
  // also keeps acos within its domain.
  if (r > tolerance) step = std::min(step, 2 * std::acos(1 - tolerance / r));
  int64_t n = static_cast<int64_t>(std::ceil(std::fabs(sweep) / step));
  n = std::clamp<int64_t>(n, 1, 65536);
  // Runs to n inclusive, so both ends of the arc are appended, after whatever out already holds.
  for (int64_t i = 0; i <= n; ++i) {
    const double t = t0 + sweep * static_cast<double>(i) / static_cast<double>(n);
    out->push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
}

// ---------------------------------------------------------------------------
// Scan conversion.

bool ScanPolygons(const std::vector<std::vector<PointD>>& polygons, int fillMode, Region* out) {
  struct Edge {
    double ytop;
    double ybot;
    double xtop;
    double dxdy;
    int dir;
  };
  std::vector<Edge> edges;
  for (const std::vector<PointD>& poly : polygons) {
    const size_t n = poly.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      const PointD a = poly[i];
      // Wraps round to the first point, so polygons are closed without repeating it.
      const PointD b = poly[(i + 1) % n];
      // Returns before out is touched, unlike the refusal over the row count further down, which
      // leaves it empty.
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
      // A level edge adds no crossing that its neighbours lack, and its slope would divide by 0.
      if (a.y == b.y) continue;
      const PointD& top = a.y < b.y ? a : b;
      const PointD& bot = a.y < b.y ? b : a;
      edges.push_back({top.y, bot.y, top.x, (bot.x - top.x) / (bot.y - top.y), a.y < b.y ? 1 : -1});
    }
  }
  *out = Region();
  if (edges.empty()) return true;
  double ymin = edges[0].ytop, ymax = edges[0].ybot;
  for (const Edge& e : edges) {
    ymin = std::min(ymin, e.ytop);
    ymax = std::max(ymax, e.ybot);
  }
  // Rows whose centre lies in [ymin, ymax).
  const double first = std::ceil(ymin - 0.5);
  // For ymin 0.5 and ymax 2.5, first is 0 and last is 1: the centre at 0.5 is inside and the one
  // at 2.5 is not.
  const double last = std::ceil(ymax - 0.5) - 1;
  if (last < first) return true;
  // last must stay below the largest int32_t because row y is stored with the bottom y + 1.
  if (first < std::numeric_limits<int32_t>::min() || last >= std::numeric_limits<int32_t>::max() ||
      last - first + 1 > static_cast<double>(kMaxScanRows))
    return false;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ytop < b.ytop; });

  RegionBuilder builder;
  // Points into edges, which must be neither sorted nor grown from here on.
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> crossings;
  std::vector<RegionBuilder::Span> spans;
  size_t next = 0;
  // A pixel belongs to a span if its centre does: 1.2 to 3.5 becomes [1, 3), the pixels with
  // centres 1.5 and 2.5.
  const auto pixel = [](double x) { return Clamp32(std::ceil(x - 0.5)); };
  for (int64_t y = static_cast<int64_t>(first); y <= static_cast<int64_t>(last); ++y) {
    const double yc = static_cast<double>(y) + 0.5;
    while (next < edges.size() && edges[next].ytop <= yc) active.push_back(&edges[next++]);
    // An edge counts from its top up to but not including its bottom, so a corner on a row's
    // centre where one edge ends and the next begins is crossed once.
    active.erase(std::remove_if(active.begin(), active.end(), [yc](const Edge* e) { return e->ybot <= yc; }),
                 active.end());
    crossings.clear();
    // Worked out from the edge's top on each row, so rounding errors do not add up down a long
    // edge.
    for (const Edge* e : active) crossings.push_back({e->xtop + (yc - e->ytop) * e->dxdy, e->dir});
    std::sort(crossings.begin(), crossings.end());
    spans.clear();
    if (fillMode == kWinding) {
      // A span runs from where the sum leaves 0 to where it returns. Crossings at 0 and 5 going
      // down and at 10 and 15 going up give the single span 0 to 15.
      int winding = 0;
      double start = 0;
      for (const auto& [x, dir] : crossings) {
        if (winding == 0) start = x;
        winding += dir;
        if (winding == 0) spans.push_back({pixel(start), pixel(x)});
      }
    } else {
      // Alternate filling ignores direction and pairs the crossings in turn, so the same four give
      // 0 to 5 and 10 to 15.
      for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        spans.push_back({pixel(crossings[i].first), pixel(crossings[i + 1].first)});
    }
    // Rounding can empty a span that holds no pixel centre or make two touch; AddBand needs these
    // removed and joined.
    MergeSpans(&spans);
    builder.AddBand(static_cast<int32_t>(y), static_cast<int32_t>(y + 1), spans);
  }
  *out = builder.Finish();
  return true;
}

}  // namespace zv::raster
