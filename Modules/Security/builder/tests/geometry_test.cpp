// Points, rectangles, cubic segments, the root finder, outline paths and the
// text block layout over them.
#include <gtest/gtest.h>

#include <cmath>

#include "builder/geometry.h"
#include "builder/outline.h"

namespace {

using namespace builder;

void ExpectRect(const CRect2D& r, double l, double t, double rr, double b, double tol = 1e-9) {
  EXPECT_NEAR(r.left, l, tol);
  EXPECT_NEAR(r.top, t, tol);
  EXPECT_NEAR(r.right, rr, tol);
  EXPECT_NEAR(r.bottom, b, tol);
}

TEST(Rect2D, NormalisesExtendsAndUnites) {
  ExpectRect(CRect2D(5, 1, 2, 3), 2, 1, 5, 3);
  ExpectRect(CRect2D(0, 7, 0, -7), 0, -7, 0, 7);
  CRect2D r(0, 0, 4, 4);
  r.ExtendTo(CPoint2D(2, 2));
  ExpectRect(r, 0, 0, 4, 4);
  r.ExtendTo(CPoint2D(-1, 10));
  ExpectRect(r, -1, 0, 4, 10);
  CRect2D u(0, 0, 1, 1);
  u.Union(CRect2D(3, -2, 5, 0.5));
  ExpectRect(u, 0, -2, 5, 1);
  const CRect2D p(3, 3, 3, 3);
  EXPECT_EQ(p.Width(), 0);
  EXPECT_EQ(p.Height(), 0);
  const CPoint2D c = CRect2D(0, 0, 3, 5).Center();
  EXPECT_DOUBLE_EQ(c.x, 1.5);
  EXPECT_DOUBLE_EQ(c.y, 2.5);
  CRect2D copy = u;
  ExpectRect(copy, 0, -2, 5, 1);
}

struct RootCase {
  double a, b, c;
  int count;
  double r1, r2;
};

TEST(SolveQuadratic, RootsByCase) {
  const RootCase cases[] = {
      {1, -3, 2, 2, 1, 2},      {-1, 3, -2, 2, 1, 2},         {2, 0, -8, 2, -2, 2},
      {1, -2, 1, 1, 1, 99},     {1000, 2000, 1000.0002, 1, -1, 99}, {1, 0, 1, 0, 99, 99},
      {1e-10, 1, -0.5, 1, 0.5, 99}, {0, 0, 5, 0, 99, 99},     {0, 0, 0, 0, 99, 99},
      {1e-10, 1e-10, 1e-10, 0, 99, 99},
  };
  for (const RootCase& c : cases) {
    int count = -1;
    double r1 = 99, r2 = 99;
    SolveQuadratic(c.a, c.b, c.c, count, r1, r2);
    EXPECT_EQ(count, c.count) << c.a << " " << c.b << " " << c.c;
    EXPECT_NEAR(r1, c.r1, 1e-6) << c.a << " " << c.b << " " << c.c;
    EXPECT_NEAR(r2, c.r2, 1e-6) << c.a << " " << c.b << " " << c.c;  // untouched beyond count
  }
}

TEST(CubicSegment, LinesCurvesAndTheirBoxes) {
  const CCubicSegment line = CCubicSegment::FromLine(CPoint2D(0, 0), CPoint2D(3, 6));
  EXPECT_NEAR(line.P[1].x, 1, 1e-12);
  EXPECT_NEAR(line.P[1].y, 2, 1e-12);
  EXPECT_NEAR(line.P[2].x, 2, 1e-12);
  EXPECT_NEAR(line.P[2].y, 4, 1e-12);
  EXPECT_NEAR(line.ax, 0, 1e-12);
  EXPECT_NEAR(line.bx, 0, 1e-12);
  EXPECT_NEAR(line.cx, 3, 1e-12);
  EXPECT_NEAR(line.cy, 6, 1e-12);
  EXPECT_DOUBLE_EQ(line.XAt(0.5), 1.5);
  ExpectRect(line.GetBounds(), 0, 0, 3, 6);
  // The curve bows to y 0.75 between its control points of y 1.
  const CCubicSegment arch(CPoint2D(0, 0), CPoint2D(0, 1), CPoint2D(1, 1), CPoint2D(1, 0));
  ExpectRect(arch.GetBounds(), 0, 0, 1, 0.75, 1e-12);
  // Control points inside the hull of the ends on x: the ends' range.
  const CCubicSegment inside(CPoint2D(0, 0), CPoint2D(1, 5), CPoint2D(2, -5), CPoint2D(3, 0));
  double lo, hi;
  inside.GetAxisRange(0, lo, hi);
  EXPECT_DOUBLE_EQ(lo, 0);
  EXPECT_DOUBLE_EQ(hi, 3);
  // y = (t - 0.5)^3: the derivative has the double root 0.5, where y is 0,
  // inside the ends' range.
  const CCubicSegment flat(CPoint2D(0, -0.125), CPoint2D(1, 0.125), CPoint2D(2, -0.125), CPoint2D(3, 0.125));
  int count = -1;
  double r1 = 0, r2 = 0;
  SolveQuadratic(3 * flat.ay, 2 * flat.by, flat.cy, count, r1, r2);
  EXPECT_EQ(count, 1);
  EXPECT_NEAR(r1, 0.5, 1e-12);
  flat.GetAxisRange(1, lo, hi);
  EXPECT_NEAR(lo, -0.125, 1e-12);
  EXPECT_NEAR(hi, 0.125, 1e-12);
  const CCubicSegment point = CCubicSegment::FromLine(CPoint2D(2, 2), CPoint2D(2, 2));
  ExpectRect(point.GetBounds(), 2, 2, 2, 2);
  const CAffine2D id;
  EXPECT_DOUBLE_EQ(id.Apply(CPoint2D(2, 3)).x, 2);
  const CAffine2D t(2, 0, 10, 0, -1, 5);
  EXPECT_DOUBLE_EQ(t.Apply(CPoint2D(2, 3)).x, 14);
  EXPECT_DOUBLE_EQ(t.Apply(CPoint2D(2, 3)).y, 2);
}

COutlinePath PathOf(std::initializer_list<COutlinePoint> points) {
  COutlinePath p;
  for (const COutlinePoint& q : points) p.Append(q);
  return p;
}

TEST(OutlinePath, SegmentsBoundsCopiesAndTransforms) {
  const COutlinePath square = PathOf({{0, 0, 0}, {10, 0, 1}, {10, 10, 1}, {0, 0, 3}});
  CSegmentPath segs;
  square.ToSegments(segs);
  ASSERT_EQ(segs.GetCount(), 3u);
  EXPECT_DOUBLE_EQ(segs.At(2).P[0].x, 10);
  EXPECT_DOUBLE_EQ(segs.At(2).P[3].y, 0);
  ExpectRect(square.GetBounds(), 0, 0, 10, 10);
  ExpectRect(PathOf({{0, 0, 0}, {0, 1, 2}, {1, 1, 2}, {1, 0, 2}}).GetBounds(), 0, 0, 1, 0.75, 1e-12);
  // A run ending in a kind-3 point ends at the figure's start.
  const COutlinePath closing = PathOf({{0, 0, 0}, {5, 5, 2}, {6, 6, 2}, {99, 99, 3}});
  closing.ToSegments(segs);
  ASSERT_EQ(segs.GetCount(), 1u);
  EXPECT_DOUBLE_EQ(segs.At(0).P[3].x, 0);
  EXPECT_DOUBLE_EQ(segs.At(0).P[3].y, 0);
  ExpectRect(COutlinePath().GetBounds(), 0, 0, 0, 0);
  EXPECT_EQ(square.PointAt(4), nullptr);
  EXPECT_EQ(square.PointAt(1000), nullptr);
  const COutlinePath moved = COutlinePath::Transformed(square, CAffine2D(1, 0, 5, 0, 1, -2));
  ASSERT_EQ(moved.GetCount(), 4u);
  EXPECT_DOUBLE_EQ(moved.PointAt(1)->x, 15);
  EXPECT_DOUBLE_EQ(moved.PointAt(1)->y, -2);
  EXPECT_EQ(moved.PointAt(3)->kind, 3);
  COutlinePath copy = square;
  copy.Append(COutlinePoint(1, 1, 1));
  EXPECT_EQ(square.GetCount(), 4u);

  COutlineList list;
  ExpectRect(list.GetBounds(), 0, 0, 0, 0);
  list.Append(COutlinePath::Transformed(square, CAffine2D(1, 0, 100, 0, 1, 100)));
  ExpectRect(list.GetBounds(), 100, 100, 110, 110);  // not reaching back to the origin
  list.Append(square);
  ExpectRect(list.GetBounds(), 0, 0, 110, 110);
  EXPECT_FALSE(AppendOutlineList(&list, nullptr));
  EXPECT_EQ(list.GetCount(), 2u);
  COutlineList other;
  EXPECT_TRUE(AppendOutlineList(&other, &list));
  EXPECT_EQ(other.GetCount(), 2u);
}

// A line of n unit-height boxes of height h starting at x.
COutlineList Lines(const std::vector<std::pair<int, double>>& lines) {
  COutlineList list;
  for (const auto& [n, h] : lines) {
    for (int i = 0; i < n; ++i) {
      list.Append(PathOf({{i * 10.0, 0, 0}, {i * 10.0 + 8, 0, 1}, {i * 10.0 + 8, h, 1}, {i * 10.0, 0, 3}}));
    }
  }
  return list;
}

TEST(TextBlockLayout, StacksLinesAndTurnsTheBlock) {
  // Two lines with equal boxes of height 35.6: the second moves by trunc(-20 - 35.6) = -55.
  COutlineList two = Lines({{2, 35.6}, {2, 35.6}});
  const std::u16string l1 = u"ab", l2 = u"cd", l3 = u"e";
  LayoutTextLines(two, {l1.c_str(), l2.c_str()});
  EXPECT_DOUBLE_EQ(two.At(2).PointAt(0)->y, -55);
  EXPECT_DOUBLE_EQ(two.At(2).PointAt(0)->x, 0);
  // Three lines: the third line moves by -40, then - h(2), then - h(1), truncated each time;
  // its box centre is 9 units left of line 0's, so it moves 5 right... truncated toward zero.
  COutlineList three = Lines({{2, 10}, {2, 12.5}, {1, 35.6}});
  LayoutTextLines(three, {l1.c_str(), l2.c_str(), l3.c_str()});
  // dx: centre(0).x = 9, centre(2).x = 4: +5. dy: -40 - 35.6 = -75 (trunc), -75 - 12.5 = -87.
  EXPECT_DOUBLE_EQ(three.At(4).PointAt(0)->x, 5);
  EXPECT_DOUBLE_EQ(three.At(4).PointAt(0)->y, -87);
  // One line: nothing moves; the rotation by 90 degrees maps (1, 0) within 1e-7 of (0, 1).
  COutlineList one;
  one.Append(PathOf({{1, 0, 0}}));
  const std::u16string x = u"x";
  EXPECT_TRUE(RotateTextBlock(&one, 90, {x.c_str()}));
  EXPECT_NEAR(one.At(0).PointAt(0)->x, 0, 1e-7);
  EXPECT_NEAR(one.At(0).PointAt(0)->y, 1, 1e-7);
  COutlineList zero;
  zero.Append(PathOf({{3, 4, 0}}));
  RotateTextBlock(&zero, 0, {x.c_str()});
  EXPECT_DOUBLE_EQ(zero.At(0).PointAt(0)->x, 3);
  EXPECT_FALSE(RotateTextBlock(nullptr, 0, {}));
  // A centre difference of -3.9 moves by -3.
  COutlineList shift;
  shift.Append(PathOf({{0, 0, 0}, {2, 0, 1}}));
  shift.Append(PathOf({{3.9, -5, 0}, {5.9, -5, 1}}));
  const std::u16string a = u"a";
  LayoutTextLines(shift, {a.c_str(), a.c_str()});
  EXPECT_DOUBLE_EQ(shift.At(1).PointAt(0)->x, 0.9);
}

}  // namespace
