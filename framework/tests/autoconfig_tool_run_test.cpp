// The run of the outside auto-configuration tool: the command line by port
// kind as the tool reads it, the start, the wait for "Status" and the
// waiting box, against the tool itself (standin/config_tool).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "autoconfig_tool_test_support.h"
#include "debug_switch_support.h"
#include "framework/autoconfig.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testpoint.h"

namespace {

namespace ac = zv::autoconfig;
using actest::ScopedEnv;

// The expected strings below spell this name out, in result keys, printer segments and the
// cluster's printer key, so a change here has to be made there too.
constexpr char16_t kProbe[] = u"Port Probe";

// Fixture for the runs of the tool. A test puts a printer on a port with OnPort, writes the port's
// registry values, builds a CJSACT on pd_ and calls RunJACT; Records() then tells what the started
// tool read from its command line, and ToolStatus what it left in the registry. The port's values
// have to be written before the run, which reads the address from them.
class ToolRun : public actest::ToolRunFixture {
 protected:
  void SetUp() override {
    actest::ToolRunFixture::SetUp();
    // The runs of the command-line cases ask no device.
    noSnmp_ = std::make_unique<ScopedEnv>("ZV_JACT_SNMP_LIBRARY", "/nonexistent/vqDiscover.dll");
  }
  void TearDown() override {
    // The hook, clock and box script are shared by the whole process, and hooks set by the tests
    // capture locals by reference, so they are dropped here, where gtest comes even after a failed
    // ASSERT has ended the test body early.
    noSnmp_.reset();
    zv::msgbox::Clear();
    zv::testpoint::SetForTests("jact-started", {});
    zv::clock::UseRealClock();
    // Tests that use one port name for several cases delete the port themselves and empty added_,
    // so what is left here is the ports still standing.
    for (const auto& port : added_) zv::spooler::DeletePort(port);
    zv::spooler::DeletePrinter(std::u16string_view(kProbe));
    actest::ToolRunFixture::TearDown();
  }
  // A printer named `printer` on the port (added with the monitor unless
  // built in), opened with the model.
  void OnPort(const std::u16string& port, const std::u16string& monitor, const std::u16string& description,
              const actest::Model& m = actest::NewerToolModel(), const std::u16string& printer = kProbe) {
    // Cases in a loop use the same printer name on different ports; the printer of the case before
    // has to go, or the new one could not be created on its own port.
    zv::spooler::DeletePrinter(std::u16string_view(printer));
    // An empty monitor means that the port is there already, as with LPT1: or the fixture's
    // kTcpPort; it is then neither added nor noted for deletion.
    if (!monitor.empty()) {
      ASSERT_TRUE(zv::spooler::AddPort(port, monitor, description));
      added_.push_back(port);
    }
    ASSERT_TRUE(zv::spooler::AddPrinter(printer, pdtest::kDriverName, port));
    Open(m, 0, 0, printer.c_str());
  }
  // The tool's waiting box, when the tool takes longer than the run's first
  // look, stays open until the run takes it down.
  static void StayOpen() {
    // A quick tool may finish before any box is shown, which leaves the scripted answer unused.
    // Clearing first keeps answers and shown boxes of an earlier case out of this one.
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
  }
  // Held by pointer so that the variable is set in SetUp and put back at a chosen point of
  // TearDown, not when the fixture is destroyed.
  std::unique_ptr<ScopedEnv> noSnmp_;
  std::vector<std::u16string> added_;
};

// Each case gives a port kind and the address value under its monitor's key, and compares the
// fields the tool parsed from its line. This checks quoting and switch order as the tool
// understands them, not merely the text of the line.
TEST_F(ToolRun, TheToolReadsEachPortKindsDeviceSegment) {
  struct Case {
    const char* name;
    std::u16string port, monitor, description;
    std::u16string keyMonitor;  // the monitor whose port key gets a value
    // Null when the case writes no value, as for the local, USB and WSD ports; the monitor's name
    // in keyMonitor is then unused.
    const char16_t* keyValue;
    std::u16string keyText;
    std::string device, address, community, localPort, printer;
  };
  const Case cases[] = {
      {"tcp/ip address with a port", u"IP_A", u"Standard TCP/IP Port", u"Standard TCP/IP Port",
       u"Standard TCP/IP Port", u"IPAddress", u"127.0.0.1:1161", "ip", "127.0.0.1:1161", "public", "", ""},
      {"bracketed IPv6", u"IP_B", u"Standard TCP/IP Port", u"Standard TCP/IP Port", u"Standard TCP/IP Port",
       u"IPAddress", u"[::1]:1161", "ip", "[::1]:1161", "public", "", ""},
      {"an address with a blank and a switch is left out", u"IP_C", u"Standard TCP/IP Port",
       u"Standard TCP/IP Port", u"Standard TCP/IP Port", u"IPAddress", u"10.0.0.1 /O:HKEY_LOCAL_MACHINE\\X", "none",
       "", "", "", ""},
      {"an address with a quote is left out", u"IP_D", u"Standard TCP/IP Port", u"Standard TCP/IP Port",
       u"Standard TCP/IP Port", u"IPAddress", u"10.0.0.1\"x", "none", "", "", "", ""},
      {"local port", u"LPT1:", u"", u"", u"", nullptr, u"", "local", "", "", "LPT1:", "Port Probe"},
      {"USB port", u"USB001", u"USB Monitor", u"Virtual printer port for USB", u"", nullptr, u"", "none", "", "", "",
       ""},
      {"own monitor's URL in capitals", u"LV_1", u"Lorvet Port", u"Lorvet Port", u"Lorvet Port", u"URL",
       u"IPP://10.0.0.7:631/ipp/print", "host", "10.0.0.7:631", "", "", ""},
      {"own monitor's host", u"LV_2", u"Lorvet Port", u"Lorvet Port", u"Lorvet Port", u"HostName", u"printhost",
       "host", "printhost", "", "", ""},
      {"port set up URL", u"PSU_1", u"Port Set Up", u"Port Set Up Port", u"Port Set Up Port", u"URL",
       u"http://host-7/printers/a", "host", "host-7", "", "", ""},
      {"WSD port without an address", u"WSD-1", u"WSD Port", u"WSD Port", u"", nullptr, u"", "none", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnPort(c.port, c.monitor, c.description);
    if (c.keyValue) SetMonitorText(c.keyMonitor, c.port, c.keyValue, c.keyText);
    // Removed before the run so that Records() can hold nothing but this case's start; the count
    // of one below relies on it.
    std::filesystem::remove(record_);
    CJSACT act(pd_.get());
    StayOpen();
    EXPECT_TRUE(act.RunJACT(false, false, false, u"", u"", 0));
    const auto runs = Records();
    ASSERT_EQ(runs.size(), 1u);
    const auto& r = runs[0];
    // The device switch is on the line for all port kinds, also where its content is "none".
    EXPECT_EQ(r.at("device-switch"), "1");
    EXPECT_EQ(r.at("device"), c.device);
    EXPECT_EQ(r.at("address"), c.address);
    EXPECT_EQ(r.at("community"), c.community);
    EXPECT_EQ(r.at("local-port"), c.localPort);
    EXPECT_EQ(r.at("printer"), c.printer);
    EXPECT_EQ(r.at("result-key"), "HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\Port Probe");
    EXPECT_EQ(r.at("form"), "JACT2");
    EXPECT_EQ(r.at("printer-p"), "Port Probe");
    EXPECT_EQ(r.at("user"), "");
    EXPECT_EQ(r.at("password-given"), "0");
    // The findings lie where the run looks for them.
    EXPECT_EQ(actest::ToolStatus(u"Software\\Morvade Quel\\BIDI Support\\Port Probe\\"), 0);
    // The printer data goes before the next OnPort deletes the printer it was opened on.
    pd_.reset();
  }
}

// A printer of a clustered spooler: its printers and ports are kept under
// the cluster resource's keys.
class CClusterPrinterData : public mdtest::CTestPrinterData {
 public:
  // Answering true sends the run to the cluster's keys without a real cluster. The resource id
  // below is the same "id-c" that stands in kClusterRoot; if the two differ, the keys the test
  // writes are not the ones the run reads.
  bool IsClusterPrinter() override { return true; }
  LPCWSTR GetSpoolerResourceId() override { return u"id-c"; }
};

constexpr char16_t kClusterRoot[] = u"Cluster\\Resources\\id-c\\Parameters";

// Adds printers reached by connection and printers of a cluster. This machine plays the server:
// TcpPort creates the server's port and address locally, and OpenAs opens the printer data under
// the full name, since OnPort can only make local printers.
class ToolRunOnServers : public ToolRun {
 protected:
  void TearDown() override {
    // Goes from the dependent to the basic: first the printer data, then the connections it was
    // opened on, and at last, in ToolRun, the ports those connections print to.
    pd_.reset();
    for (const auto& c : connections_) zv::spooler::DeletePrinter(std::u16string_view(c));
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Cluster");
    ToolRun::TearDown();
  }
  // The printer-data object of a connection or a cluster printer by name.
  void OpenAs(const std::u16string& name, bool bCluster) {
    // The steps follow the order of the plain Open: Setup with the name, then the test's image,
    // DEVMODE and setup record. Only the class differs, and with it the answer to
    // IsClusterPrinter.
    pd_ = bCluster ? std::make_unique<CClusterPrinterData>() : std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false));
    image_ = actest::BuildImage(actest::NewerToolModel());
    pd_->UseImage(image_);
    pd_->UseDevMode(mdtest::MakeDevMode());
    pd_->UseSetup();
  }
  // A Standard TCP/IP port of this machine with its address value.
  void TcpPort(const std::u16string& port, const char16_t* value, const std::u16string& address) {
    ASSERT_TRUE(zv::spooler::AddPort(port, u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
    added_.push_back(port);
    SetMonitorText(u"Standard TCP/IP Port", port, value, address);
  }
  std::vector<std::u16string> connections_;
};

// For a connection the port's address comes from the server, and the printer's name takes its
// comma form in the registry path and in the tool's printer switch, because a backslash would
// split the key into levels.
TEST_F(ToolRunOnServers, ConnectionsAskTheServerForTheirPortsAddress) {
  struct Case {
    const char* name;
    std::u16string share, port;  // the port on the server (this machine); empty: none
    const char16_t* value;
    std::u16string address;
    bool bRun;
    std::string device, toolAddress;
  };
  // A host name goes through unchanged, while the bare literal "::1" is given brackets, as a port
  // number after it could not be told from the address otherwise. The last case has no port, so
  // the run has to fail.
  const Case cases[] = {
      {"an IPv4 port", u"Shared A", u"IP_SA", u"IPAddress", u"127.0.0.1:1161", true, "ip", "127.0.0.1:1161"},
      {"a host-name port", u"Shared B", u"IP_SB", u"HostName", u"printhost-2", true, "ip", "printhost-2"},
      {"a bare IPv6 literal", u"Shared C", u"IP_SC", u"HostName", u"::1", true, "ip", "[::1]"},
      {"a port the server does not have", u"Shared D", u"", nullptr, u"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.port.empty()) TcpPort(c.port, c.value, c.address);
    // IP_NONE is never added as a port, so the connection exists but the lookup of its port on the
    // server finds nothing.
    ASSERT_TRUE(zv::spooler::AddConnection(u"printsrv", c.share, pdtest::kDriverName,
                                           c.port.empty() ? u"IP_NONE" : c.port));
    const std::u16string name = u"\\\\printsrv\\" + c.share;
    connections_.push_back(name);
    OpenAs(name, false);
    std::filesystem::remove(record_);
    CJSACT act(pd_.get());
    StayOpen();
    EXPECT_EQ(act.RunJACT(false, false, false, u"", u"", 0), c.bRun);
    const auto runs = Records();
    // A false result alone would also fit a tool that ran and failed; the empty record shows that
    // none was started.
    if (!c.bRun) {
      EXPECT_TRUE(runs.empty()) << "no tool without the server's port";
      pd_.reset();
      continue;
    }
    ASSERT_EQ(runs.size(), 1u);
    // Each backslash becomes a comma: "\\printsrv\Shared A" turns into ",,printsrv,Shared A".
    const std::string regName = ",,printsrv," + zv::Utf16ToUtf8(c.share);
    EXPECT_EQ(runs[0].at("device"), c.device);
    EXPECT_EQ(runs[0].at("address"), c.toolAddress);
    EXPECT_EQ(runs[0].at("result-key"), "HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\" + regName);
    EXPECT_EQ(runs[0].at("printer-p"), regName);
    EXPECT_EQ(actest::ToolStatus(u"Software\\Morvade Quel\\BIDI Support\\" + zv::Utf8ToUtf16(regName) + u"\\"), 0);
    pd_.reset();
  }
}

TEST_F(ToolRunOnServers, ClusterPrintersReadTheClustersPrinterAndPortKeys) {
  // The printer on this machine's spooler prints to IP_LOCAL (10.0.0.8);
  // the cluster's keys give it IP_CLU at 10.0.0.9.
  TcpPort(u"IP_LOCAL", u"IPAddress", u"10.0.0.8");
  zv::spooler::DeletePrinter(std::u16string_view(kProbe));
  ASSERT_TRUE(zv::spooler::AddPrinter(kProbe, pdtest::kDriverName, u"IP_LOCAL"));
  const std::u16string root(kClusterRoot);
  struct Case {
    const char* name;
    bool bClusterPrinterKey, bClusterPortKey;
    std::string device, address;
  };
  const Case cases[] = {
      {"both cluster keys", true, true, "ip", "10.0.0.9"},
      // The port's address is looked up among the cluster's ports only.
      {"no cluster port key", true, false, "none", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, or the port key written by the first would still answer in the
    // second, which expects no address.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Cluster");
    if (c.bClusterPrinterKey) actest::SetText(HKEY_LOCAL_MACHINE, root + u"\\Printers\\Port Probe", u"Port", u"IP_CLU");
    if (c.bClusterPortKey)
      actest::SetText(HKEY_LOCAL_MACHINE, root + u"\\Monitors\\Standard TCP/IP Port\\Ports\\IP_CLU", u"IPAddress",
                      u"10.0.0.9");
    OpenAs(kProbe, true);
    std::filesystem::remove(record_);
    CJSACT act(pd_.get());
    StayOpen();
    EXPECT_TRUE(act.RunJACT(false, false, false, u"", u"", 0));
    const auto runs = Records();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("device"), c.device);
    EXPECT_EQ(runs[0].at("address"), c.address);
    EXPECT_EQ(runs[0].at("printer-p"), "Port Probe");
    pd_.reset();
  }
  // Without the cluster's printer key the printer is not found.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Cluster");
  // The local printer of the same name still exists here, so the false result also shows that the
  // run does not fall back on it.
  OpenAs(kProbe, true);
  std::filesystem::remove(record_);
  CJSACT act(pd_.get());
  EXPECT_FALSE(act.RunJACT(false, false, false, u"", u"", 0));
  EXPECT_TRUE(Records().empty());
}

TEST_F(ToolRunOnServers, AClusterConnectionKeepsItsBackslashes) {
  // A cluster printer's name is not turned into its comma form: the result
  // key's segment gets one more backslash before it, the printer's none.
  TcpPort(u"IP_CC", u"IPAddress", u"127.0.0.1:1161");
  ASSERT_TRUE(zv::spooler::AddConnection(u"node", u"Clu", pdtest::kDriverName, u"IP_CC"));
  connections_.push_back(u"\\\\node\\Clu");
  OpenAs(u"\\\\node\\Clu", true);
  // Whether the tool's key and the run's key meet is the registry's matter
  // here: the run goes on once the tool has recorded its line, on the
  // manual clock, so a wait for a "Status" never seen ends at once.
  zv::testpoint::SetForTests("jact-started", [&] { EXPECT_TRUE(actest::WaitUntil([&] { return Records().size() == 1; })); });
  zv::clock::UseManualClock();
  CJSACT act(pd_.get());
  StayOpen();
  // The result is not checked, as it depends on whether the Status is found under this key; the
  // line and the record are what this test is about.
  act.RunJACT(false, false, false, u"", u"", 0);
  zv::clock::UseRealClock();
  // Unescaped, four backslashes stand between "BIDI Support" and "node": the separator, the one
  // added, and the two that begin the name. The printer switch below has just the name's own two.
  EXPECT_NE(act.ShownToolLine().find("\"/O:HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\\\\\\\node\\Clu\""),
            std::string::npos)
      << act.ShownToolLine();
  EXPECT_NE(act.ShownToolLine().find("\"/P:\\\\node\\Clu\""), std::string::npos) << act.ShownToolLine();
  const auto runs = Records();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].at("address"), "127.0.0.1:1161");
  EXPECT_EQ(runs[0].at("printer-p"), "\\\\node\\Clu");
}

TEST_F(ToolRun, AnIPv6PortReachesTheToolBracketed) {
  struct Case {
    const char* name;
    const char16_t* value;
    std::u16string stored;
    std::string address;
  };
  const Case cases[] = {
      {"bare loopback in HostName", u"HostName", u"::1", "[::1]"},
      {"bare documentation address", u"HostName", u"2001:db8::5", "[2001:db8::5]"},
      {"already bracketed with a port", u"HostName", u"[::1]:1161", "[::1]:1161"},
      {"bare in IPAddress", u"IPAddress", u"::1", "[::1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnPort(u"IP_V6", u"Standard TCP/IP Port", u"Standard TCP/IP Port");
    // IPAddress is emptied first so that the HostName cases are decided by HostName. In the last
    // case the next line overwrites the empty value.
    SetMonitorText(u"Standard TCP/IP Port", u"IP_V6", u"IPAddress", u"");
    SetMonitorText(u"Standard TCP/IP Port", u"IP_V6", c.value, c.stored);
    std::filesystem::remove(record_);
    CJSACT act(pd_.get());
    StayOpen();
    EXPECT_TRUE(act.RunJACT(false, false, false, u"", u"", 0));
    const auto runs = Records();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("device"), "ip");
    EXPECT_EQ(runs[0].at("address"), c.address);
    // The shown line has stars in place of the community, right after the bracketed address:
    // "IP=[::1]:****" for the bare loopback.
    EXPECT_NE(act.ShownToolLine().find("IP=" + c.address + ":****\""), std::string::npos) << act.ShownToolLine();
    pd_.reset();
    for (const auto& port : added_) zv::spooler::DeletePort(port);
    added_.clear();
    // The cases share one port name, so the values are removed along with the port; the last case
    // would otherwise still find the HostName of the one before.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, actest::MonitorPortKey(u"Standard TCP/IP Port", u"IP_V6").c_str());
  }
}

// The cases above, which set no community, read "public"; here the value from the settings has to
// take its place.
TEST_F(ToolRun, TheCommunityOfTheSettingsReachesEveryPrintersLine) {
  // A model-specific printer (not the universal driver): its own community.
  OnPort(actest::kTcpPort, u"", u"");
  SetTcpAddress(u"127.0.0.1:1161");
  SetCommunity(u"site-ro");
  CJSACT act(pd_.get());
  StayOpen();
  EXPECT_TRUE(act.RunJACT(false, false, false, u"", u"", 0));
  const auto runs = Records();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].at("community"), "site-ro");
}

