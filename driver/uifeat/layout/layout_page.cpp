// The Layout page's dialog procedure, its picture painters, the command
// dispatch, and entering, leaving and re-reading the DEVMODE.
#include <cstdio>
#include <cstring>

#include "framework/modeldata/record.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_updown.h"
#include "platform/debug.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "layout/layout_tab.h"
#include "uifeat/panel_dlg.h"

using namespace layout;

LRESULT LayoutPictureProc(HWND, UINT, WPARAM, LPARAM);

namespace {
// A tiling with a zero count is no poster.
DWORD SaneTiles(DWORD dw) { return (LOWORD(dw) == 0 || HIWORD(dw) == 0) ? kPosterNoTiling : dw; }
}  // namespace

// ---- Dialog procedure -------------------------------------------------------------

INT_PTR CControlSetLayout2::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG: return TRUE;
    case WM_PAINT:
      OutputDebugStringA("** WM_PAINT**\n");
      Paint(hWnd);
      m_bPanelDirty = 1;
      return TRUE;
    case WM_NOTIFY: OnScaleSpin(reinterpret_cast<const NMHDR*>(lParam)); return FALSE;
    case WM_HELP: OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext); return TRUE;
    case WM_CONTEXTMENU: OnContextHelp(reinterpret_cast<HWND>(wParam), kHelpContext); return TRUE;
    case WM_COMMAND:
      OutputDebugStringA("** WM_COMMAND **\n");
      OnCommand(wParam, lParam);
      if (CheckControlAccess(reinterpret_cast<HWND>(lParam))) Activate(0);
      return FALSE;
    case WM_HOTKEY: OnHotKey(lParam); return FALSE;
    default: return FALSE;
  }
}

bool CControlSetLayout2::IsHot(const RECT& rc) const {
  return m_ptPaint.x >= rc.left && m_ptPaint.x < rc.right && m_ptPaint.y >= rc.top && m_ptPaint.y < rc.bottom;
}

void CControlSetLayout2::Paint(HWND hWnd) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(hWnd, &ps);
  if (!hdc) return;
  POINT pt{-1, -1};
  if (GetCursorPos(&pt)) ScreenToClient(hWnd, &pt);
  m_ptPaint = pt;
  auto visible = [&](const RECT& r) {
    return r.left < ps.rcPaint.right && ps.rcPaint.left < r.right && r.top < ps.rcPaint.bottom &&
           ps.rcPaint.top < r.bottom;
  };
  if (m_pdMain) {
    const WORD b = m_pdMain->Booklet.wFlags;
    const bool bOn = (b & 1) != 0;
    const UINT kOff[6] = {50557, 50561, 50560, 50562, 50558, 50559};
    const UINT kLeft[6] = {50551, 50555, 50554, 50556, 50552, 50553};
    const UINT kRight[6] = {50563, 50567, 50566, 50568, 50564, 50565};
    if (visible(m_rcPicBookletOff))
      DrawBookletPicture(hdc, kPicBookletOff, kBookletOffPartner, !bOn, kOff, &m_bHotBookletOff, m_rcPicBookletOff);
    if (visible(m_rcPicBindLeft))
      DrawBookletPicture(hdc, kPicBindLeft, kBindLeftPartner, bOn && ((b >> 2) & 3) == 0, kLeft, &m_bHotBindLeft,
                         m_rcPicBindLeft);
    if (visible(m_rcPicBindRight))
      DrawBookletPicture(hdc, kPicBindRight, kBindRightPartner, bOn && ((b >> 2) & 3) == 1, kRight,
                         &m_bHotBindRight, m_rcPicBindRight);
    if (visible(m_rcPicNup)) DrawNupPicture(hdc);
    if (visible(m_rcPicPoster)) DrawPosterPicture(hdc);
    if (visible(m_rcPicScale)) DrawScalePicture(hdc);
    if (visible(m_rcPicFullBleedOff)) PaintFullBleedOff(hdc);
    if (visible(m_rcPicFullBleed1)) PaintFullBleedMode0(hdc);
    if (visible(m_rcPicFullBleed2)) PaintFullBleedMode1(hdc);
    if (visible(m_rcPicFullBleed3)) PaintFullBleedMode2(hdc);
  }
  DrawLockPicture(hdc);
  EndPaint(hWnd, &ps);
}

