// The Basic page's colour mode, LeanPrint and colour-combination controls:
// which controls the model offers, which radio is checked, which label is
// shown, how the LeanPrint level follows the on/off choice and what a
// colour-mode change resets.
#include <initializer_list>

#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "basic/basic_panel_rows.h"
#include "basic/basic_tab.h"

using namespace basic;

namespace {

constexpr DWORD kPolicyForceMono = 1u << 1;
constexpr DWORD kPolicyForceLeanPrint = 1u << 5;
constexpr DWORD kAdminMonoLock = 1u << 7;
constexpr DWORD kAdminLeanPrintLock = 1u << 19;
constexpr DWORD kSetupColorRestricted = 1u << 10;
constexpr DWORD kLockWordColorChoice = 1u << 0;

void Check(HWND hWnd, INT nCtrlId, bool bOn) {
  if (hWnd && GetDlgItem(hWnd, nCtrlId)) CheckDlgButton(hWnd, nCtrlId, bOn ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

// ---- Helpers shared by the painters, colour, paper and defaults ---------------

DWORD CControlSetBasic2::SetupOptionFlags() const { return m_pPrinterSetup ? m_pPrinterSetup->dwOptionFlags : 0; }

DWORD CControlSetBasic2::SetupAdminFlags() const {
  return m_pPrinterSetup ? m_pPrinterSetup->sAdminFlags.dwFlags : 0;
}

DWORD CControlSetBasic2::SetupLockWord() const {
  return m_pPrinterSetup ? m_pPrinterSetup->sAdminFlags3.dwFlags : 0;
}

PosterBlock* CControlSetBasic2::FindPosterBlock() {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd) return nullptr;
  PrivateBlockHeader* p = pd->FindPrivateBlock(kBlockIdPoster, 0);
  // A block shorter than the poster layout counts as absent.
  return (p && p->dwSize >= kPosterBlockSize) ? reinterpret_cast<PosterBlock*>(p) : nullptr;
}

// ---- Colour mode -----------------------------------------------------------------

void CControlSetBasic2::ResetColorOptionsForMono() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  m.Color.dwColorCorrection = (m.Color.dwColorCorrection & ~0xEu) | 1u;
  m.Color.dwMonitorSimulation &= ~1u;
  const DWORD dwKind = ModelHeaderWords(m_pModelHeader).ColourUiType();
  if ((dwKind == 4 || dwKind == 5 || dwKind == 6) && (m.wColorTableId == 21 || m.wColorTableId == 100))
    m.wColorTableId = 0;
}

bool CControlSetBasic2::IsColorChoiceLocked() const {
  if (!m_pdMain) return true;
  if (Header().Has(model_header::kColourLockOption) && (SetupOptionFlags() & kSetupColorRestricted)) return true;
  if (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceMono) return true;
  if (m_bColorAvailable && (SetupAdminFlags() & kAdminMonoLock)) return true;
  return !m_bCanRestoreDefaults && (SetupLockWord() & kLockWordColorChoice);
}

void CControlSetBasic2::UpdateColorModeAvailability() {
  if (!m_pdMain) return;
  if (IsColorChoiceLocked()) {
    if (m_pdMain->bColorLockReleased == 0) SetColorMode(*m_pdMain, 2);
    DisableDlgItem(m_hWnd, kColorRadio);
    DisableDlgItem(m_hWnd, kMonoRadio);
    DisableDlgItem(m_hWnd, kColorMode4Radio);
  } else {
    if (m_bColorAvailable) EnableDlgItem(m_hWnd, kColorRadio);
    EnableDlgItem(m_hWnd, kMonoRadio);
  }
  // A model without colour offers no colour radio at all.
  if (!m_bColorAvailable) {
    DisableDlgItem(m_hWnd, kColorRadio);
    HideDlgItem(m_hWnd, kColorRadio);
  }
  UpdateColorModeRadios();
}

void CControlSetBasic2::UpdateColorModeRadios() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  const bool bMonoOptions = (m.Color.dwColorCorrection & (1u << 3)) != 0;
  switch (GetColorMode(m)) {
    case 0:
      Check(m_hWnd, kColorRadio, true);
      Check(m_hWnd, kMonoRadio, false);
      Check(m_hWnd, kColorMode4Radio, false);
      Check(m_hWnd, kColorCombinationRadio, false);
      break;
    case 2:
      if (bMonoOptions) ResetColorOptionsForMono();
      Check(m_hWnd, kMonoRadio, true);
      Check(m_hWnd, kColorRadio, false);
      Check(m_hWnd, kColorMode4Radio, false);
      Check(m_hWnd, kColorCombinationRadio, false);
      break;
    case 4:
      Check(m_hWnd, kColorMode4Radio, true);
      Check(m_hWnd, kColorRadio, false);
      Check(m_hWnd, kMonoRadio, false);
      Check(m_hWnd, kColorCombinationRadio, false);
      break;
    case 5:
      Check(m_hWnd, kColorCombinationRadio, true);
      Check(m_hWnd, kColorRadio, false);
      Check(m_hWnd, kColorMode4Radio, false);
      Check(m_hWnd, kMonoRadio, false);
      break;
    default:
      // Modes the page has no radio of: monochrome where colour cannot be
      // printed, else shown as colour and kept.
      if (!m_bColorAvailable || (SetupAdminFlags() & kAdminMonoLock)) {
        SetColorMode(m, 2);
        if (bMonoOptions) ResetColorOptionsForMono();
        Check(m_hWnd, kMonoRadio, true);
        Check(m_hWnd, kColorRadio, false);
      } else {
        Check(m_hWnd, kColorRadio, true);
        Check(m_hWnd, kMonoRadio, false);
      }
      Check(m_hWnd, kColorMode4Radio, false);
      break;
  }
  RedrawPage();
}

