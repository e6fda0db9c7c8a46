// The client settings dialog's frame (uifeat/admin_client_dlg.h): the
// template by the setup record and the model, the order of WM_INITDIALOG,
// the control texts, the e-mail part, help, OK and the teardown.
#include "uifeat/admin_client_dlg.h"

#include "admin/admin_client_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/password_cipher.h"
#include "framework/policy_mgr_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

using zv::ui::DlgControlString;
using zv::uifeat::client::FieldText;

namespace {

constexpr UINT kCaptionString = 8521;
constexpr char kEmailValue[] = "ZvJobEmailClient";
constexpr DWORD kContextHelp = 312;
constexpr UINT kEmailCaption = 8599;

constexpr DlgControlString kJobAccountingTexts[] = {{5127, 969}, {5126, 930},  {11, 5903}, {5156, 8590},
                                                    {5265, 8592}, {1, 915}, {2, 916}};
constexpr DlgControlString kUserLoginTexts[] = {{5139, 3412}, {5140, 3413}, {1903, 3414}, {1904, 3405}, {11, 5903},
                                                {5156, 8590}, {5265, 8592}, {1, 915},     {2, 916}};
constexpr DlgControlString kUserLoginTextsLong[] = {{5139, 3412}, {5140, 3441}, {1903, 3442}, {1904, 3405}, {11, 5903},
                                                    {5156, 8590}, {5265, 8592}, {1, 915},     {2, 916}};
constexpr DlgControlString kPanelTexts[] = {{5156, 8590}, {5265, 8592}, {5268, 5903}, {1, 915}, {2, 916}};
constexpr DlgControlString kEmailTexts[] = {{5156, 8590}, {5265, 8592}, {11, 5903}, {1, 915}, {2, 916}};

// The language low bytes whose labels carry their mnemonic in parentheses.
bool ParenthesisedMnemonic(BYTE bLanguage) {
  for (BYTE b : {1, 13, 17, 18, 30, 41, 192, 193})
    if (bLanguage == b) return true;
  return false;
}

// The template's tests of the two main parts: job accounting by a fixed
// code, user login by a fixed login.
bool ModelOffersAccounting(const ModelHeader& header) {
  return header.Has(model_header::kJobAccountingPage) || header.OffersJobAccounting();
}
bool SetupOffersAccounting(const ModelHeader& header, const PRINTER_SETUP* s) {
  const DWORD f = s->sAdminFlags.dwFlags;
  return ModelOffersAccounting(header) && (f & (1u << 2)) && s->sAdminFlags.bCodeList == 0 && !(f & (1u << 4));
}
bool SetupOffersLogin(const ModelHeader& header, const PRINTER_SETUP* s) {
  const ADMIN_FLAGS2& login = s->sAdminFlags2;
  return header.OffersUserLogin() && login.bUserLogin && !login.bUserIDList && !login.bPrompt;
}

}  // namespace

CAdminClientDlg::CAdminClientDlg() : CAdminClientDlg(false) {}

CAdminClientDlg::CAdminClientDlg(bool bJobTabMode) {
  m_bAcctMode = 1;
  m_bJobTabMode = bJobTabMode ? 1 : 0;
}

CAdminClientDlg::~CAdminClientDlg() {
  if (m_pszLoginID) {
    WipeSecret(m_pszLoginID, static_cast<size_t>(2 * m_nMaxLoginName + 1));
    delete[] m_pszLoginID;
  }
  m_pszLoginID = nullptr;
  WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
  WipeSecret(m_szManageCode, sizeof(m_szManageCode));
  ReleasePolicy();
}

// ---- Template -------------------------------------------------------------------------------

