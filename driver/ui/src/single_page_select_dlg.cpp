// The one-page printer selection dialog.
#include "ui/single_page_select_dlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "framework/autoconfig_network.h"
#include "framework/snmp_objects.h"
#include "framework/universal_driver.h"
#include "framework/context_help.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/commctrl_header.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_progress.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/threads.h"
#include "platform/strings.h"
#include "platform/winsock.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "selection_support.h"
#include "ui/device_query.h"
#include "ui/entry_points.h"
#include "ui/process_state.h"
#include "ui/save_printer_dlg.h"

namespace zv::selection {

namespace {

constexpr int kChars = 260;
constexpr DWORD kEchoTimeoutMs = 2000;

constexpr UINT kStrPlaceholder = 8404;
constexpr UINT kStrCaption = 8410;
constexpr UINT kStrModelLabel = 8421;
constexpr UINT kStrBadAddress = 8429;
constexpr UINT kStrNoAnswer = 8430;
// The labels of the six Information lines.
constexpr UINT kInfoLabels[6] = {8420, 8415, 8421, 8422, 8423, 8424};

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::u16string Widen(const std::string& text) {
  std::u16string out;
  for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

// The dialog object of the one dialog open in the process.
CSinglePageSelectDlg* g_pCurrent = nullptr;

}  // namespace

CSinglePageSelectDlg::CSinglePageSelectDlg() { g_pCurrent = this; }

CSinglePageSelectDlg::~CSinglePageSelectDlg() {
  StopSearch();
  WaitForWorker();
  if (m_hDiscover) FreeLibrary(m_hDiscover);
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

INT CSinglePageSelectDlg::ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft) {
  const BYTE bPrimary = LOBYTE(wLanguage);
  const bool bRtl = bPrimary == 1 || bPrimary == 13;
  if (pbRightToLeft) *pbRightToLeft = bRtl;
  if (bRtl) return 827;
  return bVistaOrLater ? 135 : 134;
}

INT_PTR CSinglePageSelectDlg::DoModal(HWND hParent, HINSTANCE hInstance, CApiPrinterData* pData, UINT nCallerFlag) {
  m_hParent = hParent;
  m_hInstance = hInstance;
  m_pData = pData;
  m_nCallerFlag = nCallerFlag;
  m_portName.clear();
  m_addedPrinter.clear();
  g_pCurrent = this;
  m_wLanguage = pData ? pData->GetLanguageId() : 9;
  const INT nTemplate = ChooseTemplate(m_wLanguage, zv::ui::IsWinVistaOrLater(), &m_bRightToLeft);
  const INT_PTR rc = DialogBoxParamW(hInstance, MAKEINTRESOURCEW(nTemplate), hParent,
                                     &CSinglePageSelectDlg::DialogProc, reinterpret_cast<LPARAM>(this));
  return rc == 1 ? 1 : 0;
}

INT_PTR CSinglePageSelectDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CSinglePageSelectDlg* self = g_pCurrent;
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->m_hWnd = hWnd;
      self->OnInitDialog();
      return FALSE;
    case WM_COMMAND:
      self->OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hWnd, &ps);
      self->OnPaint(hdc);
      EndPaint(hWnd, &ps);
      return TRUE;
    }
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam));
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      FreeHeaderSortMarks(&self->m_hSortAscending, &self->m_hSortDescending);
      for (HFONT* p : {&self->m_hTextFont, &self->m_hFieldFont}) {
        if (*p) DeleteObject(*p);
        *p = nullptr;
      }
      return FALSE;
    case WM_NOTIFY:
      self->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return FALSE;
    case kSpsFoundIPv4:
    case kSpsFoundIPv6:
      self->OnDeviceFound(reinterpret_cast<const char*>(wParam), reinterpret_cast<const char*>(lParam));
      return TRUE;
    case kSpsSearchEnded:
      self->StopProgress();
      return TRUE;
    default:
      return FALSE;
  }
}

std::u16string CSinglePageSelectDlg::String(UINT id) const {
  WCHAR sz[kChars] = {};
  if (m_pData) m_pData->GetString(id, sz, kChars, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, kChars));
}

std::u16string CSinglePageSelectDlg::EditText() const {
  WCHAR sz[kChars] = {};
  GetDlgItemTextW(m_hWnd, kIdSpsAddressEdit, sz, kChars);
  return std::u16string(sz, zv::StrLenN(sz, kChars));
}

std::u16string CSinglePageSelectDlg::LabelLine(UINT idLabel, const std::u16string& value) const {
  const std::u16string label = String(idLabel);
  return m_bRightToLeft ? value + u" :" + label : label + u": " + value;
}

