// Opening the custom paper-size dialog through its opener (and closing it
// with Cancel) with 20 custom entries and 60 model sizes that the custom-size
// source feeds, over the stand-in resource module. Target: at most 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_resource_module.h"
#include "../driver/uifeat/tests/recording_ui_manager.h"
#include "framework/custom_paper_store.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "basic/custom_paper_opener.h"
#include "uifeat/main_control_sets.h"

namespace {

constexpr int kModelSizes = 60, kEntries = 20;

class BenchPrinterData : public zvbench::StandinPrinterData {
 public:
  WORD GetLanguageId() override { return 0x0407; }
  bool IsThisClient() override { return false; }
  // The stored list's count; nothing else is stored.
  bool GetPrinterRegData(LPCSTR name, LPVOID pData, LPDWORD pcb) override {
    if (std::strcmp(name, "JtCPSCount") != 0 || !pcb) return false;
    const DWORD cbHave = *pcb;
    *pcb = sizeof(DWORD);
    if (!pData || cbHave < sizeof(DWORD)) return false;
    const DWORD count = kEntries;
    std::memcpy(pData, &count, sizeof count);
    return true;
  }
};

size_t AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length) {
  const size_t at = image.size();
  image.resize(at + length, 0);
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
  return at;
}

template <typename T>
void Put(std::vector<BYTE>& image, size_t at, T value) {
  std::memcpy(&image[at], &value, sizeof(T));
}

// A model with custom sizes: 60 sizes, all fed by the custom-size source
// (type 7) whose limits are 70-297 by 148-1220 mm.
std::vector<BYTE> Model() {
  std::vector<BYTE> image;
  const size_t h = AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  Put<DWORD>(image, h + 190, 1u << 2);
  Put<DWORD>(image, h + 194, 1u << 19);
  for (WORD i = 0; i < kModelSizes; ++i) {
    const size_t at = AddRecord(image, MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
    Put<WORD>(image, at + 14, static_cast<WORD>(100 + i));
    Put<WORD>(image, at + 16, static_cast<WORD>(300 + i));
    Put<WORD>(image, at + 24, static_cast<WORD>(1000 + 10 * i));
    Put<WORD>(image, at + 26, static_cast<WORD>(1500 + 10 * i));
  }
  const size_t at = AddRecord(image, MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
  Put<WORD>(image, at + 14, 7);
  Put<uint64_t>(image, at + 16, (uint64_t{1} << kModelSizes) - 1);
  const WORD limits[4] = {12200, 1480, 2970, 700};
  for (int k = 0; k < 4; ++k) Put<WORD>(image, at + 32 + 2 * k, limits[k]);
  Put<BYTE>(image, at + 40, 1);
  return image;
}

void BM_OpenCustomPaperDialog(benchmark::State& state) {
  BenchPrinterData pd;
  const std::vector<BYTE> image = Model();
  if (!pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) {
    state.SkipWithError("no model");
    return;
  }
  pd.setup.dwSize = kPrinterSetupSize;
  pd.setup.dwVersion = kPrinterSetupVersion;
  pd.setup.sUnits = 2;
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = 1;
  pDevMode->dmPaperSize = 300;
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(devmode.data() + kDevModeWPublicSize, &main, sizeof(main));
  if (!pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size())) {
    state.SkipWithError("no DEVMODE");
    return;
  }
  auto* pMain = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
  if (!pMain) {
    state.SkipWithError("no pdMain");
    return;
  }
  CPSNode head;
  for (int i = 0; i < kEntries; ++i) {
    CPSRecord r{};
    std::snprintf(r.szName, sizeof r.szName, "Custom_%02d", i + 1);
    r.nWidth = 1000 + 50 * i;
    r.nLength = 2000 + 50 * i;
    r.nUnit = 2;
    r.bSelected = i == kEntries - 1 ? 1 : 0;
    if (!CpsAppend(&head, r)) {
      state.SkipWithError("no list");
      return;
    }
  }
  CPSNodeW headW;
  tabtest::RecordingUIManager manager;
  CMainControlSets sets(nullptr);
  sets.SetPrinterData(&pd);
  sets.SetModuleIndex(1);
  sets.SetUIManager(&manager);
  // Each opening shows the dialog; once its loop runs, the list is checked
  // and the dialog cancelled.
  int listed = 0;
  for (auto _ : state) {
    zv::ui::InLoop loop;
    loop.Then([&] {
      HWND hDlg = zv::ui::Active();
      listed = hDlg ? static_cast<int>(SendDlgItemMessageW(hDlg, 4107, LB_GETCOUNT, 0, 0)) : -1;
      if (hDlg) SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    benchmark::DoNotOptimize(OpenCustomPaperDialog(nullptr, pMain, &sets, &head, &headW));
    if (listed != kModelSizes + kEntries) {
      state.SkipWithError(("the dialog listed " + std::to_string(listed) + " sizes and entries").c_str());
      break;
    }
  }
  state.counters["listed"] = listed;
  CpsFree(&head);
  CpsFree(&headW);
}
BENCHMARK(BM_OpenCustomPaperDialog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
