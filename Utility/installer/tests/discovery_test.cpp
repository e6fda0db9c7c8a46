// The print-server search on the platform's test clock: the one-second
// waits of its 60 passes cost no time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery.h"
#include "installer_support.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "zvapi.h"

namespace {

constexpr char16_t kUser[] = u"S-1-5-21-1000-2000-3000-1001";

void AddConnection(const std::u16string& name, const std::u16string& server) {
  const std::u16string path = std::u16string(kUser) + u"\\Printers\\Connections\\" + name;
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, u"Server", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                           static_cast<DWORD>((server.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

class DiscoveryTest : public testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_USERS, kUser); }
  void TearDown() override {
    zv::testpoint::SetForTests(kDiscoveryPassPoint, nullptr);
    RegDeleteTreeW(HKEY_USERS, kUser);
  }
  // The host found, with the debug lines of the search.
  std::u16string Find(const char16_t* commandLine, std::string* log = nullptr) {
    zv::debug::ScopedCapture capture;
    char16_t host[kInstallerPathChars] = u"";
    GetRemoteHostName(commandLine, host);
    if (log) {
      log->clear();
      for (const std::string& line : capture.Take()) *log += line + "\n";
    }
    return host;
  }
  zv::clock::ScopedManualClock clock_;
};

TEST_F(DiscoveryTest, ANewConnectionGivesItsServer) {
  AddConnection(u",,oldsrv,Printer0", u"\\\\oldsrv");
  int passes = 0;
  zv::testpoint::SetForTests(kDiscoveryPassPoint, [&] {
    if (++passes == 3) AddConnection(u",,printsrv,Printer1", u"\\\\printsrv");
  });
  std::string log;
  EXPECT_EQ(Find(u"XnrInst.exe ADDXNSERVICE", &log), u"printsrv");
  EXPECT_EQ(passes, 3) << "found in the pass after it appeared";
  EXPECT_NE(log.find("[INFO] XNRInst.exe Version: 2.0.07.01"), std::string::npos);
  EXPECT_NE(log.find("[INFO] GetRemoteHostFromRegistry Added into hosts S-1-5-21-1000-2000-3000-1001\\Printers\\"
                     "Connections\\,,oldsrv,Printer0"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("New key S-1-5-21-1000-2000-3000-1001\\Printers\\Connections\\,,printsrv,Printer1 is found "
                     "not in hosts, value \\\\printsrv"),
            std::string::npos)
      << log;
}

TEST_F(DiscoveryTest, ServerValuesWithoutBackslashesOrTooLongOnes) {
  int passes = 0;
  zv::testpoint::SetForTests(kDiscoveryPassPoint, [&] {
    if (++passes == 1) {
      AddConnection(u",,long,P", u"\\\\" + std::u16string(130, u'l'));
      AddConnection(u",,plain,P", u"plainsrv");
    }
  });
  EXPECT_EQ(Find(u"XnrInst.exe ADDXNSERVICE"), u"plainsrv") << "the long value is skipped, the plain one taken whole";
}

TEST_F(DiscoveryTest, NoConnectionEndsAfterSixtyPassesEmpty) {
  std::string log;
  EXPECT_EQ(Find(u"XnrInst.exe ADDXNSERVICE", &log), u"");
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 60000u);
  EXPECT_NE(log.find("unable to find host name try count 60"), std::string::npos);
  EXPECT_EQ(log.find("try count 61"), std::string::npos);
}

// From pass 30 the known servers are probed in the order of their key
// paths; 127.0.0.3 refuses, 127.0.0.1 has the file service.
TEST_F(DiscoveryTest, KnownServersAreProbedFromPassThirty) {
  const std::string root = testing::TempDir() + "xnprobe-" + std::to_string(getpid());
  std::filesystem::create_directories(root);
  installer_test::FileServer server(root);
  ASSERT_TRUE(server.Running());
  AddConnection(u",,b-local,P", u"\\\\127.0.0.1");
  AddConnection(u",,a-refusing,P", u"\\\\127.0.0.3");
  std::string log;
  EXPECT_EQ(Find(u"XnrInst.exe ADDXNSERVICE", &log), u"127.0.0.1");
  const size_t pass30 = log.find("try count 30\n");
  const size_t first = log.find("CreateConnection \\\\127.0.0.3");
  const size_t second = log.find("CreateConnection \\\\127.0.0.1");
  EXPECT_TRUE(pass30 != std::string::npos && pass30 < first && first < second && second != std::string::npos) << log;
  EXPECT_EQ(log.find("try count 31"), std::string::npos);
  std::filesystem::remove_all(root);
}

TEST_F(DiscoveryTest, TheDashRFormNeedsThreeArguments) {
  AddConnection(u",,known,P", u"\\\\127.0.0.3");  // refused at once: no name look-up
  struct Case {
    const char16_t* line;
    const char16_t* host;
    bool searched;
  } cases[] = {
      {u"XnrInst.exe -r host1 ADDXNSERVICE", u"host1", false},
      {u"XnrInst.exe -r .", u".", false},
      {u"XnrInst.exe ADDXNSERVICE -r host1", u"", true},
      {u"XnrInst.exe -r", u"", true},
      {u"XnrInst.exe -R host1 ADDXNSERVICE", u"", true},
  };
  for (const Case& c : cases) {
    std::string log;
    EXPECT_EQ(Find(c.line, &log), c.host) << zv::Utf16ToUtf8(c.line);
    EXPECT_EQ(log.find("Added into hosts") != std::string::npos, c.searched) << zv::Utf16ToUtf8(c.line);
  }
  const std::u16string longHost(300, u'h');
  EXPECT_EQ(Find((u"XnrInst.exe -r " + longHost + u" ADDXNSERVICE").c_str()), std::u16string(259, u'h'));
}

}  // namespace
