// The Quick Print page's tile clicks and the rules they share.
//
// A click steps its tile's setting to the next value of a fixed cycle, makes
// the other settings agree (collation implied by the job, duplex against
// booklet and poster, the LeanPrint level, the colour reset for
// monochrome), tells the preview panel and repaints the tiles that depend
// on the change. Everything is changed in place in pdMain, the public
// DEVMODE and, for two bits, the setup record; nothing is written to
// printer data. A refused click changes nothing and repaints nothing.
#include <cstdio>

#include "framework/debug.h"
#include "framework/finishing_bin_move.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/private_block.h"
#include "framework/settings/driver_control.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"
#include "quickprint/quick_print_tab.h"

namespace {

constexpr DWORD Bit(int n) { return 1u << n; }

// pdMain +16.
constexpr DWORD kDocRotated = Bit(2);
constexpr DWORD kDocReverse = Bit(3);
constexpr DWORD kDocRotateCollate = Bit(6);
constexpr DWORD kDocCollate = Bit(7);
constexpr DWORD kDocOffsetSeparation = Bit(10);
constexpr DWORD kDocTrayDelivery = Bit(12);
constexpr DWORD kDocCollationImplied = Bit(15);
constexpr DWORD kDocPlainTray = Bit(19);
constexpr DWORD kDocPoster = Bit(28);
constexpr DWORD kDocGreys = Bit(30);
constexpr int kLeanPrintShift = 20;
constexpr DWORD kLeanPrintMask = 0xFu << kLeanPrintShift;

// Duplex word +64 and mode word +66.
constexpr WORD kDuplexOn = 1u << 0;
constexpr WORD kDuplexManual = 1u << 1;
constexpr WORD kDuplexAvailable = 1u << 3;
constexpr WORD kDuplexModeBits = 0x3FFF;

// Staple +430, punch +432, feed edge +902.
constexpr WORD kStapleOn = 1u << 9;
constexpr WORD kStaplePosition = 0xFF;
constexpr WORD kPunchOn = 1u << 15;
constexpr WORD kPunchKind = 0x3FFF;
constexpr WORD kEdgeOn = 1u << 9;
constexpr WORD kEdgeCode = 0xFF;

// Print-policy bits (+1816).
constexpr DWORD kPolicyMono = Bit(1);
constexpr DWORD kPolicyNup = Bit(3);
constexpr DWORD kPolicyLeanPrint = Bit(5);
constexpr DWORD kPolicyDuplex = Bit(6);

// Administrator lock flags (setup +16).
constexpr DWORD kLockColour = Bit(7);
constexpr DWORD kLockDuplex = Bit(14);
constexpr DWORD kLockNup = Bit(15);
constexpr DWORD kLockSecurity = Bit(18);
constexpr DWORD kLockLeanPrint = Bit(19);
constexpr DWORD kLockButton = Bit(20);

// The poster block of the DEVMODE.
constexpr WORD kPosterBlockMainId = 50000;

constexpr WORD kColour = 0, kMono = 2, kGrey = 4, kCombination = 5;

// Controls the shared rules enable and disable.
constexpr INT kQuickPrintControls[] = {1929, 1084, 1010, 1017, 110, 1149, 1100, 1018, 1103};

}  // namespace

// ---- The frame of every click ------------------------------------------------------

bool CControlSetQuickPrint::ClickInputs(ClickContext* c) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !HasWritePermission() || !m_bEditable) return false;
  c->pd = pd;
  c->m = GetMainBlock();
  c->s = pd->GetPrinterSetup();
  c->dm = pd->GetDevModeW();
  c->h = pd->GetModelHeader();
  return c->m && c->s && c->dm;
}

void CControlSetQuickPrint::NoteTileChange() {
  if (!m_bTrackDefaults && !m_bTrackDefaultsAlways) return;
  m_bChangedFromDefault = 1;
  if (HWND hPage = GetPageWindow()) EnableDlgItem(hPage, kQpRestoreDefaults);
}

void CControlSetQuickPrint::FinishClick(UINT nCtrlId, std::initializer_list<int> tiles, bool bResetProfile) {
  UpdatePanelForControl(nCtrlId);
  if (bResetProfile && m_bPainted) {
    if (CPanelDlg* pPanel = LivePanel(); pPanel && pPanel->GetSettingsList())
      pPanel->GetSettingsList()->UpdateProfile(0, nullptr);
  }
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  if (HWND hTile = GetDlgItem(hPage, static_cast<INT>(nCtrlId)))
    SendMessageW(hPage, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hTile), TRUE);
  for (int nTile : tiles) {
    InvalidateTileRect(nTile, true);
    InvalidateTileRect(nTile + kTiles, true);
  }
  UpdateWindow(hPage);
}

PosterBlock* CControlSetQuickPrint::PosterOf(CApiPrinterData* pd) {
  PrivateBlockHeader* p = pd ? pd->FindPrivateBlock(kPosterBlockMainId, 0) : nullptr;
  return (p && p->dwSize >= kPosterBlockSize) ? reinterpret_cast<PosterBlock*>(p) : nullptr;
}

void CControlSetQuickPrint::SwitchPosterOff(ClickContext& c) {
  PosterBlock* pPoster = PosterOf(c.pd);
  if (!pPoster || pPoster->dwTiling == kPosterNoTiling) return;
  pPoster->dwTiling = kPosterNoTiling;
  c.m->dwFlags &= ~kDocPoster;
  if (CPanelDlg* pPanel = Panel()) pPanel->SetPosterTiling(kPosterNoTiling);
}

