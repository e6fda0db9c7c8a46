// The page lists of the Publishing tab as text: the insert pages (edit 1403,
// at most 50 pages) and the chapter start pages (edit 1406, at most 100).
//
// A list is typed as numbers and ranges separated by commas ("3, 7-9").
// These routines check what may be typed, parse a text into page numbers
// under the list's bounds, tidy a text in place and build the text back from
// stored numbers. They touch no window and no settings, so the page and the
// fuzz target share them.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace publishing {

// The results of ParsePageList (0 is success).
enum PageListResult : INT {
  kPageListOk = 0,
  kPageListSyntax = 1,       // "1 2", "-3", "1-2-3"
  kPageListTooMany = 2,      // more entries or pages than the list holds
  kPageListOutOfRange = 3,   // a number outside 2..max
  kPageListEmpty = 4,        // no page at all
  kPageListCoverRange = 6,   // a number outside 3..max (both front-cover faces printed)
};

// The shape of one list.
struct PageListLimits {
  INT nEntries;   // numbers the list holds
  INT nMaxPage;   // the highest page number
};
inline constexpr PageListLimits kInsertPageLimits{50, 65535};
inline constexpr PageListLimits kChapterPageLimits{100, 999};

// The characters of a text the edits keep: at most this many bytes with the
// terminator (the edits hold 509 characters).
inline constexpr size_t kPageListTextBytes = 510;
// An entry between commas is read within its first 11 characters.
inline constexpr size_t kPageListEntryChars = 11;
// The parser reads at most this many characters of a text.
inline constexpr size_t kPageListReadChars = 521;

// 0 when nPage lies in the list's bounds; 1 when it does not and the lower
// bound is 2; 2 when it does not and the lower bound is 3 (bBothFrontFaces:
// the cover takes pages 1 and 2).
INT CheckPage(const PageListLimits& limits, LONGLONG nPage, bool bBothFrontFaces);

// Parses pszText into pNumbers (room for limits.nEntries numbers); the pages
// taken are written from index 0 in the order first met, without
// duplicates; positions after the last page are left as they were.
// *pnTaken (when given) gets the count. bSectionOn: an empty text is an
// error before anything else is read (it is one in the end anyway).
INT ParsePageList(const char* pszText, const PageListLimits& limits, bool bSectionOn, bool bBothFrontFaces,
                  INT* pNumbers, INT* pnTaken = nullptr);

// True when every character is a digit, "-", "," or a blank.
bool IsPageListText(const char* pszText);

// Rewrites the text in place as its items (split at blanks and commas)
// separated by ", ". Nothing is written at or past pszText[cbText - 1]
// except the terminator; a text that would not fit keeps its items up to
// the last one that fits. A text of separators only becomes empty.
void NormalizePageList(char* pszText, size_t cbText);

// The text of stored numbers (read up to the first 0, within nCount):
// "3,7,12". Cut, on a number, to cbText bytes with the terminator.
void FormatPageList(const WORD* pNumbers, INT nCount, char* pszText, size_t cbText);
void FormatPageList(const INT* pNumbers, INT nCount, char* pszText, size_t cbText);

}  // namespace publishing
