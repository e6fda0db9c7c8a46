// The stand-in resource module the page and dialog benchmarks are hosted
// over, loaded once for the program; its path comes from the build.
#pragma once

#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/winuser.h"

namespace zvbench {

inline HMODULE StandinResourceModule() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_BENCH_RESMODULE_PATH).c_str());
  return h;
}

// Printer data of a page or dialog benchmark: its own setup record, the
// stand-in resources and the right to write.
class StandinPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  HMODULE GetResourceModule() override { return StandinResourceModule(); }
  bool HasWritePermission() override { return true; }
};

// A DEVMODE of the driver's size with its main private block: portrait, at
// 100 percent, with the pages per sheet given.
inline std::vector<BYTE> MainBlockDevMode(WORD wPagesPerSheet) {
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = 1;
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(devmode.data() + kDevModeWPublicSize, &main, sizeof(main));
  auto* pMain = reinterpret_cast<PDMAIN*>(devmode.data() + kDevModeWPublicSize);
  pMain->Nup.wPagesPerSheet = wPagesPerSheet;
  pMain->Scale.wScalePercent = 100;
  pMain->wFitScale = 100;
  return devmode;
}

// A plain window standing for the sheet or its page.
inline HWND BenchWindow(HWND hParent, DWORD style, int cx, int cy) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ZvBenchPageWindow";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, u"ZvBenchPageWindow", u"", style, 0, 0, cx, cy, hParent, nullptr, nullptr, nullptr);
}

}  // namespace zvbench
