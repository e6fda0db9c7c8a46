// Reachability (ICMP echoes), address-literal tests and Standard TCP/IP
// ports for the universal driver's run, the printer selection dialogs and
// the auto-configuration object.
#include "platform/winsock.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace zv::autoconfig {

namespace {

constexpr DWORD kHostChars = 260;
// The leading backslash is needed because the system directory is returned without a closing one.
constexpr char16_t kNtDllName[] = u"\\NtDll.Dll";
constexpr char kPortsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";
// Both key paths end in a backslash, so that GetPortAddress can append the port name directly. The
// %s takes the cluster name.
constexpr char kClusterPortsKey[] = "Cluster\\Resources\\%s\\Parameters\\Monitors\\Standard TCP/IP Port\\Ports\\";
// One reply record, the 8 bytes of request data and the 8 bytes of an ICMP
// error message: the least the echo call takes.
constexpr DWORD kReplyBytes = sizeof(ICMP_ECHO_REPLY) + 8 + 8;
constexpr DWORD kReply6Bytes = 1072;
constexpr DWORD kRequest6Bytes = 1024;

using PFN_XcvDataW = BOOL (*)(HANDLE, LPCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);

PFN_XcvDataW FindXcvData() {
  // This finds the spooler client only if it is already loaded in the process. The handle must not
  // be freed, and a null result means that ports cannot be added.
  HMODULE spool = GetModuleHandleW(u"Winspool.drv");  // no reference taken
  return spool ? reinterpret_cast<PFN_XcvDataW>(GetProcAddress(spool, "XcvDataW")) : nullptr;
}

std::u16string Widen(LPCSTR text) {
  WCHAR wide[kHostChars] = {};
  // Text that does not fit in 260 characters with its terminator fails to convert and becomes
  // empty, so it is never taken for an address.
  if (text && !MultiByteToWideChar(CP_ACP, 0, text, -1, wide, static_cast<int>(kHostChars))) wide[0] = 0;
  wide[kHostChars - 1] = 0;
  return wide;
}

std::string Narrow(std::u16string_view text) {
  std::u16string s(text);
  // The first call returns the size including the terminator; the string is cut back to its real
  // length after the second call.
  int cb = WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (cb <= 0) return {};
  std::string out(static_cast<size_t>(cb), '\0');
  WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, out.data(), cb, nullptr, nullptr);
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool CopyField(WCHAR* field, size_t capacity, std::u16string_view text) {
  // Text as long as the field is refused, since the zero needs a place too: a field of 64 takes at
  // most 63 characters.
  if (text.size() >= capacity) return false;
  std::memcpy(field, text.data(), text.size() * sizeof(WCHAR));
  field[text.size()] = 0;
  return true;
}

}  // namespace

CNetworkHelpers::CNetworkHelpers(const NetworkOptions& options, CApiPrinterData* pData)
    : m_options(options), m_pData(pData) {
  // Only the Full mode loads the parsers up front; FullLazy waits until IsIPAddressText first
  // needs them.
  if (m_options.addressTest == NetworkOptions::AddressTest::Full) LoadAddressParsers();
}

CNetworkHelpers::~CNetworkHelpers() {
  FreePing();
  FreePing6();
  FreeAddressParsers();
  // Each start counted by InitPing and not yet ended by Ping is balanced here, because Winsock
  // counts starts and cleanups per process.
  while (m_nWinsockStarts > 0) {
    WSACleanup();
    --m_nWinsockStarts;
  }
}

// ---------------------------------------------------------------------------
// Echoes

void CNetworkHelpers::FreePing() {
  if (m_hIcmp) FreeLibrary(m_hIcmp);
  m_hIcmp = nullptr;
  m_pfnIcmpCreateFile = nullptr;
  m_pfnIcmpCloseHandle = nullptr;
  m_pfnIcmpSendEcho = nullptr;
  m_bPingReady = 0;  // the entry points went with the library
}

