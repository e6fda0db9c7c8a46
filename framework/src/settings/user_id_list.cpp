// CUserIDList: the printer's user-login list, its stored form and the check
// of login user names. See framework/user_id_list.h for the stored form.
#define ZV_DEBUG_PREFIX "Unknown: "
#include "framework/user_id_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

// Copies a text of a stored field (width bytes, maybe unterminated) into a
// field of dstWidth bytes, at most maxText bytes of it, and terminates it.
void CopyField(CHAR* pDest, size_t dstWidth, const void* pSource, size_t srcWidth, size_t maxText) {
  const char* s = static_cast<const char*>(pSource);
  size_t n = 0;
  const size_t limit = std::min({srcWidth, maxText, dstWidth - 1});
  while (n < limit && s[n]) ++n;
  std::memcpy(pDest, s, n);
  std::memset(pDest + n, 0, dstWidth - n);
}

// Reads a stored password field of the given width into the entry's plain
// password field.
void ReadPassword(UserIDEntry* pEntry, const void* pField, int width) {
  char plain[sizeof(pEntry->szPassword) + 1] = {};
  const int n = ReadStoredPassword(pField, width, plain, sizeof(plain));
  std::memset(pEntry->szPassword, 0, sizeof(pEntry->szPassword));
  if (n > 0) {
    const size_t cut = std::min(static_cast<size_t>(n), kUserIDMaxPasswordBytes);
    std::memcpy(pEntry->szPassword, plain, cut);
  }
  WipeSecret(plain, sizeof(plain));
}

bool WholeRecords(size_t size, size_t count, size_t recordSize) {
  return count > 0 && static_cast<uint64_t>(count) * recordSize == size;
}

std::string ChunkName(int k) { return std::string(kUserIDListValue) + static_cast<char>('A' + k); }

template <typename Ch>
size_t TextLength(const Ch* p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

// The shared steps of the two name checks; bStrict selects the wide form's
// account-form rules and its mode-1 step.
template <typename Ch>
int CheckName(const Ch* pText, int nInputLimit, int nMode, int nMaxLength, bool bStrict) {
  if (!pText || !pText[0]) return kUserNameMissing;
  if (nInputLimit == 0) return kUserNameValid;
  const size_t len = TextLength(pText);
  if (nInputLimit < 0 || len > static_cast<size_t>(nInputLimit)) return kUserNameMissing;

  size_t at = len;
  for (size_t i = 0; i < len; ++i)
    if (pText[i] == Ch('@')) {
      at = i;
      break;
    }
  const bool bAccount = at < len;
  if (bAccount) {
    if (at == 0 || at == len - 1) return kUserNameMalformed;
    for (size_t i = at + 1; i < len; ++i)
      if (pText[i] == Ch('@')) return kUserNameMalformed;
    if (pText[at - 1] == Ch('.')) return kUserNameMalformed;
    if (bStrict) {
      bool bDotAfter = false;
      for (size_t i = at + 1; i < len; ++i) bDotAfter = bDotAfter || pText[i] == Ch('.');
      if (!bDotAfter) return kUserNameMalformed;
    }
  }
  const size_t part = at;
  if (bStrict && nMode == 1 && part > 64) return bAccount ? kUserNameValid : kUserNameMalformed;
  if (nMode == 0) return part > 16 ? kUserNameTooLong : kUserNameValid;
  const size_t maximum = (bStrict && nMaxLength > 0) ? static_cast<size_t>(nMaxLength) : 64;
  return part > maximum ? kUserNameTooLong : kUserNameValid;
}

}  // namespace

CUserIDList::StoredValue::~StoredValue() { WipeSecret(data.data(), data.size()); }

void CUserIDList::EntryDeleter::operator()(UserIDEntry* p) const {
  if (!p) return;
  WipeSecret(p, sizeof(*p));
  delete p;
}

CUserIDList::CUserIDList() = default;

CUserIDList::~CUserIDList() {
  RemoveAll();
  ClosePrinter();
}

bool CUserIDList::IsOutOfMemory() const {
  UserIDEntry* p = new (std::nothrow) UserIDEntry;
  if (!p) return true;
  delete p;
  return false;
}

void CUserIDList::RemoveAll() {
  m_entries.clear();
  m_nCurrent = -1;
}

UserIDEntry* CUserIDList::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  return m_entries[static_cast<size_t>(nIndex)].get();
}