// An unescaped quote would end the argument early. The name has to come back whole both as printer
// and as the last part of the result key, so that the run finds the Status there.
TEST_F(ToolRun, AQuoteInThePrintersNameIsEscapedForTheTool) {
  const std::u16string printer = u"Quote \"Q\" Laser";
  OnPort(u"USB002", u"USB Monitor", u"Virtual printer port for USB", actest::NewerToolModel(), printer);
  CJSACT act(pd_.get());
  StayOpen();
  EXPECT_TRUE(act.RunJACT(false, false, false, u"", u"", 0));
  const auto runs = Records();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].at("printer-p"), "Quote \"Q\" Laser");
  EXPECT_EQ(runs[0].at("result-key"), "HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\Quote \"Q\" Laser");
  EXPECT_EQ(actest::ToolStatus(u"Software\\Morvade Quel\\BIDI Support\\" + printer + u"\\"), 0);
  pd_.reset();
  // TearDown deletes the printer named kProbe but not this one.
  zv::spooler::DeletePrinter(std::u16string_view(printer));
}

// The third flag set to true makes the run interactive and brings the user and password into the
// line; the calls with false leave both out.
TEST_F(ToolRun, InteractiveRunsGiveUserPasswordAndAccessForm) {
  struct Case {
    const char* name;
    DWORD deviceClass;
    WORD wModelNumber;
    INT nFlagL;
    std::string access, L, passwordGiven;
  };
  // The third case, with device class 1 and model number 28, gets the service form: "SF", no
  // password, and /L read as 0 although 1 is passed.
  const Case cases[] = {
      {"other form with /L", 0, 0, 1, "WC", "1", "1"},
      {"other form", 0, 0, 0, "WC", "0", "1"},
      {"service form: no password, whatever /L says", 1, 28, 1, "SF", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actest::Model m = actest::NewerToolModel();
    mdtest::SetDeviceClass(m, c.deviceClass);
    m.wModelNumber = c.wModelNumber;
    OnPort(u"USB003", u"USB Monitor", u"Virtual printer port for USB", m);
    std::filesystem::remove(record_);
    CJSACT act(pd_.get());
    // 300 bytes of UTF-8 in the user name: it is cut to 254.
    const std::u16string user(150, u'\u00e9');
    StayOpen();
    EXPECT_TRUE(act.RunJACT(false, false, true, user.c_str(), u"pass word", c.nFlagL));
    const auto runs = Records();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("access"), c.access);
    EXPECT_EQ(runs[0].at("L"), c.L);
    // At two bytes a character, 254 bytes hold 127 of the 150 characters.
    EXPECT_EQ(runs[0].at("user"), zv::Utf16ToUtf8(user.substr(0, 127)));
    EXPECT_EQ(runs[0].at("password-given"), c.passwordGiven);
    if (c.passwordGiven == "1") {
      // "pass word" is nine bytes with its blank, so the password was not split at the blank.
      EXPECT_EQ(runs[0].at("password-bytes"), "9");
    }
    pd_.reset();
    for (const auto& port : added_) zv::spooler::DeletePort(port);
    added_.clear();
  }
}

