// The page lists of the index-tab settings dialog: the page box's text read
// into the 50 page numbers of a tab row, strictly (with a result code the
// dialog turns into its message) or leniently (while the user types), the
// page-number limits and the sort. The text is the user's: every count is
// bounded by the list's 50 places and every number by the page limits.
#pragma once

#include <vector>

#include "platform/types.h"

namespace zv::indextab {

inline constexpr INT kTabPageSlots = 50;
// Items longer than this are refused (strict) or cut (lenient).
inline constexpr size_t kTabPageItemChars = 11;

// Results of ParsePageListText.
enum TabPageListResult : INT {
  kPagesValid = 0,
  kPagesSyntax = 1,       // message 520
  kPagesTooMany = 2,      // messages 521 and 61132
  kPagesOutOfRange = 3,   // message 345 (also an item longer than 11 characters)
  kPagesNone = 4,         // message 527
  kPagesBelowThree = 6,   // message 528
};

// A plain insert's page number: 0 valid (2 to 65535, or 3 to 65535 under the
// cover rule, both cover bits set), 1 outside 2 to 65535, 2 outside 3 to
// 65535 while the cover rule is in force.
INT CheckPageNumber(long long nPage, bool bCoverRule);

// The strict parser: the list is emptied (except when the blanks already
// give a syntax error) and filled from the text; the result code.
INT ParsePageListText(const char* pszText, bool bCoverRule, WORD (&pages)[kTabPageSlots]);

// The lenient reader: the list is emptied and filled as far as the text
// allows, numbers outside 2 to 65535 are corrected (below 2 to 1, above to
// 65535); 1 when an item starts with a minus (the pages read so far stay),
// else 0. *pbOverflow: a range did not fit; *pnCount: the pages listed.
INT ReadPageListText(const char* pszText, bool bCoverRule, WORD (&pages)[kTabPageSlots], bool* pbOverflow,
                     INT* pnCount);

// Ascending order by neighbour exchanges over the 50 places (a gap stops a
// number from moving past it).
void SortPageList(WORD (&pages)[kTabPageSlots]);

// What the conflict rules see of one row of the dialog's list: a text tab
// (one page, or several) or a plain insert (up to 50 pages), its insert kind
// and its page list (ending at the first 0).
struct TabRowPages {
  bool bTextTab = false;
  WORD wInsertKind = 0;
  WORD wPages[kTabPageSlots] = {};
};

// The cover fields of the main block: +116 bit 0 a cover, +124 bits 2 and 3.
struct TabCoverFields {
  bool bCover = false;
  bool bBit2 = false;
  bool bBit3 = false;
};

// Conflict codes of a row against the others (first met, in row order):
// 1 text tab of several pages against a plain insert, 2 against a text tab,
// 4 text tab of one page against a plain insert, 8 against a text tab, 16
// plain inserts of different kinds, 32 plain insert against a text tab, 64
// a text tab on the cover's pages; 0 none, -1 no such row.
INT FindTabConflictIn(const std::vector<TabRowPages>& rows, size_t nRow, const TabCoverFields& cover);

// The merge of the plain inserts into the first: every later plain insert,
// from the last row up, gives its pages (unless listed or the list is full)
// and its kind; the first's list is sorted. The merged rows are removed; the
// indices removed (from the last up) are returned.
std::vector<size_t> MergePlainInserts(std::vector<TabRowPages>* pRows);

}  // namespace zv::indextab
