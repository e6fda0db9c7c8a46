// Device queries over SNMP and the print-management port test of the
// printer-data object, against a real agent (snmpd on loopback) and the
// driver's SNMP library in the test driver's folder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "framework/snmp_objects.h"
#include "framework/snmp_setting.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "snmp_setting_test_support.h"
#include "snmpd_server.h"

namespace {

using zv::settings::ScopedSetting;
using zvtest::SnmpdServer;
using Answers = std::vector<SnmpdServer::Answer>;

// Agents started with this community answer the fixture's object because SetUp stores the same
// text as the printer's read community. A test that starts its agent with another one gets no
// answer until it stores that one too.
constexpr char kCommunity[] = "zv-site-ro";
constexpr char16_t kPortPrinter[] = u"Snmp Printer";

// A null argument leaves the object out of the agent's list, so the agent has no value for it:
// PathAnswers("3", nullptr) gives one entry, two nulls give an empty list.
Answers PathAnswers(const char* path2, const char* path3) {
  Answers a;
  if (path2) a.push_back({zv::snmp::kMediaPath2Type, "integer", path2});
  if (path3) a.push_back({zv::snmp::kMediaPath3Type, "integer", path3});
  return a;
}

// Takes nulls like PathAnswers. The storage test passes a null medium to see what a detection
// makes of a device that leaves one of the three objects unanswered.
Answers StorageAnswers(const char* kind, const char* medium, const char* state) {
  Answers a;
  if (kind) a.push_back({zv::snmp::kStorageKind, "integer", kind});
  if (medium) a.push_back({zv::snmp::kStorageMedium, "integer", medium});
  if (state) a.push_back({zv::snmp::kStorageState, "integer", state});
  return a;
}

class SnmpDetectionTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    // The order matters: the library has to be in the driver folder before a detection runs, and
    // StoreCommunity writes through pd_, which Bind creates.
    pdtest::PrinterFixture::SetUp();
    InstallLibrary();
    Bind(pdtest::kLocalPrinter);
    StoreCommunity(kCommunity);
  }
  void TearDown() override {
    // The object goes first, while its printer and the library file are still there. The printer
    // is deleted before the ports because it may still be connected to one of them. Tests that
    // never called OnPort have no such printer and an empty port list, and the results are
    // ignored.
    pd_.reset();
    RemoveLibrary();
    zv::spooler::DeletePrinter(std::u16string_view(kPortPrinter));
    for (const std::u16string& p : ports_) zv::spooler::DeletePort(p);
    pdtest::PrinterFixture::TearDown();
  }

  // Replaces the object as a whole, so setup fields and flags set on the previous one are gone
  // after a second call. OnPort sets them again for that reason.
  void Bind(const char16_t* printer) {
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  static std::u16string LibraryPath() { return zv::spooler::DriverDirectory() + u"\\vqDiscover.dll"; }
  static void InstallLibrary() {
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(pdtest::kDriverName, {ZV_VQDISCOVER_PATH}));
  }
  // The result is ignored, so a test may remove the library itself and TearDown can do it again.
  static void RemoveLibrary() { DeleteFileW(LibraryPath().c_str()); }

  // "SNMPSetting" of a v1/v2c printer with this read community.
  void StoreCommunity(const char* community) {
    SnmpSettingsRecord record{};
    record.dwVersion = 1;
    zv::StrCopy(record.szReadCommunity, 33, zv::Utf8ToUtf16(community));
    zv::StrCopy(record.szWriteCommunity, 33, u"zv-site-rw");
    std::u16string text;
    ASSERT_EQ(zv::snmp::BuildSettingText(record, &text), 0u);
    snmptest::StoreSetting(*pd_, text);
  }
  // A failed read gives 0xFFFF, and a read that succeeds without writing leaves 0xDEAD. Neither
  // can be taken for the 0 or 1 that a detection stores.
  DWORD Stored(const char* name) {
    DWORD value = 0xDEAD, cb = sizeof(value);
    if (!pd_->GetPrinterRegData(name, &value, &cb)) return 0xFFFF;
    return value;
  }
  // Runs one detection on the address and gives the value it stored.
  DWORD Detect(bool (CPrinterData::*detect)(LPSTR), const char* value, std::string address) {
    // The detection gets a writable buffer and may change the address in place, so it works on
    // this by-value copy. The eight added zeros give spare room and leave the C string the same.
    address.resize(address.size() + 8, '\0');
    // True is expected even when no device answers, so the result of the query has to be read from
    // the stored value.
    EXPECT_TRUE(((*pd_).*detect)(address.data()));
    return Stored(value);
  }

  std::unique_ptr<mdtest::CTestPrinterData> pd_;
  std::vector<std::u16string> ports_;
};

