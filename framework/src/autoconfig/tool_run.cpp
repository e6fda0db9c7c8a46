// The run of the outside auto-configuration tool: which tool, its command
// line, its start and the wait for its "Status" value, with the waiting box
// on a thread of its own.
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>

#include "framework/model_header.h"
#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/threads.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace zv::autoconfig {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

bool IsPortText(std::string_view p) {
  if (p.empty() || p.size() > 5) return false;
  for (char c : p)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

int PortKindOfName(std::string_view port) {
  int kind = PortKindOther;
  if (StartsWithNoCase(port, "LPT") || StartsWithNoCase(port, "COM")) kind = PortKindLocal;
  if (StartsWithNoCase(port, "VQUSB")) kind = PortKindVqUsb;
  if (StartsWithNoCase(port, "USB")) kind = PortKindUsb;
  if (port.rfind("\\\\", 0) == 0) kind = PortKindShared;
  if (StartsWithNoCase(port, "WSD")) kind = PortKindWsd;
  return kind;
}

std::string UrlHostPart(std::string_view url) {
  std::string s(url.substr(0, 259));
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (size_t at = s.find("http:"); at != std::string::npos)
    s = s.substr(at + 5);
  else if (size_t at2 = s.find("ipp:"); at2 != std::string::npos)
    s = s.substr(at2 + 4);
  if (size_t at = s.find("//"); at != std::string::npos) s = s.substr(at + 2);
  if (size_t at = s.find("/ipp"); at != std::string::npos)
    s = s.substr(0, at);
  else if (size_t at2 = s.find("/printers"); at2 != std::string::npos)
    s = s.substr(0, at2);
  return s;
}

bool IsSafeDeviceAddress(std::string_view a) {
  if (a.empty() || a.size() > 259) return false;
  std::string_view host = a;
  std::string_view port;
  if (a.front() == '[') {
    const size_t close = a.find(']');
    if (close == std::string_view::npos || close < 3) return false;
    for (char c : a.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    std::string_view rest = a.substr(close + 1);
    if (rest.empty()) return true;
    return rest.front() == ':' && IsPortText(rest.substr(1));
  }
  const size_t colon = a.find(':');
  if (colon != std::string_view::npos) {
    host = a.substr(0, colon);
    port = a.substr(colon + 1);
    if (!IsPortText(port)) return false;
  }
  if (host.empty()) return false;
  for (char c : host)
    if (!IsHostChar(c)) return false;
  return true;
}

std::u16string CutToUtf8Bytes(std::u16string_view text, size_t nBytes) {
  std::u16string out;
  size_t used = 0;
  for (size_t i = 0; i < text.size() && text[i];) {
    char32_t c = text[i];
    size_t units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    const size_t bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (used + bytes > nBytes) break;
    used += bytes;
    out.append(text.substr(i, units));
    i += units;
  }
  return out;
}

}  // namespace zv::autoconfig

namespace ac = zv::autoconfig;

namespace {

constexpr char kPrintersPrefix[] = "System\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr char kToolFolderKey[] = "Software\\Wow6432Node\\Morvade Quel\\BIDI Support\\";
constexpr char kCaption[] = "Auto Configuration";
constexpr char kMonitors[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\";

// The waiting box: texts and hook are process-wide, as one run waits at a
// time per process.
WCHAR g_szCaption[400];
WCHAR g_szButton[400];
HHOOK g_hHook = nullptr;
std::atomic<HWND> g_hBox{nullptr};

LRESULT WaitBoxHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND h = reinterpret_cast<HWND>(wParam);
    SetDlgItemTextW(h, IDOK, g_szButton);
    g_hBox.store(h);
    return 0;
  }
  return CallNextHookEx(g_hHook, code, wParam, lParam);
}

class WaitBox {
 public:
  explicit WaitBox(std::u16string message) : message_(std::move(message)) {
    g_hBox.store(nullptr);
    thread_ = std::thread([this] {
      g_hHook = SetWindowsHookExW(WH_CBT, WaitBoxHook, nullptr, GetCurrentThreadId());
      MessageBoxW(nullptr, message_.c_str(), g_szCaption, MB_ICONEXCLAMATION);
      if (g_hHook) UnhookWindowsHookEx(g_hHook);
      g_hHook = nullptr;
      g_hBox.store(nullptr);
      ended_.store(true);
    });
  }
  ~WaitBox() { TakeDown(); }
  bool Ended() const { return ended_.load(); }
  // Closes the box (once it is up) and ends its thread.
  void TakeDown() {
    if (!thread_.joinable()) return;
    while (!ended_.load()) {
      if (HWND h = g_hBox.load()) PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    thread_.join();
  }

 private:
  std::u16string message_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
};

std::string ReadAnsiValue(HKEY hKey, const char* pszName, LONG* pError) {
  CHAR buf[256] = {};
  DWORD cb = 255;
  *pError = RegQueryValueExA(hKey, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb);
  if (*pError != ERROR_SUCCESS) return {};
  buf[std::min<DWORD>(cb, 255)] = '\0';
  return buf;
}

void ShowFailure(bool bShow, const std::string& text) {
  if (bShow) MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK);
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}
template <typename S>
void ReplaceBackslashes(S* s) {
  for (auto& c : *s)
    if (c == '\\') c = ',';
}

}  // namespace

