// The printer the settings fuzz targets open: a driver with the test model,
// a printer on LPT1:, a DEVMODE with an empty main block and an empty setup
// record, so that every setting reads from the model.
#pragma once

#include <cstring>
#include <filesystem>
#include <vector>

#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/spooler.h"

namespace zv::fuzz {

// The model file of the fuzz printer: beside the sources, found from this file's
// path or, for a build that names sources relative to its folder, from the
// program's folder upwards.
inline std::filesystem::path FuzzModelFile() {
  const std::filesystem::path rel = "framework/tests/data/models/ZV-C4535.xml";
  const std::filesystem::path beside = std::filesystem::path(__FILE__).parent_path() / "../../.." / rel;
  std::error_code ec;
  if (std::filesystem::is_regular_file(beside, ec)) return beside;
  for (std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
       !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (std::filesystem::is_regular_file(dir / rel, ec)) return dir / rel;
  }
  return beside;
}

// Installs the driver and printer and gives an open handle with full access
// (the caller closes it), or null.
inline HANDLE InstallFuzzPrinter(const char16_t* driver, const char16_t* printer) {
  zv::spooler::SetAdministrator(true);
  const std::filesystem::path model = FuzzModelFile();
  if (!zv::spooler::AddPrinterDriver(driver, u"VQUC84RE.DLL", u"ZV-C4535.xml", u"VQUU84RE.DLL", {}) ||
      !zv::spooler::InstallDriverFiles(driver, {model}) || !zv::spooler::AddPrinter(printer, driver, u"LPT1:"))
    return nullptr;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<char16_t*>(printer), &h, &defaults)) return nullptr;
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmPaperSize = DMPAPER_A4;
  PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(devmode.data() + kDevModeWPublicSize, &main, sizeof(main));
  PRINTER_INFO_8W info{pDevMode};
  SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&info), 0);
  std::vector<BYTE> setup(6936, 0);
  const DWORD size = 6936;
  std::memcpy(setup.data(), &size, 4);
  SetPrinterDataW(h, u"Setup", REG_BINARY, setup.data(), size);
  return h;
}

}  // namespace zv::fuzz