// ---- Orientation (1944) ---------------------------------------------------------------

void CControlSetQuickPrint::OnOrientationClick() {
  ClickContext c;
  if (!ClickInputs(&c)) return;
  NoteTileChange();
  PDMAIN& m = *c.m;
  const bool bPortrait = c.dm->dmOrientation != DMORIENT_LANDSCAPE;
  const bool bRotated = (m.dwFlags & kDocRotated) != 0;
  bool bNextPortrait = !bPortrait, bNextRotated = false;
  if (!(c.s->bPdlId == 7 || IsLongPaper() || (m.wFeedingEdge & kEdgeOn))) {
    // portrait, landscape, portrait rotated, landscape rotated, portrait.
    bNextRotated = bPortrait ? bRotated : !bRotated;
  }
  c.dm->dmOrientation = static_cast<SHORT>(bNextPortrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
  c.dm->dmFields |= DM_ORIENTATION;
  if (bNextRotated) m.dwFlags |= kDocRotated; else m.dwFlags &= ~kDocRotated;
  UpdateFeedEdgeOrientation();
  UpdateFitScale();
  StoreScale(m_dwLargestFit);
  FinishClick(kQpTileIds[kQpOrientation], {kQpOrientation}, true);
}

// ---- Colour mode (1986) ----------------------------------------------------------------

WORD CControlSetQuickPrint::NextColourMode(WORD wMode) {
  CApiPrinterData* pd = GetPrinterData();
  const ModelHeader header(pd ? pd->GetModelHeader() : nullptr);
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  const bool bGrey = header.Has(model_header::kAutoColorAndGrays);
  const bool bCombination = header.Has(model_header::kDualColor) && s && s->bPdlId <= 1;
  switch (wMode) {
    case kColour: return bGrey ? kGrey : kMono;
    case kMono: return bCombination ? kCombination : kColour;
    case kCombination: return kColour;
    default: return kMono;  // grey and undefined modes
  }
}

void CControlSetQuickPrint::OnQualityClick() {
  ClickContext c;
  if (!ClickInputs(&c)) return;
  PDMAIN& m = *c.m;
  const ModelHeader header(c.h);
  if (header.Has(model_header::kColourLockOption) && (c.s->dwOptionFlags & Bit(10))) return;
  if (m.Vqpm.dwPolicyFlags & kPolicyMono) return;
  if (c.s->sAdminFlags.dwFlags & kLockColour) return;
  if (!m_bSheetState && (c.s->sAdminFlags3.dwFlags & Bit(0))) return;
  NoteTileChange();
  const WORD wMode = NextColourMode(m.Color.wColorMode & 7);
  ::SetColorMode(m, wMode);
  UpdateLeanPrintCheckBox();
  ApplyLeanPrintCheck();
  CheckColorCombination();
  if (wMode == kMono && (m.Color.dwColorCorrection & Bit(3))) ResetColorAdjustForMono();
  if (header.Has(model_header::kAutoColorAndGrays)) {
    if (wMode == kGrey) {
      m.dwFlags |= kDocGreys;
      m.Graphics.wFlags = static_cast<WORD>(m.Graphics.wFlags & ~Bit(0));
    } else {
      m.dwFlags &= ~kDocGreys;
    }
  }
  CheckColorCombination();
  if (CPanelDlg* pPanel = LivePanel()) {
    pPanel->UpdateImagePreview();
    if (zv::uifeat::CPanelSettingsList* list = pPanel->GetSettingsList()) {
      if (wMode == kMono) {
        list->ClearColorRows();
        list->UpdateBrightnessContrast(m.sMonoBrightness, m.sMonoContrast, nullptr);
      } else if (wMode == kColour) {
        list->UpdateColorAdjustment(static_cast<BYTE>(m.Color.dwColorCorrection & 1), m.wColorTableId, nullptr);
        list->UpdateColorSettings(&m, nullptr);
      }
      list->UpdateMirrorImage((m.Graphics.wFlags & Bit(0)) != 0, nullptr);
      list->UpdateNegativeImage((m.Graphics.wFlags & Bit(10)) != 0, nullptr);
      list->UpdatePrintGrays((m.dwFlags & kDocGreys) != 0, nullptr);
      list->UpdateColor(wMode, nullptr);
      list->UpdateRow6483(static_cast<WORD>((m.Graphics.wFlags >> 14) & 3), nullptr);
      list->UpdateColorCombination(GetColorCombinationIndex(), nullptr, false);
      list->UpdateSuperResolution(m.wSuperResolution != 0, nullptr);
    }
  }
  FinishClick(kQpTileIds[kQpQuality], {kQpQuality, kQpLeanPrint}, true);
}

// ---- LeanPrint (50000) ----------------------------------------------------------------

void CControlSetQuickPrint::OnLeanPrintClick() {
  ClickContext c;
  if (!ClickInputs(&c)) return;
  PDMAIN& m = *c.m;
  const DWORD locks = c.s->sAdminFlags.dwFlags;
  if ((locks & kLockLeanPrint) || (m.Vqpm.dwPolicyFlags & kPolicyLeanPrint) || !IsColorModeOptionAvailable()) return;
  if (!m_bColorSelectable && (locks & kLockSecurity)) return;
  NoteTileChange();
  const ModelHeader header(c.h);
  DWORD level = (m.dwFlags & kLeanPrintMask) >> kLeanPrintShift;
  if (header.Has(model_header::kQualityRecordLift)) {
    // a fixed level: unchanged
  } else if (header.LeanPrintLevels() != 0) {
    level = level == 0 ? (m.wLeanPrintRestoreLevel & 0xF) : 0;
  } else if (header.Has(model_header::kSeveralLeanPrintLevels)) {
    if (level == 0) level = static_cast<DWORD>(m_nLeanPrintLevel) & 0xF;
    else if (level == 2 || level == 3) level = 0;
  } else {
    if (level == 0) level = 1;
    else if (level == 1) level = 0;
  }
  m.dwFlags = (m.dwFlags & ~kLeanPrintMask) | (level << kLeanPrintShift);
  m.LeanPrint.bLevel = static_cast<BYTE>(level);
  m_bLeanPrintOn = level != 0 ? 1 : 0;
  ApplyLeanPrintCheck();
  FinishClick(kQpTileIds[kQpLeanPrint], {kQpLeanPrint}, true);
}

// ---- Collate (1008) ---------------------------------------------------------------------

void CControlSetQuickPrint::OnCollateClick() {
  ClickContext c;
  if (!ClickInputs(&c)) return;
  PDMAIN& m = *c.m;
  const BYTE pdl = c.s->bPdlId;
  const bool bImplied = (m.dwFlags & kDocCollationImplied) != 0;
  const bool p = !bImplied && pdl != 4;
  bool q = false;
  if (const ModelDataRecord* pTray = c.pd->GetCurrentOutputBinRecord()) {
    const WORD wUnit = ReadMDField<WORD>(pTray, 16);
    const ModelDataRecord* pUnit = wUnit ? c.pd->GetMDRecord(16, wUnit) : nullptr;
    const bool bClass2 = wUnit ? ReadMDField<WORD>(pUnit, 20) == 2 : ReadMDField<WORD>(pTray, 18) == 2;
    if (bClass2) m.dwFlags |= kDocTrayDelivery; else m.dwFlags &= ~kDocTrayDelivery;
    const bool bPlain = ReadMDField<WORD>(pTray, 14) == 0 && ReadMDField<WORD>(pTray, 18) == 0;
    if (bPlain) m.dwFlags |= kDocPlainTray; else m.dwFlags &= ~kDocPlainTray;
    const INT r = IsReverseOrderAvailable();
    q = r == 1 && (!wUnit || !bPlain);
    if (r == 2) m.dwFlags |= kDocReverse;
    if (r == 0) m.dwFlags &= ~kDocReverse;
  }
  if ((m.dwFlags & kDocPlainTray) || ModelHeader(c.h).Has(model_header::kReverseOrderWithheld)) m.dwFlags &= ~kDocReverse;
  if (p || q) NoteTileChange();
  const bool i = m_bCollateByDriver != 0;
  const bool bC = (m.dwFlags & kDocCollate) != 0, bR = (m.dwFlags & kDocReverse) != 0;
  auto set = [&m](bool bCollate, bool bReverse) {
    m.dwFlags = (m.dwFlags & ~(kDocCollate | kDocReverse)) | (bCollate ? kDocCollate : 0) | (bReverse ? kDocReverse : 0);
  };
  if (!bC && !bR) {
    if (p || i) {
      set(true, false);
      UpdateCollateMode();
    } else if (q) {
      set(false, true);
      UpdateCollateMode();
    }
  } else if (bC && !bR) {
    if (q) {
      set(true, true);
      UpdateCollateMode();
    } else if (p) {
      set(false, false);
    }
  } else if (!bC && bR) {
    if (!(m.dwFlags & kDocTrayDelivery) || (c.s->dwOptionFlags & Bit(9))) {
      set(false, false);
    } else {
      set(true, false);
      UpdateCollateMode();
    }
  } else if (q) {
    set(false, true);
    UpdateCollateMode();
    if (m.dwFlags & kDocCollate) {
      const bool bKeep = m.Nup.wPagesPerSheet >= 2 || (m.dwJobRetention & Bit(20)) || m.bBatchCopy != 0 ||
                         (m.dwFlags & (kDocOffsetSeparation | kDocPoster));
      set(bKeep, false);
    }
  } else {
    set(false, false);
  }
  c.dm->dmCollate = (m.dwFlags & kDocCollate) ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  if (p || q) UpdatePanelForControl(kQpTileIds[kQpCollate]);
  if (!bImplied && pdl != 4 && m_bPainted) {
    if (CPanelDlg* pPanel = LivePanel(); pPanel && pPanel->GetSettingsList())
      pPanel->GetSettingsList()->UpdateProfile(0, nullptr);
  }
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  if (HWND hTile = GetDlgItem(hPage, kQpTileIds[kQpCollate]))
    SendMessageW(hPage, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hTile), TRUE);
  InvalidateTileRect(kQpCollate, true);
  InvalidateTileRect(kQpCollate + kTiles, true);
  UpdateWindow(hPage);
}