void CSinglePageSelectDlg::SetFieldFont(int nId) {
  if (HWND h = GetDlgItem(m_hWnd, nId); h && m_hFieldFont)
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFieldFont), FALSE);
}

void CSinglePageSelectDlg::ClearInformation() {
  for (int id : kSpsInfoLines) SetDlgItemTextW(m_hWnd, id, u"");
}

void CSinglePageSelectDlg::ClearListSelection() {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessageW(m_hWnd, kIdSpsList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

void CSinglePageSelectDlg::ShowOfflineInformation(const std::u16string& name, const std::u16string& address) {
  for (size_t i = 0; i < std::size(kSpsInfoLines); ++i) {
    std::u16string value;
    if (kSpsInfoLines[i] == 1020) value = address;
    if (kSpsInfoLines[i] == 1024) value = name;
    SetDlgItemTextW(m_hWnd, kSpsInfoLines[i], LabelLine(kInfoLabels[i], value).c_str());
  }
}

void CSinglePageSelectDlg::ShowDeviceInformation(const std::u16string& model, const std::u16string& address) {
  const std::string host = Narrow(address);
  DebugPrint("CSinglePageSelectDlg::ShowDeviceInformation(): %s\n", host.c_str());
  CDeviceQuery query(m_pData, nullptr);
  query.Open();
  std::string name = query.Ask(host, zv::snmp::kHostName, 4, true);
  if (name.empty()) name = query.Ask(host, zv::snmp::kSecondHostName, 4, true);
  const std::u16string values[6] = {address,
                                    query.ReplyText(name),
                                    model,
                                    query.ReplyText(query.Ask(host, kSysContact, 4, true)),
                                    query.ReplyText(query.Ask(host, kSysLocation, 4, true)),
                                    query.ReplyText(query.Ask(host, zv::snmp::kSerialNumber, 4, true))};
  query.Close();
  for (size_t i = 0; i < std::size(kSpsInfoLines); ++i) {
    SetDlgItemTextW(m_hWnd, kSpsInfoLines[i], LabelLine(kInfoLabels[i], values[i]).c_str());
    SetFieldFont(kSpsInfoLines[i]);
  }
}

std::u16string CSinglePageSelectDlg::LastKnownHost() {
  zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSinglePageSelectionNetwork, m_pData);
  CHAR sz[zv::autoconfig::kPortAddressBytes] = {};
  net.GetPortAddress(Narrow(m_lastPort).c_str(), sz);
  std::u16string host;
  for (size_t i = 0; i < sizeof sz && sz[i]; ++i) host += static_cast<char16_t>(static_cast<unsigned char>(sz[i]));
  return host.empty() ? m_lastPort : host;
}

bool CSinglePageSelectDlg::Reachable(const std::u16string& host) {
  zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSinglePageSelectionNetwork, m_pData);
  // Without the echo functions the device counts as reachable.
  if (!net.InitPing()) return true;
  return net.Ping(Narrow(host).c_str(), kEchoTimeoutMs);
}

