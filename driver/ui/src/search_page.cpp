// The Search Printer page of the printer selection.
#include "ui/search_page.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "selection_support.h"
#include "ui/device_query.h"

namespace zv::selection {

namespace {

constexpr UINT kStrTitle = 8410;
constexpr UINT kStrHint = 8404;
constexpr int kTextChars = 260;

struct ControlText {
  int nId;
  UINT uString;
};
constexpr ControlText kControlTexts[] = {
    {kIdAddressRadio, 8402}, {kIdSearchRadio, 8405}, {kIdInfoGroup, 8408}, {kIdRefresh, 8409},
    {kIdSave, 8436},         {kIdAdd, 8461},         {kIdCheckConnection, 8477}, {kIdUseHostName, 8487},
};

// The code page of the page's narrow texts for a UI language (0: keep).
UINT CodePageOfLanguage(WORD wLanguage) {
  switch (wLanguage) {
    case 1: case 41: return 1256;
    case 2: case 25: return 1251;
    case 8: return 1253;
    case 13: return 1255;
    case 17: return 932;
    case 18: return 949;
    case 30: return 874;
    case 192: return 936;
    case 193: return 950;
    default: return 0;
  }
}

UINT StartCodePage() {
  const UINT acp = GetACP();
  for (UINT cp : {932u, 936u, 949u, 950u, 1256u, 1255u, 1250u, 1254u, 874u, 1253u, 1251u})
    if (acp == cp) return cp;
  return 0;
}

DWORD WindowsMajor() { return zv::version::Current().major; }

// The sort's callback gets the page and the column.
struct SortContext {
  const CSearchPrinterPage* pPage;
  int nColumn;
};
int CompareCallback(LPARAM l1, LPARAM l2, LPARAM lSort) {
  const auto* ctx = reinterpret_cast<const SortContext*>(lSort);
  return ctx->pPage->CompareRows(l1, l2, ctx->nColumn);
}

std::u16string LowerAscii(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

}  // namespace

CSearchPrinterPage::CSearchPrinterPage() : m_uCodePage(StartCodePage()) {}

CSearchPrinterPage::~CSearchPrinterPage() {
  Destroy();
  zv::autoconfig::WipeSnmpSettings(&m_snmp);
}

INT CSearchPrinterPage::ChooseTemplate(WORD wLanguage, DWORD dwWindowsMajor, bool* pbRightToLeft) {
  const bool bRtl = LOBYTE(wLanguage) == 1 || LOBYTE(wLanguage) == 13;
  if (pbRightToLeft) *pbRightToLeft = bRtl;
  if (bRtl) return 1149;
  return dwWindowsMajor > 5 ? 830 : 836;
}

CSearchPrinterPage* CSearchPrinterPage::FromWindow(HWND hWnd) {
  return hWnd ? reinterpret_cast<CSearchPrinterPage*>(GetWindowLongPtrW(hWnd, DWLP_USER)) : nullptr;
}

bool CSearchPrinterPage::CreatePage(HWND hHost, HINSTANCE hTemplates, CApiPrinterData* pData, int nRunMode,
                                    CFavoritePrinterPage* pFavorites) {
  m_hHost = hHost;
  m_hTemplates = hTemplates;
  m_pData = pData;
  m_nRunMode = nRunMode;
  m_pFavorites = pFavorites;
  m_wLanguage = SelectionLanguage(pData);
  const INT nTemplate = ChooseTemplate(m_wLanguage, WindowsMajor(), &m_bRightToLeft);
  m_pWorker = std::make_unique<CSearchWorker>(pData, &m_snmp);
  m_hWnd = CreateDialogParamW(hTemplates, MAKEINTRESOURCEW(nTemplate), hHost, &CSearchPrinterPage::DlgProc,
                              reinterpret_cast<LPARAM>(this));
  if (!m_hWnd) {
    DebugPrint("CSearchPrinterPage::CreatePage(): the page template %d could not be created\n", nTemplate);
    return false;
  }
  PlaceOnHostFrame(m_hWnd, hHost);
  return true;
}

void PlaceOnHostFrame(HWND hPage, HWND hHost) {
  HWND hFrame = hHost ? GetDlgItem(hHost, kIdHostFrame) : nullptr;
  if (!hFrame) return;
  RECT r{};
  GetWindowRect(hFrame, &r);
  POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(nullptr, hHost, pts, 2);
  SetWindowPos(hPage, nullptr, pts[0].x, pts[0].y, pts[1].x - pts[0].x, pts[1].y - pts[0].y,
               SWP_NOZORDER | SWP_NOREDRAW);
}

void CSearchPrinterPage::Destroy() {
  if (m_hWnd) {
    DestroyWindow(m_hWnd);  // WM_DESTROY ends the search
    m_hWnd = nullptr;
  }
  if (m_pWorker) m_pWorker->Destroy();
  m_pWorker.reset();
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = nullptr;
  FreeHeaderSortMarks(&m_hSortAscending, &m_hSortDescending);
  m_models.clear();
}

INT_PTR CSearchPrinterPage::DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CSearchPrinterPage*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    self->m_hWnd = hWnd;
    self->OnInitDialog();
    return FALSE;
  }
  CSearchPrinterPage* self = FromWindow(hWnd);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      self->OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      self->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_UPD_DEVICEFOUND:
      if (self->m_pWorker) self->m_pWorker->OnDeviceFound(wParam, lParam);
      return TRUE;
    case WM_UPD_DISCOVERYDONE:
      if (self->m_pWorker) self->m_pWorker->OnDiscoveryDone();
      return TRUE;
    case WM_UPD_RESULT:
      self->OnResult(reinterpret_cast<SearchResultRecord*>(wParam));
      return TRUE;
    case WM_UPD_SEARCHDONE:
      self->OnSearchDone();
      return TRUE;
    case WM_DESTROY:
      if (self->m_pWorker) self->m_pWorker->Destroy();
      self->m_nSortColumn = 10;
      SetWindowLongPtrW(hWnd, DWLP_USER, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

std::u16string CSearchPrinterPage::String(UINT id) const {
  WCHAR sz[kTextChars] = {};
  if (m_pData) m_pData->GetString(id, sz, kTextChars, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, kTextChars));
}

std::u16string CSearchPrinterPage::Widen(const std::string& text) const {
  if (text.empty()) return {};
  if (m_uCodePage == 0) {
    std::u16string out;
    for (char c : text) out.push_back(static_cast<unsigned char>(c));
    return out;
  }
  std::u16string out(text.size(), u'\0');
  const int n = MultiByteToWideChar(m_uCodePage, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                    static_cast<int>(out.size()));
  if (n <= 0) {
    DebugPrint("CSearchPrinterPage: a text could not be converted\n");
    return {};
  }
  out.resize(static_cast<size_t>(n));
  return out;
}

void CSearchPrinterPage::OnInitDialog() {
  m_hList = GetDlgItem(m_hWnd, kIdResultList);
  m_hProgress = GetDlgItem(m_hWnd, kIdProgress);
  // Texts and the page font.
  zv::ui::DialogFontDesc desc{};
  zv::ui::GetDialogFont(m_wLanguage, WindowsMajor() > 5, &desc);
  if (!m_bRightToLeft) m_hFont = zv::ui::CreateFontFromDesc(desc);
  if (const UINT cp = CodePageOfLanguage(m_wLanguage)) m_uCodePage = cp;
  for (const ControlText& t : kControlTexts) {
    HWND h = GetDlgItem(m_hWnd, t.nId);
    if (!h) continue;
    SetWindowTextW(h, String(t.uString).c_str());
    if (m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  }
  m_title = String(kStrTitle);
  SetWindowTextW(m_hWnd, m_title.c_str());
  HWND hEdit = GetDlgItem(m_hWnd, kIdAddressEdit);
  if (hEdit) {
    if (m_hFont && !(m_wLanguage == 30 && WindowsMajor() > 5))
      SendMessageW(hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    SetWindowTextW(hEdit, String(kStrHint).c_str());
  }
  for (int id : {kIdRefresh, kIdSave, kIdAdd, kIdCheckConnection}) Enable(id, false);
  if (m_hList) {
    SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    if (m_hFont) SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  }
  InitCommonControls();
  // The discovery library of the driver folder.
  if (m_pWorker && !m_pWorker->LoadDiscoveryLibrary())
    DebugPrint("CSearchPrinterPage: the discovery library could not be loaded\n");
  if (m_pWorker) m_pWorker->Attach(m_hWnd);
  // The model list and the columns; without them the page goes no further.
  const std::u16string listFile = ModelListFile(m_pData);
  const LPCWSTR pszFolder = m_pData ? m_pData->GetDriverDirectory() : nullptr;
  if (listFile.empty() || !pszFolder || !zv::autoconfig::LoadModelList(pszFolder, listFile.c_str(), &m_models) ||
      !CreateColumns()) {
    DebugPrint("CSearchPrinterPage: the model list or the columns could not be set up\n");
    return;
  }
  if (m_pData) m_bOem = ::ModelHeader(m_pData->GetModelHeader()).Has(model_header::kOemModel);
  m_bOldHeaderMarks = LoadHeaderSortMarks(m_hTemplates, &m_hSortAscending, &m_hSortDescending);
  constexpr ButtonTip kTips[] = {{kIdSave, 8463}, {kIdAdd, 8464}, {kIdCheckConnection, 8468}, {kIdRefresh, 8467}};
  m_hTips = CreateButtonTips(m_hWnd, m_pData, kTips, static_cast<int>(std::size(kTips)));
  if (m_pData) zv::ui::AdjustDialogLayout(m_hWnd, 830, m_pData);
  // Enter on Save, Add and Check Connection runs them; Refresh only passes Tab on.
  for (int id : {kIdSave, kIdAdd, kIdCheckConnection}) HandleButtonKeys(m_hWnd, id, true);
  HandleButtonKeys(m_hWnd, kIdRefresh, false);
  // The stored host-name option.
  DWORD dw = 0, cb = sizeof dw;
  m_bUseHostNames = m_pData && m_pData->GetPrinterRegData("ZvUpdSearchUseHostName", &dw, &cb) && cb != 0 && dw == 1;
  if (m_pWorker) m_pWorker->SetUseHostNames(m_bUseHostNames);
  CheckDlgButton(m_hWnd, kIdUseHostName, m_bUseHostNames ? BST_CHECKED : BST_UNCHECKED);
  Enable(kIdUseHostName, false);
  m_bInitialised = true;
}

bool CSearchPrinterPage::CreateColumns() {
  if (!m_hList) return false;
  const std::u16string titles[3] = {String(8406), String(8407), String(8426)};
  return InsertListColumns(m_hList, titles, {100, 170, 150});
}

void CSearchPrinterPage::Enable(int nId, bool bEnable) {
  if (HWND h = m_hWnd ? GetDlgItem(m_hWnd, nId) : nullptr) EnableWindow(h, bEnable ? TRUE : FALSE);
}

void CSearchPrinterPage::EnableHostOk(bool bEnable) {
  if (HWND h = m_hHost ? GetDlgItem(m_hHost, IDOK) : nullptr) EnableWindow(h, bEnable ? TRUE : FALSE);
}

void CSearchPrinterPage::ShowPage(bool bShowAllModels, const SnmpSettings& snmp) {
  m_bShowAllModels = bShowAllModels;
  // New settings are taken only while no search is adding rows, before a
  // search this show starts.
  if (m_nRowCounter == 0) {
    zv::autoconfig::WipeSnmpSettings(&m_snmp);
    m_snmp = snmp;
  }
  EnableHostOk(m_bOkAllowed);
  ShowWindow(m_hWnd, SW_SHOW);
  if (!m_bSearchMode) return;
  const int nSel = m_hList ? static_cast<int>(SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                           LVNI_SELECTED | LVNI_FOCUSED))
                           : -1;
  if (nSel < 0) SetFocus(GetDlgItem(m_hWnd, kIdSearchRadio));
  CheckRadioButton(m_hWnd, kIdAddressRadio, kIdSearchRadio, kIdSearchRadio);
  if (!m_bFirstSearch) SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kIdSearchRadio, BN_CLICKED), 0);
}

