// The commands of the index-tab settings dialog (uifeat/index_tab_dialogs.h):
// adding and deleting tabs, the tab text dialog, insert kind and position,
// text tab or plain insert (a plain insert of several pages split into text
// tabs), document-on-tab mode with its width, the text lines and the page
// numbers; the automatic positions; and the page lists' checks, conflicts
// and the merge of the plain inserts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "indextab/combo_items.h"
#include "indextab/tab_settings_rows.h"
#include "platform/commctrl_listview.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/index_tab_dialogs.h"

using zv::indextab::GetPages;
using zv::indextab::kTabPageSlots;
using zv::indextab::PageCount;
using zv::indextab::SetPages;

namespace {

// Applies the dialog's commands to the working copy m_pWork and keeps the list view and the
// controls in step with it. OnCommand hands the notifications to handlers that change the entry of
// the first selected row, rewrite list columns and refresh the conflict mark. The page box is read
// leniently while the user types and strictly when a row is checked, and automatic positions are
// then derived from the page order. Rows of the list view and entries of m_pWork share their
// indices, so both are added and removed together. m_bProgramUpdate is set around writes to the
// boxes so that the change handlers do not take them for typing.
constexpr UINT kStrCaption = 61100, kStrDeleteConfirm = 61128, kStrTextTabLimit = 61127, kStrStaysPlain = 61131;
constexpr UINT kStrPlainLimit = 521, kStrPlainLimit2 = 61132, kStrSyntax = 520, kStrOutOfRange = 345,
               kStrNoPage = 527, kStrBelowThree = 528, kStrThirdTab = 61125, kStrTextTabRange = 61130;
constexpr WORD kCoverOn = 1u << 0;                        // pdMain +116
constexpr DWORD kCoverBit2 = 1u << 2, kCoverBit3 = 1u << 3;  // pdMain +124
constexpr INT kTextLineChars = 260, kTextLines = 3;
constexpr float kDefaultWidth = 10.0f;

// Tests single characters only; whether they form a page list is left to ParsePageListText.
bool IsPageListChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'-' || c == u',' || c == u' '; }

}  // namespace

namespace zv::indextab {

MeasureBoxSpec WidthBoxSpec() {
  MeasureBoxSpec s;
  s.nEdit = CTabPrintSettingsDlg::kWidth;
  s.nSpin = CTabPrintSettingsDlg::kWidthSpin;
  s.nTextLimit = 8;
  s.nReadChars = 7;
  s.nMinMm = 0;
  s.nMaxMm = 300;
  s.nMinIn = 0;
  s.nMaxIn = 12;
  return s;
}

}  // namespace zv::indextab

std::u16string CTabPrintSettingsDlg::KindLabel(INT nKind) const {
  // The strings stand in the order of the insert kinds, so kind 2 takes 518 and kind 4 takes
  // 61119. A kind outside 1 to 4 has an empty label.
  static constexpr UINT kLabels[] = {61134, 518, 517, 61119};
  if (nKind < 1 || nKind > 4) return u"";
  WCHAR text[kResStringChars] = {};
  CopyWideString(text, kResStringChars, Str(kLabels[nKind - 1]).c_str());
  if (nKind == 2 || nKind == 3) StripMnemonic(text);
  return text;
}

void CTabPrintSettingsDlg::EnableOk() { EnableDlgItem(m_hWnd, IDOK); }

INT CTabPrintSettingsDlg::CountTextTabs() const {
  INT n = 0;
  for (INT i = 0; m_pWork && i < m_pWork->GetTabCount(); ++i)
    if (const TabEntry* e = m_pWork->GetTab(i); e && e->bPrint) ++n;
  return n;
}

// The page slots of the plain inserts (each at least one), but row nExcept.
INT CTabPrintSettingsDlg::CountPlainSlots(INT nExcept) const {
  INT n = 0;
  for (INT i = 0; m_pWork && i < m_pWork->GetTabCount(); ++i)
    if (const TabEntry* e = m_pWork->GetTab(i); e && !e->bPrint && i != nExcept) n += std::max(1, PageCount(*e));
  return n;
}

// A row that does not exist is saved as -1. A first place of -1 therefore means that no kinds are
// saved, and the other handlers test for just that.
void CTabPrintSettingsDlg::SaveKinds() {
  for (INT i = 0; i < kSavedKinds; ++i) {
    const TabEntry* e = m_pWork->GetTab(i);
    m_sSavedKinds[i] = e ? e->sInsertMode : -1;
  }
}

