// The universal driver's device detection over SNMP against a real agent
// (snmpd on loopback, v1 and v3), the host by Windows version, and the
// supported-model list's lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "autoconfig_test_support.h"
#include "framework/autoconfig.h"
#include "framework/snmp_objects.h"
#include "framework/snmp_setting.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "snmp_setting_test_support.h"
#include "snmpd_server.h"

namespace {

using zvtest::SnmpdServer;

constexpr char16_t kDriver[] = u"Morvade Universal Driver";
constexpr char16_t kPrinter[] = u"Universal Detect";
constexpr char kCommunity[] = "site-ro";

class ModelDetect : public ::testing::Test {
 protected:
  void TearDown() override {
    pd_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    if (!port_.empty()) zv::spooler::DeletePort(port_);
    zv::spooler::DeletePrinterDriver(kDriver);
  }
  // A universal-driver printer on a Standard TCP/IP port of that name, with
  // the SNMP library and the list in its driver's folder.
  void OnPort(const std::u16string& port, const std::string& list = "S,M4125,Mono\r\n") {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"ZVDRV.DLL", u"VQUPD10.MDX", u"ZVUI.DLL", {u"ZVUPD.DAT"}));
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {ZV_VQDISCOVER_PATH}));
    mdtest::WriteFile(mdtest::DriverFolder() + u"ZVUPD.DAT", list);
    port_ = port;
    ASSERT_TRUE(zv::spooler::AddPort(port, u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, port));
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    image_ = actest::BuildImage(actest::Model{});
    pd_->UseImage(image_);
    pd_->UseDevMode(mdtest::MakeDevMode());
    pd_->UseSetup();
    pd_->SetUniversalDriverFlag(1);
  }
  void Store(const std::u16string& text) { snmptest::StoreSetting(*pd_, text); }
  static std::u16string Enciphered(std::u16string_view text) { return snmptest::Enciphered(text); }
  // The object's SNMP settings as the silent run reads them.
  static void ReadSettings(CJSACT& act) { act.ReadSnmpSettings(); }
  DWORD SupportedValue() {
    DWORD v = 0xEE, cb = sizeof(v);
    return pd_->GetPrinterRegData("UniversalSupportedDevice", &v, &cb) ? v : 0xEE;
  }

  std::unique_ptr<mdtest::CTestPrinterData> pd_;
  mdtest::ModelImage image_;
  std::u16string port_;
};

std::vector<SnmpdServer::Answer> Device(const char* supply, bool bModel = true) {
  std::vector<SnmpdServer::Answer> a = {{zv::snmp::kPrinterStatus, "integer", "3"},
                                        {zv::snmp::kThirdSupplyType, "integer", supply}};
  if (bModel) a.push_back({zv::snmp::kModelName, "octet_str", "M4125"});
  return a;
}

TEST_F(ModelDetect, ModelAndColourOverVersionOne) {
  struct Case {
    const char* supply;
    bool bColour;
  };
  const Case cases[] = {{"21", true}, {"3", true}, {"9", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.supply);
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, Device(c.supply));
    OnPort(zv::Utf8ToUtf16(agent.Address()));
    Store(u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" + Enciphered(u"site-ro") + u"</ReadCommunity>");
    CJSACT act(pd_.get());
    ReadSettings(act);
    EXPECT_TRUE(act.DetectOwnModel());
    EXPECT_TRUE(act.DeviceAnswers());
    EXPECT_STREQ(act.DetectedModelName(), "M4125");
    EXPECT_EQ(act.DetectColorModel(), c.bColour);
    TearDown();
  }
}

TEST_F(ModelDetect, ModelOverVersionThreeWithSha256AndAes) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Device("21"), {{"zv-v3", "SHA-256", "auth-pass-1", "AES", "priv-pass-1"}});
  OnPort(zv::Utf8ToUtf16(agent.Address()));
  Store(u"<SNMPVersion>v3</SNMPVersion><UserName>zv-v3</UserName><Auth>On</Auth><Enc>On</Enc>"
        u"<AuthMode>SHA-256</AuthMode><EncMode>AES</EncMode><AuthPass>" +
        Enciphered(u"auth-pass-1") + u"</AuthPass><EncPass>" + Enciphered(u"priv-pass-1") + u"</EncPass>");
  CJSACT act(pd_.get());
  ReadSettings(act);
  EXPECT_TRUE(act.DetectOwnModel());
  EXPECT_STREQ(act.DetectedModelName(), "M4125");
  EXPECT_TRUE(act.DetectColorModel());
}

