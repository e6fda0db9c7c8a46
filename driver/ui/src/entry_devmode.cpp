// DrvConvertDevMode and DevQueryPrintEx.
//
// The conversion does no converting of its own: it makes a printer-data
// object for the call, binds it to the printer, runs the first-install check
// and lets the object convert or build the DEVMODE. Its own decisions are
// the buffer-size protocol, the operation per mode and the use of a stored
// factory default.
#include <cstring>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "ui/convert_devmode.h"
#include "ui/entry_points.h"
#include "ui/first_install.h"
#include "ui/process_state.h"

namespace zv::ui {
namespace {

constexpr DWORD kProcessCopy = 2;          // DM_COPY: the current DEVMODE into the output
constexpr DWORD kProcessMergeCopy = 10;    // DM_IN_BUFFER | DM_COPY
constexpr LONG kDriverDevModeSize = static_cast<LONG>(kDevModeWSize);

PrinterDataFactory g_pfnFactory = nullptr;

// The call's printer-data object; deleted, with any handle it opened
// closed, on every way out.
struct CallPrinterDataDeleter {
  void operator()(CPrinterData* pd) const {
    pd->CloseLocalPrinter();
    delete pd;
  }
};
using CallPrinterData = std::unique_ptr<CPrinterData, CallPrinterDataDeleter>;

// The readable length of a caller's DEVMODE: dmSize + dmDriverExtra by its
// own header, 0 when the header cannot be a DEVMODE's. The spooler passes
// no input size; a DEVMODE carries its length.
DWORD InputSize(const DEVMODEW* pIn) {
  if (!pIn || pIn->dmSize < kDevModeWMinPublicSize) return 0;
  return static_cast<DWORD>(pIn->dmSize) + pIn->dmDriverExtra;
}

BOOL Fail(DWORD dwError) {
  SetLastError(dwError);
  return FALSE;
}

BOOL ConvertCurrent(LPWSTR pPrinterName, const DEVMODEW* pIn, DEVMODEW* pOut, LONG* pcbNeeded) {
  if (!pOut || *pcbNeeded < kDriverDevModeSize ||
      static_cast<LONG>(pOut->dmSize) + pOut->dmDriverExtra != kDriverDevModeSize) {
    *pcbNeeded = kDriverDevModeSize;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  CallPrinterData pd(NewCallPrinterData());
  if (!pd) return FALSE;
  pd->OpenPrinterWithName(pPrinterName);
  pd->JtSetup(pd->GetPrinterHandle(), pPrinterName, CPrinterData::kPlatformX64, true, true, nullptr, false);
  EnsureDriverInstalled(pd.get());
  DWORD cb = static_cast<DWORD>(*pcbNeeded);
  const DWORD dwError = pd->JtCDMConvertDevMode(pIn, InputSize(pIn), pOut, &cb);
  *pcbNeeded = static_cast<LONG>(cb);
  if (dwError != 0) {
    pd.reset();
    DebugPrint("JtCDMConvertDevMode(): ERROR - %d\n", static_cast<int>(dwError));
    return Fail(dwError);
  }
  return TRUE;
}

BOOL Convert351(LPWSTR pPrinterName, const DEVMODEW* pIn, DEVMODEW* pOut, LONG* pcbNeeded) {
  CallPrinterData pd(NewCallPrinterData());
  if (!pd) return FALSE;
  pd->JtSetup(nullptr, pPrinterName, CPrinterData::kPlatformX64, true, true, nullptr, false);
  EnsureDriverInstalled(pd.get());
  const DWORD cbDefault = pd->GetDefaultDevModeSize();
  // A missing output has no room either.
  if (!pOut || *pcbNeeded < 0 || static_cast<DWORD>(*pcbNeeded) < cbDefault) {
    *pcbNeeded = static_cast<LONG>(cbDefault);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  pd->ProcessDevMode(pIn, InputSize(pIn), pOut, static_cast<DWORD>(*pcbNeeded), kProcessMergeCopy, false);
  return TRUE;
}

// The stored factory default into the output, when it is one the driver
// may hand out.
bool CopyFactoryDefault(CPrinterData* pd, DEVMODEW* pOut) {
  DWORD cb = 0;
  pd->GetPrinterRegData(kFactoryDefaultValue, nullptr, &cb);
  if (cb != kDevModeWSize) return false;
  std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[kDevModeWSize]());
  if (!copy) return false;
  cb = kDevModeWSize;
  if (!pd->GetPrinterRegData(kFactoryDefaultValue, copy.get(), &cb) || cb != kDevModeWSize) return false;
  if (!IsFactoryDefaultUsable(copy.get(), cb)) {
    DebugPrint("DrvConvertDevMode():CDM_DRIVER_DEFAULT - the stored factory default is not sound, not used\n");
    return false;
  }
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(copy.get());
  pDevMode->dmTTOption = FactoryDefaultTrueTypeOption(pd->GetLanguageId());
  std::memcpy(pOut, copy.get(), kDevModeWSize);
  return true;
}

BOOL DriverDefault(LPWSTR pPrinterName, DEVMODEW* pOut, LONG* pcbNeeded) {
  if (!pOut || *pcbNeeded < kDriverDevModeSize) {
    DebugPrint("DrvConvertDevMode():CDM_DRIVER_DEFAULT - buffer size check");
    *pcbNeeded = kDriverDevModeSize;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  DebugPrint("DrvConvertDevMode():CDM_DRIVER_DEFAULT - The buffer is large enough\n");
  CallPrinterData pd(NewCallPrinterData());
  if (!pd) return FALSE;
  pd->OpenPrinterWithName(pPrinterName);
  if (!CopyFactoryDefault(pd.get(), pOut)) {
    pd->JtSetup(pd->GetPrinterHandle(), pPrinterName, CPrinterData::kPlatformX64, true, true, nullptr, false);
    EnsureDriverInstalled(pd.get());
    pd->ProcessDevMode(nullptr, 0, pOut, kDevModeWSize, kProcessCopy, false);
  }
  pd.reset();
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

bool IsFactoryDefaultUsable(const void* pData, DWORD cbData) {
  DWORD cbDevMode = 0;
  if (!pData || cbData != kDevModeWSize ||
      !IsDevModeWithinBuffer(pData, cbData, DevModeCharSet::kWide, &cbDevMode) || cbDevMode != kDevModeWSize)
    return false;
  DEVMODEW header;
  std::memcpy(&header, pData, sizeof header);
  if (header.dmSize != kDevModeWPublicSize || header.dmDriverExtra != kPrivateAreaSize) return false;
  const BYTE* pArea = static_cast<const BYTE*>(pData) + kDevModeWPublicSize;
  DWORD offset = 0;
  bool bMain = false;
  while (offset + kPrivateBlockHeaderSize <= kPrivateAreaSize) {
    PrivateBlockHeader block;
    std::memcpy(&block, pArea + offset, sizeof block);
    if (block.dwSignature == 0) break;  // the zero bytes after the last block
    if (!IsPrivateBlockHeaderSound(&block) || block.dwSize > kPrivateAreaSize - offset ||
        !IsPrivateBlockUsable(&block))
      return false;
    if (block.wMainID == kBlockIdMain && block.wSubID == 0) bMain = true;
    offset += block.dwSize;
  }
  for (DWORD i = offset; i < kPrivateAreaSize; ++i)
    if (pArea[i] != 0) return false;
  return bMain;
}

SHORT FactoryDefaultTrueTypeOption(WORD wLanguageId) {
  switch (wLanguageId & 0xFFu) {
    case 0x11:  // Japanese
    case 0x12:  // Korean
    case 0xC0:  // simplified Chinese
    case 0xC1:  // traditional Chinese
      return DMTT_BITMAP;
    default:
      return DMTT_DOWNLOAD;
  }
}

void SetPrinterDataFactoryForTest(PrinterDataFactory pfnFactory) { g_pfnFactory = pfnFactory; }

CPrinterData* NewCallPrinterData() {
  if (g_pfnFactory) return g_pfnFactory();
  return new (std::nothrow) CPrinterData();
}

BOOL ConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded, DWORD fMode) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DrvConvertDevMode", " fMode = %d", static_cast<int>(fMode));
  if (!pcbNeeded) {
    DebugPrint("DrvConvertDevMode() - pcbNeeded is NULL!!!\n");
    return Fail(ERROR_INVALID_PARAMETER);
  }
  switch (fMode) {
    case CDM_CONVERT:
      DebugPrint("DrvConvertDevMode(): fMode = CDM_CONVERT\n");
      return ConvertCurrent(pPrinterName, pdmIn, pdmOut, pcbNeeded);
    case CDM_CONVERT351:
      DebugPrint("DrvConvertDevMode(): fMode = CDM_CONVERT351\n");
      return Convert351(pPrinterName, pdmIn, pdmOut, pcbNeeded);
    case CDM_DRIVER_DEFAULT:
      DebugPrint("DrvConvertDevMode(): fMode = CDM_DRIVER_DEFAULT\n");
      return DriverDefault(pPrinterName, pdmOut, pcbNeeded);
    default:
      return TRUE;
  }
}

BOOL QueryPrintEx(PDEVQUERYPRINT_INFO /*pDQPInfo*/) {
  ZV_TRACE_SCOPE("VQUU84RE.dll: DevQueryPrintEx");
  return TRUE;
}

}  // namespace zv::ui
