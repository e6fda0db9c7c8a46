// The monitor log "vqpjl.log": its settings, line form, cut and trim.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "mail_message.h"
#include "monitor_fixture.h"
#include "platform/clock.h"

namespace {

using namespace monitor_test;

const std::u16string kFolder = u"C:\\zvlogs";
const std::u16string kLogPath = kFolder + u"\\vqpjl.log";

class MonitorLog : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    std::filesystem::create_directories(zv::fs::ToHostPath(kFolder));
    std::filesystem::remove(zv::fs::ToHostPath(kLogPath));
    SetText(u"log.folder", kFolder);  // without the trailing backslash
  }
};

TEST_F(MonitorLog, ModesAndFirstLines) {
  struct Case {
    const char* name;
    bool fileBefore;
    int mode;  // -1: no "log.mode"
    bool fileAfter;
    bool logged;
    DWORD modeAfter;  // 0xFFFFFFFF: no value
  };
  const Case cases[] = {
      {"no file, no mode: only an existing file is appended to", false, -1, false, false, 0xFFFFFFFFu},
      {"mode 1 creates the file", false, 1, true, true, 0},
      {"mode 1 empties an old file", true, 1, true, true, 0},
      {"mode 0 appends to an existing file", true, 0, true, true, 0},
      {"mode 2 deletes the file", true, 2, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(zv::fs::ToHostPath(kLogPath));
    DeleteValue(u"log.error");
    if (c.fileBefore) {
      std::ofstream(zv::fs::ToHostPath(kLogPath)) << "old line\r\n";
    }
    if (c.mode >= 0)
      SetDword(u"log.mode", static_cast<DWORD>(c.mode));
    else
      DeleteValue(u"log.mode");
    ASSERT_EQ(StartMailServer(), 0u);
    StopMailServer();
    EXPECT_EQ(HostFileExists(kLogPath), c.fileAfter);
    std::string text = ReadHostFile(kLogPath);
    if (c.logged) {
      // The date line, then the server's start.
      std::regex first(R"(^\[[0-9a-f]{8}\] \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\r\n\[[0-9a-f]{8}\] MS \(thread\) start\.\r\n)");
      std::string body = (c.fileBefore && c.mode == 0) ? text.substr(10) : text;
      EXPECT_TRUE(std::regex_search(body, first)) << text;
      EXPECT_EQ(text.rfind("old line", 0) == 0, c.fileBefore && c.mode == 0);
      EXPECT_NE(text.find("MS Server end.\r\n"), std::string::npos) << text;
    }
    DWORD mode = 0xFFFFFFFFu;
    GetDword(u"log.mode", &mode);
    EXPECT_EQ(mode, c.modeAfter);
    DWORD error = 0;
    if (!c.fileBefore && c.mode < 0) {
      ASSERT_TRUE(GetDword(u"log.error", &error));
      EXPECT_EQ(error, 2u);
    }
  }
}

TEST_F(MonitorLog, LongLineIsCutNotLostAndEmptyTextIsRefused) {
  SetDword(u"log.mode", 1);
  ASSERT_EQ(StartMailServer(), 0u);
  std::string longText(3000, 'x');
  PJLMonLog("PM %s\r\n", longText.c_str());
  PJLMonLog("PM after\r\n");
  ASSERT_NE(g_pErrorLog, nullptr);
  EXPECT_EQ(g_pErrorLog->Write(""), 232u);
  StopMailServer();
  std::string text = ReadHostFile(kLogPath);
  size_t at = text.find("PM xxx");
  ASSERT_NE(at, std::string::npos);
  size_t lineStart = text.rfind('[', at);
  size_t next = text.find("[", at);
  // The line with its prefix and zero fits 1024 bytes.
  EXPECT_EQ(next - lineStart, 1023u);
  EXPECT_NE(text.find("PM after\r\n"), std::string::npos);
  // After the close, lines are dropped and a second close is harmless.
  PJLMonLog("PM dropped\r\n");
  StopMailServer();
  EXPECT_EQ(ReadHostFile(kLogPath).find("PM dropped"), std::string::npos);
}

TEST_F(MonitorLog, DeviceTextIsLoggedAsData) {
  SetDword(u"log.mode", 1);
  ASSERT_EQ(StartMailServer(), 0u);
  const char* device = "%s%n%x";
  PJLMonLog("%s", device);
  StopMailServer();
  EXPECT_NE(ReadHostFile(kLogPath).find("%s%n%x"), std::string::npos);
}

// Device text as the log shows it: no control byte of it reaches the file,
// and the escape is unambiguous.
TEST(DeviceText, ControlBytesAreEscaped) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"MFG:Morvade;CMD:PJL;", "MFG:Morvade;CMD:PJL;"},
      {"A\r\nB", "A\\x0d\\x0aB"},
      {std::string("\0\x1b[2J\x7f\x1f ", 8), "\\x00\\x1b[2J\\x7f\\x1f "},
      {"\f@PJL\t", "\\x0c@PJL\\x09"},
      {"C:\\x0d", "C:\\\\x0d"},  // a backslash in the text is doubled
      {"\x80\xa4\xff", "\x80\xa4\xff"},  // bytes above 0x7F are kept
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeDeviceText(c.in.data(), c.in.size()), c.out) << c.in;
  EXPECT_EQ(EscapeDeviceText("ID\x01"), "ID\\x01");
}

