// The Favorites page of the printer selection.
#include "ui/favorites_page.h"

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/commctrl.h"
#include "platform/strings.h"
#include "platform/winuser_dialog.h"
#include "ui/search_page.h"

namespace zv::selection {

namespace {

constexpr int kTextChars = 400;
// The root and folders carry no item data of a printer.
constexpr LPARAM kNoPrinter = -1;

struct ControlText {
  int nId;
  UINT uString;
};
constexpr ControlText kControlTexts[] = {
    {kIdFavoritesHeading, 8445}, {kIdNewFolder, 8460}, {kIdDeleteFavorite, 1803}, {kIdInfoGroup, 8408}};

HTREEITEM InsertItem(HWND hTree, HTREEITEM hParent, const std::u16string& label, LPARAM lParam) {
  std::u16string text = label;
  TVINSERTSTRUCTW ins{};
  ins.hParent = hParent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  ins.item.pszText = text.data();
  ins.item.lParam = lParam;
  return reinterpret_cast<HTREEITEM>(SendMessageW(hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

}  // namespace

CFavoritePrinterPage::~CFavoritePrinterPage() {
  Destroy();
  zv::autoconfig::WipeSnmpSettings(&m_snmp);
}

INT CFavoritePrinterPage::ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft) {
  const BYTE bPrimary = LOBYTE(wLanguage);
  const bool bRtl = bPrimary == 1 || bPrimary == 13;
  if (pbRightToLeft) *pbRightToLeft = bRtl;
  if (bRtl) return 1145;
  return bVistaOrLater ? 833 : 840;
}

CFavoritePrinterPage* CFavoritePrinterPage::FromWindow(HWND hWnd) {
  return hWnd ? reinterpret_cast<CFavoritePrinterPage*>(GetWindowLongPtrW(hWnd, DWLP_USER)) : nullptr;
}

bool CFavoritePrinterPage::Create(HWND hHost, HINSTANCE hTemplates, CApiPrinterData* pData) {
  m_hHost = hHost;
  m_hTemplates = hTemplates;
  m_pData = pData;
  m_wLanguage = pData ? pData->GetLanguageId() : 9;
  const INT nTemplate = ChooseTemplate(m_wLanguage, zv::ui::IsWinVistaOrLater(), &m_bRightToLeft);
  m_hWnd = CreateDialogParamW(hTemplates, MAKEINTRESOURCEW(nTemplate), hHost, &CFavoritePrinterPage::DlgProc,
                              reinterpret_cast<LPARAM>(this));
  if (!m_hWnd) {
    DebugPrint("CFavoritePrinterPage::Create(): the page template %d could not be created\n", nTemplate);
    return false;
  }
  if (HWND hFrame = hHost ? GetDlgItem(hHost, kIdHostFrame) : nullptr) {
    RECT r{};
    GetWindowRect(hFrame, &r);
    POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, hHost, pts, 2);
    SetWindowPos(m_hWnd, nullptr, pts[0].x, pts[0].y, pts[1].x - pts[0].x, pts[1].y - pts[0].y,
                 SWP_NOZORDER | SWP_NOREDRAW);
  }
  return true;
}

void CFavoritePrinterPage::Destroy() {
  if (m_hWnd) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  if (m_hFont) DeleteObject(m_hFont);
  if (m_hTreeFont) DeleteObject(m_hTreeFont);
  m_hFont = m_hTreeFont = nullptr;
}

std::u16string CFavoritePrinterPage::String(UINT id) const {
  WCHAR sz[kTextChars] = {};
  if (m_pData) m_pData->GetString(id, sz, kTextChars, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, kTextChars));
}

INT_PTR CFavoritePrinterPage::DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  if (uMsg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CFavoritePrinterPage*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    self->m_hWnd = hWnd;
    self->OnInitDialog();
    return FALSE;
  }
  CFavoritePrinterPage* self = FromWindow(hWnd);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_NOTIFY: {
      const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
      if (pHdr && pHdr->idFrom == static_cast<UINT_PTR>(kIdFavoritesTree) && pHdr->code == TVN_SELCHANGEDW &&
          self->m_bInitialised)
        self->OnSelectionChanged(reinterpret_cast<const NMTREEVIEWW*>(pHdr)->itemNew.lParam);
      return TRUE;
    }
    case WM_DESTROY:
      SetWindowLongPtrW(hWnd, DWLP_USER, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void CFavoritePrinterPage::OnInitDialog() {
  m_hTree = GetDlgItem(m_hWnd, kIdFavoritesTree);
  zv::ui::DialogFontDesc desc{};
  zv::ui::GetDialogFont(m_wLanguage, zv::ui::IsWinVistaOrLater(), &desc);
  if (!m_bRightToLeft) m_hFont = zv::ui::CreateFontFromDesc(desc);
  for (const ControlText& t : kControlTexts) {
    HWND h = GetDlgItem(m_hWnd, t.nId);
    if (!h) continue;
    SetWindowTextW(h, String(t.uString).c_str());
    if (m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  }
  SetWindowTextW(m_hWnd, String(8410).c_str());
  if (m_hTree && m_hFont) SendMessageW(m_hTree, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  m_tree = FavoriteTree{};
  m_tree.rootLabel = String(8445);
  LoadFavorites(m_pData, &m_tree);
  FillTree();
  m_bInitialised = true;
}

void CFavoritePrinterPage::FillTree() {
  if (!m_hTree) return;
  SendMessageW(m_hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  m_records.clear();
  HTREEITEM hRoot = InsertItem(m_hTree, TVI_ROOT, m_tree.rootLabel, kNoPrinter);
  for (const FavoriteItem& item : m_tree.items) {
    if (item.bPrinter) {
      m_records.push_back(item.record);
      InsertItem(m_hTree, hRoot, item.label, static_cast<LPARAM>(m_records.size() - 1));
      continue;
    }
    HTREEITEM hFolder = InsertItem(m_hTree, hRoot, item.label, kNoPrinter);
    for (const FavoriteItem& child : item.children) {
      if (!child.bPrinter) continue;
      m_records.push_back(child.record);
      InsertItem(m_hTree, hFolder, child.label, static_cast<LPARAM>(m_records.size() - 1));
    }
    SendMessageW(m_hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hFolder));
  }
  SendMessageW(m_hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hRoot));
}

void CFavoritePrinterPage::ShowPage(const SnmpSettings& snmp) {
  zv::autoconfig::WipeSnmpSettings(&m_snmp);
  m_snmp = snmp;
  if (m_hWnd) ShowWindow(m_hWnd, SW_SHOW);
}

void CFavoritePrinterPage::HidePage() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

void CFavoritePrinterPage::ClearInformation() {
  for (int id : kInfoLines) SetDlgItemTextW(m_hWnd, id, u"");
}

void CFavoritePrinterPage::OnSelectionChanged(LPARAM lItem) {
  ClearInformation();
  m_device = DeviceEntry{};
  HWND hOk = m_hHost ? GetDlgItem(m_hHost, 1) : nullptr;
  // The root is neither renamed nor deleted.
  HTREEITEM hSel = reinterpret_cast<HTREEITEM>(SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  HTREEITEM hRoot = reinterpret_cast<HTREEITEM>(SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  const bool bRoot = hSel && hSel == hRoot;
  const LONG style = GetWindowLongW(m_hTree, GWL_STYLE);
  SetWindowLongW(m_hTree, GWL_STYLE, bRoot ? (style & ~static_cast<LONG>(TVS_EDITLABELS)) : (style | TVS_EDITLABELS));
  if (HWND hDelete = GetDlgItem(m_hWnd, kIdDeleteFavorite)) EnableWindow(hDelete, bRoot ? FALSE : TRUE);
  if (lItem < 0 || static_cast<size_t>(lItem) >= m_records.size()) {
    if (hOk) EnableWindow(hOk, FALSE);
    return;
  }
  if (hOk) EnableWindow(hOk, TRUE);
  m_device = DeviceFromRecord(m_records[static_cast<size_t>(lItem)]);
  // The port text: the stored PORT, or the address when it has none.
  if (m_device.portName.empty()) m_device.portName = m_device.address;
  WriteInformation();
}

void CFavoritePrinterPage::WriteInformation() {
  // Line 1020 names the port (the address on the right-to-left template);
  // 1030 stays empty.
  const std::u16string port = String(8414);
  const std::u16string first = m_bRightToLeft ? m_device.address + u" :" + port : port + u" " + m_device.portName;
  const std::pair<int, std::u16string> lines[] = {
      {1020, first},
      {1022, String(8415) + u": " + m_device.hostName},
      {1024, String(8421) + u": " + m_device.model},
      {1026, String(8422) + u": " + m_device.contact},
      {1027, String(8423) + u": " + m_device.location},
      {1028, String(8424) + u": " + m_device.serial},
      {1029, String(8443) + u": " + m_device.type}};
  for (const auto& [id, text] : lines) SetDlgItemTextW(m_hWnd, id, text.c_str());
  for (int id : kInfoLines)
    if (HWND h = GetDlgItem(m_hWnd, id); h && m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
}

bool CFavoritePrinterPage::SelectPrinter(const std::u16string& folder, const std::u16string& label) {
  if (!m_hTree) return false;
  auto textOf = [&](HTREEITEM h) {
    WCHAR sz[260] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = h;
    item.pszText = sz;
    item.cchTextMax = 260;
    SendMessageW(m_hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return std::u16string(sz, zv::StrLenN(sz, 260));
  };
  auto next = [&](HTREEITEM h, WPARAM how) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_hTree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(h)));
  };
  HTREEITEM hParent = next(nullptr, TVGN_ROOT);
  if (!folder.empty()) {
    HTREEITEM h = next(hParent, TVGN_CHILD);
    while (h && textOf(h) != folder) h = next(h, TVGN_NEXT);
    if (!h) return false;
    hParent = h;
  }
  for (HTREEITEM h = next(hParent, TVGN_CHILD); h; h = next(h, TVGN_NEXT))
    if (textOf(h) == label) return SendMessageW(m_hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h)) != 0;
  return false;
}

}  // namespace zv::selection
