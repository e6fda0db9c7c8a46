// Full bleed on the Layout page: the check box, the list of the three modes,
// the four pictures (off and one per mode), the rule that offers full bleed,
// and what switching it on or off does to the rest of the layout and to the
// finishing settings.
#include "framework/modeldata/record.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "layout/layout_tab.h"

using namespace layout;

namespace {

constexpr WORD kFullBleedOn = 1u << 0;
// The mode sits in bits 1 to 4, directly above the on bit, so it is shifted by one whenever it is
// read or written.
constexpr WORD kFullBleedModeBits = 0xFu << 1;
constexpr DWORD kDocPoster = 1u << 28;
constexpr DWORD kSameSize = 1u << 31;
constexpr DWORD kPolicyDuplexForced = 1u << 6;

// The mode list's entries: string and item data.
constexpr UINT kModeStrings[3] = {1944, 8509, 8510};

// Pictures by state: normal, normal selected, hot, hot selected, locked,
// locked selected.
constexpr UINT kPicsOff[6] = {50623, 50627, 50626, 50628, 50624, 50625};
constexpr UINT kPicsMode0[6] = {50617, 50621, 50620, 50622, 50618, 50619};
constexpr UINT kPicsMode1[6] = {50611, 50615, 50614, 50616, 50612, 50613};
constexpr UINT kPicsMode2[6] = {50605, 50609, 50608, 50610, 50606, 50607};

bool IsNoFullBleedPdl(WORD wPdl) { return wPdl == 7 || wPdl == 11; }

}  // namespace

// ---- Pictures ---------------------------------------------------------------------

void CControlSetLayout2::DrawFullBleedPicture(HDC hdc, INT nCtrl, INT nPartner, bool bSelected, const UINT ids[6],
                                              BYTE* pbHot, const RECT& rc) {
  *pbHot = 1;
  // The hot flag is already 1 here, so it stays 1 if the picture is not drawn because the model
  // data is absent or full bleed is not offered.
  m_pPrinterData = GetPrinterData();
  m_pModelHeader = m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr;
  if (!m_pPrinterData || !m_pModelHeader || !IsFullBleedOffered()) return;
  HWND h = GetPageWindow();
  UINT id;
  // A locked picture also gives up its hot flag and its partner control, so neither the mouse nor
  // the keyboard has a live target.
  if (m_bFullBleedLocked) {
    id = ids[bSelected ? 5 : 4];
    DisableDlgItem(h, nPartner);
    *pbHot = 0;
  } else {
    // The index follows the order of the picture tables: in kPicsMode0 a hot, selected picture is
    // entry 3, which is 50622.
    id = IsHot(rc) ? ids[bSelected ? 3 : 2] : ids[bSelected ? 1 : 0];
    EnableDlgItem(h, nPartner);
  }
  DrawPicture(hdc, id, nCtrl);
}

void CControlSetLayout2::PaintFullBleedOff(HDC hdc) {
  const bool bOff = m_pdMain && !(m_pdMain->wFullBleed & kFullBleedOn);
  DrawFullBleedPicture(hdc, kPicFullBleedOff, kFullBleedOffPartner, bOff, kPicsOff, &m_bHotFullBleedOff,
                       m_rcPicFullBleedOff);
}

namespace {
// The on bit is required as well as the mode. With 0x05 the mode 2 picture is selected; with 0x04
// none of the three is, and the off picture is selected instead.
bool IsMode(const PDMAIN* m, WORD wMode) {
  return m && (m->wFullBleed & kFullBleedOn) && ((m->wFullBleed & kFullBleedModeBits) >> 1) == wMode;
}
}  // namespace

void CControlSetLayout2::PaintFullBleedMode0(HDC hdc) {
  DrawFullBleedPicture(hdc, kPicFullBleed1, kFullBleed1Partner, IsMode(m_pdMain, 0), kPicsMode0, &m_bHotFullBleed1,
                       m_rcPicFullBleed1);
}

void CControlSetLayout2::PaintFullBleedMode1(HDC hdc) {
  DrawFullBleedPicture(hdc, kPicFullBleed2, kFullBleed2Partner, IsMode(m_pdMain, 1), kPicsMode1, &m_bHotFullBleed2,
                       m_rcPicFullBleed2);
}

void CControlSetLayout2::PaintFullBleedMode2(HDC hdc) {
  DrawFullBleedPicture(hdc, kPicFullBleed3, kFullBleed3Partner, IsMode(m_pdMain, 2), kPicsMode2, &m_bHotFullBleed3,
                       m_rcPicFullBleed3);
}

