// The Basic page's long-paper rules, the media types forced for envelopes
// and postcards, and the items of the paper-size list.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "basic/basic_panel_rows.h"
#include "framework/modeldata/record.h"
#include "framework/page_size_preferences.h"
#include "framework/printer_data_api.h"
#include "platform/msgbox.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "basic/basic_tab.h"

using namespace basic;

namespace {

// The setup's lock word read as the long-paper restore switches: pages per
// sheet (bit 3) and job storage (bit 5) come back once the paper is no
// longer long. The settings interface reads the same bits as the second
// bits of its lock pairs.
constexpr DWORD kRestoreNupAfterLongPaper = 1u << 3;
constexpr DWORD kRestoreStorageAfterLongPaper = 1u << 5;
constexpr DWORD kStorageModeMask = 0xFFFFFu;
constexpr DWORD kJobRetentionOn = 1u << 20;
constexpr DWORD kAltStorageOn = 1u << 30;
constexpr DWORD kSetupMediaFollowsSource = 1u << 15;
constexpr WORD kMediaEnvelope = 264;
constexpr WORD kMediaPostcard = 265;

bool IsEnvelopeCode(DWORD dwCode) {
  return (dwCode >= 19 && dwCode <= 23) || (dwCode >= 27 && dwCode <= 38) || dwCode == 71 || dwCode == 73 ||
         dwCode == 74 || dwCode == 91 || dwCode == 260 || dwCode == 279 || dwCode == 280 || dwCode == 540;
}

bool IsPostcardCode(DWORD dwCode) { return dwCode == 43 || dwCode == 82 || dwCode == 267 || dwCode == 268; }

std::u16string Number(INT n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

// ---- Long paper ------------------------------------------------------------------

void CControlSetBasic2::ApplyLongPaperRules() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  zv::uifeat::CPanelSettingsList* rows = PanelRows(m_pPanel);
  const TreeListNode* group = PanelGroup(m_pSettingsNode);
  if (IsLongPaper()) {
    PosterBlock* pPoster = FindPosterBlock();
    if (pPoster) {
      pPoster->dwTiling = kPosterNoTiling;
      m.dwFlags &= ~kPdMainFlagPoster;
    }
    m.Scale.wScalePercent = 100;
    if (m.Nup.wPagesPerSheet != 1) {
      m.wSavedPagesPerSheet = m.Nup.wPagesPerSheet;
      m.dwSavedNupBorders = m.Nup.dwFlags & 1u;
      m.wSavedNupOrder = m.Nup.wOrder;
      m_bNupSaved = 1;
      m.Nup.wPagesPerSheet = 1;
    }
    m.wFeedingEdge &= static_cast<WORD>(~(1u << 9));
    m.dwFlags &= ~(1u << 2);
    if (m_hWnd && GetDlgItem(m_hWnd, kRotateCheck)) CheckDlgButton(m_hWnd, kRotateCheck, BST_UNCHECKED);
    DisableDlgItem(m_hWnd, kRotateCheck);
    if ((m.dwJobRetention & kStorageModeMask) == 10) {
      m.dwSavedJobRetentionOn = (m.dwJobRetention & kJobRetentionOn) ? 1 : 0;
      m.dwSavedAltStorageOn = (m.JobStorage.dwAltMode & kAltStorageOn) ? 1 : 0;
      m.dwSavedStorageMode = m.dwJobRetention & kStorageModeMask;
      m.dwJobRetention = (m.dwJobRetention & ~(kStorageModeMask | kJobRetentionOn)) | 1u;
      m.JobStorage.dwAltMode &= ~kAltStorageOn;
      m_bStorageSaved = 1;
      if (rows) rows->UpdateJobStorage(static_cast<DWORD>(-1), group);
    }
    ModelDataRecord* pQuality = m_pCommonData ? m_pCommonData->FindPdlQuality(PdlClass()) : nullptr;
    if (pQuality && m.dwResolution == 1200 && !(m.dwResolutionFlags & 1u)) {
      if (m.dwQualityMode != 3) {
        const WORD wSelector = ReadMDField<WORD>(pQuality, 36);
        WORD wMode = wSelector <= 3 ? ReadMDField<WORD>(pQuality, 38 + 2u * wSelector) : 0;
        if (wMode == 0) {
          const WORD wOffered = ReadMDField<WORD>(pQuality, 34);
          wMode = (wOffered & 2u) ? 1 : (wOffered & 4u) ? 2 : (wOffered & 8u) ? 3 : 0;
        }
        switch (wMode) {
          case 1:
            m.dwQualityMode = 1;
            m.dwResolution = 600;
            m.dwResolutionFlags |= 1u;
            break;
          case 2:
            m.dwQualityMode = 2;
            m.dwResolution = 600;
            m.dwResolutionFlags &= ~1u;
            break;
          case 3:
            m.dwQualityMode = 3;
            m.dwResolution = 300;
            m.dwResolutionFlags &= ~1u;
            break;
          default:
            break;
        }
      } else {
        switch (ReadMDField<WORD>(pQuality, 44)) {
          case 0: m.dwResolution = 1200; break;
          case 1: m.dwResolution = 600; m.dwResolutionFlags |= 1u; break;
          case 2: m.dwResolution = 600; m.dwResolutionFlags &= ~1u; break;
          case 3: m.dwResolution = 300; m.dwResolutionFlags &= ~1u; break;
          default: break;
        }
      }
    }
    m.bNo1200Dpi = 1;
    if (rows) {
      rows->UpdatePoster(pPoster ? DWORD{pPoster->dwTiling} : kPosterNoTiling, group);
      const std::string scale = std::to_string(m.Scale.wScalePercent) + "%";
      rows->UpdateScaling(scale.c_str(), group);
      rows->UpdateN_Up(m.Nup.wPagesPerSheet, group);
      rows->UpdateFeedEdge(-1, group);
    }
    return;
  }
  const DWORD dwLock = SetupLockWord();
  if (!(dwLock & (kRestoreNupAfterLongPaper | kRestoreStorageAfterLongPaper))) {
    if (PdlClass() != 7) EnableDlgItem(m_hWnd, kRotateCheck);
    m_bNupSaved = 0;
    m_bStorageSaved = 0;
    return;
  }
  // A saved value whose switch is off is dropped, not kept for later.
  if (!(dwLock & kRestoreNupAfterLongPaper)) m_bNupSaved = 0;
  if (!(dwLock & kRestoreStorageAfterLongPaper)) m_bStorageSaved = 0;
  if (dwLock & kRestoreNupAfterLongPaper) {
    if (m_bNupSaved) {
      m.Nup.wPagesPerSheet = m.wSavedPagesPerSheet;
      m.Nup.dwFlags = (m.Nup.dwFlags & ~1u) | (m.dwSavedNupBorders ? 1u : 0u);
      m.Nup.wOrder = m.wSavedNupOrder;
    }
    m_bNupSaved = 0;
    if (rows) rows->UpdateN_Up(m.Nup.wPagesPerSheet, group);
  }
  if (dwLock & kRestoreStorageAfterLongPaper) {
    if (m_bStorageSaved) {
      m.dwJobRetention = (m.dwJobRetention & ~(kStorageModeMask | kJobRetentionOn)) |
                         (m.dwSavedStorageMode & kStorageModeMask) | (m.dwSavedJobRetentionOn ? kJobRetentionOn : 0u);
      m.JobStorage.dwAltMode = (m.JobStorage.dwAltMode & ~kAltStorageOn) | (m.dwSavedAltStorageOn ? kAltStorageOn : 0u);
      if (rows) {
        const bool bOn = (m.dwJobRetention & kJobRetentionOn) || (m.JobStorage.dwAltMode & kAltStorageOn);
        rows->UpdateJobStorage(bOn ? (m.dwJobRetention & kStorageModeMask) : static_cast<DWORD>(-1), group);
      }
    }
    m_bStorageSaved = 0;
  }
}

// ---- Media types forced by the paper size ----------------------------------------

void CControlSetBasic2::ApplyMediaTypeForPaperSize(DWORD dwPaperCode, WORD wIndex) {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd || !m_pdMain || !m_pDevMode) return;
  if (wIndex >= pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE)) return;
  const DWORD dwClass = Header().DeviceClassNibble();
  if ((dwClass != 2 && dwClass != 3) || Header().ModelNumber() < 30) return;
  PDMAIN& m = *m_pdMain;
  const UINT uStyle = IsRTLLanguage() ? (MB_RIGHT | MB_RTLREADING) : 0;
  if (IsEnvelopeCode(dwPaperCode)) {
    if (dwPaperCode == 71 || dwPaperCode == 73 || dwPaperCode == 74) {
      if (ModelDataRecord* pSize = pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, wIndex))
        m_pDevMode->dmPaperLength = static_cast<SHORT>(ReadMDField<WORD>(pSize, 26) + 600);
    }
    if (m_pDevMode->dmMediaType != kMediaEnvelope) ShowMessage(m_hWnd, 9144, 9143, uStyle);
    m_pDevMode->dmMediaType = kMediaEnvelope;
    m.bMediaForced265 = 0;
    m.bMediaForced264 = 1;
    m.Paper.wMediaTypeIdx = static_cast<WORD>(m_nMedia264Index);
  } else if (IsPostcardCode(dwPaperCode)) {
    if (m_pDevMode->dmMediaType != kMediaPostcard && m_nMedia265Index != 0) ShowMessage(m_hWnd, 9145, 9143, uStyle);
    if (m_nMedia265Index != 0) {
      m_pDevMode->dmMediaType = kMediaPostcard;
      m.bMediaForced265 = 1;
      m.bMediaForced264 = 0;
      m.Paper.wMediaTypeIdx = static_cast<WORD>(m_nMedia265Index);
    }
  }
  SelectMediaType();
  if (SetupOptionFlags() & kSetupMediaFollowsSource) SelectPaperSource();
  ApplyConstraints();
  RefreshDuplexControls();
}

