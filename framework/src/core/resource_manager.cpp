#include "framework/resource_manager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/debug.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "platform/strings.h"

namespace {

// A loaded text: its first character and its length in characters.
template <typename Ch>
struct Text {
  const Ch* data;
  INT length;
};

template <typename Ch>
unsigned Unit(Ch c) {
  if constexpr (sizeof(Ch) == 1)
    return static_cast<unsigned char>(c);
  else
    return static_cast<unsigned>(c);
}

template <typename Ch>
bool IsLineBreak(Ch c) {
  return c == Ch('\n') || c == Ch('\r');
}

template <typename Ch>
bool IsBlank(Ch c) {
  return c == Ch(' ') || c == Ch('\t') || c == Ch('\r') || c == Ch('\n');
}

template <typename Ch>
bool IsDigit(Ch c) {
  return c >= Ch('0') && c <= Ch('9');
}

// A "[" that opens the next section: the first line never holds one.
template <typename Ch>
bool IsSectionHeaderAt(const Text<Ch>& t, INT pos) {
  return t.data[pos] == Ch('[') && pos > 0 && IsLineBreak(t.data[pos - 1]);
}

// The position just after the "]" of the language's section header, or -1.
template <typename Ch>
INT FindSection(const Text<Ch>& t, WORD wLanguage) {
  if (t.data == nullptr) return -1;
  char header[8];
  std::snprintf(header, sizeof header, "[%04x]", static_cast<unsigned>(wLanguage));
  for (INT p = 0; p + 7 <= t.length; ++p) {
    if (!IsLineBreak(t.data[p])) continue;
    INT k = 0;
    while (k < 6 && Unit(t.data[p + 1 + k]) == static_cast<unsigned char>(header[k])) ++k;
    if (k == 6) return p + 7;
  }
  return -1;
}

// The position of string `uId`'s number in the section of `t` that starts
// at `start`, or -1 when the section has no such entry.
template <typename Ch>
INT LocateString(const Text<Ch>& t, INT start, UINT uId) {
  if (t.data == nullptr || start < 0 || start > t.length) return -1;
  char key[16];
  const INT n = std::snprintf(key, sizeof key, "%u", uId);

  INT pos = start;
  bool inQuotes = pos < t.length && t.data[pos] == Ch('"');
  for (;;) {
    if (t.length - pos < n) return -1;
    if (IsSectionHeaderAt(t, pos)) return -1;
    if (!inQuotes) {
      INT k = 0;
      while (k < n && Unit(t.data[pos + k]) == static_cast<unsigned char>(key[k])) ++k;
      if (k == n && (pos + n >= t.length || !IsDigit(t.data[pos + n]))) {
        INT back = pos - 1;
        while (back >= 0 && (t.data[back] == Ch('0') || t.data[back] == Ch(' ') || t.data[back] == Ch('\t')))
          --back;
        if (back >= 0 && IsLineBreak(t.data[back])) return pos;
      }
    }
    ++pos;
    if (pos < t.length && t.data[pos] == Ch('"')) inQuotes = !inQuotes;
  }
}

// The text of the entry whose number (of uId) starts at `match`. Copies at
// most `limit` characters into the buffer (when there is one), terminates
// it and returns the number of characters; -1 when the entry has no text.
template <typename Ch>
INT CopyEntryText(const Text<Ch>& t, INT match, UINT uId, LPWSTR pszBuffer, INT limit) {
  char key[16];
  const INT n = std::snprintf(key, sizeof key, "%u", uId);
  // The entry's text: the first quoted piece after the number, within the
  // section (an entry without text never borrows the next section's).
  INT q = match + n;
  while (q < t.length - 2 && t.data[q] != Ch('"') && !IsSectionHeaderAt(t, q)) ++q;
  if (q >= t.length - 2 || t.data[q] != Ch('"')) return -1;

  INT count = 0;
  INT i = q + 1;
  while (i < t.length && count < limit) {
    if (t.data[i] == Ch('"')) {
      INT j = i + 1;
      while (j < t.length && IsBlank(t.data[j])) ++j;
      if (j < t.length && t.data[j] == Ch('"')) {
        i = j + 1;
        continue;
      }
      break;
    }
    if (pszBuffer != nullptr) pszBuffer[count] = static_cast<WCHAR>(Unit(t.data[i]));
    ++count;
    ++i;
  }
  if (pszBuffer != nullptr) pszBuffer[count] = 0;
  return count;
}

// Looks string `uId` up in the section of `t` that starts at `start`. Copies
// at most `limit` characters into the buffer (when there is one), terminates
// it and returns the number of characters; -1 when the string is missing.
template <typename Ch>
INT FindString(const Text<Ch>& t, INT start, UINT uId, LPWSTR pszBuffer, INT limit) {
  const INT match = LocateString(t, start, uId);
  return match < 0 ? -1 : CopyEntryText(t, match, uId, pszBuffer, limit);
}

// The copy bound of a lookup: the capacity less the terminator, and at most
// `cap` characters; a null buffer is only measured.
INT CopyLimit(LPWSTR pszBuffer, INT cchBuffer, INT cap) {
  if (pszBuffer == nullptr) return cap;
  INT room = cchBuffer - 1;
  return room < cap ? room : cap;
}

void StoreEmpty(LPWSTR pszBuffer, INT cchBuffer) {
  if (pszBuffer != nullptr && cchBuffer > 0) pszBuffer[0] = 0;
}

// Finds, loads and locks a resource; its data and size, or false.
bool LockText(HMODULE hModule, HRSRC hInfo, const void** ppData, DWORD* pcbSize) {
  if (hInfo == nullptr) return false;
  HGLOBAL hData = LoadResource(hModule, hInfo);
  if (hData == nullptr) return false;
  const void* data = LockResource(hData);
  if (data == nullptr) return false;
  *ppData = data;
  *pcbSize = SizeofResource(hModule, hInfo);
  FreeResource(hData);
  return true;
}

// Takes a located resource apart into a UTF-16 text (after a little-endian
// byte-order mark) or a narrow text. False for a big-endian mark or data
// that cannot be read.
bool SplitText(const void* data, DWORD cbSize, const WCHAR** ppWide, INT* pnWide, const char** ppNarrow,
               INT* pnNarrow) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (cbSize > 0x7FFFFFFF) return false;
  if (cbSize >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    if (reinterpret_cast<uintptr_t>(data) % alignof(WCHAR) != 0) return false;
    *ppWide = static_cast<const WCHAR*>(data);
    *pnWide = static_cast<INT>(cbSize / 2);
    return true;
  }
  if (cbSize >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return false;
  *ppNarrow = static_cast<const char*>(data);
  *pnNarrow = static_cast<INT>(cbSize);
  return true;
}

// Locks one text resource and keeps it in the pair of its form (wide or
// narrow); the other pair is left as it was.
bool LoadTextResource(HMODULE hModule, HRSRC hInfo, const WCHAR** ppWide, INT* pnWide, const char** ppNarrow,
                      INT* pnNarrow) {
  const void* data = nullptr;
  DWORD cbSize = 0;
  if (!LockText(hModule, hInfo, &data, &cbSize)) return false;
  const WCHAR* wide = nullptr;
  const char* narrow = nullptr;
  INT nWide = 0, nNarrow = 0;
  if (!SplitText(data, cbSize, &wide, &nWide, &narrow, &nNarrow)) return false;
  if (wide != nullptr) {
    *ppWide = wide;
    *pnWide = nWide;
  } else {
    *ppNarrow = narrow;
    *pnNarrow = nNarrow;
  }
  return true;
}

struct EastAsianLanguage {
  BYTE bLanguage;
  INT nCodePage;
  int nCharset;
};

constexpr EastAsianLanguage kEastAsian[] = {
    {0x11, 932, 128},  // Japanese, Shift-JIS
    {0x12, 949, 129},  // Korean, Hangul
    {0xC0, 936, 134},  // Simplified Chinese, GB2312
    {0xC1, 950, 136},  // Traditional Chinese, Big5
};

const EastAsianLanguage* FindEastAsian(WORD wLanguage) {
  for (const auto& e : kEastAsian)
    if (e.bLanguage == (wLanguage & 0xFF)) return &e;
  return nullptr;
}

// The language id of a locale value (four hexadecimal digits), or 0.
WORD ReadLocaleLanguage(LCID locale, DWORD type) {
  char text[16] = {};
  if (GetLocaleInfoA(locale, type, text, sizeof text) <= 0) return 0;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 16);
  if (end == text || value > 0xFFFF) return 0;
  return static_cast<WORD>(value);
}

}  // namespace

