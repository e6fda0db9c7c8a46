/*
 * Converts interface texts between UTF-16 and 8-bit code pages, loads them from the printer data
 * and removes access-key marks. Both converters empty a usable destination before they start and
 * terminate what they write, so a caller that ignores the result still has a valid string. Text
 * that is too long is cut rather than refused, and a converted text is not cut inside a surrogate
 * pair. A false result therefore means bad arguments or a failed conversion, not a cut.
 */
#include "framework/ui/dialog_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/printer_data_api.h"
#include "platform/strings.h"

namespace zv::ui {
namespace {

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

size_t WideLength(LPCWSTR p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

}  // namespace

// Without bConvert only the low byte of each unit is kept, so U+0141 becomes 0x41, and the code
// page is ignored.
bool NarrowText(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc, UINT uCodePage, bool bConvert) {
  if (!pszDst || cbDst == 0) return false;
  pszDst[0] = '\0';
  if (!pszSrc || !pszSrc[0]) return true;
  const size_t cbRoom = std::min(cbDst, kMaxConvertBytes) - 1;  // the terminator's byte kept
  const size_t cchSrc = WideLength(pszSrc);
  if (!bConvert) {
    const size_t n = std::min(cchSrc, cbRoom);
    for (size_t i = 0; i < n; ++i) pszDst[i] = static_cast<char>(pszSrc[i] & 0xFF);
    pszDst[n] = '\0';
    return true;
  }
  if (cchSrc > static_cast<size_t>(INT32_MAX)) return false;
  const int cbNeeded =
      WideCharToMultiByte(uCodePage, 0, pszSrc, static_cast<int>(cchSrc), nullptr, 0, nullptr, nullptr);
  if (cbNeeded <= 0) return false;
  // The needed size was asked for first, so a text that fits is converted in one call; only a
  // longer one takes the slower loop below.
  if (static_cast<size_t>(cbNeeded) <= cbRoom) {
    const int n = WideCharToMultiByte(uCodePage, 0, pszSrc, static_cast<int>(cchSrc), pszDst,
                                      static_cast<int>(cbRoom), nullptr, nullptr);
    if (n <= 0) {
      pszDst[0] = '\0';
      return false;
    }
    pszDst[n] = '\0';
    return true;
  }
  // Too long: whole characters, one at a time, while they fit.
  size_t cbUsed = 0;
  for (size_t i = 0; i < cchSrc;) {
    // The two halves of a surrogate pair must be converted together, since neither half is a
    // character alone.
    const size_t cch = (IsHighSurrogate(pszSrc[i]) && i + 1 < cchSrc && IsLowSurrogate(pszSrc[i + 1])) ? 2 : 1;
    char one[16];
    const int cb = WideCharToMultiByte(uCodePage, 0, pszSrc + i, static_cast<int>(cch), one, sizeof(one), nullptr,
                                       nullptr);
    if (cb <= 0) {
      pszDst[0] = '\0';
      return false;
    }
    // With room for 4 bytes and two characters of 3 bytes each, the first is copied and 3 + 3 > 4
    // ends the loop, so no character is left half written.
    if (cbUsed + static_cast<size_t>(cb) > cbRoom) break;
    std::memcpy(pszDst + cbUsed, one, static_cast<size_t>(cb));
    cbUsed += static_cast<size_t>(cb);
    i += cch;
  }
  pszDst[cbUsed] = '\0';
  return true;
}

bool WidenText(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, UINT uCodePage, bool bConvert) {
  if (!pszDst || cchDst == 0) return false;
  pszDst[0] = u'\0';
  if (!pszSrc || !pszSrc[0]) return true;
  // The scan stops at the limit, so a longer source is not measured to its end.
  size_t cbSrc = strnlen(pszSrc, kMaxConvertBytes);
  if (!bConvert) {
    const size_t n = std::min(cbSrc, cchDst - 1);
    for (size_t i = 0; i < n; ++i) pszDst[i] = static_cast<WCHAR>(static_cast<unsigned char>(pszSrc[i]));
    pszDst[n] = u'\0';
    return true;
  }
  if (cbSrc == kMaxConvertBytes) {
    // Read no further than the limit, ending on a character's first byte.
    LPCSTR p = pszSrc;
    const WORD wPage = static_cast<WORD>(uCodePage == 0 ? GetACP() : uCodePage);
    while (*p) {
      LPCSTR next = CharNextExA(wPage, p, 0);
      if (next == p || static_cast<size_t>(next - pszSrc) > kMaxConvertBytes) break;
      p = next;
    }
    cbSrc = static_cast<size_t>(p - pszSrc);
  }
  const int cchNeeded = MultiByteToWideChar(uCodePage, 0, pszSrc, static_cast<int>(cbSrc), nullptr, 0);
  if (cchNeeded <= 0) return false;
  std::u16string wide(static_cast<size_t>(cchNeeded), u'\0');
  if (MultiByteToWideChar(uCodePage, 0, pszSrc, static_cast<int>(cbSrc), wide.data(), cchNeeded) != cchNeeded) {
    return false;
  }
  size_t n = std::min(wide.size(), cchDst - 1);
  // If the last unit kept is the first half of a pair whose second half is cut off, it is dropped
  // too.
  if (n > 0 && n < wide.size() && IsHighSurrogate(wide[n - 1]) && IsLowSurrogate(wide[n])) --n;
  std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), pszDst);
  pszDst[n] = u'\0';
  return true;
}

