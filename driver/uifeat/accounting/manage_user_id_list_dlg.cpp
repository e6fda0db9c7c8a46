// The user-ID list dialog (uifeat/manage_user_id_list_dlg.h).
#include "uifeat/manage_user_id_list_dlg.h"

#include <algorithm>
#include <cstring>

#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/user_id_list.h"
#include "framework/user_id_list_files.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/list_file_dialog.h"
#include "uifeat/manage_user_id_dlg.h"
#include "uifeat/user_id_rows.h"

ManageUserIDListDlg* g_pManageUserIDListDlg = nullptr;

using uifeat::CopyText;
using uifeat::FieldText;

namespace {

constexpr INT kCaption = 1911;
constexpr UINT kRestoreSort = WM_USER + 1, kReselect = WM_USER + 2;
constexpr UINT kAllFiles = 1720, kCannotOpen = 1788, kInvalidFile = 1789, kFileExists = 1790, kDriverText = 2001;
constexpr UINT kCountOutOfRange = 3476;

constexpr zv::ui::DlgControlString kButtonTexts[] = {{1914, 1752}, {1693, 1754}, {3, 956}, {1915, 1780},
                                                     {1916, 1781}, {1, 915},     {2, 916}};

// A-Z lower-cased, the other bytes as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void WipeEntries(std::vector<UserIDEntry>* pEntries) {
  for (UserIDEntry& e : *pEntries) WipeSecret(&e, sizeof(e));
  pEntries->clear();
}

}  // namespace

ManageUserIDListDlg::ManageUserIDListDlg(char* pszSelection, size_t cbSelection)
    : m_pszSelection(pszSelection), m_cbSelection(cbSelection), m_pList(std::make_unique<CUserIDList>()) {
  g_pManageUserIDListDlg = this;
}

ManageUserIDListDlg::~ManageUserIDListDlg() {
  if (g_pManageUserIDListDlg == this) g_pManageUserIDListDlg = nullptr;
}

INT ManageUserIDListDlg::DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  g_pManageUserIDListDlg = this;
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return 0;
  m_nResult = 0;
  const WORD wTemplate = IsRightToLeft() ? kTemplateRtl : kTemplate;
  DialogBoxParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, &DlgProc, reinterpret_cast<LPARAM>(this));
  return m_nResult == 1 ? 1 : 0;
}

INT_PTR ManageUserIDListDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<ManageUserIDListDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(hDlg, LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      if (lParam) self->OnNotify(hDlg, reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case kRestoreSort:
      self->RestoreSort();
      return TRUE;
    case kReselect:
      self->OnSelection(self->m_nCurrentRow);
      return TRUE;
    case WM_HELP:
      if (!self->m_bFileDialogOpen) self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kTemplate);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kTemplate);
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      return FALSE;
    default:
      return FALSE;
  }
}

bool ManageUserIDListDlg::IsLong() const { return ModelHeader(m_pModelHeader).LoginIdForm() == 1; }

void ManageUserIDListDlg::LoadPair(UINT uShort, UINT uLong, LPWSTR pszText) {
  LoadDialogString(IsLong() ? uLong : uShort, pszText, kResStringChars);
}

void ManageUserIDListDlg::SetEnabled(INT nId, bool bEnable) const {
  EnableWindow(GetDlgItem(m_hDlg, nId), bEnable ? TRUE : FALSE);
}

INT ManageUserIDListDlg::Ask(HWND hDlg, UINT uShort, UINT uLong, bool bEdit, UINT uStyle) {
  const bool bLong = IsLong();
  const UINT uCaption = bEdit ? (bLong ? 3437 : 3408) : (bLong ? 3436 : 3407);
  return ShowMessage(hDlg, bLong ? uLong : uShort, uCaption, uStyle | MB_ICONQUESTION);
}

// ---- Opening ---------------------------------------------------------------------

void ManageUserIDListDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const ModelHeader header(m_pModelHeader);
  const WORD wMax = header.LoginIdExtended();
  m_nMaxID = wMax ? wMax : (header.LoginIdForm() == 1 ? 64 : 16);
  m_nCapacity = header.ManageListMax() ? header.ManageListMax() : 100;
  LoadDlgStrings(hDlg, kButtonTexts, static_cast<INT>(std::size(kButtonTexts)), nullptr, 0);
  WCHAR wszText[kResStringChars] = {};
  LoadPair(3400, 3430, wszText);
  SetDlgItemTextW(hDlg, kCaption, wszText);
  LoadPair(3401, 3431, wszText);
  SetWindowTextW(hDlg, wszText);
  m_hList = GetDlgItem(hDlg, kListView);
  if (m_hList) {
    SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    if (HFONT hFont = GetUIFont()) SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
    const INT widths[2] = {IsLong() ? 150 : 80, 200};
    for (INT i = 0; i < 2; ++i) {
      WCHAR wszTitle[kResStringChars] = {};
      LoadPair(i ? 3403 : 3402, i ? 3433 : 3432, wszTitle);
      LVCOLUMNW column{};
      column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      column.fmt = LVCFMT_LEFT;
      column.cx = widths[i];
      column.pszText = wszTitle;
      column.iSubItem = i;
      SendMessageW(m_hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
  }
  if (m_pList->LoadList(GetPrinterData())) Rebuild();
  if (m_pList->GetCount() > 1) PostMessageW(hDlg, kRestoreSort, 0, 0);
  SetEnabled(kAddButton, m_pList->GetCount() < m_nCapacity);
  SetEnabled(kEditButton, false);
  SetEnabled(kDeleteButton, false);
  ShowDlgItem(hDlg, kImportButton);
  ShowDlgItem(hDlg, kExportButton);
  if (m_pList->IsEmpty()) SetEnabled(kExportButton, false);
  const UINT uLang = GetPrinterData() ? GetPrinterData()->GetLanguageId() & 0xFF : 9;
  if (uLang == 25) {
    uifeat::WidenListDialogForEditText(hDlg, kEditButton, 80, {kEditButton, kAddButton, kDeleteButton});
  } else if (uLang == 18) {
    uifeat::AdjustListDialogForKorean(hDlg, {kAddButton, kDeleteButton, kEditButton, kImportButton, kExportButton, IDCANCEL});
  }
  ReLayOutControls(hDlg, kTemplate);
}

// ---- Rows ------------------------------------------------------------------------

void ManageUserIDListDlg::Rebuild() {
  if (!m_hList) return;
  SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
  m_rows.clear();
  m_nSortOrder[0] = m_nSortOrder[1] = 1;
  for (INT i = 0; i < m_pList->GetCount(); ++i)
    if (const UserIDEntry* e = m_pList->GetAt(i)) AppendRow(*e);
  if (m_pList->GetCount() > 0) {
    m_pList->FindEntry(m_pList->GetAt(0)->szUserID);
    LVITEMW state{};
    state.stateMask = LVIS_FOCUSED;
    state.state = LVIS_FOCUSED;
    SendMessageW(m_hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  }
}

bool ManageUserIDListDlg::AppendRow(const UserIDEntry& entry) {
  const INT nAt = m_hList ? static_cast<INT>(SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0)) : 0;
  return uifeat::InsertUserIDRow(m_hList, nAt, entry, &m_rows) >= 0;
}

std::string ManageUserIDListDlg::RowID(INT nItem) const { return uifeat::UserIDOfItem(m_hList, nItem, m_rows); }

// The row of the entry (rows keep their entry's ID) selected and focused.
void ManageUserIDListDlg::SelectRow(INT nEntry) {
  if (!m_hList || nEntry < 0 || nEntry >= m_pList->GetCount()) return;
  const std::string id = FieldText(m_pList->GetAt(nEntry)->szUserID, sizeof(UserIDEntry::szUserID));
  const INT nItems = static_cast<INT>(SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0));
  for (INT i = 0; i < nItems; ++i) {
    if (RowID(i) != id) continue;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_hList, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
    m_nCurrentRow = i;
    return;
  }
}

