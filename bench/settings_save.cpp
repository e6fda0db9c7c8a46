// Settings save speed through the flat interface: open a printer's settings,
// change one setting, save them as its defaults and close (target: at most
// 1 ms). The save reads the stored settings again and replays the change in
// one store transaction.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "framework/private_block.h"
#include "framework/settings/flat_api.h"
#include "platform/devmode.h"
#include "platform/spooler.h"

namespace {

constexpr char16_t kDriver[] = u"ZvBench Settings Driver";
constexpr char16_t kPrinter[] = u"ZvBench Settings Printer";
constexpr INT kCopies = 3;

std::filesystem::path ModelFile() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "framework" / "tests" / "data" / "models" /
         "ZV-C4535.xml";
}

// A wide DEVMODE of the current layout with an empty main private block.
std::vector<BYTE> DefaultDevMode() {
  std::vector<BYTE> bytes(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
  pDevMode->dmPaperSize = DMPAPER_A4;
  pDevMode->dmOrientation = DMORIENT_PORTRAIT;
  pDevMode->dmCopies = 1;
  PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(bytes.data() + kDevModeWPublicSize, &main, sizeof(main));
  return bytes;
}

bool InstallPrinter() {
  zv::spooler::SetAdministrator(true);
  if (!zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {}) ||
      !zv::spooler::InstallDriverFiles(kDriver, {ModelFile()}))
    return false;
  zv::spooler::DeletePrinter(kPrinter);
  if (!zv::spooler::AddPrinter(kPrinter, kDriver, u"FILE:")) return false;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(kPrinter, &h, &full)) return false;
  std::vector<BYTE> devmode = DefaultDevMode();
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
  bool ok = SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&info), 0);
  std::vector<BYTE> setup(6936, 0);
  const DWORD size = 6936;
  std::memcpy(setup.data(), &size, 4);
  ok = ok && SetPrinterDataW(h, u"Setup", REG_BINARY, setup.data(), size) == ERROR_SUCCESS;
  ClosePrinter(h);
  return ok;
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