// Only path 2 = 3 together with path 3 = 4 counts as a duplex unit. The same values swapped,
// another second value or a missing answer store 0.
TEST_F(SnmpDetectionTest, DuplexUnitNeedsLongAndShortEdgePaths) {
  const struct {
    const char* path2;
    const char* path3;
    DWORD detected;
  } cases[] = {{"3", "4", 1}, {"3", "5", 0}, {"4", "3", 0}, {"3", nullptr, 0}, {nullptr, nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path2 ? c.path2 : "-") + "/" + (c.path3 ? c.path3 : "-"));
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, PathAnswers(c.path2, c.path3));
    // Starts each row from a value that is not a detection result, so in the rows expecting 0 the
    // getter check below depends on Detect having reset it.
    pd_->SetDuplexerDetected(7);
    EXPECT_EQ(Detect(&CPrinterData::SnmpDetectDevice, "UniversalDuplexerDetected", agent.Address()), c.detected);
    EXPECT_EQ(pd_->GetDuplexerDetected(), c.detected == 1);
  }
}

// The hard disk needs medium 4 with kind 5 or 7 and state 0 or 1 in these rows; the RAM disk needs
// 7, 3, 0. One differing answer is enough to lose the match: kind 6, state 2, medium 3 with state
// 1, or no medium at all give 0 for both.
TEST_F(SnmpDetectionTest, StorageAnswersMarkHardDiskAndRamDisk) {
  const struct {
    const char* kind;
    const char* medium;
    const char* state;
    DWORD hardDisk;
    DWORD ramDisk;
  } cases[] = {
      {"5", "4", "1", 1, 0}, {"7", "3", "0", 0, 1}, {"7", "4", "0", 1, 0}, {"7", "4", "1", 1, 0},
      {"6", "4", "0", 0, 0}, {"7", "4", "2", 0, 0}, {"7", "3", "1", 0, 0}, {"7", nullptr, "0", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "," + (c.medium ? c.medium : "noSuchObject") + "," + c.state);
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, StorageAnswers(c.kind, c.medium, c.state));
    // Both detections question the same agent, so one set of answers has to give both results. No
    // row expects a hard disk and a RAM disk together.
    EXPECT_EQ(Detect(&CPrinterData::SnmpDetectDevice2, "UniversalHardDiskDetected", agent.Address()), c.hardDisk);
    EXPECT_EQ(Detect(&CPrinterData::SnmpDetectDevice3, "UniversalRAMDiskDetected", agent.Address()), c.ramDisk);
  }
}

TEST_F(SnmpDetectionTest, DevicesAreAskedWithThePrintersCommunity) {
  // The first query below stays unanswered, and this setting keeps the wait for it short.
  ScopedSetting wait("SnmpWaitMs", "150");
  SnmpdServer agent;
  ZV_START_SNMPD(agent, "site-only", PathAnswers("3", "4"));
  // A refused community ends like a device without a duplex unit: Detect still sees true returned,
  // and 0 is stored.
  EXPECT_EQ(Detect(&CPrinterData::SnmpDetectDevice, "UniversalDuplexerDetected", agent.Address()), 0u)
      << "the agent does not know the stored community";
  // The object is not bound again, so the 1 below shows that a detection uses the community stored
  // at that time and not one remembered from the earlier query.
  StoreCommunity("site-only");
  EXPECT_EQ(Detect(&CPrinterData::SnmpDetectDevice, "UniversalDuplexerDetected", agent.Address()), 1u);
  EXPECT_STREQ(pd_->GetSnmpReadCommunity(), "site-only");

  // Without the value the SNMP default community is used.
  pd_->DeletePrinterRegData(zv::snmp::kSettingValue);
  // A second agent is needed because the first one answers only to its own community.
  SnmpdServer publicAgent;
  ZV_START_SNMPD(publicAgent, "public", PathAnswers("3", "4"));
  EXPECT_EQ(Detect(&CPrinterData::SnmpDetectDevice, "UniversalDuplexerDetected", publicAgent.Address()), 1u);
  EXPECT_STREQ(pd_->GetSnmpReadCommunity(), "public");
}

