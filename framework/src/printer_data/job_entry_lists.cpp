// The per-user lists of job-time entries.
#include "framework/job_entry_lists.h"

#include <cstring>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/transaction.h"

// A node is the link followed by the entry's bytes.
struct CJobEntryList::Node {
  Node* pNext;
  BYTE* Entry() { return reinterpret_cast<BYTE*>(this + 1); }
  const BYTE* Entry() const { return reinterpret_cast<const BYTE*>(this + 1); }
};

namespace {

// Reserved bytes at the end of every entry.
constexpr DWORD kReservedSize = 8;

}  // namespace

// ---- Nodes and cursor -----------------------------------------------------------

CJobEntryList::~CJobEntryList() { RemoveAll(); }

void CJobEntryList::RemoveAll() {
  Node* p = m_pFirst;
  while (p) {
    Node* pNext = p->pNext;
    ::operator delete(p);
    p = pNext;
  }
  m_pFirst = nullptr;
  m_pCurrent = nullptr;
  m_nCount = 0;
}

BYTE* CJobEntryList::AppendNode() {
  void* pRaw = ::operator new(sizeof(Node) + m_cbEntry, std::nothrow);
  if (!pRaw) return nullptr;
  std::memset(pRaw, 0, sizeof(Node) + m_cbEntry);
  Node* pNode = static_cast<Node*>(pRaw);
  if (!m_pFirst) {
    m_pFirst = pNode;
  } else {
    Node* pLast = m_pFirst;
    while (pLast->pNext) pLast = pLast->pNext;
    pLast->pNext = pNode;
  }
  m_pCurrent = pNode;
  ++m_nCount;
  return pNode->Entry();
}

bool CJobEntryList::RemoveFirst() {
  if (!m_pFirst) return false;
  Node* pOld = m_pFirst;
  m_pFirst = pOld->pNext;
  m_pCurrent = m_pFirst;
  ::operator delete(pOld);
  --m_nCount;
  return true;
}

bool CJobEntryList::RemoveLast() {
  if (!m_pFirst) return true;
  Node* pBefore = nullptr;
  Node* pLast = m_pFirst;
  while (pLast->pNext) {
    pBefore = pLast;
    pLast = pLast->pNext;
  }
  if (pBefore)
    pBefore->pNext = nullptr;
  else
    m_pFirst = nullptr;
  if (m_pCurrent == pLast) m_pCurrent = pBefore;
  ::operator delete(pLast);
  --m_nCount;
  return true;
}

void CJobEntryList::Rewind() { m_pCurrent = m_pFirst; }

bool CJobEntryList::MoveNext() {
  if (!m_pCurrent || !m_pCurrent->pNext) return false;
  m_pCurrent = m_pCurrent->pNext;
  return true;
}

bool CJobEntryList::IsAtEnd() const { return !m_pFirst || !m_pCurrent || !m_pCurrent->pNext; }

const BYTE* CJobEntryList::FirstEntry() const { return m_pFirst ? m_pFirst->Entry() : nullptr; }

const BYTE* CJobEntryList::CurrentEntry() const { return m_pCurrent ? m_pCurrent->Entry() : nullptr; }

bool CJobEntryList::GetCurrent(void* pEntry) const {
  if (!m_pCurrent || !pEntry) return false;
  std::memcpy(pEntry, m_pCurrent->Entry(), m_cbEntry);
  return true;
}

bool CJobEntryList::AddTailEntry(const void* pImage, DWORD cbImage) {
  if (!pImage) return false;
  BYTE* pEntry = AppendNode();
  if (!pEntry) return false;
  const DWORD cbTake = cbImage < m_cbEntry ? cbImage : m_cbEntry;
  std::memcpy(pEntry, pImage, cbTake);
  std::memset(pEntry + m_cbEntry - kReservedSize, 0, kReservedSize);
  TerminateFields(pEntry);
  return true;
}

bool CJobEntryList::TakeEntry(bool bFirst, void* pEntry) {
  if (IsEmpty()) return false;
  if (bFirst || m_nCount < 2) {
    Rewind();
    if (pEntry) GetCurrent(pEntry);
    return RemoveFirst();
  }
  Rewind();
  while (MoveNext()) {
  }
  if (pEntry) GetCurrent(pEntry);
  return RemoveLast();
}

