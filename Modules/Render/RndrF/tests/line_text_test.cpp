// Lines, path outlines and text on bands: the worked cases.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "framework/drawing/obj_pen.h"
#include "render_scene_support.h"
#include "platform/wingdi.h"
#include "rndrf/rndr.h"

namespace {

using namespace rtest;

std::vector<std::pair<LONG, LONG>> BlackPixels(CApiObjBitmap* b) {
  std::vector<std::pair<LONG, LONG>> out;
  const BITMAPINFOHEADER* h = b->GetBitmapInfo();
  for (LONG y = 0; y < AbsL(h->biHeight); ++y)
    for (LONG x = 0; x < h->biWidth; ++x)
      if (RowOf(b, y)[x * (h->biBitCount / 8)] == 0) out.emplace_back(x, y);
  return out;
}

LineToEvent Line(CApiObjBitmap* dst, CApiObjBrush* brush, POINT a, POINT b, DWORD mix) {
  LineToEvent e{};
  e.pTarget = dst;
  e.pBrush = brush;
  e.dwPointCount = 2;
  e.dwMix = mix;
  e.ptStart = a;
  e.ptEnd = b;
  e.pPoints = &e.ptStart;
  return e;
}

TEST(LineText, HorizontalVerticalAndRefusedLines) {
  auto black = SolidBrush(0);
  CRndrF r;
  for (WORD bpp : {8, 24}) {
    SCOPED_TRACE(bpp);
    auto dst = MakeBitmap(30, 10, bpp);
    LineToEvent e = Line(dst.get(), black.get(), {10, 5}, {20, 5}, 13);
    ASSERT_TRUE(r.RenderLineTo(&e));
    std::vector<std::pair<LONG, LONG>> expected;
    for (LONG y : {4, 5})
      for (LONG x = 10; x < 20; ++x) expected.emplace_back(x, y);
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(BlackPixels(dst.get()), expected);
  }
  // Vertical: columns x and x - 1, the end row left out.
  auto dst = MakeBitmap(10, 10, 8);
  LineToEvent v = Line(dst.get(), black.get(), {4, 8}, {4, 2}, 13);
  ASSERT_TRUE(r.RenderLineTo(&v));
  EXPECT_EQ(BlackPixels(dst.get()).size(), 12u);
  EXPECT_EQ(RowOf(dst.get(), 8)[3], 0);
  EXPECT_EQ(RowOf(dst.get(), 2)[4], 255);

  // Equal end points draw nothing; a no-operation mix and a 1-bit band are refused.
  auto empty = MakeBitmap(10, 10, 8);
  LineToEvent dot = Line(empty.get(), black.get(), {3, 3}, {3, 3}, 13);
  EXPECT_TRUE(r.RenderLineTo(&dot));
  LineToEvent nop = Line(empty.get(), black.get(), {0, 3}, {9, 3}, 11);
  EXPECT_FALSE(r.RenderLineTo(&nop));
  auto mono = MakeBitmap(16, 4, 1);
  LineToEvent one = Line(mono.get(), black.get(), {0, 1}, {9, 1}, 13);
  EXPECT_FALSE(r.RenderLineTo(&one));
  EXPECT_TRUE(BlackPixels(empty.get()).empty());

  // A line far outside the band is walked only where it could show.
  auto band = MakeBitmap(10, 10, 8);
  LineToEvent far = Line(band.get(), black.get(), {-2000000000, 5}, {2000000000, 5}, 13);
  ASSERT_TRUE(r.RenderLineTo(&far));
  EXPECT_EQ(BlackPixels(band.get()).size(), 20u);
}

TEST(LineText, DiagonalStepsAndMixes) {
  auto dst = MakeBitmap(20, 20, 8);
  auto brush = SolidBrush(0x404040);
  std::memset(dst->GetBits(), 0xF0, 20 * 20);
  CRndrF r;
  LineToEvent e = Line(dst.get(), brush.get(), {0, 0}, {8, 4}, 7);  // xor
  ASSERT_TRUE(r.RenderLineTo(&e));
  // x-major: eight positions, y = floor(n * 4 / 8).
  for (LONG n = 0; n < 8; ++n) {
    EXPECT_EQ(RowOf(dst.get(), n / 2)[n], 0xF0 ^ 0x40) << n;
    if (n / 2 >= 1) {
      EXPECT_EQ(RowOf(dst.get(), n / 2 - 1)[n], 0xF0 ^ 0x40) << n;
    }
  }
  EXPECT_EQ(RowOf(dst.get(), 4)[8], 0xF0);
}

TEST(LineText, DashedPathOutline) {
  auto dst = MakeBitmap(100, 4, 24);
  CObjPen pen;
  DWORD styles[] = {2, 1};
  pen.SetStylesInt(styles, 2, true);
  pen.SetColor(0, nullptr);
  CObjPath path;
  const std::vector<BYTE> data = PolygonPath({{{0, 2}, {90, 2}}}, false);
  path.SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), true);
  ASSERT_EQ(pen.GetStyleCount(), 2u);
  StrokePathEvent e{dst.get(), nullptr, &path, &pen, RECT{0, 0, 100, 4}, 1.0f, 13, 13, 0};
  CRndrF r;
  ASSERT_TRUE(r.RenderStrokePath(&e));
  std::string row;
  for (LONG x = 0; x < 90; ++x) row += RowOf(dst.get(), 2)[3 * x] == 0 ? '#' : '.';
  const std::string expected = std::string(15, '#') + std::string(8, '.') + std::string(16, '#') +
                               std::string(8, '.') + std::string(16, '#') + std::string(8, '.') +
                               std::string(16, '#') + std::string(3, '.');
  EXPECT_EQ(row, expected);

  // A no-operation background mix or a null pen draws nothing and refuses.
  auto clean = MakeBitmap(100, 4, 24);
  StrokePathEvent bg{clean.get(), nullptr, &path, &pen, RECT{0, 0, 100, 4}, 1.0f, 13, 11, 0};
  EXPECT_FALSE(r.RenderStrokePath(&bg));
  pen.SetStyle(PS_NULL, 0);
  StrokePathEvent nullPen{clean.get(), nullptr, &path, &pen, RECT{0, 0, 100, 4}, 1.0f, 13, 13, 0};
  EXPECT_FALSE(r.RenderStrokePath(&nullPen));
  StrokePathEvent noPath{clean.get(), nullptr, nullptr, &pen, RECT{0, 0, 100, 4}, 1.0f, 13, 13, 0};
  EXPECT_FALSE(r.RenderStrokePath(&noPath));
  EXPECT_TRUE(BlackPixels(clean.get()).empty());
}

