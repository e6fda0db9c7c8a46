// The one-page administrator settings dialog: the administrator password,
// the Quick Print tab options, associate profile, colour page count, the
// application name, the outside tool, the front-panel message, job
// accounting (switch, account-ID modes, account ID, the management-code
// list dialog) and user login (switch, modes, default login, the user-ID
// list dialog) on one window with OK, Cancel and the lock settings button.
// Groups the model lacks are hidden and the window shrinks by their height.
// It keeps its values in the members of the tabbed dialog (CAdminDlg2) and
// stores them as that dialog does for the controls both have; it stores no
// lock bit, e-mail setting or hide-lower-pane value. The Device page opens
// the tabbed dialog; this one is reached directly.
#pragma once

#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "uifeat/admin_dlg2.h"

class CAdminDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 11145, kTemplateRtl = 11146;
  static constexpr UINT kHelpId = 312;

  CAdminDlg();
  ~CAdminDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  WORD GetTemplateId() const { return IsRightToLeft() ? kTemplateRtl : kTemplate; }
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The values the dialog edits (the tabbed dialog's members).
  const CAdminDlg2& Values() const { return m_values; }
  // Pixels the window shrank by at initialisation.
  INT GetShrink() const { return m_nShrink; }

 private:
  INT_PTR OnInitDialog(HWND hDlg);
  void ShowValues(HWND hDlg);
  void HideMissingGroups(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnOk(HWND hDlg);
  void OnDestroy();
  void EnableGroups(HWND hDlg);
  void OpenManageCodeList(HWND hDlg);

  // The values, the default login's password among them (wiped with it).
  CAdminDlg2 m_values;
  UINT m_bOK = 0;
  INT m_nShrink = 0;
};

// The one-page dialog being shown.
extern CAdminDlg* g_pAdminDlg;
