// The page's output-bin query, device-option scan and monochrome lock; its
// carbon copy and batch copy controls.
#include <cstring>

#include "basic/basic_dialogs.h"
#include "basic/basic_tab.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace basic;
#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"

namespace {

// The plug-in query the page answers: an output bin's type code into the
// index of the page's output-bin table (the stored profiles' restore of
// an output bin).
constexpr DWORD kPluginOutputBin = 5;
constexpr INT kPluginBinOfType = 1001;

// Device-option codes the page notes.
constexpr WORD kOptionCode25 = 25, kOptionCode28 = 28, kOptionCode31 = 31, kOptionCode46 = 46;

// The setup record's black-and-white lock (+16 bit 7).
constexpr DWORD kMonoLock = 1u << 7;

// pdMain's colour-processing bits (+428).
constexpr WORD kProcBit3 = 1u << 3, kProcBit4 = 1u << 4, kProcGloss = 1u << 5, kProcBit6 = 1u << 6,
               kProcBit7 = 1u << 7, kProcBit12 = 1u << 12;
// Kind-5 models: the lock clears colour-processing bit 4 (else sets it).
using model_header::kMonoLockClearsBit4;

// pdMain's colour option bit 3 (+412), which only colour printing uses.
constexpr DWORD kColorOptionBit3 = 1u << 3;

}  // namespace

// The same buffer carries the question in and the answer out: an INT type code is read from it,
// and the index of the first match is written over it and also returned. If the caller asks for
// code 7 and entry 2 is the first flagged entry whose word at 14 is 7, it gets 2 both ways. Index
// 0 is a valid answer, so only a negative result means failure, and the buffer is then left as it
// was.
INT CControlSetBasic2::GetPluginData(DWORD dwId, void* pValue, INT nParameter) {
  if (dwId != kPluginOutputBin) return -1;
  DebugPrint("CControlSetOutput::GetPluginData - %d, %d\n", static_cast<INT>(dwId), nParameter);
  if (nParameter != kPluginBinOfType || !pValue) return -2;
  INT nWanted = 0;
  std::memcpy(&nWanted, pValue, sizeof nWanted);
  for (INT i = 0; m_pOutputBins && i < m_nOutputBins; ++i) {
    const CommonRecordEntry& e = m_pOutputBins[i];
    if (!e.bFlag || !e.pRecord || ReadMDField<WORD>(e.pRecord, 14) != nWanted) continue;
    std::memcpy(pValue, &i, sizeof i);
    return i;
  }
  return -2;
}

// Returns 1 when the option table could be read and 0 otherwise. The four flags are cleared first,
// so a failed read leaves them all off; the table pointer and its count are reset together.
DWORD CControlSetBasic2::ScanDeviceOptions() {
  const DWORD dwSources = m_pPrinterSetup ? m_pPrinterSetup->dwInstalledOptions : 0;
  m_bDeviceOption25 = m_bDeviceOption28 = m_bDeviceOption31 = m_bDeviceOption46 = 0;
  if (!m_pCommonData || !m_pCommonData->GetDeviceOptionTable(&m_pDeviceOptions, &m_nDeviceOptions) ||
      !m_pDeviceOptions) {
    m_pDeviceOptions = nullptr;
    m_nDeviceOptions = 0;
    return 0;
  }
  for (INT i = 0; i < m_nDeviceOptions; ++i) {
    const CommonOptionEntry& e = m_pDeviceOptions[i];
    if (!e.bInstalled || !e.pRecord) continue;
    switch (ReadMDField<WORD>(e.pRecord, 12)) {
      // Option 25 counts as option 28 too: with only 25 installed both flags end at 1, while 28
      // alone leaves the flag of 25 at 0.
      case kOptionCode25: m_bDeviceOption25 = m_bDeviceOption28 = 1; break;
      case kOptionCode28: m_bDeviceOption28 = 1; break;
      case kOptionCode31: m_bDeviceOption31 = 1; break;
      case kOptionCode46: m_bDeviceOption46 = 1; break;
      default: break;
    }
  }
  // FillPaperSourceList repeats this marking with the same option bits once it has read the source
  // table.
  m_pCommonData->SetMediaSourceInstallFlag(m_pSources, m_nSources, dwSources);
  return 1;
}

// Runs from InitPage and again from Activate, because a DEVMODE that arrives later may bring a
// colour mode back. Only this method tests bColorLockReleased; ForceMonochrome goes ahead whatever
// it holds.
void CControlSetBasic2::ApplyMonochromeLock() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  if ((m_pPrinterSetup->sAdminFlags.dwFlags & kMonoLock) && GetColorMode(*m_pdMain) != 2 &&
      m_pdMain->bColorLockReleased == 0)
    ForceMonochrome();
}

