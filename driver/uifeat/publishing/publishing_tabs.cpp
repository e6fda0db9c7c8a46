// The index-tab section of the Publishing tab: the tab kind list, the tab
// data (a CTabPrint the page owns, from pdMain and block 60004), the tab
// settings dialog with the page-insert entry it shares, the language
// defaults and the numbering of the tabs.
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/tab_print.h"
#include "framework/ui_manager_api.h"
#include "platform/locale.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "publishing/page_lists.h"
#include "publishing/publishing_tab.h"
#include "uifeat/index_tab_dialogs.h"

using namespace publishing;

namespace {

// Keeps three holders of the tab settings in step: the page's controls and members, the CTabPrint
// in m_pTabPrint and TabPrintSettings in m_pdMain. CreateTabPrint builds the object from m_pdMain,
// and the kind list must be filled before a kind is selected, because SelectTabKind looks for the
// item data stored with each entry. The two dialog handlers work on the CTabPrint and then copy
// parts of it back to m_pdMain. Switching the section off puts the defaults into the CTabPrint and
// leaves m_pdMain alone.
struct KindItem {
  UINT nString;
  LONG nKind;
};
// Kind 1 is the custom one, which opens its own dialog when chosen. Code finds an entry by its
// kind, not by its place.
constexpr KindItem kKinds[] = {{61002, 2}, {61003, 3}, {61010, 6}, {61015, 11}, {1878, 1}};

// The settings block of the page's CTabPrint (it owns the bytes; the page
// owns the object).
TabSettings* SettingsOf(CTabPrint* p) {
  // Callers edit the object's own bytes through this pointer and have to check it for null.
  return p && p->Settings() ? reinterpret_cast<TabSettings*>(const_cast<BYTE*>(p->Settings())) : nullptr;
}

}  // namespace

namespace publishing {

// Kind 1 and kinds not listed take sCustomCount: kind 3 gives 8 whatever the count, kind 1 with
// count 5 gives 5.
INT TabsPerSet(LONG nKind, SHORT sCustomCount) {
  switch (nKind) {
    case 2: case 4: case 5: case 6: case 7: return 5;
    case 3: return 8;
    case 8: return 6;
    case 9: case 11: return 10;
    case 10: return 12;
    default: return sCustomCount;
  }
}

// Bubble sort moving both arrays together. The strict > keeps equal keys in order, so tabs on one
// page are not swapped.
void SortByKey(INT* pKeys, INT* pValues, INT nCount) {
  for (INT i = 0; i + 1 < nCount; ++i)
    for (INT j = 0; j + 1 < nCount - i; ++j)
      if (pKeys[j] > pKeys[j + 1]) {
        std::swap(pKeys[j], pKeys[j + 1]);
        std::swap(pValues[j], pValues[j + 1]);
      }
}

}  // namespace publishing

// m_nTabKindSaved is the kind that returns when the custom dialog is not accepted. The old object
// is freed here, so pointers to its settings or entries must not outlive this call.
void CControlSetPublishing2::CreateTabPrint() {
  if (!m_pdMain) return;
  m_bTabInsert = m_pdMain->TabPrintSettings.bTabInsert != 0;
  m_nTabKind = m_nTabKindSaved = m_pdMain->TabPrintSettings.nPaperKind;
  if (m_pTabPrint) {
    m_pTabPrint->Clear();
    delete m_pTabPrint;
  }
  m_pTabPrint = CTabPrint::CTabPrintFromData(m_pdMain, m_pPrinterData);
}

void CControlSetPublishing2::FillTabKindList() {
  HWND h = GetPageWindow();
  if (!h || !m_pPrinterData) return;
  HWND hList = GetDlgItem(h, kTabKind);
  std::vector<std::pair<std::u16string, LPARAM>> entries;
  for (const KindItem& k : kKinds) {
    WCHAR sz[260] = {};
    m_pPrinterData->GetString(k.nString, sz, 260, nullptr, 0);
    entries.emplace_back(sz, k.nKind);
  }
  // A list that still holds these texts and kinds is left alone with its selection. The window
  // itself is asked for its count, so a list emptied elsewhere is refilled.
  if (hList && hList == m_hFilledKindList &&
      SendMessageW(hList, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(entries.size()) && entries == m_filledKinds)
    return;
  // Forgotten before the refill, so that a failed fill is not taken for a complete one later.
  m_hFilledKindList = nullptr;
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  LRESULT expected = 0;
  bool bInOrder = true;
  for (const auto& e : entries) {
    // The kind goes to the index the list returns, which in a sorted list need not be the last.
    const LRESULT i = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.first.c_str()));
    if (i >= 0) SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(i), e.second);
    bInOrder = bInOrder && i == expected++;
  }
  if (hList && bInOrder) {
    m_hFilledKindList = hList;
    m_filledKinds = std::move(entries);
  }
}

