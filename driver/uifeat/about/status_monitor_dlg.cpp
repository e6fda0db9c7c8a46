// The status-monitor settings dialog: the two settings of pdMain (status
// monitor, print notifications), resolved from the printer-data values
// while undecided, and the command lines that start the status monitors.
#include <cwctype>
#include <iterator>

#include "about/about_model.h"
#include "colour/dialog_kit.h"
#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/com.h"
#include "platform/process.h"
#include "platform/spooler.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "uifeat/about_dlg.h"

using zv::uifeat::about::AboutModel;
using namespace zv::uifeat::statusmonitor;

namespace zv::uifeat::statusmonitor {

// A quotation mark in the name would end the quoted /P: argument early, so each one is written as
// %22 and all other characters pass unchanged: A "B" becomes A %22B%22.
std::u16string QuotesEscaped(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'"')
      out += u"%22";
    else
      out += c;
  }
  return out;
}

namespace {
std::u16string Decimal(long long v) {
  std::u16string out;
  for (char c : std::to_string(v)) out += static_cast<char16_t>(c);
  return out;
}
}  // namespace

// driverDir is joined directly to the program name, so it must already end in a separator. The
// three /M: numbers run together without padding or separators: class 3, family 12 and word 0 give
// /M:3120. /O: carries the brand only for an OEM model and -1 otherwise, and /A: is left out when
// the address is empty.
std::u16string FirstProgramCommandLine(const std::u16string& driverDir, const ModelCodes& codes,
                                       const std::u16string& address, const std::u16string& printerName) {
  std::u16string line = driverDir + u"VQSTMVM.exe /O:";
  line += codes.bOemBrand ? Decimal(codes.dwBrand) : u"-1";
  if (codes.bGdi) line += u" /GDI";
  line += u" /T:300 /M:" + Decimal(codes.dwClass) + Decimal(codes.wFamily) + Decimal(codes.wWord278);
  if (!address.empty()) line += u" /A:" + address;
  line += u" /P:\"" + QuotesEscaped(printerName) + u"\"";
  return line;
}

std::u16string NewerProgramCommandLine(const std::u16string& driverDir, const std::u16string& printerName) {
  return driverDir + u"XNRSTM.exe /P:\"" + QuotesEscaped(printerName) + u"\" /C";
}

}  // namespace zv::uifeat::statusmonitor

namespace {

constexpr DWORD kHelpContext = 400;

// Returns a reference so that ResolvedValue can write its decision back into pdMain. Any offset
// other than kMonitorWord selects the notification word.
WORD& SettingWord(PDMAIN* pMain, size_t nOffset) {
  return nOffset == kMonitorWord ? pMain->wStatusMonitor : pMain->wPrintNotify;
}

// The device address behind a WSD port, empty when nothing is found.
std::u16string AddressOfWsdPort(const std::u16string& port) {
  DebugPrint("GetIPAddressFromWSDPort start\n");
  WCHAR szAddress[260] = {};
  // S_FALSE, returned when COM is already initialised on this thread, also passes SUCCEEDED and
  // needs its own CoUninitialize. A failed call skips the search and must not be balanced, and the
  // address then stays empty. The discovery object is released before COM is shut down.
  const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CWSDDiscovery* pDiscovery = new CWSDDiscovery;
  if (SUCCEEDED(hrCom) && SUCCEEDED(pDiscovery->CreateFunctionDiscovery()))
    pDiscovery->FindDeviceAddress(u"Provider\\Microsoft.Base.PnP", szAddress, port.c_str());
  pDiscovery->Release();
  if (SUCCEEDED(hrCom)) CoUninitialize();
  szAddress[std::size(szAddress) - 1] = 0;
  return szAddress;
}

}  // namespace

WORD CAboutStatusMonitorDlg::Level() const { return AboutModel(m_pModelHeader).StatusMonitorLevel(); }