INT ManageUserIDListDlg::SelectedCount() const {
  return m_hList ? static_cast<INT>(SendMessageW(m_hList, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

void ManageUserIDListDlg::OnSelection(INT nItem) {
  if (nItem >= 0) {
    const std::string id = RowID(nItem);
    if (!id.empty()) {
      m_nCurrentRow = nItem;
      CopyText(m_pszSelection, m_cbSelection, id);
      m_pList->FindEntry(id.c_str());
    }
  }
  const INT nSelected = SelectedCount();
  if (nSelected == 1) {
    SetEnabled(kEditButton, true);
    SetEnabled(kDeleteButton, true);
  } else if (nSelected > 1) {
    SetEnabled(kEditButton, false);
    SetEnabled(kDeleteButton, true);
  }
}

// ---- Sorting ---------------------------------------------------------------------

void ManageUserIDListDlg::Sort(INT nColumn) {
  if (m_hList) SendMessageW(m_hList, LVM_SORTITEMS, static_cast<WPARAM>(nColumn), reinterpret_cast<LPARAM>(&CompareRows));
}

void ManageUserIDListDlg::RestoreSort() {
  DWORD dwInfo = 0;
  if (!m_pList->GetSortInfo(GetPrinterData(), &dwInfo)) return;
  if (dwInfo > 3) dwInfo = 0;
  const INT nColumn = static_cast<INT>(dwInfo / 2);
  m_nSortOrder[nColumn] = (dwInfo & 1) ? 2 : 1;
  m_nSortInfo = static_cast<INT>(dwInfo);
  Sort(nColumn);
}

INT ManageUserIDListDlg::CompareRows(LPARAM lItem1, LPARAM lItem2, LPARAM lColumn) {
  const ManageUserIDListDlg* self = g_pManageUserIDListDlg;
  if (!self || lColumn < 0 || lColumn > 1) return 0;
  const uifeat::UserIDRow* a = uifeat::FindUserIDRow(self->m_rows, lItem1);
  const uifeat::UserIDRow* b = uifeat::FindUserIDRow(self->m_rows, lItem2);
  if (!a || !b) return 0;
  const std::string ta = Lower(lColumn ? a->user : a->id), tb = Lower(lColumn ? b->user : b->id);
  const int cmp = ta.compare(tb);  // bytes as unsigned values
  const INT sign = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
  return self->m_nSortOrder[lColumn] == 2 ? -sign : sign;
}

// ---- Commands ----------------------------------------------------------------------

void ManageUserIDListDlg::OnCommand(HWND hDlg, INT nId) {
  switch (nId) {
    case IDOK:
      m_nResult = 1;
      EndDialog(hDlg, 1);
      return;
    case IDCANCEL:
      m_nResult = 0;
      EndDialog(hDlg, 0);
      return;
    case kAddButton: Add(hDlg); break;
    case kEditButton:
      Edit(hDlg);
      AfterEdit(hDlg);
      break;
    case kDeleteButton: Delete(hDlg); break;
    case kImportButton: Import(hDlg); break;
    case kExportButton: Export(hDlg); break;
    default: return;
  }
  InvalidateRect(hDlg, nullptr, TRUE);
  UpdateWindow(hDlg);
}

void ManageUserIDListDlg::AfterEdit(HWND /*hDlg*/) {
  SetEnabled(kAddButton, m_pList->GetCount() < m_nCapacity);
  const bool bOne = SelectedCount() == 1;
  SetEnabled(kEditButton, bOne);
  SetEnabled(kDeleteButton, bOne);
}

void ManageUserIDListDlg::Add(HWND hDlg) {
  HWND hAdd = GetDlgItem(hDlg, kAddButton);
  uifeat::UserIDEditBuffers b;
  ManageUserIDEditDlg edit(ManageUserIDEditDlg::kAddMode, b.id, b.password, b.user);
  if (edit.DoModal(hDlg, m_pData, m_pCtrlCollection)) {
    const INT i = m_pList->FindEntry(b.id);
    if (i >= 0) {
      if (m_pList->ContainsUser(b.user)) {
        Ask(hDlg, 3426, 3473, false, MB_OK);
        SetFocus(hAdd);
        PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(kAddButton, BN_CLICKED), reinterpret_cast<LPARAM>(hAdd));
      } else {
        MessageBeep(static_cast<UINT>(-1));
        if (Ask(hDlg, 3422, 3470, false, MB_YESNO) == IDYES) {
          m_pList->SetCurrentCodes(b.password, b.user);
          Rebuild();
          SelectRow(i);
        }
      }
    } else if (m_pList->ContainsUser(b.user)) {
      Ask(hDlg, 3427, 3474, false, MB_OK);
    } else {
      UserIDEntry entry{};
      CopyText(entry.szUserID, sizeof(entry.szUserID), b.id);
      CopyText(reinterpret_cast<char*>(entry.szPassword), sizeof(entry.szPassword), b.password);
      CopyText(entry.szUserName, sizeof(entry.szUserName), b.user);
      const bool bAdded = m_pList->AddEntry(&entry);
      WipeSecret(&entry, sizeof(entry));
      if (bAdded && AppendRow(*m_pList->GetAt(m_pList->GetCount() - 1))) {
        LVITEMW none{};
        none.stateMask = LVIS_SELECTED;
        SendMessageW(m_hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
        SelectRow(m_pList->GetCount() - 1);
        CopyText(m_pszSelection, m_cbSelection, b.id);
      }
    }
  }
  SetFocus(hAdd);
  SetEnabled(kAddButton, m_pList->GetCount() < m_nCapacity);
  SetEnabled(kEditButton, false);
  SetEnabled(kDeleteButton, false);
  SetEnabled(kExportButton, !m_pList->IsEmpty());
}

void ManageUserIDListDlg::Edit(HWND hDlg) {
  const INT nItem = m_hList ? static_cast<INT>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                             LVNI_SELECTED | LVNI_FOCUSED))
                            : -1;
  const UserIDEntry* pEntry = nItem >= 0 ? m_pList->FindEntryW(uifeat::WideFromUtf8(RowID(nItem)).c_str()) : m_pList->GetCurrent();
  if (!pEntry) return;
  const std::string previousID = FieldText(pEntry->szUserID, sizeof(pEntry->szUserID));
  const std::string previousUser = FieldText(pEntry->szUserName, sizeof(pEntry->szUserName));
  uifeat::UserIDEditBuffers b;
  CopyText(b.id, sizeof(b.id), previousID);
  CopyText(b.password, sizeof(b.password),
           FieldText(reinterpret_cast<const char*>(pEntry->szPassword), sizeof(pEntry->szPassword)));
  CopyText(b.user, sizeof(b.user), previousUser);
  ManageUserIDEditDlg edit(ManageUserIDEditDlg::kEditMode, b.id, b.password, b.user);
  if (!edit.DoModal(hDlg, m_pData, m_pCtrlCollection)) return;
  HWND hAdd = GetDlgItem(hDlg, kAddButton);
  const INT i = m_pList->FindEntry(b.id);
  const bool bUserFree = !m_pList->ContainsUser(b.user) || previousUser == b.user;
  const auto applyEdit = [&]() {
    const INT nEdited = m_pList->FindEntry(previousID.c_str());
    if (nEdited >= 0) m_pList->SetCurrentEntry(b.id, b.password, b.user);
    Rebuild();
    SelectRow(m_pList->FindEntry(b.id));
    SetFocus(m_hList);
  };
  if (i >= 0 && previousID != b.id) {
    if (bUserFree) {
      if (Ask(hDlg, 3422, 3470, true, MB_YESNO) == IDYES) {
        // The other entry with that ID goes; the edited one takes it.
        m_pList->FindEntry(b.id);
        m_pList->DeleteCurrentEntry();
        applyEdit();
      } else {
        Rebuild();
        SetFocus(hAdd);
        SelectRow(m_pList->FindEntry(b.id));
      }
    } else {
      Ask(hDlg, 3426, 3473, true, MB_OK);
      Rebuild();
      SetFocus(hAdd);
      SelectRow(m_pList->FindEntry(previousID.c_str()));
      PostMessageW(hDlg, kReselect, 0, 0);
      PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(kEditButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(hDlg, kEditButton)));
    }
    return;
  }
  if (bUserFree) {
    applyEdit();
    return;
  }
  Ask(hDlg, 3427, 3474, true, MB_OK);
  Rebuild();
  SelectRow(m_pList->FindEntry(previousID.c_str()));
  SetFocus(hAdd);
}

