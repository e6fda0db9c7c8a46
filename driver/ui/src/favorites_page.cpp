// The Favorites page of the printer selection.
#include "ui/favorites_page.h"

#include "framework/autoconfig_network.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include <array>
#include <initializer_list>
#include <iterator>

#include "platform/commctrl.h"
#include "platform/ip_text.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "ui/recent_list.h"
#include "platform/winuser_dialog.h"
#include "selection_support.h"
#include "ui/search_page.h"

namespace zv::selection {

namespace {

constexpr int kTextChars = 400;
// The root and folders carry no item data of a printer.
constexpr LPARAM kNoPrinter = -1;

// A control and the string OnInitDialog puts on it. A control that the template lacks is skipped.
struct ControlText {
  int nId;
  UINT uString;
};
constexpr ControlText kControlTexts[] = {
    {kIdFavoritesHeading, 8445}, {kIdNewFolder, 8460}, {kIdDeleteFavorite, 1803}, {kIdInfoGroup, 8408}};

// The mask colours of the tree's pictures and of the dragged picture.
constexpr COLORREF kTreeMask = RGB(0, 128, 128);
constexpr COLORREF kDragMask = RGB(255, 255, 255);

// An image list of the PNG resources; a missing one is left out.
HIMAGELIST PictureList(HINSTANCE hModule, int cx, int cy, std::initializer_list<UINT> ids, COLORREF mask) {
  HIMAGELIST h = ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, static_cast<int>(ids.size()), 2);
  if (!h) return nullptr;
  for (UINT id : ids) {
    HBITMAP hBitmap = zv::ui::LoadPngAsBitmap(hModule, id);
    if (!hBitmap || ImageList_AddMasked(h, hBitmap, mask) < 0) DebugPrint("CFavoritePrinterPage: picture %u is missing\n", id);
    // The image list keeps its own copy of the picture, so the bitmap is freed whether or not it
    // was added.
    if (hBitmap) DeleteObject(hBitmap);
  }
  return h;
}

// lParam is the index of the printer's record in m_records, or kNoPrinter. The view copies the
// text during the call, so the local string, needed for a writable pointer, may go out of scope
// afterwards.
HTREEITEM InsertItem(HWND hTree, HTREEITEM hParent, const std::u16string& label, LPARAM lParam) {
  std::u16string text = label;
  TVINSERTSTRUCTW ins{};
  ins.hParent = hParent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = text.data();
  ins.item.lParam = lParam;
  // Picture 0 for the root and the folders, 1 for the printers.
  ins.item.iImage = ins.item.iSelectedImage = lParam == kNoPrinter ? 0 : 1;
  return reinterpret_cast<HTREEITEM>(SendMessageW(hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

}  // namespace

CFavoritePrinterPage::~CFavoritePrinterPage() {
  Destroy();
  zv::autoconfig::WipeSnmpSettings(&m_snmp);
}

// The low byte of a Windows language id holds the primary language; 1 and 13 are Arabic and
// Hebrew. For 0x040D the byte is 13, so the flag is true and template 1145 is taken whatever the
// Windows version.
INT CFavoritePrinterPage::ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft) {
  const BYTE bPrimary = LOBYTE(wLanguage);
  const bool bRtl = bPrimary == 1 || bPrimary == 13;
  if (pbRightToLeft) *pbRightToLeft = bRtl;
  if (bRtl) return 1145;
  return bVistaOrLater ? 833 : 840;
}

// Gives null before WM_INITDIALOG has stored the pointer and after WM_DESTROY has cleared it;
// DlgProc ignores messages outside that span.
CFavoritePrinterPage* CFavoritePrinterPage::FromWindow(HWND hWnd) {
  return hWnd ? reinterpret_cast<CFavoritePrinterPage*>(GetWindowLongPtrW(hWnd, DWLP_USER)) : nullptr;
}

bool CFavoritePrinterPage::Create(HWND hHost, HINSTANCE hTemplates, CApiPrinterData* pData) {
  m_hHost = hHost;
  m_hTemplates = hTemplates;
  m_pData = pData;
  m_wLanguage = SelectionLanguage(pData);
  const INT nTemplate = ChooseTemplate(m_wLanguage, zv::ui::IsWinVistaOrLater(), &m_bRightToLeft);
  // WM_INITDIALOG is handled inside this call. OnInitDialog uses the data object, the template
  // module, the language and the direction flag, so they are all set beforehand.
  m_hWnd = CreateDialogParamW(hTemplates, MAKEINTRESOURCEW(nTemplate), hHost, &CFavoritePrinterPage::DlgProc,
                              reinterpret_cast<LPARAM>(this));
  if (!m_hWnd) {
    DebugPrint("CFavoritePrinterPage::Create(): the page template %d could not be created\n", nTemplate);
    return false;
  }
  PlaceOnHostFrame(m_hWnd, hHost);
  return true;
}

// The window goes first, because its controls still use the fonts and the image list. WM_DESTROY
// may end a drag and free the drag pictures itself, hence the tests afterwards. Clearing the
// handles lets the destructor call this again without effect.
void CFavoritePrinterPage::Destroy() {
  if (m_hWnd) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  if (m_hFont) DeleteObject(m_hFont);
  if (m_hTreeFont) DeleteObject(m_hTreeFont);
  m_hFont = m_hTreeFont = nullptr;
  if (m_hImages) ImageList_Destroy(m_hImages);
  if (m_hDragImages) ImageList_Destroy(m_hDragImages);
  m_hImages = m_hDragImages = nullptr;
}

// The length search stops at the end of the buffer, so a text that fills it is still handled.
// Without a data object the result is empty.
std::u16string CFavoritePrinterPage::String(UINT id) const {
  WCHAR sz[kTextChars] = {};
  if (m_pData) m_pData->GetString(id, sz, kTextChars, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, kTextChars));
}

INT_PTR CFavoritePrinterPage::DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CFavoritePrinterPage*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    self->m_hWnd = hWnd;
    self->OnInitDialog();
    // FALSE keeps the dialog manager from moving the focus to a control of this page.
    return FALSE;
  }
  CFavoritePrinterPage* self = FromWindow(hWnd);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_NOTIFY: {
      const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
      // While OnInitDialog fills the tree the flag is still false, so the notifications caused by
      // filling are not taken for user actions.
      if (!pHdr || pHdr->idFrom != static_cast<UINT_PTR>(kIdFavoritesTree) || !self->m_bInitialised) return TRUE;
      if (pHdr->code == TVN_SELCHANGEDW) {
        self->OnSelectionChanged(reinterpret_cast<const NMTREEVIEWW*>(pHdr)->itemNew.lParam);
      } else if (pHdr->code == TVN_BEGINDRAGW) {
        const auto* pTv = reinterpret_cast<const NMTREEVIEWW*>(pHdr);
        self->OnBeginDrag(pTv->itemNew.hItem, pTv->ptDrag);
      } else if (pHdr->code == TVN_BEGINLABELEDITW) {
        // The edit control exists just for the length of one edit, so the text limit has to be set
        // at the start of each.
        if (HWND hEdit = reinterpret_cast<HWND>(SendMessageW(self->m_hTree, TVM_GETEDITCONTROL, 0, 0)))
          SendMessageW(hEdit, EM_LIMITTEXT, 64, 0);
        // Both buttons would change the tree under the open edit. OnEndLabelEdit enables them
        // again.
        EnableWindow(GetDlgItem(hWnd, kIdNewFolder), FALSE);
        EnableWindow(GetDlgItem(hWnd, kIdDeleteFavorite), FALSE);
        // A dialog procedure returns a notification's result through DWLP_MSGRESULT; its own TRUE
        // merely says that the message was handled. FALSE here lets the edit begin.
        SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, FALSE);
      } else if (pHdr->code == TVN_ENDLABELEDITW) {
        const auto* pInfo = reinterpret_cast<const NMTVDISPINFOW*>(pHdr);
        // The label is set by the page itself; the view keeps its own.
        self->OnEndLabelEdit(pInfo->item.hItem, pInfo->item.pszText);
        SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, FALSE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (!self->m_bInitialised || HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == kIdNewFolder) self->NewFolder();
      else if (LOWORD(wParam) == kIdDeleteFavorite) self->DeleteSelected();
      return TRUE;
    case WM_MOUSEMOVE:
      if (!self->m_bDragging) return FALSE;
      // With the mouse captured the pointer can be left of or above the page, so the coordinates
      // are signed: 0xFFFB has to become -5, not 65531.
      self->OnDragMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return TRUE;
    case WM_LBUTTONUP:
      if (!self->m_bDragging) return FALSE;
      self->OnDrop();
      return TRUE;
    case WM_TIMER:
      if (wParam == 1 && self->m_bDragging) self->OnDragTimer();
      return TRUE;
    // Posted by OnDrop with the item to select, so the selection changes after the drag has been
    // wound up.
    case WM_APP + 1:
      SendMessageW(self->m_hTree, TVM_SELECTITEM, TVGN_CARET, lParam);
      return TRUE;
    case WM_DESTROY:
      // A page destroyed in mid-drag would otherwise leave the cursor hidden.
      if (self->m_bDragging) self->EndDrag();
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
  // The right-to-left template keeps its own font: m_hFont stays null there, and the later uses
  // test for that.
  if (!m_bRightToLeft) m_hFont = zv::ui::CreateFontFromDesc(desc);
  for (const ControlText& t : kControlTexts) {
    HWND h = GetDlgItem(m_hWnd, t.nId);
    if (!h) continue;
    SetWindowTextW(h, String(t.uString).c_str());
    if (m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  }
  SetWindowTextW(m_hWnd, String(8410).c_str());
  if (m_hTree && m_hFont) SendMessageW(m_hTree, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  // The order matters: 199 becomes picture 0 and 200 picture 1, the indexes InsertItem uses for
  // folders and printers.
  if (!m_hImages) m_hImages = PictureList(m_hTemplates, 20, 18, {199, 200}, kTreeMask);
  if (m_hTree && m_hImages)
    SendMessageW(m_hTree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_hImages));
  m_tree = FavoriteTree{};
  m_tree.rootLabel = String(8445);
  LoadFavorites(m_pData, &m_tree);
  FillTree();
  constexpr ButtonTip kTips[] = {{kIdNewFolder, 8469}, {kIdDeleteFavorite, 8470}};
  m_hTips = CreateButtonTips(m_hWnd, m_pData, kTips, static_cast<int>(std::size(kTips)));
  m_bInitialised = true;
}

// Rebuilds the view and m_records together, since the item data are indexes into that list. For a
// printer P and a folder with Q and R, the records are 0, 1 and 2, while the root and the folder
// carry -1. Item handles from before the call are no longer valid.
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
      // The view has one level of folders, so a folder inside a folder is passed over.
      if (!child.bPrinter) continue;
      m_records.push_back(child.record);
      InsertItem(m_hTree, hFolder, child.label, static_cast<LPARAM>(m_records.size() - 1));
    }
    // An item can be expanded only once it has children, so this follows the insertions.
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

