// The list part of the administrator dialog's accounting page: the page's
// texts, the list view of the management codes (code, description, user
// names) and Add, Edit and Delete through the management-code edit dialog.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui/manage_code_edit_dlg.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_menu.h"
#include "uifeat/admin_dlg2.h"

namespace {

using zv::ui::DlgCaptionString;
using zv::ui::DlgControlString;

constexpr INT kListView = 1192;
constexpr INT kAddButton = 1778, kEditButton = 1775;
constexpr UINT kCodeHeading = 925, kCodeHeadingJa = 970, kDescriptionHeading = 928, kUsersHeading = 9034;
constexpr UINT kPageCaption = 921, kCodeCaption = 927;
constexpr UINT kDuplicateText = 929, kAddCaption = 923, kEditCaption = 924;
constexpr size_t kSummaryMax = 259, kSummaryCut = 256;

constexpr DlgControlString kPageTexts[] = {
    {1338, 969}, {1743, 930}, {1769, 938}, {1770, 939},  {1767, 940},  {5421, 1785}, {1777, 922},
    {1778, 1752}, {1775, 1754}, {1776, 956}, {1779, 1780}, {1780, 1781}, {61396, 9054},
};

using Names = WCHAR[ManageCodeEditDlg::kUserNames][ManageCodeEditDlg::kUserNameChars];

void CopyInto(WCHAR* pDst, size_t cchDst, const WCHAR* pSrc, size_t cchSrc) {
  std::fill(pDst, pDst + cchDst, WCHAR{0});
  const size_t n = std::min<size_t>(std::find(pSrc, pSrc + cchSrc, WCHAR{0}) - pSrc, cchDst - 1);
  std::copy(pSrc, pSrc + n, pDst);
}

// The list view's column, at least as wide as its heading.
bool InsertColumn(HWND hList, INT nColumn, INT nWidth, LPWSTR pszText) {
  const INT nText = static_cast<INT>(SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(pszText)));
  nWidth = std::max(nWidth, nText + 16);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = nWidth;
  column.pszText = pszText;
  column.iSubItem = nColumn;
  return SendMessageW(hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(nColumn), reinterpret_cast<LPARAM>(&column)) ==
         nColumn;
}

}  // namespace

std::u16string CAdminDlg2::ManageCodeUserSummary(const ManageCodeRecordW& entry) {
  std::u16string summary;
  for (INT i = 0; i < kManageCodeUserSlots && entry.szUserNames[i][0]; ++i) {
    const WCHAR* p = entry.szUserNames[i];
    std::u16string next = i ? u", " : u"";
    next.append(p, std::find(p, p + 128, WCHAR{0}));
    if (summary.size() + next.size() > kSummaryMax) {
      const size_t room = summary.size() < kSummaryCut ? kSummaryCut - summary.size() : 0;
      summary.append(next, 0, room);
      summary += u"...";
      break;
    }
    summary += next;
  }
  return summary;
}

void CAdminDlg2::SetManageCodePageTexts(HWND hPage) {
  const DlgCaptionString captions[] = {{kPageCaption, m_wszManagePageCaption, kResStringChars},
                                       {kCodeCaption, m_wszCodeHeading, kResStringChars},
                                       {kDescriptionHeading, m_wszDescriptionHeading, kResStringChars},
                                       {kUsersHeading, m_wszUsersHeading, kResStringChars}};
  LoadDlgStrings(hPage, kPageTexts, static_cast<INT>(sizeof(kPageTexts) / sizeof(kPageTexts[0])), captions, 4);
}

bool CAdminDlg2::InitManageListColumns(HWND hPage) {
  HWND hList = GetDlgItem(hPage, kListView);
  if (!hList) return false;
  if (HFONT hFont = GetUIFont()) SendMessageW(hList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
  WCHAR wszText[kResStringChars] = {};
  LoadDialogString(m_nLangID == 17 ? kCodeHeadingJa : kCodeHeading, wszText, kResStringChars);
  StripTrailingColonW(wszText);
  if (!InsertColumn(hList, 0, 80, wszText)) return false;
  CopyWideString(wszText, kResStringChars, m_wszDescriptionHeading);
  if (!InsertColumn(hList, 1, 90, wszText)) return false;
  CopyWideString(wszText, kResStringChars, m_wszUsersHeading);
  StripTrailingColonW(wszText);
  return InsertColumn(hList, 2, 200, wszText);
}

bool CAdminDlg2::InsertManageRow(HWND hList, INT nPosition, const ManageCodeRecordW& entry) {
  auto row = std::make_unique<ManageCodeRow>();
  CopyInto(row->szCode, 9, entry.szCode, 9);
  CopyInto(row->szDescription, 33, entry.szDescription, 33);
  const std::u16string summary = ManageCodeUserSummary(entry);
  CopyInto(row->szUsers, 260, summary.c_str(), summary.size() + 1);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = nPosition;
  item.pszText = LPSTR_TEXTCALLBACKW;
  item.lParam = reinterpret_cast<LPARAM>(&row->item);
  const LRESULT at = SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (at < 0) return false;
  for (INT sub = 1; sub < 3; ++sub) {
    LVITEMW subItem{};
    subItem.iSubItem = sub;
    subItem.pszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&subItem));
  }
  m_manageRows.push_back(std::move(row));
  return true;
}

void CAdminDlg2::ClearManageRows(HWND hPage) {
  if (HWND hList = hPage ? GetDlgItem(hPage, kListView) : nullptr) SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
  m_manageRows.clear();
}