WORD CAdminClientDlg::SelectTemplate() {
  CApiPrinterData* pd = GetPrinterData();
  m_pPrinterSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (pd && !m_pModelHeader) m_pModelHeader = pd->GetModelHeader();
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s) return 0;
  m_bPolicyOn = s->bVqpm;
  m_nLangID = s->bUserSetChange ? s->dwUserLangID : (pd ? pd->GetLanguageId() : 9);
  const BYTE bLang = static_cast<BYTE>(m_nLangID & 0xFF);
  const bool bRtl = bLang == 1 || bLang == 13;
  const ModelHeader header(m_pModelHeader);
  const bool bJA = SetupOffersAccounting(header, s);
  const bool bUL = SetupOffersLogin(header, s);
  const bool bPM = s->bInstallVqpm && m_bPolicyOn;
  const bool bEM = s->bJobEmail && s->bJobEmailOption;
  m_ptPanel = POINT{0, 0};
  auto pick = [&](WORD wLtr, WORD wRtl, LONG nOffset) -> WORD {
    m_ptPanel.y = nOffset;
    return bRtl ? wRtl : wLtr;
  };
  if (bJA && bPM) return pick(kAccountingPanelTemplate, kAccountingPanelTemplateRtl, 115);
  if (bJA) return pick(kAccountingTemplate, kAccountingTemplateRtl, 0);
  if (bUL && bPM) return pick(kLoginPanelTemplate, kLoginPanelTemplateRtl, 135);
  if (bUL) return pick(kLoginTemplate, kLoginTemplateRtl, 0);
  if (bPM && s->dwPolicyManagerAuthentication == 0) {
    if (bEM) {
      const LONG nOffset = pd && pd->IsHighDpiScreen() ? 165 : (pd && pd->IsMediumDpiScreen() ? 130 : 105);
      return pick(kPanelEmailTemplate, kPanelEmailTemplateRtl, nOffset);
    }
    return pick(kPanelTemplate, kPanelTemplateRtl, 0);
  }
  if (bEM) return pick(kEmailTemplate, kEmailTemplateRtl, 0);
  return 0;
}

bool CAdminClientDlg::OffersJobTabPart(CApiPrinterData* pPrinterData) {
  const PRINTER_SETUP* s = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  if (!s) return false;
  const ModelHeader header(pPrinterData->GetModelHeader());
  return SetupOffersAccounting(header, s) || SetupOffersLogin(header, s) ||
         (s->bInstallVqpm && s->bVqpm && s->dwPolicyManagerAuthentication == 0);
}

INT_PTR CAdminClientDlg::DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  const WORD wTemplate = SelectTemplate();
  if (!wTemplate) return -1;
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, &DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CAdminClientDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CAdminClientDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return TRUE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam);
      return FALSE;
    case WM_DESTROY:
      self->OnDestroy();
      self->ReleasePolicy();
      return FALSE;
    case WM_HELP: {
      const auto* pInfo = reinterpret_cast<const HELPINFO*>(lParam);
      self->OnHelp(pInfo, self->HelpTopicFor(pInfo ? pInfo->iCtrlId : 0));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kContextHelp);
      return TRUE;
    default:
      return FALSE;
  }
}

DWORD CAdminClientDlg::HelpTopicFor(INT nCtrlId) const {
  const bool bEmail = nCtrlId == kEmailTitle || nCtrlId == kEmailLabel || nCtrlId == kEmailEdit;
  if (m_bPolicyOn) return m_bUserLoginMode ? 11212 : (bEmail ? 312 : 101);
  if (m_bAcctMode) return bEmail ? 312 : (m_bJobTabMode ? 61385 : 1338);
  if (m_bUserLoginMode) return bEmail ? 312 : (m_bJobTabMode ? 61384 : 1900);
  return 5156;
}

// ---- WM_INITDIALOG --------------------------------------------------------------------------

void CAdminClientDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetModuleMgr() || !m_pPrinterSetup) return;
  LoadPolicyModule();
  const PRINTER_SETUP* s = m_pPrinterSetup;
  const ModelHeader header(m_pModelHeader);
  // The fixed-code switch (+20) here, where the template looked at the
  // code-list switch (+21).
  m_bAcctMode = (s->sAdminFlags.dwFlags & (1u << 2)) && s->sAdminFlags.bFixedCode && ModelOffersAccounting(header) ? 1 : 0;
  m_bUserLoginMode = SetupOffersLogin(header, s) ? 1 : 0;
  m_bEmailAvailable = s->bJobEmail && s->bJobEmailOption ? 1 : 0;
  if (m_bAcctMode) {
    if (!m_bEmailAvailable || m_bJobTabMode) HideEmailGroup(hDlg);
    InitAccountingPart(hDlg);
    ShowWindow(hDlg, SW_SHOW);
    ReLayOutControls(hDlg, kAccountingTemplate);
  } else if (m_bUserLoginMode) {
    if (!m_bEmailAvailable || m_bJobTabMode) HideEmailGroup(hDlg);
    if (!InitUserLoginPart(hDlg)) return;
    ShowWindow(hDlg, SW_SHOW);
    ReLayOutControls(hDlg, kLoginTemplate);
  } else if (HasPanel()) {
    m_bPanelOnly = true;
    if (s->dwPolicyManagerAuthentication == 0)
      SetPanelTexts(hDlg);
    else
      SetEmailTexts(hDlg);
    m_pPolicy->SetReadOnly(0);
    ReLayOutControls(hDlg, kPanelTemplate);
  }
  if (UsesEmailPart()) InitEmailPart(hDlg);
  m_bInitDone = 1;
}

