// The toolbar ("ToolbarWindow32"): a row of buttons with pictures from
// bitmap strips and optional texts; check buttons and check groups; a click
// (or Space/Enter on the hot button) sends WM_COMMAND to the parent.
#pragma once

#include <cstddef>

#include "platform/commctrl_common.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

#ifndef CCS_TOP
#define CCS_TOP 0x00000001u
#define CCS_NOMOVEY 0x00000002u
#define CCS_BOTTOM 0x00000003u
#define CCS_NORESIZE 0x00000004u
#define CCS_NOPARENTALIGN 0x00000008u
#define CCS_ADJUSTABLE 0x00000020u
#define CCS_NODIVIDER 0x00000040u
#define CCS_VERT 0x00000080u
#endif

// Toolbar styles
#define TBSTYLE_TOOLTIPS 0x0100u
#define TBSTYLE_WRAPABLE 0x0200u
#define TBSTYLE_ALTDRAG 0x0400u
#define TBSTYLE_FLAT 0x0800u
#define TBSTYLE_LIST 0x1000u
#define TBSTYLE_CUSTOMERASE 0x2000u
#define TBSTYLE_TRANSPARENT 0x8000u

// Button styles and states
#define BTNS_BUTTON 0x00u
#define BTNS_SEP 0x01u
#define BTNS_CHECK 0x02u
#define BTNS_GROUP 0x04u
#define BTNS_CHECKGROUP (BTNS_GROUP | BTNS_CHECK)
#define BTNS_DROPDOWN 0x08u
#define BTNS_AUTOSIZE 0x10u
#define BTNS_NOPREFIX 0x20u
#define BTNS_SHOWTEXT 0x40u
#define TBSTYLE_BUTTON BTNS_BUTTON
#define TBSTYLE_SEP BTNS_SEP
#define TBSTYLE_CHECK BTNS_CHECK
#define TBSTYLE_GROUP BTNS_GROUP
#define TBSTYLE_CHECKGROUP BTNS_CHECKGROUP

#define TBSTATE_CHECKED 0x01u
#define TBSTATE_PRESSED 0x02u
#define TBSTATE_ENABLED 0x04u
#define TBSTATE_HIDDEN 0x08u
#define TBSTATE_INDETERMINATE 0x10u
#define TBSTATE_WRAP 0x20u

struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[6];
  DWORD_PTR dwData;
  INT_PTR iString;
};
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;
static_assert(sizeof(TBBUTTON) == 32 && offsetof(TBBUTTON, idCommand) == 4 && offsetof(TBBUTTON, fsState) == 8 &&
              offsetof(TBBUTTON, fsStyle) == 9 && offsetof(TBBUTTON, dwData) == 16 &&
              offsetof(TBBUTTON, iString) == 24);

// TB_ADDBITMAP: a module's bitmap resource (hInst, nID) or a bitmap handle
// (hInst null, nID the HBITMAP).
struct TBADDBITMAP {
  HINSTANCE hInst;
  UINT_PTR nID;
};
using LPTBADDBITMAP = TBADDBITMAP*;
static_assert(sizeof(TBADDBITMAP) == 16 && offsetof(TBADDBITMAP, nID) == 8);
#define HINST_COMMCTRL (reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(-1)))

// Messages
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONSA (WM_USER + 20)
#define TB_INSERTBUTTONA (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_ADDSTRINGA (WM_USER + 28)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_SETTOOLTIPS (WM_USER + 36)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_SETBUTTONWIDTH (WM_USER + 59)
#define TB_GETHOTITEM (WM_USER + 71)
#define TB_SETHOTITEM (WM_USER + 72)
#define TB_INSERTBUTTONW (WM_USER + 67)
#define TB_ADDBUTTONSW (WM_USER + 68)
#define TB_ADDSTRINGW (WM_USER + 77)
#define TB_ADDBUTTONS TB_ADDBUTTONSW
#define TB_INSERTBUTTON TB_INSERTBUTTONW
#define TB_ADDSTRING TB_ADDSTRINGW

// NM_KEYDOWN from a toolbar
struct NMKEY {
  NMHDR hdr;
  UINT nVKey;
  UINT uFlags;
};
using LPNMKEY = NMKEY*;
static_assert(sizeof(NMKEY) == 32 && offsetof(NMKEY, nVKey) == 24);

struct NMTOOLTIPSCREATED {
  NMHDR hdr;
  HWND hwndToolTips;
};
static_assert(sizeof(NMTOOLTIPSCREATED) == 32);

// A bitmap resource with colours replaced: each `from` of the map by its
// `to`, or without a map the classic button colours (black, dark grey,
// light grey, white) by the system's text, shadow, face and highlight.
struct COLORMAP {
  COLORREF from;
  COLORREF to;
};
using LPCOLORMAP = COLORMAP*;
static_assert(sizeof(COLORMAP) == 8);
#define CMB_MASKED 0x02
HBITMAP CreateMappedBitmap(HINSTANCE hInstance, INT_PTR idBitmap, UINT wFlags, LPCOLORMAP lpColorMap, int iNumMaps);
