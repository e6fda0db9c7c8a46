// The poster on the Layout page: the check box, the size and mode lists, the
// poster settings dialog, the rules that refuse a poster, what a poster does
// to the rest of the layout and to pdMain, and the rules applied when the
// page is left with a poster.
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "layout/layout_tab.h"
#include "layout/dialogs/poster_dlg.h"
#include "layout/dialogs/poster_lists.h"

using namespace layout;
namespace posterlist = zv::uifeat::posterlist;

namespace {

constexpr DWORD kDocSecurityWatermark = 1u << 17;
constexpr DWORD kSameSize = 1u << 31;
constexpr DWORD kPrintSizeBit6 = 1u << 6;
constexpr DWORD kPolicyNupForced = 1u << 3;
constexpr DWORD kPolicyDuplexForced = 1u << 6;
constexpr INT kPosterLabel = 1952;
constexpr WORD kFirstPosterMode = 0;
constexpr SHORT kPaperA4 = 9;

// A tiling with a zero count is no poster.
DWORD SaneTiles(DWORD dw) { return (LOWORD(dw) == 0 || HIWORD(dw) == 0) ? kPosterNoTiling : dw; }

// The two- and eight-sheet posters, printed on A3.
bool IsA3Tiling(DWORD dw) {
  return dw == 0x00020001u || dw == 0x00010002u || dw == 0x00040002u || dw == 0x00020004u;
}

}  // namespace

// ---- Lists --------------------------------------------------------------------------

bool CControlSetLayout2::FillPosterSizeList() {
  HWND h = GetPageWindow();
  CApiPrinterData* pd = GetPrinterData();
  if (!h || !pd) return false;
  const bool bOn = IsDlgButtonChecked(h, kPosterCheck) == BST_CHECKED;
  const SHORT o = m_pDevMode ? m_pDevMode->dmOrientation : 1;
  return posterlist::FillPosterSizeList(GetDlgItem(h, kPosterSizeList), pd, m_pdMain, o, bOn, &m_dwPosterTiles);
}

bool CControlSetLayout2::ReadPosterSize() {
  HWND h = GetPageWindow();
  if (!h) return true;
  return posterlist::ReadPosterSize(GetDlgItem(h, kPosterSizeList), m_pPoster, &m_dwPosterTiles);
}

bool CControlSetLayout2::FillPosterModeList() {
  HWND h = GetPageWindow();
  if (!h) return false;
  return posterlist::FillPosterModeList(GetDlgItem(h, kPosterModeList), GetPrinterData(), m_wPosterMode);
}

bool CControlSetLayout2::ReadPosterMode() {
  HWND h = GetPageWindow();
  if (!h) return true;
  return posterlist::ReadPosterMode(GetDlgItem(h, kPosterModeList), m_pPoster, &m_wPosterMode);
}

// ---- The group ----------------------------------------------------------------------

void CControlSetLayout2::DisablePosterDetails() {
  HWND h = GetPageWindow();
  for (INT id : {kPosterSizeLabel, kPosterModeLabel, kPosterSizeList, kPosterModeList, kPosterSettings})
    DisableDlgItem(h, id);
}

void CControlSetLayout2::EnablePosterDetails() {
  HWND h = GetPageWindow();
  for (INT id : {kPosterSizeLabel, kPosterModeLabel, kPosterSizeList, kPosterModeList, kPosterSettings})
    EnableDlgItem(h, id);
}

void CControlSetLayout2::ShowPosterChoice() {
  HWND h = GetPageWindow();
  if (m_dwPosterTiles == kPosterNoTiling) {
    if (m_pPoster) {
      m_pPoster->dwTiling = m_dwPosterTiles;
      m_pPoster->dwTileCount = 1;
    }
    CheckDlgButton(h, kPosterCheck, BST_UNCHECKED);
    DisablePosterDetails();
    UpdateGutterButton();
    if (m_pdMain && (m_pdMain->Booklet.wFlags & 2)) EnableBooklet();
  } else {
    CheckDlgButton(h, kPosterCheck, BST_CHECKED);
    EnablePosterDetails();
    DisableBooklet();
    DisableNupGroup();
    DisableScaling();
    DisableDlgItem(h, kGutterButton);
  }
  UpdatePanelItem(kPosterCheck, 0);
  ApplyConstraints();
}

