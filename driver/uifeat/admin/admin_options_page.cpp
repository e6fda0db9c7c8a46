// The administrator dialog's options page: the administrator password, the
// Quick Print tab's presentation, the profile options, the lower pane, the
// colour page count, the application name, the front-panel message and the
// job e-mail notification. The page keeps its state in the dialog's
// members; the frame stores them after OK.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/module_mgr_impl.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"

namespace {

constexpr INT kQPTab = 5107, kQPTabOnly = 5109, kQPDefault = 5108, kQPFlag = 1014;
constexpr INT kAssociate = 1013, kHideFactory = 1921, kAdminPassword = 1010, kToolLabel = 5149, kToolButton = 1017;
constexpr INT kAcctFixedMode = 1743, kAcctIdEdit = 1419;
constexpr INT kColorPageCount = 1920, kSendAppName = 1515, kHideLowerPane = 1922;
constexpr INT kPanelMessage = 1234, kPanelModes[] = {1235, 1236, 1237}, kPanelFrame = 1033, kAddressCheck = 1239;
constexpr INT kEmailGroup = 5156, kEmailOn = 5264, kEmailMode1 = 5263, kEmailMode2 = 5261, kEmailAddress = 5262,
              kEmailOption = 5265;
constexpr UINT kRemovePasswordText = 992, kRemovePasswordCaption = 1102;
constexpr char kProfilePattern[] = "VQPF60_%s.dll";
constexpr DWORD kFlagPanelMessage = 1u << 3, kFlagColorPageCount = 1u << 6, kFlagQPDefault = 1u << 10;
constexpr DWORD kFlagAssociateProfile = 1u << 11, kFlagQPFlag = 1u << 13, kFlagSendAppName = 1u << 21;
constexpr DWORD kFlagHideLowerPane = 1u << 25, kFlagTabOptionsShift = 8;
constexpr BYTE kPdlXps = 7;
constexpr BYTE kLangGerman = 7;

void Check(HWND h, INT id, bool on) { CheckDlgButton(h, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND h, INT id, bool on) {
  if (HWND c = GetDlgItem(h, id)) EnableWindow(c, on ? TRUE : FALSE);
}
void Show(HWND h, INT id, bool on) {
  if (HWND c = GetDlgItem(h, id)) ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}

bool ReadDword(CApiPrinterData* pd, const char* pszName, DWORD* pValue) {
  DWORD cb = sizeof(*pValue);
  return pd && pd->GetPrinterRegData(pszName, pValue, &cb) && cb == sizeof(*pValue);
}

}  // namespace

void CAdminDlg2::ApplyQuickPrintGroup(HWND hPage, bool bFlagAllowed) {
  if (m_bQPTab) {
    Enable(hPage, kQPTabOnly, true);
    Check(hPage, kQPTabOnly, m_bQPTabOnly != 0);
    Check(hPage, kQPDefault, m_bQPTabOnly || m_bQPDefault);
    Enable(hPage, kQPDefault, !m_bQPTabOnly);
    Check(hPage, kQPFlag, bFlagAllowed && m_bQPFlag);
    Enable(hPage, kQPFlag, bFlagAllowed);
  } else {
    for (INT id : {kQPTabOnly, kQPDefault, kQPFlag}) {
      Check(hPage, id, false);
      Enable(hPage, id, false);
    }
  }
}

void CAdminDlg2::ApplyColorPageCount(HWND hPage) {
  Show(hPage, kColorPageCount, true);
  if (m_pPrinterSetup && m_pPrinterSetup->bVqpm && m_bPolicyEnabled) {
    m_bColorPageCount = 1;
    Enable(hPage, kColorPageCount, false);
  } else {
    if (m_pPrinterSetup) m_bColorPageCount = (m_pPrinterSetup->sAdminFlags.dwFlags & kFlagColorPageCount) ? 1 : 0;
    Enable(hPage, kColorPageCount, true);
  }
  Check(hPage, kColorPageCount, m_bColorPageCount != 0);
}

bool CAdminDlg2::IsProfileModuleInstalled() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  char szName[MAX_PATH] = {};
  CModuleMgr* pMgr = pd->GetModuleMgr();
  if (!pMgr || !pMgr->GetDLLNameFromEnvRegistry(kProfilePattern, szName, sizeof(szName)) || !szName[0])
    std::memcpy(szName, kProfilePattern, sizeof(kProfilePattern));
  return pd->IsModuleInstalled(szName);
}

