// The Watermark tab (watermark_page.h).
#include "watermark/watermark_page.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/input_error.h"
#include "framework/model_header.h"
#include "framework/page_list.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_module_api.h"
#include "framework/password_cipher.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/password_dlg.h"
#include "platform/commctrl.h"
#include "platform/commctrl_updown.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "platform/winuser_metrics.h"
#include "platform/wingdi_text.h"
#include "watermark/watermark_preview.h"

using namespace wmpage;

namespace {

// The ids in this block are handed to the printer data's GetString, mostly by way of
// LoadResString, so a changed number changes the text the user sees without any compile error.
constexpr UINT kStrCaption = 9;
constexpr UINT kStrNoWatermark = 1839;
constexpr UINT kStrPredefined1 = 1910;
constexpr UINT kStrPredefined2 = 1911;
constexpr UINT kStrPredefined3 = 1913;
constexpr UINT kStrPredefinedJa = 1914;
constexpr UINT kStrDeleteQuestion = 1812;
constexpr UINT kStrDeleteCaption = 1813;
constexpr UINT kStrNoName = 1816;
constexpr UINT kStrNoContent = 1817;
constexpr UINT kStrNameExists = 1818;
constexpr UINT kStrNameReserved = 1819;
constexpr UINT kStrFormat = 9003;
constexpr UINT kStrSavePending = 9005;
constexpr UINT kStrBadPageList = 520;
constexpr UINT kStrPageModeFirst = 1806;
constexpr DWORD kHelpContext = 4503;
// Store indices 0 to 3 are the predefined watermarks. The list is filled from the highest index
// down, which puts them at its end, and the tests against "count - kPredefinedCount" rely on that.
constexpr INT kPredefinedCount = 4;
constexpr INT kLanguageJapanese = 17;
// A setup with this bPdlId makes RefreshPage switch the watermark off and grey the list.
constexpr BYTE kPdlClassNoWatermark = 4;
// UpdatePageModeControls counts the page as locked only when this bit and kSetupLockB are both
// set.
constexpr DWORD kSetupLockA = 0x800000;
constexpr DWORD kSetupLockB = 0x100000;
constexpr DWORD kPdMainPosterBit = 1u << 28;
// The setup's lock bits an ID-tracking unlock lifts.
constexpr DWORD kUnlockedSetupBits = 0x100000 | 0x80000 | 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x800000;
constexpr DWORD kPosterOneTile = 0x00010001;
// The length includes the terminator, so a name or text holds at most kNameChars - 1 characters,
// the limit InitPage sets on both edits.
constexpr size_t kNameChars = kWMarkNameChars;

// Label control and its string.
constexpr struct {
  INT nCtrl;
  UINT uString;
} kLabels[] = {{1779, 1852}, {1061, 8999}, {1075, 1766}, {1040, 8991}, {1087, 9001}, {1074, 1805},
               {1057, 942},  {1058, 956},  {1095, 1831}, {1132, 1832}, {1105, 1856}, {1124, 8993},
               {1127, 1857}, {1077, 8996}, {1078, 8997}, {1018, 815},  {1122, 1829}, {1780, 1851},
               {1062, 3527}, {1019, 6230}, {1123, 8994}, {1020, 8995}, {1130, 1858}};

// Works in place. Trailing blanks go first, so a string of blanks alone is already empty before
// the leading ones are counted. With "  ab " the first loop leaves n = 4, lead becomes 2, and
// three characters are moved: 'a', 'b' and the terminator.
void TrimBlanks(LPWSTR psz) {
  size_t n = 0;
  while (psz[n]) ++n;
  while (n > 0 && (psz[n - 1] == u' ' || psz[n - 1] == u'\t')) psz[--n] = 0;
  size_t lead = 0;
  while (psz[lead] == u' ' || psz[lead] == u'\t') ++lead;
  // The source and target ranges overlap, hence memmove. The + 1 carries the terminator along.
  if (lead) std::memmove(psz, psz + lead, (n - lead + 1) * sizeof(WCHAR));
}

// Folds only A to Z, so accented and non-Latin letters must match exactly. The end test comes
// after the comparison, which means both strings have ended when it returns true.
bool SameNoCase(LPCWSTR a, LPCWSTR b) {
  for (;; ++a, ++b) {
    WCHAR ca = *a, cb = *b;
    if (ca >= u'A' && ca <= u'Z') ca = static_cast<WCHAR>(ca - u'A' + u'a');
    if (cb >= u'A' && cb <= u'Z') cb = static_cast<WCHAR>(cb - u'A' + u'a');
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

bool SameExact(LPCWSTR a, LPCWSTR b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

// Copies at most N - 1 characters and zeroes the rest of the array. A null source gives an
// all-zero array. Clearing the tail matters for the working block, which CanApply copies whole
// into the DEVMODE: nothing of a longer former name stays behind the terminator.
template <size_t N>
void CopyWide(WCHAR (&dst)[N], LPCWSTR src) {
  size_t i = 0;
  for (; i + 1 < N && src && src[i]; ++i) dst[i] = src[i];
  for (; i < N; ++i) dst[i] = 0;
}


}  // namespace

ApiControlSetWatermark::ApiControlSetWatermark() = default;

ApiControlSetWatermark::~ApiControlSetWatermark() {
  m_pStore.reset();
  // The IsWindow tests here and below allow for windows that already went down together with their
  // parent.
  if (m_hTip && IsWindow(m_hTip)) DestroyWindow(m_hTip);
  for (HBITMAP h : m_aStyleBitmaps) DeleteObject(h);
  if (m_hDragStrip) DeleteObject(m_hDragStrip);
  if (m_hDialogFont) DeleteObject(m_hDialogFont);
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  // The labels use this font through WM_SETFONT without owning it, so it is deleted after the page
  // window. The holder goes last because the page may still be its child.
  if (m_hLabelFont) DeleteObject(m_hLabelFont);
  if (m_hHolder && IsWindow(m_hHolder)) DestroyWindow(m_hHolder);
}

// Null without a host; the result belongs to the host and is not released here.
CApiPrinterData* ApiControlSetWatermark::PrinterData() const {
  return m_pHost ? m_pHost->GetPrinterData() : nullptr;
}

// The templates' module: the one the host gave, else the printer data's
// resource module (loaded with its first string).
HINSTANCE ApiControlSetWatermark::ResourceInstance() {
  if (m_hResource) return m_hResource;
  CApiPrinterData* pData = PrinterData();
  if (!pData) return nullptr;
  if (!pData->GetResourceModule()) {
    // The text itself is not used. The call is made for its side effect on the resource module,
    // and the buffers exist because LoadResString refuses null ones.
    WCHAR sz[260];
    char narrow[260];
    LoadResString(kStrCaption, sz, narrow);
  }
  return pData->GetResourceModule();
}

// The language's template, the older systems' page when the resource
// module has no such template.
UINT ApiControlSetWatermark::PageTemplate() {
  const UINT uId = GetTemplateId();
  HINSTANCE hRes = ResourceInstance();
  // Probing for the template first means that a missing one leads to the fallback instead of a
  // failed dialog creation. An id of 0 takes the fallback as well.
  if (uId && hRes && FindResourceW(hRes, MAKEINTRESOURCEW(uId), RT_DIALOG)) return uId;
  return kTemplateId;
}

// Measuring the page requires the real window, so this call may create it, hidden. Show later
// moves the same window to its true parent. Without a resource module the size stays 0 by 0.
void ApiControlSetWatermark::GetSize(SIZE* pSize) {
  if (!pSize) return;
  pSize->cx = pSize->cy = 0;
  HINSTANCE hRes = ResourceInstance();
  // The page is made under a hidden popup of its own until the sheet shows
  // it (a child page needs a parent).
  if (!m_hWnd && hRes && !m_hHolder)
    m_hHolder = CreateWindowExW(WS_EX_TOOLWINDOW, u"Static", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                nullptr);
  if (!m_hWnd && hRes && m_hHolder)
    m_hWnd = CreateDialogParamW(hRes, MAKEINTRESOURCEW(PageTemplate()), m_hHolder, PageProc,
                                reinterpret_cast<LPARAM>(this));
  RECT rc{};
  if (m_hWnd && GetWindowRect(m_hWnd, &rc)) {
    pSize->cx = rc.right - rc.left;
    pSize->cy = rc.bottom - rc.top;
  }
}

void ApiControlSetWatermark::GetDefaultExtent(SIZE* pExtent) {
  if (!pExtent) return;
  pExtent->cx = 155;
  pExtent->cy = 150;
}

// Only remembers the place. Show applies it, so a call made while the page is visible moves
// nothing until the next Show.
void ApiControlSetWatermark::SetPosition(INT x, INT y) {
  m_x = x;
  m_y = y;
}

void ApiControlSetWatermark::SetPageIndex(INT nPageIndex, INT nSubIndex) {
  m_nPageIndex = nPageIndex;
  m_nSubIndex = nSubIndex;
}

// Accepts id 0 or the watermark block's id with exactly 4 bytes of data, and returns 8 for
// accepted and -1 for refused data. The handle decides which module the template comes from, so it
// has to arrive before GetSize or Show creates the page.
INT ApiControlSetWatermark::SetPluginData(DWORD dwId, const void* pData, INT cbData) {
  if ((dwId != 0 && dwId != kBlockIdWatermark) || cbData != 4 || !pData) return -1;
  // The data is the resource module's instance handle.
  std::uint32_t value = 0;
  // Copied byte by byte because the caller's pointer need not be aligned for a 32-bit read.
  std::memcpy(&value, pData, sizeof(value));
  m_hResource = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(value));
  return 8;
}

// Both buffers must hold 260 characters; the sizes are assumed, not passed. A string that cannot
// be found leaves both empty and still returns true. False means that a pointer was null.
bool ApiControlSetWatermark::LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) {
  if (!pszWide || !pszNarrow) return false;
  pszWide[0] = 0;
  pszNarrow[0] = 0;
  if (CApiPrinterData* pData = PrinterData()) pData->GetString(nStringId, pszWide, 260, nullptr, 0);
  // Terminated by force before the conversion below, which reads up to the terminator.
  pszWide[259] = 0;
  WideCharToMultiByte(CP_ACP, 0, pszWide, -1, pszNarrow, 260, nullptr, nullptr);
  pszNarrow[259] = 0;
  return true;
}

// With a parent the page is created or moved there, set up and shown. With a null parent it is
// hidden but kept, so a later call can show the same window again.
bool ApiControlSetWatermark::Show(HWND hParent) {
  if (hParent) {
    // Forces InitPage to run in full for the new parent, which includes making a new store and
    // loading the list again.
    m_bInitialised = false;
    // The former parent may have destroyed the page along with itself, which leaves a handle that
    // no longer names a window.
    if (m_hWnd && !IsWindow(m_hWnd)) m_hWnd = nullptr;
    if (m_hWnd) {
      SetParent(m_hWnd, hParent);
    } else {
      HINSTANCE hRes = ResourceInstance();
      m_hWnd = CreateDialogParamW(hRes, MAKEINTRESOURCEW(PageTemplate()), hParent, PageProc,
                                  reinterpret_cast<LPARAM>(this));
      if (!m_hWnd) return false;
    }
    // PageProc finds the object through this pointer and ignores nearly all messages until it is
    // set. It must therefore stand before InitPage, whose control changes send notifications back
    // to the page.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowPos(m_hWnd, nullptr, m_x, m_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    InitPage();
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
  }
  // Does nothing for a page already set up. A window that GetSize made and that was never shown
  // gets its setup here.
  InitPage();
  if (!m_hWnd) return false;
  ShowWindow(m_hWnd, SW_HIDE);
  return true;
}

// The three pointers lead into data held by the printer data and are not owned here. RefreshPage
// takes them again on a full refresh instead of relying on old ones. False means that at least one
// is missing.
bool ApiControlSetWatermark::TakeViews() {
  CApiPrinterData* pData = PrinterData();
  if (!pData) return false;
  m_pDevMode = pData->GetDevModeW();
  m_pMain = reinterpret_cast<PDMAIN*>(pData->GetMainPrivateData());
  m_pSetup = pData->GetPrinterSetup();
  return m_pDevMode && m_pMain && m_pSetup;
}


// The labels in the page's font (made once, in the face, size and character
// set ChooseDialogFont chose) with their texts; a 9-point font makes each label 2
// pixels taller.
void ApiControlSetWatermark::SetLabelTexts() {
  if (!m_hLabelFont) {
    const HDC hdc = GetDC(nullptr);
    const int nDpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (hdc) ReleaseDC(nullptr, hdc);
    LOGFONTW lf{};
    // A negative height asks for the character height without the internal leading. Nine points at
    // 96 dpi give MulDiv(9, 96, 72) = 12, so lfHeight is -12.
    lf.lfHeight = -MulDiv(m_font.wPoints, nDpi, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(m_font.dwCharset);
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_EMBEDDED;
    lf.lfQuality = PROOF_QUALITY;
    // Stops one short of LF_FACESIZE; the zeroed structure supplies the terminator for a face name
    // that is cut off.
    for (size_t i = 0; m_font.pszFace[i] && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = m_font.pszFace[i];
    m_hLabelFont = CreateFontIndirectW(&lf);
    DebugPrint("m_hSmallFont = %d    Error = %d\n", m_hLabelFont ? 1 : 0, static_cast<int>(GetLastError()));
  }
  for (const auto& l : kLabels) {
    HWND hLabel = GetDlgItem(m_hWnd, l.nCtrl);
    if (m_hLabelFont && hLabel) SendMessageW(hLabel, WM_SETFONT, reinterpret_cast<WPARAM>(m_hLabelFont), TRUE);
    WCHAR sz[400] = {};
    if (CApiPrinterData* pData = PrinterData()) pData->GetString(l.uString, sz, 400, nullptr, 0);
    sz[399] = 0;
    SetDlgItemTextW(m_hWnd, l.nCtrl, sz);
    RECT rc{};
    if (m_font.wPoints == 9 && hLabel && zv::ui::GetDlgItemClientRect(m_hWnd, l.nCtrl, &rc))
      SetWindowPos(hLabel, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top + 2,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The order matters: the views and the working block come first, then the store, then RefreshPage,
// which selects the current definition that the field and state updates after it work from. The
// layout call comes last because it moves controls that must already exist.
void ApiControlSetWatermark::InitPage() {
  if (m_bInitialised || !m_hWnd) return;
  ChooseDialogFont();
  SetKeyLetters();
  SetLabelTexts();
  SendDlgItemMessageW(m_hWnd, kName, EM_LIMITTEXT, kNameChars - 1, 0);
  SendDlgItemMessageW(m_hWnd, kText, EM_LIMITTEXT, kNameChars - 1, 0);
  SendDlgItemMessageW(m_hWnd, kImagePath, EM_LIMITTEXT, kWMarkImagePathChars - 1, 0);
  // Leaves m_bInitialised false, so the next Show tries the setup again.
  if (!TakeViews() || !LoadWorkingBlock()) return;
  CApiPrinterData* pData = PrinterData();
  m_bClient = pData->IsThisClient();
  // m_pCurrent points into the store's nodes, so replacing the store calls for a new selection.
  // RefreshPage makes it below by filling the list.
  m_pStore = std::make_unique<CWMarkLinkFromToReg>(pData, &m_pMain->header, 0);
  if (!m_pStore->LoadList()) DebugPrint("ApiControlSetWatermark: the watermark list did not load\n");
  m_pWorking->dwReserved144 = 0;
  // Write permission on the printer is not needed when m_bState is set.
  m_bMayChange = m_bState != 0 || pData->HasWritePermission();
  ShowWindow(GetDlgItem(m_hWnd, kDefault), m_bState ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(m_hWnd, kHelp), SW_HIDE);
  InitControls();
  SubclassToolBar();
  CreateLockPicture();
  RefreshPage(false);
  m_bDragging = false;
  m_bRepaintFields = true;
  // While m_bUpdate is false, an EN_CHANGE from an edit is taken as the page's own writing: it
  // neither enables Save nor marks the page as changed. Methods that fill fields switch it off and
  // put it back.
  m_bUpdate = true;
  m_nPreviewCellWidth = m_nPreviewCellHeight = 0;
  RefreshAllFields();
  CreateDragModeButtons();
  UpdateControlStates();
  UpdatePageModeControls();
  UpdateRestoreOffer();
  SetFocus(GetDlgItem(m_hWnd, kList));
  ApplyLanguageFixes();
  // The resource module lays the controls out after the older page's
  // template, whichever template the page took.
  if (HMODULE hRes = pData->GetResourceModule()) {
    // The export is optional. A module without it leaves the controls where the template put them.
    if (auto pfn = reinterpret_cast<PFN_RELAYOUTDLG_CONTROLS>(GetProcAddress(hRes, kReLayOutDlgControlsExport)))
      pfn(m_hWnd, kLayoutTemplateId, m_pHost);
  }
  // Set only after every step has run, because an early return above must not count as done.
  m_bInitialised = true;
}

// Strings 1806 to 1809 stand for the modes 0 to 3. Each entry carries its mode as item data, and
// the mode is read back from there, so the entry's position in the list does not matter.
void ApiControlSetWatermark::FillPageModeList() {
  HWND hModes = GetDlgItem(m_hWnd, kPageMode);
  SendMessageW(hModes, CB_RESETCONTENT, 0, 0);
  for (INT i = 0; i < 4; ++i) {
    WCHAR sz[260];
    char narrow[260];
    LoadResString(kStrPageModeFirst + static_cast<UINT>(i), sz, narrow);
    RemoveMnemonic(m_wLanguage, sz);
    const LRESULT n = SendMessageW(hModes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    // A negative n is the combo box's error result and names no entry to attach data to.
    if (n >= 0) SendMessageW(hModes, CB_SETITEMDATA, static_cast<WPARAM>(n), i);
  }
}

// bFull also takes the printer data's pointers again and reloads the store; otherwise only the
// controls are brought into line with the working block. Either way the list is filled again,
// which selects a definition anew after the old nodes are freed.
void ApiControlSetWatermark::RefreshPage(bool bFull) {
  if (!m_pWorking) return;
  m_bOn = m_pWorking->Enabled != 0;
  // Clearing m_bOn is enough to switch the watermark off: FillWatermarkList then picks entry 0,
  // and SelectWatermark clears Enabled in the working block.
  if (m_pSetup && m_pSetup->bPdlId == kPdlClassNoWatermark) {
    m_bOn = false;
    EnableWindow(GetDlgItem(m_hWnd, kList), FALSE);
  }
  if (bFull) {
    if (!TakeViews()) return;
    if (!m_pWorking && !LoadWorkingBlock()) return;
    if (m_pStore) {
      m_pStore->FreeList();
      m_pStore->LoadList();
    }
  }
  SendDlgItemMessageW(m_hWnd, kPageList, EM_LIMITTEXT, kPageListChars, 0);
  FillWatermarkList();
  if (m_pStore) m_pStore->FixColours();
  CheckDlgButton(m_hWnd, kCover, m_pWorking->OnCover ? BST_CHECKED : BST_UNCHECKED);
  // Without the right to change settings, the controls for choosing, adding, deleting and page
  // selection are greyed, whatever the working block holds.
  if (!m_bMayChange) {
    for (INT id : {1074, kList, kNew, kDelete, 1008, kPageModeLabel, kPageMode, kPageList, kPageListLabel, kCover})
      EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
  }
  // From the first full refresh on, MarkChanged records changes. What the page does to its
  // controls during setup is not counted.
  if (bFull) m_bFirstLoad = false;
}

// Takes the new main data and DEVMODE pointers and reloads the list. The page's working block is
// not read again here, so the selection is made from the copy the page already holds.
void ApiControlSetWatermark::DevModeChanged(CApiPrinterData* pPrinterData) {
  if (!m_pHost || !pPrinterData) return;
  m_pMain = reinterpret_cast<PDMAIN*>(pPrinterData->GetMainPrivateData());
  m_pDevMode = pPrinterData->GetDevModeW();
  if (!m_pMain || !m_pDevMode) return;
  if (m_pStore) {
    m_pStore->FreeList();
    m_pStore->LoadList();
  }
  if (m_pWorking && m_hWnd) RefreshPage(false);
}

// Returns true on every path, even when the views are missing and nothing was refreshed.
bool ApiControlSetWatermark::Activate(UINT /*nCtrlId*/) {
  // The lock picture goes once the setup's lock is off.
  if (m_hWnd && m_pSetup && !(m_pSetup->sAdminFlags.dwFlags & 0x100000u))
    if (HWND hLock = GetDlgItem(m_hWnd, kLockPicture)) DestroyWindow(hLock);
  if (!TakeViews() || !m_pWorking) return true;
  // Goes first because it sets m_pCurrent, on which the state updates below depend.
  RefreshPage(true);
  RefreshAllFields();
  UpdateControlStates();
  UpdatePageModeControls();
  UpdateRestoreOffer();
  InvalidatePreview();
  return true;
}

// The list is checked only for an enabled watermark in page mode 3. In any other case the method
// accepts without reading the edit. Typing is checked character by character in OnCommand; this is
// the test of the finished list, made before the page is left or applied.
bool ApiControlSetWatermark::CheckPageListEdit() {
  if (!m_pWorking || !m_pWorking->Enabled || m_pWorking->PageMode != 3) return true;
  char sz[41] = {};
  GetDlgItemTextA(m_hWnd, kPageList, sz, 41);
  sz[40] = 0;
  if (CheckPageList(sz)) return true;
  MessageBeep(0);
  Message(kStrBadPageList, kStrCaption, MB_OK | MB_ICONWARNING);
  HWND hEdit = GetDlgItem(m_hWnd, kPageList);
  SetFocus(hEdit);
  // Selects the whole list so that typing replaces it.
  SendMessageW(hEdit, EM_SETSEL, 0, -1);
  return false;
}

// False means that the page is not set up or that its page list was refused.
bool ApiControlSetWatermark::DeActivate(UINT /*nCtrlId*/) {
  if (!m_pWorking || !m_pStore) return false;
  // A refused page list marks the page until it is left.
  const bool bAccepted = CheckPageListEdit();
  // Called for both outcomes, so a corrected list also takes back the mark that an earlier refusal
  // set.
  input_error::SetInputError(m_pHost, !bAccepted);
  if (!bAccepted) return false;
  SwitchOffSecurityPackage();
  return true;
}

// cch counts the terminator and must be at least 1. The control keeps its blanks; only the copy is
// trimmed. The result tells whether anything but blanks was entered.
bool ApiControlSetWatermark::ReadTrimmed(INT nCtrlId, LPWSTR pszText, INT cch) {
  pszText[0] = 0;
  GetDlgItemTextW(m_hWnd, nCtrlId, pszText, cch);
  pszText[cch - 1] = 0;
  TrimBlanks(pszText);
  return pszText[0] != 0;
}

// The name must be set, and a text or an image named.
bool ApiControlSetWatermark::CheckEditsBeforeSave() {
  // This check only reads and reports. SaveWatermark repeats the tests on its own and stores the
  // values as it goes.
  WCHAR szName[kNameChars + 1], szText[kNameChars + 1], szPath[kWMarkImagePathChars + 1];
  if (!ReadTrimmed(kName, szName, kNameChars + 1)) {
    Message(kStrNoName, kStrCaption, MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, kName));
    return false;
  }
  const bool bText = ReadTrimmed(kText, szText, kNameChars + 1);
  const bool bPath = ReadTrimmed(kImagePath, szPath, kWMarkImagePathChars + 1);
  if (!bText && !bPath) {
    Message(kStrNoContent, kStrCaption, MB_OK | MB_ICONWARNING);
    // Leads the user to the field that fits the kind of watermark, and to the text when nothing is
    // selected.
    SetFocus(GetDlgItem(m_hWnd, (m_pCurrent && m_pCurrent->bImage) ? kImagePath : kText));
    return false;
  }
  return true;
}

// uStyle chooses the buttons: CanApply offers Yes and No, while changing the selection and making
// a new watermark offer Cancel too. The result is the button's id as MessageBoxW returns it.
INT ApiControlSetWatermark::AskSavePending(UINT uStyle) {
  WCHAR szFormat[260], szArg[260], szCaption[260], szText[520];
  char narrow[260];
  LoadResString(kStrFormat, szFormat, narrow);
  LoadResString(kStrSavePending, szArg, narrow);
  LoadResString(kStrCaption, szCaption, narrow);
  // The format takes the question as its one argument.
  size_t o = 0;
  // The format is filled in by hand within 520 characters, so a long text is cut instead of
  // overrunning. "%s" is replaced wherever it stands and any other '%' is copied as it is: "[%s]"
  // with "Save?" gives "[Save?]".
  for (const WCHAR* p = szFormat; *p && o + 1 < 520; ++p) {
    if (p[0] == u'%' && p[1] == u's') {
      for (const WCHAR* a = szArg; *a && o + 1 < 520; ++a) szText[o++] = *a;
      ++p;
    } else {
      szText[o++] = *p;
    }
  }
  szText[o] = 0;
  return MessageBoxW(m_hWnd, szText, szCaption, uStyle | MB_ICONWARNING);
}

// Runs in a fixed order: save or ask about open edits, copy the selected definition into the
// working block, write that block into the DEVMODE, reset the poster block, then store the list. A
// false result means that an edit was incomplete or could not be saved.
bool ApiControlSetWatermark::CanApply() {
  if (!m_pWorking) return false;
  CApiPrinterData* pData = PrinterData();
  if (!pData) return false;
  if (m_pWorking->Enabled && m_pCurrent) {
    // The Save button doubles as the mark for unsaved edits: the edit handlers enable it and a
    // save disables it. A new watermark counts as unsaved whatever the button's state.
    if (m_bNewPending || IsWindowEnabled(GetDlgItem(m_hWnd, kSave))) {
      if (!CheckEditsBeforeSave()) return false;
      // Answering No ends the call with success at once: the DEVMODE keeps the block it has and
      // the list is not stored.
      if (AskSavePending(MB_YESNO) != IDYES) return true;
      if (!SaveWatermark()) return false;
    }
    // Tested again because a save selects the entry anew and can leave m_pCurrent null.
    if (m_pCurrent) {
      // The block receives its own copy of the definition's values, not just a reference to the
      // list entry.
      const WatermarkRecord& d = *m_pCurrent;
      WatermarkBlock& w = *m_pWorking;
      CopyWide(w.Text, d.szText);
      std::memcpy(w.FontName, d.szFontName, sizeof(w.FontName));
      w.FontName[sizeof(w.FontName) - 1] = 0;
      w.Color = d.crColor;
      w.FontStyle = d.dwValue292;
      // The casts to SHORT keep the low 16 bits, so negative offsets survive: -150 stays -150.
      w.FontSize = static_cast<SHORT>(d.dwSize);
      w.OffsetX = static_cast<SHORT>(d.dwValue304);
      w.OffsetY = static_cast<SHORT>(d.dwValue308);
      w.Angle = static_cast<SHORT>(d.nAngle);
      w.RepeatCount = static_cast<SHORT>(d.dwValue324);
      w.RepeatSpacing = static_cast<SHORT>(d.dwLength);
      w.Centered = d.bWorking;
      w.ExtraFlag = d.bAngleFollowsPaper;
      w.IsImage = d.bImage;
      CopyWide(w.ImagePath, d.szImagePath);
      w.ImageColor = static_cast<INT>(d.dwChoiceIndex);
      w.ImageScale = static_cast<INT>(d.dwValue936);
      w.ImageFit = d.bFlag940;
      w.ImageOpacity = static_cast<INT>(d.dwValue944);
      if (m_pMain) {
        // The extent SelectWatermark measured for a text; both values are 0 for an image.
        m_pMain->nWatermarkTextWidth = m_cxText;
        m_pMain->nWatermarkTextHeight = m_cyText;
      }
    }
  }
  SwitchOffSecurityPackage();
  DEVMODEW* pDevMode = pData->GetDevModeW();
  PrivateBlockHeader* pBlock = pDevMode ? pData->FindPrivateBlockById(pDevMode, kBlockIdWatermark) : nullptr;
  if (pBlock) {
    // The header is copied out before it is read, since a block inside the DEVMODE need not be
    // aligned for direct access.
    PrivateBlockHeader h;
    std::memcpy(&h, pBlock, sizeof(h));
    // Never past the block nor the DEVMODE's private area.
    const DWORD cb = std::min({h.dwSize, static_cast<DWORD>(sizeof(WatermarkBlock)),
                               BytesLeftInPrivateArea(pDevMode, pBlock)});
    // The header in the DEVMODE is left as it stands and only the bytes behind it are replaced. If
    // cb does not reach past the header, the length is 0 and nothing is written.
    std::memcpy(reinterpret_cast<BYTE*>(pBlock) + sizeof(PrivateBlockHeader),
                reinterpret_cast<const BYTE*>(m_pWorking.get()) + sizeof(PrivateBlockHeader),
                cb > sizeof(PrivateBlockHeader) ? cb - sizeof(PrivateBlockHeader) : 0);
  }
  // An enabled watermark sets the poster to a single tile and clears its flag in the main data, so
  // applying one ends the other.
  if (m_pWorking->Enabled && pDevMode) {
    if (PrivateBlockHeader* pPoster = pData->FindPrivateBlockById(pDevMode, kBlockIdPoster)) {
      PrivateBlockHeader h;
      std::memcpy(&h, pPoster, sizeof(h));
      // Both tests are needed: the block must claim the full size, and that many bytes must really
      // be left in the private area.
      if (h.dwSize >= sizeof(PosterBlock) && BytesLeftInPrivateArea(pDevMode, pPoster) >= sizeof(PosterBlock)) {
        auto* pp = reinterpret_cast<PosterBlock*>(pPoster);
        pp->dwTiling = kPosterOneTile;
        pp->dwTileCount = 1;
        if (m_pMain) m_pMain->dwFlags &= ~kPdMainPosterBit;
      }
    }
  }
  // On a client with platform 1 the list is not stored. Elsewhere a failed save is traced, and the
  // call still succeeds because the DEVMODE has already been written.
  if (!(pData->IsThisClient() && pData->GetPlatform() == 1) && m_pStore) {
    if (!m_pStore->SaveList()) DebugPrint("ApiControlSetWatermark: the watermark list was not saved\n");
  }
  return true;
}

// Checks the page list once more and records in the user's registry values that something was
// changed. The settings themselves are written by CanApply. A registry write that fails does not
// stop the apply.
bool ApiControlSetWatermark::OnApply() {
  if (!CheckPageListEdit()) return false;
  if (m_bPluginChanged) {
    if (CApiPrinterData* pData = PrinterData()) {
      const DWORD one = 1;
      if (!pData->SetUserReg("Zv_IsPluginChanged", &one, REG_DWORD, sizeof(one)))
        DebugPrint("ApiControlSetWatermark: Zv_IsPluginChanged was not written\n");
    }
  }
  return true;
}

// The lock picture beside the page's buttons while an ID-tracking password
// is stored and the settings are locked with it.
void ApiControlSetWatermark::CreateLockPicture() {
  // The test for an existing picture keeps a repeated InitPage from adding a second one.
  if (!m_hWnd || GetDlgItem(m_hWnd, kLockPicture) || !m_pSetup) return;
  if (!(m_pSetup->sAdminFlags.dwFlags & 0x800000) || !IsStoredPasswordSet("IDTPassword")) return;
  // Despite its name, rcHelp holds the place of the default button; the picture goes 6 pixels to
  // the right of it.
  RECT rcHelp{};
  if (!zv::ui::GetDlgItemClientRect(m_hWnd, kDefault, &rcHelp)) return;
  // SS_NOTIFY makes the static control report clicks as WM_COMMAND. That is how a click gets to
  // CheckControlAccess with this window's handle.
  HWND hLock = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, rcHelp.right + 6, rcHelp.top,
                               24, 24, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLockPicture)), nullptr,
                               nullptr);
  if (!hLock) return;
  // The page pointer is in place before LockPictureProc takes over, and the former procedure is
  // kept for it.
  SetWindowLongPtrW(hLock, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_pfnLockProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hLock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ApiControlSetWatermark::LockPictureProc)));
}

// A click on the lock picture asks for the ID-tracking password. The
// dialog compares it with the stored one itself and, when they match,
// removes the stored password; the page then finds none stored and lifts
// the setup's locks. A wrong password leaves the stored one and the page
// locked (the dialog has said so).
bool ApiControlSetWatermark::CheckControlAccess(HWND hControl) {
  // PageProc calls this after every command, so the first test lets all controls except the lock
  // picture through. The result is true on every path; the effect lies in the setup's flags and
  // the controls.
  if (!hControl || !m_hWnd || hControl != GetDlgItem(m_hWnd, kLockPicture)) return true;
  if (!IsStoredPasswordSet("IDTPassword")) return true;
  CIDTrkPsdConfDlg dlg;
  dlg.SetOptions(CIDTrkPsdConfDlg::WatermarkOptions());
  const INT_PTR rc = dlg.DoModal(m_hWnd, m_pMain, m_pHost);
  // The typed password is cleared from the setup whatever the dialog returned.
  if (m_pSetup) WipeSecret(m_pSetup->szIDTPasswordEntry, sizeof(m_pSetup->szIDTPasswordEntry));
  // The dialog's result alone does not unlock anything: the stored password must be gone as well.
  if (rc != 1 || IsStoredPasswordSet("IDTPassword")) return true;
  if (m_pSetup) {
    m_pSetup->sAdminFlags.dwFlags &= ~kUnlockedSetupBits;
    if (m_bState) m_pSetup->sAdminFlags.dwFlags &= ~0x80u;
    m_pSetup->sAdminFlags3.dwFlags &= ~2u;
  }
  // Destroyed at once, so the picture matches the lifted lock before the control states are worked
  // out again.
  if (HWND hLock = GetDlgItem(m_hWnd, kLockPicture)) DestroyWindow(hLock);
  UpdateControlStates();
  UpdatePageModeControls();
  return true;
}

INT ApiControlSetWatermark::Message(UINT uTextId, UINT uCaptionId, UINT uStyle) {
  WCHAR szText[260], szCaption[260];
  char narrow[260];
  LoadResString(uTextId, szText, narrow);
  LoadResString(uCaptionId, szCaption, narrow);
  return MessageBoxW(m_hWnd, szText, szCaption, uStyle);
}

// pszName must hold 260 characters. Indices 0 and 1 share one string and are told apart by a
// number: the text followed by " 1" or " 2". In Japanese no number is added and index 1 has a
// string of its own. Index 2 and the remaining indices have one string each.
void ApiControlSetWatermark::PredefinedName(INT nIndex, LPWSTR pszName) {
  char narrow[260];
  CApiPrinterData* pData = PrinterData();
  WORD wLanguage = pData ? pData->GetLanguageId() : 0;
  // A language the user set in the setup wins over the printer data's. The names therefore change
  // with the language, which matters wherever watermarks are looked up by name.
  if (m_pSetup && m_pSetup->bUserSetChange) wLanguage = LOWORD(m_pSetup->dwUserLangID);
  const bool bJapanese = LOBYTE(wLanguage) == kLanguageJapanese;
  switch (nIndex) {
    case 0:
    case 1: {
      LoadResString((nIndex == 1 && bJapanese) ? kStrPredefinedJa : kStrPredefined1, pszName, narrow);
      if (!bJapanese) {
        size_t n = 0;
        while (pszName[n]) ++n;
        // A space, a digit and the terminator must fit: the longest n allowed is 257, which puts
        // the terminator in the last element, 259.
        if (n + 2 < 260) {
          pszName[n] = u' ';
          pszName[n + 1] = nIndex == 0 ? u'1' : u'2';
          pszName[n + 2] = 0;
        }
      }
      break;
    }
    case 2:
      LoadResString(kStrPredefined2, pszName, narrow);
      break;
    default:
      LoadResString(kStrPredefined3, pszName, narrow);
      break;
  }
}

// Entry 0 is always "no watermark". The stored ones follow, and the method ends by selecting the
// entry that matches the working block, which also sets m_pCurrent.
void ApiControlSetWatermark::FillWatermarkList() {
  if (!m_pWorking || !m_pHost || !m_hWnd) return;
  HWND hList = GetDlgItem(m_hWnd, kList);
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  WCHAR sz[260];
  char narrow[260];
  LoadResString(kStrNoWatermark, sz, narrow);
  SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
  INT nSelect = 0;
  bool bByName = false;
  const INT nCount = m_pStore ? static_cast<INT>(m_pStore->GetCount()) : 0;
  // Running backwards puts the newest entry on top and the predefined four at the bottom. With six
  // stored and none skipped, index 5 becomes entry 1 and index 0 becomes entry 6. NewWatermark and
  // CommitWatermark depend on this when they place a new one at entry 1.
  for (INT i = nCount - 1; i >= 0; --i) {
    WatermarkNode* pNode = m_pStore->GetAt(i);
    if (!pNode) continue;
    if (i < kPredefinedCount)
      PredefinedName(i, sz);
    else
      CopyWide(*reinterpret_cast<WCHAR(*)[kNameChars]>(sz), pNode->record.szName);
    const LRESULT nItem = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    if (nItem < 0) return;
    WCHAR szBlockName[kNameChars];
    CopyWide(szBlockName, m_pWorking->Name);
    // The block may hold the shown or the stored name, so both are compared. The branch below
    // falls back on ListIndex for the predefined ones, whose shown names differ by language: a
    // block written in another language still finds its watermark. A match by name always beats
    // the index.
    if (SameExact(sz, szBlockName) || SameExact(pNode->record.szName, szBlockName)) {
      nSelect = static_cast<INT>(nItem);
      bByName = true;
    } else if (!bByName && i < kPredefinedCount && static_cast<DWORD>(i) == m_pWorking->ListIndex &&
               nSelect == 0) {
      nSelect = static_cast<INT>(nItem);
    }
  }
  // A watermark that is off shows entry 0, even if its name was found.
  if (!m_bOn) nSelect = 0;
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0);
  m_nPrevItem = nSelect;
  SelectWatermark(nSelect);
}