void CControlSetLayout2::DisablePosterAll() {
  CTraceScope trace("CControlSetLayout2::DisablePosterAll");
  m_dwPosterTiles = kPosterNoTiling;
  if (m_pPoster) {
    m_pPoster->dwTiling = kPosterNoTiling;
    m_pPoster->dwTileCount = 1;
  }
  ShowPosterChoice();
  HWND h = GetPageWindow();
  DisableDlgItem(h, kPosterCheck);
  DisableDlgItem(h, kPosterLabel);
  m_bPosterLocked = 1;
  InvalidatePic(m_rcPicPoster);
}

void CControlSetLayout2::EnablePoster() {
  HWND h = GetPageWindow();
  for (INT id : {INT{kPosterCheck}, kPosterLabel, INT{kPosterGroup}}) EnableDlgItem(h, id);
  ShowPosterChoice();
  m_bPosterLocked = 0;
  InvalidatePic(m_rcPicPoster);
}

void CControlSetLayout2::UpdatePosterState() {
  if (!m_pPoster || !m_pdMain || !m_pPrinterSetup) {
    // Without a poster block there is nothing to choose: the lists an
    // earlier DEVMODE filled go empty, as a new page's are.
    if (HWND h = GetPageWindow())
      for (INT id : {kPosterSizeList, kPosterModeList}) SendDlgItemMessageW(h, id, CB_RESETCONTENT, 0, 0);
    return;
  }
  m_dwPosterTiles = SaneTiles(m_pPoster->dwTiling);
  m_wPosterMode = m_pPoster->wPrintFormat;
  CApiPrinterData* pd = GetPrinterData();
  m_pWatermark = pd ? pd->FindPrivateBlock(kBlockIdWatermark, 0) : nullptr;
  const PDMAIN& m = *m_pdMain;
  const DWORD dwLocks = m_pPrinterSetup->sAdminFlags.dwFlags;
  const DWORD* pWatermarkOn = BlockOnFlag(kBlockIdWatermark);
  if (m.Nup.wPagesPerSheet != 1 || (m.Booklet.wFlags & 1) || IsLongPaper()) {
    DisablePosterAll();
  } else if (((dwLocks & kAdminFlagWatermarkWithoutPoster) && pWatermarkOn && *pWatermarkOn != 0) ||
             (m.Vqpm.dwPolicyFlags & kPolicyDuplexForced) ||
             ((dwLocks & kAdminFlagDuplexLock) && (dwLocks & kAdminFlagIdtPassword) && m_bPosterModule &&
              (m.Duplex.wFlags & 1))) {
    DisablePosterAll();
  } else {
    EnablePoster();
  }
  FillPosterSizeList();
  FillPosterModeList();
  ShowPosterChoice();
  ApplyPosterToLayout();
}

void CControlSetLayout2::ReconsiderPosterAfterNup() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  CApiPrinterData* pd = GetPrinterData();
  m_pWatermark = pd ? pd->FindPrivateBlock(kBlockIdWatermark, 0) : nullptr;
  if (!m_bPosterModule) {
    DisablePosterAll();
    return;
  }
  const PDMAIN& m = *m_pdMain;
  const DWORD dwLocks = m_pPrinterSetup->sAdminFlags.dwFlags;
  const DWORD* pWatermarkOn = BlockOnFlag(kBlockIdWatermark);
  if ((m.Vqpm.dwPolicyFlags & kPolicyDuplexForced) || PrintSizePosterByte() == 0) return;
  if ((dwLocks & kAdminFlagDuplexLock) && (dwLocks & kAdminFlagIdtPassword) && (m.Duplex.wFlags & 1)) return;
  if ((dwLocks & kAdminFlagWatermarkWithoutPoster) && pWatermarkOn && *pWatermarkOn != 0) return;
  EnablePoster();
}

// ---- Switching ----------------------------------------------------------------------

