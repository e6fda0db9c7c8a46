// The renderer's image services on whole pages, single-threaded:
// - the own JPEG encoder on a 300 dpi A4 RGB page (photo-like, fixed seed)
//   beside libjpeg-turbo with its SIMD code, given the own encoder's
//   quantisation tables and (ownHuffman:1) its Huffman tables too, at 4:2:0
//   and 4:4:4, sizes reported as counters; both write into an output
//   buffer made before the timed loop;
// - HalftoneImage of a 600 dpi A4 8-bit grey page with contrast and
//   brightness;
// - ConvertImage of a 600 dpi A4 24-bit page at 1:1.
// Run with ZV_RNDR_PLAIN=1 to time the plain paths (libjpeg's too).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/wingdi.h"
#include "rndr_image/dct_encoder.h"
#include "rndr_image/halftone.h"
#include "rndr_image/image_utils.h"

using namespace rndr;

namespace {

constexpr int kA4Width300 = 2480, kA4Height300 = 3508;
constexpr int kA4Width600 = 4958, kA4Height600 = 7016;

// Smooth shapes, gradients and a little noise, like a scanned photograph.
// The waves are split into per-column and per-row factors so that a 600 dpi
// page is made in well under a second.
std::vector<BYTE> PhotoPage(int w, int h, int components, size_t stride) {
  std::vector<BYTE> img(stride * h);
  std::mt19937 rng(20260101);
  double waves[6];
  for (double& d : waves) d = 0.002 + (rng() % 1000) * 0.00002;
  // sin(a + b) and cos(a - b) from the sines and cosines of a and b.
  std::vector<float> sx(static_cast<size_t>(w) * components * 4), sy(static_cast<size_t>(h) * components * 4);
  for (int k = 0; k < components; ++k) {
    const double a = waves[k % 6], b = waves[(k + 3) % 6], c = waves[(k + 1) % 6];
    for (int x = 0; x < w; ++x) {
      float* e = &sx[(static_cast<size_t>(x) * components + k) * 4];
      e[0] = static_cast<float>(std::sin(x * a));
      e[1] = static_cast<float>(std::cos(x * a));
      e[2] = static_cast<float>(std::cos(x * c));
      e[3] = static_cast<float>(std::sin(x * c));
    }
    for (int y = 0; y < h; ++y) {
      float* e = &sy[(static_cast<size_t>(y) * components + k) * 4];
      e[0] = static_cast<float>(std::cos(y * b));
      e[1] = static_cast<float>(std::sin(y * b));
      e[2] = static_cast<float>(std::cos(y * c));
      e[3] = static_cast<float>(std::sin(y * c));
    }
  }
  uint32_t noise = 0x12345678u;
  for (int y = 0; y < h; ++y) {
    BYTE* row = img.data() + stride * y;
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k) {
        const float* ex = &sx[(static_cast<size_t>(x) * components + k) * 4];
        const float* ey = &sy[(static_cast<size_t>(y) * components + k) * 4];
        const float v = 128 + 70 * (ex[0] * ey[0] + ex[1] * ey[1]) + 40 * (ex[2] * ey[2] + ex[3] * ey[3]) +
                        static_cast<float>(((x / 97 + y / 61) % 3) * 12);
        noise = noise * 1664525u + 1013904223u;
        const int n = static_cast<int>((noise >> 24) % 9) - 4;
        row[x * components + k] = static_cast<BYTE>(std::clamp(static_cast<int>(v) + n, 0, 255));
      }
  }
  return img;
}

const std::vector<BYTE>& RgbPage300() {
  static const std::vector<BYTE> page = PhotoPage(kA4Width300, kA4Height300, 3, kA4Width300 * 3);
  return page;
}

