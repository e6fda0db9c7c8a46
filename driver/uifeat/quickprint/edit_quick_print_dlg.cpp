// The Quick Print page's customise dialog (uifeat/edit_quick_print_dlg.h).
#include "uifeat/edit_quick_print_dlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/winuser_metrics.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"

namespace {

constexpr zv::ui::DlgControlString kTexts[] = {
    {1, 915}, {2, 916}, {CEditQuickPrintDlg::kDefault, 5903}, {CEditQuickPrintDlg::kAvailableLabel, 5932},
    {CEditQuickPrintDlg::kShownLabel, 5933},
};
constexpr UINT kSeparatorString = 2709;
constexpr COLORREF kSelectedBackground = RGB(221, 221, 221);
constexpr BYTE kJapanese = 17;

// Row data: the entry's string id high, its index (available list) or
// position (shown list) low.
LPARAM RowData(INT nStringId, INT nLow) {
  return static_cast<LPARAM>((static_cast<DWORD>(nStringId & 0xFFFF) << 16) | static_cast<DWORD>(nLow & 0xFFFF));
}

INT RowCount(HWND hList) { return static_cast<INT>(SendMessageW(hList, LB_GETCOUNT, 0, 0)); }

size_t Length(const WCHAR* p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

}  // namespace

CEditQuickPrintDlg::CEditQuickPrintDlg()
    : m_arrows{{kAdd, 2515, 2519}, {kRemove, 2514, 2518}, {kUp, 2512, 2516}, {kDown, 2513, 2517}} {}

CEditQuickPrintDlg::~CEditQuickPrintDlg() = default;

UINT CEditQuickPrintDlg::TemplateFor(WORD wLanguage) {
  const BYTE b = static_cast<BYTE>(wLanguage & 0xFF);
  return (b == 1 || b == 13 || b == 41) ? kTemplateRtl : kTemplate;
}

UINT CEditQuickPrintDlg::PictureFor(INT nStringId) {
  switch (nStringId) {
    case 21: return 50599;
    case 455: return 50718;
    case 456: return 50665;
    case 5920: return 50647;
    case 5922: return 50569;
    case 6210: case 6211: return 50653;
    case 8426: case 8566: return 50730;
    case 8482: return 50575;
    default: return 6056;
  }
}

INT CEditQuickPrintDlg::ArrowBitmap(INT nCtrlId) const {
  for (const ArrowButton& a : m_arrows)
    if (a.nCtrlId == nCtrlId) return a.nBitmap;
  return -1;
}

bool CEditQuickPrintDlg::CopyEntries(const DynamicGUIItemList& items, std::vector<QuickPrintEditEntry>* pEntries) {
  try {
    pEntries->assign(items.size(), QuickPrintEditEntry{-1, -1, 0, 0, 0, 0, 0, 0});
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const DynamicGUIItem* p = items[i].get();
    if (!p) continue;
    QuickPrintEditEntry& e = (*pEntries)[i];
    e.nPosition = p->nPosition;
    e.nDefaultPosition = p->nDefaultPosition;
    e.bShown = p->bShown ? 1 : 0;
    e.nStringId = static_cast<INT>(p->uStringId);
    e.nKind = static_cast<INT>(p->uKind);
    e.bAvailable = p->bAvailable ? 1 : 0;
    e.nStyle = static_cast<INT>(p->dwStyle);
    e.nId = static_cast<INT>(p->uId);
  }
  return true;
}

std::vector<INT> CEditQuickPrintDlg::ChooseShownRows(std::vector<QuickPrintEditEntry>* pEntries) {
  std::vector<INT> rows;
  std::vector<QuickPrintEditEntry>& entries = *pEntries;
  // The shown entries by position (positions below 0 are none).
  std::vector<std::pair<INT, size_t>> byPosition;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].bShown && entries[i].nPosition >= 0) byPosition.emplace_back(entries[i].nPosition, i);
  std::stable_sort(byPosition.begin(), byPosition.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  INT nLastPosition = -1;
  for (const auto& [pos, i] : byPosition) {
    if (pos == nLastPosition) continue;  // only the first entry of a position
    nLastPosition = pos;
    if (rows.size() < static_cast<size_t>(kMaxShown))
      rows.push_back(static_cast<INT>(i));
    else
      entries[i].bShown = 0;
  }
  return rows;
}

