// What a window still has to paint: after any sequence of additions,
// subtractions and intersections the list covers exactly the pixels a grid
// of pixels says, and its rectangles never overlap.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ui/wm/update_region.h"

namespace {

using zv::wm::UpdateRegion;

constexpr int kSize = 24;

struct Grid {
  std::vector<int> cells = std::vector<int>(kSize * kSize, 0);
  void Set(const RECT& r, int v) {
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) cells[y * kSize + x] = v;
  }
  void KeepOnly(const RECT& r) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) cells[y * kSize + x] = 0;
  }
};

void ExpectCovers(const UpdateRegion& region, const Grid& want) {
  std::vector<int> count(kSize * kSize, 0);
  for (const RECT& r : region.Rects()) {
    ASSERT_FALSE(UpdateRegion::IsEmptyRect(r));
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) ++count[y * kSize + x];
  }
  for (int i = 0; i < kSize * kSize; ++i) {
    ASSERT_LE(count[i], 1) << "overlap at " << i % kSize << "," << i / kSize;
    ASSERT_EQ(count[i], want.cells[i]) << "at " << i % kSize << "," << i / kSize;
  }
  EXPECT_EQ(region.Empty(), region.Rects().empty());
}

TEST(UpdateRegion, CoversWhatAGridOfPixelsCoversThroughAnySequence) {
  std::mt19937 rng(11);
  auto rect = [&] {
    // Empty and reversed rectangles too, now and then.
    const LONG l = static_cast<LONG>(rng() % kSize), t = static_cast<LONG>(rng() % kSize);
    return RECT{l, t, static_cast<LONG>(rng() % (kSize + 1)), static_cast<LONG>(rng() % (kSize + 1))};
  };
  for (int run = 0; run < 40; ++run) {
    UpdateRegion region;
    Grid grid;
    for (int step = 0; step < 30; ++step) {
      const RECT r = rect();
      const unsigned op = rng() % 7;
      if (op < 4) {
        region.Add(r);
        if (!UpdateRegion::IsEmptyRect(r)) grid.Set(r, 1);
      } else if (op < 6) {
        region.Subtract(r);
        if (!UpdateRegion::IsEmptyRect(r)) grid.Set(r, 0);
      } else {
        region.Intersect(r);
        grid.KeepOnly(r);
      }
      ASSERT_NO_FATAL_FAILURE(ExpectCovers(region, grid)) << "run " << run << " step " << step << " op " << op;
    }
  }
}

}  // namespace