// ---- Stored form -------------------------------------------------------------------

bool CJobEntryList::ReadStored(DWORD nCount, const void* pData, DWORD cbData) {
  RemoveAll();
  if (nCount == 0 || !pData) return false;
  // At least nCount whole entries; the product cannot overflow in 64 bits.
  if (static_cast<ULONGLONG>(nCount) * m_cbEntry > cbData) return false;
  const DWORD cbStride = cbData / nCount;
  const BYTE* p = static_cast<const BYTE*>(pData);
  for (DWORD i = 0; i < nCount; ++i) {
    if (!AddTailEntry(p + static_cast<size_t>(i) * cbStride, m_cbEntry)) {
      RemoveAll();
      return false;
    }
  }
  Rewind();
  return true;
}

bool CJobEntryList::WriteStored(void* pBuffer, DWORD cbBuffer) const {
  if (!pBuffer || IsEmpty()) return false;
  if (static_cast<ULONGLONG>(m_nCount) * m_cbEntry > cbBuffer) return false;
  BYTE* p = static_cast<BYTE*>(pBuffer);
  for (const Node* pNode = m_pFirst; pNode; pNode = pNode->pNext) {
    std::memcpy(p, pNode->Entry(), m_cbEntry);
    std::memset(p + m_cbEntry - kReservedSize, 0, kReservedSize);
    p += m_cbEntry;
  }
  return true;
}

// ---- Field helpers -----------------------------------------------------------------

void CJobEntryList::PutWide(BYTE* pField, DWORD cchField, LPCWSTR pszText) {
  const size_t cch = pszText ? zv::StrLenN(pszText, cchField - 1) : 0;
  std::memcpy(pField, pszText, cch * sizeof(WCHAR));
  std::memset(pField + cch * sizeof(WCHAR), 0, (cchField - cch) * sizeof(WCHAR));
}

bool CJobEntryList::GetWide(const BYTE* pField, DWORD cchField, LPWSTR pszOut, DWORD cchOut) {
  if (!pszOut || cchOut == 0) return false;
  // The field may sit at any byte offset: read it unit by unit.
  DWORD cch = 0;
  while (cch < cchField) {
    WCHAR c;
    std::memcpy(&c, pField + cch * sizeof(WCHAR), sizeof(WCHAR));
    if (c == 0) break;
    ++cch;
  }
  if (cch >= cchOut) {
    pszOut[0] = 0;
    return false;
  }
  std::memcpy(pszOut, pField, cch * sizeof(WCHAR));
  pszOut[cch] = 0;
  return true;
}

void CJobEntryList::TerminateWide(BYTE* pField, DWORD cchField) {
  std::memset(pField + (cchField - 1) * sizeof(WCHAR), 0, sizeof(WCHAR));
}

bool CJobEntryList::PutSecret(BYTE* pField, DWORD cbField, LPCSTR pszText) {
  return WriteStoredPassword(pField, static_cast<int>(cbField), pszText ? pszText : "");
}

bool CJobEntryList::GetSecret(const BYTE* pField, DWORD cbField, LPSTR pszOut, DWORD cbOut) {
  if (!pszOut || cbOut == 0) return false;
  return ReadStoredPassword(pField, static_cast<int>(cbField), pszOut, cbOut) >= 0;
}

// ---- Job-accounting ids ------------------------------------------------------------

bool CJobAccountingIDList::AddTail(LPCWSTR pszId) {
  BYTE* pEntry = AppendNode();
  if (!pEntry) return false;
  PutWide(pEntry, kIdChars, pszId);
  return true;
}

bool CJobAccountingIDList::ReadText(const BYTE* pEntry, LPWSTR pszOut, DWORD cchOut) {
  return pEntry && GetWide(pEntry, kIdChars, pszOut, cchOut);
}

bool CJobAccountingIDList::GetFirstText(LPWSTR pszOut, DWORD cchOut) const {
  return ReadText(FirstEntry(), pszOut, cchOut);
}

bool CJobAccountingIDList::GetCurrentText(LPWSTR pszOut, DWORD cchOut) const {
  return ReadText(CurrentEntry(), pszOut, cchOut);
}

void CJobAccountingIDList::TerminateFields(BYTE* pEntry) const { TerminateWide(pEntry, kIdChars); }

// ---- E-mail addresses --------------------------------------------------------------

