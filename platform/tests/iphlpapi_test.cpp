#include "platform/iphlpapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/loader.h"

namespace {

namespace stdfs = std::filesystem;
using zv::netif::Adapter;

Adapter Make(const std::string& name, DWORD type, std::vector<std::array<BYTE, 4>> v4,
             std::vector<std::array<BYTE, 16>> v6 = {}) {
  Adapter a;
  a.name = name;
  a.description = name + " adapter";
  a.type = type;
  a.mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  for (const auto& x : v4) a.ipv4.push_back({x, {255, 255, 255, 0}});
  for (const auto& x : v6) a.ipv6.push_back({x, 64});
  return a;
}

class IpHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    lib_ = LoadLibraryW(u"iphlpapi");
    ASSERT_NE(lib_, nullptr) << zv::loader::LastLoadError();
    table_ = reinterpret_cast<PFN_GetIpAddrTable>(GetProcAddress(lib_, "GetIpAddrTable"));
    info_ = reinterpret_cast<PFN_GetAdaptersInfo>(GetProcAddress(lib_, "GetAdaptersInfo"));
    addresses_ = reinterpret_cast<PFN_GetAdaptersAddresses>(GetProcAddress(lib_, "GetAdaptersAddresses"));
    ASSERT_TRUE(table_ && info_ && addresses_);
  }
  void TearDown() override {
    if (lib_) FreeLibrary(lib_);
  }

  // The table's addresses in dotted text, as read with the caller's two calls.
  std::vector<std::string> Table(BOOL bOrder) {
    ULONG cb = sizeof(MIB_IPADDRTABLE);
    std::vector<BYTE> buf(cb);
    DWORD rc = table_(reinterpret_cast<MIB_IPADDRTABLE*>(buf.data()), &cb, bOrder);
    if (rc == ERROR_INSUFFICIENT_BUFFER) {
      buf.resize(cb);
      rc = table_(reinterpret_cast<MIB_IPADDRTABLE*>(buf.data()), &cb, bOrder);
    }
    EXPECT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<std::string> out;
    const auto* t = reinterpret_cast<const MIB_IPADDRTABLE*>(buf.data());
    for (DWORD i = 0; i < t->dwNumEntries; ++i) {
      BYTE b[4];
      std::memcpy(b, &t->table[i].dwAddr, 4);
      out.push_back(std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                    std::to_string(b[3]));
    }
    return out;
  }

  HMODULE lib_ = nullptr;
  PFN_GetIpAddrTable table_ = nullptr;
  PFN_GetAdaptersInfo info_ = nullptr;
  PFN_GetAdaptersAddresses addresses_ = nullptr;
};

}  // namespace