// Picture ids by state: normal, normal selected, hot, hot selected, locked,
// locked selected.
namespace {
constexpr INT kPictureIds[10] = {kPicNup,          kPicPoster,     kPicScale,      kPicBookletOff, kPicBindLeft,
                                 kPicBindRight,    kPicFullBleedOff, kPicFullBleed1, kPicFullBleed2, kPicFullBleed3};
INT PictureSlot(INT nCtrlId) {
  for (INT i = 0; i < 10; ++i)
    if (kPictureIds[i] == nCtrlId) return i;
  return -1;
}
UINT PickPicture(const UINT ids[6], bool bLocked, bool bHot, bool bSelected) {
  if (bLocked) return ids[bSelected ? 5 : 4];
  if (bHot) return ids[bSelected ? 3 : 2];
  return ids[bSelected ? 1 : 0];
}
}  // namespace

UINT CControlSetLayout2::ShownPicture(INT nCtrlId) const {
  const INT i = PictureSlot(nCtrlId);
  return i < 0 ? 0 : m_auShown[i];
}

// Draws the picture into the page and has the control show it as well.
void CControlSetLayout2::DrawPicture(HDC hdc, UINT nPictureId, INT nCtrlId) {
  HWND h = GetPageWindow();
  DrawPngInDlgItem(h, hdc, nPictureId, nCtrlId);
  const INT i = PictureSlot(nCtrlId);
  if (i < 0) return;
  if (m_auShown[i] != nPictureId) {
    m_auShown[i] = nPictureId;
    if (HWND hCtrl = GetDlgItem(h, nCtrlId)) InvalidateRect(hCtrl, nullptr, FALSE);
  }
}

void CControlSetLayout2::DrawBookletPicture(HDC hdc, INT nCtrl, INT nPartner, bool bSelected, const UINT ids[6],
                                            BYTE* pbHot, const RECT& rc) {
  HWND h = GetPageWindow();
  *pbHot = 1;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetModelHeader()) return;
  if (!IsBookletOffered()) return;
  UINT id;
  if (m_bBookletLocked) {
    id = PickPicture(ids, true, false, bSelected);
    DisableDlgItem(h, nPartner);
    *pbHot = 0;
  } else {
    id = PickPicture(ids, false, IsHot(rc), bSelected);
    EnableDlgItem(h, nPartner);
  }
  DrawPicture(hdc, id, nCtrl);
}

void CControlSetLayout2::DrawNupPicture(HDC hdc) {
  static const UINT kIds[6] = {50768, 50766, 50767, 50765, 50734, 50769};
  HWND h = GetPageWindow();
  m_bHotNup = 1;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetModelHeader()) return;
  const bool bSelected = m_pdMain->Nup.wPagesPerSheet > 1;
  UINT id;
  if (m_bNupLocked || IsNupLocked()) {
    id = PickPicture(kIds, true, false, bSelected);
    CheckDlgButton(h, kNupPartner, bSelected ? BST_CHECKED : BST_UNCHECKED);
    DisableDlgItem(h, kNupPartner);
    m_bHotNup = 0;
  } else {
    const bool bHot = IsHot(m_rcPicNup);
    id = PickPicture(kIds, false, bHot, bSelected);
    CheckDlgButton(h, kNupPartner, bSelected ? BST_CHECKED : BST_UNCHECKED);
    if (bHot && bSelected) SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, kNupPartner)), 1);
    EnableDlgItem(h, kNupPartner);
  }
  char sz[32];
  std::snprintf(sz, sizeof(sz), "NUP bmpid = %u\n", id);
  OutputDebugStringA(sz);
  DrawPicture(hdc, id, kPicNup);
}

