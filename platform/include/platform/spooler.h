// The print spooler: printers, printer connections, drivers, ports and the
// printers' data.
//
// Printers live under HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers.
// A local printer's key is its name; a connection to the printer P shared by
// the server S is opened as "\\S\P" and kept under the key ",,S,P". A
// printer's data are the values of its "PrinterDriverData" sub-key, so the
// spooler calls and direct registry access see the same values.
//
// Access: a handle gets the rights asked for in PRINTER_DEFAULTS
// (PRINTER_ACCESS_USE without defaults). Administering rights
// (PRINTER_ACCESS_ADMINISTER, PRINTER_ALL_ACCESS, SERVER_ACCESS_ADMINISTER)
// are granted only to an administrator (zv::spooler::SetAdministrator), and
// never on a connection: this machine does not administer the server's
// printer. Changing a printer (SetPrinter levels 2 and 8, SetPrinterData,
// DeletePrinterData and their Ex forms) needs PRINTER_ACCESS_ADMINISTER on the
// handle; the per-user DEVMODE (SetPrinter level 9) needs only
// PRINTER_ACCESS_USE.
//
// DEVMODEs: the printer's global default is the value "Default DevMode" of
// its key (levels 2 and 8); the per-user default is the value named by the
// printer name under HKEY_CURRENT_USER\Printers\DevModePerUser (level 9).
//
// Size rules of GetPrinterData: a call without a buffer (nSize 0 or pData
// null) fails and reports the size needed in *pcbNeeded: ERROR_MORE_DATA for
// an existing value, ERROR_FILE_NOT_FOUND with *pcbNeeded = 0 for a missing
// one. A buffer that is too small gives ERROR_MORE_DATA and the size needed.
//
// Size rules of the information calls (GetPrinter, GetPrinterDriver,
// GetPrinterDriverDirectory, EnumPrinters, EnumPorts): *pcbNeeded is always
// set; a missing or too small buffer gives FALSE with ERROR_INSUFFICIENT_BUFFER.
// The structures come first in the caller's buffer, followed by the strings
// and DEVMODEs their pointers point at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/types.h"

#ifndef STANDARD_RIGHTS_EXECUTE
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
#endif

// Access rights of printer and server handles.
#define SERVER_ACCESS_ADMINISTER 0x00000001u
#define SERVER_ACCESS_ENUMERATE 0x00000002u
#define PRINTER_ACCESS_ADMINISTER 0x00000004u
#define PRINTER_ACCESS_USE 0x00000008u
#define PRINTER_ACCESS_MANAGE_LIMITED 0x00000040u
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
#define SERVER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_READ (STANDARD_RIGHTS_READ | SERVER_ACCESS_ENUMERATE)
#define SERVER_WRITE (STANDARD_RIGHTS_WRITE | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_EXECUTE (STANDARD_RIGHTS_EXECUTE | SERVER_ACCESS_ENUMERATE)
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
#define PRINTER_WRITE (STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)

// PRINTER_INFO_*::Attributes
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001u
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002u
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004u
#define PRINTER_ATTRIBUTE_SHARED 0x00000008u
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010u
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020u
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040u
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080u
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100u
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200u
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400u
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800u
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000u
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000u

// PRINTER_INFO_2W::Status
#define PRINTER_STATUS_PAUSED 0x00000001u
#define PRINTER_STATUS_ERROR 0x00000002u
#define PRINTER_STATUS_PENDING_DELETION 0x00000004u
#define PRINTER_STATUS_PAPER_JAM 0x00000008u
#define PRINTER_STATUS_PAPER_OUT 0x00000010u
#define PRINTER_STATUS_OFFLINE 0x00000080u

// SetPrinter commands (level 0).
#define PRINTER_CONTROL_PAUSE 1u
#define PRINTER_CONTROL_RESUME 2u
#define PRINTER_CONTROL_PURGE 3u
#define PRINTER_CONTROL_SET_STATUS 4u

// EnumPrinters flags.
#define PRINTER_ENUM_DEFAULT 0x00000001u
#define PRINTER_ENUM_LOCAL 0x00000002u
#define PRINTER_ENUM_CONNECTIONS 0x00000004u
#define PRINTER_ENUM_FAVORITE 0x00000004u
#define PRINTER_ENUM_NAME 0x00000008u
#define PRINTER_ENUM_REMOTE 0x00000010u
#define PRINTER_ENUM_SHARED 0x00000020u
#define PRINTER_ENUM_NETWORK 0x00000040u
#define PRINTER_ENUM_ICON8 0x00040000u  // PRINTER_INFO_1W::Flags of a printer

// PORT_INFO_2::fPortType
#define PORT_TYPE_WRITE 0x0001u
#define PORT_TYPE_READ 0x0002u
#define PORT_TYPE_REDIRECTED 0x0004u
#define PORT_TYPE_NET_ATTACHED 0x0008u

#define MIN_PRIORITY 1u
#define MAX_PRIORITY 99u
#define DEF_PRIORITY 1u

struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
};
struct PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  LPDEVMODEA pDevMode;
  ACCESS_MASK DesiredAccess;
};
static_assert(sizeof(PRINTER_DEFAULTSW) == 24);
static_assert(offsetof(PRINTER_DEFAULTSW, pDevMode) == 8);
static_assert(offsetof(PRINTER_DEFAULTSW, DesiredAccess) == 16);
static_assert(sizeof(PRINTER_DEFAULTSA) == 24);
static_assert(offsetof(PRINTER_DEFAULTSA, DesiredAccess) == 16);
using PPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;
using LPPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;
using PPRINTER_DEFAULTSA = PRINTER_DEFAULTSA*;
using LPPRINTER_DEFAULTSA = PRINTER_DEFAULTSA*;

using PSECURITY_DESCRIPTOR = void*;

// Information records (x64 layouts: natural alignment, 8-byte pointers).
struct PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;  // "name,driver,location"
  LPWSTR pName;
  LPWSTR pComment;
};
struct PRINTER_INFO_2W {
  LPWSTR pServerName;  // null for a local printer, "\\server" for a connection
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;  // the global default, null when there is none
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
struct PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
};
struct PRINTER_INFO_5W {
  LPWSTR pPrinterName;
  LPWSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};
struct PRINTER_INFO_8W {  // the global default DEVMODE
  LPDEVMODEW pDevMode;
};
struct PRINTER_INFO_9W {  // the per-user default DEVMODE
  LPDEVMODEW pDevMode;
};
static_assert(sizeof(PRINTER_INFO_1W) == 32 && offsetof(PRINTER_INFO_1W, pDescription) == 8);
static_assert(sizeof(PRINTER_INFO_2W) == 136);
static_assert(offsetof(PRINTER_INFO_2W, pDevMode) == 56);
static_assert(offsetof(PRINTER_INFO_2W, pSecurityDescriptor) == 96);
static_assert(offsetof(PRINTER_INFO_2W, Attributes) == 104);
static_assert(offsetof(PRINTER_INFO_2W, Status) == 124);
static_assert(offsetof(PRINTER_INFO_2W, AveragePPM) == 132);
static_assert(sizeof(PRINTER_INFO_4W) == 24 && offsetof(PRINTER_INFO_4W, Attributes) == 16);
static_assert(sizeof(PRINTER_INFO_5W) == 32 && offsetof(PRINTER_INFO_5W, TransmissionRetryTimeout) == 24);
static_assert(sizeof(PRINTER_INFO_8W) == 8 && sizeof(PRINTER_INFO_9W) == 8);
using PPRINTER_INFO_1W = PRINTER_INFO_1W*;
using PPRINTER_INFO_2W = PRINTER_INFO_2W*;
using LPPRINTER_INFO_2W = PRINTER_INFO_2W*;
using PPRINTER_INFO_4W = PRINTER_INFO_4W*;
using PPRINTER_INFO_5W = PRINTER_INFO_5W*;
using PPRINTER_INFO_8W = PRINTER_INFO_8W*;
using PPRINTER_INFO_9W = PRINTER_INFO_9W*;

struct DRIVER_INFO_1W {
  LPWSTR pName;
};
struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;  // full paths in the driver folder
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};
struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;        // empty when the driver has none
  LPWSTR pDependentFiles;  // full paths, each NUL-terminated, an empty string ends the list
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
};
static_assert(sizeof(DRIVER_INFO_1W) == 8);
static_assert(sizeof(DRIVER_INFO_2W) == 48 && offsetof(DRIVER_INFO_2W, pName) == 8);
static_assert(offsetof(DRIVER_INFO_2W, pConfigFile) == 40);
static_assert(sizeof(DRIVER_INFO_3W) == 80 && offsetof(DRIVER_INFO_3W, pConfigFile) == 40);
static_assert(offsetof(DRIVER_INFO_3W, pHelpFile) == 48 && offsetof(DRIVER_INFO_3W, pDependentFiles) == 56);
using PDRIVER_INFO_1W = DRIVER_INFO_1W*;
using PDRIVER_INFO_2W = DRIVER_INFO_2W*;
using PDRIVER_INFO_3W = DRIVER_INFO_3W*;

struct PORT_INFO_1W {
  LPWSTR pName;
};
struct PORT_INFO_2W {
  LPWSTR pPortName;
  LPWSTR pMonitorName;
  LPWSTR pDescription;
  DWORD fPortType;
  DWORD Reserved;
};
struct PORT_INFO_1A {
  LPSTR pName;
};
struct PORT_INFO_2A {
  LPSTR pPortName;
  LPSTR pMonitorName;
  LPSTR pDescription;
  DWORD fPortType;
  DWORD Reserved;
};
static_assert(sizeof(PORT_INFO_2W) == 32 && offsetof(PORT_INFO_2W, fPortType) == 24);
static_assert(sizeof(PORT_INFO_2A) == 32 && offsetof(PORT_INFO_2A, fPortType) == 24);
using PPORT_INFO_1W = PORT_INFO_1W*;
using PPORT_INFO_2W = PORT_INFO_2W*;
using PPORT_INFO_1A = PORT_INFO_1A*;
using PPORT_INFO_2A = PORT_INFO_2A*;

