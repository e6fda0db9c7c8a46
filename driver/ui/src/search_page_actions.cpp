// The Search Printer page's buttons and options, and how it ends: the
// connection check of a typed address, Save and Add, host-name ports,
// Refresh, the host's OK check and the port the chosen device gets.
#include <cstring>

#include "framework/autoconfig_network.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/snmp_objects.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/winsock.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "selection_support.h"
#include "ui/device_query.h"
#include "ui/favorite_store.h"
#include "ui/favorites_page.h"
#include "ui/save_printer_dlg.h"
#include "ui/search_page.h"

namespace zv::selection {

namespace {

constexpr UINT kStrNotAnAddress = 8429;
constexpr UINT kStrUnreachableDevice = 8430;
constexpr DWORD kPingTimeoutMs = 2000;

}  // namespace

int CSearchPrinterPage::Warn(UINT uText) {
  UINT type = MB_ICONWARNING | MB_TASKMODAL;
  if (m_bRightToLeft) type |= MB_RIGHT | MB_RTLREADING;
  return MessageBoxW(nullptr, String(uText).c_str(), m_title.c_str(), type);
}

bool CSearchPrinterPage::IsAddressOrHostName(const std::u16string& text) {
  if (text.empty()) return false;
  zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSearchPageNetwork, m_pData);
  return net.IsIPAddressText(text.c_str()) || zv::ui::IsValidHostName(Narrow(text).c_str());
}

std::u16string CSearchPrinterPage::SelectedRowText(int nColumn) const {
  if (!m_hList) return {};
  const int nRow = static_cast<int>(
      SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED));
  return nRow < 0 ? std::u16string() : RowText(nRow, nColumn);
}

std::u16string CSearchPrinterPage::PortNameForAddress(const std::u16string& address) {
  if (zv::version::Current().major > 5) return address;
  std::string narrow;
  for (char16_t c : address) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  const ULONG a = inet_addr(narrow.c_str());
  return !narrow.empty() && a != INADDR_NONE ? u"IP_" + address : address;
}

bool CSearchPrinterPage::OnCheckConnection() {
  HWND hEdit = GetDlgItem(m_hWnd, kIdAddressEdit);
  std::u16string text = ItemText(kIdAddressEdit);
  ClearInformation();
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  text = Widen(CSearchWorker::ResolveToAddress(Narrow(text)));
  UINT uProblem = 0;
  zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSearchPageNetwork, m_pData);
  std::string model;
  if (!IsAddressOrHostName(text)) {
    uProblem = kStrNotAnAddress;
  } else {
    // (An IPv6 address is echoed over ICMPv6 by Ping itself.)
    const std::string host = Narrow(text);
    if (!net.InitPing() || !net.Ping(host.c_str(), kPingTimeoutMs)) {
      uProblem = kStrUnreachableDevice;
    } else {
      CDeviceQuery query(m_pData, &m_snmp);
      model = query.Ask(host, kHrDeviceDescr, 4);
      if (model.empty()) uProblem = kStrUnreachableDevice;
    }
  }
  SetCursor(hOld);
  if (uProblem) {
    Warn(uProblem);
    SetFocus(hEdit);
    SendMessageW(hEdit, EM_SETSEL, 0, -1);
    return false;
  }
  bool bColour = false;
  {
    CDeviceQuery query(m_pData, &m_snmp);
    bColour = query.IsColorDevice(text);
  }
  ShowDeviceInformation(Widen(CutText(model)), text, bColour);
  Enable(kIdSave, true);
  Enable(kIdAdd, true);
  return true;
}

std::u16string CSearchPrinterPage::ModelNameFor(const std::u16string& address) {
  CDeviceQuery query(m_pData, &m_snmp);
  const std::string host = Narrow(address);
  // Asked as SNMP v1, whatever the settings' version.
  std::string model = query.Ask(host, zv::snmp::kModelName, 4, true);
  if (model.empty()) return Widen(CutText(query.Ask(host, kHrDeviceDescr, 4, true)));
  model = CutText(model);
  if (m_bOem || !m_pData) return Widen(model);
  const char* pszPrefix = m_pData->FindModelInListFile(model.c_str());
  const std::string prefix = pszPrefix ? std::string(pszPrefix) : std::string();
  return prefix.empty() ? Widen(model) : Widen(prefix + model + " ZV");
}

bool CSearchPrinterPage::OnSave() {
  std::u16string model = m_device.model, address = m_device.portName;
  if (m_bSearchMode) {
    model = SelectedRowText(0);
    address = SelectedRowText(1);
  }
  if (address.empty()) return false;
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  std::u16string name = ModelNameFor(address);
  SetCursor(hOld);
  if (name.empty()) name = m_device.model;
  SavePrinterRequest request;
  request.address = address;
  request.proposedName = name;
  request.model = m_device.model;
  request.readCommunity = std::u16string(m_snmp.szReadCommunityW, zv::StrLenN(m_snmp.szReadCommunityW, 260));
  request.nHelpKind = 1;
  request.bColour = m_device.type.find(String(kStrMonochrome)) == std::u16string::npos;
  CSavePrinterDlg dlg;
  const INT_PTR rc = dlg.Run(m_hWnd, m_hTemplates, m_pData, request);
  return rc != 0;
}

