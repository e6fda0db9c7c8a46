// The Finishing tab's object: template choice, the one-time page
// initialisation, activation and deactivation, the comparison with the
// defaults, the page and sheet procedures and the keyboard procedures of
// the page's dialog buttons.
#include "finishing/finishing_tab.h"

#include <cstddef>
#include <cstring>

#include "framework/module_entry.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/ui/tree_list.h"
#include "framework/ui_manager_api.h"
#include "platform/debug.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/button_keys.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace finishing;

namespace finishing {

// The first argument is the low byte of a language id. Codes 0x12 and 0xC1 have templates of their
// own before Windows 10 and share the default's 11236 and 11238 from then on. For example, 0x12
// without both fold units gives 11238 on Windows 10 and 11240 before it.
UINT FinishingTemplateFor(BYTE bLanguage, bool bBoth, bool bVista, bool bWin10) {
  switch (bLanguage) {
    case 0x01:
    case 0x0D:
    case 0x29: return bBoth ? 11246 : 11243;
    case 0x11: return bBoth ? 11244 : 11239;
    case 0x12: return bBoth ? (bWin10 ? 11236 : 11245) : (bWin10 ? 11238 : 11240);
    case 0xC0: return bBoth ? 11247 : 11241;
    case 0xC1: return bBoth ? (bWin10 ? 11236 : 11249) : (bWin10 ? 11238 : 11242);
    default: return bBoth ? (bVista ? 11234 : 11236) : (bVista ? 11235 : 11238);
  }
}

}  // namespace finishing

namespace {

// The four dialog buttons' keyboard procedures: the previous procedure and
// the focus flag of each, shared by every Finishing page of the process.
struct KeyButton {
  INT nCtrlId;
  // Null until SubclassButton has replaced the button's procedure. FinishingKeyButtonProc hands on
  // the messages it does not answer through this pointer.
  WNDPROC pfnPrev;
  BYTE bFocus;
};
KeyButton g_keyButtons[] = {{kEdgeSettings, nullptr, 0},
                            {kShiftButton, nullptr, 0},
                            {kPunchSettings, nullptr, 0},
                            {kDefaultButton, nullptr, 0}};

// Returns null for a control that is not in the table; both callers test for that before they
// touch the slot.
KeyButton* KeySlot(INT nCtrlId) {
  for (KeyButton& k : g_keyButtons)
    if (k.nCtrlId == nCtrlId) return &k;
  return nullptr;
}

// One procedure serves all four buttons and finds its state by control id. PageButtonKeyMessage
// gets the first look at a message; what it does not answer goes to the procedure the button had
// before, or yields 0 if none was stored.
LRESULT FinishingKeyButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const INT id = GetDlgCtrlID(hWnd);
  KeyButton* slot = KeySlot(id);
  WNDPROC prev = slot ? slot->pfnPrev : nullptr;
  auto pass = [&]() -> LRESULT { return prev ? CallWindowProcA(prev, hWnd, uMsg, wParam, lParam) : 0; };
  if (!slot) return pass();
  // The three dialog buttons open their dialogs on Enter as a click does;
  // Default keeps Enter to itself.
  LRESULT result = 0;
  const bool bAnswered = uifeat::PageButtonKeyMessage(uifeat::PageButtonRule(id == kDefaultButton), hWnd, uMsg,
                                                      wParam, &slot->bFocus, &result);
  return bAnswered ? result : pass();
}

// Puts FinishingKeyButtonProc in front of a button's own procedure. A missing page, button or
// table slot is passed over silently, since not every template needs to carry every button.
void SubclassButton(HWND hPage, INT nCtrlId, bool bWide) {
  KeyButton* slot = KeySlot(nCtrlId);
  HWND hButton = hPage ? GetDlgItem(hPage, nCtrlId) : nullptr;
  if (!slot || !hButton) return;
  const auto ours = reinterpret_cast<LONG_PTR>(&FinishingKeyButtonProc);
  // The procedure is read with the same character variant that will write it, because Windows may
  // return a converted handle instead of the plain address when the variants do not match.
  const LONG_PTR current = bWide ? GetWindowLongPtrW(hButton, GWLP_WNDPROC) : GetWindowLongPtrA(hButton, GWLP_WNDPROC);
  if (current == ours) return;  // a second page of the process keeps the first one's chain
  const LONG_PTR old = bWide ? SetWindowLongPtrW(hButton, GWLP_WNDPROC, ours)
                             : SetWindowLongPtrA(hButton, GWLP_WNDPROC, ours);
  slot->pfnPrev = reinterpret_cast<WNDPROC>(old);
}

// GetTemplateId uses this list to decide whether a language picked by the user may replace the
// printer data's language. For a listed code it may not.
bool IsEastAsianOrShortListed(BYTE b) {
  switch (b) {
    case 0x11: case 0x12: case 0xC0: case 0xC1: case 0x1E: case 0x2A: case 0x19: case 0x08: case 0x01: case 0x0D:
      return true;
    default: return false;
  }
}

// Two values differ only if both their bits and their numeric values do. So 0.0 equals -0.0, and a
// NaN equals another NaN with the same bits, which a plain != would report as a change.
bool DoublesDiffer(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) != 0 && a != b; }

}  // namespace

CApiControlSet* CreateFinishingTab(CMainControlSets*) { return new CControlSetFinishing(); }

CControlSetFinishing::CControlSetFinishing() : CAPIMainControlSet(kTabId, kPrivateDataId, kHelpContext, 11234) {
  SetPageOrder(1000);
  SetDefaultExtent(240, 150);
}

// The sheet is unhooked and made to forget the tab first, so that MyPropSheetProc_Finishing cannot
// reach an object that is being torn down. A sheet window that has already gone is skipped.
CControlSetFinishing::~CControlSetFinishing() {
  CApiUIManager* pManager = GetUIManager() ? GetSheetManager() : nullptr;
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr) {
    if (IsWindow(hSheet)) {
      UnhookSheetProcedure(hSheet, &CControlSetFinishing::MyPropSheetProc_Finishing, &m_pfnSheetProc);
      ForgetTabOnSheet(hSheet);
    }
  }
  HWND hWnd = GetPageWindow();
  // The page window is destroyed while the members still exist, because its child pictures send
  // their last messages through OnPictureMessage, which reads them.
  if (hWnd && IsWindow(hWnd)) DestroyWindow(hWnd);
  // This also ends the life of the tree that GetSettingNodes handed out.
  delete m_pSettingTree;
}

// Settles the page language as well as the template, so it has side effects: it re-reads the
// printer data pointers, sets m_wLanguage and may clear bUserSetChange. It returns 0 when the
// printer data or the model header is missing.
UINT CControlSetFinishing::GetTemplateId() {
  m_pPrinterData = GetPrinterData();
  m_pModelHeader = m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr;
  if (!m_pPrinterData || !m_pModelHeader) return 0;
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_wLanguage = m_pPrinterData->GetLanguageId();
  if (IsEastAsianOrShortListed(LOBYTE(m_wLanguage))) {
    // For a listed language the user's choice is dropped in the shared printer setup too, not just
    // ignored for this page.
    if (m_pPrinterSetup) m_pPrinterSetup->bUserSetChange = 0;
  } else if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange) {
    m_wLanguage = LOWORD(m_pPrinterSetup->dwUserLangID);
  }
  const bool bVista = IsWinVistaOrLater();
  // Taken after the override above, so the template follows the user's language when that one was
  // accepted.
  const BYTE b = LOBYTE(m_wLanguage);
  const bool bListed = b == 0x01 || b == 0x0D || b == 0x29 || b == 0x11 || b == 0x12 || b == 0xC0 || b == 0xC1;
  if (!bListed && bVista) (void)IsVistaLayoutLanguage();
  return FinishingTemplateFor(b, BothFoldUnits(), bVista, IsWin10OrLater());
}

void CControlSetFinishing::GetSize(SIZE* pSize) { CAPIMainControlSet::GetSize(pSize); }

// The resource instance and the common data have to exist before the page does, since InitPage,
// run as the callback, loads texts and applies bin masks with them.
bool CControlSetFinishing::Show(HWND hParent) {
  if (!InitResourceInstance() || !GetPrinterCommonData()) return false;
  return ShowSetUpPage(hParent, [this] { return InitPage(); });
}

CPanelDlg* CControlSetFinishing::Panel() { return GetPanel(false); }

