// The management-code list dialogs (uifeat/manage_code_list_dlg.h).
#include "uifeat/manage_code_list_dlg.h"
#include "uifeat/list_file_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui/manage_code_edit_dlg.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_menu.h"
#include "uifeat/admin_dlg2.h"

namespace {

using zv::ui::DlgCaptionString;
using zv::ui::DlgControlString;

constexpr INT kList = 1192, kAdd = 1778, kEdit = 1775, kDelete = 1776, kImport = 1779, kExport = 1780;
constexpr UINT kTitle = 921, kCodeHeading = 927, kDescriptionHeading = 928;
constexpr UINT kDuplicateText = 929, kAddCaption = 923, kEditCaption = 924;
constexpr UINT kCannotOpen = 1788, kInvalidFile = 1789, kCountOutOfRange = 1791, kFileExists = 1790;
constexpr UINT kImportTitle = 1783, kExportTitle = 1784, kBinaryFiles = 1782, kAllFiles = 1720;
constexpr UINT kHelpId = 665;
constexpr BYTE kLangBulgarian = 2, kLangFrench = 12, kLangKorean = 18, kLangRussian = 25;
constexpr DlgControlString kTexts[] = {{1777, 922}, {1778, 1752}, {1775, 1754}, {1776, 956},
                                       {1779, 1780}, {1780, 1781}, {1, 915},    {2, 916}};

bool IsCsv(LPCWSTR pszPath) {
  const std::u16string path(pszPath ? pszPath : u"");
  const size_t dot = path.rfind(u'.');
  return dot != std::u16string::npos && path.substr(dot + 1) == u"csv";
}

std::u16string Code(const ManageCodeRecordW& e) { return std::u16string(e.szCode, std::find(e.szCode, e.szCode + 9, WCHAR{0})); }

}  // namespace

ManageCodeListDlgBase::ManageCodeListDlgBase(bool bSecond, LPSTR pszCode) : m_bSecond(bSecond), m_pszCode(pszCode) {}

ManageCodeListDlgBase::~ManageCodeListDlgBase() = default;

INT ManageCodeListDlgBase::DoModal(HWND hParent, void* pMain, CApiCtrlSetCollection* pCollection) {
  m_nResult = 0;
  Init(hParent, pMain, pCollection);
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return 0;
  const WORD wTemplate = IsRTLLanguage() ? kTemplateRtl : kTemplate;
  DialogBoxParamW(hInstance, MAKEINTRESOURCEW(wTemplate), hParent, &DlgProc, reinterpret_cast<LPARAM>(this));
  return m_nResult == 1 ? IDOK : 0;
}

INT_PTR ManageCodeListDlgBase::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<ManageCodeListDlgBase*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(hDlg, LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      if (lParam) self->OnNotify(hDlg, reinterpret_cast<const NMHDR*>(lParam));
      return FALSE;
    case WM_HELP:
      if (!(self->m_bSecond && self->m_bFileDialogOpen)) self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpId);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpId);
      return TRUE;
    case WM_DESTROY:
      if (self->m_nResult == 1) self->SaveList();
      self->m_rows.clear();
      SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
      self->m_hDlg = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR ManageCodeListDlgBase::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  WCHAR wszTitle[kResStringChars] = {}, wszCode[kResStringChars] = {}, wszDescription[kResStringChars] = {};
  const DlgCaptionString captions[] = {{kTitle, wszTitle, kResStringChars},
                                       {kCodeHeading, wszCode, kResStringChars},
                                       {kDescriptionHeading, wszDescription, kResStringChars}};
  LoadDlgStrings(hDlg, kTexts, static_cast<INT>(std::size(kTexts)), captions, 3);
  SetWindowTextW(hDlg, wszTitle);
  m_nCapacity = ManageCodeCapacityOf(m_pModelHeader);
  HWND hList = GetDlgItem(hDlg, kList);
  bool bColumns = false;
  if (hList) {
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    if (HFONT hFont = GetUIFont()) SendMessageW(hList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    // At least as wide as the heading.
    const INT nText = static_cast<INT>(SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wszCode)));
    column.cx = std::max(80, nText + 16);
    column.pszText = wszCode;
    bColumns = SendMessageW(hList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)) == 0;
    column.cx = 200;
    column.iSubItem = 1;
    column.pszText = wszDescription;
    bColumns = bColumns && SendMessageW(hList, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)) == 1;
  }
  if (LoadList() && bColumns) FillRows(hDlg);
  const INT n = static_cast<INT>(m_list.size());
  EnableWindow(GetDlgItem(hDlg, kAdd), n < m_nCapacity ? TRUE : FALSE);
  EnableWindow(GetDlgItem(hDlg, kEdit), FALSE);
  EnableWindow(GetDlgItem(hDlg, kDelete), FALSE);
  EnableWindow(GetDlgItem(hDlg, kExport), n > 0 ? TRUE : FALSE);
  AdjustLayoutForLanguage(hDlg, false);
  ReLayOutControls(hDlg, kTemplate);
  AdjustLayoutForLanguage(hDlg, true);
  if (m_bSecond) {
    SendMessageW(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDOK)), TRUE);
    return FALSE;
  }
  return TRUE;
}

