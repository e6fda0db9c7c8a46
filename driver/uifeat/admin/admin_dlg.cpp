// The one-page administrator settings dialog (uifeat/admin_dlg.h).
#include "uifeat/admin_dlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/lock_setting_dlg.h"
#include "uifeat/manage_code_list_dlg.h"
#include "uifeat/manage_user_id_list_dlg.h"

// Runs a one-page settings dialog that edits the members of an embedded CAdminDlg2, m_values, and
// borrows that object's loading, checking and saving methods without opening its own window.
// DoModal prepares both objects; OnInitDialog then loads the members, shows them and closes the
// space of groups that the model lacks. Commands change the members first, and EnableGroups
// afterwards greys the controls from them. OK runs the checks and sets m_bOK, while the bulk of
// the saving waits for OnDestroy, which writes nothing unless that flag is 1.
CAdminDlg* g_pAdminDlg = nullptr;

namespace {

// Controls.
constexpr INT kAdminPassword = 1010, kQPTab = 5107, kQPDefault = 5108, kQPTabOnly = 5109, kQPFlag = 1014;
constexpr INT kAssociate = 1013, kColorPageCount = 1920, kSendAppName = 1515, kToolLabel = 5149, kToolButton = 1017;
// The index in kPanelModes is the mode word itself: ShowValues checks entry i when the word equals
// i, so 1236 stands for 1. The entries have to keep this order.
constexpr INT kPanelMessage = 1234, kPanelModes[] = {1235, 1236, 1237}, kPanelSetupMode = 1238;
constexpr INT kAcctFrame = 1036, kAcctCheck = 1338, kAcctFixed = 1743, kAcctValidate = 1767, kAcctPrompt = 1769,
              kAcctList = 1770, kAcctIdEdit = 1419, kCodeListButton = 1768;
constexpr INT kLoginFrame = 1035, kLoginCheck = 1900, kLoginDefault = 1011, kLoginAtPrint = 1518,
              kLoginChecked = 1901, kLoginFromList = 1909, kLoginNameLabel = 1903, kLoginNameEdit = 1508,
              kLoginPasswordLabel = 1904, kLoginPasswordEdit = 1061, kUserIDListButton = 1016;
constexpr INT kLockButton = 5137, kHiddenCheck = 1060;
// The address group, which stays hidden; 1239 is its switch.
constexpr INT kAddressGroup[] = {1860, 1239, 1034, 1861, 1423, 1862, 1867, 1868,
                                 1869, 1870, 1864, 1865, 1866, 1863, 1425};
constexpr INT kAddressSwitch = 1239;
// The front-panel button that puts the setup's mode word to 3 at once.
constexpr WORD kPanelSetupModeValue = 3;
// Bits of the setup's flag word (+16) stored here.
constexpr DWORD kFlagColorPageCount = 1u << 6;
// Bits 8 and 9 hold one number, not two switches. The mask is 3 << 8 = 0x300, and a stored 2
// appears as 0x200.
constexpr DWORD kFlagTabOptionsShift = 8, kFlagTabOptionsMask = 3u << kFlagTabOptionsShift;
constexpr DWORD kFlagQPDefault = 1u << 10, kFlagAssociateProfile = 1u << 11, kFlagQPFlag = 1u << 13;
constexpr DWORD kFlagSendAppName = 1u << 21;
constexpr INT kMaxLoginNameChars = 321;
// No rectangle yet.
constexpr LONG kNone = 0x7FFFFFFF;


void Check(HWND hDlg, INT nId, bool on) { CheckDlgButton(hDlg, nId, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND hDlg, INT nId) { return IsDlgButtonChecked(hDlg, nId) == BST_CHECKED; }
// An id that the template lacks is passed over, so callers can list ids without testing for each
// control.
void Enable(HWND hDlg, INT nId, bool on) {
  if (HWND h = GetDlgItem(hDlg, nId)) EnableWindow(h, on ? TRUE : FALSE);
}
void SetBit(DWORD* pWord, DWORD bit, bool on) { *pWord = on ? (*pWord | bit) : (*pWord & ~bit); }

// True only when the value could be read and came back as exactly one DWORD. OnDestroy uses it as
// a test that a registry value is already there, and ignores the number read.
bool ReadDword(CApiPrinterData* pd, const char* pszName, DWORD* pValue) {
  DWORD cb = sizeof(*pValue);
  return pd->GetPrinterRegData(pszName, pValue, &cb) && cb == sizeof(*pValue);
}

// A group of controls hidden together, from the top down.
struct Group {
  std::vector<INT> ids;
  // False makes HideMissingGroups hide and disable the ids and close up the rows they took.
  bool bShown;
};

// The control's rectangle in the dialog's client pixels.
bool ClientRect(HWND hDlg, INT nId, RECT* pRect) { return zv::ui::GetDlgItemClientRect(hDlg, nId, pRect); }

}  // namespace

CAdminDlg::CAdminDlg() { g_pAdminDlg = this; }

CAdminDlg::~CAdminDlg() {
  // A later object may have put itself into the pointer, in its constructor or in DoModal; then it
  // is left alone.
  if (g_pAdminDlg == this) g_pAdminDlg = nullptr;
}

// PrepareTemplate is called for the setup pointer and language it stores in m_values; the template
// number it returns is not used, as this dialog has its own. The result is 1 after OK, 0 after
// Cancel, and -1 when there is no resource module.
INT_PTR CAdminDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  m_values.Init(hParent, pMain, pCollection);
  m_values.PrepareTemplate();
  g_pAdminDlg = this;
  m_bOK = 0;
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(GetTemplateId()), hParent, &DlgProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CAdminDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The object's address comes only with WM_INITDIALOG. Messages that reach the window earlier,
  // such as WM_SETFONT, find zero user data and leave at the null test below.
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CAdminDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->m_hDlg = hDlg;
      return self->OnInitDialog(hDlg);
    case WM_COMMAND: {
      self->OnCommand(hDlg, wParam);
      const INT nId = LOWORD(wParam);
      // The login edits send WM_COMMAND on every change of their text, so the full erase and
      // repaint is left out for them.
      if (nId != kLoginNameEdit && nId != kLoginPasswordEdit && IsWindow(hDlg)) {
        InvalidateRect(hDlg, nullptr, TRUE);
        UpdateWindow(hDlg);
      }
      return TRUE;
    }
    case WM_NOTIFY:
      UpdateWindow(hDlg);
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpId);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpId);
      InvalidateRect(hDlg, nullptr, TRUE);
      UpdateWindow(hDlg);
      return TRUE;
    case WM_DESTROY:
      // Saving comes first, while the window is still bound to the object. Once the user data is
      // zero, later messages such as WM_NCDESTROY stop at the null test.
      self->OnDestroy();
      SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
      self->m_hDlg = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CAdminDlg::OnInitDialog(HWND hDlg) {
  CAdminDlg2& v = m_values;
  v.m_hDlg = hDlg;
  v.LoadStoredValues();
  v.m_bAdminPassword = v.HasAdminPassword() ? 1 : 0;
  const ModelHeader header(v.m_pModelHeader);
  v.m_bAcct8Digits = header.UsesManageCodeList2() ? 1 : 0;
  const WORD wFixed = header.LoginIdExtended(), wFormat = header.LoginIdForm();
  // A nonzero extended length wins but is capped: 400 would give 321. With zero the form decides,
  // 64 for form 1 and 16 otherwise. The password limit follows the form alone.
  v.m_nMaxLoginName = wFixed ? std::min<INT>(wFixed, kMaxLoginNameChars) : (wFormat == 1 ? 64 : 16);
  v.m_nMaxLoginPassword = wFormat == 1 ? 64 : 16;
  // Both counts have to be known before ShowValues, which drops the list modes when a count is
  // below 1.
  v.ReadManageListSummary();
  v.ReadUserIDCount();
  // A model whose front-panel message is dropped keeps neither it nor the
  // address switch.
  bool bPanelShown = false, bPanelDropped = false;
  CAdminDlg2::FrontPanelRule(v.m_pModelHeader, &bPanelShown, &bPanelDropped);
  if (bPanelDropped) {
    v.m_bFrontPanelMessage = 0;
    Check(hDlg, kAddressSwitch, false);
  }

  // The tabbed dialog's texts and caption, for the controls both have.
  v.LoadDlgTexts(hDlg, true);
  // The limit follows CheckAccountID: up to 8 digits in the one form, and in the other 7, the
  // longer of the two lengths (4 and 7) accepted there.
  SendDlgItemMessageW(hDlg, kAcctIdEdit, EM_LIMITTEXT, v.m_bAcct8Digits ? 8 : 7, 0);
  SendDlgItemMessageW(hDlg, kLoginNameEdit, EM_LIMITTEXT, static_cast<WPARAM>(v.m_nMaxLoginName), 0);
  SendDlgItemMessageW(hDlg, kLoginPasswordEdit, EM_LIMITTEXT, static_cast<WPARAM>(v.m_nMaxLoginPassword), 0);
  ShowValues(hDlg);
  v.AdjustAccountIdForLanguage(hDlg);
  HideMissingGroups(hDlg);
  zv::ui::HideDlgItem(hDlg, kHiddenCheck);
  DebugPrint("**** ADMIN Oninit End ****\n");
  return TRUE;
}

