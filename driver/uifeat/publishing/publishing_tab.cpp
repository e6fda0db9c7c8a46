// The Publishing tab: life cycle, page set-up, texts and shortcut, the
// setting summary, the sheet procedure and the three operations that bring
// the page in line with the DEVMODE (DevModeChanged, Activate, DeActivate).
#include "publishing/publishing_tab.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/tab_print.h"
#include "framework/ui/tree_list.h"
#include "framework/ui_manager_api.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "publishing/page_lists.h"
#include "tabbase/rules_internal.h"
#include "tabbase/sheet_proc_nesting.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace publishing;

namespace {

// The unsigned 1 makes bit 31 a valid shift; n has to stay within 0 to 31.
constexpr DWORD Bit(int n) { return 1u << n; }
constexpr WORD kPosterBlockId = 50000;

// The controls whose texts LoadPageStrings sets.
constexpr TabTextEntry kPageTexts[] = {
    {kCoverCheck, 500},       {kFrontOnly, 501},         {kFrontBack, 502},      {kFacesLabel, 1766},
    {kFrontFacesLabel, 8971}, {kBackFacesLabel, 8972},   {kFrontOutside, 1767},  {kFrontInside, 1768},
    {kBackOutside, 1769},     {kBackInside, 1770},       {kCoverSourceLabel, 580}, {kBackSourceLabel, 9160},
    {kInsertCheck, 505},      {kInsertPrintLabel, 1766}, {kInsertPrintFront, 518}, {kInsertPrintBack, 517},
    {kInsertPagesLabel, 507}, {kInsertSourceLabel, 581}, {kOhpCheck, 509},       {kOhpPrint, 510},
    {kOhpSourceLabel, 582},   {kTabCheck, 61000},        {kTabKindLabel, 110},   {kTabSettings, 6022},
    {kChapterGroup, 61334},   {kChapterPagesLabel, 61335}, {kChapterButton, 61334}, {kDefaultButton, 5903},
};

// Tests the low byte of a language id. InitPage does not fit the group labels to their text for
// these languages, and GetTemplateId gives them a template of their own; the two lists of values
// have to match.
bool IsRtlByte(BYTE b) { return b == 1 || b == 13 || b == 41; }

// Windows 2000 (NT 5.0), where the page is always editable.
bool IsWindows2000() {
  // The structure's size must be filled in before the call, or GetVersionExW fails. A failed call
  // counts as not Windows 2000.
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion == 5 &&
         info.dwMinorVersion == 0;
}

}  // namespace

namespace publishing {

// One set of letters for the whole process, created on first use. SetHotKeyLetters fills it, and
// for one language leaves the earlier letters in place, so a value can outlive the page that set
// it.
HotKeyLetters& ProcessHotKeyLetters() {
  static HotKeyLetters letters;
  return letters;
}

}  // namespace publishing

CApiControlSet* CreatePublishingTab(CMainControlSets*) { return new CControlSetPublishing2(); }

CControlSetPublishing2::CControlSetPublishing2()
    : CAPIMainControlSet(kTabIdPublishing, kPublishingPrivateDataId, kPublishingHelpContext, 11740) {
  SetPageOrder(1000);
  SetDefaultExtent(240, 150);
}

CControlSetPublishing2::~CControlSetPublishing2() {
  // The sheet forgets this page and its procedure first.
  CApiUIManager* pManager = GetUIManager() ? GetSheetManager() : nullptr;
  // PublishingSheetProc finds this object through the name on the sheet. Both links are cut before
  // any member is deleted, since a later sheet message would otherwise reach a destroyed page.
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr) {
    UnhookSheetProcedure(hSheet, &CControlSetPublishing2::PublishingSheetProc, &m_pfnPrevSheetProc);
    ForgetTabOnSheet(hSheet);
  }
  delete m_pSettingTree;
  m_pSettingTree = nullptr;
  if (HWND h = GetPageWindow()) DestroyWindow(h);
  // OnDestroyPage frees the same object and sets the pointer to null. Whichever of the two runs
  // first, the other finds null and the object is deleted once.
  if (m_pTabPrint) {
    m_pTabPrint->Clear();
    delete m_pTabPrint;
    m_pTabPrint = nullptr;
  }
}

// ---- Records and shorthands ---------------------------------------------------------

