// The region object in its three forms: set-up, GDI regions, scaling,
// turns, band offsets and spans.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "framework/drawing/obj_region.h"
#include "platform/wingdi.h"

namespace {

using SpanList = std::vector<std::pair<LONG, LONG>>;

SpanList Spans(CObjRegion& region, LONG y) {
  SpanList out;
  for (SpanEntry* e = region.GetSpans(y); e; e = e->next) out.push_back({e->x, e->length});
  return out;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ObjRegion, TheThreeForms) {
  CObjRegion region;
  const RECT bounds{0, 0, 30, 20};
  ASSERT_TRUE(region.SetRects(&bounds, 0, nullptr));
  EXPECT_TRUE(region.IsRectangle());
  EXPECT_EQ(region.GetRectCount(), 1u);
  RECT box{};
  EXPECT_EQ(region.GetBounds(&box), SIMPLEREGION);
  EXPECT_TRUE(SameRect(box, bounds));
  EXPECT_EQ(region.GetRegionData(), nullptr);
  EXPECT_EQ(region.GetRegionDataSize(), 0u);
  region.SetId(0xFFFFFFFFu);
  EXPECT_EQ(region.GetRegionId(), -1);

  const RECT rects[2] = {{0, 0, 10, 10}, {20, 5, 30, 20}};
  ASSERT_TRUE(region.SetRects(&bounds, 2, rects));
  EXPECT_FALSE(region.IsRectangle());
  EXPECT_EQ(region.GetRectCount(), 2u);
  ASSERT_NE(region.GetRegionData(), nullptr);
  EXPECT_EQ(region.GetRegionData()->rdh.nRgnSize, 32u);
  EXPECT_EQ(region.GetRegionDataSize(), 64u);  // header and two rectangles
  EXPECT_EQ(region.GetBounds(&box), COMPLEXREGION);
  EXPECT_TRUE(SameRect(box, bounds));
  EXPECT_EQ(Spans(region, 7), (SpanList{{0, 10}, {20, 10}}));

  // A square path made into a GDI region.
  const DWORD path[] = {0x10 | 0x80 | 0x100, 4, 0, 0, 160, 0, 160, 160, 0, 160};
  ASSERT_TRUE(region.SetPath(sizeof(path), 0, kPathFixedPoint, path));
  EXPECT_TRUE(region.IsPath());
  EXPECT_EQ(region.GetRectCount(), 0u);
  EXPECT_EQ(region.GetRegionDataSize(), 0u);
  HRGN h = region.GetHandle();
  ASSERT_NE(h, nullptr);
  HRGN expected = CreateRectRgn(0, 0, 10, 10);
  EXPECT_TRUE(EqualRgn(h, expected));
  DeleteObject(expected);
  EXPECT_EQ(Spans(region, 3), (SpanList{{0, 10}}));
  EXPECT_FALSE(region.SetPath(7, 0, 0, path));
  EXPECT_FALSE(region.SetRects(nullptr, 0, nullptr));
}

TEST(ObjRegion, ScalingTurnsAndClamps) {
  struct Case {
    const char* what;
    RECT in;
    FLOAT scale;
    RECT out;
  } cases[] = {
      {"collapsed sides grow outwards", {0, 0, 1, 1}, 0.25f, {0, 0, 1, 1}},
      {"plain", {10, 20, 30, 40}, 2.0f, {20, 40, 60, 80}},
      {"reversed collapse", {1, 1, 0, 0}, 0.25f, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    CObjRegion region;
    region.SetRects(&c.in, 0, nullptr);
    region.Scale(c.scale);
    EXPECT_TRUE(SameRect(*region.GetRectangle(), c.out)) << c.what;
  }

  CObjRegion turned;
  const RECT rc{10, 20, 30, 40};
  turned.SetRects(&rc, 0, nullptr);
  turned.Turn(2);
  EXPECT_TRUE(SameRect(*turned.GetRectangle(), RECT{20, -30, 40, -10}));
  turned.Turn(2);  // once only
  EXPECT_TRUE(SameRect(*turned.GetRectangle(), RECT{20, -30, 40, -10}));
  CObjRegion other;
  other.SetRects(&rc, 0, nullptr);
  other.Turn(1);
  EXPECT_TRUE(SameRect(*other.GetRectangle(), RECT{-40, 10, -20, 30}));

  // The GDI region of a far rectangle stops at 32767.
  CObjRegion far;
  const RECT wide{0, 0, 40000, 10};
  far.SetRects(&wide, 0, nullptr);
  RECT box{};
  ASSERT_NE(far.GetHandle(), nullptr);
  GetRgnBox(far.GetHandle(), &box);
  EXPECT_EQ(box.right, 32767);

  // The transform is applied once.
  CObjRegion moved;
  moved.SetRects(&rc, 0, nullptr);
  const RegionTransform t{0x1, 2.0f, 0, 0, 5, -5};
  moved.ApplyTransform(&t);
  moved.ApplyTransform(&t);
  EXPECT_TRUE(SameRect(*moved.GetRectangle(), RECT{25, 35, 65, 75}));
}

TEST(ObjRegion, SpansOfLongListsAndBandOffsets) {
  const RECT bounds{0, 0, 100, 10};
  const RECT rects[5] = {{0, 0, 10, 5}, {5, 2, 20, 4}, {50, 0, 60, 10}, {70, 8, 80, 10}, {90, 9, 95, 10}};
  CObjRegion region;
  region.SetRects(&bounds, 5, rects);
  EXPECT_EQ(Spans(region, 3), (SpanList{{0, 10}, {5, 15}, {50, 10}})) << "overlapping spans in list order";
  EXPECT_EQ(Spans(region, 9), (SpanList{{50, 10}, {70, 10}, {90, 5}}));
  EXPECT_TRUE(region.IsPointIn(0, 3));
  EXPECT_FALSE(region.IsPointIn(20, 3)) << "the right side is outside";
  // A band offset moves the rectangles and the spans answered afterwards.
  region.SetBandOffset(-5);
  EXPECT_EQ(Spans(region, -2), (SpanList{{0, 10}, {5, 15}, {50, 10}}));
  EXPECT_EQ(Spans(region, 4), (SpanList{{50, 10}, {70, 10}, {90, 5}}));
  EXPECT_EQ(Spans(region, 5), SpanList{});

  CObjRegion small;
  small.SetRects(&bounds, 2, rects);
  EXPECT_EQ(Spans(small, 3), (SpanList{{0, 10}, {5, 15}}));
  EXPECT_EQ(Spans(small, 7), SpanList{});
}

}  // namespace