void CEditQuickPrintDlg::WriteChoice(const std::vector<QuickPrintEditEntry>& entries, DynamicGUIItemList* pItems,
                                     SHORT (&ids)[kStoredIds]) {
  for (SHORT& id : ids) id = -1;
  DynamicGUIItemList& items = *pItems;
  for (size_t i = 0; i < items.size() && i < entries.size(); ++i) {
    DynamicGUIItem* p = items[i].get();
    if (!p) continue;
    const QuickPrintEditEntry& e = entries[i];
    p->bShown = e.bShown ? 1 : 0;
    p->nPosition = e.nPosition;
    p->uStringId = static_cast<UINT>(e.nStringId);
    p->uKind = static_cast<UINT>(e.nKind);
    p->bAvailable = e.bAvailable ? 1 : 0;
    p->dwStyle = static_cast<DWORD>(e.nStyle);
    p->uId = static_cast<UINT>(e.nId);
  }
  // The shown items first, in position order: each moves in front of the
  // first earlier item without a position or with a larger one.
  for (size_t i = 1; i < items.size(); ++i) {
    if (!items[i] || !items[i]->bShown) continue;
    const INT pos = items[i]->nPosition;
    for (size_t j = 0; j < i; ++j) {
      if (items[j] && items[j]->nPosition != -1 && items[j]->nPosition <= pos) continue;
      std::rotate(items.begin() + static_cast<std::ptrdiff_t>(j), items.begin() + static_cast<std::ptrdiff_t>(i),
                  items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  }
  INT n = 0;
  for (size_t i = 0; i < items.size() && i < static_cast<size_t>(kStoredIds); ++i) {
    if (!items[i] || items[i]->nPosition == -1) break;
    ids[n++] = static_cast<SHORT>(items[i]->uId & 0xFFFF);
  }
}

INT CEditQuickPrintDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                                DynamicGUIItemList* pItems) {
  // 1.
  Init(hParent, pMain, pCollection);
  m_pMain = pMain;
  // 2.
  if (!pItems || pItems->empty()) return -1;
  m_pItems = pItems;
  if (!CopyEntries(*pItems, &m_entries)) return -1;
  // 3.
  CApiPrinterData* pd = GetPrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (pSetup && pSetup->bUserSetChange)
    m_wLang = static_cast<WORD>(pSetup->dwUserLangID & 0xFFFF);
  else if (pd)
    m_wLang = pd->GetLanguageId();
  // 4.
  HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
  if (!hInstance) return -1;
  const INT_PTR r = DialogBoxParamW(hInstance, MAKEINTRESOURCEW(TemplateFor(m_wLang)), hParent, &DialogProc,
                                    reinterpret_cast<LPARAM>(this));
  if (r == -1) return -1;
  return m_bResult ? 1 : 0;
}

INT_PTR CEditQuickPrintDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hWnd, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CEditQuickPrintDlg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG: return self->OnInitDialog(hWnd) ? TRUE : FALSE;
    case WM_COMMAND: self->OnCommand(LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_DRAWITEM: return self->OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
    case WM_MEASUREITEM: self->OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return TRUE;
    case WM_HELP: self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kLayoutId); return TRUE;
    case WM_DESTROY: return FALSE;
    default: return FALSE;
  }
}

// ---- Initialisation ------------------------------------------------------------------

