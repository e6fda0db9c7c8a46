/*
 * Checks the escaping, the request and reply builders, the reader and the Base64 pair against
 * fixed texts. Where it can, a test builds a body or text and reads it back, so that both
 * directions must agree. The refusal tests hold one fault per input, so that a failure points at
 * one rule of the reader or decoder.
 */
#include "policy_soap/driver_access.h"

#include <gtest/gtest.h>

namespace {

using policy_soap::Items;

// The "&amp;" row shows that text which already looks like a reference is escaped again. In the
// euro row the "5" is a literal of its own, since a hex escape would otherwise take it in as
// another digit.
TEST(PolicySoapTest, PasswordEscapingFollowsTheTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"a&b", "a&amp;b"},
      {"&amp;", "&amp;amp;"},
      {"\"'<>", "&quot;&apos;&lt;&gt;"},
      {"caf\xC3\xA9", "caf&#233;"},              // é
      {"\xE2\x82\xAC" "5", "&#8364;5"},           // €
      {"\xC5\xB8", "&#376;"},                     // Ÿ
      {"\xC3\xB1", "\xC3\xB1"},                   // ñ is not in the table
      {"\xC2\xA3\xC2\xB5\xC2\xA7", "&#163;&#181;&#167;"},
  };
  for (const Case& c : cases) EXPECT_EQ(policy_soap::EscapePassword(c.in), c.out) << c.in;
}

TEST(PolicySoapTest, RequestHasTheOperationAndItemsWithoutWhiteSpace) {
  // The password is passed already escaped because BuildRequest copies values as they are; the
  // last check sees it decoded exactly once.
  const std::string body = policy_soap::BuildRequest({{"PM.Username", "alice"}, {"PM.Password", "a&amp;b"}});
  // Searching backwards from position 0 can match only at the start, which makes this a test for
  // the prefix.
  EXPECT_EQ(body.rfind("<soapenv:Envelope ", 0), 0u);
  EXPECT_NE(body.find("xmlns:driv=\"http://morvade-quel.example/ws/user_manager/DriverAccess\""), std::string::npos);
  EXPECT_NE(body.find("<soapenv:Body><driv:GetDriverAccessData><driv:kv><arr:KeyValueOfstringstring><arr:Key>"
                      "PM.Username</arr:Key><arr:Value>alice</arr:Value></arr:KeyValueOfstringstring>"),
            std::string::npos);
  EXPECT_EQ(body.find('\n'), std::string::npos);
  EXPECT_EQ(body.find("> <"), std::string::npos);
  Items items;
  ASSERT_TRUE(policy_soap::ReadRequest(body, &items));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].second, "a&b");
}

TEST(PolicySoapTest, ReplyEntriesKeepTheFirstValueAndEmptyValues) {
  const std::string body =
      "<s:Envelope xmlns:s=\"x\"><s:Body><GetDriverAccessDataResponse><GetDriverAccessDataResult>"
      "<a:KeyValueOfstringstring><a:Key>DriverAccess.ErrorCode</a:Key><a:Value>Success</a:Value>"
      "</a:KeyValueOfstringstring>"
      "<a:KeyValueOfstringstring><a:Key>Policy.2</a:Key><a:Value>1</a:Value></a:KeyValueOfstringstring>"
      "<a:KeyValueOfstringstring><a:Key>Policy.2</a:Key><a:Value>0</a:Value></a:KeyValueOfstringstring>"
      "<a:KeyValueOfstringstring><a:Key>Empty</a:Key><a:Value/></a:KeyValueOfstringstring>"
      "<a:KeyValueOfstringstring><a:Key>Name</a:Key><a:Value>B&#xE9;a &lt;x&gt;</a:Value>"
      "</a:KeyValueOfstringstring>"
      "</GetDriverAccessDataResult></GetDriverAccessDataResponse></s:Body></s:Envelope>";
  Items items;
  ASSERT_TRUE(policy_soap::ReadReply(body, &items));
  // Five entries go in and four come out, as "Policy.2" occurs twice.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(*policy_soap::Find(items, "Policy.2"), "1");
  EXPECT_EQ(*policy_soap::Find(items, "Empty"), "");
  // The literal is split because "a" is a hex digit and would become part of the escape before it.
  EXPECT_EQ(*policy_soap::Find(items, "Name"), "B\xC3\xA9" "a <x>");
  // The server's own reply reads back to its items.
  Items again;
  ASSERT_TRUE(policy_soap::ReadReply(policy_soap::BuildReply(items), &again));
  EXPECT_EQ(again, items);
}

