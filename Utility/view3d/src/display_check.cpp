// Whether the running display driver is listed as one that draws OpenGL
// badly on this operating system ("JtRX3DGD.ini", section "Critical Driver").
#include <cstring>
#include <string>

#include "platform/profile_ansi.h"
#include "platform/registry.h"
#include "platform/version.h"
#include "rx3d.h"

namespace zv::rx3d {

namespace {

// Finds the display driver's name, looks it up in the list file and reports 1 when an entry covers
// this operating system, 0 when none does, and a value with the top bit set when the check cannot
// be made. The system version is taken once and used twice: it decides where the driver's name is
// read from, and it gives the short system name searched for in the entries.
constexpr uint32_t kNotDetermined = 0x80000001u;
constexpr uint32_t kNoList = 0x80000002u;

const char* SystemName(const OSVERSIONINFOA& v) {
  if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4) {
    if (v.dwMinorVersion == 0) return "Win95";
    if (v.dwMinorVersion == 10) return "Win98";
    if (v.dwMinorVersion == 90) return "WinMe";
  }
  if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (v.dwMajorVersion == 3) return "NT351";
    if (v.dwMajorVersion == 4) return "NT4";
    if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) return "Win2K";
    if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1) return "WinXP";
  }
  return "";
}

// A string value of at most size - 1 bytes; false when it cannot be read.
bool ReadText(HKEY key, const char* name, char* out, DWORD size) {
  // One byte is held back so that the text ends in a zero even when the stored value has none: a
  // 256-byte buffer takes up to 255 bytes, and a longer value fails the query.
  DWORD type = 0, got = size - 1;
  std::memset(out, 0, size);
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(out), &got) != ERROR_SUCCESS) {
    out[0] = 0;
    return false;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    out[0] = 0;
    return false;
  }
  out[size - 1] = 0;
  return true;
}

// The display driver's name (at most 127 characters); a result other than
// 0 when it cannot be determined.
uint32_t DriverName(const OSVERSIONINFOA& v, std::string* name) {
  name->clear();
  if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    char text[128] = {};
    GetPrivateProfileStringA("boot.description", "display.drv", "", text, sizeof text, "System.ini");
    if (!text[0]) return kNotDetermined;
    *name = text;
    return 0;
  }
  if (v.dwPlatformId != VER_PLATFORM_WIN32_NT) return kNotDetermined;
  HKEY map = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\VIDEO", 0, KEY_READ, &map) != ERROR_SUCCESS)
    return kNotDetermined;
  char device[256];
  const bool read = ReadText(map, "\\Device\\Video0", device, sizeof device);
  RegCloseKey(map);
  // An unreadable value is not an error here: the name stays empty, and the caller then skips each
  // key of the list.
  if (!read) return 0;
  if (!device[0]) return kNotDetermined;
  const char* path = device;
  static const char kPrefix[] = "\\REGISTRY\\MACHINE\\";
  // The key is opened relative to HKEY_LOCAL_MACHINE, so \REGISTRY\MACHINE\System\X must become
  // System\X. The - 1 leaves the array's closing zero out of the comparison.
  if (strncasecmp(path, kPrefix, sizeof kPrefix - 1) == 0) path += sizeof kPrefix - 1;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return kNotDetermined;
  char description[256];
  const bool got = ReadText(key, "Device Description", description, sizeof description);
  RegCloseKey(key);
  if (got) {
    if (!description[0]) return kNotDetermined;
    name->assign(description, strnlen(description, 127));
  }
  return 0;
}

}  // namespace

uint32_t CheckDisplayDriver() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(&v)) return kNotDetermined;
  std::string driver;
  const uint32_t result = DriverName(v, &driver);
  if (result) return result;
  const std::string system = SystemName(v);
  char keys[512] = {};
  // A null key name asks for all key names of the section, each ended by a zero. The default text
  // comes back when there is no such section.
  const DWORD n = GetPrivateProfileStringA("Critical Driver", nullptr, "Read error", keys, sizeof keys, "JtRX3DGD.ini");
  if (n == 0 || std::strcmp(keys, "Read error") == 0) return kNoList;
  for (const char* key = keys; *key && key < keys + sizeof keys; key += std::strlen(key) + 1) {
    // A key matches as a case-sensitive part of the driver's name: key "ABC" fits "ABC 3D
    // Adapter", and a value containing "NT4" then gives 1 on NT4.
    if (driver.empty() || driver.find(key) == std::string::npos) continue;
    char value[512] = {};
    GetPrivateProfileStringA("Critical Driver", key, "Read error", value, sizeof value, "JtRX3DGD.ini");
    if (std::string(value).find(system) != std::string::npos) return 1;
  }
  return result;
}

}  // namespace zv::rx3d