void CAdminDlg::ShowValues(HWND hDlg) {
  CAdminDlg2& v = m_values;
  Check(hDlg, kAdminPassword, v.m_bAdminPassword != 0);
  Check(hDlg, kQPTab, v.m_bQPTab != 0);
  Check(hDlg, kQPTabOnly, v.m_bQPTabOnly != 0);
  Check(hDlg, kQPDefault, v.m_bQPDefault != 0 || v.m_bQPTabOnly != 0);
  Check(hDlg, kQPFlag, v.m_bQPFlag != 0);
  Check(hDlg, kAssociate, v.m_bAssociateProfile != 0);
  Check(hDlg, kColorPageCount, v.m_bColorPageCount != 0);
  Check(hDlg, kSendAppName, v.m_bSendAppName != 0);
  Check(hDlg, kPanelMessage, v.m_bFrontPanelMessage != 0);
  for (INT i = 0; i < 3; ++i) Check(hDlg, kPanelModes[i], v.m_wFrontPanelMessageMode == i);
  Check(hDlg, kPanelSetupMode, v.m_wFrontPanelMessageMode == kPanelSetupModeValue);

  Check(hDlg, kAcctCheck, v.m_bAccounting != 0);
  // A list mode cannot stand without codes, so the flag is cleared before the button is chosen.
  // With both flags at 1 and no codes, m_bAcctIDList becomes 0 and kAcctPrompt is checked instead
  // of kAcctList.
  if (v.m_nManageCodes < 1) v.m_bAcctIDList = 0;
  const INT nMode = v.m_bAcctIDList ? (v.m_bAcctNoID ? kAcctList : kAcctValidate)
                                    : (v.m_bAcctNoID ? kAcctPrompt : kAcctFixed);
  for (INT id : {kAcctFixed, kAcctValidate, kAcctPrompt, kAcctList}) Check(hDlg, id, id == nMode);
  // The copy is one byte longer than the stored field and starts as zeros, so an ID that fills the
  // whole field still ends in a terminator.
  char szId[sizeof(v.m_szAcctID[0]) + 1] = {};
  std::memcpy(szId, v.m_szAcctID[0], sizeof(v.m_szAcctID[0]));
  SetDlgItemTextA(hDlg, kAcctIdEdit, szId);

  if (v.m_nUserIDCount < 1) v.m_bLoginUseIDList = 0;
  Check(hDlg, kLoginCheck, v.m_bUserLogin != 0);
  // Two flags make four buttons. At print with the list gives kLoginChecked, at print alone
  // kLoginAtPrint, the list alone kLoginFromList, and neither kLoginDefault.
  const INT nLogin = v.m_bLoginAtPrint ? (v.m_bLoginUseIDList ? kLoginChecked : kLoginAtPrint)
                                       : (v.m_bLoginUseIDList ? kLoginFromList : kLoginDefault);
  for (INT id : {kLoginDefault, kLoginAtPrint, kLoginChecked, kLoginFromList}) Check(hDlg, id, id == nLogin);
  WCHAR wszText[2 * CAdminDlg2::kLoginNameMax + 2] = {};
  zv::ui::WidenText(wszText, sizeof(wszText) / sizeof(wszText[0]), v.m_pszLoginName ? v.m_pszLoginName : "", CP_UTF8,
                    true);
  SetDlgItemTextW(hDlg, kLoginNameEdit, wszText);
  zv::ui::WidenText(wszText, sizeof(wszText) / sizeof(wszText[0]), v.m_szLoginPassword, CP_UTF8, true);
  SetDlgItemTextW(hDlg, kLoginPasswordEdit, wszText);
  // The buffer last held the password as plain text, so it is wiped before the function gives up
  // its stack space.
  WipeSecret(wszText, sizeof(wszText));
  EnableGroups(hDlg);
}

