// The ID-tracking password dialogs and the parts every password dialog
// shares (password_dlg.h).
#include "framework/ui/password_dlg.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui/help_files.h"
#include "framework/ui_manager_api.h"
#include "platform/htmlhelp.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

namespace {

constexpr char kIdtPasswordValue[] = "IDTPassword";
constexpr char kIdtPasswordCopyValue[] = "IDTPasswordCopy";
constexpr UINT kConfirmCaption = 8957, kWrongPassword = 3424, kSetCaption = 8959;
constexpr UINT kPasswordText = 984, kNewPasswordText = 981, kConfirmText = 982, kOkText = 915, kCancelText = 916;
constexpr UINT kMessageCaption = 1102, kRemoveQuestion = 992, kEmptyQuestion = 999;
constexpr DWORD kConfirmBigHelp = 256, kSetBigHelp = 255;

// The two texts are the same password: equal, each within its buffer.
bool SameText(const char* a, const char* b, size_t cch) {
  const size_t na = strnlen(a, cch), nb = strnlen(b, cch);
  return na < cch && nb < cch && na == nb && std::memcmp(a, b, na) == 0;
}

void CopyText(char* pszDst, size_t cbDst, const char* pszSrc) {
  const size_t n = strnlen(pszSrc, cbDst - 1);
  std::memcpy(pszDst, pszSrc, n);
  std::memset(pszDst + n, 0, cbDst - n);
}

}  // namespace

IdtPasswordEntry::~IdtPasswordEntry() { Clear(); }

void IdtPasswordEntry::Clear() {
  WipeSecret(szTyped, sizeof(szTyped));
  WipeSecret(szConfirmed, sizeof(szConfirmed));
}

