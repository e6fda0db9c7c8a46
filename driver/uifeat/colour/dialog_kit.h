// What the colour, quality and font dialogs share around BaseDlg: running
// the dialog on its template with the object as creation parameter, the
// help messages, asking the preview panel to refresh its profile row, and
// enabling, moving and measuring groups of controls.
#pragma once

#include <initializer_list>

#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

class CPanelDlg;

namespace zv::uifeat {

// DialogBoxParamW on the dialog's resource module, template uTemplate, the
// procedure and the dialog as creation parameter.
INT_PTR RunModalDialog(BaseDlg& dlg, HWND hParent, UINT uTemplate, DLGPROC pProc);
// WM_HELP and WM_CONTEXTMENU with the help context: true when uMsg was one.
bool HandleHelpMessage(BaseDlg& dlg, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD dwContext);
// The panel's profile row is refreshed (nothing without a panel).
void RefreshPanelProfile(CPanelDlg* pPanel);
void EnableDlgItems(HWND hDlg, std::initializer_list<INT> ids, bool bEnable);
void MoveDlgItemsBy(HWND hDlg, std::initializer_list<INT> ids, INT dx, INT dy);
// The control's rectangle in the dialog's client coordinates (empty
// without the control).
RECT DlgItemRect(HWND hDlg, INT nId);

}  // namespace zv::uifeat