bool CControlSetPublishing2::FetchRecords(CApiPrinterData* pPrinterData) {
  m_pPrinterData = pPrinterData ? pPrinterData : GetPrinterData();
  if (!m_pPrinterData) return false;
  m_pDevMode = m_pPrinterData->GetDevModeW();
  PrivateBlockHeader* pBlock = m_pPrinterData->FindPrivateBlock(kPdMainId, kPdMainSubId);
  m_pdMain = (pBlock && pBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  return m_pDevMode && m_pdMain && m_pPrinterSetup && m_pModelHeader;
}

// Looks the block up on each call and does not reuse the cached pointer, because the block may
// have moved. A missing or too small block gives null.
PosterBlock* CControlSetPublishing2::Poster() {
  if (!m_pPrinterData) return nullptr;
  PrivateBlockHeader* p = m_pPrinterData->FindPrivateBlock(kPosterBlockId, 0);
  m_pPosterData = (p && p->dwSize >= sizeof(PosterBlock)) ? reinterpret_cast<PosterBlock*>(p) : nullptr;
  return m_pPosterData;
}

void CControlSetPublishing2::SavePoster() {
  PosterBlock* p = Poster();
  if (!p) return;
  // The values are assigned by position, so their order has to follow the order of the fields in
  // m_savedPoster's type.
  m_savedPoster = {p->bOverlap, p->bCropMarks, p->bAssemblyMarks, p->dwTiling, p->wPrintFormat, p->dwOverlap,
                   p->dwTileCount};
}

void CControlSetPublishing2::PosterOff() {
  if (PosterBlock* p = Poster()) ResetPosterBlock(p);
  if (m_pdMain) m_pdMain->dwFlags &= ~Bit(28);
}

// Puts back the values of the last SavePoster, which InitPage and Activate take. Only the poster
// block is written; pdMain's flag bit 28, which PosterOff clears, is left as it is.
void CControlSetPublishing2::PosterRestore() {
  PosterBlock* p = Poster();
  if (!p) return;
  p->bOverlap = m_savedPoster.bOverlap;
  p->bCropMarks = m_savedPoster.bCropMarks;
  p->bAssemblyMarks = m_savedPoster.bAssemblyMarks;
  p->dwTiling = m_savedPoster.dwTiling;
  p->wPrintFormat = m_savedPoster.wPrintFormat;
  p->dwOverlap = m_savedPoster.dwOverlap;
  p->dwTileCount = m_savedPoster.dwTileCount;
}

void CControlSetPublishing2::PublishingReset() {
  if (!m_pdMain) return;
  // A booklet keeps its pages per sheet, because the layout depends on that number; other jobs go
  // back to one page.
  if (!Booklet()) m_pdMain->Nup.wPagesPerSheet = 1;
  PosterOff();
}

void CControlSetPublishing2::Enable(INT id) {
  if (HWND h = GetPageWindow()) EnableDlgItem(h, id);
}
void CControlSetPublishing2::Disable(INT id) {
  if (HWND h = GetPageWindow()) DisableDlgItem(h, id);
}
void CControlSetPublishing2::Hide(INT id) {
  if (HWND h = GetPageWindow()) HideDlgItem(h, id);
}
void CControlSetPublishing2::Check(INT id, bool bOn) {
  if (HWND h = GetPageWindow()) CheckDlgButton(h, id, bOn ? BST_CHECKED : BST_UNCHECKED);
}

bool CControlSetPublishing2::Booklet() const { return m_pdMain && tabrules::detail::BookletOn(*m_pdMain); }
bool CControlSetPublishing2::Duplex() const { return m_pdMain && tabrules::detail::DuplexOn(*m_pdMain); }
bool CControlSetPublishing2::DuplexForcedOff() const { return m_pdMain && m_pdMain->Vqpm.bNup != 0; }
// Two separate reasons lock the setting: policy bit 3 alone, or the administrator flags 0x8000 and
// 0x100000 together. One of those two flags without the other does not lock it.
bool CControlSetPublishing2::NupLocked() const {
  if (m_pdMain && (m_pdMain->Vqpm.dwPolicyFlags & Bit(3))) return true;
  return m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & 0x8000u) &&
         (m_pPrinterSetup->sAdminFlags.dwFlags & 0x100000u);
}
// One page per sheet counts as free even under a lock, and so does a missing pdMain.
bool CControlSetPublishing2::NupFree() const {
  return !m_pdMain || m_pdMain->Nup.wPagesPerSheet == 1 || !NupLocked();
}
bool CControlSetPublishing2::TransparencyJob() const {
  return m_pDevMode && m_pDevMode->dmMediaType == kMediaTransparency;
}
bool CControlSetPublishing2::MediaSelection() const {
  return ModelHeader(m_pModelHeader).Has(model_header::kMediaTypeSelection);
}
bool CControlSetPublishing2::FinishingExcludesTabs() const {
  if (!m_pdMain) return false;
  const PDMAIN& m = *m_pdMain;
  return tabrules::detail::StapleOn(m) || tabrules::detail::PunchOn(m) || (m.Fold.dwFold & 3u) ||
         (m.Graphics.wFlags & Bit(2)) || tabrules::detail::FeedEdgeOn(m) || (m.dwFold2 & (Bit(1) | Bit(2)));
}
bool CControlSetPublishing2::PublishingLocked() const {
  return ModelHeader(m_pModelHeader).Has(model_header::kPublishingLockable) && m_pdMain &&
         (m_pdMain->wFullBleed & 1u);
}
bool CControlSetPublishing2::NewerFamily() { return IsNewerModelFamily(); }
// InitPage repeats this test when it decides whether to move the chapter controls up into the
// place of the index tabs, so both must change together.
bool CControlSetPublishing2::IndexTabsShown() const {
  return ModelHeader(m_pModelHeader).Has(model_header::kIndexTabPrinting) && PdlClass() != 11;
}
bool CControlSetPublishing2::ChaptersShown() const {
  return ModelHeader(m_pModelHeader).Has(model_header::kChapterInsert);
}

bool CControlSetPublishing2::SectionOff(Section s) const {
  switch (s) {
    case Section::kCover: return m_bCoverOff;
    case Section::kInsert: return m_bInsertOff;
    case Section::kChapter: return m_bChapterOff;
    case Section::kTab: return m_bTabOff;
    case Section::kOhp: return m_bOhpOff;
  }
  return false;
}

// ---- Template, size, show ---------------------------------------------------------------

UINT CControlSetPublishing2::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  m_pPrinterSetup = pd ? pd->GetPrinterSetup() : nullptr;
  m_wLanguage = pd ? pd->GetLanguageId() : 9;
  const BYTE b = LOBYTE(m_wLanguage);
  static constexpr BYTE kKeepOwn[] = {17, 18, 192, 193, 30, 42, 25, 8, 1, 13};
  if (m_pPrinterSetup) {
    // For the listed languages the printer's own language stands, and the user's pick is cleared
    // in the setup record itself, so SetHotKeyLetters later sees no pick either. For other
    // languages a user's pick replaces the printer's language.
    if (std::find(std::begin(kKeepOwn), std::end(kKeepOwn), b) != std::end(kKeepOwn))
      m_pPrinterSetup->bUserSetChange = 0;
    else if (m_pPrinterSetup->bUserSetChange)
      m_wLanguage = static_cast<WORD>(m_pPrinterSetup->dwUserLangID);
  }
  // Only the low byte decides. Low byte 18, for example, gives 11739 from Windows 10 on and 11745
  // before; low byte 9 gives 11740 from Vista on.
  switch (LOBYTE(m_wLanguage)) {
    case 1: case 13: case 41: return 11756;
    case 17: return 11744;
    case 18: return IsWin10OrLater() ? 11739 : 11745;
    case 192: return 11743;
    case 193: return IsWin10OrLater() ? 11739 : 11742;
    default: return IsWinVistaOrLater() ? 11740 : (IsWin2000OrLater() ? 11739 : 11741);
  }
}

