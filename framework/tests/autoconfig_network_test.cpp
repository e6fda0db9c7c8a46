// The network and port helpers: echoes over ICMP and ICMPv6 (loopback from
// the kernel, other addresses only from the platform's answer table),
// address-literal tests, Standard TCP/IP ports through the spooler's
// transceive interface, the add-printer check and the port naming rule.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "platform/fs.h"
#include "platform/icmp.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/version.h"
#include "platform/winsock.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

namespace ac = zv::autoconfig;
using zv::settings::ScopedSetting;

class NetworkHelpers : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  void TearDown() override {
    for (const auto& p : ports_) zv::spooler::DeletePort(p);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Cluster");
    cluster_.reset();
    pd_.reset();
    pdtest::PrinterFixture::TearDown();
  }
  static std::u16string PortValue(const std::u16string& port, const char16_t* value) {
    std::u16string path =
        u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\" + port;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
    BYTE data[256] = {};
    DWORD cb = sizeof data - 2, type = 0;
    LONG rc = RegQueryValueExW(key, value, nullptr, &type, data, &cb);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return u"<none>";
    if (type == REG_DWORD) {
      DWORD v;
      std::memcpy(&v, data, 4);
      std::string s = std::to_string(v);
      return std::u16string(s.begin(), s.end());
    }
    return reinterpret_cast<const char16_t*>(data);
  }
  // A second printer-data object over the same printer, as a cluster's.
  void ClusterPrinterSetUp();
  std::unique_ptr<mdtest::CTestPrinterData> pd_;
  std::unique_ptr<mdtest::CTestPrinterData> cluster_;
  std::vector<std::u16string> ports_;
};

TEST_F(NetworkHelpers, PingsGoOverTheFamilyOfTheAddress) {
  // Non-loopback addresses answer only from the platform's table.
  ScopedSetting table(zv::icmp::kAnswersSetting, "192.0.2.7;2001:db8::5");
  struct Case {
    const char* host;
    bool answered;
    bool ipv6;
    size_t echoes;  // sent for this ping
  } cases[] = {
      {"127.0.0.1", true, false, 1},    {"::1", true, true, 1},         {"localhost", true, false, 1},
      {"192.0.2.7", true, false, 1},    {"2001:db8::5", true, true, 1}, {"192.0.2.8", false, false, 1},
      {"2001:db8::6", false, true, 1},  {"no-such-host.invalid", false, false, 0},
  };
  for (const Case& c : cases) {
    ac::CNetworkHelpers net(ac::kUniversalRunNetwork, pd_.get());
    const int starts = zv::winsock::StartCount();
    ASSERT_TRUE(net.InitPing()) << c.host;
    const size_t before = zv::icmp::EchoCount();
    EXPECT_EQ(net.Ping(c.host, ac::kDefaultPingTimeoutMs), c.answered) << c.host;
    EXPECT_EQ(net.IsIPv6(), c.ipv6) << c.host;
    // One echo at most: a silent device is not asked twice.
    EXPECT_EQ(zv::icmp::EchoCount() - before, c.echoes) << c.host;
    // Every start of Windows Sockets was ended again.
    EXPECT_EQ(zv::winsock::StartCount(), starts) << c.host;
    // The preparation is used up with the library: no echo without a new one.
    EXPECT_FALSE(net.Ping(c.host, ac::kDefaultPingTimeoutMs)) << c.host;
    EXPECT_EQ(zv::icmp::EchoCount() - before, c.echoes) << c.host;
  }
  // Owners without the pair never echo.
  ac::CNetworkHelpers favorites(ac::kFavoritesPageNetwork, pd_.get());
  EXPECT_FALSE(favorites.InitPing());
  EXPECT_FALSE(favorites.Ping("127.0.0.1", 2000));
}