namespace zv::ui {

bool ReadStoredPasswordValue(CApiPrinterData* pd, LPCSTR pszValueName, char* pszOut, DWORD* pcbValue) {
  std::memset(pszOut, 0, kPasswordBufferBytes + 1);
  if (pcbValue) *pcbValue = 0;
  if (!pd || !pszValueName) return true;
  DWORD cb = 0;
  pd->GetPrinterRegData(pszValueName, nullptr, &cb);
  if (cb == 0) return true;
  // A stored-form field is a few hundred bytes at most.
  constexpr DWORD kMaxValue = 4096;
  if (cb > kMaxValue) return false;
  std::vector<BYTE> value(cb, 0);
  DWORD cbRead = cb;
  bool bRead = false;
  if (pd->GetPrinterRegData(pszValueName, value.data(), &cbRead) && cbRead > 0 && cbRead <= cb) {
    if (pcbValue) *pcbValue = cbRead;
    const int width = static_cast<int>(cbRead < kStoredPasswordValueWidth ? cbRead : kStoredPasswordValueWidth);
    bRead = !HasNonZeroByte(value.data(), width) ||
            ReadStoredPassword(value.data(), width, pszOut, kPasswordBufferBytes + 1) >= 0;
  }
  if (!bRead) pszOut[0] = '\0';
  WipeSecret(value.data(), value.size());
  return bRead;
}

bool ReadSetupPasswordCopy(const PRINTER_SETUP* pSetup, char* pszOut) {
  std::memset(pszOut, 0, kPasswordBufferBytes + 1);
  if (!pSetup) return false;
  if (!HasNonZeroByte(pSetup->abGuiLockPassword, kSetupGuiLockPasswordWidth)) return true;
  if (ReadStoredPassword(pSetup->abGuiLockPassword, kSetupGuiLockPasswordWidth, pszOut, kPasswordBufferBytes + 1) >=
      0)
    return true;
  pszOut[0] = '\0';
  return false;
}

bool SamePasswordText(const char* a, const char* b) { return a && b && SameText(a, b, kPasswordBufferBytes); }

PasswordDlgBase::~PasswordDlgBase() = default;

UINT PasswordDlgBase::CheckNewPassword(const char* pszNew, const char* pszConfirm) {
  const size_t n = pszNew ? strnlen(pszNew, kPasswordBufferBytes) : 0;
  if (n < kMinPasswordBytes || n > static_cast<size_t>(kPasswordFieldChars)) return 995;
  if (!pszConfirm || !SameText(pszNew, pszConfirm, kPasswordBufferBytes)) return 994;
  return 0;
}

WORD PasswordDlgBase::ChooseTemplate(WORD wTemplate, WORD wRtlTemplate) {
  if (GetVariant() == BaseDlgVariant::kProfile) InitDialogFont();
  const BYTE bLanguage = LOBYTE(GetLanguage());
  if (bLanguage == 41) return m_bPersianLeftToRight ? wTemplate : wRtlTemplate;
  return (bLanguage == 1 || bLanguage == 13) ? wRtlTemplate : wTemplate;
}

void PasswordDlgBase::PrepareFields(HWND hDlg, const INT* pIds, INT nIds) {
  const BYTE bLanguage = LOBYTE(m_wLanguage);
  HFONT hFont = (bLanguage == 17 || bLanguage == 192 || bLanguage == 193) ? GetUIFont() : m_hSmallFont;
  for (INT i = 0; i < nIds; ++i) {
    SendDlgItemMessageW(hDlg, pIds[i], EM_LIMITTEXT, kPasswordFieldChars, 0);
    if (hFont) SendDlgItemMessageW(hDlg, pIds[i], WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
  }
}

void PasswordDlgBase::ReadField(HWND hDlg, INT nCtrlId, char* pszBuffer) {
  // Through the wide text and the dialog's code page, so that the byte
  // length is the one the length rules count.
  WCHAR wsz[kPasswordFieldChars * 2 + 2] = {};
  GetDlgItemTextW(hDlg, nCtrlId, wsz, static_cast<int>(std::size(wsz)));
  WipeSecret(pszBuffer, kPasswordBufferBytes);
  CopyString(pszBuffer, kPasswordBufferBytes, wsz, true);
  WipeSecret(wsz, sizeof(wsz));
}

void PasswordDlgBase::WipeBuffers(char* pszFirst, char* pszSecond) {
  if (pszFirst) WipeSecret(pszFirst, kPasswordBufferBytes);
  if (pszSecond) WipeSecret(pszSecond, kPasswordBufferBytes);
}

void PasswordDlgBase::SelectField(HWND hDlg, INT nCtrlId) {
  HWND h = GetDlgItem(hDlg, nCtrlId);
  if (!h) return;
  SetFocus(h);
  SendMessageW(h, EM_SETSEL, 0, -1);
}

void PasswordDlgBase::ResetFields(HWND hDlg, INT nFirst, char* pszFirst, INT nSecond, char* pszSecond) {
  SetDlgItemTextW(hDlg, nFirst, u"");
  SetDlgItemTextW(hDlg, nSecond, u"");
  WipeSecret(pszFirst, kPasswordBufferBytes);
  WipeSecret(pszSecond, kPasswordBufferBytes);
  if (HWND h = GetDlgItem(hDlg, nFirst)) SetFocus(h);
}

bool PasswordDlgBase::OnSetOk(HWND hDlg, char* pszNew, char* pszConfirm) {
  ReadField(hDlg, kNewPasswordEdit, pszNew);
  ReadField(hDlg, kPasswordEdit, pszConfirm);
  if (!pszNew[0]) {
    if (!pszConfirm[0]) return true;
    SelectField(hDlg, kNewPasswordEdit);
    return false;
  }
  const UINT uMessage = CheckNewPassword(pszNew, pszConfirm);
  if (uMessage == 0) {
    m_nResult = 1;
    EndDialog(hDlg, 1);
    return false;
  }
  ShowMessage(hDlg, uMessage, kMessageCaption, MB_OK | MB_ICONWARNING);
  ResetFields(hDlg, kNewPasswordEdit, pszNew, kPasswordEdit, pszConfirm);
  return false;
}

bool PasswordDlgBase::WriteStoredValue(LPCSTR pszValueName, const char* pszText, BYTE* pStored) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pStored) return false;
  // An empty text is no password: 32 zero bytes.
  if (!WriteStoredPassword(pStored, kStoredPasswordValueWidth, pszText ? pszText : "")) return false;
  return pd->SetPrinterRegData(pszValueName, REG_SZ, pStored, kStoredPasswordValueWidth);
}

bool PasswordDlgBase::ReadStoredValue(LPCSTR pszValueName, char* pszOut, DWORD* pcbValue) {
  return ReadStoredPasswordValue(GetPrinterData(), pszValueName, pszOut, pcbValue);
}