bool CUserIDList::Append(EntryPtr entry) {
  if (!entry || GetCount() >= kMaxUserIDEntries) return false;
  try {
    m_entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_nCurrent = GetCount() - 1;
  return true;
}

#define ZV_NEW_ENTRY(name)                              \
  EntryPtr name(new (std::nothrow) UserIDEntry());      \
  if (!name) return false

bool CUserIDList::AddEntry(const UserIDEntry* pRecord) {
  if (!pRecord) return false;
  ZV_NEW_ENTRY(e);
  CopyField(e->szUserID, sizeof(e->szUserID), pRecord->szUserID, sizeof(pRecord->szUserID), SIZE_MAX);
  CopyField(reinterpret_cast<CHAR*>(e->szPassword), sizeof(e->szPassword), pRecord->szPassword,
            sizeof(pRecord->szPassword), kUserIDMaxPasswordBytes);
  CopyField(e->szUserName, sizeof(e->szUserName), pRecord->szUserName, sizeof(pRecord->szUserName),
            kUserIDMaxUserNameBytes);
  return Append(std::move(e));
}

// The older forms hold their password in stored form.
#define ZV_ADD_STORED_FORM(fn, Type)                                                                          \
  bool CUserIDList::fn(const Type* pRecord) {                                                                  \
    if (!pRecord) return false;                                                                                \
    ZV_NEW_ENTRY(e);                                                                                           \
    CopyField(e->szUserID, sizeof(e->szUserID), pRecord->szUserID, sizeof(pRecord->szUserID), SIZE_MAX);       \
    ReadPassword(e.get(), pRecord->szPassword, static_cast<int>(sizeof(pRecord->szPassword)));                 \
    CopyField(e->szUserName, sizeof(e->szUserName), pRecord->szUserName, sizeof(pRecord->szUserName),         \
              kUserIDMaxUserNameBytes);                                                                        \
    return Append(std::move(e));                                                                               \
  }
ZV_ADD_STORED_FORM(AddEntry528, UserIDEntry528)
ZV_ADD_STORED_FORM(AddEntry272, UserIDEntry272)
ZV_ADD_STORED_FORM(AddEntry64, UserIDEntry64)
#undef ZV_ADD_STORED_FORM

bool CUserIDList::SetCurrentEntry(const char* pszUserID, const char* pszPassword, const char* pszUserName) {
  UserIDEntry* e = GetCurrent();
  if (!e || !pszUserID) return false;
  CopyField(e->szUserID, sizeof(e->szUserID), pszUserID, sizeof(e->szUserID), SIZE_MAX);
  return SetCurrentCodes(pszPassword, pszUserName);
}

bool CUserIDList::SetCurrentCodes(const char* pszPassword, const char* pszUserName) {
  UserIDEntry* e = GetCurrent();
  if (!e || !pszPassword || !pszUserName) return false;
  CopyField(reinterpret_cast<CHAR*>(e->szPassword), sizeof(e->szPassword), pszPassword, sizeof(e->szPassword),
            kUserIDMaxPasswordBytes);
  CopyField(e->szUserName, sizeof(e->szUserName), pszUserName, sizeof(e->szUserName), kUserIDMaxUserNameBytes);
  return true;
}

bool CUserIDList::DeleteCurrentEntry() {
  if (m_nCurrent < 0 || m_nCurrent >= GetCount()) return false;
  m_entries.erase(m_entries.begin() + m_nCurrent);
  m_nCurrent = m_entries.empty() ? -1 : 0;
  return true;
}

int CUserIDList::FindEntry(const char* pszUserID) {
  if (!pszUserID || m_entries.empty()) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    if (std::strcmp(GetAt(i)->szUserID, pszUserID) == 0) {
      m_nCurrent = i;
      return i;
    }
  }
  m_nCurrent = GetCount() - 1;
  return -1;
}

int CUserIDList::IndexOf(const UserIDEntry* pStart, const char* pszUserID) const {
  if (!pszUserID) return -1;
  int start = -1;
  for (int i = 0; i < GetCount(); ++i)
    if (GetAt(i) == pStart) start = i;
  if (start < 0) return -1;
  for (int i = start; i < GetCount(); ++i)
    if (std::strcmp(GetAt(i)->szUserID, pszUserID) == 0) return i - start;
  return -1;
}

