// The binding editor of the application-profile list (app_profile_edit_dlg.h).
#include "profile/app_profile_edit_dlg.h"
#include "profile/profile_list_font.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/profile_app_links.h"
#include "platform/commctrl_listview.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "framework/ui/ui_language.h"
#include "profiles/jtprofzvp.h"
#include "profile/dialog_binding.h"

namespace {

constexpr INT kAppLabel = 5104;
constexpr INT kAppName = 1508;
constexpr INT kFromList = 1518;
constexpr INT kApps = 5251;
constexpr INT kAppsBuddy = 1337;
constexpr INT kFromFile = 5249;
constexpr INT kExeLabel = 5105;
constexpr INT kExe = 1061;
constexpr INT kBrowse = 1016;
constexpr INT kFlag = 1338;
constexpr INT kProfiles = 1068;

constexpr UINT kTitleAdd = 3522;
constexpr UINT kTitleEdit = 3523;
constexpr UINT kStringTaken = 3525;
constexpr UINT kStringReplace = 3526;
constexpr UINT kStringBrowseTitle = 3510;
constexpr UINT kStringProgram = 3513;
constexpr UINT kStringAllFiles = 1720;
constexpr DWORD kHelpDialog = 394;

// Each pair is a control id and the id of the string shown on it. 5250 and 5252 take part only
// through their text, so they have no named constants.
constexpr zv::ui::DlgControlString kTexts[] = {{kAppLabel, 3512}, {kFromList, 3529}, {kFromFile, 3513},
                                               {kExeLabel, 3513}, {kBrowse, 3527},   {kFlag, 3519},
                                               {5250, 3528},      {5252, 3530},      {IDOK, 915},
                                               {IDCANCEL, 916}};

// Profile lock: +1920 bit 4 with +16 bit 17.
constexpr DWORD kListLockBit = 1u << 17;
constexpr DWORD kProfileLockBit = 1u << 4;

// Buffer length in characters, terminator included. The narrow buffers are four times as large:
// 259 UTF-16 units at up to four bytes each need 1036 bytes plus a terminator, which fits the 1039
// bytes offered to the conversion.
constexpr size_t kTextChars = 260;

// Removes spaces only; tabs and other white space stay. For "  My App " the first non-space is at
// 2 and the last at 7, so six characters from 2 on are kept.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  // A string that is empty or all spaces must leave here, because substr with npos as its start
  // throws.
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Folds only A to Z; other bytes have to match exactly, whatever the locale. The loop stops at the
// shorter string, and the final comparison then holds only if both ended together, so "a.ex" does
// not equal "a.exe".
bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

// One UTF-16 unit per input byte plus a terminator is enough room, since a multibyte text never
// yields more units than it has bytes. The terminator is converted too, so the result is shortened
// to the real text afterwards. A failed conversion gives an empty string.
std::u16string Wide(UINT nCodePage, const std::string& s) {
  std::u16string out(s.size() + 1, u'\0');
  const int n = MultiByteToWideChar(nCodePage, 0, s.c_str(), -1, out.data(), static_cast<int>(out.size()));
  if (n <= 0) return {};
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// Fills a fixed field of cb bytes, which must be at least 1. The result is terminated and
// zero-padded, and longer text is cut: with cb = 4, "abcdef" is stored as "abc".
void CopyCut(char* dst, size_t cb, const std::string& src) {
  std::memset(dst, 0, cb);
  std::memcpy(dst, src.data(), std::min(src.size(), cb - 1));
}

}  // namespace

// The dialog that DialogProc hands its messages to. There is one slot, so only one such dialog can
// be served at a time.
CAppProfileAddEditDlg* CAppProfileAddEditDlg::s_pCurrent = nullptr;

// The previous values count only in edit mode (nMode 1), where a null pointer becomes an empty
// string. In add mode all four arguments are ignored.
CAppProfileAddEditDlg::CAppProfileAddEditDlg(INT nMode, LPCSTR pszAppName, LPCSTR pszExe, LPCSTR pszProfile,
                                             BYTE bFlag)
    : BaseDlg(BaseDlgVariant::kProfile), m_nMode(nMode) {
  if (nMode == 1) {
    m_prevApp = pszAppName ? pszAppName : "";
    m_prevExe = pszExe ? pszExe : "";
    m_prevProfile = pszProfile ? pszProfile : "";
    m_bFlag = bFlag;
  }
  s_pCurrent = this;
}

// WM_SETFONT does not pass ownership to the control, so the fonts are deleted here, after the
// modal loop has ended. s_pCurrent is cleared only if it still names this object, so that a dialog
// created later keeps its slot.
CAppProfileAddEditDlg::~CAppProfileAddEditDlg() {
  if (m_hListFont) DeleteObject(m_hListFont);
  if (m_hDropDownFont) DeleteObject(m_hDropDownFont);
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

// The length test keeps the pointer arithmetic inside the string. A bare ".exe" passes here, which
// is why ApplyOkRule also asks for more than four characters.
bool CAppProfileAddEditDlg::HasExeExtension(const std::string& exe) {
  return exe.size() >= 4 && EqualNoCase(exe.c_str() + exe.size() - 4, ".exe");
}

// Both bits must be set, one in each flag word. Without setup data the dialog counts as unlocked.
bool CAppProfileAddEditDlg::Locked() const {
  return m_pSetup && (m_pSetup->sAdminFlags.dwFlags & kListLockBit) &&
         (m_pSetup->sAdminFlags3.dwFlags & kProfileLockBit);
}

// Returns -1 if the dialog could not be opened, 0 after Cancel and 1 after OK. A 1 does not prove
// that the list changed: declining the replacement question in OnOk also closes with 1. Any change
// to *pLinks is already made when this returns, because WM_DESTROY writes it.
INT CAppProfileAddEditDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pOwner, HANDLE hPrinter,
                                   std::vector<ProfileAppLink>* pLinks) {
  Init(hParent, pMain, pOwner);
  m_pMain = pMain;
  m_hPrinter = hPrinter;
  m_pLinks = pLinks;
  // Set again although the constructor did so, because another instance may have been created in
  // between.
  s_pCurrent = this;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pLinks) return -1;
  // The low byte is compared with the Windows primary language numbers of Arabic (1), Hebrew (13)
  // and Persian (41), which use the right-to-left template.
  const BYTE b = LOBYTE(pd->GetLanguageId());
  const UINT uTemplate = (b == 1 || b == 13 || b == 41) ? kAppBindingTemplateRtl : kAppBindingTemplate;
  HINSTANCE hRes = InitResourceInstance();
  if (!hRes || !FindResourceW(hRes, MAKEINTRESOURCEW(uTemplate), RT_DIALOG)) return -1;
  const INT_PTR n =
      DialogBoxParamW(hRes, MAKEINTRESOURCEW(uTemplate), hParent, &CAppProfileAddEditDlg::DialogProc, 0);
  return n < 0 ? -1 : static_cast<INT>(n);
}

