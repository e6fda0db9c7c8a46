// The per-user lists of paper-size use.
#include "framework/page_size_preferences.h"

#include <cstdlib>
#include <cstring>

#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "platform/registry.h"

namespace {

const char* ValueName(DWORD dwKind) {
  if (dwKind == kPageSizePreference) return "PageSizePreference";
  if (dwKind == kPrintSizePreference) return "PrintSizePreference";
  return nullptr;
}

}  // namespace

PaperSizeUseEntry* CPrintAndPagePreferenceManager::GetPreferences(DWORD dwKind, DWORD* pdwCount) {
  const char* pszName = ValueName(dwKind);
  if (!m_pPrinterData || !pszName || !pdwCount) return nullptr;
  DWORD cb = 0;
  if (!m_pPrinterData->GetUserReg(pszName, nullptr, &cb) || cb == 0 || cb % sizeof(PaperSizeUseEntry) != 0)
    return nullptr;
  auto* pEntries = static_cast<PaperSizeUseEntry*>(std::calloc(cb, 1));
  if (!pEntries) return nullptr;
  DWORD cbRead = cb;
  if (!m_pPrinterData->GetUserReg(pszName, pEntries, &cbRead) || cbRead != cb) {
    std::free(pEntries);
    return nullptr;
  }
  *pdwCount = cb / sizeof(PaperSizeUseEntry);
  return pEntries;
}

bool CPrintAndPagePreferenceManager::SavePreferences(const PaperSizeUseEntry* pEntries, DWORD dwCount, DWORD dwKind) {
  const char* pszName = ValueName(dwKind);
  if (!m_pPrinterData || !pEntries || !pszName) return false;
  DWORD cb = 0;
  if (!m_pPrinterData->GetUserReg(pszName, nullptr, &cb) || cb == 0) return true;
  if (static_cast<ULONGLONG>(dwCount) * sizeof(PaperSizeUseEntry) < cb) return false;
  m_pPrinterData->SetUserReg(pszName, pEntries, REG_BINARY, cb);
  return true;
}

bool CPrintAndPagePreferenceManager::InitializePreferences() {
  if (!m_pPrinterData) return false;
  const INT n = m_pPrinterData->GetMDRecordCount(3);
  if (n <= 0) return false;
  std::vector<PaperSizeUseEntry> list;
  for (INT i = 0; i < n; ++i) {
    const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(3, static_cast<WORD>(i));
    if (!pRecord) return false;
    const PaperSizeUseEntry entry{ReadMDField<WORD>(pRecord, 16), 0};
    if (!AddToList(&entry, &list, 1)) return false;
  }
  std::vector<BYTE> buffer(list.size() * sizeof(PaperSizeUseEntry));
  if (!ListToBuffer(&list, buffer.data())) return false;
  const DWORD cb = static_cast<DWORD>(buffer.size());
  if (!m_pPrinterData->SetUserReg("PageSizePreference", buffer.data(), REG_BINARY, cb)) return false;
  return m_pPrinterData->SetUserReg("PrintSizePreference", buffer.data(), REG_BINARY, cb);
}

bool CPrintAndPagePreferenceManager::AddToList(const PaperSizeUseEntry* pEntries, std::vector<PaperSizeUseEntry>* pList,
                                               DWORD dwCount) {
  if (!pEntries || !pList || dwCount == 0) return false;
  pList->insert(pList->end(), pEntries, pEntries + dwCount);
  return true;
}

bool CPrintAndPagePreferenceManager::ListToBuffer(const std::vector<PaperSizeUseEntry>* pList, BYTE* pBuffer) {
  if (!pList || pList->empty() || !pBuffer) return false;
  std::memcpy(pBuffer, pList->data(), pList->size() * sizeof(PaperSizeUseEntry));
  return true;
}
