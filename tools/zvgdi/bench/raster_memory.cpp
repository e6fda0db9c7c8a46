// Peak resident memory of a process printing one page of the demo document
// on the raster demo printer (600 dpi, on the printer's default paper,
// Letter: the page is buffered by the job and drawn band by band by the
// render module through the stand-in main feature set, then written as a PNG
// file). Each measurement is a zvgdi process of
// its own in a fresh state folder; its peak comes from wait4's ru_maxrss.
//
// Target: the renderer's share at most 32 MB (of a 64 MB goal for the whole
// print path). Three processes are measured on the same driver:
//   baseline_MB    a document of no pages on the raster printer (the
//                  process, the driver and its modules loaded)
//   vector_page_MB the same page on a printer of the same settings not in
//                  raster mode (the graphics engine's part: fonts, drawing
//                  calls, the driver's records), nothing rendered
//   peak_MB        the page on the raster printer
// render_share_MB is peak_MB less vector_page_MB: what buffering the page,
// rendering it band by band and writing the PNG file add; path_share_MB is
// peak_MB less baseline_MB.
//
// A child's ru_maxrss is never below the resident size of its parent at the
// fork, so the launcher's own size is reported too: a peak above it is the
// child's own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "Morvade Raster Printer";
constexpr char kVectorPrinter[] = "Morvade Vector Printer";
constexpr double kTargetShareMb = 32.0;

// Runs a built tool with ZV_STATE_DIR set, its output discarded; the child's
// peak resident size in kilobytes, or -1 when it did not run or failed.
long RunTool(const std::string& tool, const std::vector<std::string>& args, const fs::path& stateDir) {
  std::vector<std::string> argv{tool};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const std::string stateEnv = "ZV_STATE_DIR=" + stateDir.string();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, 1);
      dup2(devNull, 2);
    }
    putenv(const_cast<char*>(stateEnv.c_str()));
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// The launcher's own resident size in kilobytes.
long OwnResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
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

// state.range(0): colour mode 0 (24-bit pages) or 2 (8-bit grey pages).
void BM_RasterPagePeakMemory(benchmark::State& state) {
  const std::string zvhost = std::string(ZV_TOOLS_DIR) + "/zvhost/zvhost";
  const std::string zvgdi = std::string(ZV_TOOLS_DIR) + "/zvgdi/zvgdi";
  StateDir dir;
  if (dir.path.empty()) return state.SkipWithError("no temporary state folder");
  const std::string mode = std::to_string(state.range(0));
  if (RunTool(zvhost, {"demo"}, dir.path) < 0 ||
      RunTool(zvhost, {"add-printer", kPrinter, "--port", "FILE:", "--raster"}, dir.path) < 0 ||
      RunTool(zvhost, {"add-printer", kVectorPrinter, "--port", "FILE:"}, dir.path) < 0 ||
      RunTool(zvhost, {"settings", kPrinter, "set", "color-mode", mode, "save"}, dir.path) < 0 ||
      RunTool(zvhost, {"settings", kVectorPrinter, "set", "color-mode", mode, "save"}, dir.path) < 0)
    return state.SkipWithError("the raster demo printer cannot be installed");
  const std::string pages = (dir.path / "pages").string();
  long baselineKb = 0, vectorKb = 0, pageKb = 0;
  for (auto _ : state) {
    baselineKb = RunTool(zvgdi, {"--printer", kPrinter, "--pages", "0", "--png-folder", pages}, dir.path);
    vectorKb = RunTool(zvgdi, {"--printer", kVectorPrinter, "--pages", "1"}, dir.path);
    pageKb = RunTool(zvgdi, {"--printer", kPrinter, "--pages", "1", "--png-folder", pages}, dir.path);
    if (baselineKb < 0 || vectorKb < 0 || pageKb < 0) return state.SkipWithError("zvgdi failed");
  }
  if (!fs::exists(fs::path(pages) / "page001.png")) return state.SkipWithError("no page image was written");
  auto mb = [](long kb) { return static_cast<double>(kb) / 1024.0; };
  state.counters["peak_MB"] = mb(pageKb);
  state.counters["baseline_MB"] = mb(baselineKb);
  state.counters["vector_page_MB"] = mb(vectorKb);
  state.counters["render_share_MB"] = mb(pageKb - vectorKb);
  state.counters["path_share_MB"] = mb(pageKb - baselineKb);
  state.counters["target_share_MB"] = kTargetShareMb;
  state.counters["launcher_MB"] = mb(OwnResidentKb());
  state.SetLabel(state.range(0) == 0 ? "24-bit colour page" : "8-bit grey page");
}
BENCHMARK(BM_RasterPagePeakMemory)->Arg(0)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
