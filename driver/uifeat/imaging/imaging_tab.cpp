// The Imaging tab's object: template choice, the page initialisation,
// activation and deactivation, the colour-mode commands and the print text
// as black, image option 2 and print grays check boxes.
#include "imaging/imaging_bits.h"
#include "imaging/imaging_tab.h"

#include "framework/printer_data_api.h"
#include "layout/layout_tab.h"
#include "framework/ui_manager_api.h"
#include "platform/debug.h"
#include "platform/locale.h"
#include "platform/msgbox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace imaging;
using namespace imaging::bits;

namespace imaging {

namespace {
// The index is the entry's position in kPlaneList, which FillDualColorPlaneList fills with texts
// 9130 to 9135 in that order, so the codes and texts must be reordered together. Position 2 holds
// code 1 and shows text 9132. No entry is 0, which lets DualColorPlaneCode return 0 for a position
// outside the list.
constexpr DWORD kPlaneCodes[] = {4, 2, 1, 3, 5, 6};
}  // namespace

namespace {
// Indexed by the colour-reproduction choice that m_nColorRepro holds. Index 6 holds -1, the same
// value ColorReproductionCode gives for an index outside the table, so -1 means "no code" in both
// cases.
constexpr INT kReproCodes[] = {0, 1, 2, 3, 10, 11, -1, 12, 13, 14, 15};
}  // namespace

// The bound 10 is the last index of the eleven table entries and has to grow with the table. Index
// 7 gives 12; index 11 or a negative index gives -1.
INT ColorReproductionCode(INT nIndex) { return nIndex >= 0 && nIndex <= 10 ? kReproCodes[nIndex] : -1; }

// A position outside 0 to 5, such as the CB_ERR (-1) a combo box returns without a selection,
// gives 0.
DWORD DualColorPlaneCode(INT nPosition) {
  return nPosition >= 0 && nPosition < 6 ? kPlaneCodes[nPosition] : 0;
}

// Searches the table backwards from code to position. The codes are distinct, so at most one
// position matches: code 5 gives 4, while 0 or 7 gives -1.
INT DualColorPlanePosition(DWORD dwCode) {
  for (INT i = 0; i < 6; ++i)
    if (kPlaneCodes[i] == dwCode) return i;
  return -1;
}

// b is the low byte of the language word. The system flags matter only for 18, 193 and the default
// case. There Vista is tested before Windows 2000, because a Vista system also satisfies the
// Windows 2000 test and would otherwise get 11725 instead of 11726.
UINT ImagingTemplateFor(BYTE b, bool bVista, bool bWin2000, bool bWin10) {
  switch (b) {
    case 1:
    case 13:
    case 41: return 11755;
    case 17: return 11729;
    case 18: return bWin10 ? 11725 : 11730;
    case 192: return 11728;
    case 193: return bWin10 ? 11725 : 11727;
    default: return bVista ? 11726 : bWin2000 ? 11725 : 11731;
  }
}

}  // namespace imaging

namespace {

// The two bits act as one switch: DeActivate sets or clears both from m_bGloss.
constexpr WORD kGlossBits = (1u << 5) | (1u << 13);  // +428
constexpr WORD kImageOption2Bit = 1u << 10;
constexpr DWORD kLockColorOption = 1u << 19;
constexpr DWORD kLockWordIdtBit = 1u << 1;  // lock word +1920
// The name under which the stored password is looked up. BindLockIcon shows the icon and
// CheckControlAccess asks for the password only while a value is stored under it.
constexpr char kIdtPasswordValue[] = "IDTPassword";
// The setup locks the right password lifts (besides the black-and-white
// lock, which goes only while the page-state value is set).
constexpr DWORD kLiftedLocks = kAdminFlagLockA | kAdminFlagLockB | kAdminFlagSecurityEditLock | kAdminFlagLockC |
                               kAdminFlagSecurityLock | kAdminFlagSecurityForced | kAdminFlagIdtPassword |
                               kAdminFlagWatermarkWithoutPoster;
// Controls the right password enables where the page has them.
constexpr INT kUnlockedControls[] = {1476, 1460, 1065, 1461, 1462, 1128, 1079, 1692};

// Languages for which a user's own language choice is not followed. GetTemplateId and
// ResetForPdlClass both ask here, so the template and the TrueType option are chosen for the same
// language.
bool ClearsOverride(BYTE b) {
  switch (b) {
    case 17: case 18: case 192: case 193: case 30: case 42: case 25: case 8: case 1: case 13: return true;
    default: return false;
  }
}

}  // namespace

CApiControlSet* CreateImagingTab(CMainControlSets*) { return new CControlSetImagingv2(); }

// The template number given to the base is the one ImagingTemplateFor yields for the default case
// on Vista or later. GetTemplateId works out the number for the actual language and system.
CControlSetImagingv2::CControlSetImagingv2() : CAPIMainControlSet(kTabId, kPrivateDataId, kHelpContext, 11726) {
  SetPageOrder(1000);
  SetDefaultExtent(240, 150);
}

// The sheet is released first, because MyPropSheetProc_Imaging finds this object through the sheet
// and would otherwise reach it after its destruction. The page window goes next, and the plug-in
// is released only after that window is gone.
CControlSetImagingv2::~CControlSetImagingv2() {
  CApiUIManager* pManager = GetUIManager() ? GetSheetManager() : nullptr;
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr) {
    // The sheet may already have been destroyed while the manager still holds its handle, so the
    // handle is tested before the hook and the name are taken off.
    if (IsWindow(hSheet)) {
      UnhookSheetProcedure(hSheet, &CControlSetImagingv2::MyPropSheetProc_Imaging, &m_pfnSheetProc);
      ForgetTabOnSheet(hSheet);
    }
  }
  HWND hWnd = GetPageWindow();
  if (hWnd && IsWindow(hWnd)) DestroyWindow(hWnd);
  ReleaseRedStampPlugIn();
}

// Besides choosing the template this sets m_pPrinterData, m_pPrinterSetup and m_wLanguage.
// InitPage and LayOutControls later use the language found here, so it has to run before them.
// Without printer data the result is 0.
UINT CControlSetImagingv2::GetTemplateId() {
  m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData) return 0;
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_wLanguage = m_pPrinterData->GetLanguageId();
  if (ClearsOverride(LOBYTE(m_wLanguage))) {
    // This changes the setup record itself: the user's language choice is switched off there, not
    // just ignored for this page.
    if (m_pPrinterSetup) m_pPrinterSetup->bUserSetChange = 0;
  } else if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange) {
    // Only the low word of the user's language replaces the printer's. With a stored value of
    // 0x00010407, m_wLanguage becomes 0x0407 and the template is chosen for byte 7.
    m_wLanguage = LOWORD(m_pPrinterSetup->dwUserLangID);
  }
  return ImagingTemplateFor(LOBYTE(m_wLanguage), IsWinVistaOrLater(), IsWin2000OrLater(), IsWin10OrLater());
}

void CControlSetImagingv2::GetSize(SIZE* pSize) { CAPIMainControlSet::GetSize(pSize); }

// With a parent the page is created, or an existing one moved, then set up and shown. Without a
// parent an existing page is set up and hidden. InitPage does its work once, so repeated calls
// only move, show or hide the window.
bool CControlSetImagingv2::Show(HWND hParent) {
  if (!InitResourceInstance() || !GetPrinterCommonData()) return false;
  if (hParent) {
    if (HWND hWnd = GetPageWindow()) {
      // The existing window is given the new parent instead of being created again, which keeps
      // its controls, subclassing and recorded picture areas.
      SetParent(hWnd, hParent);
    } else if (!CreatePage(hParent)) {
      return false;
    }
    if (!InitPage()) return false;
    ShowPageAtPosition();
    return true;
  }
  // A page that was never created cannot be hidden, so the call fails. The set-up still runs for a
  // page that stays hidden.
  if (!GetPageWindow() || !InitPage()) return false;
  ShowWindow(GetPageWindow(), SW_HIDE);
  return true;
}