bool CEditQuickPrintDlg::OnInitDialog(HWND hDlg) {
  // 1.
  m_hDlg = hDlg;
  WCHAR szTitle[kResStringChars] = {};
  const zv::ui::DlgCaptionString caption{static_cast<WORD>(kTitle), szTitle, kResStringChars};
  LoadDlgStrings(hDlg, kTexts, static_cast<INT>(std::size(kTexts)), &caption, 1);
  ReLayOutControls(hDlg, kLayoutId);
  // 2. The lists were made before the dialog knew this object: their row
  // height is set here.
  m_hAvailable = GetDlgItem(hDlg, kAvailableList);
  m_hShown = GetDlgItem(hDlg, kShownList);
  for (HWND hList : {m_hAvailable, m_hShown}) {
    if (!hList) continue;
    if (m_hSmallFont) SendMessageW(hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hSmallFont), FALSE);
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hList));
    OnMeasureItem(&mis);
    if (mis.itemHeight) SendMessageW(hList, LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(mis.itemHeight));
  }
  FillAvailableList();
  FillChosenList();
  // 3.
  SetFocus(GetDlgItem(hDlg, IDOK));
  if (!m_pMain || m_pMain->QuickPrintControlIds[0] == 0 || IsDefaultChoice())
    DisableDlgItem(hDlg, kDefault);
  else
    EnableDlgItem(hDlg, kDefault);
  // 4.
  for (int a = 0; a < kArrows; ++a) {
    ArrowButton& b = m_arrows[a];
    SetArrow(static_cast<Arrow>(a), false);
    GetDlgItemClientRect(hDlg, b.nCtrlId, &b.rc);
    if (HWND hButton = GetDlgItem(hDlg, b.nCtrlId)) {
      SetWindowLongPtrW(hButton, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      b.pfnPrevious = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(hButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ArrowProc)));
    }
  }
  // 5.
  ShowWindow(hDlg, SW_SHOW);
  RepaintArrows();
  return false;
}

bool CEditQuickPrintDlg::IsDefaultChoice() const {
  for (const QuickPrintEditEntry& e : m_entries)
    if (e.nPosition != e.nDefaultPosition) return false;
  return true;
}

HINSTANCE CEditQuickPrintDlg::PictureModule() const {
  return m_hInstance ? m_hInstance : GetModuleHandleW(nullptr);
}

// ---- Labels and fills ------------------------------------------------------------------

std::u16string CEditQuickPrintDlg::FormLabel(INT nStringId, bool bShownList) {
  WCHAR sz[kResStringChars] = {};
  if (CApiPrinterData* pd = GetPrinterData()) pd->GetString(static_cast<UINT>(nStringId), sz, kResStringChars, nullptr, 0);
  sz[kResStringChars - 1] = 0;
  StripMnemonic(sz);
  std::u16string label(sz, Length(sz));
  // A trailing ':' goes in the shown list under a Japanese interface;
  // otherwise a trailing separator (the first character of string 2709)
  // goes when it is the label's last occurrence of it.
  if (bShownList && static_cast<BYTE>(m_wLang & 0xFF) == kJapanese && !label.empty() && label.back() == u':') {
    label.pop_back();
    return label;
  }
  WCHAR szSeparator[kResStringChars] = {};
  if (CApiPrinterData* pd = GetPrinterData()) pd->GetString(kSeparatorString, szSeparator, kResStringChars, nullptr, 0);
  if (szSeparator[0] && !label.empty() && label.rfind(szSeparator[0]) == label.size() - 1) label.pop_back();
  return label;
}

void CEditQuickPrintDlg::ApplyJapaneseIds() {
  if (static_cast<BYTE>(m_wLang & 0xFF) != kJapanese) return;
  for (QuickPrintEditEntry& e : m_entries) {
    if (e.nStringId == 6211) e.nStringId = 6210;
    if (e.nStringId == 8566) e.nStringId = 8426;
  }
}

INT CEditQuickPrintDlg::AddRow(HWND hList, INT nEntry, bool bShownList, LPARAM lLow, INT nAt) {
  const std::u16string label = FormLabel(m_entries[static_cast<size_t>(nEntry)].nStringId, bShownList);
  const INT nRow = static_cast<INT>(nAt < 0 ? SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()))
                                            : SendMessageW(hList, LB_INSERTSTRING, static_cast<WPARAM>(nAt),
                                                           reinterpret_cast<LPARAM>(label.c_str())));
  if (nRow < 0) return -1;
  SendMessageW(hList, LB_SETITEMDATA, static_cast<WPARAM>(nRow),
               RowData(m_entries[static_cast<size_t>(nEntry)].nStringId, static_cast<INT>(lLow)));
  return nRow;
}

