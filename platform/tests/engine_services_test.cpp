// The services of the engine's drawing objects: enumerations bounded by the
// caller's buffer, palettes by the count asked for, and objects the engine
// did not make refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/winddi.h"

namespace {

TEST(EngineServices, ClipRectanglesFitTheCallersBuffer) {
  std::vector<RECTL> rects;
  for (LONG i = 0; i < 5; ++i) rects.push_back(RECTL{i, i, i + 1, i + 1});
  auto clip = zv::engine::MakeClip(rects, 3);
  EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(clip->rclBounds.right, 5);
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, 0), 5u);
  // A limit of 0 gives the plain count, while 5 rectangles against a limit of 2 answer 0xFFFFFFFF.
  // The limit shapes that answer alone: the enumeration below still has to deliver all five.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, 2), 0xFFFFFFFFu);

  // 4 + 2 x 16 bytes hold two rectangles; a guard word behind them stays.
  std::vector<ULONG> buf(10, 0xABABABAB);
  const ULONG cj = 4 + 2 * sizeof(RECTL);
  std::vector<LONG> lefts;
  BOOL bMore;
  // Five rectangles at two a call take at least three calls. The call that returns FALSE may still
  // have brought rectangles, so each batch is read before bMore is tested.
  do {
    bMore = CLIPOBJ_bEnum(clip.get(), cj, buf.data());
    ASSERT_LE(buf[0], 2u);
    for (ULONG i = 0; i < buf[0]; ++i) {
      RECTL r;
      // The buffer starts with a 4-byte count and the rectangles follow at 16 bytes each, so the
      // second one starts at byte 20.
      std::memcpy(&r, reinterpret_cast<BYTE*>(buf.data()) + 4 + 16 * i, sizeof(r));
      lefts.push_back(r.left);
    }
    // cj is 36, so this is buf[9], the first word past the size passed in and the last of the
    // vector.
    EXPECT_EQ(buf[cj / 4], 0xABABABABu);
  } while (bMore);
  EXPECT_EQ(lefts, (std::vector<LONG>{0, 1, 2, 3, 4}));

  // Too small for one rectangle, or not the engine's clip: nothing.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, 0), 5u);
  // The restart just before puts all five rectangles back in line, so FALSE here comes from the
  // size: 19 is one byte short of 4 + 16.
  EXPECT_FALSE(CLIPOBJ_bEnum(clip.get(), 19, buf.data()));
  EXPECT_EQ(buf[0], 0u);
  CLIPOBJ stranger{};
  EXPECT_EQ(CLIPOBJ_cEnumStart(&stranger, TRUE, CT_RECTANGLES, CD_ANY, 0), 0u);
  // The refusal above already left a 0 here; the 7 makes the store of the next call visible.
  buf[0] = 7;
  EXPECT_FALSE(CLIPOBJ_bEnum(&stranger, 64, buf.data()));
  EXPECT_EQ(buf[0], 0u);
  EXPECT_EQ(CLIPOBJ_ppoGetPath(&stranger), nullptr);
}

// A clip made of rectangles alone is outlined as one closed figure a
// rectangle of its region, in 28.4 fixed point; overlapping rectangles are
// first made the region's own, so no area is covered twice.
TEST(EngineServices, ARectangleClipIsOutlinedByItsRectangles) {
  // The first and third rectangles overlap from x = 1 to 2 and merge into 0 to 3, so four
  // rectangles give three figures.
  auto clip = zv::engine::MakeClip({RECTL{0, 0, 2, 1}, RECTL{4, 0, 5, 1}, RECTL{1, 0, 3, 1}, RECTL{-1, 2, 1, 3}}, 4);
  PATHOBJ* ppo = CLIPOBJ_ppoGetPath(clip.get());
  ASSERT_NE(ppo, nullptr);
  // Expecting exactly 1 relies on earlier tests having deleted every path they obtained.
  EXPECT_EQ(zv::engine::PathCount(), 1u);
  EXPECT_EQ(ppo->cCurves, 9u);  // three figures of four points
  // Points are x, y pairs from the top left, clockwise, in sixteenths: the merged right edge 3
  // becomes 48 and the left edge -1 becomes -16. Figures run top to bottom, then left to right.
  const std::vector<std::vector<LONG>> expected = {
      {0, 0, 48, 0, 48, 16, 0, 16}, {64, 0, 80, 0, 80, 16, 64, 16}, {-16, 32, 16, 32, 16, 48, -16, 48}};
  std::vector<std::vector<LONG>> figures;
  PATHOBJ_vEnumStart(ppo);
  BOOL bMore;
  do {
    PATHDATA pd;
    bMore = PATHOBJ_bEnum(ppo, &pd);
    // Every figure arrives whole in a single run, so each run carries the begin, end and close
    // flags together.
    EXPECT_EQ(pd.flags, static_cast<FLONG>(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE));
    std::vector<LONG> points;
    for (ULONG i = 0; i < pd.count; ++i) {
      points.push_back(pd.pptfx[i].x);
      points.push_back(pd.pptfx[i].y);
    }
    figures.push_back(points);
  } while (bMore);
  EXPECT_EQ(figures, expected);
  EngDeletePath(ppo);
  EXPECT_EQ(zv::engine::PathCount(), 0u);

  // Nothing to outline: a trivial clip.
  auto trivial = zv::engine::MakeClip({}, 0);
  EXPECT_EQ(CLIPOBJ_ppoGetPath(trivial.get()), nullptr);
}

