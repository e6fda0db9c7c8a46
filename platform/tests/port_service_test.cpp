#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/printmonitor.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "loopback_listener.h"

namespace {

namespace stdfs = std::filesystem;
using zv::printmonitor::JobState;
using zv::printmonitor::PortEvent;

// A printer's raw port on loopback: takes connections one after another and
// keeps what each brought. The first connection can be cut after some bytes,
// and reading can be held back for a while.
class Peer {
 public:
  size_t cutFirstAfter = 0;           // 0: never
  std::atomic<int> holdMs{0};         // real ms before reading each connection

  // A small window, as a printer has: what is not read stays with the sender.
  Peer() : listener_(true, 128 * 1024) {}
  void Start() {
    thread_ = std::thread([this] { Run(); });
  }
  ~Peer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::u16string Address() const { return listener_.Address(); }
  std::vector<std::string> Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  size_t Total() {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& r : received_) n += r.size();
    return n;
  }

 private:
  void Run() {
    int count = 0;
    while (!stop_) {
      pollfd p{listener_.fd, POLLIN, 0};
      if (::poll(&p, 1, 10) != 1) continue;
      int c = ::accept(listener_.fd, nullptr, nullptr);
      size_t index;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        index = received_.size();
        received_.emplace_back();
      }
      bool cut = count++ == 0 && cutFirstAfter > 0;
      if (holdMs > 0) {
        // Held back from the moment the first bytes come.
        pollfd first{c, POLLIN, 0};
        ::poll(&first, 1, 60000);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs.load()));
      }
      char b[65536];
      for (;;) {
        pollfd q{c, POLLIN, 0};
        if (stop_) break;
        if (::poll(&q, 1, 10) != 1) {
          // A later connection means this one is over.
          std::lock_guard<std::mutex> lock(mutex_);
          if (::poll(&p, 1, 0) == 1) break;
          continue;
        }
        size_t want = sizeof b;
        if (cut) {
          std::lock_guard<std::mutex> lock(mutex_);
          want = std::min(want, cutFirstAfter - received_[index].size());
        }
        ssize_t n = ::recv(c, b, want, 0);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        received_[index].append(b, static_cast<size_t>(n));
        if (cut && received_[index].size() >= cutFirstAfter) {
          linger l{1, 0};
          ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);  // reset
          break;
        }
      }
      ::close(c);
    }
  }

  zvtest::LoopbackListener listener_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> received_;
};

class PortServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    threads_ = zv::threads::RunningCount();
    stdfs::path system = zv::fs::ToHostPath(u"C:\\Windows\\System32");
    stdfs::create_directories(system);
    stdfs::copy_file(ZV_PASSLM_PATH, system / "ZvPassLm.DLL", stdfs::copy_options::overwrite_existing);
    MONITOR_INFO_2W info{const_cast<LPWSTR>(u"Zv Pass LM"), nullptr, const_cast<LPWSTR>(u"ZvPassLm.DLL")};
    AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));  // may be there from an earlier case
    zv::spooler::AddPrinterDriver(u"Zv Monitored", u"ZVM.DLL", u"ZVM.XML", u"ZVMUI.DLL", {});
    ASSERT_TRUE(zv::printmonitor::SetDriverMonitor(u"Zv Monitored", u"Zv Pass LM"));
  }
  void TearDown() override {
    zv::printmonitor::StopPortService();
    EXPECT_TRUE(zv::threads::WaitForRunningCount(threads_, 10000));
    for (const auto& p : printers_) zv::spooler::DeletePrinter(p);
  }

  void AddPrinter(const std::u16string& printer, const std::u16string& port, const Peer& peer) {
    ASSERT_TRUE(zv::printmonitor::AddTcpPort(port, peer.Address(), u""));
    ASSERT_TRUE(zv::spooler::AddPrinter(printer, u"Zv Monitored", port));
    printers_.push_back(printer);
  }

  DWORD Print(const std::u16string& printer, const std::string& data) {
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(printer.c_str(), &h, nullptr));
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD n = 0;
    EXPECT_TRUE(WritePrinter(h, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &n));
    EXPECT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
    return id;
  }

  void Listen(zv::printmonitor::ServiceOptions& o) {
    o.listener = [this](const PortEvent& e) {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(e);
    };
  }
  std::vector<JobState> StatesOf(DWORD job) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<JobState> out;
    for (const auto& e : events_)
      if (e.jobId == job) out.push_back(e.state);
    return out;
  }
  bool WaitFor(const std::function<bool()>& done, int realMs = 10000) {
    for (int i = 0; i < realMs / 5; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  bool Printed(DWORD job) {
    zv::spooler::JobRecord r;
    return zv::spooler::FindJob(job, &r) && !r.queued && (r.status & JOB_STATUS_PRINTED);
  }
  DWORD Queued(const std::u16string& printer) {
    HANDLE h = nullptr;
    OpenPrinterW(printer.c_str(), &h, nullptr);
    BYTE buffer[4096];
    DWORD needed = 0, returned = 0;
    EnumJobsW(h, 0, 100, 1, buffer, sizeof buffer, &needed, &returned);
    ClosePrinter(h);
    return returned;
  }

  size_t threads_ = 0;
  std::vector<std::u16string> printers_;
  std::mutex mutex_;
  std::vector<PortEvent> events_;
  zv::clock::ScopedSpeed speed_{50};
};

TEST_F(PortServiceTest, JobsGoWholeAndInOrderAndArePrintedWhenEjected) {
  struct Case {
    const char16_t* port;
    bool ejectedByMonitor;  // the pass-through monitor ejects at EndDocPort on USB ports
  } cases[] = {{u"USB001", true}, {u"IP_127.0.0.1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.port));
    Peer peer;
    peer.Start();
    std::u16string printer = std::u16string(u"Zv Service ") + c.port;
    AddPrinter(printer, c.port, peer);
    DWORD a = Print(printer, "first job");
    DWORD b = Print(printer, std::string(300000, 'b'));
    EXPECT_EQ(Queued(printer), 2u);
    zv::printmonitor::ServiceOptions o;
    o.confirmWait = 3600000;  // the printer's reports decide here
    Listen(o);
    ASSERT_TRUE(zv::printmonitor::StartPortService(o));
    auto sent = [&](DWORD job) {
      auto s = StatesOf(job);
      return std::find(s.begin(), s.end(), JobState::SentToPrinter) != s.end();
    };
    ASSERT_TRUE(WaitFor([&] { return sent(a); }));
    if (!c.ejectedByMonitor) {
      // The next job waits for the printer's verdict on the first.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_FALSE(Printed(a));
      EXPECT_EQ(Queued(printer), 2u);
      EXPECT_EQ(peer.Total(), 9u);
      HANDLE h;
      OpenPrinterW(printer.c_str(), &h, nullptr);
      EXPECT_TRUE(SetJobW(h, a, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
      ASSERT_TRUE(WaitFor([&] { return Printed(a) && sent(b); }));
      EXPECT_FALSE(Printed(b));
      EXPECT_TRUE(SetJobW(h, b, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
      ClosePrinter(h);
    }
    // A job's record says printed just before its "printed" event is told.
    auto told = [&](DWORD job) {
      const std::vector<JobState> states = StatesOf(job);
      return !states.empty() && states.back() == JobState::Printed;
    };
    ASSERT_TRUE(WaitFor([&] { return Printed(a) && Printed(b) && told(a) && told(b); }));
    // The printer may still be reading the last bytes the port sent.
    ASSERT_TRUE(WaitFor([&] { return peer.Total() >= 9u + 300000u; }));
    std::vector<std::string> got = peer.Connections();
    ASSERT_EQ(got.size(), 1u);  // one line kept for both jobs
    EXPECT_EQ(got[0], "first job" + std::string(300000, 'b'));
    EXPECT_EQ(Queued(printer), 0u);
    EXPECT_EQ(StatesOf(a), (std::vector<JobState>{JobState::Printing, JobState::SentToPrinter, JobState::Printed}));
    EXPECT_EQ(StatesOf(b), (std::vector<JobState>{JobState::Printing, JobState::SentToPrinter, JobState::Printed}));
    zv::printmonitor::StopPortService();
    // The printer had both whole: their spool files are gone.
    EXPECT_FALSE(std::filesystem::exists(zv::spooler::JobFilePath(a)));
    EXPECT_FALSE(std::filesystem::exists(zv::spooler::JobFilePath(b)));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.clear();
    }
  }
}

// A printer that never reports the end of a job: once the report is overdue
// the next job goes, but a job is printed only when the monitor ejects it
// (as it does at its end-of-job, its time-outs or the next job's start).
TEST_F(PortServiceTest, JobsOfAPrinterThatNeverReportsWaitForTheMonitorWithoutHoldingUpTheNext) {
  Peer peer;
  peer.Start();
  AddPrinter(u"Zv Service Silent", u"IP_127.0.0.2", peer);
  DWORD a = Print(u"Zv Service Silent", "one");
  DWORD b = Print(u"Zv Service Silent", "two");
  zv::printmonitor::ServiceOptions o;
  o.confirmWait = 2000;
  Listen(o);
  ASSERT_TRUE(zv::printmonitor::StartPortService(o));
  auto sent = [&](DWORD job) {
    auto s = StatesOf(job);
    return std::find(s.begin(), s.end(), JobState::SentToPrinter) != s.end();
  };
  // The listener is told after the spooler's record changes.
  auto told = [&](DWORD job) {
    const std::vector<JobState> states = StatesOf(job);
    return !states.empty() && states.back() == JobState::Printed;
  };
  ASSERT_TRUE(WaitFor([&] { return sent(a) && sent(b) && peer.Total() >= 6u; }));
  std::vector<std::string> got = peer.Connections();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "onetwo");
  // No report came for either: both stay queued, sent to the printer.
  EXPECT_FALSE(Printed(a));
  EXPECT_FALSE(Printed(b));
  EXPECT_EQ(Queued(u"Zv Service Silent"), 2u);
  // The monitor ejects them: printed.
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Zv Service Silent", &h, nullptr));
  EXPECT_TRUE(SetJobW(h, a, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
  ASSERT_TRUE(WaitFor([&] { return Printed(a) && told(a); }));
  EXPECT_FALSE(Printed(b));
  EXPECT_TRUE(SetJobW(h, b, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
  ClosePrinter(h);
  ASSERT_TRUE(WaitFor([&] { return Printed(b) && told(b); }));
  EXPECT_EQ(Queued(u"Zv Service Silent"), 0u);
  EXPECT_EQ(StatesOf(a), (std::vector<JobState>{JobState::Printing, JobState::SentToPrinter, JobState::Printed}));
  EXPECT_EQ(StatesOf(b), (std::vector<JobState>{JobState::Printing, JobState::SentToPrinter, JobState::Printed}));
  zv::printmonitor::StopPortService();
}

// A job file that lost bytes after the job was spooled is never sent as the
// job: the job leaves the queue in error, saying why, and the next job goes.
TEST_F(PortServiceTest, ATruncatedJobFileIsNotSent) {
  Peer peer;
  peer.Start();
  const std::u16string printer = u"Zv Service Truncated";
  AddPrinter(printer, u"USB002", peer);
  DWORD cut = Print(printer, std::string(1000, 'c'));
  DWORD next = Print(printer, "next job");
  stdfs::resize_file(zv::spooler::JobFilePath(cut), 100);
  zv::printmonitor::ServiceOptions o;
  Listen(o);
  ASSERT_TRUE(zv::printmonitor::StartPortService(o));
  ASSERT_TRUE(WaitFor([&] { return Printed(next); }));
  zv::spooler::JobRecord r;
  ASSERT_TRUE(zv::spooler::FindJob(cut, &r));
  EXPECT_FALSE(r.queued);
  EXPECT_TRUE(r.status & JOB_STATUS_ERROR);
  EXPECT_FALSE(r.status & JOB_STATUS_PRINTED);
  EXPECT_NE(r.problem.find("truncated"), std::string::npos) << r.problem;
  EXPECT_EQ(StatesOf(cut), (std::vector<JobState>{JobState::Printing, JobState::Error}));
  EXPECT_FALSE(stdfs::exists(zv::spooler::JobFilePath(cut)));
  ASSERT_TRUE(WaitFor([&] { return peer.Total() >= 8u; }));
  for (const std::string& c : peer.Connections()) EXPECT_EQ(c.find('c'), std::string::npos);
}

// A job left to the monitor when the service stops (the next job went, so
// it was left) stays queued for the next start.
TEST_F(PortServiceTest, AJobLeftToTheMonitorStaysQueuedWhenTheServiceStops) {
  Peer peer;
  peer.Start();
  AddPrinter(u"Zv Service Silent Stop", u"IP_127.0.0.3", peer);
  DWORD a = Print(u"Zv Service Silent Stop", "one");
  DWORD b = Print(u"Zv Service Silent Stop", "two");
  zv::printmonitor::ServiceOptions o;
  o.confirmWait = 2000;
  Listen(o);
  ASSERT_TRUE(zv::printmonitor::StartPortService(o));
  ASSERT_TRUE(WaitFor([&] {
    auto s = StatesOf(b);
    return std::find(s.begin(), s.end(), JobState::SentToPrinter) != s.end();
  }));
  zv::printmonitor::StopPortService();
  EXPECT_EQ(Queued(u"Zv Service Silent Stop"), 2u);
  for (DWORD id : {a, b}) {
    EXPECT_FALSE(Printed(id));
    zv::spooler::JobRecord r;
    ASSERT_TRUE(zv::spooler::FindJob(id, &r));
    EXPECT_EQ(r.status & (JOB_STATUS_PRINTING | JOB_STATUS_PRINTED), 0u) << id;
  }
}

// A printer that does not report takes the first job and the first byte of
// the next, then resets the line, throwing away what it had not read. The
// second job must not be left to the monitor (which would eject it unread)
// but sent again, whole, on a new line.
TEST_F(PortServiceTest, AJobOfASilentPrinterThatResetsTheLineBeforeReadingItIsSentAgain) {
  Peer peer;
  peer.cutFirstAfter = 4;  // "one" and the "t" of "two"
  peer.Start();
  const std::u16string printer = u"Zv Service Silent Reset";
  AddPrinter(printer, u"IP_127.0.0.4", peer);
  DWORD a = Print(printer, "one");
  DWORD b = Print(printer, "two");
  zv::printmonitor::ServiceOptions o;
  o.confirmWait = 2000;
  o.retryPause = 200;
  o.drainTime = 50000;  // far beyond the printer's reset after its last read
  Listen(o);
  ASSERT_TRUE(zv::printmonitor::StartPortService(o));
  ASSERT_TRUE(WaitFor([&] {
    std::vector<std::string> got = peer.Connections();
    auto s = StatesOf(b);
    return got.size() == 2 && got[1] == "two" &&
           std::count(s.begin(), s.end(), JobState::SentToPrinter) == 2;
  }, 30000)) << peer.Connections().size() << " " << StatesOf(a).size() << " " << StatesOf(b).size();
  EXPECT_EQ(peer.Connections()[0], "onet");
  std::vector<JobState> first = StatesOf(a), second = StatesOf(b);
  EXPECT_EQ(std::count(first.begin(), first.end(), JobState::Restarted), 0);
  EXPECT_EQ(std::count(second.begin(), second.end(), JobState::Restarted), 1);
  // The monitor ejects both: printed, once each.
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(printer.c_str(), &h, nullptr));
  EXPECT_TRUE(SetJobW(h, a, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
  EXPECT_TRUE(SetJobW(h, b, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
  ClosePrinter(h);
  ASSERT_TRUE(WaitFor([&] { return Printed(a) && Printed(b); }));
  EXPECT_EQ(Queued(printer), 0u);
}

TEST_F(PortServiceTest, AJobWhoseLineBrokeIsSentAgainFromItsStartAndEjectionsOfTheCutCopyDoNotCount) {
  Peer peer;
  peer.cutFirstAfter = 1 << 20;
  peer.Start();
  AddPrinter(u"Zv Service Cut", u"USB002", peer);
  std::string data;
  for (int i = 0; i < (8 << 20); ++i) data += static_cast<char>('a' + i % 26);
  zv::printmonitor::ServiceOptions o;
  o.retryPause = 200;
  Listen(o);
  ASSERT_TRUE(zv::printmonitor::StartPortService(o));
  DWORD job = Print(u"Zv Service Cut", data);
  ASSERT_TRUE(WaitFor([&] { return Printed(job) && peer.Connections().size() == 2 && peer.Connections()[1].size() == data.size(); }));
  std::vector<std::string> got = peer.Connections();
  EXPECT_EQ(got[0], data.substr(0, 1 << 20));  // the cut copy
  EXPECT_TRUE(got[1] == data);                 // whole, from its start
  std::vector<JobState> states = StatesOf(job);
  EXPECT_EQ(std::count(states.begin(), states.end(), JobState::Restarted), 1);
  EXPECT_EQ(std::count(states.begin(), states.end(), JobState::Printed), 1);
  EXPECT_EQ(states.back(), JobState::Printed);
}

TEST_F(PortServiceTest, AWriteThatTimesOutMarksTheJobInErrorAndGoesOn) {
  Peer peer;
  peer.holdMs = 3500;  // 175 s of the platform clock: past the 60-s write time-out
  peer.Start();
  AddPrinter(u"Zv Service Slow", u"USB003", peer);
  std::string data(16 << 20, 'z');
  zv::printmonitor::ServiceOptions o;
  o.retryPause = 100;
  Listen(o);
  ASSERT_TRUE(zv::printmonitor::StartPortService(o));
  DWORD job = Print(u"Zv Service Slow", data);
  ASSERT_TRUE(WaitFor([&] { return Printed(job) && peer.Total() == data.size(); }, 60000));
  std::vector<JobState> states = StatesOf(job);
  EXPECT_NE(std::find(states.begin(), states.end(), JobState::Error), states.end());
  zv::spooler::JobRecord r;
  ASSERT_TRUE(zv::spooler::FindJob(job, &r));
  EXPECT_EQ(r.status & JOB_STATUS_ERROR, 0u);
}

TEST_F(PortServiceTest, PrinterDataThePrinterLacksIsAskedOfTheLanguageMonitor) {
  Peer peer;
  peer.Start();
  AddPrinter(u"Zv Service Data", u"USB004", peer);
  HANDLE h;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Zv Service Data", &h, &all));
  DWORD type = 0, value = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(h, u"Installed Memory", &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));  // no monitor loaded yet
  ASSERT_TRUE(zv::printmonitor::StartPortService());
  zv::printmonitor::LoadedMonitor m;
  EXPECT_TRUE(zv::printmonitor::FindLanguageMonitor(u"usb004", &m));
  EXPECT_EQ(GetPrinterDataW(h, u"Installed Memory", &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(value, 256u);
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(GetPrinterDataW(h, u"Unknown Value", &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  DWORD set = 7;
  ASSERT_EQ(SetPrinterDataW(h, u"Installed Memory", REG_DWORD, reinterpret_cast<LPBYTE>(&set), 4), 0u);
  EXPECT_EQ(GetPrinterDataW(h, u"Installed Memory", &type, reinterpret_cast<LPBYTE>(&value), 4, &needed), 0u);
  EXPECT_EQ(value, 7u);  // the printer's own data come first
  ClosePrinter(h);

  HMODULE lm = GetModuleHandleW(u"ZvPassLm.DLL");
  ASSERT_NE(lm, nullptr);
  auto shutdowns = reinterpret_cast<int (*)()>(GetProcAddress(lm, "ZvPassLmShutdowns"));
  auto closes = reinterpret_cast<int (*)()>(GetProcAddress(lm, "ZvPassLmCloses"));
  int s0 = shutdowns(), c0 = closes();
  HMODULE keep = LoadLibraryW(u"C:\\Windows\\System32\\ZvPassLm.DLL");  // to read the counts after the stop
  zv::printmonitor::StopPortService();
  EXPECT_EQ(shutdowns(), s0 + 1);
  EXPECT_EQ(closes(), c0 + 1);
  EXPECT_FALSE(zv::printmonitor::FindLanguageMonitor(u"USB004", nullptr));
  FreeLibrary(keep);
}

TEST_F(PortServiceTest, PortStatusIsKeptPerPortAndReported) {
  Peer peer;
  peer.Start();
  AddPrinter(u"Zv Service Status", u"USB005", peer);
  zv::printmonitor::ServiceOptions o;
  Listen(o);
  ASSERT_TRUE(zv::printmonitor::StartPortService(o));
  PORT_INFO_3W info{PORT_STATUS_PAPER_JAM, nullptr, PORT_STATUS_TYPE_ERROR};
  ASSERT_TRUE(SetPortW(nullptr, u"USB005", 3, reinterpret_cast<LPBYTE>(&info)));
  zv::spooler::PortStatus s = zv::spooler::GetPortStatus(u"usb005");
  EXPECT_EQ(s.status, PORT_STATUS_PAPER_JAM);
  EXPECT_EQ(s.severity, PORT_STATUS_TYPE_ERROR);
  EXPECT_EQ(zv::spooler::GetPortStatus(u"USB001").changes, 0u);
  info = {0, nullptr, 0};
  ASSERT_TRUE(SetPortW(nullptr, u"USB005", 3, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(zv::spooler::GetPortStatus(u"USB005").changes, 2u);
  std::lock_guard<std::mutex> lock(mutex_);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].portStatus, PORT_STATUS_PAPER_JAM);
  EXPECT_EQ(events_[1].portStatus, 0u);
  EXPECT_FALSE(SetPortW(nullptr, u"NOPORT", 3, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  EXPECT_FALSE(SetPortW(nullptr, u"USB005", 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

}  // namespace