void CNetworkHelpers::FreePing6() {
  if (m_hIpHlp) FreeLibrary(m_hIpHlp);
  m_hIpHlp = nullptr;
  m_pfnIcmp6CreateFile = nullptr;
  m_pfnIcmp6CloseHandle = nullptr;
  m_pfnIcmp6SendEcho2 = nullptr;
}

// Prepares exactly one Ping: it loads the echo functions and starts Winsock, which the name lookup
// in Ping needs. If any entry point is missing, the library is released and Ping stays disabled.
bool CNetworkHelpers::InitPing() {
  m_bPingReady = 0;
  if (!m_options.pingPair) return false;
  FreePing();
  m_hIcmp = LoadLibraryW(u"ICMP.DLL");
  if (!m_hIcmp) return false;
  m_pfnIcmpCreateFile = reinterpret_cast<PFN_IcmpCreateFile>(GetProcAddress(m_hIcmp, "IcmpCreateFile"));
  m_pfnIcmpCloseHandle = reinterpret_cast<PFN_IcmpCloseHandle>(GetProcAddress(m_hIcmp, "IcmpCloseHandle"));
  m_pfnIcmpSendEcho = reinterpret_cast<PFN_IcmpSendEcho>(GetProcAddress(m_hIcmp, "IcmpSendEcho"));
  if (!m_pfnIcmpCreateFile || !m_pfnIcmpCloseHandle || !m_pfnIcmpSendEcho) {
    FreePing();
    return false;
  }
  WSADATA data;
  if (WSAStartup(kWinsockVersion11, &data) != 0) {
    WSACleanup();
    FreePing();
    return false;
  }
  ++m_nWinsockStarts;
  m_bPingReady = 1;
  return true;
}

// Uses up what InitPing prepared. Once past the first check, it ends the Winsock start and frees
// the library whatever the result, so a second Ping returns false until InitPing runs again.
bool CNetworkHelpers::Ping(LPCSTR pszHost, DWORD dwTimeoutMs) {
  if (!m_bPingReady || !pszHost) return false;
  const std::u16string wide = Widen(pszHost);
  ULONG address = kInaddrNone;
  bool known = true;
  // Besides testing the text, this call sets m_bIPv6, which picks the echo branch below. For an
  // IPv6 text the value from inet_addr is not used.
  if (IsIPAddressText(wide.c_str())) {
    address = inet_addr(pszHost);
  } else {
    HOSTENT* host = gethostbyname(pszHost);
    // Only a 4-byte address fits the variable; any other lookup result means that the host is
    // unknown and no echo is sent.
    if (host && host->h_addr_list && host->h_addr_list[0] && host->h_length == 4)
      std::memcpy(&address, host->h_addr_list[0], 4);
    else
      known = false;
  }
  bool result = false;
  if (known && m_bIPv6) {
    result = InitPing6() && Ping6(pszHost, dwTimeoutMs);
  } else if (known) {
    HANDLE icmp = m_pfnIcmpCreateFile();
    // A failed open is reported as the invalid handle value -1, not as null, so both are checked.
    if (icmp && icmp != reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1))) {
      std::vector<BYTE> reply(kReplyBytes, 0);
      char request[8];
      std::memcpy(request, kEchoData, sizeof request);
      DWORD replies = m_pfnIcmpSendEcho(icmp, address, request, sizeof request, nullptr, reply.data(),
                                        static_cast<DWORD>(reply.size()), dwTimeoutMs);
      result = replies != 0;
      m_pfnIcmpCloseHandle(icmp);
    }
  }
  // The start of InitPing ends here, with the library.
  if (m_nWinsockStarts > 0) {
    WSACleanup();
    --m_nWinsockStarts;
  }
  FreePing();
  return result;
}