void CTabPrintSettingsDlg::ResetWidth() {
  m_pSettings->bNoTabText = 0;
  m_pSettings->fDocumentShift = kDefaultWidth;
  // The old value is restored instead of 0, so a caller that is itself in a program update stays
  // in it.
  const BYTE bOld = m_bProgramUpdate;
  m_bProgramUpdate = 1;
  m_width.Open(m_hWnd, zv::indextab::WidthBoxSpec(), IsInches(), kDefaultWidth);
  m_bProgramUpdate = bOld;
}

void CTabPrintSettingsDlg::InitNewTab(TabEntry* pEntry) const {
  // Zeroing gives the entry no pages, empty text lines and bAutoPosition 0; a caller that wants an
  // automatic position has to see to it.
  std::memset(pEntry, 0, sizeof(*pEntry));
  pEntry->bPrint = 1;
  pEntry->sInsertMode = m_pSettings->bNoTabText ? 2 : 1;
}

std::string CTabPrintSettingsDlg::PageBoxText() const {
  std::u16string wide(522, u'\0');
  // The count passed includes the terminator, so at most 521 characters are read. The result
  // excludes it, and 0 gives an empty text.
  const int n = GetWindowTextW(Item(kPages), wide.data(), 522);
  wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return zv::Utf16ToUtf8(wide);
}

// ---- Commands ------------------------------------------------------------------------

void CTabPrintSettingsDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(); return;
    case IDCANCEL: EndWith(0); return;
    case kPages:
      if (code == EN_CHANGE) OnPagesChange();
      if (code == EN_KILLFOCUS) {
        // Typing changes only the entry and its page text in the list. Positions depend on the
        // page order of all text tabs, so they are worked out when the box loses the focus.
        AssignAutoPositions();
        RewriteAllRows(2);
      }
      return;
    case kAdd: OnAdd(); return;
    case kDelete: OnDelete(); return;
    case kCustomize: OpenCustomizeDialog(); return;
    case kKind:
      if (code == CBN_SELCHANGE) OnKindChange();
      return;
    case kTextTab: OnTextTabToggle(); return;
    case kDocumentOnTab: OnDocumentOnTab(); return;
    case kWidth: OnWidthNotify(code); return;
    case kPosition:
      if (code == CBN_SELCHANGE) OnPositionChange();
      return;
    case kText:
      if (code == EN_CHANGE) OnTextChange();
      if (code == EN_SETFOCUS) {
        if (FindTabConflict(FirstSelected()) == 0) m_bConflict = FALSE;
        InvalidateRect(Item(kList), nullptr, FALSE);
      }
      RepaintPreview();
      return;
    default: return;
  }
}

// With at most one row selected, the current row must be valid and free of conflicts before
// another is added; otherwise the user stays on it. With several rows selected this check is
// skipped.
void CTabPrintSettingsDlg::OnAdd() {
  EnableOk();
  const INT S = SelectedCount();
  if (RowCount() > 0 && S <= 1) {
    const INT nRow = FirstSelected();
    if (!IsTabValid(nRow)) return;
    if (FindTabConflict(nRow) != 0) {
      if (S == 1) SetFocus(Item(kPages));
      return;
    }
  }
  // Merging can remove rows, so it comes before the new row's index is taken.
  MergePlainInserts();
  TabEntry entry;
  InitNewTab(&entry);
  // The click is posted and not sent, so OnTextTabToggle runs after this handler, when the new row
  // is selected. It checks the limits for the row and switches its automatic position on.
  PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kTextTab, BN_CLICKED), reinterpret_cast<LPARAM>(Item(kTextTab)));
  if (!m_pWork->AddTab(&entry)) return;
  const INT nNew = m_pWork->GetTabCount() - 1;
  InsertTabRow(nNew);
  // While kinds are saved for document-on-tab mode, a new row gets its place among them, so
  // leaving the mode restores it too.
  if (m_pSettings->bNoTabText && m_sSavedKinds[0] != -1 && nNew < kSavedKinds) m_sSavedKinds[nNew] = entry.sInsertMode;
  SelectOnly(nNew, true);
  ShowSelectedTab();
  UpdateControlStates();
  SendMessageW(Item(kList), LVM_ENSUREVISIBLE, static_cast<WPARAM>(nNew), FALSE);
  SetFocus(Item(kPages));
  m_nCurrentRow = nNew;
}

