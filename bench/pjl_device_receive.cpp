// The PJL printer simulator taking a large job, against a plain loopback
// socket that only reads: the simulator must not be what limits a job's
// path through the language and port monitors.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "pjl_device/device.h"
#include "pjl_device/net.h"

namespace {

using namespace std::chrono_literals;
// Times a 16 MB transfer over loopback twice, once into a thread that only reads and once into the
// simulator, using the same send routine so that the two rates compare directly. An iteration ends
// only when the receiver has finished: the plain case joins its thread, the simulator case waits
// for its job count.
constexpr size_t kJob = 16u << 20;
// 64 KB a chunk makes 256 sends; the job size must stay a multiple of this, or more bytes go out
// than are reported.
const std::string kChunk(1 << 16, 'x');

void SendJob(int fd) {
  for (size_t s = 0; s < kJob; s += kChunk.size()) pjl_device::net::SendAll(fd, kChunk.data(), kChunk.size(), 5000ms);
}

void PlainLoopbackCopy(benchmark::State& state) {
  uint16_t port = 0;
  std::string error;
  int listener = pjl_device::net::Listen(0, &port, &error);
  for (auto _ : state) {
    std::thread sink([&] {
      int c = pjl_device::net::AcceptWithin(listener, 5000ms);
      char buf[65536];
      // Reading ends when the sender closes its socket, so the close must come before the join
      // below.
      while (::recv(c, buf, sizeof buf, 0) > 0) {
      }
      ::close(c);
    });
    int fd = pjl_device::net::Connect("127.0.0.1", port);
    SendJob(fd);
    ::close(fd);
    sink.join();
  }
  ::close(listener);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kJob));
}
// Wall-clock time is used because much of the work and waiting lies outside this thread's CPU
// time.
BENCHMARK(PlainLoopbackCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void SimulatorJob(benchmark::State& state) {
  pjl_device::DeviceOptions o;
  o.page_time = 0ms;
  pjl_device::Device dev(o);
  dev.Start();
  const std::string uel = "\x1b%-12345X";
  const std::string head = uel + "@PJL JOB NAME=\"big\"\r\n" + uel;
  const std::string tail = uel + "@PJL EOJ\r\n" + uel;
  size_t jobs = 0;
  for (auto _ : state) {
    int fd = pjl_device::net::Connect("127.0.0.1", dev.data_port());
    pjl_device::net::SendAll(fd, head.data(), head.size(), 5000ms);
    SendJob(fd);
    pjl_device::net::SendAll(fd, tail.data(), tail.size(), 5000ms);
    ::close(fd);
    // The device lives through all iterations, so the awaited count is cumulative: the third
    // iteration waits for 3 jobs.
    dev.WaitForJobs(++jobs, 60s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kJob));
}
BENCHMARK(SimulatorJob)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
