// The legal notice dialog: one long text of the resource module in a
// read-only box, closed with OK.
#include <iterator>

#include "colour/dialog_kit.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "uifeat/about_dlg.h"

using namespace zv::uifeat::legalnotice;

INT_PTR CAboutLglNtcDlg::DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner) {
  Init(hParent, pMainPrivateData, pOwner);
  if (!GetPrinterData() || !GetResourceInstance()) return -1;
  const INT_PTR r = zv::uifeat::RunModalDialog(*this, hParent, kTemplate, &DlgProc);
  return r < 0 ? r : m_nResult;
}

// No help: WM_HELP and WM_CONTEXTMENU are left unanswered.
INT_PTR CAboutLglNtcDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CAboutLglNtcDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  if (uMsg == WM_INITDIALOG) {
    self->OnInitDialog(hDlg);
  } else if (uMsg == WM_COMMAND) {
    const INT nId = LOWORD(wParam);
    if (nId == IDOK || nId == IDCANCEL) {
      self->m_nResult = nId == IDOK ? 1 : 0;
      EndDialog(hDlg, self->m_nResult);
    }
  }
  return FALSE;
}

BOOL CAboutLglNtcDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {{IDOK, 1980}};
  zv::ui::DlgCaptionString captions[] = {{2052, m_szCaption, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, m_szCaption);
  // The notice, cut to its buffer.
  m_szText[0] = 0;
  if (CApiPrinterData* pd = GetPrinterData())
    pd->GetString(2050, m_szText, static_cast<UINT>(std::size(m_szText)), nullptr, 0);
  m_szText[std::size(m_szText) - 1] = 0;
  SetDlgItemTextW(hDlg, kText, m_szText);
  ReLayOutControls(hDlg, kTemplate);
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}