// Returns the control's text in the dialog's code page, falling back to the ANSI one. A failed
// conversion looks like an empty field.
std::string CAppProfileAddEditDlg::ReadTrimmed(INT nId) const {
  WCHAR sz[kTextChars] = {};
  GetDlgItemTextW(m_hDlg, nId, sz, static_cast<int>(kTextChars));
  char narrow[kTextChars * 4] = {};
  const int n = WideCharToMultiByte(m_uCodePage ? m_uCodePage : CP_ACP, 0, sz, -1, narrow,
                                    static_cast<int>(sizeof(narrow)) - 1, nullptr, nullptr);
  return n > 0 ? Trim(narrow) : std::string();
}

// In file mode this is m_exe as last read from the edit field. In list mode the combo box index is
// used directly as an index into m_apps, so the two must keep the same order. No selection gives a
// negative index and an empty result.
std::string CAppProfileAddEditDlg::ChosenExecutable() const {
  if (m_nSource != 0) return m_exe;
  const LRESULT n = SendDlgItemMessageW(m_hDlg, kApps, CB_GETCURSEL, 0, 0);
  if (n < 0 || static_cast<size_t>(n) >= m_apps.size()) return {};
  char narrow[kTextChars * 4] = {};
  const int k = WideCharToMultiByte(m_uCodePage ? m_uCodePage : CP_ACP, 0, m_apps[static_cast<size_t>(n)].exe.c_str(),
                                    -1, narrow, static_cast<int>(sizeof(narrow)) - 1, nullptr, nullptr);
  return k > 0 ? std::string(narrow) : std::string();
}

