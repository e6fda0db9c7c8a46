// Shrinking a 600 dpi A4 page image (4960 x 7016, 24 bits) to a quarter of
// its width and height, beside Pillow's Image.reduce(4) on the same image in
// the same run (timed inside Python, best of five). Target: at most twice
// Pillow's time (counter "ratio" at most "target_ratio").
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/image_scaler.h"

namespace {

constexpr uint32_t kWidth = 4960, kHeight = 7016;

const std::vector<BYTE>& PageImage() {
  static const std::vector<BYTE> image = [] {
    std::vector<BYTE> b(static_cast<size_t>(zv::scaler::Stride24(kWidth)) * kHeight);
    uint32_t v = 12345;
    for (BYTE& c : b) {
      v = v * 1103515245u + 12345u;
      c = static_cast<BYTE>(v >> 24);
    }
    return b;
  }();
  return image;
}

// Pillow's best time of five reductions in milliseconds; negative when
// Python or Pillow cannot be run. The system's Python, whose Pillow is the
// distribution's (python3-pil).
double PillowMilliseconds() {
  static const double ms = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/zv_scaler_bench_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return -1.0;
    const std::vector<BYTE>& img = PageImage();  // rows of 14880 bytes: no padding
    size_t done = 0;
    while (done < img.size()) {
      const ssize_t n = write(fd, img.data() + done, img.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    double result = -1.0;
    if (done == img.size()) {
      const std::string cmd =
          "/usr/bin/python3 -c \"import sys,time\nfrom PIL import Image\n"
          "im=Image.frombytes('RGB',(" + std::to_string(kWidth) + "," + std::to_string(kHeight) +
          "),open(sys.argv[1],'rb').read())\nbest=1e9\nfor i in range(5):\n"
          " t=time.perf_counter(); im.reduce(4); best=min(best,time.perf_counter()-t)\n"
          "print(best*1000)\" '" + path + "' 2>/dev/null";
      if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, p)) result = std::atof(line);
        if (pclose(p) != 0) result = -1.0;
      }
    }
    unlink(path.c_str());
    return result;
  }();
  return ms;
}

void BM_ScaleDown24QuarterOfA4(benchmark::State& state) {
  const std::vector<BYTE>& src = PageImage();
  const uint32_t wd = kWidth / 4, hd = kHeight / 4;
  std::vector<BYTE> dst(static_cast<size_t>(zv::scaler::Stride24(wd)) * hd);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (zv::scaler::ScaleDown24({src.data(), kWidth, kHeight}, {dst.data(), wd, hd}, 24) != 0)
      state.SkipWithError("the scaler refused the image");
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  const double ours =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations() ? state.iterations() : 1);
  const double pillow = PillowMilliseconds();
  if (pillow <= 0) {
    state.SkipWithError("python3 with Pillow (python3-pil) is not available");
    return;
  }
  state.counters["pillow_ms"] = pillow;
  state.counters["ours_ms"] = ours;
  state.counters["ratio"] = ours / pillow;
  state.counters["target_ratio"] = 2;
}
BENCHMARK(BM_ScaleDown24QuarterOfA4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