std::u16string CSearchPrinterPage::BuildFavoriteRecord(const std::u16string& modelName) const {
  DeviceEntry device = m_device;
  device.portName = PortNameForAddress(m_device.portName);
  return MakeRecordText(modelName, device);
}

bool CSearchPrinterPage::OnAddFavorite() {
  if (m_device.address.empty()) return false;
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const std::u16string record = BuildFavoriteRecord(ModelNameFor(m_device.address));
  SetCursor(hOld);
  if (m_pFavorites) return m_pFavorites->AddFavorite(record);
  // Without a Favorites page the record goes to the store directly.
  FavoriteTree tree;
  tree.rootLabel = String(8445);
  LoadFavorites(m_pData, &tree);
  AddFavorite(&tree, record);
  return SaveFavorites(m_pData, &tree, zv::version::Current().major > 5);
}

bool CSearchPrinterPage::AddCurrentToFavoriteData() {
  if (!m_pData || m_device.address.empty()) return false;
  return AddToFavoriteDataList(m_pData, m_device);
}

void CSearchPrinterPage::OnUseHostNameAsPort() {
  m_bUseHostNames = IsDlgButtonChecked(m_hWnd, kIdUseHostName) == BST_CHECKED;
  EnableHostOk(false);
  m_bOkAllowed = false;
  const DWORD dw = m_bUseHostNames ? 1 : 0;
  if (m_pData && !m_pData->SetPrinterRegData("ZvUpdSearchUseHostName", REG_DWORD, &dw, sizeof dw))
    DebugPrint("CSearchPrinterPage: the host-name option could not be stored\n");
  if (m_pWorker) m_pWorker->SetUseHostNames(m_bUseHostNames);
  OnRefresh();
}

void CSearchPrinterPage::OnRefresh() {
  ClearInformation();
  Enable(kIdUseHostName, false);
  if (m_pWorker) {
    m_pWorker->ClearHostAddresses();
    m_pWorker->ClearSeenNames();
  }
  Enable(kIdSave, false);
  Enable(kIdAdd, false);
  if (m_hList) SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
  m_nRowCounter = 0;
  SetFocus(GetDlgItem(m_hWnd, kIdSearchRadio));
  if (!m_pWorker) return;
  m_pWorker->StopDiscovery();
  if (!m_pWorker->HasLibrary() && !m_pWorker->LoadDiscoveryLibrary())
    DebugPrint("CSearchPrinterPage: the discovery library could not be loaded\n");
  StartProgress();
  m_pWorker->StartSearch();
}

void CSearchPrinterPage::StopSearch() {
  if (m_pWorker) m_pWorker->ReleaseLibrary();
}

bool CSearchPrinterPage::ValidateEntry() {
  if (m_bSearchMode) return true;
  const std::u16string text = ItemText(kIdAddressEdit);
  UINT uProblem = kStrNotAnAddress;
  if (IsAddressOrHostName(text)) {
    zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSearchPageNetwork, m_pData);
    if (!net.InitPing()) return true;
    if (net.Ping(Narrow(text).c_str(), kPingTimeoutMs)) return true;
    uProblem = kStrUnreachableDevice;
  }
  Warn(uProblem);
  HWND hEdit = GetDlgItem(m_hWnd, kIdAddressEdit);
  SetWindowTextW(hEdit, u"");
  Enable(kIdResultList, false);
  SetFocus(hEdit);
  return false;
}

bool CSearchPrinterPage::Apply() {
  const std::u16string address = m_bSearchMode ? SelectedRowText(1) : ItemText(kIdAddressEdit);
  if (address.empty() || !m_pData) return false;
  const std::u16string port = PortNameForAddress(address);
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  bool bFound = m_bSearchMode;
  if (!m_bSearchMode) {
    CDeviceQuery query(m_pData, &m_snmp);
    const std::u16string model = Widen(CutText(query.Ask(Narrow(address), kHrDeviceDescr, 4)));
    m_device = DeviceEntry{};
    m_device.model = FieldText(model);
    m_device.address = FieldText(address);
    m_device.hostName = m_device.address;
    bFound = !model.empty();
    if (bFound) query.QuerySearchDetails(&m_device, query.IsColorDevice(address));
  }
  zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSearchPageNetwork, m_pData);
  net.SetSnmpSettings(&m_snmp);
  bool bPort = true;
  if (!net.PortExists(port.c_str()) && !net.AddTcpIpPort(port.c_str(), address.c_str())) {
    DebugPrint("CSearchPrinterPage::Apply(): the port could not be created, error %u\n",
               static_cast<unsigned>(net.LastPortError()));
    bPort = false;
  }
  bool bRead = false;
  const bool bAssigned = AssignPrinterPort(m_pData, port, m_title, m_bRightToLeft, &bRead);
  if (bRead && bFound) {
    DeviceEntry entry = m_device;
    entry.portName = port;
    entry.status.clear();
    if (!PutAtHead(m_pData, entry)) DebugPrint("CSearchPrinterPage::Apply(): the recent list could not be stored\n");
  }
  if (m_pWorker) m_pWorker->StopDiscovery();
  SetCursor(hOld);
  return bPort && bAssigned;
}

}  // namespace zv::selection