// Unlike InitPing, this does not start Winsock; Ping6 makes its own start and cleanup.
bool CNetworkHelpers::InitPing6() {
  if (!m_options.pingPair) return false;
  FreePing6();
  m_hIpHlp = LoadLibraryW(u"IPHLPAPI.DLL");
  if (!m_hIpHlp) return false;
  m_pfnIcmp6CloseHandle = reinterpret_cast<PFN_IcmpCloseHandle>(GetProcAddress(m_hIpHlp, "IcmpCloseHandle"));
  m_pfnIcmp6SendEcho2 = reinterpret_cast<PFN_Icmp6SendEcho2>(GetProcAddress(m_hIpHlp, "Icmp6SendEcho2"));
  m_pfnIcmp6CreateFile = reinterpret_cast<PFN_Icmp6CreateFile>(GetProcAddress(m_hIpHlp, "Icmp6CreateFile"));
  if (!m_pfnIcmp6CloseHandle || !m_pfnIcmp6SendEcho2 || !m_pfnIcmp6CreateFile) {
    FreePing6();
    return false;
  }
  return true;
}

bool CNetworkHelpers::Ping6(LPCSTR pszHost, DWORD dwTimeoutMs) {
  // InitPing6 must have succeeded just before, because Ping6 frees the library and clears these
  // pointers when it finishes.
  if (!m_hIpHlp || !m_pfnIcmp6CreateFile || !pszHost) return false;
  WSADATA data;
  if (WSAStartup(kWinsockVersion22, &data) != 0) return false;
  bool result = false;
  HANDLE icmp = m_pfnIcmp6CreateFile();
  if (icmp && icmp != reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1))) {
    ADDRINFOA* info = nullptr;
    if (getaddrinfo(pszHost, nullptr, nullptr, &info) == 0 && info) {
      SOCKADDR_IN6 source{};
      // The source address stays all zero, which leaves the choice of the local address to the
      // system.
      source.sin6_family = kWsaFamilyInet6;
      SOCKADDR_IN6 destination{};
      // Only the first lookup result is considered. The size check keeps out an IPv4 result, whose
      // address structure is shorter than the IPv6 one; then no echo is sent and the result is
      // false.
      if (info->ai_addr && info->ai_addrlen >= sizeof destination) {
        std::memcpy(&destination, info->ai_addr, sizeof destination);
        std::vector<BYTE> request(kRequest6Bytes, 0), reply(kReply6Bytes, 0);
        IP_OPTION_INFORMATION options{};
        options.Ttl = 255;
        // With no event and no callback, the call waits for a reply or the timeout. The request
        // length is 0, so the echo carries no data even though a buffer is passed.
        DWORD replies = m_pfnIcmp6SendEcho2(icmp, nullptr, nullptr, nullptr, &source, &destination, request.data(),
                                            0, &options, reply.data(), kReply6Bytes, dwTimeoutMs);
        result = replies != 0;
      }
      freeaddrinfo(info);
    }
    m_pfnIcmp6CloseHandle(icmp);
  }
  // The library is freed only after the handle was closed through its function, and Winsock ends
  // after the address list was released.
  FreePing6();
  WSACleanup();
  return result;
}

// ---------------------------------------------------------------------------
// Address texts

bool CNetworkHelpers::LoadAddressParsers() {
  if (m_hNtDll) return true;
  // Set before anything can fail, so that in FullLazy mode a failed load is not repeated for each
  // tested text.
  m_bParsersTried = true;
  WCHAR system[kHostChars] = {};
  UINT n = GetSystemDirectoryW(system, kHostChars);
  // The full path and its terminator must fit in 260 characters. Building it from the system
  // directory means that the library is not searched for elsewhere.
  if (n == 0 || n + std::char_traits<char16_t>::length(kNtDllName) >= kHostChars) return false;
  std::u16string path = std::u16string(system, n) + kNtDllName;
  m_hNtDll = LoadLibraryW(path.c_str());
  if (!m_hNtDll) return false;
  m_pfnIpv4 = reinterpret_cast<PFN_Ipv4Parse>(GetProcAddress(m_hNtDll, "RtlIpv4StringToAddressW"));
  m_pfnIpv6 = reinterpret_cast<PFN_Ipv6Parse>(GetProcAddress(m_hNtDll, "RtlIpv6StringToAddressW"));
  // True means only that the library is loaded. Either parser can still be null, so
  // IsIPAddressText tests the pointers.
  return true;
}

