/*
 * DoModal stores its three arguments in the object and returns IDCANCEL at once.
 */
#include "uifeat/about_dlg.h"

#include "platform/msgbox.h"

INT_PTR CAboutDlg::DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner) {
  m_hParent = hParent;
  m_pMainPrivateData = pMainPrivateData;
  m_pOwner = pOwner;
  return IDCANCEL;
}
