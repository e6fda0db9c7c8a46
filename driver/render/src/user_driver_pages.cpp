// CUserDriver: start and end of page, end of document, abort, glyph mode
// and the hand-over of a job to a new PDEV's user driver.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/analytics.h"
#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

constexpr DWORD kJobFlagEndOfDocument = kPageStateEndOfDocument;
constexpr DWORD kJobFlagPreviewAsked = kPageStatePreviewAsked;
constexpr DWORD kJobFlagOddDuplexPage = kPageStateOddDuplexPage;
constexpr DWORD kJobFlagBackSideEmpty = kPageStateBackSideEmpty;
constexpr DWORD kEntryFlagStarted = kEntryStarted;

// The job's pdMain block and its size (0 without one).
BYTE* MainBlock(CPrintJob* pJob, DWORD* pcb) {
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  PrivateBlockHeader* pMain = pPd ? pPd->GetMainPrivateData() : nullptr;
  *pcb = pMain ? pMain->dwSize : 0;
  return reinterpret_cast<BYTE*>(pMain);
}

template <class T>
T MainValue(const BYTE* pMain, DWORD cbMain, size_t offset) {
  return render_detail::BlockValue<T>(pMain, cbMain, offset);
}

// Usage statistics at the end of a document, only when the user agreed (both
// consent bytes of pdMain set): the job's settings and its output figures.
void SendUsageStatistics(CPrintJob* pJob, CApiPrinterData* pPd) {
  DWORD cbMain = 0;
  const BYTE* pMain = MainBlock(pJob, &cbMain);
  if (!MainValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bUsageConsent)) || !MainValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bUsageConsent) + 1)) return;
  HANDLE hPrinter = pJob->GetPrinterHandleRef()->hPrinter;
  const DWORD dwJobId = pJob->GetPrinterHandleRef()->dwJobId;
  DWORD cbNeeded = 0;
  if (GetJobW(hPrinter, dwJobId, 1, nullptr, 0, &cbNeeded) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      cbNeeded < sizeof(JOB_INFO_1W))
    return;
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cbNeeded]);
  if (!info || !GetJobW(hPrinter, dwJobId, 1, info.get(), cbNeeded, &cbNeeded)) return;
  const ModelHeaderWords words(pPd->GetModelHeader());
  if (!words.bHeader) return;
  Analytics sender;
  sender.Initialize(words.Has(model_header::kOemModel) ? 1u : 0u, words.ModelCode());
  sender.SetJobSettings(pMain, cbMain, pPd->GetDevModeW());
  sender.SendPrintSettings("Printing", "Print Settings");
  sender.SetJobInfo(reinterpret_cast<const JOB_INFO_1W*>(info.get()));
  sender.SendPrintOutput("Printing", "Print Output");
}

}  // namespace