void CAdminDlg2::LoadEmailNotifySettings() {
  HWND h = m_hDlg;
  SendDlgItemMessageW(h, kEmailAddress, EM_LIMITTEXT, m_bLongEmailAddress ? 256 : 128, 0);
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s) return;
  m_bJobEmail = s->bJobEmail;
  m_bJobEmailMode1 = s->bJobEmailOption;
  m_bJobEmailMode2 = s->bJobEmailPrompt;
  m_bJobEmailOption = s->bJobHold;
  WCHAR* pszAddress = m_bLongEmailAddress ? m_szJobEmailAddressLong : m_szJobEmailAddress;
  const size_t cch = m_bLongEmailAddress ? 257 : 129;
  if (m_bJobEmail && m_bJobEmailMode1) {
    const WCHAR* pszFrom = m_bLongEmailAddress ? s->wszJobEmailExt : s->wszJobEmail;
    const size_t cchFrom = m_bLongEmailAddress ? sizeof(s->wszJobEmailExt) / 2 : sizeof(s->wszJobEmail) / 2;
    std::fill(pszAddress, pszAddress + cch, WCHAR{0});
    std::copy(pszFrom, std::find(pszFrom, pszFrom + std::min(cch - 1, cchFrom), WCHAR{0}), pszAddress);
  } else if (m_bJobEmail && m_bJobEmailMode2) {
    std::fill(pszAddress, pszAddress + cch, WCHAR{0});
  }
  SetDlgItemTextW(h, kEmailAddress, pszAddress);
}

void CAdminDlg2::UpdateEmailNotifyControls() {
  HWND h = m_hDlg;
  if (m_bJobEmail) {
    Check(h, kEmailOn, true);
    Check(h, kEmailOption, m_bJobEmailOption != 0);
    for (INT id : {kEmailOption, kEmailMode1, kEmailMode2}) Enable(h, id, true);
    if (m_bJobEmailMode1) {
      Enable(h, kEmailAddress, true);
      Check(h, kEmailMode1, true);
      Check(h, kEmailMode2, false);
    } else if (m_bJobEmailMode2) {
      Enable(h, kEmailAddress, false);
      Check(h, kEmailMode1, false);
      Check(h, kEmailMode2, true);
    }
    return;
  }
  Check(h, kEmailOn, false);
  for (INT id : {kEmailMode1, kEmailMode2, kEmailAddress, kEmailOption}) Enable(h, id, false);
  Check(h, kEmailOption, false);
  Check(h, m_bJobEmailMode1 ? kEmailMode1 : kEmailMode2, true);
}

void CAdminDlg2::AdjustEmailGroupLayout() {
  HWND h = m_hDlg;
  CApiPrinterData* pd = GetPrinterData();
  const bool bHigh = pd && pd->IsHighDpiScreen();
  const bool bMedium = !bHigh && pd && pd->IsMediumDpiScreen();
  if (!bHigh && !bMedium && LOBYTE(m_nLangID) == kLangGerman) {
    // The longer German texts: the fourth switch takes two lines beside a
    // narrower colour page count.
    for (INT id : {kEmailGroup, kEmailOn, kEmailMode1, kEmailMode2, kEmailAddress}) MoveDlgItemBy(h, id, 0, -110);
    ResizeDlgItemBy(h, kColorPageCount, -110, 0);
    ResizeDlgItemBy(h, kEmailOption, 0, 10);
    MoveDlgItemBy(h, kEmailOption, 0, -100);
    return;
  }
  const INT dy = bHigh ? 172 : (bMedium ? 137 : 110);
  for (INT id : {kEmailGroup, kEmailOn, kEmailMode1, kEmailMode2, kEmailAddress, kEmailOption})
    MoveDlgItemBy(h, id, 0, -dy);
}

bool CAdminDlg2::IsLowerPaneAlwaysHidden() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  const LONG cx = pd->GetScreenWidth(), cy = pd->GetScreenHeight();
  const bool bSmall = pd->IsHighDpiScreen() || (cx <= 1280 && cy <= 768) ||
                      (pd->IsMediumDpiScreen() && cx < 1920 && cy < 1080) || (cy < 864 && pd->IsWin10OrLater());
  return bSmall && !(cx >= 1080 && cy >= 1920);
}

