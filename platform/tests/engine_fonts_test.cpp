// Engine font objects of installed fonts: their face metrics, file, glyph
// images and outlines, and string objects with and without a position
// array. Values come from the installed font packages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/winddi.h"
#include "platform/wingdi.h"

namespace {

// Each FIXED is written as fraction, then whole part, so {0, 1} is 1.0 and the matrix leaves
// glyphs unchanged.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
constexpr SIZEL kDpi{600, 600};

// Builds a request by face name. A negative height asks for that em height in pixels, not for the
// height of the character cell.
LOGFONTW Logfont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0, LONG escapement = 0) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfEscapement = lf.lfOrientation = escapement;
  lf.lfCharSet = DEFAULT_CHARSET;
  // Copies the name without its terminator and relies on the zeroed structure for it, so names
  // must stay shorter than lfFaceName.
  std::memcpy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face) * sizeof(char16_t));
  return lf;
}

std::string Name(const IFIMETRICS* pifi, LONG offset) {
  std::string s;
  if (!offset) return s;
  for (auto* p = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(pifi) + offset); *p; ++p)
    s += *p < 128 ? static_cast<char>(*p) : '?';
  return s;
}

// The first three members are the request; the rest is what the chosen font has to report. A
// fileSize of 0 skips the size check.
struct FaceCase {
  const char16_t* face;
  LONG weight;
  BYTE italic;
  const char* faceName;
  FLONG flFontType;
  BYTE charset;
  SHORT unitsPerEm, aveCharWidth, maxCharInc;
  USHORT weightClass, fsSelection;
  ULONG fileSize;
  BYTE firstListedSet;
};

TEST(EngineFontsTest, InstalledFontsDescribeTheirFace) {
  const FaceCase cases[] = {
      {u"Arial", FW_NORMAL, 0, "Liberation Sans", FO_TYPE_TRUETYPE, ANSI_CHARSET, 2048, 1187, 2740, 400, 0x40,
       410712, ANSI_CHARSET},
      {u"Arial", FW_BOLD, 1, "Liberation Sans", FO_TYPE_TRUETYPE, ANSI_CHARSET, 2048, 1249, 2730, 700, 0x21,
       0, ANSI_CHARSET},
      {u"MS Gothic", FW_BOLD, 1, "IPAGothic", FO_TYPE_TRUETYPE | FO_SIM_BOLD | FO_SIM_ITALIC, SHIFTJIS_CHARSET, 2048,
       1024, 2048, 400, 0x40, 6235344, SHIFTJIS_CHARSET},
      {u"@MS Gothic", FW_NORMAL, 0, "@IPAGothic", FO_TYPE_TRUETYPE | FO_VERT_FACE, SHIFTJIS_CHARSET, 2048, 1024, 2048,
       400, 0x40, 6235344, SHIFTJIS_CHARSET},
      // A collection: the whole file, the face by its own Chinese name.
      {u"\u6587\u6cc9\u9a7f\u7b49\u5bbd\u6b63\u9ed1", FW_NORMAL, 0, "???????", FO_TYPE_TRUETYPE, GB2312_CHARSET,
       1024, 512, 1109, 500, 0x40, 16791251, GB2312_CHARSET},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.faceName);
    // The 77 is an arbitrary identity that has to come back unchanged in iUniq.
    auto fo = zv::engine::MakeInstalledFont(Logfont(c.face, -100, c.weight, c.italic), kDpi, 77);
    ASSERT_TRUE(fo);
    EXPECT_EQ(fo->iUniq, 77u);
    EXPECT_EQ(fo->flFontType, c.flFontType);
    EXPECT_EQ(fo->sizLogResPpi.cx, 600);
    IFIMETRICS* pifi = FONTOBJ_pifi(fo.get());
    ASSERT_NE(pifi, nullptr);
    EXPECT_EQ(Name(pifi, pifi->dpwszFaceName), c.faceName);
    EXPECT_EQ(Name(pifi, pifi->dpwszFamilyName), c.faceName);
    EXPECT_EQ(pifi->jWinCharSet, c.charset);
    EXPECT_EQ(pifi->fwdUnitsPerEm, c.unitsPerEm);
    EXPECT_EQ(pifi->fwdAveCharWidth, c.aveCharWidth);
    EXPECT_EQ(pifi->fwdMaxCharInc, c.maxCharInc);
    EXPECT_EQ(pifi->usWinWeight, c.weightClass);
    EXPECT_EQ(pifi->fsSelection, c.fsSelection);
    ASSERT_NE(pifi->dpCharSets, 0);
    // The list of character sets is found by byte offset as well; only its first entry is
    // compared.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(pifi)[pifi->dpCharSets], c.firstListedSet);
    EXPECT_LE(static_cast<ULONG>(pifi->dpwszUniqueName), pifi->cjThis);
    ULONG size = 0;
    const BYTE* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(fo.get(), &size));
    ASSERT_NE(file, nullptr);
    if (c.fileSize) {
      EXPECT_EQ(size, c.fileSize);
    }
    XFORML xf{};
    EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(fo.get()), &xf), static_cast<ULONG>(GX_SCALE));
    // The transform holds pixels per design unit, here 100 / 2048, so multiplying by the em gives
    // back the requested 100 pixels. The 600 dpi of the device doesn't scale the height.
    EXPECT_FLOAT_EQ(xf.eM11 * pifi->fwdUnitsPerEm, 100.0f);
    EXPECT_FLOAT_EQ(xf.eM22 * pifi->fwdUnitsPerEm, 100.0f);
  }
}

