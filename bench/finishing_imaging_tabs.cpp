// Entering and leaving the Finishing and the Imaging page (a DEVMODE change,
// Activate, then DeActivate) with the preview panel shown, on the demo model
// (ZV-C4535.xml: colour, stapling and punching finisher) over the stand-in
// resource module, beside the Layout page's pair measured the same way in
// the same run. Target: each page's pair within twice the Layout page's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_resource_module.h"
#include "../driver/uifeat/tests/recording_ui_manager.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "platform/strings.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/main_tabs.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/tab_base.h"

namespace {

std::vector<BYTE> DemoModel() {
  CXMLParser parser;
  std::vector<BYTE> bytes;
  if (parser.LoadXML(zv::Utf8ToUtf16(ZV_BENCH_DEMO_MODEL).c_str()) != S_OK || !parser.BuildSections()) return bytes;
  BYTE* p = nullptr;
  DWORD cb = 0;
  if (parser.GetModelData(&p, &cb, nullptr) && p) bytes.assign(p, p + cb);
  std::free(p);
  return bytes;
}

// One page of the main collection, shown on its own sheet with the panel:
// each iteration gives it the DEVMODE again, enters and leaves it.
void PagePair(benchmark::State& state, DWORD dwTabId) {
  zvbench::StandinPrinterData pd;
  const std::vector<BYTE> model = DemoModel();
  if (model.empty() || !pd.SetModelDataForTest(model.data(), static_cast<DWORD>(model.size()))) {
    state.SkipWithError("no demo model");
    return;
  }
  pd.setup.dwSize = kPrinterSetupSize;
  pd.setup.dwVersion = kPrinterSetupVersion;
  std::vector<BYTE> devmode = zvbench::MainBlockDevMode(1);
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmPaperSize = 9;
  if (!pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size())) {
    state.SkipWithError("no DEVMODE");
    return;
  }
  tabtest::RecordingUIManager manager;
  HWND hSheet = zvbench::BenchWindow(nullptr, WS_POPUP | WS_VISIBLE, 560, 440);
  HWND hPage = zvbench::BenchWindow(hSheet, WS_CHILD | WS_VISIBLE, 560, 400);
  manager.hActivePage = hPage;
  {
    CMainControlSets sets(nullptr);
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    sets.SetUIManager(&manager);
    CAPIMainControlSet* tab = nullptr;
    for (INT i = 0; i < sets.GetCount(kSheetDocument); ++i) {
      CApiControlSet* s = sets.GetControlSet(i, kSheetDocument);
      if (s && s->GetTabId() == dwTabId) tab = dynamic_cast<CAPIMainControlSet*>(s);
    }
    if (!tab || !tab->Show(hPage)) {
      state.SkipWithError("the page was not made");
    } else {
      CPanelDlg* pPanel = tab->GetPanel(true);
      auto* pMain = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
      if (pPanel && pMain && !pPanel->IsShown()) {
        if (!pPanel->IsCreated()) pPanel->Create(hPage, pMain, &sets);
        pPanel->Show();
      }
      if (!pPanel || !pPanel->IsShown()) state.SkipWithError("no panel shown");
      if (!tab->Activate(0) || !tab->DeActivate(0)) state.SkipWithError("the page was not entered");
      for (auto _ : state) {
        tab->DevModeChanged(&pd);
        benchmark::DoNotOptimize(tab->Activate(0));
        benchmark::DoNotOptimize(tab->DeActivate(0));
      }
    }
  }
  DestroyWindow(hSheet);
}

void BM_LayoutPair(benchmark::State& state) { PagePair(state, kTabIdLayout); }
void BM_FinishingPair(benchmark::State& state) { PagePair(state, kTabIdBasic + 2); }
void BM_ImagingPair(benchmark::State& state) { PagePair(state, kTabIdImaging); }
BENCHMARK(BM_LayoutPair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinishingPair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImagingPair)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