// Returns the store index, not the list entry, or -1. Capital and small letters A to Z count as
// equal, and the lowest matching index wins.
INT ApiControlSetWatermark::FindWatermarkIndex(LPCWSTR pszName) {
  if (!m_pStore || !pszName) return -1;
  const INT nCount = static_cast<INT>(m_pStore->GetCount());
  for (INT i = 0; i < nCount; ++i) {
    WatermarkNode* pNode = m_pStore->GetAt(i);
    if (!pNode) continue;
    if (SameNoCase(pNode->record.szName, pszName)) return i;
    // The predefined ones are found by the names the list shows as well.
    if (i < kPredefinedCount) {
      WCHAR sz[260];
      PredefinedName(i, sz);
      if (SameNoCase(sz, pszName)) return i;
    }
  }
  return -1;
}

// Turns a list entry into the current definition. The link goes by the entry's text, not its
// position, so that text must already be in the list. Entry 0 or a negative one switches the
// watermark off. Callers must be ready for a null m_pCurrent afterwards.
void ApiControlSetWatermark::SelectWatermark(INT nItem) {
  if (!m_pWorking) return;
  if (nItem <= 0) {
    m_bOn = false;
    m_pWorking->Enabled = 0;
    m_pCurrent = nullptr;
    return;
  }
  m_bOn = true;
  m_pWorking->Enabled = 1;
  WCHAR sz[kNameChars + 1] = {};
  HWND hList = GetDlgItem(m_hWnd, kList);
  // CB_GETLBTEXT takes no buffer size, so the length is asked for first. At most kNameChars
  // characters and the terminator fit in sz; a longer entry leaves it empty.
  if (SendMessageW(hList, CB_GETLBTEXTLEN, static_cast<WPARAM>(nItem), 0) <= static_cast<LRESULT>(kNameChars))
    SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(sz));
  sz[kNameChars] = 0;
  // The pending watermark is not in the store yet and could not be found by name. It always sits
  // at entry 1.
  if (m_bNewPending && nItem == 1) {
    m_pCurrent = &m_pending;
  } else {
    const INT nIndex = FindWatermarkIndex(sz);
    WatermarkNode* pNode = (nIndex >= 0 && m_pStore) ? m_pStore->GetAt(nIndex) : nullptr;
    if (!pNode) {
      m_pCurrent = nullptr;
      return;
    }
    m_nStoreIndex = nIndex;
    m_pWorking->ListIndex = static_cast<DWORD>(nIndex);
    // Points straight into the store's node, so edits change the stored record in memory. The
    // pointer is good until the node is removed or the list is freed.
    m_pCurrent = &pNode->record;
  }
  CopyWide(m_pWorking->Name, sz);
  m_cxText = m_cyText = 0;
  // CanApply passes this extent on to the main data. An image has none, so the zeros set above
  // remain.
  if (!m_pCurrent->bImage)
    CWMSettings::MeasureText(PrinterData(), m_pCurrent, m_pDevMode, m_pMain ? &m_pMain->header : nullptr, &m_cxText,
                             &m_cyText);
}

