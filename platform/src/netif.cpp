// The adapter list of the IP helper library, and the platform's system
// libraries in a state's system folder.
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

#include "fs_internal.h"
#include "platform/fs.h"
#include "platform/iphlpapi.h"
#include "platform/settings.h"

#ifndef ZV_SYSTEM_LIBRARY_DIR
#define ZV_SYSTEM_LIBRARY_DIR ""
#endif

namespace zv::netif {
namespace {

std::mutex g_mutex;
// When set, this list stands in for the host's adapters. An engaged but empty vector means no
// adapters, while nullopt means ask the host. Guarded by g_mutex.
std::optional<std::vector<Adapter>> g_script;

// The kind of a host interface, from its flags and name.
DWORD KindOf(const std::string& name, unsigned flags) {
  // The flag is tested first, so a loopback interface is recognised whatever its name. After that
  // the name's prefix decides: "wlan0" is wireless, "wg0" misses "wl" and falls through to the
  // tunnel prefixes, and "eth0" matches nothing and counts as Ethernet.
  if (flags & IFF_LOOPBACK) return kIfTypeLoopback;
  if (name.rfind("wl", 0) == 0) return kIfTypeIeee80211;
  for (const char* prefix : {"tun", "tap", "sit", "ip6tnl", "gre", "wg"})
    if (name.rfind(prefix, 0) == 0) return kIfTypeTunnel;
  return kIfTypeEthernet;
}

Adapter& AdapterNamed(std::vector<Adapter>& list, const std::string& name, unsigned flags) {
  // getifaddrs yields one entry per address, so an interface comes up repeatedly and its addresses
  // must gather in one Adapter. The returned reference points into the vector and holds only until
  // the next push_back.
  for (Adapter& a : list)
    if (a.name == name) return a;
  Adapter a;
  a.name = name;
  a.description = name;
  a.type = KindOf(name, flags);
  a.index = if_nametoindex(name.c_str());
  a.up = (flags & IFF_UP) != 0;
  list.push_back(std::move(a));
  return list.back();
}

std::vector<Adapter> HostAdapters() {
  std::vector<Adapter> list;
  ifaddrs* head = nullptr;
  if (getifaddrs(&head) != 0) return list;
  for (const ifaddrs* p = head; p; p = p->ifa_next) {
    // Entries without an address, or of another family, are passed over before an Adapter is made,
    // so an interface with no IP address does not appear at all.
    if (!p->ifa_name || !p->ifa_addr) continue;
    const int family = p->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    Adapter& a = AdapterNamed(list, p->ifa_name, p->ifa_flags);
    if (family == AF_INET) {
      Ipv4Address v4;
      std::memcpy(v4.addr.data(), &reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr, 4);
      if (p->ifa_netmask)
        std::memcpy(v4.mask.data(), &reinterpret_cast<const sockaddr_in*>(p->ifa_netmask)->sin_addr, 4);
      a.ipv4.push_back(v4);
    } else {
      Ipv6Address v6;
      std::memcpy(v6.addr.data(), &reinterpret_cast<const sockaddr_in6*>(p->ifa_addr)->sin6_addr, 16);
      if (p->ifa_netmask) {
        const BYTE* m = reinterpret_cast<const BYTE*>(&reinterpret_cast<const sockaddr_in6*>(p->ifa_netmask)->sin6_addr);
        BYTE bits = 0;
        // The prefix length is the number of set mask bits: ffff:ffff:ffff:ffff:: has eight bytes
        // of 8 bits, giving 64. The maximum of 128 fits a BYTE.
        for (int i = 0; i < 16; ++i) bits = static_cast<BYTE>(bits + __builtin_popcount(m[i]));
        v6.prefixLength = bits;
      }
      a.ipv6.push_back(v6);
    }
  }
  freeifaddrs(head);
  return list;
}

}  // namespace

std::vector<Adapter> Adapters() {
  std::vector<Adapter> list;
  bool bScripted = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    bScripted = g_script.has_value();
    // The script is copied under the lock; the host is queried after its release.
    if (bScripted) list = *g_script;
  }
  if (!bScripted) list = HostAdapters();
  // An index of 0 means if_nametoindex failed or the script gave none; the third entry then gets
  // 3.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].index == 0) list[i].index = static_cast<DWORD>(i + 1);
  return list;
}

void SetAdapters(std::optional<std::vector<Adapter>> adapters) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_script = std::move(adapters);
}

}  // namespace zv::netif

namespace zv::loader {

std::filesystem::path SystemLibrarySource() {
  if (std::optional<std::string> dir = zv::settings::Get("SystemLibraryDir"); dir && !dir->empty()) return *dir;
  return ZV_SYSTEM_LIBRARY_DIR;
}

void ProvideSystemLibraries() {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  DWORD error = 0;
  const std::filesystem::path system = zv::fs::EnsureFolder(zv::fs::SystemDirectory(), &error);
  if (system.empty()) return;
  const std::filesystem::path marker = system / "zvsyslib.ini";
  std::error_code ec;
  if (std::filesystem::exists(marker, ec)) return;
  const std::filesystem::path source = SystemLibrarySource();
  bool whole = true;
  if (!source.empty()) {
    for (const auto& e : std::filesystem::directory_iterator(source, ec)) {
      if (!e.is_regular_file(ec)) continue;
      // Each library is renamed into place whole, synced: one that could not
      // be stored is missing rather than short, and is provided next time.
      const std::filesystem::path target = system / e.path().filename();
      // Files already present are kept. A failed copy withholds the marker, so the next call comes
      // back here and tries the absent ones again.
      if (!std::filesystem::exists(target, ec) && zv::fs::ReplaceWithCopy(e.path(), target) != 0) whole = false;
    }
  }
  if (whole) std::ofstream(marker) << "[SystemLibraries]\r\nProvided=1\r\n";
}

}  // namespace zv::loader
