// The property sheets of the printer-interface library: the sheet function
// compstui runs through its reasons (ShowUI), the callbacks of the sheet
// structure, the DEVMODE merge without a sheet and the small routines they
// share.
#pragma once

#include <string>

#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/winddiui.h"

class CPrinterData;

namespace zv::ui {

// Sheet kinds.
inline constexpr INT kDeviceSheet = 1;
inline constexpr INT kDocumentSheet = 2;

// The full DEVMODE of this driver: 220 public and 10172 private bytes.
inline constexpr LONG kFullDevModeSize = 10392;

// The fields of a DEVMODE the shell's "Print" verb leaves without a duplex
// field; its dmDuplex is then taken as given.
inline constexpr DWORD kNoDuplexFields = 0x2F03;

// The sheet function of both entries, dispatched on pPSUIInfo->Reason; one
// of the headers is given.
LONG ShowUI(PPROPSHEETUI_INFO pPSUIInfo, DOCUMENTPROPERTYHEADER* pDocHdr, DEVICEPROPERTYHEADER* pDevHdr,
            LPARAM lParam);

// The callbacks of the sheet structure (compstui calls them on Apply/OK).
LONG DocumentPropertyCallback(PCPSUICBPARAM pCallbackParam);
LONG DevicePropertyCallback(PCPSUICBPARAM pCallbackParam);

// dmColor follows pdMain's colour mode (offset 408, low three bits; 2 is
// monochrome). Nothing changes without a pdMain within the DEVMODE.
void SyncColorFieldFromMainBlock(DEVMODEW* pDevMode);

// Merges the caller's DEVMODE without a sheet, serialised across processes
// by the mutex "ProcessDocumentProperties Mutex": the DEVMODE size when only
// the size is asked, 1 on success, 0 on failure (also when the merge
// refuses the input DEVMODE: then the last error is ERROR_INVALID_PARAMETER
// and the output is not to be used). Writes cbOut.
int ProcessDocumentProperties(DOCUMENTPROPERTYHEADER* pDocHdr);
inline constexpr char16_t kDocumentPropertiesMutex[] = u"ProcessDocumentProperties Mutex";
// Test points (platform/testpoint.h): just before the wait for the mutex,
// and holding it, before the merge.
inline constexpr char kDocumentPropertiesWaitPoint[] = "document-properties-wait";
inline constexpr char kDocumentPropertiesMergePoint[] = "document-properties-merge";

// Logs a document header's mode as "<who>(): pDocHdr->fMode = ...", each
// DM_ bit by name.
void LogDocumentMode(const char* pszWho, DWORD fMode);

// The lower-cased module path of the calling process.
std::u16string LowerModulePath();

namespace NtUI {
// Whether the process that owns the foreground window is PowerPoint; the
// buffer (260 characters) gets that process's image path when there is one.
bool GetIsAppPowerPoint(LPWSTR pszPath);
}  // namespace NtUI

}  // namespace zv::ui