// Makes an unsaved definition with default values and a free name, and selects it for editing. It
// reaches the store only through SaveWatermark.
INT ApiControlSetWatermark::NewWatermark() {
  if (!m_pStore) return 0;
  // Only one watermark can be pending. Yes saves it and goes on to make the next one, No drops it
  // and stops there, and Cancel returns to the list.
  if (m_bNewPending) {
    if (!CheckEditsBeforeSave()) return 0;
    const INT nAnswer = AskSavePending(MB_YESNOCANCEL);
    if (nAnswer == IDYES) {
      if (!SaveWatermark()) return 1;
    } else if (nAnswer == IDNO) {
      DeleteWatermark(true);
      return 0;
    } else {
      SetFocus(GetDlgItem(m_hWnd, kList));
      return 0;
    }
  }
  CWMSettings settings(PrinterData());
  settings.MakeDefaultDefinition(PrinterData(), m_pMain ? &m_pMain->header : nullptr);
  // Copied, because settings and its record end with this call while m_pending stays.
  m_pending = *settings.GetRecord();
  WCHAR szBase[kNameChars];
  CopyWide(szBase, m_pending.szName);
  WCHAR szName[kNameChars] = {};
  // Twenty names are tried in turn. The two digits come from n / 10 and n % 10, so 7 gives "_07"
  // and 12 gives "_12". The first one not in the store is taken.
  for (INT n = 1; n <= 20; ++n) {
    char narrowBase[kNameChars * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, szBase, -1, narrowBase, sizeof(narrowBase), nullptr, nullptr);
    // The base, then "_01" to "_20".
    const std::string narrow = std::string(narrowBase) + '_' + static_cast<char>('0' + n / 10) +
                               static_cast<char>('0' + n % 10);
    WCHAR szTry[kNameChars + 8] = {};
    MultiByteToWideChar(CP_UTF8, 0, narrow.c_str(), -1, szTry, kNameChars);
    szTry[kNameChars - 1] = 0;
    if (FindWatermarkIndex(szTry) < 0) {
      CopyWide(szName, szTry);
      break;
    }
  }
  // All twenty names are taken: the list and the working block stay as they were.
  if (!szName[0]) return 0;
  CopyWide(m_pending.szName, szName);
  HWND hList = GetDlgItem(m_hWnd, kList);
  // Entry 1 is where SelectWatermark and CommitWatermark expect a pending watermark.
  SendMessageW(hList, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(szName));
  m_bNewPending = true;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so everything OnListSelChange would have set is set by
  // hand below.
  SendMessageW(hList, CB_SETCURSEL, 1, 0);
  m_nPrevItem = 1;
  m_nStoreIndex = 1;
  m_pCurrent = &m_pending;
  m_bOn = true;
  m_pWorking->Enabled = 1;
  CopyWide(m_pWorking->Name, szName);
  UpdateControlStates();
  UpdatePageModeControls();
  wmpreview::ResetPreviewPlacement();
  RefreshPreview();
  RefreshAllFields();
  // Save is offered at once, since the new definition can be saved without any edit.
  EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
  HWND hName = GetDlgItem(m_hWnd, kName);
  SetFocus(hName);
  SendMessageW(hName, EM_SETSEL, 0, -1);
  MarkChanged();
  return 1;
}

