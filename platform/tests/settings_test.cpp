/*
 * Checks how named settings are resolved: a value set in the process hides the ZV_ environment
 * variable of the same name, and clearing it uncovers the variable again. Settings are shared by
 * the whole process, so each test uses its own names and clears what it sets.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Settings, InProcessValueShadowsTheEnvironment) {
  EXPECT_EQ(zv::settings::EnvName("AnsiCodePage"), "ZV_ANSICODEPAGE");
  EXPECT_FALSE(zv::settings::Get("TestColour").has_value());

  setenv("ZV_TESTCOLOUR", "blue", 1);
  EXPECT_EQ(zv::settings::Get("TestColour"), "blue");
  zv::settings::Set("testcolour", "red");  // names ignore case
  EXPECT_EQ(zv::settings::Get("TestColour"), "red");
  zv::settings::Clear("TESTCOLOUR");
  EXPECT_EQ(zv::settings::Get("TestColour"), "blue");
  unsetenv("ZV_TESTCOLOUR");
  EXPECT_FALSE(zv::settings::Get("TestColour").has_value());
}

TEST(Settings, ScopedSettingRestoresThePreviousValue) {
  zv::settings::Set("TestLevel", "1");
  {
    zv::settings::ScopedSetting s("TestLevel", "2");
    EXPECT_EQ(zv::settings::Get("TestLevel"), "2");
  }
  EXPECT_EQ(zv::settings::Get("TestLevel"), "1");
  zv::settings::Clear("TestLevel");
  {
    zv::settings::ScopedSetting s("TestLevel", "3");
  }
  // There was no value before the scope, so restoring means removing the setting, not leaving an
  // empty one.
  EXPECT_FALSE(zv::settings::Get("TestLevel").has_value());
}

// Values cached by their readers are read again after any in-process change,
// the scoped setting's restore included.
TEST(Settings, GenerationMovesOnEveryChange) {
  const uint64_t g0 = zv::settings::Generation();
  zv::settings::Set("TestGeneration", "1");
  const uint64_t g1 = zv::settings::Generation();
  EXPECT_NE(g1, g0);
  EXPECT_EQ(zv::settings::Generation(), g1) << "reading changes nothing";
  uint64_t g2;
  {
    zv::settings::ScopedSetting s("TestGeneration", "2");
    g2 = zv::settings::Generation();
    EXPECT_NE(g2, g1);
  }
  const uint64_t g3 = zv::settings::Generation();
  EXPECT_NE(g3, g2);
  zv::settings::Clear("TestGeneration");
  EXPECT_NE(zv::settings::Generation(), g3);
}

TEST(Settings, GetIntParsesOrFallsBack) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  // Blanks around the number are dropped, and 0x marks hex in either case: 0x3A8 is 3*256 + 10*16
  // + 8 = 936. The whole text must be a number, so "12ab" gives the fallback, as does a value too
  // large for 64 bits; INT64_MIN itself still parses.
  const Case cases[] = {{"1252", 1252}, {" 42 ", 42},  {"-7", -7},       {"0x3A8", 936}, {"0X10", 16},
                        {"", -1},       {"12ab", -1}, {"0x", -1},       {"abc", -1},
                        {"99999999999999999999", -1}, {"-9223372036854775808", INT64_MIN}};
  for (const Case& c : cases) {
    zv::settings::ScopedSetting s("TestNumber", c.text);
    EXPECT_EQ(zv::settings::GetInt("TestNumber", -1), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(zv::settings::GetInt("TestMissingNumber", 5), 5);
}

}  // namespace
