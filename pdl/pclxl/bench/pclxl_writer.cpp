// The PCL XL writer on a busy page: state changes the cache lets through,
// colour and grey sources, dashes, comments and image blocks, written into
// a job that keeps the bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "collecting_print_job.h"
#include "pdl/pclxl/pclxl_printer.h"

namespace {

void WriterPage(benchmark::State& state) {
  CCollectingPrintJob job;
  job.output.reserve(1 << 20);
  CPclXLPrinter w(&job);
  const std::string rows(512, '\x5A');
  const WORD dash[4] = {12, 6, 3, 6};
  size_t bytes = 0;
  for (auto _ : state) {
    job.output.clear();
    w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);
    for (int i = 0; i < 400; ++i) {
      w.SetROP(i % 3 ? 252 : 204);
      w.SetRGBBrush(static_cast<BYTE>(i), static_cast<BYTE>(i * 3), static_cast<BYTE>(i * 7));
      w.SetGrayPen(static_cast<BYTE>(i & 0xF0));
      w.SetPenWidth(static_cast<WORD>(1 + i % 5));
      w.SetLineDash(i % 2 ? 4 : 0, dash, 0);
      w.SetFillMode(static_cast<BYTE>(i & 1));
      if (i % 20 == 0) {
        w.BeginImage(2, 0, 512, 8, 512, 8);
        w.ReadImage(0, 0, 8, static_cast<DWORD>(rows.size()), rows.data());
        w.EndImage();
      }
    }
    w.EndPage(1);
    bytes += job.output.size();
    benchmark::DoNotOptimize(job.output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["page_bytes"] = static_cast<double>(job.output.size());
}
BENCHMARK(WriterPage);

}  // namespace

BENCHMARK_MAIN();
