// CPrinterData: small accessors of the object and its user debug lines.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/printer_data.h"

namespace {

// Nesting depth of DebugPrintUserMsg lines; it only indents them.
std::atomic<INT> g_userMsgDepth{0};

constexpr size_t kUserMsgMax = 511;  // characters of the formatted message

}  // namespace

CApiPrinterData* CPrinterData::SetOwnerData(void* pOwnerData) {
  m_pOwnerData = pOwnerData;
  return this;
}

void* CPrinterData::GetOwnerData() { return m_pOwnerData; }

// The caller provides room for the source and its terminator. A null source
// copies as an empty text.
LPSTR CPrinterData::StrCopyA(LPSTR pszDest, LPCSTR pszSource) {
  if (!pszDest) return nullptr;
  if (!pszSource) {
    pszDest[0] = '\0';
    return pszDest;
  }
  std::memmove(pszDest, pszSource, std::strlen(pszSource) + 1);
  return pszDest;
}

LPWSTR CPrinterData::StrCopyW(LPWSTR pszDest, LPCWSTR pszSource) {
  if (!pszDest) return nullptr;
  size_t cch = 0;
  if (pszSource)
    while (pszSource[cch]) ++cch;
  if (pszSource) std::memmove(pszDest, pszSource, cch * sizeof(WCHAR));
  pszDest[cch] = u'\0';
  return pszDest;
}

BYTE CPrinterData::GetLoadDevModeState() { return m_bLoadDevModeState; }

INT CPrinterData::DebugPrintUserMsg(const char* pszFormat, ...) {
  if (!IsDebug()) return 0;
  const INT nDepth = g_userMsgDepth.fetch_add(1, std::memory_order_relaxed);
  char message[kUserMsgMax + 1] = {};
  if (pszFormat) {
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(message, sizeof(message), pszFormat, args);
    va_end(args);
  }
  std::string line = ZV_DEBUG_PREFIX_USER;
  line += "  Msg";
  line.append(static_cast<size_t>(nDepth > 0 ? nDepth : 0) + 2, ' ');
  line += " #### ";
  line += message;
  line += '\n';
  OutputDebugStringA(line.c_str());
  g_userMsgDepth.fetch_sub(1, std::memory_order_relaxed);
  return nDepth;
}
