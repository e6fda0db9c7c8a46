// The common property-sheet layer: CommonPropertySheetUIW runs a sheet
// function (the printer-interface library's sheet entry) through its
// reasons and shows one property sheet (platform/prsht.h) whose pages are
// the DLGPAGE dialogs the sheet function adds.
//
// The sheet function hears, in this order:
// - PROPSHEETUI_REASON_INIT (lParam: the caller's lParam, also lParamInit);
//   it adds its pages with pfnComPropSheet(hComPropSheet,
//   CPSFUNC_ADD_PCOMPROPSHEETUIW, COMPROPSHEETUI*, DWORD* result) and may
//   choose the first page shown with CPSFUNC_SET_HSTARTPAGE (the handle the
//   add answered, the page's index among those pages). An answer of 0 or
//   less ends the run: no sheet, the error ERR_CPSUI_GETLASTERROR;
// - PROPSHEETUI_REASON_GET_INFO_HEADER (lParam: PROPSHEETUI_INFO_HEADER);
//   the header is written to the UI call log (platform/ui_calllog.h) as
//   "CommonPropertySheetUIW" "GET_INFO_HEADER flags=0x<flags>
//   title=<title|null> icon=<id>". The sheet shown is the spooler's, as
//   under the printers folder: the header's PSUIHDRF_NOAPPLYNOW does not
//   remove Apply (a page hides it itself when it wants);
// - PROPSHEETUI_REASON_GET_ICON (lParam: MAKELPARAM(cx, cy)) when the
//   header gave no icon;
// - the sheet runs; OK or Apply calls each added COMPROPSHEETUI's
//   pfnCallBack with CPSUICB_REASON_APPLYNOW;
// - PROPSHEETUI_REASON_SET_RESULT (lParam: SETRESULT_INFO with CPSUI_OK or
//   CPSUI_CANCEL);
// - PROPSHEETUI_REASON_DESTROY (lParam: TRUE after OK), whenever INIT was
//   heard.
// With no page added the sheet is not shown and the answer is CPSUI_CANCEL.
//
// Each DLGPAGE becomes a page from the template DlgTemplateID of
// hInstCaller, titled pTabName, with DlgProc as its dialog procedure; the
// page's WM_INITDIALOG gets the PROPSHEETPAGEW whose lParam is the
// COMPROPSHEETUI's UserData and whose pszTitle is the tab name.
//
// The structures come from another module: sizes, counts and template ids
// are checked (a bad one fails the add with its ERR_CPSUI_ code); a page
// that cannot be made ends the sheet with ERR_CPSUI_CREATEPROPPAGE_FAILED.
#pragma once

#include <cstddef>

#include "platform/prsht.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

// Results
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3

#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_ALLOCMEM_FAILED (-2)
#define ERR_CPSUI_INVALID_PDATA (-3)
#define ERR_CPSUI_INVALID_LPARAM (-4)
#define ERR_CPSUI_NULL_HINST (-5)
#define ERR_CPSUI_NULL_CALLERNAME (-6)
#define ERR_CPSUI_NULL_OPTITEMNAME (-7)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-8)
#define ERR_CPSUI_TOO_MANY_PROPSHEETPAGES (-9)
#define ERR_CPSUI_CREATEPROPPAGE_FAILED (-10)

// DLGPAGE
#define DPF_ICONID_AS_HICON 0x0001
#define DPF_USE_HDLGTEMPLATE 0x0002

struct DLGPAGE {
  WORD cbSize;
  WORD Flags;
  DLGPROC DlgProc;
  LPWSTR pTabName;
  ULONG_PTR IconID;
  union {
    WORD DlgTemplateID;
    HANDLE hDlgTemplate;
  };
};
using PDLGPAGE = DLGPAGE*;
static_assert(sizeof(DLGPAGE) == 40 && offsetof(DLGPAGE, DlgProc) == 8 && offsetof(DLGPAGE, pTabName) == 16 &&
              offsetof(DLGPAGE, IconID) == 24 && offsetof(DLGPAGE, DlgTemplateID) == 32);

// OPTITEM
#define OPTIF_COLLAPSE 0x00000001u
#define OPTIF_HIDE 0x00000002u
#define OPTIF_CALLBACK 0x00000004u
#define OPTIF_CHANGED 0x00000008u

struct OPTTYPE;
struct EXTCHKBOX;
struct EXTPUSH;
struct OIEXT;

struct OPTITEM {
  WORD cbSize;
  BYTE Level;
  BYTE DlgPageIdx;
  DWORD Flags;
  ULONG_PTR UserData;
  LPWSTR pName;
  union {
    LONG Sel;
    LPWSTR pSel;
  };
  union {
    EXTCHKBOX* pExtChkBox;
    EXTPUSH* pExtPush;
  };
  OPTTYPE* pOptType;
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  OIEXT* pOIExt;
  ULONG_PTR dwReserved[3];
};
using POPTITEM = OPTITEM*;
static_assert(sizeof(OPTITEM) == 88 && offsetof(OPTITEM, Level) == 2 && offsetof(OPTITEM, DlgPageIdx) == 3 &&
              offsetof(OPTITEM, Flags) == 4 && offsetof(OPTITEM, UserData) == 8 && offsetof(OPTITEM, pName) == 16 &&
              offsetof(OPTITEM, Sel) == 24 && offsetof(OPTITEM, pExtChkBox) == 32 &&
              offsetof(OPTITEM, pOptType) == 40 && offsetof(OPTITEM, HelpIndex) == 48 &&
              offsetof(OPTITEM, DMPubID) == 52 && offsetof(OPTITEM, pOIExt) == 56 &&
              offsetof(OPTITEM, dwReserved) == 64);

