// Opening and closing ports, data from the port (memory probe, vendor
// level, monitor name), the readiness probe with its device ids and the
// named port events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <string>

#include "platform/testpoint.h"
#include "port_fixture.h"
#include "test_state_dir.h"

namespace {

using namespace monitor_test;

class PortTable : public PortTest {
 protected:
  // Opens the port, tells its status thread to leave and holds that thread
  // inside its leaving steps until Release().
  void HoldTheStatusThreadLeaving() {
    Open(u"IP_127.0.0.1");
    ASSERT_NE(ini_->hWakeEvent.load(), nullptr);
    zv::testpoint::SetForTests(kStatusThreadLeaving, [this] {
      if (once_.exchange(true)) return;
      atExit_.set_value();
      released_.wait();
    });
    ClearPortFlags(ini_, PP_RUN_THREAD);
    if (HANDLE wake = ini_->hWakeEvent.load()) SetEvent(wake);
    ASSERT_EQ(atExit_.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
  }
  void Release() { release_.set_value(); }

 private:
  std::promise<void> atExit_, release_;
  std::shared_future<void> released_ = release_.get_future().share();
  std::atomic<bool> once_{false};
};

// A thread started while the port's last one is leaving owns the port's
// events from then on: the leaving one gives up only its own, and ClosePort
// waits for both.
TEST_F(PortTable, AThreadStartedWhileTheLastLeavesKeepsThePortsEvents) {
  HoldTheStatusThreadLeaving();
  if (HasFatalFailure()) return;
  // A job wants a status thread while the old one is still leaving.
  ASSERT_TRUE(StartStatusThread(ini_));
  HANDLE newWake = ini_->hWakeEvent.load();
  ASSERT_NE(newWake, nullptr);
  EXPECT_EQ(ini_->statusThreads.load(), 2);
  Release();
  for (int i = 0; i < 6000 && ini_->statusThreads.load() > 1; ++i) ::usleep(10000);
  EXPECT_EQ(ini_->statusThreads.load(), 1);
  EXPECT_EQ(ini_->hWakeEvent.load(), newWake);
  EXPECT_TRUE(HasPortFlags(ini_, PP_RUN_THREAD));
  zv::testpoint::SetForTests(kStatusThreadLeaving, nullptr);
  // And while that one loops, another start keeps it instead of adding one.
  ASSERT_TRUE(StartStatusThread(ini_));
  EXPECT_EQ(ini_->statusThreads.load(), 1);
  PJLMonClosePort(handle_);
  handle_ = nullptr;
}

// ClosePort waits for a status thread that is leaving on its own (its run
// flag already clear) before it frees the port the thread still uses.
TEST_F(PortTable, ClosePortWaitsForALeavingStatusThread) {
  HoldTheStatusThreadLeaving();
  if (HasFatalFailure()) return;
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    PJLMonClosePort(handle_);
    closed = true;
  });
  // The thread is held inside its leaving steps: the port must still be
  // there. (A close that does not wait returns at once; the pause only
  // gives it the chance.)
  ::usleep(300000);
  EXPECT_FALSE(closed.load()) << "the port was freed under its status thread";
  Release();
  closer.join();
  EXPECT_TRUE(closed.load());
  zv::testpoint::SetForTests(kStatusThreadLeaving, nullptr);
  handle_ = nullptr;  // closed
}

// A document started on the port while ClosePort is under way (a utility
// session still holds the port until ClosePort lets it go) starts no status
// thread once ClosePort has waited for the port's threads: such a thread
// would still use the port after it is freed.
TEST_F(PortTable, NoStatusThreadStartsOnAPortBeingClosed) {
  Open(u"IP_127.0.0.1");
  ASSERT_NE(ini_, nullptr);
  std::atomic<bool> late{false};
  std::atomic<int> lateStarted{-1};
  std::promise<void> freed;
  std::shared_future<void> portFreed = freed.get_future().share();
  // A thread started late is held before its first use of the port until
  // the port is gone.
  zv::testpoint::SetForTests(kStatusThreadStarted, [&late, portFreed] {
    if (late.load()) portFreed.wait();
  });
  zv::testpoint::SetForTests(kPortStatusThreadsEnded, [&, port = ini_] {
    late = true;
    lateStarted = StartStatusThread(port, true) ? 1 : 0;
  });
  const size_t threads = zv::threads::RunningCount();
  EXPECT_TRUE(PJLMonClosePort(handle_));
  handle_ = nullptr;
  freed.set_value();
  zv::testpoint::SetForTests(kPortStatusThreadsEnded, nullptr);
  EXPECT_EQ(lateStarted.load(), 0) << "a status thread was started on the port being closed";
  EXPECT_TRUE(zv::threads::WaitForRunningCount(threads, 60000)) << "hang guard";
  zv::testpoint::SetForTests(kStatusThreadStarted, nullptr);
}

