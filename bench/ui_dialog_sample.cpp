// The sample dialog of `zvhost ui-sample`, 60 controls in 600 x 500 pixels,
// made from its template, shown and painted in at most 5 ms (the target
// counter). SendMessage across threads is timed by ui_wm_messages.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "ui_sample.h"

namespace {


void BM_SampleDialogMadeAndPainted(benchmark::State& state) {
  zv::clock::ScopedManualClock still;  // no caret blinks or tip delays
  std::vector<uint8_t> bytes;
  std::string error;
  if (!zvhost::SampleTemplate(nullptr, false, &bytes, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  int items = 0;
  for (auto _ : state) {
    HWND dlg = zvhost::CreateSampleDialog(nullptr, bytes.data(), bytes.size(), nullptr, &error);
    if (!dlg) {
      state.SkipWithError(error.c_str());
      break;
    }
    // Shown by its template's WS_VISIBLE; everything it invalidated is
    // painted before the clock stops.
    zv::ui::PumpUntilIdle();
    state.PauseTiming();
    items = 0;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++items;
    DestroyWindow(dlg);
    zv::ui::PumpUntilIdle();
    state.ResumeTiming();
  }
  state.counters["controls"] = items;
  state.counters["target_ms"] = 5;
}
BENCHMARK(BM_SampleDialogMadeAndPainted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
