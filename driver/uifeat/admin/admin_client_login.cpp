// The client settings dialog's two main parts (uifeat/admin_client_dlg.h):
// the management code of job accounting and the user login, each loaded
// from its override (printer data of a local printer, else the user's
// store) or the setup record, checked as typed and on OK, and stored at the
// end, an override equal to the setup record's value removed.
//
// No code, login ID or password is traced; the password is kept only in its
// stored form and every buffer that held it is wiped.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "admin/admin_client_text.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/policy_mgr_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/protected_password.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/user_id_list.h"
#include "platform/commctrl_common.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_client_dlg.h"
#include "uifeat/admin_dlg2.h"

using zv::uifeat::client::FieldText;
using zv::uifeat::client::WipeText;

namespace {

constexpr char kCodeValue[] = "ZvJobAccountClient";
constexpr char kUseCodeValue[] = "ZvUseJobAccountClient";
constexpr char kLoginIdValue[] = "ZvUserLoginIDClient";
constexpr char kUseLoginValue[] = "ZvUseUserLoginClient";
// Stored values above this are not read.
constexpr DWORD kValueReadMax = 64 * 1024;
constexpr UINT kTipTitle = 3478, kTipText = 3479;
// The longest login ID of a model with long IDs.
constexpr INT kLoginIdMaxChars = 321;
// The setup record's management code: at most 9 characters in 10 bytes.
constexpr size_t kSetupCodeBytes = sizeof(ADMIN_FLAGS::szManageCode);

// The text cut to at most cbMax bytes on a whole UTF-8 character.
std::string CutUtf8(std::string text, size_t cbMax) {
  if (text.size() <= cbMax) return text;
  size_t n = cbMax;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  WipeSecret(text.data() + n, text.size() - n);
  text.resize(n);
  return text;
}

void CopyInto(char* pDst, size_t cbDst, const std::string& text) {
  std::memset(pDst, 0, cbDst);
  std::memcpy(pDst, text.data(), std::min(text.size(), cbDst - 1));
}

std::u16string EditText(HWND hDlg, INT nId, INT cchMax) {
  std::u16string text(static_cast<size_t>(cchMax) + 1, u'\0');
  const INT n = GetDlgItemTextW(hDlg, nId, text.data(), cchMax + 1);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

// Puts the text back into the edit with the caret one before where it was.
void PutBack(HWND hEdit, const std::u16string& text) {
  DWORD dwStart = 0;
  SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
  SetWindowTextW(hEdit, text.c_str());
  const LPARAM caret = dwStart > 0 ? static_cast<LPARAM>(dwStart - 1) : 0;
  SendMessageW(hEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

void FocusAndSelect(HWND hDlg, INT nId) {
  HWND hEdit = GetDlgItem(hDlg, nId);
  SendMessageW(hEdit, EM_SETSEL, 0, -1);
  SetFocus(hEdit);
}

}  // namespace

// ---- Stored values ----------------------------------------------------------------------------

std::string CAdminClientDlg::StoredText(const void* pValue, DWORD cbValue, size_t cbField) {
  if (!pValue || cbValue == 0 || cbField == 0) return {};
  const size_t cb = std::min<size_t>(cbValue, cbField - 1);
  return FieldText(static_cast<const char*>(pValue), cb);
}

std::string CAdminClientDlg::StoredLoginPassword(const void* pValue, DWORD cbValue) {
  if (!pValue || cbValue == 0) return {};
  // An all-zero block of the stored width is the empty password.
  if (!HasNonZeroByte(pValue, static_cast<int>(std::min<DWORD>(cbValue, kPasswordBytes))) &&
      cbValue <= kPasswordBytes)
    return {};
  std::string text = ReadProtectedPassword(pValue, cbValue, kStoredPasswordWidth);
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    WipeSecret(text.data() + nul, text.size() - nul);
    text.resize(nul);
  }
  return CutUtf8(std::move(text), kPasswordBytes - 1);
}

bool CAdminClientDlg::IsLocalPrinter() const {
  CApiPrinterData* pd = GetPrinterData();
  return pd && !pd->IsThisClient() && !pd->HasServerName();
}

bool CAdminClientDlg::ReadValue(bool bPerUser, const char* pszName, std::string* pBytes) const {
  pBytes->clear();
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  // The size query answers the size needed (the printer data's as a
  // failure for want of room).
  DWORD cb = 0;
  if (bPerUser)
    pd->GetUserReg(pszName, nullptr, &cb);
  else
    pd->GetPrinterRegData(pszName, nullptr, &cb);
  if (cb == 0 || cb > kValueReadMax) return false;
  pBytes->assign(cb, '\0');
  DWORD cbRead = cb;
  const bool bRead =
      bPerUser ? pd->GetUserReg(pszName, pBytes->data(), &cbRead) : pd->GetPrinterRegData(pszName, pBytes->data(), &cbRead);
  if (!bRead || cbRead == 0) {
    WipeText(*pBytes);
    return false;
  }
  pBytes->resize(std::min<DWORD>(cbRead, cb));
  return true;
}

bool CAdminClientDlg::ReadClientValue(const char* pszName, std::string* pBytes) const {
  return ReadValue(!IsLocalPrinter(), pszName, pBytes);
}

bool CAdminClientDlg::WriteClientValue(const char* pszName, const void* pData, DWORD cbData) const {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  const bool bOk = IsLocalPrinter() ? pd->SetPrinterRegData(pszName, REG_BINARY, pData, cbData)
                                    : pd->SetUserReg(pszName, pData, REG_BINARY, cbData);
  if (!bOk) DebugPrint("CAdminClientDlg::OnDestroy %s was not written\n", pszName);
  return bOk;
}

void CAdminClientDlg::DeleteClientValue(const char* pszName) const {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  if (IsLocalPrinter())
    pd->DeletePrinterRegData(pszName);
  else
    pd->DeleteUserReg(pszName);
}

bool CAdminClientDlg::WriteClientPassword(const char* pszPassword) const {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  bool bOk = false;
  if (IsLocalPrinter()) {
    // The printer's users share the printer data: the 129-byte stored
    // block, never the text.
    BYTE block[kStoredPasswordWidth] = {};
    bOk = WriteStoredPassword(block, kStoredPasswordWidth, pszPassword) &&
          pd->SetPrinterRegData(kLoginPassClientValue, REG_BINARY, block, sizeof(block));
    WipeSecret(block, sizeof(block));
  } else {
    bOk = WriteProtectedPasswordValue(pd, kLoginPassClientValue, pszPassword, kStoredPasswordWidth);
  }
  if (!bOk) DebugPrint("CAdminClientDlg::OnDestroy the login password was not written\n");
  return bOk;
}

bool CAdminClientDlg::WriteUseJobAccountFlag() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !m_pPrinterSetup || !(m_pPrinterSetup->sAdminFlags.dwFlags & (1u << 2)) || IsLocalPrinter()) return false;
  const DWORD dwOne = 1;
  return pd->SetUserReg(kUseCodeValue, &dwOne, REG_DWORD, sizeof(dwOne));
}