void CSinglePageSelectDlg::OnInitDialog() {
  static constexpr zv::ui::DlgControlString kTexts[] = {
      {kIdSpsTitle, 8400},   {kIdSpsPrompt, 8401},   {kIdSpsLastKnown, 8425}, {kIdSpsAddress, 8402},
      {kIdSpsSearch, 8405},  {kIdSpsAddPrinter, 8417}, {kIdSpsRefresh, 8409}, {kIdSpsInfoGroup, 8408},
      {IDOK, 915},           {IDCANCEL, 916}};
  WCHAR szCaption[kChars] = {};
  const zv::ui::DlgCaptionString caption{kStrCaption, szCaption, kChars};
  zv::ui::HelperStringsFont font;
  font.wLanguage = m_wLanguage;
  font.bVista = zv::ui::IsWinVistaOrLater();
  font.bRightToLeft = m_bRightToLeft;
  zv::ui::LoadDlgStrings(m_hWnd, m_pData, kTexts, static_cast<INT>(std::size(kTexts)), &caption, 1, font);
  if (!m_bRightToLeft) {
    // The texts take the second face; the address box, the last known line,
    // the list and the Information lines the first.
    zv::ui::DialogFontDesc desc{};
    zv::ui::GetDialogFont(m_wLanguage, zv::ui::IsWinVistaOrLater(), &desc);
    m_hTextFont = zv::ui::CreateFontFromDesc(desc);
    zv::StrCopy(desc.szSecondFace, std::size(desc.szSecondFace),
                std::u16string_view(desc.szFirstFace, zv::StrLenN(desc.szFirstFace, std::size(desc.szFirstFace) - 1)));
    m_hFieldFont = zv::ui::CreateFontFromDesc(desc);
    for (const zv::ui::DlgControlString& t : kTexts)
      if (HWND h = GetDlgItem(m_hWnd, t.wCtrlId); h && m_hTextFont)
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hTextFont), FALSE);
    for (int id : {kIdSpsAddressEdit, kIdSpsLastKnownLine, kIdSpsList}) SetFieldFont(id);
    for (int id : kSpsInfoLines) SetFieldFont(id);
  }
  m_caption = szCaption;
  SetWindowTextW(m_hWnd, m_caption.c_str());
  SetDlgItemTextW(m_hWnd, kIdSpsAddressEdit, String(kStrPlaceholder).c_str());
  EnableWindow(GetDlgItem(m_hWnd, kIdSpsRefresh), FALSE);
  m_bOem = m_pData && ::ModelHeader(m_pData->GetModelHeader()).Has(model_header::kSecondHelpSeries);
  // The sort marks of older common controls come from the dialog's module.
  m_bOldHeaderMarks =
      LoadHeaderSortMarks(m_hInstance ? m_hInstance : reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_hWnd, GWLP_HINSTANCE)),
                          &m_hSortAscending, &m_hSortDescending);

  // The last known printer, when both of its values hold text.
  DWORD cbName = 0, cbPort = 0;
  if (m_pData) {
    m_pData->GetPrinterRegData("UniversalLastKnownPrinterName", nullptr, &cbName);
    m_pData->GetPrinterRegData("UniversalLastKnownPrinterPort", nullptr, &cbPort);
  }
  auto read = [&](const char* name, DWORD cb) {
    std::vector<BYTE> b(cb + 2, 0);
    DWORD got = cb;
    if (!m_pData->GetPrinterRegData(name, b.data(), &got)) return std::u16string();
    const auto* p = reinterpret_cast<const char16_t*>(b.data());
    return std::u16string(p, zv::StrLenN(p, std::min<size_t>(got / 2, kChars - 1)));
  };
  if (cbName < 3 || cbPort < 3) {
    const std::u16string label = String(kStrModelLabel);
    SetDlgItemTextW(m_hWnd, kIdSpsLastKnownLine, (m_bRightToLeft ? u":" + label : label + u":").c_str());
    CheckRadioButton(m_hWnd, kIdSpsAddress, kIdSpsLastKnown, kIdSpsAddress);
    m_nMode = kModeAddress;
    HWND hEdit = GetDlgItem(m_hWnd, kIdSpsAddressEdit);
    SetFocus(hEdit);
    SendMessageW(hEdit, EM_SETSEL, 0, -1);
    EnableWindow(GetDlgItem(m_hWnd, kIdSpsLastKnownLine), FALSE);
    EnableWindow(GetDlgItem(m_hWnd, kIdSpsLastKnown), FALSE);
    EnableWindow(GetDlgItem(m_hWnd, IDOK), FALSE);
  } else {
    m_lastName = read("UniversalLastKnownPrinterName", cbName);
    m_lastPort = read("UniversalLastKnownPrinterPort", cbPort);
    const char16_t* pszDriver = m_pData->GetDriverName();
    if (pszDriver && *pszDriver && m_lastName.find(pszDriver) != std::u16string::npos) m_lastName = m_lastPort;
    SetDlgItemTextW(m_hWnd, kIdSpsLastKnownLine, LabelLine(kStrModelLabel, m_lastName).c_str());
    CheckRadioButton(m_hWnd, kIdSpsAddress, kIdSpsLastKnown, kIdSpsLastKnown);
    m_nMode = kModeLastKnown;
    const std::u16string host = LastKnownHost();
    m_bLastReachable = Reachable(host);
    if (m_bLastReachable)
      ShowDeviceInformation(m_lastName, host);
    else
      ShowOfflineInformation(m_lastName, host);
    EnableWindow(GetDlgItem(m_hWnd, IDOK), TRUE);
    EnableWindow(GetDlgItem(m_hWnd, kIdSpsAddressEdit), FALSE);
  }
  SendDlgItemMessageW(m_hWnd, kIdSpsList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  EnableWindow(GetDlgItem(m_hWnd, kIdSpsList), FALSE);
  const bool bCluster = m_pData && m_pData->IsClusterPrinter();
  if (!zv::ui::IsWinVistaOrLater() || bCluster) ShowWindow(GetDlgItem(m_hWnd, kIdSpsProgress), SW_HIDE);

  // The discovery library and the supported-model list of the driver
  // folder; without the list no columns are made and no device is listed.
  const std::u16string folder = DriverFolder();
  if (!m_hDiscover && !folder.empty()) m_hDiscover = LoadLibraryW((folder + zv::snmp::kLibraryFile).c_str());
  if (!zv::autoconfig::LoadModelList(folder.c_str(), ModelListFile(m_pData).c_str(), &m_models)) {
    DebugPrint("CSinglePageSelectDlg: the model list could not be read\n");
    return;
  }
  if (SetupColumns()) AdjustLayoutForLanguage();
}

