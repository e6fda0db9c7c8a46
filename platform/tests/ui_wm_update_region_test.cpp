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

// A window invalidated in parts and then whole has one rectangle to paint,
// not the whole cut round the parts; a part within what it has adds none.
TEST(UpdateRegion, AnAreaOverThePartsHeldReplacesThem) {
  UpdateRegion region;
  region.Add(RECT{2, 2, 5, 5});
  region.Add(RECT{10, 0, 12, 24});
  region.Add(RECT{0, 0, 20, 20});
  Grid grid;
  grid.Set(RECT{0, 0, 20, 20}, 1);
  grid.Set(RECT{10, 0, 12, 24}, 1);
  ASSERT_NO_FATAL_FAILURE(ExpectCovers(region, grid));
  // The tall strip sticks out below: it stays, the whole is cut round it.
  EXPECT_LE(region.Rects().size(), 3u);
  region.Add(RECT{0, 0, 24, 24});
  ASSERT_EQ(region.Rects().size(), 1u);
  region.Add(RECT{3, 3, 9, 9});
  EXPECT_EQ(region.Rects().size(), 1u);
  const RECT r = region.Rects()[0];
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 24);
  EXPECT_EQ(r.bottom, 24);
}

// The rectangle lists hold their first few in place and the rest on the
// heap: copies, moves and swaps between lists of either kind keep every
// rectangle, in order, and leave a moved-from list empty and usable.
TEST(UpdateRegion, RectListsKeepTheirRectanglesThroughCopiesAndMoves) {
  using zv::wm::RectList;
  auto make = [](size_t n, LONG tag) {
    RectList l;
    for (size_t i = 0; i < n; ++i) l.push_back(RECT{tag, static_cast<LONG>(i), tag + 1, static_cast<LONG>(i) + 1});
    return l;
  };
  auto same = [](const RectList& l, size_t n, LONG tag) {
    if (l.size() != n || l.empty() != (n == 0)) return false;
    for (size_t i = 0; i < n; ++i)
      if (l[i].left != tag || l[i].top != static_cast<LONG>(i) || l[i].bottom != static_cast<LONG>(i) + 1) return false;
    return true;
  };
  for (const size_t a : {0u, 1u, 4u, 5u, 9u})
    for (const size_t b : {0u, 3u, 4u, 6u, 17u}) {
      SCOPED_TRACE(testing::Message() << a << " and " << b);
      RectList x = make(a, 1), y = make(b, 2);
      RectList copy = x;
      EXPECT_TRUE(same(copy, a, 1));
      copy = y;
      EXPECT_TRUE(same(copy, b, 2));
      EXPECT_TRUE(same(y, b, 2));
      RectList moved = std::move(x);
      EXPECT_TRUE(same(moved, a, 1));
      EXPECT_TRUE(x.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
      x.push_back(RECT{7, 0, 8, 1});
      EXPECT_TRUE(same(x, 1, 7));
      moved = std::move(y);
      EXPECT_TRUE(same(moved, b, 2));
      copy = make(a, 3);
      RectList other = make(b, 4);
      copy.swap(other);
      EXPECT_TRUE(same(copy, b, 4));
      EXPECT_TRUE(same(other, a, 3));
      other.Append(copy.begin(), copy.size());
      EXPECT_EQ(other.size(), a + b);
      if (a + b == 0) continue;
      EXPECT_EQ(other[0].left, a ? 3 : 4);
      EXPECT_EQ(other[a + b - 1].left, b ? 4 : 3);
    }
}

}  // namespace