void CControlSetImagingv2::DevModeChanged(CApiPrinterData* pPrinterData) {
  // A DEVMODE given to the page refreshes the working copies and takes the
  // resets of the PDL class and the colour-mode option, set up or not. On a
  // page that is set up nothing more: the next entering rebuilds the
  // quality table from the DEVMODE as a new page's set-up does (a custom
  // entry taken from the DEVMODE's resolution here would differ from a new
  // page's over the same DEVMODE).
  ReadMainBlock(pPrinterData);
  // ReadMainBlock leaves m_pdMain null when the block is absent or too small, and nothing below
  // can work without it.
  if (!m_pdMain) return;
  ResetForPdlClass(pPrinterData ? pPrinterData : GetPrinterData());
  if (m_bInitialized) return;
  // Before the set-up the page takes what the quality needs itself, builds
  // the quality table for the DEVMODE and writes the quality back into it;
  // the note makes the next build take the custom entry's resolution from
  // the DEVMODE.
  m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData) return;
  m_pDevMode = m_pPrinterData->GetDevModeW();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  if (!m_pDevMode || !m_pModelHeader || !m_pPrinterSetup || !GetPrinterCommonData()) return;
  // The steps build on each other: the records are loaded, one is selected, custom quality is
  // allowed or not, and the quality is brought into 0 to 3. Only then is the table built and the
  // quality written back.
  LoadQualityRecords();
  SelectQualityRecord();
  UpdateCustomQualityAllowed();
  if (m_nQuality < 0 || m_nQuality > 3) m_nQuality = 0;
  BuildQualityTable();
  ApplyQuality();
  m_bDevModeNoted = true;
}

// Points the page at the current main block and loads the working copies from it. Whatever the
// copies held is overwritten, so choices kept only in them must have been written back first, as
// DeActivate does. A null argument means the page's own printer data.
void CControlSetImagingv2::ReadMainBlock(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
  CApiPrinterData* pd = pPrinterData ? pPrinterData : GetPrinterData();
  PrivateBlockHeader* pBlock = pd ? pd->GetMainPrivateData() : nullptr;
  // A block shorter than PDMAIN is refused, since reading its later fields would run past its end.
  // The pointer leads into the printer data's own block, not to a copy, so each write through
  // m_pdMain changes that block at once.
  m_pdMain = pBlock && pBlock->dwSize >= sizeof(PDMAIN) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  if (!m_pdMain) return;
  m_bTextAsBlack = (m_pdMain->Graphics.wFlags & kTextAsBlackBit) != 0;
  m_bImageOption2 = (m_pdMain->Graphics.wFlags & kImageOption2Bit) != 0;
  m_bPrintGrays = (m_pdMain->dwFlags & kPrintGraysBit) != 0;
  m_nColorRepro = ColorReproductionIndexOf(m_pdMain->Color.dwColorCorrection, m_pdMain->wColorTableId,
                                           Header().Present() && HeaderHas(model_header::kSecurityColorTable));
  ReadColourWorkingCopies();
}

