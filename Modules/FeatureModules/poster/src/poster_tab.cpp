// The poster tab: its controls, the poster-size list, the tile-list check,
// the preview of the page cut into its tiles, and what leaving it writes.
#include "poster/poster_tab.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/ctrlset_collection_api.h"
#include "framework/input_error.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/page_list.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/ui_language.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "platform/ximage.h"
#include "poster/adv_poster_dlg.h"

namespace {

// Controls of the tab.
constexpr int kIdSizeLabel = 1074, kIdSizeList = 1006, kIdFormatLabel = 1076, kIdPosterPages = 1053,
              kIdProofSheet = 1086, kIdBoth = 1087, kIdRangeLabel = 1075, kIdAllTiles = 1052, kIdSomeTiles = 1085,
              kIdRangeEdit = 1022, kIdRangeHint = 1040, kIdAdvanced = 1007, kIdRestore = 1005, kIdPreview = 1341,
              kIdLogo = 1352, kIdSettingInfo = 1895;

// The texts set at initialisation: control and string.
constexpr struct {
  int nId;
  UINT nString;
} kTexts[] = {{kIdSizeLabel, 3301},  {kIdFormatLabel, 3302}, {kIdPosterPages, 3303}, {kIdProofSheet, 3304},
              {kIdBoth, 3305},       {kIdRangeLabel, 3306},  {kIdAllTiles, 3307},    {kIdSomeTiles, 3308},
              {kIdRangeHint, 3309},  {kIdAdvanced, 3310},    {kIdRestore, 3311}};

// The settings caption and warning of a tile list that does not pass.
constexpr UINT kStringCaption = 12, kStringBadRange = 520;
// The model's paper ids of A3 and A4.
constexpr WORD kPaperA3 = 8, kPaperA4 = 9;
// The section of the media sizes.
constexpr WORD kSectionMediaSizes = 3;
// The sample pictures of the preview and the logo.
constexpr UINT kPictureColour = 4, kPictureGrey = 128, kBitmapLogo = 125;
// The edit keeps 31 characters of a typed list.
constexpr int kRangeEditChars = 31;
// Longest item between two commas that CheckPosterRangeText takes; its copy buffer has one byte
// more for the terminator.
constexpr size_t kRangeItemLimit = 33;
// Custom paper records: 48 bytes, width at +32 and height at +36.
constexpr DWORD kCustomPaperRecord = 48;

// A tiling packs the tiles across in the low word and the tiles down in the high word: 2 across
// and 4 down is 0x00040002. The combo box keeps this value as item data and the poster block
// stores it unchanged.
inline DWORD Across(DWORD dwTiling) { return dwTiling & 0xFFFF; }
inline DWORD Down(DWORD dwTiling) { return dwTiling >> 16; }
inline DWORD Tiling(DWORD a, DWORD d) { return (d << 16) | a; }

bool IsRangeChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == ','; }

// Null when the record is missing or ends before sOffsetPort. A record that passes may still end
// right there, so callers must not read sOffsetPort or anything after it.
const MDMediaSizeRecord* MediaSize(CApiPrinterData* pData, WORD wIndex) {
  const ModelDataRecord* p = pData->GetMDRecord(kSectionMediaSizes, wIndex);
  if (!p || p->dwLength < offsetof(MDMediaSizeRecord, sOffsetPort)) return nullptr;
  return reinterpret_cast<const MDMediaSizeRecord*>(p);
}

// A hidden top-level window that holds the page until the sheet shows it
// (a child page needs a parent).
HWND MakeHolderWindow() {
  // Registered once per process load, and a failure is remembered too. A class that already exists
  // counts as success, since the name can then be used to make the window.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZvPosterTabHolder";
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(WS_EX_TOOLWINDOW, u"ZvPosterTabHolder", u"", WS_POPUP, 0, 0, 0, 0, GetDesktopWindow(),
                         nullptr, nullptr, nullptr);
}

}  // namespace

// ---- Tile list --------------------------------------------------------------

bool CheckPosterRangeText(char* pszText) {
  // Passes each comma-separated item to CheckPageRangeItem and stops at the first one refused. The
  // text may be changed: a closing comma is cut off in place, so the caller must pass a writable
  // buffer and store the text after the check. An empty text fails, because an empty single item
  // is refused.
  if (!pszText) return false;
  if (pszText[0] == ',') return false;
  char* pComma = std::strchr(pszText, ',');
  if (!pComma) {
    char item[260];
    std::snprintf(item, sizeof(item), "%s", pszText);
    // Only a list without a comma goes through the space helpers; the items of a longer list are
    // checked as they stand.
    CutAtSpace(TrimLeadingSpaces(item));
    return item[0] != '\0' && CheckPageRangeItem(item);
  }
  char* pItem = pszText;
  while (pComma) {
    const size_t n = static_cast<size_t>(pComma - pItem);
    // A length of 0 means two commas in a row, as in "1,,3". The upper limit keeps the copy and
    // its terminator inside item.
    if (n == 0 || n > kRangeItemLimit) return false;
    char item[kRangeItemLimit + 1];
    std::memcpy(item, pItem, n);
    item[n] = '\0';
    if (!CheckPageRangeItem(item)) return false;
    pItem = pComma + 1;
    pComma = std::strchr(pItem, ',');
  }
  // The loop leaves pItem just behind the last comma, so pItem[-1] is that comma: "1-3,5," becomes
  // "1-3,5".
  if (*pItem == '\0') {
    // A list ending in a comma: the comma goes, the list passes.
    pItem[-1] = '\0';
    return true;
  }
  char last[260];
  std::snprintf(last, sizeof(last), "%s", pItem);
  return CheckPageRangeItem(last);
}

