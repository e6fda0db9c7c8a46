// Image output of the PostScript-compatible emitter: the run-length encoder
// over page-image data (target: at least 800 MB/s), and a 24-bit A4 page
// image at 300 dots per inch through conversion, run-length encoding and
// binary quoting (target: at most 80 ms) or ASCII85 (at most 120 ms), in
// grey and in colour output. The targets are reported as counters beside
// each result.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pdl/ps/pdl_tpdl.h"
#include "ps_fuzz_support.h"

namespace {

// Page-like samples: flat areas, gradients and some noise.
std::vector<BYTE> PageSamples(size_t n) {
  std::vector<BYTE> v(n);
  uint32_t r = 12345;
  for (size_t i = 0; i < n; ++i) {
    const size_t band = (i / 4096) % 4;
    if (band == 0) v[i] = 255;
    else if (band == 1) v[i] = static_cast<BYTE>((i / 64) & 0xFF);
    else if (band == 2) v[i] = static_cast<BYTE>(i / 3);
    else {
      r = r * 1103515245 + 12345;
      v[i] = static_cast<BYTE>(r >> 16);
    }
  }
  return v;
}

void BM_RunLengthEncode(benchmark::State& state) {
  const std::vector<BYTE> in = PageSamples(4 << 20);
  std::vector<BYTE> out(CPdlTpdl::RunLengthBound(in.size()));
  for (auto _ : state) benchmark::DoNotOptimize(CPdlTpdl::RunLengthEncode(in.data(), in.size(), out.data()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["target_MBps_min"] = 800;
}
BENCHMARK(BM_RunLengthEncode)->Unit(benchmark::kMillisecond);

void BM_A4PageImage(benchmark::State& state) {
  const bool bAscii85 = state.range(0) != 0;
  // Grey output writes one byte a pixel, colour output three.
  const INT nColorMode = static_cast<INT>(state.range(1));
  constexpr LONG kWidth = 2480, kHeight = 3508;
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = kWidth;
  h.biHeight = kHeight;
  h.biPlanes = 1;
  h.biBitCount = 24;
  const size_t stride = ((kWidth * 24 + 31) / 32) * 4;
  h.biSizeImage = static_cast<DWORD>(stride * kHeight);
  const std::vector<BYTE> bits = PageSamples(stride * kHeight);
  psfuzz::CFuzzJob job;
  CPdlTpdl pdl(nullptr);
  pdl.SetPrintJob(&job);
  pdl.m_bAscii85 = bAscii85 ? 1 : 0;
  pdl.m_nColorMode = nColorMode;
  for (auto _ : state) {
    ImageDescriptor d;
    d.width = kWidth, d.height = kHeight, d.dstW = kWidth, d.dstH = kHeight, d.bitCount = 24, d.bitsPerComponent = 8;
    pdl.WriteImage(&d, &h, bits.data(), nullptr, false);
  }
  state.counters["target_ms_max"] = bAscii85 ? 120 : 80;
}
BENCHMARK(BM_A4PageImage)
    ->ArgNames({"ascii85", "color_mode"})
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