void CSearchPrinterPage::HidePage() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

void CSearchPrinterPage::OnCommand(int nId, int nCode) {
  switch (nId) {
    case kIdSearchRadio:
      if (nCode == BN_CLICKED) EnterSearchMode();
      break;
    case kIdAddressRadio:
      if (nCode == BN_CLICKED) EnterAddressMode();
      break;
    case kIdAddressEdit:
      if (nCode == EN_CHANGE && !m_bSearchMode) EntryTest(true);
      break;
    case kIdCheckConnection:
      if (nCode == BN_CLICKED) OnCheckConnection();
      break;
    case kIdSave:
      if (nCode == BN_CLICKED) OnSave();
      break;
    case kIdAdd:
      if (nCode == BN_CLICKED) OnAddFavorite();
      break;
    case kIdRefresh:
      if (nCode == BN_CLICKED) OnRefresh();
      break;
    case kIdUseHostName:
      if (nCode == BN_CLICKED) OnUseHostNameAsPort();
      break;
    case 0xFFFF:
      AddCurrentToFavoriteData();
      break;
    default:
      break;
  }
}

void CSearchPrinterPage::ClearInformation() {
  for (int id : kInfoLines) SetDlgItemTextW(m_hWnd, id, u"");
}

void CSearchPrinterPage::EnterSearchMode() {
  m_bSearchMode = true;
  ClearInformation();
  m_bOkAllowed = false;
  EnableHostOk(false);
  Enable(kIdAddressEdit, false);
  Enable(kIdCheckConnection, false);
  if (!m_bSearching) {
    Enable(kIdRefresh, true);
    Enable(kIdUseHostName, true);
  }
  if (m_hList && SendMessageW(m_hList, LVM_GETSELECTEDCOUNT, 0, 0) == 0) {
    Enable(kIdSave, false);
    Enable(kIdAdd, false);
  }
  Enable(kIdResultList, true);
  if (!m_bFirstSearch && m_bInitialised) {
    if (m_hList) SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
    m_nRowCounter = 0;
    StartProgress();
    if (m_pWorker) m_pWorker->StartSearch();
    m_bFirstSearch = true;
  }
}