// ---- Duplex (1946) ----------------------------------------------------------------------

void CControlSetQuickPrint::OnDuplexClick(BOOL bPassLock) {
  ClickContext c;
  if (!ClickInputs(&c)) return;
  PDMAIN& m = *c.m;
  const DWORD locks = c.s->sAdminFlags.dwFlags;
  const ModelHeader header(c.h);
  const bool bManualModel = header.Has(model_header::kManualDuplexModel);
  const bool bOff = !(m.Duplex.wFlags & (kDuplexOn | kDuplexManual));
  if (!bPassLock && (locks & kLockDuplex) && (locks & kLockButton) && bOff) return;
  if (c.h && !header.IsDuplexCapable() && !bManualModel) return;
  if (m.Booklet.wFlags & Bit(0)) return;
  if (!(m.Duplex.wFlags & kDuplexAvailable)) return;
  if (bManualModel && c.pd->IsThisClient()) return;
  NoteTileChange();
  const WORD wBit = bManualModel ? kDuplexManual : kDuplexOn;
  const WORD wMode = m.Duplex.wDuplex & kDuplexModeBits;
  WORD wNewMode = wMode;
  if (!(m.Duplex.wFlags & wBit)) {
    m.Duplex.wFlags = static_cast<WORD>(m.Duplex.wFlags | wBit);
    wNewMode = 2;
  } else if (wMode == 2) {
    wNewMode = 3;
  } else {
    m.Duplex.wFlags = static_cast<WORD>(m.Duplex.wFlags & ~wBit);
    wNewMode = 1;
  }
  m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & ~kDuplexModeBits) | wNewMode);
  if (!bManualModel) {
    // The public field follows, as the settings object's duplex setter
    // writes it.
    c.dm->dmDuplex = static_cast<SHORT>((m.Duplex.wFlags & kDuplexOn) ? wNewMode : DMDUP_SIMPLEX);
    c.dm->dmFields |= DM_DUPLEX;
    if (header.Has(model_header::kBookletLinkedDuplex)) SetDuplex();
  }
  const WORD wNotedFlags = m.Duplex.wFlags, wNotedMode = m.Duplex.wDuplex;
  const SHORT sNotedDuplex = c.dm->dmDuplex;
  if (m.Duplex.wFlags & kDuplexOn) SwitchPosterOff(c);
  UpdateFeedEdgeOrientation();
  ApplyConstraints();
  UpdateCollateMode();
  if (IsDuplexAvailable() && (m.Vqpm.dwPolicyFlags & kPolicyDuplex)) {
    const WORD wKept = kDuplexOn | kDuplexAvailable;
    m.Duplex.wFlags = static_cast<WORD>((m.Duplex.wFlags & ~wKept) | (wNotedFlags & wKept));
    m.Duplex.wDuplex = wNotedMode;
    c.dm->dmDuplex = sNotedDuplex;
  }
  UpdateNupLayoutBit();
  if (!(locks & kLockButton)) {
    const bool bOn = (m.Duplex.wFlags & kDuplexOn) != 0;
    if (bOn && m.bKeepDuplex == 0) m.bKeepDuplex = 1;
    if (!bOn && m.bKeepDuplex == 1) m.bKeepDuplex = 0;
  }
  FinishClick(kQpTileIds[kQpDuplex], {kQpCollate, kQpDuplex, kQpNup}, true);
}