void CControlSetLayout2::InvalidateFullBleedPictures() {
  for (const RECT* r : {&m_rcPicFullBleedOff, &m_rcPicFullBleed1, &m_rcPicFullBleed2, &m_rcPicFullBleed3})
    InvalidatePic(*r);
}

// ---- Mode list ----------------------------------------------------------------------

bool CControlSetLayout2::FillFullBleedModeList() {
  // Fills the list if its content is not the expected one, then selects the entry for
  // m_nFullBleedMode. Callers must set that member and m_bFullBleed first.
  HWND h = GetPageWindow();
  HWND hList = h ? GetDlgItem(h, kFullBleedModeList) : nullptr;
  if (!hList) return true;
  std::u16string texts[3];
  for (INT i = 0; i < 3; ++i) {
    WCHAR sz[261] = {};
    LoadTabString(kModeStrings[i], sz, 260);
    texts[i] = sz;
  }
  // The list filled before with these texts and left as it was ends the
  // same without being emptied and filled again.
  bool bSame = hList == m_hFilledModeList && SendMessageW(hList, CB_GETCOUNT, 0, 0) == 3;
  // Control, entry count and texts must all match, so a recreated dialog or a changed language
  // leads to a refill.
  for (INT i = 0; bSame && i < 3; ++i) bSame = texts[i] == m_aFilledModes[i];
  if (!bSame) {
    // Forgotten before the refill, so that a fill that fails halfway is not taken for a complete
    // one next time.
    m_hFilledModeList = nullptr;
    SendMessageW(hList, CB_RESETCONTENT, 0, 0);
    bool bAll = true;
    for (INT i = 0; i < 3; ++i) {
      const LRESULT at = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i].c_str()));
      // The mode travels as item data, which lets ReadFullBleedMode get it without relying on the
      // entry's position.
      if (at >= 0) SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
      // The fill is remembered only if each text landed at its own index; a negative result is an
      // error from the combo box.
      bAll = bAll && at == i;
    }
    if (bAll) {
      m_hFilledModeList = hList;
      for (INT i = 0; i < 3; ++i) m_aFilledModes[i] = texts[i];
    }
  }
  INT nSelect = 0;
  if (m_nFullBleedMode != 0 && m_bFullBleed) {
    // A mode the list does not know shows the first entry; the member keeps it.
    if (m_nFullBleedMode == 1 || m_nFullBleedMode == 2) nSelect = m_nFullBleedMode;
  } else {
    // While full bleed is off the member falls back to 0, but the mode bits in the document are
    // not touched here.
    m_nFullBleedMode = 0;
  }
  // Setting the selection by message raises no CBN_SELCHANGE, so filling the list does not mark
  // the layout as changed.
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0);
  return true;
}

// Carries the list's choice into both the member and the document. With nothing selected, it
// selects the first entry and reads that one.
bool CControlSetLayout2::ReadFullBleedMode() {
  HWND hList = GetDlgItem(GetPageWindow(), kFullBleedModeList);
  LRESULT sel = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  if (sel < 0) {
    SendMessageW(hList, CB_SETCURSEL, 0, 0);
    sel = 0;
  }
  const LRESULT data = SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  if (data < 0 || !m_pdMain) return true;
  m_nFullBleedMode = static_cast<SHORT>(data);
  // Only the mode bits change: choosing mode 2 while the flags are 0x01 gives 0x05.
  m_pdMain->wFullBleed = static_cast<WORD>((m_pdMain->wFullBleed & ~kFullBleedModeBits) |
                                           ((static_cast<WORD>(data) & 0xFu) << 1));
  return true;
}

void CControlSetLayout2::EnableFullBleedMode() {
  HWND h = GetPageWindow();
  EnableDlgItem(h, kFullBleedModeLabel);
  EnableDlgItem(h, kFullBleedModeList);
}

void CControlSetLayout2::DisableFullBleedMode() {
  HWND h = GetPageWindow();
  DisableDlgItem(h, kFullBleedModeLabel);
  DisableDlgItem(h, kFullBleedModeList);
}

// ---- The group ----------------------------------------------------------------------

void CControlSetLayout2::EnableFullBleed() {
  HWND h = GetPageWindow();
  for (INT id : {INT{kFullBleedCheck}, INT{kFullBleedGroup}, 1966}) EnableDlgItem(h, id);
  if (m_bFullBleed) EnableFullBleedMode();
  else DisableFullBleedMode();
  // The lock is lifted before the pictures are invalidated, because the painting code reads it to
  // choose between the normal and the locked images.
  m_bFullBleedLocked = 0;
  UpdateFullBleedButtons();
  InvalidateFullBleedPictures();
}