constexpr DWORD kGeometricUserFlatMiter = PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER;

TEST(LineText, WideDashedPenKeepsItsWidthAndDashes) {
  // A 13-pixel geometric pen dashed 18 on, 6 off (device pixels), flat ends.
  auto dst = MakeBitmap(130, 40, 24);
  CObjPen pen;
  DWORD styles[] = {18, 6};
  pen.SetStylesInt(styles, 2, true);
  pen.SetStyle(kGeometricUserFlatMiter, 0);
  pen.SetWidth(13);
  pen.SetColor(0, nullptr);
  CObjPath path;
  std::vector<BYTE> data = PolygonPath({{{10, 20}, {110, 20}}}, false);
  path.SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), true);
  StrokePathEvent e{dst.get(), nullptr, &path, &pen, RECT{0, 0, 130, 40}, 10.0f, 13, 13, 0};
  CRndrF r;
  ASSERT_TRUE(r.RenderStrokePath(&e));
  // Along the line: dashes where the pattern says, nothing beyond the ends.
  std::string row;
  for (LONG x = 0; x < 130; ++x) row += RowOf(dst.get(), 20)[3 * x] == 0 ? '#' : '.';
  std::string expected(10, '.');
  for (int k = 0; k < 4; ++k) expected += std::string(18, '#') + std::string(6, '.');
  expected += std::string(4, '#') + std::string(20, '.');
  EXPECT_EQ(row, expected);
  // Across the line: the pen's width in a dash, nothing in a gap.
  for (auto [x, rows] : {std::pair<LONG, int>{15, 13}, {40, 13}, {30, 0}, {108, 13}, {112, 0}}) {
    int covered = 0;
    for (LONG y = 0; y < 40; ++y) covered += RowOf(dst.get(), y)[3 * x] == 0;
    EXPECT_EQ(covered, rows) << "column " << x;
  }
  EXPECT_EQ(RowOf(dst.get(), 13)[3 * 15], 0);
  EXPECT_EQ(RowOf(dst.get(), 25)[3 * 15], 0);
  EXPECT_EQ(RowOf(dst.get(), 26)[3 * 15], 255);
}