// Stores the fields' name, text and path under the typed name. A name that is free, or that is the
// entry's own, is committed directly; a reserved one is refused; another entry's name leads to a
// question. The result is 0 when the user has to correct something and 1 when the caller may go
// on.
INT ApiControlSetWatermark::SaveWatermark() {
  if (!m_pCurrent || !m_pStore) return 0;
  // The name as the list shows it, which for a predefined entry can differ from the record's name.
  // It tells further down whether the name was left alone.
  WCHAR szOld[kNameChars + 1] = {};
  HWND hList = GetDlgItem(m_hWnd, kList);
  const LRESULT nSel = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  if (nSel >= 0 && SendMessageW(hList, CB_GETLBTEXTLEN, static_cast<WPARAM>(nSel), 0) <= static_cast<LRESULT>(kNameChars))
    SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(nSel), reinterpret_cast<LPARAM>(szOld));
  WCHAR szName[kNameChars + 1], szText[kNameChars + 1], szPath[kWMarkImagePathChars + 1];
  const bool bName = ReadTrimmed(kName, szName, kNameChars + 1);
  // The trimmed name goes back into the edit, because CommitWatermark reads it from there again.
  // With m_bUpdate off this does not count as an edit.
  m_bUpdate = false;
  SetDlgItemTextW(m_hWnd, kName, szName);
  m_bUpdate = true;
  if (!bName) {
    Message(kStrNoName, kStrCaption, MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, kName));
    return 0;
  }
  const bool bText = ReadTrimmed(kText, szText, kNameChars + 1);
  const bool bPath = ReadTrimmed(kImagePath, szPath, kWMarkImagePathChars + 1);
  // Only one of the two is stored, and a path wins over a text.
  if (bPath)
    CopyWide(m_pCurrent->szImagePath, szPath);
  else
    CopyWide(m_pCurrent->szText, szText);
  if (!bText && !bPath) {
    Message(kStrNoContent, kStrCaption, MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, m_pCurrent->bImage ? kImagePath : kText));
    return 0;
  }
  const INT nFound = FindWatermarkIndex(szName);
  // A hit is harmless when the name is unchanged, for then the entry has found itself. A pending
  // watermark is not in the store, so any hit for it is another entry.
  if (nFound < 0 || (SameExact(szName, szOld) && !m_bNewPending)) {
    const INT r = CommitWatermark(false);
    EnableWindow(GetDlgItem(m_hWnd, kSave), FALSE);
    return r ? 1 : 0;
  }
  WatermarkNode* pOther = m_pStore->GetAt(nFound);
  // On a client, entries whose bUser is 0 cannot be replaced from here; those a client saves are
  // marked 1 by CommitWatermark.
  const bool bShared = m_bClient && pOther && pOther->bUser == 0;
  if (nFound < kPredefinedCount || bShared) {
    Message(kStrNameReserved, kStrCaption, MB_OK | MB_ICONWARNING);
    RefreshAllFields();
    HWND hName = GetDlgItem(m_hWnd, kName);
    SetFocus(hName);
    SendMessageW(hName, EM_SETSEL, 0, -1);
    return 0;
  }
  const INT nAnswer = Message(kStrNameExists, kStrCaption, MB_YESNOCANCEL | MB_ICONWARNING);
  if (nAnswer == IDYES) {
    CommitWatermark(true);
    EnableWindow(GetDlgItem(m_hWnd, kSave), FALSE);
    return 1;
  }
  // No means keeping the definition's own name: it is put back in the field, and a pending
  // watermark is saved under it. One generated as "X_01" and retyped to a name in use is stored as
  // "X_01".
  if (nAnswer == IDNO) {
    SetDlgItemTextW(m_hWnd, kName, m_pCurrent->szName);
    if (m_bNewPending) CommitWatermark(false);
    return 1;
  }
  HWND hName = GetDlgItem(m_hWnd, kName);
  SetFocus(hName);
  SendMessageW(hName, EM_SETSEL, 0, -1);
  return 0;
}