bool CJobEmailList::AddTail(LPCWSTR pszAddress) {
  BYTE* pEntry = AppendNode();
  if (!pEntry) return false;
  PutWide(pEntry + kShortOffset, kShortChars, pszAddress);
  return true;
}

bool CJobEmailList::AddTailLong(LPCWSTR pszAddress) {
  BYTE* pEntry = AppendNode();
  if (!pEntry) return false;
  PutWide(pEntry + kLongOffset, kLongChars, pszAddress);
  return true;
}

bool CJobEmailList::ReadText(const BYTE* pEntry, bool bLong, LPWSTR pszOut, DWORD cchOut) {
  if (!pEntry) return false;
  return bLong ? GetWide(pEntry + kLongOffset, kLongChars, pszOut, cchOut)
               : GetWide(pEntry + kShortOffset, kShortChars, pszOut, cchOut);
}

bool CJobEmailList::GetFirstText(LPWSTR pszOut, DWORD cchOut) const {
  return ReadText(FirstEntry(), false, pszOut, cchOut);
}

bool CJobEmailList::GetFirstLongText(LPWSTR pszOut, DWORD cchOut) const {
  return ReadText(FirstEntry(), true, pszOut, cchOut);
}

bool CJobEmailList::GetCurrentText(LPWSTR pszOut, DWORD cchOut) const {
  return ReadText(CurrentEntry(), false, pszOut, cchOut);
}

bool CJobEmailList::GetCurrentLongText(LPWSTR pszOut, DWORD cchOut) const {
  return ReadText(CurrentEntry(), true, pszOut, cchOut);
}

void CJobEmailList::TerminateFields(BYTE* pEntry) const {
  TerminateWide(pEntry + kShortOffset, kShortChars);
  TerminateWide(pEntry + kLongOffset, kLongChars);
}

// ---- Job-storage and private-print codes ---------------------------------------------

bool CJobCodeList::AddTail(LPCSTR pszCode, BYTE bFlag) {
  BYTE field[kShortSize];
  if (!PutSecret(field, kShortSize, pszCode)) return false;
  BYTE* pEntry = AppendNode();
  if (!pEntry) return false;
  std::memcpy(pEntry + kShortOffset, field, kShortSize);
  pEntry[kFlagOffset] = bFlag;
  return true;
}

bool CJobCodeList::AddTailLong(LPCSTR pszCode, BYTE bFlag) {
  BYTE field[kLongSize];
  if (!PutSecret(field, kLongSize, pszCode)) return false;
  BYTE* pEntry = AppendNode();
  if (!pEntry) return false;
  std::memcpy(pEntry + kLongOffset, field, kLongSize);
  pEntry[kFlagOffset] = bFlag;
  return true;
}

bool CJobCodeList::ReadEntry(const BYTE* pEntry, bool bLong, LPSTR pszOut, DWORD cbOut, BYTE* pbFlag) {
  if (!pEntry) return false;
  const bool bRead = bLong ? GetSecret(pEntry + kLongOffset, kLongSize, pszOut, cbOut)
                           : GetSecret(pEntry + kShortOffset, kShortSize, pszOut, cbOut);
  if (!bRead) return false;
  if (pbFlag) *pbFlag = pEntry[kFlagOffset];
  return true;
}

bool CJobCodeList::GetFirstEntry(LPSTR pszOut, DWORD cbOut, BYTE* pbFlag) const {
  return ReadEntry(FirstEntry(), false, pszOut, cbOut, pbFlag);
}

bool CJobCodeList::GetFirstLongEntry(LPSTR pszOut, DWORD cbOut, BYTE* pbFlag) const {
  return ReadEntry(FirstEntry(), true, pszOut, cbOut, pbFlag);
}

bool CJobCodeList::GetCurrentEntry(LPSTR pszOut, DWORD cbOut, BYTE* pbFlag) const {
  return ReadEntry(CurrentEntry(), false, pszOut, cbOut, pbFlag);
}

bool CJobCodeList::GetCurrentLongEntry(LPSTR pszOut, DWORD cbOut, BYTE* pbFlag) const {
  return ReadEntry(CurrentEntry(), true, pszOut, cbOut, pbFlag);
}

// ---- User boxes ----------------------------------------------------------------------

