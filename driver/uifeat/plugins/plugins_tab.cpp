// The Plug-ins tab: life cycle, page set-up and texts, the option column's
// commands, restore defaults, the sheet procedure and the operations that
// bring the page in line with the DEVMODE.
#include "plugins/plugins_tab.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/module_mgr_impl.h"
#include "framework/ui_manager_api.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "tabbase/sheet_proc_nesting.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace plugins;

namespace {

constexpr DWORD Bit(int n) { return 1u << n; }
constexpr DWORD kEmfSpoolingBit = Bit(27);
constexpr WORD kPosterBlockId = 50000;
constexpr DWORD kPosterOneByOne = 65537;

constexpr TabTextEntry kPageTexts[] = {
    {kEmfSpooling, 1773}, {kDefaultButton, 5903}, {kUserProfiles, 3504},
    {kStatusMonitor, 2053}, {kQuietMode, 9010},   {kUserLists, 9151},
};

bool IsRtlByte(BYTE b) { return b == 1 || b == 13 || b == 41; }
bool EmfClass(BYTE k) { return k == 0 || k == 13 || k == 1 || k == 2 || k == 3 || k == 9; }

}  // namespace

CApiControlSet* CreatePlugInsTab(CMainControlSets*) { return new CControlSetPlugins(); }

CControlSetPlugins::CControlSetPlugins()
    : CAPIMainControlSet(kTabIdPlugIns, kPlugInsPrivateDataId, kPlugInsHelpContext, 11216) {
  SetPageOrder(kDocumentPageOrder);
  SetDefaultExtent(240, 150);
}

CControlSetPlugins::~CControlSetPlugins() {
  CApiUIManager* pManager = GetUIManager() ? GetSheetManager() : nullptr;
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr) {
    UnhookSheetProcedure(hSheet, &CControlSetPlugins::PluginsSheetProc, &m_pfnSheetProc);
    ForgetTabOnSheet(hSheet);
  }
  if (HWND h = GetPageWindow()) DestroyWindow(h);
  for (PlugInButton& b : m_buttons) b.picture.Release();
  FreePlugInModules(m_modules);
  m_nModules = 0;
}

// ---- Records and shorthands ---------------------------------------------------------

