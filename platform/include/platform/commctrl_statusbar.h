// The status bar ("msctls_statusbar32"): a strip along the bottom (or top)
// of its parent, in parts of given right edges, each with a text, an icon
// or owner-drawn content; one simple part instead in simple mode. It sizes
// itself to its parent whenever it is sent WM_SIZE.
#pragma once

#include "platform/commctrl_common.h"
#include "platform/types.h"
#include "platform/winuser.h"

// Styles shared by the bars (status bar, toolbar)
#define CCS_TOP 0x00000001u
#define CCS_NOMOVEY 0x00000002u
#define CCS_BOTTOM 0x00000003u
#define CCS_NORESIZE 0x00000004u
#define CCS_NOPARENTALIGN 0x00000008u
#define CCS_ADJUSTABLE 0x00000020u
#define CCS_NODIVIDER 0x00000040u
#define CCS_VERT 0x00000080u

#define SBARS_SIZEGRIP 0x0100u
#define SBARS_TOOLTIPS 0x0800u

// Messages
#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_SETTEXTW (WM_USER + 11)
#define SB_GETTEXTLENGTHW (WM_USER + 12)
#define SB_GETTEXTW (WM_USER + 13)
#define SB_ISSIMPLE (WM_USER + 14)
#define SB_SETICON (WM_USER + 15)
#define SB_GETICON (WM_USER + 20)
#define SB_SETBKCOLOR CCM_SETBKCOLOR
#define SB_SETTEXT SB_SETTEXTW
#define SB_GETTEXT SB_GETTEXTW
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHW

// Drawing types (the high byte of SB_SETTEXT's wParam) and the simple part
#define SBT_OWNERDRAW 0x1000u
#define SBT_NOBORDERS 0x0100u
#define SBT_POPOUT 0x0200u
#define SBT_RTLREADING 0x0400u
#define SBT_NOTABPARSING 0x0800u
#define SB_SIMPLEID 0x00ffu

#define SBN_SIMPLEMODECHANGE (SBN_FIRST - 0)
