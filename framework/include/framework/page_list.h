// Page lists of the feature modules that print on chosen pages (security
// package, watermark): the membership test of a page number, the typing
// filter and the full check of a list the user types, and the small text
// operations they use. Lists are narrow texts such as "1,3,5-12"; an open
// range "5-" reaches every later page.
//
// Lists come from DEVMODE blocks and edit boxes, so every reader takes a
// bound and never reads past it or past a terminator.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Characters of one side of a range, or of one item, that the check takes.
inline constexpr size_t kPageListItemChars = 33;

// Whether the page lies in the range from first to last: with last greater
// than first, first <= page <= last; otherwise only an open range (last 0)
// selects, from first on. 8-5 and 3-3 select nothing.
bool IsPageInRange(DWORD dwPage, DWORD dwLast, DWORD dwFirst);

// Whether the page is listed in the first cchMax characters of the text (or
// up to its terminator). A page below 1 and an empty text are not listed.
// Numbers are read in decimal (a number beyond 32 bits stays at the largest
// value); a comma ends an item, a hyphen opens a range, and a hyphen inside a
// range goes on from the range's end (2-4-6 covers 2 to 6); other
// characters are skipped.
bool IsPageInList(DWORD dwPage, const char* pszList, size_t cchMax);

// Text operations in place (narrow text, null as nothing): every character
// "0" to "9" (true for an empty text); leading blanks removed; the text ended
// at its first blank; both in that order. Each returns its text.
bool IsDigitsOnly(const char* psz);
char* TrimLeadingSpaces(char* psz);
char* CutAtSpace(char* psz);
char* TrimSpaces(char* psz);

// The typing filter, for the text after each change: empty is fine; a first
// "0" is not; only digits, "-" and "," are allowed; from the third character
// on, a "0" right after "-" or "," is refused.
bool CheckPageListChars(const char* pszList);

// One item of a list ("12", "3-7", "5 - 9"): no "-" at either end and at most
// one "-"; each side, trimmed, holds digits only and is at most
// kPageListItemChars characters long (the first may be empty, the second
// too). An item without "-" is trimmed in place.
bool CheckPageRangeItem(char* pszItem);

// A whole list: not starting with ",", no empty item (so not ending with
// ","), each item at most kPageListItemChars characters and accepted by
// CheckPageRangeItem. A list without commas is trimmed in place and must not
// end up empty.
bool CheckPageList(char* pszList);
