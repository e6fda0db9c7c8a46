// The SNMP credentials of the auto-configuration and printer-selection
// objects: communities only from a "v1v2c" value, the v3 fields only from a
// "v3" one, pass phrases as the longest text between their tags, texts cut
// at 259 characters and the value at 1024 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/autoconfig.h"
#include "framework/snmp_setting.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "snmp_setting_test_support.h"

namespace {

namespace ac = zv::autoconfig;

class SnmpSettingsReader : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    std::memset(&s_, 0, sizeof(s_));
    zv::StrCopy(s_.szUserName, 260, u"untouched");
  }
  void TearDown() override {
    pd_.reset();
    pdtest::PrinterFixture::TearDown();
  }
  void Store(const std::u16string& text) { snmptest::StoreSetting(*pd_, text); }
  static std::u16string Enciphered(std::u16string_view text) { return snmptest::Enciphered(text); }
  std::unique_ptr<mdtest::CTestPrinterData> pd_;
  SnmpSettings s_;
};

TEST_F(SnmpSettingsReader, WithoutAValueTheDefaultsHold) {
  ac::ReadSnmpCommunities(pd_.get(), &s_);
  ac::ReadSnmpV3Settings(pd_.get(), &s_);
  EXPECT_STREQ(s_.szReadCommunity, "public");
  EXPECT_STREQ(s_.szWriteCommunity, "public");
  EXPECT_EQ(std::u16string(s_.szReadCommunityW), u"public");
  EXPECT_EQ(ac::GetSnmpVersion(pd_.get()), u"v1v2c");
  EXPECT_EQ(std::u16string(s_.szUserName), u"untouched");
}

TEST_F(SnmpSettingsReader, CommunitiesComeOnlyFromAVersionOneOrTwoValue) {
  // A v3 value holding communities: they stay at the default (the printer
  // data's own reader takes them whatever the version).
  Store(u"<SNMPVersion>v3</SNMPVersion><ReadCommunity>" + Enciphered(u"site-ro") +
        u"</ReadCommunity><WriteCommunity>site-rw</WriteCommunity>");
  ac::ReadSnmpCommunities(pd_.get(), &s_);
  EXPECT_STREQ(s_.szReadCommunity, "public");
  EXPECT_STREQ(s_.szWriteCommunity, "public");
  zv::snmp::Communities printerData;
  zv::snmp::ReadCommunities(u"<SNMPVersion>v3</SNMPVersion><ReadCommunity>site-ro</ReadCommunity>", &printerData);
  EXPECT_EQ(printerData.read, u"site-ro");

  // v1v2c with an empty write community: the read one is taken, deciphered;
  // the wide copies widen each byte of the code-page text.
  Store(u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" + Enciphered(u"caf\u00e9") +
        u"</ReadCommunity><WriteCommunity></WriteCommunity>");
  ac::ReadSnmpCommunities(pd_.get(), &s_);
  EXPECT_STREQ(s_.szReadCommunity, "caf\xe9");
  EXPECT_STREQ(s_.szWriteCommunity, "public");
  EXPECT_EQ(std::u16string(s_.szReadCommunityW), u"caf\u00e9");
  EXPECT_EQ(ac::GetSnmpVersion(pd_.get()), u"v1v2c");
}

TEST_F(SnmpSettingsReader, VersionThreeFieldsModesAndPassPhrases) {
  // The pass phrase inside the Pass element is found; "on" is not "On";
  // SHA-2 names are rewritten without regard to case.
  Store(u"<SNMPVersion>v3</SNMPVersion><UserName>admin</UserName><Pass>p1<AuthPass>" + Enciphered(u"auth-secret") +
        u"</AuthPass></Pass><Auth>on</Auth><Enc>On</Enc><AuthMode>sha-256</AuthMode><EncMode>AES</EncMode>"
        u"<EncPass>enc-plain</EncPass>");
  ac::ReadSnmpV3Settings(pd_.get(), &s_);
  EXPECT_EQ(std::u16string(s_.szUserName), u"admin");
  EXPECT_EQ(std::u16string(s_.szAuthPass), u"auth-secret");
  EXPECT_EQ(std::u16string(s_.szPrivPass), u"enc-plain");
  EXPECT_EQ(std::u16string(s_.szAuth), u"on");
  EXPECT_FALSE(s_.bAuth);
  EXPECT_TRUE(s_.bPriv);
  EXPECT_EQ(std::u16string(s_.szAuthMode), u"SHA-2(256)");
  EXPECT_EQ(std::u16string(s_.szPrivMode), u"AES");
  EXPECT_EQ(ac::GetSnmpVersion(pd_.get()), u"v3");

  Store(u"<SNMPVersion>v3</SNMPVersion><AuthMode>SHA1</AuthMode><Auth>On</Auth>");
  ac::ReadSnmpV3Settings(pd_.get(), &s_);
  EXPECT_EQ(std::u16string(s_.szAuthMode), u"SHA1");
  EXPECT_TRUE(s_.bAuth);
  EXPECT_EQ(std::u16string(s_.szAuthPass), u"") << "cleared when the value has none";
}

TEST(SnmpSettingsGreedy, PassPhrasesRunToTheLastClosingTagOfTheirLine) {
  struct Case {
    std::u16string_view value, want;
  } cases[] = {
      {u"<AuthPass>a</AuthPass>b</AuthPass>", u"a</AuthPass>b"},
      {u"x<AuthPass>only</AuthPass>", u"only"},
      {u"<AuthPass>no close\n</AuthPass>", u""},
      {u"<AuthPass>first\n<AuthPass>second</AuthPass>", u"second"},
      {u"<AuthPass></AuthPass>", u""},
      {u"</AuthPass><AuthPass>", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zv::snmp::GreedyElementText(c.value, u"AuthPass"), c.want) << std::string(c.value.begin(), c.value.end());
}

TEST_F(SnmpSettingsReader, TextsAreCutAndTheValueReadOnlyAsFarAsItsBuffer) {
  const std::u16string longName(300, u'n');
  Store(u"<SNMPVersion>v3</SNMPVersion><UserName>" + longName + u"</UserName>");
  ac::ReadSnmpV3Settings(pd_.get(), &s_);
  EXPECT_EQ(std::u16string(s_.szUserName), longName.substr(0, 259));
  // An element beyond the value's first 1024 bytes is not seen.
  Store(u"<SNMPVersion>v1v2c</SNMPVersion>" + std::u16string(600, u' ') + u"<ReadCommunity>late</ReadCommunity>");
  ac::ReadSnmpCommunities(pd_.get(), &s_);
  EXPECT_STREQ(s_.szReadCommunity, "public");
  // The Favorites page's variant keeps 511 characters.
  const std::u16string name400(400, u'f');
  Store(u"<SNMPVersion>v3</SNMPVersion><UserName>" + name400 + u"</UserName>");
  ac::ReadSnmpV3Settings(pd_.get(), &s_, ac::kFavoritesElementTextChars);
  EXPECT_EQ(std::u16string(s_.szUserName), name400.substr(0, 259)) << "the field holds 259";
  EXPECT_EQ(ac::GetElementText(u"<A>" + name400 + u"</A>", u"<A>", u"</A>", ac::kFavoritesElementTextChars).size(),
            400u);
  ac::WipeSnmpSettings(&s_);
  EXPECT_EQ(s_.szUserName[0], 0);
}

}  // namespace
