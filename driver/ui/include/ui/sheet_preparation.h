// What a sheet does before the UI manager loads the tab modules (bind the
// printer data, rules of the calling process, print-management login,
// universal-driver printer selection, DEVMODE merge) and after the sheet was
// added (the model-data cache file, the paper preferences). A preparation
// goes on or stops the sheet with 0 or 1; 1 shows no sheet but reports no
// error.
#pragma once

#include <string>

#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/winddiui.h"

class CPrinterData;

namespace zv::ui {

class CUIManager;
struct SheetRecord;

enum class Preparation { kGoOn, kStop0, kStop1 };

// Binds the printer data to the document header's printer and the UI
// manager, then applies the document rules; may change the caller's input
// DEVMODE (print-management settings cleared) and fMode.
Preparation PrepareDocumentSheet(DOCUMENTPROPERTYHEADER* pDocHdr, bool bApplicationSheet, CPrinterData* pPrinterData,
                                 CUIManager* pUIManager);
// Binds the printer data to the device header's printer, stores the UI
// manager and the printer name in the record and makes it the sheet's
// UserData (cleared again on a stop).
Preparation PrepareDeviceSheet(PPROPSHEETUI_INFO pPSUIInfo, DEVICEPROPERTYHEADER* pDevHdr,
                               CPrinterData* pPrinterData, CUIManager* pUIManager, SheetRecord* pRecord);

// Resets the stored colour-adjustment selection ("ZVColorData2") when the
// DEVMODE's colour settings no longer match the selected entry.
void ResetColorDataSelection(CPrinterData* pPrinterData, DEVMODEW* pDevMode);
// Keeps the model-data cache file in step with the installed driver's model
// data; false when the driver information cannot be had.
bool WriteModelData(CPrinterData* pPrinterData);
// Makes sure both per-user paper preference lists exist.
bool EnsurePaperPreferences(CPrinterData* pPrinterData);
// The major file version (high word of dwFileVersionMS), 0 on failure.
WORD GetFileMajorVersion(LPCWSTR pszPath);

// Operating-system tests (GetVersionExW); Vista or later is the UI layer's
// IsWinVistaOrLater.
bool IsServer2003OrLater();
bool IsNt5Family();
// The desktop window's rectangle.
LONG GetDesktopRight();
LONG GetDesktopBottom();

}  // namespace zv::ui