std::u16string CSinglePageSelectDlg::DriverFolder() const { return DiscoveryFolder(m_pData); }

void CSinglePageSelectDlg::AdjustLayoutForLanguage() {
  const BYTE bPrimary = LOBYTE(m_wLanguage);
  if (bPrimary == 8) {
    zv::ui::ResizeDlgItemBy(m_hWnd, kIdSpsAddressEdit, 100, 0);
  } else if (bPrimary == 24) {
    zv::ui::ResizeDlgItemBy(m_hWnd, kIdSpsProgress, -20, 0);
    zv::ui::ResizeDlgItemBy(m_hWnd, kIdSpsRefresh, 20, 0);
    zv::ui::MoveDlgItemBy(m_hWnd, kIdSpsRefresh, -20, 0);
  }
}

bool CSinglePageSelectDlg::SetupColumns() {
  HWND hList = GetDlgItem(m_hWnd, kIdSpsList);
  int widths[3] = {120, 220, 150};
  // A list narrower than the three columns takes it from the address
  // column, whose texts are the shortest.
  RECT rc{};
  GetClientRect(hList, &rc);
  const int width = rc.right - rc.left - GetSystemMetrics(SM_CXVSCROLL);
  if (width > 0 && width < 490) widths[1] = std::max(80, width - 270);
  const std::u16string titles[3] = {String(8406), String(8407), String(8426)};
  if (!InsertListColumns(hList, titles, widths)) return false;
  for (bool& b : m_bSortFlags) b = false;
  return true;
}

void CSinglePageSelectDlg::StartProgress() {
  HWND h = GetDlgItem(m_hWnd, kIdSpsProgress);
  SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) | PBS_MARQUEE);
  SendMessageW(h, PBM_SETMARQUEE, TRUE, 50);
  m_bProgress = true;
}

void CSinglePageSelectDlg::StopProgress() {
  HWND h = GetDlgItem(m_hWnd, kIdSpsProgress);
  SendMessageW(h, PBM_SETMARQUEE, FALSE, 0);
  SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE) & ~static_cast<LONG_PTR>(PBS_MARQUEE));
  m_bProgress = false;
  if (m_nMode == kModeSearch) EnableWindow(GetDlgItem(m_hWnd, kIdSpsRefresh), TRUE);
}

void CSinglePageSelectDlg::StartSearch() {
  if (m_hDiscover) {
    m_pfnDiscover = reinterpret_cast<PFN_DiscoverSnmp>(GetProcAddress(m_hDiscover, zv::snmp::kDiscoverSnmpExport));
    m_pfnIPv6 = reinterpret_cast<PFN_IsIPv6Supported>(GetProcAddress(m_hDiscover, zv::snmp::kIsIPv6SupportedExport));
    m_pfnStop = reinterpret_cast<PFN_StopDiscoverSnmp>(GetProcAddress(m_hDiscover, zv::snmp::kStopDiscoverSnmpExport));
    if (!m_pfnDiscover) DebugPrint("ADDPORT Fail 0\n");
    // Refresh waits for the passes.
    if (m_pfnDiscover) EnableWindow(GetDlgItem(m_hWnd, kIdSpsRefresh), FALSE);
    m_hWorker = CreateThread(nullptr, 0, &CSinglePageSelectDlg::WorkerProc, this, 0, nullptr);
  }
  // Without the library (or a thread) the search ends at once.
  if (!m_hWorker) PostMessageW(m_hWnd, kSpsSearchEnded, 0, 0);
}

DWORD CSinglePageSelectDlg::WorkerProc(LPVOID p) {
  auto* self = static_cast<CSinglePageSelectDlg*>(p);
  HWND hWnd = self->m_hWnd;
  if (self->m_pfnDiscover) {
    const bool bIPv6 = self->m_pfnIPv6 && self->m_pfnIPv6() != 0;
    if (bIPv6 && zv::ui::IsWinVistaOrLater() && !self->m_bCancelled)
      self->m_pfnDiscover(hWnd, kSpsFoundIPv6, zv::snmp::kDiscoverWaitMs, 1);
    if (!self->m_bCancelled) self->m_pfnDiscover(hWnd, kSpsFoundIPv4, zv::snmp::kDiscoverWaitMs, 0);
  }
  if (IsWindow(hWnd)) PostMessageW(hWnd, kSpsSearchEnded, 0, 0);
  return 0;
}

void CSinglePageSelectDlg::StopSearch() {
  if (m_hWorker && m_pfnStop) m_pfnStop();
}

