// The administrator dialog's accounting page: job accounting on or off, the
// five ways a job gets its account ID (a specific code, a prompt, a prompt
// checked against the code list, the list offered, the Windows user name
// checked), the specific code as it is typed, and the enabling of the code
// list's buttons by the list and the switches.
#include <algorithm>
#include <cstring>

#include "framework/model_header.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"
#include "uifeat/list_file_dialog.h"

namespace {

constexpr INT kAccountingCheck = 1338, kFixedRadio = 1743, kCodeEdit = 1419, kPromptRadio = 1769;
constexpr INT kValidateRadio = 1767, kListRadio = 1770, kUserNameRadio = 5421;
constexpr INT kGroup = 1036, kResetButton = 1768, kNotOffered = 1844;
constexpr INT kListView = 1192, kAddButton = 1778, kEditButton = 1775, kDeleteButton = 1776;
constexpr INT kImportButton = 1779, kExportButton = 1780, kRetrieveButton = 61396;
constexpr INT kPanelMessageCommand = 1238, kLoginCheck = 1900, kAddressCheck = 1239;
constexpr INT kModeRadios[] = {kFixedRadio, kPromptRadio, kValidateRadio, kListRadio, kUserNameRadio};
constexpr INT kListModeRadios[] = {kValidateRadio, kListRadio, kUserNameRadio};
constexpr INT kShownControls[] = {kGroup, kAccountingCheck, kFixedRadio, kCodeEdit, kValidateRadio,
                                  kResetButton, kPromptRadio, kListRadio, kUserNameRadio};
constexpr INT kLoginHidden[] = {1905, 1035, 1900, 1011, 1903, 1508, 1904, 1061, 1518,
                                1901, 1909, 1910, 1914, 1693, 3,    1916, 1915};
constexpr INT kLoginHiddenDisabled[] = {1900, 1011, 1518, 1901, 1909, 1910, 1914, 1693, 3, 1916, 1915};
constexpr DWORD kFlagAccounting = 1u << 2, kFlagAcctNoID = 1u << 4, kFlagAcctValidateUser = 1u << 24;
constexpr UINT kLayoutContext = 312;
// The typed code is read up to this many characters.
constexpr INT kCodeReadChars = 14;

void Enable(HWND hPage, INT nId, bool bEnable) { EnableWindow(GetDlgItem(hPage, nId), bEnable ? TRUE : FALSE); }

void SetCode(char* pDst, size_t cbDst, const char* pSrc, size_t cbSrc) {
  std::memset(pDst, 0, cbDst);
  std::memcpy(pDst, pSrc, std::min(strnlen(pSrc, cbSrc), cbDst - 1));
}

}  // namespace

// ---- Init ------------------------------------------------------------------------