// Walks from one tiling to the next until the list is full. Large sheets in portrait give 1x2,
// 2x2, 2x4, 3x3, 4x4, 5x5 (across by down), and landscape swaps the two unequal ones. Other paper
// gives 2x2, 3x3, 4x4, 5x5.
std::vector<DWORD> PosterSizeList(bool bLargeSheets, bool bPortrait) {
  std::vector<DWORD> list;
  DWORD dwTiling = bLargeSheets ? (bPortrait ? Tiling(1, 2) : Tiling(2, 1)) : Tiling(2, 2);
  // The counts fit the steps below so that both lists end at 5x5; changing one without the other
  // moves the last entry.
  const size_t nEntries = bLargeSheets ? 6 : 4;
  while (list.size() < nEntries) {
    list.push_back(dwTiling);
    const DWORD a = Across(dwTiling), d = Down(dwTiling);
    // The unequal tilings and 2x2 need their own successors; the last branch adds a row and a
    // column and suits only the square ones from 3x3 on.
    if (dwTiling == Tiling(1, 2) || dwTiling == Tiling(2, 1))
      dwTiling = Tiling(2, 2);
    else if (dwTiling == Tiling(2, 2))
      dwTiling = bLargeSheets ? (bPortrait ? Tiling(2, 4) : Tiling(4, 2)) : Tiling(3, 3);
    else if (dwTiling == Tiling(2, 4) || dwTiling == Tiling(4, 2))
      dwTiling = Tiling(3, 3);
    else
      dwTiling = Tiling(a + 1, d + 1);
  }
  return list;
}

// Reckons each tile as 8.5 by 11 inches. When the counts differ, the side with fewer tiles is
// doubled, so 1x2 gives "2 - 17 x 22 in.", the same size as the four tiles of 2x2, and 2x4 gives
// "8 - 34 x 44 in.".
std::string PosterSizeText(DWORD dwTiling) {
  const DWORD a = Across(dwTiling), d = Down(dwTiling);
  double w = 8.5 * a, h = 11.0 * d;
  if (a < d) w *= 2;
  if (d < a) h *= 2;
  char text[64];
  // The casts drop the half inch: three tiles across make 25.5, shown as 25.
  std::snprintf(text, sizeof(text), "%d - %d x %d %s", static_cast<int>(a * d), static_cast<int>(w),
                static_cast<int>(h), "in.");
  return text;
}

// ---- Life -------------------------------------------------------------------

ApiControlSetPoster::ApiControlSetPoster(CApiCtrlSetCollection* pCollection, HINSTANCE hModule)
    : m_pCollection(pCollection), m_hModule(hModule) {}

// The back pointer is cleared first, so that messages sent while the window goes down find no
// object in DialogProc. IsWindow is asked because a parent that was destroyed has taken the page
// with it. Holder and page are handled apart, since Show may have moved the page to another
// parent.
ApiControlSetPoster::~ApiControlSetPoster() {
  if (m_hWnd && IsWindow(m_hWnd)) {
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
  }
  if (m_hHolder && IsWindow(m_hHolder)) DestroyWindow(m_hHolder);
}

CApiPrinterData* ApiControlSetPoster::PrinterData() { return m_pCollection ? m_pCollection->GetPrinterData() : nullptr; }

void ApiControlSetPoster::GetDefaultExtent(SIZE* pExtent) {
  if (pExtent) *pExtent = SIZE{155, 150};
}

// Only stores the place; Show moves the window there, so a change made while the page is visible
// waits for the next Show.
void ApiControlSetPoster::SetPosition(INT x, INT y) {
  m_x = x;
  m_y = y;
}

void ApiControlSetPoster::SetPageIndex(INT nPageIndex, INT nSubIndex) {
  m_nPageIndex = nPageIndex;
  m_nSubIndex = nSubIndex;
}

// Gives the low byte of a language id. The user's own choice counts only when bUserSetChange is
// set and the driver's language is not in kFixed; otherwise the driver's language wins. Without
// printer data the answer is 9.
WORD ApiControlSetPoster::UiLanguage() {
  CApiPrinterData* pData = PrinterData();
  if (!pData) return 9;
  const WORD wLanguage = static_cast<WORD>(pData->GetLanguageId() & 0xFF);
  PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (!pSetup || !pSetup->bUserSetChange) return wLanguage;
  static constexpr WORD kFixed[] = {1, 8, 13, 17, 18, 25, 30, 42, 192, 193};
  if (std::find(std::begin(kFixed), std::end(kFixed), wLanguage) != std::end(kFixed)) {
    // With the mark cleared, later calls leave at the test above and no longer reach this list.
    pSetup->bUserSetChange = 0;  // in the record held in memory
    return wLanguage;
  }
  return static_cast<WORD>(pSetup->dwUserLangID & 0xFF);
}

