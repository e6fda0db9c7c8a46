// Opening the settings object: creation and destruction, initialisation on a
// printer, the universal model file, and saving the settings as the
// printer's defaults.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>
#include <memory>
#include <new>
#include <string>

#include "framework/driver_control_api.h"
#include "framework/printer_data_api.h"
#include "framework/settings/driver_control.h"
#include "framework/universal_driver.h"
#include "platform/com.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/transaction.h"
#include "platform/version.h"

namespace {

constexpr char kInitialize[] = "Initialize";
constexpr DWORD kEntryCodeSetupVersion = 262;  // setups above this carry an entry code
constexpr char16_t kUniversalMdxFileValue[] = u"UniversalMDXFile";

template <typename T>
T* AllocZeroed(size_t cb) {
  return static_cast<T*>(std::calloc(1, cb ? cb : 1));
}

void ReportDriverInfoFailure() {
  CHAR szText[128];
  StringCchPrintfA(szText, 128, "GetDriverInfo failed.\n(GetLastError:%d)", static_cast<int>(::GetLastError()));
  MessageBoxA(nullptr, szText, "ERROR", MB_OK);
}

// The bytes of an ANSI text into a fixed field, cut to fit and terminated.
void CopyField(BYTE* pField, size_t cbField, LPCSTR pszText) {
  std::memset(pField, 0, cbField);
  if (!pszText) return;
  size_t cb = std::strlen(pszText);
  if (cb >= cbField) cb = cbField - 1;
  std::memcpy(pField, pszText, cb);
}

}  // namespace

