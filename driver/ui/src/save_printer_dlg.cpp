// The "Save to Printers" dialog of the printer selection.
#include "ui/save_printer_dlg.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/context_help.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winsock.h"
#include "platform/winuser_dialog.h"
#include "selection_support.h"

namespace zv::selection {

namespace {

constexpr int kTextChars = 400;
constexpr int kPathChars = 260;
// The SNMP agents' usual read community: a new printer with it needs no
// copy of the current printer's SNMP setting.
constexpr char16_t kUsualCommunity[] = u"public";

// String ids of the dialog, and of the messages that name a failed step.
constexpr UINT kStrHeading = 8417;
constexpr UINT kStrRename = 8447;
constexpr UINT kStrNameLabel = 8446;
constexpr UINT kStrBadName = 8453;
constexpr UINT kStrCaption = 8454;
constexpr UINT kStrPortFailed = 8490;
constexpr UINT kStrPrinterFailed = 8491;
constexpr UINT kStrValuesFailed = 8492;

std::u16string Printf1(const std::u16string& format, const std::u16string& a) {
  std::u16string out;
  size_t i = 0;
  for (; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
      out += a;
      out += format.substr(i + 2);
      return out;
    }
    out += format[i];
  }
  return out;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::u16string Widen(const char* psz) {
  std::u16string out;
  if (!psz || !*psz) return out;
  const int len = static_cast<int>(std::strlen(psz));
  const int n = MultiByteToWideChar(CP_ACP, 0, psz, len, nullptr, 0);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, psz, len, out.data(), n);
  return out;
}

}  // namespace

CSavePrinterDlg::CSavePrinterDlg() = default;

CSavePrinterDlg::~CSavePrinterDlg() {
  if (m_hLabelFont) DeleteObject(m_hLabelFont);
}

INT CSavePrinterDlg::ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft) {
  const BYTE bPrimary = LOBYTE(wLanguage);
  const bool bRtl = bPrimary == 1 || bPrimary == 13 || bPrimary == 41;
  if (pbRightToLeft) *pbRightToLeft = bRtl;
  if (bRtl) return 1148;
  return bVistaOrLater ? 834 : 837;
}

bool CSavePrinterDlg::IsValidPrinterName(const std::u16string& name) {
  return name.find_first_of(u"!\\,") == std::u16string::npos;
}

std::u16string CSavePrinterDlg::TrimLeadingBlanks(const std::u16string& text) {
  const size_t b = text.find_first_not_of(u" \t");
  return b == std::u16string::npos ? std::u16string() : text.substr(b);
}

std::u16string CSavePrinterDlg::String(UINT id) const {
  WCHAR sz[kTextChars] = {};
  if (m_pData) m_pData->GetString(id, sz, kTextChars, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, kTextChars));
}

std::u16string CSavePrinterDlg::EditText(int nChars) const {
  std::vector<WCHAR> sz(static_cast<size_t>(nChars) + 1, 0);
  GetDlgItemTextW(m_hWnd, kIdSaveNameEdit, sz.data(), nChars + 1);
  return std::u16string(sz.data(), zv::StrLenN(sz.data(), sz.size()));
}

INT_PTR CSavePrinterDlg::Run(HWND hOwner, HINSTANCE hTemplates, CApiPrinterData* pData,
                             const SavePrinterRequest& request) {
  m_hOwner = hOwner;
  m_pData = pData;
  m_request = request;
  // A printer on a print-management port: the new printer gets the port the
  // universal-driver run kept, not the device's address.
  if (const auto* pd = dynamic_cast<CPrinterData*>(pData); pd && pd->GetQPVPortFlag())
    m_request.address = Widen(pd->GetSavedQPVPortName().c_str());
  m_request.address = m_request.address.substr(0, kPathChars - 1);
  m_request.proposedName = m_request.proposedName.substr(0, kPathChars - 1);
  m_request.model = m_request.model.substr(0, kPathChars - 1);
  m_addedPrinter.clear();
  m_failure = Failure::kNone;
  m_bOk = false;
  m_wLanguage = SelectionLanguage(pData);
  const INT nTemplate = ChooseTemplate(m_wLanguage, zv::ui::IsWinVistaOrLater(), &m_bRightToLeft);
  const INT_PTR result = DialogBoxParamW(hTemplates, MAKEINTRESOURCEW(nTemplate), hOwner, &CSavePrinterDlg::DlgProc,
                                         reinterpret_cast<LPARAM>(this));
  if (result != 1) return result == -1 ? 0 : result;
  if (m_failure != Failure::kNone) ShowFailure();
  return m_addedPrinter.empty() ? 0 : 1;
}

