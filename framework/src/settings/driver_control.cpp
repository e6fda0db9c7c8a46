// CDriverControl: construction, destruction and the last-error record.
#include "framework/settings/driver_control.h"

#include <cstdlib>
#include <cstring>

#include "framework/password_cipher.h"
#include "platform/com.h"
#include "platform/loader.h"
#include "platform/spooler.h"

CDriverControl::CDriverControl() {
  SetLastError("CDriverControl", DCERR_OK);
  m_hrCoInit = 1;
  std::memset(&m_InstallOptions, 0, sizeof(m_InstallOptions));
  ClearPendingList(m_PendingWrites);
  ClearPendingList(m_PendingDeletes);
}

CDriverControl::~CDriverControl() {
  FreeBuffers();
  if (m_hrCoInit == 0) {
    CoUninitialize();
    m_hrCoInit = 1;
  }
  // Changes never saved are dropped here, unwritten.
  ClearPendingList(m_PendingWrites);
  ClearPendingList(m_PendingDeletes);
  ClearChangeLog();
  if (m_bOwnsPrinter && m_hPrinter) {
    ClosePrinter(m_hPrinter);
  }
  m_hPrinter = nullptr;
  m_bOwnsPrinter = false;
}

void CDriverControl::FreeBuffers() {
  std::free(m_szPrinterName);
  m_szPrinterName = nullptr;
  std::free(m_szDeviceDriver);
  m_szDeviceDriver = nullptr;
  std::free(m_wszPrinterName);
  m_wszPrinterName = nullptr;
  std::free(m_wszDeviceDriver);
  m_wszDeviceDriver = nullptr;
  std::free(m_pDriverInfo);
  m_pDriverInfo = nullptr;
  delete m_pModelData;
  m_pModelData = nullptr;
  delete m_pDeviceCaps;
  m_pDeviceCaps = nullptr;
  std::free(m_pOutputBins);
  m_pOutputBins = nullptr;
  std::free(m_pOutputBinsExt);
  m_pOutputBinsExt = nullptr;
  m_nOutputBinCount = 0;
  std::free(m_pInputBins);
  m_pInputBins = nullptr;
  m_nInputBinCount = 0;
  // The working DEVMODE points into the default copy when the object made one.
  if (m_pDevMode == m_pDefaultDevMode) {
    m_pDevMode = nullptr;
    m_pInitialDevMode = nullptr;
    m_pMainBlock = nullptr;
    m_pProEpiBlock = nullptr;
  }
  std::free(m_pDefaultDevMode);
  m_pDefaultDevMode = nullptr;
  if (m_pSetup == m_pOwnSetup) m_pSetup = nullptr;
  std::free(m_pOwnSetup);
  m_pOwnSetup = nullptr;
  for (HMODULE& hModule : m_hResModules) {
    if (hModule) FreeLibrary(hModule);
    hModule = nullptr;
  }
  std::free(m_InstallOptions.pData);
  m_InstallOptions.pData = nullptr;
}

void CDriverControl::ClearChangeLog() {
  // The records of password calls hold the texts given: wipe them.
  for (SetDataCall& call : m_ChangeLog) WipeSecret(call.record.data(), call.record.size());
  m_ChangeLog.clear();
  m_bChangeLogComplete = true;
}

DWORD CDriverControl::SetLastError(LPCSTR pszCall, DWORD dwCode) {
  if (!pszCall) {
    SetLastError("SetLastError", DCERR_ARGUMENT);
    return DCERR_ARGUMENT;
  }
  size_t cch = std::strlen(pszCall);
  if (cch >= kLastCallNameSize) cch = kLastCallNameSize - 1;
  std::memcpy(m_szLastCall, pszCall, cch);
  m_szLastCall[cch] = '\0';
  m_dwLastError = dwCode;
  return 0;
}

DWORD CDriverControl::GetLastErrorCode(LPSTR pszCall) const {
  if (pszCall) std::memcpy(pszCall, m_szLastCall, kLastCallNameSize);
  return m_dwLastError;
}