// Every printer driver of this system is for this environment.
#define ZV_PRINT_ENVIRONMENT u"Windows x64"

// Opens a printer by name (without case): a local printer's name or a
// connection's "\\server\printer". A null name opens the local print server
// (SERVER_ACCESS_* rights; SERVER_ACCESS_ENUMERATE without defaults). FALSE
// with ERROR_INVALID_PRINTER_NAME when no such printer exists and
// ERROR_ACCESS_DENIED when the rights asked for cannot be granted. pDefault
// may be null; its DEVMODE (when not null) is the one the handle's jobs
// start with (ERROR_INVALID_PARAMETER when it is not a DEVMODE).
BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault);
// Adds a local printer from a PRINTER_INFO_2W (level 2 only; pName null or
// empty: this machine) and opens it with PRINTER_ALL_ACCESS. Name, driver
// and port are required; pPrintProcessor and pDatatype are kept when given.
// Null with the last error: ERROR_INVALID_LEVEL, ERROR_INVALID_PARAMETER,
// ERROR_INVALID_NAME (another server) or AddPrinter's errors.
HANDLE AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
// Changes the DEVMODE the printer handle's later jobs start with: a null
// pDevMode keeps it, (LPDEVMODEW)-1 goes back to the printer's default, any
// other must be a DEVMODE (ERROR_INVALID_PARAMETER). The datatype is not
// kept: documents name theirs (else "RAW"). ERROR_INVALID_HANDLE for the
// server handle or a closed one.
BOOL ResetPrinterW(HANDLE hPrinter, LPPRINTER_DEFAULTSW pDefault);
BOOL OpenPrinterA(LPCSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSA pDefault);
// FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL ClosePrinter(HANDLE hPrinter);

DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded);
DWORD GetPrinterDataA(HANDLE hPrinter, LPCSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded);
DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData);
DWORD SetPrinterDataA(HANDLE hPrinter, LPCSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData);
// ERROR_FILE_NOT_FOUND when the value does not exist.
DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName);
DWORD DeletePrinterDataA(HANDLE hPrinter, LPCSTR pValueName);
// The value at dwIndex (values in the order they were first written). Sizes
// are in bytes; *pcbValueName counts the terminating NUL. With cbValueName and
// cbData both 0 the call only asks for sizes: it answers ERROR_MORE_DATA with
// the largest name and the largest data among all values. A buffer that is
// too small gives ERROR_MORE_DATA with this value's sizes; ERROR_NO_MORE_ITEMS
// past the last value.
DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName, LPDWORD pcbValueName,
                       LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData);

// Printer data under a key of the printer: "PrinterDriverData" (and its
// sub-keys) is the printer data of the calls above; any other key, such as
// "DsDriver" or "DsSpooler", is a sub-key of the printer's own key. Same size
// rules as GetPrinterData; ERROR_INVALID_PARAMETER for an empty key name.
DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded);
DWORD GetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded);
DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, const BYTE* pData,
                        DWORD cbData);
DWORD SetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, DWORD Type, const BYTE* pData,
                        DWORD cbData);
DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);
// Deletes the key and everything below it; ERROR_FILE_NOT_FOUND when missing.
DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName);

// Levels 1, 2, 4, 5, 8 and 9 (ERROR_INVALID_LEVEL otherwise). Not on the
// server handle (ERROR_INVALID_HANDLE).
BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// Level 2 (the printer's settings; a null pDevMode keeps the DEVMODE), level 8
// (the global DEVMODE, shared with level 2) and level 9 (the caller's
// per-user DEVMODE; null removes it), each with Command 0; level 0 with one of
// the PRINTER_CONTROL_* commands. The printer cannot be renamed here
// (ERROR_INVALID_PRINTER_NAME).
BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// Flags PRINTER_ENUM_LOCAL (local printers, in name order) and
// PRINTER_ENUM_CONNECTIONS (connections, after them), levels 1, 2, 4 and 5.
// Only this machine: with PRINTER_ENUM_NAME, a non-empty Name gives
// ERROR_INVALID_NAME; otherwise Name is ignored.
BOOL EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);

// The printer's driver at levels 1, 2 and 3. pEnvironment null means
// "Windows x64", the only environment drivers are installed for; another
// known environment gives ERROR_UNKNOWN_PRINTER_DRIVER, an unknown one
// ERROR_INVALID_ENVIRONMENT. ERROR_UNKNOWN_PRINTER_DRIVER too when the
// printer's driver is not installed.
BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded);
// Level 1: the environment's driver folder "C:\Windows\System32\spool\drivers\x64"
// (the drivers themselves are in its version folder "3", made here too).
// pName must be null or empty (ERROR_INVALID_NAME otherwise).
BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                DWORD cbBuf, LPDWORD pcbNeeded);

