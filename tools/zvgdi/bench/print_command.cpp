// The print command at 600 dpi: the test document, and a text file of
// three pages, printed on the PostScript-compatible and the PCL XL demo
// printer, options set through the driver's settings each time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"

namespace {

void PrintJob(benchmark::State& state, const char* printer, bool bText) {
  std::ostringstream hostOut, hostErr;
  if (zvhost::Run({"demo"}, hostOut, hostErr) != 0) {
    state.SkipWithError(hostErr.str().c_str());
    return;
  }
  const std::filesystem::path text =
      std::filesystem::temp_directory_path() / ("zvgdi_bench_" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream t(text);
    for (int i = 0; i < 180; ++i) t << "Line " << i << " of the benchmark's text, in the text face.\n";
  }
  std::vector<std::string> args = {"print", "-d", printer, "-o", "printer-resolution=600dpi", "-n", "2",
                                   "-o", "sides=two-sided-long-edge"};
  if (bText) args.push_back(text.string());
  for (auto _ : state) {
    std::ostringstream out, err;
    if (zvgdi::Run(args, out, err) != 0) {
      state.SkipWithError(err.str().c_str());
      break;
    }
  }
  std::filesystem::remove(text);
}

void BM_TestDocumentPostScript(benchmark::State& state) { PrintJob(state, zvhost::kDemoPrinterPostScript, false); }
void BM_TestDocumentPclXl(benchmark::State& state) { PrintJob(state, zvhost::kDemoPrinterPclXl, false); }
void BM_TextFilePclXl(benchmark::State& state) { PrintJob(state, zvhost::kDemoPrinterPclXl, true); }

BENCHMARK(BM_TestDocumentPostScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestDocumentPclXl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFilePclXl)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
