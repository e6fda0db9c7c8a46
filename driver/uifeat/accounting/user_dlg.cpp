// The user settings dialog (uifeat/user_dlg.h).
#include "uifeat/user_dlg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "platform/locale.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"

namespace {

// Other controls appear further down by bare number. The lists of IDs there follow the layout of
// the template, so a control added to it has to be entered in each list whose block it belongs to.
constexpr INT kNameEdit = 1164, kDepartmentEdit = 1061, kLanguageList = 1337, kHelpOption = 1256;
constexpr INT kInches = 1092, kMillimetres = 1796;
constexpr UINT kCaption = 973;
// A DWORD that says whether the stored units count: OK writes 1, and Cancel writes 0 if the value
// does not exist yet. It is separate from bUserSetChange in the setup, which concerns the language
// override.
constexpr char kUserSetChangeValue[] = "IsUserSetChange";
constexpr char kUserLangIdValue[] = "UserLangID";
constexpr char kUserNameValue[] = "UserName";
// The option word's help-file bit.
constexpr DWORD kHelpFileOption = 1u << 14;

// Pairs of control ID and string ID; controls 1 and 2 are the OK and Cancel buttons.
constexpr zv::ui::DlgControlString kTexts[] = {
    {1137, 260}, {1163, 261}, {1022, 908}, {1092, 909}, {1796, 910}, {1024, 710}, {1029, 6650},
    {1256, 2800}, {1023, 268}, {1039, 6651}, {1021, 263}, {1016, 266}, {1, 915}, {2, 916},
};

struct LanguageName {
  WORD wPrimary;
  UINT uString;
  WORD wStored;
};
// Searched by primary language in one direction and by string ID in the other, so both must stay
// unique here. The stored value need not be a full language ID: Italian is kept as 16, and 192 and
// 193 stand for the two Chinese names.
constexpr LanguageName kLanguages[] = {
    {9, 711, 1033},  {7, 712, 1031},  {12, 713, 1036}, {16, 715, 16},   {10, 716, 2058},  {19, 718, 1043},
    {22, 719, 1046}, {29, 720, 1053}, {6, 721, 1030},  {20, 722, 1044}, {21, 723, 1045},  {11, 727, 1035},
    {5, 728, 1029},  {14, 733, 1038}, {31, 734, 1055}, {24, 737, 1048}, {3, 743, 1027},   {17, 731, 1041},
    {18, 732, 1042}, {192, 729, 192}, {193, 730, 193},
};
// Names consulted just for the way back from a string ID. A language found only here, such as
// 1049, has no name in LanguageToStringId and gets no list entry.
constexpr struct {
  UINT uString;
  WORD wStored;
} kOtherNames[] = {{714, 3084}, {717, 1034}, {724, 1037}, {725, 1025}, {726, 1049}, {735, 1065},
                   {736, 1063}, {738, 1026}, {740, 1054}, {741, 1032}, {739, 2070}};
// The order in which the names are added to the list. A locale listed here still needs a string
// from LanguageToStringId: 1049 and 1037, for instance, have none and are skipped.
constexpr LCID kListedLocales[] = {1033, 1031, 1036, 1040, 1034, 1043, 1046, 1053, 1030, 1044, 1035, 1049, 1055,
                                   1029, 1038, 1045, 1025, 1065, 1026, 1048, 1054, 1032, 1037, 1027, 1066, 1063};
// The primary languages for which the default PDL replaces PDL 4.
constexpr WORD kPdlFallbackLanguages[] = {1, 5, 8, 13, 14, 17, 18, 21, 25, 29, 30, 31, 39, 41, 57, 192, 193};

// Takes the low byte: 1040 is 0x0410 and gives 0x10, that is 16. The codes 192 and 193 pass
// through unchanged.
WORD Primary(WORD wLanguage) { return wLanguage == 192 || wLanguage == 193 ? wLanguage : wLanguage & 0xFF; }

// Clears the whole destination first, so no rest of a longer old text stays behind the new one.
// The source may lack a terminator, and the copy is cut to leave room for one. cbDst must not be
// 0, since cbDst - 1 would wrap around.
void CopyField(char* pDst, size_t cbDst, const char* pSrc, size_t cbSrc) {
  std::memset(pDst, 0, cbDst);
  std::memcpy(pDst, pSrc, std::min(strnlen(pSrc, cbSrc), cbDst - 1));
}

}  // namespace

