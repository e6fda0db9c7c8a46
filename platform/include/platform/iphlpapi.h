// The IP helper library "iphlpapi.dll" of the system folder: the records its
// four functions fill, the types of those functions (callers load the
// library by its bare name and look the functions up), and the adapter list
// the library reports.
//
// The adapters come from the host's interfaces (getifaddrs) unless a test has
// scripted a list (zv::netif::SetAdapters). The list lives in the platform,
// so the library, which is a module of its own, sees the same script as the
// program that loaded it.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef ERROR_NO_DATA
#define ERROR_NO_DATA 232L
#endif

// Address families of the socket records below (the system's values, which
// need not be the host's).
inline constexpr USHORT kIpHelperFamilyUnspec = 0;
inline constexpr USHORT kIpHelperFamilyInet = 2;
inline constexpr USHORT kIpHelperFamilyInet6 = 23;

// Interface types.
inline constexpr DWORD kIfTypeOther = 1;
inline constexpr DWORD kIfTypeEthernet = 6;
inline constexpr DWORD kIfTypeLoopback = 24;
inline constexpr DWORD kIfTypeIeee80211 = 71;
inline constexpr DWORD kIfTypeTunnel = 131;

// GetAdaptersAddresses flag: list the prefixes too (accepted, nothing more).
inline constexpr ULONG kGaaFlagIncludePrefix = 0x10;

#pragma pack(push, 1)

// One IPv4 address of the address table. dwAddr, dwMask and dwBCastAddr
// hold the address bytes in their dotted order in memory.
struct MIB_IPADDRROW {
  DWORD dwAddr;
  DWORD dwIndex;
  DWORD dwMask;
  DWORD dwBCastAddr;
  DWORD dwReasmSize;
  WORD unused1;
  WORD wType;
};
static_assert(sizeof(MIB_IPADDRROW) == 24);

struct MIB_IPADDRTABLE {
  DWORD dwNumEntries;
  MIB_IPADDRROW table[1];
};
static_assert(sizeof(MIB_IPADDRTABLE) == 28);
static_assert(offsetof(MIB_IPADDRTABLE, table) == 4);

// One interface of the interface table (GetIfTable): the adapters, the
// loopback interface among them. bDescr holds dwDescrLen bytes of the
// description (not terminated when it fills the field).
inline constexpr size_t kMaxInterfaceNameLength = 256;
inline constexpr size_t kMaxInterfacePhysAddrLength = 8;
inline constexpr size_t kMaxInterfaceDescrLength = 256;
struct MIB_IFROW {
  WCHAR wszName[kMaxInterfaceNameLength];
  DWORD dwIndex;
  DWORD dwType;
  DWORD dwMtu;
  DWORD dwSpeed;
  DWORD dwPhysAddrLen;
  BYTE bPhysAddr[kMaxInterfacePhysAddrLength];
  DWORD dwAdminStatus;
  DWORD dwOperStatus;
  DWORD dwLastChange;
  DWORD dwInOctets;
  DWORD dwInUcastPkts;
  DWORD dwInNUcastPkts;
  DWORD dwInDiscards;
  DWORD dwInErrors;
  DWORD dwInUnknownProtos;
  DWORD dwOutOctets;
  DWORD dwOutUcastPkts;
  DWORD dwOutNUcastPkts;
  DWORD dwOutDiscards;
  DWORD dwOutErrors;
  DWORD dwOutQLen;
  DWORD dwDescrLen;
  BYTE bDescr[kMaxInterfaceDescrLength];
};
static_assert(sizeof(MIB_IFROW) == 860);
static_assert(offsetof(MIB_IFROW, dwType) == 516);
static_assert(offsetof(MIB_IFROW, dwPhysAddrLen) == 528);
static_assert(offsetof(MIB_IFROW, dwDescrLen) == 600);

struct MIB_IFTABLE {
  DWORD dwNumEntries;
  MIB_IFROW table[1];
};
static_assert(sizeof(MIB_IFTABLE) == 864);

#pragma pack(pop)

// The adapter records below hold pointers into the caller's buffer, so they
// keep the natural layout of the process.

// A dotted address text and its mask in a chain.
struct IP_ADDR_STRING {
  IP_ADDR_STRING* Next;
  char IpAddress[16];
  char IpMask[16];
  DWORD Context;
};

inline constexpr size_t kMaxAdapterNameLength = 256;
inline constexpr size_t kMaxAdapterDescriptionLength = 128;
inline constexpr size_t kMaxAdapterAddressLength = 8;

// One adapter of GetAdaptersInfo (IPv4 only; loopback adapters are not
// listed). IpAddressList is the first address; further ones are chained.
struct IP_ADAPTER_INFO {
  IP_ADAPTER_INFO* Next;
  DWORD ComboIndex;
  char AdapterName[kMaxAdapterNameLength + 4];
  char Description[kMaxAdapterDescriptionLength + 4];
  UINT AddressLength;
  BYTE Address[kMaxAdapterAddressLength];
  DWORD Index;
  UINT Type;
  UINT DhcpEnabled;
  IP_ADDR_STRING* CurrentIpAddress;
  IP_ADDR_STRING IpAddressList;
  IP_ADDR_STRING GatewayList;
  IP_ADDR_STRING DhcpServer;
  BOOL HaveWins;
  IP_ADDR_STRING PrimaryWinsServer;
  IP_ADDR_STRING SecondaryWinsServer;
  int64_t LeaseObtained;
  int64_t LeaseExpires;
};