// Init comes first because Level() reads the model header. From level 4 up no dialog is made: the
// newer program is launched and the result is 1 whether or not it started. Below that, missing
// printer data, resources or pdMain give -1.
INT_PTR CAboutStatusMonitorDlg::DoModal(HWND hParent, LPVOID pMainPrivateData, CApiCtrlSetCollection* pOwner) {
  Init(hParent, pMainPrivateData, pOwner);
  if (Level() >= 4) {
    LaunchStatusMonitorV5();
    return 1;
  }
  if (!GetPrinterData() || !GetResourceInstance() || !m_pData) return -1;
  return zv::uifeat::RunModalDialog(*this, hParent, GetTemplateId(), &DlgProc);
}

UINT CAboutStatusMonitorDlg::GetTemplateId() {
  WORD wLanguage = 0;
  if (m_pSetup && m_pSetup->bUserSetChange)
    wLanguage = static_cast<WORD>(m_pSetup->dwUserLangID & 0xFFFFu);
  else if (CApiPrinterData* pd = GetPrinterData())
    wLanguage = pd->GetLanguageId();
  // The low ten bits of a language id are the primary language, so regional variants are treated
  // alike: 0x0401 gives 1, Arabic. 13 is Hebrew and 41 is Farsi, the other right-to-left cases.
  const WORD wPrimary = wLanguage & 0x3FFu;
  return wPrimary == 1 || wPrimary == 13 || wPrimary == 41 ? kTemplateRtl : kTemplate;
}

INT_PTR CAboutStatusMonitorDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CAboutStatusMonitorDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  if (zv::uifeat::HandleHelpMessage(*self, uMsg, wParam, lParam, kHelpContext)) return TRUE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      self->OnDestroy();
      return TRUE;
    default:
      return FALSE;
  }
}

// A value 2 (not yet decided) is decided by the printer-data value: its low
// two bits, or off when it is missing. The decision stays in pdMain.
WORD CAboutStatusMonitorDlg::ResolvedValue(size_t nWordOffset, LPCSTR pszValueName) {
  auto* pMain = static_cast<PDMAIN*>(m_pData);
  WORD& w = SettingWord(pMain, nWordOffset);
  WORD wValue = w & 3u;
  if (wValue == 2) {
    DWORD dw = 0, cb = sizeof(dw);
    CApiPrinterData* pd = GetPrinterData();
    // A failed read or a value that is not four bytes long counts as 0. With the word at 0x0102
    // and a stored value of 5, 5 & 3 gives 1 and the word becomes 0x0101.
    if (!pd || !pd->GetPrinterRegData(pszValueName, &dw, &cb) || cb != sizeof(dw)) dw = 0;
    wValue = static_cast<WORD>(dw & 3u);
    w = static_cast<WORD>((w & ~3u) | wValue);
  }
  return wValue;
}

BOOL CAboutStatusMonitorDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {kMonitorCheck, 8914}, {kNotifyCheck, 8970}, {kStartButton, 8913}, {IDOK, 915}, {IDCANCEL, 916},
  };
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), nullptr, 0);
  m_wMonitor = ResolvedValue(kMonitorWord, "StatusMonitor");
  CheckDlgButton(hDlg, kMonitorCheck, m_wMonitor == 1 ? BST_CHECKED : BST_UNCHECKED);
  if (AboutModel(m_pModelHeader).Has(zv::uifeat::about::kPrintNotifications)) {
    m_wNotify = ResolvedValue(kNotifyWord, "PrintNotify");
    CheckDlgButton(hDlg, kNotifyCheck, m_wNotify == 1 ? BST_CHECKED : BST_UNCHECKED);
    // Only the control is disabled here; m_wNotify and its check mark stay. A setting of 1 is
    // therefore still stored by OK, unlike when the user unchecks the monitor, which clears it.
    if (m_wMonitor == 0) DisableDlgItem(hDlg, kNotifyCheck);
  } else {
    m_wNotify = 0;
    DisableDlgItem(hDlg, kNotifyCheck);
    HideDlgItem(hDlg, kNotifyCheck);
  }
  ReLayOutControls(hDlg, kTemplate);
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}