int ac::ReadToolStatus(HKEY hKey, LONG* pError) {
  BYTE buf[256] = {};
  DWORD cb = 255;
  *pError = RegQueryValueExA(hKey, ac::kStatusValue, nullptr, nullptr, buf, &cb);
  if (*pError == ERROR_FILE_NOT_FOUND) return -1;
  if (*pError != ERROR_SUCCESS) return -2;
  return cb ? buf[0] : 0;
}

// The accounts of a device login go too: a later login must never take
// another run's accounts for its own.
void ac::ClearToolFindings(const std::u16string& keyPath) {
  const char* const kValues[] = {ac::kStatusValue, ac::kModelNameValue, ac::kReturnValValue, ac::kIntrayValue,
                                 ac::kOuttrayValue, "AccountID", "AccountName"};
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) ==
      ERROR_SUCCESS) {
    for (const char* v : kValues) RegDeleteValueA(hKey, v);
    RegCloseKey(hKey);
  }
  const std::u16string twin = u".DEFAULT\\" + keyPath;
  if (RegOpenKeyExW(HKEY_USERS, twin.c_str(), 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
    for (const char* v : kValues) RegDeleteValueA(hKey, v);
    RegCloseKey(hKey);
  }
}

bool ac::StartToolProcess(const std::string& toolPath, const std::u16string& line) {
  const std::u16string appName = zv::Utf8ToUtf16(toolPath);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::u16string mutableLine = line;
  if (!CreateProcessW(appName.c_str(), mutableLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi))
    return false;
  Sleep(200);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return true;
}