void CSinglePageSelectDlg::WaitForWorker() {
  if (!m_hWorker) return;
  // The library tells of each device with a message the worker waits on:
  // those sent meanwhile are answered.
  while (WaitForSingleObject(m_hWorker, 20) == WAIT_TIMEOUT) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  CloseHandle(m_hWorker);
  m_hWorker = nullptr;
}

bool CSinglePageSelectDlg::IsColorDevice(const std::string& address) {
  CDeviceQuery query(m_pData, nullptr);
  // The supply's kind as a number: 3 is toner.
  return DecodeNumber(query.Ask(address, kThirdSupply, 2, true), false) == 3;
}

void CSinglePageSelectDlg::OnDeviceFound(const char* pszAddress, const char* pszModel) {
  if (!pszAddress || !pszModel) return;
  const std::string address(pszAddress, strnlen(pszAddress, kChars - 1));
  const std::string model(pszModel, strnlen(pszModel, kChars - 1));
  const INT kind = zv::autoconfig::FindModelKind(m_models, model.c_str());
  if (kind == 0) return;
  const bool bColour = kind == 1 || (kind == 3 && IsColorDevice(address));
  const std::u16string texts[3] = {Widen(model), Widen(address), String(bColour ? 8427 : 8428)};
  if (InsertListRow(GetDlgItem(m_hWnd, kIdSpsList), m_nRows, texts) < 0) return;
  ++m_nRows;
}

std::u16string CSinglePageSelectDlg::RowText(int nRow, int nColumn) const {
  return ListCellText(GetDlgItem(m_hWnd, kIdSpsList), nRow, nColumn, kChars);
}

int CSinglePageSelectDlg::ChosenRow() const {
  const int row = static_cast<int>(
      SendDlgItemMessageW(m_hWnd, kIdSpsList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED | LVNI_SELECTED));
  return row;
}

