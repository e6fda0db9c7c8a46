// The Recently Used page of the printer selection.
#include "ui/recent_page.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "framework/autoconfig_network.h"
#include "framework/context_help.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/commctrl.h"
#include "platform/commctrl_comboboxex.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winsock.h"
#include "platform/winuser_dialog.h"
#include "selection_support.h"
#include "ui/device_query.h"
#include "ui/favorite_store.h"
#include "ui/favorites_page.h"
#include "ui/save_printer_dlg.h"
#include "ui/search_page.h"

namespace zv::selection {

namespace {

constexpr int kTextChars = 260;
// Handed to Ping for each entry while the list is being updated.
constexpr DWORD kReachabilityMs = 1000;
constexpr int kPicturePx = 24;
constexpr UINT kStrTitle = 8410;

constexpr zv::ui::DlgControlString kControlTexts[] = {
    {kIdRecentLabel, 8435}, {kIdRecentSave, 8436},   {kIdRecentAdd, 8461},
    {kIdRecentClearAll, 8462}, {kIdInfoGroup, 8408}, {kIdRecentUpdate, 8409}};

// The Information lines and their labels, in order.
constexpr int kLines[8] = {1020, 1022, 1024, 1026, 1027, 1028, 1029, 1030};
// Runs parallel to kLines and to the values array in ShowEntryInformation; a line has to have the
// same index in all three.
constexpr UINT kLineLabels[8] = {8414, 8415, 8421, 8422, 8423, 8424, 8443, 8432};

}  // namespace

// The SNMP settings contain a community name, so they are wiped and not just released with the
// object.
CRecentPrinterPage::~CRecentPrinterPage() {
  Destroy();
  zv::autoconfig::WipeSnmpSettings(&m_snmp);
}

// The low byte of the language identifier selects the layout: 1 is Arabic and 13 Hebrew, both read
// right to left. 0x0401 gives template 1147, while 0x0409 gives 831 or 838 depending on the
// Windows version. pbRightToLeft may be null.
INT CRecentPrinterPage::ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft) {
  const BYTE bPrimary = LOBYTE(wLanguage);
  const bool bRtl = bPrimary == 1 || bPrimary == 13;
  if (pbRightToLeft) *pbRightToLeft = bRtl;
  if (bRtl) return 1147;
  return bVistaOrLater ? 831 : 838;
}

// Gives null before WM_INITDIALOG has stored the pointer and after WM_DESTROY has cleared it;
// DlgProc relies on this to ignore early and late messages.
CRecentPrinterPage* CRecentPrinterPage::FromWindow(HWND hWnd) {
  return hWnd ? reinterpret_cast<CRecentPrinterPage*>(GetWindowLongPtrW(hWnd, DWLP_USER)) : nullptr;
}

// Creates the page as a child of hHost. Host, printer data and favorites page are kept as plain
// pointers that Destroy does not free, so they must outlive the page.
bool CRecentPrinterPage::CreatePage(HWND hHost, HINSTANCE hTemplates, CApiPrinterData* pData, int nCallerValue,
                                    CFavoritePrinterPage* pFavorites) {
  m_hHost = hHost;
  m_hTemplates = hTemplates;
  m_pData = pData;
  m_nCallerValue = nCallerValue;
  m_pFavorites = pFavorites;
  m_wLanguage = SelectionLanguage(pData);
  const INT nTemplate = ChooseTemplate(m_wLanguage, zv::ui::IsWinVistaOrLater(), &m_bRightToLeft);
  // WM_INITDIALOG runs inside this call and uses the printer data, language and text direction, so
  // those members are set beforehand.
  m_hWnd = CreateDialogParamW(hTemplates, MAKEINTRESOURCEW(nTemplate), hHost, &CRecentPrinterPage::DlgProc,
                              reinterpret_cast<LPARAM>(this));
  if (!m_hWnd) {
    DebugPrint("CRecentPrinterPage::CreatePage(): the page template %d could not be created\n", nTemplate);
    return false;
  }
  PlaceOnHostFrame(m_hWnd, hHost);
  return true;
}

// The window goes first, because its controls still use the image list and the fonts. The handles
// are cleared, which makes a second call, such as the destructor's, harmless.
void CRecentPrinterPage::Destroy() {
  if (m_hWnd) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  if (m_hImages) ImageList_Destroy(m_hImages);
  m_hImages = nullptr;
  if (m_hFont) DeleteObject(m_hFont);
  if (m_hLineFont) DeleteObject(m_hLineFont);
  m_hFont = m_hLineFont = nullptr;
}