// Socket address records of the address list.
struct SOCKADDR_IPHLP {
  USHORT sa_family;
  char sa_data[14];
};
struct SOCKADDR_IN_IPHLP {
  USHORT sin_family;
  USHORT sin_port;
  BYTE sin_addr[4];
  char sin_zero[8];
};
static_assert(sizeof(SOCKADDR_IN_IPHLP) == 16);
struct SOCKADDR_IN6_IPHLP {
  USHORT sin6_family;
  USHORT sin6_port;
  ULONG sin6_flowinfo;
  BYTE sin6_addr[16];
  ULONG sin6_scope_id;
};
static_assert(sizeof(SOCKADDR_IN6_IPHLP) == 28);

struct SOCKET_ADDRESS {
  SOCKADDR_IPHLP* lpSockaddr;
  INT iSockaddrLength;
};

struct IP_ADAPTER_UNICAST_ADDRESS {
  ULONG Length;
  DWORD Flags;
  IP_ADAPTER_UNICAST_ADDRESS* Next;
  SOCKET_ADDRESS Address;
  INT PrefixOrigin;
  INT SuffixOrigin;
  INT DadState;
  ULONG ValidLifetime;
  ULONG PreferredLifetime;
  ULONG LeaseLifetime;
  BYTE OnLinkPrefixLength;
};

// One adapter of GetAdaptersAddresses: the fields this system fills.
struct IP_ADAPTER_ADDRESSES {
  ULONG Length;
  DWORD IfIndex;
  IP_ADAPTER_ADDRESSES* Next;
  char* AdapterName;
  IP_ADAPTER_UNICAST_ADDRESS* FirstUnicastAddress;
  void* FirstAnycastAddress;
  void* FirstMulticastAddress;
  void* FirstDnsServerAddress;
  WCHAR* DnsSuffix;
  WCHAR* Description;
  WCHAR* FriendlyName;
  BYTE PhysicalAddress[kMaxAdapterAddressLength];
  ULONG PhysicalAddressLength;
  DWORD Flags;
  DWORD Mtu;
  DWORD IfType;
  INT OperStatus;  // 1 up, 2 down
};

// The library's functions, as callers look them up. A call with a buffer
// that is too small (or none) stores the size it needs and answers
// ERROR_INSUFFICIENT_BUFFER (the address table) or ERROR_BUFFER_OVERFLOW
// (the adapter lists); a list without adapters answers ERROR_NO_DATA.
using PFN_GetIpAddrTable = DWORD (*)(MIB_IPADDRTABLE* pTable, ULONG* pdwSize, BOOL bOrder);
using PFN_GetIfTable = DWORD (*)(MIB_IFTABLE* pIfTable, ULONG* pdwSize, BOOL bOrder);
using PFN_GetAdaptersInfo = DWORD (*)(IP_ADAPTER_INFO* pInfo, ULONG* pOutBufLen);
using PFN_GetAdaptersAddresses = ULONG (*)(ULONG Family, ULONG Flags, void* pReserved, IP_ADAPTER_ADDRESSES* pAddresses,
                                           ULONG* pOutBufLen);

namespace zv::netif {

struct Ipv4Address {
  std::array<BYTE, 4> addr{};  // dotted order
  std::array<BYTE, 4> mask{};
};

struct Ipv6Address {
  std::array<BYTE, 16> addr{};
  BYTE prefixLength = 64;
};

struct Adapter {
  std::string name;         // the adapter's own name ("eth0")
  std::string description;  // shown name
  DWORD type = kIfTypeEthernet;
  DWORD index = 0;          // 0: its position in the list, from 1
  std::vector<BYTE> mac;    // at most 8 bytes are reported
  bool up = true;
  std::vector<Ipv4Address> ipv4;
  std::vector<Ipv6Address> ipv6;
};

// The adapters in list order: the scripted list, or the host's interfaces.
std::vector<Adapter> Adapters();

// Scripts the adapter list of this process (nothing: the host's again).
void SetAdapters(std::optional<std::vector<Adapter>> adapters);

// Scripts the list for the lifetime of the object.
class ScopedAdapters {
 public:
  explicit ScopedAdapters(std::vector<Adapter> adapters) { SetAdapters(std::move(adapters)); }
  ~ScopedAdapters() { SetAdapters(std::nullopt); }
  ScopedAdapters(const ScopedAdapters&) = delete;
  ScopedAdapters& operator=(const ScopedAdapters&) = delete;
};

}  // namespace zv::netif

namespace zv::loader {

// The folder the platform's own system libraries are copied from into a
// state's system folder (setting "SystemLibraryDir", else the build's).
std::filesystem::path SystemLibrarySource();

// Copies the platform's system libraries into the system folder once per
// state: the marker file "zvsyslib.ini" there records that it was done, so a
// library a test removed stays removed. The loader calls it before it looks
// up a bare name.
void ProvideSystemLibraries();

}  // namespace zv::loader