CUserDlg::CUserDlg() = default;
CUserDlg::~CUserDlg() = default;

// The exceptions must come before the table: 2070 has primary language 22 and would otherwise get
// the Brazilian name 719, and 2052 would become 4, which the table does not have. Returns 0 for a
// language without a name.
UINT CUserDlg::LanguageToStringId(WORD wLanguage) {
  if (wLanguage == 2070) return 739;
  if (wLanguage == 2052 || wLanguage == 4100) return 729;
  if (wLanguage == 1028 || wLanguage == 3076 || wLanguage == 5124) return 730;
  const WORD wPrimary = Primary(wLanguage);
  for (const LanguageName& l : kLanguages)
    if (l.wPrimary == wPrimary) return l.uString;
  return 0;
}

// Not an exact inverse: 2057 leads to 711, and 711 leads back to 1033. An unknown string also
// gives 1033, so the result is never 0.
WORD CUserDlg::StringIdToLanguage(UINT uStringId) {
  for (const LanguageName& l : kLanguages)
    if (l.uString == uStringId) return l.wStored;
  for (const auto& o : kOtherNames)
    if (o.uString == uStringId) return o.wStored;
  return 1033;
}

// For these user interface languages the dialog hides the language list and drops the override.
// The primary language decides: 1041 gives 17 and matches, 1040 gives 16 and does not.
bool CUserDlg::IsSpecialLanguage(WORD wLanguage) {
  const WORD w = Primary(wLanguage);
  for (WORD s : {1, 8, 13, 17, 18, 25, 30, 42, 192, 193})
    if (w == s) return true;
  return false;
}

// Works in place: the write position never overtakes the read position, so no second buffer is
// needed. The result tells the caller whether the text changed; a null pointer gives false.
bool CUserDlg::StripQuotes(LPWSTR pszText) {
  if (!pszText) return false;
  LPWSTR out = pszText;
  bool bFound = false;
  for (LPWSTR p = pszText; *p; ++p) {
    if (*p == u'"') {
      bFound = true;
      continue;
    }
    *out++ = *p;
  }
  *out = 0;
  return bFound;
}

// Besides choosing the template it sets m_wDialogLanguage: the stored override if there is one,
// else the printer's language, or 9 without printer data. DoModal therefore calls it after Init.
WORD CUserDlg::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  if (s && s->bUserSetChange)
    m_wDialogLanguage = static_cast<WORD>(s->dwUserLangID & 0xFFFF);
  else
    m_wDialogLanguage = pd ? pd->GetLanguageId() : 9;
  return IsRTLLanguage() ? kTemplateRtl : kTemplate;
}

// Returns 1 for OK, 0 for Cancel and -1 when there is no resource module. The object must outlive
// the call, because the window keeps a pointer to it.
INT_PTR CUserDlg::DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  const WORD wTemplate = GetTemplateId();
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  return DialogBoxParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, &DlgProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CUserDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The object arrives as the creation parameter of WM_INITDIALOG. Messages sent before that, such
  // as WM_SETFONT, find no pointer and are left to the default handling.
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CUserDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      // FALSE tells the system not to set the keyboard focus itself.
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam);
      return TRUE;
    case WM_DESTROY:
      // The settings are stored here, after the choice between OK and Cancel. OnDestroy works from
      // the members and reads no controls, so the texts must have been fetched before EndDialog.
      self->OnDestroy();
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kTemplate);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kTemplate);
      return TRUE;
    default:
      return FALSE;
  }
}

// A missing control counts as position 0. Callers subtract two results to get the height of a
// block.
INT CUserDlg::TopOf(HWND hDlg, INT nId) {
  RECT rc{};
  return GetDlgItemClientRect(hDlg, nId, &rc) ? rc.top : 0;
}

// A positive dy moves the controls towards the top of the dialog.
void CUserDlg::MoveUp(HWND hDlg, const INT* pIds, size_t nIds, INT dy) {
  for (size_t i = 0; i < nIds; ++i) MoveDlgItemBy(hDlg, pIds[i], 0, -dy);
}

