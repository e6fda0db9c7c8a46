// The security tab's control-set operations, its working block, the print
// settings the package needs, help, messages and the page-list checks
// (security_tab.h).
#include "framework/ui/dialog_text.h"
#include "security/security_tab.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/input_error.h"
#include "framework/modeldata/record.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/page_list.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_handler.h"
#include "framework/resource_module_api.h"
#include "framework/stored_password_value.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/help_files.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tooltip.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/uxtheme.h"
#include "platform/version.h"
#include "platform/window.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/winuser_controls.h"
#include "platform/wingdi.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "platform/winuser_menu.h"
#include "security/security_definition_store.h"
#include "security/security_dialogs.h"
#include "security/security_module.h"

using namespace sectab;
using namespace zv::ui;

namespace {

constexpr WORD kBlockIdWatermarkBlock = 20000;
// Byte offset of a four-byte value inside the watermark block. Code that touches it first checks
// for 20 + 4 = 24 bytes, both in the block's stated size and in what is left of the private area.
constexpr DWORD kWatermarkEnabledOffset = 20;
constexpr UINT kStrCaption = 8000;
constexpr UINT kStrTitle = 8200;
constexpr UINT kStrBadPageList = 8025;
constexpr UINT kStrWrongPassword = 3424;
constexpr UINT kStrPasswordCaption = 8957;
constexpr UINT kStrListsNotSaved = 8990;
// The kUiStr ids are read through the printer data's GetString, while the kStr ids go through
// LoadResString and the page's own string source. Both captions carry the number 8000 but are
// looked up in different places.
constexpr UINT kUiStrCaption = 8000;
constexpr UINT kUiStrFormat = 9003;
constexpr UINT kUiStrSaveQuestion = 9006;
constexpr char kIdtPasswordValue[] = "IDTPassword";
constexpr char kPluginChangedValue[] = "Zv_IsPluginChanged";
constexpr int kIdtPasswordWidth = 32;

// The bit number counts from 0 at the low end and must stay below 32, as a wider shift of a DWORD
// is undefined.
bool Bit(DWORD v, int n) { return (v >> n) & 1u; }

// The header is copied out instead of read in place, so the block may start at an address that is
// not aligned for its fields.
DWORD ReadHeaderSize(const PrivateBlockHeader* p) {
  PrivateBlockHeader h;
  std::memcpy(&h, p, sizeof(h));
  return h.dwSize;
}

// The code pages the page converts with; any other is the system default.
bool IsPageCodePage(UINT cp) {
  for (UINT known : {254u, 874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1253u, 1255u, 1256u, 1257u})
    if (cp == known) return true;
  return false;
}

// Counts characters up to the terminator but never looks past cchMax, so a text without a
// terminator yields cchMax.
size_t WideLength(LPCWSTR p, size_t cchMax) {
  size_t n = 0;
  while (n < cchMax && p[n]) ++n;
  return n;
}

// The section-19 record of the setup's PDL class (13 counts as 0), else the
// first one; null when there is none.
const ModelDataRecord* QualityRecord(CApiPrinterData* pd, BYTE bPdlClass) {
  const INT n = pd->GetMDRecordCount(19);
  if (n <= 0) return nullptr;
  const WORD wClass = bPdlClass == 13 ? 0 : bPdlClass;
  for (INT i = 0; i < n; ++i) {
    const ModelDataRecord* r = pd->GetMDRecord(19, static_cast<WORD>(i));
    // The word at offset 12 is the key the class is matched against. With class 13 the search is
    // for 0.
    if (r && ReadMDField<WORD>(r, 12) == wClass) return r;
  }
  // The fallback record may belong to another class, and it can still be null, so callers test the
  // result before reading fields.
  return pd->GetMDRecord(19, 0);
}

// Looks up the code stored for a quality mode: modes 0 to 3 read the words at offsets 38, 40, 42
// and 44. A missing record or a mode outside that range, such as -1, gives 0xFFFF, which matches
// none of the codes 0 to 3 that ApplyPrintConstraints compares with.
WORD ModeCode(const ModelDataRecord* r, LONG nMode) {
  if (!r || nMode < 0 || nMode > 3) return 0xFFFF;
  return ReadMDField<WORD>(r, 38 + 2 * static_cast<DWORD>(nMode));
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts.

void StripSecurityMnemonic(LPWSTR psz, BYTE bLanguage) {
  if (!psz) return;
  // The last of 260 characters is overwritten without a length check, so the caller's buffer must
  // hold at least 260 wide characters even for a short text.
  psz[259] = 0;
  zv::ui::RemoveAccessKey(psz, 260, bLanguage);
}

// Cuts a text at its first run of three dots. Left to right, "Edit..." becomes "Edit" and whatever
// follows the dots goes too. Right to left, just the three dots are taken out and the rest closes
// up. The buffer must hold 260 characters.
void StripSecurityEllipsis(LPWSTR psz, bool bRtl) {
  if (!psz) return;
  psz[259] = 0;
  const size_t n = WideLength(psz, 260);
  // The bound i + 2 < n keeps all three compared characters inside the text. For "Edit..." n is 7
  // and the match is at i = 4, the last position tried.
  for (size_t i = 0; i + 2 < n; ++i) {
    if (psz[i] == u'.' && psz[i + 1] == u'.' && psz[i + 2] == u'.') {
      if (bRtl)
        std::memmove(psz + i, psz + i + 3, (n - i - 3 + 1) * sizeof(WCHAR));
      else
        psz[i] = 0;
      return;
    }
  }
  // The single ellipsis character is searched for in left-to-right texts alone, and after the
  // three-dot search found nothing. A right-to-left text keeps it.
  if (bRtl) return;
  for (size_t i = 0; i < n; ++i) {
    if (psz[i] == 0x2026) {
      psz[i] = 0;
      return;
    }
  }
}

// The low byte is the primary language and decides most cases. Two full ids are taken out again:
// 0x040C passes but 0x0C0C does not, and 0x0416 passes but 0x0816 does not.
bool IsSegoeLanguage(WORD wLanguage) {
  const BYTE b = static_cast<BYTE>(wLanguage & 0xFF);
  if (b == 7 || b == 9 || b == 10 || b == 16 || b == 19) return true;
  if (b == 12) return wLanguage != 0x0C0C;
  if (b == 22) return wLanguage != 0x0816;
  return false;
}

// Picks the dialog template and the code page that goes with it from the low byte of the language
// id. For example 0x0409 gives kTemplateSegoe on major version 6, kTemplateDefault on 5 and
// kTemplateOld on 4, with code page 1252 each time.
SecurityTemplateChoice ChooseSecurityTemplate(WORD wLanguage, DWORD dwMajor, bool bSegoe) {
  const BYTE b = static_cast<BYTE>(wLanguage & 0xFF);
  const WORD wPlain = dwMajor > 4 ? kTemplateDefault : kTemplateOld;
  switch (b) {
    case 9:
      // Language 9 takes the Segoe template on the version alone; bSegoe is consulted only in the
      // default case.
      return {dwMajor > 5 ? kTemplateSegoe : wPlain, 1252};
    case 2:
    case 25:
      return {wPlain, 1251};
    case 30:
      return {wPlain, 874};
    case 39:
      return {wPlain, 1257};
    case 1:
    case 41:
      // The right-to-left and East Asian templates are fixed by language, so neither the version
      // nor bSegoe changes them.
      return {kTemplateRtl, 1256};
    case 13:
      return {kTemplateRtl, 1255};
    case 17:
      return {kTemplateJpn, 932};
    case 18:
      return {kTemplateKor, 949};
    case 192:
      return {kTemplateChs, 936};
    case 193:
      return {kTemplateCht, 950};
    default:
      return {(dwMajor > 5 && bSegoe) ? kTemplateSegoe : wPlain, 1252};
  }
}

// Builds the name from a series prefix, two letters and a fixed ending: byte 12 without bAlt gives
// "VQGKFR84.CHM", with it "VQGOFR84.CHM". A byte that is not in the table, 9 among them, keeps
// "EN".
std::string SecurityHelpFileName(BYTE b, bool bAlt) {
  static const struct {
    BYTE b;
    const char* letters;
  } kTable[] = {{1, "AR"},  {5, "CZ"},  {6, "DA"},  {7, "DE"},  {8, "GR"},  {10, "ES"}, {11, "FI"},  {12, "FR"},
                {13, "HE"}, {14, "HU"}, {16, "IT"}, {17, "JP"}, {18, "KO"}, {19, "NL"}, {20, "NO"},  {21, "PO"},
                {22, "PT"}, {24, "RO"}, {25, "RU"}, {29, "SW"}, {31, "TU"}, {192, "CS"}, {193, "CT"}};
  const char* letters = "EN";
  for (const auto& e : kTable)
    if (e.b == b) letters = e.letters;
  return std::string(bAlt ? "VQGO" : "VQGK") + letters + "84.CHM";
}

// ---------------------------------------------------------------------------
// Construction and the plain operations.

ApiCtrlSetSecurityPkg::ApiCtrlSetSecurityPkg(HINSTANCE hModule) : m_hModule(hModule) {
  m_nPageOrder = 2500;
  SetDefaultExtent(155, 150);
  const UINT acp = GetACP();
  // A system code page outside the list, 1252 for instance, is stored as 0, which the conversion
  // calls take as the system's own ANSI page. CopyStringToMultiByte also treats 0 as a special
  // case on the narrow platform.
  m_uCodePage = IsPageCodePage(acp) ? acp : 0;
}

ApiCtrlSetSecurityPkg::~ApiCtrlSetSecurityPkg() {
  // The item records, then the item list's pictures while the list is there.
  FreeIDTrackingItems();
  if (HWND hList = m_hWnd && IsWindow(m_hWnd) ? GetDlgItem(m_hWnd, kIdtItems) : nullptr) {
    // Setting a null image list detaches the old one and returns it, so the list control no longer
    // refers to the pictures when they are destroyed on the next line.
    auto hImages = reinterpret_cast<HIMAGELIST>(SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_STATE, 0));
    if (hImages) ImageList_Destroy(hImages);
  }
  m_hItemImages = nullptr;
  m_pSWMStore.reset();
  m_pIDTStore.reset();
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  m_swmNames.clear();
  m_idtNames.clear();
  if (m_hPageDevMode) {
    // The DEVMODE memory is unlocked before it is freed, since GlobalFree expects a block that is
    // no longer locked.
    GlobalUnlock(m_hPageDevMode);
    GlobalFree(m_hPageDevMode);
  }
  m_pWorking.reset();
  delete m_pStrings;
  if (m_hFont) DeleteObject(m_hFont);
  if (m_hUnlock && IsWindow(m_hUnlock)) DestroyWindow(m_hUnlock);
  if (m_hHolder && IsWindow(m_hHolder)) DestroyWindow(m_hHolder);
  m_pPluginData.reset();
  // The tooltip was created with the page as its owner, so destroying the page above may have
  // taken it along. IsWindow keeps a handle that is already gone from being destroyed twice.
  if (m_hToolTip && IsWindow(m_hToolTip)) DestroyWindow(m_hToolTip);
  if (m_hStyleImages) ImageList_Destroy(m_hStyleImages);
  if (m_hAlignImages) ImageList_Destroy(m_hAlignImages);
  m_lockPicture.Release();
}

// Null while the page has no host, so callers test the result before using it.
CApiPrinterData* ApiCtrlSetSecurityPkg::PrinterData() const {
  return m_pHost ? m_pHost->GetPrinterData() : nullptr;
}

CApiUIManager* ApiCtrlSetSecurityPkg::UIManager() const { return m_pHost ? m_pHost->GetUIManager() : nullptr; }

// Platform 3 selects the ANSI dialog, message and conversion paths. The UI manager's answer counts
// when there is one; the printer data is asked only without it, and with neither the wide paths
// are used.
bool ApiCtrlSetSecurityPkg::IsNarrow() const {
  if (CApiUIManager* pUI = UIManager()) return pUI->GetPlatform() == 3;
  CApiPrinterData* pd = PrinterData();
  return pd && pd->GetPlatform() == 3;
}

void ApiCtrlSetSecurityPkg::GetDefaultExtent(SIZE* pExtent) {
  if (pExtent) *pExtent = m_extent;
}

// The position is only remembered here. Show moves the window to it, so a change made later takes
// effect at the next Show with a parent.
void ApiCtrlSetSecurityPkg::SetPosition(INT x, INT y) {
  m_x = x;
  m_y = y;
}

void ApiCtrlSetSecurityPkg::SetPageIndex(INT nPageIndex, INT nSubIndex) {
  m_nPageIndex = nPageIndex;
  m_nSubIndex = nSubIndex;
}

// Creates the dialog from the template chosen for the language, or returns null when there is no
// template or module. The creation parameter is 0, so during WM_INITDIALOG the dialog procedure is
// not handed this object; Show attaches it afterwards.
HWND ApiCtrlSetSecurityPkg::CreatePage(HWND hParent) {
  const WORD wTemplate = SelectPageTemplate();
  if (!wTemplate || !m_hModule) return nullptr;
  if (IsNarrow())
    return CreateDialogParamA(m_hModule, MAKEINTRESOURCEA(wTemplate), hParent, SecurityPageDlgProc, 0);
  return CreateDialogParamW(m_hModule, MAKEINTRESOURCEW(wTemplate), hParent, SecurityPageDlgProc, 0);
}

// Measures the real window, creating the page if it does not exist yet. The window is kept in
// m_hWnd, and Show later gives it the proper parent instead of building a second one.
void ApiCtrlSetSecurityPkg::GetSize(SIZE* pSize) {
  if (!pSize) return;
  if (!m_hWnd) {
    // A child page needs a parent before the sheet gives it one: a hidden
    // holder window stands for the desktop (which takes no child pages).
    if (!m_hHolder)
      m_hHolder = CreateWindowExW(WS_EX_TOOLWINDOW, u"Static", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);
    m_hWnd = CreatePage(m_hHolder ? m_hHolder : GetDesktopWindow());
  }
  RECT rc{};
  // When the window cannot be created or measured, m_size stays as it was and the caller receives
  // the last known size.
  if (m_hWnd && GetWindowRect(m_hWnd, &rc)) {
    m_size.cx = rc.right - rc.left;
    m_size.cy = rc.bottom - rc.top;
  }
  *pSize = m_size;
}

// Without a parent the page is initialised and hidden, and the call fails if there is no window.
// With a parent the page is created or moved under it, bound to this object, positioned,
// initialised and shown, in that order.
bool ApiCtrlSetSecurityPkg::Show(HWND hParent) {
  if (!hParent) {
    InitPage();
    if (!m_hWnd) return false;
    ShowWindow(m_hWnd, SW_HIDE);
    return true;
  }
  m_bInitialised = false;
  m_hParent = hParent;
  // A handle whose window has already gone is dropped, so a new page is created below. A live one,
  // such as the page GetSize made, is moved to the new parent.
  if (m_hWnd && !IsWindow(m_hWnd)) m_hWnd = nullptr;
  if (m_hWnd) {
    SetParent(m_hWnd, hParent);
  } else {
    m_hWnd = CreatePage(hParent);
    if (!m_hWnd) return false;
  }
  // The object pointer is stored before the window is moved and InitPage runs, so messages sent
  // from here on can be led back to this object.
  SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) | DS_CONTEXTHELP);
  SetWindowPos(m_hWnd, nullptr, m_x, m_y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The ID-tracking item list of the older layouts (none on these
  // templates).
  if (HWND hItems = GetDlgItem(m_hWnd, kIdtItems)) {
    OSVERSIONINFOW vi{};
    // GetVersionExW requires the structure's size to be filled in before the call.
    vi.dwOSVersionInfoSize = sizeof(vi);
    GetVersionExW(&vi);
    if (vi.dwMajorVersion > 5)
      SetWindowLongPtrW(hItems, GWL_STYLE, GetWindowLongPtrW(hItems, GWL_STYLE) | 0x2000);
    else
      EnableWindow(hItems, FALSE);
  }
  InitPage();
  ShowWindow(m_hWnd, SW_SHOW);
  return true;
}

bool ApiCtrlSetSecurityPkg::Activate(UINT /*nCtrlId*/) {
  CApiPrinterData* pd = PrinterData();
  PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  // The unlock button stays only while the setup's password flag is set. Without a setup record it
  // is removed as well, and the handle is cleared so CheckControlAccess no longer matches it.
  if (!(pSetup && (pSetup->sAdminFlags.dwFlags & kAdminFlagIdtPassword))) {
    if (m_hUnlock && IsWindow(m_hUnlock)) DestroyWindow(m_hUnlock);
    m_hUnlock = nullptr;
  }
  // The page is refreshed only when the DEVMODE, the main data, the setup and the working block
  // are all there.
  if (m_pDevMode && m_pMain && m_pSetup && m_pWorking) resetMenuParam(true);
  return true;
}

// Follows a change of the printer settings: it takes the new main data and DEVMODE, reloads the
// definitions of both stores and refreshes the page if its window exists. If either pointer is
// null it stops before the stores are touched.
void ApiCtrlSetSecurityPkg::DevModeChanged(CApiPrinterData* pPrinterData) {
  if (!m_pHost || !pPrinterData) return;
  m_pMain = reinterpret_cast<PDMAIN*>(pPrinterData->GetMainPrivateData());
  m_pDevMode = pPrinterData->GetDevModeW();
  if (!m_pMain || !m_pDevMode) return;
  // The current definition and the name lists point into the stores' nodes.
  m_pCurrent = nullptr;
  m_swmNames.clear();
  m_idtNames.clear();
  if (m_pSWMStore) {
    m_pSWMStore->RemoveAll();
    m_pSWMStore->LoadSWMList();
    m_nSWMCount = m_pSWMStore->GetCount();
  }
  if (m_pIDTStore) {
    m_pIDTStore->RemoveAll();
    m_pIDTStore->LoadIDTList();
    m_nIDTCount = m_pIDTStore->GetCount();
  }
  if (m_pWorking && m_hWnd && IsWindow(m_hWnd)) resetMenuParam(false);
}

// Returns true when the page may be left. The list matters only while security is on and the page
// mode is 3; any other state passes without a look at the text. On a refusal the user gets a beep
// and a message under the given caption.
bool ApiCtrlSetSecurityPkg::CheckPageListBeforeLeaving(UINT uCaptionId) {
  if (!m_pWorking || !m_pWorking->bSecurityOn || m_pWorking->nPageMode != 3) return true;
  char szList[kPageListChars + 1] = {};
  HWND hEdit = m_hWnd ? GetDlgItem(m_hWnd, kPageList) : nullptr;
  if (hEdit) {
    // The field's current text is checked rather than the working block's copy. The size passed
    // includes the terminator, so at most kPageListChars characters are taken.
    GetWindowTextA(hEdit, szList, kPageListChars + 1);
  } else {
    // No field: the block's own list, read within its 80 bytes.
    const size_t n = strnlen(m_pWorking->szPageList, sizeof(m_pWorking->szPageList));
    std::memcpy(szList, m_pWorking->szPageList, std::min<size_t>(n, kPageListChars));
  }
  szList[kPageListChars] = 0;
  if (CheckPageList(szList)) return true;
  MessageBeep(0);
  ShowMessage(kStrBadPageList, uCaptionId, MB_ICONWARNING);
  if (hEdit) {
    SetFocus(hEdit);
    // The whole entry is selected after the focus returns, so typing replaces the refused list.
    SendMessageW(hEdit, EM_SETSEL, 0, -1);
  }
  return false;
}

bool ApiCtrlSetSecurityPkg::DeActivate(UINT /*nCtrlId*/) {
  // A refused page list marks the page until it is left.
  const bool bAccepted = CheckPageListBeforeLeaving(kStrTitle);
  // The mark is written on both outcomes: a refusal sets it, and a later accepted list clears it
  // again.
  input_error::SetInputError(m_pHost, !bAccepted);
  if (!bAccepted) return false;
  ApplyPrintConstraints();
  if (m_pIDTStore) m_pIDTStore->SaveIDTList();
  return true;
}

bool ApiCtrlSetSecurityPkg::OnApply() {
  if (!CheckPageListBeforeLeaving(kStrCaption)) return false;
  // The mark in the user's registry settings is written only if something changed. A failed write
  // is logged but does not hold up the apply.
  if (m_bPluginChanged) {
    CApiPrinterData* pd = PrinterData();
    const DWORD dwOne = 1;
    if (pd && !pd->SetUserReg(kPluginChangedValue, &dwOne, REG_DWORD, sizeof(dwOne)))
      DebugPrint("ApiCtrlSetSecurityPkg::OnApply - the changed mark could not be written\n");
  }
  return true;
}

// Asks whether pending changes should be saved and returns the button that was pressed. Caption,
// format and question come from the printer data; without printer data the box still appears, with
// empty texts.
INT ApiCtrlSetSecurityPkg::AskSavePending(UINT uButtons) {
  CApiPrinterData* pd = PrinterData();
  WCHAR szCaption[260] = {};
  WCHAR szFormat[260] = {};
  WCHAR szArg[260] = {};
  WCHAR szText[1024] = {};
  if (pd) {
    pd->GetString(kUiStrCaption, szCaption, 260, nullptr, 0);
    pd->GetString(kUiStrFormat, szFormat, 260, nullptr, 0);
    pd->GetString(kUiStrSaveQuestion, szArg, 260, nullptr, 0);
  }
  // The last character of each buffer is forced to zero, so the scans below always meet a
  // terminator.
  szCaption[259] = szFormat[259] = szArg[259] = 0;
  // The format takes one text; anything else in it is shown as it is.
  size_t out = 0;
  bool bUsed = false;
  // The format is expanded by hand rather than given to a printf function, so stray percent signs
  // in a translated text do no harm. Only the first %s is replaced; a second one is shown as
  // written. At most 259 - 2 + 259 = 516 characters result, well within 1024, and the bound leaves
  // room for the terminator.
  for (size_t i = 0; szFormat[i] && out + 1 < 1024; ++i) {
    if (!bUsed && szFormat[i] == u'%' && szFormat[i + 1] == u's') {
      for (size_t k = 0; szArg[k] && out + 1 < 1024; ++k) szText[out++] = szArg[k];
      bUsed = true;
      ++i;
    } else {
      szText[out++] = szFormat[i];
    }
  }
  szText[out] = 0;
  UINT uStyle = uButtons | MB_ICONWARNING;
  // Messages in right-to-left languages are aligned to the right and read in that order.
  if (IsRtlLanguage()) uStyle |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxW(m_hWnd, szText, szCaption, uStyle);
}

// Decides whether the sheet may go on and moves the page's state out. In turn it handles a pending
// return to the OK button, unsaved edits of the definition, the page list, the copy of the working
// block into the DEVMODE, the print constraints and the saving of both lists.
bool ApiCtrlSetSecurityPkg::CanApply() {
  if (m_bReturnToOk) {
    // The flag works once: this call puts the focus back on the parent's OK button, makes it the
    // default again and refuses, and the next call takes the normal route.
    m_bReturnToOk = false;
    if (HWND hParent = m_hWnd ? ::GetParent(m_hWnd) : nullptr) {
      if (HWND hOk = GetDlgItem(hParent, IDOK)) {
        SetFocus(hOk);
        SendMessageW(hOk, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      }
    }
    return false;
  }
  // With the first entry of the definitions list selected, an edit mark no longer counts. A
  // pending new definition still does.
  if (m_hWnd && SendDlgItemMessageW(m_hWnd, kDefinitions, CB_GETCURSEL, 0, 0) == 0) m_bEdited = false;
  if (m_bNewPending || m_bEdited) {
    // The definition is validated before the question is asked, so the user is not offered to save
    // one that fails the check.
    if (!ValidateWatermark()) return false;
    if (AskSavePending(MB_YESNO) != IDYES) return true;
    SaveWatermark();
    if (m_bCorrectName) {
      if (m_hWnd) SetFocus(GetDlgItem(m_hWnd, kName));
      m_bCorrectName = false;
    }
  }
  // A list that fails the check never reaches the DEVMODE.
  if (!CheckPageListBeforeLeaving(kStrCaption)) return false;
  CApiPrinterData* pd = PrinterData();
  if (pd && m_pWorking && m_pDevMode) {
    PrivateBlockHeader* pBlock = pd->FindPrivateBlockIn(m_pDevMode, kBlockIdSecurityPackage, 0);
    if (pBlock) {
      PrivateBlockHeader h;
      std::memcpy(&h, pBlock, sizeof(h));
      // The copy length is the smallest of four limits: the stored block's size, the working
      // block's size, the structure itself and the bytes left in the private area. If just 100
      // bytes remain there, the copy ends at byte 100 of the block and cannot run past the
      // DEVMODE.
      DWORD n = std::min<DWORD>(h.dwSize, m_pWorking->header.dwSize);
      n = std::min<DWORD>(n, sizeof(SecurityPackageBlock));
      n = std::min<DWORD>(n, BytesLeftInPrivateArea(m_pDevMode, pBlock));
      // The DEVMODE's header stays its own.
      if (n > kPrivateBlockHeaderSize)
        std::memcpy(reinterpret_cast<BYTE*>(pBlock) + kPrivateBlockHeaderSize,
                    reinterpret_cast<const BYTE*>(m_pWorking.get()) + kPrivateBlockHeaderSize,
                    n - kPrivateBlockHeaderSize);
    }
  }
  // The constraints are left alone only when m_bSecurityOff is set and the working block does not
  // have security on.
  if (!m_bSecurityOff || (m_pWorking && m_pWorking->bSecurityOn)) ApplyPrintConstraints();
  // A client on platform 1 finishes here, after the DEVMODE was updated but without saving the
  // definition lists.
  if (m_bClient && pd && pd->GetPlatform() == 1) return true;
  bool bSaved = true;
  // Both lists are tried even if the first one fails, so a fault in one does not keep the other
  // from being stored.
  if (m_pSWMStore && !m_pSWMStore->SaveSWMList()) bSaved = false;
  if (m_pIDTStore && !m_pIDTStore->SaveIDTList()) bSaved = false;
  if (!bSaved) {
    // The lists stay on the page; the sheet stays open so nothing is lost.
    ShowMessage(kStrListsNotSaved, kStrTitle, MB_ICONWARNING);
    return false;
  }
  return true;
}

// Supplies an empty security block with a valid header. A null or too small buffer is left
// untouched and the needed size is returned; since a successful copy returns the same number, the
// caller must compare its own buffer size. An unknown id gives -1.
INT ApiCtrlSetSecurityPkg::GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) {
  if (dwId != kBlockIdSecurityPackage) return -1;
  DebugPrint("ApiCtrlSetSecurityPkg::GetPluginData - %d, %d\n", static_cast<int>(dwId), cbBuffer);
  constexpr INT kSize = static_cast<INT>(kSecurityPackageBlockSize);
  // The third argument is the buffer's size: the block goes only into a
  // buffer that holds it.
  if (!pBuffer || cbBuffer < kSize) return kSize;
  SecurityPackageBlock block{};
  block.header = PrivateBlockHeader{kPrivateBlockSignature, kBlockIdSecurityPackage, 0, kPrivateBlockVersion, 0,
                                    kSecurityPackageBlockSize};
  std::memcpy(pBuffer, &block, sizeof(block));
  return kSize;
}

// Reacts only to the unlock button. It prompts for the password and, on a match, removes the
// button, clears the lock flags and refreshes the page. The result is true on every path, a
// cancelled or wrong entry included, so the outcome shows in the flags and the controls.
bool ApiCtrlSetSecurityPkg::CheckControlAccess(HWND hControl) {
  if (!hControl || hControl != m_hUnlock) return true;
  CApiPrinterData* pd = PrinterData();
  // With no stored password there is nothing to compare with, so no prompt appears and the button
  // and flags stay as they are.
  if (!pd || !HasStoredPassword(kIdtPasswordValue)) return true;
  PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  bool bSame = false;
  INT nOk = 0;
  {
    // The typed text stays in the prompt object, which wipes it when it
    // goes; the comparison is made in memory.
    secdlg::CIDTrkPsdConfDlg dlg;
    nOk = dlg.Run(m_hWnd, m_pMain, m_pHost);
    if (nOk == 1) bSame = MatchesStoredPassword(pd, kIdtPasswordValue, dlg.Typed(), kIdtPasswordWidth);
  }
  // Whatever a prompt once left in the setup record goes, on every path.
  if (pSetup) WipeSecret(pSetup->szIDTPasswordEntry, sizeof(pSetup->szIDTPasswordEntry));
  if (!bSame) {
    // The message appears only when the prompt was confirmed with a text that does not match. A
    // cancelled prompt ends quietly.
    if (nOk == 1) ShowMessage(kStrWrongPassword, kStrPasswordCaption, MB_ICONWARNING);
    return true;
  }
  if (m_hUnlock && IsWindow(m_hUnlock)) DestroyWindow(m_hUnlock);
  m_hUnlock = nullptr;
  if (GetState() == 0) m_bUnlocked = true;
  if (pSetup) {
    // The colour lock is lifted as well unless the state is 0. The flags are cleared before the
    // controls are refilled below, so whatever those read from the setup is already unlocked.
    DWORD dwClear = kSecurityUnlockClearedFlags;
    if (GetState() != 0) dwClear |= kAdminFlagColorLock;
    pSetup->sAdminFlags.dwFlags &= ~dwClear;
    pSetup->sAdminFlags3.dwFlags &= ~kLockWordSecurityUnlock;
  }
  if (m_hWnd) {
    UpdateControls(m_hWnd, true);
    EnableDlgItem(m_hWnd, kDefinitions);
    FillSecurityOptionCombo();
    SelectComboItem(m_hWnd, kSecurityOption, m_nSecurityType);
    FillWatermarkCombo();
  }
  return true;
}

// Fetches a string in both wide and narrow form. Each buffer must hold 260 characters. The string
// source is set up on first use through SelectPageTemplate. True means the buffers were given, not
// that the string exists: a missing one comes back empty.
bool ApiCtrlSetSecurityPkg::LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) {
  if (!pszWide || !pszNarrow) return false;
  pszWide[0] = 0;
  pszNarrow[0] = 0;
  if (!m_pStrings) SelectPageTemplate();
  if (m_pStrings) m_pStrings->GetString(static_cast<WORD>(nStringId), pszWide, 260, nullptr, 0);
  pszWide[259] = 0;
  WideCharToMultiByte(m_uCodePage, 0, pszWide, -1, pszNarrow, 260, nullptr, nullptr);
  // A conversion that does not fit in 260 bytes may leave no terminator, so one is written at the
  // end in any case.
  pszNarrow[259] = 0;
  return true;
}

