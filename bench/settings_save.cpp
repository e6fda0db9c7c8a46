// Settings save speed through the flat interface: open a printer's settings,
// change one setting, save them as its defaults and close (target: at most
// 1 ms). The save reads the stored settings again and replays the change in
// one store transaction.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "flat_test_printer.h"
#include "framework/settings/flat_api.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"ZvBench Settings Driver";
constexpr char16_t kPrinter[] = u"ZvBench Settings Printer";
constexpr INT kCopies = 3;

std::filesystem::path ModelFile() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "framework" / "tests" / "data" / "models" /
         "ZV-C4535.xml";
}

bool InstallPrinter() {
  zv::spooler::SetAdministrator(true);
  if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {}) ||
      !zv::spooler::InstallDriverFiles(kDriver, {ModelFile()}))
    return false;
  zv::spooler::DeletePrinter(kPrinter);
  return zvtest::AddBarePrinter(kPrinter, kDriver, u"FILE:", true);
}

void BM_SaveOneSetting(benchmark::State& state) {
  if (!InstallPrinter()) {
    state.SkipWithError("no printer to save to");
    return;
  }
  INT failures = 0;
  INT copies = 1;
  for (auto _ : state) {
    HANDLE hDevice = zv::flatapi::OpenDeviceByName(kPrinter, 124);
    INT record[64] = {};
    record[0] = copies = copies % 99 + 1;  // every save changes the stored value
    if (!hDevice || !zv::flatapi::SetData(hDevice, kCopies, record) || zv::flatapi::SaveSettingsAsDefault(hDevice) != 1)
      ++failures;
    zv::flatapi::CloseDevice(hDevice);
  }
  if (failures) state.SkipWithError("a save failed");
}
BENCHMARK(BM_SaveOneSetting)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The open and close alone, to tell the save's share.
void BM_OpenAndClose(benchmark::State& state) {
  if (!InstallPrinter()) {
    state.SkipWithError("no printer to open");
    return;
  }
  for (auto _ : state) zv::flatapi::CloseDevice(zv::flatapi::OpenDeviceByName(kPrinter, 124));
}
BENCHMARK(BM_OpenAndClose)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
