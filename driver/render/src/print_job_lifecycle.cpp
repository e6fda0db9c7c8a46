// CPrintJob: the document and page life cycle, the dispatch of events to the
// render-time feature sets and the queues of data that arrives before the
// document starts.
//
// Every event goes out in three phases. For each phase the job walks its
// feature sets in list order, skips those without an event table and stops
// the phase at the first position whose order-table entry is negative; the
// order table (sorted by priority) so decides only where a phase ends.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/poster_api.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "framework/record_fields.h"
#include "render/print_job.h"

namespace {

constexpr INT kOrderRow = kFsEventCount * kFsPhaseCount;  // 48 entries per feature set

constexpr DWORD kPageStateSideDone = 0x1;  // the page completes a printed side
constexpr DWORD kPageStateStarted = 0x2;

constexpr DWORD kPassThroughSetMode = 0x8;
constexpr DWORD kPassThroughModeOn = 0x10;
constexpr DWORD kPassThroughQueue = 0x1000;
constexpr DWORD kPassThroughFirst = 0x20;


void CallEvent(CApiFeatureSet* pFs, INT nEvent, DWORD dwPhase, ULONGLONG qwValue, LPVOID pArg) {
  switch (nEvent) {
    case kFsEventStartDoc: pFs->StartDoc(dwPhase); break;
    case kFsEventStartPage: pFs->StartPage(dwPhase, qwValue); break;
    case kFsEventEndPage: pFs->EndPage(dwPhase, static_cast<BYTE>(qwValue)); break;
    case kFsEventEndDoc: pFs->EndDoc(dwPhase); break;
    case kFsEventTextOut: pFs->TextOut(dwPhase, static_cast<TextOutEvent*>(pArg)); break;
    case kFsEventStretchBlt: pFs->StretchBlt(dwPhase, static_cast<StretchBltEvent*>(pArg)); break;
    case kFsEventBitBlt: pFs->BitBlt(dwPhase, static_cast<BitBltEvent*>(pArg)); break;
    case kFsEventPatBlt: pFs->PatBlt(dwPhase, static_cast<PatBltEvent*>(pArg)); break;
    case kFsEventLineTo: pFs->LineTo(dwPhase, static_cast<LineToEvent*>(pArg)); break;
    case kFsEventFillRect: pFs->FillRect(dwPhase, static_cast<FillRectEvent*>(pArg)); break;
    case kFsEventFillPath: pFs->FillPath(dwPhase, static_cast<FillPathEvent*>(pArg)); break;
    case kFsEventStrokePath: pFs->StrokePath(dwPhase, static_cast<StrokePathEvent*>(pArg)); break;
    case kFsEventStrokeAndFillPath: pFs->StrokeAndFillPath(dwPhase, static_cast<StrokeAndFillPathEvent*>(pArg)); break;
    case kFsEventPassThrough: pFs->PassThrough(dwPhase, pArg); break;
    case kFsEventDownloadTpdlFont: pFs->DownloadTpdlFont(dwPhase, pArg); break;
    case kFsEventScanLines: pFs->ScanLines(dwPhase, static_cast<ScanLinesEvent*>(pArg)); break;
    default: break;
  }
}

}  // namespace

// ---- feature-set list and order table ---------------------------------------

CPointerArray<CApiCommonFeatureSet*>* CPrintJob::GetFeatureSets() { return &m_featureSets; }

INT* CPrintJob::GetOrderTable() { return m_orderTable.empty() ? nullptr : m_orderTable.data(); }

namespace {

CApiCommonFeatureSet* FindKind(CPointerArray<CApiCommonFeatureSet*>& list, DWORD dwKind) {
  // A single feature set is never answered, whatever its kind.
  if (list.GetCount() <= 1) return nullptr;
  for (INT i = 0; i < list.GetCount(); ++i) {
    CApiCommonFeatureSet* pFs = *list.GetAt(i);
    if (pFs && pFs->IsKind(dwKind)) return pFs;
  }
  return nullptr;
}

}  // namespace

// Kind 6 is always a poster.
CApiPoster* CPrintJob::GetPosterFeatureSet() {
  return static_cast<CApiPoster*>(FindKind(m_featureSets, kFeatureSetKindPoster));
}

CApiCommonFeatureSet* CPrintJob::GetSecurityFeatureSet() {
  return FindKind(m_featureSets, kFeatureSetKindSecurity);
}

