// What the selection pages ask a device: snmpd on loopback answers through
// the SNMP library of the driver folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/snmp_objects.h"
#include "selection_fixture.h"
#include "snmp_setting_test_support.h"
#include "snmpd_server.h"
#include "platform/loader.h"
#include "ui/device_query.h"

namespace {

using namespace zv::selection;
using zvtest::SnmpdServer;
using Answers = std::vector<SnmpdServer::Answer>;

// Community given to snmpd in the tests that start an agent for v1v2c questions. SetUp stores the
// same text as a UTF-16 literal; if the two drift apart, the agent drops the requests and the
// details come back empty.
constexpr char kCommunity[] = "zv-sel-ro";

// Fixture whose tests begin with a v1v2c setting stored on pd_ and read back into snmp_. A
// CDeviceQuery is then made from pd_ and &snmp_, so a test that stores another setting has to read
// it again before it makes its query object.
class DeviceQueryTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    StoreV1(u"zv-sel-ro");
  }
  // Replaces the stored setting, with the community enciphered as the reader expects it, and
  // refreshes snmp_ in the same step so that the stored text and the struct agree.
  void StoreV1(const std::u16string& community) {
    snmptest::StoreSetting(*pd_, u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" +
                                     snmptest::Enciphered(community) + u"</ReadCommunity>");
    ReadSettings();
  }
  // The struct is cleared first, so a value left by an earlier setting cannot pass for one that
  // was just read. Both readers run whatever the version is, because they fill the same struct.
  void ReadSettings() {
    snmp_ = SnmpSettings{};
    zv::autoconfig::ReadSnmpCommunities(pd_.get(), &snmp_);
    zv::autoconfig::ReadSnmpV3Settings(pd_.get(), &snmp_);
  }
  SnmpSettings snmp_{};
};