// Writes the current definition to the store under the name in the edit, then brings the list into
// line. bReplace first removes another entry of that name. The store here is only the list in
// memory; CanApply saves it.
INT ApiControlSetWatermark::CommitWatermark(bool bReplace) {
  if (!m_pCurrent || !m_hWnd || !m_pWorking || !m_pStore) return 0;
  WCHAR szOld[kNameChars];
  CopyWide(szOld, m_pCurrent->szName);
  WCHAR szNew[kNameChars + 1] = {};
  GetDlgItemTextW(m_hWnd, kName, szNew, kNameChars + 1);
  szNew[kNameChars - 1] = 0;
  // The old name and this copy are taken before the store is changed, since m_pCurrent may point
  // at one of the nodes concerned.
  WatermarkRecord copy = *m_pCurrent;
  CopyWide(copy.szName, szNew);
  HWND hList = GetDlgItem(m_hWnd, kList);
  LRESULT nItem = SendMessageW(hList, CB_GETCURSEL, 0, 0);
  if (bReplace) {
    m_pStore->RemoveByName(szNew);
    const LRESULT nCount = SendMessageW(hList, CB_GETCOUNT, 0, 0);
    // Only the entries between "no watermark" and the four predefined ones are searched, and the
    // entry being saved is passed over.
    for (LRESULT i = 1; i < nCount - kPredefinedCount; ++i) {
      if (i == nItem) continue;
      WCHAR sz[kNameChars + 1] = {};
      if (SendMessageW(hList, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) > static_cast<LRESULT>(kNameChars)) continue;
      SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(sz));
      if (SameNoCase(sz, szNew)) {
        SendMessageW(hList, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
        // Removing an entry above moves this one up: if it was 3 and entry 2 goes, it is now 2.
        if (i < nItem) --nItem;
        break;
      }
    }
  }
  // Marks who owns the entry: 1 for one saved on a client, 0 otherwise.
  const BYTE bUser = m_bClient ? 1 : 0;
  if (m_bNewPending) {
    // Appending gives the highest index, which the next filling of the list shows at entry 1,
    // where it stands now.
    if (!m_pStore->AddTail(&copy, bUser)) return 0;
    nItem = 1;
  } else if (!m_pStore->Replace(szOld, &copy, bUser)) {
    return 0;
  }
  CopyWide(m_pWorking->Name, szNew);
  m_bOn = true;
  m_pWorking->Enabled = 1;
  if (nItem < 1) nItem = 1;
  // A combo box has no message to rename an entry, so it is deleted and put back at the same
  // position.
  SendMessageW(hList, CB_DELETESTRING, static_cast<WPARAM>(nItem), 0);
  SendMessageW(hList, CB_INSERTSTRING, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(szNew));
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
  // Has to come before SelectWatermark, which would otherwise take entry 1 for the pending record
  // instead of the node just stored.
  m_bNewPending = false;
  m_nPrevItem = static_cast<INT>(nItem);
  SelectWatermark(static_cast<INT>(nItem));
  RefreshAllFields();
  UpdateControlStates();
  return 1;
}

// With bDrop the pending watermark at entry 1 is thrown away without a question. Otherwise the
// selected entry is deleted after the user agrees. Both leave the watermark switched off with
// entry 0 selected.
void ApiControlSetWatermark::DeleteWatermark(bool bDrop) {
  if (!m_pCurrent || !m_pStore || !m_pWorking) return;
  if (m_pStore->GetCount() == 0 && !bDrop) return;
  HWND hList = GetDlgItem(m_hWnd, kList);
  const LRESULT nItem = bDrop ? 1 : SendMessageW(hList, CB_GETCURSEL, 0, 0);
  const LRESULT nCount = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  // Refuses "no watermark", definitions with bFlag335 set, and the predefined ones. Six stored
  // entries make a list of 7, and 7 - 4 = 3, so only entries 1 and 2 can be deleted.
  if (nItem <= 0 || m_pCurrent->bFlag335 || nItem >= nCount - kPredefinedCount) return;
  if (!bDrop && Message(kStrDeleteQuestion, kStrDeleteCaption, MB_YESNO | MB_ICONWARNING) != IDYES) return;
  // A pending watermark was never stored, so the store is left alone for it. After a removal
  // m_pCurrent must not be read again; it is cleared below before the controls are updated.
  if (!(bDrop && m_bNewPending) && m_pStore->FindNode(m_pCurrent->szName)) m_pStore->RemoveByName(m_pCurrent->szName);
  m_bOn = false;
  m_pWorking->Enabled = 0;
  m_nStoreIndex = 0;
  std::memset(m_pWorking->Name, 0, sizeof(m_pWorking->Name));
  SendMessageW(hList, CB_DELETESTRING, static_cast<WPARAM>(nItem), 0);
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
  m_nPrevItem = 0;
  m_pCurrent = nullptr;
  m_bNewPending = false;
  UpdateControlStates();
  SetFocus(hList);
  RefreshAllFields();
  UpdatePageModeControls();
  MarkChanged();
}

// Puts the chosen file's path in the field. The definition's own path is written later, by
// SaveWatermark.
void ApiControlSetWatermark::BrowseImage() {
  if (!m_pCurrent) return;
  WCHAR szFilter[512] = {};
  size_t o = 0;
  const struct {
    const char* pszText;
    const char* pszPattern;
  } kFilters[] = {
      {"All supported images (*.bmp, *.dib, *.jpg, *.jpeg, *.jpe, *.jfif, *.gif, *.png)",
       "*.BMP;*.DIB;*.JPG;*.JPEG;*.JPE;*.JFIF;*.GIF;*.PNG"},
      {"Bitmap files (*.bmp, *.dib)", "*.BMP;*.DIB"},
      {"JPEG (*.jpg, *.jpeg, *.jpe, *.jfif)", "*.JPG;*.JPEG;*.JPE;*.JFIF"},
      {"GIF (*.gif)", "*.GIF"},
      {"PNG (*.png)", "*.PNG"},
  };
  // The dialog expects pairs of text and pattern, each ended by a zero, as in "PNG (*.png)", 0,
  // "*.PNG", 0. The zeroed buffer supplies the extra zero that ends the list. The texts are plain
  // ASCII, so widening each character is enough.
  for (const auto& f : kFilters) {
    for (const char* p : {f.pszText, f.pszPattern}) {
      for (; *p && o + 2 < 512; ++p) szFilter[o++] = static_cast<WCHAR>(*p);
      szFilter[o++] = 0;
    }
  }
  WCHAR szFile[260] = {}, szTitle[260] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = szFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = 260;
  ofn.lpstrFileTitle = szTitle;
  ofn.nMaxFileTitle = 260;
  ofn.lpstrTitle = u"";
  ofn.Flags = OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  ofn.lpstrDefExt = u"bmp";
  if (!GetOpenFileNameW(&ofn)) return;
  szFile[259] = 0;
  SetOwnText(kImagePath, szFile);
  // A refused image ends the call before Save is enabled or a change is marked.
  if (!CheckImageFile()) return;
  // A definition without a scale starts at 100; one already set is kept.
  if (!m_pCurrent->dwValue936) m_pCurrent->dwValue936 = 100;
  wmpreview::ResetPreviewPlacement();
  UpdateControlStates();
  RefreshPreview();
  RefreshAllFields();
  EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
  MarkChanged();
}

