// A printer's default DEVMODE as the spooler keeps it (PRINTER_INFO_2), read
// afresh for each call, and its document settings block.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/settings/driver_control.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi_print.h"

namespace hosttest {

// Empty when the printer cannot be opened or has no default DEVMODE.
inline std::vector<BYTE> SpoolerDefaultDevMode(const std::string& printer) {
  const std::u16string name = zv::Utf8ToUtf16(printer);
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.c_str(), &h, nullptr)) return {};
  std::vector<BYTE> devmode = zv::engine::PrinterDefaultDevMode(h);
  ClosePrinter(h);
  return devmode;
}

inline std::optional<PDMAIN> SpoolerDefaultMain(const std::string& printer) {
  std::vector<BYTE> devmode = SpoolerDefaultDevMode(printer);
  if (devmode.size() < sizeof(DEVMODEW)) return std::nullopt;
  const PDMAIN* pMain = FindMainBlock(reinterpret_cast<DEVMODEW*>(devmode.data()));
  if (!pMain) return std::nullopt;
  return *pMain;
}

}  // namespace hosttest
