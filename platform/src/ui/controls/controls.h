// Registration of the platform's control classes.
#pragma once

#include "platform/winuser.h"

namespace zv::controls {

// A control class of the platform: a global class with a pointer of window
// data, the given style and cursor.
void RegisterControlClass(LPCWSTR pszName, WNDPROC pfnProc, UINT style, LPCWSTR pszCursor);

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
