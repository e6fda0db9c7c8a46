// Glyph queries and outlines through the platform's glyph function, checked
// against FreeType's own outline of the same glyph, and the glyph records and
// text block built from them.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>

#include "builder/glyphs.h"
#include "builder/package.h"
#include "platform/locale.h"
#include "platform/screen.h"
#include "platform/winuser.h"

namespace {

using namespace builder;

FontSpec Spec(int size, int style, int angle = 0) {
  FontSpec s;
  s.size = size;
  s.style = style;
  s.angle = angle;
  SetFace(s.face, "Arial", 31);
  return s;
}

TEST(GlyphQuery, LogicalFontByStyleSizeAndLanguage) {
  struct Case {
    int style, weight;
    bool italic;
  } cases[] = {{0, 700, false}, {1, 700, true}, {2, 400, true}, {3, 400, false}, {7, 400, false}};
  for (const Case& c : cases) {
    const LogicalFontRequest r = MakeLogicalFont(Spec(40, c.style), 'A', GGO_NATIVE, 0x0409);
    EXPECT_EQ(r.weight, c.weight) << c.style;
    EXPECT_EQ(r.italic, c.italic) << c.style;
  }
  EXPECT_EQ(MakeLogicalFont(Spec(40, 3), 'A', GGO_NATIVE, 0x0409).height, -400);
  EXPECT_EQ(MakeLogicalFont(Spec(40, 3, 30), 'A', GGO_BITMAP, 0x0409).height, -333);
  EXPECT_EQ(MakeLogicalFont(Spec(40, 3, 30), 'A', GGO_BITMAP, 0x0409).escapement, 300);
  EXPECT_EQ(MakeLogicalFont(Spec(40, 3, 30), 'A', GGO_NATIVE, 0x0409).escapement, 0);
  EXPECT_EQ(MakeLogicalFont(Spec(40, 3), 0x3042, GGO_BITMAP, 0x0411).charset, SHIFTJIS_CHARSET);
  EXPECT_EQ(MakeLogicalFont(Spec(40, 3), 0x41, GGO_BITMAP, 0x0411).charset, DEFAULT_CHARSET);
  EXPECT_EQ(MakeLogicalFont(Spec(40, 3), 0x3042, GGO_BITMAP, 0x0409).charset, DEFAULT_CHARSET);
  EXPECT_EQ(FixedToInt(-0x18000), -1);
  EXPECT_EQ(FixedToInt(0x18000), 1);
  EXPECT_EQ(GetPlatformClass(), 0);
}

// The bitmap of one glyph asked of the platform afresh: a desktop DC and a
// font made for this one query.
std::vector<uint8_t> FreshBitmap(const FontSpec& spec, uint16_t code, GLYPHMETRICS* gm) {
  HDC dc = GetDC(GetDesktopWindow());
  const LogicalFontRequest lf = MakeLogicalFont(spec, code, GGO_BITMAP, GetUserDefaultUILanguage());
  HFONT font = CreateFontA(lf.height, 0, lf.escapement, 0, lf.weight, lf.italic ? 1 : 0, 0, 0, lf.charset, 0, 0, 0, 0,
                           spec.face);
  HGDIOBJ old = SelectObject(dc, font);
  MAT2 mat{};
  mat.eM11.value = 1;
  mat.eM22.value = 1;
  std::vector<uint8_t> bits;
  const DWORD size = GetGlyphOutlineW(dc, code, GGO_BITMAP, gm, 0, nullptr, &mat);
  if (size != GDI_ERROR && size > 0) {
    bits.resize(size);
    if (GetGlyphOutlineW(dc, code, GGO_BITMAP, gm, size, bits.data(), &mat) == GDI_ERROR) bits.clear();
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(GetDesktopWindow(), dc);
  return bits;
}

TEST(GlyphQuery, EachRecordGetsTheGlyphOfItsOwnFont) {
  // Neighbours differ in one thing each (size, weight, slant, angle, face,
  // character) and the first font comes back at the end: every record's
  // picture and metrics are those of its own font.
  struct Case {
    uint16_t code;
    FontSpec spec;
  };
  FontSpec courier = Spec(40, 3);
  SetFace(courier.face, "Courier New", 31);
  const Case cases[] = {{'A', Spec(40, 3)}, {'A', Spec(12, 3)},  {'A', Spec(12, 0)}, {'A', Spec(12, 2)},
                        {'A', Spec(12, 2, 30)}, {'A', courier}, {'W', courier},   {'A', Spec(40, 3)}};
  GlyphList list;
  for (const Case& c : cases) {
    GlyphRecord r;
    r.code = c.code;
    r.size = c.spec.size;
    r.style = c.spec.style;
    r.angle = c.spec.angle;
    SetFace(r.face, c.spec.face, 32);
    list.records.push_back(r);
  }
  RenderGlyphBitmaps(list, 0, list.records.size(), 0);
  for (size_t i = 0; i < list.records.size(); ++i) {
    GLYPHMETRICS gm{};
    const std::vector<uint8_t> want = FreshBitmap(cases[i].spec, cases[i].code, &gm);
    const GlyphRecord& r = list.records[i];
    ASSERT_FALSE(want.empty()) << i;
    ASSERT_EQ(r.bitmapSize, static_cast<int32_t>(want.size())) << i;
    EXPECT_EQ(std::memcmp(r.bitmap, want.data(), want.size()), 0) << i;
    EXPECT_EQ(r.metrics.gmBlackBoxX, gm.gmBlackBoxX) << i;
    EXPECT_EQ(r.metrics.gmBlackBoxY, gm.gmBlackBoxY) << i;
    EXPECT_EQ(r.metrics.gmCellIncX, gm.gmCellIncX) << i;
    EXPECT_EQ(r.metrics.gmCellIncY, gm.gmCellIncY) << i;
  }
}

TEST(GlyphOutline, SquareContourBecomesPathPoints) {
  // One polygon: start (1, 2), a line record to (5, 2), (5, 6).
  struct {
    TTPOLYGONHEADER h;
    WORD type, count;
    POINTFX pts[2];
  } buffer{};
  buffer.h.cb = sizeof buffer;
  buffer.h.dwType = 24;
  buffer.h.pfxStart.x.value = 1;
  buffer.h.pfxStart.y.value = 2;
  buffer.type = 1;
  buffer.count = 2;
  buffer.pts[0].x.value = 5;
  buffer.pts[0].y.value = 2;
  buffer.pts[1].x.value = 5;
  buffer.pts[1].y.value = 6;
  COutlinePath path;
  AddNativeOutline(reinterpret_cast<const uint8_t*>(&buffer), sizeof buffer, 100, 50, path);
  ASSERT_EQ(path.GetCount(), 4u);
  EXPECT_EQ(path.PointAt(0)->kind, 0);
  EXPECT_DOUBLE_EQ(path.PointAt(0)->x, 101);
  EXPECT_DOUBLE_EQ(path.PointAt(0)->y, 48);
  EXPECT_EQ(path.PointAt(2)->kind, 1);
  EXPECT_DOUBLE_EQ(path.PointAt(2)->y, 44);
  EXPECT_EQ(path.PointAt(3)->kind, 3);
  EXPECT_DOUBLE_EQ(path.PointAt(3)->x, 101);
  // A header whose size runs past the buffer adds nothing.
  buffer.h.cb = 4000;
  COutlinePath none;
  AddNativeOutline(reinterpret_cast<const uint8_t*>(&buffer), sizeof buffer, 0, 0, none);
  EXPECT_EQ(none.GetCount(), 0u);
}

// FreeType's outline of a Liberation Sans glyph at 400 pixels per em,
// without hinting: its control box in whole units, y up.
struct Box {
  double l, b, r, t;
};

Box FreeTypeBox(const char* file, unsigned code) {
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, file, 0, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, 400);
  EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  const Box b{box.xMin / 64.0, box.yMin / 64.0, box.xMax / 64.0, box.yMax / 64.0};
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return b;
}

TEST(GlyphOutline, LiberationSansOutlinesMatchFreeType) {
  const char* regular = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  const char* bold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
  struct Case {
    unsigned code;
    int style;
    const char* file;
  } cases[] = {{'A', 3, regular}, {'g', 3, regular}, {'O', 0, bold}, {'8', 0, bold}};
  for (const Case& c : cases) {
    COutlinePath path;
    IntPoint origin{0, 0};
    AddGlyphOutline(0, c.code, path, Spec(40, c.style), 0, origin);
    ASSERT_GT(path.GetCount(), 4u) << c.code;
    // The control points' box (path points as they are, y down from the origin).
    double l = 1e9, r = -1e9, top = 1e9, bottom = -1e9;
    for (size_t i = 0; i < path.GetCount(); ++i) {
      l = std::min(l, path.PointAt(i)->x);
      r = std::max(r, path.PointAt(i)->x);
      top = std::min(top, path.PointAt(i)->y);
      bottom = std::max(bottom, path.PointAt(i)->y);
    }
    const Box ft = FreeTypeBox(c.file, c.code);
    EXPECT_NEAR(l, ft.l, 1.01) << static_cast<char>(c.code);
    EXPECT_NEAR(r, ft.r, 1.01) << static_cast<char>(c.code);
    // The path's y is the origin's minus the outline's y, and the native
    // query's matrix mirrors y: so the path keeps FreeType's y-up values.
    EXPECT_NEAR(top, ft.b, 1.01) << static_cast<char>(c.code);
    EXPECT_NEAR(bottom, ft.t, 1.01) << static_cast<char>(c.code);
    EXPECT_GT(origin.x, 100) << "advance";
  }
  // A space has no outline but advances the pen.
  COutlinePath space;
  IntPoint origin{0, 0};
  AddGlyphOutline(0, ' ', space, Spec(40, 3), 3, origin);
  EXPECT_EQ(space.GetCount(), 0u);
  EXPECT_GT(origin.x, 3);
  // "AB": two paths, the second further along by the first's advance plus the extra.
  COutlineList list;
  AddStringOutlines(u"AB", Spec(40, 3), list, 3, 0);
  ASSERT_EQ(list.GetCount(), 2u);
  COutlinePath b;
  IntPoint bo{0, 0};
  AddGlyphOutline(0, 'B', b, Spec(40, 3), 0, bo);
  IntPoint ao{0, 0};
  COutlinePath a;
  AddGlyphOutline(0, 'A', a, Spec(40, 3), 3, ao);
  EXPECT_NEAR(list.At(1).PointAt(0)->x, (b.PointAt(0)->x + ao.x) * 0.1, 1e-9);
}

TEST(GlyphRecords, OneRecordPerGlyphWithItsPositions) {
  GlyphList list;
  std::vector<int32_t> indices(5, -1);
  AddTextGlyphs(list, u"AAB", Spec(40, 0), kGlyphText, &indices, 0);
  AddTextGlyphs(list, u"BA", Spec(40, 0, 30), kGlyphText, &indices, 3);
  ASSERT_EQ(list.records.size(), 2u);
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 0, 1, 1, 0}));
  EXPECT_EQ(list.records[0].angle, 0);  // the first angle stays
  AddTextGlyphs(list, u"A", Spec(12, 0), kGlyphFooter, nullptr, 0);
  ASSERT_EQ(list.records.size(), 3u);
  EXPECT_EQ(list.records[2].type, kGlyphFooter);
  EXPECT_EQ(FindGlyph(list, list.records[2]), 2);
  EXPECT_TRUE(IsFontDeclaredBefore(list, 0, 1, 1));
  EXPECT_FALSE(IsFontDeclaredBefore(list, 0, 2, 2));

  TextBlockSpec spec;
  const std::u16string l1 = u"AAB", l2 = u"BA";
  std::memcpy(spec.lines[0], l1.data(), l1.size() * 2);
  std::memcpy(spec.lines[1], l2.data(), l2.size() * 2);
  spec.text = Spec(40, 0);
  spec.footerSpec = Spec(12, 0);
  GlyphList block;
  const CRect2D r = BuildTextBlock(spec, block);
  ASSERT_EQ(block.records.size(), 2u);
  EXPECT_EQ(block.records[0].positions.size(), 3u);
  EXPECT_EQ(block.records[1].positions.size(), 2u);
  EXPECT_GT(r.Width(), 60);
  EXPECT_GT(r.Height(), 40);
  EXPECT_NE(block.records[0].bitmap, nullptr);
  EXPECT_GT(block.records[0].metrics.gmBlackBoxX, 100u);
  // Line 1's two A's lie on one row; line 2 lies below (smaller y, the block's y is up).
  const auto& a = block.records[0].positions;
  EXPECT_EQ(a[0].y, a[1].y);
  EXPECT_LT(a[2].y, a[0].y);
  EXPECT_LT(a[0].x, a[1].x);

  // Lines 1 to 3 empty: an empty block.
  TextBlockSpec empty;
  empty.text = Spec(40, 0);
  GlyphList none;
  const CRect2D e = BuildTextBlock(empty, none);
  EXPECT_EQ(e.left, e.right);
}

TEST(GlyphRecords, BlockOfLinesAtAngles) {
  // One, two and three lines at 0, 30, 45 and 90 degrees: at 90 the block is
  // as tall as it is wide at 0, and wide as it is tall.
  struct Lines {
    std::u16string l[3];
  } sets[] = {{{u"COPY", u"", u""}}, {{u"COPY", u"VOID", u""}}, {{u"COPY", u"VOID", u"XY"}}};
  for (const Lines& s : sets) {
    double w0 = 0, h0 = 0;
    for (int angle : {0, 30, 45, 90}) {
      TextBlockSpec spec;
      for (int i = 0; i < 3; ++i) std::memcpy(spec.lines[i], s.l[i].data(), s.l[i].size() * 2);
      spec.text = Spec(40, 0, angle);
      GlyphList list;
      const CRect2D r = BuildTextBlock(spec, list);
      if (angle == 0) {
        w0 = r.Width();
        h0 = r.Height();
      }
      if (angle == 90) {
        EXPECT_NEAR(r.Width(), h0, 2) << angle;
        EXPECT_NEAR(r.Height(), w0, 2) << angle;
      }
      if (angle == 45) {
        EXPECT_GT(r.Height(), h0);
      }
    }
  }
}

}  // namespace