// Without printer data the result is empty, so callers need no test of their own.
std::u16string CRecentPrinterPage::String(UINT id) const {
  WCHAR sz[400] = {};
  if (m_pData) m_pData->GetString(id, sz, 400, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, 400));
}

std::string CRecentPrinterPage::Narrow(const std::u16string& text) const {
  // Four bytes for each character leave room for multibyte code pages.
  CHAR sz[kTextChars * 4] = {};
  zv::ui::CopyString(sz, sizeof sz, text.c_str(), zv::ui::NarrowingCodePage(GetACP()), false);
  return sz;
}

INT_PTR CRecentPrinterPage::DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CRecentPrinterPage*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    // Set here already, because CreateDialogParamW has not returned yet and OnInitDialog needs the
    // handle.
    self->m_hWnd = hWnd;
    self->OnInitDialog();
    // FALSE keeps the dialog manager from moving the focus into the page.
    return FALSE;
  }
  CRecentPrinterPage* self = FromWindow(hWnd);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      // Notifications that controls send while OnInitDialog fills them are ignored; the flag is
      // set as its last step.
      if (self->m_bInitialised) self->OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam));
      return TRUE;
    case WM_DESTROY:
      // Later messages to this window then find no object and get the default handling.
      SetWindowLongPtrW(hWnd, DWLP_USER, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void CRecentPrinterPage::OnCommand(int nId, int nCode) {
  switch (nId) {
    case kIdRecentSave:
      if (nCode == BN_CLICKED) OnSave();
      break;
    case kIdRecentUpdate:
      if (nCode == BN_CLICKED) OnUpdate();
      break;
    case kIdRecentAdd:
      if (nCode == BN_CLICKED) OnAddFavorite();
      break;
    case kIdRecentClearAll:
      if (nCode == BN_CLICKED) OnClearAll();
      break;
    case kIdRecentCombo:
      // Choosing an entry shows what is known about it; false keeps the device from being asked,
      // which is left to the Update button.
      if (nCode == CBN_SELCHANGE) OnSelectionChange(false);
      break;
    default:
      break;
  }
}

void CRecentPrinterPage::OnHelp(const HELPINFO* pInfo) {
  if (!pInfo) return;
  CContextHelp help(m_pData, m_bOem, m_wLanguage);
  help.ShowHelp(m_hWnd, pInfo->iCtrlId, HelpKindRecentlyUsed);
}

void CRecentPrinterPage::EnableHostOk(bool bEnable) {
  // The OK button belongs to the host window, which may be absent.
  if (HWND h = m_hHost ? GetDlgItem(m_hHost, IDOK) : nullptr) EnableWindow(h, bEnable ? TRUE : FALSE);
}

void CRecentPrinterPage::EnableControls(bool bEnable) {
  for (int id : {kIdRecentCombo, kIdRecentHiddenCombo, kIdRecentSave, kIdRecentUpdate, kIdRecentAdd,
                 kIdRecentClearAll})
    if (HWND h = GetDlgItem(m_hWnd, id)) EnableWindow(h, bEnable ? TRUE : FALSE);
}

// Prepares the page in a fixed order: texts and fonts, then the list, then the first entry's
// information, and last the tips and the layout. Without entries the page's controls and the
// host's OK are disabled.
void CRecentPrinterPage::OnInitDialog() {
  m_hCombo = GetDlgItem(m_hWnd, kIdRecentCombo);
  // The texts and the page font (none in the right-to-left layout).
  zv::ui::DialogFontDesc desc{};
  zv::ui::GetDialogFont(m_wLanguage, zv::ui::IsWinVistaOrLater() && zv::ui::IsVistaLayoutLanguage(m_wLanguage), &desc);
  // In the right-to-left layout m_hFont stays null, and the tests on it leave the template's font
  // in place.
  if (!m_bRightToLeft) m_hFont = zv::ui::CreateFontFromDesc(desc);
  for (const zv::ui::DlgControlString& t : kControlTexts) {
    HWND h = GetDlgItem(m_hWnd, t.wCtrlId);
    if (!h) continue;
    SetWindowTextW(h, String(t.wStringId).c_str());
    if (m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  }
  m_title = String(kStrTitle);
  SetWindowTextW(m_hWnd, m_title.c_str());
  m_bOem = m_pData && ::ModelHeader(m_pData->GetModelHeader()).Has(model_header::kSecondHelpSeries);

  m_list = RecentList{};
  if (m_pData) {
    if (!ReadRecentList(m_pData, &m_list)) m_list = RecentList{};
    // Runs after a failed read as well as for an empty list, so the last known printer can still
    // give the page one entry.
    if (!m_list.HasEntries()) SeedFromLastKnown(m_pData, &m_list, !zv::ui::IsWinVistaOrLater());
  }
  if (m_list.HasEntries()) {
    // The pictures must be in place before the items that refer to them. The list is filled
    // without pings, so opening the page does not wait for silent devices.
    BuildImageList();
    RefreshRecentList(false);
    SendMessageW(m_hCombo, CB_SETCURSEL, 0, 0);
    // Item 0 of the combo box and entry 0 of the list are the same device; mode 2 shows its known
    // status.
    ShowEntryInformation(2, &m_list.entries[0]);
    EnableHostOk(true);
  } else {
    EnableHostOk(false);
    EnableControls(false);
  }
  constexpr ButtonTip kTips[] = {
      {kIdRecentSave, 8463}, {kIdRecentAdd, 8464}, {kIdRecentClearAll, 8465}, {kIdRecentUpdate, 8466}};
  m_hTips = CreateButtonTips(m_hWnd, m_pData, kTips, static_cast<int>(std::size(kTips)));
  if (m_pData) zv::ui::AdjustDialogLayout(m_hWnd, 831, m_pData);
  for (const ButtonTip& t : kTips) HandleButtonKeys(m_hWnd, t.nId, true);
  // Set last, so OnCommand starts to act when the page is complete.
  m_bInitialised = true;
}

// Builds the pictures once; a second call finds m_hImages and returns.
void CRecentPrinterPage::BuildImageList() {
  if (m_hImages || !m_hCombo) return;
  m_hImages = ImageList_Create(kPicturePx, kPicturePx, ILC_COLOR24 | ILC_MASK, 1, 4);
  if (!m_hImages) return;
  // The combo items refer to pictures by position, so the order here has to match the numbers
  // ItemImage returns.
  for (UINT id : {165u, 166u, 167u, 168u}) {
    HBITMAP hBitmap = zv::ui::LoadPngAsBitmap(m_hTemplates, id);
    HBITMAP hMask = hBitmap ? zv::ui::CreateMaskFromCorner(hBitmap) : nullptr;
    if (ImageList_Add(m_hImages, hBitmap, hMask) < 0) DebugPrint("CRecentPrinterPage: picture %u is missing\n", id);
    // ImageList_Add copies the pictures, so both bitmaps are released here.
    if (hBitmap) DeleteObject(hBitmap);
    if (hMask) DeleteObject(hMask);
  }
  SendMessageW(m_hCombo, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_hImages));
}

// A model counts as listed when the list file gives a prefix for it and also has its exact line.
// On false *pPrefix is empty; pPrefix may be null.
bool CRecentPrinterPage::IsListedModel(const std::u16string& model, std::string* pPrefix) const {
  if (pPrefix) pPrefix->clear();
  // Gives null as well when m_pData is null, so no separate test is needed.
  auto* pd = dynamic_cast<CPrinterData*>(m_pData);
  if (!pd) return false;
  const std::string narrow = Narrow(model);
  const char* pszPrefix = pd->FindModelInListFile(narrow.c_str());
  const std::string prefix = pszPrefix ? pszPrefix : "";
  bool bFound = false;
  if (prefix.empty() || !pd->FindModelLineExact(narrow, &bFound) || !bFound) return false;
  if (pPrefix) *pPrefix = prefix;
  return true;
}

// A listed model X1 with prefix "Maker " shows as "Maker X1 ZV", or as "X1 ZV" when m_bOem is set.
// An unlisted model shows its plain name.
std::u16string CRecentPrinterPage::ItemText(const DeviceEntry& entry) const {
  std::string prefix;
  if (!IsListedModel(entry.model, &prefix)) return entry.model;
  // The maker prefix ends in its blank.
  std::u16string text;
  if (!m_bOem) text = zv::Utf8ToUtf16(prefix);
  if (!text.empty() && text.back() != u' ') text += u' ';
  return text + entry.model + u" ZV";
}

// An entry that was not pinged gets the normal picture; the silent one needs a ping that went
// unanswered. OnSelectionChange reads this result back from the item.
int CRecentPrinterPage::ItemImage(const DeviceEntry& entry, bool bTested, bool bAnswered) const {
  const bool bSilent = bTested && !bAnswered;
  if (IsListedModel(entry.model, nullptr)) return bSilent ? kImageListedSilent : kImageListed;
  return bSilent ? kImageUnlistedSilent : kImageUnlisted;
}

// Adds an item per entry without clearing the combo box, which the caller does if it was filled
// before. Items follow the order of m_list.entries, so an item's index is also its entry's index.
void CRecentPrinterPage::RefreshRecentList(bool bReachability) {
  if (!m_hCombo) return;
  bool bDetails = false;
  int nIndex = 0;
  for (DeviceEntry& node : m_list.entries) {
    bool bTested = false, bAnswered = false;
    if (bReachability) {
      zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kRecentlyUsedPageNetwork, m_pData);
      if (net.InitPing()) {
        // If InitPing fails, the entry counts as untested and not as silent.
        bTested = true;
        bAnswered = net.Ping(Narrow(node.address).c_str(), kReachabilityMs);
      }
    }
    // Entries without host name and serial, such as one seeded from the last known printer, are
    // completed as soon as their device answers. SameDevice can then compare them by more than the
    // address.
    if (bAnswered && node.hostName.empty() && node.serial.empty()) {
      CDeviceQuery query(m_pData, &m_snmp);
      query.QueryEntryDetails(&node);
      bDetails = true;
    }
    // Taken after the query, which may have changed the entry. The text is not const because the
    // item structure asks for a writable pointer.
    std::u16string text = ItemText(node);
    const int nImage = ItemImage(node, bTested, bAnswered);
    if (m_hFont) SendMessageW(m_hCombo, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT;
    item.iItem = nIndex++;
    item.pszText = text.data();
    item.iImage = nImage;
    item.iSelectedImage = nImage;
    SendMessageW(m_hCombo, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The status has three outcomes: a device that answered is asked, a silent one gets the
    // unreachable text, and an untested one keeps its old status.
    if (bAnswered) {
      CDeviceQuery query(m_pData, &m_snmp);
      node.status = query.QueryPrinterStatus(node.address);
    } else if (bTested) {
      node.status = String(kStrUnreachable);
    }
  }
  // Stored only when an entry was completed; a new status alone is not worth a write, since the
  // stored records have no field for it.
  if (bDetails && !SaveRecentList(m_pData, m_list))
    DebugPrint("CRecentPrinterPage: the recent list could not be stored\n");
}

// Shows one entry in the Information lines. Mode 1 asks the device for its status, mode 2 uses the
// known one, and other values show it as unreachable. It also fills m_device and m_portText, from
// which saving, adding a favorite and Apply work.
void CRecentPrinterPage::ShowEntryInformation(int nMode, DeviceEntry* pNode) {
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  m_device = DeviceEntry{};
  m_device.model = pNode->model;
  m_device.address = pNode->address;
  std::u16string status;
  if (nMode == 1) {
    CDeviceQuery query(m_pData, &m_snmp);
    status = query.QueryPrinterStatus(m_device.address);
  } else if (nMode == 2) {
    status = pNode->status.empty() ? String(kStrStatusOther) : pNode->status;
  } else {
    status = String(kStrUnreachable);
  }
  // Kept in the entry, so that choosing it again in mode 2 shows the same status without asking.
  pNode->status = status;
  m_device.hostName = pNode->hostName;
  m_device.contact = pNode->contact;
  m_device.location = pNode->location;
  m_device.serial = pNode->serial;
  m_device.type = pNode->type;
  m_device.status = status;

  std::u16string first;
  if (m_bRightToLeft) {
    // Value and label change places for right-to-left reading. The address is shown as stored
    // here; looking up the host name is left to the other layout.
    first = m_device.address + u" :" + String(kLineLabels[0]);
  } else {
    zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kRecentlyUsedPageNetwork, m_pData);
    // A lookup is made only if the stored address is not an IP address and a host name is known.
    if (!net.IsIPAddressText(m_device.address.c_str()) && !pNode->hostName.empty()) {
      // The address a host name stands for now (the last one the
      // resolver gives).
      const std::string found = CSearchWorker::ResolveToAddress(Narrow(pNode->hostName));
      // An empty result or the name itself means that nothing was resolved, and the stored address
      // stays.
      if (!found.empty() && found != Narrow(pNode->hostName)) m_device.address = FieldText(zv::Utf8ToUtf16(found));
    }
  }
  // Comes after the lookup, because an entry without a port name takes the address just found.
  m_portText = pNode->portName.empty() ? m_device.address : pNode->portName;
  // The port the device would get (its stored port name, else its address).
  if (!m_bRightToLeft) first = String(kLineLabels[0]) + u" " + m_portText;
  const std::u16string* values[8] = {nullptr,          &m_device.hostName, &m_device.model, &m_device.contact,
                                      &m_device.location, &m_device.serial, &m_device.type,  &m_device.status};
  // Created at the first display and reused until Destroy; the right-to-left layout keeps the
  // template's font.
  if (!m_hLineFont && !m_bRightToLeft) {
    zv::ui::DialogFontDesc desc{};
    zv::ui::GetDialogFont(m_wLanguage, zv::ui::IsWinVistaOrLater(), &desc);
    m_hLineFont = zv::ui::CreateFontFromDesc(desc);
  }
  for (int i = 0; i < 8; ++i) {
    HWND h = GetDlgItem(m_hWnd, kLines[i]);
    if (!h) continue;
    const std::u16string line = i == 0 ? first : String(kLineLabels[i]) + u": " + *values[i];
    if (m_hLineFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hLineFont), FALSE);
    SetWindowTextW(h, line.c_str());
  }
  SetCursor(hOld);
}