bool CControlSetPlugins::FetchRecords(CApiPrinterData* pPrinterData) {
  m_pPrinterData = pPrinterData ? pPrinterData : GetPrinterData();
  if (!m_pPrinterData) return false;
  m_pDevMode = m_pPrinterData->GetDevModeW();
  PrivateBlockHeader* pBlock = m_pPrinterData->FindPrivateBlock(kPdMainId, kPdMainSubId);
  m_pdMain = (pBlock && pBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  return m_pDevMode && m_pdMain && m_pPrinterSetup && m_pModelHeader;
}

void CControlSetPlugins::Check(INT id, bool bOn) {
  if (HWND h = GetPageWindow()) CheckDlgButton(h, id, bOn ? BST_CHECKED : BST_UNCHECKED);
}

void CControlSetPlugins::Enable(INT id, bool bOn) {
  if (HWND h = GetPageWindow()) {
    if (bOn)
      EnableDlgItem(h, id);
    else
      DisableDlgItem(h, id);
  }
}

void CControlSetPlugins::RefreshProfileRow() {
  CPanelDlg* pPanel = GetPanel(false);
  if (pPanel && pPanel->IsCreated())
    if (auto* pList = pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
}

void CControlSetPlugins::MarkChanged() {
  if (m_bDefaultButton) Enable(kDefaultButton, true);
}

bool CControlSetPlugins::IsRtl() const { return m_bRtlLayout; }

// EMF spooling may be set: a PDL that spools EMF, not the class-3 exception,
// and write permission.
bool CControlSetPlugins::EmfOptionEditable() const {
  if (!m_pPrinterSetup || !m_pPrinterData) return false;
  const BYTE k = m_pPrinterSetup->bPdlId;
  const bool bException = k == 3 && (m_pPrinterSetup->wTpdlOptions & Bit(2));
  return EmfClass(k) && !bException && m_pPrinterData->HasWritePermission();
}

// ---- Template, size, show ---------------------------------------------------------------

UINT CControlSetPlugins::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  m_pPrinterSetup = pd ? pd->GetPrinterSetup() : nullptr;
  m_wLanguage = pd ? pd->GetLanguageId() : 9;
  const BYTE b = LOBYTE(m_wLanguage);
  static constexpr BYTE kKeepOwn[] = {17, 18, 192, 193, 30, 42, 25, 8, 1, 13};
  if (m_pPrinterSetup) {
    if (std::find(std::begin(kKeepOwn), std::end(kKeepOwn), b) != std::end(kKeepOwn))
      m_pPrinterSetup->bUserSetChange = 0;
    else if (m_pPrinterSetup->bUserSetChange)
      m_wLanguage = static_cast<WORD>(m_pPrinterSetup->dwUserLangID);
  }
  switch (LOBYTE(m_wLanguage)) {
    case 1: case 13: case 41: return 5274;
    case 17: return 2652;
    case 18: return IsWin10OrLater() ? 2621 : 2656;
    case 192: return 2654;
    case 193: return 2655;
    default: return IsWinVistaOrLater() ? 11216 : 11217;
  }
}

void CControlSetPlugins::GetSize(SIZE* pSize) {
  CAPIMainControlSet::GetSize(pSize);
  if (pSize) m_size = *pSize;
}

bool CControlSetPlugins::Show(HWND hParent) {
  if (!InitResourceInstance()) return false;
  return ShowSetUpPage(hParent, [this] { return InitPage(); });
}

// ---- Page set-up -----------------------------------------------------------------------

bool CControlSetPlugins::InitPage() {
  if (m_bInitialized) return true;
  HWND hPage = GetPageWindow();
  if (!FetchRecords(GetPrinterData()) || !hPage) return false;
  // 1, 2. The sheet's one panel and this page on the sheet.
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  GetPanel(true);
  if (hSheet) NameTabOnSheet(hSheet);
  // 3.
  m_bRtlLayout = IsRtlByte(LOBYTE(m_wLanguage));
  LoadPageStrings();
  CreateToolTip();
  // 4.
  m_bDefaultButton = pManager && pManager->GetPageMode() != 0;
  m_bEditable = m_bDefaultButton || m_pPrinterData->HasWritePermission();
  // 5, 6.
  m_nModules = LoadPlugInModules(m_modules);
  if (!HeaderHas(model_header::kPrologEpilogModules)) PlaceNamedModule(kQuillcode, kQuillcodeButton);
  PlaceNamedModule(kOverlay, kOverlayButton);
  PlaceNamedModule(kWatermark, kWatermarkButton);
  PlaceNamedModule(kWatermark, kWatermarkTwin);
  PlaceNamedModule(kSecurityWmark, kSecurityWmarkButton);
  PlaceNamedModule(kSecurityPkg, kSecurityPkgButton);
  PlaceRemainingModules(false);
  ApplyWatermarkTwinChoice();
  // 7.
  if (GetState() == 0) HideDlgItem(hPage, kDefaultButton);
  // 8. The EMF-spooling row and restore defaults share its rule.
  const BYTE k = PdlClass();
  if (!HeaderHas(model_header::kEmfSpoolingRow)) {
    for (INT id : {kEmfSpooling, kDefaultButton}) {
      HideDlgItem(hPage, id);
      DisableDlgItem(hPage, id);
    }
  } else if (EmfOptionEditable()) {
    Check(kEmfSpooling, (m_pdMain->dwFlags & kEmfSpoolingBit) != 0);
    Enable(kDefaultButton, !IsSameAsDefaults());
  } else {
    DisableDlgItem(hPage, kEmfSpooling);
    if (k == 11) HideDlgItem(hPage, kEmfSpooling);
    DisableDlgItem(hPage, kDefaultButton);
  }
  // 9.
  if (!HeaderHas(model_header::kQuietModeRow) || k == 11) {
    DisableDlgItem(hPage, kQuietMode);
    HideDlgItem(hPage, kQuietMode);
  }
  // 10.
  m_bInitialized = true;
  ReLayOutControls(hPage, kPlugInsHelpContext);
  // 11. Restore defaults right behind the last plug-in button.
  if (HWND hRestore = GetDlgItem(hPage, kDefaultButton)) {
    if (m_nButtons > 0 && m_buttons[m_nButtons - 1].hWnd)
      SetWindowPos(hRestore, m_buttons[m_nButtons - 1].hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_hRestoreButton = hRestore;
  }
  // 12.
  InstallKeyProcs();
  // 13. Per-user profiles, when the profile module is installed.
  m_bUserProfiles = m_pdMain->bProfilesPerUser;
  const char* pszProfiles = "VQPF60_%s.dll";
  if (CModuleMgr* pMgr = m_pPrinterData->GetModuleMgr())
    if (LPCSTR pszResolved = pMgr->GetModNameA(pszProfiles)) pszProfiles = pszResolved;
  if (m_pPrinterData->IsModuleInstalled(pszProfiles)) {
    ShowDlgItem(hPage, kUserProfiles);
    Check(kUserProfiles, m_bUserProfiles != 0);
  } else {
    DisableDlgItem(hPage, kUserProfiles);
    HideDlgItem(hPage, kUserProfiles);
  }
  // 14.
  if (m_pPrinterData->IsThisClient()) {
    ShowDlgItem(hPage, kUserLists);
  } else {
    HideDlgItem(hPage, kUserLists);
    DisableDlgItem(hPage, kUserLists);
  }
  // 15.
  for (INT id : {kPage5123, kDefaultButton, kPage1941}) MoveDlgItem(hPage, id, 0, 2);
  HideDlgItem(hPage, kPage1941);
  if (m_pPrinterData->IsHighDpiScreen()) {
    ResizeDlgItem(hPage, kPage61363, 0, -20);
  } else if (m_pPrinterData->IsMediumDpiScreen()) {
    MoveDlgItem(hPage, kPage5123, 0, -25);
    MoveDlgItem(hPage, kDefaultButton, 0, -25);
    ResizeDlgItem(hPage, kPage61363, 0, -30);
  }
  ArrangeOptionRows();
  HideDlgItem(hPage, kStatusCompanion);
  if (LOBYTE(m_wLanguage) == 42) ResizeDlgItem(hPage, kStatusMonitor, 5, 0);
  // 16.
  if (!m_pPrinterData->HasWritePermission())
    for (INT id : {kUserLists, kUserProfiles, kQuietMode}) DisableDlgItem(hPage, id);
  return true;
}

void CControlSetPlugins::LoadPageStrings() {
  HWND h = GetPageWindow();
  if (!h) return;
  LoadDlgStrings(h, kPageTexts, static_cast<INT>(sizeof(kPageTexts) / sizeof(kPageTexts[0])));
  WCHAR sz[400] = {};
  LoadTabString(8456, sz, 398);
  std::u16string text(sz);
  text += u":";
  SetDlgItemTextW(h, kButtonsLabel, text.c_str());
}

bool CControlSetPlugins::IsSameAsDefaults() {
  if (!m_pdMain || !m_pPrinterData) return true;
  if (!GetDefaultDevMode() && !LoadDefaultSettings()) return true;
  auto* pDev = const_cast<DEVMODEW*>(GetDefaultDevMode());
  PrivateBlockHeader* p = pDev ? m_pPrinterData->FindPrivateBlockInW(pDev, kPdMainId, kPdMainSubId) : nullptr;
  if (!p || p->dwSize < sizeof(PDMAIN)) return true;
  const PDMAIN& d = *reinterpret_cast<PDMAIN*>(p);
  const PDMAIN& m = *m_pdMain;
  return m.bPreview == d.bPreview && (m.dwFlags & kEmfSpoolingBit) == (d.dwFlags & kEmfSpoolingBit) &&
         m.bQuietMode == d.bQuietMode && m.bCustomSizesPerUser == d.bCustomSizesPerUser &&
         m.bProfilesPerUser == d.bProfilesPerUser;
}

// ---- Commands -----------------------------------------------------------------------------

bool CControlSetPlugins::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND hPage = GetPageWindow();
  const INT id = LOWORD(wParam);
  switch (id) {
    case kQuietMode:
      m_bQuietMode = m_bQuietMode ? 0 : 1;
      MarkChanged();
      return true;
    case kUserLists:
      m_bUserLists = m_bUserLists ? 0 : 1;
      MarkChanged();
      return true;
    case kDefaultButton: RestoreDefaults(); return true;
    case kStatusMonitor:
      ShowStatusMonitorDialog();
      if (hPage) SetFocus(GetDlgItem(hPage, kStatusMonitor));
      return true;
    case kUserProfiles: TogglePerUserProfiles(); return true;
    case kEmfSpooling:
      if (m_pdMain && hPage) {
        if (IsDlgButtonChecked(hPage, kEmfSpooling) == BST_CHECKED)
          m_pdMain->dwFlags |= kEmfSpoolingBit;
        else
          m_pdMain->dwFlags &= ~kEmfSpoolingBit;
      }
      MarkChanged();
      RefreshProfileRow();
      return true;
    default: break;
  }
  if (HWND hSource = reinterpret_cast<HWND>(lParam)) return RunPlugIn(hSource);
  return false;
}

void CControlSetPlugins::RestoreDefaults() {
  HWND hPage = GetPageWindow();
  if (!hPage || !m_pdMain) return;
  WCHAR szText[400] = {}, szCaption[400] = {};
  LoadTabString(8974, szText, 398);
  LoadTabString(5903, szCaption, 398);
  StripMnemonic(szCaption);
  UINT style = MB_ICONWARNING | MB_OKCANCEL;
  if (IsRtl()) style |= MB_RIGHT | MB_RTLREADING;
  if (MessageBoxW(hPage, szText, szCaption, style) != IDOK) {
    SetFocus(GetDlgItem(hPage, kDefaultButton));
    return;
  }
  PDMAIN& m = *m_pdMain;
  if (LoadDefaultSettings()) {
    auto* pDev = const_cast<DEVMODEW*>(GetDefaultDevMode());
    PrivateBlockHeader* p = pDev ? m_pPrinterData->FindPrivateBlockInW(pDev, kPdMainId, kPdMainSubId) : nullptr;
    if (p && p->dwSize >= sizeof(PDMAIN)) {
      const PDMAIN& d = *reinterpret_cast<PDMAIN*>(p);
      const BYTE k = PdlClass();
      const bool bException = (k == 3 && (m_pPrinterSetup->wTpdlOptions & Bit(2))) || k == 7;
      m.dwFlags = (m.dwFlags & ~kEmfSpoolingBit) | (bException ? 0 : (d.dwFlags & kEmfSpoolingBit));
      m_bQuietMode = d.bQuietMode;
      m_bUserLists = d.bCustomSizesPerUser;
      m_bUserProfiles = d.bProfilesPerUser;
      m.bProfilesPerUser = m_bUserProfiles;
      const bool bPreviewChanged = m.bPreview != d.bPreview;
      m.bPreview = d.bPreview;
      if (bPreviewChanged)
        if (CPanelDlg* pPanel = GetPanel(false)) pPanel->UpdatePreviewToggle(m_pdMain);
    }
  }
  Check(kEmfSpooling, (m.dwFlags & kEmfSpoolingBit) != 0);
  Check(kQuietMode, m_bQuietMode != 0);
  Check(kUserLists, m_bUserLists != 0);
  Check(kUserProfiles, m_bUserProfiles != 0);
  CPanelDlg* pPanel = GetPanel(false);
  RefreshProfileRow();
  if (m_hRestoreButton) SendMessageW(m_hRestoreButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  CApiUIManager* pManager = GetSheetManager();
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr) {
    if (HWND hOk = GetDlgItem(hSheet, IDOK)) SendMessageW(hOk, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetFocus(hSheet);
  }
  Enable(kDefaultButton, false);
  if (pPanel) pPanel->UpdateImagePreview();
}

void CControlSetPlugins::TogglePerUserProfiles() {
  if (!m_pdMain) return;
  MarkChanged();
  PDMAIN& m = *m_pdMain;
  if (m_bUserProfiles) {
    m_bUserProfiles = 0;
    m.bProfilesPerUser = 0;
    Check(kUserProfiles, false);
  } else {
    m_bUserProfiles = 1;
    m.bProfilesPerUser = 1;
    Check(kUserProfiles, true);
    DWORD dwCount = 0, cb = sizeof dwCount;
    const bool bStored = m_pPrinterData->GetUserReg("ZvProfileCount", &dwCount, &cb) && dwCount != 0;
    if (m_pPrinterData->IsThisClient() && !bStored) {
      // The default DEVMODE is made again for this user; the print policy's
      // current values survive it.
      PDMAIN saved = m;
      const bool bPolicy = m_pPrinterSetup && m_pPrinterSetup->bVqpm;
      m_bUserProfiles = m.bProfilesPerUser;
      m_pPrinterData->ProfileSaveDefaultDevMode(1);
      m_pPrinterData->CreateDefaultDevMode();
      FetchRecords(m_pPrinterData);
      if (m_pdMain) {
        PDMAIN& n = *m_pdMain;
        if (bPolicy) {
          std::memcpy(n.Vqpm.wszUsernameVqpm, saved.Vqpm.wszUsernameVqpm, sizeof n.Vqpm.wszUsernameVqpm);
          std::memcpy(n.Vqpm.bPasswordVqpm, saved.Vqpm.bPasswordVqpm, sizeof n.Vqpm.bPasswordVqpm);
          n.Vqpm.dwPolicyFlags = (n.Vqpm.dwPolicyFlags & ~0x1FFu) | (saved.Vqpm.dwPolicyFlags & 0x1FFu);
          n.Vqpm.wPrintSize = saved.Vqpm.wPrintSize;
          n.Vqpm.bNup = saved.Vqpm.bNup;
          n.Vqpm.wOutlookPageLimit = saved.Vqpm.wOutlookPageLimit;
          n.Vqpm.dwPolicyRestrictions = saved.Vqpm.dwPolicyRestrictions;
        }
        std::memcpy(n.Vqpm.bPolicyMarkers, saved.Vqpm.bPolicyMarkers, sizeof n.Vqpm.bPolicyMarkers);
        n.Vqpm.wPolicyPrintSize = saved.Vqpm.wPolicyPrintSize;
        n.Vqpm.bPolicyNup = saved.Vqpm.bPolicyNup;
        n.Vqpm.wPolicyOutlookCount = saved.Vqpm.wPolicyOutlookCount;
        n.bProfilesPerUser = m_bUserProfiles;
        m_pPrinterData->BuildPolicyFlags(m_pPrinterData->GetDevModeW());
      }
    }
  }
  RefreshProfileRow();
}

// ---- Sheet -------------------------------------------------------------------------------

bool CControlSetPlugins::OnSheetCommand(HWND, HWND hControl) {
  CPanelDlg* pPanel = GetPanel(false);
  CApiUIManager* pManager = GetSheetManager();
  if (!pPanel || !pManager || !hControl) return false;
  if (hControl == pManager->GetExtraButtonWindow()) {
    if (IsPanelShown()) {
      pPanel->Hide();
    } else {
      if (!pPanel->IsCreated()) pPanel->Create(GetPageWindow(), m_pdMain, GetUIManager());
      pPanel->Show();
    }
    SetPanelShown(!IsPanelShown());
    SetFocus(hControl);
    return true;
  }
  if (hControl == pManager->GetAboutWindow()) return !DeActivate(0);
  return false;
}

LRESULT CControlSetPlugins::PluginsSheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  static thread_local int t_nDepth = 0;
  const tabrules::SheetProcNesting nesting(t_nDepth);
  if (nesting.TooDeep()) {
    DebugPrint("MyPropSheetProc_Plugins(): Stack overflow!!!\n");
    return 0;
  }
  auto* self = dynamic_cast<CControlSetPlugins*>(TabNamedBySheet(hWnd));
  if (self) {
    switch (uMsg) {
      case WM_MOVE:
        if (CPanelDlg* pPanel = self->GetPanel(false))
          if (pPanel->IsShown()) pPanel->FollowSheet(hWnd, lParam);
        return 0;
      case WM_HELP:
        self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam),
                     self->m_bColorTunerOpen ? static_cast<DWORD>(kColorTunerButton) : 0);
        return 1;
      case WM_COMMAND:
        if (self->OnSheetCommand(hWnd, reinterpret_cast<HWND>(lParam))) return 1;
        break;
      default: break;
    }
  }
  WNDPROC prev = self ? self->m_pfnSheetProc : nullptr;
  if (!prev) prev = SheetFallbackProcedure(hWnd, &CControlSetPlugins::PluginsSheetProc);
  return CallWindowProcW(prev, hWnd, uMsg, wParam, lParam);
}

