// CControlSetBasic2: the object, its page, activation, the command table and
// the sheet procedure.
#include "basic/basic_tab.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/settings/devmode_agreement.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_updown.h"
#include "framework/debug.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "basic/basic_dialogs.h"
#include "basic/custom_paper_opener.h"
#include "layout/layout_tab.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"

using namespace basic;

namespace {

constexpr DWORD kDocRotated = 1u << 2;
constexpr DWORD kDocCollate = 1u << 7;
constexpr DWORD kDocReverse = 1u << 3;

// The labels of the page and their strings.
const TabTextEntry kTexts[] = {
    {kCopiesFrame, 23214}, {kCopiesLabel, 23215},   {kCollateCheck, 23216}, {kReverseCheck, 23217},
    {kRotateCheck, 23218}, {kDestinationLabel, 23219}, {kDuplexFrame, 23220}, {kDuplexCheck, 23221},
    {kBindingNoneRadio, 562}, {kBindingLongRadio, 201}, {kBindingShortRadio, 200}, {kInstructionSheetCheck, 23222},
    {kColorRadio, 148},   {kMonoRadio, 563},          {kLeanPrintCheck, 23223}, {kListEnhancementCheck, 23224},
    {kCustomPaperButton, 23225}, {kDefaultsButton, 23226}, {kCarbonCopyCheck, 23227}, {kBatchCopyCheck, 23228},
    {kCarbonCopyButton, 23229}, {kBatchCopyButton, 23229}, {kCarbonCopyFrame, 0}, {kLeanPrintGroup, 0},
    {kDuplexFrameLabel, 0}, {23210, 23210}, {23211, 23211}, {23212, 23212}, {23213, 23213},
};

}  // namespace

namespace basic {

UINT BasicTemplateFor(BYTE bLanguage) {
  return (bLanguage == 1 || bLanguage == 13 || bLanguage == 41) ? kTemplateIdRtl : kTemplateId;
}

}  // namespace basic

// ---- Object --------------------------------------------------------------------

CControlSetBasic2::CControlSetBasic2() : CAPIMainControlSet(kTabId, kPrivateDataId, kHelpContext, kTemplateId) {
  SetPageOrder(1000);
  SetDefaultExtent(240, 150);
}

CControlSetBasic2::~CControlSetBasic2() {
  ReleaseSheet();
  HWND hWnd = GetPageWindow();
  if (hWnd && IsWindow(hWnd)) DestroyWindow(hWnd);
  FreeCustomList();
}

void CControlSetBasic2::FreeCustomList() {
  if (m_pCpsList) CpsFree(m_pCpsList);
  delete m_pCpsList;
  if (m_pCpsListW) CpsFree(m_pCpsListW);
  delete m_pCpsListW;
  m_pCpsList = nullptr;
  m_pCpsListW = nullptr;
}

// A tab that goes while it is active leaves the sheet its own procedure and
// no pointer to the tab.
void CControlSetBasic2::ReleaseSheet() {
  ForgetTabOnSheet(m_hSheet);
  UnhookSheetProcedure(m_hSheet, &CControlSetBasic2::MyPropSheetProc, &m_pfnSheetProc);
  m_hSheet = nullptr;
}

CApiControlSet* CreateBasicTab(CMainControlSets*) { return new CControlSetBasic2(); }

bool CControlSetBasic2::IsManualDuplexModel() const { return Header().Has(model_header::kManualDuplexModel); }

bool CControlSetBasic2::IsBookletLinkedModel() const { return Header().Has(model_header::kBookletLinkedDuplex); }

PosterBlock* CControlSetBasic2::Poster() {
  CApiPrinterData* pd = GetPrinterData();
  PrivateBlockHeader* p = pd ? pd->FindPrivateBlock(kBlockIdPoster, 0) : nullptr;
  // A block shorter than the poster block counts as absent.
  return (p && p->dwSize >= kPosterBlockSize) ? reinterpret_cast<PosterBlock*>(p) : nullptr;
}

void CControlSetBasic2::MarkChanged() {
  if (!m_bEditable) return;
  m_bChangedFromDefault = 1;
  if (m_hWnd) EnableDlgItem(m_hWnd, kDefaultsButton);
}

UINT CControlSetBasic2::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return 0;
  m_wLanguage = pd->GetLanguageId();
  return BasicTemplateFor(LOBYTE(m_wLanguage));
}

bool CControlSetBasic2::Show(HWND hParent) {
  if (!InitResourceInstance() || !GetPrinterCommonData()) return false;
  return ShowSetUpPage(hParent, [this] { return InitPage(); });
}

// ---- Page initialisation ----------------------------------------------------------

bool CControlSetBasic2::LoadPageData() {
  m_hWnd = GetPageWindow();
  m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData || !m_hWnd) return false;
  m_pControlSets = GetUIManager();
  m_pCommonData = GetPrinterCommonData();
  m_pDevMode = m_pPrinterData->GetDevModeW();
  PrivateBlockHeader* pMainBlock = m_pPrinterData->GetMainPrivateData();
  m_pdMain = (pMainBlock && pMainBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pMainBlock) : nullptr;
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  return m_pDevMode && m_pdMain && m_pPrinterSetup && m_pModelHeader && m_pCommonData;
}