// Locks the controls without changing m_bFullBleed or the document. The lock also makes
// OnFullBleedCommand ignore clicks on the pictures.
void CControlSetLayout2::DisableFullBleed() {
  HWND h = GetPageWindow();
  DisableDlgItem(h, kFullBleedCheck);
  DisableDlgItem(h, 1966);
  DisableFullBleedMode();
  m_bFullBleedLocked = 1;
  UpdateFullBleedButtons();
  InvalidateFullBleedPictures();
}

void CControlSetLayout2::UpdateFullBleedAvailability() {
  if (!GetPrinterData() || !m_pdMain) return;
  if (IsNoFullBleedPdl(PdlClass())) return;
  const PDMAIN& m = *m_pdMain;
  // All four conditions must hold: two pages per sheet, for instance, lock full bleed even at 100
  // percent without booklet or poster.
  if (m_nScale == 100 && !(m.Booklet.wFlags & 1) && m.Nup.wPagesPerSheet == 1 && m_dwPosterTiles == kPosterNoTiling)
    EnableFullBleed();
  else
    DisableFullBleed();
}

// Any failed lookup gives 0, which ApplyFullBleedToLayout treats as a refusal of the poster.
BYTE CControlSetLayout2::PrintSizePosterByte() {
  if (!m_pdMain || !m_ppPaperSizes) return 0;
  // Bounded by the table itself as well as by the model's size count.
  CommonRecordEntry* pTable = nullptr;
  INT nTable = 0;
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  if (!pCommon || !pCommon->GetMediaSizeTable(&pTable, &nTable) || !pTable) return 0;
  const INT n = m_pdMain->Paper.wPaperSizeIdx;
  return (n < m_nPaperSizeCount && n < nTable) ? pTable[n].bFlag : 0;
}

DWORD* CControlSetLayout2::BlockOnFlag(WORD wBlockId) {
  CApiPrinterData* pd = GetPrinterData();
  PrivateBlockHeader* p = pd ? pd->FindPrivateBlock(wBlockId, 0) : nullptr;
  // The flag is the DWORD at offset 20, so the block must have at least 24 bytes. Callers have to
  // check for null.
  if (!p || p->dwSize < 24) return nullptr;
  return reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(p) + 20);
}

