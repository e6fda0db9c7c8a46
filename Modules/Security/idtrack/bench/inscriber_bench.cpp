// One build call of the ID-tracking embedder for the largest payload (3200
// bytes) with the readability check over an A4 page mask at 600 dpi (all
// no-ink but a band of text-like ink). The budget is 200 ms a call: the
// counter budget_ms states it beside the measured time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/security_package_params.h"
#include "idtrack/inscriber.h"

namespace {

void BM_BuildWithCheck(benchmark::State& state) {
  const DWORD stride = 4992, rows = 7040;  // A4 at 600 dpi, rounded up to 32
  std::vector<BYTE> mask(static_cast<size_t>(stride / 8) * rows, 0xFF);
  for (DWORD y = 1000; y < 1400; ++y)
    for (DWORD x = 100; x < 500; x += 3) mask[y * (stride / 8) + x] = 0x81;
  auto params = std::make_unique<SecurityPackageParams>();
  for (auto _ : state) {
    std::memset(params.get(), 0, sizeof *params);
    params->nKind = kSecurityPackageIDTracking;
    params->nPageLeft = 0;
    params->nPageRight = 595;
    params->nPageTop = 0;
    params->nPageBottom = 842;
    params->pMaskBits = mask.data();
    params->cbMaskBits = static_cast<DWORD>(mask.size());
    params->nMaskStride = stride;
    params->nMaskRows = rows;
    params->idt.nDotSize = 2;
    params->idt.bVerify = 1;
    params->idt.nThreshold = 1;
    params->idt.cbPayload = 3200;
    for (int i = 0; i < 3200; ++i) params->idt.abPayload[i] = static_cast<BYTE>(i * 7);
    idtrack::CreateSecurityPackageData(params.get());
    benchmark::DoNotOptimize(params->idt.nEmbeddedCount);
  }
  state.counters["budget_ms"] = 200;
  state.counters["embedded"] = static_cast<double>(params->idt.nEmbeddedCount);
}
BENCHMARK(BM_BuildWithCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
