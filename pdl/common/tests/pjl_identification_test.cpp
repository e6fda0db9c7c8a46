#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "device_lines_fixture.h"
#include "framework/job_token.h"
#include "platform/settings.h"

using dltest::DeviceLinesTest;
using dltest::Ethernet;
using dltest::ScopedSystemLibrary;

namespace {

std::string Token(const std::string& line) {
  const std::string prefix = "@PJL SET KPJRI=\"";
  if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 3) return "";
  return line.substr(prefix.size(), line.size() - prefix.size() - 3);
}

}  // namespace

TEST(Base94, DigitsAndLengths) {
  char out[3] = {'x', 'x', 'x'};
  const struct {
    DWORD value;
    int length;
    const char* expected;
  } cases[] = {
      {0, 1, "0"},     {9, 1, "9"},      {10, 1, "A"},     {93, 1, "~"},
      {94, 1, "0"},    {94, 2, "10"},    {95, 2, "11"},    {8835, 2, "~~"},
      {8836, 2, "00"}, {192, 2, "24"},   {168, 2, "1-"},   {85, 2, "0\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jobtoken::EncodeBase94(c.value, out, c.length), 1);
    EXPECT_STREQ(out, c.expected) << c.value << "/" << c.length;
  }
  EXPECT_EQ(jobtoken::EncodeBase94(5, out, 3), 0);
  // The alphabet: 94 distinct printable characters, the double quote not
  // among them.
  std::set<char> seen(jobtoken::kBase94Digits, jobtoken::kBase94Digits + 94);
  EXPECT_EQ(seen.size(), 94u);
  EXPECT_EQ(seen.count('"'), 0u);
  for (char c : seen) EXPECT_TRUE(c >= 32 && c <= 126);
}

// Tokens from the address and the local time. Address digits for
// 192.168.1.10: "24" "1-" "01" "0A". 13 March 2024 11:35:15.123: year 24 "O",
// day 73 x 24 = 1752 "Iy", 35 x 60 + 15 = 2115 "Ml", 123 ms "1T"; the time
// part reversed is "T1lMyIO" and interleaves with the address part.
TEST_F(DeviceLinesTest, TokenTable) {
  const struct {
    const char* what;
    std::array<BYTE, 4> address;
    WORD y, mo, d, h, mi, s, ms;
    const char* token;
  } cases[] = {
      {"the example", {192, 168, 1, 10}, 2024, 3, 13, 11, 35, 15, 123, "2T411l-M0y1I0OA"},
      // 10.1.2.3, octets below 16: "0A" "01" "02" "03".
      {"small octets", {10, 1, 2, 3}, 2024, 3, 13, 11, 35, 15, 123, "0TA10l1M0y2I0O3"},
      // 31 December 2100 23:59:59.999 counts as a leap year: day 366, 8784
      // "~g", 3599 "cR", 999 "Ax", year 0 "0"; reversed "xARcg~0".
      {"end of 2100", {192, 168, 1, 10}, 2100, 12, 31, 23, 59, 59, 999, "2x4A1R-c0g1~00A"},
      // 1 March 2023: day 60, 1440 "FU", year 23 "N"; reversed "0000UFN".
      {"1 March 2023", {192, 168, 1, 10}, 2023, 3, 1, 0, 0, 0, 0, "204010-00U1F0NA"},
      // 1 March 2024: day 61, 1464 "Fs"; reversed "0000sFO".
      {"1 March 2024", {192, 168, 1, 10}, 2024, 3, 1, 0, 0, 0, 0, "204010-00s1F0OA"},
      // 85.1.2.3: the digit 85 is the backslash, escaped in the line.
      {"a backslash", {85, 1, 2, 3}, 2024, 3, 13, 11, 35, 15, 123, "0T\\\\10l1M0y2I0O3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Adapters({Ethernet("lo", {127, 0, 0, 1}, kIfTypeLoopback), Ethernet("eth0", c.address)});
    SetTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    base.SendPJL_KPJRI(job.get());
    EXPECT_EQ(job->Take(), std::string("@PJL SET KPJRI=\"") + c.token + "\"\r\n");
  }
}

TEST_F(DeviceLinesTest, TokenWithoutAnAddressIsRandomAndReproducible) {
  // Only loopback: the address part comes from the generator seeded with the
  // clock's seconds; the time part is as usual.
  Adapters({Ethernet("lo", {127, 0, 0, 1}, kIfTypeLoopback), Ethernet("eth0", {0, 0, 0, 0})});
  base.SendPJL_KPJRI(job.get());
  const std::string first = Token(job->Take());
  ASSERT_EQ(first.size(), 15u);
  std::string time;
  for (size_t i = 1; i < 15; i += 2) time += first[i];
  EXPECT_EQ(time, "T1lMyIO");
  base.SendPJL_KPJRI(job.get());
  EXPECT_EQ(Token(job->Take()), first) << "the same second gives the same token";
  SetTime(2024, 3, 13, 11, 35, 16, 123);
  base.SendPJL_KPJRI(job.get());
  const std::string next = Token(job->Take());
  EXPECT_NE(next.substr(0, 1) + next.substr(2, 1) + next.substr(4, 1), first.substr(0, 1) + first.substr(2, 1) + first.substr(4, 1));
}

TEST_F(DeviceLinesTest, NoTokenHoldsADoubleQuote) {
  // Many moments and addresses; every token is 15 characters of the
  // alphabet, and the line keeps its one pair of quotes.
  for (int i = 0; i < 400; ++i) {
    Adapters({Ethernet("eth0", {static_cast<BYTE>(i % 7 ? i * 37 : 127), static_cast<BYTE>(i * 11),
                                static_cast<BYTE>(i), static_cast<BYTE>(255 - i)})});
    SetTime(static_cast<WORD>(2000 + i % 120), static_cast<WORD>(1 + i % 12), static_cast<WORD>(1 + i % 28),
            static_cast<WORD>(i % 24), static_cast<WORD>(i % 60), static_cast<WORD>((i * 7) % 60),
            static_cast<WORD>((i * 97) % 1000));
    char token[jobtoken::kTokenBufferSize];
    std::memset(token, 'x', sizeof token);
    jobtoken::BuildJobToken(static_cast<PFN_GetIpAddrTable>(nullptr), token);
    ASSERT_EQ(std::strlen(token), 15u);
    EXPECT_EQ(std::strchr(token, '"'), nullptr) << token;
    base.SendPJL_KPJRI(job.get());
    const std::string line = job->Take();
    EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 2) << line;
  }
}

TEST_F(DeviceLinesTest, TokenNeedsTheAddressTableFunction) {
  {
    ScopedSystemLibrary partial(ScopedSystemLibrary::kWithoutAddressTable);
    CPDLInit init;
    init.SendPJL_KPJRI(job.get());
    EXPECT_EQ(job->Take(), "");
    EXPECT_EQ(init.m_hIpHelper, nullptr) << "the library is let go";
    char token[jobtoken::kTokenBufferSize] = "unchanged";
    EXPECT_FALSE(jobtoken::BuildJobToken(&job->pd, token));
    EXPECT_STREQ(token, "unchanged");
  }
  {
    ScopedSystemLibrary removed(ScopedSystemLibrary::kRemoved);
    CPDLInit init;
    init.SendPJL_KPJRI(job.get());
    EXPECT_EQ(job->Take(), "");
  }
  // The printer-data builder with the library in place, on either platform.
  for (INT platform : {2, 3}) {
    job->pd.nPlatform = platform;
    char token[jobtoken::kTokenBufferSize] = {};
    EXPECT_TRUE(jobtoken::BuildJobToken(&job->pd, token));
    EXPECT_STREQ(token, "2T411l-M0y1I0OA");
  }
}

TEST_F(DeviceLinesTest, ClientAddressSources) {
  InstallIpv6Library();
  using zv::netif::Adapter;
  auto withV6 = [](Adapter a, std::array<BYTE, 16> v6) {
    a.ipv6.push_back({v6, 64});
    return a;
  };
  const std::array<BYTE, 16> fe80 = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0, 1};
  // More adapters than the 11264-byte adapter buffer holds.
  std::vector<Adapter> many;
  for (int i = 0; i < 20; ++i) many.push_back(withV6(Ethernet("eth" + std::to_string(i), {0, 0, 0, 0}), fe80));
  const struct {
    const char* what;
    std::vector<Adapter> adapters;
    int library;  // -1 as built, else a ScopedSystemLibrary kind
    BOOL ok;
    std::string address;
  } cases[] = {
      {"first usable table entry", {Ethernet("lo", {127, 0, 0, 1}, kIfTypeLoopback), Ethernet("eth0", {10, 0, 0, 5}),
                                    Ethernet("eth1", {10, 0, 0, 6})}, -1, TRUE, "10.0.0.5"},
      {"only loopback", {Ethernet("lo", {127, 0, 0, 1}, kIfTypeLoopback)}, -1, TRUE, "0.0.0.0"},
      {"no address table: the last Ethernet adapter",
       {Ethernet("eth0", {10, 0, 0, 1}), Ethernet("wlan0", {10, 0, 0, 2}, kIfTypeIeee80211),
        Ethernet("eth1", {10, 0, 0, 3}), Ethernet("tun0", {10, 0, 0, 4}, kIfTypeTunnel)},
       ScopedSystemLibrary::kWithoutAddressTable, TRUE, "10.0.0.3"},
      {"no address table, no Ethernet adapter", {Ethernet("wlan0", {10, 0, 0, 2}, kIfTypeIeee80211)},
       ScopedSystemLibrary::kWithoutAddressTable, TRUE, "0.0.0.0"},
      {"adapter list too long: the IPv6 library", many, ScopedSystemLibrary::kWithoutAddressTable, TRUE,
       "fe80::1234:0:0:1"},
      {"no system library", {Ethernet("eth0", {10, 0, 0, 1})}, ScopedSystemLibrary::kRemoved, FALSE, "0.0.0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Adapters(c.adapters);
    std::optional<ScopedSystemLibrary> lib;
    if (c.library >= 0) lib.emplace(static_cast<ScopedSystemLibrary::Kind>(c.library));
    CPDLInit init;
    char address[64] = {};
    EXPECT_EQ(init.GetClientIPAddress(address, sizeof address, job.get()), c.ok);
    EXPECT_STREQ(address, c.address.c_str());
  }
  Adapters(many);
  ScopedSystemLibrary partial(ScopedSystemLibrary::kWithoutAddressTable);
  {
    // Windows 2000 does not ask the IPv6 library.
    zv::settings::ScopedSetting os("OsVersion", "5.0.2195");
    CPDLInit init;
    char address[64] = {};
    EXPECT_FALSE(init.GetClientIPAddress(address, sizeof address, job.get()));
    EXPECT_STREQ(address, "0.0.0.0");
  }
  // Without the IPv6 library in the driver folder the default stays.
  std::filesystem::remove(zv::fs::ToHostPath(job->pd.driverDir + u"\\VQPLSWIP.DLL"));
  CPDLInit init;
  char address[64] = {};
  EXPECT_FALSE(init.GetClientIPAddress(address, sizeof address, job.get()));
  EXPECT_STREQ(address, "0.0.0.0");
}
