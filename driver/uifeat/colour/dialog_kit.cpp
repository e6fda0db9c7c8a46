#include "colour/dialog_kit.h"

#include "framework/ui/dialog_helpers.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace zv::uifeat {

INT_PTR RunModalDialog(BaseDlg& dlg, HWND hParent, UINT uTemplate, DLGPROC pProc) {
  return DialogBoxParamW(dlg.GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, pProc,
                         reinterpret_cast<LPARAM>(&dlg));
}

bool HandleHelpMessage(BaseDlg& dlg, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD dwContext) {
  if (uMsg == WM_HELP) {
    dlg.OnHelp(reinterpret_cast<const HELPINFO*>(lParam), dwContext);
    return true;
  }
  if (uMsg == WM_CONTEXTMENU) {
    dlg.OnContextHelp(wParam, dwContext);
    return true;
  }
  return false;
}

void RefreshPanelProfile(CPanelDlg* pPanel) {
  if (pPanel)
    if (auto* pList = pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
}

void EnableDlgItems(HWND hDlg, std::initializer_list<INT> ids, bool bEnable) {
  for (INT id : ids) {
    if (bEnable)
      zv::ui::EnableDlgItem(hDlg, id);
    else
      zv::ui::DisableDlgItem(hDlg, id);
  }
}

void MoveDlgItemsBy(HWND hDlg, std::initializer_list<INT> ids, INT dx, INT dy) {
  for (INT id : ids) zv::ui::MoveDlgItemBy(hDlg, id, dx, dy);
}

RECT DlgItemRect(HWND hDlg, INT nId) {
  RECT rc{};
  zv::ui::GetDlgItemClientRect(hDlg, nId, &rc);
  return rc;
}

}  // namespace zv::uifeat
