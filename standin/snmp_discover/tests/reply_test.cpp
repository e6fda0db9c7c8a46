// Addresses the SNMP library accepts, and answers turned into text.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "snmp_discover/reply.h"

namespace {

using vqdiscover::HostAddress;
using vqdiscover::ParseHostAddress;
using vqdiscover::ReplyToText;
using vqdiscover::ReplyValue;

// Each row gives the text, whether it is accepted, and the expected host, IPv6 flag and port. The
// last three are compared for accepted rows only. A row without a port expects 161.
TEST(SnmpHostAddress, TakesHostNamesAddressesAndPortsAndNothingElse) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    bool ipv6;
    int port;
  } cases[] = {
      {"10.0.0.1", true, "10.0.0.1", false, 161},
      {"IP_10.0.0.1", true, "10.0.0.1", false, 161},
      {"IP_10.0.0.1:1161", true, "10.0.0.1", false, 1161},
      {"printer-7.example.org", true, "printer-7.example.org", false, 161},
      {"localhost:65535", true, "localhost", false, 65535},
      {"[::1]", true, "::1", true, 161},
      {"IP_[fe80::1]:162", true, "fe80::1", true, 162},
      {"", false, "", false, 0},
      {"IP_", false, "", false, 0},
      {"fe80::1", false, "", false, 0},           // IPv6 only in brackets
      {"udp:10.0.0.1", false, "", false, 0},      // no transport prefixes
      {"tcp:10.0.0.1:161", false, "", false, 0},
      {"unix:/var/run/agentx", false, "", false, 0},
      {"/tmp/socket", false, "", false, 0},
      {"10.0.0.1:0", false, "", false, 0},
      {"10.0.0.1:65536", false, "", false, 0},
      {"10.0.0.1:", false, "", false, 0},
      {"10.0.0.1:16x", false, "", false, 0},
      {"host name", false, "", false, 0},
      {"-host", false, "", false, 0},
      {"a..b", false, "", false, 0},
      {"[::1", false, "", false, 0},
      {"[::1]x", false, "", false, 0},
      {"[not-an-address]", false, "", false, 0},
      {"ip_10.0.0.1", false, "", false, 0},        // the prefix is upper-case only
  };
  for (const auto& c : cases) {
    HostAddress target;
    // A marker that a refused address must leave in place: the parser may fill the target only
    // once the whole text has proved valid.
    target.host = "untouched";
    ASSERT_EQ(ParseHostAddress(c.text, &target), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(target.host, "untouched") << c.text;
      continue;
    }
    EXPECT_EQ(target.host, c.host) << c.text;
    EXPECT_EQ(target.bIPv6, c.ipv6) << c.text;
    EXPECT_EQ(target.port, c.port) << c.text;
  }
  // A null text must be refused without the target being touched, since that is null too.
  EXPECT_FALSE(ParseHostAddress(nullptr, nullptr));
  EXPECT_FALSE(ParseHostAddress(std::string(64, 'a').c_str(), nullptr));
  HostAddress target;
  EXPECT_FALSE(ParseHostAddress(std::string(64, 'a').c_str(), &target)) << "a label is at most 63 characters";
  EXPECT_FALSE(ParseHostAddress((std::string(200, 'a') + "." + std::string(60, 'b')).c_str(), &target));
}

// Runs the conversion into a buffer filled with '#'. A missing terminator would let strlen run on
// through the fill, so comparing it with the returned count checks both the terminator and that
// the count leaves it out. The size must be at least 1 here.
std::string Text(const ReplyValue& v, size_t size = 260) {
  std::string out(size, '#');
  const size_t n = ReplyToText(v, out.data(), size);
  EXPECT_EQ(n, std::strlen(out.c_str()));
  return out.c_str();
}

TEST(SnmpReplyText, EveryKindIsWrittenAsText) {
  // Integers are handed over as long, the type in which net-snmp keeps them, and the length given
  // must match that width.
  const long negative = -42;
  const long seven = 7;
  // Above 2147483647, the largest signed 32-bit value, so it comes out right only if printed as
  // unsigned.
  const unsigned long gauge = 4000000000ul;
  // The high 32 bits come first: 1 * 4294967296 + 2 = 4294967298. Swapped halves would give
  // 8589934593.
  const unsigned long counter64[2] = {1, 2};
  // The length of an object id is passed in bytes, not arcs, so sizeof of the whole array is
  // right.
  const unsigned long arcs[] = {1, 3, 6, 1, 4, 1, 32473};
  const unsigned char ip[] = {192, 168, 0, 17};
  const char model[] = "ZV-C4535";
  EXPECT_EQ(Text({vqdiscover::kAsnInteger, &negative, sizeof(long)}), "-42");
  EXPECT_EQ(Text({vqdiscover::kAsnInteger, &seven, sizeof(long)}), "7");
  EXPECT_EQ(Text({vqdiscover::kAsnGauge, &gauge, sizeof(gauge)}), "4000000000");
  EXPECT_EQ(Text({vqdiscover::kAsnCounter64, counter64, sizeof(counter64)}), "4294967298");
  EXPECT_EQ(Text({vqdiscover::kAsnObjectId, arcs, sizeof(arcs)}), ".1.3.6.1.4.1.32473");
  EXPECT_EQ(Text({vqdiscover::kAsnIpAddress, ip, 4}), "192.168.0.17");
  // The length 8 leaves out the array's terminator: octet strings are bounded by their length, not
  // by a zero byte.
  EXPECT_EQ(Text({vqdiscover::kAsnOctetString, model, 8}), "ZV-C4535");
  // Cut to the buffer, always terminated.
  EXPECT_EQ(Text({vqdiscover::kAsnOctetString, model, 8}, 4), "ZV-");
  // Five characters fit beside the terminator. The cut goes by characters and may fall right after
  // a dot, in the middle of the object id.
  EXPECT_EQ(Text({vqdiscover::kAsnObjectId, arcs, sizeof(arcs)}, 6), ".1.3.");
  // A buffer of one byte has room for the terminator alone.
  EXPECT_EQ(Text({vqdiscover::kAsnInteger, &negative, sizeof(long)}, 1), "");
}

// The empty text matters to the caller: the library's request counts as unanswered when nothing
// was written, unless the kind is an octet string.
TEST(SnmpReplyText, KindsWithoutValueAndBadLengthsLeaveItEmpty) {
  // These give the rows below readable memory, so such a row is refused for its kind or length and
  // not for a null pointer. The object id row is one byte short of two arcs.
  const long n = 5;
  const unsigned long arcs[] = {1, 3};
  const ReplyValue empty[] = {
      {vqdiscover::kNoSuchObject, nullptr, 0},
      {vqdiscover::kNoSuchInstance, nullptr, 0},
      {vqdiscover::kEndOfMibView, nullptr, 0},
      {vqdiscover::kAsnNull, nullptr, 0},
      {0x30, &n, sizeof(n)},                               // a sequence is no value
      {vqdiscover::kAsnInteger, &n, 4},                    // wrong width
      {vqdiscover::kAsnIpAddress, &n, 8},
      {vqdiscover::kAsnObjectId, arcs, sizeof(arcs) - 1},  // not whole arcs
      {vqdiscover::kAsnOctetString, nullptr, 3},
  };
  for (const ReplyValue& v : empty) EXPECT_EQ(Text(v), "") << "kind " << int(v.type);
  // The value itself is good; only the missing buffer makes the result 0, whatever size is
  // claimed.
  EXPECT_EQ(ReplyToText({vqdiscover::kAsnInteger, &n, sizeof(n)}, nullptr, 10), 0u);
}

}  // namespace
