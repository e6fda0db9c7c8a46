// DEVMODE merges without a sheet (DocumentProperties without a prompt).
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "platform/errors.h"
#include "platform/testpoint.h"
#include "platform/threads.h"
#include "ui/sheet.h"

namespace zv::ui {

namespace {

std::string Narrow(LPCWSTR psz) {
  std::string s;
  for (; psz && *psz && s.size() < 259; ++psz) s.push_back(*psz < 0x80 ? static_cast<char>(*psz) : '?');
  return s;
}

}  // namespace

int ProcessDocumentProperties(DOCUMENTPROPERTYHEADER* pDocHdr) {
  ZV_TRACE_SCOPE("ProcessDocumentProperties()");
  if (!pDocHdr) return 0;
  LogDocumentMode("ProcessDocumentProperties", pDocHdr->fMode);
  std::unique_ptr<CPrinterData> pd(new (std::nothrow) CPrinterData);
  if (!pd) return 0;
  if (!pd->Setup(pDocHdr->hPrinter, pDocHdr->pszPrinterName, CPrinterData::kPlatformX64, true, true, nullptr, false))
    return 0;
  DEVMODEW* pCurrent = pd->GetDevModeW();
  if (!pCurrent) return 0;
  pDocHdr->cbOut = static_cast<DWORD>(pCurrent->dmSize) + pCurrent->dmDriverExtra;
  if (pDocHdr->fMode == 0 || !pDocHdr->pdmOut) return static_cast<int>(pDocHdr->cbOut);
  if (pd->HasNoRegistryAccess()) {
    DebugPrint("ProcessDocumentProperties(): no reg access!!!\n");
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  const std::string printer = Narrow(pDocHdr->pszPrinterName);
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.bInheritHandle = TRUE;
  HANDLE hMutex = CreateMutexW(&sa, FALSE, kDocumentPropertiesMutex);
  if (!hMutex) {
    DebugPrint("ProcessDocumentProperties Mutex creation failed!  printer = %s, error = %d\n", printer.c_str(),
               static_cast<int>(GetLastError()));
    return 0;
  }
  DebugPrint("ProcessDocumentProperties():  START waiting for mutex - ProcessDocumentProperties Mutex\n");
  zv::testpoint::Reach(kDocumentPropertiesWaitPoint);
  // No time limit; a holder that died leaves the mutex abandoned, and the
  // wait then owns it as after a release.
  const DWORD dwWait = WaitForSingleObject(hMutex, INFINITE);
  if (dwWait != WAIT_OBJECT_0 && dwWait != WAIT_ABANDONED) {
    CloseHandle(hMutex);
    return 0;
  }
  DebugPrint("ProcessDocumentProperties():  END waiting for mutex - ProcessDocumentProperties Mutex\n");
  zv::testpoint::Reach(kDocumentPropertiesMergePoint);
  DEVMODEW* pIn = pDocHdr->pdmIn;
  const DWORD cbIn = pIn ? static_cast<DWORD>(pIn->dmSize) + pIn->dmDriverExtra : 0;
  const bool bMerged = pd->ProcessDevMode(pIn, cbIn, pDocHdr->pdmOut, pDocHdr->cbOut, pDocHdr->fMode, false);
  if (!ReleaseMutex(hMutex)) {
    DebugPrint("ProcessDocumentProperties Mutex release failed!  printer = %s, error = %d\n", printer.c_str(),
               static_cast<int>(GetLastError()));
    CloseHandle(hMutex);
    return 0;
  }
  CloseHandle(hMutex);
  if (!bMerged) {
    // The output was not (fully) written: the caller must not take it.
    DebugPrint("ProcessDocumentProperties(): the DEVMODE merge failed, printer = %s\n", printer.c_str());
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (pIn && pIn->dmFields == kNoDuplexFields) pDocHdr->pdmOut->dmDuplex = pIn->dmDuplex;
  return 1;
}

}  // namespace zv::ui
