// The path object: fixed point, spans in both fill modes, transforms,
// records, replay into GDI, and walks that stay within the data.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "framework/drawing/obj_path.h"
#include "platform/wingdi.h"

namespace {

// Path data of records {flags, count, points}.
class PathData {
 public:
  // A record is two DWORDs, flags and count, followed by x and y for each point, so n points take
  // 8 + 8 * n bytes. Returning the object lets records be chained.
  PathData& Add(DWORD flags, std::initializer_list<std::pair<LONG, LONG>> points) {
    Put(flags);
    Put(static_cast<DWORD>(points.size()));
    for (const auto& [x, y] : points) {
      Put(static_cast<DWORD>(x));
      Put(static_cast<DWORD>(y));
    }
    return *this;
  }
  // Appends one bare value, which allows records whose count or header does not match the data
  // behind it.
  PathData& Raw(DWORD v) {
    Put(v);
    return *this;
  }
  std::vector<BYTE> bytes;

 private:
  void Put(DWORD v) {
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    // Copied as bytes, since a byte vector makes no promise that its storage may be accessed as
    // DWORDs.
    std::memcpy(bytes.data() + at, &v, 4);
  }
};

// The corners go round in one fixed direction and the closing edge is left to kPathClosed. Two
// squares built in this order wind the same way, which the fill mode cases rely on. Pass kPathLast
// in extra when no record follows.
PathData Square(LONG a, LONG b, DWORD extra = 0) {
  return PathData().Add(kPathBeginsWithMove | kPathClosed | extra, {{a, a}, {b, a}, {b, b}, {a, b}});
}

std::vector<std::pair<LONG, LONG>> Spans(CObjPath& path, LONG y) {
  std::vector<std::pair<LONG, LONG>> out;
  // The chain belongs to the path, so it is copied out here; a line without spans is a null
  // pointer and gives an empty list.
  for (SpanEntry* e = path.GetSpans(y); e; e = e->next) out.push_back({e->x, e->length});
  return out;
}

using SpanList = std::vector<std::pair<LONG, LONG>>;

LONG PointAt(CObjPath& path, size_t index) {
  LONG v;
  // The index counts integers, not points: after the 8 header bytes, index 2 is the x of the
  // second point and index 3 its y. It reaches the first record only.
  std::memcpy(&v, path.GetPathData() + 8 + index * 4, 4);
  return v;
}

TEST(ObjPath, FixedPointBecomesWholeUnits) {
  PathData data = PathData().Add(kPathBeginsWithMove | kPathLast, {{0, 0}, {160, 160}, {8, 7}, {-8, -9}});
  CObjPath path;
  ASSERT_TRUE(path.SetData(static_cast<DWORD>(data.bytes.size()), 0, kPathFixedPoint, data.bytes.data(), true));
  path.PathDataToNonFixed();
  // One unit is 16 steps. The conversion adds 8 and rounds down: 8 gives 16 / 16 = 1, 7 gives 0,
  // -8 gives 0, and -9 gives -1 / 16, which rounds down to -1. A division that truncates would
  // turn this last one into 0.
  const LONG expected[] = {0, 0, 10, 10, 1, 0, 0, -1};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(PointAt(path, i), expected[i]) << i;
  EXPECT_EQ(path.GetOptions() & kPathFixedPoint, 0u);
  // The cleared option makes the second call do nothing; converting again would turn 10 into 18 /
  // 16 = 1.
  path.PathDataToNonFixed();  // done once
  EXPECT_EQ(PointAt(path, 2), 10);
}

TEST(ObjPath, SpansInBothFillModes) {
  struct Case {
    const char* what;
    PathData data;
    DWORD mode;
    LONG y;
    SpanList spans;
  } cases[] = {
      {"square, first line", Square(0, 10, kPathLast), kFillAlternate, 0, {{0, 10}}},
      {"square, last line", Square(0, 10, kPathLast), kFillAlternate, 9, {{0, 10}}},
      {"square, below", Square(0, 10, kPathLast), kFillAlternate, 10, {}},
      {"triangle sampled at the line centre",
       PathData().Add(kPathBeginsWithMove | kPathClosed | kPathLast, {{0, 0}, {10, 10}, {0, 10}}), kFillAlternate,
       4, {{0, 5}}},
      {"nested squares: a hole", Square(0, 30).Add(kPathBeginsWithMove | kPathClosed | kPathLast,
                                                   {{10, 10}, {20, 10}, {20, 20}, {10, 20}}),
       kFillAlternate, 15, {{0, 10}, {20, 10}}},
      {"nested squares winding the same way: filled", Square(0, 30).Add(kPathBeginsWithMove | kPathClosed | kPathLast,
                                                                         {{10, 10}, {20, 10}, {20, 20}, {10, 20}}),
       2, 15, {{0, 30}}},
  };
  for (Case& c : cases) {
    CObjPath path;
    path.SetFillMode(c.mode);
    ASSERT_TRUE(path.SetData(static_cast<DWORD>(c.data.bytes.size()), 0, 0, c.data.bytes.data(), false));
    EXPECT_EQ(Spans(path, c.y), c.spans) << c.what;
  }
  // The triangle's every line: (0, y + 1).
  PathData tri = PathData().Add(kPathBeginsWithMove | kPathClosed | kPathLast, {{0, 0}, {10, 10}, {0, 10}});
  CObjPath path;
  path.SetData(static_cast<DWORD>(tri.bytes.size()), 0, 0, tri.bytes.data(), false);
  // At the centre of line y the slanted edge lies at x = y + 0.5, and the span ends at y + 1.
  for (LONG y = 0; y < 10; ++y) EXPECT_EQ(Spans(path, y), (SpanList{{0, y + 1}})) << y;
}

TEST(ObjPath, TransformsAndBandOffsets) {
  PathData data = PathData().Add(kPathBeginsWithMove | kPathLast, {{3, 5}});
  CObjPath path;
  path.SetData(static_cast<DWORD>(data.bytes.size()), 0, 0, data.bytes.data(), true);
  // Turn(2) maps (x, y) to (y, -x), and Turn(1) maps it to (-y, x), so the second call undoes the
  // first.
  path.Turn(2);
  EXPECT_EQ(PointAt(path, 0), 5);
  EXPECT_EQ(PointAt(path, 1), -3);
  path.Turn(1);
  EXPECT_EQ(PointAt(path, 0), 3);
  EXPECT_EQ(PointAt(path, 1), 5);
  path.Scale(2.5f);
  EXPECT_EQ(PointAt(path, 0), 8);  // truncate(7.5 + 0.5)
  EXPECT_EQ(PointAt(path, 1), 13);
  path.Offset(-8, 7);
  EXPECT_EQ(PointAt(path, 0), 0);
  EXPECT_EQ(PointAt(path, 1), 20);

  CObjPath fixed;
  fixed.SetData(static_cast<DWORD>(data.bytes.size()), 0, kPathFixedPoint, data.bytes.data(), true);
  // Whole lines are given but the data is fixed point, so y moves by 100 * 16 = 1600. The offset
  // is absolute: the same value again adds nothing, and 0 brings back the first y.
  fixed.SetBandOffset(100);
  EXPECT_EQ(PointAt(fixed, 1), 5 + 1600);
  fixed.SetBandOffset(100);
  EXPECT_EQ(PointAt(fixed, 1), 5 + 1600);
  fixed.SetBandOffset(0);
  EXPECT_EQ(PointAt(fixed, 1), 5);

  // No coordinate leaves 32 bits.
  PathData far = PathData().Add(kPathLast, {{std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}});
  CObjPath edge;
  edge.SetData(static_cast<DWORD>(far.bytes.size()), 0, 0, far.bytes.data(), true);
  // Negating the smallest LONG has no 32-bit result, so the new y is held at the largest value.
  edge.Turn(2);
  EXPECT_EQ(PointAt(edge, 0), std::numeric_limits<LONG>::max());
  EXPECT_EQ(PointAt(edge, 1), std::numeric_limits<LONG>::max());
  edge.Offset(5, 5);
  EXPECT_EQ(PointAt(edge, 0), std::numeric_limits<LONG>::max());
  // The largest LONG has no exact float and rounds up to 2147483648, so the limit has to be
  // applied before the result is converted back.
  edge.Scale(1e30f);
  EXPECT_EQ(PointAt(edge, 1), std::numeric_limits<LONG>::max());
}

TEST(ObjPath, RecordsAndModes) {
  CObjPath path;
  ASSERT_TRUE(path.ReserveRecord(16, 1));
  EXPECT_EQ(path.GetLength(), 16u);
  EXPECT_EQ(path.GetCurves(), 1u);
  EXPECT_EQ(path.GetCurrentRecord(), path.GetPathData());
  const std::vector<BYTE> zero(1024, 0);
  // 1024 bytes are compared although the length is 16: the buffer is larger than the record and
  // zeroed beyond it.
  EXPECT_EQ(std::memcmp(path.GetPathData(), zero.data(), zero.size()), 0);
  ASSERT_TRUE(path.ReserveRecord(2000, 2));
  // The second record no longer fits in 1024 bytes, so the buffer may move. Both pointers are
  // fetched anew; one kept from before the call could dangle.
  EXPECT_EQ(path.GetCurrentRecord(), path.GetPathData() + 16);
  EXPECT_EQ(path.GetLength(), 2016u);
  EXPECT_EQ(path.GetCurves(), 3u);
  // Seven bytes cannot hold the flags and the count, which take 8.
  EXPECT_FALSE(path.ReserveRecord(7, 0));
  EXPECT_FALSE(path.SetData(7, 0, 0, zero.data(), true));

  PathData square = Square(0, 10, kPathLast);
  CObjPath spans;
  spans.SetData(static_cast<DWORD>(square.bytes.size()), 0, 0, square.bytes.data(), false);
  // Keeping the pointer, not just equal spans, is what shows that the table was not built again.
  SpanEntry* before = spans.GetSpans(3);
  spans.SetFillMode(kFillAlternate);
  EXPECT_EQ(spans.GetSpans(3), before) << "the same mode keeps the table";
  std::unique_ptr<CObjPath> clone(spans.Clone());
  ASSERT_NE(clone, nullptr);
  // The clone has its own data and builds its own spans, so either object can go first.
  EXPECT_NE(clone->GetPathData(), spans.GetPathData());
  EXPECT_EQ(Spans(*clone, 3), (SpanList{{0, 10}}));
}

TEST(ObjPath, WalksStayWithinTheData) {
  struct Case {
    const char* what;
    PathData data;
    LONG y;
    SpanList spans;
  } cases[] = {
      // The second record claims a million points: the walk ends before it.
      {"count past the data", Square(0, 10).Raw(kPathLast).Raw(1000000).Raw(5).Raw(5), 5, {{0, 10}}},
      {"arc without its eight integers", Square(0, 10).Add(kPathArc | kPathLast, {{0, 0}, {4, 4}}), 5, {{0, 10}}},
      {"no last record", Square(0, 10), 5, {{0, 10}}},
      {"a header cut short", Square(0, 10).Raw(kPathLast), 5, {{0, 10}}},
      // More lines than any sheet: no table, no spans.
      {"too many lines", PathData().Add(kPathBeginsWithMove | kPathClosed | kPathLast, {{0, 0}, {5, 0}, {5, 2000000}}),
       7, {}},
  };
  for (Case& c : cases) {
    CObjPath path;
    ASSERT_TRUE(path.SetData(static_cast<DWORD>(c.data.bytes.size()), 0, 0, c.data.bytes.data(), true)) << c.what;
    EXPECT_EQ(Spans(path, c.y), c.spans) << c.what;
    // Scaling, turning, band offsets and the GDI replay go over the same records, so each must
    // stop at the same place. A path cut short this way still counts as built.
    path.Scale(2.0f);
    path.Turn(1);
    path.SetBandOffset(10);
    HDC hdc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(path.BuildGdiPath(hdc)) << c.what;
    DeleteDC(hdc);
  }
}

TEST(ObjPath, GdiPathOfASquareIsItsRectangle) {
  // One square is spread over three records: the second has no flags and continues from the last
  // point, and the third closes the figure.
  PathData data = PathData()
                      .Add(kPathBeginsWithMove, {{0, 0}, {100, 0}})
                      .Add(0, {{100, 50}})
                      .Add(kPathClosed | kPathLast, {{0, 50}});
  CObjPath path;
  path.SetData(static_cast<DWORD>(data.bytes.size()), 0, 0, data.bytes.data(), false);
  HDC hdc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(path.BuildGdiPath(hdc));
  HRGN fromPath = PathToRegion(hdc);
  HRGN rect = CreateRectRgn(0, 0, 100, 50);
  EXPECT_TRUE(EqualRgn(fromPath, rect));
  // Spans of the same path agree with the region.
  for (LONG y : {0, 25, 49}) EXPECT_EQ(Spans(path, y), (SpanList{{0, 100}})) << y;
  DeleteObject(fromPath);
  DeleteObject(rect);
  DeleteDC(hdc);
}

TEST(SpanTable, ResizeKeepsTheOverlapAndCopiesChains) {
  CSpanTable table;
  ASSERT_TRUE(table.Init(10, 20));
  // Spans on a line keep the order in which they were added: x = 1 comes first and x = 5 follows
  // it.
  table.AddSpan(12, 1, 2);
  table.AddSpan(12, 5, 3);
  table.AddSpan(18, 7, 1);
  table.AddSpan(25, 1, 1);  // outside: ignored
  table.AddSpan(11, 1, 0);  // empty: ignored
  EXPECT_EQ(table.GetLine(11), nullptr);
  ASSERT_TRUE(table.Resize(5, 15));
  ASSERT_NE(table.GetLine(12), nullptr);
  ASSERT_NE(table.GetLine(12)->next, nullptr);
  EXPECT_EQ(table.GetLine(12)->next->x, 5);
  EXPECT_EQ(table.GetLine(18), nullptr);
  CSpanTable copy(table);
  EXPECT_EQ(copy.GetLine(12)->next->length, 3);
  // Chains are copied entry by entry. Shared entries would be freed twice, once by each table.
  EXPECT_NE(copy.GetLine(12)->next, table.GetLine(12)->next);
  EXPECT_FALSE(table.Init(0, kMaxSpanLines));
  // A refused Init leaves the table empty: the spans from before the call are gone as well.
  EXPECT_TRUE(table.IsEmpty());
}

}  // namespace
