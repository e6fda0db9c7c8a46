// Lines of right-to-left and joining text laid out for the print command:
// the glyphs left to right as they stand on paper, against the glyphs of the
// characters the Unicode bidirectional algorithm and Arabic joining give
// (presentation forms for the joined letters), looked up in the same face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "text_shaping.h"

namespace {

constexpr char16_t kTextFace[] = u"Liberation Mono";

// The face's glyphs of the characters, through the engine's character map.
std::vector<uint32_t> GlyphsOf(const std::u16string& face, const std::u16string& text) {
  HDC hdc = CreateCompatibleDC(nullptr);
  LOGFONTW lf{};
  lf.lfHeight = -64;
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(hdc, font);
  std::vector<WORD> glyphs(text.size());
  EXPECT_NE(GetGlyphIndicesW(hdc, text.data(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS),
            GDI_ERROR);
  SelectObject(hdc, old);
  DeleteObject(font);
  DeleteDC(hdc);
  for (WORD g : glyphs) EXPECT_NE(g, 0xFFFF) << "a character the face lacks";
  return std::vector<uint32_t>(glyphs.begin(), glyphs.end());
}

// The glyphs of a laid-out line left to right, with the face of each run;
// a run drawn as characters gives its characters' glyphs.
struct Seen {
  std::vector<uint32_t> glyphs;
  std::vector<std::u16string> faces;
};
Seen Lay(const std::u16string& line) {
  Seen seen;
  for (const zvgdi::LaidRun& run : zvgdi::LayOutLine(line, kTextFace)) {
    seen.faces.push_back(run.face);
    if (run.glyphs.empty()) {
      EXPECT_FALSE(run.rightToLeft) << "a right-to-left run left unshaped";
      const std::vector<uint32_t> g = GlyphsOf(run.face, line.substr(run.begin, run.end - run.begin));
      seen.glyphs.insert(seen.glyphs.end(), g.begin(), g.end());
    } else {
      EXPECT_EQ(run.glyphs.size(), run.advances.size());
      seen.glyphs.insert(seen.glyphs.end(), run.glyphs.begin(), run.glyphs.end());
    }
  }
  return seen;
}

TEST(TextShaping, LinesInTheOrderTheyAreRead) {
  struct Case {
    const char* name;
    std::u16string line;
    std::u16string visual;  // the characters left to right on paper
  };
  const Case kCases[] = {
      // A Hebrew line reads right to left: its last letter stands leftmost.
      {"hebrew", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
       u"\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9"},
      // In a left-to-right line the Hebrew word and the number after it
      // turn round as one stretch; the number's digits keep their order.
      {"mixed", u"abc \u05E9\u05DC\u05D5\u05DD 123 def", u"abc 123 \u05DD\u05D5\u05DC\u05E9 def"},
      // A Hebrew line quoting a Latin word: the word keeps its own order.
      {"hebrew with latin", u"\u05E9\u05DC\u05D5\u05DD abc", u"abc \u05DD\u05D5\u05DC\u05E9"},
      // Plain Latin text is not touched.
      {"latin", u"plain text", u"plain text"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Seen seen = Lay(c.line);
    for (const std::u16string& face : seen.faces) EXPECT_EQ(face, kTextFace);
    EXPECT_EQ(seen.glyphs, GlyphsOf(kTextFace, c.visual));
  }
  EXPECT_TRUE(zvgdi::NeedsLayout(kCases[0].line));
  EXPECT_FALSE(zvgdi::NeedsLayout(u"plain text"));
}

// Arabic letters join: "salaam" is seen initial, lam and alef as their
// final ligature, meem alone in its nominal (isolated) form, since alef
// does not join what follows, read right to left; the face is the fallback
// face that has Arabic.
TEST(TextShaping, ArabicLettersJoinInTheirPositionalForms) {
  const std::u16string line = u"\u0633\u0644\u0627\u0645";
  const std::vector<zvgdi::LaidRun> runs = zvgdi::LayOutLine(line, kTextFace);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].face, kTextFace);
  EXPECT_TRUE(runs[0].rightToLeft);
  EXPECT_EQ(Lay(line).glyphs, GlyphsOf(runs[0].face, u"\u0645\uFEFC\uFEB3"));
  // Within a left-to-right line the word is shaped the same, after the
  // Latin text before it.
  const std::vector<zvgdi::LaidRun> mixed = zvgdi::LayOutLine(u"ab " + line, kTextFace);
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].face, kTextFace);
  EXPECT_FALSE(mixed[0].rightToLeft);
  EXPECT_EQ(mixed[1].glyphs, GlyphsOf(runs[0].face, u"\u0645\uFEFC\uFEB3"));
}

}  // namespace

namespace {

// A line's direction is that of its first strong character: digits and
// punctuation before it do not decide it.
TEST(TextShaping, ALineRunsInTheDirectionOfItsFirstStrongCharacter) {
  struct Case {
    const char* name;
    std::u16string line;
    bool rightToLeft;
  };
  const Case kCases[] = {
      {"hebrew", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", true},
      {"arabic", u"\u0633\u0644\u0627\u0645", true},
      {"hebrew then latin", u"\u05E9\u05DC\u05D5\u05DD abc", true},
      {"latin then hebrew", u"abc \u05E9\u05DC\u05D5\u05DD", false},
      {"digits and brackets first", u"123 (\u05E9\u05DC\u05D5\u05DD)", true},
      {"latin", u"plain text", false},
      {"nothing strong", u"123 -- 456", false},
      {"empty", u"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(zvgdi::IsRightToLeftLine(c.line), c.rightToLeft) << c.name;
}

}  // namespace
