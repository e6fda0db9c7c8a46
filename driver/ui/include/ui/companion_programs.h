// The programs a document start may run beside the print job: the status
// monitor (VQSTMVM.exe in the driver folder), the popup manager
// (VQPOPUPMGR.exe in the driver folder) and the print preview
// (VQPRPVW.exe in the system's driver folder, started at low integrity).
// Each is started and left alone: its handles are closed at once and
// nothing waits for it.
//
// Every program is started with its full path as the application name and
// the same path, quoted, leading its command line, so that no other program
// can stand in for it through a path with blanks; the switches follow as
// the programs expect them. Command lines hold at most 511 characters.
#pragma once

#include <string>

#include "platform/process.h"
#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

inline constexpr size_t kCompanionLineChars = 511;

// True when the printer's port suits the status monitor: the description
// of the port (local port enumeration, level 2) must hold one of the words
// the model's port class (model header u16 at 282) accepts. A port that is
// not in the enumeration counts as suitable; no port name or no port list
// does not.
bool IsStatusMonitorPort(CPrinterData& pd);
// "VQSTMVM.EXE" can be opened for reading in the driver folder.
bool IsStatusMonitorInstalled(CPrinterData& pd);
// 1 on NT 6 or later, 2 on NT 5, 3 outside the NT family.
int GetPlatformClass();
// Every occurrence of ch in pszText (a buffer of 260 characters) replaced
// by pszReplacement, in place; at most 259 characters are kept.
void ReplaceCharWithText(LPWSTR pszText, WCHAR ch, LPCWSTR pszReplacement);
// An IPv4 (dotted decimal) or IPv6 address literal, nothing else.
bool IsIpAddressLiteral(std::u16string_view text);

// The command lines (empty when the program is not to be started: no
// printer name). dwNotify is the print-notify switch; pszAddress the
// device address of a WSD port (null or empty: none; one that is no IP
// address literal is left out).
std::u16string StatusMonitorCommandLine(CPrinterData& pd, DWORD dwNotify, LPCWSTR pszAddress);
std::u16string PopupManagerCommandLine(CPrinterData& pd, bool bModeless);

// The status monitor, with the device address of a WSD port. A failure is
// logged; the document goes on.
void StartStatusMonitor(CPrinterData& pd, DWORD dwNotify);
// The popup manager and, with bModeless, its modeless instance after it.
void StartPopupManager(CPrinterData& pd, bool bModeless);
// The print preview unless HKLM "SOFTWARE\Morvade Quel\Shared Files"
// "PrintPreview" is 1 or 2: 0 when started or not asked for, else the
// last error.
int StartPrintPreview(CPrinterData& pd);
// CreateProcessW's arguments, the program started with a duplicate of the
// process token labelled low integrity (S-1-16-4096); on NT 5, which has
// no integrity levels, a failure falls back to a plain start. True when a
// process was created; its handles are closed.
bool CreateLowIntegrityProcess(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                               LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                               BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                               LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                               LPPROCESS_INFORMATION lpProcessInformation);

}  // namespace zv::ui