// Removes settings that do not go with the PDL class. Classes 7 and 11 have resets of their own;
// the lean-print reset at the end applies to every class. It works on the block directly, so
// ReadMainBlock must have set m_pdMain before.
void CControlSetImagingv2::ResetForPdlClass(CApiPrinterData* pd) {
  PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (!pSetup || !m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  if (pSetup->bPdlId == 7) {
    m.Color.wFlags = static_cast<WORD>(m.Color.wFlags & ~((1u << 3) | (1u << 11)));
    m.dwFlags &= ~kDeviceFontsOff;
    // Only DMTT_SUBDEV is replaced, by bitmaps for four languages and by downloading for the
    // others. Any other TrueType option stays as it is.
    if (DEVMODEW* pDevMode = pd->GetDevModeW(); pDevMode && pDevMode->dmTTOption == DMTT_SUBDEV) {
      // The UI language as the template choice takes it, without changing
      // the setup record.
      WORD wLanguage = pd->GetLanguageId();
      if (!ClearsOverride(LOBYTE(wLanguage)) && pSetup->bUserSetChange) wLanguage = LOWORD(pSetup->dwUserLangID);
      switch (LOBYTE(wLanguage)) {
        case 17: case 18: case 192: case 193: pDevMode->dmTTOption = DMTT_BITMAP; break;
        default: pDevMode->dmTTOption = DMTT_DOWNLOAD; break;
      }
    }
    if (m.Color.dwColorCorrection & (1u << 3)) {
      // Bit 0 is set and bits 1 to 3 are cleared; higher bits stay. A value of 0x1A becomes 0x1B
      // and then 0x11.
      m.Color.dwColorCorrection = (m.Color.dwColorCorrection | 1u) & ~((1u << 3) | (1u << 1) | (1u << 2));
      m.Color.dwMonitorSimulation &= ~1u;
      const DWORD dwClass = ModelHeader(pd->GetModelHeader()).ImagingModelClass();
      // Tables 21 and 100 are given up only on model classes 4 to 6. Other classes keep them even
      // though the correction options were just reset.
      if (dwClass >= 4 && dwClass <= 6 && (m.wColorTableId == 21 || m.wColorTableId == 100)) m.wColorTableId = 0;
    }
  } else if (pSetup->bPdlId == 11) {
    m.Color.wFlags = static_cast<WORD>(m.Color.wFlags & ~(1u << 4));
    m_bOption1711 = false;
  }
  // Without the option on the model, a lean-print choice carried in by a DEVMODE would stay in
  // force with no control to change it, so both the flag bits and the level are cleared.
  if (!IsColorModeOptionAvailable()) {
    m.dwFlags &= ~kPdMainLeanPrintMask;
    m.LeanPrint.bLevel = 0;
  }
}

// Reads two values from the printer's registry data. A value counts only if the call succeeds and
// exactly a DWORD came back; a missing or differently sized one counts as off.
void CControlSetImagingv2::ReadPrinterSwitches() {
  if (!m_pPrinterData || !m_pdMain) return;
  DWORD dwValue = 0, cb = sizeof(dwValue);
  m_bPantone = m_pPrinterData->GetPrinterRegData("PantoneSupport", &dwValue, &cb) && cb == sizeof(DWORD) && dwValue;
  dwValue = 0;
  // The size is passed by address and may have been changed by the first call, so it is set again
  // before the second.
  cb = sizeof(dwValue);
  const bool bRed = m_pPrinterData->GetPrinterRegData("RedStampEnabled", &dwValue, &cb) && cb == sizeof(DWORD);
  // The result goes into the main block as 0 or 1 and replaces whatever a DEVMODE brought. A model
  // without colour gets 0 even when the registry value is on.
  m_pdMain->bRedStamp = (bRed && HeaderHas(model_header::kColorDevice) && dwValue) ? 1 : 0;
}

// Sets the page up once. The ready flag is set only near the end, so a failure leaves the page
// uninitialised and the next Show tries again from the start.
bool CControlSetImagingv2::InitPage() {
  if (m_bInitialized) return true;
  HWND h = GetPageWindow();
  // 1.
  m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData || !h) return false;
  m_pDevMode = m_pPrinterData->GetDevModeW();
  ReadMainBlock(m_pPrinterData);
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  // Later steps use these pointers without testing them again, so the set-up stops here if one is
  // missing.
  if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader || !GetPrinterCommonData()) return false;
  // 2.
  m_bPrevPdl = m_pPrinterSetup->bPdlId;
  // 3.
  ReadPrinterSwitches();
  // 4 to 6. The sheet's one panel, shown by a sheet command without a window.
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  // The panel must exist before the next call, because OnSheetCommand asks for it without creating
  // it and gives up when there is none. A null control matches the extra button only if the
  // manager has no such button; just then the call toggles the panel.
  GetPanel(true);
  OnSheetCommand(nullptr);
  if (hSheet) NameTabOnSheet(hSheet);
  // 7.
  static const TabTextEntry kLabels[] = {
      {kColorModeTitle, 6400}, {kPlaneLabel, 9136},     {kQualityLabel, 6401}, {kLeanPrintLabel, 6487},
      {kColorReproLabel, 6422}, {kColorSettingsLabel, 6423}, {kTrappingLabel, 6424}, {kCmykLabel, 6483}};
  SetLabelTexts(h, kLabels, static_cast<INT>(sizeof(kLabels) / sizeof(kLabels[0])), true);
  static const TabTextEntry kTexts[] = {{kColorButton, 148},      {kMonoButton, 563},     {kAutoColorButton, 9049},
                                        {kTextAsBlackCheck, 6415}, {kImageOption2Check, 6416},
                                        {kPrintGraysCheck, 6405},  {kDefaultButton, 5903}, {kDualColorButton, 9137},
                                        {kGlossCheck, 6417},       {kLeanPrintSettings, 6425},
                                        {kLeanPrintOff, 562},      {kLeanPrintOn, 561},
                                        {kOption1711Check, 6418},  {kOption1710Check, 6419},
                                        {kOverprintCheck, 8985},   {kSuperResolutionCheck, 9157},
                                        {kHalfSpeedCheck, 6429},   {kFontButton, 6403},
                                        {kGraphicsButton, 6404},   {kRedStampButton, 6022}};
  LoadDlgStrings(h, kTexts, static_cast<INT>(sizeof(kTexts) / sizeof(kTexts[0])));
  // The general text loading above has already filled this check box, so the rearranged text has
  // to be set after it.
  if (LOBYTE(m_wLanguage) == 13) {
    WCHAR text[261] = {};
    LoadTabString(8985, text, 261);
    SetDlgItemTextW(h, kOverprintCheck, MoveCompositePrefix(text).c_str());
  }
  // 8.
  m_bPageState = pManager ? pManager->GetPageMode() : 0;
  // A nonzero page mode makes the page editable even without write permission. Activate can later
  // withdraw this but does not grant it.
  m_bEditable = m_pPrinterData->HasWritePermission() || m_bPageState;
  // A colour model counts as monochrome here when it has the lock option and bit 10 of the setup's
  // option flags is set. The layout and ColorModeCommandsAllowed both follow this result, so it
  // must be known before either is used.
  m_bColorCapable = HeaderHas(model_header::kColorDevice) &&
                    !(HeaderHas(model_header::kColourLockOption) && (m_pPrinterSetup->dwOptionFlags & (1u << 10)));
  // Without auto colour on the model its button goes.
  if (!HeaderHas(model_header::kAutoColorAndGrays)) {
    HideDlgItem(h, kAutoColorButton);
    HideDlgItem(h, kPicAutoColor);
  }
  // The quality table of the PDL class.
  LoadQualityRecords();
  SelectQualityRecord();
  if (m_nQuality < 0 || m_nQuality > 3) m_nQuality = 0;
  InitQualityControls();
  BuildQualityTable();
  ReadColourWorkingCopies();
  InitColourControls();
  // The icon is bound before the layout, because LayOutControls records its picture area only if
  // m_hwndLockIcon is already set.
  BindLockIcon();
  BindRedStampPlugIn();
  LayOutControls();
  SubclassKeyButtons();
  SubclassPictures();
  SubclassLockIcon();
  SetHotKeyLetters();
  // The disabling comes after the controls have been filled and arranged, so a read-only page
  // still shows its settings.
  if (!m_bEditable) DisableAllControls();
  if (PdlClass() == 4) DisableForPdlClass4();
  else if (PdlClass() == 7) DisableForPdf();
  // The flag has to be set before the next call: ColorModeCommandsAllowed is false while it is
  // clear, and UpdateDualColorControls would then disable the dual-colour button.
  m_bInitialized = true;
  UpdateDualColorControls();
  RefreshDefaultButton();
  // Runs after the layout so that the rows are kept where it left them. Activate returns to these
  // places before it arranges the rows again.
  KeepOptionRowPlaces();
  return true;
}

// Leaves m_hwndLockIcon null unless a password is stored, a lock is in force and the password can
// release it. CheckControlAccess later recognises the icon by this handle.
void CControlSetImagingv2::BindLockIcon() {
  HWND h = GetPageWindow();
  if (!h || !m_pPrinterSetup || !m_pModelHeader || !HasStoredPassword(kIdtPasswordValue)) return;
  const DWORD locks = m_pPrinterSetup->sAdminFlags.dwFlags;
  // Each lock counts only where the model has what it locks: the black-and-white lock needs a
  // colour device, the other lock the colour-mode option.
  const bool bColorLock = (locks & kLockBlackAndWhite) && HeaderHas(model_header::kColorDevice);
  const bool bOptionLock = (locks & kLockColorOption) && IsColorModeOptionAvailable();
  // The black-and-white lock is the only one that can stand in the way. If it is set, either the
  // bit in the third flag word or a nonzero page state is needed as well; if it is clear, this
  // condition holds by itself.
  const bool bReleasable = !(locks & kLockBlackAndWhite) ||
                           (m_pPrinterSetup->sAdminFlags3.dwFlags & kLockWordIdtBit) || m_bPageState;
  if (!(bColorLock || bOptionLock) || !bReleasable) return;
  m_hwndLockIcon = GetDlgItem(h, kLockIcon);
  if (!m_hwndLockIcon) return;
  AdjustControlForLanguage(m_hwndLockIcon, 1074);
  // The template keeps the icon hidden until a password protects the locks.
  ShowWindow(m_hwndLockIcon, SW_SHOW);
}

