// The Imaging page's colour-mode states: which controls each colour mode
// shows, enables, checks or empties, the values it forces, the print-grays
// rule and the colour-mode buttons. The rules run after the page is entered
// and after a colour-mode or option command; the moves of the lower half's
// check boxes that some of them call are in imaging_layout.cpp.
#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "imaging/imaging_bits.h"
#include "imaging/imaging_tab.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"

using namespace imaging;
using namespace imaging::bits;

namespace {

// The model classes whose colour settings list the colour-mode rules enable; full and auto colour
// also fill it for these classes only.
bool IsClassWithColourSettings(DWORD dwClass) { return dwClass == 2 || dwClass == 4 || dwClass == 5 || dwClass == 6; }

}  // namespace

// Not a plain enable: on a page that may not be edited the call actively disables the control, so
// a rule can call it without testing m_bEditable first.
void CControlSetImagingv2::EnableIfEditable(INT nId) {
  HWND h = GetPageWindow();
  if (!h) return;
  // A page that may not be edited keeps everything of its disable set off;
  // the labels of the colour lists are outside it and follow the rules that
  // enable them.
  const bool bLabel = nId == kColorReproLabel || nId == kColorSettingsLabel || nId == kCmykLabel;
  if (m_bEditable || bLabel) EnableDlgItem(h, nId);
  else DisableDlgItem(h, nId);
}

bool CControlSetImagingv2::RedColourInForce() const {
  return m_pdMain && m_pdMain->bRedStamp && m_pdMain->wColorTableId == 15 && ColorMode() != kBlackAndWhite;
}

// Enables by model class: 1711 for every class but 5, 1710 for class 2 alone. It does not disable
// what it skips, so a caller that needs a box off must do that itself, as UpdateColorModeControls
// does.
void CControlSetImagingv2::EnableColorOptionBoxes() {
  HWND h = GetPageWindow();
  if (!h || !m_pModelHeader || PdlClass() == 11) return;
  const DWORD cls = Header().ImagingModelClass();
  if (cls != 5) EnableIfEditable(kOption1711Check);
  if (cls == 2) {
    ShowDlgItem(h, kOption1710Check);
    EnableIfEditable(kOption1710Check);
  }
}

// Changes only the enabled state; hiding the boxes is a separate step.
void CControlSetImagingv2::DisableColorOptionBoxes() {
  HWND h = GetPageWindow();
  if (!h) return;
  DisableDlgItem(h, kOption1711Check);
  DisableDlgItem(h, kOption1710Check);
}

// When a condition fails, the label and list keep their present state; they are not disabled here.
// While the red colour is in force this keeps the list from being switched back on.
void CControlSetImagingv2::EnableColorSettingsControls() {
  const BYTE pdl = PdlClass();
  if (pdl == 7 || pdl == 4 || !m_pPrinterData || !m_pPrinterData->HasWritePermission() || RedColourInForce()) return;
  EnableIfEditable(kColorSettingsLabel);
  EnableIfEditable(kColorSettingsList);
}

void CControlSetImagingv2::EnableColorReproductionControls() {
  const BYTE pdl = PdlClass();
  if (pdl == 7 || pdl == 4 || !m_bColorCapable || !m_pPrinterSetup) return;
  EnableIfEditable(kColorReproLabel);
  // The settings lock holds back the list only; its label has already been enabled.
  if (!(m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock)) EnableIfEditable(kColorReproList);
}

