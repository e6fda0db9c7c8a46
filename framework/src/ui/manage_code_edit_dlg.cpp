// The management-code edit dialog (framework/ui/manage_code_edit_dlg.h).
#include "framework/ui/manage_code_edit_dlg.h"

#include <algorithm>
#include <cstring>

#include "framework/model_header.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/user_id_list.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "platform/winuser_menu.h"
#include "platform/winuser_metrics.h"
#include "platform/wingdi_text.h"

namespace {

using zv::ui::DlgCaptionString;
using zv::ui::DlgControlString;

// One table of control texts for every mode.
constexpr DlgControlString kTexts[] = {
    {1778, 925},  {1779, 926},  {1780, 260},   {1781, 9034},  {3, 9035},     {4, 1925},     {1, 915},
    {2, 916},     {61403, 260}, {61404, 984},  {61398, 9056}, {61399, 9057}, {61400, 9058}, {61397, 9059},
};
constexpr INT kItemHeight = 16;
constexpr UINT kHelpId = 666;

bool IsAsciiDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
// These digits are accepted only in OnOk; OnCodeChange takes back whatever is not an ASCII digit.
bool IsFullWidthDigit(WCHAR c) { return c >= 0xFF10 && c <= 0xFF19; }

// Gives the key by which names are compared and sorted. ToUpper works in place on a terminated
// text, so a terminator is added for it and cut off again afterwards.
std::u16string Upper(const std::u16string& text) {
  std::u16string up = text;
  up.push_back(u'\0');
  CUserIDList::ToUpper(up.data());
  up.resize(text.size());
  return up;
}

std::u16string Trimmed(std::u16string text) {
  text.push_back(u'\0');
  zv::ui::TrimSpacesW(text.data(), 1);
  // TrimSpacesW moves the terminator but cannot change the string's size, so the length is
  // measured again.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

// An id that the dialog does not have is passed over.
void Enable(HWND hDlg, INT nCtrlId, bool bOn) {
  if (HWND h = GetDlgItem(hDlg, nCtrlId)) EnableWindow(h, bOn ? TRUE : FALSE);
}

}  // namespace

// The caller's buffers are used directly, not copied, so they must outlive the dialog. The code
// and description buffers are written with room for kCodeChars and kDescriptionChars characters.
ManageCodeEditDlg::ManageCodeEditDlg(INT nMode, LPWSTR pszCode, LPWSTR pszDescription, UserNameBuffers pUserNames)
    : m_nMode(nMode), m_pszCode(pszCode), m_pszDescription(pszDescription), m_pUserNames(pUserNames) {}

// The working pointers aim at the object's own wide buffers, so the dialog code is the same for
// both forms. DoModal converts the caller's narrow texts on the way in and out.
ManageCodeEditDlg::ManageCodeEditDlg(INT nMode, LPSTR pszCode, size_t cbCode, LPSTR pszDescription)
    : m_nMode(nMode),
      m_pszCode(m_wszCode),
      m_pszDescription(m_wszDescription),
      m_pszCodeA(pszCode),
      m_cbCodeA(cbCode),
      m_pszDescriptionA(pszDescription) {}

ManageCodeEditDlg::~ManageCodeEditDlg() { WipeLogin(); }

void ManageCodeEditDlg::SetCodeList(const ManageCodeList* pList, INT nRecords) {
  m_pCodeList = pList;
  // The count is held to the list's real size, so IsNameInOtherCodes can index without a check;
  // without a list it is 0. The list itself is not copied and must stay alive while the dialog is
  // used.
  m_nCodeRecords = pList ? std::min<INT>(nRecords, static_cast<INT>(pList->size())) : 0;
}

// The two login modes have templates of their own and all other modes share one; each comes in a
// left-to-right and a right-to-left form.
WORD ManageCodeEditDlg::GetTemplateId() const {
  if (m_nMode == kUserLoginMode) return IsRightToLeft() ? kUserLoginTemplateRtl : kUserLoginTemplate;
  if (m_nMode == kAccountIdMode) return IsRightToLeft() ? kAccountIdTemplateRtl : kAccountIdTemplate;
  return IsRightToLeft() ? kTemplateRtl : kTemplate;
}

// Runs the dialog and returns true only when the user's input was accepted. Init comes before the
// conversion of the narrow texts, which asks for the dialog's code page.
bool ManageCodeEditDlg::DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection) {
  m_nResult = 0;
  m_bLoggedIn = false;
  Init(hParent, pMain, pCollection);
  // The narrow form's texts come in through the dialog's code page.
  if (m_pszCodeA) {
    // Clears what an earlier run left, so that a source that cannot be converted starts the dialog
    // with an empty field.
    std::fill(std::begin(m_wszCode), std::end(m_wszCode), WCHAR{0});
    std::fill(std::begin(m_wszDescription), std::end(m_wszDescription), WCHAR{0});
    zv::ui::WidenText(m_wszCode, kCodeChars, m_pszCodeA, GetDialogCodePage(), true);
    if (m_pszDescriptionA) zv::ui::WidenText(m_wszDescription, kDescriptionChars, m_pszDescriptionA, GetDialogCodePage(), true);
  }
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return false;
  // The object travels as the creation parameter and reaches DlgProc as the lParam of
  // WM_INITDIALOG.
  const INT_PTR rc = DialogBoxParamW(hInstance, MAKEINTRESOURCEW(GetTemplateId()), hParent, &DlgProc,
                                     reinterpret_cast<LPARAM>(this));
  // Both signs of success are needed: the dialog must have ended with IDOK and the handler must
  // have set m_nResult to 1.
  if (rc != IDOK || m_nResult != 1) return false;
  // The caller's narrow buffers are written only here, so a cancelled dialog leaves them as they
  // were.
  if (m_pszCodeA) {
    CopyString(m_pszCodeA, m_cbCodeA, m_wszCode, true);
    if (m_pszDescriptionA) CopyString(m_pszDescriptionA, kDescriptionChars, m_wszDescription, true);
  }
  return true;
}

