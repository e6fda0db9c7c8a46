// Printer data speed: a warm read of the 6936-byte "Setup" value (target:
// median at most 10 us) and a committed write (target: at most 1 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/spooler.h"

namespace {

// Times reads and writes of one fixed-size binary value on a printer that both benchmarks share
// through a single open handle. The read benchmark stores the value itself first, so neither
// depends on the other having run. Return codes are gathered in the loop and judged after it.
constexpr char16_t kPrinter[] = u"ZvBench Printer";
constexpr DWORD kSetupSize = 6936;

// The initialiser runs once. Deleting first clears a printer left by an earlier run; if opening
// fails the handle stays null, which both callers check.
HANDLE BenchPrinter() {
  static HANDLE handle = [] {
    zv::spooler::DeletePrinter(kPrinter);
    zv::spooler::AddPrinter(kPrinter, u"ZV Bench Driver", u"FILE:");
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};  // the writes need it
    OpenPrinterW(kPrinter, &h, &full);
    return h;
  }();
  return handle;
}

std::vector<BYTE> SetupBytes() {
  std::vector<BYTE> data(kSetupSize);
  // The low byte is kept: index 0 gives 5, index 1 gives 18, index 20 gives 265 - 256 = 9.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 13 + 5);
  return data;
}

void BM_GetPrinterDataWarm(benchmark::State& state) {
  HANDLE h = BenchPrinter();
  std::vector<BYTE> setup = SetupBytes();
  if (!h || SetPrinterDataW(h, u"Setup", REG_BINARY, setup.data(), kSetupSize) != ERROR_SUCCESS) {
    state.SkipWithError("no printer to read from");
    return;
  }
  std::vector<BYTE> buf(kSetupSize);
  DWORD type = 0, needed = 0;
  GetPrinterDataW(h, u"Setup", &type, buf.data(), kSetupSize, &needed);  // warm up
  DWORD rc = ERROR_SUCCESS;
  for (auto _ : state) {
    // ERROR_SUCCESS is 0, so one failed call leaves rc nonzero for good, though the combined value
    // may match no real error code.
    rc |= GetPrinterDataW(h, u"Setup", &type, buf.data(), kSetupSize, &needed);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  if (rc != ERROR_SUCCESS || needed != kSetupSize) state.SkipWithError("GetPrinterDataW failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSetupSize);
}
// Five repetitions are needed for the median that the target is stated in.
BENCHMARK(BM_GetPrinterDataWarm)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetPrinterDataCommitted(benchmark::State& state) {
  HANDLE h = BenchPrinter();
  if (!h) {
    state.SkipWithError("no printer to write to");
    return;
  }
  std::vector<BYTE> setup = SetupBytes();
  DWORD rc = ERROR_SUCCESS;
  BYTE counter = 0;
  for (auto _ : state) {
    // The byte wraps from 255 to 0, so consecutive writes in a run still differ.
    setup[0] = ++counter;  // every write changes the stored value
    rc |= SetPrinterDataW(h, u"Setup", REG_BINARY, setup.data(), kSetupSize);
  }
  if (rc != ERROR_SUCCESS) state.SkipWithError("SetPrinterDataW failed");
}
BENCHMARK(BM_SetPrinterDataCommitted)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
