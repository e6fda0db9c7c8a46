// The system's look: colours, metrics, non-client metrics, the work area and
// the GUI font, with Windows 10's defaults (the classic colours of its
// default scheme) at the screen's dpi ("ScreenDpi" of platform/screen.h).
// Metrics given in pixels at 96 dpi are scaled to the dpi
// (MulDiv(value, dpi, 96)), except the one- and two-pixel borders and edges.
// GetSystemMetrics and SystemParametersInfoW are declared by screen.h.
#pragma once

#include <cstddef>

#include "platform/screen.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser_images.h"

// ---------------------------------------------------------------------------
// System colours (GetSysColor indexes).
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;

// The colour of an index; 0 for an index the system does not have.
DWORD GetSysColor(int nIndex);
// A brush of the colour that is never deleted (DeleteObject leaves it); null
// for an index the system does not have.
HBRUSH GetSysColorBrush(int nIndex);

// ---------------------------------------------------------------------------
// GetSystemMetrics indexes beyond those of screen.h.
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CXFIXEDFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYFIXEDFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CXSIZEFRAME 32
#define SM_CYFRAME 33
#define SM_CYSIZEFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
// The distance the pointer moves, with a button down, before a drag starts.
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_SERVERR2 89
#define SM_CXPADDEDBORDER 92

// ---------------------------------------------------------------------------
// Non-client metrics (SPI_GETNONCLIENTMETRICS). cbSize must be 504 or 500
// (W) or 344 or 340 (A); the shorter forms leave out iPaddedBorderWidth.
struct NONCLIENTMETRICSW {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTW lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTW lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTW lfMenuFont;
  LOGFONTW lfStatusFont;
  LOGFONTW lfMessageFont;
  int iPaddedBorderWidth;
};
static_assert(sizeof(NONCLIENTMETRICSW) == 504 && offsetof(NONCLIENTMETRICSW, lfCaptionFont) == 24 &&
              offsetof(NONCLIENTMETRICSW, iSmCaptionWidth) == 116 &&
              offsetof(NONCLIENTMETRICSW, lfSmCaptionFont) == 124 && offsetof(NONCLIENTMETRICSW, iMenuWidth) == 216 &&
              offsetof(NONCLIENTMETRICSW, lfMenuFont) == 224 && offsetof(NONCLIENTMETRICSW, lfStatusFont) == 316 &&
              offsetof(NONCLIENTMETRICSW, lfMessageFont) == 408 &&
              offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth) == 500);

struct NONCLIENTMETRICSA {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTA lfMenuFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
  int iPaddedBorderWidth;
};
static_assert(sizeof(NONCLIENTMETRICSA) == 344 && offsetof(NONCLIENTMETRICSA, lfCaptionFont) == 24 &&
              offsetof(NONCLIENTMETRICSA, iSmCaptionWidth) == 84 &&
              offsetof(NONCLIENTMETRICSA, lfSmCaptionFont) == 92 && offsetof(NONCLIENTMETRICSA, iMenuWidth) == 152 &&
              offsetof(NONCLIENTMETRICSA, lfMenuFont) == 160 && offsetof(NONCLIENTMETRICSA, lfStatusFont) == 220 &&
              offsetof(NONCLIENTMETRICSA, lfMessageFont) == 280 &&
              offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth) == 340);

#define SPI_GETNONCLIENTMETRICS 0x0029

// SPI_GETWORKAREA (a RECT: the desktop, there is no task bar) and
// SPI_GETNONCLIENTMETRICS (a structure whose cbSize is one of its two sizes;
// other sizes fail with ERROR_INVALID_PARAMETER). The fonts are "Segoe UI",
// 9 points at the screen's dpi. Other actions fail.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);

// The GUI font, GetStockObject(DEFAULT_GUI_FONT) of platform/wingdi.h, is
// "MS Shell Dlg" of 8 points at the screen's dpi.

// ---------------------------------------------------------------------------
// 3-D edges and focus rectangles in the classic look.
inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
inline constexpr UINT BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
inline constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr UINT BF_DIAGONAL = 0x0010;
inline constexpr UINT BF_MIDDLE = 0x0800;
inline constexpr UINT BF_SOFT = 0x1000;
inline constexpr UINT BF_ADJUST = 0x2000;
inline constexpr UINT BF_FLAT = 0x4000;
inline constexpr UINT BF_MONO = 0x8000;

// Each part of the edge is a one-pixel line on the sides asked for: the
// outer part (raised: 3-D light above and left, dark shadow below and right;
// sunken: shadow, highlight), then the inner part (raised: highlight,
// shadow; sunken: dark shadow, light). The right and bottom lines take the
// corners they share with the top and left ones. BF_SOFT swaps the top-left
// colours of the two parts; BF_FLAT draws shadow then face, BF_MONO window
// frame then window colour. BF_MIDDLE fills the inside with the face colour
// (the window colour with BF_MONO), BF_ADJUST leaves qrc the inside.
// Diagonal edges draw nothing.
BOOL DrawEdge(HDC hdc, RECT* qrc, UINT edge, UINT grfFlags);
// Inverts every other pixel of the rectangle's one-pixel frame (those whose
// x + y is even); a second call with the same rectangle takes it away.
BOOL DrawFocusRect(HDC hDC, const RECT* lprc);

// The system font's dialog base units: the width in the low word, the
// height in the high word; 8 and 16 at 96 dpi, scaled to the screen's dpi.
// Dialogs with their own font use zv::gdi::DialogBaseUnits
// (platform/wingdi_text.h).
LONG GetDialogBaseUnits();