// Returns the dialog template and, as a side effect, sets m_uCodePage, which FillSizeList and
// LoadResString use for their conversions. It therefore has to run before the page is created and
// filled. Language 17, for example, gives template 120 and code page 932, while 25 keeps the
// default template but takes code page 1251.
UINT ApiControlSetPoster::ChooseTemplate() {
  const WORD wLanguage = UiLanguage();
  switch (wLanguage) {
    case 1:
    case 13:
    case 41: m_uCodePage = 1256; return 119;
    case 17: m_uCodePage = 932; return 120;
    case 18: m_uCodePage = 949; return 121;
    case 192: m_uCodePage = 936; return 122;
    case 193: m_uCodePage = 950; return 123;
    default: break;
  }
  m_uCodePage = wLanguage == 25 ? 1251 : 1252;
  return zv::ui::IsWin2000OrLater() ? 124 : 501;
}

// The size is measured on the real window, so asking for it creates the page under the hidden
// holder if there is none yet. Show later moves that same window to the sheet. If creation fails,
// the size is 0 by 0.
void ApiControlSetPoster::GetSize(SIZE* pSize) {
  if (!m_hWnd) {
    if (!m_hHolder) m_hHolder = MakeHolderWindow();
    const UINT uTemplate = ChooseTemplate();
    if (m_hHolder)
      m_hWnd = CreateDialogParamW(m_hModule, MAKEINTRESOURCEW(uTemplate), m_hHolder, DialogProc,
                                  reinterpret_cast<LPARAM>(this));
  }
  RECT rc{0, 0, 0, 0};
  if (m_hWnd) GetWindowRect(m_hWnd, &rc);
  if (pSize) *pSize = SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// A null parent hides a page that exists and fills its controls if that has not happened yet; it
// does not create one. With a parent, the page made by GetSize is taken over, or a new one is
// created.
bool ApiControlSetPoster::Show(HWND hParent) {
  if (!hParent) {
    InitOnce();
    if (!m_hWnd) return false;
    ShowWindow(m_hWnd, SW_HIDE);
    return true;
  }
  if (m_hWnd) {
    SetParent(m_hWnd, hParent);
  } else {
    const UINT uTemplate = ChooseTemplate();
    m_hWnd = CreateDialogParamW(m_hModule, MAKEINTRESOURCEW(uTemplate), hParent, DialogProc,
                                reinterpret_cast<LPARAM>(this));
    if (!m_hWnd) return false;
  }
  SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Filled before it becomes visible. The result is not needed: if settings were missing,
  // m_bInitialized stays false and the next Show tries again.
  InitOnce();
  SetWindowPos(m_hWnd, nullptr, m_x, m_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(m_hWnd, SW_SHOW);
  return true;
}

// Keeps pointers into the printer data, not copies, so they have to be taken anew whenever that
// data may have changed. The result does not cover m_pSetup, which may be null even on success;
// Activate tests it separately.
bool ApiControlSetPoster::TakeSettings(CApiPrinterData* pData) {
  m_pDevMode = pData ? pData->GetDevModeW() : nullptr;
  PrivateBlockHeader* pMain = pData ? pData->GetMainPrivateData() : nullptr;
  // A block shorter than the structure counts as missing, because reading its later fields would
  // run past its end. The poster block below follows the same rule.
  m_pMain = pMain && pMain->dwSize >= sizeof(PDMAIN) ? reinterpret_cast<PDMAIN*>(pMain) : nullptr;
  PrivateBlockHeader* pBlock = pData ? pData->FindPrivateBlock(kBlockIdPoster, 0) : nullptr;
  m_pBlock = pBlock && pBlock->dwSize >= sizeof(PosterBlock) ? reinterpret_cast<PosterBlock*>(pBlock) : nullptr;
  m_pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  m_pModelHeader = pData ? pData->GetModelHeader() : nullptr;
  return m_pDevMode && m_pMain && m_pBlock && m_pModelHeader;
}

// If there is no such string, the control keeps the text of its template.
void ApiControlSetPoster::SetText(int nId, UINT nStringId) {
  CApiPrinterData* pData = PrinterData();
  WCHAR text[400] = {};
  if (m_hWnd && pData && pData->GetString(nStringId, text, 400, nullptr, 0) > 0) {
    text[399] = 0;
    SetDlgItemTextW(m_hWnd, nId, text);
  }
}

// Runs to the end once. The flag is set last, so a call that finds settings missing returns false
// and the whole step can be repeated.
bool ApiControlSetPoster::InitOnce() {
  if (m_bInitialized || !m_hWnd) return m_bInitialized;
  // Done ahead of the settings check, so the labels are right even when the settings are
  // incomplete.
  for (const auto& t : kTexts) SetText(t.nId, t.nString);
  if (!TakeSettings(PrinterData())) return false;
  // Matches the buffer in OnRangeChanged, which has room for these characters and the terminator.
  // The limit holds for typing, not for text set by the program.
  SendDlgItemMessageW(m_hWnd, kIdRangeEdit, EM_LIMITTEXT, kRangeEditChars, 0);
  LoadControls();
  ReadPaperSizes();
  ShowWindow(GetDlgItem(m_hWnd, kIdSettingInfo), SW_HIDE);
  m_bInitialized = true;
  return true;
}

// Loads the stored settings again, which replaces choices held in the members but not yet written
// by Apply. Before the first successful load the pointers are null and there is nothing to
// refresh.
bool ApiControlSetPoster::Activate(UINT /*nCtrlId*/) {
  if (!m_pDevMode || !m_pMain || !m_pSetup || !m_pBlock) return true;
  TakeSettings(PrinterData());
  if (!m_pBlock) return true;
  LoadControls();
  ReadPaperSizes();
  Redraw();
  return true;
}

// Takes the pointers from the data handed in. With null data they all become null, and the
// controls then stay as they are.
void ApiControlSetPoster::DevModeChanged(CApiPrinterData* pPrinterData) {
  TakeSettings(pPrinterData);
  if (m_hWnd && m_bInitialized && m_pBlock) LoadControls();
}

// ---- Controls ---------------------------------------------------------------

void ApiControlSetPoster::LoadControls() {
  // Copies the poster block into the members and from there into the controls. The user's changes
  // go to the members and reach the block only through Apply. Values out of range fall back to 0:
  // a print format of 5 becomes 0, and any print range but 1 means all tiles.
  if (!m_pBlock) return;
  m_dwTiling = m_pBlock->dwTiling;
  m_wFormat = m_pBlock->wPrintFormat <= 2 ? m_pBlock->wPrintFormat : 0;
  m_wRange = m_pBlock->wPrintRange == 1 ? 1 : 0;
  // This copy goes by the size of the member and the one in Apply by the size of the block's
  // field, so the two arrays must stay equally long.
  std::memcpy(m_szRange, m_pBlock->szPageRange, sizeof(m_szRange));
  m_szRange[sizeof(m_szRange) - 1] = '\0';
  if (!m_hWnd) return;
  // Setting the edit's text sends EN_CHANGE at once, from inside the call. The flag makes
  // OnCommand ignore it, so loaded text is not handled as typed text.
  m_bUpdating = true;
  FillSizeList();
  // The id range 1053 to 1087 also covers 1085, the some-tiles button. The two range buttons are
  // therefore set after this call, not before it.
  CheckRadioButton(m_hWnd, kIdPosterPages, kIdBoth,
                   m_wFormat == 1 ? kIdProofSheet : (m_wFormat == 2 ? kIdBoth : kIdPosterPages));
  CheckDlgButton(m_hWnd, kIdAllTiles, m_wRange == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, kIdSomeTiles, m_wRange == 1 ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(m_hWnd, kIdRangeEdit, m_szRange);
  m_bUpdating = false;
  UpdateEnableStates();
}

// Each entry carries its packed tiling as item data, and OnCommand reads the choice from there
// rather than from the text. The larger list appears only when the model keeps large paper and the
// page itself is A4.
void ApiControlSetPoster::FillSizeList() {
  HWND hList = GetDlgItem(m_hWnd, kIdSizeList);
  if (!hList) return;
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  CApiPrinterData* pData = PrinterData();
  bool bLarge = false;
  if (pData && m_pMain && ModelHeader(m_pModelHeader).KeepsLargePaper()) {
    const MDMediaSizeRecord* pSize = MediaSize(pData, m_pMain->Paper.wPaperSizeIdx);
    bLarge = pSize && pSize->wValueId == kPaperA4;
  }
  const bool bPortrait = m_pDevMode && m_pDevMode->dmOrientation == 1;
  int nSelected = -1;
  for (DWORD dwTiling : PosterSizeList(bLarge, bPortrait)) {
    const std::string text = PosterSizeText(dwTiling);
    WCHAR wide[64] = {};
    MultiByteToWideChar(m_uCodePage, 0, text.c_str(), -1, wide, 64);
    // The returned index is used for the item data, as a sorted box may insert an entry elsewhere
    // than at the end. A negative result is an error and the entry is skipped.
    const LRESULT i = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
    if (i < 0) continue;
    SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(dwTiling));
    if (dwTiling == m_dwTiling) nSelected = static_cast<int>(i);
  }
  // No entry of the tiling (no poster yet): the first shows, the tiling stays.
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nSelected >= 0 ? nSelected : 0), 0);
}

