/*
 * Answers yes-or-no questions about the Windows version and the UI language, shortens texts at
 * their dots and maps a language byte to a help code. The functions keep no state and can be
 * called in any order. The language tests begin with the low byte of the language word, so
 * sublanguages share an answer except where a full value is compared.
 */
#include "framework/ui/ui_language.h"

#include "platform/version.h"

namespace zv::ui {
namespace {

// A failed query reads as version 0, which makes each of the version tests answer false. Major
// version 6 passes the > 5 test but not the > 9 one.
DWORD ReportedMajorVersion() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  if (!GetVersionExW(&v)) return 0;
  return v.dwMajorVersion;
}

bool StartsWithDots(LPCWSTR p) { return p[0] == u'.' && p[1] == u'.' && p[2] == u'.'; }

}  // namespace

bool IsWin2000OrLater() { return ReportedMajorVersion() > 4; }
bool IsWinVistaOrLater() { return ReportedMajorVersion() > 5; }
bool IsWin10OrLater() { return ReportedMajorVersion() > 9; }

bool IsVistaLayoutLanguage(WORD wLanguage) {
  switch (wLanguage & 0xFF) {
    case 7:
    case 9:
    case 10:
    case 16:
    case 19:
      return true;
    case 12:
      // Decided on the whole word: 0x040C has low byte 12 and passes, 0x0C0C has it too and does
      // not.
      return wLanguage != 0x0C0C;
    case 22:
      return wLanguage != 0x0816;
    default:
      return false;
  }
}

bool IsRTLLanguage(WORD wLanguage) {
  const WORD wPrimary = wLanguage & 0xFF;
  return wPrimary == 1 || wPrimary == 13 || wPrimary == 41;
}

void TrimEllipsis(LPWSTR pszText, WORD wLanguage) {
  if (!pszText) return;
  // The first "..." (each of its three characters checked before the next
  // is read, so a text ending in "." or ".." is never read past its end).
  LPWSTR pDots = nullptr;
  for (LPWSTR p = pszText; *p; ++p) {
    if (StartsWithDots(p)) {
      pDots = p;
      break;
    }
  }
  if (IsRTLLanguage(wLanguage)) {
    if (!pDots) return;
    LPWSTR pTo = pDots;
    // The write position stays three units behind the read position and the terminator is copied
    // last, so "...abc" becomes "abc" in place.
    for (LPCWSTR pFrom = pDots + 3;; ++pFrom, ++pTo) {
      *pTo = *pFrom;
      if (!*pFrom) break;
    }
    return;
  }
  if (pDots) {
    *pDots = 0;
    return;
  }
  // Reached only without "...": "Exit? Now" is cut to "Exit".
  for (LPWSTR p = pszText; *p; ++p) {
    if (*p == u'?') {
      *p = 0;
      return;
    }
  }
}

const char* ContextHelpCode(BYTE bLanguage) {
  switch (bLanguage) {
    case 5: return "CZ";
    case 7: return "DE";
    case 9: return "EN";
    case 10: return "SP";
    case 12: return "FR";
    case 16: return "IT";
    case 17: return "JP";
    case 21: return "PL";
    case 22: return "PT";
    case 25: return "RU";
    case 192: return "CS";
    case 193: return "CT";
    // Callers have to expect null for a language not listed.
    default: return nullptr;
  }
}

bool KeepsTemplateFontForNarrowText(WORD wLanguage) {
  switch (wLanguage & 0xFF) {
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 16:
    case 19:
    case 20:
    case 22:
    case 29:
      return true;
    default:
      return false;
  }
}

}  // namespace zv::ui