// OK needs an application name, a selected profile row and no lock. A typed program must also have
// a name before its extension: "a.exe" has five characters and passes, ".exe" has four and fails.
// The size comparison is strict because the field's size includes the terminator. Call this after
// every change to one of these inputs.
void CAppProfileAddEditDlg::ApplyOkRule() {
  // Starting from -1 searches from the first row. The row must be both selected and focused to
  // count.
  const bool bRow =
      m_hList && SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED) >= 0;
  bool bOk = !m_app.empty() && bRow && !Locked();
  if (m_nSource == 1) bOk = bOk && m_exe.size() > 4 && HasExeExtension(m_exe);
  // A program name that does not fit the binding would name another one.
  bOk = bOk && ChosenExecutable().size() < sizeof(ProfileAppLink::szAppFileName);
  EnableWindow(GetDlgItem(m_hDlg, IDOK), bOk ? TRUE : FALSE);
}

void CAppProfileAddEditDlg::OnInitDialog(HWND hWnd) {
  CApiPrinterData* pd = GetPrinterData();
  // 1.
  m_hDlg = hWnd;
  WCHAR szTitle[kTextChars] = {};
  const zv::ui::DlgCaptionString captions[] = {
      {static_cast<WORD>(m_nMode == 1 ? kTitleEdit : kTitleAdd), szTitle, kTextChars}};
  LoadDlgStrings(hWnd, kTexts, static_cast<INT>(std::size(kTexts)), captions, 1);
  SetWindowTextW(hWnd, szTitle);
  // 2 and 3.
  m_hList = GetDlgItem(hWnd, kProfiles);
  SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  const BYTE bLanguage = LOBYTE(GetLanguage());
  const bool bVistaFace = IsWinVistaOrLater() && zv::ui::IsVistaLayoutLanguage(GetLanguage());
  if (!m_hListFont) m_hListFont = profile_list_font::Create(profile_list_font::Choose(bLanguage, bVistaFace));
  if (m_hListFont) SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hListFont), TRUE);
  // The check box is never shown, but its value is not lost: m_bFlag keeps what the constructor
  // received in edit mode and is written back with the binding.
  ShowWindow(GetDlgItem(hWnd, kFlag), SW_HIDE);
  EnableWindow(GetDlgItem(hWnd, kFlag), FALSE);
  if (!pd) return;
  // 4. The offered applications.
  bool bCreated = false;
  // Kept as a member because ChosenExecutable later turns the combo box position back into the
  // entry's program name.
  m_apps = LoadDefaultAppList(pd->GetFullPrinterName(), m_uCodePage ? m_uCodePage : CP_ACP, &bCreated);
  for (const DefaultApp& app : m_apps)
    SendDlgItemMessageW(hWnd, kApps, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(app.name.c_str()));
  if (!m_apps.empty()) SendDlgItemMessageW(hWnd, kApps, CB_SETCURSEL, 0, 0);
  // 5. Thai gets a drop-down font of its own.
  HFONT hDropDown = m_hListFont;
  if (bLanguage == 30) {
    if (!m_hDropDownFont)
      m_hDropDownFont = profile_list_font::Create(profile_list_font::ChooseDropDown(bLanguage, bVistaFace));
    if (m_hDropDownFont) hDropDown = m_hDropDownFont;
  }
  if (hDropDown) SendDlgItemMessageW(hWnd, kApps, WM_SETFONT, reinterpret_cast<WPARAM>(hDropDown), TRUE);
  // 6. The stored profiles.
  {
    JTPROFZVP store(nullptr, pd->GetFullPrinterName(), INVALID_HANDLE_VALUE, nullptr);
    ProfileTableRecord records[kMaxProfiles] = {};
    // Capacity on the way in, number of records on the way out.
    INT n = kMaxProfiles;
    if (!store.ReadProfileTable(records, &n) || n <= 0) return;
    m_table.assign(records, records + n);
  }
  const UINT cp = m_uCodePage ? m_uCodePage : CP_ACP;
  const UINT columns[2][2] = {{11, 100}, {928, 200}};
  for (INT c = 0; c < 2; ++c) {
    WCHAR sz[kTextChars] = {};
    pd->GetString(columns[c][0], sz, kTextChars, nullptr, 0);
    sz[kTextChars - 1] = 0;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = sz;
    column.cx = static_cast<int>(columns[c][1]);
    if (SendMessageW(m_hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)) < 0)
      return;
  }
  // Bit 0 hides the records whose nRegNum is 0.
  const bool bHideFactory = m_pSetup && (m_pSetup->dwProfileFlags & 1);
  // Maps an index in m_table to its list row, with -1 for a hidden record. If the first of three
  // records is hidden, this becomes {-1, 0, 1}. Without it, the preselection below would hit the
  // wrong row.
  std::vector<INT> rowOfRecord(m_table.size(), -1);
  INT nRow = 0;
  for (size_t i = 0; i < m_table.size(); ++i) {
    if (bHideFactory && m_table[i].nRegNum == 0) continue;
    WCHAR szName[64] = {}, szInfo[kTextChars * 2] = {};
    MultiByteToWideChar(cp, 0, m_table[i].szName, -1, szName, 63);
    MultiByteToWideChar(cp, 0, m_table[i].szDescription, -1, szInfo, static_cast<int>(kTextChars * 2) - 1);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = nRow;
    item.pszText = szName;
    const INT n = static_cast<INT>(SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (n < 0) return;
    LVITEMW sub{};
    // Inserting an item can only set its first column, so the description follows in a second
    // message, addressed to the row the insertion returned.
    sub.iSubItem = 1;
    sub.pszText = szInfo;
    SendMessageW(m_hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&sub));
    rowOfRecord[i] = n;
    ++nRow;
  }
  // 7.
  const BYTE b = LOBYTE(m_wLanguage);
  // Characters, not bytes. 17 and 18 are the Windows numbers of Japanese and Korean, where 15
  // characters of two bytes take 30 bytes. The limit holds for typing only; text set by the
  // program, as after browsing, can be longer, so ApplyOkRule still checks the length.
  const WPARAM cchLimit = (b == 17 || b == 18 || b == 192 || b == 193) ? 15 : 31;
  SendDlgItemMessageW(hWnd, kAppName, EM_LIMITTEXT, cchLimit, 0);
  SendDlgItemMessageW(hWnd, kExe, EM_LIMITTEXT, cchLimit, 0);
  // Sets both states because the lookups ask for both. The list answers with LVN_ITEMCHANGED, so
  // OnProfileChanged already runs while the dialog is still being initialised. A negative row
  // selects nothing.
  auto selectRow = [this](INT n) {
    if (n < 0) return;
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_hList, LVM_SETITEMSTATE, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&state));
  };
  if (m_nMode == 1) {
    // 8.
    SetDlgItemTextW(hWnd, kAppName, Wide(cp, m_prevApp).c_str());
    INT nApp = -1;
    // A program found among the offered ones reopens as a list choice, any other as typed text.
    // This comparison is exact, including case.
    for (size_t i = 0; i < m_apps.size() && nApp < 0; ++i) {
      if (m_apps[i].exe == Wide(cp, m_prevExe)) nApp = static_cast<INT>(i);
    }
    if (nApp >= 0) {
      SendDlgItemMessageW(hWnd, kApps, CB_SETCURSEL, static_cast<WPARAM>(nApp), 0);
      SetSource(0, true);
    } else {
      SetDlgItemTextW(hWnd, kExe, Wide(cp, m_prevExe).c_str());
      CheckDlgButton(hWnd, kFlag, m_bFlag ? BST_CHECKED : BST_UNCHECKED);
      SetSource(1, true);
    }
    INT nFound = -1;
    for (size_t i = 0; i < m_table.size() && nFound < 0; ++i) {
      // A matching but hidden record yields -1, so it counts as not found and the first row is
      // selected instead.
      if (m_prevProfile == m_table[i].szName) nFound = rowOfRecord[i];
    }
    selectRow(nFound >= 0 ? nFound : 0);
    m_bReplace = nFound >= 0;
  } else {
    // 9.
    INT nDefault = -1;
    for (size_t i = 0; i < m_table.size() && nDefault < 0; ++i) {
      if (m_table[i].nRegNum == 0) nDefault = rowOfRecord[i];
    }
    // With the nRegNum 0 record hidden there is no row for it, so the first visible row is the
    // default.
    selectRow(bHideFactory ? 0 : nDefault);
    SetSource(0, true);
  }
  // Both fields are read back before OnProfileChanged, whose OK rule depends on m_app and m_exe.
  m_app = ReadTrimmed(kAppName);
  m_exe = ReadTrimmed(kExe);
  OnProfileChanged();
  SetFocus(GetDlgItem(hWnd, kAppName));
  // 10.
  if (Locked()) {
    // Must come after SetSource, which enables the program field and the browse button in file
    // mode.
    for (INT id : {kAppLabel, kAppName, kExeLabel, kBrowse, kExe, kFlag, static_cast<INT>(IDOK)})
      EnableWindow(GetDlgItem(hWnd, id), FALSE);
  }
  // 11.
  ReLayOutControls(hWnd, kAppBindingTemplate);
}

