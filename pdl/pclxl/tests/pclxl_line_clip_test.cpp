// The 16-bit line clipper and the writer's path operators in 32-bit device
// coordinates.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "pclxl_path_listing.h"
#include "pclxl_test_support.h"
#include "pdl/pclxl/pclxl_line_clip.h"

namespace {

using pclxl::LongPoint;

// The list is flat, x then y, so it is walked in pairs. Testing i + 1 < size() ends the loop at
// once for an empty list, which gives the "" that the cases use for no output.
std::string ListText(const pclxl::Point16List& list) {
  std::string s;
  for (size_t i = 0; i + 1 < list.size(); i += 2)
    s += (s.empty() ? "" : " ") + std::to_string(list[i]) + "," + std::to_string(list[i + 1]);
  return s;
}

TEST(PclXlLineClip, ClipLineSegments) {
  struct Case {
    const char* name;
    std::vector<LongPoint> points;
    const char* expected;
  };
  // The cuts can be checked by hand. From (40000, 0) to (0, 40000) x + y stays 40000, so x = 32767
  // gives y = 7233. From (40000, 30000) to (30000, 40000) x + y is 70000, so x = 32767 gives y =
  // 37233: the line misses the square and just the corner it passes remains. Along x + y = 0 the
  // line meets the border at (32767, -32767), one unit from the corner, and the corner is listed
  // as well.
  const Case cases[] = {
      {"no points", {}, ""},
      {"one point: no segment", {{5, 5}}, ""},
      {"inside, repeats merged", {{1, 2}, {1, 2}, {300, -400}, {300, -400}, {7, 7}}, "1,2 300,-400 7,7"},
      {"cut at the right border", {{0, 0}, {40000, 0}}, "0,0 32767,0"},
      {"both ends cut", {{40000, 0}, {0, 40000}}, "32767,7233 7233,32767"},
      {"wholly above: the corners it passes, nearest first",
       {{40000, -40000}, {-40000, -40000}},
       "32767,-32768 -32768,-32768"},
      {"outside past a corner, clipped end not found", {{40000, 30000}, {30000, 40000}}, "32767,32767"},
      {"out and back in", {{0, 0}, {50000, 0}, {50000, 50000}, {0, 0}}, "0,0 32767,0 32767,32767 0,0"},
      {"outside beyond one border only", {{-50000, 5}, {-60000, 100}}, ""},
      {"crossing past two corners",
       {{1000000, -1000000}, {-1000000, 1000000}},
       "32767,-32768 32767,-32767 -32767,32767 -32768,32767"},
      {"the 16-bit border itself is inside", {{-32768, 32767}, {32767, -32768}}, "-32768,32767 32767,-32768"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListText(pclxl::ClipLineSegments(c.points.size(), c.points.data())), c.expected);
  }
}

// Added to a list already holding points: a first point equal to the list's
// last is not repeated, whether the polyline lies inside the square or not,
// and the count returned is of the points added.
TEST(PclXlLineClip, ClipLineSegmentsIntoAListContinuesIt) {
  // In the third row the first point repeats the end of the list and is not counted. The way back
  // from (40000, 4) to (3, 8) crosses x = 32767 at y = 4 + 4 * 7233 / 39997 = 4.72, rounded to 5,
  // so the three added points are the two crossings and (3, 8).
  const struct {
    const char* name;
    std::vector<LongPoint> points;
    const char* expected;
    size_t added;
  } cases[] = {
      {"inside, starting where the list ends", {{3, 4}, {3, 4}, {10, -20}, {10, -20}}, "1,1 3,4 10,-20", 1},
      {"inside, elsewhere", {{5, 5}, {6, 6}}, "1,1 3,4 5,5 6,6", 2},
      {"one point outside", {{3, 4}, {40000, 4}, {3, 8}}, "1,1 3,4 32767,4 32767,5 3,8", 3},
      {"a lone point adds nothing", {{9, 9}}, "1,1 3,4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pclxl::Point16List list = {1, 1, 3, 4};
    EXPECT_EQ(pclxl::ClipLineSegmentsInto(list, c.points.size(), c.points.data()), c.added);
    EXPECT_EQ(ListText(list), c.expected);
  }
}

// Random polylines, inside the square and crossing it, clipped whole give
// what clipping them a segment at a time into one list gives.
TEST(PclXlLineClip, WholePolylinesMatchTheirSegments) {
  std::mt19937 rng(45);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Odd rounds keep the points within 32767 of zero, inside the square; even rounds reach 60000
    // and can leave it.
    const INT span = round % 2 ? 32767 : 60000;
    std::uniform_int_distribution<INT> coordinate(-span, span);
    std::vector<LongPoint> points(2 + round % 7);
    for (LongPoint& p : points) p = {coordinate(rng), coordinate(rng)};
    // Makes the first segment one of no length. With two points, as in round 0, the whole polyline
    // is one repeated point.
    if (round % 3 == 0) points[1] = points[0];
    pclxl::Point16List whole, bySegment;
    pclxl::ClipLineSegmentsInto(whole, points.size(), points.data());
    // Neighbouring segments share a point, so the two lists can match only because a first point
    // equal to the list's last is not added again.
    for (size_t i = 0; i + 1 < points.size(); ++i) pclxl::ClipLineSegmentsInto(bySegment, 2, &points[i]);
    EXPECT_EQ(ListText(whole), ListText(bySegment));
  }
}

// Coordinate differences of the whole 32-bit range stay sound.
TEST(PclXlLineClip, ThirtyTwoBitExtremes) {
  // From INT_MIN to INT_MAX the difference is 4294967295, more than a 32-bit INT can hold, so the
  // clipper has to calculate in a wider type.
  const LongPoint extremes[][2] = {{{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
                                   {{INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}},
                                   {{INT_MIN, 0}, {INT_MAX, 1}},
                                   {{INT_MIN, INT_MIN}, {INT_MIN, INT_MAX}}};
  for (const auto& seg : extremes) {
    const pclxl::Point16List list = pclxl::ClipLineSegments(2, seg);
    EXPECT_FALSE(list.empty());
    // 16 values are 8 points, the upper bound set here for one segment. The exact points are not
    // checked.
    EXPECT_LE(list.size(), 16u);
  }
}

TEST(PclXlLineClip, ClipLineAndOutCodes) {
  const pclxl::CClipRect& r = pclxl::kClip16;
  EXPECT_EQ(r.GetOutCode({-32769, 40000}), 1 | 8);
  EXPECT_EQ(r.GetOutCode({32768, -32769}), 2 | 4);
  // A corner of the square gives 0, so the borders count as inside. The two points above each lie
  // past one x border and one y border and get two bits.
  EXPECT_EQ(r.GetOutCode({32767, -32768}), 0);
  struct Case {
    LongPoint p, q;
    int result;
    LongPoint p2, q2;
  };
  // A result of 0 or -1 leaves both ends as they were, for a line inside or outside; 1 means that
  // an end was moved. In the third row y is 7232 / 80000 = 0.09 at x = -32768, giving 0, and 72767
  // / 80000 = 0.91 at x = 32767, giving 1.
  const Case cases[] = {
      {{0, 0}, {10, 10}, 0, {0, 0}, {10, 10}},
      {{40000, 0}, {40000, 10}, -1, {40000, 0}, {40000, 10}},
      {{-40000, 0}, {40000, 1}, 1, {-32768, 0}, {32767, 1}},  // y rounded half up at each edge
      {{0, 0}, {0, -70000}, 1, {0, 0}, {0, -32768}},
  };
  for (const Case& c : cases) {
    // Copies, since ClipLine writes the clipped ends through its pointers.
    LongPoint p = c.p, q = c.q;
    EXPECT_EQ(r.ClipLine(&p, &q), c.result);
    EXPECT_EQ(p, c.p2);
    EXPECT_EQ(q, c.q2);
  }
}

// A page around the operations; the path operators of the stream.
struct LongRig {
  xltest::WriterRig rig;
  LongRig() { rig.OpenPage(); }
  // Closes the page that the constructor opened and then decodes, so the path operations go
  // between the two.
  xltest::DecodedPath Finish() {
    rig.ClosePage();
    pxldec::Result r;
    EXPECT_TRUE(xltest::DecodesStrictly(rig.job.output, &r));
    return xltest::PathOf(rig.job.output, r);
  }
};

TEST(PclXlLongPaths, Operations) {
  struct Case {
    const char* name;
    void (*run)(CPclXLPrinter& w);
    const char* expected;
  };
  const Case cases[] = {
      {"MoveToL clamps and remembers",
       [](CPclXLPrinter& w) {
         w.MoveToL(50000, 10);
         EXPECT_EQ(w.m_nSubPathX, 50000);
         EXPECT_EQ(w.m_nLongCurX, 50000);
       },
       "M 32767,10"},
      {"LinePathL from a long point outside",
       [](CPclXLPrinter& w) {
         // The line from (50000, 10) enters the square at (32767, 10), where the clamped move left
         // the printer. That point is not sent again, and the output starts with 0,10.
         w.MoveToL(50000, 10);
         const LongPoint pts[] = {{0, 10}, {0, 500}};
         w.LinePathL(2, pts);
         EXPECT_EQ(w.m_nLongCurY, 500);
       },
       "M 32767,10; L 0,10 0,500"},
      {"a first point where the printer is starts nothing",
       [](CPclXLPrinter& w) {
         w.MoveToL(0, 0);
         const LongPoint pts[] = {{10, 0}, {10, 10}};
         w.LinePathL(2, pts);
       },
       "M 0,0; R 10,0 10,10"},
      {"a single point where the printer is: one step of (1, 0)",
       [](CPclXLPrinter& w) {
         w.MoveToL(5, 5);
         const LongPoint pt{5, 5};
         w.LinePathL(1, &pt);
       },
       "M 5,5; R 6,5"},
      {"no points: nothing",
       [](CPclXLPrinter& w) {
         w.MoveToL(5, 5);
         w.LinePathL(0, nullptr);
         EXPECT_EQ(w.m_nLongCurX, 5);
       },
       "M 5,5"},
      {"wholly outside: corners only",
       [](CPclXLPrinter& w) {
         w.MoveToL(40000, -40000);
         const LongPoint pt{-40000, -40000};
         w.LinePathL(1, &pt);
       },
       "M 32767,-32768; L -32768,-32768"},
      {"BezierPathL clamps, the long point stays",
       [](CPclXLPrinter& w) {
         w.MoveToL(0, 0);
         // A curve is clamped point by point, not cut at the border: (40000, -40000) becomes
         // (32767, -32768). The line that follows starts from the unclamped end (50000, 5).
         w.BezierPathL(1, 2, 40000, -40000, 50000, 5);
         EXPECT_EQ(w.m_nLongCurX, 50000);
         const LongPoint pt{0, 5};
         w.LinePathL(1, &pt);
       },
       "M 0,0; C 1,2 32767,-32768 32767,5; L 0,5"},
      {"CloseSubPathL draws back to the start",
       [](CPclXLPrinter& w) {
         w.MoveToL(0, 0);
         const LongPoint pts[] = {{1000, 0}, {1000, 1000}};
         w.LinePathL(2, pts);
         w.CloseSubPathL();
         EXPECT_EQ(w.m_nLongCurX, 0);
         EXPECT_EQ(w.m_nCurX, CPclXLPrinter::kUnknownPosition);
       },
       "M 0,0; L 1000,0 1000,1000; L 0,0; Z"},
      {"CloseSubPathL at the start only closes",
       [](CPclXLPrinter& w) {
         w.MoveToL(0, 0);
         const LongPoint pts[] = {{10, 0}, {10, 10}, {0, 0}};
         w.LinePathL(3, pts);
         w.CloseSubPathL();
       },
       "M 0,0; R 10,0 10,10 0,0; Z"},
      {"CloseSubPathL from beyond the range",
       [](CPclXLPrinter& w) {
         w.MoveToL(100, 100);
         const LongPoint pt{70000, 100};
         w.LinePathL(1, &pt);
         w.CloseSubPathL();
       },
       "M 100,100; L 32767,100; L 100,100; Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LongRig r;
    c.run(r.rig.writer);
    EXPECT_EQ(r.Finish().text, c.expected);
  }
}

TEST(PclXlLongPaths, SeventyThousandPointsGoAsTwoLinePaths) {
  LongRig r;
  CPclXLPrinter& w = r.rig.writer;
  w.MoveToL(0, 0);
  std::vector<LongPoint> pts(70000);
  // x changes by 1000 between neighbours, too far for a signed byte step, and no two neighbours
  // are equal, so no point is merged. The values stay within 16 bits, so clipping leaves them
  // unchanged.
  for (size_t i = 0; i < pts.size(); ++i)
    pts[i] = {static_cast<INT>((i % 2) * 1000), static_cast<INT>(1 + i % 20000)};
  w.LinePathL(pts.size(), pts.data());
  const xltest::DecodedPath path = r.Finish();
  ASSERT_EQ(path.lineCounts.size(), 2u);
  // 65535 is the largest count that fits in 16 bits; the other 4465 points go in the second
  // operator.
  EXPECT_EQ(path.lineCounts[0], 65535);
  EXPECT_EQ(path.lineCounts[1], 70000 - 65535);
  ASSERT_EQ(path.linePoints.size(), pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    ASSERT_EQ(path.linePoints[i].x, pts[i].x) << i;
    ASSERT_EQ(path.linePoints[i].y, pts[i].y) << i;
  }
}

// A long polyline wandering in and out of the range: what the printer gets
// is the whole clipped polyline, in order, however it is cut into blocks
// and operators.
TEST(PclXlLongPaths, LongClippedPolylineMatchesTheClipper) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<INT> coord(-90000, 90000);
  for (size_t count : {size_t{5000}, size_t{70000}}) {
    SCOPED_TRACE(count);
    std::vector<LongPoint> all(count + 1);
    // The start lies within the range, so the move is not clamped and the expected list begins
    // with this very point.
    all[0] = {123, -456};
    for (size_t i = 1; i < all.size(); ++i) all[i] = {coord(rng), coord(rng)};
    const pclxl::Point16List expected = pclxl::ClipLineSegments(all.size(), all.data());
    LongRig r;
    CPclXLPrinter& w = r.rig.writer;
    w.MoveToL(all[0].x, all[0].y);
    w.LinePathL(count, all.data() + 1);
    const xltest::DecodedPath path = r.Finish();
    // The clipped list starts where the printer is: that point is not sent.
    ASSERT_EQ(path.linePoints.size() * 2 + 2, expected.size());
    for (size_t i = 0; i < path.linePoints.size(); ++i) {
      ASSERT_EQ(path.linePoints[i].x, expected[2 * i + 2]) << i;
      ASSERT_EQ(path.linePoints[i].y, expected[2 * i + 3]) << i;
    }
    // Operators before the last one must be full, so cutting the input into blocks may not leave
    // short operators in the middle.
    for (size_t i = 0; i + 1 < path.lineCounts.size(); ++i) EXPECT_EQ(path.lineCounts[i], 65535);
  }
}

}  // namespace