bool CControlSetBasic2::InitPage() {
  if (m_bInitialized) return true;
  if (!LoadPageData()) return false;
  HWND h = m_hWnd;
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  m_wLanguage = m_pPrinterData->GetLanguageId();
  m_bCanRestoreDefaults = (pManager && pManager->GetPageMode() != 0) ? 1 : 0;
  m_bEditable = (m_bCanRestoreDefaults || m_pPrinterData->HasWritePermission()) ? 1 : 0;
  m_bColorAvailable = (Header().Has(model_header::kColorDevice) &&
                        !(Header().Has(model_header::kColourLockOption) && (m_pPrinterSetup->dwOptionFlags & (1u << 10))))
                           ? 1
                           : 0;
  m_pPanel = GetPanel(true);

  LoadDlgStrings(h, kTexts, static_cast<INT>(sizeof(kTexts) / sizeof(kTexts[0])));
  CheckLongPaperFamily();

  // Groups the model does not offer, then the placement by language and
  // screen, then the pictures' own procedures.
  if (!m_bColorAvailable) {
    for (INT id : {kPicColor, kPicMono, kPicColorMode4, kPicColorCombination, kColorPicRadio, kMonoPicRadio,
                   kColorMode4Radio, kColorCombinationRadio, kColorModeLabel})
      HideDlgItem(h, id);
    AdjustForMonochrome();
  }
  if (Header().Has(model_header::kQualityRecordLift)) HideLeanPrintGroup();
  if (PdlClass() == 11) {
    HideCarbonCopyGroup();
    HideBatchCopyGroup();
  } else if (!IsHostBufferingAvailable()) {
    HideBatchCopyGroup();
  }
  if (m_pPrinterData->IsMediumDpiScreen())
    AdjustLayoutMediumDpi();
  else if (m_pPrinterData->IsHighDpiScreen())
    AdjustLayoutHighDpi();
  SubclassPictureControls();

  // Picture rectangles.
  const struct {
    INT nId;
    RECT* pRect;
  } rects[] = {{kPicCopies, &m_rcCopiesPicture},
               {kPicUncollated, &m_rcUncollatedPicture},
               {kPicCollated, &m_rcCollatedPicture},
               {kPicCollatedReverse, &m_rcCollatedReversePicture},
               {kPicUncollatedReverse, &m_rcUncollatedReversePicture},
               {kPicPortrait, &m_rcPortraitPicture},
               {kPicPortraitRotated, &m_rcPortraitRotatedPicture},
               {kPicLandscape, &m_rcLandscapePicture},
               {kPicLandscapeRotated, &m_rcLandscapeRotatedPicture},
               {kPicColor, &m_rcColorPicture},
               {kPicMono, &m_rcMonochromePicture},
               {kPicColorMode4, &m_rcColorMode4Picture},
               {kPicColorCombination, &m_rcColorCombinationPicture},
               {kPicLeanPrintOff, &m_rcLeanPrintOffPicture},
               {kPicLeanPrintOn, &m_rcLeanPrintOnPicture},
               {kPicDuplexOff, &m_rcDuplexOffPicture},
               {kPicLongEdge, &m_rcLongEdgePicture},
               {kPicShortEdge, &m_rcShortEdgePicture},
               {kLockPicture, &m_rcLockPicture},
               {kPicCarbonCopy, &m_rcCarbonCopyPicture},
               {kPicMonoDevice, &m_rcMonoPicture}};
  for (const auto& r : rects) GetDlgItemClientRect(r.nId, r.pRect);

  // 1. The destination list.
  if (m_pCommonData->HasOutputBins() && LoadOutputBins() && LoadFinishers()) {
    m_bHasDestinationList = 1;
    EnableDestinationList();
    if (m_pCommonData->ApplyBinMask(m_pOutputBins, m_nOutputBins, m_pPrinterSetup->dwInstalledOptions)) {
      FillDestinationList();
      SelectDestination();
      RefreshDestination();
      ShowMailboxButton();
    } else {
      DisableDestinationList();
    }
  } else {
    DisableDestinationList();
  }

  // 2. Device options and the black-and-white lock.
  ScanDeviceOptions();
  ApplyMonochromeLock();

  // 3. and 4. The duplex group by model variant, the lists, copies and
  // choices.
  m_bDuplexStandard = IsDuplexStandard() ? 1 : 0;
  m_bDuplexOptional = Header().Has(model_header::kDuplexUnit) ? 1 : 0;
  m_bDuplexInstalled = ((m_pPrinterSetup->dwOptionFlags & 1u) || m_bDuplexStandard) ? 1 : 0;
  m_bBookletModel = Header().Has(model_header::kBookletOffered) ? 1 : 0;
  SendDlgItemMessageW(h, kCopiesEdit, EM_LIMITTEXT, 4, 0);
  SendDlgItemMessageW(h, kCopiesSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(h, kCopiesEdit)), 0);
  SetUpForDevMode();
  if (HasStoredPassword("IDTPassword")) {
    m_hLockButton = GetDlgItem(h, kLockPicture);
    ShowDlgItem(h, kLockPicture);
  }
  SetComboDropWidths();

  // 5. The comparison with the defaults.
  CompareWithDefaults();

  // 6. The sheet knows the tab.
  if (hSheet) {
    NameTabOnSheet(hSheet);
    m_hSheet = hSheet;
  }
  if (!m_pPrinterData->HasWritePermission() && !m_bCanRestoreDefaults) Lock();
  m_bInitialized = 1;
  return true;
}

void CControlSetBasic2::SetUpForDevMode() {
  HWND h = m_hWnd;
  // Duplex available, then the group by model variant.
  SetDuplexAvailable(IsDuplexAvailable());
  RefreshDuplexControls();
  // The lists (whose selections bring positions beyond them back to the
  // first), copies and choices.
  FillPaperSourceList();
  SelectPaperSource();
  FillMediaTypeList();
  SelectMediaType();
  FillPaperSizeList();
  FillPrintSizeList();
  SelectPrintSize();
  m_nPreviousPrintSize = static_cast<SHORT>(m_pdMain->Paper.wPaperSizeIdx);
  ShowCopies();
  ApplyCopiesLimit();
  CheckDlgButton(h, kListEnhancementCheck, m_pdMain->bListEnhancement ? BST_CHECKED : BST_UNCHECKED);
  UpdateOrientationRadios();
  CheckDlgButton(h, kRotateCheck, (m_pdMain->dwFlags & kDocRotated) ? BST_CHECKED : BST_UNCHECKED);
  UpdateColorModeAvailability();
  UpdateColorModePictures();
  UpdateLeanPrintCheck();
  UpdateLeanPrintPictures();
  UpdateCarbonCopyAvailability();
  UpdateBatchCopyControls();
}

void CControlSetBasic2::CompareWithDefaults() {
  HWND h = m_hWnd;
  m_bChangedFromDefault = IsDefaultSettings() ? 0 : 1;
  if (m_bCanRestoreDefaults && m_bChangedFromDefault && m_bEditable)
    EnableDlgItem(h, kDefaultsButton);
  else
    DisableDlgItem(h, kDefaultsButton);
  if (!m_bCanRestoreDefaults) HideDlgItem(h, kDefaultsButton);
}

void CControlSetBasic2::SetDuplexAvailable(bool bAvailable) {
  if (!m_pdMain) return;
  if (bAvailable)
    m_pdMain->Duplex.wFlags |= 0x8u;
  else
    m_pdMain->Duplex.wFlags &= static_cast<WORD>(~0x8u);
}

// ---- Activation ----------------------------------------------------------------

