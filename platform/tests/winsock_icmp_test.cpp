// Windows Sockets name resolution, the echo libraries and the system
// library's address parsers.
#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/icmp.h"
#include "platform/loader.h"
#include "platform/settings.h"

namespace {

// Keeps one start of the library open around each test, since name resolution fails without one.
// The cleanup in TearDown gives back exactly that start.
class WinsockStarted : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(WSAStartup(kWinsockVersion22, &data_), 0); }
  void TearDown() override { EXPECT_EQ(WSACleanup(), 0); }
  WSADATA data_{};
};

TEST(Winsock, StartUpCountsAndRefusesVersionZero) {
  // The count may already be above zero if something else in the process has started the library,
  // so the checks are relative to it.
  const int before = zv::winsock::StartCount();
  WSADATA d{};
  EXPECT_EQ(WSAStartup(kWinsockVersion11, &d), 0);
  EXPECT_EQ(d.wVersion, kWinsockVersion11);
  // The version asked for is granted in wVersion, while wHighVersion tells the highest one
  // supported.
  EXPECT_EQ(d.wHighVersion, kWinsockVersion22);
  EXPECT_EQ(WSAStartup(0x0000, &d), WSAVERNOTSUPPORTED);
  // The refused start must not count, so of the two calls only the first one shows.
  EXPECT_EQ(zv::winsock::StartCount(), before + 1);
  EXPECT_EQ(WSACleanup(), 0);
  // The extra cleanup is tried only if no other start was open; otherwise it would take that one
  // away instead of failing.
  if (before == 0) {
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(gethostbyname("localhost"), nullptr);
  }
}

TEST(Winsock, InetAddrTakesTheFourFormsAndNothingElse) {
  struct Case {
    const char* text;
    std::vector<BYTE> bytes;  // empty: INADDR_NONE
  } cases[] = {
      {"127.0.0.1", {127, 0, 0, 1}},     {"192.168.1.20", {192, 168, 1, 20}}, {"10.1.258", {10, 1, 1, 2}},
      {"0x7f.1", {127, 0, 0, 1}},        {"012.0.0.1", {10, 0, 0, 1}},        {"2130706433", {127, 0, 0, 1}},
      {"1.2.3.4.5", {}},                 {"256.1.1.1", {}},                   {"1.2.3.4 ", {}},
      {"", {}},                          {"localhost", {}},                   {"::1", {}},
  };
  for (const Case& c : cases) {
    ULONG v = inet_addr(c.text);
    if (c.bytes.empty()) {
      EXPECT_EQ(v, INADDR_NONE) << c.text;
      continue;
    }
    BYTE b[4];
    // The value is in network order, so its bytes in memory stand in the order they are written in
    // the text.
    std::memcpy(b, &v, 4);
    EXPECT_EQ(std::vector<BYTE>(b, b + 4), c.bytes) << c.text;
  }
}

TEST_F(WinsockStarted, GetHostByNameGivesTheSystemRecord) {
  HOSTENT* h = gethostbyname("localhost");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h_addrtype, kWsaFamilyInet);
  EXPECT_EQ(h->h_length, 4);
  ASSERT_NE(h->h_addr_list[0], nullptr);
  EXPECT_EQ(static_cast<BYTE>(h->h_addr_list[0][0]), 127);
  // The .invalid domain is reserved and never resolves, so the failure does not depend on the
  // network.
  EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

TEST_F(WinsockStarted, GetAddrInfoUsesTheSystemLayoutAndFamilies) {
  ADDRINFOA* res = nullptr;
  ASSERT_EQ(getaddrinfo("::1", nullptr, nullptr, &res), 0);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->ai_family, kWsaFamilyInet6);
  ASSERT_EQ(res->ai_addrlen, sizeof(SOCKADDR_IN6));
  SOCKADDR_IN6 six;
  // Copied into a typed structure instead of read through a cast pointer, which avoids alignment
  // and aliasing trouble.
  std::memcpy(&six, res->ai_addr, sizeof six);
  EXPECT_EQ(six.sin6_family, kWsaFamilyInet6);
  EXPECT_EQ(six.sin6_addr.s6_bytes[15], 1);
  freeaddrinfo(res);
  ADDRINFOA hints{};
  hints.ai_family = kWsaFamilyInet;
  ASSERT_EQ(getaddrinfo("127.0.0.1", "9100", &hints, &res), 0);
  SOCKADDR_IN four;
  std::memcpy(&four, res->ai_addr, sizeof four);
  EXPECT_EQ(four.sin_family, kWsaFamilyInet);
  // The port is in network order: 9100 is 0x238C, so on a little-endian machine the field reads
  // 0x8C23.
  EXPECT_EQ(four.sin_port, static_cast<USHORT>((9100 >> 8) | ((9100 & 0xFF) << 8)));
  EXPECT_EQ(four.sin_addr.s_b[0], 127);
  freeaddrinfo(res);
  EXPECT_NE(getaddrinfo("no-such-host.invalid", nullptr, nullptr, &res), 0);
  // res still held the list freed above, so a null here shows that the failing call cleared it.
  EXPECT_EQ(res, nullptr);
}