// ---- Pages per sheet (1963) -----------------------------------------------------------------

void CControlSetQuickPrint::OnNupClick() {
  ClickContext c;
  if (!ClickInputs(&c)) return;
  PDMAIN& m = *c.m;
  const DWORD locks = c.s->sAdminFlags.dwFlags;
  const bool bLockInForce = (locks & kLockNup) && (locks & kLockButton);
  const WORD wPages = m.Nup.wPagesPerSheet;
  if (bLockInForce && wPages == 1 &&
      !(m.bColorLockReleased != 0 && m.bIdTrackingUnlocked != 1 && m_bUnlockedHere != 1))
    return;
  if (IsLongPaper()) return;
  if (ModelHeader(c.h).Has(model_header::kFullBleedRestriction) && (m.wFullBleed & Bit(0))) return;
  if (m.Booklet.wFlags & Bit(0)) return;
  if (wPages > 4) return;
  NoteTileChange();
  WORD wNext = wPages;
  if (wPages == 1) wNext = 2;
  else if (wPages == 2) wNext = 4;
  else if (wPages == 4)
    wNext = ((m.Vqpm.dwPolicyFlags & kPolicyNup) || ((locks & kLockNup) && m.bColorLockReleased == 0)) ? 2 : 1;
  m.Nup.wPagesPerSheet = wNext;
  if (wNext != 1) c.s->wTpdlOptions = static_cast<WORD>(c.s->wTpdlOptions | Bit(15));
  else c.s->wTpdlOptions = static_cast<WORD>(c.s->wTpdlOptions & ~Bit(15));
  m.Scale.wScalePercent = 100;
  if (wNext > 1) SwitchPosterOff(c);
  UpdateFeedEdgeOrientation();
  ApplyConstraints();
  UpdateCollateMode();
  UpdateNupLayoutBit();
  FinishClick(kQpTileIds[kQpNup], {kQpCollate, kQpNup}, true);
}

// ---- Staple (1972) --------------------------------------------------------------------------

