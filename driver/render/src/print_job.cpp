// CPrintJob: the object, its small operations, the spooler information of
// the job, the intake's hold buffer and the pass-through and font-download
// dispatch.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "framework/feature_set_api.h"
#include "framework/universal_driver.h"
#include "platform/clock.h"
#include "platform/spooler.h"
#include "render/jthd_record.h"
#include "render/preview_ping.h"
#include "render/print_job.h"

namespace {

// Copies a NUL-terminated text into a field of cchField characters, cut and
// always terminated.
void CopyField(WCHAR* pField, size_t cchField, const WCHAR* pSrc, size_t cchSrc) {
  size_t n = 0;
  while (n + 1 < cchField && n < cchSrc && pSrc[n]) {
    pField[n] = pSrc[n];
    ++n;
  }
  pField[n] = 0;
}

template <size_t N, size_t M>
void CopyField(WCHAR (&field)[N], const WCHAR (&src)[M]) {
  CopyField(field, N, src, M);
}

constexpr DWORD kSpclPassThrough2 = kPassThroughSpclPassthrough2;
constexpr size_t kPassThroughFixed = sizeof(JtHdPassThrough) - sizeof(JtHdRecord);  // 24

}  // namespace

CPrintJob::CPrintJob(const PrintJobCreateInfo* pInfo, DWORD dwPlatform, CApiPrinterData* pPrinterData)
    : m_dwPlatform(dwPlatform), m_pPrinterData(pPrinterData) {
  if (pInfo) {
    m_handleRef.hPrinter = pInfo->hPrinter;
    m_handleRef.dwJobId = pInfo->dwJobId;
    m_handleRef.qwReserved = 0;
    CopyField(m_szDriverName, pInfo->szDriverName);
    for (WCHAR& c : m_szDriverName)
      if (c == u',') {
        c = 0;
        break;
      }
    CopyField(m_szReserved128, pInfo->szReserved128);
    CopyField(m_szDriverPath, pInfo->szDriverPath);
    CopyField(m_szDataFile, pInfo->szDataFile);
    CopyField(m_szConfigFile, pInfo->szConfigFile);
    CopyField(m_szReserved260, pInfo->szReserved260);
  }
  if (!m_pPrinterData && m_handleRef.hPrinter) {
    // The job's own printer-data object, bound to its printer.
    auto* pOwn = new (std::nothrow) CPrinterData();
    if (pOwn && pOwn->Setup(m_handleRef.hPrinter, m_szDriverName, static_cast<INT>(dwPlatform), true, true, this,
                            false)) {
      m_pPrinterData = pOwn;
      m_dwFlags |= kJobFlagOwnPrinterData;
    } else {
      DebugPrint("CPrintJob::CPrintJob(): Error - no printer data\n");
      delete pOwn;
    }
  }
  TakePrinterData();
  TakeUniversalDriverFlagFromName(m_pPrinterData);
  // The feature sets: up to five tries 200 ms apart while nothing is loaded.
  if (m_pPrinterData)
    for (int nTry = 1; !LoadFeatureSets() && nTry < 5 && m_modules.empty(); ++nTry) Sleep(200);
  BuildOrderTable();
}

CPrintJob::~CPrintJob() {
  m_pPreviewPing.reset();  // its thread ends before anything else goes
  // The page geometry asks this job no more: its modules go first.
  LetGoOfPrinterData();
  ReleaseRecordBuffer();
  ReleaseModules();
  ReleaseOutputState();
  m_objects.Clear();  // fonts leave the printer data's DC before it goes
  if (m_dwFlags & kJobFlagOwnPrinterData) delete static_cast<CPrinterData*>(m_pPrinterData);
}

// ---- spooler information ----------------------------------------------------

