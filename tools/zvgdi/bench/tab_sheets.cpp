// Index-tab sheets at 600 dpi on the PCL XL demo printer beside Ghostscript:
// a document with a tab sheet of three lines before every page (the tab
// text filled as glyph outlines on the tab, the pages themselves empty)
// against Ghostscript converting a PostScript document of the same sheets,
// whose tab lines are filled with charpath, to pxlmono at 600 dpi.
//
//   BM_TabSheetsPclXl  ours a tab sheet against gs -sDEVICE=pxlmono -r600.
//                      Target: at most half of Ghostscript's time a sheet
//                      (time_ratio at most 0.5).
//
// Start-up is taken out by printing 1 and N documents pages (N tab sheets):
// a sheet costs (tN - t1) / (N - 1), where each of tN and t1 is the least
// of three runs (for ours and for Ghostscript alike). N is 50; a smoke run
// (a --benchmark_min_time below 0.1 s) prints 6, once. Targets are counters, never
// failures. cpu_time_ratio is the same ratio from processor time (this
// process's for ours, the waited-for child's for Ghostscript), which other
// load on the machine disturbs less than the wall-clock time_ratio. Each
// print of ours ends by syncing its spool files to the disk: on a busy disk
// the wait for that alone can swamp a sheet's time, so for steady figures
// run with the state folder on a memory file system (TMPDIR=/dev/shm). Ghostscript runs with an argument vector, -dSAFER.
//
// With ZV_TAB_BENCH_JOB=FILE in the environment the job bytes of the last
// N-sheet document are written to FILE, for comparing the output of two
// builds. ZV_TAB_BENCH_SHEETS=N (2 to 50) sets N, also for a smoke run:
// under callgrind with --dump-after='*Ours*' a smoke run gives the counts
// of 1 and N sheets in its second and third dumps.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "print_command.h"
#include "platform/spooler.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kPrinter[] = "Tab Sheets Bench";
constexpr double kTargetRatio = 0.5;
int g_pages = 50;
int g_iterations = 3;
// Runs of each document per iteration; the least time of them counts.
int g_innerRuns = 3;

std::string Line(int page, int k) {
  static const char* const kWords[] = {"Chapter", "Results", "Appendix", "Summary", "Part"};
  return std::string(kWords[(page + k) % 5]) + " " + std::to_string(page) + "." + std::to_string(k + 1);
}

// The printer with a tab before each of the first 50 pages, position 1 to 5
// in turn, three lines each.
std::string Prepare() {
  std::ostringstream out, err;
  if (zvhost::Run({"demo"}, out, err) != 0) return "zvhost demo failed: " + err.str();
  zvhost::Run({"add-printer", kPrinter, "--port", "FILE:"}, out, err);
  std::string tabs = "2";
  for (int page = 1; page <= 50; ++page)
    tabs += ";" + std::to_string(page) + ",1," + std::to_string((page - 1) % 5 + 1) + "," + Line(page, 0) + "|" +
            Line(page, 1) + "|" + Line(page, 2);
  if (zvhost::Run({"settings", kPrinter, "set", "pdl", "0", "set", "quality", "1", "set", "collate", "1,0,0",
                   "set", "index-tab-text", "Arial,4,0,12,1,2,0,0.1", "set", "index-tabs", tabs, "save"},
                  out, err) != 0)
    return "the settings were refused: " + err.str();
  return "";
}

