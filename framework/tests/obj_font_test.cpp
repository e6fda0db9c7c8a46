/*
 * Checks fonts and glyphs: the arithmetic on a font description, the GDI font made from it, its
 * selection into a shared DC, and quarter turns of glyph bitmaps. The font tests fill the
 * FontDescription behind GetFontInfo first; CalculateXForm then rewrites it in place, or GetHandle
 * builds the font from it once and keeps it. SelectFontIntoDC works on the DC held by the printer
 * data, so that object has to outlive the fonts selected there. Glyph tests store a header and
 * bits, and ask for turned versions that are made on demand.
 */
#include "framework/drawing/obj_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/font_manager_api.h"
#include "framework/printer_data.h"

namespace {

XFORM Identity() { return XFORM{1, 0, 0, 1, 0, 0}; }

TEST(ObjFont, CalculateXForm) {
  struct Case {
    const char* name;
    XFORM xform;
    DWORD flags;
    LONG height, width, escapement;
    LONG dpi;
    // The scale multiplies the matrix and the sizes: at 2, the identity becomes {2, 0, 0, 2}, the
    // height 2 * 2048 = 4096 and the width 500 becomes 1000.
    FLOAT scale;
    bool turn;
    // Used with turn set: 1 is the portrait case and 2 the landscape one. The rows without a turn
    // pass 0.
    INT kind;
    // expected
    XFORM xformAfter;
    DWORD flagsAfter;
    // Angles are in tenths of a degree, so a quarter turn adds 900: 50 becomes 950.
    LONG heightAfter, widthAfter, escapementAfter;
    // Height * 72 / dpi: a height of 100 at 300 dpi gives 24 points. A dpi of 0 must give 0
    // instead of a division by zero.
    FLOAT pointSize;
  };
  const DWORD kOther = kFontXformOther, kGeneral = kFontXformGeneral, kScales = kFontXformScales;
  // The flags choose the path. With the general or other flag the sizes are derived from the
  // matrix and the units per em, and a height already set is overwritten: the portrait row goes
  // from 100 to 2048. Without them a set height of 100 stays, and a height of 0 is filled from the
  // units per em. The zero matrix has no direction, so its row keeps the angle of 50 and sets both
  // sizes to 0.
  const std::vector<Case> cases = {
      {"scale 2 of the identity, derived from the transform", Identity(), kOther, 0, 500, 0, 600, 2.0f, false, 0,
       XFORM{2, 0, 0, 2, 0, 0}, kOther | kGeneral | kScales, 4096, 1000, 0, 2.0f * 2048 * 72 / 600},
      {"a quarter-turned transform adds 90 degrees", XFORM{0, 1, 1, 0, 0, 0}, kGeneral, 0, 300, 50, 300, 1.0f, false,
       0, XFORM{0, 1, 1, 0, 0, 0}, kGeneral, 2048, 300, 950, 2048.0f * 72 / 300},
      {"a zero transform is illegal: angles kept, height 0", XFORM{0, 0, 0, 0, 0, 0}, kGeneral, 10, 300, 50, 300,
       1.0f, false, 0, XFORM{0, 0, 0, 0, 0, 0}, kGeneral, 0, 0, 50, 0.0f},
      {"scale 1 without turn: sizes from the units per em", Identity(), 0, 0, 300, 50, 600, 1.0f, false, 0,
       Identity(), 0, 2048, 0, 0, 2048.0f / 600 * 72},
      {"a set height stays", Identity(), 0, 100, 40, 0, 300, 1.0f, false, 0, Identity(), 0, 100, 40, 0, 24.0f},
      {"landscape turn; an unknown kind of transform becomes known", Identity(), kFontXformUnknown, 100, 40, 0, 300,
       1.0f, true, 2, XFORM{0, -1, 1, 0, 0, 0}, kScales, 100, 40, 0, 24.0f},
      {"portrait turn with an offset makes the transform general", XFORM{1, 0, 0, 1, 5, 6}, kFontXformOffset, 100, 40,
       0, 300, 1.0f, true, 1, XFORM{0, 1, -1, 0, 5, 6}, kFontXformOffset | kGeneral | kScales, 2048, 40, -900,
       2048.0f * 72 / 300},
      {"no resolution gives no point size", Identity(), 0, 100, 40, 0, 0, 1.0f, false, 0, Identity(), 0, 100, 40, 0,
       0.0f},
  };
  for (const Case& c : cases) {
    // A fresh font for each case, since CalculateXForm changes matrix, flags and sizes in place.
    CObjFont font(nullptr);
    FontDescription& d = *font.GetFontInfo();
    d.xform = c.xform;
    d.dwFlags = c.flags;
    d.lUnitsPerEm = 2048;
    d.lHeight = c.height;
    d.lWidth = c.width;
    // Both angles start equal and are checked against one expected value, so they have to change
    // together.
    d.lEscapement = d.lOrientation = c.escapement;
    font.CalculateXForm(c.dpi, c.scale, c.turn, c.kind);
    const XFORM& x = d.xform;
    // Exact comparison works because the expected entries are small whole numbers that a float
    // holds exactly.
    EXPECT_EQ((std::vector<FLOAT>{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}),
              (std::vector<FLOAT>{c.xformAfter.eM11, c.xformAfter.eM12, c.xformAfter.eM21, c.xformAfter.eM22,
                                  c.xformAfter.eDx, c.xformAfter.eDy}))
        << c.name;
    EXPECT_EQ(d.dwFlags, c.flagsAfter) << c.name;
    EXPECT_EQ(d.lHeight, c.heightAfter) << c.name;
    EXPECT_EQ(d.lWidth, c.widthAfter) << c.name;
    EXPECT_EQ(d.lEscapement, c.escapementAfter) << c.name;
    EXPECT_EQ(d.lOrientation, c.escapementAfter) << c.name;
    EXPECT_NEAR(d.fPointSize, c.pointSize, 1e-3) << c.name;
  }
}

TEST(ObjFont, HugeTransformsClampTheSizes) {
  CObjFont font(nullptr);
  FontDescription& d = *font.GetFontInfo();
  // The entries lie close to the largest float, so squaring or scaling them in single precision
  // would overflow to infinity.
  d.xform = XFORM{3e38f, 0, 3e38f, 3e38f, 0, 0};
  d.dwFlags = kFontXformGeneral;
  d.lUnitsPerEm = 0x7FFFFFFF;
  d.lWidth = 0x7FFFFFFF;
  // Just 15 below the largest LONG; the 450 tenths of a degree added for this matrix would
  // overflow.
  d.lEscapement = 0x7FFFFFF0;
  font.CalculateXForm(600, 1.0f, false, 0);
  EXPECT_EQ(d.lHeight, 0x7FFFFFFF);
  EXPECT_EQ(d.lWidth, 0x7FFFFFFF);
  EXPECT_EQ(d.lEscapement, 0x7FFFFFFF);  // 45 degrees added, clamped

  const FLOAT nan = std::nanf("");
  // The same description is used again with its flags from the first call. A comparison with NaN
  // is false, so a range check written the wrong way round would let it through to the integer
  // conversion.
  d.xform = XFORM{nan, nan, nan, nan, 0, 0};
  d.lEscapement = 30;
  font.CalculateXForm(600, 1.0f, false, 0);
  EXPECT_EQ(d.lEscapement, 30);  // no angle from a transform of NaNs
  EXPECT_EQ(d.lHeight, 0);
}

TEST(ObjFont, CreateFontArgumentsReadBack) {
  struct Case {
    const char* name;
    DWORD flags;
    BYTE charSet;
    // The face holds U+0169, whose low byte is 0x69, the letter i. Cut to bytes, the name
    // therefore reads Arial, which shows whether the narrow path was taken.
    std::u16string face;
    // expected
    LONG height, weight;
    BYTE italic, underline, strikeOut, charSetAfter;
    std::u16string faceAfter;
  };
  // Without kFontCellHeight the height 30 is passed as -30, which GDI reads as character height
  // and not cell height. Simulated bold turns weight 400 into 600, and simulated italic sets the
  // same field as real italic. Character sets are changed for narrow names only: 204 and 255
  // become 0, while 128 stays.
  const std::vector<Case> cases = {
      {"wide name, cell height, simulated bold and italic",
       kFontWideName | kFontCellHeight | kFontSimulatedBold | kFontSimulatedItalic | kFontUnderline, 204, u"Ar\u0169al",
       30, 600, 1, 1, 0, 204, u"Ar\u0169al"},
      {"narrow name keeps the low bytes; character set 204 becomes 0", kFontStrikeOut, 204, u"Ar\u0169al", -30, 400,
       0, 0, 1, 0, u"Arial"},
      {"narrow name, character set 255 becomes 0", kFontItalic, 255, u"Courier", -30, 400, 1, 0, 0, 0, u"Courier"},
      {"narrow name, other character sets stay", 0, 128, u"Gothic", -30, 400, 0, 0, 0, 128, u"Gothic"},
  };
  for (const Case& c : cases) {
    CObjFont font(nullptr);
    FontDescription& d = *font.GetFontInfo();
    d.dwFlags = c.flags;
    d.lHeight = 30;
    d.lWidth = 12;
    d.lEscapement = 450;
    d.lOrientation = 900;
    d.lWeight = 400;
    d.bCharSet = c.charSet;
    d.bPitchAndFamily = 0x22;
    ASSERT_TRUE(font.SetName(CObjFont::Name::kFace, c.face.c_str()));
    HFONT h = font.GetHandle();
    ASSERT_NE(h, nullptr) << c.name;
    EXPECT_EQ(font.GetHandle(), h) << c.name;  // made once
    LOGFONTW lf{};
    // Reading the LOGFONTW back from the handle shows what GDI was given, not just what the
    // description says.
    ASSERT_EQ(GetObjectW(h, sizeof(lf), &lf), static_cast<int>(sizeof(lf))) << c.name;
    EXPECT_EQ(lf.lfHeight, c.height) << c.name;
    EXPECT_EQ(lf.lfWidth, 12) << c.name;
    EXPECT_EQ(lf.lfEscapement, 450) << c.name;
    EXPECT_EQ(lf.lfOrientation, 900) << c.name;
    EXPECT_EQ(lf.lfWeight, c.weight) << c.name;
    EXPECT_EQ(lf.lfItalic, c.italic) << c.name;
    EXPECT_EQ(lf.lfUnderline, c.underline) << c.name;
    EXPECT_EQ(lf.lfStrikeOut, c.strikeOut) << c.name;
    EXPECT_EQ(lf.lfCharSet, c.charSetAfter) << c.name;
    // The replaced character set is written back into the description too, so later readers of it
    // see what the font was made with.
    EXPECT_EQ(d.bCharSet, c.charSetAfter) << c.name;
    // Precision, clipping and quality have no counterpart in the description filled above and are
    // the same for each case.
    EXPECT_EQ(lf.lfOutPrecision, 4) << c.name;
    EXPECT_EQ(lf.lfClipPrecision, 0x80) << c.name;
    EXPECT_EQ(lf.lfQuality, 2) << c.name;
    EXPECT_EQ(lf.lfPitchAndFamily, 0x22) << c.name;
    EXPECT_EQ(std::u16string(lf.lfFaceName), c.faceAfter) << c.name;
  }
}

TEST(ObjFont, NoHandleForDeviceFontsOrWithoutHeight) {
  CObjFont device(nullptr);
  // Name and height are both usable here, which leaves the device flag as the reason for the null
  // handle.
  device.GetFontInfo()->dwFlags = kFontDevice | kFontWideName;
  device.GetFontInfo()->lHeight = 20;
  EXPECT_EQ(device.GetHandle(), nullptr);
  CObjFont noHeight(nullptr);
  noHeight.GetFontInfo()->dwFlags = kFontWideName;
  EXPECT_EQ(noHeight.GetHandle(), nullptr);
  // The font manager is there, without a font to measure with.
  ASSERT_NE(noHeight.GetFontManager(), nullptr);
  EXPECT_EQ(noHeight.GetFontManager()->GetTextMetricW(), nullptr);
  EXPECT_EQ(noHeight.GetTtfObject(), nullptr);
}

// The font is selected into the printer data's shared DC and leaves it
// before it is deleted; what it replaced comes back.
TEST(ObjFont, SharedDcSelectionAndRelease) {
  // Counted outside the block, so that fonts, DC and printer data are all gone before the second
  // count.
  const size_t before = zv::gdi::ObjectCount();
  {
    // Declared before the fonts and so destroyed after them: a font needs the printer data to take
    // itself out of the shared DC.
    CPrinterData pd;
    auto make = [&pd](LONG height) {
      auto f = std::make_unique<CObjFont>(&pd);
      f->GetFontInfo()->dwFlags = kFontWideName;
      f->GetFontInfo()->lHeight = height;
      return f;
    };
    auto a = make(10), b = make(20);
    HDC hdc = SelectFontIntoDC(&pd, a->GetHandle(), false);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(pd.GetMemoryDC(), hdc);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), a->GetHandle());
    EXPECT_EQ(SelectFontIntoDC(&pd, a->GetHandle(), false), hdc);  // already selected
    EXPECT_EQ(SelectFontIntoDC(&pd, b->GetHandle(), false), hdc);
    // With true the call takes a font out again, but only if it is the one selected. Here b is
    // current, so a request for a changes nothing.
    EXPECT_EQ(SelectFontIntoDC(&pd, a->GetHandle(), true), nullptr);  // not the current one: nothing
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), b->GetHandle());
    // b was selected over a, so a is the font to be put back after b. Deleting it must clear that
    // memory, or the next line would select a dead handle.
    a.reset();  // deleted while b had replaced it
    b.reset();  // what b replaced is gone: the DC's own font comes back
    HGDIOBJ now = GetCurrentObject(hdc, OBJ_FONT);
    EXPECT_NE(now, nullptr);
    LOGFONTW lf{};
    EXPECT_GT(GetObjectW(now, sizeof(lf), &lf), 0);  // a live font
    EXPECT_EQ(SelectFontIntoDC(&pd, nullptr, false), nullptr);
    EXPECT_EQ(SelectFontIntoDC(nullptr, now, false), nullptr);
  }
  EXPECT_EQ(zv::gdi::ObjectCount(), before);
}

