// The Publishing tab's defaults: the comparison with the printer's default
// DEVMODE, the restore-defaults button and its restore, and the refresh of
// the preview panel's publishing rows.
#include <cmath>
#include <cstring>
#include <memory>

#include "framework/tab_print.h"
#include "framework/ui_manager_api.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "publishing/publishing_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace publishing;

namespace {

constexpr DWORD Bit(int n) { return 1u << n; }

// The bytes of the tab settings in pdMain, from +2296.
const BYTE* TabBytes(const PDMAIN& m) { return reinterpret_cast<const BYTE*>(&m.TabPrintSettings); }

// The compared fields of the tab settings, as (pdMain offset, size) pairs;
// the floats are compared as floats.
struct TabField {
  DWORD offset;
  DWORD size;
  bool bFloat;
};
constexpr TabField kTabFields[] = {
    {2458, 1, false}, {2452, 4, false}, {2448, 1, false}, {2444, 4, true},  {2428, 4, true},  {2420, 4, true},
    {2424, 4, true},  {2432, 4, true},  {2436, 4, true},  {2440, 2, false}, {2442, 2, false}, {2456, 2, false},
    {2336, 4, false}, {2340, 64, false}, {2328, 4, false}, {2408, 4, true}, {2332, 4, false}, {2404, 4, true},
    {2412, 2, false}, {2418, 2, false}, {2414, 2, false}, {2416, 2, false},
};
constexpr DWORD kTabBase = 2296;

bool SameTabField(const PDMAIN& a, const PDMAIN& b, const TabField& f) {
  const BYTE* pa = TabBytes(a) + (f.offset - kTabBase);
  const BYTE* pb = TabBytes(b) + (f.offset - kTabBase);
  if (f.bFloat) {
    FLOAT x = 0, y = 0;
    std::memcpy(&x, pa, 4);
    std::memcpy(&y, pb, 4);
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  return std::memcmp(pa, pb, f.size) == 0;
}

WORD Value(WORD w, int shift) { return static_cast<WORD>(w >> shift); }

}  // namespace

PDMAIN* CControlSetPublishing2::FetchDefaultMain() {
  m_pdDefault = nullptr;
  if (!GetDefaultDevMode() && !LoadDefaultSettings()) return nullptr;
  auto* pDev = const_cast<DEVMODEW*>(GetDefaultDevMode());
  if (!pDev || !m_pPrinterData) return nullptr;
  PrivateBlockHeader* p = m_pPrinterData->FindPrivateBlockInW(pDev, kPdMainId, kPdMainSubId);
  m_pdDefault = (p && p->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(p) : nullptr;
  return m_pdDefault;
}

bool CControlSetPublishing2::IsPublishingDefault() {
  if (!m_pdMain || !m_pPrinterSetup) return true;
  const PDMAIN* pDef = FetchDefaultMain();
  if (!pDef) return true;
  const PDMAIN& m = *m_pdMain;
  const PDMAIN& d = *pDef;
  const bool bSkipSources = (m_pPrinterSetup->sAdminFlags.dwFlags & 1u) != 0;
  const bool bDuplex = Duplex();
  auto differ = [](DWORD a, DWORD b, DWORD mask) { return (a & mask) != (b & mask); };
  // 2., 3.
  if (differ(m.Cover.dwFlags, d.Cover.dwFlags, 1u)) return false;
  if ((m.Cover.dwFlags & 1u) && !Booklet() && differ(m.Cover.dwFlags, d.Cover.dwFlags, 6u)) return false;
  if (differ(m.Cover.dwPrintSides, d.Cover.dwPrintSides, Bit(2) | Bit(5))) return false;
  if (bDuplex && differ(m.Cover.dwPrintSides, d.Cover.dwPrintSides, Bit(3) | Bit(4))) return false;
  // 4.
  if (!bSkipSources && (Value(m.Cover.wSource, 1) != Value(d.Cover.wSource, 1) ||
                        Value(m.Cover.wMediaType, 1) != Value(d.Cover.wMediaType, 1) ||
                        Value(m.BackCover.wSource, 1) != Value(d.BackCover.wSource, 1) ||
                        Value(m.BackCover.wMediaType, 1) != Value(d.BackCover.wMediaType, 1)))
    return false;
  // 5., 6.
  if (differ(m.Insert.dwFlags, d.Insert.dwFlags, 3u)) return false;
  if (bDuplex && differ(m.Insert.dwFlags, d.Insert.dwFlags, 4u)) return false;
  if (std::memcmp(m.wInsertPages, d.wInsertPages, sizeof(m.wInsertPages)) != 0) return false;
  if (!bSkipSources && (Value(m.Insert.wSource, 1) != Value(d.Insert.wSource, 1) ||
                        Value(m.Insert.wMediaType, 2) != Value(d.Insert.wMediaType, 2)))
    return false;
  // 7.
  if (differ(m.ChapterInsert.dwFlags, d.ChapterInsert.dwFlags, 1u)) return false;
  if ((m.ChapterInsert.dwFlags & 1u) &&
      std::memcmp(m.ChapterInsert.wPages, d.ChapterInsert.wPages, sizeof(m.ChapterInsert.wPages)) != 0)
    return false;
  // 8.
  if (TransparencyJob()) {
    if (differ(m.Interleave.dwFlags, d.Interleave.dwFlags, 3u)) return false;
    if (!bSkipSources && (Value(m.Interleave.wSource, 1) != Value(d.Interleave.wSource, 1) ||
                          Value(m.Interleave.wMediaType, 1) != Value(d.Interleave.wMediaType, 1)))
      return false;
  }
  // 9.
  if (m.bPreview != d.bPreview || m.TabPrintSettings.bTabInsert != d.TabPrintSettings.bTabInsert) return false;
  // 10.
  if (m.TabPrintSettings.bTabInsert) {
    for (const TabField& f : kTabFields)
      if (!SameTabField(m, d, f)) return false;
    if (strncmp(m.TabPrintSettings.szFaceName, d.TabPrintSettings.szFaceName, sizeof(m.TabPrintSettings.szFaceName)) != 0)
      return false;
  }
  // 11. The tabs of the default DEVMODE, by their first page.
  if (m_pTabPrint) {
    auto def = std::make_unique<CTabPrint>();
    def->LoadSettings(pDef);
    def->LoadTabListFromBlock(
        m_pPrinterData->FindPrivateBlockLimited(const_cast<DEVMODEW*>(GetDefaultDevMode()),
                                                static_cast<WORD>(kPublishingPrivateDataId), 0));
    if (def->GetTabCount() != m_pTabPrint->GetTabCount()) return false;
    for (INT i = 0; i < def->GetTabCount(); ++i) {
      const TabEntry* a = m_pTabPrint->GetTab(i);
      const TabEntry* b = def->GetTab(i);
      if (!a || !b) continue;
      if (a->bAutoPosition != b->bAutoPosition || a->bPrint != b->bPrint || a->wPage != b->wPage ||
          a->sInsertMode != b->sInsertMode || a->sPosition != b->sPosition ||
          std::memcmp(a->szLine, b->szLine, sizeof(a->szLine)) != 0)
        return false;
    }
  }
  return true;
}

void CControlSetPublishing2::OnRestoreDefaults() {
  if (!m_bDefaultButton) return;
  HWND h = GetPageWindow();
  // 1.
  WCHAR szText[400] = {}, szCaption[128] = {};
  LoadTabString(8974, szText, 400);
  LoadTabString(5903, szCaption, 128);
  StripMnemonic(szCaption);
  UINT style = MB_OKCANCEL | MB_ICONWARNING;
  if (IsRTLLanguage()) style |= MB_RTLREADING | MB_RIGHT;
  // 2.
  if (MessageBoxW(h, szText, szCaption, style) != IDOK) {
    FocusTo(kDefaultButton);
    return;
  }
  // 3.
  RestoreDefaults();
  m_bDiffersFromDefault = false;
  Disable(kDefaultButton);
  // 4.
  if (!m_bCoverOff) FocusTo(kCoverButton);
  else if (!m_bOhpOff) FocusTo(kOhpButton);
  else if (!m_bInsertOff) FocusTo(kInsertButton);
  else if (!m_bTabOff) FocusTo(kTabButton);
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  const bool bAny = (m.Cover.dwFlags & 1u) || (m.Insert.dwFlags & 1u) || (m.Interleave.dwFlags & 1u);
  // 5.
  PosterBlock* pPoster = Poster();
  if (bAny && pPoster && pPoster->dwTiling != kPosterNoTiling) {
    PosterOff();
    UpdatePanelRow(kCoverCheck);
  }
  // 6.
  if (bAny && !Booklet() && !(m_pPrinterSetup && m_pPrinterSetup->bVqpm && (m.Vqpm.dwPolicyFlags & Bit(3)))) {
    m.Nup.wPagesPerSheet = 1;
    m.Nup.wOrder = 12;
    m.Nup.dwFlags &= ~(Bit(0) | Bit(3));
    CPanelDlg* pPanel = GetPanel(false);
    if (pPanel && pPanel->IsCreated()) {
      if (auto* pList = pPanel->GetSettingsList()) pList->UpdateN_Up(1, m_pSettingRoot);
      pPanel->UpdateDocumentView();
    }
  }
  // 7.
  for (INT id : {kCoverCheck, kInsertCheck, kOhpCheck, kChapterButton, kTabPicture}) UpdatePanelRow(id);
}

void CControlSetPublishing2::RestoreDuplexFromDefault(const PDMAIN& d) {
  PDMAIN& m = *m_pdMain;
  m.Duplex.wFlags = static_cast<WORD>((m.Duplex.wFlags & ~3u) | (d.Duplex.wFlags & 1u));
  m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & 0xC000) | (d.Duplex.wDuplex & 0x3FFF));
}

