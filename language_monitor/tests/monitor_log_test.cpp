// The monitor log "vqpjl.log": its settings, line form, cut and trim.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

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

TEST_F(MonitorLog, TrimKeepsTheLastLimitBytesAndADateLine) {
  SetDword(u"log.mode", 1);
  SetDword(u"log.limit", 100);
  SetDword(u"log.remain", 1);
  ASSERT_EQ(StartMailServer(), 0u);
  std::string chunk(900, 'y');
  for (int i = 0; i < 240; ++i) PJLMonLog("PM %04d %s\r\n", i, chunk.c_str());
  // The writer trims once the queue is drained; give it time.
  // The writer trims once the file passed twice the limit and its queue is
  // drained: wait for the trimmed size.
  for (int i = 0; i < 1000; ++i) {
    auto size = std::filesystem::file_size(zv::fs::ToHostPath(kLogPath));
    if (size > 102400 && size < 120000) break;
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
