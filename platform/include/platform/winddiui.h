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