void MapChineseLangId(WORD* pwLanguage) {
  if (pwLanguage == nullptr) return;
  switch (*pwLanguage) {
    case 0x0804:
    case 0x1004:
      *pwLanguage = kLangSimplifiedChinese;
      break;
    case 0x0404:
    case 0x0C04:
    case 0x1404:
      *pwLanguage = kLangTraditionalChinese;
      break;
    default:
      break;
  }
}

WORD MapCatalanLangId(WORD wLanguage) {
  return ReadLocaleLanguage(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE) == 0x0403 ? 0x0403 : wLanguage;
}

WORD GetDefaultLangId() {
  WORD wLanguage = ReadLocaleLanguage(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTLANGUAGE);
  if (wLanguage == 0) return 1033;
  MapChineseLangId(&wLanguage);
  return wLanguage;
}

CResourceManager::CResourceManager() {
  m_wUserLanguage = GetUILanguage();
  m_wCurrentLanguage = m_wUserLanguage;
}

CResourceManager::~CResourceManager() = default;

WORD CResourceManager::GetUILanguage() {
  WORD wLanguage = ReadLocaleLanguage(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE);
  if (wLanguage == 0) return 1033;
  MapChineseLangId(&wLanguage);
  wLanguage = MapCatalanLangId(wLanguage);
  if (const EastAsianLanguage* e = FindEastAsian(wLanguage)) {
    m_nCodePage = e->nCodePage;
    wLanguage = ProbeUIFont(wLanguage);
  }
  return wLanguage;
}

