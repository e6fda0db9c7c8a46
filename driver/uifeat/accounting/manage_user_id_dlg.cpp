// The user-ID edit dialog (uifeat/manage_user_id_dlg.h).
#include "uifeat/manage_user_id_dlg.h"

#include <algorithm>
#include <cstring>

#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/user_id_list.h"
#include "platform/commctrl_common.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"

ManageUserIDEditDlg* g_pManageUserIDEditDlg = nullptr;

namespace {

constexpr INT kUserIDEdit = 1508, kPasswordEdit = 1061, kUserNameEdit = 1509;
constexpr UINT kTipTitle = 3478, kTipText = 3479;
constexpr UINT kEmptyText = 3449, kShortText = 3419, kLongText = 3447, kMalformedText = 3452;
// The longest ID: three bytes a character must fit the 643-byte field.
constexpr INT kMaxIDChars = 214;

constexpr zv::ui::DlgControlString kShortTexts[] = {{1917, 3404}, {1918, 3405}, {1919, 3406}, {1, 915}, {2, 916}};
constexpr zv::ui::DlgControlString kLongTexts[] = {{1917, 3434}, {1918, 3405}, {1919, 3435}, {1, 915}, {2, 916}};

// The box's text (at most nChars characters) as UTF-8.
std::string BoxText(HWND hDlg, INT nId, INT nChars, bool bTrim) {
  std::u16string wide(static_cast<size_t>(nChars) + 1, u'\0');
  GetDlgItemTextW(hDlg, nId, wide.data(), nChars + 1);
  if (bTrim) zv::ui::TrimSpacesW(wide.data(), 1);
  std::string out(4 * static_cast<size_t>(nChars) + 1, '\0');
  zv::ui::NarrowText(out.data(), out.size(), wide.c_str(), CP_UTF8, true);
  out.resize(std::strlen(out.c_str()));
  WipeSecret(wide.data(), wide.size() * sizeof(char16_t));
  return out;
}

void SetBoxText(HWND hDlg, INT nId, const char* pszUtf8, size_t cchMax) {
  std::u16string wide(cchMax + 1, u'\0');
  zv::ui::WidenText(wide.data(), wide.size(), pszUtf8, CP_UTF8, true);
  SetDlgItemTextW(hDlg, nId, wide.c_str());
  WipeSecret(wide.data(), wide.size() * sizeof(char16_t));
}

// The box back to its last accepted text, the caret one before where the
// refused character went.
void TakeBack(HWND hDlg, INT nId, const char* pszLast, size_t cchMax) {
  HWND hEdit = GetDlgItem(hDlg, nId);
  DWORD dwStart = 0;
  SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
  SetBoxText(hDlg, nId, pszLast, cchMax);
  const LPARAM caret = dwStart > 0 ? static_cast<LPARAM>(dwStart - 1) : 0;
  SendMessageW(hEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

void CopyOut(char* pDst, size_t cbDst, const std::string& text) {
  std::memset(pDst, 0, cbDst);
  std::memcpy(pDst, text.data(), std::min(text.size(), cbDst - 1));
}

}  // namespace

ManageUserIDEditDlg::ManageUserIDEditDlg(INT nMode, char* pszUserID, char* pszPassword, char* pszUserName)
    : m_nMode(nMode), m_pszUserID(pszUserID), m_pszPassword(pszPassword), m_pszUserName(pszUserName) {
  g_pManageUserIDEditDlg = this;
}

ManageUserIDEditDlg::~ManageUserIDEditDlg() {
  WipeSecret(m_szLastPassword, sizeof(m_szLastPassword));
  if (g_pManageUserIDEditDlg == this) g_pManageUserIDEditDlg = nullptr;
}

bool ManageUserIDEditDlg::DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  g_pManageUserIDEditDlg = this;
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance || !m_pszUserID || !m_pszPassword || !m_pszUserName) return false;
  m_nResult = 0;
  const WORD wTemplate = IsRightToLeft() ? kTemplateRtl : kTemplate;
  DialogBoxParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, &DlgProc, reinterpret_cast<LPARAM>(this));
  return m_nResult == 1;
}

INT_PTR ManageUserIDEditDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<ManageUserIDEditDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam);
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kTemplate);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kTemplate);
      return TRUE;
    default:
      return FALSE;
  }
}

WORD ManageUserIDEditDlg::LoginType() const { return ModelHeader(m_pModelHeader).LoginIdForm(); }

UINT ManageUserIDEditDlg::Title() const {
  const bool bLong = LoginType() == 1;
  if (m_nMode == kEditMode) return bLong ? 3437 : 3408;
  return bLong ? 3436 : 3407;
}

