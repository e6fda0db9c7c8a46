// The Finishing page's Default button (every finishing setting back to the
// printer's default after a confirmation) and the preview panel's refresh
// keyed by what changed.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "finishing/finishing_tab.h"
#include "framework/modeldata/record.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "platform/commctrl_listview.h"
#include "platform/msgbox.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace finishing;

namespace {

template <class T>
void CopyBits(T& dst, T src, T mask) {
  dst = static_cast<T>((dst & ~mask) | (src & mask));
}

constexpr DWORD kReverseOrder = 1u << 3;
constexpr DWORD kShiftCompanion = 1u << 17;

}  // namespace

void CControlSetFinishing::MarkChanged() {
  if (!m_bEditable) return;
  m_bRestoreEnabled = 1;
  if (m_bRestoreOffered) EnableDlgItem(GetPageWindow(), kDefaultButton);
}

void CControlSetFinishing::UpdateRestoreButton() {
  HWND h = GetPageWindow();
  if (IsSameAsDefault()) {
    m_bRestoreEnabled = 0;
    DisableDlgItem(h, kDefaultButton);
  } else if (m_bEditable) {
    m_bRestoreEnabled = 1;
    EnableDlgItem(h, kDefaultButton);
  }
}

LRESULT CControlSetFinishing::OnRestoreDefaults() {
  if (!m_bRestoreOffered || !m_bInitialized) return 0;
  HWND h = GetPageWindow();
  // 1, 2.
  WCHAR szText[400] = {}, szCaption[260] = {};
  LoadTabString(8974, szText, 400);
  LoadTabString(5903, szCaption, 260);
  StripMnemonic(szCaption);
  UINT style = MB_ICONWARNING | MB_OKCANCEL;
  if (IsRTLLanguage()) style |= MB_RTLREADING | MB_RIGHT;
  INT nFocus = kDefaultButton;
  if (MessageBoxW(h, szText, szCaption, style) == IDOK) {
    // 3.
    RestoreDefaults();
    m_bRestoreEnabled = 0;
    DisableDlgItem(h, kDefaultButton);
    RefreshPanel(kDefaultsRestored, false);
    nFocus = 0;
    const DWORD f = m_pdMain ? m_pdMain->dwFlags : 0;
    if (f & kOffsetSeparation) nFocus = kOffsetRadio;
    else if (f & kRotateSeparation) nFocus = kRotateRadio;
    else if (m_bSeparationOffered && !m_bSortDisabled) nFocus = kNoSeparationRadio;
    else if (HeaderHas(model_header::kTriFoldUnit) && !m_bTriFoldDisabled) nFocus = kTriFoldCheck;
    else if (HeaderHas(model_header::kBiFoldUnit) && !m_bBiFoldDisabled) nFocus = kBiFoldCheck;
    else if (HeaderHas(model_header::kZFoldUnit) && !m_bZFoldDisabled) nFocus = kZFoldCheck;
    else if (HeaderHas(model_header::kFold9162Unit) && !m_bFold9162Disabled) nFocus = kFold9162Check;
    else if (HasEdgeUnit() && PdlClass() != 7) nFocus = kEdgeCheck;
    else if (m_bStapleOffered && !m_bStapleDisabled) nFocus = kStapleCheck;
    else if (m_bPunchOffered && !m_bPunchDisabled) nFocus = kPunchRadio1;
  }
  // 5.
  HWND c = nFocus ? GetDlgItem(h, nFocus) : nullptr;
  return c ? SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c), TRUE) : 0;
}