// Takes the colour correction out of pdMain and, if the reproduction list stood on that entry,
// moves the list to entry 0. Call it before that list is emptied, since it may select an item in
// it.
void CControlSetImagingv2::ResetColorCorrection() {
  if (!m_pdMain || !m_pModelHeader) return;
  PDMAIN& m = *m_pdMain;
  // Bit 0 is set and bits 1 to 3 are cleared, the rest stays: 0x8 becomes 0x1 and 0x1A becomes
  // 0x11.
  m.Color.dwColorCorrection = (m.Color.dwColorCorrection | 1u) & ~0xEu;
  m.Color.dwMonitorSimulation &= ~1u;
  const DWORD cls = Header().ImagingModelClass();
  // On these classes tables 21 and 100 fall back to table 0; other tables are kept.
  if ((cls == 4 || cls == 5 || cls == 6) && (m.wColorTableId == 21 || m.wColorTableId == 100)) m.wColorTableId = 0;
  if (m_nColorRepro == kColorCorrectionIndex) {
    m_nColorRepro = 0;
    LONG sel = 0;
    SelectListItemByData(kColorReproList, &sel);
  }
}

// Takes the CMYK mode from pdMain into the page and the list. It does nothing outside PDL class 3,
// so callers need no test of their own.
void CControlSetImagingv2::ShowCmykModeOfMain() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || PdlClass() != 3) return;
  EnableIfEditable(kCmykLabel);
  EnableIfEditable(kCmykList);
  // The mode sits in the top two bits: flags of 0x8000 give 2. It has to be stored before the list
  // is filled, because the filling selects it.
  m_nCmykMode = (m_pdMain->Graphics.wFlags >> 14) & 3u;
  // The filling empties the list first and selects the mode (a mode outside
  // the list selects its first item).
  FillCmykModeList();
}