// Source 0 is the offered list, 1 a typed or browsed file; only the controls of the chosen one are
// enabled. bCheck is false when the user clicked a button, whose mark is then left alone. The OK
// state is not updated here, so the caller has to do that.
void CAppProfileAddEditDlg::SetSource(INT nSource, bool bCheck) {
  m_nSource = nSource;
  const bool bList = nSource == 0;
  if (bCheck) {
    CheckDlgButton(m_hDlg, kFromList, bList ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hDlg, kFromFile, bList ? BST_UNCHECKED : BST_CHECKED);
  }
  for (INT id : {kApps, kAppsBuddy}) EnableWindow(GetDlgItem(m_hDlg, id), bList ? TRUE : FALSE);
  for (INT id : {kExe, kBrowse}) EnableWindow(GetDlgItem(m_hDlg, id), bList ? FALSE : TRUE);
}

// Takes name and description from the row's text and finds the number by name, since row and
// m_table index differ once a record is hidden. The first record of that name wins; without a
// match the number is 0.
void CAppProfileAddEditDlg::OnProfileChanged() {
  const INT n =
      static_cast<INT>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED));
  // Also reached while the selection moves, when the old row has lost its state and the new one
  // has not gained it yet. The last profile's values stay until a row is selected.
  if (n < 0) {
    EnableWindow(GetDlgItem(m_hDlg, IDOK), FALSE);
    return;
  }
  WCHAR szName[kTextChars] = {}, szInfo[kTextChars] = {};
  LVITEMW item{};
  item.pszText = szName;
  item.cchTextMax = static_cast<int>(kTextChars);
  SendMessageW(m_hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&item));
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = szInfo;
  sub.cchTextMax = static_cast<int>(kTextChars);
  SendMessageW(m_hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&sub));
  char narrow[kTextChars * 4] = {};
  const UINT cp = m_uCodePage ? m_uCodePage : CP_ACP;
  m_profile = WideCharToMultiByte(cp, 0, szName, -1, narrow, static_cast<int>(sizeof(narrow)) - 1, nullptr, nullptr) > 0
                  ? narrow
                  : "";
  std::memset(narrow, 0, sizeof(narrow));
  m_description =
      WideCharToMultiByte(cp, 0, szInfo, -1, narrow, static_cast<int>(sizeof(narrow)) - 1, nullptr, nullptr) > 0 ? narrow
                                                                                                                 : "";
  m_nRegNum = 0;
  for (const ProfileTableRecord& r : m_table) {
    if (m_profile == r.szName) {
      m_nRegNum = r.nRegNum;
      break;
    }
  }
  ApplyOkRule();
}