int CSinglePageSelectDlg::CompareRows(LPARAM lItem1, LPARAM lItem2, LPARAM lColumn) {
  const CSinglePageSelectDlg* self = g_pCurrent;
  if (!self || lColumn < 0 || lColumn > 2) return 0;
  auto text = [&](LPARAM lParam) {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = lParam;
    const int row = static_cast<int>(SendDlgItemMessageW(self->m_hWnd, kIdSpsList, LVM_FINDITEMW,
                                                         static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    return row < 0 ? std::u16string() : self->RowText(row, static_cast<int>(lColumn));
  };
  const int order = text(lItem1).compare(text(lItem2));
  const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
  return self->m_bSortFlags[lColumn] ? -sign : sign;
}

void CSinglePageSelectDlg::SetSortIndicator(int nColumn, bool bFlag) {
  HWND hHeader = reinterpret_cast<HWND>(SendDlgItemMessageW(m_hWnd, kIdSpsList, LVM_GETHEADER, 0, 0));
  if (!hHeader) return;
  for (int i = 0; i < 3; ++i) {
    SetHeaderSortMark(hHeader, i, i == nColumn, bFlag, m_bOldHeaderMarks, m_hSortAscending, m_hSortDescending);
    if (i != nColumn) m_bSortFlags[i] = true;
  }
}

void CSinglePageSelectDlg::OnNotify(const NMHDR* pHeader) {
  if (!pHeader || pHeader->idFrom != kIdSpsList) return;
  if (pHeader->code == LVN_COLUMNCLICK) {
    const int nColumn = reinterpret_cast<const NMLISTVIEW*>(pHeader)->iSubItem;
    if (nColumn < 0 || nColumn > 2) return;
    m_bSortFlags[nColumn] = !m_bSortFlags[nColumn];
    SendDlgItemMessageW(m_hWnd, kIdSpsList, LVM_SORTITEMS, static_cast<WPARAM>(nColumn),
                        reinterpret_cast<LPARAM>(&CSinglePageSelectDlg::CompareRows));
    SetSortIndicator(nColumn, m_bSortFlags[nColumn]);
    return;
  }
  if (pHeader->code != LVN_ITEMCHANGED) return;
  ClearInformation();
  const int row = ChosenRow();
  if (row < 0 || SendDlgItemMessageW(m_hWnd, kIdSpsList, LVM_GETSELECTEDCOUNT, 0, 0) != 1) return;
  ShowDeviceInformation(RowText(row, 0), RowText(row, 1));
  EnableWindow(GetDlgItem(m_hWnd, IDOK), TRUE);
}

void CSinglePageSelectDlg::SetOkFromEdit() {
  const std::u16string text = EditText();
  EnableWindow(GetDlgItem(m_hWnd, IDOK), !text.empty() && text != String(kStrPlaceholder) ? TRUE : FALSE);
}

void CSinglePageSelectDlg::Warn(UINT idText) {
  UINT type = MB_TASKMODAL | MB_ICONWARNING;
  if (LOBYTE(m_wLanguage) == 1 || LOBYTE(m_wLanguage) == 13) type |= MB_RTLREADING | MB_RIGHT;
  MessageBoxW(nullptr, String(idText).c_str(), m_caption.c_str(), type);
}

bool CSinglePageSelectDlg::CheckAndAccept() {
  if (m_nMode == kModeAddress) {
    HWND hEdit = GetDlgItem(m_hWnd, kIdSpsAddressEdit);
    const std::u16string text = EditText();
    zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSinglePageSelectionNetwork, m_pData);
    const bool bValid = net.IsIPAddressText(text.c_str()) || zv::ui::IsValidHostName(Narrow(text).c_str());
    UINT idFault = bValid ? 0 : kStrBadAddress;
    if (bValid) {
      EnableWindow(GetDlgItem(m_hWnd, IDOK), FALSE);
      if (!Reachable(text)) idFault = kStrNoAnswer;
    }
    if (idFault) {
      Warn(idFault);
      SetWindowTextW(hEdit, u"");
      EnableWindow(GetDlgItem(m_hWnd, kIdSpsList), FALSE);
      SetFocus(hEdit);
      return false;
    }
    m_address = text;
    return true;
  }
  if (m_nMode == kModeLastKnown) {
    if (!m_bLastReachable) {
      Warn(kStrNoAnswer);
      return false;
    }
    m_address = m_lastPort;
    return true;
  }
  const int row = ChosenRow();
  if (row < 0) return false;
  const std::u16string address = RowText(row, 1);
  if (!Reachable(address)) {
    Warn(kStrNoAnswer);
    return false;
  }
  m_address = address;
  return true;
}

void CSinglePageSelectDlg::OnCommand(int nId, int nCode) {
  switch (nId) {
    case kIdSpsAddress: {
      m_nMode = kModeAddress;
      ClearInformation();
      ClearListSelection();
      HWND hEdit = GetDlgItem(m_hWnd, kIdSpsAddressEdit);
      EnableWindow(hEdit, TRUE);
      EnableWindow(GetDlgItem(m_hWnd, kIdSpsRefresh), FALSE);
      EnableWindow(GetDlgItem(m_hWnd, kIdSpsList), FALSE);
      SetFocus(hEdit);
      SendMessageW(hEdit, EM_SETSEL, 0, -1);
      SetOkFromEdit();
      return;
    }
    case kIdSpsLastKnown:
      m_nMode = kModeLastKnown;
      ClearInformation();
      ClearListSelection();
      if (m_bLastReachable)
        ShowDeviceInformation(m_lastName, LastKnownHost());
      else
        ShowOfflineInformation(m_lastName, LastKnownHost());
      EnableWindow(GetDlgItem(m_hWnd, kIdSpsRefresh), FALSE);
      EnableWindow(GetDlgItem(m_hWnd, kIdSpsList), FALSE);
      EnableWindow(GetDlgItem(m_hWnd, kIdSpsAddressEdit), FALSE);
      EnableWindow(GetDlgItem(m_hWnd, IDOK), TRUE);
      return;
    case kIdSpsSearch:
      m_nMode = kModeSearch;
      ClearInformation();
      EnableWindow(GetDlgItem(m_hWnd, IDOK), FALSE);
      EnableWindow(GetDlgItem(m_hWnd, kIdSpsAddressEdit), FALSE);
      EnableWindow(GetDlgItem(m_hWnd, kIdSpsRefresh), TRUE);
      EnableWindow(GetDlgItem(m_hWnd, kIdSpsList), TRUE);
      // The first visit starts the search; later ones keep its list.
      if (!m_bSearchStarted) {
        SendDlgItemMessageW(m_hWnd, kIdSpsList, LVM_DELETEALLITEMS, 0, 0);
        m_nRows = 0;
        StartProgress();
        StartSearch();
        m_bSearchStarted = true;
      }
      return;
    case kIdSpsRefresh:
      ClearInformation();
      SendDlgItemMessageW(m_hWnd, kIdSpsList, LVM_DELETEALLITEMS, 0, 0);
      m_nRows = 0;
      SetFocus(GetDlgItem(m_hWnd, kIdSpsSearch));
      StopSearch();
      WaitForWorker();
      StartProgress();
      StartSearch();
      return;
    case kIdSpsAddressEdit:
      if (nCode == EN_CHANGE && m_nMode == kModeAddress) SetOkFromEdit();
      return;
    case kIdSpsAddPrinter:
      m_bAddPrinter = !m_bAddPrinter;
      return;
    case IDOK:
      m_bAccepted = 1;
      if (CheckAndAccept()) EndDialog(m_hWnd, 1);
      return;
    case IDCANCEL:
      StopSearch();
      m_bCancelled = true;
      m_bAccepted = 0;
      EndDialog(m_hWnd, 0);
      return;
    default:
      return;
  }
}

void CSinglePageSelectDlg::OnDestroy() {
  if (!m_pData) return;
  if (!m_bAccepted) {
    WaitForWorker();
    if (m_nCallerFlag != 1) {
      const DWORD one = 1;
      if (!m_pData->SetUserReg("UniversalDriverCancel", &one, REG_DWORD, sizeof one))
        DebugPrint("CSinglePageSelectDlg::OnDestroy(): the cancel could not be recorded\n");
    }
    return;
  }
  // The port is named by the address; before Windows Vista a dotted IPv4
  // address gets "IP_" in front.
  std::u16string address = m_address;
  if (m_nMode == kModeLastKnown && !zv::ui::IsWinVistaOrLater()) {
    const size_t b = address.find_first_not_of(u"IP_");
    if (b != std::u16string::npos) {
      const size_t e = address.find_first_of(u"IP_", b);
      const std::u16string inner = address.substr(b, e == std::u16string::npos ? std::u16string::npos : e - b);
      const ULONG a = inet_addr(Narrow(inner).c_str());
      if (a != INADDR_NONE && a != 0) address = inner;
    }
  }
  std::u16string port = address;
  if (!zv::ui::IsWinVistaOrLater()) {
    const std::string narrow = Narrow(address);
    if (!narrow.empty() && inet_addr(narrow.c_str()) != INADDR_NONE) port = u"IP_" + address;
  }
  if (port.size() > zv::autoconfig::kMaxPortNameChars) {
    DebugPrint("CSinglePageSelectDlg::OnDestroy(): the port name is too long\n");
    return;
  }
  zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSinglePageSelectionNetwork, m_pData);
  if (!net.PortExists(port.c_str()) && !net.AddTcpIpPort(port.c_str(), address.c_str()))
    DebugPrint("CSinglePageSelectDlg::OnDestroy(): AddPort failed, error %u\n",
               static_cast<unsigned>(net.LastPortError()));
  // Written back also when unchanged; logs its result itself.
  const bool bJapanese = LOBYTE(m_wLanguage) == 17 && zv::ui::IsNotExplorerProcess();
  if (AssignPrinterPort(m_pData, port, m_caption, m_bRightToLeft, nullptr, bJapanese ? 8431 : 8419, true))
    m_portName = port;
  if (m_bAddPrinter) AddSelectedPrinter(address, port);
  StopSearch();
}

