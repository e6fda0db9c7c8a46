// The job-time dialogs' small utilities: a window's size, text trimming and
// tests, digit fields and the e-mail address check.
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/strings.h"
#include "platform/wingdi.h"

namespace zv::ui {

// GetWindowRect gives screen coordinates, which MoveWindow expects for a top-level window; a
// child's position would have to be in its parent's client coordinates. Negative dx or dy shrinks
// the window.
void ResizeWindowBy(HWND hWnd, INT dx, INT dy) {
  RECT rc{};
  if (!hWnd || !GetWindowRect(hWnd, &rc)) return;
  MoveWindow(hWnd, rc.left, rc.top, rc.right - rc.left + dx, rc.bottom - rc.top + dy, TRUE);
}

// The destination must have room for the whole source and its terminator. A null on either side
// leaves everything as it was, and memmove lets the two overlap.
void StrCopyChecked(LPSTR pszDst, LPCSTR pszSrc) {
  if (pszDst && pszSrc) std::memmove(pszDst, pszSrc, std::strlen(pszSrc) + 1);
}

// Trims both ends in place and tells whether anything was removed. With bFlag 1 the ideographic
// space U+3000 counts as blank too.
bool TrimSpacesW(LPWSTR pszText, BYTE bFlag) {
  if (!pszText || !pszText[0]) return false;
  auto blank = [&](WCHAR c) { return c == u' ' || (bFlag == 1 && c == u'\u3000'); };
  size_t n = 0;
  while (pszText[n]) ++n;
  size_t lead = 0;
  while (lead < n && blank(pszText[lead])) ++lead;
  bool bRemoved = lead > 0;
  if (lead) {
    // The + 1 moves the terminator along. For "  ab " n is 5 and lead 2, so 4 units move and n
    // becomes 3; the loop below then takes the last space.
    std::memmove(pszText, pszText + lead, (n - lead + 1) * sizeof(WCHAR));
    n -= lead;
  }
  while (n > 0 && blank(pszText[n - 1])) {
    pszText[--n] = 0;
    bRemoved = true;
  }
  return bRemoved;
}

void StripTrailingColon(LPWSTR pszText) {
  if (!pszText || !pszText[0]) return;
  size_t n = 0;
  while (pszText[n]) ++n;
  // Only one colon is taken: "Name::" becomes "Name:".
  if (pszText[n - 1] == u':') pszText[n - 1] = 0;
}

// The destination needs nLength + 1 bytes. Digits may come as values 0 to 9 or as ASCII, and any
// other byte becomes a terminator: the field 1, '2', 0xFF, 4 reads as "12", although the '4' is
// still written behind it.
LPSTR DigitsToText(LPSTR pszDst, const BYTE* pField, size_t nLength) {
  if (!pszDst) return pszDst;
  std::memset(pszDst, 0, nLength + 1);
  if (!pField) return pszDst;
  for (size_t i = 0; i < nLength; ++i) {
    const BYTE b = pField[i];
    if (b <= 9)
      pszDst[i] = static_cast<CHAR>('0' + b);
    else if (b >= '0' && b <= '9')
      pszDst[i] = static_cast<CHAR>(b);
    else
      pszDst[i] = 0;
  }
  return pszDst;
}

// An empty text passes, so a caller that needs at least one digit must test for that itself.
bool IsAllDigits(LPCSTR pszText) {
  if (!pszText) return false;
  for (; *pszText; ++pszText)
    if (*pszText < '0' || *pszText > '9') return false;
  return true;
}

// Only ASCII digits pass; full-width digits are refused.
bool IsAllDigitsW(LPCWSTR pszText) {
  if (!pszText) return false;
  for (; *pszText; ++pszText)
    if (*pszText < u'0' || *pszText > u'9') return false;
  return true;
}

bool IsAlnumAscii(LPCSTR pszText) {
  if (!pszText) return false;
  for (; *pszText; ++pszText) {
    const char c = *pszText;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Judges by lead bytes: each one gives the length of its sequence, and the scan jumps over the
// rest. C3 A9 steps 2 and keeps the result true; E3 81 82 steps 3 and makes it false. Null and
// empty texts give true.
bool IsUtf8Upto2Bytes(LPCSTR pszUtf8) {
  if (!pszUtf8) return true;
  const auto* p = reinterpret_cast<const unsigned char*>(pszUtf8);
  const size_t n = std::strlen(pszUtf8);
  bool bResult = true;
  size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    size_t step = 0;
    if (b >= 0x01 && b <= 0x7F) {
      step = 1;
    } else if (b >= 0xC0 && b <= 0xDF) {
      step = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      step = 3, bResult = false;
    } else if (b >= 0xF0 && b <= 0xF7) {
      step = 4, bResult = false;
    } else if (b >= 0xF8 && b <= 0xFB) {
      step = 5, bResult = false;
    } else if (b >= 0xFC && b <= 0xFD) {
      step = 6, bResult = false;
    } else {
      break;  // a continuation byte, 0xFE or 0xFF: the scan stops
    }
    i += step;  // never past the terminator: the loop ends at n
  }
  return bResult;
}

namespace {

// Both ends of a range belong to it. Some ranges lie above 0xFFFF, so the caller must join
// surrogate pairs before asking.
bool InScriptBlock(char32_t c) {
  static const char32_t kBlocks[][2] = {
      {0x3040, 0x309F},   {0x30A0, 0x30FF},   {0x31F0, 0x31FF},   {0xFF00, 0xFFEF},   {0x1B000, 0x1B0FF},
      {0x4E00, 0x9FFF},   {0x3400, 0x4DBF},   {0x20000, 0x2A6DF}, {0x2A700, 0x2B73F}, {0x2B740, 0x2B81F},
      {0x3000, 0x303F},   {0x3200, 0x32FF},   {0x3300, 0x33FF},
  };
  for (const auto& b : kBlocks)
    if (c >= b[0] && c <= b[1]) return true;
  return false;
}

// Returns 1 for an accepted address, -1 for an empty or unconvertible one, -3 for a wrong shape,
// -4 for a space and -5 for characters above 0x7F or too much length. The order of the tests
// decides which code is given: "a b" has no @ and answers -3, not -4.
INT ValidateEmail(LPCWSTR pszAddress, UINT uCodePage, size_t cbBuffer) {
  std::string narrow(cbBuffer, '\0');
  if (!pszAddress || !NarrowText(narrow.data(), cbBuffer, pszAddress, uCodePage, uCodePage != 0)) return -1;
  // The string was made cbBuffer long for the conversion; it is cut to the real text so that
  // size() and back() can be used below.
  narrow.resize(std::strlen(narrow.c_str()));
  if (narrow.empty()) return -1;
  bool bWideAbove7F = false;
  size_t cchWide = 0;
  for (; pszAddress[cchWide]; ++cchWide)
    if (pszAddress[cchWide] > 0x7F) bWideAbove7F = true;
  // An address whose 8-bit form does not fit its buffer is refused as one
  // with characters the check cannot take, never checked cut.
  if (cchWide > cbBuffer - 1) return -5;
  if (narrow.find('@') == std::string::npos) return -3;
  if (narrow.find(' ') != std::string::npos) return -4;
  if (bWideAbove7F) return -5;
  const size_t at = narrow.find('@');
  if (at == 0 || at == narrow.size() - 1) return -3;
  const std::string local = narrow.substr(0, at);
  if (narrow.find('@', at + 1) != std::string::npos) return -3;
  if (local.back() == '.' || local.front() == '.') return -3;
  if (narrow.find("..") != std::string::npos) return -3;
  if (narrow.find('.', at + 1) == std::string::npos) return -3;
  if (narrow.back() == '.') return -3;
  return 1;
}

}  // namespace

bool IsExtendedScriptText(LPCSTR pszUtf8, WORD wExtScriptLogin, size_t nMaxChars) {
  if (!pszUtf8 || wExtScriptLogin == 0) return false;
  const std::u16string wide = zv::Utf8ToUtf16(pszUtf8);
  // The limit is counted in UTF-16 units, doubled because a character above 0xFFFF takes two.
  if (wide.size() > 2 * nMaxChars) return false;
  bool bResult = false;
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      // D840 DC0B gives 0x10000 + (0x40 << 10) + 0x0B = 0x2000B, which falls in one of the blocks
      // above.
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    if (InScriptBlock(c)) {
      bResult = true;
    } else if (c >= 0x7F) {
      // One character that is neither below 0x7F nor in a block refuses the whole text, whatever
      // came before it.
      return false;
    } else {
      bResult = true;
    }
  }
  return bResult;
}

// The buffer size includes the terminator: this form takes up to 128 characters, the next one up
// to 256.
INT ValidateEmailAddress(LPCWSTR pszAddress, UINT uCodePage) { return ValidateEmail(pszAddress, uCodePage, 129); }
INT ValidateEmailAddress2(LPCWSTR pszAddress, UINT uCodePage) { return ValidateEmail(pszAddress, uCodePage, 257); }

// With wExtUserLogin 0 only digits pass; with 1 the text passes if its characters take at most two
// UTF-8 bytes, or else if IsExtendedScriptText accepts it. The flags are reset first, and
// bMultiByte can be set even when the answer is false.
bool IsLoginTextAllowed(LPCSTR pszUtf8, WORD wExtUserLogin, WORD wExtScriptLogin, size_t nMaxChars,
                        LoginTextFlags* pFlags) {
  if (pFlags) *pFlags = LoginTextFlags{};
  if (!pszUtf8) return false;
  if (wExtUserLogin == 0) return IsAllDigits(pszUtf8);
  if (wExtUserLogin != 1) return false;
  if (!*pszUtf8) return true;
  if (IsUtf8Upto2Bytes(pszUtf8)) return true;
  if (pFlags) pFlags->bMultiByte = 1;
  if (!IsExtendedScriptText(pszUtf8, wExtScriptLogin, nMaxChars)) return false;
  if (pFlags) pFlags->bExtScript = 1;
  return true;
}

// Tries an allocation of kManageCodeEntryBytes and frees it at once, so the answer holds for that
// size and that moment only.
bool IsOutOfMemory() {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, kManageCodeEntryBytes);
  if (!h) return true;
  GlobalFree(h);
  return false;
}