bool CControlSetBasic2::Activate(UINT nCtrlId) {
  if (!m_bInitialized && !InitPage()) return false;
  // The DEVMODE may have been replaced or changed by the settings interface
  // while the page was away: read everything again.
  LoadPageData();
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  if (hSheet) {
    NameTabOnSheet(hSheet);
    m_hSheet = hSheet;
    HookSheetProcedure(hSheet, &CControlSetBasic2::MyPropSheetProc, &m_pfnSheetProc);
  }
  m_bPainted = 0;
  if (!m_pdMain) return CAPIMainControlSet::Activate(nCtrlId);
  // A DEVMODE that came while the page was away gets what the page's set-up
  // gave the first: the black-and-white lock and the mailbox mark.
  ApplyMonochromeLock();
  MarkMailboxDevice();
  const bool bDevModeGiven = m_bCompareDue != 0;
  m_bCompareDue = 0;
  // Activation ends by invalidating the whole page: what it redraws on the
  // way is painted once, at its end.
  m_bActivating = 1;
  m_bRedrawDue = 0;
  m_bPartDue = 0;
  m_nLeanPrintLevel = GetLeanPrintLevel(*m_pdMain);
  m_bLeanPrint = m_nLeanPrintLevel ? 1 : 0;
  HWND h = m_hWnd;
  m_pPanel = GetPanel(true);
  CheckLongPaperFamily();
  if (m_bHasDestinationList) {
    SelectDestination();
    UpdateMailboxButton();
    RefreshDestination();
  }
  if (bDevModeGiven) {
    // ... and is set up as the page's set-up set up the first, from what
    // the set-up started from (under a duplex lock nothing enables the
    // duplex check box, manual duplex cleared leaves the binding radios as
    // they are, a binding other than long or short edge the duplex picture
    // radios and a colour mode the pictures do not offer theirs): what the
    // set-up brings back into range (list positions beyond the lists, a
    // colour mode the model does not offer) is so before the refreshes
    // below find it, as they find a new page's.
    // A page its set-up locked is set up unlocked and locked again after,
    // as its set-up locked it.
    const bool bLocked = !m_pPrinterData->HasWritePermission() && !m_bCanRestoreDefaults;
    if (bLocked) Unlock();
    ResetDuplexGroup();
    ResetColorModePictures();
    // The batch-copy group as the page's template has it for the rules
    // that follow.
    PlaceBatchCopyGroup();
    SetUpForDevMode();
    // Then it is compared with the defaults as the page's set-up compared
    // the first, before what entering the page changes in it.
    CompareWithDefaults();
    if (bLocked) Lock();
  }
  SetDuplexAvailable(IsDuplexAvailable());
  RefreshDuplexControls();
  SelectPaperSource();
  SelectMediaType();
  FillPaperSizeList();
  SelectPrintSize();
  ShowCopies();
  ApplyCopiesLimit();
  UpdateReverseOrder();
  CheckDlgButton(h, kReverseCheck, (m_pdMain->dwFlags & kDocReverse) ? BST_CHECKED : BST_UNCHECKED);
  RefreshCollate();
  UpdateOrientationRadios();
  CheckDlgButton(h, kRotateCheck, (m_pdMain->dwFlags & kDocRotated) ? BST_CHECKED : BST_UNCHECKED);
  UpdateOrientationPictures();
  UpdateDuplexPictures();
  UpdateColorModeAvailability();
  UpdateColorModePictures();
  UpdateLeanPrintCheck();
  UpdateLeanPrintPictures();
  UpdateColorCombinationControls();
  CheckDlgButton(h, kListEnhancementCheck, m_pdMain->bListEnhancement ? BST_CHECKED : BST_UNCHECKED);
  UpdateCarbonCopyAvailability();
  UpdateBatchCopyControls();
  InvalidateRect(h, nullptr, TRUE);
  const bool bResult = CAPIMainControlSet::Activate(nCtrlId);
  m_bActivating = 0;
  m_bPartDue = 0;
  if (m_bRedrawDue) {
    m_bRedrawDue = 0;
    if (m_hWnd) UpdateWindow(m_hWnd);
  }
  return bResult;
}

// Redraws the page now, or, while the page is being activated, at the end
// of the activation. The painted flag is set then as the paint now would
// set it: the page is shown and has something to paint (the page has no
// frame, so its own update region says so).
void CControlSetBasic2::RedrawPage() {
  if (!m_hWnd) return;
  if (!m_bActivating) {
    UpdateWindow(m_hWnd);
    return;
  }
  m_bRedrawDue = 1;
  if (m_bInitialized && m_pdMain && IsWindowVisible(m_hWnd) && (m_bPartDue || GetUpdateRect(m_hWnd, nullptr, FALSE)))
    m_bPainted = 1;
}

// Invalidates a part of the page. While the page is being activated, which
// ends by invalidating all of it (and erasing) before anything of it is
// painted, the part is only noted: RedrawPage counts it as in the update
// region, as it would be.
void CControlSetBasic2::InvalidatePagePart(const RECT* pRect, BOOL bErase) {
  if (!m_hWnd || !m_bActivating) {
    InvalidateRect(m_hWnd, pRect, bErase);
    return;
  }
  RECT rc{};
  GetClientRect(m_hWnd, &rc);
  if (pRect) {
    // (The page's rectangles lie in its packed state: copied, not read in
    // place.)
    RECT part{};
    std::memcpy(&part, pRect, sizeof(part));
    rc.left = std::max(rc.left, part.left);
    rc.top = std::max(rc.top, part.top);
    rc.right = std::min(rc.right, part.right);
    rc.bottom = std::min(rc.bottom, part.bottom);
  }
  if (rc.right > rc.left && rc.bottom > rc.top) m_bPartDue = 1;
}

bool CControlSetBasic2::DeActivate(UINT) {
  UnhookSheetProcedure(m_hSheet, &CControlSetBasic2::MyPropSheetProc, &m_pfnSheetProc);
  m_bPainted = 0;
  if (m_pdMain && m_pDevMode) {
    ApplyConstraints();
    // Readers of the DEVMODE take duplex, collation and copies from its
    // public fields: leave them as the settings interface leaves them.
    zv::settings::AgreeDuplex(m_pDevMode, m_pdMain);
    zv::settings::AgreeCollate(m_pDevMode, m_pdMain);
    zv::settings::AgreeCopies(m_pDevMode, m_pdMain);
  }
  return true;
}

void CControlSetBasic2::DevModeChanged(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
  if (m_bInitialized) {
    LoadPageData();
    m_bCompareDue = 1;
  }
}

INT CControlSetBasic2::SetPluginData(DWORD, const void*, INT) { return -1; }

// The output-bin query (GetPluginData) is in basic_periphery.cpp.

// ---- Page messages -----------------------------------------------------------

INT_PTR CControlSetBasic2::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hWnd, &ps);
      if (hdc && m_bInitialized && m_pdMain) {
        // The painters in their order; each only where the paint reaches.
        const struct {
          const RECT* pRect;
          void (CControlSetBasic2::*pfn)(const PAINTSTRUCT*);
        } painters[] = {{&m_rcCopiesPicture, &CControlSetBasic2::DrawCopiesPicture},
                        {&m_rcUncollatedPicture, &CControlSetBasic2::DrawUncollatedPicture},
                        {&m_rcCollatedPicture, &CControlSetBasic2::DrawCollatedPicture},
                        {&m_rcCollatedReversePicture, &CControlSetBasic2::DrawCollatedReversePicture},
                        {&m_rcUncollatedReversePicture, &CControlSetBasic2::DrawUncollatedReversePicture},
                        {&m_rcPortraitPicture, &CControlSetBasic2::DrawPortraitPicture},
                        {&m_rcPortraitRotatedPicture, &CControlSetBasic2::DrawPortraitRotatedPicture},
                        {&m_rcLandscapePicture, &CControlSetBasic2::DrawLandscapePicture},
                        {&m_rcLandscapeRotatedPicture, &CControlSetBasic2::DrawLandscapeRotatedPicture},
                        {&m_rcColorPicture, &CControlSetBasic2::DrawColorPicture},
                        {&m_rcMonochromePicture, &CControlSetBasic2::DrawMonochromePicture},
                        {&m_rcColorMode4Picture, &CControlSetBasic2::DrawColorMode4Picture},
                        {&m_rcColorCombinationPicture, &CControlSetBasic2::DrawColorCombinationPicture},
                        {&m_rcLeanPrintOffPicture, &CControlSetBasic2::DrawLeanPrintOffPicture},
                        {&m_rcLeanPrintOnPicture, &CControlSetBasic2::DrawLeanPrintOnPicture},
                        {&m_rcDuplexOffPicture, &CControlSetBasic2::DrawDuplexOffPicture},
                        {&m_rcLongEdgePicture, &CControlSetBasic2::DrawLongEdgePicture},
                        {&m_rcShortEdgePicture, &CControlSetBasic2::DrawShortEdgePicture},
                        {&m_rcCarbonCopyPicture, &CControlSetBasic2::DrawCarbonCopyPicture},
                        {&m_rcMonoPicture, &CControlSetBasic2::DrawMonoPicture}};
        // A painter runs only where its picture's rectangle is in the part
        // being painted (not merely within the bounds of that part).
        for (const auto& p : painters) {
          RECT rc{};
          std::memcpy(&rc, p.pRect, sizeof(rc));
          if (RectVisible(hdc, &rc)) (this->*p.pfn)(&ps);
        }
        DrawLockPicture(&ps);
        m_bPainted = 1;
      }
      EndPaint(hWnd, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) return TRUE;
      break;
    case WM_NOTIFY: {
      const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
      if (pHeader && pHeader->idFrom == static_cast<UINT_PTR>(kCopiesSpin) && pHeader->code == UDN_DELTAPOS) {
        // The page steps the count itself and puts the spin at it, so the
        // control is told not to add the step a second time.
        const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(lParam);
        SetCopies(pUpDown->iPos + pUpDown->iDelta, true);
        SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, 1);
        return TRUE;
      }
      break;
    }
    default: break;
  }
  return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
}