// The ports of this machine (pName null or empty, ERROR_INVALID_NAME
// otherwise), levels 1 and 2: "LPT1:" and "FILE:"
// of the "Local Port" monitor, then the ports added with zv::spooler::AddPort.
BOOL EnumPortsW(LPCWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
BOOL EnumPortsA(LPCSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

// ---- The printer driver's own dialogs ----------------------------------------
//
// The driver's configuration file (DRIVER_INFO_2W pConfigFile, loaded from the
// driver folder for the call) shows and merges DEVMODEs and shows the device
// settings. A driver without a configuration file has neither: the calls fail
// with ERROR_NOT_SUPPORTED.

// The printer's DEVMODE work as applications ask for it. hPrinter may be null
// when pDeviceName names the printer. fMode 0 (or no output DEVMODE) asks for
// the size the driver's DEVMODE needs, and that is the answer. Otherwise the
// driver's DrvDocumentPropertySheets merges pDevModeInput (DM_IN_BUFFER) and
// writes pDevModeOutput (DM_OUT_BUFFER, room for that size): without
// DM_IN_PROMPT directly (no callback information), answering IDOK; with it
// through the property sheet (CommonPropertySheetUIW, owner hWnd), answering
// IDOK or IDCANCEL as the sheet was closed. A negative answer on failure.
LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         DEVMODEW* pDevModeInput, DWORD fMode);
// The printer's device settings: the driver's DrvDevicePropertySheets through
// the property sheet (owner hWnd). A handle without PRINTER_ACCESS_ADMINISTER
// shows them without the right to change them (DPS_NOPERMISSION). TRUE once
// the sheet was shown and closed, FALSE when it could not be shown
// (zv::spooler::ShowPrinterProperties tells OK from Cancel). The sheets'
// captions are the printer's name and the sheet's kind: "<printer> Printing
// Preferences" and "<printer> Properties".
BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter);

// ---- Print jobs -------------------------------------------------------------
//
// A printer handle holds at most one open document. StartDocPrinterW makes a
// spooler job (job ids count up from 1 and are unique on this machine) whose
// bytes go, as written, to the job file zv::spooler::JobFilePath(jobId). The
// job stays in the queue after EndDocPrinter (status JOB_STATUS_PRINTED,
// file kept) so that its bytes can be read; JOB_CONTROL_CANCEL and
// JOB_CONTROL_DELETE remove it from the queue: its file is deleted and
// further writes to it fail with ERROR_PRINT_CANCELLED. A paused job still
// takes bytes. Jobs are known to the process that made them.
//
// The spool folder and its files are the user's own (0700, 0600). Job ids
// come from the counter file NEXTJOB, replaced whole (written beside it,
// synced, renamed) under a lock of the folder; an id whose job file or
// shadow file exists is never handed out, and job files are created
// exclusively, so no crash can make a job overwrite another. Beside each job
// file "<id>.SHD" marks the job unfinished while it is spooled ("spooling")
// and says it is whole once EndDocPrinter has synced it ("spooled"); it goes
// when the job leaves. The first job of a process removes the jobs that
// processes which ended left behind unfinished or never handed to their
// port. A write that fails (a full disk, a file size limit) fails the job:
// that WritePrinter and every later call on the document, EndDocPrinter
// included, answer FALSE with the system's code (ERROR_DISK_FULL for a full
// disk), the job leaves the queue with JOB_STATUS_ERROR and its files are
// removed; JobRecord::problem says why in words. Once the job's port has
// taken it (the port service after the printer had it whole, or the host
// through ReleaseJob) its job file is deleted, unless the printer has
// PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS.

#ifndef ERROR_SPL_NO_STARTDOC
#define ERROR_SPL_NO_STARTDOC 3004L
#endif
#ifndef ERROR_INVALID_PRINTER_STATE
#define ERROR_INVALID_PRINTER_STATE 1906L
#endif

// JOB_INFO_*::Status
#define JOB_STATUS_PAUSED 0x00000001u
#define JOB_STATUS_ERROR 0x00000002u
#define JOB_STATUS_DELETING 0x00000004u
#define JOB_STATUS_SPOOLING 0x00000008u
#define JOB_STATUS_PRINTING 0x00000010u
#define JOB_STATUS_OFFLINE 0x00000020u
#define JOB_STATUS_PAPEROUT 0x00000040u
#define JOB_STATUS_PRINTED 0x00000080u
#define JOB_STATUS_DELETED 0x00000100u
#define JOB_STATUS_RESTART 0x00000800u
#define JOB_STATUS_COMPLETE 0x00001000u

// SetJob commands.
#define JOB_CONTROL_PAUSE 1u
#define JOB_CONTROL_RESUME 2u
#define JOB_CONTROL_CANCEL 3u
#define JOB_CONTROL_RESTART 4u
#define JOB_CONTROL_DELETE 5u
#define JOB_CONTROL_SENT_TO_PRINTER 6u
#define JOB_CONTROL_LAST_PAGE_EJECTED 7u

#define JOB_POSITION_UNSPECIFIED 0u

struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;  // ignored: the bytes always go to the job file
  LPWSTR pDatatype;    // null: the printer's "RAW"
};
static_assert(sizeof(DOC_INFO_1W) == 24);
using PDOC_INFO_1W = DOC_INFO_1W*;

