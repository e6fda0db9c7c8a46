// Fitting a dialog's title to its whole text.
#include "colour/dialog_label_fit.h"

#include <algorithm>

#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace zv::uifeat {

void FitLabelToWholeText(HWND hDlg, INT nCtrlId, INT nMargin) {
  HWND hCtrl = GetDlgItem(hDlg, nCtrlId);
  if (!hCtrl) return;
  char szText[60] = {};
  const int n = std::clamp(GetWindowTextA(hCtrl, szText, sizeof(szText)), 0, static_cast<int>(sizeof(szText) - 1));
  SIZE extent{};
  if (HDC hdc = GetDC(hDlg)) {
    HGDIOBJ hOld = nullptr;
    if (auto hFont = reinterpret_cast<HFONT>(SendMessageW(hCtrl, WM_GETFONT, 0, 0))) hOld = SelectObject(hdc, hFont);
    if (!GetTextExtentPoint32A(hdc, szText, n, &extent)) extent = SIZE{};
    if (hOld) SelectObject(hdc, hOld);
    ReleaseDC(hDlg, hdc);
  }
  // The framework's fit takes three quarters of the extent; the rest goes
  // into the margin.
  BaseDlg::FitDlgItemToText(hDlg, nCtrlId, nMargin + extent.cx - extent.cx * 3 / 4);
}

}  // namespace zv::uifeat
