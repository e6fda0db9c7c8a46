// The poster's tile selection and seam numbering: which tiles of a page
// the print range prints, and the numbers that mark the edges to join.
#include <cstring>

#include "framework/page_list.h"
#include "poster/poster.h"

namespace {

// Decimal digits appended without a limit on the number's length: the
// value wraps as an unsigned 32-bit number does.
DWORD AppendDigit(DWORD dwValue, char ch) { return dwValue * 10u + static_cast<DWORD>(ch - '0'); }

}  // namespace

bool IsPosterTileSelected(DWORD dwTile, WORD wPrintRange, const char* pszRange, size_t cchMax) {
  if (wPrintRange == 0) return true;
  if (wPrintRange != 1) return false;
  if (dwTile < 1) return false;
  if (!pszRange || cchMax == 0 || pszRange[0] == '\0') return true;

  DWORD dwFirst = 0, dwLast = 0;
  bool bRange = false;
  for (size_t i = 0; i < cchMax && pszRange[i] != '\0'; ++i) {
    const char ch = pszRange[i];
    if (ch >= '0' && ch <= '9') {
      if (bRange)
        dwLast = AppendDigit(dwLast, ch);
      else
        dwFirst = AppendDigit(dwFirst, ch);
    } else if (ch == ',') {
      if (bRange ? IsPageInRange(dwTile, dwLast, dwFirst) : dwTile == dwFirst) return true;
      dwFirst = dwLast = 0;
      bRange = false;
    } else if (ch == '-') {
      if (bRange) {
        if (IsPageInRange(dwTile, dwLast, dwFirst)) return true;
        // A chain such as 2-4-6 goes on from the end of the range before.
        dwFirst = dwLast;
        dwLast = 0;
      } else {
        bRange = true;
      }
    }
  }
  if (dwFirst == 0 && dwLast == 0) return false;
  return bRange ? IsPageInRange(dwTile, dwLast, dwFirst) : dwTile == dwFirst;
}

PosterSeamNumbers PosterSeamNumbersOf(DWORD dwTiling, DWORD c, DWORD r) {
  PosterSeamNumbers n{0, 0, 0, 0, false};
  const DWORD a = dwTiling & 0xFFFF;
  if (a == 0) return n;
  // The tilings that take other paper (their counts differ by a factor 2)
  // number their bottom edges in their own way.
  int nSpecial = 0;
  switch (dwTiling) {
    case 0x00020001: nSpecial = 1; break;
    case 0x00010002: nSpecial = 2; break;
    case 0x00040002: nSpecial = 3; break;
    case 0x00020004: nSpecial = 4; break;
    default: break;
  }
  const DWORD dwRowStep = 2 * a - 1;
  if (r > 0) n.dwTop = r * dwRowStep - a + c + 1;
  if (c + 1 < a) n.dwRight = r * dwRowStep + c + 1;
  // The last-row test compares the row with the across count, as the
  // numbering of the square tilings has it.
  const bool bFormA = (r + 1 < a || (nSpecial == 1 && r == 0)) && !(nSpecial == 2 && r == 0) && nSpecial != 4;
  const bool bFormB = (nSpecial == 3 && r != 3) || (nSpecial == 4 && r == 0);
  if (bFormA || bFormB) {
    n.dwBottom = r * dwRowStep + a + c;
    n.bBottomPlain = !bFormA;
  }
  if (c > 0) n.dwLeft = r * dwRowStep + c;
  return n;
}
