#include "framework/drawing/job_objects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(JobDrawingObjects, BrushCacheRecyclesTheLeastRecentlyUsed) {
  CJobDrawingObjects objects(nullptr);
  CObjBitmap target;
  std::vector<CObjBrush*> made;
  for (DWORD i = 0; i < kJobBrushCacheSize; ++i) made.push_back(objects.FindBrushObject(i, &target));
  EXPECT_EQ(objects.BrushCount(), kJobBrushCacheSize);
  EXPECT_EQ(objects.BrushAt(0), made.back());
  // A hit moves to the front, so the oldest unused brush is recycled next.
  EXPECT_EQ(objects.FindBrushObject(0, &target), made[0]);
  EXPECT_EQ(objects.BrushAt(0), made[0]);
  CObjBrush* recycled = objects.FindBrushObject(0x123456, &target);
  EXPECT_EQ(recycled, made[1]);
  EXPECT_EQ(objects.BrushCount(), kJobBrushCacheSize);
  EXPECT_EQ(recycled->GetKey(), 0x123456u);
  EXPECT_EQ(recycled->GetLogBrush()->lbColor, 0x123456u);
  EXPECT_EQ(recycled->GetForeColor(), 0x123456u);
  EXPECT_TRUE(recycled->IsSolid());
}

