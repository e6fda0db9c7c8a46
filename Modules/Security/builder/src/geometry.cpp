/*
 * Holds the rectangle and cubic curve arithmetic used to measure outlines. A segment keeps its
 * control points together with the polynomial coefficients derived from them, and its bounds come
 * from the end points and the turning points that SolveQuadratic finds on the derivative. Straight
 * lines are stored as cubics too, but skip that search.
 */
#include "builder/geometry.h"

#include <cmath>
#include <utility>

namespace builder {

void CRect2D::Set(double l, double t, double r, double b) {
  left = l;
  top = t;
  right = r;
  bottom = b;
  Normalize();
}

void CRect2D::Normalize() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

void CRect2D::ExtendTo(const CPoint2D& p) {
  if (p.x < left) left = p.x;
  if (p.x > right) right = p.x;
  if (p.y < top) top = p.y;
  if (p.y > bottom) bottom = p.y;
}

// A zeroed rectangle counts as a point at the origin, so a running union should start from a real
// box.
void CRect2D::Union(const CRect2D& o) {
  ExtendTo(CPoint2D(o.left, o.top));
  ExtendTo(CPoint2D(o.right, o.bottom));
}

void SolveQuadratic(double a, double b, double c, int& count, double& root1, double& root2) {
  double s = std::fabs(a);
  if (std::fabs(b) > s) s = std::fabs(b);
  if (std::fabs(c) > s) s = std::fabs(c);
  if (!(s >= 1e-9)) {
    count = 0;
    return;
  }
  // Scaling by the largest coefficient makes the thresholds relative. For 3, -6, 0 the scaled
  // values are 0.5, -1, 0 and the roots 0 and 2, in rising order.
  a /= s;
  b /= s;
  c /= s;
  if (std::fabs(a) >= 1e-9) {
    const double d = b * b - 4 * a * c;
    // A slightly negative discriminant is taken as rounding and gives one double root. root2 is
    // written only when count is 2.
    if (d < -1e-6) {
      count = 0;
    } else if (d > 0) {
      const double q = std::sqrt(d);
      double r1 = (-b + q) / (2 * a);
      double r2 = (-b - q) / (2 * a);
      if (r1 > r2) std::swap(r1, r2);
      count = 2;
      root1 = r1;
      root2 = r2;
    } else {
      count = 1;
      root1 = -b / (2 * a);
    }
    return;
  }
  if (std::fabs(b) >= 1e-9) {
    count = 1;
    root1 = -c / b;
    return;
  }
  count = 0;
}

CCubicSegment CCubicSegment::FromLine(const CPoint2D& a, const CPoint2D& b) {
  constexpr double kTwoThirds = 2.0 / 3.0;
  constexpr double kOneThird = 1.0 / 3.0;
  CCubicSegment s;
  // Control points at the thirds keep the motion even: a line from 0 to 9 gets 0, 3, 6, 9.
  s.SetPoints(a, a * kTwoThirds + b * kOneThird, a * kOneThird + b * kTwoThirds, b);
  s.m_line = true;
  return s;
}

// Keeps the coefficients in step with P, as curves are evaluated from them and lines from P[0] and
// P[3].
void CCubicSegment::SetPoints(const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& p2, const CPoint2D& p3) {
  P[0] = p0;
  P[1] = p1;
  P[2] = p2;
  P[3] = p3;
  ax = -p0.x + 3 * p1.x - 3 * p2.x + p3.x;
  bx = 3 * p0.x - 6 * p1.x + 3 * p2.x;
  cx = -3 * p0.x + 3 * p1.x;
  dx = p0.x;
  ay = -p0.y + 3 * p1.y - 3 * p2.y + p3.y;
  by = 3 * p0.y - 6 * p1.y + 3 * p2.y;
  cy = -3 * p0.y + 3 * p1.y;
  dy = p0.y;
}

double CCubicSegment::XAt(double t) const {
  if (m_line) return (1 - t) * P[0].x + t * P[3].x;
  return ((ax * t + bx) * t + cx) * t + dx;
}

double CCubicSegment::YAt(double t) const {
  if (m_line) return (1 - t) * P[0].y + t * P[3].y;
  return ((ay * t + by) * t + cy) * t + dy;
}

void CCubicSegment::GetAxisRange(int axis, double& low, double& high) const {
  const double u = axis == 0 ? P[0].x : P[0].y;
  const double v = axis == 0 ? P[3].x : P[3].y;
  low = u > v ? v : u;
  high = u > v ? u : v;
  if (m_line) return;
  const double a = axis == 0 ? ax : ay;
  const double b = axis == 0 ? bx : by;
  const double c = axis == 0 ? cx : cy;
  int count = 0;
  double roots[2] = {0, 0};
  SolveQuadratic(3 * a, 2 * b, c, count, roots[0], roots[1]);
  for (int i = 0; i < count; ++i) {
    const double t = roots[i];
    // The ends are already in the range. For x values 0, 10, 10, 0 the root is t = 0.5 and the
    // range 0 to 7.5, tighter than the control points.
    if (t > 0 && t < 1) {
      const double value = axis == 0 ? XAt(t) : YAt(t);
      if (value < low) low = value;
      if (value > high) high = value;
    }
  }
}

CRect2D CCubicSegment::GetBounds() const {
  double l, r, t, b;
  GetAxisRange(0, l, r);
  GetAxisRange(1, t, b);
  return CRect2D(l, t, r, b);
}

}  // namespace builder