void CEditQuickPrintDlg::FillAvailableList() {
  if (!m_hAvailable) return;
  ApplyJapaneseIds();
  SendMessageW(m_hAvailable, LB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const QuickPrintEditEntry& e = m_entries[i];
    if (e.bShown || !e.bAvailable) continue;
    // A list that refuses a row stays short.
    if (AddRow(m_hAvailable, static_cast<INT>(i), false, static_cast<LPARAM>(i)) < 0) break;
  }
}

void CEditQuickPrintDlg::FillChosenList() {
  if (!m_hShown) return;
  ApplyJapaneseIds();
  SendMessageW(m_hShown, LB_RESETCONTENT, 0, 0);
  for (INT e : ChooseShownRows(&m_entries)) {
    // A list that refuses a row stays short.
    if (AddRow(m_hShown, e, true, m_entries[static_cast<size_t>(e)].nPosition) < 0) break;
  }
  m_nShown = 0;
  for (const QuickPrintEditEntry& e : m_entries) m_nShown += e.bShown ? 1 : 0;
}

INT CEditQuickPrintDlg::EntryOfRow(HWND hList, INT nRow) const {
  if (!hList || nRow < 0 || nRow >= RowCount(hList)) return -1;
  const LRESULT data = SendMessageW(hList, LB_GETITEMDATA, static_cast<WPARAM>(nRow), 0);
  const INT nStringId = static_cast<INT>((static_cast<DWORD>(data) >> 16) & 0xFFFF);
  for (size_t i = 0; i < m_entries.size(); ++i)
    if ((m_entries[i].nStringId & 0xFFFF) == nStringId) return static_cast<INT>(i);
  return -1;
}

std::vector<INT> CEditQuickPrintDlg::SelectedRows(HWND hList) const {
  std::vector<INT> rows;
  const INT n = hList ? static_cast<INT>(SendMessageW(hList, LB_GETSELCOUNT, 0, 0)) : 0;
  if (n <= 0) return rows;
  try {
    rows.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return {};
  }
  const INT got = static_cast<INT>(
      SendMessageW(hList, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(rows.data())));
  rows.resize(got > 0 ? static_cast<size_t>(std::min(got, n)) : 0);
  return rows;
}

// ---- Arrow buttons -------------------------------------------------------------------

void CEditQuickPrintDlg::SetArrow(Arrow a, bool bEnabled) {
  ArrowButton& b = m_arrows[a];
  b.nBitmap = static_cast<INT>(bEnabled ? b.uEnabled : b.uDisabled);
  if (bEnabled)
    EnableDlgItem(m_hDlg, b.nCtrlId);
  else
    DisableDlgItem(m_hDlg, b.nCtrlId);
}

void CEditQuickPrintDlg::RepaintArrows() {
  for (const ArrowButton& b : m_arrows) InvalidateRect(m_hDlg, &b.rc, TRUE);
  UpdateWindow(m_hDlg);
}

LRESULT CEditQuickPrintDlg::ArrowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CEditQuickPrintDlg*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  const ArrowButton* pButton = nullptr;
  if (self)
    for (const ArrowButton& b : self->m_arrows)
      if (b.nCtrlId == GetDlgCtrlID(hWnd)) pButton = &b;
  if (!pButton || !pButton->pfnPrevious) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  const LRESULT r = CallWindowProcW(pButton->pfnPrevious, hWnd, uMsg, wParam, lParam);
  if ((uMsg == WM_PAINT || uMsg == BM_SETSTATE) && IsWindowVisible(hWnd) && pButton->nBitmap != -1) {
    CTransparentBitmap picture;
    if (picture.LoadFromResource(self->m_hInstance, static_cast<UINT>(pButton->nBitmap))) {
      if (HDC hdc = GetDC(hWnd)) {
        const COLORREF crText = SetTextColor(hdc, RGB(0, 0, 0)), crBack = SetBkColor(hdc, RGB(255, 255, 255));
        picture.Draw(hdc, POINT{4, 5});
        SetTextColor(hdc, crText);
        SetBkColor(hdc, crBack);
        ReleaseDC(hWnd, hdc);
      }
    }
  }
  return r;
}

