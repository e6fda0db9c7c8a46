// The debug switch reader and scope tracing.
#include "framework/debug.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/registry.h"

namespace zv::fw {

LONG ReadDebugSwitch() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvDriver", 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS) {
    return 0;
  }
  BYTE raw[4] = {0, 0, 0, 0};
  DWORD cb = sizeof(raw);
  LONG value = 0;
  // Any type will do; a value longer than 4 bytes fails the query (off).
  if (RegQueryValueExW(hKey, u"Debug", nullptr, nullptr, raw, &cb) == ERROR_SUCCESS) {
    value = static_cast<LONG>(static_cast<DWORD>(raw[0]) | (static_cast<DWORD>(raw[1]) << 8) |
                              (static_cast<DWORD>(raw[2]) << 16) | (static_cast<DWORD>(raw[3]) << 24));
  }
  RegCloseKey(hKey);
  return value;
}

}  // namespace zv::fw

namespace {

// Nesting depth of the traced scopes of this library. A plain counter shared
// by all threads (lines of concurrent scopes may interleave their indentation).
std::atomic<LONG> g_traceDepth{0};

constexpr size_t kLineSize = 512;
// Room for the text of a trace line: the written line (prefix included) must
// stay within 511 bytes and still end with its line feed.
constexpr size_t kBodyMax = kLineSize - 1 - (sizeof(ZV_DEBUG_PREFIX) - 1) - 1;

// Appends text to a line of at most kBodyMax characters, cutting what does
// not fit.
struct LineBuilder {
  char text[kLineSize];
  size_t len = 0;

  LineBuilder() { text[0] = '\0'; }
  void Append(const char* s, size_t n) {
    n = std::min(n, kBodyMax - len);
    std::memcpy(text + len, s, n);
    len += n;
    text[len] = '\0';
  }
  void Append(const char* s) { Append(s, std::strlen(s)); }
  void Blanks(LONG count) {
    if (count <= 0) return;
    size_t n = std::min(static_cast<size_t>(count), kBodyMax - len);
    std::memset(text + len, ' ', n);
    len += n;
    text[len] = '\0';
  }
  // Ends the line with a line feed, which always fits.
  void Finish() {
    text[len++] = '\n';
    text[len] = '\0';
  }
};

}  // namespace

namespace {

constexpr size_t kPrefixMax = 15;

// Writes one finished trace line behind the prefix.
bool WriteTraceLine(const char* prefix, const char* text) {
  char out[kLineSize + kPrefixMax + 1];
  const size_t n = strnlen(prefix, kPrefixMax);
  std::memcpy(out, prefix, n);
  std::snprintf(out + n, sizeof(out) - n, "%s", text);
  OutputDebugStringA(out);
  return true;
}

}  // namespace

char* TraceEnterV(char nameBuf[kTraceNameSize], const char* scopeName, const char* detailFmt, va_list args) {
  return TraceEnterPrefixedV(ZV_DEBUG_PREFIX, nameBuf, scopeName, detailFmt, args);
}

char* TraceEnterPrefixedV(const char* prefix, char nameBuf[kTraceNameSize], const char* scopeName,
                          const char* detailFmt, va_list args) {
  if (!IsDebug() || !nameBuf) return nameBuf;
  LONG depth = g_traceDepth.fetch_add(1, std::memory_order_relaxed);
  if (!scopeName) {
    nameBuf[0] = '\0';
    return nameBuf;
  }
  size_t nameLen = strnlen(scopeName, kTraceNameSize - 2);
  std::memcpy(nameBuf, scopeName, nameLen);
  nameBuf[nameLen] = ' ';
  nameBuf[nameLen + 1] = '\0';

  LineBuilder line;
  line.Append("Enter");
  line.Blanks(depth);
  line.Append(" -->> ");
  line.Append(nameBuf, nameLen + 1);
  line.Append(" ");
  if (detailFmt) {
    char detail[kLineSize];
    std::vsnprintf(detail, sizeof(detail), detailFmt, args);
    line.Append(detail);
  }
  line.Finish();
  WriteTraceLine(prefix, line.text);
  return nameBuf;
}

char* TraceEnter(char nameBuf[kTraceNameSize], const char* scopeName, const char* detailFmt, ...) {
  va_list args;
  va_start(args, detailFmt);
  char* result = TraceEnterV(nameBuf, scopeName, detailFmt, args);
  va_end(args);
  return result;
}

bool TraceLeave(char nameBuf[kTraceNameSize]) { return TraceLeavePrefixed(ZV_DEBUG_PREFIX, nameBuf); }

bool TraceLeavePrefixed(const char* prefix, char nameBuf[kTraceNameSize]) {
  if (!IsDebug()) return false;
  LONG depth = g_traceDepth.fetch_sub(1, std::memory_order_relaxed);
  if (!nameBuf || nameBuf[0] == '\0') return false;
  LineBuilder line;
  line.Append("Leave");
  line.Blanks(depth);
  line.Append("<<-- ");
  line.Append(nameBuf, strnlen(nameBuf, kTraceNameSize - 1));
  line.Finish();
  return WriteTraceLine(prefix, line.text);
}

namespace zv::fw {

LONG TraceDepth() { return g_traceDepth.load(std::memory_order_relaxed); }

}  // namespace zv::fw