INT_PTR ManageCodeEditDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<ManageCodeEditDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  // Messages that come before WM_INITDIALOG or after WM_DESTROY find no object in the window's
  // slot and get the default handling.
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->m_hDlg = hDlg;
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam);
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpId);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpId);
      return TRUE;
    case WM_MEASUREITEM:
      if (lParam) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kItemHeight;
      return TRUE;
    case WM_DRAWITEM:
      if (lParam) self->OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DESTROY:
      // The slot is cleared while the window is going away, so no later message can reach the
      // object.
      SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
      self->m_hDlg = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

// The model decides the length of a code: up to 8 digits here, otherwise 4 or 7 as OnOk checks.
bool ManageCodeEditDlg::Is8Digits() const { return ModelHeader(m_pModelHeader).UsesManageCodeList2(); }

// Sets the texts, limits and first state of the buttons, then fills the fields from the caller's
// buffers in edit mode. The login modes branch off at once, since they use other templates.
INT_PTR ManageCodeEditDlg::OnInitDialog(HWND hDlg) {
  if (IsLoginMode()) return OnInitLogin(hDlg);
  // Setting an edit's text sends EN_CHANGE just as typing does. While this flag is set OnCommand
  // ignores those notices, so filling the fields is not taken for user input.
  m_bUpdating = true;
  WCHAR wszCaption[kResStringChars] = {};
  const DlgCaptionString caption[] = {{Caption(), wszCaption, kResStringChars}};
  LoadDlgStrings(hDlg, kTexts, static_cast<INT>(sizeof(kTexts) / sizeof(kTexts[0])), caption, 1);
  SetWindowTextW(hDlg, wszCaption);
  if (HFONT hFont = GetUIFont()) {
    for (INT id : {kCodeEdit, kDescriptionEdit, kUserNameEdit, kUserNameList})
      SendDlgItemMessageW(hDlg, id, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  }
  // This limits typing and pasting only; text set by the program is not cut by it.
  SendDlgItemMessageW(hDlg, kCodeEdit, EM_LIMITTEXT, Is8Digits() ? 8 : 7, 0);
  SendDlgItemMessageW(hDlg, kDescriptionEdit, EM_LIMITTEXT, kDescriptionChars - 1, 0);
  SendDlgItemMessageW(hDlg, kUserNameEdit, EM_LIMITTEXT, kUserNameChars - 1, 0);
  Enable(hDlg, kAddButton, false);
  Enable(hDlg, kDeleteButton, false);

  m_nUserCount = 0;
  m_nLastSelected = -1;
  m_bPendingRename = false;
  m_lastDeleted.clear();
  if (m_nMode == kEditMode) {
    if (m_pUserNames) {
      // The first empty slot ends the names, so a name behind a gap would not be shown.
      // SortUserNames writes them back without gaps.
      for (INT i = 0; i < kUserNames && m_pUserNames[i][0]; ++i) {
        WCHAR wszName[kUserNameChars] = {};
        CopyWideString(wszName, kUserNameChars, m_pUserNames[i]);
        SendDlgItemMessageW(hDlg, kUserNameList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wszName));
      }
    }
    m_nUserCount = UserCount(hDlg);
    // A full list takes no new name. Deleting or selecting a row opens the field again.
    if (m_nUserCount >= kUserNames) Enable(hDlg, kUserNameEdit, false);
    // The code as opened is kept beside the working copy, because OnOk goes back to it when the
    // field holds something other than digits.
    m_openedCode = m_pszCode ? std::u16string(m_pszCode, std::char_traits<char16_t>::length(m_pszCode)) : u"";
    if (m_openedCode.size() > kCodeChars - 1) m_openedCode.resize(kCodeChars - 1);
    m_workingCode = m_openedCode;
    SetDlgItemTextW(hDlg, kCodeEdit, m_workingCode.c_str());
    SetDlgItemTextW(hDlg, kDescriptionEdit, m_pszDescription && m_pszDescription[0] ? m_pszDescription : u" ");
    Enable(hDlg, IDOK, !m_workingCode.empty());
  } else {
    m_openedCode.clear();
    m_workingCode.clear();
    if (!m_pszDescription) SetDlgItemTextW(hDlg, kDescriptionEdit, u" ");
    Enable(hDlg, IDOK, false);
  }
  m_bUpdating = false;
  SelectFieldText(hDlg, kCodeEdit);
  ReLayOutControls(hDlg, kTemplate);
  // FALSE tells the dialog manager that the focus is already set, here to the code field; TRUE
  // would let it choose a control itself.
  return FALSE;
}

