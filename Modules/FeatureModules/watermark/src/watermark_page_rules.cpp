// The Watermark tab's rules that need no window: the typed-number check, the
// image type of a path, the page language and what follows from it
// (template, font, code page, access letters, mnemonic marks) and the tool
// bar's tip choice (watermark_page.h).
#include <cstring>

#include "framework/ui/dialog_text.h"
#include "platform/strings.h"
#include "watermark/watermark_page.h"

namespace wmpage {

namespace {

bool IsOneOf(BYTE b, std::initializer_list<BYTE> list) {
  for (BYTE v : list)
    if (v == b) return true;
  return false;
}

size_t Length(LPCWSTR psz) {
  size_t n = 0;
  while (psz[n]) ++n;
  return n;
}

// Where the text holds the needle (upper-case ASCII), searched anywhere.
bool Contains(const std::u16string& hay, const char* needle) {
  std::u16string n;
  for (const char* p = needle; *p; ++p) n.push_back(static_cast<char16_t>(*p));
  return hay.find(n) != std::u16string::npos;
}

}  // namespace

bool IsNumericText(LPCWSTR psz) {
  if (!psz) return false;
  bool bDot = false;
  for (size_t i = 0; psz[i]; ++i) {
    const WCHAR c = psz[i];
    if (c >= u'0' && c <= u'9') continue;
    if (c == u'.' && !bDot) {
      bDot = true;
      continue;
    }
    if (c == u'-' && i == 0) continue;
    return false;
  }
  return true;
}

INT LeadingNumber(LPCWSTR psz) {
  if (!psz) return 0;
  size_t i = 0;
  while (psz[i] == u' ' || psz[i] == u'\t') ++i;
  bool bNegative = false;
  if (psz[i] == u'-' || psz[i] == u'+') bNegative = psz[i++] == u'-';
  long long n = 0;
  for (; psz[i] >= u'0' && psz[i] <= u'9'; ++i) {
    n = n * 10 + (psz[i] - u'0');
    if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;  // far beyond every range: clamped later
  }
  return static_cast<INT>(bNegative ? -n : n);
}

void UppercasePath(LPWSTR pszPath) {
  if (!pszPath) return;
  size_t n = 0;
  while (n < kUpperPathChars && pszPath[n]) ++n;
  const std::u16string up = zv::ToUpper(std::u16string(pszPath, n));
  for (size_t i = 0; i < n && i < up.size(); ++i) pszPath[i] = up[i];
}

double RaiseToPower(double x, INT nExponent) {
  double r = 1;
  const bool bNegative = nExponent < 0;
  for (long long k = bNegative ? -static_cast<long long>(nExponent) : nExponent; k > 0; --k) r *= x;
  return bNegative ? 1 / r : r;
}

INT GetImageType(LPCWSTR pszPath) {
  if (!pszPath) return 0;
  WCHAR path[kUpperPathChars + 1] = {};
  for (size_t i = 0; i < kUpperPathChars && pszPath[i]; ++i) path[i] = pszPath[i];
  UppercasePath(path);
  const std::u16string up(path);
  INT nType = 0;
  if (Contains(up, ".BMP") || Contains(up, ".DIB")) nType = 1;
  if (Contains(up, ".JPEG") || Contains(up, ".JPG") || Contains(up, ".JPE") || Contains(up, ".JFIF")) nType = 3;
  if (Contains(up, ".GIF")) nType = 2;
  if (Contains(up, ".PNG")) nType = 4;
  return nType;
}

WORD PageLanguage(WORD wLanguage, BYTE* pbOverride, WORD wOverrideLanguage) {
  if (IsOneOf(LOBYTE(wLanguage), {1, 8, 13, 17, 18, 25, 30, 42, 0xC0, 0xC1})) {
    if (pbOverride) *pbOverride = 0;
    return wLanguage;
  }
  if (pbOverride && *pbOverride) return wOverrideLanguage;
  return wLanguage;
}

bool IsSegoeLanguage(WORD wUiLanguage) {
  const BYTE b = LOBYTE(wUiLanguage);
  if (b == 12) return wUiLanguage != 0x0C0C;
  if (b == 22) return wUiLanguage != 0x0816;
  return IsOneOf(b, {7, 9, 10, 16, 19});
}

UINT TemplateIdFor(WORD wLanguage, WORD wUiLanguage, DWORD dwMajorVersion) {
  switch (LOBYTE(wLanguage)) {
    case 1:
    case 13:
    case 41: return 61360;
    case 17: return 61356;
    case 18: return dwMajorVersion > 9 ? 61353 : 61359;
    case 0xC0: return 61357;
    case 0xC1: return dwMajorVersion > 9 ? 61353 : 61358;
    default: break;
  }
  if (dwMajorVersion > 5 && IsSegoeLanguage(wUiLanguage)) return 61355;
  return dwMajorVersion > 4 ? 61354 : 61353;
}

PageFont DialogFontFor(WORD wLanguage, WORD wUiLanguage, bool bVista) {
  static constexpr char16_t kSans[] = u"Microsoft Sans Serif";
  switch (LOBYTE(wLanguage)) {
    case 1:
    case 41: return {178, 8, kSans};
    case 13: return {177, 8, kSans};
    case 17: return {128, 9, u"Ms UI Gothic"};
    case 18: return {129, 9, u"Gulim"};
    case 30: return {222, 8, kSans};
    case 0xC0: return {134, 9, u"Simsun"};
    case 0xC1: return {136, 9, u"PMingliu"};
    case 9: return {1, 8, bVista ? u"Segoe UI" : kSans};
    default: return {1, 8, bVista && IsSegoeLanguage(wUiLanguage) ? u"Segoe UI" : kSans};
  }
}

UINT CodePageFor(WORD wLanguage, UINT uSystemCodePage) {
  const BYTE b = LOBYTE(wLanguage);
  if (b == 1 || b == 41) return 1256;
  if (b == 2 || b == 25) return 1251;
  if (IsOneOf(b, {3, 6, 7, 9, 10, 11, 12, 16, 19, 20, 22, 29})) return 1252;
  if (IsOneOf(b, {5, 14, 21, 24})) return 1250;
  switch (b) {
    case 8: return 1253;
    case 13: return 1255;
    case 17: return 932;
    case 18: return 949;
    case 27: return 852;
    case 30: return 874;
    case 31: return 1254;
    case 39: return 1257;
    case 42: return 1258;
    case 0xC0: return 936;
    case 0xC1: return 950;
    default: return uSystemCodePage;
  }
}

KeyLetters KeyLettersFor(WORD wLanguage) {
  struct Row {
    BYTE bLanguage;
    char cNew, cDelete, cPageMode;
  };
  static constexpr Row kRows[] = {{2, 'K', 'R', 'U'},  {5, 'P', 'D', 'U'},  {6, 'T', 'S', 'R'},  {7, 'H', 'L', 'B'},
                                  {8, 'P', 'H', 'E'},  {10, 'G', 'L', 'E'}, {11, 'L', 'I', 'M'}, {12, 'J', 'S', 'M'},
                                  {14, 'H', 'T', 'S'}, {16, 'G', 'E', 'M'}, {17, 'A', 'D', 'E'}, {18, 'A', 'D', 'E'},
                                  {19, 'T', 'V', 'B'}, {20, 'L', 'S', 'R'}, {21, 'D', 'U', 'E'}, {24, 'D', 'T', 'E'},
                                  {25, 'L', 'E', 'B'}, {29, 'L', 'T', 'R'}, {31, 'E', 'S', 'D'}, {39, 'P', 'T', 'S'}};
  const BYTE b = LOBYTE(wLanguage);
  if (b == 22) return {'A', wLanguage == 0x0416 ? 'X' : 'L', 'E', 0};
  for (const Row& r : kRows)
    if (r.bLanguage == b) return {r.cNew, r.cDelete, r.cPageMode, b == 7 ? 'N' : '\0'};
  return {'A', 'D', 'E', 'N'};
}

bool UsesBracketedMnemonics(WORD wLanguage) { return IsOneOf(LOBYTE(wLanguage), {1, 13, 17, 18, 41, 0xC0, 0xC1}); }

bool IsRightToLeftLanguage(WORD wLanguage) { return IsOneOf(LOBYTE(wLanguage), {1, 13, 41}); }

void RemoveMnemonic(WORD wLanguage, LPWSTR psz) {
  zv::ui::RemoveAccessKey(psz, static_cast<size_t>(-1), LOBYTE(wLanguage));
}

void ShapeTipText(WORD wLanguage, LPWSTR psz) {
  if (!psz) return;
  const size_t n = Length(psz);
  for (size_t i = 0; i + 2 < n; ++i) {
    if (psz[i] == u'.' && psz[i + 1] == u'.' && psz[i + 2] == u'.') {
      if (IsRightToLeftLanguage(wLanguage))
        std::memmove(psz + i, psz + i + 3, (n - i - 2) * sizeof(WCHAR));
      else
        psz[i] = 0;
      return;
    }
  }
  if (IsRightToLeftLanguage(wLanguage)) return;
  for (size_t i = 0; i < n; ++i)
    if (psz[i] == u'\u2026') {
      psz[i] = 0;
      return;
    }
}

INT TipButtonAt(INT x, INT nPrevious) {
  if (x <= 22) return kBold;
  if (x <= 45) return kItalic;
  return nPrevious;
}

}  // namespace wmpage