void CControlSetQuickPrint::OnStapleClick() {
  ClickContext c;
  if (!ClickInputs(&c)) return;
  PDMAIN& m = *c.m;
  const bool bBooklet = (m.Booklet.wFlags & Bit(0)) != 0;
  if (!AnyTrayStaples() || c.s->bPdlId == 7 || !m_bStapleAvailable) return;
  if ((m.Staple.wStaple & kStapleOn) && (m.Staple.wStaple & kStaplePosition) == 1) return;
  if (!IsStapleAllowedOnCurrentTray()) return;
  if (bBooklet && !m_nSaddleTray) return;
  if (m.TabPrintSettings.bTabInsert) return;
  NoteTileChange();
  m.Staple.wStaple = static_cast<WORD>(m.Staple.wStaple ^ kStapleOn);
  const bool bOn = (m.Staple.wStaple & kStapleOn) != 0;
  if (IsFeedEdgeAvailable() || c.pd->CheckModelCapability()) {
    if (bOn) m.wFeedingEdge = static_cast<WORD>(m.wFeedingEdge | kEdgeOn);
    else m.wFeedingEdge = static_cast<WORD>(m.wFeedingEdge & ~(kEdgeOn | kEdgeCode));
  }
  auto position = [&m]() { return m.Staple.wStaple & kStaplePosition; };
  auto setPosition = [&m](WORD w) {
    m.Staple.wStaple = static_cast<WORD>((m.Staple.wStaple & ~kStaplePosition) | (w & kStaplePosition));
  };
  const WORD wBookletMode = (m.Booklet.wFlags >> 12) & 3;
  if (bOn && m_bStapleAvailable && m_nStapleTray > 0) {
    zv::finishing::MoveJobToBin(m, static_cast<WORD>(m_nStapleTray), true, false);
    const ModelDataRecord* pTray = TrayRecord(m_nStapleTray);
    if (pTray) {
      const bool bPlain = ReadMDField<WORD>(pTray, 14) == 0 && ReadMDField<WORD>(pTray, 18) == 0;
      if (bPlain) m.dwFlags |= kDocPlainTray; else m.dwFlags &= ~kDocPlainTray;
    }
    if (bBooklet && wBookletMode == 0) {
      setPosition(1);
      if (CPanelDlg* pPanel = LivePanel(); pPanel && pPanel->GetSettingsList())
        pPanel->GetSettingsList()->UpdateStaple(1, nullptr);
    } else if (bBooklet && wBookletMode == 1 && (m.Booklet.wFlags & Bit(1)) && HasFoldingOutputTray()) {
      m.Booklet.wFlags = static_cast<WORD>(m.Booklet.wFlags & ~(3u << 12));
    } else if (!bBooklet && position() == 1) {
      setPosition(2);
    }
  } else if (bOn && !bBooklet && position() == 1) {
    setPosition(2);
  }
  UpdateCollateMode();
  if ((m.Staple.wStaple & kStapleOn) && position() == 1) ApplyConstraints();
  FinishClick(kQpTileIds[kQpStaple], {kQpStaple, kQpCollate}, true);
}

// ---- Punch (1973) ---------------------------------------------------------------------------

void CControlSetQuickPrint::OnPunchClick() {
  ClickContext c;
  if (!ClickInputs(&c)) return;
  PDMAIN& m = *c.m;
  if (!IsPunchModel() || m.TabPrintSettings.bTabInsert || c.s->bPdlId == 7) return;
  if ((m.dwFlags & kDocRotateCollate) || !m_bPunchAvailable || !IsPunchAvailable() || PunchConflict()) return;
  NoteTileChange();
  m.Punch.wPunch = static_cast<WORD>(m.Punch.wPunch ^ kPunchOn);
  const bool bOn = (m.Punch.wPunch & kPunchOn) != 0;
  if (c.pd->CheckModelCapability()) {
    if (bOn) m.wFeedingEdge = static_cast<WORD>(m.wFeedingEdge | kEdgeOn);
    else m.wFeedingEdge = static_cast<WORD>(m.wFeedingEdge & ~(kEdgeOn | kEdgeCode));
  }
  if (m.wOutputBin == 0 && m_nPunchTray > 0) {
    zv::finishing::MoveJobToBin(m, static_cast<WORD>(m_nPunchTray), false, true);
    m_wOutputTray = m_nPunchTray;
    if (CPanelDlg* pPanel = LivePanel()) {
      if (pPanel->GetSettingsList()) pPanel->GetSettingsList()->UpdateDestination(m.wOutputBin, nullptr);
      pPanel->UpdateDestination3D(m.wOutputBin);
    }
    m_nChosenTray = m_nPunchTray;
    ApplyOutputTray();
  }
  ApplyConstraints();
  FinishClick(kQpTileIds[kQpPunch], {kQpPunch, kQpCollate}, true);
}

// ---- The panel rows of a tile ----------------------------------------------------------------