// The callback of a COMPROPSHEETUI
#define CPSUICB_REASON_SEL_CHANGED 0
#define CPSUICB_REASON_PUSHBUTTON 1
#define CPSUICB_REASON_ECB_CHANGED 2
#define CPSUICB_REASON_DLGPROC 3
#define CPSUICB_REASON_UNDO_CHANGES 4
#define CPSUICB_REASON_EXTPUSH 5
#define CPSUICB_REASON_APPLYNOW 6
#define CPSUICB_REASON_OPTITEM_SETFOCUS 7
#define CPSUICB_REASON_ITEMS_REVERTED 8
#define CPSUICB_REASON_ABOUT 9
#define CPSUICB_REASON_SETACTIVE 10
#define CPSUICB_REASON_KILLACTIVE 11

#define CPSUICB_ACTION_NONE 0
#define CPSUICB_ACTION_OPTIF_CHANGED 1
#define CPSUICB_ACTION_REINIT_ITEMS 2
#define CPSUICB_ACTION_NO_APPLY_EXIT 3
#define CPSUICB_ACTION_ITEMS_APPLIED 4

struct CPSUICBPARAM {
  WORD cbSize;
  WORD Reason;
  HWND hDlg;
  POPTITEM pOptItem;
  WORD cOptItem;
  WORD Flags;
  POPTITEM pCurItem;
  union {
    LONG OldSel;
    LPWSTR pOldSel;
  };
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PCPSUICBPARAM = CPSUICBPARAM*;
static_assert(sizeof(CPSUICBPARAM) == 64 && offsetof(CPSUICBPARAM, hDlg) == 8 &&
              offsetof(CPSUICBPARAM, pOptItem) == 16 && offsetof(CPSUICBPARAM, cOptItem) == 24 &&
              offsetof(CPSUICBPARAM, pCurItem) == 32 && offsetof(CPSUICBPARAM, OldSel) == 40 &&
              offsetof(CPSUICBPARAM, UserData) == 48 && offsetof(CPSUICBPARAM, Result) == 56);

using _CPSUICALLBACK = LONG (*)(PCPSUICBPARAM pCPSUICBParam);

// COMPROPSHEETUI
#define CPSUIF_UPDATE_PERMISSION 0x0001
#define CPSUIF_ICONID_AS_HICON 0x0002
#define CPSUIF_ABOUT_CALLBACK 0x0004

struct COMPROPSHEETUI {
  WORD cbSize;
  WORD Flags;
  HINSTANCE hInstCaller;
  LPWSTR pCallerName;
  ULONG_PTR UserData;
  LPWSTR pHelpFile;
  _CPSUICALLBACK pfnCallBack;
  POPTITEM pOptItem;
  PDLGPAGE pDlgPage;
  WORD cOptItem;
  WORD cDlgPage;
  ULONG_PTR IconID;
  LPWSTR pOptItemName;
  WORD CallerVersion;
  WORD OptItemVersion;
  ULONG_PTR dwReserved[4];
};
using PCOMPROPSHEETUI = COMPROPSHEETUI*;
static_assert(sizeof(COMPROPSHEETUI) == 128 && offsetof(COMPROPSHEETUI, hInstCaller) == 8 &&
              offsetof(COMPROPSHEETUI, pCallerName) == 16 && offsetof(COMPROPSHEETUI, UserData) == 24 &&
              offsetof(COMPROPSHEETUI, pHelpFile) == 32 && offsetof(COMPROPSHEETUI, pfnCallBack) == 40 &&
              offsetof(COMPROPSHEETUI, pOptItem) == 48 && offsetof(COMPROPSHEETUI, pDlgPage) == 56 &&
              offsetof(COMPROPSHEETUI, cOptItem) == 64 && offsetof(COMPROPSHEETUI, cDlgPage) == 66 &&
              offsetof(COMPROPSHEETUI, IconID) == 72 && offsetof(COMPROPSHEETUI, pOptItemName) == 80 &&
              offsetof(COMPROPSHEETUI, CallerVersion) == 88 && offsetof(COMPROPSHEETUI, dwReserved) == 96);

// The functions of pfnComPropSheet
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

// The sheet function's reasons
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4

#define PROPSHEETUI_INFO_VERSION 0x0100
#define PSUIINFO_UNICODE 0x0001

struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;
static_assert(sizeof(PROPSHEETUI_INFO) == 48 && offsetof(PROPSHEETUI_INFO, Reason) == 6 &&
              offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8 && offsetof(PROPSHEETUI_INFO, pfnComPropSheet) == 16 &&
              offsetof(PROPSHEETUI_INFO, lParamInit) == 24 && offsetof(PROPSHEETUI_INFO, UserData) == 32 &&
              offsetof(PROPSHEETUI_INFO, Result) == 40);

#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
};
using PPROPSHEETUI_INFO_HEADER = PROPSHEETUI_INFO_HEADER*;
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40 && offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8 &&
              offsetof(PROPSHEETUI_INFO_HEADER, hWndParent) == 16 && offsetof(PROPSHEETUI_INFO_HEADER, hInst) == 24 &&
              offsetof(PROPSHEETUI_INFO_HEADER, IconID) == 32);

struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};
using PSETRESULT_INFO = SETRESULT_INFO*;
static_assert(sizeof(SETRESULT_INFO) == 24 && offsetof(SETRESULT_INFO, hSetResult) == 8 &&
              offsetof(SETRESULT_INFO, Result) == 16);

using PFNPROPSHEETUI = LONG (*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

// Runs the sheet function and its sheet (modal to hWndOwner's window).
// Answers CPSUI_OK (the changes were applied: OK, or Apply before Cancel) or
// CPSUI_CANCEL, or an ERR_CPSUI_ code; *pResult (when given) gets the
// PROPSHEETUI_INFO's Result as the sheet function last set it.
LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult);