// The title text goes through m_wszCaption, which OnInitDialog puts on the window later, so this
// call has to come first.
void CUserDlg::SetDlgTexts(HWND hDlg) {
  const zv::ui::DlgCaptionString caption{kCaption, m_wszCaption, kResStringChars};
  LoadDlgStrings(hDlg, kTexts, static_cast<INT>(std::size(kTexts)), &caption, 1);
}

// Each item carries its string ID as item data. Selection and change handling look at that number
// and not at the position or the text, so the order of the list does not matter to them.
void CUserDlg::InitLanguageList(HWND hDlg) {
  HWND hList = GetDlgItem(hDlg, kLanguageList);
  CApiPrinterData* pd = GetPrinterData();
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  const auto add = [&](UINT uString) {
    WCHAR wszName[kResStringChars] = {};
    if (pd) pd->GetString(uString, wszName, kResStringChars, nullptr, 0);
    const LRESULT at = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wszName));
    // Uses the index returned by CB_ADDSTRING because a sorted list may insert the text anywhere;
    // a negative result is an error and gets no data.
    if (at >= 0) SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(at), uString);
  };
  for (LCID lcid : kListedLocales) {
    if (!IsValidLocale(lcid, LCID_INSTALLED)) continue;
    const UINT uString = LanguageToStringId(static_cast<WORD>(lcid));
    if (!uString) continue;
    add(uString);
    // Portuguese (Portugal) has no locale of its own in kListedLocales, so it is offered whenever
    // the Brazilian entry is.
    if (uString == 719) add(739);
  }
  const UINT uSelected = LanguageToStringId(m_wSelectedLanguage);
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  LRESULT english = -1, chosen = -1;
  for (LRESULT i = 0; i < n; ++i) {
    const UINT uData = static_cast<UINT>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (uData == uSelected && chosen < 0) chosen = i;
    if (uData == 711 && english < 0) english = i;
  }
  // A stored 16 gives string 715 and selects Italian. With no language stored the string is 0,
  // which no item carries, so English is selected; if that is missing too, -1 clears the
  // selection.
  SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(chosen >= 0 ? chosen : english), 0);
  for (INT id : {kLanguageList, 1024, 1029, 1028}) EnableDlgItem(hDlg, id);
}

// Closes the gap left by the group by moving the buttons below it up by the height of control 1841
// and shrinking the window as much. The height is 0 if that control cannot be measured, and then
// nothing moves.
void CUserDlg::HideLanguageGroup(HWND hDlg) {
  CApiPrinterData* pd = GetPrinterData();
  PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  m_wDialogLanguage = s && s->bUserSetChange ? static_cast<WORD>(s->dwUserLangID & 0xFFFF)
                                             : (pd ? pd->GetLanguageId() : 9);
  RECT rc{};
  const INT dy = GetDlgItemClientRect(hDlg, 1841, &rc) ? rc.bottom - rc.top : 0;
  for (INT id : {1837, 1337, 1841, 1024, 1028, 1029}) HideDlgItem(hDlg, id);
  const INT moved[] = {IDOK, IDCANCEL, kHelpOption, 1031};
  MoveUp(hDlg, moved, std::size(moved), dy);
  zv::ui::ResizeWindowBy(hDlg, 0, -dy);
}