bool CUserDriver::DrvSplStartPage(CPrintJob* pJob) {
  if (!IsOwnJob(pJob)) return false;
  // After a lost write no page is whole: none starts.
  if (OutputLost(pJob, "CUserDriver::DrvSplStartPage()")) return false;
  DWORD cbMain = 0;
  BYTE* pMain = MainBlock(pJob, &cbMain);
  if (!pMain) return false;
  if (PageLimitReached(pJob)) return true;
  if (MainValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bPreview))) pJob->StartPreviewPing();
  if (UserJobData* pFirst = FindJobData(pJob); pFirst && !pFirst->bFirstPagePolicies) {
    pFirst->bFirstPagePolicies = 1;
    ApplyFirstPagePolicies(pJob);
    pMain = MainBlock(pJob, &cbMain);
    if (!pMain) return false;
  }

  // The virtual-mailbox choice of the printer-interface library.
  CApiPrinterData* pPd = pJob->GetPrinterData();
  BYTE bSelected = 0;
  DWORD cb = sizeof(bSelected);
  if (cbMain >= 478 && pPd->GetUserReg("ZvVMBisSelected", &bSelected, &cb))
    pMain[477] = bSelected;
  else
    DebugPrint("CUserDriver::DrvSplStartPage(): Error #%d reading ZvVMBisSelected\n", static_cast<int>(GetLastError()));
  BYTE entry[32] = {};
  cb = sizeof(entry);
  if (cbMain >= 444 + sizeof(entry) && pPd->GetUserReg("ZvVMBEntry", entry, &cb))
    std::memcpy(pMain + 444, entry, sizeof(entry));
  else
    DebugPrint("CUserDriver::DrvSplStartPage(): Error #%d reading ZvVMBEntry\n", static_cast<int>(GetLastError()));

  UserJobData* pData = FindJobData(pJob);
  if (!pData) return false;
  if (MainValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bCarbonCopy))) SetupCarbonCopyPass(pJob, pPd->GetDevModeW(), nullptr);

  // The document no longer fits one sheet: it is captured from here on.
  if (pData->bBuffering && pData->dwSingleSheetLimit != 0 && pData->dwBufferedPages >= pData->dwSingleSheetLimit) {
    const HANDLE hFile = CreateBufferingFile();
    if (hFile == INVALID_HANDLE_VALUE || hFile == nullptr) {
      const DWORD dwError = GetLastError();
      DebugPrint("CUserDriver::DrvSplStartPage(): Error# %d - Could not create tmp file!\n", static_cast<int>(dwError));
      OnBufferingError(pJob, dwError);
      return false;
    }
    pData->bBuffering = 0;
    pData->dwSingleSheetLimit = 0;
    pData->bCapturing = 1;
    pJob->SetCopyFile(hFile);
    pData->hCaptureFile = hFile;
    bool bWriteFailed = false;
    CloseCurrentPageHeader(pJob, &bWriteFailed);
    ReplayAllBufferedPages(pJob);
    if (!IsOwnJob(pJob) || FindJobData(pJob) != pData) return false;
    if (pData->hBufferFile && pData->hBufferFile != INVALID_HANDLE_VALUE) CloseHandle(pData->hBufferFile);
    pData->hBufferFile = nullptr;
  }

  if (pData->bBuffering) {
    ++pData->dwBufferedPages;
    if ((MainValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & 1) && MainValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet)) == 1 &&
        !(MainValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags)) & 1) && !(MainValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Cover.dwFlags)) & 1) &&
        !(MainValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Insert.dwFlags)) & 1)) {
      if (JOB_INFO_1W* pInfo = pJob->GetJobInfo1())
        if (pInfo->TotalPages == 0 && (pInfo->PagesPrinted & 1)) *pJob->GetPageState() |= kJobFlagOddDuplexPage;
    }
    // A write error is the buffering error's to handle.
    WriteBufferCommand(pJob, kBufferStartPage, nullptr, 0);
    return IsOwnJob(pJob);
  }
  if (pData->pPageTable && pData->dwEntryCount) {
    const DWORD dwIndex = pData->nReplayPage > 0 ? static_cast<DWORD>(pData->nReplayPage - 1) : 0;
    PageOrderEntry entryCopy = pData->pPageTable[std::min(dwIndex, pData->dwEntryCount - 1)];
    DWORD* pFlags = pJob->GetPageState();
    if ((MainValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & 1) && (*pFlags & kJobFlagOddDuplexPage) &&
        static_cast<DWORD>(pData->nReplayPage) == pData->dwEntryCount)
      *pFlags |= kJobFlagBackSideEmpty;
    entryCopy.dwFlags |= kEntryFlagStarted;
    pJob->JobStartPage(static_cast<ULONGLONG>(entryCopy.dwPage) | (static_cast<ULONGLONG>(entryCopy.dwFlags) << 32));
  } else {
    pJob->JobStartPage(0);
  }
  return true;
}

bool CUserDriver::DrvSplEndPage(CPrintJob* pJob) {
  if (!IsOwnJob(pJob)) return false;
  if (PageLimitReached(pJob)) return true;
  UserJobData* pData = FindJobData(pJob);
  if (!pData) return false;
  DWORD cbMain = 0;
  BYTE* pMain = MainBlock(pJob, &cbMain);
  DWORD* pFlags = pJob->GetPageState();
  if (MainValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bPreview))) *pFlags |= kJobFlagPreviewAsked;
  if (pData->bBuffering) {
    WriteBufferCommand(pJob, kBufferEndPage, nullptr, 0);
    if (!IsOwnJob(pJob)) return false;
    return !SecurityPackageStops();
  }

  CApiPrinterData* pPd = pJob->GetPrinterData();
  const std::u16string userKey = render_detail::UserPrinterKey(pPd ? pPd->GetPrinterName() : nullptr);
  for (LPCWSTR pszValue : {u"ZvVMBisSelected", u"ZvVMBEntry"})
    if (!pJob->DeleteRegistryData(userKey.c_str(), pszValue))
      DebugPrint("CUserDriver::DrvSplEndPage(): a virtual-mailbox value was not deleted\n");

  pJob->SetPageList(pData->pPageTable);
  if (!IsOwnJob(pJob) || !FindJobData(pJob)) return false;
  if (pData->bEmptyPagePending) {
    pJob->JobEndPage(1);
    pData->bEmptyPagePending = 0;
  } else {
    const bool bDuplex = (MainValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & 1) != 0;
    if (JOB_INFO_2W* pInfo = pJob->GetJobInfo2()) {
      const bool bSpooling = pInfo->pStatus != nullptr || (pInfo->Status & JOB_STATUS_SPOOLING) != 0;
      if (!bSpooling && pInfo->TotalPages != 0) m_dwDuplexPageSum = pInfo->TotalPages + pInfo->PagesPrinted;
      if (bDuplex && (m_dwDuplexPageSum & 1) && pInfo->PagesPrinted >= m_dwDuplexPageSum &&
          pInfo->Size == m_dwLastJobSize) {
        const bool bLayout = (MainValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Cover.dwFlags)) & 1) || (MainValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Insert.dwFlags)) & 1) ||
                             (MainValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Interleave.dwFlags)) & 1) || (MainValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags)) & 1) ||
                             (MainValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet)) >= 2 && MainValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wCopies)) >= 2) ||
                             MainValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bPreview));
        if (!bLayout) {
          if (!pData->bEndSeen && !bSpooling) return false;
        } else if (!bSpooling && (!pData->bBufferingChosen || pData->bBuffering)) {
          return false;
        }
      }
      m_dwLastJobSize = pInfo->Size;
    }
    pJob->JobEndPage(0);
  }
  pJob->ReleaseRecordBuffer();
  if ((MainValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & 1) && (*pFlags & kJobFlagOddDuplexPage)) *pFlags &= ~kJobFlagBackSideEmpty;
  // Output the spooler did not take leaves this page (and every later one)
  // incomplete: the page fails with the write's cause.
  if (OutputLost(pJob, "CUserDriver::DrvSplEndPage()")) return false;
  return !SecurityPackageStops();
}