// With m_bResetSelections set the search is skipped and the first entry is taken. CB_SETCURSEL
// sends no CBN_SELCHANGE, so rolling a choice back from OnTabKindChanged does not run that handler
// again.
void CControlSetPublishing2::SelectTabKind() {
  HWND hList = GetPageWindow() ? GetDlgItem(GetPageWindow(), kTabKind) : nullptr;
  if (!hList) return;
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  if (!m_bResetSelections) {
    for (LRESULT i = 0; i < n; ++i)
      if (static_cast<LONG>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == m_nTabKind) {
        SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return;
      }
  }
  // A kind outside the list selects the first entry.
  if (n <= 0) return;
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
  m_nTabKind = static_cast<LONG>(SendMessageW(hList, CB_GETITEMDATA, 0, 0));
}

void CControlSetPublishing2::OnTabKindChanged() {
  TabSettings* s = SettingsOf(m_pTabPrint);
  HWND hList = GetPageWindow() ? GetDlgItem(GetPageWindow(), kTabKind) : nullptr;
  if (!s || !hList) return;
  const LRESULT i = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  if (i < 0) return;
  m_nTabKind = static_cast<LONG>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  s->nStock = m_nTabKind;
  if (m_nTabKind != 1) {
    m_nTabKindSaved = m_nTabKind;
    return;
  }
  CCustomMediaTabSettingsDlg dlg;
  if (dlg.DoModal(GetPageWindow(), m_pdMain, GetUIManager(), m_pTabPrint) == 1) {
    // The offset is taken from TabSettings and used on both sides, so TabPrintSettings in PDMAIN
    // must keep the same layout.
    std::memcpy(reinterpret_cast<BYTE*>(&m_pdMain->TabPrintSettings) + offsetof(TabSettings, fFirstOffset),
                reinterpret_cast<const BYTE*>(s) + offsetof(TabSettings, fFirstOffset), 24);
    m_nTabKindSaved = 1;
  } else {
    // Member, settings and list all go back: if kind 3 was chosen before, m_nTabKindSaved still
    // holds 3 here.
    m_nTabKind = m_nTabKindSaved;
    s->nStock = m_nTabKindSaved;
    SelectTabKind();
  }
}

// DisableTabControls calls this, so switching the section off also discards the printed tabs.
void CControlSetPublishing2::ResetTabData() {
  TabSettings* s = SettingsOf(m_pTabPrint);
  if (m_pTabPrint) {
    // 1. The tabs go; the page-insert entry stays.
    for (INT i = m_pTabPrint->GetTabCount() - 1; i >= 0; --i) {
      const TabEntry* e = m_pTabPrint->GetTab(i);
      if (e && e->bPrint) m_pTabPrint->RemoveTab(i);
    }
  }
  // 2.
  const LANGID sys = GetSystemDefaultLangID();
  // The system language picks kind and unit, the user language below picks the font: system 1033
  // with user 1041 gives kind 2, unit 1 and MS PGothic.
  LONG nKind = 11;
  SHORT sUnit = 2;
  if (sys == 1033 || sys == 3084 || sys == 4105) {
    nKind = 2;
    sUnit = 1;
  } else if (sys == 1041) {
    nKind = 6;
  }
  m_nTabKind = m_nTabKindSaved = nKind;
  if (s) {
    s->nStock = nKind;
    s->sBase = sUnit;
    // 3.
    const LANGID user = GetUserDefaultLangID();
    const char* face = "Arial";
    if (user == 1028 || user == 3076 || user == 5124) face = "MingLiU";
    else if (user == 1041) face = "MS PGothic";
    else if (user == 1042) face = "Gulim";
    else if (user == 1054) face = "Microsoft Sans Serif";
    else if (user == 2052) face = "SimSun";
    std::memset(s->szFaceName, 0, sizeof(s->szFaceName));
    std::strncpy(s->szFaceName, face, sizeof(s->szFaceName) - 1);
  }
  // 4.
  SelectTabKind();
  // 5.
  if (s) {
    s->lFontStyle = 0;
    s->dwTextColor = 0;
    for (INT i = 0; i < 16; ++i) {
      const DWORD white = 0xFFFFFF;
      std::memcpy(s->bReserved44 + i * 4, &white, 4);
    }
    s->fTextShift = 0.0f;
    s->fLineSpacing = 0.5f;
    s->sFontSize = 11;
    s->sDirection = 1;
    s->sAlignment = 2;
    s->sColorChoice = 0;
    s->fFirstOffset = s->fGap = s->fLastOffset = 10.0f;
    s->fTabLength = s->fDepth = 0.0f;
    s->sPositions = 5;
    s->fDocumentShift = 10.0f;
    s->bNoTabText = 0;
  }
}