// ---- Commands --------------------------------------------------------------------------

void CEditQuickPrintDlg::OnCommand(WORD wId, WORD) {
  switch (wId) {
    case kAvailableList: OnAvailableSelection(); return;
    case kShownList: OnShownSelection(); return;
    case kAdd: OnAdd(); return;
    case kRemove: OnRemove(); return;
    case kUp: OnMove(true); return;
    case kDown: OnMove(false); return;
    case kDefault: OnDefault(); return;
    case IDOK: OnOk(); return;
    case IDCANCEL:
      m_bResult = 0;
      EndDialog(m_hDlg, 0);
      return;
    default: return;
  }
}

void CEditQuickPrintDlg::OnAvailableSelection() {
  if (m_hShown) SendMessageW(m_hShown, LB_SETSEL, FALSE, -1);
  SetArrow(kArrowUp, false);
  SetArrow(kArrowDown, false);
  SetArrow(kArrowRemove, false);
  const INT n = m_hAvailable ? static_cast<INT>(SendMessageW(m_hAvailable, LB_GETSELCOUNT, 0, 0)) : 0;
  SetArrow(kArrowAdd, n > 0 && n + m_nShown <= kMaxShown);
  RepaintArrows();
}

void CEditQuickPrintDlg::OnShownSelection() {
  if (m_hAvailable) SendMessageW(m_hAvailable, LB_SETSEL, FALSE, -1);
  SetArrow(kArrowAdd, false);
  const std::vector<INT> rows = SelectedRows(m_hShown);
  SetArrow(kArrowRemove, !rows.empty());
  if (rows.size() == 1) {
    SetArrow(kArrowUp, rows[0] != 0);
    SetArrow(kArrowDown, rows[0] != RowCount(m_hShown) - 1);
  } else {
    SetArrow(kArrowUp, false);
    SetArrow(kArrowDown, false);
  }
  RepaintArrows();
}

void CEditQuickPrintDlg::OnAdd() {
  // 1.
  const std::vector<INT> rows = SelectedRows(m_hAvailable);
  if (rows.empty()) return;
  for (INT row : rows) {
    const INT e = EntryOfRow(m_hAvailable, row);
    if (e < 0 || m_entries[static_cast<size_t>(e)].bShown) continue;
    m_entries[static_cast<size_t>(e)].bShown = 1;
    m_entries[static_cast<size_t>(e)].nPosition = m_nShown++;
  }
  // 2.
  const INT nNext = EntryOfRow(m_hAvailable, rows.back() + 1);
  const INT nNextId = nNext >= 0 ? m_entries[static_cast<size_t>(nNext)].nStringId : -1;
  // 3.
  FillAvailableList();
  FillChosenList();
  const INT nCount = RowCount(m_hAvailable);
  INT nSelect = nCount - 1;
  for (INT r = 0; r < nCount && nNextId >= 0; ++r) {
    const INT e = EntryOfRow(m_hAvailable, r);
    if (e >= 0 && m_entries[static_cast<size_t>(e)].nStringId == nNextId) nSelect = r;
  }
  if (nSelect >= 0) SendMessageW(m_hAvailable, LB_SETSEL, TRUE, nSelect);
  if (nCount == 0) SetArrow(kArrowAdd, false);
  // 4.
  if (RowCount(m_hShown) > 4) {
    SetArrow(kArrowAdd, false);
    SetFocus(GetDlgItem(m_hDlg, IDOK));
  }
  EnableDlgItem(m_hDlg, kDefault);
  RepaintArrows();
}

