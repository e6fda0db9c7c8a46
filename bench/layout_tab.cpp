// Entering and leaving the Layout page (Activate, then DeActivate) with the
// preview panel shown and 20 stored custom paper sizes, on a small model
// over the stand-in resource module. Target: at most 5 ms for the pair.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_resource_module.h"
#include "../driver/uifeat/tests/recording_ui_manager.h"
#include "framework/custom_paper_store.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "layout/layout_tab.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"

namespace {

// Two registry-style value names are answered from customSizes and other names go to CPrinterData,
// so the page reads its custom sizes through the normal printer-data route. The benchmark builds
// an eight-record model image, stores the sizes, creates a sheet with a child page, and finds the
// Layout tab by its id among the control sets. One untimed pair of calls proves the panel and
// sizes are in use before the timed loop repeats the pair.
class BenchPrinterData : public zvbench::StandinPrinterData {
 public:
  WORD GetLanguageId() override { return 0x0409; }
  // The stored custom sizes ("JtCPSCount", "JtCPSData") in the printer data.
  std::vector<CPSRecord> customSizes;
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    if (!pszName || !pcb) return false;
    const bool bCount = std::strcmp(pszName, "JtCPSCount") == 0;
    if (!bCount && std::strcmp(pszName, "JtCPSData") != 0) return CPrinterData::GetPrinterRegData(pszName, pData, pcb);
    const DWORD n = static_cast<DWORD>(customSizes.size());
    const void* p = bCount ? static_cast<const void*>(&n) : static_cast<const void*>(customSizes.data());
    const DWORD cb = bCount ? sizeof(n) : n * static_cast<DWORD>(sizeof(CPSRecord));
    // A null buffer is a size query: the needed size is stored and the call succeeds. A buffer
    // that is too short also gets the needed size, but the call fails. The count needs 4 bytes,
    // the data 20 times sizeof(CPSRecord).
    if (!pData || *pcb < cb) {
      *pcb = cb;
      return !pData;
    }
    // With no stored sizes data() may be null, and memcpy must not get a null pointer even for
    // zero bytes.
    if (cb) std::memcpy(pData, p, cb);
    *pcb = cb;
    return true;
  }
};

// Appends one zero-filled record behind its header. Only media sizes use the code and write up to
// byte 28, so their length must be at least that; other sections ignore the code.
void AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length, SHORT code) {
  const size_t at = image.size();
  image.resize(at + length, 0);
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
  if (section == MD_SECTION_MEDIA_SIZE) {
    std::memcpy(&image[at + 16], &code, 2);
    const WORD w = 2100, l = 2970;
    std::memcpy(&image[at + 24], &w, 2);
    std::memcpy(&image[at + 26], &l, 2);
  }
}

void BM_LayoutActivateDeActivate(benchmark::State& state) {
  BenchPrinterData pd;
  std::vector<BYTE> image;
  AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, 0);
  AddRecord(image, MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE, 9);
  AddRecord(image, MD_SECTION_MEDIA_SIZE, 1, MD_MEDIA_SIZE_SIZE, 8);
  AddRecord(image, MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE, 0);
  AddRecord(image, MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE, 0);
  AddRecord(image, MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE, 0);
  AddRecord(image, MD_SECTION_MEDIA_SIZE_PDL, 0, MD_MEDIA_SIZE_PDL_SIZE, 0);
  AddRecord(image, MD_SECTION_MEDIA_SIZE_PDL, 1, MD_MEDIA_SIZE_PDL_SIZE, 0);
  if (!pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) {
    state.SkipWithError("no model");
    return;
  }
  for (int i = 0; i < 20; ++i) {
    CPSRecord r{};
    std::snprintf(r.szName, sizeof(r.szName), "Custom %d", i + 1);
    // The steps make every size different: the last one, i = 19, is 1950 by 2640, or 195 by 264
    // mm.
    r.nWidth = 1000 + 50 * i;  // tenths of a millimetre
    r.nLength = 1500 + 60 * i;
    r.nUnit = kCpsUnitMm;
    pd.customSizes.push_back(r);
  }
  pd.setup.dwSize = kPrinterSetupSize;
  pd.setup.dwVersion = kPrinterSetupVersion;
  const std::vector<BYTE> devmode = zvbench::MainBlockDevMode(4);
  if (!pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size())) {
    state.SkipWithError("no DEVMODE");
    return;
  }
  tabtest::RecordingUIManager manager;
  HWND hSheet = zvbench::BenchWindow(nullptr, WS_POPUP | WS_VISIBLE, 500, 430);
  HWND hPage = zvbench::BenchWindow(hSheet, WS_CHILD | WS_VISIBLE, 500, 390);
  manager.hActivePage = hPage;
  {
    // The inner block destroys the control sets while the windows, the manager and the printer
    // data they were given still exist.
    CMainControlSets sets(nullptr);
    sets.SetPrinterData(&pd);
    sets.SetModuleIndex(1);
    sets.SetUIManager(&manager);
    CControlSetLayout2* tab = nullptr;
    for (INT i = 0; i < sets.GetCount(kSheetDocument); ++i) {
      CApiControlSet* s = sets.GetControlSet(i, kSheetDocument);
      // The cast relies on the tab id belonging to this class alone.
      if (s && s->GetTabId() == layout::kTabId) tab = static_cast<CControlSetLayout2*>(s);
    }
    if (!tab || !tab->Show(hPage)) {
      state.SkipWithError("the page was not made");
    } else {
      if (!tab->Panel() || !tab->Panel()->IsShown()) state.SkipWithError("no panel shown");
      // The pair must run in this order before the list is counted; a count other than 20 means
      // the timing would miss the custom-size work. After an error is set, the timed loop below
      // runs no iterations.
      if (!tab->Activate(0) || !tab->DeActivate(0) || CpsCount(tab->CustomListHead()) != pd.customSizes.size())
        state.SkipWithError("the custom sizes were not read");
      for (auto _ : state) {
        benchmark::DoNotOptimize(tab->Activate(0));
        benchmark::DoNotOptimize(tab->DeActivate(0));
      }
    }
  }
  // Destroying the sheet also destroys its child page.
  DestroyWindow(hSheet);
}
BENCHMARK(BM_LayoutActivateDeActivate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
