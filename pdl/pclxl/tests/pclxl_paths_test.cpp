// Path and clip operators: the tracked current point, the relative line
// form and the clip cache.
#include <gtest/gtest.h>

#include <vector>

#include "pclxl_test_support.h"

namespace {

// Walks every decoded operator and keeps overwriting op, so the result is the last one left after
// the skips. In PCL XL 0x49, 0x44 and 0x42 close the data source, the page and the session.
// Without the skips they would hide the path operator that the test wants. A stream with no other
// operator gives 0.
uint8_t LastOperator(const std::string& stream) {
  pxldec::Result r;
  EXPECT_TRUE(xltest::DecodesStrictly(stream, &r));
  uint8_t op = 0;
  for (const auto& item : r.items)
    if (item.kind == pxldec::Item::Kind::kOperator && item.op != 0x44 && item.op != 0x49 && item.op != 0x42)
      op = item.op;
  return op;
}

// Which line operator a run of points takes from a given start.
TEST(PclXlPaths, RelativeOrAbsoluteLines) {
  struct Case {
    const char* name;
    bool newPath;  // the current point is unknown
    size_t count;
    SHORT step;    // x step between points
    uint8_t op;
  };
  // Relative steps travel as signed bytes, so -128 to 127 fits and 128 does not. The first two
  // rows pin the count at which the absolute form takes over.
  const Case cases[] = {
      {"95 close points", false, 95, 1, 0x9D},
      {"96 close points", false, 96, 1, 0x9B},
      {"a step of 127", false, 3, 127, 0x9D},
      {"a step of 128", false, 3, 128, 0x9B},
      {"a step of -128", false, 3, -128, 0x9D},
      {"unknown start", true, 3, 1, 0x9B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xltest::WriterRig rig;
    rig.OpenPage();
    if (c.newPath) rig.writer.NewPath();
    else rig.writer.SetCursor(0, 0);
    std::vector<SHORT> points;
    for (size_t i = 1; i <= c.count; ++i) {
      // Points are absolute. From the cursor at (0, 0), a step of -128 gives -128, -256, -384, so
      // every difference equals the step, the first one included.
      points.push_back(static_cast<SHORT>(c.step * static_cast<SHORT>(i)));
      points.push_back(0);
    }
    rig.writer.LinePath(static_cast<WORD>(c.count), points.data());
    // The tracked point must be the last absolute x whichever form was written, for example 95
    // after 95 steps of 1.
    EXPECT_EQ(rig.writer.m_nCurX, points[points.size() - 2]);
    rig.ClosePage();
    EXPECT_EQ(LastOperator(rig.job.output), c.op);
  }
}

TEST(PclXlPaths, CurrentPointAndCursor) {
  xltest::WriterRig rig;
  rig.OpenPage();
  CPclXLPrinter& w = rig.writer;
  EXPECT_EQ(w.m_nCurX, CPclXLPrinter::kUnknownPosition);
  w.SetCursor(5, 6);
  const size_t once = rig.job.output.size();
  w.SetCursor(5, 6);  // already there
  EXPECT_EQ(rig.job.output.size(), once);
  // A rectangle leaves the current point at its first corner, even a negative one.
  w.RectanglePath(-7, 8, 20, 30);
  EXPECT_EQ(w.m_nCurX, -7);
  EXPECT_EQ(w.m_nCurY, 8);
  // The point moves to the last pair passed, (5, -3), and not to a corner of the box.
  w.ArcPath(0, 0, 10, 10, 10, 5, 5, -3);
  EXPECT_EQ(w.m_nCurY, -3);
  w.PaintPath();
  EXPECT_EQ(w.m_nCurY, -3);
  w.CloseSubPath();
  EXPECT_EQ(w.m_nCurX, CPclXLPrinter::kUnknownPosition);
  w.SetCursor32(CPclXLPrinter::kUnknownPosition, 0);  // never taken as already there
  EXPECT_GT(rig.job.output.size(), once);
  rig.ClosePage();
  EXPECT_TRUE(xltest::DecodesStrictly(rig.job.output));
}

TEST(PclXlPaths, ClipCache) {
  xltest::WriterRig rig;
  rig.OpenPage();
  CPclXLPrinter& w = rig.writer;
  // Tells whether a call reached the stream by comparing the output size before and after it. A
  // clip answered from the cache adds no bytes.
  auto writes = [&](auto call) {
    const size_t before = rig.job.output.size();
    call();
    return rig.job.output.size() != before;
  };
  EXPECT_FALSE(writes([&] { w.SetClipToPage(); }));
  EXPECT_TRUE(writes([&] { w.SetClipRectangle(0, 1, 2, 3, 4); }));
  EXPECT_FALSE(writes([&] { w.SetClipRectangle(0, 1, 2, 3, 4); }));
  // Only the first argument differs from the cached rectangle, so it has to be part of the
  // comparison.
  EXPECT_TRUE(writes([&] { w.SetClipRectangle(1, 1, 2, 3, 4); }));
  EXPECT_EQ(w.IsComplicatedClip(), 0);
  EXPECT_TRUE(writes([&] { w.SetClipReplace(-1, 0); }));
  EXPECT_EQ(w.IsComplicatedClip(), 1);
  EXPECT_EQ(w.TestComplicatedClip(-1), 1);  // a negative id never matches
  EXPECT_TRUE(writes([&] { w.SetClipIntersect(7, 0); }));
  // The answer is 2 when the id is that of the current path clip and 1 when a path clip with
  // another id is set.
  EXPECT_EQ(w.TestComplicatedClip(7), 2);
  EXPECT_EQ(w.TestComplicatedClip(8), 1);
  EXPECT_TRUE(writes([&] { w.SetClipRectangle(1, 1, 2, 3, 4); }));  // after a path clip: again
  EXPECT_TRUE(writes([&] { w.SetClipToPage(); }));
  EXPECT_FALSE(writes([&] { w.SetClipToPage(); }));
  rig.ClosePage();
  EXPECT_TRUE(xltest::DecodesStrictly(rig.job.output));
}

}  // namespace