// Returns false just for a page list that fails its check, with the focus put on that edit. If the
// page-insert entry cannot be added or removed, the dialog stays closed but the result is true.
bool CControlSetPublishing2::OnTabSettings() {
  if (!m_pTabPrint || !m_pdMain) return true;
  HWND hPage = GetPageWindow();
  CApiUIManager* pManager = GetSheetManager();
  auto refuse = [&](INT nEdit) {
    if (hPage) {
      SendMessageW(hPage, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hPage, nEdit)), TRUE);
      SendDlgItemMessageW(hPage, nEdit, EM_SETSEL, 0, -1);
    }
    if (pManager) pManager->SetTabFlag(true);
    return false;
  };
  auto findInsertEntry = [&]() -> INT {
    for (INT i = 0; i < m_pTabPrint->GetTabCount(); ++i) {
      const TabEntry* e = m_pTabPrint->GetTab(i);
      if (e && !e->bPrint) return i;
    }
    return -1;
  };
  auto fillInsertEntry = [&](TabEntry& e) {
    std::memset(e.szLine, 0, sizeof(e.szLine));
    // 4 is both faces, 2 front, 3 back, 1 neither; takeEntry reads the same codes back.
    e.sInsertMode = (m_bInsertPrintFront && m_bInsertPrintBack) ? 4 : m_bInsertPrintFront ? 2 : m_bInsertPrintBack ? 3 : 1;
    e.sPosition = 0;
    WORD pages[50];
    for (INT i = 0; i < 50; ++i) pages[i] = static_cast<WORD>(m_nInsertPages[i]);
    // The page-insert entry keeps 50 numbers from wPage on, where a printed tab has its one page
    // number.
    std::memcpy(&e.wPage, pages, sizeof(pages));
  };
  // 1., 2.
  if (m_bInsert) {
    if (!ValidateInsertPages()) return refuse(kInsertPages);
    const INT i = findInsertEntry();
    if (i >= 0) {
      fillInsertEntry(*m_pTabPrint->GetTab(i));
    } else {
      auto e = std::make_unique<TabEntry>();
      std::memset(e.get(), 0, sizeof(TabEntry));
      fillInsertEntry(*e);
      // e is freed at the end of this block, so AddTab must not keep the pointer.
      if (!m_pTabPrint->AddTab(e.get())) return true;
    }
  } else {
    // With the section off no entry may remain, so that one found after the dialog must have been
    // added there.
    const INT i = findInsertEntry();
    if (i >= 0 && !m_pTabPrint->RemoveTab(i)) return true;
  }
  // 3.
  if (m_bChapter && !ValidateChapterPages()) return refuse(kChapterPages);
  // 4.
  auto before = std::make_unique<CTabPrint>();
  // Copied after the page-insert entry is brought up to date but before positions change, so the
  // comparison counts step 5 and not steps 1 and 2.
  before->CopyFrom(m_pTabPrint);
  // 5.
  TabSettings* s = SettingsOf(m_pTabPrint);
  const INT nPerSet = s ? TabsPerSet(s->nStock == 1 ? 1 : (s->nStock == 3 ? 3 : (s->nStock == 11 ? 11 : 2)),
                                     s->sPositions)
                        : 5;
  for (INT i = 0; i < m_pTabPrint->GetTabCount(); ++i) {
    TabEntry* e = m_pTabPrint->GetTab(i);
    if (e && e->bPrint && e->sPosition > nPerSet && !e->bAutoPosition) {
      // Position 8 fits kind 3 but not the five tabs of kind 2. Such a tab becomes automatic, and
      // NumberTabs places it at the end.
      e->bAutoPosition = 1;
      e->sPosition = 0;
    }
  }
  // 6.
  if (m_bCover) {
    PDMAIN& m = *m_pdMain;
    // Done before the dialog, which gets m_pdMain and so sees the page's present cover choice.
    // Bits outside the masks stay; front outside with back inside stores 4 + 32 = 36 in
    // dwPrintSides.
    m.Cover.dwFlags = (m.Cover.dwFlags & ~7u) | (m_bCover ? 1u : 0u) | (m_bFrontCoverOnly ? 2u : 0u) |
                      (m_bFrontBackCover ? 4u : 0u);
    m.Cover.dwPrintSides = (m.Cover.dwPrintSides & ~(0xFu << 2)) | (m_bPrintFrontOutside ? 4u : 0u) |
                           (m_bPrintFrontInside ? 8u : 0u) | (m_bPrintBackOutside ? 16u : 0u) |
                           (m_bPrintBackInside ? 32u : 0u);
  }
  // 7.
  CTabPrintSettingsDlg dlg;
  dlg.DoModal(hPage, m_pdMain, GetUIManager(), GetPanel(false), m_pTabPrint);
  // 8.
  s = SettingsOf(m_pTabPrint);
  const TabSettings* s0 = SettingsOf(before.get());
  bool bChanged = false;
  if (s && s0) {
    // Bytes 0 to 123 and 148 to 155 are the ranges copied to m_pdMain below; bCustomDefined is
    // compared on its own.
    bChanged = std::memcmp(reinterpret_cast<const BYTE*>(s) + 148, reinterpret_cast<const BYTE*>(s0) + 148, 8) != 0 ||
               std::memcmp(s, s0, 124) != 0 || s->bCustomDefined != s0->bCustomDefined;
  }
  if (before->GetTabCount() != m_pTabPrint->GetTabCount()) bChanged = true;
  for (INT i = 0; !bChanged && i < m_pTabPrint->GetTabCount(); ++i) {
    const TabEntry* a = m_pTabPrint->GetTab(i);
    const TabEntry* b = before->GetTab(i);
    if (a && b && std::memcmp(a, b, sizeof(TabEntry)) != 0) bChanged = true;
  }
  // 9.
  if (s) {
    std::memcpy(&m_pdMain->TabPrintSettings, s, 124);
    std::memcpy(reinterpret_cast<BYTE*>(&m_pdMain->TabPrintSettings) + 148, reinterpret_cast<const BYTE*>(s) + 148, 8);
  }
  // 10. The page-insert entry after the dialog.
  const INT iEntry = findInsertEntry();
  const TabEntry* pEntry = iEntry >= 0 ? m_pTabPrint->GetTab(iEntry) : nullptr;
  auto takeEntry = [&](const TabEntry& e) {
    WORD pages[50];
    std::memcpy(pages, &e.wPage, sizeof(pages));
    bool bDiffers = false;
    for (INT i = 0; i < 50; ++i) {
      if (m_nInsertPages[i] != pages[i]) bDiffers = true;
      m_nInsertPages[i] = pages[i];
    }
    m_bInsertPrintFront = e.sInsertMode == 2 || e.sInsertMode == 4;
    m_bInsertPrintBack = e.sInsertMode == 3 || e.sInsertMode == 4;
    m_bSavedInsertPrintFront = m_bInsertPrintFront;
    m_bSavedInsertPrintBack = m_bInsertPrintBack;
    FormatInsertPages();
    return bDiffers;
  };
  if ((pEntry != nullptr) != m_bInsert) {
    // The members take the entry's pages and faces before ToggleInsert runs; a removed entry
    // leaves nothing to take.
    if (pEntry) takeEntry(*pEntry);
    ToggleInsert();
    bChanged = true;
  } else if (pEntry && m_bInsert) {
    if (takeEntry(*pEntry)) {
      bChanged = true;
      NormalizePageList(m_szInsertPages, kPageListTextBytes);
      if (hPage) SetDlgItemTextA(hPage, kInsertPages, m_szInsertPages);
    }
    EnableInsertControls();
  }
  // 11.
  if (m_bDefaultButton && bChanged) {
    m_bDiffersFromDefault = true;
    Enable(kDefaultButton);
  }
  // Runs after the comparison, so the renumbering itself does not count as a change.
  NumberTabs();
  return true;
}

