// The printer-interface library's side of the spooler and the graphics
// engine: the entry points' answer codes and the structures they are handed.
// The sheet structures are in platform/compstui.h.
#pragma once

#include <cstddef>

#include "platform/devmode.h"
#include "platform/types.h"

// DrvDocumentEvent answers.
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

// DrvDocumentEvent events (the low 16 bits of iEsc).
#define DOCUMENTEVENT_FIRST 1
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_QUERYFILTER 14
#define DOCUMENTEVENT_LAST 15
// The events a driver may list in its filter (CREATEDCPRE to STARTDOCPOST).
#define DOCUMENTEVENT_FILTER_COUNT 13

// An application escape the engine asks the driver about before it passes
// JPEG data through.
#define CHECKJPEGFORMAT 4119

// DrvConvertDevMode modes.
#define CDM_CONVERT 0x01u
#define CDM_CONVERT351 0x02u
#define CDM_DRIVER_DEFAULT 0x04u

// DrvPrinterEvent events.
#define PRINTER_EVENT_CONFIGURATION_CHANGE 0
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7

// DrvDriverEvent events.
#define DRIVER_EVENT_INITIALIZE 0x00000001u
#define DRIVER_EVENT_DELETE 0x00000002u

// What DrvUpgradePrinter is handed when a printer's driver was replaced.
struct DRIVER_UPGRADE_INFO_1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};
struct DRIVER_UPGRADE_INFO_2 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
  LPWSTR pszzPreviousNames;
};
static_assert(sizeof(DRIVER_UPGRADE_INFO_1) == 16 && offsetof(DRIVER_UPGRADE_INFO_1, pOldDriverDirectory) == 8);
static_assert(sizeof(DRIVER_UPGRADE_INFO_2) == 104 && offsetof(DRIVER_UPGRADE_INFO_2, cVersion) == 16 &&
              offsetof(DRIVER_UPGRADE_INFO_2, pName) == 24 && offsetof(DRIVER_UPGRADE_INFO_2, pConfigFile) == 56 &&
              offsetof(DRIVER_UPGRADE_INFO_2, pszzPreviousNames) == 96);

// What DevQueryPrintEx is asked about: may the job with this DEVMODE print
// on the printer now? An answer text goes to pszErrorStr.
struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
};
using PDEVQUERYPRINT_INFO = DEVQUERYPRINT_INFO*;
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40 && offsetof(DEVQUERYPRINT_INFO, hPrinter) == 8 &&
              offsetof(DEVQUERYPRINT_INFO, pszErrorStr) == 24 && offsetof(DEVQUERYPRINT_INFO, cchNeeded) == 36);

// pvIn of DOCUMENTEVENT_CREATEDCPRE: the arguments of CreateDC.
struct DOCEVENT_CREATEDCPRE {
  LPWSTR pszDriver;
  LPWSTR pszDevice;
  DEVMODEW* pdm;
  BOOL bIC;
};
static_assert(sizeof(DOCEVENT_CREATEDCPRE) == 32 && offsetof(DOCEVENT_CREATEDCPRE, pszDevice) == 8 &&
              offsetof(DOCEVENT_CREATEDCPRE, pdm) == 16 && offsetof(DOCEVENT_CREATEDCPRE, bIC) == 24);

// pvIn of DOCUMENTEVENT_ESCAPE: the arguments of ExtEscape.
struct DOCEVENT_ESCAPE {
  int iEscape;
  int cjInput;
  PVOID pvInData;
};
static_assert(sizeof(DOCEVENT_ESCAPE) == 16 && offsetof(DOCEVENT_ESCAPE, cjInput) == 4 &&
              offsetof(DOCEVENT_ESCAPE, pvInData) == 8);

// pvOut of DOCUMENTEVENT_QUERYFILTER: the events the driver wants to be
// called for. cElementsAllocated elements follow the header (cbSize counts
// them); the driver sets cElementsReturned, or cElementsNeeded when they do
// not fit.
struct DOCEVENT_FILTER {
  UINT cbSize;
  UINT cElementsAllocated;
  UINT cElementsNeeded;
  UINT cElementsReturned;
  DWORD aDocEventCall[1];
};
static_assert(sizeof(DOCEVENT_FILTER) == 20 && offsetof(DOCEVENT_FILTER, cElementsAllocated) == 4 &&
              offsetof(DOCEVENT_FILTER, cElementsNeeded) == 8 && offsetof(DOCEVENT_FILTER, cElementsReturned) == 12 &&
              offsetof(DOCEVENT_FILTER, aDocEventCall) == 16);
// The size of a filter with room for n elements.
constexpr size_t DocEventFilterSize(size_t n) { return offsetof(DOCEVENT_FILTER, aDocEventCall) + n * sizeof(DWORD); }

// The document-properties modes only the driver side sees.
#ifndef DM_ADVANCED
#define DM_ADVANCED 0x10
#endif
#ifndef DM_NOPERMISSION
#define DM_NOPERMISSION 0x20
#endif
#ifndef DM_USER_DEFAULT
#define DM_USER_DEFAULT 0x40
#endif

// What DrvDocumentPropertySheets is handed: the printer, the caller's
// DEVMODEs and what to do with them (DM_ modes). cbOut is written back with
// the size of the driver's DEVMODE.
struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
using PDOCUMENTPROPERTYHEADER = DOCUMENTPROPERTYHEADER*;
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48 && offsetof(DOCUMENTPROPERTYHEADER, hPrinter) == 8 &&
              offsetof(DOCUMENTPROPERTYHEADER, pszPrinterName) == 16 &&
              offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24 && offsetof(DOCUMENTPROPERTYHEADER, pdmOut) == 32 &&
              offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40 && offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);

// What DrvDevicePropertySheets is handed. DPS_NOPERMISSION: the caller may
// look at the device settings but not change them.
#define DPS_NOPERMISSION 0x0001
struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
using PDEVICEPROPERTYHEADER = DEVICEPROPERTYHEADER*;
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24 && offsetof(DEVICEPROPERTYHEADER, Flags) == 2 &&
              offsetof(DEVICEPROPERTYHEADER, hPrinter) == 8 && offsetof(DEVICEPROPERTYHEADER, pszPrinterName) == 16);