void CControlSetPublishing2::GetSize(SIZE* pSize) {
  CAPIMainControlSet::GetSize(pSize);
  if (pSize) m_size = *pSize;
}

bool CControlSetPublishing2::Show(HWND hParent) {
  if (!InitResourceInstance() || !GetPrinterCommonData()) return false;
  return ShowSetUpPage(hParent, [this] { return InitPage(); });
}

// ---- Page set-up -----------------------------------------------------------------------

bool CControlSetPublishing2::InitPage() {
  if (m_bInitialized) return true;
  HWND hPage = GetPageWindow();
  // 1.
  if (!FetchRecords(GetPrinterData()) || !GetPrinterCommonData() || !hPage) return false;
  // 2.
  Poster();
  m_wSavedPagesPerSheet = m_pdMain->Nup.wPagesPerSheet;
  SavePoster();
  // 3, 4. The sheet's one panel and this page on the sheet.
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  GetPanel(true);
  OnSheetCommand(hSheet, 0, nullptr);
  if (hSheet) NameTabOnSheet(hSheet);
  // 5.
  LoadPageStrings();
  SetHotKeyLetters();
  // 6.
  m_bDefaultButton = pManager && pManager->GetPageMode() != 0;
  m_bEditable = m_bDefaultButton || m_pPrinterData->HasWritePermission() || IsWindows2000();
  // 7.
  if (NewerFamily()) {
    ShowDlgItem(hPage, kBackSourceLabel);
    ShowDlgItem(hPage, kBackSource);
    // The back cover list takes extra height, so everything in the backing sheet section moves
    // down by the same distance. A control added to that section belongs in this list too, or it
    // would stay behind.
    const INT dy = m_pPrinterData->IsHighDpiScreen() ? 65 : 55;
    for (INT id : {kOhp1989, kOhpGroup, kOhpPicture, kOhpButton, kOhpPrint, kOhpSourceLabel, kOhpSource})
      MoveDlgItem(hPage, id, 0, dy);
    SetDlgItemTextW(hPage, kCoverSourceLabel, nullptr);
    SetItemTextWrapped(kCoverSourceLabel, 9159);
  } else {
    Hide(kBackSourceLabel);
    Hide(kBackSource);
    Disable(kBackSourceLabel);
    Disable(kBackSource);
  }
  // 8.
  if (!IsRtlByte(LOBYTE(m_wLanguage))) {
    FitDlgItemToText(hPage, kCoverGroup, 8);
    FitDlgItemToText(hPage, kOhpGroup, 24);
    FitDlgItemToText(hPage, kInsertGroup, 12);
  }
  // 9.
  const ModelHeader header(m_pModelHeader);
  // Decides whether an unset choice defaults to a medium or to a source, so it must be known
  // before the settings are loaded in step 11. PDL class 0 with PCL XL version 11 has no media
  // lists even when the model offers them.
  m_bHasMediaTypes = header.Has(model_header::kMediaTypeSelection) && !header.Has(model_header::kNoMediaTypeLists) &&
                     (PdlClass() != 0 || header.PclXlVersion() != 11);
  // 10.
  SubclassPictures();
  GetDlgItemClientRect(kCoverPicture, &m_rcCover);
  GetDlgItemClientRect(kTabPicture, &m_rcTab);
  GetDlgItemClientRect(kInsertPicture, &m_rcInsert);
  GetDlgItemClientRect(kOhpPicture, &m_rcOhp);
  if (LOBYTE(m_wLanguage) == 8) {
    m_rcCover.bottom += 10;
    m_rcOhp.bottom += 100;
  }
  // 11.
  LoadCoverSettings();
  LoadInsertSettings();
  LoadOhpSettings();
  CreateTabPrint();
  m_bChapter = (m_pdMain->ChapterInsert.dwFlags & 1u) != 0;
  FormatChapterPagesFromDevMode();
  FormatInsertPagesFromDevMode();
  // 12. The dropped widths of the source lists.
  INT nWidth = 110;
  switch (LOBYTE(m_wLanguage)) {
    case 2: nWidth = 250; break;
    case 5: case 10: nWidth = 190; break;
    case 6: case 11: case 20: case 21: nWidth = 200; break;
    case 8: case 39: nWidth = 225; break;
    case 12: nWidth = IsWinVistaOrLater() ? 175 : 150; break;
    case 16: case 22: nWidth = IsWinVistaOrLater() ? 205 : 190; break;
    case 19: case 27: nWidth = 180; break;
    case 25: nWidth = 230; break;
    case 30: nWidth = IsWinVistaOrLater() ? 175 : 160; break;
    default: break;
  }
  for (INT id : {kInsertSource, kCoverSource, kOhpSource})
    SendDlgItemMessageW(hPage, id, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(nWidth), 0);
  if (NewerFamily()) SendDlgItemMessageW(hPage, kBackSource, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(nWidth), 0);
  // 13.
  UpdateSectionStates();
  if (!header.Has(model_header::kIndexTabPrinting) || PdlClass() == 11) MoveChapterControlsUp();
  // 14.
  GetDlgItemClientRect(kChapterPicture, &m_rcChapter);
  Hide(kPage1993);
  for (INT id : {kPage5123, kDefaultButton, kPage1941}) MoveDlgItem(hPage, id, 0, 2);
  Hide(kPage1941);
  if (m_pPrinterData->IsHighDpiScreen()) {
    MoveDlgItem(hPage, kCoverButton, 0, -6);
    MoveDlgItem(hPage, kOhpButton, 0, -8);
    MoveDlgItem(hPage, kInsertButton, 0, -6);
    MoveDlgItem(hPage, kTabButton, 0, -6);
    ResizeDlgItem(hPage, kPage61365, 0, -20);
  } else if (m_pPrinterData->IsMediumDpiScreen()) {
    MoveDlgItem(hPage, kCoverButton, 0, -3);
    MoveDlgItem(hPage, kOhpButton, 0, -4);
    MoveDlgItem(hPage, kInsertButton, 0, -3);
    MoveDlgItem(hPage, kTabButton, 0, -3);
    MoveDlgItem(hPage, kPage5123, 0, -25);
    MoveDlgItem(hPage, kDefaultButton, 0, -25);
    ResizeDlgItem(hPage, kPage61365, 0, -30);
  }
  // 15.
  if (m_bDefaultButton) {
    ShowDlgItem(hPage, kDefaultButton);
    if (IsPublishingDefault()) {
      m_bDiffersFromDefault = false;
      Disable(kDefaultButton);
    } else if (m_bEditable) {
      m_bDiffersFromDefault = true;
      Enable(kDefaultButton);
    }
  } else {
    m_bDiffersFromDefault = false;
    Hide(kDefaultButton);
  }
  // 16.
  IsPublishingAvailable();
  // Comes after the availability check, so that a page without write permission ends up disabled
  // whatever that check has switched on.
  if (!m_pPrinterData->HasWritePermission()) DisablePublishing();
  // 17.
  m_bInitialized = true;
  ReLayOutControls(hPage, kPublishingHelpContext);
  return true;
}

