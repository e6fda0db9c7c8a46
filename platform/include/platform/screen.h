// The screen: what the desktop reports about itself.
//
// There is one screen, the desktop. Its resolution and size are settings,
// read at the time of each call so that tests can change them:
//   "ScreenDpi"     dots per inch in both directions (default 96)
//   "DesktopWidth"  width in pixels (default 1920)
//   "DesktopHeight" height in pixels (default 1080)
// A setting that is missing, not a whole number or below 1 gives the default.
//
// GetDC(NULL) hands out a device context of the screen (a DC of
// platform/wingdi.h with the desktop's default palette selected), ReleaseDC
// gives it back; GetDeviceCaps answers for it and for the memory DCs, which
// are compatible with the screen.
#pragma once

#include "platform/errors.h"
#include "platform/types.h"

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif

// GetDeviceCaps indexes.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110   // printer DCs: the whole sheet in device units
#define PHYSICALHEIGHT 111

// GetSystemMetrics indexes.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

// SystemParametersInfoW actions.
#define SPI_GETWORKAREA 0x0030

// A new device context of the screen for hWnd NULL or the desktop; for a
// window of the window manager (platform/winuser.h) a DC of its client area;
// anything else gives NULL with ERROR_INVALID_WINDOW_HANDLE.
HDC GetDC(HWND hWnd);
// Gives back a device context of GetDC (or GetWindowDC): 1, or 0 for any
// other handle.
int ReleaseDC(HWND hWnd, HDC hDC);
// HORZRES/VERTRES: desktop size in pixels; LOGPIXELSX/LOGPIXELSY: the dpi;
// HORZSIZE/VERTSIZE: size in millimetres; BITSPIXEL 32; PLANES 1. Other
// indexes and handles that are not DCs give 0.
int GetDeviceCaps(HDC hdc, int index);
// SM_CXSCREEN/SM_CYSCREEN (and the full-screen and virtual-screen forms):
// the desktop size; SM_CMONITORS 1; the metrics of the system's look
// (platform/winuser_metrics.h); other indexes 0.
int GetSystemMetrics(int nIndex);
// SPI_GETWORKAREA writes the desktop rectangle (a RECT, no task bar) to
// pvParam; SPI_GETNONCLIENTMETRICS: see platform/winuser_metrics.h. Other
// actions: FALSE with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);

namespace zv::screen {

inline constexpr const char* kDpiSetting = "ScreenDpi";
inline constexpr const char* kWidthSetting = "DesktopWidth";
inline constexpr const char* kHeightSetting = "DesktopHeight";
inline constexpr int kDefaultDpi = 96;
inline constexpr int kDefaultWidth = 1920;
inline constexpr int kDefaultHeight = 1080;

int Dpi();
int Width();
int Height();

}  // namespace zv::screen
