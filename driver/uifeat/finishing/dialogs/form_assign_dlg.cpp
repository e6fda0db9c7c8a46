#include "uifeat/form_assign_dlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "framework/custom_paper_list.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_text.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"

namespace formassign {

bool CustomSizeFits(const CustomSize& size, const Source& source) {
  if (size.dwUnit == 0) {
    // The limits are in tenths of a millimetre, the size in thousandths of
    // an inch.
    auto inch = [](WORD x) { return x * 3.937 + 0.5; };
    const double length = size.dwLength, width = size.dwWidth;
    return inch(source.wMinLength) <= length && length <= inch(source.wMaxLength) && inch(source.wMinWidth) <= width &&
           width <= inch(source.wMaxWidth);
  }
  return source.wMinLength <= size.dwLength && size.dwLength <= source.wMaxLength &&
         source.wMinWidth <= size.dwWidth && size.dwWidth <= source.wMaxWidth;
}

}  // namespace formassign

using namespace formassign;

namespace {
constexpr UINT kCaptionId = 98;
// A title bar shows no ellipsis: the caption's text is the button's.
void DropEllipsis(LPWSTR psz) {
  std::u16string s(psz);
  if (s.size() >= 3 && s.compare(s.size() - 3, 3, u"...") == 0) s.resize(s.size() - 3);
  else if (!s.empty() && s.back() == u'\u2026') s.pop_back();
  std::copy(s.begin(), s.end(), psz);
  psz[s.size()] = u'\0';
}
}  // namespace

CFormAssignDlg::CFormAssignDlg() = default;

CFormAssignDlg::~CFormAssignDlg() = default;

INT_PTR CFormAssignDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  m_pMain = pMain;
  m_bOk = 0;
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(kTemplate), hParent, &DlgProc,
                                    reinterpret_cast<LPARAM>(this));
  return r == IDOK ? IDOK : 0;
}

INT_PTR CFormAssignDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG && lParam && !GetWindowLongPtrW(hDlg, GWLP_USERDATA))
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CFormAssignDlg*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
  if (!self) return 0;
  switch (uMsg) {
    case WM_INITDIALOG: self->OnInitDialog(hDlg); return 1;
    case WM_COMMAND: self->OnCommand(hDlg, LOWORD(wParam), HIWORD(wParam)); return 1;
    case WM_NOTIFY: self->OnNotify(hDlg, reinterpret_cast<const NMHDR*>(lParam)); return 1;
    case WM_DESTROY:
      self->OnDestroy();
      SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
      return 1;
    default: return 0;
  }
}

std::u16string CFormAssignDlg::Text(UINT uStringId) {
  WCHAR sz[zv::ui::kDlgTextChars] = {};
  zv::ui::LoadUiString(GetPrinterData(), uStringId, sz, static_cast<UINT>(std::size(sz)));
  return sz;
}

void CFormAssignDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  // 1.
  const zv::ui::DlgControlString controls[] = {{IDOK, 915}, {IDCANCEL, 916}};
  const zv::ui::DlgCaptionString captions[] = {
      {kCaptionId, m_szCaption, static_cast<UINT>(std::size(m_szCaption))}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  DropEllipsis(m_szCaption);
  SetWindowTextW(hDlg, m_szCaption);
  // Every step that fails ends the initialisation; the dialog still opens.
  auto finish = [&] { ShowWindow(hDlg, SW_SHOW); };
  // 2.
  CApiPrinterData* pd = GetPrinterData();
  const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
  if (!pHeader) return finish();
  m_bCustomToTray = ModelHeader(pHeader).Has(model_header::kCustomPaperSizes) ? 1 : 0;
  // 3.
  if (!LoadPaperSources()) return finish();
  m_bSourcesRead = true;
  // 4., 5.
  ReadStoredAssignments();
  ApplyStoredAssignments();
  // 6.
  if (!LoadForms()) return finish();
  // 7.
  m_customSizes.clear();
  if (m_pMain && (m_pMain->CustomPaper.dwUnit & (1u << 4)) && !LoadCustomSizes()) return finish();
  // 8.
  GetDlgItemClientRect(hDlg, kSourceTree, &m_rcTree);
  BuildSourceTree(hDlg);
  HideDlgItem(hDlg, kFormList);
  finish();
}

