// CDriverControl: the spooler's information about the printer and a private
// copy of its default DEVMODE.
#include <cstdlib>
#include <cstring>

#include "framework/settings/driver_control.h"
#include "platform/spooler.h"

namespace {

// The printer information at a level in a new zeroed buffer, or null.
BYTE* ReadPrinterInfo(HANDLE hPrinter, DWORD dwLevel) {
  DWORD cbNeeded = 0;
  // Without a buffer GetPrinterW fails as expected and just reports the size it needs, which
  // varies because the strings and the DEVMODE share the block with the structure.
  GetPrinterW(hPrinter, dwLevel, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) return nullptr;
  auto* pInfo = static_cast<BYTE*>(std::calloc(1, cbNeeded));
  if (!pInfo) return nullptr;
  GetPrinterW(hPrinter, dwLevel, pInfo, cbNeeded, &cbNeeded);
  return pInfo;
}

}  // namespace

// The caller owns the result and releases it with std::free.
PRINTER_INFO_4W* CDriverControl::GetPrinterInfo(HANDLE hPrinter) {
  if (!hPrinter) {
    SetLastError("GetPrinterInfo", DCERR_ARGUMENT);
    return nullptr;
  }
  return reinterpret_cast<PRINTER_INFO_4W*>(ReadPrinterInfo(hPrinter, 4));
}

PRINTER_INFO_2W* CDriverControl::GetPrinterInfo2(HANDLE hPrinter) {
  if (!hPrinter) {
    SetLastError("GetPrinterInfo", DCERR_ARGUMENT);
    return nullptr;
  }
  return reinterpret_cast<PRINTER_INFO_2W*>(ReadPrinterInfo(hPrinter, 2));
}

// The copy belongs to the caller, who releases it with std::free.
DEVMODEW* CDriverControl::GetPrinterDefaultDevMode() {
  if (!m_hPrinter) {
    SetLastError("GetPrinterDefaultDevMode", DCERR_NOT_READY);
    return nullptr;
  }
  PRINTER_INFO_2W* pInfo = GetPrinterInfo2(m_hPrinter);
  if (!pInfo || !pInfo->pDevMode) {
    std::free(pInfo);
    return nullptr;
  }
  // pDevMode points into the pInfo block, so the copy must be finished before that block is freed.
  const DEVMODEW* pSource = pInfo->pDevMode;
  const size_t cb = static_cast<size_t>(pSource->dmSize) + pSource->dmDriverExtra;
  // A DEVMODE is dmSize public bytes followed by dmDriverExtra private ones: 220 + 1000 gives
  // 1220. A shorter one still gets sizeof(DEVMODEW) bytes, the rest zero.
  auto* pCopy = static_cast<DEVMODEW*>(std::calloc(1, cb < sizeof(DEVMODEW) ? sizeof(DEVMODEW) : cb));
  if (pCopy) std::memcpy(pCopy, pSource, cb);
  std::free(pInfo);
  return pCopy;
}