struct DOC_INFO_1A {
  LPSTR pDocName;
  LPSTR pOutputFile;  // ignored, as in DOC_INFO_1W
  LPSTR pDatatype;
};
static_assert(sizeof(DOC_INFO_1A) == 24);
using PDOC_INFO_1A = DOC_INFO_1A*;

struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;  // null: the state is in Status
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};
struct JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  LPDEVMODEW pDevMode;  // the job's DEVMODE, null when it has none
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};
static_assert(sizeof(JOB_INFO_1W) == 96 && offsetof(JOB_INFO_1W, pPrinterName) == 8);
static_assert(offsetof(JOB_INFO_1W, Status) == 56 && offsetof(JOB_INFO_1W, TotalPages) == 68);
static_assert(offsetof(JOB_INFO_1W, Submitted) == 76);
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, pDevMode) == 80);
static_assert(offsetof(JOB_INFO_2W, Status) == 104 && offsetof(JOB_INFO_2W, Size) == 128);
static_assert(offsetof(JOB_INFO_2W, Submitted) == 132 && offsetof(JOB_INFO_2W, PagesPrinted) == 152);
using PJOB_INFO_1W = JOB_INFO_1W*;
using PJOB_INFO_2W = JOB_INFO_2W*;

// Starts a document on the printer handle (level 1 only,
// ERROR_INVALID_LEVEL otherwise) and returns its job id; 0 on failure. The
// job keeps its own DEVMODE: the handle's (OpenPrinterW's defaults,
// ResetPrinterW), else the printer's default, else its driver's. Failures:
// ERROR_INVALID_HANDLE for the server handle or a closed one,
// ERROR_INVALID_PRINTER_STATE while the handle has an open document.
DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
// The same with a DOC_INFO_1A: the texts are taken from the ANSI code page.
DWORD StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
// Appends the bytes to the handle's open job; *pcWritten is the count taken.
// ERROR_SPL_NO_STARTDOC without an open document, ERROR_PRINT_CANCELLED once
// the job was cancelled or deleted.
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
// Starts a page of the open job (the page is counted when it ends).
// ERROR_SPL_NO_STARTDOC without one, ERROR_PRINT_CANCELLED once the job was
// cancelled or deleted.
BOOL StartPagePrinter(HANDLE hPrinter);
// Counts a page of the open job (TotalPages). ERROR_SPL_NO_STARTDOC without
// one.
BOOL EndPagePrinter(HANDLE hPrinter);
// Ends the open document: the job is complete and stays readable.
BOOL EndDocPrinter(HANDLE hPrinter);
// Levels 1 and 2 with the size rules of the information calls; level 2's
// pDevMode is the job's DEVMODE, its private part included.
// ERROR_INVALID_PARAMETER for a job that is not in the queue.
BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
// Level 0 with a JOB_CONTROL_* command; levels 1 and 2 also take the
// document name (when not null) and the priority (MIN_PRIORITY..MAX_PRIORITY,
// ERROR_INVALID_PARAMETER otherwise) from the record, then run the command
// (0: none); level 2 also takes a DEVMODE (when not null) as the job's
// (ERROR_INVALID_PARAMETER when it is not a DEVMODE, nothing changed).
// ERROR_INVALID_PARAMETER for a job not in the queue (or one of
// another printer), ERROR_INVALID_PRINTER_COMMAND for an unknown command.
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);

// Lists the queued jobs of the printer (not yet printed, cancelled or
// deleted) in job id order: FirstJob is the index of the first one to return,
// NoJobs the most to return. Levels 1 and 2 (ERROR_INVALID_LEVEL otherwise)
// as GetJobW gives them: the records first, their strings and DEVMODEs after
// them; the size rules of the information calls.
BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned);

// Port status as a language monitor reports it.
#define PORT_STATUS_TYPE_ERROR 1u
#define PORT_STATUS_TYPE_WARNING 2u
#define PORT_STATUS_TYPE_INFO 3u

#define PORT_STATUS_OFFLINE 1u
#define PORT_STATUS_PAPER_JAM 2u
#define PORT_STATUS_PAPER_OUT 3u
#define PORT_STATUS_OUTPUT_BIN_FULL 4u
#define PORT_STATUS_PAPER_PROBLEM 5u
#define PORT_STATUS_NO_TONER 6u
#define PORT_STATUS_DOOR_OPEN 7u
#define PORT_STATUS_USER_INTERVENTION 8u
#define PORT_STATUS_OUT_OF_MEMORY 9u
#define PORT_STATUS_TONER_LOW 10u
#define PORT_STATUS_WARMING_UP 11u
#define PORT_STATUS_POWER_SAVE 12u

struct PORT_INFO_3W {
  DWORD dwStatus;
  LPWSTR pszStatus;
  DWORD dwSeverity;
};
static_assert(sizeof(PORT_INFO_3W) == 24 && offsetof(PORT_INFO_3W, pszStatus) == 8);
static_assert(offsetof(PORT_INFO_3W, dwSeverity) == 16);
using PPORT_INFO_3W = PORT_INFO_3W*;

