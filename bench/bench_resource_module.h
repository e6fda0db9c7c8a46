// The stand-in resource module the page and dialog benchmarks are hosted
// over, loaded once for the program; its path comes from the build.
#pragma once

#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/strings.h"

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

}  // namespace zvbench
