// String lookup in "Strings" texts by language, and the choice of the
// user-interface language from the locale settings.
#include "framework/resource_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/loader.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace {

using zv::settings::ScopedSetting;

HMODULE UiModule() {
  // Loaded on first use and shared by the tests without being freed, so tables taken from it stay
  // valid. A failed load is remembered as null, and SetUp then stops the test.
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_FW_UIRESMODULE_PATH).c_str());
  return h;
}

LPCSTR Id(int id) { return MAKEINTRESOURCEA(id); }

// The buffer starts full of '?', so an empty result means that GetString wrote a terminator even
// when it returned -1. cch must be at least 1.
std::u16string Lookup(CResourceManager& rm, UINT id, INT* pnResult = nullptr, INT cch = 512) {
  std::u16string buf(static_cast<size_t>(cch), u'?');
  INT n = rm.GetString(id, buf.data(), cch, nullptr);
  if (pnResult) *pnResult = n;
  return std::u16string(buf.c_str());
}

class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(UiModule(), nullptr); }
  ScopedSetting user_{"UserLanguage", "0x0409"};
};

TEST_F(ResourceManagerTest, NarrowTableLooksUpStringsOfTheSelectedSection) {
  CResourceManager rm;
  ASSERT_TRUE(rm.LoadStringTable(UiModule(), Id(170), "Strings"));
  ASSERT_TRUE(rm.SelectLanguage(0x0409));
  EXPECT_EQ(rm.GetCurrentLanguage(), 0x0409);

  // The text is empty both for an entry with empty quotes and for one that is missing; the result
  // separates them, with 0 for the first and -1 for the second. The text of 1003 contains two ids
  // in its quotes, 60999 and 1001, which must not be taken for keys.
  struct Case {
    UINT id;
    INT result;
    std::u16string text;
  } cases[] = {
      {1001, 5, u"Hello"},
      {1002, 8, u"WideText"},                      // leading "0", joined pieces
      {100, -1, u""},                              // a digit follows the key everywhere
      {60999, -1, u""},                            // digits inside quotes never count
      {1003, 21, u"Version 60999 of 1001"},
      {1004, 0, u""},                              // empty quoted text
      {1005, -1, u""},                             // entry without text: not the next section's
      {9999, -1, u""},
  };
  for (const auto& c : cases) {
    INT n = 0;
    EXPECT_EQ(Lookup(rm, c.id, &n), c.text) << c.id;
    EXPECT_EQ(n, c.result) << c.id;
  }

  ASSERT_TRUE(rm.SelectLanguage(0x0407));
  EXPECT_EQ(Lookup(rm, 1001), u"Hallo");
  EXPECT_EQ(Lookup(rm, 1002), u"") << "sections end at the next header";

  // Selection tries the exact id and then the bare primary language, here [0807] and [0007]. The
  // section [0407] is not a substitute, although it is German too.
  EXPECT_FALSE(rm.SelectLanguage(0x0807)) << "[0007] is missing";
  EXPECT_EQ(rm.GetCurrentLanguage(), 0x0407) << "a failed selection keeps the earlier one";
  EXPECT_EQ(Lookup(rm, 1001), u"Hallo");
}