INT CControlSetQuickPrint::UpdatePanelForControl(UINT nCtrlId) {
  CPanelDlg* pPanel = LivePanel();
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* pMain = GetMainBlock();
  if (!pPanel || !pd || !pMain) return 0;
  const PDMAIN& m = *pMain;
  PosterBlock* pPoster = PosterOf(pd);
  const DWORD dwTiling = pPoster ? DWORD{pPoster->dwTiling} : kPosterNoTiling;
  const bool bPosterOn = pPoster && dwTiling != kPosterNoTiling;
  const bool bLayoutImage = !pPoster || bPosterOn;
  zv::uifeat::CPanelSettingsList* list = pPanel->GetSettingsList();
  const DEVMODEW* dm = pd->GetDevModeW();
  const bool bCollate = (m.dwFlags & kDocCollate) != 0, bReverse = (m.dwFlags & kDocReverse) != 0;
  switch (nCtrlId) {
    case 1963: {
      DebugPrint("Basic: update panel Nup\n");
      if (list) list->UpdatePoster(dwTiling, nullptr);
      pPanel->UpdateDocumentView();
      pPanel->ShowLayoutImage(bPosterOn);
      char szScale[16] = {};
      std::snprintf(szScale, sizeof szScale, "%u%%", static_cast<unsigned>(m.Scale.wScalePercent));
      if (list) {
        list->UpdateScaling(szScale, nullptr);
        list->UpdateCollate(bCollate, bReverse, nullptr);
        list->UpdateN_Up(m.Nup.wPagesPerSheet, nullptr);
      }
      break;
    }
    case 1008: {
      pPanel->UpdateDocumentView();
      if (list) {
        list->UpdateCollate(bCollate, bReverse, nullptr);
        list->UpdateRow6141(bReverse, nullptr);
      }
      if (bLayoutImage) pPanel->ShowLayoutImage(bPosterOn);
      break;
    }
    case 1929:
      DebugPrint("Basic: update panel rotate\n");
      if (bLayoutImage) pPanel->ShowLayoutImage(bPosterOn);
      break;
    case 1944: {
      DebugPrint("Basic: update panel orientation\n");
      pPanel->UpdateDocumentView();
      const bool bLandscape = dm && dm->dmOrientation == DMORIENT_LANDSCAPE;
      if (bPosterOn) {
        const WORD lo = LOWORD(dwTiling), hi = HIWORD(dwTiling);
        if (lo != hi && ((!bLandscape && hi < lo) || (bLandscape && hi > lo)))
          pPoster->dwTiling = (static_cast<DWORD>(lo) << 16) | hi;
        if (list) list->UpdatePoster(pPoster->dwTiling, nullptr);
        pPanel->ShowLayoutPage();
      } else if (list) {
        list->UpdateFeedEdge(m.wFeedingEdge & kEdgeCode, nullptr);
        list->UpdateStaple(m.Staple.wStaple & kStaplePosition, nullptr);
        list->UpdatePunch(m.Punch.wPunch & kPunchKind, nullptr);
      }
      if (list) list->UpdateOrientation(dm ? dm->dmOrientation : DMORIENT_PORTRAIT, 1, nullptr);
      if (bLayoutImage) pPanel->ShowLayoutImage(bPosterOn);
      break;
    }
    case 1946: {
      DebugPrint("Basic: update panel duplex\n");
      const bool bOn = (m.Duplex.wFlags & (kDuplexOn | kDuplexManual)) != 0;
      if (list) {
        if (bOn) {
          list->UpdatePoster(kPosterNoTiling, nullptr);
          list->UpdateDuplex((m.Duplex.wDuplex & kDuplexModeBits) == 2 ? 2 : 3, false, nullptr);
        } else {
          list->UpdateDuplex(0, false, nullptr);
        }
      }
      pPanel->UpdateDocumentView();
      pPanel->ShowLayoutImage(false);
      break;
    }
    case 1972: {
      const bool bOn = (m.Staple.wStaple & kStapleOn) != 0;
      if (bOn) pPanel->ShowLayoutImage(false);
      if (list) {
        list->UpdateCollate(bCollate, bReverse, nullptr);
        list->UpdateStaple(bOn ? (m.Staple.wStaple & kStaplePosition) : -1, nullptr);
        list->UpdateFeedEdge(m.wFeedingEdge & kEdgeCode, nullptr);
        list->UpdateDestination(m.wOutputBin, nullptr);
      }
      pPanel->UpdateDestination3D(m.wOutputBin);
      pPanel->UpdateDocumentView();
      break;
    }
    case 1973: {
      if (m.Punch.wPunch & kPunchOn) {
        if (list) {
          list->UpdateCollate(bCollate, bReverse, nullptr);
          list->UpdatePunch(m.Punch.wPunch & kPunchKind, nullptr);
        }
        pPanel->UpdateDocumentView();
        pPanel->ShowLayoutImage(false);
      } else {
        if (list) list->UpdatePunch(-1, nullptr);
        pPanel->UpdateDocumentView();
      }
      if (list) list->UpdateFeedEdge(m.wFeedingEdge & kEdgeCode, nullptr);
      break;
    }
    case 5124: {
      pPanel->OnMediaSourceChanged(m.Paper.wSourceIdx);
      if (list) list->UpdateProfile(1, nullptr);
      pPanel->UpdateDocumentView();
      pPanel->SaveTreeState();
      pPanel->RebuildSettingsList();
      pPanel->UpdateImagePreview();
      break;
    }
    case 50000:
      if (list) {
        list->UpdateGlossMode((m.Color.wFlags & Bit(5)) != 0, nullptr);
        list->UpdateLeanPrint((m.dwFlags & kLeanPrintMask) >> kLeanPrintShift, nullptr);
      }
      break;
    default: break;
  }
  return 1;
}

// ---- Shared rules -----------------------------------------------------------------------------

void CControlSetQuickPrint::UpdateCollateMode() {
  PDMAIN* m = GetMainBlock();
  if (!m) return;
  m->dwFlags &= ~kDocCollationImplied;
  if (ComputeCollationImplied() == 1) m->dwFlags |= kDocCollate | kDocCollationImplied;
}

