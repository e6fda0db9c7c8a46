#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/identity.h"
#include "platform/locale.h"
#include "platform/lsa.h"
#include "platform/settings.h"

namespace {

std::string TimeText(LCID locale, DWORD flags, const SYSTEMTIME* t, const char* picture) {
  char buf[64] = {};
  const int n = GetTimeFormatA(locale, flags, t, picture, buf, sizeof buf);
  if (n == 0) return "<error " + std::to_string(GetLastError()) + ">";
  EXPECT_EQ(static_cast<size_t>(n), std::string(buf).size() + 1);
  return buf;
}

}  // namespace

// The seconds of the wall time: the real clock's within a second of the
// precise reading, the manual clock's exactly (also before 1970).
TEST(NowUnixSeconds, FollowsTheRealAndTheManualClock) {
  const int64_t precise =
      static_cast<int64_t>((zv::clock::NowFileTime() - zv::clock::kUnixEpochAsFileTime) / 10000000ULL);
  EXPECT_LE(std::abs(zv::clock::NowUnixSeconds() - precise), 1);
  zv::clock::ScopedManualClock manual;
  zv::clock::SetSystemTime(zv::clock::kUnixEpochAsFileTime + 5400ULL * 10000000ULL + 9999999ULL);
  EXPECT_EQ(zv::clock::NowUnixSeconds(), 5400);
  Sleep(1);
  EXPECT_EQ(zv::clock::NowUnixSeconds(), 5401);
  zv::clock::SetSystemTime(zv::clock::kUnixEpochAsFileTime - 15000000ULL);
  EXPECT_EQ(zv::clock::NowUnixSeconds(), -2) << "1.5 s before 1970: the second it falls in";
}