BOOL CDriverControl::Initialize(HANDLE hPrinter, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData) {
  if (!hPrinter) {
    SetLastError(kInitialize, DCERR_ARGUMENT);
    return FALSE;
  }

  m_szDeviceDriver = StringAlloc("winspool");
  m_wszDeviceDriver = StringAlloc2(u"winspool");
  m_hPrinter = hPrinter;
  m_pDevMode = pDevMode;
  m_pPrinterData = pPrinterData;

  LoadPrinterSetup();  // m_pSetup stays null when nothing could be read

  // The printer's name.
  if (m_pPrinterData) {
    LPCWSTR pszFull = m_pPrinterData->GetFullPrinterName();
    if (pszFull) m_wszPrinterName = StringAlloc2(pszFull);
  } else {
    m_wszPrinterName = GetPrinterNameFromHandleW(hPrinter);
  }
  if (m_wszPrinterName) m_szPrinterName = ToAnsiString(m_wszPrinterName);

  // The driver's information, for the native environment.
  DWORD cbNeeded = 0;
  GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) {
    ReportDriverInfoFailure();
    return FALSE;
  }
  m_pDriverInfo = AllocZeroed<DRIVER_INFO_2W>(cbNeeded);
  if (!m_pDriverInfo) {
    SetLastError(kInitialize, DCERR_MEMORY);
    return FALSE;
  }
  if (!GetPrinterDriverW(hPrinter, nullptr, 2, reinterpret_cast<BYTE*>(m_pDriverInfo), cbNeeded, &cbNeeded)) {
    std::free(m_pDriverInfo);
    m_pDriverInfo = nullptr;
    ReportDriverInfoFailure();
    return FALSE;
  }

  // The working DEVMODE: the creator's, else a copy of the printer's default.
  if (!m_pDevMode) {
    m_pDefaultDevMode = GetPrinterDefaultDevMode();
    m_pDevMode = m_pDefaultDevMode;
  }
  if (!m_pDevMode) return FALSE;
  m_pInitialDevMode = m_pDevMode;
  m_dwDevModeSize = static_cast<DWORD>(m_pDevMode->dmSize) + m_pDevMode->dmDriverExtra;
  m_pMainBlock = FindMainBlock(m_pDevMode);
  m_pProEpiBlock = FindDevModeBlock(m_pDevMode, 10000, 0);
  if (!m_pMainBlock) {
    SetLastError(kInitialize, DCERR_NOT_READY);
    return FALSE;
  }

  DWORD dwCustomCount = 0;
  GetPrinterRegDW(hPrinter, &dwCustomCount, "JtCPSCount");
  m_nCustomPaperCount = static_cast<INT>(dwCustomCount);

  m_pModelData = new (std::nothrow) CMDXData();
  if (!m_pModelData) {
    SetLastError(kInitialize, DCERR_MEMORY);
    return FALSE;
  }
  if (m_pSetup && m_pSetup->dwVersion > kEntryCodeSetupVersion) m_pModelData->SetEntryCode(m_pSetup->dwInstalledOptions);

  m_bX64 = true;
  ReadDriverPath();

  // The model data: a universal-driver printer's own model file first, else
  // the driver's data file.
  bool bLoaded = false;
  if (IsUniversalDriverInstalled()) {
    WCHAR szModel[MAX_PATH] = {};
    if (GetUniversalModelFile(szModel, MAX_PATH) && szModel[0]) bLoaded = m_pModelData->LoadFileW(szModel);
  }
  if (!bLoaded && m_pDriverInfo->pDataFile) bLoaded = m_pModelData->LoadFileW(m_pDriverInfo->pDataFile);
  if (!bLoaded) {
    delete m_pModelData;
    m_pModelData = nullptr;
    return FALSE;
  }

  // Output bins and paper sources of the model.
  m_nOutputBinCount = m_pModelData->GetOutputBinCount();
  if (m_nOutputBinCount >= 1) {
    m_pOutputBins = AllocZeroed<OutputBinEntry>(sizeof(OutputBinEntry) * m_nOutputBinCount);
    m_pOutputBinsExt = AllocZeroed<OutputBinEntryEx>(sizeof(OutputBinEntryEx) * m_nOutputBinCount);
    if (!m_pOutputBins || !m_pOutputBinsExt) {
      SetLastError(kInitialize, DCERR_MEMORY);
      return FALSE;
    }
    m_pModelData->GetOutputBinTable(m_pOutputBins);
    m_pModelData->GetOutputBinTableExt(m_pOutputBinsExt);
  }
  m_nInputBinCount = m_pModelData->GetPaperSourceCount();
  if (m_nInputBinCount > 0) {
    m_pInputBins = AllocZeroed<PaperSourceEntry>(sizeof(PaperSourceEntry) * m_nInputBinCount);
    if (!m_pInputBins) {
      SetLastError(kInitialize, DCERR_MEMORY);
      return FALSE;
    }
    m_pModelData->GetPaperSourceTable(m_pInputBins);
  }

  // The device-capabilities record.
  std::unique_ptr<DeviceCapsRecord> caps = m_pModelData->CreateOptionState();
  if (!caps) {
    SetLastError(kInitialize, DCERR_MEMORY);
    return FALSE;
  }
  m_pDeviceCaps = caps.release();
  CopyField(m_pDeviceCaps->abPrinterName, sizeof(m_pDeviceCaps->abPrinterName), m_szPrinterName);
  LPSTR pszDriver = ToAnsiString(m_pDriverInfo->pName ? m_pDriverInfo->pName : u"");
  if (!pszDriver) {
    SetLastError(kInitialize, DCERR_MEMORY);
    return FALSE;
  }
  CopyField(m_pDeviceCaps->abDriverName, sizeof(m_pDeviceCaps->abDriverName), pszDriver);
  std::free(pszDriver);

  // COM on this thread; S_OK and S_FALSE are both undone at destruction.
  if (m_hrCoInit == 1) {
    const HRESULT hr = CoInitialize(nullptr);
    m_hrCoInit = (hr == S_FALSE) ? 0 : static_cast<INT>(hr);
  }
  return TRUE;
}

BOOL CDriverControl::IsUniversalDriverInstalled() {
  if (!m_bUniversalRead) {
    DWORD dwValue = 0;
    GetPrinterRegDW(m_hPrinter, &dwValue, "UniversalDriverInstalled");
    m_bUniversalInstalled = dwValue != 0;
    m_bUniversalRead = true;
  }
  return m_bUniversalInstalled ? TRUE : FALSE;
}

BOOL CDriverControl::IsRemotePrinter() {
  PRINTER_INFO_4W* pInfo = GetPrinterInfo(m_hPrinter);
  if (!pInfo) return FALSE;
  const bool bRemote = pInfo->pServerName && pInfo->pServerName[0];
  std::free(pInfo);
  return bRemote ? TRUE : FALSE;
}