bool CAdminClientDlg::WriteUseUserLoginFlag() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !m_pPrinterSetup || !m_pPrinterSetup->sAdminFlags2.bUserLogin ||
      (m_pPrinterSetup->sAdminFlags.dwFlags & (1u << 2)) || IsLocalPrinter())
    return false;
  const DWORD dwOne = 1;
  return pd->SetUserReg(kUseLoginValue, &dwOne, REG_DWORD, sizeof(dwOne));
}

// ---- Job accounting -------------------------------------------------------------------------

void CAdminClientDlg::InitAccountingPart(HWND hDlg) {
  m_bAcct8Digits = ModelHeader(m_pModelHeader).Has(model_header::kManageCodeList2) ? 1 : 0;
  SetJobAccountingTexts(hDlg);
  InitJobAccounting(hDlg);
  SetLabelWithoutMnemonic(hDlg, 5127, 969);
  SetLabelWithoutMnemonic(hDlg, 5126, 930);
  SetLabelWithoutMnemonic(hDlg, kEmailLabel, 8592);
  if (!MainPartDiffersFromStored()) DisableDlgItem(hDlg, kRestore);
  if (m_pPolicy) m_pPolicy->SetReadOnly(m_bPolicyOn ? 0 : 1);
}

void CAdminClientDlg::InitJobAccounting(HWND hDlg) {
  SendDlgItemMessageW(hDlg, kCodeEdit, EM_LIMITTEXT, m_bAcct8Digits ? 8 : 7, 0);
  if (HFONT hFont = GetSmallFont()) SendDlgItemMessageW(hDlg, kCodeEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  std::string stored;
  std::string code;
  if (ReadClientValue(kCodeValue, &stored)) code = StoredText(stored.data(), static_cast<DWORD>(stored.size()), kCodeBytes);
  if (code.empty()) code = FieldText(m_pPrinterSetup->sAdminFlags.szManageCode, kSetupCodeBytes);
  CopyInto(m_szManageCode, sizeof(m_szManageCode), code);
  WipeText(stored);
  WipeText(code);
  std::u16string wide = zv::Utf8ToUtf16(m_szManageCode);
  m_bSettingText = true;
  SetDlgItemTextW(hDlg, kCodeEdit, wide.c_str());
  m_bSettingText = false;
  WipeText(wide);
}

bool CAdminClientDlg::MainPartDiffersFromStored() const {
  if (!m_pPrinterSetup) return false;
  if (m_bAcctMode)
    return FieldText(m_szManageCode, sizeof(m_szManageCode)) !=
           FieldText(m_pPrinterSetup->sAdminFlags.szManageCode, kSetupCodeBytes);
  if (m_bUserLoginMode) return LoginDiffersFromSetup();
  return false;
}

void CAdminClientDlg::OnCodeChange(HWND hDlg) {
  if (m_bSettingText) return;
  std::u16string text = EditText(hDlg, kCodeEdit, 14);
  if (!zv::ui::IsAllDigitsW(text.c_str())) {
    HWND hEdit = GetDlgItem(hDlg, kCodeEdit);
    m_bSettingText = true;
    PutBack(hEdit, u"");
    m_bSettingText = false;
    SetFocus(hEdit);
    WipeText(text);
    return;
  }
  const std::string code = zv::Utf16ToUtf8(text);
  if (m_bAcct8Digits || code.size() == 4 || code.size() == 7) CopyInto(m_szManageCode, sizeof(m_szManageCode), code);
  WipeText(text);
  if (MainPartDiffersFromStored()) EnableDlgItem(hDlg, kRestore);
}

bool CAdminClientDlg::CheckCode(HWND hDlg) {
  std::u16string text = EditText(hDlg, kCodeEdit, 14);
  if (!zv::ui::IsAllDigitsW(text.c_str())) {
    std::u16string back = zv::Utf8ToUtf16(m_szManageCode);
    m_bSettingText = true;
    PutBack(GetDlgItem(hDlg, kCodeEdit), back);
    m_bSettingText = false;
    WipeText(back);
    WipeText(text);
  }
  const size_t n = text.size();
  const bool bLength = m_bAcct8Digits ? (n >= 1 && n <= 8) : (n == 7 || n == 4);
  if (!bLength) {
    WipeText(text);
    ShowMessage(hDlg, m_bAcct8Digits ? 988 : 974, 975, MB_OK | MB_ICONWARNING);
    FocusAndSelect(hDlg, kCodeEdit);
    return false;
  }
  CopyInto(m_szManageCode, sizeof(m_szManageCode), zv::Utf16ToUtf8(text));
  WipeText(text);
  return !m_pPolicy || ValidatePolicy();
}

void CAdminClientDlg::SaveCode() {
  const std::string setup = FieldText(m_pPrinterSetup->sAdminFlags.szManageCode, kSetupCodeBytes);
  const std::string code = FieldText(m_szManageCode, sizeof(m_szManageCode));
  const bool bEqual = code == setup;
  // The comparison and the sizes only: a code is never traced.
  DebugPrint("CAdminClientDlg::OnDestroy m_szManageCode: %u characters, the setup record's: %u\n",
             static_cast<unsigned>(code.size()), static_cast<unsigned>(setup.size()));
  if (bEqual) {
    DebugPrint("CAdminClientDlg::OnDestroy m_szManageCode is equal to m_pPrinterSetup->sAdminFlags.szManageCode\n");
    DeleteClientValue(kCodeValue);
    DeleteClientValue(kUseCodeValue);
    return;
  }
  DebugPrint("CAdminClientDlg::OnDestroy m_szManageCode is not equal to m_pPrinterSetup->sAdminFlags.szManageCode\n");
  if (WriteClientValue(kCodeValue, m_szManageCode, kCodeBytes) && !IsLocalPrinter()) WriteUseJobAccountFlag();
}

// ---- User login -------------------------------------------------------------------------------

INT CAdminClientDlg::LoginKind() const {
  if (ModelHeader(m_pModelHeader).LoginIdExtended() > 0) return 2;
  return ModelHeader(m_pModelHeader).LoginIdForm() == 0 ? 0 : 1;
}

std::string CAdminClientDlg::SetupLoginId() const {
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s) return {};
  switch (LoginKind()) {
    case 0: return FieldText(s->sAdminFlags2.szUserID, sizeof(s->sAdminFlags2.szUserID));
    case 1: return FieldText(s->sAdminFlags3.szUserIDExt3, sizeof(s->sAdminFlags3.szUserIDExt3));
    default: return FieldText(s->sAdminFlags3.szUserIDExt4, sizeof(s->sAdminFlags3.szUserIDExt4));
  }
}