// Sorts the printed tabs by page and gives each automatic one the position after its predecessor,
// going back to 1 after a full set. With 5 per set, automatic, fixed 4, automatic, automatic
// become 1, 4, 5, 1: the fixed one stays and the count goes on from it.
void CControlSetPublishing2::NumberTabs() {
  TabSettings* s = SettingsOf(m_pTabPrint);
  if (!m_pTabPrint || !s) return;
  const INT nPerSet = TabsPerSet(s->nStock, s->sPositions);
  INT keys[256], index[256];
  INT n = 0;
  for (INT i = 0; i < m_pTabPrint->GetTabCount() && n < 256; ++i) {
    const TabEntry* e = m_pTabPrint->GetTab(i);
    if (!e || !e->bPrint) continue;
    keys[n] = e->wPage;
    index[n++] = i;
  }
  SortByKey(keys, index, n);
  // Page 0 would sort first, so that tab goes to the end: keys 0, 3, 8 become 3, 8, 0.
  if (n >= 2 && keys[0] == 0) {
    const INT k = keys[0], v = index[0];
    for (INT i = 0; i + 1 < n; ++i) {
      keys[i] = keys[i + 1];
      index[i] = index[i + 1];
    }
    keys[n - 1] = k;
    index[n - 1] = v;
  }
  SHORT prev = 0;
  for (INT i = 0; i < n; ++i) {
    TabEntry* e = m_pTabPrint->GetTab(index[i]);
    if (e->bAutoPosition) e->sPosition = (i == 0 || prev == nPerSet) ? 1 : static_cast<SHORT>(prev + 1);
    prev = e->sPosition;
  }
}

