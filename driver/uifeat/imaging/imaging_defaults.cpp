// The Imaging page's defaults: the comparison of the page's fields with the
// printer's default settings that decides the Default button, and the two
// restores (everything, or only what the administrator locks leave open).
#include <cmath>
#include <cstring>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "imaging/imaging_bits.h"
#include "imaging/imaging_tab.h"
#include "platform/msgbox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"

using namespace imaging;
using namespace imaging::bits;

namespace {

// Bits 3-5 are left out of the comparison altogether, and bit 10 is left to step 7, which tests it
// by itself.
constexpr WORD kImageOptionBits = 0xFBC7;      // +648 bits 0-2, 6-9, 11-15
using model_header::kBarcodeWidthAdjust;

// The XOR leaves a 1 where the two values disagree, and the mask drops the bits that do not count:
// 0x13 against 0x03 under 0xF gives 0, so the two pass as equal.
bool Differs(DWORD a, DWORD b, DWORD mask) { return ((a ^ b) & mask) != 0; }

template <typename T>
void Take(T& to, const T& from, T mask) {
  // Bits outside the mask keep the target's own value, so settings that share the word survive a
  // restore. With to 0xA5, from 0x3C and mask 0x0F the result is 0xAC. The cast is needed because
  // WORD operands are promoted to int.
  to = static_cast<T>((to & ~mask) | (from & mask));
}

// Floats compare by value; a float that is not a number is never equal.
bool SameFloat(FLOAT a, FLOAT b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

// The result is indexed as an array of kFloatCount floats, so the members from fHueRed on must
// stay adjacent in PDMAIN, with nothing else between them.
const FLOAT* Floats(const PDMAIN& m) { return &m.ColorAdj.fHueRed; }
// Offsets 564 to 611 are 48 bytes, which at 4 bytes a float makes 12. The same count sizes the
// copy in RestoreDefaults, so the comparison and the restore cover the same floats.
constexpr int kFloatCount = 12;  // +564 to +611

}  // namespace

// Stops at the first field that differs. It answers true when a block it needs is absent, so that
// its callers then leave Default off. It is not a pure read, because step 1 can run
// ApplyDefaultQuality on the page. Several fields are skipped while a lock or a policy holds them;
// otherwise Default would light up for a held value.
bool CControlSetImagingv2::IsSameAsDefault() {
  if (!m_pdMain || !m_pPrinterSetup || !m_pDevMode) return true;
  PDMAIN* d = const_cast<PDMAIN*>(DefaultMainBlock());
  const DEVMODEW* pDefaultDevMode = GetDefaultDevMode();
  if (!d || !pDefaultDevMode) return true;
  PDMAIN& m = *m_pdMain;
  // While the page's quality is -1 nothing further is compared, and the page passes as default.
  if (m.dwQualityMode == -1) return true;
  const BYTE pdl = PdlClass();
  const DWORD locks = m_pPrinterSetup->sAdminFlags.dwFlags;
  const bool bLock18 = (locks & kSettingsLock) != 0;
  const bool bPolicyLean = (m.Vqpm.dwPolicyFlags & kPolicyLeanPrint) != 0;
  const bool bPolicyBlack = (m.Vqpm.dwPolicyFlags & kPolicyForceBlack) != 0;
  // 1. A new PDL class takes the record's default quality again.
  if (pdl != m_bPrevPdl && !(locks & kLeanPrintLock)) {
    // The default block is changed for the length of one call: outside PDL class 7 it carries -1,
    // which step 2 reads as "take the quality from the record". The saved value must be back
    // before the comparisons below, because they read the same block.
    const LONG saved = d->dwQualityMode;
    if (pdl != 7) d->dwQualityMode = -1;
    ApplyDefaultQuality();
    d->dwQualityMode = saved;
  }
  // The record can be null. Step 2 then takes 0 as the default quality and 0 as the mask of
  // allowed qualities.
  const MDPdlQualityRecord* r = QualityRecord();
  // 2. Quality.
  if (pdl != 7) {
    // With -1 the record supplies the default: if wDefaultQuality is 2, a page at 2 goes on and a
    // page at 3 is not default. A fixed default quality counts only if neither the policy nor the
    // lock holds it and the record allows that type; otherwise a model that does not offer it
    // would count as changed for good.
    if (d->dwQualityMode == -1) {
      if (m.dwQualityMode != (r ? static_cast<LONG>(r->wDefaultQuality) : 0)) return false;
    } else if (!bPolicyLean && !bLock18 && m.dwQualityMode != d->dwQualityMode &&
               IsQualityTypeAllowed(r ? r->wQualityMask : 0, d->dwQualityMode, !m_bCustomAllowed)) {
      return false;
    }
    // The custom details matter when both sides are custom. The settings lock excuses a difference
    // in the last two, but not one in the resolution.
    if (m.dwQualityMode == kQualityCustom && d->dwQualityMode == kQualityCustom) {
      if (m.dwCustomResolution != d->dwCustomResolution) return false;
      if (!bLock18 && m.bCustomFast1200 != d->bCustomFast1200) return false;
      if (!bLock18 && !HeaderHas(model_header::kQualityRecordResolution) && m.bCustomSmoothing != d->bCustomSmoothing)
        return false;
    }
  }
  // 3. LeanPrint.
  if (!bPolicyLean && m.LeanPrint.bLevel != d->LeanPrint.bLevel && !bLock18 &&
      (d->LeanPrint.bLevel == 0 || !IsLeanPrintRestricted(m_pPrinterData, d)))
    return false;
  // 4. Image options.
  if (Differs(m.Graphics.wFlags, d->Graphics.wFlags, kImageOptionBits) || Differs(m.wPdlOptions, d->wPdlOptions, 1u) ||
      m.bImageCompression != d->bImageCompression || Differs(m.wThinLine, d->wThinLine, 0xFu) ||
      Differs(m.wScreenMode, d->wScreenMode, 0xFu) ||
      (HeaderHas(kBarcodeWidthAdjust) && m.bBarcodeWidthAdjust != d->bBarcodeWidthAdjust) ||
      m.wMoirePrevention != d->wMoirePrevention)
    return false;
  // 5. Halftone, on monochrome models that describe a halftone screen.
  if (!HeaderHas(model_header::kColorDevice) && Header().HalftoneScreenKind() == 3 &&
      !HeaderHas(model_header::kNoQuillcode) && pdl != 11) {
    // Bit 0 decides how much more is compared. Set on both sides, it ends the halftone test here;
    // clear on both sides, bits 1-3, the screen table and bits 4-19 must match as well.
    if (Differs(m.dwHalftoneFlags, d->dwHalftoneFlags, 1u)) return false;
    if (!(m.dwHalftoneFlags & 1u)) {
      if (Differs(m.dwHalftoneFlags, d->dwHalftoneFlags, 0xEu)) return false;
      if (std::memcmp(m.HalftoneScreens, d->HalftoneScreens, sizeof(m.HalftoneScreens)) != 0) return false;
      if (Differs(m.dwHalftoneFlags, d->dwHalftoneFlags, 0xFFFF0u)) return false;
    }
  }
  // 6. Fonts.
  if (pdl != 7 && (m_pDevMode->dmTTOption != pDefaultDevMode->dmTTOption || Differs(m.dwFlags, d->dwFlags, kDeviceFontsOff)))
    return false;
  // 7. Image option 2, print grays, gloss, +952, the grey adjustment.
  if (Differs(m.Graphics.wFlags, d->Graphics.wFlags, 1u << 10) ||
      (!bPolicyBlack && Differs(m.dwFlags, d->dwFlags, kPrintGraysBit)) || Differs(m.Color.wFlags, d->Color.wFlags, 1u << 5) ||
      m.bHalfSpeed != d->bHalfSpeed || m.sMonoBrightness != d->sMonoBrightness || m.sMonoContrast != d->sMonoContrast)
    return false;
  // 8. The colour adjustment and the colour correction.
  if (pdl != 7) {
    if (m.ColorAdj.nCustomId != d->ColorAdj.nCustomId || m.ColorAdj.nHue != d->ColorAdj.nHue) return false;
    // A value on the page that is not a number makes SameFloat fail, so the page counts as changed
    // and Default can be used to replace it.
    for (int i = 0; i < kFloatCount; ++i)
      if (!SameFloat(Floats(m)[i], Floats(*d)[i])) return false;
    const auto& ms = m.MonitorSim;
    const auto& ds = d->MonitorSim;
    // Only the low byte of the temperature word counts: 0x0165 and 0x0065 pass as equal.
    if (ms.dwRedX != ds.dwRedX || ms.dwRedY != ds.dwRedY || ms.dwGreenX != ds.dwGreenX || ms.dwGreenY != ds.dwGreenY ||
        ms.dwBlueX != ds.dwBlueX || ms.dwBlueY != ds.dwBlueY || ms.dwGamma != ds.dwGamma ||
        Differs(ms.wTemperature, ds.wTemperature, 0xFFu))
      return false;
    // The lock on black and white and the policy that forces it both take these four fields out of
    // the comparison, while the intent and the colour table below still count.
    if (!(locks & kLockBlackAndWhite) && !bPolicyBlack &&
        (Differs(m.Color.dwColorCorrection, d->Color.dwColorCorrection, 0xFu) ||
         Differs(m.Color.dwMonitorSimulation, d->Color.dwMonitorSimulation, 1u) ||
         Differs(m.Color.wInkSimulation, d->Color.wInkSimulation, 7u) ||
         Differs(m.Color.wMonitorProfile, d->Color.wMonitorProfile, 0xFu)))
      return false;
    if (m_pDevMode->dmICMIntent != pDefaultDevMode->dmICMIntent || m.wColorTableId != d->wColorTableId) return false;
  }
  // 9. The colour mode, unless a lock or the policy holds it.
  if (!bPolicyBlack && (!(locks & kLockBlackAndWhite) || m.bColorLockReleased) &&
      Differs(m.Color.wColorMode, d->Color.wColorMode, 7u))
    return false;
  // 10. Trapping, the preview, overprint and super resolution.
  if (pdl != 1 && pdl != 2 && m.Trapping.wLevel != d->Trapping.wLevel) return false;
  return m.bPreview == d->bPreview && m.wOverPrint == d->wOverPrint && m.wSuperResolution == d->wSuperResolution;
}

// Can switch the button on but not off. A page edited back to its defaults keeps Default enabled
// until RefreshDefaultButton compares again or a restore disables it.
void CControlSetImagingv2::UpdateDefaultButton() {
  HWND h = GetPageWindow();
  if (!h || !m_bPageState) return;
  if (!IsSameAsDefault() && m_bEditable) {
    m_bRestoreEnabled = true;
    EnableDlgItem(h, kDefaultButton);
  }
}

// Compares fields out of the set that RestoreLockedDefaults writes, so that RefreshDefaultButton
// can keep Default off under the settings lock when they agree. An absent block gives false here
// and true in IsSameAsDefault; on the path from RefreshDefaultButton the latter has already turned
// the button off by then.
bool CControlSetImagingv2::IsImagingUnchanged() {
  const PDMAIN* d = DefaultMainBlock();
  const DEVMODEW* pDefaultDevMode = GetDefaultDevMode();
  if (!d || !pDefaultDevMode || !m_pdMain || !m_pDevMode) return false;
  const PDMAIN& m = *m_pdMain;
  return m_pDevMode->dmTTOption == pDefaultDevMode->dmTTOption &&
         !Differs(m.dwFlags, d->dwFlags, kDeviceFontsOff | kPrintGraysBit) &&
         !Differs(m.Color.wFlags, d->Color.wFlags, 1u << 5) && m.bHalfSpeed == d->bHalfSpeed &&
         !Differs(m.Graphics.wFlags, d->Graphics.wFlags, (1u << 0) | (1u << 10) | (7u << 11)) &&
         !Differs(m.Color.wColorMode, d->Color.wColorMode, 7u) && m.Trapping.wLevel == d->Trapping.wLevel &&
         !Differs(m.wThinLine, d->wThinLine, 0xFu);
}

// Sets the button in both directions, unlike UpdateDefaultButton, and hides it while m_bPageState
// is not set.
void CControlSetImagingv2::RefreshDefaultButton() {
  HWND h = GetPageWindow();
  if (!h) return;
  if (!m_bPageState) {
    HideDlgItem(h, kDefaultButton);
    return;
  }
  ShowDlgItem(h, kDefaultButton);
  // m_bEditable is tested first, so a page that cannot be edited does not run the comparison or
  // the quality change in its step 1.
  m_bRestoreEnabled = m_bEditable && !IsSameAsDefault();
  // Under the imaging settings lock only the fields the lock leaves open
  // count.
  if (m_bRestoreEnabled && m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock) &&
      IsImagingUnchanged())
    m_bRestoreEnabled = false;
  if (m_bRestoreEnabled) EnableDlgItem(h, kDefaultButton);
  else DisableDlgItem(h, kDefaultButton);
}

