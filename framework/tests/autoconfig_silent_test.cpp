// The silent auto-configuration end to end: the tool asks a real SNMP agent
// (snmpd on loopback), its findings become option states and the setup
// record keeps them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "autoconfig_tool_test_support.h"
#include "framework/autoconfig.h"
#include "framework/model_header.h"
#include "framework/printer_setup.h"
#include "framework/snmp_objects.h"
#include "framework/universal_driver.h"
#include "platform/msgbox.h"
#include "snmpd_server.h"

namespace {

using actest::ScopedEnv;
using zvtest::SnmpdServer;
using mdtest::FlagList;
namespace mh = model_header;

constexpr char kCommunity[] = "site-ro";
constexpr DWORD kAutoConfigOn = 1u << 17;

// The model of the device: a paper feeder, a duplex unit, a document
// finisher, a hard disk and a RAM disk; memory sizes in MB.
actest::Model DeviceModel() {
  actest::Model m = actest::NewerToolModel();
  m.minRamDiskMemory = 128;
  m.options = {{1, 1032, 1}, {5, 1030, 2}, {10, 1040, 2}, {3, 1050, 3}, {4, 1060, 3}};
  m.memory = {64, 128, 256, 512};
  return m;
}

std::vector<SnmpdServer::Answer> DeviceAnswers(const std::string& model, const char* path3, const char* storageMedium,
                                               const char* memoryKb = "262144") {
  return {{zv::snmp::kModelName, "octet_str", model},
          {zv::snmp::kMediaPath2Type, "integer", "3"},
          {zv::snmp::kMediaPath3Type, "integer", path3},
          {zv::snmp::kStorageKind, "integer", "7"},
          {zv::snmp::kStorageMedium, "integer", storageMedium},
          {zv::snmp::kStorageState, "integer", "0"},
          {zv::snmp::kMemorySize, "integer", memoryKb},
          {zv::snmp::kPunchUnits, "integer", "1"},
          {zv::snmp::kPunchHoles1, "integer", "2"},
          {".1.3.6.1.2.1.43.8.2.1.13.1.1", "octet_str", "Multi Purpose Tray"},
          {".1.3.6.1.2.1.43.8.2.1.13.1.2", "octet_str", "Cassette 1"}};
}

class SilentAutoConfig : public actest::ToolRunFixture {
 protected:
  // The printer on the agent's address; its setup record with automatic
  // configuration as given.
  void OpenOnAgent(const SnmpdServer& agent, const actest::Model& m = DeviceModel(), bool bAutoOn = false,
                   const char16_t* printer = actest::kNetPrinter) {
    SetTcpAddress(zv::Utf8ToUtf16(agent.Address()));
    Open(m, 0, 64, printer);
    const bool bConnection = printer[0] == u'\\';
    SetCommunity(zv::Utf8ToUtf16(kCommunity), bConnection ? std::u16string(printer) : std::u16string());
    if (bAutoOn) SetupRecord().dwOptionFlags |= kAutoConfigOn;
  }
  // The Device tab's order: construct, Init, SilentAutoConfig, SaveData.
  // The tool's waiting box stays open until the run takes it down, or is
  // closed at once as by the user.
  bool Run(bool bForce = true, bool bBoxStays = true) {
    zv::msgbox::Clear();
    if (bBoxStays) zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
    CJSACT act(pd_.get());
    if (!act.Init()) return false;
    if (!act.SilentAutoConfig(bForce, false)) return false;
    return act.SaveData(false);
  }
};

TEST_F(SilentAutoConfig, TheDevicesOptionsAreSavedIntoTheSetupRecord) {
  struct Case {
    const char* name;
    const char* path3;
    const char* medium;  // storage medium: 4 hard disk, 3 RAM disk
    bool bDuplex, bHardDisk;
  };
  const Case cases[] = {
      {"duplex unit and hard disk", "4", "4", true, true},
      {"no duplex (path types 3 and 5), no hard disk", "5", "3", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, DeviceAnswers("AB-1234", c.path3, c.medium));
    OpenOnAgent(agent);
    ASSERT_TRUE(Run());
    const PRINTER_SETUP& s = SetupRecord();
    EXPECT_EQ((s.dwInstalledOptions >> 1) & 1u, c.bDuplex ? 1u : 0u);
    EXPECT_EQ((s.dwInstalledOptions >> 3) & 1u, c.bHardDisk ? 1u : 0u);
    EXPECT_EQ(s.dwOptionFlags & 1u, c.bDuplex ? 1u : 0u);
    EXPECT_EQ((s.dwOptionFlags >> 1) & 1u, c.bHardDisk ? 1u : 0u);
    EXPECT_EQ(s.dwInstalledMemory, 256u);
    EXPECT_EQ(s.wFinisherType, 1u) << "one punch unit with 2 holes";
    pd_.reset();
  }
}

// The run by what the tool leaves (its test switches), by the printer (a
// connection to a share of this machine's port, or not) and by the force
// flag; automatic configuration is on. The device has a duplex unit (path
// types 3 and 4) and a hard disk unless the row says otherwise.
TEST_F(SilentAutoConfig, TheRunByWhatTheToolLeavesAndThePrinter) {
  constexpr char16_t kSharedLaser[] = u"\\\\printsrv\\Shared Laser";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;  // the tool's switches
    bool bConnection, bForce;
    bool bBoxStays;     // the tool's waiting box stays open
    FlagList model;     // the model header's flags
    const char* path3;  // the third media path's type
    bool bRun;
    size_t toolRuns;
    DWORD installed, flags, memory;  // the setup record afterwards (flags: bits 0 and 1)
  };
  const Case cases[] = {
      {"all findings", {}, false, true, true, {}, "4", true, 1, 0x0A, 3, 256},
      {"no ModelName", {{"ZV_JACT_OMIT", "ModelName"}}, false, true, true, {}, "4", false, 1, 0, 0, 64},
      {"no IntrayVal", {{"ZV_JACT_OMIT", "IntrayVal"}}, false, true, true, {}, "4", false, 1, 0, 0, 64},
      {"no OuttrayVal", {{"ZV_JACT_OMIT", "OuttrayVal"}}, false, true, true, {}, "4", false, 1, 0, 0, 64},
      // Only the record's 332 bytes count; the filler behind them does not.
      {"ReturnVal, 400 bytes", {{"ZV_JACT_RETURNVAL_BYTES", "400"}}, false, true, true, {}, "4", true, 1, 0x0A, 3, 256},
      // Cut before the memory size: the rest reads as zero (no memory
      // reported snaps to the model's smallest size).
      {"ReturnVal, 24 bytes", {{"ZV_JACT_RETURNVAL_BYTES", "24"}}, false, true, true, {}, "4", true, 1, 0x0A, 3, 64},
      // The tool fails before its first write; its waiting box is closed.
      {"the tool fails", {{"ZV_JACT_EXIT", "1"}}, false, true, false, {}, "4", false, 1, 0, 0, 64},
      {"a connection without force", {}, true, false, true, {}, "4", false, 0, 0, 0, 64},
      // The tool keeps the connection's findings under the name's comma form.
      {"a connection with force", {}, true, true, true, {}, "4", true, 1, 0x0A, 3, 256},
      {"no duplex unit found, one built in", {}, false, true, true, {mh::kDuplexStandard}, "5", true, 1, 0x08, 3, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const auto& [name, value] : c.env) env.push_back(std::make_unique<ScopedEnv>(name, value));
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
    std::filesystem::remove(record_);
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, DeviceAnswers("AB-1234", c.path3, "4"));
    if (c.bConnection) {
      ASSERT_TRUE(zv::spooler::AddConnection(u"printsrv", u"Shared Laser", pdtest::kDriverName, actest::kTcpPort));
    }
    actest::Model m = DeviceModel();
    mdtest::SetFlags(m, c.model);
    OpenOnAgent(agent, m, true, c.bConnection ? kSharedLaser : actest::kNetPrinter);
    EXPECT_EQ(Run(c.bForce, c.bBoxStays), c.bRun);
    EXPECT_EQ(Records().size(), c.toolRuns);
    EXPECT_EQ(SetupRecord().dwInstalledOptions, c.installed);
    EXPECT_EQ(SetupRecord().dwOptionFlags & 3u, c.flags);
    EXPECT_EQ(SetupRecord().dwInstalledMemory, c.memory);
    pd_.reset();
    if (c.bConnection) zv::spooler::DeletePrinter(std::u16string_view(kSharedLaser));
  }
}