bool CUserBoxList::AddTail(WORD wBoxNumber, LPCSTR pszPassword, BYTE bFlag) {
  BYTE field[kPasswordSize];
  if (!PutSecret(field, kPasswordSize, pszPassword)) return false;
  BYTE* pEntry = AppendNode();
  if (!pEntry) return false;
  std::memcpy(pEntry, &wBoxNumber, sizeof(WORD));
  std::memcpy(pEntry + kPasswordOffset, field, kPasswordSize);
  pEntry[kFlagOffset] = bFlag;
  return true;
}

bool CUserBoxList::ReadEntry(const BYTE* pEntry, WORD* pwBoxNumber, LPSTR pszPassword, DWORD cbPassword,
                             BYTE* pbFlag) {
  if (!pEntry) return false;
  if (pszPassword && !GetSecret(pEntry + kPasswordOffset, kPasswordSize, pszPassword, cbPassword)) return false;
  if (pwBoxNumber) std::memcpy(pwBoxNumber, pEntry, sizeof(WORD));
  if (pbFlag) *pbFlag = pEntry[kFlagOffset];
  return true;
}

bool CUserBoxList::GetFirstEntry(WORD* pwBoxNumber, LPSTR pszPassword, DWORD cbPassword, BYTE* pbFlag) const {
  return ReadEntry(FirstEntry(), pwBoxNumber, pszPassword, cbPassword, pbFlag);
}

bool CUserBoxList::GetCurrentEntry(WORD* pwBoxNumber, LPSTR pszPassword, DWORD cbPassword, BYTE* pbFlag) const {
  return ReadEntry(CurrentEntry(), pwBoxNumber, pszPassword, cbPassword, pbFlag);
}

// ---- User logins ---------------------------------------------------------------------

bool CUserLoginList::AddTail(LPCWSTR pszUser, LPCWSTR pszPassword) {
  BYTE field[kPasswordSize];
  // The clear password's UTF-8 copy has its room reserved (nothing moved)
  // and is wiped after use.
  std::string utf8;
  if (pszPassword) {
    const std::u16string_view wide(pszPassword, zv::StrLen(pszPassword));
    utf8.reserve(3 * wide.size() + 1);
    zv::AppendUtf16AsUtf8(utf8, wide);
  }
  const bool put = PutSecret(field, kPasswordSize, utf8.c_str());
  WipeSecret(utf8.data(), utf8.size());
  if (!put) return false;
  BYTE* pEntry = AppendNode();
  if (!pEntry) return false;
  PutWide(pEntry, kUserChars, pszUser);
  std::memcpy(pEntry + kPasswordOffset, field, kPasswordSize);
  return true;
}

bool CUserLoginList::ReadEntry(const BYTE* pEntry, LPWSTR pszUser, DWORD cchUser, LPWSTR pszPassword,
                               DWORD cchPassword) {
  if (!pEntry) return false;
  if (pszUser && !GetWide(pEntry, kUserChars, pszUser, cchUser)) return false;
  if (!pszPassword) return true;
  const BYTE* pField = pEntry + kPasswordOffset;
  if (!HasNonZeroByte(pField, kPasswordSize)) {
    if (cchPassword == 0) return false;
    pszPassword[0] = 0;
    return true;
  }
  if (!IsStoredForm(pField, kPasswordSize)) {
    // An older entry kept the password as UTF-16 text.
    return GetWide(pField, kPasswordSize / sizeof(WCHAR), pszPassword, cchPassword);
  }
  if (cchPassword == 0) return false;
  std::string clear = ReadStoredPassword(pField, kPasswordSize);
  std::u16string text = zv::Utf8ToUtf16(clear);  // one allocation: its room is reserved first
  WipeSecret(clear.data(), clear.size());
  const bool fits = text.size() < cchPassword;
  if (fits)
    zv::StrCopy(pszPassword, cchPassword, text);
  else
    pszPassword[0] = 0;
  WipeSecret(text.data(), text.size() * sizeof(char16_t));
  return fits;
}

bool CUserLoginList::GetFirstEntry(LPWSTR pszUser, DWORD cchUser, LPWSTR pszPassword, DWORD cchPassword) const {
  return ReadEntry(FirstEntry(), pszUser, cchUser, pszPassword, cchPassword);
}

