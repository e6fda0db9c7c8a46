// CPlugInWrapFS: the print job's document and page events handed on to a
// plug-in's feature set, with the page number and the flags that say which
// helper services the plug-in may use during each event.
#include "framework/plugin_wrap_fs.h"

#include <algorithm>
#include <cstring>

#include "framework/debug.h"
#include "framework/printer_data_api.h"

namespace {

constexpr ULONGLONG kPageWordHasNumber = 1ull << 39;

// Priorities of the four document and page events; nothing else is taken.
constexpr LONG kEventPriorities[4][kFsPhaseCount] = {
    {5000, 1000, 5000},  // StartDoc
    {5000, 1000, 5000},  // StartPage
    {5000, 1000, 5000},  // EndPage
    {9999, 1000, 1},     // EndDoc
};

}  // namespace

CPlugInWrapFS::CPlugInWrapFS(const PlugInJobCalls& jobCalls)
    : m_jobCalls(jobCalls), m_pHelper(std::make_unique<CPlugInFSHelper>(this)) {
  for (int event = 0; event < 4; ++event)
    for (int phase = 0; phase < kFsPhaseCount; ++phase)
      m_eventTable[event * kFsPhaseCount + phase] = kEventPriorities[event][phase];
}

CPlugInWrapFS::~CPlugInWrapFS() {
  ReleasePlugInFeatureSet(m_pPlugIn);
  m_pUtil.reset();
  m_pHelper.reset();
}

void CPlugInWrapFS::AttachPlugIn(CApiPlugInFeatureSet_110* pPlugIn) {
  if (m_pPlugIn && m_pPlugIn != pPlugIn) ReleasePlugInFeatureSet(m_pPlugIn);
  m_pPlugIn = pPlugIn;
  if (m_pPlugIn) m_pPlugIn->SetHelper(m_pHelper.get());
}

CApiPrinterData* CPlugInWrapFS::GetJobPrinterData() const {
  return m_pJob && m_jobCalls.pfnGetPrinterData ? m_jobCalls.pfnGetPrinterData(m_pJob) : nullptr;
}

void CPlugInWrapFS::NotifyJobDevModeChanged() const {
  if (m_pJob && m_jobCalls.pfnDevModeChanged) m_jobCalls.pfnDevModeChanged(m_pJob);
}

void CPlugInWrapFS::RenewUtil() {
  m_pUtil.reset();
  if (m_pJob) m_pUtil = std::make_unique<CPlugInUtil>(GetJobPrinterData());
}

void CPlugInWrapFS::SetPrintJob(CApiPrintJob* pJob) {
  m_pJob = pJob;
  RenewUtil();
}

void CPlugInWrapFS::DevModeChanged() { RenewUtil(); }

DWORD CPlugInWrapFS::StartDoc(DWORD dwPhase) {
  SetFlags(dwPhase == 1 || dwPhase == 2, false);
  // The plug-in may change the DEVMODE during this event only: keep a copy
  // and put it back afterwards.
  CApiPrinterData* pPrinterData = GetJobPrinterData();
  std::vector<BYTE> saved;
  if (pPrinterData) {
    if (const DEVMODEW* pDevMode = pPrinterData->GetDevModeW()) {
      const DWORD cb = pPrinterData->GetDevModeSizeW();
      saved.assign(reinterpret_cast<const BYTE*>(pDevMode), reinterpret_cast<const BYTE*>(pDevMode) + cb);
    }
  }
  const DWORD dwResult = m_pPlugIn ? m_pPlugIn->StartDoc(dwPhase) : 0;
  EndInsertedPage();
  if (!saved.empty()) {
    if (DEVMODEW* pDevMode = pPrinterData->GetDevModeW()) {
      const size_t cb = std::min<size_t>(saved.size(), pPrinterData->GetDevModeSizeW());
      std::memcpy(pDevMode, saved.data(), cb);
    }
    pPrinterData->DevModeChanged();
    NotifyJobDevModeChanged();
  }
  return dwResult;
}

DWORD CPlugInWrapFS::StartPage(DWORD dwPhase, ULONGLONG qwPage) {
  SetFlags(dwPhase == 0, dwPhase == 2);
  if (dwPhase == 0) {
    if (qwPage & kPageWordHasNumber) {
      m_pageInfo.dwPage = static_cast<DWORD>(qwPage & 0xFFFFFFFFu);
      m_pageInfo.dwReserved = 0;
    } else {
      ++m_pageInfo.dwPage;
    }
  }
  const DWORD dwResult = m_pPlugIn ? m_pPlugIn->StartPage(dwPhase) : 0;
  EndInsertedPage();
  return dwResult;
}