// Sets the colour lists and option boxes for the mode now in pdMain. RefreshForColorMode calls it
// after hiding and disabling the boxes, so this rule gives them their final state for the mode.
void CControlSetImagingv2::UpdateColorModeControls() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader) return;
  PDMAIN& m = *m_pdMain;
  const DWORD cls = Header().ImagingModelClass();
  const BYTE pdl = PdlClass();
  const bool bSettingsLock = (m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock) != 0;
  auto refill = [&] {
    // An overprinted TPDL job keeps its colour lists as they are.
    if (TpdlOverprintInForce()) return;
    if (IsClassWithColourSettings(cls)) {
      // Under the settings lock the list is still filled, so it shows its value, but it is not
      // enabled.
      if (!bSettingsLock) EnableColorSettingsControls();
      FillColorSettingsList();
    }
    EnableColorReproductionControls();
    FillColorReproductionList();
  };
  auto disableAndEmpty = [&](INT nId) {
    DisableDlgItem(h, nId);
    ClearList(nId);
  };
  // The option check boxes take their saved copies. (Mode 3 keeps 1711
  // enabled on a monochrome page and on model class 5.)
  auto optionBoxes = [&](bool bKeep1711) {
    // Enabling comes first because the tests below take boxes away again for monochrome pages and
    // class 5.
    EnableColorOptionBoxes();
    // Black and white clears the working copies but not the saved ones, so returning to a colour
    // mode brings the user's choice back from here.
    m_bOption1710 = m_bSaved1710;
    m_bOption1711 = m_bSaved1711;
    CheckDlgButton(h, kOption1710Check, m_bOption1710 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(h, kOption1711Check, m_bOption1711 ? BST_CHECKED : BST_UNCHECKED);
    if (cls == 2) {
      ShowDlgItem(h, kOption1710Check);
    } else {
      DisableDlgItem(h, kOption1710Check);
      HideDlgItem(h, kOption1710Check);
    }
    if (!m_bColorCapable) {
      if (!bKeep1711) DisableDlgItem(h, kOption1711Check);
    } else if (!HeaderHas(model_header::kNoOption1711)) {
      ShowDlgItem(h, kOption1711Check);
    }
    // Last on purpose: the show above does not settle the enabled state, and class 5 has to end
    // with 1711 disabled unless the caller keeps it.
    if (cls == 5 && !bKeep1711) DisableDlgItem(h, kOption1711Check);
  };
  auto hideOptionBoxes = [&] {
    for (INT id : {kOption1710Check, kOption1711Check}) {
      DisableDlgItem(h, id);
      HideDlgItem(h, id);
    }
  };
  switch (ColorMode()) {
    case kFullColor:
    case kAutoColor:
      refill();
      if (ColorMode() == kAutoColor) {
        CheckDlgButton(h, kTextAsBlackCheck, m_bTextAsBlack ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(h, kPrintGraysCheck, m_bPrintGrays ? BST_CHECKED : BST_UNCHECKED);
      }
      optionBoxes(false);
      ShowCmykModeOfMain();
      AdjustOptionRowsForMode(ColorMode());
      break;
    case 1:
      // Model classes 1 and 3 keep their reproduction list in this mode; for other classes it is
      // emptied.
      if (cls == 1 || cls == 3) {
        EnableColorReproductionControls();
        FillColorReproductionList();
      } else {
        disableAndEmpty(kColorReproList);
      }
      disableAndEmpty(kColorSettingsList);
      ResetColorListSelection();
      DisableColorOptionBoxes();
      // The boxes are hidden below, yet their working copies and checks still take the saved
      // values, so the options keep the user's choice while out of sight.
      m_bOption1710 = m_bSaved1710;
      m_bOption1711 = m_bSaved1711;
      CheckDlgButton(h, kOption1710Check, m_bOption1710 ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(h, kOption1711Check, m_bOption1711 ? BST_CHECKED : BST_UNCHECKED);
      hideOptionBoxes();
      break;
    case kBlackAndWhite:
      // The correction is undone before the reproduction list is emptied, because the reset may
      // still select entry 0 in it.
      if (m.Color.dwColorCorrection & (1u << 3)) ResetColorCorrection();
      // One grey value other than 0 is enough: brightness 0 with contrast -3 gives 5, both at 0
      // give 0.
      m_nGreyMarker = (m.sMonoBrightness || m.sMonoContrast) ? 5 : 0;
      FillColorSettingsList();
      disableAndEmpty(kColorReproList);
      DisableColorOptionBoxes();
      // Only the working copies are cleared; m_bSaved1710 and m_bSaved1711 keep the choice for the
      // way back.
      m_bOption1710 = m_bOption1711 = false;
      CheckDlgButton(h, kOption1710Check, BST_UNCHECKED);
      CheckDlgButton(h, kOption1711Check, BST_UNCHECKED);
      hideOptionBoxes();
      if (pdl == 3) {
        // Bits 14 and 15 are cleared in pdMain as well as in the page's copy. A later return to
        // colour reads them through ShowCmykModeOfMain and therefore starts at mode 0, not at the
        // earlier CMYK mode.
        m.Graphics.wFlags &= static_cast<WORD>(~0xC000u);
        m_nCmykMode = 0;
        disableAndEmpty(kCmykList);
      }
      AdjustOptionRowsForMode(kBlackAndWhite);
      break;
    case 3:
      // With bit 6 set both colour lists are out of use: the reproduction list is emptied, while
      // the settings list is disabled but keeps its entries.
      if (m.Color.wFlags & (1u << 6)) {
        if (m.Color.dwColorCorrection & (1u << 3)) ResetColorCorrection();
        disableAndEmpty(kColorReproList);
        DisableDlgItem(h, kColorSettingsList);
      } else {
        EnableColorReproductionControls();
        FillColorReproductionList();
        if (IsClassWithColourSettings(cls)) EnableColorSettingsControls();
      }
      // True keeps 1711 enabled where the other modes would disable it at the end of the helper.
      optionBoxes(true);
      break;
    default:
      // Dual colour has its own rule (UpdateDualColorControls).
      break;
  }
}

// Tells whether the print-grays box may be used now. UpdatePrintGraysState acts on the answer, and
// false makes it switch grays off, so a new condition here also clears the stored setting.
bool CControlSetImagingv2::PrintGraysOffered() const {
  if (!m_pdMain || !m_pPrinterSetup || !m_bColorCapable || !HeaderHas(model_header::kAutoColorAndGrays)) return false;
  const WORD mode = ColorMode();
  // Reproduction 9 is the entry the settings-list rule treats as Pantone; it leaves no grays to
  // offer.
  if (mode == kBlackAndWhite || mode == kDualColor || m_nColorRepro == 9) return false;
  const PDMAIN& m = *m_pdMain;
  // An overprinted TPDL job prints no grays unless they were already asked
  // for.
  return PdlClass() != 3 || m.wOverPrint == 0 || (m_pPrinterSetup->dwRasterFlags & 1u) ||
         !(m_pPrinterSetup->wTpdlOptions & kTpdlOption) || m_bPrintGrays || (m.dwFlags & kPosterBit);
}

// Brings the box, the working copy and the bit in pdMain into step. Where grays are offered the
// working copy decides the bit; where they are not, all three go off.
void CControlSetImagingv2::UpdatePrintGraysState() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader) return;
  PDMAIN& m = *m_pdMain;
  if (PrintGraysOffered()) {
    EnableIfEditable(kPrintGraysCheck);
    // Print grays is attached first because image option 2 is then attached to it.
    AttachBelow(kPrintGraysCheck, kTextAsBlackCheck);
    AttachBelow(kImageOption2Check, kPrintGraysCheck);
    m.dwFlags = m_bPrintGrays ? (m.dwFlags | kPrintGraysBit) : (m.dwFlags & ~kPrintGraysBit);
    CheckDlgButton(h, kPrintGraysCheck, m_bPrintGrays ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  // A colour page whose model has the feature keeps the box in view, disabled; on other pages it
  // is taken away.
  if (m_bColorCapable && HeaderHas(model_header::kAutoColorAndGrays)) DisableDlgItem(h, kPrintGraysCheck);
  else HidePrintGrays();
  // The working copy goes off with the bit: leaving the page writes it back.
  m_bPrintGrays = false;
  m.dwFlags &= ~kPrintGraysBit;
  CheckDlgButton(h, kPrintGraysCheck, BST_UNCHECKED);
}

// Runs the page through a change of colour mode. The new mode must already be in pdMain: the
// variant steers the steps here, but the rules called at the end read ColorMode(). Later steps
// overrule earlier ones, so their order matters.
void CControlSetImagingv2::RefreshForColorMode(RefreshVariant variant) {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader) return;
  PDMAIN& m = *m_pdMain;
  const DWORD cls = Header().ImagingModelClass();
  const bool bFullOrMono = variant == RefreshVariant::kFullColor || variant == RefreshVariant::kBlackAndWhite;
  // The LeanPrint levels of the custom quality follow the new colour mode.
  if (m_nQuality == kQualityCustom && GetLeanPrintLevel(m)) {
    // A lock or a policy wins over the mode: the levels then stay disabled even where the option
    // is available.
    if ((m_pPrinterSetup->sAdminFlags.dwFlags & kLeanPrintLock) || (m.Vqpm.dwPolicyFlags & kPolicyLeanPrint))
      DisableLeanPrintLevels();
    else if (IsColorModeOptionAvailable())
      EnableLeanPrintLevels();
    else
      DisableLeanPrintLevels();
  }
  // A generic colour model prints colour without LeanPrint: the level is
  // kept for the way back.
  if (variant != RefreshVariant::kBlackAndWhite && IsGenericModel() && HeaderHas(model_header::kColorDevice)) {
    // The mask keeps the index in 0 to 3.
    QualityEntry& entry = m_quality[m_nQuality & 3];
    // Once both levels are 0 the block is skipped, so going from one colour mode to another does
    // not overwrite the saved restore level with 0.
    if (entry.bLeanPrintLevel > 0 || GetLeanPrintLevel(m)) {
      // Has to be read before the level is set to 0 below, or there would be nothing to restore.
      m.wLeanPrintRestoreLevel = GetLeanPrintLevel(m);
      m.LeanPrint.bLevel = 0;
      entry.bLeanPrintLevel = 0;
      SetLeanPrintLevel(m, 0);
    }
  }
  if (CPanelDlg* pPanel = GetPanel(false)) pPanel->UpdateImagePreview();
  // 1710 and 1711 stay disabled until the colour-mode rule gives them their
  // final state.
  if (bFullOrMono) HideDlgItem(h, kOption1711Check);
  HideDlgItem(h, kOption1710Check);
  DisableDlgItem(h, kOption1710Check);
  DisableDlgItem(h, kOption1711Check);
  if (cls == 2) ShowDlgItem(h, kOption1710Check);
  if (variant == RefreshVariant::kAutoColor) {
    if (!HeaderHas(model_header::kNoOption1711)) ShowDlgItem(h, kOption1711Check);
    else HideDlgItem(h, kOption1711Check);
  } else if (m_bColorCapable && !HeaderHas(model_header::kNoOption1711)) {
    ShowDlgItem(h, kOption1711Check);
  }
  if (cls == 5) DisableDlgItem(h, kOption1711Check);
  // Image option 2 belongs to black and white.
  if (variant == RefreshVariant::kBlackAndWhite) ShowImageOption2();
  else HideImageOption2();
  // The security package prints with its own reproduction table.
  if (SecurityBlockOn(kBlockIdSecurityPackage) && HeaderHas(model_header::kSecurityColorTable)) {
    // The index is set first because the call that follows applies it.
    m_nColorRepro = 5;
    ApplyColorReproductionIndex();
  }
  if (variant == RefreshVariant::kBlackAndWhite && (m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock))
    EnableIfEditable(kColorReproList);
  if (bFullOrMono && m_bPrintGrays) {
    // Working copy, bit and box go off together; with the copy left on, UpdatePrintGraysState
    // could set the bit again.
    m_bPrintGrays = false;
    m.dwFlags &= ~kPrintGraysBit;
    CheckDlgButton(h, kPrintGraysCheck, BST_UNCHECKED);
  } else if (variant == RefreshVariant::kAutoColor) {
    // Auto colour prints grays, never text as black.
    m_bTextAsBlack = false;
    m.Graphics.wFlags &= static_cast<WORD>(~kTextAsBlackBit);
    m_bPrintGrays = true;
    m.dwFlags |= kPrintGraysBit;
  }
  // The lists and boxes of the mode come first, then grays, since UpdateOverprintState reads the
  // m_bPrintGrays that the grays rule may just have cleared. Overprint is last and may empty or
  // disable lists that the earlier rules filled.
  UpdateColorModeControls();
  UpdatePrintGraysState();
  UpdateColorSettingsListState();
  UpdateOverprintState();
}

void CControlSetImagingv2::ArrangeOptionRows() {
  // Image option 2 shows on a monochrome page and in black and white.
  if (HeaderHas(model_header::kColorDevice) && ColorMode() != kBlackAndWhite) HideImageOption2();
  else ShowImageOption2();
  // Comes after the choice above so that a page that may not be edited ends with the option
  // disabled whichever branch ran.
  if (!m_bEditable) DisableDlgItem(GetPageWindow(), kImageOption2Check);
}

// Sets the buttons in three separate passes: which ones the model shows, which one is checked, and
// which may be pressed.
void CControlSetImagingv2::UpdateColorModeButtons() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pModelHeader) return;
  if (m_bColorCapable) {
    for (INT id : {kColorButton, kMonoButton, kColorModeCaption}) ShowDlgItem(h, id);
    if (HeaderHas(model_header::kAutoColorAndGrays)) ShowDlgItem(h, kAutoColorButton);
    else HideDlgItem(h, kAutoColorButton);
  } else {
    // A monochrome page has one colour mode: no buttons to choose from.
    for (INT id : {kColorButton, kMonoButton, kAutoColorButton, kColorModeCaption}) HideDlgItem(h, id);
  }
  const WORD mode = ColorMode();
  // Zero stands for a mode without a button of its own, such as 1 or 3, or dual colour on a model
  // that lacks it; checks and caption then stay as they are.
  INT nChecked = 0;
  UINT nCaption = 0;
  if (HeaderHas(model_header::kDualColor) && mode == kDualColor) nChecked = kDualColorButton, nCaption = 9137;
  else if (mode == kFullColor) nChecked = kColorButton, nCaption = 148;
  else if (mode == kBlackAndWhite) nChecked = kMonoButton, nCaption = 563;
  else if (mode == kAutoColor) nChecked = kAutoColorButton, nCaption = 9049;
  if (nChecked) {
    // All four are written, so the button of the previous mode loses its check.
    for (INT id : {kColorButton, kMonoButton, kAutoColorButton, kDualColorButton})
      CheckDlgButton(h, id, id == nChecked ? BST_CHECKED : BST_UNCHECKED);
    if (GetDlgItem(h, kColorModeCaption)) SetItemTextWrapped(kColorModeCaption, nCaption);
  }
  // A button whose picture is unavailable (locks, policy, no editing) is
  // disabled with it.
  const bool bAllowed = ColorModeCommandsAllowed();
  // The dual-colour button is not part of this pass.
  for (INT id : {kColorButton, kMonoButton, kAutoColorButton}) {
    if (bAllowed) EnableDlgItem(h, id);
    else DisableDlgItem(h, id);
  }
}