bool KeyExists(HKEY root, const std::u16string& path) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// Before the older tool's run, a printer that still bears its driver's name
// loses the per-user keys earlier runs left, in this user's hive and in the
// default one; a printer of another name, or the newer tool, keeps them.
TEST_F(SilentAutoConfig, StaleKeysOfAPrinterNamedLikeItsDriverGoBeforeTheOlderTool) {
  const std::filesystem::path older = zv::fs::ToHostPath(u"C:\\Tools\\jact");
  std::filesystem::create_directories(older);
  // The older tool with the SNMP library beside it.
  for (const auto& [from, to] :
       {std::pair{ZV_CONFIG_TOOL_PATH, "jact"}, std::pair{ZV_VQDISCOVER_PATH, "vqDiscover.dll"}})
    std::filesystem::copy_file(from, older / to, std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(zv::spooler::AddPrinter(pdtest::kDriverName, pdtest::kDriverName, actest::kTcpPort));
  const std::u16string driver(pdtest::kDriverName);
  const std::u16string stale[] = {u"SOFTWARE\\Morvade Quel\\" + driver,
                                  u"SOFTWARE\\Morvade Quel\\BIDI Support\\" + driver};
  struct Case {
    const char* name;
    const char16_t* printer;
    bool bNewer, bCleaned;
  };
  const Case cases[] = {
      {"the older tool, the driver's name", pdtest::kDriverName, false, true},
      {"the older tool, another name", actest::kNetPrinter, false, false},
      {"the newer tool, the driver's name", pdtest::kDriverName, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvade Quel\\BIDI Support");
    for (const std::u16string& key : stale) {
      actest::SetText(HKEY_CURRENT_USER, key + u"\\Earlier", u"Left", u"by an earlier run");
      actest::SetText(HKEY_USERS, u".Default\\" + key + u"\\Earlier", u"Left", u"by an earlier run");
    }
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, DeviceAnswers("AB-1234", "4", "4"));
    actest::Model m = DeviceModel();
    if (!c.bNewer) m.h210 = 0;
    OpenOnAgent(agent, m, false, c.printer);
    EXPECT_TRUE(Run());
    for (const std::u16string& key : stale) {
      EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, key + u"\\Earlier"), !c.bCleaned) << zv::Utf16ToUtf8(key);
      EXPECT_EQ(KeyExists(HKEY_USERS, u".Default\\" + key + u"\\Earlier"), !c.bCleaned) << zv::Utf16ToUtf8(key);
    }
    pd_.reset();
  }
  for (const std::u16string& key : stale) RegDeleteTreeW(HKEY_USERS, (u".Default\\" + key).c_str());
  zv::spooler::DeletePrinter(std::u16string_view(pdtest::kDriverName));
  std::filesystem::remove_all(older);
}