// Russian (and for the second dialog Bulgarian) widens the Edit button
// before the layout; Korean moves the second dialog's buttons after it.
void ManageCodeListDlgBase::AdjustLayoutForLanguage(HWND hDlg, bool bAfterLayout) {
  const BYTE bLanguage = LOBYTE(GetLanguage());
  if (!bAfterLayout && (bLanguage == kLangRussian || (m_bSecond && bLanguage == kLangBulgarian))) {
    if (m_bSecond)
      uifeat::WidenListDialogForEditText(hDlg, kEdit, 60, {kAdd, kDelete, kEdit, kImport, kExport});
    else
      uifeat::WidenListDialogForEditText(hDlg, kEdit, 60, {kAdd, kDelete, kEdit});
  }
  if (bAfterLayout && m_bSecond && bLanguage == kLangKorean)
    uifeat::AdjustListDialogForKorean(hDlg, {kAdd, kDelete, kEdit, kImport, kExport, IDCANCEL});
}

// ---- The stored list ----------------------------------------------------------------

bool ManageCodeListDlgBase::LoadList() {
  m_list.clear();
  m_nCurrent = 0;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  const ManageCodeValueGetter get = ManageCodeGetterOf(pd);
  DWORD dwCount = 0;
  if (!ReadManageCodeCount(get, &dwCount) || dwCount == 0) return false;
  // The administrator dialog's wide value is what every other reader takes
  // first: the dialog shows (and later writes) that list.
  DWORD cbWide = 0;
  if (pd->GetPrinterRegData(ManageCodeWideValueName(Generation()).c_str(), nullptr, &cbWide) || cbWide > 0) {
    ManageCodeList wide;
    if (!ReadManageCodeList(get, Generation(), m_nCapacity, true, GetDialogCodePage(), &wide)) return false;
    m_list.swap(wide);
    return !m_list.empty();
  }
  // The stored count is outside input: the chunks hold 1000 codes at most,
  // the list keeps the model's capacity.
  const size_t count = std::min<size_t>(dwCount, size_t{kManageCodesPerChunk} * kManageCodeChunks);
  const size_t cbLimit = count * kManageCodeEntrySize;
  const ManageCodeGeneration gen = Generation(), first = ManageCodeGeneration::kFirst;
  const ManageCodeNarrowForm own{gen, GetDialogCodePage(), kManageCodeStoredDescriptionChars};
  const ManageCodeNarrowForm firstForm{first, GetDialogCodePage(), kManageCodeStoredDescriptionChars};
  const auto read = [&](const std::string& name, size_t records, const ManageCodeNarrowForm& form,
                        ManageCodeList* pList) {
    std::vector<BYTE> data;
    return ReadManageCodeValue(get, name.c_str(), records * kLegacyManageCodeSize, cbLimit, &data) &&
           DecodeManageCodeValue(data.data(), data.size(), records, &form, pList);
  };
  bool bRead = true;
  for (size_t c = 0; c <= (count - 1) / kManageCodesPerChunk; ++c) {
    const size_t records = std::min<size_t>(count - c * kManageCodesPerChunk, kManageCodesPerChunk);
    if (read(ManageCodeChunkValueName(gen, static_cast<DWORD>(c)), records, own, &m_list)) continue;
    if (m_bSecond) {
      if (read(ManageCodeSingleValueName(gen), records, own, &m_list)) continue;
      // The whole list from the first generation's values instead.
      ManageCodeList converted;
      bRead = read(ManageCodeSingleValueName(first), count, firstForm, &converted) ||
              read(kManageListOldValue, count, firstForm, &converted);
      if (bRead) m_list.swap(converted);
      break;
    }
    if (read(ManageCodeSingleValueName(first), records, firstForm, &m_list) ||
        read(kManageListOldValue, records, firstForm, &m_list))
      continue;
    bRead = false;
    break;
  }
  if (m_list.size() > static_cast<size_t>(m_nCapacity)) m_list.resize(static_cast<size_t>(m_nCapacity));
  return bRead;
}

