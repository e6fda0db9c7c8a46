// The add/edit profile dialog (add_profile_dlg.h).
#include "profile/add_profile_dlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl_listview.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_listbox.h"
#include "platform/winuser_metrics.h"
#include "profile/display_profile.h"
#include "profile/profile_store.h"
#include "profile/dialog_binding.h"

namespace {

// Runs the modal dialog that creates, edits or views one print profile. DoModal stores the
// caller's record and store, picks the template for the language and starts the dialog;
// OnInitDialog then fills the controls from the record. While the dialog is open, user choices
// live in members and control item data, and CheckName decides whether OK is available. OnOk
// collects the values and marks them accepted, and the record itself is written when WM_DESTROY
// arrives. View mode shows the same dialog with its input controls hidden and the settings list
// enlarged. Messages reach the object through s_pCurrent.
constexpr INT kName = 1038;
constexpr INT kDescription = 1037;
constexpr INT kIcons = 1042;
constexpr INT kColours = 181;
constexpr INT kSettings = 1074;

constexpr UINT kCaptionNew = 3506;
constexpr UINT kCaptionExisting = 1930;
constexpr UINT kCaptionView = 3508;
constexpr UINT kDefaultName = 1940;
constexpr UINT kDefaultDescription = 1941;
constexpr DWORD kHelpContext = 108;

constexpr zv::ui::DlgControlString kTexts[] = {{1039, 1931}, {1040, 1932}, {1041, 1933}, {1043, 1939},
                                               {1058, 1939}, {1059, 1928}, {IDOK, 915},  {IDCANCEL, 916}};

// The controls view mode hides.
constexpr INT kHiddenInView[] = {1039, kName, 1040, kIcons, 1041, kDescription, IDOK, IDCANCEL};

constexpr size_t kTextChars = 260;
// LB_SETCOLUMNWIDTH: the icon list's columns are one picture wide.
constexpr UINT kListSetColumnWidth = 0x0195;

// The text of an edit as the dialog's code page gives it, cut to cchMax
// characters; an ANSI host's dialog gives its narrow text as it is.
std::string ReadNarrow(HWND hWnd, INT nId, UINT nCodePage, size_t cchMax, bool bAnsi) {
  // cchMax counts characters without the terminator, so the buffers hold one more. On the narrow
  // path that is a count of bytes, on the wide path a count of UTF-16 units, whose converted text
  // can be longer than cchMax bytes.
  if (bAnsi) {
    std::string narrow(cchMax + 1, '\0');
    GetDlgItemTextA(hWnd, nId, narrow.data(), static_cast<int>(cchMax + 1));
    narrow.resize(std::strlen(narrow.c_str()));
    return narrow;
  }
  std::u16string wide(cchMax + 1, u'\0');
  GetDlgItemTextW(hWnd, nId, wide.data(), static_cast<int>(cchMax + 1));
  wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
  // Four bytes are reserved for each UTF-16 unit plus one for the terminator, so 31 units get 125
  // bytes. Too small a buffer would make the conversion fail and return an empty text.
  std::string out(wide.size() * 4 + 1, '\0');
  const int n = WideCharToMultiByte(nCodePage, 0, wide.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr,
                                    nullptr);
  // The length -1 includes the terminator, so an empty field still gives 1 here; zero means the
  // conversion failed and the caller gets an empty string.
  if (n <= 0) return {};
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Widens a fixed-size record field. strnlen stops at cb, so a field filled to its last byte
// without a terminator is not read past its end. A failed conversion gives an empty text.
std::u16string ToWide(UINT nCodePage, const char* psz, size_t cb) {
  std::string s(psz, strnlen(psz, cb));
  std::u16string out(s.size() + 1, u'\0');
  const int n = MultiByteToWideChar(nCodePage, 0, s.c_str(), -1, out.data(), static_cast<int>(out.size()));
  if (n <= 0) return {};
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// Clears the whole field first, so that no rest of a longer old text stays behind the new one,
// then copies at most cbDst - 1 bytes to keep a terminator. cbDst must be at least 1: with 0 the
// subtraction would wrap round to a huge length.
void CopyCut(char* dst, size_t cbDst, const std::string& src) {
  std::memset(dst, 0, cbDst);
  std::memcpy(dst, src.data(), std::min(src.size(), cbDst - 1));
}

}  // namespace

// String number and colour of each entry. Colours are COLORREF values with red in the lowest byte,
// so 0x0000FF is red and 0xFF0000 blue. The last entry is the custom one: its white is a starting
// value that FillColours or ChooseCustomColour replaces.
const ProfileColourEntry kProfileColours[kProfileColourCount] = {
    {2101, 0xFFFFFF}, {2102, 0x000000}, {2103, 0x0000FF}, {2104, 0x00FF00}, {2105, 0xFF0000}, {2106, 0xFFFF00},
    {2107, 0x00FFFF}, {2108, 0xFF00FF}, {2109, 0xC0C0C0}, {2110, 0x808080}, {2111, 0x000080}, {2112, 0x008000},
    {2113, 0x800000}, {2114, 0x808000}, {2115, 0x800080}, {2116, 0x008080}, {2117, 0xFFFFFF}};

// Chooses by the low byte of the language identifier, so regional variants share a template.
// Arabic (1), Hebrew (13) and Persian (41) get the right-to-left one: 0x0429 has low byte 41,
// while 0x0409 has 9 and gets the normal one.
UINT AddProfileTemplateFor(WORD wLanguage) {
  const BYTE b = LOBYTE(wLanguage);
  return (b == 1 || b == 13 || b == 41) ? kAddProfileTemplateRtl : kAddProfileTemplate;
}

// The dialog that DialogProc hands its messages to. One pointer serves the class, so two of these
// dialogs can't be open side by side.
CAddProfileDlg* CAddProfileDlg::s_pCurrent = nullptr;

// Gives the object its own copy of the colours, because the last entry changes per dialog. The
// colour picker's palette has 16 places, so it takes the table without the custom entry.
CAddProfileDlg::CAddProfileDlg() : BaseDlg(BaseDlgVariant::kProfile) {
  for (INT i = 0; i < kProfileColourCount; ++i) m_colours[i] = kProfileColours[i].rgb;
  for (INT i = 0; i < 16; ++i) m_custom[i] = kProfileColours[i].rgb;
  s_pCurrent = this;
}

// Clears the shared pointer only if it still names this object; another dialog created since then
// keeps its own registration.
CAddProfileDlg::~CAddProfileDlg() {
  m_pViewer.reset();
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

bool CAddProfileDlg::IsViewMode() const { return m_pMain && m_pMain->bViewerViewMode != 0; }

// Picks the template and also settles two other things: it can clear bUserSetChange in the shared
// printer setup, and it can change m_uCodePage. DoModal therefore calls it after the caller's code
// page is in place.
UINT CAddProfileDlg::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  WORD wLang = pd ? pd->GetLanguageId() : 0x0409;
  const BYTE b = LOBYTE(wLang);
  // For these languages a language chosen by the user is dropped, and the printer's own language
  // stays. For others it wins: with 0x0407 from the printer, bUserSetChange set and 0x0419 in
  // dwUserLangID, the result is 0x0419.
  const bool bNoOverride =
      b == 1 || b == 8 || b == 13 || b == 17 || b == 18 || b == 25 || b == 30 || b == 42 || b == 192 || b == 193;
  if (pSetup) {
    if (bNoOverride)
      pSetup->bUserSetChange = 0;
    else if (pSetup->bUserSetChange)
      wLang = LOWORD(pSetup->dwUserLangID);
  }
  // Russian texts need the Cyrillic code page, whatever the caller passed. It must be set before
  // the dialog opens, as the record's name and description are converted with it.
  if (LOBYTE(wLang) == 25) m_uCodePage = 1251;
  return AddProfileTemplateFor(wLang);
}

// Returns 1 after OK, 0 after Cancel and -1 if the dialog could not run. The record, store and
// shown profile are borrowed and must outlive the call. On OK the record is already filled when
// this returns, since it is written while the window is destroyed.
INT CAddProfileDlg::DoModal(HWND hParent, PDMAIN* pMain, DEVMODEW* pDevMode, CApiCtrlSetCollection* pOwner,
                            ProfileListNode* pRecord, INT nCodePage, CProfilLinkFromToReg* pStore,
                            ProfileListNode* pShown, INT nShownRegNum) {
  m_pRecord = pRecord;
  m_pStore = pStore;
  m_uCodePage = static_cast<UINT>(nCodePage);
  m_pShown = pShown;
  m_nShownRegNum = nShownRegNum;
  Init(hParent, pMain, pOwner);
  // Set again after Init, so that the caller's code page holds whatever Init leaves in the member.
  m_uCodePage = static_cast<UINT>(nCodePage);
  m_pMain = pMain;
  m_pHeldDevMode = pDevMode;
  // Must be set before the dialog is created: WM_INITDIALOG arrives inside the DialogBoxParam
  // call, and no object pointer is passed along with it.
  s_pCurrent = this;
  if (!m_pRecord || !m_pStore) return -1;
  const UINT uTemplate = GetTemplateId();
  HINSTANCE hRes = InitResourceInstance();
  // A module without this template is reported as a failure before a window is tried.
  if (!hRes || !FindResourceW(hRes, MAKEINTRESOURCEW(uTemplate), RT_DIALOG)) return -1;
  // An ANSI host gets the dialog in its ANSI form, with narrow texts.
  const INT_PTR n =
      IsAnsiHost()
          ? DialogBoxParamA(hRes, MAKEINTRESOURCEA(uTemplate), hParent, &CAddProfileDlg::DialogProc, 0)
          : DialogBoxParamW(hRes, MAKEINTRESOURCEW(uTemplate), hParent, &CAddProfileDlg::DialogProc, 0);
  return n < 0 ? -1 : static_cast<INT>(n);
}

// Picture n has resource number kFirstProfileIcon + n. The result is a new bitmap that the caller
// has to dispose of, or null if there is no module to load from.
HBITMAP CAddProfileDlg::LoadIcon(INT n) const {
  HINSTANCE hRes = m_hInstance;
  if (!hRes) return nullptr;
  return zv::ui::LoadPngAsBitmap(hRes, kFirstProfileIcon + static_cast<UINT>(n));
}

void CAddProfileDlg::OnInitDialog(HWND hWnd) {
  const bool bView = IsViewMode();
  // 1.
  if (bView) {
    // Takes the question-mark button off the caption, as WM_HELP and WM_CONTEXTMENU are ignored in
    // view mode.
    const LONG_PTR ex = GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
    SetWindowLongPtrW(hWnd, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
  }
  // 2. An empty store gets the default profile first.
  if (m_pStore->GetProfileCount() == 0) {
    // The record starts zeroed, so fields not set here are zero. The store is saved only if the
    // entry was added. This entry goes into the store and leaves m_pRecord, the profile being
    // edited, unchanged.
    ProfileTableRecord record{};
    WCHAR szWide[kTextChars] = {};
    char szNarrow[kTextChars] = {};
    LoadResString(kDefaultName, szWide, szNarrow);
    CopyCut(record.szName, sizeof(record.szName), szNarrow);
    LoadResString(kDefaultDescription, szWide, szNarrow);
    CopyCut(record.szDescription, sizeof(record.szDescription), szNarrow);
    if (m_pStore->AddProfile(&record, 0)) m_pStore->SaveProfiles();
  }
  // 3.
  m_hDlg = hWnd;
  // 4. The icon list: one item a picture, as high as the first picture.
  if (HBITMAP hFirst = LoadIcon(0)) {
    // The first picture's size stands for the whole set. Only the measurements are kept, so the
    // bitmap is deleted at once.
    BITMAP bm{};
    if (GetObjectW(hFirst, sizeof(bm), &bm)) m_iconSize = SIZE{bm.bmWidth, bm.bmHeight};
    DeleteObject(hFirst);
  }
  HWND hIcons = GetDlgItem(hWnd, kIcons);
  // The list's sizes are set by message because WM_MEASUREITEM for a fixed-height owner-drawn
  // control comes before WM_INITDIALOG, when m_iconSize has not been measured yet.
  SendMessageW(hIcons, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(kProfileIconCount * m_iconSize.cx), 0);
  SendMessageW(hIcons, LB_SETITEMHEIGHT, 0, m_iconSize.cy);
  SendMessageW(hIcons, kListSetColumnWidth, static_cast<WPARAM>(m_iconSize.cx), 0);
  // These code pages (Japanese, simplified Chinese, Korean, traditional Chinese) can use two bytes
  // a character, while EM_LIMITTEXT counts characters. 15 characters make up to 30 bytes and 127
  // up to 254, within the 31 and 255 bytes used elsewhere.
  const bool bFarEast = m_uCodePage == 932 || m_uCodePage == 936 || m_uCodePage == 949 || m_uCodePage == 950;
  SendDlgItemMessageW(hWnd, kName, EM_LIMITTEXT, bFarEast ? 15 : 31, 0);
  SendDlgItemMessageW(hWnd, kDescription, EM_LIMITTEXT, bFarEast ? 127 : 255, 0);
  // Index -1 sets the closed selection field and index 0 the rows of the drop-down. Both are
  // needed because WM_MEASUREITEM answers with the icon height for the colour box too.
  SendDlgItemMessageW(hWnd, kColours, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 16);
  SendDlgItemMessageW(hWnd, kColours, CB_SETITEMHEIGHT, 0, 16);
  // Has to come before the name is set below: a single-line edit reports that change, which runs
  // CheckName and may enable OK. Disabling it afterwards would undo that decision.
  EnableWindow(GetDlgItem(hWnd, IDOK), FALSE);
  // 5.
  for (INT i = 0; i < kProfileIconCount; ++i) SendMessageW(hIcons, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
  // 6. An ANSI host's field takes the name as it is.
  const bool bAnsi = IsAnsiHost();
  if (bAnsi)
    SetDlgItemTextA(hWnd, kName, std::string(m_pRecord->strProfileName, strnlen(m_pRecord->strProfileName,
                                                                                 sizeof(m_pRecord->strProfileName)))
                                     .c_str());
  else
    SetDlgItemTextW(hWnd, kName,
                    ToWide(m_uCodePage, m_pRecord->strProfileName, sizeof(m_pRecord->strProfileName)).c_str());
  // 7.
  WCHAR szNew[kTextChars] = {}, szExisting[kTextChars] = {}, szView[kTextChars] = {};
  // The three captions are loaded together with the control texts; which one is shown is decided
  // in step 11, once the name has been read back.
  const zv::ui::DlgCaptionString captions[] = {
      {static_cast<WORD>(kCaptionNew), szNew, kTextChars},
      {static_cast<WORD>(kCaptionExisting), szExisting, kTextChars},
      {static_cast<WORD>(kCaptionView), szView, kTextChars}};
  LoadDlgStrings(hWnd, kTexts, static_cast<INT>(std::size(kTexts)), captions, static_cast<INT>(std::size(captions)));
  // 8.
  if (bAnsi)
    SetDlgItemTextA(hWnd, kDescription,
                    std::string(m_pRecord->strProfileInfo, strnlen(m_pRecord->strProfileInfo, sizeof(m_pRecord->strProfileInfo)))
                        .c_str());
  else
    SetDlgItemTextW(hWnd, kDescription,
                    ToWide(m_uCodePage, m_pRecord->strProfileInfo, sizeof(m_pRecord->strProfileInfo)).c_str());
  // 9.
  m_nIcon = std::clamp(m_pRecord->nProfileIcon, 0, kProfileIconCount - 1);
  // The icon number was clamped first, so a stored -1 selects picture 0 and a number past the end
  // selects the last one.
  SendMessageW(hIcons, LB_SETCURSEL, static_cast<WPARAM>(m_nIcon), 0);
  // FillColours looks for this colour to choose its selection, so it has to be set first.
  m_rgbCurrent = m_pRecord->rgbIconColor;
  // 10.
  FillColours(hWnd);
  // 11.
  CopyCut(m_szName, sizeof(m_szName), ReadNarrow(hWnd, kName, m_uCodePage, 31, IsAnsiHost()));
  // View mode wins over the name. Otherwise a record that came with a name is titled as an
  // existing profile, and one without as a new profile.
  LPCWSTR pszCaption = bView ? szView : (m_szName[0] ? szExisting : szNew);
  if (bAnsi) {
    // The narrow caption, in the system's ANSI code page.
    char szCaption[kTextChars] = {};
    if (WideCharToMultiByte(CP_ACP, 0, pszCaption, -1, szCaption, sizeof(szCaption), nullptr, nullptr) <= 0)
      szCaption[0] = 0;
    szCaption[kTextChars - 1] = 0;
    SetWindowTextA(hWnd, szCaption);
  } else {
    SetWindowTextW(hWnd, pszCaption);
  }
  // 12.
  if (LOBYTE(m_wLanguage) == 2) ResizeDlgItemBy(hWnd, kColours, 70, 0);
  // 13.
  SetFocus(GetDlgItem(hWnd, kName));
  // 14.
  if (bView) {
    // Hiding keeps the controls alive, so code that looks them up by number still finds them.
    for (INT id : kHiddenInView) ShowWindow(GetDlgItem(hWnd, id), SW_HIDE);
    // The colour row, and the settings list's label, which the grown list
    // would cover (the caption names the view).
    for (INT id : {1043, 1058, kColours, 1059}) ShowWindow(GetDlgItem(hWnd, id), SW_HIDE);
    // Up by 200 and taller by 200: the list's lower edge stays where it was while it takes over
    // the space of the hidden controls. The window then loses 30 in height.
    MoveDlgItemBy(hWnd, kSettings, 0, -200);
    ResizeDlgItemBy(hWnd, kSettings, -1, 200);
    RECT rc{};
    GetWindowRect(hWnd, &rc);
    SetWindowPos(hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top - 30, SWP_NOMOVE | SWP_NOZORDER);
    if (CApiPrinterData* pd = GetPrinterData()) {
      // These corrections come on top of the first shift. On a high-DPI screen the list ends 310
      // higher and 230 taller; the medium case is tried only if the high one does not apply.
      if (pd->IsHighDpiScreen()) {
        MoveDlgItemBy(hWnd, kSettings, 0, -110);
        ResizeDlgItemBy(hWnd, kSettings, -1, 30);
      } else if (pd->IsMediumDpiScreen()) {
        MoveDlgItemBy(hWnd, kSettings, 0, -50);
        ResizeDlgItemBy(hWnd, kSettings, -1, 60);
      }
    }
  }
  // 15.
  HWND hSettings = GetDlgItem(hWnd, kSettings);
  SendMessageW(hSettings, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
  SendMessageW(hSettings, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
  // 16.
  if (!m_pViewer) {
    // Without memory for the viewer the dialog stays usable; just the settings list remains empty.
    m_pViewer.reset(new (std::nothrow) CDisplayProfile());
    if (!m_pViewer) return;
  }
  m_pViewer->Initialize(m_pCtrlCollection, hSettings);
  if (!m_pViewer->InsertColumns(hSettings)) return;
  if (!m_pShown) return;
  // Both buffers are zeroed and meant to be longer than the fields, so a field without a
  // terminator still ends in zero. Enlarging strProfileName beyond 32 bytes or strProfileInfo
  // beyond 512 requires larger buffers here. The name comes from the shown profile, the
  // description from the edited record.
  char szShown[33] = {};
  std::memcpy(szShown, m_pShown->strProfileName, sizeof(m_pShown->strProfileName));
  char szInfo[513] = {};
  std::memcpy(szInfo, m_pRecord->strProfileInfo, sizeof(m_pRecord->strProfileInfo));
  m_pViewer->UpdateListView(hSettings, szShown, static_cast<DWORD>(m_nShownRegNum), bView ? szInfo : nullptr,
                            bView && m_pMain ? m_pMain->bViewerDuplexRow : 0);
}

// Fills the box and selects the entry of m_rgbCurrent. Item data carries the colour for DrawItem
// and OnOk. The custom entry is addressed by the fixed position kProfileColourCount - 1, so the
// box must keep the order of insertion.
void CAddProfileDlg::FillColours(HWND hWnd) {
  HWND hCombo = GetDlgItem(hWnd, kColours);
  CApiPrinterData* pd = GetPrinterData();
  INT nSelected = -1;
  for (INT i = 0; i < kProfileColourCount; ++i) {
    WCHAR sz[kTextChars] = {};
    if (pd) pd->GetString(kProfileColours[i].uName, sz, kTextChars, nullptr, 0);
    sz[kTextChars - 1] = 0;
    LRESULT n = -1;
    if (IsAnsiHost()) {
      char szNarrow[kTextChars] = {};
      CopyString(szNarrow, sizeof(szNarrow), sz);
      n = SendMessageA(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szNarrow));
    } else {
      n = SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sz));
    }
    if (n < 0) continue;
    SendMessageW(hCombo, CB_SETITEMDATA, static_cast<WPARAM>(n), static_cast<LPARAM>(m_colours[i]));
    // The first match wins and the custom entry is left out, so white selects the first entry. A
    // colour such as 0x123456 matches none and goes to the custom entry below.
    if (nSelected < 0 && m_colours[i] == m_rgbCurrent && i < kProfileColourCount - 1) nSelected = static_cast<INT>(n);
  }
  if (nSelected < 0) {
    // A colour of no entry is the custom entry's.
    m_colours[kProfileColourCount - 1] = m_rgbCurrent;
    // The item data has to follow m_colours: the swatch is painted from it and OnOk reads the
    // chosen colour back from it.
    SendMessageW(hCombo, CB_SETITEMDATA, kProfileColourCount - 1, static_cast<LPARAM>(m_rgbCurrent));
    nSelected = kProfileColourCount - 1;
  }
  SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(nSelected), 0);
}

// Runs on each notification of the name field and sets the state of OK. The name is cut to the
// size of m_szName before the store is searched.
void CAddProfileDlg::CheckName(HWND hWnd) {
  // 1. The name without leading and trailing spaces.
  std::string name = ReadNarrow(hWnd, kName, m_uCodePage, kTextChars, IsAnsiHost());
  // Only blanks are trimmed. For two blanks, "A B" and a blank, first is 2 and the last non-blank
  // is at 4, so three characters are kept. A name of blanks alone becomes empty and disables OK.
  const size_t first = name.find_first_not_of(' ');
  name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
  CopyCut(m_szName, sizeof(m_szName), name);
  HWND hOk = GetDlgItem(hWnd, IDOK);
  // 2.
  if (name.empty()) {
    EnableWindow(hOk, FALSE);
    return;
  }
  // 3 to 5.
  const ProfileListNode* pFound = m_pStore->FindProfile(m_szName);
  const ProfileListNode* pDefault = m_pStore->FindUnregisteredProfile();
  // An exact comparison, with upper and lower case distinct, over at most the field's size. A
  // store without an unregistered profile has no default name to protect.
  const bool bIsDefaultName =
      pDefault && std::strncmp(m_szName, pDefault->strProfileName, sizeof(pDefault->strProfileName)) == 0;
  if (!m_pStore->IsAdded() && !bIsDefaultName) {
    EnableWindow(hOk, TRUE);
    return;
  }
  // Reached when a profile is being added or the name is the default one. OK is then refused if
  // the name belongs to a profile with registration number 0 and the store has no edit mark. A
  // name not found, or found with number 3, is accepted here.
  const bool bRefused = pFound && pFound->nProfRegNum == 0 && !m_pStore->GetEditMark();
  EnableWindow(hOk, bRefused ? FALSE : TRUE);
}

void CAddProfileDlg::ChooseCustomColour(HWND hWnd) {
  CApiPrinterData* pd = GetPrinterData();
  HANDLE hPrinter = pd ? pd->GetPrinterHandle() : nullptr;
  DWORD custom[16] = {};
  DWORD dwType = 0, cbNeeded = 0;
  // The printer's saved palette is used only if exactly 16 values, 64 bytes, come back. With no
  // printer, a read error or another size, the fixed colours replace it, including what a partial
  // read may have left.
  if (!hPrinter || GetPrinterDataA(hPrinter, kProfileCustomColorValue, &dwType, reinterpret_cast<BYTE*>(custom),
                                   sizeof(custom), &cbNeeded) != ERROR_SUCCESS ||
      cbNeeded != sizeof(custom)) {
    for (INT i = 0; i < 16; ++i) custom[i] = kProfileColours[i].rgb;
  }
  std::memcpy(m_custom, custom, sizeof(m_custom));
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = hWnd;
  cc.rgbResult = m_rgbCurrent;
  cc.lpCustColors = m_custom;
  cc.Flags = CC_RGBINIT | CC_ANYCOLOR;
  // Cancel leaves the custom entry with its previous colour and writes nothing to the printer.
  if (!ChooseColorA(&cc)) return;
  m_colours[kProfileColourCount - 1] = cc.rgbResult;
  // m_rgbCurrent is not touched here; OnOk takes the new colour from this item data if the entry
  // is still selected.
  SendDlgItemMessageW(hWnd, kColours, CB_SETITEMDATA, kProfileColourCount - 1, static_cast<LPARAM>(cc.rgbResult));
  InvalidateRect(hWnd, nullptr, TRUE);
  // Saves the 16 palette places, not the chosen colour. A failure is only logged, and the choice
  // stays valid for this dialog.
  if (hPrinter && SetPrinterDataA(hPrinter, kProfileCustomColorValue, REG_BINARY, reinterpret_cast<BYTE*>(m_custom),
                                  sizeof(m_custom)) != ERROR_SUCCESS)
    DebugPrint("CAddProfileDlg: ProfileCustomColor could not be written\n");
}

void CAddProfileDlg::OnOk(HWND hWnd) {
  // 1. The name as typed; the description cut at 256 characters.
  CopyCut(m_szName, sizeof(m_szName), ReadNarrow(hWnd, kName, m_uCodePage, 1024, IsAnsiHost()));
  CopyCut(m_szDescription, sizeof(m_szDescription), ReadNarrow(hWnd, kDescription, m_uCodePage, IsAnsiHost() ? 1024 : 256, IsAnsiHost()));
  // 2.
  const LRESULT nSel = SendDlgItemMessageW(hWnd, kColours, CB_GETCURSEL, 0, 0);
  // Without a selection the colour and icon keep the values they had, instead of storing an error
  // code.
  if (nSel >= 0) m_rgbCurrent = static_cast<DWORD>(SendDlgItemMessageW(hWnd, kColours, CB_GETITEMDATA, nSel, 0));
  const LRESULT nIcon = SendDlgItemMessageW(hWnd, kIcons, LB_GETCURSEL, 0, 0);
  if (nIcon >= 0) m_nIcon = static_cast<INT>(nIcon);
  // 3.
  m_bAccepted = true;
  // m_bAccepted has to be set before this call, as the WM_DESTROY that follows writes the record
  // only when it is set. The 1 becomes DoModal's result.
  EndDialog(hWnd, 1);
}

void CAddProfileDlg::DrawItem(const DRAWITEMSTRUCT* pDraw) {
  // An item number of -1 means an empty control or no selection; there is nothing to draw. A
  // change of focus alone is skipped by the next test.
  if (!pDraw || static_cast<INT>(pDraw->itemID) < 0) return;
  if (!(pDraw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  HDC hdc = pDraw->hDC;
  RECT rc = pDraw->rcItem;
  const bool bSelected = (pDraw->itemState & ODS_SELECTED) != 0;
  if (pDraw->CtlID == static_cast<UINT>(kColours)) {
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    const COLORREF ground = bSelected ? 0xC0C0C0 : 0xFFFFFF;
    HBRUSH hGround = CreateSolidBrush(ground);
    HPEN hGroundPen = CreatePen(PS_SOLID, 1, ground);
    HGDIOBJ oldBrush = SelectObject(hdc, hGround);
    HGDIOBJ oldPen = SelectObject(hdc, hGroundPen);
    Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom);
    // The pen goes back before the swatch is drawn, so its outline uses the original pen and
    // stands out from the ground. The brush is restored before the deletions, since a GDI object
    // must not be deleted while selected.
    SelectObject(hdc, oldPen);
    HBRUSH hSwatch = CreateSolidBrush(static_cast<COLORREF>(pDraw->itemData));
    SelectObject(hdc, hSwatch);
    Rectangle(hdc, rc.left + 5, rc.top + 1, rc.left + 50, rc.bottom - 1);
    SelectObject(hdc, oldBrush);
    DeleteObject(hSwatch);
    DeleteObject(hGround);
    DeleteObject(hGroundPen);
    WCHAR sz[kTextChars] = {};
    if (IsAnsiHost()) {
      // The entry's narrow text, shown in the dialog's code page.
      char szNarrow[kTextChars * 2] = {};
      if (SendMessageA(pDraw->hwndItem, CB_GETLBTEXTLEN, pDraw->itemID, 0) < static_cast<LRESULT>(sizeof(szNarrow)))
        SendMessageA(pDraw->hwndItem, CB_GETLBTEXT, pDraw->itemID, reinterpret_cast<LPARAM>(szNarrow));
      szNarrow[sizeof(szNarrow) - 1] = 0;
      const std::u16string wide = ToWide(m_uCodePage ? m_uCodePage : CP_ACP, szNarrow, sizeof(szNarrow));
      std::memcpy(sz, wide.c_str(), std::min(wide.size(), kTextChars - 1) * sizeof(WCHAR));
    } else if (SendMessageW(pDraw->hwndItem, CB_GETLBTEXTLEN, pDraw->itemID, 0) < static_cast<LRESULT>(kTextChars)) {
      // The length is checked first because CB_GETLBTEXT takes no buffer size. A text too long for
      // the buffer is left out, and the row shows just its swatch.
      SendMessageW(pDraw->hwndItem, CB_GETLBTEXT, pDraw->itemID, reinterpret_cast<LPARAM>(sz));
    }
    // The swatch ends 50 pixels from the row's left edge, so the text starts at 60.
    rc.left += 60;
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    // The entry's text in the control's own font.
    auto hFont = reinterpret_cast<HFONT>(SendMessageW(pDraw->hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = hFont ? SelectObject(hdc, hFont) : nullptr;
    ExtTextOutW(hdc, rc.left, rc.top + 1, ETO_CLIPPED, &rc, sz, static_cast<UINT>(std::char_traits<char16_t>::length(sz)),
                nullptr);
    if (oldFont) SelectObject(hdc, oldFont);
    SetBkMode(hdc, oldMode);
    return;
  }
  if (pDraw->CtlID == static_cast<UINT>(kIcons)) {
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
    CTransparentBitmap picture;
    if (picture.SetBitmap(LoadIcon(static_cast<INT>(pDraw->itemID)))) picture.Draw(hdc, POINT{rc.left, rc.top});
    if (bSelected) {
      DrawFocusRect(hdc, &rc);
      const LRESULT n = SendMessageW(pDraw->hwndItem, LB_GETCURSEL, 0, 0);
      // Keeps the member in step with the list's selection; OnOk reads the list once more before
      // accepting.
      if (n >= 0) m_nIcon = static_cast<INT>(n);
    }
  }
}

INT_PTR CAddProfileDlg::OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      OnInitDialog(hWnd);
      // Zero tells the dialog manager to keep the focus that OnInitDialog set on the name.
      return 0;
    case WM_COMMAND: {
      const INT nId = LOWORD(wParam);
      const WORD wCode = HIWORD(wParam);
      if (nId == kName) {
        CheckName(hWnd);
      } else if (nId == kIcons && wCode == LBN_SELCHANGE) {
        DebugPrint("oncommand: profile icon change\n");
        RECT rc{};
        if (GetDlgItemClientRect(hWnd, kIcons, &rc)) InvalidateRect(GetDlgItem(hWnd, kIcons), nullptr, FALSE);
        UpdateWindow(hWnd);
      } else if (nId == kColours && wCode == CBN_SELCHANGE) {
        // Picking the last entry opens the colour picker; the other entries already carry their
        // final colour.
        if (SendDlgItemMessageW(hWnd, kColours, CB_GETCURSEL, 0, 0) == kProfileColourCount - 1) ChooseCustomColour(hWnd);
      } else if (nId == kColours && wCode == CBN_DBLCLK) {
        DebugPrint("CBN_DBLCLK\n");
      } else if (nId == IDOK) {
        OnOk(hWnd);
      } else if (nId == IDCANCEL) {
        m_bAccepted = false;
        m_nIcon = -1;
        EndDialog(hWnd, 0);
      } else {
        return 0;
      }
      return 1;
    }
    case WM_DESTROY:
      // The one place where the caller's record is changed, so Cancel leaves it as it was. The
      // fields are cleared and cut to their size by CopyCut.
      if (m_bAccepted && m_pRecord) {
        CopyCut(m_pRecord->strProfileName, sizeof(m_pRecord->strProfileName), m_szName);
        CopyCut(m_pRecord->strProfileInfo, sizeof(m_pRecord->strProfileInfo), m_szDescription);
        m_pRecord->nProfileIcon = m_nIcon;
        m_pRecord->rgbIconColor = m_rgbCurrent;
      }
      // The child windows still exist during the parent's WM_DESTROY, so the list can be cleared
      // through its handle.
      if (m_pViewer) m_pViewer->ClearList(GetDlgItem(hWnd, kSettings));
      return 1;
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 1;
    case WM_MEASUREITEM:
      if (auto* p = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) p->itemHeight = static_cast<UINT>(m_iconSize.cy);
      return 1;
    case WM_NOTIFY: {
      const auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
      // An ANSI host's list asks for narrow texts, the others for wide ones.
      const UINT uAsked = IsAnsiHost() ? LVN_GETDISPINFOA : LVN_GETDISPINFOW;
      if (pHeader && pHeader->idFrom == static_cast<UINT_PTR>(kSettings) && pHeader->code == uAsked)
        CDisplayProfile::AnswerDispInfo(reinterpret_cast<NMHDR*>(lParam));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint marks the window as painted. Without it, answering the message as handled would
      // make WM_PAINT come back again and again.
      if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
      return 1;
    }
    case WM_HELP:
      if (!IsViewMode()) OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return 1;
    case WM_CONTEXTMENU:
      if (!IsViewMode()) OnContextHelp(wParam, kHelpContext);
      return 1;
    default:
      return 0;
  }
}

INT_PTR CAddProfileDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DispatchToDialog(s_pCurrent, hWnd, uMsg, wParam, lParam);
}
