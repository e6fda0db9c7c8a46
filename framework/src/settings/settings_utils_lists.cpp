// Shared utilities of the settings accessors: job-accounting list converters,
// list finders, user temp path and the XML element writer and reader.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/settings/driver_control.h"
#include "platform/fs.h"
#include "platform/strings.h"
#include "platform/sysinfo.h"

namespace {

constexpr size_t kWideIdOffset = 0;
constexpr size_t kWideSecondOffset = 18;
constexpr size_t kAnsiIdOffset = 0;
constexpr size_t kAnsiSecondOffset = 9;

// Field copies. The source field may lack a terminator (its entries come from
// printer data and callers); such a text does not fit and leaves the
// destination field empty, as does one that is too long after conversion.
void WideToWide(BYTE* pDest, const BYTE* pSource, size_t cch) {
  WCHAR field[kListSecondChars] = {};
  std::memcpy(field, pSource, cch * sizeof(WCHAR));
  if (zv::StrLenN(field, cch) >= cch) return;
  std::memcpy(pDest, field, cch * sizeof(WCHAR));
}

void WideToAnsi(BYTE* pDest, const BYTE* pSource, size_t cch) {
  WCHAR field[kListSecondChars + 1] = {};
  std::memcpy(field, pSource, cch * sizeof(WCHAR));
  if (zv::StrLenN(field, cch) >= cch) return;
  CHAR out[kListSecondChars] = {};
  CopyString(out, static_cast<INT>(cch), field);
  std::memcpy(pDest, out, cch);
}

void AnsiToWide(BYTE* pDest, const BYTE* pSource, size_t cch) {
  CHAR field[kListSecondChars + 1] = {};
  std::memcpy(field, pSource, cch);
  if (strnlen(field, cch) >= cch) return;
  WCHAR out[kListSecondChars] = {};
  CopyString(out, static_cast<INT>(cch), field);
  std::memcpy(pDest, out, cch * sizeof(WCHAR));
}

enum class Form { Api, Manage2W, Manage2A };

size_t EntrySize(Form form) {
  switch (form) {
    case Form::Api: return kApiListEntrySize;
    case Form::Manage2W: return kManageList2WEntrySize;
    case Form::Manage2A: return kManageList2AEntrySize;
  }
  return 0;
}

BYTE* Convert(INT nCount, const BYTE* pSource, Form from, Form to) {
  if (nCount <= 0 || !pSource) return nullptr;
  const size_t cbFrom = EntrySize(from);
  const size_t cbTo = EntrySize(to);
  auto* pResult = static_cast<BYTE*>(std::calloc(static_cast<size_t>(nCount), cbTo));
  if (!pResult) return nullptr;
  for (INT i = 0; i < nCount; ++i) {
    const BYTE* pIn = pSource + static_cast<size_t>(i) * cbFrom;
    BYTE* pOut = pResult + static_cast<size_t>(i) * cbTo;
    const bool bWideIn = from != Form::Manage2A;
    const bool bWideOut = to != Form::Manage2A;
    const size_t idIn = bWideIn ? kWideIdOffset : kAnsiIdOffset;
    const size_t secondIn = bWideIn ? kWideSecondOffset : kAnsiSecondOffset;
    const size_t idOut = bWideOut ? kWideIdOffset : kAnsiIdOffset;
    const size_t secondOut = bWideOut ? kWideSecondOffset : kAnsiSecondOffset;
    if (bWideIn && bWideOut) {
      WideToWide(pOut + idOut, pIn + idIn, kListIdChars);
      WideToWide(pOut + secondOut, pIn + secondIn, kListSecondChars);
    } else if (bWideIn) {
      WideToAnsi(pOut + idOut, pIn + idIn, kListIdChars);
      WideToAnsi(pOut + secondOut, pIn + secondIn, kListSecondChars);
    } else {
      AnsiToWide(pOut + idOut, pIn + idIn, kListIdChars);
      AnsiToWide(pOut + secondOut, pIn + secondIn, kListSecondChars);
    }
  }
  return pResult;
}

// Wide ids compared as the list accessors always have: up to 18 characters,
// case matters.
bool WideIdEquals(const BYTE* pEntry, LPCWSTR pszKey) {
  for (size_t i = 0; i < 18; ++i) {
    WCHAR a = 0;
    std::memcpy(&a, pEntry + i * sizeof(WCHAR), sizeof(WCHAR));
    if (a != pszKey[i]) return false;
    if (a == 0) return true;
  }
  return true;
}

BYTE* FindWide(BYTE* pEntries, INT nCount, LPCWSTR pszKey, INT* pnIndex, size_t cbEntry) {
  if (!pEntries || !pszKey || !pnIndex || nCount <= 0) return nullptr;
  for (INT i = 0; i < nCount; ++i) {
    BYTE* pEntry = pEntries + static_cast<size_t>(i) * cbEntry;
    if (WideIdEquals(pEntry, pszKey)) {
      *pnIndex = i;
      return pEntry;
    }
  }
  *pnIndex = nCount;
  return nullptr;
}

}  // namespace