void CPrintJob::BuildOrderTable() {
  m_orderTable.clear();
  const INT n = m_featureSets.GetCount();
  if (n <= 0) return;
  m_orderTable.assign(static_cast<size_t>(n) * kOrderRow, 0);
  std::vector<LONG> priorities(m_orderTable.size(), 0);
  for (INT i = 0; i < n; ++i) {
    CApiCommonFeatureSet* pFs = *m_featureSets.GetAt(i);
    const LONG* pTable = pFs ? pFs->GetEventTable() : nullptr;
    if (!pTable) continue;
    for (INT c = 0; c < kOrderRow; ++c) {
      priorities[static_cast<size_t>(i) * kOrderRow + c] = pTable[c];
      m_orderTable[static_cast<size_t>(i) * kOrderRow + c] = pTable[c] != 0 ? i : -1;
    }
  }
  if (n < 2) return;
  // Each column (one event and phase) by priority, highest first; a stable
  // exchange sort, so equal priorities keep their list order.
  for (INT c = 0; c < kOrderRow; ++c) {
    bool bExchanged = true;
    while (bExchanged) {
      bExchanged = false;
      for (INT k = 0; k + 1 < n; ++k) {
        const size_t a = static_cast<size_t>(k) * kOrderRow + c;
        const size_t b = a + kOrderRow;
        if (priorities[b] > priorities[a]) {
          std::swap(priorities[a], priorities[b]);
          std::swap(m_orderTable[a], m_orderTable[b]);
          bExchanged = true;
        }
      }
    }
  }
}

void CPrintJob::DispatchToFeatureSets(INT nEvent, ULONGLONG qwValue, LPVOID pArg, bool bCountSides) {
  if (nEvent < 0 || nEvent >= kFsEventCount) return;
  const INT n = m_featureSets.GetCount();
  for (INT nPhase = 0; nPhase < kFsPhaseCount; ++nPhase) {
    for (INT j = 0; j < n; ++j) {
      CApiCommonFeatureSet* pFs = *m_featureSets.GetAt(j);
      if (!pFs || !pFs->GetEventTable()) continue;
      const size_t at = static_cast<size_t>(j) * kOrderRow + static_cast<size_t>(nEvent * kFsPhaseCount + nPhase);
      if (at >= m_orderTable.size() || m_orderTable[at] < 0) break;
      CallEvent(static_cast<CApiFeatureSet*>(pFs), nEvent, static_cast<DWORD>(nPhase), qwValue, pArg);
    }
    if (bCountSides && nPhase == 0 && (m_pageState.dwState & kPageStateSideDone)) ++m_dwPrintedSides;
  }
}

void CPrintJob::NotifyFeatureSets(INT nEvent, LPVOID pArgument) {
  DispatchToFeatureSets(nEvent, reinterpret_cast<ULONGLONG>(pArgument), pArgument, false);
}

// ---- document and pages ------------------------------------------------------

void CPrintJob::JobStartDoc(DWORD dwCaptureFlag) {
  if (m_dwFlags & kJobFlagStarted) return;
  m_dwFlags |= kJobFlagStarted;
  // A batch-copy document is collected in a file of its own; without one
  // nothing of it starts.
  const PrivateBlockHeader* pMainHeader = m_pPrinterData ? m_pPrinterData->GetMainPrivateData() : nullptr;
  if (pMainHeader && pMainHeader->dwSize >= kPdMainSize &&
      reinterpret_cast<const PDMAIN*>(pMainHeader)->bBatchCopy != 0 && IsBufferingReq() && IsBatchCollecting() &&
      (m_hBatchFile == INVALID_HANDLE_VALUE || m_hBatchFile == nullptr)) {
    m_hBatchFile = CreateBatchFile();
    if (m_hBatchFile == INVALID_HANDLE_VALUE) return;
  }
  m_nPageNumber = 0;
  m_dwDocumentValue = 0;
  m_dwPrintedSides = 0;
  m_pageState.dwState = (m_pageState.dwState | 0x3) & ~0xCu;
  m_dwColorPages = 0;
  m_dwMonoPages = 0;
  ClearCapture();
  SetCapture((dwCaptureFlag & 1) != 0);
  DispatchToFeatureSets(kFsEventStartDoc, 0, nullptr, false);
  if (IsCapturing()) {
    FlushPrinterData();
    SetCapture(false);
  }
}

void CPrintJob::JobStartPage(ULONGLONG qwPage) {
  ClearCapture();
  ++m_nPageNumber;
  m_pageState.dwState |= kPageStateSideDone | kPageStateStarted;
  if (m_nPageNumber == 1) CountFirstPagePaperUse();
  DispatchToFeatureSets(kFsEventStartPage, qwPage, nullptr, false);
}

