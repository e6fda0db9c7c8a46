/*
 * Checks the helpers that sort Windows versions and language ids for the dialogs and cut the
 * ellipsis from texts. The version comes from a setting that each case replaces, so the results do
 * not depend on the machine. Two of the language tests run through the ids 0 to 255, each bare and
 * with a sublanguage; the others use tables. No test leaves state for the next.
 */
#include "framework/ui/ui_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/settings.h"

namespace {

using zv::settings::ScopedSetting;

TEST(UiLanguageTest, VersionTestsFollowTheMajorVersion) {
  struct Case {
    const char* version;
    bool win2000, vista, win10;
  };
  const Case cases[] = {
      {"4.0.1381", false, false, false}, {"5.0.2195", true, false, false}, {"5.1.2600", true, false, false},
      {"6.0.6000", true, true, false},   {"6.3.9600", true, true, false},  {"10.0.19045", true, true, true},
  };
  for (const Case& c : cases) {
    // The setting lasts for one pass of the loop, so a helper that remembered its first answer
    // would fail from the second version on.
    ScopedSetting version("OsVersion", c.version);
    SCOPED_TRACE(c.version);
    EXPECT_EQ(zv::ui::IsWin2000OrLater(), c.win2000);
    EXPECT_EQ(zv::ui::IsWinVistaOrLater(), c.vista);
    EXPECT_EQ(zv::ui::IsWin10OrLater(), c.win10);
  }
}

TEST(UiLanguageTest, VistaLayoutLanguages) {
  struct Case {
    WORD id;
    bool vista;
  };
  // The whole id counts here, not just the language: 0x040C and 0x080C are in, but 0x0C0C is out,
  // though all three share the primary language 0x0C.
  const Case cases[] = {
      {0x0407, true},  {0x0409, true},  {0x0809, true},  {0x040A, true},  {0x0410, true},  {0x0413, true},
      {0x040C, true},  {0x080C, true},  {0x0C0C, false}, {0x0416, true},  {0x0816, false}, {0x0401, false},
      {0x040D, false}, {0x0411, false}, {0x0412, false}, {0x0419, false}, {0x00C0, false}, {0x00C1, false},
      {0x0000, false}, {0x0405, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zv::ui::IsVistaLayoutLanguage(c.id), c.vista) << std::hex << c.id;
  }
}

TEST(UiLanguageTest, RightToLeftLanguages) {
  for (WORD id = 0; id < 0x100; ++id) {
    const bool expected = id == 1 || id == 13 || id == 41;
    EXPECT_EQ(zv::ui::IsRTLLanguage(id), expected) << id;
    // The sublanguage sits above the low ten bits and must not change the answer: 0x0401 counts
    // like 1.
    EXPECT_EQ(zv::ui::IsRTLLanguage(static_cast<WORD>(0x0400 | id)), expected) << id;
  }
}

TEST(UiLanguageTest, LanguagesWhoseNarrowTextsKeepTheTemplateFont) {
  const WORD keep[] = {6, 7, 9, 10, 11, 12, 16, 19, 20, 22, 29};
  for (WORD id = 0; id < 0x100; ++id) {
    const bool expected = std::find(std::begin(keep), std::end(keep), id) != std::end(keep);
    EXPECT_EQ(zv::ui::KeepsTemplateFontForNarrowText(id), expected) << id;
    EXPECT_EQ(zv::ui::KeepsTemplateFontForNarrowText(static_cast<WORD>(0x0800 | id)), expected) << id;
  }
}

TEST(UiLanguageTest, TrimEllipsis) {
  struct Case {
    std::u16string text;
    WORD language;
    std::u16string expected;
  };
  // For a left-to-right language the text ends at the first three dots, so \"More... and...\"
  // becomes \"More\", and a closing question mark goes too. For a right-to-left one the first
  // three dots are taken out, what follows moves up, and a question mark stays.
  const Case cases[] = {
      {u"Settings...", 0x0409, u"Settings"},
      {u"More... and...", 0x0409, u"More"},
      {u"Why?", 0x0409, u"Why"},
      {u"Ask? Then...", 0x0409, u"Ask? Then"},
      {u"Plain", 0x0409, u"Plain"},
      {u"", 0x0409, u""},
      {u"..", 0x0409, u".."},
      {u"A.", 0x0409, u"A."},
      {u"...", 0x0409, u""},
      {u"\u0627...\u0628...", 0x0401, u"\u0627\u0628..."},
      {u"\u05D0...", 0x040D, u"\u05D0"},
      {u"...\u0641", 0x0429, u"\u0641"},
      {u"Why?", 0x0401, u"Why?"},
      {u"..", 0x0401, u".."},
  };
  for (const Case& c : cases) {
    std::u16string buffer = c.text;
    zv::ui::TrimEllipsis(buffer.data(), c.language);
    // The text is shortened in place by its terminator while the string object keeps its old size,
    // so the comparison reads up to the terminator.
    EXPECT_EQ(std::u16string(buffer.c_str()), c.expected);
  }
  zv::ui::TrimEllipsis(nullptr, 0x0409);
}

}  // namespace
