// Cost of a demo page without its images on the PostScript-compatible demo
// printer, through the rendering core, the main feature set in vector mode
// and the PostScript emitter (target: at most 1 ms a page).
#include <benchmark/benchmark.h>

#include <sstream>

#include "gdi_host.h"

namespace {

constexpr int kPages = 50;

void BM_DemoPageWithoutImages(benchmark::State& state) {
  zvgdi::SessionOptions options;
  options.pages = kPages;
  options.documentName = "demo pages";
  options.demoPageImages = false;
  {
    zvgdi::SessionReport warm;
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
BENCHMARK(BM_DemoPageWithoutImages)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