// Derives every state from the members, so it can run after any change. The size list stays
// enabled even without a tiling, since choosing a size there is how a poster is begun.
void ApiControlSetPoster::UpdateEnableStates() {
  if (!m_hWnd) return;
  auto enable = [this](int nId, bool bOn) { EnableWindow(GetDlgItem(m_hWnd, nId), bOn ? TRUE : FALSE); };
  enable(kIdSizeList, true);
  if (m_dwTiling == kPosterNoTiling) {
    for (int nId : {kIdFormatLabel, kIdPosterPages, kIdProofSheet, kIdBoth, kIdRangeLabel, kIdAllTiles,
                    kIdSomeTiles, kIdRangeEdit, kIdRangeHint, kIdAdvanced})
      enable(nId, false);
    return;
  }
  for (int nId : {kIdFormatLabel, kIdPosterPages, kIdProofSheet, kIdBoth, kIdRangeLabel, kIdAllTiles, kIdAdvanced})
    enable(nId, true);
  // Format 1 is the proof sheet alone, which has no choice of tiles.
  enable(kIdSomeTiles, m_wFormat != 1);
  enable(kIdRangeEdit, m_wRange == 1);
  enable(kIdRangeHint, m_wRange == 1);
}

// No background erase is asked for, because PaintPreview covers its whole frame with one copy.
void ApiControlSetPoster::Redraw() {
  if (!m_hWnd) return;
  if (HWND hPreview = GetDlgItem(m_hWnd, kIdPreview)) InvalidateRect(hPreview, nullptr, FALSE);
}