// Shows the chosen entry. With bQueryStatus the device may be asked, as OnUpdate does after its
// pings.
void CRecentPrinterPage::OnSelectionChange(bool bQueryStatus) {
  const int nItem = m_hCombo ? static_cast<int>(SendMessageW(m_hCombo, CB_GETCURSEL, 0, 0)) : -1;
  // CB_GETCURSEL gives -1 when nothing is chosen; an item without an entry is ignored too.
  if (nItem < 0 || static_cast<size_t>(nItem) >= m_list.entries.size()) return;
  int nMode = 2;
  if (bQueryStatus) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_SELECTEDIMAGE;
    item.iItem = nItem;
    SendMessageW(m_hCombo, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The picture tells how the ping ended, so no second one is needed: a normal picture leads to
    // mode 1 and a silent one to mode 0.
    nMode = item.iSelectedImage == kImageListed || item.iSelectedImage == kImageUnlisted ? 1 : 0;
  }
  ShowEntryInformation(nMode, &m_list.entries[static_cast<size_t>(nItem)]);
  EnableWindow(GetDlgItem(m_hWnd, kIdRecentSave), TRUE);
  EnableWindow(GetDlgItem(m_hWnd, kIdRecentAdd), TRUE);
}

// Refills the combo box with pings, then shows the same entry again.
void CRecentPrinterPage::OnUpdate() {
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // Read before the reset, which drops the selection. The refill keeps the order of the entries,
  // so the index still means the same device.
  const LRESULT nSel = SendMessageW(m_hCombo, CB_GETCURSEL, 0, 0);
  SendMessageW(m_hCombo, CB_RESETCONTENT, 0, 0);
  RefreshRecentList(true);
  SendMessageW(m_hCombo, CB_SETCURSEL, static_cast<WPARAM>(nSel), 0);
  OnSelectionChange(true);
  SetCursor(hOld);
}