void CAdminDlg2::HideEmailNotifyGroup() {
  for (INT id : {kEmailGroup, kEmailOn, kEmailMode1, kEmailAddress, kEmailMode2, kEmailOption}) Show(m_hDlg, id, false);
  for (INT id : {kEmailOn, kEmailMode1, kEmailMode2, kEmailOption}) Enable(m_hDlg, id, false);
}

void CAdminDlg2::OnOptionsPageInit(HWND hPage) {
  m_hDlg = hPage;
  m_hPage0 = hPage;
  PRINTER_SETUP* s = m_pPrinterSetup;
  CApiPrinterData* pd = GetPrinterData();
  if (!s) return;
  DWORD& f = s->sAdminFlags.dwFlags;
  using namespace model_header;
  const ModelHeader header(m_pModelHeader);
  const ModelHeaderWords words(m_pModelHeader);

  DWORD dwTabs = 0;
  if (!ReadDword(pd, "ZvTabOptions", &dwTabs)) dwTabs = (f >> kFlagTabOptionsShift) & 3u;
  m_bQPTab = dwTabs != 0 ? 1 : 0;
  m_bQPTabOnly = m_bQPTab && dwTabs == 2 ? 1 : 0;
  Check(hPage, kQPTab, m_bQPTab != 0);
  m_bQPFlag = (f & kFlagQPFlag) ? 1 : 0;
  m_bSendAppName = (f & kFlagSendAppName) ? 1 : 0;
  Check(hPage, kSendAppName, m_bSendAppName != 0);
  DWORD dwDefault = 0;
  m_bQPDefault = ReadDword(pd, "ZvQPDefault", &dwDefault) ? (dwDefault != 0) : ((f & kFlagQPDefault) != 0);
  ApplyQuickPrintGroup(hPage, true);

  m_bProfileModule = IsProfileModuleInstalled() ? 1 : 0;
  if (m_bProfileModule) {
    m_bAssociateProfile = (f & kFlagAssociateProfile) ? 1 : 0;
    m_bHideFactoryDefaultProfile = (s->dwProfileFlags & 1u) ? 1 : 0;
    Check(hPage, kAssociate, m_bAssociateProfile != 0);
    Check(hPage, kHideFactory, m_bHideFactoryDefaultProfile != 0);
  } else {
    f &= ~kFlagAssociateProfile;
    s->dwProfileFlags &= ~1u;
    m_bAssociateProfile = m_bHideFactoryDefaultProfile = 0;
    for (INT id : {kAssociate, kHideFactory}) {
      Enable(hPage, id, false);
      Show(hPage, id, false);
    }
    RECT rcAssociate{}, rcPassword{};
    if (GetDlgItemClientRect(hPage, kAssociate, &rcAssociate) && GetDlgItemClientRect(hPage, kAdminPassword, &rcPassword))
      for (INT id : {kAdminPassword, kToolLabel, kToolButton}) MoveDlgItemBy(hPage, id, 0, rcAssociate.top - rcPassword.top);
    // The Quick Print settings need a table entry in use.
    m_bQPTableUsed = 0;
    if (const auto* pMain = static_cast<const PDMAIN*>(m_pData)) {
      for (SHORT v : pMain->QuickPrintControlIds) {
        if (v == -1) continue;
        m_bQPTableUsed = 1;
        break;
      }
    }
    if (!m_bQPTableUsed) {
      f &= ~kFlagQPFlag;
      m_bQPFlag = 0;
      Check(hPage, kQPFlag, false);
      Enable(hPage, kQPFlag, false);
    }
  }
  ApplyColorPageCount(hPage);
  if (s->bPdlId == kPdlXps) {
    m_bSendAppName = 0;
    f &= ~kFlagSendAppName;
    Enable(hPage, kSendAppName, false);
    Check(hPage, kSendAppName, false);
  }
  m_bAdminPassword = HasAdminPassword() ? 1 : 0;
  Show(hPage, kAdminPassword, true);
  Enable(hPage, kAdminPassword, true);
  for (INT id : {1012, 1245, 1247}) {
    Show(hPage, id, false);
    Enable(hPage, id, false);
  }
  Enable(hPage, 1339, false);
  // The outside print-management tool, where the model names it and its
  // component is installed.
  if (!IsOutsideToolOffered(true)) {
    Show(hPage, kToolButton, false);
    Show(hPage, kToolLabel, false);
    Enable(hPage, kToolButton, false);
  }
  Check(hPage, kAdminPassword, m_bAdminPassword != 0);

  // The front-panel message group by the model.
  bool bShow = false, bDrop = false;
  FrontPanelRule(m_pModelHeader, &bShow, &bDrop);
  if (bShow || !bDrop) {
    LoadFrontPanelMessageControls();
  } else {
    ClearFrontPanelAndAddress();
  }
  for (INT id : {kPanelMessage, kPanelModes[0], kPanelModes[1], kPanelModes[2]}) Show(hPage, id, bShow);
  HideAddressControls();

  const DWORD dwClass = words.DeviceClass(), dwFamily = words.Family();
  m_bLongEmailAddress = dwClass == 3 && (dwFamily == 36 || dwFamily == 42 || dwFamily == 43 ||
                                         (dwFamily >= 54 && dwFamily <= 57))
                            ? 1
                            : 0;
  if (header.Has(kEmailNotification)) {
    if (!header.Has(kFrontPanelMessage)) AdjustEmailGroupLayout();
    LoadEmailNotifySettings();
    UpdateEmailNotifyControls();
    if (!header.Has(kSuspendMode)) {
      Show(hPage, kEmailOption, false);
      Enable(hPage, kEmailOption, false);
    }
  } else {
    HideEmailNotifyGroup();
  }
  DWORD dwHide = 0;
  m_bHideLowerPane = ReadDword(pd, "ZvHideLowerPanel", &dwHide) ? (dwHide != 0) : ((f & kFlagHideLowerPane) != 0);
  if (IsLowerPaneAlwaysHidden()) {
    // The screen has no room for the lower pane: it is hidden whatever the
    // switch says, and the switch keeps its value for a larger screen.
    Check(hPage, kHideLowerPane, true);
    Enable(hPage, kHideLowerPane, false);
  } else {
    Check(hPage, kHideLowerPane, m_bHideLowerPane != 0);
  }
  AdjustAccountIdForLanguage(hPage);
  ReLayOutControls(hPage, 312);
}

