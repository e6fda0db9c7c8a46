// Free helpers of the driver's dialogs and pages: control state and
// geometry, texts, fonts, list-view texts, host names, file lines, registry
// reads, and the transparent bitmaps of the status and About dialogs.
// One copy for every dialog; the dialog bases' members of these names call
// them. A missing control is left alone by every control helper.
#pragma once

#include <cstddef>

#include "framework/ui/dialog_text.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::ui {

// ---- Control state and geometry -------------------------------------------

void EnableDlgItem(HWND hDlg, INT nCtrlId);
void DisableDlgItem(HWND hDlg, INT nCtrlId);
void ShowDlgItem(HWND hDlg, INT nCtrlId);
void HideDlgItem(HWND hDlg, INT nCtrlId);
// The point (screen coordinates) lies inside the control's window rectangle.
bool IsPointInDlgItem(HWND hDlg, INT nCtrlId, POINT ptScreen);
// Width and height grow by dx and dy pixels (never below 0).
void ResizeDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy);
// The control moves by dx and dy pixels in the dialog.
void MoveDlgItemBy(HWND hDlg, INT nCtrlId, INT dx, INT dy);
// A rectangle in screen coordinates into the client coordinates of hWnd.
void ScreenRectToClient(HWND hWnd, RECT* pRect);
// The control's window rectangle in the dialog's client coordinates; false
// (an empty rectangle) without the control.
bool GetDlgItemClientRect(HWND hDlg, INT nCtrlId, RECT* pRect);

}  // namespace zv::ui
