// The print spooler: printers and their printer data.
//
// A printer's data are the values of the registry key
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\<name>\PrinterDriverData,
// so the spooler calls and direct registry access see the same values.
//
// Size rules of GetPrinterData: a call without a buffer (nSize 0 or pData
// null) fails and reports the size needed in *pcbNeeded: ERROR_MORE_DATA for
// an existing value, ERROR_FILE_NOT_FOUND with *pcbNeeded = 0 for a missing
// one. A buffer that is too small gives ERROR_MORE_DATA and the size needed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/types.h"

// Access rights of printer and server handles.
#define SERVER_ACCESS_ADMINISTER 0x00000001u
#define SERVER_ACCESS_ENUMERATE 0x00000002u
#define PRINTER_ACCESS_ADMINISTER 0x00000004u
#define PRINTER_ACCESS_USE 0x00000008u
#define PRINTER_ACCESS_MANAGE_LIMITED 0x00000040u
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
#define SERVER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)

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

// Opens a printer by name (without case). FALSE with ERROR_INVALID_PRINTER_NAME
// when no such printer exists. pDefault may be null.
BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault);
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

namespace zv::spooler {

// Registry path (under HKEY_LOCAL_MACHINE) of the key holding all printers.
inline constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

// Adds a printer: the key Printers\<name> with the values "Name", "Printer
// Driver" and "Port" (REG_SZ) and an empty "PrinterDriverData" sub-key. False
// with the last error ERROR_PRINTER_ALREADY_EXISTS when a printer of that name
// (without case) exists, ERROR_INVALID_PRINTER_NAME for an empty name, a name
// longer than 220 characters or one holding '\', ',' or '!'.
bool AddPrinter(std::u16string_view name, std::u16string_view driverName, std::u16string_view portName);
bool AddPrinter(std::string_view nameUtf8, std::string_view driverNameUtf8, std::string_view portNameUtf8);
// Removes a printer and all its data; false with ERROR_INVALID_PRINTER_NAME
// when there is none of that name.
bool DeletePrinter(std::u16string_view name);
bool DeletePrinter(std::string_view nameUtf8);
// Names of all printers, in name order.
std::vector<std::u16string> ListPrinters();

// Test hooks: the printer data calls on handles of this printer answer
// ERROR_ACCESS_DENIED in this process. forWrite denies only Set/Delete;
// otherwise Get and Enum are denied too. The registry itself is not affected.
void DenyPrinterData(std::u16string_view printerName, bool forWrite);
void DenyPrinterData(std::string_view printerNameUtf8, bool forWrite);
void ClearDenials();

}  // namespace zv::spooler
