// CAppProfileDlg: the modal list of the application bindings (an
// application's executable printing with a stored profile), read from the
// printer's data or the user's store, kept in application-name order, at
// most 25, and written back only when the list is closed with OK.
#pragma once

#include <vector>

#include "framework/profile_api.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"

class CApiCtrlSetCollection;
struct PDMAIN;

// Templates: left to right, and right to left (languages 1, 13, 41).
inline constexpr UINT kAppProfileListTemplate = 393;
inline constexpr UINT kAppProfileListTemplateRtl = 11194;

class CAppProfileDlg : public BaseDlg {
 public:
  CAppProfileDlg();
  ~CAppProfileDlg() override;

  // Runs the list over hParent; IDOK after OK (the bindings written), 0
  // after Cancel, -1 when the dialog could not be made.
  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pOwner, HANDLE hPrinter);
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  const std::vector<ProfileAppLink>& GetBindings() const { return m_links; }
  bool IsReadOnly() const { return m_bReadOnly; }

 private:
  template <typename Dialog>
  friend INT_PTR DispatchToDialog(Dialog*, HWND, UINT, WPARAM, LPARAM);
  INT_PTR OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hWnd);
  // Whether the store holds profiles (the bindings name them).
  bool HasProfiles(bool bPrinterData);
  void FillList();
  void EnableAdd();
  void DeleteSelected();
  // Add and Edit: the binding editor on the list, then the rows again.
  void RunEditor(bool bEdit);
  bool ProfileLocked() const;
  bool ListLocked() const;

  static CAppProfileDlg* s_pCurrent;
  PDMAIN* m_pMain = nullptr;
  HANDLE m_hPrinter = nullptr;
  HWND m_hList = nullptr;
  std::vector<ProfileAppLink> m_links;
  bool m_bUserStore = false;
  bool m_bReadOnly = false;
  bool m_bColumns = false;
  INT m_nResult = 0;
};
