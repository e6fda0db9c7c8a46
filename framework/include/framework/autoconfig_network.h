// Network reachability and Standard TCP/IP port helpers of the universal
// driver's run, the printer selection dialogs and pages and the
// auto-configuration object. Each owner keeps one CNetworkHelpers; the
// differences between the owners are its NetworkOptions (one preset per
// owner below), not copies of the code.
#pragma once

#include <string>
#include <string_view>

#include "platform/icmp.h"
#include "platform/loader.h"
#include "platform/types.h"

class CApiPrinterData;
struct SnmpSettings;

namespace zv::autoconfig {

struct NetworkOptions {
  // Which address test the owner has.
  enum class AddressTest {
    None,
    Full,      // IPv4 and IPv6, system library loaded at construction
    FullLazy,  // the same, loaded at the first test
    Ipv6Only,  // IsIPv6AddressText: loaded and freed on each call
  };
  // Where AddTcpIpPort's SNMP community comes from (None: no AddTcpIpPort).
  enum class Community { None, Default, FromSettings };
  // Which IsAddPrinterPossible the owner has.
  enum class AddPrinterCheck { None, Simple, Cached };

  bool pingPair = false;  // InitPing/Ping and InitPing6/Ping6
  AddressTest addressTest = AddressTest::None;
  Community community = Community::None;
  AddPrinterCheck addPrinterCheck = AddPrinterCheck::None;
  bool portAddress = false;  // GetPortAddress
};

// The owners' presets.
inline constexpr NetworkOptions kUniversalRunNetwork{true, NetworkOptions::AddressTest::Full,
                                                     NetworkOptions::Community::None,
                                                     NetworkOptions::AddPrinterCheck::Cached, false};
inline constexpr NetworkOptions kSinglePageSelectionNetwork{true, NetworkOptions::AddressTest::Full,
                                                            NetworkOptions::Community::Default,
                                                            NetworkOptions::AddPrinterCheck::Simple, true};
inline constexpr NetworkOptions kFavoritesPageNetwork{false, NetworkOptions::AddressTest::None,
                                                      NetworkOptions::Community::Default,
                                                      NetworkOptions::AddPrinterCheck::None, false};
inline constexpr NetworkOptions kRecentlyUsedPageNetwork{true, NetworkOptions::AddressTest::Full,
                                                         NetworkOptions::Community::Default,
                                                         NetworkOptions::AddPrinterCheck::Simple, false};
inline constexpr NetworkOptions kSearchPageNetwork{true, NetworkOptions::AddressTest::FullLazy,
                                                   NetworkOptions::Community::FromSettings,
                                                   NetworkOptions::AddPrinterCheck::Cached, true};
inline constexpr NetworkOptions kSaveDialogNetwork{false, NetworkOptions::AddressTest::None,
                                                   NetworkOptions::Community::FromSettings,
                                                   NetworkOptions::AddPrinterCheck::None, false};
inline constexpr NetworkOptions kAutoConfigNetwork{false, NetworkOptions::AddressTest::Ipv6Only,
                                                   NetworkOptions::Community::None,
                                                   NetworkOptions::AddPrinterCheck::None, false};

// The per-user value of the cached IsAddPrinterPossible: 1 possible, 2 not.
inline constexpr char kAddPrinterPossibleValue[] = "UniversalAddPrinterPossible";
// The default read community a new port's SNMP agent is asked with.
inline constexpr char16_t kDefaultPortCommunity[] = u"public";
// Longest texts the port record holds (without the terminator). Longer ones
// are refused with ERROR_INVALID_PARAMETER, never cut.
inline constexpr size_t kMaxPortNameChars = 63;
inline constexpr size_t kMaxPortAddressChars = 48;
inline constexpr size_t kMaxPortCommunityChars = 32;
inline constexpr DWORD kPortAddressBytes = 260;
// The echo payload: the first 8 bytes of this text.
inline constexpr char kEchoData[] = "Data Buffer";
inline constexpr DWORD kDefaultPingTimeoutMs = 2000;

class CNetworkHelpers {
 public:
  // pData: the owner's printer data (cluster test, per-user cache); may be
  // null for owners that need neither.
  explicit CNetworkHelpers(const NetworkOptions& options, CApiPrinterData* pData = nullptr);
  ~CNetworkHelpers();
  CNetworkHelpers(const CNetworkHelpers&) = delete;
  CNetworkHelpers& operator=(const CNetworkHelpers&) = delete;