bool LoadUiString(CApiPrinterData* pPrinterData, UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer) {
  if (!pszBuffer || cchBuffer == 0) return false;
  pszBuffer[0] = u'\0';
  // Having nothing to load counts as success with an empty text; false is kept for an unusable
  // buffer.
  if (!pPrinterData || uStringId == 0) return true;
  // A string missing in the interface language answers -1 with the English
  // text in the buffer: a label shows that text rather than none. The buffer
  // is empty when English lacks the string too.
  pPrinterData->GetString(uStringId, pszBuffer, cchBuffer, nullptr, 0);
  pszBuffer[cchBuffer - 1] = u'\0';
  return true;
}

// Works in place, as the text can only get shorter. A bracketed key goes whole and ends the work:
// "File(&F)..." becomes "File...". Otherwise single marks are dropped and doubled ones become one:
// "Save && E&xit" gives "Save & Exit".
void StripMnemonicText(LPWSTR pszText) {
  if (!pszText) return;
  for (size_t i = 0; pszText[i]; ++i) {
    if (pszText[i] == u'(' && pszText[i + 1] == u'&' && pszText[i + 2] && pszText[i + 2] != u')' &&
        pszText[i + 3] == u')') {
      size_t j = i + 4;
      size_t k = i;
      while ((pszText[k++] = pszText[j++]) != u'\0') {
      }
      return;
    }
  }
  size_t out = 0;
  for (size_t in = 0; pszText[in]; ++in) {
    if (pszText[in] == u'&') {
      if (pszText[in + 1] == u'&') {
        pszText[out++] = u'&';
        ++in;
      }
      continue;
    }
    pszText[out++] = pszText[in];
  }
  pszText[out] = u'\0';
}

// Pages outside the list give 0, which the Windows conversion calls take as the system ANSI page;
// 1252 is one of these.
UINT NarrowingCodePage(UINT uAnsiCodePage) {
  switch (uAnsiCodePage) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
      return uAnsiCodePage;
    default:
      return 0;
  }
}

// Makes at most one edit, within the first cchMax characters. The language decides whether the key
// is sought as "(&X)" or as a bare mark.
void RemoveAccessKey(LPWSTR psz, size_t cchMax, BYTE bLanguage) {
  if (!psz) return;
  size_t n = 0;
  while (n < cchMax && psz[n]) ++n;
  const bool bBracketed = bLanguage == 1 || bLanguage == 13 || bLanguage == 17 || bLanguage == 18 ||
                          bLanguage == 41 || bLanguage == 192 || bLanguage == 193;
  if (bBracketed) {
    for (size_t i = 0; i + 1 < n; ++i) {
      if (psz[i] == u'(' && psz[i + 1] == u'&') {
        // A group cut short by the end of the text, such as "(&F", is removed as far as it goes.
        const size_t cut = i + 4 <= n ? 4 : n - i;
        std::memmove(psz + i, psz + i + cut, (n - i - cut) * sizeof(WCHAR));
        psz[n - cut] = u'\0';
        return;
      }
    }
    return;
  }
  // A doubled mark anywhere is dealt with before single ones: "A && B" becomes "A & B" and the
  // function ends there.
  for (size_t i = 0; i + 1 < n; ++i) {
    if (psz[i] == u'&' && psz[i + 1] == u'&') {
      std::memmove(psz + i, psz + i + 1, (n - i - 1) * sizeof(WCHAR));
      psz[n - 1] = u'\0';
      return;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (psz[i] != u'&') continue;
    // A mark followed by a space is a plain ampersand, as in "R & D", and stays.
    if (i + 1 < n && psz[i + 1] == u' ') return;
    std::memmove(psz + i, psz + i + 1, (n - i - 1) * sizeof(WCHAR));
    psz[n - 1] = u'\0';
    return;
  }
}

}  // namespace zv::ui