// Brings the page mode, the page list and the cover box into line with the working block, and also
// corrects the block where its values do not fit.
void ApiControlSetWatermark::UpdatePageModeControls() {
  if (!m_pMain || !m_pWorking || !m_hWnd) return;
  const bool bLocked =
      m_pSetup && (m_pSetup->sAdminFlags.dwFlags & kSetupLockA) && (m_pSetup->sAdminFlags.dwFlags & kSetupLockB);
  const bool bUsable = m_pCurrent && !bLocked && m_bMayChange;
  EnableWindow(GetDlgItem(m_hWnd, kPageModeLabel), bUsable);
  EnableWindow(GetDlgItem(m_hWnd, kPageMode), bUsable);
  // Without the cover flag in the main data the box is cleared and greyed, and OnCover is reset,
  // so an old choice does not reach the DEVMODE.
  if (m_pMain->Cover.dwFlags & 1) {
    CheckDlgButton(m_hWnd, kCover, m_pWorking->OnCover ? BST_CHECKED : BST_UNCHECKED);
    UpdateCoverCheck(bUsable);
  } else {
    CheckDlgButton(m_hWnd, kCover, BST_UNCHECKED);
    EnableWindow(GetDlgItem(m_hWnd, kCover), FALSE);
    m_pWorking->OnCover = 0;
  }
  HWND hModes = GetDlgItem(m_hWnd, kPageMode);
  const LRESULT nCount = SendMessageW(hModes, CB_GETCOUNT, 0, 0);
  LRESULT nSel = -1;
  // Searches by item data, since the block stores the mode and not the list position.
  for (LRESULT i = 0; i < nCount; ++i)
    if (SendMessageW(hModes, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == m_pWorking->PageMode) nSel = i;
  // A mode that no entry carries is replaced by the first entry's mode, in the block too.
  if (nSel < 0) {
    nSel = 0;
    m_pWorking->PageMode = static_cast<INT>(SendMessageW(hModes, CB_GETITEMDATA, 0, 0));
  }
  SendMessageW(hModes, CB_SETCURSEL, static_cast<WPARAM>(nSel), 0);
  // Setting the page list's text sends EN_CHANGE. With m_bUpdate off, OnCommand does not take it
  // for typing.
  m_bUpdate = false;
  if (m_pWorking->PageMode == 3) {
    // PageList need not end in a zero when it is full, so the copy has one byte more.
    char sz[sizeof(m_pWorking->PageList) + 1] = {};
    std::memcpy(sz, m_pWorking->PageList, sizeof(m_pWorking->PageList));
    SetDlgItemTextA(m_hWnd, kPageList, sz);
    EnableWindow(GetDlgItem(m_hWnd, kPageList), bUsable);
    EnableWindow(GetDlgItem(m_hWnd, kPageListLabel), bUsable);
    if (bUsable) SetFocus(GetDlgItem(m_hWnd, kPageList));
  } else {
    EnableWindow(GetDlgItem(m_hWnd, kPageList), FALSE);
    EnableWindow(GetDlgItem(m_hWnd, kPageListLabel), FALSE);
    // Leaving mode 3 discards the list. Choosing it again starts with an empty one.
    SetDlgItemTextW(m_hWnd, kPageList, u"");
    std::memset(m_pWorking->PageList, 0, sizeof(m_pWorking->PageList));
  }
  m_bUpdate = true;
}

void ApiControlSetWatermark::SetItemText(INT nCtrlId, LPCWSTR pszText) {
  SetDlgItemTextW(m_hWnd, nCtrlId, pszText ? pszText : u"");
}

namespace wmpage {

// A step of 1 leaves any value alone. A step of 5 keeps multiples of 5, and other steps keep
// multiples of 10. Everything else goes to the nearest ten: with a step of 5, 45 stays 45 while 47
// becomes 50 and 44 becomes 40.
INT SnapForStep(INT n, INT nDelta) {
  if (nDelta == 1 || nDelta == -1) return n;
  const INT r = n % 10;
  // The remainder takes the sign of n, so -15 gives -5 and needs its own test.
  const bool bKeep = (nDelta == 5 || nDelta == -5) ? (r == 0 || r == 5 || r == -5) : r == 0;
  if (bKeep) return n;
  return static_cast<INT>(std::lround(n / 10.0)) * 10;
}

// The step is subtracted, so a negative delta raises the value. From 43 with -5 the sum is 48,
// which snaps to 50; without snapping it stays 48.
INT SpinStepValue(INT nCurrent, INT nDelta, bool bSnap) {
  const INT n = nCurrent - nDelta;
  return bSnap ? SnapForStep(n, nDelta) : n;
}

}  // namespace wmpage

// A spin step: the edit beside the spin gets the stepped value, and the
// edit's own check clamps and stores it.
INT_PTR ApiControlSetWatermark::OnNotify(const NMHDR* pHeader) {
  if (pHeader && pHeader->idFrom == static_cast<UINT_PTR>(kStyleToolbar) &&
      pHeader->code == static_cast<UINT>(NM_KEYDOWN)) {
    // A key on the tool bar: its hot button's command follows.
    const LRESULT nHot = SendMessageW(pHeader->hwndFrom, TB_GETHOTITEM, 0, 0);
    TBBUTTON button{};
    if (nHot >= 0 && SendMessageW(pHeader->hwndFrom, TB_GETBUTTON, static_cast<WPARAM>(nHot),
                                  reinterpret_cast<LPARAM>(&button))) {
      m_nPendingButton = button.idCommand;
      m_bPendingToggle = true;
    }
    return 0;
  }
  if (!pHeader || pHeader->code != static_cast<UINT>(UDN_DELTAPOS)) return 0;
  const auto* pStep = reinterpret_cast<const NMUPDOWN*>(pHeader);
  if (!m_pCurrent) return 0;
  // Ties a spin to its edit, with the range it may write and whether the stepped value is rounded.
  struct SpinEdit {
    INT nSpin, nEdit, nMin, nMax;
    bool bSnap;
  };
  // The edits' own ranges (OnCommand), so that the edit shows what it stores.
  static constexpr SpinEdit kSpins[] = {
      {kSpinOffsetX, kOffsetX, -150, 150, true},   {kSpinOffsetY, kOffsetY, -150, 150, true},
      {kSpinAngle, kAngle, 0, 360, true},          {kSpinImageScale, kImageScale, 1, 1000, true},
      {kSpinOpacity, kOpacity, 1, 100, true},      {kSpinFontSize, kFontSize, 1, 300, true},
      {kSpinRepeatCount, kRepeatCount, 1, 20, false}, {kSpinRepeatSpacing, kRepeatSpacing, 0, 508, false}};
  const SpinEdit* pSpin = nullptr;
  for (const SpinEdit& e : kSpins)
    if (static_cast<UINT_PTR>(e.nSpin) == pHeader->idFrom) pSpin = &e;
  if (!pSpin) return 0;
  const INT nValue = ShownValue(pSpin->nEdit);
  // The spacing's upper limit depends on the unit: 200 when not metric, 508 otherwise.
  const INT nMax = pSpin->nEdit == kRepeatSpacing && !IsMetric() ? 200 : pSpin->nMax;
  // The spacing shown is snapped first and stepped afterwards.
  const INT nNew = pSpin->nEdit == kRepeatSpacing ? SnapForStep(nValue, pStep->iDelta) - pStep->iDelta
                                                  : SpinStepValue(nValue, pStep->iDelta, pSpin->bSnap);
  // Writing the edit sends EN_CHANGE, through which the value is stored. An angle of 355 with a
  // delta of -10 gives 365, snaps to 370 and is held at 360. A spacing of 47 with -5 becomes 50
  // and then 55, where a field stepped first would go to 52 and back to 50.
  SetItemNumber(pSpin->nEdit, std::clamp(nNew, pSpin->nMin, nMax));
  if (pSpin->nEdit == kRepeatCount && m_bUpdate) RefreshPreview();
  return 1;
}

void ApiControlSetWatermark::SetItemNumber(INT nCtrlId, INT nValue) {
  // The last argument asks for a signed number, so negative offsets show a minus sign.
  SetDlgItemInt(m_hWnd, nCtrlId, static_cast<UINT>(nValue), TRUE);
}


// m_bPluginChanged makes OnApply write its registry value. Until the first full refresh clears
// m_bFirstLoad, nothing is recorded.
void ApiControlSetWatermark::MarkChanged() {
  if (!m_bFirstLoad) m_bPluginChanged = true;
}

// A change of selection: a pending new watermark is saved or dropped first.
void ApiControlSetWatermark::OnListSelChange() {
  HWND hList = GetDlgItem(m_hWnd, kList);
  INT nItem = static_cast<INT>(SendMessageW(hList, CB_GETCURSEL, 0, 0));
  // The combo box already shows the new choice when this runs, so each refusal has to set the old
  // entry again. For a pending watermark that is entry 1.
  const INT nBack = m_bNewPending ? 1 : m_nPrevItem;
  // The entry being left must be complete: a readable image, a name for a
  // new one, a text or an image.
  if (m_nPrevItem > 0 && m_pCurrent && nItem != nBack) {
    WCHAR szName[kNameChars + 1], szText[kNameChars + 1], szPath[kWMarkImagePathChars + 1];
    // An entry the user cannot edit is left without checking its image file.
    if (!IsReadOnlyEntry() && !CheckImageFile()) {
      SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nBack), 0);
      return;
    }
    if (m_bNewPending && !ReadTrimmed(kName, szName, kNameChars + 1)) {
      Message(kStrNoName, kStrCaption, MB_OK | MB_ICONWARNING);
      SetFocus(GetDlgItem(m_hWnd, kName));
      SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nBack), 0);
      return;
    }
    const bool bText = ReadTrimmed(kText, szText, kNameChars + 1);
    const bool bPath = ReadTrimmed(kImagePath, szPath, kWMarkImagePathChars + 1);
    if (!bText && !bPath) {
      Message(kStrNoContent, kStrCaption, MB_OK | MB_ICONWARNING);
      SetFocus(GetDlgItem(m_hWnd, m_pCurrent->bImage ? kImagePath : kText));
      SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nBack), 0);
      return;
    }
  }
  // Cancel stays with the pending watermark, Yes saves it and moves on to the chosen entry, and No
  // drops it and ends at "no watermark".
  if (m_bNewPending && nItem != 1) {
    const INT nAnswer = AskSavePending(MB_YESNOCANCEL);
    if (nAnswer == IDCANCEL) {
      SendMessageW(hList, CB_SETCURSEL, 1, 0);
      return;
    }
    if (nAnswer == IDYES) {
      // SaveWatermark and CommitWatermark work on the entry selected in the list, so the pending
      // one must be selected again before saving.
      SendMessageW(hList, CB_SETCURSEL, 1, 0);
      if (!SaveWatermark()) return;
    } else {
      DeleteWatermark(true);
      nItem = 0;
    }
    SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
  }
  m_nPrevItem = nItem;
  SelectWatermark(nItem);
  if (m_bOn) wmpreview::ResetPreviewPlacement();
  // The former value is put back instead of plain true, so a caller that had updates switched off
  // keeps them off.
  const bool bUpdate = m_bUpdate;
  m_bUpdate = false;
  UpdateControlStates();
  RefreshPreview();
  RefreshAllFields();
  UpdatePageModeControls();
  m_bUpdate = bUpdate;
  MarkChanged();
  // The fields now show a stored definition, so there is nothing to save yet.
  EnableWindow(GetDlgItem(m_hWnd, kSave), FALSE);
  SetFocus(hList);
}