// Lookups remembered from earlier ones answer as a first lookup does: the
// same ids again and again, more of them than are remembered, across
// language switches and a table loaded over the first. The answer to
// compare with comes from a manager that went through the same loads and
// selections and looks the id up once.
TEST_F(ResourceManagerTest, RepeatedLookupsAnswerAsTheFirst) {
  struct Step {
    WORD language, table;
  };
  // The steps return to a section already used, select the same one twice in a row, and go to
  // table 171 and back. An answer kept from an earlier section or table would then be the wrong
  // one.
  const std::vector<Step> kSteps = {{0x0409, 170}, {0x0407, 170}, {0x0409, 170}, {0x040c, 171}, {0x0409, 170},
                                    {0x0409, 170}, {0x0407, 170}, {0x040c, 171}, {0x0409, 170}};
  // Eight different ids with repeats, both found and missing ones, so that a remembered miss is
  // tested as well as a remembered text.
  const UINT kIds[] = {1001, 1002, 100, 60999, 1003, 1004, 1005, 9999, 1001, 1003, 1002, 9999, 1005, 1001};
  // Brings a fresh manager to the state after nSteps steps. Its rule for loading must match the
  // main loop below: a table is loaded when its number changes, not at every step.
  const auto replay = [&](CResourceManager& rm, size_t nSteps) {
    WORD loaded = 0;
    for (size_t i = 0; i < nSteps; ++i) {
      if (kSteps[i].table != loaded) {
        EXPECT_TRUE(rm.LoadStringTable(UiModule(), Id(kSteps[i].table), "Strings"));
        loaded = kSteps[i].table;
      }
      EXPECT_TRUE(rm.SelectLanguage(kSteps[i].language));
    }
  };
  CResourceManager rm;
  WORD loaded = 0;
  for (size_t i = 0; i < kSteps.size(); ++i) {
    if (kSteps[i].table != loaded) {
      ASSERT_TRUE(rm.LoadStringTable(UiModule(), Id(kSteps[i].table), "Strings"));
      loaded = kSteps[i].table;
    }
    ASSERT_TRUE(rm.SelectLanguage(kSteps[i].language));
    for (UINT id : kIds) {
      INT n = 0;
      const std::u16string text = Lookup(rm, id, &n);
      // A new manager for every id, so its single lookup cannot be answered from an earlier one.
      CResourceManager once;
      // i + 1 includes the current step, so both managers have the same table and section
      // selected.
      replay(once, i + 1);
      INT nOnce = 0;
      const std::u16string textOnce = Lookup(once, id, &nOnce);
      EXPECT_EQ(text, textOnce) << "id " << id << ", step " << i;
      EXPECT_EQ(n, nOnce) << "id " << id << ", step " << i;
    }
  }
}

TEST_F(ResourceManagerTest, BufferBoundsAndForm) {
  CResourceManager rm;
  ASSERT_TRUE(rm.LoadStringTable(UiModule(), Id(170), "Strings"));
  ASSERT_TRUE(rm.SelectLanguage(0x0409));
  EXPECT_EQ(rm.GetString(1002, nullptr, 0, nullptr), 8) << "a null buffer is measured";

  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  INT form = 7;
  // Four units hold "Wid" and the terminator. The result is the number of characters copied,
  // whereas the measuring call above gave the full 8. The form is written as 0 for this narrow
  // table.
  EXPECT_EQ(rm.GetString(1002, small, 4, &form), 3);
  EXPECT_EQ(std::u16string(small), u"Wid");
  EXPECT_EQ(form, 0);

  WCHAR none[1] = {u'x'};
  // One unit has room for the terminator alone, so the result is 0 as for an empty entry.
  EXPECT_EQ(rm.GetString(1001, none, 1, nullptr), 0);
  EXPECT_EQ(none[0], 0);
}

TEST_F(ResourceManagerTest, LongStringsAreCutAt400) {
  CResourceManager rm;
  ASSERT_TRUE(rm.LoadStringTable(UiModule(), Id(301), "Strings"));
  ASSERT_TRUE(rm.SelectLanguage(0x0409));
  INT n = 0;
  // The buffer of 1000 has room to spare, so the limit of 400 comes from the lookup itself.
  EXPECT_EQ(Lookup(rm, 7, &n, 1000), std::u16string(400, u'x'));
  EXPECT_EQ(n, 400);
}

