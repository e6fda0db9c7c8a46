// The PDEV's text and number routines, over the platform's string helpers.
#include "framework/pdev_text.h"

#include <cstring>
#include <string_view>

#include "platform/memory.h"
#include "platform/strings.h"

void* ClearBytes(void* pBuffer, size_t cb) {
  if (cb) std::memset(pBuffer, 0, cb);
  return pBuffer;
}

size_t TextLength(LPCSTR pszText) { return static_cast<size_t>(lstrlenA(pszText)); }

LPSTR CopyText(LPSTR pszDest, LPCSTR pszSource) { return lstrcpyA(pszDest, pszSource); }

LPSTR AppendText(LPSTR pszDest, LPCSTR pszSource) { return lstrcatA(pszDest, pszSource); }

int CompareText(LPCSTR pszA, LPCSTR pszB) {
  const int r = std::strcmp(pszA ? pszA : "", pszB ? pszB : "");
  return (r > 0) - (r < 0);
}

size_t BoundedWideLength(LPCWSTR pszText) { return zv::StrLenN(pszText, kPdevPathChars); }

LPWSTR CopyWidePath(LPWSTR pszDest, LPCWSTR pszSource) {
  zv::StrCopy(pszDest, kPdevPathChars, std::u16string_view(pszSource ? pszSource : u"", BoundedWideLength(pszSource)));
  return pszDest;
}

LPWSTR AppendWidePath(LPWSTR pszDest, LPCWSTR pszSource) {
  const size_t used = BoundedWideLength(pszDest);
  if (used + 1 >= kPdevPathChars) {
    pszDest[kPdevPathChars - 1] = 0;
    return pszDest;
  }
  zv::StrCopy(pszDest + used, kPdevPathChars - used,
              std::u16string_view(pszSource ? pszSource : u"", BoundedWideLength(pszSource)));
  return pszDest;
}

int CompareWide(LPCWSTR pszA, LPCWSTR pszB) { return zv::StrCmp(pszA ? pszA : u"", pszB ? pszB : u""); }

LPCWSTR FindLastWideChar(LPCWSTR pszText, WCHAR ch) {
  if (!pszText) return nullptr;
  LPCWSTR pLast = nullptr;
  for (LPCWSTR p = pszText; *p; ++p)
    if (*p == ch) pLast = p;
  return ch == 0 ? pszText + zv::StrLen(pszText) : pLast;
}

LPSTR NarrowText(LPSTR pszDest, LPCWSTR pszSource) {
  size_t n = 0;
  for (; pszSource && pszSource[n]; ++n) pszDest[n] = static_cast<char>(pszSource[n] & 0xFF);
  pszDest[n] = 0;
  return pszDest;
}

int CompareWideN(LPCWSTR pszA, LPCWSTR pszB, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int d = static_cast<int>(pszA[i]) - static_cast<int>(pszB[i]);
    if (d != 0 || pszA[i] == 0) return d;
  }
  return 0;
}

LPCWSTR FindWideText(LPCWSTR pszText, LPCWSTR pszPattern) {
  const size_t cchPattern = BoundedWideLength(pszPattern);
  if (!pszText || cchPattern == 0) return nullptr;
  const std::u16string_view text(pszText, BoundedWideLength(pszText));
  const size_t at = zv::Find(text, std::u16string_view(pszPattern, cchPattern));
  return at == std::u16string_view::npos ? nullptr : pszText + at;
}

LONG ScaleRounded(LONG a, LONG b, LONG c) { return MulDiv(a, b, c); }

LPCWSTR FilePart(LPCWSTR pszPath) {
  if (!pszPath) return nullptr;
  LPCWSTR pSlash = FindLastWideChar(pszPath, u'\\');
  return pSlash ? pSlash + 1 : pszPath;
}