void CSearchPrinterPage::EnterAddressMode() {
  m_bSearchMode = false;
  ClearInformation();
  if (m_hList) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    SendMessageW(m_hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  }
  Enable(kIdAddressEdit, true);
  for (int id : {kIdRefresh, kIdResultList, kIdSave, kIdAdd, kIdUseHostName}) Enable(id, false);
  HWND hEdit = GetDlgItem(m_hWnd, kIdAddressEdit);
  SetFocus(hEdit);
  SendMessageW(hEdit, EM_SETSEL, 0, -1);
  EntryTest(false);
}

std::u16string CSearchPrinterPage::ItemText(int nId) const {
  WCHAR sz[kTextChars] = {};
  GetDlgItemTextW(m_hWnd, nId, sz, kTextChars);
  return std::u16string(sz, zv::StrLenN(sz, kTextChars));
}

void CSearchPrinterPage::EntryTest(bool bChange) {
  const std::u16string text = ItemText(kIdAddressEdit);
  const bool bValid = !text.empty() && text != String(kStrHint);
  m_bOkAllowed = bValid;
  EnableHostOk(bValid);
  Enable(kIdCheckConnection, bValid);
  if (bChange) {
    if (bValid) ClearInformation();
    Enable(kIdSave, false);
    Enable(kIdAdd, false);
  }
}

