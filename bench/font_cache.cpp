// Font-cache lookups of a PDL module's printer-stream writer, which every
// text run makes: a hit on the last-found entry (target: at most 50 ns), a
// miss over a full cache of 257 fonts that evicts the least recently used
// one (target: at most 2 us), and the count of glyphs still to send for an
// 80-character run (target: at most 1 us). The targets are reported as the
// counter "target_ns" beside each result.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "cache_fixture.h"

namespace {

using cachetest::CFakeFont;
using cachetest::CRecordingPrinter;

constexpr DWORD kFullCache = 257;

// A full cache: 257 downloaded fonts, each with bytes in the printer.
void Fill(CRecordingPrinter& printer, std::vector<std::unique_ptr<CFakeFont>>& fonts, DWORD first) {
  for (DWORD i = 0; i < kFullCache; ++i) {
    fonts.push_back(std::make_unique<CFakeFont>(first + i));
    printer.m_pDownloadFont = printer.FindOrAddFont(fonts.back().get(), false);
    printer.AddFontMemory(1000);
  }
  printer.m_pDownloadFont = nullptr;
}

void BM_FontLookupHitOnLastFound(benchmark::State& state) {
  CRecordingPrinter printer;
  std::vector<std::unique_ptr<CFakeFont>> fonts;
  Fill(printer, fonts, 0);
  CFakeFont* pFont = fonts.back().get();
  for (auto _ : state) benchmark::DoNotOptimize(printer.FindOrAddFont(pFont, false));
  state.counters["target_ns"] = 50;
  state.SetLabel("target: at most 50 ns");
}
BENCHMARK(BM_FontLookupHitOnLastFound);

void BM_FontLookupMissOverFullCache(benchmark::State& state) {
  CRecordingPrinter printer;
  std::vector<std::unique_ptr<CFakeFont>> fonts;
  Fill(printer, fonts, 0);
  Fill(printer, fonts, kFullCache);  // the first 257 are evicted again
  // Cycling through twice the cache's size, every lookup misses.
  size_t next = 0;
  for (auto _ : state) {
    CDownloadFont* pEntry = printer.FindOrAddFont(fonts[next].get(), false);
    pEntry->dwBytesSent = 1000;
    benchmark::DoNotOptimize(pEntry);
    next = (next + 1) % fonts.size();
  }
  printer.removed.clear();
  state.counters["target_ns"] = 2000;
  state.SetLabel("target: at most 2 us");
}
BENCHMARK(BM_FontLookupMissOverFullCache);

void BM_CountGlyphsToDownload80(benchmark::State& state) {
  CRecordingPrinter printer;
  std::vector<std::unique_ptr<CFakeFont>> fonts;
  Fill(printer, fonts, 0);
  CFakeFont* pFont = fonts.back().get();
  CDownloadFont* pEntry = printer.FindOrAddFont(pFont, false);
  static const char kLine[] = "The quick brown fox jumps over the lazy dog, 0123456789 times; ABCDEFGHIJKLMNOPQ";
  std::vector<WORD> run(kLine, kLine + 80);
  // Half the alphabet went out with an earlier run.
  for (WORD c = 'a'; c <= 'm'; ++c) pEntry->MarkGlyphDownloaded(c, 100);
  for (auto _ : state)
    benchmark::DoNotOptimize(printer.CountGlyphsToDownload(pFont, static_cast<DWORD>(run.size()), run.data()));
  state.counters["target_ns"] = 1000;
  state.SetLabel("target: at most 1 us");
}
BENCHMARK(BM_CountGlyphsToDownload80);

}  // namespace

BENCHMARK_MAIN();
