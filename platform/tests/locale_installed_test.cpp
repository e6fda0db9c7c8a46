// IsValidLocale: installed languages from the C library, or as the setting
// "InstalledLocales" pins them.
#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>

#include "platform/locale.h"
#include "platform/settings.h"

namespace {

class InstalledLocales : public ::testing::Test {
 protected:
  void TearDown() override { zv::settings::Clear("InstalledLocales"); }
};

TEST_F(InstalledLocales, SettingPinsTheAnswer) {
  zv::settings::Set("InstalledLocales", "1036, 0x0816,1049");
  EXPECT_TRUE(IsValidLocale(1036, LCID_INSTALLED));
  EXPECT_TRUE(IsValidLocale(2070, LCID_INSTALLED));
  EXPECT_TRUE(IsValidLocale(0x00000419, LCID_INSTALLED));
  EXPECT_FALSE(IsValidLocale(1033, LCID_INSTALLED));
  EXPECT_FALSE(IsValidLocale(1046, LCID_INSTALLED));
  zv::settings::Set("InstalledLocales", "");
  EXPECT_FALSE(IsValidLocale(1036, LCID_INSTALLED)) << "an empty list installs nothing";
}

TEST_F(InstalledLocales, FollowsTheCLibrary) {
  const struct { LCID id; const char* name; } cases[] = {
      {1033, "en_US.UTF-8"}, {1036, "fr_FR.UTF-8"}, {2070, "pt_PT.UTF-8"}, {1046, "pt_BR.UTF-8"}, {1065, "fa_IR.UTF-8"}};
  for (auto c : cases) {
    locale_t loc = newlocale(LC_ALL_MASK, c.name, static_cast<locale_t>(0));
    const bool installed = loc != static_cast<locale_t>(0);
    if (loc) freelocale(loc);
    EXPECT_EQ(IsValidLocale(c.id, LCID_INSTALLED) != FALSE, installed) << c.name;
    EXPECT_TRUE(IsValidLocale(c.id, LCID_SUPPORTED)) << c.name;
  }
  EXPECT_FALSE(IsValidLocale(0x0477, LCID_SUPPORTED)) << "a language this layer does not know";
  EXPECT_FALSE(IsValidLocale(0x0477, LCID_INSTALLED));
  EXPECT_FALSE(IsValidLocale(1033, 0));
  EXPECT_TRUE(IsValidLocale(0x00010411, LCID_SUPPORTED)) << "the sort id is not the language";
}

}  // namespace
