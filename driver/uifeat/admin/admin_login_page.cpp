// The administrator dialog's user-login page: user login on or off, the
// four login modes, the default login with its character checks, the
// user-ID list with its view and editing, the list files, and what the page
// keeps when the dialog closes with OK.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/policy_mgr_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/protected_password.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/user_id_list.h"
#include "framework/user_id_list_files.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"
#include "uifeat/list_file_dialog.h"
#include "uifeat/manage_user_id_dlg.h"
#include "uifeat/user_id_rows.h"

using uifeat::CopyText;
using uifeat::FieldText;

namespace {

using zv::ui::DlgCaptionString;
using zv::ui::DlgControlString;

constexpr INT kLoginCheck = 1900, kLoginFrame = 1035, kLoginSection = 1905;
constexpr INT kDefaultLogin = 1011, kAtPrint = 1518, kCheckedList = 1901, kFromList = 1909, kReapply = 1016;
constexpr INT kNameLabel = 1903, kNameEdit = 1508, kPasswordLabel = 1904, kPasswordEdit = 1061;
constexpr INT kListView = 1910, kAddButton = 1914, kEditButton = 1693, kDeleteButton = 3;
constexpr INT kImportButton = 1915, kExportButton = 1916;
constexpr INT kAccountingCheck = 1338;
constexpr UINT kHelpId = 312;
constexpr UINT kTipTitle = 3478, kTipText = 3479;
constexpr UINT kAllFiles = 1720, kCannotOpen = 1788, kInvalidFile = 1789, kFileExists = 1790, kDriverText = 2001;
constexpr UINT kCountOutOfRange = 3476;
// The policy module's values: login in force, authentication, override.
constexpr DWORD kPolicyInForce = 1, kPolicyAuthentication = 17, kPolicyOverride = 34;
// The login names the page keeps: the long form's field (+2182) holds 321
// characters' worth, the list's ID field 643 bytes.
constexpr INT kMaxLoginNameChars = 321;
constexpr DWORD kOptionUserLoginSwitchedOn = 1u << 3;
// The device takes the address switch and the front-panel message.
using model_header::kAddressFlag;

constexpr DlgControlString kShortTexts[] = {
    {1900, 3412}, {1011, 3413}, {1903, 3414}, {1904, 3405}, {1518, 3415}, {1901, 3416}, {1909, 3417},
    {1016, 3418}, {1911, 3400}, {1914, 1752}, {1693, 1754}, {3, 956},     {1915, 1780}, {1916, 1781},
    {5151, 5805}, {1, 915},     {2, 916},
};
constexpr DlgControlString kLongTexts[] = {
    {1900, 9129}, {1011, 3441}, {1903, 3442}, {1904, 3405}, {1518, 3443}, {1901, 3444}, {1909, 3445},
    {1016, 3418}, {1911, 3400}, {1914, 1752}, {1693, 1754}, {3, 956},     {1915, 1780}, {1916, 1781},
    {5151, 5805},
};
constexpr INT kDefaultLoginFields[] = {kNameLabel, kNameEdit, kPasswordLabel, kPasswordEdit};
// The accounting controls as the pages disable and hide them (the
// job-accounting check box stays enabled when they are disabled). The group
// box (1036) comes first: it repaints over the controls inside it.
constexpr INT kAccountingDisabled[] = {1036, 1743, 1419, 1767, 61396, 1778, 1775, 1776, 1780, 1779, 1192, 1769, 1770, 5421};
constexpr INT kAccountingHidden[] = {1485, 1338, 1743, 1419, 1769, 1767, 1128, 61396, 1778,
                                     1775, 1776, 1780, 1779, 1192, 1770, 1036, 5421};
constexpr INT kAccountingHiddenDisabled[] = {1338, 1743, 1769, 1767, 1128, 61396, 1778, 1775, 1776, 1780, 1779, 1192, 1770, 5421};

void EnableFields(HWND hPage, bool bEnable) {
  for (INT id : kDefaultLoginFields) EnableWindow(GetDlgItem(hPage, id), bEnable ? TRUE : FALSE);
}

void EnableItem(HWND hPage, INT nId, bool bEnable) { EnableWindow(GetDlgItem(hPage, nId), bEnable ? TRUE : FALSE); }

void FocusOn(HWND hPage, HWND hCtrl) {
  if (hPage && hCtrl) SendMessageW(hPage, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hCtrl), TRUE);
}

}  // namespace

// ---- Init ------------------------------------------------------------------------

