#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/debug.h"
#include "platform/registry.h"

namespace rqclient {
namespace {

bool DebugEnabled() {
  static std::once_flag once;
  static bool enabled = false;
  std::call_once(once, [] {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvDriver", 0, KEY_READ, &h) != ERROR_SUCCESS) return;
    DWORD type = 0, value = 0, cb = sizeof value;
    if (RegQueryValueExW(h, u"Debug", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb) == ERROR_SUCCESS &&
        type == REG_DWORD && cb == sizeof value)
      enabled = value == 1;
    RegCloseKey(h);
  });
  return enabled;
}

}  // namespace

bool TraceEnabled() { return DebugEnabled(); }

void Trace(const char* fmt, ...) {
  if (!DebugEnabled()) return;
  char line[256] = "rqclient.dll: ";
  const size_t n = std::strlen(line);
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line + n, sizeof line - n, fmt, args);
  va_end(args);
  OutputDebugStringA(line);
}

}  // namespace rqclient
