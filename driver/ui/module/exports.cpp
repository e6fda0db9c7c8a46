// The exports of VQUU84RE.DLL: its DllMain and the printer-interface entry
// points the spooler and the graphics engine look up by name.
#include "platform/loader.h"
#include "ui/entry_points.h"
#include "ui/process_state.h"

// Each export hands its arguments on unchanged and in order to a function of zv::ui and returns
// that function's result as it is. Nothing is checked or kept here, so argument checks and failure
// values belong to the called function. Callers find these functions by name alone, so a changed
// parameter list would still load and then misread its arguments.
ZV_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
  // The system holds the loader lock during this call, so work behind it that waits for another
  // thread can deadlock.
  return zv::ui::LibraryMain(hInstance, dwReason, pReserved);
}

ZV_EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  // pPSUIInfo may be null: the spooler then wants no sheets, and lParam itself points to the
  // document property header.
  return zv::ui::DocumentPropertySheets(pPSUIInfo, lParam);
}

ZV_EXPORT LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return zv::ui::DevicePropertySheets(pPSUIInfo, lParam);
}

ZV_EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                 DWORD fMode) {
  return zv::ui::ConvertDevMode(pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode);
}

ZV_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput,
                                      DEVMODEW* pDevMode) {
  // iDevCap decides what pvOutput points to; a failure of -1 leaves here as 0xFFFFFFFF because the
  // result is unsigned.
  return zv::ui::DeviceCapabilities(hPrinter, pDeviceName, iDevCap, pvOutput, pDevMode);
}

ZV_EXPORT BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) { return zv::ui::QueryPrintEx(pDQPInfo); }

ZV_EXPORT INT DrvDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, void* pvIn, ULONG cbOut,
                               void* pvOut) {
  return zv::ui::DocumentEvent(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut);
}

ZV_EXPORT BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam) {
  return zv::ui::PrinterEvent(pPrinterName, DriverEvent, Flags, lParam);
}

ZV_EXPORT BOOL DrvDriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM lParam) {
  // dwLevel names the structure layout behind the untyped pDriverInfo, so the two must travel
  // together.
  return zv::ui::DriverEvent(dwDriverEvent, dwLevel, pDriverInfo, lParam);
}

ZV_EXPORT BOOL DrvUpgradePrinter(DWORD dwLevel, LPBYTE pDriverUpgradeInfo) {
  return zv::ui::UpgradePrinter(dwLevel, pDriverUpgradeInfo);
}

// The management-code prompt of a calibration print (framework/code_dialog_api.h).
ZV_EXPORT INT OnManageCodeDlgForCal(HANDLE hPrinter, CApiPrinterData* pPrinterData, LPSTR pszManageCode) {
  return zv::ui::ManageCodeDlgForCal(hPrinter, pPrinterData, pszManageCode);
}

// The one-page printer selection (nothing in the system opens it; tools do).
ZV_EXPORT INT ShowSinglePageSelection(HWND hParent, LPCWSTR pPrinterName, UINT nCallerFlag) {
  return zv::ui::ShowSinglePageSelection(hParent, pPrinterName, nCallerFlag);
}