void CControlSetLayout2::OnPosterCheck() {
  if (!m_pdMain) return;
  HWND h = GetPageWindow();
  PDMAIN& m = *m_pdMain;
  if (m_dwPosterTiles == kPosterNoTiling) {
    // On: no watermark, simplex, the first size of the list, no covers or
    // inserts.
    if (DWORD* pOn = BlockOnFlag(kBlockIdWatermark)) *pOn = 0;
    if (m.Duplex.wFlags & 1) {
      m.Duplex.wFlags &= static_cast<WORD>(~3u);
      if (m_pDevMode) m_pDevMode->dmDuplex = 1;
    }
    FillPosterSizeList();
    ReadPosterSize();
    m.Cover.dwFlags &= ~1u;
    m.Insert.dwFlags &= ~1u;
    m.Interleave.dwFlags &= ~1u;
    m.ChapterInsert.dwFlags &= ~1u;
    m.wMoirePrevention = 0;
  } else {
    m_dwPosterTiles = kPosterNoTiling;
    if (m_pPoster) {
      m_pPoster->dwTiling = m_dwPosterTiles;
      m_pPoster->dwTileCount = 1;
    }
    FillPosterSizeList();
    // The security watermark comes back only from its own blocks.
    for (WORD id : {kBlockIdSecurityWatermark, kBlockIdSecurityPackage}) {
      const DWORD* pOn = BlockOnFlag(id);
      if (pOn && *pOn != 0) m.dwFlags |= kDocSecurityWatermark;
    }
    if (HWND hPartner = GetDlgItem(h, kPosterPartner))
      SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hPartner), 1);
  }
  MarkChanged();
  if (m.wFeedingEdge & (1u << 9)) {
    if (m_pDefaultMain) {
      constexpr WORD kEdgeFromDefault = 0xF2FFu;  // bit 9, the edge byte, bits 12-15
      m.wFeedingEdge = static_cast<WORD>((m.wFeedingEdge & ~kEdgeFromDefault) |
                                         (m_pDefaultMain->wFeedingEdge & kEdgeFromDefault));
      m.wFeedingEdge2 = static_cast<WORD>((m.wFeedingEdge2 & ~0xFu) | (m_pDefaultMain->wFeedingEdge2 & 0xFu));
    } else {
      m.wFeedingEdge &= static_cast<WORD>(~(1u << 9));
    }
  }
  ShowPosterChoice();
  ApplyPosterToLayout();
}

void CControlSetLayout2::OnPosterSettings() {
  if (!m_pPoster) return;
  {
    CAdvPosterDlg dlg(m_pPoster);
    dlg.DoModal(GetPageWindow(), m_pdMain, GetUIManager(), m_pPanel);
  }
  if (!IsAtDefaults()) MarkChanged();
}

// ---- Consequences ---------------------------------------------------------------------

void CControlSetLayout2::ApplyPosterToPrivateData() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  if (m_dwPosterTiles == kPosterNoTiling) {
    ClearPosterOptions();
    FillPosterModeList();
    return;
  }
  if (IsA3Tiling(m_dwPosterTiles)) {
    m.Paper.wDestPaperSizeIdx = static_cast<WORD>(FindA3PaperIndex());
    m.dwPrintSize &= ~kSameSize;
    CApiPrinterData* pd = GetPrinterData();
    const INT nSizes = pd ? pd->GetMDRecordCount(3) : 0;
    const ModelDataRecord* r =
        (pd && m.Paper.wPaperSizeIdx < nSizes) ? pd->GetMDRecord(3, m.Paper.wPaperSizeIdx) : nullptr;
    if (r && ReadMDField<SHORT>(r, 16) != kPaperA4 && m_pPoster) m_pPoster->dwTiling = 0x00020002u;
  } else {
    m.Paper.wDestPaperSizeIdx = m.Paper.wPaperSizeIdx;
    m.dwPrintSize |= kSameSize;
  }
  SetOnePageLayout();
}

void CControlSetLayout2::SetOnePageLayout() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  m.Nup.wPagesPerSheet = 1;
  m.Nup.dwFlags &= ~0x7u;
  m.Nup.wOrder = 12;
  m.Nup.wSpacing = 30;
  m.Nup.dwFlags &= ~(1u << 3);
  m.Binding.dGutter = 0.0;
  m.Binding.dGutterY = 0.0;
  m.dwFlags &= ~kDocSecurityWatermark;
  m.dwPrintSize &= ~kPrintSizeBit6;
  m.Scale.wScalePercent = 100;
  m.wFitScale = 100;
  m.Booklet.wFlags &= static_cast<WORD>(~1u);
}

void CControlSetLayout2::ClearPosterOptions() {
  if (m_pPoster) {
    m_pPoster->dwOverlap = 0;
    m_pPoster->bOverlap = 0;
    m_pPoster->bCropMarks = 0;
    m_pPoster->bAssemblyMarks = 0;
  }
  m_wPosterMode = kFirstPosterMode;
  if (m_pPoster) m_pPoster->wPrintFormat = m_wPosterMode;
}

