// Snapping frames onto the grid by the edges a drag changed.
#include <gtest/gtest.h>

#include "imageedit/grid.h"

namespace {

// Compared exactly, without a tolerance: snapping subtracts whole numbers, so the expected values
// are written just as the subtraction leaves them.
struct Rect {
  double l, t, r, b;
  bool operator==(const Rect& o) const { return l == o.l && t == o.t && r == o.r && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.l << ", " << r.t << ")-(" << r.r << ", " << r.b << ")";
}

// Runs one snap on a fresh grid and frame. The angle and pivot get values unrelated to the edges,
// so the checks after the call show that snapping touches neither.
Rect Snapped(Rect in, unsigned mask, int width, bool fit = true) {
  CCPEGridInf grid;
  grid.GridFit = fit;
  grid.GridWidth = width;
  CPEFrame f;
  f.Left = in.l;
  f.Top = in.t;
  f.Right = in.r;
  f.Bottom = in.b;
  f.Angle = 30;
  f.PivotX = 1;
  f.PivotY = 2;
  SnapToGrid(grid, &f, mask);
  EXPECT_EQ(f.Angle, 30);
  EXPECT_EQ(f.PivotX, 1);
  EXPECT_EQ(f.PivotY, 2);
  return Rect{f.Left, f.Top, f.Right, f.Bottom};
}

TEST(SnapToGrid, EdgesByMask) {
  // The remainder is taken from the whole part of an edge and the fraction stays: 103.7 has 103 %
  // 50 = 3, giving 100.7, and -12.5 has -12 % 5 = -2, giving -10.5. A move takes the remainders of
  // the left and top edges off both sides, so 123 to 223 becomes 100 to 200 and the size is kept.
  // A handle mask changes just the edges it names.
  const struct {
    Rect in;
    unsigned mask;
    int width;
    bool fit;
    Rect out;
  } rows[] = {
      {{123, 47, 223, 147}, kSnapMove, 50, true, {100, 0, 200, 100}},
      {{123, 47, 223, 147}, kSnapMove, 50, false, {123, 47, 223, 147}},  // a move snaps only with GridFit
      {{100, 100, 173, 150}, kSnapRight, 50, true, {100, 100, 150, 150}},
      {{100, 100, 173, 150}, kSnapRight, 50, false, {100, 100, 150, 150}},  // handles snap as asked
      {{103.7, 57, 173, 188}, kSnapTopLeft, 50, true, {100.7, 50, 173, 188}},
      {{13, 57, 173, 188}, kSnapTop, 50, true, {13, 50, 173, 188}},
      {{13, 57, 173, 188}, kSnapTopRight, 50, true, {13, 50, 150, 188}},
      {{13, 57, 173, 188}, kSnapBottomRight, 50, true, {13, 57, 150, 150}},
      {{13, 57, 173, 188}, kSnapBottom, 50, true, {13, 57, 173, 150}},
      {{13, 57, 173, 188}, kSnapBottomLeft, 50, true, {0, 57, 173, 150}},
      {{13, 57, 173, 188}, kSnapLeft, 50, true, {0, 57, 173, 188}},
      {{13, 57, 173, 188}, kSnapLeft | kSnapTop, 50, true, {0, 50, 173, 188}},
      {{-7, -12.5, 8, 9}, kSnapTopLeft, 5, true, {-5, -10.5, 8, 9}},  // toward zero, sign kept
      {{100, 50, 200, 150}, kSnapMove, 50, true, {100, 50, 200, 150}},  // already on the grid
      {{123, 47, 223, 147}, kSnapMove, 0, true, {123, 47, 223, 147}},    // widths outside 2-100
      {{123, 47, 223, 147}, kSnapMove, 1, true, {123, 47, 223, 147}},
      {{123, 47, 223, 147}, kSnapMove, 101, true, {123, 47, 223, 147}},
      {{123, 47, 223, 147}, kSnapMove, 2, true, {122, 46, 222, 146}},
      {{1e300, 47, 223, 147}, kSnapLeft, 50, true, {1e300, 47, 223, 147}},  // beyond the integers
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Snapped(row.in, row.mask, row.width, row.fit), row.out)
        << row.in << " mask " << row.mask << " width " << row.width;
  }
}

TEST(SnapToGrid, DefaultsAndNullFrame) {
  CCPEGridInf grid;
  EXPECT_FALSE(grid.GridDsp);
  EXPECT_FALSE(grid.GridFit);
  EXPECT_EQ(grid.GridWidth, 50);
  // A handle mask snaps even with GridFit off, and the default width 50 is in range, so the null
  // frame is the one reason for this call to do nothing.
  SnapToGrid(grid, nullptr, kSnapLeft);  // nothing to do
}

}  // namespace