std::string CAdminClientDlg::SetupLoginPassword(bool bExt) const {
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s) return {};
  char text[kPasswordBytes + 1] = {};
  const BYTE* pField = bExt ? s->sAdminFlags3.szPasswordExt3 : s->sAdminFlags2.szPassword;
  const int nWidth = bExt ? kSetupLoginPasswordExtWidth : kSetupLoginPasswordWidth;
  std::string password;
  if (ReadStoredPassword(pField, nWidth, text, sizeof(text)) >= 0) password = text;
  WipeSecret(text, sizeof(text));
  return password;
}

std::string CAdminClientDlg::SetupPasswordOfKind() const {
  const INT nKind = LoginKind();
  return SetupLoginPassword(nKind == 1 || (nKind == 2 && ModelHeader(m_pModelHeader).LoginIdForm() != 0));
}

bool CAdminClientDlg::LoginDiffersFromSetup() const {
  if (!m_pszLoginID) return false;
  const std::string id(m_pszLoginID);
  bool bDiffers = id != SetupLoginId();
  if (!bDiffers) {
    std::string password = SetupPasswordOfKind();
    bDiffers = password != m_szLoginPassword;
    WipeText(password);
    if (bDiffers && LoginKind() == 2) {
      // A long ID goes with either setup password.
      password = SetupLoginPassword(ModelHeader(m_pModelHeader).LoginIdForm() == 0);
      bDiffers = password != m_szLoginPassword;
      WipeText(password);
    }
  }
  return bDiffers;
}