bool PasswordDlgBase::ShowWinHelpContextMenu(HWND hDlg, WPARAM wParam, const DWORD* pIds) {
  CApiPrinterData* pd = GetPrinterData();
  LPCWSTR pszDir = pd ? pd->GetDriverDirectory() : nullptr;
  const std::u16string path = ChooseContextHelpPath(pszDir ? pszDir : u"", LOBYTE(m_wLanguage));
  if (path.empty()) return false;
  HWND hControl = wParam ? reinterpret_cast<HWND>(wParam) : hDlg;
  return WinHelpW(hControl, path.c_str(), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(pIds)) != FALSE;
}

void PasswordDlgBase::InitPasswordDialog(HWND hDlg, bool bSet, UINT uCaptionId, LPWSTR pszCaption) {
  const DlgCaptionString captions[] = {{static_cast<WORD>(uCaptionId), pszCaption, kResStringChars}};
  if (bSet) {
    const DlgControlString controls[] = {{static_cast<WORD>(kNewPasswordLabel), kNewPasswordText},
                                         {static_cast<WORD>(kConfirmPasswordLabel), kConfirmText},
                                         {IDOK, kOkText},
                                         {IDCANCEL, kCancelText}};
    LoadDlgStrings(hDlg, controls, 4, captions, 1);
    ReLayOutControls(hDlg, kSetTemplate);
    const INT ids[] = {kNewPasswordEdit, kPasswordEdit};
    PrepareFields(hDlg, ids, 2);
    return;
  }
  const DlgControlString controls[] = {
      {static_cast<WORD>(kPasswordLabel), kPasswordText}, {IDOK, kOkText}, {IDCANCEL, kCancelText}};
  LoadDlgStrings(hDlg, controls, 3, captions, 1);
  ReLayOutControls(hDlg, kConfirmTemplate);
  const INT ids[] = {kPasswordEdit};
  PrepareFields(hDlg, ids, 1);
}

void PasswordDlgBase::OnConfirmCommand(HWND hDlg, WPARAM wParam, char* pszTyped) {
  switch (LOWORD(wParam)) {
    case IDOK:
      ReadField(hDlg, kPasswordEdit, pszTyped);
      m_nResult = 1;
      EndDialog(hDlg, 1);
      break;
    case IDCANCEL:
      m_nResult = 0;
      EndDialog(hDlg, 0);
      break;
    case kPasswordEdit:
      if (HIWORD(wParam) == EN_KILLFOCUS) ReadField(hDlg, kPasswordEdit, pszTyped);
      break;
    default:
      break;
  }
}

