// The index-tab page lists.
#include "indextab/tab_page_list.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace zv::indextab {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Tokens between separators; empty tokens are skipped.
std::vector<std::string> Split(const std::string& text, const char* pszSeparators) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (std::string_view(pszSeparators).find(c) != std::string_view::npos) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// A decimal number as the C library reads one (leading blanks, a sign, the
// digits); text without digits reads as 0; saturated far beyond the limits.
long long Number(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
    ++i;
  bool bNegative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) bNegative = s[i++] == '-';
  long long n = 0;
  // Reading stops at the first character that is not a digit, so "12x" gives 12. The cap in each
  // round keeps n * 10 from overflowing on long digit strings.
  for (; i < s.size() && IsDigit(s[i]); ++i) n = std::min<long long>(n * 10 + (s[i] - '0'), 1LL << 40);
  return bNegative ? -n : n;
}

// A full list has no closing 0, so the slot bound is needed as well as the test for zero.
INT Count(const WORD (&pages)[kTabPageSlots]) {
  INT n = 0;
  while (n < kTabPageSlots && pages[n]) ++n;
  return n;
}

bool Listed(const WORD (&pages)[kTabPageSlots], INT n, WORD page) {
  return std::find(pages, pages + n, page) != pages + n;
}

}  // namespace

// Returns 1 for a page outside 2 to 65535 and 2 for page 2 under the cover rule. Page 1 gives 1
// with or without that rule, as the range is tested first.
INT CheckPageNumber(long long nPage, bool bCoverRule) {
  if (nPage < 2 || nPage > 65535) return 1;
  if (bCoverRule && nPage < 3) return 2;
  return 0;
}

// Stops at the first error with a code for it. The list may then be untouched or partly filled, so
// use pages only after kPagesValid.
INT ParsePageListText(const char* pszText, bool bCoverRule, WORD (&pages)[kTabPageSlots]) {
  const std::string text = pszText ? pszText : "";
  // Two numbers with only blanks between them are no list.
  const std::vector<std::string> words = Split(text, " ");
  // "3 5" is refused here, while "3, 5" passes because its first word ends in a comma. Split
  // returns no empty words, so back() has a character to read.
  for (size_t i = 1; i < words.size(); ++i)
    if (IsDigit(words[i - 1].back()) && IsDigit(words[i].back())) return kPagesSyntax;
  std::string joined;
  for (const std::string& w : words) joined += w;

  std::fill(pages, pages + kTabPageSlots, WORD{0});
  if (joined.empty()) return kPagesNone;
  const std::vector<std::string> items = Split(joined, ",\t\n");
  // Item lengths and the item count are checked before any page is stored. Repeated items count
  // towards this limit too.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].size() > kTabPageItemChars) return kPagesOutOfRange;
    if (i >= static_cast<size_t>(kTabPageSlots)) return kPagesTooMany;
  }
  INT n = 0;
  for (const std::string& item : items) {
    // Tested before the split, which skips empty tokens and would read "-5" as plain 5.
    if (item[0] == '-') return kPagesSyntax;
    const std::vector<std::string> parts = Split(item, "-\t\n");
    if (parts.size() > 2) return kPagesSyntax;
    long long numbers[2] = {0, 0};
    for (size_t k = 0; k < parts.size(); ++k) {
      numbers[k] = Number(parts[k]);
      const INT check = CheckPageNumber(numbers[k], bCoverRule);
      if (check == 1) return kPagesOutOfRange;
      if (check == 2) return kPagesBelowThree;
    }
    if (parts.size() == 2) {
      const long long lo = std::min(numbers[0], numbers[1]);
      const long long hi = std::max(numbers[0], numbers[1]);
      // The whole width of the range must fit, even if some of its pages are already listed: with
      // two slots left, "3-5" is refused. This also keeps the unchecked pages[n++] below inside
      // the array.
      if (hi - lo + 1 > kTabPageSlots - n) return kPagesTooMany;
      for (long long p = lo; p <= hi; ++p)
        if (!Listed(pages, n, static_cast<WORD>(p))) pages[n++] = static_cast<WORD>(p);
    } else if (parts.size() == 1) {
      const WORD page = static_cast<WORD>(numbers[0]);
      // Checked before the limit, so repeating a listed page is accepted even when the list is
      // full.
      if (Listed(pages, n, page)) continue;
      if (n >= kTabPageSlots) return kPagesTooMany;
      pages[n++] = page;
    }
  }
  return n == 0 ? kPagesNone : kPagesValid;
}