std::u16string ManageCodeEditDlg::FieldText(HWND hDlg, INT nCtrlId, INT cchMax) const {
  // One more unit than cchMax, as GetDlgItemTextW counts the terminator in the size it is given.
  std::u16string text(static_cast<size_t>(cchMax) + 1, u'\0');
  const INT n = GetDlgItemTextW(hDlg, nCtrlId, text.data(), cchMax + 1);
  text.resize(static_cast<size_t>(std::max(0, std::min(n, cchMax))));
  return text;
}

// Relies on a list box that stores strings. An index that does not exist gives an empty text.
std::u16string ManageCodeEditDlg::ListText(HWND hDlg, INT nIndex) const {
  const LRESULT n = SendDlgItemMessageW(hDlg, kUserNameList, LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0);
  if (n < 0) return u"";
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendDlgItemMessageW(hDlg, kUserNameList, LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text.data()));
  // LB_GETTEXTLEN may answer with more than the real length, so the text is measured after it was
  // fetched.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

INT ManageCodeEditDlg::UserCount(HWND hDlg) const {
  const LRESULT n = SendDlgItemMessageW(hDlg, kUserNameList, LB_GETCOUNT, 0, 0);
  // The list answers an error with a negative number, which counts as no names.
  return n < 0 ? 0 : static_cast<INT>(n);
}