void CAdminDlg2::OnAccountingPageInit(HWND hPage) {
  m_hDlg = hPage;
  m_bAcctPageReady = 1;
  const ModelHeader header(m_pModelHeader);
  m_nMaxManageCodes = ManageCodeCapacityOf(m_pModelHeader);
  m_bAcct8Digits = header.UsesManageCodeList2() ? 1 : 0;
  SetManageCodePageTexts(hPage);
  const bool bWithPanel = header.Has(model_header::kJobAccountingPage);
  if (header.OffersUserLogin()) {
    ShowAccountingControls();
    LoadAccounting();
    SendDlgItemMessageW(hPage, 1061, EM_LIMITTEXT, header.LoginIdForm() != 0 ? 64 : 16, 0);
    if (bWithPanel || header.Has(model_header::kFrontPanelMessage)) {
      ShowFrontPanelMessageControls();
      HideAddressControls();
      LoadFrontPanelMessageControls();
    } else {
      ClearFrontPanelAndAddress();
      HideAddressControls();
      HideFrontPanelMessageControls();
    }
  } else if (bWithPanel) {
    ShowAccountingControls();
    HideUserLoginControls();
    ShowFrontPanelMessageControls();
    HideAddressControls();
    LoadAccounting();
    LoadFrontPanelMessageControls();
  } else {
    ClearFrontPanelAndAddress();
    HideAddressControls();
    HideFrontPanelMessageControls();
    HideUserLoginControls();
    ShowAccountingControls();
    LoadAccounting();
  }
  SetWindowTextW(hPage, m_wszManagePageCaption);
  InitManageCodePage(hPage);
  // (The focus goes to the OK button below; Edit, disabled next, does not
  // keep it.)
  if (m_nManageCodes >= m_nMaxManageCodes) Enable(hPage, kAddButton, false);
  Enable(hPage, kEditButton, false);
  Enable(hPage, kDeleteButton, false);
  ShowDlgItem(hPage, kImportButton);
  ShowDlgItem(hPage, kExportButton);
  if (m_nManageCodes <= 0) Enable(hPage, kExportButton, false);
  if ((m_nLangID & 0xFF) == 18) {
    uifeat::AdjustListDialogForKorean(
        hPage, {kRetrieveButton, kAddButton, kDeleteButton, kEditButton, kImportButton, kExportButton, IDCANCEL});
  } else if ((m_nLangID & 0xFF) == 25) {
    ResizeDlgItemBy(hPage, kUserNameRadio, 0, 10);
  }
  ReLayOutControls(hPage, kLayoutContext);
  SetFocus(GetDlgItem(hPage, IDOK));
}

void CAdminDlg2::ClearFrontPanelAndAddress() {
  // A model without the front-panel message keeps neither it nor the
  // address switch.
  m_bFrontPanelMessage = 0;
  CheckDlgButton(m_hDlg, kAddressCheck, BST_UNCHECKED);
}

void CAdminDlg2::EnableAcctButtonsByList(HWND hPage) {
  Enable(hPage, kAddButton, m_nManageCodes < m_nMaxManageCodes);
  Enable(hPage, kEditButton, false);
  Enable(hPage, kDeleteButton, false);
}

void CAdminDlg2::LoadAccounting() {
  HWND hPage = m_hDlg;
  SendDlgItemMessageW(hPage, kCodeEdit, EM_LIMITTEXT, m_bAcct8Digits ? 8 : 7, 0);
  if (HFONT hFont = GetUIFont()) SendDlgItemMessageW(hPage, kCodeEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s) return;
  const DWORD f = s->sAdminFlags.dwFlags;
  m_bAcctFixedID = s->sAdminFlags.bFixedCode;
  m_bAcctIDList = s->sAdminFlags.bCodeList;
  m_bAcctNoID = (f & kFlagAcctNoID) ? 1 : 0;
  m_bAcctValidateUserName = (f & kFlagAcctValidateUser) ? 1 : 0;
  if (!ReadManageListSummary() || m_nManageCodes == 0) m_bAcctIDList = 0;
  m_bAccounting = (f & kFlagAccounting) ? 1 : 0;
  if (m_bAccounting && !m_bAcctFixedID && !m_bAcctIDList && !m_bAcctNoID) m_bAcctNoID = 1;
  CheckDlgButton(hPage, kAccountingCheck, m_bAccounting ? BST_CHECKED : BST_UNCHECKED);
  if (m_bAccounting) {
    EnableAccountingControls();
    TurnUserLoginOffForAccounting();
  } else {
    DisableAccountingControls();
  }
  ShowAcctIDChoice();
}

void CAdminDlg2::TurnUserLoginOffForAccounting() {
  if (!HasUserLogin()) return;
  DisableUserLoginControls();
  if (m_bUserLogin) {
    CheckDlgButton(m_hDlg, kLoginCheck, BST_UNCHECKED);
    m_bUserLogin = 0;
  }
}

