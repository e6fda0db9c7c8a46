// The Quick Print page against the printer's default settings: whether the
// settings of the tiles shown equal them, the confirmation of a restore and
// the restore itself.
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/private_block.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "quickprint/quick_print_tab.h"
#include "uifeat/panel_dlg.h"

namespace {

// Measures the live settings against the main block of the default DEVMODE and copies that block's
// fields back when the user confirms. DefaultMainBlock supplies the reference for both the
// comparison and the restore, and the array of shown tiles limits most of their steps to what the
// page displays. Fields are compared and copied under bit masks, so neighbouring bits keep their
// values. RestoreDefaults works in a fixed order, since later steps test bits that earlier ones
// have set, and ends by running the constraints and repainting the tiles.
inline DWORD Bit(int n) { return 1u << n; }

// Model flags of the comparison besides the named ones of the header.
using model_header::kDuplexSetsBooklet;
using model_header::kComparesPanelBit;

// The print-policy bits of pdMain +1816.
constexpr DWORD kForceMono = 1u << 1;
// While one of these bits is set the policy governs the setting, so the comparison does not hold a
// difference from the defaults against it.
constexpr DWORD kForceNup = 1u << 3;
constexpr DWORD kForceLeanPrint = 1u << 5;
constexpr DWORD kForceDuplex = 1u << 6;
// PRINTER_SETUP +232 bit 15: more than one page per sheet.
constexpr WORD kSetupNupOn = 1u << 15;

// Copies only the masked bits: *v = 0xC001, from = 0x0002 and mask 0x3FFF give 0xC002.
template <typename T>
void Take(T* v, T from, DWORD mask) {
  *v = static_cast<T>((*v & ~static_cast<T>(mask)) | (from & static_cast<T>(mask)));
}

// Ignores the bits outside the mask: 0xC002 and 0x0002 are equal under 0x3FFF.
template <typename T>
bool Differs(T a, T b, DWORD mask) {
  return (a & static_cast<T>(mask)) != (b & static_cast<T>(mask));
}

}  // namespace

// Loads the default DEVMODE on first need and looks its main block up at each call. A block
// shorter than PDMAIN yields null, so callers may read every field of the result.
PDMAIN* CControlSetQuickPrint::DefaultMainBlock() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return nullptr;
  if (!GetDefaultDevMode() && !LoadDefaultSettings()) return nullptr;
  auto* pDefault = const_cast<DEVMODEW*>(GetDefaultDevMode());
  PrivateBlockHeader* pBlock = pDefault ? pd->FindPrivateBlockInW(pDefault, kPdMainId, kPdMainSubId) : nullptr;
  m_pDefaultMain = (pBlock && pBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  return m_pDefaultMain;
}