// Reads what it can instead of refusing. The result is 1 only when an item starts with a minus;
// the pages gathered up to there are kept and counted.
INT ReadPageListText(const char* pszText, bool bCoverRule, WORD (&pages)[kTabPageSlots], bool* pbOverflow,
                     INT* pnCount) {
  std::fill(pages, pages + kTabPageSlots, WORD{0});
  if (pbOverflow) *pbOverflow = false;
  if (pnCount) *pnCount = 0;
  const std::string text = pszText ? pszText : "";
  if (text.empty()) return 0;
  std::vector<std::string> items = Split(text, ",\t\n");
  if (items.size() > static_cast<size_t>(kTabPageSlots)) items.resize(kTabPageSlots);
  INT n = 0;
  INT result = 0;
  for (std::string& item : items) {
    item.resize(std::min(item.size(), kTabPageItemChars));
    if (item[0] == '-') {
      result = 1;
      break;
    }
    // A blank separates the ends of a range here as well, so "3 5" reads as 3 to 5.
    std::vector<std::string> parts = Split(item, "-\t\n ");
    if (parts.empty()) continue;
    if (parts.size() > 2) parts.resize(2);
    long long numbers[2] = {0, 0};
    for (size_t k = 0; k < parts.size(); ++k) {
      long long v = Number(parts[k]);
      // Numbers out of range are pulled in: 0 becomes 1 and 70000 becomes 65535. So this list can
      // hold page 1, which the strict parser refuses, and page 2 stays even under the cover rule.
      if (CheckPageNumber(v, bCoverRule) == 1) v = v > 65535 ? 65535 : 1;
      numbers[k] = v;
    }
    if (parts.size() == 2) {
      const long long lo = std::min(numbers[0], numbers[1]);
      const long long hi = std::max(numbers[0], numbers[1]);
      for (long long p = lo; p <= hi; ++p) {
        if (Listed(pages, n, static_cast<WORD>(p))) continue;
        if (n >= kTabPageSlots) {
          // Raised when a range still has an unlisted page and no slot is left. The break ends
          // this range only; later items are still read.
          if (pbOverflow) *pbOverflow = true;
          break;
        }
        pages[n++] = static_cast<WORD>(p);
      }
    } else {
      const WORD page = static_cast<WORD>(numbers[0]);
      if (!Listed(pages, n, page) && n < kTabPageSlots) pages[n++] = page;
    }
  }
  if (pnCount) *pnCount = Count(pages);
  return result;
}

// Swaps neighbours only when both are non-zero, so the empty slots stay at the end: 9, 4, 0
// becomes 4, 9, 0. One pass per slot is enough for any starting order.
void SortPageList(WORD (&pages)[kTabPageSlots]) {
  for (INT pass = 0; pass < kTabPageSlots; ++pass)
    for (INT i = 0; i + 1 < kTabPageSlots; ++i)
      if (pages[i] && pages[i + 1] && pages[i + 1] < pages[i]) std::swap(pages[i], pages[i + 1]);
}