UserIDEntry* CUserIDList::FindEntryW(LPCWSTR pszUserID) {
  m_nCurrent = -1;
  if (!pszUserID) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    if (zv::Utf8ToUtf16(GetAt(i)->szUserID) == pszUserID) {
      m_nCurrent = i;
      return GetAt(i);
    }
  }
  return nullptr;
}

UserIDEntry* CUserIDList::FindByUserW(LPCWSTR pszUserName) {
  m_nCurrent = -1;
  if (!pszUserName) return nullptr;
  std::u16string wanted(pszUserName);
  ToUpper(wanted.data());
  for (int i = 0; i < GetCount(); ++i) {
    std::u16string name = zv::Utf8ToUtf16(GetAt(i)->szUserName);
    ToUpper(name.data());
    if (name == wanted) {
      m_nCurrent = i;
      return GetAt(i);
    }
  }
  return nullptr;
}

bool CUserIDList::ContainsUser(const char* pszUserName) const {
  if (!pszUserName || !pszUserName[0]) return false;
  WCHAR wanted[sizeof(UserIDEntry::szUserName)] = {};
  if (MultiByteToWideChar(CP_ACP, 0, pszUserName, -1, wanted, static_cast<int>(std::size(wanted))) <= 0) return false;
  ToUpper(wanted);
  for (const EntryPtr& e : m_entries) {
    WCHAR name[sizeof(UserIDEntry::szUserName)] = {};
    for (size_t i = 0; i + 1 < std::size(name) && e->szUserName[i]; ++i)
      name[i] = static_cast<WCHAR>(static_cast<unsigned char>(e->szUserName[i]));
    ToUpper(name);
    if (std::u16string_view(name) == std::u16string_view(wanted)) return true;
  }
  return false;
}

bool CUserIDList::CompareIdW(const UserIDEntry* pEntry, LPCWSTR pszPassword, int nMaxChars) {
  if (!pEntry || !pszPassword || nMaxChars < 0) return false;
  const char* p = reinterpret_cast<const char*>(pEntry->szPassword);
  std::u16string stored = zv::Utf8ToUtf16(std::string_view(p, strnlen(p, sizeof(pEntry->szPassword))));
  if (stored.size() > static_cast<size_t>(nMaxChars)) stored.resize(static_cast<size_t>(nMaxChars));
  const bool bEqual = stored == pszPassword;
  WipeSecret(stored.data(), stored.size() * sizeof(char16_t));
  return bEqual;
}

// ---- Loading ---------------------------------------------------------------------

bool CUserIDList::ReadChunk(const std::vector<BYTE>& data, int nFirst, int nCount, int nTotal, bool bSupport,
                            bool* pbWhole) {
  *pbWhole = false;
  const size_t size = data.size();
  size_t record = 0;
  int n = nCount;
  const size_t kSupportSizes[] = {sizeof(UserIDEntry), sizeof(UserIDEntry528), sizeof(UserIDEntry272)};
  const size_t kOldSizes[] = {sizeof(UserIDEntry64)};
  const size_t* sizes = bSupport ? kSupportSizes : kOldSizes;
  const size_t nSizes = bSupport ? std::size(kSupportSizes) : std::size(kOldSizes);
  for (size_t i = 0; i < nSizes && !record; ++i)
    if (WholeRecords(size, static_cast<size_t>(nCount), sizes[i])) record = sizes[i];
  // A single value holding the whole list (the settings object's own list
  // writers, older versions).
  if (!record && nTotal > nCount) {
    for (size_t i = 0; i < nSizes && !record; ++i)
      if (WholeRecords(size, static_cast<size_t>(nTotal), sizes[i])) record = sizes[i];
    if (record) {
      *pbWhole = true;
      n = std::min(nTotal, kMaxUserIDEntries);
    }
  }
  if (!record) return false;
  if (*pbWhole && nFirst > 0) RemoveAll();

  for (int i = 0; i < n; ++i) {
    const BYTE* p = data.data() + static_cast<size_t>(i) * record;
    bool bAdded = false;
    switch (record) {
      case sizeof(UserIDEntry): {
        UserIDEntry e;
        std::memcpy(&e, p, sizeof(e));
        EntryPtr entry(new (std::nothrow) UserIDEntry());
        if (!entry) return false;
        CopyField(entry->szUserID, sizeof(entry->szUserID), e.szUserID, sizeof(e.szUserID), SIZE_MAX);
        ReadPassword(entry.get(), e.szPassword, static_cast<int>(sizeof(e.szPassword)));
        CopyField(entry->szUserName, sizeof(entry->szUserName), e.szUserName, sizeof(e.szUserName),
                  kUserIDMaxUserNameBytes);
        WipeSecret(&e, sizeof(e));
        bAdded = Append(std::move(entry));
        break;
      }
      case sizeof(UserIDEntry528): {
        UserIDEntry528 e;
        std::memcpy(&e, p, sizeof(e));
        bAdded = AddEntry528(&e);
        WipeSecret(&e, sizeof(e));
        break;
      }
      case sizeof(UserIDEntry272): {
        UserIDEntry272 e;
        std::memcpy(&e, p, sizeof(e));
        bAdded = AddEntry272(&e);
        WipeSecret(&e, sizeof(e));
        break;
      }
      default: {
        UserIDEntry64 e;
        std::memcpy(&e, p, sizeof(e));
        bAdded = AddEntry64(&e);
        WipeSecret(&e, sizeof(e));
        break;
      }
    }
    if (!bAdded) return false;
  }
  return true;
}