// Answers true when the printer data, the settings or the defaults are unavailable, so a failed
// lookup never reports a difference.
bool CControlSetQuickPrint::IsSameAsDefaults() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !FetchSettings(pd)) return true;
  const PDMAIN* d = DefaultMainBlock();
  if (!d) return true;
  const PDMAIN* m = m_pdMain;
  const ModelHeader header(m_pModelHeader);
  const DWORD policy = m->Vqpm.dwPolicyFlags;
  BYTE shown[kSlots] = {};
  GetShownItems(shown, sizeof(shown));
  const bool bBooklet = (m->Booklet.wFlags & Bit(0)) != 0;
  // Compared whether or not any tile is shown.
  if (m->bPreview != d->bPreview) return false;
  if (shown[kQpOrientation] &&
      (m_pDevMode->dmOrientation != GetDefaultDevMode()->dmOrientation || Differs(m->dwFlags, d->dwFlags, Bit(2))))
    return false;
  // A colour difference does not count under forced mono, nor while lock bit 7 holds and has not
  // been released.
  if (shown[kQpQuality] && !(policy & kForceMono) && Differs(m->Color.wColorMode, d->Color.wColorMode, 0x7) &&
      (!(m_pPrinterSetup->sAdminFlags.dwFlags & Bit(7)) || m->bColorLockReleased != 0))
    return false;
  if (shown[kQpCollate] && Differs(m->dwFlags, d->dwFlags, Bit(7) | Bit(3))) return false;
  if (shown[kQpDuplex]) {
    if (header.Has(model_header::kManualDuplexModel)) {
      if (Differs(m->Duplex.wFlags, d->Duplex.wFlags, Bit(1))) return false;
    } else if (Differs(m->Duplex.wFlags, d->Duplex.wFlags, Bit(0)) && !(policy & kForceDuplex) && !bBooklet) {
      return false;
    }
    // A booklet sets its own duplex and page layout, so these fields are not compared while it is
    // on.
    if (!bBooklet && Differs(m->Duplex.wDuplex, d->Duplex.wDuplex, 0x3FFF)) return false;
  }
  if (shown[kQpNup] && !bBooklet) {
    // Under the policy the reference is the policy's count: policy 2, current 2 and default 1
    // count as equal.
    if (!(policy & kForceNup) ? m->Nup.wPagesPerSheet != d->Nup.wPagesPerSheet
                              : m->Nup.wPagesPerSheet != m->Vqpm.bNup)
      return false;
  }
  // A difference is ignored when the default itself has a level other than 0 that is restricted.
  if (shown[kQpLeanPrint] && !(policy & kForceLeanPrint) && Differs(m->dwFlags, d->dwFlags, 0xFu << 20) &&
      (((d->dwFlags >> 20) & 0xF) == 0 || !IsLeanPrintRestricted(pd, d)))
    return false;
  if (shown[kQpStaple]) {
    if (!bBooklet && Differs(m->Staple.wStaple, d->Staple.wStaple, Bit(9) | 0xFF)) return false;
    // The staple count lies in its own field on some models and in the top six bits of wStaple on
    // the others.
    if (header.HasOwnStapleCount() ? Differs(m->wStapleCount, d->wStapleCount, 0xFF)
                                   : Differs(m->Staple.wStaple, d->Staple.wStaple, 0xFC00))
      return false;
  }
  if (shown[kQpPunch]) {
    if (Differs(m->Punch.wPunch, d->Punch.wPunch, Bit(15))) return false;
    // The punch details matter only while punching is on; the line above has established that both
    // sides agree on that.
    if ((m->Punch.wPunch & Bit(15)) && Differs(m->Punch.wPunch, d->Punch.wPunch, 0x3FFF)) return false;
  }
  if (header.Has(kComparesPanelBit)) return !Differs(m->dwFlags, d->dwFlags, Bit(29));
  return true;
}

bool CControlSetQuickPrint::ConfirmRestoreDefaults() {
  // Without sheet state nothing is asked or restored, and the answer is still true.
  if (!m_bSheetState) return true;
  CApiPrinterData* pd = GetPrinterData();
  HWND hPage = GetPageWindow();
  if (!pd || !FetchSettings(pd)) return false;
  // Bits 8 and 9 form one number, and the value 2 skips the question: flags 0x200 give 2, while
  // 0x300 give 3 and ask.
  if (((m_pPrinterSetup->sAdminFlags.dwFlags >> 8) & 3) != 2) {
    WCHAR szText[400] = {}, szCaption[400] = {};
    pd->GetString(8974, szText, 400, nullptr, 0);
    pd->GetString(5903, szCaption, 400, nullptr, 0);
    // A message box title does not interpret the mnemonic mark, so it is taken out.
    StripMnemonic(szCaption);
    UINT type = MB_ICONWARNING | MB_OKCANCEL;
    if (IsRTLLanguage()) type |= MB_RTLREADING | MB_RIGHT;
    if (MessageBoxW(hPage, szText, szCaption, type) != IDOK) {
      // After a cancel the focus returns to the button that started the restore.
      if (hPage) SetFocus(GetDlgItem(hPage, kQpRestoreDefaults));
      return false;
    }
  }
  RestoreDefaults();
  m_bChangedFromDefault = 0;
  return true;
}

// Follows two records: the output bin's record in section 6 holds a WORD at byte 16, which indexes
// section 16, where byte 19 must not be 0. A missing record at either step gives false.
bool CControlSetQuickPrint::BookletUnitFits() {
  if (!m_pPrinterData || !m_pdMain) return false;
  ModelDataRecord* pTray = m_pPrinterData->GetMDRecord(6, m_pdMain->wOutputBin);
  if (!pTray) return false;
  WORD wUnit = 0;
  std::memcpy(&wUnit, reinterpret_cast<const BYTE*>(pTray) + 16, sizeof(wUnit));
  ModelDataRecord* pUnit = m_pPrinterData->GetMDRecord(16, wUnit);
  return pUnit && reinterpret_cast<const BYTE*>(pUnit)[19] != 0;
}