void OwnJpeg(benchmark::State& state) {
  const bool subsampled = state.range(0) != 0;
  const std::vector<BYTE>& page = RgbPage300();
  const BYTE h[3] = {2, 1, 1}, v[3] = {2, 1, 1};
  std::vector<BYTE> out(CRndr_DCT::WorstCaseSize(kA4Width300, kA4Height300, 3, subsampled ? h : nullptr,
                                                  subsampled ? v : nullptr));
  INT size = 0;
  for (auto _ : state) {
    CRndr_DCT enc;
    enc.InitDctEncoder(kA4Width300, kA4Height300, 3, subsampled ? h : nullptr, subsampled ? v : nullptr, nullptr,
                       0.2f, 1);
    size = enc.DctEncode(page.data(), static_cast<INT>(page.size()), out.data(), out.size());
    if (enc.Status() != kDctFinished) {
      state.SkipWithError("the encoder did not finish");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = size;
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kA4Width300) * kA4Height300 / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(OwnJpeg)->Arg(1)->Arg(0)->ArgName("subsampled")->Unit(benchmark::kMillisecond);

// Natural (row-major) position of each zigzag index.
const int kNaturalOfZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                  35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                  58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The Huffman table specifications of the own encoder's DHT segment:
// BITS and symbols for DC (class 0) and AC (class 1), tables 0 and 1.
struct HuffTables {
  bool found[2][2] = {};
  UINT8 bits[2][2][17] = {};  // bits[.][.][0] unused, as in JHUFF_TBL
  UINT8 symbols[2][2][256] = {};
};

HuffTables OwnHuffmanTables() {
  HuffTables t;
  CRndr_DCT own;
  own.InitDctEncoder(8, 8, 3, nullptr, nullptr, nullptr, 0.2f, 1);
  std::vector<BYTE> image(8 * 8 * 3, 128), out(own.WorstCaseSize());
  const size_t n = static_cast<size_t>(own.DctEncode(image.data(), static_cast<INT>(image.size()), out.data(), out.size()));
  for (size_t i = 2; i + 4 <= n && out[i] == 0xFF && out[i + 1] != 0xDA;) {
    const size_t length = static_cast<size_t>(out[i + 2]) << 8 | out[i + 3];
    if (out[i + 1] == 0xC4) {
      for (size_t p = i + 4; p + 17 <= i + 2 + length;) {
        const int cls = out[p] >> 4, id = out[p] & 15;
        if (cls > 1 || id > 1) break;
        int count = 0;
        for (int k = 1; k <= 16; ++k) count += t.bits[cls][id][k] = out[p + static_cast<size_t>(k)];
        if (p + 17 + static_cast<size_t>(count) > i + 2 + length) break;
        std::copy_n(out.begin() + static_cast<long>(p) + 17, count, t.symbols[cls][id]);
        t.found[cls][id] = true;
        p += 17 + static_cast<size_t>(count);
      }
    }
    i += 2 + length;
  }
  return t;
}

void Libjpeg(benchmark::State& state) {
  const bool subsampled = state.range(0) != 0;
  const bool ownHuffman = state.range(1) != 0;
  const std::vector<BYTE>& page = RgbPage300();
  // The own encoder's tables at the scale OwnJpeg uses, in natural order.
  unsigned int tables[2][64];
  {
    CRndr_DCT own;
    own.InitDctEncoder(8, 8, 3, nullptr, nullptr, nullptr, 0.2f, 1);
    for (int t = 0; t < 2; ++t)
      for (int i = 0; i < 64; ++i) tables[t][kNaturalOfZigzag[i]] = own.QuantTable(t)[i];
  }
  const HuffTables huff = OwnHuffmanTables();
  if (ownHuffman && !(huff.found[0][0] && huff.found[0][1] && huff.found[1][0] && huff.found[1][1])) {
    state.SkipWithError("no Huffman tables in the own encoder's stream");
    return;
  }
  // The same room as the own encoder gets, so that neither allocates.
  std::vector<BYTE> room(2 * page.size() + 1280);
  unsigned long size = 0;
  for (auto _ : state) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = room.data();
    size = room.size();
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kA4Width300;
    cinfo.image_height = kA4Height300;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_add_quant_table(&cinfo, 0, tables[0], 100, TRUE);
    jpeg_add_quant_table(&cinfo, 1, tables[1], 100, TRUE);
    if (ownHuffman)
      for (int id = 0; id < 2; ++id) {
        JHUFF_TBL* dc = cinfo.dc_huff_tbl_ptrs[id];
        JHUFF_TBL* ac = cinfo.ac_huff_tbl_ptrs[id];
        std::copy_n(huff.bits[0][id], 17, dc->bits);
        std::copy_n(huff.symbols[0][id], 256, dc->huffval);
        std::copy_n(huff.bits[1][id], 17, ac->bits);
        std::copy_n(huff.symbols[1][id], 256, ac->huffval);
      }
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = subsampled ? 2 : 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(page.data() + static_cast<size_t>(cinfo.next_scanline) * kA4Width300 * 3);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (buffer != room.data()) {
      std::free(buffer);
      state.SkipWithError("libjpeg needed more room");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(size);
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kA4Width300) * kA4Height300 / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Libjpeg)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->ArgNames({"subsampled", "ownHuffman"})
    ->Unit(benchmark::kMillisecond);

void Halftone600(benchmark::State& state) {
  const size_t stride = static_cast<size_t>(RowStride(kA4Width600, 8));
  static const std::vector<BYTE> grey = PhotoPage(kA4Width600, kA4Height600, 1, stride);
  std::vector<BYTE> out(static_cast<size_t>(RowStride(kA4Width600, 1)) * kA4Height600);
  HalftoneMatrix m;
  for (auto _ : state) {
    m.HalftoneImage(grey.data(), out.data(), kA4Width600, kA4Height600, 20, 10);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(Halftone600)->Unit(benchmark::kMillisecond);

void ConvertImage600(benchmark::State& state) {
  const INT srcStride = static_cast<INT>(RowStride(kA4Width600, 24));
  static const std::vector<BYTE> rgb = PhotoPage(kA4Width600, kA4Height600, 3, static_cast<size_t>(srcStride));
  const INT dstStride = static_cast<INT>(RowStride(kA4Width600, 1));
  std::vector<BYTE> out(static_cast<size_t>(dstStride) * kA4Height600);
  for (auto _ : state) {
    ConvertImage(rgb.data(), out.data(), 0, 0, 0, 0, kA4Width600, kA4Height600, kA4Width600, kA4Height600, srcStride,
                 dstStride, nullptr, 24, 0, 0, kA4Height600, kA4Height600, BI_RGB, 1, 0, 0, 600);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(ConvertImage600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // libjpeg reads this once, at its first compression.
  const char* plain = getenv("ZV_RNDR_PLAIN");
  if (plain && std::string(plain) != "0") setenv("JSIMD_FORCENONE", "1", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