void CControlSetLayout2::DrawPosterPicture(HDC hdc) {
  static const UINT kIds[6] = {50763, 50760, 50761, 50759, 50764, 50762};
  HWND h = GetPageWindow();
  m_bHotPoster = 1;
  if (!m_bPosterModule) return;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetModelHeader()) return;
  const bool bSelected = m_dwPosterTiles != kPosterNoTiling;
  UINT id;
  if (m_bPosterLocked) {
    id = PickPicture(kIds, true, false, bSelected);
    CheckDlgButton(h, kPosterPartner, bSelected ? BST_CHECKED : BST_UNCHECKED);
    DisableDlgItem(h, kPosterPartner);
    m_bHotPoster = 0;
  } else {
    id = PickPicture(kIds, false, IsHot(m_rcPicPoster), bSelected);
    CheckDlgButton(h, kPosterPartner, bSelected ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(h, kPosterPartner);
  }
  DrawPicture(hdc, id, kPicPoster);
}

void CControlSetLayout2::DrawScalePicture(HDC hdc) {
  DrawPicture(hdc, m_bScaleLocked ? 50695u : 50696u, kPicScale);
}

void CControlSetLayout2::DrawLockPicture(HDC hdc) {
  if (m_hwndLockButton) DrawPngInDlgItem(GetPageWindow(), hdc, 2620, kLockButton);
}

// ---- Commands ------------------------------------------------------------------------

void CControlSetLayout2::ProfileRow() {
  // The panel's profile row follows the settings once the page has painted.
  if (m_bPanelDirty && m_pPanel && m_pPanel->IsCreated()) m_pPanel->UpdateDocumentView();
}

void CControlSetLayout2::Focus(INT nCtrlId) {
  HWND h = GetPageWindow();
  HWND hCtrl = h ? GetDlgItem(h, nCtrlId) : nullptr;
  if (hCtrl) SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hCtrl), 1);
}

bool CControlSetLayout2::OnCommand(WPARAM wParam, LPARAM) {
  if (!m_pdMain) return true;
  const INT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  HWND h = GetPageWindow();
  switch (id) {
    case kNupCount:
      OnNupCountChange(code);
      if (code == CBN_SELCHANGE) {
        UpdatePanelItem(kNupCount, 1);
        ProfileRow();
      }
      break;
    case kNupBorders:
      m_pdMain->Nup.dwFlags ^= 1u;
      MarkChanged();
      UpdatePanelItem(kNupBorders, 0);
      ProfileRow();
      break;
    case kNupCheck:
      ToggleNup();
      MarkChanged();
      UpdatePanelItem(kNupCheck, 1);
      ProfileRow();
      break;
    case kPicNup:
    case kNupPartner:
      if (m_bNupLocked) break;
      ToggleNup();
      MarkChanged();
      CheckDlgButton(h, kNupCheck, m_pdMain->Nup.wPagesPerSheet != 1 ? BST_CHECKED : BST_UNCHECKED);
      UpdatePanelItem(kNupCheck, 1);
      ProfileRow();
      InvalidatePic(m_rcPicNup);
      break;
    case kScaleEdit: {
      m_nScaleBefore = static_cast<SHORT>(m_pdMain->Scale.wScalePercent);
      OnScaleEdit(code);
      if (code == EN_CHANGE && m_bInitialized) {
        if (m_pdMain->Scale.wScalePercent == static_cast<WORD>(m_nScaleBefore)) {
          UpdatePanelItem(kScaleEdit, 0);
        } else {
          ProfileRow();
          UpdatePanelItem(kScaleEdit, 1);
          UpdateFullBleedAvailability();
        }
      }
      break;
    }
    case kPageOrderList:
      OnPageOrderChange(code);
      if (code == CBN_SELCHANGE) {
        UpdatePanelItem(kPageOrderList, 0);
        ProfileRow();
      }
      break;
    case kDefaultButton:
      if (IsWindowVisible(GetDlgItem(h, kDefaultButton)) && m_bInitialized) {
        RestoreDefaults();
        UpdatePanelItem(kDefaultButton, 0);
        ProfileRow();
      }
      break;
    case kBookletCheck:
    case kBookletSettings:
    case kBindLeftRadio:
    case kBindRightRadio:
    case kPicBookletOff:
    case kBookletOffPartner:
    case kPicBindLeft:
    case kBindLeftPartner:
    case kPicBindRight:
    case kBindRightPartner:
      OnBookletCommand(id, code);
      break;
    case kGutterButton:
      OnGutterButton();
      Focus(kGutterButton);
      UpdatePanelItem(kGutterButton, 0);
      break;
    default:
      if (OnFullBleedCommand(id, code) || OnPosterCommand(id, code)) break;
      break;
  }
  return true;
}