// The name offered for a new printer: "Maker " and X1 give "Maker X1 ZV". Without a prefix, or
// with m_bOem set, it is the plain model. The prefix is cut to 31 bytes and, unlike in ItemText,
// gets no blank added.
std::u16string CRecentPrinterPage::ProposedName() const {
  if (m_bOem || !m_pData) return m_device.model;
  const std::string model = Narrow(m_device.model);
  const char* pszPrefix = m_pData->FindModelInListFile(model.c_str());
  const std::string prefix = pszPrefix ? std::string(pszPrefix).substr(0, 31) : std::string();
  return prefix.empty() ? m_device.model : zv::Utf8ToUtf16(prefix) + m_device.model + u" ZV";
}

bool CRecentPrinterPage::OnSave() {
  // An empty port text means that there is no port to save a printer for.
  if (m_portText.empty()) return false;
  SavePrinterRequest request;
  request.address = m_portText;
  request.proposedName = ProposedName();
  request.model = m_device.model;
  // The length is limited to 260 units, so the copy does not depend on a terminator.
  request.readCommunity = std::u16string(m_snmp.szReadCommunityW, zv::StrLenN(m_snmp.szReadCommunityW, 260));
  request.nHelpKind = HelpKindRecentlyUsed;
  // A device counts as colour unless its type text contains the word for monochrome from the
  // string table, so an empty or unknown type is taken as colour too.
  request.bColour = m_device.type.find(String(kStrMonochrome)) == std::u16string::npos;
  CSavePrinterDlg dlg;
  return dlg.Run(m_hWnd, m_hTemplates, m_pData, request) != 0;
}

