// Reliability: 200 jobs of 1 to 5 pages through the port service, the
// monitor module and the raw TCP port monitor to a printer that fails at
// random from a seed. Every job must print and reach the printer whole
// exactly once. A hang guard bounds the run (no timing is judged); the seed
// is printed, and ZV_RELIABILITY_SEED / ZV_RELIABILITY_JOBS replay or widen it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include "monitor_fixture.h"
#include "platform/clock.h"
#include "pjl_device/device.h"
#include "platform/mailslot.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"
#include "tool_client.h"

namespace {

using namespace monitor_test;
namespace pm = zv::printmonitor;

const std::u16string kPort = u"IP_127.0.0.1";
const std::u16string kPrinter = u"Soak Printer";

TEST(Reliability, JobsUnderRandomFaultsPrintWholeExactlyOnce) {
  uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) % 1000000;
  if (const char* s = std::getenv("ZV_RELIABILITY_SEED")) seed = std::strtoull(s, nullptr, 0);
  int jobs = 200;
  if (const char* n = std::getenv("ZV_RELIABILITY_JOBS")) jobs = std::atoi(n);
  std::printf("reliability seed %llu, %d jobs\n", static_cast<unsigned long long>(seed), jobs);
  RecordProperty("seed", std::to_string(seed));
  size_t threadsBefore = zv::threads::RunningCount();
  // The monitor's and the service's waits (watchdog, silence, retries) on
  // the fast clock; the printer's own times are real.
  zv::clock::ScopedSpeed fast(20);

  pjl_device::DeviceOptions options;
  options.use_ghostscript = false;
  options.page_time = std::chrono::milliseconds(2);
  options.seed = seed;
  options.fault_rate = 0.04;
  options.fault_time = std::chrono::milliseconds(60);
  options.hold_time = std::chrono::milliseconds(30);
  pjl_device::Device device(options);
  std::string error;
  ASSERT_TRUE(device.Start(&error)) << error;

  // The monitor installed and registered as the spooler loads it.
  std::filesystem::path system = zv::fs::ToHostPath(std::u16string(u"C:\\Windows\\System32"));
  std::filesystem::create_directories(system);
  std::filesystem::copy_file(std::string(ZV_MODULE_DIR) + "/vqpjl64.dll", system / "vqpjl64.dll",
                             std::filesystem::copy_options::overwrite_existing);
  std::u16string monitorName = u"VQ Language Monitor", module = u"vqpjl64.dll";
  MONITOR_INFO_2W mi{monitorName.data(), nullptr, module.data()};
  AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&mi));
  ASSERT_TRUE(pm::AddTcpPort(kPort, U16("127.0.0.1:" + std::to_string(device.data_port())),
                             U16("127.0.0.1:" + std::to_string(device.control_port()))));
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Soak Driver", u"zvdrv.dll", u"zvdrv.dat", u"zvui.dll", {}));
  ASSERT_TRUE(pm::SetDriverMonitor(u"Soak Driver", monitorName));
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, u"Soak Driver", kPort));
  {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{};
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    ASSERT_TRUE(OpenPrinterW(kPrinter.c_str(), &h, &defaults));
    const DWORD one = 1;
    SetPrinterDataW(h, u"OwnJob", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    ClosePrinter(h);
  }

  std::mutex mu;
  std::condition_variable cv;
  std::set<DWORD> printed;
  pm::ServiceOptions so;
  so.retryPause = 200;
  // This printer reports the end of every job, but a report lost to a
  // garbled reply leaves its copy to the monitor after confirmWait, and the
  // monitor's watchdog ejects jobs the printer has not reported: a copy
  // counts once the line outlasted the printer's longest hold of unread bytes
  // before a reset (offline for fault_time, then hold_time: 90 ms real).
  so.confirmWait = 20000;
  so.drainTime = 2400;
  so.listener = [&](const pm::PortEvent& e) {
    if (e.jobId && e.state == pm::JobState::Printed) {
      std::lock_guard<std::mutex> l(mu);
      printed.insert(e.jobId);
      cv.notify_all();
    }
  };
  ASSERT_TRUE(pm::StartPortService(so));

  std::mt19937 rng(static_cast<uint32_t>(seed));
  std::map<DWORD, std::string> sent;
  for (int i = 0; i < jobs; ++i) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPrinter.c_str(), &h, nullptr));
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(u"soak");
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(id, 0u);
    std::string data;
    int pages = 1 + static_cast<int>(rng() % 5);
    for (int p = 0; p < pages; ++p) data += "job " + std::to_string(id) + " page " + std::to_string(p + 1) + "\f";
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(h, data.data(), static_cast<DWORD>(data.size()), &written));
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
    sent[id] = data;
  }

  // Hang guard: a bound far above a normal run, never a timing judgement.
  {
    std::unique_lock<std::mutex> l(mu);
    bool all = cv.wait_for(l, std::chrono::minutes(4), [&] { return printed.size() >= sent.size(); });
    EXPECT_TRUE(all) << "seed " << seed << ": " << printed.size() << " of " << sent.size() << " printed\n"
                     << device.Dump();
  }
  // Every job received whole exactly once (copies cut by a broken line are
  // counted apart).
  if (std::getenv("ZV_RELIABILITY_DUMP")) std::printf("%s\n", device.Dump().c_str());
  std::map<std::string, int> whole;
  for (const pjl_device::JobRecord& r : device.Jobs())
    if (r.whole) ++whole[r.name];
  for (const auto& [id, data] : sent) {
    std::string name = "MSJOB " + std::to_string(id);
    EXPECT_EQ(whole[name], 1) << "seed " << seed << ", " << name;
  }
  // None queued, the port status cleared once the printer is ready again.
  {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPrinter.c_str(), &h, nullptr));
    BYTE buffer[4096];
    DWORD needed = 0, returned = 0;
    EnumJobsW(h, 0, 100, 1, buffer, sizeof buffer, &needed, &returned);
    EXPECT_EQ(returned, 0u) << "seed " << seed;
    ClosePrinter(h);
  }
  device.ClearAll();
  for (int i = 0; i < 500 && zv::spooler::GetPortStatus(kPort).status != 0; ++i) ::usleep(10000);
  EXPECT_EQ(zv::spooler::GetPortStatus(kPort).status, 0u) << "seed " << seed;

  pm::StopPortService();
  device.Stop();
  // After the shutdown no thread, slot or named event of the monitor is left.
  EXPECT_TRUE(zv::threads::WaitForRunningCount(threadsBefore, 20000)) << zv::threads::RunningCount();
  EXPECT_EQ(zv::mailslot::OpenReaders(), 0u);
  zv::spooler::DeletePrinter(kPrinter);
}

}  // namespace