TEST(PolicySoapTest, BadBodiesAreRefused) {
  const char* bad[] = {
      "",
      "<GetDriverAccessDataResult>",                                    // not closed
      "<GetDriverAccessDataResult></Other>",                            // wrong end tag
      "<Other></Other>",                                                // no operation
      "<!DOCTYPE x [<!ENTITY e \"e\">]><GetDriverAccessDataResult/>",  // declarations
      "<GetDriverAccessDataResult><KeyValueOfstringstring><Key>&bogus;</Key></KeyValueOfstringstring>"
      "</GetDriverAccessDataResult>",
      "<GetDriverAccessDataResult><KeyValueOfstringstring><Key>&#0;</Key></KeyValueOfstringstring>"
      "</GetDriverAccessDataResult>",
      "<GetDriverAccessDataResult a=\"unclosed></GetDriverAccessDataResult>",
  };
  for (const char* b : bad) {
    Items items;
    EXPECT_FALSE(policy_soap::ReadReply(b, &items)) << b;
  }
  // The tags balance, so only the nesting of 101 elements, over the reader's 64, can cause the
  // refusal.
  std::string deep = "<GetDriverAccessDataResult>";
  for (int i = 0; i < 100; ++i) deep += "<a>";
  for (int i = 0; i < 100; ++i) deep += "</a>";
  deep += "</GetDriverAccessDataResult>";
  Items items;
  EXPECT_FALSE(policy_soap::ReadReply(deep, &items));
}

TEST(PolicySoapTest, TextsOfTheLimitRoundTripHoweverLongTheirEscapedForm) {
  // Every character escaped ("&apos;" is six bytes): the reply of a text of
  // the limit is six times longer than the text and still reads back.
  const Items full = {{"DriverAccess.Code", std::string(policy_soap::kMaxTextBytes, '\'')},
                      {"Policy.1", std::string(policy_soap::kMaxTextBytes, '&')}};
  // The quotes take 4096 * 6 = 24576 bytes escaped, exactly what the reader allows for one raw
  // text; the ampersands take 20480.
  Items again;
  ASSERT_TRUE(policy_soap::ReadReply(policy_soap::BuildReply(full), &again));
  EXPECT_EQ(again, full);
  // One character more is refused, escaped or not.
  for (char c : {'\'', 'x'}) {
    // The two characters meet different limits: 4097 quotes are 24582 raw bytes and stop at the
    // raw limit, while 4097 "x" pass that one and fail on their decoded size.
    const Items over = {{"DriverAccess.Code", std::string(policy_soap::kMaxTextBytes + 1, c)}};
    EXPECT_FALSE(policy_soap::ReadReply(policy_soap::BuildReply(over), &again)) << c;
  }
}

TEST(PolicySoapTest, Base64RoundTripsAndRefusesBadText) {
  // The inputs leave no, one and two bytes over after the groups of three; the last one has 13
  // bytes and so ends in "==".
  const char* in[] = {"", "a", "ab", "abc", "alice:a&amp;b"};
  const char* out[] = {"", "YQ==", "YWI=", "YWJj", "YWxpY2U6YSZhbXA7Yg=="};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(policy_soap::Base64(in[i]), out[i]);
    std::string back;
    ASSERT_TRUE(policy_soap::FromBase64(out[i], &back));
    EXPECT_EQ(back, in[i]);
  }
  std::string back;
  // In order: a length not divisible by four, padding in the second place, padding before the last
  // group, a character outside the alphabet, and padding in the first place.
  for (const char* b : {"YQ=", "Y===", "YQ==YQ==", "Y!==", "=QQQ"}) EXPECT_FALSE(policy_soap::FromBase64(b, &back)) << b;
}

}  // namespace