bool CControlSetPublishing2::RestoreDefaults() {
  const PDMAIN* pDef = FetchDefaultMain();
  if (!pDef || !m_pdMain || !m_pPrinterSetup) return false;
  const PDMAIN& d = *pDef;
  PDMAIN& m = *m_pdMain;
  const bool bSkipSources = (m_pPrinterSetup->sAdminFlags.dwFlags & 1u) != 0;
  const bool bNupLock = (m_pPrinterSetup->sAdminFlags.dwFlags & 0x8000u) != 0;
  const bool bNup = bNupLock ? m.Nup.wPagesPerSheet == 1 : m.Nup.wPagesPerSheet != 0;
  // A source word takes the default's value, its chosen bit the section's
  // switch; a media word likewise when either word was chosen.
  auto sourceWord = [](WORD& w, WORD def, bool bOn, int shift) {
    if (def & 1u) {
      w = static_cast<WORD>((def & ~((1u << shift) - 1u)) | (bOn ? 1u : 0u));
    } else {
      w = static_cast<WORD>(w & ~1u);
    }
  };
  auto mediaWord = [](WORD& w, WORD def, bool bEither, bool bOn, WORD chosenBit, int shift) {
    if (!bEither) return;
    w = static_cast<WORD>((def & ~((1u << shift) - 1u)) | (w & (chosenBit - 1u) & ~chosenBit) | (bOn ? chosenBit : 0u));
  };
  if (bNup) {
    // 1.
    m.Cover.dwFlags = (m.Cover.dwFlags & ~7u) | (d.Cover.dwFlags & 7u);
    m.Cover.dwPrintSides = (m.Cover.dwPrintSides & ~(0xFu << 2)) | (d.Cover.dwPrintSides & (0xFu << 2));
    if (!bSkipSources) {
      const bool bOn = (m.Cover.dwFlags & 1u) != 0;
      const bool bEither = (d.Cover.wSource & 1u) || (d.Cover.wMediaType & 1u);
      sourceWord(m.Cover.wSource, d.Cover.wSource, bOn, 1);
      mediaWord(m.Cover.wMediaType, d.Cover.wMediaType, bEither, bOn, 1, 1);
      const bool bEitherBack = (d.BackCover.wSource & 1u) || (d.BackCover.wMediaType & 1u);
      sourceWord(m.BackCover.wSource, d.BackCover.wSource, bOn, 1);
      mediaWord(m.BackCover.wMediaType, d.BackCover.wMediaType, bEitherBack, bOn, 1, 1);
    }
    const bool bInsertWasOn = (m.Insert.dwFlags & 1u) != 0;
    m.Insert.dwFlags = (m.Insert.dwFlags & ~1u) | (d.Insert.dwFlags & 1u);
    if (!bInsertWasOn && (m.Insert.dwFlags & 1u)) RestoreDuplexFromDefault(d);
    m.Insert.dwFlags = (m.Insert.dwFlags & ~6u) | (d.Insert.dwFlags & 6u);
    std::memcpy(m.wInsertPages, d.wInsertPages, sizeof(m.wInsertPages));
  }
  // 2.
  const bool bChapterWasOn = (m.ChapterInsert.dwFlags & 1u) != 0;
  m.ChapterInsert.dwFlags = (m.ChapterInsert.dwFlags & ~1u) | (d.ChapterInsert.dwFlags & 1u);
  if (!bChapterWasOn && (m.ChapterInsert.dwFlags & 1u)) RestoreDuplexFromDefault(d);
  std::memcpy(m.ChapterInsert.wPages, d.ChapterInsert.wPages, sizeof(m.ChapterInsert.wPages));
  if (bNup) {
    // 3.1
    if (!bSkipSources) {
      const bool bOn = (m.Insert.dwFlags & 1u) != 0;
      const bool bEither = (d.Insert.wSource & 1u) || (d.Insert.wMediaType & 2u);
      sourceWord(m.Insert.wSource, d.Insert.wSource, bOn, 1);
      mediaWord(m.Insert.wMediaType, d.Insert.wMediaType, bEither, bOn, 2, 2);
    }
    // 3.2
    const bool bTabWasOn = m.TabPrintSettings.bTabInsert != 0;
    m.TabPrintSettings.bTabInsert = d.TabPrintSettings.bTabInsert;
    if (!bTabWasOn && m.TabPrintSettings.bTabInsert) RestoreDuplexFromDefault(d);
    for (const TabField& f : kTabFields)
      std::memcpy(reinterpret_cast<BYTE*>(&m.TabPrintSettings) + (f.offset - kTabBase), TabBytes(d) + (f.offset - kTabBase),
                  f.size);
    std::memcpy(m.TabPrintSettings.szFaceName, d.TabPrintSettings.szFaceName, sizeof(m.TabPrintSettings.szFaceName));
    m.TabPrintSettings.szFaceName[sizeof(m.TabPrintSettings.szFaceName) - 1] = '\0';
    // 3.3
    if (m_pTabPrint) {
      m_pTabPrint->LoadSettings(m_pdMain);
      m_pTabPrint->LoadTabListFromBlock(
          m_pPrinterData->FindPrivateBlockLimited(const_cast<DEVMODEW*>(GetDefaultDevMode()),
                                                  static_cast<WORD>(kPublishingPrivateDataId), 0));
      m_bTabInsert = d.TabPrintSettings.bTabInsert != 0;
      m_nTabKind = m_nTabKindSaved = d.TabPrintSettings.nPaperKind;
    }
    // 3.4
    if (TransparencyJob()) m.Interleave.dwFlags = (m.Interleave.dwFlags & ~3u) | (d.Interleave.dwFlags & 3u);
    // 3.5
    if (!bSkipSources) {
      m.Interleave.wSource = static_cast<WORD>((d.Interleave.wSource & ~1u) | (m.Interleave.wSource & 1u));
      m.Interleave.wMediaType = static_cast<WORD>((d.Interleave.wMediaType & ~1u) | (m.Interleave.wMediaType & 1u));
      m.Interleave.wSource = static_cast<WORD>((m.Interleave.wSource & ~1u) | (d.Interleave.wSource & 1u));
    }
  }
  // 4.
  if (m.bPreview != d.bPreview) {
    m.bPreview = d.bPreview;
    CPanelDlg* pPanel = GetPanel(false);
    if (pPanel && pPanel->IsCreated()) pPanel->UpdatePreviewToggle(m_pdMain);
  }
  // 5.
  if ((m.Interleave.dwFlags & 1u) || (m.Insert.dwFlags & 1u) || (m.Cover.dwFlags & 1u) || m.TabPrintSettings.bTabInsert)
    m.bCarbonCopy = 0;
  // 6.
  LoadCoverSettings();
  LoadInsertSettings();
  FormatInsertPagesFromDevMode();
  LoadOhpSettings();
  LoadChapterSettings();
  UpdateSectionStates();
  Repaint();
  return true;
}