// Refreshes m_pdMain, the pointer that the rest of the tab works through. A null argument means
// the tab's own printer data. If there is no block of full size, m_pdMain becomes null and the
// method leaves before it marks a change.
void CControlSetFinishing::DevModeChanged(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
  CApiPrinterData* pd = pPrinterData ? pPrinterData : GetPrinterData();
  PrivateBlockHeader* pBlock = pd ? pd->GetMainPrivateData() : nullptr;
  m_pdMain = pBlock && pBlock->dwSize >= sizeof(PDMAIN) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  if (!m_pdMain) return;
  if (CPanelDlg* pPanel = Panel())
    if (auto* pList = pPanel->GetSettingsList()) pList->UpdateFeedEdge(LOBYTE(m_pdMain->wFeedingEdge), nullptr);
  // Activate reads this mark when it decides whether the panel's poster or pages-per-sheet view
  // must be brought up to date.
  m_bDevModeChanged = 1;
}

// Depends on m_bRestoreOffered, so it has to run after InitPage has set that flag; otherwise the
// Default and edge settings buttons would be left out.
void CControlSetFinishing::SubclassKeyButtons() {
  HWND h = GetPageWindow();
  const bool bWide = LOBYTE(m_wLanguage) == 0xC0;
  SubclassButton(h, kPunchSettings, bWide);
  if (m_bRestoreOffered) {
    SubclassButton(h, kDefaultButton, bWide);
    SubclassButton(h, kEdgeSettings, bWide);
  }
  SubclassButton(h, kShiftButton, bWide);
}

INT CControlSetFinishing::InitPage() {
  // Runs once per page. The early failures below return 0 with m_bInitialized still clear, so a
  // later call starts again, and Activate and DeActivate refuse to work until then.
  if (m_bInitialized) return 1;
  HWND hPage = GetPageWindow();
  // 1.
  m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData || !hPage) return 0;
  m_pDevMode = m_pPrinterData->GetDevModeW();
  DevModeChanged(m_pPrinterData);
  // DevModeChanged was called to fill m_pdMain; the change mark it raises along the way is taken
  // back.
  m_bDevModeChanged = 0;
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader || !GetPrinterCommonData()) return 0;
  // 2.
  m_wModelClass = Header().ModelClass();
  // True for model classes 3, 4 and 5.
  m_bExtendedFinishing = m_wModelClass >= 3 && m_wModelClass <= 5;
  // 3. The sheet's one panel, shown by a sheet command without a window.
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  // The panel is created here if need be, while Panel() elsewhere only looks it up. The null
  // command that follows matches the extra button just when the sheet has none, and then toggles
  // the panel; with such a button it has no effect.
  GetPanel(true);
  OnSheetCommand(nullptr);
  if (hSheet) NameTabOnSheet(hSheet);
  // 4.
  InitLabels();
  // 5.
  const BYTE bPageMode = pManager ? pManager->GetPageMode() : 0;
  m_bEditable = bPageMode || m_pPrinterData->HasWritePermission();
  // Has to be known before the buttons are subclassed and before the Default button is shown or
  // hidden further down.
  m_bRestoreOffered = bPageMode;
  // 6.
  SubclassKeyButtons();
  SubclassPictures();
  // 7.
  m_pdMain->Duplex.wFlags = IsDuplexAvailable() ? (m_pdMain->Duplex.wFlags | 8u) : (m_pdMain->Duplex.wFlags & ~8u);
  // Bit 3 of the duplex flags and bit 1 of the booklet flags record mere availability, apart from
  // the user's own choice. Activate computes both again, because other settings can change them.
  m_pdMain->Booklet.wFlags = IsBookletAvailable() ? (m_pdMain->Booklet.wFlags | 2u) : (m_pdMain->Booklet.wFlags & ~2u);
  // 8.
  m_nDeviceClass = static_cast<INT>(Header().DeviceClassNibble());
  // Class and family are set before ScanFinisherOptions runs, in the same order as in
  // GetSettingNodes.
  m_nModelFamily = static_cast<INT>(Header().ModelFamily());
  SetModelGroups();
  // 9.
  if (!IsRTLLanguage())
    for (INT id : {kEdgeGroupTitle, kTriFoldTitle, kBiFoldTitle, kStapleGroupTitle}) FitDlgItemToText(hPage, id, 8);
  // 10.
  m_nTrayIndex = m_pdMain->wOutputBin;
  ScanFinisherOptions();
  // 11.
  m_bHasOutputBins = m_pPrinterData->GetMDRecordCount(6) > 0;
  // The order of the tests matters: the bin mask works on m_pOutputTrays and m_nTrays, so the
  // trays must be loaded first. A failure at any point stops the chain and leaves the finishing
  // groups disabled.
  if (!m_bHasOutputBins || !LoadOutputTrays() || !LoadFinisherUnits() ||
      !GetPrinterCommonData()->ApplyBinMask(m_pOutputTrays, m_nTrays, m_pPrinterSetup->dwInstalledOptions)) {
    DisableFinishingNoTables();
  } else if (m_nTrayIndex != 0) {
    // A bin other than 0 names one tray, so the groups are refreshed for it and the tray is then
    // applied. Bin 0 takes the scanning branch instead.
    RefreshFinishingGroups();
    ApplyOutputTray();
  } else {
    ScanFinishingTrays(0);
  }
  // 12.
  for (INT id : {kDefaultButton, kDefaultsRestored, kHiddenMark}) MoveDlgItem(hPage, id, 0, 2);
  HideDlgItem(hPage, kHiddenMark);
  // 13.
  if (m_pPrinterData->IsHighDpiScreen()) NudgeControlsA();
  else if (m_pPrinterData->IsMediumDpiScreen()) NudgeControlsB();
  // 14, 15.
  FillStapleSetSizeList();
  if (m_bRestoreOffered) {
    ShowDlgItem(hPage, kDefaultButton);
    UpdateRestoreButton();
  } else {
    // Without page mode the button is hidden and disabled as well, so that it cannot be reached
    // from the keyboard either.
    m_bRestoreEnabled = 0;
    HideDlgItem(hPage, kDefaultButton);
    DisableDlgItem(hPage, kDefaultButton);
  }
  // 16.
  if (!m_pPrinterData->HasWritePermission()) DisableAllFinishing();
  // 17.
  m_bInitialized = 1;
  ReLayOutControls(hPage, kReLayoutId);
  // 21.
  if (m_nDeviceClass == 3 && m_nModelFamily == 56)
    for (INT id : {kSetSizeLabel, kSetSizeList}) MoveDlgItem(hPage, id, 0, -35);
  // 22.
  if (IsStapleBlockedPaper() && StapleCode() != kStapleSaddle) DisableStapleGroup();
  // 23. The fold lists; a fold block the model has no unit for is not
  // shown (nor the bi-fold print side before the newer model families).
  FillFoldCountLists();
  FillTriFoldOpeningList();
  FillTriFoldSideList();
  FillBiFoldSideList();
  if (!HasBiTriFoldUnit())
    for (INT id : std::initializer_list<INT>{kBiFoldTitle, kBiFoldFrame, kPicBiFold, kBiFoldCheck, 5144, kBiCountList, kTriFoldTitle, kTriFoldFrame,
                   kPicTriFold, kTriFoldCheck, 5149, kTriCountList, 5150, kTriOpeningList, 5147, kTriSideList})
      HideDlgItem(hPage, id);
  if (!HasBiTriFoldUnit() || !IsNewerModelFamily())
    for (INT id : std::initializer_list<INT>{5437, kBiSideList}) HideDlgItem(hPage, id);
  // The Z-fold and the 9162 controls go by their own header bits, independently of the bi-fold and
  // tri-fold controls above, which share one test.
  if (!HeaderHas(model_header::kZFoldUnit))
    for (INT id : {kZFoldTitle, kPicZFold, kZFoldCheck}) HideDlgItem(hPage, id);
  if (!HeaderHas(model_header::kFold9162Unit))
    for (INT id : {kPicFold9162, kFold9162Check}) HideDlgItem(hPage, id);
  return 1;
}