void ManageUserIDListDlg::Delete(HWND hDlg) {
  std::vector<std::string> ids;
  INT nItem = -1;
  while (m_hList && (nItem = static_cast<INT>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem),
                                                           LVNI_SELECTED))) >= 0)
    ids.push_back(RowID(nItem));
  for (const std::string& id : ids)
    if (!id.empty() && m_pList->FindEntry(id.c_str()) >= 0) m_pList->DeleteCurrentEntry();
  Rebuild();
  m_nCurrentRow = -1;
  AfterDelete(hDlg);
}

void ManageUserIDListDlg::AfterDelete(HWND hDlg) {
  SetEnabled(kAddButton, m_pList->GetCount() < m_nCapacity);
  SetEnabled(kEditButton, false);
  SetEnabled(kDeleteButton, false);
  SetEnabled(kExportButton, !m_pList->IsEmpty());
  SetFocus(GetDlgItem(hDlg, IDOK));
}

// ---- Files -------------------------------------------------------------------------

void ManageUserIDListDlg::Import(HWND hDlg) {
  SetFocus(GetDlgItem(hDlg, kImportButton));
  WCHAR wszBinary[kResStringChars] = {}, wszTitle[kResStringChars] = {}, wszAll[kResStringChars] = {};
  LoadPair(3409, 3438, wszBinary);
  LoadPair(3410, 3439, wszTitle);
  LoadDialogString(kAllFiles, wszAll, kResStringChars);
  WCHAR wszPath[MAX_PATH + 1] = {};
  m_bFileDialogOpen = 1;
  const bool bChosen = uifeat::ChooseListFile(hDlg, false, wszBinary, wszAll, wszTitle, nullptr, wszPath);
  m_bFileDialogOpen = 0;
  if (!bChosen) return;
  const UINT uRtl = IsRTLLanguage() ? MB_RTLREADING : 0u;
  const auto warn = [&](UINT uText) {
    WCHAR wszText[kResStringChars] = {};
    LoadDialogString(uText, wszText, kResStringChars);
    MessageBoxW(hDlg, wszText, wszTitle, MB_OK | MB_ICONWARNING | uRtl);
  };
  HANDLE h = CreateFileW(wszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    warn(kCannotOpen);
    return;
  }
  CloseHandle(h);
  const ModelHeader header(m_pModelHeader);
  UserIDFileLimits limits;
  limits.nCapacity = m_nCapacity;
  limits.wType = header.LoginIdForm();
  limits.wMaxLength = header.LoginIdExtended();
  std::vector<UserIDEntry> entries;
  INT rc = kUserIDFileInvalid;
  if (uifeat::IsCsvFileName(wszPath)) {
    rc = UserIDListFile::Read(wszPath, limits, &entries);
  } else {
    UserIDBinaryFile::Form form;
    form.limits = limits;
    rc = UserIDBinaryFile::Read(wszPath, form, &entries);
  }
  if (rc == kUserIDFileRead) {
    m_pList->RemoveAll();
    for (const UserIDEntry& e : entries) m_pList->AddEntry(&e);
    Rebuild();
  } else {
    warn(rc == kUserIDFileCountOutOfRange ? kCountOutOfRange : kInvalidFile);
  }
  WipeEntries(&entries);
  SetEnabled(kExportButton, !m_pList->IsEmpty());
  SetEnabled(kAddButton, m_pList->GetCount() < m_nCapacity);
}