bool CUserDriver::OutputLost(CPrintJob* pJob, const char* pszWhere) {
  const DWORD dwError = pJob->OutputError();
  if (dwError == 0) return false;
  DebugPrint("%s: Error# %u - the job's output did not reach the printer\n", pszWhere, static_cast<unsigned>(dwError));
  SetLastError(dwError);
  return true;
}

bool CUserDriver::SecurityPackageStops() {
  if (!m_pSecurityPackage || !m_pSecurityPackage->IsActive()) return false;
  SetLastError(ERROR_PRINT_CANCELLED);
  return true;
}

DWORD CUserDriver::FinishJob(CPrintJob* pJob, UserJobData* pData) {
  if (pData) {
    auto it = std::find(m_jobData.begin(), m_jobData.end(), pData);
    if (it != m_jobData.end()) m_jobData.erase(it);
    FreeJobDataResources(pData);
    delete pData;
  }
  auto it = std::find(m_jobs.begin(), m_jobs.end(), pJob);
  if (it != m_jobs.end()) m_jobs.erase(it);
  // A batch-copy document collected whole goes out once per set now.
  DWORD cbMain = 0;
  const BYTE* pMain = MainBlock(pJob, &cbMain);
  if (MainValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bBatchCopy)) && pJob->IsBatchCollecting()) pJob->ReplayBatchCopies();
  const DWORD dwOutputError = pJob->OutputError();
  delete pJob;
  return dwOutputError;
}

