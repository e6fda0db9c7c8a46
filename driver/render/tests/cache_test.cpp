#include "render/cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/jthd_record.h"

namespace {

SURFOBJ Bitmap(uintptr_t handle, ULONG uniq) {
  SURFOBJ so{};
  so.hsurf = reinterpret_cast<HSURF>(handle);
  so.iUniq = uniq;
  so.iType = STYPE_BITMAP;
  return so;
}

XLATEOBJ Xlate(ULONG uniq) {
  XLATEOBJ xo{};
  xo.iUniq = uniq;
  return xo;
}

TEST(CacheBitmaps, NullAndDeviceSurfacesAreAnsweredWithoutEntries) {
  CCache cache;
  LONG id = 99;
  EXPECT_TRUE(cache.FindOrAddSurface(nullptr, nullptr, &id, nullptr));
  EXPECT_EQ(id, 0);
  SURFOBJ dev = Bitmap(0x10, 1);
  dev.iType = STYPE_DEVICE;
  EXPECT_TRUE(cache.FindOrAddSurface(&dev, nullptr, &id, nullptr));
  EXPECT_EQ(id, -1);
  EXPECT_TRUE(cache.Bitmaps().empty());
  EXPECT_EQ(cache.NextBitmapId(), 1);
}

TEST(CacheBitmaps, KeyIsHandleUniquenessAndTranslation) {
  CCache cache;
  SURFOBJ so = Bitmap(0x100, 7);
  XLATEOBJ xoA = Xlate(11), xoB = Xlate(12);
  LONG id = 0;
  EXPECT_FALSE(cache.FindOrAddSurface(&so, &xoA, &id, nullptr));
  EXPECT_EQ(id, 1);
  EXPECT_FALSE(cache.FindOrAddSurface(&so, &xoB, &id, nullptr));
  EXPECT_EQ(id, 2);
  EXPECT_FALSE(cache.FindOrAddSurface(&so, nullptr, &id, nullptr));
  EXPECT_EQ(id, 3);
  so.iUniq = 8;  // new bits
  EXPECT_FALSE(cache.FindOrAddSurface(&so, &xoA, &id, nullptr));
  EXPECT_EQ(id, 4);
  so.iUniq = 7;
  EXPECT_TRUE(cache.FindOrAddSurface(&so, &xoB, &id, nullptr));
  EXPECT_EQ(id, 2);
  EXPECT_TRUE(cache.FindOrAddSurface(&so, nullptr, &id, nullptr));
  EXPECT_EQ(id, 3);
  ASSERT_EQ(cache.Bitmaps().size(), 4u);
  EXPECT_EQ(cache.Bitmaps()[2].lXlateId, -1);
}

TEST(CacheBitmaps, ClearSeenFlagGivesFreshIdWithoutKeepingIt) {
  CCache cache;
  SURFOBJ so = Bitmap(0x200, 1);
  LONG id = 0;
  BOOL seen = FALSE;
  EXPECT_FALSE(cache.FindOrAddSurface(&so, nullptr, &id, &seen));
  EXPECT_EQ(id, 1);
  EXPECT_TRUE(cache.Bitmaps().empty());
  seen = TRUE;  // the pair was among the last ones seen
  EXPECT_FALSE(cache.FindOrAddSurface(&so, nullptr, &id, &seen));
  EXPECT_EQ(id, 2);
  seen = FALSE;
  EXPECT_TRUE(cache.FindOrAddSurface(&so, nullptr, &id, &seen));
  EXPECT_EQ(id, 2);
  EXPECT_TRUE(seen);
}

TEST(CacheBitmaps, RemoveSurfaceDropsEveryTranslationOfThatSurfaceOnly) {
  CCache cache;
  SURFOBJ so = Bitmap(0x300, 5), other = Bitmap(0x301, 5);
  XLATEOBJ xo = Xlate(3);
  LONG id = 0;
  cache.FindOrAddSurface(&so, nullptr, &id, nullptr);
  cache.FindOrAddSurface(&other, nullptr, &id, nullptr);
  cache.FindOrAddSurface(&so, &xo, &id, nullptr);
  cache.RemoveSurface(&so);
  ASSERT_EQ(cache.Bitmaps().size(), 1u);
  EXPECT_EQ(cache.Bitmaps()[0].hsurf, other.hsurf);
  EXPECT_FALSE(cache.FindOrAddSurface(&so, nullptr, &id, nullptr));
  EXPECT_EQ(id, 4);  // written again under a new id
}

TEST(CacheRegions, KeptSortedAsUnsignedNumbers) {
  struct Case {
    std::vector<ULONG> inserts;
    std::vector<ULONG> expected;
  };
  const Case cases[] = {
      {{5, 9, 7, 12}, {5, 7, 9, 12}},
      {{12, 9, 7, 5}, {5, 7, 9, 12}},
      {{0xFFFFFFFEu, 3, 0x80000000u, 1}, {1, 3, 0x80000000u, 0xFFFFFFFEu}},
      {{4, 4, 2, 4, 2}, {2, 4}},
      {{10, 20, 30, 40, 50, 60, 35, 15, 55, 25, 45}, {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}},
  };
  for (const Case& c : cases) {
    CCache cache;
    std::vector<CLIPOBJ> clips(c.inserts.size());
    for (size_t i = 0; i < c.inserts.size(); ++i) {
      clips[i].iUniq = c.inserts[i];
      cache.FindOrAddRegion(&clips[i]);
    }
    std::vector<ULONG> got;
    for (const auto& e : cache.Regions()) got.push_back(e.iUniq);
    EXPECT_EQ(got, c.expected);
    for (CLIPOBJ& co : clips) EXPECT_TRUE(cache.FindOrAddRegion(&co)) << co.iUniq;
  }
}

TEST(CacheObjects, FontsGlyphsAndTrueTypeEntriesAreFoundAfterTheFirstAdd) {
  CCache cache;
  FONTOBJ f1{}, f2{};
  f1.iUniq = 100;
  f2.iUniq = 200;
  EXPECT_FALSE(cache.FindOrAddFont(&f1));
  EXPECT_FALSE(cache.FindOrAddFont(&f2));
  EXPECT_TRUE(cache.FindOrAddFont(&f1));

  EXPECT_FALSE(cache.HasGlyph(&f1, u'A'));
  EXPECT_FALSE(cache.HasGlyph(&f1, u'A'));  // asking adds nothing
  EXPECT_FALSE(cache.FindOrAddGlyph(&f1, u'A'));
  EXPECT_TRUE(cache.HasGlyph(&f1, u'A'));
  EXPECT_FALSE(cache.HasGlyph(&f2, u'A'));
  EXPECT_FALSE(cache.FindOrAddGlyph(&f2, u'A'));  // same glyph, other font
  EXPECT_FALSE(cache.FindOrAddGlyph(&f1, u'B'));
  EXPECT_TRUE(cache.FindOrAddGlyph(&f1, u'A'));
  // Codes above 16 bits are kept in the list.
  EXPECT_FALSE(cache.HasGlyph(&f1, 0x12345));
  EXPECT_FALSE(cache.FindOrAddGlyph(&f1, 0x12345));
  EXPECT_TRUE(cache.HasGlyph(&f1, 0x12345));
  EXPECT_FALSE(cache.HasGlyph(&f2, 0x12345));
  EXPECT_FALSE(cache.HasGlyph(nullptr, u'A'));
  EXPECT_EQ(cache.Glyphs().size(), 4u);

  EXPECT_FALSE(cache.FindOrAddTrueTypeFont(1));
  EXPECT_TRUE(cache.FindOrAddTrueTypeFont(1));
  EXPECT_FALSE(cache.FindOrAddTrueTypeGlyph(1, 0x1234));
  EXPECT_FALSE(cache.FindOrAddTrueTypeGlyph(2, 0x1234));
  EXPECT_TRUE(cache.FindOrAddTrueTypeGlyph(1, 0x1234));
}

TEST(CacheLifecycle, ListsGrowBy32AndResetEmptiesEverything) {
  CCache cache;
  std::vector<FONTOBJ> fonts(33);
  for (size_t i = 0; i < fonts.size(); ++i) {
    fonts[i].iUniq = static_cast<ULONG>(i + 1);
    cache.FindOrAddFont(&fonts[i]);
    EXPECT_EQ(cache.Fonts().capacity(), i < 32 ? 32u : 64u) << i;
  }
  SURFOBJ so = Bitmap(0x400, 1);
  CLIPOBJ co{};
  co.iUniq = 9;
  LONG id = 0;
  cache.FindOrAddSurface(&so, nullptr, &id, nullptr);
  cache.FindOrAddRegion(&co);
  cache.FindOrAddGlyph(&fonts[0], 1);
  cache.FindOrAddTrueTypeFont(3);
  cache.FindOrAddTrueTypeGlyph(3, 4);

  cache.Reset();
  EXPECT_EQ(cache.Fonts().capacity(), 0u);
  EXPECT_TRUE(cache.Bitmaps().empty());
  EXPECT_TRUE(cache.Regions().empty());
  EXPECT_TRUE(cache.Glyphs().empty());
  EXPECT_TRUE(cache.TrueTypeFonts().empty());
  EXPECT_TRUE(cache.TrueTypeGlyphs().empty());
  EXPECT_EQ(cache.NextBitmapId(), 1);
  // Every object counts as new on the next page.
  EXPECT_FALSE(cache.FindOrAddSurface(&so, nullptr, &id, nullptr));
  EXPECT_EQ(id, 1);
  EXPECT_FALSE(cache.FindOrAddFont(&fonts[0]));
  EXPECT_FALSE(cache.FindOrAddRegion(&co));
}

TEST(TrueTypeNameTable, IdsFollowFirstSightOfEachKey) {
  CTrueTypeNameTable table;
  ULONG id = 0;
  EXPECT_FALSE(table.FindOrAdd(u"Arial,Bold", &id));
  EXPECT_EQ(id, 1u);
  EXPECT_FALSE(table.FindOrAdd(u"Arial", &id));  // a prefix is another key
  EXPECT_EQ(id, 2u);
  EXPECT_FALSE(table.FindOrAdd(u"arial", &id));  // case counts
  EXPECT_EQ(id, 3u);
  EXPECT_TRUE(table.FindOrAdd(u"Arial,Bold", &id));
  EXPECT_EQ(id, 1u);
  EXPECT_TRUE(table.FindOrAdd(u"Arial", &id));
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(table.GetCount(), 3u);
}

}  // namespace
