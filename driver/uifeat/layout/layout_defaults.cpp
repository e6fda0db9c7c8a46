// The Layout tab's Default button: comparing the layout settings with the
// default DEVMODE's and putting them back field by field.
#include <cstring>

#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "platform/msgbox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "layout/layout_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace layout;

namespace {

constexpr DWORD kPolicyNupForced = 1u << 3;
constexpr DWORD kPolicyDuplexForced = 1u << 6;
constexpr DWORD kDocGutterFlag = 1u << 17;

// Copying the bytes out avoids any alignment or aliasing demand on the source. The offset counts
// bytes, and the caller must know that offset plus sizeof(T) lies inside the block.
template <typename T>
T At(const void* p, size_t offset) {
  T v{};
  std::memcpy(&v, static_cast<const BYTE*>(p) + offset, sizeof(T));
  return v;
}

}  // namespace

// Loads the default DEVMODE on first need and looks both blocks up again at each call. The two
// members may be used only after a true result, because an early return leaves them as they were.
bool CControlSetLayout2::FindDefaultBlocks() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  if (!GetDefaultDevMode() && !LoadDefaultSettings()) return false;
  auto* pDefault = const_cast<DEVMODEW*>(GetDefaultDevMode());
  if (!pDefault) return false;
  m_pDefaultMain = reinterpret_cast<PDMAIN*>(pd->FindPrivateBlockInW(pDefault, 1, 0));
  PrivateBlockHeader* pPoster = pd->FindPrivateBlockInW(pDefault, kBlockIdPoster, 0);
  // A poster block shorter than its 304 bytes is not read.
  m_pDefaultPoster = (pPoster && pPoster->dwSize >= kPosterBlockSize) ? reinterpret_cast<PosterBlock*>(pPoster) : nullptr;
  // Both blocks are required, so a default DEVMODE without a full poster block makes IsAtDefaults
  // answer true and RestoreDefaults do nothing.
  return m_pDefaultMain && m_pDefaultPoster;
}

// Answers true when there is nothing to compare with. Each group is compared through a mask, so
// bits outside it may differ without counting as a change.
bool CControlSetLayout2::IsAtDefaults() {
  if (!m_pdMain || !m_pPrinterSetup) return true;
  if (!FindDefaultBlocks()) return true;
  if (!m_pPoster) return false;
  const PDMAIN& m = *m_pdMain;
  const PDMAIN& d = *m_pDefaultMain;
  // The booklet: binding, on, mode (with a folding tray only), option.
  const WORD wb = m.Booklet.wFlags, db = d.Booklet.wFlags;
  // With 0x0005 against 0x0004 the binding bits agree, but bit 0 differs, so the layout is not at
  // its defaults.
  if ((wb & 0x000C) != (db & 0x000C) || (wb & 1) != (db & 1)) return false;
  if (HasFoldingOutputTray() && (wb & 0x3000) != (db & 0x3000)) return false;
  if ((wb & 0xC000) != (db & 0xC000)) return false;
  // Pages per sheet: a forced count is the default while it is in force.
  const WORD wNupDefault = (m.Vqpm.dwPolicyFlags & kPolicyNupForced) ? m.Vqpm.bNup : d.Nup.wPagesPerSheet;
  if (m.Nup.wPagesPerSheet != wNupDefault) return false;
  if (m.Nup.wOrder != d.Nup.wOrder || (m.Nup.dwFlags & 1) != (d.Nup.dwFlags & 1)) return false;
  if (m.Scale.wScalePercent != d.Scale.wScalePercent) return false;
  const WORD wPdl = PdlClass();
  // A model with the feeding-edge flag skips the gutter comparison unless its class is 7.
  if (!Header().Has(model_header::kFeedingEdge) || wPdl == 7) {
    if (m.Binding.dGutter != d.Binding.dGutter || m.Binding.dGutterY != d.Binding.dGutterY) return false;
    if ((m.dwFlags & kDocGutterFlag) != (d.dwFlags & kDocGutterFlag)) return false;
  }
  if (!(m.Vqpm.dwPolicyFlags & kPolicyDuplexForced)) {
    // These are byte offsets into the poster block. The furthest read, a DWORD at 300, ends
    // exactly at the 304 bytes that FindDefaultBlocks demands of the default block.
    for (size_t off : {28u, 300u, 296u, 16u, 20u})
      if (At<DWORD>(m_pPoster, off) != At<DWORD>(m_pDefaultPoster, off)) return false;
    if (At<WORD>(m_pPoster, 32) != At<WORD>(m_pDefaultPoster, 32)) return false;
    if (!(m_pPrinterSetup->dwRasterFlags & 1) && At<DWORD>(m_pPoster, 24) != At<DWORD>(m_pDefaultPoster, 24))
      return false;
  }
  // The mask 0x1F takes the on bit and the four mode bits together, so a changed mode counts even
  // if the on bit is equal.
  if (wPdl != 11 && wPdl != 7 && (m.wFullBleed & 0x1F) != (d.wFullBleed & 0x1F)) return false;
  return m.bPreview == d.bPreview;
}