// Takes each state from m_values and none from the check boxes, so a caller has to update the
// members before calling it.
void CAdminDlg::EnableGroups(HWND hDlg) {
  const CAdminDlg2& v = m_values;
  Enable(hDlg, kQPTabOnly, v.m_bQPTab != 0);
  Enable(hDlg, kQPDefault, v.m_bQPTab != 0 && !v.m_bQPTabOnly);
  // The Quick Print settings follow the Quick Print tab alone.
  Enable(hDlg, kQPFlag, v.m_bQPTab != 0);
  for (INT id : kPanelModes) Enable(hDlg, id, v.m_bFrontPanelMessage != 0);
  Enable(hDlg, kPanelSetupMode, v.m_bFrontPanelMessage != 0);
  const bool bAcct = v.m_bAccounting != 0;
  for (INT id : {kAcctFixed, kAcctPrompt, kCodeListButton}) Enable(hDlg, id, bAcct);
  for (INT id : {kAcctValidate, kAcctList}) Enable(hDlg, id, bAcct && v.m_nManageCodes > 0);
  Enable(hDlg, kAcctIdEdit, bAcct && v.m_bAcctFixedID);
  const bool bLogin = v.m_bUserLogin != 0;
  for (INT id : {kLoginDefault, kLoginAtPrint, kUserIDListButton}) Enable(hDlg, id, bLogin);
  for (INT id : {kLoginChecked, kLoginFromList}) Enable(hDlg, id, bLogin && v.m_nUserIDCount > 0);
  const bool bDefault = bLogin && !v.m_bLoginAtPrint && !v.m_bLoginUseIDList;
  for (INT id : {kLoginNameLabel, kLoginNameEdit, kLoginPasswordLabel, kLoginPasswordEdit}) Enable(hDlg, id, bDefault);
}