void CControlSetBasic2::OnDestroyPage(HWND) {
  ReleaseSheet();
  DestroyPanel();
  m_pPanel = nullptr;
}

// ---- Sheet procedure --------------------------------------------------------------

LRESULT CControlSetBasic2::MyPropSheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = dynamic_cast<CControlSetBasic2*>(TabNamedBySheet(hWnd));
  if (self) {
    switch (uMsg) {
      case WM_MOVE: self->OnSheetMove(hWnd, wParam, lParam); return 0;
      case WM_HELP: self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), 0); return 1;
      case WM_CONTEXTMENU: self->OnContextHelp(reinterpret_cast<HWND>(wParam), kHelpContext); return 1;
      case WM_COMMAND:
        if (self->OnSheetCommand(hWnd, wParam, lParam)) return 1;
        break;
      case WM_EXITSIZEMOVE:
        self->OnMoveFinish();
        DebugPrint("move finished\n");
        break;
      default: break;
    }
  }
  WNDPROC prev = self ? self->m_pfnSheetProc : nullptr;
  if (!prev) {
    CApiUIManager* pManager = self ? self->GetSheetManager() : nullptr;
    prev = SheetFallbackProcedure(pManager ? pManager->GetSheetWindow() : hWnd, &CControlSetBasic2::MyPropSheetProc);
  }
  return CallWindowProcA(prev, hWnd, uMsg, wParam, lParam);
}

void CControlSetBasic2::OnSheetMove(HWND hSheet, WPARAM, LPARAM lParam) {
  if (m_pPanel && m_pPanel->IsShown()) m_pPanel->FollowSheet(hSheet, lParam);
}

bool CControlSetBasic2::OnSheetCommand(HWND, WPARAM wParam, LPARAM lParam) {
  const INT id = LOWORD(wParam);
  if (id == 11016 || id == kMailboxButton) UpdatePanelItem(static_cast<DWORD>(id), 0);
  CApiUIManager* pManager = GetSheetManager();
  HWND hCtrl = reinterpret_cast<HWND>(lParam);
  if (!pManager || !hCtrl || hCtrl != pManager->GetExtraButtonWindow()) return false;
  // The panel button shows or hides the panel, making it when needed.
  if (!m_pPanel) m_pPanel = GetPanel(true);
  if (!m_pPanel) return false;
  if (m_pPanel->IsShown()) {
    m_pPanel->Hide();
  } else {
    if (!m_pPanel->IsCreated()) m_pPanel->Create(m_hWnd, m_pdMain, GetUIManager());
    m_pPanel->Show();
  }
  return true;
}

void CControlSetBasic2::OnMoveFinish() {
  CTraceScope trace("CControlSetBasic2::OnMoveFinish()");
  if (m_pPanel) m_pPanel->OnSheetMoveFinished();
}

// ---- Copies --------------------------------------------------------------------

void CControlSetBasic2::ShowCopies() {
  if (!m_pdMain || !m_hWnd) return;
  m_nCopies = m_pdMain->wCopies ? m_pdMain->wCopies : 1;
  SetDlgItemInt(m_hWnd, kCopiesEdit, static_cast<UINT>(m_nCopies), FALSE);
  SendDlgItemMessageW(m_hWnd, kCopiesSpin, UDM_SETPOS, 0, m_nCopies);
}

// Takes a copies count from the edit or the spin: 1 .. the model's maximum.
void CControlSetBasic2::SetCopies(INT nCopies, bool bShow) {
  if (!m_pdMain || !m_pDevMode) return;
  const INT nMax = m_nMaxCopies > 0 ? m_nMaxCopies : 1;
  nCopies = std::clamp(nCopies, 1, nMax);
  const bool bChanged = m_pdMain->wCopies != nCopies;
  m_nCopies = nCopies;
  m_pdMain->wCopies = static_cast<WORD>(nCopies);
  zv::settings::AgreeCopies(m_pDevMode, m_pdMain);
  // The spin steps from the count taken, typed or not.
  if (m_hWnd) SendDlgItemMessageW(m_hWnd, kCopiesSpin, UDM_SETPOS32, 0, nCopies);
  if (bShow) {
    // The edit's change notice for the number put in it here brings the
    // count just taken: it is not taken a second time.
    m_bShowingTakenCopies = 1;
    SetDlgItemInt(m_hWnd, kCopiesEdit, static_cast<UINT>(nCopies), FALSE);
    m_bShowingTakenCopies = 0;
  }
  if (bChanged) MarkChanged();
  RefreshCollate();
  UpdatePanelItem(kCopiesEdit, 1);
}

// ---- Orientation ----------------------------------------------------------------

void CControlSetBasic2::UpdateOrientationRadios() {
  if (!m_pDevMode || !m_hWnd) return;
  const bool bLandscape = m_pDevMode->dmOrientation == DMORIENT_LANDSCAPE;
  CheckDlgButton(m_hWnd, kPortraitRadio, BST_UNCHECKED);
  CheckDlgButton(m_hWnd, kPortraitRotatedRadio, BST_UNCHECKED);
  CheckDlgButton(m_hWnd, kLandscapeRadio, BST_UNCHECKED);
  CheckDlgButton(m_hWnd, kLandscapeRotatedRadio, BST_UNCHECKED);
  const bool bRotated = m_pdMain && (m_pdMain->dwFlags & kDocRotated);
  INT id = bLandscape ? (bRotated ? kLandscapeRotatedRadio : kLandscapeRadio)
                      : (bRotated ? kPortraitRotatedRadio : kPortraitRadio);
  CheckDlgButton(m_hWnd, id, BST_CHECKED);
}

