// DEVMODE validation and merge speed: verifying the private data of a default
// DEVMODE and merging a default DEVMODE into the current one with conversion
// (target: both together at most 50 us).
#include <benchmark/benchmark.h>

#include <vector>

#include "../framework/tests/devmode_merge_support.h"
#include "framework/printer_data.h"
#include "uifeat/main_control_sets.h"

namespace {

using namespace mergetest;

void BM_VerifyAndMergeDefaultDevMode(benchmark::State& state) {
  std::vector<std::string> log;
  CPrinterData pd;
  DevModeBytes current = CurrentDefault();
  DevModeBytes input = CurrentDefault();
  input.Public([](DEVMODEW& d) {
    d.dmFields = DM_ORIENTATION | DM_COPIES;
    d.dmOrientation = DMORIENT_LANDSCAPE;
    d.dmCopies = 2;
  });
  if (!pd.SetCurrentDevModeWForTest(current.data(), current.size())) {
    state.SkipWithError("no current DEVMODE");
    return;
  }
  CApiCtrlSetCollection* pCollection = nullptr;
  if (state.range(0) == 0) {
    pCollection = new FakeCollection("main", &log);
  } else {
    // The user-interface feature library's own collection, which checks and
    // converts pdMain for real.
    auto* pMainSets = new CMainControlSets(nullptr);
    pMainSets->SetPrinterData(&pd);
    pCollection = pMainSets;
  }
  UseCollections(pd, {pCollection});
  std::vector<BYTE> out(kDevModeWSize);
  auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());

  bool ok = true;
  for (auto _ : state) {
    ok &= pd.VerifyPrivateDevModeData();
    ok &= pd.ProcessDevMode(input.get(), input.size(), pOut, kDevModeWSize, DM_IN_BUFFER | DM_COPY, true);
    benchmark::DoNotOptimize(out.data());
    log.clear();
  }
  if (!ok) state.SkipWithError("verification or merge failed");
}
// Argument 0: a stand-in collection that only records its calls (the printer
// data's own share); 1: the main control-set collection.
BENCHMARK(BM_VerifyAndMergeDefaultDevMode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