bool CUserDriver::DrvSplEndDoc(CPrintJob* pJob) {
  auto fail = [] {
    SetLastError(ERROR_PRINT_CANCELLED);
    return false;
  };
  if (!pJob) return fail();
  if (!IsOwnJob(pJob)) {
    // Start of document could not register it: it printed nothing.
    if (UserJobData* pData = FindJobData(pJob)) {
      m_jobData.erase(std::find(m_jobData.begin(), m_jobData.end(), pData));
      delete pData;
    }
    delete pJob;
    return true;
  }
  UserJobData* pData = FindJobData(pJob);
  if (!pData) {
    // Nothing of the document can be produced: the job goes.
    DiscardJob(pJob);
    return fail();
  }
  pData->bEndSeen = 1;
  *pJob->GetPageState() |= kJobFlagEndOfDocument;

  bool bCaptured = false;
  if (pData->bBuffering || pData->bFailed) {
    if (pData->bFailed) {
      // The buffering file failed: the error popup, and the job goes.
      OnBufferingError(pJob, 0);
      DiscardJob(pJob);
      return fail();
    }
    if (!EndBufferedDocument(pJob, pData, &bCaptured)) {
      DiscardJob(pJob);
      return fail();
    }
  }
  {
    DWORD cbMain = 0;
    const BYTE* pMain = MainBlock(pJob, &cbMain);
    const bool bCarbon = MainValue<BYTE>(pMain, cbMain, offsetof(PDMAIN, bCarbonCopy)) != 0;
    if (!bCaptured && (!bCarbon || pJob->IsDocumentOpen())) pJob->JobEndDoc();
    if (pData->bCapturing) {
      // Captured from the start (or from the single-sheet limit): the
      // further copies are the captured output sent again.
      if (!bCarbon && pData->hCaptureFile && pData->hCaptureFile != INVALID_HANDLE_VALUE) {
        pJob->FlushPrinterData();
        pJob->SetCopyFile(INVALID_HANDLE_VALUE);
        if (pData->nPasses >= 2 && !DeviceCollates(pJob)) {
          std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[0x80000]);
          for (INT n = 2; buffer && n <= pData->nPasses; ++n)
            if (!DistributeCapturedPrinterData(pData->hCaptureFile, pJob, buffer.get(), 0x80000)) break;
        }
      }
      if (pData->hCaptureFile && pData->hCaptureFile != INVALID_HANDLE_VALUE) CloseHandle(pData->hCaptureFile);
      pData->hCaptureFile = nullptr;
      pData->bCapturing = 0;
    }
  }

  CApiPrinterData* pPd = pJob->GetPrinterData();
  PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr;
  if (!pSetup) {
    DiscardJob(pJob);
    return fail();
  }

  // PDF output to a port that is no file port: the PDF file is the output.
  const auto* pSetupBytes = reinterpret_cast<const BYTE*>(pSetup);
  if (pSetup->bPdlId == 7 && (pSetup->wPdfSaveToFile & 1)) {
    std::u16string port;
    HANDLE hPrinter = pJob->GetPrinterHandleRef()->hPrinter;
    DWORD cbNeeded = 0;
    GetPrinterW(hPrinter, 2, nullptr, 0, &cbNeeded);
    if (cbNeeded) {
      std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[cbNeeded]);
      if (info && GetPrinterW(hPrinter, 2, info.get(), cbNeeded, &cbNeeded)) {
        LPCWSTR pszPort = reinterpret_cast<PRINTER_INFO_2W*>(info.get())->pPortName;
        if (pszPort) port = pszPort;
      }
    }
    const WORD wPdfState = render_detail::BlockValue<WORD>(pSetupBytes, sizeof(PRINTER_SETUP), 1916);
    if (port.find(u"FILE") == std::u16string::npos && !(wPdfState & 1) && (pSetup->dwPdfSaveOptions & 0xFF) == 0)
      SetJobW(hPrinter, pJob->GetPrinterHandleRef()->dwJobId, 0, nullptr, JOB_CONTROL_DELETE);
  }

  // A document part of whose output was lost (also in the batch copies
  // sent as the job finishes) fails with the first lost write's cause.
  SendUsageStatistics(pJob, pPd);
  const DWORD dwOutputError = FinishJob(pJob, pData);
  if (dwOutputError != 0) {
    DebugPrint("CUserDriver::DrvSplEndDoc(): Error# %u - the job's output did not reach the printer\n",
               static_cast<unsigned>(dwOutputError));
    SetLastError(dwOutputError);
    return false;
  }
  return true;
}

void CUserDriver::DrvSplAbort(CPrintJob* pJob) {
  if (!pJob) return;
  UserJobData* pData = FindJobData(pJob);
  if (!IsOwnJob(pJob)) {
    if (pData) {
      m_jobData.erase(std::find(m_jobData.begin(), m_jobData.end(), pData));
      delete pData;
    }
    delete pJob;
    return;
  }
  if (!pData) return;
  m_jobData.erase(std::find(m_jobData.begin(), m_jobData.end(), pData));
  FreeJobDataResources(pData);
  delete pData;
  CApiPrinterData* pPd = pJob->GetPrinterData();
  if (PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr) {
    if (pSetup->bPdlId == 7) pJob->JobEndDoc();
    m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), pJob));
    delete pJob;
  }
}

DWORD CUserDriver::DrvGetGlyphMode(CPrintJob* pJob) {
  if (!IsOwnJob(pJob)) return 0;
  const std::u16string name = zv::ToLower(std::u16string(pJob->GetDocumentName()));
  return name.find(u"microsoft word") != std::u16string::npos ? 1 : 0;
}

void CUserDriver::FreeJobDataResources(UserJobData* pData) {
  if (!pData) return;
  delete pData->plPageHeaderHigh;
  pData->plPageHeaderHigh = nullptr;
  std::free(pData->pPageTable);
  pData->pPageTable = nullptr;
  pData->dwEntryCount = 0;
  std::free(pData->pSourceChangeMarks);
  pData->pSourceChangeMarks = nullptr;
  pData->pageRecords.clear();
  pData->headerIndex.clear();
  for (HANDLE* ph : {&pData->hBufferFile, &pData->hCaptureFile}) {
    if (*ph && *ph != INVALID_HANDLE_VALUE) CloseHandle(*ph);
    *ph = nullptr;
  }
}

bool CUserDriver::IsVistaOrLater() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(&info) && info.dwMajorVersion > 5;
}
