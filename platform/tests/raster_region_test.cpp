// Regions made of rectangles: one rectangle gives the region its union with
// rectangles that add nothing gives.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "gdi/raster.h"
#include "platform/wingdi.h"

namespace {

using zv::raster::Region;

TEST(RasterRegionTest, OneRectangleIsTheUnionWithRectanglesThatAddNothing) {
  const RECTL cases[] = {
      {0, 0, 1, 1},           {-5, -7, 30, 2},          {10, 10, 10, 20},  // no width
      {10, 10, 20, 10},       {20, 10, 10, 30},         {10, 30, 20, 10},  // no height, reversed
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},             {INT_MAX - 1, 0, INT_MAX, 1},
  };
  // One has no width, the other has left beyond right.
  const RECTL nothing[] = {{5, 5, 5, 9}, {8, 3, 2, 4}};  // empty and reversed
  for (const RECTL& rc : cases) {
    SCOPED_TRACE(testing::Message() << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom);
    const Region one = Region::FromRect(rc);
    // The rectangles that add nothing stand on both sides of rc, so they must be dropped wherever
    // they come in the list.
    const std::vector<RECTL> with = {nothing[0], rc, nothing[1]};
    EXPECT_TRUE(one == Region::FromRects(with.data(), with.size()));
    // The edges are compared and not subtracted, since INT_MAX - INT_MIN does not fit an int.
    // Reversed edges count as empty and are not swapped: {20, 10, 10, 30} gives no region.
    const bool empty = rc.left >= rc.right || rc.top >= rc.bottom;
    EXPECT_EQ(one.Empty(), empty);
    if (!empty) {
      // Stops the test here on a wrong count, before Rects()[0] is read.
      ASSERT_EQ(one.Rects().size(), 1u);
      EXPECT_EQ(one.Rects()[0].left, rc.left);
      EXPECT_EQ(one.Rects()[0].top, rc.top);
      EXPECT_EQ(one.Rects()[0].right, rc.right);
      EXPECT_EQ(one.Rects()[0].bottom, rc.bottom);
      EXPECT_EQ(one.Kind(), SIMPLEREGION);
    } else {
      EXPECT_EQ(one.Kind(), NULLREGION);
    }
  }
}

}  // namespace