TEST_F(ModelDetect, ADeviceWithoutAModelNameIsNotOwnUnlessItsStoredModelIsListed) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Device("9", false));
  OnPort(zv::Utf8ToUtf16(agent.Address()));
  Store(u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" + Enciphered(u"site-ro") + u"</ReadCommunity>");
  CJSACT act(pd_.get());
  ReadSettings(act);
  EXPECT_FALSE(act.DetectOwnModel());
  EXPECT_TRUE(act.DeviceAnswers());
  EXPECT_EQ(SupportedValue(), 0u);
  const std::u16string stored = u"M4125";
  ASSERT_TRUE(pd_->SetPrinterRegData("UniversalModelName", REG_SZ, stored.c_str(),
                                     static_cast<DWORD>((stored.size() + 1) * sizeof(char16_t))));
  EXPECT_TRUE(act.DetectOwnModel());
  EXPECT_EQ(SupportedValue(), 1u);
}

TEST_F(ModelDetect, ASilentDeviceDoesNotAnswer) {
  // Nothing answers there: each request gives up after 100 ms, not a second.
  zv::settings::ScopedSetting wait("SnmpWaitMs", "100");
  OnPort(u"127.0.0.1:9");
  CJSACT act(pd_.get());
  ReadSettings(act);
  EXPECT_FALSE(act.DetectOwnModel());
  EXPECT_FALSE(act.DeviceAnswers());
  EXPECT_FALSE(act.DetectColorModel());
}

TEST_F(ModelDetect, ThePortsIpPrefixIsDroppedOnlyBeforeVista) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Device("21"));
  // The name goes on after the address: only the first token reaches the
  // device before Windows Vista; from Vista on the name is used unchanged.
  const std::u16string port = u"IP_" + zv::Utf8ToUtf16(agent.Address()) + u"_2";
  const std::pair<const char*, bool> cases[] = {{"5.1", true}, {"10.0", false}};
  for (const auto& [version, bAnswers] : cases) {
    SCOPED_TRACE(version);
    zv::settings::ScopedSetting v("OsVersion", version);
    OnPort(port);
    Store(u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" + Enciphered(u"site-ro") + u"</ReadCommunity>");
    CJSACT act(pd_.get());
    ReadSettings(act);
    EXPECT_EQ(act.DetectColorModel(), bAnswers);
    TearDown();
  }
}

TEST_F(ModelDetect, ListLines) {
  struct Case {
    const char* list;
    bool bFound;
  };
  const Case cases[] = {
      {"S,M4125,Mono\r\n", true},
      {"X,Y\r\nS,M4125,,,,M.MDX\r\n", true},
      {"S,M4125\r\n", false},  // the CR stays part of the last field
      {"s,M4125,Mono\r\n", false},
      {"S,m4125,Mono\r\n", false},
      {"S,M41,Mono\r\n", false},
      {"S,M4125,Mono", false},  // a last line without CR LF ends the reading
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    OnPort(u"IP_192.0.2.20", c.list);
    CJSACT act(pd_.get());
    EXPECT_EQ(act.IsModelInSupportList(u"M4125"), c.bFound);
    EXPECT_EQ(SupportedValue(), c.bFound ? 1u : 0u);
    TearDown();
  }
}

TEST_F(ModelDetect, ALineReachingTheBufferEndsTheReading) {
  OnPort(u"IP_192.0.2.21", std::string(300, 'x') + "\r\nS,M4125,Mono\r\n");
  CJSACT act(pd_.get());
  EXPECT_FALSE(act.IsModelInSupportList(u"M4125"));
  const std::u16string path = mdtest::DriverFolder() + u"ZVUPD.DAT";
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[256];
  EXPECT_EQ(act.ReadListLine(h, buf, sizeof(buf)), 0);
  CloseHandle(h);
}

}  // namespace

namespace {

// The universal driver's silent run for a model without tool support: the
// detections are stored, the run fails and SaveData saves nothing.
TEST_F(ModelDetect, AUniversalModelWithoutToolSupportStoresTheDetectionsOnly) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Device("21"));
  OnPort(zv::Utf8ToUtf16(agent.Address()));
  Store(u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity>" + Enciphered(u"site-ro") + u"</ReadCommunity>");
  pd_->setup.dwInstalledOptions = 0x6;
  CJSACT act(pd_.get());
  EXPECT_FALSE(act.Init()) << "no tool support";
  EXPECT_FALSE(act.SilentAutoConfig(true, false));
  DWORD v = 0, cb = sizeof(v);
  ASSERT_TRUE(pd_->GetPrinterRegData("UniversalDriverColorMode", &v, &cb));
  EXPECT_EQ(v, 1u) << "colour device";
  cb = sizeof(v);
  ASSERT_TRUE(pd_->GetPrinterRegData("UniversalMorvadeDevice", &v, &cb));
  EXPECT_EQ(v, 1u) << "own device";
  const DWORD before = pd_->setup.dwInstalledOptions;
  EXPECT_TRUE(act.SaveData(true));
  EXPECT_EQ(pd_->setup.dwInstalledOptions, before);
}

}  // namespace
