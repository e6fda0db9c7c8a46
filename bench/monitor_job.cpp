// A 64 MB job through the language monitor and the raw TCP port monitor to
// the PJL printer simulator, against a plain loopback socket copy of the
// same bytes in the same run. The counter "ratio" is the monitor path's
// throughput over the plain copy's (the target is at least 0.9).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "monitor.h"
#include "pjl_device/device.h"
#include "pjl_device/net.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr size_t kJob = 64u << 20;
const std::string kChunk(1 << 16, 'x');

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The bytes of the job into a socket whose peer only reads them.
double PlainCopy(int listener, uint16_t port) {
  std::thread sink([&] {
    int c = pjl_device::net::AcceptWithin(listener, 5000ms);
    char buf[65536];
    while (::recv(c, buf, sizeof buf, 0) > 0) {
    }
    ::close(c);
  });
  Clock::time_point start = Clock::now();
  int fd = pjl_device::net::Connect("127.0.0.1", port);
  for (size_t s = 0; s < kJob; s += kChunk.size()) pjl_device::net::SendAll(fd, kChunk.data(), kChunk.size(), 5000ms);
  ::shutdown(fd, SHUT_WR);
  sink.join();
  ::close(fd);
  return Seconds(start);
}

void MonitorJob(benchmark::State& state) {
  MonitorProcessAttach(nullptr);
  pjl_device::DeviceOptions o;
  o.page_time = 0ms;
  o.use_ghostscript = false;
  pjl_device::Device dev(o);
  std::string error;
  if (!dev.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::u16string portName = u"IP_127.0.0.1", printer = u"Bench Printer";
  namespace pm = zv::printmonitor;
  pm::AddTcpPort(portName, zv::Utf8ToUtf16("127.0.0.1:" + std::to_string(dev.data_port())),
                 zv::Utf8ToUtf16("127.0.0.1:" + std::to_string(dev.control_port())));
  zv::spooler::AddPrinterDriver(u"Bench Driver", u"zvdrv.dll", u"zvdrv.dat", u"zvui.dll", {});
  pm::SetDriverMonitor(u"Bench Driver", u"VQ Language Monitor");
  zv::spooler::AddPrinter(printer, u"Bench Driver", portName);
  {
    // Named jobs: the printer records each at its end of job.
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{};
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    const DWORD one = 1;
    if (OpenPrinterW(printer.c_str(), &h, &defaults)) {
      SetPrinterDataW(h, u"OwnJob", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
      ClosePrinter(h);
    }
  }
  HANDLE port = nullptr;
  if (!PJLMon2OpenPortEx(nullptr, nullptr, portName.data(), printer.data(), &port, pm::TcpPortMonitor())) {
    state.SkipWithError("the port did not open");
    return;
  }
  uint16_t plainPort = 0;
  int listener = pjl_device::net::Listen(0, &plainPort, &error);

  double monitorSeconds = 0, plainSeconds = 0;
  size_t jobs = 0;
  DWORD id = 0;
  for (auto _ : state) {
    plainSeconds += PlainCopy(listener, plainPort);
    Clock::time_point start = Clock::now();
    std::u16string document = u"bench";
    DOC_INFO_1W doc{document.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
    if (!PJLMonStartDocPort(port, printer.data(), ++id, 1, reinterpret_cast<LPBYTE>(&doc))) {
      state.SkipWithError("StartDocPort failed");
      break;
    }
    for (size_t s = 0; s < kJob;) {
      DWORD n = 0;
      if (!PJLMonWritePort(port, reinterpret_cast<LPBYTE>(const_cast<char*>(kChunk.data())),
                           static_cast<DWORD>(kChunk.size()), &n)) {
        state.SkipWithError("WritePort failed");
        break;
      }
      s += n;
    }
    PJLMonEndDocPort(port);
    // The job counts once the printer has all of it.
    if (!dev.WaitForJobs(++jobs, 120s)) {
      state.SkipWithError(("the printer did not record the job\n" + dev.Dump()).c_str());
      break;
    }
    monitorSeconds += Seconds(start);
  }
  PJLMonClosePort(port);
  dev.Stop();
  ::close(listener);
  zv::spooler::DeletePrinter(printer);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kJob));
  state.counters["plain_MBps"] = plainSeconds > 0 ? state.iterations() * (kJob >> 20) / plainSeconds : 0;
  state.counters["monitor_MBps"] = monitorSeconds > 0 ? state.iterations() * (kJob >> 20) / monitorSeconds : 0;
  state.counters["ratio"] = monitorSeconds > 0 ? plainSeconds / monitorSeconds : 0;
}
BENCHMARK(MonitorJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