WORD CResourceManager::ProbeUIFont(WORD wLanguage) {
  const EastAsianLanguage* e = FindEastAsian(wLanguage);
  if (e == nullptr) return wLanguage;
  bool found = zv::locale::HasFontForCharset(e->nCharset);
  if (found) {
    DebugPrint("Font is Foound!!!!\n");
    return wLanguage;
  }
  DebugPrint("Font is NOT Foound!!!!\n");
  // The second try names no particular face: any font of the character set
  // will do.
  found = zv::locale::HasFontForCharset(e->nCharset);
  DebugPrint("Next try, Font is %s!!!!\n", found ? "Found" : "NOT Found");
  return found ? wLanguage : kLangEnglish;
}

bool CResourceManager::LoadStringTable(HMODULE hModule, LPCSTR pszId, LPCSTR pszType) {
  const void* data = nullptr;
  DWORD cbSize = 0;
  if (!LockText(hModule, FindResourceA(hModule, pszId, pszType), &data, &cbSize)) return false;
  const WCHAR* wide = nullptr;
  const char* narrow = nullptr;
  INT nWide = 0, nNarrow = 0;
  if (!SplitText(data, cbSize, &wide, &nWide, &narrow, &nNarrow)) return false;
  ForgetStringPositions();  // a new text may lie where an old one lay
  if (wide != nullptr) {
    m_pwszText = m_pwszSavedText = wide;
    m_nWideLength = m_nWideSavedLength = nWide;
  } else {
    m_pszText = m_pszSavedText = narrow;
    m_nNarrowLength = m_nNarrowSavedLength = nNarrow;
  }
  return true;
}

bool CResourceManager::LoadStringTable2(HMODULE hModule, LPCSTR pszId, LPCSTR pszType) {
  return LoadTextResource(hModule, FindResourceA(hModule, pszId, pszType), &m_pwszOem, &m_nOemWideLength, &m_pszOem,
                          &m_nOemLength);
}

bool CResourceManager::LoadStringTable2W(HMODULE hModule, LPCWSTR pszId, LPCWSTR pszType) {
  const void* data = nullptr;
  DWORD cbSize = 0;
  if (!LockText(hModule, FindResourceW(hModule, pszId, pszType), &data, &cbSize)) return false;
  if (reinterpret_cast<uintptr_t>(data) % alignof(WCHAR) != 0 || cbSize / 2 > 0x7FFFFFFF) return false;
  m_pwszOem = static_cast<const WCHAR*>(data);
  m_nOemWideLength = static_cast<INT>(cbSize / 2);
  return true;
}

bool CResourceManager::LoadCommonTable(HMODULE hModule, LPCSTR pszId, LPCSTR pszType) {
  return LoadTextResource(hModule, FindResourceA(hModule, pszId, pszType), &m_pwszCommon, &m_nCommonWideLength,
                          &m_pszCommon, &m_nCommonLength);
}