// Copies the default block field by field, with masks where a word also holds bits that must stay.
// The later steps then adjust the result, and the controls are reloaded last. It returns false
// before the first write if a block is absent, so a refused restore leaves the page as it was. The
// settings lock is not tested here: OnRestoreDefaults chooses between the two restores.
bool CControlSetImagingv2::RestoreDefaults() {
  if (!m_pdMain || !m_pDevMode) return false;
  PDMAIN* d = const_cast<PDMAIN*>(DefaultMainBlock());
  const DEVMODEW* pDefaultDevMode = GetDefaultDevMode();
  if (!d || !pDefaultDevMode) return false;
  PDMAIN& m = *m_pdMain;
  m_pDevMode->dmTTOption = pDefaultDevMode->dmTTOption;
  const bool bPolicyLean = (m.Vqpm.dwPolicyFlags & kPolicyLeanPrint) != 0;
  // 1, 2. Quality and LeanPrint.
  if (d->dwQualityMode == kQualityCustom) {
    // A custom default is copied as a set, mode included, so that the mode and the resolution it
    // stands for agree.
    m.dwCustomResolution = d->dwCustomResolution;
    m.bCustomFast1200 = d->bCustomFast1200;
    m.dwResolution = d->dwResolution;
    m.dwQualityMode = d->dwQualityMode;
  } else {
    // The default is not custom, so the custom resolution starts from the default's plain one: 600
    // there gives 600 here. The quality mode is not written at this point; ApplyDefaultQuality
    // near the end deals with it.
    m.dwCustomResolution = d->dwResolution;
    m.bCustomFast1200 = d->bCustomFast1200;
  }
  m.bCustomSmoothing = d->bCustomSmoothing;
  // Under the policy both writes are skipped, so the level in force stays.
  if (!bPolicyLean) {
    m.LeanPrint.bLevel = d->LeanPrint.bLevel;
    SetLeanPrintLevel(m, GetLeanPrintLevel(*d));
  }
  // Has to follow the quality and LeanPrint writes above, as it must judge the restored values and
  // not the old ones. The custom state is stored after it for the same reason.
  ResolveLeanPrintConflicts(m_pPrinterData, m_pdMain);
  StoreCustomQualityState();
  // 3, 4, 5. Image options, the PDL options and the halftone.
  Take<WORD>(m.Graphics.wFlags, d->Graphics.wFlags, 0xFBC6);
  Take<WORD>(m.wPdlOptions, d->wPdlOptions, 1);
  m.bImageCompression = d->bImageCompression;
  Take<WORD>(m.wThinLine, d->wThinLine, 0xF);
  Take<WORD>(m.wScreenMode, d->wScreenMode, 0xF);
  m.wMoirePrevention = d->wMoirePrevention;
  if (HeaderHas(kBarcodeWidthAdjust)) m.bBarcodeWidthAdjust = d->bBarcodeWidthAdjust;
  // 0xFFFFF is 0x1, 0xE and 0xFFFF0 together, the three groups of bits that step 5 of
  // IsSameAsDefault compares.
  Take<DWORD>(m.dwHalftoneFlags, d->dwHalftoneFlags, 0xFFFFFu);
  std::memcpy(m.HalftoneScreens, d->HalftoneScreens, sizeof(m.HalftoneScreens));
  // 6. Fonts, text as black, image option 2, print grays, grey adjustment.
  Take<DWORD>(m.dwFlags, d->dwFlags, kDeviceFontsOff | kPrintGraysBit);
  // Bits 0 and 10 (0x0401) complete the 0xFBC6 taken above to 0xFFC7. Bits 3-5 of the word keep
  // the page's own value.
  Take<WORD>(m.Graphics.wFlags, d->Graphics.wFlags, (1u << 0) | (1u << 10));
  m.sMonoBrightness = d->sMonoBrightness;
  m.sMonoContrast = d->sMonoContrast;
  // 7. The colour mode; auto colour only where the model has it.
  Take<WORD>(m.Color.wColorMode, d->Color.wColorMode, 7);
  // A default that asks for auto colour on a model without it falls back to 0 in the low three
  // bits; the bits above them stay.
  if ((m.Color.wColorMode & 7u) == kAutoColor && !HeaderHas(model_header::kAutoColorAndGrays))
    m.Color.wColorMode = static_cast<WORD>(m.Color.wColorMode & ~7u);
  // 8, 10. The colour-mode options, gloss, +952.
  Take<WORD>(m.Color.wFlags, d->Color.wFlags, 0xFF | (1u << 11) | (1u << 12) | (1u << 13));
  m.bHalfSpeed = d->bHalfSpeed;
  // 11, 12. Colour correction, ICM, the simulations and the colour list.
  Take<DWORD>(m.Color.dwColorCorrection, d->Color.dwColorCorrection, 0xF);
  Take<DWORD>(m.Color.dwMonitorSimulation, d->Color.dwMonitorSimulation, 1);
  m_pDevMode->dmICMIntent = pDefaultDevMode->dmICMIntent;
  Take<WORD>(m.Color.wMonitorProfile, d->Color.wMonitorProfile, 0xF);
  Take<WORD>(m.Color.wInkSimulation, d->Color.wInkSimulation, 7);
  const DWORD cls = Header().ImagingModelClass();
  if (cls == 2 || cls == 4 || cls == 5 || cls == 6) {
    m.ColorAdj.nCustomId = d->ColorAdj.nCustomId;
    m.ColorAdj.nSample = d->ColorAdj.nSample;
  }
  // 13. The reproduction code.
  m.wColorTableId = d->wColorTableId;
  // The default's colour-adjustment values: its bytes, so no NaN survives.
  m.ColorAdj.nHue = d->ColorAdj.nHue;
  std::memcpy(&m.ColorAdj.fHueRed, &d->ColorAdj.fHueRed, kFloatCount * sizeof(FLOAT));
  // 17, 18, 20. Trapping, the preview, overprint, super resolution.
  if (PdlClass() != 1 && PdlClass() != 2) m.Trapping.wLevel = d->Trapping.wLevel;
  m.bPreview = d->bPreview;
  m.wOverPrint = d->wOverPrint;
  m.wSuperResolution = d->wSuperResolution;
  // 9, 10. The default quality kind, the forced black and white and the
  // option check boxes; then every control from pdMain again.
  SelectQualityRecord();
  // The record is selected before the default quality is applied. The forced black and white must
  // come after the colour mode was copied, or the copy would undo it. The check boxes and the
  // refresh follow because they show what pdMain holds by then.
  ApplyDefaultQuality();
  ApplyForcedMonochrome();
  LoadOptionCheckBoxes();
  RefreshAllControls();
  return true;
}