bool ManageCodeListDlgBase::SaveList() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  const ManageCodeValueSink sink = ManageCodeSinkOf(pd);
  const ManageCodeGeneration gen = Generation();
  // A wide value of the generation is what every reader takes first: the
  // edits go there, each kept code with its user names.
  const std::string wide = ManageCodeWideValueName(gen);
  DWORD cbWide = 0;
  const bool bWide = pd->GetPrinterRegData(wide.c_str(), nullptr, &cbWide) || cbWide > 0;
  if (!bWide) return WriteManageCodeListNarrow(sink, gen, m_list, GetDialogCodePage());
  const ManageCodeValueGetter get = ManageCodeGetterOf(pd);
  ManageCodeList stored;
  ReadManageCodeList(get, gen, kManageCodesPerChunk * kManageCodeChunks, true, GetDialogCodePage(), &stored);
  ManageCodeList out;
  for (const auto& e : m_list) {
    auto copy = CopyManageCodeRecord(*e);
    if (!copy) return false;
    for (const auto& s : stored) {
      if (Code(*s) != Code(*e)) continue;
      std::memcpy(copy->szUserNames, s->szUserNames, sizeof copy->szUserNames);
      break;
    }
    out.push_back(std::move(copy));
  }
  return WriteManageCodeListWide(sink, gen, out);
}

// ---- Rows and buttons ----------------------------------------------------------------

bool ManageCodeListDlgBase::InsertRow(HWND hList, INT nAt, const ManageCodeRecordW& entry) {
  auto row = std::make_unique<ManageCodeRow>();
  std::copy(entry.szCode, entry.szCode + 9, row->szCode);
  std::copy(entry.szDescription, entry.szDescription + 33, row->szDescription);
  row->szCode[8] = row->szDescription[32] = 0;
  row->item.nCount = 2;
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = nAt;
  item.pszText = LPSTR_TEXTCALLBACKW;
  item.lParam = reinterpret_cast<LPARAM>(&row->item);
  const LRESULT at = SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (at < 0) return false;
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  m_rows.push_back(std::move(row));
  return true;
}

