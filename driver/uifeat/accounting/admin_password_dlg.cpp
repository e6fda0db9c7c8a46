// The administrator password dialogs (uifeat/admin_password_dlg.h).
#include "uifeat/admin_password_dlg.h"

#include <cstring>

#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

using namespace zv::ui;

namespace {

constexpr char kAdminPasswordValue[] = "Password";
constexpr UINT kConfirmCaption = 983, kSetCaption = 980;
constexpr UINT kMessageCaption = 1102, kCloseQuestion = 993;

}  // namespace

// ---- Confirmation ------------------------------------------------------------

CPsdConfDlg::CPsdConfDlg() = default;

CPsdConfDlg::~CPsdConfDlg() { WipeSecret(m_szTyped, sizeof(m_szTyped)); }

INT_PTR CPsdConfDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                             IdtPasswordEntry* pEntry) {
  m_pEntry = pEntry;
  if (m_pEntry) m_pEntry->Clear();
  const INT_PTR rc = RunModal(hParent, pMain, pCollection, kConfirmTemplate, kConfirmTemplateRtl, m_szTyped);
  m_pEntry = nullptr;
  return rc;
}

INT CPsdConfDlg::OnInitDialog(HWND hDlg) {
  InitPasswordDialog(hDlg, false, kConfirmCaption, m_wszCaption);
  return TRUE;
}

void CPsdConfDlg::OnCommand(HWND hDlg, WPARAM wParam) { OnConfirmCommand(hDlg, wParam, m_szTyped); }

void CPsdConfDlg::OnHelpMessage(HWND /*hDlg*/, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_HELP)
    OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kConfirmTemplate);
  else
    OnContextHelp(wParam, kConfirmTemplate);
}

void CPsdConfDlg::OnDestroy() {
  // The typed text goes to the Device page in memory; the setup record's
  // entry field stays empty.
  if (m_pSetup) WipeSecret(m_pSetup->szAdminPasswordEntry, sizeof(m_pSetup->szAdminPasswordEntry));
  if (!m_pEntry) return;
  m_pEntry->Clear();
  if (m_nResult != 1) return;
  const size_t n = strnlen(m_szTyped, sizeof(m_szTyped) - 1);
  std::memcpy(m_pEntry->szTyped, m_szTyped, n);
  std::memcpy(m_pEntry->szConfirmed, m_szTyped, n);
}

// ---- Set ---------------------------------------------------------------------

CPsdSetDlg::CPsdSetDlg() = default;

CPsdSetDlg::~CPsdSetDlg() { WipeBuffers(m_szNew, m_szConfirm); }

INT_PTR CPsdSetDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  return RunModal(hParent, pMain, pCollection, kSetTemplate, kSetTemplateRtl, m_szNew, m_szConfirm);
}

INT CPsdSetDlg::OnInitDialog(HWND hDlg) {
  InitPasswordDialog(hDlg, true, kSetCaption, m_wszCaption);
  return TRUE;
}

void CPsdSetDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  if (OnSetCommand(hDlg, wParam, m_szNew, m_szConfirm) || !OnSetOk(hDlg, m_szNew, m_szConfirm)) return;
  // Both empty: the dialog closes and the password stays, or the user goes
  // back to the field.
  if (ShowMessage(hDlg, kCloseQuestion, kMessageCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
    m_nResult = 0;
    EndDialog(hDlg, 0);
  } else {
    SelectField(hDlg, kNewPasswordEdit);
  }
}

void CPsdSetDlg::OnHelpMessage(HWND /*hDlg*/, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_HELP)
    OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kSetTemplate);
  else
    OnContextHelp(wParam, kSetTemplate);
}

void CPsdSetDlg::OnDestroy() {
  if (m_nResult != 1) return;
  BYTE stored[kStoredPasswordValueWidth] = {};
  // A failed write leaves the stored value as it was.
  WriteStoredValue(kAdminPasswordValue, m_szConfirm, stored);
  WipeSecret(stored, sizeof(stored));
}