void CControlSetPublishing2::LoadPageStrings() {
  HWND h = GetPageWindow();
  if (!h) return;
  LoadDlgStrings(h, kPageTexts, static_cast<INT>(sizeof(kPageTexts) / sizeof(kPageTexts[0])));
  // The group labels: the check boxes' texts with ":" (their access keys
  // stay with the check boxes).
  for (const TabTextEntry& g : {TabTextEntry{kCoverGroup, 500}, TabTextEntry{kInsertGroup, 505},
                                TabTextEntry{kOhpGroup, 509}}) {
    WCHAR sz[400] = {};
    LoadTabString(g.nStringId, sz, 398);
    StripMnemonic(sz);
    std::u16string text(sz);
    text += u":";
    SetDlgItemTextW(h, g.nCtrlId, text.c_str());
  }
  if (NewerFamily()) SetItemTextWrapped(kCoverSourceLabel, 9159);
}

// Picks the letter for the restore shortcut from the language, with the user's pick before the
// printer's own. Each id is 0xC000 with the letter's decimal character code written as its last
// digits: R is 82, so its id is 0xC082. A new letter should keep to that pattern to stay distinct.
void CControlSetPublishing2::SetHotKeyLetters() {
  HotKeyLetters& keys = ProcessHotKeyLetters();
  WORD wLanguage = 9;
  if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange)
    wLanguage = static_cast<WORD>(m_pPrinterSetup->dwUserLangID);
  else if (m_pPrinterData)
    wLanguage = m_pPrinterData->GetLanguageId();
  char ch = 'R';
  INT id = 0xC082;
  switch (LOBYTE(wLanguage)) {
    case 2: ch = 'J'; id = 0xC074; break;
    case 5: ch = 'B'; id = 0xC066; break;
    case 6: case 19: ch = 'H'; id = 0xC072; break;
    case 7: ch = 'W'; id = 0xC087; break;
    case 8: case 21: ch = 'P'; id = 0xC080; break;
    case 10: case 11: case 12: case 16: case 22: ch = 'U'; id = 0xC085; break;
    case 14: case 24: case 31: ch = 'V'; id = 0xC086; break;
    case 20: ch = 'T'; id = 0xC084; break;
    case 25: ch = 'D'; id = 0xC068; break;
    case 29: ch = 'N'; id = 0xC078; break;
    case 39: return;  // the letters of the previous page stay
    default: break;
  }
  keys.nHotKeyId = id;
  keys.chUpper = ch;
  keys.chLower = static_cast<char>(ch - 'A' + 'a');
  // For A to Z the Windows virtual key code equals the capital letter's character code, so ch has
  // to be a plain capital.
  keys.nVirtualKey = static_cast<UINT>(ch);
}

// Alt with the letter reaches the page while it is shown.
void CControlSetPublishing2::RegisterRestoreHotKey(bool bOn) {
  HWND h = GetPageWindow();
  const HotKeyLetters& keys = ProcessHotKeyLetters();
  if (!h || !keys.nHotKeyId) return;
  if (m_bHotKeyRegistered) UnregisterHotKey(h, keys.nHotKeyId);
  m_bHotKeyRegistered = false;
  if (bOn && m_bDefaultButton && keys.nVirtualKey)
    m_bHotKeyRegistered = RegisterHotKey(h, keys.nHotKeyId, MOD_ALT, keys.nVirtualKey) != FALSE;
}

// ---- Summary ---------------------------------------------------------------------------

CTreeList* CControlSetPublishing2::GetSettingNodes() {
  if (m_pSettingRoot) m_pSettingRoot->pNext = nullptr;
  if (!FetchRecords(GetPrinterData())) return nullptr;
  if (m_pSettingTree) {
    m_pSettingTree->RemoveAll();
    m_pSettingRoot = nullptr;
  } else {
    m_pSettingTree = new (std::nothrow) CTreeList();
    if (!m_pSettingTree) return nullptr;
  }
  WCHAR szName[260], szValue[260];
  auto load = [&](UINT id, WCHAR* p) {
    p[0] = 0;
    m_pPrinterData->GetString(id, p, 260, nullptr, 0);
  };
  load(kPublishingCaption, szName);
  m_pSettingRoot = m_pSettingTree->Insert(nullptr, szName, u"", kTreeNodeExpanded, 0);
  if (!m_pSettingRoot) return nullptr;
  // The rows come from the stored settings and not from the page's members, so edits appear only
  // after WriteBackState has stored them.
  const PDMAIN& m = *m_pdMain;
  auto row = [&](UINT name, UINT value) {
    load(name, szName);
    load(value, szValue);
    m_pSettingTree->Insert(m_pSettingRoot, szName, szValue, kTreeNodeSetting, 1);
  };
  // Cover flags 0 give text 562 for off, 3 give 501 for front only, and 5 give 502 for front and
  // back. The front only bit is tested before the last choice, so it wins if both are set.
  row(500, !(m.Cover.dwFlags & 1u) ? 562 : (m.Cover.dwFlags & 2u) ? 501 : 502);
  row(509, (m.Interleave.dwFlags & 1u) ? 561 : 562);
  row(505, (m.Insert.dwFlags & 1u) ? 561 : 562);
  if (IndexTabsShown()) row(61000, m.TabPrintSettings.bTabInsert ? 561 : 562);
  if (ChaptersShown()) row(61334, (m.ChapterInsert.dwFlags & 1u) ? 561 : 562);
  return m_pSettingTree;
}