TEST_F(SilentAutoConfig, MemorySnapsToTheModelsList) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, DeviceAnswers("AB-1234", "4", "4", "300000"));
  OpenOnAgent(agent);
  ASSERT_TRUE(Run());
  // 292 MB lies between 256 and 512.
  const DWORD mb = SetupRecord().dwInstalledMemory;
  EXPECT_TRUE(mb == 256u || mb == 512u) << mb;
}

TEST_F(SilentAutoConfig, AWrongCommunityOrASilentDeviceSavesNothing) {
  SnmpdServer agent;
  zvtest::SilentDeviceWait silent;
  ZV_START_SNMPD(agent, "other-ro", DeviceAnswers("AB-1234", "4", "4"));
  OpenOnAgent(agent);
  const PRINTER_SETUP before = SetupRecord();
  EXPECT_FALSE(Run());
  EXPECT_EQ(SetupRecord().dwInstalledOptions, before.dwInstalledOptions);
  EXPECT_EQ(SetupRecord().dwInstalledMemory, before.dwInstalledMemory);
  EXPECT_EQ(actest::ToolModelName(u"Net Laser\\"), "");
}

TEST_F(SilentAutoConfig, AnotherModelThanTheDriversIsRefused) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, DeviceAnswers("ZZ-9", "4", "4"));
  OpenOnAgent(agent);
  EXPECT_FALSE(Run());
  EXPECT_EQ(actest::ToolModelName(u"Net Laser\\"), "ZZ-9");
  EXPECT_EQ(SetupRecord().dwInstalledOptions, 0u);
}

TEST_F(SilentAutoConfig, AnA4PrefixIsDroppedForModelGroup3) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, DeviceAnswers("A4-AB-1234", "4", "4"));
  actest::Model m = DeviceModel();
  m.h194 = 3;
  OpenOnAgent(agent, m);
  EXPECT_TRUE(Run());
  pd_.reset();
  // Without group 3 the prefix stays, and the model is not the driver's.
  OpenOnAgent(agent, DeviceModel());
  EXPECT_FALSE(Run());
}