void CAdminDlg2::ShowAcctIDChoice() {
  HWND hPage = m_hDlg;
  const PRINTER_SETUP* s = m_pPrinterSetup;
  const char* pszSaved = s ? s->sAdminFlags.szManageCode : "";
  const size_t cbSaved = s ? sizeof(s->sAdminFlags.szManageCode) : 1;
  INT nRadio = kPromptRadio;
  bool bTakeSaved = false;
  if (m_bAcctFixedID) {
    nRadio = kFixedRadio;
  } else if (m_bAcctIDList && !m_bAcctNoID) {
    nRadio = kValidateRadio, bTakeSaved = true;
  } else if (m_bAcctIDList) {
    nRadio = kListRadio;
  } else if (m_bAcctValidateUserName) {
    nRadio = kUserNameRadio, bTakeSaved = true;
  }
  for (INT id : kModeRadios) SendDlgItemMessageW(hPage, id, BM_SETCHECK, id == nRadio ? BST_CHECKED : BST_UNCHECKED, 0);
  if (nRadio == kFixedRadio) {
    if (m_bAccounting)
      SetCode(m_szAcctID[0], sizeof(m_szAcctID[0]), pszSaved, cbSaved);
    else
      std::memset(m_szAcctID[0], 0, sizeof(m_szAcctID[0]));
    char szCode[sizeof(m_szAcctID[0]) + 1] = {};
    std::memcpy(szCode, m_szAcctID[0], sizeof(m_szAcctID[0]));
    SetDlgItemTextA(hPage, kCodeEdit, szCode);
  } else if (bTakeSaved && m_bAccounting) {
    SetCode(m_szAcctID[1], sizeof(m_szAcctID[1]), pszSaved, cbSaved);
  } else {
    std::memset(m_szAcctID[0], 0, sizeof(m_szAcctID[0]));
  }
}

void CAdminDlg2::ShowAccountingControls() {
  for (INT id : kShownControls) ShowDlgItem(m_hDlg, id);
  HideDlgItem(m_hDlg, kNotOffered);
}

void CAdminDlg2::EnableAccountingControls() {
  HWND hPage = m_hDlg;
  for (INT id : {kGroup, kRetrieveButton, kFixedRadio, kPromptRadio, kListView, kImportButton}) Enable(hPage, id, true);
  Enable(hPage, kAddButton, m_nManageCodes < m_nMaxManageCodes);
  const bool bOne = m_hManageCodeList && SendMessageW(m_hManageCodeList, LVM_GETSELECTEDCOUNT, 0, 0) == 1;
  Enable(hPage, kEditButton, bOne);
  Enable(hPage, kDeleteButton, bOne);
  if (m_nManageCodes > 0) Enable(hPage, kExportButton, true);
  Enable(hPage, kCodeEdit, m_bAcctFixedID != 0);
  for (INT id : kListModeRadios) Enable(hPage, id, m_nManageCodes > 0);
}

void CAdminDlg2::HideUserLoginControls() {
  for (INT id : kLoginHidden) HideDlgItem(m_hDlg, id);
  for (INT id : kLoginHiddenDisabled) Enable(m_hDlg, id, false);
}

// ---- Commands ---------------------------------------------------------------------

void CAdminDlg2::SetAcctMode(BYTE bFixed, BYTE bList, BYTE bNoID, BYTE bUserName) {
  m_bAcctFixedID = bFixed, m_bAcctIDList = bList, m_bAcctNoID = bNoID, m_bAcctValidateUserName = bUserName;
  Enable(m_hDlg, kCodeEdit, bFixed != 0);
}

