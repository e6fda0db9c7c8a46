// The page lists of the index-tab settings dialog: the page box's text read
// into the 50 page numbers of a tab row, strictly (with a result code the
// dialog turns into its message) or leniently (while the user types), the
// page-number limits and the sort. The text is the user's: every count is
// bounded by the list's 50 places and every number by the page limits.
#pragma once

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

}  // namespace zv::indextab