// A record dumped into the log (a device's reply to a client) cannot forge
// a line of it.
TEST_F(MonitorLog, DumpedRecordIsEscaped) {
  SetDword(u"log.mode", 1);
  ASSERT_EQ(StartMailServer(), 0u);
  const std::string reply = "@PJL INFO ID\r\n\"X\"\r\n[00000000] MS forged\r\n\f";
  DWORD n = static_cast<DWORD>(reply.size());
  CMailMessage m;
  m.Build(typePostHost, &n, reply.data());
  m.Dump();
  StopMailServer();
  std::string text = ReadHostFile(kLogPath);
  EXPECT_NE(text.find("SS Dump : to host : " + std::to_string(n) + " bytes\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("@PJL INFO ID\\x0d\\x0a\"X\"\\x0d\\x0a[00000000] MS forged\\x0d\\x0a\\x0c"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("\n[00000000] MS forged"), std::string::npos) << text;
  EXPECT_EQ(text.find('\f'), std::string::npos);
}

TEST_F(MonitorLog, TrimKeepsTheLastLimitBytesAndADateLine) {
  SetDword(u"log.mode", 1);
  SetDword(u"log.limit", 100);
  SetDword(u"log.remain", 1);
  ASSERT_EQ(StartMailServer(), 0u);
  std::string chunk(900, 'y');
  for (int i = 0; i < 240; ++i) PJLMonLog("PM %04d %s\r\n", i, chunk.c_str());
  // The writer trims once the file passed twice the limit and its queue is
  // drained, that is after the last of these lines: wait for the trimmed
  // file that holds it (a size below the limit alone is also passed on the
  // way up, while the lines are still being written).
  for (int i = 0; i < 6000; ++i) {
    const std::string now = ReadHostFile(kLogPath);
    if (now.size() < 120000 && now.find("PM 0239") != std::string::npos) break;
    ::usleep(10000);
  }
  PJLMonLog("PM last\r\n");
  StopMailServer();
  std::string text = ReadHostFile(kLogPath);
  EXPECT_LT(text.size(), 120000u) << text.substr(0, 300);
  ASSERT_GT(text.size(), 102400u) << text.substr(0, 300);
  EXPECT_NE(text.find("PM 0239"), std::string::npos);
  EXPECT_EQ(text.find("PM 0001 "), std::string::npos);
  std::regex date(R"(\] \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\r\n)");
  EXPECT_TRUE(std::regex_search(text.substr(102000), date));
  // The temporary copy stays with "log.remain" (beside the log: the test's
  // current folder lies outside the drives).
  bool kept = false;
  for (auto& e : std::filesystem::directory_iterator(zv::fs::ToHostPath(kFolder)))
    if (e.path().filename().string().rfind("~vq", 0) == 0) kept = true;
  EXPECT_TRUE(kept);
}

}  // namespace