void CAdminDlg2::FillManageListView(HWND hPage) {
  HWND hList = GetDlgItem(hPage, kListView);
  if (!hList) return;
  const ManageCodeList& list = *m_pManageCodes;
  for (INT i = 0; i < m_nManageCodes && i < static_cast<INT>(list.size()); ++i)
    if (list[static_cast<size_t>(i)]) InsertManageRow(hList, i, *list[static_cast<size_t>(i)]);
  m_pCurManageCode = list.empty() ? nullptr : list.front().get();
  if (m_nManageCodes > 0) {
    LVITEMW state{};
    state.stateMask = LVIS_FOCUSED;
    state.state = LVIS_FOCUSED;
    SendMessageW(hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  }
  EnableWindow(GetDlgItem(hPage, kEditButton), m_nManageCodes > 0 ? TRUE : FALSE);
}

bool CAdminDlg2::RunManageCodeEdit(HWND hPage, INT nMode, WCHAR* pszCode, WCHAR* pszDescription, WCHAR (*pNames)[21]) {
  ManageCodeEditDlg dlg(nMode, pszCode, pszDescription, pNames);
  dlg.SetCodeList(m_pManageCodes.get(), m_nManageCodes);
  return dlg.DoModal(hPage, m_pData, m_pCtrlCollection);
}

void CAdminDlg2::AddManageCode(HWND hPage) {
  WCHAR wszCode[9] = {};
  WCHAR wszDescription[33] = {};
  Names names = {};
  HWND hList = GetDlgItem(hPage, kListView);
  if (RunManageCodeEdit(hPage, ManageCodeEditDlg::kAddMode, wszCode, wszDescription, names)) {
    if (FindManageCode(wszCode) >= 0) {
      MessageBeep(static_cast<UINT>(-1));
      if (ShowMessage(hPage, kDuplicateText, kAddCaption, MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
        SetCurrentDescription(wszDescription);
        LPCWSTR ppNames[kManageCodeUserSlots] = {};
        for (INT i = 0; i < kManageCodeUserSlots; ++i) ppNames[i] = names[i];
        SetCurrentUserNames(ppNames);
        ClearManageRows(hPage);
        FillManageListView(hPage);
      }
    } else if (std::unique_ptr<ManageCodeRecordW> entry = NewManageCodeRecord()) {
      CopyInto(entry->szCode, 9, wszCode, 9);
      CopyInto(entry->szDescription, 33, wszDescription, 33);
      for (INT i = 0; i < kManageCodeUserSlots && names[i][0]; ++i) CopyInto(entry->szUserNames[i], 128, names[i], 21);
      if (AppendManageCode(*entry)) {
        CopyInto(m_szCurrentCode, 9, wszCode, 9);
        if (hList) InsertManageRow(hList, m_nManageCodes - 1, *m_pCurManageCode);
        EnableWindow(GetDlgItem(hPage, kEditButton), TRUE);
      }
    }
  }
  SetFocus(GetDlgItem(hPage, kAddButton));
}

void CAdminDlg2::EditManageCode(HWND hPage) {
  if (!m_pCurManageCode) return;
  WCHAR wszPrevious[9] = {};
  WCHAR wszCode[9] = {};
  WCHAR wszDescription[33] = {};
  Names names = {};
  CopyInto(wszPrevious, 9, m_pCurManageCode->szCode, 9);
  CopyInto(wszCode, 9, m_pCurManageCode->szCode, 9);
  CopyInto(wszDescription, 33, m_pCurManageCode->szDescription, 33);
  for (INT i = 0; i < kManageCodeUserSlots && m_pCurManageCode->szUserNames[i][0]; ++i)
    CopyInto(names[i], 21, m_pCurManageCode->szUserNames[i], 128);
  if (!RunManageCodeEdit(hPage, ManageCodeEditDlg::kEditMode, wszCode, wszDescription, names)) return;

  const auto applyEdit = [&]() {
    if (FindManageCode(wszPrevious) < 0) return;
    SetCurrentCodeAndDescription(wszCode, wszDescription);
    LPCWSTR ppNames[kManageCodeUserSlots] = {};
    for (INT i = 0; i < kManageCodeUserSlots; ++i) ppNames[i] = names[i];
    SetCurrentUserNames(ppNames);
  };
  const bool bChanged = std::char_traits<char16_t>::compare(wszCode, wszPrevious, 9) != 0;
  if (FindManageCode(wszCode) >= 0 && bChanged) {
    if (ShowMessage(hPage, kDuplicateText, kEditCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
      ClearManageRows(hPage);
      FillManageListView(hPage);
      SetFocus(GetDlgItem(hPage, kAddButton));
      return;
    }
    // The other entry with that code goes; the edited one takes its code.
    DeleteCurrentManageCode();
  }
  applyEdit();
  ClearManageRows(hPage);
  FillManageListView(hPage);
  SetFocus(GetDlgItem(hPage, kListView));
}

void CAdminDlg2::DeleteSelectedManageCodes(HWND hPage) {
  HWND hList = GetDlgItem(hPage, kListView);
  if (!hList) return;
  INT nItem = -1;
  while ((nItem = static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), LVNI_SELECTED))) >= 0) {
    WCHAR wszCode[9] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = wszCode;
    item.cchTextMax = 9;
    SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
    CopyInto(m_szCurrentCode, 9, wszCode, 9);
    if (FindManageCode(m_szCurrentCode) >= 0) DeleteCurrentManageCode();
  }
  ClearManageRows(hPage);
  FillManageListView(hPage);
}

void CAdminDlg2::InitManageCodePage(HWND hPage) {
  m_hManageCodeList = GetDlgItem(hPage, kListView);
  if (m_hManageCodeList)
    SendMessageW(m_hManageCodeList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  if (InitManageListColumns(hPage) && (m_bAcct8Digits ? LoadManageList2() : LoadManageList()))
    FillManageListView(hPage);
}