namespace {

// Kind 1 is one class and all other values together are the second, so kinds 2 and 3 match.
bool SameKindClass(const TabRowPages& a, const TabRowPages& b) {
  return (a.wInsertKind == 1) == (b.wInsertKind == 1);
}

bool Lists(const TabRowPages& row, WORD page) {
  return page && Listed(row.wPages, Count(row.wPages), page);
}

bool ShareAPage(const TabRowPages& a, const TabRowPages& b) {
  for (INT i = 0; i < kTabPageSlots && a.wPages[i]; ++i)
    if (Lists(b, a.wPages[i])) return true;
  return false;
}

// Returns a separate code for each pairing, or 0. The result depends on which row comes first: a
// text tab with several pages against one with a single page gives 2, the reverse gives 8 if the
// first pages match. Of an other row that is a text tab, only the first page is looked at.
INT PairConflict(const TabRowPages& row, const TabRowPages& other) {
  if (row.bTextTab) {
    const bool bSeveral = row.wPages[1] != 0;
    if (other.bTextTab) {
      const WORD page = other.wPages[0];
      if (row.wInsertKind != other.wInsertKind || !page) return 0;
      if (bSeveral) return Lists(row, page) ? 2 : 0;
      return row.wPages[0] == page ? 8 : 0;
    }
    if (!SameKindClass(row, other)) return 0;
    if (bSeveral) return ShareAPage(row, other) ? 1 : 0;
    return Lists(other, row.wPages[0]) ? 4 : 0;
  }
  if (other.bTextTab) return SameKindClass(row, other) && Lists(row, other.wPages[0]) ? 32 : 0;
  // For two rows that are not text tabs, differing kinds are enough once this row has a page; the
  // pages need not overlap.
  return other.wInsertKind != row.wInsertKind && row.wPages[0] ? 16 : 0;
}

// Only pages 1 and 2 can conflict. With both bits set they do, except page 1 with kind 1; with one
// bit set, only page 1 with another kind does; with neither, nothing does.
bool CoverConflict(const TabRowPages& row, const TabCoverFields& cover) {
  if (!cover.bCover) return false;
  for (INT i = 0; i < kTabPageSlots && row.wPages[i]; ++i) {
    const WORD page = row.wPages[i];
    if (page != 1 && page != 2) continue;
    if (cover.bBit2 && cover.bBit3) {
      if (!(page == 1 && row.wInsertKind == 1)) return true;
    } else if (cover.bBit2 != cover.bBit3) {
      if (page == 1 && row.wInsertKind != 1) return true;
    }
  }
  return false;
}

}  // namespace

// Gives the code of the first conflicting row in list order, so later conflicts are not reported.
// The cover is tested last and for text tabs only, and a row index past the end gives -1.
INT FindTabConflictIn(const std::vector<TabRowPages>& rows, size_t nRow, const TabCoverFields& cover) {
  if (nRow >= rows.size()) return -1;
  const TabRowPages& row = rows[nRow];
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i == nRow) continue;
    if (const INT code = PairConflict(row, rows[i])) return code;
  }
  if (row.bTextTab && CoverConflict(row, cover)) return 64;
  return 0;
}

std::vector<size_t> MergePlainInserts(std::vector<TabRowPages>* pRows) {
  std::vector<size_t> removed;
  if (!pRows) return removed;
  std::vector<TabRowPages>& rows = *pRows;
  size_t first = 0;
  while (first < rows.size() && rows[first].bTextTab) ++first;
  if (first >= rows.size()) return removed;
  // Runs from the end down so that erasing a row does not shift those still to be visited. With
  // plain rows at 1, 3 and 4, the result is 4, 3: positions in the list as it was passed in,
  // highest first.
  for (size_t x = rows.size(); x-- > first + 1;) {
    if (rows[x].bTextTab) continue;
    TabRowPages& f = rows[first];
    INT n = Count(f.wPages);
    for (INT i = 0; i < kTabPageSlots && rows[x].wPages[i]; ++i)
      if (n < kTabPageSlots && !Listed(f.wPages, n, rows[x].wPages[i])) f.wPages[n++] = rows[x].wPages[i];
    // Each merged row overwrites the kind, so the one nearest to the first plain row, merged last,
    // decides it.
    f.wInsertKind = rows[x].wInsertKind;
    SortPageList(f.wPages);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(x));
    removed.push_back(x);
  }
  return removed;
}

}  // namespace zv::indextab