// Accepts the edit's text as a whole or puts the last accepted one back. Only the characters are
// checked here; whether the items make sense is left to CheckPosterRangeText in Apply, as a
// half-typed "3-" must be allowed.
void ApiControlSetPoster::OnRangeChanged() {
  if (m_dwTiling == kPosterNoTiling) return;
  char text[kRangeEditChars + 1] = {};
  GetDlgItemTextA(m_hWnd, kIdRangeEdit, text, sizeof(text));
  bool bOk = true;
  // Every character is looked at, not just the newest, because a paste can bring in several.
  for (const char* p = text; *p; ++p) bOk = bOk && IsRangeChar(*p);
  if (bOk) {
    // Clearing the whole array supplies the terminator and leaves nothing of a longer list: after
    // "10-12", a new "3" is followed by zeros.
    std::memset(m_szRange, 0, sizeof(m_szRange));
    std::memcpy(m_szRange, text, std::strlen(text));
    return;
  }
  // Another character: the list as it was, the caret before the typed one.
  DWORD dwStart = 0;
  // The caret has to be read before the text is replaced, which resets it. With "x" typed behind
  // the 3 of "1-3,5" it stands at 4 and is put back to 3.
  SendDlgItemMessageW(m_hWnd, kIdRangeEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
  m_bUpdating = true;
  SetDlgItemTextA(m_hWnd, kIdRangeEdit, m_szRange);
  m_bUpdating = false;
  // The test keeps the unsigned subtraction from wrapping at the start of the text.
  const WPARAM caret = dwStart > 0 ? dwStart - 1 : 0;
  SendDlgItemMessageW(m_hWnd, kIdRangeEdit, EM_SETSEL, caret, static_cast<LPARAM>(caret));
}

// Cases that end in break go on to UpdateEnableStates; a plain return means that nothing changed.
// Apart from the advanced dialog, which is given the block itself, the choices change only members
// until Apply runs.
void ApiControlSetPoster::OnCommand(WORD wId, WORD wCode) {
  switch (wId) {
    case kIdSizeList: {
      if (wCode != CBN_SELENDOK) return;
      HWND hList = GetDlgItem(m_hWnd, kIdSizeList);
      LRESULT i = SendMessageW(hList, CB_GETCURSEL, 0, 0);
      // Without a selection the first entry is chosen and shown, so that list and tiling agree.
      if (i < 0) {
        i = 0;
        SendMessageW(hList, CB_SETCURSEL, 0, 0);
      }
      const LRESULT data = SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      // This also ends the state without a tiling, and the call at the end then enables the other
      // controls.
      if (data != CB_ERR) m_dwTiling = static_cast<DWORD>(data);
      Redraw();
      break;
    }
    case kIdAdvanced: {
      if (m_pBlock) {
        CAdvPosterDlg dlg(m_pBlock);
        dlg.DoModal(m_hWnd, m_pMain, m_pCollection);
      }
      Redraw();
      break;
    }
    case kIdRangeEdit:
      if (wCode != EN_CHANGE || m_bUpdating) return;
      OnRangeChanged();
      break;
    case kIdPosterPages: m_wFormat = 0; break;
    // Continues into the all-tiles case, so a tile list entered earlier is dropped along with the
    // range choice.
    case kIdProofSheet:
      m_wFormat = 1;
      [[fallthrough]];
    case kIdAllTiles:
      // A proof sheet alone always shows every tile.
      m_wRange = 0;
      std::memset(m_szRange, 0, sizeof(m_szRange));
      // The member is already cleared, and the flag keeps the resulting EN_CHANGE from being
      // handled as typing.
      m_bUpdating = true;
      SetDlgItemTextA(m_hWnd, kIdRangeEdit, "");
      CheckDlgButton(m_hWnd, kIdAllTiles, BST_CHECKED);
      CheckDlgButton(m_hWnd, kIdSomeTiles, BST_UNCHECKED);
      m_bUpdating = false;
      break;
    case kIdBoth: m_wFormat = 2; break;
    case kIdSomeTiles:
      m_wRange = 1;
      SetFocus(GetDlgItem(m_hWnd, kIdRangeEdit));
      SendDlgItemMessageW(m_hWnd, kIdRangeEdit, EM_SETSEL, 0, -1);
      break;
    default: return;
  }
  UpdateEnableStates();
}

// ---- Apply ------------------------------------------------------------------

bool ApiControlSetPoster::DeActivate(UINT /*nCtrlId*/) {
  // A refused tile list marks the page until it is left.
  const bool bAccepted = Apply();
  input_error::SetInputError(m_pCollection, !bAccepted);
  return bAccepted;
}

// Checks first and writes afterwards, so a refused list leaves the poster block and the main
// settings as they were. Without a poster block there is nothing to store and the page may be
// left.
bool ApiControlSetPoster::Apply() {
  if (!m_pBlock) return true;
  // The list is checked only when it will be used, that is, with a tiling and a range of 1. The
  // check may shorten m_szRange by a closing comma, so it must come before the copy into the
  // block.
  const bool bAccepted = m_dwTiling == kPosterNoTiling || m_wRange != 1 || CheckPosterRangeText(m_szRange);
  if (!bAccepted) {
    WCHAR caption[260] = {}, text[260] = {};
    char narrow[260] = {};
    LoadResString(kStringCaption, caption, narrow);
    LoadResString(kStringBadRange, text, narrow);
    MessageBoxW(m_hWnd, text, caption, MB_ICONWARNING);
    if (m_hWnd) {
      // Comes after the message box, so the whole refused list ends up selected in the edit and
      // can be typed over.
      SetFocus(GetDlgItem(m_hWnd, kIdRangeEdit));
      SendDlgItemMessageW(m_hWnd, kIdRangeEdit, EM_SETSEL, 0, -1);
    }
    return false;
  }
  m_pBlock->dwTiling = m_dwTiling;
  m_pBlock->dwTileCount = Across(m_dwTiling) * Down(m_dwTiling);
  m_pBlock->wPrintFormat = m_wFormat;
  m_pBlock->wPrintRange = m_wRange;
  std::memcpy(m_pBlock->szPageRange, m_szRange, sizeof(m_pBlock->szPageRange));
  m_pBlock->szPageRange[sizeof(m_pBlock->szPageRange) - 1] = '\0';
  if (m_dwTiling != kPosterNoTiling) ApplyPosterToMain();
  return true;
}

// Brings the main settings into line with a poster. The unequal tilings print on A3, the others on
// the page's own paper; layout, scaling, duplex, booklet, cover and similar settings then get
// fixed values. The earlier values are not kept.
void ApiControlSetPoster::ApplyPosterToMain() {
  CApiPrinterData* pData = PrinterData();
  if (!m_pMain || !pData) return;
  PDMAIN& m = *m_pMain;
  const bool bOtherPaper = m_dwTiling == Tiling(1, 2) || m_dwTiling == Tiling(2, 1) || m_dwTiling == Tiling(2, 4) ||
                           m_dwTiling == Tiling(4, 2);
  if (bOtherPaper) {
    // The block wants the position of the record in the media size section, not the paper id,
    // hence the search.
    WORD wA3 = 0;
    const INT nCount = pData->GetMDRecordCount(kSectionMediaSizes);
    for (INT i = 0; i < nCount; ++i) {
      const MDMediaSizeRecord* p = MediaSize(pData, static_cast<WORD>(i));
      if (p && p->wValueId == kPaperA3) {
        wA3 = static_cast<WORD>(i);
        break;
      }
    }
    m.Paper.wDestPaperSizeIdx = wA3;
    m.dwPrintSize &= ~(1u << 31);
  } else {
    m.Paper.wDestPaperSizeIdx = m.Paper.wPaperSizeIdx;
    m.dwPrintSize |= 1u << 31;
  }
  m.Nup.wPagesPerSheet = 1;
  m.Nup.dwFlags &= ~0xFu;
  m.Nup.wSpacing = 30;
  m.Nup.wOrder = 12;
  m.Binding.dGutter = 0;
  m.Binding.dGutterY = 0;
  m.dwPrintSize &= ~(1u << 6);
  m.wFitScale = 100;
  m.Scale.wScalePercent = 100;
  m.Duplex.wFlags &= static_cast<WORD>(~1u);
  // Keeps the top two bits and sets the rest to 2: 0x8001 becomes 0x8002.
  m.Duplex.wDuplex = static_cast<WORD>((m.Duplex.wDuplex & 0xC000u) + 2);
  // The public DEVMODE has its own duplex field, where 1 means single-sided, so it is changed
  // together with the private one.
  if (m_pDevMode) m_pDevMode->dmDuplex = 1;
  m.Booklet.wFlags &= static_cast<WORD>(~1u);
  m.Cover.dwFlags &= ~1u;
  m.Insert.dwFlags &= ~1u;
  m.Interleave.dwFlags &= ~1u;
  m.wMoirePrevention = 0;
}

// Both buffers must hold 260 characters. A missing string leaves both empty and still returns
// true; false means a null buffer.
bool ApiControlSetPoster::LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) {
  if (!pszWide || !pszNarrow) return false;
  pszWide[0] = 0;
  pszNarrow[0] = 0;
  CApiPrinterData* pData = PrinterData();
  if (pData && pData->GetString(nStringId, pszWide, 260, nullptr, 0) > 0) pszWide[259] = 0;
  WideCharToMultiByte(m_uCodePage, 0, pszWide, -1, pszNarrow, 260, nullptr, nullptr);
  pszNarrow[259] = '\0';
  return true;
}