// ---- Activate, DeActivate, DevModeChanged ---------------------------------------------

bool CControlSetLayout2::Activate(UINT) {
  m_bPanelDirty = 0;
  if (!m_bInitialized || !m_pDevMode || !m_pdMain || !m_pPrinterSetup) return false;
  HWND h = GetPageWindow();
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  m_pDevMode = pd->GetDevModeW();
  PrivateBlockHeader* pBlock = pd->GetMainPrivateData();
  if (!m_pDevMode || !pBlock || pBlock->dwSize < sizeof(PDMAIN)) return false;
  m_pdMain = reinterpret_cast<PDMAIN*>(pBlock);
  m_pPrinterSetup = pd->GetPrinterSetup();
  if (!m_pPrinterSetup) return false;
  if (m_pPanel) m_pPanel->m_bHoldView = 1;
  m_bEntering = 1;
  m_bPagePaintDue = 0;
  const DWORD dwLocks = m_pPrinterSetup->sAdminFlags.dwFlags;

  // 3. Duplex kept across a duplex lock.
  if (((dwLocks & kAdminFlagDuplexLock) || (m_pdMain->Vqpm.dwPolicyFlags & (1u << 6))) && m_pdMain->bKeepDuplex) {
    const bool bOn = (m_pdMain->Duplex.wFlags & 1) != 0;
    const bool bAvailable = IsDuplexAvailable();
    if (bOn && !bAvailable) {
      m_pdMain->wRememberedDuplex = static_cast<WORD>(m_pdMain->Duplex.wDuplex & 0x3FFF);
    } else if (!bOn && bAvailable) {
      m_pdMain->Duplex.wFlags |= 1;
      WORD mode = static_cast<WORD>(m_pdMain->wRememberedDuplex & 0x3FFF);
      if (mode == 0) mode = 2;
      m_pdMain->Duplex.wDuplex = static_cast<WORD>((m_pdMain->Duplex.wDuplex & 0xC000) | mode);
    }
  }
  // 4.
  if (m_pdMain->wPdlId != m_pPrinterSetup->bPdlId) m_pdMain->wPdlId = m_pPrinterSetup->bPdlId;

  // 5. The sheet subclass.
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  if (hSheet) {
    m_hSheet = hSheet;
    NameTabOnSheet(hSheet);
    HookSheetProcedure(hSheet, &CControlSetLayout2::MyPropSheetProc_Layout, &m_pfnSheetProc);
  }
  // 6.
  FreeCustomSizeLists();
  MakeCustomSizeHead();
  LoadCustomPaperSizes();
  LoadPaperSizeRecords();
  // 7.
  m_nScaleMin = 20;
  ShowScale(m_pdMain->Scale.wScalePercent);
  // 8.
  m_bDuplexInstalled = m_bDuplexStandard ? 1 : ((m_pPrinterSetup->dwOptionFlags & 1) ? 1 : 0);
  ApplyConstraints();
  m_pWatermark = pd->FindPrivateBlock(kBlockIdWatermark, 0);
  // The pages-per-sheet group starts free, as on a page just made: the
  // booklet, poster, full-bleed and long-paper rules below lock it again
  // where they apply, and a lock only an earlier DEVMODE's rules set must
  // not stay (full bleed switched off leaves it to a booklet that is on).
  if (!IsNupLocked()) {
    EnableNupGroup();
  } else {
    // Under the settings' lock a new page has only the check box and the
    // count locked (below), the group's labels and picture left free.
    for (INT id : {1338, 1949, 1963, 1342, 5270}) EnableDlgItem(h, id);
    m_bNupLocked = 0;
  }
  // 9.
  if (Header().Has(model_header::kManualDuplexModel)) {
    m_pdMain->Booklet.wFlags &= static_cast<WORD>(~1u);
    HideBookletGroup();
    ShowDlgItem(h, 1962);
  } else if (Header().Has(model_header::kBookletLinkedDuplex)) {
    UpdateBookletState();
  } else {
    UpdateBookletGroup();
  }
  // 10. Pages per sheet.
  SelectNupCount();
  FillPageOrderList();
  SelectPageOrder();
  if (m_pdMain->Nup.wPagesPerSheet == 1) {
    CheckDlgButton(h, kNupCheck, BST_UNCHECKED);
    m_pdMain->Nup.dwFlags &= ~1u;
    CheckDlgButton(h, kNupBorders, BST_UNCHECKED);
    // The group is free unless a rule below or the settings lock it, as on
    // a page just made: a lock an earlier DEVMODE's rules set must not stay.
    if (!(m_pdMain->Booklet.wFlags & 1)) EnableNupGroup();
    DisableNupControls();
    EnableScaling();
  } else {
    CheckDlgButton(h, kNupCheck, BST_CHECKED);
    CheckDlgButton(h, kNupBorders, (m_pdMain->Nup.dwFlags & 1) ? BST_CHECKED : BST_UNCHECKED);
    if (!(m_pdMain->Booklet.wFlags & 1)) {
      EnableNupGroup();
      EnableNupControls();
    }
    DisableScaling();
  }
  // The pages-per-sheet lock of the settings or of the DEVMODE's print
  // policy, as the page's set-up applies it.
  if (IsNupLocked()) {
    DisableDlgItem(h, kNupCheck);
    DisableNupControls();
    m_bNupLocked = 1;
  }
  // 11.
  if (!Header().Has(model_header::kNoGutter)) UpdateGutterButton();
  m_bActivated = 1;
  // 12.
  auto pdlChanged = [&]() {
    if (m_pdMain->wPdlId == m_pPrinterSetup->bPdlId) return;
    ApplyPdlQualityDefaults();
    m_pdMain->Color.dwColorCorrection = (m_pdMain->Color.dwColorCorrection | 1u) & ~0xEu;
    m_pdMain->Color.dwMonitorSimulation &= ~1u;
  };
  pdlChanged();
  // 13. PDL class 7 has no booklet.
  if (PdlClass() == 7) {
    if (m_pdMain->Booklet.wFlags & 1) m_pdMain->Nup.wPagesPerSheet = 1;
    m_pdMain->Booklet.wFlags &= static_cast<WORD>(~1u);
    DisableBooklet();
  }
  // 14. Poster.
  {
    const PDMAIN& m = *m_pdMain;
    if (m.wOverPrint != 0 && m.wPdlId == 3 && (m.Color.wColorMode & 7) != 2 && !(m.dwFlags & (1u << 28)) &&
        !(m_pPrinterSetup->dwRasterFlags & 1) && (m_pPrinterSetup->wTpdlOptions & kTpdlOptionBit) &&
        !(m.dwFlags & (1u << 30)))
      DisablePosterAll();
    else
      UpdatePosterState();
  }
  // 15. Long paper.
  if (IsLongPaper()) {
    DisableScaling();
    DisableDlgItem(h, kNupCheck);
    DisableNupControls();
    m_bNupLocked = 1;
    m_bPosterLocked = 1;
    InvalidatePic(m_rcPicPoster);
    InvalidatePic(m_rcPicNup);
  }
  // 16.
  pdlChanged();
  // 17. Full bleed.
  if (PdlClass() == 11 || PdlClass() == 7) {
    m_pdMain->wFullBleed &= static_cast<WORD>(~0x1Fu);
  }
  m_bFullBleed = (m_pdMain->wFullBleed & 1) ? 1 : 0;
  m_nFullBleedMode = static_cast<SHORT>((m_pdMain->wFullBleed >> 1) & 0xF);
  CheckDlgButton(h, kFullBleedCheck, m_bFullBleed ? BST_CHECKED : BST_UNCHECKED);
  FillFullBleedModeList();
  if (m_bFullBleed) EnableFullBleedMode();
  else DisableFullBleedMode();
  if (m_pdMain->Nup.wPagesPerSheet > 1 || (m_pdMain->Booklet.wFlags & 1) || m_dwPosterTiles != kPosterNoTiling ||
      PdlClass() == 11 || PdlClass() == 7 || m_pdMain->Scale.wScalePercent != 100)
    DisableFullBleed();
  else
    EnableFullBleed();
  ApplyFullBleedToLayout();
  // 18.
  if (!HasFoldingOutputTray())
    m_pdMain->Booklet.wFlags = static_cast<WORD>((m_pdMain->Booklet.wFlags & ~0x3000u) | 0x1000u);
  // 19.
  if (pManager && pManager->GetPageMode() != 0) {
    if (IsAtDefaults()) {
      m_bDefaultsEnabled = 0;
      DisableDlgItem(h, kDefaultButton);
    } else if (m_bCanRestore) {
      m_bDefaultsEnabled = 1;
      EnableDlgItem(h, kDefaultButton);
    }
  }
  // 20. The panel.
  if (m_pPanel) {
    m_pPanel->ShowLayoutImage(m_pPanel->IsCreated() && m_dwPosterTiles != kPosterNoTiling);
    SetPanelShown(m_pPanel->IsShown());
    SetFitScale(GetFitRatio(m_pdMain->Paper.wDestPaperSizeIdx, nullptr, nullptr));
    UpdatePanelItem(kFullBleedCheck, 0);
  }
  // 21.
  UpdatePanel(m_pDevMode, m_pdMain);
  if (!pd->HasWritePermission()) LockAllControls();
  // 22. No lock button without the password protection.
  if (!(dwLocks & kAdminFlagIdtPassword) && m_hwndLockButton) {
    DestroyWindow(m_hwndLockButton);
    m_hwndLockButton = nullptr;
  }
  // 23.
  if (BookletLockedBySetup()) DisableBooklet();
  // 24.
  UpdateNupRotation();
  if (!m_bPosterModule) DisablePosterAll();
  if (m_pdMain->Fold.dwFold & 3) DisableBooklet();
  m_bEntering = 0;
  if (m_bPagePaintDue && h) UpdateWindow(h);
  m_bPagePaintDue = 0;
  // 25.
  if (m_pPanel) {
    m_pPanel->m_bHoldView = 0;
    m_pPanel->UpdateDocumentView();
  }
  RegisterHotKeys(true);
  return true;
}

