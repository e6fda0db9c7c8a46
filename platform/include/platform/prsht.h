// Property sheets: a dialog with a tab control (id 0x3020) over pages, and
// the buttons OK (1), Cancel (2), Apply (0x3021, disabled until a page sends
// PSM_CHANGED) and Help (9, with PSH_HASHELP).
//
// Pages are modeless child dialogs made from their templates when they are
// first shown; WM_INITDIALOG's lParam is the sheet's copy of the
// PROPSHEETPAGE (dwSize bytes, so a caller's data after the structure comes
// along). Every page is as large as the largest template of the sheet.
//
// Notifications reach a page as WM_NOTIFY; a page answers through
// DWLP_MSGRESULT:
// - changing pages: PSN_KILLACTIVE to the page left (TRUE keeps it), then
//   PSN_SETACTIVE to the page shown;
// - OK: PSN_KILLACTIVE to the current page, then PSN_APPLY (PSHNOTIFY lParam
//   TRUE) to every page made, in order; Apply the same with lParam FALSE.
//   PSNRET_INVALID shows the refusing page, PSNRET_INVALID_NOCHANGEPAGE
//   keeps the current one; either keeps the sheet open;
// - Cancel: PSN_QUERYCANCEL to the current page (TRUE keeps the sheet),
//   then PSN_RESET to every page made (lParam TRUE when the sheet was closed
//   from its caption);
// - Help: PSN_HELP to the current page.
// A WM_COMMAND from a control the sheet does not own goes to the current
// page.
//
// The sheet and its tab control may be subclassed and restyled after they
// are made (TCS_VERTICAL | TCS_OWNERDRAWFIXED: the tab items then reach the
// sheet's procedure as WM_DRAWITEM); PSM_RECALCPAGESIZES lays the sheet out
// again for the tab control's current style.
//
// Keys (through the dialog manager): Ctrl+Tab and Ctrl+Page Down show the
// next page, Ctrl+Shift+Tab and Ctrl+Page Up the previous one, Enter is OK,
// Esc is Cancel.
//
// Templates come from modules: a template that cannot be found or read
// fails the sheet (PropertySheet answers -1, ERROR_INVALID_DATA or the
// resource error), never a crash; so does a page whose dialog cannot be made
// when it is first shown.
#pragma once

#include <cstddef>

#include "platform/dlgtemplate.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

struct _PSP;
using HPROPSHEETPAGE = _PSP*;

struct PROPSHEETPAGEW;
struct PROPSHEETPAGEA;
using LPFNPSPCALLBACKW = UINT (*)(HWND hwnd, UINT uMsg, PROPSHEETPAGEW* ppsp);
using LPFNPSPCALLBACKA = UINT (*)(HWND hwnd, UINT uMsg, PROPSHEETPAGEA* ppsp);
using PFNPROPSHEETCALLBACK = int (*)(HWND hwndDlg, UINT uMsg, LPARAM lParam);

// Page flags
#define PSP_DEFAULT 0x00000000u
#define PSP_DLGINDIRECT 0x00000001u
#define PSP_USEHICON 0x00000002u
#define PSP_USEICONID 0x00000004u
#define PSP_USETITLE 0x00000008u
#define PSP_RTLREADING 0x00000010u
#define PSP_HASHELP 0x00000020u
#define PSP_USEREFPARENT 0x00000040u
#define PSP_USECALLBACK 0x00000080u
#define PSP_PREMATURE 0x00000400u

// Page callback messages
#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATE pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};

struct PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCSTR pszTemplate;
    LPCDLGTEMPLATE pResource;
  };
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKA pfnCallback;
  UINT* pcRefParent;
  LPCSTR pszHeaderTitle;
  LPCSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCSTR pszbmHeader;
  };
};
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
using LPPROPSHEETPAGEA = PROPSHEETPAGEA*;
using LPCPROPSHEETPAGEA = const PROPSHEETPAGEA*;
using PROPSHEETPAGE = PROPSHEETPAGEW;
using LPCPROPSHEETPAGE = LPCPROPSHEETPAGEW;

// The sizes of the structure's earlier forms; any of them is taken.
#define PROPSHEETPAGEW_V1_SIZE offsetof(PROPSHEETPAGEW, pszHeaderTitle)
#define PROPSHEETPAGEA_V1_SIZE offsetof(PROPSHEETPAGEA, pszHeaderTitle)
#define PROPSHEETPAGEW_V2_SIZE offsetof(PROPSHEETPAGEW, hActCtx)
#define PROPSHEETPAGEW_V3_SIZE offsetof(PROPSHEETPAGEW, hbmHeader)

static_assert(sizeof(PROPSHEETPAGEW) == 104 && offsetof(PROPSHEETPAGEW, hInstance) == 8 &&
              offsetof(PROPSHEETPAGEW, pszTemplate) == 16 && offsetof(PROPSHEETPAGEW, hIcon) == 24 &&
              offsetof(PROPSHEETPAGEW, pszTitle) == 32 && offsetof(PROPSHEETPAGEW, pfnDlgProc) == 40 &&
              offsetof(PROPSHEETPAGEW, lParam) == 48 && offsetof(PROPSHEETPAGEW, pfnCallback) == 56 &&
              offsetof(PROPSHEETPAGEW, pcRefParent) == 64 && offsetof(PROPSHEETPAGEW, pszHeaderTitle) == 72 &&
              offsetof(PROPSHEETPAGEW, hActCtx) == 88 && offsetof(PROPSHEETPAGEW, hbmHeader) == 96);