void CTabPrintSettingsDlg::OnDelete() {
  if (ShowMessage(m_hWnd, kStrDeleteConfirm, kStrCaption, MB_ICONWARNING | MB_OKCANCEL) != IDOK) return;
  EnableOk();
  INT nNext = FirstSelected();
  if (nNext < 0) return;
  if (SelectedCount() > 1) {
    std::vector<INT> rows;
    // The rows are collected from the highest index down, so each removal leaves the indices still
    // to come unchanged.
    for (INT i = RowCount() - 1; i >= 0; --i)
      if (SendMessageW(Item(kList), LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED)
        rows.push_back(i);
    for (INT row : rows) {
      if (nNext == RowCount() - 1) --nNext;
      if (!m_pWork->RemoveTab(row)) break;
      SendMessageW(Item(kList), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    }
    SelectOnly(std::max(nNext, 0), true);
    m_nPrevSelCount = 1;
  } else {
    const INT nRow = nNext;
    // If the last row goes, the selection moves up by one: of rows 0 to 4, deleting 4 selects 3.
    // Deleting any other row selects the one that moves into its place.
    if (nNext == RowCount() - 1) --nNext;
    if (!m_pWork->RemoveTab(nRow)) return;
    if (m_pSettings->bNoTabText && m_sSavedKinds[0] != -1 && nRow < kSavedKinds) {
      // The saved kinds are kept by row index, so those behind the deleted row move up with their
      // rows and the last place becomes unused.
      for (INT i = nRow; i + 1 < kSavedKinds; ++i) m_sSavedKinds[i] = m_sSavedKinds[i + 1];
      m_sSavedKinds[kSavedKinds - 1] = -1;
    }
    SendMessageW(Item(kList), LVM_DELETEITEM, static_cast<WPARAM>(nRow), 0);
    SelectOnly(std::max(nNext, 0), true);
  }
  AssignAutoPositions();
  RewriteAllRows(2);
  // Document-on-tab mode applies to text tabs, so it ends and the width returns to its default
  // once none is left.
  if (CountTextTabs() == 0 && m_pSettings->bNoTabText) ResetWidth();
  ShowSelectedTab();
  FindTabConflict(FirstSelected());
  InvalidateRect(Item(kPages), nullptr, TRUE);
  UpdateControlStates();
  SetFocus(Item(kList));
  m_nCurrentRow = std::max(FirstSelected(), 0);
}

// The tab text dialog edits the working copy's settings block.
void CTabPrintSettingsDlg::OpenCustomizeDialog() {
  CCustomizeTabSettingsDlg dlg;
  if (dlg.DoModal(m_hWnd, m_pMain, m_pCtrlCollection, m_pWork, FirstSelected()) == 1) EnableOk();
  ShowSelectedTab();
}

void CTabPrintSettingsDlg::OnKindChange() {
  TabEntry* e = m_pWork->GetTab(FirstSelected());
  if (!e) return;
  const SHORT kind = static_cast<SHORT>(zv::indextab::SelectedComboData(Item(kKind)));
  if (kind != e->sInsertMode) EnableOk();
  e->sInsertMode = kind;
  RewriteColumn(FirstSelected(), 1);
  if (FindTabConflict(FirstSelected()) == 0) m_bConflict = FALSE;
  InvalidateRect(Item(kPages), nullptr, TRUE);
}

// A uFirst of 0 means that the first part is given as text; the text tab limit uses this, as its
// number is filled in beforehand. Right-to-left languages get the matching box style.
void CTabPrintSettingsDlg::ShowTwoPartMessage(UINT uFirst, const std::u16string& first, UINT uSecond) {
  const std::u16string text = (uFirst ? Str(uFirst) : first) + u" " + Str(uSecond);
  UINT uStyle = MB_ICONWARNING | MB_OK;
  if (IsRTLLanguage()) uStyle |= MB_RTLREADING | MB_RIGHT;
  MessageBoxW(m_hWnd, text.c_str(), Str(kStrCaption).c_str(), uStyle);
}

// Runs when the user clicks the box and on the click that OnAdd posts. The limits are checked
// first, then a plain insert of several pages is split into text tabs, and last come kinds and
// positions. Each way out that refuses the change must set the check box and bPrint to the same
// state again.
void CTabPrintSettingsDlg::OnTextTabToggle() {
  const INT nRow = FirstSelected();
  TabEntry* e = m_pWork->GetTab(nRow);
  if (!e) return;
  // The conflict before the change is remembered, so that one already there can be told from one
  // caused by the click.
  const INT c0 = FindTabConflict(nRow);
  EnableOk();
  if (IsDlgButtonChecked(m_hWnd, kTextTab) == BST_CHECKED) {
    // T counts the other text tabs, without this row.
    const INT T = CountTextTabs() - (e->bPrint ? 1 : 0);
    // The box is parsed into a scratch entry, so a refusal leaves the page list of the row
    // untouched.
    TabEntry scratch;
    std::memset(&scratch, 0, sizeof(scratch));
    const INT result = ParsePageList(&scratch);
    bool bRefuse = false;
    // Each page of the list would become a text tab of its own, so the whole list has to fit
    // beside the T others.
    if (result == zv::indextab::kPagesValid) bRefuse = T + PageCount(scratch) > kMaxTextTabs;
    else if (result == zv::indextab::kPagesTooMany) bRefuse = true;
    else if (result == zv::indextab::kPagesOutOfRange) {
      bool bOverflow = false;
      INT nCount = 0;
      // The lenient reader supplies the count here, because it corrects numbers outside the limits
      // instead of rejecting the list.
      ReadPageList(&scratch, &bOverflow, &nCount);
      bRefuse = bOverflow || T + nCount > kMaxTextTabs;
    } else if (result == zv::indextab::kPagesNone || result == zv::indextab::kPagesSyntax) {
      // Without a usable list the row still becomes one text tab, so a single free place is
      // enough.
      bRefuse = T >= kMaxTextTabs;
    }
    if (bRefuse) {
      if (!m_bTextLimitWarned) {
        std::u16string format = Str(kStrTextTabLimit);
        const size_t at = format.find(u"%d");
        if (at != std::u16string::npos) format.replace(at, 2, u"50");
        ShowTwoPartMessage(0, format, kStrStaysPlain);
        // Only when the other tabs already fill the limit is the warning held back next time. A
        // list that is merely too long warns on each attempt, as shortening it can help.
        if (T >= kMaxTextTabs) m_bTextLimitWarned = 1;
      }
      CheckDlgButton(m_hWnd, kTextTab, BST_UNCHECKED);
      e->bPrint = 0;
      UpdateControlStates();
      InvalidateRect(Item(kList), nullptr, FALSE);
      return;
    }
    m_bTextLimitWarned = 0;
    e->bPrint = 1;
  } else {
    // This row needs at least one slot, so 49 taken by the other plain inserts is the most that
    // still fits into 50.
    if (CountPlainSlots(nRow) > 49) {
      if (!m_bPlainLimitWarned) {
        ShowTwoPartMessage(kStrPlainLimit, u"", kStrPlainLimit2);
        m_bPlainLimitWarned = 1;
      }
      CheckDlgButton(m_hWnd, kTextTab, BST_CHECKED);
      e->bPrint = 1;
      RewriteRow(nRow);
      ShowSelectedTab();
      UpdateControlStates();
      return;
    }
    m_bPlainLimitWarned = 0;
    e->bPrint = 0;
  }
  if (e->bPrint && PageCount(*e) > 1) {
    // The split is refused if the row had a conflict before or has one as a text tab. Code 16,
    // plain inserts of different kinds, is let through, because this row stops being a plain
    // insert.
    if ((c0 != 0 && c0 != 16) || FindTabConflict(nRow) != 0) {
      CheckDlgButton(m_hWnd, kTextTab, BST_UNCHECKED);
      e->bPrint = 0;
      InvalidateRect(Item(kPages), nullptr, TRUE);
      return;
    }
    e->bAutoPosition = 1;
    WORD pages[kTabPageSlots];
    GetPages(*e, pages);
    // Text tabs use only kinds 1 and 2, so 3 becomes 1 and 4 becomes 2.
    SHORT kind = e->sInsertMode == 3 ? 1 : e->sInsertMode == 4 ? 2 : e->sInsertMode;
    // The first page stays in this row and each further one becomes a new text tab at the end: 5,
    // 9, 12 leaves 5 here and adds rows for 9 and 12. The loop reads a copy, since the entry's own
    // list shrinks meanwhile.
    for (INT i = 1; i < kTabPageSlots && pages[i]; ++i) {
      TabEntry split;
      InitNewTab(&split);
      WORD one[kTabPageSlots] = {pages[i]};
      SetPages(&split, one);
      split.sInsertMode = kind;
      split.bAutoPosition = 1;
      // A page leaves the entry only after its new tab exists, so if adding fails the remaining
      // pages are still in the row.
      if (!m_pWork->AddTab(&split)) break;
      InsertTabRow(m_pWork->GetTabCount() - 1);
      // The entry may have moved: fetch it again.
      e = m_pWork->GetTab(nRow);
      if (!e) return;
      WORD left[kTabPageSlots];
      GetPages(*e, left);
      // Closes the list over its second place, which holds the page just moved out: 5, 9, 12
      // becomes 5, 12.
      for (INT k = 1; k + 1 < kTabPageSlots; ++k) left[k] = left[k + 1];
      left[kTabPageSlots - 1] = 0;
      SetPages(e, left);
      AssignAutoPositions();
    }
  }
  if (!e->bPrint && CountTextTabs() == 0 && m_pSettings->bNoTabText) ResetWidth();
  if (e->bPrint) {
    if (e->sInsertMode == 3) e->sInsertMode = 1;
    if (e->sInsertMode == 4) e->sInsertMode = 2;
  }
  // The mark is also cleared if there was no conflict before the click, so one that the click has
  // just caused is not shown yet.
  if (FindTabConflict(nRow) == 0 || c0 == 0) {
    m_bConflict = FALSE;
    InvalidateRect(Item(kPages), nullptr, TRUE);
  }
  RewriteRow(nRow);
  ShowSelectedTab();
  UpdateControlStates();
  e->bAutoPosition = 1;
  AssignAutoPositions();
  RewriteAllRows(-1);
}

void CTabPrintSettingsDlg::OnDocumentOnTab() {
  EnableOk();
  if (IsDlgButtonChecked(m_hWnd, kDocumentOnTab) == BST_CHECKED) {
    m_pSettings->bNoTabText = 1;
    // The kinds are saved before the loop sets each text tab to kind 2; in the other order there
    // would be nothing to go back to.
    SaveKinds();
    for (INT i = 0; i < m_pWork->GetTabCount(); ++i)
      if (TabEntry* e = m_pWork->GetTab(i); e && e->bPrint) e->sInsertMode = 2;
  } else {
    m_pSettings->bNoTabText = 0;
    // Only text tabs with a saved kind get it back. Rows beyond the kSavedKinds places and plain
    // inserts keep the kind they have.
    if (m_sSavedKinds[0] != -1)
      for (INT i = 0; i < m_pWork->GetTabCount() && i < kSavedKinds; ++i)
        if (TabEntry* e = m_pWork->GetTab(i); e && e->bPrint && m_sSavedKinds[i] != -1) e->sInsertMode = m_sSavedKinds[i];
  }
  for (INT i = 0; i < m_pWork->GetTabCount(); ++i)
    if (const TabEntry* e = m_pWork->GetTab(i); e && e->bPrint)
      for (INT c = 1; c <= 3; ++c) RewriteColumn(i, c);
  ShowSelectedTab();
  UpdateControlStates();
  if (FindTabConflict(FirstSelected()) == 0) m_bConflict = FALSE;
  InvalidateRect(Item(kPages), nullptr, TRUE);
}

void CTabPrintSettingsDlg::OnWidthNotify(UINT uCode) {
  if (uCode != EN_CHANGE && uCode != EN_KILLFOCUS) return;
  // Only changes are ignored during a program update; the loss of focus still goes through.
  if (uCode == EN_CHANGE && m_bProgramUpdate) return;
  bool bChanged = false;
  m_width.OnEditNotify(uCode, &bChanged);
  if (bChanged) EnableOk();
}

void CTabPrintSettingsDlg::OnPositionChange() {
  const INT nRow = FirstSelected();
  TabEntry* e = m_pWork->GetTab(nRow);
  if (!e) return;
  const SHORT position = static_cast<SHORT>(zv::indextab::SelectedComboData(Item(kPosition)));
  // Item value 0 stands for the automatic position. It is stored like the others, but for a text
  // tab AssignAutoPositions replaces it at once with a real one.
  if (position != 0) {
    if (e->bAutoPosition || e->sPosition != position) EnableOk();
    e->bAutoPosition = 0;
  } else {
    if (!e->bAutoPosition) EnableOk();
    e->bAutoPosition = 1;
  }
  e->sPosition = position;
  AssignAutoPositions();
  RewriteAllRows(2);
  ShowSelectedTab();
}

void CTabPrintSettingsDlg::OnTextChange() {
  if (m_bProgramUpdate) return;
  const INT nRow = FirstSelected();
  TabEntry* e = m_pWork->GetTab(nRow);
  if (!e) return;
  // The three lines are cleared in full first, so shorter text leaves nothing of the old behind.
  for (auto& line : e->szLine) std::fill(std::begin(line), std::end(line), u'\0');
  EnableOk();
  HWND hText = Item(kText);
  const int nLength = GetWindowTextLengthW(hText);
  std::u16string text(static_cast<size_t>(std::max(nLength, 0)) + 1, u'\0');
  const int n = GetWindowTextW(hText, text.data(), nLength + 1);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  // Split at the line ends; a line is cut to its 260 characters and the
  // text to its three lines.
  std::u16string kept;
  bool bCut = false;
  size_t start = 0;
  // The test allows start to equal the size, so an empty box counts as one empty line and a
  // closing line end as an empty line after it.
  for (INT i = 0; start <= text.size(); ++i) {
    size_t end = text.find(u'\n', start);
    const bool bLast = end == std::u16string::npos;
    if (bLast) end = text.size();
    std::u16string line = text.substr(start, end - start);
    // The text is split at the line feed, so the carriage return of a pair is still at the end of
    // the line.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (i >= kTextLines) {
      bCut = true;
      break;
    }
    if (static_cast<INT>(line.size()) > kTextLineChars) {
      line.resize(kTextLineChars);
      bCut = true;
    }
    std::copy(line.begin(), line.end(), e->szLine[i]);
    if (i) kept += u"\r\n";
    kept += line;
    if (bLast) break;
    start = end + 1;
  }
  // The box is rewritten only if something was cut, since setting the text moves the caret; it is
  // then put back, at the latest at the end of the kept text.
  if (bCut) {
    DWORD dwStart = 0, dwEnd = 0;
    SendMessageW(hText, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
    m_bProgramUpdate = 1;
    SetWindowTextW(hText, kept.c_str());
    const DWORD caret = std::min<DWORD>(dwEnd, static_cast<DWORD>(kept.size()));
    SendMessageW(hText, EM_SETSEL, caret, caret);
    m_bProgramUpdate = 0;
  }
  RewriteColumn(nRow, 3);
}

void CTabPrintSettingsDlg::OnPagesChange() {
  if (m_bProgramUpdate) return;
  const INT nRow = FirstSelected();
  TabEntry* e = m_pWork->GetTab(nRow);
  if (!e) return;
  HWND hPages = Item(kPages);
  auto readBox = [&] {
    std::u16string wide(522, u'\0');
    const int n = GetWindowTextW(hPages, wide.data(), 522);
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
  };
  // A text tab has one page number, so only digits pass; a plain insert may also hold minus signs,
  // commas and blanks.
  auto passes = [&](const std::u16string& t) {
    if (e->bPrint) return zv::ui::IsAllDigitsW(t.c_str());
    return std::all_of(t.begin(), t.end(), IsPageListChar);
  };
  std::u16string text = readBox();
  // Takes out one unwanted character per turn until the text passes, which also covers pasted
  // text.
  while (!passes(text)) {
    DWORD dwStart = 0, dwEnd = 0;
    SendMessageW(hPages, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
    // The character just typed stands before the caret: in "12a3" with the caret at 3 the
    // character at index 2 goes, leaving "123" with the caret at 2.
    size_t at = std::min<size_t>(dwEnd, text.size());
    // The character before the caret, or the first that fails when the
    // caret stands before it.
    if (at == 0 || passes(text.substr(at - 1, 1))) {
      at = 0;
      while (at < text.size() && passes(text.substr(at, 1))) ++at;
      // The index is moved one past the failing character, so the erase below fits both ways of
      // finding it.
      ++at;
    }
    text.erase(at - 1, 1);
    m_bProgramUpdate = 1;
    SetWindowTextW(hPages, text.c_str());
    SendMessageW(hPages, EM_SETSEL, at - 1, static_cast<LPARAM>(at - 1));
    m_bProgramUpdate = 0;
    LVITEMW item{};
    item.pszText = text.data();
    SendMessageW(Item(kList), LVM_SETITEMTEXTW, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
    text = readBox();
    if (text.empty()) break;
  }
  bool bOverflow = false;
  INT nCount = 0;
  // The result is not looked at: a list that is only half typed is stored as far as it can be
  // read, without a message.
  ReadPageList(e, &bOverflow, &nCount);
  EnableOk();
  LVITEMW item{};
  item.pszText = text.data();
  SendMessageW(Item(kList), LVM_SETITEMTEXTW, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
  UpdateControlStates();
  // Editing the pages takes the mark away; the next call of FindTabConflict sets it again if the
  // conflict remains.
  if (m_bConflict) {
    m_bConflict = FALSE;
    InvalidateRect(hPages, nullptr, TRUE);
  }
}

// Walks the text tabs in page order and gives each automatic one the place after its predecessor,
// starting over at 1 after the last place of the set. Fixed positions are kept and counted on
// from: with 5 places, automatic, automatic, fixed 4, automatic, automatic become 1, 2, 4, 5, 1.
void CTabPrintSettingsDlg::AssignAutoPositions() {
  if (!m_pWork) return;
  // The count must end up at least 1, so the stored setting and then 1 step in for a missing one.
  INT N = TabsPerSet();
  if (N <= 0) N = m_pSettings->sPositions;
  if (N < 1) N = 1;
  std::vector<TabEntry*> order;
  for (INT i = 0; i < m_pWork->GetTabCount(); ++i)
    if (TabEntry* e = m_pWork->GetTab(i); e && e->bPrint) order.push_back(e);
  // The sort is stable, so tabs on the same page keep their row order and their positions do not
  // swap between calls.
  std::stable_sort(order.begin(), order.end(), [](const TabEntry* a, const TabEntry* b) { return a->wPage < b->wPage; });
  // Page 0, as in a new row without a number yet, sorts to the front. It is moved to the end so
  // that it does not take the first position from the numbered tabs.
  if (order.size() >= 2 && order.front()->wPage == 0) std::rotate(order.begin(), order.begin() + 1, order.end());
  INT prev = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    TabEntry* e = order[k];
    // A position beyond the set (a stored one) starts the next set too.
    if (e->bAutoPosition) e->sPosition = static_cast<SHORT>(k == 0 || prev >= N ? 1 : prev + 1);
    prev = e->sPosition;
  }
}

// ---- Page lists, checks and conflicts ------------------------------------------------

bool CTabPrintSettingsDlg::CoverRule() const {
  return (m_pMain->Cover.dwPrintSides & kCoverBit2) && (m_pMain->Cover.dwPrintSides & kCoverBit3);
}

INT CTabPrintSettingsDlg::ParsePageList(TabEntry* pEntry) {
  WORD pages[kTabPageSlots];
  // The present list is loaded first because the parser may leave the array as it is on an early
  // syntax error; what is written back is then the old list and not uninitialised memory.
  GetPages(*pEntry, pages);
  const INT result = zv::indextab::ParsePageListText(PageBoxText().c_str(), CoverRule(), pages);
  SetPages(pEntry, pages);
  return result;
}

INT CTabPrintSettingsDlg::ReadPageList(TabEntry* pEntry, bool* pbOverflow, INT* pnCount) {
  WORD pages[kTabPageSlots];
  GetPages(*pEntry, pages);
  const INT result = zv::indextab::ReadPageListText(PageBoxText().c_str(), CoverRule(), pages, pbOverflow, pnCount);
  SetPages(pEntry, pages);
  return result;
}

// Both checks read the page box and not the stored list, so nRow must be the row that the box is
// showing.
bool CTabPrintSettingsDlg::IsTabValid(INT nRow) {
  const TabEntry* e = m_pWork ? m_pWork->GetTab(nRow) : nullptr;
  if (!e) return false;
  return e->bPrint ? ValidateTextTab(nRow) : ValidatePlainInsert(nRow);
}

bool CTabPrintSettingsDlg::ValidateTextTab(INT nRow) {
  TabEntry* e = m_pWork->GetTab(nRow);
  const std::string text = PageBoxText();
  WORD pages[kTabPageSlots] = {};
  if (text.empty() && m_nPrevSelCount <= 1) {
    ShowMessage(m_hWnd, kStrNoPage, kStrCaption, MB_ICONWARNING | MB_OK);
    SetPages(e, pages);
    return false;
  }
  // A number of more than 18 digits might not fit a long long, for which atoll is undefined. The
  // substitute 99999999 lies above 65535, so it fails the range check below.
  const long long page = text.size() > 18 ? 99999999LL : std::atoll(text.c_str());
  INT nSame = 0;
  for (INT i = 0; i < m_pWork->GetTabCount(); ++i)
    if (const TabEntry* o = m_pWork->GetTab(i); o && i != nRow && o->bPrint && o->wPage == page && page) ++nSame;
  // Two text tabs may share a page. If two others already have this number, the row would be the
  // third, so its list and the box are emptied.
  if (nSame >= 2) {
    ShowMessage(m_hWnd, kStrThirdTab, kStrCaption, MB_ICONWARNING | MB_OK);
    e = m_pWork->GetTab(nRow);
    SetPages(e, pages);
    m_bProgramUpdate = 1;
    SetBoxText(kPages, u"");
    m_bProgramUpdate = 0;
    RewriteColumn(nRow, 0);
    return false;
  }
  // Page 1 is allowed for a text tab, while plain inserts start at 2.
  if (page >= 1 && page <= 65535) {
    pages[0] = static_cast<WORD>(page);
    SetPages(e, pages);
    return true;
  }
  ShowMessage(m_hWnd, kStrTextTabRange, kStrCaption, MB_ICONWARNING | MB_OK);
  return false;
}

bool CTabPrintSettingsDlg::ValidatePlainInsert(INT nRow) {
  TabEntry* e = m_pWork->GetTab(nRow);
  const INT result = ParsePageList(e);
  if (result == zv::indextab::kPagesValid) {
    // OnAdd merges the plain inserts after this check, so this row's pages and those of the first
    // other plain insert must fit into one list. Pages found in both count twice here.
    for (INT i = 0; i < m_pWork->GetTabCount() && i < kMaxPlainPages; ++i) {
      const TabEntry* o = m_pWork->GetTab(i);
      if (!o || i == nRow || o->bPrint) continue;
      TabEntry scratch;
      std::memset(&scratch, 0, sizeof(scratch));
      ParsePageList(&scratch);
      if (PageCount(*o) + PageCount(scratch) > kMaxPlainPages) {
        ShowTwoPartMessage(kStrPlainLimit, u"", kStrPlainLimit2);
        m_bPlainLimitWarned = 1;
        return false;
      }
      break;
    }
    ParsePageList(m_pWork->GetTab(nRow));
    return true;
  }
  WORD none[kTabPageSlots] = {};
  // The stored list is emptied, but the text stays in the box for the user to correct.
  SetPages(e, none);
  ShowPageMessage(result);
  return false;
}

void CTabPrintSettingsDlg::ShowPageMessage(INT nResult) {
  switch (nResult) {
    case zv::indextab::kPagesSyntax: ShowMessage(m_hWnd, kStrSyntax, kStrCaption, MB_ICONWARNING | MB_OK); return;
    case zv::indextab::kPagesTooMany:
      ShowTwoPartMessage(kStrPlainLimit, u"", kStrPlainLimit2);
      // Setting the flag keeps OnTextTabToggle from showing the same message again.
      m_bPlainLimitWarned = 1;
      return;
    case zv::indextab::kPagesOutOfRange: ShowMessage(m_hWnd, kStrOutOfRange, kStrCaption, MB_ICONWARNING | MB_OK); return;
    case zv::indextab::kPagesNone: ShowMessage(m_hWnd, kStrNoPage, kStrCaption, MB_ICONWARNING | MB_OK); return;
    case zv::indextab::kPagesBelowThree: ShowMessage(m_hWnd, kStrBelowThree, kStrCaption, MB_ICONWARNING | MB_OK); return;
    default: return;
  }
}

namespace {

// Takes a copy of the rows for the conflict and merge rules, which work without the dialog.
// Without a working copy it is empty, and an entry that cannot be fetched ends it early.
std::vector<zv::indextab::TabRowPages> RowsOf(CTabPrint* pWork) {
  std::vector<zv::indextab::TabRowPages> rows;
  for (INT i = 0; pWork && i < pWork->GetTabCount(); ++i) {
    const TabEntry* e = pWork->GetTab(i);
    if (!e) break;
    zv::indextab::TabRowPages row;
    row.bTextTab = e->bPrint != 0;
    row.wInsertKind = static_cast<WORD>(e->sInsertMode);
    GetPages(*e, row.wPages);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// Also sets the state of the mark: a code above 0 turns m_bConflict on and repaints, 0 turns it
// off, and -1 leaves it alone. Some callers use it for this effect only.
INT CTabPrintSettingsDlg::FindTabConflict(INT nRow) {
  if (!m_pWork || nRow < 0 || nRow >= m_pWork->GetTabCount()) return -1;
  const std::vector<zv::indextab::TabRowPages> rows = RowsOf(m_pWork);
  // Fewer rows than tabs means that an entry could not be read, so no verdict is given.
  if (static_cast<INT>(rows.size()) != m_pWork->GetTabCount()) return -1;
  zv::indextab::TabCoverFields cover;
  cover.bCover = (m_pMain->Cover.dwFlags & kCoverOn) != 0;
  cover.bBit2 = (m_pMain->Cover.dwPrintSides & kCoverBit2) != 0;
  cover.bBit3 = (m_pMain->Cover.dwPrintSides & kCoverBit3) != 0;
  const INT code = zv::indextab::FindTabConflictIn(rows, static_cast<size_t>(nRow), cover);
  if (code > 0) {
    m_bConflict = TRUE;
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_NOERASE);
    InvalidateRect(Item(kPages), nullptr, TRUE);
  } else if (code == 0) {
    m_bConflict = FALSE;
  }
  return code;
}

void CTabPrintSettingsDlg::MergePlainInserts() {
  std::vector<zv::indextab::TabRowPages> rows = RowsOf(m_pWork);
  // The index of the first plain insert is noted before the merge and stays right afterwards, as
  // only rows behind it are removed.
  size_t first = 0;
  while (first < rows.size() && rows[first].bTextTab) ++first;
  const std::vector<size_t> removed = zv::indextab::MergePlainInserts(&rows);
  if (removed.empty()) return;
  // The indices come from the last row up, so each one is still right when its turn comes.
  for (size_t x : removed) {
    if (!m_pWork->RemoveTab(static_cast<INT>(x))) break;
    SendMessageW(Item(kList), LVM_DELETEITEM, static_cast<WPARAM>(x), 0);
  }
  // The working copy still holds the old entry, so the merged pages and kind are written into it
  // here and shown in its two columns.
  if (TabEntry* f = m_pWork->GetTab(static_cast<INT>(first)); f && first < rows.size()) {
    SetPages(f, rows[first].wPages);
    f->sInsertMode = static_cast<SHORT>(rows[first].wInsertKind);
    RewriteColumn(static_cast<INT>(first), 0);
    RewriteColumn(static_cast<INT>(first), 1);
  }
}