// Rules in order of rank: the settings lock, then classes without the list, then Pantone, then a
// page that may not be edited. Each of them returns, so the enabling further down cannot undo it.
void CControlSetImagingv2::UpdateColorSettingsListState() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader) return;
  // The ID-tracking lock holds the imaging settings at their defaults.
  if (m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock) {
    // Besides the list this resets the page's imaging settings, so under the lock every call
    // brings the defaults back.
    ApplyImagingDefaults();
    if (HeaderHas(model_header::kSecurityColorTable)) DisableDlgItem(h, kColorReproList);
    m_bCustomAllowed = false;
    DisableDlgItem(h, kLeanPrintSettings);
    DisableLeanPrintLevels();
    DisableDlgItem(h, kQualityList);
    DisableDlgItem(h, kColorSettingsList);
    return;
  }
  if (Header().ImagingModelClass() == 1 || PdlClass() == 7) {
    DisableDlgItem(h, kColorSettingsList);
    return;
  }
  // Pantone reproduction keeps its colours: the list stays as the choice
  // left it.
  if (HeaderHas(model_header::kSecurityColorTable) && PdlClass() == 3 && m_bPantone) {
    const LRESULT sel = SendDlgItemMessageW(h, kColorReproList, CB_GETCURSEL, 0, 0);
    // With nothing selected CB_GETCURSEL gives -1, and the item data is not asked for.
    if (sel >= 0 && SendDlgItemMessageW(h, kColorReproList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0) == 9) return;
  }
  if (!m_bEditable) return;
  if (HeaderHas(model_header::kColorTunerOverprint) && HeaderHas(model_header::kColorDevice) && !m_bOverprint) {
    // Enabled directly, since m_bEditable has been tested just above.
    EnableDlgItem(h, kColorSettingsLabel);
    EnableDlgItem(h, kColorSettingsList);
  }
  // Dual colour and the red colour come after the enabling because both must end with the list
  // disabled; dual colour empties it too.
  if (ColorMode() == kDualColor) {
    ClearList(kColorSettingsList);
    DisableDlgItem(h, kColorSettingsList);
  }
  if (RedColourInForce()) DisableDlgItem(h, kColorSettingsList);
}