TEST_F(SilentAutoConfig, WithoutForceOnlyWhenAutomaticConfigurationIsOn) {
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, DeviceAnswers("AB-1234", "4", "4"));
  OpenOnAgent(agent, DeviceModel(), false);
  EXPECT_FALSE(Run(false));
  EXPECT_TRUE(Records().empty()) << "the tool was not started";
  pd_.reset();
  OpenOnAgent(agent, DeviceModel(), true);
  EXPECT_TRUE(Run(false));
  EXPECT_EQ(Records().size(), 1u);
}

// After a run without findings the OEM id is the model header's (an OEM
// model's id is its model code, the low five bits of the word at 194).
TEST_F(SilentAutoConfig, TheOemIdFollowsTheModelHeader) {
  struct Case {
    FlagList model;
    DWORD modelCode, deviceClass, oemId;
  };
  // Device class 1 sets the bit above the model code.
  const Case cases[] = {{{mh::kOemModel}, 5, 1, 5}, {{}, 5, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(mdtest::Lists(c.model, mh::kOemModel) ? "OEM model" : "own model");
    SnmpdServer agent;
    zvtest::SilentDeviceWait silent;
    ZV_START_SNMPD(agent, "other-ro", DeviceAnswers("AB-1234", "4", "4"));
    actest::Model m = DeviceModel();
    mdtest::SetFlags(m, c.model);
    mdtest::SetModelCode(m, c.modelCode);
    mdtest::SetDeviceClass(m, c.deviceClass);
    OpenOnAgent(agent, m);
    pd_->SetUniversalOemId(9);
    EXPECT_FALSE(Run()) << "the device is silent to the tool";
    DWORD v = 0xEE, cb = sizeof(v);
    ASSERT_TRUE(pd_->GetPrinterRegData("UniversalOEMID", &v, &cb));
    EXPECT_EQ(v, c.oemId);
    pd_.reset();
  }
}

TEST_F(SilentAutoConfig, PunchConfigurations) {
  struct Case {
    const char *units, *holes1, *holes2;
    WORD expected;
  };
  const Case cases[] = {
      {"1", "2", "0", 1}, {"2", "1", "1", 1}, {"2", "2", "3", 2}, {"2", "3", "2", 2},
      {"2", "4", "2", 3}, {"0", "0", "0", 0}, {"1", "3", "0", 7},  // the stored value stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.units) + "/" + c.holes1 + "/" + c.holes2);
    std::vector<SnmpdServer::Answer> a = DeviceAnswers("AB-1234", "4", "4");
    a.erase(a.begin() + 7, a.begin() + 9);
    a.push_back({zv::snmp::kPunchUnits, "integer", c.units});
    a.push_back({zv::snmp::kPunchHoles1, "integer", c.holes1});
    a.push_back({zv::snmp::kPunchHoles2, "integer", c.holes2});
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, a);
    OpenOnAgent(agent);
    SetupRecord().wFinisherType = 7;
    ASSERT_TRUE(Run());
    EXPECT_EQ(SetupRecord().wFinisherType, c.expected);
    pd_.reset();
  }
}

}  // namespace

