// CPrintJob: the output path. Every byte of the job goes through
// WritePrinterData: it is dropped while the output is suppressed, goes to the
// collection file while a batch-copy document is collected, and otherwise is
// gathered in the 8192-byte output buffer (never more than 8191 bytes held)
// and sent with WritePrinter on the job's printer handle, or into the encode
// file while encode-before-print collects. Every chunk that reaches the
// spooler is also kept while the start of document is captured, or written
// to the copy file of a multi-destination replay.
#include <cstring>

#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "render/print_job.h"

namespace {

constexpr DWORD kDirectWriteMin = 4096;

void LogWriteError() {
  DebugPrint(" *** CPrintJob::WritePrinterData(): Error# %d - Could not write to the printer!\n",
             static_cast<int>(GetLastError()));
}

bool WriteWhole(HANDLE hFile, const void* pData, DWORD cbData) {
  if (hFile == INVALID_HANDLE_VALUE || hFile == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  DWORD cbWritten = 0;
  return WriteFile(hFile, pData, cbData, &cbWritten, nullptr) && cbWritten == cbData;
}

}  // namespace

// Sends bytes to the current destination: the encode file while encoding,
// else the spooler followed by the mirror.
// A write that did not go out is remembered with its cause, for the end of
// the page to report; so is a copy-file write that failed (the copies sent
// from that file would be cut).
BOOL CPrintJob::WriteOut(const void* pData, DWORD cbData) {
  if (m_dwFlags & kJobFlagEncodeFile) return WriteWhole(m_hEncodeFile, pData, cbData) ? TRUE : LoseOutput();
  DWORD cbWritten = 0;
  if (!WritePrinter(m_handleRef.hPrinter, const_cast<void*>(pData), cbData, &cbWritten)) return LoseOutput();
  return MirrorOutput(pData, cbData) ? TRUE : LoseOutput();
}

BOOL CPrintJob::LoseOutput() {
  const DWORD dwError = GetLastError();
  DWORD dwNone = 0;
  m_dwOutputError.compare_exchange_strong(dwNone, dwError ? dwError : ERROR_CANTWRITE);
  SetLastError(dwError);
  return FALSE;
}

void CPrintJob::FailPage(DWORD dwError) {
  if (dwError == 0) dwError = ERROR_GEN_FAILURE;
  DebugPrint(" *** CPrintJob::FailPage(): Error# %u - the page could not be made whole\n",
             static_cast<unsigned>(dwError));
  DWORD dwNone = 0;
  m_dwOutputError.compare_exchange_strong(dwNone, dwError);
}

DWORD CPrintJob::JobFault() {
  if (m_dwOutputError != 0) return m_dwOutputError;
  if (!m_handleRef.hPrinter || m_handleRef.dwJobId == 0) return 0;
  // A job the spooler dropped (cancelled or deleted) is no longer found;
  // the caller's last error stays as it was.
  const DWORD dwSaved = GetLastError();
  DWORD cbNeeded = 0;
  const BOOL bFound = GetJobW(m_handleRef.hPrinter, m_handleRef.dwJobId, 1, nullptr, 0, &cbNeeded);
  const DWORD dwError = GetLastError();
  SetLastError(dwSaved);
  return !bFound && dwError == ERROR_INVALID_PARAMETER ? ERROR_PRINT_CANCELLED : 0;
}

BOOL CPrintJob::WritePrinterData(const void* pData, DWORD cbData) {
  if (m_bOutputSuppressed) return TRUE;
  if (cbData != 0 && !pData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return LoseOutput();
  }
  if (IsBatchCollecting()) {
    if (cbData == 0) return TRUE;
    // Before its start of document the collection has no file yet: the
    // write is refused, as ever. A collected write the file did not take
    // would be sent cut once per set: the job fails with its cause.
    if (m_hBatchFile == INVALID_HANDLE_VALUE || m_hBatchFile == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    return WriteBatchFile(pData, cbData) ? TRUE : LoseOutput();
  }
  if (cbData == 0) return TRUE;
  if (static_cast<unsigned long long>(m_cbOutput) + cbData >= kJobOutputBufferSize) {
    // The bytes held could not be sent: these follow them nowhere.
    if (!FlushPrinterData()) return FALSE;
    if (cbData >= kDirectWriteMin) {
      if (WriteOut(pData, cbData)) return TRUE;
      LogWriteError();
      return FALSE;
    }
  }
  std::memcpy(m_outputBuffer + m_cbOutput, pData, cbData);
  m_cbOutput += cbData;
  return TRUE;
}

BOOL CPrintJob::FlushPrinterData() {
  ZV_TRACE_SCOPE("CPrintJob::FlushPrinterData()");
  if (m_cbOutput == 0) return TRUE;
  const BOOL bOk = WriteOut(m_outputBuffer, m_cbOutput);
  m_cbOutput = 0;
  if (!bOk) {
    LogWriteError();
    return FALSE;
  }
  return TRUE;
}

INT CPrintJob::MirrorOutput(const void* pData, DWORD cbData) {
  if (m_dwCaptureFlags & 1u) {
    const BYTE* p = static_cast<const BYTE*>(pData);
    m_captureList.emplace_back(p, p + cbData);
    return 1;
  }
  if (m_hCopyFile != INVALID_HANDLE_VALUE && m_hCopyFile != nullptr)
    return WriteWhole(m_hCopyFile, pData, cbData) ? 1 : 0;
  return 1;
}

void CPrintJob::ClearCapture() {
  m_dwCaptureFlags &= ~1u;
  m_captureList.clear();
}

void CPrintJob::SetCopyFile(HANDLE hFile) {
  FlushPrinterData();
  m_hCopyFile = hFile;
  for (const auto& block : m_captureList)
    if (!block.empty() && !WriteWhole(m_hCopyFile, block.data(), static_cast<DWORD>(block.size()))) {
      DebugPrint(" *** CPrintJob::SetCopyFile(): Error# %d - Could not write to the copy file!\n",
                 static_cast<int>(GetLastError()));
      break;
    }
  ClearCapture();
}

void CPrintJob::ReleaseOutputState() {
  if (m_hEncodeFile != INVALID_HANDLE_VALUE && m_hEncodeFile != nullptr) CloseHandle(m_hEncodeFile);
  m_hEncodeFile = INVALID_HANDLE_VALUE;
  if (m_hBatchFile != INVALID_HANDLE_VALUE && m_hBatchFile != nullptr) CloseHandle(m_hBatchFile);
  m_hBatchFile = INVALID_HANDLE_VALUE;
  m_dwFlags &= ~kJobFlagEncodeFile;
  ClearCapture();
}

INT CPrintJob::FlushPendingPage(bool bSeveralCells) {
  if (!(m_dwFlags & kJobFlagStarted)) return 0;
  CPointerArray<CApiCommonFeatureSet*>* pSets = GetFeatureSets();
  if (!pSets) return 0;
  for (INT i = 0; i < pSets->GetCount(); ++i) {
    CApiCommonFeatureSet* pFs = *pSets->GetAt(i);
    if (!pFs || !pFs->IsKind(kFeatureSetKindMain)) continue;
    // The set answering kind 0 is the main feature set, whichever module
    // made it: it is told by its kind, not by its type.
    auto* pMain = static_cast<CApiMainFeatureSet*>(pFs);
    const bool bDone = pMain->FlushSheet(bSeveralCells);
    if (bDone) ++m_dwPagesPrinted;
    return bDone ? 1 : 0;
  }
  return 0;
}
