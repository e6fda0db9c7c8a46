// The user settings dialog of the Device page: the user name and department
// print jobs carry, the units the settings dialogs show, the user
// interface's language override and the help-file option. It edits the
// printer data's setup record in memory (the property sheet saves it) and
// writes "IsUserSetChange" and "UserLangID" itself; on a client of a shared
// printer the per-user "UserName", "IsUserSetChange" and "UserLangID".
#pragma once

#include "framework/ui/base_dlg.h"
#include "platform/types.h"

class CUserDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 203, kTemplateRtl = 225;
  static constexpr size_t kTextBytes = 260;
  static constexpr INT kTextChars = 31;

  CUserDlg();
  ~CUserDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection);
  WORD GetTemplateId();
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The language names: the primary language of a language id to its
  // string id (0 for none), and a chosen string id to the id stored.
  static UINT LanguageToStringId(WORD wLanguage);
  static WORD StringIdToLanguage(UINT uStringId);
  // The languages for which no override is offered.
  static bool IsSpecialLanguage(WORD wLanguage);
  // Every double quote removed; false when there was none.
  static bool StripQuotes(LPWSTR pszText);

  WORD GetSelectedLanguage() const { return m_wSelectedLanguage; }
  SHORT GetUnits() const { return m_sUnits; }

 private:
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnDestroy();
  void SetDlgTexts(HWND hDlg);
  void InitLanguageList(HWND hDlg);
  void HideLanguageGroup(HWND hDlg);
  void UpdateUnitButtons(HWND hDlg);
  void OnTextChange(HWND hDlg, INT nId);
  void StoreText(HWND hDlg, INT nId);
  void MoveUp(HWND hDlg, const INT* pIds, size_t nIds, INT dy);
  INT TopOf(HWND hDlg, INT nId);

  bool m_bOK = false;
  char m_szUserName[kTextBytes] = {};
  char m_szDepartment[kTextBytes] = {};
  WORD m_wDialogLanguage = 9;
  WORD m_wStringLanguage = 0;
  WORD m_wSelectedLanguage = 0;
  SHORT m_sUnits = 0;
  BYTE m_bOverride = 0;
  bool m_bHelpOption = false;
  bool m_bSettingText = false;
  WCHAR m_wszCaption[kResStringChars] = {};
};
