// The page-list texts of the Publishing tab: the check of typed characters,
// the parser with its bounds, the tidier and the text of stored numbers.
#include "publishing/page_lists.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace publishing {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal value of the leading digits (0 without any); held at a value
// above every bound instead of wrapping.
LONGLONG LeadingNumber(const std::string& s) {
  LONGLONG v = 0;
  for (char c : s) {
    if (!IsDigit(c)) break;
    v = v * 10 + (c - '0');
    if (v > 10000000) v = 10000000;
  }
  return v;
}

// Splits at any of the separators; empty pieces are dropped.
std::vector<std::string> Split(const std::string& text, const char* pszSeparators) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    if (std::strchr(pszSeparators, c) && c != '\0') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

bool Holds(const INT* pNumbers, INT nTaken, INT nPage) {
  for (INT i = 0; i < nTaken; ++i)
    if (pNumbers[i] == nPage) return true;
  return false;
}

template <typename T>
void Format(const T* pNumbers, INT nCount, char* pszText, size_t cbText) {
  if (!pszText || cbText == 0) return;
  pszText[0] = '\0';
  if (!pNumbers) return;
  std::string out;
  for (INT i = 0; i < nCount; ++i) {
    const LONGLONG n = static_cast<LONGLONG>(pNumbers[i]);
    if (n <= 0) break;
    std::string item = (i > 0 ? "," : "") + std::to_string(n);
    if (out.size() + item.size() + 1 > cbText) break;
    out += item;
  }
  std::memcpy(pszText, out.c_str(), out.size() + 1);
}

}  // namespace

INT CheckPage(const PageListLimits& limits, LONGLONG nPage, bool bBothFrontFaces) {
  const LONGLONG nLow = bBothFrontFaces ? 3 : 2;
  if (nPage >= nLow && nPage <= limits.nMaxPage) return 0;
  return bBothFrontFaces ? 2 : 1;
}

INT ParsePageList(const char* pszText, const PageListLimits& limits, bool bSectionOn, bool bBothFrontFaces,
                  INT* pNumbers, INT* pnTaken) {
  if (pnTaken) *pnTaken = 0;
  if (!pNumbers || limits.nEntries <= 0) return kPageListEmpty;
  std::string text;
  if (pszText) text.assign(pszText, strnlen(pszText, kPageListReadChars));

  // Blanks: two words in a row that both end in a digit are two numbers
  // without a separator.
  std::string joined;
  bool bPrevDigit = false;
  for (const std::string& word : Split(text, " ")) {
    const bool bDigit = IsDigit(word.back());
    if (bDigit && bPrevDigit) return kPageListSyntax;
    bPrevDigit = bDigit;
    joined += word;
  }
  if (bSectionOn && joined.empty()) return kPageListEmpty;

  std::vector<std::string> entries = Split(joined, ",\t\n");
  if (static_cast<LONGLONG>(entries.size()) > limits.nEntries) return kPageListTooMany;

  INT nTaken = 0;
  for (std::string entry : entries) {
    if (entry.size() > kPageListEntryChars) entry.resize(kPageListEntryChars);
    if (entry[0] == '-') return kPageListSyntax;
    LONGLONG numbers[2] = {0, 0};
    INT nNumbers = 0;
    for (const std::string& piece : Split(entry, "-\t\n")) {
      if (nNumbers == 2) return kPageListSyntax;
      const LONGLONG n = LeadingNumber(piece);
      const INT check = CheckPage(limits, n, bBothFrontFaces);
      if (check == 1) return kPageListOutOfRange;
      if (check == 2) return kPageListCoverRange;
      numbers[nNumbers++] = n;
    }
    if (nNumbers == 2) {
      const LONGLONG lo = std::min(numbers[0], numbers[1]);
      const LONGLONG hi = std::max(numbers[0], numbers[1]);
      if (limits.nEntries - nTaken < hi - lo + 1) return kPageListTooMany;
      for (LONGLONG p = lo; p <= hi; ++p)
        if (!Holds(pNumbers, nTaken, static_cast<INT>(p))) pNumbers[nTaken++] = static_cast<INT>(p);
    } else if (nNumbers == 1) {
      const INT p = static_cast<INT>(numbers[0]);
      if (!Holds(pNumbers, nTaken, p)) {
        if (nTaken >= limits.nEntries) return kPageListTooMany;
        pNumbers[nTaken++] = p;
      }
    }
  }
  if (pnTaken) *pnTaken = nTaken;
  return nTaken == 0 ? kPageListEmpty : kPageListOk;
}

bool IsPageListText(const char* pszText) {
  if (!pszText) return true;
  for (const char* p = pszText; *p; ++p)
    if (!IsDigit(*p) && *p != '-' && *p != ',' && *p != ' ') return false;
  return true;
}

void NormalizePageList(char* pszText, size_t cbText) {
  if (!pszText || cbText == 0) return;
  const std::string text(pszText, strnlen(pszText, cbText));
  std::string out;
  for (const std::string& item : Split(text, " ,")) {
    const size_t cbSep = out.empty() ? 0 : 2;
    if (out.size() + cbSep + item.size() + 1 > cbText) break;
    if (cbSep) out += ", ";
    out += item;
  }
  std::memcpy(pszText, out.c_str(), out.size() + 1);
}

void FormatPageList(const WORD* pNumbers, INT nCount, char* pszText, size_t cbText) {
  Format(pNumbers, nCount, pszText, cbText);
}

void FormatPageList(const INT* pNumbers, INT nCount, char* pszText, size_t cbText) {
  Format(pNumbers, nCount, pszText, cbText);
}

}  // namespace publishing