void CEditQuickPrintDlg::RenumberFromShownList() {
  const INT n = RowCount(m_hShown);
  for (INT r = 0; r < n; ++r) {
    const INT e = EntryOfRow(m_hShown, r);
    if (e >= 0) m_entries[static_cast<size_t>(e)].nPosition = r;
  }
}

void CEditQuickPrintDlg::OnRemove() {
  // 1.
  const std::vector<INT> rows = SelectedRows(m_hShown);
  if (rows.empty()) return;
  for (INT row : rows) {
    const INT e = EntryOfRow(m_hShown, row);
    if (e < 0 || !m_entries[static_cast<size_t>(e)].bShown) continue;
    m_entries[static_cast<size_t>(e)].bShown = 0;
    m_entries[static_cast<size_t>(e)].nPosition = -1;
    --m_nShown;
  }
  // 2.
  const INT nNext = EntryOfRow(m_hShown, rows.back() + 1);
  const INT nNextId = nNext >= 0 ? m_entries[static_cast<size_t>(nNext)].nStringId : -1;
  FillAvailableList();
  FillChosenList();
  RenumberFromShownList();
  // 3.
  const INT nCount = RowCount(m_hShown);
  INT nSelect = -1;
  for (INT r = 0; r < nCount && nNextId >= 0; ++r) {
    const INT e = EntryOfRow(m_hShown, r);
    if (e >= 0 && m_entries[static_cast<size_t>(e)].nStringId == nNextId) nSelect = r;
  }
  if (nSelect >= 0) {
    SendMessageW(m_hShown, LB_SETSEL, TRUE, nSelect);
  } else {
    if (nCount > 0) SendMessageW(m_hShown, LB_SETSEL, TRUE, nCount - 1);
    if (nCount == 1) {
      SetArrow(kArrowUp, false);
      SetArrow(kArrowDown, false);
      SetFocus(GetDlgItem(m_hDlg, IDOK));
    } else if (nCount == 0) {
      SetArrow(kArrowRemove, false);
      SetFocus(GetDlgItem(m_hDlg, IDOK));
    }
  }
  EnableDlgItem(m_hDlg, kDefault);
  RepaintArrows();
}

void CEditQuickPrintDlg::OnMove(bool bUp) {
  // 1.
  const std::vector<INT> rows = SelectedRows(m_hShown);
  if (rows.empty()) return;
  const INT nRow = rows[0], nCount = RowCount(m_hShown);
  const INT nNew = bUp ? nRow - 1 : nRow + 1;
  const INT e = EntryOfRow(m_hShown, nRow);
  if (e < 0 || nNew < 0 || nNew >= nCount) return;
  SendMessageW(m_hShown, LB_DELETESTRING, static_cast<WPARAM>(nRow), 0);
  if (AddRow(m_hShown, e, true, nNew, nNew) < 0) {
    FillChosenList();
    return;
  }
  SendMessageW(m_hShown, LB_SETSEL, FALSE, -1);
  SendMessageW(m_hShown, LB_SETSEL, TRUE, nNew);
  // 2.
  if (nNew == 0) {
    SetArrow(kArrowUp, false);
    SetArrow(kArrowDown, true);
    SetFocus(GetDlgItem(m_hDlg, IDOK));
  } else if (nNew == nCount - 1) {
    SetArrow(kArrowUp, true);
    SetArrow(kArrowDown, false);
    SetFocus(GetDlgItem(m_hDlg, IDOK));
  } else {
    SetArrow(kArrowUp, true);
    SetArrow(kArrowDown, true);
  }
  // 3.
  RenumberFromShownList();
  EnableDlgItem(m_hDlg, kDefault);
  InvalidateRect(m_hDlg, &m_arrows[kArrowUp].rc, TRUE);
  InvalidateRect(m_hDlg, &m_arrows[kArrowDown].rc, TRUE);
  UpdateWindow(m_hDlg);
}