void CControlSetBasic2::ResetColorModePictures() {
  for (INT id : {kColorPicRadio, kMonoPicRadio, kColorMode4Radio, kColorCombinationRadio}) Check(m_hWnd, id, false);
}

void CControlSetBasic2::UpdateColorModePictures() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  const bool bCombination = Header().Has(model_header::kDualColor);
  if (m_bColorAvailable) {
    ShowDlgItem(m_hWnd, kColorPicRadio);
    ShowDlgItem(m_hWnd, kMonoPicRadio);
    ShowDlgItem(m_hWnd, kColorModeLabel);
    if (Header().Has(model_header::kAutoColorAndGrays)) ShowDlgItem(m_hWnd, kColorMode4Radio);
    else HideDlgItem(m_hWnd, kColorMode4Radio);
    if (bCombination && PdlClass() != 11) {
      ShowDlgItem(m_hWnd, kColorCombinationRadio);
    } else {
      HideDlgItem(m_hWnd, kColorCombinationRadio);
      HideDlgItem(m_hWnd, kPicColorCombination);
      DisableDlgItem(m_hWnd, kColorCombinationRadio);
      DisableDlgItem(m_hWnd, kPicColorCombination);
    }
  } else {
    HideDlgItem(m_hWnd, kColorPicRadio);
    HideDlgItem(m_hWnd, kMonoPicRadio);
    HideDlgItem(m_hWnd, kColorModeLabel);
    HideDlgItem(m_hWnd, kColorMode4Radio);
    HideDlgItem(m_hWnd, kColorCombinationRadio);
  }
  if (GetColorMode(m) == 5 && !bCombination) SetColorMode(m, 0);
  UINT uLabel = 0;
  switch (GetColorMode(m)) {
    case 5:
      Check(m_hWnd, kColorCombinationRadio, true);
      Check(m_hWnd, kColorPicRadio, false);
      Check(m_hWnd, kColorMode4Radio, false);
      Check(m_hWnd, kMonoPicRadio, false);
      uLabel = 9137;
      break;
    case 0:
      Check(m_hWnd, kColorPicRadio, true);
      Check(m_hWnd, kMonoPicRadio, false);
      Check(m_hWnd, kColorMode4Radio, false);
      Check(m_hWnd, kColorCombinationRadio, false);
      uLabel = 148;
      break;
    case 2:
      Check(m_hWnd, kMonoPicRadio, true);
      Check(m_hWnd, kColorPicRadio, false);
      Check(m_hWnd, kColorMode4Radio, false);
      Check(m_hWnd, kColorCombinationRadio, false);
      uLabel = 563;
      break;
    case 4:
      Check(m_hWnd, kColorMode4Radio, true);
      Check(m_hWnd, kColorPicRadio, false);
      Check(m_hWnd, kMonoPicRadio, false);
      Check(m_hWnd, kColorCombinationRadio, false);
      uLabel = 9049;
      break;
    default:
      break;
  }
  if (m_hWnd && GetDlgItem(m_hWnd, kColorModeLabel)) SetItemTextWrapped(kColorModeLabel, uLabel);
}