void CAdminDlg2::OnAccountingPageCommand(HWND hPage, WPARAM wParam) {
  m_hDlg = hPage;
  const INT nId = LOWORD(wParam);
  const INT nCode = HIWORD(wParam);
  const bool bClicked = nCode == BN_CLICKED;
  switch (nId) {
    case kAccountingCheck:
      if (!bClicked) break;
      m_bAccounting = m_bAccounting ? 0 : 1;
      if (!m_bAccounting) {
        DisableAccountingControls();
        break;
      }
      EnableAccountingControls();
      TurnUserLoginOffForAccounting();
      ClearPolicyLogin();
      break;
    case kFixedRadio:
      if (bClicked) SetAcctMode(1, 0, 0, 0);
      break;
    case kPromptRadio:
      if (bClicked) SetAcctMode(0, 0, 1, 0);
      break;
    case kValidateRadio:
      if (bClicked) SetAcctMode(0, 1, 0, 0);
      break;
    case kListRadio:
      if (bClicked) SetAcctMode(0, 1, 1, 0);
      break;
    case kUserNameRadio:
      if (bClicked) SetAcctMode(0, 0, 1, 1);
      break;
    case kCodeEdit:
      if (nCode == EN_CHANGE && m_bAcctPageReady) OnAcctCodeChange(hPage);
      break;
    case kPanelMessageCommand:
      if (m_pPrinterSetup) m_pPrinterSetup->wPanelMessageSource = 3;
      break;
    case kAddButton:
      if (!bClicked) break;
      AddManageCode(hPage);
      ResetAcctIDMode();
      EnableAcctButtonsByList(hPage);
      if (m_nManageCodes > 0) Enable(hPage, kExportButton, true);
      break;
    case kEditButton: {
      if (!bClicked) break;
      EditManageCode(hPage);
      ResetAcctIDMode();
      Enable(hPage, kAddButton, m_nManageCodes < m_nMaxManageCodes);
      const bool bOne = m_hManageCodeList && SendMessageW(m_hManageCodeList, LVM_GETSELECTEDCOUNT, 0, 0) == 1;
      Enable(hPage, kEditButton, bOne);
      Enable(hPage, kDeleteButton, bOne);
      break;
    }
    case kDeleteButton:
      if (!bClicked) break;
      DeleteSelectedManageCodes(hPage);
      ResetAcctIDMode();
      EnableAcctButtonsByList(hPage);
      if (m_nManageCodes < 1) Enable(hPage, kExportButton, false);
      SendMessageW(hPage, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hPage, kListView)), TRUE);
      break;
    case kImportButton:
      if (bClicked) ImportManageCodes(hPage);
      break;
    case kExportButton:
      if (bClicked) ExportManageCodes(hPage);
      break;
    case kRetrieveButton:
      if (bClicked) RetrieveManageCodes(hPage);
      break;
    default:
      break;
  }
  for (INT id : kListModeRadios) Enable(hPage, id, m_nManageCodes > 0 && m_bAccounting);
  // The group box repaints over the controls inside it when it changes: the
  // whole page is painted again.
  if (nId == kAccountingCheck && bClicked) {
    InvalidateRect(hPage, nullptr, TRUE);
    UpdateWindow(hPage);
  }
}