// ---- Sheet -------------------------------------------------------------------------------

bool CControlSetPublishing2::OnSheetCommand(HWND, WPARAM, HWND hControl) {
  CPanelDlg* pPanel = GetPanel(false);
  CApiUIManager* pManager = GetSheetManager();
  if (!pPanel || !pManager || !hControl) return false;
  if (hControl == pManager->GetExtraButtonWindow()) {
    if (IsPanelShown()) {
      pPanel->Hide();
    } else {
      // The panel's window is made on first use. Later clicks only hide or show it.
      if (!pPanel->IsCreated()) pPanel->Create(GetPageWindow(), m_pdMain, GetUIManager());
      pPanel->Show();
    }
    SetPanelShown(!IsPanelShown());
    SetFocus(hControl);
    return true;
  }
  // DeActivate false means the page refuses to be left, so the result is turned round: true
  // swallows the command in PublishingSheetProc, while false lets it go on to the sheet's own
  // procedure.
  if (hControl == pManager->GetAboutWindow()) return !DeActivate(0);
  return false;
}

void CControlSetPublishing2::OnSheetMove(HWND hSheet, WPARAM, LPARAM lParam) {
  CPanelDlg* pPanel = GetPanel(false);
  if (pPanel && pPanel->IsShown()) pPanel->FollowSheet(hSheet, lParam);
}

LRESULT CControlSetPublishing2::PublishingSheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  static thread_local int t_nDepth = 0;
  // Counts how deeply this procedure is nested on the current thread. Past the limit the message
  // is dropped with 0, since calling on would use up the stack if hooked procedures call each
  // other in a circle.
  const tabrules::SheetProcNesting nesting(t_nDepth);
  if (nesting.TooDeep()) {
    DebugPrint("MyPropSheetProc(_Publishing): Stack overflow!!!\n");
    return 0;
  }
  // Gives null when the sheet currently names another tab. The message is then passed on
  // untouched.
  auto* self = dynamic_cast<CControlSetPublishing2*>(TabNamedBySheet(hWnd));
  if (self) {
    switch (uMsg) {
      case WM_MOVE: self->OnSheetMove(hWnd, wParam, lParam); return 0;
      case WM_HELP: self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kPublishingHelpContext); return 1;
      case WM_COMMAND:
        if (self->OnSheetCommand(hWnd, wParam, reinterpret_cast<HWND>(lParam))) return 1;
        break;
      default: break;
    }
  }
  // Read after the command was handled, because the About button runs DeActivate, which unhooks
  // this procedure and is given this same pointer to update. If it is null, the fallback procedure
  // takes the message.
  WNDPROC prev = self ? self->m_pfnPrevSheetProc : nullptr;
  if (!prev) prev = SheetFallbackProcedure(hWnd, &CControlSetPublishing2::PublishingSheetProc);
  return CallWindowProcW(prev, hWnd, uMsg, wParam, lParam);
}

// ---- Page procedure -----------------------------------------------------------------------

void CControlSetPublishing2::ShowPageListMessage(UINT nTextId) {
  HWND h = GetPageWindow();
  ShowMessage(h, nTextId, kPublishingCaption, MB_ICONWARNING | (IsRTLLanguage() ? MB_RTLREADING : 0));
  // WM_NEXTDLGCTL moves the focus the way the dialog manager does, keeping the default button
  // right, which a plain SetFocus would not. TRUE says that the first parameter is a window
  // handle.
  if (h) SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, kInsertPages)), TRUE);
}

INT_PTR CControlSetPublishing2::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint has to be called even though its device context is not used here: it validates
      // the update region, and without it Windows would keep sending WM_PAINT.
      BeginPaint(hWnd, &ps);
      DrawPictureButtons();
      EndPaint(hWnd, &ps);
      m_bPainted = true;
      return TRUE;
    }
    case WM_COMMAND: OnCommand(wParam, lParam); return FALSE;
    case WM_HOTKEY: OnHotKey(wParam, lParam); return FALSE;
    case 1025: ShowPageListMessage(520); return FALSE;
    case 1026: case 1027: ShowPageListMessage(521); return FALSE;
    case 1028: case 1031: ShowPageListMessage(345); return FALSE;
    case 1029: ShowPageListMessage(524); return FALSE;
    case 1030: ShowPageListMessage(528); return FALSE;
    case 1032: ShowPageListMessage(527); return FALSE;
    default: break;
  }
  return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
}

void CControlSetPublishing2::OnDestroyPage(HWND) {
  // The hot key is tied to the page window, so it is removed while the handle still exists.
  RegisterRestoreHotKey(false);
  DestroyPanel();
  if (m_pTabPrint) {
    m_pTabPrint->Clear();
    delete m_pTabPrint;
    m_pTabPrint = nullptr;
  }
}

// ---- DevModeChanged ------------------------------------------------------------------------