void ManageCodeEditDlg::SelectFieldText(HWND hDlg, INT nCtrlId) {
  HWND h = GetDlgItem(hDlg, nCtrlId);
  if (!h) return;
  // WM_NEXTDLGCTL moves the focus through the dialog manager, which also keeps the default button
  // right; a bare SetFocus would not.
  SendMessageW(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
  SendMessageW(h, EM_SETSEL, 0, -1);
}

void ManageCodeEditDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  if (IsLoginMode()) {
    OnLoginCommand(hDlg, wParam);
    return;
  }
  const INT nId = LOWORD(wParam);
  const INT nCode = HIWORD(wParam);
  switch (nId) {
    case kCodeEdit:
      // Changes made by the dialog itself are skipped. Without this test, putting back the old
      // text in OnCodeChange would call OnCodeChange again.
      if (nCode == EN_CHANGE && !m_bUpdating) OnCodeChange(hDlg);
      break;
    case kDescriptionEdit:
      if (nCode == EN_CHANGE && !m_bUpdating) OnDescriptionChange(hDlg);
      break;
    case kUserNameEdit:
      if (nCode == EN_CHANGE && !m_bUpdating) OnUserNameChange(hDlg);
      break;
    case kUserNameList:
      // This notice comes only from the user's own choice; LB_SETCURSEL does not send it, so no
      // flag is needed here.
      if (nCode == LBN_SELCHANGE) OnSelChange(hDlg);
      break;
    case kAddButton:
      OnAdd(hDlg);
      break;
    case kDeleteButton:
      OnDelete(hDlg);
      break;
    case IDOK:
      OnOk(hDlg);
      break;
    case IDCANCEL:
      m_nResult = 0;
      EndDialog(hDlg, IDCANCEL);
      break;
    default:
      break;
  }
}

