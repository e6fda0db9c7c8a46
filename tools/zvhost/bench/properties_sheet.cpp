// The printing preferences of the demo printers as a person goes through
// them, headless: the sheet opened (DocumentPropertiesW with a prompt, until
// its first page is up), every page shown by a click on its tab, and OK
// (until the call has returned). The time of each step, and the switches'
// and OK's against the sheet's own opening time as counters: OK takes less
// than the opening, a page switch a fraction of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "install_step.h"
#include "platform/clock.h"
#include "platform/commctrl_tab.h"
#include "platform/devmode.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winddiui.h"
#include "platform/wingdi_print.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Steps {
  double open = 0, switches = 0, ok = 0;
  int pages = 0;
  bool okPressed = false;
};

// One round: false with the reason when the sheet did not come up or OK did
// not end it.
bool OpenSwitchOk(HANDLE h, std::u16string& name, Steps* steps, std::string* error) {
  const LONG cb = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
  if (cb <= 0) {
    *error = "the driver has no printing preferences";
    return false;
  }
  std::vector<BYTE> out(static_cast<size_t>(cb));
  Clock::time_point start = Clock::now(), okAt{};
  bool shown = false;
  zv::ui::WhenSheetShown([&](HWND sheet) {
    shown = true;
    const Clock::time_point up = Clock::now();
    steps->open = Ms(up - start);
    HWND tabs = PropSheet_GetTabControl(sheet);
    const int n = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
    steps->pages = n;
    // From the first page through the last, and back to the first.
    for (int i = 1; i <= n; ++i) {
      zv::ui::SelectSheetPage(sheet, i % n);
      zv::ui::PumpUntilIdle();
    }
    okAt = Clock::now();
    steps->switches = Ms(okAt - up);
    steps->okPressed = zv::ui::PressSheetButton(sheet, IDOK);
  });
  const LONG answer = DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                          DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT);
  const Clock::time_point end = Clock::now();
  if (!shown) {
    *error = "the sheet did not come up";
    return false;
  }
  if (answer != IDOK || !steps->okPressed) {
    *error = "OK did not end the sheet with IDOK";
    return false;
  }
  steps->ok = Ms(end - okAt);
  return true;
}

void SheetRound(benchmark::State& state, const char* printer) {
  std::ostringstream hostOut, hostErr;
  if (zvhost::Run({"demo"}, hostOut, hostErr) != 0) {
    state.SkipWithError(hostErr.str().c_str());
    return;
  }
  // Headless, as `zvhost properties` runs without a display: no caret
  // blinks or timers of the real clock between the steps.
  zv::clock::ScopedManualClock still;
  std::u16string name = zv::Utf8ToUtf16(printer);
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.c_str(), &h, nullptr)) {
    state.SkipWithError("the demo printer cannot be opened");
    return;
  }
  Steps total;
  int64_t rounds = 0;
  for (auto _ : state) {
    Steps steps;
    std::string error;
    if (!OpenSwitchOk(h, name, &steps, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    total.open += steps.open;
    total.switches += steps.switches;
    total.ok += steps.ok;
    total.pages = steps.pages;
    ++rounds;
  }
  ClosePrinter(h);
  if (rounds == 0) return;
  const double r = static_cast<double>(rounds);
  state.counters["open_ms"] = total.open / r;
  state.counters["switch_ms"] = total.pages ? total.switches / r / total.pages : 0;
  state.counters["ok_ms"] = total.ok / r;
  state.counters["pages"] = total.pages;
  if (total.open > 0) {
    state.counters["switch_per_open"] = total.pages ? total.switches / total.pages / total.open : 0;
    state.counters["ok_per_open"] = total.ok / total.open;
  }
}

void BM_DemoPrinterOpenSwitchEveryTabOk(benchmark::State& state) {
  SheetRound(state, zvhost::kDemoPrinterPostScript);
}
void BM_PclXlPrinterOpenSwitchEveryTabOk(benchmark::State& state) { SheetRound(state, zvhost::kDemoPrinterPclXl); }

BENCHMARK(BM_DemoPrinterOpenSwitchEveryTabOk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PclXlPrinterOpenSwitchEveryTabOk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