// The old Status is already 0, the value of a finished run. The run has to put it aside before it
// starts the tool, or its first look would end the wait.
TEST_F(ToolRun, AnEarlierRunsStatusIsNotTakenForTheNewFindings) {
  OnPort(u"USB004", u"USB Monitor", u"Virtual printer port for USB");
  // An earlier run's findings: finished, model "OLD".
  const std::u16string key = u"Software\\Morvade Quel\\BIDI Support\\Port Probe\\";
  actest::SetBytes(HKEY_CURRENT_USER, key, "Status", {0});
  actest::SetText(HKEY_CURRENT_USER, key, u"ModelName", u"OLD");
  // The tool takes 2 s before it writes anything.
  ScopedEnv delay("ZV_JACT_DELAY_MS", "2000");
  zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
  CJSACT act(pd_.get());
  EXPECT_TRUE(act.RunJACT(false, false, false, u"", u"", 0));
  EXPECT_EQ(actest::ToolStatus(key), 0);
  EXPECT_EQ(actest::ToolModelName(u"Port Probe\\"), "") << "the run returned before the tool wrote its findings";
}

TEST_F(ToolRun, ToolsThatNeverFinishAreWaitedForTheirGenerationsTime) {
  struct Case {
    const char* name;
    bool bNewer;
    uint64_t seconds;
  };
  const Case cases[] = {{"newer tool", true, 240}, {"older tool", false, 480}};
  ScopedEnv keep("ZV_JACT_KEEP_RUNNING", "1");
  // The older tool lies in the folder of its installation value.
  const std::filesystem::path older = zv::fs::ToHostPath(u"C:\\Tools\\jact");
  std::filesystem::create_directories(older);
  // The copy is needed because the older tool is looked up through the InstallPath value, while
  // the newer one lies in the driver directory.
  std::filesystem::copy_file(ZV_CONFIG_TOOL_PATH, older / "jact", std::filesystem::copy_options::overwrite_existing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actest::Model m = actest::NewerToolModel();
    // A zero h210 in the model selects the older tool.
    if (!c.bNewer) m.h210 = 0;
    OnPort(u"USB005", u"USB Monitor", u"Virtual printer port for USB", m);
    const std::u16string key =
        c.bNewer ? u"Software\\Morvade Quel\\BIDI Support\\Port Probe\\" : u"Software\\Morvade Quel\\BIDI Support";
    // The run goes on once the tool has said it is working.
    zv::testpoint::SetForTests("jact-started", [&] { EXPECT_TRUE(actest::WaitUntil([&] { return actest::ToolStatus(key) == 0xFF; })); });
    zv::clock::UseManualClock();
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
    CJSACT act(pd_.get());
    EXPECT_TRUE(act.RunJACT(false, false, false, u"", u"", 0));
    // For the newer tool this means at least 240000 ms and less than 245000; the five seconds
    // allow for the steps around the wait. The second case's bounds hold only if the count starts
    // again from zero, as 240 and 480 together would be 720 seconds. The run returns true although
    // the tool never finished.
    EXPECT_GE(zv::clock::SleptMilliseconds(), c.seconds * 1000);
    EXPECT_LT(zv::clock::SleptMilliseconds(), (c.seconds + 5) * 1000);
    // The waiting box was shown and taken down by the run.
    const auto boxes = zv::msgbox::Shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].answer, IDOK);
    zv::clock::UseRealClock();
    pd_.reset();
    for (const auto& port : added_) zv::spooler::DeletePort(port);
    added_.clear();
  }
  std::filesystem::remove_all(older);
}

