// IsValidLocale: known languages, the C library's locales and the setting
// that pins the answer.
#include <gtest/gtest.h>

#include <locale.h>

#include "platform/locale.h"
#include "platform/settings.h"

namespace {

TEST(IsValidLocaleTest, SupportedAndInstalled) {
  EXPECT_TRUE(IsValidLocale(0x0409, LCID_SUPPORTED));
  EXPECT_TRUE(IsValidLocale(0x00010411, LCID_SUPPORTED)) << "the sort id is not the language";
  EXPECT_FALSE(IsValidLocale(0x7777, LCID_SUPPORTED));
  EXPECT_FALSE(IsValidLocale(0x0409, 0));
  EXPECT_FALSE(IsValidLocale(0x7777, LCID_INSTALLED));

  // Without the setting the C library decides.
  locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  EXPECT_EQ(IsValidLocale(0x0407, LCID_INSTALLED), german != static_cast<locale_t>(0));
  if (german) freelocale(german);

  {
    zv::settings::ScopedSetting pinned("InstalledLocales", "1033, 0x0411,x");
    EXPECT_TRUE(IsValidLocale(0x0409, LCID_INSTALLED));
    EXPECT_TRUE(IsValidLocale(0x0411, LCID_INSTALLED));
    EXPECT_FALSE(IsValidLocale(0x0407, LCID_INSTALLED));
    EXPECT_TRUE(IsValidLocale(0x0407, LCID_SUPPORTED));
  }
  zv::settings::ScopedSetting none("InstalledLocales", "");
  EXPECT_FALSE(IsValidLocale(0x0409, LCID_INSTALLED));
}

}  // namespace