// Expects m_pdMain to be set already. The duplex bit is left alone under the duplex policy, and
// the setup flag is derived from the page count just copied.
void CControlSetQuickPrint::RestoreBookletFromDefaults(const PDMAIN* d) {
  PDMAIN* m = m_pdMain;
  Take<WORD>(&m->Booklet.wFlags, d->Booklet.wFlags, Bit(0) | Bit(2) | Bit(3));
  if (!(m->Vqpm.dwPolicyFlags & kForceDuplex)) Take<WORD>(&m->Duplex.wFlags, d->Duplex.wFlags, Bit(0));
  Take<WORD>(&m->Duplex.wDuplex, d->Duplex.wDuplex, 0x3FFF);
  Take<DWORD>(&m->Nup.dwFlags, d->Nup.dwFlags, Bit(0) | Bit(3));
  m->Nup.wPagesPerSheet = d->Nup.wPagesPerSheet;
  SetSetupNup(m->Nup.wPagesPerSheet != 1);
  m->Nup.wOrder = d->Nup.wOrder;
}

// Keeps the flag in PRINTER_SETUP in step with the page count, so it is called wherever this file
// changes wPagesPerSheet.
void CControlSetQuickPrint::SetSetupNup(bool bOn) {
  if (!m_pPrinterSetup) return;
  if (bOn) m_pPrinterSetup->wTpdlOptions |= kSetupNupOn;
  else m_pPrinterSetup->wTpdlOptions &= static_cast<WORD>(~kSetupNupOn);
}

void CControlSetQuickPrint::RestoreTrayFromDefaults(const PDMAIN* d) {
  PDMAIN* m = m_pdMain;
  // With bin 0 on both sides there is nothing to move, and the tray steps are skipped.
  if (m->wOutputBin == 0 && d->wOutputBin == 0) return;
  m->wOutputBin = d->wOutputBin;
  Take<WORD>(&m->wMailbox, d->wMailbox, Bit(12));
  m_wOutputTray = m->wOutputBin;
  if (CPanelDlg* pPanel = LivePanel()) pPanel->UpdateDestination3D(m_wOutputTray);
  ApplyOutputTray();
  // Read through the member again, because applying the tray may have changed the bin.
  if (m_pdMain->wOutputBin == 0) ChooseFinishingTrays(0);
}