// ---- Texts ----------------------------------------------------------------------------------

void CAdminClientDlg::SetTexts(HWND hDlg, const DlgControlString* pTexts, INT nTexts) {
  const zv::ui::DlgCaptionString caption{kCaptionString, m_wszTitle, kResStringChars};
  LoadDlgStrings(hDlg, pTexts, nTexts, &caption, 1);
}

void CAdminClientDlg::SetJobAccountingTexts(HWND hDlg) {
  SetTexts(hDlg, kJobAccountingTexts, static_cast<INT>(std::size(kJobAccountingTexts)));
}
void CAdminClientDlg::SetUserLoginTexts(HWND hDlg) {
  SetTexts(hDlg, kUserLoginTexts, static_cast<INT>(std::size(kUserLoginTexts)));
}
void CAdminClientDlg::SetUserLoginTextsLong(HWND hDlg) {
  SetTexts(hDlg, kUserLoginTextsLong, static_cast<INT>(std::size(kUserLoginTextsLong)));
}
void CAdminClientDlg::SetPanelTexts(HWND hDlg) { SetTexts(hDlg, kPanelTexts, static_cast<INT>(std::size(kPanelTexts))); }
void CAdminClientDlg::SetEmailTexts(HWND hDlg) { SetTexts(hDlg, kEmailTexts, static_cast<INT>(std::size(kEmailTexts))); }

void CAdminClientDlg::SetLabelWithoutMnemonic(HWND hDlg, INT nCtrlId, UINT uStringId) {
  WCHAR text[kResStringChars] = {};
  if (!LoadDialogString(uStringId, text, kResStringChars)) return;
  StripMnemonic(text);
  SetDlgItemTextW(hDlg, nCtrlId, text);
}

void CAdminClientDlg::StripMnemonic(LPWSTR pszText) const {
  if (!pszText) return;
  std::u16string text = FieldText(pszText, kResStringChars);
  if (ParenthesisedMnemonic(static_cast<BYTE>(m_nLangID & 0xFF))) {
    const size_t group = text.find(u"(&");
    if (group != std::u16string::npos)
      text.erase(group, 4);
    else if (const size_t amp = text.find(u'&'); amp != std::u16string::npos)
      text.erase(amp, 1);
  } else {
    if (text.find(u"&&") != std::u16string::npos) return;
    if (const size_t amp = text.find(u'&'); amp != std::u16string::npos) text.erase(amp, 1);
  }
  zv::StrCopy(pszText, kResStringChars, text);
}

// ---- The e-mail part ------------------------------------------------------------------------

std::u16string CAdminClientDlg::SetupEmail() const {
  if (!m_pPrinterSetup) return {};
  return m_bLongEmail ? FieldText(m_pPrinterSetup->wszJobEmailExt, kEmailLongChars)
                      : FieldText(m_pPrinterSetup->wszJobEmail, kEmailChars);
}

std::u16string CAdminClientDlg::ShownEmail() const {
  return m_bLongEmail ? FieldText(m_wszEmailLong, kEmailLongChars) : FieldText(m_wszEmail, kEmailChars);
}

bool CAdminClientDlg::EmailDiffersFromSetup() const { return ShownEmail() != SetupEmail(); }