// Returns 1 for each control it knows, whatever the notification code, and 0 for the others. Edits
// mostly go straight into the current definition, while Save decides whether it is committed under
// the name in the field.
INT_PTR ApiControlSetWatermark::OnCommand(WORD wId, WORD wCode, HWND /*hControl*/) {
  switch (wId) {
    case kList:
      if (wCode == CBN_SELCHANGE) OnListSelChange();
      // Measured at each opening, since names come and go while the page is up.
      if (wCode == CBN_DROPDOWN) SetListDropWidth();
      return 1;
    case kNew:
      if (wCode == BN_CLICKED) NewWatermark();
      return 1;
    case kDelete:
      if (wCode == BN_CLICKED && m_pCurrent) DeleteWatermark(false);
      return 1;
    case kSave:
      if (wCode == BN_CLICKED && m_pCurrent) {
        HWND hList = GetDlgItem(m_hWnd, kList);
        const LRESULT nItem = SendMessageW(hList, CB_GETCURSEL, 0, 0);
        if (SaveWatermark()) {
          SetFocus(hList);
          if (nItem >= 0) SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
        }
      }
      return 1;
    case kBrowse:
      if (wCode == BN_CLICKED && m_pCurrent) BrowseImage();
      return 1;
    case kCover:
      if (wCode == BN_CLICKED && m_pWorking) {
        OfferRestore();
        m_pWorking->OnCover = IsDlgButtonChecked(m_hWnd, kCover) == BST_CHECKED ? 1 : 0;
        SetFocus(GetDlgItem(m_hWnd, kCover));
        MarkChanged();
      }
      return 1;
    case kColorList:
      if (wCode == CBN_SELCHANGE) OnColorSelChange();
      return 1;
    case kFontList:
      if (wCode == CBN_SELCHANGE) OnFontSelChange();
      return 1;
    case kPageMode:
      if (wCode == CBN_SELCHANGE && m_pWorking) {
        const LRESULT n = SendDlgItemMessageW(m_hWnd, kPageMode, CB_GETCURSEL, 0, 0);
        if (n >= 0)
          m_pWorking->PageMode =
              static_cast<INT>(SendDlgItemMessageW(m_hWnd, kPageMode, CB_GETITEMDATA, static_cast<WPARAM>(n), 0));
        // Fills or clears the page list for the new mode.
        UpdatePageModeControls();
        MarkChanged();
      }
      return 1;
    case kPageList:
      if (wCode == EN_KILLFOCUS) UpdateCoverCheck(true);
      if (wCode == EN_CHANGE && m_pWorking && m_bUpdate) {
        // Each change is tested for allowed characters only. Whether the list as a whole makes
        // sense is left to CheckPageListEdit, because a list is incomplete while it is being
        // typed.
        char sz[sizeof(m_pWorking->PageList) + 1] = {};
        GetDlgItemTextA(m_hWnd, kPageList, sz, sizeof(sz));
        sz[kPageListChars] = 0;
        if (CheckPageListChars(sz)) {
          if (m_pWorking->PageList[0] || sz[0]) OfferRestore();
          std::memset(m_pWorking->PageList, 0, sizeof(m_pWorking->PageList));
          // The field was zeroed first, so copying the text without its terminator leaves no rest
          // of a longer former list.
          std::memcpy(m_pWorking->PageList, sz, std::strlen(sz));
          MarkChanged();
        } else {
          // The block still holds the last accepted text, which serves to undo the refused
          // character.
          char old[sizeof(m_pWorking->PageList) + 1] = {};
          std::memcpy(old, m_pWorking->PageList, sizeof(m_pWorking->PageList));
          DWORD dwStart = 0, dwEnd = 0;
          SendDlgItemMessageW(m_hWnd, kPageList, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart),
                              reinterpret_cast<LPARAM>(&dwEnd));
          m_bUpdate = false;
          SetDlgItemTextA(m_hWnd, kPageList, old);
          m_bUpdate = true;
          // The caret where it was before the refused character.
          const WPARAM nCaret = dwStart > 0 ? dwStart - 1 : 0;
          // Typing 'x' into "1,3" before the 3 gives "1,x3" with the caret at 3; after the text is
          // restored the caret belongs at 2.
          SendDlgItemMessageW(m_hWnd, kPageList, EM_SETSEL, nCaret, static_cast<LPARAM>(nCaret));
        }
      }
      return 1;
    case kName:
    case kImagePath:
    case kText:
      // Handled before the m_bUpdate test below because OnTextEdited makes that test itself, after
      // it has stored the text.
      if (wId == kText && wCode == EN_CHANGE && m_pCurrent) {
        OnTextEdited();
        return 1;
      }
      if (wCode == EN_CHANGE && m_pCurrent && m_bUpdate) {
        if (wId == kName) {
          WCHAR sz[kNameChars + 1] = {};
          GetDlgItemTextW(m_hWnd, kName, sz, kNameChars + 1);
          sz[kNameChars - 1] = 0;
          WCHAR szOld[kNameChars];
          // A name equal to the definition's is no edit, so Save stays as it is when the page
          // fills the field itself.
          CopyWide(szOld, m_pCurrent->szName);
          if (std::u16string(sz) == std::u16string(szOld)) return 1;
        }
        // Name and path are not stored while typing; SaveWatermark reads them from the fields.
        EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
        MarkChanged();
      }
      return 1;
    case kFontSize:
    case kAngle:
    case kOffsetX:
    case kOffsetY:
    case kRepeatCount:
    case kRepeatSpacing:
    case kImageScale:
    case kOpacity:
      // The order of the tests counts: CheckNumericEdit runs for both codes, so leaving the field
      // checks the value too, but only EN_CHANGE goes on to enable Save and update the preview.
      if ((wCode == EN_CHANGE || wCode == EN_KILLFOCUS) && m_pCurrent && m_bUpdate && !m_bOwnText &&
          CheckNumericEdit(wCode, wId) && wCode == EN_CHANGE) {
        EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
        if (wId == kFontSize) wmpreview::ResetPreviewPlacement();
        if (wId == kRepeatCount) {
          // The preview works the spacing out anew and shows it.
          m_pCurrent->dwValue336 = 1;
          m_bRepaintFields = true;
        }
        MarkChanged();
        if (wId == kRepeatCount) EnableSpacingControls();
        if (wId == kAngle || wId == kOffsetX || wId == kOffsetY || wId == kImageScale) OnPlacementEdited(wId);
        if (wId == kAngle && m_pCurrent->bFlag320 == 0) {
          // The turn about the start point moves the offsets: the preview
          // works them out, the spins follow.
          RefreshPreview();
          m_bUpdate = false;
          SetOffsetSpins();
          m_bUpdate = true;
        }
      }
      return 1;
    case kImageColor:
      if (wCode == CBN_SELCHANGE) OnImageColorSelChange();
      return 1;
    case kManualPlacement:
    case kFit:
      if (m_pCurrent) {
        WatermarkRecord& d = *m_pCurrent;
        const bool bOn = IsDlgButtonChecked(m_hWnd, wId) == BST_CHECKED;
        if (wId == kFit) {
          // Fitted: centred and upright; by hand: at its own scale.
          if (bOn) {
            d.dwValue304 = d.dwValue308 = 0;
            d.nAngle = 0;
            d.bFlag320 = 0;
          } else {
            d.dwValue936 = 100;
            d.bFlag320 = 1;
          }
          // Save and the change mark follow only when the flag really flips, so a notification for
          // an unchanged box has no such effect.
          if (bOn != (d.bFlag940 != 0)) {
            d.bFlag940 = bOn ? 1 : 0;
            if (m_bUpdate) {
              m_bUpdate = false;
              UpdateControlStates();
              RefreshPreview();
              RefreshImageFields();
              RefreshPositionFields();
              m_bUpdate = true;
              EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
              MarkChanged();
            }
          }
        } else {
          // Placing by hand and fitting exclude each other, so switching the first on takes the
          // second off.
          if (bOn && IsDlgButtonChecked(m_hWnd, kFit) == BST_CHECKED) {
            d.bFlag940 = 0;
            UpdateCheckBox(kFit);
            UpdateControlStates();
            RefreshPreview();
          }
          if (bOn != (d.bFlag320 != 0)) {
            d.bFlag320 = bOn ? 1 : 0;
            if (m_bUpdate) {
              EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
              RefreshPreview();
              MarkChanged();
            }
          }
        }
      }
      return 1;
    case kBold:
    case kItalic:
      // m_bOwnText is set while the page changes the buttons itself, which must not be read as a
      // click.
      if (m_pCurrent && m_hToolbar && !m_bOwnText) OnStyleButton();
      return 1;
    case kDefault:
      if (wCode == BN_CLICKED) RestoreDefaultBlock();
      return 1;
    default:
      return 0;
  }
}

// An access letter: New, Delete or the page-mode command, each when its
// control is enabled (none while 1013 is checked; the help letter does
// nothing).
void ApiControlSetWatermark::OnHotKey(UINT uKey) {
  if (!m_hWnd || IsDlgButtonChecked(m_hWnd, 1013) == BST_CHECKED) return;
  // Hot keys arrive as virtual key codes, which for letters are the capital ASCII codes, so a
  // small access letter is raised before comparing.
  auto upper = [](char c) { return static_cast<UINT>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
  INT nCtrl = 0;
  if (m_keys.cNew && uKey == upper(m_keys.cNew)) nCtrl = kNew;
  else if (m_keys.cDelete && uKey == upper(m_keys.cDelete)) nCtrl = kDelete;
  else if (m_keys.cPageMode && uKey == upper(m_keys.cPageMode)) nCtrl = 1008;
  HWND hCtrl = nCtrl ? GetDlgItem(m_hWnd, nCtrl) : nullptr;
  if (!hCtrl || !IsWindowEnabled(hCtrl)) return;
  SetFocus(hCtrl);
  // Posted, not sent: the command runs after the hot key has been dealt with and takes the same
  // path as a click on the button.
  PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(nCtrl, BN_CLICKED), reinterpret_cast<LPARAM>(hCtrl));
}

// Bold and italic as the two style buttons show them: 6 both, 4 bold, 2
// italic.
void ApiControlSetWatermark::OnStyleButton() {
  // m_pCurrent and m_hToolbar must be set, which OnCommand tests before the call.
  WatermarkRecord& d = *m_pCurrent;
  // The result is -1 for a button the tool bar does not have, hence the tests for more than 0
  // before the bits are read.
  const LRESULT nBold = SendMessageW(m_hToolbar, TB_GETSTATE, kBold, 0);
  const LRESULT nItalic = SendMessageW(m_hToolbar, TB_GETSTATE, kItalic, 0);
  bool bBold = nBold > 0 && (nBold & TBSTATE_CHECKED);
  bool bItalic = nItalic > 0 && (nItalic & TBSTATE_CHECKED);
  // After a key the definition's own style is added to the button states and the remembered button
  // is then turned over. With style 4 and the key on italic, bold stays, italic comes on, and the
  // result is 6. Clearing the flag lets the next click be read from the buttons alone.
  if (m_bPendingToggle) {
    // The key toggles the button the mouse had not pressed.
    bBold = bBold || d.dwValue292 == 4 || d.dwValue292 == 6;
    bItalic = bItalic || d.dwValue292 == 2 || d.dwValue292 == 6;
    if (m_nPendingButton == kBold) bBold = !bBold;
    if (m_nPendingButton == kItalic) bItalic = !bItalic;
    m_bPendingToggle = false;
  }
  const DWORD dwStyle = bBold && bItalic ? 6u : bBold ? 4u : bItalic ? 2u : 0u;
  if (dwStyle == d.dwValue292) return;
  d.dwValue292 = dwStyle;
  if (m_bUpdate) {
    EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
    wmpreview::ResetPreviewPlacement();
    RefreshPreview();
    MarkChanged();
  }
  const bool bOwn = m_bOwnText;
  m_bOwnText = true;
  UpdateStyleButtons();
  m_bOwnText = bOwn;
}

