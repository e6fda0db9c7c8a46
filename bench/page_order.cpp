// The page order of a buffered document with its special sheets: 1000
// pages in duplex with front and back covers, 50 insert sheets, 100 chapter
// starts and 50 index tabs, and 1000 pages as a booklet in subsets of 5
// sheets with covers. Target: at most 1 ms each.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "../driver/render/tests/stub_main_feature_set.h"
#include "framework/feature_set_api.h"
#include "framework/pdmain.h"
#include "platform/wingdi.h"
#include "render/page_order.h"
#include "render/print_job.h"

namespace {

// A tab list of 50 printed tabs.
std::vector<BYTE> FiftyTabs() {
  std::vector<BYTE> block(50 * size_t{kTabRecordSize}, 0);
  for (size_t i = 0; i < 50; ++i) {
    BYTE* r = block.data() + i * kTabRecordSize;
    const SHORT sType = static_cast<SHORT>(1 + i % 4);
    const WORD wPage = static_cast<WORD>(7 + 19 * i);
    std::memcpy(r + kTabRecordTypeOffset, &sType, 2);
    std::memcpy(r + kTabRecordPageOffset, &wPage, 2);
    r[kTabRecordPrintOffset] = 1;
  }
  return block;
}

std::vector<BYTE> MainBlock() {
  std::vector<BYTE> main(kPdMainSize, 0);
  auto& pd = *reinterpret_cast<PDMAIN*>(main.data());
  pd.header.dwSize = kPdMainSize;
  pd.Nup.wPagesPerSheet = 1;
  pd.Cover.dwFlags = 1 | 4;          // front and back covers
  pd.Cover.dwPrintSides = 4 | 0x10;  // printed on both outsides
  return main;
}

// Plans a document of 1000 pages of these settings for the job, once per
// iteration, from a fresh copy of pdMain.
void PlanThousandPages(benchmark::State& state, const std::vector<BYTE>& main, CPrintJob* pJob) {
  for (auto _ : state) {
    std::vector<BYTE> copy = main;
    CPageOrder order(1000, copy.data(), kPdMainSize, pJob);
    DWORD n = 0;
    benchmark::DoNotOptimize(order.Plan(&n, nullptr, nullptr, nullptr, nullptr, nullptr));
    benchmark::DoNotOptimize(n);
    state.counters["entries"] = n;
  }
}

void BM_PlanThousandPagesWithSpecialSheets(benchmark::State& state) {
  std::vector<BYTE> main = MainBlock();
  auto& pd = *reinterpret_cast<PDMAIN*>(main.data());
  pd.Duplex.wFlags = 1;
  pd.Insert.dwFlags = 1 | 2;  // mode 1: the page on the insert sheet
  for (WORD i = 0; i < 50; ++i) pd.wInsertPages[i] = static_cast<WORD>(10 + 20 * i);
  pd.ChapterInsert.dwFlags = 1;
  for (WORD i = 0; i < 100; ++i) pd.ChapterInsert.wPages[i] = static_cast<WORD>(5 + 10 * i);
  pd.TabPrintSettings.bTabInsert = 1;
  CPrintJob job(nullptr, 2, nullptr);
  *job.GetFeatureSets()->Add(0) = new CTabBlockFeatureSet(FiftyTabs());
  PlanThousandPages(state, main, &job);
}
BENCHMARK(BM_PlanThousandPagesWithSpecialSheets)->Unit(benchmark::kMicrosecond);

void BM_PlanThousandPageBookletInSubsets(benchmark::State& state) {
  std::vector<BYTE> main = MainBlock();
  auto& pd = *reinterpret_cast<PDMAIN*>(main.data());
  pd.Duplex.wFlags = 1;
  pd.Booklet.wFlags = static_cast<WORD>(1 | (5 << 4) | (2 << 12));  // subsets of 5 sheets, folded
  pd.Cover.dwFlags = 0;
  CPrintJob job(nullptr, 2, nullptr);
  PlanThousandPages(state, main, &job);
}
BENCHMARK(BM_PlanThousandPageBookletInSubsets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