// Runs the detail questions against agents that answer fewer and fewer objects. With the first
// host name absent the second is taken, and sysName comes last. The third supply decides the
// colour: 21 and 3 count as colour, while 4 or no answer counts as monochrome. An answer on media
// path 2 or on media path 3 is enough for the duplex text.
TEST_F(DeviceQueryTest, DetailsFollowTheirFallbacks) {
  struct Case {
    const char* name;
    Answers answers;
    std::u16string host, serial;
    // String ids of the two halves of DeviceEntry::type, which are joined with " / " in the check.
    UINT paths, colour;
  } cases[] = {
      {"the maker's host name first",
       {{zv::snmp::kHostName, "octet_str", "zvnet-1"},
        {zv::snmp::kSecondHostName, "octet_str", "second"},
        {kSysName, "octet_str", "sysname"},
        {kPrtSerialNumber, "octet_str", "P1234"},
        {zv::snmp::kSerialNumber, "octet_str", "M999"},
        {"." + std::string(kMediaPath2), "integer", "3"},
        {kThirdSupply, "integer", "21"}},
       u"zvnet-1", u"P1234", kStrDuplexPaths, kStrColour},
      {"the second host name, the maker's serial number, path 3 only",
       {{zv::snmp::kSecondHostName, "octet_str", "second"},
        {kSysName, "octet_str", "sysname"},
        {zv::snmp::kSerialNumber, "octet_str", "M999"},
        {"." + std::string(kMediaPath3), "integer", "4"},
        {kThirdSupply, "integer", "3"}},
       u"second", u"M999", kStrDuplexPaths, kStrColour},
      {"sysName last, no media path, a black toner",
       {{kSysName, "octet_str", "sysname"}, {kThirdSupply, "integer", "4"}},
       u"sysname", u"", kStrNoDuplexPaths, kStrMonochrome},
      {"nothing answers", {{kSysName, "octet_str", ""}}, u"", u"", kStrNoDuplexPaths, kStrMonochrome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new agent per row, so an object answered for one row cannot fill a gap that the next row
    // tests.
    SnmpdServer agent;
    Answers all = c.answers;
    // Contact and location have no fallback here and are added to a copy of the row's answers, so
    // they must arrive even in the row where nothing else does.
    all.push_back({kSysContact, "octet_str", "Facilities"});
    all.push_back({kSysLocation, "octet_str", "Floor 2"});
    ZV_START_SNMPD(agent, kCommunity, all);
    CDeviceQuery q(pd_.get(), &snmp_);
    DeviceEntry e;
    e.address = zv::Utf8ToUtf16(agent.Address());
    q.QueryEntryDetails(&e);
    EXPECT_EQ(e.hostName, c.host);
    EXPECT_EQ(e.serial, c.serial);
    EXPECT_EQ(e.contact, u"Facilities");
    EXPECT_EQ(e.location, u"Floor 2");
    EXPECT_EQ(e.type, String(c.paths) + u" / " + String(c.colour));
  }
}

// One agent per status value is asked by both pages' methods. Status 7 shows the difference:
// QueryPrinterStatus gives the "other" text, while QuerySearchDetails gives "unreachable" and
// leaves location and type empty.
TEST_F(DeviceQueryTest, StatusTextsAndTheSearchPagesSerialRule) {
  // text: the Recently Used page's status; search: the Search page's, where
  // a value outside 1 to 5 means not responding and ends the questions.
  struct Case {
    const char* status;  // nullptr: no answer
    UINT text;
    UINT search;
  } cases[] = {{"3", kStrStatusIdle, kStrStatusIdle},       {"4", kStrStatusPrinting, kStrStatusPrinting},
               {"5", kStrStatusWarmup, kStrStatusWarmup},   {"1", kStrStatusOther, kStrStatusOther},
               {"7", kStrStatusOther, kStrUnreachable},     {"0", kStrStatusOther, kStrUnreachable},
               {nullptr, kStrStatusOther, kStrUnreachable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status ? c.status : "none");
    SnmpdServer agent;
    Answers a = {{kPrtSerialNumber, "octet_str", "AB-12 3"}, {kHrDeviceDescr, "octet_str", "ZV M4125 PCL"},
                 {kSysLocation, "octet_str", "Hall"}};
    // For nullptr the object is left out of the answers altogether, which is a different case from
    // an agent that answers "0".
    if (c.status) a.push_back({kHrPrinterStatus, "integer", c.status});
    ZV_START_SNMPD(agent, kCommunity, a);
    CDeviceQuery q(pd_.get(), &snmp_);
    const std::u16string address = zv::Utf8ToUtf16(agent.Address());
    EXPECT_EQ(q.QueryPrinterStatus(address), String(c.text));
    DeviceEntry e;
    e.address = address;
    // No supply object is answered by this agent, so the colour half of the type checked below
    // comes from the true passed here and not from a question.
    q.QuerySearchDetails(&e, true);
    EXPECT_EQ(e.status, String(c.search));
    EXPECT_TRUE(e.serial.empty()) << "a serial number with a dash or space is not kept";
    if (c.search == kStrUnreachable) {
      EXPECT_TRUE(e.location.empty() && e.type.empty()) << "nothing more asked";
    } else {
      EXPECT_EQ(e.location, u"Hall");
      EXPECT_EQ(e.type, String(kStrNoDuplexPaths) + u" / " + String(kStrColour)) << "the colour given";
    }
    // Asked in the unreachable rows too: the model question does not depend on the status. The
    // description comes back whole, "PCL" included.
    EXPECT_EQ(q.QueryModel(address), u"ZV M4125 PCL") << "hrDeviceDescr without the maker's model name";
  }
}

// Without the rule a reply is read as leading decimal digits: "12abc" gives 12 and the byte 0x03
// gives 0. The rows with the rule are replies without a decimal value above 0, and they give the
// value of their first byte: the byte 0x04 gives 4, "0" gives 48 (its character code) and an empty
// reply gives 0.
TEST_F(DeviceQueryTest, NumbersAreDecimalTextWithTheFirstByteRuleForTheStatusOnly) {
  const struct {
    std::string reply;
    bool rule;
    int number;
  } cases[] = {{"21", false, 21}, {"4", false, 4}, {std::string(1, '\x03'), false, 0}, {std::string(1, '\x04'), true, 4},
               {"0", true, 48},   {"", true, 0},   {"12abc", false, 12},                {"x", true, 'x'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(DecodeNumber(c.reply, c.rule), c.number);
  }
  // The same decoding carried on to its users. Byte 4 becomes 4 and means printing; "0" becomes
  // 48, which is no known status; byte 3 without the rule becomes 0 and so is no colour supply,
  // although the text "3" is one.
  EXPECT_EQ(StatusStringId(DecodeNumber(std::string(1, '\x04'), true)), kStrStatusPrinting);
  EXPECT_EQ(StatusStringId(DecodeNumber("0", true)), kStrStatusOther);
  EXPECT_FALSE(IsColourSupply(DecodeNumber(std::string(1, '\x03'), false)));
}

// One agent serves both a v3 user and a community, so the host name that comes back tells which
// way the query went. The version text is compared with its case: "v3" uses the stored user, "V3"
// does not.
TEST_F(DeviceQueryTest, VersionThreeAsksWithTheUserAndUpperCaseV3WithTheCommunities) {
  SnmpdServer agent;
  const Answers answers = {{kSysName, "octet_str", "v3name"}, {zv::snmp::kModelName, "octet_str", "M4125"}};
  // Name, hash and cipher with their pass phrases. The direct library call and the stored setting
  // below use the same values and have to change together with these.
  const std::vector<SnmpdServer::V3User> users = {{"zv-sel-v3", "SHA-256", "auth-pass-1", "AES", "priv-pass-1"}};
  // The agent answers the default community: the communities a "V3" text
  // leaves (it is no v1v2c setting).
  ZV_START_SNMPD(agent, "public", answers, users);
  const std::u16string address = zv::Utf8ToUtf16(agent.Address());
  {
    // The library itself must get a v3 answer from this agent.
    HMODULE h = LoadLibraryW(u"" ZV_VQDISCOVER_PATH);
    ASSERT_NE(h, nullptr);
    auto getV3 = reinterpret_cast<PFN_GetSnmpRequestV3>(GetProcAddress(h, zv::snmp::kGetSnmpRequestV3Export));
    char answer[260] = {};
    // The hash is spelled "SHA-2(256)" for the library but "SHA-256" in the stored setting and for
    // the agent. 260 is the size of the answer buffer.
    getV3(agent.Address().c_str(), kSysName, answer, 260, 2, 5, 1, u"zv-sel-v3", 1, u"auth-pass-1", 1, u"priv-pass-1",
          u"SHA-2(256)", u"AES");
    FreeLibrary(h);
    // Leaves the whole test, which is why the library is freed before this line. Without the skip,
    // the first row would fail for a reason that lies outside CDeviceQuery.
    if (std::string(answer) != "v3name") GTEST_SKIP() << "the SNMP library gets no v3 answer from snmpd here";
  }
  // The unknown user separates the two ways: under "v3" the host name stays empty, so there is no
  // falling back to a community, while under "V3" the name arrives although the user is wrong.
  struct Case {
    const char16_t* version;
    const char16_t* user;
    std::u16string host;
  } cases[] = {{u"v3", u"zv-sel-v3", u"v3name"}, {u"v3", u"unknown-user", u""}, {u"V3", u"unknown-user", u"v3name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.version) + " " + zv::Utf16ToUtf8(c.user));
    snmptest::StoreSetting(*pd_, u"<SNMPVersion>" + std::u16string(c.version) +
                                     u"</SNMPVersion><UserName>" + c.user +
                                     u"</UserName><Auth>On</Auth><Enc>On</Enc><AuthMode>SHA-256</AuthMode>"
                                     u"<EncMode>AES</EncMode><AuthPass>" +
                                     snmptest::Enciphered(u"auth-pass-1") + u"</AuthPass><EncPass>" +
                                     snmptest::Enciphered(u"priv-pass-1") + u"</EncPass>");
    // Storing changes the setting on pd_ and not the struct; without this call the query would use
    // the previous row's values.
    ReadSettings();
    CDeviceQuery q(pd_.get(), &snmp_);
    DeviceEntry e;
    e.address = address;
    q.QueryEntryDetails(&e);
    EXPECT_EQ(e.hostName, c.host);
  }
}

// The library file is removed before the query object is made, so the object cannot have loaded
// it. The two spellings cover a driver directory with and without a trailing backslash, and the
// assertion stops the test if neither works, because the checks would then prove nothing.
TEST_F(DeviceQueryTest, WithoutTheLibraryNothingAnswers) {
  ASSERT_TRUE(DeleteFileW((std::u16string(pd_->GetDriverDirectory()) + u"\\vqDiscover.dll").c_str()) ||
              DeleteFileW((std::u16string(pd_->GetDriverDirectory()) + u"vqDiscover.dll").c_str()));
  CDeviceQuery q(pd_.get(), &snmp_);
  DeviceEntry e;
  e.address = u"127.0.0.1:9";
  q.QueryEntryDetails(&e);
  EXPECT_TRUE(e.hostName.empty());
  // Questions that get no answer end in the same defaults as a silent agent: no duplex path and
  // monochrome.
  EXPECT_EQ(e.type, String(kStrNoDuplexPaths) + u" / " + String(kStrMonochrome));
  EXPECT_EQ(q.QueryPrinterStatus(e.address), String(kStrStatusOther));
}

TEST_F(DeviceQueryTest, LongRepliesArriveCutTo259Characters) {
  DeviceEntry e;
  e.address = u"x";
  CDeviceQuery q(pd_.get(), &snmp_);
  // The asker replaces the network: it returns 300 characters to whatever is asked, so no agent
  // runs and the address is a mere filler. The cut to 259, which leaves room for a terminating
  // zero in 260, therefore applies to what an asker returns as well.
  q.SetAsker([](const std::string&, const char*, int, bool) { return std::string(300, 'h'); });
  q.QueryEntryDetails(&e);
  EXPECT_EQ(e.hostName, std::u16string(259, u'h'));
  EXPECT_EQ(e.contact.size(), 259u);
}

}  // namespace
