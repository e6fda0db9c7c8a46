// Node chains of the custom paper list and its writers (see
// framework/custom_paper_store.h).
#include "framework/custom_paper_store.h"

#include <cstring>
#include <memory>
#include <new>

#include "framework/printer_data_api.h"
#include "platform/strings.h"

namespace {

template <typename Node, typename Record>
Node* Append(Node* pHead, const Record& rec) {
  if (!pHead) return nullptr;
  Node* pNode = new (std::nothrow) Node();
  if (!pNode) return nullptr;
  pNode->rec = rec;
  Node* pLast = pHead;
  while (pLast->pNext) pLast = pLast->pNext;
  pLast->pNext = pNode;
  return pNode;
}

template <typename Node>
Node* Nth(Node* pHead, size_t n) {
  Node* p = pHead ? pHead->pNext : nullptr;
  while (p && n--) p = p->pNext;
  return p;
}

template <typename Node>
size_t Count(const Node* pHead) {
  size_t n = 0;
  for (const Node* p = pHead ? pHead->pNext : nullptr; p; p = p->pNext) ++n;
  return n;
}

template <typename Node>
void Free(Node* pHead) {
  if (!pHead) return;
  Node* p = pHead->pNext;
  pHead->pNext = nullptr;
  while (p) {
    Node* pNext = p->pNext;
    delete p;
    p = pNext;
  }
}

// A wide name as a multi-byte one of at most 31 bytes, cut between characters.
void NarrowName(const char16_t* pwsz, char (&out)[32]) {
  std::memset(out, 0, sizeof(out));
  size_t cch = 0;
  while (cch < 32 && pwsz[cch]) ++cch;
  for (size_t n = cch; n > 0; --n) {
    char buf[8 * 33] = {};
    const int cb = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(pwsz), static_cast<int>(n), buf,
                                       static_cast<int>(sizeof(buf)), nullptr, nullptr);
    if (cb > 0 && cb <= 31) {
      std::memcpy(out, buf, static_cast<size_t>(cb));
      return;
    }
  }
}

void WideName(const char* psz, char16_t (&out)[32]) {
  std::memset(out, 0, sizeof(out));
  const size_t cb = strnlen(psz, 32);
  if (!cb) return;
  char16_t buf[33] = {};
  const int cch =
      MultiByteToWideChar(CP_ACP, 0, psz, static_cast<int>(cb), reinterpret_cast<LPWSTR>(buf), 32);
  if (cch > 0) std::memcpy(out, buf, sizeof(char16_t) * static_cast<size_t>(cch < 31 ? cch : 31));
}

bool WriteTo(CApiPrinterData* pPd, CpsPlace place, HANDLE hOwn, LPCSTR pszName, DWORD dwType, const void* pData,
             DWORD cbData) {
  if (place == CpsPlace::kUser) return pPd->SetUserReg(pszName, pData, dwType, cbData);
  return hOwn && pPd->SetPrinterReg(pszName, dwType, pData, cbData, hOwn);
}

struct PlaceContext {
  CApiPrinterData* pPd;
  CpsPlace place;
  HANDLE hOwn;
};

bool PlaceWriter(void* pContext, LPCSTR pszName, DWORD dwType, const void* pData, DWORD cbData) {
  auto* c = static_cast<PlaceContext*>(pContext);
  return WriteTo(c->pPd, c->place, c->hOwn, pszName, dwType, pData, cbData);
}

template <typename Node>
bool Save(CApiPrinterData* pPd, bool bPerUserOption, const Node* pHead, INT nCount) {
  if (!pPd) return false;
  if (!pHead || nCount <= 0) {
    SaveEmptyCPSList(pPd, bPerUserOption);
    return false;
  }
  const CpsPlace place = CustomPaperWritePlace(pPd, bPerUserOption);
  if (place == CpsPlace::kNone) return true;
  const size_t cbRecord = sizeof(pHead->rec);
  const size_t n = static_cast<size_t>(nCount);
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[n * cbRecord]());
  if (!buffer) return false;
  size_t i = 0;
  for (const Node* p = pHead->pNext; p && i < n; p = p->pNext, ++i)
    std::memcpy(buffer.get() + i * cbRecord, &p->rec, cbRecord);
  PlaceContext context{pPd, place, place == CpsPlace::kPrinter ? pPd->GetOwnHandle() : nullptr};
  if (place == CpsPlace::kPrinter && !context.hOwn) return false;
  return WriteCustomPaperValues(PlaceWriter, &context, buffer.get(), static_cast<DWORD>(n * cbRecord),
                                static_cast<DWORD>(n));
}

}  // namespace