// Writes the defaults straight into the live PDMAIN and refreshes the controls after each group.
// The order matters: several steps test flags that a later step overwrites, and the availability
// checks near the end read what the earlier ones stored.
void CControlSetLayout2::RestoreDefaults() {
  if (!m_pdMain || !m_pPrinterSetup || !FindDefaultBlocks()) return;
  HWND h = GetPageWindow();
  CApiPrinterData* pd = GetPrinterData();
  PDMAIN& m = *m_pdMain;
  const PDMAIN& d = *m_pDefaultMain;
  // 2. Confirmation.
  WCHAR szText[512] = {}, szCaption[256] = {};
  LoadTabString(8974, szText, 512);
  LoadTabString(5903, szCaption, 256);
  // A message box caption shows an ampersand literally, so the mnemonic mark has to go.
  StripMnemonic(szCaption);
  UINT uType = MB_OKCANCEL | MB_ICONWARNING;
  const BYTE bLang = static_cast<BYTE>(m_wLangID & 0xFF);
  // 0x01 and 0x0D are the primary language ids of Arabic and Hebrew, which read from right to
  // left; 0x0401, for example, has the low byte 0x01.
  if (bLang == 0x01 || bLang == 0x0D) uType |= MB_RIGHT | MB_RTLREADING;
  // Any answer but OK, a failed message box included, leaves the settings untouched and puts the
  // focus back on the button.
  if (MessageBoxW(h, szText, szCaption, uType) != IDOK) {
    if (h) SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, kDefaultButton)), TRUE);
    return;
  }
  // 3.
  m_bBookletClicked = 0;
  m_bBookletOnApply = 0;
  const bool bForcedNup = (m.Vqpm.dwPolicyFlags & kPolicyNupForced) != 0;
  const bool bManaged = m_pPrinterSetup->bVqpm != 0;
  const bool bDuplexForced = (m.Vqpm.dwPolicyFlags & kPolicyDuplexForced) != 0;
  // 4. Pages per sheet.
  if (!(bManaged && bForcedNup && m.Nup.wPagesPerSheet == m.Vqpm.bNup)) {
    // With a forced count of 4 and a default of 1, the sheet stays at 4 pages.
    m.Nup.wPagesPerSheet = bForcedNup ? m.Vqpm.bNup : d.Nup.wPagesPerSheet;
    SetNupSetupBit();
    SelectNupCount();
    m.Nup.wOrder = d.Nup.wOrder;
    FillPageOrderList();
    SelectPageOrder();
    // Bits 0 and 3 come from the default and the rest stay: 0x1C with a default of 0x01 becomes
    // 0x15.
    m.Nup.dwFlags = (m.Nup.dwFlags & ~9u) | (d.Nup.dwFlags & 9u);
    CheckDlgButton(h, kNupBorders, (m.Nup.dwFlags & 1) ? BST_CHECKED : BST_UNCHECKED);
  }
  // 5. Staples that the booklet set.
  if (m.Booklet.wFlags & 1) {
    // This has to run before step 8, which replaces the booklet bit tested here. The low byte and
    // bit 9 are taken from the default, so 0x0502 with a default of 0x0201 becomes 0x0701.
    m.Staple.wStaple = static_cast<WORD>((m.Staple.wStaple & ~0x02FFu) | (d.Staple.wStaple & 0x02FFu));
    if (m_pPanel && m_pPanel->IsCreated())
      if (auto* list = m_pPanel->GetSettingsList()) list->UpdateStaple(m.Staple.wStaple & 0xFF, nullptr);
    if (pd && pd->CheckModelCapability() && (m.Staple.wStaple & (1u << 9))) {
      m.wFeedingEdge = d.wFeedingEdge;
      m.wFeedingEdge2 = d.wFeedingEdge2;
    }
  }
  // 6.
  if (m.Nup.wPagesPerSheet == 1) {
    CheckDlgButton(h, kNupCheck, BST_UNCHECKED);
    DisableNupControls();
    EnableScaling();
  } else {
    CheckDlgButton(h, kNupCheck, BST_CHECKED);
    if (!(m.Booklet.wFlags & 1)) {
      EnableNupGroup();
      EnableNupControls();
    }
    DisableScaling();
  }
  // 7. Gutters, where the model offers them.
  if (!Header().Has(model_header::kNoGutter)) UpdateGutterButton();
  const bool bGutters =
      (!Header().Has(model_header::kNoGutter) && !Header().Has(model_header::kFeedingEdge)) || PdlClass() == 7;
  if (bGutters) {
    m.Binding.dGutter = d.Binding.dGutter;
    m.Binding.dGutterY = d.Binding.dGutterY;
    m.dwFlags = (m.dwFlags & ~kDocGutterFlag) | (d.dwFlags & kDocGutterFlag);
    m.dwMarginShiftCompanion = (m.dwMarginShiftCompanion & ~0xFu) | (d.dwMarginShiftCompanion & 0xFu);
  }
  // 8. Booklet.
  if (Header().Has(model_header::kManualDuplexModel)) {
    // Bit 0 is cleared whatever the default says, so such a model ends with the booklet off; only
    // bit 1 is copied.
    m.Booklet.wFlags = static_cast<WORD>((m.Booklet.wFlags & ~3u) | (d.Booklet.wFlags & 2u));
    HideBookletGroup();
  } else {
    // Compared before the booklet flags are overwritten below; afterwards the two would be equal
    // and duplex would not be put back.
    if ((m.Booklet.wFlags & 1) != (d.Booklet.wFlags & 1)) {
      if (!bDuplexForced) {
        m.Duplex.wFlags = static_cast<WORD>((m.Duplex.wFlags & ~3u) | (d.Duplex.wFlags & 1u));
        m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & 0xC000u) | (d.Duplex.wDuplex & 0x3FFFu));
      }
      if (!(d.Booklet.wFlags & 1) && HasFoldingOutputTray()) m.wOutputBin = 0;
    }
    // Bit 1 keeps the document's value, since ApplyFullBleedToLayout reads it to decide whether
    // the booklet may be enabled. 0x0003 with a default of 0x0004 becomes 0x0006.
    m.Booklet.wFlags = static_cast<WORD>((m.Booklet.wFlags & 2u) | (d.Booklet.wFlags & ~2u));
    m.Fold.dwFold = (m.Fold.dwFold & ~0xFDu) | (d.Fold.dwFold & 0xFDu);
    CheckDlgButton(h, kBookletCheck, (m.Booklet.wFlags & 1) ? BST_CHECKED : BST_UNCHECKED);
    if (Header().Has(model_header::kBookletLinkedDuplex)) {
      UpdateBookletState();
      SelectNupCount();
      FillPageOrderList();
      SelectPageOrder();
      CheckDlgButton(h, kNupBorders, (m.Nup.dwFlags & 1) ? BST_CHECKED : BST_UNCHECKED);
    } else {
      UpdateBookletGroup();
    }
  }
  // 9. Paper sizes.
  if (!(bManaged && bForcedNup && d.bNo1200Dpi)) m.Paper.wDestPaperSizeIdx = d.Paper.wDestPaperSizeIdx;
  m.Paper.wPaperSizeIdx = d.Paper.wPaperSizeIdx;
  if (m_pDevMode) {
    const INT nSize = m.Paper.wPaperSizeIdx;
    if (nSize < m_nPaperSizeCount) {
      if (const ModelDataRecord* r = pd ? pd->GetMDRecord(3, static_cast<WORD>(nSize)) : nullptr)
        m_pDevMode->dmPaperSize = ReadMDField<SHORT>(r, 16);
    } else {
      // Indexes from the model's size count upwards have no record and are numbered from 541: with
      // 60 sizes, index 62 gives 543.
      m_pDevMode->dmPaperSize = static_cast<SHORT>(541 + (nSize - m_nPaperSizeCount));
    }
  }
  // 10. Poster, with its tiles turned for the sheet's orientation.
  if (m_pPoster) {
    std::memcpy(m_pPoster, m_pDefaultPoster, kPosterBlockSize);
    DWORD& t = m_pPoster->dwTiling;
    const SHORT o = m_pDevMode ? m_pDevMode->dmOrientation : 1;
    // The tiling packs two counts into one DWORD, and landscape swaps them: 0x00020001 becomes
    // 0x00010002. A value outside the listed pairs stays as copied.
    if (o == 2) {
      if (t == 0x00020001u) t = 0x00010002u;
      else if (t == 0x00040002u) t = 0x00020004u;
    } else if (o == 1) {
      if (t == 0x00010002u) t = 0x00020001u;
      else if (t == 0x00020004u) t = 0x00040002u;
    }
    // UpdateFullBleedAvailability compares this member with kPosterNoTiling in step 15, so it must
    // follow the restored block.
    m_dwPosterTiles = t;
  }
  UpdatePosterState();
  // 11.
  m_bDefaultsEnabled = 0;
  UpdateNupRotation();
  // Comes after step 6 so that long paper overrides the controls enabled there.
  if (IsLongPaper()) {
    DisableScaling();
    DisableDlgItem(h, kNupCheck);
    DisableNupControls();
    m_bNupLocked = 1;
  }
  // 12. Scaling.
  m.Scale.wScalePercent = d.Scale.wScalePercent;
  ShowScale(m.Scale.wScalePercent);
  SendDlgItemMessageW(h, kScaleSpin, UDM_SETPOS32, 0, m.Scale.wScalePercent);
  // 13. Full bleed.
  const WORD wPdl = PdlClass();
  if (wPdl != 11 && wPdl != 7) {
    m.wFullBleed = static_cast<WORD>((m.wFullBleed & ~1u) | (d.wFullBleed & 1u));
    m_bFullBleed = static_cast<BYTE>(m.wFullBleed & 1);
    CheckDlgButton(h, kFullBleedCheck, m_bFullBleed ? BST_CHECKED : BST_UNCHECKED);
    if (m_bFullBleed)
      EnableFullBleedMode();
    else
      DisableFullBleedMode();
    m.wFullBleed = static_cast<WORD>((m.wFullBleed & ~0x1Eu) | (d.wFullBleed & 0x1Eu));
    // The mode member must be set before the list is filled, because FillFullBleedModeList selects
    // its entry from it. A value of 0x05 means on with mode 2.
    m_nFullBleedMode = static_cast<SHORT>((m.wFullBleed >> 1) & 0xF);
    FillFullBleedModeList();
    ApplyFullBleedToLayout();
  }
  // 14.
  if (m.bPreview != d.bPreview) {
    m.bPreview = d.bPreview;
    if (m_pPanel) m_pPanel->UpdatePreviewToggle(m_pdMain);
  }
  // 15.
  UpdateFullBleedAvailability();
  UpdateBookletButtons();
  // 16.
  if (pd && pd->CheckModelCapability() && !(m.wFeedingEdge & (1u << 9)))
    m.wFeedingEdge = static_cast<WORD>(m.wFeedingEdge & 0xFF00u);
  // 17.
  for (const RECT* r : {&m_rcPicBookletOff, &m_rcPicBindLeft, &m_rcPicBindRight, &m_rcPicNup}) InvalidateRect(h, r, TRUE);
  UpdateWindow(h);
  // 18.
  UpdatePanelItem(kDefaultsRestored, 0);
  // The focus moves on first, since disabling the button that holds it would leave the dialog
  // without a usable keyboard focus.
  if (h) SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
  DisableDlgItem(h, kDefaultButton);
}