// The languages whose texts need more room: the font list's items taller
// for 18, the default button wider to the left for 30 and 39.
void ApiControlSetWatermark::ApplyLanguageFixes() {
  const BYTE bLang = LOBYTE(m_wLanguage);
  if (bLang == 18) SendDlgItemMessageW(m_hWnd, kFontList, CB_SETITEMHEIGHT, 0, 17);
  const INT nGrow = bLang == 30 ? 10 : bLang == 39 ? 36 : 0;
  RECT rc{};
  HWND hDefault = GetDlgItem(m_hWnd, kDefault);
  // The left edge moves out by nGrow and the width grows by the same amount, so the right edge
  // stays in place.
  if (nGrow && hDefault && zv::ui::GetDlgItemClientRect(m_hWnd, kDefault, &rc))
    SetWindowPos(hDefault, nullptr, rc.left - nGrow, rc.top, rc.right - rc.left + nGrow, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The default button is offered once the user changes the page's choice.
void ApiControlSetWatermark::OfferRestore() {
  // Without the right to change settings the button is not offered.
  if (!m_bMayChange) return;
  m_bRestoreOffered = true;
  EnableWindow(GetDlgItem(m_hWnd, kDefault), TRUE);
}

// A typed text: the definition's text; an image definition given a text
// becomes a text definition with the defaults, keeping its name.
void ApiControlSetWatermark::OnTextEdited() {
  // d is the live record, in the store or pending, so the text is stored here while Save is still
  // open.
  WatermarkRecord& d = *m_pCurrent;
  WCHAR sz[kNameChars + 1] = {};
  GetDlgItemTextW(m_hWnd, kText, sz, kNameChars + 1);
  sz[kNameChars - 1] = 0;
  WCHAR szOld[kNameChars];
  CopyWide(szOld, d.szText);
  // Stops when the field already matches, as it does when the page itself writes the definition's
  // text.
  if (std::u16string(sz) == std::u16string(szOld)) return;
  CopyWide(d.szText, sz);
  if (sz[0] && d.bImage) {
    if (!m_pHost || !m_pMain) return;
    CWMSettings settings(PrinterData());
    settings.MakeDefaultDefinition(PrinterData(), &m_pMain->header);
    WatermarkRecord fresh = *settings.GetRecord();
    std::memcpy(fresh.szName, d.szName, sizeof(fresh.szName));
    CopyWide(fresh.szText, sz);
    // The whole record is replaced, so the image path, scale and the other image values go back to
    // their defaults. The name was carried over because the list entry finds the record by it.
    d = fresh;
    const bool bUpdate = m_bUpdate;
    m_bUpdate = false;
    RefreshImageFields();
    RefreshTextFields();
    RefreshPositionFields();
    UpdateControlStates();
    m_bUpdate = bUpdate;
  }
  // A change the page made itself is stored, but it neither enables Save nor marks the page.
  if (!m_bUpdate) return;
  EnableWindow(GetDlgItem(m_hWnd, kSave), TRUE);
  wmpreview::ResetPreviewPlacement();
  RefreshPreview();
  MarkChanged();
}

// The list's drop-down as wide as its widest name.
void ApiControlSetWatermark::SetListDropWidth() {
  HWND hList = GetDlgItem(m_hWnd, kList);
  if (!hList) return;
  const HDC hdcScreen = GetDC(nullptr);
  const int nDpi = hdcScreen ? GetDeviceCaps(hdcScreen, LOGPIXELSX) : 96;
  if (hdcScreen) ReleaseDC(nullptr, hdcScreen);
  const bool bMedium = nDpi > 96 && nDpi <= 120, bHigh = nDpi > 120;
  const BYTE bLang = LOBYTE(m_wLanguage);
  LONG lWidest = 0;
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR sz[kNameChars * 2] = {};
    // Entries that would not fit in sz with their terminator are left out of the measuring, since
    // CB_GETLBTEXT does not check the buffer.
    if (SendMessageW(hList, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(kNameChars * 2))
      continue;
    SendMessageW(hList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(sz));
    const double cch = lstrlenW(sz);
    double w = MeasureTextExtent(hList, sz) + 20;
    // Extra room per character on top of the fixed 20 pixels. Ten characters get 20 more at 96
    // dpi, 40 at 120 dpi and 30 above that.
    if (bLang == 17) w += cch * (bMedium ? 4 : bHigh ? 3 : 2);
    // Here ten characters get 1 pixel at 96 dpi and 3 at either higher step, at 120 dpi as 0.2 +
    // 0.1 per character.
    if (bLang == 0xC1) {
      if (bMedium) w += 0.2 * cch;
      w += (bHigh ? 0.3 : 0.1) * cch;
    }
    lWidest = std::max(lWidest, static_cast<LONG>(w));
  }
  RECT rc{};
  GetWindowRect(hList, &rc);
  // The width never falls below the closed control plus a scroll bar, however short the names are.
  LONG cx = rc.right - rc.left + GetSystemMetrics(SM_CXVSCROLL);
  if (lWidest > cx) cx = lWidest;
  SendMessageW(hList, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(cx), 0);
}

// Gives the area inside the preview control, 3 pixels in from each edge, in the page's client
// coordinates. On false the rectangle is not written.
bool ApiControlSetWatermark::GetPreviewRect(RECT* pRect) const {
  HWND hCtrl = m_hWnd ? GetDlgItem(m_hWnd, kPreview) : nullptr;
  RECT rc{};
  if (!hCtrl || !GetWindowRect(hCtrl, &rc)) return false;
  POINT tl{rc.left, rc.top}, br{rc.right, rc.bottom};
  ScreenToClient(m_hWnd, &tl);
  ScreenToClient(m_hWnd, &br);
  // A right-to-left page counts x from its right edge: the corners swap.
  if (tl.x > br.x) std::swap(tl.x, br.x);
  *pRect = RECT{tl.x + 3, tl.y + 3, br.x - 3, br.y - 3};
  return true;
}

void ApiControlSetWatermark::InvalidatePreview() {
  RECT rc{};
  // The background is not erased, since the preview paints the area again; erasing first would
  // flicker.
  if (GetPreviewRect(&rc)) InvalidateRect(m_hWnd, &rc, FALSE);
}

// The preview is drawn anew for every paint of the page; the page keeps its
// cell size and the watermark's anchor (in the page's coordinates) for
// dragging. What the drawing wrote back into the definition (offsets after
// a turn, the spacing, the fit scale, the image colour) reaches the fields
// after the paint.
void ApiControlSetWatermark::PaintPreview(HDC hdc) {
  WatermarkRecord before{};
  if (m_pCurrent) before = *m_pCurrent;
  // With the watermark off or none selected, the last argument is false and the preview is still
  // drawn.
  CDrawPreview preview(m_hWnd, m_pMain, PrinterData(), m_pDevMode, m_pCurrent, m_bOn && m_pCurrent != nullptr);
  preview.PaintControl(hdc, kPreview);
  m_nPreviewCellWidth = preview.GetCellWidth();
  m_nPreviewCellHeight = preview.GetCellHeight();
  m_ptPreviewAnchor = preview.GetAnchor();
  RECT rc{};
  if (GetPreviewRect(&rc)) {
    // rc lies 3 pixels inside the control, so the 3 is taken off again to reach the corner the
    // anchor is counted from.
    m_ptPreviewAnchor.x += rc.left - 3;
    m_ptPreviewAnchor.y += rc.top - 3;
  }
  if (m_pCurrent && std::memcmp(&before, m_pCurrent, sizeof(before)) != 0) m_bRepaintFields = true;
}

// Serves every page window and finds its object in the window's user data.
INT_PTR ApiControlSetWatermark::PageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* pPage = reinterpret_cast<ApiControlSetWatermark*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  // Comes before the pointer test because no object is attached yet at this point. Returning 0
  // keeps the focus just set instead of the dialog's default.
  if (uMsg == WM_INITDIALOG) {
    SetFocus(GetDlgItem(hWnd, kList));
    return 0;
  }
  // Until Show attaches the object, all other messages get the dialog's default handling.
  if (!pPage) return 0;
  switch (uMsg) {
    case WM_COMMAND: {
      // The command is handled first; then a click on the lock picture is looked for. The preview
      // is marked for repainting after each command, so the handlers need not do it themselves.
      const INT_PTR r = pPage->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      pPage->CheckControlAccess(reinterpret_cast<HWND>(lParam));
      pPage->InvalidatePreview();
      return r;
    }
    case WM_NOTIFY:
      pPage->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      if (HDC hdc = BeginPaint(hWnd, &ps)) {
        pPage->DrawPagePictures(hdc);
        RECT rc{};
        // Skips the costly drawing when the part being repainted does not touch the preview.
        if (pPage->GetPreviewRect(&rc) && RectVisible(hdc, &rc)) pPage->PaintPreview(hdc);
        EndPaint(hWnd, &ps);
      }
      // Runs after EndPaint, because the drawing may have changed values in the definition that
      // the fields must now show.
      pPage->RepaintValueFields();
      return 1;
    }
    case WM_MEASUREITEM: {
      auto* p = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (p) {
        // Items are at least 18 pixels high. Their width depends on the language's low byte: 90
        // for 7, 105 for 25 and 75 for the rest.
        if (p->itemHeight < 18) p->itemHeight = 18;
        const BYTE bLang = LOBYTE(pPage->m_wLanguage);
        p->itemWidth = bLang == 7 ? 90 : bLang == 25 ? 105 : 75;
      }
      return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      return pPage->OnMouse(uMsg, lParam) ? 1 : 0;
    case WM_HOTKEY:
      // The high word of lParam in WM_HOTKEY is the key's virtual code; the low word holds the
      // modifier keys.
      pPage->OnHotKey(static_cast<UINT>(HIWORD(lParam)));
      return 1;
    case WM_HELP:
    case WM_CONTEXTMENU: {
      CApiPrinterData* pData = pPage->PrinterData();
      HMODULE hRes = pData ? pData->GetResourceModule() : nullptr;
      // Both help functions are looked up by name at each request, and without the module or the
      // export the request passes silently. For WM_CONTEXTMENU the window asked about comes in
      // wParam.
      if (hRes && uMsg == WM_HELP) {
        auto* pInfo = reinterpret_cast<HELPINFO*>(lParam);
        if (auto pfn = reinterpret_cast<PFN_CALLBIGHELP>(GetProcAddress(hRes, kCallBigHelpExport)); pfn && pInfo)
          pfn(pInfo->hItemHandle, kHelpContext, pInfo->iCtrlId, pPage->m_pHost);
      } else if (hRes) {
        if (auto pfn = reinterpret_cast<PFN_CALLSMALLHELP>(GetProcAddress(hRes, kCallSmallHelpExport)))
          pfn(reinterpret_cast<HWND>(wParam), kHelpContext, pPage->m_pHost);
      }
      return 1;
    }
    default:
      return 0;
  }
}