// Alt with the three letters reaches the page while it is active.
void CControlSetLayout2::RegisterHotKeys(bool bOn) {
  HWND h = GetPageWindow();
  if (!h) return;
  const UINT keys[3] = {m_chKeyGutter, m_chKeyPoster, m_chKeyDefaults};
  for (INT i = 0; i < 3; ++i) {
    UnregisterHotKey(h, i + 1);
    if (bOn && keys[i]) RegisterHotKey(h, i + 1, MOD_ALT, keys[i]);
  }
}

bool CControlSetLayout2::DeActivate(UINT) {
  m_bPanelDirty = 0;
  if (!m_bInitialized || !m_pdMain || !m_pPrinterSetup) return false;
  CApiPrinterData* pd = GetPrinterData();
  // 2.
  StoreFitRatios();
  const DWORD r = GetFitRatio(m_pdMain->Paper.wDestPaperSizeIdx, nullptr, nullptr);
  // 3.
  m_pdMain->fEffectiveScale =
      static_cast<float>(m_pdMain->wFitScale) * static_cast<float>(m_pdMain->Scale.wScalePercent) / 10000.0f;
  // 4. Centring offsets.
  const DWORD a = (m_pdMain->dwPrintSize >> 7) & 0xFFFu;
  const DWORD b = (m_pdMain->dwPrintSize >> 19) & 0xFFFu;
  if (a == b) {
    m_pdMain->fCenterOffsetX = m_pdMain->fCenterOffsetY = 0.0f;
  } else if (a < b) {
    m_pdMain->fCenterOffsetX = 0.0f;
    m_pdMain->fCenterOffsetY = (1.0f - static_cast<float>(r) / static_cast<float>(b)) * 50.0f;
  } else {
    m_pdMain->fCenterOffsetY = 0.0f;
    m_pdMain->fCenterOffsetX = (1.0f - static_cast<float>(r) / static_cast<float>(a)) * 50.0f;
  }
  // 5. A booklet without a chosen output bin goes to the booklet tray.
  if ((m_pdMain->Booklet.wFlags & 1u) && ((m_pdMain->Booklet.wFlags >> 12) & 3u) == 0 && HasBookletTray() &&
      m_pdMain->wOutputBin == 0)
    m_pdMain->wOutputBin = FindBookletTray();
  // 6.
  ApplyConstraints();
  ResolveNupPublishingConflict(m_pPrinterSetup, m_pdMain, 1);
  CheckPosterConflicts(m_pPrinterSetup, m_pdMain);
  if (m_pdMain->wPdlId != m_pPrinterSetup->bPdlId) m_pdMain->wPdlId = m_pPrinterSetup->bPdlId;
  // 7. The poster block.
  m_pPoster = FindPosterBlock(pd);
  if (m_pPoster) {
    m_pPoster->dwTiling = m_dwPosterTiles;
    m_pPoster->dwTileCount = static_cast<DWORD>(LOWORD(m_dwPosterTiles)) * HIWORD(m_dwPosterTiles);
    m_pPoster->wPrintFormat = m_wPosterMode;
  }
  if (m_dwPosterTiles != kPosterNoTiling) m_pdMain->dwFlags |= 1u << 28;
  else m_pdMain->dwFlags &= ~(1u << 28);
  // 8.
  if (PdlClass() != 11 && PdlClass() != 7)
    m_pdMain->wFullBleed = static_cast<WORD>((m_pdMain->wFullBleed & ~0x1Fu) | (m_bFullBleed ? 1u : 0u) |
                                             ((static_cast<WORD>(m_nFullBleedMode) & 0xFu) << 1));
  // 9.
  ApplyPosterRulesOnLeave();
  m_bBookletOnApply = (m_pdMain->Booklet.wFlags & 1) ? 1 : 0;
  // 10.
  UpdateBasicDefaultFlag();
  if (m_pPrinterSetup->sAdminFlags.dwFlags & kAdminFlagSecurityLock) ApplyImagingDefaults();
  else UpdateImagingDefaultFlag();
  // 11. The security package is off with pages per sheet.
  if (m_pdMain->Nup.wPagesPerSheet > 1 && pd) {
    PrivateBlockHeader* p = pd->FindPrivateBlock(kBlockIdSecurityPackage, 0);
    if (p && p->dwSize >= sizeof(PrivateBlockHeader) + sizeof(DWORD)) {
      const DWORD zero = 0;
      std::memcpy(reinterpret_cast<BYTE*>(p) + sizeof(PrivateBlockHeader), &zero, sizeof(zero));
    }
  }
  // 12. Buffered layouts are collated.
  if (CheckBufferingReq(m_pModelHeader, m_pdMain, m_pPrinterSetup) && ((m_pdMain->Booklet.wFlags & 1) ||
                                                                       m_pdMain->Nup.wPagesPerSheet > 1 ||
                                                                       (m_pdMain->dwFlags & (1u << 28)))) {
    m_pdMain->dwFlags |= (1u << 7) | (1u << 15);
    if (m_pDevMode) m_pDevMode->dmCollate = 1;
  }
  // 13.
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  if (hSheet && m_pfnSheetProc) {
    SetWindowLongPtrW(hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSheetProc));
    m_pfnSheetProc = nullptr;
  }
  // 14.
  if (m_pPanel) m_pPanel->m_bHoldView = 1;
  RegisterHotKeys(false);
  return true;
}

