// The document and page hooks and the PDEV's forwarding of the document
// life cycle to its user driver.
#define ZV_DEBUG_PREFIX "Jt UMCore: "
#include "framework/debug.h"
#include "pdev_internal.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "render/cache.h"
#include "render/printer.h"

namespace {

// Escape number that SendQueuedInjections hands to SendPassThrough with every queued block.
constexpr ULONG kPostScriptInjection = 4118;  // POSTSCRIPT_INJECTION
// Setup option bits that report blank pages (skip-blank-page option).
constexpr DWORD kSkipBlankPageBits = (1u << 23) | (1u << 24);

}  // namespace

// ---- Forwarding to the user driver -------------------------------------------

CUserDriver* CPrinter::GetUserDriver() {
  // Created on first use and kept. If creation fails the member stays null, so the next call tries
  // again.
  if (!m_pUserDriver) m_pUserDriver = render_detail::CreateUserDriver();
  return m_pUserDriver;
}

// A second start while a job is open merges the newest setup into that job and leaves m_pJob as it
// is. EndDoc clears m_pJob, so the next document takes the other branch. False, for want of a
// driver or a job, makes DrvStartDoc fail with ERROR_CANCELLED.
bool CPrinter::StartDoc(DWORD dwJobId) {
  CUserDriver* pUserDriver = GetUserDriver();
  if (!pUserDriver) return false;
  if (m_pJob)
    render_detail::UserDriverMergeNewestSetup(pUserDriver, &m_setup);
  else
    m_pJob = render_detail::UserDriverStartDoc(pUserDriver, m_hPrinter, dwJobId, &m_setup);
  return m_pJob != nullptr;
}

void CPrinter::StartPage() {
  if (m_pUserDriver) render_detail::UserDriverStartPage(m_pUserDriver, m_pJob);
}

BOOL CPrinter::EndPage() { return m_pUserDriver ? render_detail::UserDriverEndPage(m_pUserDriver, m_pJob) : FALSE; }

BYTE CPrinter::EndDoc() {
  BYTE bResult = 0;
  // Only the low byte of the driver's answer is passed on. DrvEndDoc reads zero as failure, and
  // zero is also the answer when there is no user driver.
  if (m_pUserDriver) bResult = static_cast<BYTE>(render_detail::UserDriverEndDoc(m_pUserDriver, m_pJob) & 0xFF);
  m_pJob = nullptr;
  return bResult;
}

// ---- Hooks ---------------------------------------------------------------------

void CNtKernel::SendQueuedInjections(CPrinter* pPrinter, bool bFlushEach) {
  // Each node is unlinked before it is sent, and the tail is cleared with the last one, so the
  // queue never points at freed memory. Without a printer the nodes are still freed, so none is
  // carried into a later document.
  while (PendingInjection* pNode = g_DocState.pInjectHead) {
    g_DocState.pInjectHead = pNode->pNext;
    if (!g_DocState.pInjectHead) g_DocState.pInjectTail = nullptr;
    if (pPrinter) {
      SendPassThrough(pPrinter, kPostScriptInjection, pNode->pData, pNode->cbData, nullptr, pNode->dwInjectionPoint);
      if (bFlushEach) pPrinter->FlushBuffer();
    }
    delete[] pNode->pData;
    delete pNode;
  }
}

BOOL CNtKernel::DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStartDoc()");
  g_DocState.ulPageCount = 0;
  g_DocState.lRegionCounter = -1;
  CPrinter* pPrinter = PrinterFromSurface(pso);
  if (!pPrinter || !pPrinter->StartDoc(dwJobId)) {
    SetLastError(ERROR_CANCELLED);
    return FALSE;
  }
  pPrinter->SendStartDocRecord(pwszDocName);
  if (pPrinter->m_pUserDriver)
    g_DocState.bColorAdjust = render_detail::UserDriverColorAdjustActive(pPrinter->m_pUserDriver) ? TRUE : FALSE;
  g_DocState.bDocStarted = TRUE;
  g_DocState.bPageOpen = FALSE;
  // Queued injections go out after the start record, so they land behind it in the stream.
  SendQueuedInjections(pPrinter, true);
  return TRUE;
}

BOOL CNtKernel::DrvStartPage(SURFOBJ* pso) {
  ZV_TRACE_SCOPE("CNtKernel::DrvStartPage()");
  // Every page starts as blank. The drawing hooks clear the flag, and DrvSendPage reads it to
  // decide on a blank page report.
  g_DocState.bBlankPage = TRUE;
  CPrinter* pPrinter = PrinterFromSurface(pso);
  if (!pPrinter) return FALSE;
  pPrinter->StartPage();
  pPrinter->SendTaggedData();
  g_DocState.bPageOpen = TRUE;
  SendQueuedInjections(pPrinter, true);
  return TRUE;
}

BOOL CNtKernel::DrvSendPage(SURFOBJ* pso) {
  ZV_TRACE_SCOPE("CNtKernel::DrvSendPage()");
  ++g_DocState.ulPageCount;
  CPrinter* pPrinter = PrinterFromSurface(pso);
  if (!pPrinter) return FALSE;

  const render_detail::CurrentJobInfo job = render_detail::GetCurrentJobInfo(pPrinter->m_pUserDriver);
  // Without a current job, or with both option bits clear, an empty page is sent like any other.
  const bool bReportBlank = job.bPresent && (job.dwSetupOptions & kSkipBlankPageBits) != 0;
  if (g_DocState.bBlankPage && bReportBlank &&
      !render_detail::AppendBlankPage(pPrinter->m_pUserDriver, g_DocState.ulPageCount))
    return FALSE;

  // Buffered records must leave before EndPage tells the user driver that the page is complete.
  pPrinter->FlushBuffer();
  g_DocState.bPageOpen = FALSE;
  pPrinter->ReleaseSavedBitmap();
  // Every bitmap, brush, font, region and glyph is sent again on the next
  // page.
  if (pPrinter->m_pCache) pPrinter->m_pCache->Reset();
  return pPrinter->EndPage() ? TRUE : FALSE;
}

BOOL CNtKernel::DrvEndDoc(SURFOBJ* pso, FLONG /*fl*/) {
  ZV_TRACE_SCOPE("CNtKernel::DrvEndDoc()");
  g_DocState.bDocStarted = FALSE;
  g_DocState.bPageOpen = FALSE;
  CPrinter* pPrinter = PrinterFromSurface(pso);
  // No flush per injection here, because the FlushBuffer below sends them together with the rest.
  SendQueuedInjections(pPrinter, false);
  if (!pPrinter) return FALSE;

  pPrinter->FlushBuffer();
  pPrinter->m_dwFlags &= ~kPrinterFlagDocumentMode;
  pPrinter->ReleaseSavedBitmap();
  if (pPrinter->m_pCache) pPrinter->m_pCache->Reset();

  // Taken before EndDoc, which ends the job; the id and printer handle are still needed afterwards
  // to cancel the spooler job.
  const render_detail::CurrentJobInfo job = render_detail::GetCurrentJobInfo(pPrinter->m_pUserDriver);
  const BYTE bResult = pPrinter->EndDoc();
  if (bResult == 0 && job.bPresent && job.dwJobId != 0 && job.hPrinter) {
    // No partial job may print.
    SetJobW(job.hPrinter, job.dwJobId, 0, nullptr, JOB_CONTROL_PAUSE);
    SetJobW(job.hPrinter, job.dwJobId, 0, nullptr, JOB_CONTROL_CANCEL);
  }
  return bResult;
}
