// The user-ID edit dialog: one user-login entry (login user ID, password,
// Windows user name) added or edited for the user-ID list of the
// administrator dialog and of the user-ID list dialog. The dialog checks the
// characters and lengths of what is typed; whether the ID or the user name
// is taken is the opener's business after OK.
#pragma once

#include <string>

#include "framework/ui/base_dlg.h"
#include "platform/types.h"

class ManageUserIDEditDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 1068, kTemplateRtl = 1070;
  static constexpr INT kAddMode = 0, kEditMode = 1;
  // The caller's buffers: the ID of 643 bytes, the password and the user
  // name of 129 bytes each (UTF-8). Written only when OK is accepted.
  static constexpr size_t kUserIDBytes = 643, kPasswordBytes = 129, kUserNameBytes = 129;
  static constexpr INT kUserNameChars = 20;

  ManageUserIDEditDlg(INT nMode, char* pszUserID, char* pszPassword, char* pszUserName);
  ~ManageUserIDEditDlg() override;

  // True when the dialog ended with OK.
  bool DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection);
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The character rule of the ID and password boxes (type 0 digits; type 1
  // characters up to two UTF-8 bytes, or ASCII and Japanese when the model
  // allows them); sets the kana and wide flags.
  bool IsAllowedText(const char* pszText);
  INT GetMaxIDLength() const { return m_nMaxID; }

 private:
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnUserIDChange(HWND hDlg);
  void OnPasswordChange(HWND hDlg);
  void OnUserNameChange(HWND hDlg);
  void OnOk(HWND hDlg);
  UINT Title() const;
  WORD LoginType() const;

  INT m_nMode;
  char* m_pszUserID;
  char* m_pszPassword;
  char* m_pszUserName;
  INT m_nMaxID = 16;
  std::string m_lastID;
  char m_szLastPassword[kPasswordBytes] = {};
  bool m_bNameFollowsID = false;
  BYTE m_bKana = 0;
  BYTE m_bWide = 0;
  INT m_nResult = 0;
  bool m_bSetting = false;
};

// The one edit dialog open in the process.
extern ManageUserIDEditDlg* g_pManageUserIDEditDlg;