void CAdminDlg2::OnUserLoginInit(HWND hPage) {
  m_hDlg = hPage;
  const ModelHeader header(m_pModelHeader);
  m_nMaxUserIDs = header.ManageListMax() ? header.ManageListMax() : 100;
  const bool bLong = header.LoginIdForm() == 1;
  const DlgCaptionString captions[] = {{static_cast<WORD>(bLong ? 3432 : 3402), m_wszColumnTitle[0], kResStringChars},
                                       {static_cast<WORD>(bLong ? 3433 : 3403), m_wszColumnTitle[1], kResStringChars}};
  if (bLong)
    LoadDlgStrings(hPage, kLongTexts, static_cast<INT>(std::size(kLongTexts)), captions, 2);
  else
    LoadDlgStrings(hPage, kShortTexts, static_cast<INT>(std::size(kShortTexts)), captions, 2);
  for (INT id : {kLoginFrame, kLoginCheck, kDefaultLogin, kNameLabel, kNameEdit, kPasswordLabel, kPasswordEdit, kAtPrint,
                 kCheckedList, kFromList, kReapply})
    ShowDlgItem(hPage, id);
  SetupUserLogin();
  m_hDlg = hPage;
  if (header.Has(model_header::kJobAccountingPage) || header.OffersJobAccounting()) {
    SendDlgItemMessageW(hPage, kPasswordEdit, EM_LIMITTEXT, header.LoginIdForm() != 0 ? 64 : 16, 0);
  } else {
    m_bAccounting = 0;
    HideAccountingControls();
  }
  if (!header.Has(model_header::kJobAccountingPage) && !header.Has(kAddressFlag)) {
    ClearFrontPanelAndAddress();
    HideAddressControls();
    HideFrontPanelMessageControls();
  }
  SetWindowTextW(hPage, m_wszCaption);
  m_hUserIDList = GetDlgItem(hPage, kListView);
  if (m_hUserIDList)
    SendMessageW(m_hUserIDList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // (Edit is disabled below: the focus stays where the frame puts it.)
  if (InsertUserIDColumns()) {
    if (m_pUserIDList->LoadList(GetPrinterData())) FillUserIDList();
    // The sort the list was last left in (0 to 3, anything else 0).
    DWORD dwSort = 0;
    if (!m_pUserIDList->GetSortInfo(GetPrinterData(), &dwSort) || dwSort > 3) dwSort = 0;
    m_nSortInfo = static_cast<INT>(dwSort);
    if (m_nSortInfo != 0 && m_hUserIDList && m_pUserIDList->GetCount() > 1) {
      const INT nColumn = m_nSortInfo / 2;
      m_nSortOrder[nColumn] = (m_nSortInfo & 1) ? 2 : 1;
      SendMessageW(m_hUserIDList, LVM_SORTITEMS, static_cast<WPARAM>(nColumn),
                   reinterpret_cast<LPARAM>(&CompareUserIDItems));
    }
  }
  EnableItem(hPage, kAddButton, m_pUserIDList->GetCount() < m_nMaxUserIDs);
  EnableItem(hPage, kEditButton, false);
  EnableItem(hPage, kDeleteButton, false);
  if (m_bUserLogin) EnableUserLoginControls();
  ShowDlgItem(hPage, kImportButton);
  ShowDlgItem(hPage, kExportButton);
  if (m_pUserIDList->IsEmpty()) EnableItem(hPage, kExportButton, false);
  ReLayOutControls(hPage, kHelpId);
}

void CAdminDlg2::SetupUserLogin() {
  HWND hPage = m_hDlg;
  const ModelHeader header(m_pModelHeader);
  const WORD wFixed = header.LoginIdExtended(), wFormat = header.LoginIdForm();
  m_nMaxLoginName = wFixed ? std::min<INT>(wFixed, kMaxLoginNameChars) : (wFormat == 1 ? 64 : 16);
  m_nMaxLoginPassword = wFormat == 1 ? 64 : 16;
  delete[] m_pszLoginName;
  m_pszLoginName = new (std::nothrow) char[static_cast<size_t>(std::max(2 * m_nMaxLoginName + 1, 2 * kLoginNameMax + 2))]();
  if (!m_pszLoginName) return;
  SendDlgItemMessageW(hPage, kNameEdit, EM_LIMITTEXT, static_cast<WPARAM>(m_nMaxLoginName), 0);
  SendDlgItemMessageW(hPage, kPasswordEdit, EM_LIMITTEXT, static_cast<WPARAM>(m_nMaxLoginPassword), 0);
  if (m_nLangID == 17 || m_nLangID == 192 || m_nLangID == 193)
    if (HFONT hFont = GetUIFont()) SendDlgItemMessageW(hPage, kPasswordEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  if (m_pPrinterSetup) {
    m_bUserLogin = m_pPrinterSetup->sAdminFlags2.bUserLogin;
    m_bLoginUseIDList = m_pPrinterSetup->sAdminFlags2.bUserIDList;
    m_bLoginAtPrint = m_pPrinterSetup->sAdminFlags2.bPrompt;
  }
  ReadUserIDCount();
  if (m_nUserIDCount > 0) {
    EnableItem(hPage, kCheckedList, true);
    EnableItem(hPage, kFromList, true);
  } else {
    m_bLoginUseIDList = 0;
  }
  CheckDlgButton(hPage, kLoginCheck, m_bUserLogin ? BST_CHECKED : BST_UNCHECKED);
  if (m_bUserLogin) {
    EnableUserLoginControls();
    if (HasJobAccounting()) {
      DisableAccountingControls();
      if (m_bAccounting) {
        m_bAccounting = 0;
        CheckDlgButton(hPage, kAccountingCheck, BST_UNCHECKED);
      }
    }
  } else {
    DisableUserLoginControls();
  }
  InitLoginModeButtons();
}

void CAdminDlg2::ReadUserIDCount() {
  DWORD dwCount = 0, cb = sizeof(dwCount);
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetPrinterRegData(kUserIDListCountValue, &dwCount, &cb) ||
      cb != sizeof(dwCount))
    dwCount = 0;
  m_nUserIDCount = static_cast<INT>(std::min<DWORD>(dwCount, 100));
}

void CAdminDlg2::InitLoginModeButtons() {
  HWND hPage = m_hDlg;
  const INT nMode = m_bLoginAtPrint ? (m_bLoginUseIDList ? kCheckedList : kAtPrint)
                                    : (m_bLoginUseIDList ? kFromList : kDefaultLogin);
  for (INT id : {kDefaultLogin, kAtPrint, kCheckedList, kFromList})
    CheckDlgButton(hPage, id, id == nMode ? BST_CHECKED : BST_UNCHECKED);
  if (nMode != kDefaultLogin) {
    if (nMode != kFromList) {
      if (m_pszLoginName) m_pszLoginName[0] = '\0';
      WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
    }
    return;
  }
  if (!m_pszLoginName) return;
  m_pszLoginName[0] = '\0';
  WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
  PRINTER_SETUP* s = m_pPrinterSetup;
  const ModelHeader header(m_pModelHeader);
  const WORD wFixed = header.LoginIdExtended(), wFormat = header.LoginIdForm();
  if (m_bUserLogin && s) {
    const char* pName = nullptr;
    size_t cbName = 0;
    const BYTE* pPassword = nullptr;
    INT nWidth = 0;
    if (wFixed) {
      pName = s->sAdminFlags3.szUserIDExt4;
      cbName = std::min<size_t>(sizeof(s->sAdminFlags3.szUserIDExt4), static_cast<size_t>(wFixed) + 1);
      if (wFormat == 0)
        pPassword = s->sAdminFlags2.szPassword, nWidth = kSetupLoginPasswordWidth;
      else
        pPassword = s->sAdminFlags3.szPasswordExt3, nWidth = kSetupLoginPasswordExtWidth;
    } else if (wFormat == 0) {
      pName = s->sAdminFlags2.szUserID, cbName = sizeof(s->sAdminFlags2.szUserID);
      pPassword = s->sAdminFlags2.szPassword, nWidth = kSetupLoginPasswordWidth;
    } else if (wFormat == 1) {
      // The earlier places of the long default login move to their fields
      // (the password into its stored form).
      if (s->szLoginText1186[0]) {
        std::memset(s->sAdminFlags3.szUserIDExt3, 0, sizeof(s->sAdminFlags3.szUserIDExt3));
        std::memcpy(s->sAdminFlags3.szUserIDExt3, s->szLoginText1186, sizeof(s->szLoginText1186));
        s->sAdminFlags3.szUserIDExt3[sizeof(s->sAdminFlags3.szUserIDExt3) - 1] = '\0';
        char szOld[sizeof(s->szLoginText1251) + 1] = {};
        std::memcpy(szOld, s->szLoginText1251, sizeof(s->szLoginText1251));
        std::memset(s->sAdminFlags3.szPasswordExt3, 0, sizeof(s->sAdminFlags3.szPasswordExt3));
        WriteStoredPassword(s->sAdminFlags3.szPasswordExt3, kSetupLoginPasswordExtWidth, szOld);
        WipeSecret(szOld, sizeof(szOld));
        std::memset(s->szLoginText1186, 0, sizeof(s->szLoginText1186));
        WipeSecret(s->szLoginText1251, sizeof(s->szLoginText1251));
      }
      pName = s->sAdminFlags3.szUserIDExt3, cbName = sizeof(s->sAdminFlags3.szUserIDExt3);
      pPassword = s->sAdminFlags3.szPasswordExt3, nWidth = kSetupLoginPasswordExtWidth;
    }
    if (pName) CopyText(m_pszLoginName, static_cast<size_t>(2 * m_nMaxLoginName + 1), FieldText(pName, cbName));
    if (pPassword && ReadStoredPassword(pPassword, nWidth, m_szLoginPassword, sizeof(m_szLoginPassword)) < 0)
      WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
  }
  const bool bNameValid = IsValidLoginText(m_pszLoginName);
  const bool bPasswordValid = IsValidLoginText(m_szLoginPassword);
  if (!bNameValid) m_pszLoginName[0] = '\0';
  if (!bPasswordValid) WipeSecret(m_szLoginPassword, sizeof(m_szLoginPassword));
  if (!bNameValid || !bPasswordValid) {
    m_bUserLogin = 0;
    CheckDlgButton(hPage, kLoginCheck, BST_UNCHECKED);
    DisableUserLoginControls();
  }
  SetDlgItemTextW(hPage, kNameEdit, uifeat::WideFromUtf8(m_pszLoginName).c_str());
  std::u16string password = uifeat::WideFromUtf8(m_szLoginPassword);
  SetDlgItemTextW(hPage, kPasswordEdit, password.c_str());
  WipeSecret(password.data(), password.size() * sizeof(char16_t));
}

bool CAdminDlg2::IsValidLoginText(const char* pszText) {
  m_bJapaneseSeen = 0;
  m_bWideCharSeen = 0;
  if (!pszText) return false;
  const ModelHeader header(m_pModelHeader);
  if (header.LoginIdExtended())
    return IsUtf8UpToTwoBytes(pszText, &m_bWideCharSeen) || !*pszText || IsJapaneseOrAsciiText(pszText);
  switch (header.LoginIdForm()) {
    case 1: return IsUtf8UpToTwoBytes(pszText, &m_bWideCharSeen);
    case 0: return !*pszText || zv::ui::IsAllDigits(pszText);
    default: return false;
  }
}

// ---- Commands and enabling ------------------------------------------------------------

void CAdminDlg2::OnLoginEditChange(HWND hPage, INT nId) {
  HWND hEdit = GetDlgItem(hPage, nId);
  const bool bName = nId == kNameEdit;
  const INT nChars = bName ? m_nMaxLoginName : 64;
  std::u16string wide(static_cast<size_t>(nChars) + 1, u'\0');
  GetWindowTextW(hEdit, wide.data(), nChars + 1);
  std::string text(2 * static_cast<size_t>(nChars) + 1, '\0');
  zv::ui::NarrowText(text.data(), text.size(), wide.c_str(), CP_UTF8, true);
  WipeSecret(wide.data(), wide.size() * sizeof(char16_t));
  const bool bValid = IsValidLoginText(text.c_str());
  bool bAccept = bValid && (bName || (!m_bJapaneseSeen && !m_bWideCharSeen));
  if (bAccept && bName && m_pszLoginName) {
    CopyText(m_pszLoginName, static_cast<size_t>(2 * m_nMaxLoginName + 1), text.c_str());
  } else if (bAccept) {
    CopyText(m_szLoginPassword, sizeof(m_szLoginPassword), text.c_str());
  } else {
    // The flags of this check, before the text set back is checked again.
    const BYTE bJapanese = m_bJapaneseSeen, bWide = m_bWideCharSeen;
    DWORD dwStart = 0;
    SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
    std::u16string back = uifeat::WideFromUtf8(bName ? (m_pszLoginName ? m_pszLoginName : "") : m_szLoginPassword);
    SetWindowTextW(hEdit, back.c_str());
    WipeSecret(back.data(), back.size() * sizeof(char16_t));
    const LPARAM caret = dwStart > 0 ? static_cast<LPARAM>(dwStart - 1) : 0;
    SendMessageW(hEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    m_bJapaneseSeen = bJapanese, m_bWideCharSeen = bWide;
    if (!bName && (m_bJapaneseSeen || m_bWideCharSeen)) {
      WCHAR wszTitle[kResStringChars] = {}, wszText[kResStringChars] = {};
      LoadDialogString(kTipTitle, wszTitle, kResStringChars);
      LoadDialogString(kTipText, wszText, kResStringChars);
      EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), wszTitle, wszText, TTI_ERROR};
      SendMessageW(hEdit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
      if (m_bJapaneseSeen)
        m_bJapaneseSeen = 0;
      else
        m_bWideCharSeen = 0;
    }
  }
  WipeSecret(text.data(), text.size());
}

void CAdminDlg2::OnUserLoginCommand(HWND hPage, WPARAM wParam) {
  const INT nId = LOWORD(wParam);
  const INT nCode = HIWORD(wParam);
  if (nId == kNameEdit || nId == kPasswordEdit) {
    if (nCode == EN_CHANGE) OnLoginEditChange(hPage, nId);
  } else if (nCode == BN_CLICKED) {
    switch (nId) {
      case kLoginCheck:
        m_bUserLogin = m_bUserLogin ? 0 : 1;
        if (m_bUserLogin) {
          EnableUserLoginControls();
          if (HasJobAccounting()) {
            DisableAccountingControls();
            m_bAccounting = 0;
          }
          ClearPolicyLogin();
        } else {
          DisableUserLoginControls();
        }
        break;
      case kDefaultLogin:
      case kAtPrint:
      case kCheckedList:
      case kFromList:
        m_bLoginAtPrint = nId == kAtPrint || nId == kCheckedList ? 1 : 0;
        m_bLoginUseIDList = nId == kCheckedList || nId == kFromList ? 1 : 0;
        EnableFields(hPage, nId == kDefaultLogin);
        // One of the four is checked (the name and password fields stand
        // between the buttons).
        for (INT id : {kDefaultLogin, kAtPrint, kCheckedList, kFromList})
          CheckDlgButton(hPage, id, id == nId ? BST_CHECKED : BST_UNCHECKED);
        break;
      case kReapply:
        if (IsWindowVisible(GetDlgItem(hPage, kReapply))) UpdateListModeButtons();
        break;
      case kAddButton:
        AddUserID();
        SetAddByCount(hPage);
        if (m_pUserIDList->IsEmpty()) {
          EnableItem(hPage, kEditButton, false);
          EnableItem(hPage, kDeleteButton, false);
        } else {
          EnableItem(hPage, kExportButton, true);
        }
        break;
      case kEditButton:
        EditUserID();
        SetAddByCount(hPage);
        SetEditDeleteBySelection(hPage);
        break;
      case kDeleteButton:
        DeleteSelectedUserIDs();
        UpdateListModeButtons();
        SetAddByCount(hPage);
        EnableItem(hPage, kEditButton, false);
        EnableItem(hPage, kDeleteButton, false);
        EnableItem(hPage, kExportButton, !m_pUserIDList->IsEmpty());
        FocusOn(hPage, m_hUserIDList);
        break;
      case kImportButton: OnImportUserIDs(hPage); break;
      case kExportButton: OnExportUserIDs(hPage); break;
      default: break;
    }
  }
  m_nUserIDCount = m_pUserIDList->GetCount();
  const bool bListModes = m_nUserIDCount > 0 && m_bUserLogin;
  EnableItem(hPage, kCheckedList, bListModes);
  EnableItem(hPage, kFromList, bListModes);
}

void CAdminDlg2::SetAddByCount(HWND hPage) { EnableItem(hPage, kAddButton, m_pUserIDList->GetCount() < m_nMaxUserIDs); }

INT CAdminDlg2::SelectedUserIDCount() const {
  return m_hUserIDList ? static_cast<INT>(SendMessageW(m_hUserIDList, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

void CAdminDlg2::SetEditDeleteBySelection(HWND hPage) {
  const bool bOne = SelectedUserIDCount() == 1;
  EnableItem(hPage, kEditButton, bOne);
  EnableItem(hPage, kDeleteButton, bOne);
}

void CAdminDlg2::EnableUserLoginControls() {
  HWND hPage = m_hDlg;
  for (INT id : {kLoginSection, kLoginCheck, kLoginFrame, kDefaultLogin}) EnableItem(hPage, id, true);
  EnableFields(hPage, !m_bLoginAtPrint && !m_bLoginUseIDList);
  EnableItem(hPage, kAtPrint, true);
  const bool bEntries = !m_pUserIDList->IsEmpty();
  EnableItem(hPage, kCheckedList, bEntries);
  EnableItem(hPage, kFromList, bEntries);
  EnableItem(hPage, kListView, true);
  SetAddByCount(hPage);
  SetEditDeleteBySelection(hPage);
  if (bEntries) EnableItem(hPage, kExportButton, true);
  EnableItem(hPage, kImportButton, true);
}

void CAdminDlg2::DisableUserLoginControls() {
  HWND hPage = m_hDlg;
  for (INT id : {kLoginFrame, kDefaultLogin, kAtPrint, kCheckedList, kFromList, kListView, kAddButton, kEditButton,
                 kDeleteButton, kExportButton, kImportButton})
    EnableItem(hPage, id, false);
  EnableFields(hPage, false);
}

void CAdminDlg2::UpdateListModeButtons() {
  HWND hPage = m_hDlg;
  if (!m_pUserIDList->IsEmpty()) {
    EnableItem(hPage, kCheckedList, true);
    EnableItem(hPage, kFromList, true);
    return;
  }
  m_bLoginUseIDList = 0;
  if (m_bLoginAtPrint) {
    CheckDlgButton(hPage, kAtPrint, BST_CHECKED);
    CheckDlgButton(hPage, kDefaultLogin, BST_UNCHECKED);
    EnableFields(hPage, false);
  } else {
    EnableFields(hPage, true);
    CheckDlgButton(hPage, kDefaultLogin, BST_CHECKED);
    CheckDlgButton(hPage, kAtPrint, BST_UNCHECKED);
  }
  for (INT id : {kCheckedList, kFromList}) {
    EnableItem(hPage, id, false);
    CheckDlgButton(hPage, id, BST_UNCHECKED);
  }
}

void CAdminDlg2::DisableAccountingControls() {
  for (INT id : kAccountingDisabled) EnableItem(m_hDlg, id, false);
}

void CAdminDlg2::ClearPolicyLogin() {
  if (!m_pPrinterSetup || !m_pPrinterSetup->bInstallVqpm || !m_pPolicy) return;
  if (m_bPolicyEnabled) {
    m_bPolicyEnabled = 0;
    m_pPolicy->SetValue(kPolicyInForce, &m_bPolicyEnabled);
  }
  if (m_bPolicyOverride) {
    m_bPolicyOverride = 0;
    m_pPolicy->SetValue(kPolicyOverride, &m_bPolicyOverride);
  }
}

void CAdminDlg2::HideAccountingControls() {
  for (INT id : kAccountingHidden) HideDlgItem(m_hDlg, id);
  for (INT id : kAccountingHiddenDisabled) EnableItem(m_hDlg, id, false);
}

// ---- Show and close --------------------------------------------------------------------

void CAdminDlg2::OnUserLoginShow(HWND hPage) {
  m_hDlg = hPage;
  const bool bInstalled = m_pPrinterSetup && m_pPrinterSetup->bInstallVqpm;
  if (bInstalled && m_bPolicyEnabled) m_bUserLogin = 0;
  if (bInstalled && m_bPolicyOverride) m_bAccounting = 0, m_bUserLogin = 0;
  if (m_pPolicy) {
    INT auth[6] = {};
    m_pPolicy->GetValue(kPolicyAuthentication, auth, 0);
    if (bInstalled && m_bPolicyEnabled && auth[0] != 0)
      DisableUserLoginControls();
    else
      EnableUserLoginControls();
  }
  if (!m_bUserLogin) {
    CheckDlgButton(hPage, kLoginCheck, BST_UNCHECKED);
    DisableUserLoginControls();
  }
  FocusOn(hPage, GetDlgItem(hPage, IDOK));
}

void CAdminDlg2::OnUserLoginDestroy(HWND /*hPage*/) {
  ClearUserIDItems();
  if (m_bOK != 1) return;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  m_pUserIDList->SaveList(pd, m_pUserIDList->GetListPrinterHandle());
  m_pUserIDList->SetSortInfo(pd, static_cast<DWORD>(m_nSortInfo));
  const char* const names[] = {"ZvUserLoginIDClient", kLoginPassClientValue, "ZvUseUserLoginClient"};
  const bool bPerUser = pd->IsThisClient() || pd->HasServerName();
  for (const char* name : names) {
    if (bPerUser)
      pd->DeleteUserReg(name);
    else
      pd->DeletePrinterRegData(name);
  }
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s || !(s->dwOptions1316 & kOptionUserLoginSwitchedOn) || s->sAdminFlags2.bUserIDList || s->sAdminFlags2.bPrompt)
    return;
  // The default login handed to the printer's client computers: the name as
  // it is, the password only as its 129-byte stored block.
  std::vector<BYTE> name(static_cast<size_t>(2 * m_nMaxLoginName + 1), 0);
  if (m_pszLoginName) std::memcpy(name.data(), m_pszLoginName, strnlen(m_pszLoginName, name.size() - 1));
  pd->SetPrinterRegData("ZvUserLoginIDClient", REG_BINARY, name.data(), static_cast<DWORD>(name.size()));
  BYTE stored[129] = {};
  if (WriteStoredPassword(stored, sizeof(stored), m_szLoginPassword))
    pd->SetPrinterRegData(kLoginPassClientValue, REG_BINARY, stored, sizeof(stored));
  WipeSecret(stored, sizeof(stored));
}

// ---- The list view ----------------------------------------------------------------------

bool CAdminDlg2::InsertUserIDColumns() {
  if (!m_hUserIDList) return false;
  if (HFONT hFont = GetSmallFont()) SendMessageW(m_hUserIDList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  const bool bLong = ModelHeader(m_pModelHeader).LoginIdForm() == 1;
  const INT widths[2] = {bLong ? 150 : 80, 200};
  for (INT i = 0; i < 2; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = widths[i];
    column.pszText = m_wszColumnTitle[i];
    column.iSubItem = i;
    if (SendMessageW(m_hUserIDList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column)) != i)
      return false;
  }
  return true;
}

bool CAdminDlg2::InsertUserIDItem(INT nPosition, const UserIDEntry& entry) {
  return uifeat::InsertUserIDRow(m_hUserIDList, nPosition, entry, &m_userIDRows) >= 0;
}

void CAdminDlg2::ClearUserIDItems() {
  if (m_hUserIDList) SendMessageW(m_hUserIDList, LVM_DELETEALLITEMS, 0, 0);
  m_userIDRows.clear();
}

void CAdminDlg2::FillUserIDList() {
  // A refill shows the list order: neither column is sorted, so the first
  // click on a column sorts it ascending (sort info 0 or 2) and the next
  // one descending.
  m_nSortOrder[0] = m_nSortOrder[1] = 0;
  for (INT i = 0; i < m_pUserIDList->GetCount(); ++i)
    if (const UserIDEntry* e = m_pUserIDList->GetAt(i)) InsertUserIDItem(i, *e);
  if (m_pUserIDList->GetCount() > 0) m_pUserIDList->FindEntry(m_pUserIDList->GetAt(0)->szUserID);
  if (m_hUserIDList && SendMessageW(m_hUserIDList, LVM_GETITEMCOUNT, 0, 0) > 0) {
    LVITEMW state{};
    state.stateMask = LVIS_FOCUSED;
    state.state = LVIS_FOCUSED;
    SendMessageW(m_hUserIDList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  }
}

void CAdminDlg2::SelectUserIDItem(INT nItem, bool bFocus) {
  if (!m_hUserIDList || nItem < 0) return;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | (bFocus ? LVIS_FOCUSED : 0u);
  SendMessageW(m_hUserIDList, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&state));
}

UINT CAdminDlg2::LoginMessageCaption(bool bEdit) const {
  const bool bLong = ModelHeader(m_pModelHeader).LoginIdForm() == 1;
  return bEdit ? (bLong ? 3437 : 3408) : (bLong ? 3436 : 3407);
}

INT CAdminDlg2::ShowLoginMessage(HWND hPage, UINT uFormat0, UINT uFormat1, bool bEdit, UINT uStyle) {
  const bool bLong = ModelHeader(m_pModelHeader).LoginIdForm() == 1;
  return ShowMessage(hPage, bLong ? uFormat1 : uFormat0, LoginMessageCaption(bEdit), uStyle | MB_ICONQUESTION);
}

bool CAdminDlg2::RunUserIDEdit(HWND hPage, INT nMode, char* pszID, char* pszPassword, char* pszUser) {
  ManageUserIDEditDlg dlg(nMode, pszID, pszPassword, pszUser);
  return dlg.DoModal(hPage, m_pData, m_pCtrlCollection);
}

using EditBuffers = uifeat::UserIDEditBuffers;

void CAdminDlg2::AddUserID() {
  HWND hPage = m_hDlg;
  HWND hAdd = GetDlgItem(hPage, kAddButton);
  EditBuffers b;
  if (!RunUserIDEdit(hPage, ManageUserIDEditDlg::kAddMode, b.id, b.password, b.user)) {
    FocusOn(hPage, hAdd);
    return;
  }
  const INT i = m_pUserIDList->FindEntry(b.id);
  if (i < 0) {
    if (m_pUserIDList->ContainsUser(b.user)) {
      ShowLoginMessage(hPage, 3427, 3474, false, MB_OK);
      FocusOn(hPage, hAdd);
      return;
    }
    UserIDEntry entry{};
    CopyText(entry.szUserID, sizeof(entry.szUserID), b.id);
    CopyText(reinterpret_cast<char*>(entry.szPassword), sizeof(entry.szPassword), b.password);
    CopyText(entry.szUserName, sizeof(entry.szUserName), b.user);
    const bool bAdded = m_pUserIDList->AddEntry(&entry);
    WipeSecret(&entry, sizeof(entry));
    if (bAdded) {
      const INT nAt = m_pUserIDList->GetCount() - 1;
      if (InsertUserIDItem(nAt, *m_pUserIDList->GetAt(nAt))) SelectUserIDItem(nAt, false);
    }
    FocusOn(hPage, hAdd);
    return;
  }
  if (m_pUserIDList->ContainsUser(b.user)) {
    ShowLoginMessage(hPage, 3426, 3473, false, MB_OK);
    FocusOn(hPage, hAdd);
    PostMessageW(hPage, WM_COMMAND, MAKEWPARAM(kAddButton, BN_CLICKED), reinterpret_cast<LPARAM>(hAdd));
    return;
  }
  MessageBeep(static_cast<UINT>(-1));
  if (ShowLoginMessage(hPage, 3422, 3470, false, MB_YESNO) != IDYES) {
    FocusOn(hPage, hAdd);
    return;
  }
  m_nHitItem = i;
  m_pUserIDList->SetCurrentCodes(b.password, b.user);
  ClearUserIDItems();
  FillUserIDList();
  SelectUserIDItem(m_nHitItem, false);
  FocusOn(hPage, hAdd);
}

void CAdminDlg2::EditUserID() {
  HWND hPage = m_hDlg;
  HWND hAdd = GetDlgItem(hPage, kAddButton);
  EditBuffers b;
  std::string previousID, previousUser;
  const INT nItem = m_hUserIDList ? static_cast<INT>(SendMessageW(m_hUserIDList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                                   LVNI_SELECTED | LVNI_FOCUSED))
                                  : -1;
  const UserIDEntry* pEntry = nullptr;
  if (nItem < 0) {
    pEntry = m_pUserIDList->GetCurrent();
  } else {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    SendMessageW(m_hUserIDList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const uifeat::UserIDRow* row = uifeat::FindUserIDRow(m_userIDRows, item.lParam);
    std::string id = row ? row->id : std::string();
    if (id.empty()) {
      WCHAR wszText[ManageUserIDEditDlg::kUserIDBytes] = {};
      LVITEMW text{};
      text.pszText = wszText;
      text.cchTextMax = static_cast<INT>(std::size(wszText));
      SendMessageW(m_hUserIDList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&text));
      id = uifeat::Utf8FromWide(wszText);
    }
    pEntry = m_pUserIDList->FindEntryW(uifeat::WideFromUtf8(id).c_str());
  }
  if (!pEntry) return;
  previousID = FieldText(pEntry->szUserID, sizeof(pEntry->szUserID));
  previousUser = FieldText(pEntry->szUserName, sizeof(pEntry->szUserName));
  CopyText(b.id, sizeof(b.id), previousID);
  CopyText(b.password, sizeof(b.password),
           FieldText(reinterpret_cast<const char*>(pEntry->szPassword), sizeof(pEntry->szPassword)));
  CopyText(b.user, sizeof(b.user), previousUser);
  if (!RunUserIDEdit(hPage, ManageUserIDEditDlg::kEditMode, b.id, b.password, b.user)) {
    FocusOn(hPage, m_hUserIDList);
    return;
  }
  const INT d = m_pUserIDList->FindEntry(b.id);
  const bool bUserTaken = m_pUserIDList->ContainsUser(b.user) && previousUser != b.user;
  const auto refill = [this]() {
    ClearUserIDItems();
    FillUserIDList();
  };
  if (d >= 0 && previousID != b.id) {
    if (bUserTaken) {
      ShowLoginMessage(hPage, 3426, 3473, true, MB_OK);
      refill();
      FocusOn(hPage, hAdd);
      SelectUserIDItem(m_nHitItem, true);
      PostMessageW(hPage, WM_COMMAND, MAKEWPARAM(kEditButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(hPage, kEditButton)));
      return;
    }
    if (ShowLoginMessage(hPage, 3422, 3470, true, MB_YESNO) == IDYES) {
      m_pUserIDList->DeleteCurrentEntry();
      m_nHitItem = m_pUserIDList->FindEntry(previousID.c_str());
      m_pUserIDList->SetCurrentEntry(b.id, b.password, b.user);
      refill();
      SelectUserIDItem(m_nHitItem, true);
      FocusOn(hPage, m_hUserIDList);
    } else {
      refill();
      FocusOn(hPage, hAdd);
      SelectUserIDItem(d, true);
    }
    return;
  }
  if (bUserTaken) {
    ShowLoginMessage(hPage, 3427, 3474, true, MB_OK);
    refill();
    SelectUserIDItem(m_pUserIDList->FindEntry(previousID.c_str()), true);
    FocusOn(hPage, hAdd);
    return;
  }
  m_nHitItem = m_pUserIDList->FindEntry(previousID.c_str());
  m_pUserIDList->SetCurrentEntry(b.id, b.password, b.user);
  refill();
  SelectUserIDItem(m_nHitItem, true);
  FocusOn(hPage, m_hUserIDList);
}

void CAdminDlg2::DeleteSelectedUserIDs() {
  if (!m_hUserIDList) return;
  std::vector<std::string> ids;
  INT nItem = -1;
  while ((nItem = static_cast<INT>(SendMessageW(m_hUserIDList, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem),
                                                LVNI_SELECTED))) >= 0) {
    WCHAR wszText[ManageUserIDEditDlg::kUserIDBytes] = {};
    LVITEMW text{};
    text.pszText = wszText;
    text.cchTextMax = static_cast<INT>(std::size(wszText));
    SendMessageW(m_hUserIDList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&text));
    ids.push_back(uifeat::Utf8FromWide(wszText));
  }
  for (const std::string& id : ids)
    if (m_pUserIDList->FindEntry(id.c_str()) >= 0) m_pUserIDList->DeleteCurrentEntry();
  ClearUserIDItems();
  FillUserIDList();
  m_nHitItem = -1;
}

void CAdminDlg2::OnUserLoginNotify(HWND hPage, const NMHDR* pHeader) {
  if (!pHeader || static_cast<INT>(pHeader->idFrom) != kListView) return;
  switch (pHeader->code) {
    case static_cast<UINT>(LVN_GETDISPINFOW):
      zv::ui::OnListViewGetDispInfo(hPage, reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(pHeader)));
      break;
    case static_cast<UINT>(LVN_COLUMNCLICK): {
      const INT c = reinterpret_cast<const NMLISTVIEW*>(pHeader)->iSubItem;
      if (c < 0 || c > 1) break;
      m_nSortOrder[c] = m_nSortOrder[c] == 1 ? 2 : 1;
      m_nSortInfo = 2 * c + (m_nSortOrder[c] == 2 ? 1 : 0);
      SendMessageW(m_hUserIDList, LVM_SORTITEMS, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&CompareUserIDItems));
      break;
    }
    case static_cast<UINT>(NM_CLICK):
    case static_cast<UINT>(LVN_ITEMCHANGED): {
      // The item the click or the change concerns (the notification names it).
      const auto* pList = reinterpret_cast<const NMLISTVIEW*>(pHeader);
      m_nHitItem = pList->iItem;
      m_nHitSubItem = pList->iSubItem;
      if (m_nHitItem >= 0) {
        WCHAR wszText[ManageUserIDEditDlg::kUserIDBytes] = {};
        LVITEMW text{};
        text.pszText = wszText;
        text.cchTextMax = static_cast<INT>(std::size(wszText));
        SendMessageW(m_hUserIDList, LVM_GETITEMTEXTW, static_cast<WPARAM>(m_nHitItem), reinterpret_cast<LPARAM>(&text));
        m_pUserIDList->FindEntry(uifeat::Utf8FromWide(wszText).c_str());
      }
      const INT nSelected = SelectedUserIDCount();
      EnableItem(hPage, kEditButton, nSelected == 1);
      EnableItem(hPage, kDeleteButton, nSelected >= 1);
      break;
    }
    case static_cast<UINT>(NM_DBLCLK):
      if (m_pUserIDList->IsEmpty()) break;
      EditUserID();
      SetAddByCount(hPage);
      SetEditDeleteBySelection(hPage);
      break;
    case static_cast<UINT>(LVN_KEYDOWN): {
      const WORD wKey = reinterpret_cast<const NMLVKEYDOWN*>(pHeader)->wVKey;
      if (wKey == VK_INSERT && IsWindowEnabled(GetDlgItem(hPage, kAddButton))) {
        AddUserID();
        SetAddByCount(hPage);
        EnableItem(hPage, kEditButton, false);
        EnableItem(hPage, kDeleteButton, false);
        if (!m_pUserIDList->IsEmpty()) EnableItem(hPage, kExportButton, true);
      } else if (wKey == VK_DELETE && IsWindowEnabled(GetDlgItem(hPage, kDeleteButton))) {
        DeleteSelectedUserIDs();
        SetAddByCount(hPage);
        EnableItem(hPage, kEditButton, false);
        EnableItem(hPage, kDeleteButton, false);
        UpdateListModeButtons();
        if (m_pUserIDList->IsEmpty()) EnableItem(hPage, kExportButton, false);
        FocusOn(hPage, GetDlgItem(hPage, IDOK));
      }
      break;
    }
    default:
      break;
  }
}