bool CControlSetFinishing::RestoreDefaults() {
  if (!m_pdMain || !m_pPrinterData) return false;
  (void)IsSameAsDefault();  // finds the default block
  if (!m_pDefaultMain) return false;
  PDMAIN& p = *m_pdMain;
  PDMAIN& d = *m_pDefaultMain;
  HWND h = GetPageWindow();
  CPanelDlg* pPanel = Panel();
  // 1.
  if ((d.wFeedingEdge & kEdgeOn) && !(p.wFeedingEdge & kEdgeOn)) p.TabPrintSettings.bTabInsert = 0;
  // 2.
  if (m_pPrinterData->CheckModelCapability()) {
    const INT nPapers = m_pPrinterData->GetMDRecordCount(3);
    auto paperIndex = [&](WORD wCode, bool bCountFallback) -> WORD {
      for (INT i = 0; i < nPapers; ++i) {
        const ModelDataRecord* r = m_pPrinterData->GetMDRecord(3, static_cast<WORD>(i));
        if (r && ReadMDField<WORD>(r, offsetof(MDMediaSizeRecord, wStringId)) == wCode) return static_cast<WORD>(i);
      }
      return bCountFallback ? static_cast<WORD>(nPapers + wCode) : 0;
    };
    if (m_pPrinterData->GetUniversalDriverFlag() != 0) {
      if (d.wPaperCode < 21) {
        p.Paper.wDestPaperSizeIdx = paperIndex(d.wPaperCode, true);
      } else {
        if (d.wPaperCode == 999) {
          d.wPaperCode = p.wPaperCode = m_pPrinterData->GetLanguageId() == 1033 ? 380 : 385;
          d.Paper.wDestPaperSizeIdx = d.Paper.wPaperSizeIdx = p.Paper.wDestPaperSizeIdx;
          d.Paper.wMediaTypeIdx = p.Paper.wMediaTypeIdx;
        }
        p.Paper.wDestPaperSizeIdx = paperIndex(d.wPaperCode, false);
      }
      p.wPaperCode = d.wPaperCode;
    } else if (m_pPrinterSetup && (m_pPrinterSetup->bVqpm == 0 || !(p.Vqpm.dwPolicyFlags & (1u << 3)) || d.bNo1200Dpi == 0)) {
      p.Paper.wDestPaperSizeIdx = d.Paper.wDestPaperSizeIdx;
    }
    if (m_pDevMode && m_pModelHeader && HeaderHas(model_header::kMediaTypeSelection)) {
      if (p.Paper.wMediaTypeIdx != d.Paper.wMediaTypeIdx) p.Paper.wMediaTypeIdx = d.Paper.wMediaTypeIdx;
      CommonMediaTypeEntry* pTypes = nullptr;
      INT nTypes = 0;
      CPrinterCommonData* pCommon = GetPrinterCommonData();
      if (pCommon && pCommon->GetMediaTypeTable(&pTypes, &nTypes) && pTypes && nTypes > 0 &&
          p.Paper.wMediaTypeIdx < nTypes) {
        WORD wCode = 0;
        std::memcpy(&wCode, pTypes[p.Paper.wMediaTypeIdx].abRecord + offsetof(MDMediaTypeRecord, wValueId), sizeof(wCode));
        m_pDevMode->dmMediaType = wCode;
      } else {
        const BYTE c = PdlClass();
        const bool b290 = HeaderHas(model_header::kAutoMediaCode290) &&
                          (c <= 4 || c == 7 || c == 11 || c == 13);
        m_pDevMode->dmMediaType = b290 ? 290 : 284;
      }
    }
    if ((p.Booklet.wFlags & 1u) != (d.Booklet.wFlags & 1u)) {
      CopyBits<WORD>(p.Booklet.wFlags, d.Booklet.wFlags, 0xF00Du);
      p.Duplex = d.Duplex;
      if (m_pDevMode && GetDefaultDevMode()) m_pDevMode->dmDuplex = GetDefaultDevMode()->dmDuplex;
      std::memcpy(&p.Nup, &d.Nup, 12);
      std::memcpy(&p.Paper.wDestPaperSizeIdx, &d.Paper.wDestPaperSizeIdx, 12);
    }
    ShowFeedEdgeGroup();
    ShowStapleGroup();
    ShowPunchGroup();
    if (pPanel && pPanel->IsShown()) pPanel->LoadPaperSizeRecords();
  }
  // 3.
  CopyBits<WORD>(p.wFeedingEdge, d.wFeedingEdge, static_cast<WORD>(kEdgeOn | 0xFFu | 0xF000u));
  CopyBits<WORD>(p.wFeedingEdge2, d.wFeedingEdge2, 0xFu);
  if (HasEdgeUnit()) {
    p.Binding.dGutter = d.Binding.dGutter;
    p.Binding.dGutterY = d.Binding.dGutterY;
    CopyBits<DWORD>(p.dwFlags, d.dwFlags, kShiftCompanion);
    CopyBits<DWORD>(p.dwMarginShiftCompanion, d.dwMarginShiftCompanion, 0xFu);
  }
  // 4.
  const bool bFolds = Header().HasAnyFoldUnit();
  auto restoreFolds = [&]() {
    CopyBits<DWORD>(p.Fold.dwFold, d.Fold.dwFold, 0xFFFFu);
    CopyBits<DWORD>(p.dwFold2, d.dwFold2, 7u);
    RefreshZFold();
    RefreshFold9162();
    RefreshBiFold();
    RefreshTriFold();
    UpdateSeparationGroup();
  };
  if (bFolds) restoreFolds();
  // 5.
  if (p.wOutputBin != 0 || d.wOutputBin != 0) {
    if (BookletOn() && UnitSaddle(UnitOf(p.wOutputBin))) {
      CopyBits<WORD>(p.Booklet.wFlags, d.Booklet.wFlags, 0xF00Du);
      CopyBits<WORD>(p.Duplex.wFlags, d.Duplex.wFlags, 1u);
      CopyBits<WORD>(p.Duplex.wDuplex, d.Duplex.wDuplex, 0x3FFFu);
      CopyBits<DWORD>(p.Nup.dwFlags, d.Nup.dwFlags, 9u);
      p.Nup.wPagesPerSheet = d.Nup.wPagesPerSheet;
      p.Nup.wOrder = d.Nup.wOrder;
      if (m_pPrinterSetup) {
        m_pPrinterSetup->wTpdlOptions = p.Nup.wPagesPerSheet != 1
                                            ? static_cast<WORD>(m_pPrinterSetup->wTpdlOptions | kTpdlMultiplePagesPerSheet)
                                            : static_cast<WORD>(m_pPrinterSetup->wTpdlOptions & ~kTpdlMultiplePagesPerSheet);
      }
    }
    p.wOutputBin = d.wOutputBin;
    CopyBits<WORD>(p.wMailbox, d.wMailbox, 1u << 12);
    m_nTrayIndex = 0;
    if (pPanel) pPanel->UpdateDestination3D(p.wOutputBin);
  }
  // 6.
  CopyBits<DWORD>(p.dwFlags, d.dwFlags, kRotateSeparation);
  p.Staple.wStaple = static_cast<WORD>((p.Staple.wStaple & ~(kStapleOn | kStapleCodeMask | kStapleSetMask)) |
                                       (d.Staple.wStaple & (kStapleOn | kStapleCodeMask | kStapleSetMask)));
  CopyBits<WORD>(p.wStapleCount, d.wStapleCount, 0xFFu);
  m_nStapleSetSize = StoredStapleSetSize();
  WORD wSize = static_cast<WORD>(m_nStapleSetSize);
  SelectItemByCode(kSetSizeList, &wSize);
  CopyBits<WORD>(p.Punch.wPunch, d.Punch.wPunch, static_cast<WORD>(kPunchOn | kPunchCodeMask));
  CopyBits<DWORD>(p.dwFlags, d.dwFlags, kOffsetSeparation | kReverseOrder);
  // 7.
  if ((p.dwFlags & (kOffsetSeparation | kRotateSeparation)) || StapleOn() || PunchOn()) p.wOutputBin = d.wOutputBin;
  // 8.
  if (m_bHasOutputBins) {
    m_nTrayIndex = p.wOutputBin;
    if (p.wOutputBin != 0) {
      RefreshFinishingGroups();
      ApplyOutputTray();
    } else {
      ScanFinishingTrays(0);
    }
    if (p.wOutputBin != 0) {
      if (m_bStapleOffered && m_bStapleAtTray) UpdateStapleState();
      if (m_bPunchOffered && m_bPunchAtTray) UpdatePunchAllowed();
      if (m_bSeparationOffered && m_bSeparationAtTray) UpdateSeparationGroup();
    }
  } else {
    DisableFinishingNoTables();
  }
  // 9.
  m_nStapleSetSize = StoredStapleSetSize();
  bool bZeroSize = false;
  if (m_nStapleSetSize != 0 && m_nStapleSetSize <= m_nStapleSetMax) {
    CheckDlgButton(h, kSetNoneRadio, BST_UNCHECKED);
    CheckDlgButton(h, kSetCountRadio, BST_CHECKED);
    SendDlgItemMessageW(h, kSetCountSpin, UDM_SETPOS32, 0, m_nStapleSetSize);
    EnableDlgItem(h, kSetCountSpin);
    EnableDlgItem(h, kSetCountEdit);
  } else {
    CheckDlgButton(h, kSetNoneRadio, BST_CHECKED);
    CheckDlgButton(h, kSetCountRadio, BST_UNCHECKED);
    if (GetDlgItemInt(h, kSetCountEdit, nullptr, TRUE) != 2) {
      SendDlgItemMessageW(h, kSetCountSpin, UDM_SETPOS32, 0, 2);
      SetDlgItemInt(h, kSetCountEdit, 2, TRUE);
      bZeroSize = true;
    }
    DisableDlgItem(h, kSetCountSpin);
    DisableDlgItem(h, kSetCountEdit);
  }
  // 10.
  UpdateFeedEdge();
  Repaint(kPicEdge);
  if (bZeroSize) m_nStapleSetSize = 0;
  // 11.
  if (bFolds) {
    restoreFolds();
    RepaintFoldPictures();
  }
  // 12.
  if (p.bPreview != d.bPreview) {
    p.bPreview = d.bPreview;
    if (pPanel) pPanel->UpdatePreviewToggle(m_pdMain);
  }
  // 13.
  UpdateSeparationRadios();
  UpdatePunchRadios();
  RepaintAll();
  if (h) InvalidateRect(h, nullptr, TRUE);
  return true;
}