bool CJSACT::RunJACT(bool bShowMessages, bool bLocalSystem, bool bInteractive, LPCWSTR pszUserName,
                     LPCWSTR pszPassword, INT nFlagL) {
  DebugPrint("CJSACT::RunJACT() - START\n");
  if (!m_pPrinterData) return false;
  if (IsUniversal() && !m_bToolAllowed) {
    DebugPrint(" *** LOG RunJACT model does not support JACT/JACT2\n");
    return false;
  }
  const bool bNewer = UsesNewerTool();
  const bool bPrinterOption = ModelHeader(Header()).Has(model_header::kAutoConfigToolGetsPrinter);
  const ModelHeaderWords words(Header());
  const bool bServiceForm = words.DeviceClass() == 1 && HeaderWord(250) == 28;
  const INT nPlatform = m_pPrinterData->GetPlatform();
  const bool bProcessStart = bNewer && nPlatform != 1 && nPlatform != 3;
  const std::string fullName =
      zv::Utf16ToUtf8(m_pPrinterData->GetFullPrinterName() ? m_pPrinterData->GetFullPrinterName() : u"");

  // Steps 2 to 4 and 6 to 12: the printer's name, its port and the device
  // address behind it.
  ac::ToolPort tp;
  ac::ToolPortFailure failure = ac::ToolPortFailure::None;
  LONG portError = ERROR_SUCCESS;
  if (!InspectToolPort(&tp, &failure, &portError)) {
    if (failure == ac::ToolPortFailure::PortValue) {
      DebugPrint("CJSACT::RunJACT() - FAILED - %s - %s\n", fullName.c_str(), "Port");
      ShowFailure(bShowMessages, "Can not get 'Port' value. Error Code: " + std::to_string(portError));
    }
    return false;
  }
  const std::string& printer = tp.printer;
  const std::u16string& printerW = tp.printerW;
  const std::string& port = tp.port;
  int nKind = tp.kind;
  const std::string& address = tp.address;
  if (IsUniversal()) m_pPrinterData->SetLastKnownPrinterPort(port.c_str());
  CHAR szTmp[16384];

  // Step 5: the tool's folder.
  std::string dir;
  if (bProcessStart) {
    dir = CopyString(szTmp, m_pPrinterData->GetDriverDirectory() ? m_pPrinterData->GetDriverDirectory() : u"");
  } else {
    HKEY hKey = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kToolFolderKey, 0, KEY_READ, &hKey);
    if (rc == ERROR_SUCCESS) {
      dir = ReadAnsiValue(hKey, "InstallPath", &rc);
      RegCloseKey(hKey);
    }
    if (rc != ERROR_SUCCESS) {
      DebugPrint("CJSACT::RunJACT() - FAILED - %s - %s\n", fullName.c_str(), "InstallPath");
      ShowFailure(bShowMessages, "Can not get 'InstallPath' value. Error Code: " + std::to_string(rc));
      return false;
    }
  }
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  const std::string toolPath = dir + (bNewer && bProcessStart ? "\\jact2.exe" : "\\jact");

  // The community goes into the line for every printer, read before it.
  ac::ReadSnmpCommunities(m_pPrinterData, &m_snmp);
  const std::string community = m_snmp.szReadCommunity;

  // The device segment enters the line only with a well-formed address.
  const bool bAddressKind = nKind == ac::PortKindTcpIp || nKind == ac::PortKindHost || nKind == ac::PortKindUrl ||
                            (nKind == ac::PortKindWsd && !address.empty());
  bool bSafe = true;
  if (bAddressKind && !ac::IsSafeDeviceAddress(address)) {
    DebugPrint("CJSACT::RunJACT() - the device address is not usable, no device given - %s\n", fullName.c_str());
    bSafe = false;
  }
  std::string device, deviceShown;
  switch (nKind) {
    case ac::PortKindLocal:
      device = deviceShown = port + " /N:" + printer;
      break;
    case ac::PortKindTcpIp:
      if (GetWindowsFamily() != 3 && bSafe) {
        device = "IP=" + address + ":" + community + "\"";
        deviceShown = "IP=" + address + ":****\"";
      }
      break;
    case ac::PortKindHost:
    case ac::PortKindUrl:
      if (bSafe) device = deviceShown = "HOST=" + address;
      break;
    case ac::PortKindWsd:
      if (!address.empty() && bSafe) {
        device = "IP=" + address + ":" + community + "\"";
        deviceShown = "IP=" + address + ":****\"";
      }
      break;
    default:
      break;
  }
  // Step 13: the result key.
  std::string resultSegment;
  const std::string escaped = Escaped(printer);
  if (bNewer) {
    resultSegment = " \"/O:HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\";
    if (!escaped.empty() && escaped.front() == '\\') resultSegment += '\\';
    resultSegment += escaped + "\"";
  } else {
    resultSegment = " /O:HKEY_CURRENT_USER\\Software\\Morvade Quel";
  }
  const std::string head = "\"" + toolPath + "\"" + (bNewer && bProcessStart ? " \"/C:" : " /C:");
  std::string line = head + device + resultSegment;
  std::string shown = head + deviceShown + resultSegment;
  std::u16string lineW = zv::Utf8ToUtf16(line);
  if (bProcessStart) {
    std::string tail = " \"/F:JACT2\"";
    if (bPrinterOption) tail += " \"/P:" + escaped + "\"";
    line += tail;
    shown += tail;
    lineW = zv::Utf8ToUtf16(line);
    if (bInteractive) {
      if (bServiceForm) {
        lineW += u" \"/a:SF\"";
      } else {
        lineW += u" \"/a:WC\"";
        if (nFlagL == 1) lineW += u" \"/L\"";
      }
      lineW += u" \"/u:" + ac::CutToUtf8Bytes(pszUserName ? pszUserName : u"") + u"\"";
      if (!bServiceForm) lineW += u" \"/w:" + ac::CutToUtf8Bytes(pszPassword ? pszPassword : u"") + u"\"";
    }
  }
  DebugPrint("RUN JACT [%s]\n", shown.c_str());
  m_shownToolLine = shown;

  // The result key; an earlier run's findings go before the start.
  std::u16string resultKey = ac::kResultKeyW;
  if (bNewer) resultKey += printerW + u"\\";
  ac::ClearToolFindings(resultKey);

  // Step 14: the start, never through the shell.
  if (!ac::StartToolProcess(toolPath, lineW)) {
    DebugPrint("Failed to launch jact.exe");
    return false;
  }
  zv::testpoint::Reach("jact-started");

  // Step 15: up to one second, to the next whole second.
  Sleep(static_cast<DWORD>(1000 - GetTickCount64() % 1000));

  // Step 16: open the result key.
  HKEY hResult = nullptr;
  if (bLocalSystem) hResult = OpenLocalSystemUserRegW(resultKey.c_str());
  if (!hResult && RegOpenKeyExW(HKEY_CURRENT_USER, resultKey.c_str(), 0, KEY_READ, &hResult) != ERROR_SUCCESS)
    hResult = nullptr;
  for (int i = 0; i < 5 && !hResult; ++i) {
    Sleep(500);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, resultKey.c_str(), 0, KEY_READ, &hResult) != ERROR_SUCCESS) hResult = nullptr;
  }
  if (!hResult) hResult = OpenLocalSystemUserRegW(resultKey.c_str());
  if (!hResult) {
    DebugPrint("CJSACT::RunJACT() - cannot open the result key %s\n", zv::Utf16ToUtf8(resultKey).c_str());
    return false;
  }
  // Step 17: "Status"; a value not written yet means the tool is starting.
  LONG rc = ERROR_SUCCESS;
  int status = ac::ReadToolStatus(hResult, &rc);
  if (status == -2) {
    DebugPrint("CJSACT::RunJACT() - FAILED - %s - %s\n", fullName.c_str(), "Status");
    ShowFailure(bShowMessages, "Can not get 'Status' value. Error Code: " + std::to_string(rc));
    RegCloseKey(hResult);
    return false;
  }
  DebugPrint("STATUS szRegValueData = %x\n", status < 0 ? 0xFF : status);
  if (status >= 0 && status != 0xFF) {
    RegCloseKey(hResult);
    return true;
  }
  // Step 19: the wait, with the waiting box.
  WCHAR szMessage[400] = {};
  m_pPrinterData->GetString(bInteractive ? ac::kWaitCaptionInteractive : ac::kWaitCaption, g_szCaption, 400, nullptr, 0);
  m_pPrinterData->GetString(ac::kWaitButton, g_szButton, 400, nullptr, 0);
  m_pPrinterData->GetString(ac::kWaitMessage, szMessage, 400, nullptr, 0);
  WaitBox box(szMessage);
  const DWORD limit = bNewer ? ac::kNewerToolWaitSeconds : ac::kOlderToolWaitSeconds;
  const ULONGLONG start = GetTickCount64() / 1000;
  DebugPrint("starttime.time = %d\n", static_cast<int>(start));
  ULONGLONG now = start;
  while ((status < 0 || status == 0xFF) && now - start < limit) {
    status = ac::ReadToolStatus(hResult, &rc);
    if (status == -2) {
      DebugPrint("CJSACT::RunJACT() - FAILED - %s - %s\n", fullName.c_str(), "Status");
      RegCloseKey(hResult);
      return false;
    }
    Sleep(200);
    now = GetTickCount64() / 1000;
    if (box.Ended()) {
      RegCloseKey(hResult);
      return false;
    }
    DebugPrint("in loop STATUS szRegValueData = %x\n", status < 0 ? 0xFF : status);
    DebugPrint("in loop endtime: %d, difference: %d\n", static_cast<int>(now), static_cast<int>(now - start));
  }
  box.TakeDown();
  RegCloseKey(hResult);
  return true;
}