void ManageCodeListDlgBase::FillRows(HWND hDlg) {
  HWND hList = GetDlgItem(hDlg, kList);
  if (!hList) return;
  SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
  m_rows.clear();
  for (size_t i = 0; i < m_list.size(); ++i) InsertRow(hList, static_cast<INT>(i), *m_list[i]);
  m_nCurrent = 0;
  if (m_bSecond && !m_list.empty()) {
    LVITEMW state{};
    state.stateMask = LVIS_FOCUSED;
    state.state = LVIS_FOCUSED;
    SendMessageW(hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  }
}

void ManageCodeListDlgBase::UpdateButtons(HWND hDlg, INT nAfter) {
  const INT n = static_cast<INT>(m_list.size());
  EnableWindow(GetDlgItem(hDlg, kAdd), n < m_nCapacity ? TRUE : FALSE);
  HWND hList = GetDlgItem(hDlg, kList);
  const INT nSelected = hList ? static_cast<INT>(SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
  switch (nAfter) {
    case kAdd:
    case kDelete:
      EnableWindow(GetDlgItem(hDlg, kEdit), FALSE);
      EnableWindow(GetDlgItem(hDlg, kDelete), FALSE);
      EnableWindow(GetDlgItem(hDlg, kExport), n > 0 ? TRUE : FALSE);
      break;
    case kEdit:
      EnableWindow(GetDlgItem(hDlg, kEdit), nSelected == 1 ? TRUE : FALSE);
      EnableWindow(GetDlgItem(hDlg, kDelete), nSelected == 1 ? TRUE : FALSE);
      break;
    case kImport:
      EnableWindow(GetDlgItem(hDlg, kExport), n > 0 ? TRUE : FALSE);
      break;
    default:
      break;
  }
}

INT ManageCodeListDlgBase::Find(const WCHAR* pszCode) {
  const std::u16string code(pszCode);
  for (size_t i = 0; i < m_list.size(); ++i) {
    m_nCurrent = i;
    if (Code(*m_list[i]) == code) return static_cast<INT>(i);
  }
  return -1;
}

// ---- Commands ------------------------------------------------------------------------

void ManageCodeListDlgBase::OnCommand(HWND hDlg, INT nId) {
  switch (nId) {
    case IDOK:
      m_nResult = 1;
      EndDialog(hDlg, IDOK);
      return;
    case IDCANCEL:
      m_nResult = 0;
      EndDialog(hDlg, 0);
      return;
    case kAdd: OnAdd(hDlg); break;
    case kEdit: OnEdit(hDlg); break;
    case kDelete: OnDelete(hDlg); break;
    case kImport: OnImport(hDlg); break;
    case kExport: OnExport(hDlg); return;
    default: return;
  }
  UpdateButtons(hDlg, nId);
  InvalidateRect(hDlg, nullptr, FALSE);
}

void ManageCodeListDlgBase::OnNotify(HWND hDlg, const NMHDR* pHeader) {
  if (static_cast<INT>(pHeader->idFrom) != kList) return;
  switch (pHeader->code) {
    case static_cast<UINT>(LVN_GETDISPINFOW):
      zv::ui::OnListViewGetDispInfo(hDlg, reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(pHeader)));
      break;
    case static_cast<UINT>(NM_CLICK): {
      const auto* p = reinterpret_cast<const NMITEMACTIVATE*>(pHeader);
      OnListClick(hDlg, p->iItem, p->iSubItem);
      break;
    }
    case static_cast<UINT>(LVN_ITEMCHANGED):
      if (m_bSecond) {
        const auto* p = reinterpret_cast<const NMLISTVIEW*>(pHeader);
        OnListClick(hDlg, p->iItem, p->iSubItem);
      }
      break;
    case static_cast<UINT>(NM_DBLCLK):
      if (!m_list.empty()) OnCommand(hDlg, kEdit);
      break;
    case static_cast<UINT>(LVN_KEYDOWN): {
      const WORD wKey = reinterpret_cast<const NMLVKEYDOWN*>(pHeader)->wVKey;
      if (wKey == VK_INSERT && IsWindowEnabled(GetDlgItem(hDlg, kAdd))) OnCommand(hDlg, kAdd);
      if (wKey == VK_DELETE && IsWindowEnabled(GetDlgItem(hDlg, kDelete))) OnCommand(hDlg, kDelete);
      break;
    }
    default:
      break;
  }
}

void ManageCodeListDlgBase::OnListClick(HWND hDlg, INT nItem, INT nSubItem) {
  m_nHitRow = nItem;
  m_nHitColumn = nSubItem;
  HWND hList = GetDlgItem(hDlg, kList);
  if (nItem >= 0 && nItem < static_cast<INT>(m_list.size())) {
    const std::u16string code = Code(*m_list[static_cast<size_t>(nItem)]);
    if (m_pszCode) CopyString(m_pszCode, CodeBytes(), code.c_str(), true);
    Find(code.c_str());
  }
  const INT nSelected = hList ? static_cast<INT>(SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
  if (nSelected == 1) {
    EnableWindow(GetDlgItem(hDlg, kEdit), TRUE);
    EnableWindow(GetDlgItem(hDlg, kDelete), TRUE);
  } else if (nSelected > 1) {
    EnableWindow(GetDlgItem(hDlg, kEdit), FALSE);
    EnableWindow(GetDlgItem(hDlg, kDelete), TRUE);
  }
}

void ManageCodeListDlgBase::OnAdd(HWND hDlg) {
  char szCode[9] = {};
  char szDescription[33] = {};
  ManageCodeEditDlg edit(ManageCodeEditDlg::kAddMode, szCode, CodeBytes(), szDescription);
  if (edit.DoModal(hDlg, m_pData, m_pCtrlCollection)) {
    auto entry = NewManageCodeRecord();
    if (entry) {
      zv::ui::WidenText(entry->szCode, 9, szCode, GetDialogCodePage(), true);
      zv::ui::WidenText(entry->szDescription, 33, szDescription, GetDialogCodePage(), true);
      if (Find(entry->szCode) >= 0) {
        MessageBeep(static_cast<UINT>(-1));
        if (ShowMessage(hDlg, kDuplicateText, kAddCaption, MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
          std::copy(entry->szDescription, entry->szDescription + 33, m_list[m_nCurrent]->szDescription);
          FillRows(hDlg);
        }
      } else {
        m_list.push_back(std::move(entry));
        m_nCurrent = m_list.size() - 1;
        if (m_pszCode) std::memcpy(m_pszCode, szCode, CodeBytes());
        if (HWND hList = GetDlgItem(hDlg, kList)) InsertRow(hList, static_cast<INT>(m_nCurrent), *m_list.back());
      }
    }
  }
  SetFocus(GetDlgItem(hDlg, kAdd));
}

void ManageCodeListDlgBase::OnEdit(HWND hDlg) {
  if (m_nCurrent >= m_list.size()) return;
  const std::u16string oldCode = Code(*m_list[m_nCurrent]);
  char szCode[9] = {};
  char szDescription[33] = {};
  CopyString(szCode, CodeBytes(), oldCode.c_str(), true);
  CopyString(szDescription, sizeof szDescription, m_list[m_nCurrent]->szDescription, true);
  ManageCodeEditDlg edit(ManageCodeEditDlg::kEditMode, szCode, CodeBytes(), szDescription);
  if (!edit.DoModal(hDlg, m_pData, m_pCtrlCollection)) {
    SetFocus(GetDlgItem(hDlg, kList));
    return;
  }
  WCHAR wszCode[9] = {};
  WCHAR wszDescription[33] = {};
  zv::ui::WidenText(wszCode, 9, szCode, GetDialogCodePage(), true);
  zv::ui::WidenText(wszDescription, 33, szDescription, GetDialogCodePage(), true);
  if (std::u16string(wszCode) != oldCode && Find(wszCode) >= 0) {
    if (ShowMessage(hDlg, kDuplicateText, kEditCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
      FillRows(hDlg);
      SetFocus(GetDlgItem(hDlg, kAdd));
      return;
    }
    m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(m_nCurrent));
  }
  if (Find(oldCode.c_str()) >= 0) {
    ManageCodeRecordW& e = *m_list[m_nCurrent];
    std::fill(std::begin(e.szCode), std::end(e.szCode), WCHAR{0});
    std::fill(std::begin(e.szDescription), std::end(e.szDescription), WCHAR{0});
    std::copy(wszCode, wszCode + 8, e.szCode);
    std::copy(wszDescription, wszDescription + 32, e.szDescription);
  }
  FillRows(hDlg);
  SetFocus(GetDlgItem(hDlg, kList));
}

void ManageCodeListDlgBase::OnDelete(HWND hDlg) {
  HWND hList = GetDlgItem(hDlg, kList);
  if (!hList) return;
  std::vector<std::u16string> codes;
  INT nItem = -1;
  while ((nItem = static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), LVNI_SELECTED))) >= 0)
    if (nItem < static_cast<INT>(m_list.size())) codes.push_back(Code(*m_list[static_cast<size_t>(nItem)]));
  for (const auto& code : codes) {
    if (m_pszCode) CopyString(m_pszCode, CodeBytes(), code.c_str(), true);
    if (Find(code.c_str()) >= 0) m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(m_nCurrent));
  }
  FillRows(hDlg);
  m_nHitRow = -1;
  SendMessageW(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDOK)), TRUE);
}