TEST_F(ResourceManagerTest, RefusedTexts) {
  CResourceManager rm;
  // Selecting and looking up before a load are allowed and simply find nothing.
  EXPECT_FALSE(rm.SelectLanguage(0x0409)) << "nothing loaded";
  EXPECT_EQ(Lookup(rm, 1001), u"");
  EXPECT_FALSE(rm.LoadStringTable(UiModule(), Id(302), "Strings")) << "big-endian text";
  EXPECT_FALSE(rm.LoadStringTable(UiModule(), Id(999), "Strings"));
  // Neither of the two failed loads may leave a table behind.
  EXPECT_FALSE(rm.IsMainTableLoaded());

  ASSERT_TRUE(rm.LoadStringTable(UiModule(), Id(300), "Strings"));
  EXPECT_FALSE(rm.SelectLanguage(0x0409)) << "a header on the first line does not count";
}

TEST_F(ResourceManagerTest, WideTableWithEnglishFallback) {
  CResourceManager rm;
  ASSERT_TRUE(rm.LoadStringTable(UiModule(), Id(170), "Strings"));
  // Has to come before the second load, which replaces the current table: it keeps table 170
  // within reach for the English fall-back.
  rm.SaveTablePosition();
  ASSERT_TRUE(rm.LoadStringTable(UiModule(), Id(171), "Strings"));
  EXPECT_FALSE(rm.SelectLanguage(0x080c)) << "no [080c] and no [000c]";
  ASSERT_TRUE(rm.SelectLanguage(0x040c));
  // Table 171 holds wide text, reported as form 1; the narrow table 170 reports 0.
  EXPECT_EQ(rm.GetSelectedForm(), 1);
  INT form = 0;
  WCHAR buf[64];
  EXPECT_EQ(rm.GetString(1001, buf, 64, &form), 9);
  EXPECT_EQ(std::u16string(buf), u"Bonjour \u00e9");
  EXPECT_EQ(form, 1);
  EXPECT_EQ(Lookup(rm, 1002), u"Texte large");

  INT n = 0;
  EXPECT_EQ(Lookup(rm, 1003, &n), u"");
  EXPECT_EQ(n, -1);
  // Goes back to the saved table 170. The language is selected again afterwards, because the
  // sections belong to the table's text.
  rm.RestoreTablePosition();
  ASSERT_TRUE(rm.SelectLanguage(kLangEnglish));
  EXPECT_EQ(Lookup(rm, 1003), u"Version 60999 of 1001");
  // Leaves the saved table for the one loaded last, 171, so French can be selected again without
  // another load.
  rm.ResetTable();
  ASSERT_TRUE(rm.SelectLanguage(0x040c));
  EXPECT_EQ(Lookup(rm, 1001), u"Bonjour \u00e9");
}

TEST_F(ResourceManagerTest, CommonTextComesWithoutItsLineBreak) {
  CResourceManager rm;
  WCHAR buf[64];
  EXPECT_EQ(rm.GetCommonStrings(2050, buf, 64), -1);
  ASSERT_TRUE(rm.LoadCommonTable(UiModule(), Id(273), "Strings"));
  // No language is selected for the common table. The 11 characters are "Common text" without the
  // line break.
  EXPECT_EQ(rm.GetCommonStrings(2050, buf, 64), 11);
  EXPECT_EQ(std::u16string(buf), u"Common text");
  EXPECT_EQ(rm.GetCommonStrings(2050, buf, 4), 3);
  EXPECT_EQ(std::u16string(buf), u"Com");
}

TEST_F(ResourceManagerTest, OemTableSearchesUpToFirstHeaderUntilSelected) {
  CResourceManager rm;
  WCHAR buf[64];
  EXPECT_EQ(rm.GetString2(1001, buf, 64, nullptr), -1);
  ASSERT_TRUE(rm.LoadStringTable2(UiModule(), Id(170), "Strings"));
  // The second table has its own load, selection and lookup. Before a selection the search ends at
  // the first section header, so 1001 is not reached although the sections contain it.
  EXPECT_EQ(rm.GetString2(1001, buf, 64, nullptr), -1) << "first section not selected yet";
  ASSERT_TRUE(rm.SelectLanguage2(0x0407));
  EXPECT_EQ(rm.GetString2(1001, buf, 64, nullptr), 5);
  EXPECT_EQ(std::u16string(buf), u"Hallo");
}

