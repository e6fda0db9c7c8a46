// DrawText's word breaks (drawn and measured), ellipses and mnemonic prefixes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "gdi_canvas.h"

namespace {

// A white 24-bit canvas with an Arial font of the given height.
class TextCanvas : public gditest::Canvas {
 public:
  TextCanvas(int w, int h, int height) : Canvas(w, h) {
    font_ = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    oldFont_ = SelectObject(dc(), font_);
    SetBkMode(dc(), TRANSPARENT);
  }
  ~TextCanvas() {
    SelectObject(dc(), oldFont_);
    DeleteObject(font_);
  }
  bool Inked(int x, int y) const { return At(x, y) != kWhite; }
  LONG Width(const char16_t* s) const {
    SIZE size{};
    GetTextExtentPoint32W(dc(), s, static_cast<int>(std::char_traits<char16_t>::length(s)), &size);
    return size.cx;
  }
  LONG LineHeight() const {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc(), &tm);
    return tm.tmHeight;
  }
  LONG Ascent() const {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc(), &tm);
    return tm.tmAscent;
  }
  // The inked pixels, row by row.
  std::vector<std::vector<bool>> Ink() const {
    std::vector<std::vector<bool>> out(h(), std::vector<bool>(w()));
    for (int y = 0; y < h(); ++y)
      for (int x = 0; x < w(); ++x) out[y][x] = Inked(x, y);
    return out;
  }
  int w() const { return width(); }
  int h() const { return height(); }

 private:
  HFONT font_;
  HGDIOBJ oldFont_;
};

