// Cost of a page through the rendering core: documents of 1000 empty pages
// on the demo printer, driven as the graphics engine drives them. The time
// reported is that of one page's DrvStartPage and DrvSendPage (target: at
// most 20 us).
#include <benchmark/benchmark.h>

#include <sstream>

#include "gdi_host.h"

namespace {

constexpr int kPages = 1000;

void BM_EmptyPage(benchmark::State& state) {
  zvgdi::SessionOptions options;
  options.pages = kPages;
  options.documentName = "empty pages";
  options.drawDemoPage = false;
  {
    zvgdi::SessionReport warm;  // installs the demo printer and the core
    std::ostringstream out, err;
    if (!zvgdi::RunSession(options, &warm, out, err)) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  for (auto _ : state) {
    zvgdi::SessionReport report;
    std::ostringstream out, err;
    if (!zvgdi::RunSession(options, &report, out, err) || report.pagesSent != kPages) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    state.SetIterationTime(report.pageSeconds / kPages);
  }
}
BENCHMARK(BM_EmptyPage)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