static_assert(sizeof(PROPSHEETPAGEA) == 104 && offsetof(PROPSHEETPAGEA, pszTitle) == 32 &&
              offsetof(PROPSHEETPAGEA, lParam) == 48 && offsetof(PROPSHEETPAGEA, hbmHeader) == 96);
static_assert(PROPSHEETPAGEW_V1_SIZE == 72 && PROPSHEETPAGEW_V2_SIZE == 88 && PROPSHEETPAGEW_V3_SIZE == 96);

// Sheet flags
#define PSH_DEFAULT 0x00000000u
#define PSH_PROPTITLE 0x00000001u
#define PSH_USEHICON 0x00000002u
#define PSH_USEICONID 0x00000004u
#define PSH_PROPSHEETPAGE 0x00000008u
#define PSH_USEPSTARTPAGE 0x00000040u
#define PSH_NOAPPLYNOW 0x00000080u
#define PSH_USECALLBACK 0x00000100u
#define PSH_HASHELP 0x00000200u
#define PSH_RTLREADING 0x00000800u
#define PSH_NOCONTEXTHELP 0x02000000u

// Sheet callback messages (PSH_USECALLBACK)
#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCWSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};

struct PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEA ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCSTR pszbmHeader;
  };
};
using LPPROPSHEETHEADERW = PROPSHEETHEADERW*;
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;
using LPCPROPSHEETHEADERA = const PROPSHEETHEADERA*;
using PROPSHEETHEADER = PROPSHEETHEADERW;

#define PROPSHEETHEADERW_V1_SIZE offsetof(PROPSHEETHEADERW, hbmWatermark)
#define PROPSHEETHEADERA_V1_SIZE offsetof(PROPSHEETHEADERA, hbmWatermark)

static_assert(sizeof(PROPSHEETHEADERW) == 96 && offsetof(PROPSHEETHEADERW, hwndParent) == 8 &&
              offsetof(PROPSHEETHEADERW, hInstance) == 16 && offsetof(PROPSHEETHEADERW, hIcon) == 24 &&
              offsetof(PROPSHEETHEADERW, pszCaption) == 32 && offsetof(PROPSHEETHEADERW, nPages) == 40 &&
              offsetof(PROPSHEETHEADERW, nStartPage) == 48 && offsetof(PROPSHEETHEADERW, ppsp) == 56 &&
              offsetof(PROPSHEETHEADERW, pfnCallback) == 64 && offsetof(PROPSHEETHEADERW, hbmWatermark) == 72 &&
              offsetof(PROPSHEETHEADERW, hplWatermark) == 80 && offsetof(PROPSHEETHEADERW, hbmHeader) == 88);
static_assert(sizeof(PROPSHEETHEADERA) == 96 && offsetof(PROPSHEETHEADERA, nStartPage) == 48 &&
              offsetof(PROPSHEETHEADERA, pfnCallback) == 64);
static_assert(PROPSHEETHEADERW_V1_SIZE == 72);

// Notifications (WM_NOTIFY to a page)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

// PSN_APPLY answers
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;
static_assert(sizeof(PSHNOTIFY) == 32 && offsetof(PSHNOTIFY, lParam) == 24);

// Messages to the sheet
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_RECALCPAGESIZES (WM_USER + 136)

// PSM_PRESSBUTTON buttons
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

// The sheet's own control ids
#define IDC_PS_TABCONTROL 0x3020
#define IDC_PS_APPLYNOW 0x3021

#define PropSheet_SetCurSel(hDlg, hpage, index) \
  SendMessageW((hDlg), PSM_SETCURSEL, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(hpage))
#define PropSheet_Changed(hDlg, hwnd) SendMessageW((hDlg), PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd), 0)
#define PropSheet_UnChanged(hDlg, hwnd) SendMessageW((hDlg), PSM_UNCHANGED, reinterpret_cast<WPARAM>(hwnd), 0)
#define PropSheet_CancelToClose(hDlg) PostMessageW((hDlg), PSM_CANCELTOCLOSE, 0, 0)
#define PropSheet_QuerySiblings(hDlg, wParam, lParam) SendMessageW((hDlg), PSM_QUERYSIBLINGS, (wParam), (lParam))
#define PropSheet_Apply(hDlg) SendMessageW((hDlg), PSM_APPLY, 0, 0)
#define PropSheet_PressButton(hDlg, iButton) PostMessageW((hDlg), PSM_PRESSBUTTON, static_cast<WPARAM>(iButton), 0)
#define PropSheet_GetTabControl(hDlg) reinterpret_cast<HWND>(SendMessageW((hDlg), PSM_GETTABCONTROL, 0, 0))
#define PropSheet_GetCurrentPageHwnd(hDlg) reinterpret_cast<HWND>(SendMessageW((hDlg), PSM_GETCURRENTPAGEHWND, 0, 0))
#define PropSheet_RecalcPageSizes(hDlg) SendMessageW((hDlg), PSM_RECALCPAGESIZES, 0, 0)

// A page for a sheet; the structure is copied (dwSize bytes, at least the
// first form's size). With PSP_USECALLBACK the callback hears PSPCB_ADDREF
// now, PSPCB_CREATE before the page's dialog is made (0 refuses the page)
// and PSPCB_RELEASE when the page is destroyed. Null with
// ERROR_INVALID_PARAMETER for a size out of range.
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA constPropSheetPagePointer);
// For a page never given to a sheet (a sheet destroys its own pages).
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage);
// Runs the sheet modally: 1 when changes were applied (OK, or Apply before
// Cancel), 0 when not, -1 when the sheet could not be made.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph);
INT_PTR PropertySheetA(LPCPROPSHEETHEADERA lppsph);

#define CreatePropertySheetPage CreatePropertySheetPageW
#define PropertySheet PropertySheetW