BOOL CDriverControl::GetDriverPath(LPWSTR pszBuffer, DWORD cchBuffer) {
  if (!pszBuffer || cchBuffer == 0) return FALSE;
  pszBuffer[0] = 0;
  if (!m_wszDriverPath[0] && !ReadDriverPath()) return FALSE;
  return SafeCopyW(pszBuffer, cchBuffer, m_wszDriverPath) ? TRUE : FALSE;
}

// The stored value names the model file; only its file name is used. The file
// is read from the universal work folder, or on older systems for a printer
// of a server from the driver's folder: printer data never steers the model
// data to a file elsewhere.
BOOL CDriverControl::GetUniversalModelFile(LPWSTR pszBuffer, DWORD cchBuffer) {
  if (!pszBuffer || cchBuffer == 0) return FALSE;
  pszBuffer[0] = 0;
  DWORD dwType = 0, cbData = 0;
  BYTE* pData = LoadRegDataMemCachedW(m_hPrinter, kUniversalMdxFileValue, &dwType, &cbData);
  if (!pData) return FALSE;
  std::u16string stored(reinterpret_cast<const char16_t*>(pData), cbData / sizeof(char16_t));
  std::free(pData);
  const size_t nul = stored.find(u'\0');
  if (nul != std::u16string::npos) stored.resize(nul);
  const size_t slash = stored.find_last_of(u"\\/");
  const std::u16string name = slash == std::u16string::npos ? stored : stored.substr(slash + 1);
  if (!IsPlainFileName(name)) return FALSE;

  std::u16string path;
  if (!IsWin7OrLater() && IsRemotePrinter()) {
    WCHAR szDriver[MAX_PATH] = {};
    if (!GetDriverPath(szDriver, MAX_PATH)) return FALSE;
    std::u16string driver(szDriver);
    const size_t end = driver.find_last_of(u'\\');
    if (end == std::u16string::npos) return FALSE;
    path = driver.substr(0, end + 1) + name;
  } else {
    std::u16string folder;
    if (!GetUniversalWorkFolder(&folder)) return FALSE;
    path = folder + name;
  }
  if (path.size() >= cchBuffer) return FALSE;
  return SafeCopyW(pszBuffer, cchBuffer, path.c_str()) ? TRUE : FALSE;
}

namespace {

constexpr char kSave[] = "SaveSettingsAsDefault";

size_t DevModeBytes(const DEVMODEW* pDevMode) {
  return static_cast<size_t>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
}

// Runs the save's steps in one store transaction, so that no other process
// writes between the save's reading and its writing, and nothing the body
// wrote stays when it fails. The body gives a settings code (0 success); a
// transaction that cannot begin or commit gives code 7 with the platform's
// code as the last error.
DWORD InStoreTransaction(const std::function<DWORD()>& body) {
  zv::state::StoreTransaction transaction;
  if (transaction.Status() != ERROR_SUCCESS) {
    ::SetLastError(static_cast<DWORD>(transaction.Status()));
    return DCERR_WRITE;
  }
  const DWORD dwCode = body();
  if (dwCode != DCERR_OK) return dwCode;  // the transaction's end undoes the writes
  const LONG rc = transaction.Commit();
  if (rc == ERROR_SUCCESS) return DCERR_OK;
  ::SetLastError(static_cast<DWORD>(rc));
  return DCERR_WRITE;
}

}  // namespace

BOOL CDriverControl::SaveSettingsAsDefault() {
  if (!m_pDevMode || !m_hPrinter || !m_pSetup) {
    SetLastError(kSave, DCERR_NOT_READY);
    return FALSE;
  }
  zv::testpoint::Reach("settings-save-start");
  // The platform's code of a failed write or read stays the last error for
  // the caller's message; a refused setting leaves none.
  DWORD dwPlatformCode = ERROR_SUCCESS;
  bool bStepFailed = false;
  const DWORD dwCode = InStoreTransaction([this, &dwPlatformCode, &bStepFailed] {
    const DWORD dwStep = SaveInTransaction();
    bStepFailed = dwStep != DCERR_OK;
    if (dwStep == DCERR_WRITE || dwStep == DCERR_SPOOLER) dwPlatformCode = ::GetLastError();
    return dwStep;
  });
  if (dwCode != DCERR_OK) {
    // The failing step recorded its name; a transaction that failed records
    // the save's.
    if (!bStepFailed) {
      dwPlatformCode = ::GetLastError();
      SetLastError(kSave, dwCode);
    }
    ::SetLastError(dwPlatformCode);
    return FALSE;
  }
  ClearChangeLog();
  return TRUE;
}

