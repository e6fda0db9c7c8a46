// Texts of a named module's "Strings" tables by language: which table the
// language id loads, the fixed and the user-interface language, the English
// fall-back of the common table, and module names that do not fit.
#include "framework/resource_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace {

using zv::settings::ScopedSetting;

constexpr char16_t kModule[] = u"VQSP60_ENU.dll";

// What one GetString call left behind: its return value, the buffer up to the terminator, and the
// width flag.
struct Result {
  INT n;
  std::u16string text;
  BYTE wide;
};

Result Get(CResourceHandler& h, WORD id, BYTE force = 0) {
  // The buffer and the flag start with values that GetString would not leave by itself, so the
  // tests can tell an untouched flag (7) from a written 0 or 1, and an empty text from one never
  // written.
  WCHAR buf[kResourceHandlerBufferChars];
  std::fill(std::begin(buf), std::end(buf), u'?');
  BYTE wide = 7;
  const INT n = h.GetString(id, buf, kResourceHandlerBufferChars, &wide, force);
  return {n, std::u16string(buf), wide};
}

class ResourceHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handlers look the module up by name among those loaded, so it has to stay loaded for the
    // whole test.
    module_ = LoadLibraryW(zv::Utf8ToUtf16(ZV_FW_SECPKGMODULE_PATH).c_str());
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp has failed, and then there is no module to
    // free.
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
  // Pins the language for tests that set none themselves. A ScopedSetting inside a test replaces
  // it for its own scope.
  ScopedSetting user_{"UserLanguage", "0x0409"};
};

// 2070 is 0x0816 and 1046 is 0x0416: the low byte is the same, so Portugal has to be told apart by
// the whole id before the low byte decides. German shows the usual case, with 0x0407 and 0x0807
// sharing 10003. Ids without a table of their own, such as 0x0436, get 10000.
TEST(StringsTableIds, ByTheLowByteWithPortugalApart) {
  struct Case {
    WORD language;
    WORD table;
  } cases[] = {
      {2070, 10007},   {1046, 10005},   {0x0016, 10005}, {0x0407, 10003}, {0x0807, 10003},
      {0x0411, 10013}, {0x00c0, 10016}, {0x00c1, 10017}, {0x042a, 10033}, {0x0409, 10000},
      {0x0436, 10000}, {0x0000, 10000}, {0x0401, 10026}, {0x041f, 10018},
  };
  for (const Case& c : cases) EXPECT_EQ(GetStringsTableId(c.language), c.table) << std::hex << c.language;
}

TEST_F(ResourceHandlerTest, LanguageTablesSectionsAndFallBack) {
  struct Case {
    const char* what;
    const char* ui;  // user-interface language
    // 1 takes the language from the fixed id, 0 from the user interface.
    BYTE mode;
    WORD fixed;
    WORD id;
    // 1 asks for the English section instead of the language's own.
    BYTE force;
    // Describes the lookup in the language's own table. After a fall-back it stays -1 for a
    // missing entry or 0 for an empty one although the buffer holds the English text, so it must
    // not be used as the text's length.
    INT n;
    std::u16string text;
    // 1 for text from the Portuguese tables and 0 for the English fall-back even when the language
    // is Portuguese. It stays 7 when nothing was found.
    BYTE wide;
  } cases[] = {
      {"Portugal's own table", "0x0409", 1, 2070, 5000, 0, 12, u"Olá Portugal", 1},
      {"Brazil's table", "0x0409", 1, 1046, 5000, 0, 10, u"Olá Brasil", 1},
      {"UI language of Portugal", "0x0816", 0, 0, 5000, 0, 12, u"Olá Portugal", 1},
      {"fixed id over the UI language", "0x0816", 1, 0x0407, 5000, 0, 5, u"Hallo", 0},
      {"fixed table, English section", "0x0409", 1, 0x0407, 5000, 1, 27, u"English of the German table", 0},
      {"forced English without mode 1", "0x0407", 0, 0x0407, 5000, 1, 5, u"Hello", 0},
      {"a language without a table", "0x0409", 1, 0x0436, 5000, 0, 5, u"Hello", 0},
      {"UI language English", "0x0409", 0, 0x0407, 5000, 0, 5, u"Hello", 0},
      {"English only: the common table's text", "0x0409", 1, 0x0407, 5001, 0, -1, u"English only", 0},
      {"empty text: the English one", "0x0409", 1, 0x0407, 5002, 0, 0, u"English of an empty text", 0},
      {"Portuguese missing: narrow English", "0x0409", 1, 1046, 5001, 0, -1, u"English only", 0},
      {"missing everywhere", "0x0409", 1, 0x0407, 4711, 0, -1, u"", 7},
  };
  for (const Case& c : cases) {
    ScopedSetting ui{"UserLanguage", c.ui};
    CResourceHandler h(kModule, c.mode, c.fixed, 0);
    const Result r = Get(h, c.id, c.force);
    EXPECT_EQ(r.n, c.n) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.wide, c.wide) << c.what;
  }
}