// Arranges the template for the model, language and screen. Distances are measured from the
// controls as they stand at that moment, and moves are relative, so earlier steps affect later
// ones and running it twice would shift controls again.
void CControlSetImagingv2::LayOutControls() {
  HWND h = GetPageWindow();
  if (!h || !m_pPrinterSetup) return;
  // A control that is not on the page counts as 0, so a distance measured to it would be wrong;
  // the ids used below have to be in the template.
  auto top = [&](INT id) {
    RECT r{};
    return GetDlgItemClientRect(id, &r, h) ? r.top : 0;
  };
  auto left = [&](INT id) {
    RECT r{};
    return GetDlgItemClientRect(id, &r, h) ? r.left : 0;
  };
  // The labels take the width of their texts; the picture area of the
  // colour modes is recorded for painting.
  for (PictureRect& p : m_pictureRects) p = {};
  // The slots were just emptied because id 0 marks a free one; areas from an earlier layout would
  // otherwise still be found.
  RecordPictureRect(h, kColorModeArea);
  if (!IsRTLLanguage()) {
    FitDlgItemToText(h, kColorModeTitle, 8);
    FitDlgItemToText(h, kQualityLabel, 16);
    FitDlgItemToText(h, kColorSettingsLabel, 8);
  }
  if (!m_bColorCapable) ArrangeMonochromePage();
  // Without the font settings the buttons and check boxes below the font
  // button take its place.
  if (FontSettingsUnavailable()) {
    HideDlgItem(h, kFontButton);
    DisableDlgItem(h, kFontButton);
    // A hidden button still has its place, so the distance can be measured after hiding it. With
    // the font button at 100 and the graphics button at 120, dy is -20 and the three controls move
    // up by 20.
    const INT dy = top(kFontButton) - top(kGraphicsButton);
    for (INT id : {kGraphicsButton, kGlossCheck, kHalfSpeedCheck}) MoveDlgItem(h, id, 0, dy);
  }
  // Without trapping the rows below the trapping list move up onto it.
  if (!HeaderHas(model_header::kColorTrapping)) {
    // This move adds to the one above. With trapping at 80, font at 100 and graphics at 120, a
    // page without fonts first puts graphics at 100; the -20 found here then takes it to 80. The
    // hidden font button moves along, while the lean-print controls move only in this step.
    const INT dy = top(kTrappingLabel) - top(kFontButton);
    for (INT id : {kFontButton, kGraphicsButton, kGlossCheck, kHalfSpeedCheck, kLeanPrintGroup, kLeanPrintLabel, kPicLeanPrintOff,
                   kLeanPrintOff, kPicLeanPrintOn, kLeanPrintOn, kLeanPrintSettings, kLeanPrintLevelList, kLeanPrintCaption})
      MoveDlgItem(h, id, 0, dy);
  }
  PlaceOverprintBox();
  PlaceOptionBoxes();
  for (INT id : {kDefaultButton, kDefaultPicture, kDefaultFrame}) MoveDlgItem(h, id, 0, 2);
  HideDlgItem(h, kDefaultFrame);
  if (m_pPrinterData && m_pPrinterData->IsHighDpiScreen()) {
    ResizeDlgItem(h, kPageFrame, 0, -20);
  } else if (m_pPrinterData && m_pPrinterData->IsMediumDpiScreen()) {
    // The template leaves Default the room to move up on a medium-DPI screen.
    for (INT id : {kDefaultButton, kDefaultPicture}) MoveDlgItem(h, id, 0, -25);
    ResizeDlgItem(h, kPageFrame, 0, -30);
  }
  ReLayOutControls(h, kHelpContext);
  for (INT id : {kPicColor, kPicMono, kPicAutoColor}) RecordPictureRect(h, id);
  // Without auto colour black and white takes its place. (A monochrome page
  // keeps its colour settings where the monochrome arrangement put them:
  // black and white already stands at the first picture's place, and the
  // distance to the auto-colour picture would carry the list off the page.)
  if (!HeaderHas(model_header::kAutoColorAndGrays) && m_bColorCapable) {
    const INT dx = left(kPicAutoColor) - left(kPicMono);
    for (INT id : {kPicMono, kMonoButton, kMonoFrame}) MoveDlgItem(h, id, dx, 0);
    HideDlgItem(h, kPicAutoColor);
    HideDlgItem(h, kAutoColorButton);
    ForgetPictureRect(kPicAutoColor);
  }
  RecordPictureRect(h, kPicDualColor);
  if (!HeaderHas(model_header::kQualityRecordLift))
    for (INT id : {kPicLeanPrintOff, kPicLeanPrintOn}) RecordPictureRect(h, id);
  // Without a bound icon no area is recorded. When the icon is destroyed later, its area is
  // forgotten with it.
  if (m_hwndLockIcon) RecordPictureRect(h, kLockIcon);
  const BYTE b = LOBYTE(m_wLanguage);
  if (!m_bColorCapable) {
    // The colour-settings caption of a monochrome page by language.
    const LANGID system = GetSystemDefaultLangID();
    switch (b) {
      case 17: ResizeDlgItem(h, kColorCaption, system == 1041 ? -2 : 20, 0); break;
      case 18: ResizeDlgItem(h, kColorCaption, system == 1042 ? 0 : 5, 0); break;
      case 30:
        if (system == 1054) ResizeDlgItem(h, kColorCaption, 12, 0);
        break;
      case 11: ResizeDlgItem(h, kColorCaption, -5, 0); break;
      case 41:
        ResizeDlgItem(h, kColorCaption, 55, 0);
        MoveDlgItem(h, kColorCaption, -55, 0);
        break;
      default: break;
    }
  }
  if (b == 42)
    for (INT id : {kLeanPrintSettings, kFontButton, kGraphicsButton}) ResizeDlgItem(h, id, 30, 0);
  // This widens only the opened list, so long entries can be read while the closed box keeps its
  // place in the layout.
  if (b == 14) SendDlgItemMessageW(h, kColorReproList, CB_SETDROPPEDWIDTH, 200, 0);
}

// Fonts are unavailable on any one of these grounds: the model flag, PDL class 11, or the
// universal driver on a foreign device. Without printer data the last ground does not apply.
bool CControlSetImagingv2::FontSettingsUnavailable() const {
  if (HeaderHas(model_header::kNoQuillcode) || PdlClass() == 11) return true;
  // The universal driver offers fonts only on the maker's own devices.
  return m_pPrinterData && m_pPrinterData->GetUniversalDriverFlag() && !m_pPrinterData->GetUniversalOwnDevice();
}

// Uses the first slot that holds this id or is free. A control that is absent leaves the slot
// unchanged, and a request that finds no slot is dropped without notice.
void CControlSetImagingv2::RecordPictureRect(HWND h, INT nId) {
  for (PictureRect& p : m_pictureRects)
    if (p.nCtrlId == nId || p.nCtrlId == 0) {
      RECT r{};
      if (!GetDlgItem(h, nId) || !GetDlgItemClientRect(nId, &r, h)) return;
      p = {nId, r};
      return;
    }
}

// Clearing the slot sets its id to 0, which makes it free for RecordPictureRect. An id that was
// not recorded changes nothing.
void CControlSetImagingv2::ForgetPictureRect(INT nId) {
  for (PictureRect& p : m_pictureRects)
    if (p.nCtrlId == nId) p = {};
}

// The pointer leads into the page's own table, so it must not be kept across a call that records
// or forgets areas. Null means that no area is recorded for the control.
const RECT* CControlSetImagingv2::PictureRectOf(INT nId) const {
  for (const PictureRect& p : m_pictureRects)
    if (p.nCtrlId == nId) return &p.rc;
  return nullptr;
}

