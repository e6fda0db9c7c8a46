// The Watermark tab's rules that need no window: typed numbers, image types,
// the page language with its template, font, code page and access letters,
// the mnemonic marks and the tool bar's tips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "watermark/watermark_page.h"

namespace {

using namespace wmpage;

// The two functions judge the same text separately: "1a" is not numeric yet leads with 1, and " 7"
// is refused by IsNumericText while LeadingNumber skips the blank. Empty text and a lone minus
// pass as numeric with the number 0; a second point, or a minus after the first character, does
// not pass.
TEST(WatermarkPageRules, NumericTextAndItsLeadingNumber) {
  const struct {
    const char16_t* text;
    bool numeric;
    INT number;
  } cases[] = {{u"", true, 0},      {u"-", true, 0},     {u"-12", true, -12}, {u"1.5", true, 1},
               {u"1a", false, 1},   {u"1.2.3", false, 1}, {u"1-2", false, 1}, {u"400", true, 400},
               {u" 7", false, 7},   {u"abc", false, 0},  {u"--1", false, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumericText(c.text), c.numeric) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(LeadingNumber(c.text), c.number);
  }
  // Null is refused, although the empty text counts as numeric.
  EXPECT_FALSE(IsNumericText(nullptr));
  // A number too large for 32 bits stops at the largest INT instead of wrapping to some unrelated
  // value.
  EXPECT_EQ(LeadingNumber(u"99999999999999"), 0x7FFFFFFF);
}

// The kind is looked for in the whole path, folders included, without regard to case. So the
// folder "Pictures.PNG" makes a BMP file type 4, and "a.gif.bmp" is 2 because GIF ranks after BMP.
// 0 means that no known kind was found.
TEST(WatermarkPageRules, ImageTypeByTheLastKindNamedAnywhere) {
  const struct {
    const char16_t* path;
    INT type;
  } cases[] = {{u"C:\\Pictures.PNG\\logo.BMP", 4},  // the later kind of the list wins
               {u"/home/u/logo.jpeg", 3},
               {u"logo.JPG", 3},
               {u"logo.jfif", 3},
               {u"logo.gif", 2},
               {u"logo.dib", 1},
               {u"logo.bmp", 1},
               {u"scan.tif", 0},
               {u"", 0},
               {u"a.gif.bmp", 2}};
  for (const auto& c : cases)
    EXPECT_EQ(GetImageType(c.path), c.type)
        << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  EXPECT_EQ(GetImageType(nullptr), 0);
}

TEST(WatermarkPageRules, PageLanguageTemplateFontAndCodePage) {
  // Major version numbers of Windows: 7 reports itself as 6.1, so the value 6 does not tell it
  // from Vista.
  constexpr DWORD kXp = 5, kSeven = 6, kTen = 10;
  const struct {
    const char* what;
    WORD language;
    BYTE overrideFlag;
    WORD overrideLanguage;
    DWORD major;
    WORD pageLanguage;
    BYTE flagAfter;
    UINT templateId;
    DWORD charset;
    WORD points;
    std::u16string face;
    UINT codePage;
  } cases[] = {
      {"Japanese over a German override", 0x0411, 1, 0x0407, kSeven, 0x0411, 0, 61356, 128, 9, u"Ms UI Gothic", 932},
      {"English on 7", 0x0409, 0, 0, kSeven, 0x0409, 0, 61355, 1, 8, u"Segoe UI", 1252},
      {"English on XP", 0x0409, 0, 0, kXp, 0x0409, 0, 61354, 1, 8, u"Microsoft Sans Serif", 1252},
      {"Korean on 10", 0x0412, 0, 0, kTen, 0x0412, 0, 61353, 129, 9, u"Gulim", 949},
      {"Korean on 7", 0x0412, 0, 0, kSeven, 0x0412, 0, 61359, 129, 9, u"Gulim", 949},
      {"French (Canada)", 0x0C0C, 0, 0, kSeven, 0x0C0C, 0, 61354, 1, 8, u"Microsoft Sans Serif", 1252},
      {"French (France)", 0x040C, 0, 0, kSeven, 0x040C, 0, 61355, 1, 8, u"Segoe UI", 1252},
      {"Slovak", 0x041B, 0, 0, kSeven, 0x041B, 0, 61354, 1, 8, u"Microsoft Sans Serif", 852},
      {"Arabic", 0x0401, 0, 0, kSeven, 0x0401, 0, 61360, 178, 8, u"Microsoft Sans Serif", 1256},
      {"Persian", 0x0429, 0, 0, kSeven, 0x0429, 0, 61360, 178, 8, u"Microsoft Sans Serif", 1256},
      {"Traditional Chinese on 10", 0x00C1, 0, 0, kTen, 0x00C1, 0, 61353, 136, 9, u"PMingliu", 950},
      {"Simplified Chinese", 0x00C0, 0, 0, kTen, 0x00C0, 0, 61357, 134, 9, u"Simsun", 936},
      {"German user, Czech override", 0x0407, 1, 0x0405, kSeven, 0x0405, 1, 61355, 1, 8, u"Segoe UI", 1250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, because PageLanguage may clear the flag through the pointer and the table is const.
    // Japanese drops the German override and leaves 0; the German user's Czech override is taken
    // and the flag stays 1.
    BYTE flag = c.overrideFlag;
    const WORD page = PageLanguage(c.language, &flag, c.overrideLanguage);
    EXPECT_EQ(page, c.pageLanguage);
    EXPECT_EQ(flag, c.flagAfter);
    // The template and font's Segoe test look at the printer data's own
    // language, the code page at the page language.
    EXPECT_EQ(TemplateIdFor(page, c.language, c.major), c.templateId);
    // The third argument is true above major version 5. It moves English from Microsoft Sans Serif
    // on XP to Segoe UI on 7, while Slovak keeps Microsoft Sans Serif even on 7.
    const PageFont font = DialogFontFor(page, c.language, c.major > 5);
    EXPECT_EQ(font.dwCharset, c.charset);
    EXPECT_EQ(font.wPoints, c.points);
    EXPECT_EQ(std::u16string(font.pszFace), c.face);
    // The second argument is the system's code page, used when the language has no entry. The last
    // check after the loop passes 1234, which matches no code page in the table and so can be told
    // from a real entry.
    EXPECT_EQ(CodePageFor(page, 1252), c.codePage);
  }
  EXPECT_EQ(CodePageFor(0x0436, 1234), 1234u);  // no table entry: the system's
}

// A letter of 0 means the language has none for that command. The full language id decides, not
// just its primary part: 0x0416 and 0x0816 are both Portuguese, yet delete is X in one and L in
// the other.
TEST(WatermarkPageRules, AccessLettersByLanguage) {
  const struct {
    WORD language;
    KeyLetters keys;
  } cases[] = {{0x0407, {'H', 'L', 'B', 'N'}}, {0x040A, {'G', 'L', 'E', 0}},   {0x0416, {'A', 'X', 'E', 0}},
               {0x0816, {'A', 'L', 'E', 0}},   {0x0411, {'A', 'D', 'E', 0}},   {0x0409, {'A', 'D', 'E', 'N'}},
               {0x041F, {'E', 'S', 'D', 0}},   {0x0402, {'K', 'R', 'U', 0}}};
  for (const auto& c : cases) {
    const KeyLetters k = KeyLettersFor(c.language);
    EXPECT_EQ(k.cNew, c.keys.cNew) << std::hex << c.language;
    EXPECT_EQ(k.cDelete, c.keys.cDelete) << std::hex << c.language;
    EXPECT_EQ(k.cPageMode, c.keys.cPageMode) << std::hex << c.language;
    EXPECT_EQ(k.cHelp, c.keys.cHelp) << std::hex << c.language;
  }
}

// RemoveMnemonic handles the first mark and then stops: "R&&D &x" becomes "R&D &x" with the later
// mark kept. A mark before a blank is plain text. Japanese loses the whole bracketed "(&N)" but
// keeps the mark of "&Save". For tips, English cuts the text from the ellipsis on, Arabic takes
// out just the three dots, and Persian keeps the one-character ellipsis.
TEST(WatermarkPageRules, MnemonicMarksAndTipTexts) {
  const struct {
    WORD language;
    std::u16string in;
    std::u16string mnemonicOut;
    std::u16string tipOut;
  } cases[] = {
      {0x040C, u"&Nouveau", u"Nouveau", u"Nouveau"},
      {0x040C, u"A & B", u"A & B", u"A & B"},
      {0x040C, u"R&&D &x", u"R&D &x", u"R&D &x"},
      {0x0411, u"新規(&N)", u"新規", u"新規"},
      {0x0411, u"&Save", u"&Save", u"&Save"},
      {0x0409, u"Unlock...", u"Unlock...", u"Unlock"},
      {0x0409, u"Unlock\u2026 now", u"Unlock\u2026 now", u"Unlock"},
      {0x0401, u"Unlock... now", u"Unlock... now", u"Unlock now"},
      {0x0429, u"Unlock\u2026", u"Unlock\u2026", u"Unlock\u2026"},
  };
  for (const auto& c : cases) {
    // Both functions edit the buffer in place and may shorten it. The string object keeps its old
    // size, so the result is read through c_str() up to the new terminator.
    std::u16string text = c.in + u'\0';
    RemoveMnemonic(c.language, text.data());
    EXPECT_EQ(std::u16string(text.c_str()), c.mnemonicOut);
    std::u16string tip = c.in + u'\0';
    // The tip is shaped first and loses its mark second. The result is copied between the two
    // steps, so the second one starts from a string of the right length.
    ShapeTipText(c.language, tip.data());
    std::u16string shaped(tip.c_str());
    RemoveMnemonic(c.language, shaped.data());
    EXPECT_EQ(std::u16string(shaped.c_str()), c.tipOut);
  }
}

TEST(WatermarkPageRules, TheToolBarTipSwitchesAtTwentyThree) {
  EXPECT_EQ(TipButtonAt(40, 0), kItalic);
  INT button = 0;
  EXPECT_EQ(TipButtonAt(60, button), 0);  // nothing chosen yet: no tip
  // The button found at one position is handed to the next, as when the mouse moves along the bar.
  // From 46 to 80 the expected italic is therefore the choice carried over from 45, not one made
  // afresh.
  for (INT x = 0; x <= 80; ++x) {
    button = TipButtonAt(x, button);
    EXPECT_EQ(button, x <= 22 ? kBold : kItalic) << x;
  }
  EXPECT_EQ(TipButtonAt(70, kBold), kBold);  // beyond 45 the last one stays
}

TEST(WatermarkPageRules, DragAnglesAboutTheAnchorAndTheirWrap) {
  // Whole degrees by truncation: 45 degrees comes out as 44 (asin of
  // -0.7071... lies just above -45).
  const POINT anchor{100, 100};
  // Screen y grows downwards, so a point above the anchor gives -90 and one below gives 90. Left
  // of the anchor the angle counts from 180: up and left is 180 + 44 = 224. On the anchor itself
  // there is no direction, and the third argument, here 33, comes back.
  const struct {
    POINT pt;
    INT angle;
  } cases[] = {{{150, 100}, 0},  {{100, 50}, -90}, {{50, 100}, 180}, {{100, 150}, 90},
               {{150, 50}, -44}, {{50, 50}, 224},  {{100, 100}, 33}};
  for (const auto& c : cases) EXPECT_EQ(DragAngleOf(c.pt, anchor, 33), c.angle) << c.pt.x << "," << c.pt.y;
  // A quarter turn counter-clockwise on the screen from 0 gives 90.
  EXPECT_EQ(WrapAngle(0 - (DragAngleOf({100, 50}, anchor, 0) - DragAngleOf({150, 100}, anchor, 0))), 90);
  // Results lie from 0 to 360 with both ends possible: 720 gives 360, while -360 gives 0. The two
  // extreme rows show that large values are reduced without overflow: 2147483647 leaves 127 over
  // whole turns, and its negative gives 360 - 127 = 233.
  const struct {
    INT in, out;
  } wraps[] = {{0, 0}, {360, 360}, {361, 1}, {720, 360}, {359, 359}, {-1, 359}, {-360, 0}, {725, 5},
                {-2147483647, 233}, {2147483647, 127}};
  for (const auto& w : wraps) EXPECT_EQ(WrapAngle(w.in), w.out) << w.in;
}

TEST(WatermarkPageRules, UppercasePathAndWholePowers) {
  WCHAR path[300] = {};
  const std::u16string in = u"c:\\bilder\\logo.png";
  std::copy(in.begin(), in.end(), path);
  UppercasePath(path);
  EXPECT_EQ(std::u16string(path), u"C:\\BILDER\\LOGO.PNG");
  // At most 260 characters are turned; the rest stays.
  std::fill(path, path + 299, u'a');
  // 299 letters and a terminator, longer than the limit, so that indexes 259 and 260 lie on either
  // side of it.
  path[299] = 0;
  UppercasePath(path);
  EXPECT_EQ(path[259], u'A');
  EXPECT_EQ(path[260], u'a');
  // Null must be accepted; the check is simply that the call returns.
  UppercasePath(nullptr);
  // A negative exponent gives the reciprocal, 2 to the -2 being 1/4, and an exponent of 0 gives 1.
  // The exponent is whole, so a negative base works: -2 to the 3 is -8.
  const struct {
    double x;
    INT n;
    double r;
  } cases[] = {{3, 2, 9}, {-2, 3, -8}, {5, 0, 1}, {2, -2, 0.25}, {1.5, 1, 1.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RaiseToPower(c.x, c.n), c.r) << c.x << "^" << c.n;
}

}  // namespace
