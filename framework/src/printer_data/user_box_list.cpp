// The user-box list reader and the text conversions of the user driver.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "platform/strings.h"
#include "framework/print_job_api.h"
#include "render/user_box_list.h"
#include "render/user_driver.h"

namespace {

constexpr DWORD kChunkEntries = 1000;
constexpr size_t kSetupAllBoxesOffset = 1020;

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

bool ReadCount(CApiPrinterData* pData, DWORD* pdwCount) {
  for (LPCSTR pszName : {"JtUBOXCount", "UBOXCount"}) {
    DWORD dwCount = 0;
    DWORD cb = sizeof dwCount;
    if (pData->GetPrinterRegData(pszName, &dwCount, &cb) && cb > 0) {
      *pdwCount = dwCount;
      return true;
    }
  }
  return false;
}

// Reads a value of at most cb bytes into the zero-filled buffer; a value that
// does not fit is not read.
bool ReadInto(CApiPrinterData* pData, LPCSTR pszName, BYTE* pBuffer, DWORD cb) {
  DWORD cbRead = cb;
  return pData->GetPrinterRegData(pszName, pBuffer, &cbRead);
}

bool AppendEntries(const BYTE* pEntries, DWORD n, UserBoxNode** ppHead) {
  for (DWORD k = 0; k < n; ++k) {
    UserBoxEntry entry;
    std::memcpy(&entry, pEntries + size_t{k} * sizeof(UserBoxEntry), sizeof entry);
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

}  // namespace

bool LoadUserBoxList(CApiPrinterData* pData, UserBoxNode** ppHead) {
  if (!pData || !ppHead) return false;
  DWORD dwCount = 0;
  if (!ReadCount(pData, &dwCount)) return false;
  FreeUserBoxList(ppHead);
  if (dwCount == 0) return false;
  const DWORD dwChunks = (dwCount - 1) / kChunkEntries + 1;
  for (DWORD i = 0; i < dwChunks; ++i) {
    const DWORD n = i + 1 < dwChunks ? kChunkEntries : dwCount - (dwChunks - 1) * kChunkEntries;
    const DWORD cb = n * static_cast<DWORD>(sizeof(UserBoxEntry));
    std::unique_ptr<BYTE[]> pChunk(new (std::nothrow) BYTE[cb]());
    if (!pChunk) return false;
    // Chunk letters run A to Z; there is no name for a 27th chunk.
    std::string name = "JtUBOXData2";
    bool bRead = false;
    if (i < 26) bRead = ReadInto(pData, (name + static_cast<char>('A' + i)).c_str(), pChunk.get(), cb);
    if (!bRead) bRead = ReadInto(pData, name.c_str(), pChunk.get(), cb);
    if (!bRead) {
      // The older form: every entry in one value.
      std::unique_ptr<BYTE[]> pOld(new (std::nothrow) BYTE[cb]());
      if (!pOld) return false;
      if (!ReadInto(pData, "JtUBOXData", pOld.get(), cb) && !ReadInto(pData, "UBOXData", pOld.get(), cb))
        return false;
      return AppendEntries(pOld.get(), n, ppHead);
    }
    if (!AppendEntries(pChunk.get(), n, ppHead)) return false;
  }
  return true;
}

bool LoadUserBoxList(CApiPrintJob* pJob, UserBoxNode** ppHead) {
  return pJob && LoadUserBoxList(pJob->GetPrinterData(), ppHead);
}

void CopyUserBoxEntry(UserBoxEntry* pDest, const UserBoxEntry* pSrc) {
  if (!pDest || !pSrc || pDest == pSrc) return;
  CopyFieldText(pDest->szBoxName, pSrc->szBoxName);
  CopyFieldText(pDest->szBoxUserName, pSrc->szBoxUserName);
  CopyFieldText(pDest->szBoxNumber, pSrc->szBoxNumber);
  CopyFieldText(pDest->szBoxPassword, pSrc->szBoxPassword);
  pDest->bPasswordCheck = pSrc->bPasswordCheck;
  pDest->bShared = pSrc->bShared;
  pDest->bThirdFlag = pSrc->bThirdFlag;
  pDest->bPadding = 0;
}

bool AppendUserBox(const UserBoxEntry* pEntry, UserBoxNode** ppHead) {
  if (!pEntry || !ppHead) return false;
  auto* pNode = new (std::nothrow) UserBoxNode{};
  if (!pNode) return false;
  CopyUserBoxEntry(&pNode->entry, pEntry);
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

// ---- text conversions ----------------------------------------------------------

LPWSTR CUserDriver::CopyString(LPWSTR pszOut, size_t cchOut, LPCSTR pszIn, bool bForce) {
  if (!pszOut || cchOut == 0) return pszOut;
  pszOut[0] = 0;
  if (!pszIn) return pszOut;
  const size_t cchIn = std::strlen(pszIn);
  if (bForce || m_uCodePage != 0) {
    const int cchMax = static_cast<int>(std::min<size_t>(cchOut, 0x7FFFFFFF));
    if (MultiByteToWideChar(m_uCodePage, 0, pszIn, -1, pszOut, cchMax) == 0) {
      DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
      pszOut[cchOut - 1] = 0;
    }
    return pszOut;
  }
  const size_t n = std::min(cchIn, cchOut - 1);
  for (size_t i = 0; i < n; ++i) pszOut[i] = static_cast<BYTE>(pszIn[i]);
  pszOut[n] = 0;
  return pszOut;
}

LPSTR CUserDriver::CopyString(LPSTR pszOut, LPCWSTR pszIn, bool bForce) {
  if (!pszOut) return pszOut;
  pszOut[0] = 0;
  if (!pszIn) return pszOut;
  if (bForce || m_uCodePage != 0) {
    if (WideCharToMultiByte(m_uCodePage, 0, pszIn, -1, pszOut, static_cast<int>(kCopyStringBytes), nullptr,
                            nullptr) == 0) {
      DebugPrint("BaseDlg::CopyString(): Error - Could not convert the string!\n");
      pszOut[kCopyStringBytes - 1] = 0;
    }
    return pszOut;
  }
  size_t n = 0;
  while (n + 1 < kCopyStringBytes && pszIn[n]) {
    pszOut[n] = static_cast<char>(pszIn[n] & 0xFF);
    ++n;
  }
  pszOut[n] = 0;
  return pszOut;
}

LPSTR ConvertToMultiByte(LPSTR pszOut, LPCWSTR pszIn, UINT uCodePage) {
  if (!pszOut) return pszOut;
  pszOut[0] = 0;
  if (!pszIn) return pszOut;
  const size_t cchIn = std::u16string_view(pszIn).size();
  const int cchText = static_cast<int>(std::min<size_t>(cchIn, 0x7FFFFFFF));
  int cb = cchText ? WideCharToMultiByte(uCodePage, 0, pszIn, cchText, pszOut,
                                         static_cast<int>(kConvertToMultiByteBytes - 1), nullptr, nullptr)
                   : 0;
  if (cb > 0) {
    pszOut[cb] = 0;
    return pszOut;
  }
  size_t n = 0;
  while (n + 1 < kConvertToMultiByteBytes && pszIn[n]) {
    pszOut[n] = static_cast<char>(pszIn[n] & 0xFF);
    ++n;
  }
  pszOut[n] = 0;
  return pszOut;
}
