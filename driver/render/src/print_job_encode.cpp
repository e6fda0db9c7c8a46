// CPrintJob: encode-before-print. Between CreateEncodeTempFile and
// SendEncodedFile the job output is collected in a hidden temporary file that
// is deleted when closed; SendEncodedFile enciphers it as one RC4 stream under
// the printer's encode key and sends it, in pass-through blocks to the
// PostScript-compatible module (which quotes binary data) or straight to the
// spooler. Without a key the job is refused: the plain stream is never sent
// and RC4 never runs with an empty key. The key is never logged.
#include <cstring>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "render/print_job.h"

namespace {

constexpr WORD kSetupOptionEncode = 0x2;  // option word at +232
constexpr BYTE kPdlClassPostScript = 3;   // PDL class byte at +193

void Wipe(void* p, size_t cb) { WipeSecret(p, cb); }

}  // namespace

void CPrintJob::CreateEncodeTempFile() {
  PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pSetup || !(pSetup->wTpdlOptions & kSetupOptionEncode)) return;

  FlushPrinterData();
  m_dwFlags |= kJobFlagEncodeFile;
  DebugPrint("CPrintJob::JobStartDoc() Create temporary file for Encoding.\n");

  // Without a key nothing may go out: the encode flag stays on with no file,
  // so every later write of the body fails, and the spooler job is cancelled.
  char szKey[kEncodeKeyMaxChars + 1] = {};
  const int cchKey = ReadEncodeKey(m_pPrinterData, szKey, sizeof(szKey));
  Wipe(szKey, sizeof(szKey));
  if (cchKey <= 0) {
    m_bEncodeRefused = true;
    DebugPrint(" *** CPrintJob::CreateEncodeTempFile(): encode before printing is on but no key is set - "
               "the job is cancelled\n");
    if (m_handleRef.hPrinter)
      SetJobW(m_handleRef.hPrinter, m_handleRef.dwJobId, 0, nullptr, JOB_CONTROL_CANCEL);
    SetLastError(ERROR_CANCELLED);
    return;
  }

  WCHAR szPath[MAX_PATH] = {};
  WCHAR szFile[MAX_PATH] = {};
  if (!GetTempPathW(MAX_PATH, szPath) || !GetTempFileNameW(szPath, u"tmp", 0, szFile)) {
    DebugPrint("CPrintJob::JobStartDoc(), cannot get temp file name!\n");
    szFile[0] = 0;
  }
  m_hEncodeFile = CreateFileW(szFile, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (m_hEncodeFile == INVALID_HANDLE_VALUE)
    DebugPrint("CPrintJob::JobStartDoc(), can not create temp file! GetLastError = %d\n",
               static_cast<int>(GetLastError()));
}

INT CPrintJob::SendEncodedFile() {
  if (!(m_dwFlags & kJobFlagEncodeFile)) return 0;
  FlushPrinterData();
  m_dwFlags &= ~kJobFlagEncodeFile;

  PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  char szKey[kEncodeKeyMaxChars + 1] = {};
  const int cchKey = m_bEncodeRefused ? 0 : ReadEncodeKey(m_pPrinterData, szKey, sizeof(szKey));
  if (m_hEncodeFile != INVALID_HANDLE_VALUE && cchKey > 0) {
    EncodeFile(m_hEncodeFile, reinterpret_cast<const BYTE*>(szKey), static_cast<DWORD>(cchKey),
               pSetup && pSetup->bPdlId == kPdlClassPostScript);
  } else if (cchKey <= 0 && !m_bEncodeRefused) {
    m_bEncodeRefused = true;
    DebugPrint(" *** CPrintJob::SendEncodedFile(): no encode key is set - the job is cancelled\n");
    if (m_handleRef.hPrinter)
      SetJobW(m_handleRef.hPrinter, m_handleRef.dwJobId, 0, nullptr, JOB_CONTROL_CANCEL);
  }
  Wipe(szKey, sizeof(szKey));
  if (m_hEncodeFile != INVALID_HANDLE_VALUE) CloseHandle(m_hEncodeFile);
  m_hEncodeFile = INVALID_HANDLE_VALUE;
  return 1;
}

DWORD CPrintJob::EncodeFile(HANDLE hFile, const BYTE* pKey, DWORD cbKey, bool bToFeatureSets) {
  if (!pKey || cbKey == 0) {
    DebugPrint(" *** CPrintJob::EncodeFile(): no key - nothing is sent\n");
    return 0;
  }
  Rc4State state;
  Rc4Init(&state, pKey, static_cast<int>(cbKey));

  const DWORD cbFile = GetFileSize(hFile, nullptr);
  DebugPrint("CPrintJob::EncodeFile(): file size = %d \n", static_cast<int>(cbFile));

  std::unique_ptr<BYTE[]> pMem(new (std::nothrow) BYTE[sizeof(PassThroughBlock) + kEncodeChunkSize]);
  if (!pMem) {
    Wipe(&state, sizeof(state));
    return 0;
  }
  auto* pBlock = reinterpret_cast<PassThroughBlock*>(pMem.get());
  BYTE* pData = pMem.get() + sizeof(PassThroughBlock);
  *pBlock = PassThroughBlock{kPassThroughBlockFirst | kPassThroughBlockBinary, 0, 0, cbFile, kEncodeChunkSize, 0};

  DWORD cbTotal = 0;
  SetFilePointer(hFile, 0, nullptr, FILE_BEGIN);
  for (;;) {
    DWORD cbRead = 0;
    if (!ReadFile(hFile, pData, kEncodeChunkSize, &cbRead, nullptr) || cbRead == 0) break;
    cbTotal += cbRead;
    Rc4Crypt(&state, pData, static_cast<int>(cbRead));
    if (bToFeatureSets) {
      if (cbRead < kEncodeChunkSize) {
        pBlock->dwFlags |= kPassThroughBlockLast;
        pBlock->cbData = cbRead;
      }
      if (m_passThroughSink)
        m_passThroughSink(pBlock);
      else
        NotifyPassThrough(pBlock);
      pBlock->dwFlags &= ~kPassThroughBlockFirst;
      pBlock->dwOffset = cbTotal;
    } else {
      DWORD cbWritten = 0;
      if (!WritePrinter(m_handleRef.hPrinter, pData, cbRead, &cbWritten) || !MirrorOutput(pData, cbRead)) {
        DebugPrint("CPrintJob::EncodeFile(): Error# %d - Could not write to the printer!\n",
                   static_cast<int>(GetLastError()));
        LoseOutput();
        Wipe(&state, sizeof(state));
        return 0;
      }
    }
  }
  if (bToFeatureSets && !(pBlock->dwFlags & (kPassThroughBlockLast | kPassThroughBlockFirst))) {
    pBlock->dwFlags |= kPassThroughBlockLast;
    pBlock->cbData = 0;
    if (m_passThroughSink)
      m_passThroughSink(pBlock);
    else
      NotifyPassThrough(pBlock);
  }
  Wipe(&state, sizeof(state));
  return cbTotal;
}
