// Peak resident memory of `zvgdi print` as the job grows: a text file of
// 1000 pages against one of 10 pages on the demo printer, and 50 colour
// image pages against 5 on the raster demo printer, each job's bytes copied
// to --output. The print command lays text out page by page as it prints
// and copies the job from its spool file, so the peak should hardly grow
// with the pages; what is left is the input files themselves, which the
// command holds as read. Each measurement is a zvgdi process of its own on
// one state folder; its peak comes from wait4's ru_maxrss.
//
// Targets, reported as counters:
//   text_1000_over_10     at most target_growth (1.2)
//   raster_50_over_5      at most target_growth (1.2)
//   png_long_over_10      at most target_growth (1.2), on each printer: 1000
//                         pages against 10 (50 in a smoke run, a
//                         --benchmark_min_time below 0.1 s, as CI runs them)
// and for reference the peaks and the sizes of the input and the job.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_peak_memory.h"

namespace {

namespace fs = std::filesystem;

constexpr char kRasterPrinter[] = "Morvade Raster Printer";
constexpr double kTargetGrowth = 1.2;

using zvbench::RunToolPeakKb;

struct StateDir {
  fs::path path;
  StateDir() {
    char tmpl[] = "/tmp/zv-print-memory-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~StateDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// A text of `pages` pages, each 60 lines of about 40 characters ended by a
// form feed.
bool WriteText(const fs::path& file, int pages) {
  std::ofstream out(file, std::ios::binary);
  char line[96];
  for (int p = 1; p <= pages; ++p) {
    for (int l = 1; l <= 60; ++l) {
      std::snprintf(line, sizeof line, "Page %04d, line %02d: a line of plain text.\n", p, l);
      out << line;
    }
    out << '\f';
  }
  return static_cast<bool>(out.flush());
}

// A colour gradient image, w x h pixels.
bool WriteImage(const fs::path& file, unsigned w, unsigned h) {
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<unsigned char>(x * 255 / w);
      p[1] = static_cast<unsigned char>(y * 255 / h);
      p[2] = 0xA0;
    }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, file.string().c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

double Mb(long kb) { return static_cast<double>(kb) / 1024.0; }
double Ratio(long a, long b) { return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : 0; }

const std::string& Zvgdi() {
  static const std::string path = std::string(ZV_TOOLS_DIR) + "/zvgdi/zvgdi";
  return path;
}
const std::string& Zvhost() {
  static const std::string path = std::string(ZV_TOOLS_DIR) + "/zvhost/zvhost";
  return path;
}

void BM_TextPagesPeakMemory(benchmark::State& state) {
  StateDir dir;
  if (dir.path.empty()) return state.SkipWithError("no temporary state folder");
  if (RunToolPeakKb(Zvhost(), {"demo"}, dir.path) < 0) return state.SkipWithError("the demo printer cannot be installed");
  const fs::path ten = dir.path / "ten.txt", thousand = dir.path / "thousand.txt", job = dir.path / "job.prn";
  if (!WriteText(ten, 10) || !WriteText(thousand, 1000)) return state.SkipWithError("cannot write the texts");
  long tenKb = 0, thousandKb = 0;
  uintmax_t jobBytes = 0;
  for (auto _ : state) {
    tenKb = RunToolPeakKb(Zvgdi(), {"print", "--output", job.string(), ten.string()}, dir.path);
    thousandKb = RunToolPeakKb(Zvgdi(), {"print", "--output", job.string(), thousand.string()}, dir.path);
    if (tenKb < 0 || thousandKb < 0) return state.SkipWithError("zvgdi print failed");
    jobBytes = fs::file_size(job);
  }
  state.counters["text_10_MB"] = Mb(tenKb);
  state.counters["text_1000_MB"] = Mb(thousandKb);
  state.counters["text_1000_over_10"] = Ratio(thousandKb, tenKb);
  state.counters["target_growth"] = kTargetGrowth;
  state.counters["input_1000_MB"] = static_cast<double>(fs::file_size(thousand)) / (1024.0 * 1024.0);
  state.counters["job_1000_MB"] = static_cast<double>(jobBytes) / (1024.0 * 1024.0);
  state.SetLabel("text, 60 lines a page, 600 dpi");
}
BENCHMARK(BM_TextPagesPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RasterImagePagesPeakMemory(benchmark::State& state) {
  StateDir dir;
  if (dir.path.empty()) return state.SkipWithError("no temporary state folder");
  if (RunToolPeakKb(Zvhost(), {"demo"}, dir.path) < 0 ||
      RunToolPeakKb(Zvhost(), {"add-printer", kRasterPrinter, "--port", "FILE:", "--raster"}, dir.path) < 0)
    return state.SkipWithError("the raster demo printer cannot be installed");
  const fs::path image = dir.path / "image.png", job = dir.path / "job.prn";
  if (!WriteImage(image, 800, 600)) return state.SkipWithError("cannot write the image");
  auto print = [&](int pages) {
    std::vector<std::string> args = {"print", "-d", kRasterPrinter, "--output", job.string()};
    for (int i = 0; i < pages; ++i) args.push_back(image.string());
    return RunToolPeakKb(Zvgdi(), args, dir.path);
  };
  long fiveKb = 0, fiftyKb = 0;
  uintmax_t jobBytes = 0;
  for (auto _ : state) {
    fiveKb = print(5);
    fiftyKb = print(50);
    if (fiveKb < 0 || fiftyKb < 0) return state.SkipWithError("zvgdi print failed");
    jobBytes = fs::file_size(job);
  }
  state.counters["raster_5_MB"] = Mb(fiveKb);
  state.counters["raster_50_MB"] = Mb(fiftyKb);
  state.counters["raster_50_over_5"] = Ratio(fiftyKb, fiveKb);
  state.counters["target_growth"] = kTargetGrowth;
  state.counters["job_50_MB"] = static_cast<double>(jobBytes) / (1024.0 * 1024.0);
  state.SetLabel("800 x 600 colour image a page, raster, 600 dpi");
}
BENCHMARK(BM_RasterImagePagesPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The long text of the page-picture runs: 1000 pages, 50 in a smoke run.
int g_pictureLongPages = 1000;

// Page pictures: `print --png` of a text of 1000 pages against one of 10 on
// each demo printer, each page decoded, written and freed before the next
// (PostScript through Ghostscript, raster PCL XL from the stream's images,
// PCL5c and PCL5e by the PCL 5 reader; vector PCL XL has none, and says
// so). The peak is zvgdi's with the programs it runs.
void BM_PagePicturesPeakMemory(benchmark::State& state, const char* printer) {
  StateDir dir;
  if (dir.path.empty()) return state.SkipWithError("no temporary state folder");
  if (RunToolPeakKb(Zvhost(), {"demo"}, dir.path) < 0) return state.SkipWithError("the demo printers cannot be installed");
  if (std::string(printer) == kRasterPrinter &&
      RunToolPeakKb(Zvhost(), {"add-printer", kRasterPrinter, "--port", "FILE:", "--raster"}, dir.path) < 0)
    return state.SkipWithError("the raster demo printer cannot be installed");
  const fs::path ten = dir.path / "ten.txt", thousand = dir.path / "thousand.txt";
  if (!WriteText(ten, 10) || !WriteText(thousand, g_pictureLongPages))
    return state.SkipWithError("cannot write the texts");
  auto print = [&](const fs::path& text) {
    const fs::path pictures = dir.path / "pictures";
    std::error_code ec;
    fs::remove_all(pictures, ec);
    return RunToolPeakKb(Zvgdi(), {"print", "-d", printer, "-o", "printer-resolution=300dpi", "--png",
                                   pictures.string(), text.string()},
                         dir.path);
  };
  long tenKb = 0, thousandKb = 0;
  for (auto _ : state) {
    tenKb = print(ten);
    thousandKb = print(thousand);
    if (tenKb < 0 || thousandKb < 0) return state.SkipWithError("zvgdi print --png failed");
  }
  state.counters["png_10_MB"] = Mb(tenKb);
  state.counters["png_long_pages"] = g_pictureLongPages;
  state.counters["png_long_MB"] = Mb(thousandKb);
  state.counters["png_long_over_10"] = Ratio(thousandKb, tenKb);
  state.counters["target_growth"] = kTargetGrowth;
  state.SetLabel(std::string(printer) + ", text, 60 lines a page, 300 dpi");
}
BENCHMARK_CAPTURE(BM_PagePicturesPeakMemory, postscript, "Morvade Demo Printer")
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePicturesPeakMemory, pclxl_vector, "Morvade PCL XL Printer")
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePicturesPeakMemory, pclxl_raster, kRasterPrinter)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePicturesPeakMemory, pcl5c, "Morvade PCL5c Printer")
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePicturesPeakMemory, pcl5e, "Morvade PCL5e Printer")
    ->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const std::string key = "--benchmark_min_time=";
    if (a.rfind(key, 0) == 0 && std::strtod(a.c_str() + key.size(), nullptr) < 0.1) g_pictureLongPages = 50;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