// DT_CALCRECT with DT_WORDBREAK: words move to the next line when they would
// pass the right side; the rectangle gets the widest line and the lines'
// height. The expected widths are those of the words as the DC measures them.
TEST(GdiDrawTextTest, WordBreakMeasuresTheBrokenLines) {
  TextCanvas c(400, 200, 20);
  const LONG full = c.Width(u"alpha beta");
  struct Case {
    LONG width;
    std::vector<const char16_t*> lines;
  };
  const Case cases[] = {
      {c.Width(u"alpha beta gamma") + 5, {u"alpha beta gamma"}},
      {full, {u"alpha beta", u"gamma"}},
      {full - 1, {u"alpha", u"beta", u"gamma"}},
      {c.Width(u"al"), {u"alpha", u"beta", u"gamma"}},  // words wider than the line stand alone
  };
  for (const Case& k : cases) {
    RECT r{10, 20, 10 + k.width, 20};
    const int height = DrawTextW(c.dc(), u"alpha beta gamma", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    LONG widest = 0;
    for (const char16_t* line : k.lines) widest = std::max(widest, c.Width(line));
    EXPECT_EQ(height, c.LineHeight() * static_cast<int>(k.lines.size())) << k.width;
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 10 + widest) << k.width;
    EXPECT_EQ(r.bottom, 20 + height);
  }
  // Line breaks in the text still break; without DT_WORDBREAK nothing wraps.
  RECT r{0, 0, full - 1, 0};
  EXPECT_EQ(DrawTextW(c.dc(), u"alpha beta\nx", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * c.LineHeight());
  RECT plain{0, 0, 1, 0};
  EXPECT_EQ(DrawTextW(c.dc(), u"alpha beta gamma", -1, &plain, DT_CALCRECT), c.LineHeight());
  EXPECT_EQ(plain.right, c.Width(u"alpha beta gamma"));
  RECT single{0, 0, 1, 0};
  EXPECT_EQ(DrawTextW(c.dc(), u"alpha beta", -1, &single, DT_CALCRECT | DT_WORDBREAK | DT_SINGLELINE),
            c.LineHeight());
}

// Drawn word-broken text puts each line where DrawText of that line alone
// would put it.
TEST(GdiDrawTextTest, WordBreakDrawsEachLineBelowTheLast) {
  TextCanvas broken(200, 100, 20), separate(200, 100, 20);
  const LONG width = broken.Width(u"alpha beta");
  RECT r{5, 5, 5 + width, 95};
  ASSERT_NE(DrawTextW(broken.dc(), u"alpha beta gamma", -1, &r, DT_WORDBREAK | DT_CENTER), 0);
  RECT first{5, 5, 5 + width, 95};
  DrawTextW(separate.dc(), u"alpha beta", -1, &first, DT_CENTER);
  RECT second{5, 5 + separate.LineHeight(), 5 + width, 95};
  DrawTextW(separate.dc(), u"gamma", -1, &second, DT_CENTER);
  EXPECT_EQ(broken.Ink(), separate.Ink());
}

TEST(GdiDrawTextTest, PrefixesUnderlineHideOrStandAlone) {
  // The marked character is underlined one pixel below the baseline: the
  // only difference from the text with the underline hidden.
  TextCanvas shown(120, 40, 20), hidden(120, 40, 20), only(120, 40, 20), literal(120, 40, 20);
  RECT r{2, 2, 118, 38};
  RECT r2 = r, r3 = r, r4 = r;
  DrawTextW(shown.dc(), u"O&pen", -1, &r, 0);
  DrawTextW(hidden.dc(), u"O&pen", -1, &r2, DT_HIDEPREFIX);
  DrawTextW(only.dc(), u"O&pen", -1, &r3, DT_PREFIXONLY);
  const int barY = 2 + shown.Ascent() + 1;
  const LONG from = 2 + shown.Width(u"O"), to = 2 + shown.Width(u"Op");
  for (int y = 0; y < shown.h(); ++y)
    for (int x = 0; x < shown.w(); ++x) {
      const bool onBar = y == barY && x >= from && x < to;
      EXPECT_EQ(only.Inked(x, y), onBar) << x << "," << y;
      EXPECT_EQ(shown.Inked(x, y), onBar || hidden.Inked(x, y)) << x << "," << y;
    }
  // Without prefixes the "&" is a character: measured and drawn.
  RECT m1{0, 0, 0, 0}, m2{0, 0, 0, 0}, m3{0, 0, 0, 0};
  DrawTextW(literal.dc(), u"O&pen", -1, &m1, DT_CALCRECT | DT_NOPREFIX);
  DrawTextW(literal.dc(), u"O&pen", -1, &m2, DT_CALCRECT);
  DrawTextW(literal.dc(), u"O&&pen", -1, &m3, DT_CALCRECT);
  EXPECT_EQ(m1.right, literal.Width(u"O&pen"));
  EXPECT_EQ(m2.right, literal.Width(u"Open"));
  EXPECT_EQ(m3.right, literal.Width(u"O&pen"));
  DrawTextW(literal.dc(), u"O&pen", -1, &r4, DT_NOPREFIX);
  EXPECT_NE(literal.Ink(), shown.Ink());
}

// On a right-to-left DC the text reads left to right as the device shows
// it, and its mnemonic is underlined under the marked character there: the
// picture is the one a left-to-right DC draws with the text's box mirrored.
TEST(GdiDrawTextTest, ARightToLeftDcUnderlinesTheMarkedCharacter) {
  constexpr int kW = 160;
  TextCanvas rtl(kW, 40, 20), ltr(kW, 40, 20), plain(kW, 40, 20);
  ASSERT_NE(SetLayout(rtl.dc(), LAYOUT_RTL), GDI_ERROR);
  const LONG w = ltr.Width(u"Save As");
  RECT r{10, 2, 10 + w, 38};
  DrawTextW(rtl.dc(), u"Save &As", -1, &r, DT_NOCLIP);
  RECT mirrored{kW - 10 - w, 2, kW - 10, 38};
  DrawTextW(ltr.dc(), u"Save &As", -1, &mirrored, DT_NOCLIP);
  RECT hidden = mirrored;
  DrawTextW(plain.dc(), u"Save &As", -1, &hidden, DT_NOCLIP | DT_HIDEPREFIX);
  EXPECT_NE(ltr.Ink(), plain.Ink()) << "no underline drawn";
  EXPECT_EQ(rtl.Ink(), ltr.Ink());
}

}  // namespace
