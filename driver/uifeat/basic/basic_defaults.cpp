// The Basic page compared with the printer's defaults, and their restore.
//
// The default DEVMODE is read, never written: where the comparison or the
// restore needs an adjusted default value it works on a copy of the default
// block, so the stored defaults stay as they are.
#include <algorithm>
#include <cstring>
#include <string>

#include "basic/basic_panel_rows.h"
#include "framework/custom_paper_store.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_controls.h"
#include "basic/basic_tab.h"

using namespace basic;

namespace {

constexpr DWORD kDocRotated = 1u << 2;
constexpr DWORD kDocReverse = 1u << 3;
constexpr DWORD kDocRotatedCollation = 1u << 6;
constexpr DWORD kDocSeparationGroup = 1u << 11;
constexpr DWORD kDocOffsetSeparation = 1u << 10;
constexpr DWORD kDocRestrictedSizes = 1u << 29;
constexpr DWORD kDocGraysBlack = 1u << 30;
constexpr DWORD kPolicyForceMono = 1u << 1;
constexpr DWORD kPolicyForceNup = 1u << 3;
constexpr DWORD kPolicyForceLeanPrint = 1u << 5;
constexpr DWORD kPolicyForceDuplex = 1u << 6;
constexpr DWORD kAdminNoSourceChoice = 1u << 0;
constexpr DWORD kAdminMonoLock = 1u << 7;
constexpr DWORD kSetupSourceReassign = 1u << 8;
constexpr DWORD kSetupMediaFollowsSource = 1u << 15;
constexpr WORD kMailboxChosen = 1u << 12;
constexpr WORD kMailboxNumber = 0x0FFF;
constexpr WORD kStapleOn = 1u << 9;
constexpr WORD kPunchOn = 1u << 15;
constexpr WORD kFeedEdgeOn = 1u << 9;
constexpr WORD kDuplexOn = 1u << 0;
constexpr WORD kDuplexManual = 1u << 1;
constexpr WORD kDuplexInstruction = 1u << 2;
constexpr WORD kDuplexAvailable = 1u << 3;
constexpr DWORD kStorageModeMask = 0xFFFFFu;
constexpr DWORD kJobRetentionOn = 1u << 20;
constexpr DWORD kAltStorageOn = 1u << 30;
constexpr WORD kRegionalPaperCode = 999;
constexpr WORD kPaperCodeLetter = 380;
constexpr WORD kPaperCodeA4 = 385;
constexpr size_t kBatchEntrySize = 92;
constexpr DWORD kBatchEntries = 10;
constexpr INT kCarbonCopyPicture = 5178;

template <typename T>
void CopyBits(T& current, T from, T mask) {
  current = static_cast<T>((current & ~mask) | (from & mask));
}

WORD BatchWord(const PDMAIN& m, DWORD i, size_t off) {
  WORD w = 0;
  std::memcpy(&w, &m.BatchCopySet[i][off], sizeof(w));
  return w;
}

// Entries of the batch-copy list: the stored count, never more than the
// list holds.
DWORD BatchCount(const PDMAIN& m) { return std::min(m.dwBatchSetCount, kBatchEntries); }

bool SameCarbonCopies(const PDMAIN& a, const PDMAIN& b) {
  for (size_t i = 0; i < 16; ++i) {
    const PDMAIN_CARBON_COPY& x = a.CarbonCopies[i];
    const PDMAIN_CARBON_COPY& y = b.CarbonCopies[i];
    if (x.dwCopies != y.dwCopies || x.dwSource != y.dwSource || x.dwMediaType != y.dwMediaType) return false;
  }
  return true;
}

}  // namespace

// The default block; true when the tab has one (the default DEVMODE is
// loaded on first use).
bool CControlSetBasic2::FindDefaultMain() {
  m_pDefaultMain = nullptr;
  if (!GetDefaultDevMode() && !LoadDefaultSettings()) return false;
  m_pPrinterData = GetPrinterData();
  auto* pDefault = const_cast<DEVMODEW*>(GetDefaultDevMode());
  if (!m_pPrinterData || !pDefault) return false;
  PrivateBlockHeader* p = m_pPrinterData->FindPrivateBlockInW(pDefault, kPdMainId, kPdMainSubId);
  if (!p || p->dwSize < sizeof(PDMAIN)) return false;
  m_pDefaultMain = reinterpret_cast<PDMAIN*>(p);
  return true;
}