// ClosePort returns only once the port's status threads have returned, not
// merely counted themselves out: code of the monitor still runs on such a
// thread, and the module may be unloaded as soon as the port is closed.
TEST_F(PortTable, ClosePortReturnsOnlyOnceItsStatusThreadsHaveReturned) {
  Open(u"IP_127.0.0.1");
  ASSERT_NE(ini_->hWakeEvent.load(), nullptr);
  HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE waiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(closed, nullptr);
  ASSERT_NE(waiting, nullptr);
  std::atomic<bool> once{false};
  std::atomic<bool> closedFirst{false};
  // The thread, counted out, is held before it returns until ClosePort
  // either waits for it or has returned.
  zv::testpoint::SetForTests(kStatusThreadLeft, [&] {
    if (once.exchange(true)) return;
    const HANDLE either[2] = {closed, waiting};
    closedFirst = WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0;
  });
  zv::testpoint::SetForTests(kPortWaitingForStatusThreads, [waiting] { SetEvent(waiting); });
  std::thread closer([&] {
    PJLMonClosePort(handle_);
    SetEvent(closed);
  });
  closer.join();
  handle_ = nullptr;
  zv::testpoint::SetForTests(kPortWaitingForStatusThreads, nullptr);
  EXPECT_TRUE(once.load()) << "the status thread left";
  EXPECT_FALSE(closedFirst.load()) << "ClosePort returned before its status thread";
  zv::testpoint::SetForTests(kStatusThreadLeft, nullptr);
  CloseHandle(closed);
  CloseHandle(waiting);
}