// Works in one pass per hidden group: measure and hide its controls, find the next row below, then
// move everything from there on up and shorten the dialog by the same amount. A group that is
// shown is left untouched.
void CAdminDlg::HideMissingGroups(HWND hDlg) {
  CAdminDlg2& v = m_values;
  const ModelHeader header(v.m_pModelHeader);
  bool bPanelShown = false, bPanelDropped = false;
  CAdminDlg2::FrontPanelRule(v.m_pModelHeader, &bPanelShown, &bPanelDropped);
  const std::vector<Group> groups = {
      // The tool wants only the model's flag and its component here.
      {{kToolLabel, kToolButton}, v.IsOutsideToolOffered(false)},
      {{kPanelMessage, kPanelModes[0], kPanelModes[1], kPanelModes[2], kPanelSetupMode}, bPanelShown},
      {std::vector<INT>(std::begin(kAddressGroup), std::end(kAddressGroup)), false},
      {{kAcctFrame, kAcctCheck, kAcctFixed, kAcctIdEdit, kAcctPrompt, kAcctValidate, kAcctList, kCodeListButton},
       header.OffersJobAccounting()},
      {{kLoginFrame, kLoginCheck, kLoginDefault, kLoginNameLabel, kLoginNameEdit, kLoginPasswordLabel,
        kLoginPasswordEdit, kLoginAtPrint, kLoginChecked, kLoginFromList, kUserIDListButton},
       header.OffersUserLogin()},
  };
  // From the bottom group up, so the rectangles of the groups above stay.
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    if (it->bShown) continue;
    // The start values are reversed extremes, so the first control found sets both. If no id of
    // the group exists, top stays kNone and the group is skipped.
    LONG top = kNone, bottom = -kNone;
    for (INT id : it->ids) {
      RECT rc{};
      if (!ClientRect(hDlg, id, &rc)) continue;
      top = std::min(top, rc.top);
      bottom = std::max(bottom, rc.bottom);
      zv::ui::HideDlgItem(hDlg, id);
      zv::ui::DisableDlgItem(hDlg, id);
    }
    if (top == kNone) continue;
    // Everything below the group moves up to where it began.
    LONG next = kNone;
    // The windows are collected first and moved later, because the distance depends on the
    // smallest top among all of them. The walk takes each child window, visible or not, so a group
    // hidden in an earlier pass still counts as the next row.
    std::vector<HWND> below;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
      RECT rc{};
      GetWindowRect(h, &rc);
      zv::ui::ScreenRectToClient(hDlg, &rc);
      if (rc.top >= bottom) {
        next = std::min(next, rc.top);
        below.push_back(h);
      }
    }
    if (next == kNone) continue;
    // Measured from the group's top to the next row's top, so the gap under the group goes too.
    // For a group from 100 to 180 with the next row at 190, dy is 90: that row lands at 100 and
    // the dialog loses 90 pixels.
    const INT dy = static_cast<INT>(next - top);
    for (HWND h : below) zv::ui::MoveDlgItemBy(hDlg, GetDlgCtrlID(h), 0, -dy);
    zv::ui::ResizeWindowBy(hDlg, 0, -dy);
    m_nShrink += dy;
  }
}