void CAboutStatusMonitorDlg::OnCommand(INT nId) {
  switch (nId) {
    case kMonitorCheck:
      // The member is toggled from the command instead of being read from the check box, so it
      // must start in step with the box, as OnInitDialog sets it. Exactly one toggle has to follow
      // each click.
      m_wMonitor ^= 1u;
      if (m_wMonitor == 0) {
        DisableDlgItem(m_hDlg, kNotifyCheck);
        m_wNotify = 0;
        CheckDlgButton(m_hDlg, kNotifyCheck, BST_UNCHECKED);
      } else {
        EnableDlgItem(m_hDlg, kNotifyCheck);
      }
      return;
    case kNotifyCheck:
      m_wNotify ^= 1u;
      return;
    case kStartButton:
      LaunchStatusMonitor();
      return;
    case IDOK:
      m_bOk = true;
      EndDialog(m_hDlg, 1);
      return;
    case IDCANCEL:
      m_bOk = false;
      EndDialog(m_hDlg, 0);
      return;
    default:
      return;
  }
}

// OK and Cancel only set m_bOk before EndDialog; the values reach pdMain here, while the window is
// being destroyed. Only the low two bits are replaced, so 0x0102 with the monitor on becomes
// 0x0101.
void CAboutStatusMonitorDlg::OnDestroy() {
  auto* pMain = static_cast<PDMAIN*>(m_pData);
  if (!m_bOk || !pMain) return;
  pMain->wStatusMonitor = static_cast<WORD>((pMain->wStatusMonitor & ~3u) | (m_wMonitor & 3u));
  pMain->wPrintNotify = static_cast<WORD>((pMain->wPrintNotify & ~3u) | (m_wNotify & 3u));
}

// The line is taken by value because CreateProcessW may write into the buffer it is given. The
// copy in m_lastCommand is made before the start, so it also holds the line of a start that
// failed.
bool CAboutStatusMonitorDlg::StartProcess(std::u16string commandLine, const char* pszFailureFormat) {
  m_lastCommand = commandLine;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &si, &pi)) {
    DebugPrint(pszFailureFormat, static_cast<int>(GetLastError()));
    return false;
  }
  // Closing these handles does not end the program; it runs on independently and nobody waits for
  // it.
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return true;
}

void CAboutStatusMonitorDlg::LaunchStatusMonitor() {
  CApiPrinterData* pd = GetPrinterData();
  if (Level() == 0 || !pd) return;
  const std::u16string name = pd->GetPrinterName() ? pd->GetPrinterName() : u"";
  if (name.empty()) return;
  const std::u16string dir = pd->GetDriverDirectory() ? pd->GetDriverDirectory() : u"";
  std::u16string address;
  DWORD cbNeeded = 0;
  // The first call has no buffer and only asks for the size. A size smaller than the fixed
  // structure skips the port lookup, and the program is then started without an address.
  pd->GetPrinterInfo(2, nullptr, 0, &cbNeeded);
  if (cbNeeded >= sizeof(PRINTER_INFO_2W)) {
    std::vector<BYTE> buffer(cbNeeded);
    if (pd->GetPrinterInfo(2, buffer.data(), cbNeeded, &cbNeeded)) {
      const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
      const std::u16string port = pInfo->pPortName ? pInfo->pPortName : u"";
      const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
      if (port.size() >= 3 && upper(port[0]) == u'W' && upper(port[1]) == u'S' && upper(port[2]) == u'D')
        address = AddressOfWsdPort(port);
    }
  }
  const AboutModel model(m_pModelHeader);
  ModelCodes codes;
  codes.bOemBrand = model.Has(zv::uifeat::about::kOemBranded);
  codes.dwBrand = model.Brand();
  codes.bGdi = model.Has(zv::uifeat::about::kNoPlugIns);
  codes.dwClass = model.Class();
  codes.wFamily = model.Family();
  codes.wWord278 = model.MonitorModelWord();
  StartProcess(FirstProgramCommandLine(dir, codes, address, name), "Failed to launch Status Monitor: (%d)\n");
}

void CAboutStatusMonitorDlg::LaunchStatusMonitorV5() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  const std::u16string name = pd->GetPrinterName() ? pd->GetPrinterName() : u"";
  if (name.empty()) return;
  const std::u16string dir = pd->GetDriverDirectory() ? pd->GetDriverDirectory() : u"";
  StartProcess(NewerProgramCommandLine(dir, name), "Failed to launch Status Monitor(5.0): (%d)\n");
}