// Brings both the controls and the settings into line with the colour mode. There are four
// outcomes: the model or XPS rules dual colour out, another PDL cannot print it, it is possible
// but not chosen, or it is chosen. In the last case other settings are switched off too, so this
// is more than a redraw.
void CControlSetImagingv2::UpdateDualColorControls() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pModelHeader || !m_pPrinterSetup) return;
  PDMAIN& m = *m_pdMain;
  const BYTE pdl = m_pPrinterSetup->bPdlId;
  const bool bWrite = m_pPrinterData && m_pPrinterData->HasWritePermission();
  auto clearList = [&] { SendDlgItemMessageW(h, kPlaneList, CB_RESETCONTENT, 0, 0); };
  // Not on the model, or not with XPS: nothing of dual colour shows.
  if (!HeaderHas(model_header::kDualColor) || pdl == 11) {
    for (INT id : {kPlaneList, kPicDualColor, kDualColorButton, kPlaneLabel}) HideDlgItem(h, id);
    for (INT id : {kPlaneList, kPicDualColor, kDualColorButton}) DisableDlgItem(h, id);
    return;
  }
  for (INT id : {kDualColorButton, kPlaneLabel, kPlaneList}) ShowDlgItem(h, id);
  // Only PCL XL and PCL5c print two colours.
  if (pdl != 0 && pdl != 1) {
    if (ColorMode() == kDualColor) {
      // The colour mode is held in the low three bits. Clearing them sets mode 0 and keeps the
      // rest of the word: 0x0C becomes 0x08.
      m.Color.wColorMode = static_cast<WORD>(m.Color.wColorMode & ~7u);
      RefreshPanel();
    }
    clearList();
    for (INT id : {kPlaneList, kDualColorButton, kPicDualColor}) DisableDlgItem(h, id);
    if (bWrite) EnableDlgItem(h, kTextAsBlackCheck);
    return;
  }
  if (ColorModeCommandsAllowed()) EnableDlgItem(h, kPicDualColor), EnableDlgItem(h, kDualColorButton);
  else DisableDlgItem(h, kDualColorButton);
  if (ColorMode() != kDualColor) {
    if (bWrite && m_bEditable) EnableDlgItem(h, kTextAsBlackCheck);
    // The block's bit is written again from the working copy, so the check box, the copy and the
    // block agree after this branch.
    m.Graphics.wFlags = static_cast<WORD>(m_bTextAsBlack ? (m.Graphics.wFlags | kTextAsBlackBit)
                                                         : (m.Graphics.wFlags & ~kTextAsBlackBit));
    CheckDlgButton(h, kTextAsBlackCheck, m_bTextAsBlack ? BST_CHECKED : BST_UNCHECKED);
    DisableDlgItem(h, kPlaneList);
    clearList();
    return;
  }
  // Dual colour: the colours are chosen, text as black goes off.
  if (bWrite && m_bEditable) {
    // This only notes a pending change. The Default button is compared later, when OnCommand
    // finishes a command.
    MarkChanged();
    EnableDlgItem(h, kDualColorButton);
    EnableDlgItem(h, kPlaneList);
  } else {
    DisableDlgItem(h, kPlaneList);
  }
  FillDualColorPlaneList();
  DisableDlgItem(h, kTextAsBlackCheck);
  // The working copy is cleared along with the block. Otherwise the branch for the other colour
  // modes would write the old choice back as soon as dual colour is left; as it is, the user has
  // to tick the box again.
  m_bTextAsBlack = false;
  m.Graphics.wFlags = static_cast<WORD>(m.Graphics.wFlags & ~kTextAsBlackBit);
  CheckDlgButton(h, kTextAsBlackCheck, BST_UNCHECKED);
  if (m_bPrintGrays) {
    m_bPrintGrays = false;
    m.dwFlags &= ~kPrintGraysBit;
    CheckDlgButton(h, kPrintGraysCheck, BST_UNCHECKED);
  }
  DisableDlgItem(h, kPrintGraysCheck);
}