void CControlSetBasic2::ForceMonochrome() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  PDMAIN& m = *m_pdMain;
  if (!(m_pPrinterSetup->sAdminFlags.dwFlags & kMonoLock) || GetColorMode(m) == 2) return;
  SetColorMode(m, 2);
  const ModelDataRecord* pHeader = m_pPrinterData ? m_pPrinterData->GetMDRecord(1, 0) : nullptr;
  const ModelHeader header(pHeader);
  const DWORD dwKind = header.SecurityColorClass();
  WORD& w = m.Color.wFlags;
  if (pHeader && (dwKind == 2 || dwKind == 4 || dwKind == 6)) {
    // Example: 0x10B8 loses bits 3, 4, 5 and 12, which leaves 0x0080, and gains bit 6, giving
    // 0x00C0. Bit 7 survives here, unlike in the last branch.
    w = static_cast<WORD>((w & ~(kProcBit3 | kProcBit4 | kProcBit12 | kProcGloss)) | kProcBit6);
  } else if (pHeader && dwKind == 5) {
    w &= static_cast<WORD>(~kProcBit3);
    if (header.Has(kMonoLockClearsBit4))
      w &= static_cast<WORD>(~kProcBit4);
    else
      w |= kProcBit4;
    // Bit 12 is set here, where the branch above clears it. Example: 0x0028 on a model without
    // kMonoLockClearsBit4 becomes 0x0020, then 0x0030, and this line makes it 0x1050.
    w = static_cast<WORD>((w | kProcBit12 | kProcBit6) & ~kProcGloss);
  } else {
    // Also taken when there is no header record, since both tests above need one. Example: 0x0088
    // becomes 0x0048; bits 3, 4, 5 and 12 stay as they were.
    w = static_cast<WORD>((w & ~kProcBit7) | kProcBit6);
  }
  // Colour option bit 3 gives way to the monochrome choices (the reset the
  // monochrome radio makes).
  if (m.Color.dwColorCorrection & kColorOptionBit3) ResetColorOptionsForMono();
}

// ---- Carbon copy and batch copy --------------------------------------------------

namespace {

// Picture 5178 by state: off, on; under the mouse; disabled.
constexpr UINT kCarbonOff = 50362, kCarbonOn = 50363, kCarbonOffHot = 50364, kCarbonOnHot = 50365,
               kCarbonOffDisabled = 50366, kCarbonOnDisabled = 50367;
constexpr UINT kTipCarbonOn = 561, kTipCarbonOff = 562;
constexpr BYTE kPdlClassNoCarbonPicture = 11;

}  // namespace

void CControlSetBasic2::UpdateCarbonCopyAvailability() {
  if (IsCarbonCopyAvailable()) {
    EnableCarbonCopy();
    return;
  }
  // DisableCarbonCopy changes only the page's state, so the document's setting has to be cleared
  // here.
  if (m_pdMain) m_pdMain->bCarbonCopy = 0;
  DisableCarbonCopy();
}

// The flag is set even without a window, and OnCommand ignores clicks on the check box or picture
// while it is 0. Both picture areas are invalidated before RedrawPage so that one update paints
// them together.
void CControlSetBasic2::DisableCarbonCopy() {
  m_bCarbonCopyEnabled = 0;
  if (!m_hWnd) return;
  DisableDlgItem(m_hWnd, kCarbonCopyCheck);
  DisableDlgItem(m_hWnd, kCarbonCopyButton);
  InvalidatePagePart(&m_rcCarbonCopyPicture, TRUE);
  InvalidatePagePart(&m_rcCopiesPicture, TRUE);
  RedrawPage();
}

void CControlSetBasic2::EnableCarbonCopy() {
  m_bCarbonCopyEnabled = 1;
  if (!m_hWnd) return;
  EnableDlgItem(m_hWnd, kCarbonCopyCheck);
  // The settings button depends on bCarbonCopy as well as on availability, so it is left to this
  // call, which also switches the batch-copy controls.
  UpdateCarbonCopyButton();
  InvalidatePagePart(&m_rcCarbonCopyPicture, TRUE);
  InvalidatePagePart(&m_rcCopiesPicture, TRUE);
  RedrawPage();
}

// Keeps carbon copy and batch copy exclusive from the carbon-copy side: when carbon copy is on and
// available, the batch setting is cleared; otherwise batch copy is offered again.
void CControlSetBasic2::UpdateCarbonCopyButton() {
  if (!m_pdMain || !m_hWnd) return;
  if (m_pdMain->bCarbonCopy && m_bCarbonCopyEnabled) {
    EnableDlgItem(m_hWnd, kCarbonCopyButton);
    DisableBatchCopy();
  } else {
    DisableDlgItem(m_hWnd, kCarbonCopyButton);
    EnableBatchCopy();
  }
}

void CControlSetBasic2::DisableBatchCopy() {
  if (m_pdMain) m_pdMain->bBatchCopy = 0;
  if (!m_hWnd) return;
  if (GetDlgItem(m_hWnd, kBatchCopyCheck)) CheckDlgButton(m_hWnd, kBatchCopyCheck, BST_UNCHECKED);
  DisableDlgItem(m_hWnd, kBatchCopyCheck);
  DisableDlgItem(m_hWnd, kBatchCopyButton);
}