bool ManageUserIDEditDlg::IsAllowedText(const char* pszText) {
  m_bKana = 0;
  m_bWide = 0;
  if (!pszText) return false;
  const WORD wType = LoginType();
  if (wType == 0) return zv::ui::IsAllDigits(pszText) || !*pszText;
  if (wType != 1) return false;
  if (CAdminDlg2::IsUtf8UpToTwoBytes(pszText, &m_bWide)) return true;
  return CAdminDlg2::IsJapaneseOrAsciiText(pszText, ModelHeader(m_pModelHeader).LoginIdMaxLength(), &m_bKana);
}

void ManageUserIDEditDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const ModelHeader header(m_pModelHeader);
  const WORD wFixed = header.LoginIdExtended(), wType = LoginType();
  m_nMaxID = wFixed ? std::min<INT>(wFixed, kMaxIDChars) : (wType == 1 ? 64 : 16);
  if (m_nMode == kEditMode) {
    m_lastID.assign(m_pszUserID, strnlen(m_pszUserID, kUserIDBytes - 1));
    CopyOut(m_szLastPassword, sizeof(m_szLastPassword), std::string(m_pszPassword, strnlen(m_pszPassword, 128)));
    m_bNameFollowsID = false;
  } else {
    std::memset(m_pszUserID, 0, kUserIDBytes);
    WipeSecret(m_szLastPassword, sizeof(m_szLastPassword));
    m_bNameFollowsID = true;
  }
  WCHAR wszTitle[kResStringChars] = {};
  const zv::ui::DlgCaptionString caption{static_cast<WORD>(Title()), wszTitle, kResStringChars};
  if (wType == 1)
    LoadDlgStrings(hDlg, kLongTexts, 5, &caption, 1);
  else
    LoadDlgStrings(hDlg, kShortTexts, 5, &caption, 1);
  SetWindowTextW(hDlg, wszTitle);
  const UINT uLang = GetLanguage();
  if (uLang == 17 || uLang == 192 || uLang == 193)
    if (HFONT hFont = GetUIFont()) SendDlgItemMessageW(hDlg, kPasswordEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  INT nId = 0, nPassword = 0, nName = kUserNameChars;
  if (wFixed) {
    nId = m_nMaxID, nPassword = wType != 0 ? 64 : 16;
  } else if (wType == 0) {
    nId = 16, nPassword = 16;
  } else if (wType == 1) {
    nId = 64, nPassword = 64;
  } else {
    nName = 0;
  }
  if (nId) SendDlgItemMessageW(hDlg, kUserIDEdit, EM_LIMITTEXT, static_cast<WPARAM>(nId), 0);
  if (nPassword) SendDlgItemMessageW(hDlg, kPasswordEdit, EM_LIMITTEXT, static_cast<WPARAM>(nPassword), 0);
  if (nName) SendDlgItemMessageW(hDlg, kUserNameEdit, EM_LIMITTEXT, static_cast<WPARAM>(nName), 0);
  m_bSetting = true;
  if (m_nMode == kEditMode) {
    SetBoxText(hDlg, kUserIDEdit, m_pszUserID, static_cast<size_t>(m_nMaxID));
    SetBoxText(hDlg, kPasswordEdit, m_szLastPassword, 64);
    SetBoxText(hDlg, kUserNameEdit, m_pszUserName, kUserNameChars);
    EnableWindow(GetDlgItem(hDlg, IDOK), m_lastID.empty() ? FALSE : TRUE);
  } else {
    EnableWindow(GetDlgItem(hDlg, IDOK), FALSE);
  }
  m_bSetting = false;
  HWND hId = GetDlgItem(hDlg, kUserIDEdit);
  SetFocus(hId);
  SendMessageW(hId, EM_SETSEL, 0, -1);
  ReLayOutControls(hDlg, kTemplate);
  if (uLang == 42) {
    const INT dx = m_nMode == kEditMode ? 80 : 50;
    zv::ui::ResizeWindowBy(hDlg, dx, 0);
    for (INT id : {kUserIDEdit, kPasswordEdit, kUserNameEdit}) ResizeDlgItemBy(hDlg, id, dx, 0);
    MoveDlgItemBy(hDlg, IDOK, dx, 0);
    MoveDlgItemBy(hDlg, IDCANCEL, dx, 0);
  }
}

void ManageUserIDEditDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  const INT nId = LOWORD(wParam);
  if (HIWORD(wParam) == EN_CHANGE) {
    if (m_bSetting) return;
    if (nId == kUserIDEdit) OnUserIDChange(hDlg);
    else if (nId == kPasswordEdit) OnPasswordChange(hDlg);
    else if (nId == kUserNameEdit) OnUserNameChange(hDlg);
    return;
  }
  if (nId == IDOK) {
    OnOk(hDlg);
  } else if (nId == IDCANCEL) {
    m_nResult = 0;
    EndDialog(hDlg, 0);
  }
}

void ManageUserIDEditDlg::OnUserIDChange(HWND hDlg) {
  const std::string id = BoxText(hDlg, kUserIDEdit, m_nMaxID, true);
  EnableWindow(GetDlgItem(hDlg, IDOK), id.empty() ? FALSE : TRUE);
  if (IsAllowedText(id.c_str())) {
    m_lastID = id;
    // The user-name box's own change notice ends the following once the
    // copy (cut to 20 characters) differs from the ID.
    if (LoginType() == 1 && m_bNameFollowsID) SetBoxText(hDlg, kUserNameEdit, id.c_str(), kUserNameChars);
  } else {
    m_bSetting = true;
    TakeBack(hDlg, kUserIDEdit, m_lastID.c_str(), static_cast<size_t>(m_nMaxID));
    m_bSetting = false;
  }
}

void ManageUserIDEditDlg::OnPasswordChange(HWND hDlg) {
  std::string password = BoxText(hDlg, kPasswordEdit, 64, false);
  const bool bAllowed = IsAllowedText(password.c_str());
  m_bSetting = true;
  if (bAllowed && !m_bKana && !m_bWide) {
    CopyOut(m_szLastPassword, sizeof(m_szLastPassword), password);
  } else {
    TakeBack(hDlg, kPasswordEdit, m_szLastPassword, 64);
    if (m_bKana || m_bWide) {
      WCHAR wszTitle[kResStringChars] = {}, wszText[kResStringChars] = {};
      LoadDialogString(kTipTitle, wszTitle, kResStringChars);
      LoadDialogString(kTipText, wszText, kResStringChars);
      EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), wszTitle, wszText, TTI_ERROR};
      SendDlgItemMessageW(hDlg, kPasswordEdit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
      m_bKana = 0;
      m_bWide = 0;
    }
  }
  m_bSetting = false;
  WipeSecret(password.data(), password.size());
}

void ManageUserIDEditDlg::OnUserNameChange(HWND hDlg) {
  if (LoginType() != 1) return;
  if (BoxText(hDlg, kUserNameEdit, kUserNameChars, false) != m_lastID) m_bNameFollowsID = false;
}

void ManageUserIDEditDlg::OnOk(HWND hDlg) {
  const ModelHeader header(m_pModelHeader);
  if (!header.OffersUserLogin()) return;
  const WORD wFixed = header.LoginIdExtended(), wType = LoginType();
  std::u16string wide(static_cast<size_t>(m_nMaxID) + 1, u'\0');
  GetDlgItemTextW(hDlg, kUserIDEdit, wide.data(), m_nMaxID + 1);
  zv::ui::TrimSpacesW(wide.data(), 1);
  const std::string id = BoxText(hDlg, kUserIDEdit, m_nMaxID, true);
  std::string password = BoxText(hDlg, kPasswordEdit, 64, true);
  UINT uText = 0;
  if (wFixed) {
    const INT rc = CUserIDList::CheckUserNameW(wide.c_str(), wFixed, wType, header.LoginIdMaxLength());
    if (rc == kUserNameMissing) uText = kEmptyText;
    else if (rc == kUserNameTooLong) uText = wType == 0 ? kShortText : kLongText;
    else if (rc < 1) uText = kMalformedText;
  } else if (id.empty()) {
    uText = wType == 0 ? kShortText : kLongText;
  }
  if (uText) {
    WipeSecret(password.data(), password.size());
    ShowMessage(hDlg, uText, Title(), MB_OK | MB_ICONWARNING);
    HWND hId = GetDlgItem(hDlg, kUserIDEdit);
    SetFocus(hId);
    SendMessageW(hId, EM_SETSEL, 0, -1);
    return;
  }
  CopyOut(m_pszUserName, kUserNameBytes, BoxText(hDlg, kUserNameEdit, kUserNameChars, false));
  CopyOut(m_pszUserID, kUserIDBytes, id);
  CopyOut(m_pszPassword, kPasswordBytes, password);
  WipeSecret(password.data(), password.size());
  m_nResult = 1;
  EndDialog(hDlg, 1);
}
