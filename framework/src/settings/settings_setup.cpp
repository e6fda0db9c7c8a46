// CDriverControl: the printer-setup record and the installed driver's files.
#include <cstdlib>
#include <cstring>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/settings/driver_control.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/verinfo.h"

namespace {

constexpr ULONGLONG Version(WORD a, WORD b, WORD c, WORD d) {
  return (static_cast<ULONGLONG>(a) << 48) | (static_cast<ULONGLONG>(b) << 32) | (static_cast<ULONGLONG>(c) << 16) |
         static_cast<ULONGLONG>(d);
}

// Offsets of the PDL-settings stamp in the record.
constexpr size_t kStampHighOffset = 4176;
constexpr size_t kStampLowOffset = 4180;

}  // namespace

DWORD CDriverControl::SetupSizeForFileVersion(ULONGLONG v) {
  if (v == 0) return kPrinterSetupSize;
  if (v < Version(5, 2, 0, 0)) return 1920;
  if (v == Version(5, 2, 19, 11)) return 4948;
  if (v < Version(5, 3, 0, 0)) return 2832;
  if (v < Version(6, 0, 0, 0)) return 4176;
  return kPrinterSetupSize;
}

namespace {

ULONGLONG ReadConfigFileVersion(HANDLE hPrinter) {
  WCHAR szPath[520] = {};
  if (CDriverControl::GetConfigFileName(hPrinter, szPath, 520) == 0 || szPath[0] == 0) return 0;
  return CDriverControl::ReadFileVersion(szPath);
}

}  // namespace

BOOL CDriverControl::LoadPrinterSetup() {
  if (m_pPrinterData) {
    m_pSetup = m_pPrinterData->GetPrinterSetup();
    return TRUE;
  }
  DWORD dwType = 0;
  DWORD cbValue = 0;
  BYTE* pValue = LoadRegDataMem(m_hPrinter, "Setup", &dwType, &cbValue);
  if (!pValue) return FALSE;
  DWORD cbRecord = cbValue;
  if (cbValue < kPrinterSetupSize) {
    // Older drivers store a shorter record: pad it with zeros to the full size.
    // Without the padding the accessors would read past the stored bytes, so
    // a record that cannot be padded is not taken at all.
    auto* pFull = static_cast<BYTE*>(std::calloc(1, kPrinterSetupSize));
    if (!pFull) {
      std::free(pValue);
      return FALSE;
    }
    std::memcpy(pFull, pValue, cbValue);
    std::free(pValue);
    pValue = pFull;
    cbRecord = kPrinterSetupSize;
  }
  if (m_pSetup == m_pOwnSetup) m_pSetup = nullptr;
  std::free(m_pOwnSetup);
  m_pOwnSetup = reinterpret_cast<PRINTER_SETUP*>(pValue);
  m_cbOwnSetup = cbRecord;
  m_pSetup = m_pOwnSetup;
  return TRUE;
}

BOOL CDriverControl::SavePrinterSetupToRegistry() {
  if (!m_pSetup || !m_hPrinter) {
    SetLastError("SavePrinterSetupToRegistry", DCERR_NOT_READY);
    return FALSE;
  }
  auto* pRecord = reinterpret_cast<BYTE*>(m_pSetup);
  const DWORD cbRecord = GetSetupSize();

  DWORD dwType = 0;
  DWORD cbStored = 0;
  BYTE* pStored = LoadRegDataMem(m_hPrinter, "Setup", &dwType, &cbStored);
  if (pStored) {
    DWORD cbCompare = cbStored < kPrinterSetupSize ? cbStored : kPrinterSetupSize;
    bool bEqual = std::memcmp(pStored, pRecord, cbCompare) == 0;
    std::free(pStored);
    if (bEqual) return TRUE;
  }

  // Keep the size the installed driver already stores; a first save takes the
  // size its configuration file's version expects.
  DWORD cbWrite = pStored ? cbStored : AdjustPrinterSetupSizeBasedOnDriverVersion();
  if (cbWrite > cbRecord) cbWrite = cbRecord;
  if (!pStored) dwType = REG_BINARY;

  DWORD dwHigh = 0;
  DWORD dwLow = 0;
  std::memcpy(&dwHigh, pRecord + kStampHighOffset, sizeof(dwHigh));
  std::memcpy(&dwLow, pRecord + kStampLowOffset, sizeof(dwLow));
  if (dwLow == 0xFFFFFFFFu) ++dwHigh;
  dwLow += 2;
  std::memcpy(pRecord + kStampHighOffset, &dwHigh, sizeof(dwHigh));
  std::memcpy(pRecord + kStampLowOffset, &dwLow, sizeof(dwLow));

  // A failed write is the caller's failure (recorded as ("SaveRegData", 7)).
  return SaveRegData(m_hPrinter, "Setup", dwType, pRecord, cbWrite);
}

DWORD CDriverControl::GetSetupSize() const {
  return m_pSetup == m_pOwnSetup ? m_cbOwnSetup : static_cast<DWORD>(sizeof(PRINTER_SETUP));
}