BYTE* ApiListToManageList2W(INT nCount, const BYTE* pSource) {
  return Convert(nCount, pSource, Form::Api, Form::Manage2W);
}
BYTE* ManageList2AToManageList2W(INT nCount, const BYTE* pSource) {
  return Convert(nCount, pSource, Form::Manage2A, Form::Manage2W);
}
BYTE* ManageList2WToApiList(INT nCount, const BYTE* pSource) {
  return Convert(nCount, pSource, Form::Manage2W, Form::Api);
}
BYTE* ManageList2WToManageList2A(INT nCount, const BYTE* pSource) {
  return Convert(nCount, pSource, Form::Manage2W, Form::Manage2A);
}
BYTE* ApiListToManageList2A(INT nCount, const BYTE* pSource) {
  return Convert(nCount, pSource, Form::Api, Form::Manage2A);
}
BYTE* ManageList2AToApiList(INT nCount, const BYTE* pSource) {
  return Convert(nCount, pSource, Form::Manage2A, Form::Api);
}

BYTE* FindApiListEntry(BYTE* pEntries, INT nCount, LPCWSTR pszKey, INT* pnIndex) {
  return FindWide(pEntries, nCount, pszKey, pnIndex, kApiListEntrySize);
}

BYTE* FindManageList2WEntry(BYTE* pEntries, INT nCount, LPCWSTR pszKey, INT* pnIndex) {
  return FindWide(pEntries, nCount, pszKey, pnIndex, kManageList2WEntrySize);
}

BYTE* FindUserLoginEntry(BYTE* pEntries, INT nCount, const BYTE* pKey, INT* pnIndex) {
  if (!pEntries || !pKey || !pnIndex || nCount <= 0) return nullptr;
  for (INT i = 0; i < nCount; ++i) {
    BYTE* pEntry = pEntries + static_cast<size_t>(i) * kUserLoginEntrySize;
    if (std::memcmp(pEntry, pKey, 322) == 0) {
      *pnIndex = i;
      return pEntry;
    }
  }
  *pnIndex = nCount;
  return nullptr;
}

BYTE* FindCustomBoxEntry(BYTE* pEntries, INT nCount, const BYTE* pKeyEntry, INT* pnIndex) {
  if (!pEntries || !pKeyEntry || !pnIndex || nCount <= 0) return nullptr;
  constexpr size_t kNumberOffset = 388;
  for (INT i = 0; i < nCount; ++i) {
    BYTE* pEntry = pEntries + static_cast<size_t>(i) * kCustomBoxEntrySize;
    if (std::memcmp(pEntry + kNumberOffset, pKeyEntry + kNumberOffset, 5) == 0) {
      *pnIndex = i;
      return pEntry;
    }
  }
  *pnIndex = nCount;
  return nullptr;
}

