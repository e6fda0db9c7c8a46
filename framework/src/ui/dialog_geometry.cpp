#include "framework/ui/dialog_helpers.h"

namespace zv::ui {

void EnableDlgItem(HWND hDlg, INT nCtrlId) {
  if (HWND h = GetDlgItem(hDlg, nCtrlId)) EnableWindow(h, TRUE);
}

void DisableDlgItem(HWND hDlg, INT nCtrlId) {
  if (HWND h = GetDlgItem(hDlg, nCtrlId)) EnableWindow(h, FALSE);
}

void ShowDlgItem(HWND hDlg, INT nCtrlId) {
  if (HWND h = GetDlgItem(hDlg, nCtrlId)) ShowWindow(h, SW_SHOW);
}

void HideDlgItem(HWND hDlg, INT nCtrlId) {
  if (HWND h = GetDlgItem(hDlg, nCtrlId)) ShowWindow(h, SW_HIDE);
}

bool IsPointInDlgItem(HWND hDlg, INT nCtrlId, POINT ptScreen) {
  HWND h = GetDlgItem(hDlg, nCtrlId);
  RECT rc{};
  if (!h || !GetWindowRect(h, &rc)) return false;
  return ptScreen.x >= rc.left && ptScreen.x < rc.right && ptScreen.y >= rc.top && ptScreen.y < rc.bottom;
}

void ResizeDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy) {
  HWND h = GetDlgItem(hDlg, nCtrlId);
  RECT rc{};
  if (!h || !GetWindowRect(h, &rc)) return;
  const INT cx = rc.right - rc.left + dx;
  const INT cy = rc.bottom - rc.top + dy;
  SetWindowPos(h, nullptr, 0, 0, cx < 0 ? 0 : cx, cy < 0 ? 0 : cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy) {
  RECT rc{};
  if (!GetDlgItemClientRect(hDlg, nCtrlId, &rc)) return;
  SetWindowPos(GetDlgItem(hDlg, nCtrlId), nullptr, rc.left + dx, rc.top + dy, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScreenRectToClient(HWND hWnd, RECT* pRect) {
  if (!pRect) return;
  POINT pts[2] = {{pRect->left, pRect->top}, {pRect->right, pRect->bottom}};
  MapWindowPoints(nullptr, hWnd, pts, 2);
  *pRect = RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

bool GetDlgItemClientRect(HWND hDlg, INT nCtrlId, RECT* pRect) {
  if (!pRect) return false;
  *pRect = RECT{};
  HWND h = GetDlgItem(hDlg, nCtrlId);
  if (!h || !GetWindowRect(h, pRect)) return false;
  ScreenRectToClient(hDlg, pRect);
  return true;
}

}  // namespace zv::ui