// ---- The list files ---------------------------------------------------------------------

void CAdminDlg2::FillFileLimits(UserIDFileLimits* pLimits) const {
  const ModelHeader header(m_pModelHeader);
  pLimits->nCapacity = m_nMaxUserIDs;
  pLimits->wType = header.LoginIdForm();
  pLimits->wMaxLength = static_cast<WORD>(header.LoginIdExtended() ? m_nMaxLoginName : 0);
}

void CAdminDlg2::TakeUserIDs(std::vector<UserIDEntry>* pEntries) {
  m_pUserIDList->RemoveAll();
  for (const UserIDEntry& e : *pEntries) m_pUserIDList->AddEntry(&e);
  for (UserIDEntry& e : *pEntries) WipeSecret(&e, sizeof(e));
  pEntries->clear();
}

namespace {

std::vector<UserIDEntry> EntriesOf(const CUserIDList& list) {
  std::vector<UserIDEntry> out;
  for (INT i = 0; i < list.GetCount(); ++i)
    if (const UserIDEntry* e = list.GetAt(i)) out.push_back(*e);
  return out;
}

void Wipe(std::vector<UserIDEntry>* pEntries) {
  for (UserIDEntry& e : *pEntries) WipeSecret(&e, sizeof(e));
}

}  // namespace