TEST(GetTimeFormat, PicturesAndDefaults) {
  const SYSTEMTIME morning{2024, 3, 3, 13, 9, 5, 7, 123};
  const SYSTEMTIME evening{2024, 3, 3, 13, 21, 35, 15, 0};
  const SYSTEMTIME midnight{2024, 3, 3, 13, 0, 0, 0, 0};
  zv::settings::ScopedSetting ja("SystemLanguage", "0x0411");
  const struct {
    LCID locale;
    DWORD flags;
    const SYSTEMTIME* time;
    const char* picture;
    const char* expected;
  } cases[] = {
      {LOCALE_SYSTEM_DEFAULT, TIME_FORCE24HOURFORMAT, &morning, "HHmmss", "090507"},
      {LOCALE_SYSTEM_DEFAULT, TIME_FORCE24HOURFORMAT, &evening, "HHmmss", "213515"},
      {LOCALE_SYSTEM_DEFAULT, 0, &evening, "hh:mm:ss tt", "09:35:15 PM"},
      {LOCALE_SYSTEM_DEFAULT, TIME_FORCE24HOURFORMAT, &evening, "hh:mm", "21:35"},
      {LOCALE_SYSTEM_DEFAULT, 0, &midnight, "h:m:s t", "12:0:0 A"},
      {LOCALE_SYSTEM_DEFAULT, 0, &morning, "H 'o''clock' hh'h'", "9 o'clock 09h"},
      {LOCALE_SYSTEM_DEFAULT, TIME_NOSECONDS, &morning, "HH:mm:ss", "09:05"},
      {LOCALE_SYSTEM_DEFAULT, TIME_NOMINUTESORSECONDS, &morning, "HH:mm:ss", "09"},
      {LOCALE_SYSTEM_DEFAULT, TIME_NOTIMEMARKER, &evening, "h:mm tt", "9:35"},
      {LOCALE_SYSTEM_DEFAULT, 0, &evening, nullptr, "21:35:15"},  // the system's language, Japanese
      {0x0409, 0, &evening, nullptr, "9:35:15 PM"},
      {0x0407, 0, &morning, nullptr, "09:05:07"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeText(c.locale, c.flags, c.time, c.picture), c.expected) << (c.picture ? c.picture : "(default)");
}

TEST(GetTimeFormat, LocalTimeOfTheClockAndFailures) {
  zv::clock::ScopedManualClock manual;
  zv::clock::SetLocalOffsetMinutes(60);
  SYSTEMTIME utc{2024, 3, 3, 13, 14, 30, 12, 0};
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
  zv::clock::SetSystemTime((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  EXPECT_EQ(TimeText(LOCALE_SYSTEM_DEFAULT, TIME_FORCE24HOURFORMAT, nullptr, "HHmmss"), "153012");
  zv::clock::SetLocalOffsetMinutes(std::nullopt);

  const SYSTEMTIME t{2024, 3, 3, 13, 15, 30, 12, 0};
  EXPECT_EQ(GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &t, "HHmmss", nullptr, 0), 7);  // size only
  char small[6];
  EXPECT_EQ(GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &t, "HHmmss", small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  const SYSTEMTIME bad{2024, 3, 3, 13, 24, 0, 0, 0};
  char buf[16];
  EXPECT_EQ(GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &bad, "HH", buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0x100, &t, "HH", buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE, &t, "HH", buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(GetDateFormat, PicturesTheLocalesShortDateAndFailures) {
  const SYSTEMTIME day{2024, 3, 0, 5, 9, 5, 7, 0};  // Tuesday, 5 March 2024 (the weekday field is not read)
  const struct {
    LCID locale;
    DWORD flags;
    const char* picture;
    const char* expected;
  } cases[] = {
      {0x0409, 0, nullptr, "3/5/2024"},
      {0x0409, DATE_SHORTDATE, nullptr, "3/5/2024"},
      {0x0407, 0, nullptr, "05.03.2024"},
      {0x0411, 0, nullptr, "2024/03/05"},
      {0x040C, 0, nullptr, "05/03/2024"},
      {0x0409, DATE_LONGDATE, nullptr, "Tuesday, March 5, 2024"},
      {0x0409, 0, "ddd d MMM yy 'y''s' gg", "Tue 5 Mar 24 y's A.D."},
      {0x0409, 0, "y-M-d", "24-3-5"},
  };
  for (const auto& c : cases) {
    char buf[64] = {};
    const int n = GetDateFormatA(c.locale, c.flags, &day, c.picture, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), c.expected) << (c.picture ? c.picture : "(default)");
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)) + 1);
  }
  EXPECT_EQ(GetDateFormatA(0x0409, 0, &day, nullptr, nullptr, 0), 9);  // size only
  char small[8];
  EXPECT_EQ(GetDateFormatA(0x0409, 0, &day, nullptr, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char buf[32];
  const SYSTEMTIME leap{2023, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_EQ(GetDateFormatA(0x0409, 0, &leap, nullptr, buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  const SYSTEMTIME leapDay{2024, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_GT(GetDateFormatA(0x0409, 0, &leapDay, nullptr, buf, sizeof buf), 0);
  EXPECT_EQ(GetDateFormatA(0x0409, DATE_SHORTDATE, &day, "d", buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(GetDateFormatA(0x0409, DATE_SHORTDATE | DATE_LONGDATE, &day, nullptr, buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  // Today by the clock.
  zv::clock::ScopedManualClock manual;
  zv::clock::SetLocalOffsetMinutes(0);
  SYSTEMTIME utc{2024, 12, 0, 31, 23, 30, 0, 0};
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
  zv::clock::SetSystemTime((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  EXPECT_GT(GetDateFormatA(0x0409, 0, nullptr, "yyyy-MM-dd", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "2024-12-31");
  zv::clock::SetLocalOffsetMinutes(std::nullopt);
}

TEST(GetUserName, NamesTheProcessUserWithWindowsSizes) {
  zv::settings::ScopedSetting user("User", "j\xC3\xBCrgen");  // UTF-8 setting: "jürgen"
  WCHAR wide[16];
  DWORD cch = 16;
  ASSERT_TRUE(GetUserNameW(wide, &cch));
  EXPECT_EQ(cch, 7u);
  EXPECT_EQ(std::u16string(wide), u"j\u00FCrgen");

  char narrow[16];
  cch = 16;
  ASSERT_TRUE(GetUserNameA(narrow, &cch));
  EXPECT_EQ(std::string(narrow), "j\xFCrgen");  // code page 1252
  EXPECT_EQ(cch, 7u);

  cch = 6;
  EXPECT_FALSE(GetUserNameW(wide, &cch));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(cch, 7u);
  EXPECT_FALSE(GetUserNameA(narrow, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(GetUserNameEx, DomainAccountAndLocalAccount) {
  zv::settings::ScopedSetting user("User", "anna");
  char buf[64];
  ULONG cch = sizeof buf;
  {
    zv::settings::ScopedSetting domain(zv::lsa::kDomainNameSetting, "corp.example.test");
    ASSERT_TRUE(GetUserNameExA(NameDnsDomain, buf, &cch));
    EXPECT_EQ(std::string(buf), "corp.example.test\\anna");
    EXPECT_EQ(cch, 22u);
    cch = sizeof buf;
    ASSERT_TRUE(GetUserNameExA(NameSamCompatible, buf, &cch));
    EXPECT_EQ(std::string(buf), "CORP\\anna");
    cch = 5;
    EXPECT_FALSE(GetUserNameExA(NameDnsDomain, buf, &cch));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(cch, 23u);
  }
  zv::settings::ScopedSetting noDomain(zv::lsa::kDomainNameSetting, "");
  cch = sizeof buf;
  EXPECT_FALSE(GetUserNameExA(NameDnsDomain, buf, &cch));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NONE_MAPPED));
  cch = sizeof buf;
  ASSERT_TRUE(GetUserNameExA(NameSamCompatible, buf, &cch));
  const std::string sam(buf);
  EXPECT_NE(sam.find('\\'), std::string::npos);
  EXPECT_EQ(sam.substr(sam.find('\\')), "\\anna");
}

TEST(GetLocaleInfo, DateAndTimePicturesByLanguage) {
  const struct {
    const char* language;
    const char* date;
    const char* time;
  } cases[] = {
      {"0x0409", "M/d/yyyy", "h:mm:ss tt"},
      {"0x0407", "dd.MM.yyyy", "HH:mm:ss"},
      {"0x0411", "yyyy/MM/dd", "H:mm:ss"},
      {"0x040c", "dd/MM/yyyy", "HH:mm:ss"},
  };
  for (const auto& c : cases) {
    zv::settings::ScopedSetting user("UserLanguage", c.language);
    char narrow[32] = {};
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, narrow, sizeof narrow),
              static_cast<int>(std::string(c.date).size() + 1));
    EXPECT_EQ(std::string(narrow), c.date) << c.language;
    WCHAR wide[32] = {};
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, wide, 32),
              static_cast<int>(std::string(c.time).size() + 1));
    EXPECT_EQ(std::u16string(wide), std::u16string(c.time, c.time + std::string(c.time).size())) << c.language;
  }
  WCHAR small[4] = {};
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, small, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0), 9);
}

// The ANSI code page of a locale id by its language; a neutral language and
// the system's default locale take the system language's.
TEST(GetLocaleInfo, DefaultAnsiCodePageOfTheLanguage) {
  zv::settings::ScopedSetting system("SystemLanguage", "0x0411");
  const struct {
    LCID locale;
    const char* codePage;
  } cases[] = {
      {0x0409, "1252"}, {0x0407, "1252"}, {0x0804, "936"}, {0x1004, "936"}, {0x0404, "950"},
      {0x0c04, "950"},  {0x0411, "932"},  {0x0412, "949"}, {0x0419, "1251"}, {0x0415, "1250"},
      {0x0408, "1253"}, {0x041f, "1254"}, {0x040d, "1255"}, {0x0401, "1256"}, {0x0427, "1257"},
      {0x0000, "932"},  {LOCALE_SYSTEM_DEFAULT, "932"},
  };
  for (const auto& c : cases) {
    char text[8] = {};
    EXPECT_EQ(GetLocaleInfoA(c.locale, LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text),
              static_cast<int>(std::strlen(c.codePage) + 1))
        << c.locale;
    EXPECT_STREQ(text, c.codePage) << c.locale;
  }
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0411u);
}

TEST(GetComputerName, UpperCaseHostNameWithTheBufferRules) {
  WCHAR wide[32] = {};
  DWORD cch = 32;
  ASSERT_TRUE(GetComputerNameW(wide, &cch));
  const std::u16string name(wide);
  EXPECT_EQ(cch, name.size());
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), 15u);
  for (char16_t c : name) EXPECT_FALSE(c >= u'a' && c <= u'z');
  char narrow[32] = {};
  DWORD cb = 32;
  ASSERT_TRUE(GetComputerNameA(narrow, &cb));
  EXPECT_EQ(std::u16string(narrow, narrow + cb), name);

  DWORD tooSmall = static_cast<DWORD>(name.size());
  EXPECT_FALSE(GetComputerNameW(wide, &tooSmall));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(tooSmall, name.size() + 1);
}