// ---- Page procedure -----------------------------------------------------------------------

INT_PTR CControlSetPlugins::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_COMMAND: OnCommand(wParam, lParam); return FALSE;
    case WM_SETCURSOR: UpdateToolTip(); return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hWnd, &ps);
      ApplyWatermarkTwinChoice();
      EndPaint(hWnd, &ps);
      return TRUE;
    }
    default: break;
  }
  return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
}

void CControlSetPlugins::OnDestroyPage(HWND) { DestroyPanel(); }

// ---- DevModeChanged, Activate, DeActivate ------------------------------------------------

void CControlSetPlugins::DevModeChanged(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
  FetchRecords(pPrinterData);
  m_bDevModeChanged = true;
}

bool CControlSetPlugins::Activate(UINT) {
  if (!m_bInitialized) return false;
  FetchRecords(GetPrinterData());
  if (!m_pdMain || !m_pPrinterSetup) return false;
  PDMAIN& m = *m_pdMain;
  HWND hPage = GetPageWindow();
  // 1. Duplex kept on by a lock or the policy.
  const bool bKeep =
      ((m_pPrinterSetup->sAdminFlags.dwFlags & Bit(14)) || (m.Vqpm.dwPolicyFlags & Bit(6))) && m.bKeepDuplex;
  const bool bAvailable = IsDuplexAvailable();
  const bool bDuplex = (m.Duplex.wFlags & 1u) != 0;
  if (!bAvailable && bDuplex && bKeep) {
    m.wRememberedDuplex = static_cast<WORD>(m.Duplex.wDuplex & 0x3FFF);
  } else if (bAvailable && !bDuplex && bKeep) {
    m.Duplex.wFlags |= 1u;
    const WORD mode = m.wRememberedDuplex ? static_cast<WORD>(m.wRememberedDuplex & 0x3FFF) : 2;
    m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & 0xC000) | mode);
  }
  // 2.
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  if (hSheet) HookSheetProcedure(hSheet, &CControlSetPlugins::PluginsSheetProc, &m_pfnSheetProc);
  // 3.
  PlaceRemainingModules(true);
  // 4.
  if (hSheet) NameTabOnSheet(hSheet);
  CPanelDlg* pPanel = GetPanel(false);
  if (pPanel) SetPanelShown(pPanel->IsShown());
  ApplyConstraints();
  // 5.
  if (pPanel && m_bDevModeChanged) {
    PrivateBlockHeader* pPoster = m_pPrinterData->FindPrivateBlock(kPosterBlockId, 0);
    DWORD dwLayout = kPosterOneByOne;
    if (pPoster && pPoster->dwSize >= 32) std::memcpy(&dwLayout, reinterpret_cast<BYTE*>(pPoster) + 28, 4);
    if (dwLayout != kPosterOneByOne) {
      pPanel->ShowLayoutImage(true);
    } else if (m.Nup.wPagesPerSheet > 1) {
      pPanel->ShowLayoutImage(false);
      pPanel->UpdateDocumentView();
    }
  }
  m_bDevModeChanged = false;
  // 6.
  if (m_bDefaultButton) {
    if (IsSameAsDefaults())
      Enable(kDefaultButton, false);
    else if (m_bEditable)
      Enable(kDefaultButton, true);
  }
  // 7.
  UpdatePlugInButtons();
  // 8.
  const BYTE k = PdlClass();
  if (EmfOptionEditable()) {
    Check(kEmfSpooling, (m.dwFlags & kEmfSpoolingBit) != 0);
    Enable(kEmfSpooling, true);
  } else if (k == 0 || k == 1 || k == 2) {
    Check(kEmfSpooling, (m.dwFlags & kEmfSpoolingBit) != 0);
  } else {
    Check(kEmfSpooling, false);
    Enable(kEmfSpooling, false);
    m.dwFlags &= ~kEmfSpoolingBit;
  }
  // 9.
  if (HeaderHas(model_header::kQuietModeRow) && k != 11) {
    m_bQuietMode = m.bQuietMode;
    Check(kQuietMode, m_bQuietMode != 0);
  }
  if (m_pPrinterData->IsThisClient()) {
    m_bUserLists = m.bCustomSizesPerUser;
    Check(kUserLists, m_bUserLists != 0);
  }
  m_bUserProfiles = m.bProfilesPerUser;
  Check(kUserProfiles, m_bUserProfiles != 0);
  (void)hPage;
  // 10.
  return UpdatePanel(m_pDevMode, m_pdMain);
}

bool CControlSetPlugins::DeActivate(UINT) {
  if (FetchRecords(GetPrinterData())) {
    PDMAIN& m = *m_pdMain;
    m.bProfilesPerUser = m_bUserProfiles;
    ApplyConstraints();
    UpdateBasicDefaultFlag();
    if (m_pPrinterSetup->sAdminFlags.dwFlags & Bit(18))
      ApplyImagingDefaults();
    else
      UpdateImagingDefaultFlag();
    FetchRecords(m_pPrinterData);
    if (m_pdMain) {
      if (HeaderHas(model_header::kQuietModeRow) && PdlClass() != 11) m_pdMain->bQuietMode = m_bQuietMode;
      if (m_pPrinterData->IsThisClient()) m_pdMain->bCustomSizesPerUser = m_bUserLists;
      m_pdMain->bProfilesPerUser = m_bUserProfiles;
    }
  }
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  UnhookSheetProcedure(hSheet, &CControlSetPlugins::PluginsSheetProc, &m_pfnSheetProc);
  return true;
}