DWORD CPlugInWrapFS::EndPage(DWORD dwPhase, BYTE) {
  SetFlags(dwPhase == 2, dwPhase == 0);
  const DWORD dwResult = m_pPlugIn ? m_pPlugIn->EndPage(dwPhase) : 0;
  EndInsertedPage();
  return dwResult;
}

DWORD CPlugInWrapFS::EndDoc(DWORD dwPhase) {
  SetFlags(true, false);
  const DWORD dwResult = m_pPlugIn ? m_pPlugIn->EndDoc(dwPhase) : 0;
  EndInsertedPage();
  return dwResult;
}

bool CPlugInWrapFS::ForwardToPlugIn(DWORD dwValue1, DWORD dwValue2, DWORD dwValue3, LPVOID) {
  if (CApiPlugInFeatureSet_111* p111 = GetPlugInFeatureSet111(m_pPlugIn)) p111->OnForward(dwValue1, dwValue2, dwValue3);
  return true;
}

bool CPlugInWrapFS::EndInsertedPage() {
  if (m_insertedPage.empty()) return false;
  // Inserted pages are begun through the job's page-description module,
  // which the helper cannot reach yet; only the saved DEVMODE is put back.
  if (CApiPrinterData* pPrinterData = GetJobPrinterData()) {
    if (DEVMODEW* pDevMode = pPrinterData->GetDevModeW()) {
      const size_t cb = std::min<size_t>(m_insertedPage.size(), pPrinterData->GetDevModeSizeW());
      std::memcpy(pDevMode, m_insertedPage.data(), cb);
    }
    pPrinterData->DevModeChanged();
    NotifyJobDevModeChanged();
  }
  m_insertedPage.clear();
  SetFlags(true, false);
  return true;
}

// ---- The helper ---------------------------------------------------------------

CApiPlugInUtil_110* CPlugInFSHelper::GetPlugInUtil() { return m_pWrap->GetUtil(); }

LPCSTR CPlugInFSHelper::GetDocumentName() {
  DebugPrint("CPlugInFSHelper::GetDocumentName(): not available yet\n");
  return nullptr;
}

void CPlugInFSHelper::NotifyDevModeChanged() {
  if (!m_pWrap->GetPrintJob()) return;
  if (CApiPrinterData* pPrinterData = m_pWrap->GetJobPrinterData()) pPrinterData->DevModeChanged();
  m_pWrap->NotifyJobDevModeChanged();
}

bool CPlugInFSHelper::BeginInsertedPage(DWORD, INT) {
  DebugPrint("CPlugInFSHelper::BeginInsertedPage(): not available yet\n");
  return false;
}

bool CPlugInFSHelper::EndInsertedPage() { return m_pWrap->EndInsertedPage(); }

const PlugInPageInfo* CPlugInFSHelper::GetPageInfo() { return m_pWrap->GetPageInfo(); }

bool CPlugInFSHelper::MapSizedItem(const void*, void*) {
  DebugPrint("CPlugInFSHelper::MapSizedItem(): not available yet\n");
  return false;
}

bool CPlugInFSHelper::MapFontItem(const void*, void*) {
  DebugPrint("CPlugInFSHelper::MapFontItem(): not available yet\n");
  return false;
}

void CPlugInFSHelper::MapPoints(const PlugInPoint*, PlugInPoint*, DWORD) {
  DebugPrint("CPlugInFSHelper::MapPoints(): not available yet\n");
}

bool CPlugInFSHelper::DrawOutlineText(const PlugInOutlineText*) {
  DebugPrint("CPlugInFSHelper::DrawOutlineText(): not available yet\n");
  return false;
}

bool CPlugInFSHelper::DrawBitmap(const PlugInBitmap*) {
  DebugPrint("CPlugInFSHelper::DrawBitmap(): not available yet\n");
  return false;
}

bool CPlugInFSHelper::WritePrinterData(LPCVOID, DWORD) {
  DebugPrint("CPlugInFSHelper::WritePrinterData(): not available yet\n");
  return false;
}

DWORD CPlugInFSHelper::QueryValue(DWORD, DWORD*) {
  DebugPrint("CPlugInFSHelper::QueryValue(): not available yet\n");
  return 0;
}