bool CAdminDlg2::ExportUserIDsBinary(LPCWSTR pszPath) {
  UserIDBinaryFile::Form form;
  FillFileLimits(&form.limits);
  form.cbUserName = 21;
  std::vector<UserIDEntry> entries = EntriesOf(*m_pUserIDList);
  const bool bOk = UserIDBinaryFile::Write(pszPath, form, entries);
  Wipe(&entries);
  return bOk;
}

INT CAdminDlg2::ImportUserIDsBinary(LPCWSTR pszPath) {
  UserIDBinaryFile::Form form;
  FillFileLimits(&form.limits);
  form.cbUserName = 21;
  form.limits.bNegativeCountOutOfRange = true;
  std::vector<UserIDEntry> entries;
  const INT rc = UserIDBinaryFile::Read(pszPath, form, &entries);
  if (rc == kUserIDFileRead) TakeUserIDs(&entries);
  return rc;
}

bool CAdminDlg2::ExportUserIDsCsv(LPCWSTR pszPath) {
  UserIDListFile::Heading heading;
  heading.uCodePage = GetDialogCodePage();
  if (CApiPrinterData* pd = GetPrinterData()) {
    if (LPCWSTR pszDriver = pd->GetDriverName()) heading.driverName = pszDriver;
    WCHAR wszText[kResStringChars] = {};
    LoadDialogString(kDriverText, wszText, kResStringChars);
    heading.text2001 = wszText;
  }
  std::vector<UserIDEntry> entries = EntriesOf(*m_pUserIDList);
  const bool bOk = UserIDListFile::Write(pszPath, heading, entries);
  Wipe(&entries);
  return bOk;
}