// Converts with the page's code page. The target must hold 16384 wide characters, because that
// size is what the conversion is told. A null text gives an empty result.
void ApiCtrlSetSecurityPkg::CopyStringToWide(LPCSTR pszText, LPWSTR pszResult) {
  if (!pszResult) return;
  pszResult[0] = 0;
  if (!pszText) return;
  const int n = MultiByteToWideChar(m_uCodePage, 0, pszText, -1, pszResult, 16384);
  // The count n includes the terminator: "abc" gives 4 and the zero goes to index 3. A failed
  // conversion gives 0 and the result becomes empty.
  pszResult[n > 0 ? std::min(n, 16384) - 1 : 0] = 0;
}

void ApiCtrlSetSecurityPkg::CopyStringToMultiByte(LPCWSTR pszText, LPSTR pszResult) {
  if (!pszResult) return;
  pszResult[0] = 0;
  if (!pszText) return;
  // On the narrow platform with the system code page no conversion is made and just the low byte
  // of each character is kept: 0x0041 stays 0x41, while 0x0416 becomes 0x16. The loop stops one
  // short of 16384 to leave room for the terminator.
  if (IsNarrow() && m_uCodePage == 0) {
    size_t i = 0;
    for (; i + 1 < 16384 && pszText[i]; ++i) pszResult[i] = static_cast<char>(pszText[i] & 0xFF);
    pszResult[i] = 0;
    return;
  }
  const int n = WideCharToMultiByte(m_uCodePage, 0, pszText, -1, pszResult, 16384, nullptr, nullptr);
  pszResult[n > 0 ? std::min(n, 16384) - 1 : 0] = 0;
}