void ManageUserIDListDlg::Export(HWND hDlg) {
  SetFocus(GetDlgItem(hDlg, kImportButton));
  WCHAR wszBinary[kResStringChars] = {}, wszTitle[kResStringChars] = {}, wszAll[kResStringChars] = {};
  LoadPair(3409, 3438, wszBinary);
  LoadPair(3411, 3440, wszTitle);
  LoadDialogString(kAllFiles, wszAll, kResStringChars);
  WCHAR wszPath[MAX_PATH + 1] = {};
  m_bFileDialogOpen = 1;
  const bool bChosen = uifeat::ChooseListFile(hDlg, true, wszBinary, wszAll, wszTitle, nullptr, wszPath);
  m_bFileDialogOpen = 0;
  if (!bChosen) return;
  WCHAR wszQuestion[kResStringChars] = {};
  LoadDialogString(kFileExists, wszQuestion, kResStringChars);
  if (!uifeat::MayWriteListFile(hDlg, wszPath, wszQuestion, wszTitle, IsRTLLanguage() ? MB_RTLREADING : 0u)) return;
  std::vector<UserIDEntry> entries;
  for (INT i = 0; i < m_pList->GetCount(); ++i)
    if (const UserIDEntry* e = m_pList->GetAt(i)) entries.push_back(*e);
  if (uifeat::IsCsvFileName(wszPath)) {
    UserIDListFile::Heading heading;
    heading.uCodePage = GetDialogCodePage();
    if (CApiPrinterData* pd = GetPrinterData()) {
      if (LPCWSTR pszDriver = pd->GetDriverName()) heading.driverName = pszDriver;
      WCHAR wszText[kResStringChars] = {};
      LoadDialogString(kDriverText, wszText, kResStringChars);
      heading.text2001 = wszText;
    }
    UserIDListFile::Write(wszPath, heading, entries);
  } else {
    UserIDBinaryFile::Form form;
    form.limits.nCapacity = m_nCapacity;
    form.limits.wType = ModelHeader(m_pModelHeader).LoginIdForm();
    UserIDBinaryFile::Write(wszPath, form, entries);
  }
  WipeEntries(&entries);
  uifeat::MarkListFileReadOnly(wszPath);
}

