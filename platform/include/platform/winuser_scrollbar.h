// Scroll bars: the ScrollBar control class and the scroll bars a window gets
// from WS_HSCROLL and WS_VSCROLL, their styles, messages and functions.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "platform/winuser.h"

#ifndef ERROR_NO_SCROLLBARS
#define ERROR_NO_SCROLLBARS 1447L
#endif
#ifndef ERROR_INVALID_SCROLLBAR_RANGE
#define ERROR_INVALID_SCROLLBAR_RANGE 1448L
#endif

// Which bar
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// Meant for ShowScrollBar and EnableScrollBar, which can act on two bars at once; the position,
// range and info calls deal with one bar each.
#define SB_BOTH 3

// WM_HSCROLL and WM_VSCROLL codes (the low word of wParam)
#define SB_LINEUP 0
// Horizontal and vertical names share values, so a handler tells the direction from the message,
// not from the code.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// ScrollBar styles
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u
// The same bit means top or left depending on SBS_VERT, so test the orientation first; the size
// box styles reuse it too.
#define SBS_TOPALIGN 0x0002u
#define SBS_LEFTALIGN 0x0002u
#define SBS_BOTTOMALIGN 0x0004u
#define SBS_RIGHTALIGN 0x0004u
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002u
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004u
#define SBS_SIZEBOX 0x0008u
#define SBS_SIZEGRIP 0x0010u

// ScrollBar messages
#define SBM_SETPOS 0x00E0u
#define SBM_GETPOS 0x00E1u
#define SBM_SETRANGE 0x00E2u
#define SBM_GETRANGE 0x00E3u
#define SBM_ENABLE_ARROWS 0x00E4u
#define SBM_SETRANGEREDRAW 0x00E6u
#define SBM_SETSCROLLINFO 0x00E9u
#define SBM_GETSCROLLINFO 0x00EAu

// EnableScrollBar
#define ESB_ENABLE_BOTH 0x0000u
// One bit per arrow: 0x0001 for left or up, 0x0002 for right or down, together 0x0003.
#define ESB_DISABLE_BOTH 0x0003u
#define ESB_DISABLE_LEFT 0x0001u
#define ESB_DISABLE_RIGHT 0x0002u
#define ESB_DISABLE_UP 0x0001u
#define ESB_DISABLE_DOWN 0x0002u
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT

// SCROLLINFO masks
#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
// 0x0001 | 0x0002 | 0x0004 | 0x0010 = 0x0017; SIF_DISABLENOSCROLL is left out and must be added
// explicitly.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  // The page limits the position to nMax - nPage + 1: with a range of 0 to 99 and a page of 10,
  // the last position is 90.
  UINT nPage;
  int nPos;
  int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;
// Seven 4-byte fields without padding: 7 x 4 = 28, nPage after four (16), nTrackPos after six
// (24).
static_assert(sizeof(SCROLLINFO) == 28 && offsetof(SCROLLINFO, nPage) == 16 && offsetof(SCROLLINFO, nTrackPos) == 24);

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
// A result of 0 can also be a real position.
int GetScrollPos(HWND hWnd, int nBar);
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos);
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);
