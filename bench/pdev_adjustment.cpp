// MxdcGetPDEVAdjustment on a printer of the demo model, as the XPS document
// converter calls it before each document: the printable area and the
// resolution of a user size and of a model size with its printable-area
// record. Target: at most 0.1 ms a call, the printer-data object it binds
// to the printer included; the last two split a call into the binding and
// the filling.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "pdev_adjustment.h"
#include "platform/fs.h"
#include "platform/printticket.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"ZV Bench Driver";
constexpr char16_t kPrinter[] = u"ZV Bench Adjustment Printer";

// A printer of the demo model whose language is PCL XL, so that its sizes
// have printable-area records.
struct Printer {
  HANDLE hPrinter = nullptr;
  bool ok = false;

  Printer() {
    if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {})) return;
    std::error_code ec;
    std::filesystem::copy_file(ZV_BENCH_MODEL, zv::fs::ToHostPath(zv::spooler::DriverDirectory()) / "ZV-C4535.xml",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return;
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    if (!zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:")) return;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &hPrinter, &defaults)) return;
    CPrinterData pd;
    if (!pd.Setup(hPrinter, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false)) return;
    const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
    if (!pSetup) return;
    PRINTER_SETUP setup = *pSetup;
    setup.bPdlId = 0;
    ok = SetPrinterDataW(hPrinter, const_cast<LPWSTR>(u"Setup"), REG_BINARY, reinterpret_cast<BYTE*>(&setup),
                         sizeof setup) == ERROR_SUCCESS;
  }
};

Printer& ThePrinter() {
  static Printer printer;
  return printer;
}

void Run(benchmark::State& state, std::vector<BYTE> devmode) {
  Printer& p = ThePrinter();
  if (!p.ok) {
    state.SkipWithError("the printer cannot be set up");
    return;
  }
  RECT area{};
  PrintNamedProperty properties[2] = {};
  properties[0].pszName = const_cast<WCHAR*>(kMxdcImageableArea);
  properties[1].pszName = const_cast<WCHAR*>(kMxdcDotsPerInch);
  PrintPropertiesCollection collection{2, properties};
  for (auto _ : state) {
    properties[0].value.value.buffer.cbBuffer = sizeof area;
    properties[0].value.value.buffer.pBuffer = &area;
    const HRESULT hr = pt::GetPdevAdjustment(p.hPrinter, static_cast<DWORD>(devmode.size()),
                                             reinterpret_cast<DEVMODEW*>(devmode.data()), 0, nullptr, 1, &collection);
    if (hr != S_OK) {
      state.SkipWithError("the call failed");
      return;
    }
    benchmark::DoNotOptimize(area);
  }
}

void BM_PdevAdjustmentUserSize(benchmark::State& state) {
  std::vector<BYTE> devmode = zvtest::MainDevMode(256);
  auto* p = reinterpret_cast<DEVMODEW*>(devmode.data());
  p->dmPaperWidth = 2100;
  p->dmPaperLength = 2970;
  Run(state, devmode);
}
BENCHMARK(BM_PdevAdjustmentUserSize)->Unit(benchmark::kMicrosecond);

// Letter, the model's first size.
void BM_PdevAdjustmentModelSize(benchmark::State& state) { Run(state, zvtest::MainDevMode(1)); }
BENCHMARK(BM_PdevAdjustmentModelSize)->Unit(benchmark::kMicrosecond);

// The parts of a call: binding a printer-data object to the printer and
// loading its model, and filling the properties from a bound one.
void BM_PdevAdjustmentBindOnly(benchmark::State& state) {
  Printer& p = ThePrinter();
  if (!p.ok) {
    state.SkipWithError("the printer cannot be set up");
    return;
  }
  for (auto _ : state) {
    CPrinterData pd;
    pd.Setup(p.hPrinter, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false);
    benchmark::DoNotOptimize(pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE));
  }
}
BENCHMARK(BM_PdevAdjustmentBindOnly)->Unit(benchmark::kMicrosecond);

void BM_PdevAdjustmentFillOnly(benchmark::State& state) {
  Printer& p = ThePrinter();
  CPrinterData pd;
  if (!p.ok || !pd.Setup(p.hPrinter, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false)) {
    state.SkipWithError("the printer cannot be set up");
    return;
  }
  std::vector<BYTE> devmode = zvtest::MainDevMode(1);
  RECT area{};
  PrintNamedProperty properties[2] = {};
  properties[0].pszName = const_cast<WCHAR*>(kMxdcImageableArea);
  properties[1].pszName = const_cast<WCHAR*>(kMxdcDotsPerInch);
  PrintPropertiesCollection collection{2, properties};
  for (auto _ : state) {
    properties[0].value.value.buffer.cbBuffer = sizeof area;
    properties[0].value.value.buffer.pBuffer = &area;
    if (pt::FillPdevAdjustment(&pd, reinterpret_cast<DEVMODEW*>(devmode.data()), &collection) != S_OK) {
      state.SkipWithError("the call failed");
      return;
    }
    benchmark::DoNotOptimize(area);
  }
}
BENCHMARK(BM_PdevAdjustmentFillOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