// Texts are loaded first and the two titles fitted last, because the fit has to see the final,
// translated text.
void CControlSetFinishing::InitLabels() {
  HWND h = GetPageWindow();
  static const TabTextEntry kLabels[] = {
      {kPunchTitle, 6320},    {kStapleGroupTitle, 6300}, {kSetSizeLabel, 6302},     {kSetNoneRadio, 6303},
      {kSetCountRadio, 6304}, {kSetCountLabel, 6305},    {kSeparationTitle, 6330},  {kEdgeGroupTitle, 6340},
      {kBiFoldTitle, 6359}, {kTriFoldTitle, 6360},     {kStapleListLabel, 6301},  {kEdgeListLabel, 6341},
      {kZFoldTitle, 9161},
      {kSeparationState, 562},
  };
  SetLabelTexts(h, kLabels, static_cast<INT>(sizeof(kLabels) / sizeof(kLabels[0])), true);
  static const TabTextEntry kButtons[] = {
      {kDefaultButton, 5903}, {kPunchSettings, 6321}, {kEdgeSettings, 6342}, {kShiftButton, 6232},
      {kStapleCheck, 6300},   {kNoSeparationRadio, 562}, {kOffsetRadio, 6332}, {kRotateRadio, 6333},
      {kEdgeCheck, 6340},     {kBiFoldCheck, 6359},      {kTriFoldCheck, 6360},     {kZFoldCheck, 9161},
      {kFold9162Check, 9162},
  };
  LoadDlgStrings(h, kButtons, static_cast<INT>(sizeof(kButtons) / sizeof(kButtons[0])));
  FitLabelAndAttach(kPunchTitle, kPunchState);
  FitLabelAndAttach(kSeparationTitle, kSeparationState);
}

// ---- Defaults ---------------------------------------------------------------------

bool CControlSetFinishing::IsSameAsDefault() {
  // Whenever the comparison cannot be made, for lack of settings, defaults or a block of full
  // size, the answer is true, so a missing default does not count as a change. Otherwise the first
  // difference found ends the method with false.
  if (!m_pdMain || !m_pPrinterData) return true;
  if (!GetDefaultDevMode() && !LoadDefaultSettings()) return true;
  auto* pDefault = const_cast<DEVMODEW*>(GetDefaultDevMode());
  if (!pDefault) return true;
  PrivateBlockHeader* pBlock = m_pPrinterData->FindPrivateBlockInW(pDefault, kPdMainId, kPdMainSubId);
  if (!pBlock || pBlock->dwSize < sizeof(PDMAIN)) return true;
  // Points into the default DEVMODE and stays valid only as long as that does; nothing is copied.
  m_pDefaultMain = reinterpret_cast<PDMAIN*>(pBlock);
  const PDMAIN& m = *m_pdMain;
  const PDMAIN& d = *m_pDefaultMain;
  // Compares just the bits under the mask. With mask 0xFF, 0x0102 and 0x0202 are equal, because
  // they differ in the high byte alone.
  auto bitsDiffer = [](DWORD a, DWORD b, DWORD mask) { return (a & mask) != (b & mask); };
  // 1. The finishing edge.
  if (bitsDiffer(m.wFeedingEdge, d.wFeedingEdge, kEdgeOn)) return false;
  // Details count only while the feature is on. An edge left over in a switched-off setting is no
  // difference; staple and punch below follow the same rule.
  if (m.wFeedingEdge & kEdgeOn) {
    if (bitsDiffer(m.wFeedingEdge, d.wFeedingEdge, 0xFF)) return false;
    // Edge 4 carries further data in the top four bits and in the low four bits of wFeedingEdge2.
    // For the other edges these may differ without effect on the result.
    if (LOBYTE(m.wFeedingEdge) == 4 &&
        (bitsDiffer(m.wFeedingEdge, d.wFeedingEdge, 0xF000) || bitsDiffer(m.wFeedingEdge2, d.wFeedingEdge2, 0xF)))
      return false;
  }
  // 2. The margin shift, with the finishing-edge unit.
  if (HasEdgeUnit()) {
    if (DoublesDiffer(m.Binding.dGutter, d.Binding.dGutter) || DoublesDiffer(m.Binding.dGutterY, d.Binding.dGutterY))
      return false;
    if (bitsDiffer(m.dwFlags, d.dwFlags, 1u << 17) || bitsDiffer(m.dwMarginShiftCompanion, d.dwMarginShiftCompanion, 0xF))
      return false;
  }
  // 3. Rotate.
  if (bitsDiffer(m.dwFlags, d.dwFlags, kRotateSeparation)) return false;
  // 4. Staple.
  if (bitsDiffer(m.Staple.wStaple, d.Staple.wStaple, kStapleOn)) return false;
  if (m.Staple.wStaple & kStapleOn) {
    if (bitsDiffer(m.Staple.wStaple, d.Staple.wStaple, kStapleCodeMask)) return false;
    // The set size lives in one of two places, depending on the model: a byte of its own, or a
    // field in the staple word. Comparing the wrong one could miss a change.
    if (Header().HasOwnStapleCount() ? LOBYTE(m.wStapleCount) != LOBYTE(d.wStapleCount)
                             : bitsDiffer(m.Staple.wStaple, d.Staple.wStaple, kStapleSetMask))
      return false;
  }
  // 5. Punch.
  if (bitsDiffer(m.Punch.wPunch, d.Punch.wPunch, kPunchOn)) return false;
  if ((m.Punch.wPunch & kPunchOn) && bitsDiffer(m.Punch.wPunch, d.Punch.wPunch, 0x3FFF)) return false;
  // 6. Offset.
  if (bitsDiffer(m.dwFlags, d.dwFlags, kOffsetSeparation)) return false;
  // 7. Without fold units.
  const bool bFolds = Header().HasAnyFoldUnit();
  // Without a fold unit, fold bits left in the settings are ignored and the preview flag alone
  // decides what remains.
  if (!bFolds) return m.bPreview == d.bPreview;
  // 8. The folds.
  for (DWORD mask : {1u, 0xFCu, 2u, 0x3F00u, 0x8000u, 0x4000u})
    if (bitsDiffer(m.Fold.dwFold, d.Fold.dwFold, mask)) return false;
  // The masks of the loop above add up to 0xFFFF, so the whole low word of dwFold is compared;
  // here it is bits 0 to 2 of dwFold2.
  for (DWORD mask : {1u, 2u, 4u})
    if (bitsDiffer(m.dwFold2, d.dwFold2, mask)) return false;
  return m.bPreview == d.bPreview;
}

// ---- Activation -------------------------------------------------------------------