TEST_F(IpHelperTest, AddressTable) {
  zv::netif::ScopedAdapters script({Make("lo", kIfTypeLoopback, {{127, 0, 0, 1}}),
                                    Make("eth0", kIfTypeEthernet, {{192, 168, 1, 10}, {10, 0, 0, 2}}),
                                    Make("wlan0", kIfTypeIeee80211, {{172, 16, 0, 1}})});
  // The first call with room for one row asks for the whole table.
  ULONG cb = sizeof(MIB_IPADDRTABLE);
  MIB_IPADDRTABLE small{};
  EXPECT_EQ(table_(&small, &cb, FALSE), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(cb, 4u + 4 * 24u);
  EXPECT_EQ(table_(&small, nullptr, FALSE), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Table(FALSE), (std::vector<std::string>{"127.0.0.1", "192.168.1.10", "10.0.0.2", "172.16.0.1"}));
  EXPECT_EQ(Table(TRUE), (std::vector<std::string>{"10.0.0.2", "127.0.0.1", "172.16.0.1", "192.168.1.10"}));

  zv::netif::SetAdapters(std::vector<Adapter>{});
  EXPECT_TRUE(Table(FALSE).empty());
}

TEST_F(IpHelperTest, AdapterInfoList) {
  zv::netif::ScopedAdapters script({Make("lo", kIfTypeLoopback, {{127, 0, 0, 1}}),
                                    Make("eth0", kIfTypeEthernet, {{192, 168, 1, 10}, {10, 0, 0, 2}}),
                                    Make("wlan0", kIfTypeIeee80211, {})});
  ULONG cb = 0;
  EXPECT_EQ(info_(nullptr, &cb), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  ASSERT_GE(cb, 2 * sizeof(IP_ADAPTER_INFO));
  auto buf = std::make_unique<BYTE[]>(cb);
  ASSERT_EQ(info_(reinterpret_cast<IP_ADAPTER_INFO*>(buf.get()), &cb), static_cast<DWORD>(ERROR_SUCCESS));
  const auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(buf.get());
  // Loopback adapters are not listed.
  EXPECT_STREQ(a->AdapterName, "eth0");
  EXPECT_EQ(a->Type, kIfTypeEthernet);
  EXPECT_EQ(a->AddressLength, 6u);
  EXPECT_STREQ(a->IpAddressList.IpAddress, "192.168.1.10");
  EXPECT_STREQ(a->IpAddressList.IpMask, "255.255.255.0");
  ASSERT_NE(a->IpAddressList.Next, nullptr);
  EXPECT_STREQ(a->IpAddressList.Next->IpAddress, "10.0.0.2");
  EXPECT_EQ(a->IpAddressList.Next->Next, nullptr);
  ASSERT_NE(a->Next, nullptr);
  EXPECT_STREQ(a->Next->AdapterName, "wlan0");
  EXPECT_STREQ(a->Next->IpAddressList.IpAddress, "0.0.0.0");
  EXPECT_EQ(a->Next->Next, nullptr);

  zv::netif::SetAdapters(std::vector<Adapter>{Make("lo", kIfTypeLoopback, {{127, 0, 0, 1}})});
  cb = static_cast<ULONG>(sizeof(IP_ADAPTER_INFO));
  EXPECT_EQ(info_(reinterpret_cast<IP_ADAPTER_INFO*>(buf.get()), &cb), static_cast<DWORD>(ERROR_NO_DATA));
}

TEST_F(IpHelperTest, InterfaceTableListsEveryAdapterWithItsDescription) {
  auto pfn = reinterpret_cast<PFN_GetIfTable>(GetProcAddress(lib_, "GetIfTable"));
  ASSERT_NE(pfn, nullptr);
  Adapter lo = Make("lo", kIfTypeLoopback, {{127, 0, 0, 1}});
  lo.mac.clear();
  Adapter wide = Make("eth1", kIfTypeEthernet, {});
  wide.description = std::string(300, 'd');
  zv::netif::ScopedAdapters scripted({lo, Make("eth0", kIfTypeEthernet, {{10, 0, 0, 5}}), wide});

  ULONG cb = sizeof(MIB_IFTABLE);
  std::vector<BYTE> buf(cb);
  EXPECT_EQ(pfn(reinterpret_cast<MIB_IFTABLE*>(buf.data()), &cb, FALSE), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(cb, 4u + 3 * sizeof(MIB_IFROW));
  buf.resize(cb);
  ASSERT_EQ(pfn(reinterpret_cast<MIB_IFTABLE*>(buf.data()), &cb, FALSE), static_cast<DWORD>(ERROR_SUCCESS));
  const auto* t = reinterpret_cast<const MIB_IFTABLE*>(buf.data());
  ASSERT_EQ(t->dwNumEntries, 3u);
  EXPECT_EQ(t->table[0].dwType, kIfTypeLoopback);
  EXPECT_EQ(t->table[0].dwPhysAddrLen, 0u);
  const MIB_IFROW& eth0 = t->table[1];
  EXPECT_EQ(eth0.dwType, kIfTypeEthernet);
  ASSERT_EQ(eth0.dwPhysAddrLen, 6u);
  EXPECT_EQ(eth0.bPhysAddr[5], 0x55);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(eth0.bDescr), eth0.dwDescrLen), "eth0 adapter");
  EXPECT_EQ(t->table[2].dwDescrLen, 256u) << "cut to its field";
  EXPECT_EQ(pfn(nullptr, nullptr, FALSE), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(IpHelperTest, AddressListByFamily) {
  const std::array<BYTE, 16> v6 = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  zv::netif::ScopedAdapters script(
      {Make("eth0", kIfTypeEthernet, {{192, 168, 1, 10}}, {v6}), Make("tun0", kIfTypeTunnel, {}, {v6})});
  const struct {
    ULONG family;
    std::vector<std::vector<USHORT>> families;  // per adapter, its unicast families
  } cases[] = {
      {kIpHelperFamilyUnspec, {{kIpHelperFamilyInet, kIpHelperFamilyInet6}, {kIpHelperFamilyInet6}}},
      {kIpHelperFamilyInet, {{kIpHelperFamilyInet}, {}}},
      {kIpHelperFamilyInet6, {{kIpHelperFamilyInet6}, {kIpHelperFamilyInet6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    ULONG cb = 0;
    ASSERT_EQ(addresses_(c.family, kGaaFlagIncludePrefix, nullptr, nullptr, &cb),
              static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
    std::vector<uint64_t> buf((cb + 7) / 8);
    auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data());
    ASSERT_EQ(addresses_(c.family, kGaaFlagIncludePrefix, nullptr, list, &cb), static_cast<ULONG>(ERROR_SUCCESS));
    std::vector<std::vector<USHORT>> seen;
    for (const IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next) {
      seen.emplace_back();
      for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u; u = u->Next) {
        seen.back().push_back(u->Address.lpSockaddr->sa_family);
        if (u->Address.lpSockaddr->sa_family == kIpHelperFamilyInet6) {
          EXPECT_EQ(u->Address.iSockaddrLength, 28);
          SOCKADDR_IN6_IPHLP sa;
          std::memcpy(&sa, u->Address.lpSockaddr, sizeof sa);
          EXPECT_EQ(std::memcmp(sa.sin6_addr, v6.data(), 16), 0);
        }
      }
    }
    EXPECT_EQ(seen, c.families);
    EXPECT_STREQ(list->AdapterName, "eth0");
    EXPECT_EQ(list->IfType, kIfTypeEthernet);
    EXPECT_EQ(list->Next->IfType, kIfTypeTunnel);
  }
  ULONG cb = 0;
  EXPECT_EQ(addresses_(99, 0, nullptr, nullptr, &cb), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
  zv::netif::SetAdapters(std::vector<Adapter>{});
  EXPECT_EQ(addresses_(kIpHelperFamilyInet6, 0, nullptr, nullptr, &cb), static_cast<ULONG>(ERROR_NO_DATA));
  EXPECT_EQ(cb, 0u);
}

TEST_F(IpHelperTest, HostInterfacesWhenNothingIsScripted) {
  zv::netif::SetAdapters(std::nullopt);
  for (const Adapter& a : zv::netif::Adapters()) {
    EXPECT_NE(a.index, 0u) << a.name;
    for (const auto& v4 : a.ipv4)
      if (v4.addr == std::array<BYTE, 4>{127, 0, 0, 1}) {
        EXPECT_EQ(a.type, kIfTypeLoopback) << a.name;
      }
  }
}

TEST_F(IpHelperTest, ARemovedLibraryStaysRemoved) {
  FreeLibrary(lib_);
  lib_ = nullptr;
  const stdfs::path file = zv::fs::ToHostPath(zv::fs::SystemDirectory() + u"\\iphlpapi.dll");
  ASSERT_TRUE(stdfs::exists(file));
  stdfs::path kept = file.parent_path() / "iphlpapi.kept";
  stdfs::rename(file, kept);
  EXPECT_EQ(LoadLibraryW(u"iphlpapi"), nullptr);
  EXPECT_EQ(LoadLibraryA("IPHLPAPI.DLL"), nullptr);

  // The build without the address table: the other functions are there.
  stdfs::copy_file(ZV_IPHLPAPI_PARTIAL_PATH, file);
  HMODULE partial = LoadLibraryW(u"iphlpapi");
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(GetProcAddress(partial, "GetIpAddrTable"), nullptr);
  EXPECT_NE(GetProcAddress(partial, "GetAdaptersInfo"), nullptr);
  FreeLibrary(partial);
  stdfs::remove(file);
  stdfs::rename(kept, file);
}
