// The poster's clip rule: cut to the clip rectangle when a corner of the
// rectangle lies strictly inside it, else the clip rectangle itself.
#include <gtest/gtest.h>

#include "framework/poster_rect.h"

namespace {

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PosterIntersectRect, CornerInsideCutsElseTheClipWins) {
  const RECT clip{100, 100, 200, 200};
  struct Case {
    const char* name;
    RECT rect;
    RECT expected;
  } cases[] = {
      {"wholly inside", {120, 120, 180, 180}, {120, 120, 180, 180}},
      {"bottom-right corner inside", {50, 50, 150, 150}, {100, 100, 150, 150}},
      // The top-left clause compares the lefts (clip left < left < clip
      // right); a copy that tests the right against the clip's left would
      // answer the clip here.
      {"top-left corner inside", {150, 150, 250, 250}, {150, 150, 200, 200}},
      {"top-left inside, right edge on the clip's", {120, 120, 200, 180}, {120, 120, 200, 180}},
      {"covers the clip", {0, 0, 300, 300}, clip},
      {"disjoint", {300, 300, 400, 400}, clip},
      {"corner touching, not inside", {50, 50, 100, 100}, clip},
      {"equal to the clip", clip, clip},
      {"overlapping strip, no corner inside", {150, 50, 250, 150}, clip},
      {"empty rectangle inside", {150, 150, 150, 150}, {150, 150, 150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT out{-1, -1, -1, -1};
    EXPECT_TRUE(PosterIntersectRect(&out, &c.rect, &clip));
    EXPECT_TRUE(out == c.expected) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
    // In place, over either argument.
    RECT first = c.rect;
    EXPECT_TRUE(PosterIntersectRect(&first, &first, &clip));
    EXPECT_TRUE(first == c.expected);
    RECT second = clip;
    EXPECT_TRUE(PosterIntersectRect(&second, &c.rect, &second));
    EXPECT_TRUE(second == c.expected);
  }
  RECT out{1, 2, 3, 4};
  EXPECT_FALSE(PosterIntersectRect(nullptr, &clip, &clip));
  EXPECT_FALSE(PosterIntersectRect(&out, nullptr, &clip));
  EXPECT_FALSE(PosterIntersectRect(&out, &clip, nullptr));
  EXPECT_TRUE(out == (RECT{1, 2, 3, 4}));
}

}  // namespace
