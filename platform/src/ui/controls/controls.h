// Registration of the platform's control classes.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace zv::controls {

// A control class of the platform: a global class with a pointer of window
// data, the given style and cursor.
void RegisterControlClass(LPCWSTR pszName, WNDPROC pfnProc, UINT style, LPCWSTR pszCursor);

// A bar or strip control class (tab, toolbar, trackbar, up-down, status
// bar): double clicks, drawn anew whole when resized, the arrow cursor.
// True, for registering from a static's initialiser.
inline bool RegisterBarClass(LPCWSTR pszName, WNDPROC pfnProc) {
  RegisterControlClass(pszName, pfnProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, IDC_ARROW);
  return true;
}

// The data a control keeps in its window's first slot.
template <class T>
T* ControlData(HWND hWnd) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(hWnd, 0));
}

// The plain life of a control's data: a fresh T at WM_NCCREATE, deleted at
// WM_NCDESTROY. True for those two messages, with their answer in *result.
template <class T>
bool ControlDataLife(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrW(hWnd, 0, reinterpret_cast<LONG_PTR>(new T));
  } else if (msg == WM_NCDESTROY) {
    delete ControlData<T>(hWnd);
    SetWindowLongPtrW(hWnd, 0, 0);
  } else {
    return false;
  }
  *result = DefWindowProcW(hWnd, msg, wParam, lParam);
  return true;
}

// WM_PAINT (in BeginPaint/EndPaint) or WM_PRINTCLIENT (into the DC in
// wParam): paint(dc) for a DC that could be had; the message's answer, 0.
template <class PaintFn>
LRESULT PaintMessage(HWND hWnd, UINT msg, WPARAM wParam, PaintFn paint) {
  PAINTSTRUCT ps;
  HDC dc = msg == WM_PAINT ? BeginPaint(hWnd, &ps) : reinterpret_cast<HDC>(wParam);
  if (dc) paint(dc);
  if (msg == WM_PAINT) EndPaint(hWnd, &ps);
  return 0;
}

// DrawTextW(dc, s, n, rc, format) for one line of text (DT_SINGLELINE)
// placed by DT_LEFT, DT_CENTER, DT_RIGHT and DT_TOP, DT_VCENTER, DT_BOTTOM
// and clipped to rc, the same pixels drawn without laying the text out:
// no width measured for text at the left. Any other format, or mnemonic
// markers to take out, goes to DrawTextW. Answers nothing.
void DrawLineText(HDC dc, const char16_t* s, int n, const RECT& rc, UINT format);

// The header of a 32-bit top-down DIB of w by h pixels (BI_RGB).
BITMAPINFO Info32(int w, int h);

// A scroll bar in rc (classic look): the range, page and position of si,
// the disabled arrows (ESB_ bits), the part drawn pressed (1 the up or left
// arrow, 2 the other arrow, 3 and 4 the page areas; 0 none) and the track's
// brush (null: COLOR_SCROLLBAR).
void PaintScrollBar(HDC dc, const RECT& rc, bool vertical, const struct SCROLLINFO& si, UINT arrows, bool enabled,
                    int pressedPart, HBRUSH track);
// A scroll bar's arrow button: dir 0 up, 1 down, 2 left, 3 right.
void PaintArrowButton(HDC dc, RECT rc, int dir, bool pressed, bool disabled);

void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterImageLists();
void RegisterHeader();
void RegisterListView();
void RegisterScrollBar();
void RegisterListBox();
void RegisterComboBox();
void RegisterComboBoxEx();
void RegisterTreeView();
// Registers every built control class once (any thread, any number of calls).
void RegisterControls();

}  // namespace zv::controls