// ---- Files ---------------------------------------------------------------------------

INT ManageCodeListDlgBase::ImportFile(LPCWSTR pszPath) {
  ManageCodeList got;
  INT rc;
  if (IsCsv(pszPath)) {
    ManageCodeListFile::Form form;
    form.bFirstGenerationCodes = !m_bSecond;
    form.uCodePage = GetDialogCodePage();
    form.nCapacity = m_nCapacity;
    rc = ManageCodeListFile::Read(pszPath, form, &got);
  } else {
    ManageCodeBinaryFile::Form form;
    form.cbRecord = m_bSecond ? 42 : 41;
    form.uCodePage = GetDialogCodePage();
    form.nCapacity = m_nCapacity;
    rc = ManageCodeBinaryFile::Read(pszPath, form, &got);
  }
  if (rc == kManageFileRead) m_list.swap(got);
  return rc;
}

bool ManageCodeListDlgBase::ExportFile(LPCWSTR pszPath) {
  bool bOk;
  if (IsCsv(pszPath)) {
    ManageCodeListFile::Form form;
    form.uCodePage = GetDialogCodePage();
    ManageCodeListFile::Heading heading;
    if (CApiPrinterData* pd = GetPrinterData())
      if (LPCWSTR pszDriver = pd->GetDriverName()) heading.driverName = pszDriver;
    WCHAR wszText[kResStringChars] = {};
    LoadDialogString(2001, wszText, kResStringChars);
    heading.text2001 = wszText;
    bOk = ManageCodeListFile::Write(pszPath, form, heading, m_list);
  } else {
    ManageCodeBinaryFile::Form form;
    form.cbRecord = m_bSecond ? 42 : 41;
    form.uCodePage = GetDialogCodePage();
    bOk = ManageCodeBinaryFile::Write(pszPath, form, m_list);
  }
  const DWORD dwAttributes = bOk ? GetFileAttributesW(pszPath) : INVALID_FILE_ATTRIBUTES;
  return dwAttributes != INVALID_FILE_ATTRIBUTES && SetFileAttributesW(pszPath, dwAttributes | FILE_ATTRIBUTE_READONLY);
}