void CAdminClientDlg::InitEmailPart(HWND hDlg) {
  if (!m_bAcctMode && !m_bUserLoginMode && !m_bPolicyOn) {
    SetEmailTexts(hDlg);
    SetLabelWithoutMnemonic(hDlg, kEmailLabel, 8592);
  }
  const ModelHeaderWords words(m_pModelHeader);
  const DWORD nFamily = words.Family();
  m_bLongEmail = words.DeviceClass() == 3 && (nFamily == 36 || nFamily == 42 || nFamily == 43 ||
                                              (nFamily >= 54 && nFamily <= 57))
                     ? 1
                     : 0;
  const size_t cchMax = m_bLongEmail ? kEmailLongChars : kEmailChars;
  SendDlgItemMessageW(hDlg, kEmailEdit, EM_LIMITTEXT, cchMax - 1, 0);
  WCHAR* pWide = m_bLongEmail ? m_wszEmailLong : m_wszEmail;
  char* pNarrow = m_bLongEmail ? m_szEmailLong : m_szEmail;
  std::memset(pWide, 0, cchMax * sizeof(WCHAR));
  std::memset(pNarrow, 0, cchMax);
  std::string stored;
  if (ReadValue(true, kEmailValue, &stored)) {
    // At most the field's bytes, ended within them.
    std::memcpy(pNarrow, stored.data(), std::min(stored.size(), cchMax));
    pNarrow[cchMax - 1] = 0;
    CopyString(pWide, cchMax, pNarrow);
  } else {
    zv::StrCopy(pWide, cchMax, SetupEmail());
    CopyString(pNarrow, cchMax, pWide);
  }
  const BOOL bEnable = EmailDiffersFromSetup() || MainPartDiffersFromStored();
  EnableWindow(GetDlgItem(hDlg, kRestore), bEnable);
  EnableWindow(GetDlgItem(hDlg, kRestoreEmail), bEnable);
  SetDlgItemTextW(hDlg, kEmailEdit, pWide);
  ReLayOutControls(hDlg, kEmailTemplate);
}

void CAdminClientDlg::OnEmailChange(HWND hDlg) {
  const size_t cchMax = m_bLongEmail ? kEmailLongChars : kEmailChars;
  WCHAR* pWide = m_bLongEmail ? m_wszEmailLong : m_wszEmail;
  char* pNarrow = m_bLongEmail ? m_szEmailLong : m_szEmail;
  std::memset(pWide, 0, cchMax * sizeof(WCHAR));
  GetDlgItemTextW(hDlg, kEmailEdit, pWide, static_cast<INT>(cchMax));
  CopyString(pNarrow, cchMax, pWide);
  if (EmailDiffersFromSetup()) {
    EnableDlgItem(hDlg, kRestore);
    EnableDlgItem(hDlg, kRestoreEmail);
  }
}

void CAdminClientDlg::RestoreSetupEmail(HWND hDlg) {
  const std::u16string setup = SetupEmail();
  SetDlgItemTextW(hDlg, kEmailEdit, setup.c_str());
  OnEmailChange(hDlg);
}

bool CAdminClientDlg::CheckEmail(HWND hDlg) {
  const size_t cchMax = m_bLongEmail ? kEmailLongChars : kEmailChars;
  std::u16string address(cchMax, u'\0');
  GetDlgItemTextW(hDlg, kEmailEdit, address.data(), static_cast<INT>(cchMax));
  const INT rc = m_bLongEmail ? zv::ui::ValidateEmailAddress2(address.c_str(), GetDialogCodePage())
                              : zv::ui::ValidateEmailAddress(address.c_str(), GetDialogCodePage());
  if (rc > 0) {
    // What OK stores is the address the check passed.
    WCHAR* pWide = m_bLongEmail ? m_wszEmailLong : m_wszEmail;
    char* pNarrow = m_bLongEmail ? m_szEmailLong : m_szEmail;
    zv::StrCopy(pWide, cchMax, address.c_str());
    CopyString(pNarrow, cchMax, pWide);
    return true;
  }
  UINT uText = 8596;
  switch (rc) {
    case -1: uText = 8595; break;
    case -4: uText = 8600; break;
    case -5: uText = 8601; break;
    default: break;
  }
  ShowMessage(hDlg, uText, kEmailCaption, MB_OK | MB_ICONWARNING);
  HWND hEdit = GetDlgItem(hDlg, kEmailEdit);
  SetFocus(hEdit);
  SendMessageW(hEdit, EM_SETSEL, 0, -1);
  std::memset(m_szEmail, 0, sizeof(m_szEmail));
  std::memset(m_szEmailLong, 0, sizeof(m_szEmailLong));
  return false;
}

