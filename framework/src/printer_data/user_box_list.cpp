// The printer's user-box list read from the printer data.
#include "framework/user_box_list.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/password_cipher.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/strings.h"

namespace {

constexpr DWORD kChunkEntries = 1000;
constexpr DWORD kMaxChunks = 26;
constexpr size_t kSetupAllBoxesOffset = offsetof(PRINTER_SETUP, sAdminFlags2.bUserLogin);

// The text of a fixed field up to its first NUL or the field's end.
template <class C, size_t N>
std::basic_string<C> FieldText(const C (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::basic_string<C>(field, n);
}

template <class C, size_t N>
void CopyFieldText(C (&dest)[N], const C (&src)[N]) {
  std::basic_string<C> text = FieldText(src);
  if (text.size() > N - 1) text.resize(N - 1);
  std::memset(dest, 0, sizeof dest);
  std::memcpy(dest, text.data(), text.size() * sizeof(C));
}

// Reads a value of at most cb bytes into the zero-filled buffer; a value that
// does not fit is not read. *pcbRead: the bytes the value held.
bool ReadInto(CApiPrinterData* pData, LPCSTR pszName, BYTE* pBuffer, DWORD cb, DWORD* pcbRead) {
  DWORD cbRead = cb;
  if (!pData->GetPrinterRegData(pszName, pBuffer, &cbRead)) return false;
  *pcbRead = cbRead < cb ? cbRead : cb;
  return true;
}

// Appends the records of a value read: at most n, and no more than its bytes
// reach (a record cut short keeps its missing fields empty).
bool AppendEntries(const BYTE* pEntries, DWORD n, DWORD cbRead, UserBoxNode** ppHead) {
  const DWORD nHeld = static_cast<DWORD>((ULONGLONG{cbRead} + sizeof(UserBoxRecord) - 1) / sizeof(UserBoxRecord));
  if (nHeld < n) n = nHeld;
  for (DWORD k = 0; k < n; ++k) {
    UserBoxRecord entry;
    std::memcpy(&entry, pEntries + size_t{k} * sizeof(UserBoxRecord), sizeof entry);
    if (!AppendUserBox(&entry, ppHead)) return false;
  }
  return true;
}

bool AllBoxesCount(CApiPrinterData* pData) {
  const PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  return pSetup && reinterpret_cast<const BYTE*>(pSetup)[kSetupAllBoxesOffset] != 0;
}

bool IsBoxOfUser(CApiPrinterData* pData, const UserBoxNode* pNode, const std::u16string& upperName) {
  if (!AllBoxesCount(pData) && !pNode->entry.bShared) return false;
  return zv::ToUpper(FieldText(pNode->entry.szBoxUserName)) == upperName;
}


// The list kept without lettered chunks: "JtUBOXData" (its records, then
// those of "JtUBOXData2" when a save had to split the list in two), else the
// older "UBOXData", else a lone "JtUBOXData2".
bool LoadSingleForm(CApiPrinterData* pData, DWORD dwCount, UserBoxNode** ppHead) {
  const DWORD cb = dwCount * static_cast<DWORD>(sizeof(UserBoxRecord));
  std::unique_ptr<BYTE[]> pAll(new (std::nothrow) BYTE[cb]());
  if (!pAll) return false;
  DWORD cbRead = 0;
  if (ReadInto(pData, zv::kUserBoxDataValue, pAll.get(), cb, &cbRead)) {
    const DWORD nFirst = static_cast<DWORD>(cbRead / sizeof(UserBoxRecord));
    DWORD cbSecond = 0;
    if (nFirst < dwCount && cbRead % sizeof(UserBoxRecord) == 0 &&
        ReadInto(pData, "JtUBOXData2", pAll.get() + cbRead, cb - cbRead, &cbSecond))
      cbRead += cbSecond;
    return AppendEntries(pAll.get(), dwCount, cbRead, ppHead);
  }
  for (LPCSTR pszName : {"UBOXData", "JtUBOXData2"})
    if (ReadInto(pData, pszName, pAll.get(), cb, &cbRead)) return AppendEntries(pAll.get(), dwCount, cbRead, ppHead);
  return false;
}

}  // namespace

bool ReadUserBoxCount(CApiPrinterData* pData, DWORD* pdwCount) {
  for (LPCSTR pszName : {zv::kUserBoxCountValue, "UBOXCount"}) {
    DWORD dwCount = 0;
    DWORD cb = sizeof dwCount;
    if (pData->GetPrinterRegData(pszName, &dwCount, &cb) && cb > 0) {
      *pdwCount = dwCount;
      return true;
    }
  }
  return false;
}

bool LoadUserBoxList(CApiPrinterData* pData, UserBoxNode** ppHead) {
  if (!pData || !ppHead) return false;
  DWORD dwCount = 0;
  if (!ReadUserBoxCount(pData, &dwCount)) return false;
  FreeUserBoxList(ppHead);
  if (dwCount == 0) return false;
  // Chunk letters run A to Z: no stored form names more records.
  if (dwCount > kMaxChunks * kChunkEntries) dwCount = kMaxChunks * kChunkEntries;
  const DWORD dwChunks = (dwCount - 1) / kChunkEntries + 1;
  for (DWORD i = 0; i < dwChunks; ++i) {
    const DWORD n = i + 1 < dwChunks ? kChunkEntries : dwCount - (dwChunks - 1) * kChunkEntries;
    const DWORD cb = n * static_cast<DWORD>(sizeof(UserBoxRecord));
    std::unique_ptr<BYTE[]> pChunk(new (std::nothrow) BYTE[cb]());
    if (!pChunk) return false;
    DWORD cbRead = 0;
    const std::string name = std::string("JtUBOXData2") + static_cast<char>('A' + i);
    if (!ReadInto(pData, name.c_str(), pChunk.get(), cb, &cbRead)) {
      // Without chunks the list is kept whole; a chunk missing after others
      // ends the list there.
      return i == 0 && LoadSingleForm(pData, dwCount, ppHead);
    }
    if (!AppendEntries(pChunk.get(), n, cbRead, ppHead)) return false;
    // The list ends where the stored bytes end.
    if (cbRead < cb) break;
  }
  return true;
}

bool LoadUserBoxList(CApiPrintJob* pJob, UserBoxNode** ppHead) {
  return pJob && LoadUserBoxList(pJob->GetPrinterData(), ppHead);
}

void CopyUserBoxRecord(UserBoxRecord* pDest, const UserBoxRecord* pSrc) {
  if (!pDest || !pSrc || pDest == pSrc) return;
  CopyFieldText(pDest->szBoxName, pSrc->szBoxName);
  CopyFieldText(pDest->szBoxUserName, pSrc->szBoxUserName);
  CopyFieldText(pDest->szBoxNumber, pSrc->szBoxNumber);
  // A password in stored form is kept whole (its bytes are not text); an
  // older clear one is cut and terminated like the other texts.
  if (IsStoredForm(pSrc->szBoxPassword, sizeof pSrc->szBoxPassword))
    std::memcpy(pDest->szBoxPassword, pSrc->szBoxPassword, sizeof pDest->szBoxPassword);
  else
    CopyFieldText(pDest->szBoxPassword, pSrc->szBoxPassword);
  pDest->bPasswordCheck = pSrc->bPasswordCheck;
  pDest->bShared = pSrc->bShared;
  pDest->bCreatedAtPrint = pSrc->bCreatedAtPrint;
  pDest->bUnused = 0;
}

bool AppendUserBox(const UserBoxRecord* pEntry, UserBoxNode** ppHead) {
  if (!pEntry || !ppHead) return false;
  auto* pNode = new (std::nothrow) UserBoxNode{};
  if (!pNode) return false;
  CopyUserBoxRecord(&pNode->entry, pEntry);
  UserBoxNode** ppLink = ppHead;
  while (*ppLink) ppLink = &(*ppLink)->pNext;
  *ppLink = pNode;
  return true;
}

UserBoxNode* FindUserBoxOfUser(CApiPrinterData* pData, UserBoxNode* pHead, LPCWSTR pszUserName) {
  if (!pszUserName) return nullptr;
  const std::u16string upper = zv::ToUpper(std::u16string_view(pszUserName));
  for (UserBoxNode* p = pHead; p; p = p->pNext)
    if (IsBoxOfUser(pData, p, upper)) return p;
  return nullptr;
}

DWORD CountUserBoxesOfUser(CApiPrinterData* pData, LPCWSTR pszUserName, const UserBoxNode* pHead) {
  if (!pszUserName) return 0;
  const std::u16string upper = zv::ToUpper(std::u16string_view(pszUserName));
  DWORD n = 0;
  for (const UserBoxNode* p = pHead; p; p = p->pNext)
    if (IsBoxOfUser(pData, p, upper)) ++n;
  return n;
}

bool HasSharedUserBox(const UserBoxNode* pHead) {
  for (const UserBoxNode* p = pHead; p; p = p->pNext)
    if (p->entry.bShared) return true;
  return false;
}

void FreeUserBoxList(UserBoxNode** ppHead) {
  if (!ppHead) return;
  while (UserBoxNode* p = *ppHead) {
    *ppHead = p->pNext;
    delete p;
  }
}

bool ReadUserBoxPassword(const UserBoxRecord* pRecord, LPSTR pszOut, size_t cbOut) {
  if (!pszOut || cbOut == 0) return false;
  pszOut[0] = 0;
  if (!pRecord) return false;
  return ReadStoredPassword(pRecord->szBoxPassword, sizeof pRecord->szBoxPassword, pszOut, cbOut) >= 0;
}

bool WriteUserBoxPassword(UserBoxRecord* pRecord, LPCSTR pszPassword) {
  if (!pRecord) return false;
  std::memset(pRecord->szBoxPassword, 0, sizeof pRecord->szBoxPassword);
  if (!pszPassword || !*pszPassword) return true;
  return WriteStoredPassword(pRecord->szBoxPassword, sizeof pRecord->szBoxPassword, pszPassword);
}
