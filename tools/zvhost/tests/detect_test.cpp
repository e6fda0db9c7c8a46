// `zvhost detect` against a real SNMP agent (snmpd on loopback), and the SNMP
// settings through `zvhost settings`, as a user runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"
#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "snmpd_server.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using zvtest::SnmpdServer;

constexpr char kPrinter[] = "Morvade Demo Printer";
// The tests save this string as the printer's community and search output for it; the second also
// starts the agent with it. It is distinctive, so a match in a command's output can only be a
// leak.
constexpr char kCommunity[] = "zv-site-3F9";

class HostDetect : public ::testing::Test {
 protected:
  // The demo printer is set up once for the suite, so settings one test saves are still there for
  // the next. A test that depends on the community therefore saves its own first.
  static void SetUpTestSuite() { ASSERT_EQ(Host({"demo"}).code, 0); }
  static std::u16string Library() { return zv::spooler::DriverDirectory() + u"\\vqDiscover.dll"; }
};

TEST_F(HostDetect, SnmpSettingsComeFromStandardInputAndAreNeverShown) {
  // A value given as an argument is refused with code 2; the failures further down, where standard
  // input is read, end with 1.
  Result r = Host({"settings", kPrinter, "set", "snmp", "public"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("standard input"), std::string::npos) << r.err;

  // v1 takes two lines from standard input, and the first is the community that detection later
  // asks with.
  r = Host({"settings", kPrinter, "set", "snmp", "v1", "save"}, std::string(kCommunity) + "\nzv-write-77\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find(kCommunity), std::string::npos);
  r = Host({"data", kPrinter});
  // The entry must be listed, or the two searches below would pass merely because nothing was
  // stored.
  EXPECT_NE(r.out.find("SNMPSetting"), std::string::npos);
  EXPECT_EQ(r.out.find(kCommunity), std::string::npos) << "never stored in clear";
  EXPECT_EQ(r.out.find("zv-write-77"), std::string::npos);

  // The outside SNMP settings component is not installed: the settings do
  // not apply to the printer for reading, and a listing goes on past them.
  r = Host({"settings", kPrinter, "get", "snmp"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("error 125"), std::string::npos) << r.err;
  r = Host({"settings", kPrinter});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("snmp = (not available: error 125"), std::string::npos) << r.out;

  r = Host({"settings", kPrinter, "set", "snmp", "v3:2:9:operator"}, "pass-phrase\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("error 4"), std::string::npos) << r.err;
  // One line where v1 needs two: the command fails, and its message must not quote the line it did
  // read.
  r = Host({"settings", kPrinter, "set", "snmp", "v1"}, "only-one\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.find("only-one"), std::string::npos) << "the secret is not echoed";
}

TEST_F(HostDetect, DetectionsAskWithThePrintersCommunityAndShowTheValues) {
  Result r = Host({"settings", kPrinter, "set", "snmp", "v1", "save"}, std::string(kCommunity) + "\nzv-write-77\n");
  ASSERT_EQ(r.code, 0) << r.err;
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity,
                 (std::vector<SnmpdServer::Answer>{{".1.3.6.1.2.1.43.13.4.1.9.1.2", "integer", "3"},
                                                   {".1.3.6.1.2.1.43.13.4.1.9.1.3", "integer", "4"},
                                                   {".1.3.6.1.4.1.32473.43.20.1.1.2.1.2", "integer", "7"},
                                                   {".1.3.6.1.4.1.32473.43.20.1.1.3.1.2", "integer", "3"},
                                                   {".1.3.6.1.4.1.32473.43.20.1.1.4.1.2", "integer", "0"}}));
  r = Host({"detect", kPrinter, agent.Address()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The whole output is compared, so the order of the lines and the absence of extra ones count
  // too. A unit that is not detected still leaves the exit code at 0.
  EXPECT_EQ(r.out,
            "duplex unit: detected (UniversalDuplexerDetected = 1)\n"
            "hard disk: not detected (UniversalHardDiskDetected = 0)\n"
            "RAM disk: detected (UniversalRAMDiskDetected = 1)\n");
  EXPECT_EQ(r.out.find(kCommunity), std::string::npos);

  // Another community: the agent stays silent, nothing is detected.
  r = Host({"settings", kPrinter, "set", "snmp", "v1", "save"}, "other\nother\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // In force until the test ends, so it covers both remaining detections, which get no answer.
  zv::settings::ScopedSetting wait("SnmpWaitMs", "100");
  r = Host({"detect", kPrinter, "IP_" + agent.Address()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("duplex unit: not detected (UniversalDuplexerDetected = 0)"), std::string::npos) << r.out;

  // Addresses of another transport get no answer.
  r = Host({"settings", kPrinter, "set", "snmp", "v1", "save"}, std::string(kCommunity) + "\nx\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The agent's own community was saved again just above, so the missing answer comes from the
  // address prefix and not from a wrong community.
  r = Host({"detect", kPrinter, "udp:" + agent.Address()});
  EXPECT_NE(r.out.find("duplex unit: not detected"), std::string::npos) << r.out;
}

TEST_F(HostDetect, WithoutTheLibraryNothingIsAsked) {
  // The file goes from the driver folder the whole suite shares, which is why it is installed
  // again below.
  ASSERT_TRUE(DeleteFileW(Library().c_str()));
  Result r = Host({"detect", kPrinter, "127.0.0.1"});
  // A missing library is a failure with empty output, unlike a silent device, which gives code 0
  // and "not detected" lines.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("nothing was asked"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(zv::spooler::InstallDriverFiles(u"Morvade Universal Driver", {ZV_VQDISCOVER_PATH}));
  // With the library back, leaving out the address gives 2, not the 1 seen above.
  EXPECT_EQ(Host({"detect", kPrinter}).code, 2);
}

}  // namespace
