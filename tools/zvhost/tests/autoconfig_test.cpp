// `zvhost autoconfig` against a real SNMP agent (snmpd on loopback), as a
// user runs it: a printer of the ZV-M4125 model, its SNMP community, the
// auto-configuration tool of the driver folder and the saved setup record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/snmp_objects.h"
#include "host_run.h"
#include "platform/registry.h"
#include "snmpd_server.h"
#include "tool_start_wait.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using zvtest::SnmpdServer;

// Each agent-backed test starts its own snmpd with a chosen set of object values, runs the command
// against that agent's address, and checks both the printed report and the state left behind. The
// suite setup adds one printer and stores its community, and the tests share that printer, so
// settings saved by one run are still there for the next. Results are read back through the
// settings command and straight from the registry. The refusal cases need no agent.
constexpr char kPrinter[] = "M4125 Office";
constexpr char kCommunity[] = "site-ro";

// Two answers vary between runs, the type of paper path 3 and the storage medium; the rest stay
// fixed. The memory size is in kilobytes: 1100000 / 1024 gives about 1074 MB.
std::vector<SnmpdServer::Answer> Answers(const char* path3, const char* medium) {
  return {{zv::snmp::kModelName, "octet_str", "M4125"},
          {zv::snmp::kMediaPath2Type, "integer", "3"},
          {zv::snmp::kMediaPath3Type, "integer", path3},
          {zv::snmp::kStorageKind, "integer", "7"},
          {zv::snmp::kStorageMedium, "integer", medium},
          {zv::snmp::kStorageState, "integer", "0"},
          {zv::snmp::kMemorySize, "integer", "1100000"}};
}

// The one-byte "printDuplexSupported" of the printer's DsDriver key, -1
// without one.
int DuplexSupported() {
  HKEY h = nullptr;
  const std::string key = std::string("SYSTEM\\currentcontrolset\\control\\print\\printers\\") + kPrinter + "\\DsDriver";
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
  // The start value is neither 0 nor 1, so a byte the query left unwritten could not pass for a
  // real answer. With cb at 1, a longer value makes the query fail and the result is -1.
  BYTE b = 0xEE;
  DWORD cb = 1;
  const LONG rc = RegQueryValueExA(h, "printDuplexSupported", nullptr, nullptr, &b, &cb);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS ? b : -1;
}

// The printer is set up once for the suite, while the shortened wait is a member and so is built
// anew for each test and lasts through its body.
class HostAutoConfig : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const Result r = Host({"add-printer", kPrinter, "--driver", "Morvade ZV-M4125", "--model",
                           ZV_SOURCE_DIR "/framework/tests/data/models/ZV-M4125.xml"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The first line of the text matches the community the agent is started with; without that
    // match the agent would not reply.
    ASSERT_EQ(Host({"settings", kPrinter, "set", "snmp", "v1", "save"}, std::string(kCommunity) + "\nsite-rw\n").code, 0);
  }

  zvtest::ShortToolStartWait shortWait_;
};

TEST_F(HostAutoConfig, TheDuplexUnitIsInstalledAndRemovedAsTheDeviceSays) {
  {
    // The block ends this agent before the next one starts with different answers.
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, Answers("4", "4"));
    const Result r = Host({"autoconfig", kPrinter, agent.Address()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Added the Standard TCP/IP port"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("IP=" + agent.Address() + ":****"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(kCommunity), std::string::npos) << "the community is never shown";
    EXPECT_NE(r.out.find("model: \"M4125\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1 (kind 5, path 2): installed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  3 (kind 3, path 3): installed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("+8 duplex unit on, hard disk on"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("+40 memory 1024 MB"), std::string::npos) << "1074 MB snaps to the model's 1024: " << r.out;
    EXPECT_EQ(DuplexSupported(), 1);
    const Result s = Host({"settings", kPrinter, "get", "installed-options"});
    ASSERT_EQ(s.code, 0) << s.err;
    // Finds the last space or equals sign, so the number starts right after it; base 0 then
    // accepts decimal as well as 0x notation.
    const size_t eq = s.out.find_last_of("= ");
    ASSERT_NE(eq, std::string::npos) << s.out;
    const unsigned long mask = std::stoul(s.out.substr(eq + 1), nullptr, 0);
    // Options 1 and 3 of the report are bits 1 << 1 = 0x2 and 1 << 3 = 0x8 of the mask.
    EXPECT_EQ(mask & 0x2u, 0x2u) << s.out;
    EXPECT_EQ(mask & 0x8u, 0x8u) << s.out;
  }
  {
    // Path types 3 and 5: no duplex unit; a RAM disk instead of a hard disk.
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, Answers("5", "3"));
    const Result r = Host({"autoconfig", kPrinter, agent.Address()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // Path 2 reports type 3 in both runs, yet option 1 changes, so its state does not follow from
    // path 2 alone.
    EXPECT_NE(r.out.find("  1 (kind 5, path 2): not installed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("+8 duplex unit off, hard disk off, RAM disk on"), std::string::npos) << r.out;
    const Result s = Host({"settings", kPrinter, "get", "installed-options"});
    const size_t eq = s.out.find_last_of("= ");
    ASSERT_NE(eq, std::string::npos) << s.out;
    // 0xA is 0x2 | 0x8. The first run set both bits, so a zero here proves that the tool also
    // clears options and does not merely add them.
    EXPECT_EQ(std::stoul(s.out.substr(eq + 1), nullptr, 0) & 0xAu, 0u) << s.out;
  }
}

TEST_F(HostAutoConfig, AWrongCommunitySavesNothing) {
  // An agent drops a request with an unknown community without replying, so the command sees
  // silence, not an error. This object has to outlive the command's run.
  zvtest::SilentDeviceWait silent;
  SnmpdServer agent;
  ZV_START_SNMPD(agent, "other-ro", Answers("4", "4"));
  // Comparing with the value read beforehand keeps the test independent of what earlier runs
  // saved.
  const Result before = Host({"settings", kPrinter, "get", "installed-options"});
  const Result r = Host({"autoconfig", kPrinter, agent.Address()});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("the device did not answer"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("nothing was saved"), std::string::npos) << r.out;
  EXPECT_EQ(Host({"settings", kPrinter, "get", "installed-options"}).out, before.out);
}

// Exit code 2 stands for a malformed command line and 1 for a well-formed request that is refused.
TEST_F(HostAutoConfig, CommandLineErrorsAndRefusals) {
  EXPECT_EQ(Host({"autoconfig"}).code, 2);
  EXPECT_EQ(Host({"autoconfig", kPrinter, "10.0.0.1 /x"}).code, 2);
  EXPECT_EQ(Host({"autoconfig", kPrinter, "\"quoted\""}).code, 2);
  EXPECT_EQ(Host({"autoconfig", "No Such Printer"}).code, 1);
  // A printer on a local port: the tool is not allowed and the host says why.
  ASSERT_EQ(Host({"add-printer", "M4125 Local", "--driver", "Morvade ZV-M4125", "--port", "LPT1:"}).code, 0);
  const Result r = Host({"autoconfig", "M4125 Local"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("not on a network port"), std::string::npos) << r.out;
  EXPECT_NE(Host({"--help"}).out.find("autoconfig <name> [<address>]"), std::string::npos);
}

}  // namespace