CPSNode* CpsAppend(CPSNode* pHead, const CPSRecord& rec) { return Append(pHead, rec); }
CPSNodeW* CpsAppend(CPSNodeW* pHead, const CPSRecordW& rec) { return Append(pHead, rec); }
CPSNode* CpsNth(CPSNode* pHead, size_t n) { return Nth(pHead, n); }
CPSNodeW* CpsNth(CPSNodeW* pHead, size_t n) { return Nth(pHead, n); }
size_t CpsCount(const CPSNode* pHead) { return Count(pHead); }
size_t CpsCount(const CPSNodeW* pHead) { return Count(pHead); }
void CpsFree(CPSNode* pHead) { Free(pHead); }
void CpsFree(CPSNodeW* pHead) { Free(pHead); }

bool LoadCPSList(CApiPrinterData* pPrinterData, const PDMAIN* pMain, CPSNode* pHead) {
  if (!pHead) return false;
  CpsFree(pHead);
  CustomPaperList stored;
  const CustomPaperList* list = &stored;
  if (!ReadCustomPaperList(pPrinterData, pMain, 0, &stored)) return false;
  for (DWORD i = 0; i < list->dwCount; ++i) {
    const CustomPaperListEntry& e = list->entries[i];
    CPSRecord rec{};
    if (list->bWide)
      NarrowName(e.wszName, rec.szName);
    else
      std::memcpy(rec.szName, e.szName, strnlen(e.szName, 31));
    rec.nWidth = e.nWidth;
    rec.nLength = e.nLength;
    rec.nUnit = e.nUnit;
    rec.bSelected = e.bSelected;
    if (!CpsAppend(pHead, rec)) break;
  }
  return true;
}

bool LoadCPSListW(CApiPrinterData* pPrinterData, const PDMAIN* pMain, CPSNodeW* pHead) {
  if (!pHead) return false;
  CpsFree(pHead);
  CustomPaperList stored;
  const CustomPaperList* list = &stored;
  if (!ReadCustomPaperList(pPrinterData, pMain, 0x2A, &stored)) return false;
  for (DWORD i = 0; i < list->dwCount; ++i) {
    const CustomPaperListEntry& e = list->entries[i];
    CPSRecordW rec{};
    if (list->bWide) {
      for (size_t c = 0; c < 31 && e.wszName[c]; ++c) rec.wszName[c] = e.wszName[c];
    } else {
      WideName(e.szName, rec.wszName);
    }
    rec.nWidth = e.nWidth;
    rec.nLength = e.nLength;
    rec.nUnit = e.nUnit;
    rec.bSelected = e.bSelected;
    if (!CpsAppend(pHead, rec)) break;
  }
  return true;
}

CpsPlace CustomPaperWritePlace(CApiPrinterData* pPrinterData, bool bPerUserOption) {
  if (!pPrinterData) return CpsPlace::kNone;
  if (!pPrinterData->IsThisClient()) return CpsPlace::kPrinter;
  return bPerUserOption ? CpsPlace::kUser : CpsPlace::kNone;
}

bool WriteCustomPaperValues(CpsValueWriter write, void* pContext, const void* pData, DWORD cbData, DWORD dwCount) {
  if (!write) return false;
  if (!write(pContext, kCustomPaperDataValue, REG_BINARY, pData, cbData)) return false;
  return write(pContext, kCustomPaperCountValue, REG_DWORD, &dwCount, sizeof(dwCount));
}

bool SaveCPSList(CApiPrinterData* pPrinterData, bool bPerUserOption, const CPSNode* pHead, INT nCount) {
  return Save(pPrinterData, bPerUserOption, pHead, nCount);
}

bool SaveCPSListW(CApiPrinterData* pPrinterData, bool bPerUserOption, const CPSNodeW* pHead, INT nCount) {
  return Save(pPrinterData, bPerUserOption, pHead, nCount);
}

bool SaveEmptyCPSList(CApiPrinterData* pPrinterData, bool bPerUserOption) {
  const CpsPlace place = CustomPaperWritePlace(pPrinterData, bPerUserOption);
  if (place == CpsPlace::kNone) return pPrinterData != nullptr;
  const DWORD dwZero = 0;
  if (place == CpsPlace::kUser) return pPrinterData->SetUserReg(kCustomPaperCountValue, &dwZero, REG_DWORD, sizeof(dwZero));
  return pPrinterData->SetPrinterRegData(kCustomPaperCountValue, REG_DWORD, &dwZero, sizeof(dwZero));
}