void CSearchPrinterPage::StartProgress() {
  m_bSearching = true;
  Enable(kIdRefresh, false);
  Enable(kIdUseHostName, false);
  if (m_pWorker) m_pWorker->SetMarqueeRunning(true);
  if (!m_hProgress) return;
  SetWindowLongW(m_hProgress, GWL_STYLE, GetWindowLongW(m_hProgress, GWL_STYLE) | PBS_MARQUEE);
  SendMessageW(m_hProgress, PBM_SETMARQUEE, TRUE, 50);
}

void CSearchPrinterPage::StopProgress() {
  if (m_hProgress) {
    SendMessageW(m_hProgress, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongW(m_hProgress, GWL_STYLE, GetWindowLongW(m_hProgress, GWL_STYLE) & ~static_cast<LONG>(PBS_MARQUEE));
  }
  m_bSearching = false;
  if (m_pWorker) m_pWorker->SetMarqueeRunning(false);
  if (m_bSearchMode) {
    Enable(kIdRefresh, true);
    Enable(kIdUseHostName, true);
  }
}

void CSearchPrinterPage::InsertRow(const std::u16string& model, const std::u16string& name, UINT uType) {
  if (!m_hList) return;
  const std::u16string texts[3] = {model, name, String(uType)};
  if (InsertListRow(m_hList, m_nRowCounter, texts) < 0) return;
  ++m_nRowCounter;
}

void CSearchPrinterPage::OnResult(SearchResultRecord* pRecord) {
  if (!pRecord) return;
  const std::string model(pRecord->szModel, strnlen(pRecord->szModel, kTextBytes));
  const std::string name(pRecord->szName, strnlen(pRecord->szName, kTextBytes));
  const bool bColour = pRecord->bColour != 0;
  FreeResultRecord(pRecord);
  if (name.empty()) return;
  const INT nKind = zv::autoconfig::FindModelKind(m_models, model.c_str());
  const UINT uByDevice = bColour ? kStrTypeColour : kStrTypeMono;
  switch (nKind) {
    case 1: InsertRow(Widen(model), Widen(name), kStrTypeColour); break;
    case 2: InsertRow(Widen(model), Widen(name), kStrTypeMono); break;
    case 3: InsertRow(Widen(model), Widen(name), uByDevice); break;
    default:
      DebugPrint("UPD ALL MODEL szModel = %s szIpAddr = %s\n", model.c_str(), name.c_str());
      if (m_bShowAllModels) InsertRow(Widen(model), Widen(name), uByDevice);
      break;
  }
}

void CSearchPrinterPage::OnSearchDone() {
  m_nRowCounter = 0;
  StopProgress();
}

std::u16string CSearchPrinterPage::RowText(int nRow, int nColumn) const {
  return ListCellText(m_hList, nRow, nColumn, kTextChars);
}

std::vector<std::vector<std::u16string>> CSearchPrinterPage::Rows() const {
  std::vector<std::vector<std::u16string>> rows;
  if (!m_hList) return rows;
  const int n = static_cast<int>(SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) rows.push_back({RowText(i, 0), RowText(i, 1), RowText(i, 2)});
  return rows;
}

void CSearchPrinterPage::OnNotify(const NMHDR* pHdr) {
  if (!pHdr || pHdr->idFrom != static_cast<UINT_PTR>(kIdResultList)) return;
  if (pHdr->code == LVN_ITEMCHANGED) {
    const auto* pList = reinterpret_cast<const NMLISTVIEW*>(pHdr);
    if (pList->uChanged & LVIF_STATE) OnSelectionChanged();
  } else if (pHdr->code == LVN_COLUMNCLICK) {
    SortByColumn(reinterpret_cast<const NMLISTVIEW*>(pHdr)->iSubItem);
  }
}

void CSearchPrinterPage::OnSelectionChanged() {
  ClearInformation();
  if (!m_hList) return;
  const int nRow = static_cast<int>(
      SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED));
  if (nRow < 0 || SendMessageW(m_hList, LVM_GETSELECTEDCOUNT, 0, 0) != 1) return;
  const std::u16string model = RowText(nRow, 0), name = RowText(nRow, 1), type = RowText(nRow, 2);
  std::u16string address = name;
  if (m_bUseHostNames) {
    HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    std::string found;
    address = m_pWorker && m_pWorker->FindAddressOfHost(Narrow(name), &found) ? Widen(found) : std::u16string();
    SetCursor(hOld);
  }
  ShowDeviceInformation(model, address, type == String(kStrTypeColour));
  Enable(kIdSave, true);
  Enable(kIdAdd, true);
  EnableHostOk(true);
  m_bOkAllowed = true;
}

