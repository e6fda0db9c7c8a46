// The custom paper list reader (see framework/custom_paper_list.h).
#include "framework/custom_paper_list.h"

#include <cstring>
#include <vector>

#include "framework/printer_data_api.h"
#include "platform/memory.h"

namespace {

LONG ReadLong(const BYTE* p) {
  LONG v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

}  // namespace

bool CustomPaperListIsWide(DWORD dwCount, size_t cbData, WORD wUiLanguage) {
  const size_t n = dwCount > kCustomPaperListMax ? kCustomPaperListMax : dwCount;
  if (n > 0) {
    if (cbData == n * kCustomPaperWideSize) return true;
    if (cbData == n * kCustomPaperNarrowSize) return false;
  }
  return IsWideCustomPaperLanguage(wUiLanguage);
}

void ParseCustomPaperList(DWORD dwStoredCount, const BYTE* pData, size_t cbData, WORD wUiLanguage,
                          CustomPaperList* pList) {
  if (!pList) return;
  *pList = CustomPaperList{};
  pList->dwStoredCount = dwStoredCount;
  if (!pData) cbData = 0;
  const bool bWide = CustomPaperListIsWide(dwStoredCount, cbData, wUiLanguage);
  pList->bWide = bWide;
  const size_t cbEntry = bWide ? kCustomPaperWideSize : kCustomPaperNarrowSize;
  size_t n = dwStoredCount > kCustomPaperListMax ? kCustomPaperListMax : dwStoredCount;
  if (n > cbData / cbEntry) n = cbData / cbEntry;
  for (size_t i = 0; i < n; ++i) {
    const BYTE* p = pData + i * cbEntry;
    CustomPaperListEntry& e = pList->entries[i];
    if (bWide) {
      for (size_t c = 0; c < 32; ++c) {
        char16_t ch;
        std::memcpy(&ch, p + 2 * c, sizeof(ch));
        if (!ch) break;
        e.wszName[c] = ch;
      }
      p += 64;
    } else {
      for (size_t c = 0; c < 32 && p[c]; ++c) e.szName[c] = static_cast<char>(p[c]);
      p += 32;
    }
    e.nWidth = ReadLong(p);
    e.nLength = ReadLong(p + 4);
    e.nUnit = ReadLong(p + 8);
    e.bSelected = ReadLong(p + 12);
  }
  pList->dwCount = static_cast<DWORD>(n);
}

bool CustomPaperListIsPerUser(CApiPrinterData* pPrinterData, const PDMAIN* pMain) {
  return pPrinterData && pMain && pMain->bCustomSizesPerUser && pPrinterData->IsThisClient();
}

namespace {

bool ReadValue(CApiPrinterData* pPd, bool bPerUser, LPCSTR pszName, LPVOID pData, LPDWORD pcb) {
  return bPerUser ? pPd->GetUserReg(pszName, pData, pcb) : pPd->GetPrinterRegData(pszName, pData, pcb);
}

}  // namespace

DWORD ReadCustomPaperCount(CApiPrinterData* pPrinterData, const PDMAIN* pMain) {
  if (!pPrinterData) return 0;
  const bool bPerUser = CustomPaperListIsPerUser(pPrinterData, pMain);
  DWORD dwCount = 0, cb = sizeof(dwCount);
  if (!ReadValue(pPrinterData, bPerUser, kCustomPaperCountValue, &dwCount, &cb) || cb != sizeof(dwCount)) return 0;
  return dwCount;
}

bool ReadCustomPaperList(CApiPrinterData* pPrinterData, const PDMAIN* pMain, WORD wUiLanguage,
                         CustomPaperList* pList) {
  return ReadCustomPaperListOf(pPrinterData, pMain && pMain->bCustomSizesPerUser, wUiLanguage, pList);
}

bool ReadCustomPaperListOf(CApiPrinterData* pPrinterData, bool bPerUserOption, WORD wUiLanguage,
                           CustomPaperList* pList) {
  if (!pList) return false;
  *pList = CustomPaperList{};
  if (!pPrinterData) return false;
  const bool bPerUser = bPerUserOption && pPrinterData->IsThisClient();
  DWORD dwCount = 0, cb = sizeof(dwCount);
  if (!ReadValue(pPrinterData, bPerUser, kCustomPaperCountValue, &dwCount, &cb) || cb != sizeof(dwCount))
    return false;
  std::vector<BYTE> data;
  if (dwCount) {
    DWORD cbData = 0;
    ReadValue(pPrinterData, bPerUser, kCustomPaperDataValue, nullptr, &cbData);
    if (cbData > 0 && cbData <= kCustomPaperDataLimit) {
      data.assign(cbData, 0);
      DWORD cbRead = cbData;
      if (!ReadValue(pPrinterData, bPerUser, kCustomPaperDataValue, data.data(), &cbRead) || cbRead > cbData)
        data.clear();
      else
        data.resize(cbRead);
    }
  }
  ParseCustomPaperList(dwCount, data.empty() ? nullptr : data.data(), data.size(), wUiLanguage, pList);
  return true;
}

LONG CustomPaperEntryTenthMm(const CustomPaperListEntry& entry, LONG nValue) {
  return entry.nUnit == 2 ? nValue : MulDiv(nValue, 254, 1000);
}