void CControlSetPublishing2::EnableTabControls() {
  for (INT id : {kTabKindLabel, kTabKind, kTabSettings}) Enable(id);
}

void CControlSetPublishing2::EnableTabSection() {
  Enable(kTabCheck);
  Enable(kTabGroup);
  m_bTabOff = false;
  if (m_bTabInsert) EnableTabControls();
}

void CControlSetPublishing2::DisableTabControls() {
  for (INT id : {kTabKindLabel, kTabKind, kTabSettings}) Disable(id);
  ResetTabData();
}

void CControlSetPublishing2::TabSectionOff() {
  m_bTabOff = true;
  m_bTabInsert = false;
  Check(kTabCheck, false);
  DisableTabControls();
}

// Switched off before hiding, so that a hidden section leaves no printed tabs in m_pTabPrint.
void CControlSetPublishing2::HideTabSection() {
  TabSectionOff();
  for (INT id : {kTabCheck, kTabGroup, kTabKindLabel, kTabKind, kTabPicture, kTabSettings, kTabButton}) Hide(id);
}

// Returns -1 for an unknown or null name, 0 while the page is not ready or shows no index tabs, 2
// when insertion stays off or something needed is missing, and 1 after a dialog has run.
INT CControlSetPublishing2::OpenIndexTabDialog(const char* pszName) {
  const std::string name = pszName ? pszName : "";
  if (name != "index-tab" && name != "custom-tab-media" && name != "tab-text") return -1;
  HWND hPage = GetPageWindow();
  if (!hPage || !m_bInitialized || !IndexTabsShown()) return 0;
  // Through the page's own commands, as a click reaches them.
  auto command = [&](INT nId, UINT uCode) {
    SendMessageW(hPage, WM_COMMAND, MAKEWPARAM(nId, uCode), reinterpret_cast<LPARAM>(GetDlgItem(hPage, nId)));
  };
  if (!m_bTabInsert) command(kTabButton, BN_CLICKED);
  // Asked again, because the click may not have turned insertion on.
  if (!m_bTabInsert || !m_pTabPrint) return 2;
  if (name == "index-tab") {
    command(kTabSettings, BN_CLICKED);
    return 1;
  }
  if (name == "custom-tab-media") {
    HWND hList = GetDlgItem(hPage, kTabKind);
    const LRESULT n = hList ? SendMessageW(hList, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < n; ++i)
      if (static_cast<LONG>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == 1) {
        SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        command(kTabKind, CBN_SELCHANGE);
        return 1;
      }
    return 2;
  }
  // The text dialog works on a copy, so its changes do not reach m_pTabPrint.
  CTabPrint copy;
  if (!copy.CopyFrom(m_pTabPrint)) return 2;
  INT nTextTab = -1;
  for (INT i = 0; nTextTab < 0 && i < copy.GetTabCount(); ++i)
    if (const TabEntry* e = copy.GetTab(i); e && e->bPrint) nTextTab = i;
  CCustomizeTabSettingsDlg dlg;
  dlg.DoModal(hPage, m_pdMain, GetUIManager(), &copy, nTextTab);
  return 1;
}