bool ManageCodeListDlgBase::ChooseFile(HWND hDlg, bool bSave, WCHAR* pszPath) {
  WCHAR wszBinary[kResStringChars] = {}, wszAll[kResStringChars] = {}, wszTitle[kResStringChars] = {};
  LoadDialogString(kBinaryFiles, wszBinary, kResStringChars);
  LoadDialogString(kAllFiles, wszAll, kResStringChars);
  LoadDialogString(bSave ? kExportTitle : kImportTitle, wszTitle, kResStringChars);
  m_bFileDialogOpen = true;
  const bool bChosen = uifeat::ChooseListFile(hDlg, bSave, wszBinary, wszAll, wszTitle,
                                              IsWinVistaOrLater() ? u"C:\\Users\\Public\\" : nullptr, pszPath);
  m_bFileDialogOpen = false;
  return bChosen;
}

// Message 1789 or 1791; a French text gets ten spaces at its end.
void ManageCodeListDlgBase::ShowImportFailure(HWND hDlg, UINT uTextId) {
  if (LOBYTE(GetLanguage()) != kLangFrench) {
    ShowMessage(hDlg, uTextId, kImportTitle, MB_OK | MB_ICONWARNING);
    return;
  }
  WCHAR wszText[kResStringChars] = {}, wszCaption[kResStringChars] = {};
  LoadDialogString(uTextId, wszText, kResStringChars);
  LoadDialogString(kImportTitle, wszCaption, kResStringChars);
  const std::u16string text = std::u16string(wszText) + u"          ";
  MessageBoxW(hDlg, text.c_str(), wszCaption, MB_OK | MB_ICONWARNING);
}

void ManageCodeListDlgBase::OnImport(HWND hDlg) {
  WCHAR wszPath[MAX_PATH + 1] = {};
  if (!ChooseFile(hDlg, false, wszPath)) return;
  HANDLE h = CreateFileW(wszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    ShowMessage(hDlg, kCannotOpen, kImportTitle, MB_OK | MB_ICONWARNING);
    return;
  }
  CloseHandle(h);
  const INT rc = ImportFile(wszPath);
  if (rc == kManageFileRead)
    FillRows(hDlg);
  else
    ShowImportFailure(hDlg, rc == kManageFileCountOutOfRange ? kCountOutOfRange : kInvalidFile);
}

void ManageCodeListDlgBase::OnExport(HWND hDlg) {
  WCHAR wszPath[MAX_PATH + 1] = {};
  if (!ChooseFile(hDlg, true, wszPath)) return;
  HANDLE h = CreateFileW(wszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    if (ShowMessage(hDlg, kFileExists, kExportTitle, MB_OKCANCEL | (m_bSecond ? MB_ICONWARNING : 0)) != IDOK) return;
  }
  ExportFile(wszPath);
}