// The echo libraries as callers load them.
class Echo : public testing::Test {
 protected:
  void SetUp() override {
    icmp_ = LoadLibraryW(u"ICMP.DLL");
    ip6_ = LoadLibraryW(u"IPHLPAPI.DLL");
    // A failed assertion ends SetUp early, but TearDown still runs, which is why it checks each
    // module for null.
    ASSERT_TRUE(icmp_ && ip6_) << zv::loader::LastLoadError();
    create_ = reinterpret_cast<PFN_IcmpCreateFile>(GetProcAddress(icmp_, "IcmpCreateFile"));
    close_ = reinterpret_cast<PFN_IcmpCloseHandle>(GetProcAddress(icmp_, "IcmpCloseHandle"));
    send_ = reinterpret_cast<PFN_IcmpSendEcho>(GetProcAddress(icmp_, "IcmpSendEcho"));
    create6_ = reinterpret_cast<PFN_Icmp6CreateFile>(GetProcAddress(ip6_, "Icmp6CreateFile"));
    // Each library exports its own IcmpCloseHandle, and a handle is closed through the library
    // that created it.
    close6_ = reinterpret_cast<PFN_IcmpCloseHandle>(GetProcAddress(ip6_, "IcmpCloseHandle"));
    send6_ = reinterpret_cast<PFN_Icmp6SendEcho2>(GetProcAddress(ip6_, "Icmp6SendEcho2"));
    ASSERT_TRUE(create_ && close_ && send_ && create6_ && close6_ && send6_);
  }
  void TearDown() override {
    if (icmp_) FreeLibrary(icmp_);
    if (ip6_) FreeLibrary(ip6_);
  }

  // Sends one echo with 8 bytes of data and returns the number of replies, 0 on failure. The
  // default reply size is the record plus 16: the 8 data bytes and 8 more.
  DWORD Ping4(const BYTE (&a)[4], DWORD cbReply = sizeof(ICMP_ECHO_REPLY) + 16) {
    HANDLE h = create_();
    ULONG addr;
    std::memcpy(&addr, a, 4);
    char data[8] = {'D', 'a', 't', 'a', ' ', 'B', 'u', 'f'};
    std::vector<BYTE> reply(cbReply);
    DWORD n = send_(h, addr, data, 8, nullptr, reply.data(), cbReply, 1000);
    // Tests read GetLastError after Ping4 returns, so a successful close must leave the error set
    // by the send in place.
    EXPECT_TRUE(close_(h));
    return n;
  }
  // The null event and completion routine make the call wait for its reply. The request size is 0,
  // so no data is sent although a buffer is passed, and the zeroed source address leaves the
  // choice of source to the system.
  DWORD Ping6(const BYTE (&a)[16]) {
    HANDLE h = create6_();
    SOCKADDR_IN6 from{}, to{};
    from.sin6_family = to.sin6_family = kWsaFamilyInet6;
    std::memcpy(to.sin6_addr.s6_bytes, a, 16);
    std::vector<BYTE> request(1024), reply(1072);
    IP_OPTION_INFORMATION options{255, 0, 0, 0, nullptr};
    DWORD n = send6_(h, nullptr, nullptr, nullptr, &from, &to, request.data(), 0, &options, reply.data(), 1072, 1000);
    EXPECT_TRUE(close6_(h));
    return n;
  }

  HMODULE icmp_ = nullptr, ip6_ = nullptr;
  PFN_IcmpCreateFile create_ = nullptr;
  PFN_IcmpCloseHandle close_ = nullptr, close6_ = nullptr;
  PFN_IcmpSendEcho send_ = nullptr;
  PFN_Icmp6CreateFile create6_ = nullptr;
  PFN_Icmp6SendEcho2 send6_ = nullptr;
};

TEST_F(Echo, LoopbackAnswersFromTheKernel) {
  const BYTE v4[4] = {127, 0, 0, 1};
  const BYTE v6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(Ping4(v4), 1u);
  EXPECT_EQ(zv::icmp::LastEchoAddress(), std::vector<BYTE>(v4, v4 + 4));
  EXPECT_EQ(Ping6(v6), 1u);
  EXPECT_EQ(zv::icmp::LastEchoAddress(), std::vector<BYTE>(v6, v6 + 16));
}

TEST_F(Echo, OtherAddressesAnswerOnlyFromTheTable) {
  // These addresses lie in ranges reserved for documentation, so no real host should stand behind
  // them.
  const BYTE listed[4] = {192, 0, 2, 7}, unlisted[4] = {192, 0, 2, 8};
  const BYTE listed6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
  zv::settings::ScopedSetting table(zv::icmp::kAnswersSetting, "192.0.2.7; 2001:db8::5");
  // The count covers earlier tests as well, so only the difference is checked: two answered echoes
  // and one silent one make 3.
  const size_t before = zv::icmp::EchoCount();
  EXPECT_EQ(Ping4(listed), 1u);
  EXPECT_EQ(Ping6(listed6), 1u);
  EXPECT_EQ(Ping4(unlisted), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(IP_REQ_TIMED_OUT));
  EXPECT_EQ(zv::icmp::LastEchoAddress(), std::vector<BYTE>(unlisted, unlisted + 4)) << "silent addresses are recorded too";
  EXPECT_EQ(zv::icmp::EchoCount(), before + 3);
}