void CNetworkHelpers::FreeAddressParsers() {
  if (m_hNtDll) FreeLibrary(m_hNtDll);
  m_hNtDll = nullptr;
  m_pfnIpv4 = nullptr;
  m_pfnIpv6 = nullptr;
}

bool CNetworkHelpers::IsIPAddressText(LPCWSTR pszText) {
  // The flag describes the latest text, so an earlier IPv6 result must not survive into this test.
  m_bIPv6 = false;
  if (m_options.addressTest == NetworkOptions::AddressTest::None) return false;
  if (m_options.addressTest == NetworkOptions::AddressTest::Ipv6Only) return IsIPv6AddressText(pszText);
  if (!pszText || !*pszText) return false;
  if (m_options.addressTest == NetworkOptions::AddressTest::FullLazy && !m_bParsersTried) LoadAddressParsers();
  if (m_pfnIpv4) {
    BYTE address[16];
    PCWSTR end = nullptr;
    // TRUE asks for strict parsing, which accepts only the four-part dotted form. A result of 0 is
    // success, and IPv6 is tried only after IPv4 has failed.
    if (m_pfnIpv4(pszText, TRUE, &end, address) == 0) return true;
    if (m_pfnIpv6 && m_pfnIpv6(pszText, &end, address) == 0) {
      m_bIPv6 = true;
      return true;
    }
    return false;
  }
  // Without the system library: a dotted IPv4 text of four parts.
  const std::string narrow = Narrow(pszText);
  const ULONG v = inet_addr(narrow.c_str());
  if (v == kInaddrNone || v == 0) return false;
  size_t parts = 1;
  // inet_addr also accepts shorter forms such as "7". The count starts at 1 and grows with each
  // dot, so "7" has one part and is refused, while a text with three dots has four.
  for (char c : narrow) parts += c == '.';
  return parts == 4;
}

// Loads and frees the system library by itself, so it works in the Ipv6Only mode, where the
// constructor loads no parsers.
bool CNetworkHelpers::IsIPv6AddressText(LPCWSTR pszText) {
  if (!pszText) return false;
  WCHAR system[kHostChars] = {};
  UINT n = GetSystemDirectoryW(system, kHostChars);
  if (n == 0 || n + std::char_traits<char16_t>::length(kNtDllName) >= kHostChars) return false;
  std::u16string path = std::u16string(system, n) + kNtDllName;
  HMODULE lib = LoadLibraryW(path.c_str());
  if (!lib) return false;
  bool result = false;
  if (auto parse = reinterpret_cast<PFN_Ipv6Parse>(GetProcAddress(lib, "RtlIpv6StringToAddressW"))) {
    BYTE address[16];
    PCWSTR end = nullptr;
    result = parse(pszText, &end, address) == 0;
  }
  FreeLibrary(lib);
  m_bIPv6 = result;
  return result;
}

// ---------------------------------------------------------------------------
// Ports

bool CNetworkHelpers::IsCluster() { return m_pData && m_pData->IsClusterPrinter(); }

bool CNetworkHelpers::OpenTcpMonitor(HANDLE* phMonitor) {
  std::u16string name;
  // m_server is filled by PortExists. While it is empty, even a clustered printer gets the local
  // monitor, so PortExists has to run first for the server's monitor to be opened.
  if (IsCluster() && !m_server.empty())
    name = m_server + u"\\,XcvMonitor " + kStandardTcpMonitorName;
  else
    name = std::u16string(u",XcvMonitor ") + kStandardTcpMonitorName;
  // Adding a port needs administer access, so opening the monitor already fails for a user without
  // that right.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  return OpenPrinterW(name.c_str(), phMonitor, &defaults) != FALSE;
}

