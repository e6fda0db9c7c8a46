// The print path side by side with Ghostscript: a text document printed by
// `zvgdi print` at 600 dpi on A4, against Ghostscript converting the
// PostScript output of the same document on the PostScript-compatible demo
// printer.
//
// The print command sets text in its own face and size (Liberation Mono,
// 10 pt, a line pitch of 1.2 em + 1 dot: 100 dots, 6 lines an inch, at
// 600 dpi), and the printable height it lays out on is 6402 dots, which holds
// 62 lines: the document fills every page with 62 lines of at most 78
// columns, each page ended by a form feed, and a job of another page count
// than asked for is an error.
//
//   BM_VectorPclXl  the PCL XL demo printer, against gs -sDEVICE=pxlmono -r600.
//                   Targets: ours at most half of gs's time a page, and no
//                   more bytes a page.
//   BM_RasterPclXl  the raster demo printer in monochrome (grey pages: erase,
//                   render, halftone, compress, emit), against gs
//                   -sDEVICE=ljet4 -r600. Target: at most 80 ms a page.
//
// Start-up (process state, driver load, fonts, Ghostscript's own start) is
// taken out by printing 1 and N pages: a page costs (tN - t1) / (N - 1), and
// bytes a page are (bytesN - bytes1) / (N - 1). N is 50; a smoke run (a
// --benchmark_min_time below 0.1 s, as CI runs benchmarks) prints 6 pages
// once. The time column is ours a page (manual time); targets are counters,
// never failures.
//
// Ghostscript is started with an argument vector (no shell), -dSAFER, its
// output in a temporary file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLinesPerPage = 62;
constexpr double kTargetRatio = 0.5;
constexpr double kTargetRasterMs = 80;

int g_pages = 50;       // N
int g_iterations = 3;   // per benchmark

// A temporary folder of the process, removed at exit.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "zv-print-path-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};
TempDir& Dir() {
  static TempDir dir;
  return dir;
}

// A text of `pages` pages of 62 lines of prose-like words, at most 78
// columns, each page ended by a form feed.
std::string MakeText(int pages) {
  static const char* const kWords[] = {
      "the",     "printer", "driver", "renders", "each",     "page",    "of",      "text",    "in",
      "a",       "face",    "that",   "was",     "chosen",   "for",     "clear",   "reading", "at",
      "small",   "sizes",   "while",  "lines",   "keep",     "their",   "measure", "and",     "spacing",
      "between", "words",   "stays",  "even",    "across",   "margins", "with",    "numbers", "like",
      "1987",    "42",      "3.14",   "quotes",  "\"said\"", "commas,", "periods.", "colons:", "(brackets)"};
  constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
  std::string text;
  unsigned seed = 12345;
  for (int p = 1; p <= pages; ++p) {
    for (int l = 1; l <= kLinesPerPage; ++l) {
      std::string line = "Page " + std::to_string(p) + " line " + std::to_string(l) + ":";
      for (;;) {
        seed = seed * 1103515245u + 12345u;
        const char* word = kWords[(seed >> 16) % kCount];
        if (line.size() + 1 + std::strlen(word) > 78) break;
        line += ' ';
        line += word;
      }
      text += line;
      text += '\n';
    }
    text += '\f';
  }
  return text;
}

// Runs a program with an argument vector, its output and errors into `log`;
// its exit status, -1 when it cannot be started.
int RunProgram(const std::vector<std::string>& argv, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> pointers;
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The print command's arguments for a text file on a printer.
std::vector<std::string> PrintArgs(const char* printer, const fs::path& text) {
  return {"print", "-d", printer, "-o", "printer-resolution=600dpi", "-o", "media=A4", text.string()};
}

// One print: seconds taken, the job's bytes and pages from the command's
// "INFO: job N spooled: P pages, B bytes" line; false with the reason.
struct Printed {
  double seconds = 0;
  long long bytes = 0;
  int pages = 0;
};
bool Print(const std::vector<std::string>& args, Printed* pPrinted, std::string* pError) {
  std::ostringstream out, err;
  const Clock::time_point start = Clock::now();
  const int rc = zvgdi::Run(args, out, err);
  pPrinted->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string log = err.str();
  if (rc != 0) {
    *pError = "zvgdi print failed: " + log;
    return false;
  }
  static const std::regex kSpooled(R"(INFO: job \d+ spooled: (\d+) pages?, (\d+) bytes)");
  std::smatch m;
  if (!std::regex_search(log, m, kSpooled)) {
    *pError = "no spooled line in: " + log;
    return false;
  }
  pPrinted->pages = std::stoi(m[1]);
  pPrinted->bytes = std::stoll(m[2]);
  return true;
}

// The prepared state: the demo printers (the raster one in monochrome), the
// two text documents (1 and N pages) and their PostScript output.
struct Prepared {
  std::string error;  // empty when ready
  fs::path text[2], ps[2];
};
const Prepared& Prepare() {
  static const Prepared prepared = [] {
    Prepared p;
    if (Dir().path.empty()) {
      p.error = "no temporary folder";
      return p;
    }
    std::ostringstream out, err;
    if (zvhost::Run({"demo"}, out, err) != 0 ||
        zvhost::Run({"add-printer", zvhost::kDemoPrinterRaster, "--port", "FILE:", "--raster"}, out, err) != 0 ||
        zvhost::Run({"settings", zvhost::kDemoPrinterRaster, "set", "color-mode", "2", "save"}, out, err) != 0) {
      p.error = "the demo printers cannot be installed: " + err.str();
      return p;
    }
    const int counts[2] = {1, g_pages};
    for (int i = 0; i < 2; ++i) {
      p.text[i] = Dir().path / ("text" + std::to_string(counts[i]) + ".txt");
      std::ofstream(p.text[i], std::ios::binary) << MakeText(counts[i]);
      // The PostScript output of the same document, for Ghostscript.
      const fs::path job = Dir().path / ("job" + std::to_string(counts[i]) + ".prn");
      p.ps[i] = Dir().path / ("text" + std::to_string(counts[i]) + ".ps");
      std::vector<std::string> args = PrintArgs(zvhost::kDemoPrinterPostScript, p.text[i]);
      args.insert(args.end() - 1, {"--output", job.string()});
      Printed printed;
      if (!Print(args, &printed, &p.error)) return p;
      if (printed.pages != counts[i]) {
        p.error = "the PostScript job has " + std::to_string(printed.pages) + " pages, not " +
                  std::to_string(counts[i]);
        return p;
      }
      std::ostringstream wout, werr;
      if (zvgdi::WritePostScriptPart(job.string(), p.ps[i].string(), wout, werr) != 0) {
        p.error = "no PostScript part: " + werr.str();
        return p;
      }
    }
    return p;
  }();
  return prepared;
}

// Ghostscript on a PostScript file: seconds taken and the output's bytes.
bool Ghostscript(const char* device, const fs::path& ps, Printed* pPrinted, std::string* pError) {
  const fs::path output = Dir().path / (std::string("gs-") + device + ".out");
  const fs::path log = Dir().path / "gs.log";
  const std::vector<std::string> argv = {"gs",  "-dSAFER",        "-dBATCH", "-dNOPAUSE",
                                         "-q",  std::string("-sDEVICE=") + device,
                                         "-r600", "-sOutputFile=" + output.string(), "-f", ps.string()};
  const Clock::time_point start = Clock::now();
  const int rc = RunProgram(argv, log);
  pPrinted->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (rc != 0) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *pError = std::string("Ghostscript (") + device + ") " +
              (rc < 0 ? "could not be started" : "failed (exit " + std::to_string(rc) + "): " + text);
    return false;
  }
  std::error_code ec;
  pPrinted->bytes = static_cast<long long>(fs::file_size(output, ec));
  fs::remove(output, ec);
  return true;
}