bool CControlSetFinishing::Activate(UINT nCtrlId) {
  // A control id of 0 takes the full refresh, another value the variant for a command from that
  // control. The later steps narrow what the earlier ones enabled, so their order has to be kept.
  if (!m_bInitialized) return false;
  CApiPrinterData* pd = m_pPrinterData;
  // The pointers are read again at each activation, since the settings may have been replaced
  // since the page was last active.
  m_pDevMode = pd->GetDevModeW();
  m_pPrinterSetup = pd->GetPrinterSetup();
  // 1.
  DevModeChanged(pd);
  if (!m_pdMain || !m_pDevMode || !m_pPrinterSetup) return true;
  HWND hPage = GetPageWindow();
  PDMAIN& m = *m_pdMain;
  // 2. Duplex kept on by the administrator or the policy.
  const bool bForced = ((m_pPrinterSetup->sAdminFlags.dwFlags & (1u << 14)) || (m.Vqpm.dwPolicyFlags & 0x40u)) &&
                       m.bKeepDuplex;
  const bool bDuplexAvailable = IsDuplexAvailable();
  if (!bDuplexAvailable && (m.Duplex.wFlags & 1u) && bForced) {
    // The mode is saved while the duplex flag is still set, so that a later activation can bring
    // it back once duplex is available again.
    m.wRememberedDuplex = static_cast<WORD>(m.Duplex.wDuplex & 0x3FFF);
  } else if (bDuplexAvailable && !(m.Duplex.wFlags & 1u) && bForced) {
    m.Duplex.wFlags |= 1u;
    const WORD mode = m.wRememberedDuplex ? static_cast<WORD>(m.wRememberedDuplex & 0x3FFF) : 2;
    // The top two bits of wDuplex are kept and the low 14 replaced. With nothing remembered the
    // mode is 2, so 0x4001 becomes 0x4002.
    m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & 0xC000) | mode);
  }
  // 3.
  if (m.wPdlId != m_pPrinterSetup->bPdlId) m.wPdlId = m_pPrinterSetup->bPdlId;
  // 4.
  CApiUIManager* pManager = GetSheetManager();
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr) {
    NameTabOnSheet(hSheet);
    // The sheet procedure is hooked while the tab is active; DeActivate is the counterpart and
    // takes it off again.
    HookSheetProcedure(hSheet, &CControlSetFinishing::MyPropSheetProc_Finishing, &m_pfnSheetProc);
  }
  // 5.
  ApplyConstraints();
  // Cleared until the page has handled its next WM_PAINT, which sets it again.
  m_bPainted = 0;
  SetModelGroups();
  // 6.
  m_nTrayIndex = m.wOutputBin;
  // The bin and the set size are read after the constraints have been applied, because those may
  // have altered the settings.
  m_nStapleSetSize = StoredStapleSetSize();
  m.Duplex.wFlags = IsDuplexAvailable() ? (m.Duplex.wFlags | 8u) : (m.Duplex.wFlags & ~8u);
  m.Booklet.wFlags = IsBookletAvailable() ? (m.Booklet.wFlags | 2u) : (m.Booklet.wFlags & ~2u);
  // 7.
  if (!m_bHasOutputBins) {
    DisableFinishingNoTables();
  } else {
    // The mask is applied at each activation, because the installed options it comes from can
    // change while the tab is in the background.
    if (!GetPrinterCommonData() ||
        !GetPrinterCommonData()->ApplyBinMask(m_pOutputTrays, m_nTrays, m_pPrinterSetup->dwInstalledOptions))
      return false;
    if (nCtrlId != 0) {
      if (m_nTrayIndex == 0) {
        ScanFinishingTraysForCommand(0, nCtrlId);
      } else {
        // A saddle tray found for another bin must not carry over to the tray now chosen.
        m_nSaddleTray = 0;
        RefreshTrayGroups(nCtrlId);
        ApplyOutputTray();
      }
    } else if (m_nTrayIndex == 0) {
      ScanFinishingTrays(0);
    } else {
      m_nSaddleTray = 0;
      RefreshFinishingGroups();
      ApplyOutputTray();
    }
    m.wFeedingEdge = IsFeedEdgeAvailable() ? (m.wFeedingEdge | kEdgeAvailable) : (m.wFeedingEdge & ~kEdgeAvailable);
    if (HasEdgeUnit()) {
      // While the edge is off, its low byte is preset for the moment it is switched on: 0 for a
      // rotatable paper size, 2 for others. The high byte stays as it is.
      if (!(m.wFeedingEdge & kEdgeOn))
        m.wFeedingEdge = static_cast<WORD>((m.wFeedingEdge & 0xFF00) | (IsRotatablePaperSize() ? 0 : 2));
      // For PDL class 7 the edge is switched off in the settings themselves, and the group is
      // disabled after its update, so that the update cannot leave it enabled.
      if (PdlClass() == 7) {
        m.wFeedingEdge &= static_cast<WORD>(~kEdgeOn);
        ShowFeedEdgeGroup();
        UpdateFeedEdge();
        DisableFeedEdge();
      } else {
        m.wFeedingEdge |= kEdgeAvailable;
        UpdateFeedEdgeOrientation();
        ShowFeedEdgeGroup();
        UpdateFeedEdge();
      }
    } else {
      // Without an edge unit the punch group moves into the place of the edge group, which is then
      // hidden.
      PlacePunchGroup(kEdgeGroupTitle);
      HideFeedEdgeGroup();
    }
    // With one definite bin, a group is updated again only if it is offered at all and also at
    // this tray.
    if (m.wOutputBin != 0) {
      if (m_bStapleOffered && m_bStapleAtTray) UpdateStapleState();
      if (m_bPunchOffered && m_bPunchAtTray) UpdatePunchAllowed();
      if (m_bSeparationOffered && m_bSeparationAtTray) UpdateSeparationGroup();
    }
  }
  // 8.
  if (m_bRestoreOffered) UpdateRestoreButton();
  // 9.
  if (PdlClass() == 4 || PdlClass() == 7) DisableAllFinishing();
  if ((m.wFullBleed & 1u) && HeaderHas(model_header::kFullBleedRestriction)) {
    // Comes after the groups have been refreshed, since the refresh could enable them again. The
    // folds are reset here, not just greyed out.
    DisableStapleAndPunch();
    ResetBiFold();
    ResetTriFold();
    ResetZFold();
    ResetFold9162();
  }
  // 10.
  CPanelDlg* pPanel = Panel();
  // The stored state is matched to the real panel, which may have been opened or closed while
  // another tab was active.
  SetPanelShown(pPanel && pPanel->IsShown());
  // The permission test is repeated in the end, because the steps before it may have enabled
  // controls that a read-only user must not change.
  if (!pd->HasWritePermission()) DisableAllFinishing();
  // 11.
  if (pPanel && m_bDevModeChanged) {
    PrivateBlockHeader* pPoster = pd->FindPrivateBlock(kBlockIdPoster, 0);
    DWORD dwTiles = kPosterNoTiling;
    // The tile value occupies bytes 28 to 31, hence the minimum size of 32. With a shorter block
    // dwTiles keeps kPosterNoTiling, and the pages-per-sheet case gets its turn.
    if (pPoster && pPoster->dwSize >= 32) std::memcpy(&dwTiles, reinterpret_cast<BYTE*>(pPoster) + 28, 4);
    if (pPoster && dwTiles != kPosterNoTiling) {
      if (auto* pList = pPanel->GetSettingsList()) pList->UpdatePoster(dwTiles, nullptr);
      pPanel->ShowLayoutPage();
    } else if (m.Nup.wPagesPerSheet > 1) {
      pPanel->ShowLayoutImage(false);
      pPanel->UpdateDocumentView();
    }
  }
  // 12.
  if (m.TabPrintSettings.bTabInsert) {
    // Tab inserts exclude punching, stapling and the edge, whatever the chosen tray would allow.
    DisablePunchGroup();
    DisableStapleGroup();
    DisableFeedEdge();
    Repaint(kPicEdge);
  }
  // 13.
  ActivateFoldGroups();
  // 14.
  if (IsStapleBlockedPaper()) DisableStapleGroup();
  // 15.
  if (nCtrlId != 1017) {
    // Control 1017 skips this whole block, so its command causes neither a panel update nor a
    // repaint of the pictures.
    RefreshPanel(kPanelStapleToggle, true);
    RefreshPanel(kPanelPunchToggle, true);
    UpdatePanel(m_pDevMode, m_pdMain);
    UpdateSeparationRadios();
    UpdatePunchRadios();
    RefreshPanel(kPanelEdgeToggle, true);
    RepaintEnteringPictures();
  }
  // 16.
  if (m_nDeviceClass == 3 && m_nModelFamily == 56) {
    const ModelDataRecord* pDest = pd->GetDestMediaSize();
    if (pDest && ReadMDField<WORD>(pDest, offsetof(MDMediaSizeRecord, wValueId)) == 6) DisableSeparationGroup();
    HideDlgItem(hPage, kStapleListLabel);
    HideDlgItem(hPage, kStapleList);
    // With the list hidden the user cannot change the position, so a staple setting from elsewhere
    // is brought to the corner position.
    if (m.Staple.wStaple & kStapleOn) SetStapleCode(kStapleCorner);
  }
  // 17.
  return UpdateWindow(hPage) != FALSE;
}

// Gives the count from the low byte of wStapleCount or from the upper part of the staple word,
// depending on the model. DeActivate writes to the same two places, so both must be changed
// together.
INT CControlSetFinishing::StoredStapleSetSize() const {
  if (!m_pdMain) return 0;
  return Header().HasOwnStapleCount() ? LOBYTE(m_pdMain->wStapleCount) : (m_pdMain->Staple.wStaple >> kStapleSetShift);
}