// Decides the overprint box and what it does to the colour lists. It only reads wOverPrint, so a
// box that is cleared and disabled here leaves the stored setting untouched.
void CControlSetImagingv2::UpdateOverprintState() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader) return;
  PDMAIN& m = *m_pdMain;
  if (!HeaderHas(model_header::kColorTunerOverprint) || !HeaderHas(model_header::kColorDevice) || PdlClass() != 3) {
    DisableDlgItem(h, kOverprintCheck);
    HideDlgItem(h, kOverprintCheck);
    return;
  }
  ShowDlgItem(h, kOverprintCheck);
  const WORD mode = ColorMode();
  const bool bRaster = (m_pPrinterSetup->dwRasterFlags & 1u) != 0;
  const bool bTpdlOption = (m_pPrinterSetup->wTpdlOptions & kTpdlOption) != 0;
  const bool bPoster = (m.dwFlags & kPosterBit) != 0;
  const bool bCmyk = HeaderHas(model_header::kCmykProcessing);
  // Overprint and print grays exclude each other: with grays on, the box is off and the lists are
  // free.
  if (mode == kBlackAndWhite || m_bPrintGrays || bPoster) {
    // Nothing is overprinted: the colour lists are free.
    DisableDlgItem(h, kOverprintCheck);
    CheckDlgButton(h, kOverprintCheck, BST_UNCHECKED);
    EnableIfEditable(kColorSettingsLabel);
    EnableIfEditable(kColorSettingsList);
    FillColorSettingsList();
    if (bCmyk && mode != kBlackAndWhite) ShowCmykModeOfMain();
    if (bPoster && mode != kBlackAndWhite) {
      EnableIfEditable(kColorReproLabel);
      EnableIfEditable(kColorReproList);
      FillColorReproductionList();
    }
  } else {
    // Overprint is in force only with all three together. With wOverPrint 1 and the raster bit
    // set, the lists are freed in the other branch and the box is cleared below.
    if (m.wOverPrint && !bRaster && bTpdlOption) {
      // The overprinted job keeps the colour tuner off.
      if (m_nColorRepro == kColorCorrectionIndex) ResetColorCorrection();
      ClearList(kColorReproList);
      DisableDlgItem(h, kColorReproList);
      DisableDlgItem(h, kColorSettingsList);
      // The disabled list is still filled, so it goes on showing its value.
      FillColorSettingsList();
      DisableDlgItem(h, kPrintGraysCheck);
      if (bCmyk) {
        ClearList(kCmykList);
        DisableDlgItem(h, kCmykList);
      }
    } else {
      for (INT id : {kColorReproLabel, kColorReproList, kColorSettingsLabel, kColorSettingsList}) EnableIfEditable(id);
      FillColorSettingsList();
      EnableIfEditable(kPrintGraysCheck);
      FillColorReproductionList();
      if (bCmyk) ShowCmykModeOfMain();
    }
    if (bRaster || !bTpdlOption) {
      DisableDlgItem(h, kOverprintCheck);
      CheckDlgButton(h, kOverprintCheck, BST_UNCHECKED);
    } else {
      EnableIfEditable(kOverprintCheck);
      CheckDlgButton(h, kOverprintCheck, m.wOverPrint ? BST_CHECKED : BST_UNCHECKED);
    }
  }
  // The panel shows the page's colour-list choice; pdMain keeps its own.
  const LONG nSaved = m.ColorAdj.nCustomId;
  // A swap for the length of the refresh. The old value has to go back on every path: a return
  // between these lines would leave the page's choice in pdMain.
  m.ColorAdj.nCustomId = m_nColorListSel;
  RefreshPanel();
  m.ColorAdj.nCustomId = nSaved;
}