// ---- Paper-size list ---------------------------------------------------------------

INT CControlSetBasic2::AddPaperSizeItem(const CommonRecordEntry* pEntry, INT nIndex) {
  if (!pEntry || !pEntry->pRecord || !m_hWnd || !m_pdMain) return -1;
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd) return -1;
  WCHAR szName[401] = {};
  pd->GetString(ReadMDField<WORD>(pEntry->pRecord, 12), szName, 400, nullptr, 0);
  std::u16string text(szName);
  if (!(m_pdMain->wFullBleed & 1u)) {
    const INT nPercent = GetFitScale(nIndex, nullptr, nullptr, 1);
    if (nPercent < 0) return 0;
    const BYTE bLang = LOBYTE(m_wLanguage);
    if (bLang == 1 || bLang == 13)
      text = u"[" + text + u" [" + Number(nPercent) + u"%";
    else
      text = text + u"  [" + Number(nPercent) + u"%]";
  }
  const DWORD dwData = (static_cast<DWORD>(ReadMDField<WORD>(pEntry->pRecord, 16)) << 16) |
                       (static_cast<DWORD>(nIndex) & 0xFFFFu);
  // While the list's filling gathers its items, the item is noted at the
  // position it is to take.
  if (m_pPaperSizeItemsDue) {
    m_pPaperSizeItemsDue->emplace_back(std::move(text), static_cast<LPARAM>(dwData));
    return static_cast<INT>(m_pPaperSizeItemsDue->size() - 1);
  }
  const LRESULT r = SendDlgItemMessageW(m_hWnd, kPaperSizeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (r == CB_ERR || r < 0) return -1;
  SendDlgItemMessageW(m_hWnd, kPaperSizeList, CB_SETITEMDATA, static_cast<WPARAM>(r), static_cast<LPARAM>(dwData));
  return static_cast<INT>(r);
}

