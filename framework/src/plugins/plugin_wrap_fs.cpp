// CPlugInWrapFS: the print job's document and page events handed on to a
// plug-in's feature set, with the page number and the flags that say which
// helper services the plug-in may use during each event.
#include "framework/plugin_wrap_fs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/draw_events.h"
#include "framework/drawing_objects_api.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/devmode.h"
#include "platform/strings.h"

namespace {

constexpr ULONGLONG kPageWordHasNumber = 1ull << 39;
constexpr DWORD kRopSrcCopy = 0xCC0020;

// Priorities of the four document and page events; nothing else is taken.
constexpr LONG kEventPriorities[4][kFsPhaseCount] = {
    {5000, 1000, 5000},  // StartDoc
    {5000, 1000, 5000},  // StartPage
    {5000, 1000, 5000},  // EndPage
    {9999, 1000, 1},     // EndDoc
};

}  // namespace

CPlugInWrapFS::CPlugInWrapFS() : m_pHelper(std::make_unique<CPlugInFSHelper>(this)) {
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

CApiPrinterData* CPlugInWrapFS::GetJobPrinterData() const { return m_pJob ? m_pJob->GetPrinterData() : nullptr; }

void CPlugInWrapFS::NotifyJobDevModeChanged() const {
  if (m_pJob) m_pJob->DevModeChanged();
}

void CPlugInWrapFS::RenewUtil() {
  m_pUtil.reset();
  if (m_pJob) m_pUtil = std::make_unique<CPlugInUtil>(GetJobPrinterData());
}

void CPlugInWrapFS::SetPrintJob(CApiPrintJob* pJob) {
  m_pJob = pJob;
  m_documentName.clear();
  m_bDocumentNameMade = false;
  RenewUtil();
}

void CPlugInWrapFS::SetPrinterData(CApiPrinterData* pPrinterData) {
  m_pUtil.reset();
  if (pPrinterData) m_pUtil = std::make_unique<CPlugInUtil>(pPrinterData);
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

LPCSTR CPlugInWrapFS::DocumentName() {
  if (!m_pJob) return nullptr;
  if (!m_bDocumentNameMade) {
    m_bDocumentNameMade = true;
    if (LPCWSTR pszName = m_pJob->GetDocumentName()) {
      const int cb = WideCharToMultiByte(CP_ACP, 0, pszName, -1, nullptr, 0, nullptr, nullptr);
      if (cb > 0) {
        m_documentName.assign(static_cast<size_t>(cb), '\0');
        if (WideCharToMultiByte(CP_ACP, 0, pszName, -1, m_documentName.data(), cb, nullptr, nullptr) == cb)
          m_documentName.resize(static_cast<size_t>(cb) - 1);
        else
          m_documentName.clear();
      }
    }
  }
  return m_documentName.c_str();
}

namespace {

bool RasterMode(CApiPrinterData* pData) {
  const PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  return pSetup && (pSetup->dwRasterFlags & 1u);
}

// Fills the page surface with white in its own format.
void ClearToWhite(CApiObjBitmap* pSurface) {
  if (!pSurface) return;
  const BITMAPINFOHEADER* pInfo = pSurface->GetBitmapInfo();
  auto* pBits = static_cast<BYTE*>(pSurface->GetBits());
  if (!pInfo || !pBits) return;
  BYTE white;
  switch (pInfo->biBitCount) {
    case 1:
    case 8:
    case 24:
      white = 0xFF;
      break;
    case 4:
      white = 0x77;
      break;
    default:
      return;
  }
  const ULONGLONG stride = (ULONGLONG{static_cast<DWORD>(std::abs(pInfo->biWidth))} * pInfo->biBitCount + 31) / 32 * 4;
  const ULONGLONG rows = static_cast<ULONGLONG>(std::abs(static_cast<LONGLONG>(pInfo->biHeight)));
  std::memset(pBits, white, static_cast<size_t>(stride * rows));
}

}  // namespace

bool CPlugInWrapFS::BeginInsertedPage(DWORD dwFlag, INT nPaperSize) {
  if (!m_bMayBeginPage || IsInsertedPageOpen()) return false;
  CApiPrinterData* pData = GetJobPrinterData();
  DEVMODEW* pDevMode = pData ? pData->GetDevModeW() : nullptr;
  const DWORD cbDevMode = pData ? pData->GetDevModeSizeW() : 0;
  if (!pDevMode || cbDevMode < sizeof(DEVMODEW)) return false;
  // The saved copy also marks the page as open.
  m_insertedPage.assign(reinterpret_cast<const BYTE*>(pDevMode), reinterpret_cast<const BYTE*>(pDevMode) + cbDevMode);
  if (auto* pMain = reinterpret_cast<BYTE*>(pData->GetMainPrivateData())) {
    zv::WriteAt<WORD>(pMain, offsetof(PDMAIN, Nup.wPagesPerSheet), 1);
    zv::WriteAt<DWORD>(pMain, offsetof(PDMAIN, Nup.dwFlags),
                        zv::ReadAt<DWORD>(pMain, offsetof(PDMAIN, Nup.dwFlags)) & ~(1u << 3));
    zv::WriteAt<WORD>(pMain, offsetof(PDMAIN, Booklet.wFlags),
                       static_cast<WORD>(zv::ReadAt<WORD>(pMain, offsetof(PDMAIN, Booklet.wFlags)) & ~1u));
    zv::WriteAt<WORD>(pMain, offsetof(PDMAIN, Duplex.wFlags),
                       static_cast<WORD>(zv::ReadAt<WORD>(pMain, offsetof(PDMAIN, Duplex.wFlags)) & ~1u));
    if (dwFlag & 0xFFu)
      zv::WriteAt<DWORD>(pMain, offsetof(PDMAIN, dwPrintSize),
                          zv::ReadAt<DWORD>(pMain, offsetof(PDMAIN, dwPrintSize)) | (1u << 31));
  }
  if (nPaperSize != -1) pDevMode->dmPaperSize = static_cast<SHORT>(nPaperSize);
  pData->DevModeChanged();
  NotifyJobDevModeChanged();
  if (CApiPDL* pPdl = m_pJob->GetPdlObject()) pPdl->EmitStartPage(1, 0);
  if (RasterMode(pData)) ClearToWhite(m_pJob->GetTargetSurface());
  m_bMayDraw = true;
  return true;
}

bool CPlugInWrapFS::EndInsertedPage() {
  if (m_insertedPage.empty()) return false;
  CApiPrinterData* pData = GetJobPrinterData();
  CApiPDL* pPdl = m_pJob ? m_pJob->GetPdlObject() : nullptr;
  if (pPdl && RasterMode(pData)) {
    // The page drawn in the render bitmap goes out as one transfer.
    CApiObjBitmap* pSurface = m_pJob->GetTargetSurface();
    const BITMAPINFOHEADER* pInfo = pSurface ? pSurface->GetBitmapInfo() : nullptr;
    if (pInfo) {
      BitBltEvent e{};
      e.pTarget = pSurface;
      e.pSource = pSurface;
      e.lDstWidth = pInfo->biWidth;
      e.lDstHeight = static_cast<LONG>(std::abs(static_cast<LONGLONG>(pInfo->biHeight)));
      e.dwForeRop = kRopSrcCopy;
      e.dwBackRop = kRopSrcCopy;
      pPdl->EmitBitBlt(1, &e);
    }
  }
  if (pPdl) pPdl->EmitEndPage(1, 0);
  if (pData) {
    if (DEVMODEW* pDevMode = pData->GetDevModeW()) {
      const size_t cb = std::min<size_t>(m_insertedPage.size(), pData->GetDevModeSizeW());
      std::memcpy(pDevMode, m_insertedPage.data(), cb);
    }
    pData->DevModeChanged();
    NotifyJobDevModeChanged();
  }
  m_insertedPage.clear();
  SetFlags(true, false);
  return true;
}