bool CUserIDList::LoadFrom(const ValueReader& read) {
  std::vector<BYTE> value;
  DWORD dwCount = 0;
  auto readCount = [&](const char* pszName) {
    if (!read(pszName, &value) || value.size() != sizeof(DWORD)) return false;
    std::memcpy(&dwCount, value.data(), sizeof(dwCount));
    return true;
  };
  if (!readCount(kUserIDListCountValue) && !readCount(kUserIDListCountOldValue)) return false;
  RemoveAll();
  if (dwCount == 0) return false;
  const bool bSupport = read(kUserIDSupportValue, &value);
  const int nChunk = bSupport ? kUserIDChunkEntries : kUserIDOldChunkEntries;
  const int nStored = dwCount > static_cast<DWORD>(INT32_MAX) ? INT32_MAX : static_cast<int>(dwCount);
  const int nTotal = std::min(nStored, kMaxUserIDEntries);

  for (int k = 0; k * nChunk < nTotal; ++k) {
    const int nFirst = k * nChunk;
    const int n = std::min(nChunk, nTotal - nFirst);
    bool bWhole = false;
    bool bRead = read(ChunkName(k).c_str(), &value) && ReadChunk(value, nFirst, n, nStored, bSupport, &bWhole);
    for (const char* pszOld : {kUserIDListValue, kUserIDListOldValue}) {
      if (bRead) break;
      bRead = read(pszOld, &value) && ReadChunk(value, nFirst, n, nStored, bSupport, &bWhole);
    }
    WipeSecret(value.data(), value.size());
    if (!bRead) {
      // Drop the entries of a chunk that failed half-way.
      while (GetCount() > nFirst) m_entries.pop_back();
      m_nCurrent = GetCount() - 1;
      return false;
    }
    if (bWhole) return true;
  }
  return true;
}