TEST(LineText, WidePenJoinsAndSinglePixelWrites) {
  // A closed square with a solid 9-pixel pen drawn with xor: every covered
  // pixel is written once, also where sides and joins overlap.
  struct Case {
    DWORD join;
    bool bOuterCorner;  // the outer corner pixel of the miter is covered
  };
  for (Case c : {Case{PS_JOIN_MITER, true}, Case{PS_JOIN_BEVEL, false}, Case{PS_JOIN_ROUND, false}}) {
    SCOPED_TRACE(c.join);
    auto dst = MakeBitmap(60, 60, 8);
    CObjPen pen;
    pen.SetStyle(PS_GEOMETRIC | PS_ENDCAP_FLAT | c.join, 0);
    pen.SetWidth(9);
    pen.SetColor(0xFFFFFF, nullptr);
    CObjPath path;
    std::vector<BYTE> data = PolygonPath({{{20, 20}, {40, 20}, {40, 40}, {20, 40}}});
    path.SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), true);
    StrokePathEvent e{dst.get(), nullptr, &path, &pen, RECT{0, 0, 60, 60}, 10.0f, 7, 13, 0};
    CRndrF r;
    ASSERT_TRUE(r.RenderStrokePath(&e));
    // Each side covers the pixels whose centres lie within 4.5 pixels of
    // it: columns or rows 15 to 23 round 20 and 35 to 43 round 40. Outside
    // the four outer corner squares that band is exact, overlaps included.
    auto inBand = [](LONG v) { return (v >= 15 && v <= 23) || (v >= 35 && v <= 43); };
    auto inSpan = [](LONG v) { return v >= 15 && v <= 43; };
    for (LONG y = 0; y < 60; ++y)
      for (LONG x = 0; x < 60; ++x) {
        const bool corner = (x < 20 || x >= 40) && (y < 20 || y >= 40);
        if (corner) continue;
        const bool covered = (inBand(x) && inSpan(y)) || (inBand(y) && inSpan(x));
        if ((RowOf(dst.get(), y)[x] == 0) != covered) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    // The miter fills the outer corner; bevel and round joins leave its tip.
    EXPECT_EQ(RowOf(dst.get(), 16)[16] == 0, c.bOuterCorner);
    EXPECT_EQ(RowOf(dst.get(), 43)[43] == 0, c.bOuterCorner);
    EXPECT_EQ(RowOf(dst.get(), 19)[19], 0);  // at the corner point itself
  }
}

// A font of the job's glyph objects, and glyphs of fixed images.
class CTestFont : public CApiObjFont {
 public:
  FontDescription info{};
  HFONT GetHandle() override { return nullptr; }
  FontDescription* GetFontInfo() override { return &info; }
  DWORD GetIndex() override { return 0; }
  void SetIndex(DWORD) override {}
  void CalculateXForm(LONG, FLOAT, bool, INT) override {}
  CApiFontManager* GetFontManager() override { return nullptr; }
  CApiObjTtf* GetTtfObject() override { return nullptr; }
};