bool ApiCtrlSetSecurityPkg::IsRtlLanguage() const {
  // The three bytes tested in the next line are the ones ChooseSecurityTemplate gives the
  // right-to-left template, so texts, message boxes and layout agree.
  const BYTE b = LanguageByte();
  return b == 1 || b == 13 || b == 41;
}

// Besides answering, this refreshes m_wLanguage from the printer data. Without printer data the
// stored language stays unchanged.
bool ApiCtrlSetSecurityPkg::UsesSegoeTemplate() {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return false;
  m_wLanguage = pd->GetLanguageId();
  return IsSegoeLanguage(m_wLanguage);
}

// Shows a string resource as the tip of a control. One tooltip window serves the whole page; it is
// created at the first call, and each control is registered as a tool under its own window handle.
void ApiCtrlSetSecurityPkg::ShowToolTip(UINT uStringId, HWND hControl) {
  if (!hControl) return;
  const BYTE b = LanguageByte();
  if (!m_hToolTip) {
    const DWORD dwExStyle = (b == 1 || b == 13) ? (WS_EX_LAYOUTRTL | WS_EX_RIGHT) : 0;
    m_hToolTip = CreateWindowExW(dwExStyle, u"tooltips_class32", nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, m_hModule, nullptr);
    if (!m_hToolTip) return;
    SendMessageW(m_hToolTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 2000);
    RECT rcMargin{5, 5, 5, 5};
    SendMessageW(m_hToolTip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&rcMargin));
    // A themed tooltip ignores the colour messages that follow, so the theme is taken off first.
    if (IsAppThemed()) SetWindowTheme(m_hToolTip, u" ", u" ");
    SendMessageW(m_hToolTip, TTM_SETTIPBKCOLOR, RGB(190, 230, 253), 0);
    SendMessageW(m_hToolTip, TTM_SETTIPTEXTCOLOR, RGB(55, 50, 17), 0);
  }
  // Setting a maximum width makes long tips wrap instead of running on as one line. It is sent at
  // each call and not just at creation, with 300 pixels for language byte 30 and 200 otherwise.
  SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, b == 30 ? 300 : 200);
  WCHAR szText[400] = {};
  CHAR szNarrow[260] = {};
  LoadResString(uStringId, szText, szNarrow);
  StripSecurityMnemonic(szText, b);
  StripSecurityEllipsis(szText, IsRtlLanguage());
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = m_hWnd;
  ti.uId = reinterpret_cast<UINT_PTR>(hControl);
  WCHAR szOld[400] = {};
  // The query copies the tool's present text into this buffer. LoadResString delivers at most 259
  // characters, so a tip registered here fits in 400.
  ti.lpszText = szOld;
  if (SendMessageW(m_hToolTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) {
    // An unchanged tip is left as it is, which spares an update message whenever the same control
    // asks again.
    if (std::u16string(szOld) == std::u16string(szText)) return;
    ti.lpszText = szText;
    SendMessageW(m_hToolTip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti));
  } else {
    // The control is not known yet, so the record is rebuilt from zero. TTF_IDISHWND says that uId
    // is a window handle, and TTF_SUBCLASS lets the tooltip watch the control's mouse messages
    // without the page relaying them.
    ti = TOOLINFOW{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(hControl);
    ti.lpszText = szText;
    SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  m_toolText = szText;
}

// ---------------------------------------------------------------------------
// The working block and the print settings.

bool ApiCtrlSetSecurityPkg::LoadPrivateData() {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return false;
  DEVMODEW* pDevMode = m_pDevMode ? m_pDevMode : pd->GetDevModeW();
  PrivateBlockHeader* pBlock = pDevMode ? pd->FindPrivateBlockIn(pDevMode, kBlockIdSecurityPackage, 0) : nullptr;
  if (pBlock) {
    PrivateBlockHeader h;
    std::memcpy(&h, pBlock, sizeof(h));
    const DWORD cbLeft = BytesLeftInPrivateArea(pDevMode, pBlock);
    // A block shorter than the layout (or than its area holds) is not one.
    if (h.dwSize >= sizeof(SecurityPackageBlock) && cbLeft >= sizeof(SecurityPackageBlock)) {
      auto pCopy = std::make_unique<SecurityPackageBlock>();
      std::memcpy(pCopy.get(), pBlock, sizeof(SecurityPackageBlock));
      // The stored block may be longer than this layout, but only the known part was copied. The
      // size is set to match, since CanApply uses it as a limit when it writes the block back.
      pCopy->header.dwSize = kSecurityPackageBlockSize;
      m_pWorking = std::move(pCopy);
      m_bFromPluginData = false;
      return true;
    }
  }
  CApiUIManager* pUI = UIManager();
  if (!pUI) return false;
  // The first call asks for the size, the second fills a buffer of that size.
  const INT cb = pUI->GetPluginData(kBlockIdSecurityPackage, nullptr, 0);
  if (cb <= 0) return false;
  std::unique_ptr<BYTE[]> data(new BYTE[static_cast<size_t>(cb)]());
  if (pUI->GetPluginData(kBlockIdSecurityPackage, data.get(), cb) <= 0) return false;
  auto pCopy = std::make_unique<SecurityPackageBlock>();
  // Shorter data leaves the rest of the block at zero, because make_unique clears it first; longer
  // data is cut to the structure.
  std::memcpy(pCopy.get(), data.get(), std::min<size_t>(static_cast<size_t>(cb), sizeof(SecurityPackageBlock)));
  pCopy->header = PrivateBlockHeader{kPrivateBlockSignature, kBlockIdSecurityPackage, 0, kPrivateBlockVersion, 0,
                                     kSecurityPackageBlockSize};
  // Of the plug-in data, the page list, definition name, type, mode, switches and indices are
  // reset. The page thus starts with security off and an empty list, which
  // CheckPageListBeforeLeaving accepts.
  std::memset(pCopy->szPageList, 0, sizeof(pCopy->szPageList));
  std::memset(pCopy->wszDefinitionName, 0, sizeof(pCopy->wszDefinitionName));
  pCopy->nSecurityType = pCopy->nPageMode = pCopy->bSecurityOn = pCopy->bPrintOnCover = 0;
  pCopy->dwReserved = pCopy->nSWMIndex = pCopy->nIDTIndex = 0;
  m_pPluginData = std::move(data);
  m_pWorking = std::move(pCopy);
  m_bFromPluginData = true;
  return true;
}

// Works in two directions. While security is active it forces the quality, colour and watermark
// settings the package prints with. Otherwise it puts back values from the page's default DEVMODE,
// judging by the settings themselves whether the quality had been forced. Fields are changed by
// mask where they share a word with unrelated bits.
void ApiCtrlSetSecurityPkg::ApplyPrintConstraints() {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return;
  // The printer data's own pointers serve as a fallback when DevModeChanged has not yet supplied
  // the members.
  PDMAIN* m = m_pMain ? m_pMain : reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  DEVMODEW* dm = m_pDevMode ? m_pDevMode : pd->GetDevModeW();
  if (!m || !dm) return;
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  const BYTE bPdlClass = pSetup ? pSetup->bPdlId : 0;
  const DWORD dwSetup = pSetup ? pSetup->sAdminFlags.dwFlags : 0;
  const ModelHeaderWords h(pd->GetModelHeader());
  const ModelHeader mh(pd->GetModelHeader());
  const ModelDataRecord* q = QualityRecord(pd, bPdlClass);
  // The lift needs three things: a model that qualifies by its header or by class 11, the header's
  // lift capability, and a quality record whose word at offset 14 is 1. If one is missing, the
  // fixed 600 settings apply.
  const bool bLift = (mh.Has(model_header::kQualityRecordResolution) || bPdlClass == 11) &&
                     mh.Has(model_header::kQualityRecordLift) && q && ReadMDField<WORD>(q, 14) == 1;
  const bool bFixed600 = !bLift;
  // Active does not depend on the page alone: either of two setup flags or a policy flag brings
  // the constraints in even if the working block has security off.
  const bool bActive = (m_pWorking && m_pWorking->bSecurityOn) || Bit(dwSetup, 18) || Bit(dwSetup, 19) ||
                       Bit(m->Vqpm.dwPolicyFlags, 5);
  PrivateBlockHeader* pWm = pd->FindPrivateBlockIn(dm, kBlockIdWatermarkBlock, 0);
  const bool bWmRoom = pWm && BytesLeftInPrivateArea(dm, pWm) >= kWatermarkEnabledOffset + 4 &&
                       ReadHeaderSize(pWm) >= kWatermarkEnabledOffset + 4;
  const bool bQualityCodes = mh.Has(model_header::kQualityCodes);
  // Turns the quality index into the negative dmPrintQuality values Windows defines for
  // device-independent quality: codes 0 to 3 give -4, -3, -2 and -1. An index that matches no code
  // leaves the field as it was.
  auto QualityFrom406 = [&]() {
    for (int i = 0; i < 3; ++i)
      if (m->wQualityIdx == h.wQualityCode[i]) {
        dm->dmPrintQuality = static_cast<SHORT>(-4 + i);
        return;
      }
    if (m->wQualityIdx == h.wQualityCode[3]) dm->dmPrintQuality = -1;
  };

  if (bActive) {
    if (bWmRoom) {
      DWORD v = 0;
      std::memcpy(&v, reinterpret_cast<BYTE*>(pWm) + kWatermarkEnabledOffset, 4);
      if (v != 0) {
        v = 0;
        std::memcpy(reinterpret_cast<BYTE*>(pWm) + kWatermarkEnabledOffset, &v, 4);
      }
    }
    // Clears bit 4 and bits 20 to 23, the places where smoothing and the LeanPrint level are kept
    // when the defaults are put back below. The index 2 that follows stands for 600 without
    // resolution flag 1, the same pairing as in the restoring half.
    m->dwFlags &= ~((1u << 4) | 0x00F00000u);
    m->dwResolution = 600;
    m->dwResolutionFlags &= ~1u;
    m->wQualityIdx = h.wQualityId[2];
    m->dwResolutionIdx = 2;
    // Two ways to reach 600: with the fixed setting, mode 3 is used with its custom values set to
    // match. Otherwise the mode must be one whose code in the record is 2.
    if (bFixed600) {
      m->dwQualityMode = 3;
      m->dwCustomResolution = 600;
      m->bCustomFast1200 = 0;
      m->bCustomSmoothing = 0;
      m->LeanPrint.bLevel = 0;
    } else if (q) {
      // A mode that already has code 2 is kept; otherwise the first one that has it is taken. With
      // codes 0, 1, 2, 3 and mode 0 chosen, the mode becomes 2.
      if (ModeCode(q, m->dwQualityMode) != 2) {
        for (LONG k = 0; k < 4; ++k)
          if (ModeCode(q, k) == 2) {
            m->dwQualityMode = k;
            break;
          }
      }
    } else {
      m->dwQualityMode = -1;
    }
    if (bQualityCodes) {
      QualityFrom406();
    } else {
      dm->dmPrintQuality = 600;
      dm->dmYResolution = 600;
    }
    m->sMonoBrightness = 0;
    m->sMonoContrast = 0;
    m->ColorAdj.nHue = 0;
    // The twelve adjustments are written as an array starting at fHueRed, so they must stay
    // adjacent and in place in the structure. The copy in the restoring half relies on the same
    // layout.
    FLOAT* pf = &m->ColorAdj.fHueRed;
    for (int i = 0; i < 12; ++i) pf[i] = 0.0f;
    // The low five bits become 3 and the higher ones are kept: 0x1E turns into 0x03. The restoring
    // half uses the mask 0x1F for the same five bits, so the two must be changed together.
    m->ColorAdj.dwMode = (m->ColorAdj.dwMode | 3u) & ~0x1Cu;
    m->ColorAdj.nSample = 2;
    m->ColorAdj.nCustomId = 0;
    // Only bits 4 to 7 are replaced, so 0x0052 becomes 0x0032.
    m->MonitorSim.wTemperature = static_cast<WORD>((m->MonitorSim.wTemperature & ~0xF0u) | 0x30u);
    m->MonitorSim.dwRedX = 640;
    m->MonitorSim.dwRedY = 330;
    m->MonitorSim.dwGreenX = 300;
    m->MonitorSim.dwGreenY = 600;
    m->MonitorSim.dwBlueX = 150;
    m->MonitorSim.dwBlueY = 60;
    m->MonitorSim.dwGamma = 22;
    m->Color.dwColorCorrection = (m->Color.dwColorCorrection & ~0xEu) | 1u;
    dm->dmICMMethod = 1;
    m->Color.dwMonitorSimulation &= ~1u;
    m->Color.wInkSimulation = static_cast<WORD>((m->Color.wInkSimulation & ~7u) | 1u);
    m->Color.wMonitorProfile = static_cast<WORD>((m->Color.wMonitorProfile & ~0xFu) | 1u);
    const DWORD level = mh.SecurityColorClass();
    // Models of classes 4 to 6 get table 11 if the header has that capability. The others lose
    // just the tables 21 and 100; another choice is kept.
    if (level >= 4 && level <= 6) {
      if (mh.Has(model_header::kSecurityColorTable))
        m->wColorTableId = 11;
      else if (m->wColorTableId == 21 || m->wColorTableId == 100)
        m->wColorTableId = 0;
    }
    // Applies to a retention word with bit 20 set and the value 10 in its low 20 bits. Unless the
    // model is exempt, all 21 bits are replaced by 1: 0x10000A becomes 0x000001.
    if (mh.Has(model_header::kSecurityDropsStorageTen) && Bit(m->dwJobRetention, 20) &&
        (m->dwJobRetention & 0xFFFFFu) == 10) {
      // Within device class 2 the model numbers 39 and 42 upwards keep the value; 40 and 41 do
      // not.
      const bool bKeep = mh.DeviceClassNibble() == 2 && (mh.ModelNumber() == 39 || mh.ModelNumber() >= 42);
      if (!bKeep) m->dwJobRetention = (m->dwJobRetention & ~0x1FFFFFu) | 1u;
    }
    return;
  }

  // The default DEVMODE is loaded when first needed and kept for later calls. If it cannot be had,
  // the settings stay as they are.
  if (!m_pPageDevMode && !LoadPageDevMode()) return;
  PrivateBlockHeader* pDefMainBlock = pd->FindPrivateBlockIn(m_pPageDevMode, kBlockIdMain, 0);
  // The main block must hold a whole PDMAIN by its own size and by the room left in the area,
  // because it is read through a pointer to that structure from here on.
  if (!pDefMainBlock || ReadHeaderSize(pDefMainBlock) < sizeof(PDMAIN) ||
      BytesLeftInPrivateArea(m_pPageDevMode, pDefMainBlock) < sizeof(PDMAIN))
    return;
  const PDMAIN* d = reinterpret_cast<const PDMAIN*>(pDefMainBlock);

  // No mark records that the quality was forced, so the pattern the active half leaves is looked
  // for: 600, the flag bits clear, and a matching mode and index. If it does not match, the
  // present quality is taken as the user's choice and kept.
  const bool bQualityForced =
      m->dwResolution == 600 && !(m->dwFlags & ((1u << 4) | 0x00F00000u)) && !(m->dwResolutionFlags & 1u) &&
      ((bFixed600 && m->dwQualityMode == 3 && m->dwCustomResolution == 600) ||
       (!bFixed600 && m->dwQualityMode != 3)) &&
      (bQualityCodes ? m->wQualityIdx == h.wQualityId[2] : (dm->dmPrintQuality == 600 || dm->dmYResolution == 600));
  if (bQualityForced) {
    m->dwQualityMode = d->dwQualityMode;
    // A default mode of -1 names no mode, so the record's word at offset 36 supplies one.
    if (d->dwQualityMode == -1 && q) m->dwQualityMode = ReadMDField<WORD>(q, 36);
    const DWORD dwDefFlags = d->dwFlags & ((1u << 4) | 0x00F00000u);
    auto TakeDefaultFlags = [&]() { m->dwFlags = (m->dwFlags & ~((1u << 4) | 0x00F00000u)) | dwDefFlags; };
    if (m->dwQualityMode >= 0 && m->dwQualityMode <= 2) {
      // The mode is a position in the record and the code tells what it means there: 0 is 1200, 1
      // is 600 with resolution flag 1 set, 2 is plain 600 and 3 is 300. An unknown code changes
      // nothing here.
      const WORD wCode = ModeCode(q, m->dwQualityMode);
      switch (wCode) {
        case 0:
          m->dwResolution = 1200;
          m->dwResolutionFlags &= ~1u;
          dm->dmPrintQuality = dm->dmYResolution = 1200;
          TakeDefaultFlags();
          break;
        case 1:
          m->dwResolution = 600;
          m->dwResolutionFlags |= 1u;
          dm->dmPrintQuality = dm->dmYResolution = 600;
          TakeDefaultFlags();
          break;
        case 2:
          m->dwResolution = 600;
          m->dwResolutionFlags &= ~1u;
          dm->dmPrintQuality = dm->dmYResolution = 600;
          TakeDefaultFlags();
          break;
        case 3:
          m->dwResolution = 300;
          m->dwResolutionFlags &= ~1u;
          dm->dmPrintQuality = dm->dmYResolution = 300;
          TakeDefaultFlags();
          break;
        default:
          break;
      }
    } else if (m->dwQualityMode == 3) {
      // Mode 3 takes its resolution from the custom values, and the switches are unpacked into
      // flag bits. A LeanPrint level of 2, for example, lands in bits 20 to 23 as 0x00200000.
      m->dwResolution = d->dwCustomResolution;
      m->dwResolutionFlags = (m->dwResolutionFlags & ~1u) | (d->bCustomFast1200 ? 1u : 0u);
      m->dwFlags = (m->dwFlags & ~(1u << 4)) | (d->bCustomSmoothing ? (1u << 4) : 0u);
      m->dwFlags = (m->dwFlags & ~0x00F00000u) | ((static_cast<DWORD>(d->LeanPrint.bLevel) & 0xFu) << 20);
      dm->dmPrintQuality = dm->dmYResolution = static_cast<SHORT>(d->dwCustomResolution);
    }
    // Index and id are derived from the resolution just set together with flag 1: 1200 gives 0,
    // 600 with the flag 1, 600 without it 2, and 300 gives 3. A pair outside these, such as a
    // custom resolution of 400, keeps the old index.
    const bool bFine = (m->dwResolutionFlags & 1u) != 0;
    if (m->dwResolution == 1200 && !bFine) {
      m->wQualityIdx = h.wQualityId[0];
      m->dwResolutionIdx = 0;
    } else if (m->dwResolution == 600 && bFine) {
      m->wQualityIdx = h.wQualityId[1];
      m->dwResolutionIdx = 1;
    } else if (m->dwResolution == 600) {
      m->wQualityIdx = h.wQualityId[2];
      m->dwResolutionIdx = 2;
    } else if (m->dwResolution == 300 && !bFine) {
      m->wQualityIdx = h.wQualityId[3];
      m->dwResolutionIdx = 3;
    }
    // The custom values were overwritten by the fixed 600 setting, so they return from the
    // defaults whatever mode is in use.
    m->dwCustomResolution = d->dwCustomResolution;
    m->bCustomFast1200 = d->bCustomFast1200;
    m->bCustomSmoothing = d->bCustomSmoothing;
    m->LeanPrint.bLevel = d->LeanPrint.bLevel;
    // This comes last because it reads the quality index settled just above.
    if (bQualityCodes) QualityFrom406();
  }
  if (bWmRoom) {
    PrivateBlockHeader* pDefWm = pd->FindPrivateBlockIn(m_pPageDevMode, kBlockIdWatermarkBlock, 0);
    // The enabled value is copied only if the default watermark block has room for it too, by the
    // same 24-byte rule as for the target.
    if (pDefWm && BytesLeftInPrivateArea(m_pPageDevMode, pDefWm) >= kWatermarkEnabledOffset + 4 &&
        ReadHeaderSize(pDefWm) >= kWatermarkEnabledOffset + 4)
      std::memcpy(reinterpret_cast<BYTE*>(pWm) + kWatermarkEnabledOffset,
                  reinterpret_cast<const BYTE*>(pDefWm) + kWatermarkEnabledOffset, 4);
  }
  // From here on the colour values return without a test like the one for quality. Masks limit the
  // packed words to the bits the active half sets, so neighbouring settings survive.
  m->sMonoBrightness = d->sMonoBrightness;
  m->sMonoContrast = d->sMonoContrast;
  m->ColorAdj.nHue = d->ColorAdj.nHue;
  std::memcpy(&m->ColorAdj.fHueRed, &d->ColorAdj.fHueRed, 12 * sizeof(FLOAT));
  m->ColorAdj.dwMode = (m->ColorAdj.dwMode & ~0x1Fu) | (d->ColorAdj.dwMode & 0x1Fu);
  m->ColorAdj.nCustomId = d->ColorAdj.nCustomId;
  m->MonitorSim.wTemperature =
      static_cast<WORD>((m->MonitorSim.wTemperature & ~0xF0u) | (d->MonitorSim.wTemperature & 0xF0u));
  m->MonitorSim.dwRedX = d->MonitorSim.dwRedX;
  m->MonitorSim.dwRedY = d->MonitorSim.dwRedY;
  m->MonitorSim.dwGreenX = d->MonitorSim.dwGreenX;
  m->MonitorSim.dwGreenY = d->MonitorSim.dwGreenY;
  m->MonitorSim.dwBlueX = d->MonitorSim.dwBlueX;
  m->MonitorSim.dwBlueY = d->MonitorSim.dwBlueY;
  m->MonitorSim.dwGamma = d->MonitorSim.dwGamma;
  m->Color.dwColorCorrection = (m->Color.dwColorCorrection & ~0xFu) | (d->Color.dwColorCorrection & 0xFu);
  m->Color.dwMonitorSimulation = (m->Color.dwMonitorSimulation & ~1u) | (d->Color.dwMonitorSimulation & 1u);
  m->Color.wInkSimulation = static_cast<WORD>((m->Color.wInkSimulation & ~7u) | (d->Color.wInkSimulation & 7u));
  m->Color.wMonitorProfile =
      static_cast<WORD>((m->Color.wMonitorProfile & ~0xFu) | (d->Color.wMonitorProfile & 0xFu));
  m->wColorTableId = d->wColorTableId;
}

INT ApiCtrlSetSecurityPkg::OnDestroy() {
  // The constraints are applied only if the sheet was left with button 1; another way out skips
  // them.
  if (m_nSheetButton == 1) ApplyPrintConstraints();
  return 0;
}

// ---------------------------------------------------------------------------
// Help, fonts, letters and messages.

void ApiCtrlSetSecurityPkg::OnHelp(HWND hPage, const HELPINFO* pInfo) {
  const bool bEdit = pInfo && pInfo->iCtrlId == kEdit;
  OpenHelpTopic(hPage, bEdit ? "59232.html" : "59190.html");
}

void ApiCtrlSetSecurityPkg::SelectHelpFile() { m_helpFile = SecurityHelpFileName(LanguageByte(), false); }

void ApiCtrlSetSecurityPkg::SelectHelpFileAlt() { m_helpFile = SecurityHelpFileName(LanguageByte(), true); }

// Finds the help file and opens the topic in three tries: the printer data's web help, HtmlHelp,
// then a separate viewer. The first success ends the search. Without a topic only the path is
// worked out and stored, and the result is false.
bool ApiCtrlSetSecurityPkg::OpenHelpTopic(HWND /*hWnd*/, LPCSTR pszTopic) {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return false;
  std::string folder;
  if (LPCWSTR pszDir = pd->GetDriverDirectory()) {
    char szDir[520] = {};
    WideCharToMultiByte(CP_ACP, 0, pszDir, -1, szDir, sizeof(szDir), nullptr, nullptr);
    szDir[sizeof(szDir) - 1] = 0;
    folder = szDir;
  }
  const bool bAlt = ModelHeader(pd->GetModelHeader()).Has(model_header::kSecondHelpSeries);
  if (bAlt)
    SelectHelpFileAlt();
  else
    SelectHelpFile();
  // Folder and name are joined with nothing between them, so the folder text has to bring its own
  // separator.
  std::string path = folder + m_helpFile;
  // The file is opened just to see whether it can be read. If not, the English file of the same
  // series is used: "VQGOFR84.CHM" gives way to "VQGOEN84.CHM".
  HANDLE hFile = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (hFile == INVALID_HANDLE_VALUE)
    path = folder + (bAlt ? "VQGOEN84.CHM" : "VQGKEN84.CHM");
  else
    CloseHandle(hFile);
  m_helpPath = path;
  if (!pszTopic || !*pszTopic) return false;
  if (pd->ZvWebHelp(LanguageByte(), pszTopic, path.c_str())) return true;
  if (HtmlHelpA(nullptr, path.c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(pszTopic))) return true;
  return zv::ui::StartHtmlHelpViewer(path, pszTopic);
}

// Passes the request to a function exported by the resource module, looked up at each call. False
// means nothing was opened: the narrow platform, no help record, no module or no such export.
bool ApiCtrlSetSecurityPkg::CallBigHelp(const HELPINFO* pInfo, DWORD dwContext) {
  if (IsNarrow() || !pInfo) return false;
  CApiPrinterData* pd = PrinterData();
  HMODULE hRes = pd ? pd->GetResourceModule() : nullptr;
  auto pfn = hRes ? reinterpret_cast<PFN_CALLBIGHELP>(GetProcAddress(hRes, kCallBigHelpExport)) : nullptr;
  if (!pfn) return false;
  pfn(pInfo->hItemHandle, dwContext, pInfo->iCtrlId, m_pHost);
  return true;
}

bool ApiCtrlSetSecurityPkg::ReLayOutDlgControls(HWND hDlg, UINT uTemplate) {
  CApiPrinterData* pd = PrinterData();
  HMODULE hRes = pd ? pd->GetResourceModule() : nullptr;
  auto pfn = hRes ? reinterpret_cast<PFN_RELAYOUTDLG_CONTROLS>(GetProcAddress(hRes, kReLayOutDlgControlsExport))
                  : nullptr;
  // The layout step is optional. A resource module without the export leaves the dialog as the
  // template made it, and the result is still true.
  if (pfn) pfn(hDlg, uTemplate, m_pHost);
  return true;
}

// Chooses face, size and character set for the page. Languages 17, 18, 192 and 193 get their own
// face at 9 points on each Windows version. The others use 8 points, with Segoe UI only above
// major version 5 and, apart from language 9, only if UsesSegoeTemplate agrees: byte 7 gets it,
// byte 5 the plain face.
void ApiCtrlSetSecurityPkg::SelectDialogFont() {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return;
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  GetVersionExW(&vi);
  const bool bVista = vi.dwMajorVersion > 5;
  const BYTE b = static_cast<BYTE>(pd->GetLanguageId() & 0xFF);
  const char16_t* pszPlain = pd->GetPlatform() == 1 ? u"MS Sans Serif" : u"Microsoft Sans Serif";
  m_nFontCharset = 1;
  m_nFontPoints = 8;
  switch (b) {
    case 9:
      m_fontFace = bVista ? u"Segoe UI" : pszPlain;
      break;
    case 17:
      m_nFontCharset = 128, m_nFontPoints = 9, m_fontFace = u"Ms UI Gothic";
      break;
    case 18:
      m_nFontCharset = 129, m_nFontPoints = 9, m_fontFace = u"Gulim";
      break;
    case 192:
      m_nFontCharset = 134, m_nFontPoints = 9, m_fontFace = u"Simsun";
      break;
    case 193:
      m_nFontCharset = 136, m_nFontPoints = 9, m_fontFace = u"PMingliu";
      break;
    default:
      m_fontFace = (bVista && UsesSegoeTemplate()) ? u"Segoe UI" : pszPlain;
      break;
  }
}

// Sets the access keys for new, delete and edit, and also stores the setup pointer that Activate
// tests. A language set by the user in the setup overrides the printer data's. Byte 7 gives H, L
// and B; one without a row keeps A, D and E.
void ApiCtrlSetSecurityPkg::SetButtonLetters() {
  CApiPrinterData* pd = PrinterData();
  m_pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  WORD wLanguage = pd ? pd->GetLanguageId() : 9;
  if (m_pSetup && m_pSetup->bUserSetChange) wLanguage = LOWORD(m_pSetup->dwUserLangID);
  static const struct {
    BYTE b;
    char n, d, e;
  } kTable[] = {{2, 'K', 'R', 'U'},  {5, 'P', 'D', 'U'},  {6, 'T', 'S', 'R'},  {7, 'H', 'L', 'B'},
                {10, 'G', 'L', 'E'}, {11, 'L', 'I', 'M'}, {12, 'J', 'S', 'M'}, {14, 'H', 'T', 'S'},
                {16, 'G', 'E', 'M'}, {19, 'T', 'V', 'B'}, {20, 'L', 'S', 'R'}, {21, 'D', 'U', 'E'},
                {22, 'A', 'X', 'E'}, {24, 'D', 'T', 'E'}, {25, 'L', 'E', 'G'}, {29, 'L', 'T', 'R'},
                {31, 'E', 'S', 'D'}, {39, 'P', 'T', 'S'}};
  m_nKeyNew = 'A';
  m_nKeyDelete = 'D';
  m_nKeyEdit = 'E';
  for (const auto& e : kTable)
    if (e.b == static_cast<BYTE>(wLanguage & 0xFF)) {
      m_nKeyNew = e.n;
      m_nKeyDelete = e.d;
      m_nKeyEdit = e.e;
    }
}

// Loads text and caption in both forms and shows the one that suits the platform. Returns the
// button pressed.
INT ApiCtrlSetSecurityPkg::ShowMessage(UINT uTextId, UINT uCaptionId, UINT uStyle) {
  WCHAR szText[260] = {};
  WCHAR szCaption[260] = {};
  CHAR szTextA[260] = {};
  CHAR szCaptionA[260] = {};
  LoadResString(uTextId, szText, szTextA);
  LoadResString(uCaptionId, szCaption, szCaptionA);
  if (IsRtlLanguage()) uStyle |= MB_RTLREADING | MB_RIGHT;
  if (IsNarrow()) return MessageBoxA(m_hWnd, szTextA, szCaptionA, uStyle);
  return MessageBoxW(m_hWnd, szText, szCaption, uStyle);
}

void ApiCtrlSetSecurityPkg::RepaintPreview(HWND hWnd) {
  if (!hWnd) return;
  InvalidateRect(hWnd, &m_rcPreview, TRUE);
  // UpdateWindow has the invalidated area painted at once instead of when the message queue runs
  // empty.
  UpdateWindow(hWnd);
}

// Draws a bitmap resource centred in a dialog item. The draw record lives in a global block, and
// failures after its allocation run on to the common end, where the block is freed.
bool ApiCtrlSetSecurityPkg::DrawDlgItemBitmap(HWND hDlg, HDC hdc, UINT uBitmapId, INT nCtrlId) {
  if (!hDlg || !hdc || !GetDlgItem(hDlg, nCtrlId)) return false;
  void* pBlock = nullptr;
  HGLOBAL hBlock = nullptr;
  if (!zv::ui::AllocGlobalBlock(&pBlock, &hBlock, 96)) return false;
  static_assert(sizeof(zv::ui::TransparentPlacement) <= 96, "the draw record fits its block");
  auto* pPlacement = new (pBlock) zv::ui::TransparentPlacement{};
  bool bDrawn = false;
  if (zv::ui::GetDlgItemClientRect(hDlg, nCtrlId, &pPlacement->rcItem)) {
    HINSTANCE hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hDlg, GWLP_HINSTANCE));
    // The bitmap is loaded here just to learn its size and is deleted straight after. The drawing
    // helper is given the resource id, not this handle.
    if (auto hBmp = static_cast<HBITMAP>(LoadImageW(hInstance, MAKEINTRESOURCEW(uBitmapId), IMAGE_BITMAP, 0, 0, 0))) {
      BITMAP bm{};
      GetObjectW(hBmp, sizeof(bm), &bm);
      DeleteObject(hBmp);
      const LONG dw = pPlacement->rcItem.right - pPlacement->rcItem.left - bm.bmWidth;
      const LONG dh = pPlacement->rcItem.bottom - pPlacement->rcItem.top - bm.bmHeight;
      pPlacement->uBitmapId = uBitmapId;
      pPlacement->size = SIZE{bm.bmWidth, bm.bmHeight};
      // Half the spare room goes in front: an item 100 wide and a bitmap 40 wide give an offset of
      // 30. If the bitmap leaves no more than one pixel, or is larger than the item, the offset is
      // 1.
      pPlacement->ptOffset = POINT{dw > 1 ? dw / 2 : 1, dh > 1 ? dh / 2 : 1};
      bDrawn = zv::ui::DrawTransparentBitmap(hDlg, hdc, *pPlacement, SRCCOPY);
    }
  }
  zv::ui::FreeGlobalBlock(hBlock);
  return bDrawn;
}

// The leading :: in this and the next wrappers reaches the free function of the same name; without
// it the method would call itself without end.
bool ApiCtrlSetSecurityPkg::CheckPageListChars(LPCSTR pszList) { return ::CheckPageListChars(pszList); }

bool ApiCtrlSetSecurityPkg::CheckPageList(LPSTR pszList) { return ::CheckPageList(pszList); }

bool ApiCtrlSetSecurityPkg::CheckPageRangeItem(LPSTR pszItem) { return ::CheckPageRangeItem(pszItem); }

bool ApiCtrlSetSecurityPkg::HasStoredPassword(LPCSTR pszValueName) {
  // The answer is also kept in m_bPasswordStored, so a query for another value name replaces the
  // remembered state.
  m_bPasswordStored = ::HasStoredPassword(PrinterData(), pszValueName);
  return m_bPasswordStored;
}