TEST_F(ResourceHandlerTest, FallBackLeavesTheLanguageSectionSelected) {
  CResourceHandler h(kModule, 1, 0x0407, 0);
  EXPECT_EQ(Get(h, 5001).text, u"English only");
  // The lookup before this one went to the common English table. Had that selection stuck, the
  // answer here would be "Hello". The forced English lookup below must leave no trace either.
  EXPECT_EQ(Get(h, 5000).text, u"Hallo");
  EXPECT_EQ(Get(h, 5000, 1).text, u"English of the German table");
  EXPECT_EQ(Get(h, 5000).text, u"Hallo");
  EXPECT_EQ(Get(h, 5002).text, u"English of an empty text");
}

TEST_F(ResourceHandlerTest, NullBufferShortBufferAndModulesNotLoaded) {
  CResourceHandler h(kModule, 1, 0x0407, 0);
  BYTE wide = 7;
  // Without a buffer the call returns 0 and does not touch the flag, and the handler still works
  // afterwards.
  EXPECT_EQ(h.GetString(5000, nullptr, 401, &wide, 0), 0);
  EXPECT_EQ(wide, 7);
  EXPECT_EQ(Get(h, 5000).text, u"Hallo");

  // A short buffer takes what fits, terminated.
  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  // The size includes the terminator, and the result counts the three characters copied, not the
  // five of "Hallo".
  EXPECT_EQ(h.GetString(5000, small, 4, nullptr, 0), 3);
  EXPECT_EQ(std::u16string(small), u"Hal");

  // A module that is not loaded: the main module holds no tables, and the
  // next call looks again.
  CResourceHandler later(u"VQSP60_XXX.dll", 1, 0x0407, 0);
  EXPECT_EQ(Get(later, 5000).n, -1);
  EXPECT_EQ(Get(later, 5000).text, u"");
  CResourceHandler main(1, 0x0407, 0);
  EXPECT_EQ(Get(main, 5000).text, u"") << "the test program carries no tables";
}

TEST_F(ResourceHandlerTest, ModuleNamesOfTheirFieldOrLongerAreRefused) {
  // 255 characters fit (no such module is loaded: nothing found), 256 do not.
  const std::u16string fits = std::u16string(255 - 14, u'A') + kModule;
  // The module name has 14 characters, so 241 or 242 letters in front give 255 or 256. With the
  // terminator, 255 just fills a field of 256.
  const std::u16string tooLong = std::u16string(256 - 14, u'A') + kModule;
  ASSERT_EQ(fits.size(), 255u);
  CResourceHandler a(fits.c_str(), 1, 0x0407, 0);
  EXPECT_FALSE(a.IsNameRefused());
  CResourceHandler b(tooLong.c_str(), 1, 0x0407, 0);
  EXPECT_TRUE(b.IsNameRefused());
  const Result r = Get(b, 5000);
  EXPECT_EQ(r.n, -1);
  EXPECT_EQ(r.text, u"");

  // A refused name never falls on another module: a long path whose last
  // part names the loaded module finds nothing either.
  const std::u16string longPath = u"C:\\" + std::u16string(300, u'd') + u"\\" + kModule;
  CResourceHandler c(longPath.c_str(), 1, 0x0407, 0);
  EXPECT_EQ(Get(c, 5000).text, u"");
}

TEST(ResourceHandlerConversions, AnsiRoundTripAlwaysTerminated) {
  // ToWide and ToMultiByte are not told the size of the destination, so it must have room for
  // kResourceHandlerConvertChars characters.
  std::u16string wide(kResourceHandlerConvertChars, u'?');
  CResourceHandler::ToWide(wide.data(), "Watermark 1");
  EXPECT_EQ(std::u16string(wide.c_str()), u"Watermark 1");
  std::string narrow(kResourceHandlerConvertChars, '?');
  CResourceHandler::ToMultiByte(narrow.data(), u"Watermark 2");
  EXPECT_EQ(std::string(narrow.c_str()), "Watermark 2");

  const std::string tooLong(20000, 'a');
  CResourceHandler::ToWide(wide.data(), tooLong.c_str());
  // The 20000 characters do not fit; the text is cut so that the last place is left for the
  // terminator.
  EXPECT_EQ(zv::StrLenN(wide.data(), wide.size()), size_t{kResourceHandlerConvertChars - 1});
}

}  // namespace