void CControlSetPublishing2::DevModeChanged(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
  // 1.
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  if (!pCommon) return;
  const bool bRecords = FetchRecords(pPrinterData);
  // The common data is attached to the new printer data even when some record is missing; the rest
  // of the update needs them all and stops on the next line.
  if (m_pPrinterData) pCommon->Attach(m_pPrinterData);
  if (!bRecords) return;
  // 2. An empty index-tab block when there is none.
  if (!m_pPrinterData->FindPrivateBlock(static_cast<WORD>(kPublishingPrivateDataId), 0)) {
    PrivateBlockHeader empty{};
    empty.dwSignature = kPrivateBlockSignature;
    empty.wMainID = static_cast<WORD>(kPublishingPrivateDataId);
    empty.wSubID = 0;
    empty.wVersion = kTabBlockVersion;
    empty.dwSize = sizeof(PrivateBlockHeader);
    if (!m_pPrinterData->PutPrivateBlock(&empty, m_pDevMode))
      DebugPrint("CControlSetPublishing2::DevModeChanged() - the empty block 60004 cannot be added\n");
    // The DEVMODE's blocks may have moved.
    if (!FetchRecords(m_pPrinterData)) return;
  }
  // 3.
  const bool bPerSourceValues = (m_pPrinterSetup->dwOptionFlags & 0x100u) != 0;
  if (!m_pPaperSources || (bPerSourceValues && !m_pBinReassign)) LoadSourceTables();
  if (m_pPaperSources) pCommon->SetMediaSourceInstallFlag(m_pPaperSources, m_nPaperSources,
                                                          m_pPrinterSetup->dwInstalledOptions);
  PDMAIN& m = *m_pdMain;
  auto installed = [&](INT i) { return i >= 0 && i < m_nPaperSources && m_pPaperSources[i].bFlag != 0; };
  // The model's default source is an entry of the source table; a value past
  // the table (model data that names no entry) is never taken: +368 would
  // name no source record, and every source rule after it (the duplex and
  // media checks of the other pages) would fail. The first installed entry
  // stands in for it.
  WORD wDefaultSource = ModelHeader(m_pModelHeader).DefaultPaperSource();
  if (wDefaultSource >= m_nPaperSources) {
    wDefaultSource = 0;
    for (INT i = 0; i < m_nPaperSources; ++i)
      if (installed(i)) {
        wDefaultSource = static_cast<WORD>(i);
        break;
      }
  }
  auto typeId = [&](INT i) -> WORD {
    return (i >= 0 && i < m_nPaperSources) ? ReadMDField<WORD>(m_pPaperSources[i].pRecord, 14) : 0;
  };
  // 4.
  if (m_pPaperSources && !installed(m.Paper.wSourceIdx)) {
    m.Paper.wSourceIdx = wDefaultSource;
    if (!bPerSourceValues) {
      m_pDevMode->dmDefaultSource = static_cast<SHORT>(typeId(wDefaultSource));
    } else if (m_pBinReassign && wDefaultSource < m_nBinReassign) {
      m_pDevMode->dmDefaultSource = static_cast<SHORT>(m_pBinReassign[wDefaultSource].wBinId);
    }
  }
  // 5. A source word naming a tray that is not installed takes the default.
  auto lastEntryOf = [&](WORD wSourceWord) {
    INT found = -1;
    for (INT i = 0; i < m_nPaperSources; ++i)
      if (typeId(i) == (wSourceWord >> 1)) found = i;
    return found;
  };
  auto replace = [&](WORD& word) {
    if (!m_pPaperSources) return;
    const INT i = lastEntryOf(word);
    if (i >= 0 && installed(i)) return;
    // Bit 0 is kept, so a choice by medium stays a choice by medium and only the code beneath it
    // changes. With default code 4, a word of 0x000B becomes 0x0009.
    word = static_cast<WORD>((word & 1u) | (typeId(wDefaultSource) << 1));
  };
  if (m.Cover.dwFlags & 1u) {
    replace(m.Cover.wSource);
    replace(m.BackCover.wSource);
  }
  if (m.Interleave.dwFlags & 1u) replace(m.Interleave.wSource);
  replace(m.Insert.wSource);
  // 6.
  const BYTE pdl = PdlClass();
  const ModelHeader header(m_pModelHeader);
  // Clears only the on switches. The stored media, sources and page lists stay, so they are still
  // there when a section is switched on again.
  auto allOff = [&]() {
    m.Cover.dwFlags &= ~1u;
    m.Insert.dwFlags &= ~1u;
    m.Interleave.dwFlags &= ~1u;
    m.ChapterInsert.dwFlags &= ~1u;
    m.TabPrintSettings.bTabInsert = 0;
  };
  // Class 7 switches publishing off on every model. The further classes and manual duplex below
  // count only for models without the any-PDL feature.
  if (pdl == 7) allOff();
  if (!header.Has(model_header::kPublishingAnyPdl)) {
    if (pdl == 1 || pdl == 2 || pdl == 4 || pdl == 7) allOff();
    if (header.Has(model_header::kManualDuplexModel) && tabrules::detail::ManualDuplexOn(m)) allOff();
  }
  // 7.
  m_bDevModeSeen = true;
}

// ---- Activate ----------------------------------------------------------------------------

bool CControlSetPublishing2::Activate(UINT nReason) {
  // 1.
  m_bPainted = false;
  if (!m_bInitialized) return false;
  if (!FetchRecords(GetPrinterData())) return true;
  HWND hPage = GetPageWindow();
  // 2.
  ApplyConstraints();
  // Applying the constraints may move the blocks, so the pointers are renewed and the reference m
  // is taken only afterwards.
  FetchRecords(m_pPrinterData);
  PDMAIN& m = *m_pdMain;
  // 3. Duplex kept on by a lock or the policy.
  const bool bKeep = ((m_pPrinterSetup->sAdminFlags.dwFlags & 0x4000u) || (m.Vqpm.dwPolicyFlags & 0x40u)) &&
                     m.bKeepDuplex;
  const bool bAvailable = IsDuplexAvailable();
  if (!bAvailable && Duplex() && bKeep) {
    // While duplex cannot be used, its mode is remembered without the top two bits, so that the
    // branch below can bring it back once duplex is available again.
    m.wRememberedDuplex = static_cast<WORD>(m.Duplex.wDuplex & 0x3FFF);
  } else if (bAvailable && !Duplex() && bKeep) {
    m.Duplex.wFlags |= 1u;
    const WORD mode = m.wRememberedDuplex ? static_cast<WORD>(m.wRememberedDuplex & 0x3FFF) : 2;
    // The top two bits of the current word are kept and the remembered mode goes below them:
    // 0x8000 with a remembered 3 gives 0x8003. If nothing was remembered, mode 2 is used.
    m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & 0xC000) | mode);
  }
  // 4.
  CApiUIManager* pManager = GetSheetManager();
  if (HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr) {
    // The name is set before the hook, because PublishingSheetProc finds the page through it.
    NameTabOnSheet(hSheet);
    HookSheetProcedure(hSheet, &CControlSetPublishing2::PublishingSheetProc, &m_pfnPrevSheetProc);
  }
  // 5.
  LoadCoverSettings();
  // For these two reasons the insert and chapter values on the page are kept as the user left
  // them. DeActivate treats the same two reasons specially and does not validate the page lists.
  if (nReason != 5126 && nReason != 1009) {
    LoadInsertSettings();
    LoadChapterSettings();
    FormatInsertPagesFromDevMode();
  }
  LoadOhpSettings();
  CreateTabPrint();
  UpdateSectionStates();
  // 6.
  if (!m_bDefaultButton) {
    Hide(kDefaultButton);
  } else if (IsPublishingDefault()) {
    m_bDiffersFromDefault = false;
    Disable(kDefaultButton);
  } else if (m_bEditable) {
    m_bDiffersFromDefault = true;
    Enable(kDefaultButton);
  }
  // 7.
  IsPublishingAvailable();
  if (!m_pPrinterData->HasWritePermission()) DisablePublishing();
  if (PublishingLocked() || m.bCarbonCopy) DisablePublishingControls();
  // 8.
  m_wSavedPagesPerSheet = m.Nup.wPagesPerSheet;
  SavePoster();
  CPanelDlg* pPanel = GetPanel(false);
  // The panel is shared by the whole sheet and may have been opened or closed elsewhere, so the
  // flag is set from the window's real state.
  SetPanelShown(pPanel && pPanel->IsShown());
  // 9.
  if (pPanel && pPanel->IsCreated()) {
    PosterBlock* pPoster = Poster();
    // A poster takes precedence over several pages per sheet. Neither is shown in the panel until
    // DevModeChanged has run through once.
    if (pPoster && pPoster->dwTiling != kPosterNoTiling && m_bDevModeSeen) {
      if (auto* pList = pPanel->GetSettingsList()) pList->UpdatePoster(pPoster->dwTiling, m_pSettingRoot);
      pPanel->ShowLayoutPage();
    } else if (m.Nup.wPagesPerSheet > 1 && m_bDevModeSeen) {
      pPanel->ShowLayoutImage(false);
      pPanel->UpdateDocumentView();
    }
  }
  RegisterRestoreHotKey(true);
  // 10.
  Repaint();
  (void)hPage;
  return UpdatePanel(m_pDevMode, m_pdMain);
}