// The restore under the settings lock. Quality, LeanPrint, the halftone and the colour adjustment
// are not copied here. As in RestoreDefaults, an absent block ends it before the first write.
bool CControlSetImagingv2::RestoreLockedDefaults() {
  if (!m_pdMain || !m_pDevMode) return false;
  const PDMAIN* d = DefaultMainBlock();
  const DEVMODEW* pDefaultDevMode = GetDefaultDevMode();
  if (!d || !pDefaultDevMode) return false;
  PDMAIN& m = *m_pdMain;
  m_pDevMode->dmTTOption = pDefaultDevMode->dmTTOption;
  Take<DWORD>(m.dwFlags, d->dwFlags, kDeviceFontsOff | kPrintGraysBit);
  Take<WORD>(m.Color.wFlags, d->Color.wFlags, (1u << 5) | (1u << 6));
  m.bHalfSpeed = d->bHalfSpeed;
  // The mask is 0x3C01, the same bits of this word that IsImagingUnchanged compares; the other
  // image options keep their values.
  Take<WORD>(m.Graphics.wFlags, d->Graphics.wFlags, (1u << 0) | (1u << 10) | (7u << 11));
  Take<WORD>(m.Color.wColorMode, d->Color.wColorMode, 7);
  m.Trapping.wLevel = d->Trapping.wLevel;
  Take<WORD>(m.wThinLine, d->wThinLine, 0xF);
  ApplyForcedMonochrome();
  LoadOptionCheckBoxes();
  RefreshAllControls();
  return true;
}