TEST(JobDrawingObjects, BrushLookups) {
  struct Case {
    const char* name;
    DWORD cachedKey;
    UINT cachedStyle;
    bool hasRender;
    DWORD askedId;
    bool sameTarget;
    bool found;   // the cached brush answers
    bool made;    // a new solid brush answers
  };
  const std::vector<Case> cases = {
      {"colour and target match", 0x00FF00, BS_SOLID, false, 0x00FF00, true, true, false},
      {"other target makes a new solid brush", 0x00FF00, BS_SOLID, false, 0x00FF00, false, false, true},
      {"other target found by id with a render module", 0x00FF00, BS_SOLID, true, 0x00FF00, false, true, false},
      {"hatch of a colour is never found", 0x00FF00, BS_HATCHED, false, 0x00FF00, true, false, true},
      {"hatch with a brush id is found", 0x1000001, BS_HATCHED, false, 0x1000001, true, true, false},
      {"unknown pattern id makes none", 0x1000001, BS_SOLID, false, 0x1000002, true, false, false},
      {"no-brush id", 0x1000001, BS_SOLID, false, kNoBrushId, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CJobDrawingObjects objects(nullptr);
    objects.SetHasRenderModule(c.hasRender);
    CObjBitmap target, other;
    CObjBrush* cached = objects.TakeBrushObject();
    cached->SetKey(c.cachedKey);
    cached->SetTarget(&target);
    cached->GetLogBrush()->lbStyle = c.cachedStyle;
    CApiObjBitmap* asked = c.sameTarget ? &target : &other;
    CObjBrush* got = objects.FindBrushObject(c.askedId, asked);
    if (c.found) {
      EXPECT_EQ(got, cached);
      EXPECT_EQ(got->GetTarget(), asked);
    } else if (c.made) {
      ASSERT_NE(got, nullptr);
      EXPECT_NE(got, cached);
      EXPECT_TRUE(got->IsSolid());
      EXPECT_EQ(got->GetTarget(), asked);
    } else {
      EXPECT_EQ(got, nullptr);
    }
  }
}

TEST(JobDrawingObjects, RegionCacheAndClipRegions) {
  CJobDrawingObjects objects(nullptr);
  std::vector<CObjRegion*> made;
  for (size_t i = 0; i < kJobRegionCacheSize; ++i) {
    made.push_back(objects.TakeRegionObject());
    made.back()->SetId(static_cast<DWORD>(i + 1));
    const RECT r{0, 0, 10, 10};
    made.back()->SetRects(&r, 0, nullptr);
  }
  CObjRegion* recycled = objects.TakeRegionObject();
  EXPECT_EQ(recycled, made[0]);
  EXPECT_EQ(recycled->GetRectCount(), 0u);  // cleared
  EXPECT_EQ(objects.RegionCount(), kJobRegionCacheSize);

  const RECT clip{5, 6, 70, 80};
  CObjRegion* first = objects.FindRegionObject(-1, &clip);
  CObjRegion* second = objects.FindRegionObject(-1, &clip);
  ASSERT_NE(first, nullptr);
  // The same clip rectangle, many bit-block records later, is still one region.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(objects.FindRegionObject(-1, &clip), first);
  EXPECT_EQ(second, first);
  const RECT other{5, 6, 70, 81};
  CObjRegion* second2 = objects.FindRegionObject(-1, &other);
  ASSERT_NE(second2, nullptr);
  EXPECT_NE(second2, first);
  EXPECT_EQ(objects.ClipRegionCount(), 2u);
  // A rectangular cached region given a rectangle answers the first clip region of it.
  EXPECT_EQ(objects.FindRegionObject(5, &clip), first);
  const RECT fresh{1, 2, 3, 4};
  CObjRegion* made3 = objects.FindRegionObject(5, &fresh);
  ASSERT_NE(made3, nullptr);
  EXPECT_EQ(objects.ClipRegionCount(), 3u);
  EXPECT_EQ(objects.FindRegionObject(5, &fresh), made3);
  EXPECT_EQ(objects.FindRegionObject(-1, &fresh), made3);
  EXPECT_EQ(objects.FindRegionObject(5, nullptr), made[4]);
  EXPECT_EQ(objects.RegionAt(0), made[4]);
  EXPECT_EQ(objects.FindRegionObject(0, &clip), nullptr);
  EXPECT_EQ(objects.FindRegionObject(999, &clip), nullptr);
  objects.EndPage(true, false);
  EXPECT_EQ(objects.ClipRegionCount(), 0u);
  EXPECT_EQ(objects.RegionCount(), kJobRegionCacheSize);  // the cache lives with the job
}

// What a buffered call refers to stays as it was when the call was read:
// a cached brush comes back as a copy (one copy while the brush does not
// change), a cached region stays alive and keeps its rectangles when the
// cache takes a new one in its place; everything lives to the end of the page.
TEST(JobDrawingObjects, ObjectsKeptForThePageStayAsTheyWere) {
  CJobDrawingObjects objects(nullptr);
  CObjBitmap target;
  CObjBrush* cached = objects.FindBrushObject(0x0000FF, &target);
  ASSERT_NE(cached, nullptr);
  cached->SetOrigin(3, 4);
  CApiObjBrush* first = objects.KeepBrushForPage(cached);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, cached);
  EXPECT_EQ(objects.KeepBrushForPage(cached), first);  // unchanged: the same copy
  EXPECT_EQ(objects.KeepBrushForPage(first), first);   // a kept copy is kept as it is
  cached->SetOrigin(5, 6);
  CApiObjBrush* second = objects.KeepBrushForPage(cached);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  POINT o{};
  first->GetOrigin(&o);
  EXPECT_EQ(o.x, 3);
  EXPECT_EQ(o.y, 4);
  second->GetOrigin(&o);
  EXPECT_EQ(o.y, 6);
  // The cache recycles the brush for other colours; the copies keep theirs.
  for (DWORD i = 1; i <= kJobBrushCacheSize; ++i) ASSERT_NE(objects.FindBrushObject(0x000100 * i, &target), nullptr);
  EXPECT_EQ(first->GetLogBrush()->lbColor, 0x0000FFu);
  EXPECT_EQ(second->GetForeColor(), 0x0000FFu);

  std::vector<CObjRegion*> made;
  for (size_t i = 0; i < kJobRegionCacheSize; ++i) {
    made.push_back(objects.TakeRegionObject());
    made.back()->SetId(static_cast<DWORD>(i + 1));
    const RECT bounds{0, 0, 10, 10};
    const RECT rects[2] = {{0, 0, 5, 5}, {5, 5, 10, 10}};
    made.back()->SetRects(&bounds, 2, rects);
  }
  EXPECT_EQ(objects.KeepRegionForPage(made[0]), made[0]);
  CObjRegion* fresh = objects.TakeRegionObject();
  EXPECT_NE(fresh, made[0]);  // a held region is not recycled
  EXPECT_EQ(objects.RegionCount(), kJobRegionCacheSize);
  EXPECT_EQ(made[0]->GetRectCount(), 2u);
  EXPECT_EQ(made[0]->GetId(), 1u);
  EXPECT_EQ(objects.FindRegionObject(1, nullptr), nullptr);  // its id names nothing any more
  EXPECT_EQ(objects.TakeRegionObject(), made[1]);           // one not held is recycled
  objects.EndPage(true, false);
}