// The destination must hold kAnsiTextBytes bytes; a failed conversion leaves it empty.
LPSTR CopyString(LPSTR pszDst, LPCWSTR pszSrc) {
  if (!pszDst) return pszDst;
  // Code page 0 with conversion asked for is the system ANSI code page.
  if (!NarrowText(pszDst, kAnsiTextBytes, pszSrc, 0, true)) {
    pszDst[0] = '\0';
    DebugPrint("CWMSettings::CopyString(): Error - Could not convert the string!\n");
  }
  return pszDst;
}

// Both buffers must hold kAnsiTextBytes elements. True means only that the buffers were given; the
// text may still be empty.
bool LoadStringAnsi(CApiPrinterData* pPrinterData, UINT uStringId, LPWSTR pszWide, LPSTR pszAnsi) {
  if (!pszWide || !pszAnsi) return false;
  pszWide[0] = 0;
  pszAnsi[0] = '\0';
  // Unlike LoadUiString, a negative answer empties the text here, so the English fallback is not
  // shown.
  if (pPrinterData && pPrinterData->GetString(uStringId, pszWide, kAnsiTextBytes, nullptr, 0) < 0) pszWide[0] = 0;
  pszWide[kAnsiTextBytes - 1] = 0;
  CopyString(pszAnsi, pszWide);
  return true;
}

}  // namespace zv::ui
