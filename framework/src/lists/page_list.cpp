// Page lists of the feature modules (page_list.h).
#include "framework/page_list.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kNumberMax = UINT32_MAX;

void AppendDigit(DWORD* pNumber, char c) {
  const DWORD digit = static_cast<DWORD>(c - '0');
  if (*pNumber > (kNumberMax - digit) / 10) {
    *pNumber = kNumberMax;
    return;
  }
  *pNumber = *pNumber * 10 + digit;
}

bool ItemSelects(DWORD dwPage, bool bRange, DWORD dwLast, DWORD dwFirst) {
  return bRange ? IsPageInRange(dwPage, dwLast, dwFirst) : dwPage == dwFirst;
}

bool IsBlank(char c) { return c == ' '; }

}  // namespace

bool IsPageInRange(DWORD dwPage, DWORD dwLast, DWORD dwFirst) {
  if (dwLast > dwFirst) return dwFirst <= dwPage && dwPage <= dwLast;
  return dwLast == 0 && dwPage >= dwFirst;
}

bool IsPageInList(DWORD dwPage, const char* pszList, size_t cchMax) {
  if (dwPage < 1 || !pszList || cchMax == 0 || !pszList[0]) return false;
  DWORD dwFirst = 0;
  DWORD dwLast = 0;
  bool bRange = false;
  for (size_t i = 0; i < cchMax && pszList[i]; ++i) {
    const char c = pszList[i];
    if (c >= '0' && c <= '9') {
      AppendDigit(bRange ? &dwLast : &dwFirst, c);
    } else if (c == ',') {
      if (ItemSelects(dwPage, bRange, dwLast, dwFirst)) return true;
      dwFirst = dwLast = 0;
      bRange = false;
    } else if (c == '-') {
      if (bRange) {
        if (IsPageInRange(dwPage, dwLast, dwFirst)) return true;
        dwFirst = dwLast;
        dwLast = 0;
      } else {
        bRange = true;
      }
    }
  }
  if (dwFirst == 0 && dwLast == 0) return false;
  return ItemSelects(dwPage, bRange, dwLast, dwFirst);
}

bool IsDigitsOnly(const char* psz) {
  if (!psz) return true;
  for (; *psz; ++psz)
    if (*psz < '0' || *psz > '9') return false;
  return true;
}

char* TrimLeadingSpaces(char* psz) {
  if (!psz) return psz;
  size_t n = 0;
  while (IsBlank(psz[n])) ++n;
  if (n) std::memmove(psz, psz + n, std::strlen(psz + n) + 1);
  return psz;
}

char* CutAtSpace(char* psz) {
  if (!psz) return psz;
  if (char* p = std::strchr(psz, ' ')) *p = '\0';
  return psz;
}

char* TrimSpaces(char* psz) { return CutAtSpace(TrimLeadingSpaces(psz)); }

bool CheckPageListChars(const char* pszList) {
  if (!pszList || !pszList[0]) return true;
  if (pszList[0] == '0') return false;
  for (size_t i = 0; pszList[i]; ++i) {
    const char c = pszList[i];
    if (!((c >= '0' && c <= '9') || c == '-' || c == ',')) return false;
    if (i >= 2 && c == '0' && (pszList[i - 1] == '-' || pszList[i - 1] == ',')) return false;
  }
  return true;
}

bool CheckPageRangeItem(char* pszItem) {
  if (!pszItem) return false;
  const size_t cch = std::strlen(pszItem);
  if (cch && (pszItem[0] == '-' || pszItem[cch - 1] == '-')) return false;
  const char* pHyphen = std::strchr(pszItem, '-');
  if (!pHyphen) return IsDigitsOnly(TrimSpaces(pszItem));
  if (std::strchr(pHyphen + 1, '-')) return false;
  const size_t cchFirst = static_cast<size_t>(pHyphen - pszItem);
  const size_t cchSecond = cch - cchFirst - 1;
  if (cchFirst > kPageListItemChars || cchSecond > kPageListItemChars) return false;
  std::string first(pszItem, cchFirst);
  std::string second(pHyphen + 1, cchSecond);
  return IsDigitsOnly(TrimSpaces(first.data())) && IsDigitsOnly(TrimSpaces(second.data()));
}

bool CheckPageList(char* pszList) {
  if (!pszList || pszList[0] == ',') return false;
  if (!std::strchr(pszList, ',')) {
    TrimSpaces(pszList);
    return pszList[0] && CheckPageRangeItem(pszList);
  }
  const char* p = pszList;
  for (;;) {
    const char* pComma = std::strchr(p, ',');
    const size_t cch = pComma ? static_cast<size_t>(pComma - p) : std::strlen(p);
    if (cch == 0 || cch > kPageListItemChars) return false;
    std::string item(p, cch);
    if (!CheckPageRangeItem(item.data())) return false;
    if (!pComma) return true;
    p = pComma + 1;
  }
}