// Rebuilds the list from empty, so repeated calls do not double the entries. The six texts must be
// added in the order of kPlaneCodes, as the selection is made by position: code 5 selects position
// 4, text 9134.
void CControlSetImagingv2::FillDualColorPlaneList() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  SendDlgItemMessageW(h, kPlaneList, CB_RESETCONTENT, 0, 0);
  for (UINT id = 9130; id <= 9135; ++id) {
    WCHAR text[128] = {};
    LoadTabString(id, text, 128);
    SendDlgItemMessageW(h, kPlaneList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  INT pos = DualColorPlanePosition(m_pdMain->dwDualColor);
  if (pos < 0) {
    // A code outside the list is the first colours.
    pos = 0;
    // The replacement is written into the block, so the setting that is printed matches the entry
    // shown.
    m_pdMain->dwDualColor = DualColorPlaneCode(0);
  }
  // Setting the selection from code sends no CBN_SELCHANGE, so filling the list does not come back
  // as a user's command.
  SendDlgItemMessageW(h, kPlaneList, CB_SETCURSEL, static_cast<WPARAM>(pos), 0);
}

// The position is turned into a code and back as a range check. With no selection, -1 gives code
// 0, which has no position, and the stored colours stay. Position 3 stores code 3.
void CControlSetImagingv2::SetDualColorPlane(INT nPosition) {
  if (m_pdMain && DualColorPlanePosition(DualColorPlaneCode(nPosition)) >= 0)
    m_pdMain->dwDualColor = DualColorPlaneCode(nPosition);
}

// Returns true only when the lock icon was used and the password accepted; OnPageMessage then
// enters the page again. Commands from other controls, or without a control, end at the first
// test.
bool CControlSetImagingv2::CheckControlAccess(HWND hCtrl) {
  if (!hCtrl || hCtrl != m_hwndLockIcon || !HasStoredPassword(kIdtPasswordValue)) return false;
  if (!m_pPrinterData || !m_pPrinterSetup) return false;
  HWND h = GetPageWindow();
  if (!layout::ConfirmIdtPassword(h, m_pdMain, GetUIManager(), m_pPrinterData, this)) return false;
  HWND hIcon = m_hwndLockIcon;
  // The member is cleared before the window is destroyed, so messages sent during the destruction
  // no longer find the icon bound.
  m_hwndLockIcon = nullptr;
  DestroyWindow(hIcon);
  ForgetPictureRect(kLockIcon);
  // This is a reference into the setup record, so the locks are lifted there and the next entering
  // sees them gone.
  DWORD& locks = m_pPrinterSetup->sAdminFlags.dwFlags;
  if (m_bPageState) {
    if (m_pdMain) {
      m_pdMain->bIdTrackingUnlocked = 1;
      m_pdMain->bColorLockReleased = 1;
    }
    locks &= ~kLockBlackAndWhite;
  }
  locks &= ~kLiftedLocks;
  for (INT id : kUnlockedControls)
    if (h && GetDlgItem(h, id)) EnableDlgItem(h, id);
  return true;
}

// The common gate for colour-mode commands. It is false until the set-up is complete, and also on
// a monochrome page, under the black-and-white lock or policy, and on a page that may not be
// edited.
bool CControlSetImagingv2::ColorModeCommandsAllowed() const {
  return m_bInitialized && m_bColorCapable && m_pPrinterSetup && m_pdMain &&
         !(m_pPrinterSetup->sAdminFlags.dwFlags & kLockBlackAndWhite) &&
         !(m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceBlack) && m_bEditable;
}

// The boxes follow the working copies, not the other way round. Setting a check from code sends no
// click, so this can be called from within a command.
void CControlSetImagingv2::RefreshChecks() {
  HWND h = GetPageWindow();
  CheckDlgButton(h, kTextAsBlackCheck, m_bTextAsBlack ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, kImageOption2Check, m_bImageOption2 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, kPrintGraysCheck, m_bPrintGrays ? BST_CHECKED : BST_UNCHECKED);
}

void CControlSetImagingv2::RefreshPanel() {
  if (m_pDevMode && m_pdMain) UpdatePanel(m_pDevMode, m_pdMain);
}

void CControlSetImagingv2::MarkChanged() {
  // The Default button follows the comparison with the defaults once the
  // command has written its settings.
  if (m_bEditable && m_bInitialized) m_bChangePending = true;
}

// Reads the block again first, so working copies not yet written back are lost. The check boxes
// are set twice, the second time to show the copies as the colour-mode rules left them.
void CControlSetImagingv2::RefreshAllControls() {
  ReadMainBlock(m_pPrinterData);
  if (!m_pdMain) return;
  RefreshChecks();
  UpdateDualColorControls();
  RefreshQualityControls();
  RefreshColourControls();
  UpdateColorModeControls();
  RefreshChecks();
  UpdatePrintGraysState();
  ArrangeOptionRows();
  UpdateOverprintState();
  UpdateSuperResolutionState();
  UpdateColorModeButtons();
  RefreshPanel();
}

// Enters the page: fetches the data again, applies the rules to the settings and only then fills
// the controls from them. The disabling steps come late because the refreshes before them may
// enable controls. Each early return after the guard still restores the entering state.
bool CControlSetImagingv2::Activate(UINT) {
  if (!m_bInitialized) return false;
  // The lists' fillings are compared only within one entering: nothing but
  // the page itself changes its lists before it returns.
  struct Entering {
    CControlSetImagingv2* p;
    bool bWas;
    // The earlier value is kept and put back, so an entering nested in another does not end the
    // outer one's state.
    explicit Entering(CControlSetImagingv2* page) : p(page), bWas(page->m_bEntering) {
      p->m_bEntering = true;
      Forget();
    }
    ~Entering() {
      p->m_bEntering = bWas;
      Forget();
    }
    void Forget() { p->m_settingsFill.bValid = p->m_reproFill.bValid = false; }
  } entering(this);
  m_pDevMode = m_pPrinterData->GetDevModeW();
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  ReadMainBlock(m_pPrinterData);
  // The result is still true, but the page has not hooked the sheet or registered its hot keys in
  // this case.
  if (!m_pdMain || !m_pDevMode || !m_pPrinterSetup) return true;
  // The dual-colour controls for the colour mode entered with, before any
  // rule of this entering changes it (dual colour takes its colours and
  // drops text as black, as at the set-up).
  UpdateDualColorControls();
  // Kept in a variable because the quality rules ask twice, on both sides of the constraints, and
  // m_bPrevPdl must not be updated before the second use.
  const bool bPdlChanged = m_pPrinterSetup->bPdlId != m_bPrevPdl;
  if (bPdlChanged) {
    if (m_pPrinterSetup->bPdlId == 0 || m_pPrinterSetup->bPdlId == 3) m_bCustomDialog = true;
    SelectQualityRecord();
    UpdateCustomQualityAllowed();
    ApplyDefaultQuality();
    BuildQualityTable();
    ApplyQuality();
  }
  CApiUIManager* pManager = GetSheetManager();
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr) {
    NameTabOnSheet(hSheet);
    HookSheetProcedure(hSheet, &CControlSetImagingv2::MyPropSheetProc_Imaging, &m_pfnSheetProc);
  }
  // The printer's Pantone and red-colour switches, whatever a DEVMODE given
  // since holds.
  ReadPrinterSwitches();
  // The settings lock holds the imaging settings at their defaults before
  // anything is read back into the controls.
  ApplyConstraints();
  // The constraints run before and after these two steps, because holding the settings at their
  // defaults can write values that the constraints have to limit again.
  UpdateBasicDefaultFlag();
  ApplyOrMarkImagingDefaults();
  ApplyConstraints();
  m_bPainted = false;
  if (bPdlChanged) ApplyPdlQualityDefaults();
  AdjustQualityForPdl();
  // The quality was possibly changed by the constraints and the PDL rules above, so the record is
  // selected and the table built again even if that was already done for a changed PDL.
  SelectQualityRecord();
  UpdateCustomQualityAllowed();
  BuildQualityTable();
  // The black-and-white lock, the policy and a monochrome model keep black
  // and white.
  if (!m_bColorCapable || (m_pPrinterSetup->sAdminFlags.dwFlags & kLockBlackAndWhite) ||
      (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceBlack))
    m_pdMain->Color.wColorMode = static_cast<WORD>((m_pdMain->Color.wColorMode & ~7u) | kBlackAndWhite);
  m_bPrevPdl = m_pPrinterSetup->bPdlId;
  // Permission can be lost between two enterings. This only takes editing away; InitPage is where
  // it is granted.
  if (!m_pPrinterData->HasWritePermission() && !m_bPageState) m_bEditable = false;
  // The lock icon stays only while the ID-tracking password protects the
  // locks.
  if (m_hwndLockIcon && !(m_pPrinterSetup->sAdminFlags.dwFlags & kAdminFlagIdtPassword)) {
    HWND hIcon = m_hwndLockIcon;
    m_hwndLockIcon = nullptr;
    DestroyWindow(hIcon);
    ForgetPictureRect(kLockIcon);
  }
  // The option rows are placed from where the initialisation left them.
  PutOptionRowsInPlace();
  RefreshChecks();
  UpdateDualColorControls();
  RefreshQualityControls();
  RefreshColourControls();
  // The colour-mode rules, print grays and the arrangement of the option
  // rows for the colour mode entered with.
  ApplyForcedMonochrome();
  UpdateColorModeControls();
  RefreshChecks();
  UpdatePrintGraysState();
  ArrangeOptionRows();
  RefreshDefaultButton();
  DisableForPdlClass();
  RefreshFontAndGraphicsButtons();
  UpdateColorModeButtons();
  // Tests the permission alone, so a page kept editable only by its page state is disabled here as
  // well.
  if (!m_pPrinterData->HasWritePermission()) DisableAllControls();
  UpdateOverprintState();
  RefreshRedStampButton();
  CPanelDlg* pPanel = GetPanel(false);
  SetPanelShown(pPanel && pPanel->IsShown());
  // List 1077's availability, the disable set of a page that may not be
  // edited and the colour-mode buttons once more, over everything above.
  UpdateColorSettingsListState();
  if (!m_bEditable) DisableAllControls();
  ApplyColorListSelection();
  UpdateColorModeButtons();
  RefreshPanel();
  // Hot keys are registered last, when the controls they act on are in their final state.
  // DeActivate and OnDestroyPage remove them.
  RegisterHotKeys(true);
  return true;
}

// The settings lock holds the imaging settings at their defaults; without
// it the imaging mark follows whether they are.
void CControlSetImagingv2::ApplyOrMarkImagingDefaults() {
  if (m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock)) ApplyImagingDefaults();
  else UpdateImagingDefaultFlag();
}

void CControlSetImagingv2::DisableForPdlClass() {
  const BYTE pdl = PdlClass();
  if (pdl != 4 && pdl != 7) return;
  // Bit 3 of the colour correction is checked before the controls are disabled, because afterwards
  // the user could not take the choice back.
  if (m_pdMain && (m_pdMain->Color.dwColorCorrection & (1u << 3))) ResetColorCorrection();
  if (pdl == 4) DisableForPdlClass4();
  else DisableForPdf();
}

