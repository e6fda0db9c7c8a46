#include "ui/entry_points.h"

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/wingdi.h"
#include "ui/process_state.h"

namespace zv::ui {

namespace {

// The answer of an entry point whose work this library does not do yet.
void LogNotSupported(const char* pszEntry) {
  DebugPrint("VQUU84RE.dll: %s(): not supported by this library yet\n", pszEntry);
  SetLastError(ERROR_NOT_SUPPORTED);
}

}  // namespace

LONG DocumentPropertySheets(PPROPSHEETUI_INFO /*pPSUIInfo*/, LPARAM /*lParam*/) {
  ZV_TRACE_SCOPE("DrvDocumentPropertySheets()");
  State().nDocumentSheet = 1;
  LogNotSupported("DrvDocumentPropertySheets");
  return ERR_CPSUI_GETLASTERROR;
}

LONG DevicePropertySheets(PPROPSHEETUI_INFO /*pPSUIInfo*/, LPARAM /*lParam*/) {
  ZV_TRACE_SCOPE("DrvDevicePropertySheets()");
  State().nDocumentSheet = 0;
  LogNotSupported("DrvDevicePropertySheets");
  return ERR_CPSUI_GETLASTERROR;
}

BOOL ConvertDevMode(LPWSTR /*pPrinterName*/, DEVMODEW* /*pdmIn*/, DEVMODEW* /*pdmOut*/, LONG* /*pcbNeeded*/,
                    DWORD fMode) {
  ZV_TRACE_SCOPE("DrvConvertDevMode()", ": fMode = %u", static_cast<unsigned>(fMode));
  LogNotSupported("DrvConvertDevMode");
  return FALSE;
}

DWORD DeviceCapabilities(HANDLE /*hPrinter*/, LPWSTR /*pDeviceName*/, WORD iDevCap, void* /*pvOutput*/,
                         DEVMODEW* /*pDevMode*/) {
  ZV_TRACE_SCOPE("DrvDeviceCapabilities()", ": iDevCap = %u", static_cast<unsigned>(iDevCap));
  LogNotSupported("DrvDeviceCapabilities");
  return GDI_ERROR;
}

BOOL QueryPrintEx(PDEVQUERYPRINT_INFO /*pDQPInfo*/) {
  ZV_TRACE_SCOPE("DevQueryPrintEx()");
  LogNotSupported("DevQueryPrintEx");
  return FALSE;
}

INT DocumentEvent(HANDLE /*hPrinter*/, HDC /*hdc*/, INT iEsc, ULONG /*cbIn*/, void* /*pvIn*/, ULONG /*cbOut*/,
                  void* /*pvOut*/) {
  ZV_TRACE_SCOPE("DrvDocumentEvent()", ": iEsc = %d", iEsc);
  LogNotSupported("DrvDocumentEvent");
  return DOCUMENTEVENT_UNSUPPORTED;
}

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