bool CSinglePageSelectDlg::AddSelectedPrinter(const std::u16string& address, const std::u16string& port) {
  m_addedPrinter.clear();
  if (!m_pData) return false;
  // The device's own model name (no fallback to its description).
  CDeviceQuery query(m_pData, nullptr);
  const std::string model = query.Ask(Narrow(address), zv::snmp::kModelName, 4, true);
  if (model.empty()) return false;
  const LPCSTR pszPrefix = m_pData->FindModelInListFile(model.c_str());
  if (!pszPrefix || !*pszPrefix) {
    DebugPrint("CSinglePageSelectDlg::AddSelectedPrinter(): %s is not a listed model\n", model.c_str());
    return false;
  }
  std::u16string name = (m_bOem ? std::u16string() : Widen(pszPrefix)) + Widen(model) + u" ZV";
  // The device names the printer: a name the spooler would take for a
  // server path or a list is refused.
  if (!CSavePrinterDlg::IsValidPrinterName(name) || name.size() >= kChars) {
    DebugPrint("CSinglePageSelectDlg::AddSelectedPrinter(): no valid printer name\n");
    return false;
  }
  bool bInfoRead = false;
  HANDLE hPrinter = AddPrinterBeside(m_pData, name, port, &m_addedPrinter, &bInfoRead);
  if (!bInfoRead) DebugPrint(" *** LOG - Error Unexpected Path\n");
  if (!hPrinter) return false;
  std::u16string mdx = Widen(ChooseModelDataFile(model));
  if (mdx.find(u'\\') == std::u16string::npos) {
    const char16_t* pszFolder = m_pData->GetDriverDirectory();
    mdx = std::u16string(pszFolder ? pszFolder : u"") + mdx;
  }
  const std::u16string wideModel = Widen(model);
  const DWORD results[] = {PutPrinterDword(hPrinter, u"UniversalDriverOFF", 1),
                           PutPrinterText(hPrinter, u"UniversalMDXFile", mdx),
                           PutPrinterText(hPrinter, u"UniversalModelName", wideModel),
                           PutPrinterDword(hPrinter, u"UniversalDriverInstalled", 1),
                           PutPrinterText(hPrinter, u"UniversalLastKnownPrinterName", wideModel),
                           PutPrinterText(hPrinter, u"UniversalLastKnownPrinterPort", address),
                           PutPrinterDword(hPrinter, u"UniversalCalledOnceByApp", 0),
                           PutPrinterDword(hPrinter, u"UniversalCalledOnceByPrintProp", 0),
                           PutPrinterDword(hPrinter, u"UniversalMorvadeDevice", 1)};
  for (DWORD rc : results)
    if (rc != ERROR_SUCCESS) DebugPrint("CSinglePageSelectDlg::AddSelectedPrinter(): a value write failed, %u\n", rc);
  ClosePrinter(hPrinter);
  return true;
}