bool PasswordDlgBase::OnSetCommand(HWND hDlg, WPARAM wParam, char* pszNew, char* pszConfirm) {
  switch (LOWORD(wParam)) {
    case IDOK:
      return false;
    case IDCANCEL:
      m_nResult = 0;
      EndDialog(hDlg, 0);
      break;
    case kNewPasswordEdit:
      if (HIWORD(wParam) == EN_KILLFOCUS) ReadField(hDlg, kNewPasswordEdit, pszNew);
      break;
    case kPasswordEdit:
      if (HIWORD(wParam) == EN_KILLFOCUS) ReadField(hDlg, kPasswordEdit, pszConfirm);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace zv::ui

using namespace zv::ui;

// ---- Confirmation ------------------------------------------------------------

CIDTrkPsdConfDlg::CIDTrkPsdConfDlg() = default;

CIDTrkPsdConfDlg::CIDTrkPsdConfDlg(BaseDlgVariant variant) : PasswordDlg(variant) {}

CIDTrkPsdConfDlg::~CIDTrkPsdConfDlg() { WipeSecret(m_szTyped, sizeof(m_szTyped)); }

INT_PTR CIDTrkPsdConfDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                                  IdtPasswordEntry* pEntry, bool bPageModeOnly) {
  m_pEntry = pEntry;
  m_bPageModeOnly = bPageModeOnly;
  m_bPersianLeftToRight = !m_options.bPersianRightToLeft;
  if (m_pEntry) m_pEntry->Clear();
  const INT_PTR rc = RunModal(hParent, pMain, pCollection, kConfirmTemplate, kConfirmTemplateRtl, m_szTyped);
  m_pEntry = nullptr;
  m_bPageModeOnly = false;
  return rc;
}

INT_PTR CIDTrkPsdConfDlg::Run(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                              IdtPasswordEntry* pEntry) {
  CIDTrkPsdConfDlg dlg;
  const INT_PTR rc = dlg.DoModal(hParent, pMain, pCollection, pEntry);
  return rc < 0 ? 0 : rc;
}

INT_PTR CIDTrkPsdConfDlg::RunPageMode(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                                      IdtPasswordEntry* pEntry) {
  CIDTrkPsdConfDlg dlg;
  const INT_PTR rc = dlg.DoModal(hParent, pMain, pCollection, pEntry, true);
  return rc < 0 ? 0 : rc;
}

INT CIDTrkPsdConfDlg::GetCurrentPageId() const {
  CApiUIManager* pManager = m_pCtrlCollection ? m_pCtrlCollection->GetUIManager() : nullptr;
  const INT nPage = pManager ? pManager->GetHelpPageId() : 0;
  return (nPage >= kFirstDocumentPage && nPage <= kLastDocumentPage) ? nPage : kAdministratorPage;
}

INT CIDTrkPsdConfDlg::OnInitDialog(HWND hDlg) {
  InitPasswordDialog(hDlg, false, kConfirmCaption, m_wszCaption);
  return TRUE;
}

void CIDTrkPsdConfDlg::OnCommand(HWND hDlg, WPARAM wParam) { OnConfirmCommand(hDlg, wParam, m_szTyped); }

void CIDTrkPsdConfDlg::OnHelpMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_HELP) {
    OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kConfirmBigHelp);
    return;
  }
  static const DWORD kIds[] = {static_cast<DWORD>(kPasswordLabel), 893, static_cast<DWORD>(kPasswordEdit), 893,
                               IDOK, 124, IDCANCEL, 125, 0, 0};
  ShowWinHelpContextMenu(hDlg, wParam, kIds);
}