bool CUserLoginList::GetCurrentEntry(LPWSTR pszUser, DWORD cchUser, LPWSTR pszPassword,
                                     DWORD cchPassword) const {
  return ReadEntry(CurrentEntry(), pszUser, cchUser, pszPassword, cchPassword);
}

void CUserLoginList::TerminateFields(BYTE* pEntry) const { TerminateWide(pEntry, kUserChars); }

// ---- Taking an entry at the start of a document ---------------------------------------

namespace {

// Deletes a per-user value; true when it is gone, also when it never was.
bool DeleteValue(CApiPrinterData* pPrinterData, LPCSTR pszName) {
  if (pPrinterData->DeleteUserReg(pszName)) return true;
  DWORD cb = 0;
  return !pPrinterData->GetUserReg(pszName, nullptr, &cb);
}

template <class List, class Load, class Save>
bool Consume(CApiPrinterData* pPrinterData, List* pList, bool bFirst, void* pEntry, Load load, Save save) {
  if (!pPrinterData || !pList) return false;
  // On false the working copy and pEntry hold nothing of the store.
  auto refuse = [&] {
    if (pEntry) WipeSecret(pEntry, pList->GetEntrySize());
    pList->RemoveAll();
    return false;
  };
  zv::state::StoreTransaction transaction;
  if (transaction.Status() != ERROR_SUCCESS) {
    // Without the transaction another process's append could be lost:
    // the list stays as it is and this document takes nothing.
    DebugPrint("ConsumeJobEntry(): the store transaction for %s did not begin (%ld); no entry is taken\n",
               List::kValueName, static_cast<long>(transaction.Status()));
    return refuse();
  }
  const bool bTaken = (pPrinterData->*load)(pList) && pList->TakeEntry(bFirst, pEntry);
  zv::testpoint::Reach(kJobEntryTakePoint);
  bool bStored;
  if (bTaken && !pList->IsEmpty()) {
    bStored = (pPrinterData->*save)(pList);
  } else {
    // Taken the last entry, or a list that cannot be read: both values go.
    const bool bData = DeleteValue(pPrinterData, List::kValueName);
    bStored = DeleteValue(pPrinterData, List::kLengthValueName) && bData;
  }
  if (!bStored) {
    DebugPrint("ConsumeJobEntry(): %s could not be written; it is left as it was\n", List::kValueName);
    return refuse();  // the transaction undoes what was written
  }
  const LONG rc = transaction.Commit();
  if (rc != ERROR_SUCCESS) {
    DebugPrint("ConsumeJobEntry(): %s was not stored (%ld); it is left as it was\n", List::kValueName,
               static_cast<long>(rc));
    return refuse();
  }
  return bTaken || refuse();
}

}  // namespace

bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CJobAccountingIDList* pList, bool bFirst, void* pEntry) {
  return Consume(pPrinterData, pList, bFirst, pEntry, &CApiPrinterData::LoadJobAccountingIDList,
                 &CApiPrinterData::SaveJobAccountingIDList);
}

bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CJobEmailList* pList, bool bFirst, void* pEntry) {
  return Consume(pPrinterData, pList, bFirst, pEntry, &CApiPrinterData::LoadJobEmailList,
                 &CApiPrinterData::SaveJobEmailList);
}

bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CJobStorageList* pList, bool bFirst, void* pEntry) {
  return Consume(pPrinterData, pList, bFirst, pEntry, &CApiPrinterData::LoadJobStorageList,
                 &CApiPrinterData::SaveJobStorageList);
}

bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CPrivatePrintList* pList, bool bFirst, void* pEntry) {
  return Consume(pPrinterData, pList, bFirst, pEntry, &CApiPrinterData::LoadPrivatePrintList,
                 &CApiPrinterData::SavePrivatePrintList);
}

bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CUserBoxList* pList, bool bFirst, void* pEntry) {
  return Consume(pPrinterData, pList, bFirst, pEntry, &CApiPrinterData::LoadUserBoxList,
                 &CApiPrinterData::SaveUserBoxList);
}

bool ConsumeJobEntry(CApiPrinterData* pPrinterData, CUserLoginList* pList, bool bFirst, void* pEntry) {
  return Consume(pPrinterData, pList, bFirst, pEntry, &CApiPrinterData::LoadUserLoginList,
                 &CApiPrinterData::SaveUserLoginList);
}