std::string CSinglePageSelectDlg::ChooseModelDataFile(const std::string& model) {
  std::string universal = "VQUPD10.MDX";
  if (m_bOem && m_pData) {
    const WORD oem = ::ModelHeader(m_pData->GetModelHeader()).OemNumber();
    if (oem == 1) universal = "VQUPD50.MDX";
    if (oem == 2) universal = "VQUPD30.MDX";
  }
  if (!m_pData) return universal;
  DWORD cb = 0;
  m_pData->GetDriverInfo(2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb);
  if (cb == 0 || !m_pData->GetDriverInfo(2, info.data(), cb, &cb)) {
    DebugPrint("CPrinterData::LoadModelData(): Error - GetDriverInfo() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    return universal;
  }
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  std::string candidate = pInfo->pDataFile ? Narrow(pInfo->pDataFile) : std::string();
  const char16_t* pszFolder = m_pData->GetDriverDirectory();
  const std::u16string folder = pszFolder ? pszFolder : u"";
  const std::u16string listFile = ModelListFile(m_pData);
  if (listFile.empty() || !::IsPlainFileName(listFile)) return candidate;
  const WORD wLanguage = SelectionLanguage(m_pData);
  const bool bOpened = CPrinterData::WalkListFile(folder + listFile, false, [&](const std::vector<std::string>& f) {
    if (f.size() < 2 || f[0] != "S" || f[1] != model) return false;
    const size_t field = LOBYTE(wLanguage) == 17 && f.size() >= 8 ? 7 : 5;
    candidate = field < f.size() ? f[field] : std::string();
    if (!candidate.empty() && candidate.back() == '\r') candidate.pop_back();
    return true;
  });
  if (!bOpened) return candidate;
  // The list names a file of the driver folder: a plain file name that is
  // there.
  const std::u16string wide = Widen(candidate);
  if (wide.empty() || !::IsPlainFileName(wide)) return universal;
  HANDLE h = CreateFileW((folder + wide).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return universal;
  CloseHandle(h);
  return candidate;
}

void CSinglePageSelectDlg::OnPaint(HDC hdc) {
  if (!m_bOem) zv::ui::DrawDlgItemBitmap(m_hWnd, hdc, 133, kIdSpsBitmap, false, false);
}

const char* CSinglePageSelectDlg::HelpTopicFor(int nControlId) {
  switch (nControlId) {
    case kIdSpsRefresh:
    case kIdSpsAddress:
    case kIdSpsSearch:
    case kIdSpsAddressEdit:
    case kIdSpsLastKnown:
    case kIdSpsLastKnownLine:
      return "59808.html";
    case kIdSpsTitle:
    case kIdSpsPrompt:
      return "59787.html";
    case kIdSpsList:
      return "59850.html";
    case 1020:
    case kIdSpsInfoGroup:
    case 1022:
    case 1024:
    case 1026:
    case 1027:
    case 1028:
      return "59892.html";
    case kIdSpsAddPrinter:
      return "59871.html";
    default:
      return nullptr;
  }
}

void CSinglePageSelectDlg::OnHelp(const HELPINFO* pInfo) {
  const char* pszTopic = pInfo ? HelpTopicFor(pInfo->iCtrlId) : nullptr;
  if (!pszTopic) return;
  CContextHelp help(m_pData, m_bOem, m_wLanguage);
  help.OpenHelpTopic(pszTopic);
}

}  // namespace zv::selection

namespace zv::ui {

INT ShowSinglePageSelection(HWND hParent, LPCWSTR pPrinterName, UINT nCallerFlag) {
  if (!pPrinterName || !*pPrinterName || !State().hInstance) return -1;
  CPrinterData data;
  if (!data.Setup(nullptr, pPrinterName, CPrinterData::kPlatformX64, true, true, nullptr, false)) return -1;
  zv::selection::CSinglePageSelectDlg dlg;
  return static_cast<INT>(dlg.DoModal(hParent, State().hInstance, &data, nCallerFlag));
}

}  // namespace zv::ui