struct LanguageCase {
  const char* user;
  const char* fonts;  // installed character sets, or null for all
  // Expected after Chinese variants are folded and the fonts are probed.
  WORD language;
  // Follows the user's language even when missing fonts turn the language itself into English.
  INT codePage;
};

TEST(ResourceManagerLanguageTest, UserLanguageIsFoldedAndProbed) {
  // Singapore's 0x1004 joins Simplified Chinese; Hong Kong's 0x0c04 and Macau's 0x1404 join
  // Traditional. The list "128,134" has the Japanese and the Simplified Chinese character set but
  // not 136 for Big5, so 0x0404 becomes English while its code page stays 950.
  const LanguageCase cases[] = {
      {"0x0409", nullptr, 0x0409, 1250},
      {"0x040c", nullptr, 0x040c, 1250},
      {"0x0804", nullptr, kLangSimplifiedChinese, 936},
      {"0x1004", nullptr, kLangSimplifiedChinese, 936},
      {"0x0404", nullptr, kLangTraditionalChinese, 950},
      {"0x0c04", nullptr, kLangTraditionalChinese, 950},
      {"0x1404", nullptr, kLangTraditionalChinese, 950},
      {"0x0404", "128,134", kLangEnglish, 950},  // no Big5 font
      {"0x0411", "128", 0x0411, 932},
      {"0x0412", "", kLangEnglish, 949},
      {"0x0403", nullptr, 0x0403, 1250},
  };
  for (const auto& c : cases) {
    ScopedSetting user("UserLanguage", c.user);
    ScopedSetting fonts("FontCharsets", c.fonts ? c.fonts : "");
    // For null the setting is removed altogether, which stands for every character set being
    // installed.
    if (!c.fonts) zv::settings::Clear("FontCharsets");
    CResourceManager rm;
    EXPECT_EQ(rm.GetUserLanguage(), c.language) << c.user;
    // GetUserLanguage also makes its answer the manager's current language.
    EXPECT_EQ(rm.GetCurrentLanguage(), c.language) << c.user;
    EXPECT_EQ(rm.GetCodePage(), c.codePage) << c.user;
  }
}

TEST(ResourceManagerLanguageTest, DefaultLanguageAndFolding) {
  {
    ScopedSetting system("SystemLanguage", "0x0c04");
    // Reads the system language, not the user's, and folds Chinese variants in the same way.
    EXPECT_EQ(GetDefaultLangId(), kLangTraditionalChinese);
  }
  {
    ScopedSetting system("SystemLanguage", "0x0407");
    EXPECT_EQ(GetDefaultLangId(), 0x0407);
  }
  WORD w = 0x0804;
  // Changes the id in place; Japanese further down shows that other languages pass through
  // unchanged.
  MapChineseLangId(&w);
  EXPECT_EQ(w, kLangSimplifiedChinese);
  w = 0x0411;
  MapChineseLangId(&w);
  EXPECT_EQ(w, 0x0411);
  ScopedSetting user("UserLanguage", "0x0403");
  // The argument is English, but the user's language is Catalan, and that decides the answer.
  EXPECT_EQ(MapCatalanLangId(0x0409), 0x0403);
}

TEST(LocaleTest, LocaleInfoAndBuffers) {
  ScopedSetting user("UserLanguage", "0x0c04");
  char text[8];
  // The result counts the terminator: four digits and the zero make 5. The null buffer below
  // measures the same 5.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text, 8), 5);
  EXPECT_STREQ(text, "0c04");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, nullptr, 0), 5);
  // Four characters cannot take the terminator, so the call fails with 0. The error code has to be
  // read before another call can replace it.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, text, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // An explicit locale id is answered from the id itself, whatever the user language is set to.
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_ILANGUAGE, text, 8), 5);
  EXPECT_STREQ(text, "0407");
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0c04);
  ScopedSetting bad("UserLanguage", "garbage");
  // A setting that is not a number counts as US English.
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409);
}

}  // namespace