// The engine's glyph image is GDI's glyph bitmap of the same font, in byte
// rows; its outline lies in the image's box (28.4, y down).
TEST(EngineFontsTest, GlyphImagesAndOutlinesMatchGdi) {
  const LOGFONTW lf = Logfont(u"Arial", -100);
  auto fo = zv::engine::MakeInstalledFont(lf, kDpi, 1);
  ASSERT_TRUE(fo);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  WORD glyph = 0;
  ASSERT_EQ(GetGlyphIndicesW(dc, u"R", 1, &glyph, 0), 1u);
  GLYPHMETRICS gm{};
  // The first call has no buffer and returns only the size; the second one fills the vector.
  const DWORD size = GetGlyphOutlineW(dc, glyph, GGO_BITMAP | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity);
  std::vector<BYTE> bits(size);
  ASSERT_EQ(GetGlyphOutlineW(dc, glyph, GGO_BITMAP | GGO_GLYPH_INDEX, &gm, size, bits.data(), &kIdentity), size);

  HGLYPH hg = glyph;
  void* data = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(fo.get(), FO_GLYPHBITS, 1, &hg, &data), 1u);
  const GLYPHDATA* gd = static_cast<GLYPHDATA*>(data);
  const GLYPHBITS* gb = gd->gdf.pgb;
  EXPECT_EQ(gd->hg, hg);
  EXPECT_EQ(gb->sizlBitmap.cx, static_cast<LONG>(gm.gmBlackBoxX));
  EXPECT_EQ(gb->sizlBitmap.cy, static_cast<LONG>(gm.gmBlackBoxY));
  EXPECT_EQ(gb->ptlOrigin.x, gm.gmptGlyphOrigin.x);
  // GDI counts the origin's y upwards from the baseline and the engine counts it downwards, hence
  // the sign.
  EXPECT_EQ(gb->ptlOrigin.y, -gm.gmptGlyphOrigin.y);
  // The advance is in 28.4 fixed point, 16 steps to a pixel.
  EXPECT_EQ(gd->fxD, gm.gmCellIncX * 16);
  // The engine pads rows to bytes and GDI pads them to 32 bits: a glyph 70 pixels wide takes 9
  // bytes per row in one and 12 in the other. Only the bytes they share are compared.
  const size_t rowBytes = (gm.gmBlackBoxX + 7) / 8, stride = (gm.gmBlackBoxX + 31) / 32 * 4;
  for (UINT y = 0; y < gm.gmBlackBoxY; ++y)
    ASSERT_EQ(std::memcmp(gb->aj + y * rowBytes, bits.data() + y * stride, rowBytes), 0) << y;
  // The same glyph again is the same record.
  void* again = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(fo.get(), FO_GLYPHBITS, 1, &hg, &again), 1u);
  // Comparing addresses, not contents, shows that the image is kept and not made again.
  EXPECT_EQ(again, data);

  ASSERT_EQ(FONTOBJ_cGetGlyphs(fo.get(), FO_PATHOBJ, 1, &hg, &data), 1u);
  PATHOBJ* ppo = static_cast<GLYPHDATA*>(data)->gdf.ppo;
  ASSERT_NE(ppo, nullptr);
  PATHOBJ_vEnumStart(ppo);
  int subpaths = 0, beziers = 0;
  // The limits start out reversed, so the first point replaces all four of them.
  LONG minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
  BOOL more;
  do {
    PATHDATA pd{};
    more = PATHOBJ_bEnum(ppo, &pd);
    subpaths += (pd.flags & PD_BEGINSUBPATH) ? 1 : 0;
    beziers += (pd.flags & PD_BEZIERS) ? 1 : 0;
    if (pd.flags & PD_BEZIERS) {
      // Each curve adds three points, two controls and an end, to the point before it, so a record
      // can't hold part of a curve.
      EXPECT_EQ(pd.count % 3, 0u);
    }
    for (ULONG i = 0; i < pd.count; ++i) {
      minX = std::min(minX, pd.pptfx[i].x), maxX = std::max(maxX, pd.pptfx[i].x);
      minY = std::min(minY, pd.pptfx[i].y), maxY = std::max(maxY, pd.pptfx[i].y);
    }
  } while (more);
  EXPECT_EQ(subpaths, 2);  // the outside and the counter of "R"
  EXPECT_GT(beziers, 0);
  // The box is in whole pixels and the outline in sixteenths, so the box is multiplied by 16
  // before they are compared.
  EXPECT_GE(minX, gb->ptlOrigin.x * 16);
  EXPECT_LE(maxX, (gb->ptlOrigin.x + gb->sizlBitmap.cx) * 16);
  EXPECT_GE(minY, gb->ptlOrigin.y * 16);
  EXPECT_LE(maxY, (gb->ptlOrigin.y + gb->sizlBitmap.cy) * 16);

  // A glyph that the font doesn't have gives a count of 0 and also clears the data pointer left by
  // the earlier call.
  HGLYPH bad = 0xFFFFFF;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(fo.get(), FO_GLYPHBITS, 1, &bad, &data), 0u);
  EXPECT_EQ(data, nullptr);
  // Asking for two glyphs in one call is refused. There is only one handle behind the pointer, so
  // the refusal must come before a second is read.
  EXPECT_EQ(FONTOBJ_cGetGlyphs(fo.get(), FO_GLYPHBITS, 2, &hg, &data), 0u);
  // A font object made from a bare FontSpec has no installed font behind it, so it can't deliver
  // glyph images.
  zv::engine::FontSpec plain;
  auto madeByTest = zv::engine::MakeFont(plain);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(madeByTest.get(), FO_GLYPHBITS, 1, &hg, &data), 0u);

  // The old font goes back in first, because a font should not be deleted while it is selected
  // into a DC.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(EngineFontsTest, SimulationsChangeTheGlyphs) {
  auto plain = zv::engine::MakeInstalledFont(Logfont(u"MS Gothic", -100), kDpi, 1);
  auto bold = zv::engine::MakeInstalledFont(Logfont(u"MS Gothic", -100, FW_BOLD), kDpi, 2);
  auto italic = zv::engine::MakeInstalledFont(Logfont(u"MS Gothic", -100, FW_NORMAL, 1), kDpi, 3);
  ASSERT_TRUE(plain && bold && italic);
  EXPECT_EQ(bold->flFontType, static_cast<FLONG>(FO_TYPE_TRUETYPE | FO_SIM_BOLD));
  EXPECT_EQ(italic->flFontType, static_cast<FLONG>(FO_TYPE_TRUETYPE | FO_SIM_ITALIC));
  // Counts the set pixels of one glyph and reports its width, so the simulations can be compared
  // by how much they darken and widen it.
  auto ink = [](FONTOBJ* fo, LONG* width) {
    HGLYPH hg = 100;  // a tall narrow glyph
    void* data = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &hg, &data), 1u);
    const GLYPHBITS* gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
    *width = gb->sizlBitmap.cx;
    int n = 0;
    for (size_t b = 0; b < ((gb->sizlBitmap.cx + 7) / 8) * static_cast<size_t>(gb->sizlBitmap.cy); ++b)
      n += __builtin_popcount(gb->aj[b]);
    return n;
  };
  LONG wp = 0, wb = 0, wi = 0;
  const int p = ink(plain.get(), &wp), b = ink(bold.get(), &wb), i = ink(italic.get(), &wi);
  // Emboldening must add more than a tenth: a plain glyph of 1000 pixels needs over 1100.
  EXPECT_GT(b, p + p / 10);
  EXPECT_GT(wb, wp);
  EXPECT_GT(wi, wp + 10);  // slanted by a fifth of its height
  // Slanting moves pixels sideways without adding weight, so the ink may differ by a tenth at
  // most.
  EXPECT_NEAR(i, p, p / 10);
}