TEST_F(PortTable, OpenTwiceAndBadMonitors) {
  Open(u"IP_127.0.0.1");
  HANDLE second = nullptr;
  EXPECT_FALSE(PJLMon2OpenPortEx(nullptr, nullptr, port_.data(), printer_.data(), &second,
                                 zv::printmonitor::TcpPortMonitor()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  MONITOR2 lacking = *zv::printmonitor::TcpPortMonitor();
  lacking.pfnReadPort = nullptr;
  std::u16string other = u"IP_OTHER";
  EXPECT_FALSE(PJLMon2OpenPortEx(nullptr, nullptr, other.data(), printer_.data(), &second, &lacking));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINT_MONITOR));
  EXPECT_FALSE(PJLMonClosePort(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A handle that is no port record is refused before anything of it is read.
  DWORD notAPort[64] = {};
  EXPECT_FALSE(PJLMonClosePort(notAPort));
}

TEST_F(PortTable, DataFromThePort) {
  Open(u"IP_127.0.0.1");
  // The monitor's own name: 9 characters reported, copied only when it fits.
  char16_t name[16] = {};
  DWORD returned = 0;
  std::u16string value = u"GetLangMonitor";
  EXPECT_TRUE(PJLMonGetPrinterDataFromPort(handle_, 0, value.data(), nullptr, 0, reinterpret_cast<LPWSTR>(name), 10,
                                           &returned));
  EXPECT_EQ(returned, 9u);
  EXPECT_EQ(name[0], 0);
  EXPECT_TRUE(PJLMonGetPrinterDataFromPort(handle_, 0, value.data(), nullptr, 0, reinterpret_cast<LPWSTR>(name), 20,
                                           &returned));
  EXPECT_EQ(std::u16string(name), u"VQPJL.DLL");

  // Both memory values, from INFO CONFIG and INFO MEMORY through the status
  // thread, once its probe found the port bidirectional.
  for (int i = 0; i < 400 && !HasPortFlags(ini_, PP_BIDI); ++i) ::usleep(5000);
  ASSERT_TRUE(HasPortFlags(ini_, PP_BIDI));
  struct Case {
    std::u16string name;
    DWORD expected;
  };
  for (const Case& c : {Case{u"Installed Memory", 134217728u}, Case{u"Available Memory", 100663296u}}) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    DWORD memory = 0;
    returned = 0;
    std::u16string n = c.name;
    EXPECT_TRUE(PJLMonGetPrinterDataFromPort(handle_, 0, n.data(), nullptr, 0, reinterpret_cast<LPWSTR>(&memory), 4,
                                             &returned))
        << GetLastError();
    EXPECT_EQ(returned, 4u);
    EXPECT_EQ(memory, c.expected);
  }
  // A value it does not know.
  std::u16string unknown = u"Colour";
  EXPECT_FALSE(PJLMonGetPrinterDataFromPort(handle_, 0, unknown.data(), nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PortTable, MemoryProbeWithoutBidiWritesNothing) {
  Open(u"IP_127.0.0.1");
  StopStatusThread();
  ClearPortFlags(ini_, PP_BIDI);
  size_t before = device_->ReceivedLast().size();
  DWORD memory = 0, returned = 0;
  std::u16string n = u"Installed Memory";
  EXPECT_FALSE(PJLMonGetPrinterDataFromPort(handle_, 0, n.data(), nullptr, 0, reinterpret_cast<LPWSTR>(&memory), 4,
                                            &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ::usleep(50000);
  EXPECT_EQ(device_->ReceivedLast().size(), before);
}

TEST_F(PortTable, DeviceIdsDecideReadiness) {
  struct Case {
    const char* name;
    std::string id;  // the device id the control channel answers
    pjl_device::ControlMode mode;
    BOOL ready;
    bool noBidi;
  };
  const Case cases[] = {
      {"PJL and PCLXL", "MFG:Morvade;CMD:PJL,PCLXL;MDL:Q;", pjl_device::ControlMode::kAnswer, TRUE, false},
      {"only PCL", "MFG:Morvade;COMMAND SET:PCL;MDL:Q;", pjl_device::ControlMode::kAnswer, FALSE, true},
      {"no command set", "MFG:Morvade;MDL:Q;", pjl_device::ControlMode::kAnswer, FALSE, false},
      {"CMDX is no command set", "MFG:Morvade;CMDX:PJL;", pjl_device::ControlMode::kAnswer, FALSE, false},
      {"the later key counts", "CMD:PCL;COMMAND SET:PJL;", pjl_device::ControlMode::kAnswer, TRUE, false},
      {"no answer", "", pjl_device::ControlMode::kError, FALSE, false},
  };
  Open(u"IP_127.0.0.1");
  StopStatusThread();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->SetDeviceId(c.id);
    device_->SetControlMode(c.mode, 5);
    // The cached answer is bypassed: the probe asks the device again.
    LastProbedPort = nullptr;
    EXPECT_EQ(ProbePjlReadiness(ini_), c.ready);
    EXPECT_EQ(HasPortFlags(ini_, PP_NO_BIDI), c.noBidi);
  }
  // Settings and port kinds that decide without asking the device.
  SetDword(u"ForceBidi", 7);
  EXPECT_TRUE(ProbePjlReadiness(ini_));
  SetDword(u"ForceBidi", 0);
  EXPECT_FALSE(ProbePjlReadiness(ini_));
  EXPECT_TRUE(HasPortFlags(ini_, PP_NO_BIDI));
}

TEST_F(PortTable, ComPortIsNeverReady) {
  Open(u"COM2:");
  EXPECT_FALSE(ProbePjlReadiness(ini_));
  EXPECT_TRUE(HasPortFlags(ini_, PP_NO_BIDI));
}

TEST_F(PortTable, PortEventNamesAndLengths) {
  EnsureAttached();
  std::u16string name39(39, u'P'), name40(40, u'P');
  EXPECT_TRUE(CreatePortEvent(name39.c_str()));
  EXPECT_FALSE(CreatePortEvent(name40.c_str()));
  EXPECT_TRUE(DeletePortEvent(name39.c_str()));
  EXPECT_FALSE(SignalPortEvent(u"NOPE"));
}

// Run in a child process: waits on the port's named event, which the parent
// signalled; the child may wait but not change it.
TEST(PortEventChild, WaitsOnTheParentsEvent) {
  if (!InChild()) GTEST_SKIP() << "run by PortTable.PortEventWaitedOnByAnotherProcess";
  HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, u"Sem.Morvade.Quel.Langmonitor.Port.IP_127.0.0.1");
  ASSERT_NE(h, nullptr) << GetLastError();
  EXPECT_EQ(WaitForSingleObject(h, 2000), WAIT_OBJECT_0);
  EXPECT_FALSE(ResetEvent(h));
  CloseHandle(h);
}

TEST_F(PortTable, PortEventWaitedOnByAnotherProcess) {
  Open(u"IP_127.0.0.1");
  // The probe found the device answering: the port's event is signalled.
  LastProbedPort = nullptr;
  ASSERT_TRUE(ProbePjlReadiness(ini_));
  EXPECT_EQ(zvtest::RunSelfInChild("PortEventChild.WaitsOnTheParentsEvent"), 0);
}

}  // namespace