// ---- DeActivate --------------------------------------------------------------------------

bool CControlSetPublishing2::TabCollides(const TabEntry& e) const {
  const WORD page = e.wPage;
  if (m_bCover && (page == 1 || page == 2)) {
    if (m_bPrintFrontOutside && m_bPrintFrontInside) {
      if (!(page == 1 && e.sInsertMode == 1)) return true;
    } else if (m_bPrintFrontOutside || m_bPrintFrontInside) {
      if (page == 1 && e.sInsertMode != 1) return true;
    }
  }
  return false;
}

bool CControlSetPublishing2::DeActivate(UINT nReason) {
  if (!m_bInitialized || !FetchRecords(GetPrinterData())) return true;
  CApiUIManager* pManager = GetSheetManager();
  HWND hPage = GetPageWindow();
  PDMAIN& m = *m_pdMain;
  // Puts the focus in the faulty edit field, selects all its text so that typing replaces it,
  // flags the tab at the sheet manager and returns false, which keeps the user on the page.
  auto refuse = [&](INT nEdit) {
    if (hPage) {
      SendMessageW(hPage, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hPage, nEdit)), TRUE);
      SendDlgItemMessageW(hPage, nEdit, EM_SETSEL, 0, -1);
    }
    if (pManager) pManager->SetTabFlag(true);
    return false;
  };
  const bool bViaCommand = nReason == 5126 || nReason == 1009;
  // 1.
  if (!bViaCommand) {
    if (!ValidateInsertPages()) return refuse(kInsertPages);
    if (!ValidateChapterPages()) return refuse(kChapterPages);
    m.ChapterInsert.dwFlags = (m.ChapterInsert.dwFlags & ~1u) | (m_bChapter ? 1u : 0u);
  }
  // 2.
  bool bPrintedTabs = bViaCommand;
  if (!bPrintedTabs && m_pTabPrint) {
    for (INT i = 0; i < m_pTabPrint->GetTabCount(); ++i) {
      const TabEntry* e = m_pTabPrint->GetTab(i);
      if (e && e->bPrint) bPrintedTabs = true;
    }
  }
  // 3.
  if (m.TabPrintSettings.bTabInsert && !bPrintedTabs) {
    ShowMessage(hPage, 61008, kPublishingCaption, MB_ICONWARNING | (IsRTLLanguage() ? MB_RTLREADING : 0));
    if (pManager) pManager->SetTabFlag(true);
    return false;
  }
  // 4. A printed tab that takes a cover or an insert page.
  if (bPrintedTabs && m_pTabPrint) {
    for (INT i = 0; i < m_pTabPrint->GetTabCount(); ++i) {
      const TabEntry* e = m_pTabPrint->GetTab(i);
      if (!e || !e->bPrint) continue;
      UINT nName = 0;
      if (TabCollides(*e)) nName = 500;
      if (!nName && m_bInsert) {
        const bool bPrinted = m_bInsertPrintFront || m_bInsertPrintBack;
        for (INT k = 0; k < 50 && m_nInsertPages[k] != 0; ++k) {
          if (m_nInsertPages[k] != e->wPage) continue;
          // An insert that is not printed clashes with a tab in mode 1, a printed one with a tab
          // in another mode. For example, an unprinted insert at page 4 and a mode 1 tab at page 4
          // are refused.
          if ((!bPrinted && e->sInsertMode == 1) || (bPrinted && e->sInsertMode != 1)) nName = 505;
        }
      }
      if (!nName) continue;
      WCHAR szName[128] = {}, szFormat[400] = {}, szCaption[128] = {};
      LoadTabString(nName, szName, 128);
      StripMnemonic(szName);
      // The name was written as a label but goes into the middle of a sentence here.
      for (WCHAR* p = szName; *p; ++p) *p = static_cast<WCHAR>(std::towlower(static_cast<wint_t>(*p)));
      LoadTabString(61019, szFormat, 400);
      LoadTabString(kPublishingCaption, szCaption, 128);
      // The format's one "%s" takes the name; nothing else of it is read.
      std::u16string text(szFormat);
      const size_t at = text.find(u"%s");
      if (at != std::u16string::npos) text.replace(at, 2, szName);
      UINT style = MB_OK | MB_ICONWARNING;
      if (IsRTLLanguage()) style |= MB_RTLREADING | MB_RIGHT;
      MessageBoxW(hPage, text.c_str(), szCaption, style);
      return false;
    }
  }
  // 5.
  WriteBackState();
  // 6.
  if (m_pTabPrint && !m_pTabPrint->SaveTabData(m_pPrinterData))
    DebugPrint("CControlSetPublishing2::DeActivate() - the index tabs could not be stored\n");
  // 7.
  FetchRecords(m_pPrinterData);
  ApplyConstraints();
  ResolveNupPublishingConflict(m_pPrinterSetup, m_pdMain, 0);
  // 8.
  m_bPainted = false;
  if (pManager) pManager->SetTabFlag(false);
  RegisterRestoreHotKey(false);
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  UnhookSheetProcedure(hSheet, &CControlSetPublishing2::PublishingSheetProc, &m_pfnPrevSheetProc);
  return true;
}