// ---- Preview ----------------------------------------------------------------

void ApiControlSetPoster::ReadPaperSizes() {
  // An index below the count of media records names a model size; from the count on it names a
  // custom one. With 40 records, index 42 is custom record 2, whose bytes start at 96, with the
  // width at 128 and the height at 132. If a size can't be found, the value from before stays.
  CApiPrinterData* pData = PrinterData();
  if (!pData || !m_pMain) return;
  const INT nCount = std::max(0, pData->GetMDRecordCount(kSectionMediaSizes));
  // The custom sizes: the user's own when this is a client that keeps them
  // per user, else the printer's.
  std::vector<BYTE> custom;
  DWORD dwCustom = 0, cb = sizeof(dwCustom);
  const bool bUser = pData->IsThisClient() && m_pMain->bCustomSizesPerUser;
  auto read = [&](LPCSTR pszName, void* p, DWORD* pcb) {
    return bUser ? pData->GetUserReg(pszName, p, pcb) : pData->GetPrinterRegData(pszName, p, pcb);
  };
  // The limits keep a bad count from causing a huge allocation: 999 records take 47952 bytes.
  if (read("JtCPSCount", &dwCustom, &cb) && dwCustom > 0 && dwCustom < 1000) {
    custom.resize(static_cast<size_t>(dwCustom) * kCustomPaperRecord);
    DWORD cbData = static_cast<DWORD>(custom.size());
    if (!read("JtCPSData", custom.data(), &cbData)) custom.clear();
    // Cuts the buffer down to the whole records that were read: 100 bytes returned for three
    // records leave 96, which is two.
    custom.resize(std::min<size_t>(custom.size(), cbData) / kCustomPaperRecord * kCustomPaperRecord);
  }
  auto sizeOf = [&](WORD wIndex, LONG* pW, LONG* pH) {
    if (wIndex < nCount) {
      if (const MDMediaSizeRecord* p = MediaSize(pData, wIndex)) {
        *pW = p->sWidth;
        *pH = p->sLength;
      }
      return;
    }
    const size_t i = static_cast<size_t>(wIndex - nCount);
    if ((i + 1) * kCustomPaperRecord > custom.size()) return;  // none read: the sizes stay
    DWORD w = 0, h = 0;
    std::memcpy(&w, custom.data() + i * kCustomPaperRecord + 32, 4);
    std::memcpy(&h, custom.data() + i * kCustomPaperRecord + 36, 4);
    *pW = static_cast<LONG>(w);
    *pH = static_cast<LONG>(h);
  };
  sizeOf(m_pMain->Paper.wPaperSizeIdx, &m_lPrintWidth, &m_lPrintHeight);
  sizeOf(m_pMain->Paper.wDestPaperSizeIdx, &m_lPaperWidth, &m_lPaperHeight);
}

