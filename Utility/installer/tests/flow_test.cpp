// The installer's run in this process: the command-line rows, the .NET
// check, the status-monitor folder. The platform clock is manual, so the
// one-minute search for a server costs nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flow.h"
#include "installer_support.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "zvapi.h"

namespace {

constexpr char16_t kNdp[] = u"Software\\Microsoft\\NET Framework Setup\\NDP";

void SetDword(const std::u16string& key, const char16_t* name, DWORD v) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v), ERROR_SUCCESS);
  RegCloseKey(h);
}

class FlowTest : public testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kNdp);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
    std::filesystem::remove_all(zv::fs::ToHostPath(u"C:\\run"));
    std::filesystem::create_directories(zv::fs::ToHostPath(u"C:\\run"));
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\run"));
  }
  void TearDown() override {
    if (!g_pZVAPI) g_pZVAPI = new ZVAPI();  // a full run released it
  }
  // One run: its exit code; the install log and debug lines kept.
  int Run(const std::u16string& parameters) {
    if (!g_pZVAPI) g_pZVAPI = new ZVAPI();  // made before each entry
    const std::u16string line = u"XnrInst.exe " + parameters;
    zv::debug::ScopedCapture capture;
    const int rc = XnrInstMain(parameters, line.c_str());
    debug_.clear();
    for (const std::string& l : capture.Take()) debug_ += l + "\n";
    install_ = installer_test::ReadHost(zv::fs::ToHostPath(u"C:\\run\\XNRInstLogs.txt"));
    std::filesystem::remove(zv::fs::ToHostPath(u"C:\\run\\XNRInstLogs.txt"));
    return rc;
  }
  bool Logged(const std::string& text) const { return debug_.find(text) != std::string::npos; }
  std::string debug_, install_;
  zv::clock::ScopedManualClock clock_;
};

TEST_F(FlowTest, OnlyAnAddServiceCommandLineActs) {
  struct Case {
    const char16_t* parameters;
    const char* closing;  // the install log's last line
  } cases[] = {
      {u"", "There are no paramaters passed, exiting..."},
      {u"REMOVEXNSERVICE", "Paremeters are not for install, exiting..."},
      {u"-r Printer1", "Paremeters are not for install, exiting..."},
      {u"addxnservice", "Paremeters are not for install, exiting..."},
      {u"ADDXNSERVICE", nullptr},
      {u"-r 127.0.0.3 ADDXNSERVICE", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.parameters));
    EXPECT_EQ(Run(c.parameters), 0);
    std::string want = "Checking Instances.\r\nXnrinst.exe passed parameter: " + zv::Utf16ToUtf8(c.parameters) + "\r\n";
    if (c.closing) want += std::string(c.closing) + "\r\n";
    EXPECT_EQ(install_, want);
    EXPECT_EQ(Logged("g_XNServicePath location - "), c.closing == nullptr) << debug_;
  }
}

TEST_F(FlowTest, DotNetFourEightIsNeeded) {
  struct Case {
    DWORD release;  // 0: no value
    bool install40;
    const char* found;
    bool goesOn;
  } cases[] = {{0, false, "fCheckDotNetInstalled() 0.0", false},
               {528039, true, "fCheckDotNetInstalled() 4.0", false},
               {528040, true, "fCheckDotNetInstalled() 4.8", true},
               {528040, false, "fCheckDotNetInstalled() 4.8", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    SetUp();
    if (c.release) SetDword(std::u16string(kNdp) + u"\\v4\\Full", u"Release", c.release);
    if (c.install40) SetDword(std::u16string(kNdp) + u"\\v4\\Full", u"Install", 1);
    EXPECT_EQ(Run(u"-r 127.0.0.3 ADDXNSERVICE"), 0);
    EXPECT_TRUE(Logged(std::string("[INFO] ") + c.found)) << debug_;
    EXPECT_EQ(Logged("DotNet needed to be upgraded or need to install a later version..."), !c.goesOn);
    EXPECT_EQ(Logged("DotNet4.8 Approved for installation..."), c.goesOn);
    EXPECT_EQ(Logged("###GetRemoteHostName finished, hostname 127.0.0.3"), c.goesOn);
  }
}

TEST_F(FlowTest, TheStatusMonitorFolderFollowsTheProcessor) {
  struct Case {
    const char16_t* identifier;  // null: none
    const char* wow64;
    const char* folder;
  } cases[] = {
      {nullptr, "0", "C:\\Windows\\System32\\spool\\drivers\\w32x86\\3"},
      {nullptr, "1", "C:\\Windows\\System32\\spool\\drivers\\x64\\3"},
      {u"ARMv8 (64-bit) Family 8 Model 0", "1", "C:\\Windows\\System32\\spool\\drivers\\arm64\\3"},
      {u"Intel64 Family 6 Model 85", "1", "C:\\Windows\\System32\\spool\\drivers\\x64\\3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    SetUp();
    SetDword(std::u16string(kNdp) + u"\\v4\\Full", u"Release", 528040);
    if (c.identifier) {
      HKEY h = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                                nullptr, 0, KEY_ALL_ACCESS | (std::string(c.wow64) == "1" ? KEY_WOW64_64KEY : 0),
                                nullptr, &h, nullptr),
                ERROR_SUCCESS);
      const std::u16string id = c.identifier;
      ASSERT_EQ(RegSetValueExW(h, u"Identifier", 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                               static_cast<DWORD>((id.size() + 1) * 2)),
                ERROR_SUCCESS);
      RegCloseKey(h);
    }
    zv::settings::ScopedSetting wow("Wow64", c.wow64);
    EXPECT_EQ(Run(u"-r . ADDXNSERVICE"), 0);
    EXPECT_TRUE(Logged(std::string("###Download Binaries STATUS MONITOR ") + c.folder)) << debug_;
    EXPECT_FALSE(Logged("###StopXNServiceIfExists finished.")) << "no stop for the host \".\"";
    EXPECT_TRUE(Logged("XNService.exe still does not exist, exiting..."));
  }
}

TEST_F(FlowTest, WithoutADashRTheRegistryIsSearched) {
  SetDword(std::u16string(kNdp) + u"\\v4\\Full", u"Release", 528040);
  EXPECT_EQ(Run(u"ADDXNSERVICE -r 127.0.0.3"), 0);
  EXPECT_TRUE(Logged("unable to find host name try count 60")) << debug_;
  EXPECT_TRUE(Logged("###GetRemoteHostName finished, hostname \n")) << debug_;
  EXPECT_TRUE(Logged("###StopXNServiceIfExists finished."));
}

TEST(ParametersTest, TheTextAfterTheProgramName) {
  EXPECT_EQ(ParametersOf(u"XnrInst.exe -r host ADDXNSERVICE"), u"-r host ADDXNSERVICE");
  EXPECT_EQ(ParametersOf(u"\"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\XnrInst.exe\"  ADDXNSERVICE"),
            u"ADDXNSERVICE");
  EXPECT_EQ(ParametersOf(u"XnrInst.exe"), u"");
}

}  // namespace
