// Curve flattening: the points of halving each curve at its middle until
// every piece lies within the tolerance of its chord (24 halvings at most),
// bit for bit, for curves of every size and shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "gdi/raster.h"

namespace {

using zv::raster::PointD;

PointD Mid(PointD a, PointD b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

double LargerDistanceFromLine(PointD p1, PointD p2, PointD a, PointD b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  if (len == 0) return std::max(std::hypot(p1.x - a.x, p1.y - a.y), std::hypot(p2.x - a.x, p2.y - a.y));
  return std::max(std::fabs((p1.x - a.x) * dy - (p1.y - a.y) * dx) / len,
                  std::fabs((p2.x - a.x) * dy - (p2.y - a.y) * dx) / len);
}

// The reference: the halving written as a recursion, measuring every piece.
void Halve(PointD p0, PointD p1, PointD p2, PointD p3, double tolerance, int depth, std::vector<PointD>* out) {
  if (depth >= 24 || LargerDistanceFromLine(p1, p2, p0, p3) <= tolerance) {
    out->push_back(p3);
    return;
  }
  const PointD p01 = Mid(p0, p1), p12 = Mid(p1, p2), p23 = Mid(p2, p3);
  const PointD p012 = Mid(p01, p12), p123 = Mid(p12, p23);
  const PointD m = Mid(p012, p123);
  Halve(p0, p01, p012, m, tolerance, depth + 1, out);
  Halve(m, p123, p23, p3, tolerance, depth + 1, out);
}

void ExpectSamePoints(const PointD (&p)[4], double tolerance, int i) {
  std::vector<PointD> want, got;
  Halve(p[0], p[1], p[2], p[3], tolerance, 0, &want);
  got.push_back({12345, 678});  // points already there stay
  zv::raster::FlattenBezier(p[0], p[1], p[2], p[3], tolerance, &got);
  ASSERT_EQ(got.size(), want.size() + 1) << i;
  EXPECT_EQ(got[0].x, 12345) << i;
  EXPECT_EQ(std::memcmp(got.data() + 1, want.data(), want.size() * sizeof(PointD)), 0) << i;
}

TEST(RasterFlattenTest, CurvesOfEverySizeGiveTheHalvingsPoints) {
  std::mt19937_64 rng(20261221);
  const double scales[] = {1e-3, 0.5, 3, 100, 5000, 40000};
  for (int i = 0; i < 30000; ++i) {
    std::uniform_real_distribution<double> d(-scales[i % 6], scales[i % 6]);
    PointD p[4];
    for (PointD& q : p) q = {d(rng), d(rng)};
    if (i % 7 == 0) p[3] = p[0];                    // a loop: no chord
    if (i % 11 == 0) p[1] = p[0];                   // a control point on an end
    if (i % 13 == 0) p[1] = p[0], p[2] = p[3];      // a straight curve
    if (i % 17 == 0)                                // glyph points: 1/64 steps
      for (PointD& q : p) q = {std::round(q.x * 64) / 64, std::round(q.y * 64) / 64};
    ExpectSamePoints(p, 0.25, i);
    if (i % 50 == 0) ExpectSamePoints(p, 3.0, i);
  }
}

TEST(RasterFlattenTest, DegenerateAndExtremeCurvesGiveTheHalvingsPoints) {
  const PointD cases[][4] = {
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},                       // a point
      {{5, 5}, {5, 5}, {5, 5}, {9, 9}},
      {{0, 0}, {1e-200, 0}, {0, 1e-200}, {1e-200, 1e-200}},   // below the safe range
      {{0, 0}, {1e80, 0}, {2e80, 0}, {3e80, 0}},              // above it
      {{0, 0}, {1e80, 1}, {2e80, -1}, {3e80, 0}},
      {{0, 0}, {0, 0.5}, {1, 0.5}, {1, 0}},                   // near the tolerance
      {{0, 0}, {0, 1.0 / 3}, {1, 1.0 / 3}, {1, 0}},
  };
  int i = 0;
  for (const auto& c : cases) {
    const PointD p[4] = {c[0], c[1], c[2], c[3]};
    ExpectSamePoints(p, 0.25, i++);
  }
}

}  // namespace