namespace {

// The universal driver's run on a printer whose universal driver is
// switched off and configured once: the model file stays the loaded one and
// the reported model is checked against the stored universal model name.
class UniversalSilentAutoConfig : public SilentAutoConfig {
 protected:
  void TearDown() override {
    pd_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(printer_));
    if (!port_.empty()) zv::spooler::DeletePort(port_);
    SilentAutoConfig::TearDown();
  }
  // The printer on a Standard TCP/IP port named by the agent's address, as
  // the universal driver names the ports it creates: its own queries go to
  // the port's name.
  void OnAgentsPort(const SnmpdServer& agent, const char16_t* driver = pdtest::kDriverName,
                    const char16_t* printer = actest::kNetPrinter) {
    pd_.reset();
    zv::spooler::DeletePrinter(std::u16string_view(printer_));
    if (!port_.empty()) zv::spooler::DeletePort(port_);
    port_ = zv::Utf8ToUtf16(agent.Address());
    printer_ = printer;
    ASSERT_TRUE(zv::spooler::AddPort(port_, u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
    ASSERT_TRUE(zv::spooler::AddPrinter(printer_, driver, port_));
    SetTcpAddress(port_, port_);
  }
  std::u16string port_;
  std::u16string printer_ = actest::kNetPrinter;
  void SetText(const char* name, const std::u16string& text) {
    ASSERT_TRUE(pd_->SetPrinterRegData(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2)));
  }
  void SetDword(const char* name, DWORD v) { ASSERT_TRUE(pd_->SetPrinterRegData(name, REG_DWORD, &v, sizeof v)); }
  std::string Text(const char* name) {
    char16_t buf[260] = {};
    DWORD cb = sizeof(buf) - 2;
    return pd_->GetPrinterRegData(name, buf, &cb) ? zv::Utf16ToUtf8(buf) : "<none>";
  }
  DWORD Dword(const char* name) {
    DWORD v = 0xEE, cb = sizeof v;
    return pd_->GetPrinterRegData(name, &v, &cb) ? v : 0xEE;
  }
};

TEST_F(UniversalSilentAutoConfig, TheReportedModelAgainstTheUniversalModel) {
  struct Case {
    const char* name;
    std::u16string universalModel, mdxFile;
    bool bRun;
    std::string lastKnown;  // the last known printer name afterwards
    DWORD installed;        // the setup record's installed options afterwards
                            // (duplex unit 1 and hard disk 3 found)
  };
  const Case cases[] = {
      // Steps 9.3 and 9.4: the universal model name holds the reported one.
      {"the universal model holds the reported name", u"ZV AB-1234 PCL", u"AB1234.MDX", true, "AB-1234", 0x0Au},
      // Step 8: another model on a printer switched off and configured once.
      {"another model, switched off and configured once", u"CD-5678", u"AB1234.MDX", false, "<none>", 0},
      // Step 8: a generic model file makes the reported name count as empty
      // (step 10: the printer's name is the last known one, the setup
      // record is left as it was).
      {"a generic model file", u"ZV AB-1234 PCL", u"", false, "Net Laser", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SnmpdServer::Answer> answers = DeviceAnswers("AB-1234", "4", "4");
    answers.push_back({zv::snmp::kThirdSupplyType, "integer", "21"});
    answers.push_back({zv::snmp::kPrinterStatus, "integer", "3"});
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, answers);
    OnAgentsPort(agent);
    OpenOnAgent(agent);
    pd_->SetUniversalDriverFlag(1);
    SetDword("UniversalDriverOFF", 1);
    SetDword("UniversalDeviceConfigOnce", 1);
    SetText("UniversalModelName", c.universalModel);
    SetText("UniversalMDXFile", c.mdxFile);
    pd_->DeletePrinterRegData("UniversalLastKnownPrinterName");
    EXPECT_EQ(Run(), c.bRun);
    EXPECT_EQ(Text("UniversalLastKnownPrinterName"), c.lastKnown);
    EXPECT_EQ(SetupRecord().dwInstalledOptions, c.installed);
    if (c.bRun) {
      EXPECT_EQ(Dword("UniversalDriverColorMode"), 1u) << "the tool's colour finding";
      EXPECT_EQ(Dword("UniversalMorvadeDevice"), 1u) << "the device answered the driver's own queries";
      EXPECT_EQ(SetupRecord().dwInstalledMemory, 256u);
    }
    EXPECT_EQ(actest::ToolModelName(u"Net Laser\\"), "AB-1234") << "the tool ran in every case";
    pd_.reset();
  }
}

}  // namespace