void CAdminDlg2::SetFrontPanelMessageRadios() {
  if (m_wFrontPanelMessageMode > 2) return;
  for (INT i = 0; i < 3; ++i) Check(m_hDlg, kPanelModes[i], m_wFrontPanelMessageMode == i);
}

void CAdminDlg2::LoadFrontPanelMessageControls() {
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (!s) return;
  m_wFrontPanelMessageMode = s->wPanelMessageSource;
  SetFrontPanelMessageRadios();
  m_bFrontPanelMessage = (s->sAdminFlags.dwFlags & kFlagPanelMessage) ? 1 : 0;
  Check(m_hDlg, kPanelMessage, m_bFrontPanelMessage != 0);
  for (INT id : kPanelModes) Enable(m_hDlg, id, m_bFrontPanelMessage != 0);
}

void CAdminDlg2::ShowFrontPanelMessageControls() {
  for (INT id : {kPanelFrame, kPanelMessage, kPanelModes[0], kPanelModes[1], kPanelModes[2]}) Show(m_hDlg, id, true);
}

void CAdminDlg2::HideFrontPanelMessageControls() {
  for (INT id : {1838, kPanelMessage, kPanelFrame, 1255, kPanelModes[0], kPanelModes[1], kPanelModes[2], 5148})
    Show(m_hDlg, id, false);
  for (INT id : {kPanelMessage, kPanelModes[0], kPanelModes[1], kPanelModes[2]}) Enable(m_hDlg, id, false);
}

void CAdminDlg2::HideAddressControls() {
  for (INT id : {1860, kAddressCheck, 1034, 1861, 1423, 1862, 1867, 1868, 1869, 1870, 1864, 1865, 1866, 1863, 1425})
    Show(m_hDlg, id, false);
  Enable(m_hDlg, kAddressCheck, false);
}

// Russian: the account-ID mode text is 20 pixels wider, the account ID's
// edit 20 narrower and as much further right.
void CAdminDlg2::AdjustAccountIdForLanguage(HWND hWnd) {
  if (LOBYTE(m_nLangID) != 25) return;
  MoveDlgItemBy(hWnd, kAcctIdEdit, 20, 0);
  ResizeDlgItemBy(hWnd, kAcctIdEdit, -20, 0);
  ResizeDlgItemBy(hWnd, kAcctFixedMode, 20, 0);
}