DWORD CDriverControl::AdjustPrinterSetupSizeBasedOnDriverVersion() {
  if (!m_hPrinter) {
    SetLastError("AdjustPrinterSetupSizeBasedOnDriverVersion", DCERR_NOT_READY);
    return 0;
  }
  return SetupSizeForFileVersion(ReadConfigFileVersion(m_hPrinter));
}

BOOL CDriverControl::IsDriverVersion62AndAbove() {
  if (!m_hPrinter) {
    SetLastError("IsDriverVersion62AndAbove", DCERR_NOT_READY);
    return FALSE;
  }
  if (m_qwDriverFileVersion == 0) m_qwDriverFileVersion = ReadConfigFileVersion(m_hPrinter);
  return m_qwDriverFileVersion != 0 && m_qwDriverFileVersion > Version(6, 2, 0, 0);
}

BOOL CDriverControl::IsDriverVersion63AndAbove() {
  if (!m_hPrinter) {
    SetLastError("IsDriverVersion63AndAbove", DCERR_NOT_READY);
    return FALSE;
  }
  if (m_qwDriverFileVersion == 0) m_qwDriverFileVersion = ReadConfigFileVersion(m_hPrinter);
  return m_qwDriverFileVersion != 0 && m_qwDriverFileVersion > Version(6, 3, 0, 0);
}

INT CDriverControl::GetConfigFileName(HANDLE hPrinter, LPWSTR pszBuffer, DWORD cchBuffer) {
  if (!hPrinter) return 0;
  DWORD cbNeeded = 0;
  GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) return 0;
  auto* pInfo = static_cast<DRIVER_INFO_2W*>(std::calloc(1, cbNeeded));
  if (!pInfo) return 0;
  INT cchPath = 0;
  if (GetPrinterDriverW(hPrinter, nullptr, 2, reinterpret_cast<BYTE*>(pInfo), cbNeeded, &cbNeeded)) {
    cchPath = static_cast<INT>(zv::StrLen(pInfo->pConfigFile));
  }
  if (pszBuffer && cchBuffer > 0) {
    // The path is taken only with room for its terminator.
    if (cchPath != 0 && cchBuffer > static_cast<DWORD>(cchPath)) {
      std::memcpy(pszBuffer, pInfo->pConfigFile, (static_cast<size_t>(cchPath) + 1) * sizeof(WCHAR));
    } else {
      std::memset(pszBuffer, 0, cchBuffer * sizeof(WCHAR));
    }
  }
  std::free(pInfo);
  return cchPath;
}

ULONGLONG CDriverControl::ReadFileVersion(LPCWSTR pszPath) {
  DWORD dwHandle = 0;
  DWORD cbInfo = GetFileVersionInfoSizeW(pszPath, &dwHandle);
  if (cbInfo == 0) {
    DebugPrint("GetFileVersionInfoSize() failed. error = %d\n", static_cast<int>(GetLastError()));
    return 0;
  }
  void* pInfo = std::malloc(cbInfo);
  if (!pInfo) return 0;
  ULONGLONG qwVersion = 0;
  if (!GetFileVersionInfoW(pszPath, dwHandle, cbInfo, pInfo)) {
    DebugPrint("GetFileVersionInfo() failed. error = %d\n", static_cast<int>(GetLastError()));
  } else {
    void* pValue = nullptr;
    UINT cbValue = 0;
    if (!VerQueryValueW(pInfo, u"\\", &pValue, &cbValue) || !pValue || cbValue < sizeof(VS_FIXEDFILEINFO)) {
      DebugPrint("VerQueryValue() failed. error = %d\n", static_cast<int>(GetLastError()));
    } else {
      VS_FIXEDFILEINFO fixed;
      std::memcpy(&fixed, pValue, sizeof(fixed));
      qwVersion = (static_cast<ULONGLONG>(fixed.dwFileVersionMS) << 32) | fixed.dwFileVersionLS;
    }
  }
  std::free(pInfo);
  return qwVersion;
}

BOOL CDriverControl::ReadDriverPath() {
  if (m_wszDriverPath[0] != 0) return TRUE;
  DWORD cbNeeded = 0;
  if (GetPrinterDriverW(m_hPrinter, ZV_PRINT_ENVIRONMENT, 3, nullptr, 0, &cbNeeded) || cbNeeded == 0) return FALSE;
  auto* pInfo = static_cast<DRIVER_INFO_3W*>(std::calloc(1, cbNeeded));
  if (!pInfo) return FALSE;
  if (GetPrinterDriverW(m_hPrinter, ZV_PRINT_ENVIRONMENT, 3, reinterpret_cast<BYTE*>(pInfo), cbNeeded, &cbNeeded) &&
      pInfo->pDriverPath) {
    zv::StrCopy(m_wszDriverPath, MAX_PATH, pInfo->pDriverPath);
  }
  std::free(pInfo);
  return TRUE;
}
