/*
 * Checks the Windows version that the version calls and the two helper predicates report. The
 * first test fixes the default, the second changes the OsVersion setting case by case, and the
 * last one tries structure sizes. The size field must be filled in before each call, since it
 * tells the call which structure it was given.
 */
#include "platform/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/settings.h"

namespace {

TEST(VersionTest, DefaultIsWindows10) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  EXPECT_EQ(info.dwBuildNumber, 19045u);
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(info.szCSDVersion[0], u'\0');
  EXPECT_TRUE(zv::version::IsVistaOrLater());
  EXPECT_TRUE(zv::version::IsWin10OrLater());
  // The major version is in the low byte, the minor in the next and the build in the high word:
  // 0x4A65000A for 10.0.19045.
  EXPECT_EQ(GetVersion(), 10u | (0u << 8) | (19045u << 16));
}

// A setting needs at least major and minor, and a missing build counts as 0. Anything else, even a
// trailing blank, is dropped as a whole: "6.x.1" gives the default and not a 6.
TEST(VersionTest, SettingChoosesTheVersion) {
  struct Case {
    const char* setting;
    DWORD major, minor, build;
    bool vista, win10;
  } cases[] = {
      {"6.1.7601", 6, 1, 7601, true, false},
      {"6.0", 6, 0, 0, true, false},
      {"5.1.2600", 5, 1, 2600, false, false},
      {"10.0.22631", 10, 0, 22631, true, true},
      // Not a version: the default applies.
      {"abc", 10, 0, 19045, true, true},
      {"10", 10, 0, 19045, true, true},
      {"6.x.1", 10, 0, 19045, true, true},
      {"6.1.7601 ", 10, 0, 19045, true, true},
      {"", 10, 0, 19045, true, true},
  };
  for (const Case& c : cases) {
    // Lives for one turn of the loop. The answers must follow it within one process, so a version
    // kept from the first call would fail here.
    zv::settings::ScopedSetting version("OsVersion", c.setting);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExA(&info)) << c.setting;
    EXPECT_EQ(info.dwMajorVersion, c.major) << c.setting;
    EXPECT_EQ(info.dwMinorVersion, c.minor) << c.setting;
    EXPECT_EQ(info.dwBuildNumber, c.build) << c.setting;
    EXPECT_EQ(zv::version::IsVistaOrLater(), c.vista) << c.setting;
    EXPECT_EQ(zv::version::IsWin10OrLater(), c.win10) << c.setting;
  }
}

TEST(VersionTest, StructureSizeIsChecked) {
  // The plain structure inside a larger buffer: nothing past it is written.
  std::vector<unsigned char> buf(sizeof(OSVERSIONINFOEXW) + 16, 0xCC);
  auto* info = reinterpret_cast<OSVERSIONINFOW*>(buf.data());
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  ASSERT_TRUE(GetVersionExW(info));
  for (size_t i = sizeof(OSVERSIONINFOW); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xCC) << i;

  // Sizes must match exactly, not just be large enough: the last one exceeds the extended
  // structure by 4 and is still refused. The ANSI size is refused by the wide call.
  for (DWORD size : {DWORD{0}, DWORD{sizeof(OSVERSIONINFOW) - 1}, DWORD{sizeof(OSVERSIONINFOA)},
                     DWORD{sizeof(OSVERSIONINFOEXW) + 4}}) {
    info->dwOSVersionInfoSize = size;
    EXPECT_FALSE(GetVersionExW(info)) << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  }
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof(ex);
  EXPECT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
  EXPECT_FALSE(GetVersionExW(nullptr));
}

}  // namespace
