#include "ui/entry_points.h"

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "ui/entry_support.h"
#include "ui/process_state.h"

namespace zv::ui {

BOOL PrinterEvent(LPWSTR /*pPrinterName*/, INT DriverEvent, DWORD Flags, LPARAM /*lParam*/) {
  ZV_TRACE_SCOPE("DrvPrinterEvent()", ": DriverEvent = %d, Flags = 0x%x", DriverEvent, static_cast<unsigned>(Flags));
  DebugPrint("VQUU84RE.dll: DrvPrinterEvent(): event %d taken, nothing changed\n", DriverEvent);
  return TRUE;
}

BOOL DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE /*pDriverInfo*/, LPARAM /*lParam*/) {
  ZV_TRACE_SCOPE("DrvDriverEvent()", ": dwDriverEvent = %u, dwLevel = %u", static_cast<unsigned>(dwDriverEvent),
                 static_cast<unsigned>(dwLevel));
  DebugPrint("VQUU84RE.dll: DrvDriverEvent(): event %u taken, nothing changed\n", static_cast<unsigned>(dwDriverEvent));
  return TRUE;
}

BOOL UpgradePrinter(DWORD dwLevel, LPBYTE /*pDriverUpgradeInfo*/) {
  ZV_TRACE_SCOPE("DrvUpgradePrinter()", ": dwLevel = %u", static_cast<unsigned>(dwLevel));
  LogNotSupported("DrvUpgradePrinter");
  return FALSE;
}

}  // namespace zv::ui