void CSavePrinterDlg::ShowFailure() {
  std::u16string text;
  if (m_failure == Failure::kPort)
    text = Printf1(String(kStrPortFailed), m_portName);
  else if (m_failure == Failure::kPrinter)
    text = String(kStrPrinterFailed);
  else
    text = Printf1(String(kStrValuesFailed), m_addedPrinter);
  UINT type = MB_ICONWARNING;
  if (m_bRightToLeft) type |= MB_RTLREADING | MB_RIGHT;
  MessageBoxW(m_hOwner, text.c_str(), m_caption.c_str(), type);
}

INT_PTR CSavePrinterDlg::DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CSavePrinterDlg*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    self->m_hWnd = hWnd;
    self->OnInitDialog();
    return FALSE;
  }
  auto* self = reinterpret_cast<CSavePrinterDlg*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      self->OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam));
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      SetWindowLongPtrW(hWnd, DWLP_USER, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void CSavePrinterDlg::OnInitDialog() {
  static constexpr zv::ui::DlgControlString kTexts[] = {
      {kIdSaveHeading, kStrHeading}, {kIdSaveRename, kStrRename}, {IDOK, 915}, {IDCANCEL, 916}};
  WCHAR szCaption[kPathChars] = {};
  const zv::ui::DlgCaptionString caption{kStrCaption, szCaption, kPathChars};
  zv::ui::HelperStringsFont font;
  font.wLanguage = m_wLanguage;
  font.bVista = zv::ui::IsWinVistaOrLater();
  font.bRightToLeft = m_bRightToLeft;
  font.phFont = &m_hLabelFont;
  zv::ui::LoadDlgStrings(m_hWnd, m_pData, kTexts, static_cast<INT>(std::size(kTexts)), &caption, 1, font);
  m_caption = szCaption;
  SetWindowTextW(m_hWnd, m_caption.c_str());

  const std::u16string label = String(kStrNameLabel);
  const std::u16string line = m_bRightToLeft ? m_request.proposedName + u" :" + label
                                             : label + u": " + m_request.proposedName;
  SetDlgItemTextW(m_hWnd, kIdSaveNameLabel, line.c_str());
  SendDlgItemMessageW(m_hWnd, kIdSaveNameEdit, EM_LIMITTEXT, kSaveNameLimit, 0);
  EnableWindow(GetDlgItem(m_hWnd, kIdSaveNameEdit), FALSE);
  m_bOem = m_pData && ::ModelHeader(m_pData->GetModelHeader()).Has(model_header::kSecondHelpSeries);

  // Centred over the selection dialog (the page's parent), 10 pixels below
  // its middle.
  HWND hCentre = m_hOwner ? GetParent(m_hOwner) : nullptr;
  if (!hCentre) hCentre = m_hOwner;
  if (hCentre) {
    RECT rcOver{}, rcSelf{};
    GetWindowRect(hCentre, &rcOver);
    GetWindowRect(m_hWnd, &rcSelf);
    const int w = rcSelf.right - rcSelf.left, h = rcSelf.bottom - rcSelf.top;
    const int x = rcOver.left + ((rcOver.right - rcOver.left) - w) / 2;
    const int y = rcOver.top + ((rcOver.bottom - rcOver.top) - h) / 2 + 10;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  zv::ui::AdjustDialogLayout(m_hWnd, 834, m_pData);
  ShowWindow(m_hWnd, SW_SHOW);
}

void CSavePrinterDlg::OnCommand(int nId, int nCode) {
  HWND hEdit = GetDlgItem(m_hWnd, kIdSaveNameEdit);
  if (nId == kIdSaveRename && nCode == BN_CLICKED) {
    m_bRename = IsDlgButtonChecked(m_hWnd, kIdSaveRename) == BST_CHECKED;
    EnableWindow(hEdit, m_bRename ? TRUE : FALSE);
    if (m_bRename) {
      SetFocus(hEdit);
      SendMessageW(hEdit, EM_SETSEL, 0, -1);
      EnableWindow(GetDlgItem(m_hWnd, IDOK), TrimLeadingBlanks(EditText(kSaveNameLimit)).empty() ? FALSE : TRUE);
    } else {
      EnableWindow(GetDlgItem(m_hWnd, IDOK), TRUE);
    }
    return;
  }
  if (nId == kIdSaveNameEdit) {
    if (m_bRename)
      EnableWindow(GetDlgItem(m_hWnd, IDOK), TrimLeadingBlanks(EditText(kSaveNameLimit)).empty() ? FALSE : TRUE);
    return;
  }
  if (nId == IDOK) {
    if (m_bRename) {
      m_newName = TrimLeadingBlanks(EditText(kPathChars - 1));
      if (m_newName.empty()) return;  // OK stays off for an empty name
      if (!IsValidPrinterName(m_newName)) {
        UINT type = MB_ICONWARNING;
        if (LOBYTE(m_wLanguage) == 1 || LOBYTE(m_wLanguage) == 13) type |= MB_RIGHT | MB_RTLREADING;
        MessageBoxW(hEdit, String(kStrBadName).c_str(), m_caption.c_str(), type);
        SetFocus(hEdit);
        SendMessageW(hEdit, EM_SETSEL, 0, -1);
        return;
      }
    }
    m_bOk = true;
    EndDialog(m_hWnd, 1);
    return;
  }
  if (nId == IDCANCEL) EndDialog(m_hWnd, 0);
}

void CSavePrinterDlg::OnHelp(const HELPINFO* pInfo) {
  if (!pInfo) return;
  int nId = pInfo->iCtrlId;
  if (nId == IDOK || nId == IDCANCEL) nId = 0;
  CContextHelp help(m_pData, m_bOem, m_wLanguage);
  help.ShowHelp(m_hWnd, nId, m_request.nHelpKind);
}

void CSavePrinterDlg::OnDestroy() {
  if (!m_bOk || !m_pData) return;
  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // The port is named by the address; before Windows Vista a dotted IPv4
  // address gets "IP_" in front.
  const std::u16string& address = m_request.address;
  m_portName = address;
  if (!zv::ui::IsWinVistaOrLater()) {
    const std::string narrow = Narrow(address);
    const ULONG a = inet_addr(narrow.c_str());
    if (a != INADDR_NONE && !narrow.empty()) m_portName = u"IP_" + address;
  }
  zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSaveDialogNetwork, m_pData);
  SnmpSettings snmp{};
  zv::StrCopy(snmp.szReadCommunityW, std::size(snmp.szReadCommunityW), m_request.readCommunity.substr(0, 259));
  net.SetSnmpSettings(&snmp);
  if (!net.PortExists(m_portName.c_str())) {
    if (!net.AddTcpIpPort(m_portName.c_str(), address.c_str())) {
      m_dwPortError = net.LastPortError();
      DebugPrint("CSavePrinterDlg::OnDestroy(): AddPort failed, error %u\n", static_cast<unsigned>(m_dwPortError));
      m_failure = Failure::kPort;
    }
  }
  zv::autoconfig::WipeSnmpSettings(&snmp);
  // The printer is added whatever the port's result; the message names the
  // port then.
  CreatePrinter();
  SetCursor(hOld);
}

std::u16string CSavePrinterDlg::PrinterNameFromModel() {
  if (m_bRename) return m_newName;
  const std::string model = Narrow(m_request.model);
  if (m_bOem) return m_request.model + u" ZV";
  const std::u16string prefix = Widen(m_pData->FindModelInListFile(model.c_str()));
  if (!prefix.empty()) return prefix + m_request.model + u" ZV";
  return m_request.model;
}

std::u16string CSavePrinterDlg::ModelDataFile() {
  auto* pd = static_cast<CPrinterData*>(m_pData);
  std::u16string name = Widen(pd->GetMDXNameFromData(Narrow(m_request.model).c_str()));
  if (name.find(u"VQUPD") != std::u16string::npos) {
    const bool c = m_request.bColour;
    const WORD oem = m_bOem ? ::ModelHeader(m_pData->GetModelHeader()).OemNumber() : 0;
    if (m_bOem && oem == 1)
      name = c ? u"VQUPD60.MDX" : u"VQUPD50.MDX";
    else if (m_bOem && oem == 2)
      name = c ? u"VQUPD40.MDX" : u"VQUPD30.MDX";
    else
      name = c ? u"VQUPD20.MDX" : u"VQUPD10.MDX";
  }
  if (name.find(u'\\') == std::u16string::npos) {
    const char16_t* pszFolder = m_pData->GetDriverDirectory();
    name = std::u16string(pszFolder ? pszFolder : u"") + name;
  }
  return name.substr(0, kPathChars - 1);
}

bool CSavePrinterDlg::WriteValues(HANDLE hPrinter) {
  DWORD failed = 0;
  auto check = [&](DWORD rc) {
    if (rc != ERROR_SUCCESS) ++failed;
  };
  check(PutPrinterDword(hPrinter, u"UniversalDriverOFF", 1));
  check(PutPrinterDword(hPrinter, u"UniversalDriverColorMode", m_request.bColour ? 1 : 0));
  check(PutPrinterText(hPrinter, u"UniversalMDXFile", ModelDataFile()));
  check(PutPrinterText(hPrinter, u"UniversalModelName", m_request.model));
  check(PutPrinterDword(hPrinter, u"UniversalDriverInstalled", 1));
  check(PutPrinterText(hPrinter, u"UniversalLastKnownPrinterName", m_request.model));
  check(PutPrinterText(hPrinter, u"UniversalLastKnownPrinterPort", m_request.address));
  check(PutPrinterDword(hPrinter, u"UniversalCalledOnceByApp", 0));
  check(PutPrinterDword(hPrinter, u"UniversalCalledOnceByPrintProp", 0));
  check(PutPrinterDword(hPrinter, u"UniversalMorvadeDevice", 1));
  // The SNMP setting goes with the printer unless the device is asked with
  // the usual community; it is copied in its stored form.
  if (m_request.readCommunity != kUsualCommunity) {
    DWORD cb = 0;
    m_pData->GetPrinterRegData("SNMPSetting", nullptr, &cb);
    if (cb > sizeof(char16_t)) {
      std::vector<BYTE> value(cb);
      if (m_pData->GetPrinterRegData("SNMPSetting", value.data(), &cb) && cb > sizeof(char16_t))
        check(SetPrinterDataW(hPrinter, u"SNMPSetting", REG_SZ, value.data(), cb));
    }
  }
  CopyPrintManagement(hPrinter);
  if (failed) DebugPrint("CSavePrinterDlg::CreatePrinter(): %u values could not be written\n", failed);
  return failed == 0;
}

void CSavePrinterDlg::CopyPrintManagement(HANDLE hPrinter) {
  const PRINTER_SETUP* pCurrent = m_pData->GetPrinterSetup();
  if (!pCurrent || !pCurrent->bInstallVqpm) return;
  std::vector<BYTE> bytes(sizeof(PRINTER_SETUP));
  DWORD type = 0, cb = 0;
  if (GetPrinterDataW(hPrinter, u"Setup", &type, bytes.data(), static_cast<DWORD>(bytes.size()), &cb) !=
          ERROR_SUCCESS ||
      cb != sizeof(PRINTER_SETUP))
    return;
  PRINTER_SETUP setup;
  std::memcpy(&setup, bytes.data(), sizeof setup);
  setup.bInstallVqpm = 1;
  setup.bVqpm = pCurrent->bVqpm;
  std::memcpy(setup.wszVqpmUserName, pCurrent->wszVqpmUserName, sizeof setup.wszVqpmUserName);
  std::memcpy(setup.abVqpmPassword, pCurrent->abVqpmPassword, sizeof setup.abVqpmPassword);
  std::memcpy(setup.wServername, pCurrent->wServername, sizeof setup.wServername);
  std::memcpy(setup.wPort, pCurrent->wPort, sizeof setup.wPort);
  setup.bPolicyNotifyFixed = pCurrent->bPolicyNotifyFixed;
  setup.dwPolicyNotifyRefuse = pCurrent->dwPolicyNotifyRefuse;
  setup.dwPolicyManagerAuthentication = pCurrent->dwPolicyManagerAuthentication;
  if (SetPrinterDataW(hPrinter, u"Setup", REG_BINARY, reinterpret_cast<const BYTE*>(&setup), sizeof setup) !=
      ERROR_SUCCESS)
    DebugPrint("CSavePrinterDlg::CreatePrinter(): the new printer's setup could not be written\n");
}

bool CSavePrinterDlg::CreatePrinter() {
  std::u16string name = PrinterNameFromModel().substr(0, kPathChars - 1);
  // A name made from a device's model passes the same test as a typed one.
  if (name.empty() || !IsValidPrinterName(name)) {
    DebugPrint("CSavePrinterDlg::CreatePrinter(): no valid printer name\n");
    m_failure = Failure::kPrinter;
    return false;
  }
  bool bInfoRead = false;
  std::u16string added;
  HANDLE hPrinter = AddPrinterBeside(m_pData, name, m_portName, &added, &bInfoRead);
  if (!bInfoRead) DebugPrint(" *** LOG - Error Unexpected Path\n");
  if (!hPrinter) {
    m_failure = Failure::kPrinter;
    return false;
  }
  m_addedPrinter = added;
  if (!WriteValues(hPrinter) && m_failure == Failure::kNone) m_failure = Failure::kValues;
  ClosePrinter(hPrinter);
  return true;
}

}  // namespace zv::selection