// ---- User temp folder -------------------------------------------------------------

BOOL GetUserTempPath(LPWSTR pszBuffer, DWORD cchBuffer) {
  if (!pszBuffer || cchBuffer == 0) return FALSE;
  WCHAR szTemp[MAX_PATH + 1] = {};
  DWORD cch = GetTempPathW(MAX_PATH + 1, szTemp);
  if (cch == 0 || cch > MAX_PATH) return FALSE;
  WCHAR szRoot[MAX_PATH + 1] = {};
  DWORD cchRoot = GetEnvironmentVariableW(u"SystemRoot", szRoot, MAX_PATH + 1);
  // A temporary folder inside the system folder is not the user's: take the
  // public profile, the all-users profile or the system drive instead.
  if (cchRoot > 0 && cchRoot <= MAX_PATH && zv::FindI(szTemp, szRoot) != std::u16string_view::npos) {
    WCHAR szBase[MAX_PATH + 1] = {};
    DWORD cchBase = GetEnvironmentVariableW(u"PUBLIC", szBase, MAX_PATH + 1);
    if (cchBase == 0 || cchBase > MAX_PATH) cchBase = GetEnvironmentVariableW(u"ALLUSERSPROFILE", szBase, MAX_PATH + 1);
    std::u16string path = (cchBase == 0 || cchBase > MAX_PATH) ? std::u16string(u"c:") : std::u16string(szBase);
    path += u'\\';
    return SafeCopyW(pszBuffer, cchBuffer, path.c_str()) ? TRUE : FALSE;
  }
  return SafeCopyW(pszBuffer, cchBuffer, szTemp) ? TRUE : FALSE;
}

// ---- XML elements -------------------------------------------------------------------

void WriteXmlElement(LPWSTR pszBuffer, size_t cchBuffer, LPCWSTR pszTag, LPCWSTR pszText) {
  if (!pszBuffer || !pszTag || !pszText) return;
  std::u16string element = u"<";
  element += pszTag;
  element += u">";
  element += pszText;
  element += u"</";
  element += pszTag;
  element += u">";
  if (element.size() >= cchBuffer) return;
  std::memcpy(pszBuffer, element.c_str(), (element.size() + 1) * sizeof(WCHAR));
}

void AppendXmlElement(LPWSTR pszBuffer, size_t cchBuffer, LPCWSTR pszTag, LPCWSTR pszText) {
  if (!pszBuffer || !pszTag || !pszText) return;
  size_t cchHave = zv::StrLenN(pszBuffer, cchBuffer);
  if (cchHave >= cchBuffer) return;
  WriteXmlElement(pszBuffer + cchHave, cchBuffer - cchHave, pszTag, pszText);
}

bool ReadXmlElement(LPCWSTR pszSource, size_t cchSource, LPCWSTR pszTag, LPWSTR pszDest, size_t cchDest) {
  if (!pszSource || !pszTag || !pszDest || cchSource == 0 || cchDest == 0) return false;
  pszDest[0] = 0;
  const size_t cchTag = zv::StrLen(pszTag);
  if (cchTag == 0) return false;
  std::u16string_view source(pszSource, zv::StrLenN(pszSource, cchSource));
  std::u16string_view tag(pszTag, cchTag);
  for (size_t i = 0; i + cchTag + 2 <= source.size(); ++i) {
    if (source[i] != u'<' || source[i + 1] == u'/') continue;
    if (source.substr(i + 1, cchTag) != tag || source[i + 1 + cchTag] != u'>') continue;
    size_t pos = i + cchTag + 2;
    size_t out = 0;
    while (pos < source.size() && out + 1 < cchDest) {
      if (source[pos] == u'<' && pos + 1 < source.size() && source[pos + 1] == u'/' &&
          source.substr(pos + 2, cchTag) == tag) {
        break;
      }
      pszDest[out++] = source[pos++];
    }
    pszDest[out] = 0;
    return true;
  }
  return false;
}