// ---- Notifications and close -----------------------------------------------------------

void ManageUserIDListDlg::OnNotify(HWND hDlg, const NMHDR* pHeader) {
  if (static_cast<INT>(pHeader->idFrom) != kListView) return;
  switch (pHeader->code) {
    case static_cast<UINT>(LVN_GETDISPINFOW):
      zv::ui::OnListViewGetDispInfo(hDlg, reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(pHeader)));
      break;
    case static_cast<UINT>(LVN_COLUMNCLICK): {
      const INT c = reinterpret_cast<const NMLISTVIEW*>(pHeader)->iSubItem;
      if (c < 0 || c > 1) break;
      m_nSortOrder[c] = m_nSortOrder[c] == 1 ? 2 : 1;
      m_nSortInfo = 2 * c + (m_nSortOrder[c] == 2 ? 1 : 0);
      Sort(c);
      break;
    }
    case static_cast<UINT>(NM_CLICK):
      OnSelection(reinterpret_cast<const NMITEMACTIVATE*>(pHeader)->iItem);
      break;
    case static_cast<UINT>(LVN_ITEMCHANGED): {
      // The row the change selects (the notification names it); a row that
      // loses its selection is not taken.
      const auto* pChange = reinterpret_cast<const NMLISTVIEW*>(pHeader);
      OnSelection((pChange->uNewState & LVIS_SELECTED) ? pChange->iItem : -1);
      break;
    }
    case static_cast<UINT>(NM_DBLCLK):
      if (m_pList->IsEmpty()) break;
      Edit(hDlg);
      AfterEdit(hDlg);
      break;
    case static_cast<UINT>(LVN_KEYDOWN): {
      const WORD wKey = reinterpret_cast<const NMLVKEYDOWN*>(pHeader)->wVKey;
      if (wKey == VK_INSERT && IsWindowEnabled(GetDlgItem(hDlg, kAddButton)))
        Add(hDlg);
      else if (wKey == VK_DELETE && IsWindowEnabled(GetDlgItem(hDlg, kDeleteButton)))
        Delete(hDlg);
      break;
    }
    default:
      break;
  }
}

void ManageUserIDListDlg::OnDestroy() {
  if (m_hList) SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
  m_rows.clear();
  if (m_nResult != 1) return;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  m_pList->SaveList(pd, nullptr);
  m_pList->SetSortInfo(pd, static_cast<DWORD>(m_nSortInfo));
}