namespace {

constexpr char16_t kUniversalDriver[] = u"ZV DRIVER for Universal Printing";
constexpr char kDeviceModel[] = "ZV M4125";

// The universal driver's generic model, as its default model file holds it
// and the printer data before the run: no device options, one memory size;
// with or without support of the auto-configuration tool.
actest::Model GenericModel(bool bTool) {
  actest::Model m = actest::NewerToolModel();
  if (!bTool) m.h198 = m.h210 = 0;
  m.memory = {64};
  return m;
}

// The device of the ZV M4125 model; without the printer status the driver's
// own query finds no model, and only the tool's report names it.
std::vector<SnmpdServer::Answer> ModelDeviceAnswers(bool bStatus, const std::string& model = kDeviceModel) {
  std::vector<SnmpdServer::Answer> answers = DeviceAnswers(model, "4", "4");
  answers.push_back({zv::snmp::kThirdSupplyType, "integer", "21"});
  if (bStatus) answers.push_back({zv::snmp::kPrinterStatus, "integer", "3"});
  return answers;
}

// The universal driver with its files: the supported-model list naming the
// ZV M4125 model and its model file, the XML model list that file is made
// from (the model's description) and the generic default model file. A run
// that selects the model makes its model file in the work folder and loads
// the model data from it.
class UniversalModelData : public UniversalSilentAutoConfig {
 protected:
  void SetUp() override {
    UniversalSilentAutoConfig::SetUp();
    ASSERT_TRUE(GetUniversalWorkFolder(&work_));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kUniversalDriver, u"ZVDRV.DLL", u"VQUPD10.MDX", u"ZVUI.DLL",
                                              {u"ZVUPD.DAT", u"ZVUPD.XMU"}));
    mdtest::WriteFile(mdtest::DriverFolder() + u"ZVUPD.DAT", "S,ZV M4125,Color,VQ,M4125.xml,ZVM4125.XML\r\n");
    generic_ = actest::BuildImage(GenericModel(false));
    mdtest::WriteFile(mdtest::DriverFolder() + u"VQUPD10.MDX", mdtest::CompiledModelFile(generic_.Bytes()));
  }
  void TearDown() override {
    UniversalSilentAutoConfig::TearDown();
    zv::spooler::DeletePrinterDriver(kUniversalDriver);
    for (const std::u16string& file :
         {mdtest::DriverFolder() + u"ZVUPD.DAT", mdtest::DriverFolder() + u"VQUPD10.MDX",
          mdtest::DriverFolder() + u"VQUPD20.MDX", mdtest::DriverFolder() + u"ZVUPD.XMU", work_ + u"ZVM4125.XML"})
      Remove(file);
  }
  static void Remove(const std::u16string& file) {
    std::error_code ec;
    const std::filesystem::path host = mdtest::HostOf(file);
    if (!host.empty()) std::filesystem::remove(host, ec);
  }
  // The printer on the agent's port with the universal driver, its printer
  // data holding the generic model; no model file made before, the XML
  // model list among the driver's files or not; the universal driver
  // switched off or not, configured once or not.
  void OpenUniversal(const SnmpdServer& agent, bool bTool, bool bModelList, DWORD off, DWORD configOnce,
                     const char16_t* printer = actest::kNetPrinter) {
    Remove(work_ + u"ZVM4125.XML");
    Remove(mdtest::DriverFolder() + u"ZVUPD.XMU");
    std::filesystem::remove(record_);
    if (bModelList) {
      ASSERT_TRUE(std::filesystem::copy_file(mdtest::TestDataFolder() / "models" / "ZV-M4125.xml",
                                             mdtest::HostOf(mdtest::DriverFolder() + u"ZVUPD.DAT").parent_path() /
                                                 "ZVUPD.XMU"));
    }
    ASSERT_NO_FATAL_FAILURE(OnAgentsPort(agent, kUniversalDriver, printer));
    ASSERT_NO_FATAL_FAILURE(OpenOnAgent(agent, GenericModel(bTool), false, printer));
    pd_->SetUniversalDriverFlag(1);
    for (const char* value : {"UniversalMDXFile", "UniversalModelName", "UniversalLastKnownPrinterName"})
      pd_->DeletePrinterRegData(value);
    SetDword("UniversalDriverOFF", off);
    SetDword("UniversalDeviceConfigOnce", configOnce);
  }
  // The universal-driver run's order: Init whatever it answers, the silent
  // run and, on success, SaveData with the same flag.
  bool RunUniversal() {
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
    CJSACT act(pd_.get());
    act.Init();
    const bool bRun = act.SilentAutoConfig(true, false);
    return bRun && act.SaveData(true);
  }
  // The device options of the model data the printer data holds now.
  INT DeviceOptions() { return pd_->GetMDRecordCount(MD_SECTION_DEVICE_OPTION); }

  std::u16string work_;
  mdtest::ModelImage generic_;
};

// The device names its model to the driver's own query: the model's data is
// made from the driver's files and loaded before the tool's run, so that the
// tool's support and the device options are the model's own. The generic
// model data supports no tool: without the model's data the run ends there.
TEST_F(UniversalModelData, TheDetectedModelsDataIsLoadedBeforeTheToolRuns) {
  struct Case {
    const char* name;
    bool bModelList;
    bool bRun;
    INT options;  // device options of the model data afterwards
  };
  const Case cases[] = {
      {"the model's data made from the driver's XML model list", true, true, 5},
      {"without the XML model list the generic model stays", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, ModelDeviceAnswers(true));
    ASSERT_NO_FATAL_FAILURE(OpenUniversal(agent, false, c.bModelList, 0, 0));
    EXPECT_EQ(RunUniversal(), c.bRun);
    EXPECT_EQ(DeviceOptions(), c.options);
    if (c.bRun) {
      EXPECT_EQ(Text("UniversalMDXFile"), zv::Utf16ToUtf8(work_ + u"ZVM4125.XML"));
      EXPECT_EQ(Text("UniversalModelName"), kDeviceModel);
      EXPECT_EQ(Text("UniversalLastKnownPrinterName"), kDeviceModel);
      EXPECT_EQ(Records().size(), 1u) << "the tool ran";
      // The model's duplex unit (option 1) and hard disk (option 3) found;
      // 256 MB is the model's smallest memory size.
      EXPECT_EQ(SetupRecord().dwInstalledOptions, 0x0Au);
      EXPECT_EQ(SetupRecord().dwInstalledMemory, 256u);
    } else {
      EXPECT_TRUE(Records().empty()) << "the generic model has no tool";
      EXPECT_EQ(SetupRecord().dwInstalledOptions, 1u) << "the generic model file's installed-option mask";
    }
    pd_.reset();
  }
}