// Passes the device to the favorites page if there is one, so that the page's own list takes it
// up. Otherwise the stored favorites are loaded, extended and saved here.
bool CRecentPrinterPage::OnAddFavorite() {
  if (m_device.address.empty()) return false;
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  DeviceEntry device = m_device;
  // The favorite gets the port shown on the page, which may come from the address if the entry has
  // no port name.
  device.portName = m_portText;
  const std::u16string record = MakeRecordText(m_bOem ? std::u16string() : ProposedName(), device);
  SetCursor(hOld);
  if (m_pFavorites) return m_pFavorites->AddFavorite(record);
  FavoriteTree tree;
  tree.rootLabel = String(8445);
  LoadFavorites(m_pData, &tree);
  AddFavorite(&tree, record);
  return SaveFavorites(m_pData, &tree, zv::ui::IsWinVistaOrLater());
}

// Empties the page first and the registry after it.
void CRecentPrinterPage::OnClearAll() {
  SendMessageW(m_hCombo, CB_RESETCONTENT, 0, 0);
  for (int id : kLines) SetDlgItemTextW(m_hWnd, id, u"");
  // The focus moves to the host's Cancel button before the controls are disabled; a disabled
  // control that holds the focus would leave the keyboard without a target. TRUE says that wParam
  // is a window handle.
  if (m_hHost) SendMessageW(m_hHost, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_hHost, IDCANCEL)), TRUE);
  for (int id : {kIdRecentCombo, kIdRecentSave, kIdRecentAdd, kIdRecentClearAll, kIdRecentUpdate})
    EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
  EnableHostOk(false);
  if (m_pData) ClearRecentList(m_pData, &m_list);
  // Also covers the case without printer data, where the line above does nothing.
  m_list.Free();
}