// ---- Panel ------------------------------------------------------------------------------

INT CControlSetFinishing::RefreshPanel(INT nCtrlId, bool bWithNodes) {
  CPanelDlg* pPanel = Panel();
  if (!pPanel || !pPanel->IsCreated() || !m_pdMain) return 0;
  auto* pList = pPanel->GetSettingsList();
  const TreeListNode* pNodes = bWithNodes ? m_pSettingRoot : nullptr;
  const PDMAIN& m = *m_pdMain;
  HWND h = GetPageWindow();
  const BYTE bHeld = pPanel->m_bHoldView;
  pPanel->m_bHoldView = 0;
  auto stapleCode = [&]() -> LONG {
    HWND c = h ? GetDlgItem(h, kStapleList) : nullptr;
    const LRESULT i = c ? SendMessageW(c, CB_GETCURSEL, 0, 0) : CB_ERR;
    return i >= 0 ? static_cast<LONG>(SendMessageW(c, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) : StapleCode();
  };
  auto stapleRow = [&]() {
    if (StapleOn() && pList) pList->UpdateStaple(stapleCode(), nullptr);
  };
  auto punchRow = [&]() {
    if (PunchOn()) UpdatePanelPunch(nullptr);
  };
  switch (nCtrlId) {
    case kStapleList: {
      const LONG code = stapleCode();
      if (pList) pList->UpdateStaple(code, pNodes);
      pPanel->UpdateDocumentView();
      pPanel->ShowLayoutImage(false);
      if (code == kStapleSaddle) FocusControl(kDefaultButton);
      break;
    }
    case kEdgeList:
      if (pList) pList->UpdateFeedEdge(LOBYTE(m.wFeedingEdge), pNodes);
      stapleRow();
      punchRow();
      pPanel->UpdateDocumentView();
      pPanel->ShowLayoutImage(false);
      break;
    case kPanelStapleToggle:
      if (StapleOn()) pPanel->ShowLayoutImage(false);
      if (pList) {
        pList->UpdateStaple(StapleOn() ? stapleCode() : -1, pNodes);
        if (!StapleOn() || HeaderHas(model_header::kStapleKeepsCollation))
          pList->UpdateCollate((m.dwFlags & kCollate) != 0, (m.dwFlags & kReverseOrder) != 0, nullptr);
        else
          pList->UpdateCollate(true, (m.dwFlags & kReverseOrder) != 0, nullptr);
      }
      pPanel->UpdateDocumentView();
      break;
    case kPanelEdgeToggle:
      if (m.wFeedingEdge & kEdgeOn) {
        HWND c = h ? GetDlgItem(h, kEdgeList) : nullptr;
        const bool bSelection = c && SendMessageW(c, CB_GETCURSEL, 0, 0) >= 0;
        if (pList) pList->UpdateFeedEdge(bSelection ? LOBYTE(m.wFeedingEdge) : 0, pNodes);
        if (bSelection && pList) {
          PrivateBlockHeader* pPoster = m_pPrinterData ? m_pPrinterData->FindPrivateBlock(kBlockIdPoster, 0) : nullptr;
          DWORD dwTiles = kPosterNoTiling;
          if (pPoster && pPoster->dwSize >= 32) std::memcpy(&dwTiles, reinterpret_cast<BYTE*>(pPoster) + 28, 4);
          pList->UpdatePoster(dwTiles, nullptr);
        }
        pPanel->ShowLayoutImage(false);
      } else if (pList) {
        pList->UpdateFeedEdge(-1, pNodes);
      }
      stapleRow();
      if (PunchOn()) UpdatePanelPunch(nullptr);
      else if (pList) pList->UpdatePunch(-1, nullptr);
      pPanel->UpdateDocumentView();
      break;
    case kPanelPunchToggle:
      if (PunchOn()) {
        UpdatePanelPunch(pNodes);
        pPanel->UpdateDocumentView();
        pPanel->ShowLayoutImage(false);
      } else {
        if (pList) pList->UpdatePunch(-1, pNodes);
        pPanel->UpdateDocumentView();
      }
      break;
    case kPanelHoleCount:
      UpdatePanelPunch(pNodes);
      pPanel->UpdateDocumentView();
      pPanel->ShowLayoutImage(false);
      break;
    case kEdgeSettings:
    case kShiftButton:
      stapleRow();
      punchRow();
      pPanel->UpdateDocumentView();
      pPanel->ShowLayoutImage(false);
      break;
    case kDefaultsRestored:
      pPanel->UpdateDocumentView();
      pPanel->SaveTreeState();
      if (pList && pList->GetListView()) SendMessageW(pList->GetListView(), LVM_DELETEALLITEMS, 0, 0);
      break;
    default: break;
  }
  pPanel->m_bHoldView = bHeld;
  return 1;
}