// Leaves the page: writes the working copies into the block, applies the defaults and constraints
// to the result, then releases the sheet and the hot keys. The result is true on both paths, so
// leaving is not refused here.
bool CControlSetImagingv2::DeActivate(UINT) {
  if (!m_bInitialized || !m_pdMain) return true;
  PDMAIN& m = *m_pdMain;
  m_bPainted = false;
  ApplyQuality();
  ClearPdlChangeMarkers();
  m.Color.wFlags = static_cast<WORD>(m_bGloss ? (m.Color.wFlags | kGlossBits) : (m.Color.wFlags & ~kGlossBits));
  m.Graphics.wFlags = static_cast<WORD>(m_bTextAsBlack ? (m.Graphics.wFlags | kTextAsBlackBit)
                                                       : (m.Graphics.wFlags & ~kTextAsBlackBit));
  m.Graphics.wFlags = static_cast<WORD>(m_bImageOption2 ? (m.Graphics.wFlags | kImageOption2Bit)
                                                        : (m.Graphics.wFlags & ~kImageOption2Bit));
  m.dwFlags = m_bPrintGrays ? (m.dwFlags | kPrintGraysBit) : (m.dwFlags & ~kPrintGraysBit);
  WriteColourWorkingCopies();
  // The colour reproduction: colour correction has no reproduction code;
  // any other choice drops the correction options, and black and white
  // (unless the settings lock holds the colour values) reproduces with the
  // first table.
  if (m_nColorRepro == kColorCorrectionIndex) {
    // Bit 0 cleared marks the colour-correction choice; the branch below sets it again for the
    // other choices. The table id stays as it was, since this choice has no code to store.
    m.Color.dwColorCorrection &= ~1u;
  } else if (m_nColorRepro >= 0) {
    // Sets bit 0 and clears bits 1 to 3, so 0x0A becomes 0x0B and then 0x01. A negative choice
    // reaches neither branch and leaves these settings alone.
    m.Color.dwColorCorrection = (m.Color.dwColorCorrection | 1u) & ~0xEu;
    m.Color.dwMonitorSimulation &= ~1u;
    if (ColorMode() == kBlackAndWhite && m_pPrinterSetup && !(m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock))
      m_nColorRepro = 0;
    m.wColorTableId = static_cast<WORD>(ColorReproductionCode(m_nColorRepro));
  }
  // The default flags are worked out only now, because they have to reflect the values just
  // written and not those from before.
  UpdateBasicDefaultFlag();
  ApplyOrMarkImagingDefaults();
  ApplyConstraints();
  CApiUIManager* pManager = GetSheetManager();
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr)
    UnhookSheetProcedure(hSheet, &CControlSetImagingv2::MyPropSheetProc_Imaging, &m_pfnSheetProc);
  RegisterHotKeys(false);
  return true;
}

// The caller must have a main block; OnCommand sees to that. Choosing the mode already set marks
// no change, but the controls are still refreshed so that the buttons show the right state.
void CControlSetImagingv2::SetColorMode(WORD wMode) {
  PDMAIN& m = *m_pdMain;
  if ((m.Color.wColorMode & 7u) != wMode) {
    MarkChanged();
    // Only the low three bits change: 0x0A with mode 1 becomes 0x09. Dual colour has no refresh
    // variant below; UpdateDualColorControls handles it afterwards.
    m.Color.wColorMode = static_cast<WORD>((m.Color.wColorMode & ~7u) | wMode);
    if (wMode == kFullColor) RefreshForColorMode(RefreshVariant::kFullColor);
    else if (wMode == kBlackAndWhite) RefreshForColorMode(RefreshVariant::kBlackAndWhite);
    else if (wMode == kAutoColor) RefreshForColorMode(RefreshVariant::kAutoColor);
  }
  RefreshChecks();
  UpdateDualColorControls();
  UpdateColorModeButtons();
  RefreshPanel();
}

// Flips the working copy without reading the check box, and RefreshChecks sets the box from the
// copy at the end. It must therefore run once per click, or the choice is reversed.
void CControlSetImagingv2::OnTextAsBlackOrGrays(bool bGrays) {
  PDMAIN& m = *m_pdMain;
  if (bGrays) {
    m_bPrintGrays = !m_bPrintGrays;
    m.dwFlags = m_bPrintGrays ? (m.dwFlags | kPrintGraysBit) : (m.dwFlags & ~kPrintGraysBit);
    // The TPDL overprints nothing while it prints grays.
    if (m_pPrinterSetup && HeaderHas(model_header::kColorTunerOverprint) && HeaderHas(model_header::kColorDevice) &&
        PdlClass() == 3) {
      HWND h = GetPageWindow();
      // Overprint is offered only with grays off, bit 0 of the raster flags clear and the TPDL
      // option set; one failing condition disables the box.
      if (m_bPrintGrays || (m_pPrinterSetup->dwRasterFlags & 1u) || !(m_pPrinterSetup->wTpdlOptions & kTpdlOption)) {
        DisableDlgItem(h, kOverprintCheck);
      } else {
        EnableIfEditable(kOverprintCheck);
        if (m_bOverprint) UpdateOverprintState();
      }
    }
  } else {
    m_bTextAsBlack = !m_bTextAsBlack;
    m.Graphics.wFlags = static_cast<WORD>(m_bTextAsBlack ? (m.Graphics.wFlags | kTextAsBlackBit)
                                                         : (m.Graphics.wFlags & ~kTextAsBlackBit));
  }
  MarkChanged();
  const WORD mode = ColorMode();
  if ((mode == kFullColor || mode == kAutoColor) && HeaderHas(model_header::kAutoColorAndGrays)) {
    // The auto-colour rule.
    WORD next = mode;
    // At most one of these three rules applies. Turning text as black on gives full colour, even
    // with grays on. Turning grays off gives full colour. Grays on without text as black gives
    // auto colour, whichever box was clicked. With both off after text as black is cleared, the
    // mode stays.
    if (!bGrays && m_bTextAsBlack) next = kFullColor;
    if (bGrays && !m_bPrintGrays) next = kFullColor;
    if (m_bPrintGrays && !m_bTextAsBlack) next = kAutoColor;
    m.Color.wColorMode = static_cast<WORD>((m.Color.wColorMode & ~7u) | next);
    RefreshForColorMode(RefreshVariant::kOption);
  }
  RefreshChecks();
  UpdateColorModeButtons();
  RefreshPanel();
}

// Runs the command, closes it and then updates the Default button once, however many steps marked
// a change. Without a main block nothing is dispatched, which is why the handlers use m_pdMain
// without testing it.
bool CControlSetImagingv2::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!m_pdMain) return true;
  DispatchCommand(wParam, lParam);
  CloseCommand();
  if (m_bChangePending) {
    // Cleared before the update, so a change marked during it is kept for the next command.
    m_bChangePending = false;
    UpdateDefaultButton();
  }
  return true;
}

