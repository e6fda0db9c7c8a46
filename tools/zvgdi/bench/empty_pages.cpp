// Cost of a page through the rendering core: documents of 1000 empty pages
// on the demo printer, driven as the graphics engine drives them. The time
// reported is that of one page's DrvStartPage and DrvSendPage (target: at
// most 20 us); and the cost of a demo page without its images on the
// PostScript-compatible demo printer.
#include <benchmark/benchmark.h>

#include <sstream>

#include "gdi_host.h"

namespace {

constexpr int kPages = 1000;

// Runs documents of the options' pages and reports the time of one page.
void MeasurePages(benchmark::State& state, const zvgdi::SessionOptions& options) {
  const int nPages = options.pages;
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
    if (!zvgdi::RunSession(options, &report, out, err) || report.pagesSent != nPages) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    state.SetIterationTime(report.pageSeconds / nPages);
  }
}

void BM_EmptyPage(benchmark::State& state) {
  zvgdi::SessionOptions options;
  options.pages = kPages;
  options.documentName = "empty pages";
  options.drawDemoPage = false;
  MeasurePages(state, options);
}

// The demo page without its images on the PostScript-compatible demo
// printer, through the main feature set in vector mode and the PostScript
// emitter (target: at most 1 ms a page).
void BM_DemoPageWithoutImages(benchmark::State& state) {
  zvgdi::SessionOptions options;
  options.pages = 50;
  options.documentName = "demo pages";
  options.demoPageImages = false;
  MeasurePages(state, options);
}
BENCHMARK(BM_DemoPageWithoutImages)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(5);

BENCHMARK(BM_EmptyPage)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
