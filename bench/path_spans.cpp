// Span tables of paths: the spans of a 1000-vertex path covering an A4 page
// at 600 dpi (7017 lines) built in at most 5 ms (the ellipse, range 0), and
// a line answered from the table in at most 50 ns. The star (range 1) has
// hundreds of spans on its top and bottom lines and shows the worst case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/drawing/obj_path.h"

namespace {

// One closed figure of 1000 vertices spanning 4961 x 7017 dots: an ellipse,
// or with range 1 a star whose points reach in by a fifth.
std::vector<BYTE> PagePath(bool bStar) {
  constexpr int kVertices = 1000;
  std::vector<DWORD> words = {kPathBeginsWithMove | kPathClosed | kPathLast, kVertices};
  for (int i = 0; i < kVertices; ++i) {
    const double a = 2 * 3.141592653589793 * i / kVertices;
    const double r = (bStar && i % 2) ? 0.8 : 1.0;
    words.push_back(static_cast<DWORD>(static_cast<LONG>(2480 + 2480 * r * std::cos(a))));
    words.push_back(static_cast<DWORD>(static_cast<LONG>(3508 + 3508 * r * std::sin(a))));
  }
  std::vector<BYTE> bytes(words.size() * 4);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

void BM_BuildSpanTable(benchmark::State& state) {
  const std::vector<BYTE> data = PagePath(state.range(0) != 0);
  for (auto _ : state) {
    CObjPath path;
    path.SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), false);
    benchmark::DoNotOptimize(path.GetSpans(3508));
  }
}
BENCHMARK(BM_BuildSpanTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LineFromTable(benchmark::State& state) {
  const std::vector<BYTE> data = PagePath(true);
  CObjPath path;
  path.SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), false);
  path.GetSpans(0);
  LONG y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path.GetSpans(y));
    y = (y + 37) % 7017;
  }
}
BENCHMARK(BM_LineFromTable)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