// Works from m_bFullBleed, which the caller must have updated. Switching on shuts out the
// competing features; switching off brings each back only if its own conditions allow it.
void CControlSetLayout2::ApplyFullBleedToLayout() {
  if (!m_pdMain || !m_pPrinterSetup) return;
  HWND h = GetPageWindow();
  PDMAIN& m = *m_pdMain;
  if (m_bFullBleed) {
    // Full bleed excludes pages per sheet, scaling, the gutters, the poster
    // and the booklet.
    SetOnePageLayout();
    m.dwPrintSize &= ~kSameSize;
    if (m_pPoster) ClearPosterOptions();
    DisableNupGroup();
    DisableBooklet();
    DisableScaling();
    DisablePosterAll();
    DisableDlgItem(h, kGutterButton);
  } else {
    const bool bBooklet = (m.Booklet.wFlags & 1) != 0;
    const bool bLongPaper = m.bNo1200Dpi != 0;
    if (!bBooklet) EnableNupGroup();
    // The booklet returns only with the fold bits clear and bit 1 of its flags set.
    if (!(m.Fold.dwFold & 3) && !(m.dwFold2 & 6) && (m.Booklet.wFlags & 2)) EnableBooklet();
    if (m.Nup.wPagesPerSheet == 1 && !bBooklet && !bLongPaper) EnableScaling();
    // The poster: every rule that refuses it is asked before it comes back.
    const BYTE a = PrintSizePosterByte();
    const DWORD dwLocks = m_pPrinterSetup->sAdminFlags.dwFlags;
    const DWORD* pWatermarkOn = BlockOnFlag(kBlockIdWatermark);
    // Any one of these refuses the poster: the forced duplex policy, a size byte of 0, both
    // administrator locks together with duplex on, or a watermark that is on under its lock.
    bool bNoPoster = (m.Vqpm.dwPolicyFlags & kPolicyDuplexForced) || a == 0 ||
                     ((dwLocks & kAdminFlagDuplexLock) && (dwLocks & kAdminFlagIdtPassword) && (m.Duplex.wFlags & 1)) ||
                     ((dwLocks & kAdminFlagWatermarkWithoutPoster) && pWatermarkOn && *pWatermarkOn != 0);
    if (!m_bPosterModule) {
      bNoPoster = true;
    } else if (m.wOverPrint != 0 && m.wPdlId == 3 && (m.Color.wColorMode & 7) != 2 &&
               !(m.dwFlags & ((1u << 28) | (1u << 30))) && !(m_pPrinterSetup->dwRasterFlags & 1) &&
               (m_pPrinterSetup->wTpdlOptions & kTpdlOptionBit)) {
      bNoPoster = true;
    }
    if (bNoPoster)
      DisablePosterAll();
    else if (m.Nup.wPagesPerSheet == 1 && !bBooklet && !bLongPaper)
      EnablePoster();
    if (m.Nup.wPagesPerSheet == 1 && !(m.Booklet.wFlags & 1) && !(m.dwFlags & kDocPoster))
      EnableDlgItem(h, kGutterButton);
    // Has the last word on the gutter button, hiding it even if the line above enabled it. Class 7
    // keeps the button in spite of the model flags.
    if ((Header().Has(model_header::kNoGutter) || Header().Has(model_header::kFeedingEdge)) && PdlClass() != 7) {
      m_bAdvancedButton = 0;
      HideDlgItem(h, kGutterButton);
      DisableDlgItem(h, kGutterButton);
    } else {
      ShowDlgItem(h, kGutterButton);
    }
    if (m.Paper.wDestPaperSizeIdx == m.Paper.wPaperSizeIdx) m.dwPrintSize |= kSameSize;
  }
  // Applies whichever way full bleed was switched: without bit 1 the booklet cannot stay on, so
  // flag and check box are cleared together.
  if (!(m.Booklet.wFlags & 2)) {
    m.Booklet.wFlags &= static_cast<WORD>(~1u);
    CheckDlgButton(h, kBookletCheck, BST_UNCHECKED);
  }
  // Placed last because EnableNupGroup and the gutter rule above may just have enabled these
  // controls.
  if (m.bNo1200Dpi) {
    DisableDlgItem(h, kNupCheck);
    DisableNupControls();
    DisableDlgItem(h, kGutterButton);
    m_bNupLocked = 1;
    InvalidatePic(m_rcPicNup);
  }
}

// Does its work only while full bleed is on. Switching it off returns early, so the finishing
// settings replaced here are not brought back.
void CControlSetLayout2::ApplyFullBleedToFinishing() {
  m_pPrinterData = GetPrinterData();
  m_pModelHeader = m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr;
  if (!m_pPrinterData || !m_pModelHeader || !m_bFullBleed || !m_pdMain) return;
  const WORD wPdl = PdlClass();
  bool bSpecialMedia = false;
  if (Header().Has(model_header::kPdlMediaTypeDefaults)) {
    switch (wPdl) {
      case 0: case 1: case 2: case 3: case 4: case 7: case 11: case 13: bSpecialMedia = true; break;
      default: break;
    }
  }
  // A 32-bit media value covers the media-type word and the source word
  // after it.
  auto setMedia = [](WORD& wMediaType, WORD& wSource, DWORD v) {
    // 0x245 puts 0x0245 into the media type and 0 into the source, so a source chosen earlier is
    // cleared along with the type.
    wMediaType = LOWORD(v);
    wSource = HIWORD(v);
  };
  PDMAIN& m = *m_pdMain;
  m.Staple.wStaple = 2;  // position 2, no staple requested
  m.wStapleCount &= 0xFF00u;
  m.Punch.wPunch = 2;
  m.wFeedingEdge = 1u << 10;
  // The low four bits become 0xA and the others stay: 0x0035 turns into 0x003A.
  m.wFeedingEdge2 = static_cast<WORD>((m.wFeedingEdge2 & ~0xFu) | 0x2u | (0x2u << 2));
  m.Cover.dwFlags &= ~0xFu;
  m.Cover.dwPrintSides &= ~0x7Fu;
  setMedia(m.Cover.wMediaType, m.Cover.wSource, bSpecialMedia ? 0x245u : 0x3u);
  m.BackCover.wMediaType |= 1u;
  m.BackCover.wSource = 0;
  m.Insert.dwFlags &= ~0x7u;
  setMedia(m.Insert.wMediaType, m.Insert.wSource, bSpecialMedia ? 0x48Au : 0x6u);
  m.TabPrintSettings.bTabInsert = 0;
  m.ChapterInsert.dwFlags &= ~1u;
  m.Interleave.dwFlags &= ~0x3u;
  setMedia(m.Interleave.wMediaType, m.Interleave.wSource, bSpecialMedia ? 0x245u : 0x3u);
  // The low word becomes 0x0104 and the high word is kept. This clears fold bits 0 and 1, and the
  // next line clears the dwFold2 bits, which ApplyFullBleedToLayout also tests before it enables
  // the booklet.
  m.Fold.dwFold = (m.Fold.dwFold & ~0xFFFFu) | (1u << 2) | (1u << 8);
  m.dwFold2 &= ~0x7u;
}

