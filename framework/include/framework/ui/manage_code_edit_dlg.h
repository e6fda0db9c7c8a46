// The management-code edit dialog: one management code (job-accounting
// code) added (mode 0) or edited (mode 1) with its description and the user
// names assigned to it. The opener hands in its buffers and, for the check
// that a user name belongs to no other code, its code list; it stores the
// result itself after OK. The dialog reads and writes no printer data.
//
// The device-login modes 2 and 3 of the job-accounting retrieval share the
// class's templates and come with that retrieval.
#pragma once

#include <string>
#include <vector>

#include "framework/manage_code_list.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"

struct DRAWITEMSTRUCT;

class ManageCodeEditDlg : public BaseDlg {
 public:
  static constexpr INT kAddMode = 0, kEditMode = 1;
  static constexpr INT kUserNames = 100;
  static constexpr size_t kCodeChars = 9, kDescriptionChars = 33, kUserNameChars = 21;
  static constexpr WORD kTemplate = 666, kTemplateRtl = 677;
  // Controls.
  static constexpr INT kCodeEdit = 1508, kDescriptionEdit = 1061, kUserNameEdit = 5423, kUserNameList = 1063;
  static constexpr INT kAddButton = 3, kDeleteButton = 4;
  // Messages and captions.
  static constexpr UINT kAddCaption = 923, kEditCaption = 924, kNameTakenText = 3474;
  static constexpr UINT k8DigitsText = 988, k47DigitsText = 974, k47DigitsCaption = 975;

  using UserNameBuffers = WCHAR (*)[kUserNameChars];

  // Wide form: the code (kCodeChars), the description (kDescriptionChars;
  // null shows a single space) and kUserNames user-name buffers.
  ManageCodeEditDlg(INT nMode, LPWSTR pszCode, LPWSTR pszDescription, UserNameBuffers pUserNames);
  // Narrow form of the list dialogs: a code of cbCode bytes (8 or 9, the
  // terminator included) and a description of 33 bytes, in the dialog's code
  // page; no user names.
  ManageCodeEditDlg(INT nMode, LPSTR pszCode, size_t cbCode, LPSTR pszDescription);
  ~ManageCodeEditDlg() override;

  // The opener's list, for the user-name check against the other codes.
  void SetCodeList(const ManageCodeList* pList, INT nRecords);
  // True when the dialog ended with OK (the buffers then hold the result).
  bool DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection);
  WORD GetTemplateId() const;
  INT GetResult() const { return m_nResult; }

  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

 private:
  INT_PTR OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnCodeChange(HWND hDlg);
  void OnDescriptionChange(HWND hDlg);
  void OnUserNameChange(HWND hDlg);
  void OnAdd(HWND hDlg);
  void OnDelete(HWND hDlg);
  void OnSelChange(HWND hDlg);
  void OnOk(HWND hDlg);
  void OnDrawItem(const DRAWITEMSTRUCT* pItem);
  bool Is8Digits() const;
  bool IsNameRefused(const std::u16string& name) const;
  bool IsNameInList(const std::u16string& name) const;
  bool IsNameInOtherCodes(const std::u16string& name) const;
  std::u16string FieldText(HWND hDlg, INT nCtrlId, INT cchMax) const;
  std::u16string ListText(HWND hDlg, INT nIndex) const;
  INT UserCount(HWND hDlg) const;
  void SelectFieldText(HWND hDlg, INT nCtrlId);
  void AfterListChange(HWND hDlg);
  void SortUserNames(HWND hDlg);
  WORD Caption() const { return static_cast<WORD>(m_nMode == kAddMode ? kAddCaption : kEditCaption); }

  INT m_nMode = kAddMode;
  LPWSTR m_pszCode = nullptr;
  LPWSTR m_pszDescription = nullptr;
  UserNameBuffers m_pUserNames = nullptr;
  // The narrow form's own buffers and the caller's.
  WCHAR m_wszCode[kCodeChars] = {};
  WCHAR m_wszDescription[kDescriptionChars] = {};
  LPSTR m_pszCodeA = nullptr;
  size_t m_cbCodeA = 0;
  LPSTR m_pszDescriptionA = nullptr;

  std::u16string m_workingCode;
  std::u16string m_openedCode;
  INT m_nUserCount = 0;
  bool m_bPendingRename = false;
  INT m_nLastSelected = -1;
  std::u16string m_lastDeleted;
  const ManageCodeList* m_pCodeList = nullptr;
  INT m_nCodeRecords = 0;
  INT m_nResult = 0;
  bool m_bUpdating = false;
};