BYTE CControlSetBasic2::SelectionState() {
  auto* pd = dynamic_cast<CPrinterData*>(m_pPrinterData ? m_pPrinterData : GetPrinterData());
  return pd ? pd->GetSelectionState() : 0;
}

const BYTE* CControlSetBasic2::FinisherOfBin(WORD wBin) const {
  if (!m_pOutputBins || m_nOutputBins <= 0) return nullptr;
  // A bin beyond the table counts as bin 0.
  const INT nBin = wBin < m_nOutputBins ? wBin : 0;
  const WORD f = ReadMDField<WORD>(m_pOutputBins[nBin].pRecord, 16);
  if (f == 0 || !m_pFinishers || f >= m_nFinishers) return nullptr;
  return m_pFinishers[f].abRecord;
}

bool CControlSetBasic2::IsDefaultSettings() {
  if (!m_pdMain || !m_pDevMode) return true;
  if (!FindDefaultMain()) return true;
  const PDMAIN& m = *m_pdMain;
  PDMAIN d = *m_pDefaultMain;
  const DEVMODEW* pDefaultDev = GetDefaultDevMode();
  const DWORD dwPolicy = m.Vqpm.dwPolicyFlags;
  // 2. The paper code.
  if (SelectionState() != 0 && d.wPaperCode != kRegionalPaperCode && m.wPaperCode != d.wPaperCode) return false;
  // 3. Orientation.
  if (m_pDevMode->dmOrientation != pDefaultDev->dmOrientation) return false;
  if ((m.dwFlags & kDocRotated) != (d.dwFlags & kDocRotated)) return false;
  // 4, 5. Paper source, list enhancement.
  if (!(SetupAdminFlags() & kAdminNoSourceChoice) && m.Paper.wSourceIdx != d.Paper.wSourceIdx) return false;
  if (m.bListEnhancement != d.bListEnhancement) return false;
  // 6. A default print size beyond the model's sizes counts as the current one.
  const INT n = m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  if (d.Paper.wPaperSizeIdx >= n) d.Paper.wPaperSizeIdx = m.Paper.wPaperSizeIdx;
  // 7, 8. Paper size and print size.
  const bool bManagedNup = m_pPrinterSetup && m_pPrinterSetup->bVqpm && (dwPolicy & kPolicyForceNup);
  if (!(bManagedNup && m.bNo1200Dpi) && m.Paper.wDestPaperSizeIdx != d.Paper.wDestPaperSizeIdx) return false;
  if (m.Paper.wPaperSizeIdx != d.Paper.wPaperSizeIdx) return false;
  // 9. Media type.
  if (Header().Has(model_header::kMediaTypeSelection)) {
    if ((SetupOptionFlags() & kSetupMediaFollowsSource) && d.Paper.wMediaTypeIdx == 0 && !Header().Has(model_header::kPdlMediaTypeDefaults))
      d.Paper.wMediaTypeIdx = 1;
    if (m.Paper.wMediaTypeIdx != d.Paper.wMediaTypeIdx) return false;
  }
  // 10. Mailbox.
  if ((m.wMailbox & kMailboxChosen) != (d.wMailbox & kMailboxChosen)) return false;
  if ((m.wMailbox & kMailboxNumber) != (d.wMailbox & kMailboxNumber)) return false;
  // 11, 12. Copies, destination.
  if (m_pDevMode->dmCopies != pDefaultDev->dmCopies) return false;
  if (m_bHasDestinationList && m.wOutputBin != d.wOutputBin && PdlClass() != 7) return false;
  // 13. Collate, reverse order.
  if ((m.dwFlags & kPdMainFlagCollate) != (d.dwFlags & kPdMainFlagCollate)) return false;
  if ((m.dwFlags & kDocReverse) != (d.dwFlags & kDocReverse)) return false;
  // 14, 15. Duplex and binding.
  const bool bBooklet = (m.Booklet.wFlags & 1u) != 0;
  if (Header().Has(model_header::kManualDuplexModel)) {
    if ((m.Duplex.wFlags & kDuplexManual) != (d.Duplex.wFlags & kDuplexManual)) return false;
  } else if (!(dwPolicy & kPolicyForceDuplex) && !bBooklet &&
             (m.Duplex.wFlags & kDuplexOn) != (d.Duplex.wFlags & kDuplexOn)) {
    return false;
  }
  if (!bBooklet && GetDuplexMode(m) != GetDuplexMode(d)) return false;
  // 16.
  if (Header().Has(model_header::kRestrictedSizeList) && (m.dwFlags & kDocRestrictedSizes) != (d.dwFlags & kDocRestrictedSizes))
    return false;
  // 17. LeanPrint.
  if (!(dwPolicy & kPolicyForceLeanPrint) && GetLeanPrintLevel(m) != GetLeanPrintLevel(d) &&
      (GetLeanPrintLevel(d) == 0 || !IsLeanPrintRestricted(m_pPrinterData, &d)))
    return false;
  // 18. Colour mode.
  if (!(dwPolicy & kPolicyForceMono) && GetColorMode(m) != GetColorMode(d) &&
      !((SetupAdminFlags() & kAdminMonoLock) && m.bColorLockReleased == 0))
    return false;
  // 19. Preview toggle, carbon copies.
  if (m.bPreview != d.bPreview || m.bCarbonCopy != d.bCarbonCopy || !SameCarbonCopies(m, d)) return false;
  // 20-22. Batch copies, when they can be offered.
  if (!IsHostBufferingAvailable()) return true;
  if (m.bBatchCopy != d.bBatchCopy) return false;
  if (m.bBatchCopy != 1) return true;
  if (m.bBatchCopyCovers != d.bBatchCopyCovers) return false;
  if (std::memcmp(m.wszBatchJobName, d.wszBatchJobName, sizeof(m.wszBatchJobName)) != 0) return false;
  if (BatchCount(m) != BatchCount(d)) return false;
  for (DWORD i = 0; i < BatchCount(m); ++i) {
    for (size_t off : {82u, 86u, 88u, 90u, 84u})
      if (BatchWord(m, i, off) != BatchWord(d, i, off)) return false;
    if (std::memcmp(m.BatchCopySet[i], d.BatchCopySet[i], 41 * sizeof(WCHAR)) != 0) return false;
  }
  return true;
}

