// The Basic page's side of the preview panel: the rows and pictures a
// change of each control refreshes, and the Basic group of the settings
// tree the rows live in.
#include <string>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "basic/basic_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_rows.h"
#include "uifeat/panel_settings_list.h"

using namespace basic;

namespace {

constexpr DWORD kDocReverse = 1u << 3;
constexpr DWORD kDocCollate = 1u << 7;
constexpr DWORD kDocPoster = 1u << 28;

// The text of the selected item of a list (empty without a selection).
std::u16string SelectedText(HWND h, INT id) {
  const auto n = static_cast<INT>(SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0));
  if (n < 0) return {};
  WCHAR sz[400] = {};
  const auto len = SendDlgItemMessageW(h, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(n), 0);
  if (len < 0 || len >= 400) return {};
  SendDlgItemMessageW(h, id, CB_GETLBTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(sz));
  return sz;
}

}  // namespace

DWORD CControlSetBasic2::UpdatePanelItem(DWORD dwCode, BYTE bSelect, BYTE bKeepPicture) {
  if (!m_pPanel || !m_pPanel->IsCreated() || !m_pdMain) return 0;
  CPanelDlg& panel = *m_pPanel;
  zv::uifeat::CPanelSettingsList* list = panel.GetSettingsList();
  PosterBlock* pPoster = Poster();
  // A missing poster block counts as no poster.
  const DWORD dwGrid = pPoster ? DWORD{pPoster->dwTiling} : kPosterNoTiling;
  const bool bGrid = dwGrid != kPosterNoTiling;
  const PDMAIN& m = *m_pdMain;
  const TreeListNode* node = bSelect ? m_pSettingsNode : nullptr;
  const bool bSel = bSelect != 0;
  auto finishing = [&]() {
    if (!list) return;
    list->UpdateFeedEdge(m.wFeedingEdge & 0xFF, nullptr);
    list->UpdateStaple(m.Staple.wStaple & 0xFF, nullptr);
    list->UpdatePunch(m.Punch.wPunch & 0x3FFF, nullptr);
  };
  auto pictureChoice = [&]() { panel.ShowLayoutImage(bGrid); };
  auto folds = [&]() {
    if (!list) return;
    if (IsNewerModelFamily())
      list->UpdateBiFoldEx((m.Fold.dwFold & 1u) != 0, (m.dwFold2 & 1u) != 0, nullptr);
    else
      list->UpdateBiFold((m.Fold.dwFold & 1u) != 0, nullptr);
  };
  auto posterRow = [&](DWORD dw) {
    if (list) list->UpdatePoster(dw, nullptr);
  };
  // Portrait keeps the grid's low half not above its high half, landscape
  // not below it.
  auto orientation = [&](bool bLandscape) {
    panel.UpdateDocumentView();
    if (bGrid && pPoster) {
      const WORD lo = LOWORD(dwGrid), hi = HIWORD(dwGrid);
      if (bLandscape ? lo < hi : lo > hi) pPoster->dwTiling = (static_cast<DWORD>(lo) << 16) | hi;
      panel.SetPosterTiling(pPoster->dwTiling);
      posterRow(pPoster->dwTiling);
      panel.ShowLayoutPage();
    } else {
      finishing();
    }
    if (bLandscape) pictureChoice();
    if (list) list->UpdateOrientation(bLandscape ? 2 : 1, bSel, m_pSettingsNode);
    if (!bLandscape) pictureChoice();
  };
  auto duplexRow = [&](LONG lMode) {
    if (list) list->UpdateDuplex(lMode, bSel, m_pSettingsNode);
  };
  switch (dwCode) {
    case kReverseCheck:
      if (list) list->UpdateRow6141((m.dwFlags & kDocReverse) != 0, node);
      break;
    case kPortraitRadio:
      DebugPrint("Basic: update panel IDC_RADIO_ORIENTATION_PORTRAIT\n");
      orientation(false);
      break;
    case kLandscapeRadio:
      DebugPrint("Basic: update panel IDC_RADIO_ORIENTATION_LANDSCAPE\n");
      orientation(true);
      break;
    case kLeanPrintCheck:
      if (list) {
        list->UpdateGlossMode((m.Color.wFlags & (1u << 5)) != 0, nullptr);
        list->UpdateLeanPrint(GetLeanPrintLevel(m), node);
      }
      break;
    case 1258:
      if (!(m.Staple.wStaple & (1u << 9))) {
        if (list) list->UpdateStaple(-1, nullptr);
        panel.UpdateDocumentView();
      }
      break;
    case kPaperSizeList:
      posterRow(kPosterNoTiling);
      panel.LoadPaperSizeRecords();
      finishing();
      panel.UpdateDocumentView();
      pictureChoice();
      break;
    case kCollateCheck:
      if (list) list->UpdateN_Up(m.Nup.wPagesPerSheet, nullptr);
      break;
    case kPrintSizeList:
      panel.LoadPaperSizeRecords();
      finishing();
      if (m_nPreviousPrintSize != static_cast<SHORT>(m.Paper.wPaperSizeIdx) && (m.dwFlags & kDocPoster))
        posterRow(kPosterNoTiling);
      panel.UpdateDocumentView();
      pictureChoice();
      break;
    case kDuplexCheck:
      DebugPrint("Basic: update panel IDC_CHECK_DUPLEX2\n");
      if (IsDlgButtonChecked(m_hWnd, kDuplexOffRadio) != BST_CHECKED) {
        posterRow(kPosterNoTiling);
        duplexRow(IsDlgButtonChecked(m_hWnd, kLongEdgeRadio) == BST_CHECKED ? 2 : 3);
      } else {
        duplexRow(0);
      }
      panel.UpdateDocumentView();
      panel.ShowLayoutImage(false);
      break;
    case kCollateRefresh:
      if (list) list->UpdateCollate((m.dwFlags & kDocCollate) != 0, (m.dwFlags & kDocReverse) != 0, node);
      break;
    case 1506:
      if (!(m.dwFold2 & 2u)) {
        if (list) list->UpdateZFold(false, nullptr);
        panel.UpdateDocumentView();
      }
      break;
    case 1507:
      if (!(m.dwFold2 & 4u)) {
        if (list) list->UpdateRow9162(false, nullptr);
        panel.UpdateDocumentView();
      }
      break;
    case kCopiesEdit:
    case kCopiesSpin:
      DebugPrint("Basic: update panel IDC_SPIN_COPIES\n");
      panel.UpdateDocumentView();
      if (list) list->UpdateCopies(m.wCopies, bSel);
      m_bCopiesShown = 1;
      break;
    case 1809:
    case 11016: {
      if (IsDlgButtonChecked(m_hWnd, 1258) == BST_CHECKED && list) {
        const auto n = SendDlgItemMessageW(m_hWnd, 1128, CB_GETCURSEL, 0, 0);
        list->UpdateStaple(static_cast<LONG>(SendDlgItemMessageW(m_hWnd, 1128, CB_GETITEMDATA,
                                                                 static_cast<WPARAM>(n), 0)),
                           nullptr);
      }
      if (IsDlgButtonChecked(m_hWnd, 1262) == BST_CHECKED && list) {
        char sz[400] = {};
        CopyString(sz, 400, SelectedText(m_hWnd, kPaperSizeList).c_str());
        list->UpdatePunch(sz, nullptr);
      }
      panel.UpdateDocumentView();
      panel.ShowLayoutImage(false);
      break;
    }
    case kPaperSourceList: {
      DebugPrint("Basic: update panel IDC_COMBO_PAPERSOURCE\n");
      panel.OnMediaSourceChanged(m.Paper.wSourceIdx);
      panel.UpdatePaperSource3D(m.Paper.wSourceIdx);
      const std::u16string text = SelectedText(m_hWnd, kPaperSourceList);
      if (list) {
        if (LOBYTE(m_wLanguage) == 42 || (m_pPrinterSetup && m_pPrinterSetup->bCustomMediaNames)) {
          list->UpdatePaperSource(text.c_str(), node);
        } else {
          char sz[400] = {};
          CopyString(sz, 400, text.c_str());
          list->UpdatePaperSource(static_cast<LPCSTR>(sz), node);
        }
      }
      panel.LoadPaperSizeRecords();
      finishing();
      panel.UpdateDocumentView();
      panel.ShowDevicePage();
      break;
    }
    case kDestinationList:
      DebugPrint("Basic: update panel IDC_COMBO_PAPERDESTINATION\n");
      if (list) list->UpdateDestination(m.wOutputBin, node);
      panel.UpdateDestination3D(m.wOutputBin);
      panel.ShowDevicePage();
      if (list) {
        list->UpdateFeedEdge(m.wFeedingEdge & 0xFF, nullptr);
        list->UpdateStaple(m.Staple.wStaple & 0xFF, nullptr);
      }
      folds();
      if (list) {
        list->UpdatePunch(m.Punch.wPunch & 0x3FFF, nullptr);
        list->UpdateCollate((m.dwFlags & kDocCollate) != 0, (m.dwFlags & kDocReverse) != 0, nullptr);
      }
      break;
    case kRotateCheck:
      DebugPrint("Basic: update panel IDC_CHECK_ORIENTATION_ROTATED\n");
      pictureChoice();
      break;
    case kBindingNoneRadio:
      DebugPrint("Basic: update panel IDC_RADIO_DUPLEXOFF\n");
      panel.UpdateDocumentView();
      duplexRow(0);
      break;
    case kBindingLongRadio:
    case kBindingShortRadio:
      DebugPrint(dwCode == kBindingLongRadio ? "Basic: update panel IDC_RADIO_DUPLEX_LONGEDGE\n"
                                             : "Basic: update panel IDC_RADIO_DUPLEX_SHORTEDGE\n");
      panel.UpdateDocumentView();
      duplexRow(dwCode == kBindingLongRadio ? 2 : 3);
      if (!bKeepPicture) panel.ShowLayoutImage(false);
      break;
    case kDefaultsButton:
      panel.OnMediaSourceChanged(m.Paper.wSourceIdx);
      panel.LoadPaperSizeRecords();
      panel.UpdateDocumentView();
      panel.SaveTreeState();
      panel.RebuildSettingsList();
      panel.UpdatePaperSource3D(m.Paper.wSourceIdx);
      panel.ShowDevicePage();
      panel.UpdatePreviewToggle(m_pdMain);
      break;
    case 5143:
      if (!(m.Fold.dwFold & 1u)) {
        folds();
        panel.UpdateDocumentView();
      }
      break;
    case 5146:
      if (!(m.Fold.dwFold & 2u)) {
        if (list) list->UpdateTriFold((m.Fold.dwFold & 2u) != 0, (m.Fold.dwFold & (1u << 15)) != 0, nullptr);
        panel.UpdateDocumentView();
      }
      break;
    case kCarbonCopyCheck:
      if (list) list->UpdateCarbonCopy(m_pdMain->bCarbonCopy != 0, node);
      break;
    case kBatchCopyCheck:
      if (list) list->UpdateRow9100(m_pdMain->bBatchCopy != 0, node);
      break;
    case kListEnhancementCheck:
      if (list) list->UpdateListEnhancement(m_pdMain->bListEnhancement != 0, m_pSettingsNode, bSel);
      break;
    case kMailboxButton:
      DebugPrint("Basic: update panel IDC_BUTTON_MAILBOX\n");
      panel.UpdateDestination3D(m.wOutputBin);
      panel.ShowDevicePage();
      break;
    default: break;
  }
  return 1;
}