bool CFormAssignDlg::LoadPaperSources() {
  CApiPrinterData* pd = GetPrinterData();
  m_sources.clear();
  const INT n = pd->GetMDRecordCount(MD_SECTION_PAPER_SOURCE);
  if (n < 1) return false;
  m_sources.reserve(static_cast<size_t>(n - 1));
  INT nUnlisted = -1;
  for (INT j = 0; j < n; ++j) {
    const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(j));
    if (!r) return false;
    if (ReadMDField<WORD>(r, offsetof(MDPaperSourceRecord, wValueId)) == kUnlistedSourceKind) {
      nUnlisted = j;
      continue;
    }
    Source s;
    s.wRecord = static_cast<WORD>(j);
    s.wNameId = ReadMDField<WORD>(r, offsetof(MDPaperSourceRecord, wStringId));
    s.qwForms = (ReadMDField<ULONGLONG>(r, offsetof(MDPaperSourceRecord, qwMediaSizes)) << 1) | 1u;
    s.wMaxLength = ReadMDField<WORD>(r, offsetof(MDPaperSourceRecord, sMaxLength));
    s.wMinLength = ReadMDField<WORD>(r, offsetof(MDPaperSourceRecord, sMinLength));
    s.wMaxWidth = ReadMDField<WORD>(r, offsetof(MDPaperSourceRecord, sMaxWidth));
    s.wMinWidth = ReadMDField<WORD>(r, offsetof(MDPaperSourceRecord, sMinWidth));
    s.bCustom = ReadMDField<BYTE>(r, offsetof(MDPaperSourceRecord, bCustomPaper));
    m_sources.push_back(s);
  }
  // The installed sources: the source mask of the entry-code record of the
  // installed configuration (record 0 when none has it).
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  const DWORD dwCode = pSetup ? pSetup->dwInstalledOptions : 0;
  const INT nCodes = pd->GetMDRecordCount(MD_SECTION_ENTRY_CODE);
  const ModelDataRecord* pCode = nullptr;
  for (INT i = 0; i < nCodes && !pCode; ++i) {
    const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_ENTRY_CODE, static_cast<WORD>(i));
    if (r && ReadMDField<DWORD>(r, offsetof(MDEntryCodeRecord, dwCombination)) == dwCode) pCode = r;
  }
  if (!pCode && nCodes > 0) pCode = pd->GetMDRecord(MD_SECTION_ENTRY_CODE, 0);
  const DWORD dwMask = ReadMDField<DWORD>(pCode, offsetof(MDEntryCodeRecord, dwInputCode));
  size_t next = 0;
  for (INT i = 0; i < n && i < 32 && (dwMask >> i) != 0; ++i) {
    if (i == nUnlisted) continue;
    if (next < m_sources.size()) m_sources[next++].bInstalled = static_cast<BYTE>((dwMask >> i) & 1u);
  }
  return true;
}

void CFormAssignDlg::ReadStoredAssignments() {
  m_stored.clear();
  CApiPrinterData* pd = GetPrinterData();
  DWORD cb = 0;
  pd->GetPrinterRegData(kValueName, nullptr, &cb);
  std::vector<BYTE> bytes;
  if (cb > 0 && cb <= kStoredValueLimit) {
    bytes.assign(cb, 0);
    DWORD cbRead = cb;
    if (!pd->GetPrinterRegData(kValueName, bytes.data(), &cbRead) || cbRead > cb) bytes.clear();
    else bytes.resize(cbRead);
  }
  const size_t n = bytes.size() / sizeof(FormToTrayEntry);
  if (n == 0) {
    for (const Source& s : m_sources) m_stored.push_back({s.wRecord, 0});
    return;
  }
  m_stored.resize(n);
  std::memcpy(m_stored.data(), bytes.data(), n * sizeof(FormToTrayEntry));
}

void CFormAssignDlg::ApplyStoredAssignments() {
  for (Source& s : m_sources) {
    auto it = std::find_if(m_stored.begin(), m_stored.end(),
                           [&](const FormToTrayEntry& e) { return e.wSource == s.wRecord; });
    s.wForm = it == m_stored.end() ? 0 : it->wForm;
  }
}