// A colour model that the list does not name: its colour is stored before
// the model data is chosen, so the generic colour model file is loaded (here
// one that supports the tool, so the tool runs). Its report then counts as no
// model: the model data is a generic one.
TEST_F(UniversalModelData, AModelOutsideTheListTakesTheGenericColourModelData) {
  actest::Model colour = GenericModel(true);
  colour.options = {{1, 1032, 1}};
  mdtest::ModelImage image = actest::BuildImage(colour);
  mdtest::WriteFile(mdtest::DriverFolder() + u"VQUPD20.MDX", mdtest::CompiledModelFile(image.Bytes()));
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, ModelDeviceAnswers(true, "ZV X9"));
  ASSERT_NO_FATAL_FAILURE(OpenUniversal(agent, false, true, 0, 0));
  EXPECT_FALSE(RunUniversal());
  EXPECT_EQ(Dword("UniversalDriverColorMode"), 1u);
  EXPECT_EQ(Records().size(), 1u) << "the colour model file supports the tool";
  EXPECT_EQ(actest::ToolModelName(u"Net Laser\\"), "ZV X9");
  EXPECT_EQ(DeviceOptions(), 1);
  EXPECT_EQ(Text("UniversalMDXFile"), zv::Utf16ToUtf8(mdtest::DriverFolder() + u"VQUPD20.MDX"));
}