// ---- The Basic group of the settings tree ----------------------------------------------

namespace {

constexpr UINT kGroupTitle = 6000;

}  // namespace

CTreeList* CControlSetBasic2::BuildSettingNodes() {
  if (!m_pdMain || !m_pPrinterData) return nullptr;
  if (!m_pSettings) m_pSettings = std::make_unique<CTreeList>();
  m_pSettings->RemoveAll();
  m_pSettingsNode = nullptr;
  auto text = [&](UINT id) {
    WCHAR sz[400] = {};
    m_pPrinterData->GetString(id, sz, 400, nullptr, 0);
    return std::u16string(sz);
  };
  auto number = [](LONG n) {
    std::u16string s;
    for (char c : std::to_string(n)) s.push_back(static_cast<char16_t>(c));
    return s;
  };
  TreeListNode* pGroup = m_pSettings->Insert(nullptr, text(kGroupTitle).c_str(), u" ", kTreeNodeExpanded, 0);
  if (!pGroup) return nullptr;
  m_pSettingsNode = pGroup;
  const PDMAIN& m = *m_pdMain;
  const bool bJapanese = LOBYTE(m_wLanguage) == 0x11;
  auto row = [&](UINT uTitle, const std::u16string& value) {
    m_pSettings->Insert(pGroup, text(uTitle).c_str(), value.empty() ? u"-" : value.c_str(), kTreeNodeSetting, 1);
  };
  const WORD wMode = GetDuplexMode(m);
  const bool bDuplex = (m.Duplex.wFlags & (IsManualDuplexModel() ? 2u : 1u)) != 0;
  const bool bCollate = (m.dwFlags & kDocCollate) != 0, bReverse = (m.dwFlags & kDocReverse) != 0;
  const bool bRotated = (m.dwFlags & (1u << 2)) != 0;
  const SHORT sOrient = m_pDevMode ? m_pDevMode->dmOrientation : 1;
  const ModelDataRecord* pBin = CurrentBin();
  row(bJapanese ? 6121 : 6120, number(m.wCopies ? m.wCopies : 1));
  row(6137, text(!bDuplex ? 562 : wMode == 2 ? 201 : 200));
  row(6110, text(sOrient == 2 ? (bRotated ? 8561 : 6112) : (bRotated ? 8560 : 6111)));
  row(6122, text(bCollate ? (bReverse ? 8562 : 561) : (bReverse ? 8563 : 562)));
  row(6141, text(bReverse ? 561 : 562));
  if (pBin) row(6103, text(ReadMDField<WORD>(pBin, 12)));
  const LONG lSource = m.Paper.wSourceIdx;
  const ModelDataRecord* pSource =
      (m_pSources && lSource < m_nSources) ? m_pSources[lSource].pRecord : nullptr;
  const WORD p = LOBYTE(m_wLanguage);
  row((p == 0x01 || p == 0x0D || p == 0x29) ? 123 : 114, pSource ? text(ReadMDField<WORD>(pSource, 12)) : u"-");
  if (m_bColorAvailable) {
    const WORD c = GetColorMode(m);
    row(8426, text(c == 0 ? 148 : c == 2 ? 563 : c == 4 ? 9049 : 148));
  }
  row(zv::uifeat::rows::kLeanPrintTitle, text(GetLeanPrintLevel(m) ? 561 : 562));
  row(bJapanese ? 6210 : 6211, m.Nup.wPagesPerSheet > 1 ? number(m.Nup.wPagesPerSheet) : text(562));
  row(9152, text(m_pdMain->bListEnhancement ? 561 : 562));
  if (PdlClass() != 11) row(8980, text(m_pdMain->bCarbonCopy ? 561 : 562));
  row(9100, text(m_pdMain->bBatchCopy ? 561 : 562));
  return m_pSettings.get();
}