// ---- Commands -----------------------------------------------------------------------

void CControlSetLayout2::FullBleedRefresh() {
  CheckDlgButton(GetPageWindow(), kFullBleedCheck, m_bFullBleed ? BST_CHECKED : BST_UNCHECKED);
  if (m_bFullBleed) EnableFullBleedMode();
  else DisableFullBleedMode();
  ApplyFullBleedToLayout();
  ApplyFullBleedToFinishing();
}

void CControlSetLayout2::FitRefresh() {
  if (!m_pdMain) return;
  // The fit scale is settled first because the availability rule that follows depends on the
  // scale.
  SetFitScale(GetFitRatio(m_pdMain->Paper.wDestPaperSizeIdx, nullptr, nullptr));
  UpdateFullBleedAvailability();
  ProfileRow();
  if (m_pPanel) UpdatePanelItem(kFullBleedCheck, 1);
}

// Returns true for the controls it owns, even when a locked picture ignores the click, and false
// for other controls or without a document.
bool CControlSetLayout2::OnFullBleedCommand(INT nCtrlId, WORD wCode) {
  if (!m_pdMain) return false;
  PDMAIN& m = *m_pdMain;
  INT nMode = -1, nPartner = 0;
  switch (nCtrlId) {
    case kFullBleedModeList:
      // Windows sends CBN_SELENDOK before CBN_SELCHANGE, so the new mode is already stored when
      // the change is marked.
      if (wCode == CBN_SELENDOK) {
        ReadFullBleedMode();
      } else if (wCode == CBN_SELCHANGE) {
        MarkChanged();
        ProfileRow();
      }
      return true;
    case kFullBleedCheck:
      // The state is toggled from the member, not read from the check box, so member, document
      // flag and check mark are brought into step here.
      m_bFullBleed = m_bFullBleed ? 0 : 1;
      m.wFullBleed = static_cast<WORD>((m.wFullBleed & ~kFullBleedOn) | (m_bFullBleed ? kFullBleedOn : 0u));
      CheckDlgButton(GetPageWindow(), kFullBleedCheck, m_bFullBleed ? BST_CHECKED : BST_UNCHECKED);
      FillFullBleedModeList();
      if (m_bFullBleed) EnableFullBleedMode();
      else DisableFullBleedMode();
      ApplyFullBleedToLayout();
      ApplyFullBleedToFinishing();
      MarkChanged();
      FitRefresh();
      return true;
    case kPicFullBleedOff:
    case kFullBleedOffPartner:
      if (m_bFullBleedLocked) return true;
      m_bFullBleed = 0;
      m.wFullBleed &= static_cast<WORD>(~kFullBleedOn);
      FullBleedRefresh();
      MarkChanged();
      FitRefresh();
      UpdateFullBleedButtons();
      InvalidateFullBleedPictures();
      Focus(kFullBleedOffPartner);
      return true;
    case kPicFullBleed1: case kFullBleed1Partner: nMode = 0; nPartner = kFullBleed1Partner; break;
    case kPicFullBleed2: case kFullBleed2Partner: nMode = 1; nPartner = kFullBleed2Partner; break;
    case kPicFullBleed3: case kFullBleed3Partner: nMode = 2; nPartner = kFullBleed3Partner; break;
    default: return false;
  }
  if (m_bFullBleedLocked) return true;
  m.wFullBleed = static_cast<WORD>((m.wFullBleed & ~kFullBleedModeBits) | (static_cast<WORD>(nMode) << 1));
  // The mode and the on state are both set before the list is filled; with m_bFullBleed still 0,
  // FillFullBleedModeList would reset the mode to 0.
  m_nFullBleedMode = static_cast<SHORT>(nMode);
  m_bFullBleed = 1;
  m.wFullBleed |= kFullBleedOn;
  // The mode list shows the mode the picture chose.
  FillFullBleedModeList();
  FullBleedRefresh();
  MarkChanged();
  FitRefresh();
  Focus(nPartner);
  return true;
}