// A device silent to the driver and to the tool: no model found. A printer
// renamed since its last known name starts again from the generic options
// (installed-option mask 1, 4 MB, saved at once); the first such run marks
// the printer as configured once.
TEST_F(UniversalModelData, NoModelFoundResetsARenamedPrintersOptions) {
  struct Case {
    const char* name;
    const char16_t* lastKnown;
    DWORD configOnce;
    DWORD memory;  // the setup memory afterwards (64 before)
    int saves;     // setup records saved during the run
  };
  const Case cases[] = {
      {"renamed, not yet configured once", u"Old Name", 0, 4, 1},
      {"the same name, configured once", u"Net Laser", 1, 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnmpdServer agent;
    zvtest::SilentDeviceWait silent;
    ZV_START_SNMPD(agent, "other-ro", ModelDeviceAnswers(true));
    ASSERT_NO_FATAL_FAILURE(OpenUniversal(agent, true, true, 0, c.configOnce));
    SetText("UniversalLastKnownPrinterName", c.lastKnown);
    SetupRecord().dwInstalledOptions = 0x0A;
    EXPECT_FALSE(RunUniversal());
    EXPECT_EQ(Records().size(), 1u) << "the tool ran";
    EXPECT_EQ(actest::ToolModelName(u"Net Laser\\"), "");
    EXPECT_EQ(SetupRecord().dwInstalledOptions, 1u) << "the device does not answer";
    EXPECT_EQ(SetupRecord().dwInstalledMemory, c.memory);
    EXPECT_EQ(SetupSaves(), c.saves);
    EXPECT_EQ(Text("UniversalLastKnownPrinterName"), "Net Laser");
    EXPECT_EQ(Dword("UniversalDeviceConfigOnce"), 1u);
    EXPECT_EQ(Dword("UniversalMorvadeDevice"), 0u);
    pd_.reset();
  }
}

// Without the tool's "ModelName" the run ends before the universal values
// of a run without a model are touched.
TEST_F(UniversalModelData, WithoutTheToolsModelNameTheUniversalValuesStay) {
  ScopedEnv omit("ZV_JACT_OMIT", "ModelName");
  SnmpdServer agent;
  zvtest::SilentDeviceWait silent;
  ZV_START_SNMPD(agent, "other-ro", ModelDeviceAnswers(true));
  ASSERT_NO_FATAL_FAILURE(OpenUniversal(agent, true, true, 0, 0));
  SetText("UniversalLastKnownPrinterName", u"Old Name");
  SetupRecord().dwInstalledOptions = 0x0A;
  EXPECT_FALSE(RunUniversal());
  EXPECT_EQ(Records().size(), 1u) << "the tool ran";
  EXPECT_EQ(actest::ToolModelName(u"Net Laser\\"), "<none>");
  EXPECT_EQ(SetupRecord().dwInstalledOptions, 0x0Au);
  EXPECT_EQ(SetupRecord().dwInstalledMemory, 64u);
  EXPECT_EQ(SetupSaves(), 0);
  EXPECT_EQ(Text("UniversalLastKnownPrinterName"), "Old Name");
  EXPECT_EQ(Dword("UniversalDeviceConfigOnce"), 0u);
}

// A device silent to the driver and to the tool, on a printer whose
// universal driver is switched off and not yet configured once: the model
// data follows "UniversalModelName"; a value without data gives way to the
// model the list finds in the printer's name.
TEST_F(UniversalModelData, NoModelFoundTheSwitchedOffPrinterTakesItsUniversalModelName) {
  struct Case {
    const char* name;
    const char16_t* value;  // null: no value; empty: a value without data
    INT options;            // device options of the model data afterwards
  };
  const Case cases[] = {
      {"no value", nullptr, 0},
      {"a value without data", u"", 5},
      {"the model's name", u"ZV M4125", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnmpdServer agent;
    zvtest::SilentDeviceWait silent;
    ZV_START_SNMPD(agent, "other-ro", ModelDeviceAnswers(true));
    ASSERT_NO_FATAL_FAILURE(OpenUniversal(agent, true, true, 1, 0, u"Morvade Quel ZV M4125"));
    if (c.value) {
      const std::u16string text = c.value;
      const DWORD cb = text.empty() ? 0 : static_cast<DWORD>((text.size() + 1) * 2);
      ASSERT_TRUE(pd_->SetPrinterRegData("UniversalModelName", REG_SZ, text.c_str(), cb));
    }
    EXPECT_FALSE(RunUniversal());
    EXPECT_EQ(Records().size(), 1u) << "the tool ran";
    EXPECT_EQ(DeviceOptions(), c.options);
    pd_.reset();
  }
}

// Switched off and not yet configured once, the universal driver takes the
// model the tool reports: its data is made and loaded before the findings
// are read, and the run goes on with the model's options. The universal
// model name stays as the user chose it, the device-configured-once flag as
// it was.
TEST_F(UniversalModelData, SwitchedOffAndNotConfiguredOnceTheReportedModelsDataIsLoaded) {
  struct Case {
    const char* name;
    bool bModelList;
    bool bRun;
    INT options;
    std::string lastKnown;
  };
  const Case cases[] = {
      {"the model's data made from the driver's XML model list", true, true, 5, kDeviceModel},
      // The generic model data: the report counts as no model (no findings
      // read), and the printer's name becomes the last known one.
      {"without the XML model list", false, false, 0, "Net Laser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnmpdServer agent;
    ZV_START_SNMPD(agent, kCommunity, ModelDeviceAnswers(false));
    ASSERT_NO_FATAL_FAILURE(OpenUniversal(agent, true, c.bModelList, 1, 0));
    SetText("UniversalModelName", u"ZV M4125 PCL");
    EXPECT_EQ(RunUniversal(), c.bRun);
    EXPECT_EQ(Records().size(), 1u) << "the tool ran";
    EXPECT_EQ(actest::ToolModelName(u"Net Laser\\"), kDeviceModel);
    EXPECT_EQ(DeviceOptions(), c.options);
    EXPECT_EQ(Text("UniversalLastKnownPrinterName"), c.lastKnown);
    EXPECT_EQ(Text("UniversalModelName"), "ZV M4125 PCL");
    if (c.bRun) {
      EXPECT_EQ(Text("UniversalMDXFile"), zv::Utf16ToUtf8(work_ + u"ZVM4125.XML"));
      EXPECT_EQ(Dword("UniversalDeviceConfigOnce"), 0u);
      EXPECT_EQ(Dword("UniversalMorvadeDevice"), 0u) << "the driver's own query got no answer";
      // Not the maker's own device to the driver's query: the installed-
      // option mask of a foreign device; the memory snaps to the model's
      // list (the generic model lists only 64 MB).
      EXPECT_EQ(SetupRecord().dwInstalledOptions, 1u);
      EXPECT_EQ(SetupRecord().dwInstalledMemory, 256u);
    }
    pd_.reset();
  }
}

}  // namespace
