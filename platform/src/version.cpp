#include "platform/version.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace zv::version {
namespace {

bool ParseNumber(std::string_view text, DWORD* out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out, 10);
  return ec == std::errc() && end == text.data() + text.size();
}

std::optional<OsVersion> Parse(std::string_view text) {
  OsVersion v;
  size_t dot1 = text.find('.');
  if (dot1 == std::string_view::npos) return std::nullopt;
  size_t dot2 = text.find('.', dot1 + 1);
  if (!ParseNumber(text.substr(0, dot1), &v.major)) return std::nullopt;
  if (dot2 == std::string_view::npos) {
    if (!ParseNumber(text.substr(dot1 + 1), &v.minor)) return std::nullopt;
    v.build = 0;
  } else {
    if (!ParseNumber(text.substr(dot1 + 1, dot2 - dot1 - 1), &v.minor)) return std::nullopt;
    if (!ParseNumber(text.substr(dot2 + 1), &v.build)) return std::nullopt;
  }
  if (v.major > 0xFF || v.minor > 0xFF || v.build > 0x7FFF'FFFF) return std::nullopt;
  return v;
}

bool AtLeast(DWORD major, DWORD minor) {
  OsVersion v = Current();
  return v.major > major || (v.major == major && v.minor >= minor);
}

template <class Info>
void FillCommon(Info* info) {
  OsVersion v = Current();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  // The setting "OsPlatform" names another platform (0, 1 or 2).
  const int64_t platform = zv::settings::GetInt(kPlatformSetting, VER_PLATFORM_WIN32_NT);
  info->dwPlatformId = platform >= 0 && platform <= 2 ? static_cast<DWORD>(platform) : VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
}

template <class Ex>
void FillEx(Ex* ex) {
  ex->wServicePackMajor = 0;
  ex->wServicePackMinor = 0;
  ex->wSuiteMask = VER_SUITE_SINGLEUSERTS;
  ex->wProductType = VER_NT_WORKSTATION;
  ex->wReserved = 0;
}

template <class Plain, class Ex>
BOOL GetVersionExImpl(Plain* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(Plain) && size != sizeof(Ex)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  FillCommon(info);
  if (size == sizeof(Ex)) FillEx(reinterpret_cast<Ex*>(info));
  return TRUE;
}

}  // namespace

OsVersion Current() {
  if (std::optional<std::string> text = zv::settings::Get(kSetting)) {
    if (std::optional<OsVersion> v = Parse(*text)) return *v;
  }
  return OsVersion{};
}

bool IsVistaOrLater() { return AtLeast(6, 0); }
bool IsWin7OrLater() { return AtLeast(6, 1); }
bool IsWin8OrLater() { return AtLeast(6, 2); }
bool IsWin10OrLater() { return AtLeast(10, 0); }

}  // namespace zv::version

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  return zv::version::GetVersionExImpl<OSVERSIONINFOW, OSVERSIONINFOEXW>(lpVersionInformation);
}

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
  return zv::version::GetVersionExImpl<OSVERSIONINFOA, OSVERSIONINFOEXA>(lpVersionInformation);
}

DWORD GetVersion() {
  zv::version::OsVersion v = zv::version::Current();
  return (v.major & 0xFF) | ((v.minor & 0xFF) << 8) | ((v.build & 0x7FFF) << 16);
}