void CControlSetBasic2::OnRestoreDefaults() {
  if (!m_bCanRestoreDefaults) return;
  WCHAR szText[401] = {};
  WCHAR szCaption[401] = {};
  LoadTabString(8974, szText, 401);
  LoadTabString(5903, szCaption, 401);
  StripMnemonic(szCaption);
  UINT uType = MB_OKCANCEL | MB_ICONWARNING;
  if (IsRTLLanguage()) uType |= MB_RTLREADING | MB_RIGHT;
  if (MessageBoxW(m_hWnd, szText, szCaption, uType) != IDOK) {
    if (m_hWnd) SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_hWnd, kDefaultsButton)), TRUE);
    return;
  }
  RestoreDefaults();
  m_bChangedFromDefault = 0;
  DisableDlgItem(m_hWnd, kDefaultsButton);
  UpdatePanelItem(kDefaultsButton, 0);
  if (m_hWnd && GetDlgItem(m_hWnd, kPaperSizeList)) SetFocus(GetDlgItem(m_hWnd, kPaperSizeList));
}

// Pages per sheet, its borders and its order from the defaults, or the
// policy's forced count while print management holds it.
void CControlSetBasic2::RestoreNupGroup(const PDMAIN& d) {
  PDMAIN& m = *m_pdMain;
  const bool bForced = (m.Vqpm.dwPolicyFlags & kPolicyForceNup) != 0;
  const bool bManaged = m_pPrinterSetup && m_pPrinterSetup->bVqpm;
  if (bManaged && bForced && m.Nup.wPagesPerSheet == m.Vqpm.bNup) return;
  m.Nup.wPagesPerSheet = bForced ? m.Vqpm.bNup : d.Nup.wPagesPerSheet;
  CopyBits<DWORD>(m.Nup.dwFlags, d.Nup.dwFlags, 1u);
  m.Nup.wOrder = d.Nup.wOrder;
}

