// Two ports on two printers: while one port's printer takes nothing (its
// line holds every write until the test lets it go), the other port's jobs
// are sent and retired on their printer's end-of-job reports. No timing is
// judged: the held port is let go only once the other port's jobs ended, and
// the waits are hang guards far above a normal run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "monitor_fixture.h"
#include "port_fixture.h"
#include "pjl_device/device.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"
#include "tool_client.h"

namespace {

using namespace monitor_test;

// The held port's line: while closed, every write waits at it.
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool open = true;
  int waiting = 0;
};
Gate g_gate;

BOOL HeldWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  {
    std::unique_lock<std::mutex> l(g_gate.mu);
    ++g_gate.waiting;
    g_gate.cv.notify_all();
    g_gate.cv.wait(l, [] { return g_gate.open; });
    --g_gate.waiting;
  }
  return zv::printmonitor::TcpPortMonitor()->pfnWritePort(hPort, pBuffer, cbBuf, pcbWritten);
}

void CloseGate() {
  std::lock_guard<std::mutex> l(g_gate.mu);
  g_gate.open = false;
}

void OpenGate() {
  std::lock_guard<std::mutex> l(g_gate.mu);
  g_gate.open = true;
  g_gate.cv.notify_all();
}

// Waits (hang guard) until a write waits at the closed gate.
bool WriteHeld() {
  std::unique_lock<std::mutex> l(g_gate.mu);
  return g_gate.cv.wait_for(l, std::chrono::seconds(60), [] { return g_gate.waiting > 0; });
}

// A printer, its simulator and its port, opened through the monitor.
struct Line {
  std::unique_ptr<pjl_device::Device> device;
  std::u16string port, printer;
  HANDLE handle = nullptr;
  IniPort* ini = nullptr;

  void Open(const std::u16string& portName, const std::u16string& printerName, const MONITOR2* below) {
    port = portName;
    printer = printerName;
    StartPrinterOnSimulator(port, printer, {}, &device);
    if (::testing::Test::HasFatalFailure()) return;
    for (const char16_t* name : {u"OwnJob", u"DelayEnd"}) SetPrinterDword(name, 1);
    SetPrinterDword(u"Watchdog", 0);
    MONITOR2 table = *below;
    ASSERT_TRUE(PJLMon2OpenPortEx(nullptr, nullptr, port.data(), printer.data(), &handle, &table))
        << GetLastError();
    ini = static_cast<IniPort*>(handle);
  }
  void Close() {
    if (handle) PJLMonClosePort(handle);
    handle = nullptr;
    if (device) device->Stop();
    zv::spooler::DeletePrinter(printer);
  }
  void SetPrinterDword(const char16_t* name, DWORD v) { SetPrinterDwordOf(printer, name, v); }
  // An ended spooler job of the printer, as the spooler hands it to the port.
  DWORD SpoolJob() {
    HANDLE h = nullptr;
    if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return 0;
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(u"doc");
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    WritePrinter(h, const_cast<char*>("x"), 1, &written);
    EndDocPrinter(h);
    ClosePrinter(h);
    return id;
  }
  BOOL StartDoc(DWORD id) {
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(u"doc");
    return PJLMonStartDocPort(handle, printer.data(), id, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  BOOL Write(const std::string& data) {
    DWORD written = 0;
    return PJLMonWritePort(handle, reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())),
                           static_cast<DWORD>(data.size()), &written);
  }
  // Waits (hang guard) until the printer's end-of-job report retired every
  // listed job.
  bool Retired() {
    for (int i = 0; i < 12000; ++i) {
      EnterCriticalSection(&g_csPortList);
      bool none = ini->pJobList.load() == nullptr;
      LeaveCriticalSection(&g_csPortList);
      if (none) return true;
      ::usleep(5000);
    }
    return false;
  }
  // The printer's queued jobs.
  DWORD Queued() {
    HANDLE h = nullptr;
    if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return 1000;
    BYTE buffer[4096];
    DWORD needed = 0, returned = 0;
    EnumJobsW(h, 0, 100, 1, buffer, sizeof buffer, &needed, &returned);
    ClosePrinter(h);
    return returned;
  }
};

class PortIsolation : public MonitorTest {
 protected:
  void TearDown() override {
    OpenGate();
    held_.Close();
    going_.Close();
    MonitorTest::TearDown();
  }
  Line held_, going_;
};

// Where the held port's job waits: at its job header (the first WritePort)
// or at its end-of-job line (EndDocPort).
TEST_F(PortIsolation, AHeldPortHoldsUpNoOtherPort) {
  MONITOR2 heldTable = *zv::printmonitor::TcpPortMonitor();
  heldTable.pfnWritePort = &HeldWritePort;
  ASSERT_NO_FATAL_FAILURE(held_.Open(u"IP_HELD", u"Held Printer", &heldTable));
  ASSERT_NO_FATAL_FAILURE(going_.Open(u"IP_GOING", u"Going Printer", zv::printmonitor::TcpPortMonitor()));

  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "held at the end-of-job line" : "held at the job header");
    DWORD heldId = held_.SpoolJob();
    ASSERT_NE(heldId, 0u);
    ASSERT_TRUE(held_.StartDoc(heldId));
    if (atEnd) {
      ASSERT_TRUE(held_.Write("HELD\f"));
    }
    CloseGate();
    std::thread heldJob([&] {
      if (!atEnd) held_.Write("HELD\f");
      PJLMonEndDocPort(held_.handle);
    });
    ASSERT_TRUE(WriteHeld());

    // The other port's jobs, each retired on its printer's report.
    std::packaged_task<int()> jobs([&] {
      int retired = 0;
      for (int i = 0; i < 3; ++i) {
        DWORD id = going_.SpoolJob();
        if (!id || !going_.StartDoc(id)) break;
        bool wrote = going_.Write("GOING " + std::to_string(i) + "\f");
        PJLMonEndDocPort(going_.handle);
        if (!wrote || !going_.Retired()) break;
        ++retired;
      }
      return retired;
    });
    std::future<int> done = jobs.get_future();
    std::thread going(std::move(jobs));
    // Hang guard: a port held by the other cannot finish; the held port is
    // let go then so that both threads end.
    bool finished = done.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    EXPECT_TRUE(finished) << "the held port held up the other port";
    OpenGate();
    going.join();
    heldJob.join();
    EXPECT_EQ(done.get(), 3);
    EXPECT_EQ(going_.Queued(), 0u);
    // The held port goes on once its printer takes data again.
    EXPECT_TRUE(held_.Retired());
    EXPECT_EQ(held_.Queued(), 0u);
  }
}

}  // namespace