void CAdminDlg2::OnAcctCodeChange(HWND hPage) {
  HWND hEdit = GetDlgItem(hPage, kCodeEdit);
  char szText[kCodeReadChars + 2] = {};
  GetWindowTextA(hEdit, szText, kCodeReadChars + 1);
  if (!zv::ui::IsAllDigits(szText) && szText[0]) {
    // The typed character is taken back: the last accepted code, the caret
    // where it was typed.
    DWORD dwStart = 0;
    SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
    char szLast[sizeof(m_szAcctID[0]) + 1] = {};
    std::memcpy(szLast, m_szAcctID[0], sizeof(m_szAcctID[0]));
    SetWindowTextA(hEdit, szLast);
    const LPARAM caret = dwStart > 0 ? static_cast<LPARAM>(dwStart - 1) : 0;
    SendMessageW(hEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    SetFocus(hEdit);
    return;
  }
  const size_t n = std::strlen(szText);
  if (m_bAcct8Digits || n == 7 || n == 4) SetCode(m_szAcctID[0], sizeof(m_szAcctID[0]), szText, sizeof(szText));
}

// ---- List notifications and show ----------------------------------------------------

void CAdminDlg2::OnAccountingPageNotify(HWND hPage, const NMHDR* pHeader) {
  if (!pHeader || static_cast<INT>(pHeader->idFrom) != kListView) return;
  m_hDlg = hPage;
  switch (pHeader->code) {
    case static_cast<UINT>(LVN_GETDISPINFOW):
      zv::ui::OnListViewGetDispInfo(hPage, reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(pHeader)));
      break;
    case static_cast<UINT>(LVN_KEYDOWN): {
      const WORD wKey = reinterpret_cast<const NMLVKEYDOWN*>(pHeader)->wVKey;
      if (wKey == VK_INSERT && IsWindowEnabled(GetDlgItem(hPage, kAddButton))) {
        AddManageCode(hPage);
        EnableAcctButtonsByList(hPage);
        if (m_nManageCodes > 0) Enable(hPage, kExportButton, true);
      } else if (wKey == VK_DELETE && IsWindowEnabled(GetDlgItem(hPage, kDeleteButton))) {
        DeleteSelectedManageCodes(hPage);
        ResetAcctIDMode();
        EnableAcctButtonsByList(hPage);
        Enable(hPage, kAddButton, true);
        if (m_nManageCodes < 1) Enable(hPage, kExportButton, false);
        SetFocus(GetDlgItem(hPage, IDOK));
      }
      break;
    }
    case static_cast<UINT>(NM_CLICK):
    case static_cast<UINT>(LVN_ITEMCHANGED): {
      // The item the click or the change concerns (the notification names it).
      const auto* pList = reinterpret_cast<const NMLISTVIEW*>(pHeader);
      m_nCodeHitItem = pList->iItem;
      m_nCodeHitSubItem = pList->iSubItem;
      if (m_nCodeHitItem >= 0 && m_nCodeHitItem < static_cast<INT>(m_manageRows.size())) {
        WCHAR wszCode[9] = {};
        LVITEMW item{};
        item.pszText = wszCode;
        item.cchTextMax = 9;
        SendMessageW(pHeader->hwndFrom, LVM_GETITEMTEXTW, static_cast<WPARAM>(m_nCodeHitItem),
                     reinterpret_cast<LPARAM>(&item));
        std::memset(m_szAcctID[1], 0, sizeof(m_szAcctID[1]));
        zv::ui::NarrowText(m_szAcctID[1], 9, wszCode, GetDialogCodePage(), true);
        std::copy(wszCode, wszCode + 9, m_szCurrentCode);
        FindManageCode(m_szCurrentCode);
      }
      const LRESULT nSelected = SendMessageW(pHeader->hwndFrom, LVM_GETSELECTEDCOUNT, 0, 0);
      if (nSelected == 1) {
        Enable(hPage, kEditButton, true);
        Enable(hPage, kDeleteButton, true);
      } else if (nSelected > 1) {
        Enable(hPage, kEditButton, false);
        Enable(hPage, kDeleteButton, true);
      }
      break;
    }
    case static_cast<UINT>(NM_DBLCLK): {
      if (m_nManageCodes <= 0) break;
      EditManageCode(hPage);
      Enable(hPage, kAddButton, m_nManageCodes < m_nMaxManageCodes);
      const bool bOne = SendMessageW(pHeader->hwndFrom, LVM_GETSELECTEDCOUNT, 0, 0) == 1;
      Enable(hPage, kEditButton, bOne);
      Enable(hPage, kDeleteButton, bOne);
      break;
    }
    default:
      break;
  }
}

void CAdminDlg2::OnAccountingPageShow(HWND hPage) {
  m_hDlg = hPage;
  const bool bInstalled = m_pPrinterSetup && m_pPrinterSetup->bInstallVqpm;
  if (bInstalled && m_bPolicyEnabled) m_bAccounting = 0;
  if (bInstalled && m_bPolicyOverride) m_bAccounting = 0, m_bUserLogin = 0;
  if (!m_bAccounting) {
    CheckDlgButton(hPage, kAccountingCheck, BST_UNCHECKED);
    DisableAccountingControls();
  }
  SendMessageW(hPage, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hPage, IDOK)), TRUE);
}
