// CAppProfileAddEditDlg: the modal editor of one application binding of
// the application-profile list: the shown name, the program (from the
// offered applications or typed or browsed, a ".exe" file name) and the
// stored profile it prints with. OK puts the binding into the list it
// borrows (a binding of the same program is replaced once the user agrees).
#pragma once

#include <string>
#include <vector>

#include "framework/profile_api.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "profile/default_app_list.h"

class CApiCtrlSetCollection;
struct PDMAIN;

inline constexpr UINT kAppBindingTemplate = 394;
inline constexpr UINT kAppBindingTemplateRtl = 11195;

class CAppProfileAddEditDlg : public BaseDlg {
 public:
  // nMode 0 adds, 1 edits the binding of the given values.
  CAppProfileAddEditDlg(INT nMode, LPCSTR pszAppName, LPCSTR pszExe, LPCSTR pszProfile, BYTE bFlag);
  ~CAppProfileAddEditDlg() override;

  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pOwner, HANDLE hPrinter,
              std::vector<ProfileAppLink>* pLinks);
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The program's file name ends in ".exe", in any case.
  static bool HasExeExtension(const std::string& exe);

 private:
  template <typename Dialog>
  friend INT_PTR DispatchToDialog(Dialog*, HWND, UINT, WPARAM, LPARAM);
  INT_PTR OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hWnd);
  void ApplyOkRule();
  // Source 0: the program from the offered applications; 1: typed or
  // browsed. bCheck sets the two option buttons too.
  void SetSource(INT nSource, bool bCheck);
  void OnOk();
  void OnProfileChanged();
  bool BrowseExecutable();
  std::string ReadTrimmed(INT nId) const;
  std::string ChosenExecutable() const;
  bool Locked() const;

  static CAppProfileAddEditDlg* s_pCurrent;
  INT m_nMode = 0;
  std::string m_prevApp, m_prevExe, m_prevProfile;
  BYTE m_bFlag = 0;
  PDMAIN* m_pMain = nullptr;
  HANDLE m_hPrinter = nullptr;
  std::vector<ProfileAppLink>* m_pLinks = nullptr;
  std::vector<ProfileTableRecord> m_table;
  std::vector<DefaultApp> m_apps;
  HWND m_hList = nullptr;
  HFONT m_hListFont = nullptr;
  HFONT m_hDropDownFont = nullptr;
  INT m_nSource = 0;
  INT m_nResult = 0;
  bool m_bReplace = false;
  std::string m_app, m_exe, m_profile, m_description;
  INT m_nRegNum = 0;
};