// Loads the boxes from pdMain, but can also write to it: see the gloss case at the end. Both
// restores call it after their copies and before RefreshAllControls.
void CControlSetImagingv2::LoadOptionCheckBoxes() {
  HWND h = GetPageWindow();
  if (!h || !m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  auto check = [h](INT id, bool bOn) { CheckDlgButton(h, id, bOn ? BST_CHECKED : BST_UNCHECKED); };
  check(kTextAsBlackCheck, (m.Graphics.wFlags & (1u << 0)) != 0);
  check(kImageOption2Check, (m.Graphics.wFlags & (1u << 10)) != 0);
  check(kOption1711Check, (m.Color.wFlags & (1u << 4)) != 0);
  check(kPrintGraysCheck, (m.dwFlags & kPrintGraysBit) != 0);
  check(kOption1710Check, (m.Color.wFlags & (1u << 3)) != 0);
  check(kOption1725Check, (m.Color.wFlags & (1u << 7)) != 0);
  check(kHalfSpeedCheck, m.bHalfSpeed != 0);
  // Model class 2 prints no gloss on both sides.
  if (Header().ImagingModelClass() == 2 && (m.Duplex.wFlags & 1u)) {
    // The stored bit is cleared along with the check mark, so 0x0021 becomes 0x0001. Clearing the
    // mark alone would show no gloss while the settings still carried it.
    m.Color.wFlags &= static_cast<WORD>(~(1u << 5));
    m_bGloss = false;
    check(kGlossCheck, false);
  } else {
    check(kGlossCheck, (m.Color.wFlags & (1u << 5)) != 0);
  }
}

// Asks first and changes nothing unless the answer is OK. The settings lock then selects the
// restore and the control that receives the focus.
void CControlSetImagingv2::OnRestoreDefaults() {
  HWND h = GetPageWindow();
  if (!m_bInitialized || !m_bPageState || !h || !m_pPrinterSetup) return;
  WCHAR szText[512] = {}, szCaption[256] = {};
  LoadTabString(8974, szText, 512);
  LoadTabString(5903, szCaption, 256);
  // The caption comes from a string that can carry a mnemonic mark, which a message box title
  // would show as a plain character.
  StripMnemonic(szCaption);
  UINT uStyle = MB_OKCANCEL | MB_ICONWARNING;
  if (IsRTLLanguage()) uStyle |= MB_RTLREADING | MB_RIGHT;
  if (MessageBoxW(h, szText, szCaption, uStyle) != IDOK) return;
  if (m_pPrinterSetup->sAdminFlags.dwFlags & kSettingsLock) {
    RestoreLockedDefaults();
    // The focus moves off Default before the button is disabled below, because a disabled control
    // that holds the focus leaves the dialog without keyboard input. TRUE says that wParam is a
    // window handle.
    SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, kTextAsBlackCheck)), TRUE);
  } else {
    RestoreDefaults();
    SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, kQualityList)), TRUE);
  }
  // The button is switched off outright, without another comparison, after whatever the refresh in
  // the restore made of it.
  m_bRestoreEnabled = false;
  DisableDlgItem(h, kDefaultButton);
  RefreshPanel();
}