// Does nothing without host buffering, so the controls stay as they were. The batch settings
// button is not touched here; UpdateBatchCopyControls decides about it.
void CControlSetBasic2::EnableBatchCopy() {
  if (!m_pdMain || !m_hWnd || !IsHostBufferingAvailable()) return;
  EnableDlgItem(m_hWnd, kBatchCopyCheck);
  if (GetDlgItem(m_hWnd, kBatchCopyCheck))
    CheckDlgButton(m_hWnd, kBatchCopyCheck, m_pdMain->bBatchCopy ? BST_CHECKED : BST_UNCHECKED);
}

void CControlSetBasic2::UpdateBatchCopyControls() {
  if (!m_pdMain || !m_hWnd) return;
  PDMAIN& m = *m_pdMain;
  if (m.bBatchCopy == 1) {
    // A batch of copy sets prints each set once.
    m.wCopies = 1;
    if (m_pDevMode) m_pDevMode->dmCopies = 1;
    // Changing the text makes the edit send EN_CHANGE, which leads back into SetCopies. Because
    // wCopies is already 1 by then, that call does not count as a change by the user.
    if (GetDlgItem(m_hWnd, kCopiesEdit)) SetDlgItemInt(m_hWnd, kCopiesEdit, 1, FALSE);
    DisableDlgItem(m_hWnd, kCopiesEdit);
    DisableDlgItem(m_hWnd, kCopiesSpin);
    m.bCarbonCopy = 0;
    // Called directly because UpdateCarbonCopyAvailability would enable the carbon-copy check box
    // again wherever the model offers it.
    DisableCarbonCopy();
    RefreshCollate();
    EnableDlgItem(m_hWnd, kBatchCopyButton);
    EnableDlgItem(m_hWnd, kBatchCopyCheck);
  } else {
    // The copies controls come back, but the count from before the batch does not: it stays at 1.
    EnableDlgItem(m_hWnd, kCopiesEdit);
    EnableDlgItem(m_hWnd, kCopiesSpin);
    UpdateCarbonCopyAvailability();
    RefreshCollate();
    DisableDlgItem(m_hWnd, kBatchCopyButton);
  }
  if (GetDlgItem(m_hWnd, kBatchCopyCheck))
    CheckDlgButton(m_hWnd, kBatchCopyCheck, m.bBatchCopy ? BST_CHECKED : BST_UNCHECKED);
  UpdatePanelItem(kBatchCopyCheck, 0, 0);
}

// Besides drawing, each paint brings the check box into line with bCarbonCopy, so code that
// changes the setting only has to invalidate the picture's rectangle.
void CControlSetBasic2::DrawCarbonCopyPicture(const PAINTSTRUCT* pPaint) {
  if (!m_pdMain || !m_hWnd || !pPaint || PdlClass() == kPdlClassNoCarbonPicture) return;
  const bool bAvailable = IsCarbonCopyAvailable();
  const bool bLive = bAvailable && m_pPrinterData && m_pPrinterData->HasWritePermission();
  const bool bOn = m_pdMain->bCarbonCopy != 0;
  UINT uPicture = 0;
  if (!bLive) {
    // Shown as off when carbon copy cannot be had, whatever pdMain holds.
    const bool bChecked = bOn && bAvailable;
    if (GetDlgItem(m_hWnd, kCarbonCopyCheck))
      CheckDlgButton(m_hWnd, kCarbonCopyCheck, bChecked ? BST_CHECKED : BST_UNCHECKED);
    DisableDlgItem(m_hWnd, kCarbonCopyCheck);
    uPicture = bChecked ? kCarbonOnDisabled : kCarbonOffDisabled;
  } else {
    const bool bHot = IsCursorIn(m_rcCarbonCopyPicture);
    EnableDlgItem(m_hWnd, kCarbonCopyCheck);
    if (GetDlgItem(m_hWnd, kCarbonCopyCheck))
      CheckDlgButton(m_hWnd, kCarbonCopyCheck, bOn ? BST_CHECKED : BST_UNCHECKED);
    // On and under the mouse gives 50365, off and elsewhere 50362. Without write permission an
    // available, switched-on carbon copy takes 50367 from the branch above.
    uPicture = bOn ? (bHot ? kCarbonOnHot : kCarbonOn) : (bHot ? kCarbonOffHot : kCarbonOff);
  }
  DrawPngInDlgItem(m_hWnd, pPaint->hdc, uPicture, kPicCarbonCopy);
}

void CControlSetBasic2::ShowCarbonCopyTip() {
  if (!m_pdMain || !m_hWnd) return;
  ShowToolTip(m_pdMain->bCarbonCopy ? kTipCarbonOn : kTipCarbonOff, GetDlgItem(m_hWnd, kPicCarbonCopy));
}

void CControlSetBasic2::OnCarbonCopySettings() {
  if (!m_pdMain || !m_hWnd) return;
  CCarbonCopyDlg dlg;
  // The panel's settings list is refreshed only after OK; a cancelled dialog leaves it alone.
  if (dlg.DoModal(m_hWnd, m_pdMain, m_pControlSets) == IDOK && m_pPanel)
    if (auto* pList = m_pPanel->GetSettingsList()) pList->UpdateProfile(0, nullptr);
}