void CPrintJob::JobEndPage(DWORD dwFlags) {
  DispatchToFeatureSets(kFsEventEndPage, static_cast<BYTE>(dwFlags), nullptr, true);
  if (m_pageState.dwState & kPageStateSideDone) ResetPageBuffer();
  // A complete side takes its fonts along, except those a queued download
  // still refers to.
  m_objects.EndPage((m_pageState.dwState & kPageStateSideDone) != 0, SeveralPagesPerSheet(), [this](CObjFont* pFont) {
    for (const auto& q : m_queuedFontDownloads)
      if (q->event.pFont == pFont) return true;
    return false;
  });
  FlushPrinterData();
}

void CPrintJob::JobEndDoc() {
  DebugPrint("CPrintJob::JobEndDoc(): Number of actual pages printed = %d\n", static_cast<int>(m_dwPrintedSides));
  m_dwFlags &= ~kJobFlagStarted;
  DispatchToFeatureSets(kFsEventEndDoc, 0, nullptr, false);
  m_objects.EndDocument();
  // The next settings change loads them again.
  delete m_pPdl;
  m_pPdl = nullptr;
  delete m_pRender;
  m_pRender = nullptr;
  FlushPrinterData();
  ClearCapture();
}

// ---- pass-through data and queues --------------------------------------------

void CPrintJob::NotifyPassThrough(PassThroughBlock* pBlock) {
  if (!pBlock) return;
  if (pBlock->dwFlags & kPassThroughSetMode)
    m_dwFlags = (m_dwFlags & ~kJobFlagPassThrough) | ((pBlock->dwFlags & kPassThroughModeOn) ? kJobFlagPassThrough : 0);
  if (pBlock->dwFlags & kPassThroughQueue) {
    if (m_dwFlags & kJobFlagStarted) return;  // too late: dropped
    const BYTE* pData = reinterpret_cast<const BYTE*>(pBlock + 1);
    DWORD cbSkip = (pBlock->dwFlags & kPassThroughFirst) ? 2 : 0;
    if (pBlock->cbData > cbSkip)
      m_queuedPassThrough.emplace_back(pData + cbSkip, pData + pBlock->cbData);
    return;
  }
  NotifyFeatureSets(kFsEventPassThrough, pBlock);
}

DWORD CPrintJob::SendQueuedPassThrough() {
  if (!(m_dwFlags & kJobFlagStarted)) return 0;
  // Every write is checked: once one did not go out (or the job's output
  // was lost before), nothing more of the queues is written, it would follow
  // a gap; the cause is the answer. The queues are kept or emptied as ever.
  DWORD dwRefused = 0;  // a write refused while the job's output is whole
  auto failed = [&] { return m_dwOutputError != 0 || dwRefused != 0; };
  auto write = [&](const void* pData, DWORD cbData) {
    if (failed() || WritePrinterData(pData, cbData) || m_dwOutputError != 0) return;
    dwRefused = GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_CANTWRITE);
  };
  if (!m_queuedFontDownloads.empty()) {
    static const char kBegin[] = "TPDLBASE begin\n";
    static const char kEnd[] = "end\n";
    write(kBegin, sizeof(kBegin) - 1);
    for (const auto& q : m_queuedFontDownloads) {
      if (failed()) break;
      DispatchDownloadTpdlFont(&q->event);
    }
    write(kEnd, sizeof(kEnd) - 1);
    if (!(m_dwKeepQueues & 1)) m_queuedFontDownloads.clear();
  }
  if (!m_queuedPassThrough.empty()) {
    for (const auto& block : m_queuedPassThrough)
      if (!block.empty()) write(block.data(), static_cast<DWORD>(block.size()));
    if (!(m_dwKeepQueues & 1) && m_dwQueueState != 0) m_queuedPassThrough.clear();
  }
  const PrivateBlockHeader* pMain = m_pPrinterData ? m_pPrinterData->GetMainPrivateData() : nullptr;
  // Duplex flag bit 1: queued data goes out on two calls.
  if (pMain && (MainFields(pMain)->Duplex.wFlags & 0x2))
    m_dwQueueState = m_dwQueueState ? 0 : 1;
  else
    m_dwQueueState = 0;
  const DWORD dwOutput = m_dwOutputError.load();
  return dwOutput ? dwOutput : dwRefused;
}

void CPrintJob::ReleasePreviewObjects() { m_objects.Clear(); }