void CAdminClientDlg::SaveEmail() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !UsesEmailPart()) return;
  const char* pAddress = m_bLongEmail ? m_szEmailLong : m_szEmail;
  const DWORD cb = m_bLongEmail ? static_cast<DWORD>(kEmailLongChars) : static_cast<DWORD>(kEmailChars);
  if (!pAddress[0]) return;
  if (!pd->SetUserReg(kEmailValue, pAddress, REG_BINARY, cb))
    DebugPrint("CAdminClientDlg::OnDestroy %s was not written\n", kEmailValue);
}

void CAdminClientDlg::HideEmailGroup(HWND hDlg) {
  const BYTE bLang = static_cast<BYTE>(m_nLangID & 0xFF);
  const INT nFrame = bLang == 1 || bLang == 13 ? kEmailFrameRtl : kEmailFrame;
  RECT rcFrame{}, rcButton{};
  if (!GetDlgItemClientRect(hDlg, nFrame, &rcFrame) || !GetDlgItemClientRect(hDlg, kRestore, &rcButton)) return;
  const INT dy = rcFrame.top - rcButton.top;
  for (INT id : {kEmailTitle, nFrame, kEmailLabel, kEmailEdit}) HideDlgItem(hDlg, id);
  for (INT id : {kRestore, kLine, IDOK, IDCANCEL}) MoveDlgItemBy(hDlg, id, 0, dy);
  zv::ui::ResizeWindowBy(hDlg, 0, dy);
}

// ---- Commands -------------------------------------------------------------------------------

void CAdminClientDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  const INT nId = LOWORD(wParam);
  const UINT uCode = HIWORD(wParam);
  switch (nId) {
    case IDOK:
      OnOk(hDlg);
      break;
    case IDCANCEL:
      m_bOK = 0;
      EndDialog(hDlg, 0);
      break;
    case kRestore:
      if (uCode != BN_CLICKED) break;
      if (m_bAcctMode || m_bUserLoginMode) RestoreMainPart(hDlg);
      if (UsesEmailPart()) RestoreSetupEmail(hDlg);
      DisableDlgItem(hDlg, kRestore);
      break;
    case kRestoreEmail:
      if (uCode != BN_CLICKED || !UsesEmailPart()) break;
      RestoreSetupEmail(hDlg);
      DisableDlgItem(hDlg, kRestoreEmail);
      break;
    case kEmailEdit:
      if ((uCode == EN_CHANGE || uCode == EN_KILLFOCUS) && m_bInitDone) OnEmailChange(hDlg);
      break;
    case kCodeEdit:
      if (uCode == EN_CHANGE && m_bInitDone && m_bAcctMode) OnCodeChange(hDlg);
      break;
    case kLoginEdit:
      if (uCode == EN_CHANGE && m_bInitDone && m_bUserLoginMode) OnLoginIdChange(hDlg);
      break;
    case kPasswordEdit:
      if (uCode == EN_CHANGE && m_bInitDone && m_bUserLoginMode) OnPasswordChange(hDlg);
      break;
    default:
      break;
  }
}

void CAdminClientDlg::OnOk(HWND hDlg) {
  // The main part's check first; with no main part (or no panel to ask)
  // only the e-mail check applies, and without it OK closes.
  if (m_bAcctMode) {
    if (!CheckCode(hDlg)) return;
  } else if (m_bUserLoginMode) {
    if (CheckLogin(hDlg) <= 0) return;
  } else if (m_bPanelOnly) {
    if (!ValidatePolicy()) return;
  }
  if (UsesEmailPart() && !CheckEmail(hDlg)) return;
  m_bOK = 1;
  EndDialog(hDlg, 1);
}

void CAdminClientDlg::OnDestroy() {
  if (m_bOK != 1 || !GetPrinterData() || !m_pPrinterSetup) return;
  if (m_bAcctMode)
    SaveCode();
  else if (m_bUserLoginMode)
    SaveLogin();
  if (HasPanel()) SavePolicyAccount();
  SaveEmail();
}