TEST(ObjGlyph, QuarterTurns) {
  // 10 x 3: the top row has its first and last pixel set, the others are
  // empty.
  const BYTE bits[] = {0x80, 0x40, 0x00, 0x00, 0x00, 0x00};
  // The origin is (1, -3) and the size 10 x 3.
  GlyphHeader header{3, 0x41, 1, -3, 10, 3, sizeof(bits), 0, 0};
  struct Case {
    const char* name;
    INT turn;
    LONG originX, originY;
    // the two set pixels after the turn, as (column, row)
    std::vector<std::pair<int, int>> set;
  };
  // Turn +1 moves pixel (x, y) to (y, 9 - x), so (9, 0) lands on (0, 0); turn -1 moves it to (2 -
  // y, x). The origins fit this: for +1, x is the old y of -3 and y is -(1 + 10) = -11; for -1, x
  // is -(-3 + 3) = 0 and y is the old x of 1.
  const std::vector<Case> cases = {
      {"quarter turn +1", 1, -3, -11, {{0, 9}, {0, 0}}},
      {"quarter turn -1", -1, 0, 1, {{2, 0}, {2, 9}}},
  };
  for (const Case& c : cases) {
    CObjGlyph glyph;
    *glyph.GetGlyphHeader(0) = header;
    ASSERT_TRUE(glyph.SetGlyphBits(bits, sizeof(bits)));
    // The turned size is known before any turn was asked for: 10 rows of 3 pixels, one byte each.
    EXPECT_EQ(glyph.GetBitsSize(true), 10u) << c.name;
    EXPECT_EQ(glyph.GetBitsSize(false), 6u) << c.name;
    const GlyphHeader* t = glyph.GetGlyphHeader(c.turn);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->dwWidth, 3u) << c.name;
    EXPECT_EQ(t->dwHeight, 10u) << c.name;
    EXPECT_EQ(t->dwBitsSize, 10u) << c.name;
    EXPECT_EQ(t->lOriginX, c.originX) << c.name;
    EXPECT_EQ(t->lOriginY, c.originY) << c.name;
    EXPECT_EQ(t->dwFontId, 3u) << c.name;
    const BYTE* turned = glyph.GetGlyphBits(c.turn);
    ASSERT_NE(turned, nullptr) << c.name;
    EXPECT_EQ(glyph.GetGlyphBits(c.turn), turned) << c.name;  // made once
    // The count shows that no stray pixel is set; the positions are checked after it. A turned row
    // is one byte, so the row number indexes the bytes directly.
    int count = 0;
    for (int row = 0; row < 10; ++row)
      for (int col = 0; col < 3; ++col) count += (turned[row] >> (7 - col)) & 1;
    EXPECT_EQ(count, 2) << c.name;
    for (auto [col, row] : c.set) EXPECT_TRUE((turned[row] >> (7 - col)) & 1) << c.name << " " << col << "," << row;
  }
}