bool CResourceManager::SelectLanguage(WORD wLanguage) {
  if (m_pszText == nullptr && m_pwszText == nullptr) return false;
  INT start = FindSection(Text<char>{m_pszText, m_nNarrowLength}, wLanguage);
  if (start >= 0) {
    m_nNarrowStart = start;
    m_nWideStart = -1;
    m_bWide = 0;
    m_wCurrentLanguage = wLanguage;
    return true;
  }
  start = FindSection(Text<WCHAR>{m_pwszText, m_nWideLength}, wLanguage);
  if (start >= 0) {
    m_nWideStart = start;
    m_nNarrowStart = -1;
    m_bWide = 1;
    m_wCurrentLanguage = wLanguage;
    return true;
  }
  if (wLanguage > 0xFF) return SelectLanguage(static_cast<WORD>(wLanguage & 0xFF));
  return false;
}

bool CResourceManager::SelectLanguage2(WORD wLanguage) {
  if (m_pszOem == nullptr && m_pwszOem == nullptr) return false;
  INT start = FindSection(Text<char>{m_pszOem, m_nOemLength}, wLanguage);
  if (start >= 0) {
    m_nOemStart = start;
    m_nOemWideStart = -1;
    return true;
  }
  start = FindSection(Text<WCHAR>{m_pwszOem, m_nOemWideLength}, wLanguage);
  if (start >= 0) {
    m_nOemWideStart = start;
    m_nOemStart = -1;
    return true;
  }
  if (wLanguage > 0xFF) return SelectLanguage2(static_cast<WORD>(wLanguage & 0xFF));
  return false;
}

template <typename Locate>
INT CResourceManager::MemoLocate(const void* pText, INT nLength, INT nStart, UINT uId, Locate locate) {
  for (const StringMemo& m : m_stringMemo)
    if (m.pText == pText && m.nLength == nLength && m.nStart == nStart && m.uId == uId) return m.nMatch;
  const INT match = locate();
  m_stringMemo[m_nNextStringMemo] = StringMemo{pText, nLength, nStart, uId, match};
  m_nNextStringMemo = (m_nNextStringMemo + 1) % kStringMemoSize;
  return match;
}

void CResourceManager::ForgetStringPositions() {
  for (StringMemo& m : m_stringMemo) m = StringMemo{};
  m_nNextStringMemo = 0;
}

INT CResourceManager::GetString(UINT uId, LPWSTR pszBuffer, INT cchBuffer, INT* pnForm) {
  StoreEmpty(pszBuffer, cchBuffer);
  if (pszBuffer != nullptr && cchBuffer <= 0) return -1;
  const INT limit = CopyLimit(pszBuffer, cchBuffer, kMaxResourceString);
  INT result = -1;
  if (m_bWide == 0 && m_pszText != nullptr && m_nNarrowStart >= 0) {
    const Text<char> t{m_pszText, m_nNarrowLength};
    const INT match = MemoLocate(m_pszText, m_nNarrowLength, m_nNarrowStart, uId,
                                 [&] { return LocateString(t, m_nNarrowStart, uId); });
    if (match >= 0) result = CopyEntryText(t, match, uId, pszBuffer, limit);
  } else if (m_bWide != 0 && m_pwszText != nullptr && m_nWideStart >= 0) {
    const Text<WCHAR> t{m_pwszText, m_nWideLength};
    const INT match = MemoLocate(m_pwszText, m_nWideLength, m_nWideStart, uId,
                                 [&] { return LocateString(t, m_nWideStart, uId); });
    if (match >= 0) result = CopyEntryText(t, match, uId, pszBuffer, limit);
  } else {
    return -1;
  }
  if (result < 0) {
    StoreEmpty(pszBuffer, cchBuffer);
    return -1;
  }
  if (pnForm != nullptr) *pnForm = m_bWide;
  return result;
}