void CControlSetBasic2::SetOrientation(SHORT sOrientation, bool bRotated) {
  if (!m_pdMain || !m_pDevMode) return;
  const bool bChanged =
      m_pDevMode->dmOrientation != sOrientation || ((m_pdMain->dwFlags & kDocRotated) != 0) != bRotated;
  m_pDevMode->dmOrientation = sOrientation;
  m_pDevMode->dmFields |= DM_ORIENTATION;
  if (bRotated)
    m_pdMain->dwFlags |= kDocRotated;
  else
    m_pdMain->dwFlags &= ~kDocRotated;
  UpdateFeedEdgeOrientation();
  if (bChanged) MarkChanged();
  CheckDlgButton(m_hWnd, kRotateCheck, bRotated ? BST_CHECKED : BST_UNCHECKED);
  UpdateOrientationPictures();
  for (const RECT* r : {&m_rcPortraitPicture, &m_rcPortraitRotatedPicture, &m_rcLandscapePicture,
                        &m_rcLandscapeRotatedPicture})
    InvalidateRect(m_hWnd, r, FALSE);
  UpdatePanelItem(sOrientation == DMORIENT_LANDSCAPE ? kLandscapeRadio : kPortraitRadio, 1);
}

// ---- Paper source, media type, paper size and print size --------------------------

namespace {

WORD RecordWord(const ModelDataRecord* p, DWORD dwOffset) {
  return (p && p->dwLength >= dwOffset + 2) ? ReadMDField<WORD>(p, dwOffset) : 0;
}

void ClearCombo(HWND h, INT id) { SendDlgItemMessageW(h, id, CB_RESETCONTENT, 0, 0); }

INT AddComboItem(HWND h, INT id, LPCWSTR pszText, LPARAM data) {
  const auto n = static_cast<INT>(SendDlgItemMessageW(h, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszText)));
  if (n >= 0) SendDlgItemMessageW(h, id, CB_SETITEMDATA, static_cast<WPARAM>(n), data);
  return n;
}

// Selects the first item whose data passes the test; false when none does.
template <typename Test>
bool SelectComboItem(HWND h, INT id, Test test) {
  const auto n = static_cast<INT>(SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0));
  for (INT i = 0; i < n; ++i) {
    if (test(SendDlgItemMessageW(h, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))) {
      SendDlgItemMessageW(h, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return true;
    }
  }
  return false;
}

// Whether combo box id holds exactly these items (texts and item data, in
// this order).
bool ComboHolds(HWND h, INT id, const std::vector<std::pair<std::u16string, LPARAM>>& items) {
  HWND hList = GetDlgItem(h, id);
  if (!hList || SendMessageW(hList, CB_GETCOUNT, 0, 0) != static_cast<LRESULT>(items.size())) return false;
  std::vector<WCHAR> text;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto w = static_cast<WPARAM>(i);
    if (SendMessageW(hList, CB_GETITEMDATA, w, 0) != items[i].second) return false;
    const LRESULT n = SendMessageW(hList, CB_GETLBTEXTLEN, w, 0);
    if (n != static_cast<LRESULT>(items[i].first.size())) return false;
    text.resize(static_cast<size_t>(n) + 1);
    if (SendMessageW(hList, CB_GETLBTEXT, w, reinterpret_cast<LPARAM>(text.data())) != n) return false;
    if (items[i].first.compare(0, std::u16string::npos, text.data(), static_cast<size_t>(n)) != 0) return false;
  }
  return true;
}

LPARAM SelectedData(HWND h, INT id) {
  const auto n = static_cast<INT>(SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0));
  if (n < 0) return -1;
  return SendDlgItemMessageW(h, id, CB_GETITEMDATA, static_cast<WPARAM>(n), 0);
}

}  // namespace

void CControlSetBasic2::LoadString400(UINT nId, WCHAR* psz) {
  psz[0] = 0;
  if (m_pPrinterData) m_pPrinterData->GetString(nId, psz, 400, nullptr, 0);
}

void CControlSetBasic2::FillPaperSourceList() {
  if (!m_hWnd || !m_pCommonData) return;
  ClearCombo(m_hWnd, kPaperSourceList);
  if (!m_pCommonData->GetPaperSourceTable(&m_pSources, &m_nSources)) {
    m_pSources = nullptr;
    m_nSources = 0;
  }
  if (m_pSources && m_pPrinterSetup)
    m_pCommonData->SetMediaSourceInstallFlag(m_pSources, m_nSources, m_pPrinterSetup->dwInstalledOptions);
  m_pSourceCodes = m_pSources;
  const bool bOption45 = HasDeviceOption45();
  for (INT i = 0; i < m_nSources; ++i) {
    const ModelDataRecord* p = m_pSources[i].pRecord;
    if (!p || !m_pSources[i].bFlag) continue;
    const WORD wCode = RecordWord(p, 14);
    if (bOption45 && (wCode == 279 || wCode == 280)) continue;
    WCHAR sz[400];
    LoadString400(RecordWord(p, 12), sz);
    AddComboItem(m_hWnd, kPaperSourceList, sz, i);
  }
}

// Selects +368's source; a value beyond the table counts as the first entry.
void CControlSetBasic2::SelectPaperSource() {
  if (!m_hWnd || !m_pdMain || !m_pDevMode) return;
  if (m_pdMain->Paper.wSourceIdx >= m_nSources) m_pdMain->Paper.wSourceIdx = 0;
  const LPARAM want = m_pdMain->Paper.wSourceIdx;
  if (!SelectComboItem(m_hWnd, kPaperSourceList, [&](LPARAM d) { return d == want; }))
    SendDlgItemMessageW(m_hWnd, kPaperSourceList, CB_SETCURSEL, 0, 0);
}

void CControlSetBasic2::FillMediaTypeList() {
  if (!m_hWnd || !m_pCommonData) return;
  ClearCombo(m_hWnd, kMediaTypeList);
  if (!m_pCommonData->GetMediaTypeTable(&m_pMediaTypes, &m_nMediaTypes)) {
    m_pMediaTypes = nullptr;
    m_nMediaTypes = 0;
  }
  m_nMedia264Index = 0;
  m_nMedia265Index = 0;
  for (INT i = 0; i < m_nMediaTypes; ++i) {
    const auto* p = reinterpret_cast<const ModelDataRecord*>(m_pMediaTypes[i].abRecord);
    const WORD wType = RecordWord(p, 14);
    if (wType == 264) m_nMedia264Index = i;
    if (wType == 265) m_nMedia265Index = i;
    WCHAR sz[400];
    LoadString400(RecordWord(p, 12), sz);
    AddComboItem(m_hWnd, kMediaTypeList, sz, i);
  }
}

WORD CControlSetBasic2::MediaTypeCode(INT nIndex) const {
  if (nIndex < 0 || nIndex >= m_nMediaTypes || !m_pMediaTypes) return 0;
  return RecordWord(reinterpret_cast<const ModelDataRecord*>(m_pMediaTypes[nIndex].abRecord), 14);
}

// Selects +370's type, else the first item (then +370 and dmMediaType follow).
void CControlSetBasic2::SelectMediaType() {
  if (!m_hWnd || !m_pdMain || !m_pDevMode) return;
  const LPARAM want = m_pdMain->Paper.wMediaTypeIdx;
  if (want < m_nMediaTypes && SelectComboItem(m_hWnd, kMediaTypeList, [&](LPARAM d) { return d == want; })) return;
  if (SendDlgItemMessageW(m_hWnd, kMediaTypeList, CB_SETCURSEL, 0, 0) == CB_ERR) return;
  const LPARAM first = SelectedData(m_hWnd, kMediaTypeList);
  if (first < 0) return;
  m_pdMain->Paper.wMediaTypeIdx = static_cast<WORD>(first);
  m_pDevMode->dmMediaType = MediaTypeCode(static_cast<INT>(first));
  m_pDevMode->dmFields |= DM_MEDIATYPE;
}