TEST_F(SnmpDetectionTest, WithoutTheLibraryNothingIsAskedAndZeroStored) {
  RemoveLibrary();
  // The member pointers pair each detection with its setter and its registry value, so one loop
  // covers all three. The setter puts in 1 first; the 0 read afterwards must therefore come from
  // the detection.
  const struct {
    bool (CPrinterData::*detect)(LPSTR);
    bool (CPrinterData::*set)(DWORD);
    const char* value;
  } detections[] = {
      {&CPrinterData::SnmpDetectDevice, &CPrinterData::SetDuplexerDetected, "UniversalDuplexerDetected"},
      {&CPrinterData::SnmpDetectDevice2, &CPrinterData::SetHardDiskDetected, "UniversalHardDiskDetected"},
      {&CPrinterData::SnmpDetectDevice3, &CPrinterData::SetRamDiskDetected, "UniversalRAMDiskDetected"},
  };
  for (const auto& d : detections) {
    ((*pd_).*d.set)(1);
    // No agent is started in this test. The true expected below therefore means that the detection
    // ran to its end, not that a device was found.
    std::string address = "127.0.0.1:9";
    EXPECT_TRUE(((*pd_).*d.detect)(address.data())) << d.value;
    EXPECT_EQ(Stored(d.value), 0u) << d.value;
  }
}

TEST_F(SnmpDetectionTest, PortNamePrefixIsCutOnlyBeforeVista) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, PathAnswers("3", "4"));
  {
    // The inner block ends this setting before the one for 10.0 is made, so the two versions never
    // overlap.
    ScopedSetting xp("OsVersion", "5.1");
    std::string address = "IP_" + agent.Address();
    ASSERT_TRUE(pd_->SnmpDetectDevice(address.data()));
    // Compared through c_str() because the cut happens inside the buffer: the std::string keeps
    // its old length, with leftover characters after the new terminator, and would differ as a
    // whole.
    EXPECT_EQ(std::string(address.c_str()), agent.Address()) << "changed in place";
    EXPECT_EQ(Stored("UniversalDuplexerDetected"), 1u);
  }
  ScopedSetting win10("OsVersion", "10.0");
  std::string address = "IP_" + agent.Address();
  ASSERT_TRUE(pd_->SnmpDetectDevice(address.data()));
  // Here the whole string is compared, length included, since nothing may have been written to it.
  EXPECT_EQ(address, "IP_" + agent.Address()) << "unchanged from Vista on";
  EXPECT_EQ(Stored("UniversalDuplexerDetected"), 1u) << "the library takes the port name";
}

TEST_F(SnmpDetectionTest, SettingReadersTakeCommunitiesAndVersion3Elements) {
  auto store = [&](const std::u16string& text) { snmptest::StoreSetting(*pd_, text); };
  // An empty read community leaves "public"; the write community is taken.
  store(u"<SNMPVersion>v1v2c</SNMPVersion><ReadCommunity></ReadCommunity><WriteCommunity>rw-1</WriteCommunity>");
  pd_->ReadSnmpCommunities();
  EXPECT_STREQ(pd_->GetSnmpReadCommunity(), "public");
  EXPECT_STREQ(pd_->GetSnmpWriteCommunity(), "rw-1");
  EXPECT_EQ(std::u16string(pd_->GetSnmpWriteCommunityW()), u"rw-1");

  // Not a version 3 value: the v3 settings stay as they were.
  pd_->ReadSnmpV3Settings();
  // The stored text is still the v1v2c one, so the reader has to turn it down by its version
  // element and leave the user name empty.
  EXPECT_TRUE(pd_->GetSnmpV3Settings().userName.empty());

  std::u16string authPass;
  // AuthPass is held enciphered in the setting, so the test enciphers the clear text first and
  // expects the reader to give back the same clear text. The Pass element is stored in the clear
  // and comes back as it is.
  ASSERT_TRUE(zv::snmp::EncipherText(u"auth-secret", &authPass));
  store(u"<SNMPVersion>v3</SNMPVersion><UserName>admin</UserName><Pass>plain-pass</Pass><Auth>On</Auth>"
        u"<Enc>Off</Enc><AuthMode>sha-256</AuthMode><EncMode>AES</EncMode><AuthPass>" +
        authPass + u"</AuthPass>");
  pd_->ReadSnmpV3Settings();
  const zv::snmp::V3Settings& v3 = pd_->GetSnmpV3Settings();
  EXPECT_EQ(v3.userName, u"admin");
  EXPECT_EQ(v3.password, u"plain-pass") << "a clear password of an earlier version";
  EXPECT_TRUE(v3.bAuth);
  EXPECT_FALSE(v3.bEnc);
  // The reader turns the mode into its own spelling: "sha-256" in the text becomes "SHA-2(256)",
  // while "AES" stays as written.
  EXPECT_EQ(v3.authMode, u"SHA-2(256)");
  EXPECT_EQ(v3.encMode, u"AES");
  EXPECT_EQ(v3.authPassword, u"auth-secret");
  EXPECT_EQ(v3.encPassword, u"") << "no EncPass element";

  // A missing value changes nothing.
  pd_->DeletePrinterRegData(zv::snmp::kSettingValue);
  pd_->ReadSnmpV3Settings();
  EXPECT_EQ(pd_->GetSnmpV3Settings().userName, u"admin");
  pd_->ReadSnmpCommunities();
  // The communities do not keep their old values as the version 3 settings do: with the value
  // gone, the "rw-1" read earlier is replaced by the default.
  EXPECT_STREQ(pd_->GetSnmpWriteCommunity(), "public");
}