// Draws into a memory bitmap in the order grey ground, picture tiles, numbers, and copies it to
// the screen in one go, which avoids flicker. If the picture can't be loaded, the ground and the
// numbers still appear.
void ApiControlSetPoster::PaintPreview(HDC hdc, const RECT& rcFrame) {
  const LONG fw = rcFrame.right - rcFrame.left, fh = rcFrame.bottom - rcFrame.top;
  if (fw <= 0 || fh <= 0) return;
  HDC hdcMem = CreateCompatibleDC(hdc);
  HBITMAP hMem = hdcMem ? CreateCompatibleBitmap(hdc, fw, fh) : nullptr;
  if (!hMem) {
    if (hdcMem) DeleteDC(hdcMem);
    return;
  }
  HGDIOBJ hOld = SelectObject(hdcMem, hMem);
  const RECT all{0, 0, fw, fh};
  HBRUSH hGrey = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
  FillRect(hdcMem, &all, hGrey);
  DeleteObject(hGrey);

  // The sample picture.
  const bool bColour = ModelHeader(m_pModelHeader).IsColorDevice();
  CxImage picture;
  HRSRC hRes = FindResourceW(m_hModule, MAKEINTRESOURCEW(bColour ? kPictureColour : kPictureGrey), u"PNGS");
  HBITMAP hPicture = nullptr;
  if (hRes && picture.LoadResource(hRes, CXIMAGE_FORMAT_PNG, m_hModule)) hPicture = picture.MakeBitmap(hdc);
  const LONG pw = static_cast<LONG>(picture.GetWidth()), ph = static_cast<LONG>(picture.GetHeight());

  // At least one tile each way, since both counts are divisors below.
  const DWORD a = std::max<DWORD>(1, Across(m_dwTiling)), d = std::max<DWORD>(1, Down(m_dwTiling));
  const bool bPortrait = !m_pDevMode || m_pDevMode->dmOrientation != 2;
  // Width over height of the page as it lies; landscape turns the stored sizes round. Without
  // known sizes the proportions of A4 are used.
  const double aspect = (m_lPrintWidth > 0 && m_lPrintHeight > 0)
                            ? (bPortrait ? static_cast<double>(m_lPrintWidth) / m_lPrintHeight
                                         : static_cast<double>(m_lPrintHeight) / m_lPrintWidth)
                            : 210.0 / 297.0;
  // Fits the page by width first and by height if it is then too tall. A frame of 141 by 150
  // leaves a box of 100 by 100; A4 portrait would be 141 high, so it becomes 70 by 100.
  const LONG boxW = fw - 41, boxH = fh - 50;
  LONG W = boxW, H = static_cast<LONG>(boxW / aspect);
  if (H > boxH) {
    H = boxH;
    W = static_cast<LONG>(boxH * aspect);
  }
  // Tiles are drawn 4 pixels apart, which widens the picture by 4 * (a - 1). Moving the start back
  // by half of that keeps it centred: 3 across have 8 pixels of gaps and start 4 further left.
  LONG x = std::max<LONG>(0, (fw - W) / 2) - (2 * static_cast<LONG>(a) - 2);
  LONG y = std::max<LONG>(0, (fh - H) / 2) - (2 * static_cast<LONG>(d) - 2);
  if (hPicture && pw > 0 && ph > 0) {
    HDC hdcPic = CreateCompatibleDC(hdc);
    HGDIOBJ hOldPic = SelectObject(hdcPic, hPicture);
    SetStretchBltMode(hdcMem, COLORONCOLOR);
    for (DWORD j = 0; j < d; ++j) {
      LONG left = 0;
      for (DWORD k = 0; k < a; ++k) {
        // Whole pixels only: a width of 100 over 3 tiles gives 33 each, so they start at x, x + 37
        // and x + 74 with the gaps included.
        const LONG tw = W / static_cast<LONG>(a), th = H / static_cast<LONG>(d);
        StretchBlt(hdcMem, x + 4 * static_cast<LONG>(k) + left, y + 4 * static_cast<LONG>(j) + H * static_cast<LONG>(j) / static_cast<LONG>(d),
                   tw, th, hdcPic, pw * static_cast<LONG>(k) / static_cast<LONG>(a), ph * static_cast<LONG>(j) / static_cast<LONG>(d),
                   pw / static_cast<LONG>(a), ph / static_cast<LONG>(d), SRCCOPY);
        left += tw;
      }
    }
    SelectObject(hdcPic, hOldPic);
    DeleteDC(hdcPic);
  }
  if (hPicture) DeleteObject(hPicture);

  // Tile numbers when the poster has more than one row and column.
  if (a != 1 && d != 1) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    LOGFONTW lf{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) lf = ncm.lfMenuFont;
    // Stands in when the system's menu font could not be read and lf is still all zero.
    if (lf.lfHeight == 0) lf.lfHeight = -12;
    lf.lfWeight = 800;
    lf.lfItalic = 0;
    // Up to 3 by 3 the tiles have room for larger digits: a height of -12 becomes -15.
    if (a <= 3 && d <= 3) lf.lfHeight = static_cast<LONG>(lf.lfHeight * 1.25);
    HFONT hFont = CreateFontIndirectW(&lf);
    HGDIOBJ hOldFont = hFont ? SelectObject(hdcMem, hFont) : nullptr;
    SetTextColor(hdcMem, RGB(255, 255, 255));
    SetBkMode(hdcMem, TRANSPARENT);
    DWORD n = 1;
    for (DWORD j = 0; j < d; ++j)
      for (DWORD k = 0; k < a; ++k, ++n) {
        // Numbers of two digits are wider and start nearer the tile's left edge. Tile 2 of 4
        // across in a width of 200 starts its number at 200 * 1.4 / 4 = 70, plus the gap of 4.
        const double f = n >= 10 ? 0.3 : 0.4;
        const LONG tx = x + 4 * static_cast<LONG>(k) + static_cast<LONG>(W * (k + f) / a);
        const LONG ty = y + 4 * static_cast<LONG>(j) + static_cast<LONG>(H * (j + f) / d);
        WCHAR number[8];
        const int cch = wnsprintfW(number, 8, u"%u", static_cast<unsigned>(n));
        TextOutW(hdcMem, tx, ty, number, cch);
      }
    if (hOldFont) SelectObject(hdcMem, hOldFont);
    if (hFont) DeleteObject(hFont);
  }
  BitBlt(hdc, rcFrame.left, rcFrame.top, fw, fh, hdcMem, 0, 0, SRCCOPY);
  // A bitmap can't be deleted while selected into a device context, so the old one goes back
  // first.
  SelectObject(hdcMem, hOld);
  DeleteObject(hMem);
  DeleteDC(hdcMem);
}