// Level 3 only (ERROR_INVALID_LEVEL): keeps the status of the port (built-in
// or added; ERROR_UNKNOWN_PORT otherwise) in this process. pName must be null
// or empty (the local server).
BOOL SetPortW(LPCWSTR pName, LPCWSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo);

// The transceive interface of port monitors. OpenPrinterW opens
// ",XcvMonitor NAME" (a monitor) or ",XcvPort NAME" (a port); "SERVER,XcvMonitor
// NAME" is the same on a named server, of which only this machine is known.
// The "Standard TCP/IP Port" monitor serves on its monitor handle (opened
// with SERVER_ACCESS_ADMINISTER):
//   "AddPort": pInputData a PORT_DATA_1 (cbInputData at least its size, its
//   dwVersion 1, dwProtocol 1 raw or 2 LPR); adds the port key
//   HKLM "SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP
//   Port\Ports\NAME" with "HostName" (a host name) or "IPAddress" (an IPv4
//   literal), "PortNumber", "Protocol", "Version", "SNMP Enabled",
//   "SNMP Community", "SNMP Index", "Queue", "Double Spool" and "HWAddress".
//   *pdwStatus ERROR_ALREADY_EXISTS for a port name in use,
//   ERROR_INVALID_PARAMETER for a record it cannot take.
// and on a port handle:
//   "IPAddress" and "HostAddress": the port's address text (UTF-16 with its
//   terminator) in pOutputData; *pcbOutputNeeded its size; a buffer that is
//   too small gives ERROR_INSUFFICIENT_BUFFER in *pdwStatus.
// XcvDataW answers FALSE (with the last error) only when the call itself
// cannot be made: a handle that is not a transceive handle
// (ERROR_INVALID_HANDLE) or missing outputs (ERROR_INVALID_PARAMETER); the
// monitor's own answer is *pdwStatus.
BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus);

inline constexpr char16_t kStandardTcpMonitorName[] = u"Standard TCP/IP Port";

// The "AddPort" record of the Standard TCP/IP port monitor.
struct PORT_DATA_1 {
  WCHAR sztPortName[64];
  DWORD dwVersion;
  DWORD dwProtocol;
  DWORD cbSize;
  DWORD dwReserved;
  WCHAR sztHostAddress[49];
  WCHAR sztSNMPCommunity[33];
  DWORD dwDoubleSpool;
  WCHAR sztQueue[33];
  WCHAR sztIPAddress[16];
  BYTE Reserved[540];
  DWORD dwPortNumber;
  DWORD dwSNMPEnabled;
  DWORD dwSNMPDevIndex;
};
static_assert(offsetof(PORT_DATA_1, dwVersion) == 128 && offsetof(PORT_DATA_1, dwProtocol) == 132 &&
              offsetof(PORT_DATA_1, cbSize) == 136 && offsetof(PORT_DATA_1, dwReserved) == 140 &&
              offsetof(PORT_DATA_1, sztHostAddress) == 144 && offsetof(PORT_DATA_1, sztSNMPCommunity) == 242 &&
              offsetof(PORT_DATA_1, dwDoubleSpool) == 308 && offsetof(PORT_DATA_1, sztQueue) == 312 &&
              offsetof(PORT_DATA_1, sztIPAddress) == 378 && offsetof(PORT_DATA_1, Reserved) == 410 &&
              offsetof(PORT_DATA_1, dwPortNumber) == 952 && offsetof(PORT_DATA_1, dwSNMPEnabled) == 956 &&
              offsetof(PORT_DATA_1, dwSNMPDevIndex) == 960 && sizeof(PORT_DATA_1) == 964);
using PPORT_DATA_1 = PORT_DATA_1*;
inline constexpr DWORD kProtocolRawTcp = 1;
inline constexpr DWORD kProtocolLpr = 2;