void CControlSetLayout2::ApplyPosterToLayout() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  ApplyPosterToPrivateData();
  HWND h = GetPageWindow();
  PDMAIN& m = *m_pdMain;
  const WORD wPdl = PdlClass();
  const bool bNoFullBleedPdl = wPdl == 11 || wPdl == 7;
  if (m_dwPosterTiles == kPosterNoTiling) {
    const bool bManual = Header().Has(model_header::kManualDuplexModel), bLinked = Header().Has(model_header::kBookletLinkedDuplex);
    if (!bManual && !bLinked) UpdateBookletGroup();
    else if (bLinked && !bManual) UpdateBookletState();
    SelectNupCount();
    FillPageOrderList();
    SelectPageOrder();
    if (m.Nup.wPagesPerSheet == 1) {
      CheckDlgButton(h, kNupCheck, BST_UNCHECKED);
      m.Nup.dwFlags &= ~1u;
      EnableNupGroup();
      CheckDlgButton(h, kNupBorders, (m.Nup.dwFlags & 1) ? BST_CHECKED : BST_UNCHECKED);
      DisableNupControls();
      EnableScaling();
      if (!bNoFullBleedPdl && m.Scale.wScalePercent == 100) EnableFullBleed();
    } else {
      CheckDlgButton(h, kNupCheck, BST_CHECKED);
      CheckDlgButton(h, kNupBorders, (m.Nup.dwFlags & 1) ? BST_CHECKED : BST_UNCHECKED);
      if (!(m.Booklet.wFlags & 1)) {
        EnableNupGroup();
        EnableNupControls();
      }
      DisableScaling();
    }
    if (wPdl == 7) {
      if ((m.Booklet.wFlags & 1) && (m_pPrinterSetup->bVqpm == 0 || !(m.Vqpm.dwPolicyFlags & kPolicyNupForced)))
        m.Nup.wPagesPerSheet = 1;
      m.Booklet.wFlags &= static_cast<WORD>(~1u);
      DisableBooklet();
    }
    if (!Header().Has(model_header::kNoGutter)) UpdateGutterButton();
    if ((m.Booklet.wFlags & 1) || m.Nup.wPagesPerSheet != 1) DisablePosterAll();
  } else {
    SelectNupCount();
    FillPageOrderList();
    SelectPageOrder();
    CheckDlgButton(h, kNupCheck, BST_UNCHECKED);
    m.Nup.dwFlags &= ~1u;
    CheckDlgButton(h, kNupBorders, BST_UNCHECKED);
    DisableNupGroup();
    m.Booklet.wFlags &= static_cast<WORD>(~1u);
    CheckDlgButton(h, kBookletCheck, BST_UNCHECKED);
    DisableBooklet();
    DisableScaling();
    if (!bNoFullBleedPdl) DisableFullBleed();
  }
  UpdateNupRotation();
}

void CControlSetLayout2::ApplyPosterRulesOnLeave() {
  if (!m_pPoster || !m_pdMain || m_pPoster->dwTiling == kPosterNoTiling) return;
  PDMAIN& m = *m_pdMain;
  m.Duplex.wFlags &= static_cast<WORD>(~3u);
  m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & 0xC000u) | 2u);
  if (m_pDevMode) m_pDevMode->dmDuplex = 1;
  m.Insert.dwFlags &= ~1u;
  m.TabPrintSettings.bTabInsert = 0;
  m.Cover.dwFlags &= ~1u;
  m.Interleave.dwFlags &= ~1u;
  m.wFeedingEdge &= static_cast<WORD>(~(1u << 9));
  m.ChapterInsert.dwFlags &= ~1u;
  m.wMoirePrevention = 0;
  if (DWORD* pOn = BlockOnFlag(kBlockIdWatermark)) *pOn = 0;
}

// ---- Commands -----------------------------------------------------------------------

bool CControlSetLayout2::OnPosterCommand(INT nCtrlId, WORD wCode) {
  if (!m_pdMain) return false;
  switch (nCtrlId) {
    case kPosterCheck:
      OnPosterCheck();
      UpdatePanelItem(kPosterCheck, 1);
      ProfileRow();
      return true;
    case kPicPoster:
    case kPosterPartner:
      if (m_bPosterLocked) return true;
      OnPosterCheck();
      UpdatePanelItem(kPosterCheck, 1);
      ProfileRow();
      Focus(kPosterPartner);
      InvalidatePic(m_rcPicPoster);
      return true;
    case kPosterSettings:
      OnPosterSettings();
      Focus(kPosterSettings);
      UpdatePanelItem(kPosterSettings, 0);
      return true;
    case kPosterSizeList:
      if (wCode == CBN_SELCHANGE) {
        ReadPosterSize();
        ApplyPosterToLayout();
        UpdatePanelItem(kPosterSizeList, 1);
        MarkChanged();
        ProfileRow();
      }
      return true;
    case kPosterModeList:
      if (wCode == CBN_SELENDOK) {
        ReadPosterMode();
      } else if (wCode == CBN_SELCHANGE) {
        MarkChanged();
        UpdatePanelItem(kPosterModeList, 0);
        ProfileRow();
      }
      return true;
    default: return false;
  }
}