void CEditQuickPrintDlg::OnDefault() {
  for (QuickPrintEditEntry& e : m_entries) {
    e.nPosition = e.nDefaultPosition;
    e.bShown = e.nPosition != -1 ? 1 : 0;
  }
  FillAvailableList();
  FillChosenList();
  for (int a = 0; a < kArrows; ++a) {
    const ArrowButton& b = m_arrows[a];
    if (static_cast<UINT>(b.nBitmap) == b.uDisabled) continue;
    SetArrow(static_cast<Arrow>(a), false);
    InvalidateRect(m_hDlg, &b.rc, TRUE);
  }
  DisableDlgItem(m_hDlg, kDefault);
  SetFocus(GetDlgItem(m_hDlg, IDOK));
  UpdateWindow(m_hDlg);
}

void CEditQuickPrintDlg::OnOk() {
  m_bResult = 1;
  SHORT ids[kStoredIds];
  WriteChoice(m_entries, m_pItems, ids);
  if (m_pMain) std::memcpy(m_pMain->QuickPrintControlIds, ids, sizeof ids);
  EndDialog(m_hDlg, IDOK);
}

// ---- Owner-drawn rows --------------------------------------------------------------------

void CEditQuickPrintDlg::OnMeasureItem(MEASUREITEMSTRUCT* pItem) {
  if (!pItem) return;
  if (HBITMAP hbm = zv::ui::LoadPngAsBitmap(PictureModule(), kRowPicture)) {
    BITMAP bm{};
    if (GetObjectW(hbm, sizeof bm, &bm)) pItem->itemHeight = static_cast<UINT>(bm.bmHeight + 5);
    DeleteObject(hbm);
  }
}

bool CEditQuickPrintDlg::OnDrawItem(const DRAWITEMSTRUCT* pItem) {
  if (!pItem || (pItem->CtlID != static_cast<UINT>(kAvailableList) && pItem->CtlID != static_cast<UINT>(kShownList)))
    return false;
  if (pItem->itemID == static_cast<UINT>(-1) || static_cast<INT>(pItem->itemID) >= RowCount(pItem->hwndItem))
    return false;
  if (!(pItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return false;
  HDC hdc = pItem->hDC;
  const RECT& rc = pItem->rcItem;
  // 1.
  const COLORREF crText = SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  const COLORREF crBack =
      SetBkColor(hdc, (pItem->itemState & ODS_SELECTED) ? kSelectedBackground : GetSysColor(COLOR_WINDOW));
  // 2.
  WCHAR szLabel[kResStringChars] = {};
  const LRESULT cch = SendMessageW(pItem->hwndItem, LB_GETTEXTLEN, pItem->itemID, 0);
  if (cch >= 0 && cch < static_cast<LRESULT>(kResStringChars))
    SendMessageW(pItem->hwndItem, LB_GETTEXT, pItem->itemID, reinterpret_cast<LPARAM>(szLabel));
  const INT nStringId = static_cast<INT>((static_cast<DWORD>(pItem->itemData) >> 16) & 0xFFFF);
  HBITMAP hbm = zv::ui::LoadPngAsBitmap(PictureModule(), PictureFor(nStringId));
  BITMAP bm{};
  if (hbm && !GetObjectW(hbm, sizeof bm, &bm)) bm = BITMAP{};
  // 3.
  const UINT n = static_cast<UINT>(Length(szLabel));
  SIZE size{};
  GetTextExtentPoint32W(hdc, szLabel, static_cast<INT>(n), &size);
  ExtTextOutW(hdc, rc.left + bm.bmWidth + 5, (rc.top + rc.bottom - size.cy) / 2, ETO_CLIPPED | ETO_OPAQUE, &rc, szLabel,
              n, nullptr);
  // 4.
  if (hbm) {
    CTransparentBitmap picture;
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkColor(hdc, RGB(255, 255, 255));
    if (picture.SetBitmap(hbm)) picture.Draw(hdc, POINT{rc.left + 2, rc.top + 2});
  }
  SetTextColor(hdc, crText);
  SetBkColor(hdc, crBack);
  return true;
}