// The caller's buffer takes eight digits and a terminator. The list may have changed however the
// list dialog was closed, so the summary is read again in any case, while the code is taken only
// on result 1, when not empty and in fixed-ID mode.
void CAdminDlg::OpenManageCodeList(HWND hDlg) {
  CAdminDlg2& v = m_values;
  char szCode[9] = {};
  INT rc = 0;
  if (v.m_bAcct8Digits) {
    ManageCodeListDlg2 dlg(szCode);
    rc = dlg.DoModal(hDlg, m_pData, m_pCtrlCollection);
  } else {
    ManageCodeListDlg dlg(szCode);
    rc = dlg.DoModal(hDlg, m_pData, m_pCtrlCollection);
  }
  // The codes as the list dialog left them; a chosen code becomes the ID.
  v.ReadManageListSummary();
  if (rc == 1 && szCode[0] && v.m_bAcctFixedID) {
    SetDlgItemTextA(hDlg, kAcctIdEdit, szCode);
    std::memcpy(v.m_szAcctID[0], szCode, std::min(sizeof(szCode), sizeof(v.m_szAcctID[0])));
  }
  // With the last code gone the list modes lose their basis, so the mode falls back to the fixed
  // ID and the radio buttons are set to match.
  if (v.m_nManageCodes < 1 && v.m_bAcctIDList) {
    v.SetAcctMode(1, 0, 0, 0);
    for (INT id : {kAcctFixed, kAcctValidate, kAcctPrompt, kAcctList}) Check(hDlg, id, id == kAcctFixed);
  }
}