namespace {

std::unique_ptr<BYTE[]> QueryJob(const PrinterHandleRef& ref, DWORD dwLevel, const char* pszWho) {
  // The size the last answer of this level needed: asked every page, the
  // answer mostly fits at the first try.
  static std::atomic<DWORD> s_cbLast[3];
  std::atomic<DWORD>& cbLast = s_cbLast[dwLevel < 3 ? dwLevel : 0];
  if (const DWORD cbGuess = cbLast.load(std::memory_order_relaxed)) {
    std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[cbGuess]);
    DWORD cbFilled = 0;
    if (p && GetJobW(ref.hPrinter, ref.dwJobId, dwLevel, p.get(), cbGuess, &cbFilled)) return p;
    if (!p || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      DebugPrint(" *** CPrintJob::%s(): Error #%d getting job info\n", pszWho, static_cast<int>(GetLastError()));
      return nullptr;
    }
  }
  DWORD cbNeeded = 0;
  if (GetJobW(ref.hPrinter, ref.dwJobId, dwLevel, nullptr, 0, &cbNeeded) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    DebugPrint(" *** CPrintJob::%s(): Error #%d getting job info\n", pszWho, static_cast<int>(GetLastError()));
    return nullptr;
  }
  std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[cbNeeded]);
  if (!p || !GetJobW(ref.hPrinter, ref.dwJobId, dwLevel, p.get(), cbNeeded, &cbNeeded)) return nullptr;
  cbLast.store(cbNeeded, std::memory_order_relaxed);
  return p;
}

}  // namespace

JOB_INFO_1W* CPrintJob::GetJobInfo1() {
  m_pJobInfo1.reset();
  m_pJobInfo1 = QueryJob(m_handleRef, 1, "GetJobInfo1");
  return reinterpret_cast<JOB_INFO_1W*>(m_pJobInfo1.get());
}

JOB_INFO_2W* CPrintJob::GetJobInfo2() {
  m_pJobInfo2.reset();
  m_pJobInfo2 = QueryJob(m_handleRef, 2, "GetJobInfo2");
  return reinterpret_cast<JOB_INFO_2W*>(m_pJobInfo2.get());
}

// ---- small operations -----------------------------------------------------------

DWORD CPrintJob::SetPassThroughMode(DWORD dwValue) {
  m_dwFlags = (m_dwFlags & ~kJobFlagPassThrough) | ((dwValue & 1) ? kJobFlagPassThrough : 0);
  return m_dwFlags;
}

CApiPrintJob* CPrintJob::SetDocumentValue(DWORD dwValue) {
  m_dwDocumentValue = dwValue;
  return this;
}

CApiPrintJob* CPrintJob::SetOverrideSurface(CApiObjBitmap* pSurface) {
  m_pOverrideSurface = pSurface;
  return this;
}

BYTE CPrintJob::SetDryReplay(DWORD dwValue) {
  m_bDryReplay = static_cast<BYTE>(dwValue);
  return m_bDryReplay;
}

CApiPrintJob* CPrintJob::SetPageNumber(INT nPage) {
  m_nPageNumber = nPage;
  return this;
}

CApiPrintJob* CPrintJob::SetSurfaceReset(bool bReset) {
  m_bSurfaceReset = bReset;
  return this;
}

CApiPrintJob* CPrintJob::SetOutputSuppressed(BYTE bSuppressed) {
  m_bOutputSuppressed = bSuppressed;
  return this;
}

CApiPrintJob* CPrintJob::SetUserFlag(BYTE bFlag) {
  m_bUserFlag = bFlag;
  return this;
}

CApiPrintJob* CPrintJob::SetColorPageCount(DWORD dwCount) {
  m_dwColorPages = dwCount;
  return this;
}

CApiPrintJob* CPrintJob::SetMonoPageCount(DWORD dwCount) {
  m_dwMonoPages = dwCount;
  return this;
}

// ---- hold buffer of the intake ----------------------------------------------