// ---- LeanPrint -------------------------------------------------------------------

void CControlSetBasic2::ApplyLeanPrintLevel() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  BYTE bLevel = GetLeanPrintLevel(m);
  const bool bLift = Header().Has(model_header::kQualityRecordLift);
  if (!m_bLeanPrint) {
    bLevel = 0;
  } else if (!bLift && Header().LeanPrintLevels() != 0) {
    if (bLevel == 0) {
      bLevel = static_cast<BYTE>(m.wLeanPrintRestoreLevel & 0xF);
      if (m.wLeanPrintRestoreLevel == 0) {
        m.wLeanPrintRestoreLevel = 3;
        bLevel = 3;
      }
    }
  } else if (!bLift && Header().Has(model_header::kSeveralLeanPrintLevels)) {
    if (bLevel == 0) bLevel = static_cast<BYTE>(m_nLeanPrintLevel & 0xF);
  } else {
    bLevel = 1;
  }
  SetLeanPrintLevel(m, bLevel);
  ResolveLeanPrintConflicts(m_pPrinterData ? m_pPrinterData : GetPrinterData(), m_pdMain);
  m.LeanPrint.bLevel = GetLeanPrintLevel(m);
}

void CControlSetBasic2::UpdateLeanPrintCheck() {
  if (!m_pdMain) return;
  const bool bLocked =
      (SetupAdminFlags() & kAdminLeanPrintLock) || (m_pdMain->Vqpm.dwPolicyFlags & kPolicyForceLeanPrint);
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (bLocked) {
    if (pd && pd->IsGenericDriver() && Header().Has(model_header::kColorDevice) && !IsColorModeOptionAvailable()) m_bLeanPrint = 0;
    DisableDlgItem(m_hWnd, kLeanPrintCheck);
  } else if (!IsColorModeOptionAvailable()) {
    m_bLeanPrint = 0;
    DisableDlgItem(m_hWnd, kLeanPrintCheck);
  } else {
    EnableDlgItem(m_hWnd, kLeanPrintCheck);
  }
  Check(m_hWnd, kLeanPrintCheck, m_bLeanPrint != 0);
  if (!m_bColorAvailable) RedrawPage();
}

void CControlSetBasic2::UpdateLeanPrintPictures() {
  if (m_bColorAvailable) {
    HideDlgItem(m_hWnd, kLeanPrintOffRadio);
    HideDlgItem(m_hWnd, kLeanPrintOnRadio);
    HideDlgItem(m_hWnd, kLeanPrintLabel);
  } else {
    ShowDlgItem(m_hWnd, kLeanPrintOffRadio);
    ShowDlgItem(m_hWnd, kLeanPrintOnRadio);
    ShowDlgItem(m_hWnd, kLeanPrintLabel);
  }
  Check(m_hWnd, kLeanPrintOffRadio, !m_bLeanPrint);
  Check(m_hWnd, kLeanPrintOnRadio, m_bLeanPrint != 0);
  if (m_hWnd && GetDlgItem(m_hWnd, kLeanPrintLabel)) SetItemTextWrapped(kLeanPrintLabel, m_bLeanPrint ? 561 : 562);
}

// ---- Colour combination ------------------------------------------------------------

