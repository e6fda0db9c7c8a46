// The profile module's modal dialogs find their object the same way: the
// window's user data, or on the first message the module's current dialog
// of that class, which the window then keeps. Exceptions never leave the
// dialog procedure.
#pragma once

#include "platform/debug.h"
#include "platform/winuser.h"

template <typename Dialog>
INT_PTR DispatchToDialog(Dialog* pCurrent, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pDlg = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pDlg && pCurrent) {
    pDlg = pCurrent;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pDlg));
  }
  if (!pDlg) return FALSE;
  try {
    return pDlg->OnMessage(hWnd, uMsg, wParam, lParam);
  } catch (...) {
    OutputDebugStringA("ZuVovadu.dll Caught any exception!");
  }
  return FALSE;
}
