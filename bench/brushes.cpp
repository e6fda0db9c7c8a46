// Brushes: a dithered solid brush realised for a palette page in at most
// 10 us, and a brush found in a full cache of 256 brushes in at most 1 us,
// wherever it stands (range 0: at the front, 1: in the middle, 2: at the
// back).
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/drawing/job_objects.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"

namespace {

void BM_DitheredSolidBrush(benchmark::State& state) {
  CObjBitmap target;
  target.ResetFormat(4961, 7016, 1, 1);
  target.GetColorTable()[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  for (auto _ : state) {
    CObjBrush brush(nullptr);
    brush.SetTarget(&target);
    brush.GetLogBrush()->lbColor = 0x808080;
    benchmark::DoNotOptimize(brush.GetHandle());
  }
}
BENCHMARK(BM_DitheredSolidBrush);

void BM_BrushLookupInFullCache(benchmark::State& state) {
  CJobDrawingObjects objects(nullptr);
  CObjBitmap target;
  for (DWORD i = 0; i < kJobBrushCacheSize; ++i) objects.FindBrushObject(0x1000 + i, &target);
  // The cache is most recently used first. Asking in turn for the m most
  // recently used brushes, least recent first, finds each at place m - 1.
  const size_t m = state.range(0) == 0 ? 1 : state.range(0) == 1 ? kJobBrushCacheSize / 2 : kJobBrushCacheSize;
  std::vector<DWORD> cycle;
  for (size_t i = m; i-- > 0;) cycle.push_back(objects.BrushAt(i)->GetKey());
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(objects.FindBrushObject(cycle[next], &target));
    if (++next == cycle.size()) next = 0;
  }
  if (objects.BrushAt(m - 1)->GetKey() != cycle[next]) state.SkipWithError("the brush was not at its place");
}
BENCHMARK(BM_BrushLookupInFullCache)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