// Processor seconds used so far by this process (who = RUSAGE_SELF) or by
// its waited-for children (RUSAGE_CHILDREN).
double CpuSeconds(int who) {
  rusage u{};
  if (getrusage(who, &u) != 0) return 0;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// The time of one run: wall-clock and processor seconds.
struct Times {
  double wall = -1, cpu = -1;
};

// The times to print a document of `pages` pages; negative on failure.
Times Ours(int pages) {
  zvgdi::SessionOptions options;
  options.printer = kPrinter;
  options.pages = pages;
  options.drawDemoPage = false;
  options.reportDrawing = false;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  const double cpuStart = CpuSeconds(RUSAGE_SELF);
  const Clock::time_point start = Clock::now();
  const bool ok = zvgdi::RunSession(options, &report, out, err);
  const Times times{std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds(RUSAGE_SELF) - cpuStart};
  if (!ok || report.jobIds.size() != 1) return Times{};
  if (const char* path = std::getenv("ZV_TAB_BENCH_JOB"); path && *path && pages == g_pages) {
    const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(report.jobIds[0]);
    std::ofstream job(path, std::ios::binary | std::ios::trunc);
    job.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (bytes.empty() || !job.flush()) return Times{};
  }
  return times;
}

// The same sheets as PostScript: each tab sheet's three lines filled with
// charpath on the right edge of a Letter-based tab page, then the empty page.
fs::path PostScript(int pages) {
  const fs::path file = fs::temp_directory_path() / ("zv-tab-bench-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(pages) + ".ps");
  std::ofstream ps(file);
  ps << "%!PS-Adobe-3.0\n<< /PageSize [648 792] >> setpagedevice\n/Helvetica-Bold findfont 12 scalefont setfont\n";
  for (int page = 1; page <= pages; ++page) {
    const double top = 792 - 36 - ((page - 1) % 5) * 144.0;
    ps << "gsave 630 " << top - 72 << " translate 90 rotate\n";
    for (int k = 0; k < 3; ++k)
      ps << "newpath " << -40 << " " << -14 * k << " moveto (" << Line(page, k) << ") false charpath fill\n";
    ps << "grestore showpage\nshowpage\n";
  }
  return file;
}

Times Ghostscript(const fs::path& ps) {
  const fs::path pxl = ps.string() + ".pxl", log = ps.string() + ".log";
  const double cpuStart = CpuSeconds(RUSAGE_CHILDREN);
  const Clock::time_point start = Clock::now();
  const int rc = zvgdi::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-r600", "-sDEVICE=pxlmono",
                                    "-sOutputFile=" + pxl.string(), ps.string()},
                                   log.string());
  const Times times{std::chrono::duration<double>(Clock::now() - start).count(),
                    CpuSeconds(RUSAGE_CHILDREN) - cpuStart};
  std::error_code ec;
  fs::remove(pxl, ec);
  fs::remove(log, ec);
  return rc == 0 ? times : Times{};
}

void BM_TabSheetsPclXl(benchmark::State& state) {
  static const std::string error = Prepare();
  if (!error.empty()) return state.SkipWithError(error.c_str());
  if (std::system("gs -h 2>/dev/null | grep -q pxlmono") != 0) return state.SkipWithError("gs has no pxlmono device");
  const fs::path ps1 = PostScript(1), psN = PostScript(g_pages);
  double ours = 0, theirs = 0, oursCpu = 0, theirsCpu = 0;
  // The first session loads the driver's modules and fonts: not timed.
  Ours(1);
  for (auto _ : state) {
    // Each of the four times is the least of a few runs, taken in turn, so
    // that a moment of load on the machine does not make the difference of
    // two times meaningless (or negative).
    Times a1, aN, g1, gN;
    bool failed = false;
    for (int run = 0; run < g_innerRuns && !failed; ++run) {
      const Times r[4] = {Ours(1), Ours(g_pages), Ghostscript(ps1), Ghostscript(psN)};
      Times* const best[4] = {&a1, &aN, &g1, &gN};
      for (int k = 0; k < 4; ++k) {
        if (r[k].wall < 0) failed = true;
        if (run == 0 || r[k].wall < best[k]->wall) best[k]->wall = r[k].wall;
        if (run == 0 || r[k].cpu < best[k]->cpu) best[k]->cpu = r[k].cpu;
      }
    }
    if (failed) {
      state.SkipWithError("a print or Ghostscript failed");
      break;
    }
    ours = (aN.wall - a1.wall) / (g_pages - 1);
    theirs = (gN.wall - g1.wall) / (g_pages - 1);
    oursCpu = (aN.cpu - a1.cpu) / (g_pages - 1);
    theirsCpu = (gN.cpu - g1.cpu) / (g_pages - 1);
    state.SetIterationTime(ours);
  }
  std::error_code ec;
  fs::remove(ps1, ec);
  fs::remove(psN, ec);
  state.counters["gs_ms_a_sheet"] = theirs * 1000;
  state.counters["time_ratio"] = theirs > 0 ? ours / theirs : 0;
  // The same from processor time, which a loaded machine disturbs less.
  state.counters["cpu_ms_a_sheet"] = oursCpu * 1000;
  state.counters["gs_cpu_ms_a_sheet"] = theirsCpu * 1000;
  state.counters["cpu_time_ratio"] = theirsCpu > 0 ? oursCpu / theirsCpu : 0;
  state.counters["target_ratio"] = kTargetRatio;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const std::string key = "--benchmark_min_time=";
    if (a.rfind(key, 0) == 0 && std::strtod(a.c_str() + key.size(), nullptr) < 0.1) {
      g_pages = 6;
      g_iterations = 1;
      g_innerRuns = 1;
    }
  }
  if (const char* sheets = std::getenv("ZV_TAB_BENCH_SHEETS"); sheets && *sheets) {
    const long n = std::strtol(sheets, nullptr, 10);
    if (n >= 2 && n <= 50) g_pages = static_cast<int>(n);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("BM_TabSheetsPclXl", &BM_TabSheetsPclXl)
      ->Iterations(g_iterations)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