bool CUserIDList::LoadList(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return false;
  return LoadFrom([pPrinterData](const char* pszName, std::vector<BYTE>* pData) {
    DWORD cb = 0;
    pPrinterData->GetPrinterRegData(pszName, nullptr, &cb);
    if (cb == 0) {
      // An empty value reads completely into no buffer.
      pData->clear();
      DWORD cbEmpty = 0;
      BYTE b = 0;
      return pPrinterData->GetPrinterRegData(pszName, &b, &cbEmpty) && cbEmpty == 0;
    }
    try {
      pData->assign(cb, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    DWORD cbRead = cb;
    if (!pPrinterData->GetPrinterRegData(pszName, pData->data(), &cbRead) || cbRead != cb) return false;
    return true;
  });
}

// ---- Saving ----------------------------------------------------------------------

bool CUserIDList::BuildStoredValues(std::vector<StoredValue>* pValues) const {
  try {
    pValues->clear();
    const DWORD dwCount = static_cast<DWORD>(GetCount());
    const DWORD dwSupport = 1;
    auto dword = [](DWORD v) {
      std::vector<BYTE> bytes(sizeof(v));
      std::memcpy(bytes.data(), &v, sizeof(v));
      return bytes;
    };
    pValues->push_back({kUserIDListCountValue, REG_DWORD, dword(dwCount)});
    pValues->push_back({kUserIDSupportValue, REG_DWORD, dword(dwSupport)});
    if (dwCount == 0) {
      pValues->push_back({ChunkName(0), REG_BINARY, {}});
      return true;
    }
    for (int k = 0; k * kUserIDChunkEntries < GetCount(); ++k) {
      const int nFirst = k * kUserIDChunkEntries;
      const int n = std::min(kUserIDChunkEntries, GetCount() - nFirst);
      StoredValue chunk{ChunkName(k), REG_BINARY, std::vector<BYTE>(static_cast<size_t>(n) * sizeof(UserIDEntry), 0)};
      for (int i = 0; i < n; ++i) {
        const UserIDEntry* e = GetAt(nFirst + i);
        UserIDEntry out{};
        std::memcpy(out.szUserID, e->szUserID, sizeof(out.szUserID));
        std::memcpy(out.szUserName, e->szUserName, sizeof(out.szUserName));
        const char* plain = reinterpret_cast<const char*>(e->szPassword);
        if (plain[0]) WriteStoredPassword(out.szPassword, static_cast<int>(sizeof(out.szPassword)), plain);
        std::memcpy(chunk.data.data() + static_cast<size_t>(i) * sizeof(UserIDEntry), &out, sizeof(out));
        WipeSecret(&out, sizeof(out));
      }
      pValues->push_back(std::move(chunk));
    }
  } catch (const std::bad_alloc&) {
    pValues->clear();
    return false;
  }
  return true;
}

void CUserIDList::UL_OpenPrinter(LPCWSTR pszPrinterName) {
  if (m_hPrinter || !pszPrinterName) return;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterW(pszPrinterName, &m_hPrinter, &all)) return;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (OpenPrinterW(pszPrinterName, &m_hPrinter, &use)) return;
  m_hPrinter = nullptr;
  DebugPrint("CUserIDList::UL_OpenPrinter(): Error# %d - Could not open the printer\n",
             static_cast<int>(GetLastError()));
}

void CUserIDList::ClosePrinter() {
  if (m_hPrinter) ::ClosePrinter(m_hPrinter);
  m_hPrinter = nullptr;
}

std::u16string CUserIDList::GetPrinterNameOf(CApiPrinterData* pPrinterData, HANDLE hPrinter) {
  std::u16string name;
  if (hPrinter) {
    DWORD cb = 0;
    GetPrinterW(hPrinter, 2, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    if (cb && GetPrinterW(hPrinter, 2, info.data(), cb, &cb)) {
      const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
      if (p2->pServerName && p2->pServerName[0] && p2->pPrinterName) name = p2->pPrinterName;
    }
  }
  if (name.empty() && pPrinterData && pPrinterData->GetFullPrinterName()) name = pPrinterData->GetFullPrinterName();
  return name;
}

bool CUserIDList::SaveList(CApiPrinterData* pPrinterData, HANDLE hPrinter) {
  if (!pPrinterData) return false;
  const std::u16string name = GetPrinterNameOf(pPrinterData, hPrinter);
  UL_OpenPrinter(name.c_str());
  if (!m_hPrinter) return false;

  std::vector<StoredValue> values;
  if (!BuildStoredValues(&values)) return false;
  // The chunks first, then the count that makes them readable: a save cut
  // short leaves the earlier count, and a reader then finds chunks of another
  // size and takes the list as unreadable rather than mixing two lists.
  std::rotate(values.begin(), values.begin() + 2, values.end());
  for (const StoredValue& v : values) {
    const std::u16string wide = zv::Utf8ToUtf16(v.name);
    BYTE empty = 0;
    const BYTE* pData = v.data.empty() ? &empty : v.data.data();
    if (SetPrinterDataW(m_hPrinter, wide.c_str(), v.dwType, const_cast<BYTE*>(pData),
                        static_cast<DWORD>(v.data.size())) != ERROR_SUCCESS)
      return false;
  }
  // Values of older versions and chunks past the list are no longer read.
  const int nWritten = GetCount() == 0 ? 1 : (GetCount() + kUserIDChunkEntries - 1) / kUserIDChunkEntries;
  std::vector<std::string> stale{kUserIDListCountOldValue, kUserIDListOldValue, kUserIDListValue};
  for (int k = nWritten; k < kMaxUserIDEntries / kUserIDChunkEntries; ++k) stale.push_back(ChunkName(k));
  for (const std::string& s : stale) DeletePrinterDataW(m_hPrinter, zv::Utf8ToUtf16(s).c_str());
  return true;
}

bool CUserIDList::SetSortInfo(CApiPrinterData* pPrinterData, DWORD dwValue) {
  return pPrinterData && pPrinterData->SetPrinterRegData(kUserIDSortInfoValue, REG_DWORD, &dwValue, sizeof(dwValue));
}

bool CUserIDList::GetSortInfo(CApiPrinterData* pPrinterData, DWORD* pdwValue) {
  if (!pPrinterData || !pdwValue) return false;
  DWORD cb = sizeof(*pdwValue);
  return pPrinterData->GetPrinterRegData(kUserIDSortInfoValue, pdwValue, &cb) && cb == sizeof(*pdwValue);
}

// ---- Name checks -----------------------------------------------------------------

int CUserIDList::CheckUserName(const char* pszUserID, int nInputLimit, int nMode) {
  return CheckName(pszUserID, nInputLimit, nMode, 0, false);
}

int CUserIDList::CheckUserNameW(LPCWSTR pszUserID, int nInputLimit, int nMode, int nMaxLength) {
  return CheckName(pszUserID, nInputLimit, nMode, nMaxLength, true);
}

void CUserIDList::ToLower(LPWSTR pszText) {
  for (; pszText && *pszText; ++pszText)
    if (*pszText >= u'A' && *pszText <= u'Z') *pszText = static_cast<WCHAR>(*pszText + 32);
}

void CUserIDList::ToUpper(LPWSTR pszText) {
  for (; pszText && *pszText; ++pszText)
    if (*pszText >= u'a' && *pszText <= u'z') *pszText = static_cast<WCHAR>(*pszText - 32);
}

// ---- Text helpers ----------------------------------------------------------------

namespace {
constexpr int kNarrowLimit = 16384;
}

bool CUserIDList::CopyString(LPWSTR pszDest, int cchDest, LPCSTR pszSource, UINT uCodePage) {
  if (!pszDest || cchDest <= 0 || !pszSource) return false;
  if (uCodePage == 0) {
    int i = 0;
    for (; i < cchDest - 1 && pszSource[i]; ++i) pszDest[i] = static_cast<WCHAR>(static_cast<BYTE>(pszSource[i]));
    pszDest[i] = 0;
    return true;
  }
  if (MultiByteToWideChar(uCodePage, 0, pszSource, -1, pszDest, cchDest) == 0) {
    pszDest[0] = 0;
    DebugPrint("CUserIDList::CopyString(): Error - Could not convert the string!\n");
    return false;
  }
  return true;
}

bool CUserIDList::NarrowString(LPSTR pszDest, int cbDest, LPCWSTR pszSource, UINT uCodePage) {
  if (!pszDest || cbDest <= 0 || !pszSource) return false;
  const int cbLimit = std::min(cbDest, kNarrowLimit);
  if (uCodePage == 0) {
    int i = 0;
    for (; i < cbLimit - 1 && pszSource[i]; ++i) pszDest[i] = static_cast<char>(pszSource[i] & 0xFF);
    pszDest[i] = 0;
    return true;
  }
  if (WideCharToMultiByte(uCodePage, 0, pszSource, -1, pszDest, cbLimit, nullptr, nullptr) == 0) {
    pszDest[0] = 0;
    DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
    return false;
  }
  return true;
}

LPWSTR CUserIDList::StrCopyW(LPWSTR pszDest, LPCWSTR pszSource) {
  LPWSTR p = pszDest;
  while ((*p++ = *pszSource++) != 0) {
  }
  return pszDest;
}

LPSTR CUserIDList::StrCopyA(LPSTR pszDest, LPCSTR pszSource) { return std::strcpy(pszDest, pszSource); }

bool CUserIDList::IsRemotePrinter(HANDLE hPrinter) {
  DWORD cbNeeded = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &cbNeeded);
  if (cbNeeded < sizeof(PRINTER_INFO_2W)) return false;
  std::vector<BYTE> buffer(cbNeeded);
  if (!GetPrinterW(hPrinter, 2, buffer.data(), cbNeeded, &cbNeeded)) return false;
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return pInfo->pServerName && pInfo->pServerName[0];
}
