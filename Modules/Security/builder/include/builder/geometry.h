// Points, affine transforms, normalised rectangles and cubic segments of the
// watermark builder's outline code, in doubles.
#pragma once

#include <cstddef>
#include <vector>

namespace builder {

// Gives the outline code its geometry in doubles: points go through an affine map, rectangles grow
// around points, and cubic segments report their bounds as rectangles. A segment path is an
// ordered list of such segments, stored by value. All the types can be copied freely, since none
// of them owns a raw pointer.
struct CPoint2D {
  double x = 0;
  double y = 0;
  CPoint2D() = default;
  CPoint2D(double px, double py) : x(px), y(py) {}
  CPoint2D operator+(const CPoint2D& o) const { return CPoint2D(x + o.x, y + o.y); }
  CPoint2D operator*(double s) const { return CPoint2D(s * x, s * y); }
};

// The constants sit third and sixth, because the six values are two rows: x' = a x + b y + c and
// y' = d x + e y + f. Set(2, 0, 5, 0, 3, 7) maps (1, 1) to (7, 10).
class CAffine2D {
 public:
  CAffine2D() = default;
  CAffine2D(double a, double b, double c, double d, double e, double f) { Set(a, b, c, d, e, f); }
  CAffine2D(const CAffine2D&) = default;
  CAffine2D& operator=(const CAffine2D&) = default;
  virtual ~CAffine2D() = default;
  void Set(double a, double b, double c, double d, double e, double f) {
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_e = e;
    m_f = f;
  }
  void SetIdentity() { Set(1, 0, 0, 0, 1, 0); }
  CPoint2D Apply(const CPoint2D& p) const { return CPoint2D(m_a * p.x + m_b * p.y + m_c, m_d * p.x + m_e * p.y + m_f); }

 private:
  double m_a = 1, m_b = 0, m_c = 0, m_d = 0, m_e = 1, m_f = 0;
};

// There is no separate empty state: a default rectangle is the single point (0, 0). The edges are
// public, and Width and Height are plain differences, so edges written directly in the wrong order
// give negative sizes.
class CRect2D {
 public:
  CRect2D(double l = 0, double t = 0, double r = 0, double b = 0) { Set(l, t, r, b); }
  CRect2D(const CRect2D& o) { Set(o.left, o.top, o.right, o.bottom); }
  CRect2D& operator=(const CRect2D& o) {
    Set(o.left, o.top, o.right, o.bottom);
    return *this;
  }
  virtual ~CRect2D() = default;
  void Set(double l, double t, double r, double b);
  void Normalize();
  void ExtendTo(const CPoint2D& p);
  void Union(const CRect2D& o);
  CPoint2D Center() const { return CPoint2D((left + right) / 2, (top + bottom) / 2); }
  CPoint2D TopLeft() const { return CPoint2D(left, top); }
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }

  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The real roots of a t^2 + b t + c (count 0, 1 or 2, root1 <= root2); the
// outputs beyond count keep their values.
void SolveQuadratic(double a, double b, double c, int& count, double& root1, double& root2);

// The control points P and the coefficients ax to dy are separate public data. Assigning to P
// alone leaves the coefficients as they were, so change the points through SetPoints.
class CCubicSegment {
 public:
  CCubicSegment() = default;
  CCubicSegment(const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& p2, const CPoint2D& p3) {
    SetPoints(p0, p1, p2, p3);
  }
  CCubicSegment(const CCubicSegment&) = default;
  CCubicSegment& operator=(const CCubicSegment&) = default;
  virtual ~CCubicSegment() = default;
  static CCubicSegment FromLine(const CPoint2D& a, const CPoint2D& b);
  void SetPoints(const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& p2, const CPoint2D& p3);
  double XAt(double t) const;
  double YAt(double t) const;
  // axis 0: x, 1: y.
  void GetAxisRange(int axis, double& low, double& high) const;
  CRect2D GetBounds() const;
  bool IsLine() const { return m_line; }

  CPoint2D P[4];
  double ax = 0, bx = 0, cx = 0, dx = 0;
  double ay = 0, by = 0, cy = 0, dy = 0;

 private:
  bool m_line = false;
};

// At does not check its index, so keep it below GetCount. The reference it returns may dangle
// after the next Append or Clear.
class CSegmentPath {
 public:
  CSegmentPath() = default;
  virtual ~CSegmentPath() = default;
  void Append(const CCubicSegment& s) { m_segments.push_back(s); }
  const CCubicSegment& At(size_t i) const { return m_segments[i]; }
  size_t GetCount() const { return m_segments.size(); }
  void Clear() { m_segments.clear(); }

 private:
  std::vector<CCubicSegment> m_segments;
};

}  // namespace builder
