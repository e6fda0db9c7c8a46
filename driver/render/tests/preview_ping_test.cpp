// The print-preview ping of a job against the preview application's
// stand-in (zvpreviewsim) on the instancing pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/namedpipe.h"
#include "platform/registry.h"
#include "platform/threads.h"
#include "render/preview_ping.h"
#include "render/print_job.h"
#include "user_driver_test_support.h"

extern char** environ;

namespace {

// zvpreviewsim started with its standard output on a pipe of ours; its
// lines are read as it writes them. Stopped by its pid.
class PreviewSim {
 public:
  explicit PreviewSim(std::vector<std::string> args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), ZV_ZVPREVIEWSIM_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, ZV_ZVPREVIEWSIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
  }
  ~PreviewSim() {
    if (pid_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
  }
  PreviewSim(const PreviewSim&) = delete;
  PreviewSim& operator=(const PreviewSim&) = delete;

  bool ok() const { return pid_ && out_; }
  // The next line (without its line feed); empty at the end.
  std::string Next() {
    char line[512];
    if (!out_ || !std::fgets(line, sizeof line, out_)) return {};
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // The value of "key=" in a message line.
  static std::string Field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
  }

 private:
  pid_t pid_ = 0;
  FILE* out_ = nullptr;
};

class PreviewPingTest : public utest::UserDriverTest {
 protected:
  void SetUp() override {
    UserDriverTest::SetUp();
    Model(0, 0);
    threadsBefore_ = zv::threads::RunningCount();
    // The ping's period is real time here: the application measures it.
    wasManual_ = zv::clock::IsManual();
    zv::clock::UseRealClock();
  }
  void TearDown() override {
    if (wasManual_) zv::clock::UseManualClock();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade Quel\\Shared Files");
    UserDriverTest::TearDown();
  }
  static void SetSwitch(DWORD value) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPreviewSwitchKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, kPreviewSwitchValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  size_t threadsBefore_ = 0;
  bool wasManual_ = false;
};

TEST(PreviewPingName, IsTheInstancingPipe) {
  EXPECT_EQ(PreviewInstancingPipeName(), u"\\\\.\\pipe\\PrintPreviewInstancingPipe(0xff010310)");
  EXPECT_EQ(PrintPreviewPing::SendMessage(nullptr, 302), 87u);
  EXPECT_EQ(PrintPreviewPing::SendMessage(INVALID_HANDLE_VALUE, 302), 87u);
  EXPECT_EQ(PrintPreviewPing::PingForPrintPreviewApp(nullptr), 87u);
  EXPECT_EQ(PrintPreviewPing::Connect(u""), nullptr);
}

TEST_F(PreviewPingTest, PingsEveryPeriodUntilStopped) {
  PreviewSim sim({});
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(sim.Next(), "ready");
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  ASSERT_EQ(pJob->StartPreviewPing(), 0u);
  const HANDLE hPipe = pJob->GetPreviewPipe();
  ASSERT_NE(hPipe, nullptr);
  EXPECT_EQ(pJob->StartPreviewPing(), 0u) << "a second start does nothing";
  EXPECT_EQ(pJob->GetPreviewPipe(), hPipe);
  EXPECT_EQ(zv::threads::RunningCount(), threadsBefore_ + 1);

  ASSERT_EQ(sim.Next(), "connected");
  long long last = -1;
  for (int i = 0; i < 3; ++i) {
    const std::string line = sim.Next();
    ASSERT_EQ(line.rfind("message ", 0), 0u) << line;
    EXPECT_EQ(PreviewSim::Field(line, "bytes"), "100301FF2E0100000000000000000000") << line;
    EXPECT_EQ(PreviewSim::Field(line, "size"), "16");
    const long long ms = std::atoll(PreviewSim::Field(line, "ms").c_str());
    // The thread waits a whole period between two pings.
    if (last >= 0) {
      EXPECT_GE(ms - last, 450) << line;
    }
    last = ms;
  }
  // Stop returns once the thread has ended; the application then sees the
  // pipe close.
  pJob->StopPreviewPing();
  // The thread has ended; the count of running threads drops just after
  // its handle is signalled.
  EXPECT_TRUE(zv::threads::WaitForRunningCount(threadsBefore_, 60000)) << zv::threads::RunningCount();
  EXPECT_EQ(pJob->GetPreviewPipe(), nullptr);
  std::string line;
  do line = sim.Next();
  while (line.rfind("message ", 0) == 0);
  EXPECT_EQ(line, "closed");
  driver.DiscardJob(pJob);
}

TEST_F(PreviewPingTest, SwitchOneOrTwoMakesNoPing) {
  PreviewSim sim({});
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(sim.Next(), "ready");
  for (DWORD value : {1u, 2u}) {
    SCOPED_TRACE(value);
    SetSwitch(value);
    CPrintJob* pJob = Start();
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(pJob->StartPreviewPing(), 0u);
    EXPECT_EQ(pJob->GetPreviewPipe(), nullptr);
    EXPECT_EQ(zv::threads::RunningCount(), threadsBefore_);
    driver.DiscardJob(pJob);
  }
  // Switch 3 is no switch: the ping connects.
  SetSwitch(3);
  PrintPreviewPing ping;
  EXPECT_EQ(ping.Start(), 0u);
  EXPECT_NE(ping.GetPipe(), nullptr);
  EXPECT_EQ(sim.Next(), "connected");
  ping.Stop();
}

TEST_F(PreviewPingTest, WithoutPreviewApplicationTheJobPrintsOn) {
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  EXPECT_EQ(pJob->StartPreviewPing(), 0u);
  EXPECT_EQ(pJob->GetPreviewPipe(), nullptr);
  PrintPreviewPing ping;
  EXPECT_EQ(ping.Start(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(zv::threads::RunningCount(), threadsBefore_);
  pJob->StopPreviewPing();  // nothing to stop
  driver.DiscardJob(pJob);
}

TEST_F(PreviewPingTest, BusyPipeIsWaitedFor) {
  PreviewSim sim({"--busy", "3"});
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(sim.Next(), "ready");
  PrintPreviewPing ping;
  ASSERT_EQ(ping.Start(), 0u);
  EXPECT_NE(ping.GetPipe(), nullptr);
  EXPECT_EQ(sim.Next(), "connected");
  EXPECT_EQ(sim.Next().rfind("message ", 0), 0u);
  ping.Stop();
}

TEST_F(PreviewPingTest, PeerThatHangsUpEndsThePings) {
  PreviewSim sim({"--close-after", "1"});
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(sim.Next(), "ready");
  PrintPreviewPing ping;
  ASSERT_EQ(ping.Start(), 0u);
  EXPECT_EQ(sim.Next(), "connected");
  EXPECT_EQ(sim.Next().rfind("message ", 0), 0u);
  EXPECT_EQ(sim.Next(), "closed");
  // The next write fails and the thread ends by itself; the pipe stays
  // until Stop.
  EXPECT_TRUE(zv::threads::WaitForRunningCount(threadsBefore_, 30000));
  EXPECT_NE(ping.GetPipe(), nullptr);
  EXPECT_EQ(PrintPreviewPing::SendMessage(ping.GetPipe(), 302), static_cast<DWORD>(ERROR_NO_DATA));
  ping.Stop();
  EXPECT_EQ(ping.GetPipe(), nullptr);
}

}  // namespace
