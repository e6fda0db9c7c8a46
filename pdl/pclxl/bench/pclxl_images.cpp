// Full-page images through the PCL XL image writer with the real render
// module: a 300 dpi A4 RGB picture in delta-row and in JPEG mode, and a
// 600 dpi A4 grey picture in run-length mode. Goal: at most 65 ms a page
// each, and no larger than Ghostscript's output for the same pixels in the
// same compression mode. When Ghostscript is installed, its pxlcolor or
// pxlmono device is run once per row on the same pixels with the row's
// compression mode, and its wall time and output size are reported beside
// ours (gs_ms, gs_bytes; -1 without Ghostscript).
//
// Besides, a 600 dpi A4 1-bit page surface (the raster page of a printer
// that takes 1-bit pages whole) holding three lines of text near its top,
// sent with the skip of untouched rows on (arg 1) and off (arg 0): the
// blocks nothing drew into are taken from their first row.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "platform/settings.h"
#include "rndrf/rndr.h"
#include "xl_bitmap_object.h"
#include "xl_image_job.h"

namespace {

// A photograph-like picture: smooth gradients with a little texture, so
// neither encoder meets only flat runs.
class PageBitmap final : public xltest::MemoryBitmap {
 public:
  PageBitmap(LONG w, LONG h, WORD bits) : MemoryBitmap(w, h, bits) {
    const size_t stride = GetStride();
    for (int i = 0; i < 256; ++i) colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    for (LONG y = 0; y < h; ++y) {
      BYTE* row = data.data() + stride * static_cast<size_t>(y);
      for (LONG x = 0; x < w; ++x) {
        const unsigned t = static_cast<unsigned>((x * 7 + y * 3) & 15);
        const BYTE r = static_cast<BYTE>((x * 255) / w + t), g = static_cast<BYTE>((y * 255) / h + t),
                   b = static_cast<BYTE>(((x + y) * 255) / (w + h));
        if (bits == 24) {
          row[3 * x] = b;
          row[3 * x + 1] = g;
          row[3 * x + 2] = r;
        } else {
          row[x] = static_cast<BYTE>((r + g + b) / 3);
        }
      }
    }
  }
};

// Ghostscript on the same pixels (an image operator over binary data) in
// one compression mode (1 run length, 2 JPEG, 3 delta row); its wall time
// in ms and output size.
struct GsFigures {
  double ms = -1;
  double bytes = -1;
};
GsFigures RunGhostscript(PageBitmap& bm, const char* device, int dpi, int nCompressMode) {
  GsFigures f;
  static const bool bHaveGs = std::system("gs --version > /dev/null 2>&1") == 0;
  if (!bHaveGs) return f;
  const auto dir = std::filesystem::temp_directory_path();
  const auto ps = dir / "zv_xl_image_bench.ps";
  const auto out = dir / "zv_xl_image_bench.pxl";
  {
    std::ofstream o(ps, std::ios::binary);
    const bool rgb = bm.header.biBitCount == 24;
    const double wpt = bm.header.biWidth * 72.0 / dpi, hpt = bm.header.biHeight * 72.0 / dpi;
    o << "%!PS\n<< /PageSize [" << wpt << " " << hpt << "] >> setpagedevice\n"
      << (rgb ? "/DeviceRGB" : "/DeviceGray") << " setcolorspace\n"
      << wpt << " " << hpt << " scale\n"
      << "<< /ImageType 1 /Width " << bm.header.biWidth << " /Height " << bm.header.biHeight
      << " /BitsPerComponent 8 /Decode [" << (rgb ? "0 1 0 1 0 1" : "0 1") << "] /ImageMatrix ["
      << bm.header.biWidth << " 0 0 " << bm.header.biHeight << " 0 0] /DataSource currentfile >> image\n";
    for (LONG y = 0; y < bm.header.biHeight; ++y) {
      const BYTE* row = bm.Row(y);
      if (rgb) {
        std::string px(3 * static_cast<size_t>(bm.header.biWidth), '\0');
        for (LONG x = 0; x < bm.header.biWidth; ++x) {
          px[3 * x] = static_cast<char>(row[3 * x + 2]);
          px[3 * x + 1] = static_cast<char>(row[3 * x + 1]);
          px[3 * x + 2] = static_cast<char>(row[3 * x]);
        }
        o.write(px.data(), static_cast<std::streamsize>(px.size()));
      } else {
        o.write(reinterpret_cast<const char*>(row), bm.header.biWidth);
      }
    }
    o << "\nshowpage\n";
  }
  const std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=" + std::string(device) + " -r" +
                          std::to_string(dpi) + " -dCompressMode=" + std::to_string(nCompressMode) + " -o " +
                          out.string() + " " + ps.string() + " >/dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const auto t1 = std::chrono::steady_clock::now();
  if (rc == 0) {
    f.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    f.bytes = static_cast<double>(std::filesystem::file_size(out));
  }
  std::filesystem::remove(ps);
  std::filesystem::remove(out);
  return f;
}

void ImagePage(benchmark::State& state, WORD bits, int dpi, bool bJpeg, BYTE bColorMode, const char* gsDevice,
               int nGsMode) {
  const LONG w = dpi == 600 ? 4960 : 2480, h = dpi == 600 ? 7016 : 3508;
  PageBitmap bm(w, h, bits);
  CXlImageFuzzJob job(bJpeg, static_cast<SHORT>(dpi));
  CRndrF render;
  render.SetPrintJob(&job);
  job.pRender = &render;
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  pdl.m_nColorMode = bColorMode;
  job.output.reserve(64u << 20);
  for (auto _ : state) {
    job.output.clear();
    pdl.SendImage(&bm, 0, 0, w, h, 0, 0, w, h);
    benchmark::DoNotOptimize(job.output.data());
  }
  state.counters["page_bytes"] = static_cast<double>(job.output.size());
  const GsFigures gs = RunGhostscript(bm, gsDevice, dpi, nGsMode);
  state.counters["gs_ms"] = gs.ms;
  state.counters["gs_bytes"] = gs.bytes;
}

void Rgb300DeltaRow(benchmark::State& s) { ImagePage(s, 24, 300, false, 2, "pxlcolor", 3); }
void Rgb300Jpeg(benchmark::State& s) { ImagePage(s, 24, 300, true, 2, "pxlcolor", 2); }
void Grey600RunLength(benchmark::State& s) { ImagePage(s, 8, 600, false, 1, "pxlmono", 1); }
BENCHMARK(Rgb300DeltaRow)->Unit(benchmark::kMillisecond);
BENCHMARK(Rgb300Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(Grey600RunLength)->Unit(benchmark::kMillisecond);

void SparseOneBitPage(benchmark::State& state) {
  zv::settings::ScopedSetting skip("PageRowSkip", state.range(0) ? "1" : "0");
  constexpr LONG w = 4960, h = 7016;
  CXlImageFuzzJob job(false, 600);
  CRndrF render;
  render.SetPrintJob(&job);
  job.pRender = &render;
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  pdl.m_nColorMode = 1;
  CObjBitmap page;
  page.AttachJob(&job, 0);
  page.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
  page.ResetFormat(w, h, 1, 1);
  page.GetBitmapInfo()->biClrUsed = 2;
  page.GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
  page.GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
  if (!page.CreateDIB(nullptr)) return state.SkipWithError("no page surface");
  auto* pBits = static_cast<BYTE*>(page.GetUnmarkedBits());
  const size_t stride = page.GetStride();
  // Three lines of 60 rows of "glyphs" from row 300, 100 rows apart.
  for (LONG line = 0; line < 3; ++line) {
    const LONG top = 300 + 100 * line;
    page.MarkRows(top, top + 60);
    for (LONG y = top; y < top + 60; ++y) {
      BYTE* row = pBits + static_cast<size_t>(h - 1 - y) * stride;
      for (size_t i = 10; i < stride - 10; ++i) row[i] = static_cast<BYTE>(((i * 37 + static_cast<size_t>(y)) % 7) ? 0xFF : 0x81);
    }
  }
  job.output.reserve(8u << 20);
  for (auto _ : state) {
    job.output.clear();
    pdl.SendImage(&page, 0, 0, w, h, 0, 0, w, h);
    benchmark::DoNotOptimize(job.output.data());
  }
  state.counters["page_bytes"] = static_cast<double>(job.output.size());
}
BENCHMARK(SparseOneBitPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
