// The universal-driver run.
#include "ui/upd_run.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/module_mgr.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/version.h"
#include "selection_support.h"
#include "ui/selection_dlg.h"
#include "ui/upd_status_dlg.h"

namespace zv::selection {

namespace {

constexpr DWORD kPingMs = 2000;
constexpr DWORD kPollMs = 500;

// One silent configuration at a time in the process.
std::mutex& SilentConfigLock() {
  static std::mutex lock;
  return lock;
}

bool BeforeVista() { return zv::version::Current().major < 6; }

// The printer's level-2 information (empty when it has none).
std::vector<BYTE> PrinterInfo(CPrinterData* pData) {
  DWORD cb = 0;
  pData->GetPrinterInfo(2, nullptr, 0, &cb);
  std::vector<BYTE> buffer(cb);
  if (cb == 0 || !pData->GetPrinterInfo(2, buffer.data(), cb, &cb)) buffer.clear();
  return buffer;
}

}  // namespace

CUPD::CUPD(CPrinterData* pData)
    : m_pData(pData),
      m_pJsact(std::make_unique<CJSACT>(pData)),
      m_pStatus(std::make_unique<CUPDStatusDlg>()),
      m_net(zv::autoconfig::kUniversalRunNetwork, pData) {}

CUPD::~CUPD() {
  m_pJsact.reset();
  DebugPrint(" BEFORE delete UPDStatusDlg\n");
  if (m_pStatus) m_pStatus->DestroyDialogWindow();
  m_pStatus.reset();
  DebugPrint(" AFTER delete UPDStatusDlg\n");
}

bool CUPD::Init() { return m_pJsact->Init(); }

std::string CUPD::DeviceAddress() const {
  std::string port = m_szLastKnownPort;
  if (BeforeVista()) {
    const size_t begin = port.find_first_not_of("IP_");
    if (begin == std::string::npos) return {};
    const size_t end = port.find_first_of("IP_", begin);
    port = port.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  }
  return port;
}

bool CUPD::PingLastKnownDevice() {
  const std::string address = DeviceAddress();
  return !address.empty() && m_net.Ping(address.c_str(), kPingMs);
}

bool CUPD::WritePrinterInfo(BYTE* pInfo) {
  if (SetPrinterW(m_pData->GetPrinterHandle(), 2, pInfo, 0)) return true;
  // Once more through a handle with every right.
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = PRINTER_ALL_ACCESS;
  HANDLE h = nullptr;
  const LPCWSTR pszName = m_pData->GetPrinterName();
  if (!pszName || !OpenPrinterW(pszName, &h, &defaults)) {
    DebugPrint("SetPrinter assign fail...GetLastError = %d\n", static_cast<int>(GetLastError()));
    return false;
  }
  const bool bDone = SetPrinterW(h, 2, pInfo, 0) != FALSE;
  ClosePrinter(h);
  return bDone;
}

void CUPD::RefreshPrinterInfo() {
  DWORD dwOff = 0, cb = sizeof dwOff;
  if (!m_pData->GetPrinterRegData("UniversalDriverOFF", &dwOff, &cb) || cb == 0) dwOff = 0;
  if (dwOff != 1) return;
  std::vector<BYTE> info = PrinterInfo(m_pData);
  if (info.empty() || !WritePrinterInfo(info.data())) return;
  const DWORD dwTwo = 2;
  if (m_pData->SetPrinterRegData("UniversalDriverOFF", REG_DWORD, &dwTwo, sizeof dwTwo))
    DebugPrint("SetPrinter assign success!!\n");
}

void CUPD::PutSavedPortBack() {
  std::vector<BYTE> info = PrinterInfo(m_pData);
  if (info.empty()) return;
  auto* pInfo = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  std::u16string port = m_savedPort;
  if (m_bManagementPort) pInfo->pPortName = port.data();
  WritePrinterInfo(info.data());
}

int CUPD::Run(int nKind) {
  m_bSelectionShown = false;
  PRINTER_SETUP* pSetup = m_pData->GetPrinterSetup();
  if (pSetup) pSetup->dwOptionFlags |= kSilentAutoConfigBit;
  m_bManagementPort = m_pData->IsQPVPort() || m_pData->DetectQPVServerPort() == 1;
  m_pData->SetQPVPortFlag(m_bManagementPort ? 1 : 0);
  m_pData->GetLastKnownPrinterName(m_szLastKnownName);
  m_pData->GetLastKnownPrinterPort(m_szLastKnownPort);
  m_szLastKnownName[sizeof m_szLastKnownName - 1] = '\0';
  m_szLastKnownPort[sizeof m_szLastKnownPort - 1] = '\0';
  DebugPrint("*** LOG LastKnownPrinterName %s\n", m_szLastKnownName);
  DebugPrint("*** LOG LastKnownPrinterPort %s\n", m_szLastKnownPort);

  if (!m_pData->IsUniversalDriverOff() && m_bManagementPort) {
    // The selection works on the last known device's port meanwhile.
    std::vector<BYTE> info = PrinterInfo(m_pData);
    if (!info.empty()) {
      auto* pInfo = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
      m_savedPort = pInfo->pPortName ? std::u16string(pInfo->pPortName).substr(0, 259) : std::u16string();
      std::string ansi(m_savedPort.size() * 4 + 1, '\0');
      const int n = WideCharToMultiByte(CP_ACP, 0, m_savedPort.data(), static_cast<int>(m_savedPort.size()),
                                        ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr);
      ansi.resize(n > 0 ? static_cast<size_t>(n) : 0);
      m_pData->SetSavedQPVPortName(ansi);
      std::u16string last = zv::Utf8ToUtf16(m_szLastKnownPort);
      pInfo->pPortName = last.data();
      if (!m_pData->SetPrinterInfoOwnHandle(2, info.data(), 0))
        DebugPrint("SetPrinter assign fail...GetLastError = %d\n", static_cast<int>(GetLastError()));
    }
  }

  if (m_pData->IsUniversalDriverOff()) {
    if (!m_pData->GetDeviceConfigOnce() && m_net.InitPing() && PingLastKnownDevice()) {
      RunSilentAutoConfig(true);
      RefreshPrinterInfo();
    }
    return 0;
  }

  CModuleMgr* pMgr = m_pData->GetModuleMgr();
  if (!pMgr) return 0;
  if (!m_bModuleGiven) {
    const LPCSTR pszName = pMgr->GetModNameA("VQUU60_%s.dll");
    m_hModule = pszName ? GetModuleHandleW(zv::Utf8ToUtf16(std::string(pszName).substr(0, 80)).c_str()) : nullptr;
  }
  m_hOwner = m_bExplorer ? GetDesktopWindow() : GetForegroundWindow();

  DWORD dwOff = 0, cb = sizeof dwOff;
  if (!m_pData->GetPrinterRegData("UniversalDriverOFF", &dwOff, &cb) || cb == 0) dwOff = 0;
  RefreshPrinterInfo();
  if (dwOff != 0 || !pSetup || !(pSetup->dwOptions1316 & kPrinterSelectionBit)) {
    RunSilentAutoConfig(true);
    return 0;
  }

  auto dlg = std::make_unique<CPrinterSelectionDlg>();
  DWORD dwPrompt = 0;
  cb = sizeof dwPrompt;
  if (!m_pData->GetPrinterRegData("ZvUpdOptionsPrompt", &dwPrompt, &cb) || cb == 0) dwPrompt = 0;
  bool bNeedSelection = true;
  if (dwPrompt == 1 && nKind != 1 && m_net.InitPing() && !m_pData->IsPrinterLocal()) {
    if (m_szLastKnownPort[0]) bNeedSelection = !PingLastKnownDevice();
  }
  const bool bDue = !m_pData->GetUniversalFlagA() || !m_pData->GetDeviceConfigOnce() ||
                    m_pData->ShouldPromptOptions() || (dwPrompt == 1 && bNeedSelection);
  if (bDue) {
    INT_PTR result = 1;
    if (!m_pData->IsThisClient() && m_net.IsAddPrinterPossible() && bNeedSelection) {
      m_bSelectionShown = true;
      result = dlg->Run(m_hOwner, m_hModule, m_pData, nKind);
    }
    if (result == 0) {
      if (nKind == 1 && !BeforeVista()) Sleep(kPollMs);
      if (m_bManagementPort) PutSavedPortBack();
      return 1;
    }
    if (m_pData->IsPrinterRemote()) RunSilentAutoConfig(true);
  } else if (m_pData->IsPrinterRemote() && m_bExplorer) {
    RunSilentAutoConfig(true);
  }
  dlg.reset();
  if (m_bExplorer || m_bManagementPort) PutSavedPortBack();
  return 0;
}

DWORD CUPD::StatusThread(LPVOID p) {
  auto* self = static_cast<CUPD*>(p);
  self->m_pStatus->Run(GetActiveWindow(), self->m_hModule, self->m_pData);
  return 0;
}

void CUPD::RunSilentAutoConfig(bool bForce) {
  ++m_nSilentRuns;
  HANDLE hThread = nullptr;
  bool bResult = false;
  {
    std::lock_guard<std::mutex> lock(SilentConfigLock());
    hThread = CreateThread(nullptr, 0, &CUPD::StatusThread, this, 0, nullptr);
    bResult = m_pJsact->SilentAutoConfig(bForce, !m_pData->GetSelectionState());
    DebugPrint(" CUPD::RunSilentAutoConfig returns...\n");
  }
  if (bResult) m_pJsact->SaveData(bForce);
  if (hThread) {
    // The window closes once it has handled its first messages (or its
    // thread has ended on its own).
    while (!m_pStatus->HasStarted() && WaitForSingleObject(hThread, kPollMs) == WAIT_TIMEOUT)
      DebugPrint(" *** Waiting...\n");
    while (WaitForSingleObject(hThread, 0) == WAIT_TIMEOUT) {
      m_pStatus->PostClose();
      if (WaitForSingleObject(hThread, kPollMs) != WAIT_TIMEOUT) break;
    }
    CloseHandle(hThread);
  }
  if (bResult) {
    m_pData->SetDeviceConfigOnce(1);
    return;
  }
  const UINT uText = m_pData->GetUniversalOwnDevice() && m_pData->IsUniversalSupportedDevice() ? 1956 : 8416;
  WCHAR szText[260] = {};
  m_pData->GetString(uText, szText, 260, nullptr, 0);
  UINT type = MB_ICONWARNING | MB_SETFOREGROUND;
  const BYTE bLanguage = LOBYTE(SelectionLanguage(m_pData));
  if (bLanguage == 1 || bLanguage == 13) type |= MB_RIGHT | MB_RTLREADING;
  MessageBoxW(nullptr, szText, m_pData->GetDriverName(), type);
  if (m_pData->IsUniversalDriverOff()) m_pData->SetDeviceConfigOnce(1);
}

}  // namespace zv::selection