// Returns false before any change if the settings or defaults are missing.
bool CControlSetQuickPrint::RestoreDefaults() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !FetchSettings(pd)) return false;
  const PDMAIN* d = DefaultMainBlock();
  if (!d) return false;
  PDMAIN* m = m_pdMain;
  const ModelHeader header(m_pModelHeader);
  BYTE shown[kSlots] = {};
  GetShownItems(shown, sizeof(shown));
  const bool bForceDuplex = (m->Vqpm.dwPolicyFlags & kForceDuplex) != 0;
  const bool bForceNup = (m->Vqpm.dwPolicyFlags & kForceNup) != 0;
  // 1.
  Take<DWORD>(&m->dwFlags, d->dwFlags, Bit(29));
  if (!bForceDuplex) m->bKeepDuplex = d->bKeepDuplex;
  // 2.
  const bool bUnit = BookletUnitFits();
  if (!(m->Booklet.wFlags & Bit(0))) {
    // Under the policy the count becomes the policy's, and a count already equal to it is left
    // alone: policy 4 turns 2 into 4.
    if (shown[kQpNup] && (!bForceNup || m->Nup.wPagesPerSheet != m->Vqpm.bNup)) {
      m->Nup.wPagesPerSheet = bForceNup ? m->Vqpm.bNup : d->Nup.wPagesPerSheet;
      SetSetupNup(m->Nup.wPagesPerSheet != 1);
      m->Nup.wOrder = d->Nup.wOrder;
      Take<DWORD>(&m->Nup.dwFlags, d->Nup.dwFlags, Bit(0) | Bit(3));
    }
  } else if (!bUnit) {
    // A booklet without a fitting unit stays a booklet, so it gets a fixed layout of two pages per
    // sheet instead of the defaults.
    m->Nup.wPagesPerSheet = 2;
    SetSetupNup(true);
    m->Nup.dwFlags = (m->Nup.dwFlags | Bit(3)) & ~Bit(0);
    m->Nup.wOrder = 12;
  } else {
    RestoreBookletFromDefaults(d);
    Take<WORD>(&m->Staple.wStaple, d->Staple.wStaple, Bit(9));
    Take<WORD>(&m->wFeedingEdge, d->wFeedingEdge, Bit(9));
    // 3.
    RestoreTrayFromDefaults(d);
  }
  // 4.
  if (shown[kQpOrientation]) {
    m_pDevMode->dmOrientation = GetDefaultDevMode()->dmOrientation;
    Take<DWORD>(&m->dwFlags, d->dwFlags, Bit(2));
  }
  // 5.
  if (shown[kQpQuality] && Differs(m->Color.wColorMode, d->Color.wColorMode, 0x7)) {
    Take<WORD>(&m->Color.wColorMode, d->Color.wColorMode, 0x7);
    UpdateLeanPrintCheckBox();
    // Mode 4 needs a model that supports it. There bit 30 is set and Graphics bit 0 cleared;
    // elsewhere the mode falls back to 0. Other modes take both bits from the defaults.
    if ((m->Color.wColorMode & 7) != 4) {
      Take<DWORD>(&m->dwFlags, d->dwFlags, Bit(30));
      Take<WORD>(&m->Graphics.wFlags, d->Graphics.wFlags, Bit(0));
    } else if (header.Has(model_header::kAutoColorAndGrays)) {
      m->dwFlags |= Bit(30);
      m->Graphics.wFlags &= static_cast<WORD>(~Bit(0));
    } else {
      m->Color.wColorMode &= static_cast<WORD>(~7u);
      m->dwFlags &= ~Bit(30);
      Take<WORD>(&m->Graphics.wFlags, d->Graphics.wFlags, Bit(0));
    }
  }
  // 6.
  if (shown[kQpCollate]) {
    if (Differs(m->dwFlags, d->dwFlags, Bit(7))) {
      Take<DWORD>(&m->dwFlags, d->dwFlags, Bit(7));
      // Read after the copy. As the bit differed before, off here means that it has just been
      // switched off, so stapling and the flags tied to bits 6 and 10 are reset too.
      const bool bCollateOff = !(m->dwFlags & Bit(7));
      if (bCollateOff && (m->Staple.wStaple & Bit(9))) {
        Take<WORD>(&m->Staple.wStaple, d->Staple.wStaple, 0xFF | Bit(8) | Bit(9) | 0xFC00);
        Take<WORD>(&m->wStapleCount, d->wStapleCount, 0xFF);
        Take<WORD>(&m->wFeedingEdge, d->wFeedingEdge, Bit(9));
      }
      if (bCollateOff) {
        if (m->dwFlags & Bit(6)) Take<DWORD>(&m->dwFlags, d->dwFlags, Bit(6) | Bit(11));
        if (m->dwFlags & Bit(10)) Take<DWORD>(&m->dwFlags, d->dwFlags, Bit(10) | Bit(11));
      }
      UpdateCollateMode();
    }
    Take<DWORD>(&m->dwFlags, d->dwFlags, Bit(3));
  }
  // 7.
  if (shown[kQpDuplex]) {
    if (header.Has(model_header::kManualDuplexModel)) {
      Take<WORD>(&m->Duplex.wFlags, d->Duplex.wFlags, Bit(1) | Bit(2) | Bit(3));
      Take<WORD>(&m->Duplex.wDuplex, d->Duplex.wDuplex, 0x3FFF);
      // A manual duplex model uses bit 1 and the others bit 0; each branch clears the bit it does
      // not use, so both are never left set.
      m->Duplex.wFlags &= static_cast<WORD>(~Bit(0));
    } else {
      if (!bForceDuplex) Take<WORD>(&m->Duplex.wFlags, d->Duplex.wFlags, Bit(0));
      m->Duplex.wFlags &= static_cast<WORD>(~Bit(1));
      Take<WORD>(&m->Duplex.wDuplex, d->Duplex.wDuplex, 0x3FFF);
      if (header.Has(kDuplexSetsBooklet)) {
        SetDuplex();
        ForceShortEdgeForBooklet();
      } else {
        if (IsDuplexAvailable()) {
          m->Duplex.wFlags |= Bit(3);
        } else {
          // Without duplex available bit 0 goes as well, even if the policy had kept it.
          m->Duplex.wFlags &= static_cast<WORD>(~(Bit(3) | Bit(0)));
        }
        CheckDuplexBooklet();
      }
    }
    ApplyConstraints();
    // Tested after the constraints, which may have changed the duplex bits. Duplex and a poster do
    // not stay on together.
    if (m->Duplex.wFlags & (Bit(0) | Bit(1))) {
      if (PosterBlock* pPoster = PosterOf(pd)) ResetPosterBlock(pPoster);
      m->dwFlags &= ~Bit(28);
    }
  }
  // 8.
  if (shown[kQpLeanPrint] && Differs(m->dwFlags, d->dwFlags, 0xFu << 20)) {
    Take<DWORD>(&m->dwFlags, d->dwFlags, 0xFu << 20);
    m->LeanPrint.bLevel = d->LeanPrint.bLevel;
    m->dwQualityMode = d->dwQualityMode;
    const bool bOn = ((m->dwFlags >> 20) & 0xF) != 0;
    // A default mode of 0 or 1 is replaced according to the level: 3 when the level is not 0,
    // otherwise 2.
    if (m->dwQualityMode == 0 || m->dwQualityMode == 1) m->dwQualityMode = bOn ? 3 : 2;
    ResolveLeanPrintConflicts(pd, m);
    // Read from the flags again and not from bOn, because resolving conflicts may have changed the
    // level.
    m_bLeanPrintOn = ((m->dwFlags >> 20) & 0xF) != 0 ? 1 : 0;
    UpdateLeanPrintCheckBox();
  }
  // 9.
  if (shown[kQpStaple]) {
    // Together the masks cover all 16 bits, so the whole word is taken from the defaults.
    Take<WORD>(&m->Staple.wStaple, d->Staple.wStaple, 0xFF | Bit(8) | Bit(9) | 0xFC00);
    Take<WORD>(&m->wFeedingEdge, d->wFeedingEdge, Bit(9));
    Take<WORD>(&m->wStapleCount, d->wStapleCount, 0xFF);
    if ((m->Staple.wStaple & Bit(9)) && (m->dwFlags & Bit(10))) Take<DWORD>(&m->dwFlags, d->dwFlags, Bit(10) | Bit(11));
  }
  // 10.
  if (shown[kQpPunch]) {
    // The default's punch bit is used only where punching is available; otherwise the bit is
    // cleared.
    if (m_bPunchAvailable) Take<WORD>(&m->Punch.wPunch, d->Punch.wPunch, Bit(15));
    else m->Punch.wPunch &= static_cast<WORD>(~Bit(15));
    Take<WORD>(&m->wFeedingEdge, d->wFeedingEdge, Bit(9));
    Take<WORD>(&m->Punch.wPunch, d->Punch.wPunch, Bit(14) | 0x3FFF);
  }
  if ((shown[kQpPunch] || shown[kQpStaple]) && !(m->wOutputBin == 0 && d->wOutputBin == 0)) {
    // Must come before the tray is restored, as the unit is looked up through the current output
    // bin.
    if ((m->Booklet.wFlags & Bit(0)) && BookletUnitFits()) RestoreBookletFromDefaults(d);
    RestoreTrayFromDefaults(d);
  }
  // The calls above may have fetched the settings again, so the pointer is renewed.
  m = m_pdMain;
  // 11.
  if (m->bPreview != d->bPreview) {
    m->bPreview = d->bPreview;
    if (CPanelDlg* pPanel = LivePanel()) pPanel->UpdatePreviewToggle(m);
  }
  // 12.
  UpdateCollateMode();
  if (pd->GetMDRecord(6, m->wOutputBin)) UpdateReverseCheckBox();
  ApplyConstraints();
  CheckColorCombination();
  // Every tile is repainted, since the constraints can change settings other than those copied.
  for (int i = 0; i < kSlots; ++i) InvalidateTileRect(i);
  if (HWND hPage = GetPageWindow()) {
    UpdateWindow(hPage);
    UpdatePanelForControl(kQpRestoreDefaults);
    // The focus leaves the button before it is disabled, so the keyboard is not stuck on a dead
    // control.
    SetFocus(hPage);
    DisableDlgItem(hPage, kQpRestoreDefaults);
  }
  return true;
}
