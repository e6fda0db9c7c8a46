// A tab on the tab base: made, shown in its sheet page and activated in at
// most 5 ms (the page template of the stand-in resource module, its texts
// set and its controls loaded from pdMain).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_resource_module.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/tab_base.h"
#include "recording_ui_manager.h"
#include "tab_factories.h"

namespace {

class BenchPrinterData : public CPrinterData {
 public:
  BenchPrinterData() {
    std::vector<BYTE> dm(kDevModeWSize, 0);
    auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
    p->dmSize = kDevModeWPublicSize;
    p->dmDriverExtra = kPrivateAreaSize;
    const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(dm.data() + kDevModeWPublicSize, &main, sizeof(main));
    m_bReady = SetCurrentDevModeWForTest(dm.data(), dm.size());
  }
  bool Ready() const { return m_bReady; }
  WORD GetLanguageId() override { return 9; }
  HMODULE GetResourceModule() override { return zvbench::StandinResourceModule(); }
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    if (!pszBuffer || cchBuffer < 8) return 0;
    const std::u16string text = u"S" + zv::Utf8ToUtf16(std::to_string(uStringId));
    std::memcpy(pszBuffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return static_cast<INT>(text.size());
  }

 private:
  bool m_bReady = false;
};

class BenchTab : public CAPIMainControlSet {
 public:
  BenchTab() : CAPIMainControlSet(6000, 60000, 1071, 32100) {}

 protected:
  void OnInitPage(HWND hWnd) override {
    static const TabTextEntry kTexts[] = {{32110, 32110}, {32111, 32111}, {32112, 32112}, {32117, 32117},
                                          {32118, 32118}};
    LoadDlgStrings(hWnd, kTexts, 5);
    if (PDMAIN* pMain = GetMainBlock()) {
      CheckDlgButton(hWnd, 32110, (pMain->dwFlags & 0x80u) ? BST_CHECKED : BST_UNCHECKED);
      SetDlgItemInt(hWnd, 32113, pMain->Scale.wScalePercent, FALSE);
    }
  }
};

CApiControlSet* MakeBenchTab(CMainControlSets*) { return new BenchTab; }

HWND MakeSheetPage() {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZvBenchSheetPage";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, u"ZvBenchSheetPage", u"", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

void BM_TestTabMadeShownActivated(benchmark::State& state) {
  BenchPrinterData pd;
  HWND sheet = MakeSheetPage();
  if (!pd.Ready() || !sheet || !zvbench::StandinResourceModule()) {
    state.SkipWithError("no printer data, sheet or resource module");
    return;
  }
  const tabtest::TabFactories factories{{6000, MakeBenchTab}};
  tabtest::RecordingUIManager manager;
  for (auto _ : state) {
    CMainControlSets sets(nullptr);
    sets.SetPrinterData(&pd);
    sets.SetUIManager(&manager);
    CApiControlSet* tab = sets.GetControlSet(0, kSheetDocument);
    if (!tab || !tab->Show(sheet) || !tab->Activate(0)) {
      state.SkipWithError("the tab did not show");
      break;
    }
  }
  DestroyWindow(sheet);
}
BENCHMARK(BM_TestTabMadeShownActivated)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