// Cases that break out end in EnableGroups, since they may have changed a member it reads. OK,
// Cancel and unknown ids return before it.
void CAdminDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  CAdminDlg2& v = m_values;
  v.m_hDlg = hDlg;
  const INT nId = LOWORD(wParam);
  const INT nCode = HIWORD(wParam);
  const bool bClicked = nCode == BN_CLICKED;
  switch (nId) {
    case IDOK:
      OnOk(hDlg);
      return;
    case IDCANCEL:
      m_bOK = 0;
      EndDialog(hDlg, 0);
      return;
    case kAdminPassword: case kAssociate: case kColorPageCount: case kSendAppName: case kPanelMessage:
    case 1235: case 1236: case 1237: case kQPTabOnly: case kQPDefault: case kQPFlag: case kToolButton:
      // As on the options page of the tabbed dialog.
      if (bClicked) v.OnOptionsPageCommand(hDlg, nId, nCode);
      break;
    case kQPTab:
      // The member is flipped, not read from the box, so the two must start out equal; ShowValues
      // sees to that.
      if (bClicked) v.m_bQPTab = v.m_bQPTab ? 0 : 1;
      break;
    case kPanelSetupMode:
      if (bClicked && v.m_pPrinterSetup) {
        v.m_wFrontPanelMessageMode = kPanelSetupModeValue;
        v.m_pPrinterSetup->wPanelMessageSource = kPanelSetupModeValue;
      }
      break;
    case kAcctCheck:
      if (!bClicked) break;
      v.m_bAccounting = Checked(hDlg, kAcctCheck) ? 1 : 0;
      // Accounting and user login exclude each other: switching one on clears the other's member
      // and box. The kLoginCheck case does the same the other way round.
      if (v.m_bAccounting && v.m_bUserLogin) {
        v.m_bUserLogin = 0;
        Check(hDlg, kLoginCheck, false);
      }
      break;
    case kAcctFixed: if (bClicked) v.SetAcctMode(1, 0, 0, 0); break;
    case kAcctPrompt: if (bClicked) v.SetAcctMode(0, 0, 1, 0); break;
    case kAcctValidate: if (bClicked) v.SetAcctMode(0, 1, 0, 0); break;
    case kAcctList: if (bClicked) v.SetAcctMode(0, 1, 1, 0); break;
    case kCodeListButton:
      if (bClicked) OpenManageCodeList(hDlg);
      break;
    case kLoginCheck:
      if (!bClicked) break;
      v.m_bUserLogin = Checked(hDlg, kLoginCheck) ? 1 : 0;
      if (v.m_bUserLogin && v.m_bAccounting) {
        v.m_bAccounting = 0;
        Check(hDlg, kAcctCheck, false);
      }
      break;
    // The comma joins both assignments into one statement, so both depend on the if.
    case kLoginDefault: if (bClicked) v.m_bLoginAtPrint = 0, v.m_bLoginUseIDList = 0; break;
    case kLoginAtPrint: if (bClicked) v.m_bLoginAtPrint = 1, v.m_bLoginUseIDList = 0; break;
    case kLoginChecked: if (bClicked) v.m_bLoginAtPrint = 1, v.m_bLoginUseIDList = 1; break;
    case kLoginFromList: if (bClicked) v.m_bLoginAtPrint = 0, v.m_bLoginUseIDList = 1; break;
    case kUserIDListButton:
      if (bClicked) {
        char szSelection[2 * CAdminDlg2::kLoginNameMax + 2] = {};
        ManageUserIDListDlg dlg(szSelection, sizeof(szSelection));
        dlg.DoModal(hDlg, m_pData, m_pCtrlCollection);
        v.ReadUserIDCount();
        if (v.m_nUserIDCount < 1 && v.m_bLoginUseIDList) {
          v.m_bLoginUseIDList = 0;
          ShowValues(hDlg);
        }
      }
      break;
    case kLockButton:
      if (bClicked) {
        LockSettingDlg dlg;
        dlg.DoModal(hDlg, m_pData, m_pCtrlCollection);
      }
      break;
    default:
      return;
  }
  EnableGroups(hDlg);
}