bool CControlSetBasic2::RestoreDefaults() {
  if (!m_pdMain || !m_pDevMode || !FindDefaultMain()) return false;
  PDMAIN& m = *m_pdMain;
  // A copy: the adjustments below must never reach the stored defaults.
  PDMAIN d = *m_pDefaultMain;
  const DEVMODEW& dd = *GetDefaultDevMode();
  CApiPrinterData* pd = m_pPrinterData;
  const DWORD dwPolicy = m.Vqpm.dwPolicyFlags;
  const bool bForceDuplex = (dwPolicy & kPolicyForceDuplex) != 0;
  const bool bForceNup = (dwPolicy & kPolicyForceNup) != 0;
  const bool bManaged = m_pPrinterSetup && m_pPrinterSetup->bVqpm;
  const BYTE bPdl = PdlClass();
  const BYTE bSelection = SelectionState();

  // 2.
  CopyBits<DWORD>(m.dwFlags, d.dwFlags, kDocRestrictedSizes);
  if (!bForceDuplex) m.bKeepDuplex = d.bKeepDuplex;
  // 3. Long paper.
  if (bForceNup && m.bNo1200Dpi) m.bNo1200Dpi = 0;
  if (m.bNo1200Dpi || d.bNo1200Dpi) {
    RestoreNupGroup(d);
    CopyBits<DWORD>(m.dwJobRetention, d.dwJobRetention, kJobRetentionOn | kStorageModeMask);
    CopyBits<DWORD>(m.JobStorage.dwAltMode, d.JobStorage.dwAltMode, kAltStorageOn);
  }
  // 4. A booklet on a finishing bin.
  const BYTE* pFinisher = FinisherOfBin(m.wOutputBin);
  if ((m.Booklet.wFlags & 1u) && pFinisher && pFinisher[19]) {
    CopyBits<WORD>(m.Booklet.wFlags, d.Booklet.wFlags, 0x000D);
    if (!bForceDuplex) CopyBits<WORD>(m.Duplex.wFlags, d.Duplex.wFlags, kDuplexOn);
    SetDuplexMode(m, GetDuplexMode(d));
    RestoreNupGroup(d);
    if (m_pPrinterSetup) {
      if (m.Nup.wPagesPerSheet != 1) m_pPrinterSetup->wTpdlOptions |= kTpdlMultiplePagesPerSheet;
      else m_pPrinterSetup->wTpdlOptions &= static_cast<WORD>(~kTpdlMultiplePagesPerSheet);
    }
    CopyBits<DWORD>(m.Nup.dwFlags, d.Nup.dwFlags, 1u << 3);
    CopyBits<WORD>(m.Staple.wStaple, d.Staple.wStaple, kStapleOn);
  }
  // 5. Orientation and rotation.
  auto restoreOrientation = [&]() {
    if (m_pDevMode->dmOrientation != dd.dmOrientation) {
      m_pDevMode->dmOrientation = dd.dmOrientation;
      UpdateOrientationRadios();
    }
    if (!(m.wFeedingEdge & kFeedEdgeOn) && (m.dwFlags & kDocRotated) != (d.dwFlags & kDocRotated)) {
      CopyBits<DWORD>(m.dwFlags, d.dwFlags, kDocRotated);
      if (m_hWnd && GetDlgItem(m_hWnd, kRotateCheck))
        CheckDlgButton(m_hWnd, kRotateCheck, (m.dwFlags & kDocRotated) ? BST_CHECKED : BST_UNCHECKED);
      if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
    }
  };
  restoreOrientation();
  // 6. Paper source.
  if (!(SetupAdminFlags() & kAdminNoSourceChoice) && m.Paper.wSourceIdx != d.Paper.wSourceIdx) {
    m.Paper.wSourceIdx = d.Paper.wSourceIdx;
    const INT nSource = (m_pSources && m.Paper.wSourceIdx < m_nSources) ? m.Paper.wSourceIdx : 0;
    BinReassignEntry* pCodes = nullptr;
    INT nCodes = 0;
    if ((SetupOptionFlags() & kSetupSourceReassign) && m_pCommonData &&
        m_pCommonData->GetBinReassignList(&pCodes, &nCodes) && pCodes && nSource < nCodes) {
      m_pDevMode->dmDefaultSource = static_cast<SHORT>(pCodes[nSource].wBinId);
    } else if (m_pSources && m_nSources > 0) {
      m_pDevMode->dmDefaultSource = static_cast<SHORT>(ReadMDField<WORD>(m_pSources[nSource].pRecord, 14));
    }
  }
  // 7. Media type.
  if (Header().Has(model_header::kMediaTypeSelection) && m.Paper.wMediaTypeIdx != d.Paper.wMediaTypeIdx) {
    m.Paper.wMediaTypeIdx = d.Paper.wMediaTypeIdx;
    if (m_pMediaTypes && m_nMediaTypes > 0) {
      const INT nType = m.Paper.wMediaTypeIdx < m_nMediaTypes ? m.Paper.wMediaTypeIdx : 0;
      WORD w = 0;
      std::memcpy(&w, &m_pMediaTypes[nType].abRecord[14], sizeof(w));
      m_pDevMode->dmMediaType = w;
    } else if (Header().Has(model_header::kPdlMediaTypeDefaults)) {
      const bool b290 = bPdl <= 4 || bPdl == 7 || bPdl == 11 || bPdl == 13;
      m_pDevMode->dmMediaType = b290 ? 290 : 284;
    } else {
      m_pDevMode->dmMediaType = 284;
    }
  }
  // 8. Paper size.
  const INT n = pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  auto lastWithName = [&](WORD wName) -> INT {
    INT found = -1;
    for (INT i = 0; i < n; ++i)
      if (ReadMDField<WORD>(pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i)), 12) == wName) found = i;
    return found;
  };
  if (bSelection != 0) {
    if (m.wPaperCode < 21) {
      const INT i = lastWithName(d.wPaperCode);
      m.Paper.wDestPaperSizeIdx = static_cast<WORD>(i >= 0 ? i : n + d.wPaperCode);
    } else {
      m.Paper.wDestPaperSizeIdx = 0;
      if (d.wPaperCode == kRegionalPaperCode) {
        const bool bUs = m_wLanguage == 0x0409;
        d.wPaperCode = bUs ? kPaperCodeLetter : kPaperCodeA4;
        m.wPaperCode = d.wPaperCode;
        if (!bUs) {
          const INT i = lastWithName(kPaperCodeA4);
          if (i >= 0) m.Paper.wDestPaperSizeIdx = static_cast<WORD>(i);
        }
        d.Paper.wDestPaperSizeIdx = m.Paper.wDestPaperSizeIdx;
        d.Paper.wPaperSizeIdx = m.Paper.wDestPaperSizeIdx;
        d.Paper.wMediaTypeIdx = m.Paper.wMediaTypeIdx;
      }
      const INT i = lastWithName(d.wPaperCode);
      if (i >= 0) m.Paper.wDestPaperSizeIdx = static_cast<WORD>(i);
    }
    m.wPaperCode = d.wPaperCode;
  } else if (!(bManaged && bForceNup && d.bNo1200Dpi)) {
    m.Paper.wDestPaperSizeIdx = d.Paper.wDestPaperSizeIdx;
  }
  // Sizes are the model's and the custom ones; any other index is the first.
  const size_t nCustom = m_pCpsList ? CpsCount(m_pCpsList) : (m_pCpsListW ? CpsCount(m_pCpsListW) : 0);
  if (m.Paper.wDestPaperSizeIdx >= n + static_cast<INT>(nCustom)) m.Paper.wDestPaperSizeIdx = 0;
  // 9.
  SelectPaperSource();
  FillMediaTypeList();
  SelectMediaType();
  // 10. List enhancement, print size.
  m.bListEnhancement = d.bListEnhancement;
  if (m_hWnd && GetDlgItem(m_hWnd, kListEnhancementCheck))
    CheckDlgButton(m_hWnd, kListEnhancementCheck, m.bListEnhancement ? BST_CHECKED : BST_UNCHECKED);
  m.Paper.wPaperSizeIdx = d.Paper.wPaperSizeIdx;
  if (m_pPaperSizes && m.Paper.wPaperSizeIdx < m_nPaperSizes)
    m_pDevMode->dmPaperSize = static_cast<SHORT>(ReadMDField<WORD>(m_pPaperSizes[m.Paper.wPaperSizeIdx].pRecord, 16));
  else
    m_pDevMode->dmPaperSize = static_cast<SHORT>(m.Paper.wPaperSizeIdx + 541 - m_nPaperSizes);
  CopyBits<DWORD>(m.dwPrintSize, d.dwPrintSize, 1u << 31);
  m.wFitScale = d.wFitScale;
  if (bSelection != 0 && (m.dwPrintSize & (1u << 31))) m.Paper.wPaperSizeIdx = m.Paper.wDestPaperSizeIdx;
  FillPaperSizeList();
  SelectCurrentPaperSize();
  SelectPrintSize();
  // 11.
  if (!IsLongPaper() && bPdl != 7) EnableDlgItem(m_hWnd, kRotateCheck);
  // 12.
  restoreOrientation();
  CopyBits<DWORD>(m.dwFlags, d.dwFlags, kDocReverse | kPdMainFlagCollate);
  // 13. Staples.
  if (!(m.dwFlags & kPdMainFlagCollate) && (m.Staple.wStaple & kStapleOn)) {
    m.Staple.wStaple = d.Staple.wStaple;
    CopyBits<WORD>(m.wStapleCount, d.wStapleCount, 0x00FF);
  }
  // 14. Preview toggle.
  if (m.bPreview != d.bPreview) {
    m.bPreview = d.bPreview;
    if (m_pPanel && m_pPanel->IsCreated()) m_pPanel->UpdatePreviewToggle(m_pdMain);
  }
  // 15. Destination.
  const WORD wOldBin = m.wOutputBin;
  if (bPdl != 7) m.wOutputBin = d.wOutputBin;
  if (m_bHasDestinationList) {
    SelectDestination();
    RefreshDestination();
  }
  // 16-18.
  ApplyConstraints();
  if (!(m.dwFlags & kPdMainFlagCollate)) {
    if (m.dwFlags & kDocRotatedCollation)
      CopyBits<DWORD>(m.dwFlags, d.dwFlags, kDocRotatedCollation | kDocSeparationGroup);
    if (m.dwFlags & kDocOffsetSeparation)
      CopyBits<DWORD>(m.dwFlags, d.dwFlags, kDocOffsetSeparation | kDocSeparationGroup);
  }
  RefreshCollate();
  // 19. A new bin without a punching finisher.
  if (m.wOutputBin != wOldBin) {
    const BYTE* pNew = FinisherOfBin(m.wOutputBin);
    WORD wPunchField = 0;
    if (pNew) std::memcpy(&wPunchField, pNew + 16, sizeof(wPunchField));
    if (wPunchField == 0) m.Punch.wPunch &= static_cast<WORD>(~kPunchOn);
    if (pd->CheckModelCapability() && !(m.Staple.wStaple & kStapleOn) && !(m.Punch.wPunch & kPunchOn))
      m.wFeedingEdge &= static_cast<WORD>(~kFeedEdgeOn);
  }
  // 20. Copies, within the model's limit so the edit's four characters hold them.
  m_nMaxCopies = HeaderWord(176) ? HeaderWord(176) : 1;
  if (m_hWnd && GetDlgItem(m_hWnd, kCopiesSpin))
    SendDlgItemMessageW(m_hWnd, kCopiesSpin, UDM_SETRANGE32, 1, m_nMaxCopies);
  m_pDevMode->dmCopies = static_cast<SHORT>(std::clamp<INT>(dd.dmCopies, 1, m_nMaxCopies));
  m.wCopies = static_cast<WORD>(m_pDevMode->dmCopies);
  m_nCopies = m.wCopies;
  if (m_hWnd && GetDlgItem(m_hWnd, kCopiesSpin))
    SendDlgItemMessageW(m_hWnd, kCopiesSpin, UDM_SETPOS32, 0, m_pDevMode->dmCopies);
  if (m_hWnd && GetDlgItem(m_hWnd, kCopiesEdit)) {
    const std::string s = std::to_string(m_nCopies);
    SetDlgItemTextW(m_hWnd, kCopiesEdit, std::u16string(s.begin(), s.end()).c_str());
    SendDlgItemMessageW(m_hWnd, kCopiesEdit, EM_SETSEL, 4, 4);
  }
  // 21. Duplex.
  if (Header().Has(model_header::kManualDuplexModel)) {
    const bool bAvailable = bSelection != 0 ? IsDuplexAvailable() : (d.Duplex.wFlags & kDuplexAvailable) != 0;
    CopyBits<WORD>(m.Duplex.wFlags, bAvailable ? kDuplexAvailable : 0, kDuplexAvailable);
    CopyBits<WORD>(m.Duplex.wFlags, d.Duplex.wFlags, kDuplexManual | kDuplexInstruction);
    m.Duplex.wFlags &= static_cast<WORD>(~kDuplexOn);
    SetDuplexMode(m, GetDuplexMode(d));
    if (m_hWnd && GetDlgItem(m_hWnd, kDuplexCheck))
      CheckDlgButton(m_hWnd, kDuplexCheck, (m.Duplex.wFlags & kDuplexManual) ? BST_CHECKED : BST_UNCHECKED);
    RefreshManualDuplex();
  } else {
    if (bForceDuplex) {
      if (IsDuplexAvailable()) {
        m_pDevMode->dmDuplex = 2;
        m.Duplex.wFlags |= kDuplexAvailable | kDuplexOn;
      } else {
        m_pDevMode->dmDuplex = 1;
        m.Duplex.wFlags &= static_cast<WORD>(~(kDuplexAvailable | kDuplexOn));
        DisableDuplexControls();
      }
    } else {
      CopyBits<WORD>(m.Duplex.wFlags, d.Duplex.wFlags, kDuplexOn);
    }
    m.Duplex.wFlags &= static_cast<WORD>(~kDuplexManual);
    SetDuplexMode(m, GetDuplexMode(d));
    auto checkDuplex = [&]() {
      if (m_hWnd && GetDlgItem(m_hWnd, kDuplexCheck))
        CheckDlgButton(m_hWnd, kDuplexCheck, (m.Duplex.wFlags & kDuplexOn) ? BST_CHECKED : BST_UNCHECKED);
    };
    checkDuplex();
    HideDlgItem(m_hWnd, kInstructionSheetCheck);
    DisableDlgItem(m_hWnd, kInstructionSheetCheck);
    if (Header().Has(model_header::kBookletLinkedDuplex)) {
      SetDuplex();
      ApplyBookletToDuplex();
      checkDuplex();
      UpdateBindingRadios();
    } else {
      if (IsDuplexAvailable()) {
        m.Duplex.wFlags |= kDuplexAvailable;
        EnableDuplexControls();
      } else {
        m.Duplex.wFlags &= static_cast<WORD>(~(kDuplexAvailable | kDuplexOn));
        DisableDuplexControls();
      }
      RefreshAutoDuplex();
    }
  }
  // 22. The poster grid follows the orientation; duplex excludes posters.
  if (PosterBlock* pPoster = FindPosterBlock()) {
    const bool bLandscape = m_pDevMode->dmOrientation == 2;
    if (bLandscape && pPoster->dwTiling == 0x00020001u) pPoster->dwTiling = 0x00010002u;
    else if (bLandscape && pPoster->dwTiling == 0x00040002u) pPoster->dwTiling = 0x00020004u;
    else if (!bLandscape && pPoster->dwTiling == 0x00010002u) pPoster->dwTiling = 0x00020001u;
    else if (!bLandscape && pPoster->dwTiling == 0x00020004u) pPoster->dwTiling = 0x00040002u;
    if (m.Duplex.wFlags & (kDuplexOn | kDuplexManual)) {
      ResetPosterBlock(pPoster);
      m.dwFlags &= ~kPdMainFlagPoster;
    }
  }
  // 23. Folding.
  if (Header().HasAnyFoldUnit()) {
    CopyBits<DWORD>(m.Fold.dwFold, d.Fold.dwFold, 0xFFFFu);
    CopyBits<DWORD>(m.dwFold2, d.dwFold2, 0x7u);
  }
  // 24. Mailbox.
  CopyBits<WORD>(m.wMailbox, d.wMailbox, kMailboxChosen | kMailboxNumber);
  UpdateMailboxButton();
  // 25. Colour mode.
  if (GetColorMode(m) != GetColorMode(d)) {
    SetColorMode(m, GetColorMode(d));
    UpdateColorModeAvailability();
    UpdateLeanPrintCheck();
  }
  if (GetColorMode(m) == 4) {
    if (Header().Has(model_header::kAutoColorAndGrays)) {
      m.dwFlags |= kDocGraysBlack;
      m.Graphics.wFlags &= static_cast<WORD>(~1u);
    } else {
      SetColorMode(m, 0);
      m.dwFlags &= ~kDocGraysBlack;
      CopyBits<WORD>(m.Graphics.wFlags, d.Graphics.wFlags, 1u);
    }
  } else {
    CopyBits<DWORD>(m.dwFlags, d.dwFlags, kDocGraysBlack);
    CopyBits<WORD>(m.Graphics.wFlags, d.Graphics.wFlags, 1u);
  }
  // 26. LeanPrint.
  if (!(dwPolicy & kPolicyForceLeanPrint) && GetLeanPrintLevel(m) != GetLeanPrintLevel(d)) {
    SetLeanPrintLevel(m, GetLeanPrintLevel(d));
    m.LeanPrint.bLevel = d.LeanPrint.bLevel;
    const bool bLevel = GetLeanPrintLevel(m) != 0;
    if (((m.dwQualityMode == 0 || m.dwQualityMode == 1) && bLevel) || (m.dwQualityMode == 2 && !bLevel))
      m.dwQualityMode = 3;
    ResolveLeanPrintConflicts(pd, m_pdMain);
    m_bLeanPrint = GetLeanPrintLevel(m) != 0 ? 1 : 0;
    UpdateLeanPrintCheck();
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  // 27, 28. Carbon copy.
  if (m.bCarbonCopy != d.bCarbonCopy) {
    m.bCarbonCopy = d.bCarbonCopy;
    if (m.bCarbonCopy) {
      CopyBits<WORD>(m.Booklet.wFlags, d.Booklet.wFlags, 1u);
      CopyBits<DWORD>(m.Cover.dwFlags, d.Cover.dwFlags, 1u);
      CopyBits<DWORD>(m.Insert.dwFlags, d.Insert.dwFlags, 1u);
      CopyBits<DWORD>(m.ChapterInsert.dwFlags, d.ChapterInsert.dwFlags, 1u);
      if (m_pDevMode->dmMediaType == 2) CopyBits<DWORD>(m.Interleave.dwFlags, d.Interleave.dwFlags, 1u);
      m.TabPrintSettings.bTabInsert = d.TabPrintSettings.bTabInsert;
    }
  }
  if (m_hWnd && GetDlgItem(m_hWnd, kCarbonCopyPicture)) InvalidateRect(GetDlgItem(m_hWnd, kCarbonCopyPicture), nullptr, FALSE);
  UpdateCarbonCopyAvailability();
  std::memcpy(m.CarbonCopies, d.CarbonCopies, sizeof(m.CarbonCopies));
  // 29. Batch copies.
  if (IsHostBufferingAvailable() && m.bBatchCopy != d.bBatchCopy) {
    m.bBatchCopy = d.bBatchCopy;
    m.bBatchCopyCovers = d.bBatchCopyCovers;
    std::memcpy(m.wszBatchJobName, d.wszBatchJobName, sizeof(m.wszBatchJobName));
    m.dwBatchSetCount = BatchCount(d);
    std::memcpy(m.BatchCopySet, d.BatchCopySet, kBatchEntrySize * m.dwBatchSetCount);
    if (m_hWnd && GetDlgItem(m_hWnd, kBatchCopyCheck))
      CheckDlgButton(m_hWnd, kBatchCopyCheck, m.bBatchCopy ? BST_CHECKED : BST_UNCHECKED);
    UpdateBatchCopyControls();
  }
  // 30.
  if (pd->CheckModelCapability() && !(m.wFeedingEdge & kFeedEdgeOn)) m.wFeedingEdge &= static_cast<WORD>(~0x00FFu);
  // 31. The page follows.
  UpdateColorCombinationControls();
  UpdateCollatePictures();
  UpdateOrientationPictures();
  UpdateColorModePictures();
  UpdateLeanPrintPictures();
  UpdateDuplexPictures();
  if (m_hWnd) {
    InvalidateRect(m_hWnd, nullptr, FALSE);
    UpdateWindow(m_hWnd);
  }
  return true;
}
