// The print-preview ping of a job against the preview application's
// stand-in (zvpreviewsim) on the instancing pipe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_output.h"
#include "platform/clock.h"
#include "platform/namedpipe.h"
#include "platform/registry.h"
#include "platform/testpoint.h"
#include "platform/threads.h"
#include "render/preview_ping.h"
#include "render/print_job.h"
#include "user_driver_test_support.h"

namespace {

// zvpreviewsim started with its standard output on a pipe of ours; its
// lines are read as it writes them. Stopped by its pid.
class PreviewSim : public zvtest::ChildOutput {
 public:
  explicit PreviewSim(std::vector<std::string> args) : ChildOutput(ZV_ZVPREVIEWSIM_PATH, std::move(args)) {}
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

// A ping whose stop event cannot be made starts no thread (Stop could not
// end it before the object goes) and keeps no pipe: the job prints on
// without the ping, as without the application.
TEST_F(PreviewPingTest, WithoutStopEventNoPingStarts) {
  PreviewSim sim({});
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(sim.Next(), "ready");
  {
    zv::testpoint::ScopedFailure noEvent(kPreviewPingStopEvent);
    PrintPreviewPing ping;
    EXPECT_NE(ping.Start(), 0u);
    EXPECT_EQ(ping.GetPipe(), nullptr);
    EXPECT_EQ(zv::threads::RunningCount(), threadsBefore_);
    EXPECT_EQ(sim.Next(), "connected");
    EXPECT_EQ(sim.Next(), "closed");
  }
  // With the event the next start pings.
  PrintPreviewPing ping;
  ASSERT_EQ(ping.Start(), 0u);
  EXPECT_EQ(sim.Next(), "connected");
  EXPECT_EQ(sim.Next().rfind("message ", 0), 0u);
  ping.Stop();
  EXPECT_EQ(ping.GetPipe(), nullptr);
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