TEST_F(ToolRun, ClosingTheWaitingBoxCancelsTheRun) {
  ScopedEnv keep("ZV_JACT_KEEP_RUNNING", "1");
  OnPort(u"USB006", u"USB Monitor", u"Virtual printer port for USB");
  const std::u16string key = u"Software\\Morvade Quel\\BIDI Support\\Port Probe\\";
  // Waiting for 0xFF makes sure that the tool is at work when the box is answered, so the false
  // result comes from the closed box and not from a failed start.
  zv::testpoint::SetForTests("jact-started", [&] { EXPECT_TRUE(actest::WaitUntil([&] { return actest::ToolStatus(key) == 0xFF; })); });
  zv::msgbox::Clear();  // no script: the box is answered at once, as by the user
  CJSACT act(pd_.get());
  // On the real clock: the run notices the closed box at its next look,
  // long before the tool's time is up (the tool never finishes).
  EXPECT_FALSE(act.RunJACT(false, false, false, u"", u"", 0));
  EXPECT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(actest::ToolStatus(key), 0xFF) << "the tool's state is left as it is";
}

TEST_F(ToolRun, AMissingToolFailsToStart) {
  OnPort(u"USB007", u"USB Monitor", u"Virtual printer port for USB");
  // The path comes from the opened printer data, so OnPort has to be called first. The default
  // model uses the newer tool, jact2.exe in the driver directory.
  std::filesystem::remove(zv::fs::ToHostPath(std::u16string(pd_->GetDriverDirectory()) + u"jact2.exe"));
  CJSACT act(pd_.get());
  EXPECT_FALSE(act.RunJACT(false, false, false, u"", u"", 0));
  EXPECT_TRUE(Records().empty());
}

