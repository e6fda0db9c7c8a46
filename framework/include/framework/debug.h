// Debug output and scope tracing.
//
// Every source file that includes this header gets its own switch pair:
//   IsDebug()            - true when the machine-wide switch "Debug" reads 1
//   DebugPrint(fmt, ...) - one printf-style line behind the file's prefix
//   DebugPrintW(fmt, ...)- the same for wide text
// The switch is read from the registry the first time the file asks and then
// cached for the life of the process; output is off unless it reads 1.
//
// A file picks its prefix and line size by defining, before the include:
//   #define ZV_DEBUG_PREFIX "Jt UMCore: "   (default "Jt User  : ")
//   #define ZV_DEBUG_LINE   256             (default 512)
//
// Scope tracing writes an indented "Enter" line when a scope begins and a
// "Leave" line when it ends; use ZV_TRACE_SCOPE("CClass::Method()") (or
// CTraceScope) so that every way out, exceptions included, is traced.
//
// Never pass a password, PIN, access code or login id to these functions:
// log only whether such a value is set.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/debug.h"
#include "platform/strings.h"
#include "platform/types.h"

#ifndef ZV_DEBUG_PREFIX
#define ZV_DEBUG_PREFIX "Jt User  : "
#endif
#ifndef ZV_DEBUG_LINE
#define ZV_DEBUG_LINE 512
#endif

static_assert(ZV_DEBUG_LINE > sizeof(ZV_DEBUG_PREFIX), "debug line buffer too small for its prefix");

// Prefixes in use across the driver.
#define ZV_DEBUG_PREFIX_USER "Jt User  : "
#define ZV_DEBUG_PREFIX_UMCORE "Jt UMCore: "
#define ZV_DEBUG_PREFIX_UNKNOWN "Unknown: "

namespace zv::fw {

// Reads the switch: the value "Debug" under HKLM "SOFTWARE\Morvade\ZvDriver",
// up to 4 bytes into a zero-filled 4-byte buffer, as a little-endian number.
// 0 when the key or the value is missing, the query fails or the value is
// longer than 4 bytes. Reads the registry on every call; callers cache.
LONG ReadDebugSwitch();

}  // namespace zv::fw

namespace {

// This source file's switch cache: -1 until the first IsDebug().
// Shared by all threads; every thread that reads it first stores the same
// value, so relaxed ordering is enough.
std::atomic<LONG> g_zvDebugSwitch{-1};

[[maybe_unused]] bool IsDebug() {
  LONG cached = g_zvDebugSwitch.load(std::memory_order_relaxed);
  if (cached == -1) {
    cached = zv::fw::ReadDebugSwitch();
    g_zvDebugSwitch.store(cached, std::memory_order_relaxed);
  }
  return cached == 1;
}

[[maybe_unused]] __attribute__((format(printf, 1, 2))) bool DebugPrint(const char* fmt, ...) {
  if (!IsDebug()) return false;
  char line[ZV_DEBUG_LINE];
  constexpr size_t kPrefixLen = sizeof(ZV_DEBUG_PREFIX) - 1;
  std::memcpy(line, ZV_DEBUG_PREFIX, kPrefixLen + 1);
  if (fmt) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line + kPrefixLen, sizeof(line) - kPrefixLen, fmt, args);
    va_end(args);
  }
  line[sizeof(line) - 1] = '\0';
  OutputDebugStringA(line);
  return true;
}

[[maybe_unused]] bool DebugPrintW(LPCWSTR fmt, ...) {
  if (!IsDebug()) return false;
  WCHAR line[ZV_DEBUG_LINE];
  constexpr size_t kPrefixLen = sizeof(ZV_DEBUG_PREFIX) - 1;
  for (size_t i = 0; i <= kPrefixLen; ++i) line[i] = static_cast<WCHAR>(static_cast<unsigned char>(ZV_DEBUG_PREFIX[i]));
  if (fmt) {
    va_list args;
    va_start(args, fmt);
    wvnsprintfW(line + kPrefixLen, static_cast<int>(ZV_DEBUG_LINE - kPrefixLen), fmt, args);
    va_end(args);
  }
  line[ZV_DEBUG_LINE - 1] = u'\0';
  OutputDebugStringW(line);
  return true;
}

}  // namespace

