#include "log.h"

#include <cstdarg>
#include <string>

#include "platform/debug.h"
#include "platform/strings.h"

namespace {

constexpr size_t kMaxMessage = 4095;

void Log(const char16_t* prefix, LPCWSTR format, va_list args) {
  char16_t message[kMaxMessage + 1] = {};
  // A longer message is cut (the formatter keeps what fits).
  StringCchVPrintfW(message, kMaxMessage + 1, format, args);
  std::u16string line = prefix;
  line += message;
  OutputDebugStringW(line.c_str());
}

}  // namespace

void LogInfo(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  Log(u"[INFO] ", format, args);
  va_end(args);
}

void LogError(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  Log(u"[ERROR] ", format, args);
  va_end(args);
}