INT CControlSetQuickPrint::ComputeCollationImplied() {
  CApiPrinterData* pd = GetPrinterData();
  const PDMAIN* pMain = GetMainBlock();
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  const ModelDataRecord* h = pd ? pd->GetModelHeader() : nullptr;
  const DEVMODEW* dm = pd ? pd->GetDevModeW() : nullptr;
  if (!pMain || !s) return m_bCollateByDriver = 1;
  const PDMAIN& m = *pMain;
  const ModelHeader header(h);
  const bool bStorageOn = (m.dwJobRetention & Bit(20)) != 0;
  const DWORD dwStorageMode = m.dwJobRetention & 0xFFFFF;
  bool bAll = !CheckBufferingReq(h, &m, s);
  bAll = bAll && (!(m.Staple.wStaple & kStapleOn) || header.Has(model_header::kStapleKeepsCollation));
  bAll = bAll && !(m.dwFlags & (kDocOffsetSeparation | kDocRotateCollate));
  bAll = bAll && m.bPreview == 0;
  bAll = bAll && !(!header.Has(model_header::kMainTrayDelivery) && dm && dm->dmMediaType == 2 && (m.Interleave.dwFlags & Bit(0)));
  bAll = bAll && !(header.Has(model_header::kMemoryStorage) && (s->dwOptionFlags & Bit(2)) && bStorageOn &&
                   (dwStorageMode == 1 || dwStorageMode == 3));
  bAll = bAll && !(m.dwFlags & kDocPoster) && !(m.Booklet.wFlags & Bit(0));
  bAll = bAll && (m.Nup.wPagesPerSheet == 0 || (m.Nup.wPagesPerSheet == 1 && m.bBatchCopy != 1));
  if (bAll && m_bModelFamily3to5 && m.wOutputBin) {
    const ModelDataRecord* pTray = pd->GetCurrentOutputBinRecord();
    const WORD wUnit = ReadMDField<WORD>(pTray, 16);
    const ModelDataRecord* pUnit = wUnit ? pd->GetMDRecord(16, wUnit) : nullptr;
    if (pTray && ReadMDField<WORD>(pTray, 14) == 34 && ReadMDField<BYTE>(pUnit, 19) != 0) bAll = false;
  }
  INT result = 1;
  if (bAll) {
    if (!header.Has(model_header::kDiskStorage) ||
        (!header.Has(model_header::kDeviceStorage) && !(s->dwOptionFlags & Bit(1))))
      result = 0;
    else if (m_bModelFamily3to5 && bStorageOn && dwStorageMode != 8 && dwStorageMode != 9)
      result = 1;
    else if (header.Has(model_header::kNoForcedCollation))
      result = 0;
    else if (s->dwOptionFlags & Bit(5))
      result = bStorageOn ? 1 : 0;
    else
      result = (m.JobStorage.dwAltMode & Bit(30)) ? 1 : 0;
  }
  m_bCollateByDriver = static_cast<BYTE>(result);
  return result;
}

void CControlSetQuickPrint::SetDuplex() {
  DebugPrint("CControlSetQuickPrint::SetDuplex\n");
  CApiPrinterData* pd = GetPrinterData();
  PDMAIN* m = GetMainBlock();
  if (!pd || !m) return;
  if (!ModelHeader(pd->GetModelHeader()).IsDuplexCapable()) {
    m->Duplex.wFlags = static_cast<WORD>(m->Duplex.wFlags & ~(kDuplexAvailable | kDuplexOn));
    return;
  }
  if (IsDuplexAvailable()) return;
  m->Duplex.wFlags = static_cast<WORD>(m->Duplex.wFlags & ~kDuplexOn);
}

void CControlSetQuickPrint::ForceShortEdgeForBooklet() {
  PDMAIN* m = GetMainBlock();
  if (!m || !(m->Booklet.wFlags & Bit(0))) return;
  m->Duplex.wFlags = static_cast<WORD>(m->Duplex.wFlags | kDuplexOn);
  m->Duplex.wDuplex = static_cast<WORD>((m->Duplex.wDuplex & ~kDuplexModeBits) | 3);
}

void CControlSetQuickPrint::CheckDuplexBooklet() {
  CApiPrinterData* pd = GetPrinterData();
  PDMAIN* pMain = GetMainBlock();
  if (!pd || !pMain) return;
  PDMAIN& m = *pMain;
  const bool bBookletModel = ModelHeader(pd->GetModelHeader()).Has(model_header::kBookletOffered);
  if (m_bDuplexStandard) m_bDuplexInstalled = 1;
  const bool bUnit = m_bDuplexStandard || m_bDuplexOptional;
  const bool u = m_bDuplexInstalled != 0, a = (m.Duplex.wFlags & kDuplexAvailable) != 0;
  const bool d = (m.Duplex.wFlags & kDuplexOn) != 0, b1 = (m.Booklet.wFlags & Bit(1)) != 0;
  const bool k = bBookletModel;
  auto bookletOff = [&m]() { m.Booklet.wFlags = static_cast<WORD>(m.Booklet.wFlags & ~Bit(0)); };
  auto duplexOff = [&m]() { m.Duplex.wFlags = static_cast<WORD>(m.Duplex.wFlags & ~kDuplexOn); };
  if (!bUnit) {
    if (k && !b1) bookletOff();
    return;
  }
  if (k) {
    if (u && a && b1) {
      if (d) bookletOff();
    } else if (u && a) {
      bookletOff();
    } else {
      duplexOff();
      if (!b1) bookletOff();
    }
    return;
  }
  if (!(u && a)) duplexOff();
}