BYTE* CPrintJob::GetRecordBuffer(DWORD cbSize) {
  if (cbSize != 0 && cbSize > m_cbRecordCapacity) {
    std::free(m_pRecordBuffer);
    m_pRecordBuffer = nullptr;
    m_cbRecordCapacity = 0;
    m_cbRecordFill = 0;
    if (cbSize > 0xFFFFFFFFu - 2048) return nullptr;
    DWORD cbNew = cbSize + 2048;
    if (cbNew < 4096) cbNew = 4096;
    m_pRecordBuffer = static_cast<BYTE*>(std::malloc(cbNew));
    if (!m_pRecordBuffer) return nullptr;
    m_cbRecordCapacity = cbNew;
  }
  return m_pRecordBuffer;
}

void CPrintJob::ReleaseRecordBuffer() {
  std::free(m_pRecordBuffer);
  m_pRecordBuffer = nullptr;
  m_cbRecordCapacity = 0;
  m_cbRecordFill = 0;
  m_dwPendingType = 0;
}

// ---- pass-through and font downloads ---------------------------------------

void CPrintJob::DispatchPassThrough(const BYTE* pPayload, DWORD cbPayload) {
  if (!pPayload || cbPayload < kPassThroughFixed) return;
  DWORD dwFlags, cbChunk;
  std::memcpy(&dwFlags, pPayload, sizeof dwFlags);
  std::memcpy(&cbChunk, pPayload + offsetof(JtHdPassThrough, cbChunk) - sizeof(JtHdRecord), sizeof cbChunk);
  // The chunk never reaches past the record.
  if (cbChunk > cbPayload - kPassThroughFixed) cbChunk = static_cast<DWORD>(cbPayload - kPassThroughFixed);
  const BYTE* pChunk = pPayload + kPassThroughFixed;

  if (dwFlags & kPassThroughEpsPrinting) {
    m_bEps = (dwFlags & kPassThroughEpsOn) != 0;
    return;
  }
  if (dwFlags & kSpclPassThrough2) {
    if (m_dwFlags & kJobFlagStarted) return;  // too late: dropped
    if (dwFlags & kPassThroughFirstChunk) {
      DWORD cbSkip = cbChunk < 2 ? cbChunk : 2;
      pChunk += cbSkip;
      cbChunk -= cbSkip;
    }
    m_queuedPassThrough.emplace_back(pChunk, pChunk + cbChunk);
    return;
  }
  const size_t kLengthAt = offsetof(JtHdPassThrough, cbChunk) - sizeof(JtHdRecord);
  DWORD cbClaimed;
  std::memcpy(&cbClaimed, pPayload + kLengthAt, sizeof cbClaimed);
  if (cbClaimed != cbChunk) {
    // The modules trust the block length: one that reaches past the record
    // goes on held to the record's end.
    std::vector<BYTE> held(pPayload, pPayload + kPassThroughFixed + cbChunk);
    std::memcpy(held.data() + kLengthAt, &cbChunk, sizeof cbChunk);
    NotifyFeatureSets(kFsEventPassThrough, held.data());
    return;
  }
  NotifyFeatureSets(kFsEventPassThrough, const_cast<BYTE*>(pPayload));
}

void CPrintJob::DispatchDownloadTpdlFont(const FontDownloadEvent* pEvent) {
  if (!pEvent) return;
  if (m_dwFlags & kJobFlagStarted) {
    NotifyFeatureSets(kFsEventDownloadTpdlFont, const_cast<FontDownloadEvent*>(pEvent));
    return;
  }
  auto queued = std::make_unique<QueuedFontDownload>();
  queued->event = *pEvent;
  if (pEvent->pFile && pEvent->cbFile) queued->file.assign(pEvent->pFile, pEvent->pFile + pEvent->cbFile);
  queued->event.pFile = queued->file.empty() ? nullptr : queued->file.data();
  m_queuedFontDownloads.push_back(std::move(queued));
}

void CPrintJob::ReplaceQueuedFont(const CObjFont* pOld, CObjFont* pNew) {
  for (auto& q : m_queuedFontDownloads)
    if (q->event.pFont == pOld) q->event.pFont = pNew;
  if (!pNew) std::erase_if(m_queuedFontDownloads, [](const auto& q) { return q->event.pFont == nullptr; });
}