// Builds a raw TCP port record and hands it to the Standard TCP/IP monitor. After the options and
// the spooler function have been checked, each failure leaves its error code in m_dwLastError.
bool CNetworkHelpers::AddTcpIpPort(LPCWSTR pszPortName, LPCWSTR pszAddress) {
  if (m_options.community == NetworkOptions::Community::None) return false;
  PFN_XcvDataW xcvData = FindXcvData();
  if (!xcvData) return false;
  const std::u16string_view port(pszPortName ? pszPortName : u"");
  const std::u16string_view address(pszAddress ? pszAddress : u"");
  // This is a view, not a copy: it refers to the default constant or to the text in m_pSnmp, which
  // has to stay unchanged until it is copied into the record below.
  std::u16string_view community = kDefaultPortCommunity;
  if (m_options.community == NetworkOptions::Community::FromSettings && m_pSnmp)
    community = std::u16string_view(m_pSnmp->szReadCommunityW, zv::StrLenN(m_pSnmp->szReadCommunityW, 260));
  // The record holds no more than its fields: longer texts are refused.
  PORT_DATA_1 data;
  // Fields that are not set below, including the reserved ones, go to the monitor as zero.
  std::memset(&data, 0, sizeof data);
  if (port.size() > kMaxPortNameChars || address.size() > kMaxPortAddressChars ||
      community.size() > kMaxPortCommunityChars || !CopyField(data.sztPortName, 64, port) ||
      !CopyField(data.sztHostAddress, 49, address) || !CopyField(data.sztSNMPCommunity, 33, community)) {
    m_dwLastError = ERROR_INVALID_PARAMETER;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  data.dwVersion = 1;
  data.dwProtocol = kProtocolRawTcp;
  data.cbSize = sizeof data;
  data.dwPortNumber = 9100;
  data.dwSNMPEnabled = 1;
  data.dwSNMPDevIndex = 1;
  HANDLE monitor = nullptr;
  if (!OpenTcpMonitor(&monitor)) {
    m_dwLastError = GetLastError();
    return false;
  }
  DWORD needed = 0, status = 0;
  // There are two levels of failure: the call itself can fail, with the reason in the last error,
  // or it can succeed while the monitor reports its own code in status. The port was added only if
  // both are good.
  const BOOL called = xcvData(monitor, u"AddPort", reinterpret_cast<PBYTE>(&data), sizeof data, nullptr, 0, &needed,
                              &status);
  bool result = false;
  if (!called) {
    m_dwLastError = GetLastError();
  } else if (status != ERROR_SUCCESS) {
    // The monitor refused the port.
    m_dwLastError = status;
  } else {
    m_dwLastError = 0;
    result = true;
  }
  ClosePrinter(monitor);
  // Closing the handle can change the thread's last error, so the saved code is put back
  // afterwards.
  SetLastError(m_dwLastError);
  return result;
}

bool CNetworkHelpers::TestAddPrinter() {
  HANDLE monitor = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  // Opening the monitor with administer access is the whole test; no port is created, and the
  // handle is closed at once.
  if (OpenPrinterW((std::u16string(u",XcvMonitor ") + kStandardTcpMonitorName).c_str(), &monitor, &defaults)) {
    ClosePrinter(monitor);
    return true;
  }
  DebugPrint("*** LOG IsAddPrinterPossible error %d\n", static_cast<int>(GetLastError()));
  return false;
}

// Version 6 and later always answer yes unless the check is switched off. Before that, Simple
// tests on each call, while the remaining mode keeps the answer in the user's registry data.
bool CNetworkHelpers::IsAddPrinterPossible() {
  if (m_options.addPrinterCheck == NetworkOptions::AddPrinterCheck::None) return false;
  if (zv::version::Current().major >= 6) return true;
  if (m_options.addPrinterCheck == NetworkOptions::AddPrinterCheck::Simple)
    return FindXcvData() && TestAddPrinter();
  DWORD cached = 0, cb = sizeof cached;
  if (m_pData && m_pData->GetUserReg(kAddPrinterPossibleValue, &cached, &cb) && cb == sizeof cached) {
    // Stored answers are 1 for yes and 2 for no. Any other value, or one of the wrong size, leads
    // to a new test that overwrites it.
    if (cached == 1) return true;
    if (cached == 2) return false;
  }
  // This failure is not stored, so a later call can still run the real test once the spooler
  // client is loaded.
  if (!FindXcvData()) return false;
  const bool possible = TestAddPrinter();
  const DWORD answer = possible ? 1 : 2;
  if (m_pData) m_pData->SetUserReg(kAddPrinterPossibleValue, &answer, REG_DWORD, sizeof answer);
  return possible;
}

// pszAddress must have room for kPortAddressBytes, as the whole buffer is cleared first. An empty
// text is the only sign that no address was found.
void CNetworkHelpers::GetPortAddress(LPCSTR pszPortName, LPSTR pszAddress) {
  if (!pszAddress) return;
  std::memset(pszAddress, 0, kPortAddressBytes);
  if (!m_options.portAddress || !pszPortName) return;
  std::string key;
  if (IsCluster()) {
    // The owner's cluster name, else the printer's cluster resource.
    std::u16string name = m_cluster;
    if (name.empty() && m_pData->GetSpoolerResourceId()) name = m_pData->GetSpoolerResourceId();
    const std::string cluster = Narrow(name);
    char prefix[512];
    std::snprintf(prefix, sizeof prefix, kClusterPortsKey, cluster.c_str());
    key = prefix;
  } else {
    key = kPortsKey;
  }
  key += pszPortName;
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return;
  auto read = [&](const char* value) {
    // One byte is held back for the terminator, because registry strings may be stored without
    // one. Data of another type, or left by a failed read, is wiped.
    DWORD type = 0, cb = kPortAddressBytes - 1;
    std::memset(pszAddress, 0, kPortAddressBytes);
    if (RegQueryValueExA(hKey, value, nullptr, &type, reinterpret_cast<LPBYTE>(pszAddress), &cb) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      std::memset(pszAddress, 0, kPortAddressBytes);
    pszAddress[kPortAddressBytes - 1] = 0;
  };
  read("HostName");
  // The host name is preferred; the numeric address is read only when the name is missing or
  // empty.
  if (!pszAddress[0]) read("IPAddress");
  RegCloseKey(hKey);
}

bool CNetworkHelpers::PortExists(LPCWSTR pszPortName) {
  if (!pszPortName) return false;
  LPCWSTR server = nullptr;
  if (IsCluster()) {
    // A clustered printer's ports are those of its server; the name is kept
    // for the port monitor ("AddPort").
    if (m_server.empty())
      if (const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(m_pData->GetPrinterInfoW(2));
          pInfo && pInfo->pServerName)
        m_server = std::u16string(pInfo->pServerName, zv::StrLenN(pInfo->pServerName, MAX_PATH - 1));
    // With no server name known, the pointer stays null and the local ports are listed.
    if (!m_server.empty()) server = m_server.c_str();
  }
  DWORD needed = 0, count = 0;
  // The first call only gets the buffer size. A list that outgrows the buffer before the second
  // call makes that call fail, and the port is reported as absent.
  EnumPortsW(server, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!EnumPortsW(server, 2, buffer.data(), needed, &needed, &count)) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (ports[i].pDescription && ports[i].pPortName && zv::StrCmp(ports[i].pPortName, pszPortName) == 0) return true;
  return false;
}

// Before version 6 a numeric IPv4 address gets the prefix "IP_", while a host name such as "host7"
// is used unchanged. CJSACT::DeviceHost takes the prefix off again on those systems.
std::u16string CNetworkHelpers::PortNameFor(std::u16string_view address) {
  if (zv::version::Current().major >= 6) return std::u16string(address);
  if (inet_addr(Narrow(address).c_str()) != kInaddrNone) return u"IP_" + std::u16string(address);
  return std::u16string(address);
}

}  // namespace zv::autoconfig