  // The printer's server name (PRINTER_INFO_2 pServerName, with its leading
  // backslashes) and its cluster name, for clustered printers; without a
  // cluster name the printer data's cluster resource id is used.
  void SetServerName(std::u16string_view server) { m_server = server; }
  void SetClusterName(std::u16string_view cluster) { m_cluster = cluster; }
  // The owner's SNMP settings (Community::FromSettings); kept by pointer.
  void SetSnmpSettings(const SnmpSettings* pSettings) { m_pSnmp = pSettings; }

  bool InitPing();
  // True when one echo reply arrived; one echo, no retry. The preparation
  // of InitPing is used up: the next Ping needs InitPing again.
  bool Ping(LPCSTR pszHost, DWORD dwTimeoutMs);
  bool InitPing6();
  bool Ping6(LPCSTR pszHost, DWORD dwTimeoutMs);

  // An IPv4 or IPv6 literal (a valid prefix is enough); sets IsIPv6().
  bool IsIPAddressText(LPCWSTR pszText);
  bool IsIPv6AddressText(LPCWSTR pszText);
  bool IsIPv6() const { return m_bIPv6; }

  bool AddTcpIpPort(LPCWSTR pszPortName, LPCWSTR pszAddress);
  DWORD LastPortError() const { return m_dwLastError; }

  bool IsAddPrinterPossible();
  // The address behind a Standard TCP/IP port into a 260-byte buffer
  // (empty when it has none).
  void GetPortAddress(LPCSTR pszPortName, LPSTR pszAddress);
  bool PortExists(LPCWSTR pszPortName);
  // The name a new port gets for an address text.
  static std::u16string PortNameFor(std::u16string_view address);

 private:
  bool LoadAddressParsers();
  void FreeAddressParsers();
  void FreePing();
  void FreePing6();
  bool IsCluster();
  bool OpenTcpMonitor(HANDLE* phMonitor);
  bool TestAddPrinter();

  using PFN_Ipv4Parse = LONG (*)(PCWSTR, BOOLEAN, PCWSTR*, void*);
  using PFN_Ipv6Parse = LONG (*)(PCWSTR, PCWSTR*, void*);

  NetworkOptions m_options;
  CApiPrinterData* m_pData;
  const SnmpSettings* m_pSnmp = nullptr;
  std::u16string m_server, m_cluster;

  HMODULE m_hIcmp = nullptr;
  PFN_IcmpCreateFile m_pfnIcmpCreateFile = nullptr;
  PFN_IcmpCloseHandle m_pfnIcmpCloseHandle = nullptr;
  PFN_IcmpSendEcho m_pfnIcmpSendEcho = nullptr;
  HMODULE m_hIpHlp = nullptr;
  PFN_Icmp6CreateFile m_pfnIcmp6CreateFile = nullptr;
  PFN_IcmpCloseHandle m_pfnIcmp6CloseHandle = nullptr;
  PFN_Icmp6SendEcho2 m_pfnIcmp6SendEcho2 = nullptr;
  DWORD m_bPingReady = 0;
  int m_nWinsockStarts = 0;

  HMODULE m_hNtDll = nullptr;
  PFN_Ipv4Parse m_pfnIpv4 = nullptr;
  PFN_Ipv6Parse m_pfnIpv6 = nullptr;
  bool m_bParsersTried = false;
  bool m_bIPv6 = false;
  DWORD m_dwLastError = 0;
};

}  // namespace zv::autoconfig