bool CAdminClientDlg::InitUserLoginPart(HWND hDlg) {
  if (m_pPolicy) m_pPolicy->SetReadOnly(1);
  const INT nKind = LoginKind();
  m_nMaxLoginName = nKind == 2 ? std::min<INT>(ModelHeader(m_pModelHeader).LoginIdExtended(), kLoginIdMaxChars) : (nKind == 0 ? 16 : 64);
  const size_t cbId = static_cast<size_t>(2 * m_nMaxLoginName + 1);
  m_pszLoginID = new (std::nothrow) char[cbId]();
  if (!m_pszLoginID) return false;
  if (nKind == 0)
    SetUserLoginTexts(hDlg);
  else
    SetUserLoginTextsLong(hDlg);
  InitUserLogin(hDlg);
  SetLabelWithoutMnemonic(hDlg, 5140, nKind == 0 ? 3413 : 3441);
  if (!LoginDiffersFromSetup()) DisableDlgItem(hDlg, kRestore);
  SetLabelWithoutMnemonic(hDlg, 5139, 9129);
  return true;
}

void CAdminClientDlg::InitUserLogin(HWND hDlg) {
  const INT nKind = LoginKind();
  const INT nPasswordChars = nKind == 1 || (nKind == 2 && ModelHeader(m_pModelHeader).LoginIdForm() != 0) ? 64 : 16;
  SendDlgItemMessageW(hDlg, kLoginEdit, EM_LIMITTEXT, static_cast<WPARAM>(m_nMaxLoginName), 0);
  SendDlgItemMessageW(hDlg, kPasswordEdit, EM_LIMITTEXT, static_cast<WPARAM>(nPasswordChars), 0);
  if (HFONT hFont = GetSmallFont()) {
    SendDlgItemMessageW(hDlg, kLoginEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
    SendDlgItemMessageW(hDlg, kPasswordEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  }
  const BYTE bLang = static_cast<BYTE>(m_nLangID & 0xFF);
  if (bLang == 17 || bLang == 192 || bLang == 193)
    if (HFONT hFont = GetUIFont())
      SendDlgItemMessageW(hDlg, kPasswordEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  const size_t cbId = static_cast<size_t>(2 * m_nMaxLoginName + 1);
  std::string storedId, storedPassword;
  std::string id, password;
  if (ReadClientValue(kLoginIdValue, &storedId)) {
    const size_t cbRead = nKind == 0 ? cbId : (nKind == 1 ? 129 : 645);
    id = StoredText(storedId.data(), static_cast<DWORD>(storedId.size()), std::min(cbRead, cbId));
    if (ReadClientValue(kLoginPassClientValue, &storedPassword))
      password = StoredLoginPassword(storedPassword.data(), static_cast<DWORD>(storedPassword.size()));
    if (nKind == 2)
      DebugPrint("SUPPORT_MULTI_DOMAIN CAdminClientDlg::InitUserLogin stored ID: %u bytes, value: %u bytes\n",
                 static_cast<unsigned>(id.size()), static_cast<unsigned>(storedId.size()));
  }
  if (id.empty()) {
    WipeText(password);
    id = SetupLoginId();
    password = SetupPasswordOfKind();
  } else if (nKind == 2) {
    DebugPrint("SUPPORT_MULTI_DOMAIN CAdminClientDlg::InitUserLogin the stored ID is taken\n");
  }
  CopyInto(m_pszLoginID, cbId, id);
  CopyInto(m_szLoginPassword, sizeof(m_szLoginPassword), password);
  WipeText(storedId);
  WipeText(storedPassword);
  WipeText(id);
  WipeText(password);
  std::u16string wide = zv::Utf8ToUtf16(m_pszLoginID);
  if (wide.size() > static_cast<size_t>(m_nMaxLoginName)) wide.resize(static_cast<size_t>(m_nMaxLoginName));
  m_bSettingText = true;
  SetDlgItemTextW(hDlg, kLoginEdit, wide.c_str());
  WipeText(wide);
  wide = zv::Utf8ToUtf16(m_szLoginPassword);
  if (wide.size() > 64) wide.resize(64);
  SetDlgItemTextW(hDlg, kPasswordEdit, wide.c_str());
  m_bSettingText = false;
  WipeText(wide);
}

bool CAdminClientDlg::CheckUtf8Upto2Bytes(const char* pszUtf8) {
  return CAdminDlg2::IsUtf8UpToTwoBytes(pszUtf8, &m_bWideUtf8Seen);
}

bool CAdminClientDlg::IsCjkLoginText(const char* pszUtf8) {
  return CAdminDlg2::IsJapaneseOrAsciiText(pszUtf8, ModelHeader(m_pModelHeader).LoginIdMaxLength(), &m_bCjkSeen);
}

bool CAdminClientDlg::IsValidLoginText(const char* pszUtf8) {
  m_bCjkSeen = 0;
  m_bWideUtf8Seen = 0;
  if (!pszUtf8) return false;
  switch (ModelHeader(m_pModelHeader).LoginIdForm()) {
    case 0: return zv::ui::IsAllDigits(pszUtf8);
    case 1: return CheckUtf8Upto2Bytes(pszUtf8) || IsCjkLoginText(pszUtf8);
    default: return false;
  }
}

void CAdminClientDlg::OnLoginIdChange(HWND hDlg) {
  if (m_bSettingText || !m_pszLoginID) return;
  const size_t cbId = static_cast<size_t>(2 * m_nMaxLoginName + 1);
  std::u16string wide = EditText(hDlg, kLoginEdit, m_nMaxLoginName);
  std::string text = CutUtf8(zv::Utf16ToUtf8(wide), cbId - 1);
  if (!IsValidLoginText(text.c_str())) {
    std::u16string back = zv::Utf8ToUtf16(m_pszLoginID);
    m_bSettingText = true;
    PutBack(GetDlgItem(hDlg, kLoginEdit), back);
    m_bSettingText = false;
    WipeText(back);
  } else {
    CopyInto(m_pszLoginID, cbId, text);
    if (HasPanel()) m_pPolicy->SetValue(kPolicyLoginName, wide.c_str());
  }
  WipeText(wide);
  WipeText(text);
  if (std::string(m_pszLoginID) != SetupLoginId()) EnableDlgItem(hDlg, kRestore);
}

void CAdminClientDlg::OnPasswordChange(HWND hDlg) {
  if (m_bSettingText) return;
  m_hPasswordEdit = GetDlgItem(hDlg, kPasswordEdit);
  std::u16string wide = EditText(hDlg, kPasswordEdit, 64);
  std::string text = CutUtf8(zv::Utf16ToUtf8(wide), 64);
  const bool bValid = IsValidLoginText(text.c_str());
  if (bValid && !m_bCjkSeen && !m_bWideUtf8Seen) {
    CopyInto(m_szLoginPassword, sizeof(m_szLoginPassword), text);
    if (HasPanel()) m_pPolicy->SetValue(kPolicyPassword, wide.c_str());
  } else {
    if (m_bCjkSeen || m_bWideUtf8Seen) {
      m_bCjkSeen = 0;
      m_bWideUtf8Seen = 0;
      WCHAR wszTitle[kResStringChars] = {}, wszText[kResStringChars] = {};
      LoadDialogString(kTipTitle, wszTitle, kResStringChars);
      LoadDialogString(kTipText, wszText, kResStringChars);
      EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), wszTitle, wszText, TTI_ERROR};
      SendMessageW(m_hPasswordEdit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
    }
    std::u16string back = zv::Utf8ToUtf16(m_szLoginPassword);
    m_bSettingText = true;
    PutBack(m_hPasswordEdit, back);
    m_bSettingText = false;
    WipeText(back);
  }
  WipeText(wide);
  WipeText(text);
  std::string setup = SetupPasswordOfKind();
  if (setup != m_szLoginPassword) EnableDlgItem(hDlg, kRestore);
  WipeText(setup);
}

void CAdminClientDlg::RestoreMainPart(HWND hDlg) {
  if (m_bAcctMode) {
    CopyInto(m_szManageCode, sizeof(m_szManageCode),
             FieldText(m_pPrinterSetup->sAdminFlags.szManageCode, kSetupCodeBytes));
    std::u16string wide = zv::Utf8ToUtf16(m_szManageCode);
    m_bSettingText = true;
    SetDlgItemTextW(hDlg, kCodeEdit, wide.c_str());
    m_bSettingText = false;
    WipeText(wide);
    return;
  }
  if (!m_pszLoginID) return;
  std::string id = SetupLoginId(), password = SetupPasswordOfKind();
  CopyInto(m_pszLoginID, static_cast<size_t>(2 * m_nMaxLoginName + 1), id);
  CopyInto(m_szLoginPassword, sizeof(m_szLoginPassword), password);
  WipeText(id);
  WipeText(password);
  std::u16string wide = zv::Utf8ToUtf16(m_pszLoginID);
  m_bSettingText = true;
  SetDlgItemTextW(hDlg, kLoginEdit, wide.c_str());
  WipeText(wide);
  wide = zv::Utf8ToUtf16(m_szLoginPassword);
  SetDlgItemTextW(hDlg, kPasswordEdit, wide.c_str());
  m_bSettingText = false;
  WipeText(wide);
}

INT CAdminClientDlg::CheckLogin(HWND hDlg) {
  if (!m_pszLoginID) return -1;
  const INT nKind = LoginKind();
  const size_t cbId = static_cast<size_t>(2 * m_nMaxLoginName + 1);
  std::u16string wideId = EditText(hDlg, kLoginEdit, m_nMaxLoginName + 1);
  zv::ui::TrimSpacesW(wideId.data(), 1);
  wideId.resize(std::char_traits<char16_t>::length(wideId.c_str()));
  std::u16string widePassword = EditText(hDlg, kPasswordEdit, 64);
  std::string id = CutUtf8(zv::Utf16ToUtf8(wideId), cbId - 1);
  std::string password = CutUtf8(zv::Utf16ToUtf8(widePassword), kPasswordBytes - 1);
  WipeText(widePassword);
  CopyInto(m_pszLoginID, cbId, id);
  CopyInto(m_szLoginPassword, sizeof(m_szLoginPassword), password);
  const size_t nId = id.size(), nPassword = password.size();
  WipeText(id);
  WipeText(password);
  // Each refusal: the warning, then the edit selected with the focus, and
  // both members emptied.
  bool bRefused = false;
  auto refuse = [&](UINT uText, UINT uCaption, INT nEdit) {
    ShowMessage(hDlg, uText, uCaption, MB_OK | MB_ICONWARNING);
    FocusAndSelect(hDlg, nEdit);
    bRefused = true;
  };
  if (nKind == 0) {
    if (nId == 0 || nId >= 17)
      refuse(3419, 3402, kLoginEdit);
    else if (nPassword >= 17)
      refuse(3421, 3420, kPasswordEdit);
  } else if (nKind == 1) {
    if (nId == 0 || nId > 129)
      refuse(3447, 3432, kLoginEdit);
    else if (nPassword > 129)
      refuse(3421, 3420, kPasswordEdit);
  } else {
    const WORD wForm = ModelHeader(m_pModelHeader).LoginIdForm();
    const INT rc = CUserIDList::CheckUserNameW(wideId.c_str(), ModelHeader(m_pModelHeader).LoginIdExtended(), wForm, ModelHeader(m_pModelHeader).LoginIdMaxLength());
    if (rc == kUserNameMissing)
      refuse(3449, 3432, kLoginEdit);
    else if (rc == kUserNameTooLong)
      refuse(wForm == 0 ? 3419 : 3447, wForm == 0 ? 3402 : 3432, kLoginEdit);
    else if (rc <= 0)
      refuse(3452, 3432, kLoginEdit);
    if (wForm == 0 && nPassword >= 17)
      refuse(3421, 3420, kPasswordEdit);
    else if (wForm == 1 && nPassword > 129)
      refuse(3448, 3420, kPasswordEdit);
  }
  WipeText(wideId);
  if (bRefused) {
    std::memset(m_pszLoginID, 0, cbId);
    WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
    return 0;
  }
  return 1;
}

void CAdminClientDlg::SaveLogin() {
  if (!m_pszLoginID) return;
  const bool bSameId = std::string(m_pszLoginID) == SetupLoginId();
  std::string setup = SetupPasswordOfKind();
  const bool bSamePassword = setup == m_szLoginPassword;
  WipeText(setup);
  if (bSameId && bSamePassword) {
    DeleteClientValue(kLoginIdValue);
    DeleteClientValue(kLoginPassClientValue);
    DeleteClientValue(kUseLoginValue);
    return;
  }
  const bool bId = WriteClientValue(kLoginIdValue, m_pszLoginID, static_cast<DWORD>(2 * m_nMaxLoginName + 1));
  const bool bPassword = WriteClientPassword(m_szLoginPassword);
  if (bId && bPassword && !IsLocalPrinter()) WriteUseUserLoginFlag();
}