INT CControlSetPublishing2::UpdatePanelRow(INT nCtrlId) {
  CPanelDlg* pPanel = GetPanel(false);
  if (!pPanel || !pPanel->IsCreated() || !m_pdMain) return 0;
  auto* pList = pPanel->GetSettingsList();
  if (!pList) return 0;
  const PDMAIN& m = *m_pdMain;
  const TreeListNode* pGroup = m_pSettingRoot;
  PosterBlock* pPoster = Poster();
  const DWORD dwTiling = pPoster ? DWORD{pPoster->dwTiling} : kPosterNoTiling;
  auto shared = [&](bool bWithTab) {
    pList->UpdateN_Up(m.Nup.wPagesPerSheet, pGroup);
    pList->UpdatePoster(dwTiling, pGroup);
    const bool bOn = m_bCover || m_bInsert || m_bOhpInsert || (bWithTab && m_bTabInsert);
    pList->UpdateCollate(bOn || (m.dwFlags & Bit(7)), false, pGroup);
  };
  switch (nCtrlId) {
    case kCoverCheck:
      shared(false);
      pPanel->UpdateDocumentView();
      pList->UpdateCover(m_bCover, m_bFrontCoverOnly, m_bFrontBackCover, pGroup);
      break;
    case kInsertCheck:
      shared(false);
      pList->UpdatePageInsert(m_bInsert, pGroup);
      pPanel->UpdateDocumentView();
      break;
    case kOhpCheck:
      shared(false);
      pPanel->UpdateDocumentView();
      pList->UpdateTransparencyInterleave(m_bOhpInsert, pGroup);
      break;
    case kChapterButton:
      if (ChaptersShown()) pList->UpdateChapterInsert(m_bChapter, pGroup);
      break;
    case kTabPicture:
      if (IndexTabsShown()) {
        shared(true);
        pPanel->UpdateDocumentView();
        pList->UpdateRow61000(m_bTabInsert, pGroup);
      }
      break;
    default: break;
  }
  return 1;
}