// Settles the red-stamp button and, while the red colour is the chosen reproduction, the colour
// settings list. The list rule runs first, because it may enable the list that is disabled below.
void CControlSetImagingv2::CloseCommand() {
  UpdateColorSettingsListState();
  HWND h = GetPageWindow();
  if (!h || !m_pdMain || !m_pPrinterSetup) return;
  PDMAIN& m = *m_pdMain;
  // Switch, table 15 and list index 10 must agree; if one differs, the button is disabled and the
  // list keeps the state the first call gave it.
  if (!(m.bRedStamp && m.wColorTableId == 15 && m_nColorRepro == 10)) {
    DisableDlgItem(h, kRedStampButton);
    return;
  }
  const WORD mode = ColorMode();
  const bool bTpdlOption = PdlClass() == 3 && (m_pPrinterSetup->wTpdlOptions & kTpdlOption);
  // The button opens the bound plug-in's settings where the page may be
  // edited.
  if (bTpdlOption || mode == kBlackAndWhite || mode == kDualColor || !m_redStamp.pObject || !m_bEditable)
    DisableDlgItem(h, kRedStampButton);
  else
    EnableDlgItem(h, kRedStampButton);
  // Black and white does not print the red colour, so the settings list stays usable and the
  // chosen entry is kept.
  if (mode == kBlackAndWhite) {
    EnableIfEditable(kColorSettingsList);
    return;
  }
  // The red colour prints with its own colours: no colour-list entry.
  DisableDlgItem(h, kColorSettingsList);
  // Page and pdMain are both cleared before the panel is refreshed, so it shows no entry; unlike
  // in UpdateOverprintState the old value is not put back.
  m_nColorListSel = 0;
  m.ColorAdj.nCustomId = 0;
  RefreshPanel();
  LONG nNone = 0;
  SelectListItemByData(kColorSettingsList, &nNone);
}

