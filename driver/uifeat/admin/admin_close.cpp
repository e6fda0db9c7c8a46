// The administrator settings dialog at close (uifeat/admin_dlg2.h): the
// starting values of the pages' members, and what OK stores into the setup
// record, the main private block and the printer values.
#include <cstring>

#include "framework/ctrlset_collection_api.h"
#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui_manager_api.h"
#include "platform/registry.h"
#include "platform/winuser.h"
#include "uifeat/admin_dlg2.h"

namespace {

// Bits of the setup's flag word (+16) stored here.
constexpr DWORD kFlagAccounting = 1u << 2;
constexpr DWORD kFlagPanelMessage = 1u << 3;
constexpr DWORD kFlagAcctNoID = 1u << 4;
constexpr DWORD kFlagColorPageCount = 1u << 6;
constexpr DWORD kFlagTabOptionsShift = 8, kFlagTabOptionsMask = 3u << kFlagTabOptionsShift;
constexpr DWORD kFlagQPDefault = 1u << 10;
constexpr DWORD kFlagAssociateProfile = 1u << 11;
constexpr DWORD kFlagQPFlag = 1u << 13;
constexpr DWORD kFlagSendAppName = 1u << 21;
constexpr DWORD kFlagAcctValidateUser = 1u << 24;
constexpr DWORD kFlagHideLowerPane = 1u << 25;
constexpr DWORD kFlagAccountingSwitchedOn = 1u << 26;
// Bit 3 of the word at +1316: user login was switched on in this dialog.
constexpr DWORD kOptionUserLoginSwitchedOn = 1u << 3;
// Bit 0 of the profile word (+4448): hide the factory-default profile.
constexpr DWORD kProfileHideFactoryDefault = 1u << 0;
// The main block's colour mode for black and white, and the pages per sheet
// the N-up lock keeps.
constexpr WORD kColorModeMono = 2;
constexpr WORD kLockedPagesPerSheet = 2;

// Controls of the accounting page.
constexpr INT kAcctFixedRadio = 1743, kAcctListRadio = 1767, kAcctNoIdRadio = 1769, kAcctListCheck = 1770;
constexpr INT kAcctIdEdit = 1419, kAcctValidateCheck = 5421;

void SetBit(DWORD* pWord, DWORD bit, bool on) { *pWord = on ? (*pWord | bit) : (*pWord & ~bit); }

// A text of at most n - 1 bytes into a field of n bytes, the rest zero.
void CopyText(char* pField, size_t n, const char* pszText) {
  std::memset(pField, 0, n);
  if (pszText) std::memcpy(pField, pszText, strnlen(pszText, n - 1));
}

void CopyTextW(WCHAR* pField, size_t n, const WCHAR* pszText) {
  size_t i = 0;
  for (; i + 1 < n && pszText[i]; ++i) pField[i] = pszText[i];
  for (; i < n; ++i) pField[i] = 0;
}

void Check(HWND hPage, INT nId, bool on) {
  if (HWND h = GetDlgItem(hPage, nId)) SendMessageW(h, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool ReadDword(CApiPrinterData* pd, const char* pszName, DWORD* pValue) {
  DWORD cb = sizeof(*pValue);
  return pd->GetPrinterRegData(pszName, pValue, &cb) && cb == sizeof(*pValue);
}

void WriteDword(CApiPrinterData* pd, const char* pszName, DWORD dwValue) {
  pd->SetPrinterRegData(pszName, REG_DWORD, &dwValue, sizeof(dwValue));
}

}  // namespace

void CAdminDlg2::LoadStoredValues() {
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s) return;
  const DWORD f = s->sAdminFlags.dwFlags;
  m_bAccounting = (f & kFlagAccounting) ? 1 : 0;
  m_bAcctFixedID = s->sAdminFlags.bFixedCode;
  m_bAcctIDList = s->sAdminFlags.bCodeList;
  m_bAcctNoID = (f & kFlagAcctNoID) ? 1 : 0;
  m_bAcctValidateUserName = (f & kFlagAcctValidateUser) ? 1 : 0;
  for (auto& id : m_szAcctID) CopyText(id, sizeof(id), nullptr);
  char szStored[sizeof(s->sAdminFlags.szManageCode) + 1] = {};
  std::memcpy(szStored, s->sAdminFlags.szManageCode, sizeof(s->sAdminFlags.szManageCode));
  CopyText(m_szAcctID[0], sizeof(m_szAcctID[0]), szStored);
  m_bFrontPanelMessage = (f & kFlagPanelMessage) ? 1 : 0;
  m_wFrontPanelMessageMode = s->wPanelMessageSource;
  m_bColorPageCount = (f & kFlagColorPageCount) ? 1 : 0;
  const DWORD tabs = (f & kFlagTabOptionsMask) >> kFlagTabOptionsShift;
  m_bQPTab = tabs != 0 ? 1 : 0;
  m_bQPTabOnly = tabs == 2 ? 1 : 0;
  m_bQPDefault = (f & kFlagQPDefault) ? 1 : 0;
  m_bAssociateProfile = (f & kFlagAssociateProfile) ? 1 : 0;
  m_bQPFlag = (f & kFlagQPFlag) ? 1 : 0;
  m_bSendAppName = (f & kFlagSendAppName) ? 1 : 0;
  m_bHideLowerPane = (f & kFlagHideLowerPane) ? 1 : 0;
  m_bHideFactoryDefaultProfile = (s->dwProfileFlags & kProfileHideFactoryDefault) ? 1 : 0;
  m_bJobEmail = s->bJobEmail;
  m_bJobEmailMode1 = s->bJobEmailOption;
  m_bJobEmailMode2 = s->bJobEmailPrompt;
  m_bJobEmailOption = s->bJobHold;
  CopyTextW(m_szJobEmailAddress, 129, s->wszJobEmail);
  m_szJobEmailAddress[128] = 0;
  CopyTextW(m_szJobEmailAddressLong, 257, s->wszJobEmailExt);

  m_bUserLogin = s->sAdminFlags2.bUserLogin;
  m_bLoginUseIDList = s->sAdminFlags2.bUserIDList;
  m_bLoginAtPrint = s->sAdminFlags2.bPrompt;
  // The default login as stored for the model's format; the password is
  // deciphered into memory only (wiped with the dialog).
  const ModelHeader header(m_pModelHeader);
  const WORD wFixed = header.LoginIdExtended(), wFormat = header.LoginIdForm();
  if (!m_pszLoginName) m_pszLoginName = new char[2 * kLoginNameMax + 2]();
  const char* pName = nullptr;
  size_t nName = 0;
  const BYTE* pPassword = nullptr;
  int nWidth = 0;
  if (wFixed != 0) {
    pName = s->sAdminFlags3.szUserIDExt4, nName = sizeof(s->sAdminFlags3.szUserIDExt4);
  } else if (wFormat == 0) {
    pName = s->sAdminFlags2.szUserID, nName = sizeof(s->sAdminFlags2.szUserID);
  } else if (wFormat == 1) {
    pName = s->sAdminFlags3.szUserIDExt3, nName = sizeof(s->sAdminFlags3.szUserIDExt3);
  }
  if (wFixed != 0 ? wFormat != 0 : wFormat == 1) {
    pPassword = s->sAdminFlags3.szPasswordExt3, nWidth = kSetupLoginPasswordExtWidth;
  } else if (wFormat == 0) {
    pPassword = s->sAdminFlags2.szPassword, nWidth = kSetupLoginPasswordWidth;
  }
  m_pszLoginName[0] = '\0';
  if (pName) {
    const size_t n = strnlen(pName, nName);
    const size_t nCopy = n < 2 * kLoginNameMax + 1 ? n : 2 * kLoginNameMax + 1;
    std::memcpy(m_pszLoginName, pName, nCopy);
    m_pszLoginName[nCopy] = '\0';
  }
  WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
  if (pPassword && ReadStoredPassword(pPassword, nWidth, m_szLoginPassword, sizeof(m_szLoginPassword)) < 0)
    WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
}

INT_PTR CAdminDlg2::OnDestroy(HWND /*hDlg*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s) return 0;
  const ModelHeader header(m_pModelHeader);
  DWORD& f = s->sAdminFlags.dwFlags;
  if (m_bOK != 1) {
    // Job accounting through the code list without any code cannot work:
    // switched off.
    if (header.OffersJobAccounting() && (f & kFlagAccounting) && m_nManageCodes < 1 && s->sAdminFlags.bCodeList) {
      f &= ~(kFlagAccounting | kFlagAcctNoID | kFlagAcctValidateUser);
      s->sAdminFlags.bCodeList = 0;
      s->sAdminFlags.bFixedCode = 0;
    }
    return 0;
  }
  // The policy module's account counts as changed when the login switches
  // change under the policy login.
  const bool bPolicyAccountChanged =
      m_bPolicyEnabled && (s->sAdminFlags2.bUserLogin != m_bUserLogin ||
                           s->sAdminFlags2.bUserIDList != m_bLoginUseIDList || s->sAdminFlags2.bPrompt != m_bLoginAtPrint);
  if (s->bInstallVqpm != 0) {
    if (m_bPolicyEnabled) m_bAccounting = 0, m_bUserLogin = 0, m_bColorPageCount = 1;
    if (m_bPolicyOverride) m_bAccounting = 0, m_bUserLogin = 0;
  }
  const bool bPage23 = m_hPage2 || m_hPage3;
  if (HasUserLogin() && bPage23) SaveUserLogin();
  if (header.Has(model_header::kJobAccountingPage)) {
    if (bPage23) SaveAccounting();
    SaveFrontPanelMessage();
  } else if (header.OffersJobAccounting()) {
    f &= ~kFlagPanelMessage;
    if (bPage23) SaveAccounting();
  } else {
    f &= ~(kFlagAccounting | kFlagAcctNoID | kFlagAcctValidateUser);
    s->sAdminFlags.bFixedCode = 0;
    s->sAdminFlags.bCodeList = 0;
    SaveFrontPanelMessage();
  }
  SetBit(&f, kFlagColorPageCount, m_bColorPageCount != 0);

  // Without the printer's default settings (or on a narrow-text sheet) only
  // the colour copy is left out: the tab options, switches and e-mail
  // settings are still stored.
  ApplyLocksToMain();

  CApiPrinterData* pd = GetPrinterData();
  const DWORD dwTabs = !m_bQPTab ? 0 : (m_bQPTabOnly ? 2 : 1);
  f = (f & ~kFlagTabOptionsMask) | (dwTabs << kFlagTabOptionsShift);
  SetBit(&f, kFlagQPDefault, m_bQPDefault != 0);
  if (pd) {
    DWORD dwValue = 0;
    if (ReadDword(pd, "ZvTabOptions", &dwValue)) WriteDword(pd, "ZvTabOptions", dwTabs);
    if (ReadDword(pd, "ZvQPDefault", &dwValue)) WriteDword(pd, "ZvQPDefault", m_bQPDefault ? 1 : 0);
  }
  SetBit(&f, kFlagAssociateProfile, m_bAssociateProfile != 0);
  SetBit(&f, kFlagQPFlag, m_bQPFlag != 0);
  SetBit(&f, kFlagSendAppName, m_bSendAppName != 0);
  SetBit(&s->dwProfileFlags, kProfileHideFactoryDefault, m_bHideFactoryDefaultProfile != 0);
  SetBit(&f, kFlagHideLowerPane, m_bHideLowerPane != 0);
  if (pd) WriteDword(pd, "ZvHideLowerPanel", m_bHideLowerPane ? 1 : 0);
  TakeBackPolicyValues(bPolicyAccountChanged);

  s->bJobEmail = m_bJobEmail;
  s->bJobEmailOption = m_bJobEmailMode1;
  s->bJobEmailPrompt = m_bJobEmailMode2;
  CopyTextW(s->wszJobEmail, sizeof(s->wszJobEmail) / sizeof(WCHAR), m_szJobEmailAddress);
  CopyTextW(s->wszJobEmailExt, sizeof(s->wszJobEmailExt) / sizeof(WCHAR), m_szJobEmailAddressLong);
  s->bJobHold = m_bJobEmailOption;
  return 0;
}

void CAdminDlg2::ApplyLocksToMain() {
  CApiPrinterData* pd = GetPrinterData();
  PDMAIN* pMain = pd ? reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()) : nullptr;
  if (!pMain) return;
  // The locks chosen on the lock page (the page writes them into the record
  // only when it goes, after this); without the page the record's.
  const DWORD f = m_pPrinterSetup->sAdminFlags.dwFlags;
  const bool bNupLock = m_bLockPageMade ? m_bLockNUP != 0 : (f & kAdminFlagNupLock) != 0;
  const bool bColorLock = m_bLockPageMade ? m_bLockBlackNWhite != 0 : (f & kAdminFlagColorLock) != 0;
  if (bNupLock) pMain->Nup.wPagesPerSheet = kLockedPagesPerSheet;
  auto& color = pMain->Color;
  if (bColorLock) {
    color.wColorMode = static_cast<WORD>((color.wColorMode & ~7u) | kColorModeMono);
    if (color.dwColorCorrection & (1u << 3)) {
      color.dwColorCorrection = (color.dwColorCorrection | 1u) & ~((1u << 3) | (1u << 1) | (1u << 2));
      color.dwMonitorSimulation &= ~1u;
      const DWORD dwClass = ModelHeader(m_pModelHeader).SecurityColorClass();
      if ((dwClass == 4 || dwClass == 5 || dwClass == 6) && (pMain->wColorTableId == 21 || pMain->wColorTableId == 100))
        pMain->wColorTableId = 0;
    }
    AdjustColorBitsForMode(pMain);
    return;
  }
  CApiUIManager* pUI = m_pCtrlCollection ? m_pCtrlCollection->GetUIManager() : nullptr;
  if (pUI && pUI->GetPlatform() == kUIPlatformAnsi) return;
  DEVMODEW* pDefault = pd->GetDefaultSettingFromRegW();
  const PDMAIN* pFrom = pDefault ? reinterpret_cast<const PDMAIN*>(pd->FindPrivateBlockInW(pDefault, 1, 0)) : nullptr;
  if (!pFrom) return;
  color.wColorMode = static_cast<WORD>((color.wColorMode & ~7u) | (pFrom->Color.wColorMode & 7u));
  color.dwColorCorrection = (color.dwColorCorrection & ~0xFu) | (pFrom->Color.dwColorCorrection & 0xFu);
  color.dwMonitorSimulation = (color.dwMonitorSimulation & ~1u) | (pFrom->Color.dwMonitorSimulation & 1u);
  pMain->wColorTableId = pFrom->wColorTableId;
  AdjustColorBitsForMode(pMain);
}

void CAdminDlg2::SaveUserLogin() {
  PRINTER_SETUP* s = m_pPrinterSetup;
  if (s->sAdminFlags2.bUserLogin == 0 && m_bUserLogin) {
    s->dwOptions1316 |= kOptionUserLoginSwitchedOn;
    s->sAdminFlags.dwFlags &= ~kFlagAccountingSwitchedOn;
  } else {
    s->dwOptions1316 &= ~kOptionUserLoginSwitchedOn;
  }
  s->sAdminFlags2.bUserLogin = m_bUserLogin;
  s->sAdminFlags2.bUserIDList = m_bLoginUseIDList;
  s->sAdminFlags2.bPrompt = m_bLoginAtPrint;
  if (!m_bUserLogin || m_bLoginUseIDList || m_bLoginAtPrint) return;
  const ModelHeader header(m_pModelHeader);
  const WORD wFixed = header.LoginIdExtended(), wFormat = header.LoginIdForm();
  const char* pszName = m_pszLoginName ? m_pszLoginName : "";
  char* pName = nullptr;
  size_t nName = 0;
  BYTE* pPassword = nullptr;
  size_t nPasswordField = 0;
  int nWidth = 0;
  if (wFixed == 0 && wFormat == 0) {
    pName = s->sAdminFlags2.szUserID, nName = sizeof(s->sAdminFlags2.szUserID);
  } else if (wFixed == 0 && wFormat == 1) {
    pName = s->sAdminFlags3.szUserIDExt3, nName = sizeof(s->sAdminFlags3.szUserIDExt3);
  } else if (wFixed != 0) {
    pName = s->sAdminFlags3.szUserIDExt4, nName = sizeof(s->sAdminFlags3.szUserIDExt4);
  }
  if (!pName) return;
  if (wFormat == 0) {
    pPassword = s->sAdminFlags2.szPassword, nPasswordField = sizeof(s->sAdminFlags2.szPassword);
    nWidth = kSetupLoginPasswordWidth;
  } else {
    pPassword = s->sAdminFlags3.szPasswordExt3, nPasswordField = sizeof(s->sAdminFlags3.szPasswordExt3);
    nWidth = kSetupLoginPasswordExtWidth;
  }
  CopyText(pName, nName, pszName);
  // The password only in stored form; the OK check has refused one that
  // does not fit.
  std::memset(pPassword, 0, nPasswordField);
  WriteStoredPassword(pPassword, nWidth, m_szLoginPassword);
}

void CAdminDlg2::SaveAccounting() {
  PRINTER_SETUP* s = m_pPrinterSetup;
  DWORD& f = s->sAdminFlags.dwFlags;
  if (!(f & kFlagAccounting) && m_bAccounting) {
    f |= kFlagAccountingSwitchedOn;
    s->dwOptions1316 &= ~kOptionUserLoginSwitchedOn;
  } else {
    f &= ~kFlagAccountingSwitchedOn;
  }
  SetBit(&f, kFlagAccounting, m_bAccounting != 0);
  s->sAdminFlags.bFixedCode = m_bAcctFixedID;
  s->sAdminFlags.bCodeList = m_bAcctIDList;
  SetBit(&f, kFlagAcctNoID, m_bAcctNoID != 0);
  SetBit(&f, kFlagAcctValidateUser, m_bAcctValidateUserName != 0);
  if (!m_bAccounting) return;
  const char* pszId = m_bAcctFixedID ? m_szAcctID[0]
                      : m_bAcctNoID  ? ""
                      : (m_szAcctID[1][0] >= '0' && m_szAcctID[1][0] <= '9') ? m_szAcctID[1]
                                                                            : m_szAcctID[2];
  char szId[sizeof(m_szAcctID[0]) + 1] = {};
  std::memcpy(szId, pszId, strnlen(pszId, sizeof(m_szAcctID[0])));
  CopyText(s->sAdminFlags.szManageCode, sizeof(s->sAdminFlags.szManageCode), szId);
}

void CAdminDlg2::SaveFrontPanelMessage() {
  SetBit(&m_pPrinterSetup->sAdminFlags.dwFlags, kFlagPanelMessage, m_bFrontPanelMessage != 0);
  m_pPrinterSetup->wPanelMessageSource = m_wFrontPanelMessageMode;
}

void CAdminDlg2::ResetAcctIDMode() {
  HWND hPage = AccountingPage();
  if (!hPage) hPage = m_hDlg;
  if (!hPage) return;
  if (m_nManageCodes > 0) {
    EnableDlgItem(hPage, kAcctListRadio);
    EnableDlgItem(hPage, kAcctListCheck);
    EnableDlgItem(hPage, kAcctValidateCheck);
    return;
  }
  m_bAcctIDList = 0;
  m_bAcctValidateUserName = 0;
  if (!m_bAcct8Digits) {
    m_bAcctFixedID = 1;
    m_bAcctNoID = 0;
    Check(hPage, kAcctFixedRadio, true);
    Check(hPage, kAcctNoIdRadio, false);
  } else {
    Check(hPage, kAcctFixedRadio, !m_bAcctNoID);
    Check(hPage, kAcctNoIdRadio, m_bAcctNoID != 0);
  }
  Check(hPage, kAcctListRadio, false);
  Check(hPage, kAcctListCheck, false);
  Check(hPage, kAcctValidateCheck, false);
  DisableDlgItem(hPage, kAcctListRadio);
  EnableDlgItem(hPage, kAcctFixedRadio);
  EnableDlgItem(hPage, kAcctNoIdRadio);
  DisableDlgItem(hPage, kAcctListCheck);
  EnableDlgItem(hPage, kAcctIdEdit);
  DisableDlgItem(hPage, kAcctValidateCheck);
}