void CIDTrkPsdConfDlg::OnDestroy() {
  if (!IsAdministratorMode()) {
    // Page mode: the typed text goes to the page in memory; the setup
    // record's entry field never holds it.
    if (m_pSetup) WipeSecret(m_pSetup->szIDTPasswordEntry, sizeof(m_pSetup->szIDTPasswordEntry));
    if (!m_pEntry) return;
    m_pEntry->Clear();
    if (m_nResult != 1) return;
    CopyText(m_pEntry->szTyped, IdtPasswordEntry::kChars, m_szTyped);
    // The password this session set or confirmed, when the record keeps
    // one; else the typed text stands for itself.
    char szKept[kPasswordBufferBytes + 1] = {};
    if (m_pSetup && HasNonZeroByte(m_pSetup->abGuiLockPassword, kSetupGuiLockPasswordWidth) &&
        ReadStoredPassword(m_pSetup->abGuiLockPassword, kSetupGuiLockPasswordWidth, szKept, sizeof(szKept)) > 0)
      CopyText(m_pEntry->szConfirmed, IdtPasswordEntry::kChars, szKept);
    else
      CopyText(m_pEntry->szConfirmed, IdtPasswordEntry::kChars, m_szTyped);
    WipeSecret(szKept, sizeof(szKept));
    return;
  }
  if (m_nResult != 1) return;
  // Administrator mode: the right password removes the stored one. A value
  // that cannot be deciphered matches nothing; the profile module's use
  // also wants the password the setup record keeps.
  char szStored[kPasswordBufferBytes + 1] = {};
  DWORD cbValue = 0;
  bool bSame = ReadStoredValue(kIdtPasswordValue, szStored, &cbValue) && SamePasswordText(szStored, m_szTyped);
  WipeSecret(szStored, sizeof(szStored));
  if (bSame && m_options.bMatchSetupCopy) {
    char szKept[kPasswordBufferBytes + 1] = {};
    bSame = ReadSetupPasswordCopy(m_pSetup, szKept) && SamePasswordText(szKept, m_szTyped);
    WipeSecret(szKept, sizeof(szKept));
  }
  if (bSame) {
    CApiPrinterData* pd = GetPrinterData();
    if (pd && cbValue > 0) {
      std::vector<BYTE> zeros(cbValue, 0);
      if (!pd->SetPrinterRegData(kIdtPasswordValue, REG_SZ, zeros.data(), cbValue)) {
        // Still stored: the opener stays locked, and so does the record.
        DebugPrint("CIDTrkPsdConfDlg: IDTPassword could not be removed\n");
        return;
      }
    }
    if (m_pSetup) std::memset(m_pSetup->abGuiLockPassword, 0, sizeof(m_pSetup->abGuiLockPassword));
    return;
  }
  if (m_options.bRightToLeftWarning) {
    ShowMessage(m_hParent, kWrongPassword, kConfirmCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  WCHAR wszText[kResStringChars];
  WCHAR wszCaption[kResStringChars];
  LoadUiString(GetPrinterData(), kWrongPassword, wszText, kResStringChars);
  LoadUiString(GetPrinterData(), kConfirmCaption, wszCaption, kResStringChars);
  MessageBoxW(m_hParent, wszText, wszCaption, MB_OK | MB_ICONWARNING);
}

// ---- Set ---------------------------------------------------------------------

CIDTrkPsdSetDlg::CIDTrkPsdSetDlg() = default;

CIDTrkPsdSetDlg::~CIDTrkPsdSetDlg() { WipeBuffers(m_szNew, m_szConfirm); }

INT_PTR CIDTrkPsdSetDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  return RunModal(hParent, pMain, pCollection, kSetTemplate, kSetTemplateRtl, m_szNew, m_szConfirm);
}

bool CIDTrkPsdSetDlg::HasStoredPassword() {
  char szStored[kPasswordBufferBytes + 1] = {};
  ReadStoredValue(kIdtPasswordValue, szStored);
  const bool bStored = szStored[0] != '\0';
  WipeSecret(szStored, sizeof(szStored));
  return bStored;
}

INT CIDTrkPsdSetDlg::OnInitDialog(HWND hDlg) {
  InitPasswordDialog(hDlg, true, kSetCaption, m_wszCaption);
  return TRUE;
}

void CIDTrkPsdSetDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  if (OnSetCommand(hDlg, wParam, m_szNew, m_szConfirm) || !OnSetOk(hDlg, m_szNew, m_szConfirm)) return;
  if (HasStoredPassword()) {
    // Both empty with a password stored: the password goes.
    if (ShowMessage(hDlg, kRemoveQuestion, kMessageCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
      if (m_pSetup) WipeSecret(m_pSetup->szAdminPasswordEntry, sizeof(m_pSetup->szAdminPasswordEntry));
      m_nResult = 1;
      EndDialog(hDlg, 1);
    } else {
      SelectField(hDlg, kNewPasswordEdit);
    }
  } else if (ShowMessage(hDlg, kEmptyQuestion, kMessageCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
    SelectField(hDlg, kNewPasswordEdit);
  } else {
    m_nResult = 0;
    EndDialog(hDlg, 0);
  }
}

void CIDTrkPsdSetDlg::OnHelpMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_HELP) {
    OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kSetBigHelp);
    return;
  }
  static const DWORD kIds[] = {static_cast<DWORD>(kNewPasswordLabel),     892, static_cast<DWORD>(kNewPasswordEdit), 892,
                               static_cast<DWORD>(kConfirmPasswordLabel), 892, static_cast<DWORD>(kPasswordEdit),    892,
                               IDOK,                                      124, IDCANCEL,                             125,
                               0,                                         0};
  ShowWinHelpContextMenu(hDlg, wParam, kIds);
}

void CIDTrkPsdSetDlg::OnDestroy() {
  if (m_nResult != 1) return;
  // The confirmation (the new password, or empty for a removal): the
  // record keeps its stored form for the session, printer data the value
  // and its copy.
  if (m_pSetup && !WriteStoredPassword(m_pSetup->abGuiLockPassword, kSetupGuiLockPasswordWidth, m_szConfirm))
    std::memset(m_pSetup->abGuiLockPassword, 0, sizeof(m_pSetup->abGuiLockPassword));
  BYTE stored[kStoredPasswordValueWidth] = {};
  if (!WriteStoredValue(kIdtPasswordValue, m_szConfirm, stored)) {
    WipeSecret(stored, sizeof(stored));
    return;
  }
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->SetPrinterRegData(kIdtPasswordCopyValue, REG_SZ, stored, kStoredPasswordValueWidth))
    DebugPrint("Failed to duplicate IDTPassword!\n");
  WipeSecret(stored, sizeof(stored));
}