class CTestGlyph : public CApiObjGlyph {
 public:
  GlyphHeader header{};
  std::vector<BYTE> bits;
  GlyphHeader* GetGlyphHeader(INT) override { return &header; }
  BYTE* GetGlyphBits(INT) override { return bits.data(); }
  DWORD GetBitsSize(bool) override { return static_cast<DWORD>(bits.size()); }
  BYTE* GetOutlineData() override { return nullptr; }
  DWORD GetOutlineSize() override { return 0; }
};

class CGlyphJob : public CFakePrintJob {
 public:
  std::map<std::pair<DWORD, DWORD>, CApiObjGlyph*> glyphs;
  PageTransform transform{};
  CApiObjGlyph* FindGlyphObject(DWORD dwFontId, DWORD hGlyph) override {
    auto it = glyphs.find({dwFontId, hGlyph});
    return it == glyphs.end() ? nullptr : it->second;
  }
  PageTransform* GetPageTransform() override { return &transform; }
};

TEST(LineText, GlyphTextWritesTheBrushOnGlyphBitsOnly) {
  EXPECT_EQ(GlyphRopWord(13), 0x00E20000u);
  CTestGlyph glyph;  // a 4 x 3 image: an L
  glyph.header = GlyphHeader{7, 'A', 1, -2, 4, 3, 3, 0, 0};
  glyph.bits = {0x80, 0x80, 0xF0};
  CGlyphJob job;
  job.glyphs[{7, 'A'}] = &glyph;
  CTestFont font;
  font.info.dwFontId = 7;
  auto brush = SolidBrush(0x000000);
  auto dst = MakeBitmap(20, 10, 8);
  const char16_t text[] = u"AB";
  POINT positions[] = {{5, 5}, {12, 5}};
  TextOutEvent e{};
  e.pTarget = dst.get();
  e.pFont = &font;
  e.pForeBrush = brush.get();
  e.pText = text;
  e.dwTextLength = 2;
  e.pPositions = positions;
  e.dwGlyphCount = 2;
  e.dwForeMix = 13;
  CRndrF r;
  r.SetPrintJob(&job);
  ASSERT_TRUE(r.RenderTextOut(&e));
  // The L at (5 + 1, 5 - 2); "B" has no glyph and is skipped.
  const std::vector<std::pair<LONG, LONG>> expected = {{6, 3}, {6, 4}, {6, 5}, {7, 5}, {8, 5}, {9, 5}};
  EXPECT_EQ(BlackPixels(dst.get()), expected);

  // Twice the scale: the glyph doubles.
  job.transform.dwFlags = 1;
  job.transform.fScale = 2.0f;
  auto big = MakeBitmap(20, 12, 8);
  e.pTarget = big.get();
  ASSERT_TRUE(r.RenderTextOut(&e));
  EXPECT_EQ(BlackPixels(big.get()).size(), 6u * 4u);

  // An empty text is refused.
  e.dwTextLength = 0;
  EXPECT_FALSE(r.RenderTextOut(&e));
}

TEST(LineText, GlyphBitmapAnswers) {
  BYTE bits[8] = {};
  CGlyphBitmap g(9, 2, bits);
  CApiObjBitmap* b = &g;
  EXPECT_TRUE(b->IsValid());
  EXPECT_EQ(b->GetBitmapInfo()->biHeight, -2);
  EXPECT_EQ(b->GetBitmapInfo()->biBitCount, 1);
  EXPECT_EQ(b->GetBitmapInfo()->biClrUsed, 2u);
  EXPECT_EQ(b->GetColorTable()[1].rgbGreen, 255);
  EXPECT_EQ(b->GetColorTable()[0].rgbGreen, 0);
  EXPECT_EQ(b->GetBits(), bits);
  EXPECT_EQ(b->CopyFormat(nullptr), b);
  EXPECT_FALSE(b->ResetFormat(1, 1, 1, 1));
  EXPECT_EQ(b->GetStride(), 0u);
  EXPECT_EQ(b->CreateDIB(nullptr), nullptr);
}

}  // namespace
