// The preview panel's host window and the sheet's growth around it.
#include "uifeat/panel_host.h"

#include <algorithm>
#include <cstring>

#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"

#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/winuser_dialog.h"

namespace zv::uifeat {

namespace {

INT_PTR HostProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

int ScreenDpi() {
  HDC hdc = GetDC(nullptr);
  const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  if (hdc) ReleaseDC(nullptr, hdc);
  return dpi > 0 ? dpi : 96;
}

// The rectangle of a child in its parent's client coordinates.
bool ChildRect(HWND hParent, HWND hChild, RECT* pRect) {
  if (!hChild || !GetWindowRect(hChild, pRect)) return false;
  POINT a{pRect->left, pRect->top}, b{pRect->right, pRect->bottom};
  ScreenToClient(hParent, &a);
  ScreenToClient(hParent, &b);
  *pRect = RECT{a.x, a.y, b.x, b.y};
  return true;
}

}  // namespace

bool IsLowerPanelHidden(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return false;
  DWORD dwValue = 0;
  DWORD cb = sizeof(dwValue);
  if (!pPrinterData->GetPrinterRegData("ZvHideLowerPanel", &dwValue, &cb) || cb != sizeof(dwValue)) {
    dwValue = 0;
    if (const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup())
      std::memcpy(&dwValue, reinterpret_cast<const BYTE*>(pSetup) + 16, sizeof(dwValue));
    dwValue &= 1u << 25;
  }
  return dwValue != 0;
}

bool IsLowScreen() {
  RECT rc{};
  GetWindowRect(GetDesktopWindow(), &rc);
  return MulDiv(rc.bottom - rc.top, 96, ScreenDpi()) < 864;
}

UINT PanelHostTemplate(WORD wLanguage, bool bSmall) {
  static constexpr BYTE kFirstGroup[] = {3, 6, 7, 8, 11, 19, 20, 21, 25, 29};
  const BYTE bPrimary = LOBYTE(wLanguage);
  if (std::find(std::begin(kFirstGroup), std::end(kFirstGroup), bPrimary) != std::end(kFirstGroup))
    return bSmall ? kHostTemplateSmall : kHostTemplateFull;
  return bSmall ? kHostTemplateOtherSmall : kHostTemplateOtherFull;
}

INT PanelHostGap(bool bLowScreen, bool bHighDpi) {
  const int dpi = ScreenDpi();
  if (!bLowScreen) return 11 * dpi / 96;
  return bHighDpi ? 5 * dpi / 96 : -(1 * dpi / 96);
}

RECT PanelWorkArea() {
  RECT rc{};
  GetWindowRect(GetDesktopWindow(), &rc);
  HWND hTray = FindWindowA("Shell_TrayWnd", nullptr);
  RECT rcTray{};
  if (hTray && IsWindowVisible(hTray) && GetWindowRect(hTray, &rcTray)) {
    const LONG w = rcTray.right - rcTray.left, h = rcTray.bottom - rcTray.top;
    if (w >= h) {
      // Across the screen: at the top or at the bottom.
      if (rcTray.top <= rc.top)
        rc.top = rcTray.bottom;
      else
        rc.bottom = rcTray.top;
    } else if (rcTray.left <= rc.left) {
      rc.left = rcTray.right;
    } else {
      rc.right = rcTray.left;
    }
  }
  return rc;
}

HWND CreatePanelHost(HWND hSheet, HINSTANCE hInstance, UINT uTemplate, INT nGap) {
  if (!hSheet || !hInstance) return nullptr;
  HWND hHost = CreateDialogParamW(hInstance, MAKEINTRESOURCEW(uTemplate), hSheet, HostProc, 0);
  if (!hHost) return nullptr;
  ShowWindow(hHost, SW_SHOW);
  RECT rcHost{};
  GetWindowRect(hHost, &rcHost);
  const LONG hostWidth = rcHost.right - rcHost.left, hostHeight = rcHost.bottom - rcHost.top;

  // The sheet grows at the bottom and stays inside the work area.
  RECT rcSheet{};
  GetWindowRect(hSheet, &rcSheet);
  rcSheet.bottom += hostHeight + nGap;
  const RECT work = PanelWorkArea();
  auto shift = [&](LONG dx, LONG dy) {
    rcSheet.left += dx;
    rcSheet.right += dx;
    rcSheet.top += dy;
    rcSheet.bottom += dy;
  };
  if (rcSheet.right > work.right) shift(work.right - rcSheet.right, 0);
  if (rcSheet.left < work.left) shift(work.left - rcSheet.left, 0);
  if (rcSheet.bottom > work.bottom) shift(0, work.bottom - rcSheet.bottom);
  if (rcSheet.top < work.top) shift(0, work.top - rcSheet.top);
  HWND hOwner = GetParent(hSheet);
  POINT ptSheet{rcSheet.left, rcSheet.top};
  if (hOwner && (GetWindowLongPtrW(hSheet, GWL_STYLE) & WS_CHILD)) ScreenToClient(hOwner, &ptSheet);
  SetWindowPos(hSheet, nullptr, ptSheet.x, ptSheet.y, rcSheet.right - rcSheet.left, rcSheet.bottom - rcSheet.top,
               SWP_NOZORDER | SWP_NOACTIVATE);

  // The panel where the OK button was; the buttons below it (Apply too,
  // which an application's sheet keeps).
  constexpr INT kApplyButton = 0x3021;
  HWND hOk = GetDlgItem(hSheet, IDOK);
  HWND hCancel = GetDlgItem(hSheet, IDCANCEL);
  HWND hApply = GetDlgItem(hSheet, kApplyButton);
  RECT rcOk{};
  const LONG top = ChildRect(hSheet, hOk, &rcOk) ? rcOk.top : 0;
  SetWindowPos(hHost, nullptr, 6, top, hostWidth, hostHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  const LONG buttonsTop = top + hostHeight + nGap;
  for (HWND hButton : {hOk, hCancel, hApply}) {
    RECT rc{};
    if (ChildRect(hSheet, hButton, &rc))
      SetWindowPos(hButton, nullptr, rc.left, buttonsTop, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  }
  return hHost;
}

}  // namespace zv::uifeat
