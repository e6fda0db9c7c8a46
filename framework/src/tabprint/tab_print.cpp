#include "framework/tab_print.h"

#include <cstring>
#include <new>

CTabPrint* CTabPrint::CTabPrintFromData(LPCVOID pMainPrivateData, CApiPrinterData* pPrinterData) {
  CTabPrint* pTabPrint = new (std::nothrow) CTabPrint();
  if (!pTabPrint) return nullptr;
  pTabPrint->LoadSettings(pMainPrivateData);
  pTabPrint->LoadTabList(pPrinterData);
  return pTabPrint;
}

bool CTabPrint::OnPdlEvent(INT /*nPdlClass*/, CApiPDL* /*pPdl*/, CApiPrintJob* /*pJob*/, INT /*nEvent*/,
                           const RECT* /*prcPage*/, INT /*nScale*/, const ULONGLONG* /*pPageInfo*/,
                           INT /*nPage*/) {
  return true;
}

CApiTabPrint* CTabPrint::SetHistory(INT* pHistoryA, INT* pnCountA, INT* pHistoryB, INT* pnCountB) {
  m_pHistoryA = pHistoryA;
  m_pnCountA = pnCountA;
  m_pHistoryB = pHistoryB;
  m_pnCountB = pnCountB;
  return this;
}

bool CTabPrint::LoadSettings(LPCVOID pMainPrivateData) {
  if (!pMainPrivateData) {
    std::memset(m_settings, 0, sizeof(m_settings));
    m_bHasSettings = false;
    return false;
  }
  std::memcpy(m_settings, static_cast<const BYTE*>(pMainPrivateData) + kTabSettingsOffset, sizeof(m_settings));
  m_bHasSettings = true;
  return true;
}

INT CTabPrint::LoadTabList(CApiPrinterData* /*pPrinterData*/) { return 1; }

void CTabPrint::ReadTabData(CApiPrinterData* /*pPrinterData*/, BYTE** ppData, DWORD* pcbData) {
  if (ppData) *ppData = nullptr;
  if (pcbData) *pcbData = 0;
}