void CControlSetQuickPrint::UpdateLeanPrintCheckBox() {
  HWND hPage = GetPageWindow();
  const bool bAvailable = IsColorModeOptionAvailable();
  if (!bAvailable) m_bLeanPrintOn = 0;
  if (hPage) {
    if (bAvailable) EnableDlgItem(hPage, kQpLeanPrintCheck); else DisableDlgItem(hPage, kQpLeanPrintCheck);
    if (GetDlgItem(hPage, kQpLeanPrintCheck))
      CheckDlgButton(hPage, kQpLeanPrintCheck, m_bLeanPrintOn ? BST_CHECKED : BST_UNCHECKED);
  }
  if (!m_bColorSelectable) {
    InvalidateTileRect(kQpLeanPrint, true);
    InvalidateTileRect(kQpLeanPrint + kTiles, true);
  }
}

void CControlSetQuickPrint::ApplyLeanPrintCheck() {
  CApiPrinterData* pd = GetPrinterData();
  PDMAIN* m = GetMainBlock();
  if (!pd || !m) return;
  const ModelDataRecord* h = pd->GetModelHeader();
  const ModelHeader header(h);
  DWORD level = (m->dwFlags & kLeanPrintMask) >> kLeanPrintShift;
  if (m_bLeanPrintOn) {
    if (header.LeanPrintLevels() != 0 && level == 0)
      level = m->wLeanPrintRestoreLevel & 0xF;
    else if (header.Has(model_header::kQualityRecordLift) || !header.Has(model_header::kSeveralLeanPrintLevels))
      level = 1;
    else if (level == 0)
      level = 3;
  } else {
    level = 0;
  }
  m->dwFlags = (m->dwFlags & ~kLeanPrintMask) | (level << kLeanPrintShift);
  m->LeanPrint.bLevel = static_cast<BYTE>(level);
  ResolveLeanPrintConflicts(pd, m);
}

void CControlSetQuickPrint::UpdateNupLayoutBit() {
  PDMAIN* m = GetMainBlock();
  if (!m) return;
  // The settings object's rule for the turned sheet of pages per sheet.
  if (IsRotatedNupCount(m->Nup.wPagesPerSheet)) m->Nup.dwFlags |= Bit(3); else m->Nup.dwFlags &= ~Bit(3);
}

void CControlSetQuickPrint::UpdateReverseCheckBox() {
  HWND hPage = GetPageWindow();
  PDMAIN* m = GetMainBlock();
  const INT r = IsReverseOrderAvailable();
  if (r == 1) {
    if (hPage) EnableDlgItem(hPage, kQpReverseCheck);
    return;
  }
  if (m) {
    if (r == 2) m->dwFlags |= kDocReverse; else m->dwFlags &= ~kDocReverse;
  }
  if (hPage) DisableDlgItem(hPage, kQpReverseCheck);
}

void CControlSetQuickPrint::ResetColorAdjustForMono() {
  CApiPrinterData* pd = GetPrinterData();
  PDMAIN* m = GetMainBlock();
  if (!m) return;
  m->Color.dwColorCorrection = (m->Color.dwColorCorrection & ~(Bit(1) | Bit(2) | Bit(3))) | Bit(0);
  m->Color.dwMonitorSimulation &= ~Bit(0);
  const DWORD dwEngine = ModelHeaderWords(pd ? pd->GetModelHeader() : nullptr).ColourUiType();
  if ((dwEngine == 4 || dwEngine == 5 || dwEngine == 6) && (m->wColorTableId == 21 || m->wColorTableId == 100))
    m->wColorTableId = 0;
}

void CControlSetQuickPrint::ForceMonoForRestriction() {
  CApiPrinterData* pd = GetPrinterData();
  PDMAIN* m = GetMainBlock();
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  if (!m || !s || !(s->sAdminFlags.dwFlags & kLockColour) || (m->Color.wColorMode & 7) == kMono) return;
  ::SetColorMode(*m, kMono);
  const ModelDataRecord* h = pd->GetModelHeader();
  const DWORD dwEngine = ModelHeaderWords(h).ColourUiType();
  WORD w = m->Color.wFlags;
  if (dwEngine == 2 || dwEngine == 4 || dwEngine == 6) {
    w = static_cast<WORD>(w & ~(Bit(3) | Bit(4) | Bit(12) | Bit(5)));
  } else if (dwEngine == 5) {
    w = static_cast<WORD>(w & ~(Bit(3) | Bit(5)));
    if (ModelHeader(h).Has(model_header::kNoOption1711)) w = static_cast<WORD>(w & ~Bit(4)); else w = static_cast<WORD>(w | Bit(4));
    w = static_cast<WORD>(w | Bit(12));
  } else {
    w = static_cast<WORD>(w & ~Bit(7));
  }
  m->Color.wFlags = static_cast<WORD>(w | Bit(6));
  if (m->Color.dwColorCorrection & Bit(3)) ResetColorAdjustForMono();
}

void CControlSetQuickPrint::DisableQuickPrintControls() {
  m_bChangedFromDefault = 0;
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  for (INT id : kQuickPrintControls) DisableDlgItem(hPage, id);
}

void CControlSetQuickPrint::AlignControlLeft(INT nCtrlId, INT nRefCtrlId) {
  HWND hPage = GetPageWindow();
  RECT rc{}, ref{};
  if (!hPage || !GetDlgItemClientRect(nCtrlId, &rc, hPage) || !GetDlgItemClientRect(nRefCtrlId, &ref, hPage)) return;
  MoveDlgItem(hPage, nCtrlId, ref.left - rc.left, 0);
}