TEST(EngineServices, ClipPathsEnumerateAndAreDeleted) {
  const std::vector<zv::engine::PathRun> runs = {{PD_BEGINSUBPATH, {{0, 0}, {16, 0}, {16, 16}}},
                                                 {PD_ENDSUBPATH | PD_CLOSEFIGURE, {{0, 16}}}};
  auto clip = zv::engine::MakeClip({RECTL{0, 0, 1, 1}, RECTL{0, 1, 2, 2}}, 9, runs);
  PATHOBJ* ppo = CLIPOBJ_ppoGetPath(clip.get());
  ASSERT_NE(ppo, nullptr);
  EXPECT_EQ(zv::engine::PathCount(), 1u);
  // The two runs count as 2 here although they hold four points, whereas the rectangle outline
  // above counts 9 for three runs.
  EXPECT_EQ(ppo->cCurves, 2u);
  // The second pass shows that PATHOBJ_vEnumStart rewinds a path that has been read past its end.
  for (int pass = 0; pass < 2; ++pass) {
    PATHOBJ_vEnumStart(ppo);
    PATHDATA pd;
    EXPECT_TRUE(PATHOBJ_bEnum(ppo, &pd));
    EXPECT_EQ(pd.flags, static_cast<FLONG>(PD_BEGINSUBPATH));
    ASSERT_EQ(pd.count, 3u);
    EXPECT_EQ(pd.pptfx[2].y, 16);
    // FALSE means that no run follows, not that this call brought nothing: the last run, of one
    // point, comes with it. A loop must use pd before it stops.
    EXPECT_FALSE(PATHOBJ_bEnum(ppo, &pd));
    EXPECT_EQ(pd.count, 1u);
    EXPECT_FALSE(PATHOBJ_bEnum(ppo, &pd));  // at its end
    EXPECT_EQ(pd.count, 0u);
  }
  EngDeletePath(ppo);
  EXPECT_EQ(zv::engine::PathCount(), 0u);

  // A path the caller made is not the engine's to delete.
  auto own = zv::engine::MakePath(runs);
  // The call must leave the path alone, since own still holds it; had it been freed here, the
  // enumeration below would read released memory.
  EngDeletePath(own.get());
  PATHOBJ_vEnumStart(own.get());
  PATHDATA pd;
  EXPECT_TRUE(PATHOBJ_bEnum(own.get(), &pd));
}

TEST(EngineServices, PalettesAndVectorsOfATranslation) {
  zv::engine::XlateSpec spec;
  spec.iUniq = 4;
  spec.flXlate = XO_TABLE;
  spec.vector = {7, 8};
  spec.srcPalette = {1, 2, 3};
  spec.srcBitfields = {0xF800, 0x07E0, 0x001F};
  auto xlo = zv::engine::MakeXlate(spec);
  EXPECT_EQ(xlo->cEntries, 2u);
  EXPECT_EQ(XLATEOBJ_piVector(xlo.get()), xlo->pulXlate);
  // With no buffer and a count of 0 the call answers how many entries there are, which lets a
  // caller size its array first.
  EXPECT_EQ(XLATEOBJ_cGetPalette(xlo.get(), XO_SRCPALETTE, 0, nullptr), 3u);
  ULONG pal[4] = {0, 0, 0, 0xEE};
  EXPECT_EQ(XLATEOBJ_cGetPalette(xlo.get(), XO_SRCPALETTE, 2, pal), 2u);
  EXPECT_EQ(pal[1], 2u);
  EXPECT_EQ(pal[2], 0u);  // beyond the count asked for
  EXPECT_EQ(XLATEOBJ_cGetPalette(xlo.get(), XO_SRCBITFIELDS, 3, pal), 3u);
  EXPECT_EQ(pal[0], 0xF800u);
  // The spec sets no destination palette, so nothing is returned even though four entries are
  // asked for.
  EXPECT_EQ(XLATEOBJ_cGetPalette(xlo.get(), XO_DESTPALETTE, 4, pal), 0u);
  XLATEOBJ stranger{};
  EXPECT_EQ(XLATEOBJ_cGetPalette(&stranger, XO_SRCPALETTE, 0, nullptr), 0u);
  EXPECT_EQ(XLATEOBJ_piVector(&stranger), nullptr);
}

