// Buffered documents: planning the page order of 1000 pages (duplex, 4
// pages per sheet, face-up reverse; target at most 1 ms), storing and
// replaying a buffering file of 100 pages with 256 KB of capture data each
// (target at least 300 MB/s each way), and a 500-page document replayed in
// reverse order against stored order (target at most twice the time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "render/jthd_record.h"
#include "render/page_order.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

void BM_PlanThousandPages(benchmark::State& state) {
  std::vector<BYTE> main(4656, 0);
  const DWORD cb = 4656, flags = 1u << 12;  // face-up output, reverse off
  const WORD duplex = 1, pps = 4;
  std::memcpy(main.data() + 12, &cb, 4);
  std::memcpy(main.data() + 16, &flags, 4);
  std::memcpy(main.data() + 64, &duplex, 2);
  std::memcpy(main.data() + 500, &pps, 2);
  for (auto _ : state) {
    CPageOrder order(1000, main.data(), cb, nullptr);
    DWORD n = 0;
    benchmark::DoNotOptimize(order.Plan(&n, nullptr, nullptr, nullptr, nullptr, nullptr));
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_PlanThousandPages)->Unit(benchmark::kMicrosecond);

// A job whose document is buffered: a start-of-document command, then the
// pages, each with one record of capture data the replay skips.
struct BufferedJob {
  CUserDriver driver;
  CPrintJob* job = new CPrintJob(nullptr, 2, nullptr);
  UserJobData* data = nullptr;
  std::vector<BYTE> page;

  explicit BufferedJob(DWORD cbPage) : page(cbPage, 0x5A) {
    driver.RegisterJob(job);
    data = driver.FindJobData(job);
    const JtHdRecord hdr = MakeJtHdRecord(0xEE, cbPage);  // a kind nobody draws
    std::memcpy(page.data(), &hdr, sizeof(hdr));
  }
  ~BufferedJob() { driver.DiscardJob(job); }
  void Store(DWORD dwPages) {
    if (data->hBufferFile && data->hBufferFile != INVALID_HANDLE_VALUE) CloseHandle(data->hBufferFile);
    data->hBufferFile = driver.CreateBufferingFile();
    data->dwBufferedPages = 0;
    data->bBuffering = 1;
    driver.WriteFirstPageHeader(job);
    for (DWORD i = 0; i < dwPages; ++i) {
      ++data->dwBufferedPages;
      driver.WriteBufferCommand(job, kBufferStartPage, nullptr, 0);
      driver.WriteBufferCommand(job, kBufferData, page.data(), static_cast<DWORD>(page.size()));
      driver.WriteBufferCommand(job, kBufferEndPage, nullptr, 0);
    }
    bool bWriteFailed = false;
    driver.CloseCurrentPageHeader(job, &bWriteFailed);
    data->bBuffering = 0;
  }
};

constexpr DWORD kPageBytes = 256 * 1024;

void BM_StoreHundredPages(benchmark::State& state) {
  BufferedJob b(kPageBytes);
  for (auto _ : state) b.Store(100);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 * kPageBytes);
}
BENCHMARK(BM_StoreHundredPages)->Unit(benchmark::kMillisecond);

void BM_ReplayHundredPages(benchmark::State& state) {
  BufferedJob b(kPageBytes);
  b.Store(100);
  for (auto _ : state) benchmark::DoNotOptimize(b.driver.ReplayAllBufferedPages(b.job));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 * kPageBytes);
}
BENCHMARK(BM_ReplayHundredPages)->Unit(benchmark::kMillisecond);

// Every page found and replayed with what precedes it, in stored order
// (arg 0) or in reverse order (arg 1).
void BM_ReplayFiveHundredPages(benchmark::State& state) {
  BufferedJob b(4096);
  b.Store(500);
  std::vector<DWORD> order(500);
  for (DWORD i = 0; i < 500; ++i) order[i] = i + 1;
  if (state.range(0)) std::reverse(order.begin(), order.end());
  for (auto _ : state)
    for (DWORD page : order) benchmark::DoNotOptimize(b.driver.ReplayBufferedPage(b.job, b.data, page));
}
BENCHMARK(BM_ReplayFiveHundredPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