void CControlSetBasic2::FillPaperSizeList() {
  if (!m_hWnd || !m_pCommonData) return;
  if (!m_pCommonData->GetMediaSizeTable(&m_pPaperSizes, &m_nPaperSizes)) {
    m_pPaperSizes = nullptr;
    m_nPaperSizes = 0;
  }
  // The items due are gathered first; a list that holds exactly them (texts
  // and item data, in order) is not emptied and filled again.
  PaperSizeItems due;
  m_pPaperSizeItemsDue = &due;
  // The stored preferences name sizes by paper code: the first size of
  // each code stands for it.
  std::map<WORD, INT> preferred;
  for (INT i = 0; i < m_nPaperSizes; ++i)
    if (m_pPaperSizes[i].pRecord && m_pPaperSizes[i].bFlag)
      preferred.emplace(RecordWord(m_pPaperSizes[i].pRecord, 16), i);
  AddPreferredPaperSizes(preferred);
  // Then the rest in model order; a size listed as preferred is not listed
  // again.
  std::vector<bool> listed(static_cast<size_t>(std::max(m_nPaperSizes, 0)), false);
  for (const auto& item : due) {
    const INT nIndex = static_cast<INT>(static_cast<DWORD>(item.second) & 0xFFFFu);
    if (nIndex < m_nPaperSizes) listed[static_cast<size_t>(nIndex)] = true;
  }
  for (INT i = 0; i < m_nPaperSizes; ++i)
    if (m_pPaperSizes[i].pRecord && m_pPaperSizes[i].bFlag && !listed[static_cast<size_t>(i)])
      AddPaperSizeItem(&m_pPaperSizes[i], i);
  m_pPaperSizeItemsDue = nullptr;
  const bool bKept = ComboHolds(m_hWnd, kPaperSizeList, due);
  if (!bKept) {
    ClearCombo(m_hWnd, kPaperSizeList);
    for (const auto& item : due) AddComboItem(m_hWnd, kPaperSizeList, item.first.c_str(), item.second);
  }
  // A size beyond the model's and the custom sizes counts as the first.
  // (A model size needs no count of the stored custom sizes.)
  if (m_pdMain && m_pdMain->Paper.wDestPaperSizeIdx >= m_nPaperSizes &&
      m_pdMain->Paper.wDestPaperSizeIdx >= m_nPaperSizes + CustomSizeCount())
    m_pdMain->Paper.wDestPaperSizeIdx = 0;
  // A list filled again has no selection until its size is selected; a kept
  // one without the size ends so too.
  if (bKept && (!m_pdMain ||
                std::none_of(due.begin(), due.end(), [this](const PaperSizeItems::value_type& item) {
                  return (static_cast<DWORD>(item.second) & 0xFFFFu) == m_pdMain->Paper.wDestPaperSizeIdx;
                })))
    SendDlgItemMessageW(m_hWnd, kPaperSizeList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SelectCurrentPaperSize();
}

void CControlSetBasic2::FillPrintSizeList() {
  if (!m_hWnd || !m_pCommonData) return;
  ClearCombo(m_hWnd, kPrintSizeList);
  for (INT i = 0; i < m_nPaperSizes; ++i) {
    const ModelDataRecord* p = m_pPaperSizes[i].pRecord;
    if (!p || !m_pPaperSizes[i].bFlag) continue;
    WCHAR sz[400];
    LoadString400(RecordWord(p, 12), sz);
    AddComboItem(m_hWnd, kPrintSizeList, sz, (static_cast<LPARAM>(RecordWord(p, 16)) << 16) | (i & 0xFFFF));
  }
}

// Selects +372's size; a value beyond the sizes (model and custom) counts as
// the first entry.
void CControlSetBasic2::SelectPrintSize() {
  if (!m_hWnd || !m_pdMain) return;
  const WORD wSize = m_pdMain->Paper.wPaperSizeIdx;
  if (wSize >= m_nPaperSizes && wSize >= m_nPaperSizes + CustomSizeCount()) m_pdMain->Paper.wPaperSizeIdx = 0;
  const LPARAM want = m_pdMain->Paper.wPaperSizeIdx;
  if (!SelectComboItem(m_hWnd, kPrintSizeList, [&](LPARAM d) { return (d & 0xFFFF) == want; }))
    SendDlgItemMessageW(m_hWnd, kPrintSizeList, CB_SETCURSEL, 0, 0);
}

// The stored custom sizes: the page's own list is read only when the custom
// paper dialog opens, so the count comes from the store, where the dialog's
// OK has put its list too. A document whose size is a stored custom size
// (+372 past the model's sizes) keeps it.
INT CControlSetBasic2::CustomSizeCount() {
  if (!m_pdMain) return 0;
  CPSNode head{};
  LoadCPSList(GetPrinterData(), m_pdMain, &head);
  const INT n = static_cast<INT>(CpsCount(&head));
  CpsFree(&head);
  return n;
}

INT CControlSetBasic2::GetFitScale(INT nIndex, DWORD* pdwX, DWORD* pdwY, INT nFlag) {
  auto* pd = dynamic_cast<CPrinterData*>(GetPrinterData());
  if (pdwX) *pdwX = 0;
  if (pdwY) *pdwY = 0;
  // Sizes are the model's followed by the custom ones (the stored custom
  // sizes are counted only for an index past the model's: the paper-size
  // list asks this of each of the model's sizes it lists).
  if (!pd || !m_pdMain || nIndex < 0) return -1;
  if (nIndex >= m_nPaperSizes && nIndex >= m_nPaperSizes + CustomSizeCount()) return -1;
  const DWORD dw = pd->ComputeFitScale(static_cast<WORD>(nIndex), pdwX, pdwY, nFlag != 0);
  // A size of 0 gives 0: no percentage can be shown.
  return dw == 0 ? -1 : static_cast<INT>(dw);
}

// ---- Commands --------------------------------------------------------------------

bool CControlSetBasic2::OnCommand(WPARAM wParam, LPARAM) {
  if (!m_bInitialized || !m_pdMain || !m_pDevMode) return false;
  const INT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  HWND h = m_hWnd;
  m_nLastCommand = id;
  const bool bClick = code == BN_CLICKED || code == STN_CLICKED;
  const bool bSelChange = code == CBN_SELCHANGE;
  switch (id) {
    // Duplex.
    case kDuplexCheck:
      if (!bClick) return false;
      if (IsDlgButtonChecked(h, kDuplexCheck) == BST_CHECKED) {
        SetDuplexMode(*m_pdMain, 2);
        OnDuplex(1);
        OnDuplexRadio(2);
      } else {
        OnDuplex(0);
      }
      UpdatePanelItem(kDuplexCheck, 1);
      return true;
    case kDuplexOffRadio:
    case kPicDuplexOff:
      if (!bClick) return false;
      OnDuplex(0);
      UpdatePanelItem(kBindingNoneRadio, 1);
      return true;
    case kBindingNoneRadio:
      if (!bClick) return false;
      OnDuplexRadio(0);
      UpdateDuplexPictures();
      UpdatePanelItem(kBindingNoneRadio, 1);
      return true;
    case kBindingLongRadio:
    case kLongEdgeRadio:
    case kPicLongEdge:
    case kBindingShortRadio:
    case kShortEdgeRadio:
    case kPicShortEdge: {
      if (!bClick) return false;
      const bool bLong = id == kBindingLongRadio || id == kLongEdgeRadio || id == kPicLongEdge;
      const WORD wBinding = bLong ? 2 : 3;
      SetDuplexMode(*m_pdMain, wBinding);
      OnDuplex(1);
      OnDuplexRadio(wBinding);
      UpdateDuplexPictures();
      UpdatePanelItem(bLong ? kBindingLongRadio : kBindingShortRadio, 1);
      return true;
    }
    case kInstructionSheetCheck:
      if (!bClick) return false;
      if (IsDlgButtonChecked(h, id) == BST_CHECKED)
        m_pdMain->Duplex.wFlags |= 0x4u;
      else
        m_pdMain->Duplex.wFlags &= static_cast<WORD>(~0x4u);
      MarkChanged();
      return true;

    // Collation pictures and their buttons, the collate and reverse checks.
    case kUncollatedRadio:
    case kPicUncollated:
      if (!bClick) return false;
      SetCollation(false, false);
      return true;
    case kCollatedRadio:
    case kPicCollated:
      if (!bClick) return false;
      SetCollation(true, false);
      return true;
    case kCollatedReverseRadio:
    case kPicCollatedReverse:
      if (!bClick) return false;
      SetCollation(true, true);
      return true;
    case kUncollatedReverseRadio:
    case kPicUncollatedReverse:
      if (!bClick) return false;
      SetCollation(false, true);
      return true;
    case kCollateCheck:
      if (!bClick) return false;
      SetCollation(IsDlgButtonChecked(h, id) == BST_CHECKED, (m_pdMain->dwFlags & kDocReverse) != 0);
      return true;
    case kReverseCheck:
      if (!bClick) return false;
      SetCollation((m_pdMain->dwFlags & kDocCollate) != 0, IsDlgButtonChecked(h, id) == BST_CHECKED);
      UpdatePanelItem(kReverseCheck, 1);
      return true;

    // Orientation and rotation.
    case kPortraitRadio:
    case kPicPortrait:
      if (!bClick) return false;
      SetOrientation(DMORIENT_PORTRAIT, false);
      return true;
    case kPortraitRotatedRadio:
    case kPicPortraitRotated:
      if (!bClick) return false;
      SetOrientation(DMORIENT_PORTRAIT, true);
      return true;
    case kLandscapeRadio:
    case kPicLandscape:
      if (!bClick) return false;
      SetOrientation(DMORIENT_LANDSCAPE, false);
      return true;
    case kLandscapeRotatedRadio:
    case kPicLandscapeRotated:
      if (!bClick) return false;
      SetOrientation(DMORIENT_LANDSCAPE, true);
      return true;
    case kRotateCheck:
      if (!bClick) return false;
      SetOrientation(m_pDevMode->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT,
                     IsDlgButtonChecked(h, id) == BST_CHECKED);
      UpdatePanelItem(kRotateCheck, 1);
      return true;

    // Colour mode and LeanPrint.
    case kColorRadio:
    case kColorPicRadio:
    case kPicColor:
      if (!bClick) return false;
      SetColorModeChoice(0);
      return true;
    case kMonoRadio:
    case kMonoPicRadio:
    case kPicMono:
      if (!bClick) return false;
      SetColorModeChoice(2);
      return true;
    case kColorMode4Radio:
    case kPicColorMode4:
      if (!bClick) return false;
      SetColorModeChoice(4);
      return true;
    case kColorCombinationRadio:
    case kPicColorCombination:
      if (!bClick) return false;
      SetColorModeChoice(5);
      return true;
    case kLeanPrintCheck:
    case kLeanPrintOffRadio:
    case kLeanPrintOnRadio:
    case kPicLeanPrintOff:
    case kPicLeanPrintOn: {
      if (!bClick) return false;
      bool bOn = id == kLeanPrintOnRadio || id == kPicLeanPrintOn;
      if (id == kLeanPrintCheck) bOn = IsDlgButtonChecked(h, id) == BST_CHECKED;
      m_bLeanPrint = bOn ? 1 : 0;
      ApplyLeanPrintLevel();
      MarkChanged();
      UpdateLeanPrintCheck();
      UpdateLeanPrintPictures();
      UpdatePanelItem(kLeanPrintCheck, 1);
      return true;
    }

    // Destination, mailbox, batch copy.
    case kDestinationList: {
      if (!bSelChange) return false;
      const LPARAM bin = SelectedData(h, id);
      if (bin < 0 || bin >= m_nOutputBins) return true;
      if (m_pdMain->wOutputBin != bin) MarkChanged();
      ChooseOutputBin(static_cast<WORD>(bin));
      UpdateMailboxButton();
      ApplyConstraints();
      RefreshDestination();
      UpdatePanelItem(kDestinationList, 1);
      return true;
    }
    case kMailboxButton:
      if (!bClick) return false;
      OnMailboxSettings();
      UpdatePanelItem(kMailboxButton, 1);
      return true;
    // Carbon copy (its check box or picture) and batch copy exclude each
    // other; each switches the other's controls.
    case kCarbonCopyCheck:
    case kPicCarbonCopy: {
      if (!bClick) return false;
      if (!m_bCarbonCopyEnabled) return true;
      const bool bOn = id == kCarbonCopyCheck ? IsDlgButtonChecked(h, id) == BST_CHECKED : m_pdMain->bCarbonCopy == 0;
      m_pdMain->bCarbonCopy = bOn ? 1 : 0;
      MarkChanged();
      UpdateCarbonCopyButton();
      InvalidateRect(h, &m_rcCarbonCopyPicture, FALSE);
      InvalidateRect(h, &m_rcCopiesPicture, FALSE);
      UpdatePanelItem(kCarbonCopyCheck, 1);
      return true;
    }
    case kBatchCopyCheck:
      if (!bClick) return false;
      m_pdMain->bBatchCopy = IsDlgButtonChecked(h, id) == BST_CHECKED ? 1 : 0;
      MarkChanged();
      UpdateBatchCopyControls();
      return true;
    case kBatchCopyButton:
      if (!bClick) return false;
      {
        CBatchCopyDlg dlg;
        dlg.DoModal(h, m_pdMain, m_pControlSets);
      }
      UpdateBatchCopyControls();
      return true;
    case kCarbonCopyButton:
      if (!bClick) return false;
      OnCarbonCopySettings();
      return true;
    case kDefaultsButton:
      if (!bClick) return false;
      if (IsWindowVisible(GetDlgItem(h, kDefaultsButton))) OnRestoreDefaults();
      return true;
    case kLockPicture:
      if (!bClick) return false;
      OnLockPicture();
      return true;

    // Copies.
    case kCopiesEdit: {
      if (code != EN_KILLFOCUS && code != EN_CHANGE) return false;
      if (code == EN_CHANGE && m_bShowingTakenCopies) return true;
      BOOL bOk = FALSE;
      const UINT n = GetDlgItemInt(h, kCopiesEdit, &bOk, FALSE);
      if (!bOk) {
        // An emptied field keeps the last count; it shows it again once the
        // field is left.
        if (code == EN_KILLFOCUS) ShowCopies();
        return code == EN_CHANGE;
      }
      // A count outside 1 .. the maximum is shown limited at once.
      const bool bOutside = n < 1 || n > static_cast<UINT>(m_nMaxCopies);
      SetCopies(static_cast<INT>(std::min<UINT>(n, 0x7FFF)), code == EN_KILLFOCUS || bOutside);
      return true;
    }

    // Paper.
    case kPaperSourceList: {
      if (!bSelChange) return false;
      const LPARAM i = SelectedData(h, id);
      if (i < 0 || i >= m_nSources) return true;
      if (m_pdMain->Paper.wSourceIdx != i) MarkChanged();
      m_pdMain->Paper.wSourceIdx = static_cast<WORD>(i);
      m_pDevMode->dmDefaultSource = static_cast<SHORT>(RecordWord(m_pSources[i].pRecord, 14));
      ApplyConstraints();
      RefreshDuplexControls();
      UpdatePanelItem(kPaperSourceList, 1);
      return true;
    }
    case kMediaTypeList: {
      if (!bSelChange) return false;
      const LPARAM i = SelectedData(h, id);
      if (i < 0 || i >= m_nMediaTypes) return true;
      if (m_pdMain->Paper.wMediaTypeIdx != i) MarkChanged();
      m_pdMain->Paper.wMediaTypeIdx = static_cast<WORD>(i);
      m_pDevMode->dmMediaType = MediaTypeCode(static_cast<INT>(i));
      m_pDevMode->dmFields |= DM_MEDIATYPE;
      ApplyConstraints();
      RefreshDuplexControls();
      RefreshCollate();
      return true;
    }
    case kPaperSizeList: {
      if (!bSelChange) return false;
      const LPARAM d = SelectedData(h, id);
      if (d < 0) return true;
      const WORD wIndex = static_cast<WORD>(d & 0xFFFF);
      const WORD wCode = static_cast<WORD>((d >> 16) & 0xFFFF);
      if (m_pdMain->Paper.wDestPaperSizeIdx != wIndex) MarkChanged();
      m_pdMain->Paper.wDestPaperSizeIdx = wIndex;
      m_pDevMode->dmPaperSize = static_cast<SHORT>(wCode);
      m_pDevMode->dmFields |= DM_PAPERSIZE;
      ResetPoster();
      ApplyLongPaperRules();
      ApplyMediaTypeForPaperSize(wCode, wIndex);
      ApplyConstraints();
      RefreshDuplexControls();
      UpdatePanelItem(kPaperSizeList, 1);
      return true;
    }
    case kPrintSizeList: {
      if (!bSelChange) return false;
      const LPARAM d = SelectedData(h, id);
      if (d < 0) return true;
      m_nPreviousPrintSize = static_cast<SHORT>(m_pdMain->Paper.wPaperSizeIdx);
      const WORD wIndex = static_cast<WORD>(d & 0xFFFF);
      if (m_pdMain->Paper.wPaperSizeIdx != wIndex) MarkChanged();
      m_pdMain->Paper.wPaperSizeIdx = wIndex;
      // The DEVMODE's paper code follows, as the settings interface sets it.
      m_pDevMode->dmPaperSize = static_cast<SHORT>(static_cast<DWORD>(d) >> 16);
      if (m_nPreviousPrintSize != static_cast<SHORT>(wIndex)) ResetPoster();
      ApplyLongPaperRules();
      ApplyConstraints();
      RefreshDuplexControls();
      // The fit percentages of the paper sizes follow the print size.
      FillPaperSizeList();
      UpdatePanelItem(kPrintSizeList, 1);
      return true;
    }
    case kListEnhancementCheck:
      if (!bClick) return false;
      m_pdMain->bListEnhancement = IsDlgButtonChecked(h, id) == BST_CHECKED ? 1 : 0;
      MarkChanged();
      FillPaperSizeList();
      UpdatePanelItem(kListEnhancementCheck, 1);
      return true;
    case kCustomPaperButton:
      if (!bClick) return false;
      OnCustomPaperSize();
      return true;
    default: return false;
  }
}

void CControlSetBasic2::SetCollation(bool bCollate, bool bReverse) {
  if (!m_pdMain || !m_pDevMode) return;
  const DWORD before = m_pdMain->dwFlags;
  DWORD f = before & ~(kDocCollate | kDocReverse);
  if (bCollate) f |= kDocCollate;
  if (bReverse) f |= kDocReverse;
  m_pdMain->dwFlags = f;
  zv::settings::AgreeCollate(m_pDevMode, m_pdMain);
  if ((m_pdMain->dwFlags & (kDocCollate | kDocReverse)) != (before & (kDocCollate | kDocReverse))) MarkChanged();
  CheckDlgButton(m_hWnd, kReverseCheck, bReverse ? BST_CHECKED : BST_UNCHECKED);
  RefreshCollate();
  zv::settings::AgreeCollate(m_pDevMode, m_pdMain);
  UpdatePanelItem(kCollateRefresh, 1);
}

void CControlSetBasic2::SetColorModeChoice(WORD wMode) {
  if (!m_pdMain) return;
  if (GetColorMode(*m_pdMain) != wMode) MarkChanged();
  SetColorMode(*m_pdMain, wMode);
  UpdateColorModeRadios();
  UpdateColorModePictures();
  UpdateColorCombinationControls();
  UpdateLeanPrintCheck();
  UpdateLeanPrintPictures();
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- The lock picture and the custom paper size ------------------------------------

// The lock picture asks for the ID-tracking password as the Layout page's
// lock button does; the right one lifts the settings locks and the picture
// goes.
void CControlSetBasic2::OnLockPicture() {
  CApiPrinterData* pd = GetPrinterData();
  if (!m_hLockButton || !m_hWnd || !pd || !HasStoredPassword("IDTPassword")) return;
  if (!layout::ConfirmIdtPassword(m_hWnd, m_pdMain, GetUIManager(), pd, this)) return;
  HideDlgItem(m_hWnd, kLockPicture);
  m_hLockButton = nullptr;
  layout::LiftIdtLocks(pd->GetPrinterSetup(), m_pdMain, GetState() != 0);
  Activate(0);
}

void CControlSetBasic2::OnCustomPaperSize() {
  if (!m_pdMain || !m_hWnd) return;
  if (!m_pCpsList) m_pCpsList = new CPSNode{};
  if (!m_pCpsListW) m_pCpsListW = new CPSNodeW{};
  CpsFree(m_pCpsList);
  CpsFree(m_pCpsListW);
  LoadCPSList(GetPrinterData(), m_pdMain, m_pCpsList);
  LoadCPSListW(GetPrinterData(), m_pdMain, m_pCpsListW);
  if (OpenCustomPaperDialog(m_hWnd, m_pdMain, GetUIManager(), m_pCpsList, m_pCpsListW) == 1) {
    MarkChanged();
    FillPaperSizeList();
    FillPrintSizeList();
    SelectPrintSize();
    UpdatePanelItem(kPaperSizeList, 1);
  }
}

// ---- Settings tree -------------------------------------------------------------

CTreeList* CControlSetBasic2::GetSettingNodes() { return BuildSettingNodes(); }