// Lets only ASCII digits stay in the field. With "123" kept, an x typed after the 2 gives "12x3"
// with the caret at 3; "123" is put back and the caret goes to 2, where it was before the key.
void ManageCodeEditDlg::OnCodeChange(HWND hDlg) {
  const std::u16string text = FieldText(hDlg, kCodeEdit, 16);
  Enable(hDlg, IDOK, !text.empty());
  // An empty field passes too, so deleting the last digit is remembered and not undone.
  if (std::all_of(text.begin(), text.end(), IsAsciiDigit)) {
    m_workingCode = text;
    return;
  }
  // The keystroke is undone: the last all-digit text, the caret one back.
  DWORD dwStart = 0;
  SendDlgItemMessageW(hDlg, kCodeEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
  m_bUpdating = true;
  SetDlgItemTextW(hDlg, kCodeEdit, m_workingCode.c_str());
  m_bUpdating = false;
  const LPARAM caret = dwStart > 0 ? static_cast<LPARAM>(dwStart - 1) : 0;
  SendDlgItemMessageW(hDlg, kCodeEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  // The button was set above from the refused text, so it is set again from the text put back.
  Enable(hDlg, IDOK, !m_workingCode.empty());
}

void ManageCodeEditDlg::OnDescriptionChange(HWND hDlg) {
  const std::u16string text = FieldText(hDlg, kDescriptionEdit, 64);
  if (text.size() < kDescriptionChars - 1) return;
  const std::u16string cut = text.substr(0, kDescriptionChars - 1);
  // A text of just the allowed length comes this far but needs no cut, and leaving it alone keeps
  // the caret where it is.
  if (cut == text) return;
  m_bUpdating = true;
  SetDlgItemTextW(hDlg, kDescriptionEdit, cut.c_str());
  m_bUpdating = false;
  SendDlgItemMessageW(hDlg, kDescriptionEdit, EM_SETSEL, cut.size(), static_cast<LPARAM>(cut.size()));
}

// Add is open only for a name that is not blank while the list has room. If a row is selected and
// the text differs from it, the change is noted as a rename, which OnSelChange carries out when
// the user moves to another row.
void ManageCodeEditDlg::OnUserNameChange(HWND hDlg) {
  const std::u16string text = Trimmed(FieldText(hDlg, kUserNameEdit, kUserNameChars - 1));
  if (text.empty()) {
    Enable(hDlg, kAddButton, false);
    return;
  }
  Enable(hDlg, kAddButton, UserCount(hDlg) < kUserNames);
  const LRESULT nSel = SendDlgItemMessageW(hDlg, kUserNameList, LB_GETCURSEL, 0, 0);
  if (nSel >= 0 && text != ListText(hDlg, static_cast<INT>(nSel))) m_bPendingRename = true;
}

bool ManageCodeEditDlg::IsNameInList(const std::u16string& name) const {
  // Both sides go through Upper, so names that differ only in case count as the same.
  const std::u16string up = Upper(name);
  const INT n = UserCount(m_hDlg);
  for (INT i = 0; i < n; ++i)
    if (Upper(ListText(m_hDlg, i)) == up) return true;
  return false;
}

bool ManageCodeEditDlg::IsNameInOtherCodes(const std::u16string& name) const {
  // The name deleted last may be added again even if a record in the list still holds it. Only
  // that one name is exempt, and only in the same spelling.
  if (!m_pCodeList || name == m_lastDeleted) return false;
  const std::u16string up = Upper(name);
  for (INT r = 0; r < m_nCodeRecords; ++r) {
    const ManageCodeRecordW* pRecord = (*m_pCodeList)[static_cast<size_t>(r)].get();
    if (!pRecord) continue;
    for (INT i = 0; i < kManageCodeUserSlots && pRecord->szUserNames[i][0]; ++i) {
      const WCHAR* p = pRecord->szUserNames[i];
      // The search ends after 128 units, so a slot filled to its end without a terminator is not
      // read past that point.
      const std::u16string stored(p, std::find(p, p + 128, WCHAR{0}));
      if (Upper(stored) == up) return true;
    }
  }
  return false;
}

bool ManageCodeEditDlg::IsNameRefused(const std::u16string& name) const {
  return IsNameInList(name) || IsNameInOtherCodes(name);
}

void ManageCodeEditDlg::AfterListChange(HWND hDlg) {
  m_nUserCount = UserCount(hDlg);
  if (m_nUserCount >= kUserNames) Enable(hDlg, kUserNameEdit, false);
  // An index of -1 removes the selection. With no row selected, a name typed next is a new one and
  // OnUserNameChange does not note it as a rename.
  SendDlgItemMessageW(hDlg, kUserNameList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  Enable(hDlg, kDeleteButton, false);
  m_bPendingRename = false;
}

// A refused name stays in the field, selected for correction, and AfterListChange still runs, so
// the list loses its selection either way.
void ManageCodeEditDlg::OnAdd(HWND hDlg) {
  const std::u16string name = Trimmed(FieldText(hDlg, kUserNameEdit, kUserNameChars - 1));
  if (name.empty()) return;
  if (IsNameRefused(name)) {
    ShowMessage(hDlg, kNameTakenText, Caption(), MB_OK | MB_ICONWARNING);
    SelectFieldText(hDlg, kUserNameEdit);
  } else {
    // A negative answer means the list could not take the name; the field keeps it and nothing
    // else changes.
    if (SendDlgItemMessageW(hDlg, kUserNameList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())) < 0) return;
    // The focus leaves the Add button before it is disabled below; a disabled control that keeps
    // the focus would leave the keyboard without a target.
    SetFocus(GetDlgItem(hDlg, kUserNameEdit));
    m_bUpdating = true;
    SetDlgItemTextW(hDlg, kUserNameEdit, u"");
    m_bUpdating = false;
    Enable(hDlg, kAddButton, false);
  }
  AfterListChange(hDlg);
}

void ManageCodeEditDlg::OnDelete(HWND hDlg) {
  const LRESULT nSel = SendDlgItemMessageW(hDlg, kUserNameList, LB_GETCURSEL, 0, 0);
  if (nSel < 0) return;
  // The name must be read before its row is deleted; IsNameInOtherCodes later compares against it.
  m_lastDeleted = ListText(hDlg, static_cast<INT>(nSel));
  if (m_lastDeleted.size() > 129) m_lastDeleted.resize(129);
  SendDlgItemMessageW(hDlg, kUserNameList, LB_DELETESTRING, static_cast<WPARAM>(nSel), 0);
  m_bUpdating = true;
  SetDlgItemTextW(hDlg, kUserNameEdit, u"");
  m_bUpdating = false;
  m_nUserCount = UserCount(hDlg);
  Enable(hDlg, kUserNameEdit, true);
  Enable(hDlg, kAddButton, false);
  Enable(hDlg, kDeleteButton, false);
  // The rows behind the deleted one have moved up, so the old index no longer names the same row.
  m_nLastSelected = -1;
  m_bPendingRename = false;
}

// Finishes a rename begun on the row selected before, then shows the new row's name. With row 0
// edited to "C" and row 1 clicked, row 0 is replaced by "C" and row 1 becomes the one shown.
void ManageCodeEditDlg::OnSelChange(HWND hDlg) {
  const INT nSel = static_cast<INT>(SendDlgItemMessageW(hDlg, kUserNameList, LB_GETCURSEL, 0, 0));
  bool bRefused = false;
  if (m_bPendingRename && nSel != m_nLastSelected && m_nLastSelected >= 0 && m_nLastSelected < UserCount(hDlg)) {
    const std::u16string text = Trimmed(FieldText(hDlg, kUserNameEdit, kUserNameChars - 1));
    if (!text.empty()) {
      if (IsNameRefused(text)) {
        ShowMessage(hDlg, kNameTakenText, Caption(), MB_OK | MB_ICONWARNING);
        m_bUpdating = true;
        SetDlgItemTextW(hDlg, kUserNameEdit, ListText(hDlg, m_nLastSelected).c_str());
        m_bUpdating = false;
        // The choice is taken back: the selection returns to the row being renamed and the field
        // to its old name, so the new row is not shown.
        SendDlgItemMessageW(hDlg, kUserNameList, LB_SETCURSEL, static_cast<WPARAM>(m_nLastSelected), 0);
        SelectFieldText(hDlg, kUserNameEdit);
        bRefused = true;
      } else {
        // Replaced in place.
        SendDlgItemMessageW(hDlg, kUserNameList, LB_DELETESTRING, static_cast<WPARAM>(m_nLastSelected), 0);
        // LB_INSERTSTRING puts the text at the given index even in a sorted list, where
        // LB_ADDSTRING would choose the place. Row numbers stay the same, so nSel is still right
        // below.
        SendDlgItemMessageW(hDlg, kUserNameList, LB_INSERTSTRING, static_cast<WPARAM>(m_nLastSelected),
                            reinterpret_cast<LPARAM>(text.c_str()));
        SendDlgItemMessageW(hDlg, kUserNameList, LB_SETCURSEL, static_cast<WPARAM>(nSel), 0);
      }
    }
  }
  if (!bRefused && nSel >= 0) {
    m_bUpdating = true;
    SetDlgItemTextW(hDlg, kUserNameEdit, ListText(hDlg, nSel).c_str());
    m_bUpdating = false;
    m_nLastSelected = nSel;
  }
  m_bPendingRename = false;
  // A full list closes this field for new names, but a selected name can be edited without adding
  // a row.
  Enable(hDlg, kUserNameEdit, true);
  // Read after the field was filled above, so the button follows the name now shown.
  Enable(hDlg, kDeleteButton, !FieldText(hDlg, kUserNameEdit, kUserNameChars - 1).empty());
  Enable(hDlg, kAddButton, UserCount(hDlg) < kUserNames);
}

// Checks the code, stores the description, takes in a name still in the field and only then writes
// the names and the code and closes. Each refusal returns early and leaves the dialog open for
// correction.
void ManageCodeEditDlg::OnOk(HWND hDlg) {
  const bool b8 = Is8Digits();
  std::u16string code = FieldText(hDlg, kCodeEdit, b8 ? 8 : 7);
  if (!std::all_of(code.begin(), code.end(), [](WCHAR c) { return IsAsciiDigit(c) || IsFullWidthDigit(c); })) {
    DWORD dwStart = 0;
    SendDlgItemMessageW(hDlg, kCodeEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
    // In edit mode the field goes back to the code the dialog was opened with, otherwise to empty.
    m_workingCode = m_nMode == kEditMode ? m_openedCode : u"";
    m_bUpdating = true;
    SetDlgItemTextW(hDlg, kCodeEdit, m_workingCode.c_str());
    m_bUpdating = false;
    const LPARAM caret = dwStart > 0 ? static_cast<LPARAM>(dwStart - 1) : 0;
    SendDlgItemMessageW(hDlg, kCodeEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    // An empty code fails the length test below in both cases, so the user gets the message about
    // digits.
    code.clear();
  }
  const size_t n = code.size();
  // "12345" is accepted where codes have up to 8 digits and refused elsewhere, where only 4 or 7
  // digits will do.
  if (b8 ? (n < 1 || n > 8) : (n != 7 && n != 4)) {
    ShowMessage(hDlg, b8 ? k8DigitsText : k47DigitsText, b8 ? Caption() : k47DigitsCaption, MB_OK | MB_ICONWARNING);
    SelectFieldText(hDlg, kCodeEdit);
    return;
  }
  if (m_pszDescription) {
    const std::u16string description = FieldText(hDlg, kDescriptionEdit, kDescriptionChars - 1);
    CopyWideString(m_pszDescription, kDescriptionChars, description.c_str());
  }
  // A name typed but not added goes in now.
  const std::u16string pending = Trimmed(FieldText(hDlg, kUserNameEdit, kUserNameChars - 1));
  const INT nSel = static_cast<INT>(SendDlgItemMessageW(hDlg, kUserNameList, LB_GETCURSEL, 0, 0));
  // With a row selected, the field normally repeats its name; only a different text counts as
  // pending.
  if (!pending.empty() && (nSel < 0 || pending != ListText(hDlg, nSel))) {
    if (IsNameRefused(pending)) {
      ShowMessage(hDlg, kNameTakenText, Caption(), MB_OK | MB_ICONWARNING);
      if (nSel >= 0) {
        m_bUpdating = true;
        SetDlgItemTextW(hDlg, kUserNameEdit, ListText(hDlg, nSel).c_str());
        m_bUpdating = false;
      }
      SelectFieldText(hDlg, kUserNameEdit);
      m_bPendingRename = false;
      return;
    }
    // The selected row goes first, so the new name replaces it and finds room even in a full list.
    if (nSel >= 0) SendDlgItemMessageW(hDlg, kUserNameList, LB_DELETESTRING, static_cast<WPARAM>(nSel), 0);
    if (UserCount(hDlg) < kUserNames &&
        SendDlgItemMessageW(hDlg, kUserNameList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pending.c_str())) < 0)
      return;
  }
  SortUserNames(hDlg);
  if (m_pszCode) CopyWideString(m_pszCode, kCodeChars, code.c_str());
  // DoModal reports success only if this is set before the dialog ends with IDOK.
  m_nResult = 1;
  EndDialog(hDlg, IDOK);
}

// Writes the list's names back to the caller's slots in order of their upper-case forms; names
// with equal keys keep their order.
void ManageCodeEditDlg::SortUserNames(HWND hDlg) {
  std::vector<std::u16string> names;
  const INT n = std::min(UserCount(hDlg), kUserNames);
  for (INT i = 0; i < n; ++i) names.push_back(ListText(hDlg, i));
  std::stable_sort(names.begin(), names.end(),
                   [](const std::u16string& a, const std::u16string& b) { return Upper(a) < Upper(b); });
  if (!m_pUserNames) return;
  for (INT i = 0; i < kUserNames; ++i) {
    // Every slot is cleared, also those without a name, so no old name survives behind the new
    // ones and the first empty slot marks the end.
    std::fill(m_pUserNames[i], m_pUserNames[i] + kUserNameChars, WCHAR{0});
    if (i < static_cast<INT>(names.size())) CopyWideString(m_pUserNames[i], kUserNameChars, names[static_cast<size_t>(i)].c_str());
  }
}

void ManageCodeEditDlg::OnDrawItem(const DRAWITEMSTRUCT* pItem) {
  // An item number of -1 comes for an empty list, which has no text to draw.
  if (pItem->CtlID != static_cast<UINT>(kUserNameList) || static_cast<INT>(pItem->itemID) < 0) return;
  // A change of focus alone repaints nothing, so no focus frame is drawn.
  if (pItem->itemAction == ODA_FOCUS) return;
  HDC hdc = pItem->hDC;
  const std::u16string text = ListText(m_hDlg, static_cast<INT>(pItem->itemID));
  const bool bSelected = (pItem->itemState & ODS_SELECTED) != 0;
  const COLORREF oldText = SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  const COLORREF oldBack = SetBkColor(hdc, GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // ETO_OPAQUE fills the row with the background colour in the same call, so old text and
  // highlight need no separate erasing; ETO_CLIPPED keeps long names inside the row.
  ExtTextOutW(hdc, pItem->rcItem.left + 1, pItem->rcItem.top + 1, ETO_CLIPPED | ETO_OPAQUE, &pItem->rcItem,
              text.c_str(), static_cast<UINT>(text.size()), nullptr);
  // The device context belongs to the list box, so its colours are put back as they were found.
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBack);
}