bool CJSACT::InspectToolPort(ac::ToolPort* pPort, ac::ToolPortFailure* pFailure, LONG* pError) {
  *pFailure = ac::ToolPortFailure::None;
  *pError = ERROR_SUCCESS;
  if (!m_pPrinterData) return false;
  // Step 2: the printer's name as its keys name it; a clustered spooler
  // keeps its printers and ports under its cluster resource.
  const bool bCluster = m_pPrinterData->IsClusterPrinter();
  const std::string cluster = bCluster && m_pPrinterData->GetSpoolerResourceId()
                                  ? zv::Utf16ToUtf8(m_pPrinterData->GetSpoolerResourceId())
                                  : std::string();
  const std::string printersPrefix =
      bCluster ? "Cluster\\Resources\\" + cluster + "\\Parameters\\Printers\\" : std::string(kPrintersPrefix);
  const std::string monitorsPrefix =
      bCluster ? "Cluster\\Resources\\" + cluster + "\\Parameters\\Monitors\\" : std::string(kMonitors);
  std::u16string printerW = m_pPrinterData->GetPrinterName() ? m_pPrinterData->GetPrinterName() : u"";
  CHAR szTmp[16384];
  std::string printer = CopyString(szTmp, printerW.c_str());
  if (!bCluster && printerW.find(u"\\\\") != std::u16string::npos) {
    ReplaceBackslashes(&printerW);
    ReplaceBackslashes(&printer);
  }
  // Step 3: connection or not.
  auto* p4 = reinterpret_cast<PRINTER_INFO_4W*>(m_pPrinterData->GetPrinterInfoW(4));
  std::u16string serverW = p4 && p4->pServerName ? p4->pServerName : u"";
  auto* p5 = reinterpret_cast<PRINTER_INFO_5W*>(m_pPrinterData->GetPrinterInfoW(5));
  const std::u16string port5 = p5 && p5->pPortName ? p5->pPortName : u"";
  const bool bConnection = !serverW.empty();

  // Step 4: the port.
  std::string port;
  if (bConnection) {
    port = CopyString(szTmp, port5.c_str());
  } else {
    std::string path = printersPrefix + printer;
    HKEY hKey = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &hKey);
    if (rc != ERROR_SUCCESS) {
      printerW = m_pPrinterData->GetFullPrinterName() ? m_pPrinterData->GetFullPrinterName() : u"";
      printer = CopyString(szTmp, printerW.c_str());
      path = printersPrefix + printer;
      rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &hKey);
      if (rc != ERROR_SUCCESS) {
        DebugPrint("Can not get '%s' value. Error Code: %d", path.c_str(), static_cast<int>(rc));
        *pFailure = ac::ToolPortFailure::PrinterKey;
        return false;
      }
    }
    port = ReadAnsiValue(hKey, "Port", &rc);
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS) {
      *pFailure = ac::ToolPortFailure::PortValue;
      *pError = rc;
      return false;
    }
  }

  // Steps 6 to 12: head, port kind, address.
  int nKind = ac::PortKindOfName(port);
  std::string address;
  if (bConnection) {
    std::u16string server = serverW;
    if (size_t at = server.find(u"\\\\"); at != std::u16string::npos && at + 2 < server.size())
      server = server.substr(at + 2);
    const std::u16string xcvName = u"\\\\" + server + u"\\,XcvPort " + zv::Utf8ToUtf16(port);
    HANDLE hXcv = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, 0x20000};
    if (!OpenPrinterW(xcvName.c_str(), &hXcv, &defaults)) {
      DebugPrint("CControlSetDevice::W9xAutoSetup:OpenPrinterW() FAILED - %d\n", static_cast<int>(GetLastError()));
      *pFailure = ac::ToolPortFailure::XcvPort;
      return false;
    }
    for (const char16_t* command : {u"IPAddress", u"HostAddress"}) {
      if (!address.empty()) break;
      BYTE out[520] = {};
      DWORD cbNeeded = 0, dwStatus = 1;
      if (!XcvDataW(hXcv, command, nullptr, 0, out, sizeof(out) - 2, &cbNeeded, &dwStatus)) {
        DebugPrint("CControlSetDevice::W9xAutoSetup: XcvDataW() FAILED - %d, %d\n", static_cast<int>(GetLastError()),
                   static_cast<int>(dwStatus));
        ClosePrinter(hXcv);
        *pFailure = ac::ToolPortFailure::XcvPort;
        return false;
      }
      if (dwStatus == 0) {
        address = std::string(CopyString(szTmp, reinterpret_cast<LPCWSTR>(out))).substr(0, 259);
        if (std::u16string_view(command) == u"IPAddress") nKind = ac::PortKindTcpIp;
      }
    }
    ClosePrinter(hXcv);
  } else {
    const std::string tcpKey = monitorsPrefix + "Standard TCP/IP Port\\Ports\\" + port;
    CHAR value[260] = {};
    if (GetRegValueString(HKEY_LOCAL_MACHINE, tcpKey.c_str(), "IPAddress", value)) {
      nKind = ac::PortKindTcpIp;
      address = value;
      if (address.empty()) {
        value[0] = '\0';
        if (GetRegValueString(HKEY_LOCAL_MACHINE, tcpKey.c_str(), "HostName", value))
          address = value[0] ? std::string(value) : port;
      }
    }
  }
  DebugPrint("Port Name [%s]\n", port.c_str());
  for (const char* monitor : {"Lorvet Port", "Port Set Up Port"}) {
    const std::string key = std::string(kMonitors) + monitor + "\\Ports\\" + port;
    CHAR value[260] = {};
    if (GetRegValueString(HKEY_LOCAL_MACHINE, key.c_str(), "HostName", value) && value[0]) {
      nKind = ac::PortKindHost;
      address = value;
    } else if (value[0] = '\0', GetRegValueString(HKEY_LOCAL_MACHINE, key.c_str(), "URL", value) && value[0]) {
      nKind = std::strcmp(monitor, "Lorvet Port") == 0 ? ac::PortKindHost : ac::PortKindUrl;
      address = ac::UrlHostPart(value);
    }
  }
  if (nKind == ac::PortKindWsd) {
    WCHAR szWsd[260] = {};
    if (!GetIPAddressFromWSDPort(szWsd, port.c_str())) {
      *pFailure = ac::ToolPortFailure::Wsd;
      return false;
    }
    if (szWsd[0]) address = CopyString(szTmp, szWsd);
  }
  // A port monitor keeps an IPv6 literal bare ("2001:db8::5"); the tool
  // takes it bracketed, as a port may follow it.
  if (!address.empty() && address.front() != '[' &&
      ac::CNetworkHelpers(ac::kAutoConfigNetwork).IsIPv6AddressText(zv::Utf8ToUtf16(address).c_str()))
    address = "[" + address + "]";

  pPort->printer = printer;
  pPort->printerW = printerW;
  pPort->port = port;
  pPort->kind = nKind;
  pPort->address = address;
  pPort->bConnection = bConnection;
  return true;
}

bool CJSACT::UsesNewerTool() const { return ModelHeader(Header()).Has(model_header::kAutoConfigTool); }