void CControlSetBasic2::UpdateColorCombinationControls() {
  if (!m_pModelHeader || !m_pdMain || !m_hWnd) return;
  PDMAIN& m = *m_pdMain;
  if (!Header().Has(model_header::kDualColor)) {
    HideDlgItem(m_hWnd, kPicColorCombination);
    HideDlgItem(m_hWnd, kColorCombinationRadio);
    DisableDlgItem(m_hWnd, kPicColorCombination);
    DisableDlgItem(m_hWnd, kColorCombinationRadio);
    return;
  }
  zv::uifeat::CPanelSettingsList* rows = PanelRows(m_pPanel);
  const TreeListNode* group = PanelGroup(m_pSettingsNode);
  const BYTE bPdl = PdlClass();
  if (bPdl == 0 || bPdl == 1) {
    EnableDlgItem(m_hWnd, kPicColorCombination);
    if (GetColorMode(m) == 5) {
      EnableDlgItem(m_hWnd, kColorCombinationRadio);
      EnableDlgItem(m_hWnd, kColorCombinationList);
      ShowDlgItem(m_hWnd, kPicColorCombination);
      ResetColorAdjustment();
      m.Graphics.wFlags &= static_cast<WORD>(~1u);
      m.dwFlags &= ~(1u << 30);
      if (rows) {
        rows->UpdateColorCombination(GetCurrentColorCombinationIndex(), group, false);
        if (m_pPanel) m_pPanel->UpdateImagePreview();
        if (m_bPainted) rows->UpdateProfile(0, nullptr);
        rows->ClearColorRows();
        rows->UpdatePrintGrays(false, group);
        rows->UpdateColorSettings(m_pdMain, group);
        rows->UpdateRow8985(false, group);
        rows->UpdateColor(5, group);
      }
    }
    if (rows) rows->UpdateMirrorImage((m.Graphics.wFlags & 1u) != 0, group);
    return;
  }
  if (GetColorMode(m) == 5) SetColorMode(m, 0);
  if (rows) {
    rows->UpdateColorCombination(GetCurrentColorCombinationIndex(), group, false);
    rows->UpdateColor(GetColorMode(m), group);
  }
  DisableDlgItem(m_hWnd, kColorCombinationRadio);
  DisableDlgItem(m_hWnd, kPicColorCombination);
}

INT CControlSetBasic2::GetColorCombinationIndex(DWORD dwType) {
  if (!m_pdMain || GetColorMode(*m_pdMain) != 5 || dwType == 0) return -1;
  switch (dwType) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    case 4: return 0;
    case 5: return 4;
    case 6: return 5;
    default: return -1;
  }
}

INT CControlSetBasic2::GetCurrentColorCombinationIndex() {
  return m_pdMain ? GetColorCombinationIndex(m_pdMain->dwDualColor) : 0;
}

void CControlSetBasic2::ResetColorAdjustment() {
  if (!m_pPanel || !m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  const bool bNoColor = !m_bColorAvailable || ((SetupAdminFlags() & kAdminMonoLock) && m.bColorLockReleased == 0) ||
                        GetColorMode(m) == 2;
  if (bNoColor) {
    m.sMonoBrightness = 0;
    m.sMonoContrast = 0;
  } else {
    m.ColorAdj.nCustomId = 0;
    m.ColorAdj.nHue = 0;
    FLOAT* pValues[] = {&m.ColorAdj.fHueRed,  &m.ColorAdj.fHueYellow, &m.ColorAdj.fHueGreen,  &m.ColorAdj.fHueCyan,
                        &m.ColorAdj.fHueBlue, &m.ColorAdj.fHueMagenta, &m.ColorAdj.fLightness, &m.ColorAdj.fContrast,
                        &m.ColorAdj.fSaturation, &m.ColorAdj.fRed,   &m.ColorAdj.fGreen,     &m.ColorAdj.fBlue};
    for (FLOAT* p : pValues) *p = 0.0f;
  }
  m_pPanel->UpdateImagePreview();
}

void CControlSetBasic2::DrawMonoPicture(const PAINTSTRUCT* pPaint) {
  if (m_bColorAvailable || !m_hWnd || !pPaint) return;
  DrawPngInDlgItem(m_hWnd, pPaint->hdc, 50599, kPicMonoDevice);
}