namespace zv::spooler {
// The status SetPortW last set on a port (zero status when none).
struct PortStatus {
  DWORD status = 0;
  std::u16string text;
  DWORD severity = 0;
  uint64_t changes = 0;  // SetPortW calls on the port so far
};
PortStatus GetPortStatus(std::u16string_view portName);

// Print jobs as tests and hosts see them.
struct JobRecord {
  DWORD id = 0;
  std::u16string printer;   // the printer's name as opened
  std::u16string document;
  DWORD status = 0;         // JOB_STATUS_*; JOB_STATUS_DELETED once cancelled
  DWORD pages = 0;          // EndPagePrinter calls
  uint64_t size = 0;        // bytes written
  bool ended = false;       // EndDocPrinter was called
  bool sentToPrinter = false;  // a monitor reported JOB_CONTROL_SENT_TO_PRINTER
  bool queued = false;      // still in the printer's queue (EnumJobsW lists it)
  DWORD error = 0;          // the system code that failed the job, 0 when none
  std::string problem;      // why the job failed, in words naming the file
  std::string notice;       // what the spooler mended when it made the job (a damaged counter)
};
// The host path of the job's file (whether or not it exists).
std::filesystem::path JobFilePath(DWORD jobId);
// The bytes of the job's file; empty when there is no such file.
std::vector<BYTE> ReadJobBytes(DWORD jobId);
// The jobs this process made for the printer (without case), cancelled ones
// included, in job id order.
std::vector<JobRecord> ListJobs(std::u16string_view printerName);
// The job of that id, if this process made it.
bool FindJob(DWORD jobId, JobRecord* out);
// Copies an ended job's bytes to a host file: into a new file beside it,
// synced and renamed over it, so that the path holds the whole job or is
// left as it was. False with *problem saying why (the job file is missing
// or shorter than the bytes spooled, the target cannot be written).
bool CopyJobTo(DWORD jobId, const std::filesystem::path& target, std::string* problem);
// Whether the job file holds every byte the job spooled; false with
// *problem saying why.
bool CheckJobFile(DWORD jobId, std::string* problem);
// The job's port has taken an ended job: it leaves the queue as printed
// and its job file is deleted unless its printer keeps printed jobs. False
// when the job is not an ended job of this process.
bool ReleaseJob(DWORD jobId);
// The graphics engine's count of the pages it sent the driver for the
// handle's open document, given as the document ends: the job's TotalPages
// (and PagesPrinted once printed), unless its printing side counts the
// pages itself with EndPagePrinter (a driver that replays a buffered
// document), whose count holds. False with ERROR_SPL_NO_STARTDOC without an
// open document.
bool CountDocumentPages(HANDLE hPrinter, DWORD pages);
// Why the last StartDocPrinterW of this process could make no job in the
// spool folder, in words naming the file; empty after one that could.
std::string StartProblem();
// Removes a job of this process with its files, whatever its state.
bool DiscardJob(DWORD jobId);
// The jobs the first job of this process found left behind by processes
// that ended: unfinished ones, and whole ones their port never took. Both
// were removed.
struct SpoolRecovery {
  unsigned unfinished = 0;
  unsigned untaken = 0;
};
SpoolRecovery LastRecovery();
// Sets or clears PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS of a printer (without
// case); false with ERROR_INVALID_PRINTER_NAME when there is none.
bool SetKeepPrintedJobs(std::string_view printerUtf8, bool keep);


// Registry path (under HKEY_LOCAL_MACHINE) of the key holding all printers.
inline constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
// Registry path (under HKEY_LOCAL_MACHINE) of the key holding the drivers:
// one sub-key per driver with "Driver", "Data File", "Configuration File",
// "Help File" (REG_SZ file names in the driver folder), "Dependent Files"
// (REG_MULTI_SZ) and "Version" (REG_DWORD 3).
inline constexpr std::u16string_view kDriversKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
// Registry path (under HKEY_CURRENT_USER) of the per-user DEVMODEs: one
// REG_BINARY value per printer, named by the printer name.
inline constexpr std::u16string_view kPerUserDevModesKey = u"Printers\\DevModePerUser";

// Whether the process acts as an administrator of this machine (the setting
// "Administrator", 1 unless set to 0). Only an administrator gets
// administering rights on local printers and on the server.
bool IsAdministrator();
void SetAdministrator(bool administrator);

// Adds a local printer: the key Printers\<name> with the values "Name",
// "Printer Driver", "Port", "Print Processor", "Datatype" (REG_SZ),
// "Attributes" (PRINTER_ATTRIBUTE_LOCAL), "Priority", "Default Priority",
// "Status" (REG_DWORD) and an empty "PrinterDriverData" sub-key. The driver
// name links the printer to a driver recorded with AddPrinterDriver (which
// may come later: GetPrinterDriverW fails until it does). False
// with the last error ERROR_PRINTER_ALREADY_EXISTS when a printer of that name
// (without case) exists, ERROR_INVALID_PRINTER_NAME for an empty name, a name
// longer than 220 characters or one holding '\', ',' or '!', and for a name
// that NewPrinterNameProblem refuses.
bool AddPrinter(std::u16string_view name, std::u16string_view driverName, std::u16string_view portName);
bool AddPrinter(std::string_view nameUtf8, std::string_view driverNameUtf8, std::string_view portNameUtf8);

// Why a new printer may not have this name, or null when it may: a name of
// blanks only, with a line break or another control character (C0, DEL,
// C1), or (UTF-8 form) not valid UTF-8 or (UTF-16 form) with an unpaired
// surrogate. Printers stored under such names before stay usable.
const char* NewPrinterNameProblem(std::u16string_view name);
const char* NewPrinterNameProblem(std::string_view nameUtf8);
// Removes a printer (or, by its "\\server\printer" name, a connection) with
// all its data and its per-user DEVMODEs; false with
// ERROR_INVALID_PRINTER_NAME when there is none of that name.
bool DeletePrinter(std::u16string_view name);
bool DeletePrinter(std::string_view nameUtf8);
// Names of all local printers, in name order. GetLastError() is
// ERROR_SUCCESS afterwards, or tells why the store could not be read (the
// list is then empty).
std::vector<std::u16string> ListPrinters();

// Adds a connection to the printer `printer` shared by `server` (both without
// backslashes): it is opened as "\\server\printer" and kept under the key
// ",,server,printer" with the driver `driverName` (installed on this machine
// like any driver) and the port `portName` (default: the connection name).
// False with ERROR_PRINTER_ALREADY_EXISTS or ERROR_INVALID_PRINTER_NAME as
// AddPrinter. DeletePrinter("\\server\printer") removes it.
bool AddConnection(std::u16string_view server, std::u16string_view printer, std::u16string_view driverName,
                   std::u16string_view portName = {});
bool AddConnection(std::string_view serverUtf8, std::string_view printerUtf8, std::string_view driverNameUtf8,
                   std::string_view portNameUtf8 = {});
// Connection names ("\\server\printer"), in key order.
// GetLastError() afterwards as for ListPrinters.
std::vector<std::u16string> ListConnections();

// The driver's configuration file (DRIVER_INFO pConfigFile, the driver's
// printer-interface library) is called as the Windows spooler calls it,
// loaded from the driver folder for each call; a driver whose configuration
// file does not load keeps the spooler's own behaviour, and a call the
// library makes back into the spooler calls no driver again:
// - GetPrinterW levels 2 and 8 of a printer that stores no default DEVMODE
//   answer the driver's default (DrvConvertDevMode, CDM_DRIVER_DEFAULT),
//   without storing it;
// - a DEVMODE handed to SetPrinterW (levels 2, 8, 9) of another dmSize,
//   dmDriverExtra or dmDriverVersion than the driver's default is stored as
//   DrvConvertDevMode (CDM_CONVERT, into a copy of that default) makes it;
//   SetPrinterW fails with the driver's error when the conversion fails;
// - the port service asks DevQueryPrintEx before it takes a job; a job the
//   driver refuses is held (JOB_STATUS_PAUSED) until it is resumed;
// - AddPrinter and DeletePrinter call DrvPrinterEvent (PRINTER_EVENT_INITIALIZE
//   after adding, PRINTER_EVENT_DELETE before removing); AddPrinterDriver
//   calls DrvDriverEvent (DRIVER_EVENT_INITIALIZE, level 3) and, when it
//   replaced a driver of that name, DrvUpgradePrinter (level 1) for each
//   printer of that driver.
// The driver default of a printer as the spooler gets it; false
// (ERROR_NOT_SUPPORTED) when its driver has no configuration file that loads
// or gives none.
bool GetDriverDefaultDevMode(std::u16string_view printerName, std::vector<BYTE>* out);

// The folder of the installed driver files, "C:\Windows\System32\spool\drivers\x64\3"
// (made when missing).
std::u16string DriverDirectory();
// Records (or replaces) the driver `name`. Files are names in the driver
// folder; a path given instead is cut to its file name. False with
// ERROR_INVALID_PARAMETER when the name, the driver, the data file or the
// configuration file is empty.
bool AddPrinterDriver(std::u16string_view name, std::u16string_view driverPath, std::u16string_view dataFile,
                      std::u16string_view configFile, const std::vector<std::u16string>& dependentFiles,
                      std::u16string_view helpFile = {});
// False with ERROR_UNKNOWN_PRINTER_DRIVER when there is none of that name.
bool DeletePrinterDriver(std::u16string_view name);
// Copies host files into the driver folder under their own names (letter case
// kept, replacing a file whose name differs only in case). The driver must
// have been recorded (ERROR_UNKNOWN_PRINTER_DRIVER); a file that cannot be
// copied stops the copy with its error (ERROR_DISK_FULL when the file
// system cannot store it whole) and leaves that file as it was: each file
// is written beside its place, synced and renamed over the old one.
bool InstallDriverFiles(std::u16string_view driverName, const std::vector<std::filesystem::path>& hostFiles);

// Adds a port of a monitor, listed by EnumPorts after the built-in ports. The
// port is kept under HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Print\Monitors\<monitor>\Ports\<name>"
// with its "Description". False with
// ERROR_ALREADY_EXISTS for a port name in use (without case),
// ERROR_INVALID_PARAMETER for an empty name or monitor.
bool AddPort(std::u16string_view name, std::u16string_view monitor, std::u16string_view description);
// Removes an added port; false with ERROR_UNKNOWN_PORT for a built-in port or
// one that does not exist.
bool DeletePort(std::u16string_view name);

// PrinterProperties that tells how the sheet was closed: IDOK when its
// pages' changes were applied (OK, or Apply before Cancel), IDCANCEL when
// nothing was applied, a negative answer when it could not be shown.
LONG ShowPrinterProperties(HWND hWnd, HANDLE hPrinter);

// Test hooks: the printer data calls on handles of this printer answer
// ERROR_ACCESS_DENIED in this process. forWrite denies only Set/Delete;
// otherwise Get and Enum are denied too. The registry itself is not affected.
void DenyPrinterData(std::u16string_view printerName, bool forWrite);
void DenyPrinterData(std::string_view printerNameUtf8, bool forWrite);
void ClearDenials();

}  // namespace zv::spooler
