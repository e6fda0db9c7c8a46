// The dialog manager: dialogs made from templates (platform/dlgtemplate.h),
// modal loops, dialog procedures and the keys of dialogs.
//
// Layout follows the dialog-unit rule: a template's x and cx are in quarters
// of the dialog font's average letter width, y and cy in eighths of its
// height (zv::gdi::DialogBaseUnits; the system font's units without
// DS_SETFONT). A template's cx and cy are the client size. Controls of a
// WS_EX_LAYOUTRTL dialog are mirrored by the window manager.
//
// A dialog procedure answers TRUE when it handled a message; its real answer
// then goes in DWLP_MSGRESULT, except for WM_INITDIALOG, WM_CTLCOLOR*,
// WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and WM_QUERYDRAGICON, whose
// answer is the procedure's own. A TRUE answer to WM_INITDIALOG puts the
// focus on the control in wParam (the first tab stop).
//
// Failures: a template the reader refuses fails the call with
// ERROR_INVALID_DATA, a control whose class is unknown fails the dialog
// (ERROR_CANNOT_FIND_WND_CLASS); modal calls then answer -1, modeless null.
#pragma once

#include <cstddef>

#include "platform/dlgtemplate.h"
#include "platform/types.h"
#include "platform/winuser.h"

using DLGPROC = INT_PTR (*)(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Dialog styles
#define DS_ABSALIGN 0x0001u
#define DS_SYSMODAL 0x0002u
#define DS_LOCALEDIT 0x0020u
#define DS_SETFONT 0x0040u
#define DS_MODALFRAME 0x0080u
#define DS_NOIDLEMSG 0x0100u
#define DS_SETFOREGROUND 0x0200u
#define DS_3DLOOK 0x0004u
#define DS_FIXEDSYS 0x0008u
#define DS_NOFAILCREATE 0x0010u
#define DS_CONTROL 0x0400u
#define DS_CENTER 0x0800u
#define DS_CENTERMOUSE 0x1000u
#define DS_CONTEXTHELP 0x2000u
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Dialog messages
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Button messages and states the dialog functions send
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_GETSTATE 0x00F2u
#define BM_SETSTATE 0x00F3u
#define BM_SETSTYLE 0x00F4u
#define BM_CLICK 0x00F5u
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BN_CLICKED 0
#define EM_SETSEL 0x00B1u

// WM_HELP
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
using LPHELPINFO = HELPINFO*;
static_assert(sizeof(HELPINFO) == 40);
static_assert(offsetof(HELPINFO, iCtrlId) == 8 && offsetof(HELPINFO, hItemHandle) == 16 &&
              offsetof(HELPINFO, dwContextId) == 24 && offsetof(HELPINFO, MousePos) == 32);

// The help context of a window: HELPINFO's dwContextId in its WM_HELP.
BOOL SetWindowContextHelpId(HWND hWnd, DWORD dwContextHelpId);
DWORD GetWindowContextHelpId(HWND hWnd);

// The class of dialogs without a class of their own ("#32770").
#define WC_DIALOGW u"#32770"

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Modal: the owner (the top-level window of hWndParent) is disabled while
// the loop runs and enabled again before the dialog is destroyed. The loop
// ends with EndDialog (its answer) or WM_QUIT (posted again; answer 0).
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATE hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Templates in memory carry no size: these forms take the bytes that hold
// the template, so that a damaged one cannot be read past its end.
HWND CreateDialogIndirectParamSizedW(HINSTANCE hInstance, const void* lpTemplate, size_t cbTemplate,
                                     HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
INT_PTR DialogBoxIndirectParamSizedW(HINSTANCE hInstance, const void* lpTemplate, size_t cbTemplate,
                                     HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Ends a modal loop (or hides a modeless dialog); a second call does nothing.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg);

namespace zv::ui {
// While CreateDialogParam or DialogBoxParam makes a dialog from a template
// named by its resource id (window creation, WM_INITDIALOG, the first
// activation), that id on the calling thread; 0 otherwise. Lets a script
// that answers dialogs (a CBT hook) tell which template it sees.
WORD DialogTemplateBeingMade();
}  // namespace zv::ui

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// Leading and trailing blanks are skipped; anything else but the digits
// (and a minus sign when signed) or a value out of range fails.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
// Tab stops are visible, enabled WS_TABSTOP controls; WS_EX_CONTROLPARENT
// children (DS_CONTROL dialogs among them) are entered, never stopped on.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);

#define CreateDialogParam CreateDialogParamW
#define DialogBoxParam DialogBoxParamW
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define CreateDialogIndirectParam CreateDialogIndirectParamW
#define DefDlgProc DefDlgProcW
#define IsDialogMessage IsDialogMessageW
#define SetDlgItemText SetDlgItemTextW
#define GetDlgItemText GetDlgItemTextW
#define SendDlgItemMessage SendDlgItemMessageW
