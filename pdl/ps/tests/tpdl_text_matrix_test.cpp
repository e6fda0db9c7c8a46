// Font matrices of text runs: the matrix the text drawing builds for each
// kind of font, and the vertical Shift-JIS device faces, which turn or move
// the matrix by the run's first character.
#include <gtest/gtest.h>

#include <string>

#include "framework/print_job_api.h"
#include "ps_test_support.h"

namespace {

using pstesting::CTestFont;
using pstesting::Emitter;

// The matrix of the first font selection ("[...]/name SF3") in the output.
std::string SelectedMatrix(const std::string& out) {
  // Takes the last '[' before the first SF3, so arrays written earlier are passed over. Without a
  // selection the result is empty and matches no expected matrix.
  const size_t end = out.find("SF3");
  if (end == std::string::npos) return "";
  const size_t open = out.rfind('[', end), close = out.find(']', open);
  return open == std::string::npos ? "" : out.substr(open, close - open + 1);
}

// The '@' faces take their scale from the font's em height, 48, and not from the 40 in the run's
// matrix. Turned text moves across by 50 / 2 = 25; upright text moves by the full cell height, 50,
// and down by 24 / 2 = 12, or by 24 when slanted. Bit 0x400 in the flags is what sets the slanted
// cases apart.
TEST(TextMatrices, VerticalShiftJisDeviceFaces) {
  struct Case {
    const char* name;
    std::u16string face;
    BYTE charset;
    DWORD flags;
    std::u16string text;
    const char* matrix;
  } cases[] = {
      {"full-width first: turned, half a cell across", u"@Mincho", 128, 0x1, u"\u3042\u3044", "[0 48 -48 0 25 0]"},
      {"ASCII first: upright, moved into the cell", u"@Mincho", 128, 0x1, u"AB", "[48 0 0 -48 50 12]"},
      {"half-width katakana first", u"@Mincho", 128, 0x1, u"\uFF71\u3042", "[48 0 0 -48 50 12]"},
      {"slanted full-width: sheared and lowered", u"@Mincho", 128, 0x401, u"\u3042", "[0 48 -48 14 25 8]"},
      {"slanted ASCII: a whole width down", u"@Mincho", 128, 0x401, u"A", "[48 0 14 -48 50 24]"},
      {"slanted katakana: two half widths down", u"@Mincho", 128, 0x401, u"\uFF71", "[48 0 14 -48 50 24]"},
      {"a face without '@' keeps the run's matrix", u"Mincho", 128, 0x1, u"\u3042", "[40 0 0 -40 0 0]"},
      {"'@' outside Shift-JIS keeps the run's matrix", u"@Mincho", 0, 0x1, u"AB", "[40 0 0 -40 0 0]"},
  };
  const POINT pos[2] = {{100, 100}, {100, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    CTestFont font(c.face, u"");
    font.desc.dwFlags = c.flags;
    font.desc.dwDeviceFace = 1;
    font.desc.bCharSet = c.charset;
    font.desc.xform = XFORM{1, 0, 0, 1, 0, 0};
    // These three sizes differ from each other and from the run's 40, so a matrix shows which one
    // each number came from.
    font.desc.lUnitsPerEm = 48;  // em height
    font.desc.lHeight = 50;      // cell height
    font.desc.lWidth = 24;       // character width
    FLOAT m[6] = {40, 0, 0, -40, 0, 0};
    TextOutParams t;
    t.pFont = &font;
    t.dwCount = static_cast<DWORD>(c.text.size());
    t.pChars = c.text.c_str();
    t.pPositions = pos;
    e.writer().ShowText(&t, 6, m, true);
    EXPECT_EQ(SelectedMatrix(e.Take()), c.matrix);
    // The same run again selects nothing.
    FLOAT again[6] = {40, 0, 0, -40, 0, 0};
    e.writer().ShowText(&t, 6, again, true);
    EXPECT_EQ(e.Take().find("SF3"), std::string::npos);
  }
}

// The point size 12.7 counts as 12, so the plain result is 12 * 1, 12 * -1/6 = -2, then the
// negated second row -3 and -24. The page scale of 0.5 halves this for the outline font but not
// for the device font. In the vertical cases 12, -2 becomes 2, 12 and -3, -24 becomes -24, -3. The
// bitmap font ignores size and transform.
TEST(TextMatrices, ByFontKind) {
  PageTransform half{};
  half.dwFlags = kPageTransformScale;
  half.fScale = 0.5f;
  struct Case {
    const char* name;
    INT kind;
    LONG escapement;
    std::u16string face;
    DWORD flags;
    bool scaled;
    FLOAT expected[6];
  } cases[] = {
      {"bitmap font", 1, 0, u"Arial", 0, false, {1, 0, 0, -1, 0, 0}},
      {"device font, not scaled by the page", 0, 0, u"Courier", 0x4000, true, {12, -2, -3, -24, 0, 0}},
      {"outline font, scaled by the page", 2, 0, u"Arial", 0x4000, true, {6, -1, -1.5f, -12, 0, 0}},
      {"vertical outline font named with '@'", 2, 900, u"@Mincho", 0x4000, false, {2, 12, -24, -3, 0, 0}},
      {"vertical outline font without a scaled transform", 2, -900, u"Mincho", 0, false, {2, 12, -24, -3, 0, 0}},
      {"turned outline font with a scaled transform", 2, 900, u"Mincho", 0x4000, false, {12, -2, -3, -24, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    // Points at a local declared outside the loop, which outlives the Emitter.
    if (c.scaled) e.job.pPageTransform = &half;
    CTestFont font(c.face, u"");
    font.desc.xform = XFORM{1, -1.0f / 6, 0.25f, 2, 0, 0};
    font.desc.fPointSize = 12.7f;
    font.desc.lEscapement = c.escapement;
    font.desc.dwFlags = c.flags;
    FLOAT m[6];
    e.pdl.TextFontMatrix(&font.desc, c.kind, m);
    // Compares within a few rounding steps, since -1/6 has no exact float value.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(m[i], c.expected[i]) << i;
  }
}

}  // namespace