std::string CSearchPrinterPage::Narrow(const std::u16string& text) const {
  if (text.empty()) return {};
  if (m_uCodePage == 0) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
  }
  std::string out(text.size() * 4, '\0');
  const int n = WideCharToMultiByte(m_uCodePage, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

void CSearchPrinterPage::ShowDeviceInformation(const std::u16string& model, const std::u16string& address,
                                               bool bColour) {
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  m_device = DeviceEntry{};
  m_device.model = FieldText(model);
  m_device.address = FieldText(address);
  m_device.portName = m_device.address;
  {
    CDeviceQuery query(m_pData, &m_snmp);
    query.QuerySearchDetails(&m_device, bColour);
  }
  if (m_bUseHostNames) m_device.portName = m_device.hostName;
  WriteInformation();
  SetCursor(hOld);
}

void CSearchPrinterPage::WriteInformation() {
  const std::u16string* values[8] = {&m_device.address, &m_device.hostName, &m_device.model, &m_device.contact,
                                      &m_device.location, &m_device.serial, &m_device.type, &m_device.status};
  for (int i = 0; i < 8; ++i) {
    const std::u16string label = String(kInfoLabels[i]);
    const std::u16string line = (m_bRightToLeft && i == 0) ? *values[i] + u" :" + label : label + u": " + *values[i];
    HWND h = GetDlgItem(m_hWnd, kInfoLines[i]);
    if (!h) continue;
    if (m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    SetWindowTextW(h, line.c_str());
  }
}

int CSearchPrinterPage::CompareRows(LPARAM lItem1, LPARAM lItem2, int nColumn) const {
  if (!m_hList || nColumn < 0 || nColumn > 2) return 0;
  auto textOf = [&](LPARAM lItem) {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = lItem;
    const int nRow = static_cast<int>(
        SendMessageW(m_hList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    return nRow < 0 ? std::u16string() : LowerAscii(RowText(nRow, nColumn));
  };
  const std::u16string a = textOf(lItem1), b = textOf(lItem2);
  const int r = a < b ? -1 : (b < a ? 1 : 0);
  return m_bDescending[nColumn] ? -r : r;
}

void CSearchPrinterPage::SortByColumn(int nColumn) {
  if (nColumn < 0 || nColumn > 2 || !m_hList) return;
  const bool bWas = m_nSortColumn == nColumn ? !m_bDescending[nColumn] : false;
  for (bool& b : m_bDescending) b = false;
  m_bDescending[nColumn] = bWas;
  m_nSortColumn = nColumn;
  SortContext ctx{this, nColumn};
  SendMessageW(m_hList, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&ctx), reinterpret_cast<LPARAM>(&CompareCallback));
  SetSortIndicator();
}

void CSearchPrinterPage::SetSortIndicator() {
  HWND hHeader = reinterpret_cast<HWND>(SendMessageW(m_hList, LVM_GETHEADER, 0, 0));
  if (!hHeader) return;
  for (int i = 0; i < 3; ++i)
    SetHeaderSortMark(hHeader, i, i == m_nSortColumn, m_bDescending[i], m_bOldHeaderMarks, m_hSortAscending,
                      m_hSortDescending);
}

}  // namespace zv::selection
