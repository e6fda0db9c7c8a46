// The print preview of a one-page document: a 4960 x 7016 page at 24 bits
// (A4 at 600 dpi) scaled into the 2700 preview square of a 1920 x 1080
// screen and sent over the pipes to the preview application's stand-in
// (zvpreview), which answers "print". The budget is 1.5 s a page, handshake
// included: the counter "budget_s" reports it beside the measured time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/namedpipe.h"
#include "platform/settings.h"
#include "platform/wingdi.h"
#include "preview/tests/preview_job.h"
#include "preview/tests/zvpreview_process.h"

namespace {

void BM_PreviewOfAnA4PageAt600Dpi(benchmark::State& state) {
  // The whole page in one block, as on a machine with the memory for it.
  zv::settings::Set(zv::gdi::kGlobalBlockLimitSetting, "268435456");
  const int nRuns = 1000;
  std::string commands = "print";
  for (int i = 1; i < nRuns; ++i) commands += ",print";
  preview_test::ZvPreview app({"--commands", commands});
  if (!app.ok() || app.Next() != "ready") {
    state.SkipWithError("zvpreview did not start");
    return;
  }
  preview_test::PreviewJob job;
  job.pd.SetColour(true, 2, 1);
  job.pd.cx = 1920;
  job.pd.cy = 1080;
  job.hPipe = CreateFileW(u"\\\\.\\pipe\\PrintPreviewInstancingPipe(0xff010310)", GENERIC_READ | GENERIC_WRITE, 0,
                          nullptr, OPEN_EXISTING, 0, nullptr);
  if (job.hPipe == INVALID_HANDLE_VALUE) {
    state.SkipWithError("no instancing pipe");
    return;
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(job.hPipe, &mode, nullptr, nullptr);
  preview_test::PagesUserDriver driver;
  driver.job = &job;
  driver.bits = 24;
  driver.sizes = {{4960, 7016}};
  driver.sheets = {{0, 0}};
  int runs = 0;
  for (auto _ : state) {
    if (++runs > nRuns) break;
    CPrintWindow window;
    driver.window = &window;
    window.StartPreview(nullptr, &job, nullptr, nullptr);
    benchmark::DoNotOptimize(window.RunPreview(&driver, nullptr));
    job.pages.clear();
    state.PauseTiming();
    // The stand-in's log of the page, read so that it never waits for us.
    while (app.Next().rfind("end", 0) != 0) {
    }
    state.ResumeTiming();
  }
  CloseHandle(job.hPipe);
  job.hPipe = nullptr;
  state.counters["budget_s"] = 1.5;
}
BENCHMARK(BM_PreviewOfAnA4PageAt600Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