void CRecentPrinterPage::ShowPage(const SnmpSettings& snmp) {
  if (m_hWnd) ShowWindow(m_hWnd, SW_SHOWNORMAL);
  // Set at each showing, because the OK button sits on the host and this page's list may be empty.
  EnableHostOk(m_list.HasEntries());
  // The old settings are wiped before the new ones are copied in, and ShowEntryInformation then
  // queries with the new ones.
  zv::autoconfig::WipeSnmpSettings(&m_snmp);
  m_snmp = snmp;
}

void CRecentPrinterPage::HidePage() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

// Makes the shown device the printer's port and puts it at the head of the stored list. The result
// is 0 in each case, also when there was nothing to apply.
int CRecentPrinterPage::Apply() {
  if (!m_pData || m_portText.empty()) return 0;
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  std::u16string host = m_device.address;
  if (!zv::ui::IsWinVistaOrLater()) {
    // Takes the piece between I, P and _ characters, as SeedFromLastKnown does, and uses it only
    // if inet_addr accepts it. IP_printer_2 gives "printer", which is refused, so host stays
    // whole.
    const size_t begin = std::min(host.find_first_not_of(u"IP_"), host.size());
    const size_t end = std::min(host.find_first_of(u"IP_", begin), host.size());
    const std::u16string first = host.substr(begin, end - begin);
    const ULONG a = inet_addr(Narrow(first).c_str());
    if (!first.empty() && a != INADDR_NONE && a != 0) host = first;
  }
  zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kRecentlyUsedPageNetwork, m_pData);
  // An existing port is used as it is; AddTcpIpPort runs only when PortExists says no. This comes
  // before the assignment, which needs the port's name.
  if (!net.PortExists(m_portText.c_str()) && !net.AddTcpIpPort(m_portText.c_str(), host.c_str()))
    DebugPrint("CRecentPrinterPage::Apply(): the port could not be created, error %u\n",
               static_cast<unsigned>(net.LastPortError()));
  AssignPrinterPort(m_pData, m_portText, m_title, m_bRightToLeft);
  DeviceEntry entry = m_device;
  entry.portName = m_portText;
  entry.status.clear();
  // PutAtHead reads the stored list itself, so the page's copy would be out of date from here on
  // and is released.
  m_list.Free();
  if (!PutAtHead(m_pData, entry)) DebugPrint("CRecentPrinterPage::Apply(): the recent list could not be stored\n");
  SetCursor(hOld);
  return 0;
}

}  // namespace zv::selection