// Draws the bitmap centred and unscaled: in a control 100 wide, a logo of 60 starts 20 from the
// left. Models with the flag tested here show no logo.
void ApiControlSetPoster::PaintLogo(HDC hdc, const RECT& rc) {
  if (ModelHeader(m_pModelHeader).Has(model_header::kNoPagePictures)) return;
  auto hLogo = static_cast<HBITMAP>(LoadImageW(m_hModule, MAKEINTRESOURCEW(kBitmapLogo), IMAGE_BITMAP, 0, 0, 0));
  if (!hLogo) return;
  BITMAP bm{};
  GetObjectW(hLogo, sizeof(bm), &bm);
  HDC hdcLogo = CreateCompatibleDC(hdc);
  HGDIOBJ hOld = SelectObject(hdcLogo, hLogo);
  const LONG x = rc.left + (rc.right - rc.left - bm.bmWidth) / 2, y = rc.top + (rc.bottom - rc.top - bm.bmHeight) / 2;
  BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, hdcLogo, 0, 0, SRCCOPY);
  SelectObject(hdcLogo, hOld);
  DeleteDC(hdcLogo);
  DeleteObject(hLogo);
}

// Finds the object through the window's user data. Messages that arrive before WM_INITDIALOG, or
// after the destructor has cleared the pointer, get the default handling.
INT_PTR ApiControlSetPoster::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    // lParam is the this pointer that GetSize or Show passed at creation.
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, lParam);
    return TRUE;
  }
  auto* pTab = reinterpret_cast<ApiControlSetPoster*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!pTab) return FALSE;
  switch (uMsg) {
    case WM_DRAWITEM: {
      const auto* pDraw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!pDraw) return FALSE;
      if (pDraw->CtlID == kIdPreview) pTab->PaintPreview(pDraw->hDC, pDraw->rcItem);
      else if (pDraw->CtlID == kIdLogo) pTab->PaintLogo(pDraw->hDC, pDraw->rcItem);
      else return FALSE;
      return TRUE;
    }
    case WM_COMMAND:
      pTab->OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HELP:
    // Reported as handled without doing anything, so the default help and context menu handling
    // does not follow.
    case WM_CONTEXTMENU: return TRUE;
    default: return FALSE;
  }
}