bool CFormAssignDlg::LoadForms() {
  CApiPrinterData* pd = GetPrinterData();
  const INT n = pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  m_formNames.clear();
  if (n < 1) return false;
  m_formNames.reserve(static_cast<size_t>(n) + 1);
  m_formNames.push_back(static_cast<WORD>(kNoneText));
  for (INT k = 0; k < n; ++k) {
    const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(k));
    if (!r) {
      m_formNames.clear();
      return false;
    }
    m_formNames.push_back(ReadMDField<WORD>(r, offsetof(MDMediaSizeRecord, wStringId)));
  }
  return true;
}

bool CFormAssignDlg::LoadCustomSizes() {
  CustomPaperList list;
  if (!ReadCustomPaperList(GetPrinterData(), m_pMain, GetLanguage(), &list) || list.dwStoredCount == 0 ||
      list.dwCount == 0)
    return false;
  for (DWORD i = 0; i < list.dwCount; ++i) {
    const CustomPaperListEntry& e = list.entries[i];
    CustomSize size;
    if (list.bWide) {
      size.name = e.wszName;
    } else {
      WCHAR sz[64] = {};
      CopyString(sz, std::size(sz), e.szName);
      size.name = sz;
    }
    size.dwWidth = static_cast<DWORD>(e.nWidth);
    size.dwLength = static_cast<DWORD>(e.nLength);
    size.dwUnit = static_cast<DWORD>(e.nUnit);
    InsertCustomSize(std::move(size));
  }
  return true;
}

void CFormAssignDlg::InsertCustomSize(CustomSize size) {
  // Before the first size whose name is not below the new one's.
  auto at = std::find_if(m_customSizes.begin(), m_customSizes.end(), [&](const CustomSize& c) {
    return lstrcmpiW(c.name.c_str(), size.name.c_str()) >= 0;
  });
  m_customSizes.insert(at, std::move(size));
}

void CFormAssignDlg::BuildSourceTree(HWND hDlg) {
  HWND hTree = GetDlgItem(hDlg, kSourceTree);
  m_treeItems.assign(m_sources.size(), nullptr);
  HTREEITEM hAfter = TVI_FIRST;
  for (size_t i = 0; i < m_sources.size(); ++i) {
    if (!m_sources[i].bInstalled || !hTree) continue;
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = hAfter;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = LPSTR_TEXTCALLBACKW;
    ins.item.lParam = static_cast<LPARAM>(i);
    HTREEITEM h = reinterpret_cast<HTREEITEM>(SendMessageW(hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    if (!h) continue;
    m_treeItems[i] = h;
    hAfter = h;
  }
}

INT CFormAssignDlg::SourceOfItem(HTREEITEM hItem) const {
  if (!hItem) return -1;
  for (size_t i = 0; i < m_treeItems.size(); ++i)
    if (m_treeItems[i] == hItem) return static_cast<INT>(i);
  return -1;
}

std::u16string CFormAssignDlg::FormName(WORD wForm) {
  if (wForm < m_formNames.size()) return Text(m_formNames[wForm]);
  // A custom size by its own name; a stored index naming none shows "none".
  const size_t k = wForm - m_formNames.size();
  if (!m_formNames.empty() && k < m_customSizes.size()) return m_customSizes[k].name;
  return Text(kNoneText);
}

std::u16string CFormAssignDlg::SourceLabel(size_t nSource) {
  if (nSource >= m_sources.size()) return {};
  return Text(m_sources[nSource].wNameId) + u": <" + FormName(m_sources[nSource].wForm) + u">";
}

void CFormAssignDlg::OnNotify(HWND hDlg, const NMHDR* pHeader) {
  if (!pHeader || pHeader->idFrom != static_cast<UINT_PTR>(kSourceTree)) return;
  switch (pHeader->code) {
    case TVN_GETDISPINFOW: {
      auto* di = const_cast<NMTVDISPINFOW*>(reinterpret_cast<const NMTVDISPINFOW*>(pHeader));
      const INT i = SourceOfItem(di->item.hItem);
      if (i < 0 || !(di->item.mask & TVIF_TEXT) || !di->item.pszText || di->item.cchTextMax <= 0) return;
      CopyWideString(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), SourceLabel(static_cast<size_t>(i)).c_str());
      return;
    }
    case TVN_GETDISPINFOA: {
      auto* di = const_cast<NMTVDISPINFOA*>(reinterpret_cast<const NMTVDISPINFOA*>(pHeader));
      const INT i = SourceOfItem(di->item.hItem);
      if (i < 0 || !(di->item.mask & TVIF_TEXT) || !di->item.pszText || di->item.cchTextMax <= 0) return;
      CopyString(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), SourceLabel(static_cast<size_t>(i)).c_str());
      return;
    }
    case TVN_SELCHANGEDW:
    case TVN_SELCHANGEDA: {
      // Both forms carry the new item's handle at the same place.
      const HTREEITEM hNew = pHeader->code == TVN_SELCHANGEDW
                                 ? reinterpret_cast<const NMTREEVIEWW*>(pHeader)->itemNew.hItem
                                 : reinterpret_cast<const NMTREEVIEWA*>(pHeader)->itemNew.hItem;
      const INT i = SourceOfItem(hNew);
      if (i < 0) return;
      ShowDlgItem(hDlg, kFormList);
      m_nSelected = i;
      FillFormList(hDlg);
      SelectAssignedForm(hDlg);
      return;
    }
    default: return;
  }
}