// lItem is the item data of the new selection. m_device is emptied first, so with a folder or the
// root selected Apply finds no address and does nothing.
void CFavoritePrinterPage::OnSelectionChanged(LPARAM lItem) {
  ClearInformation();
  m_device = DeviceEntry{};
  // Control 1 is IDOK. The host's button is enabled when a printer is selected and disabled for a
  // folder or the root.
  HWND hOk = m_hHost ? GetDlgItem(m_hHost, 1) : nullptr;
  // The root is neither renamed nor deleted.
  HTREEITEM hSel = reinterpret_cast<HTREEITEM>(SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  HTREEITEM hRoot = reinterpret_cast<HTREEITEM>(SendMessageW(m_hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  const bool bRoot = hSel && hSel == hRoot;
  const LONG style = GetWindowLongW(m_hTree, GWL_STYLE);
  // Without TVS_EDITLABELS the view starts no label edit, so taking the style away while the root
  // is selected keeps its name fixed.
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
  // On the right-to-left template there is no m_hFont and the lines keep the template's font.
  for (int id : kInfoLines)
    if (HWND h = GetDlgItem(m_hWnd, id); h && m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
}

// Compares texts exactly, unlike the name checks, which ignore case. An empty folder name means
// directly under the root. The first match is selected, and the resulting notification fills
// m_device; without a match the selection stays as it was.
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

// The root, caret, drop highlight and first visible queries ignore the item, so null is passed for
// those.
HTREEITEM CFavoritePrinterPage::Next(HTREEITEM h, WPARAM how) const {
  return reinterpret_cast<HTREEITEM>(SendMessageW(m_hTree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(h)));
}

// Reads the view rather than m_tree, because renames and moves are made in the view alone.
std::u16string CFavoritePrinterPage::ItemLabel(HTREEITEM h) const {
  WCHAR sz[260] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = h;
  item.pszText = sz;
  item.cchTextMax = 260;
  SendMessageW(m_hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return std::u16string(sz, zv::StrLenN(sz, 260));
}

// Null, folders and the root all give false, so results of Next or a hit test can be passed in
// untested. True also means that the item data is a valid index into m_records.
bool CFavoritePrinterPage::IsPrinterItem(HTREEITEM h) const {
  TVITEMW item{};
  item.mask = TVIF_PARAM;
  item.hItem = h;
  if (!h || !SendMessageW(m_hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return false;
  return item.lParam >= 0 && static_cast<size_t>(item.lParam) < m_records.size();
}

namespace {
bool SameText(const std::u16string& a, const std::u16string& b) { return zv::ToUpper(a) == zv::ToUpper(b); }
// Strips spaces and tabs. A text of nothing else becomes empty, which OnEndLabelEdit takes as no
// new name.
std::u16string Trimmed(const std::u16string& s) {
  const size_t b = s.find_first_not_of(u" \t");
  if (b == std::u16string::npos) return {};
  const size_t e = s.find_last_not_of(u" \t");
  return s.substr(b, e - b + 1);
}
}  // namespace

// The root's label counts as a folder name, but printer labels do not, so a folder and a printer
// may share a name. hExcept keeps a renamed item from clashing with itself.
bool CFavoritePrinterPage::FolderNameTaken(const std::u16string& name, HTREEITEM hExcept) const {
  HTREEITEM hRoot = Next(nullptr, TVGN_ROOT);
  if (hRoot && hRoot != hExcept && SameText(ItemLabel(hRoot), name)) return true;
  for (HTREEITEM h = Next(hRoot, TVGN_CHILD); h; h = Next(h, TVGN_NEXT))
    if (h != hExcept && !IsPrinterItem(h) && SameText(ItemLabel(h), name)) return true;
  return false;
}

// Looks at one parent's children, so the same label may occur in two different folders.
bool CFavoritePrinterPage::PrinterLabelTaken(HTREEITEM hParent, const std::u16string& label, HTREEITEM hExcept) const {
  for (HTREEITEM h = Next(hParent, TVGN_CHILD); h; h = Next(h, TVGN_NEXT))
    if (h != hExcept && IsPrinterItem(h) && SameText(ItemLabel(h), label)) return true;
  return false;
}

std::u16string CFavoritePrinterPage::RemoveMnemonic(const std::u16string& text, WORD wLanguage) {
  const BYTE b = LOBYTE(wLanguage);
  if (b == 1 || b == 13 || b == 17 || b == 18 || b == 41 || b == 192 || b == 193) {
    const size_t at = text.find(u"(&");
    if (at == std::u16string::npos) return text;
    std::u16string out = text;
    // In these languages the mnemonic is a bracketed letter of its own, and its four characters
    // go: New(&N) becomes New.
    out.erase(at, 4);
    return out;
  }
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Elsewhere the letter belongs to the word, so just the ampersand goes. A doubled one stands
    // for a literal ampersand and is kept: R&&D &Folder becomes R&&D Folder.
    if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&') {
      out += u"&&";
      ++i;
    } else if (text[i] != u'&') {
      out += text[i];
    }
  }
  return out;
}

void CFavoritePrinterPage::NewFolder() {
  // TRUE cancels an edit in progress without taking over its text.
  SendMessageW(m_hTree, TVM_ENDEDITLABELNOW, TRUE, 0);
  const std::u16string base = RemoveMnemonic(String(8460), m_wLanguage);
  std::u16string name = base;
  for (int n = 1; FolderNameTaken(name, nullptr) && n < 100000; ++n)
    name = base + u" (" + zv::Utf8ToUtf16(std::to_string(n)) + u")";
  HTREEITEM hRoot = Next(nullptr, TVGN_ROOT);
  HTREEITEM hFolder = InsertItem(m_hTree, hRoot, name, kNoPrinter);
  if (!hFolder) return;
  // The root is opened first so that the new item can be seen, and the view needs the focus before
  // it accepts a label edit. If that edit is cancelled, the folder keeps the proposed name.
  SendMessageW(m_hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hRoot));
  SendMessageW(m_hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hFolder));
  SetFocus(m_hTree);
  SendMessageW(m_hTree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(hFolder));
}

// Removes the item, with a folder's children, from the view alone. The records stay in m_records
// so that the indexes held by other items remain valid; CurrentTree collects what is left in the
// view.
void CFavoritePrinterPage::DeleteSelected() {
  HTREEITEM hSel = Next(nullptr, TVGN_CARET);
  if (!hSel || hSel == Next(nullptr, TVGN_ROOT)) return;
  SendMessageW(m_hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hSel));
}

void CFavoritePrinterPage::Refuse(UINT uText) {
  UINT type = MB_ICONHAND;
  if (m_bRightToLeft) type |= MB_RTLREADING | MB_RIGHT;
  MessageBoxW(m_hWnd, String(uText).c_str(), String(8475).c_str(), type);
}

bool CFavoritePrinterPage::OnEndLabelEdit(HTREEITEM hItem, const char16_t* pszText) {
  HTREEITEM hRoot = Next(nullptr, TVGN_ROOT);
  bool bChanged = false;
  if (pszText) {  // null: the edit was cancelled
    const std::u16string text(pszText, zv::StrLenN(pszText, 259));
    const std::u16string old = ItemLabel(hItem);
    const std::u16string trimmed = Trimmed(text);
    // Empty text is refused with a message, while text of blanks alone falls through and leaves
    // the old label without one.
    if (text.empty()) {
      Refuse(8486);
    } else if (hItem != hRoot && !trimmed.empty()) {
      const bool bTaken = IsPrinterItem(hItem) ? PrinterLabelTaken(Next(hItem, TVGN_PARENT), trimmed, hItem)
                                               : FolderNameTaken(trimmed, hItem);
      // bTaken means that another item has this name. The edit still passes when the text equals
      // the item's own old label apart from case, since it then adds no new clash.
      if (bTaken && !SameText(trimmed, old)) {
        Refuse(8485);
      } else {
        std::u16string label = trimmed;
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = hItem;
        item.pszText = label.data();
        bChanged = SendMessageW(m_hTree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
      }
    }
  }
  // Reached on every path, a cancelled edit included, because the start of the edit disabled both
  // buttons. Delete stays disabled for the root.
  EnableWindow(GetDlgItem(m_hWnd, kIdNewFolder), TRUE);
  if (hItem != hRoot) EnableWindow(GetDlgItem(m_hWnd, kIdDeleteFavorite), TRUE);
  return bChanged;
}

// The view holds the current state, as renames, drops and deletions do not touch m_tree. Labels
// come from the items and records from m_records. A record may still carry an older NickName,
// which a save replaces with the label.
FavoriteTree CFavoritePrinterPage::CurrentTree() const {
  FavoriteTree tree;
  HTREEITEM hRoot = Next(nullptr, TVGN_ROOT);
  tree.rootLabel = ItemLabel(hRoot);
  auto recordOf = [&](HTREEITEM h) {
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = h;
    SendMessageW(m_hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The index is not checked here; both uses below test IsPrinterItem first.
    return m_records[static_cast<size_t>(item.lParam)];
  };
  for (HTREEITEM h = Next(hRoot, TVGN_CHILD); h; h = Next(h, TVGN_NEXT)) {
    if (IsPrinterItem(h)) {
      tree.items.push_back(FavoriteItem{ItemLabel(h), true, recordOf(h), {}});
      continue;
    }
    FavoriteItem folder{ItemLabel(h), false, {}, {}};
    for (HTREEITEM c = Next(h, TVGN_CHILD); c; c = Next(c, TVGN_NEXT))
      if (IsPrinterItem(c)) folder.children.push_back(FavoriteItem{ItemLabel(c), true, recordOf(c), {}});
    tree.items.push_back(std::move(folder));
  }
  return tree;
}

bool CFavoritePrinterPage::AddFavorite(const std::u16string& record) {
  // Taken from the view first, as FillTree would otherwise bring back deleted items and undo
  // renames and moves. The new printer is not stored until SaveFavorites runs.
  if (m_hTree) m_tree = CurrentTree();
  zv::selection::AddFavorite(&m_tree, record);
  FillTree();
  return true;
}

bool CFavoritePrinterPage::SaveFavorites() {
  // Without a view there is nothing to read back, and going on would replace the stored favourites
  // with an empty tree.
  if (!m_hTree) return false;
  FavoriteTree tree = CurrentTree();
  return zv::selection::SaveFavorites(m_pData, &tree, zv::ui::IsWinVistaOrLater());
}

void CFavoritePrinterPage::OnBeginDrag(HTREEITEM hItem, POINT ptTree) {
  if (!IsPrinterItem(hItem)) return;  // folders and the root stay where they are
  m_hDragItem = hItem;
  m_bDragging = true;
  m_nTicks = 0;
  // The dragged picture follows the pointer over the desktop, in place of
  // the cursor.
  if (m_hDragImages) ImageList_Destroy(m_hDragImages);
  m_hDragImages = PictureList(m_hTemplates, 75, 73, {201}, kDragMask);
  POINT screen = ptTree;
  // The picture is dragged over the desktop, so its position is needed in screen coordinates,
  // while ptTree is relative to the view.
  ClientToScreen(m_hTree, &screen);
  if (m_hDragImages) ImageList_BeginDrag(m_hDragImages, 0, 0, 0);
  // ShowCursor keeps a counter, so this call has to be matched by exactly one in EndDrag.
  ShowCursor(FALSE);
  // The page takes the capture, not the view, so mouse moves and the button release reach DlgProc
  // even outside the page.
  SetCapture(m_hWnd);
  if (m_hDragImages) ImageList_DragEnter(nullptr, screen.x, screen.y);
  // The timer lets the tree scroll while the pointer rests near an edge and sends no mouse moves.
  SetTimer(m_hWnd, 1, 50, nullptr);
}

void CFavoritePrinterPage::OnDragMove(POINT ptPage) {
  POINT pt = ptPage;
  MapWindowPoints(m_hWnd, m_hTree, &pt, 1);
  TVHITTESTINFO hit{};
  hit.pt = pt;
  HTREEITEM h = reinterpret_cast<HTREEITEM>(SendMessageW(m_hTree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  POINT screen = ptPage;
  ClientToScreen(m_hWnd, &screen);
  // The dragged picture has to be off the screen while the view redraws its highlight, or traces
  // of it would remain.
  if (m_hDragImages) ImageList_DragShowNolock(FALSE);
  // Folders, the root and empty space are targets; a printer keeps the
  // highlight where it was.
  if (!h || !IsPrinterItem(h)) SendMessageW(m_hTree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(h));
  if (m_hDragImages) {
    ImageList_DragShowNolock(TRUE);
    ImageList_DragMove(screen.x, screen.y);
  }
}

void CFavoritePrinterPage::OnDragTimer() {
  ++m_nTicks;
  POINT pt{};
  GetCursorPos(&pt);
  ScreenToClient(m_hTree, &pt);
  RECT tree{};
  GetWindowRect(m_hTree, &tree);
  POINT top{tree.left, tree.top};
  ScreenToClient(m_hWnd, &top);
  RECT client{};
  GetClientRect(m_hTree, &client);
  const LONG T = top.y, B = client.bottom, y = pt.y;
  // The tree scrolls on even ticks, so with the 50 ms timer about every 100 ms.
  const bool bEven = (m_nTicks % 2) == 0;
  // The dragged picture is hidden while the tree scrolls under it.
  auto scroll = [&](WPARAM how) {
    // Leaves the picture hidden; the code that scrolls shows it again once the view has finished
    // changing.
    if (m_hDragImages) ImageList_DragShowNolock(FALSE);
    SendMessageW(m_hTree, WM_VSCROLL, how, 0);
  };
  if (T - y > 0 && T - y < 40) {
    if (bEven) {
      scroll(SB_LINEUP);
      if (m_hDragImages) ImageList_DragShowNolock(TRUE);
    }
  } else if (B - y > 0 && B - y < 40) {
    if (!bEven) return;
    scroll(SB_LINEDOWN);
    // Moves the highlight to the last visible item, as the pointer is at the lower edge. With
    // eight visible items the loop takes seven steps from the first, or fewer if the tree ends
    // sooner.
    HTREEITEM h = Next(nullptr, TVGN_FIRSTVISIBLE);
    const int nVisible = static_cast<int>(SendMessageW(m_hTree, TVM_GETVISIBLECOUNT, 0, 0));
    for (int i = 0; h && i < nVisible - 1; ++i) {
      HTREEITEM n = Next(h, TVGN_NEXTVISIBLE);
      if (!n) break;
      h = n;
    }
    SendMessageW(m_hTree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(h));
    if (m_hDragImages) ImageList_DragShowNolock(TRUE);
  }
}

// Undoes OnBeginDrag. It clears the drop highlight, so OnDrop has to read its target before
// calling this.
void CFavoritePrinterPage::EndDrag() {
  if (m_hDragImages) {
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
  }
  ReleaseCapture();
  // Has to run before the flag is cleared, which is what ties the cursor count to one drag.
  if (m_bDragging) ShowCursor(TRUE);
  KillTimer(m_hWnd, 1);
  m_bDragging = false;
  SendMessageW(m_hTree, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
  // The dragged picture's list is made for each drag.
  if (m_hDragImages) ImageList_Destroy(m_hDragImages);
  m_hDragImages = nullptr;
}

void CFavoritePrinterPage::OnDrop() {
  HTREEITEM hTarget = Next(nullptr, TVGN_DROPHILITE);
  HTREEITEM hDragged = m_hDragItem;
  m_hDragItem = nullptr;
  auto reselect = [&](HTREEITEM h) {
    EndDrag();
    PostMessageW(m_hWnd, WM_APP + 1, 0, reinterpret_cast<LPARAM>(h));
  };
  if (!hTarget || !hDragged) return reselect(hDragged);
  // After OnDragTimer has scrolled down, the highlight may lie on a printer. The drop then goes to
  // the folder or root that holds it.
  HTREEITEM hDest = IsPrinterItem(hTarget) ? Next(hTarget, TVGN_PARENT) : hTarget;
  if (hDest == Next(hDragged, TVGN_PARENT)) return reselect(hDragged);
  const std::u16string label = ItemLabel(hDragged);
  // No item needs to be excluded: the dragged printer is not under hDest, as the line above has
  // ruled that out.
  if (PrinterLabelTaken(hDest, label, nullptr)) {
    // The drag ends before the message appears, so that the user has the cursor and the mouse back
    // while it is open.
    EndDrag();
    Refuse(8485);
    PostMessageW(m_hWnd, WM_APP + 1, 0, reinterpret_cast<LPARAM>(hDragged));
    return;
  }
  TVITEMW item{};
  item.mask = TVIF_PARAM;
  item.hItem = hDragged;
  SendMessageW(m_hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // The new item takes over the same record index, so m_records does not change. The old item is
  // deleted only once this one exists, so a failed insertion loses nothing.
  HTREEITEM hNew = InsertItem(m_hTree, hDest, label, item.lParam);
  if (!hNew) return reselect(hDragged);
  SendMessageW(m_hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hDragged));
  EndDrag();
  SendMessageW(m_hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hDest));
  // After a move the destination is selected, not the printer that was moved.
  PostMessageW(m_hWnd, WM_APP + 1, 0, reinterpret_cast<LPARAM>(hDest));
}

bool CFavoritePrinterPage::Apply() {
  // The address is empty unless a printer is selected.
  if (!m_pData || m_device.address.empty()) return false;
  const bool bVista = zv::ui::IsWinVistaOrLater();
  zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kFavoritesPageNetwork, m_pData);
  std::u16string address = m_device.address;
  std::u16string port = m_device.portName.empty() ? m_device.address : m_device.portName;
  if (!bVista) {
    // The address part of an "IP_" text, and an address as "IP_" port.
    const size_t b = address.find_first_not_of(u"IP_");
    // This strips any leading run of the characters I, P and _, not the exact prefix. The result
    // is used only when it is a complete IPv4 address other than all zeros, so a host name keeps
    // its text.
    const std::u16string part = b == std::u16string::npos ? std::u16string() : address.substr(b);
    // The page's own IPv4 test (its network preset has none).
    auto isIPv4 = [](const std::u16string& text, bool bNonZero) {
      std::array<BYTE, 4> a{};
      size_t used = 0;
      // The parser may stop before the end, so the length used has to cover the whole text; an
      // address with something after it does not count.
      if (!zv::iptext::ParseIpv4Prefix(text, true, &a, &used) || used != text.size()) return false;
      return !bNonZero || (a[0] | a[1] | a[2] | a[3]) != 0;
    };
    if (!part.empty() && isIPv4(part, true)) address = part;
    if (port.find(u"IP_") == std::u16string::npos && isIPv4(port, false)) port = u"IP_" + port;
  }
  // An existing port is reused, so applying the same printer again does not try to create it a
  // second time.
  if (!net.PortExists(port.c_str()) && !net.AddTcpIpPort(port.c_str(), address.c_str())) {
    DebugPrint("CFavoritePrinterPage::Apply(): the port could not be created\n");
    return false;
  }
  const bool bAssigned = AssignPrinterPort(m_pData, port, String(8410), m_bRightToLeft);
  DeviceEntry entry = m_device;
  // Records the port actually used, which the IP_ rule above may have made different from the one
  // in m_device. The change is made in a copy, so the shown device stays as it is.
  entry.portName = port;
  entry.status.clear();
  PutAtHead(m_pData, entry);
  return bAssigned;
}

}  // namespace zv::selection