// The text runs from the first opening tag to a closing tag after it. With "</a>x<a>" the closing
// tag comes too early, so the result is empty, as it is when either tag is missing. An element
// before the wanted one is skipped.
TEST(PrinterDataXmlElement, TextBetweenTheFirstTags) {
  const struct {
    const char16_t* text;
    const char16_t* result;
  } cases[] = {{u"<a>x</a>", u"x"},          {u"<a>x</a><a>y</a>", u"x"}, {u"</a>x<a>", u""},
               {u"<a>x", u""},               {u"x</a>", u""},             {u"", u""},
               {u"<a></a>", u""},            {u"<b>1</b><a>2</a>", u"2"}};
  for (const auto& c : cases)
    EXPECT_EQ(CPrinterData::ExtractXmlElementText(c.text, u"<a>", u"</a>"), c.result) << zv::Utf16ToUtf8(c.text);
  // Content is cut, not refused, when it is too long: 600 characters go in and 511 come out.
  const std::u16string long_ = u"<a>" + std::u16string(600, u'z') + u"</a>";
  EXPECT_EQ(CPrinterData::ExtractXmlElementText(long_.c_str(), u"<a>", u"</a>").size(), 511u);
  EXPECT_EQ(CPrinterData::ExtractXmlElementText(nullptr, u"<a>", u"</a>"), u"");
}

// Being well formed is not enough: all zeros and all ones are turned down as well. The part 256 is
// over the range of a byte, and null is refused like an empty text. The object needs no Setup for
// this.
TEST(PrinterDataIPv4, AddressTest) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"10.0.0.1", true}, {"0.0.0.0", false}, {"255.255.255.255", false}, {"printer", false},
               {"10.0.0.256", false}, {"", false}};
  CPrinterData pd;
  for (const auto& c : cases) EXPECT_EQ(pd.IsIPv4Address(c.text), c.ok) << c.text;
  EXPECT_FALSE(pd.IsIPv4Address(nullptr));
}

// ---- Print-management ports ------------------------------------------------------

class QpvPortTest : public SnmpDetectionTest {
 protected:
  // The test printer on a new port of this description.
  void OnPort(const std::u16string& port, const char16_t* description) {
    // The leftovers go first, printer before port, so a test can call this again with the same
    // port name and another description, as the custom port test does with QPV_01.
    zv::spooler::DeletePrinter(std::u16string_view(kPortPrinter));
    zv::spooler::DeletePort(port);
    ASSERT_TRUE(zv::spooler::AddPort(port, u"ZV Monitor", description));
    // Recorded before the printer is added, so TearDown removes the port even if the next step
    // fails. A name used several times is listed several times, which only repeats the delete.
    ports_.push_back(port);
    ASSERT_TRUE(zv::spooler::AddPrinter(kPortPrinter, pdtest::kDriverName, port));
    Bind(kPortPrinter);
    pd_->UseSetup();
    // Both switches have to be on: with either at 0, DetectQPVServerPort gives -1 before it tests
    // the port.
    pd_->setup.bInstallVqpm = 1;
    pd_->setup.bVqpm = 1;
    StoreCommunity(kCommunity);
  }
  DWORD CachedResult() {
    DWORD value = 0xDEAD, cb = sizeof(value);
    return pd_->GetUserReg("IsQPVServerPort", &value, &cb) ? value : 0xFFFF;
  }
  std::u16string CachedPort() {
    WCHAR name[MAX_PATH] = {};
    // Two bytes less than the zeroed buffer, so the last character stays zero and the text is
    // terminated even if the value fills all the space offered.
    DWORD cb = sizeof(name) - 2;
    return pd_->GetUserReg("PortName", name, &cb) ? std::u16string(name) : u"(none)";
  }
};