TEST(JobDrawingObjects, RectangleHashCollisionsCompareCoordinates) {
  // (1, 0, 0, 0) and (0, 32, 0, 0) share a hash: 1 << 10 == 32 << 5.
  const RECT a{1, 0, 0, 0};
  const RECT b{0, 32, 0, 0};
  ASSERT_EQ(RectangleHash(a), RectangleHash(b));
  CJobDrawingObjects objects(nullptr);
  CObjRegion* cached = objects.TakeRegionObject();
  cached->SetId(9);
  cached->SetRects(&a, 0, nullptr);
  CObjRegion* ra = objects.FindRegionObject(-1, &a);
  CObjRegion* rb = objects.FindRegionObject(9, &b);
  EXPECT_NE(ra, rb);
  EXPECT_EQ(objects.FindRegionObject(9, &a), ra);
  EXPECT_EQ(objects.FindRegionObject(9, &b), rb);
}

TEST(JobDrawingObjects, PagePoolsAndBitmapList) {
  struct Case {
    const char* name;
    bool started;
    bool severalPerSheet;
    size_t poolsAfter;
    size_t bitmapsAfter;
  };
  const std::vector<Case> cases = {
      {"started page empties pools and bitmaps", true, false, 0, 0},
      {"page not started keeps both", false, false, 6, 1},
      {"several pages per sheet empties bitmaps", false, true, 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CJobDrawingObjects objects(nullptr);
    objects.CreateBitmapObject(true);
    objects.CreateBrushObject(true);
    objects.CreateFontObject(true);
    objects.CreatePathObject(true);
    objects.CreatePenObject(true);
    objects.CreateRegionObject(true);
    std::unique_ptr<CObjPath> unkept(objects.CreatePathObject(false));
    CObjBitmap* replayed = objects.AddBitmapObject();
    replayed->AttachJob(nullptr, 42);
    objects.GetBitsReceiveState()->pBitmap = replayed;
    EXPECT_EQ(objects.FindBitmapObject(42), replayed);
    EXPECT_EQ(objects.PooledCount(), 6u);
    objects.EndPage(c.started, c.severalPerSheet);
    EXPECT_EQ(objects.PooledCount(), c.poolsAfter);
    EXPECT_EQ(objects.BitmapCount(), c.bitmapsAfter);
    EXPECT_EQ(objects.GetBitsReceiveState()->pBitmap == nullptr, c.bitmapsAfter == 0);
    unkept->ReserveRecord(16, 1);  // still the caller's
  }
  CJobDrawingObjects objects(nullptr);
  CObjBitmap* a = objects.AddBitmapObject();
  a->AttachJob(nullptr, 7);
  CObjBitmap stranger;
  EXPECT_FALSE(objects.RemoveDrawObject(&stranger));
  objects.GetBitsReceiveState()->pBitmap = a;
  EXPECT_TRUE(objects.RemoveDrawObject(a));
  EXPECT_EQ(objects.GetBitsReceiveState()->pBitmap, nullptr);
  EXPECT_EQ(objects.FindBitmapObject(7), nullptr);
  EXPECT_EQ(objects.FindBitmapObject(0), nullptr);
  // A bitmap kept for the page leaves the list, so that its id can be set
  // up again, and lives on with the page's objects.
  CObjBitmap* first = objects.AddBitmapObject();
  first->AttachJob(nullptr, 8);
  objects.GetBitsReceiveState()->pBitmap = first;
  EXPECT_TRUE(objects.KeepBitmapForPage(first));
  EXPECT_FALSE(objects.KeepBitmapForPage(first));
  EXPECT_FALSE(objects.KeepBitmapForPage(&stranger));
  EXPECT_EQ(objects.GetBitsReceiveState()->pBitmap, nullptr);
  EXPECT_EQ(objects.FindBitmapObject(8), nullptr);
  CObjBitmap* second = objects.AddBitmapObject();
  second->AttachJob(nullptr, 8);
  EXPECT_EQ(objects.FindBitmapObject(8), second);
  EXPECT_EQ(first->GetId(), 8);  // still alive
  EXPECT_EQ(objects.PooledCount(), 1u);
  objects.AddBitmapObject();
  objects.EndDocument();
  EXPECT_EQ(objects.BitmapCount(), 0u);
  EXPECT_EQ(objects.PooledCount(), 1u);
  objects.EndPage(true, false);
  EXPECT_EQ(objects.PooledCount(), 0u);
}

// A bitmap removed from the list serves as the next one set up, as a new
// one: the ids, sizes and colours of the one before are gone.
TEST(JobDrawingObjects, ARemovedBitmapServesTheNextAsNew) {
  CJobDrawingObjects objects(nullptr);
  CObjBitmap* a = objects.AddBitmapObject();
  ASSERT_NE(a, nullptr);
  a->AttachJob(nullptr, 7);
  a->GetBitmapInfo()->biWidth = 9;
  a->GetColorTable()[3] = RGBQUAD{1, 2, 3, 0};
  CObjBitmap* b = objects.AddBitmapObject();
  ASSERT_NE(b, nullptr);
  b->AttachJob(nullptr, 8);
  EXPECT_TRUE(objects.RemoveDrawObject(a));
  EXPECT_FALSE(objects.RemoveDrawObject(a)) << "out of the list once";
  CObjBitmap* next = objects.AddBitmapObject();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(objects.BitmapCount(), 2u);
  EXPECT_EQ(next->GetId(), 0);
  EXPECT_EQ(next->GetBitmapInfo()->biWidth, 0);
  EXPECT_EQ(next->GetColorTable()[3].rgbGreen, 0);
  EXPECT_EQ(objects.FindBitmapObject(7), nullptr);
  EXPECT_EQ(objects.FindBitmapObject(8), b);
  next->AttachJob(nullptr, 7);
  EXPECT_EQ(objects.FindBitmapObject(7), next);
}

TEST(JobDrawingObjects, FontGlyphAndTrueTypeLists) {
  struct Case {
    const char* name;
    bool started;
    bool keepQueued;
    size_t fontsAfter;
  };
  const std::vector<Case> cases = {
      {"started page empties the fonts", true, false, 0},
      {"a font a queued download refers to survives", true, true, 1},
      {"page not started keeps the fonts", false, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CJobDrawingObjects objects(nullptr);
    std::vector<CObjFont*> fonts;
    for (DWORD id : {10u, 11u, 10u}) {
      fonts.push_back(objects.AddFontObject(nullptr));
      ASSERT_NE(fonts.back(), nullptr);
      fonts.back()->GetFontInfo()->dwFontId = id;
    }
    EXPECT_EQ(fonts[2]->GetIndex(), 2u);  // numbered by position
    EXPECT_EQ(objects.FindFontObject(10), fonts[0]);
    EXPECT_EQ(objects.FindFontObject(12), nullptr);
    CObjGlyph* glyph = objects.AddGlyphObject(nullptr);
    *glyph->GetGlyphHeader(0) = GlyphHeader{10, 0x41, 0, 0, 0, 0, 0, 0, 0};
    objects.AddGlyphObject(new CObjGlyph())->GetGlyphHeader(0)->hGlyph = 0x42;
    EXPECT_EQ(objects.FindGlyphObject(10, 0x41), glyph);
    EXPECT_EQ(objects.FindGlyphObject(10, 0x42), nullptr);  // font id differs
    EXPECT_NE(objects.FindGlyphObject(0, 0x42), nullptr);
    CObjTtf* ttf = objects.AddTtfObject(nullptr);
    ttf->SetName(77, nullptr);
    EXPECT_EQ(objects.FindTtfObject(77), ttf);
    EXPECT_EQ(objects.FindTtfObject(78), nullptr);

    CObjFont* queued = fonts[1];
    objects.EndPage(c.started, false, [&](CObjFont* f) { return c.keepQueued && f == queued; });
    EXPECT_EQ(objects.FontCount(), c.fontsAfter);
    if (c.keepQueued) {
      EXPECT_EQ(objects.FindFontObject(11), queued);
    }
    EXPECT_EQ(objects.GlyphCount(), 0u);  // glyphs and TrueType fonts go with every page
    EXPECT_EQ(objects.TtfCount(), 0u);
    EXPECT_EQ(objects.FindGlyphObject(10, 0x41), nullptr);
  }
  CJobDrawingObjects objects(nullptr);
  auto* given = new CObjFont(nullptr);
  given->GetFontInfo()->dwFontId = 4;
  EXPECT_EQ(objects.AddFontObject(given), given);
  objects.AddFontObject(nullptr)->GetFontInfo()->dwFontId = 4;
  EXPECT_TRUE(objects.RemoveFontObject(4));  // the first of that id
  EXPECT_EQ(objects.FontCount(), 1u);
  EXPECT_NE(objects.FindFontObject(4), nullptr);
  EXPECT_TRUE(objects.RemoveFontObject(4));
  EXPECT_FALSE(objects.RemoveFontObject(4));
  std::unique_ptr<CObjFont> unkept(objects.CreateFontObject(false));
  objects.CreateFontObject(true);
  objects.EndPage(true, false);
  EXPECT_EQ(objects.PooledCount(), 0u);
  unkept->SetIndex(3);  // still the caller's
}

}  // namespace

TEST(JobDrawingObjects, GlyphsAreFoundByTheirHeadersAsTheyAreNow) {
  CJobDrawingObjects objects(nullptr);
  // Found once (and remembered), then the header is rewritten: the glyph
  // answers to its new key only.
  CObjGlyph* a = objects.AddGlyphObject(nullptr);
  *a->GetGlyphHeader(0) = GlyphHeader{3, 0x41, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(objects.FindGlyphObject(3, 0x41), a);
  a->GetGlyphHeader(0)->hGlyph = 0x61;
  EXPECT_EQ(objects.FindGlyphObject(3, 0x41), nullptr);
  EXPECT_EQ(objects.FindGlyphObject(3, 0x61), a);
  // A glyph added after a search missed it, or whose header is written
  // after it was added, is found.
  EXPECT_EQ(objects.FindGlyphObject(4, 0x41), nullptr);
  CObjGlyph* b = objects.AddGlyphObject(nullptr);
  b->GetGlyphHeader(0)->dwFontId = 4;
  b->GetGlyphHeader(0)->hGlyph = 0x41;
  EXPECT_EQ(objects.FindGlyphObject(4, 0x41), b);
  // Another glyph taking a remembered key is found once the first leaves it.
  CObjGlyph* c = objects.AddGlyphObject(nullptr);
  *c->GetGlyphHeader(0) = GlyphHeader{4, 0x41, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(objects.FindGlyphObject(4, 0x41), b);  // the first in the list
  b->GetGlyphHeader(0)->hGlyph = 0x42;
  EXPECT_EQ(objects.FindGlyphObject(4, 0x41), c);
  // Codes of every width, across many fonts.
  std::vector<CObjGlyph*> many;
  for (DWORD font = 100; font < 140; ++font) {
    for (DWORD code : {0x0u, 0xFFu, 0x100u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
      many.push_back(objects.AddGlyphObject(nullptr));
      *many.back()->GetGlyphHeader(0) = GlyphHeader{font, code, 0, 0, 0, 0, 0, 0, 0};
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    size_t i = 0;
    for (DWORD font = 100; font < 140; ++font)
      for (DWORD code : {0x0u, 0xFFu, 0x100u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu})
        EXPECT_EQ(objects.FindGlyphObject(font, code), many[i++]) << font << " " << code;
  }
  EXPECT_EQ(objects.FindGlyphObject(100, 0x101), nullptr);
  // The end of a page forgets what was remembered with the glyphs.
  objects.EndPage(true, false);
  EXPECT_EQ(objects.FindGlyphObject(3, 0x61), nullptr);
  CObjGlyph* d = objects.AddGlyphObject(nullptr);
  *d->GetGlyphHeader(0) = GlyphHeader{3, 0x61, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(objects.FindGlyphObject(3, 0x61), d);
}