// Carries the page's state over into the settings before another tab or the sheet uses them. It
// returns false only for a page that was not initialised, a result OnSheetCommand relies on.
bool CControlSetFinishing::DeActivate(UINT) {
  m_bPainted = 0;
  if (!m_bInitialized) return false;
  if (!m_pdMain || !m_pDevMode || !m_pPrinterSetup) return true;
  PDMAIN& m = *m_pdMain;
  // 1.
  const bool bBuffer = CheckBufferingReq(m_pModelHeader, m_pdMain, m_pPrinterSetup);
  // Collation is forced on when the job needs buffering, when it is stapled on a model without the
  // header flag that exempts it, or when sets are rotated or offset. This has to happen before
  // dmCollate is derived from the flag.
  if (bBuffer || ((m.Staple.wStaple & kStapleOn) && !HeaderHas(model_header::kStapleKeepsCollation)) ||
      (m.dwFlags & (kRotateSeparation | kOffsetSeparation)))
    m.dwFlags |= kCollate;
  // 2.
  m_pDevMode->dmCollate = (m.dwFlags & kCollate) ? 1 : 0;
  // 3.
  if (m_pDevMode->dmCollate) {
    // The host is asked to collate only when none of the option bits 1, 2 and 21 is set and the
    // header reports neither kind of device storage.
    if (!(m_pPrinterSetup->dwOptionFlags & ((1u << 1) | (1u << 2) | (1u << 21))) &&
        !HeaderHas(model_header::kDeviceStorage) && !HeaderHas(model_header::kDeviceStorage2))
      m.dwFlags |= kHostCollate;
  } else if (!bBuffer) {
    m.dwFlags &= ~kHostCollate;
  }
  // 4.
  if (m.wPdlId != m_pPrinterSetup->bPdlId) m.wPdlId = m_pPrinterSetup->bPdlId;
  // 5. The staple-set size shown on the page (kept within its field).
  if (Header().HasOwnStapleCount()) {
    // Only the low byte holds the count, so the high byte is preserved.
    m.wStapleCount = static_cast<WORD>((m.wStapleCount & 0xFF00) | (m_nStapleSetSize & 0xFF));
  } else {
    // The field is six bits wide and a larger size wraps: 70 & 0x3F is stored as 6. The low ten
    // bits of the staple word, with the code and flags, stay untouched.
    const WORD size = static_cast<WORD>((m_nStapleSetSize & 0x3F) << kStapleSetShift);
    m.Staple.wStaple = static_cast<WORD>((m.Staple.wStaple & 0x03FF) | size);
  }
  // 6.
  UpdateBasicDefaultFlag();
  // The constraints run again after the set size and collation have been written, so that they
  // judge the values the job will really have.
  ApplyConstraints();
  ResolveNupPublishingConflict(m_pPrinterSetup, m_pdMain, 0);
  // 7.
  m_bRotateUsable = 0;
  m_bRotateOffered = 0;
  // 8.
  CApiUIManager* pManager = GetSheetManager();
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr)
    UnhookSheetProcedure(hSheet, &CControlSetFinishing::MyPropSheetProc_Finishing, &m_pfnSheetProc);
  return true;
}

// ---- Page and sheet procedures --------------------------------------------------

INT_PTR CControlSetFinishing::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The help id reads the model header, which is only read for the help
  // messages: the page window may get its last messages (WM_DESTROY) after
  // the printer data has gone.
  auto helpId = [this] { return BothFoldUnits() ? kHelpIdBothFolds : kHelpIdOtherwise; };
  switch (uMsg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND: OnCommand(wParam, lParam); return 0;
    case WM_HOTKEY: OnHotKey(lParam); return 0;
    case WM_CONTEXTMENU: OnContextHelp(reinterpret_cast<HWND>(wParam), helpId()); return 1;
    case WM_HELP: OnHelp(reinterpret_cast<const HELPINFO*>(lParam), helpId()); return 1;
    case WM_PAINT: {
      // The calls between BeginPaint and EndPaint do not draw into this window. They choose a
      // picture for each child control and set the check boxes; the children then paint themselves
      // in OnPictureMessage.
      PAINTSTRUCT ps{};
      BeginPaint(hWnd, &ps);
      PaintStaplePicture();
      PaintFeedEdgePicture();
      PaintPunchPictures();
      PaintSeparationPictures();
      PaintFoldPictures();
      EndPaint(hWnd, &ps);
      m_bPainted = 1;
      return 1;
    }
    default: return 0;
  }
}

void CControlSetFinishing::OnDestroyPage(HWND) { DestroyPanel(); }

// ---- Pictures ---------------------------------------------------------------------

namespace {

// The hover pictures in the order they are subclassed, with the control each
// one mirrors.
struct HoverPicture {
  INT nCtrlId;
  INT nPartner;
};
// The position in this table is also the index into g_pfnPicturePrev, so a picture's partner and
// its previous procedure are found through the same slot number.
constexpr HoverPicture kHoverPictures[] = {
    {kPicNoSeparation, kNoSeparationRadio}, {kPicOffset, kOffsetRadio},   {kPicRotate, kRotateRadio},
    {kPicTriFold, kTriFoldCheck},           {kPicBiFold, kBiFoldCheck},   {kPicZFold, kZFoldCheck},
    {kPicFold9162, kFold9162Check},         {kPicEdge, kEdgeCheck},       {kPicStaple, kStapleCheck},
    {kPicPunch1, kPunchRadio1},             {kPicPunch2, kPunchRadio2},   {kPicPunch3, kPunchRadio3},
    {kPicPunch4, kPunchRadio4},             {kPicPunch5, kPunchRadio5}};
constexpr size_t kHoverCount = sizeof(kHoverPictures) / sizeof(kHoverPictures[0]);

// One previous procedure per picture, kept for the process.
WNDPROC g_pfnPicturePrev[kHoverCount] = {};

constexpr UINT kNotInstalledMark = 2661;
constexpr UINT kTextOn = 561, kTextOff = 562, kTextNotAvailable = 6335;

// Returns -1 for a control without a hover picture; callers must test for that before they index
// either table.
INT HoverSlot(INT nCtrlId) {
  for (size_t i = 0; i < kHoverCount; ++i)
    if (kHoverPictures[i].nCtrlId == nCtrlId) return static_cast<INT>(i);
  return -1;
}

bool IsFoldEdgeOrStaple(INT id) {
  return id == kPicTriFold || id == kPicBiFold || id == kPicZFold || id == kPicFold9162 || id == kPicEdge ||
         id == kPicStaple;
}

bool IsPunchPicture(INT id) {
  return id == kPicPunch1 || id == kPicPunch2 || id == kPicPunch3 || id == kPicPunch4 || id == kPicPunch5;
}

LRESULT FinishingPictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

}  // namespace

// A result of 0 means that no picture is set, and the control then erases and paints itself in its
// original way.
UINT CControlSetFinishing::ShownPicture(INT nCtrlId) const {
  for (const PictureSlot& p : m_pictures)
    if (p.nCtrlId == nCtrlId) return p.nShown;
  return 0;
}

bool CControlSetFinishing::ShownOverlay(INT nCtrlId) const {
  for (const PictureSlot& p : m_pictures)
    if (p.nCtrlId == nCtrlId) return p.nShown && p.bOverlay;
  return false;
}

// Invalidates the control only when the picture or the overlay has changed. The paint methods call
// this at every page paint, and an unconditional redraw would make the pictures flicker.
void CControlSetFinishing::ShowPicture(INT nCtrlId, UINT nPicture, bool bOverlay) {
  for (PictureSlot& p : m_pictures) {
    if (p.nCtrlId != nCtrlId || (p.nShown == nPicture && p.bOverlay == bOverlay)) continue;
    p.nShown = nPicture;
    p.bOverlay = bOverlay;
    if (HWND h = GetDlgItem(GetPageWindow(), nCtrlId)) InvalidateRect(h, nullptr, TRUE);
  }
}

void CControlSetFinishing::SubclassPictures() {
  HWND h = GetPageWindow();
  for (size_t i = 0; i < kHoverCount; ++i) {
    HWND c = h ? GetDlgItem(h, kHoverPictures[i].nCtrlId) : nullptr;
    if (!c) continue;
    const auto ours = reinterpret_cast<LONG_PTR>(&FinishingPictureProc);
    // A control that already has our procedure is skipped. Saving our own address as the previous
    // procedure would make it call itself without end.
    if (GetWindowLongPtrW(c, GWLP_WNDPROC) == ours) continue;
    g_pfnPicturePrev[i] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(c, GWLP_WNDPROC, ours));
  }
}

// The one place that ties a picture to its active flag. The flag tells whether the pointer's
// coming and going should repaint the page.
BYTE* CControlSetFinishing::PictureActiveFlag(INT nCtrlId) {
  switch (nCtrlId) {
    case kPicNoSeparation: return &m_bNonePictureActive;
    case kPicOffset: return &m_bOffsetPictureActive;
    case kPicRotate: return &m_bRotatePictureActive;
    case kPicTriFold: return &m_bTriFoldPictureActive;
    case kPicBiFold: return &m_bBiFoldPictureActive;
    case kPicZFold: return &m_bZFoldPictureActive;
    case kPicFold9162: return &m_bFold9162PictureActive;
    case kPicEdge: return &m_bEdgePictureActive;
    case kPicStaple: return &m_bStaplePictureActive;
    case kPicPunch1: return &m_bPunchOffPictureActive;
    case kPicPunch2: return &m_bPunch2PictureActive;
    case kPicPunch3: return &m_bPunch3PictureActive;
    case kPicPunch4: return &m_bPunch4PictureActive;
    case kPicPunch5: return &m_bPunchSinglePictureActive;
    default: return nullptr;
  }
}