void CAdminDlg2::OnOptionsPageCommand(HWND hPage, INT nId, INT nCode) {
  m_hDlg = hPage;
  const auto toggle = [&](BYTE& member, INT id) {
    member = member ? 0 : 1;
    Check(hPage, id, member != 0);
  };
  switch (nId) {
    case kAdminPassword:
      m_bAdminPassword = m_bAdminPassword ? 0 : 1;
      if (m_bAdminPassword) {
        if (!RunSetAdminPasswordDialog()) {
          m_bAdminPassword = 0;
          Check(hPage, kAdminPassword, false);
        }
      } else if (ShowMessage(hPage, kRemovePasswordText, kRemovePasswordCaption, MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
        // No password: 32 zero bytes, and the record's entry field emptied.
        const BYTE zero[32] = {};
        if (m_pPrinterSetup) std::memset(m_pPrinterSetup->szAdminPasswordEntry, 0, sizeof(m_pPrinterSetup->szAdminPasswordEntry));
        if (CApiPrinterData* pd = GetPrinterData()) pd->SetPrinterRegData("Password", REG_SZ, zero, sizeof zero);
      } else {
        m_bAdminPassword = 1;
        Check(hPage, kAdminPassword, true);
      }
      break;
    case kAssociate: toggle(m_bAssociateProfile, kAssociate); break;
    case kQPFlag: m_bQPFlag = m_bQPFlag ? 0 : 1; break;
    case kPanelMessage:
      m_bFrontPanelMessage = m_bFrontPanelMessage ? 0 : 1;
      for (INT id : kPanelModes) Enable(hPage, id, m_bFrontPanelMessage != 0);
      break;
    case 1235: case 1236: case 1237: m_wFrontPanelMessageMode = static_cast<WORD>(nId - 1235); break;
    case kSendAppName: m_bSendAppName = m_bSendAppName ? 0 : 1; break;
    case kColorPageCount: m_bColorPageCount = m_bColorPageCount ? 0 : 1; break;
    case kHideFactory: toggle(m_bHideFactoryDefaultProfile, kHideFactory); break;
    case kHideLowerPane: toggle(m_bHideLowerPane, kHideLowerPane); break;
    case kQPTab:
      m_bQPTab = m_bQPTab ? 0 : 1;
      ApplyQuickPrintGroup(hPage, m_bQPTableUsed || m_bProfileModule);
      break;
    case kQPDefault: m_bQPDefault = m_bQPDefault ? 0 : 1; break;
    case kQPTabOnly:
      m_bQPTabOnly = m_bQPTabOnly ? 0 : 1;
      Check(hPage, kQPDefault, m_bQPTabOnly || m_bQPDefault);
      Enable(hPage, kQPDefault, !m_bQPTabOnly);
      break;
    case kEmailMode2: m_bJobEmailMode1 = 0, m_bJobEmailMode2 = 1; UpdateEmailNotifyControls(); break;
    case kEmailMode1: m_bJobEmailMode1 = 1, m_bJobEmailMode2 = 0; UpdateEmailNotifyControls(); break;
    case kEmailAddress:
      if (nCode == EN_CHANGE) {
        if (m_bLongEmailAddress)
          GetDlgItemTextW(hPage, kEmailAddress, m_szJobEmailAddressLong, 257);
        else
          GetDlgItemTextW(hPage, kEmailAddress, m_szJobEmailAddress, 129);
      }
      break;
    case kEmailOn: m_bJobEmail = m_bJobEmail ? 0 : 1; UpdateEmailNotifyControls(); break;
    case kEmailOption: m_bJobEmailOption = m_bJobEmailOption ? 0 : 1; break;
    case kToolButton: StartOutsideTool(hPage); break;
    default: break;
  }
}

void CAdminDlg2::OnOptionsPageShow(HWND hPage) {
  m_hDlg = hPage;
  ApplyColorPageCount(hPage);
  if (HWND hMain = GetParent(hPage))
    SendMessageW(hMain, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hMain, IDOK)), TRUE);
}

void CAdminDlg2::FrontPanelRule(const ModelDataRecord* pModelHeader, bool* pbShow, bool* pbDrop) {
  using namespace model_header;
  const ModelHeader header(pModelHeader);
  const bool b206 = header.Has(kUserLogin), b202 = header.Has(kJobAccountingPage),
             b190_25 = header.Has(kFrontPanelMessage), b190_12 = header.Has(kJobAccounting);
  *pbShow = b206 ? (b202 || b190_25) : (b202 || (!b190_12 && b190_25));
  *pbDrop = b206 ? !*pbShow : (!b202 && b190_12);
}