// Sums of the 1-page and N-page runs over the iterations.
struct Totals {
  double seconds[2] = {0, 0};
  long long bytes[2] = {0, 0};
  void Add(int i, const Printed& p) {
    seconds[i] += p.seconds;
    bytes[i] = p.bytes;
  }
  double MsPerPage(int iterations) const {
    return std::max(0.0, (seconds[1] - seconds[0]) / iterations) * 1000.0 / (g_pages - 1);
  }
  double BytesPerPage() const { return static_cast<double>(bytes[1] - bytes[0]) / (g_pages - 1); }
};

void RunPath(benchmark::State& state, const char* printer, const char* gsDevice, bool bRaster) {
  const Prepared& p = Prepare();
  if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
  Totals ours, gs;
  int iterations = 0;
  std::string error;
  for (auto _ : state) {
    double oursIteration[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      Printed printed;
      if (!Print(PrintArgs(printer, p.text[i]), &printed, &error)) return state.SkipWithError(error.c_str());
      const int expected = i ? g_pages : 1;
      if (printed.pages != expected) {
        error = "the job has " + std::to_string(printed.pages) + " pages, not " + std::to_string(expected);
        return state.SkipWithError(error.c_str());
      }
      ours.Add(i, printed);
      oursIteration[i] = printed.seconds;
      if (!Ghostscript(gsDevice, p.ps[i], &printed, &error)) return state.SkipWithError(error.c_str());
      gs.Add(i, printed);
    }
    state.SetIterationTime(std::max(0.0, (oursIteration[1] - oursIteration[0]) / (g_pages - 1)));
    ++iterations;
  }
  if (iterations == 0) return;
  const double oursMs = ours.MsPerPage(iterations), gsMs = gs.MsPerPage(iterations);
  state.counters["ours_ms_per_page"] = oursMs;
  state.counters["gs_ms_per_page"] = gsMs;
  state.counters["pages"] = g_pages;
  if (bRaster) {
    state.counters["target_ms_per_page"] = kTargetRasterMs;
  } else {
    state.counters["ratio"] = gsMs > 0 ? oursMs / gsMs : 0;
    state.counters["target_ratio"] = kTargetRatio;
  }
  state.counters["ours_bytes_per_page"] = ours.BytesPerPage();
  state.counters["gs_bytes_per_page"] = gs.BytesPerPage();
  state.SetLabel(std::string("gs ") + gsDevice);
}

void BM_VectorPclXl(benchmark::State& state) { RunPath(state, zvhost::kDemoPrinterPclXl, "pxlmono", false); }
void BM_RasterPclXl(benchmark::State& state) { RunPath(state, zvhost::kDemoPrinterRaster, "ljet4", true); }

}  // namespace

int main(int argc, char** argv) {
  // A short --benchmark_min_time (CI's smoke run) prints fewer pages, once.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const std::string key = "--benchmark_min_time=";
    if (a.rfind(key, 0) == 0 && std::strtod(a.c_str() + key.size(), nullptr) < 0.1) {
      g_pages = 6;
      g_iterations = 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (auto [name, fn] : {std::pair{"BM_VectorPclXl", &BM_VectorPclXl}, std::pair{"BM_RasterPclXl", &BM_RasterPclXl}})
    benchmark::RegisterBenchmark(name, fn)->Iterations(g_iterations)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