void CControlSetLayout2::DevModeChanged(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
  CApiPrinterData* pd = pPrinterData ? pPrinterData : GetPrinterData();
  if (!pd) return;
  PrivateBlockHeader* pBlock = pd->GetMainPrivateData();
  m_pdMain = (pBlock && pBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  if (!m_pdMain) return;
  // 2. Every DEVMODE carries a poster block.
  m_pPoster = FindPosterBlock(pd);
  if (!m_pPoster && !pd->FindPrivateBlock(kBlockIdPoster, 0)) {
    m_pdMain->dwFlags &= ~(1u << 28);
    PosterBlock block{};
    block.header.dwSignature = kPrivateBlockSignature;
    block.header.wMainID = kBlockIdPoster;
    block.header.wSubID = 0;
    block.header.wVersion = 346;
    block.header.dwSize = kPosterBlockSize;
    block.dwTiling = kPosterNoTiling;
    block.dwTileCount = 1;
    pd->AddPrivateBlock(&block.header);
    pBlock = pd->GetMainPrivateData();
    m_pdMain = (pBlock && pBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
    if (!m_pdMain) return;
    m_pPoster = FindPosterBlock(pd);
  }
  m_pDevMode = pd->GetDevModeW();
  // 3. Two-sheet style posters print on A3 and follow the orientation.
  if (m_pPoster) {
    m_pPoster->dwTiling = SaneTiles(m_pPoster->dwTiling);
    const WORD lo = LOWORD(m_pPoster->dwTiling), hi = HIWORD(m_pPoster->dwTiling);
    if (lo != hi) {
      SelectA3PaperSize(pd);
      m_pdMain->dwPrintSize &= ~(1u << 31);
      if (m_pdMain->Nup.wPagesPerSheet == 1 && m_pDevMode) {
        const SHORT o = m_pDevMode->dmOrientation;
        if ((o == 1 && lo > hi) || (o == 2 && lo < hi)) m_pPoster->dwTiling = MAKELONG(hi, lo);
      }
    }
    m_dwPosterTiles = m_pPoster->dwTiling;
    m_wPosterMode = m_pPoster->wPrintFormat;
  } else {
    m_dwPosterTiles = kPosterNoTiling;
  }
  // 4. PDL class 7 has no booklet.
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (pSetup) {
    m_pPrinterSetup = pSetup;
    if (pSetup->bPdlId == 7) {
      if ((m_pdMain->Booklet.wFlags & 1) && (pSetup->bVqpm == 0 ||
                                              !(m_pdMain->Vqpm.dwPolicyFlags & (1u << 3)))) {
        m_pdMain->Nup.wPagesPerSheet = 1;
        pSetup->wTpdlOptions &= static_cast<WORD>(~kTpdlMultiplePagesPerSheet);
        m_pdMain->Nup.wOrder = 12;
        m_pdMain->Nup.dwFlags &= ~((1u << 0) | (1u << 3));
      }
      m_pdMain->Booklet.wFlags &= static_cast<WORD>(~3u);
    }
  }
  // 5.
  m_bNupOnLoad = m_pdMain->Nup.wPagesPerSheet >= 2 ? 1 : 0;
}