TEST(EngineServices, FontMetricsTransformAndFile) {
  zv::engine::FontSpec spec;
  spec.iUniq = 12;
  spec.metrics.fwdUnitsPerEm = 1000;
  spec.charSets = {0, 204};
  spec.faceName = u"Face";
  spec.iXform = GX_GENERAL;
  spec.xform = XFORML{0, 1, -1, 0, 5, 6};
  spec.fontFile = {1, 2, 3};
  auto font = zv::engine::MakeFont(spec);
  IFIMETRICS* pifi = FONTOBJ_pifi(font.get());
  ASSERT_NE(pifi, nullptr);
  EXPECT_EQ(pifi->fwdUnitsPerEm, 1000);
  // The dp members are byte offsets from the start of the structure, so variable data has to begin
  // behind its fixed part.
  ASSERT_GE(pifi->dpCharSets, static_cast<LONG>(sizeof(IFIMETRICS)));
  EXPECT_EQ(reinterpret_cast<BYTE*>(pifi)[pifi->dpCharSets + 1], 204);
  // An offset of 0 stands for an absent name: the spec gives a face name but no family name.
  EXPECT_EQ(pifi->dpwszFamilyName, 0);
  ASSERT_GT(pifi->dpwszFaceName, 0);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<BYTE*>(pifi) + pifi->dpwszFaceName)),
            u"Face");
  // The face name is the last item in the block: four characters and a terminator at two bytes
  // each make the 10.
  EXPECT_EQ(pifi->cjThis, static_cast<ULONG>(pifi->dpwszFaceName) + 10);

  XFORML xf{};
  EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font.get()), &xf), static_cast<ULONG>(GX_GENERAL));
  // The spec's 1 and -1 differ only in sign, so this check would catch eM12 and eM21 being
  // exchanged.
  EXPECT_EQ(xf.eM21, -1.0f);
  EXPECT_EQ(xf.eDy, 6.0f);
  ULONG cb = 0;
  const BYTE* pFile = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font.get(), &cb));
  ASSERT_EQ(cb, 3u);
  EXPECT_EQ(pFile[2], 3);

  FONTOBJ stranger{};
  EXPECT_EQ(FONTOBJ_pifi(&stranger), nullptr);
  EXPECT_EQ(FONTOBJ_pxoGetXform(&stranger), nullptr);
  EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, &xf), DDI_ERROR);
  // A value other than 0 shows that the refused call itself clears the size.
  cb = 9;
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(&stranger, &cb), nullptr);
  EXPECT_EQ(cb, 0u);
}

int g_calls = 0;
// Called back by the engine when a brush is first asked for its realisation. It takes 24 bytes,
// six ULONGs, and marks the last one, p[5]; without a pattern it refuses.
BOOL Realize(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ*, ULONG) {
  ++g_calls;
  if (!psoPattern) return FALSE;
  auto* p = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, 24));
  if (p) p[5] = 0x5A;
  return p != nullptr;
}

TEST(EngineServices, BrushesAreRealisedOnceOnDemand) {
  SURFOBJ pattern{};
  zv::engine::BrushSpec spec;
  spec.pfnRealize = &Realize;
  spec.psoPattern = &pattern;
  auto brush = zv::engine::MakeBrush(spec);
  g_calls = 0;
  auto* p = static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(brush.get()));
  ASSERT_NE(p, nullptr);
  // Realize writes p[5] alone, so a 0 here means the allocation was handed over cleared.
  EXPECT_EQ(p[0], 0u);
  EXPECT_EQ(p[5], 0x5Au);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), p);
  // The second request returned the same pointer without another call to Realize. The counter is
  // shared by the whole file, hence its reset before the first request.
  EXPECT_EQ(g_calls, 1);

  spec.psoPattern = nullptr;
  auto refused = zv::engine::MakeBrush(spec);
  // Realize returns FALSE without a pattern, and that failure reaches the caller as a null
  // pointer.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(refused.get()), nullptr);
  BRUSHOBJ stranger{};
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&stranger), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(&stranger, 8), nullptr);
}

}  // namespace