// The reverse of the three loaders: packs the page's members into pdMain. It does not test
// m_pdMain, so the caller must have fetched the records successfully.
void CControlSetPublishing2::WriteBackState() {
  PDMAIN& m = *m_pdMain;
  auto bits = [](DWORD v, DWORD mask, bool on) { return on ? (v | mask) : (v & ~mask); };
  m.Cover.dwFlags = bits(m.Cover.dwFlags, 1u, m_bCover);
  m.Cover.dwFlags = bits(m.Cover.dwFlags, 2u, m_bFrontCoverOnly);
  m.Cover.dwFlags = bits(m.Cover.dwFlags, 4u, m_bFrontBackCover);
  m.Cover.dwPrintSides = bits(m.Cover.dwPrintSides, Bit(2), m_bPrintFrontOutside);
  m.Cover.dwPrintSides = bits(m.Cover.dwPrintSides, Bit(3), m_bPrintFrontInside);
  m.Cover.dwPrintSides = bits(m.Cover.dwPrintSides, Bit(4), m_bPrintBackOutside);
  m.Cover.dwPrintSides = bits(m.Cover.dwPrintSides, Bit(5), m_bPrintBackInside);
  // Marks the chosen word and clears the mark in the other, so exactly one is in use afterwards;
  // the loaders would otherwise take the source. The unused word keeps its old code. Code 5 by
  // source is stored as 0x000B.
  auto choice = [](WORD& wMedia, WORD& wSource, WORD wSel, bool bBySource) {
    if (bBySource) {
      wSource = static_cast<WORD>((wSel << 1) | 1u);
      wMedia = static_cast<WORD>(wMedia & ~1u);
    } else {
      wMedia = static_cast<WORD>((wSel << 1) | 1u);
      wSource = static_cast<WORD>(wSource & ~1u);
    }
  };
  choice(m.Cover.wMediaType, m.Cover.wSource, m_wCoverSel, m_bCoverBySource != 0);
  if (NewerFamily()) choice(m.BackCover.wMediaType, m.BackCover.wSource, m_wBackCoverSel, m_bBackCoverBySource != 0);
  // Bit 6 is worked out from the faces and is not a choice of its own. A booklet looks at the two
  // inside faces, other jobs at the front cover's inside and the back cover's outside. A cover
  // printed only on its front outside clears it.
  const bool bDerived = Booklet() ? (m_bPrintFrontInside || m_bPrintBackInside)
                                  : (m_bPrintFrontInside || m_bPrintBackOutside);
  m.Cover.dwPrintSides = bits(m.Cover.dwPrintSides, Bit(6), bDerived);
  m.Insert.dwFlags = bits(m.Insert.dwFlags, 1u, m_bInsert);
  m.Insert.dwFlags = bits(m.Insert.dwFlags, 2u, m_bInsertPrintFront);
  m.Insert.dwFlags = bits(m.Insert.dwFlags, 4u, m_bInsertPrintBack);
  // All 50 entries are written, including the zeros, so pages left over from a longer earlier list
  // are removed.
  for (INT i = 0; i < 50; ++i) m.wInsertPages[i] = static_cast<WORD>(m_nInsertPages[i]);
  m.ChapterInsert.dwFlags = bits(m.ChapterInsert.dwFlags, 1u, m_bChapter);
  for (INT i = 0; i < 100; ++i) m.ChapterInsert.wPages[i] = static_cast<WORD>(m_nChapterPages[i]);
  if (m_bInsertBySource) {
    m.Insert.wSource = static_cast<WORD>((m_wInsertSel << 1) | 1u);
    m.Insert.wMediaType = static_cast<WORD>(m.Insert.wMediaType & ~2u);
  } else {
    // The insert code starts at bit 2 and the mark is bit 1, so the choice helper above cannot be
    // used here. Code 5 gives 0x0016 when bit 0 is clear.
    m.Insert.wMediaType = static_cast<WORD>((m.Insert.wMediaType & 3u) | (m_wInsertSel << 2) | 2u);
    m.Insert.wSource = static_cast<WORD>(m.Insert.wSource & ~1u);
  }
  // Bit 0 follows back printing whether the insert is chosen by medium or by source. It comes
  // after the branch because both ways carry the old bit along.
  m.Insert.wMediaType = static_cast<WORD>((m.Insert.wMediaType & ~1u) | (m_bInsertPrintBack ? 1u : 0u));
  m.TabPrintSettings.bTabInsert = m_bTabInsert ? 1 : 0;
  m.TabPrintSettings.nPaperKind = m_nTabKind;
  m.Interleave.dwFlags = bits(m.Interleave.dwFlags, 1u, m_bOhpInsert);
  m.Interleave.dwFlags = bits(m.Interleave.dwFlags, 2u, m_bOhpPrint);
  choice(m.Interleave.wMediaType, m.Interleave.wSource, m_wOhpSel, m_bOhpBySource != 0);
  if (m.Interleave.dwFlags & 1u) m.dwFlags |= Bit(7);
  // These bits are only set here and not cleared when all sections are off.
  if (m_bCover || m_bInsert || m_bOhpInsert) m.dwFlags |= Bit(7) | Bit(15);
}