bool CAppProfileAddEditDlg::BrowseExecutable() {
  CApiPrinterData* pd = GetPrinterData();
  WCHAR szProgram[kTextChars] = {}, szAll[kTextChars] = {}, szTitle[kTextChars] = {};
  if (pd) {
    pd->GetString(kStringProgram, szProgram, kTextChars, nullptr, 0);
    pd->GetString(kStringAllFiles, szAll, kTextChars, nullptr, 0);
    pd->GetString(kStringBrowseTitle, szTitle, kTextChars, nullptr, 0);
  }
  // The same string labels two controls of the dialog, where it may carry a mnemonic mark that
  // does not belong in a file filter.
  StripMnemonic(szProgram);
  // The filter is a run of pairs, name then pattern, each ended by a null, with one more null
  // closing the list: "Program", "*.exe", "All (*.*)", "*.*", "". The nulls are pushed one by one
  // because appending a literal would stop at them.
  std::u16string filter = szProgram;
  filter.push_back(0);
  filter += u"*.exe";
  filter.push_back(0);
  filter += std::u16string(szAll) + u" (*.*)";
  filter.push_back(0);
  filter += u"*.*";
  filter.push_back(0);
  filter.push_back(0);
  WCHAR szFile[520] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = m_hDlg;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = 520;
  ofn.lpstrInitialDir = u"C:\\";
  ofn.lpstrTitle = szTitle;
  ofn.lpstrDefExt = u"*.exe";
  ofn.Flags = OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  // Cancelling leaves the program field as it was.
  if (!GetOpenFileNameW(&ofn)) return false;
  szFile[519] = 0;
  // Only the file name, without its folders.
  std::u16string path = szFile;
  const size_t slash = path.find_last_of(u"\\/");
  // "C:\Tools\app.exe" becomes "app.exe". Changing the field sends WM_COMMAND for kExe, and that
  // handler updates m_exe and the OK button, so neither is done here.
  SetDlgItemTextW(m_hDlg, kExe, (slash == std::u16string::npos ? path : path.substr(slash + 1)).c_str());
  return true;
}

