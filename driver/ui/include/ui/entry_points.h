// The printer-interface entry points of VQUU84RE, as the module exports
// them (module/exports.cpp) under the names the spooler and the graphics
// engine look up. Each runs inside a trace scope.
//
// The property sheets are in ui/sheet.h, device capabilities answer from the
// printer's data (capabilities.h), the document events are
// ui/document_events.h, DEVMODE conversion and job query
// ui/convert_devmode.h. Printer and driver events answer TRUE and change
// nothing; a printer upgrade answers FALSE (ERROR_NOT_SUPPORTED).
#pragma once

#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/winddiui.h"

class CApiPrinterData;

namespace zv::ui {

// The document-sheet flag of the process state becomes 1 (document) or 0
// (device) on entry.
LONG DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
LONG DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
// Converts a DEVMODE into the driver's form (CDM_CONVERT, CDM_CONVERT351) or
// writes the driver's default (CDM_DRIVER_DEFAULT), after the first-install
// check; *pcbNeeded is the output's size and receives the size needed. A
// caller's DEVMODE is read only within its own dmSize + dmDriverExtra.
BOOL ConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded, DWORD fMode);
DWORD DeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput, DEVMODEW* pDevMode);
// Every job may print: TRUE, the error text left alone.
BOOL QueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);
// The export OnManageCodeDlgForCal: 0 when an argument is null, else the
// calibration twin's result on a CPrintOption of its own (2 cancels the
// calibration print). The printer data is the caller's CPrinterData.
INT ManageCodeDlgForCal(HANDLE hPrinter, CApiPrinterData* pPrinterData, LPSTR pszManageCode);
INT DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
BOOL PrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
BOOL DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM lParam);
BOOL UpgradePrinter(DWORD dwLevel, LPBYTE pDriverUpgradeInfo);
// The export ShowSinglePageSelection: the one-page printer selection over
// hParent for the printer, with this library's templates, on printer data
// of its own. 1 after OK, 0 after Cancel, -1 when the printer's data cannot
// be had. nCallerFlag 1 keeps Cancel from recording the cancel.
INT ShowSinglePageSelection(HWND hParent, LPCWSTR pPrinterName, UINT nCallerFlag);

}  // namespace zv::ui