TEST_F(Echo, ReplyBufferMustHoldRecordDataAndEightBytes) {
  const BYTE v4[4] = {127, 0, 0, 1};
  // A 64-bit reply record is 40 bytes: 8 bytes of data need 56.
  EXPECT_EQ(Ping4(v4, 48), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(IP_BUF_TOO_SMALL));
  EXPECT_EQ(Ping4(v4, 56), 1u);
  // A handle that create_ did not return is refused.
  EXPECT_FALSE(close_(reinterpret_cast<HANDLE>(0x1234)));
}

// The system library's parsers, loaded as callers load them.
class AddressText : public testing::Test {
 protected:
  using V4 = LONG (*)(PCWSTR, BOOLEAN, PCWSTR*, IN_ADDR*);
  using V6 = LONG (*)(PCWSTR, PCWSTR*, IN6_ADDR*);
  void SetUp() override {
    // Loaded by full path and in mixed case, so the loader has to find the library despite both.
    lib_ = LoadLibraryW(u"C:\\Windows\\System32\\NtDll.Dll");
    ASSERT_NE(lib_, nullptr) << zv::loader::LastLoadError();
    v4_ = reinterpret_cast<V4>(GetProcAddress(lib_, "RtlIpv4StringToAddressW"));
    v6_ = reinterpret_cast<V6>(GetProcAddress(lib_, "RtlIpv6StringToAddressW"));
    ASSERT_TRUE(v4_ && v6_);
  }
  void TearDown() override {
    if (lib_) FreeLibrary(lib_);
  }
  HMODULE lib_ = nullptr;
  V4 v4_ = nullptr;
  V6 v6_ = nullptr;
};

TEST_F(AddressText, Ipv4StrictAndLoose) {
  struct Case {
    std::u16string text;
    bool strict;
    bool ok;
    std::vector<BYTE> bytes;
    size_t used;  // characters before the terminator
  } cases[] = {
      {u"127.0.0.1", true, true, {127, 0, 0, 1}, 9},
      {u"192.168.0.10:9100", true, true, {192, 168, 0, 10}, 12},
      {u"10.1.2", true, false, {}, 6},
      {u"10.1.2", false, true, {10, 1, 0, 2}, 6},
      {u"0x0a.010.0.1", false, true, {10, 8, 0, 1}, 12},
      {u"0x0a.0.0.1", true, false, {}, 1},
      {u"256.0.0.1", true, false, {}, 0},
      {u"host.example", true, false, {}, 0},
      {u"::1", true, false, {}, 0},
  };
  for (const Case& c : cases) {
    IN_ADDR a{};
    PCWSTR end = nullptr;
    LONG rc = v4_(c.text.c_str(), c.strict, &end, &a);
    // Copying character by character into a narrow string works because the table's texts are
    // plain ASCII.
    EXPECT_EQ(rc == 0, c.ok) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(static_cast<size_t>(end - c.text.c_str()), c.used) << std::string(c.text.begin(), c.text.end());
    if (c.ok) {
      EXPECT_EQ(std::vector<BYTE>(a.s_b, a.s_b + 4), c.bytes);
    }
  }
}

TEST_F(AddressText, Ipv6PrefixAndTerminator) {
  struct Case {
    std::u16string text;
    bool ok;
    BYTE last;     // the address's last byte
    size_t used;
  } cases[] = {
      {u"::1", true, 1, 3},
      {u"::", true, 0, 2},
      {u"fe80::1%4", true, 1, 7},
      {u"2001:db8::5]:9100", true, 5, 11},
      {u"1:2:3:4:5:6:7:8", true, 8, 15},
      {u"::ffff:127.0.0.9", true, 9, 16},
      {u"1:2:3:4:5:6:7", false, 0, 13},
      {u"12345::1", false, 0, 0},
      {u"localhost", false, 0, 0},
      {u"127.0.0.1", false, 0, 0},
      {u":1", false, 0, 0},
  };
  for (const Case& c : cases) {
    IN6_ADDR a{};
    PCWSTR end = nullptr;
    LONG rc = v6_(c.text.c_str(), &end, &a);
    const std::string shown(c.text.begin(), c.text.end());
    EXPECT_EQ(rc == 0, c.ok) << shown;
    if (!c.ok) continue;
    EXPECT_EQ(static_cast<size_t>(end - c.text.c_str()), c.used) << shown;
    EXPECT_EQ(a.s6_bytes[15], c.last) << shown;
  }
}

}  // namespace