bool CControlSetFinishing::PictureActive(INT nCtrlId) const {
  const BYTE* p = const_cast<CControlSetFinishing*>(this)->PictureActiveFlag(nCtrlId);
  return p && *p;
}

// True when no installed tray has a unit that fits. For staple and punch pictures the unit must
// have that very function; for other pictures any unit on an installed tray will do. With no trays
// the result is true.
bool CControlSetFinishing::IsPictureUnitMissing(INT nPictureId) const {
  for (INT i = 0; i < m_nTrays; ++i) {
    if (!TrayInstalled(i)) continue;
    const BYTE* pUnit = UnitOf(i);
    if (!pUnit) continue;
    if (nPictureId == kPicStaple) {
      if (UnitStaples(pUnit)) return false;
    } else if (IsPunchPicture(nPictureId)) {
      if (UnitPunches(pUnit)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool CControlSetFinishing::UnderCursor(INT nCtrlId) const {
  HWND h = GetPageWindow();
  HWND c = h ? GetDlgItem(h, nCtrlId) : nullptr;
  if (!c) return false;
  const DWORD pos = GetMessagePos();
  // The casts to SHORT keep the sign, which matters on monitors left of or above the main one: an
  // x of -100 arrives as 0xFF9C and would otherwise read as 65436.
  POINT pt{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
  RECT r{};
  GetClientRect(c, &r);
  // The rectangle is the picture's; the position is turned into its client
  // coordinates (left and top inside, right and bottom outside).
  if (!ScreenToClient(c, &pt)) return false;
  return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// A chosen separation blocks the edge unless the 9162 fold is chosen too. FeedEdgeChoosable starts
// with the same exception, so keep the two in step.
bool CControlSetFinishing::EdgePictureClickable() {
  if (!m_bEditable || !m_pdMain) return false;
  if (m_bSeparationChosen && !Fold9162Chosen()) return false;
  return !AutoEdgeBlocked() && !m_pPrinterData->CheckModelCapability() && m_pdMain->bNo1200Dpi == 0;
}

// Decides whether the hand cursor appears over a picture; it changes no settings.
bool CControlSetFinishing::PictureClickable(INT id) {
  if (!m_pdMain) return false;
  bool s[5] = {};
  switch (id) {
    case kPicNoSeparation: return !m_bSortDisabled;
    case kPicOffset: return !m_bSortDisabled && m_bOffsetOffered;
    case kPicRotate: return !m_bSortDisabled && m_bRotateOffered && m_bRotateUsable;
    case kPicTriFold: return !m_bTriFoldDisabled;
    case kPicBiFold: return !m_bBiFoldDisabled;
    case kPicZFold: return !m_bZFoldDisabled;
    case kPicFold9162: return !m_bFold9162Disabled;
    case kPicEdge: return EdgePictureClickable();
    case kPicStaple: {
      // A saddle staple tied to a booklet cannot be clicked in two cases: staple on with booklet
      // mode 0, or staple off with booklet mode 1.
      const bool bSaddleBooklet = StapleCode() == kStapleSaddle && BookletOn() &&
                                  ((StapleOn() && BookletMode() == 0) || (!StapleOn() && BookletMode() == 1));
      return !bSaddleBooklet && !m_bStapleDisabled;
    }
    case kPicPunch1: return m_bPunchOffered && !m_bPunchDisabled;
    default: break;
  }
  if (!IsPunchPicture(id) || !m_bPunchOffered || m_bPunchDisabled) return false;
  // The states are filled in picture order, so kPicPunch2 to kPicPunch5 read s[1] to s[4]. The
  // first picture was answered above and needs no state.
  GetPunchChoiceStates(&s[0], &s[1], &s[2], &s[3], &s[4]);
  switch (id) {
    case kPicPunch2: return s[1];
    case kPicPunch3: return s[2];
    case kPicPunch4: return s[3];
    default: return s[4];
  }
}

// Returns the tooltip text for the picture, or 0 when no tooltip should be shown.
UINT CControlSetFinishing::PictureHoverText(INT id) {
  if (!m_pdMain) return 0;
  const PDMAIN& m = *m_pdMain;
  const bool bNoFoldUnit = !m_bFoldUnitA && !m_bFoldUnitB;
  switch (id) {
    case kPicNoSeparation: return kTextOff;
    case kPicOffset: return m_bSeparationOffered && m_bSeparationAtTray && !m_bOffsetOffered ? kTextNotAvailable : 6332;
    case kPicRotate: {
      if (m_bRotateOffered) return 6333;
      // Rotate is not offered from here on. The text says "not available" in the three cases
      // tested below and otherwise keeps the plain name 6333.
      const bool b6817 = InstalledOptionCode(6817), b1089 = InstalledOptionCode(1089);
      const INT tray = m.wOutputBin;
      const BYTE* pUnit = UnitOf(tray);
      if ((b6817 && !b1089) || (TrayRecord(tray) && TrayType(tray) == 1 && pUnit && UnitOffsets(pUnit)) ||
          (b6817 && b1089 && TrayRecord(tray) && TrayType(tray) == 0))
        return kTextNotAvailable;
      return 6333;
    }
    case kPicTriFold: return bNoFoldUnit ? kTextNotAvailable : TriFoldOn() ? kTextOn : kTextOff;
    case kPicBiFold:
      if (bNoFoldUnit) return kTextNotAvailable;
      // Booklet mode 2 counts as a bi-fold, so the tooltip says on even if the fold's own flag is
      // clear.
      return BiFoldOn() || (BookletOn() && BookletMode() == 2) ? kTextOn : kTextOff;
    case kPicZFold: return !m_bFoldUnitB ? kTextNotAvailable : ZFoldOn() ? kTextOn : kTextOff;
    case kPicFold9162: return !m_bFoldUnitB ? kTextNotAvailable : Fold9162Chosen() ? kTextOn : kTextOff;
    case kPicEdge: return EdgeOn() ? kTextOn : kTextOff;
    case kPicStaple: return IsPictureUnitMissing(kPicStaple) ? kTextNotAvailable : StapleOn() ? kTextOn : kTextOff;
    default: break;
  }
  if (!IsPunchPicture(id) || !m_bPunchOffered) return 0;
  // Answered before the test for a missing unit, since "off" is a true statement even where
  // nothing can punch.
  if (id == kPicPunch1) return kTextOff;
  if (IsPictureUnitMissing(id)) return kTextNotAvailable;
  switch (id) {
    case kPicPunch2: return 6322;
    case kPicPunch3: return 6323;
    case kPicPunch4: return 6324;
    default: return 600;
  }
}

// Handles the drawing, cursor, highlight and tooltip of a picture. The picture's id leads to its
// partner control and its active flag; whatever is not dealt with here goes on to the procedure
// the control had before.
LRESULT CControlSetFinishing::OnPictureMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, WNDPROC pfnPrev) {
  const INT id = GetDlgCtrlID(hWnd);
  auto pass = [&]() -> LRESULT {
    return pfnPrev ? CallWindowProcW(pfnPrev, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
  };
  const INT slot = HoverSlot(id);
  HWND hPage = GetPageWindow();
  HWND hPartner = slot >= 0 && hPage ? GetDlgItem(hPage, kHoverPictures[slot].nPartner) : nullptr;
  BYTE* pbActive = PictureActiveFlag(id);
  auto repaintIfActive = [&] {
    // The page is repainted rather than the picture, because it is the page's paint methods that
    // ask UnderCursor and swap the hot and normal pictures.
    if (pbActive && *pbActive) InvalidateRect(hPage, nullptr, FALSE);
  };
  switch (uMsg) {
    case WM_ERASEBKGND:
      // The picture's own painting takes over the area, so erasing it first would only cause
      // flicker.
      if (ShownPicture(id)) return 1;
      return pass();
    case WM_PAINT: {
      const UINT shown = ShownPicture(id);
      if (!shown) return pass();
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hWnd, &ps);
      if (hdc) {
        RECT r{};
        GetClientRect(hWnd, &r);
        DrawPngResource(hWnd, hdc, PngPlacement{shown, false, r, 0, SIZE{0, 0}});
        // The mark is drawn second so that it lies on top of the picture.
        if (ShownOverlay(id)) DrawPngResource(hWnd, hdc, PngPlacement{kNotInstalledMark, true, r, 26, SIZE{0, 0}});
      }
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_SETCURSOR:
      if (PictureClickable(id)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
      // A nonzero result ends the cursor handling, so the hand is not replaced by the default
      // cursor.
      return 1;
    case WM_NCHITTEST: {
      bool bExtra = true;
      if (id == kPicEdge) bExtra = m_bEditable != 0;
      else if (IsPunchPicture(id)) bExtra = m_bPunchOffered != 0;
      // The first hit test over the picture stands for the pointer's arrival. m_bTracking is
      // shared by all pictures, so further hit tests do nothing until WM_MOUSELEAVE clears it.
      if (!m_bTracking && bExtra) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = hWnd;
        if (TrackMouseEvent(&tme)) {
          // Highlights the partner button as if the pointer were on it; WM_MOUSELEAVE takes the
          // state back.
          if (hPartner && IsWindowEnabled(hPartner)) SendMessageW(hPartner, BM_SETSTATE, TRUE, 0);
          if (IsFoldEdgeOrStaple(id) && hPartner) SendMessageW(hPartner, WM_KEYDOWN, VK_TAB, 0);
          m_bTracking = 1;
          repaintIfActive();
        }
      }
      return pass();
    }
    case WM_MOUSEMOVE: {
      const UINT text = PictureHoverText(id);
      if (text) ShowToolTip(text, hWnd);
      return 0;
    }
    case WM_MOUSELEAVE: {
      // Windows sends the leave message once per request, so clearing the flag lets the next hit
      // test ask for a new one.
      m_bTracking = 0;
      if (hPartner && IsWindowEnabled(hPartner)) SendMessageW(hPartner, BM_SETSTATE, FALSE, 0);
      if (IsFoldEdgeOrStaple(id)) {
        const INT mode = GetToolTipMode();
        if (mode == 2 || mode == 3) DeactivateToolTip();
      }
      repaintIfActive();
      return pass();
    }
    default: return pass();
  }
}

namespace {

LRESULT FinishingPictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  HWND hPage = GetParent(hWnd);
  // The pointer was stored as the tab base, so it is first cast back to exactly that type. The
  // dynamic_cast then yields null if the object is not, or is no longer, a Finishing tab.
  auto* base = hPage ? reinterpret_cast<CAPIMainControlSet*>(GetWindowLongPtrW(hPage, DWLP_USER)) : nullptr;
  auto* self = dynamic_cast<CControlSetFinishing*>(base);
  const INT slot = HoverSlot(GetDlgCtrlID(hWnd));
  WNDPROC prev = slot >= 0 ? g_pfnPicturePrev[slot] : nullptr;
  // Without the page object (the page is going, its object already down to
  // the tab base) the picture is a plain picture again: its own procedure
  // still has to see the messages, its last ones above all, which free it.
  if (!self) return prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
  return self->OnPictureMessage(hWnd, uMsg, wParam, lParam, prev);
}

}  // namespace

// Derives the picture, the check mark and the enabled state in one go. The first matching case
// wins, so general obstacles such as missing write permission stand before the saddle and booklet
// rules.
void CControlSetFinishing::PaintStaplePicture() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_bStapleShown) return;
  m_bStaplePictureActive = 1;
  const bool bOn = StapleOn();
  const WORD code = StapleCode();
  const bool bHot = UnderCursor(kPicStaple);
  UINT id = 0;
  bool bChecked = bOn, bEnabled = true, bOverlay = true;
  if (!m_pPrinterData->HasWritePermission()) {
    id = bOn ? 50739 : 50740;
    bEnabled = false;
  } else if (PdlClass() == 7) {
    id = 50740;
    bChecked = false;
    bEnabled = false;
    bOverlay = false;
  } else if (m_bStapleDisabled) {
    id = 50740;
    bEnabled = false;
  } else if (bOn && code == kStapleSaddle && (!IsStapleAvailable() || BookletOn())) {
    id = 50739;
    bEnabled = false;
  } else if (bOn) {
    id = bHot ? 50735 : 50736;
  } else if (code == kStapleSaddle && BookletOn() && BookletMode() == 1) {
    // The staple is off here but saddle stapling is prepared, so whether it may be switched on
    // depends on a tray that can fold.
    bEnabled = HasFoldingOutputTray();
    id = !bEnabled ? 50740 : bHot ? 50737 : 50738;
  } else if (BookletOn() && BookletMode() != 1) {
    id = 50739;
    // In these booklet modes the box is shown checked although the staple flag is off, and the
    // user cannot alter it.
    bChecked = true;
    bEnabled = false;
  } else {
    id = bHot ? 50737 : 50738;
  }
  // The flag was set at the start for the normal case. Clearing it keeps the pointer from causing
  // page repaints over a dead picture.
  if (!bEnabled) m_bStaplePictureActive = 0;
  CheckDlgButton(h, kStapleCheck, bChecked ? BST_CHECKED : BST_UNCHECKED);
  if (bEnabled && m_bEditable) EnableDlgItem(h, kStapleCheck);
  else DisableDlgItem(h, kStapleCheck);
  ShowPicture(kPicStaple, id, bOverlay && IsPictureUnitMissing(kPicStaple));
}

// Lists all settings that exclude a finishing edge. It reads m_pdMain unchecked, so the caller has
// to make sure that the pointer is set.
bool CControlSetFinishing::FeedEdgeChoosable() {
  const PDMAIN& m = *m_pdMain;
  return (!m_bSeparationChosen || Fold9162Chosen()) && !(StapleOn() && StapleCode() == kStapleSaddle) &&
         !((m.wFullBleed & 1u) && HeaderHas(model_header::kFullBleedRestriction)) && !m.TabPrintSettings.bTabInsert &&
         (!BookletOn() || BookletMode() == 1) && !(HeaderHas(model_header::kBiFoldUnit) && BiFoldOn()) &&
         !(HeaderHas(model_header::kTriFoldUnit) && TriFoldOn()) && !(HeaderHas(model_header::kZFoldUnit) && ZFoldOn()) &&
         !IsLongPaper();
}

void CControlSetFinishing::PaintFeedEdgePicture() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !HasEdgeUnit()) return;
  m_bEdgePictureActive = 1;
  const bool bOn = EdgeOn();
  UINT id = 50752;
  bool bChecked = false, bEnabled = false;
  if (!m_pPrinterData->HasWritePermission() || m_pPrinterData->CheckModelCapability()) {
    id = bOn ? 50751 : 50752;
    // A read-only page still shows the real setting. When the edge is merely excluded by other
    // settings, the starting values apply and it is shown as off.
    bChecked = bOn;
  } else if (PdlClass() != 7 && FeedEdgeChoosable()) {
    const bool bHot = UnderCursor(kPicEdge);
    id = bOn ? (bHot ? 50747 : 50748) : (bHot ? 50749 : 50750);
    bChecked = bOn;
    bEnabled = true;
  }
  if (!bEnabled) m_bEdgePictureActive = 0;
  CheckDlgButton(h, kEdgeCheck, bChecked ? BST_CHECKED : BST_UNCHECKED);
  if (bEnabled && m_bEditable) EnableDlgItem(h, kEdgeCheck);
  else DisableDlgItem(h, kEdgeCheck);
  ShowPicture(kPicEdge, id);
}

// ---- Check boxes on high-density screens ----------------------------------------------

void CControlSetFinishing::NudgeControlsA() {
  HWND h = GetPageWindow();
  if (!h) return;
  const BYTE lang = static_cast<BYTE>(m_wLanguage & 0xFF);
  if (lang == 1 || lang == 13) {
    ResizeDlgItem(h, kEdgeCheck, -1, -1);
    // Calling this again also re-reads the printer data and the language. Both checked templates
    // belong to languages 1 and 13: 11246 for both fold units, 11243 otherwise.
    const UINT nTemplate = GetTemplateId();
    if (nTemplate == 11243) MoveDlgItem(h, kEdgeCheck, 2, -6);
    else if (nTemplate == 11246) MoveDlgItem(h, kEdgeCheck, 2, -5);
    MoveDlgItem(h, kStapleCheck, 0, -6);
    MoveDlgItem(h, kTriFoldCheck, 0, -5);
    MoveDlgItem(h, kBiFoldCheck, 0, -6);
    // Leaves here so that the common offsets at the end are not added to the ones just applied.
    return;
  }
  if (lang == 18) {
    if (BothFoldUnits()) {
      MoveDlgItem(h, kStapleCheck, 1, -8);
    } else {
      if (HasEdgeUnit()) {
        // The offsets add up: with the shared move further down, the edge check box ends 4 to the
        // right and 7 up, from (3, 1) and (1, -8).
        MoveDlgItem(h, kEdgeCheck, 3, 1);
        ResizeDlgItem(h, kEdgeCheck, -2, 5);
      }
      MoveDlgItem(h, kStapleCheck, 2, -7);
      ResizeDlgItem(h, kStapleCheck, -1, 3);
    }
  } else {
    MoveDlgItem(h, kStapleCheck, 2, -7);
  }
  MoveDlgItem(h, kEdgeCheck, 1, -8);
  MoveDlgItem(h, kTriFoldCheck, 0, -8);
  MoveDlgItem(h, kBiFoldCheck, 0, -8);
  ResizeDlgItem(h, kSettingsLine, 0, -20);
}

void CControlSetFinishing::NudgeControlsB() {
  HWND h = GetPageWindow();
  if (!h) return;
  const BYTE lang = static_cast<BYTE>(m_wLanguage & 0xFF);
  if (lang == 1 || lang == 13) {
    // The four boxes move alike except kBiFoldCheck, which goes 3 instead of 4 to the right. The
    // Default button keeps its place in this branch, unlike in the other two.
    for (INT id : {kEdgeCheck, kTriFoldCheck, kBiFoldCheck, kStapleCheck}) {
      ResizeDlgItem(h, id, -2, 0);
      MoveDlgItem(h, id, id == kBiFoldCheck ? 3 : 4, -2);
    }
  } else if (lang == 18) {
    if (BothFoldUnits()) {
      MoveDlgItem(h, kStapleCheck, 0, -5);
      MoveDlgItem(h, kEdgeCheck, 0, -5);
    } else {
      if (HasEdgeUnit()) {
        MoveDlgItem(h, kEdgeCheck, 1, -5);
        ResizeDlgItem(h, kEdgeCheck, 0, 6);
      } else {
        MoveDlgItem(h, kEdgeCheck, 0, -5);
      }
      MoveDlgItem(h, kStapleCheck, 2, -3);
      ResizeDlgItem(h, kStapleCheck, -1, 4);
    }
    MoveDlgItem(h, kTriFoldCheck, 0, -5);
    MoveDlgItem(h, kBiFoldCheck, 0, -5);
    MoveDlgItem(h, kDefaultButton, 0, -25);
  } else {
    for (INT id : {kEdgeCheck, kTriFoldCheck, kBiFoldCheck, kStapleCheck}) MoveDlgItem(h, id, 0, -5);
    MoveDlgItem(h, kDefaultButton, 0, -25);
  }
  MoveDlgItem(h, kDefaultsRestored, 0, -25);
  ResizeDlgItem(h, kSettingsLine, 0, -30);
}

void CControlSetFinishing::PaintSeparationPictures() {
  if (!m_pdMain) return;
  const DWORD f = m_pdMain->dwFlags;
  // Offset has precedence: if both flags are set, rotate does not count as chosen. A flag has
  // effect only if the choice is offered and its control exists on the page.
  const bool bOffsetChosen = m_bOffsetOffered && m_bHasOffsetControl && (f & kOffsetSeparation);
  const bool bRotateChosen = !bOffsetChosen && m_bRotateOffered && m_bHasRotateControl && (f & kRotateSeparation);
  UINT none = 0, offset = 0, rotate = 0;
  if (!m_pPrinterData->HasWritePermission()) {
    if (bOffsetChosen) {
      none = 50710, offset = 50699, rotate = 50704;
    } else if (bRotateChosen) {
      none = 50710, offset = 50698, rotate = 50705;
    } else if (m_bHasOffsetControl || m_bHasRotateControl) {
      none = 50711, offset = 50698, rotate = 50704;
    }
  } else if (m_bSeparationOffered && m_bSortDisabled) {
    // All three pictures take their disabled look when separation is offered but blocked at the
    // moment.
    none = 50711, offset = 50698, rotate = 50704;
  } else if (m_bSeparationOffered) {
    const UINT offsetOther = m_bOffsetOffered ? 50697 : 50698;
    const UINT rotateOther = m_bRotateOffered && m_bRotateUsable ? 50703 : 50704;
    // With offset chosen and rotate usable, the three pictures become 50709, 50701 and 50703.
    none = (bOffsetChosen || bRotateChosen) ? 50709 : 50713;
    offset = bOffsetChosen ? 50701 : offsetOther;
    rotate = bRotateChosen ? 50707 : rotateOther;
  }
  const bool bUsable = m_pPrinterData->HasWritePermission() && m_bSeparationOffered && !m_bSortDisabled;
  m_bNonePictureActive = bUsable;
  m_bOffsetPictureActive = bUsable && m_bOffsetOffered;
  m_bRotatePictureActive = bUsable && m_bRotateOffered && m_bRotateUsable;
  ShowPicture(kPicNoSeparation, none);
  // Picture 0 leaves a control that is not part of this page without a hover picture.
  ShowPicture(kPicOffset, m_bHasOffsetControl ? offset : 0);
  ShowPicture(kPicRotate, m_bHasRotateControl ? rotate : 0);
}

void CControlSetFinishing::OnHotKey(LPARAM) {
  // The page registers no hot key of its own: the buttons take Enter and the
  // dialog manager's mnemonics. A hot key sent to the page is ignored.
}

// Returns true when the command has been dealt with and must not reach the sheet's own procedure.
bool CControlSetFinishing::OnSheetCommand(HWND hCtrl) {
  CPanelDlg* pPanel = Panel();
  CApiUIManager* pManager = GetSheetManager();
  if (!pPanel || !pManager) return false;
  if (hCtrl == pManager->GetExtraButtonWindow()) {
    if (IsPanelShown()) {
      pPanel->Hide();
    } else {
      // The panel's window is created on first use, with the settings current at that time.
      if (!pPanel->IsCreated()) pPanel->Create(GetPageWindow(), m_pdMain, GetUIManager());
      pPanel->Show();
    }
    SetPanelShown(!IsPanelShown());
    // Gives the focus back to the button, since showing the panel may have taken it.
    if (hCtrl) SetFocus(hCtrl);
    return true;
  }
  // The page's state is saved before the About window comes up. A successful save returns false
  // here, which lets the sheet carry on with the command.
  if (hCtrl && hCtrl == pManager->GetAboutWindow()) return !DeActivate(0);
  return false;
}

void CControlSetFinishing::OnSheetMove(HWND hSheet, LPARAM lParam) {
  CPanelDlg* pPanel = Panel();
  // A hidden panel is not moved along.
  if (pPanel && pPanel->IsShown()) pPanel->FollowSheet(hSheet, lParam);
}

LRESULT CControlSetFinishing::MyPropSheetProc_Finishing(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // A window procedure has no object of its own, so the tab is looked up by the name that
  // NameTabOnSheet left on the sheet. Null means that the tab has gone or another kind of tab is
  // active.
  auto* self = dynamic_cast<CControlSetFinishing*>(TabNamedBySheet(hWnd));
  if (self) {
    switch (uMsg) {
      case WM_MOVE: self->OnSheetMove(hWnd, lParam); return 0;
      case WM_HELP: self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), 0); return 1;
      case WM_COMMAND:
        // Commands without a window (OK and Cancel from the keyboard) are the
        // sheet's.
        if (lParam && self->OnSheetCommand(reinterpret_cast<HWND>(lParam))) return 1;
        break;
      default: break;
    }
  }
  // Read after the switch on purpose: OnSheetCommand can run DeActivate, which unhooks the
  // procedure and works on this very member.
  WNDPROC prev = self ? self->m_pfnSheetProc : nullptr;
  if (!prev) prev = SheetFallbackProcedure(hWnd, &CControlSetFinishing::MyPropSheetProc_Finishing);
  // If the fallback led back to this procedure, the call below would recurse without end, so the
  // message is dropped with a debug line instead.
  if (!prev || prev == &CControlSetFinishing::MyPropSheetProc_Finishing) {
    OutputDebugStringA("MyPropSheetProc_Finishing(): no previous procedure\n");
    return 0;
  }
  return CallWindowProcW(prev, hWnd, uMsg, wParam, lParam);
}
