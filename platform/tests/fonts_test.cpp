// Installed fonts by character set: the setting's answer for tests, and the
// fixed font set's otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/locale.h"
#include "platform/settings.h"

namespace {

using zv::locale::HasFontForCharset;

struct CharsetCase {
  int charset;
  bool installed;
};

}  // namespace

TEST(FontCharsetTest, TheSettingListsTheInstalledSets) {
  {
    zv::settings::ScopedSetting fonts("FontCharsets", "128, 134,x,0");
    for (const CharsetCase& c : {CharsetCase{128, true}, {134, true}, {0, true}, {129, false}, {1, false}})
      EXPECT_EQ(HasFontForCharset(c.charset), c.installed) << c.charset;
  }
  zv::settings::ScopedSetting none("FontCharsets", "");
  EXPECT_FALSE(HasFontForCharset(128));
}

// Without the setting the fixed installed set answers, whatever fontconfig
// configuration the process environment names.
TEST(FontCharsetTest, TheFixedSetAnswersWithoutTheSetting) {
  const char* env = std::getenv("ZV_FONTCHARSETS");
  const std::string saved = env ? env : "";
  unsetenv("ZV_FONTCHARSETS");
  setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1);
  const CharsetCase cases[] = {
      {0, true},    // ANSI: Liberation
      {1, true},    // default: any font
      {204, true},  // Cyrillic
      {161, true},  // Greek
      {128, true},  // Shift-JIS: IPAGothic
      {134, true}, {136, true},  // WenQuanYi Zen Hei
      {129, true},
      {999, false},  // no such set
  };
  for (const CharsetCase& c : cases) EXPECT_EQ(HasFontForCharset(c.charset), c.installed) << c.charset;
  unsetenv("FONTCONFIG_FILE");
  if (env) setenv("ZV_FONTCHARSETS", saved.c_str(), 1);
}