INT CAdminDlg2::ImportUserIDsCsv(LPCWSTR pszPath) {
  UserIDFileLimits limits;
  FillFileLimits(&limits);
  const ModelHeader header(m_pModelHeader);
  const WORD wFixed = header.LoginIdExtended(), wFormat = header.LoginIdForm();
  const size_t nMax = static_cast<size_t>(m_nMaxLoginName);
  limits.cbMaxID = wFixed ? (header.LoginIdMaxLength() ? 2 * nMax : nMax) : (wFormat == 0 ? 16 : 64);
  limits.cbMaxID = std::min(limits.cbMaxID, 2 * nMax);
  limits.cbMaxPassword = wFormat == 0 ? 16 : 128;
  limits.cbMaxUserName = std::min<size_t>(nMax, 128);
  limits.isAllowed = [this](const std::string& text) { return IsValidLoginText(text.c_str()); };
  std::vector<UserIDEntry> entries;
  const INT rc = UserIDListFile::Read(pszPath, limits, &entries);
  if (rc == kUserIDFileRead) TakeUserIDs(&entries);
  return rc;
}

void CAdminDlg2::OnImportUserIDs(HWND hPage) {
  const bool bLong = ModelHeader(m_pModelHeader).LoginIdForm() == 1;
  FocusOn(hPage, GetDlgItem(hPage, kImportButton));
  WCHAR wszBinary[kResStringChars] = {}, wszTitle[kResStringChars] = {}, wszAll[kResStringChars] = {};
  LoadDialogString(bLong ? 3438 : 3409, wszBinary, kResStringChars);
  LoadDialogString(bLong ? 3439 : 3410, wszTitle, kResStringChars);
  LoadDialogString(kAllFiles, wszAll, kResStringChars);
  WCHAR wszPath[MAX_PATH + 1] = {};
  if (!uifeat::ChooseListFile(hPage, false, wszBinary, wszAll, wszTitle, nullptr, wszPath)) return;
  HANDLE h = CreateFileW(wszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const UINT uRtl = IsRTLLanguage() ? MB_RTLREADING : 0u;
  if (h == INVALID_HANDLE_VALUE) {
    WCHAR wszText[kResStringChars] = {};
    LoadDialogString(kCannotOpen, wszText, kResStringChars);
    MessageBoxW(hPage, wszText, wszTitle, MB_OK | MB_ICONWARNING | uRtl);
    return;
  }
  CloseHandle(h);
  const INT rc = uifeat::IsCsvFileName(wszPath) ? ImportUserIDsCsv(wszPath) : ImportUserIDsBinary(wszPath);
  if (rc == kUserIDFileRead) {
    ClearUserIDItems();
    FillUserIDList();
  } else {
    WCHAR wszText[kResStringChars] = {};
    LoadDialogString(rc == kUserIDFileCountOutOfRange ? kCountOutOfRange : kInvalidFile, wszText, kResStringChars);
    MessageBoxW(hPage, wszText, wszTitle, MB_OK | MB_ICONWARNING | uRtl);
  }
  EnableItem(hPage, kExportButton, !m_pUserIDList->IsEmpty());
  SetAddByCount(hPage);
}

void CAdminDlg2::OnExportUserIDs(HWND hPage) {
  const bool bLong = ModelHeader(m_pModelHeader).LoginIdForm() == 1;
  FocusOn(hPage, GetDlgItem(hPage, kImportButton));
  WCHAR wszBinary[kResStringChars] = {}, wszTitle[kResStringChars] = {}, wszAll[kResStringChars] = {};
  LoadDialogString(bLong ? 3438 : 3409, wszBinary, kResStringChars);
  LoadDialogString(bLong ? 3440 : 3411, wszTitle, kResStringChars);
  LoadDialogString(kAllFiles, wszAll, kResStringChars);
  WCHAR wszPath[MAX_PATH + 1] = {};
  if (!uifeat::ChooseListFile(hPage, true, wszBinary, wszAll, wszTitle, nullptr, wszPath)) return;
  WCHAR wszQuestion[kResStringChars] = {};
  LoadDialogString(kFileExists, wszQuestion, kResStringChars);
  if (!uifeat::MayWriteListFile(hPage, wszPath, wszQuestion, wszTitle, IsRTLLanguage() ? MB_RTLREADING : 0u)) return;
  if (uifeat::IsCsvFileName(wszPath))
    ExportUserIDsCsv(wszPath);
  else
    ExportUserIDsBinary(wszPath);
  uifeat::MarkListFileReadOnly(wszPath);
}