TEST(EngineFontsTest, StringsGiveTheirPositionsWithOrWithoutAnArray) {
  auto fo = zv::engine::MakeInstalledFont(Logfont(u"Courier New", -50), kDpi, 5);
  ASSERT_TRUE(fo);
  zv::engine::StringSpec spec;
  for (int i = 0; i < 600; ++i) spec.glyphs.push_back(40 + i % 20);
  // One position is enough here because ulCharInc gives the fixed step: glyph i stands at x = 100
  // + 30 * i, which puts the last one at 18070.
  spec.positions = {{100, 200}};
  spec.ulCharInc = 30;
  spec.withPgp = false;
  spec.enumRun = 256;
  spec.text = std::u16string(600, u'x');
  auto str = zv::engine::MakeString(fo.get(), spec);
  ASSERT_TRUE(str);
  EXPECT_EQ(str->cGlyphs, 600u);
  EXPECT_EQ(str->pgp, nullptr);
  EXPECT_EQ(str->ulCharInc, 30u);
  std::vector<ULONG> runs;
  std::vector<POINTL> got;
  STROBJ_vEnumStart(str.get());
  BOOL more;
  do {
    ULONG c = 0;
    GLYPHPOS* gp = nullptr;
    // The final run comes with FALSE, so it has to be stored before the loop ends.
    more = STROBJ_bEnum(str.get(), &c, &gp);
    runs.push_back(c);
    for (ULONG i = 0; i < c; ++i) got.push_back(gp[i].ptl);
  } while (more);
  // 600 glyphs in runs of at most 256 leave 600 - 512 = 88 for the last one.
  EXPECT_EQ(runs, (std::vector<ULONG>{256, 256, 88}));
  ASSERT_EQ(got.size(), 600u);
  EXPECT_EQ(got[599].x, 100 + 599 * 30);
  EXPECT_EQ(got[599].y, 200);

  // With the array and the images in it; glyph-index text.
  spec.withPgp = true;
  spec.withGlyphBits = true;
  // With no fixed step, each glyph needs a position of its own.
  spec.ulCharInc = 0;
  spec.glyphs = {36, 37};
  spec.positions = {{10, 20}, {40, 20}};
  spec.flAccel = SO_GLYPHINDEX_TEXTOUT;
  auto indexed = zv::engine::MakeString(fo.get(), spec);
  ASSERT_TRUE(indexed);
  ASSERT_NE(indexed->pgp, nullptr);
  EXPECT_EQ(indexed->flAccel, static_cast<FLONG>(SO_GLYPHINDEX_TEXTOUT));
  ASSERT_NE(indexed->pgp[1].pgdf, nullptr);
  EXPECT_GT(indexed->pgp[1].pgdf->pgb->sizlBitmap.cx, 0);
  EXPECT_EQ(indexed->pgp[1].ptl.x, 40);
  ULONG c = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(indexed.get());
  // A string with an array is delivered in one go: FALSE says that nothing follows, the count is
  // complete, and the pointer is the string's own array.
  EXPECT_FALSE(STROBJ_bEnum(indexed.get(), &c, &gp));
  EXPECT_EQ(c, 2u);
  EXPECT_EQ(gp, indexed->pgp);

  // Two glyphs, one position and no step leave the second glyph without a place, so no string is
  // made.
  spec.positions = {{10, 20}};
  EXPECT_FALSE(zv::engine::MakeString(fo.get(), spec)) << "positions and glyphs must match";
  // A STROBJ that MakeString didn't create is refused, and the count left at 2 by the earlier call
  // is reset to 0.
  STROBJ unknown{};
  EXPECT_FALSE(STROBJ_bEnum(&unknown, &c, &gp));
  EXPECT_EQ(c, 0u);
}

}  // namespace