TEST_F(QpvPortTest, NonTcpIpPortsAndSwitchedOffPrintManagementAreNotTested) {
  // Without the library the USB port still gives 2, so a port of another kind is settled by its
  // description before the library is needed.
  RemoveLibrary();
  OnPort(u"USB001", u"Virtual printer port for USB");
  EXPECT_EQ(pd_->DetectQPVServerPort(), 2);
  pd_->setup.bVqpm = 0;
  EXPECT_EQ(pd_->DetectQPVServerPort(), -1);
  // Switched on again so that the next -1 comes from bInstallVqpm alone.
  pd_->setup.bVqpm = 1;
  pd_->setup.bInstallVqpm = 0;
  EXPECT_EQ(pd_->DetectQPVServerPort(), -1);
  OnPort(u"IP_127.0.0.1", u"Standard TCP/IP Port");
  EXPECT_EQ(pd_->DetectQPVServerPort(), -1) << "a TCP/IP port without the library";
  // None of the results above, neither 2 nor -1, leaves a port name in the cache.
  EXPECT_EQ(CachedPort(), u"(none)");
}

// The result is 0 when a device answers and 1 when nothing does. Only the 1 is final for a port: a
// cached 0 leads to a new query, a cached 1 is returned without one.
TEST_F(QpvPortTest, AnsweringDeviceIsAskedAgainSilentServerIsCached) {
  ScopedSetting wait("SnmpWaitMs", "150");
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, (Answers{{zv::snmp::kModelName, "octet_str", "ZV-C4535"}}));
  const std::u16string port = u"IP_" + zv::Utf8ToUtf16(agent.Address());
  OnPort(port, u"Standard TCP/IP Port");
  EXPECT_EQ(pd_->DetectQPVServerPort(), 0) << "a device answered";
  EXPECT_EQ(CachedPort(), port);
  EXPECT_EQ(CachedResult(), 0u);
  // The port and its cached 0 stay as they are while the agent goes away, so a result of 1 can
  // only come from a new query.
  agent.Stop();
  EXPECT_EQ(pd_->DetectQPVServerPort(), 1) << "a cached 0 is asked again; now nothing answers";
  EXPECT_EQ(CachedResult(), 1u);
  RemoveLibrary();
  EXPECT_EQ(pd_->DetectQPVServerPort(), 1) << "from the cache, without the library";

  // Another port replaces the cached one and is tested again.
  InstallLibrary();
  SnmpdServer second;
  ZV_START_SNMPD(second, kCommunity, (Answers{{zv::snmp::kModelName, "octet_str", "ZV-C4535"}}));
  const std::u16string port2 = u"IP_" + zv::Utf8ToUtf16(second.Address());
  OnPort(port2, u"Standard TCP/IP Port");
  // The cached 1 belongs to the first port. Getting 0 here shows that the cache is used only while
  // the port name matches.
  EXPECT_EQ(pd_->DetectQPVServerPort(), 0);
  EXPECT_EQ(CachedPort(), port2);
}

// Each description counts for one kind of model only: the job relay port without the OEM flag, the
// OEM port with it. A standard TCP/IP port is not a custom port.
TEST_F(QpvPortTest, CustomPortsByDescriptionAndOemFlag) {
  const struct {
    const char* name;
    bool oem;
    const char16_t* description;
    bool custom;
  } cases[] = {
      {"job relay port", false, u"MORVADE Job Relay Port", true},
      {"OEM port on an OEM model", true, u"oPlura Port", true},
      {"job relay port on an OEM model", true, u"MORVADE Job Relay Port", false},
      {"OEM port on the maker's model", false, u"oPlura Port", false},
      {"TCP/IP port", false, u"Standard TCP/IP Port", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnPort(u"QPV_01", c.description);
    mdtest::ModelImage image;
    // The OEM flag is bit 27 of the DWORD at offset 190 of the model header; AddHeader returns
    // where the header starts. Each row builds a new image, so the flag of the row before cannot
    // remain.
    image.Put<DWORD>(image.AddHeader() + 190, c.oem ? 1u << 27 : 0);
    pd_->UseImage(image);
    WCHAR name[MAX_PATH] = {};
    EXPECT_EQ(pd_->IsQPVCustomPort(name), c.custom);
    EXPECT_EQ(std::u16string(name), u"QPV_01") << "the port name in every case";
  }
}

// The flag is 0 on a newly bound object.
TEST_F(QpvPortTest, PortFlagIsKeptByTheObject) {
  EXPECT_EQ(pd_->GetQPVPortFlag(), 0);
  pd_->SetQPVPortFlag(1);
  EXPECT_EQ(pd_->GetQPVPortFlag(), 1);
}

}  // namespace
