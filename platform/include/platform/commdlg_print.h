// The print dialog (the common dialog PrintDlgW): the user picks one of the
// spooler's printers; the dialog hands back the printer's DEVMODE and
// DEVNAMES as GlobalAlloc blocks and, with PD_RETURNDC, a printer DC
// (platform/wingdi_print.h). Like the other common dialogs
// (platform/commdlg.h) it takes its answer from the test's script, shows the
// platform's own plain dialog (a list of the printers) when a person answers
// the windows, and is otherwise cancelled; each call is recorded in the call
// log. The spooler has no default printer: the first printer in name order
// stands for it.
#pragma once

#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "platform/devmode.h"
#include "platform/types.h"

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGW {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // in: the DEVMODE to start from (or null); out: the chosen printer's
  HGLOBAL hDevNames;  // in: the printer to start from (or null); out: the chosen one
  HDC hDC;            // out with PD_RETURNDC
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCWSTR lpPrintTemplateName;
  LPCWSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
static_assert(sizeof(PRINTDLGW) == 120 && offsetof(PRINTDLGW, hDC) == 32 && offsetof(PRINTDLGW, Flags) == 40 &&
              offsetof(PRINTDLGW, nCopies) == 52 && offsetof(PRINTDLGW, hInstance) == 56);
using LPPRINTDLGW = PRINTDLGW*;

// The printer's names: character offsets from the start of the block to the
// driver ("winspool"), device and output (port) strings.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
static_assert(sizeof(DEVNAMES) == 8);
#define DN_DEFAULTPRN 0x0001u

#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_COLLATE 0x00000010u
#define PD_PRINTTOFILE 0x00000020u
#define PD_PRINTSETUP 0x00000040u
#define PD_NOWARNING 0x00000080u
#define PD_RETURNDC 0x00000100u
#define PD_RETURNIC 0x00000200u
#define PD_RETURNDEFAULT 0x00000400u
#define PD_SHOWHELP 0x00000800u
#define PD_USEDEVMODECOPIES 0x00040000u
#define PD_DISABLEPRINTTOFILE 0x00080000u
#define PD_HIDEPRINTTOFILE 0x00100000u

#define PDERR_SETUPFAILURE 0x1001u
#define PDERR_PARSEFAILURE 0x1002u
#define PDERR_RETDEFFAILURE 0x1003u
#define PDERR_LOADDRVFAILURE 0x1004u
#define PDERR_GETDEVMODEFAIL 0x1005u
#define PDERR_INITFAILURE 0x1006u
#define PDERR_NODEVICES 0x1007u
#define PDERR_NODEFAULTPRN 0x1008u
#define PDERR_DNDMMISMATCH 0x1009u
#define PDERR_CREATEICFAILURE 0x100Au
#define PDERR_PRINTERNOTFOUND 0x100Bu

// TRUE when the user chose a printer (the blocks and DC filled in); FALSE
// when cancelled (CommDlgExtendedError 0) or on failure (its code): no
// printers (PDERR_NODEFAULTPRN), a chosen printer that is not there
// (PDERR_PRINTERNOTFOUND), a DC that could not be made
// (PDERR_CREATEICFAILURE), PD_RETURNDEFAULT with blocks given
// (PDERR_RETDEFFAILURE). A DEVMODE given in hDevMode for the chosen printer
// is kept; else the printer's default DEVMODE takes its place. With
// PD_RETURNDEFAULT no dialog is shown: the default printer is answered.
BOOL PrintDlgW(LPPRINTDLGW lppd);

namespace zv::ui {

// One answer of a print dialog. `ok` false: the user cancelled.
struct PrintAnswer {
  bool ok = true;
  std::u16string printer;  // empty: the one the dialog starts with
};
// Appends answers; each print dialog takes the first. Cleared by
// ClearCommonDialogScripts.
void ScriptPrintDialogs(const std::vector<PrintAnswer>& answers);

}  // namespace zv::ui