// Any value other than 0 shows as millimetres. Both buttons are set each time, so exactly one is
// checked.
void CUserDlg::UpdateUnitButtons(HWND hDlg) {
  CheckDlgButton(hDlg, kInches, m_sUnits == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, kMillimetres, m_sUnits != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// The steps depend on their order: the language state comes first, then the texts and the list,
// then the layout. Each layout step measures the positions left by the one before it.
void CUserDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  CApiPrinterData* pd = GetPrinterData();
  PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  m_wStringLanguage = pd ? static_cast<WORD>(pd->GetStringLangId()) : 9;
  // Read before the override branch below replaces dwUserLangID in the setup, so the list still
  // selects the language that was stored.
  m_wSelectedLanguage = s ? static_cast<WORD>(s->dwUserLangID & 0xFFFF) : 0;
  m_bOverride = s ? s->bUserSetChange : 0;
  const WORD wUiLanguage = pd ? pd->GetLanguageId() : 9;
  const bool bSpecial = IsSpecialLanguage(wUiLanguage);
  if (bSpecial) {
    // Clears just the member. The setup keeps its flag until OK stores this 0 over it.
    m_bOverride = 0;
  } else if (m_bOverride && s) {
    s->dwUserLangID = m_wStringLanguage;
    m_wDialogLanguage = static_cast<WORD>(s->dwUserLangID & 0xFFFF);
  }
  SetDlgTexts(hDlg);
  InitLanguageList(hDlg);
  if (bSpecial) HideLanguageGroup(hDlg);
  SetWindowTextW(hDlg, m_wszCaption);
  if (HFONT hFont = GetSmallFont())
    for (INT id : {kNameEdit, kDepartmentEdit, kLanguageList})
      SendDlgItemMessageW(hDlg, id, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  // The limit applies to typing and pasting, not to text that the program sets itself.
  SendDlgItemMessageW(hDlg, kNameEdit, EM_LIMITTEXT, kTextChars, 0);
  SendDlgItemMessageW(hDlg, kDepartmentEdit, EM_LIMITTEXT, kTextChars, 0);
  if (s) {
    CopyField(m_szUserName, kTextBytes, s->szUserName, sizeof(s->szUserName));
    CopyField(m_szDepartment, kTextBytes, s->szDepartment, sizeof(s->szDepartment));
  }
  // The names are emptied before the boxes are filled. OK then reads the empty boxes and so clears
  // the stored names as well.
  if (ModelHeader(m_pModelHeader).JobControlVariant() == 7) {
    m_szUserName[0] = m_szDepartment[0] = '\0';
    for (INT id : {1583, 1137, kNameEdit, 1163, kDepartmentEdit}) DisableDlgItem(hDlg, id);
  }
  // SetDlgItemTextW raises EN_CHANGE; the flag makes OnTextChange ignore it while the dialog fills
  // its own boxes.
  m_bSettingText = true;
  for (const auto& [id, text] : {std::pair<INT, const char*>{kNameEdit, m_szUserName}, {kDepartmentEdit, m_szDepartment}}) {
    // kTextBytes characters are enough, since UTF-8 text never turns into more UTF-16 units than
    // it has bytes.
    WCHAR wszText[kTextBytes] = {};
    zv::ui::WidenText(wszText, kTextBytes, text, CP_UTF8, true);
    SetDlgItemTextW(hDlg, id, wszText);
  }
  m_bSettingText = false;
  // The height of the block that is hidden next, from its first control 1045 to control 1793 below
  // it. It has to be measured before the controls move.
  const INT dyHidden = TopOf(hDlg, 1793) - TopOf(hDlg, 1045);
  for (INT id : {1045, 1046, 1255, 1016, 1026, 1021, 1039}) HideDlgItem(hDlg, id);
  const INT below[] = {1022, 1027, 1793, 1092, 1796, 1841, 1024, 1028, 1837, 1337, 1029, kHelpOption, 1031, IDOK, IDCANCEL};
  MoveUp(hDlg, below, std::size(below), dyHidden);
  zv::ui::ResizeWindowBy(hDlg, 0, -dyHidden);
  m_bHelpOption = s && (s->dwOptionFlags & kHelpFileOption);
  CheckDlgButton(hDlg, kHelpOption, m_bHelpOption ? BST_CHECKED : BST_UNCHECKED);
  DWORD dwChanged = 0, cb = sizeof(dwChanged);
  // The stored units count only if the value is present, four bytes long and equal to 1. Otherwise
  // 1033 gives inches and any other language millimetres, 2057 included.
  if (pd && pd->GetPrinterRegData(kUserSetChangeValue, &dwChanged, &cb) && cb == sizeof(dwChanged) && dwChanged == 1)
    m_sUnits = s ? s->sUnits : 0;
  else
    m_sUnits = wUiLanguage == 1033 ? 0 : 2;
  UpdateUnitButtons(hDlg);
  ShowWindow(hDlg, SW_SHOW);
  // 25 is the primary language of 1049; its label text gets 25 more units of width.
  if ((m_wDialogLanguage & 0xFF) == 25) ResizeDlgItemBy(hDlg, 1024, 25, 0);
  ReLayOutControls(hDlg, kTemplate);
  // Without write permission the department and the units disappear, and what lies below moves up
  // to the place of control 1163. The name box stays.
  if (pd && !pd->HasWritePermission()) {
    for (INT id : {1163, 1583, kDepartmentEdit, 1022, 1793, 1027, kInches, kMillimetres}) HideDlgItem(hDlg, id);
    INT dy = 0;
    if (bSpecial) {
      for (INT id : {1841, 1024, 1028, 1837, 1337, 1029}) HideDlgItem(hDlg, id);
      // The language group is already hidden in this case, so the distance is taken from control
      // 1031 and not from the group box.
      dy = TopOf(hDlg, 1031) - TopOf(hDlg, 1163);
    } else {
      dy = TopOf(hDlg, 1841) - TopOf(hDlg, 1163);
      const INT group[] = {1841, 1024, 1028, 1837, 1337, 1029};
      MoveUp(hDlg, group, std::size(group), dy);
    }
    const INT rest[] = {kHelpOption, 1031, IDOK, IDCANCEL};
    MoveUp(hDlg, rest, std::size(rest), dy);
    zv::ui::ResizeWindowBy(hDlg, 0, -dy);
  }
}

// Runs on each change of a name box and rewrites the text just when a quote was found, so ordinary
// typing leaves the caret alone.
void CUserDlg::OnTextChange(HWND hDlg, INT nId) {
  if (m_bSettingText) return;
  HWND hEdit = GetDlgItem(hDlg, nId);
  WCHAR wszText[kTextBytes] = {};
  GetWindowTextW(hEdit, wszText, kTextBytes);
  // The caret has to be read before the text is replaced, because setting the text resets it.
  DWORD dwStart = 0;
  SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
  if (!StripQuotes(wszText)) return;
  // Setting the text raises EN_CHANGE again; the flag stops that nested call at the top of the
  // method.
  m_bSettingText = true;
  SetWindowTextW(hEdit, wszText);
  m_bSettingText = false;
  // Typing a quote at the end of Al puts the caret at 3; once the quote is gone it belongs at 2.
  // At position 0 it stays there.
  const LPARAM caret = dwStart > 0 ? static_cast<LPARAM>(dwStart - 1) : 0;
  SendMessageW(hEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

// Copies a box into its member as UTF-8. Any ID other than the name box goes to the department, so
// callers must pass one of these two.
void CUserDlg::StoreText(HWND hDlg, INT nId) {
  WCHAR wszText[kTextChars + 1] = {};
  GetDlgItemTextW(hDlg, nId, wszText, kTextChars + 1);
  char* pDst = nId == kNameEdit ? m_szUserName : m_szDepartment;
  zv::ui::NarrowText(pDst, kTextBytes, wszText, CP_UTF8, true);
}

// Changes go to the members alone and reach the printer setup in OnDestroy, which is how Cancel
// can drop them.
void CUserDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  const INT nId = LOWORD(wParam);
  const UINT uCode = HIWORD(wParam);
  switch (nId) {
    case kNameEdit:
    case kDepartmentEdit:
      if (uCode == EN_CHANGE) OnTextChange(hDlg, nId);
      else if (uCode == EN_KILLFOCUS) StoreText(hDlg, nId);
      break;
    case kLanguageList:
      if (uCode == CBN_SELCHANGE) {
        HWND hList = GetDlgItem(hDlg, kLanguageList);
        const LRESULT at = SendMessageW(hList, CB_GETCURSEL, 0, 0);
        if (at >= 0) {
          m_wSelectedLanguage = StringIdToLanguage(static_cast<UINT>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
          // Picking an entry turns the override on, even if it is the language already in use.
          m_bOverride = 1;
        }
      }
      break;
    case kHelpOption:
      m_bHelpOption = !m_bHelpOption;
      break;
    case kInches:
      m_sUnits = 0;
      UpdateUnitButtons(hDlg);
      break;
    case kMillimetres:
      // Millimetres are stored as 2; the value 1 is not produced by this dialog.
      m_sUnits = 2;
      UpdateUnitButtons(hDlg);
      break;
    case IDOK:
      // The fields as they stand (a field left without losing the focus
      // counts as typed).
      StoreText(hDlg, kNameEdit);
      StoreText(hDlg, kDepartmentEdit);
      // Set before EndDialog, because OnDestroy uses it to tell OK from Cancel.
      m_bOK = true;
      EndDialog(hDlg, 1);
      break;
    case IDCANCEL:
      m_bOK = false;
      EndDialog(hDlg, 0);
      break;
    default:
      break;
  }
}

// Moves the members into the printer setup and the registry after OK. Without printer data or a
// setup it does nothing.
void CUserDlg::OnDestroy() {
  CApiPrinterData* pd = GetPrinterData();
  PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  if (!pd || !s) return;
  const bool bClient = pd->IsThisClient();
  DWORD dwValue = 0, cb = sizeof(dwValue);
  if (!m_bOK) {
    // Cancel writes only when the value does not exist yet; one from an earlier OK or Cancel stays
    // as it is. An active language override is recorded along with the 0.
    if (!pd->GetPrinterRegData(kUserSetChangeValue, &dwValue, &cb)) {
      const DWORD dwZero = 0;
      pd->SetPrinterRegData(kUserSetChangeValue, REG_DWORD, &dwZero, sizeof(dwZero));
      if (s->bUserSetChange) {
        const DWORD dwLang = s->dwUserLangID;
        pd->SetPrinterRegData(kUserLangIdValue, REG_DWORD, &dwLang, sizeof(dwLang));
      }
    }
    return;
  }
  // A client also keeps the name in the user's own registry, as the full fixed-size buffer and not
  // just the text up to its end.
  if (bClient) pd->SetUserReg(kUserNameValue, m_szUserName, REG_BINARY, kTextBytes);
  s->dwUserLangID = m_wSelectedLanguage;
  s->bUserSetChange = m_bOverride;
  if (m_bHelpOption)
    s->dwOptionFlags |= kHelpFileOption;
  else
    s->dwOptionFlags &= ~kHelpFileOption;
  // Czech, for example, is stored as 1029, has primary language 5 and replaces PDL 4 with the
  // default one; Italian, 16, is not on the list and keeps PDL 4. Without an override the PDL is
  // left alone.
  if (m_bOverride && s->bPdlId == 4) {
    const WORD wPrimary = Primary(m_wSelectedLanguage);
    if (std::find(std::begin(kPdlFallbackLanguages), std::end(kPdlFallbackLanguages), wPrimary) !=
        std::end(kPdlFallbackLanguages)) {
      // Starts with the current module number because GetDefaultPDL takes it by pointer; the
      // result goes back into the setup together with the new ID.
      BYTE bModule = s->bPdlModuleNo;
      const DWORD dwPdl = pd->GetDefaultPDL(&bModule);
      s->bPdlId = static_cast<BYTE>(dwPdl);
      s->bPdlModuleNo = bModule;
    }
  }
  CopyField(s->szUserName, sizeof(s->szUserName), m_szUserName, kTextBytes);
  CopyField(s->szDepartment, sizeof(s->szDepartment), m_szDepartment, kTextBytes);
  s->sUnits = m_sUnits;
  const DWORD dwOne = 1;
  // From now on the next opening of the dialog takes the units from the setup and not from the
  // language.
  pd->SetPrinterRegData(kUserSetChangeValue, REG_DWORD, &dwOne, sizeof(dwOne));
  if (m_bOverride) {
    const DWORD dwLang = s->dwUserLangID;
    // The language goes to the user's registry on a client and to the printer's data elsewhere.
    // The client also gets its own copy of the change flag, in addition to the one written above.
    if (bClient) {
      pd->SetUserReg(kUserSetChangeValue, &dwOne, REG_DWORD, sizeof(dwOne));
      pd->SetUserReg(kUserLangIdValue, &dwLang, REG_DWORD, sizeof(dwLang));
    } else {
      pd->SetPrinterRegData(kUserLangIdValue, REG_DWORD, &dwLang, sizeof(dwLang));
    }
  }
}
