// The operating system version the process reports. It answers the setting
// "OsVersion" ("major.minor.build", default "10.0.19045"); the platform is
// the NT platform unless the setting "OsPlatform" names another (0 Win32s, 1
// the 9x family; tests of programs that tell them apart).
#pragma once

#include "platform/errors.h"
#include "platform/types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

#define VER_SUITE_SINGLEUSERTS 0x00000100

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
using POSVERSIONINFOEXA = OSVERSIONINFOEXA*;
using POSVERSIONINFOEXW = OSVERSIONINFOEXW*;

// dwOSVersionInfoSize must be the size of the plain or the EX structure of
// the same character width; otherwise FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
// Minor version in bits 8-15, major in bits 0-7, build in bits 16-30.
DWORD GetVersion();

namespace zv::version {

// Name of the version setting (environment ZV_OSVERSION).
inline constexpr const char* kSetting = "OsVersion";
inline constexpr const char* kDefault = "10.0.19045";
// The platform id GetVersionEx answers (default VER_PLATFORM_WIN32_NT).
inline constexpr const char* kPlatformSetting = "OsPlatform";

struct OsVersion {
  DWORD major = 10;
  DWORD minor = 0;
  DWORD build = 19045;
};

// The reported version. A setting that is not "major.minor[.build]" with
// decimal numbers is ignored and the default applies.
OsVersion Current();

bool IsVistaOrLater();  // 6.0 or later
bool IsWin7OrLater();   // 6.1 or later
bool IsWin8OrLater();   // 6.2 or later
bool IsWin10OrLater();  // 10.0 or later

}  // namespace zv::version