// The low word names the control and the high word the notification. A picture and its button
// share a case, so both lead to the same action. Permission is tested per command, as some, such
// as the settings dialogs, also run on a page that may not be edited.
void CControlSetImagingv2::DispatchCommand(WPARAM wParam, LPARAM lParam) {
  const INT id = LOWORD(wParam);
  switch (id) {
    case kColorButton:
    case kPicColor:
      if (ColorModeCommandsAllowed()) SetColorMode(kFullColor);
      break;
    case kMonoButton:
    case kPicMono:
      if (ColorModeCommandsAllowed()) SetColorMode(kBlackAndWhite);
      break;
    case kAutoColorButton:
    case kPicAutoColor:
      if (ColorModeCommandsAllowed() && HeaderHas(model_header::kAutoColorAndGrays)) SetColorMode(kAutoColor);
      break;
    case kDualColorButton:
    case kPicDualColor:
      // Dual colour is offered by the model for PCL XL and PCL5c only.
      if (HIWORD(wParam) == BN_CLICKED && ColorModeCommandsAllowed() && HeaderHas(model_header::kDualColor) &&
          m_pPrinterSetup && m_pPrinterSetup->bPdlId <= 1)
        SetColorMode(kDualColor);
      break;
    case kPlaneList:
      if (!m_bInitialized || (HIWORD(wParam) != CBN_SELCHANGE && HIWORD(wParam) != 5)) break;
      // The list is offered only while dual colour may be changed.
      if (ColorMode() != kDualColor || !IsWindowEnabled(GetDlgItem(GetPageWindow(), kPlaneList))) break;
      if (m_pPrinterData->HasWritePermission()) MarkChanged();
      // Without a selection the list returns CB_ERR, which SetDualColorPlane ignores.
      SetDualColorPlane(static_cast<INT>(SendDlgItemMessageW(GetPageWindow(), kPlaneList, CB_GETCURSEL, 0, 0)));
      RefreshPanel();
      break;
    case kTextAsBlackCheck:
      if (m_bEditable) OnTextAsBlackOrGrays(false);
      break;
    case kPrintGraysCheck:
      if (m_bEditable) OnTextAsBlackOrGrays(true);
      break;
    case kQualityList: OnQualityList(HIWORD(wParam), reinterpret_cast<HWND>(lParam)); break;
    case kQualityCustomButton:
      // The button runs the custom quality dialog as its Enter key does.
      if (m_bInitialized && m_bEditable && m_bCustomDialog && m_nQuality == kQualityCustom) OnQualityCustom();
      break;
    case kLeanPrintOff:
    case kPicLeanPrintOff: OnLeanPrintOff(HIWORD(wParam)); break;
    case kLeanPrintOn:
    case kPicLeanPrintOn: OnLeanPrintOn(HIWORD(wParam)); break;
    case kLeanPrintSettings:
      if (m_bInitialized) {
        OnLeanPrintSettings(true);
        // The dialog can alter settings the quality depends on, so the quality is written before
        // the panel is drawn from the block.
        ApplyQuality();
        RefreshPanel();
      }
      break;
    case kLeanPrintLevelList:
      if (m_bInitialized && (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == 5)) OnLeanPrintLevelList();
      break;
    case kGlossCheck:
      if (m_bEditable) OnGloss();
      break;
    case kDefaultButton:
      if (m_bInitialized) OnRestoreDefaults();
      break;
    case kFontButton:
      if (m_bInitialized) OnFontSettings();
      break;
    case kRedStampButton: ShowRedStampSettings(); break;
    case kGraphicsButton:
      if (m_bInitialized) OnGraphicsSettings();
      break;
    case kColorSettingsList: OnColorSettingsList(HIWORD(wParam)); break;
    case kColorReproList:
    case 5122: OnColorReproductionList(HIWORD(wParam)); break;
    case kTrappingList: OnTrappingList(HIWORD(wParam)); break;
    case kCmykList: OnCmykList(HIWORD(wParam)); break;
    case kOverprintCheck:
    case kSuperResolutionCheck:
    case kOption1710Check:
    case kOption1711Check:
    case kHalfSpeedCheck:
      if (m_bEditable) OnOptionCheck(id);
      break;
    case kImageOption2Check:
      if (!m_bEditable) break;
      // This choice is read from the control, which has already changed its own state, unlike the
      // two boxes handled by OnTextAsBlackOrGrays.
      m_bImageOption2 = IsDlgButtonChecked(GetPageWindow(), kImageOption2Check) == BST_CHECKED;
      m_pdMain->Graphics.wFlags = static_cast<WORD>(m_bImageOption2 ? (m_pdMain->Graphics.wFlags | kImageOption2Bit)
                                                                    : (m_pdMain->Graphics.wFlags & ~kImageOption2Bit));
      MarkChanged();
      RefreshPanel();
      break;
    default: break;
  }
}

INT_PTR CControlSetImagingv2::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      // The access check follows the command, and only a successful unlock enters the page again,
      // so that the controls reflect the lifted locks. A command without a control has lParam 0
      // and is turned away by the null test.
      if (CheckControlAccess(reinterpret_cast<HWND>(lParam))) Activate(0);
      return FALSE;
    case WM_PAINT:
      PaintPictures(hWnd);
      // Activate and DeActivate clear this flag, so it tells whether the pictures were painted
      // since the last entering or leaving.
      m_bPainted = true;
      return TRUE;
    case WM_HELP: OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext); return TRUE;
    case WM_CONTEXTMENU: OnContextHelp(reinterpret_cast<HWND>(wParam), kHelpContext); return TRUE;
    case WM_HOTKEY: OnHotKey(lParam); return FALSE;
    case WM_DRAWITEM:
      DrawLeanPrintLevelItem(static_cast<UINT>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return FALSE;
    default: return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
  }
}

// The window can go without the page having been left, so the hot keys are removed here too and
// the panel is destroyed with the page.
void CControlSetImagingv2::OnDestroyPage(HWND) {
  RegisterHotKeys(false);
  DestroyPanel();
}

// Handles the sheet's extra button, which toggles the panel, and its About button. True means the
// command is used up; false lets the sheet's previous procedure have it.
bool CControlSetImagingv2::OnSheetCommand(HWND hCtrl) {
  CPanelDlg* pPanel = GetPanel(false);
  CApiUIManager* pManager = GetSheetManager();
  if (!pPanel || !pManager) return false;
  // Both sides may be null, which is how the call from InitPage can reach this branch.
  if (hCtrl == pManager->GetExtraButtonWindow()) {
    if (IsPanelShown()) {
      pPanel->Hide();
    } else {
      // The panel's window is created only when first shown and is then kept through hiding and
      // showing.
      if (!pPanel->IsCreated()) pPanel->Create(GetPageWindow(), m_pdMain, GetUIManager());
      pPanel->Show();
    }
    SetPanelShown(!IsPanelShown());
    if (hCtrl) SetFocus(hCtrl);
    return true;
  }
  // The settings are written before the About command goes on. DeActivate returns true, so the
  // result here is false and the command still reaches the previous procedure.
  if (hCtrl && hCtrl == pManager->GetAboutWindow()) return !DeActivate(0);
  return false;
}

// Stands in for the sheet's window procedure and finds its page through the name kept on the
// sheet. If the sheet names no tab, or a tab of another class, the cast gives null and the message
// is only passed on.
LRESULT CControlSetImagingv2::MyPropSheetProc_Imaging(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = dynamic_cast<CControlSetImagingv2*>(TabNamedBySheet(hWnd));
  if (self) {
    switch (uMsg) {
      case WM_MOVE: {
        CPanelDlg* pPanel = self->GetPanel(false);
        if (pPanel && pPanel->IsShown()) pPanel->FollowSheet(hWnd, lParam);
        // The move ends here and is not passed to the previous procedure, whether or not a panel
        // is shown.
        return 0;
      }
      case WM_HELP:
        // While the red-colour plug-in's own dialog runs, help is its help.
        self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), self->m_bPlugInBusy ? kRedStampHelpId : 0);
        return 1;
      case WM_COMMAND:
        // Only messages with a control handle are looked at; menu and accelerator commands have
        // lParam 0 and go straight on.
        if (lParam && self->OnSheetCommand(reinterpret_cast<HWND>(lParam))) return 1;
        break;
      default: break;
    }
  }
  WNDPROC prev = self ? self->m_pfnSheetProc : nullptr;
  // Without a page, or with no procedure saved in it, the fallback is asked, so the sheet's
  // messages still reach a procedure after the page has gone.
  if (!prev) prev = SheetFallbackProcedure(hWnd, &CControlSetImagingv2::MyPropSheetProc_Imaging);
  // Calling this same procedure as its own predecessor would recurse without end, so that case is
  // treated like having none.
  if (!prev || prev == &CControlSetImagingv2::MyPropSheetProc_Imaging) {
    OutputDebugStringA("MyPropSheetProc_Imaging(): no previous procedure\n");
    return 0;
  }
  return CallWindowProcW(prev, hWnd, uMsg, wParam, lParam);
}
