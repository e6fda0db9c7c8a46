// The IP helper library of the system folder: the IPv4 address table and the
// two adapter lists, built from the platform's adapter list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/iphlpapi.h"
#include "platform/loader.h"
#include "../icmp/icmp_calls.h"

namespace {

using zv::netif::Adapter;

DWORD Dword(const std::array<BYTE, 4>& bytes) {
  DWORD v = 0;
  std::memcpy(&v, bytes.data(), 4);
  return v;
}

void Dotted(const std::array<BYTE, 4>& b, char (&out)[16]) {
  std::snprintf(out, sizeof out, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

// Lays records out in a caller's buffer, or only counts the bytes when the
// buffer is too small; every record starts on an 8-byte boundary.
class Layout {
 public:
  Layout(BYTE* base, size_t capacity) : base_(base), capacity_(capacity) {}
  // Room for cb bytes; null when only counting.
  void* Take(size_t cb) {
    used_ = (used_ + 7) & ~size_t{7};
    void* p = Fits(used_ + cb) ? base_ + used_ : nullptr;
    used_ += cb;
    return p;
  }
  bool Fits(size_t cb) const { return base_ && cb <= capacity_; }
  size_t Used() const { return used_; }

 private:
  BYTE* base_;
  size_t capacity_;
  size_t used_ = 0;
};

WCHAR* WideCopy(Layout& l, const std::string& text) {
  auto* p = static_cast<WCHAR*>(l.Take((text.size() + 1) * sizeof(WCHAR)));
  if (p) {
    for (size_t i = 0; i < text.size(); ++i) p[i] = static_cast<unsigned char>(text[i]);
    p[text.size()] = 0;
  }
  return p;
}

// One pass over the adapters; with room, the list is written.
void LayOutAddresses(Layout& l, const std::vector<Adapter>& adapters, ULONG family) {
  IP_ADAPTER_ADDRESSES* prev = nullptr;
  for (const Adapter& a : adapters) {
    auto* rec = static_cast<IP_ADAPTER_ADDRESSES*>(l.Take(sizeof(IP_ADAPTER_ADDRESSES)));
    auto* name = static_cast<char*>(l.Take(a.name.size() + 1));
    WCHAR* desc = WideCopy(l, a.description);
    WCHAR* friendly = WideCopy(l, a.name);
    WCHAR* suffix = WideCopy(l, "");
    if (rec) {
      std::memset(rec, 0, sizeof *rec);
      rec->Length = sizeof *rec;
      rec->IfIndex = a.index;
      std::memcpy(name, a.name.c_str(), a.name.size() + 1);
      rec->AdapterName = name;
      rec->Description = desc;
      rec->FriendlyName = friendly;
      rec->DnsSuffix = suffix;
      rec->PhysicalAddressLength = static_cast<ULONG>(std::min(a.mac.size(), kMaxAdapterAddressLength));
      if (rec->PhysicalAddressLength) std::memcpy(rec->PhysicalAddress, a.mac.data(), rec->PhysicalAddressLength);
      rec->Mtu = 1500;
      rec->IfType = a.type;
      rec->OperStatus = a.up ? 1 : 2;
      if (prev) prev->Next = rec;
      prev = rec;
    }
    IP_ADAPTER_UNICAST_ADDRESS** link = rec ? &rec->FirstUnicastAddress : nullptr;
    auto addUnicast = [&](const void* sockaddr, size_t cbSockaddr, BYTE prefix) {
      auto* u = static_cast<IP_ADAPTER_UNICAST_ADDRESS*>(l.Take(sizeof(IP_ADAPTER_UNICAST_ADDRESS)));
      auto* sa = static_cast<BYTE*>(l.Take(cbSockaddr));
      if (!u) return;
      std::memset(u, 0, sizeof *u);
      u->Length = sizeof *u;
      std::memcpy(sa, sockaddr, cbSockaddr);
      u->Address.lpSockaddr = reinterpret_cast<SOCKADDR_IPHLP*>(sa);
      u->Address.iSockaddrLength = static_cast<INT>(cbSockaddr);
      u->ValidLifetime = u->PreferredLifetime = u->LeaseLifetime = 0xFFFFFFFFu;
      u->OnLinkPrefixLength = prefix;
      if (link) {
        *link = u;
        link = &u->Next;
      }
    };
    if (family != kIpHelperFamilyInet6) {
      for (const auto& v4 : a.ipv4) {
        SOCKADDR_IN_IPHLP sa{};
        sa.sin_family = kIpHelperFamilyInet;
        std::memcpy(sa.sin_addr, v4.addr.data(), 4);
        const DWORD mask = Dword(v4.mask);
        addUnicast(&sa, sizeof sa, static_cast<BYTE>(__builtin_popcount(mask)));
      }
    }
    if (family != kIpHelperFamilyInet) {
      for (const auto& v6 : a.ipv6) {
        SOCKADDR_IN6_IPHLP sa{};
        sa.sin6_family = kIpHelperFamilyInet6;
        std::memcpy(sa.sin6_addr, v6.addr.data(), 16);
        addUnicast(&sa, sizeof sa, v6.prefixLength);
      }
    }
  }
}

}  // namespace

ZV_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

#ifndef ZV_IPHLPAPI_WITHOUT_ADDR_TABLE
ZV_EXPORT DWORD GetIpAddrTable(MIB_IPADDRTABLE* pTable, ULONG* pdwSize, BOOL bOrder) {
  if (!pdwSize) return ERROR_INVALID_PARAMETER;
  std::vector<MIB_IPADDRROW> rows;
  for (const Adapter& a : zv::netif::Adapters()) {
    for (const auto& v4 : a.ipv4) {
      MIB_IPADDRROW r{};
      r.dwAddr = Dword(v4.addr);
      r.dwIndex = a.index;
      r.dwMask = Dword(v4.mask);
      r.dwBCastAddr = 1;
      r.dwReasmSize = 65535;
      r.wType = 1;
      rows.push_back(r);
    }
  }
  if (bOrder) {
    std::stable_sort(rows.begin(), rows.end(), [](const MIB_IPADDRROW& x, const MIB_IPADDRROW& y) {
      return __builtin_bswap32(x.dwAddr) < __builtin_bswap32(y.dwAddr);
    });
  }
  const ULONG cbNeeded =
      static_cast<ULONG>(offsetof(MIB_IPADDRTABLE, table) + std::max<size_t>(rows.size(), 1) * sizeof(MIB_IPADDRROW));
  if (!pTable || *pdwSize < cbNeeded) {
    *pdwSize = cbNeeded;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  pTable->dwNumEntries = static_cast<DWORD>(rows.size());
  if (!rows.empty()) std::memcpy(pTable->table, rows.data(), rows.size() * sizeof(MIB_IPADDRROW));
  return ERROR_SUCCESS;
}
#endif

// Every adapter, the loopback one included, in list order (by index when
// asked); the description is the adapter's shown name, not terminated when
// it fills its field.
ZV_EXPORT DWORD GetIfTable(MIB_IFTABLE* pIfTable, ULONG* pdwSize, BOOL bOrder) {
  if (!pdwSize) return ERROR_INVALID_PARAMETER;
  std::vector<MIB_IFROW> rows;
  DWORD position = 0;
  for (const Adapter& a : zv::netif::Adapters()) {
    ++position;
    MIB_IFROW r{};
    for (size_t i = 0; i < a.name.size() && i + 1 < kMaxInterfaceNameLength; ++i)
      r.wszName[i] = static_cast<unsigned char>(a.name[i]);
    r.dwIndex = a.index ? a.index : position;
    r.dwType = a.type;
    r.dwMtu = 1500;
    r.dwPhysAddrLen = static_cast<DWORD>(std::min(a.mac.size(), kMaxInterfacePhysAddrLength));
    if (r.dwPhysAddrLen) std::memcpy(r.bPhysAddr, a.mac.data(), r.dwPhysAddrLen);
    r.dwAdminStatus = 1;
    r.dwOperStatus = a.up ? 5 : 2;
    r.dwDescrLen = static_cast<DWORD>(std::min(a.description.size(), kMaxInterfaceDescrLength));
    std::memcpy(r.bDescr, a.description.data(), r.dwDescrLen);
    rows.push_back(r);
  }
  if (bOrder)
    std::stable_sort(rows.begin(), rows.end(), [](const MIB_IFROW& x, const MIB_IFROW& y) { return x.dwIndex < y.dwIndex; });
  const ULONG cbNeeded =
      static_cast<ULONG>(offsetof(MIB_IFTABLE, table) + std::max<size_t>(rows.size(), 1) * sizeof(MIB_IFROW));
  if (!pIfTable || *pdwSize < cbNeeded) {
    *pdwSize = cbNeeded;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  pIfTable->dwNumEntries = static_cast<DWORD>(rows.size());
  if (!rows.empty()) std::memcpy(pIfTable->table, rows.data(), rows.size() * sizeof(MIB_IFROW));
  return ERROR_SUCCESS;
}

ZV_EXPORT DWORD GetAdaptersInfo(IP_ADAPTER_INFO* pInfo, ULONG* pOutBufLen) {
  if (!pOutBufLen) return ERROR_INVALID_PARAMETER;
  std::vector<Adapter> adapters = zv::netif::Adapters();
  adapters.erase(std::remove_if(adapters.begin(), adapters.end(),
                                [](const Adapter& a) { return a.type == kIfTypeLoopback; }),
                 adapters.end());
  if (adapters.empty()) return ERROR_NO_DATA;
  size_t extra = 0;
  for (const Adapter& a : adapters)
    if (a.ipv4.size() > 1) extra += a.ipv4.size() - 1;
  const size_t cbNeeded = adapters.size() * sizeof(IP_ADAPTER_INFO) + extra * sizeof(IP_ADDR_STRING);
  if (!pInfo || *pOutBufLen < cbNeeded) {
    *pOutBufLen = static_cast<ULONG>(cbNeeded);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(pInfo, 0, cbNeeded);
  auto* more = reinterpret_cast<IP_ADDR_STRING*>(pInfo + adapters.size());
  for (size_t i = 0; i < adapters.size(); ++i) {
    const Adapter& a = adapters[i];
    IP_ADAPTER_INFO& r = pInfo[i];
    r.Next = i + 1 < adapters.size() ? &pInfo[i + 1] : nullptr;
    r.ComboIndex = a.index;
    std::snprintf(r.AdapterName, sizeof r.AdapterName, "%s", a.name.c_str());
    std::snprintf(r.Description, sizeof r.Description, "%s", a.description.c_str());
    r.AddressLength = static_cast<UINT>(std::min(a.mac.size(), kMaxAdapterAddressLength));
    if (r.AddressLength) std::memcpy(r.Address, a.mac.data(), r.AddressLength);
    r.Index = a.index;
    r.Type = a.type;
    const std::array<BYTE, 4> zero{};
    Dotted(a.ipv4.empty() ? zero : a.ipv4[0].addr, r.IpAddressList.IpAddress);
    Dotted(a.ipv4.empty() ? zero : a.ipv4[0].mask, r.IpAddressList.IpMask);
    r.CurrentIpAddress = &r.IpAddressList;
    IP_ADDR_STRING* last = &r.IpAddressList;
    for (size_t k = 1; k < a.ipv4.size(); ++k) {
      Dotted(a.ipv4[k].addr, more->IpAddress);
      Dotted(a.ipv4[k].mask, more->IpMask);
      last->Next = more;
      last = more++;
    }
    Dotted(zero, r.GatewayList.IpAddress);
    Dotted(zero, r.GatewayList.IpMask);
  }
  *pOutBufLen = static_cast<ULONG>(cbNeeded);
  return ERROR_SUCCESS;
}

ZV_EXPORT ULONG GetAdaptersAddresses(ULONG Family, ULONG, void* pReserved, IP_ADAPTER_ADDRESSES* pAddresses,
                                     ULONG* pOutBufLen) {
  if (!pOutBufLen || pReserved) return ERROR_INVALID_PARAMETER;
  if (Family != kIpHelperFamilyUnspec && Family != kIpHelperFamilyInet && Family != kIpHelperFamilyInet6)
    return ERROR_INVALID_PARAMETER;
  const std::vector<Adapter> adapters = zv::netif::Adapters();
  if (adapters.empty()) {
    *pOutBufLen = 0;
    return ERROR_NO_DATA;
  }
  Layout count(nullptr, 0);
  LayOutAddresses(count, adapters, Family);
  const size_t cbNeeded = count.Used();
  if (!pAddresses || *pOutBufLen < cbNeeded) {
    *pOutBufLen = static_cast<ULONG>(cbNeeded);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(pAddresses, 0, cbNeeded);
  Layout fill(reinterpret_cast<BYTE*>(pAddresses), *pOutBufLen);
  LayOutAddresses(fill, adapters, Family);
  return ERROR_SUCCESS;
}

// IPv6 echo requests (and the handle close both echo libraries export).
ZV_EXPORT HANDLE Icmp6CreateFile() { return zv::icmp::NewHandle(kWsaFamilyInet6); }

ZV_EXPORT BOOL IcmpCloseHandle(HANDLE IcmpHandle) { return zv::icmpcalls::CloseEcho(IcmpHandle); }

ZV_EXPORT DWORD Icmp6SendEcho2(HANDLE IcmpHandle, HANDLE Event, void* ApcRoutine, void*, const void* SourceAddress,
                               const void* DestinationAddress, LPVOID RequestData, WORD RequestSize,
                               IP_OPTION_INFORMATION*, LPVOID ReplyBuffer, DWORD ReplySize, DWORD Timeout) {
  return zv::icmpcalls::SendEcho6(IcmpHandle, Event, ApcRoutine, SourceAddress, DestinationAddress, RequestData,
                                  RequestSize, ReplyBuffer, ReplySize, Timeout);
}
