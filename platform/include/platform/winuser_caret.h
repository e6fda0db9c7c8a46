// Carets: one per thread, in a window of the thread. A shown caret blinks
// on the platform clock (with the manual clock, as it is advanced) and is
// drawn by inverting its rectangle in the window, so snapshots show it while
// it is on. Painting a window hides its caret between BeginPaint and
// EndPaint.
#pragma once

#include "platform/types.h"

// A caret of width x height (0: one pixel); a bitmap gives its shape,
// (HBITMAP)1 makes it grey. Replaces the thread's caret; starts hidden.
BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
BOOL DestroyCaret();
// Hiding counts: as many ShowCaret as HideCaret calls show it again.
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);
// Client coordinates of the caret's window.
BOOL SetCaretPos(int X, int Y);
BOOL GetCaretPos(POINT* lpPoint);
// Milliseconds between the caret's turns (default 530); shared by all
// threads.
BOOL SetCaretBlinkTime(UINT uMSeconds);
UINT GetCaretBlinkTime();