TEST(ObjGlyph, TurnsOnlyWholeImages) {
  struct Case {
    const char* name;
    DWORD width, height, cbBits;
    INT turn;
  };
  // 10 x 3 needs 6 bytes and gets 5. The 8 x 1 image is complete, so it fails for its turn alone.
  // For the huge header, 0xFFFFFFFF + 7 wraps to 6 in 32 bits, and a row would seem to need 0
  // bytes.
  const std::vector<Case> cases = {
      {"bits one byte short", 10, 3, 5, 1},
      {"no bits", 8, 8, 0, -1},
      {"empty image", 0, 4, 4, 1},
      {"turn of two quarters", 8, 1, 1, 2},
      {"huge header, few bits", 0xFFFFFFFF, 0xFFFFFFFF, 16, 1},
  };
  for (const Case& c : cases) {
    CObjGlyph glyph;
    GlyphHeader& h = *glyph.GetGlyphHeader(0);
    h.dwWidth = c.width;
    h.dwHeight = c.height;
    std::vector<BYTE> bits(c.cbBits, 0xFF);
    // Storing the bits succeeds even when they do not fit the header; the mismatch shows up when a
    // turn is asked for.
    ASSERT_TRUE(glyph.SetGlyphBits(bits.data(), c.cbBits)) << c.name;
    EXPECT_EQ(glyph.GetGlyphBits(c.turn), nullptr) << c.name;
    EXPECT_EQ(glyph.GetGlyphHeader(c.turn), nullptr) << c.name;
  }
  CObjGlyph withOutline;
  const BYTE outline[] = {1, 2, 3};
  ASSERT_TRUE(withOutline.SetOutlineData(outline, 3));
  EXPECT_EQ(withOutline.GetOutlineSize(), 3u);
  EXPECT_EQ(withOutline.GetOutlineData()[2], 3);
}

}  // namespace
