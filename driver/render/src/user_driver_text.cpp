// The user driver's text conversions.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "platform/strings.h"
#include "render/user_driver.h"

// ---- text conversions ----------------------------------------------------------

LPWSTR CUserDriver::CopyString(LPWSTR pszOut, size_t cchOut, LPCSTR pszIn, bool bForce) {
  if (!pszOut || cchOut == 0) return pszOut;
  pszOut[0] = 0;
  if (!pszIn) return pszOut;
  const size_t cchIn = std::strlen(pszIn);
  if (bForce || m_uCodePage != 0) {
    const int cchMax = static_cast<int>(std::min<size_t>(cchOut, 0x7FFFFFFF));
    if (MultiByteToWideChar(m_uCodePage, 0, pszIn, -1, pszOut, cchMax) == 0) {
      DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
      pszOut[cchOut - 1] = 0;
    }
    return pszOut;
  }
  const size_t n = std::min(cchIn, cchOut - 1);
  for (size_t i = 0; i < n; ++i) pszOut[i] = static_cast<BYTE>(pszIn[i]);
  pszOut[n] = 0;
  return pszOut;
}

LPSTR CUserDriver::CopyString(LPSTR pszOut, LPCWSTR pszIn, bool bForce) {
  if (!pszOut) return pszOut;
  pszOut[0] = 0;
  if (!pszIn) return pszOut;
  if (bForce || m_uCodePage != 0) {
    if (WideCharToMultiByte(m_uCodePage, 0, pszIn, -1, pszOut, static_cast<int>(kCopyStringBytes), nullptr,
                            nullptr) == 0) {
      DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
      pszOut[kCopyStringBytes - 1] = 0;
    }
    return pszOut;
  }
  size_t n = 0;
  while (n + 1 < kCopyStringBytes && pszIn[n]) {
    pszOut[n] = static_cast<char>(pszIn[n] & 0xFF);
    ++n;
  }
  pszOut[n] = 0;
  return pszOut;
}

LPSTR ConvertToMultiByte(LPSTR pszOut, LPCWSTR pszIn, UINT uCodePage) {
  if (!pszOut) return pszOut;
  pszOut[0] = 0;
  if (!pszIn) return pszOut;
  const size_t cchIn = std::u16string_view(pszIn).size();
  const int cchText = static_cast<int>(std::min<size_t>(cchIn, 0x7FFFFFFF));
  int cb = cchText ? WideCharToMultiByte(uCodePage, 0, pszIn, cchText, pszOut,
                                         static_cast<int>(kConvertToMultiByteBytes - 1), nullptr, nullptr)
                   : 0;
  if (cb > 0) {
    pszOut[cb] = 0;
    return pszOut;
  }
  size_t n = 0;
  while (n + 1 < kConvertToMultiByteBytes && pszIn[n]) {
    pszOut[n] = static_cast<char>(pszIn[n] & 0xFF);
    ++n;
  }
  pszOut[n] = 0;
  return pszOut;
}