// Disables the controls without emptying a list. It has no counterpart here that enables them
// again, so the enabling rules must not run after it.
void CControlSetImagingv2::DisableForPdlClass4() {
  HWND h = GetPageWindow();
  if (!h) return;
  m_bRestoreEnabled = false;
  for (INT id : {kColorModeTitle, kQualityList}) DisableDlgItem(h, id);
  m_bCustomAllowed = false;
  DisableDlgItem(h, kLeanPrintSettings);
  DisableLeanPrintLevels();
  for (INT id : {kGraphicsButton, kCmykList, kDefaultButton, kTextAsBlackCheck, kImageOption2Check, kColorReproList,
                 kColorSettingsList})
    DisableDlgItem(h, id);
}

// The quality and reproduction lists are emptied as well as disabled; the colour settings list
// keeps its entries.
void CControlSetImagingv2::DisableForPdf() {
  HWND h = GetPageWindow();
  if (!h) return;
  m_bRestoreEnabled = false;
  DisableDlgItem(h, kQualityList);
  ClearList(kQualityList);
  m_bCustomAllowed = false;
  for (INT id : {kGraphicsButton, kCmykList, kFontButton, kOptionsLabel, kOption1710Check, kDefaultFrame})
    DisableDlgItem(h, id);
  ClearList(kColorReproList);
  DisableDlgItem(h, kColorReproList);
  DisableDlgItem(h, kColorSettingsList);
}

// Lists keep their entries and nothing is hidden, so the page still shows its values. Run it after
// the rules that enable controls, or they would switch some back on.
void CControlSetImagingv2::DisableAllControls() {
  HWND h = GetPageWindow();
  if (!h) return;
  m_bRestoreEnabled = false;
  for (INT id : {kColorModeTitle, kQualityList, kGraphicsButton, kCmykList, kFontButton, kOptionsLabel,
                 kTextAsBlackCheck, kImageOption2Check, kPrintGraysCheck, kGlossCheck, kOption1711Check,
                 kOption1710Check, kDefaultFrame, kTrappingList, kLeanPrintSettings})
    DisableDlgItem(h, id);
  DisableLeanPrintLevels();
  // The full-colour and auto-colour buttons stay as they are: their
  // pictures show that they cannot be chosen.
  for (INT id : {kColorReproList, kColorSettingsList, kHalfSpeedCheck, kMonoButton, kLeanPrintOff, kLeanPrintOn,
                 kOverprintCheck, kSuperResolutionCheck, kDefaultButton, kRedStampButton, kDualColorButton,
                 kPicDualColor, kPlaneList})
    DisableDlgItem(h, id);
}