// Inside the transaction: the stored DEVMODE and setup record are read again
// and this object's changes replayed on them, so that what another object
// saved since this one was opened stays. Without a stored DEVMODE of the
// working one's size, or with a change the log could not keep, the working
// copies are written whole.
DWORD CDriverControl::SaveInTransaction() {
  PRINTER_INFO_2W* pInfo = GetPrinterInfo2(m_hPrinter);
  if (!pInfo) {
    SetLastError("GetPrinterInfo", DCERR_SPOOLER);
    return DCERR_SPOOLER;
  }
  std::vector<BYTE> storedDevMode;
  if (pInfo->pDevMode) {
    const BYTE* p = reinterpret_cast<const BYTE*>(pInfo->pDevMode);
    storedDevMode.assign(p, p + DevModeBytes(pInfo->pDevMode));
  }
  std::free(pInfo);
  if (storedDevMode.empty() && m_bChangeLogComplete) {
    // The object was opened on the stored DEVMODE: one that cannot be read
    // now is not replaced by the working copy, which may be older.
    SetLastError("GetPrinterInfo", DCERR_SPOOLER);
    return DCERR_SPOOLER;
  }
  DWORD dwType = 0, cbStoredSetup = 0;
  BYTE* pStoredSetup = LoadRegDataMem(m_hPrinter, "Setup", &dwType, &cbStoredSetup);
  if (!pStoredSetup && m_bChangeLogComplete) {
    // Without the stored record the changes cannot be replayed, and writing
    // the working copies whole would undo what others saved meanwhile.
    SetLastError("LoadRegDataMem", DCERR_SPOOLER);
    return DCERR_SPOOLER;
  }
  std::vector<BYTE> storedSetup(GetSetupSize(), 0);
  if (pStoredSetup) std::memcpy(storedSetup.data(), pStoredSetup, std::min<size_t>(cbStoredSetup, storedSetup.size()));
  const bool bHaveSetup = pStoredSetup != nullptr;
  std::free(pStoredSetup);

  zv::testpoint::Reach("settings-save-reread");

  auto* pStored = reinterpret_cast<DEVMODEW*>(storedDevMode.data());
  const bool bReplay = m_bChangeLogComplete && bHaveSetup && storedDevMode.size() == m_dwDevModeSize &&
                       m_dwDevModeSize >= sizeof(DEVMODEW) && FindMainBlock(pStored);
  if (!bReplay) return WriteSettings(m_pDevMode);

  // Replay on the stored copies; the object's own state is put back after.
  DEVMODEW* const pDevMode = m_pDevMode;
  PDMAIN* const pMainBlock = m_pMainBlock;
  PrivateBlockHeader* const pProEpiBlock = m_pProEpiBlock;
  PRINTER_SETUP* const pSetup = m_pSetup;
  PRINTER_SETUP* const pOwnSetup = m_pOwnSetup;
  const bool bAdminUnlocked = m_bAdminUnlocked;
  const bool bGuiLockUnlocked = m_bGuiLockUnlocked;
  PendingRegList writes = std::move(m_PendingWrites);
  PendingRegList deletes = std::move(m_PendingDeletes);
  m_PendingWrites.clear();
  m_PendingDeletes.clear();
  CHAR szLastCall[kLastCallNameSize];
  const DWORD dwLastError = GetLastErrorCode(szLastCall);

  m_pDevMode = pStored;
  m_pMainBlock = FindMainBlock(pStored);
  m_pProEpiBlock = FindDevModeBlock(pStored, 10000, 0);
  m_pSetup = reinterpret_cast<PRINTER_SETUP*>(storedSetup.data());
  if (pSetup == pOwnSetup) m_pOwnSetup = m_pSetup;  // same size: m_cbOwnSetup holds
  m_bAdminUnlocked = false;
  m_bGuiLockUnlocked = false;
  m_bReplaying = true;
  DWORD dwCode = DCERR_OK;
  for (SetDataCall& call : m_ChangeLog) {
    if (!SetData(call.nFeatureId, call.bHasRecord ? call.record.data() : nullptr)) {
      // Refused by the stored settings; an accessor that refuses without a
      // code still fails the save.
      dwCode = m_dwLastError != DCERR_OK ? m_dwLastError : static_cast<DWORD>(DCERR_NOT_APPLICABLE);
      break;
    }
  }
  m_bReplaying = false;
  if (dwCode == DCERR_OK) {
    SetLastError(szLastCall, dwLastError);
    dwCode = WriteSettings(pStored);
  }
  const bool bUseSaved = dwCode == DCERR_OK;
  // The object's working copies become what was saved, where they are its own.
  if (bUseSaved && pDevMode == m_pDefaultDevMode) std::memcpy(pDevMode, pStored, m_dwDevModeSize);
  if (bUseSaved && pSetup == m_pOwnSetup) std::memcpy(pSetup, storedSetup.data(), storedSetup.size());
  m_pDevMode = pDevMode;
  m_pMainBlock = pMainBlock;
  m_pProEpiBlock = pProEpiBlock;
  m_pSetup = pSetup;
  m_pOwnSetup = pOwnSetup;
  m_bAdminUnlocked = bAdminUnlocked;
  m_bGuiLockUnlocked = bGuiLockUnlocked;
  ClearPendingList(m_PendingWrites);
  ClearPendingList(m_PendingDeletes);
  if (bUseSaved) {
    ClearPendingList(writes);
    ClearPendingList(deletes);
  } else {
    m_PendingWrites = std::move(writes);
    m_PendingDeletes = std::move(deletes);
  }
  return dwCode;
}