TEST(ToolRunText, AddressesThatMayEnterTheLine) {
  // A port number may follow a host or a closed bracket and has to have one to five digits:
  // "host:" and "host:123456" are refused. A zone such as "%2" is refused too, as are blanks,
  // quotes and slashes.
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true},       {"127.0.0.1:1161", true}, {"[::1]", true},         {"[::1]:161", true},
      {"[fe80::1%2]", false},    {"printer-7.example", true}, {"host_1:80", true},   {"", false},
      {"a b", false},            {"a\"b", false},           {"a/b", false},          {"host:", false},
      {"host:123456", false},    {"[::1", false},           {"[::1]x", false},       {":80", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(ac::IsSafeDeviceAddress(text), ok) << text;
}

TEST(ToolRunText, UrlHostParts) {
  const std::pair<const char*, const char*> cases[] = {
      {"IPP://10.0.0.7:631/ipp/print", "10.0.0.7:631"},
      {"http://host-7/printers/a", "host-7"},
      {"https://h/x", "h/x"},  // no "http:" in it: only what follows "//"
      {"lpr://q", "q"},
      {"ipp:host-9/ipp", "host-9"},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(ac::UrlHostPart(url), host) << url;
}

TEST(ToolRunText, PortKindsByName) {
  // Names are compared without regard to case, and "VQUSB001" is a kind of its own although it
  // contains "USB".
  const std::pair<const char*, int> cases[] = {
      {"LPT1:", ac::PortKindLocal}, {"com2:", ac::PortKindLocal}, {"VQUSB001", ac::PortKindVqUsb},
      {"usb001", ac::PortKindUsb},  {"\\\\srv\\p", ac::PortKindShared}, {"wsd-1234", ac::PortKindWsd},
      {"IP_1.2.3.4", ac::PortKindOther},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(ac::PortKindOfName(name), kind) << name;
}

TEST(ToolRunText, NamesAreCutToWhatFitsIn254Utf8Bytes) {
  EXPECT_EQ(ac::CutToUtf8Bytes(std::u16string(300, u'a')).size(), 254u);
  EXPECT_EQ(ac::CutToUtf8Bytes(std::u16string(200, u'\u00e9')).size(), 127u);
  // Three bytes each: 84 characters make 252 bytes, and an 85th would need 255. The cut falls
  // between characters, so the last two bytes stay unused.
  EXPECT_EQ(ac::CutToUtf8Bytes(std::u16string(100, u'\u20ac')).size(), 84u);
}

// The debug line shows neither the community nor the password.
constexpr char kDebugChildEnv[] = "ZV_TOOLRUN_DEBUG_CHILD";

TEST(ToolRunDebug, TheCommandLineIsLoggedWithoutSecrets) {
  // The child process has this variable set; the skip keeps it from starting a child of its own.
  if (std::getenv(kDebugChildEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kDebugChildEnv, "ToolRunDebugChild.*"), 0);
}

class ToolRunDebugChild : public ToolRun {
 protected:
  void SetUp() override {
    // The skip returns before ToolRun::SetUp, and gtest leaves out the test body but still calls
    // TearDown, which therefore has to cope with a fixture that was never set up.
    if (!std::getenv(kDebugChildEnv)) GTEST_SKIP() << "runs in a child process";
    ToolRun::SetUp();
  }
};

TEST_F(ToolRunDebugChild, RunJactLine) {
  OnPort(actest::kTcpPort, u"", u"");
  SetTcpAddress(u"127.0.0.1:1161");
  SetCommunity(u"site-ro");
  // Capturing starts after the port and community are set, so the lines checked are those of the
  // run itself.
  zv::debug::ScopedCapture capture;
  CJSACT act(pd_.get());
  StayOpen();
  EXPECT_TRUE(act.RunJACT(false, false, true, u"someone", u"secret-pw", 0));
  bool bFound = false;
  for (const std::string& line : capture.Take()) {
    EXPECT_EQ(line.find("site-ro"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret-pw"), std::string::npos) << line;
    EXPECT_EQ(line.find("/w:"), std::string::npos) << line;
    if (line.find("RUN JACT [") != std::string::npos) {
      bFound = true;
      EXPECT_NE(line.find("IP=127.0.0.1:1161:****"), std::string::npos) << line;
    }
  }
  // Without this the test would also pass if the run logged nothing at all.
  EXPECT_TRUE(bFound);
}

}  // namespace
