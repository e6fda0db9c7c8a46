// Peak resident memory of a process printing the colour demo page on the
// raster demo printer at 600 dpi (the printer's default paper, Letter) with
// the platform's default bitmap limit: the main feature set renders the
// page into the job's page bitmap (a 24-bit Letter page is larger than the
// limit, so it is drawn band by band) and sends it to the PCL XL module as
// images in the stream. Each measurement is a zvgdi process of its own on
// one state folder; its peak comes from wait4's ru_maxrss.
//
// Targets, reported as counters:
//   peak_MB                 one page: at most target_MB (64 MB)
//   pages_100_over_10       the peak of 100 pages over that of 10 pages: at
//                           most target_growth (1.1), as a page's memory is
//                           given back when it is sent
// and for reference baseline_MB, a document of no pages on the same printer
// (the process, the driver and its modules loaded).
//
// A child's ru_maxrss is never below the resident size of its parent at the
// fork, so the launcher's own size is reported too: a peak above it is the
// child's own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_peak_memory.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "Morvade Raster Printer";
constexpr double kTargetMb = 64.0;
constexpr double kTargetGrowth = 1.1;

using zvbench::RunToolPeakKb;

// The launcher's own resident size in kilobytes.
long OwnResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The job file zvgdi names in its output ("Document 1 printed as job N: ...
// in FILE."), empty when none.
std::string JobFile(const std::string& output) {
  const size_t at = output.find("Document 1 printed as job ");
  if (at == std::string::npos) return {};
  const size_t in = output.find(" in ", at), end = output.find(".\n", at);
  if (in == std::string::npos || end == std::string::npos) return {};
  return output.substr(in + 4, end - in - 4);
}

struct StateDir {
  fs::path path;
  StateDir() {
    char tmpl[] = "/tmp/zv-raster-memory-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~StateDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

void BM_RasterPagePeakMemory(benchmark::State& state) {
  const std::string zvhost = std::string(ZV_TOOLS_DIR) + "/zvhost/zvhost";
  const std::string zvgdi = std::string(ZV_TOOLS_DIR) + "/zvgdi/zvgdi";
  StateDir dir;
  if (dir.path.empty()) return state.SkipWithError("no temporary state folder");
  if (RunToolPeakKb(zvhost, {"demo"}, dir.path) < 0 ||
      RunToolPeakKb(zvhost, {"add-printer", kPrinter, "--port", "FILE:", "--raster"}, dir.path) < 0 ||
      RunToolPeakKb(zvhost, {"settings", kPrinter, "set", "color-mode", "0", "save"}, dir.path) < 0 ||
      // The printed job is read back below: the spooler keeps it.
      RunToolPeakKb(zvhost, {"keep-printed-jobs", kPrinter, "yes"}, dir.path) < 0)
    return state.SkipWithError("the raster demo printer cannot be installed");
  const fs::path output = dir.path / "zvgdi.out";
  auto print = [&](int pages) {
    return RunToolPeakKb(zvgdi, {"--printer", kPrinter, "--pages", std::to_string(pages)}, dir.path, output);
  };
  long baselineKb = 0, pageKb = 0, tenKb = 0, hundredKb = 0;
  for (auto _ : state) {
    baselineKb = print(0);
    pageKb = print(1);
    if (baselineKb < 0 || pageKb < 0) return state.SkipWithError("zvgdi failed");
    // The page went out as images of the PCL XL stream.
    const std::string job = JobFile(ReadFile(output));
    const fs::path listing = dir.path / "listing.out";
    if (job.empty() || RunToolPeakKb(zvgdi, {"--pclxl-pages", job}, dir.path, listing) < 0 ||
        ReadFile(listing).find("image ") == std::string::npos)
      return state.SkipWithError("the raster page holds no image");
    tenKb = print(10);
    hundredKb = print(100);
    if (tenKb < 0 || hundredKb < 0) return state.SkipWithError("zvgdi failed");
  }
  auto mb = [](long kb) { return static_cast<double>(kb) / 1024.0; };
  state.counters["peak_MB"] = mb(pageKb);
  state.counters["target_MB"] = kTargetMb;
  state.counters["baseline_MB"] = mb(baselineKb);
  state.counters["pages_10_MB"] = mb(tenKb);
  state.counters["pages_100_MB"] = mb(hundredKb);
  state.counters["pages_100_over_10"] = tenKb > 0 ? static_cast<double>(hundredKb) / static_cast<double>(tenKb) : 0;
  state.counters["target_growth"] = kTargetGrowth;
  state.counters["launcher_MB"] = mb(OwnResidentKb());
  state.SetLabel("24-bit colour page, 600 dpi");
}
BENCHMARK(BM_RasterPagePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
