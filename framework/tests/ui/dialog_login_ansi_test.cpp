// The print-option dialogs' login-text rule with its two flags, the memory
// test before a new management-code entry, the settings object's ANSI copy
// and the UI string loaded as 8-bit text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/ui/dialog_helpers.h"
#include "platform/settings.h"
#include "platform/wingdi.h"
#include "ui_test_support.h"

namespace {

using namespace zv::ui;

TEST(DialogLoginText, RuleAndFlagsByLoginKind) {
  struct Case {
    WORD kind;       // the model's login kind (header word 258)
    WORD script;     // the model's script-login word (header word 312)
    const char* text;
    bool allowed;
    BYTE ext, multi;  // the flags afterwards
  };
  const Case cases[] = {
      {0, 1, "0123456789", true, 0, 0},
      {0, 1, "", true, 0, 0},
      {0, 1, "12a", false, 0, 0},
      {0, 1, "\xe3\x81\x9f", false, 0, 0},           // kind 0 never runs the UTF-8 tests
      {1, 0, "", true, 0, 0},
      {1, 0, "tanaka-01", true, 0, 0},
      {1, 0, "caf\xc3\xa9", true, 0, 0},             // U+00E9: two bytes
      {1, 0, "\xe3\x81\x9f", false, 0, 1},           // hiragana, the model refuses scripts
      {1, 1, "\xe3\x81\x9f" "12", true, 1, 1},       // hiragana and digits
      {1, 1, "\xe7\x94\xb0\xe4\xb8\xad", true, 1, 1},  // CJK ideographs
      {1, 1, "\xea\xb0\x80", false, 0, 1},           // Hangul is no allowed script
      {1, 1, "\xc3\xa9\xe3\x81\x9f", false, 0, 1},   // U+00E9 beside hiragana
      {2, 1, "123", false, 0, 0},
  };
  for (const Case& c : cases) {
    LoginTextFlags flags{1, 1};  // cleared by every test
    EXPECT_EQ(IsLoginTextAllowed(c.text, c.kind, c.script, 32, &flags), c.allowed) << c.kind << " " << c.text;
    EXPECT_EQ(flags.bExtScript, c.ext) << c.kind << " " << c.text;
    EXPECT_EQ(flags.bMultiByte, c.multi) << c.kind << " " << c.text;
    EXPECT_EQ(IsLoginTextAllowed(c.text, c.kind, c.script, 32, nullptr), c.allowed) << "without flags";
  }
  LoginTextFlags flags{1, 1};
  EXPECT_FALSE(IsLoginTextAllowed(nullptr, 1, 1, 32, &flags));
  EXPECT_EQ(flags.bExtScript + flags.bMultiByte, 0);
  EXPECT_FALSE(IsLoginTextAllowed("\xe3\x81\x9f\xe3\x81\x9f\xe3\x81\x9f", 1, 1, 1, nullptr))
      << "longer than the dialog's login edit";
}

TEST(DialogLoginText, OutOfMemoryWhenOneEntryCannotBeHad) {
  EXPECT_FALSE(IsOutOfMemory());
  {
    zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, std::to_string(kManageCodeEntryBytes));
    EXPECT_FALSE(IsOutOfMemory()) << "exactly one entry fits";
  }
  {
    zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, std::to_string(kManageCodeEntryBytes - 1));
    EXPECT_TRUE(IsOutOfMemory());
  }
}

TEST(DialogLoginText, AnsiCopyInto260Bytes) {
  struct Case {
    const char* codePage;  // the system ANSI code page
    std::u16string wide;
    std::string narrow;
  };
  const Case cases[] = {
      {"1252", u"Caf\u00e9", "Caf\xe9"},
      {"1251", u"\u0416", "\xc6"},
      {"1252", u"", ""},
      {"1252", std::u16string(300, u'a'), std::string(259, 'a')},
      {"932", std::u16string(200, u'\u3042'), std::string()},  // filled below: whole characters only
  };
  for (const Case& c : cases) {
    zv::settings::ScopedSetting acp("AnsiCodePage", c.codePage);
    std::vector<char> dst(kAnsiTextBytes + 1, '#');
    EXPECT_EQ(CopyString(dst.data(), c.wide.c_str()), dst.data());
    if (std::string(c.codePage) == "932") {
      std::string expect;
      for (int i = 0; i < 129; ++i) expect += "\x82\xa0";  // 129 two-byte characters fit 259 bytes
      EXPECT_EQ(std::string(dst.data()), expect);
    } else {
      EXPECT_EQ(std::string(dst.data()), c.narrow) << c.codePage;
    }
    EXPECT_EQ(dst[kAnsiTextBytes], '#') << "260 bytes only";
  }
  // The dialogs' byte-wise pair (code page 0): "\xe9" widens to U+00E9 (not
  // U+FFE9) and narrows back to the same byte.
  zv::settings::ScopedSetting acp("AnsiCodePage", "1252");
  WCHAR wide[8];
  EXPECT_EQ(std::u16string(CopyString(wide, 8, "Caf\xe9", 0, false)), u"Caf\u00e9");
  char back[8];
  EXPECT_EQ(std::string(CopyString(back, sizeof(back), wide, 0, false)), "Caf\xe9");
}

class LoadStringAnsiTest : public uitest::PrinterHostTest {};

TEST_F(LoadStringAnsiTest, LoadsWideAndAnsiAndNeedsBothBuffers) {
  CPrinterData* pd = Bind("0x0409");
  WCHAR wide[kAnsiTextBytes];
  char ansi[kAnsiTextBytes];
  EXPECT_TRUE(LoadStringAnsi(pd, 1001, wide, ansi));
  EXPECT_EQ(std::u16string(wide), u"Hello");
  EXPECT_EQ(std::string(ansi), "Hello");
  // A string the module lacks: both buffers empty, still true.
  std::memset(ansi, '#', sizeof(ansi));
  wide[0] = u'#';
  EXPECT_TRUE(LoadStringAnsi(pd, 64999, wide, ansi));
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(ansi[0], '\0');
  EXPECT_FALSE(LoadStringAnsi(pd, 1001, nullptr, ansi));
  EXPECT_FALSE(LoadStringAnsi(pd, 1001, wide, nullptr));
}

}  // namespace