void CControlSetBasic2::SelectCurrentPaperSize() {
  if (!m_hWnd || !m_pdMain) return;
  const LRESULT n = SendDlgItemMessageW(m_hWnd, kPaperSizeList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT data = SendDlgItemMessageW(m_hWnd, kPaperSizeList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (data == CB_ERR) continue;
    if ((static_cast<DWORD>(data) & 0xFFFFu) == m_pdMain->Paper.wDestPaperSizeIdx) {
      SendDlgItemMessageW(m_hWnd, kPaperSizeList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

bool CControlSetBasic2::AddPreferredPaperSizes(const std::map<WORD, INT>& sizes) {
  if (!m_pdMain || !m_pdMain->bListEnhancement) return true;
  CPrintAndPagePreferenceManager manager(m_pPrinterData ? m_pPrinterData : GetPrinterData());
  DWORD dwCount = 0;
  PaperSizeUseEntry* pList = manager.GetPreferences(kPrintSizePreference, &dwCount);
  if (!pList) return false;
  std::vector<PaperSizeUseEntry> list(pList, pList + dwCount);
  std::free(pList);
  std::stable_sort(list.begin(), list.end(),
                   [](const PaperSizeUseEntry& a, const PaperSizeUseEntry& b) { return a.dwCount > b.dwCount; });
  for (const PaperSizeUseEntry& e : list) {
    auto it = sizes.find(e.wPaperSize);
    if (it == sizes.end()) continue;
    // Only sizes of the tab's table can be listed.
    if (!m_pPaperSizes || it->second < 0 || it->second >= m_nPaperSizes) continue;
    AddPaperSizeItem(&m_pPaperSizes[it->second], it->second);
  }
  return true;
}

bool CControlSetBasic2::HasDeviceOption45() {
  if (!m_pDeviceOptions || m_nDeviceOptions <= 0) return false;
  for (INT i = 0; i < m_nDeviceOptions; ++i) {
    const ModelDataRecord* pRecord = m_pDeviceOptions[i].pRecord;
    if (pRecord && ReadMDField<WORD>(pRecord, 12) == 45 && ReadMDField<WORD>(pRecord, 16) == 1) return true;
  }
  return false;
}
