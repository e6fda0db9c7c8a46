// The recording test driver (drvlib) installed as a printer's driver, and the
// lines it logs read back. Shared by the printer-DC tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"

namespace recording_driver {

using PFN_TAKE = size_t (*)(char*, size_t);

// Adds the driver (its file copied once into the driver folder) with
// configFile as its configuration library, adds the printer over it, and
// loads the driver file. nullptr, with the failure recorded, when a step
// fails.
inline HMODULE Install(const char16_t* driver, const char16_t* printer, const char16_t* configFile) {
  if (!zv::spooler::AddPrinterDriver(driver, u"ZvTestDrv.DLL", u"DATA.XML", configFile, {})) {
    ADD_FAILURE() << "the driver was not added";
    return nullptr;
  }
  const std::filesystem::path target = zv::fs::ToHostPath(zv::spooler::DriverDirectory() + u"\\ZvTestDrv.DLL");
  if (!std::filesystem::exists(target)) std::filesystem::copy_file(ZV_DRVLIB_PATH, target);
  if (!zv::spooler::AddPrinter(printer, driver, u"LPT1:")) {
    ADD_FAILURE() << "the printer was not added";
    return nullptr;
  }
  return LoadLibraryW((zv::spooler::DriverDirectory() + u"\\ZvTestDrv.DLL").c_str());
}

// The driver's lines since the last call.
inline std::vector<std::string> TakeLines(PFN_TAKE take) {
  std::vector<char> buf(1 << 16);
  const size_t n = take(buf.data(), buf.size());
  std::vector<std::string> lines;
  std::istringstream in(std::string(buf.data(), n));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace recording_driver
