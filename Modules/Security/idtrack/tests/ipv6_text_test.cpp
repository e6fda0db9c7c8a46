#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "idtrack/ipv6_text.h"
#include "platform/fs.h"
#include "platform/iphlpapi.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

namespace stdfs = std::filesystem;
using zv::netif::Adapter;

using PFN_GetIPv6AddrStr = BOOL (*)(WCHAR*);

std::array<BYTE, 16> Parse(const char* text) {
  std::array<BYTE, 16> a{};
  EXPECT_EQ(inet_pton(AF_INET6, text, a.data()), 1) << text;
  return a;
}

Adapter MakeAdapter(DWORD type, std::vector<std::array<BYTE, 16>> addresses, const std::string& name = "net0") {
  Adapter a;
  a.name = name;
  a.description = name;
  a.type = type;
  for (const auto& addr : addresses) a.ipv6.push_back({addr, 64});
  return a;
}

// The library installed in the driver folder and loaded by full path, as the
// driver libraries load it.
class Ipv6LibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::u16string folder = zv::spooler::DriverDirectory();
    const stdfs::path host = zv::fs::ToHostPath(folder);
    stdfs::create_directories(host);
    stdfs::copy_file(ZV_VQPLSWIP_PATH, host / "VQPLSWIP.DLL", stdfs::copy_options::overwrite_existing);
    path_ = folder + u"\\VQPLSWIP.DLL";
  }

  // The answer and the text of one call, the library loaded and freed around it.
  std::pair<BOOL, std::string> Call() {
    HMODULE h = LoadLibraryW(path_.c_str());
    EXPECT_NE(h, nullptr) << zv::loader::LastLoadError();
    if (!h) return {FALSE, ""};
    auto fn = reinterpret_cast<PFN_GetIPv6AddrStr>(GetProcAddress(h, "GetIPv6AddrStr"));
    EXPECT_NE(fn, nullptr);
    EXPECT_NE(GetProcAddress(h, "nSWMHelper"), nullptr);
    WCHAR buf[40];
    std::fill(std::begin(buf), std::end(buf), u'#');
    const BOOL ok = fn ? fn(buf) : FALSE;
    FreeLibrary(h);
    return {ok, zv::Utf16ToUtf8(std::u16string(buf, zv::StrLenN(buf, 40)))};
  }

  std::u16string path_;
};

}  // namespace

TEST(Ipv6Text, GroupsAndTheCompressedRun) {
  const struct {
    const char* address;
    const char* text;
  } cases[] = {
      {"fe80:0:0:0:1234:5678:9abc:def0", "fe80::1234:5678:9abc:def0"},
      {"fe80:0:1:0:0:0:0:2", "fe80:0:1::2"},               // a single zero group stays "0"
      {"2001:db8:0:0:0:0:0:0", "2001:db8:0:0:0:0:0:0"},    // a run to the end is written out
      {"0:0:0:0:0:0:0:1", "0::1"},                         // group 0 never starts a run
      {"0:0:0:0:0:0:0:0", "0:0:0:0:0:0:0:0"},
      {"1:0:0:2:0:0:0:3", "1::2:0:0:0:3"},                 // only the first run
      {"1:2:3:4:5:6:0:0", "1:2:3:4:5:6:0:0"},
      {"abcd:ef01:2345:6789:abcd:ef01:2345:6789", "abcd:ef01:2345:6789:abcd:ef01:2345:6789"},
      {"fe80:0:0:0:0:0:0:1", "fe80::1"},
      {"ff02:00a0:0b00:c:0:0:d:e", "ff02:a0:b00:c::d:e"},  // no leading zeros
  };
  for (const auto& c : cases) {
    BYTE a[16];
    const auto parsed = Parse(c.address);
    std::memcpy(a, parsed.data(), 16);
    EXPECT_EQ(idtrack::Ipv6Text(a), c.text) << c.address;
  }
}

TEST_F(Ipv6LibraryTest, TheFirstWiredOrWirelessAdapterGivesTheAddress) {
  const auto wired = Parse("fe80::1234:5678:9abc:def0");
  const auto wireless = Parse("2001:db8::7");
  const auto tunnel = Parse("2001:db8::99");
  const struct {
    const char* what;
    std::vector<Adapter> adapters;
    BOOL ok;
    std::string text;
  } cases[] = {
      {"wired", {MakeAdapter(kIfTypeEthernet, {wired})}, TRUE, "fe80::1234:5678:9abc:def0"},
      {"tunnel and loopback are skipped",
       {MakeAdapter(kIfTypeTunnel, {tunnel}), MakeAdapter(kIfTypeLoopback, {Parse("::1")}),
        MakeAdapter(kIfTypeIeee80211, {wireless})},
       TRUE, "2001:db8::7"},
      {"first qualifying adapter in list order",
       {MakeAdapter(kIfTypeIeee80211, {wireless}), MakeAdapter(kIfTypeEthernet, {wired})}, TRUE, "2001:db8::7"},
      {"only the first unicast address counts",
       {MakeAdapter(kIfTypeEthernet, {wired, wireless})}, TRUE, "fe80::1234:5678:9abc:def0"},
      {"an adapter without an IPv6 address", {MakeAdapter(kIfTypeEthernet, {}), MakeAdapter(kIfTypeEthernet, {wireless})},
       TRUE, "2001:db8::7"},
      {"only tunnel and loopback", {MakeAdapter(kIfTypeTunnel, {tunnel}), MakeAdapter(kIfTypeLoopback, {Parse("::1")})},
       TRUE, "0.0.0.0"},
      {"no adapters at all", {}, FALSE, "0.0.0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zv::netif::ScopedAdapters script(c.adapters);
    const auto [ok, text] = Call();
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(Ipv6LibraryTest, RandomAddressesReadBackAsTheSameBytes) {
  std::mt19937 random(20240313);
  for (int round = 0; round < 200; ++round) {
    std::array<BYTE, 16> address{};
    for (BYTE& b : address) b = static_cast<BYTE>(random() % 4 == 0 ? 0 : random());
    zv::netif::ScopedAdapters script({MakeAdapter(kIfTypeEthernet, {address})});
    const auto [ok, text] = Call();
    ASSERT_TRUE(ok);
    std::array<BYTE, 16> back{};
    ASSERT_EQ(inet_pton(AF_INET6, text.c_str(), back.data()), 1) << text;
    EXPECT_EQ(back, address) << text;
  }
}

TEST_F(Ipv6LibraryTest, WithoutTheSystemLibraryTheDefaultStays) {
  zv::netif::ScopedAdapters script({MakeAdapter(kIfTypeEthernet, {Parse("fe80::1")})});
  // The platform's libraries are in place once a bare name was looked up.
  HMODULE h = LoadLibraryW(u"iphlpapi");
  ASSERT_NE(h, nullptr) << zv::loader::LastLoadError();
  FreeLibrary(h);
  const stdfs::path lib = zv::fs::ToHostPath(zv::fs::SystemDirectory() + u"\\iphlpapi.dll");
  const stdfs::path kept = lib.parent_path() / "iphlpapi.kept";
  stdfs::rename(lib, kept);
  const auto [ok, text] = Call();
  stdfs::rename(kept, lib);
  EXPECT_FALSE(ok);
  EXPECT_EQ(text, "0.0.0.0");
  EXPECT_EQ(Call(), std::make_pair(TRUE, std::string("fe80::1")));
}