// Looks for a binding that already uses the chosen program. In edit mode a clash warns and leaves
// the dialog open. In add mode the user may replace the entry; either answer closes the dialog,
// but only IDOK leaves m_nResult at 1, which lets WM_DESTROY store the binding.
void CAppProfileAddEditDlg::OnOk() {
  const std::string exe = ChosenExecutable();
  for (const ProfileAppLink& link : *m_pLinks) {
    if (!EqualNoCase(link.szAppFileName, exe.c_str())) continue;
    if (m_nMode == 1) {
      // The binding being edited must not clash with itself, even if only the case of its program
      // name has changed.
      if (EqualNoCase(exe.c_str(), m_prevExe.c_str())) continue;
      ShowMessage(m_hDlg, kStringTaken, kTitleEdit, MB_OK | MB_ICONWARNING);
      return;
    }
    if (ShowMessage(m_hDlg, kStringReplace, kTitleAdd, MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
      m_bReplace = true;
      m_nResult = 1;
    } else {
      m_nResult = 0;
    }
    EndDialog(m_hDlg, 1);
    return;
  }
  m_nResult = 1;
  EndDialog(m_hDlg, 1);
}

INT_PTR CAppProfileAddEditDlg::OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      OnInitDialog(hWnd);
      // FALSE keeps the focus that OnInitDialog has set; TRUE would let Windows move it to the
      // first control.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAppName:
          m_app = ReadTrimmed(kAppName);
          ApplyOkRule();
          break;
        case kExe:
          m_exe = ReadTrimmed(kExe);
          ApplyOkRule();
          break;
        case kApps:
          ApplyOkRule();
          break;
        case kBrowse:
          BrowseExecutable();
          break;
        case kFlag:
          // Other notifications must not get through, since each one would flip the flag. The
          // cases above merely read their field again, so repeats do no harm there.
          if (HIWORD(wParam) == BN_CLICKED) m_bFlag = m_bFlag ? 0 : 1;
          break;
        case kFromList:
        case kFromFile:
          SetSource(LOWORD(wParam) == kFromList ? 0 : 1, false);
          ApplyOkRule();
          break;
        case IDCANCEL:
          m_nResult = 0;
          EndDialog(hWnd, 0);
          break;
        case IDOK:
          OnOk();
          break;
        default:
          break;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
      // Reports each change of a row's state, so one click can call OnProfileChanged several
      // times.
      if (pHeader && pHeader->idFrom == static_cast<UINT_PTR>(kProfiles) && pHeader->code == LVN_ITEMCHANGED)
        OnProfileChanged();
      return FALSE;
    }
    case WM_HELP:
      OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpDialog);
      return TRUE;
    case WM_DESTROY:
      // The list is changed here, not in OnOk. The child windows still exist during the parent's
      // WM_DESTROY, so ChosenExecutable can still ask the combo box.
      if (m_nResult == 1 && m_pLinks) {
        const std::string exe = ChosenExecutable();
        if (m_bReplace) {
          // Editing removes the entry under its old program name, adding the one under the new
          // name. Changing a.exe to b.exe therefore erases a.exe. The erasure comes before Insert,
          // so the old entry's place is free again.
          const std::string& gone = m_nMode == 1 ? m_prevExe : exe;
          for (auto it = m_pLinks->begin(); it != m_pLinks->end(); ++it) {
            if (EqualNoCase(it->szAppFileName, gone.c_str())) {
              // Erasing invalidates the iterator, so the loop has to end here.
              m_pLinks->erase(it);
              break;
            }
          }
        }
        ProfileAppLink link{};
        CopyCut(link.szAppName, sizeof(link.szAppName), m_app);
        CopyCut(link.szAppFileName, sizeof(link.szAppFileName), exe);
        CopyCut(link.szProfileName, sizeof(link.szProfileName), m_profile);
        CopyCut(link.szProfileDescription, sizeof(link.szProfileDescription), m_description);
        link.nProfileIndex = m_nRegNum;
        link.nFlag = m_bFlag;
        if (!profile_app_links::Insert(m_pLinks, link)) DebugPrint("CAppProfileAddEditDlg: the list is full\n");
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// DoModal passes no object pointer through lParam, so the instance is taken from s_pCurrent.
INT_PTR CAppProfileAddEditDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DispatchToDialog(s_pCurrent, hWnd, uMsg, wParam, lParam);
}
