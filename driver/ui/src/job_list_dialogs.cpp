// The job e-mail and user-login list dialogs.
#include "ui/job_list_dialogs.h"

#include "framework/printer_data.h"

namespace zv::ui {

namespace {
JobEmailListDlg* g_pCurrentEmailDlg = nullptr;
UserLoginListDlg* g_pCurrentLoginDlg = nullptr;
}  // namespace

JobEmailListDlg::JobEmailListDlg() { g_pCurrentEmailDlg = this; }
JobEmailListDlg::~JobEmailListDlg() {
  if (g_pCurrentEmailDlg == this) g_pCurrentEmailDlg = nullptr;
}
JobEmailListDlg* JobEmailListDlg::Current() { return g_pCurrentEmailDlg; }

INT_PTR JobEmailListDlg::Run(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData) {
  g_pCurrentEmailDlg = this;
  m_hOwner = hOwner;
  m_hTemplates = hTemplates;
  m_pData = pData;
  return -1;
}

INT_PTR JobEmailListDlg::DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT JobEmailListDlg::ChooseTemplate() { return 172; }

UserLoginListDlg::UserLoginListDlg() { g_pCurrentLoginDlg = this; }
UserLoginListDlg::~UserLoginListDlg() {
  delete[] m_pszName;
  if (g_pCurrentLoginDlg == this) g_pCurrentLoginDlg = nullptr;
}
UserLoginListDlg* UserLoginListDlg::Current() { return g_pCurrentLoginDlg; }

INT_PTR UserLoginListDlg::Run(HWND hOwner, HINSTANCE hTemplates, CPrinterData* pData) {
  g_pCurrentLoginDlg = this;
  m_hOwner = hOwner;
  m_hTemplates = hTemplates;
  m_pData = pData;
  return -1;
}

INT_PTR UserLoginListDlg::DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT UserLoginListDlg::CheckUserName(LPCWSTR, UINT, WORD) { return -1; }
INT UserLoginListDlg::ChooseTemplate() { return 110; }

}  // namespace zv::ui