INT CResourceManager::GetString2(UINT uId, LPWSTR pszBuffer, INT cchBuffer, INT* pnForm) {
  StoreEmpty(pszBuffer, cchBuffer);
  if (pszBuffer != nullptr && cchBuffer <= 0) return -1;
  const INT limit = CopyLimit(pszBuffer, cchBuffer, 0x7FFFFFFF);
  const bool narrowReady = m_pszOem != nullptr && m_nOemStart >= 0;
  const bool wideReady = m_pwszOem != nullptr && m_nOemWideStart >= 0;
  INT result = -1;
  if (m_bWide != 0 && wideReady)
    result = FindString(Text<WCHAR>{m_pwszOem, m_nOemWideLength}, m_nOemWideStart, uId, pszBuffer, limit);
  else if (narrowReady)
    result = FindString(Text<char>{m_pszOem, m_nOemLength}, m_nOemStart, uId, pszBuffer, limit);
  else
    return -1;
  if (result < 0) {
    StoreEmpty(pszBuffer, cchBuffer);
    return -1;
  }
  if (pnForm != nullptr) *pnForm = m_bWide;
  return result;
}

// The whole common text, without the line break that ends it.
INT CResourceManager::GetCommonStrings(UINT, LPWSTR pszBuffer, INT cchBuffer) {
  StoreEmpty(pszBuffer, cchBuffer);
  if (pszBuffer == nullptr || cchBuffer <= 0) return -1;
  INT count = 0;
  if (m_pszCommon != nullptr) {
    INT length = m_nCommonLength;
    while (length > 0 && IsLineBreak(m_pszCommon[length - 1])) --length;
    for (; count < length && count < cchBuffer - 1; ++count)
      pszBuffer[count] = static_cast<WCHAR>(static_cast<unsigned char>(m_pszCommon[count]));
  } else if (m_pwszCommon != nullptr) {
    // Past the byte-order mark.
    const WCHAR* text = m_pwszCommon + 1;
    INT length = m_nCommonWideLength - 1;
    while (length > 0 && IsLineBreak(text[length - 1])) --length;
    for (; count < length && count < cchBuffer - 1; ++count) pszBuffer[count] = text[count];
  } else {
    return -1;
  }
  pszBuffer[count] = 0;
  return count;
}

void CResourceManager::SaveTablePosition() {
  m_pszDefaultText = m_pszText;
  m_nDefaultLength = m_nNarrowLength;
  m_pwszDefaultText = m_pwszText;
  m_nWideDefaultLength = m_nWideLength;
}

void CResourceManager::RestoreTablePosition() {
  m_pszText = m_pszDefaultText;
  m_nNarrowLength = m_nDefaultLength;
  m_pwszText = m_pwszDefaultText;
  m_nWideLength = m_nWideDefaultLength;
  // The section starts belonged to the other texts.
  m_nNarrowStart = -1;
  m_nWideStart = -1;
}

void CResourceManager::ResetTable() {
  m_pszText = m_pszSavedText;
  m_nNarrowLength = m_nNarrowSavedLength;
  m_pwszText = m_pwszSavedText;
  m_nWideLength = m_nWideSavedLength;
  m_nNarrowStart = -1;
  m_nWideStart = -1;
}

LPSTR CResourceManager::CopyString(LPSTR pszBuffer, LPCWSTR pszText, bool bConvert) {
  if (!bConvert || pszBuffer == nullptr) return pszBuffer;
  pszBuffer[0] = 0;
  if (pszText == nullptr ||
      WideCharToMultiByte(static_cast<UINT>(m_nCodePage), 0, pszText, -1, pszBuffer, 16384, nullptr, nullptr) == 0)
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
  return pszBuffer;
}

namespace {

struct LanguageTable {
  BYTE bLanguage;
  WORD wResource;
};
constexpr LanguageTable kLanguageTables[] = {
    {1, 152},   {3, 197},   {5, 183},   {6, 180},   {7, 172},   {8, 190},   {10, 173},
    {11, 181},  {12, 171},  {13, 179},  {14, 153},  {16, 175},  {17, 184},  {18, 185},
    {19, 176},  {20, 182},  {21, 156},  {22, 174},  {24, 195},  {25, 151},  {29, 154},
    {30, 189},  {31, 188},  {42, 198},  {192, 186}, {193, 187},
};
constexpr WORD kPortugueseOfPortugal = 0x0816;
constexpr WORD kPortugueseOfPortugalTable = 194;
constexpr WORD kEnglishTable = 170;

}  // namespace

WORD GetLanguageTableId(WORD wLanguage) {
  if (wLanguage == kPortugueseOfPortugal) return kPortugueseOfPortugalTable;
  for (const LanguageTable& t : kLanguageTables)
    if (t.bLanguage == LOBYTE(wLanguage)) return t.wResource;
  return kEnglishTable;
}