void CFormAssignDlg::FillFormList(HWND hDlg) {
  HWND hList = GetDlgItem(hDlg, kFormList);
  if (!hList || m_nSelected < 0) return;
  SendMessageW(hList, LB_RESETCONTENT, 0, 0);
  const Source& s = m_sources[static_cast<size_t>(m_nSelected)];
  auto add = [&](const std::u16string& text, size_t data) {
    const LRESULT at = SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessageW(hList, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
  };
  for (size_t i = 0; i < m_formNames.size() && i < 64 && (s.qwForms >> i) != 0; ++i)
    if ((s.qwForms >> i) & 1u) add(Text(m_formNames[i]), i);
  if (!m_bCustomToTray || !s.bCustom) return;
  for (size_t k = 0; k < m_customSizes.size(); ++k)
    if (CustomSizeFits(m_customSizes[k], s)) add(m_customSizes[k].name, m_formNames.size() + k);
}

void CFormAssignDlg::SelectAssignedForm(HWND hDlg) {
  HWND hList = GetDlgItem(hDlg, kFormList);
  if (!hList || m_nSelected < 0) return;
  const WORD wForm = m_sources[static_cast<size_t>(m_nSelected)].wForm;
  const LRESULT n = SendMessageW(hList, LB_GETCOUNT, 0, 0);
  LRESULT found = -1;
  for (LRESULT i = 0; i < n && found < 0; ++i)
    if (static_cast<size_t>(SendMessageW(hList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == wForm) found = i;
  SendMessageW(hList, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

void CFormAssignDlg::OnCommand(HWND hDlg, INT nCtrlId, UINT uCode) {
  switch (nCtrlId) {
    case IDOK:
      m_bOk = 1;
      EndDialog(hDlg, IDOK);
      return;
    case IDCANCEL:
      m_bOk = 0;
      EndDialog(hDlg, 0);
      return;
    case kFormList: {
      if (uCode != LBN_SELCHANGE || m_nSelected < 0) return;
      HWND hList = GetDlgItem(hDlg, kFormList);
      const LRESULT at = SendMessageW(hList, LB_GETCURSEL, 0, 0);
      if (at < 0) return;
      const WORD wForm = LOWORD(static_cast<DWORD_PTR>(SendMessageW(hList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
      Source& s = m_sources[static_cast<size_t>(m_nSelected)];
      if (wForm == s.wForm) return;
      s.wForm = wForm;
      // The source's label shows the new form at once.
      InvalidateRect(hDlg, &m_rcTree, TRUE);
      if (HWND hTree = GetDlgItem(hDlg, kSourceTree)) InvalidateRect(hTree, nullptr, TRUE);
      UpdateWindow(hDlg);
      return;
    }
    default: return;
  }
}

void CFormAssignDlg::SaveAssignments() {
  m_stored.clear();
  for (const Source& s : m_sources) m_stored.push_back({s.wRecord, s.wForm});
  // Written as a whole; a failed write is not reported.
  GetPrinterData()->SetPrinterRegData(kValueName, REG_BINARY, m_stored.data(),
                                      static_cast<DWORD>(m_stored.size() * sizeof(FormToTrayEntry)));
}

void CFormAssignDlg::OnDestroy() {
  if (m_bOk == 1 && m_bSourcesRead && GetPrinterData()) SaveAssignments();
}