// Writes a DEVMODE as the printer's default (when it differs from the stored
// one), the setup record in use and the pending printer-data changes.
DWORD CDriverControl::WriteSettings(DEVMODEW* pDevMode) {
  PRINTER_INFO_2W* pInfo = GetPrinterInfo2(m_hPrinter);
  if (!pInfo) {
    SetLastError("GetPrinterInfo", DCERR_SPOOLER);
    return DCERR_SPOOLER;
  }
  const bool bSame = pInfo->pDevMode && DevModeBytes(pInfo->pDevMode) == DevModeBytes(pDevMode) &&
                     std::memcmp(pInfo->pDevMode, pDevMode, DevModeBytes(pDevMode)) == 0;
  bool bWritten = true;
  if (!bSame) {
    // The stored DEVMODE is replaced whole, whatever its size.
    pInfo->pDevMode = pDevMode;
    bWritten = SetPrinterW(m_hPrinter, 2, reinterpret_cast<BYTE*>(pInfo), 0) != FALSE;
  }
  std::free(pInfo);
  if (!bWritten) {
    SetLastError("SetPrinter", DCERR_WRITE);
    return DCERR_WRITE;
  }
  if (!SavePrinterSetupToRegistry()) return m_dwLastError != DCERR_OK ? m_dwLastError : DCERR_WRITE;
  if (!CommitPendingRegData(m_hPrinter)) return m_dwLastError != DCERR_OK ? m_dwLastError : DCERR_WRITE;
  return DCERR_OK;
}

CDriverControl* CreateDriverControl(HANDLE hPrinter, DEVMODEW* pDevMode, CApiPrinterData* pPrinterData) {
  CDriverControl* pControl = new (std::nothrow) CDriverControl();
  if (!pControl) return nullptr;
  if (!pControl->Initialize(hPrinter, pDevMode, pPrinterData)) {
    delete pControl;
    return nullptr;
  }
  return pControl;
}

BOOL DestroyDriverControl(CDriverControl* pControl) {
  if (!pControl) return 0;
  delete pControl;
  return 1;
}

DWORD DriverControl_GetLastError(CDriverControl* pControl) {
  if (!pControl) return DRIVERCONTROL_NULL_OBJECT;
  return pControl->GetLastErrorCode(nullptr);
}