TEST_F(NetworkHelpers, AddressTextsOfEachForm) {
  struct Case {
    const char16_t* text;
    bool full, fullIpv6, ipv6Only;
  } cases[] = {
      {u"127.0.0.1", true, false, false},
      {u"192.168.10.20:9100", true, false, false},  // a valid prefix is enough
      {u"10.1.2", false, false, false},             // the strict test wants four parts
      {u"::1", true, true, true},
      {u"fe80::1%4", true, true, true},
      {u"2001:db8::5", true, true, true},
      {u"printer.example", false, false, false},
      {u"cafe", false, false, false},
      {u"", false, false, false},
  };
  ac::CNetworkHelpers full(ac::kSinglePageSelectionNetwork, pd_.get());
  ac::CNetworkHelpers lazy(ac::kSearchPageNetwork, pd_.get());
  ac::CNetworkHelpers jsact(ac::kAutoConfigNetwork, pd_.get());
  ac::CNetworkHelpers none(ac::kSaveDialogNetwork, pd_.get());
  for (const Case& c : cases) {
    const std::string shown(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(full.IsIPAddressText(c.text), c.full) << shown;
    EXPECT_EQ(full.IsIPv6(), c.fullIpv6) << shown;
    EXPECT_EQ(lazy.IsIPAddressText(c.text), c.full) << shown;
    EXPECT_EQ(lazy.IsIPv6(), c.fullIpv6) << shown;
    EXPECT_EQ(jsact.IsIPv6AddressText(c.text), c.ipv6Only) << shown;
    EXPECT_FALSE(none.IsIPAddressText(c.text)) << shown;
  }
}

TEST_F(NetworkHelpers, WithoutTheSystemParsersOnlyDottedFourPartTextsAreAddresses) {
  namespace stdfs = std::filesystem;
  const stdfs::path file = zv::fs::ToHostPath(zv::fs::SystemDirectory() + u"\\NtDll.Dll");
  ASSERT_TRUE(stdfs::exists(file));
  const stdfs::path kept = file.parent_path() / "NtDll.kept";
  stdfs::rename(file, kept);
  {
    ac::CNetworkHelpers net(ac::kSinglePageSelectionNetwork, pd_.get());
    ac::CNetworkHelpers jsact(ac::kAutoConfigNetwork, pd_.get());
    struct Case {
      const char16_t* text;
      bool address;
    } cases[] = {
        {u"192.0.2.1", true}, {u"0x7f.0.0.1", true}, {u"0.0.0.0", false},  {u"10.1.258", false},
        {u"::1", false},      {u"printer.example", false}, {u"192.0.2.1:9100", false},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(net.IsIPAddressText(c.text), c.address) << std::string(c.text, c.text + 4);
      EXPECT_FALSE(net.IsIPv6());
    }
    EXPECT_FALSE(jsact.IsIPv6AddressText(u"::1"));
  }
  stdfs::rename(kept, file);
}

TEST_F(NetworkHelpers, AddedPortsAreFoundAndAnswerTheirAddress) {
  ac::CNetworkHelpers net(ac::kSinglePageSelectionNetwork, pd_.get());
  ASSERT_FALSE(net.PortExists(u"IP_192.0.2.10"));
  ASSERT_TRUE(net.AddTcpIpPort(u"IP_192.0.2.10", u"192.0.2.10"));
  ports_.push_back(u"IP_192.0.2.10");
  EXPECT_EQ(net.LastPortError(), 0u);
  ASSERT_TRUE(net.AddTcpIpPort(u"printer.example", u"printer.example"));
  ports_.push_back(u"printer.example");
  EXPECT_TRUE(net.PortExists(u"IP_192.0.2.10"));
  EXPECT_TRUE(net.PortExists(u"printer.example"));
  EXPECT_FALSE(net.PortExists(u"ip_192.0.2.10"));  // names compare exactly

  // The record as the monitor keeps it.
  EXPECT_EQ(PortValue(u"IP_192.0.2.10", u"IPAddress"), u"192.0.2.10");
  EXPECT_EQ(PortValue(u"IP_192.0.2.10", u"HostName"), u"");
  EXPECT_EQ(PortValue(u"printer.example", u"HostName"), u"printer.example");
  EXPECT_EQ(PortValue(u"IP_192.0.2.10", u"PortNumber"), u"9100");
  EXPECT_EQ(PortValue(u"IP_192.0.2.10", u"Protocol"), u"1");
  EXPECT_EQ(PortValue(u"IP_192.0.2.10", u"SNMP Enabled"), u"1");
  EXPECT_EQ(PortValue(u"IP_192.0.2.10", u"SNMP Index"), u"1");
  EXPECT_EQ(PortValue(u"IP_192.0.2.10", u"SNMP Community"), u"public");
  EXPECT_EQ(PortValue(u"IP_192.0.2.10", u"Double Spool"), u"0");

  char address[260];
  std::memset(address, 'x', sizeof address);
  net.GetPortAddress("IP_192.0.2.10", address);
  EXPECT_STREQ(address, "192.0.2.10");
  net.GetPortAddress("printer.example", address);
  EXPECT_STREQ(address, "printer.example");
  net.GetPortAddress("No Such Port", address);
  EXPECT_STREQ(address, "");

  // A port of that name already there: the monitor's answer is kept.
  EXPECT_FALSE(net.AddTcpIpPort(u"printer.example", u"printer.example"));
  EXPECT_EQ(net.LastPortError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(NetworkHelpers, PortRecordsTakeTheOwnersCommunityAndRefuseLongTexts) {
  SnmpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  zv::StrCopy(settings.szReadCommunityW, 260, u"site-ro");
  ac::CNetworkHelpers search(ac::kSearchPageNetwork, pd_.get());
  search.SetSnmpSettings(&settings);
  ASSERT_TRUE(search.AddTcpIpPort(u"192.0.2.11", u"192.0.2.11"));
  ports_.push_back(u"192.0.2.11");
  EXPECT_EQ(PortValue(u"192.0.2.11", u"SNMP Community"), u"site-ro");

  // Texts the record cannot hold are refused, not cut.
  const std::u16string name63(63, u'p'), name64(64, u'p'), address48(48, u'a'), address49(49, u'a');
  struct Case {
    std::u16string port, address;
    bool ok;
  } cases[] = {
      {name64, u"192.0.2.12", false},
      {u"Long Address", address49, false},
      {name63, address48, true},
  };
  ac::CNetworkHelpers net(ac::kRecentlyUsedPageNetwork, pd_.get());
  for (const Case& c : cases) {
    EXPECT_EQ(net.AddTcpIpPort(c.port.c_str(), c.address.c_str()), c.ok) << c.port.size() << " " << c.address.size();
    if (c.ok) {
      ports_.push_back(c.port);
      EXPECT_EQ(PortValue(c.port, u"HostName"), c.address);
    } else {
      EXPECT_EQ(net.LastPortError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      EXPECT_FALSE(net.PortExists(c.port.c_str()));
      EXPECT_FALSE(net.PortExists(c.port.substr(0, 63).c_str()));
    }
  }

  // Owners without AddTcpIpPort create nothing.
  ac::CNetworkHelpers run(ac::kUniversalRunNetwork, pd_.get());
  EXPECT_FALSE(run.AddTcpIpPort(u"192.0.2.13", u"192.0.2.13"));
  EXPECT_FALSE(run.PortExists(u"192.0.2.13"));
}

TEST_F(NetworkHelpers, AFailingOpenKeepsTheSystemError) {
  ac::CNetworkHelpers net(ac::kFavoritesPageNetwork, pd_.get());
  zv::spooler::SetAdministrator(false);
  EXPECT_FALSE(net.AddTcpIpPort(u"192.0.2.14", u"192.0.2.14"));
  EXPECT_EQ(net.LastPortError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  zv::spooler::SetAdministrator(true);
  EXPECT_FALSE(net.PortExists(u"192.0.2.14"));
}

TEST_F(NetworkHelpers, AddPrinterPossibleOnEachVersionAndForm) {
  const DWORD two = 2;
  auto cached = [&]() -> DWORD {
    DWORD v = 0, cb = sizeof v;
    return pd_->GetUserReg(ac::kAddPrinterPossibleValue, &v, &cb) ? v : 0;
  };
  {
    // Vista or later: no test, whatever the rights and the cache say.
    ScopedSetting vista(zv::version::kSetting, "6.0.6002");
    zv::spooler::SetAdministrator(false);
    ASSERT_TRUE(pd_->SetUserReg(ac::kAddPrinterPossibleValue, &two, REG_DWORD, sizeof two));
    EXPECT_TRUE(ac::CNetworkHelpers(ac::kUniversalRunNetwork, pd_.get()).IsAddPrinterPossible());
    EXPECT_TRUE(ac::CNetworkHelpers(ac::kSinglePageSelectionNetwork, pd_.get()).IsAddPrinterPossible());
    EXPECT_FALSE(ac::CNetworkHelpers(ac::kFavoritesPageNetwork, pd_.get()).IsAddPrinterPossible());
  }
  ScopedSetting xp(zv::version::kSetting, "5.1.2600");
  zv::spooler::SetAdministrator(true);
  // Before Vista the cached 2 holds although the right has been granted.
  EXPECT_FALSE(ac::CNetworkHelpers(ac::kUniversalRunNetwork, pd_.get()).IsAddPrinterPossible());
  EXPECT_TRUE(ac::CNetworkHelpers(ac::kSinglePageSelectionNetwork, pd_.get()).IsAddPrinterPossible());
  // Without a cached answer the test runs and its answer is kept.
  RegDeleteTreeW(HKEY_CURRENT_USER, pdtest::kPerUserRoot);
  EXPECT_TRUE(ac::CNetworkHelpers(ac::kSearchPageNetwork, pd_.get()).IsAddPrinterPossible());
  EXPECT_EQ(cached(), 1u);
  zv::spooler::SetAdministrator(false);
  EXPECT_TRUE(ac::CNetworkHelpers(ac::kSearchPageNetwork, pd_.get()).IsAddPrinterPossible());  // cached 1
  EXPECT_FALSE(ac::CNetworkHelpers(ac::kRecentlyUsedPageNetwork, pd_.get()).IsAddPrinterPossible());
  RegDeleteTreeW(HKEY_CURRENT_USER, pdtest::kPerUserRoot);
  EXPECT_FALSE(ac::CNetworkHelpers(ac::kUniversalRunNetwork, pd_.get()).IsAddPrinterPossible());
  EXPECT_EQ(cached(), 2u);
}

// A printer of a clustered spooler (cluster resource "id-c").
class CClusterPrinterData : public mdtest::CTestPrinterData {
 public:
  bool IsClusterPrinter() override { return true; }
  LPCWSTR GetSpoolerResourceId() override { return u"id-c"; }
};

void NetworkHelpers::ClusterPrinterSetUp() {
  cluster_ = std::make_unique<CClusterPrinterData>();
  ASSERT_TRUE(
      cluster_->Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
}

TEST_F(NetworkHelpers, ClusterPrintersUseTheClustersPortsAndServer) {
  ClusterPrinterSetUp();
  const std::u16string clusterPorts =
      u"Cluster\\Resources\\%s\\Parameters\\Monitors\\Standard TCP/IP Port\\Ports\\IP_K";
  auto keyOf = [&](const std::u16string& id) {
    std::u16string k = clusterPorts;
    k.replace(k.find(u"%s"), 2, id);
    return k;
  };
  auto set = [](const std::u16string& key, const char16_t* name, const char16_t* text) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const std::u16string t(text);
    ASSERT_EQ(RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(t.c_str()),
                             static_cast<DWORD>((t.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(h);
  };
  // This machine's port of the same name has another address.
  ac::CNetworkHelpers local(ac::kSinglePageSelectionNetwork, pd_.get());
  ASSERT_TRUE(local.AddTcpIpPort(u"IP_K", u"192.0.2.40"));
  ports_.push_back(u"IP_K");
  set(keyOf(u"id-c"), u"HostName", u"");
  set(keyOf(u"id-c"), u"IPAddress", u"192.0.2.41");
  set(keyOf(u"named"), u"HostName", u"cluster-host");
  struct Case {
    const char* name;
    std::u16string clusterName;  // set by the owner; empty: the printer's resource
    std::string address;
  };
  const Case cases[] = {
      {"the printer's cluster resource", u"", "192.0.2.41"},
      {"the owner's cluster name", u"named", "cluster-host"},
      {"a cluster without the port", u"other", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ac::CNetworkHelpers net(ac::kSearchPageNetwork, cluster_.get());
    if (!c.clusterName.empty()) net.SetClusterName(c.clusterName);
    char address[260];
    std::memset(address, 'x', sizeof address);
    net.GetPortAddress("IP_K", address);
    EXPECT_EQ(std::string(address), c.address);
  }
  // A local printer reads this machine's port.
  char address[260];
  local.GetPortAddress("IP_K", address);
  EXPECT_STREQ(address, "192.0.2.40");

  // Ports are created through the cluster server's monitor and enumerated
  // on that server. Without a server name (this machine is no node, so the
  // printer's information names none) they are this machine's.
  ac::CNetworkHelpers net(ac::kSinglePageSelectionNetwork, cluster_.get());
  EXPECT_TRUE(net.PortExists(u"IP_K")) << "no server name: this machine's ports";
  // Another server's list cannot be had and counts as no port; its monitor
  // cannot be opened.
  net.SetServerName(u"\\\\elsewhere");
  EXPECT_FALSE(net.PortExists(u"IP_K"));
  EXPECT_FALSE(net.AddTcpIpPort(u"IP_K2", u"192.0.2.42"));
  // The cluster's network name is this machine's spooler.
  set(u"Cluster", u"ClusterName", u"CLUSRV");
  net.SetServerName(u"\\\\clusrv");
  EXPECT_TRUE(net.PortExists(u"IP_K"));
  ASSERT_TRUE(net.AddTcpIpPort(u"IP_K2", u"192.0.2.42"));
  ports_.push_back(u"IP_K2");
  EXPECT_TRUE(local.PortExists(u"IP_K2"));
  EXPECT_EQ(PortValue(u"IP_K2", u"IPAddress"), u"192.0.2.42");
  // A server the spooler refuses: the open fails and keeps its error.
  net.SetServerName(u"x");
  EXPECT_FALSE(net.AddTcpIpPort(u"IP_K3", u"192.0.2.43"));
  EXPECT_NE(net.LastPortError(), 0u);
  EXPECT_FALSE(local.PortExists(u"IP_K3"));
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Cluster");
}

// This machine is a cluster node only when the registry holds a cluster
// (the system folder's cluster library answers from it). On a node the
// printer's information names the cluster's server: the port test takes it
// from there, and the port monitor is reached on it.
TEST_F(NetworkHelpers, OnAClusterNodeThePortsAreMadeOnTheClustersServer) {
  EXPECT_FALSE(pd_->IsClusterPrinter());
  HKEY h = nullptr;
  auto set = [&](const char16_t* key, const char16_t* value, const std::u16string& text) {
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(h);
  };
  set(u"Cluster", u"ClusterName", u"CLUSRV");
  set(u"Cluster\\Resources\\id-s", u"Name", u"Cluster Spooler");
  set(u"Cluster\\Resources\\id-s", u"Type", u"Print Spooler");
  mdtest::CTestPrinterData node;
  ASSERT_TRUE(node.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  ASSERT_TRUE(node.IsClusterPrinter());
  // The spooler resource does not hold this driver: the node's own folders.
  EXPECT_EQ(std::u16string(node.GetSpoolerResourceId()), u"");
  EXPECT_EQ(std::u16string(node.GetW2k3ClusterDriverPathFromPrinterData()),
            zv::fs::SystemDirectory() + u"\\spool\\drivers");
  EXPECT_EQ(std::u16string(node.GetDriverDirectory()), std::u16string(pd_->GetDriverDirectory()));
  const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(node.GetPrinterInfoW(2));
  ASSERT_NE(p2, nullptr);
  ASSERT_NE(p2->pServerName, nullptr);
  EXPECT_EQ(std::u16string(p2->pServerName), u"\\\\CLUSRV");

  ac::CNetworkHelpers net(ac::kSinglePageSelectionNetwork, &node);
  EXPECT_FALSE(net.PortExists(u"192.0.2.44"));
  ASSERT_TRUE(net.AddTcpIpPort(u"192.0.2.44", u"192.0.2.44")) << net.LastPortError();
  ports_.push_back(u"192.0.2.44");
  EXPECT_TRUE(net.PortExists(u"192.0.2.44"));
  EXPECT_EQ(PortValue(u"192.0.2.44", u"IPAddress"), u"192.0.2.44");
}

TEST_F(NetworkHelpers, AnIPv6PortsAddressIsPingedOverIcmpV6) {
  // The address a Standard TCP/IP port keeps for an IPv6 device, pinged as
  // the universal driver's run pings a port's device.
  ac::CNetworkHelpers pages(ac::kSinglePageSelectionNetwork, pd_.get());
  ASSERT_TRUE(pages.AddTcpIpPort(u"V6_PORT", u"::1"));
  ports_.push_back(u"V6_PORT");
  char address[260];
  pages.GetPortAddress("V6_PORT", address);
  ASSERT_STREQ(address, "::1");
  ac::CNetworkHelpers run(ac::kUniversalRunNetwork, pd_.get());
  ASSERT_TRUE(run.InitPing());
  const size_t before = zv::icmp::EchoCount();
  EXPECT_TRUE(run.Ping(address, ac::kDefaultPingTimeoutMs));
  EXPECT_TRUE(run.IsIPv6());
  EXPECT_EQ(zv::icmp::EchoCount() - before, 1u);
  const BYTE loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(zv::icmp::LastEchoAddress(), std::vector<BYTE>(loopback6, loopback6 + 16));
}

TEST(NetworkPortNames, NamingBeforeAndAfterVista) {
  struct Case {
    const char* version;
    std::u16string address, name;
  } cases[] = {
      {"6.1.7601", u"192.0.2.1", u"192.0.2.1"},
      {"10.0.19045", u"printer.example", u"printer.example"},
      {"5.1.2600", u"192.0.2.1", u"IP_192.0.2.1"},
      {"5.1.2600", u"printer.example", u"printer.example"},
      {"5.1.2600", u"::1", u"::1"},
  };
  for (const Case& c : cases) {
    ScopedSetting version(zv::version::kSetting, c.version);
    EXPECT_EQ(ac::CNetworkHelpers::PortNameFor(c.address), c.name) << c.version;
  }
}

}  // namespace