void CAdminDlg::OnOk(HWND hDlg) {
  CAdminDlg2& v = m_values;
  const ModelHeader header(v.m_pModelHeader);
  // The account ID of the fixed mode, then the default login: the failing
  // edit gets the focus with its text selected.
  if (header.OffersJobAccounting() && v.m_bAccounting && !v.CheckAccountID(hDlg)) return;
  // CheckAccountID tests the text without keeping it, so the accepted ID is fetched into the
  // member here for SaveAccounting.
  if (v.m_bAccounting && v.m_bAcctFixedID) GetDlgItemTextA(hDlg, kAcctIdEdit, v.m_szAcctID[0], sizeof(v.m_szAcctID[0]));
  // This check also copies the name and password into m_values, which is how edited login texts
  // reach SaveUserLogin.
  if (header.OffersUserLogin() && v.m_bUserLogin && !v.CheckDefaultLogin(hDlg, true)) return;
  m_bOK = 1;
  v.m_bOK = 1;
  EndDialog(hDlg, 1);
}

// Parts the model does not offer are not saved, so their stored values stay as they were. The flag
// bits are changed one by one in the setup record itself, and its other bits are kept.
void CAdminDlg::OnDestroy() {
  CAdminDlg2& v = m_values;
  PRINTER_SETUP* s = v.m_pPrinterSetup;
  if (!s || m_bOK != 1) return;
  const ModelHeader header(v.m_pModelHeader);
  DWORD& f = s->sAdminFlags.dwFlags;
  if (header.OffersUserLogin()) v.SaveUserLogin();
  if (header.OffersJobAccounting()) v.SaveAccounting();
  if (header.Has(model_header::kFrontPanelMessage)) v.SaveFrontPanelMessage();
  SetBit(&f, kFlagColorPageCount, v.m_bColorPageCount != 0);
  v.ApplyLocksToMain();
  // A hidden tab gives 0 even when m_bQPTabOnly is still set; otherwise tab-only gives 2 and the
  // plain tab 1. A 2 is stored as 0x200 in the flag word.
  const DWORD dwTabs = !v.m_bQPTab ? 0 : (v.m_bQPTabOnly ? 2 : 1);
  f = (f & ~kFlagTabOptionsMask) | (dwTabs << kFlagTabOptionsShift);
  SetBit(&f, kFlagQPDefault, v.m_bQPDefault != 0);
  // The two registry values are only updated, never created: each is written when ReadDword finds
  // it already present as a DWORD.
  if (CApiPrinterData* pd = GetPrinterData()) {
    DWORD dwValue = 0;
    if (ReadDword(pd, "ZvTabOptions", &dwValue)) pd->SetPrinterRegData("ZvTabOptions", REG_DWORD, &dwTabs, sizeof(dwTabs));
    const DWORD dwDefault = v.m_bQPDefault ? 1 : 0;
    if (ReadDword(pd, "ZvQPDefault", &dwValue))
      pd->SetPrinterRegData("ZvQPDefault", REG_DWORD, &dwDefault, sizeof(dwDefault));
  }
  SetBit(&f, kFlagAssociateProfile, v.m_bAssociateProfile != 0);
  SetBit(&f, kFlagQPFlag, v.m_bQPFlag != 0);
  SetBit(&f, kFlagSendAppName, v.m_bSendAppName != 0);
}
