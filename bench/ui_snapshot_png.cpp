// A 600 x 500 window snapshot written as PNG: the snapshot writer against
// libpng's own writing of the same pixels with its default settings, in the
// same run. The "ratio" counter of BM_SnapshotAgainstLibpng is the snapshot
// writer's time over libpng's (the target is at most 1.2).
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/ui_snapshot.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 500;

// A dialog-like surface: a flat face, framed controls, lines of small
// glyph-like marks and a picture with a gradient.
std::vector<uint8_t> DialogPixels() {
  std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
  auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
    p[0] = b, p[1] = g, p[2] = r, p[3] = 0;
  };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) set(x, y, 240, 240, 240);
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
  for (int c = 0; c < 40; ++c) {
    const int x0 = 10 + (c % 4) * 145, y0 = 10 + (c / 4) * 48, w = 130, h = 36;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        const bool edge = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
        if (edge) set(x, y, 160, 160, 160);
        else if (c % 3 == 0) set(x, y, 255, 255, 255);
      }
    // A line of text: 2 to 6 pixel wide marks on an 8 pixel grid.
    for (int gx = x0 + 6; gx < x0 + w - 8; gx += 7) {
      const uint32_t bits = next();
      for (int dy = 0; dy < 11; ++dy)
        for (int dx = 0; dx < 6; ++dx)
          if ((bits >> ((dy * 6 + dx) % 31)) & 1) set(gx + dx, y0 + 12 + dy, 0, 0, 0);
    }
  }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 48; ++x) set(540 + x % 48, 490 - y, static_cast<uint8_t>(x * 5), 80, static_cast<uint8_t>(y * 20));
  return px;
}

const std::vector<uint8_t>& Pixels() {
  static const std::vector<uint8_t> px = DialogPixels();
  return px;
}

void WriteRows(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void Flush(png_structp) {}

// libpng with its defaults: zlib's default level and adaptive filtering.
bool LibpngDefault(const std::vector<uint8_t>& px, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, WriteRows, Flush);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < kHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(px.data() + static_cast<size_t>(y) * kWidth * 4));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool Snapshot(const std::vector<uint8_t>& px, std::vector<uint8_t>* out) {
  const zv::ui::SurfaceView view{kWidth, kHeight, kWidth * 4, px.data()};
  return zv::ui::EncodeSnapshotPng(view, out);
}

void BM_SnapshotPng(benchmark::State& state) {
  const auto& px = Pixels();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    if (!Snapshot(px, &out)) state.SkipWithError("snapshot PNG failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_SnapshotPng)->Unit(benchmark::kMillisecond);

void BM_LibpngDefault(benchmark::State& state) {
  const auto& px = Pixels();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    if (!LibpngDefault(px, &out)) state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_LibpngDefault)->Unit(benchmark::kMillisecond);

// Both writers in turn, each iteration; the ratio of their summed times.
void BM_SnapshotAgainstLibpng(benchmark::State& state) {
  const auto& px = Pixels();
  std::vector<uint8_t> out;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    out.clear();
    if (!Snapshot(px, &out)) state.SkipWithError("snapshot PNG failed");
    auto t1 = std::chrono::steady_clock::now();
    out.clear();
    if (!LibpngDefault(px, &out)) state.SkipWithError("libpng failed");
    auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_SnapshotAgainstLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