// ---- Scope tracing ---------------------------------------------------------
// The nesting depth is shared by all traced scopes of the library. Trace
// lines carry the prefix "Jt User  : " (ZV_TRACE_SCOPE: the prefix of the
// file that opens the scope) and are cut at 511 bytes but always end with a
// line feed.

constexpr size_t kTraceNameSize = 256;

// Traces the entry of a scope: stores "<scopeName> " in nameBuf (at most 254
// characters of the name) and writes
//   "Enter" <depth blanks> " -->> " <scopeName> "  " <detail> "\n".
// A null scopeName leaves nameBuf empty and writes nothing (the depth still
// rises). When output is off, nameBuf and the depth are left untouched.
// Names and details are written as plain text ("%" stays "%").
char* TraceEnter(char nameBuf[kTraceNameSize], const char* scopeName, const char* detailFmt, ...)
    __attribute__((format(printf, 3, 4)));
char* TraceEnterV(char nameBuf[kTraceNameSize], const char* scopeName, const char* detailFmt, va_list args)
    __attribute__((format(printf, 3, 0)));

// Traces the exit of the scope whose name TraceEnter stored in nameBuf:
//   "Leave" <depth+1 blanks> "<<-- " <scopeName> " \n".
// Returns true when a line was written.
bool TraceLeave(char nameBuf[kTraceNameSize]);

// The same behind another debug prefix (at most 15 characters).
char* TraceEnterPrefixedV(const char* prefix, char nameBuf[kTraceNameSize], const char* scopeName,
                          const char* detailFmt, va_list args) __attribute__((format(printf, 4, 0)));
bool TraceLeavePrefixed(const char* prefix, char nameBuf[kTraceNameSize]);

namespace zv::fw {
// The current nesting depth of this library's traced scopes.
LONG TraceDepth();
}  // namespace zv::fw

// Scope guard: traces the entry on construction and the exit on destruction.
// The debug prefix a scope's lines carry.
struct TracePrefix {
  const char* text;
};

class CTraceScope {
 public:
  explicit CTraceScope(const char* scopeName) : CTraceScope(TracePrefix{ZV_DEBUG_PREFIX_USER}, scopeName) {}
  CTraceScope(TracePrefix prefix, const char* scopeName) : m_pszPrefix(prefix.text) {
    m_szName[0] = '\0';
    Enter(scopeName, nullptr);
  }
  CTraceScope(TracePrefix prefix, const char* scopeName, const char* detailFmt, ...)
      __attribute__((format(printf, 4, 5)))
      : m_pszPrefix(prefix.text) {
    m_szName[0] = '\0';
    va_list args;
    va_start(args, detailFmt);
    TraceEnterPrefixedV(m_pszPrefix, m_szName, scopeName, detailFmt, args);
    va_end(args);
  }
  ~CTraceScope() { TraceLeavePrefixed(m_pszPrefix, m_szName); }

  CTraceScope(const CTraceScope&) = delete;
  CTraceScope& operator=(const CTraceScope&) = delete;

 private:
  void Enter(const char* scopeName, const char* detailFmt, ...) __attribute__((format(printf, 3, 4))) {
    va_list args;
    va_start(args, detailFmt);
    TraceEnterPrefixedV(m_pszPrefix, m_szName, scopeName, detailFmt, args);
    va_end(args);
  }
  const char* m_pszPrefix;
  // The name as entered; only its first byte is set when tracing is off (a
  // scope in every drawing call would otherwise clear it all each time).
  char m_szName[kTraceNameSize];
};

#define ZV_TRACE_CONCAT_(a, b) a##b
#define ZV_TRACE_CONCAT(a, b) ZV_TRACE_CONCAT_(a, b)
// ZV_TRACE_SCOPE("CClass::Method()") or ZV_TRACE_SCOPE("CClass::Method()", ": Name = %s", name);
// the lines carry the prefix of the file that opens the scope.
#define ZV_TRACE_SCOPE(...) \
  CTraceScope ZV_TRACE_CONCAT(zvTraceScope_, __LINE__)(TracePrefix{ZV_DEBUG_PREFIX}, __VA_ARGS__)
